// Type consistency enforcement, batching and topic-query dispatch.
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_typeobject.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_qos_extension.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// Texts the save function writes for the coercion kind. They drop the DDS_ prefix, unlike the
// padding kinds further down, so the two tables must not be made alike.
const EnumName kCoercionKinds[] = {
    {DDS_DISALLOW_TYPE_COERCION, "DISALLOW_TYPE_COERCION", nullptr},
    {DDS_ALLOW_TYPE_COERCION, "ALLOW_TYPE_COERCION", nullptr},
    {DDS_AUTO_TYPE_COERCION, "AUTO_TYPE_COERCION", nullptr},
};

using TC = DDS_TypeConsistencyEnforcementQosPolicy;

// Compares the flags as raw values, so two different nonzero values count as unequal although both
// mean true. A new policy field has to be added here too, or equals and save would overlook a
// change in it.
bool typeConsistencyEq(const TC &a, const TC &b) {
    return a.kind == b.kind && a.ignore_sequence_bounds == b.ignore_sequence_bounds &&
           a.ignore_string_bounds == b.ignore_string_bounds && a.ignore_member_names == b.ignore_member_names &&
           a.prevent_type_widening == b.prevent_type_widening && a.force_type_validation == b.force_type_validation &&
           a.ignore_enum_literal_names == b.ignore_enum_literal_names;
}

// Shared by the public comparison and the XML save, so both agree on what counts as a changed
// batch policy. Durations go through durationEq and the other fields are compared directly.
bool batchEq(const DDS_BatchQosPolicy &a, const DDS_BatchQosPolicy &b) {
    return a.enable == b.enable && a.max_data_bytes == b.max_data_bytes &&
           a.max_meta_data_bytes == b.max_meta_data_bytes && a.max_samples == b.max_samples &&
           durationEq(a.max_flush_delay, b.max_flush_delay) &&
           durationEq(a.source_timestamp_resolution, b.source_timestamp_resolution) &&
           a.thread_safe_write == b.thread_safe_write;
}

// Takes references, so each caller has to rule out null first.
bool dispatchEq(const DDS_TopicQueryDispatchQosPolicy &a, const DDS_TopicQueryDispatchQosPolicy &b) {
    return a.enable == b.enable && durationEq(a.publication_period, b.publication_period) &&
           a.samples_per_period == b.samples_per_period;
}

// The service-request channel: the two lowest bits of the channels mask.
constexpr DDS_UnsignedLong kServiceRequestChannels = 0x3;

}  // namespace

extern "C" {

// ---- Type consistency --------------------------------------------------------------

void DDS_TypeConsistencyEnforcementQosPolicy_get_default(TC *self) {
    *self = {DDS_AUTO_TYPE_COERCION, DDS_BOOLEAN_TRUE,  DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE,
             DDS_BOOLEAN_FALSE,      DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE};
}

DDS_Boolean DDS_TypeConsistencyEnforcementQosPolicy_equals(const TC *left, const TC *right) {
    return nullSafeEquals(left, right, typeConsistencyEq);
}

// Checks the kind alone; the flags are accepted with whatever values they hold.
DDS_Boolean DDS_TypeConsistencyEnforcementQosPolicy_is_consistentI(const TC *self) {
    // Relies on DDS_AUTO_TYPE_COERCION being the highest kind. A new kind numbered above it would
    // be refused until this test is changed.
    if (self->kind < 0 || self->kind > DDS_AUTO_TYPE_COERCION) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "kind");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The core form receives only allow or disallow, so the automatic kind is settled here by the
// caller's disallow_for_auto. An unknown kind is logged and leaves dst->kind as it was, but the
// flags are still converted and the error is returned at the end.
DDS_ReturnCode_t DDS_TypeConsistencyEnforcementQosPolicy_to_presentation_qos_policy(
    const TC *self, PRESTypeConsistencyEnforcementQosPolicy *dst, DDS_Boolean disallow_for_auto) {
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    switch (self->kind) {
        case DDS_ALLOW_TYPE_COERCION: dst->kind = PRES_ALLOW_TYPE_COERCION; break;
        case DDS_DISALLOW_TYPE_COERCION: dst->kind = PRES_DISALLOW_TYPE_COERCION; break;
        // With disallow_for_auto set, automatic becomes disallow; without it, automatic becomes
        // allow. The explicit kinds above ignore that argument.
        case DDS_AUTO_TYPE_COERCION:
            dst->kind = disallow_for_auto ? PRES_DISALLOW_TYPE_COERCION : PRES_ALLOW_TYPE_COERCION;
            break;
        default: QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "kind"); rc = DDS_RETCODE_BAD_PARAMETER;
    }
    // Folds any nonzero flag to exactly 1, so a flag holding 2 reaches the core as 1.
    dst->ignoreSequenceBounds = self->ignore_sequence_bounds ? 1 : 0;
    dst->ignoreStringBounds = self->ignore_string_bounds ? 1 : 0;
    dst->ignoreMemberNames = self->ignore_member_names ? 1 : 0;
    dst->preventTypeWidening = self->prevent_type_widening ? 1 : 0;
    dst->forceTypeValidation = self->force_type_validation ? 1 : 0;
    dst->ignoreEnumLiteralNames = self->ignore_enum_literal_names ? 1 : 0;
    return rc;
}

