// Handlers of the small policies of topics, writers and readers: deadline,
// latency budget, liveliness, reliability, history, resource limits,
// service, type consistency, type support, destination order, transport
// priority, lifespan, ownership and ownership strength.
#include "qolvcore/reda_string.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

using namespace qolv::xml;

namespace {

// Each row ties a constant to the spelling expected in the document. The array goes to storeEnum
// without a count and ends in no sentinel row, so a further kind needs nothing more than a row of
// its own.
constexpr EnumName kLivelinessKinds[] = {
    {DDS_AUTOMATIC_LIVELINESS_QOS, "AUTOMATIC_LIVELINESS_QOS", nullptr},
    {DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, "MANUAL_BY_PARTICIPANT_LIVELINESS_QOS", nullptr},
    {DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, "MANUAL_BY_TOPIC_LIVELINESS_QOS", nullptr},
};

// Kept apart from the table for the reliability kind, so that a name meant for one element is not
// looked up among the names of the other.
constexpr EnumName kAcknowledgmentKinds[] = {
    {DDS_PROTOCOL_ACKNOWLEDGMENT_MODE, "PROTOCOL_ACKNOWLEDGMENT_MODE", nullptr},
    {DDS_APPLICATION_AUTO_ACKNOWLEDGMENT_MODE, "APPLICATION_AUTO_ACKNOWLEDGMENT_MODE", nullptr},
    {DDS_APPLICATION_ORDERED_ACKNOWLEDGMENT_MODE, "APPLICATION_ORDERED_ACKNOWLEDGMENT_MODE", nullptr},
    {DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE, "APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE", nullptr},
};

constexpr EnumName kInstanceStateConsistencyKinds[] = {
    {DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY, "NO_RECOVER_INSTANCE_STATE_CONSISTENCY", nullptr},
    {DDS_RECOVER_INSTANCE_STATE_CONSISTENCY, "RECOVER_INSTANCE_STATE_CONSISTENCY", nullptr},
};

constexpr EnumName kServiceKinds[] = {
    {DDS_NO_SERVICE_QOS, "NO_SERVICE_QOS", nullptr},
    {DDS_KELVARO_SERVICE_QOS, "KELVARO_SERVICE_QOS", nullptr},
    {DDS_TORMENA_SERVICE_QOS, "TORMENA_SERVICE_QOS", nullptr},
    {DDS_BRESCA_SERVICE_QOS, "BRESCA_SERVICE_QOS", nullptr},
    {DDS_MIRUNDA_SERVICE_QOS, "MIRUNDA_SERVICE_QOS", nullptr},
    {DDS_SOVETTE_SERVICE_QOS, "SOVETTE_SERVICE_QOS", nullptr},
    {DDS_PALUDIN_SERVICE_QOS, "PALUDIN_SERVICE_QOS", nullptr},
    {DDS_QUERANT_SERVICE_QOS, "QUERANT_SERVICE_QOS", nullptr},
    {DDS_VOSTRIM_SERVICE_QOS, "VOSTRIM_SERVICE_QOS", nullptr},
};

constexpr EnumName kTypeConsistencyKinds[] = {
    {DDS_DISALLOW_TYPE_COERCION, "DISALLOW_TYPE_COERCION", nullptr},
    {DDS_ALLOW_TYPE_COERCION, "ALLOW_TYPE_COERCION", nullptr},
    {DDS_AUTO_TYPE_COERCION, "AUTO_TYPE_COERCION", nullptr},
};

constexpr EnumName kCdrPaddingKinds[] = {
    {DDS_ZERO_CDR_PADDING, "ZERO_CDR_PADDING", nullptr},
    {DDS_NOT_SET_CDR_PADDING, "NOT_SET_CDR_PADDING", nullptr},
    {DDS_AUTO_CDR_PADDING, "AUTO_CDR_PADDING", nullptr},
};

constexpr EnumName kDestinationOrderKinds[] = {
    {DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS, "BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS", nullptr},
    {DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS, "BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS", nullptr},
};

// Scope and kind are separate elements of the same policy, each looked up in its own table; a
// document may give one of them and leave the other as inherited.
constexpr EnumName kDestinationOrderScopes[] = {
    {DDS_INSTANCE_SCOPE_DESTINATIONORDER_QOS, "INSTANCE_SCOPE_DESTINATIONORDER_QOS", nullptr},
    {DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS, "TOPIC_SCOPE_DESTINATIONORDER_QOS", nullptr},
};

constexpr EnumName kOwnershipKinds[] = {
    {DDS_SHARED_OWNERSHIP_QOS, "SHARED_OWNERSHIP_QOS", nullptr},
    {DDS_EXCLUSIVE_OWNERSHIP_QOS, "EXCLUSIVE_OWNERSHIP_QOS", nullptr},
};

// Element code of source_timestamp_tolerance (xml_qos_dispatch.cpp).
constexpr DDS_Long kSourceTimestampToleranceCode = 96;

// Policies made of one signed leaf named "value".
void signedValue(DDS_XMLQos *self, const char *tag, const char *text, size_t place, ZUVXMLContext *context,
                 const char *method) {
    // Other tags are passed over silently: nothing is stored and no error is raised. The field is
    // known here only by its byte offset, which is why one helper can serve both transport
    // priority and ownership strength.
    if (tagIs(tag, "value")) storeSigned(self, place, text, context, method);
}

}  // namespace

