// Monitoring between processes: the bundled monitoring library of another
// process (the wire_peer program, on loopback only) publishes the metrics
// of that process's entities to a collector of this process in the
// monitoring domain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "dds_c/dds_c.h"
#include "eventually.h"
#include "loopback_participant.h"
#include "peer_process.h"

namespace {

// The watched entities live in this domain, while their metrics travel in the monitoring domain
// below. The collector joins only the latter, so what it learns comes through the library.
constexpr int kApplicationDomain = 77;
constexpr int kMonitoringDomain = 78;

// Starts the peer, sets up a keyed string reader as collector and polls it until a sample reports
// the match of a writer in the peer.
TEST(MonitoringBetweenProcesses, ALibraryInAnotherProcessPublishesItsWritersMatchToACollectorHere) {
    const std::string tag = "qolv-monitoring-wire-test-" + std::to_string(getpid());
    qolvtest::PeerProcess peer(QOLVTEST_WIRE_PEER,
                               {"monitor", "--domain", std::to_string(kApplicationDomain), "--monitoring-domain",
                                std::to_string(kMonitoringDomain), "--tag", tag});
    const std::optional<std::string> guid = peer.waitFor("guid ");
    ASSERT_TRUE(guid.has_value());
    // Skips "guid " and keeps 24 hex digits, the 12 octets that all entities of one participant
    // share.
    const std::string prefix = guid->substr(5, 24);

    qolvtest::LoopbackOptions options;
    options.domain = kMonitoringDomain;
    options.domainTag = tag.c_str();
    options.tagSharedWithPeers = true;
    DDS_DomainParticipant *collector = qolvtest::loopbackParticipant(options);
    ASSERT_NE(collector, nullptr);
    // The type is registered under the same name that the topic is created with; otherwise the
    // topic could not be created.
    ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(collector, "dds::monitoring::Periodic"), DDS_RETCODE_OK);
    DDS_Topic *topic =
        DDS_DomainParticipant_create_topic(collector, "DCPSPeriodicStatusMonitoring", "dds::monitoring::Periodic",
                                           &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    DDS_KeyedStringDataReader *periodic = DDS_KeyedStringDataReader_narrow(DDS_DomainParticipant_create_datareader(
        collector, DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
    ASSERT_NE(periodic, nullptr);

    // The peer's writer of "Watched" matched its reader: the library says so.
    auto matchedWriterShown = [&] {
        bool shown = false;
        DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_KeyedStringDataReader_take(periodic, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
                const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&samples, i);
                // Key and value are tested for null before the strings are built, since a
                // std::string must not be made from a null pointer.
                if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data || s->key == nullptr ||
                    s->value == nullptr) {
                    continue;
                }
                const std::string key = s->key;
                const std::string value = s->value;
                // Searching backwards from position 0 can match only at the start, so this asks
                // whether the key begins with the peer's prefix. All three conditions must hold in
                // the same sample.
                shown = shown || (key.rfind(prefix, 0) == 0 &&
                                  value.find("\"metric\":\"DDS_PublicationMatchedStatus\"") != std::string::npos &&
                                  value.find("\"current_count\":1") != std::string::npos);
            }
            // Key and value were copied into strings, so nothing refers to the samples any more.
            DDS_KeyedStringDataReader_return_loan(periodic, &samples, &infos);
        }
        return shown;
    };
    bool seen = false;
    EXPECT_TRUE(
        qolvtest::eventually([&] { return seen = seen || matchedWriterShown(); },
                             std::chrono::duration_cast<std::chrono::milliseconds>(qolvtest::PeerProcess::kPatience)));

    // The topic and reader must be gone before the participant can be deleted.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(collector), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), collector),
              DDS_RETCODE_OK);
}

}  // namespace
