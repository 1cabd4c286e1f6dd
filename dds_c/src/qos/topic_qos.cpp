// The topic QoS record: initial value and defaults, copy, equality,
// consistency, conversion to and from the core's topic property, XML save
// and text.
#include "dds_c/dds_c_topic_qos.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/entity_qos.h"
#include "qos/qos_text.h"

// Manages a topic's QoS record over its whole life, from the constant initial value to its core
// and text forms. A table of per-policy comparisons drives equality, and equality lets a save skip
// a record that matches its base. Text output runs through the shared rendering helpers, which get
// the save function as a callback, so XML and text come from the same code. The conversions, the
// copy and the consistency check go policy by policy and stop at the first failure. A record has
// to be initialised before it is copied into, reset or finalised.
#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

using namespace qolv::qos;

namespace {

using TopicQos = DDS_TopicQos;

// The initial value: every policy's own default, the representation list
// empty.  Owned members hold nothing.
TopicQos initialTopicQos() {
    // The braces zero the record first, so a member that no line below sets does not hold leftover
    // stack content.
    TopicQos q{};
    DDS_TopicDataQosPolicy_initialize(&q.topic_data);
    DDS_DurabilityQosPolicy_initialize(&q.durability);
    DDS_DurabilityServiceQosPolicy_get_default(&q.durability_service);
    q.deadline.period = DDS_DURATION_INFINITE;
    q.latency_budget.duration = DDS_DURATION_ZERO;
    DDS_LivelinessQosPolicy_get_default(&q.liveliness);
    DDS_ReliabilityQosPolicy_get_default(&q.reliability);
    // Has to follow the policy's own default, so that a topic starts as best effort whatever kind
    // that default carries.
    q.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    DDS_DestinationOrderQosPolicy_get_default(&q.destination_order);
    DDS_HistoryQosPolicy_get_default(&q.history);
    DDS_ResourceLimitsQosPolicy_get_default(&q.resource_limits);
    q.transport_priority.value = 0;
    q.lifespan.duration = DDS_DURATION_INFINITE;
    DDS_OwnershipQosPolicy_get_default(&q.ownership);
    DDS_DataRepresentationQosPolicy_initialize(&q.representation);
    DDS_TopicProtocolQosPolicy_get_default(&q.protocol);
    return q;
}

// One entry per policy of the record, with the name used when a difference is reported. A policy
// added to the record needs an entry here as well: without one, two records that differ only in it
// compare equal, and DDS_TopicQos_save would then skip the difference.
const PolicyComparison<TopicQos> kTopicQosComparisons[] = {
    {"DDS_DeadlineQosPolicy",
     [](const TopicQos &a, const TopicQos &b) { return DDS_DeadlineQosPolicy_equals(&a.deadline, &b.deadline) != 0; }},
    {"DestinationOrderQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_DestinationOrderQosPolicy_equals(&a.destination_order, &b.destination_order) != 0;
     }},
    {"DDS_DurabilityQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_DurabilityQosPolicy_equals(&a.durability, &b.durability) != 0;
     }},
    {"DDS_DurabilityServiceQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_DurabilityServiceQosPolicy_equals(&a.durability_service, &b.durability_service) != 0;
     }},
    {"DDS_HistoryQosPolicy",
     [](const TopicQos &a, const TopicQos &b) { return DDS_HistoryQosPolicy_equals(&a.history, &b.history) != 0; }},
    {"DDS_LatencyBudgetQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_LatencyBudgetQosPolicy_equalI(&a.latency_budget, &b.latency_budget) != 0;
     }},
    {"DDS_LifespanQosPolicy",
     [](const TopicQos &a, const TopicQos &b) { return DDS_LifespanQosPolicy_equals(&a.lifespan, &b.lifespan) != 0; }},
    {"DDS_LivelinessQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_LivelinessQosPolicy_equals(&a.liveliness, &b.liveliness) != 0;
     }},
    {"DDS_OwnershipQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_OwnershipQosPolicy_equals(&a.ownership, &b.ownership) != 0;
     }},
    {"TopicProtocolQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_TopicProtocolQosPolicy_equals(&a.protocol, &b.protocol) != 0;
     }},
    {"DDS_ReliabilityQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_ReliabilityQosPolicy_equals(&a.reliability, &b.reliability) != 0;
     }},
    {"DDS_ResourceLimitsQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_ResourceLimitsQosPolicy_equals(&a.resource_limits, &b.resource_limits) != 0;
     }},
    {"TopicDataQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_TopicDataQosPolicy_equals(&a.topic_data, &b.topic_data) != 0;
     }},
    {"DDS_TransportPriorityQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_TransportPriorityQosPolicy_equals(&a.transport_priority, &b.transport_priority) != 0;
     }},
    {"DDS_DataRepresentationQosPolicy",
     [](const TopicQos &a, const TopicQos &b) {
         return DDS_DataRepresentationQosPolicy_equals(&a.representation, &b.representation) != 0;
     }},
};

