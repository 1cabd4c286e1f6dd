// Reader policy elements (reader protocol with its reliable settings,
// time-based filter, reader data lifecycle, reader resource limits), the
// availability and data representation of endpoints, and the writer data
// lifecycle, batch and topic query dispatch of writers.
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

// Adds nothing to QosDocument. The first test parses a whole library through it, while the others
// use its parser_ to drive single elements by hand through QosElementDriver.
class XmlQosReaderElements : public QosDocument {};

using R = DDS_DataReaderQos;
using W = DDS_DataWriterQos;

std::vector<std::pair<std::string, int>> groupsOf(const DDS_EndpointGroupSeq &seq) {
    std::vector<std::pair<std::string, int>> out;
    for (DDS_Long i = 0; i < DDS_EndpointGroupSeq_get_length(&seq); ++i) {
        // The accessor takes a non-const sequence; the cast is there to call it, and the group is
        // only read.
        const DDS_EndpointGroup_t *g = DDS_EndpointGroupSeq_get_reference(const_cast<DDS_EndpointGroupSeq *>(&seq), i);
        out.emplace_back(g->role_name != nullptr ? g->role_name : "<none>", g->quorum_count);
    }
    return out;
}

// Copies the ids in sequence order and widens them to int, so they compare directly with a braced
// list such as {2, 0}.
std::vector<int> idsOf(const DDS_DataRepresentationIdSeq &seq) {
    std::vector<int> out;
    for (DDS_Long i = 0; i < DDS_DataRepresentationIdSeq_get_length(&seq); ++i) {
        out.push_back(DDS_DataRepresentationIdSeq_get(&seq, i));
    }
    return out;
}

