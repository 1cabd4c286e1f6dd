// The topic built-in topic sample: its value operations, its sequence
// and typed reader and its type support (the transform from the core's
// topic records has a file of its own).
#include <cstring>
#include <type_traits>

#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_support_pattern.h"
#include "infrastructure/typed_endpoint_pattern.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/disc.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_endpoint_property.h"
#include "runtime/log_private.h"

// Implements the life cycle of a topic built-in sample: set defaults, allocate names, copy,
// compare, print and finalize. The type support functions are thin layers over those value
// operations, and their variants with extra parameters ignore them and take the same path. A
// sample must be initialized before it is copied into or filled from a presentation property, and
// finalized before its memory is released. Registration builds a temporary plug-in for the
// participant, and the macros at the end derive the sequence and typed reader from the same
// operations.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using TopicData = DDS_TopicBuiltinTopicData;

namespace {

constexpr const char *kTopicCopy = "DDS_TopicBuiltinTopicData_copy";

// The result is false in every case, so a caller can log and fail in one return statement.
bool badSelf(const char *method) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return false;
}

// Gives the slot a string with room for the longest entity name, so that names can later be
// written into it in place. On failure the slot is left null, which finalize relies on.
bool allocateName(char **slot, const char *what) {
    *slot = DDS_String_alloc(DISC_ENTITY_NAME_MAX_LENGTH);
    if (*slot != nullptr) return true;
    DDSLog_exception(SUBMODULE, "DDS_TopicBuiltinTopicData_initialize", ZUV_LOG_ANY_FAILURE_s, what);
    return false;
}

bool topicCopyFailed(const char *member) {
    DDSLog_exception(SUBMODULE, kTopicCopy, DDS_LOG_COPY_FAILURE_s, member);
    return false;
}

// Copies member by member and stops at the first reported failure. There is no rollback: if
// representation fails, self already has the new key, names, topic_data and plain policies, so a
// failed target should not be read as either the old or the new value.
bool copyTopicMembers(TopicData *self, const TopicData *src) {
    self->key = src->key;
    // The names are replaced through the slot address, because self has its own strings; assigning
    // the pointers would make two samples free the same memory.
    DDS_String_safe_replace(&self->name, src->name, kTopicCopy, "name");
    DDS_String_safe_replace(&self->type_name, src->type_name, kTopicCopy, "type_name");
    // These policies are copied by structure assignment, unlike the ones below that need a copy
    // function which can fail.
    self->durability_service = src->durability_service;
    self->deadline = src->deadline;
    self->latency_budget = src->latency_budget;
    self->liveliness = src->liveliness;
    self->reliability = src->reliability;
    self->transport_priority = src->transport_priority;
    self->lifespan = src->lifespan;
    self->destination_order = src->destination_order;
    self->history = src->history;
    self->resource_limits = src->resource_limits;
    self->ownership = src->ownership;
    // topic_data contains an octet sequence, so a plain assignment would leave both samples
    // pointing at one buffer.
    if (DDS_TopicDataQosPolicy_copy(&self->topic_data, &src->topic_data) == nullptr) {
        return topicCopyFailed("topic_data");
    }
    if (DDS_DataRepresentationQosPolicy_copy(&self->representation, &src->representation) == nullptr) {
        return topicCopyFailed("representation");
    }
    if (DDS_DurabilityQosPolicy_copy(&self->durability, &src->durability) == nullptr) {
        DDSLog_exception(SUBMODULE, kTopicCopy, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "durability");
        return false;
    }
    return true;
}

// Logs at local level rather than as an exception, since two samples that differ are an ordinary
// outcome, not an error.
bool topicUnequal(const char *member) {
    DDSLog_local(SUBMODULE, "DDS_TopicBuiltinTopicData_equals", DDS_LOG_COMPARE_UNEQUAL_s, member);
    return false;
}

