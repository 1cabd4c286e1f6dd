// Subscription discovery records into subscription built-in samples.  The
// built-in reader's samples borrow their variable parts from buffer pools
// sized once from the reader's properties, so a discovered reader that
// exceeds those limits fails its transform instead of growing memory; the
// loans go back when the sample leaves the reader.
#include <cstring>
#include <type_traits>

#include "builtin/builtin_endpoint_loans.h"
#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/cdr_typeobject.h"
#include "qolvcore/disc.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_pool.h"
#include "runtime/log_private.h"

// Fills a subscription sample from a discovery record, borrowing buffers from a set of pools, and
// later hands those buffers back. The pools are created first by initializePool; each transform
// then runs a chain of member steps that stops at the first failure, and returnBuffers undoes the
// loans one member at a time. A failed transform does not return the buffers it already took: they
// stay attached to the sample, where returnBuffers can find them. The copy_names choice made in
// the transform has to be repeated when the buffers go back. The pools may be deleted only after
// that.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using SubscriptionData = DDS_SubscriptionBuiltinTopicData;
using SubscriptionPool = DDS_SubscriptionBuiltinTopicDataPool;
using SubscriptionRecord = DISCSubscriptionDiscoveryData;
using SubscriptionParameters = DISCSubscriptionParameters;

