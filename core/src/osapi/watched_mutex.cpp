// The watched mutex's slow side: the watch, then sleeping on the lock's
// word (see word_sleep.h).  Marked hot: a profile of one thread at a time
// never sees a lock contended, and these run beside the roads' own code.
#include "osapi/watched_mutex.h"

#include "osapi/word_sleep.h"

namespace zuv::osapi {

namespace {

// As long as a hold of the locks this serves lasts, give or take: a
// waiter that watches longer sleeps.
constexpr auto kLockWatch = std::chrono::microseconds(30);

}  // namespace

[[gnu::hot]] void WatchedMutex::lockHeld() {
    if (takenWhileWatched()) return;
    sleepWhileHeld();
}

[[gnu::hot]] bool WatchedMutex::takenWhileWatched() {
    return word::watch(
        [this] {
            uint32_t seen = state_.load(std::memory_order_relaxed);
            return seen == kFree &&
                   state_.compare_exchange_weak(seen, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
        },
        word::Clock::now() + kLockWatch);
}

// Marked as having sleepers before each sleep, so that whoever lets it go
// next wakes one; had once the mark finds it free (the mark then stays:
// at worst one wake too many).
[[gnu::hot]] void WatchedMutex::sleepWhileHeld() {
    while (state_.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree) {
        word::sleep(state_, kHeldWithSleepers, word::Clock::time_point::max());
    }
}

[[gnu::hot]] void WatchedMutex::wakeOne() { word::wake(state_, 1); }

}  // namespace zuv::osapi
