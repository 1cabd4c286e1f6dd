// Instance-state recovery between participants: the internal readers and
// writers that recovering endpoints bring, the user reader of the
// responses, and a response that brings a reader's instances up to what
// its writer says of them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "builtin/instance_state_channel.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_instance_state.h"
#include "infrastructure/participant_access.h"
#include "logger_capture.h"
#include "loopback_participant.h"
#include "publication/datawriter_impl.h"
#include "publication/publisher_impl.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_instance_state.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_ps_writer.h"
#include "subscription/subscriber_impl.h"
#include "eventually.h"

namespace {

// Runs recovery of instance states between two participants of this process, from endpoint
// creation to the state a reader reports. A recovering reader brings its subscriber an internal
// reader, a recovering writer brings its publisher an internal writer; requests and responses
// about instances pass between them. Looking up this topic name in a subscriber gives the
// application's own reader of the responses. Side builds the entities of one participant, and
// sides with the same tag can match. Delivery is asynchronous, so most expectations poll through
// eventually; the last fixture removes the internal listener and calls it by hand.
constexpr const char *kResponses = "DDSInstanceStateDataResponse";

using qolvtest::eventually;

// One participant with the string types, a keyed and an unkeyed topic.
struct Side {
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *keyed = nullptr;
    DDS_Topic *otherKeyed = nullptr;
    DDS_Topic *unkeyed = nullptr;
    // Used by both endpoint helpers, so a change affects only endpoints made afterwards.
    // Transient-local gives a late reader the samples written before it; tests that must rule out
    // such a replay switch to volatile first.
    DDS_DurabilityQosPolicyKind durability = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;