namespace {

// Names used in log reports; LoanContext passes them on so that the shared loan code reports under
// the same names.
constexpr const char *kTransform = "DDS_SubscriptionBuiltinTopicDataTransformI";
constexpr const char *kInitializePool = "DDS_SubscriptionBuiltinTopicDataPlugin_initializePool";
// One buffer size, kPoolLocators, serves both locator lists, and lendLocators applies one limit to
// both. If the two maxima ever differed, that sharing would no longer hold, so the build stops
// here instead.
static_assert(DISC_ENDPOINT_MULTICAST_LOCATOR_MAX == DISC_ENDPOINT_UNICAST_LOCATOR_MAX);
// Capacity, in entries, of one loaned buffer. The same constants size the pools and bound the
// loans, so a buffer cannot be lent as larger than it was made.
constexpr DDS_Long kParameterPointers = DDS_SUBSCRIPTION_BUILTIN_EXPRESSION_PARAMETERS_MAX;
constexpr DDS_Long kRepresentations = DDS_SUBSCRIPTION_BUILTIN_REPRESENTATION_MAX;

// Reports a failure and returns false, so a step can write return fail(...) or put the call after
// || as its last resort. The next two helpers follow the same pattern with other messages.
bool fail(const char *text) {
    DDSLog_exception(SUBMODULE, kTransform, ZUV_LOG_ANY_FAILURE_s, text);
    return false;
}

bool getFailed(const char *member) {
    DDSLog_exception(SUBMODULE, kTransform, DDS_LOG_GET_FAILURE_s, member);
    return false;
}

// An exhausted pool is logged as a warning and not as an exception, but it still returns false and
// ends the transform.
bool outOfResources(const char *word) {
    DDSLog_warn(SUBMODULE, kTransform, DDS_LOG_OUT_OF_RESOURCES_s, word);
    return false;
}

// Adapts the shared EndpointLoans template to subscriptions: it names the sample, pool and
// parameter types, supplies the log texts and reporters, and tells the template which pool holds
// the entity names.
struct LoanContext {
    using Data = DDS_SubscriptionBuiltinTopicData;
    using Pool = DDS_SubscriptionBuiltinTopicDataPool;
    using Parameters = DISCSubscriptionParameters;
    // The leading :: reaches the constant outside the struct. Without it the name would mean the
    // member being defined, which would then be initialized from itself.
    static constexpr const char *kTransform = ::kTransform;
    static constexpr const char *kInitializePool = ::kInitializePool;
    static constexpr const char *kNamePoolName = "subscriptionNamePool";
    static constexpr const char *kNameWord = "subscription name";
    // Here too the :: matters: an unqualified call would find this member and recurse without end.
    static bool fail(const char *text) { return ::fail(text); }
    static bool getFailed(const char *member) { return ::getFailed(member); }
    static bool outOfResources(const char *word) { return ::outOfResources(word); }
    // Returns a reference to the pointer and not a copy of it, so the shared code can store a new
    // pool in the slot as well as read it.
    static REDAFastBufferPool *&namePool(Pool *pool) { return pool->subscriptionNamePool; }
};

using Loans = qolv::builtin::EndpointLoans<LoanContext>;

// ---- Pools ------------------------------------------------------------------------------

bool createPools(SubscriptionPool *pool, const REDAFastBufferPoolGrowthProperty *growth) {
    // One limit governs two pools: the filter's texts and the pointers to its parameters.
    const DDS_Long filterLimit = pool->contentFilterPropertyMaximumSerializedLength;
    // Each request joins the slot to fill, the reader's limit and the buffer size worked out from
    // it. Octet data, type codes and partition strings count bytes, while partition pointers are
    // sized per entry, so ten partitions need room for ten pointers.
    const qolv::builtin::PoolRequest octetRequests[] = {
        {&pool->userDataPool, pool->userDataMaximumLength, Loans::sized(pool->userDataMaximumLength, 1), 1, false,
         "User data pool.\n"},
        {&pool->groupDataPool, pool->groupDataMaximumLength, Loans::sized(pool->groupDataMaximumLength, 1), 1, false,
         "Group data pool.\n"},
        {&pool->topicDataPool, pool->topicDataMaximumLength, Loans::sized(pool->topicDataMaximumLength, 1), 1, false,
         "Topic data pool.\n"},
        {&pool->partitionPointerPool, pool->maximumPartitions, Loans::sized(pool->maximumPartitions, sizeof(char *)), 8,
         false, "Partition string pointer pool.\n"},
        {&pool->partitionPool, pool->partitionMaximumLength, Loans::sized(pool->partitionMaximumLength, 1), 1, false,
         "Partition strings pool.\n"},
        {&pool->typeCodePool, pool->typeCodeMaximumSerializedLength,
         Loans::sized(pool->typeCodeMaximumSerializedLength, 1), 4, false, "Create type code pool.\n"},
    };
    // Requests with 1 in the second place do not depend on a configured limit: their buffers are
    // sized from constants. The parameter pointer pool mixes both, since its buffers have a fixed
    // number of entries but the request carries the filter limit.
    const qolv::builtin::PoolRequest listRequests[] = {
        {&pool->propertyPool, pool->propertyListMaximumLength,
         Loans::sized(pool->propertyListMaximumLength, sizeof(DDS_Property_t)), 8, false, "Create property pool.\n"},
        {&pool->dataTagPool, pool->dataTagListMaximumLength,
         Loans::sized(pool->dataTagListMaximumLength, sizeof(DDS_Tag)), 8, false, "Create data tag pool.\n"},
        {&pool->unicastLocatorsPool, 1, qolv::builtin::kPoolLocators * sizeof(DDS_Locator_t), 8, true,
         "Unicast locators pool.\n"},
        {&pool->multicastLocatorsPool, 1, qolv::builtin::kPoolLocators * sizeof(DDS_Locator_t), 8, true,
         "Multicast locators pool.\n"},
        {&pool->contentFilterTopicNamePool, filterLimit, Loans::sized(filterLimit, 1), 1, false,
         "Content filter property pool.\n"},
        {&pool->expressionParametersPtrPool, filterLimit, Loans::sized(kParameterPointers, sizeof(char *)), 8, false,
         "Expression parameters pointers pool.\n"},
        {&pool->subscriptionNamePool, 1, qolv::builtin::kNameBufferSize, 1, false, "Subscription name pool.\n"},
        {&pool->dataRepresentationPool, 1, Loans::sized(kRepresentations, sizeof(DDS_DataRepresentationId_t)), 2, false,
         "Data representation pool.\n"},
    };
    // Creation stops at the first failure and leaves the pools made so far in their slots;
    // initializePool then clears them away through finalizePool.
    return Loans::createPoolList(octetRequests, growth) && Loans::createTypeObjectFactory(pool) &&
           Loans::createPoolList(listRequests, growth);
}

// ---- Loans --------------------------------------------------------------------------------

// More identifiers than a buffer holds are cut to its four, with a warning.
bool transformRepresentation(SubscriptionData *sample, const SubscriptionParameters &p, SubscriptionPool *pool) {
    DDS_DataRepresentationIdSeq *ids = &sample->representation.value;
    // An empty or absent list needs no buffer, so the sequence is just set to length zero. The ||
    // means that the failure is logged only when setting the length fails.
    if (p.dataRepresentationCount <= 0 || p.dataRepresentation == nullptr) {
        return DDS_DataRepresentationIdSeq_set_length(ids, 0) || getFailed("representation");
    }
    DDS_Long kept = p.dataRepresentationCount;
    // Bounds the copy to what the buffer can hold. With six identifiers and room for four, kept
    // becomes 4 and the last two are dropped; the transform goes on, unlike with locators, where
    // too many is a failure.
    if (kept > kRepresentations) {
        DDSLog_warnTemplate(SUBMODULE, kTransform, ZUV_LOG_IGNORE_TEMPLATE,
                            "DataRepresentation sequence contains %d elements, only using the first %d",
                            static_cast<int>(kept), static_cast<int>(kRepresentations));
        kept = kRepresentations;
    }
    auto *buffer =
        static_cast<DDS_DataRepresentationId_t *>(REDAFastBufferPool_getBuffer(pool->dataRepresentationPool));
    if (buffer == nullptr) return outOfResources("data representation");
    // Lent with length and maximum both equal to kept, so the sequence has its final length before
    // the entries are written.
    if (!DDS_DataRepresentationIdSeq_loan_contiguous(ids, buffer, kept, kept)) {
        // A refused loan leaves the sequence without the buffer, so returnSequenceLoans could not
        // find it later. It has to go back to the pool here.
        REDAFastBufferPool_returnBuffer(pool->dataRepresentationPool, buffer);
        return fail("loan contiguous");
    }
    // Writes through the raw pointer, which works because the sequence now refers to this same
    // memory. The loop stops at kept and not at the record's count, which may be larger.
    for (DDS_Long i = 0; i < kept; ++i) buffer[i] = p.dataRepresentation[i];
    return true;
}

// Describes one locator list for lendLocators: where the locators come from, where they go, which
// pool lends the buffer, and a text for each way it can fail. It keeps the unicast and multicast
// lists on one code path.
struct LocatorLoan {
    DDS_LocatorSeq *seq;
    const PRESLocatorQosPolicy *from;
    REDAFastBufferPool *pool;
    const char *missing;
    const char *unmatched;
    const char *word;
    const char *loanFailed;
    const char *member;
};

bool lendLocators(const LocatorLoan &l) {
    // Only a list with entries takes a buffer. An empty one skips straight to the copy, so a
    // reader without multicast locators uses nothing from that pool.
    if (l.from->count > 0) {
        if (l.pool == nullptr) return fail(l.missing);
        // Checked before a buffer is taken, so a list that is too long fails without leaving
        // anything to give back.
        if (l.from->count > static_cast<int32_t>(qolv::builtin::kPoolLocators)) return fail(l.unmatched);
        auto *buffer = static_cast<DDS_Locator_t *>(REDAFastBufferPool_getBuffer(l.pool));
        if (buffer == nullptr) return outOfResources(l.word);
        // Lent empty but with the full capacity, in contrast to the representation list; the copy
        // below then fills it. If the loan is refused, the buffer goes back at once because the
        // sequence does not hold it.
        if (!DDS_LocatorSeq_loan_contiguous(l.seq, buffer, 0, static_cast<DDS_Long>(qolv::builtin::kPoolLocators))) {
            REDAFastBufferPool_returnBuffer(l.pool, buffer);
            return fail(l.loanFailed);
        }
    }
    return qolv::builtin::copyLocators(l.seq, l.from, static_cast<int32_t>(qolv::builtin::kPoolLocators)) ||
           getFailed(l.member);
}

bool lendLocatorLists(SubscriptionData *sample, const SubscriptionParameters &p, SubscriptionPool *pool) {
    const LocatorLoan unicast{&sample->unicast_locators,
                              &p.unicastLocators,
                              pool->unicastLocatorsPool,
                              "NULL unicastLocatorsPool",
                              "unmatched unicast locators max length",
                              "unicast locators",
                              "loan unicast_locators",
                              "unicast_locator"};
    const LocatorLoan multicast{&sample->multicast_locators,
                                &p.multicastLocators,
                                pool->multicastLocatorsPool,
                                "NULL multicastcastLocatorsPool",
                                "unmatched multicastcast locators max length",
                                "multicast locators",
                                "loan multicast_locators",
                                "multicast_locator"};
    // When the reader has no locators of its own, the unicast step is skipped and the sample's
    // unicast list is left as it was. The multicast list is handled in either case, unless the
    // unicast step failed.
    return (p.noOwnLocators != 0 || lendLocators(unicast)) && lendLocators(multicast);
}

// ---- Members ----------------------------------------------------------------------------------

void transformKeys(SubscriptionData *sample, const SubscriptionRecord &record) {
    // Each key is derived from a GUID in the record: the sample's own key from the reader's, the
    // participant key from the participant's.
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->key, &record.guid);
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->participant_key, &record.participantGuid);
    // The subscriber has no GUID of its own in the record. Its key starts as the participant's and
    // then has the object id replaced, so these two calls have to stay in this order; otherwise
    // the participant's id would overwrite the subscriber's.
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&sample->subscriber_key, &record.participantGuid);
    DDS_BuiltinTopicKey_set_object_idI(&sample->subscriber_key, record.parameters->subscriberObjectId);
}

