// The participant generic message: its fresh samples, its type code, its
// trip through CDR and into text, its class id's own operations, and a
// message written and read by its typed endpoints reaching the secure
// channel's handler through the reader listener.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "builtin/participant_generic_message_listener.h"
#include "dds_c/dds_c.h"
#include "domain/domain_participant_service.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_builtin_channel.h"
#include "qolvcore/pres_participant.h"
#include "test_support.h"

namespace {

// The type-code factory is made once per process, on the first use of a
// type code, and the type's programs stay in its cache: made here, they
// stay out of the heap checks.
void warmUp() {
    DDS_ParticipantGenericMessage *m = DDS_ParticipantGenericMessageTypeSupport_create_data();
    DDS_UnsignedLong length = 0;
    // A null buffer turns the call into a size query: it writes the needed length and serializes
    // nothing, yet it takes the same route through the type as a real write. The length itself is
    // thrown away here.
    EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_serialize_data_to_cdr_buffer(nullptr, &length, m),
              DDS_RETCODE_OK);
    DDS_ParticipantGenericMessageTypeSupport_delete_data(m);
}

// Ties a message's strings and sequences to a scope. Locals are destroyed in reverse order, so a
// Message declared after a HeapCheck is finalized before that check ends; declare them in that
// order. The constructor uses EXPECT because a fatal gtest assertion returns from its function and
// cannot be used in a constructor.
struct Message {
    // The braces zero the struct first, so initialize meets null pointers and not leftover stack
    // bytes.
    DDS_ParticipantGenericMessage value{};
    Message() { EXPECT_TRUE(DDS_ParticipantGenericMessage_initialize(&value)); }
    ~Message() { DDS_ParticipantGenericMessage_finalize(&value); }
};

// The sequence must already be longer than i, since the reference is used without a null check;
// fill sets the length to 2 before it asks for 0 and 1. A failed ASSERT leaves only this helper,
// and the caller carries on.
void setProperty(DDS_PropertySeq *seq, DDS_Long i, const char *name, const char *value) {
    DDS_Property_t *p = DDS_PropertySeq_get_reference(seq, i);
    ASSERT_NE(DDS_String_replace(&p->name, name), nullptr);
    ASSERT_NE(DDS_String_replace(&p->value, value), nullptr);
}

// A handshake-like message: identities, keys, a class id and two data
// holders, the second with a binary property.
void fill(DDS_ParticipantGenericMessage &m) {
    // Each identity and key gets its own number, the keys at different offsets (7 at octet 3, 8 at
    // 11, 9 at 15), so two members swapped by a copy would change the serialized bytes.
    m.message_identity.source_guid.value[0] = 0x01;
    m.message_identity.source_guid.value[15] = 0xc1;
    m.message_identity.sequence_number = 42;
    m.related_message_identity.sequence_number = 41;
    m.destination_participant_key.value[3] = 7;
    m.destination_endpoint_key.value[11] = 8;
    m.source_endpoint_key.value[15] = 9;
    ASSERT_NE(DDS_String_replace(&m.message_class_id, "dds.sec.auth"), nullptr);
    // The two arguments are the length and the maximum. The length has to be set before an element
    // can be referenced and filled in place.
    ASSERT_TRUE(DDS_DataHolderSeq_ensure_length(&m.message_data, 2, 2));
    DDS_DataHolder *first = DDS_DataHolderSeq_get_reference(&m.message_data, 0);
    ASSERT_NE(DDS_String_replace(&first->class_id, "DDS:Auth:PKI-DH:1.0+AuthReq"), nullptr);
    ASSERT_TRUE(DDS_PropertySeq_ensure_length(&first->properties, 2, 2));
    setProperty(&first->properties, 0, "c.id", "CN=alice");
    setProperty(&first->properties, 1, "c.perm", "permissions");
    DDS_DataHolder *second = DDS_DataHolderSeq_get_reference(&m.message_data, 1);
    ASSERT_NE(DDS_String_replace(&second->class_id, "DDS:Auth:PKI-DH:1.0+Req"), nullptr);
    ASSERT_TRUE(DDS_BinaryPropertySeq_ensure_length(&second->binary_properties, 1, 1));
    DDS_BinaryProperty_t *challenge = DDS_BinaryPropertySeq_get_reference(&second->binary_properties, 0);
    ASSERT_NE(DDS_String_replace(&challenge->name, "challenge1"), nullptr);
    const DDS_Octet octets[] = {1, 2, 3, 4, 5};
    // The octets are a local array, so the sequence needs its own copy to outlive this function.
    ASSERT_TRUE(DDS_OctetSeq_from_array(&challenge->value, octets, 5));
}

