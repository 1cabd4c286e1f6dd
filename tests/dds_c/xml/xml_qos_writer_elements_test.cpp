// Topic and writer policy elements: durability with its storage settings,
// durability service, writer protocol (with its reliable settings, virtual
// GUID and sequence number), transfer mode, writer resource limits and
// publish mode.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qolvcore/reda_inline_list.h"
#include "test_support.h"
#include "xml/xml_qos_handlers.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::entriesOf;
using qolvtest::LeafCase;
using qolvtest::openPath;
using qolvtest::QosDocument;
using qolvtest::QosElementDriver;

// Checks how topic and writer policy elements turn into QoS values, along two routes. Some tests
// parse a whole library document and look up the QoS objects built from it; others drive the
// handlers of one QoS element with open, leaf and close calls, which must nest as the XML tags
// would. After each step the tests compare up to four things: the field, the failure flag, the
// captured log and the entry list, which holds an offset and size for fields the document set.
// Entries matter as much as values, because a QoS that lists another as a base takes over the
// fields named there. Offsets count from the start of the whole QoS structure, hence the alias
// used with offsetof.
class XmlQosWriterElements : public QosDocument {};

using W = DDS_DataWriterQos;

// Every member these elements read, set away from its default, and
// elements over bases that put the automatic values back.
const char *const kWriterElementsLibrary = R"(
<qos_library name="Lib">
  <qos_profile name="P">
    <topic_qos name="topic">
      <durability>
        <kind>PERSISTENT_DURABILITY_QOS</kind>
        <direct_communication>false</direct_communication>
        <writer_depth>7</writer_depth>
        <storage_settings>
          <enable>true</enable>
          <file_name>store.db</file_name>
          <trace_file_name>trace.log</trace_file_name>
          <journal_kind>wal</journal_kind>
          <synchronization_kind>FULL</synchronization_kind>
          <vacuum>false</vacuum>
          <restore>false</restore>
          <writer_instance_cache_allocation><initial_count>1</initial_count><max_count>2</max_count><incremental_count>3</incremental_count></writer_instance_cache_allocation>
          <writer_sample_cache_allocation><initial_count>4</initial_count><max_count>LENGTH_UNLIMITED</max_count><incremental_count>6</incremental_count></writer_sample_cache_allocation>
          <writer_memory_state>false</writer_memory_state>
          <reader_checkpoint_frequency>4294967295</reader_checkpoint_frequency>
        </storage_settings>
      </durability>
      <durability_service>
        <service_cleanup_delay><sec>DURATION_INFINITE_SEC</sec><nanosec>DURATION_INFINITE_NSEC</nanosec></service_cleanup_delay>
        <history_kind>KEEP_ALL_HISTORY_QOS</history_kind>
        <history_depth>3</history_depth>
        <max_samples>LENGTH_UNLIMITED</max_samples>
        <max_instances>20</max_instances>
        <max_samples_per_instance>10</max_samples_per_instance>
      </durability_service>
    </topic_qos>
    <topic_qos name="unnamed" base_name="topic">
      <durability><storage_settings><file_name xsi:nil="true"/><trace_file_name xsi:nil="true"/></storage_settings></durability>
    </topic_qos>
    <datawriter_qos name="writer">
      <durability><kind>TRANSIENT_DURABILITY_QOS</kind><writer_depth>4</writer_depth></durability>
      <durability_service><service_cleanup_delay><sec>2</sec><nanosec>5</nanosec></service_cleanup_delay><history_depth>9</history_depth></durability_service>
      <protocol>
        <virtual_guid><value>1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,255</value></virtual_guid>
        <rtps_object_id>4294967295</rtps_object_id>
        <push_on_write>false</push_on_write>
        <disable_positive_acks>true</disable_positive_acks>
        <disable_inline_keyhash>true</disable_inline_keyhash>
        <serialize_key_with_dispose>true</serialize_key_with_dispose>
        <propagate_app_ack_with_no_response>false</propagate_app_ack_with_no_response>
        <rtps_reliable_writer>
          <low_watermark>1</low_watermark>
          <high_watermark>LENGTH_UNLIMITED</high_watermark>
          <heartbeat_period><sec>1</sec><nanosec>1</nanosec></heartbeat_period>
          <fast_heartbeat_period><sec>0</sec><nanosec>2</nanosec></fast_heartbeat_period>
          <late_joiner_heartbeat_period><sec>3</sec><nanosec>0</nanosec></late_joiner_heartbeat_period>
          <virtual_heartbeat_period><sec>DURATION_INFINITE_SEC</sec><nanosec>DURATION_INFINITE_NSEC</nanosec></virtual_heartbeat_period>
          <samples_per_virtual_heartbeat>11</samples_per_virtual_heartbeat>
          <max_heartbeat_retries>LENGTH_UNLIMITED</max_heartbeat_retries>
          <inactivate_nonprogressing_readers>true</inactivate_nonprogressing_readers>
          <heartbeats_per_max_samples>12</heartbeats_per_max_samples>
          <min_nack_response_delay><sec>0</sec><nanosec>4</nanosec></min_nack_response_delay>
          <max_nack_response_delay><sec>5</sec><nanosec>0</nanosec></max_nack_response_delay>
          <nack_suppression_duration><sec>6</sec><nanosec>6</nanosec></nack_suppression_duration>
          <max_bytes_per_nack_response>1000</max_bytes_per_nack_response>
          <disable_positive_acks_min_sample_keep_duration><sec>7</sec><nanosec>0</nanosec></disable_positive_acks_min_sample_keep_duration>
          <disable_positive_acks_max_sample_keep_duration><sec>8</sec><nanosec>0</nanosec></disable_positive_acks_max_sample_keep_duration>
          <disable_positive_acks_enable_adaptive_sample_keep_duration>false</disable_positive_acks_enable_adaptive_sample_keep_duration>
          <disable_positive_acks_enable_spin_wait>true</disable_positive_acks_enable_spin_wait>
          <disable_positive_acks_decrease_sample_keep_duration_factor>50</disable_positive_acks_decrease_sample_keep_duration_factor>
          <disable_positive_acks_increase_sample_keep_duration_factor>200</disable_positive_acks_increase_sample_keep_duration_factor>
          <min_send_window_size>8</min_send_window_size>
          <max_send_window_size>LENGTH_UNLIMITED</max_send_window_size>
          <send_window_update_period><sec>9</sec><nanosec>0</nanosec></send_window_update_period>
          <send_window_increase_factor>110</send_window_increase_factor>
          <send_window_decrease_factor>60</send_window_decrease_factor>
          <enable_multicast_periodic_heartbeat>true</enable_multicast_periodic_heartbeat>
          <multicast_resend_threshold>3</multicast_resend_threshold>
          <disable_repair_piggyback_heartbeat>true</disable_repair_piggyback_heartbeat>
        </rtps_reliable_writer>
        <initial_virtual_sequence_number><high>2</high><low>7</low></initial_virtual_sequence_number>
      </protocol>
      <transfer_mode><shmem_ref_settings><enable_data_consistency_check>false</enable_data_consistency_check></shmem_ref_settings></transfer_mode>
      <writer_resource_limits>
        <initial_concurrent_blocking_threads>2</initial_concurrent_blocking_threads>
        <max_concurrent_blocking_threads>LENGTH_UNLIMITED</max_concurrent_blocking_threads>
        <max_remote_reader_filters>5</max_remote_reader_filters>
        <initial_batches>0x20</initial_batches>
        <max_batches>LENGTH_UNLIMITED</max_batches>
        <instance_replacement>alive_then_disposed</instance_replacement>
        <replace_empty_instances>true</replace_empty_instances>
        <autoregister_instances>true</autoregister_instances>
        <initial_virtual_writers>3</initial_virtual_writers>
        <max_virtual_writers>LENGTH_UNLIMITED</max_virtual_writers>
        <max_remote_readers>40</max_remote_readers>
        <max_app_ack_remote_readers>41</max_app_ack_remote_readers>
        <initial_active_topic_queries>2</initial_active_topic_queries>
        <max_active_topic_queries>LENGTH_UNLIMITED</max_active_topic_queries>
        <writer_loaned_sample_allocation><initial_count>8</initial_count><max_count>16</max_count><incremental_count>4</incremental_count></writer_loaned_sample_allocation>
        <initialize_writer_loaned_sample>true</initialize_writer_loaned_sample>
      </writer_resource_limits>
      <publish_mode>
        <kind>asynchronous_publish_mode_qos</kind>
        <flow_controller_name>fixed_rate_flow_controller_name</flow_controller_name>
        <priority>5</priority>
      </publish_mode>
    </datawriter_qos>
    <datawriter_qos name="autos" base_name="writer">
      <durability><writer_depth>AUTO_WRITER_DEPTH</writer_depth></durability>
      <protocol>
        <virtual_guid><value>GUID_AUTO</value></virtual_guid>
        <rtps_object_id>RTPS_AUTO_ID</rtps_object_id>
        <initial_virtual_sequence_number><high>-1</high><low>4294967295</low></initial_virtual_sequence_number>
      </protocol>
      <publish_mode><flow_controller_name>MyFlow</flow_controller_name><priority>AUTOMATIC</priority></publish_mode>
    </datawriter_qos>
  </qos_profile>
