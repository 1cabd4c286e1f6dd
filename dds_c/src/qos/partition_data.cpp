// Partition names and the opaque user, topic and group data.
#include <cstring>

#include "dds_c/dds_c_policy_data.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/pres_types.h"
#include "qos/policy_convention.h"

// QosLog_exception takes the reported method from __func__, which inside the OpaqueData template
// would give a bare "copy" or "setup". The template therefore calls DDSLog_exception itself, with
// this mask and a method name passed in by the caller.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// The text of element i, or null.
const char *nameAt(const DDS_StringSeq *seq, DDS_Long i) {
    // A missing slot and a slot holding a null pointer both come back as null, so the caller needs
    // only one test.
    char *const *ref = DDS_StringSeq_get_reference(seq, i);
    return ref != nullptr ? *ref : nullptr;
}

}  // namespace

extern "C" {

// ---- Partition -----------------------------------------------------------------

void DDS_PartitionQosPolicy_initialize(DDS_PartitionQosPolicy *self) { DDS_StringSeq_initialize(&self->name); }

void DDS_PartitionQosPolicy_finalize(DDS_PartitionQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // The function returns nothing, so a sequence that refuses to be finalized shows up only in
    // the log.
    if (!DDS_StringSeq_finalize(&self->name)) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
}

DDS_PartitionQosPolicy *DDS_PartitionQosPolicy_copy(DDS_PartitionQosPolicy *self, const DDS_PartitionQosPolicy *from) {
    if (self == nullptr || from == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    return DDS_StringSeq_copy(&self->name, &from->name) != nullptr ? self : nullptr;
}

// The lambda runs only for two distinct non-null records; nullSafeEquals settles null and
// same-address arguments before it.
DDS_Boolean DDS_PartitionQosPolicy_equals(const DDS_PartitionQosPolicy *left, const DDS_PartitionQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) {
        return DDS_StringSeq_equals(&a.name, &b.name) != DDS_BOOLEAN_FALSE;
    });
}

