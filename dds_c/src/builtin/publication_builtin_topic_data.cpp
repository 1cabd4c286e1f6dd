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
#include "builtin/endpoint_builtin_topic_data.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_support_pattern.h"
#include "infrastructure/typed_endpoint_pattern.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Gives the publication sample its life cycle, copy, comparison and printing, and builds the type
// support, sequence and typed reader on top of them. Members shared with other endpoint samples go
// through the qolv::builtin helpers, while the code here handles those a publication adds. The _ex
// and _w_params variants ignore their extra argument and end in the same few functions. Heap
// samples are initialized when created and finalized before they are freed, so both create and
// destroy depend on initialize leaving a sample that finalize can accept.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using PublicationData = DDS_PublicationBuiltinTopicData;

namespace {

// The shared endpoint helpers receive these names, so that what they report can be tied to the
// publication's own functions.
constexpr qolv::builtin::EndpointDataMethods kPublicationMethods{"DDS_PublicationBuiltinTopicData_copy",
                                                                 "DDS_PublicationBuiltinTopicData_initialize",
                                                                 "DDS_PublicationBuiltinTopicData_equals"};

// Lets a failed member copy report the member and return in a single statement.
bool publicationCopyFailed(const char *member) {
    return qolv::builtin::endpointCopyFailed(kPublicationMethods.copy, member);
}

// Reached on ordinary inequality, which is a normal result of a comparison and not an error.
bool publicationUnequal(const char *member) {
    return qolv::builtin::endpointUnequal(kPublicationMethods.equals, member);
}

// The members only a publication carries.
bool copyPublicationMembers(PublicationData *self, const PublicationData *src) {
    // The key and the plain values come before the two copies that can fail. When this returns
    // false, self therefore already holds the new values of these members, while locator_filter or
    // publication_name may not match src.
    DDS_BuiltinTopicKey_copy(&self->publisher_key, &src->publisher_key);
    self->max_sample_serialized_size = src->max_sample_serialized_size;
    // Struct assignment is enough for policies that hold only values. The locator filter has a
    // sequence and the entity name has strings, so those two need their copy functions to avoid
    // sharing memory with src.
    self->durability_service = src->durability_service;
    self->lifespan = src->lifespan;
    self->ownership_strength = src->ownership_strength;
    self->send_queue_size = src->send_queue_size;
    // These copy functions signal failure by returning null, not by a boolean.
    if (DDS_LocatorFilterQosPolicy_copy(&self->locator_filter, &src->locator_filter) == nullptr) {
        return publicationCopyFailed("locator_filter");
    }
    if (DDS_EntityNameQosPolicy_copy(&self->publication_name, &src->publication_name) == nullptr) {
        return publicationCopyFailed("publication_name");
    }
    return true;
}

// Stops at the first difference, so only one member is named. Two samples that differ in both
// lifespan and send_queue_size report "lifespan", because it is tested earlier. A member added to
// the publication has to be added here and in copyPublicationMembers.
bool publicationMembersEqual(const PublicationData *l, const PublicationData *r) {
    if (l->max_sample_serialized_size != r->max_sample_serialized_size) {
        return publicationUnequal("max_sample_serialized_size");
    }
    if (!DDS_DurabilityServiceQosPolicy_equals(&l->durability_service, &r->durability_service)) {
        return publicationUnequal("durability_service");
    }
    if (!DDS_LifespanQosPolicy_equals(&l->lifespan, &r->lifespan)) return publicationUnequal("lifespan");
    if (!DDS_OwnershipStrengthQosPolicy_equals(&l->ownership_strength, &r->ownership_strength)) {
        return publicationUnequal("ownership_strength");
    }
    if (!DDS_BuiltinTopicKey_equals(&l->publisher_key, &r->publisher_key)) return publicationUnequal("publisher_key");
    if (!DDS_LocatorFilterQosPolicy_equals(&l->locator_filter, &r->locator_filter)) {
        return publicationUnequal("locator_filter");
    }
    if (l->send_queue_size != r->send_queue_size) return publicationUnequal("send_queue_size");
    if (!DDS_EntityNameQosPolicy_equals(&l->publication_name, &r->publication_name)) {
        return publicationUnequal("publication_name");
    }
    return true;
}

}  // namespace

