// A set of communication statuses: the C library's 32 status bits as a
// bit set, with the standard statuses and the extensions by name.
#ifndef DDS_CORE_STATUS_STATUS_MASK_HPP
#define DDS_CORE_STATUS_STATUS_MASK_HPP

#include <bitset>
#include <cstdint>

#include "dds_c/dds_c_infrastructure.h"

namespace dds {
namespace core {
namespace status {

// Public derivation gives the mask the bit set's test, count and bitwise operators. The class adds
// no data, so converting to the base and back loses nothing, and 32 bits always fit the unsigned
// long that native() goes through.
class StatusMask : public std::bitset<32> {
public:
    using MaskType = std::bitset<32>;

    // The empty set, equal to none() as long as DDS_STATUS_MASK_NONE is zero.
    StatusMask() = default;
    // Explicit, so a plain integer does not turn into a mask unnoticed. Bit n of the number
    // becomes element n: 5 sets bits 0 and 2.
    explicit StatusMask(uint32_t mask) : std::bitset<32>(mask) {}
    // Implicit on purpose: the operators | and & on two masks return a std::bitset, which this
    // turns back into a StatusMask.
    StatusMask(const std::bitset<32> &mask) : std::bitset<32>(mask) {}

    // Adds statuses to this mask in place; it does not shift. A mask of 0x1 given 0x4 becomes 0x5.
    // It hides the bit set's own shift operator, so mask << 3 does not compile.
    StatusMask &operator<<(const StatusMask &mask) {
        *this |= mask;
        // Returning the mask itself allows several additions to be chained.
        return *this;
    }

    // The named masks are built afresh from the C constants at each call, so changing a returned
    // one affects nobody else.
    static StatusMask all() { return StatusMask(DDS_STATUS_MASK_ALL); }
    static StatusMask none() { return StatusMask(DDS_STATUS_MASK_NONE); }
    static StatusMask inconsistent_topic() { return StatusMask(DDS_INCONSISTENT_TOPIC_STATUS); }
    static StatusMask offered_deadline_missed() { return StatusMask(DDS_OFFERED_DEADLINE_MISSED_STATUS); }
    static StatusMask requested_deadline_missed() { return StatusMask(DDS_REQUESTED_DEADLINE_MISSED_STATUS); }
    static StatusMask offered_incompatible_qos() { return StatusMask(DDS_OFFERED_INCOMPATIBLE_QOS_STATUS); }
    static StatusMask requested_incompatible_qos() { return StatusMask(DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS); }
    static StatusMask sample_lost() { return StatusMask(DDS_SAMPLE_LOST_STATUS); }
    static StatusMask sample_rejected() { return StatusMask(DDS_SAMPLE_REJECTED_STATUS); }
    static StatusMask data_on_readers() { return StatusMask(DDS_DATA_ON_READERS_STATUS); }
    static StatusMask data_available() { return StatusMask(DDS_DATA_AVAILABLE_STATUS); }
    static StatusMask liveliness_lost() { return StatusMask(DDS_LIVELINESS_LOST_STATUS); }
    static StatusMask liveliness_changed() { return StatusMask(DDS_LIVELINESS_CHANGED_STATUS); }
    static StatusMask publication_matched() { return StatusMask(DDS_PUBLICATION_MATCHED_STATUS); }
    static StatusMask subscription_matched() { return StatusMask(DDS_SUBSCRIPTION_MATCHED_STATUS); }
    // Extensions.
    static StatusMask data_writer_application_acknowledgment() {
        return StatusMask(DDS_DATA_WRITER_APPLICATION_ACKNOWLEDGMENT_STATUS);
    }
    static StatusMask data_writer_instance_replaced() { return StatusMask(DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS); }
    static StatusMask reliable_writer_cache_changed() { return StatusMask(DDS_RELIABLE_WRITER_CACHE_CHANGED_STATUS); }
    static StatusMask reliable_reader_activity_changed() {
        return StatusMask(DDS_RELIABLE_READER_ACTIVITY_CHANGED_STATUS);
    }
    static StatusMask service_request_accepted() { return StatusMask(DDS_SERVICE_REQUEST_ACCEPTED_STATUS); }
    static StatusMask invalid_local_identity_advance_notice() {
        return StatusMask(DDS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE_STATUS);
    }
    static StatusMask data_writer_sample_removed() { return StatusMask(DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS); }

    // The 32 bits as the C library takes them.
    DDS_StatusMask native() const { return static_cast<DDS_StatusMask>(to_ulong()); }
};

}  // namespace status
}  // namespace core
}  // namespace dds

#endif