</qos_library>
)";

// Parses the library, spot-checks values, saves the document, parses the saved text with a second
// parser and compares the two sets of objects. The spot checks are needed besides the comparison:
// a member that both parses ignored would still compare equal.
TEST_F(XmlQosWriterElements, EveryMemberSavedReadsBackEqual) {
    ASSERT_NE(parse(kWriterElementsLibrary), nullptr);
    DDS_TopicQos *topic = DDS_XMLTopicQos_get_dds_qos(object("Lib::P::topic"));
    EXPECT_EQ(topic->durability.kind, DDS_PERSISTENT_DURABILITY_QOS);
    EXPECT_EQ(topic->durability.storage_settings.journal_kind, 4);
    // The symbolic LENGTH_UNLIMITED must arrive as -1 even three levels deep, in an allocation
    // inside the storage settings of the durability policy.
    EXPECT_EQ(topic->durability.storage_settings.writer_sample_cache_allocation.max_count, -1);
    // This is the largest 32-bit unsigned value, 2^32 - 1, so reading the text through a signed
    // 32-bit conversion would not get it through.
    EXPECT_EQ(topic->durability.storage_settings.reader_checkpoint_frequency, 4294967295u);
    // DURATION_INFINITE_SEC becomes the largest positive 32-bit signed number, 2147483647.
    EXPECT_EQ(topic->durability_service.service_cleanup_delay.sec, 0x7fffffff);
    EXPECT_EQ(topic->durability_service.history_kind, DDS_KEEP_ALL_HISTORY_QOS);
    DDS_TopicQos *unnamed = DDS_XMLTopicQos_get_dds_qos(object("Lib::P::unnamed"));
    // The base "topic" sets these names to store.db and trace.log, so null here proves that
    // xsi:nil cleared an inherited string, not merely that nothing was set.
    EXPECT_EQ(unnamed->durability.storage_settings.file_name, nullptr);
    EXPECT_EQ(unnamed->durability.storage_settings.trace_file_name, nullptr);
    DDS_DataWriterQos *writer = DDS_XMLDataWriterQos_get_dds_qos(object("Lib::P::writer"));
    // The last octet in the document is 255, the largest an octet can hold. Checking index 15 also
    // shows that the list was read to its end.
    EXPECT_EQ(writer->protocol.virtual_guid.value[15], 255);
    EXPECT_EQ(writer->protocol.rtps_object_id, 4294967295u);
    EXPECT_EQ(writer->protocol.rtps_reliable_writer.nack_suppression_duration.nanosec, 6u);
    EXPECT_EQ(writer->protocol.initial_virtual_sequence_number.high, 2);
    EXPECT_EQ(writer->writer_resource_limits.instance_replacement, DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT);
    EXPECT_EQ(writer->writer_resource_limits.writer_loaned_sample_allocation.max_count, 16);
    EXPECT_EQ(writer->publish_mode.kind, DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);
    EXPECT_EQ(writer->transfer_mode.shmem_ref_settings.enable_data_consistency_check, DDS_BOOLEAN_FALSE);
    // This writer is based on "writer", which sets depth 4, object id 4294967295, a numbered GUID,
    // sequence number 2/7 and priority 5. Each automatic value checked below therefore has to
    // displace a different inherited one.
    DDS_DataWriterQos *autos = DDS_XMLDataWriterQos_get_dds_qos(object("Lib::P::autos"));
    EXPECT_EQ(autos->durability.writer_depth, DDS_AUTO_WRITER_DEPTH);
    // RTPS_AUTO_ID is stored as 0, replacing the inherited 4294967295.
    EXPECT_EQ(autos->protocol.rtps_object_id, 0u);
    EXPECT_TRUE(DDS_GUID_equals(&autos->protocol.virtual_guid, &DDS_GUID_AUTO));
    // Both halves have every bit set. The high half is signed and the low half unsigned, so the
    // same pattern reads as -1 in one and 4294967295 in the other.
    EXPECT_EQ(autos->protocol.initial_virtual_sequence_number.high, -1);
    EXPECT_EQ(autos->protocol.initial_virtual_sequence_number.low, 4294967295u);
    EXPECT_EQ(autos->publish_mode.priority, DDS_PUBLICATION_PRIORITY_AUTOMATIC);
    EXPECT_EQ(autos->publish_mode.kind, DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);  // inherited

    // Saving comes after the spot checks, and the text goes to a parser of its own. The first
    // document stays loaded, since the comparisons below read one side from each document.
    const std::string text = saved();
    DDS_XMLParser *again = DDS_XMLParser_new();
    ASSERT_NE(again, nullptr);
    const char *chunks[] = {text.c_str()};
    DDS_XMLObject *reloaded = DDS_XMLParser_parse_from_string(again, nullptr, 0, chunks, 1, nullptr);
    // On failure the saved text is printed, because the fault may lie in what was written and not
    // in how it was read.
    ASSERT_NE(reloaded, nullptr) << text;
    for (const char *name : {"Lib::P::topic", "Lib::P::unnamed"}) {
        SCOPED_TRACE(name);
        DDS_XMLObject *second = DDS_XMLObject_lookup(reloaded, name);
        ASSERT_NE(second, nullptr);
        // The left side comes from the original document and the right side from the reloaded one.
        // "unnamed" is compared too, so the null file names must survive saving: if they were
        // simply left out, the reload would inherit store.db and trace.log from "topic" again.
        EXPECT_TRUE(DDS_TopicQos_equals_w_params(DDS_XMLTopicQos_get_dds_qos(object(name)),
                                                 DDS_XMLTopicQos_get_dds_qos(second), DDS_BOOLEAN_TRUE))
            << text;
    }
    // "autos" checks the same for automatic values: an omitted one would come back as the value
    // inherited from "writer".
    for (const char *name : {"Lib::P::writer", "Lib::P::autos"}) {
        SCOPED_TRACE(name);
        DDS_XMLObject *second = DDS_XMLObject_lookup(reloaded, name);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(DDS_DataWriterQos_equals_w_params(DDS_XMLDataWriterQos_get_dds_qos(object(name)),
                                                      DDS_XMLDataWriterQos_get_dds_qos(second), DDS_BOOLEAN_TRUE))
            << text;
    }
    // The document is freed through the parser that built it, so this has to come before the
    // parser is deleted.
    DDS_XMLParser_free_dom(again, reloaded);
    DDS_XMLParser_delete(again);
}

