// The parts of the discovery samples' plug-in shell that do not depend on
// the sample type: the core's default participant and endpoint data.
#include "builtin/builtin_plugin_shell.h"

#include "dds_c/dds_c_log.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace qolv::builtin {

// The participant data is built from info alone; the remaining parameters are there so the
// function fits the onParticipantAttached slot. Its result must end in detachDiscoveryParticipant.
PRESTypePluginParticipantData attachDiscoveryParticipant(void *, const PRESTypePluginParticipantInfo *info, ZUVBoolean,
                                                         void *, const ZUVCdrTypeCode *) {
    return PRESTypePluginDefaultParticipantData_new(info);
}

void detachDiscoveryParticipant(PRESTypePluginParticipantData participantData) {
    PRESTypePluginDefaultParticipantData_delete(participantData);
}

// The sample callbacks come from the road, while the key callbacks are the same for each sample
// type. The caller owns the returned data.
PRESTypePluginEndpointData createDefaultEndpointData(const EndpointRoad &road) {
    PRESTypePluginEndpointData data = PRESTypePluginDefaultEndpointData_newWithNotification(
        road.participantData, road.info, road.createSample, nullptr, road.destroySample, nullptr, createKey, nullptr,
        destroyKey, nullptr);
    if (data == nullptr) {
        DDSLog_exception(SUBMODULE, road.method, ZUV_LOG_CREATION_FAILURE_s, "TypePluginDefaultEndpointData");
        return nullptr;
    }
    // Only a writer gets a serialization pool. The endpoint data is also handed over as the
    // argument that goes with both size callbacks, so it must exist first.
    if (road.info->endpointKind == PRES_TYPEPLUGIN_ENDPOINT_WRITER &&
        !PRESTypePluginDefaultEndpointData_createWriterPool(data, road.info, serializedSampleMaxSize, data,
                                                            serializedSampleSize, data)) {
        // Freed here because the caller then stores null, and deletePoolRecord skips a null
        // endpoint.
        PRESTypePluginDefaultEndpointData_delete(data);
        return nullptr;
    }
    return data;
}

REDAFastBufferPoolGrowthProperty poolGrowth(const PRESTypePluginEndpointInfo *info) {
    return REDAFastBufferPoolGrowthProperty{info->initialSampleCount, info->maxSampleCount, -1};
}

void logPoolFailure(const char *method, const char *poolName) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, poolName);
}

}  // namespace qolv::builtin