bool transformRequestedQos(SubscriptionData *sample, const SubscriptionParameters &p) {
    // Conversions that return a code are checked, and the first one to fail is logged by member
    // name and ends the step. The time conversions for deadline and latency budget have no result
    // to check here.
    if (DDS_DurabilityQosPolicy_from_presentation_qos_policy(&sample->durability, &p.durability) != DDS_RETCODE_OK) {
        return getFailed("durability");
    }
    DDS_Duration_from_ntp_time(&sample->deadline.period, &p.deadline);
    DDS_Duration_from_ntp_time(&sample->latency_budget.duration, &p.latencyBudget);
    if (DDS_LivelinessQosPolicy_from_presentation_qos_policy(&sample->liveliness, &p.liveliness) != DDS_RETCODE_OK) {
        return getFailed("liveliness");
    }
    if (DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&sample->reliability, &p.reliability) != DDS_RETCODE_OK) {
        return getFailed("reliability");
    }
    if (DDS_OwnershipQosPolicy_from_presentation_qos_policy(&sample->ownership, &p.ownership) != DDS_RETCODE_OK) {
        return getFailed("ownership");
    }
    if (DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(&sample->destination_order, &p.destinationOrder) !=
        DDS_RETCODE_OK) {
        return getFailed("destination_order");
    }
    return true;
}