// Checks the limits in order: the number of names first, then each name, stopping at the first
// violation. self must not be null. An empty sequence passes the per-name checks without entering
// the loop.
DDS_Boolean DDS_PartitionQosPolicy_is_consistent(const DDS_PartitionQosPolicy *self, DDS_Long maxPartitions,
                                                 DDS_Long maxCumulativeCharacters) {
    const DDS_Long count = DDS_StringSeq_get_length(&self->name);
    if (count > maxPartitions) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "partition",
                         "DDS_DomainParticipantQos.resource_limits.max_partitions");
        return DDS_BOOLEAN_FALSE;
    }
    // Summed in 64 bits so that adding many lengths cannot wrap a 32-bit total and slip under the
    // limit.
    int64_t total = 0;
    for (DDS_Long i = 0; i < count; ++i) {
        const char *name = nameAt(&self->name, i);
        if (name == nullptr) {
            QosLog_exception(ZUV_LOG_ANY_s, "NULL partition name");
            return DDS_BOOLEAN_FALSE;
        }
        // The comma separates names in the core's text form, so a name containing one would be
        // split in two when read back.
        if (std::strchr(name, ',') != nullptr) {
            QosLog_exception(ZUV_LOG_ANY_s, "illegal character in partition name");
            return DDS_BOOLEAN_FALSE;
        }
        // The extra 1 pays for the separator after a name, or for the terminator after the last.
        // "A" and "BC" count 2 + 3 = 5, the exact size of "A,BC" with its terminator: a limit of 5
        // passes, a limit of 4 fails at the second name.
        total += static_cast<int64_t>(std::strlen(name)) + 1;
        if (total > maxCumulativeCharacters) {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "partition",
                             "DDS_DomainParticipantQos.resource_limits.max_partition_cumulative_characters");
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Joins the names with commas into the buffer dst already has; nothing is allocated here.
// dst->name and dst->maximumLength must be set before the call.
DDS_ReturnCode_t DDS_PartitionQosPolicy_to_presentation_policy(const DDS_PartitionQosPolicy *self,
                                                               struct PRESPartitionQosPolicy *dst) {
    // No names needs no buffer: a null dst->name still succeeds with length 0. When there is room,
    // the text is terminated as well, so an older value cannot be read from it.
    if (DDS_StringSeq_get_length(&self->name) == 0) {
        if (dst->name != nullptr && dst->maximumLength > 0) {
            dst->name[0] = '\0';
        }
        dst->length = 0;
        return DDS_RETCODE_OK;
    }
    // With names to write, a missing buffer is reported as a lack of resources, through the same
    // log and return path as a failed join.
    const DDS_ReturnCode_t rc =
        dst->name == nullptr ? DDS_RETCODE_OUT_OF_RESOURCES
                             : DDS_StringSeq_to_delimited_string(&self->name, dst->name, dst->maximumLength, ',');
    if (rc != DDS_RETCODE_OK) {
        QosLog_exception(DDS_LOG_SET_FAILURE_s, "partition QoS policy");
        return rc;
    }
    // The length excludes the terminator and is set only after a successful join. The functions
    // reading this record take length 0 to mean no names.
    dst->length = static_cast<uint32_t>(std::strlen(dst->name));
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_PartitionQosPolicy_from_presentation_policy(DDS_PartitionQosPolicy *self,
                                                                 const struct PRESPartitionQosPolicy *src) {
    if (src->length == 0 || src->name == nullptr) {
        return DDS_StringSeq_set_length(&self->name, 0) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
    }
    return DDS_StringSeq_from_delimited_string(&self->name, src->name, ',');
}

// Returns 0 on success and 1 on failure, the reverse of a DDS_Boolean. On success the sequence
// uses the caller's names array, whose entries point into buffer, so both must stay alive and
// unmodified for as long as the loan lasts.
int DDS_PartitionQosPolicy_from_presentation_policy_w_loansI(DDS_PartitionQosPolicy *self,
                                                             const struct PRESPartitionQosPolicy *src, char **names,
                                                             DDS_Long maxNames, char *buffer,
                                                             DDS_UnsignedLong bufferSize) {
    // Falling back to an empty string lets the no-partition case run through the same steps: count
    // becomes 0 and only a terminator is copied, so bufferSize must still be at least 1.
    const char *text = src->length > 0 && src->name != nullptr ? src->name : "";
    const size_t textLength = std::strlen(text);
    // The received text must fit the lender's buffer, and its names the
    // lender's array: nothing is written past either.
    if (textLength + 1 > bufferSize) {
        return 1;
    }
    // One name more than there are commas, which must agree with the splitting loop below. "A,,B"
    // gives 3, the middle one empty, and "A," gives 2, the last one empty.
    DDS_Long count = textLength == 0 ? 0 : 1;
    for (const char *p = text; *p != '\0'; ++p) {
        count += *p == ',' ? 1 : 0;
    }
    if (count > maxNames) {
        return 1;
    }
    // A loan needs a sequence holding no memory, so owned storage is freed and an earlier loan is
    // given back. An owned sequence with maximum 0 needs neither. The size checks come before this
    // point so that their failure leaves the old names intact.
    if (DDS_StringSeq_get_maximum(&self->name) != 0 && DDS_StringSeq_has_ownership(&self->name)) {
        DDS_StringSeq_finalize(&self->name);
    } else if (!DDS_StringSeq_has_ownership(&self->name)) {
        DDS_StringSeq_unloan(&self->name);
    }
    // Loaned with length 0, so the sequence exposes no element until the array has been filled and
    // the length is set at the end.
    if (!DDS_StringSeq_loan_contiguous(&self->name, names, 0, maxNames)) {
        return 1;
    }
    // Splitting overwrites commas with terminators, so it works on a copy and leaves the const
    // source text whole.
    std::memcpy(buffer, text, textLength + 1);
    char *token = buffer;
    // For "A,B" the first pass cuts at the comma, stores "A" and moves to "B"; the second finds no
    // comma, stores "B" and moves to the terminator. Each name is a pointer into buffer, not a
    // separate string.
    for (DDS_Long i = 0; i < count; ++i) {
        char *comma = std::strchr(token, ',');
        if (comma != nullptr) {
            *comma = '\0';
        }
        names[i] = token;
        token = comma != nullptr ? comma + 1 : token + std::strlen(token);
    }
    return DDS_StringSeq_set_length(&self->name, count) ? 0 : 1;
}

void DDS_PartitionQosPolicy_save(const DDS_PartitionQosPolicy *self, const DDS_PartitionQosPolicy *base,
                                 struct ZUVXMLSaveContext *ctx) {
    SaveElement elem("partition", self, base, ctx, DDS_PartitionQosPolicy_equals);
    // Nothing is written if the context has already failed or the names equal the base's.
    // Otherwise the element is open, and the destructor of elem closes it on return.
    if (!elem) {
        return;
    }
    const DDS_Long length = DDS_StringSeq_get_length(&self->name);
    const char *const *names = DDS_StringSeq_get_contiguous_buffer(&self->name);
    if (base == nullptr) {
        DDS_XMLHelper_save_string_array("name", names, length, DDS_BOOLEAN_FALSE, nullptr, 0, DDS_BOOLEAN_FALSE, ctx);
    } else {
        // Reached only when the names differ from the base's, because equal records already
        // returned above.
        DDS_XMLHelper_save_string_array("name", names, length, DDS_BOOLEAN_TRUE,
                                        DDS_StringSeq_get_contiguous_buffer(&base->name),
                                        DDS_StringSeq_get_length(&base->name), DDS_BOOLEAN_FALSE, ctx);
    }
}

}  // extern "C"

// ---- User, topic and group data ----------------------------------------------------

namespace {

// Shared body of the octet-valued policies. P must have a DDS_OctetSeq member called value;
// everything is static, so the template holds no state of its own.
template <class P>
struct OpaqueData {
    static void initialize(P *self, const char *description, const char *method) {
        if (self == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
            return;
        }
        if (!DDS_OctetSeq_initialize(&self->value)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, description);
        }
    }
    static void finalize(P *self, const char *method) {
        if (self == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
            return;
        }
        if (!DDS_OctetSeq_finalize(&self->value)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "maximum to 0");
        }
    }
    // Returns self on success and null on failure, so a caller can test the result directly. Null
    // arguments are logged and rejected before the sequence is touched.
    static P *copy(P *self, const P *src, const char *method) {
        if (self == nullptr || src == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
            return nullptr;
        }
        if (DDS_OctetSeq_copy(&self->value, &src->value) == nullptr) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "value");
            return nullptr;
        }
        return self;
    }
    static DDS_Boolean equals(const P *left, const P *right) {
        return nullSafeEquals(left, right, [](const P &a, const P &b) {
            return DDS_OctetSeq_equals(&a.value, &b.value) != DDS_BOOLEAN_FALSE;
        });
    }
    static DDS_ReturnCode_t fromCore(P *self, const PRESSequenceOctet *src) {
        return DDS_OctetSeq_from_presentation_sequenceI(&self->value, src);
    }
    static DDS_ReturnCode_t allocateAtLeast(P *self, DDS_Long length) {
        return DDS_OctetSeq_allocate_at_leastI(&self->value, length);
    }
    // Grows the sequence to maxLength before filling dst, so dst describes the storage as it is
    // after any reallocation. If growing fails, dst is left untouched.
    static DDS_ReturnCode_t setup(P *self, PRESSequenceOctet *dst, DDS_Long maxLength, const char *method) {
        const DDS_ReturnCode_t rc = DDS_OctetSeq_allocate_at_leastI(&self->value, maxLength);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "maximum");
            return rc;
        }
        DDS_OctetSeq_to_presentation_sequenceI(&self->value, dst);
        return DDS_RETCODE_OK;
    }
    static void save(const char *element, const P *self, const P *base, ZUVXMLSaveContext *ctx) {
        SaveElement elem(element, self, base, ctx, equals);
        // Read before elem is tested, so self must be non-null even when nothing will be saved.
        const DDS_Long length = DDS_OctetSeq_get_length(&self->value);
        if (!elem) {
            return;
        }
        if (length == 0) {
            // Empty over a base with octets: an empty value, which reloads
            // as an empty sequence instead of the base's.
            if (base != nullptr) {
                DDS_XMLHelper_save_tag("value", DDS_XML_TAG_LEAF_OPEN, ctx);
                DDS_XMLHelper_save_tag("value", DDS_XML_TAG_LEAF_CLOSE, ctx);
            }
            // Without a base, an empty sequence leaves just the container element, with no value
            // inside.
            return;
        }
        const DDS_Octet *octets = DDS_OctetSeq_get_contiguous_buffer(&self->value);
        if (base == nullptr) {
            DDS_XMLHelper_save_octet_array("value", octets, length, nullptr, 0, ctx);
        } else {
            DDS_XMLHelper_save_octet_array("value", octets, length, DDS_OctetSeq_get_contiguous_buffer(&base->value),
                                           DDS_OctetSeq_get_length(&base->value), ctx);
        }
    }
};

}  // namespace

