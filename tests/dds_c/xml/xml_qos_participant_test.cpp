// The participant-level policy elements read from documents: thread
// settings, event, receiver pool, database, asynchronous publisher,
// entity factory, wire protocol, discovery configuration with the
// built-in reader limits, and participant resource limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;
using qolvtest::QosElementDriver;

// Shared by every test below. The tests use two routes: whole documents go through parse and are
// read back by qualified name, while QosElementDriver feeds single elements to parser_ so that a
// refused leaf can be examined right after it was read.
class XmlQosParticipant : public QosDocument {
protected:
    // Wraps the given elements in library L and profile P, so an element named "d" is afterwards
    // looked up as "L::P::d". The parse result is passed on, and callers assert that it is not
    // null before looking anything up.
    DDS_XMLObject *profileOf(const std::string &elements) {
        return parse("<qos_library name=\"L\"><qos_profile name=\"P\">" + elements + "</qos_profile></qos_library>");
    }
    // Takes the full name, such as "L::P::part", and needs a document that has already been
    // parsed. The pointer refers to the looked-up object's own policies, so read it while the
    // fixture still holds the document.
    DDS_DomainParticipantQos *participant(const char *name) { return DDS_XMLParticipantQos_get_dds_qos(object(name)); }
    DDS_PublisherQos *publisher(const char *name) { return DDS_XMLPublisherQos_get_dds_qos(object(name)); }
};

// Copies the sequence into a vector so that one EXPECT_EQ checks length, order and values together
// and prints both sides on a mismatch. An empty sequence gives an empty vector, which is how tests
// show that a list was left alone.
std::vector<int> cpusOf(const DDS_ThreadSettings_t &t) {
    std::vector<int> out;
    for (DDS_Long i = 0; i < DDS_LongSeq_get_length(&t.cpu_list); ++i) out.push_back(DDS_LongSeq_get(&t.cpu_list, i));
    return out;
}

// The kinds must match before anything else is read, because the kind decides which member of qos
// is meaningful. Kinds other than participant and publisher end in false, so adding, say, a reader
// to the round trip fails until a branch for it is added here.
bool sameParticipantOrPublisherQos(DDS_XMLQos *a, DDS_XMLQos *b) {
    if (a->kind != b->kind) return false;
    if (a->kind == DDS_XML_PARTICIPANT_QOS_KIND) {
        return DDS_DomainParticipantQos_equals_w_params(&a->qos.participant, &b->qos.participant, DDS_BOOLEAN_TRUE);
    }
    if (a->kind == DDS_XML_PUBLISHER_QOS_KIND) {
        return DDS_PublisherQos_equals_w_params(&a->qos.publisher, &b->qos.publisher, DDS_BOOLEAN_TRUE);
    }
    return false;
}

// ---- Round trip -------------------------------------------------------------------

