// One worker per thread, kept under a thread-specific key whose
// destructor gives a thread's worker up when the thread ends.
#include "qolvcore/reda_worker_per_thread.h"

#include <new>

#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_worker.h"

// Hands each thread a worker of its own, made on the thread's first request and found again
// through a thread-specific key. Creating and getting both peek at the calling thread's slot first
// and make a worker only when it is empty. The holder is also the parameter of the key's
// destructor, so it has to outlive every thread that may still end with a worker in its slot. Both
// factories are borrowed: they are used here but not destroyed.
struct REDAWorkerPerThread {
    REDAWorkerFactory *workerFactory = nullptr;
    ZUVOsapiThreadTssFactory *tssFactory = nullptr;
    REDAWorkerPerThread_WorkerDestructor destructor = nullptr;
    unsigned int key = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
};

namespace {

// A destructor given by the caller takes the place of the factory's destroy call; the two are not
// both run, so it has to see to the whole release.
void releaseWorker(REDAWorkerPerThread *self, REDAWorker *worker) {
    if (self->destructor != nullptr) {
        self->destructor(worker);
    } else {
        REDAWorkerFactory_destroyWorker(self->workerFactory, worker);
    }
}

void onThreadExit(void *worker, void *holder) {
    if (worker != nullptr) releaseWorker(static_cast<REDAWorkerPerThread *>(holder), static_cast<REDAWorker *>(worker));
}

// A worker that could not be stored would be found by no later peek or thread exit, so it is
// destroyed at once.
REDAWorker *storeNewWorker(REDAWorkerPerThread *self, const char *name) {
    REDAWorker *worker = REDAWorkerFactory_createWorker(self->workerFactory, name);
    if (worker == nullptr) return nullptr;
    if (!ZUVOsapiThread_setTss(self->key, worker)) {
        REDAWorkerFactory_destroyWorker(self->workerFactory, worker);
        return nullptr;
    }
    return worker;
}

}  // namespace

extern "C" {

REDAWorkerPerThread *REDAWorkerPerThread_newWithTss(REDAWorkerFactory *workerFactory,
                                                    ZUVOsapiThreadTssFactory *tssFactory,
                                                    REDAWorkerPerThread_WorkerDestructor destructor) {
    if (workerFactory == nullptr || tssFactory == nullptr) return nullptr;
    auto *self = new (std::nothrow) REDAWorkerPerThread();
    if (self == nullptr) return nullptr;
    self->workerFactory = workerFactory;
    self->tssFactory = tssFactory;
    self->destructor = destructor;
    // The key comes last because onThreadExit reads the other fields through self.
    if (!ZUVOsapiThread_createKeyWithDestructor(&self->key, tssFactory, onThreadExit, self)) {
        delete self;
        return nullptr;
    }
    return self;
}

void REDAWorkerPerThread_delete(REDAWorkerPerThread *self) {
    if (self == nullptr) return;
    (void)ZUVOsapiThread_deleteKey(self->key, self->tssFactory);
    delete self;
}

REDAWorker *REDAWorkerPerThread_createWorker(REDAWorkerPerThread *self, const char *name) {
    if (self == nullptr) return nullptr;
    // The name counts only for a thread's first worker; later calls return that worker whatever
    // name they pass.
    REDAWorker *worker = REDAWorkerPerThread_peekWorker(self);
    return worker != nullptr ? worker : storeNewWorker(self, name);
}

REDAWorker *REDAWorkerPerThread_getWorker(REDAWorkerPerThread *self) {
    return REDAWorkerPerThread_createWorker(self, nullptr);
}

REDAWorker *REDAWorkerPerThread_peekWorker(REDAWorkerPerThread *self) {
    return self != nullptr ? static_cast<REDAWorker *>(ZUVOsapiThread_getTss(self->key)) : nullptr;
}

void REDAWorkerPerThread_deleteWorker(REDAWorkerPerThread *self) {
    // Works on the calling thread's worker only. The slot is emptied before the worker is
    // destroyed, so that neither a later peek nor the thread's exit meets a dangling pointer.
    REDAWorker *worker = REDAWorkerPerThread_peekWorker(self);
    if (worker == nullptr) return;
    (void)ZUVOsapiThread_setTss(self->key, nullptr);
    REDAWorkerFactory_destroyWorker(self->workerFactory, worker);
}

REDAWorkerFactory *REDAWorkerPerThread_getWorkerFactory(const REDAWorkerPerThread *self) {
    return self != nullptr ? self->workerFactory : nullptr;
}

ZUVOsapiThreadTssFactory *REDAWorkerPerThread_getTssFactory(const REDAWorkerPerThread *self) {
    return self != nullptr ? self->tssFactory : nullptr;
}

unsigned int REDAWorkerPerThread_getTssKey(const REDAWorkerPerThread *self) {
    return self != nullptr ? self->key : ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
}

}  // extern "C"
