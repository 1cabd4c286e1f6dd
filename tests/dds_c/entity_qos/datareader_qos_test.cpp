// The data reader QoS record: initial value and defaults, equality, the
// topic overlay, consistency, save and text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "entity_qos_support.h"
#include "test_support.h"

using namespace entityqos;

namespace {

// Checks DDS_DataReaderQos as a record, without creating a reader: its defaults, comparison,
// copying, topic overlay, consistency check and text. The tests start from a fresh ReaderQos,
// change a few members and look at the result. Where a function only reports success or failure,
// the captured log shows which member was to blame. The tables store each change as a callback, so
// a row is applied to its own new record and cannot affect the next. Text goes through rendered(),
// which hands the buffer and size pointer to the lambda.
std::string toString(const DDS_DataReaderQos &q) {
    return rendered([&](char *b, DDS_UnsignedLong *s) { return DDS_DataReaderQos_to_string(&q, b, s); });
}

TEST(DataReaderQos, InitialValueAndDefaults) {
    qolvtest::HeapCheck heap;
    ReaderQos qos;
    EXPECT_TRUE(DDS_DataReaderQos_equals(&qos.q, &DDS_DATAREADER_QOS_DEFAULT));
    EXPECT_TRUE(DDS_DataReaderQos_equals(&qos.q, &DDS_DATAREADER_QOS_USE_TOPIC_QOS));
    // Both constants hold equal values, so only their addresses tell them apart. A copy of either
    // one would lose its special meaning.
    EXPECT_NE(&DDS_DATAREADER_QOS_DEFAULT, &DDS_DATAREADER_QOS_USE_TOPIC_QOS);
    // The print-all marker is the address of the default QoS, so passing that address as the base
    // asks for every member instead of a comparison with the defaults.
    EXPECT_EQ(DDS_DataReaderQos_get_print_all_sentinelI(), &DDS_DATAREADER_QOS_DEFAULT);
    EXPECT_EQ(qos.q.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);
    EXPECT_EQ(qos.q.destination_order.source_timestamp_tolerance.sec, 30);
    EXPECT_EQ(qos.q.type_consistency.kind, DDS_AUTO_TYPE_COERCION);
    EXPECT_EQ(qos.q.reader_data_lifecycle.autopurge_nowriter_instances_delay.sec, 0);
    EXPECT_EQ(qos.q.multicast.kind, DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS);

    // Makes the record differ first, so that get_default has to discard existing settings and not
    // merely fill an untouched record.
    addMulticast(qos.q.multicast, "239.255.1.1");
    ASSERT_EQ(DDS_DataReaderQos_get_defaultI(&qos.q), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TransportMulticastSettingsSeq_get_length(&qos.q.multicast.value), 0);
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get_length(&qos.q.representation.value), 1);
}

