// What a participant's built-in discovery readers show of another
// participant of its domain, the failures of those queries, and the
// security query of a participant without security.
#include <gtest/gtest.h>

#include "participant_fixture.h"
#include "test_support.h"

namespace {

using parttest::ParticipantTest;
using parttest::Qos;

// Builds two participants of domain 0 from one QoS for each test, gives them endpoints on a topic
// and reads back what the first one's built-in readers have received. SetUp fills local and
// remote, addEndpoints puts writers and readers on either of them, and cache and protocol query
// local only, so that what happens on remote shows up as counts on local. lastWriter carries the
// newest writer to the tests that change or delete it. Counts are checked straight after the
// remote call without a wait, so the tests rely on the announcement having arrived by then.
constexpr DDS_UnsignedLong kParticipantReader = 0x000100c7u;
constexpr DDS_UnsignedLong kPublicationReader = 0x000003c7u;
// Passed as the oid that selects the built-in reader; the failure test looks for this value in the
// log as 0x000004C7.
constexpr DDS_UnsignedLong kSubscriptionReader = 0x000004c7u;

class DiscoveryStatusTest : public ParticipantTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the participants are created and torn down after they
        // are removed, so they live wholly inside its lifetime.
        ParticipantTest::SetUp();
        local = create(qos);
        remote = create(qos);
        // Checked only after both creations: a failure here skips the test body, but TearDown
        // still runs and removes whichever participant was made.
        ASSERT_NE(local, nullptr);
        ASSERT_NE(remote, nullptr);
    }
    void TearDown() override {
        for (DDS_DomainParticipant *p : {local, remote}) {
            if (p == nullptr) continue;
            // Topics, writers and readers have to go first, because a participant that still
            // contains entities cannot be deleted.
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(remove(p), DDS_RETCODE_OK);
        }
        ParticipantTest::TearDown();
    }
    // Returns null on failure, which the caller must check. A participant made here outside SetUp
    // is not known to TearDown and has to be removed by the test.
    DDS_DomainParticipant *create(const Qos &q) {
        return DDS_DomainParticipantFactory_create_participant(factory, 0, &q.value, nullptr, DDS_STATUS_MASK_NONE);
    }

    // The participant's endpoints on one topic: writers and readers.
    void addEndpoints(DDS_DomainParticipant *p, int writers, int readers) {
        // The topic name is fixed and the topic is created on each call, so a test calls this at
        // most once for each participant.
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "Announced", DDS_StringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        // A failed assertion leaves only this helper; the calling test carries on and fails at its
        // own checks.
        ASSERT_NE(topic, nullptr);
        for (int i = 0; i < writers; ++i) {
            DDS_DataWriter *w = DDS_DomainParticipant_create_datawriter(p, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                                        DDS_STATUS_MASK_NONE);
            ASSERT_NE(w, nullptr);
            // Holds the last writer made for whichever participant was served last, and keeps its
            // old value when writers is 0.
            lastWriter = w;
        }
        for (int i = 0; i < readers; ++i) {
            ASSERT_NE(
                DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(topic),
                                                        &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE),
                nullptr);
        }
    }

    // Uses EXPECT because ASSERT cannot leave a function that returns a value; after a failed
    // query the caller gets the status as the getter left it.
    DDS_DataReaderCacheStatus cache(bool publications) {
        DDS_DataReaderCacheStatus s = DDS_DataReaderCacheStatus_INITIALIZER;
        EXPECT_EQ(publications ? DDS_DomainParticipant_get_builtin_publication_reader_cache_statusI(local, &s)
                               : DDS_DomainParticipant_get_builtin_subscription_reader_cache_statusI(local, &s),
                  DDS_RETCODE_OK);
        return s;
    }
    // With clear set, the query also resets the change counters, so the next query counts from
    // this one.
    DDS_DataReaderProtocolStatus protocol(DDS_UnsignedLong oid, bool clear) {
        DDS_DataReaderProtocolStatus s = DDS_DataReaderProtocolStatus_INITIALIZER;
        EXPECT_EQ(DDS_DomainParticipant_get_builtin_discovery_reader_protocol_statusI(
                      local, &s, clear ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, oid),
                  DDS_RETCODE_OK);
        return s;
    }

    Qos qos;
    DDS_DomainParticipant *local = nullptr;
    DDS_DomainParticipant *remote = nullptr;
    DDS_DataWriter *lastWriter = nullptr;
};

