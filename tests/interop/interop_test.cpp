// Samples between this library and the peer implementation, each in a
// process of its own on loopback (the peer configured through
// CYCLONEDDS_URI: the loopback interface, peer 127.0.0.1, no multicast):
// discovery, a thousand reliable samples, a sample of a megabyte that
// crosses in fragments and a dispose, in both directions; and the peer
// beside a content-filtered reader of ours, which announces its filter and
// is filtered for by our writer (what the peer does not know of it, in
// discovery and in the samples, it ignores), both of ours pinging each
// other's locators meanwhile (the peer is never pinged, and the reports
// on our service-request channel never reach it); the peer beside a reader
// of ours on the same host, which our writer reaches through shared memory;
// the peer's participant as DCPSParticipant shows it; and writers of
// automatic liveliness with a short lease, kept alive on each side by
// their participant's assertions and seen not alive once their process is
// killed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "peer_process.h"

namespace {

using qolvtest::PeerProcess;
using std::chrono::seconds;

constexpr int kCount = 1000;
constexpr int kLarge = 1 << 20;

class Interop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("CYCLONEDDS_URI",
               "<CycloneDDS><Domain><General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces>"
               "<AllowMulticast>false</AllowMulticast></General><Discovery><Peers><Peer address=\"127.0.0.1\"/>"
               "</Peers><ParticipantIndex>auto</ParticipantIndex><MaxAutoParticipantIndex>20</MaxAutoParticipantIndex>"
               "</Discovery></Domain></CycloneDDS>",
               1);
    }
    // Ours: no domain tag (the peer sends none), peers at the first indices.
    static std::vector<std::string> ours(const char *role, int domain, std::vector<std::string> extra) {
        std::vector<std::string> a = {
            role,      "--domain",      std::to_string(domain), "--tag",      "",    "--peer", "[0-20]@127.0.0.1",
            "--topic", "InteropSquare", "--reliable",           "--keep-all", "2000"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    static std::vector<std::string> theirs(const char *role, int domain) {
        return {role, std::to_string(domain), std::to_string(kCount), std::to_string(kLarge)};
    }
    // Every sample in order, once, then the large one whole, then the dispose.
    static void expectTheStream(PeerProcess &sub) {
        for (int i = 1; i <= kCount; ++i) {
            const std::optional<std::string> line = sub.waitFor("sample", seconds(60));
            ASSERT_EQ(line.value_or("none"), "sample k1 v" + std::to_string(i));
        }
        EXPECT_EQ(sub.waitFor("sample", seconds(60)).value_or("none"),
                  "sample k1 v" + std::to_string(kCount + 1) + " size " + std::to_string(kLarge) + " intact");
        EXPECT_EQ(sub.waitFor("state", seconds(60)).value_or("none"), "state k1 disposed");
        EXPECT_FALSE(sub.waitFor("sample", std::chrono::milliseconds(500))) << "none twice";
    }
};

TEST_F(Interop, ItsReaderTakesWhatOurWriterSends) {
    PeerProcess sub(QOLVTEST_CYCLONE_PEER, theirs("subscribe", 61));
    PeerProcess pub(QOLVTEST_WIRE_PEER, ours("publish", 61,
                                             {"--count", std::to_string(kCount), "--large", std::to_string(kLarge),
                                              "--dispose", "--wait-go"}));
    ASSERT_TRUE(sub.waitFor("matched 1")) << "the peer's reader discovered our writer";
    ASSERT_TRUE(pub.waitFor("matched 1"));
    pub.tell("go");
    expectTheStream(sub);
    EXPECT_TRUE(pub.waitFor("wrote", seconds(60))) << "every sample acknowledged";
}

TEST_F(Interop, ItsReaderTakesEverythingWhileOurWriterFiltersForOurFilteredReader) {
    PeerProcess sub(QOLVTEST_CYCLONE_PEER, theirs("subscribe", 63));
    PeerProcess filtered(QOLVTEST_WIRE_PEER, ours("subscribe", 63, {"--filter", "value = 'v7'", "--reachability"}));
    PeerProcess pub(QOLVTEST_WIRE_PEER, ours("publish", 63,
                                             {"--count", std::to_string(kCount), "--large", std::to_string(kLarge),
                                              "--dispose", "--wait-go", "--wait-matched", "2", "--reachability"}));
    ASSERT_TRUE(sub.waitFor("matched 1")) << "the peer's reader discovered our writer";
    ASSERT_TRUE(pub.waitFor("matched 2"));
    pub.tell("go");
    expectTheStream(sub);
    EXPECT_EQ(filtered.waitFor("sample", seconds(60)).value_or("none"), "sample k1 v7");
    EXPECT_EQ(filtered.waitFor("state", seconds(60)).value_or("none"), "state k1 disposed");
    EXPECT_TRUE(pub.waitFor("wrote", seconds(60))) << "every sample acknowledged, the filtered ones as gaps";
    EXPECT_FALSE(filtered.waitFor("sample", std::chrono::milliseconds(0))) << "only the one that passes";
}

TEST_F(Interop, ItsReaderTakesOverUdpWhatOurWriterSendsOurReaderOfTheHostThroughSharedMemory) {
    // Ours have the default transports (shared memory and UDPv4): between
    // them the samples go through shared memory, to the peer over UDP.
    PeerProcess sub(QOLVTEST_CYCLONE_PEER, theirs("subscribe", 67));
    PeerProcess ourSub(QOLVTEST_WIRE_PEER, ours("subscribe", 67, {"--default-transports"}));
    PeerProcess pub(QOLVTEST_WIRE_PEER,
                    ours("publish", 67,
                         {"--count", std::to_string(kCount), "--large", std::to_string(kLarge), "--dispose",
                          "--wait-go", "--wait-matched", "2", "--default-transports"}));
    ASSERT_TRUE(sub.waitFor("matched 1")) << "the peer's reader discovered our writer";
    ASSERT_TRUE(pub.waitFor("matched 2"));
    pub.tell("go");
    expectTheStream(sub);
    expectTheStream(ourSub);
    EXPECT_TRUE(pub.waitFor("wrote", seconds(60))) << "every sample acknowledged";
}

TEST_F(Interop, OurFilteredReaderTakesWhatPassesOfWhatItsWriterSends) {
    PeerProcess sub(QOLVTEST_WIRE_PEER, ours("subscribe", 64, {"--filter", "value = 'v7'"}));
    PeerProcess pub(QOLVTEST_CYCLONE_PEER, theirs("publish", 64));
    ASSERT_TRUE(sub.waitFor("matched 1")) << "our filtered reader discovered the peer's writer";
    ASSERT_TRUE(pub.waitFor("matched 1")) << "the peer's writer took our filtered reader's announcement";
    pub.tell("go");
    EXPECT_EQ(sub.waitFor("sample", seconds(60)).value_or("none"), "sample k1 v7");
    EXPECT_EQ(sub.waitFor("state", seconds(60)).value_or("none"), "state k1 disposed");
    EXPECT_TRUE(pub.waitFor("wrote", seconds(60))) << "every sample acknowledged";
    EXPECT_FALSE(sub.waitFor("sample", std::chrono::milliseconds(0))) << "only the one that passes";
}

TEST_F(Interop, OurReaderTakesWhatItsWriterSends) {
    PeerProcess sub(QOLVTEST_WIRE_PEER, ours("subscribe", 62, {}));
    PeerProcess pub(QOLVTEST_CYCLONE_PEER, theirs("publish", 62));
    ASSERT_TRUE(sub.waitFor("matched 1")) << "our reader discovered the peer's writer";
    ASSERT_TRUE(pub.waitFor("matched 1"));
    pub.tell("go");
    expectTheStream(sub);
    EXPECT_TRUE(pub.waitFor("wrote", seconds(60))) << "every sample acknowledged";
}

TEST_F(Interop, OurParticipantShowsItsVersionNameAndDomain) {
    std::vector<std::string> named = theirs("subscribe", 68);
    named.push_back("cyclone-peer");
    PeerProcess sub(QOLVTEST_CYCLONE_PEER, named);
    PeerProcess pub(QOLVTEST_WIRE_PEER, ours("publish", 68, {"--wait-go"}));
    ASSERT_TRUE(pub.waitFor("matched 1")) << "the participants discovered each other";
    std::optional<std::string> shown;
    for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
        pub.tell("n");
        ASSERT_TRUE(pub.waitFor("participants end"));
        shown = pub.waitFor("participant cyclone-peer", std::chrono::milliseconds(0));
    }
    // The peer announces protocol 2.1.
    EXPECT_EQ(shown.value_or("none"), "participant cyclone-peer 2.1 68");
}

