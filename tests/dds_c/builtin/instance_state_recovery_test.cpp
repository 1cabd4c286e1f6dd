// Instance-state recovery between participants: the internal readers and
// writers that recovering endpoints bring, the user reader of the
// responses, and a response that brings a reader's instances up to what
// its writer says of them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_instance_state.h"
#include "infrastructure/participant_access.h"
#include "logger_capture.h"
#include "loopback_participant.h"
#include "publication/publisher_impl.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_instance_state.h"
#include "qolvcore/pres_participant.h"
#include "subscription/subscriber_impl.h"

namespace {

constexpr const char *kResponses = "DDSInstanceStateDataResponse";

bool eventually(const std::function<bool()> &done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// One participant with the string types, a keyed and an unkeyed topic.
struct Side {
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *keyed = nullptr;
    DDS_Topic *unkeyed = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;

    explicit Side(const char *tag) {
        qolvtest::LoopbackOptions options;
        options.domainTag = tag;
        participant = qolvtest::loopbackParticipant(options);
        if (participant == nullptr) return;
        registerType(DDS_StringTYPENAME, DDS_StringPlugin_new, DDS_StringPlugin_delete);
        registerType(DDS_KeyedStringTYPENAME, DDS_KeyedStringPlugin_new, DDS_KeyedStringPlugin_delete);
        keyed = DDS_DomainParticipant_create_topic(participant, "Shapes", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        unkeyed = DDS_DomainParticipant_create_topic(participant, "Notes", DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                     nullptr, DDS_STATUS_MASK_NONE);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
    }
    ~Side() {
        if (participant == nullptr) return;
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(
            DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
            DDS_RETCODE_OK);
    }
    Side(const Side &) = delete;
    Side &operator=(const Side &) = delete;

    bool ready() const { return participant && keyed && unkeyed && publisher && subscriber; }

    void registerType(const char *name, PRESTypePlugin *(*make)(), void (*drop)(PRESTypePlugin *)) {
        PRESTypePlugin *plugin = make();
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(DDS_DomainParticipant_register_type(participant, name, plugin, nullptr), DDS_RETCODE_OK);
        drop(plugin);
    }

    DDS_DataReader *recoveringReader(DDS_Topic *topic) {
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.reliability.instance_state_consistency_kind = DDS_RECOVER_INSTANCE_STATE_CONSISTENCY;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        DDS_DataReader *r =
            DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos, nullptr, 0);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }

    DDS_DataWriter *recoveringWriter(DDS_Topic *topic) {
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.reliability.instance_state_consistency_kind = DDS_RECOVER_INSTANCE_STATE_CONSISTENCY;
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &qos, nullptr, 0);
        DDS_DataWriterQos_finalize(&qos);
        return w;
    }
};

DDS_GUID_t guidOf(const DDS_InstanceHandle_t &handle) {
    DDS_GUID_t guid = DDS_GUID_UNKNOWN;
    DDS_GUID_from_instance_handle(&guid, &handle);
    return guid;
}

// The instance state the reader holds of the key (0 when it has none).
DDS_InstanceStateKind instanceStateOf(DDS_DataReader *reader, const char *key) {
    auto *typed = DDS_KeyedStringDataReader_narrow(reader);
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    DDS_InstanceStateKind state = DDS_InstanceStateKind(0);
    if (DDS_KeyedStringDataReader_read(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
        DDS_KeyedString holder{const_cast<char *>(key), const_cast<char *>("")};
        const DDS_InstanceHandle_t handle = DDS_KeyedStringDataReader_lookup_instance(typed, &holder);
        for (DDS_Long i = 0; i < DDS_SampleInfoSeq_get_length(&infos); ++i) {
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            if (DDS_InstanceHandle_equals(&handle, &info->instance_handle)) state = info->instance_state;
        }
        EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
    }
    DDS_KeyedStringSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);
    return state;
}

DDS_ReturnCode_t writeKey(DDS_DataWriter *writer, const char *key) {
    DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>("v")};
    return DDS_KeyedStringDataWriter_write(DDS_KeyedStringDataWriter_narrow(writer), &sample, &DDS_HANDLE_NIL);
}