    // Builds the entities in order of dependence. Failures are not reported here: a null entity
    // stays null and ready() returns false, so every test asserts ready() before it uses the side.
    explicit Side(const char *tag) {
        qolvtest::LoopbackOptions options;
        options.domainTag = tag;
        participant = qolvtest::loopbackParticipant(options);
        if (participant == nullptr) return;
        registerType(DDS_StringTYPENAME, DDS_StringPlugin_new, DDS_StringPlugin_delete);
        registerType(DDS_KeyedStringTYPENAME, DDS_KeyedStringPlugin_new, DDS_KeyedStringPlugin_delete);
        keyed = DDS_DomainParticipant_create_topic(participant, "Shapes", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        otherKeyed = DDS_DomainParticipant_create_topic(participant, "Circles", DDS_KeyedStringTYPENAME,
                                                        &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        unkeyed = DDS_DomainParticipant_create_topic(participant, "Notes", DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                     nullptr, DDS_STATUS_MASK_NONE);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
    }
    // The participant cannot be deleted while it still contains entities, so these go first. A
    // side without a participant has nothing to take down.
    ~Side() {
        if (participant == nullptr) return;
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(
            DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
            DDS_RETCODE_OK);
    }
    // The destructor deletes the participant, so a copy would delete it a second time.
    Side(const Side &) = delete;
    Side &operator=(const Side &) = delete;

    bool ready() const { return participant && keyed && otherKeyed && unkeyed && publisher && subscriber; }

    // A void method of its own because ASSERT_NE returns from the function it stands in, which a
    // constructor does not allow. The plugin is dropped right after registration, so the type must
    // stay usable without the caller's object.
    void registerType(const char *name, PRESTypePlugin *(*make)(), void (*drop)(PRESTypePlugin *)) {
        PRESTypePlugin *plugin = make();
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(DDS_DomainParticipant_register_type(participant, name, plugin, nullptr), DDS_RETCODE_OK);
        drop(plugin);
    }

    // Takes the subscriber's default QoS and changes three settings: reliable delivery, recovery
    // of instance states and the side's durability. The QoS is finalized on success and failure
    // alike, and a null result is left to the caller to check.
    DDS_DataReader *recoveringReader(DDS_Topic *topic) {
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.reliability.instance_state_consistency_kind = DDS_RECOVER_INSTANCE_STATE_CONSISTENCY;
        qos.durability.kind = durability;
        DDS_DataReader *r =
            DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos, nullptr, 0);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }

    // The writer's counterpart of recoveringReader. Both ends must ask for recovery: the reader
    // sends the request, and the writer's publisher needs the internal writer to answer it.
    DDS_DataWriter *recoveringWriter(DDS_Topic *topic) {
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.reliability.instance_state_consistency_kind = DDS_RECOVER_INSTANCE_STATE_CONSISTENCY;
        qos.durability.kind = durability;
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &qos, nullptr, 0);
        DDS_DataWriterQos_finalize(&qos);
        return w;
    }
};

// An entity's instance handle carries its GUID; the result starts as the unknown GUID.
DDS_GUID_t guidOf(const DDS_InstanceHandle_t &handle) {
    DDS_GUID_t guid = DDS_GUID_UNKNOWN;
    DDS_GUID_from_instance_handle(&guid, &handle);
    return guid;
}

// A complete response of the writer to the keyed-string reader listing key
// as disposed (sequence number 1000); null when it cannot be built.
DDS_InstanceStateDataResponse *disposedResponse(const DDS_GUID_t &writerGuid, DDS_DataReader *reader, const char *key) {
    DDS_InstanceStateDataResponse *response = DDS_InstanceStateDataResponsePluginSupport_create_data();
    if (response == nullptr) return nullptr;
    response->writer_guid = writerGuid;
    response->reader_guid = guidOf(DDS_DataReader_get_instance_handle(reader));
    response->complete_snapshot = DDS_BOOLEAN_TRUE;
    DDS_InstanceUpdateData *item = nullptr;
    // The lists of a response are optional members held by pointer, and null means that the list
    // is not there. Only the disposed list is allocated; the others stay as create_data left them.
    if (ZUVOsapiHeap_allocateStructure(&response->disposed_instances, DDS_InstanceUpdateDataSeq)) {
        DDS_InstanceUpdateDataSeq_initialize(response->disposed_instances);
        if (DDS_InstanceUpdateDataSeq_ensure_length(response->disposed_instances, 1, 1)) {
            item = DDS_InstanceUpdateDataSeq_get_reference(response->disposed_instances, 0);
        }
    }
    // One test covers every earlier failure, since item stays null unless the list was allocated
    // and sized. Destroying the response also releases the parts that had been attached to it.
    if (item == nullptr || !ZUVOsapiHeap_allocateStructure(&item->key_hash, DDS_KeyHashValue)) {
        DDS_InstanceStateDataResponsePluginSupport_destroy_data(response);
        return nullptr;
    }
    DDS_KeyedString holder{const_cast<char *>(key), const_cast<char *>("")};
    // The key hash is taken from the handle under which the reader knows the key, so the reader
    // must have received the key before; callers wait for that or have waited in SetUp.
    const DDS_InstanceHandle_t handle =
        DDS_KeyedStringDataReader_lookup_instance(DDS_KeyedStringDataReader_narrow(reader), &holder);
    std::memcpy(item->key_hash->value, handle.value, 16);
    // The tests' writers send only a handful of samples, so 1000 is later than any sequence number
    // the reader has seen and the update counts as news.
    item->update_sequence_number.low = 1000;
    return response;
}

// The instance state the reader holds of the key (0 when it has none).
DDS_InstanceStateKind instanceStateOf(DDS_DataReader *reader, const char *key) {
    auto *typed = DDS_KeyedStringDataReader_narrow(reader);
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // Zero is none of the instance state bits, so a reader with no data, or with none for this
    // key, cannot be mistaken for one of the real states.
    DDS_InstanceStateKind state = DDS_InstanceStateKind(0);
    // Reads instead of taking, so the samples stay in the reader and the function can be polled
    // again and again.
    if (DDS_KeyedStringDataReader_read(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
        DDS_KeyedString holder{const_cast<char *>(key), const_cast<char *>("")};
        const DDS_InstanceHandle_t handle = DDS_KeyedStringDataReader_lookup_instance(typed, &holder);
        for (DDS_Long i = 0; i < DDS_SampleInfoSeq_get_length(&infos); ++i) {
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            // Samples of one instance returned by the same read carry the same instance state, so
            // it does not matter that the last match wins.
            if (DDS_InstanceHandle_equals(&handle, &info->instance_handle)) state = info->instance_state;
        }
        // The loan goes back before the sequences are finalized, as a sequence that still holds
        // loaned samples cannot be.
        EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
    }
    DDS_KeyedStringSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);
    return state;
}

// Visits every response the user reader holds (taking them when take is
// set); the number visited.
int visitResponses(DDS_DataReader *user, bool take,
                   const std::function<void(const DDS_InstanceStateDataResponse &)> &visit) {
    auto *typed = DDS_InstanceStateDataResponseDataReader_narrow(user);
    DDS_InstanceStateDataResponseSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    int n = 0;
    const auto access =
        take ? DDS_InstanceStateDataResponseDataReader_take : DDS_InstanceStateDataResponseDataReader_read;
    if (access(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
               DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_InstanceStateDataResponseSeq_get_length(&data); ++i) {
            // A sample without valid data only reports a change of instance state; its contents
            // must not be read and it does not count.
            if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
            // The reference points into loaned memory and is good only during the call, so a
            // visitor copies whatever it wants to keep.
            visit(*DDS_InstanceStateDataResponseSeq_get_reference(&data, i));
            ++n;
        }
        EXPECT_EQ(DDS_InstanceStateDataResponseDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
    }
    DDS_InstanceStateDataResponseSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);
    return n;
}

bool sameGuid(const DDS_GUID_t &a, const DDS_GUID_t &b) { return std::memcmp(a.value, b.value, 16) == 0; }

// Gives -1 for a list that is absent, which keeps it apart from a list that is present but empty.
DDS_Long lengthOf(const DDS_InstanceUpdateDataSeq *list) {
    return list != nullptr ? DDS_InstanceUpdateDataSeq_get_length(list) : -1;
}

DDS_ReturnCode_t writeKey(DDS_DataWriter *writer, const char *key) {
    DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>("v")};
    return DDS_KeyedStringDataWriter_write(DDS_KeyedStringDataWriter_narrow(writer), &sample, &DDS_HANDLE_NIL);
}

