// Discovered entities and matches through the public API: two participants
// of one domain in this process find each other, list each other's
// endpoints and data, and their endpoints list their matches, wait for
// acknowledgments and write discovery snapshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_discovered.h"
#include "test_support.h"

namespace {

// A domain of its own, so that participants of other test programs on
// the machine stay out of the lists.
constexpr DDS_DomainId_t kDomain = 148;

// Ties a built-in data struct to its own initialize and finalize functions, which are template
// arguments, so each alias below is bound to its pair at compile time. The destructor matters
// because an ASSERT that fails returns from the test at once, and the strings and sequences inside
// must still be released. Copying is deleted because two copies would finalize the same contents.
template <typename T, DDS_Boolean (*Initialize)(T *), void (*Finalize)(T *)>
struct Data {
    T value;
    // This has to be EXPECT: the fatal ASSERT macros return from the enclosing function, which a
    // constructor does not allow.
    Data() { EXPECT_TRUE(Initialize(&value)); }
    ~Data() { Finalize(&value); }
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;
};
using ParticipantData = Data<DDS_ParticipantBuiltinTopicData, DDS_ParticipantBuiltinTopicData_initialize,
                             DDS_ParticipantBuiltinTopicData_finalize>;
using TopicData =
    Data<DDS_TopicBuiltinTopicData, DDS_TopicBuiltinTopicData_initialize, DDS_TopicBuiltinTopicData_finalize>;
using PublicationData = Data<DDS_PublicationBuiltinTopicData, DDS_PublicationBuiltinTopicData_initialize,
                             DDS_PublicationBuiltinTopicData_finalize>;
using SubscriptionData = Data<DDS_SubscriptionBuiltinTopicData, DDS_SubscriptionBuiltinTopicData_initialize,
                              DDS_SubscriptionBuiltinTopicData_finalize>;

// Owns a handle sequence that starts out empty and without a buffer, so the calls that fill it may
// grow it to whatever length they need. The tests use it wherever the full list is wanted, and
// LoanedHandles where room must run out.
struct Handles {
    DDS_InstanceHandleSeq seq = DDS_SEQUENCE_INITIALIZER;
    ~Handles() { DDS_InstanceHandleSeq_finalize(&seq); }
    DDS_Long length() const { return DDS_InstanceHandleSeq_get_length(&seq); }
    // The reference points into the sequence's buffer, so use it only while the sequence is alive
    // and has not been filled again. The index must be below length().
    const DDS_InstanceHandle_t &at(DDS_Long i) const { return *DDS_InstanceHandleSeq_get_reference(&seq, i); }
    // Searches by value through the whole sequence, so tests need not assume an order in which
    // handles are listed.
    bool holds(const DDS_InstanceHandle_t &h) const {
        for (DDS_Long i = 0; i < length(); ++i) {
            if (DDS_InstanceHandle_equals(&at(i), &h)) return true;
        }
        return false;
    }
};

// A sequence lent a buffer of the given room.
struct LoanedHandles {
    std::vector<DDS_InstanceHandle_t> buffer;
    DDS_InstanceHandleSeq seq = DDS_SEQUENCE_INITIALIZER;
    // The loan starts with length 0 and a maximum of room. A sequence on loan cannot reallocate,
    // so a call with more handles than that has to report DDS_RETCODE_OUT_OF_RESOURCES instead of
    // growing the buffer.
    explicit LoanedHandles(DDS_Long room) : buffer(size_t(room)) {
        EXPECT_TRUE(DDS_InstanceHandleSeq_loan_contiguous(&seq, buffer.data(), 0, room));
    }
    ~LoanedHandles() {
        // The unloan comes first because the memory belongs to the vector, not to the sequence.
        // The vector itself is destroyed only after this body has run, so the sequence never
        // points at freed memory.
        DDS_InstanceHandleSeq_unloan(&seq);
        DDS_InstanceHandleSeq_finalize(&seq);
    }
};

DDS_InstanceHandle_t handleOf(DDS_Entity *entity) { return DDS_Entity_get_instance_handle(entity); }

// The built-in topic key an entity's handle names: its octets as four
// big-endian words.
DDS_BuiltinTopicKey_t keyOf(const DDS_InstanceHandle_t &h) {
    DDS_BuiltinTopicKey_t key{};
    for (int w = 0; w < 4; ++w) {
        // Each octet is widened to unsigned before it is shifted; as a plain int, an octet of 0x80
        // or more shifted by 24 would not fit. For w = 3 the octets 12 to 15 are read, so 00 00 01
        // C1 becomes 0x000001C1, the last word the tests expect in a participant's key.
        key.value[w] = (DDS_UnsignedLong(h.value[4 * w]) << 24) | (DDS_UnsignedLong(h.value[4 * w + 1]) << 16) |
                       (DDS_UnsignedLong(h.value[4 * w + 2]) << 8) | h.value[4 * w + 3];
    }
    return key;
}

// Gives each test two enabled participants, a named "A" and b named "B", in kDomain. The tests ask
// for lists and matches right after creating entities, with no wait or retry, so they rely on
// discovery being complete once the create calls have returned.
class DiscoveredTest : public ::testing::Test {
protected:
    // If an ASSERT fails here, the test body is skipped but TearDown still runs. That works with
    // only one participant created, since TearDown goes by the list of those made and not by a and
    // b.
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        a = participant("A");
        b = participant("B");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override {
        // The order is fixed from the inside out: a participant can be deleted only once it holds
        // no entities, and the factory can be finalized only once no participant is left.
        // Finalizing it after each test keeps factory state from reaching the next one.
        for (DDS_DomainParticipant *p : made) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // The default ~0u for plugins means "leave the discovery plugins of the default QoS alone";
    // another value replaces the whole mask. With enabled set to false the participant is created
    // but takes no part in discovery, which the DDS_RETCODE_NOT_ENABLED checks need.
    DDS_DomainParticipant *participant(const char *name, bool enabled = true, DDS_UnsignedLong plugins = ~0u) {
        DDS_DomainParticipantQos qos;
        EXPECT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        // Any name already in the QoS is freed before the pointer is overwritten. The new one must
        // be a DDS_String_dup copy, because finalizing the QoS frees it, and the caller's literal
        // must not be freed.
        DDS_String_free(qos.participant_name.name);
        qos.participant_name.name = DDS_String_dup(name);
        if (plugins != ~0u) qos.discovery_config.builtin_discovery_plugins = plugins;
        DDS_DomainParticipant *p = enabled ? DDS_DomainParticipantFactory_create_participant(
                                                 factory, kDomain, &qos, nullptr, DDS_STATUS_MASK_NONE)
                                           : DDS_DomainParticipantFactory_create_participant_disabled(
                                                 factory, kDomain, &qos, nullptr, DDS_STATUS_MASK_NONE);
        // Finalized before the null check, so the QoS is released whether or not the creation
        // succeeded.
        DDS_DomainParticipantQos_finalize(&qos);
        if (p == nullptr) return nullptr;
        // Recorded before the types are registered, so that TearDown deletes the participant even
        // when a registration fails.
        made.push_back(p);
        registerTypes(p);
        return p;
    }
    // Registers an unkeyed and a keyed string type, which the tests choose between by type name.
    // Each participant gets plugin objects of its own, and they are deleted right after the
    // registrations, so no test has to keep track of them.
    static void registerTypes(DDS_DomainParticipant *p) {
        PRESTypePlugin *plain = DDS_StringPlugin_new();
        PRESTypePlugin *keyed = DDS_KeyedStringPlugin_new();
        EXPECT_EQ(DDS_DomainParticipant_register_type(p, DDS_StringTYPENAME, plain, nullptr), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipant_register_type(p, DDS_KeyedStringTYPENAME, keyed, nullptr), DDS_RETCODE_OK);
        DDS_StringPlugin_delete(plain);
        DDS_KeyedStringPlugin_delete(keyed);
    }
    static DDS_Topic *topic(DDS_DomainParticipant *p, const char *name, const char *type = DDS_StringTYPENAME) {
        // Looks for the topic first, with a zero time-out so that a missing one is not waited for.
        // Three writers on "T" in one participant thus share one topic: the first call creates it
        // and the next two find it. The type argument counts only when the topic is created.
        DDS_Topic *t = DDS_DomainParticipant_find_topic(p, name, &DDS_DURATION_ZERO);
        if (t != nullptr) return t;
        return DDS_DomainParticipant_create_topic(p, name, type, &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    }
    // Each call creates a publisher of its own, so one writer can be given partitions without
    // touching others. Neither publisher nor topic is returned to the test; both go with
    // delete_contained_entities in TearDown.
    static DDS_DataWriter *writer(DDS_DomainParticipant *p, const char *topicName, const char *type,
                                  const DDS_PublisherQos *pubQos = &DDS_PUBLISHER_QOS_DEFAULT) {
        DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(p, pubQos, nullptr, DDS_STATUS_MASK_NONE);
        return DDS_Publisher_create_datawriter(pub, topic(p, topicName, type), &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                               DDS_STATUS_MASK_NONE);
    }
    // The counterpart of writer(), with a subscriber per reader. The subscriber's QoS is a
    // parameter because it decides the partitions and whether the new reader is enabled on
    // creation.
    static DDS_DataReader *reader(DDS_DomainParticipant *p, const char *topicName, const char *type,
                                  const DDS_DataReaderQos *qos = &DDS_DATAREADER_QOS_DEFAULT,
                                  const DDS_SubscriberQos *subQos = &DDS_SUBSCRIBER_QOS_DEFAULT) {
        DDS_Subscriber *sub = DDS_DomainParticipant_create_subscriber(p, subQos, nullptr, DDS_STATUS_MASK_NONE);
        return DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(topic(p, topicName, type)), qos,
                                                nullptr, DDS_STATUS_MASK_NONE);
    }
    static DDS_InstanceHandle_t participantHandle(DDS_DomainParticipant *p) {
        return handleOf(DDS_DomainParticipant_as_entity(p));
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *a = nullptr;
    DDS_DomainParticipant *b = nullptr;
    // The participants TearDown must delete. A test that creates one without participant() has to
    // add it here itself, or finalizing the factory would find it still alive.
    std::vector<DDS_DomainParticipant *> made;
};

// ---- Participants ----------------------------------------------------------------------

TEST_F(DiscoveredTest, AParticipantListsTheOtherAndReadsItsData) {
    Handles found;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participants(a, &found.seq), DDS_RETCODE_OK);
    ASSERT_EQ(found.length(), 1);
    const DDS_InstanceHandle_t &bHandle = found.at(0);
    // The last four octets of a handle are the RTPS entity id, and 00 00 01 C1 is the one that
    // stands for a participant. The twelve octets before it are the GUID prefix that tells
    // participants apart.
    EXPECT_EQ(bHandle.value[12], 0x00);
    EXPECT_EQ(bHandle.value[13], 0x00);
    EXPECT_EQ(bHandle.value[14], 0x01);
    EXPECT_EQ(bHandle.value[15], 0xC1);
    // A participant does not list itself, which is why the length above is 1 and not 2.
    EXPECT_FALSE(found.holds(participantHandle(a)));

    ParticipantData data;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_participant_data(a, &data.value, &bHandle), DDS_RETCODE_OK);
    DDS_BuiltinTopicKey_t bKey{};
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(b, &bKey), DDS_RETCODE_OK);
    // The first three words are the GUID prefix and must be those b reports for itself. The fourth
    // is the participant's entity id, so it is compared with a constant.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(data.value.key.value[i], bKey.value[i]);
    EXPECT_EQ(data.value.key.value[3], 0x1C1u);
    ASSERT_NE(data.value.participant_name.name, nullptr);
    EXPECT_STREQ(data.value.participant_name.name, "B");