// Never produces the automatic kind, since the core form does not carry it. A policy that went out
// as automatic comes back as allow or disallow, so a round trip can make it unequal to the
// original.
DDS_ReturnCode_t DDS_TypeConsistencyEnforcementQosPolicy_from_presentation_qos_policy(
    TC *self, const PRESTypeConsistencyEnforcementQosPolicy *src) {
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (src->kind == PRES_ALLOW_TYPE_COERCION) {
        self->kind = DDS_ALLOW_TYPE_COERCION;
    } else if (src->kind == PRES_DISALLOW_TYPE_COERCION) {
        self->kind = DDS_DISALLOW_TYPE_COERCION;
    } else {
        // The kind keeps its old value here, yet the flags below are still taken over, so self is
        // partly updated when the error is returned.
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "kind");
        rc = DDS_RETCODE_BAD_PARAMETER;
    }
    self->ignore_sequence_bounds = toBoolean(src->ignoreSequenceBounds != 0);
    self->ignore_string_bounds = toBoolean(src->ignoreStringBounds != 0);
    self->ignore_member_names = toBoolean(src->ignoreMemberNames != 0);
    self->prevent_type_widening = toBoolean(src->preventTypeWidening != 0);
    self->force_type_validation = toBoolean(src->forceTypeValidation != 0);
    self->ignore_enum_literal_names = toBoolean(src->ignoreEnumLiteralNames != 0);
    return rc;
}

// Writes the kind first and stops if saveEnum reports false, in which case none of the flags are
// written.
void DDS_TypeConsistencyEnforcementQosPolicy_save(const TC *self, const TC *base, ZUVXMLSaveContext *context) {
    SaveElement elem("type_consistency", self, base, context,
                     [](const TC *a, const TC *b) { return typeConsistencyEq(*a, *b); });
    if (!saveEnum(elem, "kind", kCoercionKinds, self->kind, base != nullptr ? enumBase(&base->kind) : nullptr,
                  __func__)) {
        return;
    }
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_XMLHelper_save_bool("ignore_sequence_bounds", self->ignore_sequence_bounds,
                            baseOf(base, &TC::ignore_sequence_bounds), no, context);
    DDS_XMLHelper_save_bool("ignore_string_bounds", self->ignore_string_bounds, baseOf(base, &TC::ignore_string_bounds),
                            no, context);
    DDS_XMLHelper_save_bool("ignore_member_names", self->ignore_member_names, baseOf(base, &TC::ignore_member_names),
                            no, context);
    DDS_XMLHelper_save_bool("prevent_type_widening", self->prevent_type_widening,
                            baseOf(base, &TC::prevent_type_widening), no, context);
    DDS_XMLHelper_save_bool("force_type_validation", self->force_type_validation,
                            baseOf(base, &TC::force_type_validation), no, context);
    DDS_XMLHelper_save_bool("ignore_enum_literal_names", self->ignore_enum_literal_names,
                            baseOf(base, &TC::ignore_enum_literal_names), no, context);
}

