// The data writer QoS record: initial value and defaults, copy,
// equality, the topic overlay, save and text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entity_qos_support.h"
#include "test_support.h"

using namespace entityqos;

namespace {

// Prints against the default QoS, so only members that differ from it appear in the text. The
// helper supplies the buffer and size; the lambda only forwards them.
std::string toString(const DDS_DataWriterQos &q) {
    return rendered([&](char *b, DDS_UnsignedLong *s) { return DDS_DataWriterQos_to_string(&q, b, s); });
}

TEST(DataWriterQos, InitialValueAndDefaults) {
    qolvtest::HeapCheck heap;
    WriterQos qos;
    EXPECT_TRUE(DDS_DataWriterQos_equals(&qos.q, &DDS_DATAWRITER_QOS_DEFAULT));
    EXPECT_TRUE(DDS_DataWriterQos_equals(&qos.q, &DDS_DATAWRITER_QOS_USE_TOPIC_QOS));
    // The two constants hold equal values, so a caller's intent can be told only by address. They
    // must therefore stay two separate objects.
    EXPECT_NE(&DDS_DATAWRITER_QOS_DEFAULT, &DDS_DATAWRITER_QOS_USE_TOPIC_QOS);
    // The value that asks for a full print is the address of the default itself, so passing the
    // default as an explicit base cannot be told apart from asking for all members.
    EXPECT_EQ(DDS_DataWriterQos_get_print_all_sentinelI(), &DDS_DATAWRITER_QOS_DEFAULT);
    EXPECT_EQ(qos.q.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    // This is 0.1 second, the same value as the source timestamp tolerance below.
    EXPECT_EQ(qos.q.reliability.max_blocking_time.nanosec, 100000000u);
    EXPECT_EQ(qos.q.destination_order.source_timestamp_tolerance.sec, 0);
    EXPECT_EQ(qos.q.destination_order.source_timestamp_tolerance.nanosec, 100000000u);
    EXPECT_EQ(qos.q.durability.writer_depth, DDS_AUTO_WRITER_DEPTH);
    EXPECT_TRUE(qos.q.transfer_mode.shmem_ref_settings.enable_data_consistency_check);
    EXPECT_EQ(qos.q.type_support.cdr_padding_kind, DDS_AUTO_CDR_PADDING);
    // The initial list is empty, while the default fetched further down holds one automatic entry.
    // This is a difference between initializing a record and getting the default.
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get_length(&qos.q.representation.value), 0);

    // The default takes the writer's representation and the built-in
    // names, releasing what the record held.
    qos.q.publish_mode.flow_controller_name = DDS_String_dup("my.controller");
    DDS_PropertyQosPolicyHelper_add_property(&qos.q.property, "a", "b", DDS_BOOLEAN_FALSE);
    ASSERT_EQ(DDS_DataWriterQos_get_defaultI(&qos.q), DDS_RETCODE_OK);
    // EXPECT_EQ on two char pointers compares addresses, not text. The record must point at the
    // built-in name itself and not at a copy of it.
    EXPECT_EQ(qos.q.publish_mode.flow_controller_name, DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    EXPECT_EQ(qos.q.multi_channel.filter_name, DDS_STRINGMATCHFILTER_NAME);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(&qos.q.property), 0);
    ASSERT_EQ(DDS_DataRepresentationIdSeq_get_length(&qos.q.representation.value), 1);
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get(&qos.q.representation.value, 0), DDS_AUTO_DATA_REPRESENTATION);
}

