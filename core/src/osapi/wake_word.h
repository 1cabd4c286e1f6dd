// A word threads sleep on until another thread changes it: the sleeping
// half of a condition variable, without the lock it re-takes on waking.
// A thread that woke from a condition variable re-takes its mutex marked
// as contended, so its next unlock makes a system call to wake nobody;
// a wait set woken for every sample paid that call each time.  Here the
// sleeper reads the word under its own lock, lets the lock go, sleeps
// while the word is unchanged, and takes its lock again as any thread
// does.  A wake costs a system call only while someone sleeps.  The
// sleeper goes to the kernel at once: a wait set fed a stream of samples
// is woken once per burst its reader drains, and a watch before sleeping
// only burned the processor between bursts.
#ifndef QOLVCORE_OSAPI_WAKE_WORD_H
#define QOLVCORE_OSAPI_WAKE_WORD_H

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zuv::osapi {

class WakeWord {
public:
    using Clock = std::chrono::steady_clock;

    // What a sleeper reads (under the lock that guards what it waits for)
    // before letting the lock go.
    uint32_t current() const { return word_.load(std::memory_order_seq_cst); }
    // Sleeps while the word is still seen, at most until the deadline
    // (Clock::time_point::max(): no limit).  May return early: the caller
    // looks at what it waits for again.
    void sleep(uint32_t seen, Clock::time_point deadline);
    // Changes the word and wakes every sleeper.
    void wakeAll();

private:
    std::atomic<uint32_t> word_{0};
    std::atomic<int32_t> sleepers_{0};
};

}  // namespace zuv::osapi

#endif
