// The monitoring globals of the process and the three kinds of mutexes
// (main, event, logging) that serialise every call into the monitoring
// library.  Lock order: main, then event in index order, then logging in
// index order.
#include "monitoring/monitoring_globals.h"

#include <atomic>
#include <cstring>

#include "infrastructure/domain_participant_globals.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Holds the state that the other monitoring code shares: access to the process globals, the
// mutexes that guard the class, and the settings for finding the library. ZUV_Monitoring_lockI and
// ZUV_Monitoring_unlockI map a kind and an index to a semaphore through chooseMutex. The lock can
// also verify that a class is installed, both before and after waiting, which is how a disable
// turns waiting threads away. The main mutex is made with the globals, the event and logging
// mutexes at the first enable.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

#ifdef QOLV_CORE_STATIC
// Only the starting value follows from the build; ZUV_Monitoring_set_core_is_sharedI can change it
// before an enable reads it.
std::atomic<bool> g_coreIsShared{false};
#else
std::atomic<bool> g_coreIsShared{true};
#endif

constexpr const char *kDefaultLibraryName = "zuvmonitoring2";
std::atomic<const char *> g_libraryName{kDefaultLibraryName};

// Takes no lock, so the answer can be outdated at once unless the caller holds a mutex that keeps
// a disable out.
bool enabled() { return ZUV_Monitoring_get_classI() != nullptr; }

// How many times the calling thread holds the main mutex.
thread_local int t_mainMutexHeld = 0;

// Leaves a null array and a count of 0, so a second call does nothing, chooseMutex refuses every
// index and a later initialize builds the array again.
void deleteMutexes(ZUV_MonitoringGlobalsConcurrency *self) {
    if (self->mutexes != nullptr) {
        for (DDS_UnsignedLong i = 0; i < self->count; ++i) ZUVOsapiSemaphore_delete(self->mutexes[i]);
        ZUVOsapiHeap_freeStructure(self->mutexes);
    }
    self->mutexes = nullptr;
    self->count = 0;
}

// The index matters for the event and logging kinds only; the main kind ignores it. The null
// returned for a bad kind or index becomes ZUV_MONITORING_LOCK_ERROR in the callers.
ZUVOsapiSemaphore *chooseMutex(int kind, int index, const char *method) {
    ZUV_MonitoringGlobals *g = qolv::monitoring::globals();
    const ZUV_MonitoringGlobalsConcurrency *concurrency = nullptr;
    switch (kind) {
        case ZUV_MONITORING_LOCK_KIND_MAIN: return g->mainMutex;
        case ZUV_MONITORING_LOCK_KIND_EVENT: concurrency = &g->eventConcurrency; break;
        case ZUV_MONITORING_LOCK_KIND_LOGGING: concurrency = &g->loggingConcurrency; break;
        default:
            DDSLog_messageParamString(DDS_LOG_LEVEL_FATAL_ERROR, SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s,
                                      "%s", "unknown kind");
            return nullptr;
    }
    // Before the first enable the count is 0, so each index is refused here and the null array is
    // not read.
    if (index < 0 || static_cast<DDS_UnsignedLong>(index) >= concurrency->count) {
        DDSLog_messageParamString(DDS_LOG_LEVEL_FATAL_ERROR, SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s, "%s",
                                  "index out of range");
        return nullptr;
    }
    return concurrency->mutexes[index];
}

void noteDisabled(DDS_Boolean logDisabled, const char *method, const char *text) {
    if (logDisabled) {
        DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, method, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", text);
    }
}

ZUVNtpTime toNtp(const DDS_Duration_t &d) {
    ZUVNtpTime t;
    t.sec = d.sec;
    // Scales nanoseconds to units of 1/2^32 second: 500000000 gives 2147483648, half of 2^32. The
    // widening to 64 bits must come before the shift, which would not fit in 32. nanosec has to be
    // below 1000000000, as that value itself would give 2^32 and be cut to 0.
    t.frac = static_cast<uint32_t>((static_cast<uint64_t>(d.nanosec) << 32) / 1000000000ull);
    return t;
}

}  // namespace