// The values mix the spellings a document may use: names with and without the DDS_ prefix, lower
// case, hexadecimal, and durations with nanosec ahead of sec. Some members are left out on
// purpose, such as the quorum_count of groups B and D, to show what fills the gap. The element
// "emptied" inherits from "reader" and overrides one limit and two sequences, which it makes
// empty. Changing a value here means changing the expectation that names it in the test below.
const char *const kReaderElementsLibrary = R"(
<qos_library name="Lib">
  <qos_profile name="P">
    <topic_qos name="topic">
      <representation>
        <value><element>xcdr2_data_representation</element><element>0</element></value>
        <compression_settings><compression_ids>ZLIB | LZ4</compression_ids><writer_compression_level>BEST_SPEED</writer_compression_level></compression_settings>
      </representation>
    </topic_qos>
    <datawriter_qos name="writer">
      <writer_data_lifecycle>
        <autodispose_unregistered_instances>false</autodispose_unregistered_instances>
        <autopurge_unregistered_instances_delay><sec>3</sec><nanosec>4</nanosec></autopurge_unregistered_instances_delay>
        <autopurge_disposed_instances_delay><sec>DURATION_INFINITE_SEC</sec><nanosec>DURATION_INFINITE_NSEC</nanosec></autopurge_disposed_instances_delay>
      </writer_data_lifecycle>
      <batch>
        <enable>true</enable>
        <max_data_bytes>0x400</max_data_bytes>
        <max_meta_data_bytes>2048</max_meta_data_bytes>
        <max_samples>LENGTH_UNLIMITED</max_samples>
        <max_flush_delay><nanosec>500</nanosec><sec>1</sec></max_flush_delay>
        <source_timestamp_resolution><sec>0</sec><nanosec>100</nanosec></source_timestamp_resolution>
        <thread_safe_write>false</thread_safe_write>
      </batch>
      <topic_query_dispatch>
        <enable>1</enable>
        <publication_period><sec>2</sec><nanosec>3</nanosec></publication_period>
        <samples_per_period>7</samples_per_period>
      </topic_query_dispatch>
      <availability>
        <enable_required_subscriptions>true</enable_required_subscriptions>
        <max_data_availability_waiting_time><sec>5</sec><nanosec>0</nanosec></max_data_availability_waiting_time>
        <max_endpoint_availability_waiting_time><sec>0</sec><nanosec>6</nanosec></max_endpoint_availability_waiting_time>
        <required_matched_endpoint_groups>
          <element><role_name>A</role_name><quorum_count>2</quorum_count></element>
          <element><role_name>B</role_name></element>
        </required_matched_endpoint_groups>
      </availability>
      <representation>
        <value><element>XCDR_DATA_REPRESENTATION</element></value>
        <compression_settings><compression_ids>DDS_COMPRESSION_ID_BZIP2</compression_ids><writer_compression_level>5</writer_compression_level><writer_compression_threshold>LENGTH_UNLIMITED</writer_compression_threshold></compression_settings>
      </representation>
    </datawriter_qos>
    <datareader_qos name="reader">
      <protocol>
        <virtual_guid><value>16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1</value></virtual_guid>
        <rtps_object_id>3000000000</rtps_object_id>
        <expects_inline_qos>BOOLEAN_TRUE</expects_inline_qos>
        <disable_positive_acks>true</disable_positive_acks>
        <propagate_dispose_of_unregistered_instances>true</propagate_dispose_of_unregistered_instances>
        <propagate_unregister_of_disposed_instances>true</propagate_unregister_of_disposed_instances>
        <rtps_reliable_reader>
          <min_heartbeat_response_delay><sec>0</sec><nanosec>1</nanosec></min_heartbeat_response_delay>
          <max_heartbeat_response_delay><sec>1</sec><nanosec>2</nanosec></max_heartbeat_response_delay>
          <heartbeat_suppression_duration><sec>2</sec><nanosec>3</nanosec></heartbeat_suppression_duration>
          <nack_period><sec>3</sec><nanosec>4</nanosec></nack_period>
          <receive_window_size>64</receive_window_size>
          <round_trip_time><nanosec>500000000</nanosec><sec>0</sec></round_trip_time>
          <app_ack_period><sec>5</sec><nanosec>6</nanosec></app_ack_period>
          <min_app_ack_response_keep_duration><sec>6</sec><nanosec>7</nanosec></min_app_ack_response_keep_duration>
          <samples_per_app_ack>0x10</samples_per_app_ack>
        </rtps_reliable_reader>
      </protocol>
      <time_based_filter><minimum_separation><nanosec>5</nanosec><sec>1</sec></minimum_separation></time_based_filter>
      <reader_data_lifecycle>
        <autopurge_nowriter_samples_delay><sec>1</sec><nanosec>0</nanosec></autopurge_nowriter_samples_delay>
        <autopurge_disposed_samples_delay><sec>0</sec><nanosec>100</nanosec></autopurge_disposed_samples_delay>
        <autopurge_disposed_instances_delay><sec>3</sec><nanosec>3</nanosec></autopurge_disposed_instances_delay>
        <autopurge_nowriter_instances_delay><sec>DURATION_INFINITE_SEC</sec><nanosec>DURATION_INFINITE_NSEC</nanosec></autopurge_nowriter_instances_delay>
      </reader_data_lifecycle>
      <reader_resource_limits>
        <max_remote_writers>10</max_remote_writers>
        <max_remote_writers_per_instance>11</max_remote_writers_per_instance>
        <max_samples_per_remote_writer>12</max_samples_per_remote_writer>
        <max_infos>LENGTH_UNLIMITED</max_infos>
        <initial_remote_writers>3</initial_remote_writers>
        <initial_remote_writers_per_instance>2</initial_remote_writers_per_instance>
        <initial_infos>5</initial_infos>
        <initial_outstanding_reads>4</initial_outstanding_reads>
        <max_outstanding_reads>9</max_outstanding_reads>
        <max_samples_per_read>100</max_samples_per_read>
        <disable_fragmentation_support>true</disable_fragmentation_support>
        <max_fragmented_samples>20</max_fragmented_samples>
        <initial_fragmented_samples>2</initial_fragmented_samples>
        <max_fragmented_samples_per_remote_writer>8</max_fragmented_samples_per_remote_writer>
        <max_fragments_per_sample>30</max_fragments_per_sample>
        <dynamically_allocate_fragmented_samples>true</dynamically_allocate_fragmented_samples>
        <max_total_instances>LENGTH_AUTO</max_total_instances>
        <max_remote_virtual_writers>13</max_remote_virtual_writers>
        <initial_remote_virtual_writers>3</initial_remote_virtual_writers>
        <max_remote_virtual_writers_per_instance>14</max_remote_virtual_writers_per_instance>
        <initial_remote_virtual_writers_per_instance>3</initial_remote_virtual_writers_per_instance>
        <max_remote_writers_per_sample>5</max_remote_writers_per_sample>
        <max_query_condition_filters>6</max_query_condition_filters>
        <max_app_ack_response_length>7</max_app_ack_response_length>
        <keep_minimum_state_for_instances>false</keep_minimum_state_for_instances>
        <initial_topic_queries>2</initial_topic_queries>
        <max_topic_queries>LENGTH_UNLIMITED</max_topic_queries>
        <shmem_ref_transfer_mode_attached_segment_allocation><initial_count>1</initial_count><max_count>2</max_count><incremental_count>3</incremental_count></shmem_ref_transfer_mode_attached_segment_allocation>
        <instance_replacement>
          <alive_instance_removal>FULLY_PROCESSED_INSTANCE_REMOVAL</alive_instance_removal>
          <disposed_instance_removal>DDS_EMPTY_INSTANCE_REMOVAL</disposed_instance_removal>
          <no_writers_instance_removal>any_instance_removal</no_writers_instance_removal>
        </instance_replacement>
        <autopurge_remote_not_alive_writer_delay><sec>4</sec><nanosec>5</nanosec></autopurge_remote_not_alive_writer_delay>
        <autopurge_remote_virtual_writer_delay><sec>3</sec></autopurge_remote_virtual_writer_delay>
      </reader_resource_limits>
      <availability>
        <max_endpoint_availability_waiting_time><sec>9</sec><nanosec>0</nanosec></max_endpoint_availability_waiting_time>
        <required_matched_endpoint_groups>
          <element><quorum_count>3</quorum_count><role_name>C</role_name></element>
          <element><role_name>D</role_name></element>
        </required_matched_endpoint_groups>
      </availability>
      <representation>
        <value><element>2</element><element>1</element></value>
        <compression_settings><compression_ids>MASK_ALL</compression_ids></compression_settings>
      </representation>
    </datareader_qos>
    <datareader_qos name="emptied" base_name="reader">
      <reader_resource_limits><max_total_instances>AUTO_MAX_TOTAL_INSTANCES</max_total_instances></reader_resource_limits>
      <availability><required_matched_endpoint_groups/></availability>
      <representation><value/></representation>
    </datareader_qos>
  </qos_profile>
</qos_library>
)";

