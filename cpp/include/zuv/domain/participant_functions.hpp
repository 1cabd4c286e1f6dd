// Operations of the extensions that take a participant: the security
// subject names of discovered participants, banishing ignored ones, and
// registering the types topics use (DynamicData types or core type
// plug-ins).
#ifndef ZUV_DOMAIN_PARTICIPANT_FUNCTIONS_HPP
#define ZUV_DOMAIN_PARTICIPANT_FUNCTIONS_HPP

#include <string>
#include <vector>

#include "dds/domain/domain_participant.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/core/optional_value.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"
#include "zuv/core/xtypes/dynamic_type.hpp"

struct PRESTypePlugin;

namespace zuv {
namespace domain {

void banish_ignored_participants(const dds::domain::DomainParticipant &participant);
// Unset when the participant has no subject name for the handle.
zuv::core::optional_value<std::string> discovered_participant_subject_name(
    const dds::domain::DomainParticipant &participant, const zuv::core::InstanceHandle &handle);
// An unset name lists the participants without one.
std::vector<zuv::core::InstanceHandle> discovered_participants_from_subject_name(
    const dds::domain::DomainParticipant &participant, const zuv::core::optional_value<std::string> &subject_name);

// The registered type, viewed in place (it belongs to the participant);
// Error "... Failed to get <type_name>" when no type has the name.
const zuv::core::xtypes::DynamicTypeImpl &find_type(const dds::domain::DomainParticipant &participant,
                                                    const std::string &type_name);
// Registers DynamicData samples of the type under the name; the
// participant keeps the type support as long as it lives.
void register_type(dds::domain::DomainParticipant &participant, const std::string &type_name,
                   const zuv::core::xtypes::DynamicTypeImpl &type,
                   const zuv::core::xtypes::DynamicDataTypeSerializationProperty &property =
                       zuv::core::xtypes::DynamicDataTypeSerializationProperty::DEFAULT);
inline void register_dynamicdata_type(dds::domain::DomainParticipant &participant, const std::string &type_name,
                                      const zuv::core::xtypes::DynamicTypeImpl &type) {
    register_type(participant, type_name, type);
}
// Registers the caller's type support (the caller keeps it).
void register_typeI(dds::domain::DomainParticipant &participant, DDS_DynamicDataTypeSupport *type_support,
                    const std::string &type_name);
// Registers the plug-in create() makes; destroy gets it back afterwards,
// whether the registration succeeded or not.
void register_type_plugin(dds::domain::DomainParticipant &participant, const std::string &type_name,
                          PRESTypePlugin *(*create)(), void (*destroy)(PRESTypePlugin *));
void default_delete_type_plugin_function(PRESTypePlugin *plugin);

}  // namespace domain
}  // namespace zuv

#endif
