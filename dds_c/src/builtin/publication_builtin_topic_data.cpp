// The publication built-in topic sample: its value operations, its
// sequence and typed reader, and its type support (no type code and no
// serialized form: discovery fills these samples from the core's writer
// records, never from the wire).
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typecode_compare.h"
#include "dds_c/dds_c_typecode_print.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/typed_endpoint_pattern.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using PublicationData = DDS_PublicationBuiltinTopicData;

namespace {

constexpr const char *kCopy = "DDS_PublicationBuiltinTopicData_copy";
constexpr const char *kInitialize = "DDS_PublicationBuiltinTopicData_initialize";

bool badParameter(const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, what);
    return false;
}

// Gives a null name slot room for the longest entity name.
bool allocateNameIfNull(char **slot, const char *what) {
    if (*slot != nullptr) return true;
    *slot = DDS_String_alloc(DISC_ENTITY_NAME_MAX_LENGTH);
    if (*slot != nullptr) return true;
    DDSLog_exception(SUBMODULE, kInitialize, ZUV_LOG_ANY_FAILURE_s, what);
    return false;
}

// Copies a name into the destination's existing buffer: the source must be
// present and fit that buffer's 255 characters.
bool copyName(char *dst, const char *src, const char *what) {
    if (dst == nullptr || src == nullptr || std::strlen(src) > DISC_ENTITY_NAME_MAX_LENGTH) {
        return badParameter(kCopy, what);
    }
    std::memcpy(dst, src, std::strlen(src) + 1);
    return true;
}

bool copyFailed(const char *member) {
    DDSLog_exception(SUBMODULE, kCopy, DDS_LOG_COPY_FAILURE_s, member);
    return false;
}

void deleteTypeCode(DDS_TypeCode **typeCode) {
    if (*typeCode == nullptr) return;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), *typeCode, &ex);
    *typeCode = nullptr;
}

void deleteTypeObject(DDS_TypeObject **type) {
    if (*type == nullptr) return;
    DDS_TypeObject_delete(*type);
    *type = nullptr;
}

void copyKeys(PublicationData *self, const PublicationData *src) {
    DDS_BuiltinTopicKey_copy(&self->key, &src->key);
    DDS_BuiltinTopicKey_copy(&self->participant_key, &src->participant_key);
    DDS_BuiltinTopicKey_copy(&self->publisher_key, &src->publisher_key);
}

void copyPlainMembers(PublicationData *self, const PublicationData *src) {
    self->max_sample_serialized_size = src->max_sample_serialized_size;
    self->durability_service = src->durability_service;
    self->deadline = src->deadline;
    self->latency_budget = src->latency_budget;
    self->liveliness = src->liveliness;
    self->reliability = src->reliability;
    self->lifespan = src->lifespan;
    self->ownership = src->ownership;
    self->ownership_strength = src->ownership_strength;
    self->destination_order = src->destination_order;
    self->presentation = src->presentation;
    self->service = src->service;
    self->rtps_protocol_version = src->rtps_protocol_version;
    self->rtps_vendor_id = src->rtps_vendor_id;
    self->disable_positive_acks = src->disable_positive_acks;
    self->send_queue_size = src->send_queue_size;
    self->is_incompatible = src->is_incompatible;
    DDS_GUID_copy(&self->virtual_guid, &src->virtual_guid);
    DDS_ProductVersion_copyI(&self->product_version, &src->product_version);
}

bool copyOctetPolicies(PublicationData *self, const PublicationData *src) {
    if (DDS_PartitionQosPolicy_copy(&self->partition, &src->partition) == nullptr) return copyFailed("partition");
    if (DDS_DurabilityQosPolicy_copy(&self->durability, &src->durability) == nullptr) {
        DDSLog_exception(SUBMODULE, kCopy, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "durability");
        return false;
    }
    if (DDS_UserDataQosPolicy_copy(&self->user_data, &src->user_data) == nullptr) return copyFailed("user_data");
    if (DDS_TopicDataQosPolicy_copy(&self->topic_data, &src->topic_data) == nullptr) return copyFailed("topic_data");
    if (DDS_GroupDataQosPolicy_copy(&self->group_data, &src->group_data) == nullptr) return copyFailed("group_data");
    return true;
}