bool transformFilterAndPresentation(SubscriptionData *sample, const SubscriptionParameters &p) {
    // The filter is a time value in the record and is converted without a result to check, so
    // presentation is the only member here that can fail.
    DDS_TimeBasedFilterQosPolicy_from_ntp_time(&sample->time_based_filter, &p.timeBasedFilter);
    if (DDS_PresentationQosPolicy_from_presentation_qos_policy(&sample->presentation, &p.presentation) !=
        DDS_RETCODE_OK) {
        return getFailed("presentation");
    }
    return true;
}

bool transformGroupMembers(SubscriptionData *sample, const SubscriptionParameters &p, SubscriptionPool *pool) {
    // Bundles the destination sequence, the source octets with their length, the pool and the
    // failure texts, so lendOctets can treat topic, group and user data alike.
    const qolv::builtin::OctetLoan topicData{
        &sample->topic_data.value,         p.topicData,  p.topicDataLength, pool->topicDataPool, "topicDataPool",
        "unmatched topic data max length", "topic data", "topic_data"};
    const qolv::builtin::OctetLoan groupData{
        &sample->group_data.value,         p.groupData,  p.groupDataLength, pool->groupDataPool, "groupDataPool",
        "unmatched group data max length", "group data", "group_data"};
    // Partition comes first and needs two pools, one for pointers and one for strings. A failure
    // leaves the earlier loans on the sample for returnBuffers to collect.
    return Loans::lendPartition(sample, p, pool) && Loans::lendOctets(topicData) && Loans::lendOctets(groupData);
}

// ---- Content filter ------------------------------------------------------------------------

// Texts laid one after the other, each terminated, never past the end.
struct TextRoom {
    // Where the next text will start. It moves past each text and its terminator, so earlier texts
    // are not overwritten.
    char *next;
    // Bytes still free from next to the end of the buffer; the two fields have to change together.
    size_t left;
};

char *placeText(TextRoom *room, const char *text, size_t length) {
    // Equality is refused as well, because the terminator needs a byte of its own. With 8 bytes
    // left, a text of 7 fits and leaves 0, while a text of 8 is turned away. Once nothing is left,
    // even an empty text is refused.
    if (length >= room->left) return nullptr;
    char *at = room->next;
    std::memcpy(at, text, length);
    at[length] = '\0';
    room->next += length + 1;
    room->left -= length + 1;
    return at;
}

