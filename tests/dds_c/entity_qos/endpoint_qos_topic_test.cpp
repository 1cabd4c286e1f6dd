// Writer and reader QoS against real topics, writers and readers: what the
// topic's registered type allows, the channels against the participant's
// limits and in the core property, and properties of existing endpoints.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "entity_qos_support.h"
#include "keyed_test_type.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_type_plugin.h"
#include "test_support.h"

using namespace entityqos;

namespace {

// Both ids are handed to the conversions directly; the tests that use them create no writer or
// reader that would own such an id.
constexpr DDS_UnsignedLong kTopicWriterId = 0x00001202;
constexpr DDS_UnsignedLong kTopicReaderId = 0x00001207;
// Has to differ from QolvTestKeyedTYPENAME, because the fixture registers both types with the same
// participant.
constexpr const char *kFlatType = "FlatKeyed";

// Leaves exactly one entry in the list, whatever it held before. A failed ASSERT in a helper like
// this returns from the helper alone; the calling test records the failure and goes on.
void setRepresentation(DDS_DataRepresentationQosPolicy &policy, DDS_Short id) {
    ASSERT_TRUE(DDS_DataRepresentationIdSeq_ensure_length(&policy.value, 1, 1));
    *DDS_DataRepresentationIdSeq_get_reference(&policy.value, 0) = id;
}

void addProperty(DDS_PropertyQosPolicy &policy, const char *name, const char *value) {
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&policy, name, value, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
}

// Appends instead of replacing: with one channel present n is 1, the sequence grows to 2 and index
// 1 is filled. Channels therefore keep the order of the calls, which the checks on element[0] and
// element[1] depend on.
void addChannel(DDS_MultiChannelQosPolicy &policy, const char *address, const std::string &expression) {
    const DDS_Long n = DDS_ChannelSettingsSeq_get_length(&policy.channels);
    ASSERT_TRUE(DDS_ChannelSettingsSeq_ensure_length(&policy.channels, n + 1, n + 1));
    // Taken after the sequence has grown, since growing may move the elements and leave an earlier
    // reference dangling.
    DDS_ChannelSettings_t *channel = DDS_ChannelSettingsSeq_get_reference(&policy.channels, n);
    ASSERT_TRUE(DDS_TransportMulticastSettingsSeq_ensure_length(&channel->multicast_settings, 1, 1));
    // Address and expression are heap copies because the sequence owns its strings and finalizing
    // the QoS record frees them; a literal stored here would be handed to the deallocator.
    DDS_TransportMulticastSettingsSeq_get_reference(&channel->multicast_settings, 0)->receive_address =
        DDS_String_dup(address);
    channel->filter_expression = DDS_String_dup(expression.c_str());
    channel->priority = 3;
}

// A participant with the keyed type registered twice: as it is, and as a
// FlatData type that allows XCDR2 only.
class EndpointQosTopic : public ::testing::Test {
protected:
    // Registers one plugin object under two names and swaps its type code in between. If an ASSERT
    // fails here, gtest skips the test body but still runs TearDown.
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        PRESTypePlugin *plugin = QolvTestKeyedPlugin_new();
        ASSERT_EQ(DDS_DomainParticipant_register_type(participant, QolvTestKeyedTYPENAME, plugin, nullptr),
                  DDS_RETCODE_OK);
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        // The flags are changed on a clone, so the type code used by the first registration stays
        // as it was and the plain topic keeps its ordinary type.
        flatType = DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory_get_instance(), plugin->typeCode, &ex);
        ASSERT_NE(flatType, nullptr);
        // Or-ed in, so the kind bits already there survive and only the FlatData flag is added.
        flatType->kind |= ZUV_CDR_TYPECODE_FLAG_FLAT_DATA;
        ZUVXCdrTypeCodeAnnotations *annotations = ZUVCdrTypeCode_get_annotations(flatType);
        ASSERT_NE(annotations, nullptr);
        // Assigned, not or-ed: XCDR2 becomes the single allowed representation, which is why plain
        // XCDR is refused for this type in the tests.
        annotations->allowed_data_representation_mask = ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT;
        // Must come before the second registration, which reads the type code through the plugin.
        plugin->typeCode = flatType;
        ASSERT_EQ(DDS_DomainParticipant_register_type(participant, kFlatType, plugin, nullptr), DDS_RETCODE_OK);
        // Done once both registrations have returned; the fixture relies on them no longer needing
        // the plugin object. The clone stays with the fixture and is deleted in TearDown.
        QolvTestKeyedPlugin_delete(plugin);
        plain = topic("Plain", QolvTestKeyedTYPENAME);
        flat = topic("Flat", kFlatType);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(flat, nullptr);
    }
    // The order matters: a participant cannot be deleted while it still contains entities, and the
    // factory instance is finalized after its last participant is gone. The cloned type code goes
    // after the participant it was registered with, so nothing registered can still refer to it.
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), flatType, nullptr);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // Returns null when creation fails, so callers assert on the result. The topic belongs to the
    // participant and goes away with its contained entities; nobody deletes it singly.
    DDS_TopicDescription *topic(const char *name, const char *type) {
        DDS_Topic *t = DDS_DomainParticipant_create_topic(participant, name, type, &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                          DDS_STATUS_MASK_NONE);
        return t != nullptr ? DDS_Topic_as_topicdescription(t) : nullptr;
    }
    // Undoes one successful conversion: finalize first, then free. Each property filled by a
    // to_presentation call in this fixture is passed here exactly once, before it goes out of
    // scope.
    void release(PRESPsWriterProperty &p) {
        EXPECT_EQ(DDS_DataWriterQos_finalize_presentation_qosI(&p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DataWriterQos_free_presentation_qosI(&p), DDS_RETCODE_OK);
    }
    void release(PRESPsReaderProperty &p) {
        EXPECT_EQ(DDS_DataReaderQos_finalize_presentation_qosI(&p), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DataReaderQos_free_presentation_qosI(&p), DDS_RETCODE_OK);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    // Owned by the fixture and kept until the participant is deleted, because it is the type code
    // behind the kFlatType registration.
    DDS_TypeCode *flatType = nullptr;
    // Both descriptions are borrowed from topics the participant owns and are not valid after
    // TearDown.
    DDS_TopicDescription *plain = nullptr;
    DDS_TopicDescription *flat = nullptr;
};

// Each row makes one change to a default record and checks it against one topic. The same change
// appears for both topics where the type matters: batching is refused for the flat topic and
// accepted for the plain one.
TEST_F(EndpointQosTopic, TheTopicsTypeDecidesWhatIsConsistent) {
    enum Change { kNone, kBatch, kOdbc, kXcdr, kXcdr2 };
    struct Case {
        const char *label;
        Change change;
        bool flatTopic;
        bool writer;
        bool consistent;
        // Null in the rows that expect consistency; the log is then not examined.
        const char *message;
    };
    const Case cases[] = {
        {"flat batching", kBatch, true, true, false, "batching not supported with FlatData language binding"},
        {"flat odbc", kOdbc, true, true, false, "ODBC writer history not supported with FlatData language binding"},
        {"flat xcdr writer", kXcdr, true, true, false, "inconsistent QoS policy: representation"},
        {"flat xcdr2 writer", kXcdr2, true, true, true, nullptr},
        {"plain batching", kBatch, false, true, true, nullptr},
        {"plain xcdr writer", kXcdr, false, true, true, nullptr},
        {"flat xcdr reader", kXcdr, true, false, false, "inconsistent QoS policy: representation"},
        {"flat xcdr2 reader", kXcdr2, true, false, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Created anew for each row, so a message logged by an earlier row cannot satisfy this
        // one.
        qolvtest::LogCapture log;
        DDS_TopicDescription *t = c.flatTopic ? flat : plain;
        if (c.writer) {
            WriterQos qos;
            if (c.change == kBatch) qos.q.batch.enable = DDS_BOOLEAN_TRUE;
            if (c.change == kOdbc) {
                // Names the history plugin and gives it a data source. Nothing connects to "x",
                // since the record is only checked and no writer is created from it.
                addProperty(qos.q.property, "dds.data_writer.history.plugin_name",
                            "dds.data_writer.history.odbc_plugin.builtin");
                addProperty(qos.q.property, "dds.data_writer.history.odbc_plugin.builtin.dsn", "x");
            }
            if (c.change == kXcdr) setRepresentation(qos.q.representation, DDS_XCDR_DATA_REPRESENTATION);
            if (c.change == kXcdr2) setRepresentation(qos.q.representation, DDS_XCDR2_DATA_REPRESENTATION);
            // The null second argument means there is no existing writer to compare with. The
            // comparison with 0 turns the DDS boolean into a bool that can be matched against the
            // table.
            EXPECT_EQ(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, participant, nullptr, t) != 0, c.consistent);
            // Without the topic the same record is checked as for any type.
            if (c.change == kXcdr) {
                // Runs for the flat and the plain XCDR rows. For the flat row the same record was
                // refused just above, so the refusal comes from the topic's type and not from the
                // record alone.
                EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, participant, nullptr, nullptr));
            }
        } else {
            ReaderQos qos;
            // Reader rows use just the two representation changes, so anything other than kXcdr
            // selects XCDR2.
            setRepresentation(qos.q.representation,
                              c.change == kXcdr ? DDS_XCDR_DATA_REPRESENTATION : DDS_XCDR2_DATA_REPRESENTATION);
            EXPECT_EQ(DDS_DataReaderQos_is_consistentI(&qos.q, nullptr, participant, t) != 0, c.consistent);
        }
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }

    // What the participant reports of the flat topic's type.
    DDS_DataRepresentationMask mask = 0;
    // Both outputs start at values other than the expected ones, so a call that succeeds without
    // writing them would fail the checks below.
    DDS_Boolean isFlat = DDS_BOOLEAN_FALSE;
    ASSERT_TRUE(DDS_DomainParticipant_get_topic_allowed_data_representation(participant, flat, &mask, &isFlat) != 0);
    EXPECT_EQ(mask, ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT);
    EXPECT_TRUE(isFlat);
    EXPECT_FALSE(DDS_DomainParticipant_is_flat_data_topic(participant, plain));
}

