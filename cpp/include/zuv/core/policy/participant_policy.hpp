// The extension policies of a domain participant and of the participant
// factory: discovery and its configuration, resource limits, the
// participant's own threads, the wire protocol, the built-in transports,
// multicast mapping, system limits and user objects.  Each class is its C
// record and nothing else.
#ifndef ZUV_CORE_POLICY_PARTICIPANT_POLICY_HPP
#define ZUV_CORE_POLICY_PARTICIPANT_POLICY_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "dds/core/policy/core_policy.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/allocation_settings.hpp"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/native_value.hpp"
#include "zuv/core/policy/endpoint_policy.hpp"
#include "zuv/core/policy/extension_policy_kind.hpp"
#include "zuv/core/thread_settings.hpp"

namespace zuv {
namespace core {

namespace detail {
// The C record initialized and then filled with the C default; a failure
// finalizes it and throws "failed to get default Discovery qos policy".
void initialize_discovery(DDS_DiscoveryQosPolicy *self);
// The comparison that BuiltinTopicReaderResourceLimitsAdapter takes as its last argument, where
// DiscoveryAdapter, for one, takes the C library's own _equals function. It is passed as a
// template argument, so a change to its parameters or return type has to fit what RecordAdapter
// accepts.
DDS_Boolean builtin_topic_reader_limits_equal(const DDS_BuiltinTopicReaderResourceLimits_t *left,
                                              const DDS_BuiltinTopicReaderResourceLimits_t *right);
// Compares port records that stand alone as RtpsWellKnownPorts. The same kind of record is also
// nested in WireProtocol, but that policy is compared through DDS_WireProtocolQosPolicy_equals.
DDS_Boolean wire_protocol_ports_equal(const DDS_RtpsWellKnownPorts_t *left, const DDS_RtpsWellKnownPorts_t *right);
// Serves a mapping function that stands alone; a whole mapping, which contains one, is compared by
// multicast_mapping_equal.
DDS_Boolean mapping_function_equal(const DDS_TransportMulticastMappingFunction_t *left,
                                   const DDS_TransportMulticastMappingFunction_t *right);
// Compares single mappings. The policy that holds a list of them goes through
// DDS_TransportMulticastMappingQosPolicy_equals, so a change in what counts as equal has to be
// made with both functions in mind.
DDS_Boolean multicast_mapping_equal(const DDS_TransportMulticastMapping_t *left,
                                    const DDS_TransportMulticastMapping_t *right);
// Ports 7400, 250, 2, 0, 10, 1, 11.
void initialize_well_known_ports(DDS_RtpsWellKnownPorts_t *self);
// Every size 0, every alignment 8.
void initialize_user_object(DDS_UserObjectQosPolicy *self);
// Fills a single size and alignment pair, for a UserObjectSettings made on its own, while
// initialize_user_object fills the eleven pairs of the whole policy. Keep the two in step, or a
// fresh UserObjectSettings would differ from those in a fresh policy.
void initialize_user_object_settings(DDS_UserObjectSettings_t *self);
}  // namespace detail

// The ports of the well-known port formula.
using RtpsWellKnownPortsAdapter = RecordAdapter<DDS_RtpsWellKnownPorts_t, detail::initialize_well_known_ports, nullptr,
                                                nullptr, detail::wire_protocol_ports_equal>;

// By the RTPS standard a multicast port is port_base + domain_id_gain * domain + offset, and a
// unicast port adds participant_id_gain * participant to that. With the defaults, domain 1 has
// multicast ports 7400 + 250 + 0 = 7650 for discovery and 7651 for user data. Participant 2 in
// that domain has unicast ports 7400 + 250 + 10 + 4 = 7664 and 7665. Participants can reach each
// other by these ports only if both sides compute them from the same seven values.
class RtpsWellKnownPorts : public NativeValue<RtpsWellKnownPortsAdapter> {
public:
    // The defaults bound what fits. Participant 119 ends at offset 11 + 2 * 119 = 249, the last
    // below the gain of 250; participant 120 would start at 250, the next domain's first port.
    // Domain 232 starts at 7400 + 58000 = 65400, while domain 233 would start at 65650, above the
    // highest port number, 65535.
    RtpsWellKnownPorts() = default;
    // The values depend on one another, so change them as a set. The unicast offsets 10 and 11
    // need a participant_id_gain of at least 2: participant 0 then takes offsets 10 and 11 and
    // participant 1 takes 12 and 13. With a gain of 1, participant 1's discovery port would be
    // participant 0's user port.
    ZUV_NATIVE_INT(RtpsWellKnownPorts, port_base)
    ZUV_NATIVE_INT(RtpsWellKnownPorts, domain_id_gain)
    ZUV_NATIVE_INT(RtpsWellKnownPorts, participant_id_gain)
    ZUV_NATIVE_INT(RtpsWellKnownPorts, builtin_multicast_port_offset)
    ZUV_NATIVE_INT(RtpsWellKnownPorts, builtin_unicast_port_offset)
    ZUV_NATIVE_INT(RtpsWellKnownPorts, user_multicast_port_offset)
    ZUV_NATIVE_INT(RtpsWellKnownPorts, user_unicast_port_offset)
};

// The size and alignment of what the application keeps with one kind of
// object.
using UserObjectSettingsAdapter = RecordAdapter<DDS_UserObjectSettings_t, detail::initialize_user_object_settings,
                                                nullptr, nullptr, DDS_UserObjectSettings_equals>;

// The adapter names neither a finalize nor a copy function, which suits a record of two plain
// numbers. UserObject embeds one such pair for each kind of object.
class UserObjectSettings : public NativeValue<UserObjectSettingsAdapter> {
public:
    UserObjectSettings() = default;
    // The parameters hide the setters of the same names, hence this->. Both are int32_t, so
    // swapped arguments compile: the size comes first, as in UserObjectSettings(24, 8) for 24
    // bytes aligned to 8.
    UserObjectSettings(int32_t size, int32_t alignment) { this->size(size).alignment(alignment); }
    ZUV_NATIVE_INT(UserObjectSettings, size)
    ZUV_NATIVE_INT(UserObjectSettings, alignment)
};

namespace policy {

// ---- Discovery ------------------------------------------------------------------------

using DiscoveryAdapter =
    RecordAdapter<DDS_DiscoveryQosPolicy, zuv::core::detail::initialize_discovery, DDS_DiscoveryQosPolicy_finalize,
                  DDS_DiscoveryQosPolicy_copy, DDS_DiscoveryQosPolicy_equals>;

// The initial peers come from QOLV_DISCOVERY_PEERS (or the file it names)
// or else are the built-in ones.
class Discovery : public NativeValue<DiscoveryAdapter> {
public:
    // Construction can throw, because initialize_discovery throws when the C default cannot be
    // obtained. The result also depends on the process's environment, so two processes can start
    // with different peers.
    Discovery() = default;
    // The three lists are independent fields. Setting initial_peers on a fresh policy replaces the
    // peers found at construction, while the transports and receive addresses keep the values they
    // had.
    ZUV_NATIVE_STRING_LIST(Discovery, enabled_transports)
    ZUV_NATIVE_STRING_LIST(Discovery, initial_peers)
    ZUV_NATIVE_STRING_LIST(Discovery, multicast_receive_addresses)
    ZUV_NATIVE_INT(Discovery, metatraffic_transport_priority)
    ZUV_NATIVE_BOOL(Discovery, accept_unknown_peers)
    ZUV_NATIVE_BOOL(Discovery, enable_endpoint_discovery)
};

using BuiltinTopicReaderResourceLimitsAdapter =
    RecordAdapter<DDS_BuiltinTopicReaderResourceLimits_t, DDS_BuiltinTopicReaderResourceLimits_get_default, nullptr,
                  nullptr, zuv::core::detail::builtin_topic_reader_limits_equal>;

// Used four times in DiscoveryConfig: for the participant, publication, subscription and
// participant configuration readers. Its adapter gets the defaults from a get_default function and
// names no finalize or copy, as the fields are counts and flags.
class BuiltinTopicReaderResourceLimits : public NativeValue<BuiltinTopicReaderResourceLimitsAdapter> {
public:
    // These defaults are for limits made on their own. The limits nested in a DiscoveryConfig are
    // filled by that policy's initialize function instead, so they need not match a fresh object
    // of this class.
    BuiltinTopicReaderResourceLimits() = default;
    // Counts come in pairs, an initial_ value and a max_ ceiling, for samples, infos, outstanding
    // reads and fragmented samples. The two halves of a pair are separate fields, so raising an
    // initial value does not raise its ceiling.
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, initial_samples)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, max_samples)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, initial_infos)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, max_infos)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, initial_outstanding_reads)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, max_outstanding_reads)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, max_samples_per_read)
    ZUV_NATIVE_BOOL(BuiltinTopicReaderResourceLimits, disable_fragmentation_support)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, max_fragmented_samples)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, initial_fragmented_samples)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, max_fragmented_samples_per_remote_writer)
    ZUV_NATIVE_INT(BuiltinTopicReaderResourceLimits, max_fragments_per_sample)
    ZUV_NATIVE_BOOL(BuiltinTopicReaderResourceLimits, dynamically_allocate_fragmented_samples)
};

