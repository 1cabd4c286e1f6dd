// Publication and subscription discovery data converted both ways without
// buffer pools, for discovery plug-ins the application installs: the
// forward direction fills a sample from the core's record of a local
// endpoint with heap buffers of exactly the size needed (the allocating
// conversions of the built-in samples), the reverse direction fills a
// core record from a sample a plug-in asserts.  Each direction has a
// release that frees exactly what it attached.
#include <cstring>
#include <initializer_list>

#include "builtin/builtin_failure_log.h"
#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_builtin_nopool_transforms.h"
#include "dds_c/dds_c_builtin_topic_key.h"
#include "dds_c/dds_c_locator_filter.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_qos.h"
#include "runtime/log_private.h"

// Moves endpoint discovery data between built-in topic samples and core records, with one set of
// templates serving writers and readers through the traits structs PublicationKind and
// SubscriptionKind. Forward, transformForward sets keys and names, lets the core's copy fill most
// members, then lends the partition and clones the type code. In reverse, reversePublication and
// reverseSubscription first clear the record's list pointers, then run shared helpers that either
// point into the sample or allocate on the heap. A failed reverse releases its own allocations
// before returning false, while a failed forward leaves the filled members for the matching free
// function.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

// The longest topic, type, entity or role name accepted, in characters without the terminator;
// reverse heap buffers for entity names are allocated at this size.
constexpr size_t kNameMax = DISC_ENTITY_NAME_MAX_LENGTH;

// What differs between the two kinds of endpoint.
struct PublicationKind {
    using Data = DDS_PublicationBuiltinTopicData;
    using Parameters = DISCPublicationParameters;
    using Record = DISCPublicationDiscoveryData;
    // These texts reach the log as the method name, so they have to match the exported functions
    // at the end of the code.
    static constexpr const char *kForward = "DDS_PublicationBuiltinTopicDataTransform_NoPool";
    static constexpr const char *kReverse = "DDS_PublicationBuiltinTopicDataReverseTransform_NoPool";
    static constexpr const char *kNameTooLong = "publication name exceeds max length";
    static constexpr const char *kRoleTooLong = "publication roleName exceeds max length";
    // The reverse direction reports the sample's spelling, role_name, where the forward direction
    // reports the core's, roleName.
    static constexpr const char *kReverseRoleTooLong = "publication role_name exceeds max length";
    static constexpr const char *kNameWord = "publication name";
    static constexpr const char *kRoleWord = "publication roleName";
    // Two overloads are needed: releaseForward frees and nulls the names through the mutable one,
    // reverseEntityNames only reads through the const one.
    static DDS_EntityNameQosPolicy &names(Data *s) { return s->publication_name; }
    static const DDS_EntityNameQosPolicy &names(const Data *s) { return s->publication_name; }
    // Gives the templates one name for the kind's own copy function, so transformForward needs no
    // branch on the kind of endpoint.
    static DDS_ReturnCode_t copyFromCore(Data *s, const Parameters *p) {
        return DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI(s, p);
    }
};

// Has to offer the same member names as PublicationKind, because the templates use whichever
// struct they are given as K; a member added to one and used in a shared template is needed in the
// other too.
struct SubscriptionKind {
    using Data = DDS_SubscriptionBuiltinTopicData;
    using Parameters = DISCSubscriptionParameters;
    using Record = DISCSubscriptionDiscoveryData;
    static constexpr const char *kForward = "DDS_SubscriptionBuiltinTopicDataTransform_NoPool";
    static constexpr const char *kReverse = "DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool";
    static constexpr const char *kNameTooLong = "subscription name exceeds max length";
    static constexpr const char *kRoleTooLong = "subscription roleName exceeds max length";
    static constexpr const char *kReverseRoleTooLong = "subscription role_name exceeds max length";
    static constexpr const char *kNameWord = "subscription name";
    static constexpr const char *kRoleWord = "subscription roleName";
    static DDS_EntityNameQosPolicy &names(Data *s) { return s->subscription_name; }
    static const DDS_EntityNameQosPolicy &names(const Data *s) { return s->subscription_name; }
    static DDS_ReturnCode_t copyFromCore(Data *s, const Parameters *p) {
        return DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI(s, p);
    }
};

// Like setFailed and outOfResources below, it returns false on every path, so a caller can log and
// fail in a single return statement.
bool logFailure(const char *method, const char *text) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, text);
    return false;
}

bool setFailed(const char *method, const char *member) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, member);
    return false;
}

// Logged as a warning, unlike the two helpers above, which log an exception; the caller still
// fails in the same way.
bool outOfResources(const char *method, const char *word) {
    DDSLog_warn(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, word);
    return false;
}

// A null name counts as not too long, so callers that need a name test for null separately. A name
// of exactly kNameMax characters passes; one more is refused.
bool tooLong(const char *name) { return name != nullptr && std::strlen(name) > kNameMax; }

