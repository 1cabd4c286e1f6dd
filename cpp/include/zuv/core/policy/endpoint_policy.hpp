// The extension policies of writers, readers, publishers, subscribers and
// topics, and the settings records nested in them.  Each class is its C
// record and nothing else: default construction is the record's C default,
// copies are deep C copies, equality the C equality.
#ifndef ZUV_CORE_POLICY_ENDPOINT_POLICY_HPP
#define ZUV_CORE_POLICY_ENDPOINT_POLICY_HPP

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/duration.hpp"
#include "dds/core/policy/policy_kind.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/allocation_settings.hpp"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/guid.hpp"
#include "zuv/core/native_value.hpp"
#include "zuv/core/optional_value.hpp"
#include "zuv/core/policy/extension_policy_kind.hpp"
#include "zuv/core/sequence_number.hpp"
#include "zuv/core/thread_settings.hpp"

namespace zuv {
namespace core {

namespace detail {
// Alive instances kept, empty disposed and no-writer instances removed.
inline void initialize_instance_replacement_settings(DDS_DataReaderResourceLimitsInstanceReplacementSettings *self) {
    // Each of the three fields gets its own assignment, and they are the same three the wrapper
    // class exposes. Nothing else in the record is touched, so a field added to the C struct needs
    // a value here too, or it keeps whatever it held before the call.
    self->alive_instance_removal = DDS_NO_INSTANCE_REMOVAL;
    self->disposed_instance_removal = DDS_EMPTY_INSTANCE_REMOVAL;
    self->no_writers_instance_removal = DDS_EMPTY_INSTANCE_REMOVAL;
}
// Consistency checks of shared-memory references on.
inline void initialize_transfer_mode(DDS_DataWriterTransferModeQosPolicy *self) {
    // The flag is written through the outer policy record.
    // DataWriterShmemRefTransferModeSettingsAdapter::initialize gives the same flag the same value
    // for the record on its own, so the two have to change together; otherwise a default nested
    // record and a default standalone one would compare unequal.
    self->shmem_ref_settings.enable_data_consistency_check = 1;
}
// Properties compared strictly: the same entries, flags included, in the
// same order.
inline DDS_Boolean property_equal(const DDS_PropertyQosPolicy *left, const DDS_PropertyQosPolicy *right) {
    // The C comparison takes a third argument, while the equality slot of RecordAdapter is
    // otherwise filled with functions of two record pointers, so this wrapper fixes that argument
    // at 0. With it the list a=1, b=2 differs from b=2, a=1, although both hold the same pairs.
    return DDS_PropertyQosPolicy_equals(left, right, 0);
}
}  // namespace detail

// ---- Settings records ------------------------------------------------------------

using DataReaderResourceLimitsInstanceReplacementSettingsAdapter =
    RecordAdapter<DDS_DataReaderResourceLimitsInstanceReplacementSettings,
                  zuv::core::detail::initialize_instance_replacement_settings, nullptr, nullptr,
                  DDS_DataReaderResourceLimitsInstanceReplacementSettings_equals>;

// DataReaderResourceLimits hands out its nested C record as a reference to this class by
// reinterpret_cast. That works only while an object of this class has exactly the layout of the C
// record, so no data member and no virtual function may be added here.
class DataReaderResourceLimitsInstanceReplacementSettings
    : public NativeValue<DataReaderResourceLimitsInstanceReplacementSettingsAdapter> {
public:
    // Alive instances kept, empty disposed and no-writer instances removed.
    DataReaderResourceLimitsInstanceReplacementSettings() = default;
    // The base class has already filled the record with its defaults when the body runs, and the
    // body then overwrites all three fields. The parameters share one type, so swapped arguments
    // still compile: the order is alive, disposed, no writers.
    DataReaderResourceLimitsInstanceReplacementSettings(policy::DataReaderInstanceRemovalKind alive,
                                                        policy::DataReaderInstanceRemovalKind disposed,
                                                        policy::DataReaderInstanceRemovalKind no_writers) {
        // Each setter returns the object, which is what lets the three calls run as one chain.
        alive_instance_removal(alive).disposed_instance_removal(disposed).no_writers_instance_removal(no_writers);
    }
    // The macro arguments are the class, the field, the C++ kind and the C enum. The field name
    // serves both as the member of the C record and as the name of the accessor, so it must be
    // spelled as in the C struct.
    ZUV_NATIVE_KIND(DataReaderResourceLimitsInstanceReplacementSettings, alive_instance_removal,
                    policy::DataReaderInstanceRemovalKind, DDS_DataReaderInstanceRemovalKind)
    ZUV_NATIVE_KIND(DataReaderResourceLimitsInstanceReplacementSettings, disposed_instance_removal,
                    policy::DataReaderInstanceRemovalKind, DDS_DataReaderInstanceRemovalKind)
    ZUV_NATIVE_KIND(DataReaderResourceLimitsInstanceReplacementSettings, no_writers_instance_removal,
                    policy::DataReaderInstanceRemovalKind, DDS_DataReaderInstanceRemovalKind)
};

using RtpsReliableReaderProtocolAdapter =
    RecordAdapter<DDS_RtpsReliableReaderProtocol_t, DDS_RtpsReliableReaderProtocol_get_default, nullptr,
                  DDS_RtpsReliableReaderProtocol_copy, DDS_RtpsReliableReaderProtocol_equals>;

// The exposed fields are durations and integers, which own no memory, so the adapter passes
// nullptr where others name a finalize function. A field that owns memory would need one.
class RtpsReliableReaderProtocol : public NativeValue<RtpsReliableReaderProtocolAdapter> {
public:
    RtpsReliableReaderProtocol() = default;
    // Minimum and maximum are separate fields that bound one delay. Raising the minimum alone can
    // put it above the maximum, so move both when the range shifts, for example from 0 to 500 ms
    // up to 1 to 2 s.
    ZUV_NATIVE_DURATION(RtpsReliableReaderProtocol, min_heartbeat_response_delay)
    ZUV_NATIVE_DURATION(RtpsReliableReaderProtocol, max_heartbeat_response_delay)
    ZUV_NATIVE_DURATION(RtpsReliableReaderProtocol, heartbeat_suppression_duration)
    ZUV_NATIVE_DURATION(RtpsReliableReaderProtocol, nack_period)
    ZUV_NATIVE_INT(RtpsReliableReaderProtocol, receive_window_size)
    ZUV_NATIVE_DURATION(RtpsReliableReaderProtocol, round_trip_time)
    ZUV_NATIVE_DURATION(RtpsReliableReaderProtocol, app_ack_period)
    ZUV_NATIVE_INT(RtpsReliableReaderProtocol, samples_per_app_ack)
};

// Written out by hand instead of as a RecordAdapter instance, but with the same parts: the C type,
// its initial value, its release, its copy and its equality. The function names have to stay as
// they are, because NativeValue is given this struct in the place of a RecordAdapter.
struct DataWriterShmemRefTransferModeSettingsAdapter {
    using native_type = DDS_DataWriterShmemRefTransferModeSettings;
    // Must agree with initialize_transfer_mode, which sets this same flag inside the whole
    // transfer mode policy.
    static void initialize(native_type &n) { n.enable_data_consistency_check = 1; }
    // Empty because the record holds a plain flag and there is nothing to release.
    static void finalize(native_type &) {}
    // Struct assignment is a full copy here, since the flag is held by value. A pointer or
    // sequence added to the record would end up shared between both copies and would need a real
    // copy function.
    static void copy(native_type &to, const native_type &from) { to = from; }
    static bool equals(const native_type &a, const native_type &b) {
        // The C function returns its own boolean type, and the comparison with 0 turns any nonzero
        // answer into true.
        return DDS_DataWriterShmemRefTransferModeSettings_equals(&a, &b) != 0;
    }
};

class DataWriterShmemRefTransferModeSettings : public NativeValue<DataWriterShmemRefTransferModeSettingsAdapter> {
public:
    DataWriterShmemRefTransferModeSettings() = default;
    // Marked explicit so that a bare bool is not silently converted into a settings record.
    explicit DataWriterShmemRefTransferModeSettings(bool enable_data_consistency_check) {
        // The parameter has the same name as the setter and hides it, so the call has to go
        // through this.
        this->enable_data_consistency_check(enable_data_consistency_check);
    }
    ZUV_NATIVE_BOOL(DataWriterShmemRefTransferModeSettings, enable_data_consistency_check)
};

using EndpointGroupAdapter =
    RecordAdapter<DDS_EndpointGroup_t, DDS_EndpointGroup_t_initialize, DDS_EndpointGroup_t_finalize,
                  DDS_EndpointGroup_t_copy, DDS_EndpointGroup_t_equals>;

// A role whose matched endpoints a writer waits for, and how many of them.
class EndpointGroup : public NativeValue<EndpointGroupAdapter> {
public:
    EndpointGroup() = default;
    // Both fields are filled inside one callback given to set_up, which passes it the C record.
    // The role name goes through to_native because the record holds a C string, while the count is
    // assigned as given.
    EndpointGroup(const std::string &role_name, int32_t quorum_count) {
        set_up([&](DDS_EndpointGroup_t &n) {
            native_conversions::to_native(n.role_name, role_name);
            n.quorum_count = quorum_count;
        });
    }
    ZUV_NATIVE_STRING(EndpointGroup, role_name)
    ZUV_NATIVE_INT(EndpointGroup, quorum_count)
};

using TransportUnicastSettingsAdapter =
    RecordAdapter<DDS_TransportUnicastSettings_t, DDS_TransportUnicastSettings_t_initialize,
                  DDS_TransportUnicastSettings_t_finalize, DDS_TransportUnicastSettings_t_copy,
                  DDS_TransportUnicastSettings_t_equals>;

class TransportUnicastSettings : public NativeValue<TransportUnicastSettingsAdapter> {
public:
    TransportUnicastSettings() = default;
    // The transport names are converted from a vector of strings into the C sequence by to_native;
    // the port is a plain integer and is assigned directly. Both steps run inside set_up, on the
    // record it passes in.
    TransportUnicastSettings(const std::vector<std::string> &transports, int32_t receive_port) {
        set_up([&](DDS_TransportUnicastSettings_t &n) {
            native_conversions::to_native(n.transports, transports);
            n.receive_port = receive_port;
        });
    }
    ZUV_NATIVE_STRING_LIST(TransportUnicastSettings, transports)
    ZUV_NATIVE_INT(TransportUnicastSettings, receive_port)
};

using TransportMulticastSettingsAdapter =
    RecordAdapter<DDS_TransportMulticastSettings_t, DDS_TransportMulticastSettings_t_initialize,
                  DDS_TransportMulticastSettings_t_finalize, DDS_TransportMulticastSettings_t_copy,
                  DDS_TransportMulticastSettings_t_equals>;

class TransportMulticastSettings : public NativeValue<TransportMulticastSettingsAdapter> {
public:
    TransportMulticastSettings() = default;
    // Two strings-based fields and one integer are filled in a single set_up callback. The
    // argument order follows the accessors below: transports, receive address, receive port.
    TransportMulticastSettings(const std::vector<std::string> &transports, const std::string &receive_address,
                               int32_t receive_port) {
        set_up([&](DDS_TransportMulticastSettings_t &n) {
            native_conversions::to_native(n.transports, transports);
            native_conversions::to_native(n.receive_address, receive_address);
            n.receive_port = receive_port;
        });
    }
    ZUV_NATIVE_STRING_LIST(TransportMulticastSettings, transports)
    ZUV_NATIVE_STRING(TransportMulticastSettings, receive_address)
    ZUV_NATIVE_INT(TransportMulticastSettings, receive_port)
};

using ChannelSettingsAdapter =
    RecordAdapter<DDS_ChannelSettings_t, DDS_ChannelSettings_t_initialize, DDS_ChannelSettings_t_finalize,
                  DDS_ChannelSettings_t_copy, DDS_ChannelSettings_t_equals>;

class ChannelSettings : public NativeValue<ChannelSettingsAdapter> {
public:
    ChannelSettings() = default;
    // Takes the multicast settings as wrapper objects, though the C record keeps them as C
    // records, so the list needs a conversion element by element, as in the multicast_settings
    // setter.
    ChannelSettings(const std::vector<TransportMulticastSettings> &multicast_settings,
                    const std::string &filter_expression, int32_t priority);
    // Returned by value, so the vector and its elements are separate from the channel. To change
    // one element, read the list, edit it and pass the whole list to the setter; editing the
    // returned vector alone leaves the channel as it was.
    std::vector<TransportMulticastSettings> multicast_settings() const;
    ChannelSettings &multicast_settings(const std::vector<TransportMulticastSettings> &settings);
    ZUV_NATIVE_STRING(ChannelSettings, filter_expression)
    ZUV_NATIVE_INT(ChannelSettings, priority)
};

// Two locators are the same address when kind, port and the 16 octets
// agree; the encapsulations a locator lists do not make it another one.
struct LocatorAdapter : RecordAdapter<DDS_Locator_t, DDS_Locator_t_initialize, DDS_Locator_t_finalize,
                                      DDS_Locator_t_copy, DDS_Locator_t_equals> {
    // Hides the equals inherited from RecordAdapter, which would call DDS_Locator_t_equals. There
    // is no virtual dispatch: the rule applies where equals is looked up through LocatorAdapter,
    // which is the type Locator passes to NativeValue. Two locators with kind 1, port 7400 and the
    // same octets are equal here even if one lists an extra encapsulation.
    static bool equals(const DDS_Locator_t &a, const DDS_Locator_t &b) {
        // The address is an array member of the record, so sizeof gives the size of all its octets
        // and memcmp covers the whole address. With a pointer member it would compare just the
        // first few bytes.
        return a.kind == b.kind && a.port == b.port && std::memcmp(a.address, b.address, sizeof a.address) == 0;
    }
};

// A transport address: kind, port and 16 address octets.  A default
// locator has the invalid kind, -1.
class Locator : public NativeValue<LocatorAdapter> {
public:
    Locator() = default;
    // A vector longer than 16 octets makes the address setter throw, and the exception then leaves
    // this constructor. A shorter one is accepted: four octets fill positions 0 to 3, and
    // positions 4 to 15 keep the values set by DDS_Locator_t_initialize. To place octets at the
    // end of the address, pass all 16.
    Locator(int32_t kind, uint32_t port, const std::vector<uint8_t> &address) {
        // The callback ignores its record parameter because the setters work on the record of this
        // object. They are called through this since the parameters hide the setter names.
        set_up([&](DDS_Locator_t &) { this->kind(kind).port(port).address(address); });
    }
    ZUV_NATIVE_INT(Locator, kind)
    ZUV_NATIVE_UINT(Locator, port)
    // The 16 octets.
    std::vector<uint8_t> address() const {
        // Copies the full array, zero octets included, so the result has the same length for each
        // locator. Passing it back to the setter therefore restores the complete address and
        // leaves no octet from the previous one.
        return std::vector<uint8_t>(native_.address, native_.address + DDS_LOCATOR_ADDRESS_LENGTH_MAX);
    }
    // The octets replace the first ones, the others are kept;
    // InvalidArgumentError "address too long" above 16 octets.
    Locator &address(const std::vector<uint8_t> &octets);
};

using LocatorFilterElementAdapter =
    RecordAdapter<DDS_LocatorFilter_t, DDS_LocatorFilter_t_initialize, DDS_LocatorFilter_t_finalize,
                  DDS_LocatorFilter_t_copy, DDS_LocatorFilter_t_equals>;

// Equality of an element is decided by DDS_LocatorFilter_t_equals on the C record. The looser rule
// in LocatorAdapter::equals applies to comparing Locator objects and does not reach into this
// comparison.
class LocatorFilterElement : public NativeValue<LocatorFilterElementAdapter> {
public:
    LocatorFilterElement() = default;
    // The filter expression comes first and the locators second, the reverse of the order in which
    // the accessors are declared below.
    LocatorFilterElement(const std::string &filter_expression, const std::vector<Locator> &locators);
    // The locators come back as a new vector of Locator objects. Changes to it reach the element
    // only when the vector is passed to the setter.
    std::vector<Locator> locators() const;
    LocatorFilterElement &locators(const std::vector<Locator> &locators);
    ZUV_NATIVE_STRING(LocatorFilterElement, filter_expression)
};

namespace policy {

// ---- Resource limits -------------------------------------------------------------

using DataWriterResourceLimitsAdapter =
    RecordAdapter<DDS_DataWriterResourceLimitsQosPolicy, DDS_DataWriterResourceLimitsQosPolicy_get_default, nullptr,
                  nullptr, DDS_DataWriterResourceLimitsQosPolicy_equals>;

// Fields named initial_ pair with the max_ field of the same resource, such as initial_batches
// with max_batches. An initial count above its maximum asks for more than the policy allows, so
// lower both together: going from 32 and 64 to a maximum of 16 means bringing the initial value
// down to 16 or less as well.
class DataWriterResourceLimits : public NativeValue<DataWriterResourceLimitsAdapter> {
public:
    DataWriterResourceLimits() = default;
    ZUV_NATIVE_INT(DataWriterResourceLimits, initial_concurrent_blocking_threads)
    ZUV_NATIVE_INT(DataWriterResourceLimits, max_concurrent_blocking_threads)
    ZUV_NATIVE_INT(DataWriterResourceLimits, max_remote_reader_filters)
    ZUV_NATIVE_INT(DataWriterResourceLimits, initial_batches)
    ZUV_NATIVE_INT(DataWriterResourceLimits, max_batches)
    ZUV_NATIVE_INT(DataWriterResourceLimits, cookie_max_length)
    ZUV_NATIVE_KIND(DataWriterResourceLimits, instance_replacement, DataWriterResourceLimitsInstanceReplacementKind,
                    DDS_DataWriterResourceLimitsInstanceReplacementKind)
    ZUV_NATIVE_BOOL(DataWriterResourceLimits, replace_empty_instances)
    ZUV_NATIVE_BOOL(DataWriterResourceLimits, autoregister_instances)
    ZUV_NATIVE_INT(DataWriterResourceLimits, initial_virtual_writers)
    ZUV_NATIVE_INT(DataWriterResourceLimits, max_virtual_writers)
    ZUV_NATIVE_INT(DataWriterResourceLimits, max_remote_readers)
    ZUV_NATIVE_INT(DataWriterResourceLimits, max_app_ack_remote_readers)
    ZUV_NATIVE_INT(DataWriterResourceLimits, initial_active_topic_queries)
    ZUV_NATIVE_INT(DataWriterResourceLimits, max_active_topic_queries)
    const AllocationSettings &writer_loaned_sample_allocation() const {
        // Views the nested C record as an AllocationSettings without copying it. The cast depends
        // on AllocationSettings being its C record and nothing else; an extra data member or a
        // virtual function there would make this read the wrong bytes.
        return reinterpret_cast<const AllocationSettings &>(native_.writer_loaned_sample_allocation);
    }
    // The reference points into this policy, so setters called on it change the policy at once and
    // no write back is needed. It must not be used after the policy is destroyed; copy the
    // settings if they have to last longer.
    AllocationSettings &writer_loaned_sample_allocation() {
        return reinterpret_cast<AllocationSettings &>(native_.writer_loaned_sample_allocation);
    }
    ZUV_NATIVE_BOOL(DataWriterResourceLimits, initialize_writer_loaned_sample)
};

using DataReaderResourceLimitsAdapter =
    RecordAdapter<DDS_DataReaderResourceLimitsQosPolicy, DDS_DataReaderResourceLimitsQosPolicy_get_default, nullptr,
                  nullptr, DDS_DataReaderResourceLimitsQosPolicy_equals>;

// Apart from its integers, flags and durations, the policy contains two nested records, which are
// reached by reference through the accessors further down. The adapter names neither a finalize
// nor a copy function, so a field that owns memory could not be added without supplying both.
class DataReaderResourceLimits : public NativeValue<DataReaderResourceLimitsAdapter> {
public:
    DataReaderResourceLimits() = default;
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_remote_writers)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_remote_writers_per_instance)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_samples_per_remote_writer)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_infos)
    ZUV_NATIVE_INT(DataReaderResourceLimits, initial_remote_writers)
    ZUV_NATIVE_INT(DataReaderResourceLimits, initial_remote_writers_per_instance)
    ZUV_NATIVE_INT(DataReaderResourceLimits, initial_infos)
    ZUV_NATIVE_INT(DataReaderResourceLimits, initial_outstanding_reads)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_outstanding_reads)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_samples_per_read)
    ZUV_NATIVE_BOOL(DataReaderResourceLimits, disable_fragmentation_support)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_fragmented_samples)
    ZUV_NATIVE_INT(DataReaderResourceLimits, initial_fragmented_samples)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_fragmented_samples_per_remote_writer)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_fragments_per_sample)
    ZUV_NATIVE_BOOL(DataReaderResourceLimits, dynamically_allocate_fragmented_samples)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_total_instances)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_remote_virtual_writers)
    ZUV_NATIVE_INT(DataReaderResourceLimits, initial_remote_virtual_writers)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_remote_virtual_writers_per_instance)
    ZUV_NATIVE_INT(DataReaderResourceLimits, initial_remote_virtual_writers_per_instance)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_remote_writers_per_sample)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_query_condition_filters)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_app_ack_response_length)
    ZUV_NATIVE_BOOL(DataReaderResourceLimits, keep_minimum_state_for_instances)
    ZUV_NATIVE_INT(DataReaderResourceLimits, initial_topic_queries)
    ZUV_NATIVE_INT(DataReaderResourceLimits, max_topic_queries)
    const AllocationSettings &shmem_ref_transfer_mode_attached_segment_allocation() const {
        // Same in-place view as writer_loaned_sample_allocation in the writer limits: the
        // read-only form lets a const policy be inspected without copying the nested record.
        return reinterpret_cast<const AllocationSettings &>(
            native_.shmem_ref_transfer_mode_attached_segment_allocation);
    }
    // Writing through this reference edits the policy itself. Assigning a complete
    // AllocationSettings to it replaces the nested record in place.
    AllocationSettings &shmem_ref_transfer_mode_attached_segment_allocation() {
        return reinterpret_cast<AllocationSettings &>(native_.shmem_ref_transfer_mode_attached_segment_allocation);
    }
    const DataReaderResourceLimitsInstanceReplacementSettings &instance_replacement() const {
        // The cast relies on DataReaderResourceLimitsInstanceReplacementSettings having the same
        // layout as the C field. Storing the result in a plain object rather than a reference
        // takes a copy that no longer follows the policy.
        return reinterpret_cast<const DataReaderResourceLimitsInstanceReplacementSettings &>(
            native_.instance_replacement);
    }
    // Allows a single rule to be changed in place, as in
    // limits.instance_replacement().alive_instance_removal(kind), while the other two keep their
    // values.
    DataReaderResourceLimitsInstanceReplacementSettings &instance_replacement() {
        return reinterpret_cast<DataReaderResourceLimitsInstanceReplacementSettings &>(native_.instance_replacement);
    }
    ZUV_NATIVE_DURATION(DataReaderResourceLimits, autopurge_remote_not_alive_writer_delay)
    ZUV_NATIVE_DURATION(DataReaderResourceLimits, autopurge_remote_virtual_writer_delay)
};

