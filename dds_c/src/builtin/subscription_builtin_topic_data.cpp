// The subscription built-in topic sample: its value operations, its
// sequence and typed reader, and its type support (no type code and no
// serialized form: discovery fills these samples from the core's reader
// records, never from the wire).
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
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

// Gives subscription samples their lifecycle, copy, comparison and printing, and wraps these in
// the sequence, reader and type support interfaces. Work on a sample is split in two: helpers in
// qolv::builtin handle the members shared with other endpoint samples, and the local helpers add
// those of a subscription. The type support calls forward to the plug-in support calls or straight
// to the value operations, so a change to initialize, finalize or copy reaches the create, delete
// and sequence paths too. A sample has to be initialized before it is copied into, and finalized
// before its memory is freed.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using SubscriptionData = DDS_SubscriptionBuiltinTopicData;

namespace {

// Public function names handed to the shared helpers, so that a report made there carries the name
// of the call the application used.
constexpr qolv::builtin::EndpointDataMethods kSubscriptionMethods{"DDS_SubscriptionBuiltinTopicData_copy",
                                                                  "DDS_SubscriptionBuiltinTopicData_initialize",
                                                                  "DDS_SubscriptionBuiltinTopicData_equals"};

// Hands back the shared helper's result, which lets a failing copy step report its member and
// leave in one return statement.
bool subscriptionCopyFailed(const char *member) {
    return qolv::builtin::endpointCopyFailed(kSubscriptionMethods.copy, member);
}

// Counterpart for comparison: reports the first differing member under the name of the equals call
// and supplies the result to return.
bool subscriptionUnequal(const char *member) {
    return qolv::builtin::endpointUnequal(kSubscriptionMethods.equals, member);
}

// The members only a subscription carries.
bool copySubscriptionMembers(SubscriptionData *self, const SubscriptionData *src) {
    // Members copied by plain assignment, along with the key, come first because they have no
    // failure to check. The three copies after them can fail, and a failure there leaves self with
    // these values already replaced.
    DDS_BuiltinTopicKey_copy(&self->subscriber_key, &src->subscriber_key);
    self->time_based_filter = src->time_based_filter;
    self->expects_inline_qos = src->expects_inline_qos;
    self->receive_queue_size = src->receive_queue_size;
    self->type_consistency = src->type_consistency;
    // A null result is how this copy and the two below signal failure. The members after the
    // failing one keep their old values, so self is then a mixture of both samples and should not
    // be used as a copy of src.
    if (DDS_LocatorSeq_copy(&self->multicast_locators, &src->multicast_locators) == nullptr) {
        return subscriptionCopyFailed("multicast_locators");
    }
    if (DDS_ContentFilterProperty_t_copy(&self->content_filter_property, &src->content_filter_property) == nullptr) {
        return subscriptionCopyFailed("content_filter_property");
    }
    if (DDS_EntityNameQosPolicy_copy(&self->subscription_name, &src->subscription_name) == nullptr) {
        return subscriptionCopyFailed("subscription_name");
    }
    return true;
}

bool subscriptionMembersEqual(const SubscriptionData *l, const SubscriptionData *r) {
    // Comparison stops at the first difference, so the order of these tests decides which member
    // gets reported when several differ. A member added to the sample needs a test here as well as
    // a line in copySubscriptionMembers.
    if (!DDS_TimeBasedFilterQosPolicy_equals(&l->time_based_filter, &r->time_based_filter)) {
        return subscriptionUnequal("time_based_filter");
    }
    if (!DDS_BuiltinTopicKey_equals(&l->subscriber_key, &r->subscriber_key)) {
        return subscriptionUnequal("subscriber_key");
    }
    if (!DDS_LocatorSeq_equals(&l->multicast_locators, &r->multicast_locators)) {
        return subscriptionUnequal("multicast_locators");
    }
    if (!DDS_ContentFilterProperty_equals(&l->content_filter_property, &r->content_filter_property)) {
        return subscriptionUnequal("content_filter_property");
    }
    // The flag is compared as stored, without reducing it to true or false first, so two different
    // nonzero values count as unequal.
    if (l->expects_inline_qos != r->expects_inline_qos) return subscriptionUnequal("expects_inline_qos");
    if (l->receive_queue_size != r->receive_queue_size) return subscriptionUnequal("receive_queue_size");
    if (!DDS_EntityNameQosPolicy_equals(&l->subscription_name, &r->subscription_name)) {
        return subscriptionUnequal("subscription_name");
    }
    if (!DDS_TypeConsistencyEnforcementQosPolicy_equals(&l->type_consistency, &r->type_consistency)) {
        return subscriptionUnequal("type_consistency");
    }
    return true;
}

void printDuration(const DDS_Duration_t *value, const char *name, DDS_UnsignedLong indent) {
    // The preamble prints the label and decides whether there is a body to print; when it returns
    // false the value is not dereferenced. The fields go one indent level deeper than their label.
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    ZUVCdrType_printLong(&value->sec, "sec", indent + 1);
    ZUVCdrType_printUnsignedLong(&value->nanosec, "nanosec", indent + 1);
}

void printContentFilter(const DDS_ContentFilterProperty_t *value, DDS_UnsignedLong indent) {
    // The label is fixed because a sample has a single content filter. As in printDuration, a
    // false preamble ends the output before the value is read.
    if (!ZUVCdrType_printPreamble(value, "content_filter_property", indent)) return;
    ZUVCdrType_printString(value->content_filter_topic_name, "content_filter_topic_name", indent + 1);
    ZUVCdrType_printString(value->related_topic_name, "related_topic_name", indent + 1);
    ZUVCdrType_printString(value->filter_class_name, "filter_class_name", indent + 1);
    ZUVCdrType_printString(value->filter_expression, "filter_expression", indent + 1);
    // Just the number of parameters is printed, under the member's own name, and not their texts.
    // A filter with three parameters shows expression_parameters as 3. The count goes through a
    // local variable because the print call takes an address.
    const DDS_Long parameterCount = DDS_StringSeq_get_length(&value->expression_parameters);
    ZUVCdrType_printLong(&parameterCount, "expression_parameters", indent + 1);
}

}  // namespace