// Works in two stages. The first checks selected parsed values against the document above. The
// second saves the document, loads the text with another parser and compares whole QoS structures,
// so a member that is lost or altered on the way through the text makes the comparison fail even
// if no single expectation names it.
TEST_F(XmlQosReaderElements, EveryMemberSavedReadsBackEqual) {
    ASSERT_NE(parse(kReaderElementsLibrary), nullptr);
    DDS_TopicQos *topic = DDS_XMLTopicQos_get_dds_qos(object("Lib::P::topic"));
    // The list mixes a name and a number: the name gives 2, the second item is 0 as written, and
    // the order of the document is kept.
    EXPECT_EQ(idsOf(topic->representation.value), (std::vector<int>{2, 0}));
    // The ids are bits joined by "|". ZLIB is 1 and LZ4 is 4, giving 5; BZIP2 is 2, which is why
    // the writer below reads 2 and MASK_ALL on the reader reads 7.
    EXPECT_EQ(topic->representation.compression_settings.compression_ids, 5u);
    EXPECT_EQ(topic->representation.compression_settings.writer_compression_level, 1u);
    DDS_DataWriterQos *writer = DDS_XMLDataWriterQos_get_dds_qos(object("Lib::P::writer"));
    // The infinite duration is stored as the largest signed 32-bit number, not as a separate flag.
    EXPECT_EQ(writer->writer_data_lifecycle.autopurge_disposed_instances_delay.sec, 0x7fffffff);
    // Written as 0x400 in the document: 4 * 256 = 1024.
    EXPECT_EQ(writer->batch.max_data_bytes, 1024);
    EXPECT_EQ(writer->batch.max_flush_delay.sec, 1);
    // In the document nanosec comes first here. The sec that follows must not reset it to zero.
    EXPECT_EQ(writer->batch.max_flush_delay.nanosec, 500u);
    EXPECT_EQ(writer->topic_query_dispatch.samples_per_period, 7);
    using Groups = std::vector<std::pair<std::string, int>>;
    // Group B gives no quorum_count and gets 1; it does not take over the 2 of group A.
    EXPECT_EQ(groupsOf(writer->availability.required_matched_endpoint_groups), (Groups{{"A", 2}, {"B", 1}}));
    EXPECT_EQ(writer->representation.compression_settings.compression_ids, 2u);
    DDS_DataReaderQos *reader = DDS_XMLDataReaderQos_get_dds_qos(object("Lib::P::reader"));
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so this id survives only if
    // it is read as unsigned.
    EXPECT_EQ(reader->protocol.rtps_object_id, 3000000000u);
    // The octets run from 16 down to 1 in the document, so finding 16 at index 0 shows that the
    // text order is kept.
    EXPECT_EQ(reader->protocol.virtual_guid.value[0], 16);
    EXPECT_EQ(reader->protocol.rtps_reliable_reader.round_trip_time.nanosec, 500000000u);
    EXPECT_EQ(reader->protocol.rtps_reliable_reader.samples_per_app_ack, 16);
    EXPECT_EQ(reader->time_based_filter.minimum_separation.sec, 1);
    EXPECT_EQ(reader->time_based_filter.minimum_separation.nanosec, 5u);
    // LENGTH_AUTO reads as -2 and LENGTH_UNLIMITED as -1, so the two special lengths stay distinct
    // in the same signed field type.
    EXPECT_EQ(reader->reader_resource_limits.max_total_instances, -2);
    EXPECT_EQ(reader->reader_resource_limits.max_infos, -1);
    // The document writes this name in lower case without a prefix, and the one checked next in
    // upper case with DDS_. Both forms are understood.
    EXPECT_EQ(reader->reader_resource_limits.instance_replacement.no_writers_instance_removal, 3);
    EXPECT_EQ(reader->reader_resource_limits.instance_replacement.disposed_instance_removal, 1);
    EXPECT_EQ(reader->reader_resource_limits.autopurge_remote_virtual_writer_delay.sec, 3);
    // The document gives only sec for this delay, so nanosec has to come out as zero.
    EXPECT_EQ(reader->reader_resource_limits.autopurge_remote_virtual_writer_delay.nanosec, 0u);
    EXPECT_EQ(reader->reader_resource_limits.shmem_ref_transfer_mode_attached_segment_allocation.incremental_count, 3);
    EXPECT_EQ(groupsOf(reader->availability.required_matched_endpoint_groups), (Groups{{"C", 3}, {"D", 1}}));
    EXPECT_EQ(reader->representation.compression_settings.compression_ids, 7u);
    // An empty tag is not the same as a missing one. The empty group and value tags clear the
    // sequences inherited from "reader", while max_infos, which "emptied" does not mention, keeps
    // the inherited -1.
    DDS_DataReaderQos *emptied = DDS_XMLDataReaderQos_get_dds_qos(object("Lib::P::emptied"));
    EXPECT_EQ(emptied->reader_resource_limits.max_total_instances, DDS_AUTO_MAX_TOTAL_INSTANCES);
    EXPECT_EQ(DDS_EndpointGroupSeq_get_length(&emptied->availability.required_matched_endpoint_groups), 0);
    EXPECT_EQ(DDS_DataRepresentationIdSeq_get_length(&emptied->representation.value), 0);
    EXPECT_EQ(emptied->reader_resource_limits.max_infos, -1);  // inherited

    // The text is loaded by a second parser while the first document stays alive, because topic,
    // writer and the other QoS pointers taken above belong to the first one and are compared
    // below.
    const std::string text = saved();
    DDS_XMLParser *again = DDS_XMLParser_new();
    ASSERT_NE(again, nullptr);
    // The parse call takes an array of strings with its length; here the whole text is passed as a
    // single piece. The array points into text, which therefore has to outlive the call.
    const char *chunks[] = {text.c_str()};
    DDS_XMLObject *reloaded = DDS_XMLParser_parse_from_string(again, nullptr, 0, chunks, 1, nullptr);
    ASSERT_NE(reloaded, nullptr) << text;
    DDS_XMLObject *topic2 = DDS_XMLObject_lookup(reloaded, "Lib::P::topic");
    ASSERT_NE(topic2, nullptr);
    EXPECT_TRUE(DDS_TopicQos_equals_w_params(topic, DDS_XMLTopicQos_get_dds_qos(topic2), DDS_BOOLEAN_TRUE)) << text;
    DDS_XMLObject *writer2 = DDS_XMLObject_lookup(reloaded, "Lib::P::writer");
    ASSERT_NE(writer2, nullptr);
    EXPECT_TRUE(DDS_DataWriterQos_equals_w_params(writer, DDS_XMLDataWriterQos_get_dds_qos(writer2), DDS_BOOLEAN_TRUE))
        << text;
    // "emptied" is compared as well as "reader", since its cleared sequences must come back empty
    // and not filled again from its base.
    for (const char *name : {"Lib::P::reader", "Lib::P::emptied"}) {
        SCOPED_TRACE(name);
        DDS_XMLObject *second = DDS_XMLObject_lookup(reloaded, name);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(DDS_DataReaderQos_equals_w_params(DDS_XMLDataReaderQos_get_dds_qos(object(name)),
                                                      DDS_XMLDataReaderQos_get_dds_qos(second), DDS_BOOLEAN_TRUE))
            << text;
    }
    // Freeing the document needs the parser as an argument, so the parser is deleted last.
    DDS_XMLParser_free_dom(again, reloaded);
    DDS_XMLParser_delete(again);
}

