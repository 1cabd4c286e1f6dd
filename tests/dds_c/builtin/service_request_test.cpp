// Service requests: the request type (its key, its octets on the wire,
// its trip through CDR), the channel forwarder's table, the registration
// that switches the channel on, and the reader listener that copies each
// request into the built-in "DDSServiceRequest" reader and dispatches it
// to the core.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "builtin/builtin_registry.h"
#include "builtin/service_request_channel.h"
#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_topic_query.h"
#include "qolvcore/result.h"
#include "test_support.h"

namespace {

// Owns one request for the length of a scope: the constructors initialize it and the destructor
// finalizes it. Copying is deleted because two owners of the same body sequence would both
// finalize it.
struct RequestSample {
    DDS_ServiceRequest value = DDS_SERVICE_REQUEST_DEFAULT;
    RequestSample() { EXPECT_TRUE(DDS_ServiceRequest_initialize(&value)); }
    // A topic query's body is its query data: the text goes in as its
    // topic name.
    RequestSample(DDS_Long id, DDS_Octet guidTail, const std::string &body) : RequestSample() {
        // The service id and the 16-octet instance id together form the key. Setting just the last
        // octet of the id is enough to tell instances apart, so two samples built with the same id
        // and the same tail belong to one instance whatever their bodies hold.
        value.service_id = id;
        value.instance_id.value[15] = guidTail;
        if (id == DDS_TOPIC_QUERY_SERVICE_REQUEST_ID) {
            DDS_TopicQueryData data = DDS_TOPIC_QUERY_DATA_DEFAULT;
            EXPECT_TRUE(DDS_TopicQueryData_initialize(&data));
            // The selection is a copy of the select-all constant, so finalizing data below works
            // on its own members. The forwarder test later sees this choice as the filter "1 = 1".
            EXPECT_TRUE(
                DDS_TopicQuerySelection_copy(&data.topic_query_selection, &DDS_TOPIC_QUERY_SELECTION_SELECT_ALL));
            EXPECT_NE(DDS_String_replace(&data.topic_name, body.c_str()), nullptr);
            EXPECT_TRUE(DDS_TopicQueryHelper_topic_query_to_octet_seq(&data, &value.request_body));
            DDS_TopicQueryData_finalize(&data);
            // Returns here because the body is already the encoded query; falling through would
            // overwrite it with the plain text.
            return;
        }
        // Other services take the text as raw octets without a terminating zero: "abc" becomes a
        // body of length 3, which is the count the wire test looks for.
        EXPECT_TRUE(DDS_OctetSeq_from_array(&value.request_body, reinterpret_cast<const DDS_Octet *>(body.data()),
                                            DDS_Long(body.size())));
    }
    ~RequestSample() { DDS_ServiceRequest_finalize(&value); }
    RequestSample(const RequestSample &) = delete;
    RequestSample &operator=(const RequestSample &) = delete;
};

// Reverses what the RequestSample constructor does, so a test can compare a received request with
// the text it wrote. For a topic query the body is decoded and its topic name returned; a body
// that does not decode gives an empty string.
std::string bodyOf(const DDS_ServiceRequest &r) {
    std::string out;
    if (r.service_id == DDS_TOPIC_QUERY_SERVICE_REQUEST_ID) {
        DDS_TopicQueryData data = DDS_TOPIC_QUERY_DATA_DEFAULT;
        EXPECT_TRUE(DDS_TopicQueryData_initialize(&data));
        // The name is copied into out before data is finalized, since finalizing releases the
        // string that topic_name points to.
        if (DDS_TopicQueryHelper_topic_query_data_from_service_request(&data, &r)) out = data.topic_name;
        DDS_TopicQueryData_finalize(&data);
        return out;
    }
    for (DDS_Long i = 0; i < DDS_OctetSeq_get_length(&r.request_body); ++i)
        out.push_back(char(*DDS_OctetSeq_get_reference(&r.request_body, i)));
    return out;
}

// Serializes in two calls: with a null buffer the first call only reports the size needed, and the
// second fills a vector of that size. A failure in either call gives an empty vector, which a
// caller notices by checking the size.
std::vector<unsigned char> serialized(const DDS_ServiceRequest &r) {
    DDS_UnsignedLong length = 0;
    if (DDS_ServiceRequestTypeSupport_serialize_data_to_cdr_buffer(nullptr, &length, &r) != DDS_RETCODE_OK) return {};
    std::vector<unsigned char> out(length);
    if (DDS_ServiceRequestTypeSupport_serialize_data_to_cdr_buffer(reinterpret_cast<char *>(out.data()), &length, &r) !=
        DDS_RETCODE_OK)
        return {};
    // The second call takes length as the buffer's capacity and may set it to the octets really
    // used, so the vector is cut to that.
    out.resize(length);
    return out;
}

TEST(ServiceRequest, ServiceIdsAndNamesAreTheExportedOnes) {
    const DDS_Long ids[] = {DDS_UNKNOWN_SERVICE_REQUEST_ID,
                            DDS_TOPIC_QUERY_SERVICE_REQUEST_ID,
                            DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID,
                            DDS_INSTANCE_STATE_SERVICE_REQUEST_ID,
                            DDS_MONITORING_LIBRARY_COMMAND_SERVICE_REQUEST_ID,
                            DDS_MONITORING_LIBRARY_REPLY_SERVICE_REQUEST_ID};
    // Each constant has to equal its position in the array, 0 for the unknown service up to 5 for
    // the monitoring library reply. These numbers travel on the wire in service_id, so renumbering
    // them would break the exchange with other participants.
    for (DDS_Long i = 0; i < 6; ++i) EXPECT_EQ(ids[i], i);
    EXPECT_STREQ(DDS_ServiceRequestTYPENAME, "DDS_ServiceRequest");
    EXPECT_STREQ(DDS_ServiceRequestTypeSupport_get_type_name(), "DDS_ServiceRequest");
    EXPECT_STREQ(DDS_SERVICE_REQUEST_TYPE_NAME, "DDS_ServiceRequest");
}

// Checks the type code's members, their order and their key flags. The type code spells the name
// with "::", while the name the type is registered under has an underscore, so the two strings are
// not interchangeable.
TEST(ServiceRequest, TypeIsKeyedByServiceAndInstance) {
    DDS_TypeCode *tc = DDS_ServiceRequest_get_typecode();
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(DDS_ServiceRequestTypeSupport_get_typecode(), tc);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_STREQ(DDS_TypeCode_name(tc, &ex), "DDS::ServiceRequest");
    ASSERT_EQ(DDS_TypeCode_member_count(tc, &ex), 3u);
    const char *names[] = {"service_id", "instance_id", "request_body"};
    // The body is not part of the key. A later request with the same service and instance id
    // therefore updates the same instance instead of starting a new one, and a dispose needs no
    // matching body. Several channel tests below depend on this.
    const bool keys[] = {true, true, false};
    for (DDS_UnsignedLong i = 0; i < 3; ++i) {
        EXPECT_STREQ(DDS_TypeCode_member_name(tc, i, &ex), names[i]);
        EXPECT_EQ(DDS_TypeCode_is_member_key(tc, i, &ex) != 0, keys[i]) << names[i];
    }
    // The plugin states separately that the type is keyed, and this has to agree with the key
    // flags of the type code.
    EXPECT_EQ(DDS_ServiceRequestPlugin_get_key_kind(), PRES_TYPEPLUGIN_USER_KEY);
}

TEST(ServiceRequest, FreshRequestIsTheDefault) {
    RequestSample r;
    EXPECT_EQ(r.value.service_id, 0);
    const DDS_GUID_t zero = DDS_GUID_INITIALIZER;
    EXPECT_EQ(std::memcmp(r.value.instance_id.value, zero.value, 16), 0);
    EXPECT_EQ(DDS_OctetSeq_get_length(&r.value.request_body), 0);
    // A maximum of 0 as well as a length of 0 shows that a fresh request has reserved no room for
    // a body.
    EXPECT_EQ(DDS_OctetSeq_get_maximum(&r.value.request_body), 0);
}

// Pins the layout octet by octet: 0 to 3 the encapsulation header, 4 to 7 the service id, 8 to 23
// the instance id, 24 to 27 the body length, and the body from 28 on. With the three octets of
// "abc" that makes 31, and the size check is a lower bound so that trailing padding is allowed.
TEST(ServiceRequest, WireFormIsIdThenGuidThenCountedBody) {
    RequestSample r(DDS_INSTANCE_STATE_SERVICE_REQUEST_ID, 0xc7, "abc");
    r.value.instance_id.value[0] = 0x01;
    const std::vector<unsigned char> octets = serialized(r.value);
    ASSERT_GE(octets.size(), 31u);
    // The second header octet tells the byte order, 1 for little endian and 0 for big endian. The
    // test accepts either, so it holds on hosts of both kinds.
    const bool little = octets[1] == 0x01;
    ASSERT_EQ(octets[0], 0x00);
    ASSERT_TRUE(octets[1] == 0x00 || little);
    // The id and the length have the same expected octets by coincidence of the sample: the
    // instance state service is number 3 and "abc" has three octets.
    const std::vector<unsigned char> id =
        little ? std::vector<unsigned char>{3, 0, 0, 0} : std::vector<unsigned char>{0, 0, 0, 3};
    const std::vector<unsigned char> length =
        little ? std::vector<unsigned char>{3, 0, 0, 0} : std::vector<unsigned char>{0, 0, 0, 3};
    EXPECT_EQ(std::vector<unsigned char>(octets.begin() + 4, octets.begin() + 8), id);
    // Octets 8 and 23 are the first and last of the instance id. The differing values 0x01 and
    // 0xc7 show that the id is written in array order and is not swapped with the byte order.
    EXPECT_EQ(octets[8], 0x01);
    EXPECT_EQ(octets[23], 0xc7);
    EXPECT_EQ(std::vector<unsigned char>(octets.begin() + 24, octets.begin() + 28), length);
    EXPECT_EQ(std::string(octets.begin() + 28, octets.begin() + 31), "abc");

    // Reads the same octets back into a fresh request, so the writing and reading sides are
    // checked against each other as well as against the fixed layout.
    RequestSample back;
    ASSERT_EQ(DDS_ServiceRequestTypeSupport_deserialize_data_from_cdr_buffer(
                  &back.value, reinterpret_cast<const char *>(octets.data()), DDS_UnsignedLong(octets.size())),
              DDS_RETCODE_OK);
    EXPECT_EQ(back.value.service_id, DDS_INSTANCE_STATE_SERVICE_REQUEST_ID);
    EXPECT_EQ(back.value.instance_id.value[15], 0xc7);
    EXPECT_EQ(bodyOf(back.value), "abc");
}

TEST(ServiceRequest, CopyIsDeepAndTextNamesTheMembers) {
    RequestSample a(DDS_INSTANCE_STATE_SERVICE_REQUEST_ID, 9, "body");
    RequestSample b;
    ASSERT_TRUE(DDS_ServiceRequest_copy(&b.value, &a.value));
    *DDS_OctetSeq_get_reference(&a.value.request_body, 0) = 'X';
    // The first octet of the source was overwritten after the copy. A copy that shared the buffer
    // would now read "Xody".
    EXPECT_EQ(bodyOf(b.value), "body");
    EXPECT_EQ(b.value.service_id, 3);

    const DDS_PrintFormatProperty format = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    DDS_UnsignedLong size = 0;
    // As with serialization, a null buffer asks for the size first, and the second call writes the
    // text into a string of that size.
    ASSERT_EQ(DDS_ServiceRequestTypeSupport_data_to_string(&b.value, nullptr, &size, &format), DDS_RETCODE_OK);
    std::string text(size, '\0');
    ASSERT_EQ(DDS_ServiceRequestTypeSupport_data_to_string(&b.value, text.data(), &size, &format), DDS_RETCODE_OK);
    // Looks just for the member names, so a change in the print format's layout does not break the
    // test.
    for (const char *member : {"service_id", "instance_id", "request_body"})
        EXPECT_NE(text.find(member), std::string::npos) << member;
    EXPECT_EQ(DDS_ServiceRequestTypeSupport_data_to_string(nullptr, nullptr, &size, &format),
              DDS_RETCODE_BAD_PARAMETER);
}

// ---- the forwarder ----

TEST(BuiltinChannelForwarder, RefusesWhatNoChannelConvertsWithItsMessage) {
    // The forwarder is a table of function entries, called here directly with no participant
    // behind them. Each case names a service id, a channel or an entry that has no conversion, and
    // expects both a failure result and a particular log message.
    const PRESBuiltinChannelForwarder &f = DDS_BUILTIN_CHANNEL_FORWARDER;
    const char *sr = DDS_SERVICE_REQUEST_TOPIC_NAME;
    const char *gm = DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME;
    void *record = nullptr;
    // Its address gives the entries a sample pointer that is not null, so a refusal cannot be put
    // down to a missing sample.
    int dummy = 0;
    // The entries report success in different ways, some by a pointer and some by an integer, so
    // each lambda turns its result into a bool. The logged texts are matched as written, including
    // the spelling "service-id" in one message and "service ID" in others.
    struct Case {
        const char *name;
        std::function<bool()> call;  // true when the entry succeeded
        const char *logged;
    } cases[] = {
        {"create id 1", [&] { return f.createSample(sr, 1, nullptr, nullptr) != nullptr; },
         "Unexpected service ID (1)."},
        {"create id 4", [&] { return f.createSample(sr, 4, nullptr, nullptr) != nullptr; },
         "Unexpected service ID (4)."},
        {"delete id 1", [&] { return f.deleteSample(sr, 1, nullptr, &dummy, nullptr) != 0; },
         "Unexpected service ID (1)."},
        {"release id 4", [&] { return f.returnPresSampleLoan(sr, 4, nullptr, &dummy) != 0; },
         "Unexpected service-id (4)."},
        {"loan, requests", [&] { return f.returnSampleLoan(sr, 1, nullptr, &dummy) != 0; },
         "No builtin channel currently supports this function"},
        {"loan, messages", [&] { return f.returnSampleLoan(gm, 1, nullptr, &dummy) != 0; },
         "No builtin channel currently supports this function"},
        {"other channel", [&] { return f.transformSampleToPres("Other", 1, nullptr, &record, &dummy) != 0; },
         "Unexpected channel topic name (Other)."},
        {"other channel release", [&] { return f.returnPresSampleLoan("Other", 1, nullptr, &dummy) != 0; },
         "Unexpected channel topic name (Other)."},
    };
    for (const Case &c : cases) {
        // A new capture for each case keeps a message logged by an earlier case from satisfying a
        // later one, as several cases expect the same text.
        qolvtest::LogCapture log;
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
}

TEST(BuiltinChannelForwarder, TopicQueriesReachTheCoreAsItsQueryRequest) {
    RequestSample r(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "q");
    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT;
    info.valid_data = DDS_BOOLEAN_TRUE;
    // The reader's GUID travels in the sample information and not in the request. The tail 9 here
    // and the tail 1 in the request's instance id let the checks below tell readerGuid from
    // topicQueryGuid.
    info.related_reader_guid.value[15] = 9;
    void *record = nullptr;
    // The sample information is the channel data: without it nothing converts.
    EXPECT_FALSE(DDS_BUILTIN_CHANNEL_FORWARDER.transformSampleToPres(DDS_SERVICE_REQUEST_TOPIC_NAME, 1, nullptr,
                                                                     &record, &r.value));
    ASSERT_TRUE(DDS_BUILTIN_CHANNEL_FORWARDER.transformSampleToPres(DDS_SERVICE_REQUEST_TOPIC_NAME, 1, &info, &record,
                                                                    &r.value));
    const auto *request = static_cast<const PRESTopicQueryRequest *>(record);
    EXPECT_STREQ(request->topicName, "q");
    EXPECT_STREQ(request->selection.filterExpression, "1 = 1");
    EXPECT_EQ(request->topicQueryGuid.value[15], 1);
    EXPECT_EQ(request->readerGuid.value[15], 9);
    // The record from a successful transformSampleToPres is on loan, and is handed back with the
    // same topic name, service id and sample information that produced it.
    EXPECT_TRUE(DDS_BUILTIN_CHANNEL_FORWARDER.returnPresSampleLoan(DDS_SERVICE_REQUEST_TOPIC_NAME, 1, &info, record));
    EXPECT_EQ(DDS_Builtin_get_forwarderI(), &DDS_BUILTIN_CHANNEL_FORWARDER);
}

// ---- the channel on a participant ----

// What the core's topic-query handler was handed, and how it answers.
struct TopicQueryHandler {
    // Guards bodies, because in the test between two participants the handler runs on a middleware
    // thread while the test thread polls seen().
    std::mutex mutex;
    std::vector<std::string> bodies;
    // The two fields bound a half-open range of calls counted from 0. With 1 and 2 just the second
    // call is refused; with both at -1 no call is.
    int refuseFromCall = -1;  // the calls from this one on are refused for lack of resources
    int refuseUntilCall = -1;
    // Runs (once) while the first request is being dispatched.
    std::function<void()> duringDispatch;
    // Handles one request for the core: 1 means accepted, and 0 means refused with the cause in
    // failReason. The data argument is the TopicQueryHandler that was registered along with this
    // function.
    static int handle(void *data, int *failReason, int32_t, const void *sample, const void *, REDAWorker *) {
        auto *self = static_cast<TopicQueryHandler *>(data);
        const auto *r = static_cast<const PRESTopicQueryRequest *>(sample);
        // The hook is emptied before it runs, so a further dispatch does not run it again. It also
        // runs before the lock is taken, as the mutex is not recursive and a dispatch on this
        // thread from inside the hook would otherwise block.
        if (self->duringDispatch) std::exchange(self->duringDispatch, nullptr)();
        std::lock_guard<std::mutex> lock(self->mutex);
        // The call's number is the count of requests recorded so far. Refused calls are recorded
        // too, so a request that is refused and then retried shows up twice in bodies.
        const int call = int(self->bodies.size());
        self->bodies.push_back(r->topicName != nullptr ? r->topicName : "");
        if (call >= self->refuseFromCall && call < self->refuseUntilCall) {
            *failReason = ZUV_RESULT_OUT_OF_RESOURCES;
            return 0;
        }
        return 1;
    }
    // Returns a copy made under the lock, so the caller can compare or sort it while further
    // requests arrive.
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return bodies;
    }
};

// Builds a writer and a reader of service requests on an ordinary topic, apart from the
// participant's built-in channel. A test writes a request, waits until the reader holds it, then
// passes that reader to the channel's data-available callback by hand. This gives control over
// when a pass happens and what the reader holds before and after it.
class ServiceRequestChannel : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = channelParticipant();
        ASSERT_NE(participant, nullptr);
        // Registers the handler for service id 1, the topic query, so requests of other services
        // have no handler from this fixture. The core keeps the address of the handler member,
        // which stays valid because TearDown deletes the participant before the fixture itself is
        // destroyed.
        ASSERT_TRUE(PRESParticipant_setChannelHandler(DDS_DomainParticipant_get_presentation_participantI(participant),
                                                      DDS_SERVICE_REQUEST_TOPIC_NAME, 1, TopicQueryHandler::handle,
                                                      &handler));
        // The type has to be registered under this name before the topic is created, as the topic
        // refers to it by name.
        ASSERT_EQ(DDS_ServiceRequestTypeSupport_register_type(participant, DDS_ServiceRequestTYPENAME), DDS_RETCODE_OK);
        topic = DDS_DomainParticipant_create_topic(participant, "qolvtest/requests", DDS_ServiceRequestTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                             nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos rq;
        DDS_DataReaderQos_initialize(&rq);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &rq);
        rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // Keeping all samples on both reader and writer lets two requests of the same instance be
        // held together, which the retry test needs. With a history depth of 1 the second would
        // replace the first.
        rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // No listener: each test runs the channel's callback itself.
        reader = DDS_ServiceRequestDataReader_narrow(DDS_Subscriber_create_datareader(
            subscriber, DDS_Topic_as_topicdescription(topic), &rq, nullptr, DDS_STATUS_MASK_NONE));
        DDS_DataReaderQos_finalize(&rq);
        ASSERT_NE(reader, nullptr);
        DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT,
                                                                          nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos wq;
        DDS_DataWriterQos_initialize(&wq);
        DDS_Publisher_get_default_datawriter_qos(publisher, &wq);
        wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        wq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        writer = DDS_ServiceRequestDataWriter_narrow(DDS_Publisher_create_datawriter(
            publisher, topic, &wq, &DDS_SERVICE_REQUEST_PUBLICATION_LISTENER_GLOBAL, DDS_STATUS_MASK_NONE));
        DDS_DataWriterQos_finalize(&wq);
        ASSERT_NE(writer, nullptr);
    }
    // The order matters: a participant can be deleted only once its contained entities are gone,
    // and the factory can be finalized only once no participant is left. A test that creates a
    // further participant has to delete it itself.
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // A participant of domain 0: its service-request channel runs from
    // its creation on, the application registering nothing.
    DDS_DomainParticipant *channelParticipant() {
        return DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                               DDS_STATUS_MASK_NONE);
    }

    DDS_DataReader *untyped() { return DDS_ServiceRequestDataReader_as_datareader(reader); }

    // A failed ASSERT in this helper leaves the helper and not the test, so the test goes on and
    // fails again at its next wait. The nil handle lets the writer find the instance from the key.
    void write(DDS_Long id, DDS_Octet tail, const std::string &body) {
        RequestSample r(id, tail, body);
        ASSERT_EQ(DDS_ServiceRequestDataWriter_write(writer, &r.value, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }

    // Waits until the reader holds n samples.
    void awaitHeld(DDS_Long n) {
        // Polls for up to about 5 seconds, 500 times 10 ms. The check afterwards asks for exactly
        // n, so a surplus sample fails the test as well.
        for (int i = 0; i < 500 && held() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(held(), n);
    }
    // The samples the reader holds (its cache's count: reading would mark
    // them read, and the channel forwards only unread ones).
    DDS_Long held() {
        DDS_DataReaderCacheStatus status{};
        // The value -1 is below any count a test waits for, so a failing status call keeps
        // awaitHeld waiting and then fails its check.
        if (DDS_DataReader_get_datareader_cache_status(untyped(), &status) != DDS_RETCODE_OK) return -1;
        return DDS_Long(status.sample_count);
    }

    // What the application's "DDSServiceRequest" reader takes.
    struct Taken {
        std::vector<std::string> bodies;
        std::vector<DDS_InstanceStateKind> states;
    };
    // Takes everything the reader has and copies it out before giving the loan back, since the
    // sequences refer to the reader's own samples until then. With nothing to take the result is
    // empty.
    Taken takeFromUser(DDS_DataReader *user) {
        Taken out;
        DDS_ServiceRequestDataReader *typed = DDS_ServiceRequestDataReader_narrow(user);
        DDS_ServiceRequestSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_ServiceRequestDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                              DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK)
            return out;
        for (DDS_Long i = 0; i < DDS_ServiceRequestSeq_get_length(&data); ++i) {
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            // A disposal carries no valid data, so it is entered as an empty string. That keeps
            // bodies and states the same length, with one entry in each per sample.
            out.bodies.push_back(info->valid_data ? bodyOf(*DDS_ServiceRequestSeq_get_reference(&data, i)) : "");
            out.states.push_back(info->instance_state);
        }
        EXPECT_EQ(DDS_ServiceRequestDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
        return out;
    }
    // Asking for the built-in subscriber makes it exist. Tests that expect the application to
    // receive requests call this before the dispatch pass, and the test without a built-in
    // subscriber leaves it out. The result is null if there is no subscriber.
    DDS_DataReader *userReader() {
        DDS_Subscriber *builtin = DDS_DomainParticipant_get_builtin_subscriber(participant);
        return builtin != nullptr ? DDS_Subscriber_lookup_datareader(builtin, "DDSServiceRequest") : nullptr;
    }

    TopicQueryHandler handler;
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_ServiceRequestDataReader *reader = nullptr;
    DDS_ServiceRequestDataWriter *writer = nullptr;
};

TEST_F(ServiceRequestChannel, EveryParticipantRunsTheChannel) {
    EXPECT_TRUE(DDS_Builtin_has_service_request_typeI(participant));
    EXPECT_NE(participant->builtin.service_request_reader, nullptr);
    EXPECT_NE(participant->builtin.service_request_writer, nullptr);
    DDS_DataReaderListener installed = DDS_DataReaderListener_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_listenerX(participant->builtin.service_request_reader, &installed), DDS_RETCODE_OK);
    // The installed listener function is the same one the other tests call by hand, so what they
    // establish also holds for the built-in reader.
    EXPECT_EQ(installed.on_data_available, DDS_ServiceRequestChannel_onDataAvailable);
}

TEST_F(ServiceRequestChannel, RequestsAreDispatchedAndTakenOutWithoutABuiltinSubscriber) {
    write(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "first");
    write(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 2, "second");
    awaitHeld(2);
    DDS_ServiceRequestChannel_onDataAvailable(nullptr, untyped());
    std::vector<std::string> seen = handler.seen();
    // The two requests have different tails and so are two instances. Sorting keeps the test from
    // depending on the order in which the pass visits instances.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(held(), 0);
    // The false flag asks for the subscriber without creating it. A null result shows that
    // dispatching did not create one as a side effect.
    EXPECT_EQ(DDS_DomainParticipant_get_builtin_subscriberI(participant, nullptr, nullptr, DDS_BOOLEAN_FALSE,
                                                            DDS_BUILTIN_SUBSCRIBER_KIND),
              nullptr);
}

TEST_F(ServiceRequestChannel, BuiltinReaderReceivesRequestsAndDisposals) {
    DDS_DataReader *user = userReader();
    ASSERT_NE(user, nullptr);
    write(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "query");
    awaitHeld(1);
    DDS_ServiceRequestChannel_onDataAvailable(nullptr, untyped());
    Taken taken = takeFromUser(user);
    EXPECT_EQ(taken.bodies, std::vector<std::string>{"query"});

    // Repeats the service id and tail of the first request, which is all a dispose needs to find
    // the instance. The body is outside the key, so it can be empty.
    RequestSample key(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "");
    ASSERT_EQ(DDS_ServiceRequestDataWriter_dispose(writer, &key.value, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // The first pass took the request out, so the one sample now held is the disposal.
    awaitHeld(1);
    DDS_ServiceRequestChannel_onDataAvailable(nullptr, untyped());
    taken = takeFromUser(user);
    ASSERT_EQ(taken.states.size(), 1u);
    EXPECT_EQ(taken.states[0], DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_EQ(held(), 0);
}

TEST_F(ServiceRequestChannel, UserReaderServiceIdKeepsOtherServicesFromTheBuiltinReader) {
    DDS_DataReader *user = userReader();
    ASSERT_NE(user, nullptr);
    // Limits the application's reader to service 3 while the request belongs to service 1. The
    // request still reaches the core's handler, so the setting filters what is copied to the
    // reader and not what is dispatched.
    participant->builtin.user_reader_service_id = DDS_INSTANCE_STATE_SERVICE_REQUEST_ID;
    write(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "query");
    awaitHeld(1);
    DDS_ServiceRequestChannel_onDataAvailable(nullptr, untyped());
    EXPECT_EQ(handler.seen(), std::vector<std::string>{"query"});
    EXPECT_TRUE(takeFromUser(user).bodies.empty());
}

// Both requests have tail 1 and so belong to one instance, which fixes their order. In the first
// pass call 0 is accepted and call 1 refused, and both samples stay in the reader. In the second
// pass call 2 falls outside the refused range, so the request goes through and the reader is
// emptied.
TEST_F(ServiceRequestChannel, RetryAfterLackOfResourcesRepeatsOnlyTheRefusedSample) {
    handler.refuseFromCall = 1;
    handler.refuseUntilCall = 2;
    write(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "accepted");
    write(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "refused");
    awaitHeld(2);
    DDS_ServiceRequestChannel_onDataAvailable(nullptr, untyped());
    EXPECT_EQ(handler.seen(), (std::vector<std::string>{"accepted", "refused"}));
    EXPECT_EQ(held(), 2);  // kept for the retry
    DDS_ServiceRequestChannel_onDataAvailable(nullptr, untyped());
    // "accepted" appears once although it was still held during the second pass: a sample already
    // dispatched is not dispatched again.
    EXPECT_EQ(handler.seen(), (std::vector<std::string>{"accepted", "refused", "refused"}));
    EXPECT_EQ(held(), 0);
}

TEST_F(ServiceRequestChannel, AWithdrawalThatReplacesItsRequestWhileDispatchedIsDispatchedToo) {
    // One sample kept per instance, as the channel's own reader keeps.
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_Subscriber *subscriber = DDS_DataReader_get_subscriber(untyped());
    DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    // With a depth of 1 the disposal takes the place of the request in this reader while the
    // request is still being dispatched, which is the situation under test.
    qos.history.depth = 1;
    DDS_DataReader *lastOne = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos,
                                                               nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&qos);
    ASSERT_NE(lastOne, nullptr);
    write(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "query");
    awaitHeld(1);
    // The withdrawal comes after the request was read, before it is taken
    // out: reading it resets data-available, so only this pass can see it.
    handler.duringDispatch = [this] {
        RequestSample key(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 1, "");
        ASSERT_EQ(DDS_ServiceRequestDataWriter_dispose(writer, &key.value, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    };
    DDS_ServiceRequestChannel_onDataAvailable(nullptr, lastOne);
    // The empty string is the disposal, dispatched within the same call to the callback. The hook
    // was cleared when it first ran, so this second dispatch does not dispose again.
    EXPECT_EQ(handler.seen(), (std::vector<std::string>{"query", ""}));
    DDS_DataReaderCacheStatus status{};
    ASSERT_EQ(DDS_DataReader_get_datareader_cache_status(lastOne, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.sample_count, 0);
}

// The request is of service 2, for which the fixture registers no handler. The failure is logged
// and the sample removed, unlike a lack of resources, which keeps the samples for another pass.
TEST_F(ServiceRequestChannel, FailedDispatchWithoutRetryStillRemovesTheRequest) {
    write(DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID, 1, "nobody handles this");
    awaitHeld(1);
    qolvtest::LogCapture log;
    DDS_ServiceRequestChannel_onDataAvailable(nullptr, untyped());
    EXPECT_TRUE(log.contains("dispatch service requests"));
    EXPECT_EQ(held(), 0);
}

// Uses the real channel from end to end: the other participant's built-in writer sends, and the
// fixture's participant receives through its built-in reader and installed listener. No callback
// is run by hand, so the test polls the handler for up to about 5 seconds.
TEST_F(ServiceRequestChannel, ChannelCarriesARequestBetweenParticipants) {
    DDS_DomainParticipant *other = channelParticipant();
    ASSERT_NE(other, nullptr);
    DDS_ServiceRequestDataWriter *channel = DDS_ServiceRequestDataWriter_narrow(other->builtin.service_request_writer);
    ASSERT_NE(channel, nullptr);
    RequestSample r(DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, 5, "from the other participant");
    ASSERT_EQ(DDS_ServiceRequestDataWriter_write(channel, &r.value, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    for (int i = 0; i < 500 && handler.seen().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(handler.seen(), std::vector<std::string>{"from the other participant"});
    // Deleted here because TearDown deletes the fixture's own participant and no other, and then
    // expects the factory to finalize.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(other), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, other), DDS_RETCODE_OK);
}

// ---- the channel kept out of what discovery shows ----

// Topic names of what a built-in publication or subscription reader takes.
template <typename Seq, typename Data, typename TypedReader>
std::vector<std::string> takeTopicNames(TypedReader *reader,
                                        DDS_ReturnCode_t (*take)(TypedReader *, Seq *, DDS_SampleInfoSeq *, DDS_Long,
                                                                 DDS_SampleStateMask, DDS_ViewStateMask,
                                                                 DDS_InstanceStateMask),
                                        DDS_ReturnCode_t (*giveBack)(TypedReader *, Seq *, DDS_SampleInfoSeq *),
                                        const Data *(*at)(const Seq *, DDS_Long), DDS_Long (*length)(const Seq *)) {
    std::vector<std::string> names;
    Seq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    if (take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
             DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK)
        return names;
    // Samples without valid data, such as those for endpoints that went away, have no topic name
    // to report and are skipped. The names are copied as strings before the loan is returned.
    for (DDS_Long i = 0; i < length(&data); ++i) {
        if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) names.push_back(at(&data, i)->topic_name);
    }
    EXPECT_EQ(giveBack(reader, &data, &infos), DDS_RETCODE_OK);
    return names;
}

// The samples are taken and not just read, so a second call reports what has arrived since the
// first. The test below uses this to look before and after an endpoint is created.
std::vector<std::string> publishedTopics(DDS_DomainParticipant *p) {
    DDS_DataReader *r =
        DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), "DCPSPublication");
    return takeTopicNames<DDS_PublicationBuiltinTopicDataSeq, DDS_PublicationBuiltinTopicData>(
        DDS_PublicationBuiltinTopicDataDataReader_narrow(r), DDS_PublicationBuiltinTopicDataDataReader_take,
        DDS_PublicationBuiltinTopicDataDataReader_return_loan,
        [](const DDS_PublicationBuiltinTopicDataSeq *s, DDS_Long i) -> const DDS_PublicationBuiltinTopicData * {
            return DDS_PublicationBuiltinTopicDataSeq_get_reference(s, i);
        },
        [](const DDS_PublicationBuiltinTopicDataSeq *s) { return DDS_PublicationBuiltinTopicDataSeq_get_length(s); });
}

std::vector<std::string> subscribedTopics(DDS_DomainParticipant *p) {
    DDS_DataReader *r =
        DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), "DCPSSubscription");
    return takeTopicNames<DDS_SubscriptionBuiltinTopicDataSeq, DDS_SubscriptionBuiltinTopicData>(
        DDS_SubscriptionBuiltinTopicDataDataReader_narrow(r), DDS_SubscriptionBuiltinTopicDataDataReader_take,
        DDS_SubscriptionBuiltinTopicDataDataReader_return_loan,
        [](const DDS_SubscriptionBuiltinTopicDataSeq *s, DDS_Long i) -> const DDS_SubscriptionBuiltinTopicData * {
            return DDS_SubscriptionBuiltinTopicDataSeq_get_reference(s, i);
        },
        [](const DDS_SubscriptionBuiltinTopicDataSeq *s) { return DDS_SubscriptionBuiltinTopicDataSeq_get_length(s); });
}

// Returns -1 if the writer cannot tell its matches, which a wait for a minimum count treats as not
// there yet.
DDS_Long matchedCount(DDS_DataWriter *w) {
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    if (DDS_DataWriter_get_matched_subscriptions(w, &handles) != DDS_RETCODE_OK) return -1;
    const DDS_Long n = DDS_InstanceHandleSeq_get_length(&handles);
    DDS_InstanceHandleSeq_finalize(&handles);
    return n;
}

// Participant a is the observer and b owns the endpoints. Both run their channels from creation,
// yet the built-in readers of a show nothing until b creates a writer of an ordinary topic.
TEST(ServiceRequestChannelViews, OtherParticipantsSeeOnlyTheApplicationsEndpoints) {
    constexpr DDS_DomainId_t kDomain = 152;  // of its own: no other program's endpoints
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipant *a = DDS_DomainParticipantFactory_create_participant(
        factory, kDomain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipant *b = DDS_DomainParticipantFactory_create_participant(
        factory, kDomain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->builtin.service_request_writer, nullptr);
    ASSERT_NE(b->builtin.service_request_reader, nullptr);
    EXPECT_TRUE(publishedTopics(a).empty());
    EXPECT_TRUE(subscribedTopics(a).empty());

    DDS_Topic *t = DDS_DomainParticipant_create_topic(b, "qolvtest/plain", DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                      nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(t, nullptr);
    DDS_Publisher *pub =
        DDS_DomainParticipant_create_publisher(b, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(DDS_Publisher_create_datawriter(pub, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE),
              nullptr);
    // Exactly one name is expected: the application's topic appears and b's channel writer does
    // not. No application reader was created, so the list of subscriptions stays empty.
    EXPECT_EQ(publishedTopics(a), std::vector<std::string>{"qolvtest/plain"});
    EXPECT_TRUE(subscribedTopics(a).empty());

    // The channel's endpoints still match each other's: they are only
    // left out of what the application is shown.
    for (int i = 0; i < 500 && matchedCount(b->builtin.service_request_writer) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The two matches of b's channel writer are the channel readers of a and of b itself. The
    // exact count relies on no other participant being in this domain.
    EXPECT_EQ(matchedCount(b->builtin.service_request_writer), 2);

    for (DDS_DomainParticipant *p : {a, b}) {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
    }
}

}  // namespace