extern "C" {

// Two exported variables hold the same text: get_type_name returns this one, while the typed
// reader at the end is defined with the other. Change them together, or the two will disagree
// about the type's name.
const char *DDS_SUBSCRIPTION_TYPE_NAME = "DDS_SubscriptionBuiltinTopicData";
const char *DDS_SubscriptionBuiltinTopicDataTYPENAME = "DDS_SubscriptionBuiltinTopicData";

// Sets every member to its starting value but leaves the allocation of the endpoint names to the
// caller. DDS_SubscriptionBuiltinTopicData_initialize builds on it and adds that step.
void DDS_SubscriptionBuiltinTopicData_initialize_no_string_allocI(SubscriptionData *self) {
    if (self == nullptr) {
        qolv::builtin::endpointBadParameter("DDS_SubscriptionBuiltinTopicData_initialize_no_string_allocI", "self");
        return;
    }
    // Clears the storage without releasing anything, so calling this on a sample that still owns
    // memory loses that memory; finalize such a sample first. It has to come before the member
    // initializers, whose values it would otherwise wipe out.
    std::memset(self, 0, sizeof *self);
    qolv::builtin::initializeEndpointMembers(self);
    // Defaults that differ from the zeroes left by memset: a queue size of one, automatic type
    // coercion, and sequence and string bounds ignored.
    self->receive_queue_size = 1;
    self->type_consistency.kind = DDS_AUTO_TYPE_COERCION;
    self->type_consistency.ignore_sequence_bounds = DDS_BOOLEAN_TRUE;
    self->type_consistency.ignore_string_bounds = DDS_BOOLEAN_TRUE;
    // Members with initializers of their own are set through them rather than left as zero bytes,
    // which keeps their defaults in one place.
    DDS_BuiltinTopicKey_initializeI(&self->subscriber_key);
    DDS_TimeBasedFilterQosPolicy_get_default(&self->time_based_filter);
    DDS_LocatorSeq_initialize(&self->multicast_locators);
    DDS_ContentFilterProperty_t_initialize(&self->content_filter_property);
    DDS_EntityNameQosPolicy_initialize(&self->subscription_name);
}

// Runs in two stages: the defaults first, then the names. If allocating the names fails the result
// is false, but the defaults are already in place, which is why create_data can finalize the
// sample after a failure.
DDS_Boolean DDS_SubscriptionBuiltinTopicData_initialize(SubscriptionData *self) {
    if (self == nullptr) return qolv::builtin::endpointBadParameter(kSubscriptionMethods.initialize, "self");
    DDS_SubscriptionBuiltinTopicData_initialize_no_string_allocI(self);
    return qolv::builtin::allocateEndpointNames(self, kSubscriptionMethods.initialize) ? DDS_BOOLEAN_TRUE
                                                                                       : DDS_BOOLEAN_FALSE;
}

// The flag is ignored, so passing false gives the same fully initialized sample, names included,
// as passing true.
DDS_Boolean DDS_SubscriptionBuiltinTopicData_initialize_ex(SubscriptionData *self, DDS_Boolean) {
    return DDS_SubscriptionBuiltinTopicData_initialize(self);
}

// Allocation parameters have no effect either: the names are allocated whatever they ask for.
DDS_Boolean DDS_SubscriptionBuiltinTopicData_initialize_w_params(SubscriptionData *self,
                                                                 const DDS_TypeAllocationParams_t *) {
    return DDS_SubscriptionBuiltinTopicData_initialize(self);
}

// Releases what the members hold but not the sample itself, so it suits samples on the stack,
// inside sequences or on the heap. Members that are copied by plain assignment, such as
// time_based_filter, need no step here.
void DDS_SubscriptionBuiltinTopicData_finalize(SubscriptionData *self) {
    if (self == nullptr) {
        qolv::builtin::endpointBadParameter("DDS_SubscriptionBuiltinTopicData_finalize", "self");
        return;
    }
    // The shared members go first, then the three subscription members whose copies can fail,
    // matching the split used by initialize and copy.
    qolv::builtin::finalizeEndpointMembers(self);
    DDS_LocatorSeq_finalize(&self->multicast_locators);
    DDS_ContentFilterProperty_t_finalize(&self->content_filter_property);
    DDS_EntityNameQosPolicy_finalize(&self->subscription_name);
}

// The flag is ignored; the whole sample is finalized either way.
void DDS_SubscriptionBuiltinTopicData_finalize_ex(SubscriptionData *self, DDS_Boolean) {
    DDS_SubscriptionBuiltinTopicData_finalize(self);
}

// Deallocation parameters are ignored in the same way, so they cannot be used to keep part of a
// sample alive.
void DDS_SubscriptionBuiltinTopicData_finalize_w_params(SubscriptionData *self, const DDS_TypeDeallocationParams_t *) {
    DDS_SubscriptionBuiltinTopicData_finalize(self);
}

DDS_Boolean DDS_SubscriptionBuiltinTopicData_copy(SubscriptionData *self, const SubscriptionData *src) {
    // With both pointers null the report names self, since it is tested first.
    if (self == nullptr || src == nullptr) {
        qolv::builtin::endpointBadParameter(kSubscriptionMethods.copy, self == nullptr ? "self" : "src");
        return DDS_BOOLEAN_FALSE;
    }
    // The shared members are copied first, and a failure there skips the subscription members
    // altogether. Nothing is rolled back, so after a false result self may hold values from both
    // samples, though it still has to be finalized as usual.
    const bool copied =
        qolv::builtin::copyEndpointMembers(self, src, kSubscriptionMethods.copy) && copySubscriptionMembers(self, src);
    return copied ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_SubscriptionBuiltinTopicData_equals(const SubscriptionData *left, const SubscriptionData *right) {
    // Null is a legal argument here: two null pointers are equal, and one null pointer is unequal
    // to any sample. Neither case is reported.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    const bool equal = qolv::builtin::endpointMembersEqual(left, right, kSubscriptionMethods.equals) &&
                       subscriptionMembersEqual(left, right);
    return equal ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_SubscriptionBuiltinTopicDataPluginSupport_print_data(const SubscriptionData *sample, const char *name,
                                                              DDS_UnsignedLong indent) {
    // Nothing of the sample is read unless the preamble agrees, and the members then go one level
    // below the sample's own label.
    if (!ZUVCdrType_printPreamble(sample, name, indent)) return;
    const DDS_UnsignedLong in = indent + 1;
    DDS_BuiltinTopicKey_tPlugin_print(&sample->key, "key", in);
    DDS_BuiltinTopicKey_tPlugin_print(&sample->participant_key, "participant_key", in);
    DDS_BuiltinTopicKey_tPlugin_print(&sample->subscriber_key, "subscriber_key", in);
    ZUVCdrType_printString(sample->topic_name, "topic_name", in);
    ZUVCdrType_printString(sample->type_name, "type_name", in);
    DDS_DurabilityQosPolicyPlugin_print(&sample->durability, "durability", in);
    DDS_DeadlineQosPolicyPlugin_print(&sample->deadline, "deadline", in);
    DDS_LatencyBudgetQosPolicyPlugin_print(&sample->latency_budget, "latency_budget", in);
    DDS_LivelinessQosPolicyPlugin_print(&sample->liveliness, "liveliness", in);
    DDS_ReliabilityQosPolicyPlugin_print(&sample->reliability, "reliability", in);
    DDS_OwnershipQosPolicyPlugin_print(&sample->ownership, "ownership", in);
    DDS_DestinationOrderQosPolicyPlugin_print(&sample->destination_order, "destination_order", in);
    DDS_UserDataQosPolicyPlugin_print(&sample->user_data, "user_data", in);
    DDS_DataRepresentationQosPolicyPlugin_print(&sample->representation, "representation", in);
    // The policy is printed through its one duration, so sec and nanosec appear directly under
    // time_based_filter without a minimum_separation level between.
    printDuration(&sample->time_based_filter.minimum_separation, "time_based_filter", in);
    qolv::builtin::printEndpointPresentation(&sample->presentation, in);
    DDS_PartitionQosPolicyPlugin_print(&sample->partition, "partition", in);
    DDS_TopicDataQosPolicyPlugin_print(&sample->topic_data, "topic_data", in);
    qolv::builtin::printEndpointGroupAndType(sample, in);
    DDS_LocatorSeqPlugin_print(&sample->multicast_locators, "multicast_locators", in);
    printContentFilter(&sample->content_filter_property, in);
    qolv::builtin::printEndpointVendorMembers(sample, in);
    ZUVCdrType_printBoolean(&sample->disable_positive_acks, "disable_positive_acks", in);
    DDS_EntityNameQosPolicyPlugin_print(&sample->subscription_name, "subscription_name", in);
}

// ---- Plug-in support and type support -------------------------------------------------

SubscriptionData *DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data(void) {
    // Starts as null and is filled by the allocation macro. The caller owns the result and gives
    // it back through destroy_data, which undoes both the initialization and the allocation.
    SubscriptionData *sample = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&sample, struct DDS_SubscriptionBuiltinTopicData)) return nullptr;
    if (!DDS_SubscriptionBuiltinTopicData_initialize(sample)) {
        // Initialization may have stopped after some members were set up, so the sample is
        // finalized before its memory is freed; freeing alone would lose whatever those members
        // had obtained.
        DDS_SubscriptionBuiltinTopicData_finalize(sample);
        ZUVOsapiHeap_freeStructure(sample);
        return nullptr;
    }
    return sample;
}

// This variant and the one taking allocation parameters ignore their arguments and return the same
// fully initialized sample.
SubscriptionData *DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data_ex(DDS_Boolean) {
    return DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data();
}

SubscriptionData *DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data_w_params(
    const DDS_TypeAllocationParams_t *) {
    return DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data();
}

void DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data(SubscriptionData *sample) {
    // Null is accepted quietly here, whereas finalize would report it as a bad parameter. The type
    // support's delete calls rely on this test.
    if (sample == nullptr) return;
    // Finalizing has to come first because it reads the members, which are gone once the structure
    // is freed.
    DDS_SubscriptionBuiltinTopicData_finalize(sample);
    ZUVOsapiHeap_freeStructure(sample);
}

void DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data_ex(SubscriptionData *sample, DDS_Boolean) {
    DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data(sample);
}

void DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data_w_params(SubscriptionData *sample,
                                                                         const DDS_TypeDeallocationParams_t *) {
    DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data(sample);
}

// Allocates storage for a key without setting its value, so the caller has to fill it in before
// reading it. The result is null when the allocation fails, and destroy_key takes it back.
void *DDS_SubscriptionBuiltinTopicDataPluginSupport_create_key(void) {
    DDS_BuiltinTopicKey_t *key = nullptr;
    return ZUVOsapiHeap_allocateStructure(&key, DDS_BuiltinTopicKey_t) ? key : nullptr;
}

void DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_key(void *key) { ZUVOsapiHeap_freeStructure(key); }

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                           const char *type_name) {
    // A missing participant gives the general error code, the same one used when the plug-in
    // cannot be created, so callers cannot tell the two apart.
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    // The plug-in object lives for the length of this call: it is created, offered to the
    // participant and deleted again.
    PRESTypePlugin *plugin = DDS_SubscriptionBuiltinTopicDataPlugin_new();
    if (plugin == nullptr) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t result = DDS_DomainParticipant_register_type(participant, type_name, plugin, nullptr);
    // Deleted whether or not registration succeeded, with the result saved beforehand so that it
    // can still be returned.
    DDS_SubscriptionBuiltinTopicDataPlugin_delete(plugin);
    return result;
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                             const char *type_name) {
    if (participant == nullptr) return DDS_RETCODE_ERROR;
    return DDS_DomainParticipant_unregister_type(participant, type_name);
}