// Table test for single leaves. Each row names an element kind, the path to open, a leaf and its
// text, then the expected outcome: accepted or refused, the value the field holds afterwards, the
// log message of a refusal, and whether an entry is recorded. For a refused row the value is the
// one that must remain in the field.
TEST_F(XmlQosReaderElements, LeavesTakeTheirNamesAndRefuseWhatDoesNotFit) {
    // These three helpers turn a small getter into a function on DDS_XMLQos, picking the reader,
    // writer or topic part. The result is long long because the rows need both -1 and 3000000000,
    // which no single 32-bit type holds. The helper must match the kind of its row, or it reads
    // the wrong part of qos.
    auto r = [](auto member) { return [member](DDS_XMLQos *q) -> long long { return member(q->qos.reader); }; };
    auto w = [](auto member) { return [member](DDS_XMLQos *q) -> long long { return member(q->qos.writer); }; };
    auto t = [](auto member) { return [member](DDS_XMLQos *q) -> long long { return member(q->qos.topic); }; };
    // Read by three rows: two spellings that are accepted, giving 3 and 1, and the unknown name
    // SOME, which is refused and leaves the field at 1.
    const auto noWriters =
        r([](auto &q) { return q.reader_resource_limits.instance_replacement.no_writers_instance_removal; });
    // The id is unsigned, so "-1" is refused as having no valid digit and the field stays 0.
    // RTPS_AUTO_ID is accepted and also gives 0; that row differs from the refused one in the
    // entry it records.
    const auto objectId = r([](auto &q) { return q.protocol.rtps_object_id; });
    // BEST_SPEED is taken as 1, but the same name with a DDS_ prefix is refused and the field
    // stays at 10. The prefix that enumeration names accept does not work for this number.
    const auto level = w([](auto &q) { return q.representation.compression_settings.writer_compression_level; });
    // A writer takes at most one compression id. "lz4" gives 4 and MASK_NONE gives 0, while "ZLIB
    // | LZ4" and MASK_ALL are refused and leave 0.
    const auto writerIds = w([](auto &q) { return q.representation.compression_settings.compression_ids; });
    // A topic may combine ids, so "ZLIB | LZ4" gives 5, and empty text gives an empty mask. One
    // unknown name refuses the whole text: "ZLIB|GZIP" leaves 0, not the 1 of the part that is
    // known.
    const auto topicIds = t([](auto &q) { return q.representation.compression_settings.compression_ids; });
    const std::vector<const char *> compression = {"representation", "compression_settings"};
    const std::vector<const char *> replacement = {"reader_resource_limits", "instance_replacement"};
    // The number 4294967296 in the max_samples_per_read row is 2 to the power of 32, one more than
    // 32 bits can hold. It has to be refused as out of range; if it were cut to 32 bits it would
    // turn into 0 without a message.
    const LeafCase leaves[] = {
        {"datareader_qos",
         {"reader_resource_limits"},
         "max_infos",
         "LENGTH_UNLIMITED",
         true,
         -1,
         nullptr,
         true,
         r([](auto &q) { return q.reader_resource_limits.max_infos; })},
        {"datareader_qos",
         {"reader_resource_limits"},
         "max_samples_per_read",
         "4294967296",
         false,
         1024,
         "'4294967296' is out of range",
         false,
         r([](auto &q) { return q.reader_resource_limits.max_samples_per_read; })},
        {"datareader_qos",
         {"reader_resource_limits"},
         "keep_minimum_state_for_instances",
         "yes",
         true,
         1,
         nullptr,
         true,
         r([](auto &q) { return q.reader_resource_limits.keep_minimum_state_for_instances; })},
        {"datareader_qos", replacement, "no_writers_instance_removal", "any_instance_removal", true, 3, nullptr, true,
         noWriters},
        {"datareader_qos", replacement, "no_writers_instance_removal", "DDS_EMPTY_INSTANCE_REMOVAL", true, 1, nullptr,
         true, noWriters},
        {"datareader_qos", replacement, "no_writers_instance_removal", "SOME", false, 1,
         "illegal value 'no_writers_instance_removal'", false, noWriters},
        {"datareader_qos",
         {"reader_resource_limits", "shmem_ref_transfer_mode_attached_segment_allocation"},
         "max_count",
         "32",
         true,
         32,
         nullptr,
         true,
         r([](auto &q) {
             return q.reader_resource_limits.shmem_ref_transfer_mode_attached_segment_allocation.max_count;
         })},
        {"datareader_qos", {"protocol"}, "rtps_object_id", "3000000000", true, 3000000000LL, nullptr, true, objectId},
        {"datareader_qos", {"protocol"}, "rtps_object_id", "-1", false, 0, "No valid digit found", false, objectId},
        {"datareader_qos", {"protocol"}, "rtps_object_id", "RTPS_AUTO_ID", true, 0, nullptr, true, objectId},
        {"datareader_qos", {"protocol"}, "vendor_specific_entity", "no", true, 0, nullptr, true, r([](auto &q) {
             // For booleans "no" reads as 0 here, "yes" and "1" read as 1 in other rows, and the
             // word "maybe" in the last row is refused.
             return q.protocol.vendor_specific_entity;
         })},
        {"datareader_qos",
         {"protocol", "rtps_reliable_reader"},
         "receive_window_size",
         "LENGTH_UNLIMITED",
         true,
         -1,
         nullptr,
         true,
         r([](auto &q) { return q.protocol.rtps_reliable_reader.receive_window_size; })},
        {"datawriter_qos", compression, "writer_compression_level", "BEST_SPEED", true, 1, nullptr, true, level},
        {"datawriter_qos", compression, "writer_compression_level", "DDS_BEST_SPEED", false, 10, "No valid digit found",
         false, level},
        {"topic_qos", compression, "compression_ids", "ZLIB | LZ4", true, 5, nullptr, true, topicIds},
        {"datareader_qos", compression, "compression_ids", "compression_id_zlib|DDS_COMPRESSION_ID_LZ4", true, 5,
         nullptr, true, r([](auto &q) { return q.representation.compression_settings.compression_ids; })},
        {"datawriter_qos", compression, "compression_ids", "ZLIB | LZ4", false, 0,
         "unexpected attribute value 'compression_ids'", false, writerIds},
        {"datawriter_qos", compression, "compression_ids", "MASK_ALL", false, 0,
         "unexpected attribute value 'compression_ids'", false, writerIds},
        {"datawriter_qos", compression, "compression_ids", "lz4", true, 4, nullptr, true, writerIds},
        {"datawriter_qos", compression, "compression_ids", "MASK_NONE", true, 0, nullptr, true, writerIds},
        {"topic_qos", compression, "compression_ids", "", true, 0, nullptr, true, topicIds},
        {"topic_qos", compression, "compression_ids", "ZLIB|GZIP", false, 0, "illegal value 'compression_ids'", false,
         topicIds},
        {"datawriter_qos", {"batch"}, "max_samples", "LENGTH_UNLIMITED", true, -1, nullptr, true, w([](auto &q) {
             return q.batch.max_samples;
         })},
        {"datawriter_qos", {"batch"}, "thread_safe_write", "no", true, 0, nullptr, true, w([](auto &q) {
             return q.batch.thread_safe_write;
         })},
        {"datawriter_qos", {"topic_query_dispatch"}, "enable", "1", true, 1, nullptr, true, w([](auto &q) {
             return q.topic_query_dispatch.enable;
         })},
        {"datawriter_qos",
         {"topic_query_dispatch"},
         "samples_per_period",
         "ten",
         false,
         -1,
         "No valid digit found",
         false,
         w([](auto &q) { return q.topic_query_dispatch.samples_per_period; })},
        {"datawriter_qos",
         {"writer_data_lifecycle"},
         "autodispose_unregistered_instances",
         "TRUE",
         true,
         1,
         nullptr,
         true,
         w([](auto &q) { return q.writer_data_lifecycle.autodispose_unregistered_instances; })},
        {"datareader_qos",
         {"availability"},
         "enable_required_subscriptions",
         "maybe",
         false,
         0,
         "boolean expected",
         false,
         r([](auto &q) { return q.availability.enable_required_subscriptions; })},
    };
    // Every row gets its own log capture and its own driver, so a failure or message from one row
    // cannot affect the next.
    for (const LeafCase &c : leaves) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.path.back() + "/" + c.leaf + " = '" + c.text + "'");
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, c.kind);
        openPath(d, c.path);
        // Counted after the path is open, so the comparison below sees just the entry made by the
        // leaf itself.
        const DDS_Long entriesBefore = d.qos()->entry_count;
        d.leaf(c.leaf, c.text);
        EXPECT_EQ(d.failed(), !c.ok);
        EXPECT_EQ(c.field(d.qos()), c.value);
        if (!c.ok) {
            EXPECT_TRUE(log.contains(c.message));
        }
        // An entry marks a member as set by the document. Accepted rows must add one even where
        // the value is an ordinary 0, and refused rows must add none.
        EXPECT_EQ(d.qos()->entry_count > entriesBefore, c.entry);
    }
}

