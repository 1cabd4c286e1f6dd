// The type-code factory's reference on the process globals, and the
// process-wide lock it takes before its own (the core's global lock).
#include <atomic>

#include "infrastructure/domain_participant_globals.h"
#include "qolvcore/osapi_thread.h"
#include "typecode/typecode_private.h"

namespace {

std::atomic<bool> g_failNextReference{false};

}  // namespace

void DDS_TypeCodeFactory_takeProcessLockI(void) { (void)ZUVOsapi_globalLock(); }
void DDS_TypeCodeFactory_giveProcessLockI(void) { (void)ZUVOsapi_globalUnlock(); }

// Called while the process-wide lock and the factory's lock are held.
int DDS_TypeCodeFactory_takeGlobalsReferenceI(void) {
    if (g_failNextReference.exchange(false)) return 1;
    return DDS_DomainParticipantGlobals_initializeI(DDS_DomainParticipantGlobals_get_instanceI(), DDS_BOOLEAN_FALSE) ==
                   DDS_RETCODE_OK
               ? 0
               : 1;
}

// The factory's reference does not keep the globals alive: the globals
// tear the factory down when it is the last one left.
int DDS_TypeCodeFactory_releaseGlobalsReferenceI(void) {
    return DDS_DomainParticipantGlobals_finalizeI(DDS_DomainParticipantGlobals_get_instanceI(), DDS_BOOLEAN_TRUE,
                                                  DDS_BOOLEAN_TRUE);
}

// Test hook: the next globals reference taken by the factory fails.
extern "C" DDS_DLLEXPORT void DDS_TypeCodeFactory_failNextGlobalsReferenceI(void) { g_failNextReference.store(true); }
