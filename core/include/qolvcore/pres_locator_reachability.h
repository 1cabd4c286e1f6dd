/* A locator-reachability report as the core keeps it: the participant it
 * is about and the locators it reaches, as nodes of an inline list taken
 * from a pool of nodes. */
#ifndef QOLVCORE_PRES_LOCATOR_REACHABILITY_H
#define QOLVCORE_PRES_LOCATOR_REACHABILITY_H

#include "qolvcore/base_types.h"
#include "qolvcore/reda_inline_list.h"
#include "qolvcore/reda_pool.h"

ZUV_CORE_BEGIN_DECLS

/* One locator of a report; the list node comes first. */
struct PRESLocatorReachabilityNode {
    struct REDAInlineListNode node;
    struct PRESLocator locator;
};

/* locatorList.size is the number of locators. */
struct PRESLocatorReachabilitySample {
    struct PRESGuid participantGuid;
    struct REDAInlineList locatorList;
};

/* A zero GUID and an empty list. */
ZUV_CORE_EXPORT void PRESLocatorReachabilitySample_initialize(struct PRESLocatorReachabilitySample *self);
/* A pool of PRESLocatorReachabilityNode buffers; null when it cannot be
 * made. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAFastBufferPool *PRESLocatorReachabilityNodePool_new(
    const struct REDAFastBufferPoolGrowthProperty *growth);

ZUV_CORE_END_DECLS

#endif
