// The process globals: built on the first reference, torn down when the
// last one goes.
#include "infrastructure/domain_participant_globals.h"

#include <cstring>
#include <ctime>

#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_typecode.h"
#include "domain/domain_participant_factory_impl.h"
#include "runtime/rtps_app_id_generator.h"
#include "qos/system_resource_limits.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Keeps one process-wide record of shared middleware services (mutex, thread-storage keys, clocks,
// worker factory, factory list) alive by reference count. The initialize call that raises the
// count from zero runs build, and the release that leaves no outside holder runs teardown. The
// worker factory and the per-worker callback records come later, from a separate call that needs
// the built mutex and then connects the logger to the worker hooks. Callback code marks its
// worker's record on entry and clears it on exit, and the legality check reads that record to
// decide whether an operation may run inside the callback.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The getters without a self argument read this object directly, while the other functions work on
// the pointer they are given. It has static storage, so its address stays valid across teardown
// and a later rebuild.
DDS_DomainParticipantGlobals g_singleton;

// dropReference uses this to tell whether one of the counted references belongs to the type-code
// factory itself.
bool typeCodeFactoryBuilt() { return DDS_TypeCodeFactoryHelper_is_factory_initialized() != 0; }

// Runs at the start of build and at the end of teardown. It leaves the mutex, the reference count
// and the count of workers in callbacks alone, because those are managed elsewhere.
void resetFields(DDS_DomainParticipantGlobals *self) {
    // Teardown compares both keys with this constant before deleting them, so a build that fails
    // early does not lead to the deletion of keys that were not created.
    self->worker_tss_key = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    self->user_worker_tss_key = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    self->tss_factory = nullptr;
    self->factory_list = DDS_DomainParticipantGlobalsFactoryList{nullptr, nullptr, 0};
    self->monotonic_clock = nullptr;
    self->system_clock = nullptr;
    self->high_resolution_clock = nullptr;
    self->app_id_generator = nullptr;
    self->worker_factory.store(nullptr, std::memory_order_release);
    self->callbackInfoPerWorker.store(nullptr, std::memory_order_release);
    // A class function the application registered, and the generation
    // that stale resource handles are told apart by, outlive the globals.
    const ZUV_MonitoringCreateClassFunction createClass = self->monitoring_globals.createClass;
    const DDS_UnsignedLongLong generation = self->monitoring_globals.generation;
    // The memset wipes the whole structure, so the two surviving values must be copied out before
    // it and written back after it. The key is then set by hand because its unset state is the
    // invalid constant, not whatever zero means.
    std::memset(&self->monitoring_globals, 0, sizeof(self->monitoring_globals));
    self->monitoring_globals.inEnableTssKey = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    self->monitoring_globals.createClass = createClass;
    self->monitoring_globals.generation = generation;
}

