// Publication discovery records into publication built-in samples.  The
// built-in reader's samples borrow their variable parts from buffer pools
// sized once from the reader's properties, so a discovered writer that
// exceeds those limits fails its transform instead of growing memory; the
// loans go back when the sample leaves the reader.
#include <cstring>
#include <type_traits>

#include "builtin/builtin_endpoint_loans.h"
#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/cdr_typeobject.h"
#include "qolvcore/disc.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"

// Fills publication samples from discovered writer records along two roads. The transform entry
// points draw the variable members from the pool record that initializePool prepares, and
// returnBuffers hands them back; copy_from_presentation_property works from the parameters alone
// and lets the sample allocate for itself. Both roads share the converters that need no pool, such
// as the offered QoS, ownership and vendor members. The pool record has to be initialised before a
// transform, and returnBuffers must get the same copy_names value as the transform did. File-local
// steps log their own failure and return false, so a chain of them stops at the first member that
// cannot be converted.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using PublicationData = DDS_PublicationBuiltinTopicData;
using PublicationPool = DDS_PublicationBuiltinTopicDataPool;
using PublicationRecord = DISCPublicationDiscoveryData;
using PublicationParameters = DISCPublicationParameters;

namespace {

constexpr const char *kTransform = "DDS_PublicationBuiltinTopicDataTransformI";
constexpr const char *kInitializePool = "DDS_PublicationBuiltinTopicDataPlugin_initializePool";

// Returns false on purpose, so a caller can log and give up in one expression, either as return
// fail(...) or as the right side of an || after a call that reports success.
bool fail(const char *text) {
    DDSLog_exception(SUBMODULE, kTransform, ZUV_LOG_ANY_FAILURE_s, text);
    return false;
}

bool getFailed(const char *member) {
    DDSLog_exception(SUBMODULE, kTransform, DDS_LOG_GET_FAILURE_s, member);
    return false;
}

// Logs a warning where the other two helpers log an exception: an exhausted pool is a limit being
// reached, but the transform still fails because false is returned.
bool outOfResources(const char *word) {
    DDSLog_warn(SUBMODULE, kTransform, DDS_LOG_OUT_OF_RESOURCES_s, word);
    return false;
}

// Compile-time policy for the shared EndpointLoans template: it supplies the publication types,
// the log texts and the name pool, so the lending code can be written once and bound here without
// virtual calls.
struct LoanContext {
    using Data = DDS_PublicationBuiltinTopicData;
    using Pool = DDS_PublicationBuiltinTopicDataPool;
    using Parameters = DISCPublicationParameters;
    // The leading :: matters. Inside the struct the plain name already means the member being
    // declared, so without it the constant would be initialised from itself.
    static constexpr const char *kTransform = ::kTransform;
    static constexpr const char *kInitializePool = ::kInitializePool;
    static constexpr const char *kNamePoolName = "publicationNamePool";
    static constexpr const char *kNameWord = "publication name";
    // Qualified for the same reason as the constants: an unqualified call would find this member
    // first and recurse without end.
    static bool fail(const char *text) { return ::fail(text); }
    static bool getFailed(const char *member) { return ::getFailed(member); }
    static bool outOfResources(const char *word) { return ::outOfResources(word); }
    // Yields a reference to the slot, not a copy of the pointer, so template code can assign the
    // pool through it as well as read it.
    static REDAFastBufferPool *&namePool(Pool *pool) { return pool->publicationNamePool; }
};

using Loans = qolv::builtin::EndpointLoans<LoanContext>;

// ---- Pools ------------------------------------------------------------------------------

bool createPools(PublicationPool *pool, const REDAFastBufferPoolGrowthProperty *growth) {
    // Each row ties a pool slot to its limit, buffer size and alignment. Limits set by the
    // reader's properties go through Loans::sized with the element size, for instance sizeof(char
    // *) for partition pointers and 1 for plain bytes. The last three rows have a constant limit
    // of 1 because their buffer size is fixed at compile time. A slot added here must also be
    // added to the list in finalizePool.
    const qolv::builtin::PoolRequest requests[] = {
        {&pool->userDataPool, pool->userDataMaximumLength, Loans::sized(pool->userDataMaximumLength, 1), 1, false,
         "User data pool.\n"},
        {&pool->groupDataPool, pool->groupDataMaximumLength, Loans::sized(pool->groupDataMaximumLength, 1), 1, false,
         "Group data pool.\n"},
        {&pool->topicDataPool, pool->topicDataMaximumLength, Loans::sized(pool->topicDataMaximumLength, 1), 1, false,
         "Topic data pool.\n"},
        {&pool->partitionPointerPool, pool->maximumPartitions, Loans::sized(pool->maximumPartitions, sizeof(char *)), 8,
         false, "User partition string pointer pool.\n"},
        {&pool->partitionPool, pool->partitionMaximumLength, Loans::sized(pool->partitionMaximumLength, 1), 1, false,
         "Partition strings pool.\n"},
        {&pool->typeCodePool, pool->typeCodeMaximumSerializedLength,
         Loans::sized(pool->typeCodeMaximumSerializedLength, 1), 4, false, "Type code pool.\n"},
        {&pool->propertyPool, pool->propertyListMaximumLength,
         Loans::sized(pool->propertyListMaximumLength, sizeof(DDS_Property_t)), 8, false, "Property pool.\n"},
        {&pool->dataTagPool, pool->dataTagListMaximumLength,
         Loans::sized(pool->dataTagListMaximumLength, sizeof(DDS_Tag)), 8, false, "Data tag pool.\n"},
        {&pool->unicastLocatorsPool, 1, qolv::builtin::kPoolLocators * sizeof(DDS_Locator_t), 8, true,
         "Unicast locators pool.\n"},
        {&pool->publicationNamePool, 1, qolv::builtin::kNameBufferSize, 1, false, "Publication name pool.\n"},
        {&pool->dataRepresentationPool, 1, sizeof(DDS_DataRepresentationId_t), 2, false, "Data representation pool.\n"},
    };
    // A failure here leaves clean-up to initializePool, which calls finalizePool; nothing is
    // undone locally.
    if (!Loans::createPoolList(requests, growth)) return false;
    // A zero limit means type objects are not wanted. That counts as success, and the factory slot
    // is left as it was.
    if (pool->typeObjectMaximumDeserializedLength == 0) return true;
    pool->typeObjectFactory = DDS_TypeObjectFactory_new();
    if (pool->typeObjectFactory != nullptr) return true;
    DDSLog_exception(SUBMODULE, kInitializePool, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "TypeObjectFactory.\n");
    return false;
}

// ---- Loans --------------------------------------------------------------------------------

bool transformRepresentation(PublicationData *sample, const PublicationParameters &p, PublicationPool *pool) {
    DDS_DataRepresentationIdSeq *ids = &sample->representation.value;
    // A writer that announces no representation gets an empty sequence and takes no buffer, so
    // there is nothing to give back for this member.
    if (p.dataRepresentationCount <= 0 || p.dataRepresentation == nullptr) {
        return DDS_DataRepresentationIdSeq_set_length(ids, 0) || getFailed("representation");
    }
    // Pool buffers have room for exactly one id. A writer that offers three therefore produces a
    // warning and a sequence of length 1 holding the first, not a failed transform.
    if (p.dataRepresentationCount > 1) {
        DDSLog_warnTemplate(SUBMODULE, kTransform, ZUV_LOG_IGNORE_TEMPLATE,
                            "DataRepresentation sequence contains %d elements, only using the first",
                            static_cast<int>(p.dataRepresentationCount));
    }
    auto *buffer =
        static_cast<DDS_DataRepresentationId_t *>(REDAFastBufferPool_getBuffer(pool->dataRepresentationPool));
    if (buffer == nullptr) return outOfResources("data representation");
    // Length and maximum are both 1, matching the buffer. If the loan is refused the sequence does
    // not hold the buffer, so returnBuffers could not find it later; it has to go back to the pool
    // right here.
    if (!DDS_DataRepresentationIdSeq_loan_contiguous(ids, buffer, 1, 1)) {
        REDAFastBufferPool_returnBuffer(pool->dataRepresentationPool, buffer);
        return fail("loan contiguous");
    }
    // Writing after the loan is fine because the sequence refers to this same memory, so the id
    // shows up as its element 0.
    buffer[0] = p.dataRepresentation[0];
    return true;
}

bool lendUnicastLocators(PublicationData *sample, const PublicationParameters &p, PublicationPool *pool) {
    // Such a writer has no locators of its own to report. The step succeeds and leaves the
    // sample's sequence untouched.
    if (p.noOwnLocators != 0) return true;
    if (p.unicastLocators.count > 0) {
        if (pool->unicastLocatorsPool == nullptr) return fail("NULL unicastLocatorsPool");
        // The bound is the element count each buffer was sized for in createPools. A count equal
        // to kPoolLocators still fits; one more fails the transform before a buffer is taken.
        if (p.unicastLocators.count > static_cast<int32_t>(qolv::builtin::kPoolLocators)) {
            return fail("unmatched unicast locators max length");
        }
        auto *buffer = static_cast<DDS_Locator_t *>(REDAFastBufferPool_getBuffer(pool->unicastLocatorsPool));
        if (buffer == nullptr) return outOfResources("unicast locators");
        // Lent with length 0 and full capacity, since the elements are not filled in yet;
        // copyLocators below does that.
        if (!DDS_LocatorSeq_loan_contiguous(&sample->unicast_locators, buffer, 0,
                                            static_cast<DDS_Long>(qolv::builtin::kPoolLocators))) {
            REDAFastBufferPool_returnBuffer(pool->unicastLocatorsPool, buffer);
            return fail("loan unicast_locators");
        }
    }
    // Also reached with a count of zero, in which case no buffer was borrowed. If the copy fails
    // after a loan, the buffer stays with the sequence, and returnSequenceLoans is what gives it
    // back.
    return qolv::builtin::copyLocators(&sample->unicast_locators, &p.unicastLocators,
                                       static_cast<int32_t>(qolv::builtin::kPoolLocators)) ||
           getFailed("unicast_locator");
}

// ---- Members ----------------------------------------------------------------------------------

void transformKeys(PublicationData *sample, const PublicationRecord &record) {
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->key, &record.guid);
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->participant_key, &record.participantGuid);
    // The publisher has no guid of its own in the record, so its key is built in two steps: the
    // participant's guid first, then the publisher's object id over the object part. Swapping the
    // two lines would let the participant's guid overwrite the object id.
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->publisher_key, &record.participantGuid);
    DDS_BuiltinTopicKey_set_object_idI(&sample->publisher_key, record.parameters->publisherObjectId);
}