using DiscoveryConfigAdapter = RecordAdapter<DDS_DiscoveryConfigQosPolicy, DDS_DiscoveryConfigQosPolicy_initialize,
                                             DDS_DiscoveryConfigQosPolicy_finalize, DDS_DiscoveryConfigQosPolicy_copy,
                                             DDS_DiscoveryConfigQosPolicy_equals>;

// Collects the timing of discovery and the protocol, limits and publishing settings of its
// built-in endpoints, reusing the classes that ordinary endpoints are configured with. The mask
// accessors are given widths 5 and 7, the numbers of meaningful bits in the two discovery mask
// classes; a new plug-in or channel bit needs its width raised too. The accessor names are those
// of the C record's fields, so they cannot be renamed here alone.
class DiscoveryConfig : public NativeValue<DiscoveryConfigAdapter> {
public:
    // Nothing is set field by field: DDS_DiscoveryConfigQosPolicy_initialize fills the nested
    // records along with the plain fields.
    DiscoveryConfig() = default;
    // The lease has to be longer than the assert period, since a participant that is not heard
    // from within its lease counts as lost. With a period of 30 seconds and a lease of 100,
    // renewals go out at 30, 60 and 90, so two in a row may be lost before the third has to
    // arrive.
    ZUV_NATIVE_DURATION(DiscoveryConfig, participant_liveliness_lease_duration)
    ZUV_NATIVE_DURATION(DiscoveryConfig, participant_liveliness_assert_period)
    ZUV_NATIVE_DURATION(DiscoveryConfig, participant_announcement_period)
    ZUV_NATIVE_KIND(DiscoveryConfig, remote_participant_purge_kind, RemoteParticipantPurgeKind,
                    DDS_RemoteParticipantPurgeKind)
    ZUV_NATIVE_DURATION(DiscoveryConfig, max_liveliness_loss_detection_period)
    ZUV_NATIVE_INT(DiscoveryConfig, initial_participant_announcements)
    ZUV_NATIVE_INT(DiscoveryConfig, new_remote_participant_announcements)
    ZUV_NATIVE_DURATION(DiscoveryConfig, min_initial_participant_announcement_period)
    ZUV_NATIVE_DURATION(DiscoveryConfig, max_initial_participant_announcement_period)
    ZUV_NATIVE_RECORD(DiscoveryConfig, participant_reader_resource_limits, BuiltinTopicReaderResourceLimits)
    ZUV_NATIVE_RECORD(DiscoveryConfig, publication_reader, RtpsReliableReaderProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, publication_reader_resource_limits, BuiltinTopicReaderResourceLimits)
    ZUV_NATIVE_RECORD(DiscoveryConfig, subscription_reader, RtpsReliableReaderProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, subscription_reader_resource_limits, BuiltinTopicReaderResourceLimits)
    ZUV_NATIVE_RECORD(DiscoveryConfig, publication_writer, RtpsReliableWriterProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, publication_writer_data_lifecycle, dds::core::policy::WriterDataLifecycle)
    ZUV_NATIVE_RECORD(DiscoveryConfig, subscription_writer, RtpsReliableWriterProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, subscription_writer_data_lifecycle, dds::core::policy::WriterDataLifecycle)
    ZUV_NATIVE_MASK(DiscoveryConfig, builtin_discovery_plugins, DiscoveryConfigBuiltinPluginKindMask, 5)
    ZUV_NATIVE_MASK(DiscoveryConfig, enabled_builtin_channels, DiscoveryConfigBuiltinChannelKindMask, 7)
    ZUV_NATIVE_KIND(DiscoveryConfig, participant_message_reader_reliability_kind, dds::core::policy::ReliabilityKind,
                    DDS_ReliabilityQosPolicyKind)
    ZUV_NATIVE_RECORD(DiscoveryConfig, participant_message_reader, RtpsReliableReaderProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, participant_message_writer, RtpsReliableWriterProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, publication_writer_publish_mode, PublishMode)
    ZUV_NATIVE_RECORD(DiscoveryConfig, subscription_writer_publish_mode, PublishMode)
    ZUV_NATIVE_RECORD(DiscoveryConfig, asynchronous_publisher, AsynchronousPublisher)
    ZUV_NATIVE_DURATION(DiscoveryConfig, default_domain_announcement_period)
    ZUV_NATIVE_BOOL(DiscoveryConfig, ignore_default_domain_announcements)
    ZUV_NATIVE_RECORD(DiscoveryConfig, service_request_writer, RtpsReliableWriterProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, service_request_writer_data_lifecycle, dds::core::policy::WriterDataLifecycle)
    ZUV_NATIVE_RECORD(DiscoveryConfig, service_request_writer_publish_mode, PublishMode)
    ZUV_NATIVE_RECORD(DiscoveryConfig, service_request_reader, RtpsReliableReaderProtocol)
    ZUV_NATIVE_DURATION(DiscoveryConfig, locator_reachability_assert_period)
    ZUV_NATIVE_DURATION(DiscoveryConfig, locator_reachability_lease_duration)
    ZUV_NATIVE_DURATION(DiscoveryConfig, locator_reachability_change_detection_period)
    ZUV_NATIVE_RECORD(DiscoveryConfig, secure_volatile_writer, RtpsReliableWriterProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, secure_volatile_writer_publish_mode, PublishMode)
    ZUV_NATIVE_RECORD(DiscoveryConfig, secure_volatile_reader, RtpsReliableReaderProtocol)
    ZUV_NATIVE_INT(DiscoveryConfig, endpoint_type_object_lb_serialization_threshold)
    ZUV_NATIVE_DURATION(DiscoveryConfig, dns_tracker_polling_period)
    ZUV_NATIVE_RECORD(DiscoveryConfig, participant_configuration_writer_publish_mode, PublishMode)
    ZUV_NATIVE_RECORD(DiscoveryConfig, participant_configuration_writer, RtpsReliableWriterProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, participant_configuration_writer_data_lifecycle,
                      dds::core::policy::WriterDataLifecycle)
    ZUV_NATIVE_RECORD(DiscoveryConfig, participant_configuration_reader, RtpsReliableReaderProtocol)
    ZUV_NATIVE_RECORD(DiscoveryConfig, participant_configuration_reader_resource_limits,
                      BuiltinTopicReaderResourceLimits)
};