// Gives the save function the untyped signature that the text helpers call. The null in third
// place is the element name, which this route does not supply.
void saveTopicQos(const void *qos, const void *base, ZUVXMLSaveContext *ctx, const DDS_QosPrintFormat *format) {
    DDS_TopicQos_save(static_cast<const TopicQos *>(qos), static_cast<const TopicQos *>(base), nullptr, ctx, format);
}

// Lets print and log reuse DDS_TopicQos_to_string, so both work from the text that is made against
// the initial value.
DDS_ReturnCode_t topicQosToString(const void *qos, char *buffer, DDS_UnsignedLong *size) {
    return DDS_TopicQos_to_string(static_cast<const TopicQos *>(qos), buffer, size);
}

// Ties the type name, the save callback and the log submodule together; rendering, printing and
// logging are all handed this one descriptor.
const QosTextType kTopicQosText = {"DDS_TopicQos", saveTopicQos, SUBMODULE};

// Logs a failed conversion of member with template and passes its code on.
DDS_ReturnCode_t topicQosFailed(DDS_ReturnCode_t rc, const ZUVLogMessageTemplate *tmpl, const char *member,
                                const char *method) {
    DDSLog_exception(SUBMODULE, method, tmpl, member);
    return rc;
}

}  // namespace

extern "C" {

// Filled by a function call during static initialisation, not at compile time. A static
// initialiser in another source file may run earlier and would then see a zeroed record, so such
// code must not depend on it.
const DDS_TopicQos DDS_TOPIC_QOS_DEFAULT = initialTopicQos();
// Recognised by its address, not by its content: DDS_TopicQos_to_string_w_params compares
// pointers, so a copy of the default record is treated as an ordinary base.
const DDS_TopicQos *const DDS_TOPIC_QOS_PRINT_ALL = &DDS_TOPIC_QOS_DEFAULT;

// Overwrites the record without releasing anything it held. A record already in use has to be
// finalised first, as DDS_TopicQos_get_defaultI does.
DDS_ReturnCode_t DDS_TopicQos_initialize(TopicQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    *self = DDS_TOPIC_QOS_DEFAULT;
    // The assignment above copied the constant's sequences member by member. Initialising these
    // two policies again gives the record sequences of its own, which it can later grow and
    // finalise.
    DDS_TopicDataQosPolicy_initialize(&self->topic_data);
    DDS_DataRepresentationQosPolicy_initialize(&self->representation);
    return DDS_RETCODE_OK;
}

// Releases the three policies that DDS_TopicQos_copy also copies through their own functions. The
// two lists belong together: a policy that starts to own memory has to join both. The results of
// the single steps are not passed on, so a non-null record gives DDS_RETCODE_OK.
DDS_ReturnCode_t DDS_TopicQos_finalize(TopicQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_TopicDataQosPolicy_finalize(&self->topic_data);
    DDS_DataRepresentationQosPolicy_finalize(&self->representation);
    DDS_DurabilityQosPolicy_finalize(&self->durability);
    return DDS_RETCODE_OK;
}

// Goes further than DDS_TopicQos_initialize: it also fills the representation list, which the
// initial value leaves empty.
DDS_ReturnCode_t DDS_TopicQos_get_defaultI(TopicQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Releasing before initialising keeps the old topic data and representation from leaking. It
    // also means that self must hold an initialised record, not raw memory.
    DDS_TopicQos_finalize(self);
    DDS_TopicQos_initialize(self);
    if (!DDS_DataRepresentationQosPolicy_get_topic_default(&self->representation)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_GET_FAILURE_s, "topic default data representation");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Not all or nothing: a failure part way leaves out with a mixture of new and old policies. If
// topic_data cannot be copied, durability and the assigned policies are already the new ones,
// while representation is still the old one.
DDS_ReturnCode_t DDS_TopicQos_copy(TopicQos *out, const TopicQos *in) {
    if (badParameter(out, "out", SUBMODULE, __func__) || badParameter(in, "in", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Copying a record onto itself is done at this point, so the policy copies below do not get
    // the same object as source and target.
    if (out == in) return DDS_RETCODE_OK;
    if (DDS_DurabilityQosPolicy_copy(&out->durability, &in->durability) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "durability");
        return DDS_RETCODE_ERROR;
    }
    // From here to protocol the policies are assigned whole. DDS_TopicQos_finalize releases none
    // of them, so a plain assignment leaves no memory with two owners.
    out->durability_service = in->durability_service;
    out->deadline = in->deadline;
    out->latency_budget = in->latency_budget;
    out->liveliness = in->liveliness;
    out->reliability = in->reliability;
    out->destination_order = in->destination_order;
    out->history = in->history;
    out->resource_limits = in->resource_limits;
    out->transport_priority = in->transport_priority;
    out->lifespan = in->lifespan;
    out->ownership = in->ownership;
    out->protocol = in->protocol;
    // The sequences go through their policies' copy functions, because an assignment would leave
    // both records pointing at the same elements.
    if (DDS_TopicDataQosPolicy_copy(&out->topic_data, &in->topic_data) == nullptr) {
        return topicQosFailed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "topic_data", __func__);
    }
    if (DDS_DataRepresentationQosPolicy_copy(&out->representation, &in->representation) == nullptr) {
        return topicQosFailed(DDS_RETCODE_ERROR, DDS_LOG_COPY_FAILURE_s, "representation", __func__);
    }
    return DDS_RETCODE_OK;
}

// The reporting form: a difference is logged with the policy's name. Where differing is an
// ordinary outcome, call the variant below with reporting off.
DDS_Boolean DDS_TopicQos_equals(const TopicQos *left, const TopicQos *right) {
    return DDS_TopicQos_equals_w_params(left, right, DDS_BOOLEAN_TRUE);
}

DDS_Boolean DDS_TopicQos_equals_w_params(const TopicQos *left, const TopicQos *right, DDS_Boolean report) {
    // Two null records are equal, and one null record is unequal to any other. Neither case is
    // reported, as there is no policy to name.
    if (left == nullptr || right == nullptr) return toBoolean(left == right);
    const char *different = firstDifference(kTopicQosComparisons, *left, *right);
    if (different == nullptr) return DDS_BOOLEAN_TRUE;
    // Reporting has no effect on the result; it only adds the name of the differing policy to the
    // log.
    if (report) reportUnequal("DDS_TopicQos_equals_w_params", different);
    return DDS_BOOLEAN_FALSE;
}

// Gives a yes or no and leaves the record unchanged. Passing a null participant makes the check
// weaker, since the topic-data length and the whole reliability check are then skipped.
DDS_Boolean DDS_TopicQos_is_consistentI(const TopicQos *self, DDS_DomainParticipant *participant) {
    // Without a participant only the record's own rules are checked: its
    // topic-data limit and service-request channel are the participant's.
    RecordRules rules(SUBMODULE, __func__);
    // The chain stops at the first rule that fails, so later ones are neither checked nor
    // reported. The length limit is inclusive: with a maximum of 256, topic data of 256 bytes
    // passes and 257 bytes fail. Resource limits are held against history before their own rules
    // are checked.
    const bool consistent =
        (participant == nullptr ||
         rules.pair(DDS_OctetSeq_get_length(&self->topic_data.value) <=
                        DDS_DomainParticipant_get_topic_data_max_lengthI(participant),
                    "topic_data.value.length", "DDS_DomainParticipantQos.resource_limits.topic_data_max_length")) &&
        rules.policy(DDS_DeadlineQosPolicy_is_consistentI(&self->deadline), "deadline") &&
        rules.policy(DDS_LivelinessQosPolicy_is_consistentI(&self->liveliness, DDS_BOOLEAN_TRUE), "liveliness") &&
        (participant == nullptr ||
         rules.policy(DDS_ReliabilityQosPolicy_is_consistentI(
                          &self->reliability, DDS_DomainParticipant_is_service_request_channel_enabledI(participant)),
                      "reliability")) &&
        rules.policy(DDS_HistoryQosPolicy_is_consistentI(&self->history), "history") &&
        DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(&self->resource_limits, &self->history) &&
        rules.policy(DDS_ResourceLimitsQosPolicy_is_consistentI(&self->resource_limits), "resource_limits") &&
        rules.coreTemplate(DDS_DurabilityQosPolicy_isConsistent(&self->durability), "durability") &&
        rules.policy(DDS_LifespanQosPolicy_is_consistentI(&self->lifespan), "lifespan");
    if (!consistent) return DDS_BOOLEAN_FALSE;
    // Checked after the chain because its failure is logged here as a warning. The mask is the
    // same one that DDS_TopicQos_to_presentation_qos passes, so change the two together; otherwise
    // a record could pass here and be converted by other rules.
    if (!DDS_DataRepresentationQosPolicy_is_consistentI(&self->representation, nullptr, nullptr,
                                                        DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT, DDS_BOOLEAN_FALSE,
                                                        DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE)) {
        DDSLog_warn(SUBMODULE, __func__, DDS_LOG_INCONSISTENT_POLICY_s, "representation");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Writes straight into property, so after a failure the policies converted before it are already
// in place and the rest are untouched. The caller should use property only after DDS_RETCODE_OK.
// The protocol policy is not part of this conversion.
DDS_ReturnCode_t DDS_TopicQos_to_presentation_qos(const TopicQos *self, DDS_Boolean vendor_specific_entity,
                                                  PRESTopicProperty *property) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc = DDS_DurabilityQosPolicy_to_presentation_qos_policy(&self->durability, &property->durability);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "durability", __func__);
    rc = DDS_DurabilityServiceQosPolicy_to_presentation_qos_policy(&self->durability_service,
                                                                   &property->durabilityService);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "durability_service", __func__);
    // Durations become the core's NTP time form. toNtp takes the source first and the target
    // second, the opposite of fromNtp.
    toNtp(self->deadline.period, &property->deadline);
    toNtp(self->latency_budget.duration, &property->latencyBudget);
    rc = DDS_LivelinessQosPolicy_to_presentation_qos_policy(&self->liveliness, &property->liveliness);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "liveliness", __func__);
    rc = DDS_ReliabilityQosPolicy_to_presentation_qos_policy(&self->reliability, &property->reliability);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "reliability", __func__);
    rc =
        DDS_DestinationOrderQosPolicy_to_presentation_qos_policy(&self->destination_order, &property->destinationOrder);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "destination_order", __func__);
    rc = DDS_HistoryQosPolicy_to_presentation_qos_policy(&self->history, &property->history);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "history", __func__);
    rc = DDS_ResourceLimitsQosPolicy_to_presentation_qos_policy(&self->resource_limits, &property->resourceLimits);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "resource_limits", __func__);
    property->transportPriority = self->transport_priority.value;
    toNtp(self->lifespan.duration, &property->lifespan);
    rc = DDS_OwnershipQosPolicy_to_presentation_qos_policy(&self->ownership, &property->ownership);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "ownership", __func__);
    // Comes from the caller, since the record has no such member; the reverse conversion therefore
    // has nowhere to put it and does not read it.
    property->vendorSpecificEntity = boolToCore(vendor_specific_entity);
    DDS_TopicDataQosPolicy_to_presentation_qos_policy(&self->topic_data, &property->topicData);
    // The mask goes along with the list here; the reverse conversion takes none.
    rc = DDS_DataRepresentationQosPolicy_to_presentation_qos(&self->representation, &property->representation,
                                                             DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_SET_FAILURE_s, "representation", __func__);
    return DDS_RETCODE_OK;
}

