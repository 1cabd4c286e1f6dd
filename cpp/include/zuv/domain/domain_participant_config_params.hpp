// What a participant made from an XML configuration takes from the
// application rather than from the configuration: its domain id, its name
// and the QoS profiles of the participant and of what it contains.  Each
// value left at its marker constant is taken from the configuration.
#ifndef ZUV_DOMAIN_DOMAIN_PARTICIPANT_CONFIG_PARAMS_HPP
#define ZUV_DOMAIN_DOMAIN_PARTICIPANT_CONFIG_PARAMS_HPP

#include <cstdint>
#include <string>

#include "dds_c/dds_c_infrastructure_records.h"

namespace zuv {
namespace domain {

class DomainParticipantConfigParams {
public:
    // "com.zuv.dds.domain.entity_name_use_xml_config"
    static const std::string ENTITY_NAME_USE_XML_CONFIG;
    // "com.zuv.dds.domain.qos_element_name_use_xml_config"
    static const std::string QOS_ELEMENT_NAME_USE_XML_CONFIG;
    // -1
    static const int DOMAIN_ID_USE_XML_CONFIG;

    // Everything from the configuration.
    DomainParticipantConfigParams();
    explicit DomainParticipantConfigParams(
        int32_t domain_id, const std::string &participant_name = ENTITY_NAME_USE_XML_CONFIG,
        const std::string &participant_qos_library_name = QOS_ELEMENT_NAME_USE_XML_CONFIG,
        const std::string &participant_qos_profile_name = QOS_ELEMENT_NAME_USE_XML_CONFIG,
        const std::string &domain_entity_qos_library_name = QOS_ELEMENT_NAME_USE_XML_CONFIG,
        const std::string &domain_entity_qos_profile_name = QOS_ELEMENT_NAME_USE_XML_CONFIG);
    DomainParticipantConfigParams(const DomainParticipantConfigParams &other);
    DomainParticipantConfigParams &operator=(const DomainParticipantConfigParams &other);
    ~DomainParticipantConfigParams();

    int32_t domain_id() const { return native_.domain_id; }
    DomainParticipantConfigParams &domain_id(int32_t value);
    std::string participant_name() const { return text(native_.participant_name); }
    DomainParticipantConfigParams &participant_name(const std::string &value);
    std::string participant_qos_library_name() const { return text(native_.participant_qos_library_name); }
    DomainParticipantConfigParams &participant_qos_library_name(const std::string &value);
    std::string participant_qos_profile_name() const { return text(native_.participant_qos_profile_name); }
    DomainParticipantConfigParams &participant_qos_profile_name(const std::string &value);
    std::string domain_entity_qos_library_name() const { return text(native_.domain_entity_qos_library_name); }
    DomainParticipantConfigParams &domain_entity_qos_library_name(const std::string &value);
    std::string domain_entity_qos_profile_name() const { return text(native_.domain_entity_qos_profile_name); }
    DomainParticipantConfigParams &domain_entity_qos_profile_name(const std::string &value);

    bool operator==(const DomainParticipantConfigParams &other) const;
    bool operator!=(const DomainParticipantConfigParams &other) const { return !(*this == other); }

    const DDS_DomainParticipantConfigParams_t &native() const { return native_; }

private:
    static std::string text(const char *value) { return value != nullptr ? value : ""; }
    // std::bad_alloc when the C copy of the text fails.
    void set_text(char **member, const std::string &value);

    DDS_DomainParticipantConfigParams_t native_;
};

}  // namespace domain
}  // namespace zuv

#endif
