// Status changes reach the monitoring class as event metrics: pushed from
// the listener thread with a converted copy of the status, while the
// class may read the same entity (no lock of the endpoint is held), and
// not at all once monitoring is off.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "dds_c/dds_c_builtin_type_registration.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datareader_status.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_publication_status.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/entity_impl.h"
#include "monitoring_fixture.h"
#include "publication/datawriter_impl.h"
#include "qolvcore/pres_monitoring.h"
#include "qolvcore/pres_status.h"
#include "subscription/datareader_impl.h"

namespace {

using qolvtest::MonitoringTest;

// What the class was pushed, taken on the listener thread.
struct Pushed {
    void *resource;
    DDS_UnsignedLong group;
    DDS_Long currentCount;
    DDS_Long readBack;  // the writer's count read inside the push
};

std::mutex g_mutex;
std::vector<Pushed> g_pushed;
// The writer a push reads back, until the test lets it go: a push still
// running holds it, so the writer is never read once its deletion began.
std::mutex g_writerMutex;
DDS_DataWriter *g_writer = nullptr;

DDS_Boolean recordPush(ZUV_MonitoringClass *, void *group, void *resource, DDS_UnsignedLong index) {
    Pushed p{resource, index, -1, -1};
    std::unique_lock<std::mutex> writerLock(g_writerMutex);
    if (index == 5 && g_writer != nullptr) {
        p.currentCount = static_cast<DDS_PublicationMatchedStatus *>(group)->current_count;
        // Reading the writer takes its status lock: a push made under
        // that lock would never get here.
        DDS_PublicationMatchedStatus status = DDS_PublicationMatchedStatus_INITIALIZER;
        if (DDS_DataWriter_get_publication_matched_status(g_writer, &status) == DDS_RETCODE_OK) {
            p.readBack = status.current_count;
        }
    } else if (index == 7) {
        p.currentCount = static_cast<DDS_SubscriptionMatchedStatus *>(group)->current_count;
    }
    writerLock.unlock();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pushed.push_back(p);
    return DDS_BOOLEAN_TRUE;
}

class MonitoringEventHook : public MonitoringTest {
protected:
    void SetUp() override {
        MonitoringTest::SetUp();
        fake_.base.push_event_metric = recordPush;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_pushed.clear();
        }
        participant_ = DDS_DomainParticipantFactory_create_participant(factory_, 0, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                       nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant_, nullptr);
        ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(participant_, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
        topic_ = DDS_DomainParticipant_create_topic(participant_, "Evented", DDS_KeyedStringTYPENAME,
                                                    &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        publisher_ = DDS_DomainParticipant_create_publisher(participant_, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                            DDS_STATUS_MASK_NONE);
        subscriber_ = DDS_DomainParticipant_create_subscriber(participant_, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                              DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic_, nullptr);
        writer_ = DDS_Publisher_create_datawriter(publisher_, topic_, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
        ASSERT_NE(writer_, nullptr);
        std::lock_guard<std::mutex> lock(g_writerMutex);
        g_writer = writer_;
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(g_writerMutex);
            g_writer = nullptr;
        }
        if (participant_ != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant_), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory_, participant_), DDS_RETCODE_OK);
        }
        MonitoringTest::TearDown();
    }
    void createReader() {
        reader_ = DDS_Subscriber_create_datareader(subscriber_, DDS_Topic_as_topicdescription(topic_),
                                                   &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(reader_, nullptr);
    }
    // The first push of the group for the resource (with that current
    // count unless it is -1), waiting up to 5 s.
    bool waitForPush(void *resource, DDS_UnsignedLong group, Pushed *out, DDS_Long count = -1) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> lock(g_mutex);
                for (const Pushed &p : g_pushed) {
                    if (p.resource == resource && p.group == group && (count < 0 || p.currentCount == count)) {
                        *out = p;
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    size_t pushCount() {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_pushed.size();
    }
    static void *resourceOf(DDS_Entity *entity) { return entity->monitoring_resource_handle.resource; }

    DDS_DomainParticipant *participant_ = nullptr;
    DDS_Topic *topic_ = nullptr;
    DDS_Publisher *publisher_ = nullptr;
    DDS_Subscriber *subscriber_ = nullptr;
    DDS_DataWriter *writer_ = nullptr;
    DDS_DataReader *reader_ = nullptr;
};

TEST_F(MonitoringEventHook, AMatchReachesTheClassAsEventsOfWriterAndReaderWhileTheClassReadsTheWriter) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    EXPECT_NE(PRESMonitoring_getPushEventMetricFunction(), nullptr);
    createReader();

    Pushed writerEvent{};
    ASSERT_TRUE(waitForPush(resourceOf(DDS_DataWriter_as_entity(writer_)), 5, &writerEvent));
    EXPECT_EQ(writerEvent.currentCount, 1);
    EXPECT_EQ(writerEvent.readBack, 1);
    // The reader's own first match may come before it is registered; a
    // second writer changes it again.
    ASSERT_NE(
        DDS_Publisher_create_datawriter(publisher_, topic_, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE),
        nullptr);
    Pushed readerEvent{};
    EXPECT_TRUE(waitForPush(resourceOf(DDS_DataReader_as_entity(reader_)), 7, &readerEvent, 2));
}

TEST_F(MonitoringEventHook, AnUnmatchIsPushedEvenWhenNobodyReadTheMatchBefore) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    createReader();
    Pushed first{};
    void *writerResource = resourceOf(DDS_DataWriter_as_entity(writer_));
    ASSERT_TRUE(waitForPush(writerResource, 5, &first));

    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_pushed.clear();
    }
    ASSERT_EQ(DDS_Subscriber_delete_datareader(subscriber_, reader_), DDS_RETCODE_OK);
    reader_ = nullptr;
    Pushed dropped{};
    ASSERT_TRUE(waitForPush(writerResource, 5, &dropped));
    EXPECT_EQ(dropped.currentCount, 0);
}