const char *const kParticipantLibrary = R"(
<qos_library name="L"><qos_profile name="P">
  <domain_participant_qos name="part">
    <event>
      <thread><mask>STDIO | FLOATING_POINT</mask><priority>10</priority><stack_size>65536</stack_size>
        <cpu_list><element>0</element><element>2</element></cpu_list><cpu_rotation>CPU_RR_ROTATION</cpu_rotation></thread>
      <initial_count>16</initial_count><max_count>LENGTH_UNLIMITED</max_count>
    </event>
    <receiver_pool>
      <thread><mask>REALTIME_PRIORITY|PRIORITY_ENFORCE</mask><priority>MAX_PRIORITY</priority><cpu_list><element>1</element></cpu_list></thread>
      <buffer_size>4096</buffer_size><buffer_alignment>32</buffer_alignment>
    </receiver_pool>
    <database>
      <thread><stack_size>THREAD_STACK_SIZE_DEFAULT</stack_size><cpu_list><element>3</element></cpu_list></thread>
      <shutdown_timeout><sec>20</sec><nanosec>5</nanosec></shutdown_timeout>
      <cleanup_period><sec>30</sec><nanosec>0</nanosec></cleanup_period>
      <shutdown_cleanup_period><sec>0</sec><nanosec>100000000</nanosec></shutdown_cleanup_period>
      <initial_records>512</initial_records><max_skiplist_level>5</max_skiplist_level>
      <max_weak_references>100000</max_weak_references><initial_weak_references>1000</initial_weak_references>
    </database>
    <entity_factory><autoenable_created_entities>false</autoenable_created_entities></entity_factory>
    <wire_protocol>
      <participant_id>3</participant_id><rtps_host_id>0x2A</rtps_host_id><rtps_app_id>7</rtps_app_id>
      <rtps_instance_id>9</rtps_instance_id>
      <rtps_well_known_ports><port_base>8400</port_base><domain_id_gain>200</domain_id_gain></rtps_well_known_ports>
      <rtps_reserved_port_mask>BUILTIN_UNICAST | USER_UNICAST</rtps_reserved_port_mask>
      <rtps_auto_id_kind>RTPS_AUTO_ID_FROM_MAC</rtps_auto_id_kind>
      <compute_crc>true</compute_crc><check_crc>true</check_crc>
    </wire_protocol>
    <discovery_config>
      <participant_liveliness_lease_duration><sec>60</sec><nanosec>0</nanosec></participant_liveliness_lease_duration>
      <participant_announcement_period><sec>5</sec><nanosec>0</nanosec></participant_announcement_period>
      <remote_participant_purge_kind>NO_REMOTE_PARTICIPANT_PURGE</remote_participant_purge_kind>
      <initial_participant_announcements>7</initial_participant_announcements>
      <builtin_discovery_plugins>DISCOVERYCONFIG_BUILTIN_SDP2|DPSE</builtin_discovery_plugins>
      <enabled_builtin_channels>MASK_ALL</enabled_builtin_channels>
      <participant_message_reader_reliability_kind>RELIABLE_RELIABILITY_QOS</participant_message_reader_reliability_kind>
      <publication_reader_resource_limits><max_samples>LENGTH_UNLIMITED</max_samples><initial_infos>9</initial_infos></publication_reader_resource_limits>
      <participant_configuration_reader_resource_limits><dynamically_allocate_fragmented_samples>true</dynamically_allocate_fragmented_samples></participant_configuration_reader_resource_limits>
      <asynchronous_publisher>
        <disable_asynchronous_batch>true</disable_asynchronous_batch>
        <thread><priority>5</priority><cpu_list><element>4</element></cpu_list></thread>
        <asynchronous_batch_thread><cpu_list><element>5</element><element>6</element></cpu_list></asynchronous_batch_thread>
      </asynchronous_publisher>
      <default_domain_announcement_period><sec>3</sec><nanosec>0</nanosec></default_domain_announcement_period>
      <ignore_default_domain_announcements>false</ignore_default_domain_announcements>
      <endpoint_type_object_lb_serialization_threshold>-1</endpoint_type_object_lb_serialization_threshold>
      <dns_tracker_polling_period><sec>20</sec><nanosec>0</nanosec></dns_tracker_polling_period>
    </discovery_config>
    <resource_limits>
      <local_writer_allocation><initial_count>32</initial_count><max_count>64</max_count></local_writer_allocation>
      <remote_topic_query_allocation><incremental_count>ALLOCATIONSETTINGS_INCREMENTAL_COUNT_AUTO</incremental_count></remote_topic_query_allocation>
      <local_writer_hash_buckets>17</local_writer_hash_buckets>
      <type_code_max_serialized_length>4096</type_code_max_serialized_length>
      <ignored_entity_replacement_kind>not_alive_first_ignored_entity_replacement</ignored_entity_replacement_kind>
      <shmem_ref_transfer_mode_max_segments>BEST_SPEED</shmem_ref_transfer_mode_max_segments>
    </resource_limits>
  </domain_participant_qos>
  <domain_participant_qos name="all_ports"><wire_protocol><rtps_reserved_port_mask>MASK_ALL</rtps_reserved_port_mask></wire_protocol></domain_participant_qos>
  <publisher_qos name="pub_base">
    <asynchronous_publisher>
      <thread><cpu_list><element>9</element></cpu_list></thread>
      <asynchronous_batch_thread><cpu_list><element>8</element><element>7</element></cpu_list></asynchronous_batch_thread>
      <topic_query_publication_thread><cpu_list><element>6</element></cpu_list></topic_query_publication_thread>
    </asynchronous_publisher>
  </publisher_qos>
  <publisher_qos name="pub" base_name="pub_base">
    <asynchronous_publisher>
      <disable_asynchronous_write>yes</disable_asynchronous_write>
      <thread><cpu_list><element>1</element></cpu_list></thread>
      <asynchronous_batch_thread><cpu_list><element>2</element><element>3</element></cpu_list></asynchronous_batch_thread>
      <asynchronous_batch_blocking_kind>spin_blocking_kind</asynchronous_batch_blocking_kind>
      <topic_query_publication_thread><cpu_list><element>4</element></cpu_list></topic_query_publication_thread>
    </asynchronous_publisher>
  </publisher_qos>
</qos_profile></qos_library>
)";