TEST(InstanceStateReaders, RecoveringKeyedReadersShareOneInternalReaderAndBringTheUserReaderOnLookup) {
    Side side("isr-readers");
    ASSERT_TRUE(side.ready());
    // Without a recovering reader in the subscriber the lookup finds nothing and makes nothing.
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(side.subscriber, kResponses), nullptr);

    ASSERT_NE(side.recoveringReader(side.keyed), nullptr);
    DDS_DataReader *internal = side.subscriber->instance_state_reader;
    ASSERT_NE(internal, nullptr);
    ASSERT_NE(side.recoveringReader(side.keyed), nullptr);
    // The second recovering reader must find the internal reader of the first: the pointer is
    // unchanged.
    EXPECT_EQ(side.subscriber->instance_state_reader, internal);

    DDS_DataReader *user = DDS_Subscriber_lookup_datareader(side.subscriber, kResponses);
    ASSERT_NE(user, nullptr);
    // The first lookup brought the user reader into being; the second must return the same one
    // instead of another.
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(side.subscriber, kResponses), user);
    EXPECT_STREQ(DDS_TopicDescription_get_type_name(DDS_DataReader_get_topicdescription(user)),
                 "DDS::InstanceStateDataResponse");

    EXPECT_EQ(DDS_Subscriber_delete_contained_entities(side.subscriber), DDS_RETCODE_OK);
    // With the recovering readers gone the lookup is back to null, which also shows that it does
    // not make a user reader for an empty subscriber.
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(side.subscriber, kResponses), nullptr);
    EXPECT_EQ(side.subscriber->instance_state_reader, nullptr);
}

TEST(InstanceStateReaders, UnkeyedRecoveringEndpointsAreMadeWithoutInstanceStateEndpoints) {
    Side side("isr-unkeyed");
    ASSERT_TRUE(side.ready());
    qolvtest::LoggerDeviceCapture capture;
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    const auto api = QOLV_CONFIG_LOG_CATEGORY_API;
    // The logger is shared by the whole process, so the old verbosity is kept and put back after
    // the two creations. The EXPECT checks in between do not leave the test, so the restoring call
    // is reached even when one fails.
    const QOLV_Config_LogVerbosity before = QOLV_Config_Logger_get_verbosity_by_category(logger, api);
    QOLV_Config_Logger_set_verbosity_by_category(logger, api, QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    EXPECT_NE(side.recoveringReader(side.unkeyed), nullptr);
    EXPECT_NE(side.recoveringWriter(side.unkeyed), nullptr);
    QOLV_Config_Logger_set_verbosity_by_category(logger, api, before);
    EXPECT_TRUE(capture.contains("Not creating instance state datareader"));
    EXPECT_TRUE(capture.contains("Not creating instance state datawriter"));
    // The user's endpoints exist, but without keys there are no instance states to recover, so
    // neither internal endpoint is made.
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
    // The internal channel has a topic name of its own, different from the name under which an
    // application looks up the responses.
    EXPECT_STREQ(DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(DDS_DataWriter_get_topic(internal))),
                 "PRESInstanceStateDataResponse");
}

// A's recovering writer, B's recovering reader, matched across the two
// participants of this process.
class InstanceStateExchange : public ::testing::Test {
protected:
    // Both sides carry the same tag, which lets them discover each other; the other tests use
    // other tags.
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
        // k2 was written after k1 by one reliable writer, so once k2 has arrived k1 has too, and
        // tests may look up either key.
        ASSERT_TRUE(eventually([&] { return instanceStateOf(reader, "k2") == DDS_ALIVE_INSTANCE_STATE; }));
    }

    // A response of A's writer to B's reader listing key as disposed.
    void respondDisposed(const char *key) {
        DDS_InstanceStateDataResponse *response =
            disposedResponse(guidOf(DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(writer))), reader, key);
        ASSERT_NE(response, nullptr);
        DDS_DataWriter *internal = a.publisher->instance_state_writer;
        ASSERT_NE(internal, nullptr);
        // Waits until the internal writer has a matched reader, because a response written earlier
        // might have nobody to receive it.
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
        // The write does not take over the sample, so the test destroys it here.
        DDS_InstanceStateDataResponsePluginSupport_destroy_data(response);
    }
};