// Releases everything the build made, in reverse order of building.
void teardown(DDS_DomainParticipantGlobals *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_finalizeI";
    // When the type-code factory holds the last reference, the count is still 1 on entry. Forcing
    // it to 0 makes the next initialize call build again, and makes a release that arrives during
    // teardown do nothing.
    self->reference_count.store(0, std::memory_order_release);
    DDS_TypeCodeFactory_finalize_instance_from_globals();
    DDS_RtpsAppIdGenerator_deleteI(self->app_id_generator);
    self->app_id_generator = nullptr;
    // Frees the list nodes only; the factories they point to are not touched. The next pointer is
    // read before the node is freed.
    while (self->factory_list.head != nullptr) {
        DDS_DomainParticipantGlobalsFactoryNode *node = self->factory_list.head;
        self->factory_list.head = node->next;
        ZUVOsapiHeap_freeStructure(node);
    }
    self->factory_list = DDS_DomainParticipantGlobalsFactoryList{nullptr, nullptr, 0};
    // Context support was enabled with this storage factory, so it is switched off while the
    // factory still exists.
    if (self->tss_factory != nullptr) ZUVOsapiContextSupport_disable();

    REDAWorkerFactory *workerFactory = self->worker_factory.load(std::memory_order_acquire);
    if (workerFactory != nullptr) {
        // The logger needs a worker to shut down, and getting one uses both the worker factory and
        // the thread-storage keys. This step must therefore stay ahead of their destruction
        // further down.
        REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(self);
        QOLV_Config_Logger_finalize(worker);
    } else if (QOLV_Config_Logger_is_adv_initialized()) {
        // Without a worker factory there is no worker to pass, so a logger that has already been
        // set up goes through its own pre-initialization shutdown.
        QOLV_Config_Logger_finalize_preinit();
    }
    // The logger may have been given the system clock, so the clocks go after it has been
    // finalized.
    ZUVMonotonicClock_delete(self->monotonic_clock);
    ZUVSystemClock_delete(self->system_clock);
    ZUVHighResolutionClock_delete(self->high_resolution_clock);
    self->monotonic_clock = self->system_clock = self->high_resolution_clock = nullptr;
    // resetFields zeroes this structure, so a null mainMutex means that monitoring has nothing to
    // finalize, for instance after a build that failed before reaching it.
    if (self->monitoring_globals.mainMutex != nullptr) ZUV_MonitoringGlobals_finalize(&self->monitoring_globals);

    // The exchange makes callbackInfoOf return null from here on. The per-worker object is
    // destroyed through the worker factory, so this has to happen before the factory is deleted.
    REDAObjectPerWorker *callbackInfo = self->callbackInfoPerWorker.exchange(nullptr, std::memory_order_acq_rel);
    if (callbackInfo != nullptr) REDAWorkerFactory_destroyObjectPerWorker(workerFactory, callbackInfo);
    // Deleting a key takes the storage factory as an argument, which is why that factory outlives
    // both keys. A failure is logged and teardown carries on.
    if (self->worker_tss_key != ZUV_OSAPI_THREAD_TSS_KEY_INVALID &&
        !ZUVOsapiThread_deleteKey(self->worker_tss_key, self->tss_factory)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "worker tss key");
    }
    if (self->user_worker_tss_key != ZUV_OSAPI_THREAD_TSS_KEY_INVALID) {
        // This clears the slot of the calling thread, so that it no longer refers to a worker when
        // the key and the worker factory go away.
        if (!ZUVOsapiThread_setTss(self->user_worker_tss_key, nullptr)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_SET_FAILURE_s, "worker TSS to NULL");
        }
        if (!ZUVOsapiThread_deleteKey(self->user_worker_tss_key, self->tss_factory)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "user worker tss key");
        }
    }
    if (workerFactory != nullptr) {
        // The process-wide pointer is cleared only if it still refers to this factory; one
        // registered by somebody else is left in place.
        if (REDAWorkerFactory_getProcessWorkerFactory() == workerFactory) {
            REDAWorkerFactory_setProcessWorkerFactory(nullptr);
        }
        // The pointer is cleared before the deletion, so that later loads see null and not a
        // deleted factory.
        self->worker_factory.store(nullptr, std::memory_order_release);
        REDAWorkerFactory_delete(workerFactory);
    }
    ZUVOsapiThreadTssFactory_delete(self->tss_factory);
    // A null mutex is what is_initializedI reports as not built, so the exchange also ends the
    // initialized state.
    ZUVOsapiSemaphore *mutex = self->mutex.exchange(nullptr, std::memory_order_acq_rel);
    ZUVOsapiSemaphore_delete(mutex);
    ZUVOsapiProcess_resetId();
    resetFields(self);
}

// The logger's view of the worker hooks.
void *loggerGetWorker(void *context) { return DDS_DomainParticipantGlobals_getWorkerFunction(context); }
// These wrappers exist to match the signatures of the logger's hook table, which passes workers as
// void pointers. The context is the globals pointer stored in that table.
void *loggerCreateWorker(void *context, const char *name) {
    return DDS_DomainParticipantGlobals_createWorkerFunction(context, name);
}
void loggerDestroyWorker(void *context, void *worker) {
    DDS_DomainParticipantGlobals_destroyWorkerFunction(context, static_cast<REDAWorker *>(worker));
}
// Turns the return code into the logger's convention, nonzero for success. A worker from a
// different factory also yields nonzero, because set_worker_per_threadI only warns about it and
// returns OK.
int loggerAssociateWorker(void *context, void *worker) {
    return DDS_DomainParticipantGlobals_associateWorkerFunction(context, static_cast<REDAWorker *>(worker)) ==
           DDS_RETCODE_OK;
}