// Needs no pool, which is why the allocating road can use it too. Conversions that return a code
// are checked and name the member that failed; a failure leaves the members before it already
// written.
bool transformOfferedQos(PublicationData *sample, const PublicationParameters &p) {
    sample->max_sample_serialized_size = p.maxSampleSerializedSize;
    if (DDS_DurabilityQosPolicy_from_presentation_qos_policy(&sample->durability, &p.durability) != DDS_RETCODE_OK) {
        return getFailed("durability");
    }
    if (DDS_DurabilityServiceQosPolicy_from_presentation_qos_policy(&sample->durability_service,
                                                                    &p.durabilityService) != DDS_RETCODE_OK) {
        return getFailed("durability_service");
    }
    DDS_Duration_from_ntp_time(&sample->deadline.period, &p.deadline);
    DDS_Duration_from_ntp_time(&sample->latency_budget.duration, &p.latencyBudget);
    if (DDS_LivelinessQosPolicy_from_presentation_qos_policy(&sample->liveliness, &p.liveliness) != DDS_RETCODE_OK) {
        return getFailed("liveliness");
    }
    if (DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&sample->reliability, &p.reliability) != DDS_RETCODE_OK) {
        return getFailed("reliability");
    }
    DDS_Duration_from_ntp_time(&sample->lifespan.duration, &p.lifespan);
    return true;
}

