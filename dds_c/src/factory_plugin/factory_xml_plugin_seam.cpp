// The settings handed to the factory XML plug-in, kept for the process.
#include "factory_plugin/factory_xml_plugin_seam.h"

#include <mutex>

namespace {

// Keeps one settings record for the whole process behind a mutex: the setters each fill their part
// and the getter returns a copy, so a reader cannot see a half-finished update.
std::mutex g_mutex;
DDS_FactoryXmlPluginSettings g_settings{nullptr, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, 0};

}  // namespace

extern "C" {

DDS_Boolean DDS_FactoryXmlPlugin_setFactoryPluginSupportI(void *, const DDS_FactoryPluginSupport *support,
                                                          DDS_Boolean accept_missing_user_proxy,
                                                          DDS_Boolean accept_missing_dynamic_data_proxy) {
    // A null table changes nothing, so earlier settings stay in force.
    if (support == nullptr) return DDS_BOOLEAN_FALSE;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the pointer is stored, so the table must outlive its use through these settings.
    g_settings.support = support;
    g_settings.accept_missing_user_proxy = accept_missing_user_proxy;
    g_settings.accept_missing_dynamic_data_proxy = accept_missing_dynamic_data_proxy;
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_FactoryXmlPlugin_setServiceQos(void *, DDS_Long service_qos_kind) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Independent of the support table; the two setters may run in either order.
    g_settings.service_qos_kind = service_qos_kind;
    return DDS_RETCODE_OK;
}

DDS_FactoryXmlPluginSettings DDS_FactoryXmlPlugin_get_settingsI(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_settings;
}

}  // extern "C"