// Takes the address of the pointer so that it can be nulled after deletion, which makes a repeated
// release find nothing to delete. The exception code is required by the factory call and is not
// examined.
void deleteTypeCode(DDS_TypeCode **tc) {
    if (*tc == nullptr) return;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), *tc, &ex);
    *tc = nullptr;
}

// The exception code is dropped, so a null result is the only sign of failure and callers must
// test for it. The clone belongs to the caller and goes back through deleteTypeCode.
DDS_TypeCode *cloneTypeCode(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCodeFactory_clone_tc(DDS_TypeCodeFactory_get_instance(), tc, &ex);
}

// ---- Forward ---------------------------------------------------------------------------------

template <class K>
bool copyNames(typename K::Data *sample, const typename K::Parameters &p) {
    // The sample must arrive with both name buffers in place, as this transform copies into them
    // and allocates neither; releaseForward accordingly leaves them alone.
    if (sample->topic_name == nullptr) return logFailure(K::kForward, "NULL topic name");
    if (sample->type_name == nullptr) return logFailure(K::kForward, "NULL type name");
    if (!qolv::builtin::copyNameIntoBuffer(sample->topic_name, p.topicName) ||
        !qolv::builtin::copyNameIntoBuffer(sample->type_name, p.typeName)) {
        return qolv::builtin::getFailed(K::kForward, "topic or type name");
    }
    // The entity and role names are only measured here, not copied. Checking them before
    // copyFromCore runs stops the transform before the core's members are converted.
    if (tooLong(p.name)) return logFailure(K::kForward, K::kNameTooLong);
    if (tooLong(p.roleName)) return logFailure(K::kForward, K::kRoleTooLong);
    return true;
}

// The names split in place in one heap string, the sequence lent a heap
// array of one pointer per name (an empty name after a trailing comma
// counts).
template <class K>
bool lendPartition(typename K::Data *sample, const typename K::Parameters &p) {
    // A sequence can take a loan only when it holds no memory of its own, so any earlier buffer is
    // dropped first. This also leaves the sequence empty when the record has no partition.
    DDS_StringSeq_set_maximum(&sample->partition.name, 0);
    if (p.partitionLength == 0 || p.partition[0] == '\0') return true;
    // The search for the terminator is bounded by the size of the core's buffer. A result equal to
    // that size means no terminator was found, and the text is refused rather than read past its
    // end.
    const size_t length = strnlen(p.partition, DISC_PARTITION_BUFFER_SIZE);
    if (length == DISC_PARTITION_BUFFER_SIZE) return qolv::builtin::getFailed(K::kForward, "partition");
    DDS_Long count = 1;
    // One pointer is needed per name, which is one more than the number of commas. For "A,B," the
    // two commas give a count of 3, the last name being empty, and the length of 4 gives a string
    // buffer of 5 bytes with its terminator.
    for (size_t i = 0; i < length; ++i) count += p.partition[i] == ',' ? 1 : 0;
    char **pointers = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&pointers, count, char *)) return outOfResources(K::kForward, "partition string");
    char *buffer = nullptr;
    // The pointer array already exists at this point and nothing refers to it yet, so it has to be
    // freed here if the string allocation fails.
    if (!ZUVOsapiHeap_allocateString(&buffer, length)) {
        ZUVOsapiHeap_freeArray(pointers);
        return outOfResources(K::kForward, "partition string buffer");
    }
    // The view wraps the record's own text without copying it; the cast is there because the
    // policy's field is not const.
    PRESPartitionQosPolicy view{const_cast<char *>(p.partition), DISC_PARTITION_BUFFER_SIZE,
                                static_cast<uint32_t>(length)};
    if (DDS_PartitionQosPolicy_from_presentation_policy_w_loansI(&sample->partition, &view, pointers, count, buffer,
                                                                 static_cast<DDS_UnsignedLong>(length + 1)) != 0) {
        // The conversion can fail before or after the loan took hold, and ownership tells which.
        // The loan must be undone before the two blocks are freed, or the sequence would keep
        // pointing at released memory.
        if (!DDS_StringSeq_has_ownership(&sample->partition.name)) DDS_StringSeq_unloan(&sample->partition.name);
        ZUVOsapiHeap_freeString(buffer);
        ZUVOsapiHeap_freeArray(pointers);
        return qolv::builtin::getFailed(K::kForward, "partition");
    }
    // On success neither block is freed: both now hang from the sequence, and releasePartition
    // recovers them from there.
    return true;
}

// The lent partition goes back to the heap.
template <class K>
void releasePartition(typename K::Data *sample) {
    DDS_StringSeq *names = &sample->partition.name;
    // A sequence that owns its memory carries no loan, as after an empty partition or a failed
    // lendPartition, so dropping its own buffer is enough.
    if (DDS_StringSeq_has_ownership(names)) {
        DDS_StringSeq_set_maximum(names, 0);
        return;
    }
    char **pointers = DDS_StringSeq_get_contiguous_bufferI(names);
    // Both addresses must be read before the unloan, which detaches them from the sequence. The
    // first name begins at the start of the shared string, so pointers[0] is the address of the
    // whole block; the other names lie inside it and must not be freed one by one.
    char *buffer = pointers != nullptr && DDS_StringSeq_get_length(names) > 0 ? pointers[0] : nullptr;
    DDS_StringSeq_unloan(names);
    ZUVOsapiHeap_freeString(buffer);
    ZUVOsapiHeap_freeArray(pointers);
}

