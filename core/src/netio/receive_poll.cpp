// The receive threads' learnt look before sleeping (see receive_poll.h).
#include "netio/receive_poll.h"

#include <sched.h>
#include <time.h>

#include <algorithm>

namespace zuv::netio {

int64_t ReceivePoll::lookUntil(int64_t nowNs) const {
    if (budgetNs_ == 0 || lastArrivalNs_ == 0 || nowNs < contendedUntilNs_) return 0;
    const int64_t until = lastArrivalNs_ + budgetNs_;
    return until > nowNs ? until : 0;
}

void ReceivePoll::noteArrival(int64_t nowNs) {
    if (sends_ == nullptr) return;
    const uint64_t sends = sends_->load(std::memory_order_relaxed);
    const uint64_t sentBetween = sends - sendsAtLastArrival_;
    const int64_t gap = nowNs - lastArrivalNs_;
    // Messages read together (a burst) say nothing of the exchange's pace.
    if (lastArrivalNs_ != 0 && sentBetween > 0) {
        if (sentBetween <= kExchangeSendsMax && gap > 0 && gap <= kLongestNs) {
            // Half again the gap: the next answer is found even somewhat late.
            budgetNs_ = std::clamp<int64_t>(gap + gap / 2, kShortestNs, kLongestNs);
        } else if (sentBetween > kExchangeSendsMax) {
            // A stream of our own samples answered now and then.
            budgetNs_ = 0;
        }
    }
    lastArrivalNs_ = nowNs;
    sendsAtLastArrival_ = sends;
}

void ReceivePoll::noteContended(int64_t nowNs) {
    budgetNs_ = 0;
    contendedUntilNs_ = nowNs + kContendedPauseNs;
}

int64_t ReceivePoll::nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void ReceivePoll::offerProcessor() { sched_yield(); }

void ReceivePoll::noteMissed() {
    budgetNs_ /= 2;
    if (budgetNs_ < kShortestNs) budgetNs_ = 0;
}

}  // namespace zuv::netio