// ---- Resource limits ------------------------------------------------------------------

using DomainParticipantResourceLimitsAdapter =
    RecordAdapter<DDS_DomainParticipantResourceLimitsQosPolicy, DDS_DomainParticipantResourceLimitsQosPolicy_initialize,
                  DDS_DomainParticipantResourceLimitsQosPolicy_finalize,
                  DDS_DomainParticipantResourceLimitsQosPolicy_copy,
                  DDS_DomainParticipantResourceLimitsQosPolicy_equals>;

// Generates the accessors for one <name>_allocation field. The getter views the C field in place
// as an AllocationSettings and returns it by value, so editing the result leaves the policy
// unchanged until it is set again. The view requires that AllocationSettings has exactly the C
// structure's layout: a data member or virtual function added to that class would make the getter
// read the wrong bytes. The setter assigns the C structure as a whole.
#define ZUV_ALLOCATION_ACCESSOR(NAME)                                                        \
    AllocationSettings NAME##_allocation() const {                                           \
        return reinterpret_cast<const AllocationSettings &>(native_.NAME##_allocation);      \
    }                                                                                        \
    DomainParticipantResourceLimits &NAME##_allocation(const AllocationSettings &settings) { \
        native_.NAME##_allocation = settings.native();                                       \
        return *this;                                                                        \
    }
