// What a topic needs of its sample type: registration with a participant
// and the conversions to and from CDR buffers.  DynamicData types are
// registered by the application, with their run-time type, beforehand.
#ifndef DDS_TOPIC_TOPIC_TYPE_SUPPORT_HPP
#define DDS_TOPIC_TOPIC_TYPE_SUPPORT_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "dds/domain/domain_participant.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"

namespace dds {
namespace topic {

template <typename T>
struct topic_type_support;

template <>
struct topic_type_support<zuv::core::xtypes::DynamicDataImpl> {
    // Registers nothing: PreconditionNotMetError when the participant has
    // no type of that name.
    static void register_type(dds::domain::DomainParticipant &participant, const std::string &type_name);
    static void to_cdr_buffer(std::vector<char> &buffer, const zuv::core::xtypes::DynamicDataImpl &sample,
                              int16_t representation = -1) {
        zuv::core::xtypes::to_cdr_buffer(buffer, sample, representation);
    }
    static void from_cdr_buffer(zuv::core::xtypes::DynamicDataImpl &sample, const std::vector<char> &buffer) {
        zuv::core::xtypes::from_cdr_buffer(sample, buffer);
    }
};

}  // namespace topic
}  // namespace dds

#endif
