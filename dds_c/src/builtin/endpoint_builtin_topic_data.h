// What the publication and subscription built-in topic samples share, one
// piece both call: the members both carry (keys, names, the QoS policies
// of either side, type, locators, vendor members and trust) are
// initialized, finalized, copied and compared here, each type's own members
// in its own file.  The members have the same names in both types, so the
// piece is a template over the sample type; what it logs names the calling
// type's method.
#ifndef DDS_C_BUILTIN_ENDPOINT_BUILTIN_TOPIC_DATA_H
#define DDS_C_BUILTIN_ENDPOINT_BUILTIN_TOPIC_DATA_H

#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typecode_compare.h"
#include "dds_c/dds_c_typecode_print.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/disc_builtin.h"
#include "runtime/log_private.h"

namespace qolv::builtin {

// The methods of a sample type its operations log under.
struct EndpointDataMethods {
    // These are bare pointers to text that is not copied here, so the strings must live as long as
    // the table does; string literals do. The helpers below take a single name, so the caller
    // passes the member that fits the running operation.
    const char *copy;
    const char *initialize;
    const char *equals;
};

// Logs and hands back false, so that a check can end its method with a single return statement.
// The two helpers below work the same way and differ only in the message.
inline bool endpointBadParameter(const char *method, const char *what) {
    DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, method, DDS_LOG_BAD_PARAMETER_s, what);
    return false;
}

inline bool endpointCopyFailed(const char *method, const char *member) {
    DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, method, DDS_LOG_COPY_FAILURE_s, member);
    return false;
}

// A difference is logged at exception level like a failure, so comparing samples that are expected
// to differ leaves a line in the log for each comparison.
inline bool endpointUnequal(const char *method, const char *member) {
    DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, method, DDS_LOG_COMPARE_UNEQUAL_s, member);
    return false;
}

// Gives a null name slot room for the longest entity name.
inline bool allocateEndpointName(char **slot, const char *method, const char *what) {
    // A slot that already has a buffer keeps it, so repeated initialization neither leaks nor
    // replaces it. The slot must therefore be null or a real buffer beforehand, never an unset
    // pointer.
    if (*slot != nullptr) return true;
    *slot = DDS_String_alloc(DISC_ENTITY_NAME_MAX_LENGTH);
    // The size asked for is the same constant that copyEndpointName checks against. The two must
    // stay equal, as the copy does not measure the buffer it writes to.
    if (*slot != nullptr) return true;
    // On this path the slot is still null, so finalization and a later attempt both see a sample
    // without that name.
    DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, method, ZUV_LOG_ANY_FAILURE_s, what);
    return false;
}

// Copies a name into the destination's existing buffer: the source must be
// present and fit that buffer's 255 characters.
inline bool copyEndpointName(char *dst, const char *src, const char *method, const char *what) {
    // The null tests come first because strlen must not run on a null source. A name of exactly
    // the maximum length passes, and one character more is refused rather than cut short.
    if (dst == nullptr || src == nullptr || std::strlen(src) > DISC_ENTITY_NAME_MAX_LENGTH) {
        return endpointBadParameter(method, what);
    }
    // The extra byte brings the terminator along: a name of 255 characters moves 256 bytes, an
    // empty name moves one. The old contents need no clearing, since the new terminator ends the
    // string.
    std::memcpy(dst, src, std::strlen(src) + 1);
    return true;
}

// Takes the address of the member so that it can be nulled after the delete. A second
// finalization, or a copy into the same sample, then finds nothing left to delete.
inline void deleteEndpointTypeCode(DDS_TypeCode **typeCode) {
    if (*typeCode == nullptr) return;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), *typeCode, &ex);
    *typeCode = nullptr;
}

// The counterpart for the type object, which is deleted directly instead of through a factory. It
// too leaves null behind, which copyEndpointTypes uses as its sign that no new object has been
// made.
inline void deleteEndpointTypeObject(DDS_TypeObject **type) {
    if (*type == nullptr) return;
    DDS_TypeObject_delete(*type);
    *type = nullptr;
}

