// The built-in entity registry: the names it treats as built-in, its
// lookups by kind and name, the QoS it gives the entities the system
// makes, and the built-in subscriber with its discovery readers as an
// application meets them.
#include <cstring>
#include <string>

#include "builtin/builtin_instance_state_qos.h"
#include "builtin/builtin_registry.h"
#include "dds_c/dds_c_builtin.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"
#include "dds_c/dds_c_policy_property.h"
#include "test_support.h"

namespace {

// Checks the registry at three levels: pure name and kind functions, a bare DDS_Builtin record
// filled with marker pointers, and live participants reached through the public API. The small
// holder structs tie each QoS to its finalize and each participant to its deletion, so a test that
// leaves early on a failed ASSERT still releases them. Tests that need particular limits edit a
// ParticipantQos first and then pass it to Participant, since the reader QoS is sized from the
// participant's limits. The last group follows built-in readers from first lookup through deletion
// of contained entities and repeated participant teardown.
struct ReaderQos {
    DDS_DataReaderQos value;
    ReaderQos() { DDS_DataReaderQos_initialize(&value); }
    ~ReaderQos() { DDS_DataReaderQos_finalize(&value); }
    // Turns a missing property, or one with a null value, into the text "<absent>", so tests can
    // compare presence and value with plain string checks and never build a std::string from null.
    std::string property(const char *name) const {
        const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&value.property, name);
        return p != nullptr && p->value != nullptr ? p->value : "<absent>";
    }
};

struct WriterQos {
    DDS_DataWriterQos value;
    WriterQos() { DDS_DataWriterQos_initialize(&value); }
    ~WriterQos() { DDS_DataWriterQos_finalize(&value); }
};

