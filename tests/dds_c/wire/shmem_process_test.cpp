// Participants in processes of their own on one host, over shared memory
// as well as over UDP loopback: reliable delivery despite loss at the
// receiving end, large samples in fragments, a late joiner; then what
// only shared memory has: it is preferred where both sides have it, it
// carries samples larger than a datagram whole, a writer killed inside a
// send wedges nobody and its segment is reclaimed,
// round trips between the wait sets of two processes bring each answer
// once and at once, and the participants of two users never share a
// segment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "peer_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

class HostPeer : public qolvtest::PeerProcess {
public:
    explicit HostPeer(std::vector<std::string> args) : PeerProcess(QOLVTEST_WIRE_PEER, std::move(args)) {}
};

std::string hostTestTag() { return "qolv-shmem-test-" + std::to_string(getpid()); }

struct HostTransport {
    const char *name;
    std::vector<std::string> args;
};

// Test names and messages show the transport by its name.
void PrintTo(const HostTransport &t, std::ostream *os) { *os << t.name; }

std::vector<std::string> hostRole(const char *what, int domain, const HostTransport &t,
                                  std::vector<std::string> extra) {
    std::vector<std::string> a = {what, "--domain", std::to_string(domain), "--tag", hostTestTag()};
    a.insert(a.end(), t.args.begin(), t.args.end());
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

class WireTransports : public ::testing::TestWithParam<HostTransport> {};

TEST_P(WireTransports, ReliableKeepAllDeliversEverySampleOnceInOrderDespiteLossAtTheReceiver) {
    const int count = 2000;
    HostPeer sub(
        hostRole("subscribe", 61, GetParam(), {"--reliable", "--keep-all", "1", "--drop", "0.1", "--seed", "3"}));
    HostPeer pub(
        hostRole("publish", 61, GetParam(),
                 {"--reliable", "--keep-all", "64", "--count", std::to_string(count), "--drop", "0.1", "--seed", "5"}));
    ASSERT_TRUE(pub.waitFor("wrote", seconds(120))) << "every sample acknowledged";
    for (int i = 1; i <= count; ++i) {
        const std::optional<std::string> line = sub.waitFor("sample");
        ASSERT_TRUE(line) << "sample " << i;
        ASSERT_EQ(*line, "sample k1 v" + std::to_string(i));
    }
    EXPECT_FALSE(sub.waitFor("sample", milliseconds(300))) << "none twice";
}

TEST_P(WireTransports, LargeSamplesCrossInFragmentsWholeDespiteLoss) {
    for (const size_t size : {size_t(64) << 10, size_t(1) << 20}) {
        SCOPED_TRACE(size);
        const std::string octets = std::to_string(size);
        HostPeer sub(
            hostRole("subscribe", 62, GetParam(), {"--reliable", "--keep-all", "8", "--drop", "0.1", "--seed", "21"}));
        HostPeer pub(hostRole(
            "publish", 62, GetParam(),
            {"--reliable", "--keep-all", "8", "--count", "3", "--size", octets, "--drop", "0.1", "--seed", "23"}));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(sub.waitFor("sample", seconds(60)).value_or("none"),
                      "sample k1 v" + std::to_string(i) + " size " + octets + " intact");
        }
        ASSERT_TRUE(pub.waitFor("wrote 3", seconds(60)));
        EXPECT_FALSE(sub.waitFor("sample", milliseconds(300))) << "none twice";
    }
}

TEST_P(WireTransports, ADurableWritersHistoryReachesAReaderThatStartsLater) {
    HostPeer pub(hostRole("publish", 63, GetParam(),
                          {"--reliable", "--durable", "--depth", "3", "--count", "5", "--wait-matched", "0"}));
    ASSERT_TRUE(pub.waitFor("wrote 5"));
    HostPeer late(hostRole("subscribe", 63, GetParam(), {"--reliable", "--durable", "--keep-all", "8"}));
    for (int i = 3; i <= 5; ++i) {
        EXPECT_EQ(late.waitFor("sample").value_or("none"), "sample k1 v" + std::to_string(i));
    }
    EXPECT_FALSE(late.waitFor("sample", seconds(1))) << "nothing beyond the history";
}

INSTANTIATE_TEST_SUITE_P(OverEachTransport, WireTransports,
                         ::testing::Values(HostTransport{"udp", {}}, HostTransport{"shmem", {"--shmem"}}),
                         [](const ::testing::TestParamInfo<HostTransport> &info) {
                             return std::string(info.param.name);
                         });