// Compares one member at a time and stops at the first difference, so the log names only that
// member even if several differ. A member added to the structure must be added here and in
// copyTopicMembers, or equality and copying will disagree.
bool equalMembers(const TopicData *l, const TopicData *r) {
    if (!DDS_BuiltinTopicKey_equals(&l->key, &r->key)) return topicUnequal("key");
    if (!DDS_String_equals(l->name, r->name)) return topicUnequal("name");
    if (!DDS_String_equals(l->type_name, r->type_name)) return topicUnequal("type_name");
    if (!DDS_DurabilityQosPolicy_equals(&l->durability, &r->durability)) return topicUnequal("durability");
    if (!DDS_DurabilityServiceQosPolicy_equals(&l->durability_service, &r->durability_service)) {
        return topicUnequal("durability_service");
    }
    if (!DDS_DeadlineQosPolicy_equals(&l->deadline, &r->deadline)) return topicUnequal("deadline");
    // The comparison function yields an ordering, so 0 means equal here, whereas the equals
    // functions around it return true for equal.
    if (DDS_Duration_compare(&l->latency_budget.duration, &r->latency_budget.duration) != 0) {
        return topicUnequal("latency_budget");
    }
    if (!DDS_LivelinessQosPolicy_equals(&l->liveliness, &r->liveliness)) return topicUnequal("liveliness");
    if (!DDS_ReliabilityQosPolicy_equals(&l->reliability, &r->reliability)) return topicUnequal("reliability");
    if (!DDS_TransportPriorityQosPolicy_equals(&l->transport_priority, &r->transport_priority)) {
        return topicUnequal("transport_priority");
    }
    if (!DDS_LifespanQosPolicy_equals(&l->lifespan, &r->lifespan)) return topicUnequal("lifespan");
    if (!DDS_DestinationOrderQosPolicy_equals(&l->destination_order, &r->destination_order)) {
        return topicUnequal("destination_order");
    }
    if (!DDS_HistoryQosPolicy_equals(&l->history, &r->history)) return topicUnequal("history");
    if (!DDS_ResourceLimitsQosPolicy_equals(&l->resource_limits, &r->resource_limits)) {
        return topicUnequal("resource_limits");
    }
    if (!DDS_OwnershipQosPolicy_equals(&l->ownership, &r->ownership)) return topicUnequal("ownership");
    if (!DDS_TopicDataQosPolicy_equals(&l->topic_data, &r->topic_data)) return topicUnequal("topic_data");
    if (!DDS_DataRepresentationQosPolicy_equals(&l->representation, &r->representation)) {
        return topicUnequal("representation");
    }
    return true;
}

// Passes the code through unchanged, so the caller of the conversion gets the reason given by the
// failing policy.
DDS_ReturnCode_t topicPropertyGetFailed(const char *member, DDS_ReturnCode_t code) {
    DDSLog_exception(SUBMODULE, "DDS_TopicBuiltinTopicData_copy_from_presentation_propertyI", DDS_LOG_GET_FAILURE_s,
                     member);
    return code;
}

}  // namespace