struct Participant {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipant *p = nullptr;
    // A failed creation leaves p null and is not reported here, so a test must check p before it
    // uses the participant.
    explicit Participant(const DDS_DomainParticipantQos *qos = &DDS_PARTICIPANT_QOS_DEFAULT, DDS_Long domain = 0) {
        p = DDS_DomainParticipantFactory_create_participant(factory, domain, qos, nullptr, DDS_STATUS_MASK_NONE);
    }
    // Contained entities go first because a DDS factory refuses to delete a participant that still
    // holds some. EXPECT rather than ASSERT lets the second deletion be tried even if the first
    // one fails.
    ~Participant() {
        if (p != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
    }
};

struct ParticipantQos {
    DDS_DomainParticipantQos value;
    // Starts from the factory's default QoS, so a test states only the fields it changes. The
    // struct is initialized first because the getter fills in an existing QoS.
    ParticipantQos() {
        DDS_DomainParticipantQos_initialize(&value);
        DDS_DomainParticipantFactory_get_default_participant_qos(DDS_DomainParticipantFactory_get_instance(), &value);
    }
    ~ParticipantQos() { DDS_DomainParticipantQos_finalize(&value); }
};

// The rows after the seventh are near misses: an internal channel, a similar prefix, a different
// letter case and null. They show that the match is exact and case-sensitive, and that null gives
// false.
TEST(BuiltinRegistryNames, ExactlySevenNamesAreBuiltinTopics) {
    const struct {
        const char *name;
        bool builtin;
    } cases[] = {
        {"DCPSParticipant", true},
        {"DCPSTopic", true},
        {"DCPSPublication", true},
        {"DCPSSubscription", true},
        {"DDSServiceRequest", true},
        {"DCPSParticipantStatelessMessage", true},
        {"DCPSParticipantVolatileMessageSecure", true},
        {"DDSInstanceStateDataResponse", false},
        {"PRESServiceRequest", false},
        {"DCPSParticipantSecure", false},
        {"dcpsparticipant", false},
        {nullptr, false},
    };
    for (const auto &c : cases) {
        // Comparing with zero first lets any nonzero result count as true. The message swaps in a
        // word for the null row so that no null string is streamed.
        EXPECT_EQ(DDS_Builtin_is_builtin_topicI(c.name) != 0, c.builtin) << (c.name != nullptr ? c.name : "null");
    }
}

// Internal and built-in are separate sets, not one inside the other: DCPSPublication is built-in
// but not internal, while PRESServiceRequest is internal and was rejected by the built-in test
// above.
TEST(BuiltinRegistryNames, InternalNamesAreTheDiscoveryPluginsAndTheServiceRequestChannels) {
    EXPECT_TRUE(DDS_Builtin_is_builtin_internal_topicI("PRESServiceRequest"));
    EXPECT_TRUE(DDS_Builtin_is_builtin_internal_topicI("PRESServiceRequestSecure"));
    EXPECT_TRUE(DDS_Builtin_is_builtin_internal_topicI("DISCParticipantConfig"));
    EXPECT_FALSE(DDS_Builtin_is_builtin_internal_topicI("DCPSPublication"));
    EXPECT_FALSE(DDS_Builtin_is_builtin_internal_topicI("Square"));
}

// Each row fixes three answers for one name. They are independent: DDSServiceRequest and
// PRESServiceRequest share a type but have suffixes 63 and 138, and the unknown Square has no type
// yet still gets 63.
TEST(BuiltinRegistryNames, KindsTypesSuffixesAndTransformsFollowTheTopicName) {
    const struct {
        const char *name;
        DDS_Long kind;  // -1: not a discovery topic
        const char *type;
        DDS_UnsignedLong suffix;
    } cases[] = {
        {"DCPSParticipant", 0, "DDS_ParticipantBuiltinTopicData", 63},
        {"DCPSPublication", 1, "DDS_PublicationBuiltinTopicData", 63},
        {"DCPSSubscription", 2, "DDS_SubscriptionBuiltinTopicData", 63},
        {"DCPSTopic", 3, "DDS_TopicBuiltinTopicData", 63},
        {"DDSServiceRequest", -1, "DDS_ServiceRequest", 63},
        {"PRESServiceRequest", -1, "DDS_ServiceRequest", 138},
        {"DCPSParticipantStatelessMessage", -1, "ParticipantGenericMessage", 138},
        {"DCPSParticipantVolatileMessageSecure", -1, "ParticipantGenericMessage", 138},
        {"Square", -1, nullptr, 63},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 77 lies outside the kinds 0 to 3 and marks an untouched output. For DDSServiceRequest
        // the call must return false and leave 77 in place, so a caller may not read the kind
        // after a failure.
        DDS_Long kind = 77;
        EXPECT_EQ(DDS_Builtin_get_topic_kindI(&kind, c.name) != 0, c.kind >= 0);
        EXPECT_EQ(kind, c.kind >= 0 ? c.kind : 77);
        const char *type = DDS_Builtin_get_type_nameI(c.name);
        // EXPECT_STREQ accepts two null pointers as equal, which is how the Square row checks that
        // an unknown name has no type.
        EXPECT_STREQ(type, c.type);
        EXPECT_EQ(DDS_Builtin_get_topic_suffixI(c.name), c.suffix);
    }
    // The argument is the kind from the table above: DCPSPublication gives 1, and 1 gives the
    // publication transform. Renumbering the kinds therefore means changing both together.
    EXPECT_EQ(DDS_Builtin_get_transform_functionI(0), DDS_ParticipantBuiltinTopicDataTransform);
    EXPECT_EQ(DDS_Builtin_get_transform_functionI(1), DDS_PublicationBuiltinTopicDataTransform);
    EXPECT_EQ(DDS_Builtin_get_transform_functionI(2), DDS_SubscriptionBuiltinTopicDataTransform);
    EXPECT_EQ(DDS_Builtin_get_transform_functionI(3), DDS_TopicBuiltinTopicDataTransform);
    // -1 and 4 sit just outside the range 0 to 3 and must give null instead of reading past either
    // end.
    EXPECT_EQ(DDS_Builtin_get_transform_functionI(-1), nullptr);
    EXPECT_EQ(DDS_Builtin_get_transform_functionI(4), nullptr);
}

TEST(BuiltinRegistryRecord, LookupsAndSettersSelectTheirSlotsByName) {
    DDS_Builtin b;
    DDS_Builtin_initializeI(&b);
    // These small addresses are markers, not entities. They are only stored and compared, so the
    // record functions called here must not dereference what they are given.
    auto *s1 = reinterpret_cast<DDS_Subscriber *>(0x10);
    auto *s2 = reinterpret_cast<DDS_Subscriber *>(0x20);
    // The ids 62 and 137 select two different subscriber slots. The lookup with 0 below returns
    // the same subscriber as 62, so the first slot also answers for an id that was never set.
    DDS_Builtin_set_subscriberI(&b, 62, s1);
    DDS_Builtin_set_subscriberI(&b, 137, s2);
    EXPECT_EQ(DDS_Builtin_lookup_subscriberI(&b, 0), s1);
    EXPECT_EQ(DDS_Builtin_lookup_subscriberI(&b, 62), s1);
    EXPECT_EQ(DDS_Builtin_lookup_subscriberI(&b, 137), s2);

    auto *topic = reinterpret_cast<DDS_Topic *>(0x30);
    // The setters return 0 for success and nonzero for a name without a slot, the reverse of the
    // boolean results of the QoS functions tested further down.
    EXPECT_EQ(DDS_Builtin_set_topicI(&b, "PRESServiceRequest", topic), 0);
    EXPECT_EQ(b.internal_service_request_topic, topic);
    EXPECT_EQ(DDS_Builtin_lookup_topicI(&b, "PRESServiceRequest"), nullptr);  // set only
    EXPECT_NE(DDS_Builtin_set_topicI(&b, "Square", topic), 0);
    EXPECT_EQ(DDS_Builtin_set_topicI(&b, "DCPSTopic", topic), 0);
    EXPECT_EQ(DDS_Builtin_lookup_topicI(&b, "DCPSTopic"), topic);

    auto *reader = reinterpret_cast<DDS_DataReader *>(0x40);
    // The reader setter accepts fewer names than the topic setter: PRESServiceRequest had a topic
    // slot above but has no reader slot here.
    EXPECT_NE(DDS_Builtin_set_datareaderI(&b, "PRESServiceRequest", reader), 0);
    EXPECT_EQ(DDS_Builtin_set_datareaderI(&b, "DDSServiceRequest", reader), 0);
    // DDSServiceRequest fills the user reader slot, not service_request_reader, which is a
    // separate field that the creation test below uses.
    EXPECT_EQ(b.service_request_user_reader, reader);
    EXPECT_EQ(DDS_Builtin_lookup_datareaderI(&b, "DDSServiceRequest"), reader);

    b.service_request_writer = reinterpret_cast<DDS_DataWriter *>(0x50);
    b.secure_service_request_writer = reinterpret_cast<DDS_DataWriter *>(0x60);
    // One name has two writer slots and the flag picks between them, so the markers must differ
    // for a mix-up to show. DCPSPublication is a built-in topic but has no writer slot and gives
    // null.
    EXPECT_EQ(DDS_Builtin_lookup_datawriterI(&b, "DDSServiceRequest", DDS_BOOLEAN_FALSE), b.service_request_writer);
    EXPECT_EQ(DDS_Builtin_lookup_datawriterI(&b, "DDSServiceRequest", DDS_BOOLEAN_TRUE),
              b.secure_service_request_writer);
    EXPECT_EQ(DDS_Builtin_lookup_datawriterI(&b, "DCPSPublication", DDS_BOOLEAN_FALSE), nullptr);

    // The participant forgets the plain references only; the service id stays.
    b.user_reader_service_id = 7;
    // The same marker now sits in three topic slots. After the first clearing, topic_topic must be
    // null while the stateless and internal ones still hold it, which shows that the slots are
    // cleared by role and not by value.
    b.stateless_message_topic = topic;
    DDS_Builtin_set_entities_nullI(&b, DDS_BOOLEAN_FALSE);
    EXPECT_EQ(b.subscriber, nullptr);
    EXPECT_EQ(b.topic_topic, nullptr);
    EXPECT_EQ(b.service_request_user_reader, nullptr);
    EXPECT_EQ(b.stateless_message_topic, topic);
    EXPECT_EQ(b.internal_service_request_topic, topic);
    // With the flag true the slots spared by the first call are cleared as well, including the
    // service request writer. The id 7 survives both calls because it is a number and not an
    // entity reference.
    DDS_Builtin_set_entities_nullI(&b, DDS_BOOLEAN_TRUE);
    EXPECT_EQ(b.stateless_message_topic, nullptr);
    EXPECT_EQ(b.service_request_writer, nullptr);
    EXPECT_EQ(b.user_reader_service_id, 7);
}

TEST(BuiltinRegistryRecord, ServiceRequestEndpointsAlreadyHeldAreNotMadeAgain) {
    // A second reader or writer would carry, and so dispatch, every request
    // twice: the one held is the answer.
    DDS_Builtin b;
    DDS_Builtin_initializeI(&b);
    b.service_request_reader = reinterpret_cast<DDS_DataReader *>(0x10);
    b.secure_service_request_writer = reinterpret_cast<DDS_DataWriter *>(0x20);
    // Nothing could be created from the null second argument, so success here means the held
    // reader was found first. The flag must match the slot filled above: false for the plain
    // reader, true below for the secure writer.
    EXPECT_TRUE(DDS_Builtin_create_service_request_datareader(&b, nullptr, DDS_BOOLEAN_FALSE));
    EXPECT_EQ(b.service_request_reader, reinterpret_cast<DDS_DataReader *>(0x10));
    EXPECT_EQ(DDS_Builtin_create_service_request_datawriter(&b, nullptr, DDS_BOOLEAN_TRUE),
              reinterpret_cast<DDS_DataWriter *>(0x20));
}

TEST(BuiltinRegistryRecord, StringsArePackedIntoTheCallersBuffers) {
    const char *const strings[] = {"P1", "P22"};
    char *slots[2] = {};
    char chars[16] = {};
    // The copy moves both cursors forward, so several sequences can be packed one after another
    // into the same two buffers.
    char **slotCursor = slots;
    char *charCursor = chars;
    DDS_StringSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_Builtin_copy_to_string_seq_from_pointersI(&seq, strings, &slotCursor, &charCursor, 2));
    EXPECT_EQ(DDS_StringSeq_get_length(&seq), 2);
    EXPECT_STREQ(DDS_StringSeq_get(&seq, 1), "P22");
    EXPECT_EQ(slotCursor, slots + 2);
    // "P1" takes 3 characters with its terminator and "P22" takes 4, so the character cursor ends
    // 7 past the start.
    EXPECT_EQ(charCursor, chars + 7);
    // The sequence borrows the slots array from the stack, so the loan is returned instead of the
    // sequence freeing memory it doesn't own.
    DDS_StringSeq_unloan(&seq);
}