bool transformOwnershipAndOrder(PublicationData *sample, const PublicationParameters &p) {
    if (DDS_OwnershipQosPolicy_from_presentation_qos_policy(&sample->ownership, &p.ownership) != DDS_RETCODE_OK) {
        return getFailed("ownership");
    }
    sample->ownership_strength.value = p.ownershipStrength;
    if (DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(&sample->destination_order, &p.destinationOrder) !=
        DDS_RETCODE_OK) {
        return getFailed("destination_order");
    }
    if (DDS_PresentationQosPolicy_from_presentation_qos_policy(&sample->presentation, &p.presentation) !=
        DDS_RETCODE_OK) {
        return getFailed("presentation");
    }
    return true;
}

bool transformGroupMembers(PublicationData *sample, const PublicationParameters &p, PublicationPool *pool) {
    // A descriptor for lendOctets: destination, source bytes and length, the pool to draw from,
    // and the texts that identify this member in the log. Keep the pool and its name in step when
    // adding one.
    const qolv::builtin::OctetLoan topicData{
        &sample->topic_data.value,         p.topicData,  p.topicDataLength, pool->topicDataPool, "topicDataPool",
        "unmatched topic data max length", "topic data", "topic_data"};
    const qolv::builtin::OctetLoan groupData{
        &sample->group_data.value,         p.groupData,  p.groupDataLength, pool->groupDataPool, "groupDataPool",
        "unmatched group data max length", "group data", "group_data"};
    return Loans::lendPartition(sample, p, pool) && Loans::lendOctets(topicData) && Loans::lendOctets(groupData);
}

