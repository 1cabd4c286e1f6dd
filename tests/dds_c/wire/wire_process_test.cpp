// Participants in processes of their own, on loopback, with unicast
// discovery through the initial peer 127.0.0.1: matching and samples
// across processes, participant indices and ports, loss, a publisher
// killed or deleted, incompatible QoS, a reader asking for the highest
// offered access scope, UDPv6.  Each process is the
// wire_peer program; it tells what happens one line at a time.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c_qos_policy.h"
#include "peer_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Peers of domain 0 may hold low participant indices: the domain-0 tests
// reach further.
const char *const kWidePeer = "[0-40]@127.0.0.1";

class Peer : public qolvtest::PeerProcess {
public:
    explicit Peer(std::vector<std::string> args) : PeerProcess(QOLVTEST_WIRE_PEER, std::move(args)) {}
};

// A domain tag of this test program's own: participants of another test
// run on the same machine (another build, another checkout) never match
// ours, whatever domain they share.  A tag in extra comes later and wins.
std::string processWireTag() { return "qolv-wire-test-" + std::to_string(getpid()); }

std::vector<std::string> subscriber(int domain, std::vector<std::string> extra = {}) {
    std::vector<std::string> a = {"subscribe", "--domain", std::to_string(domain), "--tag", processWireTag()};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

std::vector<std::string> publisher(int domain, std::vector<std::string> extra = {}) {
    std::vector<std::string> a = {"publish", "--domain", std::to_string(domain), "--tag", processWireTag()};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// Whether some socket holds the UDP port (a bind without sharing fails).
bool portHeld(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    const bool held = bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno == EADDRINUSE;
    close(fd);
    return held;
}

TEST(WireProcesses, SamplesAndADisposeReachTheOtherProcess) {
    // KEEP_ALL: every sample is kept until the reader has it, whenever the
    // reader's process learns of the writer.
    Peer sub(subscriber(0, {"--peer", kWidePeer, "--reliable", "--keep-all", "16"}));
    Peer pub(publisher(0, {"--peer", kWidePeer, "--reliable", "--keep-all", "16", "--dispose", "--count", "5"}));
    ASSERT_TRUE(sub.waitFor("ready") && pub.waitFor("ready"));
    const Clock::time_point ready = Clock::now();
    ASSERT_TRUE(pub.waitFor("matched 1"));
    EXPECT_LT(Clock::now() - ready, seconds(2)) << "the writer matched the remote reader within 2 s";
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v" + std::to_string(i));
    }
    EXPECT_EQ(sub.waitFor("state").value_or("none"), "state k1 disposed");
    EXPECT_TRUE(pub.waitFor("wrote 5"));
    EXPECT_EQ(pub.finish(), 0);
    EXPECT_EQ(sub.finish(), 0);
}

TEST(WireProcesses, ParticipantsOfOneHostTakeTheNextIndex) {
    // Three participants need the first indices of domain 19, whose ports
    // (from 12150) no other test takes; another process that holds one of
    // them is waited out all the same.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const Clock::time_point end = Clock::now() + seconds(20);
        while (Clock::now() < end && (portHeld(12160) || portHeld(12162) || portHeld(12164) || portHeld(12161))) {
            std::this_thread::sleep_for(milliseconds(50));
        }
        std::vector<std::unique_ptr<Peer>> peers;
        std::vector<int> indices;
        for (int i = 0; i < 3; ++i) {
            peers.push_back(std::make_unique<Peer>(std::vector<std::string>{
                "index", "--domain", "19", "--peer", kWidePeer, "--multicast-address", "builtin.udpv4://239.255.0.1"}));
            const std::optional<std::string> line = peers.back()->waitFor("index");
            ASSERT_TRUE(line);
            indices.push_back(std::stoi(line->substr(6)));
            ASSERT_TRUE(peers.back()->waitFor("ready"));
        }
        if (indices != std::vector<int>{0, 1, 2}) continue;  // an outsider took one meanwhile
        for (uint16_t port : {12160, 12161, 12162, 12163, 12164, 12165, 12150}) {
            EXPECT_TRUE(portHeld(port)) << port;
        }
        const std::optional<std::string> ports = peers[2]->waitFor("ports");
        EXPECT_EQ(ports.value_or(""), "ports 12164 12165 12150 12151");
        return;
    }
    FAIL() << "the first indices of domain 19 never came free";
}

