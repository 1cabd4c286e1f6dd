// Handlers of the writer policies: the reliable writer protocol
// sub-handler (shared with the discovery configuration's built-in
// writers), the writer protocol, transfer mode, writer resource limits and
// publish mode (also the built-in writers' publish modes).
#include <climits>
#include <cstdint>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Stores the text of ended XML elements into the writer policies held by a DDS_XMLQos. A handler
// looks its tag up in tables of member offsets, has the text converted, writes the value at that
// offset from the current policy and notes the written bytes with recordEntry. Nested records are
// reached by moving that base with a NestedRecord for as long as a sub-handler runs. The reliable
// protocol and shared memory sub-handlers return whether the tag was theirs, which lets a caller
// go on with its own remaining tags.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// ---- Reliable writer protocol ---------------------------------------------------

using Reliable = DDS_RtpsReliableWriterProtocol_t;

// The offsets count from the start of a Reliable record, not of the enclosing protocol policy.
// They are right only while the current policy offset points at such a record, which the handler
// has atPolicyOffset confirm before it stores anything.
constexpr LeafPlace kReliableSigned[] = {
    {"low_watermark", offsetof(Reliable, low_watermark)},
    {"high_watermark", offsetof(Reliable, high_watermark)},
    {"samples_per_virtual_heartbeat", offsetof(Reliable, samples_per_virtual_heartbeat)},
    {"max_heartbeat_retries", offsetof(Reliable, max_heartbeat_retries)},
    {"heartbeats_per_max_samples", offsetof(Reliable, heartbeats_per_max_samples)},
    {"max_bytes_per_nack_response", offsetof(Reliable, max_bytes_per_nack_response)},
    {"disable_positive_acks_decrease_sample_keep_duration_factor",
     offsetof(Reliable, disable_positive_acks_decrease_sample_keep_duration_factor)},
    {"disable_positive_acks_increase_sample_keep_duration_factor",
     offsetof(Reliable, disable_positive_acks_increase_sample_keep_duration_factor)},
    {"min_send_window_size", offsetof(Reliable, min_send_window_size)},
    {"max_send_window_size", offsetof(Reliable, max_send_window_size)},
    {"send_window_increase_factor", offsetof(Reliable, send_window_increase_factor)},
    {"send_window_decrease_factor", offsetof(Reliable, send_window_decrease_factor)},
    {"multicast_resend_threshold", offsetof(Reliable, multicast_resend_threshold)},
};

// Searched only when kReliableSigned has no match, so a tag entered in both tables would be stored
// as a signed number.
constexpr LeafPlace kReliableBooleans[] = {
    {"inactivate_nonprogressing_readers", offsetof(Reliable, inactivate_nonprogressing_readers)},
    {"disable_positive_acks_enable_adaptive_sample_keep_duration",
     offsetof(Reliable, disable_positive_acks_enable_adaptive_sample_keep_duration)},
    {"disable_positive_acks_enable_spin_wait", offsetof(Reliable, disable_positive_acks_enable_spin_wait)},
    {"enable_multicast_periodic_heartbeat", offsetof(Reliable, enable_multicast_periodic_heartbeat)},
    {"disable_repair_piggyback_heartbeat", offsetof(Reliable, disable_repair_piggyback_heartbeat)},
};