bool copyTypeCode(PublicationData *self, const PublicationData *src) {
    deleteTypeCode(&self->type_code);
    if (src->type_code == nullptr) return true;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    self->type_code = DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory_get_instance(), src->type_code, &ex);
    if (self->type_code != nullptr) return true;
    DDSLog_exception(SUBMODULE, kCopy, DDS_LOG_GET_FAILURE_s, "clone typecode");
    return false;
}

// The destination's type object is rebuilt from the source's type code, so
// a source with a type object and no type code cannot be copied.
bool copyTypeObject(PublicationData *self, const PublicationData *src) {
    deleteTypeObject(&self->type);
    if (src->type == nullptr) return true;
    if (src->type_code != nullptr) self->type = DDS_TypeObject_create_from_typecode(src->type_code);
    if (self->type != nullptr) return true;
    DDSLog_exception(SUBMODULE, kCopy, ZUV_LOG_CREATION_FAILURE_s, "TypeObject from TypeCode");
    return false;
}

bool copySequencePolicies(PublicationData *self, const PublicationData *src) {
    if (DDS_PropertyQosPolicy_copy(&self->property, &src->property) == nullptr) return copyFailed("property");
    if (DDS_TagSeq_copy(&self->data_tags.tags, &src->data_tags.tags) == nullptr) return copyFailed("data_tags");
    if (DDS_LocatorSeq_copy(&self->unicast_locators, &src->unicast_locators) == nullptr) {
        return copyFailed("unicast_locators");
    }
    if (DDS_LocatorFilterQosPolicy_copy(&self->locator_filter, &src->locator_filter) == nullptr) {
        return copyFailed("locator_filter");
    }
    if (DDS_EntityNameQosPolicy_copy(&self->publication_name, &src->publication_name) == nullptr) {
        return copyFailed("publication_name");
    }
    if (DDS_DataRepresentationQosPolicy_copy(&self->representation, &src->representation) == nullptr) {
        return copyFailed("representation");
    }
    return true;
}

bool copyMembers(PublicationData *self, const PublicationData *src) {
    copyKeys(self, src);
    if (!copyName(self->topic_name, src->topic_name, "topic_name")) return false;
    if (!copyName(self->type_name, src->type_name, "type_name")) return false;
    copyPlainMembers(self, src);
    if (!copyOctetPolicies(self, src) || !copyTypeCode(self, src) || !copyTypeObject(self, src)) return false;
    if (!copySequencePolicies(self, src)) return false;
    self->trust_protection_info = src->trust_protection_info;
    self->trust_algorithm_info = src->trust_algorithm_info;
    return true;
}

bool unequal(const char *member) {
    DDSLog_exception(SUBMODULE, "DDS_PublicationBuiltinTopicData_equals", DDS_LOG_COMPARE_UNEQUAL_s, member);
    return false;
}

bool typeCodesEqual(const DDS_TypeCode *l, const DDS_TypeCode *r) {
    if (l == nullptr && r == nullptr) return true;
    if (l == nullptr || r == nullptr) return false;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_equal(l, r, &ex) != DDS_BOOLEAN_FALSE;
}

bool typeObjectsEqual(const DDS_TypeObject *l, const DDS_TypeObject *r) {
    if (l == nullptr && r == nullptr) return true;
    if (l == nullptr || r == nullptr) return false;
    return DDS_TypeObject_equal(l, r) != DDS_BOOLEAN_FALSE;
}

bool identityEqual(const PublicationData *l, const PublicationData *r) {
    if (!DDS_BuiltinTopicKey_equals(&l->key, &r->key)) return unequal("key");
    if (!DDS_BuiltinTopicKey_equals(&l->participant_key, &r->participant_key)) return unequal("participant_key");
    if (!DDS_String_equals(l->topic_name, r->topic_name)) return unequal("topic_name");
    if (!DDS_String_equals(l->type_name, r->type_name)) return unequal("type_name");
    if (l->max_sample_serialized_size != r->max_sample_serialized_size) return unequal("max_sample_serialized_size");
    return true;
}