// ---- QoS ----

TEST(BuiltinQos, DiscoveryReadersAreReliableTransientLocalKeepLastOneSizedByTheParticipant) {
    // The limits are set before the participant is created because its constructor passes them on.
    // The odd values 4 and 5 can be recognised in the reader QoS below, and the zero tests that a
    // limit can leave its property out.
    ParticipantQos pq;
    pq.value.resource_limits.writer_user_data_max_length = 4;
    pq.value.resource_limits.remote_participant_allocation.initial_count = 5;
    pq.value.resource_limits.contentfilter_property_max_length = 0;
    Participant a(&pq.value);
    ASSERT_NE(a.p, nullptr);
    const char *names[] = {"DCPSParticipant", "DCPSPublication", "DCPSSubscription"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        ReaderQos q;
        ASSERT_TRUE(DDS_Builtin_get_default_datareader_qosI(nullptr, &q.value, a.p, name));
        EXPECT_EQ(q.value.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
        EXPECT_EQ(q.value.durability.kind, DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
        EXPECT_EQ(q.value.history.kind, DDS_KEEP_LAST_HISTORY_QOS);
        EXPECT_EQ(q.value.history.depth, 1);
        // The participant reader allows for one writer more than the configured 5 remote
        // participants, giving 6. The publication and subscription readers use 5 as it is.
        EXPECT_EQ(q.value.reader_resource_limits.initial_remote_writers,
                  std::strcmp(name, "DCPSParticipant") == 0 ? 6 : 5);
        EXPECT_EQ(q.value.reader_resource_limits.max_samples_per_remote_writer, 1);
        // The length is asserted before element 0 is read.
        ASSERT_EQ(DDS_DataRepresentationIdSeq_get_length(&q.value.representation.value), 1);
        EXPECT_EQ(DDS_DataRepresentationIdSeq_get(&q.value.representation.value, 0), DDS_XCDR_DATA_REPRESENTATION);
    }
    ReaderQos publications;
    ASSERT_TRUE(DDS_Builtin_get_default_datareader_qosI(nullptr, &publications.value, a.p, "DCPSPublication"));
    // The participant's limit of 4 reaches the reader as text in a property, hence the string
    // comparison.
    EXPECT_EQ(publications.property("DiscBuiltinUserDataMaxLength"), "4");
    EXPECT_EQ(publications.property("DiscBuiltinCFTPropertyMaxLength"), "<absent>");
    ReaderQos subscriptions;
    ASSERT_TRUE(DDS_Builtin_get_default_datareader_qosI(nullptr, &subscriptions.value, a.p, "DCPSSubscription"));
    EXPECT_EQ(subscriptions.property("DiscBuiltinCFTPropertyMaxLength"), "<absent>");
    EXPECT_EQ(subscriptions.property("DiscBuiltinLocatorFilterSeqMaxLength"), "<absent>");
    ReaderQos participants;
    ASSERT_TRUE(DDS_Builtin_get_default_datareader_qosI(nullptr, &participants.value, a.p, "DCPSParticipant"));
    EXPECT_EQ(participants.value.reader_resource_limits.max_query_condition_filters, 0);
    // Only presence is checked, because this test sets no limit that would fix the value.
    EXPECT_NE(participants.property("DiscTransportInfoListMaxLength"), "<absent>");
}

// DCPSTopic is a discovery topic with its own kind, yet its reader stays best effort and volatile,
// unlike the three readers above. It differs from the plain default by its size property.
TEST(BuiltinQos, TopicAndUnknownReadersKeepTheReaderDefault) {
    Participant a;
    ASSERT_NE(a.p, nullptr);
    ReaderQos topic;
    ASSERT_TRUE(DDS_Builtin_get_default_datareader_qosI(nullptr, &topic.value, a.p, "DCPSTopic"));
    EXPECT_EQ(topic.value.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);
    EXPECT_EQ(topic.value.durability.kind, DDS_VOLATILE_DURABILITY_QOS);
    EXPECT_NE(topic.property("DiscBuiltinTopicDataMaxLength"), "<absent>");
    ReaderQos unknown;
    // An unknown name is not an error for readers: the call succeeds with the default. The writer
    // function in the next test fails for a name it doesn't serve.
    ASSERT_TRUE(DDS_Builtin_get_default_datareader_qosI(nullptr, &unknown.value, a.p, "Square"));
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get(&unknown.value.representation.value, 0), DDS_XCDR_DATA_REPRESENTATION);
}

TEST(BuiltinQos, WritersExistOnlyForTheirNamesAndTheSecureFlagMovesOnlyTheServiceRequestId) {
    WriterQos q;
    EXPECT_FALSE(DDS_Builtin_get_default_datawriter_qosI(nullptr, &q.value, "DCPSParticipant", DDS_BOOLEAN_FALSE));
    ASSERT_TRUE(DDS_Builtin_get_default_datawriter_qosI(nullptr, &q.value, "DDSServiceRequest", DDS_BOOLEAN_FALSE));
    EXPECT_EQ(q.value.protocol.rtps_object_id, 0x000200u);
    EXPECT_TRUE(q.value.protocol.meta_entity);
    // The same QoS is filled again, so the new id must overwrite the old one. The secure flag
    // changes only the top byte, taking 0x000200 to 0xFF0200.
    ASSERT_TRUE(DDS_Builtin_get_default_datawriter_qosI(nullptr, &q.value, "DDSServiceRequest", DDS_BOOLEAN_TRUE));
    EXPECT_EQ(q.value.protocol.rtps_object_id, 0xFF0200u);
    WriterQos stateless;
    ASSERT_TRUE(DDS_Builtin_get_default_datawriter_qosI(nullptr, &stateless.value, "DCPSParticipantStatelessMessage",
                                                        DDS_BOOLEAN_TRUE));
    // The flag was true here as well, but the stateless writer keeps its one id, 0x000201.
    EXPECT_EQ(stateless.value.protocol.rtps_object_id, 0x000201u);
    EXPECT_EQ(stateless.value.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);
}

TEST(BuiltinQos, InstanceStateEndpointsAreReliableVolatileKeepAllAndCompressed) {
    Participant a;
    ASSERT_NE(a.p, nullptr);
    WriterQos w;
    // The writer is asked for with the flag false and the reader below with it true; keep-all
    // history is expected of both.
    ASSERT_TRUE(DDS_Builtin_get_instance_state_datawriter_qos(&w.value, a.p, DDS_BOOLEAN_FALSE, nullptr));
    EXPECT_EQ(w.value.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(w.value.durability.kind, DDS_VOLATILE_DURABILITY_QOS);
    EXPECT_EQ(w.value.history.kind, DDS_KEEP_ALL_HISTORY_QOS);
    EXPECT_EQ(w.value.publish_mode.kind, DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);
    EXPECT_EQ(w.value.representation.compression_settings.writer_compression_threshold, 1024);
    EXPECT_EQ(w.value.resource_limits.initial_samples, 32);
    ReaderQos r;
    ASSERT_TRUE(DDS_Builtin_get_instance_state_datareader_qos(&r.value, a.p, DDS_BOOLEAN_TRUE, nullptr));
    EXPECT_EQ(r.value.history.kind, DDS_KEEP_ALL_HISTORY_QOS);
    EXPECT_EQ(r.value.representation.compression_settings.compression_ids, DDS_COMPRESSION_ID_ZLIB);
    EXPECT_EQ(r.property("dds.data_reader.history.memory_manager.fast_pool.pool_buffer_max_size"), "512");
    // Only the seconds of the response delay are cleared.
    EXPECT_EQ(r.value.protocol.rtps_reliable_reader.max_heartbeat_response_delay.sec, 0);
    // Because the nanoseconds stay, the delay comes to 0 s plus 500000000 ns, half a second rather
    // than zero.
    EXPECT_EQ(r.value.protocol.rtps_reliable_reader.max_heartbeat_response_delay.nanosec, 500000000u);
}

TEST(BuiltinQos, EndpointPropertiesLeaveOutTheOptionalLimitsAtZero) {
    DDS_PropertyQosPolicy policy = DDS_PropertyQosPolicy_INITIALIZER;
    DDS_BuiltinEndpointLimits limits{};
    // One limit is set and the others stay zero, so both cases can be seen in a single call.
    limits.channel_filter_expression = 1;
    ASSERT_TRUE(DDS_Builtin_create_endpoint_propertiesI(&policy, &limits));
    // Fifteen properties are written although only one limit is nonzero, so zero drops particular
    // optional properties and not every property whose limit is zero.
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(&policy), 15);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_lookup_property(&policy, "DiscBuiltinCFTPropertyMaxLength"), nullptr);
    EXPECT_NE(DDS_PropertyQosPolicyHelper_lookup_property(&policy, "DiscBuiltinLocatorFilterExpMaxLength"), nullptr);
    DDS_PropertyQosPolicy_finalize(&policy);
}

