// Locator filters: the record, its sequence and policy, their conversions
// to and from the core's locator-filter list, and the preallocated list
// that receives them.
#include <cstring>

#include "dds_c/dds_c_filter_names.h"
#include "dds_c/dds_c_locator_filter.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/base_types.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// Bytes kept for the filter name at the front of the preallocated block. The setup places the
// records right behind them, and the finalize steps back by the same amount from the records to
// find the start of the block, so both must use this one value.
constexpr size_t kNameArea = 256;

// When either text is null the pointers themselves are compared, so null matches null and nothing
// else. A null text therefore differs from an empty one.
bool textEq(const char *a, const char *b) { return a == nullptr || b == nullptr ? a == b : std::strcmp(a, b) == 0; }

// Names count only when both are set.
bool namesEq(const char *a, const char *b) { return a == nullptr || b == nullptr || std::strcmp(a, b) == 0; }

// Logs what failed and yields the return code, so that a caller can report and leave in one
// statement. Null arguments to the policy conversions don't pass through here; they return
// DDS_RETCODE_BAD_PARAMETER.
DDS_ReturnCode_t failure(const char *what) {
    QosLog_exception(ZUV_LOG_ANY_FAILURE_s, what);
    return DDS_RETCODE_ERROR;
}

// The core's filters into an owning sequence: its own copies of the texts.
DDS_ReturnCode_t fillOwned(DDS_LocatorFilterSeq *self, const PRESLocatorFilterQosPolicy &src) {
    // The core's capacity is kept where it exceeds the length, and the length is the lower limit
    // otherwise. Length 2 with maximum 8 asks for 8 records; length 2 with maximum 0 asks for 2.
    if (!DDS_LocatorFilterSeq_ensure_length(self, src.length, src.maximum > src.length ? src.maximum : src.length)) {
        return failure("not enough space to store DDS_LocatorFilterSeq");
    }
    for (int32_t i = 0; i < src.length; ++i) {
        DDS_LocatorFilter_t *f = DDS_LocatorFilterSeq_get_reference(self, i);
        const PRESLocatorFilter &core = src.element[i];
        if (!copyExpression(&f->filter_expression, core.filterExpression)) return failure("copy filter_expression");
        // The list is sized before it is filled, with the core's count as both length and maximum,
        // so no spare room is requested.
        if (!DDS_LocatorSeq_ensure_length(&f->locators, core.locators.count, core.locators.count)) {
            return failure("not enough space to store DDS_LocatorSeq");
        }
        if (DDS_LocatorSeq_from_presentation_qos_policy(&f->locators, &core.locators) != DDS_RETCODE_OK) {
            return failure("DDS_LocatorSeq_from_presentation_qos_policy failure");
        }
    }
    return DDS_RETCODE_OK;
}