// Runs the steps in order and stops at the first failure without undoing earlier ones; the sample
// then still holds what was attached, which the release functions take off.
template <class K>
bool transformForward(typename K::Data *sample, const typename K::Record &record) {
    const typename K::Parameters &p = *record.parameters;
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->key, &record.guid);
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->participant_key, &record.participantGuid);
    if (!copyNames<K>(sample, p)) return false;
    if (K::copyFromCore(sample, &p) != DDS_RETCODE_OK) return logFailure(K::kForward, "transform members");
    if (!lendPartition<K>(sample, p)) return false;
    // A record without a type code is no error: the transform ends in success and
    // sample->type_code is left untouched.
    if (p.typeCode == nullptr) return true;
    // The sample gets a clone because releaseForward deletes sample->type_code; sharing the
    // pointer would delete the core's own type code.
    sample->type_code = cloneTypeCode(p.typeCode);
    return sample->type_code != nullptr || qolv::builtin::getFailed(K::kForward, "clone typecode");
}

// The members the transform filled on the heap go; the sample stays
// valid for its finalize.
template <class K>
void releaseForward(typename K::Data *sample) {
    // Setting the maximum to zero makes a sequence give up its memory while staying a usable empty
    // sequence, which the later finalize of the sample relies on.
    DDS_OctetSeq_set_maximum(&sample->user_data.value, 0);
    DDS_OctetSeq_set_maximum(&sample->topic_data.value, 0);
    DDS_OctetSeq_set_maximum(&sample->group_data.value, 0);
    // The partition needs its own routine, since its memory may be lent rather than owned by the
    // sequence.
    releasePartition<K>(sample);
    deleteTypeCode(&sample->type_code);
    DDS_TypeObject_delete(sample->type);
    // Nulled after deletion, as are the names below, so that the sample's finalize or a second
    // release does not meet a stale pointer.
    sample->type = nullptr;
    DDS_PropertySeq_set_maximum(&sample->property.value, 0);
    DDS_TagSeq_set_maximum(&sample->data_tags.tags, 0);
    DDS_LocatorSeq_set_maximum(&sample->unicast_locators, 0);
    DDS_EntityNameQosPolicy &names = K::names(sample);
    DDS_String_free(names.name);
    DDS_String_free(names.role_name);
    names.name = nullptr;
    names.role_name = nullptr;
}

// ---- Reverse ---------------------------------------------------------------------------------

template <class K>
bool reverseNames(const typename K::Data *sample, typename K::Parameters *p) {
    // The record must bring its own topic and type buffers with room for kNameMax characters and a
    // terminator; they are written in place and the release does not free them.
    if (p->topicName == nullptr) return logFailure(K::kReverse, "NULL topic name");
    if (p->typeName == nullptr) return logFailure(K::kReverse, "NULL type name");
    // Both lengths are checked before either copy, so the unbounded strcpy calls below stay within
    // kNameMax characters and a failure leaves neither name half replaced.
    if (sample->topic_name == nullptr || sample->type_name == nullptr || tooLong(sample->topic_name) ||
        tooLong(sample->type_name)) {
        return setFailed(K::kReverse, "topic or type name");
    }
    std::strcpy(p->topicName, sample->topic_name);
    std::strcpy(p->typeName, sample->type_name);
    return true;
}

// The slot must be null or a heap string with room for kNameMax characters, because an existing
// buffer is written as it is and releaseReverseShared later frees it. A null name is optional data
// and succeeds without touching the slot.
template <class K>
bool reverseEntityName(char **slot, const char *name, const char *tooLongText, const char *word) {
    if (name == nullptr) return true;
    if (tooLong(name)) return logFailure(K::kReverse, tooLongText);
    // Allocated at the full kNameMax rather than the length of this name, so that a later, longer
    // name still fits when the slot is reused.
    if (*slot == nullptr && !ZUVOsapiHeap_allocateString(slot, kNameMax)) return outOfResources(K::kReverse, word);
    std::strcpy(*slot, name);
    return true;
}

// Fills a heap array with one entry per element, reading the elements through the callback so that
// this code does not depend on the sequence type. Only the array is allocated: name and value stay
// pointers into the sample, so the sample has to outlive the record's use of them. The count is
// set last, once each entry is filled.
bool reverseNamedValues(DISCProperty **list, int32_t *count, const DDS_Property_t *(*at)(const void *, DDS_Long),
                        const void *seq, DDS_Long n, const char *method, const char *word) {
    *count = 0;
    *list = nullptr;
    // An empty sequence succeeds with a null list and a count of zero, with no allocation.
    if (n <= 0) return true;
    if (!ZUVOsapiHeap_allocateArray(list, n, struct DISCProperty)) return setFailed(method, word);
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Property_t *from = at(seq, i);
        (*list)[i] = {from->name, from->value, from->propagate ? 1 : 0};
    }
    *count = n;
    return true;
}