    // The prefix is still b's and only the entity id changes, from C1 to 02 in its last octet. A
    // known prefix is therefore not enough: the handle has to name a participant.
    DDS_InstanceHandle_t notParticipant = bHandle;
    notParticipant.value[15] = 0x02;
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participant_data(a, &data.value, &notParticipant),
              DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DiscoveredTest, ALoanedListTooShortKeepsWhatFits) {
    ASSERT_NE(participant("C"), nullptr);
    // With C added, a knows two others, but the loan has room for one. The call fails and yet
    // leaves one handle in the sequence, so a caller can still use the part that fitted.
    LoanedHandles one(1);
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants(a, &one.seq), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_InstanceHandleSeq_get_length(&one.seq), 1);
    // The same question with a sequence that can grow succeeds and yields both handles.
    Handles owned;
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants(a, &owned.seq), DDS_RETCODE_OK);
    EXPECT_EQ(owned.length(), 2);
}

TEST_F(DiscoveredTest, IgnoredParticipantsLeaveTheListsAndDisabledOnesRefuse) {
    // Created before b is ignored, so there is a publication to lose: the empty list further down
    // shows that ignoring a participant takes its endpoints out as well.
    DDS_DataWriter *bWriter = writer(b, "T", DDS_StringTYPENAME);
    ASSERT_NE(bWriter, nullptr);
    // The handle b gives for itself is also the one by which a knows it, so it need not be looked
    // up in a list first.
    const DDS_InstanceHandle_t bHandle = participantHandle(b);
    ASSERT_EQ(DDS_DomainParticipant_ignore_participant(a, &bHandle), DDS_RETCODE_OK);
    Handles participants, publications;
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants(a, &participants.seq), DDS_RETCODE_OK);
    EXPECT_EQ(participants.length(), 0);
    EXPECT_EQ(DDS_DomainParticipant_get_publications(a, &publications.seq, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    EXPECT_EQ(publications.length(), 0);

    // Takes the other path through participant(): the types are registered, but the participant is
    // not enabled. The calls below get otherwise usable arguments, so the refusal comes from that
    // state alone.
    DDS_DomainParticipant *disabled = participant("D", false);
    ASSERT_NE(disabled, nullptr);
    Handles none;
    ParticipantData data;
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants(disabled, &none.seq), DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participant_data(disabled, &data.value, &bHandle),
              DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_topics(disabled, &none.seq), DDS_RETCODE_NOT_ENABLED);
}