// Works in two halves. The values are first checked against the document, then the tree is saved,
// read by a second parser and compared. The first half is needed because a leaf ignored in both
// readings would still compare equal in the second.
TEST_F(XmlQosParticipant, ParticipantPoliciesSavedAndReadBackCompareEqual) {
    ASSERT_NE(parse(kParticipantLibrary), nullptr);
    DDS_DomainParticipantQos *part = participant("L::P::part");
    // STDIO is bit 2 and FLOATING_POINT is bit 1, so the two names joined by a bar give 3. Blanks
    // around the bar in the document do not matter.
    EXPECT_EQ(part->event.thread.mask, 3u);
    EXPECT_EQ(cpusOf(part->event.thread), (std::vector<int>{0, 2}));
    EXPECT_EQ(part->event.thread.cpu_rotation, DDS_THREAD_SETTINGS_CPU_RR_ROTATION);
    // LENGTH_UNLIMITED is stored as -1, here and in the reader limits further down.
    EXPECT_EQ(part->event.max_count, -1);
    // The two names stand for bits 8 and 16, together 24. This document writes them without blanks
    // around the bar, unlike the event thread's mask.
    EXPECT_EQ(part->receiver_pool.thread.mask, 24u);
    // The symbolic priority is kept as this number and not resolved to a real priority while
    // reading. MIN_PRIORITY is expected to give the same number in ThreadLeavesFollowTheirNames.
    EXPECT_EQ(part->receiver_pool.thread.priority, -9999999);
    EXPECT_EQ(cpusOf(part->receiver_pool.thread), std::vector<int>{1});
    EXPECT_EQ(part->database.shutdown_timeout.nanosec, 5u);
    EXPECT_EQ(cpusOf(part->database.thread), std::vector<int>{3});
    EXPECT_FALSE(part->entity_factory.autoenable_created_entities);
    // Written as 0x2A in the document: 2 * 16 + 10 = 42, so hexadecimal input is accepted for this
    // identifier.
    EXPECT_EQ(part->wire_protocol.rtps_host_id, 42u);
    // Two names, two bits: 1 + 4 = 5.
    EXPECT_EQ(part->wire_protocol.rtps_reserved_port_mask, 5u);
    EXPECT_EQ(part->wire_protocol.rtps_auto_id_kind, DDS_RTPS_AUTO_ID_FROM_MAC);
    EXPECT_EQ(part->wire_protocol.rtps_well_known_ports.domain_id_gain, 200);
    const DDS_DiscoveryConfigQosPolicy &dc = part->discovery_config;
    // SDP2 is itself a combination, 16 + 2 = 18, and DPSE adds 8, so the stored mask is 26.
    EXPECT_EQ(dc.builtin_discovery_plugins, 18u | 8u);
    EXPECT_EQ(dc.enabled_builtin_channels, 0xffffffffu);
    EXPECT_EQ(dc.publication_reader_resource_limits.max_samples, -1);
    // The document limits the publication reader and the participant configuration reader, but not
    // this one. Its default must survive, which shows that similarly named records are kept apart.
    EXPECT_EQ(dc.participant_reader_resource_limits.max_samples,
              DDS_BUILTIN_TOPIC_READER_RESOURCE_LIMITS_DEFAULT.max_samples);
    // The discovery configuration holds an asynchronous publisher policy of its own, with the same
    // child elements a publisher has. These checks show that the children reach the nested copy.
    EXPECT_TRUE(dc.asynchronous_publisher.disable_asynchronous_batch);
    EXPECT_EQ(dc.asynchronous_publisher.thread.priority, 5);
    EXPECT_EQ(cpusOf(dc.asynchronous_publisher.thread), std::vector<int>{4});
    EXPECT_EQ(cpusOf(dc.asynchronous_publisher.asynchronous_batch_thread), (std::vector<int>{5, 6}));
    // Read after the nested asynchronous publisher closed.
    EXPECT_EQ(dc.default_domain_announcement_period.sec, 3);
    EXPECT_EQ(dc.dns_tracker_polling_period.sec, 20);
    EXPECT_EQ(part->resource_limits.local_writer_allocation.initial_count, 32);
    // The document spells this name in lower case, so the match has to ignore case.
    EXPECT_EQ(part->resource_limits.ignored_entity_replacement_kind, DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT);
    // BEST_SPEED is a name for the number 1 in this leaf.
    EXPECT_EQ(part->resource_limits.shmem_ref_transfer_mode_max_segments, 1u);
    EXPECT_EQ(participant("L::P::all_ports")->wire_protocol.rtps_reserved_port_mask, 0xffffffffu);
    // Each list replaces the one it names, not the one read before it.
    DDS_PublisherQos *pub = publisher("L::P::pub");
    // The base publisher lists CPU 9 for this thread. If the derived list were appended to the
    // inherited one, the result would be 9 and 1; the expected list holds 1 alone. The two lists
    // below follow the same rule.
    EXPECT_EQ(cpusOf(pub->asynchronous_publisher.thread), std::vector<int>{1});
    EXPECT_EQ(cpusOf(pub->asynchronous_publisher.asynchronous_batch_thread), (std::vector<int>{2, 3}));
    EXPECT_EQ(cpusOf(pub->asynchronous_publisher.topic_query_publication_thread), std::vector<int>{4});
    EXPECT_EQ(pub->asynchronous_publisher.asynchronous_batch_blocking_kind, DDS_SPIN_BLOCKING_KIND);

    // The full mask has to be written by name. The whole text is also streamed into the failure
    // messages below, which makes a broken round trip readable without a debugger.
    const std::string text = saved();
    EXPECT_NE(text.find("<rtps_reserved_port_mask>MASK_ALL</rtps_reserved_port_mask>"), std::string::npos) << text;
    // A separate parser keeps the reloaded tree apart from the fixture's. Both trees contain the
    // same qualified names and must be alive together, since the loop compares them object by
    // object.
    DDS_XMLParser *again = DDS_XMLParser_new();
    ASSERT_NE(again, nullptr);
    // The parser takes the document as an array of pieces with a count, here a single piece. It
    // points into text, so text has to outlive the parse call.
    const char *chunks[] = {text.c_str()};
    DDS_XMLObject *reloaded = DDS_XMLParser_parse_from_string(again, nullptr, 0, chunks, 1, nullptr);
    ASSERT_NE(reloaded, nullptr) << text;
    // The base publisher is compared as well as the derived one, so a save that moved settings
    // between the two would show up.
    for (const char *name : {"L::P::part", "L::P::all_ports", "L::P::pub_base", "L::P::pub"}) {
        SCOPED_TRACE(name);
        // The lookup returns the general object type, so the result is cast to the policy type.
        // Only names of policy elements belong in this list; a library or profile name would make
        // the cast wrong.
        auto *second = reinterpret_cast<DDS_XMLQos *>(DDS_XMLObject_lookup(reloaded, name));
        ASSERT_NE(second, nullptr) << text;
        EXPECT_TRUE(sameParticipantOrPublisherQos(qos(name), second)) << text;
    }
    // Reads the field directly, so the result for the full mask does not depend on the equality
    // function looking at it.
    EXPECT_EQ(reinterpret_cast<DDS_XMLQos *>(DDS_XMLObject_lookup(reloaded, "L::P::all_ports"))
                  ->qos.participant.wire_protocol.rtps_reserved_port_mask,
              0xffffffffu);
    // The tree goes back to the parser that built it, and only then is that parser deleted.
    // Nothing looked up in the reloaded tree may be used after this.
    DDS_XMLParser_free_dom(again, reloaded);
    DDS_XMLParser_delete(again);
}