// Picks one of three tests, from weakest information to strongest: names when a type object is
// missing, equality when coercion is disallowed, and assignability otherwise. The automatic kind
// is not resolved here and takes the assignability path, just as allow does.
DDS_Boolean DDS_TypeConsistencyEnforcementQosPolicy_match_types(const TC *self, const char *first_type_name,
                                                                const DDS_TypeObject *first_type_object,
                                                                const char *second_type_name,
                                                                const DDS_TypeObject *second_type_object) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // One missing type object is enough to fall back to the names. Both names must then be present
    // and identical: "A" with "A" matches, while two null names do not.
    if (first_type_object == nullptr || second_type_object == nullptr) {
        // Without a description of both types only their names can match.
        return toBoolean(first_type_name != nullptr && second_type_name != nullptr &&
                         REDAString_compare(first_type_name, second_type_name) == 0);
    }
    // Without coercion the type objects must be equal, so the ignore flags play no part on this
    // path.
    if (self->kind == DDS_DISALLOW_TYPE_COERCION) {
        return DDS_TypeObject_equal(first_type_object, second_type_object);
    }
    // The fields are filled by position, so this order must follow the struct. The casts are
    // needed because braces do not allow an int computed at run time to narrow to uint8_t.
    const DDS_TypeObjectAssignabilityProperty property = {static_cast<uint8_t>(self->ignore_sequence_bounds ? 1 : 0),
                                                          static_cast<uint8_t>(self->ignore_string_bounds ? 1 : 0),
                                                          static_cast<uint8_t>(self->ignore_member_names ? 1 : 0),
                                                          static_cast<uint8_t>(self->prevent_type_widening ? 1 : 0)};
    // Keeps the caller's order of first and second. Assignability need not hold in both
    // directions, so swapping them could change the answer.
    return DDS_TypeObject_is_assignable_w_property(first_type_object, second_type_object, &property);
}

// Prints nothing more when the preamble returns false. The members are indented one step deeper
// than the description.
void DDS_TypeConsistencyEnforcementQosPolicy_print(const TC *self, const char *description, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(self, description, indent)) return;
    ++indent;
    ZUVCdrType_printLong(&self->kind, "DDS_TypeConsistencyKind", indent);
    // Each flag is printed with the same text, so its place in this list is what tells it apart.
    // Keep the order in line with the policy's fields.
    for (const DDS_Boolean *flag :
         {&self->ignore_sequence_bounds, &self->ignore_string_bounds, &self->ignore_member_names,
          &self->prevent_type_widening, &self->force_type_validation, &self->ignore_enum_literal_names}) {
        ZUVCdrType_printBoolean(flag, "DDS_Boolean", indent);
    }
}

// ---- Batch ----------------------------------------------------------------------

void DDS_BatchQosPolicy_get_default(DDS_BatchQosPolicy *self) {
    *self = {DDS_BOOLEAN_FALSE,     1024,
             DDS_LENGTH_UNLIMITED,  DDS_LENGTH_UNLIMITED,
             DDS_DURATION_INFINITE, DDS_DURATION_INFINITE,
             DDS_BOOLEAN_TRUE};
}

// The same pointer on both sides is equal at once, which also covers two nulls. Otherwise both are
// dereferenced, so a single null is not allowed.
DDS_Boolean DDS_BatchQosPolicy_equals(const DDS_BatchQosPolicy *left, const DDS_BatchQosPolicy *right) {
    return toBoolean(left == right || batchEq(*left, *right));
}

