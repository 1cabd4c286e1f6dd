// The availability policy: required groups of matched endpoints and the
// waiting times for data and endpoints.
#include "dds_c/dds_c_availability.h"
#include "qolvcore/pres_qos_extension.h"
#include "qos/policy_convention.h"
#include "qos/policy_rules.h"

// Manages the availability policy: a flag, two waiting times and a sequence of endpoint groups,
// each with a role name and a quorum. The sequence drives most of the logic, as it has ownership,
// limits and uniqueness rules that the plain fields lack. Converting to the core form allocates a
// group array whose names still point into the policy, while converting back copies each group
// into a sequence that must own its memory. A core policy can instead be set up with one
// preallocated buffer for groups and strings; the matching finalize frees that buffer with a
// single call.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

using AV = DDS_AvailabilityQosPolicy;

// Counts characters without the terminator, so a name of 255 characters passes and one of 256 is
// refused.
constexpr size_t kMaxRoleNameLength = 255;

// Argument checks of this policy are warnings.
#define AvailabilityLog_warn(TEXT) DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, TEXT)

// Takes references, so both policies must exist. The group sequences are compared last, after the
// cheaper plain fields.
bool availabilityEq(const AV &a, const AV &b) {
    return a.enable_required_subscriptions == b.enable_required_subscriptions &&
           durationEq(a.max_data_availability_waiting_time, b.max_data_availability_waiting_time) &&
           durationEq(a.max_endpoint_availability_waiting_time, b.max_endpoint_availability_waiting_time) &&
           DDS_EndpointGroupSeq_equals(&a.required_matched_endpoint_groups, &b.required_matched_endpoint_groups);
}

// Leaves the group sequence alone, because initialize sets it up from scratch while get_default
// only empties it.
void setDefaultValues(AV *self) {
    self->enable_required_subscriptions = DDS_BOOLEAN_FALSE;
    self->max_data_availability_waiting_time = DDS_DURATION_AUTO;
    self->max_endpoint_availability_waiting_time = DDS_DURATION_AUTO;
}

}  // namespace

