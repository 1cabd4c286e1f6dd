// The counts of HEARTBEAT, HEARTBEAT_FRAG, ACKNACK and NACK_FRAG tell a
// new submessage from an old or repeated one.  They wrap around, so they
// are compared by serial-number arithmetic; and a peer that restarts starts
// them over, so a count that is not newer is still taken once the last
// one taken is old enough.  Without that bound a single forged count far
// ahead would make every genuine one look old for good.
#ifndef QOLVCORE_RTPS_COUNT_WINDOW_H
#define QOLVCORE_RTPS_COUNT_WINDOW_H

#include <cstdint>

namespace zuv::rtps {

class CountWindow {
public:
    // How long the last count taken turns away counts that are not newer.
    static constexpr int64_t kHoldNs = 500'000'000;

    // Whether a submessage of this count is heeded (its count then becomes
    // the last one taken); nowNs in steady nanoseconds.
    bool take(int32_t count, int64_t nowNs) {
        if (taken_ && !newer(count, last_) && nowNs - takenNs_ < kHoldNs) return false;
        taken_ = true;
        last_ = count;
        takenNs_ = nowNs;
        return true;
    }
    // Whether any count was taken yet.
    bool any() const { return taken_; }

    // a follows b within half the counts' range, wrapping around.
    static bool newer(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)) > 0; }

private:
    bool taken_ = false;
    int32_t last_ = 0;
    int64_t takenNs_ = 0;
};

// The counts a sender gives its submessages: one more each time, wrapping
// around past the largest.
class CountSequence {
public:
    explicit CountSequence(uint32_t first = 1) : next_(first) {}
    int32_t next() { return int32_t(next_++); }

private:
    uint32_t next_;
};

}  // namespace zuv::rtps

#endif
