// Preparing the core's record of a local writer or reader so the core can
// fill it, ahead of copying it into a publication or subscription sample:
// the record's names and octet arrays point into the sample's own
// buffers, sized from the participant's limits, and the lists the record
// owns (properties, data tags, entity names, the durability's storage
// strings, a writer's locator filters) are reserved here and released by
// the matching finalize, whatever the outcome.
#include <cstring>

#include "builtin/builtin_failure_log.h"
#include "dds_c/dds_c_locator_filter.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Readies core parameter records so that the core can write a local endpoint's data straight into
// a sample's buffers. Each setup function gathers the participant's limits for its kind of
// endpoint and passes them to setupShared, which grows the sample's buffers, points the record at
// them and reserves the record's own lists and names; a writer then gets its locator filters as
// well. A setup that fails part way calls its finalize itself. After a success, finalize must
// follow once the record has been used, and it leaves the buffers borrowed from the sample alone.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

// Capacity in characters for topic, type, entity and role names, also passed to the durability
// setup; DDS_String_alloc adds room for the terminator.
constexpr DDS_Long kNameLength = DISC_ENTITY_NAME_MAX_LENGTH;

// The participant's limits for one kind of endpoint.
struct Limits {
    // Octet limits, in bytes. A value of zero or less asks for no growth of the sample's sequence.
    DDS_Long userData;
    DDS_Long topicData;
    DDS_Long groupData;
    // List limits, in entries. A value of zero or less reserves no array.
    DDS_Long propertyList;
    DDS_Long dataTagList;
};

// The values are matched to the fields of Limits by position, so the calls must stay in the order
// the fields are declared.
Limits writerLimits(DDS_DomainParticipant *participant) {
    return {DDS_DomainParticipant_get_writer_user_data_max_lengthI(participant),
            DDS_DomainParticipant_get_topic_data_max_lengthI(participant),
            DDS_DomainParticipant_get_publisher_group_data_max_lengthI(participant),
            DDS_DomainParticipant_get_writer_property_list_max_lengthI(participant),
            DDS_DomainParticipant_get_writer_data_tag_list_max_lengthI(participant)};
}

// Same field order as writerLimits. Group data comes from the subscriber here, and the topic data
// limit is the same call for both kinds.
Limits readerLimits(DDS_DomainParticipant *participant) {
    return {DDS_DomainParticipant_get_reader_user_data_max_lengthI(participant),
            DDS_DomainParticipant_get_topic_data_max_lengthI(participant),
            DDS_DomainParticipant_get_subscriber_group_data_max_lengthI(participant),
            DDS_DomainParticipant_get_reader_property_list_max_lengthI(participant),
            DDS_DomainParticipant_get_reader_data_tag_list_max_lengthI(participant)};
}

// Keeps a buffer the sample already has, which must then have room for kNameLength characters. A
// new one belongs to the sample, so finalize does not free it.
bool ensureName(char **slot) {
    if (*slot == nullptr) *slot = DDS_String_alloc(kNameLength);
    return *slot != nullptr;
}

// The sample's octet sequence grown to the limit; the record writes into
// its buffer and says how much it wrote.
bool lendOctets(DDS_OctetSeq *seq, DDS_Long limit, uint8_t **octets, int32_t *length) {
    // Negative limits become zero. The sequence only grows: with a limit of 256, a maximum of 64
    // is raised to 256, while one of 512 stays.
    const DDS_Long maximum = limit > 0 ? limit : 0;
    if (DDS_OctetSeq_get_maximum(seq) < maximum && !DDS_OctetSeq_set_maximum(seq, maximum)) return false;
    *octets = DDS_OctetSeq_get_contiguous_bufferI(seq);
    *length = 0;
    return true;
}

// The outputs are cleared before allocating, so an empty reservation is a null list with count
// zero. The count is the number of entries in use, not the capacity, and therefore starts at zero.
bool reserveList(DISCProperty **list, int32_t *count, DDS_Long limit) {
    *count = 0;
    *list = nullptr;
    if (limit <= 0) return true;
    return ZUVOsapiHeap_allocateArray(list, limit, struct DISCProperty) != 0;
}

void releaseList(DISCProperty **list, int32_t *count) {
    if (*list != nullptr) ZUVOsapiHeap_freeArray(*list);
    *list = nullptr;
    *count = 0;
}

// Both allocations are tried before either is tested, so each slot holds a string or null and
// releaseEntityName can deal with both after a failure.
bool reserveEntityName(char **name, char **roleName) {
    *name = DDS_String_alloc(kNameLength);
    *roleName = DDS_String_alloc(kNameLength);
    return *name != nullptr && *roleName != nullptr;
}

void releaseEntityName(char **name, char **roleName) {
    DDS_String_free(*name);
    DDS_String_free(*roleName);
    *name = nullptr;
    *roleName = nullptr;
}