TEST_F(InstanceStateExchange, AResponseListingAnInstanceDisposedDisposesItInTheNamedReader) {
    // Looked up before the response is sent, so that the user reader already exists when the
    // response arrives.
    DDS_DataReader *user = DDS_Subscriber_lookup_datareader(b.subscriber, kResponses);
    ASSERT_NE(user, nullptr);
    respondDisposed("k1");
    EXPECT_TRUE(eventually([&] { return instanceStateOf(reader, "k1") == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE; }));
    // The response calls itself complete yet leaves out k2, and k2 must stay alive: only listed
    // instances change.
    EXPECT_EQ(instanceStateOf(reader, "k2"), DDS_ALIVE_INSTANCE_STATE);

    // The application sees the response itself through the user reader
    // (beside the answer to the request the reader sent when it matched).
    const DDS_GUID_t readerGuid = guidOf(DDS_DataReader_get_instance_handle(reader));
    bool seen = false;
    ASSERT_TRUE(eventually([&] {
        visitResponses(user, true, [&](const DDS_InstanceStateDataResponse &got) {
            // The answer to the reader's own first request has no disposed list, as the writer had
            // disposed of nothing by then; that tells it from the response sent here.
            if (got.disposed_instances == nullptr) return;
            seen = true;
            EXPECT_TRUE(sameGuid(got.reader_guid, readerGuid));
            EXPECT_TRUE(got.complete_snapshot);
            EXPECT_EQ(lengthOf(got.disposed_instances), 1);
        });
        return seen;
    }));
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
    // The first list is empty and the second holds k2. The state reached at the end, not alive
    // without writers, shows that entries of the second list are treated as unregistered.
    const PRESInstanceStateResponse response{nullptr, 0, &entry, 1};
    PRESGuid readerGuid{};
    PRESGuid writerGuid{};
    const DDS_GUID_t r = guidOf(DDS_DataReader_get_instance_handle(reader));
    const DDS_GUID_t w = guidOf(DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(writer)));
    DDS_GUID_copy_to_pres_guid(&r, &readerGuid);
    DDS_GUID_copy_to_pres_guid(&w, &writerGuid);

    PRESGuid stranger = readerGuid;
    // Changing the instance part gives a GUID outside participant B. The dispatch still returns 1,
    // but it must neither touch a reader nor raise the undeliverable count.
    stranger.instanceId ^= 0x5a5a5a5au;
    // The counter may already hold counts from elsewhere in the process, so the checks compare
    // with this starting value.
    const uint64_t undeliverable = PRESPsService_getUndeliverableInstanceStateResponseCount();
    EXPECT_EQ(PRESPsService_dispatchInstanceStateResponse(core, &response, &stranger, &writerGuid, nullptr), 1);
    EXPECT_EQ(instanceStateOf(reader, "k2"), DDS_ALIVE_INSTANCE_STATE);
    EXPECT_EQ(PRESPsService_getUndeliverableInstanceStateResponseCount(), undeliverable)
        << "another participant's reader is not this one's to count";
    // One of this participant's that it does not have: dropped, counted,
    // applied to no other reader.
    PRESGuid missing = readerGuid;
    // Only the object part differs now, so the GUID names participant B but a reader it does not
    // have. This is the case that raises the count by one.
    missing.objectId = 0x00ffff07u;
    EXPECT_EQ(PRESPsService_dispatchInstanceStateResponse(core, &response, &missing, &writerGuid, nullptr), 1);
    EXPECT_EQ(PRESPsService_getUndeliverableInstanceStateResponseCount(), undeliverable + 1);
    EXPECT_EQ(instanceStateOf(reader, "k2"), DDS_ALIVE_INSTANCE_STATE);

    EXPECT_EQ(PRESPsService_dispatchInstanceStateResponse(core, &response, &readerGuid, &writerGuid, nullptr), 1);
    // The unregister goes through the reader's delivery, which another
    // thread delivering to it at the same moment may finish.
    EXPECT_TRUE(eventually([&] { return instanceStateOf(reader, "k2") == DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE; }));
    // k1 was not in the response and stays alive, so the unregister touched one instance and not
    // the whole reader.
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
    // Packs the record into the general service request, whose other end unpacks it the same way
    // in takeStateRequests.
    bool ok = DDS_InstanceStateRequest_transform_sample_from_pres(request, &askerGuid, &record);
    int reason = 0;
    // The short circuit keeps a request that could not be packed from being dispatched. The call
    // hands the sample straight to the participant, so no discovery or transport takes part.
    ok = ok &&
         PRESParticipant_dispatchBuiltinChannelSample(
             DDS_DomainParticipant_get_presentation_participantI(participant), &reason, "DDSServiceRequest", 3, request,
             nullptr, DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant))) != 0;
    // Reached on success and failure, since the request belongs to this function either way.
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
    // Flipping bits in the first octet changes the part of the GUID that names the participant, so
    // the writer has no matched reader there.
    stranger.value[0] ^= 0x5a;
    // True means only that the participant took the request in; whether an answer goes out is
    // decided by the count of responses naming the stranger.
    EXPECT_TRUE(requestInstanceStates(a.participant, writerGuid, stranger));
    EXPECT_TRUE(requestInstanceStates(a.participant, writerGuid, readerGuid));

    const DDS_InstanceHandle_t k3Handle =
        DDS_KeyedStringDataReader_lookup_instance(DDS_KeyedStringDataReader_narrow(reader), &k3);
    // Only the answer to the direct request lists k3 disposed; none names
    // the stranger.
    bool answered = false;
    int toStranger = 0;
    ASSERT_TRUE(eventually([&] {
        visitResponses(user, true, [&](const DDS_InstanceStateDataResponse &got) {
            // Counted before the return below, so that a response to the stranger without a
            // disposed list would be noticed as well.
            if (sameGuid(got.reader_guid, stranger)) ++toStranger;
            if (got.disposed_instances == nullptr) return;
            answered = true;
            EXPECT_TRUE(sameGuid(got.writer_guid, writerGuid));
            EXPECT_TRUE(sameGuid(got.reader_guid, readerGuid));
            EXPECT_TRUE(got.complete_snapshot);
            // k1 and k2 are still alive, k3 is disposed, and nothing was unregistered, so that
            // third list is absent instead of empty.
            EXPECT_EQ(lengthOf(got.alive_instances), 2);
            EXPECT_EQ(got.unregistered_instances, nullptr);
            ASSERT_EQ(lengthOf(got.disposed_instances), 1);
            const DDS_InstanceUpdateData *disposed = DDS_InstanceUpdateDataSeq_get_reference(got.disposed_instances, 0);
            ASSERT_NE(disposed->key_hash, nullptr);
            EXPECT_EQ(std::memcmp(disposed->key_hash->value, k3Handle.value, 16), 0);
            // The writer's changes are numbered from 1: k1, k2 and k3 take 1 to 3, and the dispose
            // of k3 is number 4.
            EXPECT_EQ(disposed->update_sequence_number.low, 4u);
        });
        return answered;
    }));
    EXPECT_EQ(toStranger, 0);
}

// ---- Requests the readers' participants send on their own ----