// A type code is optional in a sample, so null is an ordinary value here: two nulls are equal, and
// a null against a type code is unequal. Only two real type codes reach the library's comparison.
inline bool endpointTypeCodesEqual(const DDS_TypeCode *l, const DDS_TypeCode *r) {
    if (l == nullptr && r == nullptr) return true;
    if (l == nullptr || r == nullptr) return false;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_equal(l, r, &ex) != DDS_BOOLEAN_FALSE;
}

// Follows the same null rules as the type code comparison above, so that a sample without a type
// object equals another without one.
inline bool endpointTypeObjectsEqual(const DDS_TypeObject *l, const DDS_TypeObject *r) {
    if (l == nullptr && r == nullptr) return true;
    if (l == nullptr || r == nullptr) return false;
    return DDS_TypeObject_equal(l, r) != DDS_BOOLEAN_FALSE;
}

// ---- Initialization and finalization ----------------------------------------------------

// The shared members at their defaults, in a sample zeroed by the caller.
template <class T>
void initializeEndpointMembers(T *self) {
    // Members not set in this method rely on the caller's zeroing: the names, type code and type
    // object must be null, because allocateEndpointNames and the delete helpers decide by that.
    // Versions, vendor id, flags and trust masks likewise stay zero.
    DDS_BuiltinTopicKey_initializeI(&self->key);
    DDS_BuiltinTopicKey_initializeI(&self->participant_key);
    DDS_DurabilityQosPolicy_get_default(&self->durability);
    // An infinite period means that no deadline is asked for. Leaving the zeroed period in place
    // would state a deadline of zero instead.
    self->deadline.period = DDS_DURATION_INFINITE;
    self->latency_budget.duration = {0, 0};
    DDS_LivelinessQosPolicy_get_default(&self->liveliness);
    DDS_ReliabilityQosPolicy_get_default(&self->reliability);
    DDS_OwnershipQosPolicy_get_default(&self->ownership);
    DDS_DestinationOrderQosPolicy_get_default(&self->destination_order);
    // Policies that hold a sequence are initialized rather than assigned, so that their copy and
    // finalize functions later meet a valid, empty sequence. Each one initialized here has its
    // counterpart in finalizeEndpointMembers.
    DDS_UserDataQosPolicy_initialize(&self->user_data);
    DDS_PresentationQosPolicy_get_default(&self->presentation);
    DDS_PartitionQosPolicy_initialize(&self->partition);
    DDS_TopicDataQosPolicy_initialize(&self->topic_data);
    DDS_GroupDataQosPolicy_initialize(&self->group_data);
    DDS_DataRepresentationQosPolicy_initialize(&self->representation);
    DDS_TagSeq_initialize(&self->data_tags.tags);
    DDS_PropertyQosPolicy_initialize(&self->property);
    DDS_LocatorSeq_initialize(&self->unicast_locators);
    // Set explicitly to the named constant for "no GUID", so that the default does not depend on
    // how the caller prepared the memory.
    self->virtual_guid = DDS_GUID_UNKNOWN;
    DDS_ServiceQosPolicy_get_default(&self->service);
}

// Room for the longest topic and type names where the sample has none.
template <class T>
bool allocateEndpointNames(T *self, const char *method) {
    // The second name is tried only when the first has its buffer. If the type name fails, the
    // topic name buffer stays in the sample and is released by finalizeEndpointMembers, so a
    // caller that gives up must still finalize.
    return allocateEndpointName(&self->topic_name, method, "topic_name") &&
           allocateEndpointName(&self->type_name, method, "type_name");
}