// The topic name opens the buffer (empty when the reader has none), so the
// buffer is found again when it goes back; the other absent strings stay
// null.
bool placeFilterStrings(DDS_ContentFilterProperty_t *dst, const DISCContentFilterProperty &f, TextRoom *room,
                        size_t *used) {
    const char *topic = f.contentFilterTopicName != nullptr ? f.contentFilterTopicName : "";
    if (placeText(room, topic, std::strlen(topic)) == nullptr) return false;
    // The two arrays run in parallel: the text at an index goes into the slot at the same index,
    // so entries have to be added or moved in both.
    char **slots[] = {&dst->related_topic_name, &dst->filter_class_name, &dst->filter_expression};
    const char *texts[] = {f.relatedTopicName, f.filterClassName, f.filterExpression};
    *used = std::strlen(topic) + 1;
    // Adds up the bytes that the present strings take, terminators included. A topic name of 5
    // characters and an expression of 9, with the other two absent, give 6 + 10 = 16.
    // placeParameters subtracts this sum from the filter's total length.
    for (size_t i = 0; i < 3; ++i) {
        if (texts[i] == nullptr) continue;
        const size_t length = std::strlen(texts[i]);
        *slots[i] = placeText(room, texts[i], length);
        // The failing slot is null at this point, while earlier slots already point into the
        // buffer. That is no obstacle to giving it back, since returnContentFilter clears all of
        // them.
        if (*slots[i] == nullptr) return false;
        *used += length + 1;
    }
    return true;
}

// The parameters lie end to end within the filter's total length once its
// strings are counted: one running past it is refused rather than read.
bool placeParameters(DDS_StringSeq *seq, const DISCContentFilterProperty &f, TextRoom *room, size_t used) {
    // A negative count is treated as zero, so the sequence keeps the length it has and the texts
    // are not touched.
    const DDS_Long count = f.expressionParameterCount > 0 ? f.expressionParameterCount : 0;
    if (count == 0) return true;
    // The new length has to fit in the pointer buffer lent by lendParameterPointers, which is why
    // that call comes first and refuses counts above the capacity.
    if (f.expressionParameters == nullptr || !DDS_StringSeq_set_length(seq, count)) return false;
    const char *next = f.expressionParameters;
    // What remains for the parameters: a total of 30 with 16 used leaves 14. If the strings
    // already use up the total or more, the result is 0; a plain subtraction of unsigned values
    // would wrap round to a huge number.
    size_t left = used < f.totalLength ? f.totalLength - used : 0;
    for (DDS_Long i = 0; i < count; ++i) {
        const size_t length = strnlen(next, left);
        // strnlen returns its limit when it meets no terminator within it, so equality means the
        // text runs past the filter's data. It also catches left being 0 with parameters still to
        // come. With left at 14, a text of 3 passes and the next step starts 4 bytes on with 10
        // left.
        if (length == left) return false;
        char *placed = placeText(room, next, length);
        // A second and separate limit: left guards what is read from the record, and the room
        // guards what is written to the pool buffer.
        if (placed == nullptr) return false;
        *DDS_StringSeq_get_reference(seq, i) = placed;
        next += length + 1;
        left -= length + 1;
    }
    return true;
}

bool lendParameterPointers(DDS_StringSeq *seq, const DISCContentFilterProperty &f, SubscriptionPool *pool) {
    // No parameters means no pointer buffer. The same test in placeParameters makes it skip the
    // sequence, so the two agree.
    if (f.expressionParameterCount <= 0) return true;
    if (pool->expressionParametersPtrPool == nullptr) return fail("NULL expressionParametersPtrPool");
    // Tested before a buffer is taken, so an oversized filter leaves nothing to return.
    if (f.expressionParameterCount > kParameterPointers) return fail("unmatched expression parameters max length");
    auto **pointers = static_cast<char **>(REDAFastBufferPool_getBuffer(pool->expressionParametersPtrPool));
    if (pointers == nullptr) return outOfResources("content filter parameters");
    // Pool buffers come back with whatever their last user left, so all the pointers are set to
    // null before the sequence can show them. An entry not yet placed is then null and not a stale
    // address.
    std::memset(static_cast<void *>(pointers), 0, sizeof(char *) * kParameterPointers);
    // Lent with length zero and full capacity; placeParameters raises the length once it knows the
    // count. A refused loan is undone here, as the sequence would not lead back to the buffer.
    if (!DDS_StringSeq_loan_contiguous(seq, pointers, 0, kParameterPointers)) {
        REDAFastBufferPool_returnBuffer(pool->expressionParametersPtrPool, pointers);
        return fail("loan contiguous content filter parameters");
    }
    return true;
}