bool offeredQosEqual(const PublicationData *l, const PublicationData *r) {
    if (!DDS_DurabilityQosPolicy_equals(&l->durability, &r->durability)) return unequal("durability");
    if (!DDS_DurabilityServiceQosPolicy_equals(&l->durability_service, &r->durability_service)) {
        return unequal("durability_service");
    }
    if (!DDS_DeadlineQosPolicy_equals(&l->deadline, &r->deadline)) return unequal("deadline");
    if (DDS_Duration_compare(&l->latency_budget.duration, &r->latency_budget.duration) != 0) {
        return unequal("latency_budget");
    }
    if (!DDS_LivelinessQosPolicy_equals(&l->liveliness, &r->liveliness)) return unequal("liveliness");
    if (!DDS_ReliabilityQosPolicy_equals(&l->reliability, &r->reliability)) return unequal("reliability");
    if (!DDS_LifespanQosPolicy_equals(&l->lifespan, &r->lifespan)) return unequal("lifespan");
    if (!DDS_UserDataQosPolicy_equals(&l->user_data, &r->user_data)) return unequal("user_data");
    if (!DDS_OwnershipQosPolicy_equals(&l->ownership, &r->ownership)) return unequal("ownership");
    if (!DDS_OwnershipStrengthQosPolicy_equals(&l->ownership_strength, &r->ownership_strength)) {
        return unequal("ownership_strength");
    }
    if (!DDS_DestinationOrderQosPolicy_equals(&l->destination_order, &r->destination_order)) {
        return unequal("destination_order");
    }
    if (!DDS_PresentationQosPolicy_equals(&l->presentation, &r->presentation)) return unequal("presentation");
    return true;
}

bool groupAndTypeEqual(const PublicationData *l, const PublicationData *r) {
    if (!DDS_PartitionQosPolicy_equals(&l->partition, &r->partition)) return unequal("partition");
    if (!DDS_TopicDataQosPolicy_equals(&l->topic_data, &r->topic_data)) return unequal("topic_data");
    if (!DDS_GroupDataQosPolicy_equals(&l->group_data, &r->group_data)) return unequal("group_data");
    if (!typeCodesEqual(l->type_code, r->type_code)) return unequal("type_code");
    if (!typeObjectsEqual(l->type, r->type)) return unequal("type");
    if (!DDS_BuiltinTopicKey_equals(&l->publisher_key, &r->publisher_key)) return unequal("publisher_key");
    if (!DDS_PropertyQosPolicy_equals(&l->property, &r->property, DDS_BOOLEAN_FALSE)) return unequal("property");
    if (!DDS_DataTagQosPolicy_equals(&l->data_tags, &r->data_tags)) return unequal("data tags");
    if (!DDS_LocatorSeq_equals(&l->unicast_locators, &r->unicast_locators)) return unequal("unicast_locators");
    return true;
}

bool vendorMembersEqual(const PublicationData *l, const PublicationData *r) {
    if (!DDS_GUID_equals(&l->virtual_guid, &r->virtual_guid)) return unequal("virtual_guid");
    if (!DDS_ServiceQosPolicy_equals(&l->service, &r->service)) return unequal("service");
    if (l->rtps_protocol_version.major != r->rtps_protocol_version.major ||
        l->rtps_protocol_version.minor != r->rtps_protocol_version.minor) {
        return unequal("rtps_protocol_version");
    }
    if (std::memcmp(l->rtps_vendor_id.vendorId, r->rtps_vendor_id.vendorId, 2) != 0) return unequal("rtps_vendor_id");
    if (DDS_ProductVersion_compare(&l->product_version, &r->product_version) != 0) return unequal("product_version");
    if (!DDS_LocatorFilterQosPolicy_equals(&l->locator_filter, &r->locator_filter)) return unequal("locator_filter");
    if (l->disable_positive_acks != r->disable_positive_acks) return unequal("disable_positive_acks");
    if (l->send_queue_size != r->send_queue_size) return unequal("send_queue_size");
    if (l->is_incompatible != r->is_incompatible) return unequal("is_incompatible");
    return true;
}