// Works on an initialised record, because the policies with sequences are filled in place. The
// protocol policy is not touched, so self keeps the one it had. On failure the policies read so
// far stay changed.
DDS_ReturnCode_t DDS_TopicQos_from_presentation_qos(TopicQos *self, const PRESTopicProperty *property) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc =
        DDS_DurabilityQosPolicy_from_presentation_qos_policy(&self->durability, &property->durability);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "durability", __func__);
    rc = DDS_DurabilityServiceQosPolicy_from_presentation_qos_policy(&self->durability_service,
                                                                     &property->durabilityService);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "durability_service", __func__);
    // The target comes first here, unlike in toNtp.
    fromNtp(&self->deadline.period, property->deadline);
    fromNtp(&self->latency_budget.duration, property->latencyBudget);
    rc = DDS_LivelinessQosPolicy_from_presentation_qos_policy(&self->liveliness, &property->liveliness);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "liveliness", __func__);
    rc = DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&self->reliability, &property->reliability);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "reliability", __func__);
    rc = DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(&self->destination_order,
                                                                    &property->destinationOrder);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "destination_order", __func__);
    rc = DDS_HistoryQosPolicy_from_presentation_qos_policy(&self->history, &property->history);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "history", __func__);
    rc = DDS_ResourceLimitsQosPolicy_from_presentation_qos_policy(&self->resource_limits, &property->resourceLimits);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "resource_limits", __func__);
    self->transport_priority.value = property->transportPriority;
    fromNtp(&self->lifespan.duration, property->lifespan);
    rc = DDS_OwnershipQosPolicy_from_presentation_qos_policy(&self->ownership, &property->ownership);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "ownership", __func__);
    // Unlike in the other direction, the result is checked here, so a failure to fill the record's
    // topic data ends the conversion.
    rc = DDS_TopicDataQosPolicy_from_presentation_qos_policy(&self->topic_data, &property->topicData);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "topic_qos", __func__);
    rc = DDS_DataRepresentationQosPolicy_from_presentation_qos(&self->representation, &property->representation);
    if (rc != DDS_RETCODE_OK) return topicQosFailed(rc, DDS_LOG_GET_FAILURE_s, "data representation", __func__);
    return DDS_RETCODE_OK;
}

