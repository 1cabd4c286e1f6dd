// The participant properties that both loading the plug-in set and
// building the local security state read: the property naming the set to
// load and a property's value by name.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_PROPERTIES_H
#define DDS_C_SECURITY_TRUST_PLUGINS_PROPERTIES_H

#include <string>

#include "dds_c/dds_c_policy_property.h"

namespace qolv::trust {

// Its value is the prefix of the properties of the plug-in set to load.
inline constexpr const char *kLoadPluginProperty = "com.zuv.serv.load_plugin";

// The value of the property called name, or null when there is none.
inline const char *valueOf(const DDS_PropertyQosPolicy *properties, const std::string &name) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(properties, name.c_str());
    return p != nullptr ? p->value : nullptr;
}

}  // namespace qolv::trust

#endif