// A disabled batch policy passes whatever its limits are, so values that would be refused can sit
// in the policy until batching is turned on.
DDS_Boolean DDS_BatchQosPolicy_is_consistentI(const DDS_BatchQosPolicy *self) {
    if (!self->enable) {
        return DDS_BOOLEAN_TRUE;
    }
    // At least one of the two limits must be finite. The defaults pass once batching is enabled,
    // because max_data_bytes is 1024 even though max_samples is unlimited.
    if (self->max_data_bytes == DDS_LENGTH_UNLIMITED && self->max_samples == DDS_LENGTH_UNLIMITED) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "max_data_bytes", "max_samples");
        return DDS_BOOLEAN_FALSE;
    }
    const char *bad = nullptr;
    // Unlimited is tested first in each branch because DDS_LENGTH_UNLIMITED is negative and would
    // fail the lower bound. A finite max_meta_data_bytes must be at least 8, so 7 is refused and 8
    // passes, while the other two limits need only be above zero.
    if (self->max_data_bytes != DDS_LENGTH_UNLIMITED && self->max_data_bytes <= 0) {
        bad = "max_data_bytes";
    } else if (self->max_meta_data_bytes != DDS_LENGTH_UNLIMITED && self->max_meta_data_bytes < 8) {
        bad = "max_meta_data_bytes";
    } else if (self->max_samples != DDS_LENGTH_UNLIMITED && self->max_samples <= 0) {
        bad = "max_samples";
    }
    // Only the first bad limit is reported: with both max_data_bytes and max_samples at 0, the log
    // names max_data_bytes.
    if (bad != nullptr) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, bad);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Copies without checking, so limits that is_consistentI would refuse pass straight through. The
// result is OK in every case.
DDS_ReturnCode_t DDS_BatchQosPolicy_to_presentation_qos_policy(const DDS_BatchQosPolicy *self,
                                                               PRESBatchQosPolicy *dst) {
    dst->enable = boolToCore(self->enable);
    dst->maxDataBytes = self->max_data_bytes;
    dst->maxMetaDataBytes = self->max_meta_data_bytes;
    dst->maxSamples = self->max_samples;
    // The durations change representation, from DDS durations to NTP time, so they cannot simply
    // be assigned like the limits.
    DDS_Duration_to_ntp_time(&self->max_flush_delay, &dst->maxFlushDelay);
    DDS_Duration_to_ntp_time(&self->source_timestamp_resolution, &dst->sourceTimestampResolution);
    dst->threadSafeWrite = boolToCore(self->thread_safe_write);
    return DDS_RETCODE_OK;
}

// Mirrors the conversion above field by field; a field added to one must be added to the other or
// it is lost on a round trip. There is nothing to report, so no code is returned.
void DDS_BatchQosPolicy_from_presentation_qos_policy(DDS_BatchQosPolicy *self, const PRESBatchQosPolicy *src) {
    self->enable = boolFromCore(src->enable);
    self->max_data_bytes = src->maxDataBytes;
    self->max_meta_data_bytes = src->maxMetaDataBytes;
    self->max_samples = src->maxSamples;
    DDS_Duration_from_ntp_time(&self->max_flush_delay, &src->maxFlushDelay);
    DDS_Duration_from_ntp_time(&self->source_timestamp_resolution, &src->sourceTimestampResolution);
    self->thread_safe_write = boolFromCore(src->threadSafeWrite);
}

void DDS_BatchQosPolicy_save(const DDS_BatchQosPolicy *self, const DDS_BatchQosPolicy *base,
                             ZUVXMLSaveContext *context) {
    using B = DDS_BatchQosPolicy;
    SaveElement elem("batch", self, base, context, [](const B *a, const B *b) { return batchEq(*a, *b); });
    // Leaves before any field is written when there is no open element to put them in.
    if (!elem) return;
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_XMLHelper_save_bool("enable", self->enable, baseOf(base, &B::enable), no, context);
    // The three limits use the length helper rather than a plain number, as they may hold the
    // unlimited value.
    DDS_XMLHelper_save_length("max_data_bytes", self->max_data_bytes, baseOf(base, &B::max_data_bytes), no, context);
    DDS_XMLHelper_save_length("max_meta_data_bytes", self->max_meta_data_bytes, baseOf(base, &B::max_meta_data_bytes),
                              no, context);
    DDS_XMLHelper_save_length("max_samples", self->max_samples, baseOf(base, &B::max_samples), no, context);
    DDS_Duration_save("max_flush_delay", &self->max_flush_delay, baseOf(base, &B::max_flush_delay), no, context);
    DDS_Duration_save("source_timestamp_resolution", &self->source_timestamp_resolution,
                      baseOf(base, &B::source_timestamp_resolution), no, context);
    DDS_XMLHelper_save_bool("thread_safe_write", self->thread_safe_write, baseOf(base, &B::thread_safe_write), no,
                            context);
}