// Creates the services in dependency order and returns at the first required one that fails,
// without cleaning up. The caller then drops its reference, and teardown releases what exists by
// looking at which fields are set. A new step therefore needs an unset value in resetFields and a
// matching release in teardown.
DDS_ReturnCode_t build(DDS_DomainParticipantGlobals *self) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_initializeI";
    resetFields(self);
    // Mixing the process id with the time gives processes started within the same second different
    // seeds, as long as their ids differ.
    ZUVOsapi_seedRandom(ZUVOsapiProcess_getId() ^ static_cast<uint32_t>(std::time(nullptr)));
    ZUVOsapiSemaphore *mutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    if (mutex == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "participant globals mutex");
        return DDS_RETCODE_ERROR;
    }
    self->mutex.store(mutex, std::memory_order_release);
    // The storage factory comes before both keys, context support and monitoring, since all of
    // them take it as an argument.
    self->tss_factory = ZUVOsapiThreadTssFactory_new();
    if (self->tss_factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "thread-specific storage factory");
        return DDS_RETCODE_ERROR;
    }
    if (!ZUVOsapiThread_createKey(&self->worker_tss_key, self->tss_factory)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "worker thread-specific storage");
        return DDS_RETCODE_ERROR;
    }
    // Unlike worker_tss_key, this key has a destructor, so a worker stored under it is destroyed
    // when its thread ends. The globals pointer is handed to that destructor as its second
    // argument.
    if (!ZUVOsapiThread_createKeyWithDestructor(&self->user_worker_tss_key, self->tss_factory,
                                                DDS_DomainParticipantGlobals_workerTssDestructor, self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "user worker thread-specific storage");
        return DDS_RETCODE_ERROR;
    }
    // The monotonic clock is optional. If the platform lacks it or creation fails, the field stays
    // null and build goes on, so users of the getter must allow for null.
    if (ZUVOsapi_isMonotonicClockSupported()) {
        self->monotonic_clock = ZUVMonotonicClock_new();
        if (self->monotonic_clock == nullptr) {
            DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "monotonicClock");
        }
    }
    // The system clock is required because it is the fallback for monitoring here and for the
    // logger in initializeWorkerFactoryI.
    self->system_clock = ZUVSystemClock_new();
    if (self->system_clock == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "systemClock");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    self->high_resolution_clock = ZUVHighResolutionClock_new();
    if (self->high_resolution_clock == nullptr) {
        // A missing high-resolution clock is logged but does not fail the build; the field simply
        // stays null.
        DDSLog_local(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "highResolutionClock");
    }
    self->app_id_generator = DDS_RtpsAppIdGenerator_newI();
    if (self->app_id_generator == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "rtps app id generator");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    if (!ZUVOsapiContextSupport_enable(self->tss_factory)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ENABLE_FAILURE_s, "Thread Context");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // Monitoring prefers the monotonic clock. The system clock is known to be non-null at this
    // point, so monitoring is given a clock in either case.
    ZUVClock *monitoringClock = self->monotonic_clock != nullptr ? self->monotonic_clock : self->system_clock;
    if (!ZUV_MonitoringGlobals_initialize(&self->monitoring_globals, monitoringClock, self->tss_factory)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "Monitoring globals");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Drops one reference; the caller holds the locks that serialise it.
void dropReference(DDS_DomainParticipantGlobals *self, bool byTypeCodeFactory) {
    // Read before anything is released, because teardown finalizes the type-code factory and would
    // change the answer.
    const bool tcfBuilt = typeCodeFactoryBuilt();
    if (!byTypeCodeFactory) {
        const DDS_UnsignedLong old = self->reference_count.load(std::memory_order_acquire);
        // A release with nothing outstanding is ignored, which keeps the unsigned count from
        // wrapping below zero.
        if (old == 0) return;
        self->reference_count.fetch_sub(1, std::memory_order_acq_rel);
        // With the type-code factory built, one reference is its own and must not keep the globals
        // alive. For example, one user and the factory make 2; when the user releases, old is 2
        // and teardown runs although the count is now 1. With two users and the factory, old is 3
        // and the globals stay.
        if (old == 1 || (old == 2 && tcfBuilt)) teardown(self);
    } else if (tcfBuilt && self->reference_count.load(std::memory_order_acquire) == 1) {
        teardown(self);
    }
}

// Returns null when there is no worker or when initializeWorkerFactoryI has not yet stored the
// per-worker object. The create flag chooses between asserting the record and merely looking it
// up, so queries do not ask for a new one.
DDS_DomainParticipantGlobalsCallbackInfo *callbackInfoOf(DDS_DomainParticipantGlobals *self, REDAWorker *worker,
                                                         bool create) {
    REDAObjectPerWorker *kind = self->callbackInfoPerWorker.load(std::memory_order_acquire);
    if (kind == nullptr || worker == nullptr) return nullptr;
    return static_cast<DDS_DomainParticipantGlobalsCallbackInfo *>(create ? REDAWorker_assertObject(worker, kind)
                                                                          : REDAWorker_getObject(worker, kind));
}

