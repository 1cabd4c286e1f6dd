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

void *defaultOf(PRESTypePluginEndpointData endpointData) { return poolOf(endpointData)->defaultEndpointData; }

ZUVBoolean createSample(void **sample, void *) {
    *sample = DDS_ParticipantBuiltinTopicDataPluginSupport_create_data();
    return *sample != nullptr;
}

void destroySample(void **sample, void *) {
    DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data(static_cast<Data *>(*sample));
    *sample = nullptr;
}

ZUVBoolean createKey(void **key, void *) {
    DDS_BuiltinTopicKey_t *made = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&made, DDS_BuiltinTopicKey_t)) return 0;
    *key = made;
    return 1;
}

void destroyKey(void **key, void *) {
    ZUVOsapiHeap_freeStructure(*key);
    *key = nullptr;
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

static void *pluginCreateSample(PRESTypePluginEndpointData endpointData) {
    return PRESTypePluginDefaultEndpointData_createSample(defaultOf(endpointData));
}

static void pluginDestroySample(PRESTypePluginEndpointData endpointData, void *sample) {
    PRESTypePluginDefaultEndpointData_deleteSample(defaultOf(endpointData), sample);
}

static ZUVBoolean instanceToKeyHash(PRESTypePluginEndpointData, PRESKeyHash *keyHash, const void *instance, uint16_t) {
    DDS_BuiltinTopicKey_to_mig_rtps_keyHashI(static_cast<const DDS_BuiltinTopicKey_t *>(instance), keyHash);
    return 1;
}

static ZUVBoolean serializedSampleToKeyHash(PRESTypePluginEndpointData, ZUVCdrStream *, PRESKeyHash *, ZUVBoolean,
                                            void *) {
    return 0;
}

static ZUVBoolean serializeSample(PRESTypePluginEndpointData, const void *, ZUVCdrStream *, ZUVBoolean, uint16_t,
                                  ZUVBoolean, void *) {
    return 0;
}

static ZUVBoolean deserializeSample(PRESTypePluginEndpointData, void **, ZUVBoolean *, ZUVCdrStream *, ZUVBoolean,
                                    ZUVBoolean, void *) {
    return 0;
}

static void *getSample(PRESTypePluginEndpointData endpointData, void *handle) {
    void *sample = PRESTypePluginDefaultEndpointData_getSample(defaultOf(endpointData), handle);
    if (sample == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_ParticipantBuiltinTopicDataPlugin_getSample", ZUV_LOG_CREATION_FAILURE_s,
                         "sample");
    }
    return sample;
}

static void returnSample(PRESTypePluginEndpointData endpointData, void *sample, void *handle) {
    Pool *pool = poolOf(endpointData);
    if (pool->usePools) DDS_ParticipantBuiltinTopicDataTransform_returnBuffers(static_cast<Data *>(sample), pool);
    PRESTypePluginDefaultEndpointData_returnSample(pool->defaultEndpointData, sample, handle);
}

static uint32_t serializedSampleMaxSize(PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t) { return 0; }

static uint32_t serializedSampleSize(PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t, const void *) {
    return 0;
}

static int32_t getKeyKind(void) { return PRES_TYPEPLUGIN_USER_KEY; }

static void *getKey(PRESTypePluginEndpointData endpointData, void *handle) {
    return PRESTypePluginDefaultEndpointData_getKey(defaultOf(endpointData), handle);
}

static void returnKey(PRESTypePluginEndpointData endpointData, void *key, void *handle) {
    PRESTypePluginDefaultEndpointData_returnKey(defaultOf(endpointData), key, handle);
}

static uint32_t serializedKeyMaxSize(PRESTypePluginEndpointData, ZUVBoolean includeEncapsulation, uint16_t,
                                     uint32_t currentAlignment) {
    return qolv::builtin::serializedKeyMaxSize(includeEncapsulation, currentAlignment);
}

static ZUVBoolean copyKey(PRESTypePluginEndpointData, void *dst, const void *src) {
    std::memcpy(dst, src, sizeof(DDS_BuiltinTopicKey_t));
    return 1;
}

