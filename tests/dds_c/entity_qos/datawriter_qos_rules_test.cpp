// The consistency and support rules of the data writer QoS.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "entity_qos_support.h"
#include "test_support.h"

using namespace entityqos;

namespace {

using Change = std::function<void(DDS_DataWriterQos &)>;

// One channel is enough to make the record count as multi-channel, for the object id rule as well
// as for the clash with the durable history.
void addChannel(DDS_DataWriterQos &q) {
    ASSERT_TRUE(DDS_ChannelSettingsSeq_ensure_length(&q.multi_channel.channels, 1, 1));
    DDS_ChannelSettings_t *c = DDS_ChannelSettingsSeq_get_reference(&q.multi_channel.channels, 0);
    c->filter_expression = DDS_String_dup("");
}

// Adds a single named group with a quorum of 1. The tests for required subscriptions use it to get
// past the writer depth condition to those on reliability and durability.
void addEndpointGroup(DDS_DataWriterQos &q) {
    ASSERT_TRUE(DDS_EndpointGroupSeq_ensure_length(&q.availability.required_matched_endpoint_groups, 1, 1));
    DDS_EndpointGroup_t *g = DDS_EndpointGroupSeq_get_reference(&q.availability.required_matched_endpoint_groups, 0);
    g->role_name = DDS_String_dup("group");
    g->quorum_count = 1;
}

void addProperty(DDS_DataWriterQos &q, const char *name, const char *value) {
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&q.property, name, value, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
}

// Both depths are set together because the rule compares them: (1, 2) is refused since 2 is
// greater than 1, while (1, 1) and (5, 2) pass.
void keepLast(DDS_DataWriterQos &q, DDS_Long depth, DDS_Long writerDepth) {
    q.history = {DDS_KEEP_LAST_HISTORY_QOS, depth};
    q.durability.writer_depth = writerDepth;
}

// The scope matters as much as the kind. With topic scope the same source timestamp order is
// accepted without thread-safe writes.
void sourceTimestampPerInstance(DDS_DataWriterQos &q) {
    q.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
    q.destination_order.scope = DDS_INSTANCE_SCOPE_DESTINATIONORDER_QOS;
}

// Lowering the initial count to 1 keeps resource_limits consistent in itself when the maximum is
// as small as 4, so that the rule under test is the one that answers.
void finiteSamples(DDS_DataWriterQos &q, DDS_Long maxSamples) {
    q.resource_limits.max_samples = maxSamples;
    q.resource_limits.initial_samples = 1;
}

// One row of the rule table: a change to a fresh record and the text its refusal must log. The
// tests that declare a local type of the same name hide this one inside their own body.
struct Case {
    const char *name;
    Change change;
    const char *message;  // null: consistent
};

// A row usually breaks one rule, and its message is a fragment of the logged text, not the whole.
// Neighbouring rows often pair a refused setting with the closest accepted one, which marks the
// boundary of the rule.
const Case kCases[] = {
    {"initial", [](auto &) {}, nullptr},
    {"deadline",
     [](auto &q) {
         q.deadline.period = {-1, 0};
     },
     "inconsistent QoS policy: deadline"},
    {"liveliness", [](auto &q) { q.liveliness.assertions_per_lease_duration = 1; },
     "inconsistent QoS policy: liveliness"},
    {"source timestamps without thread-safe writes",
     [](auto &q) {
         // Instance scope is what brings in the thread-safe requirement; turning thread_safe_write
         // off then breaks it.
         sourceTimestampPerInstance(q);
         q.batch.thread_safe_write = DDS_BOOLEAN_FALSE;
     },
     "has to be used with thread safe write set to true in Batch Qos Policy"},
    {"source timestamps with a batching resolution first",
     [](auto &q) {
         // Two requirements are broken at once: the resolution of 1 second is not zero, and
         // thread-safe writes are off. The row expects the message about the resolution.
         sourceTimestampPerInstance(q);
         q.batch.enable = DDS_BOOLEAN_TRUE;
         q.batch.source_timestamp_resolution = {1, 0};
         q.batch.thread_safe_write = DDS_BOOLEAN_FALSE;
     },
     "can be used only with DDS_DURATION_ZERO source timestamp resolution"},
    {"source timestamps per topic",
     [](auto &q) {
         q.destination_order.kind = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS;
         q.destination_order.scope = DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS;
         q.batch.thread_safe_write = DDS_BOOLEAN_FALSE;
     },
     nullptr},
    {"writer depth above the history depth", [](auto &q) { keepLast(q, 1, 2); },
     "inconsistent QoS policies: When using KEEP_LAST, durability.writer_depth (2) must be less than or equal to "
     "history.depth (1). "},
    {"writer depth equal to the history depth", [](auto &q) { keepLast(q, 1, 1); }, nullptr},
    {"writer depth with KEEP_ALL",
     [](auto &q) {
         // The comparison of depths belongs to KEEP_LAST. With KEEP_ALL a writer depth of 4
         // passes, whatever history.depth holds.
         q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
         q.durability.writer_depth = 4;
     },
     nullptr},
    {"resource_limits", [](auto &q) { q.resource_limits.initial_instances = 0; },
     "inconsistent QoS policy: resource_limits"},
    {"ownership_strength", [](auto &q) { q.ownership_strength.value = -1; },
     "inconsistent QoS policy: ownership_strength"},
    {"protocol of a reliable writer", [](auto &q) { q.protocol.rtps_reliable_writer.low_watermark = -1; },
     "inconsistent QoS policy: protocol"},
    {"protocol of a best-effort writer is not checked",
     [](auto &q) {
         // The same low watermark of -1 is refused for a reliable writer in the row above. Best
         // effort makes the reliable protocol settings irrelevant, so they are not examined.
         q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
         q.protocol.rtps_reliable_writer.low_watermark = -1;
     },
     nullptr},
    {"high watermark above max_samples",
     [](auto &q) {
         // The limit is 10 samples and the watermark 11, one more than the queue can hold. The row
         // after this one leaves max_samples unlimited, where even 500 is accepted.
         finiteSamples(q, 10);
         q.protocol.rtps_reliable_writer.high_watermark = 11;
     },
     "protocol.rtps_reliable_writer.high_watermark and resource_limits.max_samples"},
    {"unlimited max_samples skips the watermark", [](auto &q) { q.protocol.rtps_reliable_writer.high_watermark = 500; },
     nullptr},
    {"heartbeats above max_samples",
     [](auto &q) {
         // A high watermark of 2 fits within 4 samples, so the watermark rule passes. The
         // heartbeat count is left at its initial value, which is too large for a maximum of 4.
         finiteSamples(q, 4);
         q.protocol.rtps_reliable_writer.high_watermark = 2;
     },
     "protocol.rtps_reliable_writer.heartbeats_per_max_samples and resource_limits.max_samples"},
    {"one unlimited send window",
     [](auto &q) {
         // The two window sizes must be unlimited together or not at all: unlimited with 32 is
         // refused, unlimited with unlimited passes in the next row.
         q.protocol.rtps_reliable_writer.min_send_window_size = DDS_LENGTH_UNLIMITED;
         q.protocol.rtps_reliable_writer.max_send_window_size = 32;
     },
     "protocol.rtps_reliable_writer.min_send_window_size and protocol.rtps_reliable_writer.max_send_window_size"},
    {"both send windows unlimited",
     [](auto &q) {
         q.protocol.rtps_reliable_writer.min_send_window_size = DDS_LENGTH_UNLIMITED;
         q.protocol.rtps_reliable_writer.max_send_window_size = DDS_LENGTH_UNLIMITED;
     },
     nullptr},
    {"transport_selection",
     [](auto &q) {
         ASSERT_TRUE(DDS_StringSeq_ensure_length(&q.transport_selection.enabled_transports, 1, 1));
         *DDS_StringSeq_get_reference(&q.transport_selection.enabled_transports, 0) = DDS_String_dup("");
     },
     "inconsistent QoS policy: transport_selection"},
    {"batch",
     [](auto &q) {
         // Batching has to be on for this rule to apply. Unlimited bytes are refused while
         // max_samples keeps its initial value, and the message names both fields.
         q.batch.enable = DDS_BOOLEAN_TRUE;
         q.batch.max_data_bytes = DDS_LENGTH_UNLIMITED;
     },
     "max_data_bytes and max_samples"},
    {"durable history without in-memory state",
     [](auto &q) {
         // Depths 5 and 2 satisfy the KEEP_LAST rule, so the refusal comes from the durable
         // history. The dsn property selects that history, and the second property turns its
         // in-memory state off.
         keepLast(q, 5, 2);
         addProperty(q, "dds.data_writer.history.odbc_plugin.builtin.dsn", "db");
         addProperty(q, "dds.data_writer.history.odbc_plugin.builtin.in_memory_state", "false");
     },
     "ODBC writer history with in_memory_state set to false is not supported"},
    {"durable history with application acknowledgment",
     [](auto &q) {
         // The in-memory property is not set here. Application acknowledgment is what makes the
         // writer depth unacceptable to the durable history.
         keepLast(q, 5, 2);
         addProperty(q, "dds.data_writer.history.odbc_plugin.builtin.dsn", "db");
         q.reliability.acknowledgment_kind = DDS_APPLICATION_AUTO_ACKNOWLEDGMENT_MODE;
     },
     "durability.writer_depth not supported with ODBC writer history"},
    {"durable history with in-memory state",
     [](auto &q) {
         // Same depths and dsn as the two refused rows above, but with in-memory state on and the
         // acknowledgment kind unchanged. The value "yes" counts as true.
         keepLast(q, 5, 2);
         addProperty(q, "dds.data_writer.history.odbc_plugin.builtin.dsn", "db");
         addProperty(q, "dds.data_writer.history.odbc_plugin.builtin.in_memory_state", "yes");
     },
     nullptr},
    {"heartbeats above max_batches",
     [](auto &q) {
         q.batch.enable = DDS_BOOLEAN_TRUE;
         q.writer_resource_limits.max_batches = 4;
         // The initial number of batches is brought down to the maximum of 4, so that the
         // heartbeat count, still at its initial value, is what exceeds the limit.
         q.writer_resource_limits.initial_batches = 4;
     },
     "protocol.rtps_reliable_writer.heartbeats_per_max_samples and writer_resource_limits.max_batches"},
    {"publication_name", [](auto &q) { q.publication_name.name = DDS_String_dup(std::string(256, 'w').c_str()); },
     "inconsistent QoS policy: publication_name"},
    {"XML representation",
     [](auto &q) { DDS_DataRepresentationQosPolicy_setOneElement(&q.representation, DDS_XML_DATA_REPRESENTATION); },
     "inconsistent QoS policy: representation"},
    {"two representations",
     [](auto &q) {
         // The sequence holds two different representations, and the message shows that it is
         // their number that is refused for a writer.
         ASSERT_TRUE(DDS_DataRepresentationIdSeq_ensure_length(&q.representation.value, 2, 2));
         *DDS_DataRepresentationIdSeq_get_reference(&q.representation.value, 0) = DDS_XCDR_DATA_REPRESENTATION;
         *DDS_DataRepresentationIdSeq_get_reference(&q.representation.value, 1) = DDS_XCDR2_DATA_REPRESENTATION;
     },
     "inconsistent QoS policy: representation. Writer can't have more than one."},
};

TEST(DataWriterQosRules, EachRulePassesAndFailsAsItSays) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so a leak is reported under the name of the row that caused it.
        qolvtest::HeapCheck heap;
        WriterQos qos;
        c.change(qos.q);
        qolvtest::LogCapture log;
        // The result is turned into a bool with != 0 before it is compared, because the other side
        // is a bool: a row without a message must be consistent, one with a message must not be.
        EXPECT_EQ(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr, nullptr) != 0,
                  c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

TEST(DataWriterQosRules, ChannelsNeedAnAutomaticObjectId) {
    WriterQos qos;
    addChannel(qos.q);
    qos.q.protocol.rtps_object_id = 0x123;
    // The fourth argument is a pointer to a flag that says whether the object id was chosen
    // automatically. The record, with its id of 0x123, stays the same for the three calls below.
    const DDS_Boolean automatic = DDS_BOOLEAN_TRUE, chosen = DDS_BOOLEAN_FALSE;
    qolvtest::LogCapture log;
    // A null flag is accepted like a true one; only an explicit false brings the rule into play.
    EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, nullptr, &automatic, nullptr));
    EXPECT_FALSE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, nullptr, &chosen, nullptr));
    EXPECT_TRUE(log.contains("inconsistent QoS policies: protocol.rtps_object_id and multi_channel"));
}