// Keeps the count of workers in a callback as info changes from
// `wasInCallback`: only this worker's own thread changes its information.
void countCallback(DDS_DomainParticipantGlobals *self, bool wasInCallback,
                   const DDS_DomainParticipantGlobalsCallbackInfo *info) {
    const bool inCallback = info->entity != nullptr;
    // Nested callbacks do not change the state and so are not counted again. Going from no entity
    // to one adds 1, and going back subtracts 1.
    if (inCallback == wasInCallback || self == nullptr) return;
    self->workers_in_callback.fetch_add(inCallback ? 1 : -1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

DDS_DomainParticipantGlobals *DDS_DomainParticipantGlobals_get_instanceI(void) { return &g_singleton; }

// Takes one reference and builds only on the step from 0 to 1. Later calls just add to the count
// and return OK. Pass take_global_lock as false when the global lock is already held. If taking
// the lock fails, no reference was added, so there is nothing to finalize.
DDS_ReturnCode_t DDS_DomainParticipantGlobals_initializeI(DDS_DomainParticipantGlobals *self,
                                                          DDS_Boolean take_global_lock) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_initializeI";
    if (self == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    if (take_global_lock && ZUVOsapi_globalLock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (self->reference_count.fetch_add(1, std::memory_order_acq_rel) == 0) {
        // A failed build drops the reference again, which tears down what
        // was built.  The type-code factory's lock is not taken here: its
        // first build calls this while holding it.
        result = build(self);
        if (result != DDS_RETCODE_OK) dropReference(self, false);
    }
    if (take_global_lock && ZUVOsapi_globalUnlock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
    }
    return result;
}

// Returns 0 on success and 1 on a lock failure. The global lock is taken before the type-code
// factory's lock and released after it. That second lock is needed because dropReference asks
// whether the factory is built and teardown finalizes it.
int DDS_DomainParticipantGlobals_finalizeI(DDS_DomainParticipantGlobals *self, DDS_Boolean by_type_code_factory,
                                           DDS_Boolean take_global_lock) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_finalizeI";
    if (self == nullptr) return 0;
    if (take_global_lock && ZUVOsapi_globalLock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_TAKE_FAILURE);
        return 1;
    }
    if (ZUV_TypeCodeFactory_GlobalLock_lock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_TAKE_FAILURE);
        if (take_global_lock) (void)ZUVOsapi_globalUnlock();
        return 1;
    }
    dropReference(self, by_type_code_factory != 0);
    int result = 0;
    // The reference has already been dropped here, so a result of 1 from a failed unlock must not
    // be answered with another finalize call.
    if (ZUV_TypeCodeFactory_GlobalLock_unlock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
        result = 1;
    }
    if (take_global_lock && ZUVOsapi_globalUnlock() != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
        result = 1;
    }
    return result;
}

// The mutex stands for the whole build: build stores it as its first resource, and teardown
// removes it close to its end.
DDS_Boolean DDS_DomainParticipantGlobals_is_initializedI(DDS_DomainParticipantGlobals *self) {
    return self != nullptr && self->mutex.load(std::memory_order_acquire) != nullptr;
}

// Returns 0 when the mutex is held and 1 after logging a failure. This mutex guards the factory
// list and the creation of the worker factory; the reference count relies on the global lock
// instead.
int DDS_DomainParticipantGlobals_lock(DDS_DomainParticipantGlobals *self) {
    ZUVOsapiSemaphore *mutex = self != nullptr ? self->mutex.load(std::memory_order_acquire) : nullptr;
    if (ZUVOsapiSemaphore_take(mutex, nullptr) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantGlobals_lock", ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s",
                                 "DomainParticipantGlobals");
        return 1;
    }
    return 0;
}

int DDS_DomainParticipantGlobals_unlock(DDS_DomainParticipantGlobals *self) {
    ZUVOsapiSemaphore *mutex = self != nullptr ? self->mutex.load(std::memory_order_acquire) : nullptr;
    if (ZUVOsapiSemaphore_give(mutex) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantGlobals_unlock", ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE,
                                 "%s", "DomainParticipantGlobals");
        return 1;
    }
    return 0;
}

// Appends the factory at the tail. A null factory counts as success and adds nothing.
int DDS_DomainParticipantGlobals_addFactoryToList(DDS_DomainParticipantGlobals *self,
                                                  DDS_DomainParticipantFactoryImpl *factory) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_addFactoryToList";
    if (factory == nullptr) return 0;
    DDS_DomainParticipantGlobalsFactoryNode *node = nullptr;
    // Allocating before taking the lock keeps heap work out of the locked section; the price is
    // that the lock failure path must free the node.
    if (!ZUVOsapiHeap_allocateStructure(&node, struct DDS_DomainParticipantGlobalsFactoryNode)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "factory list node");
        return 1;
    }
    node->factory = factory;
    if (DDS_DomainParticipantGlobals_lock(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "lock globals");
        ZUVOsapiHeap_freeStructure(node);
        return 1;
    }
    DDS_DomainParticipantGlobalsFactoryList &list = self->factory_list;
    // On an empty list tail is null, so the node becomes both head and tail with a null prev.
    // Otherwise the old tail is linked forward to it.
    node->prev = list.tail;
    if (list.tail != nullptr)
        list.tail->next = node;
    else
        list.head = node;
    list.tail = node;
    ++list.count;
    if (DDS_DomainParticipantGlobals_unlock(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "unlock globals");
        return 1;
    }
    return 0;
}

// Finds the node by comparing factory pointers and removes the first match. A factory that was not
// listed leaves the list and its count unchanged.
void DDS_DomainParticipantGlobals_deleteFactoryFromList(DDS_DomainParticipantGlobals *self,
                                                        DDS_DomainParticipantFactoryImpl *factory) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_deleteFactoryFromList";
    if (factory == nullptr) return;
    if (DDS_DomainParticipantGlobals_lock(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "lock globals");
        return;
    }
    DDS_DomainParticipantGlobalsFactoryList &list = self->factory_list;
    DDS_DomainParticipantGlobalsFactoryNode *node = list.head;
    while (node != nullptr && node->factory != factory) node = node->next;
    if (node != nullptr) {
        // Removing the middle of A, B, C makes A's next C and C's prev A, and count goes from 3 to
        // 2. Removing a sole node takes both else branches and leaves head and tail null.
        if (node->prev != nullptr)
            node->prev->next = node->next;
        else
            list.head = node->next;
        if (node->next != nullptr)
            node->next->prev = node->prev;
        else
            list.tail = node->prev;
        --list.count;
    }
    if (DDS_DomainParticipantGlobals_unlock(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "unlock globals");
    }
    // The node can be freed outside the lock because it is no longer reachable from the list.
    ZUVOsapiHeap_freeStructure(node);
}