extern "C" {

// Hands over the closing tag without testing it, because handleDuration is given the element name
// period and does the matching itself. Its result is dropped here: the policy has no further leaf
// to try.
void DDS_XMLQos_onEndDeadlineElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    handleDuration(self, tag, text, offsetof(DDS_DeadlineQosPolicy, period), "period", context,
                   "DDS_XMLQos_onEndDeadlineElement");
}

void DDS_XMLQos_onEndLatencyBudgetElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    handleDuration(self, tag, text, offsetof(DDS_LatencyBudgetQosPolicy, duration), "duration", context,
                   "DDS_XMLQos_onEndLatencyBudgetElement");
}

// Tries the tests in turn and stops at the first that claims the tag. The middle test does real
// work: handleDuration stores what belongs to lease_duration while it is evaluated as a condition.
// Its true result must end the chain, hence the empty branch.
void DDS_XMLQos_onEndLivelinessElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndLivelinessElement";
    using P = DDS_LivelinessQosPolicy;
    if (tagIs(tag, "kind")) {
        storeEnum(self, offsetof(P, kind), kLivelinessKinds, "kind", text, context, METHOD);
    } else if (handleDuration(self, tag, text, offsetof(P, lease_duration), "lease_duration", context, METHOD)) {
    } else if (tagIs(tag, "assertions_per_lease_duration")) {
        // A plain signed count, although its name contains lease_duration. It is reached after
        // handleDuration has turned the tag down.
        storeSigned(self, offsetof(P, assertions_per_lease_duration), text, context, METHOD);
    }
}

// Mixes three enumerations with one duration. As in the liveliness handler, the duration is
// consumed inside the condition, so the empty branch must stay: without it the tag would go on to
// the enumeration tests below.
void DDS_XMLQos_onEndReliabilityElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndReliabilityElement";
    using P = DDS_ReliabilityQosPolicy;
    if (tagIs(tag, "kind")) {
        // The kind table is not local like the two used further down; it comes in through the
        // headers, as does the history table.
        storeEnum(self, offsetof(P, kind), kReliabilityKinds, "kind", text, context, METHOD);
    } else if (handleDuration(self, tag, text, offsetof(P, max_blocking_time), "max_blocking_time", context, METHOD)) {
    } else if (tagIs(tag, "acknowledgment_kind")) {
        // The element name is passed next to the table because three enumerations share this
        // handler, and a message has to tell which one was refused.
        storeEnum(self, offsetof(P, acknowledgment_kind), kAcknowledgmentKinds, "acknowledgment_kind", text, context,
                  METHOD);
    } else if (tagIs(tag, "instance_state_consistency_kind")) {
        storeEnum(self, offsetof(P, instance_state_consistency_kind), kInstanceStateConsistencyKinds,
                  "instance_state_consistency_kind", text, context, METHOD);
    }
}

