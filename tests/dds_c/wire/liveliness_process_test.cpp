// Writer liveliness between processes: a reader in one process keeps a
// writer of another alive while that writer (or its participant) asserts
// its liveliness, and sees it not alive once its lease runs out without
// an assertion (the writer itself reports its liveliness lost); a writer
// whose process is killed is seen not alive within its own lease, long
// before its participant's lease ends.  Each process is the wire_peer
// program; it tells what happens one line at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "peer_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class Peer : public qolvtest::PeerProcess {
public:
    explicit Peer(std::vector<std::string> args) : PeerProcess(QOLVTEST_WIRE_PEER, std::move(args)) {}
};

// A tag of this test program's own: no other test's participant matches.
std::vector<std::string> peerArgs(const char *role, int domain, std::vector<std::string> extra) {
    std::vector<std::string> a = {
        role,        "--domain", std::to_string(domain), "--tag", "qolv-liveliness-test-" + std::to_string(getpid()),
        "--reliable"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// What a loaded machine may add to a lease before its end is seen.
constexpr milliseconds kMargin(900);

struct ManualCase {
    const char *kind;  // by participant or by topic
    int domain;
};

TEST(WireLiveliness, AnAssertingManualWriterStaysAliveAndIsSeenNotAliveOnceItStops) {
    const ManualCase cases[] = {{"participant", 61}, {"topic", 62}};
    for (const ManualCase &c : cases) {
        SCOPED_TRACE(c.kind);
        // A lease of 600 ms, asserted every 100 ms; the one sample written
        // at the start asserts it too.
        Peer sub(peerArgs("subscribe", c.domain, {"--liveliness", c.kind, "0.6"}));
        Peer pub(peerArgs("publish", c.domain, {"--liveliness", c.kind, "0.6", "--assert", "100", "--count", "1"}));
        ASSERT_TRUE(sub.waitFor("alive 1"));
        ASSERT_TRUE(sub.waitFor("sample k1 v1"));
        // Well past its lease it is alive still.
        EXPECT_FALSE(sub.waitFor("not-alive 1", milliseconds(1200))) << "the asserted writer stays alive";
        EXPECT_FALSE(pub.waitFor("lost", milliseconds(0))) << "the writer never lost its liveliness";
        pub.tell("s");
        ASSERT_TRUE(pub.waitFor("asserting stopped"));
        const Clock::time_point stopped = Clock::now();
        ASSERT_TRUE(sub.waitFor("alive 0"));
        ASSERT_TRUE(sub.waitFor("not-alive 1"));
        EXPECT_LT(Clock::now() - stopped, milliseconds(600) + kMargin) << "seen not alive within its lease";
        EXPECT_TRUE(pub.waitFor("lost 1")) << "the writer reports its liveliness lost";
        EXPECT_TRUE(sub.waitFor("matched 1", milliseconds(0))) << "a writer not alive stays matched";
    }
}

TEST(WireLiveliness, AKilledWritersProcessTurnsItNotAliveWithinTheWritersLease) {
    // Automatic liveliness with a lease of 600 ms, under participant
    // leases of 30 s: the writer's lease, not its participant's, ends it.
    Peer sub(peerArgs("subscribe", 63, {"--lease", "30", "--liveliness", "automatic", "0.6"}));
    Peer pub(peerArgs("publish", 63, {"--lease", "30", "--liveliness", "automatic", "0.6", "--count", "1"}));
    ASSERT_TRUE(sub.waitFor("alive 1"));
    ASSERT_TRUE(sub.waitFor("sample k1 v1"));
    // Its participant asserts it automatically, as often as the lease needs.
    EXPECT_FALSE(sub.waitFor("not-alive 1", milliseconds(1200))) << "the automatic writer stays alive";
    pub.kill9();
    const Clock::time_point killed = Clock::now();
    ASSERT_TRUE(sub.waitFor("alive 0"));
    ASSERT_TRUE(sub.waitFor("not-alive 1"));
    EXPECT_LT(Clock::now() - killed, milliseconds(600) + kMargin) << "seen not alive within the writer's lease";
}

}  // namespace