TEST_F(DiscoveryStatusTest, TheCachesHoldTheOtherParticipantsEndpointsOnly) {
    addEndpoints(local, 3, 3);  // its own are not discovered
    // Remote has to come second: lastWriter then names its single writer, which is deleted through
    // remote below.
    addEndpoints(remote, 1, 2);
    const DDS_DataReaderCacheStatus publications = cache(true);
    // Local's three writers would make this 4 if they were counted too.
    EXPECT_EQ(publications.sample_count, 1);
    EXPECT_EQ(publications.alive_instance_count, 1);
    const DDS_DataReaderCacheStatus subscriptions = cache(false);
    // Remote's two readers alone; with local's own three it would be 5.
    EXPECT_EQ(subscriptions.sample_count, 2);
    EXPECT_EQ(subscriptions.alive_instance_count, 2);

    // A deleted writer leaves the cache; the peak stays.
    ASSERT_EQ(DDS_DomainParticipant_delete_datawriter(remote, lastWriter), DDS_RETCODE_OK);
    const DDS_DataReaderCacheStatus after = cache(true);
    EXPECT_EQ(after.sample_count, 0);
    EXPECT_EQ(after.sample_count_peak, 1);
    // Remote announced itself once, and creating or deleting its endpoints adds nothing to this
    // reader's count.
    EXPECT_EQ(protocol(kParticipantReader, false).received_sample_count, 1);
}