bool namesAndTrustEqual(const PublicationData *l, const PublicationData *r) {
    if (!DDS_EntityNameQosPolicy_equals(&l->publication_name, &r->publication_name)) {
        return unequal("publication_name");
    }
    if (!DDS_DataRepresentationQosPolicy_equals(&l->representation, &r->representation)) {
        return unequal("representation");
    }
    if (l->trust_protection_info.bitmask != r->trust_protection_info.bitmask ||
        l->trust_protection_info.plugin_bitmask != r->trust_protection_info.plugin_bitmask) {
        return unequal("trust_protection_info");
    }
    if (l->trust_algorithm_info.supported_mask != r->trust_algorithm_info.supported_mask ||
        l->trust_algorithm_info.required_mask != r->trust_algorithm_info.required_mask) {
        return unequal("trust_algorithm_info");
    }
    return true;
}

void printOctetCount(const DDS_OctetSeq *value, const char *name, DDS_UnsignedLong indent) {
    ZUVCdrType_printIndent(indent);
    std::printf("%s: %d octets\n", name, static_cast<int>(DDS_OctetSeq_get_length(value)));
}

void printTypeCode(const DDS_TypeCode *typeCode, DDS_UnsignedLong indent) {
    if (typeCode == nullptr) {
        ZUVCdrType_printIndent(indent);
        std::printf("type_code: NULL\n");
        return;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_print_IDL(typeCode, indent, &ex);
}

void printPresentation(const DDS_PresentationQosPolicy *value, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, "presentation", indent)) return;
    ZUVCdrType_printLong(&value->access_scope, "access_scope", indent + 1);
    ZUVCdrType_printBoolean(&value->coherent_access, "coherent_access", indent + 1);
    ZUVCdrType_printBoolean(&value->ordered_access, "ordered_access", indent + 1);
}

DDS_ReturnCode_t okOrError(DDS_Boolean done) { return done ? DDS_RETCODE_OK : DDS_RETCODE_ERROR; }

}  // namespace