// ---- Topic-query dispatch ---------------------------------------------------------

void DDS_TopicQueryDispatchQosPolicy_initialize(DDS_TopicQueryDispatchQosPolicy *self) {
    // Covers get_default as well, which only forwards to this function. The defaults set below are
    // disabled, a period of one second and no limit on samples.
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    *self = {DDS_BOOLEAN_FALSE, {1, 0}, DDS_LENGTH_UNLIMITED};
}

void DDS_TopicQueryDispatchQosPolicy_get_default(DDS_TopicQueryDispatchQosPolicy *self) {
    DDS_TopicQueryDispatchQosPolicy_initialize(self);
}

DDS_TopicQueryDispatchQosPolicy *DDS_TopicQueryDispatchQosPolicy_copy(DDS_TopicQueryDispatchQosPolicy *self,
                                                                      const DDS_TopicQueryDispatchQosPolicy *src) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "src");
        return self;
    }
    *self = *src;
    return self;
}

// Both pointers must be set for a true result, so two nulls compare as unequal here, unlike in the
// batch comparison.
DDS_Boolean DDS_TopicQueryDispatchQosPolicy_equals(const DDS_TopicQueryDispatchQosPolicy *left,
                                                   const DDS_TopicQueryDispatchQosPolicy *right) {
    return toBoolean(left != nullptr && right != nullptr && dispatchEq(*left, *right));
}

// Needs two facts from outside the policy: whether batching is on and which built-in channels are
// enabled. The channel and batching rules apply only when dispatch is enabled, but the period and
// sample limits are checked even when it is disabled.
DDS_Boolean DDS_TopicQueryDispatchQosPolicy_is_consistentI(const DDS_TopicQueryDispatchQosPolicy *self,
                                                           DDS_Boolean batching,
                                                           DDS_UnsignedLong enabled_builtin_channels) {
    // Dispatch and batching exclude each other; this comes first, so that conflict is reported
    // before any channel problem.
    if (self->enable && batching) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_sss, "topic_query_dispatch", "batch",
                         "Both policies currently not supported together");
        return DDS_BOOLEAN_FALSE;
    }
    // Both bits of the mask must be set, not just one. Channels 0x1 give 0x1 and fail, while 0x7
    // gives 0x3 and passes.
    if (self->enable && !batching && (enabled_builtin_channels & kServiceRequestChannels) != kServiceRequestChannels) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_sss, "topic_query_dispatch", "enabled_builtin_channels",
                         "the service request channel must be enabled to support topic_query_dispatch");
        return DDS_BOOLEAN_FALSE;
    }
    if (!durationInRange(self->publication_period, LowerBound::Zero)) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "publication_period");
        return DDS_BOOLEAN_FALSE;
    }
    // Accepts the unlimited value or 1 to 100000000 inclusive, so 0 and 100000001 are both
    // refused. Unlimited needs its own test because it is negative and would fall below 1.
    if (self->samples_per_period != DDS_LENGTH_UNLIMITED &&
        (self->samples_per_period < 1 || self->samples_per_period > 100000000)) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "samples_per_period");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Performs no range checks, so is_consistentI is the place where bad values are caught. The return
// code is OK in every case.
DDS_ReturnCode_t DDS_TopicQueryDispatchQosPolicy_to_presentation_qos_policy(const DDS_TopicQueryDispatchQosPolicy *self,
                                                                            PRESTopicQueryDispatchQosPolicy *dst) {
    dst->enable = boolToCore(self->enable);
    DDS_Duration_to_ntp_time(&self->publication_period, &dst->publicationPeriod);
    dst->samplesPerPeriod = self->samples_per_period;
    return DDS_RETCODE_OK;
}

// Takes the core values as they are, without the range checks of is_consistentI.
DDS_ReturnCode_t DDS_TopicQueryDispatchQosPolicy_from_presentation_qos_policy(
    DDS_TopicQueryDispatchQosPolicy *self, const PRESTopicQueryDispatchQosPolicy *src) {
    self->enable = boolFromCore(src->enable);
    DDS_Duration_from_ntp_time(&self->publication_period, &src->publicationPeriod);
    self->samples_per_period = src->samplesPerPeriod;
    return DDS_RETCODE_OK;
}