extern "C" {

const char *DDS_TOPIC_TYPE_NAME = "DDS_TopicBuiltinTopicData";
const char *DDS_TopicBuiltinTopicDataTYPENAME = "DDS_TopicBuiltinTopicData";

// Sets every member to a usable default but leaves both names null. Any previous content is
// overwritten without being released, so it must not be run on a sample that still owns strings or
// sequences.
void DDS_TopicBuiltinTopicData_initialize_no_string_allocI(TopicData *self) {
    if (self == nullptr) {
        badSelf("DDS_TopicBuiltinTopicData_initialize_no_string_allocI");
        return;
    }
    // Clearing first makes the name pointers null, which lets finalize run even when a later name
    // allocation fails.
    std::memset(self, 0, sizeof *self);
    DDS_BuiltinTopicKey_initializeI(&self->key);
    DDS_DurabilityQosPolicy_get_default(&self->durability);
    DDS_DurabilityServiceQosPolicy_get_default(&self->durability_service);
    // The default is no deadline at all: an infinite period can never be missed. The lifespan
    // below is infinite likewise, so samples do not expire.
    self->deadline.period = DDS_DURATION_INFINITE;
    self->latency_budget.duration = {0, 0};
    DDS_LivelinessQosPolicy_get_default(&self->liveliness);
    DDS_ReliabilityQosPolicy_get_default(&self->reliability);
    self->transport_priority.value = 0;
    self->lifespan.duration = DDS_DURATION_INFINITE;
    DDS_DestinationOrderQosPolicy_get_default(&self->destination_order);
    DDS_HistoryQosPolicy_get_default(&self->history);
    DDS_ResourceLimitsQosPolicy_get_default(&self->resource_limits);
    DDS_OwnershipQosPolicy_get_default(&self->ownership);
    // The two policies with sequences get their own initializers, as the cleared bytes alone are
    // not relied on to form a valid sequence.
    DDS_TopicDataQosPolicy_initialize(&self->topic_data);
    DDS_DataRepresentationQosPolicy_initialize(&self->representation);
}

// Defaults come first, then the two names. On failure nothing is undone here: the caller has to
// finalize the sample, as create_data does.
DDS_Boolean DDS_TopicBuiltinTopicData_initialize(TopicData *self) {
    // badSelf returns false, so a null self gives 0 after logging.
    if (self == nullptr) return badSelf("DDS_TopicBuiltinTopicData_initialize") ? 1 : 0;
    DDS_TopicBuiltinTopicData_initialize_no_string_allocI(self);
    // If this allocation fails, type_name is never attempted and stays null from the clearing
    // step.
    if (!allocateName(&self->name, "allocate name")) return DDS_BOOLEAN_FALSE;
    return allocateName(&self->type_name, "allocate type_name") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// The flag is ignored: the names are allocated whatever the caller passes.
DDS_Boolean DDS_TopicBuiltinTopicData_initialize_ex(TopicData *self, DDS_Boolean) {
    return DDS_TopicBuiltinTopicData_initialize(self);
}

DDS_Boolean DDS_TopicBuiltinTopicData_initialize_w_params(TopicData *self, const DDS_TypeAllocationParams_t *) {
    return DDS_TopicBuiltinTopicData_initialize(self);
}

// Releases what the sample owns but not the sample's own memory, which may be on the stack or
// inside a sequence. It also accepts a sample whose initialization stopped before both names were
// allocated.
void DDS_TopicBuiltinTopicData_finalize(TopicData *self) {
    if (self == nullptr) {
        badSelf("DDS_TopicBuiltinTopicData_finalize");
        return;
    }
    DDS_String_free(self->name);
    DDS_String_free(self->type_name);
    // Nulling the pointers keeps a repeated finalize from freeing the same strings twice.
    self->name = nullptr;
    self->type_name = nullptr;
    DDS_TopicDataQosPolicy_finalize(&self->topic_data);
    DDS_DataRepresentationQosPolicy_finalize(&self->representation);
}

void DDS_TopicBuiltinTopicData_finalize_ex(TopicData *self, DDS_Boolean) { DDS_TopicBuiltinTopicData_finalize(self); }

void DDS_TopicBuiltinTopicData_finalize_w_params(TopicData *self, const DDS_TypeDeallocationParams_t *) {
    DDS_TopicBuiltinTopicData_finalize(self);
}

// Both samples must be initialized. If both arguments are null, only self is named in the log.
DDS_Boolean DDS_TopicBuiltinTopicData_copy(TopicData *self, const TopicData *src) {
    if (self == nullptr || src == nullptr) {
        DDSLog_exception(SUBMODULE, kTopicCopy, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return DDS_BOOLEAN_FALSE;
    }
    return copyTopicMembers(self, src) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TopicBuiltinTopicData_equals(const TopicData *left, const TopicData *right) {
    // Two null pointers count as equal and one null as unequal: (null, null) gives true, (null,
    // sample) gives false. Neither case is logged.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return equalMembers(left, right) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Converts only the policies; key, name and type_name are not touched and remain for the caller to
// set. The first policy that fails ends the conversion with its own code, leaving the earlier
// members already overwritten and the later ones as they were.
DDS_ReturnCode_t DDS_TopicBuiltinTopicData_copy_from_presentation_propertyI(TopicData *self,
                                                                            const PRESTopicProperty *p) {
    if (self == nullptr || p == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc = DDS_DurabilityQosPolicy_from_presentation_qos_policy(&self->durability, &p->durability);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"durability\"", rc);
    rc = DDS_DurabilityServiceQosPolicy_from_presentation_qos_policy(&self->durability_service, &p->durabilityService);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"durability_service\"", rc);
    // Time values go from the core's NTP form to a DDS duration, a conversion that reports no
    // status, so there is nothing to check.
    DDS_Duration_from_ntp_time(&self->deadline.period, &p->deadline);
    DDS_Duration_from_ntp_time(&self->latency_budget.duration, &p->latencyBudget);
    rc = DDS_LivelinessQosPolicy_from_presentation_qos_policy(&self->liveliness, &p->liveliness);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"liveliness\"", rc);
    rc = DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&self->reliability, &p->reliability);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"reliability\"", rc);
    self->transport_priority.value = p->transportPriority;
    DDS_Duration_from_ntp_time(&self->lifespan.duration, &p->lifespan);
    rc = DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(&self->destination_order, &p->destinationOrder);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"destination_order\"", rc);
    rc = DDS_HistoryQosPolicy_from_presentation_qos_policy(&self->history, &p->history);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"history\"", rc);
    rc = DDS_ResourceLimitsQosPolicy_from_presentation_qos_policy(&self->resource_limits, &p->resourceLimits);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"resource_limits\"", rc);
    rc = DDS_OwnershipQosPolicy_from_presentation_qos_policy(&self->ownership, &p->ownership);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"ownership\"", rc);
    // self must have been initialized before this point, because the target is an existing
    // sequence and not raw memory.
    rc = DDS_TopicDataQosPolicy_from_presentation_qos_policy(&self->topic_data, &p->topicData);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"topic_data\"", rc);
    rc = DDS_DataRepresentationQosPolicy_from_presentation_qos(&self->representation, &p->representation);
    if (rc != DDS_RETCODE_OK) return topicPropertyGetFailed("\"representation\"", rc);
    return DDS_RETCODE_OK;
}