// The suffix is pasted on before ZUV_NATIVE_INT is expanded, so local_writer yields an accessor
// and a C field both named local_writer_hash_buckets.
#define ZUV_HASH_BUCKETS_ACCESSOR(NAME) ZUV_NATIVE_INT(DomainParticipantResourceLimits, NAME##_hash_buckets)

// For one kind of object the allocation limits and the hash bucket count are separate fields, so
// raising an allocation does not enlarge its table. Read conditions, query conditions and
// outstanding asynchronous samples have an allocation but no bucket count.
class DomainParticipantResourceLimits : public NativeValue<DomainParticipantResourceLimitsAdapter> {
public:
    // The limits start as DDS_DomainParticipantResourceLimitsQosPolicy_initialize leaves them; the
    // accessors then replace one field at a time.
    DomainParticipantResourceLimits() = default;
    // A new kind of object needs one line for each C field it has; leave out the bucket line when
    // the record has no such field, or the class does not compile. Both macros name
    // DomainParticipantResourceLimits in their bodies, so they work in this class alone and are
    // undefined right after it.
    ZUV_ALLOCATION_ACCESSOR(local_writer)
    ZUV_ALLOCATION_ACCESSOR(local_reader)
    ZUV_ALLOCATION_ACCESSOR(local_publisher)
    ZUV_ALLOCATION_ACCESSOR(local_subscriber)
    ZUV_ALLOCATION_ACCESSOR(local_topic)
    ZUV_ALLOCATION_ACCESSOR(remote_writer)
    ZUV_ALLOCATION_ACCESSOR(remote_reader)
    ZUV_ALLOCATION_ACCESSOR(remote_participant)
    ZUV_ALLOCATION_ACCESSOR(matching_writer_reader_pair)
    ZUV_ALLOCATION_ACCESSOR(matching_reader_writer_pair)
    ZUV_ALLOCATION_ACCESSOR(ignored_entity)
    ZUV_ALLOCATION_ACCESSOR(content_filtered_topic)
    ZUV_ALLOCATION_ACCESSOR(content_filter)
    ZUV_ALLOCATION_ACCESSOR(read_condition)
    ZUV_ALLOCATION_ACCESSOR(query_condition)
    ZUV_ALLOCATION_ACCESSOR(outstanding_asynchronous_sample)
    ZUV_ALLOCATION_ACCESSOR(flow_controller)
    ZUV_HASH_BUCKETS_ACCESSOR(local_writer)
    ZUV_HASH_BUCKETS_ACCESSOR(local_reader)
    ZUV_HASH_BUCKETS_ACCESSOR(local_publisher)
    ZUV_HASH_BUCKETS_ACCESSOR(local_subscriber)
    ZUV_HASH_BUCKETS_ACCESSOR(local_topic)
    ZUV_HASH_BUCKETS_ACCESSOR(remote_writer)
    ZUV_HASH_BUCKETS_ACCESSOR(remote_reader)
    ZUV_HASH_BUCKETS_ACCESSOR(remote_participant)
    ZUV_HASH_BUCKETS_ACCESSOR(matching_writer_reader_pair)
    ZUV_HASH_BUCKETS_ACCESSOR(matching_reader_writer_pair)
    ZUV_HASH_BUCKETS_ACCESSOR(ignored_entity)
    ZUV_HASH_BUCKETS_ACCESSOR(content_filtered_topic)
    ZUV_HASH_BUCKETS_ACCESSOR(content_filter)
    ZUV_HASH_BUCKETS_ACCESSOR(flow_controller)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, max_gather_destinations)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, participant_user_data_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, topic_data_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, publisher_group_data_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, subscriber_group_data_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, writer_user_data_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, reader_user_data_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, max_partitions)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, max_partition_cumulative_characters)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, type_code_max_serialized_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, type_object_max_serialized_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, serialized_type_object_dynamic_allocation_threshold)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, type_object_max_deserialized_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, deserialized_type_object_dynamic_allocation_threshold)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, contentfilter_property_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, channel_seq_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, channel_filter_expression_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, participant_property_list_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, participant_property_string_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, writer_property_list_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, writer_property_string_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, reader_property_list_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, reader_property_string_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, max_endpoint_groups)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, max_endpoint_group_cumulative_characters)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, transport_info_list_max_length)
    ZUV_NATIVE_KIND(DomainParticipantResourceLimits, ignored_entity_replacement_kind, IgnoredEntityReplacementKind,
                    DDS_IgnoredEntityReplacementKind)
    ZUV_ALLOCATION_ACCESSOR(remote_topic_query)
    ZUV_HASH_BUCKETS_ACCESSOR(remote_topic_query)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, writer_data_tag_list_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, writer_data_tag_string_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, reader_data_tag_list_max_length)
    ZUV_NATIVE_INT(DomainParticipantResourceLimits, reader_data_tag_string_max_length)
    ZUV_NATIVE_UINT(DomainParticipantResourceLimits, shmem_ref_transfer_mode_max_segments)
};