TEST(DataWriterQos, EqualityNamesTheFirstDifference) {
    // Two null pointers are equal, and one null pointer against a record is not; neither case may
    // read through the null.
    EXPECT_TRUE(DDS_DataWriterQos_equals(nullptr, nullptr));
    WriterQos base;
    EXPECT_FALSE(DDS_DataWriterQos_equals(nullptr, &base.q));
    struct Case {
        const char *label;
        // Changes one member of a fresh record, so the logged name can come only from that member.
        std::function<void(DDS_DataWriterQos &)> change;
    };
    const Case cases[] = {
        {"DDS_AvailabilityQosPolicy", [](auto &q) { q.availability.enable_required_subscriptions = DDS_BOOLEAN_TRUE; }},
        {"DDS_TransportEncapsulationQosPolicy",
         [](auto &q) { DDS_TransportEncapsulationSettingsSeq_ensure_length(&q.encapsulation.value, 1, 1); }},
        {"DDS_MultiChannelQosPolicy",
         [](auto &q) { DDS_ChannelSettingsSeq_ensure_length(&q.multi_channel.channels, 1, 1); }},
        {"DDS_PropertyQosPolicy",
         [](auto &q) { DDS_PropertyQosPolicyHelper_add_property(&q.property, "p", "v", DDS_BOOLEAN_FALSE); }},
        {"DDS_PublishModeQosPolicy", [](auto &q) { q.publish_mode.priority = 4; }},
        {"DDS_TypeSupportQosPolicy", [](auto &q) { q.type_support.cdr_padding_kind = DDS_ZERO_CDR_PADDING; }},
        {"DDS_DataWriterResourceLimitsQosPolicy", [](auto &q) { q.writer_resource_limits.max_batches = 3; }},
        {"DDS_DataWriterTransferModeQosPolicy",
         [](auto &q) { q.transfer_mode.shmem_ref_settings.enable_data_consistency_check = DDS_BOOLEAN_FALSE; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriterQos qos;
        c.change(qos.q);
        qolvtest::LogCapture log;
        // The changed record goes first and the untouched one second. The expected text is put
        // together from a fixed prefix, the policy's type name and " unequal".
        EXPECT_FALSE(DDS_DataWriterQos_equals(&qos.q, &base.q));
        EXPECT_TRUE(log.contains(std::string("DDS_DataWriterQos_equals_w_params: ") + c.label + " unequal"));
    }
    // Data tags report their own way.
    WriterQos tagged;
    ASSERT_EQ(DDS_DataTagQosPolicyHelper_add_tag(&tagged.q.data_tags, "t", "v"), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_DataWriterQos_equals(&tagged.q, &base.q));
    EXPECT_TRUE(log.contains("ERROR: Field data_tags unequal"));
    // Checks that the general message is absent too, so data tags are reported once, by their own
    // comparison, and not in both forms.
    EXPECT_FALSE(log.contains("DDS_DataWriterQos_equals_w_params: data_tags"));
}

TEST(DataWriterQos, CopyIsDeep) {
    qolvtest::HeapCheck heap;
    WriterQos in;
    // The source gets strings and sequences of its own, because a shallow copy would pass the
    // equality check and be caught only by the pointer checks or by a double release.
    in.q.durability.storage_settings.file_name = DDS_String_dup("store.db");
    DDS_OctetSeq_ensure_length(&in.q.user_data.value, 4, 4);
    in.q.publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    in.q.publish_mode.flow_controller_name = DDS_String_dup("fc");
    in.q.publication_name.name = DDS_String_dup("writer");
    // A heap copy of a built-in name, so the record owns this text even though it reads the same
    // as the constant.
    in.q.multi_channel.filter_name = DDS_String_dup(DDS_SQLFILTER_NAME);
    in.q.transfer_mode.shmem_ref_settings.enable_data_consistency_check = DDS_BOOLEAN_FALSE;
    DDS_DataRepresentationQosPolicy_setOneElement(&in.q.representation, DDS_XCDR2_DATA_REPRESENTATION);
    WriterQos out;
    ASSERT_EQ(DDS_DataWriterQos_copy(&out.q, &in.q), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DataWriterQos_equals(&out.q, &in.q));
    // Equal text at different addresses proves that the copy has its own strings and that either
    // record can be released first.
    EXPECT_NE(out.q.publish_mode.flow_controller_name, in.q.publish_mode.flow_controller_name);
    EXPECT_NE(out.q.durability.storage_settings.file_name, in.q.durability.storage_settings.file_name);

    qolvtest::LogCapture log;
    // A null destination is refused with an error code and a message that names the parameter.
    EXPECT_EQ(DDS_DataWriterQos_copy(nullptr, &in.q), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: out"));
}

TEST(DataWriterQos, TopicOverlayTakesTheTopicLevelPolicies) {
    qolvtest::HeapCheck heap;
    TopicQos topic;
    topic.q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    topic.q.history = {DDS_KEEP_LAST_HISTORY_QOS, 9};
    topic.q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    topic.q.durability.storage_settings.file_name = DDS_String_dup("topic.db");
    topic.q.lifespan.duration = {4, 0};
    // Two entries are given in a chosen order, XCDR2 first, so the test can tell taking the first
    // from taking the last or both.
    ASSERT_TRUE(DDS_DataRepresentationIdSeq_ensure_length(&topic.q.representation.value, 2, 2));
    *DDS_DataRepresentationIdSeq_get_reference(&topic.q.representation.value, 0) = DDS_XCDR2_DATA_REPRESENTATION;
    *DDS_DataRepresentationIdSeq_get_reference(&topic.q.representation.value, 1) = DDS_XCDR_DATA_REPRESENTATION;

    WriterQos writer;
    // A topic has no ownership strength. The 12 set here must survive the overlay, which shows
    // that members without a topic counterpart are left alone.
    writer.q.ownership_strength.value = 12;
    DDS_DataWriterQos_copy_from_topic_qosI(&writer.q, &topic.q);
    EXPECT_EQ(writer.q.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);
    EXPECT_EQ(writer.q.history.depth, 9);
    EXPECT_EQ(writer.q.lifespan.duration.sec, 4);
    EXPECT_EQ(writer.q.durability.kind, DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
    // The text is compared, not the pointer. The heap check covers the other half: topic and
    // writer must each release their own string.
    EXPECT_STREQ(writer.q.durability.storage_settings.file_name, "topic.db");
    EXPECT_EQ(writer.q.ownership_strength.value, 12);
    // A writer publishes in the topic's first representation only.
    ASSERT_EQ(DDS_DataRepresentationIdSeq_get_length(&writer.q.representation.value), 1);
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get(&writer.q.representation.value, 0), DDS_XCDR2_DATA_REPRESENTATION);
    // The result must pass the writer's own rules. Had both of the topic's representations been
    // copied, this would fail, because a writer can't have more than one.
    EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&writer.q, nullptr, nullptr, nullptr, nullptr));
}

TEST(DataWriterQos, TextOfTheDefaultAndOfEveryMember) {
    qolvtest::HeapCheck heap;
    WriterQos qos;
    // Nothing differs from the default, so only the outer element is left, opened and closed
    // without content.
    EXPECT_EQ(toString(qos.q), "<datawriter_qos>\n</datawriter_qos>\n");

    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // Asks for each member whether or not it differs from the default, for a record that the plain
    // text above shows as empty.
    const std::string all = rendered([&](char *b, DDS_UnsignedLong *s) {
        return DDS_DataWriterQos_to_string_w_params(&qos.q, b, s, DDS_DATAWRITER_QOS_PRINT_ALL, &format);
    });
    for (const char *member : {"<durability>",
                               "<durability_service>",
                               "<deadline>",
                               "<latency_budget>",
                               "<liveliness>",
                               "<reliability>",
                               "<destination_order>",
                               "<history>",
                               "<resource_limits>",
                               "<transport_priority>",
                               "<lifespan>",
                               "<user_data>",
                               "<ownership>",
                               "<ownership_strength>",
                               "<writer_data_lifecycle>",
                               "<representation>",
                               "<writer_resource_limits>",
                               "<protocol>",
                               "<transport_selection>",
                               "<unicast>",
                               "<encapsulation>",
                               "<publish_mode>",
                               "<property>",
                               "<service>",
                               "<batch>",
                               "<multi_channel>",
                               "<availability>",
                               "<publication_name>",
                               "<topic_query_dispatch>",
                               "<transfer_mode>",
                               "<type_support>"}) {
        // The member name is streamed into the failure message, as a failing loop would otherwise
        // not say which element is missing.
        EXPECT_TRUE(has(all, member)) << member;
    }
    // Members are written in the record's order.
    EXPECT_LT(all.find("<durability>"), all.find("<durability_service>"));
    EXPECT_LT(all.find("<publication_name>"), all.find("<type_support>"));

    qos.q.ownership.kind = DDS_EXCLUSIVE_OWNERSHIP_QOS;
    const std::string changed = toString(qos.q);
    EXPECT_EQ(changed,
              "<datawriter_qos>\n    <ownership>\n        <kind>EXCLUSIVE_OWNERSHIP_QOS</kind>\n    </ownership>\n"
              "</datawriter_qos>\n");
    // With a null buffer the call writes no text and only reports the space needed, which is the
    // length plus one for the terminating null.
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_DataWriterQos_to_string(&qos.q, nullptr, &size), DDS_RETCODE_OK);
    EXPECT_EQ(size, changed.size() + 1);
    // One byte short: there is room for the characters but not for the terminator. The call must
    // refuse and still report the full size, so a caller can allocate and try again.
    std::vector<char> exact(changed.size());
    size = static_cast<DDS_UnsignedLong>(changed.size());
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataWriterQos_to_string(&qos.q, exact.data(), &size), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(size, changed.size() + 1);
}