// Representation ids are 16-bit signed numbers, written as a name or as digits. 0x7fff, or 32767,
// is the largest that fits, and 40000 is refused as a long. AUTO_DATA_REPRESENTATION gives -1, but
// the short form AUTO is not a known name and is then refused as a non-integer.
TEST_F(XmlQosReaderElements, RepresentationIdsAreShortNumbersOrNames) {
    struct Case {
        const char *text;
        std::vector<int> ids;  // empty with a message: refused
        const char *message;
    };
    const Case cases[] = {
        {"xcdr2_data_representation", {2}, nullptr},
        {"DDS_XML_DATA_REPRESENTATION", {1}, nullptr},
        {"AUTO_DATA_REPRESENTATION", {-1}, nullptr},
        {"0x7fff", {0x7fff}, nullptr},
        {"-3", {-3}, nullptr},
        {"40000", {}, "short expected. Found long."},
        {"AUTO", {}, "short expected. Found non-integer."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "datareader_qos");
        // Taken before the value tag is opened, so a refused first id can be shown to leave the
        // list exactly as it was.
        const std::vector<int> inherited = idsOf(d.qos()->qos.reader.representation.value);
        d.open("representation").open("value").leaf("element", c.text);
        EXPECT_EQ(d.failed(), c.message != nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
            // No item was added for the refused id.
            EXPECT_EQ(idsOf(d.qos()->qos.reader.representation.value), inherited);
            continue;
        }
        // A second item shows that ids are appended in order: "xcdr2_data_representation" followed
        // by "1" gives {2, 1}. The expected list holds just these two, so nothing from the earlier
        // content may remain in front of them.
        d.leaf("element", "1").close("value");
        std::vector<int> expected = c.ids;
        expected.push_back(1);
        EXPECT_EQ(idsOf(d.qos()->qos.reader.representation.value), expected);
        // The last entry covers the sequence as a whole, with the offset and size of the sequence
        // object and not those of a single id.
        EXPECT_EQ(entriesOf(d.qos()).back(),
                  std::make_pair(static_cast<unsigned>(offsetof(R, representation.value)),
                                 static_cast<unsigned>(sizeof(DDS_DataRepresentationIdSeq))));
    }
}