static ZUVBoolean serializeKey(PRESTypePluginEndpointData, const void *sample, ZUVCdrStream *stream,
                               ZUVBoolean serializeEncapsulation, uint16_t, ZUVBoolean serializeKeyOctets, void *) {
    return qolv::builtin::serializeKey(sample, stream, serializeEncapsulation, serializeKeyOctets);
}

static ZUVBoolean deserializeKeySample(PRESTypePluginEndpointData, void *sample, ZUVCdrStream *stream,
                                       ZUVBoolean deserializeEncapsulation, ZUVBoolean deserializeKeyOctets, void *) {
    return qolv::builtin::deserializeKey(sample, stream, deserializeEncapsulation, deserializeKeyOctets);
}

static ZUVBoolean deserializeKey(PRESTypePluginEndpointData endpointData, void **sample, ZUVBoolean *,
                                 ZUVCdrStream *stream, ZUVBoolean deserializeEncapsulation,
                                 ZUVBoolean deserializeKeyOctets, void *qos) {
    if (sample == nullptr || *sample == nullptr) return 0;
    return deserializeKeySample(endpointData, *sample, stream, deserializeEncapsulation, deserializeKeyOctets, qos);
}

PRESTypePlugin *DDS_ParticipantBuiltinTopicDataPlugin_new(void) {
    PRESTypePlugin *plugin = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&plugin, struct PRESTypePlugin)) return nullptr;
    plugin->onParticipantAttached = onParticipantAttached;
    plugin->onParticipantDetached = onParticipantDetached;
    plugin->onEndpointAttached = onEndpointAttached;
    plugin->onEndpointDetached = onEndpointDetached;
    plugin->copySample = copySample;
    plugin->createSample = pluginCreateSample;
    plugin->destroySample = pluginDestroySample;
    plugin->instanceToKeyHash = instanceToKeyHash;
    plugin->serializedSampleToKeyHash = serializedSampleToKeyHash;
    plugin->serialize = serializeSample;
    plugin->deserialize = deserializeSample;
    plugin->getSample = getSample;
    plugin->returnSample = returnSample;
    plugin->getSerializedSampleMaxSize = serializedSampleMaxSize;
    plugin->getSerializedSampleMinSize = serializedSampleMaxSize;
    plugin->getSerializedSampleSize = serializedSampleSize;
    plugin->getKeyKind = getKeyKind;
    plugin->getKey = getKey;
    plugin->returnKey = returnKey;
    plugin->getSerializedKeyMaxSize = serializedKeyMaxSize;
    plugin->instanceToKey = copyKey;
    plugin->keyToInstance = copyKey;
    plugin->serializeKey = serializeKey;
    plugin->deserializeKey = deserializeKey;
    plugin->deserializeKeySample = deserializeKeySample;
    plugin->typeCode = nullptr;
    plugin->version = PRES_TYPEPLUGIN_VERSION;
    plugin->languageKind = PRES_TYPEPLUGIN_LANGUAGE_KIND;
    plugin->getBuffer = PRESTypePluginDefaultEndpointData_getBuffer;
    plugin->returnBuffer = PRESTypePluginDefaultEndpointData_returnBuffer;
    plugin->endpointTypeName = DDS_ParticipantBuiltinTopicDataTYPENAME;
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
        participantData, info, createSample, nullptr, destroySample, nullptr, createKey, nullptr, destroyKey, nullptr);
    if (pool->defaultEndpointData == nullptr) {
        DDSLog_exception(SUBMODULE, kAttach, ZUV_LOG_CREATION_FAILURE_s, "TypePluginDefaultEndpointData");
        return false;
    }
    if (info->endpointKind == PRES_TYPEPLUGIN_ENDPOINT_WRITER &&
        !PRESTypePluginDefaultEndpointData_createWriterPool(pool->defaultEndpointData, info, serializedSampleMaxSize,
                                                            pool->defaultEndpointData, serializedSampleSize,
                                                            pool->defaultEndpointData)) {
        return false;
    }
    if (pool->usePools && !DDS_ParticipantBuiltinTopicDataPlugin_initializePool(pool, &growth, nullptr)) {
        DDSLog_exception(SUBMODULE, kAttach, ZUV_LOG_CREATION_FAILURE_s, "DDS_ParticipantBuiltinTopicDataPool");
        return false;
    }
    return true;
}

}  // namespace
