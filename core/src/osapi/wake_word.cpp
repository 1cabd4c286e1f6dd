// Sleeping on a word until another thread changes it (see word_sleep.h).
#include "osapi/wake_word.h"

#include <climits>

#include "osapi/word_sleep.h"

namespace zuv::osapi {

void WakeWord::sleep(uint32_t seen, Clock::time_point deadline) {
    // Counted before the word is looked at, as the waker changes the word
    // before it looks at the count: one of the two sees the other.
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    if (word_.load(std::memory_order_seq_cst) == seen) word::sleep(word_, seen, deadline);
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
}

void WakeWord::wakeAll() {
    word_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
    word::wake(word_, INT_MAX);
}

}  // namespace zuv::osapi
