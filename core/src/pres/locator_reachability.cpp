// The core's locator-reachability report and the pool its locator nodes
// come from.
#include <cstring>

#include "qolvcore/pres_locator_reachability.h"

extern "C" {

void PRESLocatorReachabilitySample_initialize(PRESLocatorReachabilitySample *self) {
    std::memset(&self->participantGuid, 0, sizeof self->participantGuid);
    REDAInlineList_init(&self->locatorList);
}

REDAFastBufferPool *PRESLocatorReachabilityNodePool_new(const REDAFastBufferPoolGrowthProperty *growth) {
    return REDAFastBufferPool_new(sizeof(PRESLocatorReachabilityNode), alignof(PRESLocatorReachabilityNode), growth);
}

}  // extern "C"
