// The type plug-in of the publication built-in topic sample.  It makes
// each reader's pool record (the core's default endpoint data and the
// buffer pools the pooled transform lends from, sized from the reader's
// "DiscBuiltin*" properties), gives a returned sample's loans back, and
// serializes the 16-octet key alone.
#include "builtin/builtin_key_plugin.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"

// Supplies the callbacks through which the core manages publication samples for each endpoint.
// Attaching allocates a pool record, reads its limits, creates the default endpoint data and then,
// if enabled, the buffer pools; the record itself is what later callbacks receive as endpoint
// data. A failed attach and a normal detach both release the record through deletePoolRecord. The
// plug-in object holds no endpoint state, so all of that lives in the pool records.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using Data = DDS_PublicationBuiltinTopicData;
using Pool = DDS_PublicationBuiltinTopicDataPool;

namespace {

constexpr const char *kAttach = "DDS_PublicationBuiltinTopicDataPlugin_onEndpointAttached";

// Valid only for endpoint data that came from onEndpointAttached, which returns the pool record
// itself.
Pool *poolOf(PRESTypePluginEndpointData endpointData) { return static_cast<Pool *>(endpointData); }

// Hands the core a sample that is already initialized; a null sample is reported as failure.
ZUVBoolean createSample(void **sample, void *) {
    *sample = DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
    return *sample != nullptr;
}

void destroySample(void **sample, void *) {
    DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data(static_cast<Data *>(*sample));
    *sample = nullptr;
}

// Fills the record's limits and stops at the first one that cannot be read. Later limits are then
// left unset, which is harmless because buildPoolRecord fails as well and the record is deleted.
bool readLimits(Pool *pool, const PRESSequenceProperty *properties) {
    struct Limit {
        const char *property;
        const char *member;
        DDS_Long *value;
    };
    // Each row ties a property to the address of its destination in the record, so a new limit
    // needs a pool member and one row here. For example, "DiscBuiltinMaxPartitions" is read into
    // pool->maximumPartitions.
    const Limit limits[] = {
        {"DiscBuiltinTopicDataMaxLength", "topicDataMaximumLength", &pool->topicDataMaximumLength},
        {"DiscBuiltinTopicGroupDataMaxLength", "groupDataMaximumLength", &pool->groupDataMaximumLength},
        {"DiscBuiltinUserDataMaxLength", "userDataMaximumLength", &pool->userDataMaximumLength},
        {"DiscBuiltinPartitionMaxLength", "partitionMaximumLength", &pool->partitionMaximumLength},
        {"DiscBuiltinMaxPartitions", "maximumPartitions", &pool->maximumPartitions},
        {"DiscBuiltinTypeCodeMaxLength", "typeCodeMaximumSerializedLength", &pool->typeCodeMaximumSerializedLength},
        {"DiscBTOMSL", "typeObjectMaximumSerializedLength", &pool->typeObjectMaximumSerializedLength},
        {"DiscBSTODAT", "serializedTypeObjectDynamicAllocationThreshold",
         &pool->serializedTypeObjectDynamicAllocationThreshold},
        {"DiscBTOMDL", "typeObjectMaximumDeserializedLength", &pool->typeObjectMaximumDeserializedLength},
        {"DiscBDTODAT", "deserializedTypeObjectDynamicAllocationThreshold",
         &pool->deserializedTypeObjectDynamicAllocationThreshold},
        {"DiscBuiltinPropertyListMaxLength", "propertyListMaximumLength", &pool->propertyListMaximumLength},
        {"DiscBuiltinPropertyStringMaxLength", "propertyStringMaximumLength", &pool->propertyStringMaximumLength},
        {"DiscBuiltinDataTagListMaxLength", "dataTagListMaximumLength", &pool->dataTagListMaximumLength},
        {"DiscBuiltinDataTagStringMaxLength", "dataTagStringMaximumLength", &pool->dataTagStringMaximumLength},
        {"DiscBuiltinLocatorFilterSeqMaxLength", "locatorFilterSeqMaximumLength", &pool->locatorFilterSeqMaximumLength},
        {"DiscBuiltinLocatorFilterExpMaxLength", "locatorFilterExpMaximumLength",
         &pool->locatorFilterExpMaximumLength}};
    for (const Limit &limit : limits) {
        if (!qolv::builtin::readLimit(properties, limit.property, limit.member, limit.value, kAttach)) return false;
    }
    return true;
}

// Also releases partly built records: null is ignored, and the endpoint data is deleted only if it
// was created. finalizePool runs even when the pools were never initialized, so it has to accept
// that state. The record is freed last because both earlier steps use it.
void deletePoolRecord(Pool *pool) {
    if (pool == nullptr) return;
    if (pool->endpointData != nullptr) PRESTypePluginDefaultEndpointData_delete(pool->endpointData);
    DDS_PublicationBuiltinTopicDataPlugin_finalizePool(pool);
    ZUVOsapiHeap_freeStructure(pool);
}

// Returns false at the first failing step and cleans up nothing; the caller must then pass the
// record to deletePoolRecord.
bool buildPoolRecord(Pool *pool, PRESTypePluginParticipantData participantData,
                     const PRESTypePluginEndpointInfo *info) {
    bool usePools = true;
    if (!qolv::builtin::readUsePools(info->properties, &usePools, kAttach)) return false;
    pool->usePools = usePools ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // Has to run before initializePool, which receives the record with these limits already in
    // place.
    if (!readLimits(pool, info->properties)) return false;
    // The buffer pools follow the endpoint's sample counts: 4 initial and 32 maximum samples give
    // {4, 32, -1}.
    const REDAFastBufferPoolGrowthProperty growth{info->initialSampleCount, info->maxSampleCount, -1};
    // Samples use this type's own create and destroy functions, while keys use the shared built-in
    // key functions.
    pool->endpointData = PRESTypePluginDefaultEndpointData_newWithNotification(
        participantData, info, createSample, nullptr, destroySample, nullptr, qolv::builtin::createKey, nullptr,
        qolv::builtin::destroyKey, nullptr);
    if (pool->endpointData == nullptr) {
        DDSLog_exception(SUBMODULE, kAttach, ZUV_LOG_CREATION_FAILURE_s, "TypePluginDefaultEndpointData");
        return false;
    }
    // Only a writer serializes, so a reader skips this step. The endpoint data must exist by now,
    // since it owns the writer pool and is also the argument of both size functions.
    if (info->endpointKind == PRES_TYPEPLUGIN_ENDPOINT_WRITER &&
        !PRESTypePluginDefaultEndpointData_createWriterPool(pool->endpointData, info,
                                                            qolv::builtin::serializedSampleMaxSize, pool->endpointData,
                                                            qolv::builtin::serializedSampleSize, pool->endpointData)) {
        return false;
    }
    // With usePools false the record is complete without buffer pools, and returnSample then skips
    // returnBuffers.
    if (pool->usePools && !DDS_PublicationBuiltinTopicDataPlugin_initializePool(pool, &growth, nullptr)) {
        DDSLog_exception(SUBMODULE, kAttach, ZUV_LOG_CREATION_FAILURE_s, "DDS_PublicationBuiltinTopicDataPool");
        return false;
    }
    return true;
}

PRESTypePluginParticipantData onParticipantAttached(void *, const PRESTypePluginParticipantInfo *info, ZUVBoolean,
                                                    void *, const ZUVCdrTypeCode *) {
    return PRESTypePluginDefaultParticipantData_new(info);
}

void onParticipantDetached(PRESTypePluginParticipantData participantData) {
    PRESTypePluginDefaultParticipantData_delete(participantData);
}

PRESTypePluginEndpointData onEndpointAttached(PRESTypePluginParticipantData participantData,
                                              const PRESTypePluginEndpointInfo *info, ZUVBoolean, void *) {
    Pool *pool = nullptr;
    // info is tested before the allocation, so neither failure leaves anything to free.
    if (info == nullptr || !ZUVOsapiHeap_allocateStructure(&pool, struct DDS_PublicationBuiltinTopicDataPool)) {
        return nullptr;
    }
    if (!buildPoolRecord(pool, participantData, info)) {
        deletePoolRecord(pool);
        return nullptr;
    }
    return pool;
}

void onEndpointDetached(PRESTypePluginEndpointData endpointData) { deletePoolRecord(poolOf(endpointData)); }

ZUVBoolean copySample(PRESTypePluginEndpointData, void *dst, const void *src) {
    return DDS_PublicationBuiltinTopicData_copy(static_cast<Data *>(dst), static_cast<const Data *>(src));
}

// Loaned buffers go back before the sample does. Once the endpoint data has the sample it may be
// handed out again, and its buffers could no longer be reclaimed without disturbing the next user.
void returnSample(PRESTypePluginEndpointData endpointData, void *sample, void *handle) {
    Pool *pool = poolOf(endpointData);
    if (pool->usePools) {
        DDS_PublicationBuiltinTopicDataTransform_returnBuffers(static_cast<Data *>(sample), pool, DDS_BOOLEAN_TRUE);
    }
    PRESTypePluginDefaultEndpointData_returnSample(pool->endpointData, sample, handle);
}

}  // namespace

extern "C" {

// The caller owns the result and releases it with DDS_PublicationBuiltinTopicDataPlugin_delete.
// Only the callbacks specific to this sample are set here; fillCommonCallbacks supplies the shared
// ones.
PRESTypePlugin *DDS_PublicationBuiltinTopicDataPlugin_new(void) {
    PRESTypePlugin *plugin = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&plugin, struct PRESTypePlugin)) return nullptr;
    plugin->onParticipantAttached = onParticipantAttached;
    plugin->onParticipantDetached = onParticipantDetached;
    plugin->onEndpointAttached = onEndpointAttached;
    plugin->onEndpointDetached = onEndpointDetached;
    plugin->copySample = copySample;
    plugin->returnSample = returnSample;
    qolv::builtin::fillCommonCallbacks(plugin, DDS_PublicationBuiltinTopicDataTYPENAME);
    return plugin;
}

// Frees the callback table alone; pool records are released separately, by onEndpointDetached.
void DDS_PublicationBuiltinTopicDataPlugin_delete(PRESTypePlugin *plugin) { ZUVOsapiHeap_freeStructure(plugin); }

}  // extern "C"
