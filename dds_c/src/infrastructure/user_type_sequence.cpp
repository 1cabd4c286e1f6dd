// The sequence of a user type: the generic sequence record, whose element
// size and element operations come from the type's description instead of
// the compiler.
#include <cstring>

#include "dds_c/dds_c_user_type.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Manages a length, a maximum and a buffer that is either owned or on loan. Apart from initialize,
// the exported functions reach the record through layoutOf, which first turns a never-initialized
// record into an empty one. Changes of capacity go through set_maximum into resize, the one place
// that allocates a buffer, while the length moves only within the maximum. An owned buffer keeps
// its elements initialized up to the maximum, not just up to the length. A loan can enter only an
// owned sequence whose maximum is zero, and it has to be ended with unloan before finalize or a
// new maximum is accepted.
#define SUBMODULE DDS_SUBMODULE_MASK_SEQUENCE

namespace {

constexpr DDS_TypeAllocationParams_t kAllocationDefault = {1, 0, 1};
constexpr DDS_TypeDeallocationParams_t kDeallocationDefault = {1, 1};

// Every instance's record, elements seen as bytes.
struct Layout {
    // Callers' void pointers are cast to this struct, so its field order and types have to match
    // the sequence record they allocate. setEmpty fills it by position as well. At most one of the
    // two buffers is set.
    char *contiguous_buffer;
    char **discontiguous_buffer;
    void *read_token1;
    void *read_token2;
    DDS_UnsignedLong maximum;
    DDS_UnsignedLong length;
    DDS_UnsignedLong initialized_marker;
    DDS_Boolean owned;
    DDS_TypeAllocationParams_t element_allocation_params;
    DDS_UnsignedLong absolute_maximum;
    DDS_TypeDeallocationParams_t element_deallocation_params;
};

// Overwrites the fields without looking at the old ones, so a buffer still held by the record
// would lose its reference. The marker stored here stops layoutOf from resetting the record again.
void setEmpty(Layout *s) {
    *s = Layout{nullptr,
                nullptr,
                nullptr,
                nullptr,
                0,
                0,
                DDS_SEQUENCE_INIT_MARKER,
                DDS_BOOLEAN_TRUE,
                kAllocationDefault,
                DDS_SEQUENCE_ABSOLUTE_MAXIMUM_DEFAULT,
                kDeallocationDefault};
}

// The record, made an empty owned sequence when it was never initialized.
Layout *layoutOf(const void *seq) {
    // The const is cast away because even a query such as get_length may have to write the empty
    // state first. Null passes through, so callers test self before they use the result.
    auto *s = static_cast<Layout *>(const_cast<void *>(seq));
    if (s != nullptr && s->initialized_marker != DDS_SEQUENCE_INIT_MARKER) setEmpty(s);
    return s;
}

bool bad(const void *p, const char *name, const char *method) {
    if (p != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// Does no bounds check; callers keep i below the maximum. A discontiguous loan holds one pointer
// per element, otherwise the address is computed: with a type size of 24, element 2 starts 48
// bytes into the buffer.
char *elementAt(const DDS_UserType *type, const Layout *s, DDS_UnsignedLong i) {
    return s->discontiguous_buffer != nullptr ? s->discontiguous_buffer[i] : s->contiguous_buffer + i * type->size;
}

// Releases count initialized elements of an owned buffer, then the buffer.
void freeBuffer(DDS_UserType *type, char *buffer, DDS_UnsignedLong count, const DDS_TypeDeallocationParams_t &p) {
    if (buffer == nullptr) return;
    // count has to match the number of initialized elements: a smaller one would skip some, a
    // larger one would finalize memory that holds no element.
    for (DDS_UnsignedLong i = 0; i < count; ++i) DDS_UserType_finalize(type, buffer + i * type->size, &p);
    ZUVOsapiHeap_freeArray(buffer);
}

// A new owned buffer of n elements: the first kept ones moved from the
// old buffer, the others initialized.
bool resize(DDS_UserType *type, Layout *s, DDS_UnsignedLong n, const char *method) {
    char *buffer = nullptr;
    if (n > 0) {
        void *block = nullptr;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, size_t(n) * type->size, -1, 0, 0, "sequence buffer",
                                                   ZUV_OSAPI_HEAP_KIND_ARRAY, type->native_name)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "sequence buffer");
            return false;
        }
        buffer = static_cast<char *>(block);
    }
    // Counts up to the old maximum, not the length, because the spare elements are initialized
    // too. Going from 4 to 6 keeps 4 and initializes elements 4 and 5; going from 6 to 2 keeps 2
    // and later finalizes elements 2 to 5 of the old buffer.
    const DDS_UnsignedLong kept = n < s->maximum ? n : s->maximum;
    // A bytewise move: until one buffer is freed, both copies refer to the same inner data, so a
    // kept element must not be finalized in either. The guard also avoids a memcpy on null
    // buffers.
    if (kept > 0) std::memcpy(buffer, s->contiguous_buffer, size_t(kept) * type->size);
    for (DDS_UnsignedLong i = kept; i < n; ++i) {
        if (!DDS_UserType_initialize(type, buffer + i * type->size, &s->element_allocation_params)) {
            // Give back what was made; the kept elements stay the old buffer's.
            for (DDS_UnsignedLong j = kept; j < i; ++j) {
                DDS_UserType_finalize(type, buffer + j * type->size, &s->element_deallocation_params);
            }
            ZUVOsapiHeap_freeArray(buffer);
            DDSLog_exception(SUBMODULE, method, DDS_LOG_INITIALIZE_FAILURE_s, "element");
            return false;
        }
    }
    // No step from here on reports failure, so the old buffer is given up only now. Its kept
    // elements aren't finalized, as their contents live on in the new buffer.
    if (s->contiguous_buffer != nullptr) {
        for (DDS_UnsignedLong i = kept; i < s->maximum; ++i) {
            DDS_UserType_finalize(type, s->contiguous_buffer + i * type->size, &s->element_deallocation_params);
        }
        ZUVOsapiHeap_freeArray(s->contiguous_buffer);
    }
    s->contiguous_buffer = buffer;
    s->maximum = n;
    return true;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_UserTypeSeq_initialize(DDS_UserType *, void *self) {
    if (bad(self, "self", "DDS_UserTypeSeq_initialize")) return DDS_BOOLEAN_FALSE;
    setEmpty(static_cast<Layout *>(self));
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_UserTypeSeq_set_maximum(DDS_UserType *type, void *self, DDS_Long new_max) {
    static const char *const METHOD = "DDS_UserTypeSeq_set_maximum";
    if (bad(type, "type", METHOD) || bad(self, "self", METHOD)) return DDS_BOOLEAN_FALSE;
    Layout *s = layoutOf(self);
    // The sign is tested first because the conversion to unsigned would turn -1 into a huge value.
    // A maximum below the length is refused, so elements in use aren't dropped.
    if (new_max < 0 || DDS_UnsignedLong(new_max) < s->length || DDS_UnsignedLong(new_max) > s->absolute_maximum) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "new_max");
        return DDS_BOOLEAN_FALSE;
    }
    if (!s->owned) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_PRECONDITION_NOT_MET_s, "sequence has a loan");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_UnsignedLong(new_max) == s->maximum) return DDS_BOOLEAN_TRUE;
    return resize(type, s, DDS_UnsignedLong(new_max), METHOD) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// The length goes to zero first because set_maximum refuses a maximum below it; a maximum of zero