// ---- Protocols ----------------------------------------------------------------------

using RtpsReliableWriterProtocolAdapter =
    RecordAdapter<DDS_RtpsReliableWriterProtocol_t, DDS_RtpsReliableWriterProtocol_get_default, nullptr,
                  DDS_RtpsReliableWriterProtocol_copy, DDS_RtpsReliableWriterProtocol_equals>;

// Counterpart of RtpsReliableReaderProtocol on the writer side. It is embedded in
// DataWriterProtocol as rtps_reliable_writer, so its settings reach a writer as part of that
// policy.
class RtpsReliableWriterProtocol : public NativeValue<RtpsReliableWriterProtocolAdapter> {
public:
    RtpsReliableWriterProtocol() = default;
    // The two watermarks form a band on the count of unacknowledged samples: reaching the high one
    // switches the writer to the fast heartbeat period, and falling back to the low one returns it
    // to the normal period. The low mark must therefore not lie above the high one. With 10 and 50
    // the fast rate starts at 50 and lasts until the count is down to 10.
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, low_watermark)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, high_watermark)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, heartbeat_period)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, fast_heartbeat_period)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, late_joiner_heartbeat_period)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, virtual_heartbeat_period)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, samples_per_virtual_heartbeat)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, max_heartbeat_retries)
    ZUV_NATIVE_BOOL(RtpsReliableWriterProtocol, inactivate_nonprogressing_readers)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, heartbeats_per_max_samples)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, min_nack_response_delay)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, max_nack_response_delay)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, nack_suppression_duration)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, max_bytes_per_nack_response)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, disable_positive_acks_min_sample_keep_duration)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, disable_positive_acks_max_sample_keep_duration)
    ZUV_NATIVE_BOOL(RtpsReliableWriterProtocol, disable_positive_acks_enable_adaptive_sample_keep_duration)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, disable_positive_acks_decrease_sample_keep_duration_factor)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, disable_positive_acks_increase_sample_keep_duration_factor)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, min_send_window_size)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, max_send_window_size)
    ZUV_NATIVE_DURATION(RtpsReliableWriterProtocol, send_window_update_period)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, send_window_increase_factor)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, send_window_decrease_factor)
    ZUV_NATIVE_BOOL(RtpsReliableWriterProtocol, enable_multicast_periodic_heartbeat)
    ZUV_NATIVE_INT(RtpsReliableWriterProtocol, multicast_resend_threshold)
    ZUV_NATIVE_BOOL(RtpsReliableWriterProtocol, disable_repair_piggyback_heartbeat)
};