void setPartition(DDS_Subscriber *subscriber, const char *name) {
    DDS_SubscriberQos qos;
    DDS_SubscriberQos_initialize(&qos);
    // Starts from the subscriber's present QoS so that only the partition changes.
    ASSERT_EQ(DDS_Subscriber_get_qos(subscriber, &qos), DDS_RETCODE_OK);
    // A null name gives length 0, which puts the subscriber back into the default partition, where
    // the publishers of these tests are.
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&qos.partition.name, name != nullptr ? 1 : 0, 1));
    // The sequence owns its strings and frees them when the QoS is finalized, so it gets a
    // duplicate and not the caller's pointer.
    if (name != nullptr) *DDS_StringSeq_get_reference(&qos.partition.name, 0) = DDS_String_dup(name);
    EXPECT_EQ(DDS_Subscriber_set_qos(subscriber, &qos), DDS_RETCODE_OK);
    DDS_SubscriberQos_finalize(&qos);
}

DDS_Long matchedWriterCount(DDS_DataReader *reader) {
    DDS_InstanceHandleSeq matched = DDS_SEQUENCE_INITIALIZER;
    // If the query fails the result stays -1, which equals neither 0 nor 1, so a wait for either
    // count goes on polling.
    DDS_Long n = -1;
    if (DDS_DataReader_get_matched_publications(reader, &matched) == DDS_RETCODE_OK) {
        n = DDS_InstanceHandleSeq_get_length(&matched);
    }
    DDS_InstanceHandleSeq_finalize(&matched);
    return n;
}

DDS_GUID_t writerGuidOf(DDS_DataWriter *writer) {
    return guidOf(DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(writer)));
}

// The (writer, reader) GUIDs of the responses the user reader takes until
// it has the expected number, and of those that come a moment later.
std::vector<std::pair<DDS_GUID_t, DDS_GUID_t>> settledResponses(DDS_DataReader *user, size_t expected) {
    std::vector<std::pair<DDS_GUID_t, DDS_GUID_t>> got;
    const auto collect = [&] {
        visitResponses(user, true,
                       [&](const DDS_InstanceStateDataResponse &r) { got.emplace_back(r.writer_guid, r.reader_guid); });
    };
    // The result of the wait is dropped on purpose of the return value: after a timeout the vector
    // is simply shorter, and the caller's check of its size fails.
    eventually([&] {
        collect();
        return got.size() >= expected;
    });
    // A pause after the expected number has come gives surplus responses time to arrive; without
    // it a duplicate answer could go unseen.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    collect();
    return got;
}