#undef ZUV_ALLOCATION_ACCESSOR
#undef ZUV_HASH_BUCKETS_ACCESSOR

// ---- The participant's threads ----------------------------------------------------------

using DatabaseAdapter =
    RecordAdapter<DDS_DatabaseQosPolicy, DDS_DatabaseQosPolicy_initialize, DDS_DatabaseQosPolicy_finalize,
                  DDS_DatabaseQosPolicy_copy, DDS_DatabaseQosPolicy_equals>;

// Its adapter has finalize and copy functions, as have those of Event and ReceiverPool; these
// three policies each embed a ThreadSettings and may not be copied as raw bytes on the assumption
// that they are plain numbers.
class Database : public NativeValue<DatabaseAdapter> {
public:
    Database() = default;
    // The cleanup_period and shutdown_cleanup_period are separate fields, so shortening the
    // regular cleanup does not speed up the one at shutdown; shutdown_timeout is a third value of
    // its own.
    ZUV_NATIVE_RECORD(Database, thread, ThreadSettings)
    ZUV_NATIVE_DURATION(Database, shutdown_timeout)
    ZUV_NATIVE_DURATION(Database, cleanup_period)
    ZUV_NATIVE_DURATION(Database, shutdown_cleanup_period)
    ZUV_NATIVE_INT(Database, initial_records)
    ZUV_NATIVE_INT(Database, max_skiplist_level)
    ZUV_NATIVE_INT(Database, max_weak_references)
    ZUV_NATIVE_INT(Database, initial_weak_references)
};

