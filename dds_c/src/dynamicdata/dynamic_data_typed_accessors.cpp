// The typed accessors of every kind (single values, arrays, sequences and
// their signed-twin forms), strings and wide strings, and the union
// discriminator: each fixes a kind and calls the generic operations.
#include "dynamicdata/dynamic_data2.h"

namespace {

// A typed sequence as the sequence getter needs it.
template <typename Seq, typename T>
struct SequenceOps {
    // Gives writable storage even from a const sequence, which lets getSequence have the elements
    // written directly into the caller's buffer.
    T *(*buffer)(const Seq *);
    DDS_Long (*length)(const Seq *);
    // Can fail when the sequence can't grow; getSequence then reports OUT_OF_RESOURCES.
    DDS_Boolean (*ensure)(Seq *, DDS_Long, DDS_Long);
    DDS_Boolean (*setLength)(Seq *, DDS_Long);
};

// Two passes at most: the caller's sequence as it is, then grown to the
// member's element count.
template <typename Seq, typename T>
DDS_ReturnCode_t getSequence(DDS_DynamicData2 *self, Seq *seq, const char *name, DDS_DynamicDataMemberId id,
                             DDS_TCKind kind, DDS_Boolean twin, const SequenceOps<Seq, T> &ops, const char *operation) {
    // Suppose the sequence has length 2 and the member 5 elements. The first call returns
    // PRECONDITION_NOT_MET with access.size 5, the sequence is grown to 5, the second call fills
    // it, and the length is set to 5.
    if (seq == nullptr) {
        DDDLog_exception(operation, DDS_LOG_BAD_PARAMETER_s, "seq");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_DynamicData2MemberAccess access{};
    access.value = ops.buffer(seq);
    // The capacity offered is the sequence's current length, not its maximum, so an empty sequence
    // with spare room still goes through the second pass for a non-empty member.
    access.length = DDS_UnsignedLong(ops.length(seq));
    DDS_ReturnCode_t rc =
        DDS_DynamicData2_getPrimitiveSeq(self, &access, name, id, kind, DDS_BOOLEAN_TRUE, twin, operation);
    // The bound keeps the cast to DDS_Long below from overflowing. A larger size skips the retry,
    // and PRECONDITION_NOT_MET is returned to the caller.
    if (rc == DDS_RETCODE_PRECONDITION_NOT_MET && access.size <= 0x7fffffff) {
        auto needed = DDS_Long(access.size);
        // Growth is skipped when the sequence is already long enough; the retry then runs on the
        // buffer it has.
        if (ops.length(seq) < needed && !ops.ensure(seq, needed, needed)) {
            DDDLog_exception(operation, DDS_LOG_OUT_OF_RESOURCES_s, "sequence");
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        // Fetched again because growing may have moved the buffer, which would leave the pointer
        // from the first pass dangling.
        access.value = ops.buffer(seq);
        access.length = access.size;
        rc = DDS_DynamicData2_getPrimitiveSeq(self, &access, name, id, kind, DDS_BOOLEAN_FALSE, twin, operation);
    }
    // The length is not set on this path, but a sequence that was grown before the second pass
    // failed stays grown.
    if (rc != DDS_RETCODE_OK) return rc;
    // Also shortens: a sequence of length 8 that receives 3 elements ends with length 3, so stale
    // elements don't count as data.
    if (!ops.setLength(seq, DDS_Long(access.size))) {
        DDDLog_exception(operation, DDS_LOG_SET_FAILURE_s, "sequence length");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The counterpart of getSequence needs a single pass, since the source already knows its length.
// The elements are read from the sequence's own buffer, with no intermediate copy made here.
template <typename Seq, typename T>
DDS_ReturnCode_t setSequence(DDS_DynamicData2 *self, const Seq *seq, const char *name, DDS_DynamicDataMemberId id,
                             DDS_TCKind kind, DDS_Boolean twin, const SequenceOps<Seq, T> &ops, const char *operation) {
    if (seq == nullptr) {
        DDDLog_exception(operation, DDS_LOG_BAD_PARAMETER_s, "value");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DynamicData2_setPrimitiveSeq(self, name, id, ops.buffer(seq), DDS_UnsignedLong(ops.length(seq)), kind,
                                            twin, operation);
}

// Builds the function names by pasting onto the sequence type's name, so DDS_LongSeq yields
// DDS_LongSeq_get_length and so on. The initializer is positional: its order has to match the
// fields of SequenceOps.
#define DDD_SEQUENCE_OPS(SEQ, T) \
    SequenceOps<SEQ, T> { SEQ##_get_contiguous_bufferI, SEQ##_get_length, SEQ##_ensure_length, SEQ##_set_length }

// Selector 0 addresses the discriminator instead of a member. It is a named object because the
// plug-in takes selectors by pointer.
const DDS_DynamicData2Selector kDiscriminator = 0;

// Goes by the kind recorded in the member plug-in table, and reads it through self, so callers
// must rule out null first.
bool isUnion(const DDS_DynamicData2 *self) { return self->_memberPlugin.kind == DDS_TK_UNION; }

// Logs the kind the object really has and returns ILLEGAL_OPERATION, so a caller can end with
// "return notUnion(...)".
DDS_ReturnCode_t notUnion(DDS_DynamicData2 *self, const char *method) {
    DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BAD_TYPE_ss,
                     DDS_TypeCodeSupport2_stringifyTypeKind(DDS_DynamicData2_get_type_kind(self)), "DDS_TK_UNION");
    return DDS_RETCODE_ILLEGAL_OPERATION;
}

}  // namespace

extern "C" {

// Expands to six functions: get and set for a single value, an array and a sequence. With NAME
// long and SUFFIX _java the array getter becomes DDS_DynamicData2_get_long_array_java, and the
// operation string is pasted from the same parts, so log entries carry the public name. The
// single-value setter passes the address of its own parameter, which is valid just for the
// duration of the call.
#define DDD_DEFINE_ACCESSORS(NAME, T, SEQ, KIND, SUFFIX, TWIN)                                                        \
    DDS_ReturnCode_t DDS_DynamicData2_get_##NAME##SUFFIX(struct DDS_DynamicData2 *self, T *value_out,                 \
                                                         const char *name, DDS_DynamicDataMemberId id) {              \
        return DDS_DynamicData2_getPrimitive(self, value_out, name, id, KIND, TWIN, DDS_BOOLEAN_FALSE,                \
                                             "DDS_DynamicData2_get_" #NAME #SUFFIX);                                  \
    }                                                                                                                 \
    DDS_ReturnCode_t DDS_DynamicData2_set_##NAME##SUFFIX(struct DDS_DynamicData2 *self, const char *name,             \
                                                         DDS_DynamicDataMemberId id, T value) {                       \
        return DDS_DynamicData2_setPrimitive(self, name, id, &value, KIND, TWIN,                                      \
                                             "DDS_DynamicData2_set_" #NAME #SUFFIX);                                  \
    }                                                                                                                 \
    DDS_ReturnCode_t DDS_DynamicData2_get_##NAME##_array##SUFFIX(struct DDS_DynamicData2 *self, T *array,             \
                                                                 DDS_UnsignedLong *length, const char *name,          \
                                                                 DDS_DynamicDataMemberId id) {                        \
        return DDS_DynamicData2_getPrimitiveArray(self, array, length, name, id, KIND, TWIN,                          \
                                                  "DDS_DynamicData2_get_" #NAME "_array" #SUFFIX);                    \
    }                                                                                                                 \
    DDS_ReturnCode_t DDS_DynamicData2_set_##NAME##_array##SUFFIX(struct DDS_DynamicData2 *self, const char *name,     \
                                                                 DDS_DynamicDataMemberId id, DDS_UnsignedLong length, \
                                                                 const T *array) {                                    \
        return DDS_DynamicData2_setPrimitiveArray(self, name, id, array, length, KIND, TWIN,                          \
                                                  "DDS_DynamicData2_set_" #NAME "_array" #SUFFIX);                    \
    }                                                                                                                 \
    DDS_ReturnCode_t DDS_DynamicData2_get_##NAME##_seq##SUFFIX(struct DDS_DynamicData2 *self, SEQ *seq,               \
                                                               const char *name, DDS_DynamicDataMemberId id) {        \
        return getSequence(self, seq, name, id, KIND, TWIN, DDD_SEQUENCE_OPS(SEQ, T),                                 \
                           "DDS_DynamicData2_get_" #NAME "_seq" #SUFFIX);                                             \
    }                                                                                                                 \
    DDS_ReturnCode_t DDS_DynamicData2_set_##NAME##_seq##SUFFIX(struct DDS_DynamicData2 *self, const char *name,       \
                                                               DDS_DynamicDataMemberId id, const SEQ *seq) {          \
        return setSequence(self, seq, name, id, KIND, TWIN, DDD_SEQUENCE_OPS(SEQ, T),                                 \
                           "DDS_DynamicData2_set_" #NAME "_seq" #SUFFIX);                                             \
    }

// The blank argument is an empty SUFFIX: the names get no ending, and stringizing it adds an empty
// literal to the operation name.
#define DDD_DEFINE_PLAIN(NAME, T, SEQ, KIND) DDD_DEFINE_ACCESSORS(NAME, T, SEQ, KIND, , DDS_BOOLEAN_FALSE)
// The twin flag is the one argument, besides the name, in which these calls differ from the plain
// ones.
#define DDD_DEFINE_JAVA(NAME, T, SEQ, KIND)  DDD_DEFINE_ACCESSORS(NAME, T, SEQ, KIND, _java, DDS_BOOLEAN_TRUE)
// The two lists apply the macro to each of their kinds, so a kind added to a list gains all six
// accessors without further code here.
DDS_DYNAMIC_DATA2_VALUE_KINDS(DDD_DEFINE_PLAIN)
DDS_DYNAMIC_DATA2_JAVA_KINDS(DDD_DEFINE_JAVA)

DDS_ReturnCode_t DDS_DynamicData2_get_wchar_array_java(struct DDS_DynamicData2 *self, DDS_Wchar *array,
                                                       DDS_UnsignedLong *length, const char *name,
                                                       DDS_DynamicDataMemberId id) {
    // The same call that the macro's array getter makes with a true twin flag, written out because
    // this is the one accessor of its family defined by hand.
    return DDS_DynamicData2_getPrimitiveArray(self, array, length, name, id, DDS_TK_WCHAR, DDS_BOOLEAN_TRUE,
                                              "DDS_DynamicData2_get_wchar_array_java");
}

// Serves two modes. Without loan, *value and *size describe the caller's buffer and its capacity;
// with loan, *value is not read and merely receives the pointer. In both, a non-null size receives
// the resulting size on success.
DDS_ReturnCode_t DDS_DynamicData2_get_or_loan_string_or_wstringI(struct DDS_DynamicData2 *self, void **value,
                                                                 DDS_UnsignedLong *size, const char *name,
                                                                 DDS_DynamicDataMemberId id, DDS_TCKind kind,
                                                                 DDS_Boolean loan, const char *operation) {
    // Picks the first offending argument, so one entry is logged even when several are bad.
    // Negative ids are refused here, before any lookup.
    const char *bad = self == nullptr ? "self" : value == nullptr ? "value" : id < 0 ? "member_id" : nullptr;
    if (bad != nullptr) {
        DDDLog_exception(operation, DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ddd::refuseCdr(self, operation)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    DDS_DynamicData2MemberAccess access{};
    DDS_UnsignedLong capacity = 0;
    if (!loan) {
        // A buffer without a size is refused, as its capacity would be unknown. A null *value
        // without a size is allowed and goes on with capacity 0.
        if (size != nullptr) {
            capacity = *size;
        } else if (*value != nullptr) {
            DDDLog_exception(operation, DDS_LOG_BAD_PARAMETER_s, "size");
            return DDS_RETCODE_PRECONDITION_NOT_MET;
        }
        access.value = *value;
        access.length = capacity;
    }
    // For strings the output argument is the access record itself, not a plain value as in the
    // macro's getters: the buffer goes in through it, and the pointer and size come back in it.
    DDS_ReturnCode_t rc =
        DDS_DynamicData2_getPrimitive(self, &access, name, id, kind, DDS_BOOLEAN_FALSE, loan, operation);
    if (rc == DDS_RETCODE_OK) {
        *value = access.value;
        if (size != nullptr) *size = DDS_UnsignedLong(access.size);
        return rc;
    }
    // Other errors leave *value and *size as they were. PRECONDITION_NOT_MET is treated as a
    // buffer that is too small: with capacity 4 and a required size of 12, both numbers are
    // logged, *size becomes 12, and the caller can call again with a larger buffer.
    if (rc != DDS_RETCODE_PRECONDITION_NOT_MET) return rc;
    DDDLog_exception(operation, DDS_LOG_DYNAMICDATA2_SMALL_OUTPUT_BUFFER_sddd,
                     access.info.member_name != nullptr ? access.info.member_name : "NULL", int(access.info.member_id),
                     int(capacity), int(access.size));
    // Without a size pointer there is nowhere to report the requirement, so the log entry is all
    // the caller gets.
    if (size == nullptr) return rc;
    // The required size is held in a wider type than *size. One that doesn't fit gives ERROR and
    // leaves *size unchanged, so that no truncated number is reported.
    if (access.size > UINT32_MAX) {
        DDDLog_exception(operation, ZUV_LOG_GET_FAILURE_s, "output buffer size from required size");
        return DDS_RETCODE_ERROR;
    }
    *size = DDS_UnsignedLong(access.size);
    return rc;
}

// A null value is replaced by a string literal rather than refused, in contrast to set_wstring.
DDS_ReturnCode_t DDS_DynamicData2_set_string(struct DDS_DynamicData2 *self, const char *name,
                                             DDS_DynamicDataMemberId id, const char *value) {
    return DDS_DynamicData2_setPrimitive(self, name, id, value != nullptr ? value : "", DDS_TK_STRING,
                                         DDS_BOOLEAN_FALSE, "DDS_DynamicData2_set_string");
}

// Passes the text pointer itself, whereas the numeric setters pass the address of their value.
DDS_ReturnCode_t DDS_DynamicData2_set_wstring(struct DDS_DynamicData2 *self, const char *name,
                                              DDS_DynamicDataMemberId id, const DDS_Wchar *value) {
    if (value == nullptr) {
        DDDLog_exception("DDS_DynamicData2_set_wstring", DDS_LOG_BAD_PARAMETER_s, "value");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DynamicData2_setPrimitive(self, name, id, value, DDS_TK_WSTRING, DDS_BOOLEAN_FALSE,
                                         "DDS_DynamicData2_set_wstring");
}

DDS_ReturnCode_t DDS_DynamicData2_get_serialized_member(struct DDS_DynamicData2 *) { return 0; }

DDS_ReturnCode_t DDS_DynamicData2_loan_serialized_bufferI(struct DDS_DynamicData2 *) { return 0; }

// A value selecting another member than the current one releases it and
// prepares the new one; a value selecting the same member (or none) is
// stored as it is.  Refused while a member is bound: the view may lie in
// the branch that would be released.
DDS_ReturnCode_t DDS_DynamicData2_set_discriminator(struct DDS_DynamicData2 *self, DDS_Long value) {
    const char *method = "DDS_DynamicData2_set_discriminator";
    if (self == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The checks run in this order because both this one and isUnion need a non-null self.
    if (ddd::refuseCdr(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    if (!isUnion(self)) return notUnion(self, method);
    // Comes before the lookup and the write, so a refusal returns before the plug-in's set has
    // touched the union.
    DDS_ReturnCode_t rc = ddd::prepareForChange(self, method);
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_DynamicData2MemberAccess access{};
    // Looks the value up as a member id with no name. On success the union plug-in leaves the same
    // value in access.info.member_id, which is where its set reads the new discriminator from.
    rc = self->_memberPlugin.getMemberInfo(nullptr, self, &access.info, nullptr, value, nullptr);
    // With labels 1 and 2 and no default member, the value 7 selects nothing. The lookup then
    // returns before filling member_id, so it is filled here and 7 is still written. A value
    // outside the discriminator's range is a different case: it comes back as an error and is
    // refused.
    if (rc == DDS_RETCODE_NO_DATA) {
        access.info.member_id = DDS_UnsignedLong(value);
    } else if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_BAD_MEMBER_REQUEST);
        return rc;
    }
    return self->_memberPlugin.set(&kDiscriminator, self, &access, method);
}

// Reads the discriminator as a DDS_Long whatever its declared kind. On failure *value_out is left
// untouched.
DDS_ReturnCode_t DDS_DynamicData2_get_discriminator(struct DDS_DynamicData2 *self, DDS_Long *value_out) {
    const char *method = "DDS_DynamicData2_get_discriminator";
    if (self == nullptr || value_out == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "discriminator");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (ddd::refuseCdr(self, method)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    if (!isUnion(self)) return notUnion(self, method);
    DDS_DynamicData2MemberAccess access{};
    // For selector 0 the union plug-in ignores the requested kind and the loan flag, and returns
    // the value in access.info.member_id, not in access.value.
    DDS_ReturnCode_t rc =
        self->_memberPlugin.get(&kDiscriminator, self, &access, DDS_TK_LONG, DDS_BOOLEAN_FALSE, method);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "current discriminator value for union %s",
                                 DDS_TypeCodeSupport2_get_type_name_for_logging(ddd::originalType(self)));
        return rc;
    }
    *value_out = DDS_Long(access.info.member_id);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicData2_get_discriminator_info(struct DDS_DynamicData2 *self,
                                                         DDS_DynamicDataMemberInfo *info) {
    const char *method = "DDS_DynamicData2_get_discriminator_info";
    if (self == nullptr || info == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "info");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Tests the original type, with aliases resolved, instead of the plug-in table that isUnion
    // reads.
    if (ddd::originalType(self) == nullptr || ddd::resolvedKind(ddd::originalType(self)) != DDS_TK_UNION) {
        return notUnion(self, method);
    }
    // In the union plug-in index 0 stands for the member that the current discriminator selects;
    // other indexes are refused there.
    return DDS_DynamicData2_get_member_info_by_index(self, info, 0);
}

DDS_UnsignedLong DDS_DynamicData2_get_member_representation_count(struct DDS_DynamicData2 *, const char *,
                                                                  DDS_DynamicDataMemberId) {
    return 0;
}

DDS_ReturnCode_t DDS_DynamicData2_get_member_representation_info(struct DDS_DynamicData2 *, DDS_DynamicDataMemberInfo *,
                                                                 const char *, DDS_DynamicDataMemberId,
                                                                 DDS_UnsignedLong) {
    return 0;
}

// Answers true without reading the object, so even a null pointer is accepted.
DDS_Boolean DDS_DynamicData2_is_native_format(struct DDS_DynamicData2 *) { return DDS_BOOLEAN_TRUE; }

}  // extern "C"