// ---- Threads ------------------------------------------------------------------------

struct ThreadLeaf {
    // Used twice: as the element name given to the driver and as the key that picks the field to
    // compare.
    const char *leaf;
    const char *text;
    // False means that the driver must report failure after this leaf.
    bool ok;
    // The field's content afterwards, also for refused input. The type is wide enough for unsigned
    // masks as well as for negative markers such as -1.
    long long value;
    // Text that must appear in the log, or null when the log is not checked.
    const char *message;
};

// Reads one thread leaf per case under the event thread and checks four things: failure, stored
// value, log message and whether the policy was recorded as set.
TEST_F(XmlQosParticipant, ThreadLeavesFollowTheirNames) {
    // Mask names work with or without their long prefix and in either case, and an empty mask
    // means 0. In "FLOATING_POINT|BOGUS" the first name has already set bit 1 when the second is
    // refused, so 1 remains stored. The num_uses leaf accepts the stack size default name too and
    // yields -1.
    const ThreadLeaf cases[] = {
        {"mask", "STDIO | FLOATING_POINT", true, 3, nullptr},
        {"mask", "thread_settings_realtime_priority|PRIORITY_ENFORCE", true, 24, nullptr},
        {"mask", "MASK_DEFAULT", true, 0, nullptr},
        {"mask", "", true, 0, nullptr},
        {"mask", "FLOATING_POINT|BOGUS", false, 1, "illegal value 'mask'"},
        {"priority", "MAX_PRIORITY", true, -9999999, nullptr},
        {"priority", "MIN_PRIORITY", true, -9999999, nullptr},
        {"priority", "0x10", true, 16, nullptr},
        {"stack_size", "THREAD_STACK_SIZE_DEFAULT", true, -1, nullptr},
        {"num_uses", "THREAD_STACK_SIZE_DEFAULT", true, -1, nullptr},
        {"num_uses", "many", false, 0, "No valid digit found"},
        {"cpu_rotation", "cpu_rr_rotation", true, 1, nullptr},
        {"cpu_rotation", "RR", false, 0, "illegal value 'cpu_rotation'"},
    };
    for (const ThreadLeaf &c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " = '" + c.text + "'");
        // Log and driver are created anew for each case, so a message, a failure or an entry from
        // one case cannot satisfy the checks of the next.
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "domain_participant_qos");
        // The leaf has to sit inside both elements, because the enclosing ones decide which thread
        // it belongs to. The closing calls are made even after a refused leaf, and the checks
        // below hold regardless.
        d.open("event").open("thread").leaf(c.leaf, c.text).close("thread").close("event");
        EXPECT_EQ(d.failed(), !c.ok);
        const DDS_ThreadSettings_t &t = d.qos()->qos.participant.event.thread;
        const std::string leaf = c.leaf;
        // The rotation is the starting value and the other leaves overwrite it. A new leaf added
        // to the table without its own line here would silently be compared with the rotation.
        long long got = static_cast<long long>(t.cpu_rotation);
        if (leaf == "mask") got = static_cast<long long>(t.mask);
        if (leaf == "priority") got = t.priority;
        if (leaf == "stack_size") got = t.stack_size;
        if (leaf == "num_uses") got = t.num_uses;
        EXPECT_EQ(got, c.value);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
        // Masks and rotations count as set also when refused.
        const bool recorded = c.ok || leaf == "mask" || leaf == "cpu_rotation";
        // One leaf is read per case, so the count is 1 or 0. A refused num_uses gives 0, while a
        // refused mask gives 1.
        EXPECT_EQ(d.qos()->entry_count, recorded ? 1 : 0);
    }
}

// Fills one thread's list, opens an empty one in another thread, then provokes a range error
// there. The lists are compared at the end to show that elements stay with the thread that
// encloses them.
TEST_F(XmlQosParticipant, CpuListsFillOnlyTheThreadTheyAreIn) {
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "publisher_qos");
    d.open("asynchronous_publisher").open("asynchronous_batch_thread").open("cpu_list");
    // The second element is hexadecimal, and the order of the elements is the order of the list:
    // 2, then 3.
    d.leaf("element", "2").leaf("element", "0x3").close("cpu_list").close("asynchronous_batch_thread");
    d.open("thread").open("cpu_list").close("cpu_list").close("thread");
    // 2147483648 is one more than the largest signed 32-bit value, the smallest number that must
    // be refused. It comes last because the driver counts as failed from here on.
    d.open("thread").open("cpu_list").leaf("element", "2147483648").close("cpu_list");
    EXPECT_TRUE(d.failed());
    EXPECT_TRUE(log.contains("'2147483648' is out of range [0,2147483647]"));
    const DDS_AsynchronousPublisherQosPolicy &ap = d.qos()->qos.publisher.asynchronous_publisher;
    // The list completed earlier keeps its contents although a later list in the same policy was
    // refused.
    EXPECT_EQ(cpusOf(ap.asynchronous_batch_thread), (std::vector<int>{2, 3}));
    // This thread was never opened, so any entry here would have leaked from one of the other two.
    EXPECT_EQ(cpusOf(ap.topic_query_publication_thread), std::vector<int>{});

    // A thread leaf outside the three thread elements names no thread.
    qolvtest::LogCapture log2;
    // A fresh driver is needed because the first one has already failed, which would make the next
    // check pass for the wrong reason.
    QosElementDriver e(parser_, "publisher_qos");
    e.open("asynchronous_publisher").leaf("priority", "1");
    EXPECT_TRUE(e.failed());
    EXPECT_TRUE(log2.contains("field does not exist in qos policy"));
}

