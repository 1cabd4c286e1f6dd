// The status values an entity reports: each holds its C status record and
// nothing else (default construction initializes it, copies are deep C
// copies, destruction finalizes it), with the standard accessors.
#ifndef DDS_CORE_STATUS_STATUS_HPP
#define DDS_CORE_STATUS_STATUS_HPP

#include <cstdint>
#include <cstring>
#include <new>

#include "dds_c/dds_c_publication_status.h"
#include "dds_c/dds_c_topic.h"
#include "zuv/core/instance_handle.hpp"

namespace zuv {
namespace core {
namespace status {

// The C record operations of one status type.
template <typename C>
struct StatusAdapter;

// Binds the four C functions of a record type to the uniform names NativeStatus calls. The results
// of initialize and finalize are dropped because they run in a constructor and a destructor; only
// copy reports failure, as false. For equals, anything other than DDS_BOOLEAN_FALSE counts as
// equal.
#define ZUV_STATUS_ADAPTER(C)                                                                                      \
    template <>                                                                                                    \
    struct StatusAdapter<C> {                                                                                      \
        static void initialize(C *self) { (void)C##_initialize(self); }                                            \
        static bool copy(C *self, const C *source) { return C##_copy(self, source) == DDS_RETCODE_OK; }            \
        static void finalize(C *self) { (void)C##_finalize(self); }                                                \
        static bool equals(const C *left, const C *right) { return C##_equals(left, right) != DDS_BOOLEAN_FALSE; } \
    };

// The primary template is only declared, so a NativeStatus of a type without an entry here or in
// reader_status.hpp fails to compile as soon as its constructors are used.
ZUV_STATUS_ADAPTER(DDS_InconsistentTopicStatus)
ZUV_STATUS_ADAPTER(DDS_LivelinessLostStatus)
ZUV_STATUS_ADAPTER(DDS_OfferedDeadlineMissedStatus)
ZUV_STATUS_ADAPTER(DDS_OfferedIncompatibleQosStatus)
ZUV_STATUS_ADAPTER(DDS_PublicationMatchedStatus)
ZUV_STATUS_ADAPTER(DDS_ReliableWriterCacheChangedStatus)
ZUV_STATUS_ADAPTER(DDS_ReliableReaderActivityChangedStatus)
ZUV_STATUS_ADAPTER(DDS_ServiceRequestAcceptedStatus)
ZUV_STATUS_ADAPTER(DDS_DataWriterCacheStatus)
ZUV_STATUS_ADAPTER(DDS_DataWriterProtocolStatus)

#undef ZUV_STATUS_ADAPTER

template <typename C>
class NativeStatus {
public:
    using native_type = C;

    // The other constructors delegate to this one, because the C copy needs an initialized record
    // to write into.
    NativeStatus() {
        // Zeroing comes first so that fields the C initializer leaves alone have a defined value;
        // its result is not checked. The cast marks the raw write as intended, which requires C to
        // be a plain C record.
        std::memset(static_cast<void *>(&native_), 0, sizeof(native_));
        StatusAdapter<C>::initialize(&native_);
    }
    // A deep copy of the C record; std::bad_alloc when it cannot be made.
    explicit NativeStatus(const C &native) : NativeStatus() { assign(native); }
    // Once the delegated constructor has returned, the object counts as constructed. If assign
    // then throws, the destructor still runs and finalizes the record. No move operations are
    // declared, so moving a status makes a deep copy too.
    NativeStatus(const NativeStatus &other) : NativeStatus() { assign(other.native_); }
    NativeStatus &operator=(const NativeStatus &other) {
        // Assigning a status to itself is skipped, so the C copy never gets the same record as
        // both source and target.
        if (this != &other) assign(other.native_);
        return *this;
    }
    // Not virtual: the derived statuses add no data and are meant to be used as values, not
    // deleted through a pointer to this base.
    ~NativeStatus() { StatusAdapter<C>::finalize(&native_); }

    // Derived statuses inherit this comparison, which takes the base type, so two statuses compare
    // only when they wrap the same C record type.
    bool operator==(const NativeStatus &other) const { return StatusAdapter<C>::equals(&native_, &other.native_); }
    bool operator!=(const NativeStatus &other) const { return !(*this == other); }

    const C &native() const { return native_; }
    // Gives C functions a record to fill in place. The object keeps ownership: the caller must
    // leave the record initialized, since the destructor finalizes it, and must not use the
    // reference after the object is gone.
    C &native() { return native_; }

private:
    // The one place where records are copied. The target must already be initialized, and every C
    // failure becomes std::bad_alloc whatever its return code was.
    void assign(const C &source) {
        if (!StatusAdapter<C>::copy(&native_, &source)) throw std::bad_alloc();
    }

    C native_;
};

class ReliableWriterCacheChangedStatus : public NativeStatus<DDS_ReliableWriterCacheChangedStatus> {
public:
    using NativeStatus::NativeStatus;
    // The cache events counted: empty, full, low and high watermark.
    int32_t empty_reliable_writer_cache_count() const { return native().cache_event_0.total_count; }
    // The C record numbers its events instead of naming them: 0 is empty, 1 full, 2 low watermark
    // and 3 high watermark. Swapping two numbers would still compile, as the four have the same
    // shape.
    int32_t full_reliable_writer_cache_count() const { return native().cache_event_1.total_count; }
    int32_t low_watermark_reliable_writer_cache_count() const { return native().cache_event_2.total_count; }
    int32_t high_watermark_reliable_writer_cache_count() const { return native().cache_event_3.total_count; }
    // The C field carries another name, queue_sample_count; the accessor's name follows what is
    // counted.
    int32_t unacknowledged_sample_count() const { return native().queue_sample_count; }
    int32_t unacknowledged_sample_count_peak() const { return native().queue_sample_count_peak; }
};

class ReliableReaderActivityChangedStatus : public NativeStatus<DDS_ReliableReaderActivityChangedStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t active_count() const { return native().active_count; }
    int32_t inactive_count() const { return native().inactive_count; }
    // Signed like the other changes: a reader turning inactive gives -1 here and 1 in
    // inactive_count_change.
    int32_t active_count_change() const { return native().active_count_change; }
    int32_t inactive_count_change() const { return native().inactive_count_change; }
    InstanceHandle last_instance_handle() const { return InstanceHandle(native().last_instance_handle); }
};

class ServiceRequestAcceptedStatus : public NativeStatus<DDS_ServiceRequestAcceptedStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t current_count() const { return native().current_count; }
    // The service is left as the C library's number.
    int32_t service_id() const { return native().service_id; }
    InstanceHandle last_request_handle() const { return InstanceHandle(native().last_request_handle); }
};

class DataWriterCacheStatus : public NativeStatus<DDS_DataWriterCacheStatus> {
public:
    using NativeStatus::NativeStatus;
    // The cache and protocol counts are returned as 64-bit values, unlike the 32-bit counts of the
    // other statuses.
    int64_t sample_count() const { return native().sample_count; }
    int64_t sample_count_peak() const { return native().sample_count_peak; }
    int64_t alive_instance_count() const { return native().alive_instance_count; }
    int64_t disposed_instance_count() const { return native().disposed_instance_count; }
    int64_t unregistered_instance_count() const { return native().unregistered_instance_count; }
};

class DataWriterProtocolStatus : public NativeStatus<DDS_DataWriterProtocolStatus> {
public:
    using NativeStatus::NativeStatus;
    int64_t pushed_sample_count() const { return native().pushed_sample_count; }
    // Counts bytes, where pushed_sample_count counts samples.
    int64_t pushed_sample_bytes() const { return native().pushed_sample_bytes; }
    int64_t received_ack_count() const { return native().received_ack_count; }
    int64_t received_nack_count() const { return native().received_nack_count; }
};

}  // namespace status
}  // namespace core
}  // namespace zuv

namespace dds {
namespace core {
namespace status {

// From here on the standard statuses are in dds, so the base and the handle type are spelled with
// their zuv names.
class InconsistentTopicStatus : public zuv::core::status::NativeStatus<DDS_InconsistentTopicStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
};

class LivelinessLostStatus : public zuv::core::status::NativeStatus<DDS_LivelinessLostStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
};

class OfferedDeadlineMissedStatus : public zuv::core::status::NativeStatus<DDS_OfferedDeadlineMissedStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
    zuv::core::InstanceHandle last_instance_handle() const {
        return zuv::core::InstanceHandle(native().last_instance_handle);
    }
};

class OfferedIncompatibleQosStatus : public zuv::core::status::NativeStatus<DDS_OfferedIncompatibleQosStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
    // The C policy identifier as a number, as in the reader's RequestedIncompatibleQosStatus.
    int32_t last_policy_id() const { return static_cast<int32_t>(native().last_policy_id); }
};

class PublicationMatchedStatus : public zuv::core::status::NativeStatus<DDS_PublicationMatchedStatus> {
public:
    using NativeStatus::NativeStatus;
    int32_t total_count() const { return native().total_count; }
    int32_t total_count_change() const { return native().total_count_change; }
    int32_t current_count() const { return native().current_count; }
    // Negative when readers were lost: going from 3 matched readers to 1 gives -2, while
    // total_count does not go down.
    int32_t current_count_change() const { return native().current_count_change; }
    int32_t current_count_peak() const { return native().current_count_peak; }
    // Identifies a matched reader; the reader's counterpart, SubscriptionMatchedStatus, names a
    // publication instead.
    zuv::core::InstanceHandle last_subscription_handle() const {
        return zuv::core::InstanceHandle(native().last_subscription_handle);
    }
};

}  // namespace status
}  // namespace core
}  // namespace dds

#endif
