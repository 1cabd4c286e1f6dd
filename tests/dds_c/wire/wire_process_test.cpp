// Participants in processes of their own, on loopback, with unicast
// discovery through the initial peer 127.0.0.1: matching and samples
// across processes, participant indices and ports, loss, a publisher
// killed or deleted, incompatible QoS, UDPv6.  Each process is the
// wire_peer program; it tells what happens one line at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c_qos_policy.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous for a loaded machine; the tests wait by polling, never sleep.
constexpr seconds kPatience{30};

// Peers of domain 0 may hold low participant indices: the domain-0 tests
// reach further.
const char *const kWidePeer = "[0-40]@127.0.0.1";

// A peer's standard error goes to a file of its own, shown (with what it
// wrote on its standard output) when the test fails.
class Peer {
public:
    explicit Peer(std::vector<std::string> args) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        static int made = 0;
        errorPath_ = "/tmp/qolvtest-peer-" + std::to_string(getpid()) + "-" + std::to_string(++made) + ".err";
        for (const std::string &a : args) command_ += a + " ";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), QOLVTEST_WIRE_PEER);
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, QOLVTEST_WIRE_PEER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~Peer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdin_ >= 0) close(stdin_);
        if (stdout_ >= 0) close(stdout_);
        if (::testing::Test::HasFailure()) showWhatItSaid();
        if (!errorPath_.empty()) unlink(errorPath_.c_str());
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // The next line not taken yet that starts with prefix (lines of other
    // prefixes stay for later), or nothing when it did not come in time.
    std::optional<std::string> waitFor(const std::string &prefix, Clock::duration limit = kPatience) {
        const Clock::time_point end = Clock::now() + limit;
        for (;;) {
            taken_.resize(lines_.size(), false);
            for (size_t i = 0; i < lines_.size(); ++i) {
                if (!taken_[i] && lines_[i].rfind(prefix, 0) == 0) {
                    taken_[i] = true;
                    return lines_[i];
                }
            }
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
            if (left <= 0 || !readSome(int(left))) return std::nullopt;
        }
    }
    const std::vector<std::string> &lines() const { return lines_; }
    void tell(const std::string &line) {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t n = write(stdin_, text.data(), text.size());
    }
    // Ends the program as a user would (its participant is deleted).
    int finish() {
        close(stdin_);
        stdin_ = -1;
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    void kill9() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool started() const { return pid_ > 0; }

private:
    void showWhatItSaid() const {
        std::string said = "peer " + command_ + "wrote:\n";
        for (const std::string &line : lines_) said += "  " + line + "\n";
        said += "and on its standard error:\n";
        if (FILE *f = std::fopen(errorPath_.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) said.append(buffer, n);
            std::fclose(f);
        }
        std::fprintf(stderr, "%s\n", said.c_str());
    }
    bool readSome(int timeoutMs) {
        pollfd p{stdout_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(stdout_, buffer, sizeof buffer);
        if (n <= 0) return false;
        partial_.append(buffer, size_t(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
        return true;
    }

    std::string command_;
    std::string errorPath_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::vector<bool> taken_;
};

std::vector<std::string> subscriber(int domain, std::vector<std::string> extra = {}) {
    std::vector<std::string> a = {"subscribe", "--domain", std::to_string(domain)};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

std::vector<std::string> publisher(int domain, std::vector<std::string> extra = {}) {
    std::vector<std::string> a = {"publish", "--domain", std::to_string(domain)};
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
    // Three participants need the first indices of domain 0: another
    // process that holds one of them (briefly, as tests do) is waited out.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const Clock::time_point end = Clock::now() + seconds(20);
        while (Clock::now() < end && (portHeld(7410) || portHeld(7412) || portHeld(7414) || portHeld(7411))) {
            std::this_thread::sleep_for(milliseconds(50));
        }
        std::vector<std::unique_ptr<Peer>> peers;
        std::vector<int> indices;
        for (int i = 0; i < 3; ++i) {
            peers.push_back(std::make_unique<Peer>(std::vector<std::string>{
                "index", "--domain", "0", "--peer", kWidePeer, "--multicast-address", "builtin.udpv4://239.255.0.1"}));
            const std::optional<std::string> line = peers.back()->waitFor("index");
            ASSERT_TRUE(line);
            indices.push_back(std::stoi(line->substr(6)));
            ASSERT_TRUE(peers.back()->waitFor("ready"));
        }
        if (indices != std::vector<int>{0, 1, 2}) continue;  // an outsider took one meanwhile
        for (uint16_t port : {7410, 7411, 7412, 7413, 7414, 7415, 7400}) {
            EXPECT_TRUE(portHeld(port)) << port;
        }
        const std::optional<std::string> ports = peers[2]->waitFor("ports");
        EXPECT_EQ(ports.value_or(""), "ports 7414 7415 7400 7401");
        return;
    }
    FAIL() << "the first indices of domain 0 never came free";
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