void DDS_TopicQueryDispatchQosPolicy_save(const DDS_TopicQueryDispatchQosPolicy *self,
                                          const DDS_TopicQueryDispatchQosPolicy *base, ZUVXMLSaveContext *context) {
    using D = DDS_TopicQueryDispatchQosPolicy;
    SaveElement elem("topic_query_dispatch", self, base, context,
                     [](const D *a, const D *b) { return dispatchEq(*a, *b); });
    // Nothing is written without an open element, so an unneeded policy leaves no trace in the
    // XML.
    if (!elem) return;
    DDS_XMLHelper_save_bool("enable", self->enable, baseOf(base, &D::enable), DDS_BOOLEAN_FALSE, context);
    DDS_Duration_save("publication_period", &self->publication_period, baseOf(base, &D::publication_period),
                      DDS_BOOLEAN_FALSE, context);
    // Saved as a length because samples_per_period may be unlimited, which is also its default.
    DDS_XMLHelper_save_length("samples_per_period", self->samples_per_period, baseOf(base, &D::samples_per_period),
                              DDS_BOOLEAN_FALSE, context);
}

}  // extern "C"

// ---- Type support ------------------------------------------------------------------

namespace {

// These names keep their prefix in XML.
const EnumName kPaddingKinds[] = {
    {DDS_ZERO_CDR_PADDING, "DDS_ZERO_CDR_PADDING", nullptr},
    {DDS_NOT_SET_CDR_PADDING, "DDS_NOT_SET_CDR_PADDING", nullptr},
    {DDS_AUTO_CDR_PADDING, "DDS_AUTO_CDR_PADDING", nullptr},
};

// Compares plugin_data by address only. Two policies with separate but identical plug-in data are
// therefore unequal.
bool typeSupportEq(const DDS_TypeSupportQosPolicy &a, const DDS_TypeSupportQosPolicy &b) {
    return a.plugin_data == b.plugin_data && a.cdr_padding_kind == b.cdr_padding_kind;
}

// Passed to mapKind by each padding conversion below, so an unknown kind is logged with the same
// text whichever target was being filled.
void unknownPadding() { QosLog_exception(DDS_LOG_SET_FAILURE_s, "cdr_padding_kind (unknown kind)"); }

}  // namespace