// The locator filters are few and rare: they are converted on the heap
// and released when the sample's loans go back.
bool transformLocatorFilter(PublicationData *sample, const PublicationParameters &p, PublicationPool *pool) {
    // An absent filter leaves the member alone. That relies on returnBuffers resetting it,
    // otherwise a reused sample would still show the previous writer's filter.
    if (p.locatorFilter.length <= 0) return true;
    // The reader's limit applies although the memory comes from the heap: with a maximum of 4, a
    // filter of 4 entries is converted and one of 5 fails the transform.
    if (p.locatorFilter.length > pool->locatorFilterSeqMaximumLength) return fail("locator filter max length");
    return DDS_LocatorFilterQosPolicy_from_presentation_qos_property(&sample->locator_filter, &p.locatorFilter) ==
               DDS_RETCODE_OK ||
           getFailed("locator_filter");
}

bool transformVendorMembers(PublicationData *sample, const PublicationParameters &p) {
    DDS_GUID_copy_from_pres_guid(&sample->virtual_guid, &p.virtualGuid);
    if (DDS_ServiceQosPolicy_from_presentation_qos_policy(&sample->service, &p.serviceKind) != DDS_RETCODE_OK) {
        return getFailed("service");
    }
    // Both version numbers are packed in one value, major in the high byte and minor in the low
    // one: 0x0203 becomes major 2, minor 3.
    sample->rtps_protocol_version.major = static_cast<DDS_Octet>(p.protocolVersion >> 8);
    sample->rtps_protocol_version.minor = static_cast<DDS_Octet>(p.protocolVersion & 0xffu);
    DDS_VendorId_tPlugin_copy_from_presentation_qos_policy(&sample->rtps_vendor_id, &p.vendorId);
    DDS_ProductVersion_tPlugin_from_discoveryI(&sample->product_version, &p.productVersion);
    return true;
}

// Plain assignments that cannot fail, hence no result. Flags are normalised on the way, so a
// non-zero value such as 2 becomes DDS_BOOLEAN_TRUE and comparisons against that constant hold.
void transformFlagsAndTrust(PublicationData *sample, const PublicationParameters &p) {
    sample->disable_positive_acks = p.disablePositiveAcks != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    sample->send_queue_size = p.sendQueueSize;
    sample->is_incompatible = p.isIncompatible != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    sample->trust_protection_info = {p.trustInfo.bitmask, p.trustInfo.pluginBitmask};
    sample->trust_algorithm_info = {p.trustInfo.supportedMask, p.trustInfo.requiredMask};
}

