// Writer liveliness between processes: a reader in one process keeps a
// writer of another alive while that writer (or its participant) asserts
// its liveliness, and sees it not alive once its lease runs out without
// an assertion (the writer itself reports its liveliness lost); a writer
// whose process is killed is seen not alive within its own lease, long
// before its participant's lease ends.  Each process is the wire_peer
// program; it tells what happens one line at a time.  A writer whose
// participant asserts its liveliness keeps its siblings of that
// participant alive, for readers of its own process as for the others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "eventually.h"
#include "loopback_participant.h"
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

// One participant of this process with writers of three topics, each read
// by a reader of the same participant: the asserting writer (by
// participant), a silent sibling by participant and a silent sibling by
// topic.  Leases of 300 ms.
class Siblings {
public:
    Siblings(int domain, const std::string &tag) {
        p_ = qolvtest::loopbackParticipant({domain, tag.c_str(), "[0-8]@127.0.0.1", true});
        if (p_ == nullptr) return;
        pub_ = DDS_DomainParticipant_create_publisher(p_, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        sub_ = DDS_DomainParticipant_create_subscriber(p_, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        asserting = endpoints("Asserting", DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS);
        byParticipant = endpoints("SiblingByParticipant", DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS);
        byTopic = endpoints("SiblingByTopic", DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS);
    }
    ~Siblings() {
        if (p_ == nullptr) return;
        DDS_DomainParticipant_delete_contained_entities(p_);
        DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p_);
    }
    Siblings(const Siblings &) = delete;
    Siblings &operator=(const Siblings &) = delete;

    struct Pair {
        DDS_DataWriter *writer = nullptr;
        DDS_DataReader *reader = nullptr;
    };
    bool made() const {
        return asserting.writer != nullptr && asserting.reader != nullptr && byParticipant.writer != nullptr &&
               byParticipant.reader != nullptr && byTopic.writer != nullptr && byTopic.reader != nullptr;
    }
    static DDS_ReturnCode_t write(const Pair &pair) {
        DDS_KeyedString s;
        s.key = const_cast<char *>("k1");
        s.value = const_cast<char *>("v1");
        return DDS_KeyedStringDataWriter_write(DDS_KeyedStringDataWriter_narrow(pair.writer), &s, &DDS_HANDLE_NIL);
    }
    static DDS_LivelinessChangedStatus livelinessOf(const Pair &pair) {
        DDS_LivelinessChangedStatus l;
        DDS_DataReader_get_liveliness_changed_status(pair.reader, &l);
        return l;
    }

    Pair asserting, byParticipant, byTopic;

private:
    Pair endpoints(const char *topicName, DDS_LivelinessQosPolicyKind kind) {
        Pair pair;
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(p_, topicName, DDS_KeyedStringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        if (pub_ == nullptr || sub_ == nullptr || topic == nullptr) return pair;
        DDS_DataWriterQos wq;
        DDS_DataWriterQos_initialize(&wq);
        DDS_Publisher_get_default_datawriter_qos(pub_, &wq);
        wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        wq.liveliness.kind = kind;
        wq.liveliness.lease_duration = {0, 300'000'000};
        pair.writer = DDS_Publisher_create_datawriter(pub_, topic, &wq, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&wq);
        pair.reader = DDS_Subscriber_create_datareader(sub_, DDS_Topic_as_topicdescription(topic),
                                                       &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        return pair;
    }

    DDS_DomainParticipant *p_ = nullptr;
    DDS_Publisher *pub_ = nullptr;
    DDS_Subscriber *sub_ = nullptr;
};

TEST(WireLiveliness, AWriterAssertedByItsParticipantKeepsItsSiblingsByParticipantAlive) {
    struct AssertingCase {
        const char *how;
        DDS_ReturnCode_t (*assertOnce)(const Siblings::Pair &);
    };
    const AssertingCase cases[] = {
        {"written", &Siblings::write},
        {"asserted", [](const Siblings::Pair &pair) { return DDS_DataWriter_assert_liveliness(pair.writer); }},
    };
    const int domain = 64 + getpid() % 100;
    const std::string tag = "qolv-liveliness-siblings-" + std::to_string(getpid());
    for (const AssertingCase &c : cases) {
        SCOPED_TRACE(c.how);
        Siblings s(domain, tag);
        ASSERT_TRUE(s.made());
        // A reader of another process watches the sibling by participant.
        Peer remote({"subscribe", "--domain", std::to_string(domain), "--tag", tag, "--reliable", "--topic",
                     "SiblingByParticipant"});
        ASSERT_TRUE(remote.waitFor("matched 1"));
        // Each writer alive at first by a sample of its own.
        for (const Siblings::Pair *pair : {&s.asserting, &s.byParticipant, &s.byTopic}) {
            ASSERT_EQ(Siblings::write(*pair), DDS_RETCODE_OK);
        }
        ASSERT_TRUE(remote.waitFor("alive 1"));
        // Then the first alone asserts, for three leases.
        const Clock::time_point until = Clock::now() + milliseconds(900);
        while (Clock::now() < until) {
            ASSERT_EQ(c.assertOnce(s.asserting), DDS_RETCODE_OK);
            std::this_thread::sleep_for(milliseconds(50));
        }
        struct Expected {
            const char *sibling;
            const Siblings::Pair *pair;
            bool staysAlive;
        };
        const Expected expected[] = {
            {"by participant", &s.byParticipant, true},
            {"by topic", &s.byTopic, false},
        };
        for (const Expected &e : expected) {
            SCOPED_TRACE(e.sibling);
            if (e.staysAlive) {
                const DDS_LivelinessChangedStatus l = Siblings::livelinessOf(*e.pair);
                EXPECT_EQ(l.alive_count, 1);
                EXPECT_EQ(l.not_alive_count, 0) << "its participant asserted it all along";
            } else {
                EXPECT_TRUE(qolvtest::eventually([&] { return Siblings::livelinessOf(*e.pair).not_alive_count == 1; }))
                    << "a sibling by topic asserts itself alone";
            }
        }
        EXPECT_EQ(Siblings::livelinessOf(s.asserting).not_alive_count, 0);
        EXPECT_FALSE(remote.waitFor("not-alive 1", milliseconds(0))) << "the reader of another process agrees";
    }
}

}  // namespace
