// A participant flooded with announcements of participants that do not
// exist: ten thousand of them, sent from a socket of this test to the
// participant's discovery port, each naming a socket of this test as the
// place to answer.  What the participant sends there stays within a bound
// that does not grow with the flood (its remote-participant limit holds),
// the limit is logged once, and afterwards a real participant of another
// process (the wire_peer program, on loopback only) still matches it and
// takes its samples.  Without a limit, the participants met anew are
// answered at a bounded rate, whatever their number.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "disc/wire_discovery.h"
#include "domain/domain_participant_impl.h"
#include "eventually.h"
#include "loopback_participant.h"
#include "mig/message_builder.h"
#include "mig/parameter_list.h"
#include "peer_process.h"
#include "test_support.h"
#include "loopback_locator.h"

namespace flood_wire_test {

using qolvtest::loopbackLocator;

constexpr int kFloodDomain = 83;
constexpr int kFakes = 10'000;
constexpr int kRemoteLimit = 16;
// What may reach the fakes' socket from the first fake until three seconds
// after the last: each of the (at most 2 x 16, as the first fakes' 2 s
// leases end within the window) participants let in hears one reply, the
// participant's initial announcements (5), and heartbeats of three
// built-in writers every 200 ms that nobody acknowledges (3 x 16 in the
// window): 2 x 16 x (1 + 5 + 48) = 1728, rounded up.
constexpr int kDatagramBound = 2000;

std::string floodTag() { return "qolv-flood-wire-test-" + std::to_string(getpid()); }

void limitRemoteParticipants(DDS_DomainParticipantQos *qos) {
    qos->resource_limits.remote_participant_allocation.initial_count = 4;
    qos->resource_limits.remote_participant_allocation.max_count = kRemoteLimit;
    qos->resource_limits.remote_participant_allocation.incremental_count = 4;
}

// The sequence number of the participant announcement a datagram carries
// (0: none).
int64_t announcementNumberOf(const uint8_t *d, size_t n) {
    size_t at = 20;
    while (at + 4 <= n) {
        const bool little = (d[at + 1] & 1) != 0;
        const size_t length = little ? size_t(d[at + 2] | d[at + 3] << 8) : size_t(d[at + 2] << 8 | d[at + 3]);
        if (d[at] == 0x15 && at + 4 + 20 <= n && d[at + 12] == 0x00 && d[at + 13] == 0x01 && d[at + 14] == 0x00 &&
            d[at + 15] == 0xc2) {
            uint32_t high = 0;
            uint32_t low = 0;
            for (int b = 0; b < 4; ++b) {
                const int shift = little ? 8 * b : 24 - 8 * b;
                high |= uint32_t(d[at + 16 + b]) << shift;
                low |= uint32_t(d[at + 20 + b]) << shift;
            }
            return int64_t(uint64_t(high) << 32 | low);
        }
        if (length == 0) break;
        at += 4 + length;
    }
    return 0;
}

// A UDP socket on 127.0.0.1 counting what arrives until it is stopped,
// and the participant announcements by their sequence numbers (one sent
// to many destinations counts once).
class CountingSocket {
public:
    CountingSocket() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int room = 8 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        const timeval tick{0, 20'000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        bound_ = bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        socklen_t size = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &size);
        port_ = ntohs(a.sin_port);
        reader_ = std::thread([this] {
            uint8_t buffer[65536];
            while (!stop_) {
                const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
                if (n <= 0) continue;
                ++count_;
                const int64_t sn = announcementNumberOf(buffer, size_t(n));
                std::lock_guard<std::mutex> lock(mutex_);
                if (sn != 0) announcements_.insert(sn);
            }
        });
    }
    ~CountingSocket() {
        stop_ = true;
        reader_.join();
        close(fd_);
    }
    bool bound() const { return bound_; }
    uint16_t port() const { return port_; }
    int count() const { return count_; }
    size_t announcements() {
        std::lock_guard<std::mutex> lock(mutex_);
        return announcements_.size();
    }
    void send(uint16_t to, const std::vector<uint8_t> &datagram) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(to);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }

private:
    int fd_ = -1;
    bool bound_ = false;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    std::mutex mutex_;
    std::set<int64_t> announcements_;
    std::thread reader_;
};