// Hands out the live list without locking; hold the globals lock while walking it, since the add
// and delete functions change it under that lock.
DDS_DomainParticipantGlobalsFactoryList *DDS_DomainParticipantGlobals_getParticipantFactoryList(void) {
    return &g_singleton.factory_list;
}
ZUV_MonitoringGlobals *DDS_DomainParticipantGlobals_getMonitoringGlobals(void) {
    return &g_singleton.monitoring_globals;
}
// The clock getters take no lock and return null before build and after teardown. The globals keep
// ownership, so a caller needs its own reference for as long as it uses a clock.
ZUVClock *DDS_DomainParticipantGlobals_get_system_clock(void) { return g_singleton.system_clock; }
ZUVClock *DDS_DomainParticipantGlobals_get_monotonic_clock(void) { return g_singleton.monotonic_clock; }
ZUVClock *DDS_DomainParticipantGlobals_get_high_resolution_clock(void) { return g_singleton.high_resolution_clock; }
DDS_RtpsAppIdGenerator *DDS_DomainParticipantGlobals_get_app_id_generatorI(void) {
    return g_singleton.app_id_generator;
}
ZUVOsapiThreadTssFactory *DDS_DomainParticipantGlobals_get_tss_factoryI(void) { return g_singleton.tss_factory; }

// Also returns null on built globals until initializeWorkerFactoryI has created the factory.
REDAWorkerFactory *DDS_DomainParticipantGlobals_get_worker_factoryI(void) {
    if (!DDS_DomainParticipantGlobals_is_initializedI(&g_singleton)) return nullptr;
    return g_singleton.worker_factory.load(std::memory_order_acquire);
}

REDAObjectPerWorker *DDS_DomainParticipantGlobals_get_callbackInfoPerWorkerI(DDS_DomainParticipantGlobals *self) {
    return self->callbackInfoPerWorker.load(std::memory_order_acquire);
}

// Creates the worker factory and the callback records once, checking first without a lock and
// again under it. The limits matter only to the call that creates the factory; later callers get
// the existing one whatever limits they pass. Returns null on failure.
REDAWorkerFactory *DDS_DomainParticipantGlobals_initializeWorkerFactoryI(
    DDS_DomainParticipantGlobals *self, const DDS_SystemResourceLimitsQosPolicy *limits,
    DDS_DomainParticipantFactoryImpl *factory, int *existed_out) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_initializeWorkerFactoryI";
    REDAWorkerFactory *workerFactory = self->worker_factory.load(std::memory_order_acquire);
    // Both pointers must be set for the quick return. The callback object is stored last, so
    // seeing it means that the logger setup has been done too.
    if (workerFactory != nullptr && self->callbackInfoPerWorker.load(std::memory_order_acquire) != nullptr) {
        if (existed_out != nullptr) *existed_out = 1;
        return workerFactory;
    }
    if (!DDS_DomainParticipantGlobals_is_initializedI(self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s,
                         "Potential library mismatch.\nThis may happen if your application uses the static and "
                         "the shared ZUV core\nlibraries simultaneously.\nFor example, using the shared ZUV "
                         "Monitoring library\nand linking statically with the ZUV core libraries will cause "
                         "this mismatch");
        return nullptr;
    }
    if (DDS_DomainParticipantGlobals_lock(self) != 0) return nullptr;
    // The lock order is globals first, then the participant factory, and the release order is the
    // reverse. Code that takes both must follow it to avoid deadlock.
    if (factory != nullptr && DDS_DomainParticipantFactory_lockI(factory) != 0) {
        DDS_DomainParticipantGlobals_unlock(self);
        return nullptr;
    }
    // Another thread may have finished the creation while this one waited for the lock, so both
    // pointers are loaded again.
    workerFactory = self->worker_factory.load(std::memory_order_acquire);
    REDAObjectPerWorker *callbackInfo = self->callbackInfoPerWorker.load(std::memory_order_acquire);
    bool failed = false;
    if (workerFactory != nullptr && callbackInfo != nullptr) {
        if (existed_out != nullptr) *existed_out = 1;
    } else {
        // The factory can already exist without callback records if an earlier call failed at that
        // last step. The retry then keeps the factory and repeats only the rest.
        if (workerFactory == nullptr) {
            REDAWorkerFactoryProperty property = REDA_WORKER_FACTORY_PROPERTY_DEFAULT;
            if (limits != nullptr) DDS_SystemResourceLimitsQosPolicy_to_worker_factory_property(&property, limits);
            workerFactory = REDAWorkerFactory_new("domain-participant-global", &property);
            if (workerFactory == nullptr) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "workerFactory");
                failed = true;
            } else {
                // Registers the factory for the whole process; teardown withdraws this
                // registration before deleting it.
                REDAWorkerFactory_setProcessWorkerFactory(workerFactory);
                self->worker_factory.store(workerFactory, std::memory_order_release);
            }
        }
        if (!failed) {
            // Written before the callback records are created, so a 0 here does not mean success;
            // the returned pointer does.
            if (existed_out != nullptr) *existed_out = 0;
            // The globals pointer is the hook context, so the logger's worker requests come back
            // to the hook functions at the end of this file.
            const QOLV_Config_LoggerWorkerHooks hooks = {self, loggerGetWorker, loggerCreateWorker, loggerDestroyWorker,
                                                         loggerAssociateWorker};
            // A clock set in the internal defaults takes precedence over the system clock that the
            // globals own.
            ZUVClock *clock =
                QOLV_g_internalDefaults.clock != nullptr ? QOLV_g_internalDefaults.clock : self->system_clock;
            QOLV_Config_Logger_init(workerFactory, &hooks, clock, self->tss_factory);
            // The globals pointer goes to the destroy function as well, so that a record destroyed
            // during a callback can still correct the count of workers in callbacks.
            callbackInfo = REDAWorkerFactory_createObjectPerWorker(
                workerFactory, DDS_DomainParticipantGlobals_create_callbackInfoI, self,
                DDS_DomainParticipantGlobals_destroy_callbackInfoI, self);
            if (callbackInfo == nullptr) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "callbackInfoPerWorker");
                failed = true;
            } else {
                self->callbackInfoPerWorker.store(callbackInfo, std::memory_order_release);
            }
        }
    }
    if (factory != nullptr && DDS_DomainParticipantFactory_unlockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
    }
    if (DDS_DomainParticipantGlobals_unlock(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_MUTEX_GIVE_FAILURE);
    }
    return failed ? nullptr : workerFactory;
}