extern "C" {

// By default there is no plug-in data and the padding kind is automatic.
void DDS_TypeSupportQosPolicy_get_default(DDS_TypeSupportQosPolicy *self) { *self = {nullptr, DDS_AUTO_CDR_PADDING}; }

// A plain struct assignment: afterwards both policies share the same plug-in data, which is not
// duplicated. Whoever owns that data must keep it alive for both. The pointers are not checked for
// null.
DDS_TypeSupportQosPolicy *DDS_TypeSupportQosPolicy_copy(DDS_TypeSupportQosPolicy *self,
                                                        const DDS_TypeSupportQosPolicy *src) {
    *self = *src;
    return self;
}

DDS_Boolean DDS_TypeSupportQosPolicy_equals(const DDS_TypeSupportQosPolicy *left,
                                            const DDS_TypeSupportQosPolicy *right) {
    return nullSafeEquals(left, right, typeSupportEq);
}

// Converts only the padding kind, for callers that keep it outside a full core policy. core_kind
// is read as well as written, so it must hold a value on entry.
DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_presentation_padding_kind(const DDS_TypeSupportQosPolicy *self,
                                                                       DDS_Long *core_kind) {
    // Starts from the current value rather than zero, so if mapKind rejects the kind without
    // writing v, the assignment below puts the old value back.
    int32_t v = *core_kind;
    const DDS_ReturnCode_t rc = mapKind(self->cdr_padding_kind, DDS_AUTO_CDR_PADDING, &v, unknownPadding);
    *core_kind = v;
    return rc;
}

// Changes the policy only when the core kind is accepted; on an error the previous padding kind
// remains. The full conversion from the core policy ends with this call.
DDS_ReturnCode_t DDS_TypeSupportQosPolicy_from_presentation_padding_kind(DDS_TypeSupportQosPolicy *self,
                                                                         DDS_Long core_kind) {
    int32_t v = 0;
    const DDS_ReturnCode_t rc = mapKind(core_kind, DDS_AUTO_CDR_PADDING, &v, unknownPadding);
    if (rc == DDS_RETCODE_OK) {
        self->cdr_padding_kind = static_cast<DDS_CdrPaddingKind>(v);
    }
    return rc;
}

DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_presentation_qos_policy(const DDS_TypeSupportQosPolicy *self,
                                                                     PRESTypeSupportQosPolicy *dst) {
    // Both pointers are checked before anything is written, so a bad argument leaves the target
    // untouched.
    if (nullConversionArguments(self, dst, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Passes the pointer on without copying the data. It is set before the kind is checked, so it
    // stays in dst even if the kind is then refused.
    dst->pluginData = self->plugin_data;
    return mapKind(self->cdr_padding_kind, DDS_AUTO_CDR_PADDING, &dst->cdrPaddingKind, unknownPadding);
}

// An unknown padding kind returns an error after plugin_data has already been replaced, while the
// old padding kind is kept.
DDS_ReturnCode_t DDS_TypeSupportQosPolicy_from_presentation_qos_policy(DDS_TypeSupportQosPolicy *self,
                                                                       const PRESTypeSupportQosPolicy *src) {
    if (nullConversionArguments(self, src, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    self->plugin_data = src->pluginData;
    return DDS_TypeSupportQosPolicy_from_presentation_padding_kind(self, src->cdrPaddingKind);
}

// Carries the padding kind into the participant discovery property and sets nothing else there;
// plugin_data is not passed on.
DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_spdp_base_property(const DDS_TypeSupportQosPolicy *self,
                                                                DISCSimpleParticipantDiscoveryBasePluginProperty *dst) {
    if (nullConversionArguments(self, dst, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return mapKind(self->cdr_padding_kind, DDS_AUTO_CDR_PADDING, &dst->cdrPaddingKind, unknownPadding);
}

// Does the same for the endpoint discovery property. Each property holds its own padding kind, so
// all the targets must be converted again when the policy's kind changes.
DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_sedp_property(const DDS_TypeSupportQosPolicy *self,
                                                           DISCSimpleEndpointDiscoveryPluginProperty *dst) {
    if (nullConversionArguments(self, dst, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return mapKind(self->cdr_padding_kind, DDS_AUTO_CDR_PADDING, &dst->cdrPaddingKind, unknownPadding);
}

// Gives the liveliness property the same padding kind, with the same error for an unknown one.
DDS_ReturnCode_t DDS_TypeSupportQosPolicy_to_liveliness_property(const DDS_TypeSupportQosPolicy *self,
                                                                 PRESLivelinessProperty *dst) {
    if (nullConversionArguments(self, dst, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    return mapKind(self->cdr_padding_kind, DDS_AUTO_CDR_PADDING, &dst->cdrPaddingKind, unknownPadding);
}

void DDS_TypeSupportQosPolicy_save(const DDS_TypeSupportQosPolicy *self, const DDS_TypeSupportQosPolicy *base,
                                   ZUVXMLSaveContext *context) {
    using T = DDS_TypeSupportQosPolicy;
    SaveElement elem("type_support", self, base, context, [](const T *a, const T *b) { return typeSupportEq(*a, *b); });
    if (!elem) return;
    // A null pointer is left out of the XML altogether, so the entry appears only when plug-in
    // data is set.
    if (self->plugin_data != nullptr) {
        DDS_XMLHelper_save_pointer("plugin_data", self->plugin_data, baseOf(base, &T::plugin_data), DDS_BOOLEAN_TRUE,
                                   context);
    }
    // This is the last entry, so the result of saveEnum is not needed to decide whether to go on.
    // The null test on base keeps a member's address from being taken through a null pointer.
    saveEnum(elem, "cdr_padding_kind", kPaddingKinds, self->cdr_padding_kind,
             base != nullptr ? enumBase(&base->cdr_padding_kind) : nullptr, __func__);
}

}  // extern "C"