// Kind and depth are stored independently, in whatever order the document gives them; neither
// branch looks at the other field.
void DDS_XMLQos_onEndHistoryElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndHistoryElement";
    if (tagIs(tag, "kind")) {
        storeEnum(self, offsetof(DDS_HistoryQosPolicy, kind), kHistoryKinds, "kind", text, context, METHOD);
    } else if (tagIs(tag, "depth")) {
        // This depth is the field of the history policy and has nothing to do with self->depth,
        // the nesting level of the parser.
        storeSigned(self, offsetof(DDS_HistoryQosPolicy, depth), text, context, METHOD);
    }
}

// Works from a table of names and offsets instead of a chain of tests. A leaf is stored as soon as
// it closes, and no two limits are compared here, so the order of the elements in the document
// does not matter.
void DDS_XMLQos_onEndResourceLimitsElement(DDS_XMLQos *self, const char *tag, const char *text,
                                           ZUVXMLContext *context) {
    using P = DDS_ResourceLimitsQosPolicy;
    // Offsets carry no type, so a field listed here must have the type that storeSigned writes. A
    // field of another width would compile and then be overwritten wrongly.
    static const struct {
        const char *name;
        size_t place;
    } kLeaves[] = {
        {"max_samples", offsetof(P, max_samples)},
        {"max_instances", offsetof(P, max_instances)},
        {"max_samples_per_instance", offsetof(P, max_samples_per_instance)},
        {"initial_samples", offsetof(P, initial_samples)},
        {"initial_instances", offsetof(P, initial_instances)},
        {"instance_hash_buckets", offsetof(P, instance_hash_buckets)},
    };
    // For max_instances the first row fails, the second matches, and the text goes to the offset
    // of that field. The return skips the remaining rows; a tag found in no row leaves the policy
    // unchanged.
    for (const auto &leaf : kLeaves) {
        if (tagIs(tag, leaf.name)) {
            storeSigned(self, leaf.place, text, context, "DDS_XMLQos_onEndResourceLimitsElement");
            return;
        }
    }
}

void DDS_XMLQos_onEndServiceElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    if (tagIs(tag, "kind")) {
        storeEnum(self, offsetof(DDS_ServiceQosPolicy, kind), kServiceKinds, "kind", text, context,
                  "DDS_XMLQos_onEndServiceElement");
    }
}

// Tests kind first, since it is the one enumeration of the policy; the remaining leaves are
// booleans and share one loop. An unknown tag falls out of the loop without effect.
void DDS_XMLQos_onEndTypeConsistencyElement(DDS_XMLQos *self, const char *tag, const char *text,
                                            ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndTypeConsistencyElement";
    using P = DDS_TypeConsistencyEnforcementQosPolicy;
    // The same scheme as for the resource limits, but the offsets go to storeBoolean, so this
    // table may list boolean fields only. A new boolean leaf needs one row and no new branch.
    static const struct {
        const char *name;
        size_t place;
    } kBooleans[] = {
        {"ignore_sequence_bounds", offsetof(P, ignore_sequence_bounds)},
        {"ignore_string_bounds", offsetof(P, ignore_string_bounds)},
        {"ignore_member_names", offsetof(P, ignore_member_names)},
        {"prevent_type_widening", offsetof(P, prevent_type_widening)},
        {"force_type_validation", offsetof(P, force_type_validation)},
        {"ignore_enum_literal_names", offsetof(P, ignore_enum_literal_names)},
    };
    if (tagIs(tag, "kind")) {
        storeEnum(self, offsetof(P, kind), kTypeConsistencyKinds, "kind", text, context, METHOD);
        return;
    }
    for (const auto &leaf : kBooleans) {
        if (tagIs(tag, leaf.name)) {
            storeBoolean(self, leaf.place, text, context, METHOD);
            return;
        }
    }
}