// Converts records into the core's properties and looks at three values that depend on the topic
// passed along: the representation, the type coercion kind and the instance-state recovery flag.
TEST_F(EndpointQosTopic, ConversionsResolveAgainstTheTopicsType) {
    // A representation the type does not allow is left to the core to
    // choose (AUTO): XCDR is not allowed by the flat type.
    struct Case {
        DDS_TopicDescription *topic;
        // Expected first entry of the converted representation list; writer and reader must agree
        // on it.
        int16_t resolved;
    };
    // The request is XCDR in each row. With no topic there is no type to object and it passes
    // through, as it does for the plain type; only the flat row falls back to AUTO.
    const Case cases[] = {{nullptr, DDS_XCDR_DATA_REPRESENTATION},
                          {plain, DDS_XCDR_DATA_REPRESENTATION},
                          {flat, DDS_AUTO_DATA_REPRESENTATION}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.topic != nullptr ? DDS_TopicDescription_get_name(c.topic) : "(no topic)");
        WriterQos writer;
        setRepresentation(writer.q.representation, DDS_XCDR_DATA_REPRESENTATION);
        PRESPsWriterProperty wp{};
        ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&writer.q, &wp, participant, kTopicWriterId, c.topic),
                  DDS_RETCODE_OK);
        EXPECT_EQ(wp.representation.value[0], c.resolved);
        release(wp);
        ReaderQos reader;
        setRepresentation(reader.q.representation, DDS_XCDR_DATA_REPRESENTATION);
        DDS_TransportMulticastQosPolicy multicast;
        // The multicast policy is a separate argument of the reader conversion and a bare C
        // record, not a Scoped one, so it needs its own initialize and finalize in each pass.
        DDS_TransportMulticastQosPolicy_initialize(&multicast);
        PRESPsReaderProperty rp{};
        ASSERT_EQ(DDS_DataReaderQos_to_presentation_qos(&reader.q, &multicast, &rp, "T", participant, kTopicReaderId,
                                                        c.topic),
                  DDS_RETCODE_OK);
        EXPECT_EQ(rp.representation.value[0], c.resolved);
        release(rp);
        DDS_TransportMulticastQosPolicy_finalize(&multicast);
    }

    // Automatic type coercion is refused for encapsulated data of a type
    // that is not FlatData.
    struct Coercion {
        DDS_TopicDescription *topic;
        bool encapsulated;
        int expected;
    };
    // Disallowing takes both conditions at once. Plain with encapsulation gives DISALLOW; making
    // the type flat, dropping the topic or dropping the encapsulation each gives ALLOW.
    const Coercion coercions[] = {{plain, true, PRES_DISALLOW_TYPE_COERCION},
                                  {flat, true, PRES_ALLOW_TYPE_COERCION},
                                  {nullptr, true, PRES_ALLOW_TYPE_COERCION},
                                  {plain, false, PRES_ALLOW_TYPE_COERCION}};
    for (const Coercion &c : coercions) {
        ReaderQos reader;
        // With AUTO the conversion makes the choice, so the result shows its decision and not a
        // value set by the caller.
        reader.q.type_consistency.kind = DDS_AUTO_TYPE_COERCION;
        if (c.encapsulated) {
            // A single default element is enough: that the list is not empty is what marks the
            // data as encapsulated.
            ASSERT_TRUE(DDS_TransportEncapsulationSettingsSeq_ensure_length(&reader.q.encapsulation.value, 1, 1));
        }
        DDS_TransportMulticastQosPolicy multicast;
        DDS_TransportMulticastQosPolicy_initialize(&multicast);
        PRESPsReaderProperty rp{};
        // No participant: the topic's own participant is asked.
        ASSERT_EQ(
            DDS_DataReaderQos_to_presentation_qos(&reader.q, &multicast, &rp, "T", nullptr, kTopicReaderId, c.topic),
            DDS_RETCODE_OK);
        EXPECT_EQ(rp.typeConsistency.kind, c.expected);
        release(rp);
        DDS_TransportMulticastQosPolicy_finalize(&multicast);
    }

    // The instance-state response topic's writers answer no requests.
    DDS_TopicDescription *response = topic("PRESInstanceStateDataResponse", QolvTestKeyedTYPENAME);
    ASSERT_NE(response, nullptr);
    for (DDS_TopicDescription *t : {plain, response}) {
        WriterQos writer;
        PRESPsWriterProperty wp{};
        // Set in the output record before the call, so the loop can tell two outcomes apart: for
        // the plain topic the caller's 1 survives the conversion, for the response topic it is
        // cleared to 0.
        wp.instanceStateRecovery = 1;
        ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&writer.q, &wp, participant, kTopicWriterId, t),
                  DDS_RETCODE_OK);
        EXPECT_EQ(wp.instanceStateRecovery, t == response ? 0 : 1);
        release(wp);
    }
}