// Each pair below matches when domain and tag agree (the other tests);
// here one of them differs, and neither side ever matches.
TEST(WireProcesses, ParticipantsOfAnotherDomainNeverMatch) {
    Peer sub(subscriber(1, {"--peer", kWidePeer, "--seconds", "30"}));
    Peer pub(publisher(0, {"--peer", kWidePeer, "--seconds", "30"}));
    ASSERT_TRUE(sub.waitFor("ready") && pub.waitFor("ready"));
    EXPECT_FALSE(sub.waitFor("matched 1", seconds(3))) << "the reader of domain 1 never matches";
    EXPECT_FALSE(pub.waitFor("matched 1", milliseconds(100)));
}

TEST(WireProcesses, ParticipantsOfAnotherDomainTagNeverMatch) {
    Peer sub(subscriber(51, {"--tag", "another-tag"}));
    Peer pub(publisher(51, {}));
    ASSERT_TRUE(sub.waitFor("ready") && pub.waitFor("ready"));
    EXPECT_FALSE(sub.waitFor("matched 1", seconds(3))) << "the reader of another domain tag never matches";
    EXPECT_FALSE(pub.waitFor("matched 1", milliseconds(100)));
}

TEST(WireProcesses, ReliableKeepAllDeliversEverySampleOnceInOrderDespiteLoss) {
    const int count = 10000;
    Peer sub(subscriber(41, {"--reliable", "--keep-all", "1", "--drop", "0.1", "--seed", "3"}));
    Peer pub(publisher(
        41, {"--reliable", "--keep-all", "64", "--count", std::to_string(count), "--drop", "0.1", "--seed", "5"}));
    ASSERT_TRUE(pub.waitFor("wrote", seconds(120))) << "every sample acknowledged";
    for (int i = 1; i <= count; ++i) {
        const std::optional<std::string> line = sub.waitFor("sample");
        ASSERT_TRUE(line) << "sample " << i;
        ASSERT_EQ(*line, "sample k1 v" + std::to_string(i));
    }
    EXPECT_FALSE(sub.waitFor("sample", milliseconds(300))) << "none twice";
}

// The octets the reader's library holds, as its process tells them.
long long heapOf(Peer &p) {
    p.tell("heap");
    const std::optional<std::string> line = p.waitFor("heap");
    return line ? std::stoll(line->substr(5)) : -1;
}

TEST(WireProcesses, LargeSamplesCrossInFragmentsWholeAndOnceDespiteLoss) {
    struct Case {
        int domain;
        size_t size;
    } cases[] = {{52, 64u << 10}, {53, 1u << 20}, {54, 16u << 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const std::string size = std::to_string(c.size);
        Peer sub(subscriber(c.domain, {"--reliable", "--keep-all", "8", "--drop", "0.1", "--seed", "21"}));
        Peer pub(publisher(c.domain, {"--reliable", "--keep-all", "8", "--count", "3", "--size", size, "--drop", "0.1",
                                      "--seed", "23", "--wait-go"}));
        ASSERT_TRUE(sub.waitFor("matched 1") && pub.waitFor("matched 1"));
        const long long before = heapOf(sub);
        pub.tell("go");
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(sub.waitFor("sample", seconds(120)).value_or("none"),
                      "sample k1 v" + std::to_string(i) + " size " + size + " intact");
        }
        ASSERT_TRUE(pub.waitFor("wrote 3", seconds(120)));
        EXPECT_FALSE(sub.waitFor("sample", milliseconds(300))) << "none twice";
        // Taken, the samples and their fragments leave nothing behind.
        const long long after = heapOf(sub);
        ASSERT_GE(before, 0);
        EXPECT_LE(after, before + (512 << 10)) << "before " << before << ", after " << after;
    }
}