// Adapter with the callback signature reverseNamedValues expects; the void pointer must be a
// DDS_PropertySeq.
const DDS_Property_t *propertyAt(const void *seq, DDS_Long i) {
    return DDS_PropertySeq_get_reference(static_cast<const DDS_PropertySeq *>(seq), i);
}

// A tag is a name and a value, propagated.
bool reverseTags(const DDS_TagSeq *tags, DISCProperty **list, int32_t *count, const char *method) {
    // Follows the same steps as reverseNamedValues but reads DDS_Tag, which carries no propagate
    // flag here; the record's flag is therefore the constant 1. The strings again remain the
    // sample's.
    const DDS_Long n = DDS_TagSeq_get_length(tags);
    *count = 0;
    *list = nullptr;
    if (n <= 0) return true;
    if (!ZUVOsapiHeap_allocateArray(list, n, struct DISCProperty)) return setFailed(method, "data tags");
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_Tag *from = DDS_TagSeq_get_reference(tags, i);
        (*list)[i] = {from->name, from->value, 1};
    }
    *count = n;
    return true;
}

template <class K>
bool reverseTypeAndLists(const typename K::Data *sample, typename K::Parameters *p) {
    p->typeCode = nullptr;
    p->typeObject = nullptr;
    // A sample carrying a type object is refused outright; type information passes in this
    // direction only as a type code.
    if (sample->type != nullptr) return logFailure(K::kReverse, "type object not supported in discovery plugins");
    if (sample->type_code != nullptr) {
        // Cloned so that the record's release can delete it without touching the sample's type
        // code.
        p->typeCode = cloneTypeCode(sample->type_code);
        if (p->typeCode == nullptr) return qolv::builtin::getFailed(K::kReverse, "clone typecode");
    }
    // If the tags fail after the properties succeeded, the property array stays attached to the
    // record and is freed by the release that follows a failed reverse transform.
    return reverseNamedValues(&p->property, &p->propertyCount, propertyAt, &sample->property.value,
                              DDS_PropertySeq_get_length(&sample->property.value), K::kReverse, "property") &&
           reverseTags(&sample->data_tags.tags, &p->dataTag, &p->dataTagCount, K::kReverse);
}

// Converts the policies that both kinds of endpoint carry. The first failing policy is logged by
// its member name and ends the conversion; the two durations have no result to check.
template <class K>
bool reverseSharedQos(const typename K::Data *sample, typename K::Parameters *p) {
    if (DDS_DurabilityQosPolicy_to_presentation_qos_policy(&sample->durability, &p->durability) != DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "durability");
    }
    DDS_Duration_to_ntp_time(&sample->deadline.period, &p->deadline);
    DDS_Duration_to_ntp_time(&sample->latency_budget.duration, &p->latencyBudget);
    if (DDS_LivelinessQosPolicy_to_presentation_qos_policy(&sample->liveliness, &p->liveliness) != DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "liveliness");
    }
    if (DDS_ReliabilityQosPolicy_to_presentation_qos_policy(&sample->reliability, &p->reliability) != DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "reliability");
    }
    if (DDS_OwnershipQosPolicy_to_presentation_qos_policy(&sample->ownership, &p->ownership) != DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "ownership");
    }
    if (DDS_DestinationOrderQosPolicy_to_presentation_qos_policy(&sample->destination_order, &p->destinationOrder) !=
        DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "destination_order");
    }
    if (DDS_PresentationQosPolicy_to_presentation_qos_policy(&sample->presentation, &p->presentation) !=
        DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "presentation");
    }
    return true;
}

// The octet members point at the sample's own octets.
template <class K>
void reverseOctets(const typename K::Data *sample, typename K::Parameters *p) {
    // No octet is copied, so the record is valid only while the sample keeps these buffers, and
    // the release must not free them.
    p->userDataLength = DDS_OctetSeq_get_length(&sample->user_data.value);
    p->userData = DDS_OctetSeq_get_contiguous_bufferI(&sample->user_data.value);
    p->topicDataLength = DDS_OctetSeq_get_length(&sample->topic_data.value);
    p->topicData = DDS_OctetSeq_get_contiguous_bufferI(&sample->topic_data.value);
    p->groupDataLength = DDS_OctetSeq_get_length(&sample->group_data.value);
    p->groupData = DDS_OctetSeq_get_contiguous_bufferI(&sample->group_data.value);
}