using DataWriterProtocolAdapter =
    RecordAdapter<DDS_DataWriterProtocolQosPolicy, DDS_DataWriterProtocolQosPolicy_get_default,
                  DDS_DataWriterProtocolQosPolicy_finalize, nullptr, DDS_DataWriterProtocolQosPolicy_equals>;

// Combines plain flags and an object id with three fields that have C++ types of their own: a
// GUID, a sequence number and the nested reliability record. The GUID and the sequence number are
// exchanged by value.
class DataWriterProtocol : public NativeValue<DataWriterProtocolAdapter> {
public:
    DataWriterProtocol() = default;
    Guid virtual_guid() const { return Guid(native_.virtual_guid); }
    // Copies the GUID into the record with the C function, so the argument need not outlive the
    // call. Since virtual_guid() returns a separate Guid, changing that object has no effect until
    // it is passed in here.
    DataWriterProtocol &virtual_guid(const Guid &guid) {
        DDS_GUID_copy(&native_.virtual_guid, &guid.native());
        return *this;
    }
    ZUV_NATIVE_UINT(DataWriterProtocol, rtps_object_id)
    ZUV_NATIVE_BOOL(DataWriterProtocol, push_on_write)
    ZUV_NATIVE_BOOL(DataWriterProtocol, disable_positive_acks)
    ZUV_NATIVE_BOOL(DataWriterProtocol, disable_inline_keyhash)
    ZUV_NATIVE_BOOL(DataWriterProtocol, serialize_key_with_dispose)
    ZUV_NATIVE_BOOL(DataWriterProtocol, propagate_app_ack_with_no_response)
    ZUV_NATIVE_RECORD(DataWriterProtocol, rtps_reliable_writer, RtpsReliableWriterProtocol)
    SequenceNumber initial_virtual_sequence_number() { return SequenceNumber(native_.initial_virtual_sequence_number); }
    // Stores the C form of the number by struct assignment and returns the policy for chaining.
    // The getter builds a new SequenceNumber from the field, so incrementing its result does not
    // move the policy's starting number.
    DataWriterProtocol &initial_virtual_sequence_number(const SequenceNumber &sn) {
        native_.initial_virtual_sequence_number = sn.native();
        return *this;
    }
};