// The announcement of fake number n: every built-in endpoint, a lease of
// 2 s, and the counting socket as the only place it can be reached.
std::vector<uint8_t> fakeAnnouncement(int n, uint16_t answerPort) {
    const PRESGuid guid{0x5a5a0000u, uint32_t(getpid()), uint32_t(n + 1), zuv::mig::kEntityParticipant};
    std::vector<uint8_t> payload = {0x00, 0x03, 0x00, 0x00};
    zuv::mig::ParameterListWriter w(&payload);
    w.guid(zuv::mig::kPidParticipantGuid, guid);
    w.word(zuv::mig::kPidBuiltinEndpointSet,
           zuv::mig::kBuiltinParticipantAnnouncer | zuv::mig::kBuiltinParticipantDetector |
               zuv::mig::kBuiltinPublicationsAnnouncer | zuv::mig::kBuiltinPublicationsDetector |
               zuv::mig::kBuiltinSubscriptionsAnnouncer | zuv::mig::kBuiltinSubscriptionsDetector |
               zuv::mig::kBuiltinTopicsAnnouncer | zuv::mig::kBuiltinTopicsDetector);
    w.duration(zuv::mig::kPidParticipantLeaseDuration, 2, 0);
    w.word(zuv::mig::kPidDomainId, kFloodDomain);
    w.stringParameter(zuv::mig::kPidDomainTag, floodTag());
    w.locator(zuv::mig::kPidMetatrafficUnicastLocator, loopbackLocator(answerPort));
    w.locator(zuv::mig::kPidDefaultUnicastLocator, loopbackLocator(answerPort));
    w.sentinel();
    zuv::mig::MessageBuilder message(zuv::mig::prefixOf(guid), 65000);
    zuv::mig::DataOut d;
    d.writerId = zuv::mig::kEntitySpdpWriter;
    d.sequenceNumber = 1;
    d.payload = payload.data();
    d.payloadSize = uint32_t(payload.size());
    message.data(d);
    return message.flatten();
}

PRESGuid guidOf(DDS_DomainParticipant *p) {
    const DDS_InstanceHandle_t h = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(p));
    uint32_t words[4] = {};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) words[w] = words[w] << 8 | h.value[4 * w + b];
    }
    return PRESGuid{words[0], words[1], words[2], words[3]};
}

DDS_Long matchedReaders(DDS_DataWriter *writer) {
    DDS_PublicationMatchedStatus s{};
    DDS_DataWriter_get_publication_matched_status(writer, &s);
    return s.current_count;
}

