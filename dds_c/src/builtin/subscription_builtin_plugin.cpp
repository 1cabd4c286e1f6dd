// The type plug-in of the subscription built-in topic sample.  It makes
// each reader's pool record (the core's default endpoint data and the
// buffer pools the pooled transform lends from, sized from the reader's
// "DiscBuiltin*" properties), gives a returned sample's loans back, and
// serializes the 16-octet key alone.
#include "builtin/builtin_plugin_shell.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"

namespace {

// Supplies the shared PluginShell template with what is particular to the subscription topic: its
// types and names, how a sample is created, copied and destroyed, and how a reader's pool is set
// up, filled with limits and torn down. The hooks keep no state of their own; what they share is
// the pool passed to them. The limits size the buffers, so readLimits has to store them in the
// pool before initializePool builds from it. The exported functions at the end create and free the
// plug-in itself.
struct SubscriptionTraits {
    using Data = DDS_SubscriptionBuiltinTopicData;
    using Pool = DDS_SubscriptionBuiltinTopicDataPool;
    static constexpr const char *kAttach = "DDS_SubscriptionBuiltinTopicDataPlugin_onEndpointAttached";
    static constexpr const char *kPoolName = "DDS_SubscriptionBuiltinTopicDataPool";
    static constexpr const char *kPoolStruct = "struct DDS_SubscriptionBuiltinTopicDataPool";
    static const char *typeName() { return DDS_SubscriptionBuiltinTopicDataTYPENAME; }

    static Data *createData() { return DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data(); }
    static void destroyData(Data *sample) { DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data(sample); }
    static bool copy(Data *dst, const Data *src) { return DDS_SubscriptionBuiltinTopicData_copy(dst, src) != 0; }
    // Returns a reference to the pointer, so that the caller can store the endpoint data as well
    // as read it.
    static void *&endpointData(Pool *pool) { return pool->endpointData; }
    static bool initializePool(Pool *pool, const REDAFastBufferPoolGrowthProperty *growth) {
        return DDS_SubscriptionBuiltinTopicDataPlugin_initializePool(pool, growth, nullptr) != 0;
    }
    static void finalizePool(Pool *pool) { DDS_SubscriptionBuiltinTopicDataPlugin_finalizePool(pool); }
    // Takes the pool along with the sample, because the sample's variable members are on loan from
    // that pool and go back to it.
    static void returnBuffers(Data *sample, Pool *pool) {
        DDS_SubscriptionBuiltinTopicDataTransform_returnBuffers(sample, pool, DDS_BOOLEAN_TRUE);
    }

    // The fifteen limits of the pools, in the order they are read.
    static bool readLimits(Pool *pool, const PRESSequenceProperty *properties) {
        // Each entry joins a property name, the name of a limit and the address of the pool field
        // that receives the value, so "DiscBuiltinMaxPartitions" ends up in
        // pool->maximumPartitions. The three must stay matched: a wrong address would size a
        // different buffer without any compile error.
        const qolv::builtin::LimitProperty limits[] = {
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
            {"DiscBuiltinCFTPropertyMaxLength", "contentFilterPropertyMaximumSerializedLength",
             &pool->contentFilterPropertyMaximumSerializedLength}};
        return qolv::builtin::readLimits(properties, limits, kAttach);
    }
};

}  // namespace

extern "C" {

// Each call makes a new plug-in, which the caller gives back through the matching delete function
// below.
PRESTypePlugin *DDS_SubscriptionBuiltinTopicDataPlugin_new(void) {
    return qolv::builtin::PluginShell<SubscriptionTraits>::newPlugin();
}

// Frees the plug-in structure alone; the pools belong to the readers and are released through
// finalizePool.
void DDS_SubscriptionBuiltinTopicDataPlugin_delete(PRESTypePlugin *plugin) { ZUVOsapiHeap_freeStructure(plugin); }

}  // extern "C"