using EventAdapter = RecordAdapter<DDS_EventQosPolicy, DDS_EventQosPolicy_initialize, DDS_EventQosPolicy_finalize,
                                   DDS_EventQosPolicy_copy, DDS_EventQosPolicy_equals>;

class Event : public NativeValue<EventAdapter> {
public:
    Event() = default;
    // Sets every field that has an accessor here, so nothing of the C defaults shows through. The
    // counts are both int32_t, with the initial one first; SystemResourceLimits takes its two in
    // the opposite order.
    Event(const ThreadSettings &thread, int32_t initial_count, int32_t max_count) {
        // The setters write through this, so the record that set_up passes in goes unnamed. In
        // this header the constructors of classes whose adapter has a finalize function go through
        // set_up, while those without one call their setters directly; keep to that when adding a
        // constructor.
        set_up([&](DDS_EventQosPolicy &) { this->thread(thread).initial_count(initial_count).max_count(max_count); });
    }
    ZUV_NATIVE_RECORD(Event, thread, ThreadSettings)
    ZUV_NATIVE_INT(Event, initial_count)
    ZUV_NATIVE_INT(Event, max_count)
};

using ReceiverPoolAdapter =
    RecordAdapter<DDS_ReceiverPoolQosPolicy, DDS_ReceiverPoolQosPolicy_initialize, DDS_ReceiverPoolQosPolicy_finalize,
                  DDS_ReceiverPoolQosPolicy_copy, DDS_ReceiverPoolQosPolicy_equals>;

// Only the thread settings and the buffer's size and alignment are exposed, and the second
// constructor sets all three.
class ReceiverPool : public NativeValue<ReceiverPoolAdapter> {
public:
    ReceiverPool() = default;
    // Size and alignment have the same type, so swapped arguments compile without a warning; the
    // size comes first, as in UserObjectSettings.
    ReceiverPool(const ThreadSettings &thread, int32_t buffer_size, int32_t buffer_alignment) {
        // The lambda captures by reference, which is sound because the constructor's arguments
        // outlive the call to set_up. Inside it the parameters still hide the setters, so this->
        // is needed.
        set_up([&](DDS_ReceiverPoolQosPolicy &) {
            this->thread(thread).buffer_size(buffer_size).buffer_alignment(buffer_alignment);
        });
    }
    ZUV_NATIVE_RECORD(ReceiverPool, thread, ThreadSettings)
    ZUV_NATIVE_INT(ReceiverPool, buffer_size)
    ZUV_NATIVE_INT(ReceiverPool, buffer_alignment)
};

// ---- Wire protocol and transports ----------------------------------------------------------

using WireProtocolAdapter = RecordAdapter<DDS_WireProtocolQosPolicy, DDS_WireProtocolQosPolicy_get_default, nullptr,
                                          nullptr, DDS_WireProtocolQosPolicy_equals>;

// Participant id chosen automatically, identifiers from a generated UUID.
class WireProtocol : public NativeValue<WireProtocolAdapter> {
public:
    // There is no initializer here, so the value comes from a definition outside the class. Code
    // that includes only this header cannot use it as a constant expression, for instance as a
    // case label or an array size.
    static const uint32_t RTPS_AUTO_ID;

    // The adapter takes the defaults from DDS_WireProtocolQosPolicy_get_default and names no
    // finalize or copy function.
    WireProtocol() = default;
    // The participant id goes into the unicast part of the port formula. With the default ports,
    // id 3 in domain 0 gives 7400 + 10 + 2 * 3 = 7416 for discovery and 7417 for user data, so two
    // participants on one host and domain cannot share a fixed id. The host, app and instance ids
    // are 32 bits each, together the 96 bits of an RTPS GUID prefix, which has to be unique among
    // participants.
    ZUV_NATIVE_INT(WireProtocol, participant_id)
    ZUV_NATIVE_UINT(WireProtocol, rtps_host_id)
    ZUV_NATIVE_UINT(WireProtocol, rtps_app_id)
    ZUV_NATIVE_UINT(WireProtocol, rtps_instance_id)
    ZUV_NATIVE_RECORD(WireProtocol, rtps_well_known_ports, RtpsWellKnownPorts)
    ZUV_NATIVE_MASK(WireProtocol, rtps_reserved_port_mask, RtpsReservedPortKindMask, 4)
    ZUV_NATIVE_KIND(WireProtocol, rtps_auto_id_kind, WireProtocolAutoKind, DDS_RtpsAutoIdKind)
    ZUV_NATIVE_BOOL(WireProtocol, compute_crc)
    ZUV_NATIVE_BOOL(WireProtocol, check_crc)
};