// The durations by the element code of their element (xml_qos_dispatch.cpp).
constexpr DurationPlace kReliableDurations[] = {
    {3, "heartbeat_period", offsetof(Reliable, heartbeat_period), true},
    {4, "fast_heartbeat_period", offsetof(Reliable, fast_heartbeat_period), true},
    {5, "late_joiner_heartbeat_period", offsetof(Reliable, late_joiner_heartbeat_period), true},
    {6, "virtual_heartbeat_period", offsetof(Reliable, virtual_heartbeat_period), true},
    {7, "min_nack_response_delay", offsetof(Reliable, min_nack_response_delay), true},
    {8, "max_nack_response_delay", offsetof(Reliable, max_nack_response_delay), true},
    {18, "nack_suppression_duration", offsetof(Reliable, nack_suppression_duration), true},
    {9, "disable_positive_acks_min_sample_keep_duration",
     offsetof(Reliable, disable_positive_acks_min_sample_keep_duration), true},
    {10, "disable_positive_acks_max_sample_keep_duration",
     offsetof(Reliable, disable_positive_acks_max_sample_keep_duration), true},
    {11, "disable_positive_acks_sample_min_separation", offsetof(Reliable, disable_positive_acks_sample_min_separation),
     false},
    {12, "send_window_update_period", offsetof(Reliable, send_window_update_period), true},
};

// ---- Writer protocol ------------------------------------------------------------

using Protocol = DDS_DataWriterProtocolQosPolicy;

// Element codes of the protocol's own nested elements.
constexpr DDS_Long kInitialVirtualSequenceNumberCode = 13;
// Both this element and the initial virtual sequence number can hold a child called "value". The
// code of the enclosing element is what tells the two apart.
constexpr DDS_Long kVirtualGuidCode = 14;

// These offsets count from the protocol policy itself, so they must be used outside the scope in
// which the base is moved to the reliable writer record.
constexpr LeafPlace kProtocolBooleans[] = {
    {"push_on_write", offsetof(Protocol, push_on_write)},
    {"disable_positive_acks", offsetof(Protocol, disable_positive_acks)},
    {"disable_inline_keyhash", offsetof(Protocol, disable_inline_keyhash)},
    {"serialize_key_with_dispose", offsetof(Protocol, serialize_key_with_dispose)},
    {"propagate_app_ack_with_no_response", offsetof(Protocol, propagate_app_ack_with_no_response)},
};

// Start of the whole number. The handlers for single halves add the offset of high or low to it,
// so both ways of writing the number reach the same field.
constexpr size_t kSequenceNumberPlace = offsetof(Protocol, initial_virtual_sequence_number);

// The sequence number written as one number: decimal, or hexadecimal
// after "0x"; its high half must fit the signed high.
void storeSequenceNumber(DDS_XMLQos *self, const char *text, ZUVXMLContext *context, const char *method) {
    // Returns before anything is written or recorded, so the word, in upper or lower case, does
    // not count as a setting of this field.
    if (REDAString_iCompare(text, "AUTO_SEQUENCE_NUMBER") == 0) return;  // the inherited number stays
    // Only an "0x" or "0X" prefix selects base 16; a plain leading zero does not mean octal, so
    // "010" is ten. The second character is read only after a '0', which keeps an empty text from
    // being read past its end.
    const int base = text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 16 : 10;
    uint64_t value = 0;
    // The largest number accepted is 0x7FFFFFFFFFFFFFFF. 0x8000000000000000 has the high half
    // 0x80000000, which is above INT32_MAX and would turn negative in the signed field. A refusal
    // comes before the first write, so the old number stays whole.
    if (!ZUVOsapiUtility_strtoull(text, nullptr, &value, base) || (value >> 32) > static_cast<uint64_t>(INT32_MAX)) {
        parseFailure(context, method, "unsigned long long expected");
        return;
    }
    // The number is split at bit 32: 4294967298, which is 2^32 + 2, gives high 1 and low 2.
    auto *number = policyField<DDS_SequenceNumber_t>(self, kSequenceNumberPlace);
    number->high = static_cast<DDS_Long>(value >> 32);
    number->low = static_cast<DDS_UnsignedLong>(value & 0xffffffffu);
    // One entry spans both halves, since this form always sets them together.
    recordEntry(self, kSequenceNumberPlace, sizeof(DDS_SequenceNumber_t), DDS_XML_QOS_COPY_FIELD);
}