// Prints the members in a fixed order, one level deeper than the sample's own heading.
void DDS_TopicBuiltinTopicDataPluginSupport_print_data(const TopicData *sample, const char *name,
                                                       DDS_UnsignedLong indent) {
    // The preamble decides whether there is anything more to print; when it returns false the
    // sample must not be read.
    if (!ZUVCdrType_printPreamble(sample, name, indent)) return;
    // With indent 0 for the sample, its members are printed at level 1.
    const DDS_UnsignedLong in = indent + 1;
    DDS_BuiltinTopicKey_tPlugin_print(&sample->key, "key", in);
    ZUVCdrType_printString(sample->name, "name", in);
    ZUVCdrType_printString(sample->type_name, "type_name", in);
    DDS_DurabilityQosPolicyPlugin_print(&sample->durability, "durability", in);
    DDS_DurabilityServiceQosPolicyPlugin_print(&sample->durability_service, "durability_service", in);
    DDS_DeadlineQosPolicyPlugin_print(&sample->deadline, "deadline", in);
    DDS_LatencyBudgetQosPolicyPlugin_print(&sample->latency_budget, "latency_budget", in);
    DDS_LivelinessQosPolicyPlugin_print(&sample->liveliness, "liveliness", in);
    DDS_ReliabilityQosPolicyPlugin_print(&sample->reliability, "reliability", in);
    DDS_TransportPriorityQosPolicyPlugin_print(&sample->transport_priority, "transport_priority", in);
    DDS_LifespanQosPolicyPlugin_print(&sample->lifespan, "lifespan", in);
    DDS_DestinationOrderQosPolicyPlugin_print(&sample->destination_order, "destination_order", in);
    DDS_HistoryQosPolicyPlugin_print(&sample->history, "history", in);
    DDS_ResourceLimitsQosPolicyPlugin_print(&sample->resource_limits, "resource_limits", in);
    DDS_OwnershipQosPolicyPlugin_print(&sample->ownership, "ownership", in);
    DDS_TopicDataQosPolicyPlugin_print(&sample->topic_data, "topic_data", in);
    DDS_DataRepresentationQosPolicyPlugin_print(&sample->representation, "representation", in);
}

// ---- Type support ---------------------------------------------------------------------

TopicData *DDS_TopicBuiltinTopicDataPluginSupport_create_data(void) {
    // Returns a heap sample with both names allocated, or null. The caller owns it and must
    // release it through destroy_data, which undoes both the initialization and the allocation.
    TopicData *sample = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&sample, struct DDS_TopicBuiltinTopicData)) return nullptr;
    if (!DDS_TopicBuiltinTopicData_initialize(sample)) {
        // Initialization may have allocated name but not type_name, so the sample is finalized
        // before its memory goes; freeing the structure alone would leak the first string.
        DDS_TopicBuiltinTopicData_finalize(sample);
        ZUVOsapiHeap_freeStructure(sample);
        return nullptr;
    }
    return sample;
}