// Turns a message into bytes so that tests can compare whole messages, nested holders included,
// with one ==. The first call learns the length, the second fills a buffer of that size. A failure
// of either call gives an empty vector.
std::vector<char> serialized(const DDS_ParticipantGenericMessage &m) {
    DDS_UnsignedLong length = 0;
    if (DDS_ParticipantGenericMessageTypeSupport_serialize_data_to_cdr_buffer(nullptr, &length, &m) != DDS_RETCODE_OK)
        return {};
    std::vector<char> out(length);
    if (DDS_ParticipantGenericMessageTypeSupport_serialize_data_to_cdr_buffer(out.data(), &length, &m) !=
        DDS_RETCODE_OK)
        return {};
    // The length goes in as the capacity and comes back as the octets written, so the vector is
    // cut to what was really used.
    out.resize(length);
    return out;
}

TEST(ParticipantGenericMessage, FreshMessageHasAnEmptyClassIdAndNoData) {
    warmUp();
    qolvtest::HeapCheck heap;
    DDS_ParticipantGenericMessage *m = DDS_ParticipantGenericMessageTypeSupport_create_data();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->message_class_id, nullptr);
    EXPECT_STREQ(m->message_class_id, "");
    EXPECT_EQ(DDS_DataHolderSeq_get_length(&m->message_data), 0);
    // A maximum of 0, not just a length of 0, shows that a fresh sample reserves no room for data
    // holders.
    EXPECT_EQ(DDS_DataHolderSeq_get_maximum(&m->message_data), 0);
    EXPECT_EQ(m->message_identity.sequence_number, 0);

    // Without memory a null class id stays null and the data is emptied.
    fill(*m);
    // The string is freed by hand because the next line drops the only pointer to it. Setting that
    // pointer to null is what makes the id absent; otherwise the initialize call would be given a
    // dangling pointer.
    DDS_String_free(m->message_class_id);
    m->message_class_id = nullptr;
    // The last field is the memory flag, and 0 there tells initialize to reset what exists without
    // allocating.
    const DDS_TypeAllocationParams_t noMemory = {1, 1, 0};
    ASSERT_EQ(DDS_ParticipantGenericMessageTypeSupport_initialize_data_w_params(m, &noMemory), DDS_RETCODE_OK);
    EXPECT_EQ(m->message_class_id, nullptr);
    // fill left two holders in the sequence, so this 0 proves a reset and not merely an untouched
    // fresh sample.
    EXPECT_EQ(DDS_DataHolderSeq_get_length(&m->message_data), 0);
    EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_delete_data(m), DDS_RETCODE_OK);

    // A class id that cannot be allocated leaves nothing behind.
    qolvtest::FailAllocation fail(2);
    EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_create_data(), nullptr);
}

