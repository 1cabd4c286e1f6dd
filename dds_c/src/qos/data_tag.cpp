// The data-tag policy: a writer's or reader's name-value tags.
#include <cstring>

#include "dds_c/dds_c_policy_property.h"
#include "qolvcore/pres_types.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

extern "C" {

// Wraps the tag sequence in one policy record and gives it the operations that a QoS record needs:
// set up, free, copy, compare, check against limits, convert, save as XML and edit by tag name.
// Each operation works on the single sequence in the record and hands the real work to the
// sequence functions, adding null checks or log messages where the callers need them. A record has
// to be initialized before other calls use it and finalized when its owner is done. Consistency is
// checked only on request: adding a tag does not apply the count or length limits.
void DDS_DataTags_initialize(DDS_DataTagQosPolicy *self) {
    if (self == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_TagSeq_initialize(&self->tags);
}

void DDS_DataTags_finalize(DDS_DataTagQosPolicy *self) {
    if (self == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // The function returns nothing, so a sequence that cannot be released shows up only in the
    // log.
    if (!DDS_TagSeq_finalize(&self->tags)) {
        QosLog_exception(DDS_LOG_SET_FAILURE_s, "maximum to 0");
    }
}

// Returns dst on success and null on failure, so callers such as DDS_DataReaderQos_copy test the
// result against null.
DDS_DataTagQosPolicy *DDS_DataTags_copy(DDS_DataTagQosPolicy *dst, const DDS_DataTagQosPolicy *src) {
    if (dst == nullptr || src == nullptr) {
        // When both pointers are null, only "out" is reported.
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, dst == nullptr ? "out" : "in");
        return nullptr;
    }
    if (DDS_TagSeq_copy(&dst->tags, &src->tags) == nullptr) {
        QosLog_warn(ZUV_LOG_ANY_FAILURE_s, "copy policy");
        return nullptr;
    }
    return dst;
}

// Two null pointers count as equal and a single null as different. Nothing is logged, so a caller
// that wants a message must write it.
DDS_Boolean DDS_DataTagQosPolicy_equals(const DDS_DataTagQosPolicy *left, const DDS_DataTagQosPolicy *right) {
    if (left == nullptr || right == nullptr) {
        return toBoolean(left == right);
    }
    return DDS_TagSeq_equals(&left->tags, &right->tags);
}

// Checks the tag count first, then sums the string lengths. Values equal to a limit pass. The
// limits are named in the log by joining prefix and postfix.
DDS_Boolean DDS_DataTagQosPolicy_is_consistent(const DDS_DataTagQosPolicy *self, DDS_Long entityKind, DDS_Long maxCount,
                                               DDS_Long maxStringLength) {
    // The kind affects only the wording of the messages. Every kind other than the reader is
    // reported with the writer prefix.
    const char *prefix = entityKind == DDS_PROPERTY_ENTITY_KIND_DATA_READER
                             ? "DDS_DomainParticipantQos.resource_limits.reader_"
                             : "DDS_DomainParticipantQos.resource_limits.writer_";
    const DDS_Long length = DDS_TagSeq_get_length(&self->tags);
    if (length > maxCount) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ONE_PREFIX_POSTFIX_sss,
                         "number of data tags in the DataTag QoS policy", prefix, "data_tag_list_max_length");
        return DDS_BOOLEAN_FALSE;
    }
    // Summed in 64 bits, so that many long strings do not overflow a DDS_Long before the
    // comparison.
    int64_t total = 0;
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_Tag *tag = DDS_TagSeq_get_reference(&self->tags, i);
        if (tag == nullptr) {
            QosLog_exception(DDS_LOG_GET_FAILURE_s, "reference of TagSeq");
            return DDS_BOOLEAN_FALSE;
        }
        // Must come before strlen, which has undefined behaviour on a null pointer. An empty
        // string is accepted.
        if (tag->name == nullptr || tag->value == nullptr) {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "tag");
            return DDS_BOOLEAN_FALSE;
        }
        // Each tag costs its two string lengths plus 2. A tag "ab" with value "xyz" counts 2 + 3 +
        // 2 = 7, so it passes a limit of 7 and fails a limit of 6.
        total += static_cast<int64_t>(std::strlen(tag->name) + std::strlen(tag->value) + 2);
    }
    if (total > maxStringLength) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ONE_PREFIX_POSTFIX_sss,
                         "cumulative string length of the data tags in the DataTag QoS policy", prefix,
                         "data_tag_string_max_length");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_DataTagQosPolicy_to_presentation_qos_policy(const DDS_DataTagQosPolicy *self,
                                                                 struct PRESSequenceProperty *dst) {
    return DDS_TagSeq_to_presentation_sequence(&self->tags, dst);
}