namespace detail {
// This opens a second detail namespace, inside policy. From here on an unqualified detail:: in
// policy finds this one and hides zuv::core::detail, which is why the adapters in this namespace
// spell out zuv::core::detail:: for the helpers declared at the top. Being inline, the function
// can be defined in a header that several sources include.
inline void initialize_transport_builtin(DDS_TransportBuiltinQosPolicy *self) {
    // Uses the C library's default mask rather than joining named transports, so the C++ default
    // follows the C one.
    self->mask = DDS_TRANSPORTBUILTIN_MASK_DEFAULT;
}
}  // namespace detail

using TransportBuiltinAdapter = RecordAdapter<DDS_TransportBuiltinQosPolicy, detail::initialize_transport_builtin,
                                              nullptr, nullptr, DDS_TransportBuiltinQosPolicy_equals>;

// UDPv4 and shared memory by default.
class TransportBuiltin : public NativeValue<TransportBuiltinAdapter> {
public:
    // The aliases of the built-in transports, filled when the library is
    // loaded.
    static std::string SHMEM_ALIAS;
    // These strings are writable and shared by the whole process. The order in which static
    // objects of different sources are initialized is not fixed, so the initializer of another
    // static object must not read them.
    static std::string UDPv4_ALIAS;
    // This transport has an alias but no function of its own in TransportBuiltinMask, which names
    // shared memory, UDPv4 and UDPv6 only.
    static std::string UDPv4_WAN_ALIAS;
    // Matches TransportBuiltinMask::udpv6(), which selects the transport by bit instead of by
    // name.
    static std::string UDPv6_ALIAS;

    TransportBuiltin() = default;
    // Explicit, because a number already converts to a mask by itself; the policy still has to be
    // asked for by name. The mask given replaces the default rather than adding to it, so passing
    // udpv6() alone drops UDPv4 and shared memory.
    explicit TransportBuiltin(const TransportBuiltinMask &mask) { this->mask(mask); }
    // The 8 is the number of bits that are read back. A policy set from
    // TransportBuiltinMask::all() therefore returns a mask of at most 8 bits, which does not
    // compare equal to the 32-bit all() it was given.
    ZUV_NATIVE_MASK(TransportBuiltin, mask, TransportBuiltinMask, 8)
};

using TransportMulticastMappingFunctionAdapter =
    RecordAdapter<DDS_TransportMulticastMappingFunction_t, DDS_TransportMulticastMappingFunction_t_initialize,
                  DDS_TransportMulticastMappingFunction_t_finalize, DDS_TransportMulticastMappingFunction_t_copy,
                  zuv::core::detail::mapping_function_equal>;

// The library that holds a multicast mapping function, and its name.
class TransportMulticastMappingFunction : public NativeValue<TransportMulticastMappingFunctionAdapter> {
public:
    TransportMulticastMappingFunction() = default;
    // Both arguments are strings, so the compiler does not notice if they are swapped: the library
    // comes first, then the function's name.
    TransportMulticastMappingFunction(const std::string &dll, const std::string &function_name) {
        // Goes through set_up like the other constructors whose adapter has a finalize function.
        // The setters return the object, so the two calls chain.
        set_up([&](DDS_TransportMulticastMappingFunction_t &) { this->dll(dll).function_name(function_name); });
    }
    ZUV_NATIVE_STRING(TransportMulticastMappingFunction, dll)
    ZUV_NATIVE_STRING(TransportMulticastMappingFunction, function_name)
};

using MulticastMappingAdapter =
    RecordAdapter<DDS_TransportMulticastMapping_t, DDS_TransportMulticastMapping_t_initialize,
                  DDS_TransportMulticastMapping_t_finalize, DDS_TransportMulticastMapping_t_copy,
                  zuv::core::detail::multicast_mapping_equal>;

// Ties a set of multicast addresses to the topics that an expression selects, and names the
// function that does the mapping. It is one element of the list held by TransportMulticastMapping.
class MulticastMapping : public NativeValue<MulticastMappingAdapter> {
public:
    MulticastMapping() = default;
    // The first two arguments are both strings and easy to swap: addresses come before the topic
    // expression. The mapping function has no default argument, so a caller without one passes a
    // default-constructed TransportMulticastMappingFunction.
    MulticastMapping(const std::string &addresses, const std::string &topic_expression,
                     const TransportMulticastMappingFunction &mapping_function) {
        // The nested mapping function is set together with the strings, so the constructor
        // replaces all three fields in one step.
        set_up([&](DDS_TransportMulticastMapping_t &) {
            this->addresses(addresses).topic_expression(topic_expression).mapping_function(mapping_function);
        });
    }
    ZUV_NATIVE_STRING(MulticastMapping, addresses)
    ZUV_NATIVE_STRING(MulticastMapping, topic_expression)
    ZUV_NATIVE_RECORD(MulticastMapping, mapping_function, TransportMulticastMappingFunction)
};

