// The type plug-in of the participant built-in topic sample.  The core
// reaches the samples only through it: it makes each reader's pool record
// (the core's default endpoint data and the buffer pools the pooled
// transform lends from), gives a returned sample's buffers back to those
// pools, and serializes the 16-octet key alone; the sample itself has no
// serialized form.
#include <cstring>

#include "builtin/builtin_key_plugin.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using Data = DDS_ParticipantBuiltinTopicData;
using Pool = DDS_ParticipantBuiltinTopicDataPool;

namespace {

constexpr const char *kAttach = "DDS_ParticipantBuiltinTopicDataPlugin_onEndpointAttached";

Pool *poolOf(PRESTypePluginEndpointData endpointData) { return static_cast<Pool *>(endpointData); }

ZUVBoolean createSample(void **sample, void *) {
    *sample = DDS_ParticipantBuiltinTopicDataPluginSupport_create_data();
    return *sample != nullptr;
}

void destroySample(void **sample, void *) {
    DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data(static_cast<Data *>(*sample));
    *sample = nullptr;
}

// The six limits of the pools, from the endpoint's properties.
bool readLimits(Pool *pool, const PRESSequenceProperty *properties) {
    struct Limit {
        const char *property;
        const char *member;
        DDS_Long *value;
    };
    const Limit limits[] = {
        {"DiscBuiltinPropertyListMaxLength", "propertyListMaximumLength", &pool->propertyListMaximumLength},
        {"DiscBuiltinPropertyStringMaxLength", "propertyStringMaximumLength", &pool->propertyStringMaximumLength},
        {"DiscBuiltinUserDataMaxLength", "userDataMaximumLength", &pool->userDataMaximumLength},
        {"DiscTransportInfoListMaxLength", "transportInfoListMaximumLength", &pool->transportInfoListMaximumLength},
        {"DiscBuiltinPartitionMaxLength", "partitionMaximumLength", &pool->partitionMaximumLength},
        {"DiscBuiltinMaxPartitions", "maximumPartitions", &pool->maximumPartitions}};
    for (const Limit &limit : limits) {
        if (!qolv::builtin::readLimit(properties, limit.property, limit.member, limit.value, kAttach)) return false;
    }
    return true;
}

void deletePoolRecord(Pool *pool) {
    if (pool == nullptr) return;
    if (pool->defaultEndpointData != nullptr) PRESTypePluginDefaultEndpointData_delete(pool->defaultEndpointData);
    DDS_ParticipantBuiltinTopicDataPlugin_finalizePool(pool);
    ZUVOsapiHeap_freeStructure(pool);
}

bool buildPoolRecord(Pool *pool, PRESTypePluginParticipantData participantData, const PRESTypePluginEndpointInfo *info);

}  // namespace

extern "C" {

static PRESTypePluginParticipantData onParticipantAttached(void *, const PRESTypePluginParticipantInfo *info,
                                                           ZUVBoolean, void *, const ZUVCdrTypeCode *) {
    return PRESTypePluginDefaultParticipantData_new(info);
}

static void onParticipantDetached(PRESTypePluginParticipantData participantData) {
    PRESTypePluginDefaultParticipantData_delete(participantData);
}

static PRESTypePluginEndpointData onEndpointAttached(PRESTypePluginParticipantData participantData,
                                                     const PRESTypePluginEndpointInfo *info, ZUVBoolean, void *) {
    Pool *pool = nullptr;
    if (info == nullptr || !ZUVOsapiHeap_allocateStructure(&pool, struct DDS_ParticipantBuiltinTopicDataPool)) {
        return nullptr;
    }
    if (!buildPoolRecord(pool, participantData, info)) {
        deletePoolRecord(pool);
        return nullptr;
    }
    return pool;
}

static void onEndpointDetached(PRESTypePluginEndpointData endpointData) { deletePoolRecord(poolOf(endpointData)); }

static ZUVBoolean copySample(PRESTypePluginEndpointData, void *dst, const void *src) {
    return DDS_ParticipantBuiltinTopicData_copy(static_cast<Data *>(dst), static_cast<const Data *>(src));
}

static void returnSample(PRESTypePluginEndpointData endpointData, void *sample, void *handle) {
    Pool *pool = poolOf(endpointData);
    if (pool->usePools) DDS_ParticipantBuiltinTopicDataTransform_returnBuffers(static_cast<Data *>(sample), pool);
    PRESTypePluginDefaultEndpointData_returnSample(pool->defaultEndpointData, sample, handle);
}

PRESTypePlugin *DDS_ParticipantBuiltinTopicDataPlugin_new(void) {
    PRESTypePlugin *plugin = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&plugin, struct PRESTypePlugin)) return nullptr;
    plugin->onParticipantAttached = onParticipantAttached;
    plugin->onParticipantDetached = onParticipantDetached;
    plugin->onEndpointAttached = onEndpointAttached;
    plugin->onEndpointDetached = onEndpointDetached;
    plugin->copySample = copySample;
    plugin->returnSample = returnSample;
    qolv::builtin::fillCommonCallbacks(plugin, DDS_ParticipantBuiltinTopicDataTYPENAME);
    return plugin;
}

void DDS_ParticipantBuiltinTopicDataPlugin_delete(PRESTypePlugin *plugin) { ZUVOsapiHeap_freeStructure(plugin); }

}  // extern "C"

namespace {

bool buildPoolRecord(Pool *pool, PRESTypePluginParticipantData participantData,
                     const PRESTypePluginEndpointInfo *info) {
    bool usePools = true;
    if (!qolv::builtin::readUsePools(info->properties, &usePools, kAttach)) return false;
    pool->usePools = usePools ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    if (!readLimits(pool, info->properties)) return false;
    const REDAFastBufferPoolGrowthProperty growth{info->initialSampleCount, info->maxSampleCount, -1};
    pool->defaultEndpointData = PRESTypePluginDefaultEndpointData_newWithNotification(
        participantData, info, createSample, nullptr, destroySample, nullptr, qolv::builtin::createKey, nullptr,
        qolv::builtin::destroyKey, nullptr);
    if (pool->defaultEndpointData == nullptr) {
        DDSLog_exception(SUBMODULE, kAttach, ZUV_LOG_CREATION_FAILURE_s, "TypePluginDefaultEndpointData");
        return false;
    }
    if (info->endpointKind == PRES_TYPEPLUGIN_ENDPOINT_WRITER &&
        !PRESTypePluginDefaultEndpointData_createWriterPool(
            pool->defaultEndpointData, info, qolv::builtin::serializedSampleMaxSize, pool->defaultEndpointData,
            qolv::builtin::serializedSampleSize, pool->defaultEndpointData)) {
        return false;
    }
    if (pool->usePools && !DDS_ParticipantBuiltinTopicDataPlugin_initializePool(pool, &growth, nullptr)) {
        DDSLog_exception(SUBMODULE, kAttach, ZUV_LOG_CREATION_FAILURE_s, "DDS_ParticipantBuiltinTopicDataPool");
        return false;
    }
    return true;
}

}  // namespace