// high or low of the sequence number: converted first, then placed.
void storeSequenceNumberHalf(DDS_XMLQos *self, bool isHigh, const char *text, ZUVXMLContext *context,
                             const char *method) {
    // Each half has a local of its own type, because high is signed and low is unsigned:
    // 4294967295 fits low but not high.
    DDS_Long high = 0;
    DDS_UnsignedLong low = 0;
    // Just the conversion for the half at hand runs; the other local keeps its zero and is not
    // used.
    const bool ok = isHigh ? DDS_XMLHelper_parse_int(&high, text, context, method)
                           : DDS_XMLHelper_parse_unsigned_int(&low, text, context, method);
    // A text that cannot be converted leaves the field untouched and adds no entry.
    if (!ok) return;
    // Elements called "high" or "low" mean this field only directly inside the initial virtual
    // sequence number. Anywhere else the value has no field to go to and is reported instead of
    // stored.
    if (enclosingCode(self) != kInitialVirtualSequenceNumberCode) {
        missingField(context, method);
        return;
    }
    // The offset of the half inside the policy serves both the write and the entry below, so the
    // two cannot drift apart.
    const size_t place =
        kSequenceNumberPlace + (isHigh ? offsetof(DDS_SequenceNumber_t, high) : offsetof(DDS_SequenceNumber_t, low));
    if (isHigh) {
        *policyField<DDS_Long>(self, place) = high;
    } else {
        *policyField<DDS_UnsignedLong>(self, place) = low;
    }
    // Four bytes is the size of either half. Recording the half alone means that a configuration
    // which gives only "low" does not claim to have set "high".
    recordEntry(self, place, 4, DDS_XML_QOS_COPY_FIELD);
}

// ---- Writer resource limits -----------------------------------------------------

using WriterLimits = DDS_DataWriterResourceLimitsQosPolicy;

// Offsets from the start of the resource limits policy. Every value here is signed; the members of
// other types are handled one by one in the handler or listed in the table of booleans.
constexpr LeafPlace kWriterLimitsSigned[] = {
    {"initial_concurrent_blocking_threads", offsetof(WriterLimits, initial_concurrent_blocking_threads)},
    {"max_concurrent_blocking_threads", offsetof(WriterLimits, max_concurrent_blocking_threads)},
    {"max_remote_reader_filters", offsetof(WriterLimits, max_remote_reader_filters)},
    {"initial_batches", offsetof(WriterLimits, initial_batches)},
    {"max_batches", offsetof(WriterLimits, max_batches)},
    {"initial_virtual_writers", offsetof(WriterLimits, initial_virtual_writers)},
    {"max_virtual_writers", offsetof(WriterLimits, max_virtual_writers)},
    {"max_app_ack_remote_readers", offsetof(WriterLimits, max_app_ack_remote_readers)},
    {"max_remote_readers", offsetof(WriterLimits, max_remote_readers)},
    {"max_active_topic_queries", offsetof(WriterLimits, max_active_topic_queries)},
    {"initial_active_topic_queries", offsetof(WriterLimits, initial_active_topic_queries)},
};

// Consulted after the signed table and the two specially treated tags, and before the rest is
// passed on as allocation settings. A flag missing from this table would therefore end up in the
// allocation handler.
constexpr LeafPlace kWriterLimitsBooleans[] = {
    {"replace_empty_instances", offsetof(WriterLimits, replace_empty_instances)},
    {"autoregister_instances", offsetof(WriterLimits, autoregister_instances)},
    {"initialize_writer_loaned_sample", offsetof(WriterLimits, initialize_writer_loaned_sample)},
};