// The core's filters into a loaned sequence: the texts go into the loaned
// buffer after the records, as far as the buffer holds them.
DDS_ReturnCode_t fillLoaned(DDS_LocatorFilterSeq *self, const PRESLocatorFilterQosPolicy &src) {
    // The loaned records are not grown here: a sequence with room for fewer records than the core
    // has is refused before anything is written.
    const DDS_Long maximum = DDS_LocatorFilterSeq_get_maximum(self);
    if (maximum < src.length) return failure("not enough space in sequence");
    auto *buffer = reinterpret_cast<char *>(DDS_LocatorFilterSeq_get_contiguous_buffer(self));
    const size_t records = sizeof(DDS_LocatorFilter_t) * size_t(maximum);
    // The sequence knows its records but not how many bytes follow them, so the heap is asked for
    // the size of the whole block. For example, with records of 64 bytes, a maximum of 4 and a
    // block of 300 bytes, the texts start at offset 256 and have 44 bytes. The offset uses the
    // maximum and not the length, because the unused records also lie in front of the texts.
    const size_t block = buffer != nullptr ? ZUVOsapiHeap_probeBlockSize(buffer) : 0;
    // The sizes are unsigned, so the comparison comes first: a block no larger than its records
    // gives 0 instead of wrapping to a huge number.
    size_t room = block > records ? block - records : 0;
    char *text = buffer + records;
    // The length is set before the loop, so that the references taken below are to records inside
    // the sequence.
    if (!DDS_LocatorFilterSeq_set_length(self, src.length)) return failure("not enough space in sequence");
    for (int32_t i = 0; i < src.length; ++i) {
        DDS_LocatorFilter_t *f = DDS_LocatorFilterSeq_get_reference(self, i);
        const PRESLocatorFilter &core = src.element[i];
        // The old pointer is overwritten without a free, because in this layout a text is a piece
        // of the loaned buffer and not a string of its own. A core filter without an expression
        // leaves it null.
        f->filter_expression = nullptr;
        if (core.filterExpression != nullptr) {
            // The terminator is counted too. With 44 bytes of room, a text of 20 characters takes
            // 21 and leaves 23, so a following text of 30 characters, which needs 31, fails.
            const size_t length = std::strlen(core.filterExpression) + 1;
            if (length > room) return failure("not enough space in sequence");
            std::memcpy(text, core.filterExpression, length);
            f->filter_expression = text;
            text += length;
            room -= length;
        }
        // Unlike the owning path, this one does not size the locator list first; the conversion
        // works with the storage the record's list already has.
        if (DDS_LocatorSeq_from_presentation_qos_policy(&f->locators, &core.locators) != DDS_RETCODE_OK) {
            return failure("DDS_LocatorSeq_from_presentation_qos_policy failure");
        }
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// ---- The record ---------------------------------------------------------------------

DDS_Boolean DDS_LocatorFilter_t_initialize(DDS_LocatorFilter_t *self) {
    // A null expression is a valid state and means that none is set. Nothing is read from the
    // record before it is written, so raw memory may be passed; a record that still holds a text
    // must be finalized first, or the text is lost.
    self->filter_expression = nullptr;
    return DDS_LocatorSeq_initialize(&self->locators);
}

DDS_Boolean DDS_LocatorFilter_t_finalize(DDS_LocatorFilter_t *self) {
    DDS_LocatorSeq_finalize(&self->locators);
    DDS_String_free(self->filter_expression);
    // The pointer is cleared so that the record does not keep the address of freed memory.
    self->filter_expression = nullptr;
    return DDS_BOOLEAN_TRUE;
}

// The expression goes first, so a false result caused by the locators leaves the record with the
// new expression. The list's copy returns a pointer, which is turned into the boolean that the
// sequence traits expect.
DDS_Boolean DDS_LocatorFilter_t_copy(DDS_LocatorFilter_t *self, const DDS_LocatorFilter_t *src) {
    if (!copyExpression(&self->filter_expression, src->filter_expression)) return DDS_BOOLEAN_FALSE;
    return DDS_LocatorSeq_copy(&self->locators, &src->locators) != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// A null expression equals only another null one, which is stricter than the rule for the policy's
// filter name.
DDS_Boolean DDS_LocatorFilter_t_equals(const DDS_LocatorFilter_t *left, const DDS_LocatorFilter_t *right) {
    return DDS_LocatorSeq_equals(&left->locators, &right->locators) &&
                   textEq(left->filter_expression, right->filter_expression)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

}  // extern "C"

namespace {
// Binds the four record functions to the sequence as its element operations, so a change in how a
// record is copied, released or compared also changes what the sequence does with its elements.
DDS_SEQUENCE_STRUCT_TRAITS(LocatorFilterTraits, DDS_LocatorFilter_t, DDS_LocatorFilter_t_initialize,
                           DDS_LocatorFilter_t_finalize, DDS_LocatorFilter_t_copy, DDS_LocatorFilter_t_equals);
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_LocatorFilterSeq, LocatorFilterTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_LocatorFilterSeq)

extern "C" {

// ---- The policy ---------------------------------------------------------------------

void DDS_LocatorFilterQosPolicy_initialize(DDS_LocatorFilterQosPolicy *self) {
    // There is no return code to carry the error, so a null policy is only logged as a warning and
    // left alone.
    if (self == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_LocatorFilterSeq_initialize(&self->locator_filters);
    self->filter_name = nullptr;
}

// The default is the initialized state, with no filters and no name. As nothing is released on the
// way, the policy must not own a name or filters when this is called.
void DDS_LocatorFilterQosPolicy_get_default(DDS_LocatorFilterQosPolicy *self) {
    DDS_LocatorFilterQosPolicy_initialize(self);
}

void DDS_LocatorFilterQosPolicy_finalize(DDS_LocatorFilterQosPolicy *self) {
    if (self == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    DDS_ContentFilter_free_filter_name(&self->filter_name);
    self->filter_name = nullptr;
    // A loaned buffer belongs to someone else, so the sequence is merely reset and forgets it.
    // Finalizing is kept for a sequence that owns its storage.
    if (DDS_LocatorFilterSeq_has_ownership(&self->locator_filters)) {
        DDS_LocatorFilterSeq_finalize(&self->locator_filters);
    } else {
        DDS_LocatorFilterSeq_initialize(&self->locator_filters);
    }
}

DDS_LocatorFilterQosPolicy *DDS_LocatorFilterQosPolicy_copy(DDS_LocatorFilterQosPolicy *self,
                                                            const DDS_LocatorFilterQosPolicy *src) {
    if (self == nullptr || src == nullptr) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "bad parameter");
        return nullptr;
    }
    if (self == src) return self;
    // An equal name is kept as it is, which saves an allocation that could fail. Two null names
    // don't count as the same here, but the branch below then just sets null again.
    const bool sameName = self->filter_name != nullptr && src->filter_name != nullptr &&
                          std::strcmp(self->filter_name, src->filter_name) == 0;
    if (!sameName) {
        // The duplicate is made before the old name is freed, so running out of memory leaves the
        // policy with its former name.
        char *name = nullptr;
        if (src->filter_name != nullptr && (name = DDS_String_dup(src->filter_name)) == nullptr) {
            QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "copy policy");
            return nullptr;
        }
        DDS_ContentFilter_free_filter_name(&self->filter_name);
        self->filter_name = name;
    }
    // By now the name has been replaced, so a null result from here means that the policy may be
    // partly changed.
    if (DDS_LocatorFilterSeq_copy(&self->locator_filters, &src->locator_filters) == nullptr) {
        QosLog_exception(ZUV_LOG_ANY_FAILURE_s, "copy policy");
        return nullptr;
    }
    return self;
}

// Two null policies are equal and one null policy equals none. Past that, a missing name on either
// side is accepted: name "A" against no name is decided by the filters alone, while "A" against
// "B" is unequal.
DDS_Boolean DDS_LocatorFilterQosPolicy_equals(const DDS_LocatorFilterQosPolicy *left,
                                              const DDS_LocatorFilterQosPolicy *right) {
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return namesEq(left->filter_name, right->filter_name) &&
                   DDS_LocatorFilterSeq_equals(&left->locator_filters, &right->locator_filters)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// ---- Conversions --------------------------------------------------------------------

DDS_ReturnCode_t DDS_LocatorFilterSeq_to_presentation_sequence(const DDS_LocatorFilterSeq *self,
                                                               PRESLocatorFilterQosPolicy *dst,
                                                               const char *filter_name) {
    *dst = PRESLocatorFilterQosPolicy{};
    // With no filters the target stays in its reset state, so the filter name is not handed over
    // either.
    const DDS_Long length = DDS_LocatorFilterSeq_get_length(self);
    if (length == 0) return DDS_RETCODE_OK;
    const DDS_Long maximum = DDS_LocatorFilterSeq_get_maximum(self);
    if (!ZUVOsapiHeap_allocateArray(&dst->element, maximum, PRESLocatorFilter)) {
        return failure("allocation failure");
    }
    // Memory is taken for the maximum, but the loop fills just the length. With length 2 and
    // maximum 5, the last three records stay zero instead of holding garbage.
    std::memset(static_cast<void *>(dst->element), 0, sizeof(PRESLocatorFilter) * size_t(maximum));
    dst->maximum = maximum;
    dst->length = length;
    // The name is borrowed, not copied, and so are the expressions below. The target must not be
    // used after the source policy has changed or released them.
    dst->filterName = filter_name;
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_LocatorFilter_t *f = DDS_LocatorFilterSeq_get_reference(const_cast<DDS_LocatorFilterSeq *>(self), i);
        PRESLocatorFilter &core = dst->element[i];
        if (DDS_LocatorSeq_to_presentation_qos_policy(&f->locators, &core.locators, PRES_LOCATOR_LIST_MAX) !=
            DDS_RETCODE_OK) {
            return failure("DDS_LocatorSeq_to_presentation_qos_policy failure");
        }
        core.filterExpression = f->filter_expression;
        // The size includes the terminator, so "abc" gives 4, and a missing expression gives 0.
        // Length and maximum are equal because the borrowed text has no spare room.
        const uint32_t size = f->filter_expression != nullptr ? uint32_t(std::strlen(f->filter_expression) + 1) : 0;
        core.filterExpressionLength = size;
        core.filterExpressionMaximum = size;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_LocatorFilterSeq_from_presentation_sequence(DDS_LocatorFilterSeq *self,
                                                                 const PRESLocatorFilterQosPolicy *src) {
    // If the buffer, maximum and length all agree, the sequence already stands on the core's own
    // array and there is nothing to convert. Two empty lists without a buffer also leave here.
    if (reinterpret_cast<void *>(src->element) == DDS_LocatorFilterSeq_get_contiguous_buffer(self) &&
        src->maximum == DDS_LocatorFilterSeq_get_maximum(self) &&
        src->length == DDS_LocatorFilterSeq_get_length(self)) {
        return DDS_RETCODE_OK;
    }
    if (src->length == 0) {
        if (DDS_LocatorFilterSeq_set_length(self, 0)) return DDS_RETCODE_OK;
        QosLog_exception(DDS_LOG_SET_FAILURE_s, "length to 0");
        return DDS_RETCODE_ERROR;
    }
    // Ownership decides where the texts go: into separate copies, or into the tail of the loaned
    // buffer.
    return DDS_LocatorFilterSeq_has_ownership(self) ? fillOwned(self, *src) : fillLoaned(self, *src);
}

DDS_ReturnCode_t DDS_LocatorFilterQosPolicy_to_presentation_qos_property(const DDS_LocatorFilterQosPolicy *self,
                                                                         PRESLocatorFilterQosPolicy *dst) {
    if (self == nullptr || dst == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "dst");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_LocatorFilterSeq_to_presentation_sequence(&self->locator_filters, dst, self->filter_name);
}

DDS_ReturnCode_t DDS_LocatorFilterQosPolicy_from_presentation_qos_property(DDS_LocatorFilterQosPolicy *self,
                                                                           const PRESLocatorFilterQosPolicy *src) {
    if (self == nullptr || src == nullptr) {
        QosLog_warn(DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "src");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The strict comparison is used here, so a null name on one side and a set one on the other
    // leads to a replacement. The new name is again duplicated before the old one is freed.
    if (!textEq(self->filter_name, src->filterName)) {
        char *name = nullptr;
        if (src->filterName != nullptr && (name = DDS_String_dup(src->filterName)) == nullptr) {
            return failure("copy filter_name");
        }
        DDS_ContentFilter_free_filter_name(&self->filter_name);
        self->filter_name = name;
    }
    return DDS_LocatorFilterSeq_from_presentation_sequence(&self->locator_filters, src);
}

// ---- Preallocation --------------------------------------------------------------------

DDS_ReturnCode_t DDS_LocatorFilterQosPolicy_setup_presentation_policyI(void *, PRESLocatorFilterQosPolicy *property,
                                                                       DDS_Long max_filters,
                                                                       DDS_Long max_expression_length) {
    *property = PRESLocatorFilterQosPolicy{};
    // Negative counts must be stopped before the casts below, which would turn them into enormous
    // unsigned sizes.
    if (max_filters < 0 || max_expression_length < 0) return failure("allocation failure");
    const size_t entries = sizeof(PRESLocatorFilter) * size_t(max_filters);
    // Each text slot has one byte more than the longest expression, for its terminator. Three
    // filters of up to 100 characters need 3 * 101 = 303 bytes.
    const size_t texts = (size_t(max_expression_length) + 1) * size_t(max_filters);
    char *block = nullptr;
    // Name, records and texts share one zeroed block, so a single free releases them together. The
    // zeros make the name and the expressions empty strings from the start.
    if (!ZUVOsapiHeap_allocateArray(&block, kNameArea + entries + texts, char)) return failure("allocation failure");
    std::memset(block, 0, kNameArea + entries + texts);
    property->filterName = block;
    property->element = reinterpret_cast<PRESLocatorFilter *>(block + kNameArea);
    // Only the capacity is set; the length stays 0 from the reset above until filters are
    // received.
    property->maximum = max_filters;
    char *text = block + kNameArea + entries;
    for (DDS_Long i = 0; i < max_filters; ++i) {
        // Each record is tied to its own slot. For expressions of up to 100 characters, the slots
        // begin 101 bytes apart, although the recorded maximum is 100.
        property->element[i].filterExpression = text;
        property->element[i].filterExpressionMaximum = uint32_t(max_expression_length);
        text += max_expression_length + 1;
    }
    return DDS_RETCODE_OK;
}

void DDS_LocatorFilterQosPolicy_finalize_presentation_policyI(PRESLocatorFilterQosPolicy *property) {
    // A null element marks a property that was never set up or is already finalized, so a second
    // call does nothing. A setup for 0 filters still has a non-null element and its block is
    // freed.
    if (property == nullptr || property->element == nullptr) return;
    // The block starts kNameArea bytes before the records. This fits only the setup above: a list
    // built by DDS_LocatorFilterSeq_to_presentation_sequence has its records at the start of their
    // own allocation and must not come here.
    ZUVOsapiHeap_freeArray(reinterpret_cast<char *>(property->element) - kNameArea);
    *property = PRESLocatorFilterQosPolicy{};
}

}  // extern "C"
