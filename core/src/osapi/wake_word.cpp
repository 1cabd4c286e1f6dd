// Sleeping on a word: the kernel's futex on Linux.
#include "osapi/wake_word.h"

#include <algorithm>
#include <climits>
#include <ctime>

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

// How long a sleeper watches the word before it asks the kernel to sleep.
// Wakes that come in quick succession (a sample per writer created, say)
// then cost neither side a system call: the waker finds nobody asleep,
// and the sleeper sees the change on its next look.
constexpr auto kWatch = std::chrono::microseconds(50);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

bool WakeWord::changedWhileWatched(uint32_t seen, Clock::time_point deadline) const {
    const Clock::time_point until = std::min(deadline, Clock::now() + kWatch);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (word_.load(std::memory_order_acquire) != seen) return true;
            relax();
        }
        if (Clock::now() >= until) return false;
    }
}

void WakeWord::sleep(uint32_t seen, Clock::time_point deadline) {
    if (changedWhileWatched(seen, deadline)) return;
    // Counted before the word is looked at, as the waker changes the word
    // before it looks at the count: one of the two sees the other.
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    if (word_.load(std::memory_order_seq_cst) == seen) {
#if defined(__linux__)
        // The steady clock is the monotonic clock: an absolute deadline.
        timespec until{};
        const timespec *limit = nullptr;
        if (deadline != Clock::time_point::max()) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
            until.tv_sec = time_t(ns / 1000000000);
            until.tv_nsec = long(ns % 1000000000);
            limit = &until;
        }
        syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word_), FUTEX_WAIT_BITSET_PRIVATE, seen, limit, nullptr,
                FUTEX_BITSET_MATCH_ANY);
#else
        // Elsewhere: a short nap; the caller looks again.
        const auto nap = std::min(deadline, Clock::now() + std::chrono::microseconds(200));
        while (word_.load(std::memory_order_seq_cst) == seen && Clock::now() < nap) std::this_thread::yield();
#endif
    }
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
}

void WakeWord::wakeAll() {
    word_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
#endif
}

}  // namespace zuv::osapi