// Releases just the members that own memory; keys, plain policies, versions and trust masks keep
// their values. A member added to the samples that owns memory needs a release here as well as an
// initialization and a copy.
template <class T>
void finalizeEndpointMembers(T *self) {
    DDS_String_free(self->topic_name);
    DDS_String_free(self->type_name);
    // Nulled so that the freed buffers are not used again and allocateEndpointNames would allocate
    // new ones if the sample were initialized once more.
    self->topic_name = nullptr;
    self->type_name = nullptr;
    DDS_DurabilityQosPolicy_finalize(&self->durability);
    DDS_UserDataQosPolicy_finalize(&self->user_data);
    DDS_PartitionQosPolicy_finalize(&self->partition);
    DDS_TopicDataQosPolicy_finalize(&self->topic_data);
    DDS_GroupDataQosPolicy_finalize(&self->group_data);
    deleteEndpointTypeCode(&self->type_code);
    deleteEndpointTypeObject(&self->type);
    DDS_TagSeq_finalize(&self->data_tags.tags);
    DDS_PropertyQosPolicy_finalize(&self->property);
    DDS_LocatorSeq_finalize(&self->unicast_locators);
    DDS_DataRepresentationQosPolicy_finalize(&self->representation);
}

// ---- Copy ----------------------------------------------------------------------------------

template <class T>
void copyEndpointPlainMembers(T *self, const T *src) {
    // Nothing in this method can fail, so it returns nothing. Plain assignment is right here
    // because finalizeEndpointMembers releases none of these members. If one of them came to own
    // memory, both samples would point to the same block, and it would have to move to a copy that
    // can fail.
    DDS_BuiltinTopicKey_copy(&self->key, &src->key);
    DDS_BuiltinTopicKey_copy(&self->participant_key, &src->participant_key);
    self->deadline = src->deadline;
    self->latency_budget = src->latency_budget;
    self->liveliness = src->liveliness;
    self->reliability = src->reliability;
    self->ownership = src->ownership;
    self->destination_order = src->destination_order;
    self->presentation = src->presentation;
    self->service = src->service;
    self->rtps_protocol_version = src->rtps_protocol_version;
    self->rtps_vendor_id = src->rtps_vendor_id;
    self->disable_positive_acks = src->disable_positive_acks;
    self->is_incompatible = src->is_incompatible;
    DDS_GUID_copy(&self->virtual_guid, &src->virtual_guid);
    DDS_ProductVersion_copyI(&self->product_version, &src->product_version);
    self->trust_protection_info = src->trust_protection_info;
    self->trust_algorithm_info = src->trust_algorithm_info;
}

// Copies the partition, the durability and the three opaque data policies, each through its own
// copy function, since these are the policies that finalization has to release. A null return
// means failure and ends the method, with the policies before it already replaced.
template <class T>
bool copyEndpointOctetPolicies(T *self, const T *src, const char *method) {
    if (DDS_PartitionQosPolicy_copy(&self->partition, &src->partition) == nullptr) {
        return endpointCopyFailed(method, "partition");
    }
    if (DDS_DurabilityQosPolicy_copy(&self->durability, &src->durability) == nullptr) {
        // Logged directly because this message uses another template than endpointCopyFailed; the
        // outcome for the caller is the same.
        DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, method, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "durability");
        return false;
    }
    if (DDS_UserDataQosPolicy_copy(&self->user_data, &src->user_data) == nullptr) {
        return endpointCopyFailed(method, "user_data");
    }
    if (DDS_TopicDataQosPolicy_copy(&self->topic_data, &src->topic_data) == nullptr) {
        return endpointCopyFailed(method, "topic_data");
    }
    if (DDS_GroupDataQosPolicy_copy(&self->group_data, &src->group_data) == nullptr) {
        return endpointCopyFailed(method, "group_data");
    }
    return true;
}

// The destination's type object is rebuilt from the source's type code, so
// a source with a type object and no type code cannot be copied.
template <class T>
bool copyEndpointTypes(T *self, const T *src, const char *method) {
    // The old type code goes first, whatever the source holds. When the source has none, the
    // destination therefore ends with null instead of keeping a type code from an earlier copy.
    deleteEndpointTypeCode(&self->type_code);
    if (src->type_code != nullptr) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        // A clone is needed because each sample deletes its own type code in finalization; sharing
        // the pointer would delete it twice.
        self->type_code = DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory_get_instance(), src->type_code, &ex);
        if (self->type_code == nullptr) {
            DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, method, DDS_LOG_GET_FAILURE_s, "clone typecode");
            return false;
        }
    }
    deleteEndpointTypeObject(&self->type);
    // A source without a type object is a complete copy at this point: the destination's own
    // object has just been deleted and its member is null.
    if (src->type == nullptr) return true;
    if (src->type_code != nullptr) self->type = DDS_TypeObject_create_from_typecode(src->type_code);
    // The member was nulled above, so this one test covers both ways to fail. With a type object
    // but no type code in the source, the creation is skipped, the member stays null and the copy
    // returns false, just as when the creation itself fails.
    if (self->type != nullptr) return true;
    DDSLog_exception(DDS_SUBMODULE_MASK_BUILTIN, method, ZUV_LOG_CREATION_FAILURE_s, "TypeObject from TypeCode");
    return false;
}