// Mostly places leaves that are valid elsewhere under a parent that does not have them, such as
// max_count directly in reader_resource_limits. The refusal must leave the values, the entries and
// the policy offset as they were.
TEST_F(XmlQosReaderElements, MisplacedLeavesFailAndChangeNothing) {
    struct Case {
        const char *kind;
        std::vector<const char *> path;
        const char *leaf;
        const char *text;
        const char *message;
    };
    // The two max_count rows show the order of the checks. With "32" the text is a good number and
    // the missing field is reported, but with "abc" the number is reported first. For
    // alive_instance_removal it is the other way round: "bogus" is not a valid name, and yet the
    // missing field is what gets reported.
    const Case cases[] = {
        {"datareader_qos", {"reader_resource_limits"}, "max_count", "32", "field does not exist in qos policy"},
        {"datareader_qos", {"reader_resource_limits"}, "max_count", "abc", "Line 7: No valid digit found"},
        {"datareader_qos",
         {"reader_resource_limits"},
         "alive_instance_removal",
         "bogus",
         "field does not exist in qos policy"},
        {"datareader_qos", {"reader_resource_limits"}, "sec", "1", "field does not exist in qos policy"},
        {"datareader_qos",
         {"reader_resource_limits", "instance_replacement"},
         "instance_replacement",
         "ALIVE",
         "illegal value 'instance_replacement'"},
        {"datawriter_qos", {"writer_data_lifecycle"}, "sec", "1", "field does not exist in qos policy"},
        {"datareader_qos", {"reader_data_lifecycle"}, "sec", "1", "field does not exist in qos policy"},
        {"datawriter_qos", {"batch"}, "sec", "1", "field does not exist in qos policy"},
        {"datareader_qos",
         {"protocol", "rtps_reliable_reader", "heartbeat_period"},
         "sec",
         "1",
         "field does not exist in qos policy"},
        {"datareader_qos", {"availability"}, "nanosec", "1", "field does not exist in qos policy"},
        {"datareader_qos", {"representation"}, "element", "1", "element is not under the value tag"},
        {"datareader_qos", {"representation"}, "bogus", "1", "no field in the qos"},
        {"datareader_qos",
         {"reader_data_lifecycle", "autopurge_disposed_samples_delay"},
         "sec",
         "x",
         "No valid digit found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path.back()) + "/" + c.leaf);
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, c.kind);
        openPath(d, c.path);
        // In the row where the leaf has the same name as the last path step, instance_replacement,
        // the element is already open. Calling leaf would open a second one inside it, so the text
        // is handed over when the open element closes.
        if (std::string(c.leaf) == c.path.back()) {
            // The nested element closes with the text.
            const std::vector<unsigned char> before = qolvtest::valueBytes(d.qos());
            d.close(c.leaf, c.text);
            EXPECT_TRUE(d.failed());
            EXPECT_TRUE(log.contains(c.message));
            EXPECT_EQ(qolvtest::valueBytes(d.qos()), before);
            continue;
        }
        // The snapshots are taken after openPath, so they isolate what the refused leaf does from
        // what opening the parents does.
        const std::vector<unsigned char> before = qolvtest::valueBytes(d.qos());
        const DDS_Long entriesBefore = d.qos()->entry_count;
        // Entries are recorded relative to policy_offset. If a refused leaf left it moved, the
        // entries of later leaves would name the wrong fields.
        const DDS_UnsignedShort offsetBefore = d.qos()->policy_offset;
        d.leaf(c.leaf, c.text);
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_EQ(qolvtest::valueBytes(d.qos()), before);
        EXPECT_EQ(d.qos()->entry_count, entriesBefore);
        EXPECT_EQ(d.qos()->policy_offset, offsetBefore);
    }
}

// The text of an element that holds other elements is usually the line breaks and indentation
// between them. Such white space has to pass on close, while real text such as "ALIVE" is refused
// in the test above.
TEST_F(XmlQosReaderElements, InstanceReplacementHoldsOnlyElements) {
    QosElementDriver d(parser_, "datareader_qos");
    d.open("reader_resource_limits").open("instance_replacement");
    // The close passes a newline, spaces and a tab as the text, as an indented document would.
    d.leaf("alive_instance_removal", "NO_INSTANCE_REMOVAL").close("instance_replacement", "\n          \t");
    EXPECT_FALSE(d.failed());
    EXPECT_EQ(d.qos()->qos.reader.reader_resource_limits.instance_replacement.alive_instance_removal,
              DDS_NO_INSTANCE_REMOVAL);
}

// Settings that belong to writers may appear in a reader element and are skipped: no failure, no
// message, no changed value and no entry. This differs from an unknown leaf, such as "bogus" in
// the misplaced cases, which fails.
TEST_F(XmlQosReaderElements, WriterSideLeavesInAReaderProtocolPassSilently) {
    // Warnings are switched on before anything is parsed, so the empty log below means that none
    // was issued.
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "datareader_qos");
    const std::vector<unsigned char> before = qolvtest::valueBytes(d.qos());
    d.open("protocol").leaf("push_on_write", "true").leaf("serialize_key_with_dispose", "true");
    d.open("rtps_reliable_writer").leaf("low_watermark", "3").close("rtps_reliable_writer").close("protocol");
    d.open("reader_resource_limits").leaf("max_routes_per_writer", "3").close("reader_resource_limits");
    EXPECT_FALSE(d.failed());
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(qolvtest::valueBytes(d.qos()), before);
    // The count is compared with zero, so opening and closing the elements must not record entries
    // either.
    EXPECT_EQ(d.qos()->entry_count, 0);
}

