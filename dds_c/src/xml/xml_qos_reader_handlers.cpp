// Handlers of the reader policies: the reliable reader protocol
// sub-handler (shared with the discovery configuration's built-in
// readers), the reader protocol, time-based filter, reader data lifecycle
// and reader resource limits.
#include <cctype>

#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Turns the closing tags of reader policy elements into writes to fields of the policy being
// filled. Tables pair a tag with the offset of its field, so a handler mostly finds the row and
// passes its place to a typed store helper. Records inside a policy are reached by moving
// policy_offset for the length of a scope, while sec and nanosec find their duration through the
// code of the element around them. Refused values are logged and set context->error instead of
// stopping the parse here.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// ---- Reliable reader protocol ---------------------------------------------------

using Reliable = DDS_RtpsReliableReaderProtocol_t;

// These offsets count from the start of the reliable record, not from the reader protocol policy.
// They are right only while policy_offset names that record.
constexpr LeafPlace kReliableSigned[] = {
    {"receive_window_size", offsetof(Reliable, receive_window_size)},
    {"samples_per_app_ack", offsetof(Reliable, samples_per_app_ack)},
};

// The durations by the element code of their element (xml_qos_dispatch.cpp).
constexpr DurationPlace kReliableDurations[] = {
    {15, "min_heartbeat_response_delay", offsetof(Reliable, min_heartbeat_response_delay), true},
    {16, "max_heartbeat_response_delay", offsetof(Reliable, max_heartbeat_response_delay), true},
    {17, "heartbeat_suppression_duration", offsetof(Reliable, heartbeat_suppression_duration), true},
    {19, "nack_period", offsetof(Reliable, nack_period), true},
    {20, "round_trip_time", offsetof(Reliable, round_trip_time), true},
    {21, "app_ack_period", offsetof(Reliable, app_ack_period), true},
    {22, "min_app_ack_response_keep_duration", offsetof(Reliable, min_app_ack_response_keep_duration), true},
};

// ---- Reader protocol -----------------------------------------------------------

using Protocol = DDS_DataReaderProtocolQosPolicy;

// vendor_specific_entity is a boolean of the same policy but is absent here, because its handler
// tests it by itself after the reliable protocol leaves.
constexpr LeafPlace kProtocolBooleans[] = {
    {"disable_positive_acks", offsetof(Protocol, disable_positive_acks)},
    {"expects_inline_qos", offsetof(Protocol, expects_inline_qos)},
    {"propagate_dispose_of_unregistered_instances", offsetof(Protocol, propagate_dispose_of_unregistered_instances)},
    {"propagate_unregister_of_disposed_instances", offsetof(Protocol, propagate_unregister_of_disposed_instances)},
};

// ---- Reader data lifecycle -----------------------------------------------------

using ReaderLifecycle = DDS_ReaderDataLifecycleQosPolicy;

// The closing true asks for the warning about a missing half, which the delays of the resource
// limits switch off with false. The leading code must match the dispatch table, or a sec would not
// find its duration.
constexpr DurationPlace kReaderLifecycleDurations[] = {
    {23, "autopurge_nowriter_samples_delay", offsetof(ReaderLifecycle, autopurge_nowriter_samples_delay), true},
    {24, "autopurge_disposed_samples_delay", offsetof(ReaderLifecycle, autopurge_disposed_samples_delay), true},
    {25, "autopurge_disposed_instances_delay", offsetof(ReaderLifecycle, autopurge_disposed_instances_delay), true},
    {26, "autopurge_nowriter_instances_delay", offsetof(ReaderLifecycle, autopurge_nowriter_instances_delay), true},
};

// ---- Reader resource limits ----------------------------------------------------

using ReaderLimits = DDS_DataReaderResourceLimitsQosPolicy;