// Passes no name for the worker. Returns null until the worker factory exists, so callers must be
// ready for that.
REDAWorker *DDS_DomainParticipantGlobals_get_worker_per_threadI(DDS_DomainParticipantGlobals *self) {
    if (self == nullptr) return nullptr;
    REDAWorkerFactory *workerFactory = self->worker_factory.load(std::memory_order_acquire);
    if (workerFactory == nullptr) return nullptr;
    return REDAWorkerFactory_assertWorkerPerThread(workerFactory, self->worker_tss_key, self->user_worker_tss_key,
                                                   nullptr);
}

// Same lookup as get_worker_per_threadI, but with a name handed to the worker factory.
REDAWorker *DDS_DomainParticipantGlobals_create_worker_per_thread_with_nameI(DDS_DomainParticipantGlobals *self,
                                                                             const char *name) {
    if (self == nullptr) return nullptr;
    REDAWorkerFactory *workerFactory = self->worker_factory.load(std::memory_order_acquire);
    if (workerFactory == nullptr) return nullptr;
    return REDAWorkerFactory_assertWorkerPerThread(workerFactory, self->worker_tss_key, self->user_worker_tss_key,
                                                   name);
}

// Stores the worker under worker_tss_key only, the key without a destructor. Neither thread exit
// nor release_worker_per_threadI destroys a worker set this way, so its creator must.
DDS_ReturnCode_t DDS_DomainParticipantGlobals_set_worker_per_threadI(DDS_DomainParticipantGlobals *self,
                                                                     REDAWorker *worker) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_set_worker_per_threadI";
    if (self == nullptr || worker == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    if (ZUVOsapiThread_getTss(self->worker_tss_key) == worker) return DDS_RETCODE_OK;
    REDAWorkerFactory *expected = self->worker_factory.load(std::memory_order_acquire);
    // A worker from another factory is not stored, since the rest of the code uses it with this
    // one. The mismatch is a warning and returns OK, so OK does not prove that the worker was set.
    if (REDAWorker_getWorkerFactory(worker) != expected) {
        DDSLog_warnTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                            "worker per thread. Worker factory mismatch: worker='%s', workerFactory=%p, expected=%p",
                            REDAWorker_getName(worker), static_cast<void *>(REDAWorker_getWorkerFactory(worker)),
                            static_cast<void *>(expected));
        return DDS_RETCODE_OK;
    }
    if (!ZUVOsapiThread_setTss(self->worker_tss_key, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_SET_FAILURE_s, "worker per thread");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Destroys the calling thread's worker if it sits under the user key; a worker set through
// set_worker_per_threadI alone is left as it is.
void DDS_DomainParticipantGlobals_release_worker_per_threadI(DDS_DomainParticipantGlobals *self) {
    if (self == nullptr) return;
    auto *userWorker = static_cast<REDAWorker *>(ZUVOsapiThread_getTss(self->user_worker_tss_key));
    if (userWorker == nullptr) return;
    (void)ZUVOsapiThread_setTss(self->user_worker_tss_key, nullptr);
    (void)ZUVOsapiThread_setTss(self->worker_tss_key, nullptr);
    // Both slots were cleared first, so this thread cannot pick up the destroyed worker again and
    // the exit destructor has no worker left to destroy a second time.
    REDAWorkerFactory_destroyWorker(self->worker_factory.load(std::memory_order_acquire), userWorker);
}

// Runs as a thread ends, with the stored worker and the globals pointer given at key creation. It
// takes the global lock so that it does not overlap a teardown performed under the same lock.
void DDS_DomainParticipantGlobals_workerTssDestructor(void *worker, void *globals) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_workerTssDestructor";
    if (worker == nullptr) return;
    auto *self = static_cast<DDS_DomainParticipantGlobals *>(globals);
    if (ZUVOsapi_globalLock() != 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "global lock");
        return;
    }
    // Checked under the lock because teardown resets the key to the invalid constant. In that case
    // the worker factory is gone too, and there is nothing to destroy the worker with.
    if (ZUVOsapiThread_isTssKeyValid(self->user_worker_tss_key)) {
        REDAWorkerFactory_destroyWorker(self->worker_factory.load(std::memory_order_acquire),
                                        static_cast<REDAWorker *>(worker));
    }
    if (ZUVOsapi_globalUnlock() != 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "global lock");
    }
}