TopicData *DDS_TopicBuiltinTopicDataPluginSupport_create_data_ex(DDS_Boolean) {
    return DDS_TopicBuiltinTopicDataPluginSupport_create_data();
}

TopicData *DDS_TopicBuiltinTopicDataPluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_TopicBuiltinTopicDataPluginSupport_create_data();
}

// Counterpart of create_data: the contents are finalized first, since their pointers are lost once
// the structure is freed. Null is ignored silently, unlike in finalize, which logs it.
void DDS_TopicBuiltinTopicDataPluginSupport_destroy_data(TopicData *sample) {
    if (sample == nullptr) return;
    DDS_TopicBuiltinTopicData_finalize(sample);
    ZUVOsapiHeap_freeStructure(sample);
}

void DDS_TopicBuiltinTopicDataPluginSupport_destroy_data_ex(TopicData *sample, DDS_Boolean) {
    DDS_TopicBuiltinTopicDataPluginSupport_destroy_data(sample);
}

void DDS_TopicBuiltinTopicDataPluginSupport_destroy_data_w_params(TopicData *sample,
                                                                  const DDS_TypeDeallocationParams_t *) {
    DDS_TopicBuiltinTopicDataPluginSupport_destroy_data(sample);
}

// Allocates only the key structure and does not run the key initializer on it; destroy_key frees
// it with no finalize step.
void *DDS_TopicBuiltinTopicDataPluginSupport_create_key(void) {
    DDS_BuiltinTopicKey_t *key = nullptr;
    return ZUVOsapiHeap_allocateStructure(&key, DDS_BuiltinTopicKey_t) ? key : nullptr;
}

void DDS_TopicBuiltinTopicDataPluginSupport_destroy_key(void *key) { ZUVOsapiHeap_freeStructure(key); }

// Registers the type under the caller's name using a plug-in made just for this call. A null
// participant gives the general error code and not the bad-parameter one.
DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                    const char *type_name) {
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    PRESTypePlugin *plugin = DDS_TopicBuiltinTopicDataPlugin_new();
    if (plugin == nullptr) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = DDS_DomainParticipant_register_type(participant, type_name, plugin, nullptr);
    // The plug-in is deleted whether or not registration succeeded, so the participant must not
    // depend on this table after the call returns. The result is saved beforehand for that reason.
    DDS_TopicBuiltinTopicDataPlugin_delete(plugin);
    return result;
}

// Needs no plug-in, because the name alone identifies the registration to the participant.
DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                      const char *type_name) {
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    return DDS_DomainParticipant_unregister_type(participant, type_name);
}

// Nothing to release: registration deletes its own plug-in and the type support keeps no global
// state here.
void DDS_TopicBuiltinTopicDataTypeSupport_finalize(void) {}

const char *DDS_TopicBuiltinTopicDataTypeSupport_get_type_name(void) { return DDS_TopicBuiltinTopicDataTYPENAME; }

// This type offers no type code, so callers must be ready for null.
DDS_TypeCode *DDS_TopicBuiltinTopicDataTypeSupport_get_typecode(void) { return nullptr; }

TopicData *DDS_TopicBuiltinTopicDataTypeSupport_create_data(void) {
    return DDS_TopicBuiltinTopicDataPluginSupport_create_data();
}

TopicData *DDS_TopicBuiltinTopicDataTypeSupport_create_data_ex(DDS_Boolean) {
    return DDS_TopicBuiltinTopicDataPluginSupport_create_data();
}

TopicData *DDS_TopicBuiltinTopicDataTypeSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_TopicBuiltinTopicDataPluginSupport_create_data();
}