using DataReaderProtocolAdapter =
    RecordAdapter<DDS_DataReaderProtocolQosPolicy, DDS_DataReaderProtocolQosPolicy_get_default,
                  DDS_DataReaderProtocolQosPolicy_finalize, nullptr, DDS_DataReaderProtocolQosPolicy_equals>;

// Mirrors DataWriterProtocol for the receiving side, with the nested record of type
// RtpsReliableReaderProtocol. Some flags exist on both sides, such as disable_positive_acks, and
// setting one here does nothing to the writer's policy object.
class DataReaderProtocol : public NativeValue<DataReaderProtocolAdapter> {
public:
    DataReaderProtocol() = default;
    Guid virtual_guid() const { return Guid(native_.virtual_guid); }
    // As on the writer side, the value is copied into the record and the policy keeps no link to
    // the argument.
    DataReaderProtocol &virtual_guid(const Guid &guid) {
        DDS_GUID_copy(&native_.virtual_guid, &guid.native());
        return *this;
    }
    ZUV_NATIVE_UINT(DataReaderProtocol, rtps_object_id)
    ZUV_NATIVE_BOOL(DataReaderProtocol, expects_inline_qos)
    ZUV_NATIVE_BOOL(DataReaderProtocol, disable_positive_acks)
    ZUV_NATIVE_BOOL(DataReaderProtocol, propagate_dispose_of_unregistered_instances)
    ZUV_NATIVE_BOOL(DataReaderProtocol, propagate_unregister_of_disposed_instances)
    ZUV_NATIVE_RECORD(DataReaderProtocol, rtps_reliable_reader, RtpsReliableReaderProtocol)
};