// Each kind as its bare word (exactly), or its name with or without "DDS_".
constexpr EnumName kInstanceReplacementKinds[] = {
    {DDS_UNREGISTERED_INSTANCE_REPLACEMENT, "UNREGISTERED_INSTANCE_REPLACEMENT", "UNREGISTERED"},
    {DDS_ALIVE_INSTANCE_REPLACEMENT, "ALIVE_INSTANCE_REPLACEMENT", "ALIVE"},
    {DDS_DISPOSED_INSTANCE_REPLACEMENT, "DISPOSED_INSTANCE_REPLACEMENT", "DISPOSED"},
    {DDS_DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT, "DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT", "DISPOSED_THEN_ALIVE"},
    {DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT, "ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT", "ALIVE_THEN_DISPOSED"},
    {DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT, "ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT", "ALIVE_OR_DISPOSED"},
};

// ---- Publish mode -----------------------------------------------------------------

using PublishMode = DDS_PublishModeQosPolicy;

// The last column is null because these kinds have no bare word; they are matched by their full
// name.
constexpr EnumName kPublishModeKinds[] = {
    {DDS_SYNCHRONOUS_PUBLISH_MODE_QOS, "SYNCHRONOUS_PUBLISH_MODE_QOS", nullptr},
    {DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS, "ASYNCHRONOUS_PUBLISH_MODE_QOS", nullptr},
};

// A row has room for one bare word, so each priority takes two rows to accept two short forms. The
// second row has no full name, as the first already covers it. Numeric priorities are not listed;
// the publish mode handler converts them separately.
constexpr EnumName kPublicationPriorities[] = {
    {DDS_PUBLICATION_PRIORITY_UNDEFINED, "PUBLICATION_PRIORITY_UNDEFINED", "PRIORITY_UNDEFINED"},
    {DDS_PUBLICATION_PRIORITY_UNDEFINED, nullptr, "UNDEFINED"},
    {DDS_PUBLICATION_PRIORITY_AUTOMATIC, "PUBLICATION_PRIORITY_AUTOMATIC", "PRIORITY_AUTOMATIC"},
    {DDS_PUBLICATION_PRIORITY_AUTOMATIC, nullptr, "AUTOMATIC"},
};

// The built-in flow controllers, by their index in kBuiltinFlowControllers.
constexpr EnumName kBuiltinFlowControllerNames[] = {
    {0, "DEFAULT_FLOW_CONTROLLER_NAME", nullptr},
    {1, "FIXED_RATE_FLOW_CONTROLLER_NAME", nullptr},
    {2, "ON_DEMAND_FLOW_CONTROLLER_NAME", nullptr},
};

// The publish mode members of the discovery configuration, by selector.
constexpr size_t kDiscoveryPublishModes[] = {
    offsetof(DDS_DiscoveryConfigQosPolicy, publication_writer_publish_mode),
    offsetof(DDS_DiscoveryConfigQosPolicy, subscription_writer_publish_mode),
    offsetof(DDS_DiscoveryConfigQosPolicy, service_request_writer_publish_mode),
    offsetof(DDS_DiscoveryConfigQosPolicy, secure_volatile_writer_publish_mode),
    offsetof(DDS_DiscoveryConfigQosPolicy, participant_configuration_writer_publish_mode),
};

// The record the publish mode handler fills, or null (logged) when the
// element's kind and selector name none.
PublishMode *publishModeRecord(DDS_XMLQos *self, ZUVXMLContext *context, const char *method) {
    // A writer has a single publish mode, so the selector matters only for the participant, whose
    // discovery configuration holds several.
    if (self->kind == DDS_XML_DATAWRITER_QOS_KIND) return &self->qos.writer.publish_mode;
    const DDS_Long selector = self->nested_policy_selector;
    // The selector indexes kDiscoveryPublishModes, whose five entries allow 0 to 4. The order of
    // that table is thus part of the contract with whoever sets the selector: 0 is the publication
    // writer, 4 the participant configuration writer.
    if (self->kind == DDS_XML_PARTICIPANT_QOS_KIND && selector >= 0 &&
        static_cast<size_t>(selector) < sizeof kDiscoveryPublishModes / sizeof kDiscoveryPublishModes[0]) {
        // The table holds byte offsets, so the address is computed on a char pointer before it
        // becomes a record pointer.
        char *config = reinterpret_cast<char *>(&self->qos.participant.discovery_config);
        return reinterpret_cast<PublishMode *>(config + kDiscoveryPublishModes[selector]);
    }
    // Any other kind, or a selector out of range, ends here. The error is set at this point, so
    // callers need only stop on null.
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "unexpected DDS_XMLQosPublishModeEntity");
    context->error = 1;
    return nullptr;
}