// ---- Shared memory alone -----------------------------------------------------------------------

const HostTransport kHostDefault{"default", {"--default-transports"}};
const HostTransport kHostShmem{"shmem", {"--shmem"}};

// The datagrams the process's UDPv4 transport sent so far.
long long hostUdpSent(HostPeer &p) {
    p.tell("u");
    const std::optional<std::string> line = p.waitFor("udp-sent");
    return line ? std::stoll(line->substr(9)) : -1;
}

// The datagrams carrying user data (DATA or DATA_FRAG of a writer that is
// not built in) the process's UDPv4 transport sent so far (it runs with
// --count-udp-data).
long long hostUdpUserDataSent(HostPeer &p) {
    p.tell("k");
    const std::optional<std::string> line = p.waitFor("udp-user-data");
    return line ? std::stoll(line->substr(14)) : -1;
}

TEST(WireSharedMemory, ParticipantsOfOneHostSendUserDataThroughSharedMemoryWhenBothHaveIt) {
    // Both have UDPv4 and shared memory, as by default: discovery may use
    // either, but no datagram carries the samples.
    const int count = 500;
    HostPeer sub(hostRole("subscribe", 64, kHostDefault, {"--reliable", "--keep-all", "1"}));
    HostPeer pub(hostRole("publish", 64, kHostDefault,
                          {"--reliable", "--keep-all", "64", "--count", std::to_string(count), "--size", "2000",
                           "--wait-go", "--count-udp-data"}));
    ASSERT_TRUE(sub.waitFor("matched 1") && pub.waitFor("matched 1"));
    const long long before = hostUdpSent(pub);
    ASSERT_GE(before, 0);
    pub.tell("go");
    for (int i = 1; i <= count; ++i) {
        const std::optional<std::string> line = sub.waitFor("sample");
        ASSERT_TRUE(line) << "sample " << i;
        ASSERT_EQ(*line, "sample k1 v" + std::to_string(i) + " size 2000 intact");
    }
    ASSERT_TRUE(pub.waitFor("wrote", seconds(60)));
    // Announcements and their answers may go meanwhile (a sanitizer build
    // has sent 20), never a datagram a sample.
    EXPECT_LT(hostUdpSent(pub) - before, count / 10) << "samples crossed through UDP";
    // Not one datagram carried a sample, from the writer's start on.
    EXPECT_EQ(hostUdpUserDataSent(pub), 0) << "samples crossed through UDP";
}

TEST(WireSharedMemory, TheCountOfUserDataSentThroughUdpSeesSamplesThatCrossThroughUdp) {
    // The same exchange with UDPv4 alone: every sample is in a datagram
    // the count sees, besides whatever discovery sent.
    const int count = 50;
    HostPeer sub(hostRole("subscribe", 68, HostTransport{"udp", {}}, {"--reliable", "--keep-all", "1"}));
    HostPeer pub(hostRole(
        "publish", 68, HostTransport{"udp", {}},
        {"--reliable", "--keep-all", "64", "--count", std::to_string(count), "--size", "2000", "--count-udp-data"}));
    for (int i = 1; i <= count; ++i) ASSERT_TRUE(sub.waitFor("sample")) << "sample " << i;
    ASSERT_TRUE(pub.waitFor("wrote", seconds(60)));
    EXPECT_GE(hostUdpUserDataSent(pub), count);
}

// The fragments (DATA_FRAG) the subscriber's reader received so far.
long long hostFragmentsReceived(HostPeer &p) {
    p.tell("f");
    const std::optional<std::string> line = p.waitFor("fragments");
    return line ? std::stoll(line->substr(10)) : -1;
}

TEST(WireSharedMemory, EachPingOfARoundTripBringsItsOwnPongOnceAndAtOnceBetweenTheWaitSetsOfTwoProcesses) {
    // A thread that wrote looks for its answer before it sleeps, taking
    // it from the queue itself while the receive thread sleeps: every
    // answer is taken when it comes, once, in its turn, none found only
    // at the wait's timeout.
    const int domain = 70 + int(getpid() % 50);
    const int count = 1000;
    HostPeer echo(hostRole("echo", domain, kHostShmem, {"--reliable", "--keep-all", "8"}));
    HostPeer ping(
        hostRole("ping", domain, kHostShmem, {"--reliable", "--keep-all", "8", "--count", std::to_string(count)}));
    ASSERT_TRUE(ping.waitFor("matched", seconds(30)));
    EXPECT_EQ(ping.waitFor("pinged", seconds(60)).value_or("none"), "pinged " + std::to_string(count) + " late 0");
}