TEST(WireProcesses, ParticipantAnnouncementsLargerThanADatagramCrossInFragments) {
    // Each participant's user data makes its announcement about three
    // times the largest datagram: neither learns of the other, so nothing
    // matches, unless both send and put together announcement fragments.
    const std::vector<std::string> large = {"--user-data", "4000", "--message-size-max", "1400", "--reliable",
                                            "--keep-all",  "8"};
    Peer sub(subscriber(58, large));
    std::vector<std::string> pubArgs = large;
    pubArgs.insert(pubArgs.end(), {"--count", "3"});
    Peer pub(publisher(58, pubArgs));
    ASSERT_TRUE(pub.waitFor("matched 1") && sub.waitFor("matched 1"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v" + std::to_string(i));
    }
}

TEST(WireProcesses, ADurableWritersHistoryReachesAReaderThatStartsLater) {
    // KEEP_LAST 3 of 5 written before any reader exists.
    Peer pub(publisher(55, {"--reliable", "--durable", "--depth", "3", "--count", "5", "--wait-matched", "0"}));
    ASSERT_TRUE(pub.waitFor("wrote 5"));
    Peer durable(subscriber(55, {"--reliable", "--durable", "--keep-all", "8"}));
    Peer volatileReader(subscriber(55, {"--reliable", "--keep-all", "8"}));
    for (int i = 3; i <= 5; ++i) {
        EXPECT_EQ(durable.waitFor("sample").value_or("none"), "sample k1 v" + std::to_string(i));
    }
    ASSERT_TRUE(volatileReader.waitFor("matched 1"));
    EXPECT_FALSE(durable.waitFor("sample", seconds(1))) << "nothing beyond the history";
    EXPECT_FALSE(volatileReader.waitFor("sample", milliseconds(100))) << "nothing written before it matched";
}

TEST(WireProcesses, AVolatileWriterSendsAReaderThatMatchesLaterOnlyWhatFollows) {
    // Written while no reader was matched: sent to nobody, kept for nobody;
    // what follows reaches the reader that matched since, all of it,
    // in order, and is acknowledged.
    Peer pub(publisher(57, {"--reliable", "--keep-all", "16", "--early", "3", "--count", "4"}));
    ASSERT_TRUE(pub.waitFor("ready"));
    Peer sub(subscriber(57, {"--reliable", "--keep-all", "16"}));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v" + std::to_string(i));
    }
    EXPECT_EQ(pub.waitFor("wrote").value_or("none"), "wrote 4") << "every sample acknowledged";
    EXPECT_FALSE(sub.waitFor("sample", milliseconds(300))) << "nothing written before it matched";
}

TEST(WireProcesses, AnAsynchronousWriterSendsAtItsFlowControllersPace) {
    // One sample every 200 ms, counted from when the writer starts (once
    // matched): the first may go at once, the fifth only after at least
    // three more full periods.  The first may also reach the reader late
    // (when the reader matched later), so its arrival says nothing.  Sent
    // unpaced, the five would cross in a few milliseconds.
    Peer sub(subscriber(56, {"--reliable", "--keep-all", "16"}));
    Peer pub(publisher(56, {"--reliable", "--keep-all", "16", "--count", "5", "--paced", "200"}));
    ASSERT_TRUE(pub.waitFor("matched 1"));
    const Clock::time_point writing = Clock::now();
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v" + std::to_string(i));
    }
    EXPECT_GE(Clock::now() - writing, milliseconds(550));
}

