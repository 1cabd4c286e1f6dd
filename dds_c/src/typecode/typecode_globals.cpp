// The type-code factory's reference on the process globals, and the
// process-wide lock it takes before its own (the core's global lock).
#include <atomic>

#include "domain/DomainParticipantGlobals.h"
#include "qolvcore/osapi_thread.h"
#include "typecode/typecode_private.h"

namespace {

std::atomic<bool> g_failNextReference{false};

}  // namespace

void DDS_TypeCodeFactory_takeProcessLockI(void) { ZUVOsapi_globalLock(); }
void DDS_TypeCodeFactory_giveProcessLockI(void) { ZUVOsapi_globalUnlock(); }

// Called under the process-wide lock and the factory's own lock.
int DDS_TypeCodeFactory_takeGlobalsReferenceI(void) {
    if (g_failNextReference.exchange(false)) return 1;
    if (DDS_DomainParticipantGlobals_initializeI(DDS_DomainParticipantGlobals_get_instanceI(), DDS_BOOLEAN_FALSE) !=
        DDS_RETCODE_OK) {
        return 1;
    }
    return 0;
}

int DDS_TypeCodeFactory_releaseGlobalsReferenceI(void) {
    // The factory's reference does not keep the globals alive, and other
    // holders keep the factory: the globals decide (and tear the factory
    // down with them when its reference is the last one).
    return DDS_DomainParticipantGlobals_finalizeI(DDS_DomainParticipantGlobals_get_instanceI(), DDS_BOOLEAN_TRUE,
                                                  DDS_BOOLEAN_TRUE);
}

// Test hooks: the number of globals references held, and a failure of the
// next reference taken.
extern "C" DDS_DLLEXPORT int DDS_TypeCodeFactory_getGlobalsReferenceCountI(void) {
    return DDS_TypeCodeFactoryHelper_is_factory_initialized() ? 1 : 0;
}
extern "C" DDS_DLLEXPORT void DDS_TypeCodeFactory_failNextGlobalsReferenceI(void) {
    g_failNextReference.store(true);
}
