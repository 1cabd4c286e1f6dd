// The process-wide state of asynchronous wait sets: the per-thread core
// workers with which their exclusive areas are entered, and the
// thread-specific slot through which a pool thread finds its own record.
// The participant factory creates the globals when it is built and
// finalizes them when it is deleted; the workers and the slot are made on
// first use.
#include <new>

#include "infrastructure/factory_access.h"
#include "qolvcore/osapi.h"
#include "runtime/async_waitset_impl.h"
#include "runtime/log_private.h"

// Sets up one shared globals object in two stages and hands out workers and pool-thread records
// through it. create_instance publishes a bare object. The first get_instance call then builds the
// worker holder and the thread key under the factory lock, and later calls take a lock-free path
// once the holder pointer is set. The accessors work on the object they are given, while the
// thread-exit destructor has to find it through the global pointer. Teardown clears the
// initialized flag before it touches anything else, so destructors that run from then on leave the
// object alone.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

std::atomic<DDS_AsyncWaitSetGlobals *> g_singleton{nullptr};
// Kept apart from the pointer because teardown lowers this flag first, while g_singleton still
// points at the object being dismantled.
std::atomic<bool> g_initialized{false};

const char *const kConcurrencyMethod = "DDS_AsyncWaitSetGlobals_initializeConcurrency";

// Builds the worker holder and the pool-thread slot; the caller holds the
// factory lock.
bool initializeConcurrency(DDS_AsyncWaitSetGlobals *self, REDAWorkerFactory *workerFactory) {
    // The destructor is registered here with the holder, so it can run for a thread's worker
    // without that thread calling into this code again.
    REDAWorkerPerThread *holder = REDAWorkerPerThread_newWithTss(
        workerFactory, DDS_DomainParticipantFactory_get_tss_factoryI(), DDS_AsyncWaitSetGlobals_workerTssDestructor);
    if (holder == nullptr) {
        DDSLog_exception(SUBMODULE, kConcurrencyMethod, ZUV_LOG_CREATION_FAILURE_s, "REDAWorkerPerThread");
        return false;
    }
    self->tss_factory = REDAWorkerPerThread_getTssFactory(holder);
    if (!ZUVOsapiThread_createKey(&self->thread_key, self->tss_factory)) {
        DDSLog_exception(SUBMODULE, kConcurrencyMethod, ZUV_LOG_CREATION_FAILURE_s, "thread-specific storage for WSCT");
        // The holder has not been published yet, so nothing else could free it. worker_per_thread
        // stays null, and the next get_instance call tries the whole setup again.
        REDAWorkerPerThread_delete(holder);
        return false;
    }
    self->key_created = 1;
    // Stored last, with release: a thread that sees a non-null holder on get_instance's lock-free
    // path also sees tss_factory, thread_key and key_created. Storing it earlier would expose a
    // key that is not there yet.
    self->worker_per_thread.store(holder, std::memory_order_release);
    return true;
}

bool completeOnFirstUse(DDS_AsyncWaitSetGlobals *self) {
    REDAWorkerFactory *workerFactory =
        DDS_DomainParticipantFactory_get_worker_factoryI(self->participant_factory, nullptr);
    if (workerFactory == nullptr) {
        DDSLog_exception(SUBMODULE, kConcurrencyMethod, ZUV_LOG_GET_FAILURE_s,
                         "worker factory from DomainParticipantFactory");
        return false;
    }
    if (DDS_DomainParticipantFactory_lockI(self->participant_factory) != 0) {
        DDSLog_exception(SUBMODULE, kConcurrencyMethod, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return false;
    }
    bool ok = true;
    // Checked again under the lock. If two threads both find the holder null in get_instance, the
    // first builds it and the second finds it here and skips; without this check the second would
    // overwrite the first holder and key and leak both.
    if (self->worker_per_thread.load(std::memory_order_acquire) == nullptr) {
        ok = initializeConcurrency(self, workerFactory);
    }
    if (DDS_DomainParticipantFactory_unlockI(self->participant_factory) != 0) {
        DDSLog_exception(SUBMODULE, kConcurrencyMethod, ZUV_LOG_ANY_FAILURE_s, "unlock factory");
        ok = false;
    }
    return ok;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_AsyncWaitSetGlobals_initialize(DDS_AsyncWaitSetGlobals *self, DDS_DomainParticipantFactory *factory) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    self->participant_factory = factory;
    self->worker_per_thread.store(nullptr, std::memory_order_relaxed);
    self->tss_factory = nullptr;
    self->thread_key = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    // The accessors and the finalizer test this flag, not the key's value, to learn whether a key
    // exists.
    self->key_created = 0;
    return DDS_BOOLEAN_TRUE;
}

void DDS_AsyncWaitSetGlobals_finalize(DDS_AsyncWaitSetGlobals *self) {
    if (self == nullptr) return;
    // The exchange takes the pointer out as it reads it, so a repeated call finds null and does
    // not delete the holder twice.
    REDAWorkerPerThread *holder = self->worker_per_thread.exchange(nullptr, std::memory_order_acq_rel);
    if (holder != nullptr) REDAWorkerPerThread_delete(holder);
    if (self->key_created && !ZUVOsapiThread_deleteKey(self->thread_key, self->tss_factory)) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_AsyncWaitSetGlobals_finalize", ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s",
                                 "awst tss key");
    }
    // Cleared even when deleting the key failed, so the key is not used or deleted again.
    self->key_created = 0;
}