// Deals with topic_data alone, passing on the length limit given by the caller. A failure is
// returned as it is, without a log entry from this function.
DDS_ReturnCode_t DDS_TopicQos_setup_presentation_qosI(TopicQos *self, PRESTopicProperty *property,
                                                      DDS_Long topic_data_max_length) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_TopicDataQosPolicy_setup_presentation_policyI(&self->topic_data, &property->topicData,
                                                             topic_data_max_length);
}

// Writes the differences from base, or the full set of policies when base is null. Problems are
// not returned: the caller finds them in context->error.
void DDS_TopicQos_save(const TopicQos *self, const TopicQos *base, const char *name, ZUVXMLSaveContext *context,
                       const DDS_QosPrintFormat *format) {
    // A context that has already failed gets no further output, so the first error stays the one
    // that counts.
    if (self == nullptr || context == nullptr || context->error != 0) return;
    const DDS_Boolean printPrivate = format != nullptr ? format->print_private : DDS_BOOLEAN_FALSE;
    // Lives until the function returns, so its destructor also runs on the early return below. As
    // it is built before the equality test, a record equal to its base still goes through the
    // frame, whereas DDS_ThreadSettings_save returns before opening its tag.
    QosElementFrame frame("topic_qos", name, context, format);
    // Reporting is off because a difference from the base is the normal case here and should not
    // reach the log.
    if (base != nullptr && DDS_TopicQos_equals_w_params(self, base, DDS_BOOLEAN_FALSE)) return;
    // The base may be null, so its members are reached through baseOf and not by taking their
    // addresses directly.
    DDS_TopicDataQosPolicy_save(&self->topic_data, baseOf(base, &TopicQos::topic_data), context);
    DDS_DurabilityQosPolicy_save(&self->durability, baseOf(base, &TopicQos::durability), context);
    DDS_DurabilityServiceQosPolicy_save(&self->durability_service, baseOf(base, &TopicQos::durability_service),
                                        context);
    DDS_DeadlineQosPolicy_save(&self->deadline, baseOf(base, &TopicQos::deadline), context);
    DDS_LatencyBudgetQosPolicy_save("latency_budget", &self->latency_budget, baseOf(base, &TopicQos::latency_budget),
                                    DDS_BOOLEAN_FALSE, context);
    DDS_LivelinessQosPolicy_save(&self->liveliness, baseOf(base, &TopicQos::liveliness), context);
    DDS_ReliabilityQosPolicy_save(&self->reliability, baseOf(base, &TopicQos::reliability), printPrivate, context);
    DDS_DestinationOrderQosPolicy_save(&self->destination_order, baseOf(base, &TopicQos::destination_order), context);
    DDS_HistoryQosPolicy_save(&self->history, baseOf(base, &TopicQos::history), context);
    DDS_ResourceLimitsQosPolicy_save(&self->resource_limits, baseOf(base, &TopicQos::resource_limits), context);
    DDS_TransportPriorityQosPolicy_save(&self->transport_priority, baseOf(base, &TopicQos::transport_priority),
                                        context);
    DDS_LifespanQosPolicy_save(&self->lifespan, baseOf(base, &TopicQos::lifespan), context);
    DDS_OwnershipQosPolicy_save(&self->ownership, baseOf(base, &TopicQos::ownership), context);
    DDS_DataRepresentationQosPolicy_save(&self->representation, baseOf(base, &TopicQos::representation), context);
    // Whether protocol appears is judged against the initial value and not against base. With
    // private printing off and protocol at its default, nothing is written for it, whatever base
    // holds.
    if (printPrivate || !DDS_TopicProtocolQosPolicy_equals(&self->protocol, &DDS_TOPIC_QOS_DEFAULT.protocol)) {
        DDS_TopicProtocolQosPolicy_save(&self->protocol, baseOf(base, &TopicQos::protocol), DDS_BOOLEAN_TRUE,
                                        printPrivate, context);
    }
}