bool lendContentFilter(DDS_ContentFilterProperty_t *dst, const DISCContentFilterProperty &f, SubscriptionPool *pool) {
    // A reader without a filter succeeds at once, with dst unchanged and no pool needed.
    if (!qolv::builtin::hasContentFilter(f)) return true;
    if (pool->contentFilterTopicNamePool == nullptr) return fail("NULL contentFilterTopicNamePool");
    const size_t size = REDAFastBufferPool_getBufferSize(pool->contentFilterTopicNamePool);
    // Compared with the actual buffer size and before any loan, so a filter whose stated length is
    // too great fails early. The checks in placeText still apply to every text written.
    if (f.totalLength > size) return fail("unmatched content filter property max length");
    // The pointer loan comes before the text buffer. Should the text buffer then be unavailable,
    // the pointers are already attached to the sequence and returnContentFilter gives them back.
    if (!lendParameterPointers(&dst->expression_parameters, f, pool)) return false;
    auto *buffer = static_cast<char *>(REDAFastBufferPool_getBuffer(pool->contentFilterTopicNamePool));
    if (buffer == nullptr) return outOfResources("content filter properties");
    // Recorded before any text is placed, so the buffer can be found and returned even if placing
    // the very first text fails. The topic name goes to this same address, so the pointer stays
    // right when it succeeds.
    dst->content_filter_topic_name = buffer;
    TextRoom room{buffer, size};
    size_t used = 0;
    // The strings have to be placed first: they settle used and move the room forward, and
    // placeParameters depends on both.
    return (placeFilterStrings(dst, f, &room, &used) && placeParameters(&dst->expression_parameters, f, &room, used)) ||
           getFailed("content_filter_property");
}
bool transformVendorMembers(SubscriptionData *sample, const SubscriptionParameters &p) {
    DDS_GUID_copy_from_pres_guid(&sample->virtual_guid, &p.virtualGuid);
    if (DDS_ServiceQosPolicy_from_presentation_qos_policy(&sample->service, &p.serviceKind) != DDS_RETCODE_OK) {
        return getFailed("service");
    }
    // The version is packed with the major number in the high byte and the minor in the low one,
    // so 0x0203 gives major 2 and minor 3.
    sample->rtps_protocol_version.major = static_cast<DDS_Octet>(p.protocolVersion >> 8);
    sample->rtps_protocol_version.minor = static_cast<DDS_Octet>(p.protocolVersion & 0xffu);
    DDS_VendorId_tPlugin_copy_from_presentation_qos_policy(&sample->rtps_vendor_id, &p.vendorId);
    DDS_ProductVersion_tPlugin_from_discoveryI(&sample->product_version, &p.productVersion);
    // Flags in the record may hold any nonzero value for true. They are reduced to the two boolean
    // constants, which matters because equality compares the stored values directly.
    sample->disable_positive_acks = p.disablePositiveAcks != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    sample->expects_inline_qos = p.expectsInlineQos != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    sample->receive_queue_size = p.receiveQueueSize;
    sample->is_incompatible = p.isIncompatible != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return true;
}

bool transformConsistencyAndTrust(SubscriptionData *sample, const SubscriptionParameters &p) {
    if (DDS_TypeConsistencyEnforcementQosPolicy_from_presentation_qos_policy(&sample->type_consistency,
                                                                             &p.typeConsistency) != DDS_RETCODE_OK) {
        return getFailed("type_consistency");
    }
    // Both structures are filled by position from the same record, the first with the two bitmasks
    // and the second with the supported and required masks. Reordering the fields of either type
    // would silently swap its values.
    sample->trust_protection_info = {p.trustInfo.bitmask, p.trustInfo.pluginBitmask};
    sample->trust_algorithm_info = {p.trustInfo.supportedMask, p.trustInfo.requiredMask};
    return true;
}

bool transformAll(SubscriptionData *sample, const SubscriptionRecord &record, SubscriptionPool *pool, bool copyNames) {
    const SubscriptionParameters &p = *record.parameters;
    // The keys are set before any step that can fail, so a sample whose transform fails later
    // still carries the identity of the reader.
    transformKeys(sample, record);
    const qolv::builtin::OctetLoan userData{
        &sample->user_data.value,         p.userData,  p.userDataLength, pool->userDataPool, "userDataPool",
        "unmatched user data max length", "user data", "user_data"};
    // A single && chain: each step runs only if those before it succeeded, and the failing step
    // writes its own report. Buffers lent up to then stay on the sample and are not returned here.
    // copyNames goes to the names and the type code, the two steps that depend on whether names
    // are copied or borrowed.
    return Loans::transformNames(sample, p, copyNames) && transformRequestedQos(sample, p) &&
           Loans::lendOctets(userData) && transformRepresentation(sample, p, pool) &&
           transformFilterAndPresentation(sample, p) && transformGroupMembers(sample, p, pool) &&
           Loans::lendTypeCode(sample, p, pool, copyNames) && Loans::copyTypeObject(sample, p, pool) &&
           lendLocatorLists(sample, p, pool) &&
           lendContentFilter(&sample->content_filter_property, p.contentFilter, pool) &&
           Loans::lendProperties(sample, p, pool) && Loans::lendDataTags(sample, p, pool) &&
           transformVendorMembers(sample, p) &&
           Loans::lendEntityName(&sample->subscription_name.name, p.name, pool,
                                 "subscription name exceeds max length") &&
           Loans::lendEntityName(&sample->subscription_name.role_name, p.roleName, pool,
                                 "subscription roleName exceeds max length") &&
           transformConsistencyAndTrust(sample, p);
}