// Follows two channels through the consistency check and the conversion, then breaks one channel
// limit at a time.
TEST_F(EndpointQosTopic, ChannelsFitTheParticipantAndReachTheCore) {
    // Declared first and so destroyed last, after the records below have released their memory.
    qolvtest::HeapCheck heap;
    WriterQos qos;
    addChannel(qos.q.multi_channel, "239.255.0.1", "x > 5");
    addChannel(qos.q.multi_channel, "239.255.0.2", "");
    EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, participant, nullptr, plain));

    PRESPsWriterProperty p{};
    ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&qos.q, &p, participant, kTopicWriterId, plain), DDS_RETCODE_OK);
    ASSERT_EQ(p.channels.length, 2);
    EXPECT_STREQ(p.channels.element[0].filterExpression, "x > 5");
    // The length counts the terminator: "x > 5" has 5 characters, which gives 6.
    EXPECT_EQ(p.channels.element[0].filterExpressionLength, 6u);
    EXPECT_EQ(p.channels.element[0].priority, 3);
    // One multicast setting per channel becomes one locator per channel.
    EXPECT_EQ(p.channels.element[0].locators.count, 1);
    EXPECT_EQ(p.channels.element[1].locators.count, 1);
    // The test never sets filter_name, so this is the name the initializer gave the record, passed
    // on to the core unchanged.
    EXPECT_STREQ(p.channels.filterName, qos.q.multi_channel.filter_name);
    release(p);
    // The pointer is reset as well as released, so a finalized property does not keep a dangling
    // channel array.
    EXPECT_EQ(p.channels.element, nullptr);

    // Without a participant nothing is converted.
    PRESPsWriterProperty alone{};
    // The same record with its two channels still converts successfully, but yields length 0: a
    // caller without a participant gets no error to tell it that the channels were left out.
    ASSERT_EQ(DDS_DataWriterQos_to_presentation_qosI(&qos.q, &alone, nullptr, kTopicWriterId, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(alone.channels.length, 0);
    release(alone);

    // Each limit of the participant.
    struct Case {
        const char *label;
        std::string expression;
        const char *name;
        const char *message;
    };
    // One character over the participant's own limit, asked at run time so the case follows the
    // configured value; a limit of 256 would give 257 characters.
    const std::string tooLong(
        static_cast<size_t>(DDS_DomainParticipant_get_channel_filter_expression_max_lengthI(participant)) + 1, 'x');
    // The expression case keeps a valid filter name and the name cases keep a short expression, so
    // each row breaks a single limit. The "n" in the last row merely marks that a name is wanted;
    // the loop replaces it with 256 characters.
    const Case cases[] = {
        {"expression", tooLong, DDS_STRINGMATCHFILTER_NAME, "filter expression too long"},
        {"name", "x > 1", nullptr, "filter name NULL"},
        {"long name", "x > 1", "n", "filter name too long"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriterQos bad;
        addChannel(bad.q.multi_channel, "239.255.0.3", c.expression);
        // The initializer already gave the record a filter name, so it is released before being
        // replaced. Setting the pointer to null serves the "name" row and keeps the record's
        // finalizer from seeing a freed string.
        DDS_ContentFilter_free_filter_name(&bad.q.multi_channel.filter_name);
        bad.q.multi_channel.filter_name = nullptr;
        if (c.name != nullptr) {
            // The temporary string lives until the end of the full expression, so its characters
            // are still valid while DDS_String_dup copies them.
            bad.q.multi_channel.filter_name =
                DDS_String_dup(std::strcmp(c.label, "long name") == 0 ? std::string(256, 'n').c_str() : c.name);
        }
        qolvtest::LogCapture log;
        // No topic is passed: these limits come from the participant alone.
        EXPECT_FALSE(DDS_DataWriterQos_is_consistentI(&bad.q, nullptr, participant, nullptr, nullptr));
        // Two messages are expected, one naming the exact limit and one naming the policy that was
        // refused.
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_TRUE(log.contains("inconsistent QoS policy: multi_channel"));
    }
}

TEST_F(EndpointQosTopic, ExistingEndpointsKeepTheirImmutableProperties) {
    // The four entities created here are not deleted by the test; TearDown removes them with the
    // participant's contained entities.
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                         nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(publisher, nullptr);
    ASSERT_NE(subscriber, nullptr);
    // Writer creation takes a topic, hence the narrow; reader creation accepts the topic
    // description as it is.
    DDS_DataWriter *writer = DDS_Publisher_create_datawriter(
        publisher, DDS_Topic_narrow(plain), &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReader *reader =
        DDS_Subscriber_create_datareader(subscriber, plain, &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    // A precondition for the cases below: the properties count as fixed only once the endpoint is
    // enabled.
    ASSERT_TRUE(DDS_Entity_is_enabled(DDS_DataWriter_as_entity(writer)));

    // Fixed once the endpoint is enabled, unless the check is turned off.
    struct Case {
        const char *validate;  // null: not set
        bool consistent;
    };
    // Leaving the switch out acts like "true", so only an explicit "false" lets the changed
    // property through.
    const Case cases[] = {{nullptr, false}, {"true", false}, {"false", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.validate != nullptr ? c.validate : "(default)");
        WriterQos w;
        // The endpoints were created with the default QoS, so setting this property counts as a
        // change to them.
        addProperty(w.q.property, "dds.data_writer.history.memory_manager.fast_pool.pool_buffer_max_size", "64");
        if (c.validate != nullptr) {
            // The switch goes into the proposed record, not into the existing writer, which was
            // created without it.
            addProperty(w.q.property, "dds.data_writer.validate_property_mutability", c.validate);
        }
        ReaderQos r;
        addProperty(r.q.property, "dds.data_reader.history.memory_manager.fast_pool.pool_buffer_max_size", "64");
        if (c.validate != nullptr) {
            addProperty(r.q.property, "dds.data_reader.validate_property_mutability", c.validate);
        }
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataWriterQos_is_consistentI(&w.q, writer, participant, nullptr, plain) != 0, c.consistent);
        EXPECT_EQ(DDS_DataReaderQos_is_consistentI(&r.q, reader, participant, plain) != 0, c.consistent);
        // Writer and reader log their own messages, so both texts must appear when the change is
        // refused and neither when it is accepted.
        EXPECT_EQ(log.contains("some properties can't be changed after DataWriter creation"), !c.consistent);
        EXPECT_EQ(log.contains("some properties can't be changed after DataReader creation"), !c.consistent);
        // Before the endpoint exists any value is accepted.
        EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&w.q, nullptr, participant, nullptr, plain));
        // Same records, but with null in place of the endpoint: even the rows refused above pass,
        // so the values themselves are valid and only the change is not.
        EXPECT_TRUE(DDS_DataReaderQos_is_consistentI(&r.q, nullptr, participant, plain));
    }
}

}  // namespace