bool transformAll(PublicationData *sample, const PublicationRecord &record, PublicationPool *pool, bool copyNames) {
    // The caller has already checked that parameters is not null.
    const PublicationParameters &p = *record.parameters;
    transformKeys(sample, record);
    const qolv::builtin::OctetLoan userData{
        &sample->user_data.value,         p.userData,  p.userDataLength, pool->userDataPool, "userDataPool",
        "unmatched user data max length", "user data", "user_data"};
    // Runs left to right and stops at the first failure. Loans taken by earlier steps are not
    // undone here: they stay in the sample until returnBuffers is called on it, so a failed
    // transform still needs that call.
    if (!Loans::transformNames(sample, p, copyNames) || !transformOfferedQos(sample, p) ||
        !Loans::lendOctets(userData) || !transformRepresentation(sample, p, pool) ||
        !transformOwnershipAndOrder(sample, p) || !transformGroupMembers(sample, p, pool) ||
        !Loans::lendTypeCode(sample, p, pool, copyNames) || !Loans::copyTypeObject(sample, p, pool) ||
        !Loans::lendProperties(sample, p, pool) || !Loans::lendDataTags(sample, p, pool) ||
        !lendUnicastLocators(sample, p, pool) || !transformVendorMembers(sample, p) ||
        !transformLocatorFilter(sample, p, pool)) {
        return false;
    }
    transformFlagsAndTrust(sample, p);
    // Name and role name are lent separately through the same helper, and returnBuffers gives each
    // back with its own call. If the second fails, the first is still on loan.
    return Loans::lendEntityName(&sample->publication_name.name, p.name, pool, "publication name exceeds max length") &&
           Loans::lendEntityName(&sample->publication_name.role_name, p.roleName, pool,
                                 "publication roleName exceeds max length");
}

// ---- Returning the loans ----------------------------------------------------------------------

void returnSequenceLoans(PublicationData *sample, PublicationPool *pool) {
    // The sequence types have no common base, so their accessor functions are passed in.
    // has_ownership is among them because it is false while a sequence holds a lent buffer, which
    // tells a loan from memory the sequence owns. Properties and tags also pass length and element
    // accessors, which the two plain loans below do without.
    Loans::returnNamedValues(&sample->property.value, pool->propertyPool, DDS_PropertySeq_get_contiguous_bufferI,
                             DDS_PropertySeq_unloan, DDS_PropertySeq_has_ownership, DDS_PropertySeq_get_length,
                             DDS_PropertySeq_get_reference);
    Loans::returnNamedValues(&sample->data_tags.tags, pool->dataTagPool, DDS_TagSeq_get_contiguous_bufferI,
                             DDS_TagSeq_unloan, DDS_TagSeq_has_ownership, DDS_TagSeq_get_length,
                             DDS_TagSeq_get_reference);
    Loans::returnLoan(&sample->unicast_locators, pool->unicastLocatorsPool, DDS_LocatorSeq_get_contiguous_bufferI,
                      DDS_LocatorSeq_unloan, DDS_LocatorSeq_has_ownership);
    Loans::returnLoan(&sample->representation.value, pool->dataRepresentationPool,
                      DDS_DataRepresentationIdSeq_get_contiguous_bufferI, DDS_DataRepresentationIdSeq_unloan,
                      DDS_DataRepresentationIdSeq_has_ownership);
}

// ---- From the core's writer record, allocating --------------------------------------------

constexpr const char *kFromProperty = "DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI";

// The allocating counterpart of the lending steps: it takes no pool, so the reader's length limits
// are not applied here.
bool copyVariableMembersAllocating(PublicationData *self, const PublicationParameters &p) {
    using namespace qolv::builtin;
    if (!copyUserData(&self->user_data.value, p.userData, p.userDataLength)) return getFailed("user_data");
    if (copyPartitionAllocating(&self->partition, p.partition, p.partitionLength) != DDS_RETCODE_OK) {
        return getFailed("partition");
    }
    if (!copyUserData(&self->topic_data.value, p.topicData, p.topicDataLength)) return getFailed("topic_data");
    if (!copyUserData(&self->group_data.value, p.groupData, p.groupDataLength)) return getFailed("group_data");
    if (!copyProperties(&self->property.value, p.property, p.propertyCount, nullptr)) return getFailed("property");
    if (!qolv::builtin::copyTagsAllocating(&self->data_tags.tags, p.dataTag, p.dataTagCount))
        return getFailed("data tag");
    return true;
}

