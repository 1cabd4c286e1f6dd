// The status values a reader reports: each holds its C status record and
// nothing else (default construction initializes it, copies are deep C
// copies, destruction finalizes it), with the standard accessors.
#ifndef DDS_CORE_STATUS_READER_STATUS_HPP
#define DDS_CORE_STATUS_READER_STATUS_HPP

#include <cstdint>

#include "dds/core/status/status.hpp"
#include "dds_c/dds_c_datareader_status.h"

namespace zuv {
namespace core {
namespace status {

#define ZUV_READER_STATUS_ADAPTER(C)                                                                               \
    template <>                                                                                                    \
    struct StatusAdapter<C> {                                                                                      \
        static void initialize(C *self) { (void)C##_initialize(self); }                                            \
        static bool copy(C *self, const C *source) { return C##_copy(self, source) == DDS_RETCODE_OK; }            \
        static void finalize(C *self) { (void)C##_finalize(self); }                                                \
        static bool equals(const C *left, const C *right) { return C##_equals(left, right) != DDS_BOOLEAN_FALSE; } \
    };

// A specialization has to be declared before anything instantiates it, so the list stands ahead of
// the classes. A record type may appear once across this list and the one in status.hpp, since a
// second entry would redefine the specialization.
ZUV_READER_STATUS_ADAPTER(DDS_RequestedDeadlineMissedStatus)
ZUV_READER_STATUS_ADAPTER(DDS_RequestedIncompatibleQosStatus)
ZUV_READER_STATUS_ADAPTER(DDS_SampleRejectedStatus)
ZUV_READER_STATUS_ADAPTER(DDS_LivelinessChangedStatus)
ZUV_READER_STATUS_ADAPTER(DDS_SubscriptionMatchedStatus)
ZUV_READER_STATUS_ADAPTER(DDS_SampleLostStatus)
ZUV_READER_STATUS_ADAPTER(DDS_DataReaderCacheStatus)
ZUV_READER_STATUS_ADAPTER(DDS_DataReaderProtocolStatus)

#undef ZUV_READER_STATUS_ADAPTER

class DataReaderCacheStatus : public NativeStatus<DDS_DataReaderCacheStatus> {
public:
    using NativeStatus::NativeStatus;
    // The accessors read the object's own copy of the record, so the numbers stay as they were
    // when the status was copied until a new status is assigned or native() is written to.
    int64_t sample_count() const { return native().sample_count; }
    int64_t sample_count_peak() const { return native().sample_count_peak; }
    int64_t alive_instance_count() const { return native().alive_instance_count; }
    int64_t no_writers_instance_count() const { return native().no_writers_instance_count; }
    int64_t disposed_instance_count() const { return native().disposed_instance_count; }
    int64_t content_filter_dropped_sample_count() const { return native().content_filter_dropped_sample_count; }
};

// Equal when every field of the record is.
class DataReaderProtocolStatus : public NativeStatus<DDS_DataReaderProtocolStatus> {
public:
    using NativeStatus::NativeStatus;
    // A record field that has no accessor here can still be read through native().
    int64_t received_sample_count() const { return native().received_sample_count; }
    int64_t received_sample_bytes() const { return native().received_sample_bytes; }
    int64_t duplicate_sample_count() const { return native().duplicate_sample_count; }
    int64_t received_heartbeat_count() const { return native().received_heartbeat_count; }
    int64_t sent_ack_count() const { return native().sent_ack_count; }
    int64_t sent_nack_count() const { return native().sent_nack_count; }
    int64_t rejected_sample_count() const { return native().rejected_sample_count; }
};

}  // namespace status
}  // namespace core
}  // namespace zuv

namespace dds {
namespace core {
namespace status {

// The standard statuses live in dds while their base lives in zuv, hence the qualified base name.
// The inherited constructors bring in the one taking a C record; copying and default construction
// are generated and run the base's versions.
class RequestedDeadlineMissedStatus : public zuv::core::status::NativeStatus<DDS_RequestedDeadlineMissedStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    // Reading a change does not reset it: the accessor is const and only returns the stored field.
    int32_t total_count_change() const { return native().total_count_change; }
    // The handle wrapper is built anew from the record's field at each call and returned by value.
    zuv::core::InstanceHandle last_instance_handle() const {
        return zuv::core::InstanceHandle(native().last_instance_handle);
    }
};

class RequestedIncompatibleQosStatus : public zuv::core::status::NativeStatus<DDS_RequestedIncompatibleQosStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
    // The policy is given as the C library's number, not as a C++ policy type, so compare it with
    // the C policy identifiers.
    int32_t last_policy_id() const { return static_cast<int32_t>(native().last_policy_id); }
};

class SampleRejectedStatus : public zuv::core::status::NativeStatus<DDS_SampleRejectedStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
    // The C reason is cast to a plain number without a range check, so a value unknown to the
    // caller comes through unchanged.
    int32_t last_reason() const { return static_cast<int32_t>(native().last_reason); }
    zuv::core::InstanceHandle last_instance_handle() const {
        return zuv::core::InstanceHandle(native().last_instance_handle);
    }
};

class LivelinessChangedStatus : public zuv::core::status::NativeStatus<DDS_LivelinessChangedStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t alive_count() const { return native().alive_count; }
    int32_t not_alive_count() const { return native().not_alive_count; }
    // Changes are signed. When one alive writer loses its liveliness, alive_count_change is -1 and
    // not_alive_count_change is 1.
    int32_t alive_count_change() const { return native().alive_count_change; }
    int32_t not_alive_count_change() const { return native().not_alive_count_change; }
    // This handle identifies a matched writer, not a data instance as in the deadline and
    // rejection statuses.
    zuv::core::InstanceHandle last_publication_handle() const {
        return zuv::core::InstanceHandle(native().last_publication_handle);
    }
};

class SubscriptionMatchedStatus : public zuv::core::status::NativeStatus<DDS_SubscriptionMatchedStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
    // The total is cumulative while the current count can fall: after two writers matched and one
    // left, total_count is 2 and current_count is 1.
    int32_t current_count() const { return native().current_count; }
    int32_t current_count_change() const { return native().current_count_change; }
    int32_t current_count_peak() const { return native().current_count_peak; }
    zuv::core::InstanceHandle last_publication_handle() const {
        return zuv::core::InstanceHandle(native().last_publication_handle);
    }
};

class SampleLostStatus : public zuv::core::status::NativeStatus<DDS_SampleLostStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
    // As in SampleRejectedStatus, the reason is the C value as a number, but the two statuses
    // number their reasons separately.
    int32_t last_reason() const { return static_cast<int32_t>(native().last_reason); }
};

}  // namespace status
}  // namespace core
}  // namespace dds

#endif