// Replaces the flow controller name of the record. A text naming a built-in controller is
// translated to that controller's constant, and any other text is kept as written, without a check
// that such a controller exists.
void storeFlowControllerName(DDS_XMLQos *self, PublishMode *mode, const char *text, ZUVXMLContext *context,
                             const char *method) {
    // The order has to match the indexes in kBuiltinFlowControllerNames: the value found there
    // picks the string here.
    const char *const builtins[] = {DDS_DEFAULT_FLOW_CONTROLLER_NAME, DDS_FIXED_RATE_FLOW_CONTROLLER_NAME,
                                    DDS_ON_DEMAND_FLOW_CONTROLLER_NAME};
    // The -1 is never used as an index, since the array is read only when findEnum succeeds.
    DDS_Long builtin = -1;
    const char *name = findEnum(kBuiltinFlowControllerNames, text, builtin) ? builtins[builtin] : text;
    // The current name is released before its pointer is overwritten. If the copy then fails, the
    // member is left null and no entry is recorded.
    DDS_PublishModeQosPolicy_free_name(mode);
    // Always an owned copy, the built-in names too.
    if ((mode->flow_controller_name = DDS_String_dup(name)) == nullptr) {
        internalFailure(context, method, "duplicate string");
        return;
    }
    // The member is a pointer to an owned string, so it is recorded as a string to copy, not as a
    // plain field. The size is that of the pointer, not of the text.
    recordEntry(self, offsetof(PublishMode, flow_controller_name), sizeof(char *), DDS_XML_QOS_COPY_STRING);
}

}  // namespace

