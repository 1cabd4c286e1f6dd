// Registration of an application's discovery plug-ins with a participant's
// discovery plug-in manager.
#include "dds_c/dds_c_discovery_plugin.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/disc.h"
#include "qolvcore/disc_plugin_support.h"
#include "runtime/log_private.h"

// Attaches an application's participant or endpoint discovery plug-in to the participant's plug-in
// manager. The two exported register functions just pick a listener, a core register function and
// a user-data setter, and one shared template runs the same steps for both. A separate query
// reports how many endpoint plug-ins the manager holds.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_DISCOVERY

namespace {

// Plugin is deduced from the caller's pointer, so one body serves both plug-in types as long as
// each has a registered callback taking the plug-in and a handle.
template <class Plugin, class Register, class SetUserData>
DDS_ReturnCode_t registerPlugin(DDS_DomainParticipant *participant, Plugin *plugin, const void *listener,
                                Register registerFunction, SetUserData setUserData, const char *method) {
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "disabled_participant must be non-NULL");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (plugin == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "discovery_plugin must be non-NULL");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Entity *entity = reinterpret_cast<DDS_Entity *>(participant);
    // The core is given the address of this local, one level above the plug-in pointer, and the
    // local ends with this call.
    void *const data = plugin;
    DISCPluginHandle *handle = registerFunction(DDS_DomainParticipant_get_discovery_plugin_managerI(participant),
                                                listener, &data, DDS_DomainParticipant_get_workerI(entity));
    if (handle == nullptr) {
        return DDS_RETCODE_ERROR;
    }
    setUserData(handle, DDS_DomainParticipant_get_participant_factoryI(entity));
    // The callback is optional and runs last, when the handle already carries the participant
    // factory as user data.
    if (plugin->registered != nullptr) {
        plugin->registered(plugin, reinterpret_cast<QOLV_Discovery_PluginHandle>(handle));
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t QOLV_Discovery_Support_register_participant_plugin(DDS_DomainParticipant *participant,
                                                                    QOLV_Discovery_ParticipantPlugin *plugin) {
    return registerPlugin(participant, plugin, &DDS_Discovery_ParticipantDiscovery_LISTENER,
                          DISCPluginManager_registerParticipantDiscoveryPlugin,
                          DISCParticipantDiscoveryPlugin_setUserData, __func__);
}

DDS_ReturnCode_t QOLV_Discovery_Support_register_endpoint_plugin(DDS_DomainParticipant *participant,
                                                                 QOLV_Discovery_EndpointPlugin *plugin) {
    return registerPlugin(participant, plugin, &DDS_Discovery_EndpointDiscovery_LISTENER,
                          DISCPluginManager_registerEndpointDiscoveryPlugin, DISCEndpointDiscoveryPlugin_setUserData,
                          __func__);
}

DDS_Long QOLV_Discovery_Support_get_num_registered_endpoint_plugins(DDS_DomainParticipant *participant) {
    DISCPluginManager *manager =
        participant != nullptr ? DDS_DomainParticipant_get_discovery_plugin_managerI(participant) : nullptr;
    // A null participant and a null manager end here alike; -1 keeps failure apart from a real
    // count of 0.
    if (manager == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "DISCPluginManager");
        return -1;
    }
    return DISCPluginManager_getNumberOfEndpointPlugins(manager);
}

}  // extern "C"