// ---- Callback records and the legality rule ----------------------------------

void *DDS_DomainParticipantGlobals_create_callbackInfoI(void *, REDAWorker *) {
    // The other functions treat a null entity as not being in a callback, so a new record depends
    // on the allocation being zeroed.
    DDS_DomainParticipantGlobalsCallbackInfo *info = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&info, struct DDS_DomainParticipantGlobalsCallbackInfo)) return nullptr;
    return info;
}

void DDS_DomainParticipantGlobals_destroy_callbackInfoI(void *info, void *param, REDAWorker *) {
    if (info == nullptr) return;
    auto *callback = static_cast<DDS_DomainParticipantGlobalsCallbackInfo *>(info);
    const bool wasInCallback = callback->entity != nullptr;
    // countCallback takes the new state from the entity field, so the field is cleared first. A
    // record destroyed in mid-callback then lowers the shared count by 1, and an idle one leaves
    // it alone.
    callback->entity = nullptr;
    countCallback(static_cast<DDS_DomainParticipantGlobals *>(param), wasInCallback, callback);
    ZUVOsapiHeap_freeStructure(callback);
}

// Marks the worker as inside a callback and must be paired with clear_callback_infoI when it
// returns true. On false nothing was changed, so no clear should follow.
DDS_Boolean DDS_DomainParticipantGlobals_set_callback_infoI(DDS_DomainParticipantGlobals *self, void *entity,
                                                            REDAExclusiveArea *exclusive_area, DDS_Long status_kind,
                                                            DDS_Boolean no_recursion, REDAWorker *worker) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_set_callback_infoI";
    DDS_DomainParticipantGlobalsCallbackInfo *info = callbackInfoOf(self, worker, true);
    if (info == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "worker callback info object");
        return DDS_BOOLEAN_FALSE;
    }
    // The flag belongs to the callback already running: if it forbids recursion, a second one is
    // refused before the record is altered.
    if (info->entity != nullptr && info->no_recursion) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_RECURSIVE_CALLBACK_FAILURE_dd, info->status_kind, status_kind);
        return DDS_BOOLEAN_FALSE;
    }
    if (info->entity != nullptr) {
        // A nested callback only raises the depth; entity, exclusive area and status kind remain
        // those of the outermost one. Entering for A and then for B gives depth 2 with A recorded,
        // and the shared count goes up once.
        ++info->depth;
    } else {
        info->entity = entity;
        info->exclusive_area = exclusive_area;
        info->status_kind = status_kind;
        info->depth = 1;
        countCallback(self, false, info);
    }
    // Takes the value of the newest callback, so an inner one can forbid further nesting even
    // though the outer one allowed it.
    info->no_recursion = no_recursion ? 1 : 0;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DomainParticipantGlobals_clear_callback_infoI(DDS_DomainParticipantGlobals *self, REDAWorker *worker) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_clear_callback_infoI";
    DDS_DomainParticipantGlobalsCallbackInfo *info = callbackInfoOf(self, worker, false);
    if (info == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "worker callback info object");
        return DDS_BOOLEAN_FALSE;
    }
    // The test keeps an unmatched clear at depth 0. The entity is null then, so the shared count
    // does not move either.
    if (info->depth > 0) --info->depth;
    // Only the outermost exit wipes the record. From depth 2 the first clear leaves 1 and the
    // entity stays; the second reaches 0 and the worker counts as outside again.
    if (info->depth == 0) {
        const bool wasInCallback = info->entity != nullptr;
        info->entity = nullptr;
        info->exclusive_area = nullptr;
        countCallback(self, wasInCallback, info);
    }
    // Zero is also right for an outer callback that is still running, because it could not have
    // been nested into had it forbidden recursion.
    info->no_recursion = 0;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DomainParticipantGlobals_is_in_callbackI(const DDS_DomainParticipantGlobalsCallbackInfo *info) {
    return info != nullptr && info->entity != nullptr;
}