// When a duration lacks one of its two parts, the missing part becomes zero and a warning names
// it. The test goes through the elements that warn, the reader resource limits, which do not, and
// durations with both parts in either order, which give no warning.
TEST_F(XmlQosReaderElements, DurationsWarnOnlyWhereTheyShould) {
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "datareader_qos");
    // A reference into the driver's own QoS, so the later checks see what d has parsed up to that
    // point.
    DDS_DataReaderQos &q = d.qos()->qos.reader;
    d.open("time_based_filter").open("minimum_separation").leaf("nanosec", "5").leaf("sec", "1");
    d.close("minimum_separation").close("time_based_filter");
    EXPECT_EQ(q.time_based_filter.minimum_separation.sec, 1);
    EXPECT_EQ(q.time_based_filter.minimum_separation.nanosec, 5u);
    EXPECT_EQ(log.count("Since <"), 0u);
    QosElementDriver alone(parser_, "datareader_qos");
    // Set to 9 beforehand to show that the missing nanosec is really written as zero. Without
    // this, a zero that was there from the start would look the same.
    alone.qos()->qos.reader.time_based_filter.minimum_separation.nanosec = 9;
    alone.open("time_based_filter").open("minimum_separation").leaf("sec", "1").close("minimum_separation");
    alone.close("time_based_filter");
    EXPECT_EQ(alone.qos()->qos.reader.time_based_filter.minimum_separation.nanosec, 0u);
    EXPECT_FALSE(alone.failed());
    EXPECT_TRUE(log.contains("Since <nanosec> tag wasn't set for <minimum_separation>"));

    // The reader resource limits' delays never warn.
    log.clear();
    d.open("reader_resource_limits").open("autopurge_remote_virtual_writer_delay").leaf("sec", "3");
    d.close("autopurge_remote_virtual_writer_delay");
    // The nanosec comes first here. Its 500 must survive the sec that follows, although a sec on
    // its own, as in the delay before, leaves nanosec at 0.
    d.open("autopurge_remote_not_alive_writer_delay").leaf("nanosec", "500").leaf("sec", "2");
    d.close("autopurge_remote_not_alive_writer_delay").close("reader_resource_limits");
    EXPECT_EQ(q.reader_resource_limits.autopurge_remote_virtual_writer_delay.sec, 3);
    EXPECT_EQ(q.reader_resource_limits.autopurge_remote_virtual_writer_delay.nanosec, 0u);
    EXPECT_EQ(q.reader_resource_limits.autopurge_remote_not_alive_writer_delay.sec, 2);
    EXPECT_EQ(q.reader_resource_limits.autopurge_remote_not_alive_writer_delay.nanosec, 500u);
    EXPECT_EQ(log.size(), 0u);

    // The opposite gap: nanosec is given and sec is missing, so the warning has to name sec, and
    // the 100 stays.
    d.open("reader_data_lifecycle").open("autopurge_disposed_samples_delay").leaf("nanosec", "100");
    d.close("autopurge_disposed_samples_delay").close("reader_data_lifecycle");
    EXPECT_EQ(q.reader_data_lifecycle.autopurge_disposed_samples_delay.nanosec, 100u);
    EXPECT_TRUE(log.contains("Since <sec> tag wasn't set for <autopurge_disposed_samples_delay>"));
    EXPECT_FALSE(d.failed());

    QosElementDriver wd(parser_, "datawriter_qos");
    DDS_DataWriterQos &wq = wd.qos()->qos.writer;
    // A copy of the neighbouring delay, taken before parsing. Setting the disposed delay must not
    // spill into the unregistered one, whose tag name differs by one word.
    const DDS_Duration_t unregistered = wq.writer_data_lifecycle.autopurge_unregistered_instances_delay;
    wd.open("writer_data_lifecycle").open("autopurge_disposed_instances_delay");
    wd.leaf("sec", "DURATION_INFINITE_SEC").leaf("nanosec", "DURATION_INFINITE_NSEC");
    wd.close("autopurge_disposed_instances_delay").close("writer_data_lifecycle");
    EXPECT_EQ(wq.writer_data_lifecycle.autopurge_disposed_instances_delay.sec, 0x7fffffff);
    EXPECT_EQ(wq.writer_data_lifecycle.autopurge_disposed_instances_delay.nanosec, 0x7fffffffu);
    EXPECT_EQ(wq.writer_data_lifecycle.autopurge_unregistered_instances_delay.sec, unregistered.sec);
    log.clear();
    wd.open("batch").open("source_timestamp_resolution").leaf("nanosec", "100").close("source_timestamp_resolution");
    wd.open("max_flush_delay").leaf("sec", "1").leaf("nanosec", "500").close("max_flush_delay").close("batch");
    EXPECT_EQ(wq.batch.source_timestamp_resolution.nanosec, 100u);
    EXPECT_EQ(wq.batch.max_flush_delay.sec, 1);
    EXPECT_EQ(wq.batch.max_flush_delay.nanosec, 500u);
    // Of the two batch durations only source_timestamp_resolution lacks a part. max_flush_delay
    // has both, so exactly one warning is expected since the log was cleared.
    EXPECT_EQ(log.count("Since <"), 1u);
    EXPECT_TRUE(log.contains("Since <sec> tag wasn't set for <source_timestamp_resolution>"));
    // The log still holds the batch warning at this point, so the check below looks for the
    // message that names publication_period instead of counting.
    wd.open("topic_query_dispatch").open("publication_period").leaf("sec", "2").close("publication_period");
    wd.close("topic_query_dispatch");
    EXPECT_EQ(wq.topic_query_dispatch.publication_period.sec, 2);
    EXPECT_TRUE(log.contains("Since <nanosec> tag wasn't set for <publication_period>"));
    EXPECT_FALSE(wd.failed());
}