TEST_F(DiscoveryStatusTest, AnnouncementsAreCountedAndOnlyClearingResetsTheChange) {
    addEndpoints(remote, 1, 1);
    // Read without clearing, so this first announcement is still part of the change reported by
    // the next query.
    DDS_DataReaderProtocolStatus s = protocol(kPublicationReader, false);
    EXPECT_EQ(s.received_sample_count, 1);
    EXPECT_EQ(s.received_sample_count_change, 1);

    // A change of the writer's user data is announced again.
    DDS_DataWriterQos wqos;
    // The QoS has to be initialized before get_qos copies into it, and finalized once set_qos has
    // taken it.
    ASSERT_EQ(DDS_DataWriterQos_initialize(&wqos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriter_get_qos(lastWriter, &wqos), DDS_RETCODE_OK);
    // Length 1 with room for 1 makes the octet at index 0 exist before it is written.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&wqos.user_data.value, 1, 1));
    *DDS_OctetSeq_get_reference(&wqos.user_data.value, 0) = 7;
    ASSERT_EQ(DDS_DataWriter_set_qos(lastWriter, &wqos), DDS_RETCODE_OK);
    DDS_DataWriterQos_finalize(&wqos);
    // The clearing query returns the values from before the reset, so the change is still 2 here;
    // the query after it sees 0 while the total stays 2.
    s = protocol(kPublicationReader, true);
    EXPECT_EQ(s.received_sample_count, 2);
    EXPECT_EQ(s.received_sample_count_change, 2);
    s = protocol(kPublicationReader, false);
    EXPECT_EQ(s.received_sample_count, 2);
    EXPECT_EQ(s.received_sample_count_change, 0);

    // The writer's going is one more.
    ASSERT_EQ(DDS_DomainParticipant_delete_datawriter(remote, lastWriter), DDS_RETCODE_OK);
    EXPECT_EQ(protocol(kPublicationReader, false).received_sample_count, 3);
    // Only the one reader was announced here; the three publication announcements leave this count
    // alone.
    EXPECT_EQ(protocol(kSubscriptionReader, false).received_sample_count, 1);
}

TEST_F(DiscoveryStatusTest, FailuresAreReportedWithTheirOwnMessages) {
    DDS_DataReaderCacheStatus cacheStatus = DDS_DataReaderCacheStatus_INITIALIZER;
    DDS_DataReaderProtocolStatus protocolStatus = DDS_DataReaderProtocolStatus_INITIALIZER;
    using CacheGetter = DDS_ReturnCode_t (*)(DDS_DomainParticipant *, DDS_DataReaderCacheStatus *);
    // Both getters share a signature, so one loop puts them through the same checks.
    const CacheGetter cacheGetters[] = {DDS_DomainParticipant_get_builtin_publication_reader_cache_statusI,
                                        DDS_DomainParticipant_get_builtin_subscription_reader_cache_statusI};
    for (CacheGetter get : cacheGetters) {
        // A new capture for each getter, so messages of the first cannot satisfy the checks of the
        // second.
        qolvtest::LogCapture log;
        EXPECT_EQ(get(nullptr, &cacheStatus), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_EQ(get(local, nullptr), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("ERROR: Bad parameter: self"));
        EXPECT_TRUE(log.contains("ERROR: Bad parameter: status"));
    }
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_get_builtin_discovery_reader_protocol_statusI(
                      nullptr, &protocolStatus, DDS_BOOLEAN_FALSE, kPublicationReader),
                  DDS_RETCODE_BAD_PARAMETER);
        EXPECT_EQ(DDS_DomainParticipant_get_builtin_discovery_reader_protocol_statusI(local, nullptr, DDS_BOOLEAN_FALSE,
                                                                                      kPublicationReader),
                  DDS_RETCODE_BAD_PARAMETER);
        // The core's template, without the plain one's prefix.
        EXPECT_TRUE(log.contains("Bad parameter: self"));
        EXPECT_FALSE(log.contains("ERROR: Bad parameter"));
    }
    {
        qolvtest::LogCapture log;
        // This oid belongs to none of the built-in readers, which is reported as a general error
        // and not as a bad parameter.
        EXPECT_EQ(DDS_DomainParticipant_get_builtin_discovery_reader_protocol_statusI(local, &protocolStatus,
                                                                                      DDS_BOOLEAN_FALSE, 0x42u),
                  DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("invalid reader (OID: 0x00000042)"));
        EXPECT_TRUE(log.contains("Failed to get protocol status"));
    }

    // Without endpoint discovery there is no publication reader to ask.
    Qos participantOnly;
    // Assigned rather than added to the mask, so participant discovery is the only plugin left.
    participantOnly.value.discovery_config.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_SPDP;
    DDS_DomainParticipant *p = create(participantOnly);
    ASSERT_NE(p, nullptr);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_get_builtin_publication_reader_cache_statusI(p, &cacheStatus),
                  DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("built-in reader"));
        EXPECT_TRUE(log.contains("ERROR: Failed to get cache status"));
        // Here the oid itself is a valid one; the query fails because this participant has no such
        // reader.
        EXPECT_EQ(DDS_DomainParticipant_get_builtin_discovery_reader_protocol_statusI(
                      p, &protocolStatus, DDS_BOOLEAN_FALSE, kSubscriptionReader),
                  DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("built-in reader: (OID: 0x000004C7)"));
    }
    // TearDown covers local and remote only. This participant has no entities of its own, so it
    // can be removed directly.
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

TEST_F(DiscoveryStatusTest, SecurityIsOffWithoutASecurityPluginSet) {
    EXPECT_FALSE(DDS_DomainParticipant_isSecurityEnabled(local));
    qolvtest::LogCapture log;
    // The null participant gives the same answer as one without security, so only the log tells
    // the two cases apart.
    EXPECT_FALSE(DDS_DomainParticipant_isSecurityEnabled(nullptr));
    EXPECT_TRUE(log.contains("ERROR: Bad parameter: self"));
}

}  // namespace