// ---- Topics and remote endpoints ---------------------------------------------------------

TEST_F(DiscoveredTest, TopicsAreOwnOrOnlyDiscovered) {
    // A topic of one's own is listed even with no reader or writer on it. Together with "Remote",
    // known only through b's writer, that makes the two entries expected below.
    DDS_Topic *own = topic(a, "T");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(writer(b, "Remote", DDS_StringTYPENAME), nullptr);
    Handles topics;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_topics(a, &topics.seq), DDS_RETCODE_OK);
    const DDS_InstanceHandle_t ownHandle = handleOf(DDS_Topic_as_entity(own));
    ASSERT_TRUE(topics.holds(ownHandle));
    ASSERT_EQ(topics.length(), 2);

    TopicData data;
    ASSERT_EQ(DDS_DomainParticipant_get_discovered_topic_data(a, &data.value, &ownHandle), DDS_RETCODE_OK);
    EXPECT_STREQ(data.value.name, "T");
    EXPECT_STREQ(data.value.type_name, DDS_StringTYPENAME);
    // No order is assumed: if entry 0 is the own topic the remote one is entry 1, otherwise it is
    // entry 0. The length of 2 was asserted before, so both indexes exist.
    const DDS_InstanceHandle_t &remote =
        DDS_InstanceHandle_equals(&topics.at(0), &ownHandle) ? topics.at(1) : topics.at(0);
    // Being listed does not mean that data can be had: a topic known only by discovery is answered
    // with DDS_RETCODE_UNSUPPORTED, not treated as an unknown handle.
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_topic_data(a, &data.value, &remote), DDS_RETCODE_UNSUPPORTED);
}

