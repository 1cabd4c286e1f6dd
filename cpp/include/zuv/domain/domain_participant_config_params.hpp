// The values that, given to a participant made from an XML configuration,
// stand for "take it from the configuration".
#ifndef ZUV_DOMAIN_DOMAIN_PARTICIPANT_CONFIG_PARAMS_HPP
#define ZUV_DOMAIN_DOMAIN_PARTICIPANT_CONFIG_PARAMS_HPP

#include <string>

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
};

}  // namespace domain
}  // namespace zuv

#endif