DDS_AsyncWaitSetGlobals *DDS_AsyncWaitSetGlobals_create_instance(DDS_DomainParticipantFactory *factory) {
    if (g_initialized.load(std::memory_order_acquire)) return g_singleton.load(std::memory_order_acquire);
    DDS_AsyncWaitSetGlobals *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, DDS_AsyncWaitSetGlobals)) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSetGlobals_create_instance",
                         ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d, static_cast<int>(sizeof(DDS_AsyncWaitSetGlobals)));
        return nullptr;
    }
    // The heap call gives raw storage, so the atomic member has to be constructed in place.
    // finalize_instance matches this with an explicit destructor call and a heap free, not with
    // delete.
    new (self) DDS_AsyncWaitSetGlobals();
    DDS_AsyncWaitSetGlobals_initialize(self, factory);
    // The pointer goes out before the flag: a caller that reads the flag as true is then sure to
    // read a non-null pointer as well.
    g_singleton.store(self, std::memory_order_release);
    g_initialized.store(true, std::memory_order_release);
    return self;
}

// Returns null before create_instance, after teardown, or when the first-use setup fails. A
// non-null result therefore comes with the worker holder in place.
DDS_AsyncWaitSetGlobals *DDS_AsyncWaitSetGlobals_get_instance(void) {
    DDS_AsyncWaitSetGlobals *self = g_singleton.load(std::memory_order_acquire);
    if (self == nullptr) return nullptr;
    if (self->worker_per_thread.load(std::memory_order_acquire) != nullptr) return self;
    if (!completeOnFirstUse(self)) {
        DDSLog_exception(SUBMODULE, kConcurrencyMethod, ZUV_LOG_INIT_FAILURE_s, "concurrency");
        return nullptr;
    }
    return self;
}

