// The property policy: record operations, consistency with the
// participant's limits, and the helper family that edits and reads
// property lists.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "dds_c/dds_c_policy_property.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/pres_types.h"
#include "qos/policy_convention.h"
#include "qos/property_private.h"

// Manages a policy that is a list of name, value and propagate records, from set-up, copy and
// limit checks to typed reading and copying by prefix. The record operations delegate to the
// property sequence. Numbers, pointers and booleans live in the list as text: the add and assert
// helpers format them, and the typed look-ups find a record through one shared function and parse
// it. The prefix copies share one filter routine whose flags choose between replacing and
// appending, and between whole and shortened names. No state is kept between calls.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// The shared look-up logs under this name, so a null policy given to a typed look-up is reported
// as a failure of lookup_property.
constexpr const char *kLookupMethod = "DDS_PropertyQosPolicyHelper_lookup_property";

bool startsWith(const char *name, const char *prefix, bool caseInsensitive) {
    if (name == nullptr || prefix == nullptr) {
        return false;
    }
    if (caseInsensitive) {
        // The substring search may hit anywhere in the name; comparing the hit with the start of
        // the name accepts just a match at position 0.
        return REDAString_iFindSubString(name, prefix) == name;
    }
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// Adds the number as text (not propagated).
template <class N>
DDS_ReturnCode_t addNumberProperty(DDS_PropertyQosPolicy *policy, const char *name, const char *format, N value,
                                   const char *method) {
    // 32 bytes are ample for the two formats in use: the longest results are "-2147483648" with 11
    // characters and "4294967295" with 10.
    char text[32];
    const int n = ZUVOsapiUtility_snprintf(text, sizeof(text) - 1, format, value);
    // The format has to match the type N, since the value goes through a variable argument list;
    // the callers pair %d with DDS_Long and %u with DDS_UnsignedLong.
    if (n < 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_UTILITY_LOG_SNPRINTF_INT_FAILURE_ddd, 32, static_cast<int>(value),
                         n);
        return DDS_RETCODE_ERROR;
    }
    return DDS_PropertyQosPolicyHelper_add_property(policy, name, text, DDS_BOOLEAN_FALSE);
}

}  // namespace

namespace qolv::qos {

// A null policy is logged and answered with null, the same result callers treat as a missing
// property. The look-ups built on this function therefore need no policy check of their own. The
// name is handed on unchecked.
DDS_Property_t *lookupProperty(const DDS_PropertyQosPolicy *policy, const char *name) {
    if (policy == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kLookupMethod, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 "Provided policy does not exist.\n");
        return nullptr;
    }
    return DDS_PropertySeq_lookup_element(&policy->value, name);
}

// Dereferences the policy at once, so callers have to rule out null first; the same holds for
// propertyAt.
DDS_Long propertyCount(const DDS_PropertyQosPolicy *policy) { return DDS_PropertySeq_get_length(&policy->value); }

DDS_Property_t *propertyAt(const DDS_PropertyQosPolicy *policy, DDS_Long i) {
    return DDS_PropertySeq_get_reference(&policy->value, i);
}

}  // namespace qolv::qos

