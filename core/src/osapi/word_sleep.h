// Waiting on a 32-bit word another thread changes: watching it a moment
// (a change that comes soon costs neither side a system call), then
// sleeping in the kernel (the futex on Linux) until a waker calls.  The
// wake word and the watched mutex are built on it.
#ifndef QOLVCORE_OSAPI_WORD_SLEEP_H
#define QOLVCORE_OSAPI_WORD_SLEEP_H

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zuv::osapi::word {

using Clock = std::chrono::steady_clock;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Asks done() again and again, a pause between, until it says yes (true)
// or the clock passes until (false).
template <typename Done>
bool watch(Done &&done, Clock::time_point until) {
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done()) return true;
            relax();
        }
        if (Clock::now() >= until) return false;
    }
}

// Sleeps while the word holds expected, at most until the deadline
// (Clock::time_point::max(): no limit).  May return early: the caller
// looks again.
void sleep(std::atomic<uint32_t> &word, uint32_t expected, Clock::time_point deadline);
// Wakes as many sleepers of the word (INT_MAX: all).
void wake(std::atomic<uint32_t> &word, int count);

}  // namespace zuv::osapi::word

#endif