// Produces an adapter alias and a class for a policy whose sole accessor is
// vendor_specific_entity. The C function names are built by pasting _get_default, _finalize and
// _equals onto RECORD, so RECORD must be the bare type name and all three functions must exist.
// The text ends without a semicolon, which the line using the macro supplies. The macro is
// undefined after its last use to keep it out of files that include this header.
#define ZUV_VENDOR_FLAG_POLICY(NAME, RECORD)                                                                        \
    using NAME##Adapter = RecordAdapter<RECORD, RECORD##_get_default, RECORD##_finalize, nullptr, RECORD##_equals>; \
    class NAME : public NativeValue<NAME##Adapter> {                                                                \
    public:                                                                                                         \
        NAME() = default;                                                                                           \
        ZUV_NATIVE_BOOL(NAME, vendor_specific_entity)                                                               \
    }

// Expands to PublisherProtocolAdapter and PublisherProtocol, with
// DDS_PublisherProtocolQosPolicy_get_default providing the defaults.
ZUV_VENDOR_FLAG_POLICY(PublisherProtocol, DDS_PublisherProtocolQosPolicy);
// A separate type from PublisherProtocol despite the same shape, so one cannot be passed where the
// other is expected.
ZUV_VENDOR_FLAG_POLICY(SubscriberProtocol, DDS_SubscriberProtocolQosPolicy);
// The topic variant takes its defaults and its equality from the DDS_TopicProtocolQosPolicy
// functions, independently of the two above.
ZUV_VENDOR_FLAG_POLICY(TopicProtocol, DDS_TopicProtocolQosPolicy);

#undef ZUV_VENDOR_FLAG_POLICY

// ---- Publication behaviour ------------------------------------------------------------

using PublishModeAdapter =
    RecordAdapter<DDS_PublishModeQosPolicy, DDS_PublishModeQosPolicy_initialize, DDS_PublishModeQosPolicy_finalize,
                  DDS_PublishModeQosPolicy_copy, DDS_PublishModeQosPolicy_equals>;