TEST(WireProcesses, AnAsynchronousWriterPaysForALargeSampleFragmentByFragment) {
    // One token every 20 ms, a token a datagram: the 20 000-octet value
    // goes in about 18 fragments of at most 1400-octet datagrams, so it
    // takes at least 17 more periods after the first fragment.  Paid as
    // one sample it would follow the small one within a period or two.
    // Under loss, fragments of the sample under way are asked for and
    // resent, through the same bucket (no time is measured).
    struct Case {
        int domain;
        std::vector<std::string> loss;
    } cases[] = {{59, {}}, {57, {"--drop", "0.1", "--seed", "31"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loss.empty() ? "no loss" : "loss");
        std::vector<std::string> subArgs = {"--reliable", "--keep-all", "8"};
        subArgs.insert(subArgs.end(), c.loss.begin(), c.loss.end());
        Peer sub(subscriber(c.domain, subArgs));
        Peer pub(publisher(c.domain, {"--reliable", "--keep-all", "8", "--count", "1", "--large", "20000", "--paced",
                                      "20", "--message-size-max", "1400"}));
        // It writes once it has matched (the first sample may reach the
        // reader late, when the reader matched later: its time says nothing).
        ASSERT_TRUE(pub.waitFor("matched 1"));
        const Clock::time_point writing = Clock::now();
        ASSERT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v1");
        EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v2 size 20000 intact");
        if (c.loss.empty()) {
            EXPECT_GE(Clock::now() - writing, milliseconds(300));
        }
        EXPECT_FALSE(sub.waitFor("sample", milliseconds(300))) << "none twice";
    }
}

TEST(WireProcesses, BestEffortUnderLossNeverDeliversTwiceOrOutOfOrder) {
    const int count = 2000;
    Peer sub(subscriber(42, {"--keep-all", "1", "--drop", "0.1", "--seed", "9"}));
    Peer pub(publisher(42, {"--count", std::to_string(count), "--drop", "0.1", "--seed", "13", "--wait-go"}));
    // Best effort sends once: the reader's process must know the writer.
    ASSERT_TRUE(sub.waitFor("matched 1") && pub.waitFor("matched 1"));
    pub.tell("go");
    ASSERT_TRUE(pub.waitFor("wrote"));
    int last = 0;
    int received = 0;
    while (const std::optional<std::string> line = sub.waitFor("sample", seconds(2))) {
        const int v = std::stoi(line->substr(std::string("sample k1 v").size()));
        ASSERT_GT(v, last) << "in order, once";
        last = v;
        ++received;
    }
    EXPECT_GT(received, 0);
    EXPECT_LE(received, count);
}

TEST(WireProcesses, AKilledPublisherLeavesItsInstanceWithoutWriters) {
    // Lease 2 s, announcements every 2/3 s.
    Peer sub(subscriber(43, {"--reliable", "--lease", "2"}));
    Peer pub(publisher(43, {"--reliable", "--lease", "2", "--count", "1"}));
    ASSERT_TRUE(sub.waitFor("sample k1 v1"));
    ASSERT_TRUE(sub.waitFor("alive 1")) << "the remote writer is alive while its participant announces itself";
    ASSERT_TRUE(pub.waitFor("wrote 1"));
    pub.kill9();
    const Clock::time_point killed = Clock::now();
    ASSERT_TRUE(sub.waitFor("state k1 no_writers"));
    ASSERT_TRUE(sub.waitFor("matched 0"));
    ASSERT_TRUE(sub.waitFor("alive 0"));
    // Lease plus one announcement period, and what a loaded machine adds.
    EXPECT_LT(Clock::now() - killed, milliseconds(2000 + 667 + 1500));
}

TEST(WireProcesses, ADeletedParticipantIsForgottenAtOnce) {
    Peer sub(subscriber(44, {"--reliable", "--lease", "30"}));
    Peer pub(publisher(44, {"--reliable", "--lease", "30", "--count", "1"}));
    ASSERT_TRUE(sub.waitFor("sample k1 v1"));
    ASSERT_TRUE(pub.waitFor("wrote 1"));
    const Clock::time_point deleted = Clock::now();
    EXPECT_EQ(pub.finish(), 0);
    ASSERT_TRUE(sub.waitFor("matched 0"));
    EXPECT_LT(Clock::now() - deleted, seconds(1)) << "the leaving participant said so";
}

TEST(WireProcesses, IncompatibleReliabilityIsReportedOnBothSides) {
    Peer sub(subscriber(45, {"--reliable"}));
    Peer pub(publisher(45, {"--count", "0"}));
    const std::string reliability = "incompatible " + std::to_string(DDS_RELIABILITY_QOS_POLICY_ID);
    EXPECT_EQ(pub.waitFor("incompatible").value_or("none"), reliability);
    EXPECT_EQ(sub.waitFor("incompatible").value_or("none"), reliability);
    EXPECT_FALSE(sub.waitFor("matched 1", milliseconds(500)));
}

TEST(WireProcesses, AReaderAskingForTheHighestOfferedAccessScopeMatchesAWriterOfAnotherProcess) {
    Peer sub(subscriber(48, {"--reliable", "--keep-all", "16", "--access-scope",
                             std::to_string(DDS_HIGHEST_OFFERED_PRESENTATION_QOS)}));
    Peer pub(publisher(48, {"--reliable", "--keep-all", "16", "--count", "1"}));
    ASSERT_TRUE(sub.waitFor("ready") && pub.waitFor("ready"));
    EXPECT_TRUE(pub.waitFor("matched 1")) << "the writer accepts the reader's announcement";
    EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v1");
    EXPECT_FALSE(sub.waitFor("incompatible", milliseconds(100)));
}

TEST(WireProcesses, SourceTimestampsArriveWithTheirSamples) {
    Peer sub(subscriber(47, {"--reliable", "--keep-all", "16", "--timestamps"}));
    Peer pub(publisher(47, {"--reliable", "--keep-all", "16", "--count", "2", "--timestamps"}));
    EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v1 1000.500000000");
    EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v2 2000.500000000");
}

TEST(WireProcesses, ADeferredWriterSendsWhatItsListenerLends) {
    Peer sub(subscriber(50, {"--reliable", "--keep-all", "16"}));
    Peer pub(publisher(50, {"--reliable", "--keep-all", "16", "--count", "2", "--deferred"}));
    EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 lent");
    EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 lent");
    EXPECT_TRUE(pub.waitFor("wrote 2")) << "both acknowledged";
}

TEST(WireProcesses, UdpV6CarriesThemOnTheLoopbackAddress) {
    Peer sub(subscriber(46, {"--udpv6", "--reliable", "--keep-all", "16"}));
    Peer pub(publisher(46, {"--udpv6", "--reliable", "--keep-all", "16", "--count", "3"}));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sub.waitFor("sample").value_or("none"), "sample k1 v" + std::to_string(i));
    }
}

}  // namespace