TEST_F(DiscoveredTest, PublicationsOfOtherParticipantsWithTheirData) {
    // Both participants write the same topic, so the single entry expected below shows that a
    // participant's own writers are left out of its publications.
    DDS_DataWriter *aWriter = writer(a, "T", DDS_StringTYPENAME);
    DDS_DataWriter *bWriter = writer(b, "T", DDS_StringTYPENAME);
    ASSERT_NE(aWriter, nullptr);
    ASSERT_NE(bWriter, nullptr);
    const DDS_InstanceHandle_t aWriterHandle = handleOf(DDS_DataWriter_as_entity(aWriter));
    const DDS_InstanceHandle_t bWriterHandle = handleOf(DDS_DataWriter_as_entity(bWriter));

    Handles publications;
    ASSERT_EQ(DDS_DomainParticipant_get_publications(a, &publications.seq, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    EXPECT_EQ(publications.length(), 1);
    EXPECT_TRUE(publications.holds(bWriterHandle));

    PublicationData data;
    ASSERT_EQ(DDS_DomainParticipant_get_publication_data(a, &data.value, &bWriterHandle), DDS_RETCODE_OK);
    EXPECT_STREQ(data.value.topic_name, "T");
    EXPECT_STREQ(data.value.type_name, DDS_StringTYPENAME);
    DDS_BuiltinTopicKey_t bKey{};
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(b, &bKey), DDS_RETCODE_OK);
    EXPECT_EQ(data.value.participant_key.value[0], bKey.value[0]);
    // The last word is a participant's entity id and not a writer's, so this key names the owner
    // of the writer.
    EXPECT_EQ(data.value.participant_key.value[3], 0x1C1u);

    // Known to no one, and one of the participant's own: neither is remote.
    DDS_InstanceHandle_t unknown = bWriterHandle;
    // Octet 11 is the last of the GUID prefix, and an XOR with a value other than zero always
    // changes it. The entity id stays that of a real writer, so only the participant part is
    // unknown.
    unknown.value[11] ^= 0x5A;
    EXPECT_EQ(DDS_DomainParticipant_get_publication_data(a, &data.value, &unknown), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipant_get_publication_data(a, &data.value, &aWriterHandle), DDS_RETCODE_BAD_PARAMETER);

    // Containment is about a participant's own entities, the reverse of the publication list: its
    // own writer counts, while a discovered one and the nil handle do not.
    EXPECT_TRUE(DDS_DomainParticipant_contains_entity(a, &aWriterHandle));
    EXPECT_FALSE(DDS_DomainParticipant_contains_entity(a, &bWriterHandle));
    EXPECT_FALSE(DDS_DomainParticipant_contains_entity(a, &DDS_HANDLE_NIL));
}

TEST_F(DiscoveredTest, SubscriptionsOfOtherParticipantsWithTheirData) {
    // Only b has a reader here, so the list of a must hold exactly this one.
    DDS_DataReader *bReader = reader(b, "T", DDS_StringTYPENAME);
    ASSERT_NE(bReader, nullptr);
    const DDS_InstanceHandle_t bReaderHandle = handleOf(DDS_DataReader_as_entity(bReader));
    Handles subscriptions;
    ASSERT_EQ(DDS_DomainParticipant_get_subscriptions(a, &subscriptions.seq, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    ASSERT_EQ(subscriptions.length(), 1);
    EXPECT_TRUE(subscriptions.holds(bReaderHandle));
    SubscriptionData data;
    ASSERT_EQ(DDS_DomainParticipant_get_subscription_data(a, &data.value, &bReaderHandle), DDS_RETCODE_OK);
    EXPECT_STREQ(data.value.topic_name, "T");
}

// ---- A reader's matched writers -------------------------------------------------------------

TEST_F(DiscoveredTest, AReaderListsItsMatchedWritersWithTheirData) {
    DDS_DataReader *r = reader(a, "T", DDS_StringTYPENAME);
    DDS_DataWriter *w = writer(b, "T", DDS_StringTYPENAME);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(w, nullptr);
    const DDS_InstanceHandle_t wHandle = handleOf(DDS_DataWriter_as_entity(w));

    Handles matched;
    ASSERT_EQ(DDS_DataReader_get_matched_publications(r, &matched.seq), DDS_RETCODE_OK);
    ASSERT_EQ(matched.length(), 1);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&matched.at(0), &wHandle));

    PublicationData data;
    ASSERT_EQ(DDS_DataReader_get_matched_publication_data(r, &data.value, &wHandle), DDS_RETCODE_OK);
    EXPECT_STREQ(data.value.topic_name, "T");
    ParticipantData participantData;
    // Takes the handle of the matched writer, not of its participant, and gives the data of the
    // participant that owns it. That is why the key is compared with the one of b.
    ASSERT_EQ(DDS_DataReader_get_matched_publication_participant_data(r, &participantData.value, &wHandle),
              DDS_RETCODE_OK);
    DDS_BuiltinTopicKey_t bKey{};
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(b, &bKey), DDS_RETCODE_OK);
    EXPECT_EQ(participantData.value.key.value[0], bKey.value[0]);
    EXPECT_EQ(participantData.value.key.value[2], bKey.value[2]);

    // Starts as false, so that a true afterwards can only have been set by the call.
    DDS_Boolean alive = DDS_BOOLEAN_FALSE;
    EXPECT_EQ(DDS_DataReader_is_matched_publication_alive(r, &alive, &wHandle), DDS_RETCODE_OK);
    EXPECT_TRUE(alive);

    // This writer belongs to a participant that a knows, but its topic differs from the reader's.
    // The refusals below show that a handle must be among this reader's matches, not merely
    // discovered.
    DDS_DataWriter *other = writer(b, "Other", DDS_StringTYPENAME);
    const DDS_InstanceHandle_t unmatched = handleOf(DDS_DataWriter_as_entity(other));
    EXPECT_EQ(DDS_DataReader_is_matched_publication_alive(r, &alive, &unmatched), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataReader_get_matched_publication_data(r, &data.value, &unmatched), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DiscoveredTest, AReaderWithMoreWritersThanALoanHolds) {
    DDS_DataReader *r = reader(a, "T", DDS_StringTYPENAME);
    for (int i = 0; i < 3; ++i) ASSERT_NE(writer(b, "T", DDS_StringTYPENAME), nullptr);
    // Three writers match and two handles fit, so the call reports the shortage and still fills
    // the loan to its full length of 2.
    LoanedHandles two(2);
    EXPECT_EQ(DDS_DataReader_get_matched_publications(r, &two.seq), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_InstanceHandleSeq_get_length(&two.seq), 2);
    Handles all;
    EXPECT_EQ(DDS_DataReader_get_matched_publications(r, &all.seq), DDS_RETCODE_OK);
    EXPECT_EQ(all.length(), 3);

    DDS_SubscriberQos subQos;
    ASSERT_EQ(DDS_SubscriberQos_initialize(&subQos), DDS_RETCODE_OK);
    // The participant is enabled, but a subscriber with this setting leaves its new readers
    // disabled. That gives a disabled reader inside an enabled participant.
    subQos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_DataReader *disabled = reader(a, "T", DDS_StringTYPENAME, &DDS_DATAREADER_QOS_DEFAULT, &subQos);
    DDS_SubscriberQos_finalize(&subQos);
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(DDS_DataReader_get_matched_publications(disabled, &all.seq), DDS_RETCODE_NOT_ENABLED);
}

// ---- A writer's matched readers and acknowledgments ------------------------------------------

TEST_F(DiscoveredTest, AWriterListsItsMatchedReadersAndWaitsForThem) {
    DDS_DataWriter *w = writer(a, "T", DDS_StringTYPENAME);
    DDS_DataReaderQos qos;
    ASSERT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
    // Only reliable readers acknowledge samples, and the DDS default for readers is best effort.
    // Without this line the wait below would succeed with nobody to wait for.
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_DataReader *r = reader(b, "T", DDS_StringTYPENAME, &qos);
    DDS_DataReaderQos_finalize(&qos);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    const DDS_InstanceHandle_t rHandle = handleOf(DDS_DataReader_as_entity(r));

    Handles matched;
    ASSERT_EQ(DDS_DataWriter_get_matched_subscriptions(w, &matched.seq), DDS_RETCODE_OK);
    ASSERT_EQ(matched.length(), 1);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&matched.at(0), &rHandle));
    SubscriptionData data;
    ASSERT_EQ(DDS_DataWriter_get_matched_subscription_data(w, &data.value, &rHandle), DDS_RETCODE_OK);
    EXPECT_STREQ(data.value.topic_name, "T");
    DDS_Boolean active = DDS_BOOLEAN_FALSE;
    EXPECT_EQ(DDS_DataWriter_is_matched_subscription_active(w, &active, &rHandle), DDS_RETCODE_OK);
    EXPECT_TRUE(active);
    ParticipantData participantData;
    EXPECT_EQ(DDS_DataWriter_get_matched_subscription_participant_data(w, &participantData.value, &rHandle),
              DDS_RETCODE_OK);

    ASSERT_EQ(DDS_StringDataWriter_write(DDS_StringDataWriter_narrow(w), "one", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // An upper limit and not a delay: the wait returns as soon as the reader has acknowledged the
    // sample.
    const DDS_Duration_t second{1, 0};
    EXPECT_EQ(DDS_DataWriter_wait_for_acknowledgments(w, &second), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriter_flush(w), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriter_assert_liveliness(w), DDS_RETCODE_OK);
    // Starts at zero, and the single write above must bring it to 1.
    DDS_UnsignedLongLong count = 0;
    EXPECT_EQ(DDS_DataWriter_get_session_sample_count(w, &count, 0), DDS_RETCODE_OK);
    EXPECT_EQ(count, 1u);
}

TEST_F(DiscoveredTest, SampleIdentitiesThatNameNoSampleAreRefused) {
    DDS_DataWriter *w = writer(a, "T", DDS_StringTYPENAME);
    ASSERT_NE(w, nullptr);
    const DDS_Duration_t second{1, 0};
    DDS_Boolean acknowledged = DDS_BOOLEAN_TRUE;
    // Collects what the refused calls log, so the test can check which argument a message names as
    // well as the return code. It is cleared between the cases so that an earlier message cannot
    // satisfy a later check.
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataWriter_wait_for_sample_acknowledgment(w, &DDS_AUTO_SAMPLE_IDENTITY, &second),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataWriter_wait_for_sample_acknowledgment(w, &DDS_UNKNOWN_SAMPLE_IDENTITY, &second),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("identity"));
    // A null time-out is named first, whatever the identity.
    log.clear();
    EXPECT_EQ(DDS_DataWriter_wait_for_sample_acknowledgment(w, nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("timeout"));
    EXPECT_EQ(DDS_DataWriter_is_sample_app_acknowledged(w, &acknowledged, &DDS_AUTO_SAMPLE_IDENTITY),
              DDS_RETCODE_BAD_PARAMETER);
    DDS_SampleIdentity_t identity{};
    identity.sequence_number.low = 1;
    EXPECT_EQ(DDS_DataWriter_is_sample_app_acknowledged(w, nullptr, &identity), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DiscoveredTest, OneSampleIsWaitedForByItsIdentity) {
    DDS_DataWriter *w = writer(a, "T", DDS_StringTYPENAME);
    DDS_DataReaderQos qos;
    ASSERT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
    qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    ASSERT_NE(reader(b, "T", DDS_StringTYPENAME, &qos), nullptr);
    DDS_DataReaderQos_finalize(&qos);
    DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
    // Asks the write to put the writer GUID and sequence number it actually used into
    // params.identity. Otherwise the automatic placeholder would stay there, and the wait refuses
    // that, as the test before this one shows.
    params.replace_automatic_values = DDS_BOOLEAN_TRUE;
    ASSERT_EQ(DDS_StringDataWriter_write_w_params(DDS_StringDataWriter_narrow(w), "one", &params), DDS_RETCODE_OK);
    const DDS_Duration_t second{1, 0};
    EXPECT_EQ(DDS_DataWriter_wait_for_sample_acknowledgment(w, &params.identity, &second), DDS_RETCODE_OK);
    // Not the writer's own sample.
    DDS_SampleIdentity_t foreign = params.identity;
    // One flipped bit makes the GUID that of another writer, while the sequence number is still
    // that of a written sample. The refusal thus depends on the GUID.
    foreign.writer_guid.value[0] ^= 0x01;
    EXPECT_EQ(DDS_DataWriter_wait_for_sample_acknowledgment(w, &foreign, &second), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DiscoveredTest, KeysSayWhetherAWriterTypeIsKeyed) {
    DDS_DataWriter *keyed = writer(a, "K", DDS_KeyedStringTYPENAME);
    DDS_DataWriter *plain = writer(a, "T", DDS_StringTYPENAME);
    // Uses the keyed type as well, so the false expected for it below is due to its being a reader
    // and not to its type.
    DDS_DataReader *keyedReader = reader(a, "K", DDS_KeyedStringTYPENAME);
    ASSERT_NE(keyed, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(keyedReader, nullptr);
    DDS_BuiltinTopicKey_t key{};
    ASSERT_EQ(DDS_DataWriter_get_builtin_topic_key(keyed, &key), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DataWriter_is_keyed(&key));
    ASSERT_EQ(DDS_DataWriter_get_builtin_topic_key(plain, &key), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DataWriter_is_keyed(&key));
    // The assignment inside the argument gives the temporary result of keyOf() an address: the
    // expression is key itself, whose pointer can be passed.
    EXPECT_FALSE(DDS_DataWriter_is_keyed(&(key = keyOf(handleOf(DDS_DataReader_as_entity(keyedReader))))));
    EXPECT_FALSE(DDS_DataWriter_is_keyed(nullptr));
}

TEST_F(DiscoveredTest, MatchedLocatorsAreEmptiedWhenNoReaderIsLeft) {
    DDS_DataWriter *w = writer(a, "T", DDS_StringTYPENAME);
    ASSERT_NE(w, nullptr);
    DDS_LocatorSeq locators = DDS_SEQUENCE_INITIALIZER;
    // The sequence goes in with two stale entries and room for four. The writer has no readers, so
    // the call must set the length back to 0 and not just leave the sequence as it was.
    ASSERT_TRUE(DDS_LocatorSeq_set_maximum(&locators, 4));
    ASSERT_TRUE(DDS_LocatorSeq_set_length(&locators, 2));
    EXPECT_EQ(DDS_DataWriter_get_matched_subscription_locators(w, &locators), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_LocatorSeq_get_length(&locators), 0);
    DDS_LocatorSeq_finalize(&locators);
}

// ---- Discovery snapshots --------------------------------------------------------------------

std::string fileText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DiscoveredTest, AReaderSnapshotIsAppendedToAFile) {
    DDS_DataReader *r = reader(a, "T", DDS_StringTYPENAME);
    ASSERT_NE(writer(b, "T", DDS_StringTYPENAME), nullptr);
    ASSERT_NE(r, nullptr);
    // Must be a writable array, because mkstemp replaces the six X characters in place with the
    // name it chose.
    char path[] = "/tmp/qolv_snapshot_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Seven octets, newline included, are put in the file beforehand. If the snapshot overwrote
    // the file and did not append to it, they would be gone.
    ASSERT_EQ(write(fd, "before\n", 7), 7);
    close(fd);
    ASSERT_EQ(DDS_DataReader_take_discovery_snapshot(r, path), DDS_RETCODE_OK);
    const std::string text = fileText(path);
    std::remove(path);
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the text starts with the line without searching the rest.
    EXPECT_EQ(text.rfind("before\n", 0), 0u);
    EXPECT_NE(text.find("Reader guid="), std::string::npos);
    EXPECT_NE(text.find("topic=\"T\""), std::string::npos);
    EXPECT_NE(text.find("Matched Writers:"), std::string::npos);
    EXPECT_NE(text.find("Writer guid="), std::string::npos);
    // Attributes that were not set are left out altogether, not printed with an empty value;
    // neither a name nor partitions were given to this reader.
    EXPECT_EQ(text.find("name="), std::string::npos);
    EXPECT_EQ(text.find("subscriber_partitions="), std::string::npos);

    DDS_UnsignedLong size = 0;
    // A null buffer asks only for the size needed. The second call then passes the room there is,
    // in a separate variable, because the argument goes in by pointer and size is still compared
    // afterwards.
    ASSERT_EQ(DDS_DataReader_get_discovery_snapshot_as_string(r, nullptr, &size), DDS_RETCODE_OK);
    std::vector<char> buffer(size);
    DDS_UnsignedLong capacity = size;
    ASSERT_EQ(DDS_DataReader_get_discovery_snapshot_as_string(r, buffer.data(), &capacity), DDS_RETCODE_OK);
    // The size asked for may be larger than the text and its terminating zero, so this is a lower
    // bound. The participant snapshot is held to the exact size instead.
    EXPECT_GE(size, std::strlen(buffer.data()) + 1);
    // One octet short does not fit.
    capacity = DDS_UnsignedLong(std::strlen(buffer.data()));
    EXPECT_EQ(DDS_DataReader_get_discovery_snapshot_as_string(r, buffer.data(), &capacity),
              DDS_RETCODE_OUT_OF_RESOURCES);
}

TEST_F(DiscoveredTest, AWriterSnapshotNamesItsPublisherPartitionsAndUnmatchedReaders) {
    DDS_PublisherQos pubQos;
    ASSERT_EQ(DDS_PublisherQos_initialize(&pubQos), DDS_RETCODE_OK);
    // Makes two elements with room for two. The strings stored in them must come from
    // DDS_String_dup, since they belong to the sequence from then on and are freed with the QoS.
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&pubQos.partition.name, 2, 2));
    *DDS_StringSeq_get_reference(&pubQos.partition.name, 0) = DDS_String_dup("a");
    *DDS_StringSeq_get_reference(&pubQos.partition.name, 1) = DDS_String_dup("b");
    DDS_DataWriter *w = writer(a, "T", DDS_StringTYPENAME, &pubQos);
    DDS_PublisherQos_finalize(&pubQos);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(reader(b, "T", DDS_StringTYPENAME), nullptr);  // in the default partition: not matched

    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_DataWriter_get_discovery_snapshot_as_string(w, nullptr, &size), DDS_RETCODE_OK);
    std::vector<char> buffer(size);
    DDS_UnsignedLong capacity = size;
    ASSERT_EQ(DDS_DataWriter_get_discovery_snapshot_as_string(w, buffer.data(), &capacity), DDS_RETCODE_OK);
    const std::string text = buffer.data();
    EXPECT_GE(size, text.size() + 1);
    // The names are joined by a comma in sequence order, and the space after the closing quote is
    // part of the format.
    EXPECT_NE(text.find("publisher_partitions=\"a,b\" "), std::string::npos);
    EXPECT_NE(text.find("keyed_type=\"false\""), std::string::npos);
    // Topic and type agree with those of the reader, so the partition is the policy named as the
    // first that keeps the two apart.
    EXPECT_NE(text.find("first_incompatible_policy=\"PARTITION\""), std::string::npos);
    EXPECT_EQ(DDS_DataWriter_take_discovery_snapshot(w, nullptr), DDS_RETCODE_OK);
}

