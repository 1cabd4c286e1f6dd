// The parameters of a participant made from an XML configuration, kept as
// the C record the C factory takes.
#include "zuv/domain/domain_participant_config_params.hpp"

#include <new>

namespace zuv::domain {

// The argument and copy constructors both delegate here, so native_ is an initialized record
// before any setter touches its strings.
DomainParticipantConfigParams::DomainParticipantConfigParams() {
    DDS_DomainParticipantConfigParams_t_initialize(&native_);
}

DomainParticipantConfigParams::DomainParticipantConfigParams(int32_t domain_id, const std::string &participant_name,
                                                             const std::string &participant_qos_library_name,
                                                             const std::string &participant_qos_profile_name,
                                                             const std::string &domain_entity_qos_library_name,
                                                             const std::string &domain_entity_qos_profile_name)
    : DomainParticipantConfigParams() {
    try {
        // Each setter returns the object itself, which lets the six values be stored in one chain;
        // a name that cannot be copied throws std::bad_alloc out of the middle of it.
        this->domain_id(domain_id)
            .participant_name(participant_name)
            .participant_qos_library_name(participant_qos_library_name)
            .participant_qos_profile_name(participant_qos_profile_name)
            .domain_entity_qos_library_name(domain_entity_qos_library_name)
            .domain_entity_qos_profile_name(domain_entity_qos_profile_name);
    } catch (...) {
        DDS_DomainParticipantConfigParams_t_finalize(&native_);
        throw;
    }
}

// The copy starts from an initialized default record because the assignment replaces strings that
// must already be valid. The delegated constructor has finished by then, so C++ runs the
// destructor if the assignment throws.
DomainParticipantConfigParams::DomainParticipantConfigParams(const DomainParticipantConfigParams &other)
    : DomainParticipantConfigParams() {
    *this = other;
}

// Copies member by member, so a std::bad_alloc part way leaves a mix: if the third name fails, the
// domain id and the first two names are already those of other, while the last two are still the
// old ones.
DomainParticipantConfigParams &DomainParticipantConfigParams::operator=(const DomainParticipantConfigParams &other) {
    // Self-assignment changes nothing and so cannot fail for lack of memory.
    if (this == &other) return *this;
    domain_id(other.domain_id());
    set_text(&native_.participant_name, other.participant_name());
    set_text(&native_.participant_qos_library_name, other.participant_qos_library_name());
    set_text(&native_.participant_qos_profile_name, other.participant_qos_profile_name());
    set_text(&native_.domain_entity_qos_library_name, other.domain_entity_qos_library_name());
    set_text(&native_.domain_entity_qos_profile_name, other.domain_entity_qos_profile_name());
    return *this;
}

DomainParticipantConfigParams::~DomainParticipantConfigParams() {
    DDS_DomainParticipantConfigParams_t_finalize(&native_);
}

// Takes the address of the record's char pointer so that the C layer can replace the string in
// place. Only c_str() is passed, so a value with an embedded NUL is cut there: the three
// characters a, NUL, b are stored as a alone. A false result becomes std::bad_alloc, which the
// setters let through.
void DomainParticipantConfigParams::set_text(char **member, const std::string &value) {
    if (!DDS_DomainParticipantConfigParams_t_copyStringMember(member, value.c_str())) throw std::bad_alloc();
}

DomainParticipantConfigParams &DomainParticipantConfigParams::domain_id(int32_t value) {
    native_.domain_id = value;
    return *this;
}

DomainParticipantConfigParams &DomainParticipantConfigParams::participant_name(const std::string &value) {
    set_text(&native_.participant_name, value);
    return *this;
}

DomainParticipantConfigParams &DomainParticipantConfigParams::participant_qos_library_name(const std::string &value) {
    set_text(&native_.participant_qos_library_name, value);
    return *this;
}

DomainParticipantConfigParams &DomainParticipantConfigParams::participant_qos_profile_name(const std::string &value) {
    set_text(&native_.participant_qos_profile_name, value);
    return *this;
}

DomainParticipantConfigParams &DomainParticipantConfigParams::domain_entity_qos_library_name(const std::string &value) {
    set_text(&native_.domain_entity_qos_library_name, value);
    return *this;
}

DomainParticipantConfigParams &DomainParticipantConfigParams::domain_entity_qos_profile_name(const std::string &value) {
    set_text(&native_.domain_entity_qos_profile_name, value);
    return *this;
}

// The comparison is left to the C layer, and its result is turned into a bool by testing for
// DDS_BOOLEAN_TRUE.
bool DomainParticipantConfigParams::operator==(const DomainParticipantConfigParams &other) const {
    return DDS_DomainParticipantConfigParams_t_equals(&native_, &other.native_) == DDS_BOOLEAN_TRUE;
}

}  // namespace zuv::domain