// The remaining members that own sequences, with the same null-means-failure rule as
// copyEndpointOctetPolicies. The tags are copied as the bare sequence inside the policy, the same
// level at which they are initialized and finalized.
template <class T>
bool copyEndpointSequencePolicies(T *self, const T *src, const char *method) {
    if (DDS_PropertyQosPolicy_copy(&self->property, &src->property) == nullptr) {
        return endpointCopyFailed(method, "property");
    }
    if (DDS_TagSeq_copy(&self->data_tags.tags, &src->data_tags.tags) == nullptr) {
        return endpointCopyFailed(method, "data_tags");
    }
    if (DDS_LocatorSeq_copy(&self->unicast_locators, &src->unicast_locators) == nullptr) {
        return endpointCopyFailed(method, "unicast_locators");
    }
    if (DDS_DataRepresentationQosPolicy_copy(&self->representation, &src->representation) == nullptr) {
        return endpointCopyFailed(method, "representation");
    }
    return true;
}

// The shared members into the destination, whose name buffers exist.
template <class T>
bool copyEndpointMembers(T *self, const T *src, const char *method) {
    // The copy is not undone on failure. If the source has no topic name, for example, the keys
    // and plain policies are already the new ones while the names, partition and types are still
    // the old ones. A caller that gets false must not use the destination as a sample, only
    // finalize it or copy into it again.
    copyEndpointPlainMembers(self, src);
    if (!copyEndpointName(self->topic_name, src->topic_name, method, "topic_name")) return false;
    if (!copyEndpointName(self->type_name, src->type_name, method, "type_name")) return false;
    // The chain stops at the first group that fails, so the log names one member and the later
    // groups keep their former contents.
    return copyEndpointOctetPolicies(self, src, method) && copyEndpointTypes(self, src, method) &&
           copyEndpointSequencePolicies(self, src, method);
}

// ---- Equality ------------------------------------------------------------------------------

template <class T>
bool endpointIdentityAndQosEqual(const T *l, const T *r, const char *method) {
    // The keys are compared first, so two samples of different endpoints are told apart before any
    // policy is looked at. Each test returns at once, which keeps the log to one line per
    // comparison.
    if (!DDS_BuiltinTopicKey_equals(&l->key, &r->key)) return endpointUnequal(method, "key");
    if (!DDS_BuiltinTopicKey_equals(&l->participant_key, &r->participant_key)) {
        return endpointUnequal(method, "participant_key");
    }
    if (!DDS_String_equals(l->topic_name, r->topic_name)) return endpointUnequal(method, "topic_name");
    if (!DDS_String_equals(l->type_name, r->type_name)) return endpointUnequal(method, "type_name");
    if (!DDS_DurabilityQosPolicy_equals(&l->durability, &r->durability)) return endpointUnequal(method, "durability");
    if (!DDS_DeadlineQosPolicy_equals(&l->deadline, &r->deadline)) return endpointUnequal(method, "deadline");
    // The compare function orders two durations and gives 0 when they are equal, unlike the equals
    // functions around it, which give true. Hence the test against 0 here and the negation
    // elsewhere.
    if (DDS_Duration_compare(&l->latency_budget.duration, &r->latency_budget.duration) != 0) {
        return endpointUnequal(method, "latency_budget");
    }
    if (!DDS_LivelinessQosPolicy_equals(&l->liveliness, &r->liveliness)) return endpointUnequal(method, "liveliness");
    if (!DDS_ReliabilityQosPolicy_equals(&l->reliability, &r->reliability)) {
        return endpointUnequal(method, "reliability");
    }
    if (!DDS_OwnershipQosPolicy_equals(&l->ownership, &r->ownership)) return endpointUnequal(method, "ownership");
    if (!DDS_DestinationOrderQosPolicy_equals(&l->destination_order, &r->destination_order)) {
        return endpointUnequal(method, "destination_order");
    }
    if (!DDS_UserDataQosPolicy_equals(&l->user_data, &r->user_data)) return endpointUnequal(method, "user_data");
    if (!DDS_PresentationQosPolicy_equals(&l->presentation, &r->presentation)) {
        return endpointUnequal(method, "presentation");
    }
    return true;
}

