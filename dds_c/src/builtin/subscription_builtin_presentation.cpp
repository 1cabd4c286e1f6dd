// Fills a subscription sample from the core's record of a reader, every
// variable member allocated on the heap: the road the participant takes
// when an application asks for a reader's data.  The keys and names are
// the caller's to set.
#include <cstring>
#include <initializer_list>

#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_typeobject.h"
#include "qolvcore/disc_builtin.h"
#include "runtime/log_private.h"

// Converts the core's record of a reader into a subscription sample through a chain of steps that
// ends at the first failure. Each step writes straight into the sample and logs the member it
// could not convert, so after an error the sample holds a mix of new and earlier values. Strings,
// type code and type object already in the sample are freed before they are replaced, so the
// sample must have been initialized before the call.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

using SubscriptionData = DDS_SubscriptionBuiltinTopicData;
using SubscriptionParameters = DISCSubscriptionParameters;

namespace {

constexpr const char *kFromProperty = "DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI";

// Returns false so that a failed check can log its member and leave the step in one statement.
bool propertyGetFailed(const char *member) {
    DDSLog_exception(SUBMODULE, kFromProperty, DDS_LOG_GET_FAILURE_s, member);
    return false;
}

bool ok(DDS_ReturnCode_t result) { return result == DDS_RETCODE_OK; }

bool copyRequestedQos(SubscriptionData *self, const SubscriptionParameters &p) {
    if (!ok(DDS_DurabilityQosPolicy_from_presentation_qos_policy(&self->durability, &p.durability))) {
        return propertyGetFailed("durability");
    }
    // The time conversions give no result to check, unlike the policy conversions around them.
    DDS_Duration_from_ntp_time(&self->deadline.period, &p.deadline);
    DDS_Duration_from_ntp_time(&self->latency_budget.duration, &p.latencyBudget);
    if (!ok(DDS_LivelinessQosPolicy_from_presentation_qos_policy(&self->liveliness, &p.liveliness))) {
        return propertyGetFailed("liveliness");
    }
    if (!ok(DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&self->reliability, &p.reliability))) {
        return propertyGetFailed("reliability");
    }
    if (!ok(DDS_OwnershipQosPolicy_from_presentation_qos_policy(&self->ownership, &p.ownership))) {
        return propertyGetFailed("ownership");
    }
    if (!ok(DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(&self->destination_order,
                                                                       &p.destinationOrder))) {
        return propertyGetFailed("destination_order");
    }
    return true;
}

bool copyVariableMembers(SubscriptionData *self, const SubscriptionParameters &p) {
    using namespace qolv::builtin;
    if (!copyUserData(&self->user_data.value, p.userData, p.userDataLength)) return propertyGetFailed("user_data");
    DDS_TimeBasedFilterQosPolicy_from_ntp_time(&self->time_based_filter, &p.timeBasedFilter);
    if (!ok(DDS_PresentationQosPolicy_from_presentation_qos_policy(&self->presentation, &p.presentation))) {
        return propertyGetFailed("presentation");
    }
    // The order matters: the copy runs only when the partition text has passed the terminator
    // check, so it never walks a list that failed it.
    if (!partitionTerminated(p.partition, p.partitionLength) ||
        !ok(copyPartitionAllocating(&self->partition, p.partition, p.partitionLength))) {
        return propertyGetFailed("partition");
    }
    if (!copyUserData(&self->topic_data.value, p.topicData, p.topicDataLength)) return propertyGetFailed("topic_data");
    if (!copyUserData(&self->group_data.value, p.groupData, p.groupDataLength)) return propertyGetFailed("group_data");
    if (!copyProperties(&self->property.value, p.property, p.propertyCount, nullptr)) {
        return propertyGetFailed("property");
    }
    if (!copyTagsAllocating(&self->data_tags.tags, p.dataTag, p.dataTagCount)) return propertyGetFailed("data tag");
    return true;
}

