// Which heartbeat and acknowledgment counts are heeded: newer ones across
// the wrap-around of the 32-bit count, and any one once the last heeded is
// old enough (a peer that restarted, or a forged count far ahead).
#include <gtest/gtest.h>

#include <cstdint>

#include "rtps/count_window.h"

namespace {

using zuv::rtps::CountWindow;

constexpr int64_t kHold = CountWindow::kHoldNs;

TEST(CountWindow, TakesNewerCountsAndOldOnesOnlyOnceTheLastIsOldEnough) {
    struct Case {
        const char *what;
        int32_t last;     // the count taken at time 0
        int32_t count;    // the one that comes next
        int64_t afterNs;  // this long after
        bool taken;
    } cases[] = {
        {"the next count", 7, 8, 1, true},
        {"a count that skips some", 7, 1000, 1, true},
        {"the same count again", 7, 7, 1, false},
        {"an older count", 7, 3, 1, false},
        {"the count after the largest wraps around", INT32_MAX, INT32_MIN, 1, true},
        {"a small count just after the wrap", -2, 5, 1, true},
        {"a count half the range behind", 0, INT32_MIN, 1, false},
        {"a forged count far ahead makes real ones look old", INT32_MAX, 12, kHold - 1, false},
        {"until the forged one is old enough", INT32_MAX, 12, kHold, true},
        {"a restarted peer's counts, once the last is old enough", 4000, 1, kHold + 1, true},
        {"the same count again, long after", 7, 7, kHold, true},
    };
    for (const auto &c : cases) {
        CountWindow w;
        ASSERT_TRUE(w.take(c.last, 0)) << c.what << ": the first count is always taken";
        EXPECT_EQ(w.take(c.count, c.afterNs), c.taken) << c.what;
    }
}

TEST(CountWindow, TheHoldRunsFromTheLastCountTaken) {
    CountWindow w;
    EXPECT_FALSE(w.any());
    ASSERT_TRUE(w.take(INT32_MAX, 0));  // forged
    EXPECT_TRUE(w.any());
    // The real counts go on meanwhile; each one turned away holds nothing back.
    EXPECT_FALSE(w.take(10, kHold / 2));
    EXPECT_FALSE(w.take(11, kHold - 1));
    EXPECT_TRUE(w.take(12, kHold));
    // From there on the real sequence is heeded at once, and an older
    // count is turned away again.
    EXPECT_TRUE(w.take(13, kHold + 1));
    EXPECT_FALSE(w.take(12, kHold + 2));
}

}  // namespace