// One leaf at the end of a path inside a policy element of a kind.
TEST_F(XmlQosWriterElements, LeavesTakeTheirNamesAndRefuseWhatDoesNotFit) {
    // These two wrap a generic lambda so that it reads from the writer or the topic QoS, and widen
    // the result to long long. One table column can then hold both -1 for an unlimited count and
    // 4294967295 for an unsigned id without the two colliding. A row has to use the wrapper that
    // matches its element kind: w for datawriter_qos, t for topic_qos.
    auto w = [](auto member) { return [member](DDS_XMLQos *q) -> long long { return member(q->qos.writer); }; };
    auto t = [](auto member) { return [member](DDS_XMLQos *q) -> long long { return member(q->qos.topic); }; };
    const auto durabilityKind = t([](auto &q) { return q.durability.kind; });
    const auto replacement = w([](auto &q) { return q.writer_resource_limits.instance_replacement; });
    const auto publishKind = w([](auto &q) { return q.publish_mode.kind; });
    const auto objectId = w([](auto &q) { return q.protocol.rtps_object_id; });
    const auto maxBatches = w([](auto &q) { return q.writer_resource_limits.max_batches; });
    // In order, a row gives the element kind, the path to open, the leaf, its text, whether it is
    // accepted, the value expected afterwards, the log message if refused, whether an entry is
    // recorded, and the field reader. On refused rows the value is the one that must remain. The
    // entry column does not simply follow acceptance: a refused durability kind or journal_kind
    // still records an entry, while a refused instance_replacement, publish mode kind, number or
    // boolean does not.
    const LeafCase leaves[] = {
        {"topic_qos", {"durability"}, "kind", "PERSISTENT_DURABILITY_QOS", true, 3, nullptr, true, durabilityKind},
        {"topic_qos",
         {"durability"},
         "kind",
         "DDS_TRANSIENT_LOCAL_DURABILITY_QOS",
         true,
         1,
         nullptr,
         true,
         durabilityKind},
        {"topic_qos", {"durability"}, "kind", "dds_transient_durability_qos", true, 2, nullptr, true, durabilityKind},
        {"topic_qos", {"durability"}, "kind", "PERSISTENT", false, 0, "illegal value 'kind'", true, durabilityKind},
        {"datawriter_qos",
         {"durability"},
         "writer_depth",
         "dds_auto_writer_depth",
         true,
         0,
         nullptr,
         true,
         w([](auto &q) { return q.durability.writer_depth; })},
        {"datawriter_qos",
         {"durability", "storage_settings"},
         "journal_kind",
         "wal",
         true,
         4,
         nullptr,
         true,
         w([](auto &q) { return q.durability.storage_settings.journal_kind; })},
        {"datawriter_qos",
         {"durability", "storage_settings"},
         "journal_kind",
         "WALL",
         false,
         4,  // the default stays
         "illegal value 'journal_kind'",
         true,
         w([](auto &q) { return q.durability.storage_settings.journal_kind; })},
        {"datawriter_qos",
         {"durability", "storage_settings"},
         "synchronization_kind",
         "DDS_FULL_PERSISTENT_SYNCHRONIZATION",
         true,
         1,
         nullptr,
         true,
         w([](auto &q) { return q.durability.storage_settings.synchronization_kind; })},
        {"datawriter_qos",
         {"durability", "storage_settings", "writer_sample_cache_allocation"},
         "initial_count",
         "16",
         true,
         16,
         nullptr,
         true,
         w([](auto &q) { return q.durability.storage_settings.writer_sample_cache_allocation.initial_count; })},
        {"topic_qos",
         {"durability_service"},
         "history_kind",
         "KEEP_ALL_HISTORY_QOS",
         true,
         1,
         nullptr,
         true,
         t([](auto &q) { return q.durability_service.history_kind; })},
        {"topic_qos",
         {"durability_service"},
         "max_samples",
         "LENGTH_UNLIMITED",
         true,
         -1,
         nullptr,
         true,
         t([](auto &q) { return q.durability_service.max_samples; })},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "instance_replacement",
         "alive_then_disposed",
         true,
         3,
         nullptr,
         true,
         replacement},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "instance_replacement",
         "DISPOSED",
         true,
         2,
         nullptr,
         true,
         replacement},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "instance_replacement",
         "DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT",
         true,
         4,
         nullptr,
         true,
         replacement},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "instance_replacement",
         "dds_alive_or_disposed_instance_replacement",
         true,
         5,
         nullptr,
         true,
         replacement},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "instance_replacement",
         "DDS_ALIVE",
         false,
         0,
         "illegal value 'instance_replacement'",
         false,
         replacement},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "instance_replacement",
         "REPLACE",
         false,
         0,
         "illegal value 'instance_replacement'",
         false,
         replacement},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "max_batches",
         "abc",
         false,
         -1,
         "Line 7: No valid digit found",
         false,
         maxBatches},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "max_batches",
         "4294967296",
         false,
         -1,
         "'4294967296' is out of range",
         false,
         maxBatches},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "initial_batches",
         "0x20",
         true,
         32,
         nullptr,
         true,
         w([](auto &q) { return q.writer_resource_limits.initial_batches; })},
        {"datawriter_qos",
         {"writer_resource_limits"},
         "autoregister_instances",
         "off",
         false,
         0,
         "boolean expected",
         false,
         w([](auto &q) { return q.writer_resource_limits.autoregister_instances; })},
        {"datawriter_qos",
         {"writer_resource_limits", "writer_loaned_sample_allocation"},
         "initial_count",
         "8",
         true,
         8,
         nullptr,
         true,
         w([](auto &q) { return q.writer_resource_limits.writer_loaned_sample_allocation.initial_count; })},
        {"datawriter_qos", {"protocol"}, "rtps_object_id", "-5", false, 0, "No valid digit found", false, objectId},
        {"datawriter_qos", {"protocol"}, "rtps_object_id", "4294967295", true, 4294967295LL, nullptr, true, objectId},
        {"datawriter_qos", {"protocol"}, "rtps_object_id", "DDS_RTPS_AUTO_ID", true, 0, nullptr, true, objectId},
        {"datawriter_qos",
         {"protocol", "rtps_reliable_writer"},
         "heartbeats_per_max_samples",
         "MIN_PRIORITY",
         true,
         -9999999,
         nullptr,
         true,
         w([](auto &q) { return q.protocol.rtps_reliable_writer.heartbeats_per_max_samples; })},
        {"datawriter_qos",
         {"protocol", "rtps_reliable_writer"},
         "low_watermark",
         "0x10",
         true,
         16,
         nullptr,
         true,
         w([](auto &q) { return q.protocol.rtps_reliable_writer.low_watermark; })},
        {"datawriter_qos",
         {"protocol", "rtps_reliable_writer"},
         "enable_multicast_periodic_heartbeat",
         "2",
         false,
         0,
         "boolean expected",
         false,
         w([](auto &q) { return q.protocol.rtps_reliable_writer.enable_multicast_periodic_heartbeat; })},
        {"datawriter_qos", {"protocol"}, "push_on_write", "false", true, 0, nullptr, true, w([](auto &q) {
             return q.protocol.push_on_write;
         })},
        {"datawriter_qos",
         {"transfer_mode", "shmem_ref_settings"},
         "enable_data_consistency_check",
         "no",
         true,
         0,
         nullptr,
         true,
         w([](auto &q) { return q.transfer_mode.shmem_ref_settings.enable_data_consistency_check; })},
        {"datawriter_qos",
         {"publish_mode"},
         "kind",
         "asynchronous_publish_mode_qos",
         true,
         1,
         nullptr,
         true,
         publishKind},
        {"datawriter_qos",
         {"publish_mode"},
         "kind",
         "ASYNCHRONOUS",
         false,
         0,
         "illegal value 'kind'",
         false,
         publishKind},
        {"datawriter_qos", {"publish_mode"}, "priority", "AUTOMATIC", true, -1, nullptr, true, w([](auto &q) {
             // The symbolic name is stored as -1, the value the library test knows as
             // DDS_PUBLICATION_PRIORITY_AUTOMATIC.
             return q.publish_mode.priority;
         })},
        {"datawriter_qos", {"publish_mode"}, "priority", "0x7f", true, 127, nullptr, true, w([](auto &q) {
             // Priorities take hexadecimal text as well: 0x7f is 7 * 16 + 15 = 127.
             return q.publish_mode.priority;
         })},
    };
    // Each row gets its own driver, so accepted rows may follow refused ones: the failure flag,
    // values and entries start afresh. The opened path is not closed, as the driver is dropped at
    // the end of the row.
    for (const LeafCase &c : leaves) {
        // The text is part of the trace because many rows share the same leaf and differ only in
        // what they put in it.
        SCOPED_TRACE(std::string(c.kind) + "/" + c.path.front() + "/" + c.leaf + " = '" + c.text + "'");
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, c.kind);
        openPath(d, c.path);
        // Counted after the path is open, so that the comparison at the end of the row sees only
        // what the leaf itself added.
        const DDS_Long entriesBefore = d.qos()->entry_count;
        d.leaf(c.leaf, c.text);
        EXPECT_EQ(d.failed(), !c.ok);
        // Checked on refused rows too. For max_batches with 4294967296, which is one more than 32
        // bits can hold, the field has to stay at -1 and not wrap round to 0.
        EXPECT_EQ(c.field(d.qos()), c.value);
        // Accepted rows carry a null message, so the log is searched only when the leaf was
        // refused.
        if (!c.ok) {
            EXPECT_TRUE(log.contains(c.message));
        }
        EXPECT_EQ(d.qos()->entry_count > entriesBefore, c.entry);
    }
}