// Automatic liveliness with a lease of 600 ms on both sides, under
// participant leases far longer: each writer lives by its participant's
// assertions, and the lease of the writer, not of its participant, ends
// it once its process is killed.
class InteropLiveliness : public Interop {
protected:
    void SetUp() override { setenv("QOLVTEST_LIVELINESS_MS", "600", 1); }
    void TearDown() override { unsetenv("QOLVTEST_LIVELINESS_MS"); }
    static std::vector<std::string> oursAlive(const char *role, int domain) {
        return ours(role, domain, {"--lease", "30", "--liveliness", "automatic", "0.6", "--count", "1"});
    }
    static constexpr std::chrono::milliseconds kLease{600};
    // What a loaded machine may add before the end of a lease is seen.
    static constexpr std::chrono::milliseconds kMargin{900};
};

TEST_F(InteropLiveliness, ItsReaderKeepsOurAutomaticWriterAliveUntilOurProcessIsKilled) {
    PeerProcess sub(QOLVTEST_CYCLONE_PEER, {"subscribe", "65", "1", "8"});
    PeerProcess pub(QOLVTEST_WIRE_PEER, oursAlive("publish", 65));
    ASSERT_TRUE(sub.waitFor("alive 1")) << "the peer's reader sees our writer alive";
    EXPECT_FALSE(sub.waitFor("alive 0", std::chrono::milliseconds(1200))) << "alive past its lease";
    pub.kill9();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(sub.waitFor("alive 0"));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, kLease + kMargin);
}

TEST_F(InteropLiveliness, OurReaderKeepsItsAutomaticWriterAliveUntilItsProcessIsKilled) {
    PeerProcess sub(QOLVTEST_WIRE_PEER, oursAlive("subscribe", 66));
    PeerProcess pub(QOLVTEST_CYCLONE_PEER, {"publish", "66", "1", "8"});
    ASSERT_TRUE(pub.waitFor("matched 1"));
    pub.tell("go");
    ASSERT_TRUE(sub.waitFor("alive 1")) << "our reader sees the peer's writer alive";
    ASSERT_TRUE(sub.waitFor("sample k1 v1"));
    EXPECT_FALSE(sub.waitFor("not-alive 1", std::chrono::milliseconds(1200))) << "alive past its lease";
    pub.kill9();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(sub.waitFor("not-alive 1"));
    EXPECT_TRUE(sub.waitFor("alive 0", std::chrono::milliseconds(0)));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, kLease + kMargin);
}

}  // namespace