extern "C" {

// ---- Record operations -------------------------------------------------------------

void DDS_PropertyQosPolicy_initialize(DDS_PropertyQosPolicy *self) {
    if (self == nullptr) {
        QosLog_warn(ZUV_LOG_ANY_FAILURE_s, "bad parameter");
        return;
    }
    DDS_PropertySeq_initialize(&self->value);
}

DDS_ReturnCode_t DDS_PropertyQosPolicy_get_default(DDS_PropertyQosPolicy *self) {
    // The default is an initialized sequence without any further entries made here. Unlike
    // initialize, this function expects a valid pointer.
    DDS_PropertySeq_initialize(&self->value);
    return DDS_RETCODE_OK;
}

void DDS_PropertyQosPolicy_finalize(DDS_PropertyQosPolicy *self) {
    if (self == nullptr) {
        QosLog_warn(ZUV_LOG_ANY_FAILURE_s, "bad parameter");
        return;
    }
    // The marker is tested first, so ownership is queried just on a sequence that was really set
    // up. A sequence that was never initialized, or that uses storage it does not own, is reset by
    // the other branch without releasing anything.
    if (self->value.initialized_marker == DDS_SEQUENCE_INIT_MARKER && DDS_PropertySeq_has_ownership(&self->value)) {
        DDS_PropertySeq_finalize(&self->value);
    } else {
        DDS_PropertySeq_initialize(&self->value);
    }
}

DDS_PropertyQosPolicy *DDS_PropertyQosPolicy_copy(DDS_PropertyQosPolicy *dst, const DDS_PropertyQosPolicy *src) {
    if (dst == nullptr || src == nullptr) {
        QosLog_warn(ZUV_LOG_ANY_FAILURE_s, "bad parameter");
        return nullptr;
    }
    if (DDS_PropertySeq_copy(&dst->value, &src->value) == nullptr) {
        QosLog_warn(ZUV_LOG_ANY_FAILURE_s, "copy policy");
        return nullptr;
    }
    return dst;
}

DDS_Boolean DDS_PropertyQosPolicy_equals(const DDS_PropertyQosPolicy *left, const DDS_PropertyQosPolicy *right,
                                         DDS_Boolean skipUnpropagated) {
    if (left == nullptr || right == nullptr) {
        // Reached when at least one side is null: two null pointers compare equal, one null and
        // one valid pointer do not.
        return toBoolean(left == right);
    }
    return DDS_PropertySeq_equalsWithParams(&left->value, &right->value, skipUnpropagated);
}

DDS_Boolean DDS_PropertyQosPolicy_is_consistentI(const DDS_PropertyQosPolicy *self, DDS_Long entityKind,
                                                 DDS_Long maxCount, DDS_Long maxStringLength) {
    constexpr size_t kBufferSize = 256;  // 255 characters and the terminator
    char limitName[kBufferSize];
    char hint[kBufferSize] = "";
    const bool participant = entityKind == DDS_PROPERTY_ENTITY_KIND_PARTICIPANT;
    // The prefix names the participant limit that applies to this kind of entity. A kind that is
    // neither participant nor data reader is reported as a writer.
    const char *prefix = participant ? "DDS_DomainParticipantQos.resource_limits.participant_"
                         : entityKind == DDS_PROPERTY_ENTITY_KIND_DATA_READER
                             ? "DDS_DomainParticipantQos.resource_limits.reader_"
                             : "DDS_DomainParticipantQos.resource_limits.writer_";
    ZUVOsapiUtility_strcpy(limitName, kBufferSize - 1, prefix);
    if (participant) {
        ZUVOsapiUtility_strcpy(hint, kBufferSize - 1,
                               "By default, the property QoS policy in a participant QoS is populated with some "
                               "system properties. Delete these properties or increase the resource limit ");
    }
    // Completes limitName, and for a participant also hint, by appending to the buffers it
    // captured by reference. It can therefore run just once per check, which holds because both
    // callers return right after it.
    auto report = [&](const char *what, int64_t actual, const char *limitSuffix, int64_t limit) {
        // If the name does not fit, the concatenation failure is logged in place of the limit
        // message. The check still fails, as the caller returns false either way.
        if (ZUVOsapiUtility_strcat(limitName, kBufferSize - 1, limitSuffix) == nullptr) {
            QosLog_exception(DDS_LOG_CONCATENATE_STRING_ssd, limitName, limitSuffix, 255);
            return;
        }
        if (participant) {
            if (ZUVOsapiUtility_strcat(hint, kBufferSize - 1, limitName) == nullptr) {
                QosLog_exception(DDS_LOG_CONCATENATE_STRING_ssd, hint, limitName, 255);
                return;
            }
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_sdsds, what, static_cast<int>(actual), limitName,
                             static_cast<int>(limit), hint);
        } else {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_sdsd, what, static_cast<int>(actual), limitName,
                             static_cast<int>(limit));
        }
    };
    const DDS_Long length = propertyCount(self);
    // A list exactly as long as the limit passes. This test comes first, so a list that is too
    // long is refused before its strings are measured.
    if (length > maxCount) {
        report("number of properties in the property QoS policy", length, "property_list_max_length", maxCount);
        return DDS_BOOLEAN_FALSE;
    }
    // Summed in 64 bits so that the sum can pass the 32-bit range and be noticed there instead of
    // wrapping around.
    uint64_t total = 0;
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_Property_t *p = propertyAt(self, i);
        // A record needs both strings, because their lengths are taken below. The message replaces
        // a null part with "NULL", and a value goes through the display function rather than
        // straight into the log.
        if (p == nullptr || p->name == nullptr || p->value == nullptr) {
            const char *name = p != nullptr && p->name != nullptr ? p->name : "NULL";
            const char *value =
                p != nullptr && p->value != nullptr ? DDS_PropertyQosPolicy_displayValue(name, p->value) : "NULL";
            QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                                     "Invalid property provided with (name=%s, value=%s) at index %d of the "
                                     "PropertyQosPolicy sequence with length %d.",
                                     name, value, i, length);
            return DDS_BOOLEAN_FALSE;
        }
        for (const char *s : {p->name, p->value}) {
            // The terminator counts too: one property with name "a" and value "bc" adds 2 and 3.
            // The total of 5 passes a string limit of 5 and fails a limit of 4.
            total += std::strlen(s) + 1;
            // Tested after each string, so the loop ends as soon as the sum leaves the signed
            // 32-bit range. Later on, this is what lets report narrow the total to int without
            // changing it.
            if (total > 0x7fffffffULL) {
                QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_CONVERT_TYPE_TEMPLATE,
                                         "cumulative string length of the properties (%zu) exceeds max. "
                                         "representable INT32",
                                         static_cast<size_t>(total));
                return DDS_BOOLEAN_FALSE;
            }
        }
    }
    if (static_cast<int64_t>(total) > maxStringLength) {
        report("cumulative string length of the properties in the property QoS policy", static_cast<int64_t>(total),
               "property_string_max_length", maxStringLength);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_PropertyQosPolicy_to_presentation_qos_policy(const DDS_PropertyQosPolicy *self,
                                                                  struct PRESSequenceProperty *dst) {
    return DDS_PropertySeq_to_presentation_sequence(&self->value, dst);
}

DDS_ReturnCode_t DDS_PropertyQosPolicy_from_presentation_qos_policy(DDS_PropertyQosPolicy *self,
                                                                    const struct PRESSequenceProperty *src) {
    return DDS_PropertySeq_from_presentation_sequence(&self->value, src);
}

DDS_ReturnCode_t DDS_PropertyQosPolicy_setup_presentation_policyI(struct PRESSequenceProperty *dst, DDS_Long maxCount,
                                                                  DDS_Long maxStringLength) {
    return DDS_PropertySeq_setup_presentation_qosI(dst, maxCount, maxStringLength);
}

DDS_ReturnCode_t DDS_PropertyQosPolicy_finalize_presentation_policyI(struct PRESSequenceProperty *dst) {
    return DDS_PropertySeq_finalize_presentation_qosI(dst);
}

// Makes the same call as finalize_presentation_policyI, so a change to the release of the core's
// sequence has to reach both.
DDS_ReturnCode_t DDS_PropertyQosPolicy_finalize_presentation_policy(struct PRESSequenceProperty *dst) {
    return DDS_PropertySeq_finalize_presentation_qosI(dst);
}

// ---- Editing -----------------------------------------------------------------------------

DDS_Long DDS_PropertyQosPolicyHelper_get_number_of_properties(const DDS_PropertyQosPolicy *policy) {
    // The -1 for a null policy keeps this error apart from an empty list, which gives 0.
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return -1;
    }
    return propertyCount(policy);
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_add_property(DDS_PropertyQosPolicy *policy, const char *name,
                                                          const char *value, DDS_Boolean propagate) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Property_t *element = nullptr;
    // The sequence receives just name and value and hands the new element back through the
    // pointer. The propagate flag is set afterwards, and on failure the function returns before
    // the pointer is used.
    const DDS_ReturnCode_t rc = DDS_PropertySeq_add_element(&policy->value, &element, name, value);
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_ss, "Add property: ", name != nullptr ? name : "NULL");
        return rc;
    }
    element->propagate = propagate;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_assert_property(DDS_PropertyQosPolicy *policy, const char *name,
                                                             const char *value, DDS_Boolean propagate) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Property_t *element = nullptr;
    // Follows the same steps as add_property and differs in the sequence operation it calls, so
    // the handling of a name that is already present is decided there.
    const DDS_ReturnCode_t rc = DDS_PropertySeq_assert_element(&policy->value, &element, name, value);
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(ZUV_LOG_ADD_FAILURE_s, "element");
        return rc;
    }
    element->propagate = propagate;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_assertPropertyWithPrefix(DDS_PropertyQosPolicy *policy, const char *prefix,
                                                                      const char *name, const char *value,
                                                                      DDS_Boolean propagate) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Without a prefix the name is used as it stands, and no combined string is built.
    if (prefix == nullptr) {
        return DDS_PropertyQosPolicyHelper_assert_property(policy, name, value, propagate);
    }
    // The object holds the combined name until the function returns, so the pointer from get() is
    // valid during the call below. A null from get() means that the name could not be built.
    PrefixedName full(prefix, name);
    if (full.get() == nullptr) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "auxilary property name");
        return DDS_RETCODE_ERROR;
    }
    return DDS_PropertyQosPolicyHelper_assert_property(policy, full.get(), value, propagate);
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_add_integer_property(DDS_PropertyQosPolicy *policy, const char *name,
                                                                  DDS_Long value) {
    // Passing __func__ makes a formatting failure appear under the public function's name and not
    // under that of the shared template.
    return addNumberProperty(policy, name, "%d", value, __func__);
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_add_unsigned_integer_property(DDS_PropertyQosPolicy *policy,
                                                                           const char *name, DDS_UnsignedLong value) {
    return addNumberProperty(policy, name, "%u", value, __func__);
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_add_pointer_property(DDS_PropertyQosPolicy *policy, const char *name,
                                                                  void *value) {
    // 19 bytes hold "0x", 16 hexadecimal digits and the terminator, the usual %p form of a 64-bit
    // pointer. The property stores the address alone, so the object has to outlive its use through
    // the property.
    char text[19];
    if (ZUVOsapiUtility_snprintf(text, sizeof(text) - 1, "%p", value) < 0) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "snprintf");
        return DDS_RETCODE_ERROR;
    }
    return DDS_PropertyQosPolicyHelper_add_property(policy, name, text, DDS_BOOLEAN_FALSE);
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_assert_pointer_property(DDS_PropertyQosPolicy *policy, const char *name,
                                                                     void *value) {
    // Has to keep the format of add_pointer_property, because lookup_pointer_property reads the
    // text of both.
    char text[19];
    if (ZUVOsapiUtility_snprintf(text, sizeof(text) - 1, "%p", value) < 0) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "snprintf");
        return DDS_RETCODE_ERROR;
    }
    return DDS_PropertyQosPolicyHelper_assert_property(policy, name, text, DDS_BOOLEAN_FALSE);
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_remove_property(DDS_PropertyQosPolicy *policy, const char *name) {
    if (policy == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_PropertySeq_remove_element(&policy->value, name);
}

// ---- Look-ups ------------------------------------------------------------------------------

DDS_Property_t *DDS_PropertyQosPolicyHelper_lookup_property(const DDS_PropertyQosPolicy *policy, const char *name) {
    return lookupProperty(policy, name);
}

DDS_Long DDS_PropertyQosPolicyHelper_lookup_property_index(const DDS_PropertyQosPolicy *policy, const char *name,
                                                           DDS_Property_t **element) {
    // Here a null name is refused as well, with its own message, whereas the plain look-up passes
    // it on to the sequence.
    if (policy == nullptr || name == nullptr) {
        QosLog_exceptionTemplate(
            ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
            policy == nullptr ? "Provided policy does not exist." : "Provided name does not exist.");
        return -1;
    }
    return DDS_PropertySeq_lookup_element_index(&policy->value, name, element);
}

DDS_Property_t *DDS_PropertyQosPolicyHelper_lookup_property_with_prefix(const DDS_PropertyQosPolicy *policy,
                                                                        const char *prefix, const char *name) {
    if (prefix == nullptr) {
        return lookupProperty(policy, name);
    }
    PrefixedName full(prefix, name);
    // Failure to build the name gives null just like a missing property. A caller that falls back
    // to a default on null will do so here too, and the log entry is what tells the cases apart.
    if (full.get() == nullptr) {
        QosLog_exception(DDS_LOG_OUT_OF_RESOURCES_s, "property name");
        return nullptr;
    }
    return lookupProperty(policy, full.get());
}

DDS_ReturnCode_t DDSPropertyQosPolicy_propertyValueToBoolean(const char *text, DDS_Boolean *value) {
    if (text == nullptr || value == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The words are compared without regard to case, so "TRUE" and "Yes" count as true. A text
    // outside the six accepted forms, such as "on", gives an error and leaves *value as it was.
    if (REDAString_iCompare(text, "true") == 0 || REDAString_iCompare(text, "yes") == 0 ||
        REDAString_compare(text, "1") == 0) {
        *value = DDS_BOOLEAN_TRUE;
        return DDS_RETCODE_OK;
    }
    if (REDAString_iCompare(text, "false") == 0 || REDAString_iCompare(text, "no") == 0 ||
        REDAString_compare(text, "0") == 0) {
        *value = DDS_BOOLEAN_FALSE;
        return DDS_RETCODE_OK;
    }
    return DDS_RETCODE_ERROR;
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_lookup_boolean_property(const DDS_PropertyQosPolicy *policy,
                                                                     DDS_Boolean *value, const char *name,
                                                                     DDS_Boolean defaultValue) {
    const DDS_Property_t *p = lookupProperty(policy, name);
    // The default applies when the property is missing, reported as NO_DATA. If it exists but its
    // text is no boolean, the result is an error and *value is not set, so callers cannot rely on
    // the default in that case.
    if (p == nullptr) {
        *value = defaultValue;
        return DDS_RETCODE_NO_DATA;
    }
    return DDSPropertyQosPolicy_propertyValueToBoolean(p->value, value);
}

DDS_ReturnCode_t DDSPropertyQosPolicyHelper_lookupBooleanPropertyWithPrefix(const DDS_PropertyQosPolicy *policy,
                                                                            DDS_Boolean *value, const char *prefix,
                                                                            const char *name,
                                                                            DDS_Boolean defaultValue) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property_with_prefix(policy, prefix, name);
    // Treats a missing property as the variant without prefix does: the default is stored and
    // NO_DATA returned.
    if (p == nullptr) {
        *value = defaultValue;
        return DDS_RETCODE_NO_DATA;
    }
    return DDSPropertyQosPolicy_propertyValueToBoolean(p->value, value);
}

DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_boolean_propertyI(const DDS_PropertyQosPolicy *policy, int32_t *value,
                                                                 const char *name) {
    const DDS_Property_t *p = lookupProperty(policy, name);
    // Parsed into a local first, so *value changes just on success. A missing property and an
    // unreadable text both give false, without the distinction that lookup_boolean_property makes.
    DDS_Boolean b = DDS_BOOLEAN_FALSE;
    if (p == nullptr || DDSPropertyQosPolicy_propertyValueToBoolean(p->value, &b) != DDS_RETCODE_OK) {
        return DDS_BOOLEAN_FALSE;
    }
    *value = b ? 1 : 0;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_integer_property(const DDS_PropertyQosPolicy *policy, DDS_Long *value,
                                                                const char *name) {
    const DDS_Property_t *p = lookupProperty(policy, name);
    // The && keeps p from being dereferenced when the property is missing. A zero from the parser
    // means failure, so false stands for both a missing property and a text that is no number; the
    // two following look-ups work the same way.
    return toBoolean(p != nullptr && REDAString_strToLong(p->value, value) != 0);
}

DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_long_long_property(const DDS_PropertyQosPolicy *policy,
                                                                  DDS_LongLong *value, const char *name) {
    const DDS_Property_t *p = lookupProperty(policy, name);
    return toBoolean(p != nullptr && REDAString_strToLongLong(p->value, value) != 0);
}

DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_unsigned_integer_property(const DDS_PropertyQosPolicy *policy,
                                                                         DDS_UnsignedLong *value, const char *name) {
    const DDS_Property_t *p = lookupProperty(policy, name);
    return toBoolean(p != nullptr && REDAString_strToUnsignedLong(p->value, value) != 0);
}

DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_duration_property(const DDS_PropertyQosPolicy *policy,
                                                                 DDS_Duration_t *value, const char *name) {
    const DDS_Property_t *p = lookupProperty(policy, name);
    int32_t sec = 0;
    uint32_t nanosec = 0;
    // Seconds and nanoseconds go into locals, so a text that fails to parse leaves the caller's
    // duration untouched.
    if (p == nullptr || PRESSequenceProperty_parseDurationString(p->value, &sec, &nanosec) == 0) {
        return DDS_BOOLEAN_FALSE;
    }
    value->sec = sec;
    value->nanosec = nanosec;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_PropertyQosPolicyHelper_lookup_pointer_property(const DDS_PropertyQosPolicy *policy, void **value,
                                                                const char *name) {
    const DDS_Property_t *p = lookupProperty(policy, name);
    if (p == nullptr || p->value == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    void *pointer = nullptr;
    char rest = '\0';
    // The result is 1 just when a pointer was read and nothing follows it. A further character,
    // even a blank, is taken by %c and makes the result 2; a text without a readable pointer gives
    // 0 or EOF.
    if (std::sscanf(p->value, "%p%c", &pointer, &rest) != 1) {
        return DDS_BOOLEAN_FALSE;
    }
    *value = pointer;
    return DDS_BOOLEAN_TRUE;
}

// ---- Copies by prefix ------------------------------------------------------------------------

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_get_propertiesI(const DDS_PropertyQosPolicy *src,
                                                             DDS_PropertyQosPolicy *dst, const char *prefix,
                                                             const char *operation, DDS_Boolean copyWhole,
                                                             DDS_Boolean caseInsensitive, DDS_Boolean append) {
    DDS_PropertySeq *out = &dst->value;
    // An output that owns its storage is enlarged up front to the source's maximum, which is
    // enough room for every possible match when the old content is replaced. Storage that is not
    // owned keeps its size and can run full below.
    if (DDS_PropertySeq_has_ownership(out) &&
        DDS_PropertySeq_get_maximum(&src->value) > DDS_PropertySeq_get_maximum(out) &&
        !DDS_PropertySeq_set_maximum(out, DDS_PropertySeq_get_maximum(&src->value))) {
        DDSLog_exception(SUBMODULE, operation, DDS_LOG_SET_FAILURE_s, "maximum");
        return DDS_RETCODE_ERROR;
    }
    DDS_Long capacity = DDS_PropertySeq_get_maximum(out);
    // Replacing starts from length 0, while appending keeps the existing records and continues
    // after them.
    if (!append && !DDS_PropertySeq_set_length(out, 0)) {
        DDSLog_exception(SUBMODULE, operation, DDS_LOG_SET_FAILURE_s, "length");
        return DDS_RETCODE_ERROR;
    }
    const DDS_Long count = propertyCount(src);
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_Property_t *p = propertyAt(src, i);
        if (p == nullptr || !startsWith(p->name, prefix, caseInsensitive)) {
            continue;
        }
        const DDS_Long length = DDS_PropertySeq_get_length(out);
        // Running full ends a replacing copy with OUT_OF_RESOURCES, and the matches copied so far
        // remain. An appending copy asks for room for one more record, because the growth above
        // did not count the records already present.
        if (length == capacity) {
            if (!append) {
                DDSLog_warn(SUBMODULE, operation, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
                return DDS_RETCODE_OUT_OF_RESOURCES;
            }
            if (!DDS_PropertySeq_set_maximum(out, capacity + 1)) {
                DDSLog_exception(SUBMODULE, operation, DDS_LOG_SET_FAILURE_s, "maximum");
                return DDS_RETCODE_ERROR;
            }
            // Read back from the sequence, so the next comparison uses the maximum that is really
            // in force.
            capacity = DDS_PropertySeq_get_maximum(out);
        }
        if (!DDS_PropertySeq_set_length(out, length + 1)) {
            DDSLog_exception(SUBMODULE, operation, DDS_LOG_SET_FAILURE_s, "length");
            return DDS_RETCODE_ERROR;
        }
        // Taken after the growth and the new length, since enlarging the sequence may move its
        // elements and the slot has to lie within the length.
        DDS_Property_t *target = DDS_PropertySeq_get_reference(out, length);
        // Either the record is copied as it is, or the prefix goes along to the copy that drops
        // it, under the same case rule that startsWith applied.
        const bool copied =
            copyWhole ? DDS_PropertySeq_copy_element(target, p) != nullptr
                      : DDS_PropertySeq_copy_property_without_prefix(target, p, prefix, caseInsensitive) != nullptr;
        if (!copied) {
            DDSLog_exception(SUBMODULE, operation, ZUV_LOG_ANY_FAILURE_s, "copy");
            return DDS_RETCODE_ERROR;
        }
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_get_properties(const DDS_PropertyQosPolicy *src,
                                                            DDS_PropertyQosPolicy *dst, const char *prefix) {
    // Copies matching records whole, compares names with regard to case and replaces what dst
    // held.
    return DDS_PropertyQosPolicyHelper_get_propertiesI(src, dst, prefix, __func__, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE,
                                                       DDS_BOOLEAN_FALSE);
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_append_properties(const DDS_PropertyQosPolicy *src,
                                                               DDS_PropertyQosPolicy *dst, const char *prefix) {
    // Differs from get_properties in the last flag alone: the records in dst stay, and the
    // sequence may grow past the source's maximum.
    return DDS_PropertyQosPolicyHelper_get_propertiesI(src, dst, prefix, __func__, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE,
                                                       DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_get_properties_without_prefix(const DDS_PropertyQosPolicy *src,
                                                                           DDS_PropertyQosPolicy *dst,
                                                                           const char *prefix,
                                                                           DDS_Boolean caseInsensitive) {
    char pattern[1024];
    // The prefix is copied because a dot may have to be added. A prefix that is null or does not
    // fit into the buffer is refused before dst is touched.
    if (prefix == nullptr || ZUVOsapiUtility_strcpy(pattern, sizeof(pattern) - 1, prefix) == nullptr) {
        QosLog_exception(ZUV_LOG_INIT_FAILURE_s, "prefix name.");
        return DDS_RETCODE_ERROR;
    }
    const size_t n = std::strlen(pattern);
    // Adds the dot just when it is missing: "x.y" becomes "x.y." and "x.y." stays. That way "x.yz"
    // does not match the prefix "x.y". The test for n == 0 comes first so that pattern[n - 1] is
    // not read before the array.
    if ((n == 0 || pattern[n - 1] != '.') && ZUVOsapiUtility_strcat(pattern, sizeof(pattern) - 1, ".") == nullptr) {
        QosLog_exception(ZUV_LOG_ADD_FAILURE_s, "'.' to the prefix.");
        return DDS_RETCODE_ERROR;
    }
    // The result of the copy is what the function returns from here on. Trouble with the
    // additional record below is logged as a warning and does not change it.
    const DDS_ReturnCode_t rc = DDS_PropertyQosPolicyHelper_get_propertiesI(
        src, dst, pattern, __func__, DDS_BOOLEAN_FALSE, caseInsensitive, DDS_BOOLEAN_FALSE);
    if (dst == nullptr) {
        return rc;
    }
    const DDS_Long length = DDS_PropertySeq_get_length(&dst->value);
    // Makes room for one record after the copied ones. It is named "prefix" and holds the pattern
    // with its dot, for example "x.y.", so a reader of the list can tell where the shortened names
    // came from.
    if (!DDS_PropertySeq_ensure_length(&dst->value, length + 1, length + 1)) {
        QosLog_warn(ZUV_LOG_ANY_FAILURE_s, "error allocating space for prefix property");
        return rc;
    }
    DDS_Property_t *element = DDS_PropertySeq_get_reference(&dst->value, length);
    if (element == nullptr) {
        QosLog_warn(ZUV_LOG_ADD_FAILURE_s, "prefix property");
        DDS_PropertySeq_set_length(&dst->value, length);
        return rc;
    }
    if (DDS_String_replace(&element->name, "prefix") == nullptr) {
        QosLog_warn(ZUV_LOG_ADD_FAILURE_s, "name of the prefix property");
    } else if (DDS_String_replace(&element->value, pattern) == nullptr) {
        QosLog_warn(ZUV_LOG_ANY_FAILURE_s, "associate a value for the prefix property");
    } else {
        element->propagate = DDS_BOOLEAN_FALSE;
        return rc;
    }
    // Reached when a string could not be stored. Both strings are released and set to null before
    // the length shrinks, so the slot beyond the end keeps no pointer to freed memory.
    DDS_String_free(element->name);
    element->name = nullptr;
    DDS_String_free(element->value);
    element->value = nullptr;
    DDS_PropertySeq_set_length(&dst->value, length);
    return rc;
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_get_properties_into_policy(const DDS_PropertyQosPolicy *src,
                                                                        DDS_PropertyQosPolicy *dst,
                                                                        const char *prefix) {
    if (src == nullptr || dst == nullptr || prefix == nullptr) {
        QosLog_exceptionTemplate(ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 src == nullptr   ? "policy.\n"
                                 : dst == nullptr ? "outPolicy.\n"
                                                  : "outPropertiesName.\n");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The matches are collected in a temporary list, because the number of records has to be known
    // before dst is sized. From here on the list must be finalized on each way out.
    DDS_PropertyQosPolicy matching = DDS_PropertyQosPolicy_INITIALIZER;
    if (DDS_PropertyQosPolicyHelper_get_propertiesI(src, &matching, prefix,
                                                    "DDS_PropertyQosPolicyHelper_get_properties", DDS_BOOLEAN_TRUE,
                                                    DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "properties for the suffix %s.\n", prefix);
        DDS_PropertySeq_finalize(&matching.value);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    const DDS_Long n = propertyCount(&matching);
    // Covers the prefix and one separator character: for prefix "a.b" it is 4, and "a.b.c" becomes
    // "c". The prefix has to come without its separator, since "a.b." would give 5 and leave
    // nothing of that name.
    const size_t skip = std::strlen(prefix) + 1;
    // Sets dst to exactly n records, so its former list is replaced, even by an empty one. A
    // failure does not return here but sets rc, which skips the loop and still reaches the release
    // of the temporary list.
    if (!DDS_PropertySeq_ensure_length(&dst->value, n, n)) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_SET_TEMPLATE,
                                 "length to the properties sequence for the suffix %s.\n", prefix);
        rc = DDS_RETCODE_ERROR;
    }
    for (DDS_Long i = 0; rc == DDS_RETCODE_OK && i < n; ++i) {
        const DDS_Property_t *p = propertyAt(&matching, i);
        DDS_Property_t *target = DDS_PropertySeq_get_reference(&dst->value, i);
        // A name that is the prefix itself (or the prefix and its separator)
        // leaves an empty name instead of reading past its end.
        const char *rest = std::strlen(p->name) >= skip ? p->name + skip : "";
        // Name and value are stored as new strings, since the temporary list is released below.
        // The first failure ends the loop through rc; the records written before it stay in dst,
        // which keeps its length of n.
        if (DDS_String_replace(&target->name, rest) == nullptr) {
            QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "Property name '%s' with the suffix '%s'.\n",
                                     p->name, prefix);
            rc = DDS_RETCODE_ERROR;
        } else if (DDS_String_replace(&target->value, p->value) == nullptr) {
            // The value goes through the display function together with its name and is not logged
            // directly.
            QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "Property value '%s' with the suffix '%s'.\n",
                                     DDS_PropertyQosPolicy_displayValue(p->name, p->value), prefix);
            rc = DDS_RETCODE_ERROR;
        }
    }
    // A failed release turns the result into an error even though dst is completely filled by
    // then.
    if (!DDS_PropertySeq_finalize(&matching.value)) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "Property sequence for the suffix %s.\n", prefix);
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

DDS_ReturnCode_t DDS_PropertyQosPolicyHelper_getTrustPluginsProperties(const DDS_PropertyQosPolicy *src,
                                                                       DDS_PropertyQosPolicy *dst,
                                                                       const char *pluginPrefix, struct REDAWorker *) {
    // This call has to come first because it replaces the content of dst; after the second one it
    // would discard the "dds.sec." records. It compares the plugin prefix without regard to case
    // and also adds the "prefix" record.
    DDS_ReturnCode_t rc =
        DDS_PropertyQosPolicyHelper_get_properties_without_prefix(src, dst, pluginPrefix, DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Properties without prefix %s for security plugin.",
                                 pluginPrefix != nullptr ? pluginPrefix : "NULL");
        return rc;
    }
    // Appends the records whose names start with "dds.sec.", matched with regard to case and with
    // their full names. In dst they follow the shortened plugin properties and the "prefix"
    // record.
    rc = DDS_PropertyQosPolicyHelper_get_propertiesI(src, dst, "dds.sec.",
                                                     "DDS_PropertyQosPolicyHelper_append_properties", DDS_BOOLEAN_TRUE,
                                                     DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK) {
        QosLog_exceptionTemplate(ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "\"%s\" prefix to the security properties.\n",
                                 "dds.sec.");
    }
    return rc;
}

}  // extern "C"