extern "C" {

// get_type_name returns this name, while the plug-in and the typed reader use the one below. Keep
// the two texts equal, so that a type registered under get_type_name matches the name the reader
// is defined with.
const char *DDS_PUBLICATION_TYPE_NAME = "DDS_PublicationBuiltinTopicData";
const char *DDS_PublicationBuiltinTopicDataTYPENAME = "DDS_PublicationBuiltinTopicData";

// Sets all defaults but leaves out the name allocation that the full initialize adds afterwards.
// It returns nothing, so a null self is reported but the caller cannot tell.
void DDS_PublicationBuiltinTopicData_initialize_no_string_allocI(PublicationData *self) {
    if (self == nullptr) {
        qolv::builtin::endpointBadParameter("DDS_PublicationBuiltinTopicData_initialize_no_string_allocI", "self");
        return;
    }
    // Has to come before the defaults, which it would otherwise wipe out. It also overwrites any
    // pointers in the sample, so self must not own memory at this point; finalize a used sample
    // first.
    std::memset(self, 0, sizeof *self);
    qolv::builtin::initializeEndpointMembers(self);
    // Replaces the zero left by the memset, so a fresh sample starts with a queue size of 1.
    self->send_queue_size = 1;
    DDS_BuiltinTopicKey_initializeI(&self->publisher_key);
    DDS_DurabilityServiceQosPolicy_get_default(&self->durability_service);
    // An infinite lifespan means that the data never expires.
    self->lifespan.duration = DDS_DURATION_INFINITE;
    DDS_OwnershipStrengthQosPolicy_get_default(&self->ownership_strength);
    DDS_LocatorFilterQosPolicy_initialize(&self->locator_filter);
    DDS_EntityNameQosPolicy_initialize(&self->publication_name);
}

// Works in two steps: defaults first, then the names. If the second step fails the sample still
// has its defaults, and the caller should finalize it to release any name that was allocated, as
// create_data does.
DDS_Boolean DDS_PublicationBuiltinTopicData_initialize(PublicationData *self) {
    if (self == nullptr) return qolv::builtin::endpointBadParameter(kPublicationMethods.initialize, "self");
    DDS_PublicationBuiltinTopicData_initialize_no_string_allocI(self);
    return qolv::builtin::allocateEndpointNames(self, kPublicationMethods.initialize) ? DDS_BOOLEAN_TRUE
                                                                                      : DDS_BOOLEAN_FALSE;
}

// The flag has no effect: the names are allocated whatever the caller passes.
DDS_Boolean DDS_PublicationBuiltinTopicData_initialize_ex(PublicationData *self, DDS_Boolean) {
    return DDS_PublicationBuiltinTopicData_initialize(self);
}

// The allocation parameters are ignored as well, so they may be null.
DDS_Boolean DDS_PublicationBuiltinTopicData_initialize_w_params(PublicationData *self,
                                                                const DDS_TypeAllocationParams_t *) {
    return DDS_PublicationBuiltinTopicData_initialize(self);
}

// Releases what the members own but not the struct itself, which stays with the caller. Value
// members such as lifespan and send_queue_size are not reset here, so initialize the sample again
// before reusing it.
void DDS_PublicationBuiltinTopicData_finalize(PublicationData *self) {
    if (self == nullptr) {
        qolv::builtin::endpointBadParameter("DDS_PublicationBuiltinTopicData_finalize", "self");
        return;
    }
    qolv::builtin::finalizeEndpointMembers(self);
    self->max_sample_serialized_size = 0;
    DDS_LocatorFilterQosPolicy_finalize(&self->locator_filter);
    DDS_EntityNameQosPolicy_finalize(&self->publication_name);
}

// The flag is ignored; the members are released in full either way.
void DDS_PublicationBuiltinTopicData_finalize_ex(PublicationData *self, DDS_Boolean) {
    DDS_PublicationBuiltinTopicData_finalize(self);
}

void DDS_PublicationBuiltinTopicData_finalize_w_params(PublicationData *self, const DDS_TypeDeallocationParams_t *) {
    DDS_PublicationBuiltinTopicData_finalize(self);
}

// Copies the shared members first, then the publication's own. There is no rollback, so after a
// failure self may hold a mix of old and new values and should not be used as a copy of src.
DDS_Boolean DDS_PublicationBuiltinTopicData_copy(PublicationData *self, const PublicationData *src) {
    if (self == nullptr || src == nullptr) {
        // When both pointers are null, only "self" is named.
        qolv::builtin::endpointBadParameter(kPublicationMethods.copy, self == nullptr ? "self" : "src");
        return DDS_BOOLEAN_FALSE;
    }
    // The && skips the publication's members once a shared member has failed.
    const bool copied =
        qolv::builtin::copyEndpointMembers(self, src, kPublicationMethods.copy) && copyPublicationMembers(self, src);
    return copied ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Accepts null on either side: two null pointers are equal, and a null never equals a sample.
// Neither case is reported as a bad parameter.
DDS_Boolean DDS_PublicationBuiltinTopicData_equals(const PublicationData *left, const PublicationData *right) {
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // The shared members are compared first, so a difference there hides any difference in the
    // publication's own members.
    const bool equal = qolv::builtin::endpointMembersEqual(left, right, kPublicationMethods.equals) &&
                       publicationMembersEqual(left, right);
    return equal ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_PublicationBuiltinTopicDataPluginSupport_print_data(const PublicationData *sample, const char *name,
                                                             DDS_UnsignedLong indent) {
    // A false result means there is nothing more to print, so this test must come before the first
    // access to sample.
    if (!ZUVCdrType_printPreamble(sample, name, indent)) return;
    // Members go one level below the heading: a call with indent 0 prints them at indent 1.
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
    // Prints the bare number instead of a nested policy, since value is the part worth showing.
    ZUVCdrType_printLong(&sample->ownership_strength.value, "ownership_strength", in);
    DDS_DestinationOrderQosPolicyPlugin_print(&sample->destination_order, "destination_order", in);
    qolv::builtin::printEndpointPresentation(&sample->presentation, in);
    DDS_PartitionQosPolicyPlugin_print(&sample->partition, "partition", in);
    DDS_TopicDataQosPolicyPlugin_print(&sample->topic_data, "topic_data", in);
    qolv::builtin::printEndpointGroupAndType(sample, in);
    qolv::builtin::printEndpointVendorMembers(sample, in);
    // Only the number of filters is printed, not their contents, so a sample with three filters
    // shows 3 for locator_filter. The local exists because printLong takes an address.
    const DDS_Long filterCount = DDS_LocatorFilterSeq_get_length(&sample->locator_filter.locator_filters);
    ZUVCdrType_printLong(&filterCount, "locator_filter", in);
    ZUVCdrType_printBoolean(&sample->disable_positive_acks, "disable_positive_acks", in);
    DDS_EntityNameQosPolicyPlugin_print(&sample->publication_name, "publication_name", in);
}

// ---- Plug-in support and type support -------------------------------------------------

PublicationData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data(void) {
    PublicationData *sample = nullptr;
    // The allocation failed, so there is no sample to finalize or free.
    if (!ZUVOsapiHeap_allocateStructure(&sample, struct DDS_PublicationBuiltinTopicData)) return nullptr;
    // Initialize may fail after allocating some of the names. Finalize releases those, and can do
    // so because the defaults were set before the first name was allocated. Freeing the struct
    // without it would leak them.
    if (!DDS_PublicationBuiltinTopicData_initialize(sample)) {
        DDS_PublicationBuiltinTopicData_finalize(sample);
        ZUVOsapiHeap_freeStructure(sample);
        return nullptr;
    }
    return sample;
}

// The flag is ignored, so the sample comes with its names allocated as usual.
PublicationData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data_ex(DDS_Boolean) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

PublicationData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

// Reverses create_data: members first, then the struct. A null sample is ignored, which lets
// delete_data pass its argument on unchecked.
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

// The key is allocated apart from a sample, as a plain value that owns no further memory. The
// caller releases it with destroy_key; null means the allocation failed.
void *DDS_PublicationBuiltinTopicDataPluginSupport_create_key(void) {
    DDS_BuiltinTopicKey_t *key = nullptr;
    return ZUVOsapiHeap_allocateStructure(&key, DDS_BuiltinTopicKey_t) ? key : nullptr;
}

// Takes only pointers from create_key. A sample passed here would lose the memory its members own.
void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_key(void *key) { ZUVOsapiHeap_freeStructure(key); }

// The plug-in is needed only during registration. It is deleted whether or not the call succeeds,
// so DDS_DomainParticipant_register_type must not keep the pointer it is given.
DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                          const char *type_name) {
    // A null participant gives the general error code, the same as a failed plug-in allocation, so
    // callers cannot tell the two apart.
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    PRESTypePlugin *plugin = DDS_PublicationBuiltinTopicDataPlugin_new();
    if (plugin == nullptr) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = DDS_DomainParticipant_register_type(participant, type_name, plugin, nullptr);
    // The result was saved first, so the plug-in can be deleted on both outcomes before returning.
    DDS_PublicationBuiltinTopicDataPlugin_delete(plugin);
    return result;
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                            const char *type_name) {
    // Uses the same error code as register_type for a null participant.
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    return DDS_DomainParticipant_unregister_type(participant, type_name);
}

// Nothing to release: this type support keeps no state, and register_type already deletes the
// plug-in it makes.
void DDS_PublicationBuiltinTopicDataTypeSupport_finalize(void) {}

const char *DDS_PublicationBuiltinTopicDataTypeSupport_get_type_name(void) { return DDS_PUBLICATION_TYPE_NAME; }

// The null is the regular answer here and not a failure, so callers have to test for it before
// using the type code.
DDS_TypeCode *DDS_PublicationBuiltinTopicDataTypeSupport_get_typecode(void) { return nullptr; }

// Forwards to the plug-in support, so a sample from either interface may be released through
// either one.
PublicationData *DDS_PublicationBuiltinTopicDataTypeSupport_create_data(void) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

PublicationData *DDS_PublicationBuiltinTopicDataTypeSupport_create_data_ex(DDS_Boolean) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

PublicationData *DDS_PublicationBuiltinTopicDataTypeSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_PublicationBuiltinTopicDataPluginSupport_create_data();
}

// Returns OK even for a null sample, because destroy_data ignores null and has no result to pass
// on.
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

// Works on memory the caller provides, and turns the boolean into a return code. The old contents
// are overwritten, so a sample already in use must be finalized first.
DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_initialize_data(PublicationData *sample) {
    return qolv::gen::result(DDS_PublicationBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_initialize_data_ex(PublicationData *sample, DDS_Boolean) {
    return qolv::gen::result(DDS_PublicationBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_initialize_data_w_params(
    PublicationData *sample, const DDS_TypeAllocationParams_t *) {
    return qolv::gen::result(DDS_PublicationBuiltinTopicData_initialize(sample));
}

// Leaves the struct allocated, unlike delete_data. The result is OK in every case, since finalize
// returns nothing; a null sample is reported there but not to the caller.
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

// dst must already be initialized, because the member copies work on its existing strings and
// sequences. After an error dst may be partly overwritten.
DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_copy_data(PublicationData *dst,
                                                                      const PublicationData *src) {
    return qolv::gen::result(DDS_PublicationBuiltinTopicData_copy(dst, src));
}

// Starts at the outermost level with no name, so the members appear at indent 1.
void DDS_PublicationBuiltinTopicDataTypeSupport_print_data(const PublicationData *sample) {
    DDS_PublicationBuiltinTopicDataPluginSupport_print_data(sample, nullptr, 0);
}

// Neither the buffer nor the length is touched, so a caller that asks for the needed size first
// must check the return code and not rely on the length.
DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(char *, DDS_UnsignedLong *,
                                                                                         const PublicationData *) {
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer_ex(char *, DDS_UnsignedLong *,
                                                                                            const PublicationData *,
                                                                                            DDS_Short) {
    return DDS_RETCODE_UNSUPPORTED;
}

// The sample is left unchanged, so it still has to be finalized by its owner.
DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(PublicationData *,
                                                                                             const char *,
                                                                                             DDS_UnsignedLong) {
    return DDS_RETCODE_UNSUPPORTED;
}

// Unsupported although print_data can print the sample; the string and its size are not written.
DDS_ReturnCode_t DDS_PublicationBuiltinTopicDataTypeSupport_data_to_string(PublicationData *, char *,
                                                                           DDS_UnsignedLong *,
                                                                           const DDS_PrintFormatProperty *) {
    return DDS_RETCODE_UNSUPPORTED;
}

}  // extern "C"

namespace {
// Passes the plain initialize and finalize functions, not the _w_params forms, and adds equals so
// that elements can be compared.
DDS_SEQUENCE_STRUCT_TRAITS(PublicationDataTraits, DDS_PublicationBuiltinTopicData,
                           DDS_PublicationBuiltinTopicData_initialize, DDS_PublicationBuiltinTopicData_finalize,
                           DDS_PublicationBuiltinTopicData_copy, DDS_PublicationBuiltinTopicData_equals);
}  // namespace

// Relies on the traits just defined, and must itself come before the sequence access and the
// reader, which both use the sequence.
DDS_SEQUENCE_DEFINE(DDS_PublicationBuiltinTopicDataSeq, PublicationDataTraits)

QOLV_TYPED_SEQUENCE_ACCESS(PublicationDataSeqAccess, DDS_PublicationBuiltinTopicDataSeq,
                           DDS_PublicationBuiltinTopicData);
// Only a reader is defined, with no typed writer to match, because discovery fills these samples
// and applications just read them.
QOLV_TYPED_DATAREADER_DEFINE(DDS_PublicationBuiltinTopicDataDataReader, DDS_PublicationBuiltinTopicData,
                             DDS_PublicationBuiltinTopicDataSeq, PublicationDataSeqAccess,
                             DDS_PublicationBuiltinTopicDataTYPENAME)