// Compares the members that describe the group, the type and the variable-length policies. It runs
// only after endpointIdentityAndQosEqual has found no difference.
template <class T>
bool endpointGroupAndTypeEqual(const T *l, const T *r, const char *method) {
    if (!DDS_PartitionQosPolicy_equals(&l->partition, &r->partition)) return endpointUnequal(method, "partition");
    if (!DDS_TopicDataQosPolicy_equals(&l->topic_data, &r->topic_data)) return endpointUnequal(method, "topic_data");
    if (!DDS_GroupDataQosPolicy_equals(&l->group_data, &r->group_data)) return endpointUnequal(method, "group_data");
    if (!endpointTypeCodesEqual(l->type_code, r->type_code)) return endpointUnequal(method, "type_code");
    // The objects are compared by content and not by address: a copied sample has a type object of
    // its own, built from the type code, so an address test would call every such copy different.
    if (!endpointTypeObjectsEqual(l->type, r->type)) return endpointUnequal(method, "type");
    if (!DDS_PropertyQosPolicy_equals(&l->property, &r->property, DDS_BOOLEAN_FALSE)) {
        return endpointUnequal(method, "property");
    }
    if (!DDS_DataTagQosPolicy_equals(&l->data_tags, &r->data_tags)) return endpointUnequal(method, "data tags");
    if (!DDS_LocatorSeq_equals(&l->unicast_locators, &r->unicast_locators)) {
        return endpointUnequal(method, "unicast_locators");
    }
    if (!DDS_DataRepresentationQosPolicy_equals(&l->representation, &r->representation)) {
        return endpointUnequal(method, "representation");
    }
    return true;
}

// Holds the last group of comparisons, all on members of fixed size. The structures are compared
// field by field, so a field added to one of them takes no part in equality until it is added
// here.
template <class T>
bool endpointVendorAndTrustEqual(const T *l, const T *r, const char *method) {
    if (!DDS_GUID_equals(&l->virtual_guid, &r->virtual_guid)) return endpointUnequal(method, "virtual_guid");
    if (!DDS_ServiceQosPolicy_equals(&l->service, &r->service)) return endpointUnequal(method, "service");
    if (l->rtps_protocol_version.major != r->rtps_protocol_version.major ||
        l->rtps_protocol_version.minor != r->rtps_protocol_version.minor) {
        return endpointUnequal(method, "rtps_protocol_version");
    }
    // The vendor id is an array of two octets, so memcmp over 2 bytes covers it whole, and {1, 2}
    // differs from {1, 3}.
    if (std::memcmp(l->rtps_vendor_id.vendorId, r->rtps_vendor_id.vendorId, 2) != 0) {
        return endpointUnequal(method, "rtps_vendor_id");
    }
    if (DDS_ProductVersion_compare(&l->product_version, &r->product_version) != 0) {
        return endpointUnequal(method, "product_version");
    }
    if (l->disable_positive_acks != r->disable_positive_acks) return endpointUnequal(method, "disable_positive_acks");
    if (l->is_incompatible != r->is_incompatible) return endpointUnequal(method, "is_incompatible");
    // Both masks have to match bit for bit: 0x1 against 0x3 is unequal even though one contains
    // the other. This is a test of sameness, not of whether two endpoints are compatible.
    if (l->trust_protection_info.bitmask != r->trust_protection_info.bitmask ||
        l->trust_protection_info.plugin_bitmask != r->trust_protection_info.plugin_bitmask) {
        return endpointUnequal(method, "trust_protection_info");
    }
    if (l->trust_algorithm_info.supported_mask != r->trust_algorithm_info.supported_mask ||
        l->trust_algorithm_info.required_mask != r->trust_algorithm_info.required_mask) {
        return endpointUnequal(method, "trust_algorithm_info");
    }
    return true;
}