TEST(WireSharedMemory, ASampleOfSixtyFourKibibytesCrossesSharedMemoryAsOneDataWhereADatagramTakesItInFragments) {
    // A queue takes messages larger than a datagram: a 64 KiB sample goes
    // whole, a 1 MiB one in fragments still (of the size they have over
    // UDP).  Over UDP the 64 KiB one is in fragments.
    struct Case {
        HostTransport transport;
        size_t size;
        bool fragmented;
    };
    const Case cases[] = {{kHostShmem, size_t(64) << 10, false},
                          {HostTransport{"udp", {}}, size_t(64) << 10, true},
                          {kHostShmem, size_t(1) << 20, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.transport.name) + " " + std::to_string(c.size));
        const std::string octets = std::to_string(c.size);
        HostPeer sub(hostRole("subscribe", 69, c.transport, {"--reliable", "--keep-all", "8"}));
        HostPeer pub(
            hostRole("publish", 69, c.transport, {"--reliable", "--keep-all", "8", "--count", "5", "--size", octets}));
        for (int i = 1; i <= 5; ++i) {
            ASSERT_EQ(sub.waitFor("sample", seconds(60)).value_or("none"),
                      "sample k1 v" + std::to_string(i) + " size " + octets + " intact");
        }
        ASSERT_TRUE(pub.waitFor("wrote 5", seconds(60)));
        const long long fragments = hostFragmentsReceived(sub);
        if (c.fragmented) {
            EXPECT_GE(fragments, 5 * 2);
        } else {
            EXPECT_EQ(fragments, 0);
        }
    }
}