bool copyLocatorLists(SubscriptionData *self, const SubscriptionParameters &p) {
    using qolv::builtin::copyLocators;
    // A nonzero noOwnLocators skips the unicast list, which then keeps what the sample held, and
    // this is no failure. The multicast list is copied in either case.
    if (p.noOwnLocators == 0 &&
        !copyLocators(&self->unicast_locators, &p.unicastLocators, DISC_ENDPOINT_UNICAST_LOCATOR_MAX)) {
        return propertyGetFailed("unicast_locator");
    }
    if (!copyLocators(&self->multicast_locators, &p.multicastLocators, DISC_ENDPOINT_MULTICAST_LOCATOR_MAX)) {
        return propertyGetFailed("multicast_locator");
    }
    return true;
}

// A null core string stays null; a present one is duplicated.
bool duplicate(char **slot, const char *text) {
    // The old string is freed before the new one is made, so text must not point into *slot.
    DDS_String_free(*slot);
    *slot = text != nullptr ? DDS_String_dup(text) : nullptr;
    // A null text is a success; only a failed allocation makes this false.
    return text == nullptr || *slot != nullptr;
}

// The octets the total length leaves for the parameters once the four
// strings (each with its terminator) are counted; none when they overrun.
size_t parameterRoom(const DISCContentFilterProperty &f) {
    // With a total length of 40 and the strings "T", "R", "F" and "x > 1", used becomes 2 + 2 + 2
    // + 6 = 12, which leaves 28 octets. A null string counts for nothing, not even a terminator.
    size_t used = 0;
    for (const char *text : {f.contentFilterTopicName, f.relatedTopicName, f.filterClassName, f.filterExpression}) {
        if (text != nullptr) used += std::strlen(text) + 1;
    }
    // Compared before subtracting, because the unsigned difference would wrap: 50 used of 40 must
    // give 0, not a huge room.
    return used < f.totalLength ? f.totalLength - used : 0;
}

// The parameters lie end to end, each terminated, within the filter's
// total length: a parameter running past it is refused rather than read.
bool copyParameters(DDS_StringSeq *dst, const DISCContentFilterProperty &f) {
    // A negative count is treated as no parameters.
    const DDS_Long count = f.expressionParameterCount > 0 ? f.expressionParameterCount : 0;
    if (count > 0 && f.expressionParameters == nullptr) return false;
    // Runs for a count of 0 too, which empties a sequence that still held earlier parameters.
    if (!DDS_StringSeq_ensure_length(dst, count, count)) return false;
    const char *next = f.expressionParameters;
    size_t left = parameterRoom(f);
    for (DDS_Long i = 0; i < count; ++i) {
        // With 6 octets left holding "10" and "ab", each terminated, the first has length 2 and
        // leaves 3, the second has length 2 and leaves 0. A third would find length 0 equal to
        // left 0 and be refused.
        const size_t length = strnlen(next, left);
        // Equality means that no terminator lies in the remaining octets. Past this check
        // duplicate can read up to the terminator without leaving them.
        if (length == left) return false;
        if (!duplicate(DDS_StringSeq_get_reference(dst, i), next)) return false;
        next += length + 1;
        left -= length + 1;
    }
    return true;
}

bool copyContentFilter(DDS_ContentFilterProperty_t *dst, const DISCContentFilterProperty &f) {
    // Without a filter in the record the step succeeds and leaves the sample's filter property as
    // it was.
    if (!qolv::builtin::hasContentFilter(f)) return true;
    // Stops at the first member that cannot be copied; those already duplicated remain in the
    // sample, which owns them. One log entry stands for the whole group.
    const bool copied = duplicate(&dst->content_filter_topic_name, f.contentFilterTopicName) &&
                        duplicate(&dst->related_topic_name, f.relatedTopicName) &&
                        duplicate(&dst->filter_class_name, f.filterClassName) &&
                        duplicate(&dst->filter_expression, f.filterExpression) &&
                        copyParameters(&dst->expression_parameters, f);
    return copied || propertyGetFailed("content_filter_property");
}