// Synchronous through the default flow controller, priority 0, by default.
class PublishMode : public NativeValue<PublishModeAdapter> {
public:
    PublishMode() = default;
    ZUV_NATIVE_KIND(PublishMode, kind, PublishModeKind, DDS_PublishModeQosPolicyKind)
    std::string flow_controller_name() const { return zuv::core::detail::string_of(native_.flow_controller_name); }
    // The old name is released first (a built-in name is never freed).
    PublishMode &flow_controller_name(const std::string &name);
    ZUV_NATIVE_INT(PublishMode, priority)

    static PublishMode Synchronous() { return PublishMode(); }
    // Starts from the defaults and changes the kind alone, so the flow controller and the priority
    // stay at their default values. The setter returns a reference to the temporary, and returning
    // by value copies the policy out before that temporary is destroyed.
    static PublishMode Asynchronous() { return PublishMode().kind(PublishModeKind::ASYNCHRONOUS); }
    // Builds on the overload without arguments, then replaces the flow controller name. The
    // priority keeps its default.
    static PublishMode Asynchronous(const std::string &flow_controller_name) {
        return Asynchronous().flow_controller_name(flow_controller_name);
    }
    // Each overload adds one setting to the previous one: for a name and priority 5, the kind is
    // set first, then the name, then the priority. A change to the shared asynchronous setup
    // therefore belongs in the overload without arguments.
    static PublishMode Asynchronous(const std::string &flow_controller_name, int32_t priority) {
        return Asynchronous(flow_controller_name).priority(priority);
    }
};

using BatchAdapter =
    RecordAdapter<DDS_BatchQosPolicy, DDS_BatchQosPolicy_get_default, nullptr, nullptr, DDS_BatchQosPolicy_equals>;

// max_data_bytes, max_samples and max_flush_delay are alternative limits on one batch, and the
// first one reached ends it. With a limit of 100 samples and a delay of 10 ms, a writer producing
// 20 samples in that time sends batches of about 20. None of this applies until enable is true.
class Batch : public NativeValue<BatchAdapter> {
public:
    Batch() = default;
    ZUV_NATIVE_BOOL(Batch, enable)
    ZUV_NATIVE_INT(Batch, max_data_bytes)
    ZUV_NATIVE_INT(Batch, max_samples)
    ZUV_NATIVE_DURATION(Batch, max_flush_delay)
    ZUV_NATIVE_DURATION(Batch, source_timestamp_resolution)
    ZUV_NATIVE_BOOL(Batch, thread_safe_write)
};

using AsynchronousPublisherAdapter =
    RecordAdapter<DDS_AsynchronousPublisherQosPolicy, DDS_AsynchronousPublisherQosPolicy_initialize,
                  DDS_AsynchronousPublisherQosPolicy_finalize, DDS_AsynchronousPublisherQosPolicy_copy,
                  DDS_AsynchronousPublisherQosPolicy_equals>;

// Three activities, asynchronous writing, asynchronous batch flushing and topic query publication,
// each have a flag and a thread settings record. The flags are negative: true turns the activity
// off and false leaves it on, so enabling one means passing false.
class AsynchronousPublisher : public NativeValue<AsynchronousPublisherAdapter> {
public:
    AsynchronousPublisher() = default;
    ZUV_NATIVE_BOOL(AsynchronousPublisher, disable_asynchronous_write)
    ZUV_NATIVE_RECORD(AsynchronousPublisher, thread, ThreadSettings)
    ZUV_NATIVE_BOOL(AsynchronousPublisher, disable_asynchronous_batch)
    ZUV_NATIVE_RECORD(AsynchronousPublisher, asynchronous_batch_thread, ThreadSettings)
    ZUV_NATIVE_BOOL(AsynchronousPublisher, disable_topic_query_publication)
    ZUV_NATIVE_RECORD(AsynchronousPublisher, topic_query_publication_thread, ThreadSettings)
};

using DataWriterTransferModeAdapter =
    RecordAdapter<DDS_DataWriterTransferModeQosPolicy, zuv::core::detail::initialize_transfer_mode, nullptr, nullptr,
                  DDS_DataWriterTransferModeQosPolicy_equals>;

// Holds its one setting in a nested record instead of exposing the flag directly, following the
// structure of the C policy. The default comes from initialize_transfer_mode.
class DataWriterTransferMode : public NativeValue<DataWriterTransferModeAdapter> {
public:
    DataWriterTransferMode() = default;
    ZUV_NATIVE_RECORD(DataWriterTransferMode, shmem_ref_settings, DataWriterShmemRefTransferModeSettings)
};

using TopicQueryDispatchAdapter =
    RecordAdapter<DDS_TopicQueryDispatchQosPolicy, DDS_TopicQueryDispatchQosPolicy_get_default, nullptr,
                  DDS_TopicQueryDispatchQosPolicy_copy, DDS_TopicQueryDispatchQosPolicy_equals>;

// publication_period and samples_per_period have to be read together, as they define a rate: a
// period of half a second with 10 samples means 20 samples a second. Changing one of them alone
// changes that rate.
class TopicQueryDispatch : public NativeValue<TopicQueryDispatchAdapter> {
public:
    TopicQueryDispatch() = default;
    ZUV_NATIVE_BOOL(TopicQueryDispatch, enable)
    ZUV_NATIVE_DURATION(TopicQueryDispatch, publication_period)
    ZUV_NATIVE_INT(TopicQueryDispatch, samples_per_period)
};

using AvailabilityAdapter =
    RecordAdapter<DDS_AvailabilityQosPolicy, DDS_AvailabilityQosPolicy_initialize, DDS_AvailabilityQosPolicy_finalize,
                  DDS_AvailabilityQosPolicy_copy, DDS_AvailabilityQosPolicy_equals>;

// Contains a sequence of endpoint groups, so its adapter names real finalize and copy functions,
// unlike the policies made of plain numbers and flags.
class Availability : public NativeValue<AvailabilityAdapter> {
public:
    Availability() = default;
    // The two durations are neighbours of the same type, so swapping them still compiles: the wait
    // for data comes first and the wait for endpoints second.
    Availability(bool enable_required_subscriptions, const dds::core::Duration &max_data_availability_waiting_time,
                 const dds::core::Duration &max_endpoint_availability_waiting_time,
                 const std::vector<EndpointGroup> &required_matched_endpoint_groups);
    ZUV_NATIVE_BOOL(Availability, enable_required_subscriptions)
    ZUV_NATIVE_DURATION(Availability, max_data_availability_waiting_time)
    ZUV_NATIVE_DURATION(Availability, max_endpoint_availability_waiting_time)
    std::vector<EndpointGroup> required_matched_endpoint_groups() const;
    // Takes the complete list of groups rather than a single one. To add a group, read the current
    // list, append to it and pass the result back.
    Availability &required_matched_endpoint_groups(const std::vector<EndpointGroup> &groups);
};