// Reports OK even for null, because destroy_data ignores null and returns no status.
DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_delete_data(TopicData *sample) {
    DDS_TopicBuiltinTopicDataPluginSupport_destroy_data(sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_delete_data_ex(TopicData *sample, DDS_Boolean) {
    return DDS_TopicBuiltinTopicDataTypeSupport_delete_data(sample);
}

DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_delete_data_w_params(TopicData *sample,
                                                                           const DDS_TypeDeallocationParams_t *) {
    return DDS_TopicBuiltinTopicDataTypeSupport_delete_data(sample);
}

// qolv::gen::result turns the Boolean of the value operation into a return code. A sample that
// fails here still has to be finalized by the caller, as it may hold one allocated name.
DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_initialize_data(TopicData *sample) {
    return qolv::gen::result(DDS_TopicBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_initialize_data_ex(TopicData *sample, DDS_Boolean) {
    return qolv::gen::result(DDS_TopicBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_initialize_data_w_params(TopicData *sample,
                                                                               const DDS_TypeAllocationParams_t *) {
    return qolv::gen::result(DDS_TopicBuiltinTopicData_initialize(sample));
}

// Leaves the structure's memory with the caller, in contrast to delete_data. A null sample is
// logged by finalize, yet OK is returned.
DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_finalize_data(TopicData *sample) {
    DDS_TopicBuiltinTopicData_finalize(sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_finalize_data_ex(TopicData *sample, DDS_Boolean) {
    return DDS_TopicBuiltinTopicDataTypeSupport_finalize_data(sample);
}

DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_finalize_data_w_params(TopicData *sample,
                                                                             const DDS_TypeDeallocationParams_t *) {
    return DDS_TopicBuiltinTopicDataTypeSupport_finalize_data(sample);
}

DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_copy_data(TopicData *dst, const TopicData *src) {
    return qolv::gen::result(DDS_TopicBuiltinTopicData_copy(dst, src));
}

// Prints at the outermost level, passing a null name since the sample is not a member of anything.
void DDS_TopicBuiltinTopicDataTypeSupport_print_data(const TopicData *sample) {
    DDS_TopicBuiltinTopicDataPluginSupport_print_data(sample, nullptr, 0);
}

// Refused without touching the buffer or the length, so a caller must not read a required size
// from the length argument after this call.
DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(char *, DDS_UnsignedLong *,
                                                                                   const TopicData *) {
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer_ex(char *, DDS_UnsignedLong *,
                                                                                      const TopicData *, DDS_Short) {
    return DDS_RETCODE_UNSUPPORTED;
}

// The sample is left unchanged, so its earlier content must not be taken for deserialized data.
DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(TopicData *, const char *,
                                                                                       DDS_UnsignedLong) {
    return DDS_RETCODE_UNSUPPORTED;
}

// No text is written and no length is set; print_data is the way to see a sample's content.
DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_data_to_string(TopicData *, char *, DDS_UnsignedLong *,
                                                                     const DDS_PrintFormatProperty *) {
    return DDS_RETCODE_UNSUPPORTED;
}

}  // extern "C"

namespace {
// Binds the value operations to the sequence template, so elements are initialized, finalized,
// copied and compared exactly as single samples are. Sequence copies therefore duplicate the names
// instead of sharing them.
DDS_SEQUENCE_STRUCT_TRAITS(TopicDataTraits, DDS_TopicBuiltinTopicData, DDS_TopicBuiltinTopicData_initialize,
                           DDS_TopicBuiltinTopicData_finalize, DDS_TopicBuiltinTopicData_copy,
                           DDS_TopicBuiltinTopicData_equals);
}  // namespace

// Generates the sequence functions from the traits above, which must be defined first.
DDS_SEQUENCE_DEFINE(DDS_TopicBuiltinTopicDataSeq, TopicDataTraits)

QOLV_TYPED_SEQUENCE_ACCESS(TopicDataSeqAccess, DDS_TopicBuiltinTopicDataSeq, DDS_TopicBuiltinTopicData);
// Generates the typed reader on top of the sequence access just declared, tied to the same type
// name the plug-in is filled with. No typed writer is defined alongside it.
QOLV_TYPED_DATAREADER_DEFINE(DDS_TopicBuiltinTopicDataDataReader, DDS_TopicBuiltinTopicData,
                             DDS_TopicBuiltinTopicDataSeq, TopicDataSeqAccess, DDS_TopicBuiltinTopicDataTYPENAME)

// The transform is what the discovery plug-in manager calls for this kind.
static_assert(std::is_same_v<decltype(&DDS_TopicBuiltinTopicDataTransform), DISCBuiltinTopicTransform>);