// An unknown name fails and leaves the semaphore kind in place, yet the policy still counts as
// set. Refusal and recording are therefore checked separately.
TEST_F(XmlQosParticipant, BlockingKindsAreNamesOnly) {
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "publisher_qos");
    d.open("asynchronous_publisher").leaf("asynchronous_batch_blocking_kind", "BUSY");
    EXPECT_TRUE(d.failed());
    EXPECT_TRUE(log.contains("illegal value 'asynchronous_batch_blocking_kind'"));
    EXPECT_EQ(d.qos()->entry_count, 1);
    EXPECT_EQ(d.qos()->qos.publisher.asynchronous_publisher.asynchronous_batch_blocking_kind,
              DDS_SEMAPHORE_BLOCKING_KIND);
}

// A duration is read as two halves, sec and nanosec, which are only meaningful inside a duration
// element. The test covers a missing half first and then a half with no duration around it.
TEST_F(XmlQosParticipant, DatabaseHalvesNeedTheirDuration) {
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    QosElementDriver d(parser_, "domain_participant_qos");
    // Only the seconds are given. Closing the element is the step that can tell that the other
    // half is absent.
    d.open("database").open("cleanup_period").leaf("sec", "30").close("cleanup_period");
    EXPECT_EQ(d.qos()->qos.participant.database.cleanup_period.sec, 30);
    EXPECT_EQ(d.qos()->qos.participant.database.cleanup_period.nanosec, 0u);
    EXPECT_TRUE(log.contains("Since <nanosec> tag wasn't set for <cleanup_period>"));
    // The missing half is merely warned about. This has to be checked before the next leaf, which
    // does cause a failure.
    EXPECT_FALSE(d.failed());
    // The cleanup period is closed by now and the database element is the innermost one, so this
    // value has no duration to go to. It must not land in the one read last.
    d.leaf("sec", "1");
    EXPECT_TRUE(d.failed());
    EXPECT_TRUE(log.contains("field does not exist in qos policy"));
}

// ---- Discovery configuration --------------------------------------------------------

struct BitSet {
    const char *leaf;
    const char *text;
    long long value;  // -1: refused
};

// Both leaves accept the same set of names: SPDP, a plugin name, also gives 1 under the channels.
// Each case compares the mask before and after one leaf.
TEST_F(XmlQosParticipant, PluginsAndChannelsShareOneNameTable) {
    // SDP is short for SPDP and SEDP, 1 + 2 = 3, whereas SDP2 is 2 + 16 = 18. The full mask is
    // held as 4294967295 in the wide value field, so it does not collide with the -1 that marks a
    // refusal.
    const BitSet cases[] = {
        {"builtin_discovery_plugins", "SPDP|SEDP", 3},
        {"builtin_discovery_plugins", "SDP", 3},
        {"builtin_discovery_plugins", "dpse", 8},
        {"builtin_discovery_plugins", "SDP2", 18},
        {"builtin_discovery_plugins", "SPDP|BOGUS", -1},
        {"enabled_builtin_channels", "MASK_ALL", 0xffffffff},
        {"enabled_builtin_channels", "SERVICE_REQUEST_CHANNEL", 3},
        {"enabled_builtin_channels", "SPDP", 1},
    };
    for (const BitSet &c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " = '" + c.text + "'");
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "domain_participant_qos");
        // A reference into the driver's policies, so reading it after the leaf shows the new
        // state. The mask before is copied by value for that reason.
        const DDS_DiscoveryConfigQosPolicy &dc = d.qos()->qos.participant.discovery_config;
        const DDS_UnsignedLong before = std::string(c.leaf) == "enabled_builtin_channels"
                                            ? dc.enabled_builtin_channels
                                            : dc.builtin_discovery_plugins;
        d.open("discovery_config").leaf(c.leaf, c.text).close("discovery_config");
        const DDS_UnsignedLong after = std::string(c.leaf) == "enabled_builtin_channels" ? dc.enabled_builtin_channels
                                                                                         : dc.builtin_discovery_plugins;
        EXPECT_EQ(d.failed(), c.value < 0);
        // A refused list of names changes nothing: "SPDP|BOGUS" does not leave the 1 of its first
        // name behind. Thread masks behave differently and keep the bits read so far.
        EXPECT_EQ(after, c.value < 0 ? before : static_cast<DDS_UnsignedLong>(c.value));
        // No entry is recorded on refusal, again unlike thread masks and rotations.
        EXPECT_EQ(d.qos()->entry_count, c.value < 0 ? 0 : 1);
        if (c.value < 0) {
            EXPECT_TRUE(log.contains(std::string("illegal value '") + c.leaf + "'"));
        }
    }
}