// The value leaf takes one 64-bit number and splits it: high is the number divided by 2^32, low is
// the remainder. So 4294967296 gives 1 and 0, and 0x100000002 gives 1 and 2. A leading zero does
// not mean octal, as 010 gives 10. The automatic name is accepted in either case but records no
// entry, and with the DDS_ prefix it is refused.
TEST_F(XmlQosWriterElements, SequenceNumberIsOneNumberOrTwoHalves) {
    struct Case {
        const char *text;
        bool ok;
        DDS_Long high;
        DDS_UnsignedLong low;
        bool entry;
    };
    // Refused rows expect this value as well, because a fresh writer element starts out with the
    // automatic number and refused text must leave it there. The row for 2^63 is refused since its
    // high half would be 2147483648, one above the signed 32-bit maximum.
    const DDS_SequenceNumber_t automatic = DDS_AUTO_SEQUENCE_NUMBER;
    const Case cases[] = {
        {"4294967296", true, 1, 0, true},
        {"0x100000002", true, 1, 2, true},
        {"010", true, 0, 10, true},
        {"AUTO_SEQUENCE_NUMBER", true, automatic.high, automatic.low, false},
        {"auto_sequence_number", true, automatic.high, automatic.low, false},
        {"DDS_AUTO_SEQUENCE_NUMBER", false, automatic.high, automatic.low, false},
        {"9223372036854775808", false, automatic.high, automatic.low, false},  // high does not fit
        {"-1", false, automatic.high, automatic.low, false},
        {"", false, automatic.high, automatic.low, false},
    };
    // Entries hold offsets from the start of the writer QoS, not from the start of the policy or
    // the nested structure.
    constexpr unsigned place = offsetof(W, protocol.initial_virtual_sequence_number);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "datawriter_qos");
        // Both levels have to be open: a value leaf directly under protocol is refused, as the
        // test of misplaced leaves shows.
        d.open("protocol").open("initial_virtual_sequence_number");
        const DDS_Long entriesBefore = d.qos()->entry_count;
        d.leaf("value", c.text);
        EXPECT_EQ(d.failed(), !c.ok);
        if (!c.ok) {
            // One message covers every refusal here, whether the text is empty, negative, an
            // unknown name or too large.
            EXPECT_TRUE(log.contains("unsigned long long expected"));
        }
        EXPECT_EQ(d.qos()->qos.writer.protocol.initial_virtual_sequence_number.high, c.high);
        EXPECT_EQ(d.qos()->qos.writer.protocol.initial_virtual_sequence_number.low, c.low);
        // The count must grow by exactly one: a single number is recorded as one entry that covers
        // both halves, not as two.
        EXPECT_EQ(d.qos()->entry_count - entriesBefore, c.entry ? 1 : 0);
        if (c.entry) {
            // Eight bytes are the signed high half and the unsigned low half, four each, starting
            // at the high half.
            EXPECT_EQ(entriesOf(d.qos()).back(), std::make_pair(place, 8u));
        }
    }

    // The two halves each record their own entry.
    QosElementDriver d(parser_, "datawriter_qos");
    // Given as separate leaves, the halves are stored as they stand with no splitting: high 2 and
    // low 7 stand for 2 * 2^32 + 7.
    d.open("protocol").open("initial_virtual_sequence_number").leaf("high", "2").leaf("low", "7");
    EXPECT_FALSE(d.failed());
    EXPECT_EQ(d.qos()->qos.writer.protocol.initial_virtual_sequence_number.high, 2);
    EXPECT_EQ(d.qos()->qos.writer.protocol.initial_virtual_sequence_number.low, 7u);
    const auto entries = entriesOf(d.qos());
    // Stops the test before the indexing below, which counts back from the end of the list and
    // needs two entries.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], std::make_pair(place, 4u));
    // The sum with offsetof has type size_t. The cast brings it back to unsigned, so that
    // make_pair yields the same pair type as the entries and the two can be compared.
    EXPECT_EQ(entries.back(), std::make_pair(static_cast<unsigned>(place + offsetof(DDS_SequenceNumber_t, low)), 4u));
}