using TransportMulticastMappingAdapter =
    RecordAdapter<DDS_TransportMulticastMappingQosPolicy, DDS_TransportMulticastMappingQosPolicy_initialize,
                  DDS_TransportMulticastMappingQosPolicy_finalize, DDS_TransportMulticastMappingQosPolicy_copy,
                  DDS_TransportMulticastMappingQosPolicy_equals>;

// The policy is a list of MulticastMapping objects. Its accessors are declared by hand instead of
// through a macro, since they convert between a vector of classes and the C record.
class TransportMulticastMapping : public NativeValue<TransportMulticastMappingAdapter> {
public:
    TransportMulticastMapping() = default;
    // Explicit, so that a vector of mappings does not turn into a whole policy unasked, for
    // example in a function call.
    explicit TransportMulticastMapping(const std::vector<MulticastMapping> &mappings) {
        set_up([&](DDS_TransportMulticastMappingQosPolicy &) { this->mappings(mappings); });
    }
    // Returns a vector of its own, so changes to it do not reach the policy.
    std::vector<MulticastMapping> mappings() const;
    // Takes the whole list. To add one mapping, read the vector, append to it and pass it back;
    // the result is the policy itself, so the call can be chained.
    TransportMulticastMapping &mappings(const std::vector<MulticastMapping> &mappings);
};

// ---- Protocol, system limits, user objects ---------------------------------------------------

using DomainParticipantProtocolAdapter =
    RecordAdapter<DDS_DomainParticipantProtocolQosPolicy, DDS_DomainParticipantProtocolQosPolicy_get_default, nullptr,
                  nullptr, DDS_DomainParticipantProtocolQosPolicy_equals>;

// Holds a single flag, and so needs no finalize or copy function in its adapter.
class DomainParticipantProtocol : public NativeValue<DomainParticipantProtocolAdapter> {
public:
    DomainParticipantProtocol() = default;
    ZUV_NATIVE_BOOL(DomainParticipantProtocol, vendor_specific_entity)
};

using SystemResourceLimitsAdapter =
    RecordAdapter<DDS_SystemResourceLimitsQosPolicy, DDS_SystemResourceLimitsQosPolicy_get_default, nullptr,
                  DDS_SystemResourceLimitsQosPolicy_copy, DDS_SystemResourceLimitsQosPolicy_equals>;

// 261120 objects per thread at most, 1024 at first.
class SystemResourceLimits : public NativeValue<SystemResourceLimitsAdapter> {
public:
    // Gives the values that SystemResourceLimits(261120, 1024) would set explicitly.
    SystemResourceLimits() = default;
    // The maximum comes before the initial count. Both are int32_t, so SystemResourceLimits(1024,
    // 261120) compiles but starts above its own ceiling.
    SystemResourceLimits(int32_t max_objects_per_thread, int32_t initial_objects_per_thread) {
        this->max_objects_per_thread(max_objects_per_thread).initial_objects_per_thread(initial_objects_per_thread);
    }
    // Each setter touches only its own field. When lowering the maximum below the present initial
    // count, lower that count as well.
    ZUV_NATIVE_INT(SystemResourceLimits, max_objects_per_thread)
    ZUV_NATIVE_INT(SystemResourceLimits, initial_objects_per_thread)
};

// The factory's logging policy: its strings are owned and copied.
using LoggingAdapter =
    RecordAdapter<DDS_LoggingQosPolicy, DDS_LoggingQosPolicy_initialize, DDS_LoggingQosPolicy_finalize,
                  DDS_LoggingQosPolicy_copy, DDS_LoggingQosPolicy_equals>;

using UserObjectAdapter = RecordAdapter<DDS_UserObjectQosPolicy, zuv::core::detail::initialize_user_object, nullptr,
                                        nullptr, DDS_UserObjectQosPolicy_equals>;

// Each kind of object has its own size and alignment, so an application reserves space only for
// the kinds it attaches data to. The constructor taking both values in UserObjectSettings makes an
// entry in one expression.
class UserObject : public NativeValue<UserObjectAdapter> {
public:
    UserObject() = default;
    // Setting participant_user_object(UserObjectSettings(24, 8)) on a fresh policy changes that
    // entry alone; the other ten keep size 0 and alignment 8.
    ZUV_NATIVE_RECORD(UserObject, participant_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, topic_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, content_filtered_topic_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, publisher_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, data_writer_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, subscriber_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, data_reader_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, read_condition_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, query_condition_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, index_condition_user_object, UserObjectSettings)
    ZUV_NATIVE_RECORD(UserObject, flow_controller_user_object, UserObjectSettings)
};

}  // namespace policy
}  // namespace core
}  // namespace zuv

#endif