template <class K>
bool reversePartition(const typename K::Data *sample, typename K::Parameters *p) {
    // Emptied first, so a sample without partition names leaves an empty string and length zero
    // instead of the record's earlier text.
    p->partitionLength = 0;
    p->partition[0] = '\0';
    if (DDS_StringSeq_get_length(&sample->partition.name) < 1) return true;
    // The view lends the record's fixed partition buffer to the conversion, which writes the text
    // straight into it and reports its length through the view; that length must then be carried
    // back to the record by hand.
    PRESPartitionQosPolicy view{p->partition, DISC_PARTITION_BUFFER_SIZE, 0};
    if (DDS_PartitionQosPolicy_to_presentation_policy(&sample->partition, &view) != DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "partition");
    }
    p->partitionLength = view.length;
    return true;
}

// At most five representation identifiers, pointed at in the sample.
template <class K>
bool reverseRepresentation(const typename K::Data *sample, typename K::Parameters *p) {
    const DDS_Long n = DDS_DataRepresentationIdSeq_get_length(&sample->representation.value);
    // Five identifiers pass and six fail the whole transform; nothing is cut short. The null
    // pointer for an empty list keeps the record from referring to a buffer with no elements.
    if (n > 5) return setFailed(K::kReverse, "representation");
    p->dataRepresentationCount = n;
    p->dataRepresentation =
        n > 0 ? DDS_DataRepresentationIdSeq_get_contiguous_bufferI(&sample->representation.value) : nullptr;
    return true;
}

// No unicast locator of its own: the participant's apply.
template <class K>
bool reverseUnicast(const typename K::Data *sample, typename K::Parameters *p) {
    // The flag is worked out from the sample's list before conversion: zero locators give 1, one
    // or more give 0. The locators themselves are converted into the record's own array, bounded
    // by the maximum passed along.
    p->noOwnLocators = DDS_LocatorSeq_get_length(&sample->unicast_locators) == 0 ? 1 : 0;
    if (DDS_LocatorSeq_to_presentation_qos_policy(&sample->unicast_locators, &p->unicastLocators,
                                                  DISC_ENDPOINT_UNICAST_LOCATOR_MAX) != DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "unicast locator");
    }
    return true;
}

template <class K>
bool reverseVendor(const typename K::Data *sample, typename K::Parameters *p) {
    DDS_GUID_copy_to_pres_guid(&sample->virtual_guid, &p->virtualGuid);
    if (DDS_ServiceQosPolicy_to_presentation_service_kind(sample->service.kind, &p->serviceKind) != DDS_RETCODE_OK) {
        return qolv::builtin::getFailed(K::kReverse, "service");
    }
    // Major goes in the high byte and minor in the low one: version 2.3 becomes 2 * 256 + 3 = 515.
    p->protocolVersion =
        static_cast<uint16_t>(sample->rtps_protocol_version.major * 256 + sample->rtps_protocol_version.minor);
    p->vendorId = DDS_VendorId_tPlugin_to_presentation_valueI(&sample->rtps_vendor_id);
    DDS_ProductVersion_tPlugin_to_discoveryI(&p->productVersion, &sample->product_version);
    return true;
}

template <class K>
bool reverseEntityNames(const typename K::Data *sample, typename K::Parameters *p) {
    // The role name is handled only if the entity name succeeded. Both strings are copied to the
    // heap, unlike property and tag strings, which stay in the sample.
    const DDS_EntityNameQosPolicy &names = K::names(sample);
    return reverseEntityName<K>(&p->name, names.name, K::kNameTooLong, K::kNameWord) &&
           reverseEntityName<K>(&p->roleName, names.role_name, K::kReverseRoleTooLong, K::kRoleWord);
}

template <class K>
void reverseTrust(const typename K::Data *sample, typename K::Parameters *p) {
    // Filled by position, so the four values must stay in the order of the record's fields: the
    // two protection masks, then the supported and required algorithm masks.
    p->trustInfo = {sample->trust_protection_info.bitmask, sample->trust_protection_info.plugin_bitmask,
                    sample->trust_algorithm_info.supported_mask, sample->trust_algorithm_info.required_mask};
}

// The record's lists, type code and type object are the transform's from
// here on: a release frees exactly what it attached.
template <class K>
void takeOverLists(typename K::Parameters *p) {
    // Must run before any step that can fail, because a failure leads to releaseReverseShared,
    // which would otherwise free pointers the record held before the call. The old values are
    // dropped, not freed. The entity names are not cleared, since reverseEntityName may reuse
    // their buffers.
    p->typeCode = nullptr;
    p->typeObject = nullptr;
    p->property = nullptr;
    p->propertyCount = 0;
    p->dataTag = nullptr;
    p->dataTagCount = 0;
}

