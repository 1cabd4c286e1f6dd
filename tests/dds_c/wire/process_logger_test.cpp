// The distributed logger between processes: a logger in another process
// (the wire_peer program, on loopback only) publishes its errors and its
// State to a reader of this process, and this process's remote
// administration request changes that logger's filter level, which its
// next State and the messages it lets through show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "distlog/distlog.h"
#include "eventually.h"
#include "loopback_participant.h"
#include "peer_process.h"

namespace {

// Handed to the peer as --domain and used by LoggerTool, so that both sides meet.
constexpr int kLoggerDomain = 76;

// The process id separates test runs that share a machine.
std::string loggerTag() { return "qolv-logger-wire-test-" + std::to_string(getpid()); }

// Calls the condition again and again until it holds or the peer's patience runs out, and returns
// whether it held. Conditions that take samples must remember what they took, since the next call
// will not see it again.
template <typename Condition>
bool withinPatience(Condition condition) {
    return qolvtest::eventually(
        condition, std::chrono::duration_cast<std::chrono::milliseconds>(qolvtest::PeerProcess::kPatience));
}

// The tool of this process: readers of the log and State topics (reliable,
// durable, keeping everything) and a writer of administration requests.
class LoggerTool {
public:
    // Leaves ok false on every failure instead of throwing, so a test must check ok before it uses
    // the tool. The types are registered first because creating a topic needs its type name to be
    // known.
    explicit LoggerTool(const std::string &tag) {
        qolvtest::LoopbackOptions options;
        options.domain = kLoggerDomain;
        options.domainTag = tag.c_str();
        options.tagSharedWithPeers = true;
        participant = qolvtest::loopbackParticipant(options);
        if (participant == nullptr) return;
        ok = ZUV_DL_LogMessageTypeSupport_register_type(participant, ZUV_DL_LOG_MESSAGE_TYPE_NAME) == DDS_RETCODE_OK &&
             ZUV_DL_ADMIN_StateTypeSupport_register_type(participant, ZUV_DL_STATE_TYPE_NAME) == DDS_RETCODE_OK &&
             ZUV_DL_ADMIN_CommandRequestTypeSupport_register_type(participant, ZUV_DL_COMMAND_REQUEST_TYPE_NAME) ==
                 DDS_RETCODE_OK;
        DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                             nullptr, DDS_STATUS_MASK_NONE);
        DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT,
                                                                          nullptr, DDS_STATUS_MASK_NONE);
        if (!ok || subscriber == nullptr || publisher == nullptr) {
            ok = false;
            return;
        }
        log = durableReader(subscriber, ZUV_DL_LOG_TOPIC_NAME, ZUV_DL_LOG_MESSAGE_TYPE_NAME);
        states = durableReader(subscriber, ZUV_DL_STATE_TOPIC_NAME, ZUV_DL_STATE_TYPE_NAME);
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // Together with reliability this lets a request written before the logger's reader is
        // matched still reach that reader, provided it asks for durable data too.
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        requests = ZUV_DL_ADMIN_CommandRequestDataWriter_narrow(DDS_Publisher_create_datawriter(
            publisher, topicOf(ZUV_DL_COMMAND_REQUEST_TOPIC_NAME, ZUV_DL_COMMAND_REQUEST_TYPE_NAME), &qos, nullptr,
            DDS_STATUS_MASK_NONE));
        DDS_DataWriterQos_finalize(&qos);
        // One null among the three makes the whole tool unusable, so the methods need no null
        // checks of their own.
        ok = log != nullptr && states != nullptr && requests != nullptr;
    }
    // Deleting the contained entities also removes the topics, readers and writer made in the
    // constructor, and must come before the participant itself. A failed expectation does not stop
    // the second deletion.
    ~LoggerTool() {
        if (participant == nullptr) return;
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(
            DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
            DDS_RETCODE_OK);
    }
    // Two tools holding one participant would both delete it.
    LoggerTool(const LoggerTool &) = delete;
    LoggerTool &operator=(const LoggerTool &) = delete;

    // The messages taken until one says text (all of them, in order).
    std::vector<std::string> messagesUntil(const std::string &text) {
        // Lives outside the polled condition, so messages from several takes add up in order. Each
        // call of the method starts empty and returns only what no earlier call has taken.
        std::vector<std::string> all;
        // The result is not looked at: after a timeout the caller gets whatever came, and its
        // comparison with the expected list shows the difference.
        withinPatience([&] {
            ZUV_DL_LogMessageSeq data = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            auto *typed = ZUV_DL_LogMessageDataReader_narrow(log);
            if (ZUV_DL_LogMessageDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                 DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
                for (DDS_Long i = 0; i < ZUV_DL_LogMessageSeq_get_length(&data); ++i) {
                    if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
                        // Copies the text, because the sample goes back to the reader with the
                        // loan.
                        all.emplace_back(ZUV_DL_LogMessageSeq_get_reference(&data, i)->message);
                    }
                }
                ZUV_DL_LogMessageDataReader_return_loan(typed, &data, &infos);
            }
            // Only the last message is compared, after the whole batch has been collected, so
            // messages in front of the awaited one stay in the result for the caller to see.
            return !all.empty() && all.back() == text;
        });
        return all;
    }

    // Whether a State of the logger with the filter level came.
    bool stateWithLevel(DDS_Long level) {
        // Each poll takes all waiting States and looks for the level among them. A State once
        // taken is gone, so a later call cannot be satisfied by one that an earlier call consumed.
        return withinPatience([&] {
            bool seen = false;
            ZUV_DL_ADMIN_StateSeq data = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            auto *typed = ZUV_DL_ADMIN_StateDataReader_narrow(states);
            if (ZUV_DL_ADMIN_StateDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                  DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
                for (DDS_Long i = 0; i < ZUV_DL_ADMIN_StateSeq_get_length(&data); ++i) {
                    // The level is read only from samples with valid data; the others carry no
                    // State.
                    seen = seen || (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data &&
                                    ZUV_DL_ADMIN_StateSeq_get_reference(&data, i)->filterLevel == level);
                }
                ZUV_DL_ADMIN_StateDataReader_return_loan(typed, &data, &infos);
            }
            return seen;
        });
    }

    // Returns whether the write was accepted, not whether the logger obeyed. For that the caller
    // waits with stateWithLevel.
    bool setFilterLevel(DDS_Long host, DDS_Long app, DDS_Long level) {
        ZUV_DL_ADMIN_CommandRequest request;
        ZUV_DL_ADMIN_CommandRequest_initialize(&request);
        // Names the one logger that is meant, by the two ids the peer printed in its identity
        // line.
        request.targetHostAndAppId = {host, app};
        request.originatorHostAndAppId = {77, 88};
        request.invocation = 1;
        const DDS_Long kind = ZUV_DL_SET_LOG_LEVEL;
        // Copies the bytes so that the discriminator is set whatever its declared type is; that
        // type must not be wider than DDS_Long.
        std::memcpy(&request.command._d, &kind, sizeof request.command._d);
        // The union member has to be the one that the discriminator selects, since only that one
        // is sent.
        request.command._u.filterLevel = level;
        // With a nil handle the writer works out the instance from the key fields itself.
        const bool written =
            ZUV_DL_ADMIN_CommandRequestDataWriter_write(requests, &request, &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
        ZUV_DL_ADMIN_CommandRequest_finalize(&request);
        return written;
    }

    DDS_DomainParticipant *participant = nullptr;
    bool ok = false;

private:
    // The topic belongs to the participant and goes with its contained entities; no caller deletes
    // it.
    DDS_Topic *topicOf(const char *name, const char *type) {
        return DDS_DomainParticipant_create_topic(participant, name, type, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
    // The logger is started before the tool exists, so a volatile reader could miss its first
    // State. Transient local durability asks for what was published earlier, and keeping all
    // history stops newer samples from pushing out unread ones.
    DDS_DataReader *durableReader(DDS_Subscriber *subscriber, const char *name, const char *type) {
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_Topic *topic = topicOf(name, type);
        // A failed topic gives a null reader, which the constructor turns into ok being false.
        DDS_DataReader *r = topic == nullptr
                                ? nullptr
                                : DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                                                   &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }

    DDS_DataReader *log = nullptr;
    DDS_DataReader *states = nullptr;
    ZUV_DL_ADMIN_CommandRequestDataWriter *requests = nullptr;
};

// Follows one logger through two filter levels: an error passes at the first, then a request
// lowers the level, and a warning is held back while the next error still arrives.
TEST(DistributedLoggerBetweenProcesses, ItsErrorsReachAReaderHereAndARequestFromHereChangesItsFilterLevel) {
    const std::string tag = loggerTag();
    qolvtest::PeerProcess peer(QOLVTEST_WIRE_PEER, {"log", "--domain", std::to_string(kLoggerDomain), "--tag", tag});
    const std::optional<std::string> identity = peer.waitFor("identity ");
    ASSERT_TRUE(identity.has_value());
    DDS_Long host = 0;
    DDS_Long app = 0;
    // Skips the nine characters of "identity ", so "identity 12 34" gives host 12 and app 34.
    std::istringstream(identity->substr(9)) >> host >> app;
    LoggerTool tool(tag);
    ASSERT_TRUE(tool.ok);
    // Seeing this State also proves that the two processes have found each other before anything
    // is logged.
    ASSERT_TRUE(tool.stateWithLevel(600)) << "the logger's first State";

    peer.tell("e");
    ASSERT_TRUE(peer.waitFor("logged 1"));
    // Compares the whole list, so any other message in front of the error would fail the test.
    EXPECT_EQ(tool.messagesUntil("error 1"), std::vector<std::string>{"error 1"});

    ASSERT_TRUE(tool.setFilterLevel(host, app, 300));
    // Has to come before the warning is asked for, or the peer might log it while the old level is
    // still in force.
    ASSERT_TRUE(tool.stateWithLevel(300)) << "the State after the request";
    // Warnings are kept back from now on; errors still go.
    peer.tell("w");
    ASSERT_TRUE(peer.waitFor("logged 2"));
    // The error doubles as an end mark. The peer's counter covers both kinds, so the warning would
    // be number 2 and would arrive ahead of error 3 if it had been let through.
    peer.tell("e");
    ASSERT_TRUE(peer.waitFor("logged 3"));
    EXPECT_EQ(tool.messagesUntil("error 3"), std::vector<std::string>{"error 3"});
}

}  // namespace
