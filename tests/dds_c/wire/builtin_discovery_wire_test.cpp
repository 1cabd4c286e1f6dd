// The built-in discovery readers fed by discovery between processes: a
// participant of another process (the wire_peer program, on loopback
// only) and its reader reach this process's DCPSParticipant and
// DCPSSubscription readers as their announcements arrive, raising
// data-available before anyone reads, and are disposed once that process
// leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_sample_road.h"
#include "loopback_participant.h"
#include "peer_process.h"
#include "eventually.h"

namespace {

// Runs a single scenario in which each wait on the readers' status is followed by a take that
// empties them. The fixture owns the participant, and the test fills it in, looks up the two
// built-in readers and only then starts the peer process. Because the first takes remove the
// arrivals, the second wait and the second takes can concern only the departures. Instance handles
// saved from the first round tie the two together.
constexpr int kDomain = 59;

// The process id keeps runs that overlap on one machine from discovering each other. The peer has
// another id, so it is handed the finished string and does not build its own.
std::string builtinWireTag() { return "qolv-builtin-wire-test-" + std::to_string(getpid()); }

// The tag is static so that the pointer from c_str stays valid after this call returns.
DDS_DomainParticipant *loopbackParticipant() {
    static const std::string tag = builtinWireTag();
    return qolvtest::loopbackParticipant({.domain = kDomain, .domainTag = tag.c_str(), .tagSharedWithPeers = true});
}

// Discovery across processes is given the peer process's patience.
template <typename Condition>
bool eventually(Condition condition) {
    return qolvtest::eventually(
        condition, std::chrono::duration_cast<std::chrono::milliseconds>(qolvtest::PeerProcess::kPatience));
}

// Whether the reader has data available, asked without reading it.
bool dataAvailable(DDS_DataReader *r) {
    return (DDS_Entity_get_status_changes(DDS_DataReader_as_entity(r)) & DDS_DATA_AVAILABLE_STATUS) != 0;
}

// One sample taken: its information, and what see made of its data.
template <typename Sample, typename See>
std::vector<DDS_SampleInfo> takeAll(DDS_DataReader *reader, See &&see) {
    // Infos are copied out because the originals belong to the loan. A sample without valid data,
    // such as a disposal, is still in the result but never reaches see. Any return code but OK
    // gives an empty result.
    std::vector<DDS_SampleInfo> out;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const qolvtest::UntypedRead r = qolvtest::untypedReadOrTake(reader, &infos, {.take = true});
    if (r.rc == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < r.count; ++i) {
            const DDS_SampleInfo &info = *DDS_SampleInfoSeq_get_reference(&infos, i);
            out.push_back(info);
            if (info.valid_data) see(*static_cast<const Sample *>(r.received[i]));
        }
        // The loan goes back before infos is finalized, and what see was given must not be used
        // after this point.
        EXPECT_EQ(DDS_DataReader_return_loan_untypedI(reader, r.received, &infos), DDS_RETCODE_OK);
    }
    DDS_SampleInfoSeq_finalize(&infos);
    return out;
}

class BuiltinDiscoveryWire : public ::testing::Test {
protected:
    void TearDown() override {
        // Null when the test stopped before it had a participant.
        if (p == nullptr) return;
        // A participant that still contains entities refuses deletion, so they go first.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p),
                  DDS_RETCODE_OK);
    }
    DDS_DataReader *builtinReader(const char *topic) {
        return DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), topic);
    }

    DDS_DomainParticipant *p = nullptr;
};

TEST_F(BuiltinDiscoveryWire, AnotherProcessAndItsReaderRaiseDataAvailableAsTheyArriveAndAreDisposedWhenItLeaves) {
    p = loopbackParticipant();
    ASSERT_NE(p, nullptr);
    DDS_DataReader *participants = builtinReader("DCPSParticipant");
    DDS_DataReader *subscriptions = builtinReader("DCPSSubscription");
    ASSERT_NE(participants, nullptr);
    ASSERT_NE(subscriptions, nullptr);
    // This process has made no reader of its own, so nothing may show yet, and what comes later
    // must be the peer's.
    EXPECT_TRUE(takeAll<DDS_SubscriptionBuiltinTopicData>(subscriptions, [](const auto &) {}).empty());

    qolvtest::PeerProcess peer(QOLVTEST_WIRE_PEER,
                               {"subscribe", "--domain", std::to_string(kDomain), "--tag", builtinWireTag(), "--peer",
                                "[0-8]@127.0.0.1", "--topic", "WireBuiltin"});
    ASSERT_TRUE(peer.waitFor("ready"));
    // Nobody reads the readers meanwhile: the announcements themselves
    // fill them.
    ASSERT_TRUE(eventually([&] { return dataAvailable(participants) && dataAvailable(subscriptions); }));

    std::vector<DDS_BuiltinTopicKey_t> participantKeys;
    const auto arrived = takeAll<DDS_ParticipantBuiltinTopicData>(
        participants, [&](const DDS_ParticipantBuiltinTopicData &d) { participantKeys.push_back(d.key); });
    // Exactly one key also means that this process's own participant is not among the samples.
    ASSERT_EQ(participantKeys.size(), 1u);
    std::vector<std::string> topics;
    DDS_BuiltinTopicKey_t owner{};
    const auto subscribed =
        takeAll<DDS_SubscriptionBuiltinTopicData>(subscriptions, [&](const DDS_SubscriptionBuiltinTopicData &d) {
            topics.emplace_back(d.topic_name);
            EXPECT_STREQ(d.type_name, DDS_KeyedStringTYPENAME);
            owner = d.participant_key;
        });
    ASSERT_EQ(topics, std::vector<std::string>{"WireBuiltin"});
    // The subscription names its participant by key, which must be the key just seen in the
    // participant reader.
    EXPECT_EQ(std::memcmp(&owner, &participantKeys[0], sizeof owner), 0);

    EXPECT_EQ(peer.finish(), 0);  // its participant leaves
    ASSERT_TRUE(eventually([&] { return dataAvailable(participants) && dataAvailable(subscriptions); }));
    const auto left = takeAll<DDS_ParticipantBuiltinTopicData>(participants, [](const auto &) {});
    // The arrival was taken earlier, so the one sample left is the disposal.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    // Same handle as on arrival: the instance that was announced is the one disposed, not a new
    // one.
    EXPECT_TRUE(DDS_InstanceHandle_equals(&left[0].instance_handle, &arrived[0].instance_handle));
    const auto unsubscribed = takeAll<DDS_SubscriptionBuiltinTopicData>(subscriptions, [](const auto &) {});
    ASSERT_EQ(unsubscribed.size(), 1u);
    EXPECT_EQ(unsubscribed[0].instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&unsubscribed[0].instance_handle, &subscribed[0].instance_handle));
}

}  // namespace