TEST_F(DiscoveredTest, AParticipantSnapshotHeadsItsOwnAttributesAndFitsTheSizeItAsks) {
    DDS_DomainParticipantQos qos;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
    DDS_String_free(qos.participant_name.name);
    qos.participant_name.name = DDS_String_dup("pa");
    DDS_String_free(qos.participant_name.role_name);
    qos.participant_name.role_name = DDS_String_dup("rr");
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&qos.partition.name, 2, 2));
    *DDS_StringSeq_get_reference(&qos.partition.name, 0) = DDS_String_dup("A");
    *DDS_StringSeq_get_reference(&qos.partition.name, 1) = DDS_String_dup("B");
    // Not enabled: it knows no other participant, so the text stays put.
    DDS_DomainParticipant *pa =
        DDS_DomainParticipantFactory_create_participant_disabled(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&qos);
    ASSERT_NE(pa, nullptr);
    // Added by hand because this participant did not come from participant(), which has no way to
    // set a role name or partitions.
    made.push_back(pa);

    DDS_UnsignedLongLong size = 0;
    ASSERT_EQ(DDS_DomainParticipant_get_discovery_snapshot_as_string(pa, nullptr, &size), DDS_RETCODE_OK);
    std::vector<char> buffer(size);
    DDS_UnsignedLongLong length = size;
    ASSERT_EQ(DDS_DomainParticipant_get_discovery_snapshot_as_string(pa, buffer.data(), &length), DDS_RETCODE_OK);
    const std::string text = buffer.data();
    // The call changes length from the room available to the characters written, without the
    // terminating zero. The size asked for includes it, hence the difference of one between these
    // two checks.
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(size, text.size() + 1);
    const std::string rule(76, '-');
    // The text opens with an empty line, then a rule of 76 dashes, then the participant's own
    // line. The GUID starts with hexadecimal digits that vary from run to run, so the fixed text
    // stops at "0x" and resumes at the entity id.
    EXPECT_EQ(text.rfind("\n" + rule + "\nParticipant guid=\"0x", 0), 0u) << text;
    EXPECT_NE(text.find(":0x000001C1\" domain_id=0 name=\"pa\" role=\"rr\" participant_partitions=\"A,B\" \n" + rule +
                        "\nMatched Participants:\n" + rule + "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("domain_tag="), std::string::npos);

    // Exactly the length of the text, so only the terminating zero lacks room; this must fail and
    // not cut the text short.
    DDS_UnsignedLongLong oneShort = size - 1;
    EXPECT_EQ(DDS_DomainParticipant_get_discovery_snapshot_as_string(pa, buffer.data(), &oneShort),
              DDS_RETCODE_OUT_OF_RESOURCES);
    DDS_UnsignedLongLong noLength = 0;
    EXPECT_EQ(DDS_DomainParticipant_get_discovery_snapshot_as_string(nullptr, nullptr, &noLength),
              DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DiscoveredTest, AParticipantSnapshotListsTheOtherParticipantByNameAndGoesToAFile) {
    char path[] = "/tmp/qolv_snapshot_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(DDS_DomainParticipant_take_discovery_snapshot(a, path), DDS_RETCODE_OK);
    // Taken twice into the same file so that the searches below can find b's entry a second time,
    // which shows that snapshots are appended.
    ASSERT_EQ(DDS_DomainParticipant_take_discovery_snapshot(a, path), DDS_RETCODE_OK);
    const std::string text = fileText(path);
    std::remove(path);
    const DDS_InstanceHandle_t bHandle = participantHandle(b);
    // The prefix text takes 18 characters and the three words with their separators 33, so 51 and
    // the terminating zero fit easily. The format stops at the colon, before the entity id.
    char bGuid[64];
    std::snprintf(bGuid, sizeof bGuid,
                  "Participant guid=\"0x%02X%02X%02X%02X,0x%02X%02X%02X%02X,0x%02X%02X%02X%02X:", bHandle.value[0],
                  bHandle.value[1], bHandle.value[2], bHandle.value[3], bHandle.value[4], bHandle.value[5],
                  bHandle.value[6], bHandle.value[7], bHandle.value[8], bHandle.value[9], bHandle.value[10],
                  bHandle.value[11]);
    const size_t first = text.find(std::string(bGuid));
    ASSERT_NE(first, std::string::npos) << text;
    // Searches from b's entry onwards, so a name printed earlier in the text cannot satisfy the
    // check.
    EXPECT_NE(text.find("name=\"B\" \n", first), std::string::npos) << text;
    // Both snapshots are in the file.
    EXPECT_NE(text.find(bGuid, first + 1), std::string::npos);
    EXPECT_EQ(DDS_DomainParticipant_take_discovery_snapshot(a, nullptr), DDS_RETCODE_OK);
}

TEST_F(DiscoveredTest, AParticipantPrintsTheTablesItKnows) {
    // Gives the table of local entities a writer to show; the remote participant in the other
    // table is b.
    ASSERT_NE(writer(a, "T", DDS_StringTYPENAME), nullptr);
    qolvtest::LogCapture log;
    EXPECT_TRUE(DDS_DomainParticipant_print_table(a, 0x1 | 0x2));
    EXPECT_TRUE(log.contains("Local entities of participant"));
    EXPECT_TRUE(log.contains(" writer\n"));
    EXPECT_TRUE(log.contains("Remote participants of participant"));
    EXPECT_TRUE(log.contains("name=\"B\""));
    // A mask with none of the bits used above is refused, as is a null participant.
    EXPECT_FALSE(DDS_DomainParticipant_print_table(a, 0x4));
    EXPECT_FALSE(DDS_DomainParticipant_print_table(nullptr, 0x1));
}

// ---- Peers, banishing, subject names --------------------------------------------------------

TEST_F(DiscoveredTest, PeersRaiseTheAnnouncementDestinations) {
    EXPECT_EQ(DDS_DomainParticipant_add_peer(a, ""), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipant_add_peer(a, nullptr), DDS_RETCODE_BAD_PARAMETER);
    // The count is taken before the peer is added, so the test does not depend on how many
    // destinations the initial peers already give.
    const DDS_Long before = DDS_DomainParticipant_getParticipantAnnouncementChannelDestinationsCount(a, 0);
    // The range covers the participant indexes 1, 2 and 3 at one address. Each is a destination of
    // its own, so the count has to rise by three.
    ASSERT_EQ(DDS_DomainParticipant_add_peer(a, "[1-3]@127.0.0.2"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_getParticipantAnnouncementChannelDestinationsCount(a, 0), before + 3);
    EXPECT_EQ(DDS_DomainParticipant_remove_peer(a, "[1-3]@127.0.0.2"), DDS_RETCODE_OK);
    // Zero could be a genuine count, so an invalid participant is reported as -1.
    EXPECT_EQ(DDS_DomainParticipant_getParticipantAnnouncementChannelDestinationsCount(nullptr, 0), -1);

    DDS_LocatorSeq locators = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_unicast_locators_from_peer_descriptorI(a, &locators, "127.0.0.2"),
              DDS_RETCODE_OK);
    // Only a lower bound, so the test does not fix how many locators one address turns into.
    EXPECT_GE(DDS_LocatorSeq_get_length(&locators), 1);
    DDS_LocatorSeq_finalize(&locators);
}

TEST_F(DiscoveredTest, RemovingAPeerNeedsSimpleParticipantDiscovery) {
    // The mask replaces the default one entirely, so endpoint discovery has to be named along with
    // SPDP2. What is missing is the simple participant discovery that remove_peer needs.
    DDS_DomainParticipant *other =
        participant("E", true, DDS_DISCOVERYCONFIG_BUILTIN_SPDP2 | DDS_DISCOVERYCONFIG_BUILTIN_SEDP);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_remove_peer(other, "127.0.0.2"), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_EQ(DDS_DomainParticipant_remove_peer(a, ""), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DiscoveredTest, SecurityOperationsNeedSecurity) {
    // Without authentication no participant has a subject name, and both
    // of these are fully discovered.
    Handles none;
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participants_from_subject_name(a, &none.seq, "CN=B"),
              DDS_RETCODE_OK);
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(DDS_DomainParticipant_get_partially_discovered_participants(a, &none.seq), DDS_RETCODE_OK);
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(DDS_DomainParticipant_banish_ignored_participants(a), DDS_RETCODE_PRECONDITION_NOT_MET);
    // Here the disabled participant gets the same code as the enabled one, not
    // DDS_RETCODE_NOT_ENABLED as from the list calls.
    DDS_DomainParticipant *disabled = participant("D", false);
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_banish_ignored_participants(disabled), DDS_RETCODE_PRECONDITION_NOT_MET);

    const DDS_InstanceHandle_t bHandle = participantHandle(b);
    char name[64] = "";
    DDS_UnsignedLong size = sizeof name;
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participant_subject_name(a, name, &size, &bHandle),
              DDS_RETCODE_UNSUPPORTED);
    // With b's proper handle the answer was DDS_RETCODE_UNSUPPORTED, and with this one it is
    // DDS_RETCODE_BAD_PARAMETER. The handle is therefore checked before the lack of security is
    // reported, and callers can tell the two cases apart.
    DDS_InstanceHandle_t notParticipant = bHandle;
    notParticipant.value[15] = 0x02;
    // Created only after the unsupported call, so the message looked for can only come from the
    // refused handle.
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_get_discovered_participant_subject_name(a, name, &size, &notParticipant),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("DP"));
}

}  // namespace