// Each block has its own log and driver, because failures and entry counts add up within a driver.
// The warnings stay enabled for the whole test, as several of the expected messages accompany
// input that is accepted.
TEST_F(XmlQosParticipant, DiscoveryConfigurationLeaves) {
    qolvtest::WarningsOn warnings;
    {
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "domain_participant_qos");
        d.open("discovery_config").leaf("remote_participant_purge_kind", "NEVER");
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains("illegal value 'remote_participant_purge_kind'"));
        // The refused kind is recorded as set all the same, like the other enumerated leaves
        // tested here.
        EXPECT_EQ(d.qos()->entry_count, 1);
    }
    {
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "domain_participant_qos");
        // A leaf that is known but not supported gives a warning and neither a failure nor an
        // entry.
        d.open("discovery_config").leaf("max_participant_locators", "8");
        d.leaf("Initial_Participant_Announcements", "9");  // compared exactly: not this leaf
        // This name is matched regardless of case, in contrast to the announcements leaf above.
        d.leaf("Remote_Participant_Purge_Kind", "NO_REMOTE_PARTICIPANT_PURGE");
        EXPECT_FALSE(d.failed());
        EXPECT_TRUE(log.contains("tag 'max_participant_locators' is not supported"));
        EXPECT_EQ(d.qos()->qos.participant.discovery_config.remote_participant_purge_kind,
                  DDS_NO_REMOTE_PARTICIPANT_PURGE);
        // Three leaves were read but only the purge kind counts: the first is unsupported and the
        // second is not recognised by its spelling.
        EXPECT_EQ(d.qos()->entry_count, 1);
    }
    {
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "domain_participant_qos");
        d.open("discovery_config").open("participant_liveliness_lease_duration").leaf("sec", "100");
        d.close("participant_liveliness_lease_duration");
        EXPECT_EQ(d.qos()->qos.participant.discovery_config.participant_liveliness_lease_duration.sec, 100);
        EXPECT_TRUE(log.contains("Since <nanosec> tag wasn't set for <participant_liveliness_lease_duration>"));
        // The duration has been closed, so a reader limits record can be opened in the same
        // policy. Its unsupported child is reported by name and the following leaves are still
        // read.
        d.open("publication_reader_resource_limits").leaf("max_samples_per_remote_writer", "8");
        EXPECT_TRUE(log.contains("tag 'max_samples_per_remote_writer' is not supported"));
        // A repeated leaf overwrites the earlier one, so 4 is expected and not 3. The hexadecimal
        // 0x40 is 4 * 16 = 64.
        d.leaf("max_infos", "3").leaf("max_infos", "4").leaf("initial_samples", "0x40");
        // The invalid boolean comes last, so that the checks below also show the values stored
        // before it are kept.
        d.leaf("dynamically_allocate_fragmented_samples", "maybe");
        EXPECT_TRUE(log.contains("boolean expected"));
        const DDS_BuiltinTopicReaderResourceLimits_t &limits =
            d.qos()->qos.participant.discovery_config.publication_reader_resource_limits;
        EXPECT_EQ(limits.max_infos, 4);
        EXPECT_EQ(limits.initial_samples, 64);
        // The subscription reader has the same child elements, so its default shows that 64 went
        // to the publication reader alone.
        EXPECT_EQ(d.qos()->qos.participant.discovery_config.subscription_reader_resource_limits.initial_samples,
                  DDS_BUILTIN_TOPIC_READER_RESOURCE_LIMITS_DEFAULT.initial_samples);
    }
    {
        // A half under no duration of the policy.
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "domain_participant_qos");
        d.open("discovery_config").leaf("sec", "1");
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains("field does not exist in qos policy"));
    }
}

// The base sets a limit in one reader record and the derived element sets the same leaf in
// another. An entry that remembered the leaf but not its record would overwrite the inherited 11
// with -1 or lose one of the two.
TEST_F(XmlQosParticipant, ReaderLimitEntriesNameTheirOwnRecord) {
    ASSERT_NE(profileOf(R"(
      <domain_participant_qos name="base"><discovery_config>
        <subscription_reader_resource_limits><max_samples>11</max_samples></subscription_reader_resource_limits>
      </discovery_config></domain_participant_qos>
      <domain_participant_qos name="d" base_name="base"><discovery_config>
        <publication_reader_resource_limits><max_samples>LENGTH_UNLIMITED</max_samples></publication_reader_resource_limits>
      </discovery_config></domain_participant_qos>)"),
              nullptr);
    const DDS_DiscoveryConfigQosPolicy &dc = participant("L::P::d")->discovery_config;
    EXPECT_EQ(dc.publication_reader_resource_limits.max_samples, -1);
    EXPECT_EQ(dc.subscription_reader_resource_limits.max_samples, 11);
    // Neither element mentions this record, so it must hold the default.
    EXPECT_EQ(dc.participant_reader_resource_limits.max_samples,
              DDS_BUILTIN_TOPIC_READER_RESOURCE_LIMITS_DEFAULT.max_samples);
}

// ---- Wire protocol and entity factory -----------------------------------------------

struct WireLeaf {
    const char *leaf;
    const char *text;
    bool ok;
    // The content expected in the field that the lambda below selects. For refused input this is
    // the default that has to survive.
    long long value;
    const char *message;
    // Kept apart from ok because the two do not go together: a refused mask is recorded, a refused
    // participant_id is not, and the unsupported require_crc is accepted without being recorded.
    bool recorded;
};