// Two names are in play: the type code carries the qualified DDS::ParticipantGenericMessage, while
// registration, the type-name constant and the plugin's endpoint use the short one. Topics are
// created with the short name, so the two must not be mixed up.
TEST(ParticipantGenericMessage, TypeIsKeylessAndRegisteredByItsShortName) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *tc = DDS_ParticipantGenericMessageTypeSupport_get_typecode();
    ASSERT_NE(tc, nullptr);
    EXPECT_STREQ(DDS_TypeCode_name(tc, &ex), "DDS::ParticipantGenericMessage");
    const char *members[] = {"message_identity",
                             "related_message_identity",
                             "destination_participant_key",
                             "destination_endpoint_key",
                             "source_endpoint_key",
                             "message_class_id",
                             "message_data"};
    // The count is a fatal check because the loop below indexes all seven members.
    ASSERT_EQ(DDS_TypeCode_member_count(tc, &ex), 7u);
    for (DDS_UnsignedLong i = 0; i < 7; ++i) EXPECT_STREQ(DDS_TypeCode_member_name(tc, i, &ex), members[i]) << i;
    // Index 5 counts from zero and is message_class_id. Its type is an alias, so the string kind
    // shows up only after one step through the content type.
    DDS_TypeCode *classId = DDS_TypeCode_member_type(tc, 5, &ex);
    EXPECT_EQ(DDS_TypeCode_kind(classId, &ex), DDS_TK_ALIAS);
    EXPECT_STREQ(DDS_TypeCode_name(classId, &ex), "DDS::GenericMessageClassId");
    EXPECT_EQ(DDS_TypeCode_kind(DDS_TypeCode_content_type(classId, &ex), &ex), DDS_TK_STRING);
    // This compares pointers: the member refers to the very type code the accessor returns, not to
    // an equal copy.
    EXPECT_EQ(DDS_GenericMessageClassId_get_typecode(), classId);

    EXPECT_STREQ(DDS_ParticipantGenericMessageTypeSupport_get_type_name(), "ParticipantGenericMessage");
    EXPECT_STREQ(DDS_ParticipantGenericMessageTYPENAME, "ParticipantGenericMessage");
    EXPECT_EQ(DDS_ParticipantGenericMessagePlugin_get_key_kind(), PRES_TYPEPLUGIN_NO_KEY);
    // A null participant is answered with the general error code here, whereas data_to_string
    // reports a bad parameter for its null arguments.
    EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_register_type(nullptr, "ParticipantGenericMessage"),
              DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_unregister_type(nullptr, "ParticipantGenericMessage"),
              DDS_RETCODE_ERROR);

    // The caller owns the plugin returned by new and gives it back with the matching delete at the
    // end of the test.
    PRESTypePlugin *plugin = DDS_ParticipantGenericMessagePlugin_new();
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->endpointTypeName, "ParticipantGenericMessage");
    EXPECT_EQ(plugin->version, PRES_TYPEPLUGIN_VERSION);
    // The key callbacks are null, which agrees with the no-key kind above: without a key there is
    // nothing to extract or serialize.
    EXPECT_EQ(plugin->getKey, nullptr);
    EXPECT_EQ(plugin->serializeKey, nullptr);
    DDS_ParticipantGenericMessagePlugin_delete(plugin);
}

TEST(ParticipantGenericMessage, CdrBufferHoldsExactlyTheAnnouncedLengthAndReadsBackEqual) {
    warmUp();
    qolvtest::HeapCheck heap;
    Message m;
    fill(m.value);
    DDS_UnsignedLong length = 0;
    ASSERT_EQ(DDS_ParticipantGenericMessageTypeSupport_serialize_data_to_cdr_buffer(nullptr, &length, &m.value),
              DDS_RETCODE_OK);
    // A CDR buffer opens with a 4-octet encapsulation header, so a length above 4 means that there
    // is a body too.
    ASSERT_GT(length, 4u);
    std::vector<char> buffer(length);
    // The length argument is read as capacity and overwritten with the result. A separate variable
    // keeps the announced length intact for the comparison.
    DDS_UnsignedLong written = length;
    ASSERT_EQ(DDS_ParticipantGenericMessageTypeSupport_serialize_data_to_cdr_buffer(buffer.data(), &written, &m.value),
              DDS_RETCODE_OK);
    EXPECT_EQ(written, length);

    Message back;
    ASSERT_EQ(
        DDS_ParticipantGenericMessageTypeSupport_deserialize_data_from_cdr_buffer(&back.value, buffer.data(), length),
        DDS_RETCODE_OK);
    // Equal bytes alone would also result if writing and reading both dropped the same member, so
    // the checks that follow read single values out of the rebuilt message, down to the five
    // octets in the second holder.
    EXPECT_EQ(serialized(back.value), buffer);
    EXPECT_STREQ(back.value.message_class_id, "dds.sec.auth");
    EXPECT_EQ(back.value.message_identity.sequence_number, 42);
    EXPECT_EQ(back.value.source_endpoint_key.value[15], 9);
    ASSERT_EQ(DDS_DataHolderSeq_get_length(&back.value.message_data), 2);
    const DDS_DataHolder *second = DDS_DataHolderSeq_get_reference(&back.value.message_data, 1);
    ASSERT_EQ(DDS_BinaryPropertySeq_get_length(&second->binary_properties), 1);
    EXPECT_EQ(DDS_OctetSeq_get_length(&DDS_BinaryPropertySeq_get_reference(&second->binary_properties, 0)->value), 5);

    // One octet short is refused, and a null length is no question at all.
    DDS_UnsignedLong shorter = length - 1;
    // The buffer still has its full size; only the stated capacity is one less. The refusal
    // therefore has to come from the length argument.
    EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_serialize_data_to_cdr_buffer(buffer.data(), &shorter, &m.value),
              DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_serialize_data_to_cdr_buffer(nullptr, nullptr, &m.value),
              DDS_RETCODE_ERROR);
}

