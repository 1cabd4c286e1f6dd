// Entities of a participant as monitoring resources: registered when
// monitoring is enabled or when they are enabled, read through their
// forwarders, paused before they are deleted, never walked while they go.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "dds_c/dds_c_builtin_type_registration.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_publication_status.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/entity_impl.h"
#include "monitoring/monitoring_collect.h"
#include "monitoring/monitoring_metric_groups.h"
#include "monitoring_fixture.h"
#include "test_support.h"

namespace {

using qolvtest::MonitoringTest;

// A participant with a topic, a writer and a reader on it, made before
// monitoring is switched on.
class MonitoredEntities : public MonitoringTest {
protected:
    // Creates parents before their children and registers the type before the topic that names it.
    // A failed assertion ends the setup early, which is why the teardown checks participant_ for
    // null.
    void SetUp() override {
        MonitoringTest::SetUp();
        participant_ = DDS_DomainParticipantFactory_create_participant(factory_, 0, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                       nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant_, nullptr);
        ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(participant_, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
        topic_ = DDS_DomainParticipant_create_topic(participant_, "Watched", DDS_KeyedStringTYPENAME,
                                                    &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        publisher_ = DDS_DomainParticipant_create_publisher(participant_, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                            DDS_STATUS_MASK_NONE);
        subscriber_ = DDS_DomainParticipant_create_subscriber(participant_, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                              DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic_, nullptr);
        ASSERT_NE(publisher_, nullptr);
        ASSERT_NE(subscriber_, nullptr);
        writer_ = DDS_Publisher_create_datawriter(publisher_, topic_, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
        reader_ = DDS_Subscriber_create_datareader(subscriber_, DDS_Topic_as_topicdescription(topic_),
                                                   &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(writer_, nullptr);
        ASSERT_NE(reader_, nullptr);
    }
    // Undoes the setup from the inside out: contained entities, the participant, then the base
    // fixture that provides factory_. Pausing is allowed again first, because some tests leave it
    // refused and the deletions would then fail.
    void TearDown() override {
        fake_.pauseAnswer = true;
        if (participant_ != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant_), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory_, participant_), DDS_RETCODE_OK);
        }
        MonitoringTest::TearDown();
    }
    // Returns a copy, so a handle taken before a deletion or a disable can still be compared
    // afterwards.
    static ZUV_MonitoringResourceHandle handleOf(DDS_Entity *entity) { return entity->monitoring_resource_handle; }
    // Counts how often the class was handed a resource of this kind.
    size_t registered(DDS_UnsignedLong resourceClass) const {
        return static_cast<size_t>(std::count(fake_.classes.begin(), fake_.classes.end(), resourceClass));
    }
    // The forwarder the class was handed for the entity.
    const ZUV_MonitoringResourceForwarder *forwarderOf(DDS_Entity *entity) const {
        // entities and forwarders run in parallel, so the index of the entity is also that of its
        // forwarder. Returns null when the entity was not registered.
        for (size_t i = 0; i < fake_.entities.size(); ++i) {
            if (fake_.entities[i] == entity) return fake_.forwarders[i];
        }
        return nullptr;
    }

    DDS_DomainParticipant *participant_ = nullptr;
    DDS_Topic *topic_ = nullptr;
    DDS_Publisher *publisher_ = nullptr;
    DDS_Subscriber *subscriber_ = nullptr;
    DDS_DataWriter *writer_ = nullptr;
    DDS_DataReader *reader_ = nullptr;
};

TEST_F(MonitoredEntities, EnablingMonitoringRegistersEverythingThatExists) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    for (DDS_UnsignedLong resourceClass :
         {ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT, ZUV_MONITORING_RESOURCE_CLASS_TOPIC,
          ZUV_MONITORING_RESOURCE_CLASS_PUBLISHER, ZUV_MONITORING_RESOURCE_CLASS_SUBSCRIBER,
          ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER, ZUV_MONITORING_RESOURCE_CLASS_DATAREADER}) {
        // Exactly one of each kind: a missing entity fails this, and so does one registered twice.
        EXPECT_EQ(registered(resourceClass), 1u) << std::hex << resourceClass;
    }
    // The topic is registered under its own name.
    EXPECT_NE(std::find(fake_.asserted.begin(), fake_.asserted.end(), "Watched"), fake_.asserted.end());
    for (DDS_Entity *entity : {DDS_DomainParticipant_as_entity(participant_), DDS_Topic_as_entity(topic_),
                               DDS_DataWriter_as_entity(writer_), DDS_DataReader_as_entity(reader_)}) {
        const ZUV_MonitoringResourceHandle h = handleOf(entity);
        EXPECT_TRUE(ZUV_MonitoringResourceHandle_is_usable(&h));
    }
}

TEST_F(MonitoredEntities, EntitiesEnabledWhileMonitoringIsOnRegisterThemselves) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    // Enabling has already registered the fixture's writer, so the test compares with the count
    // taken here.
    const size_t writers = registered(ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER);
    DDS_DataWriter *another =
        DDS_Publisher_create_datawriter(publisher_, topic_, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(registered(ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER), writers + 1);
    const ZUV_MonitoringResourceHandle h = handleOf(DDS_DataWriter_as_entity(another));
    EXPECT_TRUE(ZUV_MonitoringResourceHandle_is_usable(&h));
}

TEST_F(MonitoredEntities, TheWriterForwarderReadsItsMatchAndRefusesUnknownGroups) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    const ZUV_MonitoringResourceForwarder *forwarder = forwarderOf(DDS_DataWriter_as_entity(writer_));
    ASSERT_NE(forwarder, nullptr);
    ASSERT_NE(forwarder->return_metric_group_function, nullptr);
    void *group = nullptr;
    DDS_Long current = 0;
    // The match between writer and reader may take a while, so this asks up to 100 times with 20
    // ms between, about two seconds in all. Each group obtained is handed back before the next
    // request.
    for (int i = 0; i < 100 && current != 1; ++i) {
        ASSERT_TRUE(forwarder->get_metric_group_function(&group, DDS_DataWriter_as_entity(writer_), 5));
        current = static_cast<DDS_PublicationMatchedStatus *>(group)->current_count;
        EXPECT_TRUE(forwarder->return_metric_group_function(group, 5));
        if (current != 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(current, 1);
    // Groups 7 and 8 are plain strings, the topic's name and its type name, whereas group 5 is a
    // status structure. The caller has to know the type for each index, since the group arrives as
    // a void pointer.
    ASSERT_TRUE(forwarder->get_metric_group_function(&group, DDS_DataWriter_as_entity(writer_), 7));
    EXPECT_STREQ(static_cast<const char *>(group), "Watched");
    ASSERT_TRUE(forwarder->get_metric_group_function(&group, DDS_DataWriter_as_entity(writer_), 8));
    EXPECT_STREQ(static_cast<const char *>(group), DDS_KeyedStringTYPENAME);
    // Returning a null group is accepted and reports success.
    EXPECT_TRUE(forwarder->return_metric_group_function(nullptr, 5));

    struct Case {
        ZUV_MonitoringGetMetricGroupFunction get;
        DDS_Entity *entity;
        DDS_UnsignedLong index;
    };
    // An index has a meaning only together with its kind of entity: 1 is refused for a publisher
    // here, yet a participant answers it with its domain id in the next test.
    const Case refused[] = {
        {ZUV_Monitoring_getDataWriterMetricGroup, DDS_DataWriter_as_entity(writer_), 4},
        {ZUV_Monitoring_getDataReaderMetricGroup, DDS_DataReader_as_entity(reader_), 6},
        {ZUV_Monitoring_getPublisherMetricGroup, DDS_Publisher_as_entity(publisher_), 1},
    };
    for (const Case &c : refused) {
        qolvtest::LogCapture log;
        EXPECT_FALSE(c.get(&group, c.entity, c.index)) << c.index;
        EXPECT_TRUE(log.contains("Unknown metricGroupIndex")) << c.index;
    }
}

// Calls the function directly, without enabling monitoring. A rate needs the difference between
// two readings, so the first call only stores one and returns false.
TEST_F(MonitoredEntities, TransportUtilisationNeedsTwoReadingsAndGivesTheRatePerSecond) {
    DDS_Entity *entity = DDS_DomainParticipant_as_entity(participant_);
    void *group = nullptr;
    EXPECT_FALSE(ZUV_Monitoring_getDomainParticipantMetricGroup(&group, entity, 24)) << "first reading";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(ZUV_Monitoring_getDomainParticipantMetricGroup(&group, entity, 24));
    const auto *u = static_cast<const ZUV_MonitoringTransportUtilization *>(group);
    EXPECT_GE(u->periodMs, 30u);
    // The count is scaled from the measured period to a second: 6 in 30 ms would give 6 * 1000 /
    // 30 = 200. The period is taken from the result because the sleep may last longer than 30 ms.
    EXPECT_FLOAT_EQ(u->rate[0], static_cast<float>(static_cast<double>(u->count) * 1000.0 / u->periodMs));
    EXPECT_EQ(u->rate[0], u->rate[2]);
    // Each group keeps its own previous reading.
    EXPECT_FALSE(ZUV_Monitoring_getDomainParticipantMetricGroup(&group, entity, 42));
    ASSERT_TRUE(ZUV_Monitoring_getDomainParticipantMetricGroup(&group, entity, 1));
    EXPECT_EQ(*static_cast<const DDS_DomainId_t *>(group), 0);
}

TEST_F(MonitoredEntities, PublishersUnderANilOrStaleParentAreNotRegistered) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    // Taken under the first enable. The second one installs a class under a new generation, so
    // this handle no longer belongs to the current class and must not be used as a parent.
    const ZUV_MonitoringResourceHandle stale = handleOf(DDS_DomainParticipant_as_entity(participant_));
    ZUV_Monitoring_disable();
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    // Read after the second enable, which registers the existing entities itself; an earlier count
    // would include those.
    const size_t before = fake_.asserted.size();
    // Skipping the publisher is not an error: both calls return true, and the unchanged count
    // shows that nothing was registered.
    EXPECT_TRUE(ZUV_Monitoring_collectPublisherEntities(publisher_, DDS_BOOLEAN_FALSE, stale));
    EXPECT_TRUE(
        ZUV_Monitoring_collectPublisherEntities(publisher_, DDS_BOOLEAN_FALSE, ZUV_MONITORING_RESOURCE_HANDLE_NIL));
    EXPECT_EQ(fake_.asserted.size(), before);
}

TEST_F(MonitoredEntities, APublisherWhoseMetricsCannotBePausedStays) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    // The writer goes first, so that the refused pause is what stops the deletion below and not a
    // remaining child.
    ASSERT_EQ(DDS_Publisher_delete_contained_entities(publisher_), DDS_RETCODE_OK);
    fake_.pauseAnswer = false;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant_, publisher_), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("Resource could not be paused"));
    }
    // The resource must still be there after the refusal, because the publisher lives on and its
    // deletion can be tried again.
    EXPECT_TRUE(fake_.deleted.empty());
    fake_.pauseAnswer = true;
    // Copied before the deletion, since the entity that holds the handle must not be read
    // afterwards.
    const ZUV_MonitoringResourceHandle h = handleOf(DDS_Publisher_as_entity(publisher_));
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant_, publisher_), DDS_RETCODE_OK);
    EXPECT_EQ(fake_.deleted, std::vector<void *>{h.resource});
}

