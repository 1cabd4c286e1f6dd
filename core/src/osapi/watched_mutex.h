// A mutex for locks held a few microseconds by threads that often meet
// there (the domain's endpoint directory: one thread creating endpoints
// and matching them, another describing them for discovery; a wire
// writer: the writing thread, and the receive thread with each
// acknowledgment).  A plain mutex puts a thread that finds it held to
// sleep at once, and its holder then makes a system call to wake it, for
// every such meeting.  Here the thread that finds it held watches it for
// a few tens of microseconds first: a short hold ends while it watches,
// and neither side asks the kernel for anything.  Only a longer hold puts
// it to sleep.
#ifndef QOLVCORE_OSAPI_WATCHED_MUTEX_H
#define QOLVCORE_OSAPI_WATCHED_MUTEX_H

#include <atomic>
#include <cstdint>

namespace zuv::osapi {

class WatchedMutex {
public:
    WatchedMutex() = default;
    WatchedMutex(const WatchedMutex &) = delete;
    WatchedMutex &operator=(const WatchedMutex &) = delete;

    void lock() {
        uint32_t free = kFree;
        if (state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) return;
        lockHeld();
    }
    bool try_lock() {
        uint32_t free = kFree;
        return state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void unlock() {
        if (state_.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) wakeOne();
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    // Held, and someone may sleep on it: the unlock wakes one.
    static constexpr uint32_t kHeldWithSleepers = 2;

    // Found held: watches it, then sleeps until it is had.
    void lockHeld();
    // Whether it was taken while watched.
    bool takenWhileWatched();
    void sleepWhileHeld();
    void wakeOne();

    std::atomic<uint32_t> state_{kFree};
};

}  // namespace zuv::osapi

#endif