TEST_F(MonitoringEventHook, NothingIsPushedOnceMonitoringIsOff) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    ZUV_Monitoring_disable();
    EXPECT_EQ(PRESMonitoring_getPushEventMetricFunction(), nullptr);
    createReader();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pushCount(), 0u);
}

TEST_F(MonitoringEventHook, UnknownGroupsAndUnregisteredEntitiesPushNothing) {
    createReader();
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    void *writer = writer_->presentation_writer;
    void *reader = reader_->presentation_reader;
    PRESPublicationMatchStatus status{};
    status.currentCount = 1;
    struct Case {
        void *core;
        DDS_UnsignedLong resourceClass;
        DDS_UnsignedLong group;
    };
    // Index 4 of a writer and 6 of a reader are no event groups; a class
    // that is no topic, writer or reader is ignored.
    const Case refused[] = {{writer, ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER, 4},
                            {reader, ZUV_MONITORING_RESOURCE_CLASS_DATAREADER, 6},
                            {writer, ZUV_MONITORING_RESOURCE_CLASS_PUBLISHER, 5}};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the match's own events
    const size_t before = pushCount();
    for (const Case &c : refused) ZUV_Monitoring_pushEventMetricToDds(&status, c.core, c.resourceClass, c.group);
    EXPECT_EQ(pushCount(), before);

    // A writer whose handle is nil is dropped; a registered one is pushed.
    DDS_Entity *entity = DDS_DataWriter_as_entity(writer_);
    const ZUV_MonitoringResourceHandle saved = entity->monitoring_resource_handle;
    entity->monitoring_resource_handle = ZUV_MONITORING_RESOURCE_HANDLE_NIL;
    ZUV_Monitoring_pushEventMetricToDds(&status, writer, ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER, 5);
    EXPECT_EQ(pushCount(), before);
    entity->monitoring_resource_handle = saved;
    ZUV_Monitoring_pushEventMetricToDds(&status, writer, ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER, 5);
    EXPECT_EQ(pushCount(), before + 1);
}

}  // namespace