TEST_F(MonitoredEntities, DeletingContainedEntitiesPausesTheChildrenFirstAndKeepsThemWhenRefused) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    struct Case {
        const char *name;
        DDS_Entity *entity;
        // A std::function, because the lambdas capture this and so cannot become plain function
        // pointers.
        std::function<DDS_ReturnCode_t()> deleteContained;
    };
    // The participant comes last: deleting what it contains also deletes the publisher and the
    // subscriber that the first two rows need.
    const Case cases[] = {
        {"publisher", DDS_Publisher_as_entity(publisher_),
         [this] { return DDS_Publisher_delete_contained_entities(publisher_); }},
        {"subscriber", DDS_Subscriber_as_entity(subscriber_),
         [this] { return DDS_Subscriber_delete_contained_entities(subscriber_); }},
        {"participant", DDS_DomainParticipant_as_entity(participant_),
         [this] { return DDS_DomainParticipant_delete_contained_entities(participant_); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *resource = handleOf(c.entity).resource;
        // With the pause refused, the children of exactly this resource were asked to pause and
        // none were deleted. The second attempt succeeds and reports one deletion for the parent,
        // not one per child.
        fake_.pauseAnswer = false;
        fake_.childrenPaused.clear();
        fake_.childrenDeleted.clear();
        EXPECT_EQ(c.deleteContained(), DDS_RETCODE_ERROR);
        EXPECT_EQ(fake_.childrenPaused, std::vector<void *>{resource});
        EXPECT_TRUE(fake_.childrenDeleted.empty());
        fake_.pauseAnswer = true;
        EXPECT_EQ(c.deleteContained(), DDS_RETCODE_OK);
        EXPECT_EQ(fake_.childrenDeleted, std::vector<void *>{resource});
    }
}

TEST_F(MonitoredEntities, ARefusedPauseKeepsThePublishersWriters) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    fake_.pauseAnswer = false;
    EXPECT_EQ(DDS_Publisher_delete_contained_entities(publisher_), DDS_RETCODE_ERROR);
    // The error code alone would not show whether the writer was lost, so the publisher is asked
    // for its writers; the fixture's one must still be there.
    DDS_DataWriterSeq writers = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_Publisher_get_all_datawriters(publisher_, &writers), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriterSeq_get_length(&writers), 1);
    DDS_DataWriterSeq_finalize(&writers);
}