// The value is either the automatic name, which clears the GUID, or a list of exactly sixteen
// numbers from 0 to 255. Refused text must not write part of the list.
TEST_F(XmlQosWriterElements, VirtualGuidIsAutoOrSixteenOctets) {
    // Nines differ from the zeros of the automatic GUID and from the first and last numbers of the
    // lists. A result of 0 therefore proves a write, and a 9 proves that nothing was written.
    const DDS_Octet previous[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    struct Case {
        const char *text;
        bool ok;
        DDS_Octet first, last;
        const char *message;
    };
    // The last two rows fail for different reasons: fifteen numbers are one short, and 256 is one
    // above the largest octet. In the second, the sixteenth number is valid, so a parser that
    // skipped the bad number and stored the rest would leave 16 at the end, not 9.
    const Case cases[] = {
        {"guid_auto", true, 0, 0, nullptr},
        {"DDS_GUID_AUTO", true, 0, 0, nullptr},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", true, 1, 16, nullptr},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", false, 9, 9, "unexpected array size"},
        {"256,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", false, 9, 9, "octet value out of range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "datawriter_qos");
        // The nines go in before the leaf is delivered, replacing whatever the driver started
        // with.
        std::memcpy(d.qos()->qos.writer.protocol.virtual_guid.value, previous, sizeof previous);
        d.open("protocol").open("virtual_guid").leaf("value", c.text);
        EXPECT_EQ(d.failed(), !c.ok);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
        // The first and last octets stand for the whole array. The entry check that follows
        // applies to refused rows too, so the GUID counts as set even when its text was rejected
        // and the old octets remain.
        EXPECT_EQ(d.qos()->qos.writer.protocol.virtual_guid.value[0], c.first);
        EXPECT_EQ(d.qos()->qos.writer.protocol.virtual_guid.value[15], c.last);
        // The whole GUID counts as set by the document.
        EXPECT_EQ(entriesOf(d.qos()).back(),
                  std::make_pair(static_cast<unsigned>(offsetof(W, protocol.virtual_guid)), 16u));
    }
}

// The leaf names used here exist elsewhere in the QoS but do not fit the element they are put in,
// and one well-placed leaf has bad text. In each case the element must fail and leave its value,
// its entries and its policy offset as they were.
TEST_F(XmlQosWriterElements, MisplacedLeavesFailAndChangeNothing) {
    struct Case {
        const char *kind;
        std::vector<const char *> path;
        const char *leaf;
        const char *text;
        const char *message;
    };
    // Where both the text and the place are wrong, the text decides the message: low with "x"
    // under protocol reports the missing digit, while high with "1" in the same place gets as far
    // as the lookup and reports the missing field.
    const Case cases[] = {
        {"datawriter_qos",
         {"durability", "storage_settings"},
         "initial_count",
         "1",
         "field does not exist in qos policy"},
        {"datawriter_qos", {"protocol"}, "high", "1", "field does not exist in qos policy"},
        {"datawriter_qos", {"protocol"}, "low", "x", "No valid digit found"},  // converted before placed
        {"datawriter_qos", {"protocol"}, "value", "1", "field does not exist in qos policy"},
        {"datawriter_qos",
         {"protocol", "rtps_reliable_reader", "nack_period"},
         "sec",
         "1",
         "field does not exist in qos policy"},
        {"datawriter_qos", {"protocol", "rtps_reliable_writer"}, "sec", "1", "field does not exist in qos policy"},
        {"topic_qos",
         {"durability", "storage_settings", "writer_sample_cache_allocation"},
         "max_count",
         "abc",
         "Line 7: No valid digit found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.back()) + "/" + c.leaf);
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, c.kind);
        openPath(d, c.path);
        // The three snapshots are taken once the path is open, since opening an element may itself
        // move the policy offset. What is compared afterwards is the effect of the leaf alone.
        const std::vector<unsigned char> before = qolvtest::valueBytes(d.qos());
        const DDS_Long entriesBefore = d.qos()->entry_count;
        const DDS_UnsignedShort offsetBefore = d.qos()->policy_offset;
        d.leaf(c.leaf, c.text);
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_EQ(qolvtest::valueBytes(d.qos()), before);
        EXPECT_EQ(d.qos()->entry_count, entriesBefore);
        EXPECT_EQ(d.qos()->policy_offset, offsetBefore);
    }
    // Through a document, the line of the leaf is named.
    qolvtest::LogCapture log;
    EXPECT_EQ(parse(R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos>
        <writer_resource_limits>
          <max_batches>abc</max_batches>
        </writer_resource_limits></datawriter_qos></qos_profile></qos_library>)"),
              nullptr);
    EXPECT_TRUE(log.contains("Line 3: No valid digit found"));
}

// Elements that are known but not read must neither fail nor leave a trace in the values or
// entries. Five such leaves are sent and only max_routes_per_reader produces a warning.
TEST_F(XmlQosWriterElements, UnreadElementsOnlyWarnOrPassSilently) {
    // Warnings have to be switched on first; without them the count of one below could not be
    // relied on.
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "datawriter_qos");
    const std::vector<unsigned char> before = qolvtest::valueBytes(d.qos());
    d.open("writer_resource_limits").leaf("max_routes_per_reader", "4").leaf("cookie_max_length", "64");
    d.close("writer_resource_limits");
    d.open("protocol").leaf("meta_entity", "true");
    d.open("rtps_reliable_reader").leaf("receive_window_size", "3").close("rtps_reliable_reader").close("protocol");
    d.open("durability_service").leaf("writer_depth", "3").close("durability_service");
    EXPECT_FALSE(d.failed());
    EXPECT_EQ(qolvtest::valueBytes(d.qos()), before);
    // Compared with zero and not with an earlier count, so it also shows that opening and closing
    // these elements records nothing.
    EXPECT_EQ(d.qos()->entry_count, 0);
    // An exact count proves that the other four leaves are silent, which a search for the one
    // expected message would not.
    EXPECT_EQ(log.count("is not supported"), 1u);
    EXPECT_TRUE(log.contains("tag 'max_routes_per_reader' is not supported"));
}