TEST(DataWriterQosRules, RequiredSubscriptionsLogEveryBrokenCondition) {
    {
        // A finite writer depth alone: one message.
        WriterQos qos;
        qos.q.availability.enable_required_subscriptions = DDS_BOOLEAN_TRUE;
        // A writer depth of 5 within a history of 10 passes the KEEP_LAST rule, so the one message
        // counted below comes from required subscriptions. No group is added in this block.
        keepLast(qos.q, 10, 5);
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(log.count("availability.enable_required_subscriptions and"), 1u);
        EXPECT_TRUE(log.contains("durability.writer_depth. A DataWriter enabling required subscriptions"));
    }
    {
        // With groups: best effort and volatile are both reported.
        WriterQos qos;
        qos.q.availability.enable_required_subscriptions = DDS_BOOLEAN_TRUE;
        addEndpointGroup(qos.q);
        // Durability keeps its initial kind, which breaks the second condition. The count of 2
        // shows that the check goes on after the first broken condition and does not return at
        // once.
        qos.q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        qos.q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(log.count("availability.enable_required_subscriptions and"), 2u);
        EXPECT_TRUE(log.contains("reliability.kind. A DataWriter enabling required subscriptions"));
        EXPECT_TRUE(log.contains("durability.kind. A DataWriter enabling required subscriptions"));
    }
    {
        WriterQos qos;
        qos.q.availability.enable_required_subscriptions = DDS_BOOLEAN_TRUE;
        addEndpointGroup(qos.q);
        // This repairs both conditions of the block above: durability is raised here, and
        // reliability keeps its initial reliable kind.
        qos.q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr, nullptr));
    }
}