// ---- The built-in subscriber as an application meets it ----

TEST(BuiltinSubscriber, IsOneSubscriberWhoseDiscoveryReadersAppearOnFirstLookup) {
    Participant a;
    ASSERT_NE(a.p, nullptr);
    DDS_Subscriber *s = DDS_DomainParticipant_get_builtin_subscriber(a.p);
    ASSERT_NE(s, nullptr);
    // Asking again must return the same subscriber, so callers may fetch it whenever they need it
    // without piling up entities.
    EXPECT_EQ(DDS_DomainParticipant_get_builtin_subscriber(a.p), s);
    EXPECT_TRUE(DDS_Entity_is_enabled(DDS_Subscriber_as_entity(s)));

    DDS_DataReader *r = DDS_Subscriber_lookup_datareader(s, "DCPSPublication");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(DDS_Entity_is_enabled(DDS_DataReader_as_entity(r)));
    // Only the first lookup makes the reader; the second must return that same one.
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(s, "DCPSPublication"), r);

    DDS_TopicDescription *d = DDS_DomainParticipant_lookup_topicdescription(a.p, "DCPSPublication");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(DDS_TopicDescription_get_type_name(d), "DDS_PublicationBuiltinTopicData");
    // The reader and the lookup by name must lead to the same topic description object, not to two
    // that merely share a name.
    EXPECT_EQ(DDS_DataReader_get_topicdescription(r), d);

    ReaderQos q;
    // Reads the QoS back from the live reader, to show that the defaults checked earlier are
    // really the ones applied at creation.
    ASSERT_EQ(DDS_DataReader_get_qos(r, &q.value), DDS_RETCODE_OK);
    EXPECT_EQ(q.value.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(q.value.durability.kind, DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
    EXPECT_EQ(q.value.history.depth, 1);

    // None of them is the application's.
    DDS_SubscriberSeq subscribers = DDS_SEQUENCE_INITIALIZER;
    // A subscriber, a reader and a topic exist by now, so a length of zero means they are hidden
    // from the application's lists, not that nothing was made.
    ASSERT_EQ(DDS_DomainParticipant_get_subscribers(a.p, &subscribers), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_SubscriberSeq_get_length(&subscribers), 0);
    DDS_SubscriberSeq_finalize(&subscribers);
    DDS_TopicSeq topics = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_topics(a.p, &topics), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TopicSeq_get_length(&topics), 0);
    DDS_TopicSeq_finalize(&topics);

    // Capture starts just before the refused lookup. An internal name gives null and a log
    // message, whereas DCPSPublication was found by the same function above.
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(a.p, "PRESServiceRequest"), nullptr);
    EXPECT_TRUE(log.contains("reserved topic name"));
}

