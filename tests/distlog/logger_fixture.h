// A logger started on a participant of the application, watched from a
// second participant of the domain that reads the log and State topics
// (reliable, durable, keeping everything).
#ifndef TESTS_DISTLOG_LOGGER_FIXTURE_H
#define TESTS_DISTLOG_LOGGER_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "distlog/distlog.h"
#include "eventually.h"

namespace dltest {

// A copy of one log message with strings of its own, so it can be kept after the reader's loan has
// been returned.
struct LogSample {
    DDS_Long hostId;
    DDS_Long appId;
    DDS_Long level;
    std::string category;
    std::string message;
    DDS_LongLong messageId;
};

// The same for the State topic: a copy that does not point into the loaned samples.
struct StateSample {
    DDS_Long hostId;
    DDS_Long appId;
    DDS_Long domainId;
    ZUV_DL_ADMIN_StateKind state;
    std::string applicationKind;
    DDS_Long filterLevel;
};

using qolvtest::eventually;

// The identity a logger on the participant has: the two first words of
// its GUID (its host and application ids are left to the middleware).
inline std::pair<DDS_Long, DDS_Long> guidIdentity(DDS_DomainParticipant *participant) {
    DDS_GUID_t guid = DDS_GUID_INITIALIZER;
    DDS_Entity_get_guid(DDS_DomainParticipant_as_entity(participant), &guid);
    auto word = [&guid](int at) {
        // Joins four bytes with the first as the highest: 1, 2, 3, 4 gives 0x01020304. The bytes
        // are widened to uint32_t before the shift, so a first byte of 128 or more does not run
        // into the sign bit of an int.
        return DDS_Long(uint32_t(guid.value[at]) << 24 | uint32_t(guid.value[at + 1]) << 16 |
                        uint32_t(guid.value[at + 2]) << 8 | uint32_t(guid.value[at + 3]));
    };
    // Bytes 0 to 3 make the host id and bytes 4 to 7 the application id, in the order of the
    // returned pair.
    return {word(0), word(4)};
}

// The logger runs on application and the readers on observer, so what a test reads has passed from
// one participant to the other. A test calls start for the logger, logReader or stateReader for a
// reader, and the await helpers to collect samples.
class LoggerTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so the members may be
    // null by then.
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        application = makeParticipant();
        observer = makeParticipant();
        ASSERT_NE(application, nullptr);
        ASSERT_NE(observer, nullptr);
        // A topic can be created only with a type name its participant knows, so both types are
        // registered on the observer before topic() needs them.
        ASSERT_EQ(ZUV_DL_LogMessageTypeSupport_register_type(observer, ZUV_DL_LOG_MESSAGE_TYPE_NAME), DDS_RETCODE_OK);
        ASSERT_EQ(ZUV_DL_ADMIN_StateTypeSupport_register_type(observer, ZUV_DL_STATE_TYPE_NAME), DDS_RETCODE_OK);
        subscriber = DDS_DomainParticipant_create_subscriber(observer, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        ASSERT_NE(subscriber, nullptr);
    }

    void TearDown() override {
        // The logger has to go before the participant it writes through. The call also succeeds
        // when the test started no logger or finalized it itself.
        EXPECT_EQ(ZUV_DL_DistLogger_finalizeInstance(), DDS_RETCODE_OK);
        // Drops the options the test set, so the next one does not inherit them. They are refused
        // while a logger runs, hence the place after the finalize call.
        EXPECT_TRUE(ZUV_DL_DistLogger_setOptions(nullptr));
        for (DDS_DomainParticipant *p : {observer, application}) {
            if (p == nullptr) continue;
            // A participant that still contains entities cannot be deleted, so its topics,
            // subscriber and readers go first.
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
    }

    // Both participants join domain 0, which is what lets them discover one another.
    DDS_DomainParticipant *makeParticipant() {
        return DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                               DDS_STATUS_MASK_NONE);
    }

