// The type plug-in of the topic built-in topic sample: as the
// participant's, with a pool record that holds only the topic-data pool
// (sized from "DiscBuiltinTopicDataMaxLength"), to which a returned
// sample gives a loaned topic-data buffer back.  A returned sample keeps
// the room of its names and representation for its next delivery (they
// go when the pool destroys it).
#include "builtin/builtin_key_plugin.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"

// Supplies the callback table through which the presentation layer creates, copies and recycles
// topic built-in samples. Attaching an endpoint builds one pool record, which is then handed back
// as the opaque endpoint data to the later callbacks and freed on detach. Samples come from the
// type support's create function through the default endpoint data, which also takes them back on
// return. The participant callbacks only forward to the default participant data.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using TopicData = DDS_TopicBuiltinTopicData;
using TopicPool = DDS_TopicBuiltinTopicDataPool;

namespace {

constexpr const char *kAttach = "DDS_TopicBuiltinTopicDataPlugin_onEndpointAttached";

TopicPool *poolOf(PRESTypePluginEndpointData endpointData) { return static_cast<TopicPool *>(endpointData); }

// The pool's create callback: success is judged by the pointer alone, so a failed creation leaves
// null in the slot and reports false.
ZUVBoolean createSample(void **sample, void *) {
    *sample = DDS_TopicBuiltinTopicDataPluginSupport_create_data();
    return *sample != nullptr;
}

void destroySample(void **sample, void *) {
    DDS_TopicBuiltinTopicDataPluginSupport_destroy_data(static_cast<TopicData *>(*sample));
    *sample = nullptr;
}

// Serves both detach and a build that stopped halfway, so each member is tested before it is
// deleted. The record itself goes last because the members are read from it.
void deletePoolRecord(TopicPool *pool) {
    if (pool == nullptr) return;
    if (pool->defaultEndpointData != nullptr) PRESTypePluginDefaultEndpointData_delete(pool->defaultEndpointData);
    if (pool->topicDataPool != nullptr) REDAFastBufferPool_delete(pool->topicDataPool);
    ZUVOsapiHeap_freeStructure(pool);
}

// Fills the record in steps and returns false at the first failure without undoing anything; the
// caller must then pass the record to deletePoolRecord.
bool buildPoolRecord(TopicPool *pool, PRESTypePluginParticipantData participantData,
                     const PRESTypePluginEndpointInfo *info) {
    if (!qolv::builtin::readLimit(info->properties, "DiscBuiltinTopicDataMaxLength", "topicDataMaximumLength",
                                  &pool->topicDataMaximumLength, kAttach)) {
        return false;
    }
    const REDAFastBufferPoolGrowthProperty growth{info->initialSampleCount, info->maxSampleCount, -1};
    pool->defaultEndpointData = PRESTypePluginDefaultEndpointData_newWithNotification(
        participantData, info, createSample, nullptr, destroySample, nullptr, qolv::builtin::createKey, nullptr,
        qolv::builtin::destroyKey, nullptr);
    if (pool->defaultEndpointData == nullptr) {
        DDSLog_exception(SUBMODULE, kAttach, ZUV_LOG_CREATION_FAILURE_s, "TypePluginDefaultEndpointData");
        return false;
    }
    // No buffer pool is made when the sample limit is 0 or the configured length is below 1, and
    // that still counts as success. The pointer may therefore be null in a working record, which
    // returnSample allows for.
    if (growth.maximal != 0 && pool->topicDataMaximumLength >= 1) {
        // Each buffer is one whole topic-data value: a limit of 256 gives 256-byte buffers with
        // alignment 1, growing by the same sample counts as the sample pool.
        pool->topicDataPool = REDAFastBufferPool_new(static_cast<size_t>(pool->topicDataMaximumLength), 1, &growth);
        if (pool->topicDataPool == nullptr) {
            DDSLog_exception(SUBMODULE, kAttach, ZUV_LOG_CREATION_FAILURE_s, "topic data pool");
            return false;
        }
    }
    // For any kind but a writer the first operand is already true, so no writer pool is created
    // and the build succeeds.
    return info->endpointKind != PRES_TYPEPLUGIN_ENDPOINT_WRITER ||
           PRESTypePluginDefaultEndpointData_createWriterPool(
               pool->defaultEndpointData, info, qolv::builtin::serializedSampleMaxSize, pool->defaultEndpointData,
               qolv::builtin::serializedSampleSize, pool->defaultEndpointData);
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
    TopicPool *pool = nullptr;
    if (info == nullptr || !ZUVOsapiHeap_allocateStructure(&pool, struct DDS_TopicBuiltinTopicDataPool)) return nullptr;
    // The record is still private to this call here, so a failed build is released at once and the
    // caller sees only null.
    if (!buildPoolRecord(pool, participantData, info)) {
        deletePoolRecord(pool);
        return nullptr;
    }
    return pool;
}

void onEndpointDetached(PRESTypePluginEndpointData endpointData) { deletePoolRecord(poolOf(endpointData)); }

ZUVBoolean copySample(PRESTypePluginEndpointData, void *dst, const void *src) {
    if (DDS_TopicBuiltinTopicData_copy(static_cast<TopicData *>(dst), static_cast<const TopicData *>(src))) return 1;
    DDSLog_exception(SUBMODULE, "DDS_TopicBuiltinTopicDataPlugin_copy", DDS_LOG_COPY_FAILURE_s,
                     "topic built-in topic data");
    return 0;
}

// Strips the sample of borrowed memory and old names before the default endpoint data takes it
// back for reuse.
void returnSample(PRESTypePluginEndpointData endpointData, void *sample, void *handle) {
    TopicPool *pool = poolOf(endpointData);
    auto *data = static_cast<TopicData *>(sample);
    DDS_OctetSeq *topicData = &data->topic_data.value;
    // A sequence that owns its memory keeps it; only a loaned buffer has to leave the sample.
    if (!DDS_OctetSeq_has_ownership(topicData)) {
        // The address must be read before the unloan, since afterwards the sequence no longer
        // refers to the buffer.
        DDS_Octet *buffer = DDS_OctetSeq_get_contiguous_bufferI(topicData);
        DDS_OctetSeq_unloan(topicData);
        if (buffer != nullptr && pool->topicDataPool != nullptr) {
            REDAFastBufferPool_returnBuffer(pool->topicDataPool, buffer);
        }
    }
    // Writing a terminator at index 0 makes the string empty but leaves its allocation in place.
    if (data->name != nullptr) data->name[0] = '\0';
    if (data->type_name != nullptr) data->type_name[0] = '\0';
    // This comes last: once returned, the sample may be handed out again and must not be touched.
    PRESTypePluginDefaultEndpointData_returnSample(pool->defaultEndpointData, sample, handle);
}

}  // namespace

extern "C" {

PRESTypePlugin *DDS_TopicBuiltinTopicDataPlugin_new(void) {
    PRESTypePlugin *plugin = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&plugin, struct PRESTypePlugin)) return nullptr;
    plugin->onParticipantAttached = onParticipantAttached;
    plugin->onParticipantDetached = onParticipantDetached;
    plugin->onEndpointAttached = onEndpointAttached;
    plugin->onEndpointDetached = onEndpointDetached;
    plugin->copySample = copySample;
    plugin->returnSample = returnSample;
    qolv::builtin::fillCommonCallbacks(plugin, DDS_TopicBuiltinTopicDataTYPENAME);
    return plugin;
}

// Frees just the table; it holds function pointers and owns no pool records, which belong to their
// endpoints.
void DDS_TopicBuiltinTopicDataPlugin_delete(PRESTypePlugin *plugin) { ZUVOsapiHeap_freeStructure(plugin); }

}  // extern "C"