// ---- Transports and locators ------------------------------------------------------------

using TransportSelectionAdapter =
    RecordAdapter<DDS_TransportSelectionQosPolicy, DDS_TransportSelectionQosPolicy_initialize,
                  DDS_TransportSelectionQosPolicy_finalize, DDS_TransportSelectionQosPolicy_copy,
                  DDS_TransportSelectionQosPolicy_equals>;

class TransportSelection : public NativeValue<TransportSelectionAdapter> {
public:
    TransportSelection() = default;
    // Explicit, so a list of names is not taken for a policy by accident. The order of the vector
    // is the order handed to the C sequence.
    explicit TransportSelection(const std::vector<std::string> &enabled_transports) {
        set_up([&](DDS_TransportSelectionQosPolicy &n) {
            native_conversions::to_native(n.enabled_transports, enabled_transports);
        });
    }
    ZUV_NATIVE_STRING_LIST(TransportSelection, enabled_transports)
};

using TransportUnicastAdapter = RecordAdapter<DDS_TransportUnicastQosPolicy, DDS_TransportUnicastQosPolicy_initialize,
                                              DDS_TransportUnicastQosPolicy_finalize,
                                              DDS_TransportUnicastQosPolicy_copy, DDS_TransportUnicastQosPolicy_equals>;

class TransportUnicast : public NativeValue<TransportUnicastAdapter> {
public:
    TransportUnicast() = default;
    // Delegates to the settings setter, so the conversion from wrapper objects to the C sequence
    // is kept in one place and the constructor cannot drift away from it.
    explicit TransportUnicast(const std::vector<TransportUnicastSettings> &settings) {
        // The callback parameter is unnamed because the setter works on this object's own record.
        // Writing this-> is required, since the parameter named settings hides the member
        // function.
        set_up([&](DDS_TransportUnicastQosPolicy &) { this->settings(settings); });
    }
    // Builds separate TransportUnicastSettings objects, which remain valid after the policy is
    // changed or destroyed.
    std::vector<TransportUnicastSettings> settings() const;
    TransportUnicast &settings(const std::vector<TransportUnicastSettings> &settings);
};

using TransportMulticastAdapter =
    RecordAdapter<DDS_TransportMulticastQosPolicy, DDS_TransportMulticastQosPolicy_initialize,
                  DDS_TransportMulticastQosPolicy_finalize, DDS_TransportMulticastQosPolicy_copy,
                  DDS_TransportMulticastQosPolicy_equals>;

class TransportMulticast : public NativeValue<TransportMulticastAdapter> {
public:
    TransportMulticast() = default;
    // Both parts are required here; to keep the default kind, use the default constructor and the
    // settings setter instead.
    TransportMulticast(const std::vector<TransportMulticastSettings> &settings, TransportMulticastKind kind) {
        // The list is set first and the kind second, through the same setters callers use. The
        // chain works because settings returns the policy.
        set_up([&](DDS_TransportMulticastQosPolicy &) { this->settings(settings).kind(kind); });
    }
    std::vector<TransportMulticastSettings> settings() const;
    // Accepts the same TransportMulticastSettings type as ChannelSettings, so one vector can be
    // used for a channel and for this policy; each keeps its own records.
    TransportMulticast &settings(const std::vector<TransportMulticastSettings> &settings);
    ZUV_NATIVE_KIND(TransportMulticast, kind, TransportMulticastKind, DDS_TransportMulticastQosPolicyKind)
};

using MultiChannelAdapter =
    RecordAdapter<DDS_MultiChannelQosPolicy, DDS_MultiChannelQosPolicy_initialize, DDS_MultiChannelQosPolicy_finalize,
                  DDS_MultiChannelQosPolicy_copy, DDS_MultiChannelQosPolicy_equals>;

// Nesting goes three levels deep: the policy lists channels, each channel lists multicast
// settings, and each of those lists transports. The adapter uses the C functions of the whole
// policy, so one copy or one release deals with all the levels.
class MultiChannel : public NativeValue<MultiChannelAdapter> {
public:
    MultiChannel() = default;
    std::vector<ChannelSettings> channels() const;
    // To change a setting inside one channel, work from the inside out: edit the multicast
    // settings, pass them to the channel, then pass the full channel list here. Stopping earlier
    // changes only the local copies.
    MultiChannel &channels(const std::vector<ChannelSettings> &channels);
    // The name is returned as a std::string made from the C pointer, so the result stays usable
    // after the setter has released the old name.
    std::string filter_name() const { return zuv::core::detail::string_of(native_.filter_name); }
    // The old name is released; std::bad_alloc when the copy cannot be
    // made (the policy then holds no name).
    MultiChannel &filter_name(const std::string &name);
};

using LocatorFilterAdapter = RecordAdapter<DDS_LocatorFilterQosPolicy, DDS_LocatorFilterQosPolicy_initialize,
                                           DDS_LocatorFilterQosPolicy_finalize, DDS_LocatorFilterQosPolicy_copy,
                                           DDS_LocatorFilterQosPolicy_equals>;

// The filter name belongs to the policy as a whole, while each element carries its own expression
// and locators. All expressions in one policy are thus meant for the same filter.
class LocatorFilter : public NativeValue<LocatorFilterAdapter> {
public:
    LocatorFilter() = default;
    std::vector<LocatorFilterElement> locator_filters() const;
    LocatorFilter &locator_filters(const std::vector<LocatorFilterElement> &filters);
    ZUV_NATIVE_STRING(LocatorFilter, filter_name)
};

using TransportEncapsulationAdapter =
    RecordAdapter<DDS_TransportEncapsulationQosPolicy, DDS_TransportEncapsulationQosPolicy_initialize,
                  DDS_TransportEncapsulationQosPolicy_finalize, DDS_TransportEncapsulationQosPolicy_copy,
                  DDS_TransportEncapsulationQosPolicy_equals>;

// Which encapsulations each transport carries; a value only.
class TransportEncapsulation : public NativeValue<TransportEncapsulationAdapter> {
public:
    // The class declares no accessors. Construction, copying and comparison come from NativeValue
    // and the C functions named in the adapter.
    TransportEncapsulation() = default;
};

// ---- Names, properties and tags ------------------------------------------------------------