// Entries must point at the real field inside the QoS structure, even for a record nested two
// levels down. The first half checks this through the reader's protocol element, the second by
// calling the sub-handler directly on a record located elsewhere.
TEST_F(XmlQosReaderElements, ReliableReaderEntriesNameTheReaderQosField) {
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "datareader_qos");
    d.open("protocol");
    // Remembered once protocol is open. Neither the nested duration nor the refused leaf may leave
    // the offset changed, since the next leaf in protocol depends on it.
    const DDS_UnsignedShort protocol = d.qos()->policy_offset;
    d.open("rtps_reliable_reader").open("nack_period").leaf("sec", "1");
    EXPECT_EQ(d.qos()->policy_offset, protocol);
    d.close("nack_period");
    d.leaf("receive_window_size", "abc");
    EXPECT_EQ(d.qos()->policy_offset, protocol);
    EXPECT_TRUE(d.failed());
    const auto entries = entriesOf(d.qos());
    // The offset of the duration is also the offset of its sec, the first member, so entries[1]
    // can be compared with period alone.
    constexpr unsigned period = offsetof(R, protocol.rtps_reliable_reader.nack_period);
    // Two entries come from nack_period: the nanosec that was filled in with zero, listed first,
    // and the sec that was written. The refused receive_window_size adds none.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(static_cast<unsigned>(period + offsetof(DDS_Duration_t, nanosec)), 4u));
    EXPECT_EQ(entries[1], std::make_pair(period, 4u));
    EXPECT_TRUE(log.contains("Since <nanosec> tag wasn't set for <nack_period>"));

    // A participant's discovery configuration calls the sub-handler for
    // its built-in readers' records with the offset moved there.
    QosElementDriver p(parser_, "domain_participant_qos");
    DDS_XMLQos *q = p.qos();
    constexpr unsigned member = offsetof(DDS_DomainParticipantQos, discovery_config.publication_reader);
    // Stands in for the caller, which has to set the offset to the start of the record. The
    // handler adds the member's own offset to it, and the entry check below expects exactly that
    // sum.
    q->policy_offset = member;
    EXPECT_TRUE(DDS_XMLQos_onEndRtpsReliableReaderProtocolElement(
        q, &q->qos.participant.discovery_config.publication_reader, "samples_per_app_ack", "9", nullptr, p.context()));
    // A false result tells the caller that the leaf is not one of the reliable reader's. It is not
    // an error: no entry is added and the parse is not marked as failed.
    EXPECT_FALSE(DDS_XMLQos_onEndRtpsReliableReaderProtocolElement(
        q, &q->qos.participant.discovery_config.publication_reader, "push_on_write", "1", nullptr, p.context()));
    EXPECT_EQ(q->qos.participant.discovery_config.publication_reader.samples_per_app_ack, 9);
    ASSERT_EQ(entriesOf(q).size(), 1u);
    EXPECT_EQ(entriesOf(q)[0].first, member + offsetof(DDS_RtpsReliableReaderProtocol_t, samples_per_app_ack));
    EXPECT_FALSE(p.failed());
    // Undoes the offset set by hand above before the driver goes out of scope.
    q->policy_offset = 0;
}

// Opens four group elements, of which two give a group. The refused count marks the parse as
// failed but does not stop it, so group B after it shows that a rejected item leaves nothing
// behind: B gets the count 1, not the 2 of group A.
TEST_F(XmlQosReaderElements, EndpointGroupsFillTheirItems) {
    QosElementDriver d(parser_, "datareader_qos");
    d.open("availability").open("required_matched_endpoint_groups");
    d.open("element").leaf("role_name", "A").leaf("quorum_count", "2").close("element");
    d.open("element").close("element");           // neither leaf: no group
    d.open("element").leaf("quorum_count", "x");  // refused: no group either
    EXPECT_TRUE(d.failed());
    d.close("element");
    d.open("element").leaf("role_name", "B").close("element");
    d.close("required_matched_endpoint_groups").close("availability");
    using Groups = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(groupsOf(d.qos()->qos.reader.availability.required_matched_endpoint_groups),
              (Groups{{"A", 2}, {"B", 1}}));
    // As with the representation ids, the last entry names the sequence and not one of its groups.
    EXPECT_EQ(entriesOf(d.qos()).back().first, offsetof(R, availability.required_matched_endpoint_groups));
}

// An octet holds 0 to 255, so 256 is refused. The other fifteen octets are valid, but the GUID is
// taken whole or not at all and stays equal to DDS_GUID_AUTO.
TEST_F(XmlQosReaderElements, ReaderVirtualGuidRefusesOutOfRangeOctets) {
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "datareader_qos");
    d.open("protocol").open("virtual_guid").leaf("value", "256,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    EXPECT_TRUE(d.failed());
    EXPECT_TRUE(log.contains("octet value out of range"));
    EXPECT_TRUE(DDS_GUID_equals(&d.qos()->qos.reader.protocol.virtual_guid, &DDS_GUID_AUTO));
    QosElementDriver g(parser_, "datareader_qos");
    g.open("protocol").open("virtual_guid").leaf("value", "guid_auto");
    EXPECT_FALSE(g.failed());
    // The named value is accepted in lower case, and its entry covers all 16 octets of the GUID at
    // once.
    EXPECT_EQ(entriesOf(g.qos()).back(),
              std::make_pair(static_cast<unsigned>(offsetof(R, protocol.virtual_guid)), 16u));
}

}  // namespace