extern "C" {

const ZUV_MonitoringResourceHandle ZUV_MONITORING_RESOURCE_HANDLE_NIL = {nullptr, 0, 0};

DDS_Boolean ZUV_MonitoringGlobals_initialize(ZUV_MonitoringGlobals *self, ZUVClock *clock,
                                             ZUVOsapiThreadTssFactory *tssFactory) {
    static const char *const METHOD_NAME = "ZUV_MonitoringGlobals_initialize";
    // Both values are saved across the memset below, which would otherwise wipe them. The struct
    // must therefore hold valid or zeroed content before the first call.
    const ZUV_MonitoringCreateClassFunction createClass = self->createClass;
    const DDS_UnsignedLongLong generation = self->generation;
    std::memset(self, 0, sizeof(*self));
    self->createClass = createClass;  // registered before the factory existed
    self->generation = generation;    // never reset
    // Set before the first step that can fail, so that ZUV_MonitoringGlobals_finalize can tell a
    // key that was never created from a real one.
    self->inEnableTssKey = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    // Counting and created available: any thread may give it back.
    const ZUVOsapiSemaphoreProperty available = {0, 1};
    self->mainMutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, &available);
    if (self->mainMutex == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", "Monitoring Mutex\n");
        return DDS_BOOLEAN_FALSE;
    }
    self->clock = clock;
    self->tssFactory = tssFactory;
    if (!ZUVOsapiThread_createKey(&self->inEnableTssKey, tssFactory)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s",
                                 "inEnableTssKey TSS\n");
        // Marked invalid again after the failed creation, so that finalize does not try to delete
        // it.
        self->inEnableTssKey = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void ZUV_MonitoringGlobals_finalize(ZUV_MonitoringGlobals *self) {
    if (self == nullptr) return;
    // With a class still installed the event and logging mutexes are kept, because a push or post
    // that sees the class will go on to take one of them.
    if (self->monitoringClass == nullptr) {
        deleteMutexes(&self->eventConcurrency);
        deleteMutexes(&self->loggingConcurrency);
    }
    if (self->mainMutex != nullptr) ZUVOsapiSemaphore_delete(self->mainMutex);
    self->mainMutex = nullptr;
    if (self->inEnableTssKey != ZUV_OSAPI_THREAD_TSS_KEY_INVALID &&
        !ZUVOsapiThread_deleteKey(self->inEnableTssKey, self->tssFactory)) {
        DDSLog_exceptionTemplate(SUBMODULE, "ZUV_MonitoringGlobals_finalize", ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s",
                                 "enable tss key");
    }
    // createClass and generation are left alone here, so a later initialize of the same struct can
    // carry them over.
    self->inEnableTssKey = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
}

ZUV_MonitoringGlobals *ZUV_MonitoringGlobals_get_instance(void) {
    return DDS_DomainParticipantGlobals_getMonitoringGlobals();
}

DDS_Boolean ZUV_MonitoringGlobalsConcurrency_initialize(ZUV_MonitoringGlobalsConcurrency *self,
                                                        DDS_UnsignedLong level) {
    static const char *const METHOD_NAME = "ZUV_MonitoringGlobalsConcurrency_initialize";
    if (self->mutexes != nullptr) {
        // The first level stays for as long as the array exists: after an enable with 4, one with
        // 8 logs a warning, keeps the 4 mutexes and still succeeds. Threads may be using the
        // array, so it is not resized.
        if (level != self->count) {
            DDSLog_warnTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE,
                                "The provided concurrency_level (%u) in the Monitoring Property is immutable and it "
                                "will not be used. Previous value configured (%u) is already initialized.\n",
                                level, self->count);
        }
        return DDS_BOOLEAN_TRUE;
    }
    self->mutexes = static_cast<ZUVOsapiSemaphore **>(
        ZUVOsapiHeap_allocateStructureFunc(sizeof(ZUVOsapiSemaphore *) * level, "struct ZUVOsapiSemaphore *"));
    if (self->mutexes == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "Array of %u Mutex for the Monitoring concurrency model\n", level);
        return DDS_BOOLEAN_FALSE;
    }
    std::memset(self->mutexes, 0, sizeof(ZUVOsapiSemaphore *) * level);
    self->count = level;
    for (DDS_UnsignedLong i = 0; i < level; ++i) {
        self->mutexes[i] = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
        if (self->mutexes[i] == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
                                     "Monitoring concurrency model mutex in index %u\n", i);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

void ZUV_MonitoringGlobalsConcurrency_finalize(ZUV_MonitoringGlobalsConcurrency *self) {
    if (self != nullptr) deleteMutexes(self);
}

ZUV_MonitoringClass *ZUV_Monitoring_get_classI(void) {
    ZUV_MonitoringGlobals *g = qolv::monitoring::globals();
    // The acquire load pairs with the release store in enableLocked, so a thread that sees the
    // class also sees what was written to it before, its owner included. Missing globals read as
    // monitoring being off.
    return g == nullptr ? nullptr : __atomic_load_n(&g->monitoringClass, __ATOMIC_ACQUIRE);
}

DDS_Boolean ZUV_Monitoring_is_attachedI(void) { return enabled() ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }

// Only ZUV_MONITORING_LOCK_OK leaves the caller holding the mutex; after any other result it must
// not unlock. The order main, event, logging has to be kept by the callers, as nothing here
// enforces it.
int ZUV_Monitoring_lockI(int kind, int index, DDS_Boolean checkEnabled, DDS_Boolean logDisabled,
                         const DDS_Duration_t *timeout) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_lockI";
    // The check before waiting spares a disabled process the mutex, and avoids picking an index
    // from an array that may not exist yet.
    if (checkEnabled && !enabled()) {
        noteDisabled(logDisabled, METHOD_NAME, "Monitoring library is disabled\n");
        return ZUV_MONITORING_LOCK_DISABLED;
    }
    ZUVOsapiSemaphore *mutex = chooseMutex(kind, index, METHOD_NAME);
    if (mutex == nullptr) return ZUV_MONITORING_LOCK_ERROR;
    ZUVNtpTime wait{};
    // A timeout counts for the main mutex only; for the other kinds it is ignored, so they do not
    // return ZUV_MONITORING_LOCK_TIMEOUT.
    const bool timed = kind == ZUV_MONITORING_LOCK_KIND_MAIN && timeout != nullptr;
    if (timed) wait = toNtp(*timeout);
    const int status = ZUVOsapiSemaphore_take(mutex, timed ? &wait : nullptr);
    if (status == ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        // Second check: a disable may have held this mutex while the thread waited and have
        // cleared the class before giving it back.
        if (!checkEnabled || enabled()) {
            // Counted for the calling thread after a successful take, so that
            // mainMutexHeldByCaller can answer without touching the semaphore.
            if (kind == ZUV_MONITORING_LOCK_KIND_MAIN) ++t_mainMutexHeld;
            return ZUV_MONITORING_LOCK_OK;
        }
        noteDisabled(logDisabled, METHOD_NAME, "Monitoring library was disabled while taking the mutex\n");
        if (ZUVOsapiSemaphore_give(mutex) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "Giving mutex\n");
            return ZUV_MONITORING_LOCK_ERROR;
        }
        return ZUV_MONITORING_LOCK_DISABLED;
    }
    if (timed && status == ZUV_OSAPI_SEMAPHORE_STATUS_TIMEOUT) return ZUV_MONITORING_LOCK_TIMEOUT;
    DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "Taking mutex\n");
    return ZUV_MONITORING_LOCK_ERROR;
}