// Generates the C functions of one policy as thin wrappers over OpaqueData. #P "_copy" joins the
// type name and suffix into the method name used in log messages. get_default and
// to_presentation_qos_policy go straight to the octet sequence and do not check for null.
#define QOLV_OPAQUE_DATA_POLICY_DEFINE(P, DESCRIPTION, ELEMENT)                                                   \
    extern "C" {                                                                                                  \
    void P##_initialize(P *self) { OpaqueData<P>::initialize(self, DESCRIPTION, #P "_initialize"); }              \
    void P##_finalize(P *self) { OpaqueData<P>::finalize(self, #P "_finalize"); }                                 \
    P *P##_copy(P *self, const P *src) { return OpaqueData<P>::copy(self, src, #P "_copy"); }                     \
    DDS_Boolean P##_equals(const P *left, const P *right) { return OpaqueData<P>::equals(left, right); }          \
    void P##_get_default(P *self) { DDS_OctetSeq_get_defaultI(&self->value); }                                    \
    DDS_ReturnCode_t P##_to_presentation_qos_policy(const P *self, struct PRESSequenceOctet *dst) {               \
        DDS_OctetSeq_to_presentation_sequenceI(&self->value, dst);                                                \
        return DDS_RETCODE_OK;                                                                                    \
    }                                                                                                             \
    DDS_ReturnCode_t P##_from_presentation_qos_policy(P *self, const struct PRESSequenceOctet *src) {             \
        return OpaqueData<P>::fromCore(self, src);                                                                \
    }                                                                                                             \
    DDS_ReturnCode_t P##_setup_presentation_policyI(P *self, struct PRESSequenceOctet *dst, DDS_Long maxLength) { \
        return OpaqueData<P>::setup(self, dst, maxLength, #P "_setup_presentation_policyI");                      \
    }                                                                                                             \
    DDS_ReturnCode_t P##_allocate_at_leastI(P *self, DDS_Long length) {                                           \
        return OpaqueData<P>::allocateAtLeast(self, length);                                                      \
    }                                                                                                             \
    void P##_save(const P *self, const P *base, struct ZUVXMLSaveContext *context) {                              \
        OpaqueData<P>::save(ELEMENT, self, base, context);                                                        \
    }                                                                                                             \
    }

// DESCRIPTION appears only in the message for a failed initialize, while ELEMENT is the XML tag
// written by save: here DDS_UserDataQosPolicy_save opens "user_data".
QOLV_OPAQUE_DATA_POLICY_DEFINE(DDS_UserDataQosPolicy, "user Data QoS policy", "user_data")
QOLV_OPAQUE_DATA_POLICY_DEFINE(DDS_TopicDataQosPolicy, "topic Data QoS policy", "topic_data")
QOLV_OPAQUE_DATA_POLICY_DEFINE(DDS_GroupDataQosPolicy, "group data QoS policy", "group_data")