// ---- Returning the loans ----------------------------------------------------------------------

void returnSequenceLoans(SubscriptionData *sample, SubscriptionPool *pool) {
    // Property and tag entries need more than handing back one buffer, so this call also receives
    // the length and element accessors, which the plain returnLoan calls below do without.
    Loans::returnNamedValues(&sample->property.value, pool->propertyPool, DDS_PropertySeq_get_contiguous_bufferI,
                             DDS_PropertySeq_unloan, DDS_PropertySeq_has_ownership, DDS_PropertySeq_get_length,
                             DDS_PropertySeq_get_reference);
    Loans::returnNamedValues(&sample->data_tags.tags, pool->dataTagPool, DDS_TagSeq_get_contiguous_bufferI,
                             DDS_TagSeq_unloan, DDS_TagSeq_has_ownership, DDS_TagSeq_get_length,
                             DDS_TagSeq_get_reference);
    // The buffer, unloan and ownership functions are passed together, so one template can serve
    // sequences of different types and can ask whether a sequence owns its memory.
    Loans::returnLoan(&sample->unicast_locators, pool->unicastLocatorsPool, DDS_LocatorSeq_get_contiguous_bufferI,
                      DDS_LocatorSeq_unloan, DDS_LocatorSeq_has_ownership);
    Loans::returnLoan(&sample->multicast_locators, pool->multicastLocatorsPool, DDS_LocatorSeq_get_contiguous_bufferI,
                      DDS_LocatorSeq_unloan, DDS_LocatorSeq_has_ownership);
    Loans::returnLoan(&sample->representation.value, pool->dataRepresentationPool,
                      DDS_DataRepresentationIdSeq_get_contiguous_bufferI, DDS_DataRepresentationIdSeq_unloan,
                      DDS_DataRepresentationIdSeq_has_ownership);
}

