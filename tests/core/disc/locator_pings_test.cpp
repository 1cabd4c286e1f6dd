// The rules of a participant's locator pings, step by step in time: each
// tracked locator is pinged once a period, an answer counts only when it
// repeats a recent ping of that locator from the participant pinged, a
// locator is reachable for the lease after its last answer, and a change
// is reported once per change-detection period.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "disc/locator_pings.h"
#include "loopback_locator.h"

namespace {

using qolvtest::loopbackLocator;

using zuv::disc::LocatorPing;
using zuv::disc::LocatorPings;
using zuv::disc::LocatorPingSettings;

// Times are handed to LocatorPings in nanoseconds, while the tests count in milliseconds.
constexpr int64_t kMs = 1'000'000;

// kRemote and kOther agree in host and application and differ only in the instance id, so a
// comparison that stops early would confuse them.
const PRESGuid kRemote{0x0a0b0c0du, 1, 2, 0x1c1};
const PRESGuid kOther{0x0a0b0c0du, 1, 3, 0x1c1};

struct Sink : zuv::disc::ReachabilitySink {
    std::vector<PRESGuid> suspended;
    bool pingSuspended(const PRESGuid &g) override {
        // Compares the prefix only. The object id is left out, since pings concern the participant
        // as a whole.
        for (const PRESGuid &s : suspended) {
            if (s.hostId == g.hostId && s.appId == g.appId && s.instanceId == g.instanceId) return true;
        }
        return false;
    }
    // Left empty because the tests read changes from the output of tick instead.
    void report(const std::vector<PRESLocator> &) override {}
};

std::vector<uint32_t> portsOf(const std::vector<PRESLocator> &list) {
    std::vector<uint32_t> out;
    for (const PRESLocator &l : list) out.push_back(l.port);
    return out;
}

// Pings every 100 ms, a lease of 250 ms, a look at changes every 50 ms.
struct Pinger {
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    // Built from sink, which must therefore be declared before it. Both share the sink, so a test
    // can suspend a participant while the pings run.
    LocatorPings pings{LocatorPingSettings{100 * kMs, 250 * kMs, 50 * kMs}, sink};
    std::vector<LocatorPing> sent;
    std::optional<std::vector<PRESLocator>> reported;