extern "C" {

const char *DDS_PUBLICATION_TYPE_NAME = "DDS_PublicationBuiltinTopicData";
const char *DDS_PublicationBuiltinTopicDataTYPENAME = "DDS_PublicationBuiltinTopicData";

void DDS_PublicationBuiltinTopicData_initialize_no_string_allocI(PublicationData *self) {
    if (self == nullptr) {
        badParameter("DDS_PublicationBuiltinTopicData_initialize_no_string_allocI", "self");
        return;
    }
    std::memset(self, 0, sizeof *self);
    self->send_queue_size = 1;
    DDS_BuiltinTopicKey_initializeI(&self->key);
    DDS_BuiltinTopicKey_initializeI(&self->participant_key);
    DDS_BuiltinTopicKey_initializeI(&self->publisher_key);
    DDS_DurabilityQosPolicy_get_default(&self->durability);
    DDS_DurabilityServiceQosPolicy_get_default(&self->durability_service);
    self->deadline.period = DDS_DURATION_INFINITE;
    self->latency_budget.duration = {0, 0};
    DDS_LivelinessQosPolicy_get_default(&self->liveliness);
    DDS_ReliabilityQosPolicy_get_default(&self->reliability);
    self->lifespan.duration = DDS_DURATION_INFINITE;
    DDS_UserDataQosPolicy_initialize(&self->user_data);
    DDS_OwnershipQosPolicy_get_default(&self->ownership);
    DDS_OwnershipStrengthQosPolicy_get_default(&self->ownership_strength);
    DDS_DestinationOrderQosPolicy_get_default(&self->destination_order);
    DDS_PresentationQosPolicy_get_default(&self->presentation);
    DDS_PartitionQosPolicy_initialize(&self->partition);
    DDS_TopicDataQosPolicy_initialize(&self->topic_data);
    DDS_GroupDataQosPolicy_initialize(&self->group_data);
    DDS_PropertyQosPolicy_initialize(&self->property);
    DDS_TagSeq_initialize(&self->data_tags.tags);
    DDS_LocatorSeq_initialize(&self->unicast_locators);
    DDS_ServiceQosPolicy_get_default(&self->service);
    self->virtual_guid = DDS_GUID_UNKNOWN;
    DDS_LocatorFilterQosPolicy_initialize(&self->locator_filter);
    DDS_EntityNameQosPolicy_initialize(&self->publication_name);
    DDS_DataRepresentationQosPolicy_initialize(&self->representation);
}

DDS_Boolean DDS_PublicationBuiltinTopicData_initialize(PublicationData *self) {
    if (self == nullptr) return badParameter(kInitialize, "self") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    DDS_PublicationBuiltinTopicData_initialize_no_string_allocI(self);
    if (!allocateNameIfNull(&self->topic_name, "topic_name")) return DDS_BOOLEAN_FALSE;
    return allocateNameIfNull(&self->type_name, "type_name") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_PublicationBuiltinTopicData_initialize_ex(PublicationData *self, DDS_Boolean) {
    return DDS_PublicationBuiltinTopicData_initialize(self);
}

DDS_Boolean DDS_PublicationBuiltinTopicData_initialize_w_params(PublicationData *self,
                                                                const DDS_TypeAllocationParams_t *) {
    return DDS_PublicationBuiltinTopicData_initialize(self);
}

void DDS_PublicationBuiltinTopicData_finalize(PublicationData *self) {
    if (self == nullptr) {
        badParameter("DDS_PublicationBuiltinTopicData_finalize", "self");
        return;
    }
    DDS_String_free(self->topic_name);
    DDS_String_free(self->type_name);
    self->topic_name = nullptr;
    self->type_name = nullptr;
    self->max_sample_serialized_size = 0;
    DDS_DurabilityQosPolicy_finalize(&self->durability);
    DDS_UserDataQosPolicy_finalize(&self->user_data);
    DDS_PartitionQosPolicy_finalize(&self->partition);
    DDS_TopicDataQosPolicy_finalize(&self->topic_data);
    DDS_GroupDataQosPolicy_finalize(&self->group_data);
    deleteTypeCode(&self->type_code);
    deleteTypeObject(&self->type);
    DDS_TagSeq_finalize(&self->data_tags.tags);
    DDS_PropertyQosPolicy_finalize(&self->property);
    DDS_LocatorSeq_finalize(&self->unicast_locators);
    DDS_LocatorFilterQosPolicy_finalize(&self->locator_filter);
    DDS_EntityNameQosPolicy_finalize(&self->publication_name);
    DDS_DataRepresentationQosPolicy_finalize(&self->representation);
}

void DDS_PublicationBuiltinTopicData_finalize_ex(PublicationData *self, DDS_Boolean) {
    DDS_PublicationBuiltinTopicData_finalize(self);
}

void DDS_PublicationBuiltinTopicData_finalize_w_params(PublicationData *self, const DDS_TypeDeallocationParams_t *) {
    DDS_PublicationBuiltinTopicData_finalize(self);
}

DDS_Boolean DDS_PublicationBuiltinTopicData_copy(PublicationData *self, const PublicationData *src) {
    if (self == nullptr || src == nullptr) {
        badParameter(kCopy, self == nullptr ? "self" : "src");
        return DDS_BOOLEAN_FALSE;
    }
    return copyMembers(self, src) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_PublicationBuiltinTopicData_equals(const PublicationData *left, const PublicationData *right) {
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    const bool equal = identityEqual(left, right) && offeredQosEqual(left, right) && groupAndTypeEqual(left, right) &&
                       vendorMembersEqual(left, right) && namesAndTrustEqual(left, right);
    return equal ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_PublicationBuiltinTopicDataPluginSupport_print_data(const PublicationData *sample, const char *name,
                                                             DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(sample, name, indent)) return;
    const DDS_UnsignedLong in = indent + 1;
    DDS_BuiltinTopicKey_tPlugin_print(&sample->key, "key", in);
    DDS_BuiltinTopicKey_tPlugin_print(&sample->participant_key, "participant_key", in);
    DDS_BuiltinTopicKey_tPlugin_print(&sample->publisher_key, "publisher_key", in);
    ZUVCdrType_printString(sample->topic_name, "topic_name", in);
    ZUVCdrType_printString(sample->type_name, "type_name", in);
    DDS_DurabilityQosPolicyPlugin_print(&sample->durability, "durability", in);
    DDS_DurabilityServiceQosPolicyPlugin_print(&sample->durability_service, "durability_service", in);
    DDS_DeadlineQosPolicyPlugin_print(&sample->deadline, "deadline", in);
    DDS_LatencyBudgetQosPolicyPlugin_print(&sample->latency_budget, "latency_budget", in);
    DDS_LivelinessQosPolicyPlugin_print(&sample->liveliness, "liveliness", in);
    DDS_ReliabilityQosPolicyPlugin_print(&sample->reliability, "reliability", in);
    DDS_LifespanQosPolicyPlugin_print(&sample->lifespan, "lifespan", in);
    DDS_UserDataQosPolicyPlugin_print(&sample->user_data, "user_data", in);
    DDS_DataRepresentationQosPolicyPlugin_print(&sample->representation, "representation", in);
    DDS_OwnershipQosPolicyPlugin_print(&sample->ownership, "ownership", in);
    ZUVCdrType_printLong(&sample->ownership_strength.value, "ownership_strength", in);
    DDS_DestinationOrderQosPolicyPlugin_print(&sample->destination_order, "destination_order", in);
    printPresentation(&sample->presentation, in);
    DDS_PartitionQosPolicyPlugin_print(&sample->partition, "partition", in);
    DDS_TopicDataQosPolicyPlugin_print(&sample->topic_data, "topic_data", in);
    printOctetCount(&sample->group_data.value, "group_data", in);
    printTypeCode(sample->type_code, in);
    DDS_PropertyQosPolicyPlugin_print(&sample->property, "property", in);
    const DDS_Long tagCount = DDS_TagSeq_get_length(&sample->data_tags.tags);
    ZUVCdrType_printLong(&tagCount, "data_tags", in);
    DDS_LocatorSeqPlugin_print(&sample->unicast_locators, "unicast_locators", in);
    ZUVCdrType_printArray(sample->virtual_guid.value, 16, 1, ZUVCdrType_printOctet, "virtual guid", in);
    DDS_ProtocolVersion_tPlugin_print(&sample->rtps_protocol_version, "rtps_protocol_version", in);
    DDS_VendorId_tPlugin_print(&sample->rtps_vendor_id, "rtps_vendor_id", in);
    DDS_ProductVersion_tPlugin_print(&sample->product_version, "product_version", in);
    const DDS_Long filterCount = DDS_LocatorFilterSeq_get_length(&sample->locator_filter.locator_filters);
    ZUVCdrType_printLong(&filterCount, "locator_filter", in);
    ZUVCdrType_printBoolean(&sample->disable_positive_acks, "disable_positive_acks", in);
    DDS_EntityNameQosPolicyPlugin_print(&sample->publication_name, "publication_name", in);
}

// ---- Plug-in support and type support -------------------------------------------------

PublicationData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data(void) {
    PublicationData *sample = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&sample, struct DDS_PublicationBuiltinTopicData)) return nullptr;
    if (!DDS_PublicationBuiltinTopicData_initialize(sample)) {
        DDS_PublicationBuiltinTopicData_finalize(sample);
        ZUVOsapiHeap_freeStructure(sample);
        return nullptr;
    }
    return sample;
}

PublicationData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data_ex(DDS_Boolean) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

PublicationData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data(PublicationData *sample) {
    if (sample == nullptr) return;
    DDS_PublicationBuiltinTopicData_finalize(sample);
    ZUVOsapiHeap_freeStructure(sample);
}

void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data_ex(PublicationData *sample, DDS_Boolean) {
    DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data(sample);
}

void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data_w_params(PublicationData *sample,
                                                                        const DDS_TypeDeallocationParams_t *) {
    DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data(sample);
}

void *DDS_PublicationBuiltinTopicDataPluginSupport_create_key(void) {
    DDS_BuiltinTopicKey_t *key = nullptr;
    return ZUVOsapiHeap_allocateStructure(&key, DDS_BuiltinTopicKey_t) ? key : nullptr;
}

void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_key(void *key) { ZUVOsapiHeap_freeStructure(key); }

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                          const char *type_name) {
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    PRESTypePlugin *plugin = DDS_PublicationBuiltinTopicDataPlugin_new();
    if (plugin == nullptr) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = DDS_DomainParticipant_register_type(participant, type_name, plugin, nullptr);
    DDS_PublicationBuiltinTopicDataPlugin_delete(plugin);
    return result;
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                            const char *type_name) {
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    return DDS_DomainParticipant_unregister_type(participant, type_name);
}