// Whether the shared members are equal; the first that differs is logged.
template <class T>
bool endpointMembersEqual(const T *l, const T *r, const char *method) {
    // Short-circuiting keeps the promise of one logged member: samples that differ in both
    // partition and product_version log only the partition, because the third group is never run.
    return endpointIdentityAndQosEqual(l, r, method) && endpointGroupAndTypeEqual(l, r, method) &&
           endpointVendorAndTrustEqual(l, r, method);
}

// ---- Printing ------------------------------------------------------------------------------

inline void printEndpointOctetCount(const DDS_OctetSeq *value, const char *name, DDS_UnsignedLong indent) {
    // Prints the length only, since the content is opaque application data: twelve octets give
    // "group_data: 12 octets".
    ZUVCdrType_printIndent(indent);
    std::printf("%s: %d octets\n", name, static_cast<int>(DDS_OctetSeq_get_length(value)));
}

// A sample need not have a type code, so null is printed as a line of its own and the IDL printer
// is called only with a real one.
inline void printEndpointTypeCode(const DDS_TypeCode *typeCode, DDS_UnsignedLong indent) {
    if (typeCode == nullptr) {
        ZUVCdrType_printIndent(indent);
        std::printf("type_code: NULL\n");
        return;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_print_IDL(typeCode, indent, &ex);
}

inline void printEndpointPresentation(const DDS_PresentationQosPolicy *value, DDS_UnsignedLong indent) {
    // The preamble reports whether there is a value to go on with; when it returns false, no
    // member is read.
    if (!ZUVCdrType_printPreamble(value, "presentation", indent)) return;
    // The scope is an enumeration printed through the integer printer, so the output shows its
    // number and not its name. Members stand one indent step deeper than the policy's own line.
    ZUVCdrType_printLong(&value->access_scope, "access_scope", indent + 1);
    ZUVCdrType_printBoolean(&value->coherent_access, "coherent_access", indent + 1);
    ZUVCdrType_printBoolean(&value->ordered_access, "ordered_access", indent + 1);
}

// The shared members from the group data on, in the order both types
// print them: group data, type code, properties, tags and unicast locators.
template <class T>
void printEndpointGroupAndType(const T *sample, DDS_UnsignedLong in) {
    printEndpointOctetCount(&sample->group_data.value, "group_data", in);
    printEndpointTypeCode(sample->type_code, in);
    DDS_PropertyQosPolicyPlugin_print(&sample->property, "property", in);
    // The printer takes an address, so the length needs a local variable. Only the number of tags
    // is printed, not their names or values.
    const DDS_Long tagCount = DDS_TagSeq_get_length(&sample->data_tags.tags);
    ZUVCdrType_printLong(&tagCount, "data_tags", in);
    DDS_LocatorSeqPlugin_print(&sample->unicast_locators, "unicast_locators", in);
}

// The vendor members, as both types print them.
template <class T>
void printEndpointVendorMembers(const T *sample, DDS_UnsignedLong in) {
    // The GUID is printed as 16 elements of one byte each, which is why the octet printer is
    // passed along.
    ZUVCdrType_printArray(sample->virtual_guid.value, 16, 1, ZUVCdrType_printOctet, "virtual guid", in);
    DDS_ProtocolVersion_tPlugin_print(&sample->rtps_protocol_version, "rtps_protocol_version", in);
    DDS_VendorId_tPlugin_print(&sample->rtps_vendor_id, "rtps_vendor_id", in);
    DDS_ProductVersion_tPlugin_print(&sample->product_version, "product_version", in);
}

}  // namespace qolv::builtin

#endif