TEST_F(XmlQosParticipant, WireProtocolLeaves) {
    // A refused port mask falls back to the default, not to the bits of its valid names, and its
    // message names the mask element rather than the leaf. 4294967296 is 2 to the power 32, one
    // beyond any unsigned 32-bit value. RTPS_AUTO_ID is a name for 0.
    const WireLeaf cases[] = {
        {"rtps_reserved_port_mask", "BUILTIN_UNICAST | USER_UNICAST", true, 5, nullptr, true},
        {"rtps_reserved_port_mask", "DDS_RTPS_RESERVED_PORT_MASK_ALL", true, 0xffffffff, nullptr, true},
        {"rtps_reserved_port_mask", "MASK_NONE", true, 0, nullptr, true},
        {"rtps_reserved_port_mask", "rtps_reserved_port_mask_default", true, 7, nullptr, true},
        {"rtps_reserved_port_mask", "BUILTIN_UNICAST|FOO", false, DDS_RTPS_RESERVED_PORT_MASK_DEFAULT,
         "illegal value 'RtpsReservedKindMaskElement'", true},
        {"rtps_auto_id_kind", "rtps_auto_id_from_mac", true, 1, nullptr, true},
        {"rtps_auto_id_kind", "FROM_MAC", false, DDS_RTPS_AUTO_ID_FROM_UUID, "illegal value 'rtps_auto_id_kind'", true},
        {"rtps_host_id", "RTPS_AUTO_ID", true, 0, nullptr, true},
        {"rtps_host_id", "0x2A", true, 42, nullptr, true},
        {"participant_id", "4294967296", false, -1, "'4294967296' is out of range", false},
        {"port_base", "7400", true, 7400, nullptr, true},
        {"require_crc", "true", true, -1, "tag 'require_crc' is not supported", false},
    };
    // Leaves without a line of their own fall through to participant_id. The require_crc case
    // relies on this: it expects the untouched -1. Any new leaf that stores a value elsewhere
    // needs its own line.
    auto field = [](const DDS_WireProtocolQosPolicy &w, const std::string &leaf) -> long long {
        if (leaf == "rtps_reserved_port_mask") return w.rtps_reserved_port_mask;
        if (leaf == "rtps_auto_id_kind") return w.rtps_auto_id_kind;
        if (leaf == "rtps_host_id") return w.rtps_host_id;
        if (leaf == "port_base") return w.rtps_well_known_ports.port_base;
        return w.participant_id;
    };
    for (const WireLeaf &c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " = '" + c.text + "'");
        qolvtest::WarningsOn warnings;
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "domain_participant_qos");
        // The port_base case is read directly under wire_protocol here, while the round trip
        // document nests it in rtps_well_known_ports. Both forms reach the same field.
        d.open("wire_protocol").leaf(c.leaf, c.text).close("wire_protocol");
        EXPECT_EQ(d.failed(), !c.ok);
        EXPECT_EQ(field(d.qos()->qos.participant.wire_protocol, c.leaf), c.value);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
        EXPECT_EQ(d.qos()->entry_count, c.recorded ? 1 : 0);
    }
}

// This policy is tracked by a flag of its own, entity_factory_set, instead of the entry count used
// in the other tests. The flag is 1 for the valid and the invalid text alike.
TEST_F(XmlQosParticipant, EntityFactoryIsReportedAsSetEvenWhenRefused) {
    for (const char *text : {"false", "maybe"}) {
        SCOPED_TRACE(text);
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "participant_factory_qos");
        d.open("entity_factory").leaf("autoenable_created_entities", text).close("entity_factory");
        EXPECT_EQ(d.qos()->entity_factory_set, 1);
        EXPECT_EQ(d.failed(), std::string(text) == "maybe");
        // Refused: the default (enabled) stays.
        EXPECT_EQ(d.qos()->qos.factory.entity_factory.autoenable_created_entities,
                  std::string(text) == "false" ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE);
    }
}

// ---- Participant resource limits ----------------------------------------------------

struct LimitCase {
    const char *allocation;  // enclosing allocation element, or null
    const char *leaf;
    const char *text;
    const char *message;  // refused with
    int entries;          // entries recorded all the same
};