void DDS_PublicationBuiltinTopicDataTypeSupport_finalize(void) {}

const char *DDS_PublicationBuiltinTopicDataTypeSupport_get_type_name(void) { return DDS_PUBLICATION_TYPE_NAME; }

DDS_TypeCode *DDS_PublicationBuiltinTopicDataTypeSupport_get_typecode(void) { return nullptr; }

PublicationData *DDS_PublicationBuiltinTopicDataTypeSupport_create_data(void) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

PublicationData *DDS_PublicationBuiltinTopicDataTypeSupport_create_data_ex(DDS_Boolean) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

PublicationData *DDS_PublicationBuiltinTopicDataTypeSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_delete_data(PublicationData *sample) {
    DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data(sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_delete_data_ex(PublicationData *sample, DDS_Boolean) {
    return DDS_PublicationBuiltinTopicDataTypeSupport_delete_data(sample);
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_delete_data_w_params(PublicationData *sample,
                                                                                 const DDS_TypeDeallocationParams_t *) {
    return DDS_PublicationBuiltinTopicDataTypeSupport_delete_data(sample);
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_initialize_data(PublicationData *sample) {
    return okOrError(DDS_PublicationBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_initialize_data_ex(PublicationData *sample, DDS_Boolean) {
    return okOrError(DDS_PublicationBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_initialize_data_w_params(
    PublicationData *sample, const DDS_TypeAllocationParams_t *) {
    return okOrError(DDS_PublicationBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_finalize_data(PublicationData *sample) {
    DDS_PublicationBuiltinTopicData_finalize(sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_finalize_data_ex(PublicationData *sample, DDS_Boolean) {
    return DDS_PublicationBuiltinTopicDataTypeSupport_finalize_data(sample);
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_finalize_data_w_params(
    PublicationData *sample, const DDS_TypeDeallocationParams_t *) {
    return DDS_PublicationBuiltinTopicDataTypeSupport_finalize_data(sample);
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_copy_data(PublicationData *dst,
                                                                      const PublicationData *src) {
    return okOrError(DDS_PublicationBuiltinTopicData_copy(dst, src));
}

void DDS_PublicationBuiltinTopicDataTypeSupport_print_data(const PublicationData *sample) {
    DDS_PublicationBuiltinTopicDataPluginSupport_print_data(sample, nullptr, 0);
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(char *, DDS_UnsignedLong *,
                                                                                         const PublicationData *) {
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer_ex(char *, DDS_UnsignedLong *,
                                                                                            const PublicationData *,
                                                                                            DDS_Short) {
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(PublicationData *,
                                                                                             const char *,
                                                                                             DDS_UnsignedLong) {
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_data_to_string(PublicationData *, char *,
                                                                           DDS_UnsignedLong *,
                                                                           const DDS_PrintFormatProperty *) {
    return DDS_RETCODE_UNSUPPORTED;
}

}  // extern "C"

namespace {
DDS_SEQUENCE_STRUCT_TRAITS(PublicationDataTraits, DDS_PublicationBuiltinTopicData,
                           DDS_PublicationBuiltinTopicData_initialize, DDS_PublicationBuiltinTopicData_finalize,
                           DDS_PublicationBuiltinTopicData_copy, DDS_PublicationBuiltinTopicData_equals);
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_PublicationBuiltinTopicDataSeq, PublicationDataTraits)

QOLV_TYPED_SEQUENCE_ACCESS(PublicationDataSeqAccess, DDS_PublicationBuiltinTopicDataSeq,
                           DDS_PublicationBuiltinTopicData);
QOLV_TYPED_DATAREADER_DEFINE(DDS_PublicationBuiltinTopicDataDataReader, DDS_PublicationBuiltinTopicData,
                             DDS_PublicationBuiltinTopicDataSeq, PublicationDataSeqAccess,
                             DDS_PublicationBuiltinTopicDataTYPENAME)