int ZUV_Monitoring_unlockI(int kind, int index, DDS_Boolean checkEnabled) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_unlockI";
    // A caller that holds the mutex should pass false, because with the class gone this path
    // returns without giving it back.
    if (checkEnabled && !enabled()) return ZUV_MONITORING_LOCK_DISABLED;
    ZUVOsapiSemaphore *mutex = chooseMutex(kind, index, METHOD_NAME);
    if (mutex == nullptr) return ZUV_MONITORING_LOCK_ERROR;
    if (ZUVOsapiSemaphore_give(mutex) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "Giving mutex\n");
        return ZUV_MONITORING_LOCK_ERROR;
    }
    // The main mutex may be given back by a thread that did not take it. Such a thread has a count
    // of 0, and the test keeps it from going negative.
    if (kind == ZUV_MONITORING_LOCK_KIND_MAIN && t_mainMutexHeld > 0) --t_mainMutexHeld;
    return ZUV_MONITORING_LOCK_OK;
}

DDS_Boolean ZUV_Monitoring_core_is_sharedI(void) {
    return g_coreIsShared.load() ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void ZUV_Monitoring_set_core_is_sharedI(DDS_Boolean shared) { g_coreIsShared.store(shared != 0); }

void ZUV_Monitoring_set_library_nameI(const char *name) {
    // Only the pointer is stored, so the caller's string must stay valid for as long as the name
    // may be read. Null brings back the default name.
    g_libraryName.store(name != nullptr ? name : kDefaultLibraryName);
}

const char *ZUV_Monitoring_get_library_nameI(void) { return g_libraryName.load(); }

}  // extern "C"

namespace qolv::monitoring {

// Answers for the calling thread alone; false does not mean that the mutex is free.
bool mainMutexHeldByCaller() { return t_mainMutexHeld > 0; }

}  // namespace qolv::monitoring