// The record's type object is copied; this road gives no type code.
bool copyType(SubscriptionData *self, const SubscriptionParameters &p) {
    // Both old descriptions are released and set to null before a new one is made, so a failure
    // below leaves null pointers rather than dangling ones.
    if (self->type_code != nullptr) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), self->type_code, &ex);
        self->type_code = nullptr;
    }
    DDS_TypeObject_delete(self->type);
    self->type = nullptr;
    // A record without a type object is valid and leaves the sample's type null.
    if (p.typeObject == nullptr) return true;
    // Builds a separate object from the type code, so that the sample can delete its own without
    // touching the record's.
    self->type = ZUVCdrTypeObject_createFromTypeCode(nullptr, ZUVCdrTypeObject_getTypeCode(p.typeObject));
    if (self->type != nullptr) return true;
    DDSLog_exception(SUBMODULE, kFromProperty, ZUV_LOG_ANY_FAILURE_s, "copy TypeObject");
    return false;
}

bool copyVendorMembers(SubscriptionData *self, const SubscriptionParameters &p) {
    DDS_BuiltinTopicKey_set_object_idI(&self->subscriber_key, p.subscriberObjectId);
    if (!ok(DDS_ServiceQosPolicy_from_presentation_qos_policy(&self->service, &p.serviceKind))) {
        return propertyGetFailed("service");
    }
    DDS_GUID_copy_from_pres_guid(&self->virtual_guid, &p.virtualGuid);
    // The major number sits above the low eight bits: 0x0205 gives major 2 and minor 5.
    self->rtps_protocol_version.major = static_cast<DDS_Octet>(p.protocolVersion >> 8);
    self->rtps_protocol_version.minor = static_cast<DDS_Octet>(p.protocolVersion & 0xffu);
    DDS_VendorId_tPlugin_copy_from_presentation_qos_policy(&self->rtps_vendor_id, &p.vendorId);
    DDS_ProductVersion_tPlugin_from_discoveryI(&self->product_version, &p.productVersion);
    return true;
}

// The reader's name is checked like every other member: a name that
// cannot be copied fails the conversion instead of leaving it unnamed.
bool copyReaderFlagsAndNames(SubscriptionData *self, const SubscriptionParameters &p) {
    // The comparison turns any nonzero flag into exactly DDS_BOOLEAN_TRUE.
    self->disable_positive_acks = p.disablePositiveAcks != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    self->expects_inline_qos = p.expectsInlineQos != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    self->receive_queue_size = p.receiveQueueSize;
    self->is_incompatible = p.isIncompatible != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    if (!qolv::builtin::copyEntityNameAllocating(&self->subscription_name, p.name, p.roleName)) {
        return propertyGetFailed("subscription_name");
    }
    if (!ok(DDS_TypeConsistencyEnforcementQosPolicy_from_presentation_qos_policy(&self->type_consistency,
                                                                                 &p.typeConsistency))) {
        return propertyGetFailed("type_consistency");
    }
    // A null array or a count that is not positive becomes 0, so the sequence is never told to
    // read elements from a null array.
    const DDS_Long ids =
        p.dataRepresentation != nullptr && p.dataRepresentationCount > 0 ? p.dataRepresentationCount : 0;
    if (!DDS_DataRepresentationIdSeq_from_array(&self->representation.value, p.dataRepresentation, ids)) {
        return propertyGetFailed("representation");
    }
    // Both structures are filled by position, so the order of the values must match the order of
    // their members.
    self->trust_protection_info = {p.trustInfo.bitmask, p.trustInfo.pluginBitmask};
    self->trust_algorithm_info = {p.trustInfo.supportedMask, p.trustInfo.requiredMask};
    return true;
}

}  // namespace

// Tells a missing argument (BAD_PARAMETER) from a failed conversion (ERROR); which member failed
// appears only in the log.
extern "C" DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI(
    SubscriptionData *self, const SubscriptionParameters *p) {
    if (self == nullptr || p == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    const bool copied = copyRequestedQos(self, *p) && copyVariableMembers(self, *p) && copyLocatorLists(self, *p) &&
                        copyContentFilter(&self->content_filter_property, p->contentFilter) && copyType(self, *p) &&
                        copyVendorMembers(self, *p) && copyReaderFlagsAndNames(self, *p);
    return copied ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}
