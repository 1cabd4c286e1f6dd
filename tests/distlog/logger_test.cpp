// The logger as another participant of the domain sees it: its messages
// by level, its filter, its identity, its middleware messages and its
// life cycle.
#include <string>

#include "logger_fixture.h"

namespace dltest {
namespace {

using DistLoggerLog = LoggerTest;

// The reader asks for durable data and exists before the logger, so neither message depends on how
// fast the two participants find each other.
TEST_F(DistLoggerLog, AnotherParticipantReadsTheMessagesWithTheLoggersIdentity) {
    DDS_DataReader *r = logReader();
    ASSERT_NE(r, nullptr);
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    ZUV_DL_DistLogger_warning(logger, "first");
    ZUV_DL_DistLogger_warning(logger, "second");

    const std::vector<LogSample> got = awaitLog(r, 2);
    ASSERT_EQ(got.size(), 2u);
    const auto [host, app] = guidIdentity(application);
    // Guards the comparisons below: with an identity of zero, a logger that left its ids unset
    // could pass.
    EXPECT_NE(host, 0);
    for (size_t i = 0; i < got.size(); ++i) {
        // 400 is the level of a warning. No category was given, and it arrives as an empty text.
        EXPECT_EQ(got[i].level, 400);
        EXPECT_EQ(got[i].category, "");
        // Identifiers start at 1 and go up by one per message: "first" has 1 and "second" has 2.
        EXPECT_EQ(got[i].messageId, DDS_LongLong(i + 1));
        EXPECT_EQ(got[i].hostId, host);
        EXPECT_EQ(got[i].appId, app);
    }
    EXPECT_EQ(got[0].message, "first");
    EXPECT_EQ(got[1].message, "second");
    // While a logger runs its options cannot be replaced, not even cleared.
    EXPECT_FALSE(ZUV_DL_DistLogger_setOptions(nullptr));
}

TEST_F(DistLoggerLog, TheFilterLevelKeepsLessSevereMessagesOff) {
    DDS_DataReader *r = logReader();
    // A lower number is more severe and the limit itself passes: with 400, the error at 300 and
    // the message at 400 go out, and the info at 600 does not.
    ZUV_DL_DistLogger *logger = start([](ZUV_DL_Options *o) { ZUV_DL_Options_setFilterLevel(o, 400); });
    ASSERT_NE(logger, nullptr);
    ZUV_DL_DistLogger_info(logger, "not published");
    ZUV_DL_DistLogger_error(logger, "published");
    ZUV_DL_DistLogger_log(logger, 400, "also published");

    const std::vector<LogSample> got = awaitLog(r, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, "published");
    EXPECT_EQ(got[0].level, 300);
    EXPECT_EQ(got[1].level, 400);
    // The info was logged before the other two, so nothing more may turn up once they have
    // arrived.
    EXPECT_TRUE(takeLog(r).empty());
}

TEST_F(DistLoggerLog, AFullQueueLosesTheNewestAndAHeadThatTimedOutIsRetried) {
    // A reader with room for one sample, which it does not take yet: the
    // second message's write times out until then.
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // Reliable with all samples kept means a full reader makes the writer wait, rather than
    // dropping an old sample to make room.
    qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    qos.resource_limits.max_samples = 1;
    // The limit per instance and the initial number may not exceed max_samples, so all three are
    // brought down to 1 together.
    qos.resource_limits.max_samples_per_instance = 1;
    qos.resource_limits.initial_samples = 1;
    DDS_DataReader *r = DDS_Subscriber_create_datareader(
        subscriber, DDS_Topic_as_topicdescription(topic(ZUV_DL_LOG_TOPIC_NAME, ZUV_DL_LOG_MESSAGE_TYPE_NAME)), &qos,
        nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    ASSERT_NE(r, nullptr);
    // With room for one message, the one waiting for its write is enough to fill the queue.
    ZUV_DL_DistLogger *logger = start([](ZUV_DL_Options *o) { ZUV_DL_Options_setQueueSize(o, 1); });
    ASSERT_NE(logger, nullptr);
    ZUV_DL_MessageQueue *queue = ZUV_DL_DistLogger_getMessageQueue();

    ZUV_DL_DistLogger_error(logger, "stored");
    // Waits until "stored" has left the queue. Otherwise the next push could find the single place
    // still taken and be dropped.
    ASSERT_TRUE(eventually([&] { return ZUV_DL_MessageQueue_getCount(queue) == 0; }));
    ZUV_DL_DistLogger_error(logger, "waits for room");
    ZUV_DL_DistLogger_error(logger, "lost");                      // the queue still holds the one waiting
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // more than one write time-out

    // Taking "stored" frees the reader's only place, so the write that timed out can succeed when
    // it is tried again.
    std::vector<LogSample> got = awaitLog(r, 2);
    ZUV_DL_DistLogger_error(logger, "after");
    for (LogSample &s : awaitLog(r, 1)) got.push_back(std::move(s));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].messageId, 1);
    EXPECT_EQ(got[1].messageId, 2);
    EXPECT_EQ(got[1].message, "waits for room");
    // Identifier 3 went to "lost", which was counted but not queued, so "after" is 4. A reader can
    // see from such a gap that messages were dropped.
    EXPECT_EQ(got[2].messageId, 4);
}

TEST_F(DistLoggerLog, LongTextsAreCutToTheirBounds) {
    DDS_DataReader *r = logReader();
    ZUV_DL_DistLogger *logger = start();
    ASSERT_NE(logger, nullptr);
    // Both texts are longer than their bounds: 5000 characters are cut to 4096, and the category's
    // 600 to 512. The beginning is kept and the message is still published.
    const std::string message(5000, 'm');
    const std::string category(600, 'c');
    ZUV_DL_DistLogger_logMessageWithLevelCategory(logger, 300, message.c_str(), category.c_str());

    const std::vector<LogSample> got = awaitLog(r, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, message.substr(0, 4096));
    EXPECT_EQ(got[0].category, category.substr(0, 512));
}

TEST_F(DistLoggerLog, EchoPrintsTheLevelAndTheMessage) {
    ZUV_DL_DistLogger *logger = start([](ZUV_DL_Options *o) { ZUV_DL_Options_setEchoToStdout(o, DDS_BOOLEAN_TRUE); });
    ASSERT_NE(logger, nullptr);
    // The capture starts after the logger does, so anything printed during the start is not part
    // of the comparison.
    testing::internal::CaptureStdout();
    ZUV_DL_DistLogger_info(logger, "hello");
    // An empty message prints no line, so the expected output holds just the one for "hello".
    ZUV_DL_DistLogger_info(logger, "");
    // Between the two colons is the place where printMessage puts its operation; here it is empty.
    // The output is compared right after the calls, so the echo must be written before they
    // return.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DL Info: : hello\n");
}

TEST_F(DistLoggerLog, MiddlewareMessagesArriveUnderTheLoggersCategory) {
    DDS_DataReader *r = logReader();
    ZUV_DL_DistLogger *logger =
        start([](ZUV_DL_Options *o) { ZUV_DL_Options_setLogInfrastructureMessages(o, DDS_BOOLEAN_TRUE); });
    ASSERT_NE(logger, nullptr);
    QOLV_Config_Logger *system = QOLV_Config_Logger_get_instance();
    QOLV_Config_Logger_error(system, "middleware trouble");

    std::vector<LogSample> got;
    // The middleware may log other messages of its own, so this waits for the text and not for a
    // number of samples.
    eventually([&] {
        for (LogSample &s : takeLog(r)) got.push_back(std::move(s));
        for (const LogSample &s : got) {
            // Searches for the text instead of comparing it, which allows for anything the
            // middleware puts around it.
            if (s.message.find("middleware trouble") != std::string::npos) return true;
        }
        return false;
    });
    // Without this flag the loop would pass even if the message had not arrived.
    bool found = false;
    for (const LogSample &s : got) {
        if (s.message.find("middleware trouble") == std::string::npos) continue;
        found = true;
        // An error of the middleware is given the same level as the logger's own error, 300.
        EXPECT_EQ(s.level, 300);
        EXPECT_EQ(s.category, ZUV_DL_INFRASTRUCTURE_CATEGORY);
    }
    EXPECT_TRUE(found);
}

TEST_F(DistLoggerLog, FinalizingRemovesTheLoggerButNotWhatTheApplicationOwns) {
    // The application's own log topic: the logger writes on it.
    ASSERT_EQ(ZUV_DL_LogMessageTypeSupport_register_type(application, ZUV_DL_LOG_MESSAGE_TYPE_NAME), DDS_RETCODE_OK);
    // Created before the logger starts, so the logger finds the topic in place and must not delete
    // it later as its own.
    DDS_Topic *own =
        DDS_DomainParticipant_create_topic(application, ZUV_DL_LOG_TOPIC_NAME, ZUV_DL_LOG_MESSAGE_TYPE_NAME,
                                           &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(own, nullptr);
    // Finalizing without a logger is not an error, which TearDown relies on after tests that clean
    // up themselves.
    EXPECT_EQ(ZUV_DL_DistLogger_finalizeInstance(), DDS_RETCODE_OK);  // none yet
    ZUV_DL_DistLogger *logger =
        start([](ZUV_DL_Options *o) { ZUV_DL_Options_setLogInfrastructureMessages(o, DDS_BOOLEAN_TRUE); });
    ASSERT_NE(logger, nullptr);
    QOLV_Config_Logger *system = QOLV_Config_Logger_get_instance();
    // Middleware messages reach the logger through an output device on the middleware's own
    // logger, so one is set while this option is on.
    EXPECT_NE(QOLV_Config_Logger_get_output_device(system), nullptr);
    EXPECT_TRUE(ZUV_DL_DistLogger_isDistLoggerRunning());

    EXPECT_EQ(ZUV_DL_DistLogger_finalizeInstance(), DDS_RETCODE_OK);
    EXPECT_FALSE(ZUV_DL_DistLogger_isDistLoggerRunning());
    // The device must be taken off again, or the middleware would go on writing to a logger that
    // is gone.
    EXPECT_EQ(QOLV_Config_Logger_get_output_device(system), nullptr);
    // The very same topic must still be found, not just one of the same name.
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(application, ZUV_DL_LOG_TOPIC_NAME),
              DDS_Topic_as_topicdescription(own));
    EXPECT_EQ(ZUV_DL_DistLogger_getOptions(), nullptr);

    // A later call builds a new logger.
    DDS_DataReader *r = logReader();
    logger = start();
    ASSERT_NE(logger, nullptr);
    ZUV_DL_DistLogger_error(logger, "again");
    const std::vector<LogSample> got = awaitLog(r, 1);
    ASSERT_EQ(got.size(), 1u);
    // The new logger counts from 1 again; identifiers do not run on from the one before.
    EXPECT_EQ(got[0].messageId, 1);
}

}  // namespace
}  // namespace dltest