// Monitoring switched on and off while another thread makes and deletes
// publishers with a writer each: the collect of every switch-on walks
// none that is being deleted (the sanitizers watch the walks), and each
// deletion goes through.
TEST_F(MonitoredEntities, SwitchingMonitoringOnWalksNoPublisherBeingDeleted) {
    // done tells the churning thread to stop, and ended tells the main thread that it has stopped,
    // possibly early. Both threads use them without a lock, hence the atomics.
    std::atomic<bool> done{false}, ended{false};
    std::atomic<int> rounds{0};
    // One round of making and deleting, writer before publisher. A failed ASSERT here leaves just
    // this lambda, so the loop below also looks for a fatal failure before it starts another
    // round.
    auto churnOnce = [&] {
        DDS_Publisher *p = DDS_DomainParticipant_create_publisher(participant_, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                                  DDS_STATUS_MASK_NONE);
        ASSERT_NE(p, nullptr);
        DDS_DataWriter *w =
            DDS_Publisher_create_datawriter(p, topic_, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(DDS_Publisher_delete_datawriter(p, w), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DomainParticipant_delete_publisher(participant_, p), DDS_RETCODE_OK);
        ++rounds;
    };
    std::thread churn([&] {
        while (!done.load() && !::testing::Test::HasFatalFailure()) churnOnce();
        // Set on either way out of the loop. Without it, the main thread would wait forever for a
        // first round that had failed.
        ended = true;
    });
    while (rounds.load() == 0 && !ended.load()) std::this_thread::yield();
    for (int i = 0; i < 100 && !ended.load(); ++i) {
        // Uses ADD_FAILURE and break where an ASSERT would return from the test with the thread
        // still running; destroying a joinable std::thread terminates the program.
        if (!ZUV_Monitoring_enable(factory_)) {
            ADD_FAILURE() << "enable " << i;
            break;
        }
        ZUV_Monitoring_disable();
    }
    // The flag has to be set before the join, or the thread would keep going and the join would
    // not return. The locals it captured by reference stay alive until then.
    done = true;
    churn.join();
    EXPECT_FALSE(HasFatalFailure());
    // Only the fixture's publisher may be left; a higher count would mean that a deletion had not
    // gone through.
    DDS_PublisherSeq publishers = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_publishers(participant_, &publishers), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_PublisherSeq_get_length(&publishers), 1);
    DDS_PublisherSeq_finalize(&publishers);
}

}  // namespace