// The first part checks single refused leaves and that they store nothing. The second parses a
// derived element and checks where each value comes from: the element itself, its base or the
// defaults.
TEST_F(XmlQosParticipant, ParticipantLimitsAllocationChildrenNeedTheirElement) {
    const LimitCase refused[] = {
        {nullptr, "initial_count", "1", "Parse error at line 7: field does not exist in qos policy", 0},
        {"local_type_allocation", "initial_count", "10", "Parse error at line 7: field does not exist in qos policy",
         0},
        {"local_type_allocation", "max_count", "abc", "Line 7: No valid digit found", 0},
        {nullptr, "shmem_ref_transfer_mode_max_segments", "LENGTH_UNLIMITED", "Line 7: No valid digit found", 0},
        {nullptr, "ignored_entity_replacement_kind", "1",
         "Parse error at line 7: illegal value 'ignored_entity_replacement_kind'", 1},
    };
    for (const LimitCase &c : refused) {
        SCOPED_TRACE(std::string(c.leaf) + " = '" + c.text + "'");
        qolvtest::LogCapture log;
        QosElementDriver d(parser_, "domain_participant_qos");
        d.open("resource_limits");
        // The allocation stays open while the leaf is read, since counts are stored in the
        // enclosing allocation. With none open, as in the first case, a count has no place to go.
        if (c.allocation != nullptr) d.open(c.allocation);
        d.leaf(c.leaf, c.text);
        EXPECT_TRUE(d.failed());
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_EQ(d.qos()->entry_count, c.entries);
        // Nothing stored.
        EXPECT_TRUE(DDS_DomainParticipantResourceLimitsQosPolicy_equals(
            &d.qos()->qos.participant.resource_limits, &DDS_DOMAIN_PARTICIPANT_RESOURCE_LIMITS_QOS_POLICY_DEFAULT));
    }

    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    // The base gives only max_count and the derived element only initial_count of the same
    // allocation, so the two have to be merged leaf by leaf. Some leaves are repeated, out of
    // order or unsupported on purpose.
    ASSERT_NE(profileOf(R"(
      <domain_participant_qos name="base"><resource_limits>
        <local_writer_allocation><max_count>100</max_count></local_writer_allocation>
      </resource_limits></domain_participant_qos>
      <domain_participant_qos name="d" base_name="base"><resource_limits>
        <local_writer_allocation><initial_count>32</initial_count></local_writer_allocation>
        <local_type_allocation><max_count>10</max_count></local_type_allocation>
        <max_receive_ports>8</max_receive_ports>
        <remote_reader_allocation><max_count>LENGTH_UNLIMITED</max_count><initial_count>0x20</initial_count></remote_reader_allocation>
        <inter_participant_data_max_length>5</inter_participant_data_max_length>
        <max_samples>5</max_samples>
        <remote_topic_query_hash_buckets>3</remote_topic_query_hash_buckets>
        <content_filter_hash_buckets>5</content_filter_hash_buckets>
        <content_filter_hash_buckets>6</content_filter_hash_buckets>
      </resource_limits></domain_participant_qos>)"),
              nullptr);
    // The document was accepted despite this leaf, so being unsupported costs a warning and not
    // the parse.
    EXPECT_TRUE(log.contains("tag 'max_receive_ports' is not supported"));
    const DDS_DomainParticipantResourceLimitsQosPolicy &rl = participant("L::P::d")->resource_limits;
    const DDS_DomainParticipantResourceLimitsQosPolicy &def = DDS_DOMAIN_PARTICIPANT_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
    // One allocation, three sources: 32 from the derived element, 100 from its base, and the
    // increment from the defaults.
    EXPECT_EQ(rl.local_writer_allocation.initial_count, 32);
    EXPECT_EQ(rl.local_writer_allocation.max_count, 100);
    EXPECT_EQ(rl.local_writer_allocation.incremental_count, def.local_writer_allocation.incremental_count);
    EXPECT_EQ(rl.remote_reader_allocation.max_count, -1);
    // Here max_count stands before initial_count, so the order of the children does not matter.
    // The value 0x20 is 32.
    EXPECT_EQ(rl.remote_reader_allocation.initial_count, 32);
    // The document gives 5, yet the default is expected: this leaf is accepted without changing
    // the field.
    EXPECT_EQ(rl.inter_participant_data_max_length, def.inter_participant_data_max_length);
    EXPECT_EQ(rl.remote_topic_query_hash_buckets, 3);
    // The leaf appears twice, with 5 and then 6, and the later value wins.
    EXPECT_EQ(rl.content_filter_hash_buckets, 6);
}

}  // namespace

// Stands after the end of the unnamed namespace but can still use the fixture, because names from
// that namespace stay visible in the rest of the same source file.
TEST_F(XmlQosParticipant, BuiltinEndpointRecordsReachTheirMember) {
    // Each built-in endpoint record is set through a single child, so a value that reached a
    // neighbouring record can be recognised. The empty element "def" supplies the defaults to
    // compare with.
    ASSERT_NE(profileOf(R"(
      <domain_participant_qos name="p"><discovery_config>
        <publication_writer><heartbeat_period><sec>2</sec><nanosec>0</nanosec></heartbeat_period></publication_writer>
        <publication_writer_data_lifecycle>
          <autopurge_unregistered_instances_delay><sec>4</sec><nanosec>0</nanosec></autopurge_unregistered_instances_delay>
        </publication_writer_data_lifecycle>
        <secure_volatile_writer_publish_mode><kind>ASYNCHRONOUS_PUBLISH_MODE_QOS</kind></secure_volatile_writer_publish_mode>
        <subscription_reader><min_heartbeat_response_delay><sec>0</sec><nanosec>7</nanosec></min_heartbeat_response_delay></subscription_reader>
        <initial_participant_announcements>6</initial_participant_announcements>
      </discovery_config></domain_participant_qos>
      <domain_participant_qos name="def"/>)"),
              nullptr);
    const DDS_DiscoveryConfigQosPolicy &dc = participant("L::P::p")->discovery_config;
    EXPECT_EQ(dc.publication_writer.heartbeat_period.sec, 2);
    const DDS_DiscoveryConfigQosPolicy &def = participant("L::P::def")->discovery_config;
    // The subscription writer has the same heartbeat child as the publication writer. It must
    // match the empty element, not the 2 seconds set above.
    EXPECT_EQ(dc.subscription_writer.heartbeat_period.sec, def.subscription_writer.heartbeat_period.sec);
    EXPECT_EQ(dc.publication_writer_data_lifecycle.autopurge_unregistered_instances_delay.sec, 4);
    EXPECT_EQ(dc.secure_volatile_writer_publish_mode.kind, DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);
    // Publish modes follow the same rule: only the secure volatile writer was changed, so the
    // publication writer's kind has to equal the default.
    EXPECT_EQ(dc.publication_writer_publish_mode.kind, def.publication_writer_publish_mode.kind);
    EXPECT_EQ(dc.subscription_reader.min_heartbeat_response_delay.nanosec, 7u);
    // The place of the policy is back after each record.
    EXPECT_EQ(dc.initial_participant_announcements, 6);
}
