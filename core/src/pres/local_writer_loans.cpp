// A local writer's loans: samples of its type it lends its application to
// fill and write, made at the first loan and reused once written or
// discarded.
#include "pres/local_writer.h"

#include <algorithm>
#include <new>

namespace zuv::pres {

// The initial loans are made when the first is asked for, not with the
// writer: most writers never loan, and a type's sample can be large (a
// bounded string holds its whole bound), so making them eagerly cost every
// writer creation its largest allocations.
void LocalWriter::makeInitialLoans() {
    if (loansMade_ != 0) return;
    loansFree_.reserve(size_t(std::max(config_.initialLoans, 0)));
    for (int32_t i = 0; i < config_.initialLoans; ++i) {
        void *s = type_.createSample(type_.context);
        if (s == nullptr) break;
        loansFree_.push_back(s);
        ++loansMade_;
    }
}

int LocalWriter::getLoan(void **sample) {
    if (sample == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard lock(mutex_);
    try {
        makeInitialLoans();
    } catch (const std::bad_alloc &) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    void *s = nullptr;
    if (!loansFree_.empty()) {
        s = loansFree_.back();
        loansFree_.pop_back();
    } else {
        if (config_.maxLoans >= 0 && loansMade_ >= config_.maxLoans) return ZUV_RESULT_OUT_OF_RESOURCES;
        s = type_.createSample(type_.context);
        if (s == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
        ++loansMade_;
    }
    try {
        loanedOut_.push_back(s);
        loansFree_.reserve(size_t(loansMade_));
    } catch (const std::bad_alloc &) {
        loansFree_.push_back(s);
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    loansOutstanding_.fetch_add(1, std::memory_order_relaxed);
    *sample = s;
    return ZUV_RESULT_OK;
}

int LocalWriter::discardLoan(void *sample) {
    std::lock_guard lock(mutex_);
    auto it = std::find(loanedOut_.begin(), loanedOut_.end(), sample);
    if (it == loanedOut_.end()) return ZUV_RESULT_TOO_SMALL;  // not one of this writer's loans
    loanedOut_.erase(it);
    loansFree_.push_back(sample);
    loansOutstanding_.fetch_sub(1, std::memory_order_relaxed);
    return ZUV_RESULT_OK;
}

}  // namespace zuv::pres