// What setup shares between the two records; Data is a publication or
// subscription sample and Parameters its core record.
template <class Data, class Parameters>
bool setupShared(Data *sample, Parameters *p, char *partitionBuffer, const Limits &limits, const char *method,
                 const char *nameMember) {
    // The record borrows these two buffers, so names the core writes appear in the sample with no
    // further copy. The sample must therefore outlive the record's use of them.
    if (!ensureName(&sample->topic_name) || !ensureName(&sample->type_name)) return false;
    p->topicName = sample->topic_name;
    p->typeName = sample->type_name;
    if (!lendOctets(&sample->user_data.value, limits.userData, &p->userData, &p->userDataLength)) {
        return qolv::builtin::getFailed(method, "user_data");
    }
    if (!lendOctets(&sample->topic_data.value, limits.topicData, &p->topicData, &p->topicDataLength)) {
        return qolv::builtin::getFailed(method, "topic_data");
    }
    if (!lendOctets(&sample->group_data.value, limits.groupData, &p->groupData, &p->groupDataLength)) {
        return qolv::builtin::getFailed(method, "group_data");
    }
    if (partitionBuffer != nullptr) partitionBuffer[0] = '\0';
    // The record's partition text is emptied so that a partition the core does not fill reads as
    // none; the caller's buffer, which is optional, is treated likewise.
    p->partition[0] = '\0';
    p->partitionLength = 0;
    if (!reserveList(&p->property, &p->propertyCount, limits.propertyList)) {
        return qolv::builtin::getFailed(method, "property");
    }
    if (!reserveList(&p->dataTag, &p->dataTagCount, limits.dataTagList)) {
        return qolv::builtin::getFailed(method, "data tag");
    }
    // The caller supplies the member name for the message, since publication and subscription
    // samples call it differently.
    if (!reserveEntityName(&p->name, &p->roleName)) return qolv::builtin::getFailed(method, nameMember);
    if (DDS_DurabilityQosPolicy_setup_presentation_policy(&sample->durability, &p->durability, kNameLength) != 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_FAILED_TO_SET_TEMPLATE, "durability PRES policy");
        return false;
    }
    // Copied from the sample into the record, against the usual direction, so the sample's masks
    // must be set before setup is called.
    p->trustInfo = {sample->trust_protection_info.bitmask, sample->trust_protection_info.plugin_bitmask,
                    sample->trust_algorithm_info.supported_mask, sample->trust_algorithm_info.required_mask};
    return true;
}

// Releases only what setupShared reserved for the record. The topic and type names and the octet
// arrays are left out because they are the sample's own buffers.
template <class Parameters>
void finalizeShared(Parameters *p) {
    releaseList(&p->dataTag, &p->dataTagCount);
    releaseList(&p->property, &p->propertyCount);
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&p->durability);
    releaseEntityName(&p->name, &p->roleName);
}

}  // namespace

extern "C" {

DDS_Boolean DDS_PublicationBuiltinTopicData_setup_presentation_qos(DDS_PublicationBuiltinTopicData *sample,
                                                                   DISCPublicationParameters *property,
                                                                   char *partition_buffer,
                                                                   DDS_DomainParticipant *participant) {
    static const char *const METHOD_NAME = "DDS_PublicationBuiltinTopicData_setup_presentation_qos";
    if (sample == nullptr || property == nullptr || participant == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "sample, property or participant");
        return DDS_BOOLEAN_FALSE;
    }
    // Locator filters are set up only if the shared part succeeded. The error helper sits behind
    // the || so that it runs, and logs, only when that setup fails.
    const bool prepared =
        setupShared(sample, property, partition_buffer, writerLimits(participant), METHOD_NAME, "publication_name") &&
        (DDS_LocatorFilterQosPolicy_setup_presentation_policyI(
             nullptr, &property->locatorFilter, DDS_DomainParticipant_get_channel_seq_max_lengthI(participant),
             DDS_DomainParticipant_get_channel_filter_expression_max_lengthI(participant)) == DDS_RETCODE_OK ||
         qolv::builtin::getFailed(METHOD_NAME, "locator_filter_data"));
    if (prepared) return DDS_BOOLEAN_TRUE;
    // Finalize may run here before each reservation was attempted, so the record must come in with
    // its lists, names, durability and locator filter members empty, not uninitialized.
    DDS_PublicationBuiltinTopicData_finalize_presentation_qos(property);
    return DDS_BOOLEAN_FALSE;
}

void DDS_PublicationBuiltinTopicData_finalize_presentation_qos(DISCPublicationParameters *property) {
    if (property == nullptr) return;
    finalizeShared(property);
    // Undoes the one reservation that only writers have.
    DDS_LocatorFilterQosPolicy_finalize_presentation_policyI(&property->locatorFilter);
}

DDS_Boolean DDS_SubscriptionBuiltinTopicData_setup_presentation_qos(DDS_SubscriptionBuiltinTopicData *sample,
                                                                    DISCSubscriptionParameters *property,
                                                                    char *partition_buffer,
                                                                    DDS_DomainParticipant *participant) {
    static const char *const METHOD_NAME = "DDS_SubscriptionBuiltinTopicData_setup_presentation_qos";
    if (sample == nullptr || property == nullptr || participant == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "sample, property or participant");
        return DDS_BOOLEAN_FALSE;
    }
    // Readers have no locator filters, so the shared part is the whole setup.
    if (setupShared(sample, property, partition_buffer, readerLimits(participant), METHOD_NAME, "subscription_name")) {
        return DDS_BOOLEAN_TRUE;
    }
    // As for writers, a partial setup is undone here, and the same demand applies to the state in
    // which the record arrives.
    DDS_SubscriptionBuiltinTopicData_finalize_presentation_qos(property);
    return DDS_BOOLEAN_FALSE;
}

void DDS_SubscriptionBuiltinTopicData_finalize_presentation_qos(DISCSubscriptionParameters *property) {
    if (property == nullptr) return;
    finalizeShared(property);
}

}  // extern "C"
