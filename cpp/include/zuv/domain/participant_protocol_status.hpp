// The participant's protocol status as a value: how many samples its
// message interpreter delivered (in all, and since the count was last
// cleared) and when the last one was.
#ifndef ZUV_DOMAIN_PARTICIPANT_PROTOCOL_STATUS_HPP
#define ZUV_DOMAIN_PARTICIPANT_PROTOCOL_STATUS_HPP

#include <cstdint>

#include "dds/core/time.hpp"
#include "dds_c/dds_c_participant_protocol_status.h"

namespace zuv {
namespace core {
namespace status {

class DomainParticipantProtocolStatus {
public:
    DomainParticipantProtocolStatus()
        : native_(DDS_DomainParticipantProtocolStatus DDS_DomainParticipantProtocolStatus_INITIALIZER) {}
    explicit DomainParticipantProtocolStatus(const DDS_DomainParticipantProtocolStatus &native) : native_(native) {}

    int64_t delivered_sample_count_change() const { return native_.interpreter_count_1; }
    int64_t delivered_sample_count() const { return native_.interpreter_count_2; }
    dds::core::Time last_delivered_sample_time() const { return dds::core::Time(native_.interpreter_time); }

    const DDS_DomainParticipantProtocolStatus &native() const { return native_; }
    DDS_DomainParticipantProtocolStatus &native() { return native_; }

private:
    DDS_DomainParticipantProtocolStatus native_;
};

}  // namespace status
}  // namespace core
}  // namespace zuv

#endif