// True as soon as create_instance is done, even if no holder or thread key has been built yet.
DDS_Boolean DDS_AsyncWaitSetGlobals_is_initialized(void) {
    return g_initialized.load(std::memory_order_acquire) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_AsyncWaitSetGlobals_finalize_instance(void) {
    DDS_AsyncWaitSetGlobals *self = g_singleton.load(std::memory_order_acquire);
    // The exchange lets just one caller go on to the teardown; a second caller reads false and
    // returns OK. From here on workerTssDestructor returns early and leaves the workers to the
    // teardown.
    if (self == nullptr || !g_initialized.exchange(false, std::memory_order_acq_rel)) return DDS_RETCODE_OK;
    DDS_AsyncWaitSetGlobals_finalize(self);
    g_singleton.store(nullptr, std::memory_order_release);
    self->~DDS_AsyncWaitSetGlobals();
    ZUVOsapiHeap_freeStructure(self);
    return DDS_RETCODE_OK;
}

// Null can mean no globals, no key yet, or a thread that stored no record; unregisterThread relies
// on the last case to recognize threads outside a pool.
DDS_AsyncWaitSetThread *DDS_AsyncWaitSetGlobals_getThreadSpecific(DDS_AsyncWaitSetGlobals *self) {
    if (self == nullptr || !self->key_created) return nullptr;
    return static_cast<DDS_AsyncWaitSetThread *>(ZUVOsapiThread_getTss(self->thread_key));
}

// Unlike the getter, treats a missing key as a logged failure, since a pool thread without its
// record could not be recognized later.
DDS_Boolean DDS_AsyncWaitSetGlobals_setThreadSpecific(DDS_AsyncWaitSetGlobals *self, DDS_AsyncWaitSetThread *thread) {
    if (self == nullptr || !self->key_created || !ZUVOsapiThread_setTss(self->thread_key, thread)) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSetGlobals_setThreadSpecific", ZUV_LOG_ANY_FAILURE_s,
                         "store WSCT in thread-specific storage");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Expects globals obtained from get_instance, which ensures that the holder is set.
REDAWorker *DDS_AsyncWaitSetGlobals_getWorker(DDS_AsyncWaitSetGlobals *self) {
    return self != nullptr ? REDAWorkerPerThread_getWorker(self->worker_per_thread.load(std::memory_order_acquire))
                           : nullptr;
}

REDAWorker *DDS_AsyncWaitSetGlobals_createWorker(DDS_AsyncWaitSetGlobals *self, const char *name) {
    return self != nullptr
               ? REDAWorkerPerThread_createWorker(self->worker_per_thread.load(std::memory_order_acquire), name)
               : nullptr;
}

// Goes through the participant factory instead of the holder, so this worker is separate from the
// one createWorker makes, and deleteDdsWorkerI is its counterpart.
REDAWorker *DDS_AsyncWaitSetGlobals_createDdsWorker(DDS_AsyncWaitSetGlobals *self, const char *name) {
    return self != nullptr ? DDS_DomainParticipantFactory_create_worker_per_threadI(self->participant_factory, name)
                           : nullptr;
}

void DDS_AsyncWaitSetGlobals_deleteWorker(DDS_AsyncWaitSetGlobals *self) {
    if (self == nullptr) return;
    REDAWorkerPerThread *holder = self->worker_per_thread.load(std::memory_order_acquire);
    if (holder != nullptr) REDAWorkerPerThread_deleteWorker(holder);
}

REDAWorkerFactory *DDS_AsyncWaitSetGlobals_getWorkerFactory(DDS_AsyncWaitSetGlobals *self) {
    return self != nullptr
               ? REDAWorkerPerThread_getWorkerFactory(self->worker_per_thread.load(std::memory_order_acquire))
               : nullptr;
}

// Destroys the worker it is given, straight through the worker factory, whereas deleteWorker names
// no worker and leaves the choice to the holder.
void DDS_AsyncWaitSetGlobals_deleteWorkerI(DDS_AsyncWaitSetGlobals *self, REDAWorker *worker) {
    REDAWorkerFactory *factory = DDS_AsyncWaitSetGlobals_getWorkerFactory(self);
    if (factory != nullptr && worker != nullptr) REDAWorkerFactory_destroyWorker(factory, worker);
}

void DDS_AsyncWaitSetGlobals_deleteDdsWorkerI(DDS_AsyncWaitSetGlobals *self, REDAWorker *worker) {
    if (self == nullptr || worker == nullptr) return;
    REDAWorkerFactory *factory = DDS_DomainParticipantFactory_get_worker_factoryI(self->participant_factory, nullptr);
    if (factory != nullptr) REDAWorkerFactory_destroyWorker(factory, worker);
}

DDS_ReturnCode_t DDS_AsyncWaitSetGlobals_unregisterThread(DDS_AsyncWaitSetGlobals *self) {
    // Without a key no thread can have stored a record, so there is nothing to refuse and the call
    // succeeds.
    if (self == nullptr || !self->key_created) return DDS_RETCODE_OK;
    // A record in the slot marks a pool thread, whose worker is still in use by its wait set. Such
    // a call gets PRECONDITION_NOT_MET and the worker stays.
    if (DDS_AsyncWaitSetGlobals_getThreadSpecific(self) != nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSetGlobals_unregisterThread", ZUV_LOG_PRECONDITION_FAILURE_s,
                         "cannot unregister a thread owned by an AsyncWaitSet");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_AsyncWaitSetGlobals_deleteWorker(self);
    return DDS_RETCODE_OK;
}

// Receives nothing but the worker, so it reaches the globals through g_singleton. It does nothing
// when they are absent or already being finalized.
void DDS_AsyncWaitSetGlobals_workerTssDestructor(REDAWorker *worker) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSetGlobals_workerTssDestructor";
    DDS_AsyncWaitSetGlobals *self = g_singleton.load(std::memory_order_acquire);
    if (worker == nullptr || self == nullptr || !g_initialized.load(std::memory_order_acquire)) return;
    if (DDS_DomainParticipantFactory_lockI(self->participant_factory) != 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s",
                                 "Domain Participant Factory lock");
        return;
    }
    REDAWorkerPerThread *holder = self->worker_per_thread.load(std::memory_order_acquire);
    // The holder is read only after the factory lock is taken, the same lock under which it is
    // built, and a null holder or an invalid key leaves the worker untouched.
    if (holder != nullptr && ZUVOsapiThread_isTssKeyValid(REDAWorkerPerThread_getTssKey(holder))) {
        REDAWorkerFactory_destroyWorker(REDAWorkerPerThread_getWorkerFactory(holder), worker);
    }
    if (DDS_DomainParticipantFactory_unlockI(self->participant_factory) != 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s",
                                 "Domain Participant Factory lock");
    }
}

}  // extern "C"