    // The options every test starts from: the application's participant,
    // kind "app", no echo, no middleware messages; edit may change them.
    ZUV_DL_DistLogger *start(const std::function<void(ZUV_DL_Options *)> &edit = nullptr) {
        ZUV_DL_Options *options = ZUV_DL_Options_createDefault();
        EXPECT_NE(options, nullptr);
        EXPECT_EQ(ZUV_DL_Options_setDomainParticipant(options, application), DDS_RETCODE_OK);
        EXPECT_EQ(ZUV_DL_Options_setApplicationKind(options, "app"), DDS_RETCODE_OK);
        EXPECT_EQ(ZUV_DL_Options_setEchoToStdout(options, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
        EXPECT_EQ(ZUV_DL_Options_setLogInfrastructureMessages(options, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
        // The edit comes after the fixture's own settings, so a test can override them, as the
        // tests of echo and middleware messages do.
        if (edit) edit(options);
        // Fails if a logger is still running, so a test that starts a second one must finalize the
        // first. The record is deleted right after, and getInstance then works from what this call
        // has kept.
        EXPECT_TRUE(ZUV_DL_DistLogger_setOptions(options));
        ZUV_DL_Options_delete(options);
        return ZUV_DL_DistLogger_getInstance();
    }

    DDS_Topic *topic(const char *name, const char *type) {
        // Looks the topic up first, so a second reader on the same name shares the observer's
        // topic instead of trying to create it again.
        DDS_TopicDescription *found = DDS_DomainParticipant_lookup_topicdescription(observer, name);
        if (found != nullptr) return DDS_Topic_narrow(found);
        return DDS_DomainParticipant_create_topic(observer, name, type, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }

    DDS_DataReader *reader(const char *name, const char *type) {
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
        // Reliable and transient local are also what the logger's writers offer; a reader that
        // asked for more than the writer offers would not be matched.
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // Lets a reader still get messages written before it was matched, so a test need not wait
        // for discovery before it logs.
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        // With all samples kept, a slow poll does not lose earlier ones to later ones.
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataReader *r = DDS_Subscriber_create_datareader(
            subscriber, DDS_Topic_as_topicdescription(topic(name, type)), &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }
    DDS_DataReader *logReader() { return reader(ZUV_DL_LOG_TOPIC_NAME, ZUV_DL_LOG_MESSAGE_TYPE_NAME); }
    DDS_DataReader *stateReader() { return reader(ZUV_DL_STATE_TOPIC_NAME, ZUV_DL_STATE_TYPE_NAME); }

    // Takes what the reader holds now.
    static std::vector<LogSample> takeLog(DDS_DataReader *r) {
        std::vector<LogSample> out;
        ZUV_DL_LogMessageSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        auto *typed = ZUV_DL_LogMessageDataReader_narrow(r);
        // The sequences start empty and the length is unlimited, so the reader lends its samples.
        // When there is nothing to take, the result is not OK and the vector stays empty.
        if (ZUV_DL_LogMessageDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                             DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < ZUV_DL_LogMessageSeq_get_length(&data); ++i) {
                const ZUV_DL_LogMessage &m = *ZUV_DL_LogMessageSeq_get_reference(&data, i);
                out.push_back({m.hostAndAppId.rtps_host_id, m.hostAndAppId.rtps_app_id, m.level, m.category, m.message,
                               m.messageId});
            }
            // The loan goes back only after the texts have been copied into out.
            ZUV_DL_LogMessageDataReader_return_loan(typed, &data, &infos);
        }
        return out;
    }

    static std::vector<StateSample> takeStates(DDS_DataReader *r) {
        std::vector<StateSample> out;
        ZUV_DL_ADMIN_StateSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        auto *typed = ZUV_DL_ADMIN_StateDataReader_narrow(r);
        if (ZUV_DL_ADMIN_StateDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                              DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < ZUV_DL_ADMIN_StateSeq_get_length(&data); ++i) {
                // A sample may just tell that an instance was disposed or lost its writer. It then
                // carries no data, and its fields must not be read.
                if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
                const ZUV_DL_ADMIN_State &s = *ZUV_DL_ADMIN_StateSeq_get_reference(&data, i);
                out.push_back({s.hostAndAppId.rtps_host_id, s.hostAndAppId.rtps_app_id, s.administrationDomainId,
                               s.state, s.applicationKind, s.filterLevel});
            }
            ZUV_DL_ADMIN_StateDataReader_return_loan(typed, &data, &infos);
        }
        return out;
    }

    // Collects log samples until count arrived (or time runs out).
    static std::vector<LogSample> awaitLog(DDS_DataReader *r, size_t count) {
        std::vector<LogSample> all;
        // Each poll adds what has arrived since the last one. The outcome of the wait is not
        // passed on, so the caller has to check the size before using an index.
        eventually([&] {
            for (LogSample &s : takeLog(r)) all.push_back(std::move(s));
            // One take may bring several samples, so the result can hold more than count.
            return all.size() >= count;
        });
        return all;
    }

    static std::vector<StateSample> awaitStates(DDS_DataReader *r, size_t count) {
        std::vector<StateSample> all;
        // Works as awaitLog does, but samples without data are already left out by takeStates and
        // do not count.
        eventually([&] {
            for (StateSample &s : takeStates(r)) all.push_back(std::move(s));
            return all.size() >= count;
        });
        return all;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *application = nullptr;
    DDS_DomainParticipant *observer = nullptr;
    DDS_Subscriber *subscriber = nullptr;
};

}  // namespace dltest

#endif
