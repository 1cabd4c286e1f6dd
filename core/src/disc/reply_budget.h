// How many datagrams discovery may send on its own initiative in a given
// time: a token bucket.  A participant announcement names the locators
// the reply goes to, so whoever can send announcements could otherwise
// direct this participant's traffic anywhere at the rate it sends them;
// the bucket holds that to a burst and a steady rate whatever comes in.
#ifndef QOLVCORE_DISC_REPLY_BUDGET_H
#define QOLVCORE_DISC_REPLY_BUDGET_H

#include <algorithm>
#include <cstdint>

namespace zuv::disc {

class ReplyBudget {
public:
    // burst: tokens at most (and at first); perSecond: tokens added each
    // second.  Either below 1 leaves the budget unlimited.
    ReplyBudget(int32_t burst, int32_t perSecond) : burst_(burst), perSecond_(perSecond), tokens_(std::max(burst, 0)) {}

    bool unlimited() const { return burst_ < 1 || perSecond_ < 1; }

    // Takes a token when one is left at nowNs (monotonic).
    bool take(int64_t nowNs) {
        if (unlimited()) return true;
        refill(nowNs);
        if (tokens_ == 0) return false;
        --tokens_;
        return true;
    }

    // When the next token is there (nowNs when one is left).
    int64_t nextTokenNs(int64_t nowNs) {
        if (unlimited()) return nowNs;
        refill(nowNs);
        if (tokens_ > 0) return nowNs;
        return lastRefillNs_ + kSecond / perSecond_ + 1;
    }

private:
    static constexpr int64_t kSecond = 1'000'000'000;

    void refill(int64_t nowNs) {
        if (!started_) {
            started_ = true;
            lastRefillNs_ = nowNs;
            return;
        }
        const int64_t elapsed = nowNs - lastRefillNs_;
        if (elapsed <= 0) return;
        const int64_t earned = elapsed * perSecond_ / kSecond;
        if (earned == 0) return;
        tokens_ = int32_t(std::min<int64_t>(burst_, tokens_ + earned));
        // Time that earned nothing yet is kept for the next refill; a full
        // bucket earns nothing while it waits.
        lastRefillNs_ = tokens_ == burst_ ? nowNs : lastRefillNs_ + earned * kSecond / perSecond_;
    }

    int32_t burst_;
    int32_t perSecond_;
    int32_t tokens_;
    int64_t lastRefillNs_ = 0;
    bool started_ = false;
};

}  // namespace zuv::disc

#endif