TEST(DiscoveryFlood, TenThousandFakeParticipantsCauseBoundedTrafficAndARealPeerStillMatches) {
    qolvtest::LogCapture log;
    static const std::string tag = floodTag();
    DDS_DomainParticipant *p = qolvtest::loopbackParticipant({.domain = kFloodDomain,
                                                              .domainTag = tag.c_str(),
                                                              .tagSharedWithPeers = true,
                                                              .adjust = &limitRemoteParticipants});
    ASSERT_NE(p, nullptr);
    const PRESLocatorQosPolicy &meta = p->presentation.metatraffic_unicast_locators;
    ASSERT_GT(meta.count, 0);
    const uint16_t discoveryPort = uint16_t(meta.locator[0].port);
    const std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(guidOf(p));
    ASSERT_NE(wire, nullptr);

    {
        CountingSocket fakes;
        ASSERT_TRUE(fakes.bound());
        for (int n = 0; n < kFakes; ++n) {
            fakes.send(discoveryPort, fakeAnnouncement(n, fakes.port()));
            // A breath now and then, so that the participant's socket buffer
            // takes the flood rather than the kernel dropping most of it.
            if (n % 200 == 199) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Many announcements are seen (the others the kernel may drop).
        EXPECT_TRUE(qolvtest::eventually([&] { return wire->refusedParticipants() >= uint64_t(kFakes / 4); },
                                         std::chrono::milliseconds(10'000)));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const int sent = fakes.count();
        std::printf("datagrams to the fakes' socket: %d (bound %d), participants refused: %llu\n", sent, kDatagramBound,
                    static_cast<unsigned long long>(wire->refusedParticipants()));
        EXPECT_LE(sent, kDatagramBound);
        EXPECT_GT(sent, 0) << "the participants let in were answered";
        EXPECT_LE(wire->remoteParticipantCount(), size_t(kRemoteLimit));
    }
    EXPECT_EQ(log.count("remote_participant_allocation.max_count"), 1u) << "one line, not one per announcement";

    // The fakes' leases end; a real participant then takes their place.
    ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(p, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "AfterTheFlood", DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    DDS_DataWriterQos wq;
    DDS_DataWriterQos_initialize(&wq);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datawriter_qos(p, &wq), DDS_RETCODE_OK);
    wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_DataWriter *writer = DDS_DomainParticipant_create_datawriter(p, topic, &wq, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&wq);
    ASSERT_NE(writer, nullptr);
    qolvtest::PeerProcess peer(QOLVTEST_WIRE_PEER,
                               {"subscribe", "--domain", std::to_string(kFloodDomain), "--tag", tag, "--peer",
                                "[0-8]@127.0.0.1", "--topic", "AfterTheFlood", "--reliable", "--lease", "3"});
    ASSERT_TRUE(peer.waitFor("ready"));
    ASSERT_TRUE(
        qolvtest::eventually([&] { return matchedReaders(writer) == 1; },
                             std::chrono::duration_cast<std::chrono::milliseconds>(qolvtest::PeerProcess::kPatience)));
    ASSERT_EQ(DDS_KeyedStringDataWriter_write_string_w_key(DDS_KeyedStringDataWriter_narrow(writer), "k1", "v1",
                                                           &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);
    EXPECT_EQ(peer.waitFor("sample").value_or("none"), "sample k1 v1");
    EXPECT_EQ(peer.finish(), 0);

    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p),
              DDS_RETCODE_OK);
}

TEST(DiscoveryFlood, WithoutALimitParticipantsMetAnewAreAnsweredAtABoundedRate) {
    constexpr int kUnlimitedFakes = 1000;
    static const std::string tag = floodTag();
    DDS_DomainParticipant *p =
        qolvtest::loopbackParticipant({.domain = kFloodDomain, .domainTag = tag.c_str(), .tagSharedWithPeers = true});
    ASSERT_NE(p, nullptr);
    const uint16_t discoveryPort = uint16_t(p->presentation.metatraffic_unicast_locators.locator[0].port);
    const std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(guidOf(p));
    ASSERT_NE(wire, nullptr);
    {
        CountingSocket fakes;
        ASSERT_TRUE(fakes.bound());
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kUnlimitedFakes; ++n) {
            fakes.send(discoveryPort, fakeAnnouncement(kFakes + n, fakes.port()));
            if (n % 200 == 199) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Far more are met than the budget answers at once (the kernel may
        // drop some announcements, and the first leases may end meanwhile).
        EXPECT_TRUE(
            qolvtest::eventually([&] { return wire->heldBackReplies() >= 100u; }, std::chrono::milliseconds(10'000)));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Replies: the burst of 32 and 64 a second after it; the periodic
        // announcements (one number each, whatever their destinations):
        // the participant's first few.
        const double bound = 32 + 64 * seconds + 8;
        const size_t announcements = fakes.announcements();
        std::printf("announcements to the fakes' socket: %zu in %.1f s (bound %.0f), replies held back: %llu\n",
                    announcements, seconds, bound, static_cast<unsigned long long>(wire->heldBackReplies()));
        EXPECT_LE(double(announcements), bound);
    }
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p),
              DDS_RETCODE_OK);
}

}  // namespace flood_wire_test