// then finalizes the elements and frees the buffer. The record remains an empty owned sequence
// that can be used again. A sequence on loan is refused.
DDS_Boolean DDS_UserTypeSeq_finalize(DDS_UserType *type, void *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    Layout *s = layoutOf(self);
    if (!s->owned) return DDS_BOOLEAN_FALSE;
    s->length = 0;
    return DDS_UserTypeSeq_set_maximum(type, self, 0);
}

DDS_Long DDS_UserTypeSeq_get_maximum(DDS_UserType *, const void *self) {
    return self != nullptr ? DDS_Long(layoutOf(self)->maximum) : 0;
}

DDS_Boolean DDS_UserTypeSeq_set_absolute_maximum(DDS_UserType *, void *self, DDS_Long new_max) {
    if (self == nullptr || new_max < 0 || DDS_UnsignedLong(new_max) < layoutOf(self)->maximum) {
        return DDS_BOOLEAN_FALSE;
    }
    layoutOf(self)->absolute_maximum = DDS_UnsignedLong(new_max);
    return DDS_BOOLEAN_TRUE;
}

DDS_Long DDS_UserTypeSeq_get_length(DDS_UserType *, const void *self) {
    return self != nullptr ? DDS_Long(layoutOf(self)->length) : 0;
}

// Touches no element: in an owned buffer, those beyond the old length are already initialized.
// After shrinking and growing again, the earlier values are therefore back in view.
DDS_Boolean DDS_UserTypeSeq_set_length(DDS_UserType *, void *self, DDS_Long new_length) {
    static const char *const METHOD = "DDS_UserTypeSeq_set_length";
    if (bad(self, "self", METHOD)) return DDS_BOOLEAN_FALSE;
    Layout *s = layoutOf(self);
    if (new_length < 0 || DDS_UnsignedLong(new_length) > s->maximum) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "new_length");
        return DDS_BOOLEAN_FALSE;
    }
    s->length = DDS_UnsignedLong(new_length);
    return DDS_BOOLEAN_TRUE;
}