TEST(ParticipantGenericMessage, CopiesAreDeepAndIndependent) {
    warmUp();
    qolvtest::HeapCheck heap;
    Message from;
    fill(from.value);
    Message to;
    ASSERT_EQ(DDS_ParticipantGenericMessageTypeSupport_copy_data(&to.value, &from.value), DDS_RETCODE_OK);
    EXPECT_EQ(serialized(to.value), serialized(from.value));
    EXPECT_NE(to.value.message_class_id, from.value.message_class_id);
    // Writing into the source's string turns it into "Xds.sec.auth". The copy must still read
    // "dds.sec.auth", which a shared pointer would not allow.
    from.value.message_class_id[0] = 'X';
    EXPECT_STREQ(to.value.message_class_id, "dds.sec.auth");
    EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_copy_data(nullptr, &from.value), DDS_RETCODE_ERROR);

    // The initializer gives empty sequences that own whatever they allocate later. Unlike Message
    // they have no destructor, hence the two finalize calls before the heap check goes out of
    // scope.
    DDS_ParticipantGenericMessageSeq a = DDS_SEQUENCE_INITIALIZER;
    DDS_ParticipantGenericMessageSeq b = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_ParticipantGenericMessageSeq_ensure_length(&a, 1, 1));
    ASSERT_TRUE(DDS_ParticipantGenericMessage_copy(DDS_ParticipantGenericMessageSeq_get_reference(&a, 0), &to.value));
    // b starts out empty, so the copy has to make room itself. Success is the non-null return.
    ASSERT_NE(DDS_ParticipantGenericMessageSeq_copy(&b, &a), nullptr);
    EXPECT_EQ(serialized(*DDS_ParticipantGenericMessageSeq_get_reference(&b, 0)), serialized(to.value));
    DDS_ParticipantGenericMessageSeq_finalize(&a);
    DDS_ParticipantGenericMessageSeq_finalize(&b);
}

TEST(ParticipantGenericMessage, DataToStringNamesTheMembers) {
    warmUp();
    Message m;
    fill(m.value);
    const DDS_PrintFormatProperty property = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    {
        // The capture has its own block so that it covers just the refused calls: a null size, a
        // null sample and a null format property, in that order.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_data_to_string(&m.value, nullptr, nullptr, &property),
                  DDS_RETCODE_BAD_PARAMETER);
        DDS_UnsignedLong size = 0;
        EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_data_to_string(nullptr, nullptr, &size, &property),
                  DDS_RETCODE_BAD_PARAMETER);
        EXPECT_EQ(DDS_ParticipantGenericMessageTypeSupport_data_to_string(&m.value, nullptr, &size, nullptr),
                  DDS_RETCODE_BAD_PARAMETER);
    }
    // The same two steps as with CDR: a null buffer asks for the size, then a buffer of that size
    // receives the text.
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_ParticipantGenericMessageTypeSupport_data_to_string(&m.value, nullptr, &size, &property),
              DDS_RETCODE_OK);
    ASSERT_GT(size, 0u);
    std::string text(size, '\0');
    ASSERT_EQ(DDS_ParticipantGenericMessageTypeSupport_data_to_string(&m.value, text.data(), &size, &property),
              DDS_RETCODE_OK);
    // The fragments come from different depths: member names, the top-level class id, a property
    // name in the first holder and a binary property's name in the second. Finding them all shows
    // that the text descends into the sequences.
    for (const char *fragment : {"message_class_id", "dds.sec.auth", "message_data", "c.perm", "challenge1"}) {
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment << " in " << text;
    }
}