template <class K>
void releaseReverseShared(typename K::Parameters *p) {
    // The record holds the type code as const, but the one here is the transform's clone, hence
    // the cast for deletion. Nulling each pointer afterwards lets a second release find nothing.
    deleteTypeCode(const_cast<DDS_TypeCode **>(&p->typeCode));
    p->typeObject = nullptr;
    // Frees only the arrays; the names and values their entries point to belong to the sample.
    ZUVOsapiHeap_freeArray(p->property);
    ZUVOsapiHeap_freeArray(p->dataTag);
    ZUVOsapiHeap_freeString(p->name);
    ZUVOsapiHeap_freeString(p->roleName);
    p->property = nullptr;
    p->dataTag = nullptr;
    p->name = nullptr;
    p->roleName = nullptr;
    p->propertyCount = 0;
    p->dataTagCount = 0;
}

// ---- Publication specifics ----------------------------------------------------------------------

bool reversePublication(const DDS_PublicationBuiltinTopicData *sample, DISCPublicationDiscoveryData *record) {
    using K = PublicationKind;
    DISCPublicationParameters *p = record->parameters;
    // Comes first so that each failure return below leaves a record the release can handle.
    takeOverLists<K>(p);
    DDS_BuiltinTopicKey_to_mig_rtps_guidI(&sample->key, &record->guid);
    DDS_BuiltinTopicKey_to_mig_rtps_guidI(&sample->participant_key, &record->participantGuid);
    // Of the publisher's key the record keeps only the object id; the participant's guid is stored
    // separately above.
    p->publisherObjectId = DDS_BuiltinTopicKey_get_object_idI(&sample->publisher_key);
    if (!reverseNames<K>(sample, p)) return false;
    p->maxSampleSerializedSize = sample->max_sample_serialized_size;
    if (DDS_DurabilityServiceQosPolicy_to_presentation_qos_policy(&sample->durability_service, &p->durabilityService) !=
        DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "durability_service");
    }
    if (!reverseSharedQos<K>(sample, p)) return false;
    DDS_Duration_to_ntp_time(&sample->lifespan.duration, &p->lifespan);
    reverseOctets<K>(sample, p);
    p->ownershipStrength = sample->ownership_strength.value;
    // Evaluation stops at the first helper that fails, and each helper has logged its own message,
    // so nothing more is logged here.
    if (!reverseRepresentation<K>(sample, p) || !reversePartition<K>(sample, p) || !reverseTypeAndLists<K>(sample, p) ||
        !reverseUnicast<K>(sample, p) || !reverseVendor<K>(sample, p)) {
        return false;
    }
    // The conversion is called only when there is at least one filter; an empty list is valid and
    // skips it.
    if (DDS_LocatorFilterSeq_get_length(&sample->locator_filter.locator_filters) > 0 &&
        DDS_LocatorFilterQosPolicy_to_presentation_qos_property(&sample->locator_filter, &p->locatorFilter) !=
            DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "locator_filter");
    }
    p->disablePositiveAcks = sample->disable_positive_acks ? 1 : 0;
    p->sendQueueSize = sample->send_queue_size;
    p->isIncompatible = sample->is_incompatible ? 1 : 0;
    if (!reverseEntityNames<K>(sample, p)) return false;
    reverseTrust<K>(sample, p);
    return true;
}

// ---- Subscription specifics ---------------------------------------------------------------------

char *duplicateOnHeap(const char *text) {
    // Copies text onto the heap, or returns null when allocation fails. The text must not be null;
    // reverseContentFilter checks its strings before calling.
    char *copy = nullptr;
    if (!ZUVOsapiHeap_allocateString(&copy, std::strlen(text))) return nullptr;
    std::strcpy(copy, text);
    return copy;
}

// The parameters, each terminated, end to end in one heap block.
bool reverseParameters(const DDS_StringSeq *params, DISCContentFilterProperty *f, const char *method) {
    // Works in two passes, one to measure and one to copy, so a single allocation holds all the
    // strings. A null parameter is stored as an empty string, which keeps its position among the
    // others. The two passes must treat null alike, or the copy would not match the measured room.
    const DDS_Long n = DDS_StringSeq_get_length(params);
    f->expressionParameterCount = 0;
    f->expressionParameters = nullptr;
    if (n <= 0) return true;
    size_t room = 0;
    for (DDS_Long i = 0; i < n; ++i) {
        const char *text = *DDS_StringSeq_get_reference(params, i);
        // Each parameter takes its length plus a terminator: "10" and "RED" need 3 + 4 = 7 bytes,
        // and a null one needs 1.
        room += (text != nullptr ? std::strlen(text) : 0) + 1;
    }
    if (!ZUVOsapiHeap_allocateString(&f->expressionParameters, room)) {
        return outOfResources(method, "content filter properties");
    }
    char *next = f->expressionParameters;
    for (DDS_Long i = 0; i < n; ++i) {
        const char *text = *DDS_StringSeq_get_reference(params, i);
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        // The test skips the copy for an empty or null parameter, so memcpy is not handed a null
        // source.
        if (length > 0) std::memcpy(next, text, length);
        next[length] = '\0';
        next += length + 1;
    }
    // The count is published only after the block is filled; the strings are then found by walking
    // from one terminator to the next.
    f->expressionParameterCount = n;
    f->totalLength += static_cast<uint32_t>(room);
    return true;
}