TEST(InstanceStateRequests, ANewRecoveringReaderBringsOneResponseWithTheWritersInstances) {
    Side a("isq-new");
    Side b("isq-new");
    ASSERT_TRUE(a.ready() && b.ready());
    DDS_DataWriter *writer = a.recoveringWriter(a.keyed);
    ASSERT_NE(writer, nullptr);
    // All of this happens before the reader exists, so the writer's answer must describe its past:
    // two instances alive and one disposed.
    for (const char *key : {"k1", "k2", "k3"}) ASSERT_EQ(writeKey(writer, key), DDS_RETCODE_OK);
    DDS_KeyedString k3{const_cast<char *>("k3"), const_cast<char *>("")};
    ASSERT_EQ(DDS_KeyedStringDataWriter_dispose(DDS_KeyedStringDataWriter_narrow(writer), &k3, &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);
    // A recovering reader that matches no writer brings the user reader.
    ASSERT_NE(b.recoveringReader(b.otherKeyed), nullptr);
    DDS_DataReader *user = DDS_Subscriber_lookup_datareader(b.subscriber, kResponses);
    ASSERT_NE(user, nullptr);

    DDS_DataReader *reader = b.recoveringReader(b.keyed);
    ASSERT_NE(reader, nullptr);
    const DDS_GUID_t readerGuid = guidOf(DDS_DataReader_get_instance_handle(reader));
    int responses = 0;
    ASSERT_TRUE(eventually([&] {
        // Takes, so that each response is added to the count once however often the poll repeats.
        responses += visitResponses(user, true, [&](const DDS_InstanceStateDataResponse &got) {
            EXPECT_TRUE(sameGuid(got.writer_guid, writerGuidOf(writer)));
            EXPECT_TRUE(sameGuid(got.reader_guid, readerGuid));
            EXPECT_EQ(lengthOf(got.alive_instances), 2);
            EXPECT_EQ(lengthOf(got.disposed_instances), 1);
            EXPECT_EQ(got.unregistered_instances, nullptr);
            EXPECT_TRUE(got.complete_snapshot);
        });
        return responses > 0;
    }));
    // With 0 expected the wait ends at the first poll, and what remains is a search for late
    // extras over the 300 milliseconds.
    EXPECT_EQ(settledResponses(user, 0).size(), 0u);
    EXPECT_EQ(responses, 1);
}

TEST(InstanceStateRequests, AReaderAsksEachRecoveringWriterItMatchesOnce) {
    Side a("isq-each");
    Side b("isq-each");
    ASSERT_TRUE(a.ready() && b.ready());
    // Both writers belong to one publisher and share its internal writer, so the responses can be
    // told apart only by the writer GUID inside them.
    DDS_DataWriter *first = a.recoveringWriter(a.keyed);
    DDS_DataWriter *second = a.recoveringWriter(a.keyed);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(b.recoveringReader(b.otherKeyed), nullptr);
    DDS_DataReader *user = DDS_Subscriber_lookup_datareader(b.subscriber, kResponses);
    ASSERT_NE(user, nullptr);

    DDS_DataReader *reader = b.recoveringReader(b.keyed);
    ASSERT_NE(reader, nullptr);
    const auto got = settledResponses(user, 2);
    ASSERT_EQ(got.size(), 2u);
    const DDS_GUID_t readerGuid = guidOf(DDS_DataReader_get_instance_handle(reader));
    for (const auto &[writerGuid, askedFor] : got) EXPECT_TRUE(sameGuid(askedFor, readerGuid));
    // The two answers may come in either order, so both pairings are accepted; two answers for the
    // same writer satisfy neither.
    EXPECT_TRUE((sameGuid(got[0].first, writerGuidOf(first)) && sameGuid(got[1].first, writerGuidOf(second))) ||
                (sameGuid(got[0].first, writerGuidOf(second)) && sameGuid(got[1].first, writerGuidOf(first))));
}

TEST(InstanceStateRequests, ReadersThatDoNotRecoverOrHaveNoKeysAskNothing) {
    Side a("isq-none");
    Side b("isq-none");
    ASSERT_TRUE(a.ready() && b.ready());
    ASSERT_NE(a.recoveringWriter(a.keyed), nullptr);
    ASSERT_NE(a.recoveringWriter(a.unkeyed), nullptr);
    ASSERT_NE(b.recoveringReader(b.otherKeyed), nullptr);
    DDS_DataReader *user = DDS_Subscriber_lookup_datareader(b.subscriber, kResponses);
    ASSERT_NE(user, nullptr);

    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_Subscriber_get_default_datareader_qos(b.subscriber, &qos);
    // Reliable like the others, but the consistency kind keeps its default, so this reader differs
    // from a recovering one in the setting under test.
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_DataReader *plain =
        DDS_Subscriber_create_datareader(b.subscriber, DDS_Topic_as_topicdescription(b.keyed), &qos, nullptr, 0);
    DDS_DataReaderQos_finalize(&qos);
    ASSERT_NE(plain, nullptr);
    DDS_DataReader *unkeyed = b.recoveringReader(b.unkeyed);
    ASSERT_NE(unkeyed, nullptr);
    // Requests follow a match, so both readers must have matched their writer before their silence
    // means anything.
    ASSERT_TRUE(eventually([&] { return matchedWriterCount(plain) == 1 && matchedWriterCount(unkeyed) == 1; }));

    // A reader that recovers, made last: its answer is the only one.
    DDS_DataReader *recovering = b.recoveringReader(b.keyed);
    ASSERT_NE(recovering, nullptr);
    const auto got = settledResponses(user, 1);
    // Any request from the plain or the unkeyed reader that was answered would make this more than
    // one.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(sameGuid(got[0].second, guidOf(DDS_DataReader_get_instance_handle(recovering))));
}

TEST(InstanceStateRequests, AReaderMatchedAgainAfterAPartitionChangeLearnsWhatWasDisposedMeanwhile) {
    Side a("isq-partition");
    Side b("isq-partition");
    ASSERT_TRUE(a.ready() && b.ready());
    // Nothing is replayed to a volatile reader: what it learns of k1 comes
    // from the writer's answer.
    a.durability = b.durability = DDS_VOLATILE_DURABILITY_QOS;
    DDS_DataWriter *writer = a.recoveringWriter(a.keyed);
    DDS_DataReader *reader = b.recoveringReader(b.keyed);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    // Needed before the writes: a volatile reader gets nothing that was written before it matched.
    ASSERT_TRUE(eventually([&] { return matchedWriterCount(reader) == 1; }));
    ASSERT_EQ(writeKey(writer, "k1"), DDS_RETCODE_OK);
    ASSERT_EQ(writeKey(writer, "k2"), DDS_RETCODE_OK);
    ASSERT_TRUE(eventually([&] { return instanceStateOf(reader, "k2") == DDS_ALIVE_INSTANCE_STATE; }));

    // The writer stays in the default partition, so naming another one for the subscriber ends the
    // match without deleting either endpoint.
    setPartition(b.subscriber, "elsewhere");
    ASSERT_TRUE(eventually([&] { return matchedWriterCount(reader) == 0; }));
    DDS_KeyedString k1{const_cast<char *>("k1"), const_cast<char *>("")};
    ASSERT_EQ(DDS_KeyedStringDataWriter_dispose(DDS_KeyedStringDataWriter_narrow(writer), &k1, &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);
    // The dispose was sent while the two were apart, so the reader must not know of it yet;
    // otherwise the final check would prove nothing.
    EXPECT_NE(instanceStateOf(reader, "k1"), DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);

    // Matching again makes the reader send a new request, and the answer to it is the only way k1
    // can become disposed here.
    setPartition(b.subscriber, nullptr);
    EXPECT_TRUE(eventually([&] { return instanceStateOf(reader, "k1") == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE; }));
}

// The instance-state requests the participant's "DDSServiceRequest" reader
// shows, as records.
std::vector<PRESInstanceStateRequest> takeStateRequests(DDS_DataReader *requests) {
    std::vector<PRESInstanceStateRequest> out;
    auto *typed = DDS_ServiceRequestDataReader_narrow(requests);
    DDS_ServiceRequestSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // Takes the requests, so each is returned by one call only; callers who need them all collect
    // the results.
    if (DDS_ServiceRequestDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                          DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_ServiceRequestSeq_get_length(&data); ++i) {
            const DDS_ServiceRequest *request = DDS_ServiceRequestSeq_get_reference(&data, i);
            PRESInstanceStateRequest record{};
            // The order matters: the service id and the body may be read only when the sample has
            // valid data, and other services' requests use the same topic.
            if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data &&
                request->service_id == DDS_INSTANCE_STATE_SERVICE_REQUEST_ID &&
                DDS_InstanceStateRequest_transform_sample_to_pres(request, &record)) {
                out.push_back(record);
            }
        }
        EXPECT_EQ(DDS_ServiceRequestDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
    }
    return out;
}

// Joins the two halves, widening the high one before the shift: high 1 and low 5 give 4294967301.
int64_t sequenceNumberOf(const REDASequenceNumber &sn) { return int64_t(sn.high) << 32 | sn.low; }

TEST(InstanceStateRequests, ARequestTellsTheLastSampleTheReaderStoredOfTheWriterAndTheNumberOfTheirMatch) {
    Side a("isq-session");
    Side b("isq-session");
    ASSERT_TRUE(a.ready() && b.ready());
    a.durability = b.durability = DDS_VOLATILE_DURABILITY_QOS;
    // Obtained before the recovering endpoints are made, so the reader is in place for the first
    // request.
    DDS_DataReader *requests =
        DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(a.participant), "DDSServiceRequest");
    ASSERT_NE(requests, nullptr);
    DDS_DataWriter *writer = a.recoveringWriter(a.keyed);
    DDS_DataReader *reader = b.recoveringReader(b.keyed);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    std::vector<PRESInstanceStateRequest> got;
    auto awaitRequest = [&](uint32_t session) {
        return eventually([&] {
            for (const PRESInstanceStateRequest &r : takeStateRequests(requests)) got.push_back(r);
            // Compares the newest request only; the session id is the number of the match between
            // reader and writer, 1 at first and 2 after they part and meet again.
            return !got.empty() && got.back().writerSessionId == session;
        });
    };
    ASSERT_TRUE(awaitRequest(1));
    EXPECT_EQ(sequenceNumberOf(got.back().lastPhysicalSn), 0) << "nothing stored before the first match";
    ASSERT_EQ(writeKey(writer, "k1"), DDS_RETCODE_OK);
    ASSERT_EQ(writeKey(writer, "k2"), DDS_RETCODE_OK);
    ASSERT_TRUE(eventually([&] { return instanceStateOf(reader, "k2") == DDS_ALIVE_INSTANCE_STATE; }));

    setPartition(b.subscriber, "elsewhere");
    ASSERT_TRUE(eventually([&] { return matchedWriterCount(reader) == 0; }));
    setPartition(b.subscriber, nullptr);
    ASSERT_TRUE(awaitRequest(2)) << "the second match";
    // The writer has sent two samples, k1 as number 1 and k2 as number 2, and the reader reports
    // the last it stored. The number outlives the break between the matches.
    EXPECT_EQ(sequenceNumberOf(got.back().lastPhysicalSn), 2) << "k2, the last the reader stored";
    EXPECT_TRUE(sameGuid(guidOf(DDS_DataReader_get_instance_handle(reader)),
                         [&] {
                             DDS_GUID_t g = DDS_GUID_UNKNOWN;
                             // Translates the core's GUID back to the API form so that it can be
                             // compared; the request must name the reader that asks.
                             DDS_GUID_copy_from_pres_guid(&g, &got.back().requestInstanceGuid);
                             return g;
                         }()));
}

