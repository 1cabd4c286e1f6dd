// A writer's multicast channels against its participant: their limits and
// the core's channel list.
#include "qos/multi_channel_core.h"

#include <algorithm>
#include <cstring>

#include "infrastructure/participant_access.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/policy_convention.h"

namespace {

// Counts the terminating null, so the longest name accepted has 255 characters.
constexpr size_t kFilterNameMax = 256;

}  // namespace

extern "C" {

// Keeps the first failure found in one pointer, which also stops the later checks, and logs it
// once at the end. Nothing is changed in the policy.
DDS_Boolean DDS_MultiChannelQosPolicy_is_consistentI(const DDS_MultiChannelQosPolicy *self,
                                                     DDS_DomainParticipant *participant) {
    if (self == nullptr || participant == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_Long count = DDS_ChannelSettingsSeq_get_length(&self->channels);
    // Without channels the filter name is not checked, so a null name is accepted here.
    if (count == 0) return DDS_BOOLEAN_TRUE;
    const char *failure = nullptr;
    // The order matters: the null test has to come before strlen reads the name.
    if (count > DDS_DomainParticipant_get_channel_seq_max_lengthI(participant)) {
        failure = "too many locators";
    } else if (self->filter_name == nullptr) {
        failure = "filter name NULL";
    } else if (std::strlen(self->filter_name) >= kFilterNameMax) {
        failure = "filter name too long";
    }
    const DDS_Long maxLocators = DDS_DomainParticipant_get_max_locator_list_size(participant);
    const DDS_Long maxExpression = DDS_DomainParticipant_get_channel_filter_expression_max_lengthI(participant);
    // Does not run at all if the count or the filter name has already failed, so the first message
    // is kept.
    for (DDS_Long i = 0; failure == nullptr && i < count; ++i) {
        const DDS_ChannelSettings_t *channel =
            DDS_ChannelSettingsSeq_get_reference(const_cast<DDS_ChannelSettingsSeq *>(&self->channels), i);
        if (channel == nullptr || channel->filter_expression == nullptr) {
            failure = "bad structure";
        } else if (DDS_TransportMulticastSettingsSeq_get_length(&channel->multicast_settings) > maxLocators) {
            failure = "too many locators";
        } else if (static_cast<DDS_Long>(std::strlen(channel->filter_expression)) > maxExpression) {
            failure = "filter expression too long";
        }
    }
    if (failure == nullptr) return DDS_BOOLEAN_TRUE;
    QosLog_exception(ZUV_LOG_ANY_FAILURE_s, failure);
    return DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_MultiChannelQosPolicy_to_presentation_qos_property(
    const DDS_MultiChannelQosPolicy *self, PRESLocatorFilterQosPolicy *property, DDS_Long max_locators,
    DDS_Long domain_id, const DDS_RtpsWellKnownPorts_t *ports, const char *enabled_aliases,
    const ZUVNetioConfigurator *configurator, REDAWorker *worker) {
    (void)worker;
    if (self == nullptr || property == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "dst");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_Long length = DDS_ChannelSettingsSeq_get_length(&self->channels);
    // Resets the property without freeing an array it may hold, so callers pass one that owns
    // none.
    if (length == 0) {
        *property = PRESLocatorFilterQosPolicy{};
        return DDS_RETCODE_OK;
    }
    // Taking the larger value ensures the array has room for every channel that the loop below
    // writes.
    const DDS_Long maximum = std::max(length, DDS_ChannelSettingsSeq_get_maximum(&self->channels));
    PRESLocatorFilter *entries = nullptr;
    if (!ZUVOsapiHeap_allocateArray(&entries, maximum, PRESLocatorFilter)) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "allocation failure");
        return DDS_RETCODE_ERROR;
    }
    // Clears the spare entries past length too, and leaves the entries after a failed conversion
    // zeroed rather than undefined.
    std::memset(static_cast<void *>(entries), 0, sizeof(PRESLocatorFilter) * static_cast<size_t>(maximum));
    // The property owns the array from here: a failure below leaves it to
    // the writer property's free.
    property->maximum = maximum;
    property->length = length;
    property->element = entries;
    // The pointer is shared with the policy, so the policy's name must stay alive and unchanged
    // while the property is in use.
    property->filterName = self->filter_name;
    // Each entry has a fixed locator array, so the caller's limit is capped at that list's size. A
    // larger max_locators cannot make the conversion write past it.
    const DDS_Long bound = std::min<DDS_Long>(max_locators, PRES_LOCATOR_LIST_MAX);
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_ChannelSettings_t *channel =
            DDS_ChannelSettingsSeq_get_reference(const_cast<DDS_ChannelSettingsSeq *>(&self->channels), i);
        PRESLocatorFilter &entry = entries[i];
        DDS_Long count = 0;
        // On failure the property already shows the full length, but this entry's count and
        // expression and the later entries are still zero.
        if (DDS_TransportMulticastSettingsSeq_to_locators(
                &channel->multicast_settings, entry.locators.locator, &count, bound, domain_id, ports, enabled_aliases,
                configurator, "DDS_ChannelSettingsSeq_to_presentation_sequence") != DDS_RETCODE_OK) {
            QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "DDS_TransportMulticastSettingsSeq_to_locators failure");
            return DDS_RETCODE_ERROR;
        }
        entry.locators.count = count;
        // A missing expression is replaced by a string literal, so strlen and the core get a valid
        // pointer that needs no freeing.
        const char *expression = channel->filter_expression != nullptr ? channel->filter_expression : "";
        entry.filterExpression = expression;
        // Counts the terminating null: an expression such as "x > 3" has 5 characters and is
        // stored with length 6. The maximum is the same, as there is no spare room in a borrowed
        // string.
        entry.filterExpressionLength = static_cast<uint32_t>(std::strlen(expression) + 1);
        entry.filterExpressionMaximum = entry.filterExpressionLength;
        entry.priority = channel->priority;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