// A null pointer gives true, the cautious answer. The relaxed load orders nothing else, so the
// result is a hint about other threads and may be out of date at once.
DDS_Boolean DDS_DomainParticipantGlobals_is_any_worker_in_callbackI(const DDS_DomainParticipantGlobals *self) {
    return self == nullptr || self->workers_in_callback.load(std::memory_order_relaxed) != 0 ? DDS_BOOLEAN_TRUE
                                                                                             : DDS_BOOLEAN_FALSE;
}

// Decides whether this worker may perform an operation now. Outside a callback everything passes,
// and a worker without a record counts as outside. Inside one the tests run from the strictest to
// the exclusive-area order, and a refusal is logged with its reason.
DDS_Boolean DDS_DomainParticipantGlobals_is_operation_legalI(DDS_DomainParticipantGlobals *self,
                                                             REDAExclusiveArea *exclusive_area, void *entity,
                                                             REDAWorker *worker) {
    static const char *const METHOD_NAME = "DDS_DomainParticipantGlobals_is_operation_legalI";
    DDS_DomainParticipantGlobalsCallbackInfo *info = callbackInfoOf(self, worker, false);
    if (!DDS_DomainParticipantGlobals_is_in_callbackI(info)) return DDS_BOOLEAN_TRUE;
    if (info->no_recursion) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_RECURSIVE_CALLBACK);
        return DDS_BOOLEAN_FALSE;
    }
    // Inside a callback, an operation that names no exclusive area is refused, as there is no
    // level to compare.
    if (exclusive_area == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION_IN_CALLBACK);
        return DDS_BOOLEAN_FALSE;
    }
    // Catches deletion of the entity whose callback is running. With nested callbacks the
    // comparison is with the outermost entity, the one the record keeps.
    if (entity != nullptr && entity == info->entity) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_DELETION_IN_CALLBACK);
        return DDS_BOOLEAN_FALSE;
    }
    // If the callback holds no area there is nothing to conflict with, and the area already held
    // may be used again.
    if (info->exclusive_area == nullptr || info->exclusive_area == exclusive_area) return DDS_BOOLEAN_TRUE;
    const int held = REDAExclusiveArea_getLevel(info->exclusive_area);
    const int wanted = REDAExclusiveArea_getLevel(exclusive_area);
    // Areas must be taken in strictly rising level, so that two threads cannot wait on each other
    // in opposite order. Holding level 30, level 40 is allowed, while level 20 or a different area
    // at level 30 is refused.
    if (wanted > held) return DDS_BOOLEAN_TRUE;
    DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION_EA_dd, held, wanted);
    return DDS_BOOLEAN_FALSE;
}

// ---- Logger hooks --------------------------------------------------------------

REDAWorker *DDS_DomainParticipantGlobals_getWorkerFunction(void *globals) {
    auto *self = static_cast<DDS_DomainParticipantGlobals *>(globals);
    return static_cast<REDAWorker *>(ZUVOsapiThread_getTss(self->worker_tss_key));
}

// The new worker is not tied to a thread here; that takes a separate call to the associate hook.
// It is given back through destroyWorkerFunction.
REDAWorker *DDS_DomainParticipantGlobals_createWorkerFunction(void *globals, const char *name) {
    auto *self = static_cast<DDS_DomainParticipantGlobals *>(globals);
    REDAWorker *worker = REDAWorkerFactory_createWorker(self->worker_factory.load(std::memory_order_acquire), name);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantGlobals_createWorkerFunction", ZUV_LOG_CREATION_FAILURE_s,
                         "worker");
    }
    return worker;
}

// Does not clear any thread slot, so a worker that was associated with a thread must no longer be
// used there after this call.
void DDS_DomainParticipantGlobals_destroyWorkerFunction(void *globals, REDAWorker *worker) {
    auto *self = static_cast<DDS_DomainParticipantGlobals *>(globals);
    if (worker != nullptr) {
        REDAWorkerFactory_destroyWorker(self->worker_factory.load(std::memory_order_acquire), worker);
    }
}

DDS_ReturnCode_t DDS_DomainParticipantGlobals_associateWorkerFunction(void *globals, REDAWorker *worker) {
    return DDS_DomainParticipantGlobals_set_worker_per_threadI(static_cast<DDS_DomainParticipantGlobals *>(globals),
                                                               worker);
}

}  // extern "C"