// Durations may come with one half missing or with the halves in either order. A missing half
// becomes 0, is reported in a warning and is recorded as set, so a writer that inherits the
// duration gets both halves from the same place.
TEST_F(XmlQosWriterElements, DurationsLandAtTheirFieldsAndWarnAboutAMissingHalf) {
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <datawriter_qos name="other"><protocol><rtps_reliable_writer>
          <low_watermark>3</low_watermark>
          <heartbeat_period><sec>5</sec><nanosec>5</nanosec></heartbeat_period>
          <fast_heartbeat_period><sec>4</sec><nanosec>4</nanosec></fast_heartbeat_period>
        </rtps_reliable_writer></protocol></datawriter_qos>
        <datawriter_qos name="hb"><protocol><rtps_reliable_writer>
          <heartbeat_period><sec>1</sec></heartbeat_period>
          <nack_suppression_duration><nanosec>500000000</nanosec><sec>0</sec></nack_suppression_duration>
        </rtps_reliable_writer></protocol></datawriter_qos>
        <datawriter_qos name="both"><base_name><element>other</element><element>hb</element></base_name></datawriter_qos>
        <topic_qos name="service"><durability_service><service_cleanup_delay><nanosec>10</nanosec></service_cleanup_delay></durability_service></topic_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    const DDS_RtpsReliableWriterProtocol_t &hb =
        DDS_XMLDataWriterQos_get_dds_qos(object("L::P::hb"))->protocol.rtps_reliable_writer;
    EXPECT_EQ(hb.heartbeat_period.sec, 1);
    // Only sec was written for this period, so this 0 is the filled-in half.
    EXPECT_EQ(hb.heartbeat_period.nanosec, 0u);
    EXPECT_EQ(hb.nack_suppression_duration.nanosec, 500000000u);
    EXPECT_TRUE(log.contains("Since <nanosec> tag wasn't set for <heartbeat_period>"));
    // This duration has both halves, only with nanosec first, so the order of the tags must not
    // set off the warning.
    EXPECT_FALSE(log.contains("<nack_suppression_duration>"));
    // Both halves name that field of the writer QoS, so a writer listing it
    // as a base takes exactly that field.
    const auto entries = entriesOf(qos("L::P::hb"));
    constexpr unsigned period = offsetof(W, protocol.rtps_reliable_writer.heartbeat_period);
    ASSERT_GE(entries.size(), 2u);
    // The filled-in nanosec comes first in the list, ahead of the sec that the document gave. The
    // sec entry sits at the start of the duration, so its offset is that of the period itself.
    EXPECT_EQ(entries[0], std::make_pair(static_cast<unsigned>(period + offsetof(DDS_Duration_t, nanosec)), 4u));
    EXPECT_EQ(entries[1], std::make_pair(period, 4u));
    const DDS_RtpsReliableWriterProtocol_t &both =
        DDS_XMLDataWriterQos_get_dds_qos(object("L::P::both"))->protocol.rtps_reliable_writer;
    // The bases apply in the order listed: "other" gives 5 and 5, then "hb" gives 1 and 0. Without
    // an entry for the filled-in half, the result would be a mixed 1 and 5.
    EXPECT_EQ(both.heartbeat_period.sec, 1);
    EXPECT_EQ(both.heartbeat_period.nanosec, 0u);
    // "hb" sets neither this nor the fast heartbeat period, so both keep the values from "other"
    // and are not overwritten by defaults from "hb".
    EXPECT_EQ(both.low_watermark, 3);
    EXPECT_EQ(both.fast_heartbeat_period.sec, 4);

    // The mirror case on a topic: only nanosec is given, so sec is filled in with 0 and the
    // warning names the other tag.
    const DDS_Duration_t &delay =
        DDS_XMLTopicQos_get_dds_qos(object("L::P::service"))->durability_service.service_cleanup_delay;
    EXPECT_EQ(delay.sec, 0);
    EXPECT_EQ(delay.nanosec, 10u);
    EXPECT_TRUE(log.contains("Since <sec> tag wasn't set for <service_cleanup_delay>"));
}

