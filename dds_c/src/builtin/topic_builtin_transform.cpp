// The core's topic records into topic built-in samples.  A sample keeps
// the room of its two names from one delivery to the next and borrows its
// topic data from the reader's buffer pool, so that a delivery allocates
// nothing once the reader's samples have been used; a topic whose names
// or topic data do not fit is refused rather than growing memory.
#include <cstring>

#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using TopicData = DDS_TopicBuiltinTopicData;
using TopicPool = DDS_TopicBuiltinTopicDataPool;
using TopicRecord = DISCTopicDiscoveryData;

namespace {

constexpr const char *kTopicTransform = "DDS_TopicBuiltinTopicDataTransform";

bool topicTransformFailed(const char *text) {
    DDSLog_exception(SUBMODULE, kTopicTransform, ZUV_LOG_ANY_FAILURE_s, text);
    return false;
}

// Copies the name into the sample's own room (made once, when missing).
bool copyTopicName(char **slot, const char *name, const char *member) {
    if (name == nullptr) name = "";
    if (std::strlen(name) > DISC_ENTITY_NAME_MAX_LENGTH) return topicTransformFailed(member);
    if (*slot == nullptr) *slot = DDS_String_alloc(DISC_ENTITY_NAME_MAX_LENGTH);
    if (*slot == nullptr) return topicTransformFailed(member);
    std::strcpy(*slot, name);
    return true;
}

// Lends a topic-data buffer of the pool to the sample and copies the
// octets into it.
bool lendTopicData(TopicData *sample, const PRESSequenceOctet &octets, TopicPool *pool) {
    const size_t length = octets.pointer != nullptr ? octets.length : 0;
    DDS_OctetSeq *seq = &sample->topic_data.value;
    if (length == 0) return DDS_OctetSeq_set_length(seq, 0) ? true : topicTransformFailed("topic_data");
    if (pool->topicDataPool == nullptr) return topicTransformFailed("NULL topicDataPool");
    const size_t room = REDAFastBufferPool_getBufferSize(pool->topicDataPool);
    if (length > room) return topicTransformFailed("topic_data longer than DiscBuiltinTopicDataMaxLength");
    auto *buffer = static_cast<DDS_Octet *>(REDAFastBufferPool_getBuffer(pool->topicDataPool));
    if (buffer == nullptr) {
        DDSLog_warn(SUBMODULE, kTopicTransform, DDS_LOG_OUT_OF_RESOURCES_s, "topic data");
        return false;
    }
    std::memcpy(buffer, octets.pointer, length);
    if (!DDS_OctetSeq_loan_contiguous(seq, buffer, static_cast<DDS_Long>(length), static_cast<DDS_Long>(room))) {
        REDAFastBufferPool_returnBuffer(pool->topicDataPool, buffer);
        return topicTransformFailed("loan contiguous");
    }
    return true;
}

}  // namespace

extern "C" DDS_Boolean DDS_TopicBuiltinTopicDataTransform(void *sample, const void *record, void *endpointData,
                                                          REDAWorker *) {
    if (sample == nullptr || record == nullptr || endpointData == nullptr) return DDS_BOOLEAN_FALSE;
    auto *data = static_cast<TopicData *>(sample);
    const auto &topic = *static_cast<const TopicRecord *>(record);
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&data->key, &topic.guid);
    if (!copyTopicName(&data->name, topic.topicName, "name") ||
        !copyTopicName(&data->type_name, topic.typeName, "type_name")) {
        return DDS_BOOLEAN_FALSE;
    }
    // The policies without the topic data, which is lent apart, and
    // without storage settings, which a topic's description leaves out.
    PRESTopicProperty policies = topic.property;
    policies.topicData = PRESSequenceOctet{};
    policies.durability.storageSettings.fileName = nullptr;
    policies.durability.storageSettings.traceFileName = nullptr;
    if (DDS_TopicBuiltinTopicData_copy_from_presentation_propertyI(data, &policies) != DDS_RETCODE_OK) {
        return DDS_BOOLEAN_FALSE;
    }
    return lendTopicData(data, topic.property.topicData, static_cast<TopicPool *>(endpointData)) ? DDS_BOOLEAN_TRUE
                                                                                                 : DDS_BOOLEAN_FALSE;
}