TEST(DataReaderQos, EqualityNamesTheFirstDifference) {
    ReaderQos base;
    // The label is the part of the log line between the function name and the word unequal.
    struct Case {
        const char *label;
        std::function<void(DDS_DataReaderQos &)> change;
    };
    // Each row changes a single policy, so the first difference found is the one expected. Labels
    // must match the log exactly, including the DDS_ prefix that only the transport priority
    // carries. The empty braces in the lifecycle row give a zero delay, which differs from the
    // initial value.
    const Case cases[] = {
        {"TransportMulticastQosPolicy", [](auto &q) { addMulticast(q.multicast, "239.255.1.1"); }},
        {"ReaderDataLifecycleQosPolicy",
         [](auto &q) { q.reader_data_lifecycle.autopurge_disposed_samples_delay = {}; }},
        {"TimeBasedFilterQosPolicy",
         [](auto &q) {
             q.time_based_filter.minimum_separation = {1, 0};
         }},
        {"TypeConsistencyEnforcementQosPolicy", [](auto &q) { q.type_consistency.kind = DDS_ALLOW_TYPE_COERCION; }},
        {"EntityNameQosPolicy", [](auto &q) { q.subscription_name.name = DDS_String_dup("r"); }},
        {"DDS_TransportPriorityQosPolicy", [](auto &q) { q.transport_priority.value = 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ReaderQos qos;
        c.change(qos.q);
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_DataReaderQos_equals(&qos.q, &base.q));
        // For the filter row the expected text is "DDS_DataReaderQos_equals_w_params:
        // TimeBasedFilterQosPolicy unequal".
        EXPECT_TRUE(log.contains(std::string("DDS_DataReaderQos_equals_w_params: ") + c.label + " unequal"));
    }
    // Data tags are tested outside the table because their message has another form, without the
    // function name in front.
    ReaderQos tagged;
    ASSERT_EQ(DDS_DataTagQosPolicyHelper_add_tag(&tagged.q.data_tags, "t", "v"), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_DataReaderQos_equals(&tagged.q, &base.q));
    EXPECT_TRUE(log.contains("ERROR: Field data_tags unequal"));
}

// First copies a record holding a sequence and a string, then lays a topic QoS over the copy.
// Members shared with the topic are replaced; reader-only ones must survive.
TEST(DataReaderQos, CopyAndTopicOverlay) {
    qolvtest::HeapCheck heap;
    ReaderQos in;
    addMulticast(in.q.multicast, "239.255.1.1");
    in.q.subscription_name.role_name = DDS_String_dup("role");
    in.q.type_consistency.ignore_member_names = DDS_BOOLEAN_TRUE;
    ReaderQos out;
    ASSERT_EQ(DDS_DataReaderQos_copy(&out.q, &in.q), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DataReaderQos_equals(&out.q, &in.q));

    TopicQos topic;
    topic.q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    topic.q.transport_priority.value = 6;
    // Lifespan is a topic and writer policy with no place in a reader QoS, so the overlay has to
    // work with it set.
    topic.q.lifespan.duration = {3, 0};
    // The length must be set before the two references below are taken, since they point at
    // elements 0 and 1.
    ASSERT_TRUE(DDS_DataRepresentationIdSeq_ensure_length(&topic.q.representation.value, 2, 2));
    *DDS_DataRepresentationIdSeq_get_reference(&topic.q.representation.value, 0) = DDS_XCDR2_DATA_REPRESENTATION;
    *DDS_DataRepresentationIdSeq_get_reference(&topic.q.representation.value, 1) = DDS_XCDR_DATA_REPRESENTATION;
    DDS_DataReaderQos_copy_from_topic_qosI(&out.q, &topic.q);
    EXPECT_EQ(out.q.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(out.q.transport_priority.value, 6);
    // A reader accepts every representation the topic lists.
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get_length(&out.q.representation.value), 2);
    // A topic has no subscription name, so the role copied earlier is still there.
    EXPECT_STREQ(out.q.subscription_name.role_name, "role");
}

TEST(DataReaderQos, ConsistencyRules) {
    struct Case {
        const char *name;
        std::function<void(DDS_DataReaderQos &)> change;
        const char *message;  // null: consistent
    };
    // Rows on either side of a limit show where it lies. A max_total_instances of 10 fails because
    // max_instances is unlimited by default, while the two automatic values are exempt from that
    // comparison. The subscription name of 300 characters is refused for its length.
    const Case cases[] = {
        {"initial", [](auto &) {}, nullptr},
        {"deadline shorter than the time-based filter",
         [](auto &q) {
             // With a 2 second filter the reader may get nothing for 2 seconds, so a 1 second
             // deadline could not be met.
             q.deadline.period = {1, 0};
             q.time_based_filter.minimum_separation = {2, 0};
         },
         "inconsistent QoS policies: deadline.period and time_based_filter.minimum_separation"},
        {"deadline equal to the time-based filter",
         [](auto &q) {
             // Equal periods pass, so the deadline only has to be no shorter than the separation.
             q.deadline.period = {2, 0};
             q.time_based_filter.minimum_separation = {2, 0};
         },
         nullptr},
        {"liveliness is not checked for assertions on a reader",
         [](auto &q) { q.liveliness.assertions_per_lease_duration = 1; }, nullptr},
        {"history", [](auto &q) { q.history.depth = 0; }, "inconsistent QoS policy: history"},
        {"more samples per remote writer than samples",
         [](auto &q) {
             // One writer may not be allowed 200 samples when the whole reader holds 100.
             q.resource_limits.max_samples = 100;
             q.reader_resource_limits.max_samples_per_remote_writer = 200;
         },
         "reader_resource_limits.max_samples_per_remote_writer and resource_limits.max_samples"},
        {"unlimited samples per remote writer",
         [](auto &q) {
             // Unlimited is accepted even beside a limit of 100, so the check must treat it as a
             // special value and not compare it as a number.
             q.resource_limits.max_samples = 100;
             q.reader_resource_limits.max_samples_per_remote_writer = DDS_LENGTH_UNLIMITED;
         },
         nullptr},
        {"total instances against unlimited instances",
         [](auto &q) { q.reader_resource_limits.max_total_instances = 10; },
         "reader_resource_limits.max_total_instances and resource_limits.max_instances"},
        {"automatic total instances", [](auto &q) { q.reader_resource_limits.max_total_instances = DDS_LENGTH_AUTO; },
         nullptr},
        {"total instances of the automatic kind",
         [](auto &q) { q.reader_resource_limits.max_total_instances = DDS_AUTO_MAX_TOTAL_INSTANCES; }, nullptr},
        {"multicast",
         [](auto &q) {
             // Unicast only contradicts having any multicast settings, even with a valid address.
             q.multicast.kind = DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS;
             addMulticast(q.multicast, "239.255.1.1");
         },
         "inconsistent QoS policy: multicast"},
        {"subscription_name", [](auto &q) { q.subscription_name.name = DDS_String_dup(std::string(300, 'r').c_str()); },
         "inconsistent QoS policy: subscription_name"},
        {"XML representation",
         [](auto &q) { DDS_DataRepresentationQosPolicy_setOneElement(&q.representation, DDS_XML_DATA_REPRESENTATION); },
         "inconsistent QoS policy: representation"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReaderQos qos;
        c.change(qos.q);
        qolvtest::LogCapture log;
        // The expected result follows from the message: a null message means consistent. Comparing
        // with 0 turns the DDS boolean into a bool first.
        EXPECT_EQ(DDS_DataReaderQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr) != 0, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

// Runs the check on records that are valid but unusual. It may warn, but it must neither reject
// them nor fill in missing values.
TEST(DataReaderQos, TheCheckLeavesTheRecordAlone) {
    ReaderQos qos;
    addMulticast(qos.q.multicast, nullptr);
    EXPECT_TRUE(DDS_DataReaderQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr));
    // The null address must still be null afterwards; the check may not replace it with an
    // automatic one.
    EXPECT_EQ(DDS_TransportMulticastSettingsSeq_get_reference(&qos.q.multicast.value, 0)->receive_address, nullptr);

    // Reliability is still best effort, the default, so asking for stored samples is consistent
    // but earns a warning.
    qos.q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    // Adds the warning level before the check runs, since the message looked for below is a
    // warning.
    LogMasks masks(DDS_LOG_LEVEL_EXCEPTION | DDS_LOG_LEVEL_WARN, DDS_SUBMODULE_MASK_ALL);
    qolvtest::LogCapture log;
    EXPECT_TRUE(DDS_DataReaderQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.contains("will not receive historical data"));
}

// Text normally lists only what differs from a base QoS, so an untouched record gives just the
// outer element. The rest covers printing everything, asking for the size, and failure.
TEST(DataReaderQos, Text) {
    qolvtest::HeapCheck heap;
    ReaderQos qos;
    EXPECT_EQ(toString(qos.q), "<datareader_qos>\n</datareader_qos>\n");
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    const std::string all = rendered([&](char *b, DDS_UnsignedLong *s) {
        return DDS_DataReaderQos_to_string_w_params(&qos.q, b, s, DDS_DATAREADER_QOS_PRINT_ALL, &format);
    });
    for (const char *member :
         {"<durability>", "<deadline>", "<latency_budget>", "<time_based_filter>", "<reader_data_lifecycle>",
          "<type_consistency>", "<reader_resource_limits>", "<protocol>", "<unicast>", "<multicast>", "<encapsulation>",
          "<subscription_name>", "<transport_priority>", "<type_support>"}) {
        EXPECT_TRUE(has(all, member)) << member;
    }
    // Members must also appear in a fixed order; this pair is a sample of it.
    EXPECT_LT(all.find("<subscription_name>"), all.find("<transport_priority>"));

    qos.q.time_based_filter.minimum_separation = {0, 500000000};
    const std::string changed = toString(qos.q);
    EXPECT_TRUE(has(changed, "<time_based_filter>")) << changed;
    DDS_UnsignedLong size = 0;
    // A null buffer asks only for the size needed. The topic marker as base gives the same text as
    // the defaults because their values are equal.
    ASSERT_EQ(DDS_DataReaderQos_to_string_w_params(&qos.q, nullptr, &size, &DDS_DATAREADER_QOS_USE_TOPIC_QOS, &format),
              DDS_RETCODE_OK);
    // The size counts the terminating null character, hence one more than the string length.
    EXPECT_EQ(size, changed.size() + 1);

    // A member that cannot be written fails the text.
    qos.q.history.kind = static_cast<DDS_HistoryQosPolicyKind>(9);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataReaderQos_to_string(&qos.q, nullptr, &size), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("Failed to save DataReader QoS"));
    EXPECT_TRUE(log.contains("Failed to obtain string for DataReaderQos object"));
    // Restores a valid kind so that the record is well formed when it is destroyed.
    qos.q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
}

TEST(DataReaderQos, PrintAndLogRedactSecrets) {
    ReaderQos qos;
    DDS_PropertyQosPolicyHelper_add_property(&qos.q.property, "dds.sec.access.private_key", "secret-key",
                                             DDS_BOOLEAN_FALSE);
    // Keeps the levels already enabled and adds the local one, limited to the subscription
    // submodule that logs the QoS.
    LogMasks masks(DDSLog_g_instrumentationMask | DDS_LOG_LEVEL_LOCAL, DDS_SUBMODULE_MASK_SUBSCRIPTION);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataReaderQos_log(&qos.q), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("Using the following QoS (only non-default values are shown):"));
    // Finding the name shows that the property was printed, so the absence of its value below
    // means that the value was withheld and not that the whole entry was skipped.
    EXPECT_TRUE(log.contains("dds.sec.access.private_key"));
    EXPECT_FALSE(log.contains("secret-key"));
}

}  // namespace