bool reverseContentFilter(const DDS_ContentFilterProperty_t &from, DISCContentFilterProperty *f) {
    const char *method = SubscriptionKind::kReverse;
    *f = DISCContentFilterProperty{};
    // No filter topic name means no content filter, which is valid as long as the other three
    // strings are null too. A partly filled property is refused. With no filter, the expression
    // parameters are not looked at.
    if (from.content_filter_topic_name == nullptr) {
        if (from.related_topic_name != nullptr || from.filter_class_name != nullptr ||
            from.filter_expression != nullptr) {
            return logFailure(method, "NULL content_filter_topic_name");
        }
        return true;
    }
    if (from.related_topic_name == nullptr) return logFailure(method, "NULL related_topic_name");
    if (from.filter_class_name == nullptr) return logFailure(method, "NULL filter_class_name");
    if (from.filter_expression == nullptr) return logFailure(method, "NULL filter_expression");
    // Pairs each destination with its source and the word to log, so the four strings share one
    // copy loop.
    struct Copy {
        char **slot;
        const char *text;
        const char *word;
    } copies[] = {{&f->contentFilterTopicName, from.content_filter_topic_name, "content filter topic name"},
                  {&f->relatedTopicName, from.related_topic_name, "related topic name"},
                  {&f->filterClassName, from.filter_class_name, "content filter class name"},
                  {&f->filterExpression, from.filter_expression, "content filter expression"}};
    for (const Copy &c : copies) {
        *c.slot = duplicateOnHeap(c.text);
        // Strings copied in earlier rounds stay in their slots; the release after the failed
        // transform frees them.
        if (*c.slot == nullptr) return outOfResources(method, c.word);
        // Counts each string with its terminator. Names "F", "Sq" and "SQL" with the expression "x
        // > %0" give 2 + 3 + 4 + 7 = 16, and reverseParameters then adds its block, such as 7 for
        // "10" and "RED", making 23.
        f->totalLength += static_cast<uint32_t>(std::strlen(c.text) + 1);
    }
    return reverseParameters(&from.expression_parameters, f, method);
}

void releaseContentFilter(DISCContentFilterProperty *f) {
    // The parameters are a single block, so they are freed like the four strings. Slots and
    // counters return to the state of an empty property, and a repeated call has nothing left to
    // free.
    for (char **slot : {&f->contentFilterTopicName, &f->relatedTopicName, &f->filterClassName, &f->filterExpression,
                        &f->expressionParameters}) {
        ZUVOsapiHeap_freeString(*slot);
        *slot = nullptr;
    }
    f->expressionParameterCount = 0;
    f->totalLength = 0;
}

bool reverseSubscription(const DDS_SubscriptionBuiltinTopicData *sample, DISCSubscriptionDiscoveryData *record) {
    using K = SubscriptionKind;
    DISCSubscriptionParameters *p = record->parameters;
    takeOverLists<K>(p);
    // Cleared here as well as in reverseContentFilter, because the steps in between can fail and
    // the release would then free whatever pointers the filter held on entry.
    p->contentFilter = DISCContentFilterProperty{};
    DDS_BuiltinTopicKey_to_mig_rtps_guidI(&sample->key, &record->guid);
    DDS_BuiltinTopicKey_to_mig_rtps_guidI(&sample->participant_key, &record->participantGuid);
    p->subscriberObjectId = DDS_BuiltinTopicKey_get_object_idI(&sample->subscriber_key);
    if (!reverseNames<K>(sample, p) || !reverseSharedQos<K>(sample, p)) return false;
    reverseOctets<K>(sample, p);
    DDS_TimeBasedFilterQosPolicy_to_ntp_time(&sample->time_based_filter, &p->timeBasedFilter);
    if (!reversePartition<K>(sample, p) || !reverseTypeAndLists<K>(sample, p) || !reverseUnicast<K>(sample, p)) {
        return false;
    }
    // Multicast locators are converted for subscriptions only, with 4 as the bound handed to the
    // conversion.
    if (DDS_LocatorSeq_to_presentation_qos_policy(&sample->multicast_locators, &p->multicastLocators, 4) !=
        DDS_RETCODE_OK) {
        return setFailed(K::kReverse, "multicast locator");
    }
    // The filter's strings are heap copies, so from here on a failure also depends on
    // releaseContentFilter to give them back.
    if (!reverseContentFilter(sample->content_filter_property, &p->contentFilter) || !reverseVendor<K>(sample, p)) {
        return false;
    }
    p->disablePositiveAcks = sample->disable_positive_acks ? 1 : 0;
    p->expectsInlineQos = sample->expects_inline_qos ? 1 : 0;
    p->receiveQueueSize = sample->receive_queue_size;
    p->isIncompatible = sample->is_incompatible ? 1 : 0;
    if (!reverseEntityNames<K>(sample, p)) return false;
    if (DDS_TypeConsistencyEnforcementQosPolicy_to_presentation_qos_policy(
            &sample->type_consistency, &p->typeConsistency, DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        return qolv::builtin::getFailed(K::kReverse, "type_consistency");
    }
    if (!reverseRepresentation<K>(sample, p)) return false;
    reverseTrust<K>(sample, p);
    return true;
}

// Adds to the shared release the members only a subscription has: multicast locators and the
// content filter's strings and parameters.
void releaseSubscriptionForward(DDS_SubscriptionBuiltinTopicData *sample) {
    releaseForward<SubscriptionKind>(sample);
    DDS_LocatorSeq_set_maximum(&sample->multicast_locators, 0);
    DDS_ContentFilterProperty_t &f = sample->content_filter_property;
    for (char **slot :
         {&f.content_filter_topic_name, &f.related_topic_name, &f.filter_class_name, &f.filter_expression}) {
        DDS_String_free(*slot);
        *slot = nullptr;
    }
    DDS_StringSeq_set_maximum(&f.expression_parameters, 0);
}

template <class Record>
bool usable(const void *sample, const Record *record, const char *method) {
    // Checks record->parameters as well, since each transform dereferences it at once. A null
    // parameters pointer is reported under the word "record".
    if (sample != nullptr && record != nullptr && record->parameters != nullptr) return true;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, sample == nullptr ? "sample" : "record");
    return false;
}

}  // namespace

