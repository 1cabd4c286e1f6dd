// The type plug-in of the participant built-in topic sample.  The core
// reaches the samples only through it: it makes each reader's pool record
// (the core's default endpoint data and the buffer pools the pooled
// transform lends from), gives a returned sample's buffers back to those
// pools, and serializes the 16-octet key alone; the sample itself has no
// serialized form.
#include "builtin/builtin_plugin_shell.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"

namespace {

struct ParticipantTraits {
    using Data = DDS_ParticipantBuiltinTopicData;
    using Pool = DDS_ParticipantBuiltinTopicDataPool;
    static constexpr const char *kAttach = "DDS_ParticipantBuiltinTopicDataPlugin_onEndpointAttached";
    static constexpr const char *kPoolName = "DDS_ParticipantBuiltinTopicDataPool";
    static constexpr const char *kPoolStruct = "struct DDS_ParticipantBuiltinTopicDataPool";
    static const char *typeName() { return DDS_ParticipantBuiltinTopicDataTYPENAME; }

    static Data *createData() { return DDS_ParticipantBuiltinTopicDataPluginSupport_create_data(); }
    static void destroyData(Data *sample) { DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data(sample); }
    static bool copy(Data *dst, const Data *src) { return DDS_ParticipantBuiltinTopicData_copy(dst, src) != 0; }
    static void *&endpointData(Pool *pool) { return pool->defaultEndpointData; }
    static bool initializePool(Pool *pool, const REDAFastBufferPoolGrowthProperty *growth) {
        return DDS_ParticipantBuiltinTopicDataPlugin_initializePool(pool, growth, nullptr) != 0;
    }
    static void finalizePool(Pool *pool) { DDS_ParticipantBuiltinTopicDataPlugin_finalizePool(pool); }
    static void returnBuffers(Data *sample, Pool *pool) {
        DDS_ParticipantBuiltinTopicDataTransform_returnBuffers(sample, pool);
    }

    // The six limits of the pools, from the endpoint's properties.
    static bool readLimits(Pool *pool, const PRESSequenceProperty *properties) {
        const qolv::builtin::LimitProperty limits[] = {
            {"DiscBuiltinPropertyListMaxLength", "propertyListMaximumLength", &pool->propertyListMaximumLength},
            {"DiscBuiltinPropertyStringMaxLength", "propertyStringMaximumLength", &pool->propertyStringMaximumLength},
            {"DiscBuiltinUserDataMaxLength", "userDataMaximumLength", &pool->userDataMaximumLength},
            {"DiscTransportInfoListMaxLength", "transportInfoListMaximumLength", &pool->transportInfoListMaximumLength},
            {"DiscBuiltinPartitionMaxLength", "partitionMaximumLength", &pool->partitionMaximumLength},
            {"DiscBuiltinMaxPartitions", "maximumPartitions", &pool->maximumPartitions}};
        return qolv::builtin::readLimits(properties, limits, kAttach);
    }
};

}  // namespace

extern "C" {

PRESTypePlugin *DDS_ParticipantBuiltinTopicDataPlugin_new(void) {
    return qolv::builtin::PluginShell<ParticipantTraits>::newPlugin();
}

void DDS_ParticipantBuiltinTopicDataPlugin_delete(PRESTypePlugin *plugin) { ZUVOsapiHeap_freeStructure(plugin); }

}  // extern "C"