TEST(InstanceStateReaders, RecoveringKeyedReadersShareOneInternalReaderAndBringTheUserReaderOnLookup) {
    Side side("isr-readers");
    ASSERT_TRUE(side.ready());
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(side.subscriber, kResponses), nullptr);

    ASSERT_NE(side.recoveringReader(side.keyed), nullptr);
    DDS_DataReader *internal = side.subscriber->instance_state_reader;
    ASSERT_NE(internal, nullptr);
    ASSERT_NE(side.recoveringReader(side.keyed), nullptr);
    EXPECT_EQ(side.subscriber->instance_state_reader, internal);

    DDS_DataReader *user = DDS_Subscriber_lookup_datareader(side.subscriber, kResponses);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(side.subscriber, kResponses), user);
    EXPECT_STREQ(DDS_TopicDescription_get_type_name(DDS_DataReader_get_topicdescription(user)),
                 "DDS::InstanceStateDataResponse");

    EXPECT_EQ(DDS_Subscriber_delete_contained_entities(side.subscriber), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(side.subscriber, kResponses), nullptr);
    EXPECT_EQ(side.subscriber->instance_state_reader, nullptr);
}

TEST(InstanceStateReaders, UnkeyedRecoveringEndpointsAreMadeWithoutInstanceStateEndpoints) {
    Side side("isr-unkeyed");
    ASSERT_TRUE(side.ready());
    qolvtest::LoggerDeviceCapture capture;
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    const auto api = QOLV_CONFIG_LOG_CATEGORY_API;
    const QOLV_Config_LogVerbosity before = QOLV_Config_Logger_get_verbosity_by_category(logger, api);
    QOLV_Config_Logger_set_verbosity_by_category(logger, api, QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_NE(side.recoveringReader(side.unkeyed), nullptr);
    EXPECT_NE(side.recoveringWriter(side.unkeyed), nullptr);
    QOLV_Config_Logger_set_verbosity_by_category(logger, api, before);
    EXPECT_TRUE(capture.contains("Not creating instance state datareader"));
    EXPECT_TRUE(capture.contains("Not creating instance state datawriter"));
    EXPECT_EQ(side.subscriber->instance_state_reader, nullptr);
    EXPECT_EQ(side.publisher->instance_state_writer, nullptr);
}

TEST(InstanceStateReaders, ARecoveringKeyedWriterBringsItsPublishersInstanceStateWriterOnce) {
    Side side("isr-writer");
    ASSERT_TRUE(side.ready());
    ASSERT_NE(side.recoveringWriter(side.keyed), nullptr);
    DDS_DataWriter *internal = side.publisher->instance_state_writer;
    ASSERT_NE(internal, nullptr);
    ASSERT_NE(side.recoveringWriter(side.keyed), nullptr);
    EXPECT_EQ(side.publisher->instance_state_writer, internal);
    EXPECT_STREQ(DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(DDS_DataWriter_get_topic(internal))),
                 "PRESInstanceStateDataResponse");
}

// A's recovering writer, B's recovering reader, matched across the two
// participants of this process.
class InstanceStateExchange : public ::testing::Test {
protected:
    Side a{"isr-exchange"};
    Side b{"isr-exchange"};
    DDS_DataWriter *writer = nullptr;
    DDS_DataReader *reader = nullptr;

    void SetUp() override {
        ASSERT_TRUE(a.ready() && b.ready());
        writer = a.recoveringWriter(a.keyed);
        reader = b.recoveringReader(b.keyed);
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(writeKey(writer, "k1"), DDS_RETCODE_OK);
        ASSERT_EQ(writeKey(writer, "k2"), DDS_RETCODE_OK);
        ASSERT_TRUE(eventually([&] { return instanceStateOf(reader, "k2") == DDS_ALIVE_INSTANCE_STATE; }));
    }