bool hostPathExists(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

TEST(WireSharedMemory, AWriterKilledWhileSendingWedgesNeitherItsReaderNorItsPort) {
    // Two writers of one topic: one sends 1 MiB samples without pause and
    // is killed inside a send, the other goes on with small ones.  Their
    // participant indices are this run's own (ports are the host's: a run
    // of this test in another build tree would otherwise hold the same).
    const int base = 3 * (1 + int(getpid() % 30));
    const std::string peers = "[" + std::to_string(base) + "-" + std::to_string(base + 2) + "]@builtin.shmem://";
    auto on = [&](int index, std::vector<std::string> args) {
        args.insert(args.end(), {"--participant-id", std::to_string(index), "--peer", peers});
        return args;
    };
    HostPeer sub(hostRole("subscribe", 65, kHostShmem,
                          on(base, {"--reliable", "--keep-all", "64", "--say-index", "--seconds", "90"})));
    ASSERT_TRUE(sub.waitFor("ready"));
    HostPeer doomed(hostRole("publish", 65, kHostShmem,
                             on(base + 1, {"--reliable", "--keep-all", "8", "--count", "100000", "--size", "1048576",
                                           "--say-index", "--seconds", "90"})));
    const std::optional<std::string> doomedIndex = doomed.waitFor("index");
    ASSERT_TRUE(doomedIndex);
    HostPeer steady(
        hostRole("publish", 65, kHostShmem,
                 on(base + 2, {"--reliable", "--keep-all", "64", "--count", "5", "--wait-go", "--seconds", "90"})));
    ASSERT_TRUE(sub.waitFor("sample k1 v2 size 1048576 intact", seconds(60))) << "large samples flow";
    ASSERT_TRUE(steady.waitFor("matched 1"));
    doomed.kill9();
    const Clock::time_point killed = Clock::now();
    // The other writer writes only now.  Whatever the killed one left half
    // written is waited for at most the longest writer duration.
    steady.tell("go");
    std::optional<std::string> line;
    do {
        line = sub.waitFor("sample", seconds(10));
    } while (line && *line != "sample k1 v1");
    ASSERT_TRUE(line) << "the other writer's samples arrive";
    EXPECT_LT(Clock::now() - killed, seconds(2));
    // A participant that starts now on the killed one's index reclaims the
    // segments left behind, in less than a second more than a participant
    // takes to start where nothing is left behind.
    const int index = std::stoi(doomedIndex->substr(6));
    const Clock::time_point fresh = Clock::now();
    {
        HostPeer elsewhere(hostRole("index", 67, kHostShmem, {}));
        ASSERT_TRUE(elsewhere.waitFor("ready"));
    }
    const Clock::duration start = Clock::now() - fresh;
    const Clock::time_point started = Clock::now();
    HostPeer next(hostRole("index", 65, kHostShmem, {"--participant-id", std::to_string(index)}));
    const std::optional<std::string> nextIndex = next.waitFor("index");
    ASSERT_TRUE(nextIndex && next.waitFor("ready"));
    EXPECT_LT(Clock::now() - started, start + seconds(1));
    EXPECT_EQ(std::stoi(nextIndex->substr(6)), index) << "the dead participant's port is taken again";
    for (int i = 2; i <= 5; ++i) {
        do {
            line = sub.waitFor("sample", seconds(10));
        } while (line && *line != "sample k1 v" + std::to_string(i));
        EXPECT_TRUE(line) << "the reader still works: sample " << i;
    }
}

// The peer program and the libraries it loads, copied to a folder every
// user may read: the build tree may sit where only its owner goes.
class PeerForEveryone {
public:
    PeerForEveryone() {
        namespace fs = std::filesystem;
        char folder[] = "/tmp/qolvtest-anyone-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        std::error_code error;
        fs::permissions(folder_, fs::perms(0755), error);
        for (const char *file : {QOLVTEST_WIRE_PEER, QOLVTEST_C_LIBRARY, QOLVTEST_CORE_LIBRARY, QOLVTEST_LOGGER_LIBRARY,
                                 QOLVTEST_MONITORING_LIBRARY}) {
            const fs::path from = qolvtest::besideThisProgram(file);
            const fs::path to = folder_ / from.filename();
            if (!error) fs::copy_file(from, to, error);
            if (!error) fs::permissions(to, fs::perms(0755), error);
        }
        copied_ = !error;
    }
    ~PeerForEveryone() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    bool copied() const { return copied_; }
    // The command that runs the copy: its libraries are found beside it.
    std::vector<std::string> command() const {
        return {"/usr/bin/env", "LD_LIBRARY_PATH=" + folder_.string(),
                (folder_ / std::filesystem::path(QOLVTEST_WIRE_PEER).filename()).string()};
    }

private:
    std::filesystem::path folder_;
    bool copied_ = false;
};

TEST(WireSharedMemory, ParticipantsOfTwoUsersNeverShareASegment) {
    if (geteuid() != 0 || !hostPathExists("/usr/bin/setpriv")) GTEST_SKIP() << "switching user needs root and setpriv";
    const PeerForEveryone peer;
    ASSERT_TRUE(peer.copied());
    // The same domain, tag and peers; one participant runs as another
    // user.  Their segments have other names and permissions that keep
    // the other out, and their locators tell the users apart: they never
    // meet.
    std::vector<std::string> other = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const std::string &word : peer.command()) other.push_back(word);
    const std::vector<std::string> subArgs = hostRole("subscribe", 66, kHostShmem, {"--reliable", "--seconds", "30"});
    other.insert(other.end(), subArgs.begin(), subArgs.end());
    qolvtest::PeerProcess sub(other[0].c_str(), std::vector<std::string>(other.begin() + 1, other.end()));
    HostPeer pub(hostRole("publish", 66, kHostShmem, {"--reliable", "--seconds", "30"}));
    ASSERT_TRUE(sub.waitFor("ready") && pub.waitFor("ready"));
    EXPECT_FALSE(sub.waitFor("matched 1", seconds(3))) << "another user's writer is never met";
    EXPECT_FALSE(pub.waitFor("matched 1", milliseconds(100)));
    // Each user's segments: its own, for its eyes only.
    const std::string root = "/dev/shm/qolv-u0-";
    const std::string nobody = "/dev/shm/qolv-u65534-";
    bool sawRoot = false;
    bool sawNobody = false;
    for (int port = 7400 + 250 * 66; port < 7400 + 250 * 66 + 40; ++port) {
        char key[16];
        std::snprintf(key, sizeof key, "%08x", 0x400000 + port);
        struct stat st {};
        if (stat((root + key).c_str(), &st) == 0) {
            sawRoot = true;
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        if (stat((nobody + key).c_str(), &st) == 0) {
            sawNobody = true;
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    EXPECT_TRUE(sawRoot && sawNobody);
}

}  // namespace