void returnContentFilter(DDS_ContentFilterProperty_t *filter, SubscriptionPool *pool) {
    // Returns just the array of pointers. The parameter texts themselves lie in the text buffer,
    // which goes back in the next step.
    Loans::returnLoan(&filter->expression_parameters, pool->expressionParametersPtrPool,
                      DDS_StringSeq_get_contiguous_bufferI, DDS_StringSeq_unloan, DDS_StringSeq_has_ownership);
    // The topic name pointer is the start of the whole text buffer, so returning it gives back all
    // the filter's strings at once. The other three point into the middle of the same buffer and
    // must not be returned separately.
    if (filter->content_filter_topic_name != nullptr && pool->contentFilterTopicNamePool != nullptr) {
        REDAFastBufferPool_returnBuffer(pool->contentFilterTopicNamePool, filter->content_filter_topic_name);
    }
    // Cleared so that a second call does not return the same buffer twice, and so that finalizing
    // the sample later does not meet pointers into pool memory.
    filter->content_filter_topic_name = nullptr;
    filter->related_topic_name = nullptr;
    filter->filter_class_name = nullptr;
    filter->filter_expression = nullptr;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_SubscriptionBuiltinTopicDataPlugin_initializePool(SubscriptionPool *pool,
                                                                  const REDAFastBufferPoolGrowthProperty *growth,
                                                                  REDAWorker *) {
    // A missing pool record or growth setting is answered with false and is not logged.
    if (pool == nullptr || growth == nullptr) return DDS_BOOLEAN_FALSE;
    // A maximum of zero buffers means nothing is to be lent, so success is reported without
    // creating a pool. The slots keep the values the caller gave them.
    if (growth->maximal == 0) return DDS_BOOLEAN_TRUE;
    if (!createPools(pool, growth)) {
        // Removes what was created before the failure. The factory may not have been reached yet,
        // and finalizePool deletes it whenever its pointer is not null, so the caller has to pass
        // a record with that pointer cleared.
        DDS_SubscriptionBuiltinTopicDataPlugin_finalizePool(pool);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_SubscriptionBuiltinTopicDataPlugin_finalizePool(SubscriptionPool *pool) {
    if (pool == nullptr) return;
    // Holds the addresses of the slots and not the pool pointers, so deletePool works on the
    // record itself. A pool added to createPools has to be added here too, or it will not be
    // deleted.
    REDAFastBufferPool **order[] = {&pool->userDataPool,
                                    &pool->groupDataPool,
                                    &pool->topicDataPool,
                                    &pool->partitionPointerPool,
                                    &pool->partitionPool,
                                    &pool->typeCodePool,
                                    &pool->propertyPool,
                                    &pool->dataTagPool,
                                    &pool->unicastLocatorsPool,
                                    &pool->multicastLocatorsPool,
                                    &pool->contentFilterTopicNamePool,
                                    &pool->expressionParametersPtrPool,
                                    &pool->subscriptionNamePool,
                                    &pool->dataRepresentationPool};
    for (REDAFastBufferPool **slot : order) Loans::deletePool(slot);
    // The factory is not a buffer pool and needs its own delete call. Clearing the pointer
    // afterwards keeps a repeated call from deleting it again.
    if (pool->typeObjectFactory != nullptr) DDS_TypeObjectFactory_delete(pool->typeObjectFactory);
    pool->typeObjectFactory = nullptr;
}

DDS_Boolean DDS_SubscriptionBuiltinTopicDataTransformI(void *sample, const void *record, void *pool,
                                                       DDS_Boolean copy_names) {
    // The arguments arrive untyped to suit the discovery callback, so nothing checks that they
    // really point to these types; the caller has to pass matching ones.
    auto *data = static_cast<SubscriptionData *>(sample);
    const auto *discovered = static_cast<const SubscriptionRecord *>(record);
    auto *pools = static_cast<SubscriptionPool *>(pool);
    // A record without parameters is refused like a missing one, and both are logged as record,
    // because the steps below dereference the parameters without testing them.
    if (data == nullptr || discovered == nullptr || discovered->parameters == nullptr) {
        DDSLog_exception(SUBMODULE, kTransform, DDS_LOG_BAD_PARAMETER_s, data == nullptr ? "sample" : "record");
        return DDS_BOOLEAN_FALSE;
    }
    // Checked before anything is lent, so the sample is left as it was.
    if (pools == nullptr) {
        fail("NULL pool record");
        return DDS_BOOLEAN_FALSE;
    }
    // transformRepresentation takes its buffer without testing the pool pointer, so the test has
    // to be made here. A reader that lists no representations can do without that pool.
    if (discovered->parameters->dataRepresentationCount > 0 && pools->dataRepresentationPool == nullptr) {
        fail("NULL dataRepresentationPool");
        return DDS_BOOLEAN_FALSE;
    }
    return transformAll(data, *discovered, pools, copy_names != 0) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_SubscriptionBuiltinTopicDataTransform(void *sample, const void *record, void *pool, REDAWorker *) {
    // Calls through the manager copy the names, so samples filled this way have to be given back
    // with copy_names true as well. The worker is not used.
    return DDS_SubscriptionBuiltinTopicDataTransformI(sample, record, pool, DDS_BOOLEAN_TRUE);
}

void DDS_SubscriptionBuiltinTopicDataTransform_returnBuffers(SubscriptionData *sample, SubscriptionPool *pool,
                                                             DDS_Boolean copy_names) {
    // Both are needed to return anything, so a null for either ends the call quietly.
    if (sample == nullptr || pool == nullptr) return;
    // Each step returns the buffers of its own members to the pools they came from. The sample
    // itself is neither finalized nor freed here, and the pools have to exist still.
    Loans::returnOctetLoans(sample, pool);
    Loans::returnPartition(sample, pool);
    Loans::returnTypeCode(sample, pool);
    Loans::returnTypeObject(sample, pool);
    returnSequenceLoans(sample, pool);
    returnContentFilter(&sample->content_filter_property, pool);
    // The name and the role name were lent separately from the same pool, so each needs its own
    // return.
    Loans::returnEntityName(&sample->subscription_name.name, pool);
    Loans::returnEntityName(&sample->subscription_name.role_name, pool);
    // Borrowed from the core's record: never the sample's to free.
    if (!copy_names) {
        // Applies when the transform ran with copy_names false. Passing a different value here
        // would either leave borrowed pointers in the sample or drop names that it owns.
        sample->topic_name = nullptr;
        sample->type_name = nullptr;
    }
}

}  // extern "C"

// The transform is what the discovery plug-in manager calls for this kind.
static_assert(std::is_same_v<decltype(&DDS_SubscriptionBuiltinTopicDataTransform), DISCBuiltinTopicTransform>);