extern "C" {

// A false result after the argument check leaves the sample partly filled; the matching free
// function removes what was attached.
DDS_Boolean DDS_PublicationBuiltinTopicDataTransform_NoPool(DDS_PublicationBuiltinTopicData *sample,
                                                            const DISCPublicationDiscoveryData *record, REDAWorker *) {
    if (!usable(sample, record, PublicationKind::kForward)) return DDS_BOOLEAN_FALSE;
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->publisher_key, &record->participantGuid);
    return transformForward<PublicationKind>(sample, *record) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_PublicationBuiltinTopicDataTransform_NoPool_free_allocated_buffers(DDS_PublicationBuiltinTopicData *sample) {
    if (sample == nullptr) return;
    releaseForward<PublicationKind>(sample);
    // Locator filters exist only in publication samples, so they are released here and not in the
    // shared routine.
    DDS_LocatorFilterSeq_set_maximum(&sample->locator_filter.locator_filters, 0);
}

DDS_Boolean DDS_PublicationBuiltinTopicDataReverseTransform_NoPool(const DDS_PublicationBuiltinTopicData *sample,
                                                                   DISCPublicationDiscoveryData *record) {
    if (!usable(sample, record, PublicationKind::kReverse)) return DDS_BOOLEAN_FALSE;
    if (reversePublication(sample, record)) return DDS_BOOLEAN_TRUE;
    // A failed reverse cleans up after itself, so the caller gets back a record with no heap
    // lists, names or type code attached. After a success the caller has to make this call once it
    // is done with the record.
    DDS_PublicationBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(record);
    return DDS_BOOLEAN_FALSE;
}

void DDS_PublicationBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(
    DISCPublicationDiscoveryData *record) {
    // Only members inside the parameters are released; the record and the parameters structure
    // stay with the caller.
    if (record == nullptr || record->parameters == nullptr) return;
    releaseReverseShared<PublicationKind>(record->parameters);
}

DDS_Boolean DDS_SubscriptionBuiltinTopicDataTransform_NoPool(DDS_SubscriptionBuiltinTopicData *sample,
                                                             const DISCSubscriptionDiscoveryData *record,
                                                             REDAWorker *) {
    if (!usable(sample, record, SubscriptionKind::kForward)) return DDS_BOOLEAN_FALSE;
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->subscriber_key, &record->participantGuid);
    return transformForward<SubscriptionKind>(sample, *record) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_SubscriptionBuiltinTopicDataTransform_NoPool_free_allocated_buffers(DDS_SubscriptionBuiltinTopicData *sample) {
    // A null sample is accepted and ignored, as in the publication counterpart.
    if (sample != nullptr) releaseSubscriptionForward(sample);
}

DDS_Boolean DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool(const DDS_SubscriptionBuiltinTopicData *sample,
                                                                    DISCSubscriptionDiscoveryData *record,
                                                                    REDAWorker *) {
    if (!usable(sample, record, SubscriptionKind::kReverse)) return DDS_BOOLEAN_FALSE;
    if (reverseSubscription(sample, record)) return DDS_BOOLEAN_TRUE;
    // Covers the content filter too, which is why reverseSubscription empties that property before
    // its first step that can fail.
    DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(record);
    return DDS_BOOLEAN_FALSE;
}

void DDS_SubscriptionBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(
    DISCSubscriptionDiscoveryData *record) {
    if (record == nullptr || record->parameters == nullptr) return;
    releaseReverseShared<SubscriptionKind>(record->parameters);
    // Kept outside releaseReverseShared because publication parameters have no content filter.
    releaseContentFilter(&record->parameters->contentFilter);
}

}  // extern "C"
