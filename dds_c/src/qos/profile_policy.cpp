// The profile policy of the participant factory: defaults, release, copy,
// equality and the XML save.
#include "dds_c/dds_c_profile_policy.h"

#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// Manages the life of a profile policy, which consists of three string sequences and four flags,
// and writes it as XML. The default constant is what initialize assigns; copy then fills the
// sequences and finalize gives them back. The field-by-field comparison here serves both the
// public equality and the save, which writes nothing when the policy equals its base. A member
// added to the policy therefore has to be entered in the comparison, the copy and the save alike.
bool profileEq(const DDS_ProfileQosPolicy &a, const DDS_ProfileQosPolicy &b) {
    return stringSeqEq(a.string_profile, b.string_profile) && stringSeqEq(a.url_profile, b.url_profile) &&
           a.ignore_user_profile == b.ignore_user_profile &&
           a.ignore_environment_profile == b.ignore_environment_profile &&
           a.ignore_resource_profile == b.ignore_resource_profile &&
           stringSeqEq(a.string_profile_dtd, b.string_profile_dtd) &&
           a.ignore_is_default_qos_attribute == b.ignore_is_default_qos_attribute;
}

}  // namespace

extern "C" {

const DDS_ProfileQosPolicy DDS_PROFILE_QOS_POLICY_DEFAULT = DDS_ProfileQosPolicy_INITIALIZER;

void DDS_ProfileQosPolicy_initialize(DDS_ProfileQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    *self = DDS_PROFILE_QOS_POLICY_DEFAULT;
}

void DDS_ProfileQosPolicy_finalize(DDS_ProfileQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    for (DDS_StringSeq *seq : {&self->string_profile, &self->url_profile, &self->string_profile_dtd}) {
        // Sequences that do not own their storage are skipped, since that memory belongs to
        // someone else. A failed release is logged and the loop goes on, so the remaining
        // sequences are still handled.
        if (DDS_StringSeq_has_ownership(seq) && !DDS_StringSeq_finalize(seq)) {
            QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
        }
    }
}

DDS_ProfileQosPolicy *DDS_ProfileQosPolicy_copy(DDS_ProfileQosPolicy *self, const DDS_ProfileQosPolicy *from) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    // Copying onto itself returns early, so the sequence copies below do not get the same object
    // as source and target.
    if (self == from) {
        return self;
    }
    self->ignore_resource_profile = from->ignore_resource_profile;
    self->ignore_environment_profile = from->ignore_environment_profile;
    self->ignore_user_profile = from->ignore_user_profile;
    // The copies run in order and stop at the first failure. By then the three flags above and the
    // earlier sequences are already replaced, so after a null result self may mix old and new
    // values.
    if (DDS_StringSeq_copy(&self->string_profile, &from->string_profile) == nullptr ||
        DDS_StringSeq_copy(&self->url_profile, &from->url_profile) == nullptr ||
        DDS_StringSeq_copy(&self->string_profile_dtd, &from->string_profile_dtd) == nullptr) {
        return nullptr;
    }
    self->ignore_is_default_qos_attribute = from->ignore_is_default_qos_attribute;
    return self;
}

DDS_Boolean DDS_ProfileQosPolicy_equals(const DDS_ProfileQosPolicy *left, const DDS_ProfileQosPolicy *right) {
    return nullSafeEquals(left, right, profileEq);
}

void DDS_ProfileQosPolicy_save(const DDS_ProfileQosPolicy *self, const DDS_ProfileQosPolicy *base,
                               DDS_Boolean commented, ZUVXMLSaveContext *context) {
    // An error already recorded in the context suppresses the output, as does equality with the
    // base. Without a base the policy is written.
    if (self == nullptr || context == nullptr || context->error != 0 || (base != nullptr && profileEq(*self, *base))) {
        return;
    }
    using P = DDS_ProfileQosPolicy;
    if (commented) {
        DDS_XMLHelper_save_comment_open(context);
    }
    {
        // The braces end the life of elem before the comment is closed below; without them it
        // would be destroyed after that call. Members are passed together with their counterpart
        // in the base.
        SaveElement elem("profile", context);
        DDS_XMLHelper_save_string_seq("string_profile", &self->string_profile, baseOf(base, &P::string_profile),
                                      DDS_BOOLEAN_FALSE, context);
        DDS_XMLHelper_save_string_seq("url_profile", &self->url_profile, baseOf(base, &P::url_profile),
                                      DDS_BOOLEAN_FALSE, context);
        DDS_XMLHelper_save_bool("ignore_user_profile", self->ignore_user_profile, baseOf(base, &P::ignore_user_profile),
                                DDS_BOOLEAN_FALSE, context);
        DDS_XMLHelper_save_bool("ignore_environment_profile", self->ignore_environment_profile,
                                baseOf(base, &P::ignore_environment_profile), DDS_BOOLEAN_FALSE, context);
        DDS_XMLHelper_save_bool("ignore_resource_profile", self->ignore_resource_profile,
                                baseOf(base, &P::ignore_resource_profile), DDS_BOOLEAN_FALSE, context);
        DDS_XMLHelper_save_string_seq("string_profile_dtd", &self->string_profile_dtd,
                                      baseOf(base, &P::string_profile_dtd), DDS_BOOLEAN_FALSE, context);
        DDS_XMLHelper_save_bool("ignore_is_default_qos_attribute", self->ignore_is_default_qos_attribute,
                                baseOf(base, &P::ignore_is_default_qos_attribute), DDS_BOOLEAN_FALSE, context);
    }
    // The error is tested again because the calls since the comment was opened may have set it.
    if (commented && context->error == 0) {
        DDS_XMLHelper_save_comment_close(context);
    }
}

}  // extern "C"