// The one leaf accepted is the padding kind; any other tag inside the policy is left alone without
// an error.
void DDS_XMLQos_onEndTypeSupportElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    if (tagIs(tag, "cdr_padding_kind")) {
        storeEnum(self, offsetof(DDS_TypeSupportQosPolicy, cdr_padding_kind), kCdrPaddingKinds, "cdr_padding_kind",
                  text, context, "DDS_XMLQos_onEndTypeSupportElement");
    }
}

// Handles its duration by hand instead of through handleDuration: the halves are checked against
// the element that encloses them, stored one by one, and completed when source_timestamp_tolerance
// itself closes.
void DDS_XMLQos_onEndDestinationOrderElement(DDS_XMLQos *self, const char *tag, const char *text,
                                             ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDestinationOrderElement";
    using P = DDS_DestinationOrderQosPolicy;
    if (tagIs(tag, "kind")) {
        storeEnum(self, offsetof(P, kind), kDestinationOrderKinds, "kind", text, context, METHOD);
    } else if (tagIs(tag, "scope")) {
        storeEnum(self, offsetof(P, scope), kDestinationOrderScopes, "scope", text, context, METHOD);
    } else if (tagIs(tag, "sec") || tagIs(tag, "nanosec")) {
        const bool isSec = tagIs(tag, "sec");
        // While sec closes, the slot at depth holds the code of the element around it. A value of
        // 96 means that the half belongs to the tolerance. With another code, as for a sec placed
        // directly under the policy, the half is marked as seen, the problem is reported through
        // missingField, and nothing is stored.
        if (self->element_stack[self->depth] != kSourceTimestampToleranceCode) {
            (isSec ? self->sec_set : self->nanosec_set) = 1;
            missingField(context, METHOD);
            return;
        }
        // Both halves pass the same offset, that of the whole duration; isSec selects the half to
        // write.
        storeDurationHalf(self, offsetof(P, source_timestamp_tolerance), isSec, text, context, METHOD);
    } else if (tagIs(tag, "source_timestamp_tolerance")) {
        // XML closes children before their parent, so both halves, if given, have been handled by
        // the time this runs.
        endDuration(self, tag, context, METHOD);
    }
}

// The whole policy is one number, so the shared helper does the test and the store; the method
// name is passed along so that a message names this handler and not the helper.
void DDS_XMLQos_onEndTransportPriorityElement(DDS_XMLQos *self, const char *tag, const char *text,
                                              ZUVXMLContext *context) {
    signedValue(self, tag, text, offsetof(DDS_TransportPriorityQosPolicy, value), context,
                "DDS_XMLQos_onEndTransportPriorityElement");
}

void DDS_XMLQos_onEndLifespanElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    handleDuration(self, tag, text, offsetof(DDS_LifespanQosPolicy, duration), "duration", context,
                   "DDS_XMLQos_onEndLifespanElement");
}

// Shared or exclusive is the sole choice made here; the strength that goes with ownership is a
// separate policy with a handler of its own.
void DDS_XMLQos_onEndOwnershipElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    if (tagIs(tag, "kind")) {
        storeEnum(self, offsetof(DDS_OwnershipQosPolicy, kind), kOwnershipKinds, "kind", text, context,
                  "DDS_XMLQos_onEndOwnershipElement");
    }
}

void DDS_XMLQos_onEndOwnershipStrengthElement(DDS_XMLQos *self, const char *tag, const char *text,
                                              ZUVXMLContext *context) {
    signedValue(self, tag, text, offsetof(DDS_OwnershipStrengthQosPolicy, value), context,
                "DDS_XMLQos_onEndOwnershipStrengthElement");
}

}  // extern "C"