// max matters only when the length doesn't fit yet. With a maximum of 4, length 3 and max 10 keep
// the buffer, while length 6 and max 10 reallocate to 10 elements and set the length to 6.
DDS_Boolean DDS_UserTypeSeq_ensure_length(DDS_UserType *type, void *self, DDS_Long length, DDS_Long max) {
    if (self == nullptr || length < 0 || max < length) return DDS_BOOLEAN_FALSE;
    if (DDS_UnsignedLong(length) > layoutOf(self)->maximum && !DDS_UserTypeSeq_set_maximum(type, self, max)) {
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_UserTypeSeq_set_length(type, self, length);
}

void *DDS_UserTypeSeq_get_reference(DDS_UserType *type, const void *self, DDS_Long i) {
    static const char *const METHOD = "DDS_UserTypeSeq_get_reference";
    if (bad(type, "type", METHOD) || bad(self, "self", METHOD)) return nullptr;
    const Layout *s = layoutOf(self);
    if (i < 0 || DDS_UnsignedLong(i) >= s->length) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "i");
        return nullptr;
    }
    return elementAt(type, s, DDS_UnsignedLong(i));
}

DDS_Boolean DDS_UserTypeSeq_has_ownership(DDS_UserType *, const void *self) {
    return self != nullptr ? layoutOf(self)->owned : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_UserTypeSeq_copy_no_alloc(DDS_UserType *type, void *self, const void *src) {
    if (type == nullptr || self == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    Layout *d = layoutOf(self);
    const Layout *s = layoutOf(src);
    // Checked before an element is written, so a destination that is too small stays as it was.
    // Nothing is allocated, so a loan can be the destination.
    if (s->length > d->maximum) return DDS_BOOLEAN_FALSE;
    for (DDS_UnsignedLong i = 0; i < s->length; ++i) {
        if (!DDS_UserType_copy(type, elementAt(type, d, i), elementAt(type, s, i))) return DDS_BOOLEAN_FALSE;
    }
    // Set last: after a failed element copy the old length remains, though earlier elements may
    // already hold new values.
    d->length = s->length;
    return DDS_BOOLEAN_TRUE;
}

void *DDS_UserTypeSeq_copy(DDS_UserType *type, void *self, const void *src) {
    if (type == nullptr || self == nullptr || src == nullptr) return nullptr;
    const DDS_UnsignedLong n = layoutOf(src)->length;
    Layout *d = layoutOf(self);
    // Grows to exactly the source length, and only when needed. A destination on loan, or with an
    // absolute maximum below n, fails here before its elements are touched.
    if (n > d->maximum && !DDS_UserTypeSeq_set_maximum(type, self, DDS_Long(n))) return nullptr;
    return DDS_UserTypeSeq_copy_no_alloc(type, self, src) ? self : nullptr;
}

DDS_Boolean DDS_UserTypeSeq_from_array(DDS_UserType *type, void *self, const void *array, DDS_Long length) {
    if (type == nullptr || self == nullptr || (array == nullptr && length > 0) || length < 0) return DDS_BOOLEAN_FALSE;
    // The length is set before the elements are copied, so a failed copy leaves the new length
    // with only part of the elements replaced.
    if (!DDS_UserTypeSeq_ensure_length(type, self, length, length)) return DDS_BOOLEAN_FALSE;
    const char *from = static_cast<const char *>(array);
    for (DDS_Long i = 0; i < length; ++i) {
        if (!DDS_UserType_copy(type, elementAt(type, layoutOf(self), DDS_UnsignedLong(i)), from + i * type->size)) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_UserTypeSeq_to_array(DDS_UserType *type, const void *self, void *array, DDS_Long length) {
    if (type == nullptr || self == nullptr || array == nullptr || length < 0) return DDS_BOOLEAN_FALSE;
    const Layout *s = layoutOf(self);
    if (DDS_UnsignedLong(length) > s->length) return DDS_BOOLEAN_FALSE;
    char *to = static_cast<char *>(array);
    for (DDS_Long i = 0; i < length; ++i) {
        if (!DDS_UserType_copy(type, to + i * type->size, elementAt(type, s, DDS_UnsignedLong(i)))) {
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// A loan only replaces an owned sequence with no buffer of its own.
DDS_Boolean DDS_UserTypeSeq_loan_contiguous(DDS_UserType *, void *self, void *buffer, DDS_Long new_length,
                                            DDS_Long new_max) {
    if (self == nullptr || buffer == nullptr || new_length < 0 || new_max < new_length) return DDS_BOOLEAN_FALSE;
    Layout *s = layoutOf(self);
    // An owned buffer would lose its reference if it were replaced, and a loan in place has to be
    // ended by unloan first. Setting the maximum to zero makes room.
    if (!s->owned || s->maximum != 0) return DDS_BOOLEAN_FALSE;
    s->contiguous_buffer = static_cast<char *>(buffer);
    s->discontiguous_buffer = nullptr;
    s->maximum = DDS_UnsignedLong(new_max);
    s->length = DDS_UnsignedLong(new_length);
    s->owned = DDS_BOOLEAN_FALSE;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_UserTypeSeq_loan_discontiguous(DDS_UserType *, void *self, void **buffer, DDS_Long new_length,
                                               DDS_Long new_max) {
    if (self == nullptr || (buffer == nullptr && new_max > 0) || new_length < 0 || new_max < new_length) {
        return DDS_BOOLEAN_FALSE;
    }
    Layout *s = layoutOf(self);
    if (!s->owned || s->maximum != 0) return DDS_BOOLEAN_FALSE;
    s->contiguous_buffer = nullptr;
    s->discontiguous_buffer = reinterpret_cast<char **>(buffer);
    s->maximum = DDS_UnsignedLong(new_max);
    s->length = DDS_UnsignedLong(new_length);
    s->owned = DDS_BOOLEAN_FALSE;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_UserTypeSeq_unloan(DDS_UserType *, void *self) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    Layout *s = layoutOf(self);
    // Clearing an owned sequence this way would leak its buffer. For a loan the pointers are just
    // dropped, with nothing finalized or freed, because the elements belong to the lender.
    if (s->owned) return DDS_BOOLEAN_FALSE;
    s->contiguous_buffer = nullptr;
    s->discontiguous_buffer = nullptr;
    s->maximum = 0;
    s->length = 0;
    s->owned = DDS_BOOLEAN_TRUE;
    return DDS_BOOLEAN_TRUE;
}

void *DDS_UserTypeSeq_get_contiguous_buffer(DDS_UserType *, const void *self) {
    return self != nullptr ? layoutOf(self)->contiguous_buffer : nullptr;
}

void **DDS_UserTypeSeq_get_discontiguous_buffer(DDS_UserType *, const void *self) {
    return self != nullptr ? reinterpret_cast<void **>(layoutOf(self)->discontiguous_buffer) : nullptr;
}

void DDS_UserTypeSeq_get_read_token(DDS_UserType *, const void *self, void **token1, void **token2) {
    const Layout *s = self != nullptr ? layoutOf(self) : nullptr;
    // Both outputs are optional, and without a sequence they are set to null.
    if (token1 != nullptr) *token1 = s != nullptr ? s->read_token1 : nullptr;
    if (token2 != nullptr) *token2 = s != nullptr ? s->read_token2 : nullptr;
}

void DDS_UserTypeSeq_set_read_token(DDS_UserType *, void *self, void *token1, void *token2) {
    if (self == nullptr) return;
    layoutOf(self)->read_token1 = token1;
    layoutOf(self)->read_token2 = token2;
}

DDS_Boolean DDS_UserTypeSeq_set_element_allocation_params(DDS_UserType *, void *self,
                                                          const DDS_TypeAllocationParams_t *params) {
    if (self == nullptr || params == nullptr) return DDS_BOOLEAN_FALSE;
    // Takes effect at the next resize; elements already initialized aren't changed.
    layoutOf(self)->element_allocation_params = *params;
    return DDS_BOOLEAN_TRUE;
}

void DDS_UserTypeSeq_get_element_allocation_params(DDS_UserType *, const void *self,
                                                   DDS_TypeAllocationParams_t *params) {
    if (self != nullptr && params != nullptr) *params = layoutOf(self)->element_allocation_params;
}

DDS_Boolean DDS_UserTypeSeq_set_element_deallocation_params(DDS_UserType *, void *self,
                                                            const DDS_TypeDeallocationParams_t *params) {
    if (self == nullptr || params == nullptr) return DDS_BOOLEAN_FALSE;
    // Applies to later finalizations, including those of elements initialized before this call.
    layoutOf(self)->element_deallocation_params = *params;
    return DDS_BOOLEAN_TRUE;
}

void DDS_UserTypeSeq_get_element_deallocation_params(DDS_UserType *, const void *self,
                                                     DDS_TypeDeallocationParams_t *params) {
    if (self != nullptr && params != nullptr) *params = layoutOf(self)->element_deallocation_params;
}

void DDS_UserTypeSeq_delete_buffer(DDS_UserType *type, void *self, void *buffer, DDS_UnsignedLong count) {
    if (type == nullptr) return;
    // self supplies only the params and its other fields stay as they are, so the buffer passed in
    // must not be one that the sequence still holds.
    const DDS_TypeDeallocationParams_t params =
        self != nullptr ? layoutOf(self)->element_deallocation_params : kDeallocationDefault;
    freeBuffer(type, static_cast<char *>(buffer), count, params);
}

}  // extern "C"