using EntityNameAdapter =
    RecordAdapter<DDS_EntityNameQosPolicy, DDS_EntityNameQosPolicy_initialize, DDS_EntityNameQosPolicy_finalize,
                  DDS_EntityNameQosPolicy_copy, DDS_EntityNameQosPolicy_equals>;

class EntityName : public NativeValue<EntityNameAdapter> {
public:
    EntityName() = default;
    // Sets the name and leaves role_name as DDS_EntityNameQosPolicy_initialize made it. The
    // constructor is explicit, so a plain string does not turn into a policy unnoticed.
    explicit EntityName(const std::string &name) {
        // Passing c_str() means the name ends at its first null character: a string holding ab, a
        // null and cd is stored as ab. An empty name arrives as a pointer to an empty string, not
        // as a null pointer.
        set_up([&](DDS_EntityNameQosPolicy &n) { zuv::core::detail::set_optional_string(n.name, name.c_str()); });
    }
    // Name and role name use the optional string accessor because either may be absent from the C
    // record, which is a different state from being present and empty.
    ZUV_NATIVE_OPTIONAL_STRING(EntityName, name)
    ZUV_NATIVE_OPTIONAL_STRING(EntityName, role_name)
};

using ServiceAdapter = RecordAdapter<DDS_ServiceQosPolicy, DDS_ServiceQosPolicy_get_default, nullptr,
                                     DDS_ServiceQosPolicy_copy, DDS_ServiceQosPolicy_equals>;

// The kind of infrastructure service that created the entity.
class Service : public NativeValue<ServiceAdapter> {
public:
    Service() = default;
    // The parameter hides the accessor of the same name, hence the call through this. No set_up is
    // used, as just one enum field is assigned.
    explicit Service(ServiceKind kind) { this->kind(kind); }
    ZUV_NATIVE_KIND(Service, kind, ServiceKind, DDS_ServiceQosPolicyKind)
};

using TypeSupportAdapter = RecordAdapter<DDS_TypeSupportQosPolicy, DDS_TypeSupportQosPolicy_get_default, nullptr,
                                         DDS_TypeSupportQosPolicy_copy, DDS_TypeSupportQosPolicy_equals>;

class TypeSupport : public NativeValue<TypeSupportAdapter> {
public:
    TypeSupport() = default;
    // Returns the stored pointer itself, not a copy of what it points to, so changes made through
    // it are seen by everyone who holds the same pointer.
    void *plugin_data() { return native_.plugin_data; }
    // Stores the address alone. The policy does not take ownership: the adapter names no finalize
    // function and the setter does not release the previous pointer. The caller keeps the data
    // alive for as long as the pointer may be used and frees it afterwards.
    TypeSupport &plugin_data(void *data) {
        native_.plugin_data = data;
        return *this;
    }
    ZUV_NATIVE_KIND(TypeSupport, cdr_padding_kind, CdrPaddingKind, DDS_CdrPaddingKind)
};

using ExclusiveAreaAdapter =
    RecordAdapter<DDS_ExclusiveAreaQosPolicy, DDS_ExclusiveAreaQosPolicy_get_default,
                  DDS_ExclusiveAreaQosPolicy_finalize, nullptr, DDS_ExclusiveAreaQosPolicy_equals>;

class ExclusiveArea : public NativeValue<ExclusiveAreaAdapter> {
public:
    ExclusiveArea() = default;
    // Explicit because a bool would otherwise convert to a policy without notice. The call goes
    // through this as the parameter shares its name with the setter.
    explicit ExclusiveArea(bool use_shared_exclusive_area) {
        this->use_shared_exclusive_area(use_shared_exclusive_area);
    }
    ZUV_NATIVE_BOOL(ExclusiveArea, use_shared_exclusive_area)
};

using PropertyAdapter =
    RecordAdapter<DDS_PropertyQosPolicy, DDS_PropertyQosPolicy_initialize, DDS_PropertyQosPolicy_finalize,
                  DDS_PropertyQosPolicy_copy, zuv::core::detail::property_equal>;

// Name-value pairs, each with a flag that sends it along with discovery.
class Property : public NativeValue<PropertyAdapter> {
public:
    using Entry = std::pair<std::string, std::string>;

    // Starts from the C initial state. The entries form an ordered list, not a map, and equality
    // through property_equal depends on that order: two objects given the same entries in a
    // different sequence compare unequal.
    Property() = default;
    // PreconditionNotMetError "property does not exist" for a missing name.
    std::string get(const std::string &name) const;
    // Meant for names that may be absent: the optional result can be empty, so the caller checks
    // it instead of catching the exception thrown by get.
    optional_value<std::string> try_get(const std::string &name) const;
    // In list order: a name given twice ends with its last value.
    std::map<std::string, std::string> get_all() const;
    // Adds the entry or replaces the value of the entry of that name.
    Property &set(const Entry &entry, bool propagate = false);
    // Whether there was an entry to remove.
    bool remove(const std::string &name);
    uint32_t size() const;
    // Whether the entry's flag is exactly 1; a missing name throws as get.
    bool propagate(const std::string &name) const;
};

// Tags of a writer or reader: name-value pairs.
using DataTagAdapter = RecordAdapter<DDS_DataTagQosPolicy, DDS_DataTags_initialize, DDS_DataTags_finalize,
                                     DDS_DataTags_copy, DDS_DataTagQosPolicy_equals>;

// Close to Property in its interface, but tags have no propagate flag, and equality is the plain
// DDS_DataTagQosPolicy_equals without a wrapper. The initialize, finalize and copy functions carry
// the DDS_DataTags prefix while the record and its equality use DDS_DataTagQosPolicy, so the names
// in the adapter must not be made uniform.
class DataTagImpl : public NativeValue<DataTagAdapter> {
public:
    using Entry = std::pair<std::string, std::string>;

    DataTagImpl() = default;
    // PreconditionNotMetError "tag does not exist" for a missing name.
    std::string get(const std::string &name) const;
    // Use this one when a missing tag is an ordinary case, and get when it is an error.
    optional_value<std::string> try_get(const std::string &name) const;
    // The map sorts tags by name and holds one value per name, so the order of the C list cannot
    // be recovered from the result. It is a copy, and changing it does not change the tags.
    std::map<std::string, std::string> get_all() const;
    // Takes the pair alone, as a tag has no flag to store. Returning the object allows several
    // tags to be set in one chain.
    DataTagImpl &set(const Entry &entry);
    bool remove(const std::string &name);
    uint32_t size() const;
};

}  // namespace policy
}  // namespace core
}  // namespace zuv

#endif