extern "C" {

void DDS_AvailabilityQosPolicy_initialize(AV *self) {
    if (self == nullptr) {
        AvailabilityLog_warn("bad parameter");
        return;
    }
    setDefaultValues(self);
    DDS_EndpointGroupSeq_initialize(&self->required_matched_endpoint_groups);
}

// Expects an initialized policy: the sequence is emptied through set_length, which has to read its
// current state. Raw memory must go through initialize first.
void DDS_AvailabilityQosPolicy_get_default(AV *self) {
    setDefaultValues(self);
    DDS_EndpointGroupSeq_set_length(&self->required_matched_endpoint_groups, 0);
}

void DDS_AvailabilityQosPolicy_finalize(AV *self) {
    if (self == nullptr) {
        AvailabilityLog_warn("bad parameter");
        return;
    }
    // Only an owned sequence is finalized. One without ownership uses a buffer that belongs to
    // someone else, so it is reset to the empty state instead of being released.
    if (DDS_EndpointGroupSeq_has_ownership(&self->required_matched_endpoint_groups)) {
        DDS_EndpointGroupSeq_finalize(&self->required_matched_endpoint_groups);
    } else {
        DDS_EndpointGroupSeq_initialize(&self->required_matched_endpoint_groups);
    }
}

// The plain fields are assigned before the groups, so when the sequence copy fails and null is
// returned, self already has the new flag and waiting times.
AV *DDS_AvailabilityQosPolicy_copy(AV *self, const AV *src) {
    if (self == nullptr || src == nullptr) {
        AvailabilityLog_warn("bad parameter");
        return nullptr;
    }
    self->enable_required_subscriptions = src->enable_required_subscriptions;
    self->max_data_availability_waiting_time = src->max_data_availability_waiting_time;
    self->max_endpoint_availability_waiting_time = src->max_endpoint_availability_waiting_time;
    if (DDS_EndpointGroupSeq_copy(&self->required_matched_endpoint_groups, &src->required_matched_endpoint_groups) ==
        nullptr) {
        AvailabilityLog_warn("copy policy");
        return nullptr;
    }
    return self;
}

DDS_Boolean DDS_AvailabilityQosPolicy_equals(const AV *left, const AV *right) {
    return nullSafeEquals(left, right, availabilityEq);
}

// Stops at the first broken rule, so at most one problem is reported per call. The two limits come
// from the caller, and self is used without a null check.
DDS_Boolean DDS_AvailabilityQosPolicy_is_consistentI(const AV *self, DDS_Boolean is_writer,
                                                     DDS_Long max_endpoint_groups,
                                                     DDS_Long max_endpoint_group_cumulative_characters) {
    const DDS_EndpointGroupSeq *groups = &self->required_matched_endpoint_groups;
    const DDS_Long length = DDS_EndpointGroupSeq_get_length(groups);
    Rules r(__func__);
    // The second rule binds writers only: a writer that lists groups must also set
    // enable_required_subscriptions. A reader with two groups and the flag off passes, and a
    // writer with the same values fails.
    if (!r.pair(length <= max_endpoint_groups, "number of endpoint groups",
                "DDS_DomainParticipantQos.resource_limits.max_endpoint_groups") ||
        !r.pair(!is_writer || length == 0 || self->enable_required_subscriptions, "enable_required_subscriptions",
                "required_matched_endpoint_groups")) {
        return DDS_BOOLEAN_FALSE;
    }
    DDS_Long cumulative = 0;
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_EndpointGroup_t *g = DDS_EndpointGroupSeq_get_reference(groups, i);
        // The null test has to come before strlen. Passing it here also lets the code below use
        // the name without another test.
        if (!r.check(g->quorum_count != 0 && g->quorum_count != -1, "endpoint_group.quorum_count") ||
            !r.check(g->role_name != nullptr && std::strlen(g->role_name) <= kMaxRoleNameLength,
                     "endpoint_group.role_name")) {
            return DDS_BOOLEAN_FALSE;
        }
        // Adds one per name for its terminator. Roles "a" and "bc" take 2 + 3 = 5 characters, so a
        // limit of 5 passes and a limit of 4 fails at the second group. The name was capped above,
        // so each step adds at most 256.
        cumulative += static_cast<DDS_Long>(std::strlen(g->role_name)) + 1;
        if (!r.pair(cumulative <= max_endpoint_group_cumulative_characters, "endpoint group cumulative characters",
                    "DDS_DomainParticipantQos.resource_limits.max_endpoint_groups")) {
            return DDS_BOOLEAN_FALSE;
        }
        // Compares the name with the earlier groups only, which covers each pair once: group 2 is
        // checked against 0 and 1. Those earlier names have already passed the null test.
        for (DDS_Long j = 0; j < i; ++j) {
            if (!r.check(!stringEq(DDS_EndpointGroupSeq_get_reference(groups, j)->role_name, g->role_name),
                         "endpoint_group.role_name (duplicate role name)")) {
                return DDS_BOOLEAN_FALSE;
            }
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// On success with groups, dst holds a heap array that must be freed later. An array already in dst
// is overwritten without being freed, so dst must not own one on entry.
DDS_ReturnCode_t DDS_AvailabilityQosPolicy_to_presentation_qos_policy(const AV *self, PRESAvailabilityQosPolicy *dst) {
    dst->enableRequiredSubscriptions = boolToCore(self->enable_required_subscriptions);
    DDS_Duration_to_ntp_time(&self->max_data_availability_waiting_time, &dst->maxDataAvailabilityWaitingTime);
    DDS_Duration_to_ntp_time(&self->max_endpoint_availability_waiting_time, &dst->maxEndpointAvailabilityWaitingTime);
    const DDS_EndpointGroupSeq *groups = &self->required_matched_endpoint_groups;
    const DDS_Long length = DDS_EndpointGroupSeq_get_length(groups);
    // Set to empty first, so that both the early return for no groups and the allocation failure
    // leave dst consistent.
    dst->endpointGroups = nullptr;
    dst->maximum = 0;
    dst->length = 0;
    if (length == 0) {
        return DDS_RETCODE_OK;
    }
    // Sized by the sequence's maximum rather than its length, so the core policy keeps the same
    // capacity. With maximum 8 and length 3, eight entries are allocated and three are filled.
    const DDS_Long maximum = DDS_EndpointGroupSeq_get_maximum(groups);
    if (!ZUVOsapiHeap_allocateArray(&dst->endpointGroups, maximum, PRESEndpointGroup)) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "allocation failure");
        dst->endpointGroups = nullptr;
        return DDS_RETCODE_ERROR;
    }
    dst->maximum = maximum;
    dst->length = length;
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_EndpointGroup_t *g = DDS_EndpointGroupSeq_get_reference(groups, i);
        // Only the pointer is stored, so the policy's role names must stay alive and unchanged as
        // long as dst uses them.
        dst->endpointGroups[i].roleName = g->role_name;
        dst->endpointGroups[i].quorumCount = g->quorum_count;
    }
    return DDS_RETCODE_OK;
}