    // Clears the previous results first, so sent and reported describe this step alone.
    int64_t tick(int64_t atMs) {
        sent.clear();
        reported.reset();
        return pings.tick(atMs * kMs, &sent, &reported);
    }
    // Looks only at the pings of the latest tick, so a nonce has to be fetched before time moves
    // on. The 0 returned on failure is a nonce that is never accepted.
    uint32_t nonceTo(uint32_t port) const {
        for (const LocatorPing &p : sent) {
            if (p.locator.port == port) return p.nonce;
        }
        ADD_FAILURE() << "no ping to " << port;
        return 0;
    }
    bool answer(const PRESGuid &from, uint32_t port, uint32_t nonce, int64_t atMs) {
        return pings.answered(zuv::mig::prefixOf(from), loopbackLocator(port), nonce, atMs * kMs);
    }
};

TEST(LocatorPings, EachLocatorIsPingedOnceAPeriodAndANewOneAtOnce) {
    Pinger p;
    p.pings.track(kRemote, {loopbackLocator(7410), loopbackLocator(7411), loopbackLocator(7410)});
    EXPECT_EQ(p.tick(0), 50 * kMs) << "the next look at changes comes first";
    ASSERT_EQ(p.sent.size(), 2u) << "a locator announced twice is pinged once";
    EXPECT_EQ(p.sent[0].remote, zuv::mig::prefixOf(kRemote));
    EXPECT_NE(p.sent[0].nonce, p.sent[1].nonce);

    p.tick(50);
    EXPECT_TRUE(p.sent.empty());
    p.pings.track(kOther, {loopbackLocator(7412)});
    p.tick(60);
    ASSERT_EQ(p.sent.size(), 1u) << "a participant learned meanwhile is pinged without waiting";
    EXPECT_EQ(p.sent[0].locator.port, 7412u);
    // All three locators go out, although 7412 was pinged just 40 ms ago. A newcomer gets its
    // first ping at once and then joins the common round.
    p.tick(100);
    EXPECT_EQ(p.sent.size(), 3u);

    p.sink->suspended.push_back(kRemote);
    p.tick(200);
    ASSERT_EQ(p.sent.size(), 1u) << "a suspended participant is not pinged";
    EXPECT_EQ(p.sent[0].locator.port, 7412u);
    p.pings.forget(zuv::mig::prefixOf(kOther));
    // kRemote is still suspended and kOther is forgotten, so a round is due but nobody is left to
    // ping.
    p.tick(300);
    EXPECT_TRUE(p.sent.empty());
}

// Two nonces per locator stay valid. After pings at 0, 100 and 200 ms, an answer at 210 ms may
// repeat the one of 200 or of 100, but no longer the one of 0.
TEST(LocatorPings, OnlyAnAnswerToARecentPingOfThatLocatorCounts) {
    Pinger p;
    p.pings.track(kRemote, {loopbackLocator(7410), loopbackLocator(7411)});
    p.pings.track(kOther, {loopbackLocator(7420)});
    p.tick(0);
    const uint32_t first = p.nonceTo(7410);
    p.tick(100);
    const uint32_t second = p.nonceTo(7410);
    p.tick(200);
    const uint32_t third = p.nonceTo(7410);
    struct Case {
        const char *name;
        PRESGuid from;
        uint32_t port;
        uint32_t nonce;
        bool counts;
    } cases[] = {
        {"the last ping", kRemote, 7410, third, true},
        {"the ping before", kRemote, 7410, second, true},
        {"an older ping", kRemote, 7410, first, false},
        {"another locator's ping", kRemote, 7411, third, false},
        {"a locator never pinged", kRemote, 7499, third, false},
        {"another participant", kOther, 7410, third, false},
        {"no ping", kRemote, 7410, 0, false},
    };
    // The cases run on one object in order: accepting the last nonce must not use up the one
    // before it, which is tried next.
    for (const Case &c : cases) EXPECT_EQ(p.answer(c.from, c.port, c.nonce, 210), c.counts) << c.name;
}

TEST(LocatorPings, ReachabilityFollowsTheAnswersWithinTheLease) {
    Pinger p;
    p.pings.track(kRemote, {loopbackLocator(7410), loopbackLocator(7411)});
    p.tick(0);
    EXPECT_FALSE(p.reported.has_value()) << "nothing answered yet: no change";
    // An answer at 10 ms makes the locator reachable until 260 ms, given the lease of 250 ms.
    ASSERT_TRUE(p.answer(kRemote, 7410, p.nonceTo(7410), 10));
    ASSERT_TRUE(p.answer(kRemote, 7411, p.nonceTo(7411), 10));
    p.tick(50);
    ASSERT_TRUE(p.reported.has_value());
    EXPECT_EQ(portsOf(*p.reported), (std::vector<uint32_t>{7410, 7411}));
    p.tick(100);
    ASSERT_TRUE(p.answer(kRemote, 7410, p.nonceTo(7410), 110));  // 7411 falls silent
    p.tick(150);
    EXPECT_FALSE(p.reported.has_value()) << "unchanged: nothing to report";
    p.tick(250);
    EXPECT_FALSE(p.reported.has_value()) << "the lease of 7411's answer at 10 ms is not over yet";
    // The lease of 7411 ended at 260 ms. 7410 answered again at 110 ms and holds until 360 ms, so
    // it alone remains.
    p.tick(300);
    ASSERT_TRUE(p.reported.has_value());
    EXPECT_EQ(portsOf(*p.reported), std::vector<uint32_t>{7410});

    // A participant announcing other locators keeps the answers of those it
    // still announces; one that is gone takes its locators along.
    p.pings.track(kRemote, {loopbackLocator(7410), loopbackLocator(7412)});
    p.tick(350);
    // 7410 is still within its lease at 350 ms and 7412 has never answered, so the reachable set
    // is the same. Had track dropped the earlier answer, a change would show here.
    EXPECT_FALSE(p.reported.has_value());
    p.pings.forget(zuv::mig::prefixOf(kRemote));
    p.tick(400);
    // An empty list that is reported differs from no report: it says that the last reachable
    // locator is gone.
    ASSERT_TRUE(p.reported.has_value());
    EXPECT_TRUE(p.reported->empty());
}

}  // namespace