TEST(ParticipantGenericMessage, PrintShowsEveryMember) {
    Message m;
    fill(m.value);
    qolvtest::LogCapture log;
    DDS_ParticipantGenericMessagePluginSupport_print_data(&m.value, "message", 0);
    // Printing goes to the log, possibly in several entries, so they are joined first; a fragment
    // could otherwise be split between two of them.
    std::string all;
    for (const auto &entry : log.messages()) all += entry.text;
    // Top-level output starts at indent 0 and members are set in by three spaces, which the
    // message_identity fragment pins down along with the line break.
    for (const char *fragment : {"message:\n", "   message_identity:\n", "sequence_number: 42", "source_endpoint_key",
                                 "dds.sec.auth", "message_data", "CN=alice"}) {
        EXPECT_NE(all.find(fragment), std::string::npos) << fragment << " in " << all;
    }
    // Clearing the log makes sure that the NULL found below comes from printing the null sample.
    log.clear();
    DDS_ParticipantGenericMessagePluginSupport_print_data(nullptr, nullptr, 0);
    EXPECT_TRUE(log.contains("NULL"));
}

TEST(ParticipantGenericMessage, ClassIdIsAnOwnedString) {
    qolvtest::HeapCheck heap;
    DDS_GenericMessageClassId id = nullptr;
    ASSERT_TRUE(DDS_GenericMessageClassId_initialize(&id));
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(id, "");
    DDS_GenericMessageClassId other = nullptr;
    ASSERT_TRUE(DDS_GenericMessageClassId_initialize(&other));
    ASSERT_NE(DDS_String_replace(&other, "dds.sec.participant_crypto_tokens"), nullptr);
    ASSERT_TRUE(DDS_GenericMessageClassId_copy(&id, &other));
    EXPECT_STREQ(id, "dds.sec.participant_crypto_tokens");
    // Same text at different addresses: the copy has its own storage, so each id must be finalized
    // separately.
    EXPECT_NE(id, other);
    // Without memory a present string is emptied, an absent one left alone.
    ASSERT_TRUE(DDS_GenericMessageClassId_initialize_ex(&id, 1, 0));
    EXPECT_STREQ(id, "");
    DDS_GenericMessageClassId_finalize(&id);
    // finalize also nulls the pointer, and the next call relies on that to show the absent case.
    EXPECT_EQ(id, nullptr);
    EXPECT_TRUE(DDS_GenericMessageClassId_initialize_ex(&id, 1, 0));
    EXPECT_EQ(id, nullptr);
    EXPECT_TRUE(DDS_GenericMessageClassId_finalize_w_return(&other));
    EXPECT_EQ(other, nullptr);
    EXPECT_FALSE(DDS_GenericMessageClassId_initialize(nullptr));

    // Two allocations are involved, the pointer object and the string it points to, so the
    // plugin's destroy call is used and not finalize alone.
    DDS_GenericMessageClassId *created = DDS_GenericMessageClassIdPluginSupport_create_data();
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(*created, "");
    DDS_GenericMessageClassIdPluginSupport_destroy_data(created);
}

// ---- Through a participant ---------------------------------------------------------------

// Stands for the secure channel: keeps what each message it is handed says.
struct SecureChannel {
    // Guards the four vectors, which the middleware's thread fills through handle while the test
    // thread polls. They run in parallel: entry i of each belongs to the same message.
    std::mutex mutex;
    std::vector<int32_t> numbers;
    std::vector<std::string> classIds;
    std::vector<DDS_Long> holderCounts;
    std::vector<std::string> firstHolderClasses;