// The flag and both waiting times are written before the sequence is checked, so an error return
// still changes self.
DDS_ReturnCode_t DDS_AvailabilityQosPolicy_from_presentation_qos_policy(AV *self,
                                                                        const PRESAvailabilityQosPolicy *src) {
    self->enable_required_subscriptions = boolFromCore(src->enableRequiredSubscriptions);
    DDS_Duration_from_ntp_time(&self->max_data_availability_waiting_time, &src->maxDataAvailabilityWaitingTime);
    DDS_Duration_from_ntp_time(&self->max_endpoint_availability_waiting_time, &src->maxEndpointAvailabilityWaitingTime);
    DDS_EndpointGroupSeq *groups = &self->required_matched_endpoint_groups;
    // A borrowed buffer must not be resized or have its elements overwritten, so the conversion
    // refuses it.
    if (!DDS_EndpointGroupSeq_has_ownership(groups)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
        return DDS_RETCODE_ERROR;
    }
    if (src->length == 0) {
        if (!DDS_EndpointGroupSeq_set_length(groups, 0)) {
            QosLog_exception(DDS_LOG_SET_FAILURE_s, "length to 0");
            return DDS_RETCODE_ERROR;
        }
        return DDS_RETCODE_OK;
    }
    // Asks for the core length and also passes the core maximum, so that the capacity carries over
    // as well as the contents.
    if (!DDS_EndpointGroupSeq_ensure_length(groups, src->length, src->maximum)) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "not enough space to store sequence");
        return DDS_RETCODE_ERROR;
    }
    for (int32_t i = 0; i < src->length; ++i) {
        // The const_cast only fits the name into the struct's non-const field; the temporary is
        // passed on as the source of the copy. If a copy fails, earlier groups are already
        // replaced and the sequence keeps its new length.
        const DDS_EndpointGroup_t group = {const_cast<char *>(src->endpointGroups[i].roleName),
                                           src->endpointGroups[i].quorumCount};
        if (!DDS_EndpointGroup_t_copy(DDS_EndpointGroupSeq_get_reference(groups, i), &group)) {
            QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "allocation failure");
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

// Returns 0 on success and 1 on failure, unlike the DDS return codes used elsewhere here. On
// failure the policy is not touched.
int DDS_AvailabilityQosPolicy_setup_presentation_policyI(PRESAvailabilityQosPolicy *policy, DDS_Long max_groups,
                                                         DDS_Long string_area_size) {
    // Negative sizes must be refused here, because the casts to size_t below would turn them into
    // huge values.
    if (max_groups < 0 || string_area_size < 0) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "max_groups");
        return 1;
    }
    // Guarantees that max_groups entries fit in the 16 bytes reserved for each, so the groups
    // cannot run into the string area.
    static_assert(sizeof(PRESEndpointGroup) <= 16 && alignof(PRESEndpointGroup) <= 8);
    // With 2 groups and 5 string bytes the groups take 32 bytes. The total of 37 is rounded up to
    // 40, and the string area starts at offset 32.
    const size_t groupBytes = static_cast<size_t>(max_groups) * 16;
    char *buffer = nullptr;
    // 8-byte units keep the buffer (and the string area after the groups) aligned.
    if (!ZUVOsapiHeap_allocateArray(&buffer, (groupBytes + static_cast<size_t>(string_area_size) + 7) / 8 * 8, char)) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "allocation failure");
        return 1;
    }
    // The groups sit at the start of the buffer, so freeing endpointGroups later releases the
    // string area too.
    policy->endpointGroups = reinterpret_cast<PRESEndpointGroup *>(buffer);
    policy->maximum = max_groups;
    policy->length = 0;
    policy->stringArea = buffer + groupBytes;
    policy->stringAreaSize = string_area_size;
    policy->stringAreaUsed = 0;
    return 0;
}

// Fits both ways of filling a core policy: the array made by the conversion and the shared buffer
// made by setup. Role names are not freed one by one.
void DDS_AvailabilityQosPolicy_finalize_presentation_policyI(PRESAvailabilityQosPolicy *policy) {
    if (policy->endpointGroups != nullptr) {
        ZUVOsapiHeap_freeArray(policy->endpointGroups);
    }
    // Clearing the pointer makes a second call harmless, and clearing stringArea keeps it from
    // pointing into freed memory.
    policy->endpointGroups = nullptr;
    policy->maximum = 0;
    policy->length = 0;
    policy->stringArea = nullptr;
    policy->stringAreaSize = 0;
    policy->stringAreaUsed = 0;
}

void DDS_AvailabilityQosPolicy_save(const AV *self, const AV *base, ZUVXMLSaveContext *context) {
    // Without an open element nothing is written, so the fields below can rely on elem.
    SaveElement elem("availability", self, base, context,
                     [](const AV *a, const AV *b) { return availabilityEq(*a, *b); });
    if (!elem) {
        return;
    }
    DDS_XMLHelper_save_bool("enable_required_subscriptions", self->enable_required_subscriptions,
                            baseOf(base, &AV::enable_required_subscriptions), DDS_BOOLEAN_FALSE, context);
    DDS_Duration_save("max_data_availability_waiting_time", &self->max_data_availability_waiting_time,
                      baseOf(base, &AV::max_data_availability_waiting_time), DDS_BOOLEAN_FALSE, context);
    DDS_Duration_save("max_endpoint_availability_waiting_time", &self->max_endpoint_availability_waiting_time,
                      baseOf(base, &AV::max_endpoint_availability_waiting_time), DDS_BOOLEAN_FALSE, context);
    DDS_EndpointGroupSeq_save("required_matched_endpoint_groups", &self->required_matched_endpoint_groups,
                              baseOf(base, &AV::required_matched_endpoint_groups), context);
}

}  // extern "C"