// Empty because this type support keeps no state of its own between calls.
void DDS_SubscriptionBuiltinTopicDataTypeSupport_finalize(void) {}

const char *DDS_SubscriptionBuiltinTopicDataTypeSupport_get_type_name(void) { return DDS_SUBSCRIPTION_TYPE_NAME; }

// Callers have to be ready for null, since this type has no type code to describe it.
DDS_TypeCode *DDS_SubscriptionBuiltinTopicDataTypeSupport_get_typecode(void) { return nullptr; }

// The create calls of the type support all end in the plug-in support's create_data, so the flag
// and the allocation parameters of the next two change nothing.
SubscriptionData *DDS_SubscriptionBuiltinTopicDataTypeSupport_create_data(void) {
    return DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data();
}

SubscriptionData *DDS_SubscriptionBuiltinTopicDataTypeSupport_create_data_ex(DDS_Boolean) {
    return DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data();
}

SubscriptionData *DDS_SubscriptionBuiltinTopicDataTypeSupport_create_data_w_params(const DDS_TypeAllocationParams_t *) {
    return DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data();
}

// Returns OK for a null sample as well, because destroy_data ignores null and has no result to
// pass on.
DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_delete_data(SubscriptionData *sample) {
    DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data(sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_delete_data_ex(SubscriptionData *sample, DDS_Boolean) {
    return DDS_SubscriptionBuiltinTopicDataTypeSupport_delete_data(sample);
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_delete_data_w_params(
    SubscriptionData *sample, const DDS_TypeDeallocationParams_t *) {
    return DDS_SubscriptionBuiltinTopicDataTypeSupport_delete_data(sample);
}

// Initialization answers with a boolean, while this interface answers with a return code;
// qolv::gen::result converts between them. The next two variants drop their extra argument.
DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_initialize_data(SubscriptionData *sample) {
    return qolv::gen::result(DDS_SubscriptionBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_initialize_data_ex(SubscriptionData *sample, DDS_Boolean) {
    return qolv::gen::result(DDS_SubscriptionBuiltinTopicData_initialize(sample));
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_initialize_data_w_params(
    SubscriptionData *sample, const DDS_TypeAllocationParams_t *) {
    return qolv::gen::result(DDS_SubscriptionBuiltinTopicData_initialize(sample));
}

// Finalizing has no result, so the answer is OK even for a null sample, which the inner call
// merely reports.
DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_finalize_data(SubscriptionData *sample) {
    DDS_SubscriptionBuiltinTopicData_finalize(sample);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_finalize_data_ex(SubscriptionData *sample, DDS_Boolean) {
    return DDS_SubscriptionBuiltinTopicDataTypeSupport_finalize_data(sample);
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_finalize_data_w_params(
    SubscriptionData *sample, const DDS_TypeDeallocationParams_t *) {
    return DDS_SubscriptionBuiltinTopicDataTypeSupport_finalize_data(sample);
}

// A failed copy comes back through the converted result, and dst may then be partly overwritten,
// as described for the copy itself.
DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_copy_data(SubscriptionData *dst,
                                                                       const SubscriptionData *src) {
    return qolv::gen::result(DDS_SubscriptionBuiltinTopicData_copy(dst, src));
}

// Prints with no label and no indentation, so the sample is the outermost level and its members
// sit at level one.
void DDS_SubscriptionBuiltinTopicDataTypeSupport_print_data(const SubscriptionData *sample) {
    DDS_SubscriptionBuiltinTopicDataPluginSupport_print_data(sample, nullptr, 0);
}

// Refused before any argument is looked at, so the buffer and the length are left exactly as the
// caller passed them. The other serialization calls below behave alike.
DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer(char *, DDS_UnsignedLong *,
                                                                                          const SubscriptionData *) {
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_serialize_data_to_cdr_buffer_ex(char *, DDS_UnsignedLong *,
                                                                                             const SubscriptionData *,
                                                                                             DDS_Short) {
    return DDS_RETCODE_UNSUPPORTED;
}

DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_deserialize_data_from_cdr_buffer(SubscriptionData *,
                                                                                              const char *,
                                                                                              DDS_UnsignedLong) {
    return DDS_RETCODE_UNSUPPORTED;
}

// Text output to a buffer is refused too, so print_data is the way to see a sample as text.
DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicDataTypeSupport_data_to_string(SubscriptionData *, char *,
                                                                            DDS_UnsignedLong *,
                                                                            const DDS_PrintFormatProperty *) {
    return DDS_RETCODE_UNSUPPORTED;
}

}  // extern "C"

namespace {
// Ties the sequence's element handling to the value operations above, so a change in how a sample
// is initialized, copied or finalized applies to sequence elements as well.
DDS_SEQUENCE_STRUCT_TRAITS(SubscriptionDataTraits, DDS_SubscriptionBuiltinTopicData,
                           DDS_SubscriptionBuiltinTopicData_initialize, DDS_SubscriptionBuiltinTopicData_finalize,
                           DDS_SubscriptionBuiltinTopicData_copy, DDS_SubscriptionBuiltinTopicData_equals);
}  // namespace

// Needs the traits defined just before it, and the access helper and reader below need the
// sequence in turn, so this order has to stay.
DDS_SEQUENCE_DEFINE(DDS_SubscriptionBuiltinTopicDataSeq, SubscriptionDataTraits)

QOLV_TYPED_SEQUENCE_ACCESS(SubscriptionDataSeqAccess, DDS_SubscriptionBuiltinTopicDataSeq,
                           DDS_SubscriptionBuiltinTopicData);
// Defines the typed reader from the sample, its sequence and the type name. There is no writer to
// match, as applications receive these samples and do not publish them through this file's types.
QOLV_TYPED_DATAREADER_DEFINE(DDS_SubscriptionBuiltinTopicDataDataReader, DDS_SubscriptionBuiltinTopicData,
                             DDS_SubscriptionBuiltinTopicDataSeq, SubscriptionDataSeqAccess,
                             DDS_SubscriptionBuiltinTopicDataTYPENAME)
