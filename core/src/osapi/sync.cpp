// Semaphores (recursive mutex, counting, binary) and the process-wide
// recursive lock.
#include "qolvcore/osapi_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

// Provides semaphores of three kinds on one mutex and condition variable, and recursive locks that
// are created on first use. A take waits until the state allows it, which is depth 0 for the mutex
// kind and a count above 0 for the others, and then claims it under the same mutex. A give changes
// that state and wakes one waiter. A global lock is only a pointer, into which the first locking
// thread puts a std::recursive_mutex by an atomic exchange, so it needs no set-up call.
struct ZUVOsapiSemaphore {
    ZUVOsapiSemaphoreKind kind;
    std::mutex mutex;
    std::condition_variable cv;
    int64_t count = 0;      // counting and binary kinds
    std::thread::id owner;  // mutex kind
    uint64_t depth = 0;     // mutex kind: recursion depth
};

namespace {

// Waits until ready() holds; false on timeout.  A null timeout waits
// for ever; an NTP time with the largest seconds is infinite too.
template <typename Ready>
bool waitFor(ZUVOsapiSemaphore *s, std::unique_lock<std::mutex> &lock, const ZUVNtpTime *timeout, Ready ready) {
    if (timeout == nullptr || timeout->sec >= 0x7fffffff) {
        // The caller holds the lock; the wait releases it while asleep and checks ready() again
        // after each wake-up, so a spurious one does no harm.
        s->cv.wait(lock, ready);
        return true;
    }
    // A negative time only polls.
    if (timeout->sec < 0) return ready();
    // frac counts units of 2^-32 second: 0x80000000 becomes 500000000 ns. The product stays below
    // 2^62, so it fits in 64 bits before the shift.
    const auto ns =
        std::chrono::nanoseconds(static_cast<int64_t>(timeout->sec) * 1000000000ll +
                                 static_cast<int64_t>((static_cast<uint64_t>(timeout->frac) * 1000000000ull) >> 32));
    return s->cv.wait_for(lock, ns, ready);
}

}  // namespace

extern "C" {

ZUVOsapiSemaphore *ZUVOsapiSemaphore_new(ZUVOsapiSemaphoreKind kind, const ZUVOsapiSemaphoreProperty *property) {
    if (kind != ZUV_OSAPI_SEMAPHORE_KIND_COUNTING && kind != ZUV_OSAPI_SEMAPHORE_KIND_BINARY &&
        kind != ZUV_OSAPI_SEMAPHORE_KIND_MUTEX) {
        return nullptr;
    }
    auto *s = new (std::nothrow) ZUVOsapiSemaphore();
    if (s == nullptr) return nullptr;
    s->kind = kind;
    // The mutex kind ignores the property and starts free. Without a property the other kinds
    // start at 0, so the first take waits for a give.
    if (property != nullptr && kind != ZUV_OSAPI_SEMAPHORE_KIND_MUTEX) {
        s->count = property->initialCount < 0 ? 0 : property->initialCount;
        // An initial count of 5 becomes 1 for the binary kind.
        if (kind == ZUV_OSAPI_SEMAPHORE_KIND_BINARY && s->count > 1) s->count = 1;
    }
    return s;
}

// No thread may still be waiting on the semaphore or using it; null is allowed.
void ZUVOsapiSemaphore_delete(ZUVOsapiSemaphore *semaphore) { delete semaphore; }

ZUVOsapiSemaphoreKind ZUVOsapiSemaphore_getKind(const ZUVOsapiSemaphore *semaphore) { return semaphore->kind; }

int ZUVOsapiSemaphore_take(ZUVOsapiSemaphore *s, const ZUVNtpTime *timeout) {
    if (s == nullptr) return ZUV_OSAPI_SEMAPHORE_STATUS_ERROR;
    std::unique_lock<std::mutex> lock(s->mutex);
    if (s->kind == ZUV_OSAPI_SEMAPHORE_KIND_MUTEX) {
        const auto self = std::this_thread::get_id();
        // The holder goes deeper without waiting, as it would otherwise wait for itself. The owner
        // means something only while depth is above 0.
        if (s->depth > 0 && s->owner == self) {
            ++s->depth;
            return ZUV_OSAPI_SEMAPHORE_STATUS_OK;
        }
        if (!waitFor(s, lock, timeout, [s] { return s->depth == 0; })) {
            return ZUV_OSAPI_SEMAPHORE_STATUS_TIMEOUT;
        }
        s->owner = self;
        s->depth = 1;
        return ZUV_OSAPI_SEMAPHORE_STATUS_OK;
    }
    if (!waitFor(s, lock, timeout, [s] { return s->count > 0; })) {
        return ZUV_OSAPI_SEMAPHORE_STATUS_TIMEOUT;
    }
    --s->count;
    return ZUV_OSAPI_SEMAPHORE_STATUS_OK;
}

int ZUVOsapiSemaphore_give(ZUVOsapiSemaphore *s) {
    if (s == nullptr) return ZUV_OSAPI_SEMAPHORE_STATUS_ERROR;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->kind == ZUV_OSAPI_SEMAPHORE_KIND_MUTEX) {
            // Only the thread that took the mutex kind may give it back; for others the state
            // stays unchanged.
            if (s->depth == 0 || s->owner != std::this_thread::get_id()) {
                return ZUV_OSAPI_SEMAPHORE_STATUS_ERROR;
            }
            // Three takes need three gives; waiters are not woken before the last.
            if (--s->depth > 0) return ZUV_OSAPI_SEMAPHORE_STATUS_OK;
            s->owner = std::thread::id();
        } else if (s->kind == ZUV_OSAPI_SEMAPHORE_KIND_BINARY) {
            // Gives do not add up: two in a row let one take through.
            s->count = 1;
        } else {
            ++s->count;
        }
    }
    // One wake-up is enough, since a give lets one taker through. It comes after the mutex is
    // released, so the woken thread need not block on it.
    s->cv.notify_one();
    return ZUV_OSAPI_SEMAPHORE_STATUS_OK;
}