    // A response of A's writer to B's reader listing key as disposed.
    void respondDisposed(const char *key) {
        DDS_InstanceStateDataResponse *response = DDS_InstanceStateDataResponsePluginSupport_create_data();
        ASSERT_NE(response, nullptr);
        response->writer_guid = guidOf(DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(writer)));
        response->reader_guid = guidOf(DDS_DataReader_get_instance_handle(reader));
        response->complete_snapshot = DDS_BOOLEAN_TRUE;
        ASSERT_TRUE(ZUVOsapiHeap_allocateStructure(&response->disposed_instances, DDS_InstanceUpdateDataSeq));
        DDS_InstanceUpdateDataSeq_initialize(response->disposed_instances);
        ASSERT_TRUE(DDS_InstanceUpdateDataSeq_ensure_length(response->disposed_instances, 1, 1));
        DDS_InstanceUpdateData *item = DDS_InstanceUpdateDataSeq_get_reference(response->disposed_instances, 0);
        ASSERT_TRUE(ZUVOsapiHeap_allocateStructure(&item->key_hash, DDS_KeyHashValue));
        DDS_KeyedString holder{const_cast<char *>(key), const_cast<char *>("")};
        const DDS_InstanceHandle_t handle =
            DDS_KeyedStringDataReader_lookup_instance(DDS_KeyedStringDataReader_narrow(reader), &holder);
        std::memcpy(item->key_hash->value, handle.value, 16);
        item->update_sequence_number.low = 1000;
        DDS_DataWriter *internal = a.publisher->instance_state_writer;
        ASSERT_NE(internal, nullptr);
        EXPECT_TRUE(eventually([&] {
            DDS_InstanceHandleSeq matched = DDS_SEQUENCE_INITIALIZER;
            const bool any = DDS_DataWriter_get_matched_subscriptions(internal, &matched) == DDS_RETCODE_OK &&
                             DDS_InstanceHandleSeq_get_length(&matched) > 0;
            DDS_InstanceHandleSeq_finalize(&matched);
            return any;
        }));
        EXPECT_EQ(DDS_InstanceStateDataResponseDataWriter_write(
                      DDS_InstanceStateDataResponseDataWriter_narrow(internal), response, &DDS_HANDLE_NIL),
                  DDS_RETCODE_OK);
        DDS_InstanceStateDataResponsePluginSupport_destroy_data(response);
    }
};

TEST_F(InstanceStateExchange, AResponseListingAnInstanceDisposedDisposesItInTheNamedReader) {
    DDS_DataReader *user = DDS_Subscriber_lookup_datareader(b.subscriber, kResponses);
    ASSERT_NE(user, nullptr);
    respondDisposed("k1");
    EXPECT_TRUE(eventually([&] { return instanceStateOf(reader, "k1") == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE; }));
    EXPECT_EQ(instanceStateOf(reader, "k2"), DDS_ALIVE_INSTANCE_STATE);

    // The application sees the response itself through the user reader.
    auto *typed = DDS_InstanceStateDataResponseDataReader_narrow(user);
    DDS_InstanceStateDataResponseSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(eventually([&] {
        return DDS_InstanceStateDataResponseDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED,
                                                            DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                            DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK;
    }));
    ASSERT_EQ(DDS_InstanceStateDataResponseSeq_get_length(&data), 1);
    const DDS_InstanceStateDataResponse *got = DDS_InstanceStateDataResponseSeq_get_reference(&data, 0);
    const DDS_GUID_t readerGuid = guidOf(DDS_DataReader_get_instance_handle(reader));
    EXPECT_EQ(std::memcmp(got->reader_guid.value, readerGuid.value, 16), 0);
    EXPECT_TRUE(got->complete_snapshot);
    ASSERT_NE(got->disposed_instances, nullptr);
    EXPECT_EQ(DDS_InstanceUpdateDataSeq_get_length(got->disposed_instances), 1);
    EXPECT_EQ(DDS_InstanceStateDataResponseDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
}

TEST_F(InstanceStateExchange, TheCoreAppliesUnregistersOnlyToTheReaderItHas) {
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(b.participant);
    ASSERT_NE(core, nullptr);
    DDS_KeyedString holder{const_cast<char *>("k2"), const_cast<char *>("")};
    const DDS_InstanceHandle_t handle =
        DDS_KeyedStringDataReader_lookup_instance(DDS_KeyedStringDataReader_narrow(reader), &holder);
    PRESInstanceStateEntry entry{};
    std::memcpy(entry.keyHash, handle.value, 16);
    entry.lastChangeSn.low = 1000;
    const PRESInstanceStateResponse response{nullptr, 0, &entry, 1};
    PRESGuid readerGuid{};
    PRESGuid writerGuid{};
    const DDS_GUID_t r = guidOf(DDS_DataReader_get_instance_handle(reader));
    const DDS_GUID_t w = guidOf(DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(writer)));
    DDS_GUID_copy_to_pres_guid(&r, &readerGuid);
    DDS_GUID_copy_to_pres_guid(&w, &writerGuid);

    PRESGuid stranger = readerGuid;
    stranger.instanceId ^= 0x5a5a5a5au;
    EXPECT_EQ(PRESPsService_dispatchInstanceStateResponse(core, &response, &stranger, &writerGuid, nullptr), 1);
    EXPECT_EQ(instanceStateOf(reader, "k2"), DDS_ALIVE_INSTANCE_STATE);

    EXPECT_EQ(PRESPsService_dispatchInstanceStateResponse(core, &response, &readerGuid, &writerGuid, nullptr), 1);
    EXPECT_EQ(instanceStateOf(reader, "k2"), DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
    EXPECT_EQ(instanceStateOf(reader, "k1"), DDS_ALIVE_INSTANCE_STATE);
}

// A's participant as if the request had come over the service-request
// channel: writer named, asked for by the reader whose GUID is given.
bool requestInstanceStates(DDS_DomainParticipant *participant, const DDS_GUID_t &writer, const DDS_GUID_t &asker) {
    DDS_ServiceRequest *request = DDS_InstanceStateRequest_create_sample(nullptr);
    if (request == nullptr) return false;
    PRESInstanceStateRequest record{};
    DDS_GUID_copy_to_pres_guid(&writer, &record.writerGuid);
    PRESGuid askerGuid{};
    DDS_GUID_copy_to_pres_guid(&asker, &askerGuid);
    bool ok = DDS_InstanceStateRequest_transform_sample_from_pres(request, &askerGuid, &record);
    int reason = 0;
    ok = ok &&
         PRESParticipant_dispatchBuiltinChannelSample(
             DDS_DomainParticipant_get_presentation_participantI(participant), &reason, "DDSServiceRequest", 3, request,
             nullptr, DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant))) != 0;
    DDS_ServiceRequestPluginSupport_destroy_data(request);
    return ok;
}