TEST(BuiltinSubscriber, AnswersToTheDeclaredTopicNamesWithReadersOfTheDeclaredTypes) {
    Participant a;
    ASSERT_NE(a.p, nullptr);
    DDS_Subscriber *s = DDS_DomainParticipant_get_builtin_subscriber(a.p);
    struct Case {
        const char *name;
        const char *typeName;
        const char *expectedName;
    };
    const Case cases[] = {
        {DDS_PARTICIPANT_TOPIC_NAME, DDS_ParticipantBuiltinTopicDataTYPENAME, "DCPSParticipant"},
        {DDS_PUBLICATION_TOPIC_NAME, DDS_PublicationBuiltinTopicDataTYPENAME, "DCPSPublication"},
        {DDS_SUBSCRIPTION_TOPIC_NAME, DDS_SubscriptionBuiltinTopicDataTYPENAME, "DCPSSubscription"},
        {DDS_TOPIC_TOPIC_NAME, DDS_TopicBuiltinTopicDataTYPENAME, "DCPSTopic"},
    };
    for (const Case &c : cases) {
        // Comparing the constant with a literal pins the name itself. Without it, a changed
        // constant could still find a reader and go unnoticed.
        EXPECT_STREQ(c.name, c.expectedName);
        DDS_DataReader *r = DDS_Subscriber_lookup_datareader(s, c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_STREQ(DDS_TopicDescription_get_type_name(DDS_DataReader_get_topicdescription(r)), c.typeName) << c.name;
    }
}

TEST(BuiltinSubscriber, ApplicationsMayNotCreateBuiltinTopics) {
    Participant a;
    ASSERT_NE(a.p, nullptr);
    // The second name is built-in but has no discovery kind, so the refusal covers more than the
    // four discovery topics.
    for (const char *name : {"DCPSPublication", "DCPSParticipantStatelessMessage"}) {
        EXPECT_EQ(DDS_DomainParticipant_create_topic(a.p, name, "DDS_PublicationBuiltinTopicData",
                                                     &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE),
                  nullptr)
            << name;
    }
}

TEST(BuiltinSubscriber, StaysDisabledWhenThePropertySaysSo) {
    ParticipantQos pq;
    // Automatic enabling is switched on explicitly, so the disabled state seen below can only come
    // from the property.
    pq.value.entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    ASSERT_EQ(
        DDS_PropertyQosPolicyHelper_add_property(
            &pq.value.property, "dds.domain_participant.auto_enable_builtin_entities", "false", DDS_BOOLEAN_FALSE),
        DDS_RETCODE_OK);
    Participant a(&pq.value);
    ASSERT_NE(a.p, nullptr);
    DDS_Subscriber *s = DDS_DomainParticipant_get_builtin_subscriber(a.p);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(DDS_Entity_is_enabled(DDS_Subscriber_as_entity(s)));
    // A disabled subscriber still makes the reader on lookup, but the reader starts out disabled
    // too.
    DDS_DataReader *r = DDS_Subscriber_lookup_datareader(s, "DCPSParticipant");
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(DDS_Entity_is_enabled(DDS_DataReader_as_entity(r)));
}

TEST(BuiltinSubscriber, SurvivesDeleteContainedEntitiesAndLaterLookupsWork) {
    Participant a;
    ASSERT_NE(a.p, nullptr);
    DDS_Subscriber *s = DDS_DomainParticipant_get_builtin_subscriber(a.p);
    ASSERT_NE(s, nullptr);
    DDS_DataReader *r = DDS_Subscriber_lookup_datareader(s, "DCPSPublication");
    ASSERT_NE(r, nullptr);
    // This call removes the application's entities but must leave the built-in ones, so the
    // pointers s and r stay usable. The Participant destructor makes the same call again, so it
    // has to work twice.
    ASSERT_EQ(DDS_DomainParticipant_delete_contained_entities(a.p), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_get_builtin_subscriber(a.p), s);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(s, "DCPSPublication"), r);
    // This reader was not looked up before the deletion, so it shows that new built-in readers can
    // still be made afterwards.
    EXPECT_NE(DDS_Subscriber_lookup_datareader(s, "DCPSSubscription"), nullptr);
}

TEST(BuiltinSubscriber, ParticipantsWithBuiltinReadersComeAndGoWithoutLeaks) {
    { Participant warm; }
    // The check begins after one participant has come and gone, so that one-time allocations made
    // by the first are not taken for leaks.
    qolvtest::HeapCheck heap;
    for (int i = 0; i < 200; ++i) {
        Participant a;
        ASSERT_NE(a.p, nullptr);
        DDS_Subscriber *s = DDS_DomainParticipant_get_builtin_subscriber(a.p);
        ASSERT_NE(s, nullptr);
        // Looking up all four names makes every discovery reader exist in each round. The
        // participant then goes out of scope with them still in place, so its teardown has to free
        // them.
        for (const char *name : {"DCPSParticipant", "DCPSPublication", "DCPSSubscription", "DCPSTopic"}) {
            ASSERT_NE(DDS_Subscriber_lookup_datareader(s, name), nullptr) << name;
        }
    }
}

}  // namespace