// ---- Process-wide recursive locks ----------------------------------------

static std::recursive_mutex *lockImpl(ZUVOsapiGlobalLock *lock) {
    // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
    // sees a fully constructed mutex.
    void *impl = __atomic_load_n(&lock->impl, __ATOMIC_ACQUIRE);
    if (impl != nullptr) return static_cast<std::recursive_mutex *>(impl);
    auto *created = new (std::nothrow) std::recursive_mutex();
    if (created == nullptr) return nullptr;
    void *expected = nullptr;
    // On failure the exchange writes the winner's pointer into expected, and that one is returned
    // so that all threads share one mutex.
    if (__atomic_compare_exchange_n(&lock->impl, &expected, static_cast<void *>(created), false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE)) {
        return created;
    }
    delete created;  // another thread installed its own first
    return static_cast<std::recursive_mutex *>(expected);
}

int ZUVOsapiGlobalLock_lock(ZUVOsapiGlobalLock *lock) {
    if (lock == nullptr) return -1;
    std::recursive_mutex *m = lockImpl(lock);
    if (m == nullptr) return -1;
    // std::recursive_mutex::lock may throw; the exception becomes -1 because it must not reach C
    // callers.
    try {
        m->lock();
    } catch (...) {
        return -1;
    }
    return 0;
}

int ZUVOsapiGlobalLock_unlock(ZUVOsapiGlobalLock *lock) {
    if (lock == nullptr) return -1;
    void *impl = __atomic_load_n(&lock->impl, __ATOMIC_ACQUIRE);
    // A null pointer means that nobody has locked it yet. Otherwise the calling thread must hold
    // the lock, since std::recursive_mutex does not check this.
    if (impl == nullptr) return -1;
    static_cast<std::recursive_mutex *>(impl)->unlock();
    return 0;
}

static ZUVOsapiGlobalLock g_processLock = ZUV_OSAPI_GLOBAL_LOCK_INITIALIZER;

int ZUVOsapi_globalLock(void) { return ZUVOsapiGlobalLock_lock(&g_processLock); }
int ZUVOsapi_globalUnlock(void) { return ZUVOsapiGlobalLock_unlock(&g_processLock); }

}  // extern "C"