TEST(DataWriterQos, PrintRedactsSecretsAndLogNamesTheWriter) {
    WriterQos qos;
    DDS_PropertyQosPolicyHelper_add_property(&qos.q.property, "dds.sec.auth.password", "hunter2", DDS_BOOLEAN_FALSE);
    qos.q.publication_name.name = DDS_String_dup("w1");
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataWriterQos_print(&qos.q), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("dds.sec.auth.password"));
    // The property's name stays readable and only its value is replaced, so the printed record
    // still shows that the setting is present.
    EXPECT_TRUE(log.contains("[redacted]"));
    EXPECT_FALSE(log.contains("hunter2"));
    // Empties the capture, so that the last check really covers the second way of output and not
    // what the print call left behind.
    log.clear();
    LogMasks masks(DDSLog_g_instrumentationMask | DDS_LOG_LEVEL_LOCAL, DDS_SUBMODULE_MASK_PUBLICATION);
    EXPECT_EQ(DDS_DataWriterQos_log(&qos.q, nullptr), DDS_RETCODE_OK);
    // The role name was never set and is null; it is written as '<unset>', while the entity name
    // comes from publication_name.
    EXPECT_TRUE(log.contains("Entity name: 'w1', Role name: '<unset>', Using the following QoS"));
    EXPECT_FALSE(log.contains("hunter2"));
}

TEST(DataWriterQos, StandaloneSave) {
    WriterQos qos;
    DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    format.is_standalone = DDS_BOOLEAN_TRUE;
    // Starts at -1, a value the final check does not accept, so a depth of 0 has to come from the
    // save.
    int depth = -1;
    // The record serves as its own base, so no member differs and what remains is the framing that
    // standalone output adds.
    const std::string text =
        saved([&](ZUVXMLSaveContext *ctx) { DDS_DataWriterQos_save(&qos.q, &qos.q, "w", ctx, &format); }, &depth);
    EXPECT_TRUE(has(text, "<datawriter_qos name=\"w\">\n")) << text;
    EXPECT_TRUE(has(text, "<qos_profile name=\"QosProfile\">"));
    // A depth of 0 at the end means that the elements opened around the writer have been closed
    // again.
    EXPECT_EQ(depth, 0);
}

}  // namespace