// The record's type object is copied; this road gives no type code.
bool copyTypeAllocating(PublicationData *self, const PublicationParameters &p) {
    // The target may have been filled before, so the old type code is deleted and the pointer
    // cleared. This reads the member, so the caller must pass an initialised sample, not raw
    // memory.
    if (self->type_code != nullptr) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), self->type_code, &ex);
        self->type_code = nullptr;
    }
    DDS_TypeObject_delete(self->type);
    self->type = nullptr;
    // A record without a type object is a success, with type left null by the line above.
    if (p.typeObject == nullptr) return true;
    // The new object is built from the type code of the record's object instead of sharing the
    // pointer, so the sample can later delete its own without touching the record.
    self->type = ZUVCdrTypeObject_createFromTypeCode(nullptr, ZUVCdrTypeObject_getTypeCode(p.typeObject));
    if (self->type != nullptr) return true;
    DDSLog_exception(SUBMODULE, kFromProperty, ZUV_LOG_ANY_FAILURE_s, "copy TypeObject");
    return false;
}

bool copyEndpointMembersAllocating(PublicationData *self, const PublicationParameters &p) {
    // Only the object id is set here. The guids live in the discovery record, which this road is
    // not given, so key, participant_key and the rest of publisher_key stay as the caller left
    // them. Filling publisher_key from a guid afterwards would overwrite this id.
    DDS_BuiltinTopicKey_set_object_idI(&self->publisher_key, p.publisherObjectId);
    if (p.noOwnLocators == 0 &&
        !qolv::builtin::copyLocators(&self->unicast_locators, &p.unicastLocators, DISC_ENDPOINT_UNICAST_LOCATOR_MAX)) {
        return getFailed("unicast_locator");
    }
    if (!transformVendorMembers(self, p)) return false;
    // Unlike the pooled road, this converts an empty filter as well, and checks no maximum length.
    if (DDS_LocatorFilterQosPolicy_from_presentation_qos_property(&self->locator_filter, &p.locatorFilter) !=
        DDS_RETCODE_OK) {
        return getFailed("locator_filter");
    }
    transformFlagsAndTrust(self, p);
    if (!qolv::builtin::copyEntityNameAllocating(&self->publication_name, p.name, p.roleName)) {
        return getFailed("publication_name");
    }
    // Guards the array copy: a null pointer or a negative count is taken as zero ids. Otherwise
    // the whole list is copied, so a writer offering three ids yields three here but only one
    // through the pools.
    const DDS_Long ids =
        p.dataRepresentation != nullptr && p.dataRepresentationCount > 0 ? p.dataRepresentationCount : 0;
    if (!DDS_DataRepresentationIdSeq_from_array(&self->representation.value, p.dataRepresentation, ids)) {
        return getFailed("representation");
    }
    return true;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI(PublicationData *self,
                                                                                  const PublicationParameters *p) {
    if (self == nullptr || p == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    // Stops at the first failure and rolls nothing back, so after DDS_RETCODE_ERROR the target can
    // hold a mix of new and earlier members.
    const bool copied = transformOfferedQos(self, *p) && transformOwnershipAndOrder(self, *p) &&
                        copyVariableMembersAllocating(self, *p) && copyTypeAllocating(self, *p) &&
                        copyEndpointMembersAllocating(self, *p);
    return copied ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

DDS_Boolean DDS_PublicationBuiltinTopicDataPlugin_initializePool(PublicationPool *pool,
                                                                 const REDAFastBufferPoolGrowthProperty *growth,
                                                                 REDAWorker *) {
    if (pool == nullptr || growth == nullptr) return DDS_BOOLEAN_FALSE;
    // A growth maximum of zero means no buffers at all: success is reported with no pool or
    // factory created.
    if (growth->maximal == 0) return DDS_BOOLEAN_TRUE;
    if (!createPools(pool, growth)) {
        // Undoes a partly finished set-up. The factory is created last, so when a buffer pool
        // fails its slot has not been assigned yet and finalizePool deletes whatever non-null
        // value it holds; it must be null before this function is called.
        DDS_PublicationBuiltinTopicDataPlugin_finalizePool(pool);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_PublicationBuiltinTopicDataPlugin_finalizePool(PublicationPool *pool) {
    if (pool == nullptr) return;
    // Holds the addresses of the slots, so deletePool works on the pool record's own pointers and
    // not on copies. Samples should have returned their loans by now, as their buffers belong to
    // these pools.
    REDAFastBufferPool **order[] = {
        &pool->userDataPool,         &pool->groupDataPool,         &pool->topicDataPool,
        &pool->partitionPointerPool, &pool->partitionPool,         &pool->typeCodePool,
        &pool->propertyPool,         &pool->dataTagPool,           &pool->unicastLocatorsPool,
        &pool->publicationNamePool,  &pool->dataRepresentationPool};
    for (REDAFastBufferPool **slot : order) Loans::deletePool(slot);
    if (pool->typeObjectFactory != nullptr) DDS_TypeObjectFactory_delete(pool->typeObjectFactory);
    // Cleared so that a second finalizePool, or one following a failed initialisation, does not
    // delete the factory twice.
    pool->typeObjectFactory = nullptr;
}

DDS_Boolean DDS_PublicationBuiltinTopicDataTransformI(void *sample, const void *record, void *pool,
                                                      DDS_Boolean copy_names) {
    auto *data = static_cast<PublicationData *>(sample);
    const auto *discovered = static_cast<const PublicationRecord *>(record);
    auto *pools = static_cast<PublicationPool *>(pool);
    // Parameters are dereferenced throughout the transform, so a record without them is refused
    // like a missing record, and both cases are logged as "record".
    if (data == nullptr || discovered == nullptr || discovered->parameters == nullptr) {
        DDSLog_exception(SUBMODULE, kTransform, DDS_LOG_BAD_PARAMETER_s, data == nullptr ? "sample" : "record");
        return DDS_BOOLEAN_FALSE;
    }
    // Checked before anything is lent, so the sample is left as it was.
    if (pools == nullptr) {
        fail("NULL pool record");
        return DDS_BOOLEAN_FALSE;
    }
    // transformRepresentation takes its buffer without testing the pool, so the test is made here,
    // and only when a buffer would be needed: a count of 0 passes with a null pool.
    if (discovered->parameters->dataRepresentationCount > 0 && pools->dataRepresentationPool == nullptr) {
        fail("NULL dataRepresentationPool");
        return DDS_BOOLEAN_FALSE;
    }
    return transformAll(data, *discovered, pools, copy_names != 0) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// The form with the signature the discovery plug-in expects. It copies the names, so samples it
// fills must be given back with copy_names true.
DDS_Boolean DDS_PublicationBuiltinTopicDataTransform(void *sample, const void *record, void *pool, REDAWorker *) {
    return DDS_PublicationBuiltinTopicDataTransformI(sample, record, pool, DDS_BOOLEAN_TRUE);
}

// Serves samples from both successful and failed transforms. The pool must be the one the
// transform used, as the buffers go back into its slots.
void DDS_PublicationBuiltinTopicDataTransform_returnBuffers(PublicationData *sample, PublicationPool *pool,
                                                            DDS_Boolean copy_names) {
    if (sample == nullptr || pool == nullptr) return;
    Loans::returnOctetLoans(sample, pool);
    Loans::returnPartition(sample, pool);
    Loans::returnTypeCode(sample, pool);
    Loans::returnTypeObject(sample, pool);
    returnSequenceLoans(sample, pool);
    // Finalising releases the heap copy, and initialising again leaves a valid empty filter, which
    // a reused sample needs because transformLocatorFilter skips writers that have none.
    DDS_LocatorFilterQosPolicy_finalize(&sample->locator_filter);
    DDS_LocatorFilterQosPolicy_initialize(&sample->locator_filter);
    Loans::returnEntityName(&sample->publication_name.name, pool);
    Loans::returnEntityName(&sample->publication_name.role_name, pool);
    // Borrowed from the core's record: never the sample's to free.
    if (!copy_names) {
        sample->topic_name = nullptr;
        sample->type_name = nullptr;
    }
}

}  // extern "C"

// The transform is what the discovery plug-in manager calls for this kind.
static_assert(std::is_same_v<decltype(&DDS_PublicationBuiltinTopicDataTransform), DISCBuiltinTopicTransform>);