extern "C" {

// Returns true when the tag is a leaf of this record, even if its value was refused, so the caller
// must not try the tag again. False means the caller may still match it against its own members.
// The end tag of a duration element also gives false, after its own closing step.
DDS_Boolean DDS_XMLQos_onEndRtpsReliableWriterProtocolElement(DDS_XMLQos *self, Reliable *record, const char *tag,
                                                              const char *text, void *, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndRtpsReliableWriterProtocolElement";
    if (self == nullptr || tag == nullptr || context == nullptr) return DDS_BOOLEAN_FALSE;
    const bool isSec = tagIs(tag, "sec");
    const LeafPlace *signedLeaf = findLeaf(kReliableSigned, tag);
    const LeafPlace *booleanLeaf = signedLeaf == nullptr ? findLeaf(kReliableBooleans, tag) : nullptr;
    // The two halves of a duration are leaves too, but their tags do not say which duration they
    // belong to.
    if (signedLeaf != nullptr || booleanLeaf != nullptr || isSec || tagIs(tag, "nanosec")) {
        // The stores below address members through self and an offset, without using the record
        // pointer. The two must therefore name the same place before anything is written.
        if (!atPolicyOffset(self, record, context, METHOD)) return DDS_BOOLEAN_TRUE;
        if (signedLeaf != nullptr) {
            storeSigned(self, signedLeaf->place, text, context, METHOD);
        } else if (booleanLeaf != nullptr) {
            storeBoolean(self, booleanLeaf->place, text, context, METHOD);
        } else {
            // The enclosing element's code picks the duration: a "sec" inside the element with
            // code 3 goes to heartbeat_period, one inside code 18 to nack_suppression_duration.
            storeNestedDurationHalf(self, isSec, text, kReliableDurations, context, METHOD);
        }
        return DDS_BOOLEAN_TRUE;
    }
    // Reached by the end tag of a duration and by tags foreign to this record alike, hence the
    // false result for both.
    endNestedDuration(self, tag, kReliableDurations, context, METHOD);
    return DDS_BOOLEAN_FALSE;
}

// Tries the protocol's own leaves first, then the nested reliable record, then the remaining tags.
// The sequence number and GUID children come last because their short names mean something only
// together with the enclosing element.
void DDS_XMLQos_onEndDataWriterProtocolElement(DDS_XMLQos *self, const char *tag, const char *text,
                                               ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDataWriterProtocolElement";
    // The offsets below fit the writer's protocol policy only; for other kinds the element is
    // ignored without an error.
    if (self->kind != DDS_XML_DATAWRITER_QOS_KIND) return;
    if (tagIs(tag, "rtps_object_id")) {
        storeUnsigned(self, offsetof(Protocol, rtps_object_id), text, context, METHOD);
        return;
    }
    if (const LeafPlace *leaf = findLeaf(kProtocolBooleans, tag)) {
        storeBoolean(self, leaf->place, text, context, METHOD);
        return;
    }
    {
        // The braces limit how long the base is moved. Inside them offset 0 is the start of the
        // reliable record; after them offsets such as vendor_specific_entity count from the
        // protocol policy again. Storing those inside the block would hit the wrong bytes.
        NestedRecord nested(self, offsetof(Protocol, rtps_reliable_writer));
        if (DDS_XMLQos_onEndRtpsReliableWriterProtocolElement(self, policyField<Reliable>(self, 0), tag, text, nullptr,
                                                              context)) {
            return;
        }
    }
    if (tagIs(tag, "vendor_specific_entity")) {
        storeBoolean(self, offsetof(Protocol, vendor_specific_entity), text, context, METHOD);
    } else if (tagIs(tag, "high") || tagIs(tag, "low")) {
        storeSequenceNumberHalf(self, tagIs(tag, "high"), text, context, METHOD);
    } else if (tagIs(tag, "value")) {
        // Code 14 makes the text a GUID and code 13 a sequence number. A "value" under any other
        // element has no field and is reported.
        switch (enclosingCode(self)) {
            case kVirtualGuidCode: storeGuid(self, offsetof(Protocol, virtual_guid), text, context); break;
            case kInitialVirtualSequenceNumberCode: storeSequenceNumber(self, text, context, METHOD); break;
            default: missingField(context, METHOD);
        }
    }
}

// Handles the one setting of this record and returns whether the tag was recognised. A null record
// gives false, which the transfer mode handler relies on for configurations that are not a
// writer's.
DDS_Boolean DDS_XMLQos_onEndDataWriterShmemRefTransferModeSettingsElement(
    DDS_XMLQos *self, DDS_DataWriterShmemRefTransferModeSettings *record, const char *tag, const char *text, void *,
    ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDataWriterShmemRefTransferModeSettingsElement";
    if (self == nullptr || record == nullptr || context == nullptr || !tagIs(tag, "enable_data_consistency_check")) {
        return DDS_BOOLEAN_FALSE;
    }
    // A record that does not match the current offset stores nothing, yet the tag still counts as
    // handled.
    if (atPolicyOffset(self, record, context, METHOD)) {
        storeBoolean(self, offsetof(DDS_DataWriterShmemRefTransferModeSettings, enable_data_consistency_check), text,
                     context, METHOD);
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLQos_onEndDataWriterTransferModeElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                   ZUVXMLContext *context) {
    // For other kinds the pointer stays null, and the sub-handler then returns without storing.
    DDS_DataWriterShmemRefTransferModeSettings *settings =
        self->kind == DDS_XML_DATAWRITER_QOS_KIND ? &self->qos.writer.transfer_mode.shmem_ref_settings : nullptr;
    // The settings are the policy's first member: no move of policy_offset.
    static_assert(offsetof(DDS_DataWriterTransferModeQosPolicy, shmem_ref_settings) == 0, "first member");
    // The result is dropped because no other tags are tried here after the sub-handler.
    DDS_XMLQos_onEndDataWriterShmemRefTransferModeSettingsElement(self, settings, tag, text, nullptr, context);
}

void DDS_XMLQos_onEndDataWriterResourceLimitsElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                     ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDataWriterResourceLimitsElement";
    if (const LeafPlace *leaf = findLeaf(kWriterLimitsSigned, tag)) {
        storeSigned(self, leaf->place, text, context, METHOD);
    } else if (tagIs(tag, "max_routes_per_reader")) {
        // The tag is recognised so that it can be reported by name; otherwise it would fall
        // through to the allocation settings.
        unsupportedTag(context, METHOD, tag);
    } else if (tagIs(tag, "instance_replacement")) {
        // Unlike other enumerations, a refused name records nothing.
        DDS_Long kind = 0;
        // The lookup fills a local, so a refused name leaves the inherited kind in the policy as
        // well.
        if (!findEnum(kInstanceReplacementKinds, text, kind)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), tag);
            context->error = 1;
            return;
        }
        *policyField<DDS_Long>(self, offsetof(WriterLimits, instance_replacement)) = kind;
        recordEntry(self, offsetof(WriterLimits, instance_replacement), sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD);
    } else if (const LeafPlace *flag = findLeaf(kWriterLimitsBooleans, tag)) {
        storeBoolean(self, flag->place, text, context, METHOD);
    } else {
        // Whatever matched nothing above is offered to the allocation settings. The base is moved
        // to writer_loaned_sample_allocation until the end of this branch, so offset 0 is the
        // start of that record.
        NestedRecord nested(self, offsetof(WriterLimits, writer_loaned_sample_allocation));
        DDS_XMLQos_onAllocationSettingsElement(self, policyField<DDS_AllocationSettings>(self, 0), tag, text, context);
    }
}

