// Sleeping on a word: the kernel's futex on Linux; elsewhere a short nap
// of yields (the caller looks again).
#include "osapi/word_sleep.h"

#include <algorithm>
#include <ctime>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <thread>
#endif

namespace zuv::osapi::word {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the kernel sleeps on the word itself");

#if defined(__linux__)

void sleep(std::atomic<uint32_t> &word, uint32_t expected, Clock::time_point deadline) {
    // The steady clock is the monotonic clock: an absolute deadline.
    timespec until{};
    const timespec *limit = nullptr;
    if (deadline != Clock::time_point::max()) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
        until.tv_sec = time_t(ns / 1000000000);
        until.tv_nsec = long(ns % 1000000000);
        limit = &until;
    }
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAIT_BITSET_PRIVATE, expected, limit, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

void wake(std::atomic<uint32_t> &word, int count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

#else

void sleep(std::atomic<uint32_t> &word, uint32_t expected, Clock::time_point deadline) {
    const auto nap = std::min(deadline, Clock::now() + std::chrono::microseconds(200));
    while (word.load(std::memory_order_seq_cst) == expected && Clock::now() < nap) std::this_thread::yield();
}

void wake(std::atomic<uint32_t> &, int) {}

#endif

}  // namespace zuv::osapi::word