// ---- The response listener, run by hand over one batch ----

// A's recovering writer and B's recovering reader, B's internal reader
// without its listener: what the test writes waits there until the test
// runs the listener.
class InstanceStateListenerBatch : public ::testing::Test {
protected:
    Side a{"isl-batch"};
    Side b{"isl-batch"};
    DDS_DataWriter *writer = nullptr;
    DDS_DataReader *reader = nullptr;
    DDS_DataReader *internal = nullptr;
    DDS_DataReader *user = nullptr;

    void SetUp() override {
        ASSERT_TRUE(a.ready() && b.ready());
        // A first recovering reader brings the internal and the user reader
        // before anything is answered.
        ASSERT_NE(b.recoveringReader(b.otherKeyed), nullptr);
        internal = b.subscriber->instance_state_reader;
        ASSERT_NE(internal, nullptr);
        // From here on nothing empties the internal reader by itself. Left in place, the listener
        // would take responses before a test could gather them into one batch.
        ASSERT_EQ(DDS_DataReader_set_listener(internal, nullptr, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
        user = DDS_Subscriber_lookup_datareader(b.subscriber, kResponses);
        ASSERT_NE(user, nullptr);
        writer = a.recoveringWriter(a.keyed);
        reader = b.recoveringReader(b.keyed);
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(reader, nullptr);
        // The answer to the reader's own request is out of the way first.
        ASSERT_TRUE(eventually([&] { return waiting() > 0; }));
        // Runs the listener as the middleware would, which takes the waiting answer and passes it
        // to the user reader, where the next line finds exactly one.
        DDS_InstanceStateListener_onDataAvailable(nullptr, internal);
        EXPECT_EQ(visitResponses(user, true, [](const DDS_InstanceStateDataResponse &) {}), 1);
        // Written before any response is built, because disposedResponse gets the key hashes from
        // the reader's own instances.
        for (const char *key : {"k1", "k2", "k3"}) ASSERT_EQ(writeKey(writer, key), DDS_RETCODE_OK);
        ASSERT_TRUE(eventually([&] { return instanceStateOf(reader, "k3") == DDS_ALIVE_INSTANCE_STATE; }));
    }

    // Writes, on A's instance-state writer, a response of the writer
    // naming B's reader and listing the key as disposed.
    void writeDisposed(const char *key, const DDS_GUID_t &writerGuid) {
        DDS_InstanceStateDataResponse *response = disposedResponse(writerGuid, reader, key);
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(DDS_InstanceStateDataResponseDataWriter_write(responseWriter(), response, &DDS_HANDLE_NIL),
                  DDS_RETCODE_OK);
        DDS_InstanceStateDataResponsePluginSupport_destroy_data(response);
    }

    DDS_InstanceStateDataResponseDataWriter *responseWriter() {
        return DDS_InstanceStateDataResponseDataWriter_narrow(a.publisher->instance_state_writer);
    }

    // Samples (with data or not) waiting in the internal reader.
    DDS_Long waiting() {
        auto *typed = DDS_InstanceStateDataResponseDataReader_narrow(internal);
        DDS_InstanceStateDataResponseSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        DDS_Long n = 0;
        if (DDS_InstanceStateDataResponseDataReader_read(typed, &data, &infos, DDS_LENGTH_UNLIMITED,
                                                         DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                         DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            // Counts the sample infos, so a dispose that carries no data is included, unlike in
            // visitResponses. Reading leaves everything in place for the listener.
            n = DDS_SampleInfoSeq_get_length(&infos);
            EXPECT_EQ(DDS_InstanceStateDataResponseDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
        }
        DDS_InstanceStateDataResponseSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
        return n;
    }
};

size_t countLogged(const qolvtest::LoggerDeviceCapture &capture, const std::string &fragment) {
    size_t n = 0;
    // Counts messages, not occurrences: one that contains the fragment twice still adds one.
    for (const auto &m : capture.messages()) n += m.text.find(fragment) != std::string::npos ? 1 : 0;
    return n;
}

TEST_F(InstanceStateListenerBatch, ADisposeWithoutDataStopsTheCopyButEveryResponseReachesTheCore) {
    const DDS_GUID_t writerGuid = writerGuidOf(writer);
    writeDisposed("k1", writerGuid);
    writeDisposed("k2", writerGuid);
    // The library refuses to dispose of an unkeyed instance; a peer's
    // writer may send it all the same, as the core writer does here.
    DDS_InstanceStateDataResponse *instance = DDS_InstanceStateDataResponsePluginSupport_create_data();
    ASSERT_NE(instance, nullptr);
    // Goes to the core writer beneath the API, since the typed writer would refuse this dispose
    // for a topic without keys.
    const PRESWriteRequest dispose{PRES_WRITE_KIND_DISPOSE, instance, nullptr, nullptr};
    int reason = 0;
    EXPECT_NE(PRESPsWriter_writeInternal(a.publisher->instance_state_writer->presentation_writer, &reason, &dispose),
              0);
    DDS_InstanceStateDataResponsePluginSupport_destroy_data(instance);
    // Two responses with data and one dispose without; the listener must find all three in one
    // batch.
    ASSERT_TRUE(eventually([&] { return waiting() == 3; }));

    qolvtest::LoggerDeviceCapture capture;
    DDS_InstanceStateListener_onDataAvailable(nullptr, internal);
    EXPECT_TRUE(capture.contains("received dispose sample for unkeyed topic"));
    EXPECT_TRUE(capture.contains("samples to user instance state DataReader"));
    // Stopping the copy to the user reader must not stop the dispatch to the core, so no dispatch
    // failure is logged and both keys end up disposed.
    EXPECT_FALSE(capture.contains("dispatching instance state responses"));
    EXPECT_EQ(waiting(), 0);
    // The dispose came last, so the two responses before it had already been copied when the copy
    // stopped.
    EXPECT_EQ(visitResponses(user, true, [](const DDS_InstanceStateDataResponse &) {}), 2);
    EXPECT_EQ(instanceStateOf(reader, "k1"), DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_EQ(instanceStateOf(reader, "k2"), DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
}

TEST_F(InstanceStateListenerBatch, AResponseTheCoreRefusesKeepsNoOtherFromIt) {
    const DDS_GUID_t writerGuid = writerGuidOf(writer);
    writeDisposed("k1", writerGuid);
    writeDisposed("k2", DDS_GUID_UNKNOWN);  // names no writer: refused
    writeDisposed("k3", writerGuid);
    ASSERT_TRUE(eventually([&] { return waiting() == 3; }));

    qolvtest::LoggerDeviceCapture capture;
    DDS_InstanceStateListener_onDataAvailable(nullptr, internal);
    // Exactly one dispatch fails, that of the middle response; k3, which follows it, is still
    // applied.
    EXPECT_EQ(countLogged(capture, "dispatching instance state responses"), 1u);
    EXPECT_EQ(instanceStateOf(reader, "k1"), DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_EQ(instanceStateOf(reader, "k2"), DDS_ALIVE_INSTANCE_STATE);
    EXPECT_EQ(instanceStateOf(reader, "k3"), DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    // All three reach the application, including the one the core refused: the copy to the user
    // reader does not depend on the outcome of the dispatch.
    EXPECT_EQ(visitResponses(user, true, [](const DDS_InstanceStateDataResponse &) {}), 3);
}

}  // namespace
