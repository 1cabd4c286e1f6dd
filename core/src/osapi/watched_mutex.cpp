// The watched mutex's slow side: the watch, and sleeping on the lock's
// word (the kernel's futex on Linux).
#include "osapi/watched_mutex.h"

#include <chrono>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <thread>
#endif

namespace zuv::osapi {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the kernel sleeps on the word itself");

namespace {

using Clock = std::chrono::steady_clock;

// As long as a hold of the locks this serves lasts, give or take: a
// waiter that watches longer sleeps.
constexpr auto kWatch = std::chrono::microseconds(30);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

void WatchedMutex::lockHeld() {
    if (takenWhileWatched()) return;
    sleepWhileHeld();
}

bool WatchedMutex::takenWhileWatched() {
    const Clock::time_point until = Clock::now() + kWatch;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            uint32_t seen = state_.load(std::memory_order_relaxed);
            if (seen == kFree &&
                state_.compare_exchange_weak(seen, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
                return true;
            }
            relax();
        }
        if (Clock::now() >= until) return false;
    }
}

// Marked as having sleepers before each sleep, so that whoever lets it go
// next wakes one; had once the mark finds it free (the mark then stays:
// at worst one wake too many).
void WatchedMutex::sleepWhileHeld() {
    while (state_.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree) {
#if defined(__linux__)
        syscall(SYS_futex, reinterpret_cast<uint32_t *>(&state_), FUTEX_WAIT_PRIVATE, kHeldWithSleepers, nullptr,
                nullptr, 0);
#else
        std::this_thread::yield();
#endif
    }
}

void WatchedMutex::wakeOne() {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#endif
}

}  // namespace zuv::osapi