// One argument gives both the tag and the offset, so the two cannot drift apart. It also means
// that an element can be listed this way only if its name is exactly the field name.
#define READER_LIMIT(field) \
    { #field, offsetof(ReaderLimits, field) }
// The row order carries no meaning, since rows are found by tag. A new DDS_Long limit needs only a
// row here; a field of another type needs its own table and store helper.
constexpr LeafPlace kReaderLimitsSigned[] = {
    READER_LIMIT(max_remote_writers),
    READER_LIMIT(max_remote_writers_per_instance),
    READER_LIMIT(max_samples_per_remote_writer),
    READER_LIMIT(max_infos),
    READER_LIMIT(initial_remote_writers),
    READER_LIMIT(initial_remote_writers_per_instance),
    READER_LIMIT(initial_infos),
    READER_LIMIT(initial_outstanding_reads),
    READER_LIMIT(max_outstanding_reads),
    READER_LIMIT(max_samples_per_read),
    READER_LIMIT(max_fragmented_samples),
    READER_LIMIT(initial_fragmented_samples),
    READER_LIMIT(max_fragmented_samples_per_remote_writer),
    READER_LIMIT(max_fragments_per_sample),
    READER_LIMIT(max_total_instances),
    READER_LIMIT(max_remote_virtual_writers),
    READER_LIMIT(initial_remote_virtual_writers),
    READER_LIMIT(max_remote_virtual_writers_per_instance),
    READER_LIMIT(initial_remote_virtual_writers_per_instance),
    READER_LIMIT(max_remote_writers_per_sample),
    READER_LIMIT(max_query_condition_filters),
    READER_LIMIT(max_app_ack_response_length),
    READER_LIMIT(initial_topic_queries),
    READER_LIMIT(max_topic_queries),
};

constexpr LeafPlace kReaderLimitsBooleans[] = {
    READER_LIMIT(disable_fragmentation_support),
    READER_LIMIT(dynamically_allocate_fragmented_samples),
    READER_LIMIT(keep_minimum_state_for_instances),
};
#undef READER_LIMIT

using Replacement = DDS_DataReaderResourceLimitsInstanceReplacementSettings;

// Each place is the sum of two offsets, that of instance_replacement in the policy and that of the
// kind within it. The result counts from the policy start, so these leaves are stored without
// moving policy_offset.
constexpr LeafPlace kRemovalKinds[] = {
    {"alive_instance_removal",
     offsetof(ReaderLimits, instance_replacement) + offsetof(Replacement, alive_instance_removal)},
    {"disposed_instance_removal",
     offsetof(ReaderLimits, instance_replacement) + offsetof(Replacement, disposed_instance_removal)},
    {"no_writers_instance_removal",
     offsetof(ReaderLimits, instance_replacement) + offsetof(Replacement, no_writers_instance_removal)},
};

// Element codes of the nested elements of the reader resource limits.
constexpr DDS_Long kAttachedSegmentAllocationCode = 47;
// Compared with the code of the enclosing element, to tell a removal kind inside
// instance_replacement from the same tag elsewhere.
constexpr DDS_Long kInstanceReplacementCode = 48;

// The two delays: their closing gives no missing-half warning.
constexpr DurationPlace kReaderLimitsDelays[] = {
    {49, "autopurge_remote_not_alive_writer_delay", offsetof(ReaderLimits, autopurge_remote_not_alive_writer_delay),
     false},
    {50, "autopurge_remote_virtual_writer_delay", offsetof(ReaderLimits, autopurge_remote_virtual_writer_delay), false},
};

// True for null and for empty text as well as for white space alone.
bool blank(const char *text) {
    for (const char *p = text; p != nullptr && *p != '\0'; ++p) {
        // The cast matters because isspace is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        if (std::isspace(static_cast<unsigned char>(*p)) == 0) return false;
    }
    return true;
}

void storeRemovalKind(DDS_XMLQos *self, const LeafPlace &leaf, const char *text, ZUVXMLContext *context,
                      const char *method) {
    // The parent is checked before the text, so a misplaced removal element is reported as a
    // missing field whatever its value says.
    if (enclosingCode(self) != kInstanceReplacementCode) {
        missingField(context, method);
        return;
    }
    DDS_DataReaderInstanceRemovalKind kind = DDS_NO_INSTANCE_REMOVAL;
    // The name is parsed into a local, so a refused one leaves the policy field as it was and the
    // function returns before recordEntry.
    if (!DDS_DataReaderInstanceRemovalKind_parse(&kind, text)) {
        // Unlike other enumerations, a refused name records nothing.
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), leaf.name);
        context->error = 1;
        return;
    }
    *policyField<DDS_DataReaderInstanceRemovalKind>(self, leaf.place) = kind;
    // The entry uses the same place as the write above. Both must stay together, as the entry is
    // what notes that this field was given.
    recordEntry(self, leaf.place, sizeof kind, DDS_XML_QOS_COPY_FIELD);
}

}  // namespace