DDS_ReturnCode_t DDS_DataTagQosPolicy_from_presentation_qos_policy(DDS_DataTagQosPolicy *self,
                                                                   const struct PRESSequenceProperty *src) {
    return DDS_TagSeq_from_presentation_sequence(&self->tags, src);
}

// Tags use the same presentation structure as properties, so the property policy's setup serves
// here, and its finalize function is the counterpart below.
DDS_ReturnCode_t DDS_DataTagQosPolicy_setup_presentation_policy(struct PRESSequenceProperty *dst, DDS_Long maxCount,
                                                                DDS_Long maxStringLength) {
    return DDS_PropertyQosPolicy_setup_presentation_policyI(dst, maxCount, maxStringLength);
}

DDS_ReturnCode_t DDS_DataTagQosPolicy_finalize_presentation_policy(struct PRESSequenceProperty *dst) {
    return DDS_PropertyQosPolicy_finalize_presentation_policy(dst);
}

void DDS_DataTagQosPolicy_save(const DDS_DataTagQosPolicy *self, const DDS_DataTagQosPolicy *base,
                               struct ZUVXMLSaveContext *ctx) {
    // A context already in error is left alone. With a base, equal tags write nothing; without
    // one, the tags go to the save call unconditionally.
    if (ctx->error != 0 || (base != nullptr && DDS_DataTagQosPolicy_equals(self, base))) {
        return;
    }
    DDS_TagSeq_save(&self->tags, base != nullptr ? &base->tags : nullptr, ctx, "data_tags", "tags");
}

// ---- Helpers -----------------------------------------------------------------------------

DDS_Tag *DDS_DataTagQosPolicyHelper_lookup_tag(const DDS_DataTagQosPolicy *policy, const char *name) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return nullptr;
    }
    return DDS_TagSeq_lookup_element(&policy->tags, name);
}

DDS_ReturnCode_t DDS_DataTagQosPolicyHelper_add_tag(DDS_DataTagQosPolicy *policy, const char *name, const char *value) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_ReturnCode_t rc = DDS_TagSeq_add_element(&policy->tags, nullptr, name, value);
    // The failure is logged here, but the sequence's own code is returned unchanged, so callers
    // can still see the cause.
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(ZUV_LOG_ADD_FAILURE_s, "element");
    }
    return rc;
}

DDS_ReturnCode_t DDS_DataTagQosPolicyHelper_assert_tag(DDS_DataTagQosPolicy *policy, const char *name,
                                                       const char *value) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_ReturnCode_t rc = DDS_TagSeq_assert_element(&policy->tags, nullptr, name, value);
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(ZUV_LOG_ASSERT_FAILURE_s, "element");
    }
    return rc;
}

DDS_ReturnCode_t DDS_DataTagQosPolicyHelper_remove_tag(DDS_DataTagQosPolicy *policy, const char *name) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Unlike add and assert, a failure is passed back without a log message from this function.
    return DDS_TagSeq_remove_element(&policy->tags, name);
}

DDS_Long DDS_DataTagQosPolicyHelper_get_number_of_tags(const DDS_DataTagQosPolicy *policy) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        // A negative count marks the bad argument, since 0 is a valid answer for a policy without
        // tags.
        return -1;
    }
    return DDS_TagSeq_get_length(&policy->tags);
}

}  // extern "C"