// Serves the writer's own publish mode and those of the discovery writers. The record is chosen
// first, from kind and selector, and the three known tags are then stored into it by their
// offsets.
void DDS_XMLQos_onEndPublishModeElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndPublishModeElement";
    // Runs before the tag is looked at, so an element without a record is an error whatever its
    // tag.
    PublishMode *mode = publishModeRecord(self, context, METHOD);
    if (mode == nullptr) return;
    const bool kind = tagIs(tag, "kind");
    const bool name = !kind && tagIs(tag, "flow_controller_name");
    const bool priority = !kind && !name && tagIs(tag, "priority");
    // Other tags are left alone without an error, before the offset check.
    if (!kind && !name && !priority) return;
    // The record comes from the selector, but the entries are made relative to the current policy
    // offset. Without agreement between them, a value could be written to one record and noted for
    // another.
    if (!atPolicyOffset(self, mode, context, METHOD)) return;
    if (kind) {
        // Unlike other enumerations, a refused name records nothing.
        DDS_Long value = 0;
        if (!findEnum(kPublishModeKinds, text, value)) {
            DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), "kind");
            context->error = 1;
            return;
        }
        mode->kind = static_cast<DDS_PublishModeQosPolicyKind>(value);
        recordEntry(self, offsetof(PublishMode, kind), sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD);
    } else if (name) {
        storeFlowControllerName(self, mode, text, context, METHOD);
    } else {
        DDS_Long value = 0;
        // Names are tried before numbers: "AUTOMATIC" is found in the table, while "10" is not and
        // goes on to storeSigned. A text that is neither is therefore left to that function to
        // judge.
        if (findEnum(kPublicationPriorities, text, value)) {
            mode->priority = value;
            recordEntry(self, offsetof(PublishMode, priority), sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD);
        } else {
            storeSigned(self, offsetof(PublishMode, priority), text, context, METHOD);
        }
    }
}

}  // extern "C"