// The base is required here: null is rejected, and a caller that wants every member passes
// DDS_TOPIC_QOS_PRINT_ALL. The buffer is not checked in this function but goes to renderQosText
// together with size.
DDS_ReturnCode_t DDS_TopicQos_to_string_w_params(const TopicQos *self, char *buffer, DDS_UnsignedLong *size,
                                                 const TopicQos *base, const DDS_QosPrintFormat *format) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__) ||
        badParameter(format, "format", SUBMODULE, __func__) || badParameter(base, "base", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The sentinel becomes a null base, which DDS_TopicQos_save takes as nothing to compare with.
    // Used as a normal base it would hide the members that are at their defaults, the reverse of
    // what it asks for.
    const TopicQos *against = base == DDS_TOPIC_QOS_PRINT_ALL ? nullptr : base;
    return renderQosText(kTopicQosText, self, against, buffer, size, format, __func__);
}

DDS_ReturnCode_t DDS_TopicQos_to_string(const TopicQos *self, char *buffer, DDS_UnsignedLong *size) {
    if (badParameter(self, "self", SUBMODULE, __func__) || badParameter(size, "string_size", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Against a record of the initial value (the constant itself asks for
    // every member).
    TopicQos initial;
    // Needed before the record can serve as a base, and also for the finalisation at the end,
    // which works on its sequences.
    DDS_TopicQos_initialize(&initial);
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    const DDS_ReturnCode_t rc = DDS_TopicQos_to_string_w_params(self, buffer, size, &initial, &format);
    // The failure is logged and then falls through, so that the local record is finalised on both
    // paths and the original code is still returned.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "%s",
                                 "Failed to obtain string for DDS_TopicQos");
    }
    DDS_TopicQos_finalize(&initial);
    return rc;
}

// The text comes from topicQosToString, so what is printed are the differences from the initial
// value.
DDS_ReturnCode_t DDS_TopicQos_print(const TopicQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return printQosText(kTopicQosText, self, topicQosToString, __func__);
}

// The same path as DDS_TopicQos_print up to the last helper, which hands the text to the log.
DDS_ReturnCode_t DDS_TopicQos_log(const TopicQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return logQosText(kTopicQosText, self, topicQosToString, __func__);
}

// Callers must pass on this very pointer; a copy of the record it points to does not ask for the
// full output.
const TopicQos *DDS_TopicQos_get_print_all_sentinelI(void) { return DDS_TOPIC_QOS_PRINT_ALL; }

}  // extern "C"