TEST_F(InstanceStateExchange, ARequestIsAnsweredWithTheWritersInstancesOnlyForAMatchedReadersParticipant) {
    ASSERT_EQ(writeKey(writer, "k3"), DDS_RETCODE_OK);
    DDS_KeyedString k3{const_cast<char *>("k3"), const_cast<char *>("")};
    ASSERT_EQ(DDS_KeyedStringDataWriter_dispose(DDS_KeyedStringDataWriter_narrow(writer), &k3, &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);
    DDS_DataReader *user = DDS_Subscriber_lookup_datareader(b.subscriber, kResponses);
    ASSERT_NE(user, nullptr);
    const DDS_GUID_t writerGuid = guidOf(DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(writer)));
    const DDS_GUID_t readerGuid = guidOf(DDS_DataReader_get_instance_handle(reader));
    DDS_GUID_t stranger = readerGuid;
    stranger.value[0] ^= 0x5a;
    EXPECT_TRUE(requestInstanceStates(a.participant, writerGuid, stranger));
    EXPECT_TRUE(requestInstanceStates(a.participant, writerGuid, readerGuid));

    auto *typed = DDS_InstanceStateDataResponseDataReader_narrow(user);
    DDS_InstanceStateDataResponseSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(eventually([&] {
        return DDS_InstanceStateDataResponseDataReader_read(typed, &data, &infos, DDS_LENGTH_UNLIMITED,
                                                            DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                            DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK;
    }));
    ASSERT_EQ(DDS_InstanceStateDataResponseSeq_get_length(&data), 1);
    const DDS_InstanceStateDataResponse *got = DDS_InstanceStateDataResponseSeq_get_reference(&data, 0);
    EXPECT_EQ(std::memcmp(got->writer_guid.value, writerGuid.value, 16), 0);
    EXPECT_EQ(std::memcmp(got->reader_guid.value, readerGuid.value, 16), 0);
    EXPECT_TRUE(got->complete_snapshot);
    ASSERT_NE(got->alive_instances, nullptr);
    EXPECT_EQ(DDS_InstanceUpdateDataSeq_get_length(got->alive_instances), 2);
    ASSERT_NE(got->disposed_instances, nullptr);
    ASSERT_EQ(DDS_InstanceUpdateDataSeq_get_length(got->disposed_instances), 1);
    EXPECT_EQ(got->unregistered_instances, nullptr);
    const DDS_InstanceUpdateData *disposed = DDS_InstanceUpdateDataSeq_get_reference(got->disposed_instances, 0);
    const DDS_InstanceHandle_t k3Handle =
        DDS_KeyedStringDataReader_lookup_instance(DDS_KeyedStringDataReader_narrow(reader), &k3);
    ASSERT_NE(disposed->key_hash, nullptr);
    EXPECT_EQ(std::memcmp(disposed->key_hash->value, k3Handle.value, 16), 0);
    EXPECT_EQ(disposed->update_sequence_number.low, 4u);
    EXPECT_EQ(DDS_InstanceStateDataResponseDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
}

}  // namespace