    // Static, so it can be passed as a plain function pointer; the object comes back through data,
    // which must be the SecureChannel given at registration.
    static int handle(void *data, int *, int32_t number, const void *sample, const void *, REDAWorker *) {
        auto *self = static_cast<SecureChannel *>(data);
        // The core sees the header in its own form, which points back at
        // the received sample for the data.
        const auto *header = static_cast<const PRESParticipantGenericMessage *>(sample);
        const auto *m = static_cast<const DDS_ParticipantGenericMessage *>(header->sample);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->numbers.push_back(number);
        self->classIds.emplace_back(m->message_class_id);
        self->holderCounts.push_back(DDS_DataHolderSeq_get_length(&m->message_data));
        const DDS_DataHolder *first = DDS_DataHolderSeq_get_reference(&m->message_data, 0);
        // With no first holder an empty string is stored, which keeps the four vectors the same
        // length.
        self->firstHolderClasses.emplace_back(first != nullptr ? first->class_id : "");
        return 1;
    }
    // Takes the mutex itself, and std::mutex is not recursive, so it must not be called while the
    // caller holds the lock.
    size_t received() {
        std::lock_guard<std::mutex> lock(mutex);
        return numbers.size();
    }
};

// Gives each test a new participant with the type registered and one topic on it. The reader and
// writer helpers build on that topic, and what they create is left for TearDown to delete.
class GenericMessageEndpoints : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        // Registration must come before the topic, which looks the type up by this same name.
        ASSERT_EQ(DDS_ParticipantGenericMessageTypeSupport_register_type(participant, "ParticipantGenericMessage"),
                  DDS_RETCODE_OK);
        topic = DDS_DomainParticipant_create_topic(participant, "qolvtest/generic", "ParticipantGenericMessage",
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
    }
    void TearDown() override {
        // The order matters: a participant cannot be deleted while it still contains entities, and
        // the factory cannot be finalized while a participant exists.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // A reliable keep-all reader with the generic-message listener, or none.
    DDS_DataReader *reader(const DDS_DataReaderListener *listener) {
        DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                             nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos qos;
        // The QoS holds sequences and strings, so it must be initialized before the defaults are
        // copied into it and finalized once the reader has been created.
        DDS_DataReaderQos_initialize(&qos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &qos);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // The data-available status is enabled only together with a listener. Without one the test
        // has to take the samples itself.
        DDS_DataReader *r =
            DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos, listener,
                                             listener != nullptr ? DDS_DATA_AVAILABLE_STATUS : DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r;
    }

    // Creates a publisher of its own for each writer and returns the typed view. The global
    // publication listener is attached with an empty status mask, so no status is enabled for its
    // callbacks.
    DDS_ParticipantGenericMessageDataWriter *writer() {
        DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT,
                                                                          nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(
            publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, &DDS_PARTICIPANT_GENERIC_MESSAGE_PUBLICATION_LISTENER_GLOBAL,
            DDS_STATUS_MASK_NONE);
        return DDS_ParticipantGenericMessageDataWriter_narrow(w);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
};

TEST_F(GenericMessageEndpoints, TypedEndpointsCarryAMessageWithTwoDataHolders) {
    DDS_ParticipantGenericMessageDataReader *typed = DDS_ParticipantGenericMessageDataReader_narrow(reader(nullptr));
    ASSERT_NE(typed, nullptr);
    DDS_ParticipantGenericMessageDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    DDS_ParticipantGenericMessage *m = DDS_ParticipantGenericMessageDataWriter_create_data(w);
    ASSERT_NE(m, nullptr);
    fill(*m);
    ASSERT_EQ(DDS_ParticipantGenericMessageDataWriter_write(w, m, &DDS_HANDLE_NIL), DDS_RETCODE_OK);

    DDS_ParticipantGenericMessageSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    DDS_ReturnCode_t rc = DDS_RETCODE_NO_DATA;
    // Polls for at most 500 times 10 ms, about five seconds. Only the no-data code keeps the loop
    // going, so a real error ends it at once and is reported by the check below.
    for (int i = 0; i < 500 && rc == DDS_RETCODE_NO_DATA; ++i) {
        rc = DDS_ParticipantGenericMessageDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED,
                                                          DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                          DDS_ANY_INSTANCE_STATE);
        if (rc == DDS_RETCODE_NO_DATA) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(rc, DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ParticipantGenericMessageSeq_get_length(&data), 1);
    // The elements are on loan from the reader, so they are compared before return_loan takes them
    // back.
    EXPECT_EQ(serialized(*DDS_ParticipantGenericMessageSeq_get_reference(&data, 0)), serialized(*m));
    // The loan must be returned before TearDown, because a reader with outstanding loans cannot be
    // deleted.
    EXPECT_EQ(DDS_ParticipantGenericMessageDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_ParticipantGenericMessageDataWriter_delete_data(w, m));
}

TEST_F(GenericMessageEndpoints, ReaderListenerHandsMessagesToTheSecureChannelByClass) {
    SecureChannel channel;
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    ASSERT_NE(core, nullptr);
    // The handler is in place before the reader and the write, so the first message already finds
    // it. It is registered under number 1, the number the test later expects handle to be called
    // with.
    ASSERT_TRUE(PRESParticipant_setChannelHandler(core, DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME, 1,
                                                  SecureChannel::handle, &channel));
    ASSERT_NE(reader(&DDS_PARTICIPANT_GENERIC_MESSAGE_SUBSCRIPTION_LISTENER_GLOBAL), nullptr);
    DDS_ParticipantGenericMessageDataWriter *w = writer();
    ASSERT_NE(w, nullptr);
    Message m;
    fill(m.value);
    ASSERT_EQ(DDS_ParticipantGenericMessageDataWriter_write(w, &m.value, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // Gives up after about five seconds. If nothing arrived, the comparison below fails on an
    // empty vector.
    for (int i = 0; i < 500 && channel.received() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(channel.mutex);
    // Comparing whole vectors also catches a message that has been handed over twice by this
    // point, not just a missing or wrong one.
    ASSERT_EQ(channel.numbers, std::vector<int32_t>{1});
    EXPECT_EQ(channel.classIds, std::vector<std::string>{"dds.sec.auth"});
    EXPECT_EQ(channel.holderCounts, std::vector<DDS_Long>{2});
    EXPECT_EQ(channel.firstHolderClasses, std::vector<std::string>{"DDS:Auth:PKI-DH:1.0+AuthReq"});
}

TEST_F(GenericMessageEndpoints, ListenerLogsWhatItCannotDoAndReturnsTheLoan) {
    // A reader of another type cannot be narrowed.
    ASSERT_EQ(DDS_StringTypeSupport_register_type(participant, DDS_StringTYPENAME), DDS_RETCODE_OK);
    DDS_Topic *other = DDS_DomainParticipant_create_topic(participant, "qolvtest/other", DDS_StringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(other, nullptr);
    DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                         nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReader *strings = DDS_Subscriber_create_datareader(
        subscriber, DDS_Topic_as_topicdescription(other), &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(strings, nullptr);
    DDS_DataReader *messages = reader(nullptr);
    ASSERT_NE(messages, nullptr);

    // Each case stops the listener at a different step: the string reader already fails to narrow,
    // while the message reader narrows but has nothing to take since no one has written.
    struct Case {
        DDS_DataReader *reader;
        const char *logged;
    } cases[] = {{strings, "narrow reader"}, {messages, "take"}};
    for (const Case &c : cases) {
        // A new capture for each case, so that text logged by the first cannot satisfy the second.
        qolvtest::LogCapture log;
        // The callback is called directly on this thread, which lets the test hand it a reader of
        // its choice without any data arriving.
        DDS_PARTICIPANT_GENERIC_MESSAGE_SUBSCRIPTION_LISTENER_GLOBAL.on_data_available(nullptr, c.reader);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        EXPECT_FALSE(log.contains("return loan")) << c.logged;
    }
}

}  // namespace