TEST(DataWriterQosRules, HistoricalDataWithBestEffortIsOnlyAWarning) {
    WriterQos qos;
    qos.q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    qos.q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    // The warning level has to be in the mask, or the message looked for below would not reach the
    // log. The call itself still returns true.
    LogMasks masks(DDS_LOG_LEVEL_EXCEPTION | DDS_LOG_LEVEL_WARN, DDS_SUBMODULE_MASK_ALL);
    qolvtest::LogCapture log;
    EXPECT_TRUE(DDS_DataWriterQos_is_consistentI(&qos.q, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.contains("will not send historical data"));
}

TEST(DataWriterQosRules, SupportedCombinations) {
    // Here the expected result has its own field, since a null message says only that no text is
    // checked.
    struct Case {
        const char *name;
        bool batch, channels;
        const char *plugin;
        bool supported;
        const char *message;
    };
    const char *odbc = "dds.data_writer.history.odbc_plugin.builtin";
    const Case cases[] = {
        {"neither", false, false, odbc, true, nullptr},
        {"batch with another history", true, false, "my.history", true, nullptr},
        {"batch without a history plug-in", true, false, nullptr, true, nullptr},
        {"batch with the durable history", true, false, odbc, false, "unsupported durable writer history and batch"},
        {"channels with the durable history", false, true, odbc, false,
         "unsupported durable writer history and multi-channel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriterQos qos;
        qos.q.batch.enable = c.batch ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        if (c.channels) addChannel(qos.q);
        // A null plug-in leaves the property out altogether, which is a different input from
        // naming another history such as "my.history".
        if (c.plugin != nullptr) addProperty(qos.q, "dds.data_writer.history.plugin_name", c.plugin);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataWriterQos_is_supportedI(&qos.q) != 0, c.supported);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
    WriterQos both;
    both.q.batch.enable = DDS_BOOLEAN_TRUE;
    addChannel(both.q);
    addProperty(both.q, "dds.data_writer.history.plugin_name", odbc);
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_DataWriterQos_is_supportedI(&both.q));
    // Batching and channels both clash with the durable history, and each clash gets its own
    // message: the support check does not stop at the first.
    EXPECT_EQ(log.count("unsupported durable writer history and"), 2u);
}

}  // namespace