// The policy offset is the base from which entry offsets are worked out, and it is shared by all
// handlers of the element. A nested handler that left it shifted, above all when it stops early on
// bad text, would make later leaves record the wrong place.
TEST_F(XmlQosWriterElements, SubHandlersLeaveThePolicyOffsetAsTheyFoundIt) {
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "datawriter_qos");
    d.open("protocol");
    const DDS_UnsignedShort protocol = d.qos()->policy_offset;
    // Opening a policy element sets the offset to where that policy lies in the writer QoS; the
    // nested elements opened below must not show through in it.
    EXPECT_EQ(protocol, offsetof(W, protocol));
    d.open("rtps_reliable_writer").leaf("low_watermark", "abc");
    EXPECT_EQ(d.qos()->policy_offset, protocol);
    // The bad text comes first and the good one second. That order shows that a refused leaf
    // leaves the handler able to take the next one, and the value 2 read further down shows that
    // it reached the right field.
    d.open("heartbeat_period").leaf("sec", "x").leaf("sec", "2").close("heartbeat_period");
    EXPECT_EQ(d.qos()->policy_offset, protocol);
    d.leaf("push_on_write", "true").close("rtps_reliable_writer").close("protocol");
    EXPECT_EQ(d.qos()->qos.writer.protocol.rtps_reliable_writer.heartbeat_period.sec, 2);

    d.open("writer_resource_limits");
    // Taken again here because a different policy is now open and its offset differs from that of
    // protocol.
    const DDS_UnsignedShort limits = d.qos()->policy_offset;
    d.open("writer_loaned_sample_allocation").leaf("max_count", "abc").leaf("max_count", "9");
    EXPECT_EQ(d.qos()->policy_offset, limits);
    d.close("writer_loaned_sample_allocation").close("writer_resource_limits");
    // The entry has to carry the full distance from the start of the QoS, through the policy and
    // the nested allocation, although the policy offset itself never shows the nested part.
    EXPECT_EQ(
        entriesOf(d.qos()).back(),
        std::make_pair(
            static_cast<unsigned>(offsetof(W, writer_resource_limits.writer_loaned_sample_allocation.max_count)), 4u));

    d.open("durability");
    const DDS_UnsignedShort durability = d.qos()->policy_offset;
    // The deepest nesting in this test: the allocation lies inside the storage settings, which lie
    // inside the policy, so two steps have to be added to the policy offset for the entry and
    // neither may stay in it.
    d.open("storage_settings").open("writer_instance_cache_allocation").leaf("incremental_count", "x");
    d.leaf("incremental_count", "5");
    EXPECT_EQ(d.qos()->policy_offset, durability);
    EXPECT_EQ(entriesOf(d.qos()).back(),
              std::make_pair(static_cast<unsigned>(offsetof(
                                 W, durability.storage_settings.writer_instance_cache_allocation.incremental_count)),
                             4u));
    EXPECT_EQ(d.qos()->qos.writer.durability.storage_settings.writer_instance_cache_allocation.incremental_count, 5);
}