extern "C" {

// The result tells the caller whether the tag was consumed, not whether its value was good. True
// is returned for a leaf of this record even when storing it failed; false lets the caller go on
// to try the tag against its own fields.
DDS_Boolean DDS_XMLQos_onEndRtpsReliableReaderProtocolElement(DDS_XMLQos *self, Reliable *record, const char *tag,
                                                              const char *text, void *, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndRtpsReliableReaderProtocolElement";
    if (self == nullptr || tag == nullptr || context == nullptr) return DDS_BOOLEAN_FALSE;
    const LeafPlace *leaf = findLeaf(kReliableSigned, tag);
    const bool isSec = leaf == nullptr && tagIs(tag, "sec");
    // A tag that is neither a signed leaf nor half of a duration may still be the closing of a
    // duration such as nack_period. That is handled here, yet false is returned, so callers must
    // tolerate seeing such a tag again.
    if (leaf == nullptr && !isSec && !tagIs(tag, "nanosec")) {
        endNestedDuration(self, tag, kReliableDurations, context, METHOD);
        return DDS_BOOLEAN_FALSE;
    }
    // The stores below write relative to policy_offset, not through record, so the two must name
    // the same place. On a mismatch true is returned, which keeps the caller from trying the tag
    // as one of its own.
    if (!atPolicyOffset(self, record, context, METHOD)) return DDS_BOOLEAN_TRUE;
    if (leaf != nullptr) {
        storeSigned(self, leaf->place, text, context, METHOD);
    } else {
        // The table and the enclosing element code choose the duration: a sec inside the element
        // with code 19 goes to nack_period, one inside code 20 to round_trip_time.
        storeNestedDurationHalf(self, isSec, text, kReliableDurations, context, METHOD);
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLQos_onEndDataReaderProtocolElement(DDS_XMLQos *self, const char *tag, const char *text,
                                               ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDataReaderProtocolElement";
    // The offsets used below belong to the data reader's policy, so for any other kind of QoS the
    // element is ignored without an error.
    if (self->kind != DDS_XML_DATAREADER_QOS_KIND) return;
    if (tagIs(tag, "value")) {
        storeGuid(self, offsetof(Protocol, virtual_guid), text, context);
        return;
    }
    if (tagIs(tag, "rtps_object_id")) {
        storeUnsigned(self, offsetof(Protocol, rtps_object_id), text, context, METHOD);
        return;
    }
    if (const LeafPlace *leaf = findLeaf(kProtocolBooleans, tag)) {
        storeBoolean(self, leaf->place, text, context, METHOD);
        return;
    }
    {
        // While nested lives, policy_offset names the reliable record, which is why place 0 below
        // yields it. The braces end that shift before vendor_specific_entity is stored, whose
        // offset counts from the policy start.
        NestedRecord nested(self, offsetof(Protocol, rtps_reliable_reader));
        if (DDS_XMLQos_onEndRtpsReliableReaderProtocolElement(self, policyField<Reliable>(self, 0), tag, text, nullptr,
                                                              context)) {
            return;
        }
    }
    if (tagIs(tag, "vendor_specific_entity")) {
        storeBoolean(self, offsetof(Protocol, vendor_specific_entity), text, context, METHOD);
    }
}

// The policy holds a single duration, so no table of element codes is needed: one helper receives
// both halves and the closing tag, with the place fixed.
void DDS_XMLQos_onEndTimeBasedFilterElement(DDS_XMLQos *self, const char *tag, const char *text,
                                            ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndTimeBasedFilterElement";
    handleDuration(self, tag, text, offsetof(DDS_TimeBasedFilterQosPolicy, minimum_separation), "minimum_separation",
                   context, METHOD);
}

void DDS_XMLQos_onEndReaderDataLifecycleElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndReaderDataLifecycleElement";
    if (self->kind != DDS_XML_DATAREADER_QOS_KIND) return;
    if (tagIs(tag, "sec") || tagIs(tag, "nanosec")) {
        storeNestedDurationHalf(self, tagIs(tag, "sec"), text, kReaderLifecycleDurations, context, METHOD);
    } else {
        // Every tag other than the two halves comes here, and the table decides whether it closes
        // one of the four delays.
        endNestedDuration(self, tag, kReaderLifecycleDurations, context, METHOD);
    }
}

// The branches run from plain leaves to those that depend on the enclosing element. A tag that
// matches none, such as the closing of either autopurge delay, is passed over silently.
void DDS_XMLQos_onEndDataReaderResourceLimitsElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                     ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDataReaderResourceLimitsElement";
    if (self->kind != DDS_XML_DATAREADER_QOS_KIND) return;
    if (const LeafPlace *leaf = findLeaf(kReaderLimitsSigned, tag)) {
        storeSigned(self, leaf->place, text, context, METHOD);
    } else if (const LeafPlace *flag = findLeaf(kReaderLimitsBooleans, tag)) {
        storeBoolean(self, flag->place, text, context, METHOD);
    } else if (tagIs(tag, "initial_count") || tagIs(tag, "max_count") || tagIs(tag, "incremental_count")) {
        // The three count tags are not unique to one element, so the parent's code decides. Only
        // under the attached segment allocation are they passed on, with policy_offset moved to
        // that record for the call.
        if (enclosingCode(self) == kAttachedSegmentAllocationCode) {
            NestedRecord nested(self, offsetof(ReaderLimits, shmem_ref_transfer_mode_attached_segment_allocation));
            DDS_XMLQos_onAllocationSettingsElement(self, policyField<DDS_AllocationSettings>(self, 0), tag, text,
                                                   context);
        } else {
            // The number is read first: a bad one is reported as such.
            DDS_Long value = 0;
            // A readable number outside its proper parent is reported as a missing field; the
            // value itself is dropped.
            if (DDS_XMLHelper_parse_int(&value, text, context, METHOD)) missingField(context, METHOD);
        }
    } else if (const LeafPlace *removal = findLeaf(kRemovalKinds, tag)) {
        storeRemovalKind(self, *removal, text, context, METHOD);
    } else if (tagIs(tag, "instance_replacement")) {
        // Holds only elements: white space between them is all it may have.
        if (!blank(text)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context),
                             "instance_replacement");
            context->error = 1;
        }
    } else if (tagIs(tag, "sec") || tagIs(tag, "nanosec")) {
        // The enclosing code, 49 or 50, picks which of the two delays receives the half.
        storeNestedDurationHalf(self, tagIs(tag, "sec"), text, kReaderLimitsDelays, context, METHOD);
    }
}

}  // extern "C"
