// The type-code factory's reference on the process globals, and the
// process-wide lock it takes before its own.
//
// Until the process globals exist in this library, the reference is
// counted here; DDS_TypeCodeFactory_takeGlobalsReferenceI and
// DDS_TypeCodeFactory_releaseGlobalsReferenceI are the only places that
// change when they are wired to DDS_DomainParticipantGlobals_initializeI /
// DDS_DomainParticipantGlobals_finalizeI.
#include <atomic>
#include <mutex>

#include "typecode/typecode_private.h"

namespace {

std::recursive_mutex &processLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<int> g_globalsReferences{0};
std::atomic<bool> g_failNextReference{false};

}  // namespace

void DDS_TypeCodeFactory_takeProcessLockI(void) { processLock().lock(); }
void DDS_TypeCodeFactory_giveProcessLockI(void) { processLock().unlock(); }

int DDS_TypeCodeFactory_takeGlobalsReferenceI(void) {
    if (g_failNextReference.exchange(false)) return 1;
    g_globalsReferences.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

int DDS_TypeCodeFactory_releaseGlobalsReferenceI(void) {
    // The factory's reference does not keep the globals alive: releasing
    // it tears the factory down first.
    DDS_TypeCodeFactory_takeProcessLockI();
    int rc = 0;
    if (ZUV_TypeCodeFactory_GlobalLock_lock() != 0) {
        rc = 1;
    } else {
        if (DDS_TypeCodeFactoryHelper_is_factory_initialized()) {
            DDS_TypeCodeFactory_finalize_instance_from_globals();
            g_globalsReferences.fetch_sub(1, std::memory_order_acq_rel);
        }
        ZUV_TypeCodeFactory_GlobalLock_unlock();
    }
    DDS_TypeCodeFactory_giveProcessLockI();
    return rc;
}

// Test hooks: the number of globals references held, and a failure of the
// next reference taken.
extern "C" DDS_DLLEXPORT int DDS_TypeCodeFactory_getGlobalsReferenceCountI(void) {
    return g_globalsReferences.load(std::memory_order_acquire);
}
extern "C" DDS_DLLEXPORT void DDS_TypeCodeFactory_failNextGlobalsReferenceI(void) {
    g_failNextReference.store(true);
}