// Short names of built-in flow controllers are turned into their full constants whatever their
// case, while other names are kept as written. In both cases the QoS holds a string of its own.
TEST_F(XmlQosWriterElements, FlowControllerNamesAreOwnedCopies) {
    QosElementDriver d(parser_, "datawriter_qos");
    d.open("publish_mode").leaf("flow_controller_name", "fixed_rate_flow_controller_name");
    // This pointer is used only until the next flow_controller_name leaf, which replaces the
    // string behind it.
    const char *name = d.qos()->qos.writer.publish_mode.flow_controller_name;
    EXPECT_STREQ(name, "DDS_FIXED_RATE_FLOW_CONTROLLER_NAME");
    // Compares addresses, not text: the contents match the library constant, but the QoS must not
    // point at the constant itself, since it has to be able to replace and release its string.
    EXPECT_NE(name, DDS_FIXED_RATE_FLOW_CONTROLLER_NAME);
    d.leaf("flow_controller_name", "MyFlow");
    EXPECT_STREQ(d.qos()->qos.writer.publish_mode.flow_controller_name, "MyFlow");
    d.leaf("flow_controller_name", "DDS_ON_DEMAND_FLOW_CONTROLLER_NAME");
    EXPECT_STREQ(d.qos()->qos.writer.publish_mode.flow_controller_name, "DDS_ON_DEMAND_FLOW_CONTROLLER_NAME");
    EXPECT_FALSE(d.failed());
    const auto entries = entriesOf(d.qos());
    // Three leaves for the same field give three entries, so repeated settings are not merged into
    // one.
    ASSERT_EQ(entries.size(), 3u);  // kind and priority stay inherited
    EXPECT_EQ(entries.back().first, offsetof(W, publish_mode.flow_controller_name));
}

// One publish mode handler serves several writers inside the discovery configuration of a
// participant. The selector tells it which structure to write, and the policy offset tells it
// which place to record, so the two have to agree.
TEST_F(XmlQosWriterElements, DiscoveryWritersPublishModesFollowTheSelector) {
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "domain_participant_qos");
    DDS_XMLQos *q = d.qos();
    // A copy, not a reference, because the calls below change the original and the other writers
    // are compared with their earlier state.
    const DDS_DiscoveryConfigQosPolicy before = q->qos.participant.discovery_config;
    constexpr unsigned member =
        offsetof(DDS_DomainParticipantQos, discovery_config.service_request_writer_publish_mode);
    // Selector 2 stands for the service request writer. The handler is called directly here, so
    // the test sets by hand both the selector and the offset of that same member.
    q->nested_policy_selector = 2;
    q->policy_offset = member;
    DDS_XMLQos_onEndPublishModeElement(q, "kind", "ASYNCHRONOUS_PUBLISH_MODE_QOS", d.context());
    DDS_XMLQos_onEndPublishModeElement(q, "priority", "AUTOMATIC", d.context());
    EXPECT_FALSE(d.failed());
    const DDS_DiscoveryConfigQosPolicy &after = q->qos.participant.discovery_config;
    EXPECT_EQ(after.service_request_writer_publish_mode.kind, DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);
    EXPECT_EQ(after.service_request_writer_publish_mode.priority, -1);
    // The neighbouring publish modes must be untouched; a wrong selector would change one of these
    // instead.
    EXPECT_EQ(after.publication_writer_publish_mode.kind, before.publication_writer_publish_mode.kind);
    EXPECT_EQ(after.subscription_writer_publish_mode.kind, before.subscription_writer_publish_mode.kind);
    EXPECT_EQ(after.secure_volatile_writer_publish_mode.kind, before.secure_volatile_writer_publish_mode.kind);
    EXPECT_EQ(after.participant_configuration_writer_publish_mode.priority,
              before.participant_configuration_writer_publish_mode.priority);
    const auto entries = entriesOf(q);
    ASSERT_EQ(entries.size(), 2u);
    // The kind is recorded at the start of the publish mode, so its offset equals that of the
    // member. The priority entry is further in by its own offset.
    EXPECT_EQ(entries[0], std::make_pair(member, 4u));
    EXPECT_EQ(entries[1],
              std::make_pair(static_cast<unsigned>(member + offsetof(DDS_PublishModeQosPolicy, priority)), 4u));

    // No publish mode belongs to 5. The handler has to fail with a message and add no entry, even
    // though the text itself is a valid kind.
    q->nested_policy_selector = 5;
    DDS_XMLQos_onEndPublishModeElement(q, "kind", "SYNCHRONOUS_PUBLISH_MODE_QOS", d.context());
    EXPECT_TRUE(d.failed());
    EXPECT_TRUE(log.contains("unexpected DDS_XMLQosPublishModeEntity"));
    EXPECT_EQ(entriesOf(q).size(), 2u);
    // The offset was set by hand and no closing tag follows to put it back, so it is cleared
    // before the driver goes out of scope.
    q->policy_offset = 0;
}

}  // namespace
