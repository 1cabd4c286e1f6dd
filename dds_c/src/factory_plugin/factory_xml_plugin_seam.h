// What the participant factory hands its XML plug-in before the plug-in
// itself is part of the library: the support table of entity creation
// operations with its two acceptance flags, and the service QoS kind.
// The plug-in reads them from here when it is built.
#ifndef DDS_C_FACTORY_PLUGIN_FACTORY_XML_PLUGIN_SEAM_H
#define DDS_C_FACTORY_PLUGIN_FACTORY_XML_PLUGIN_SEAM_H

#include "dds_c/dds_c_basic_types.h"

struct DDS_FactoryPluginSupport;

struct DDS_FactoryXmlPluginSettings {
    const struct DDS_FactoryPluginSupport *support;
    DDS_Boolean accept_missing_user_proxy;
    DDS_Boolean accept_missing_dynamic_data_proxy;
    DDS_Long service_qos_kind;
};

extern "C" {

// plugin is the factory's plug-in record (null until it exists).  FALSE
// for a null table.
DDS_Boolean DDS_FactoryXmlPlugin_setFactoryPluginSupportI(void *plugin, const struct DDS_FactoryPluginSupport *support,
                                                          DDS_Boolean accept_missing_user_proxy,
                                                          DDS_Boolean accept_missing_dynamic_data_proxy);
DDS_ReturnCode_t DDS_FactoryXmlPlugin_setServiceQos(void *plugin, DDS_Long service_qos_kind);
// A copy of what was handed over.
struct DDS_FactoryXmlPluginSettings DDS_FactoryXmlPlugin_get_settingsI(void);

}  // extern "C"

#endif
