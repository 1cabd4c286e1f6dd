// The generic sequence, written once.  Ops<Seq, Traits> holds every
// operation; DDS_SEQUENCE_DEFINE* below turn it into the exported C
// functions of one instance.  Traits gives the element operations:
//
//   using Element = T;
//   static constexpr qolv::seq::Kind kind;      // Plain, String or Struct
//   static constexpr const char *typeName;      // heap type name of T
//   static constexpr const char *prepareText;   // failure text of prepare
//   static bool prepare(T *, const DDS_TypeAllocationParams_t &);
//   static bool copy(T *dst, const T *src);
//   static void release(T *, const DDS_TypeDeallocationParams_t &);
//   static bool equals(const T *, const T *);   // when equals is defined
//
// and DDS_SEQUENCE_DEFINE adds seqName, the instance's name, used for
// the names of the operations in log messages.
#ifndef DDS_C_INFRASTRUCTURE_SEQUENCE_IMPL_H
#define DDS_C_INFRASTRUCTURE_SEQUENCE_IMPL_H

#include <climits>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "dds_c/dds_c_sequence.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_inline_memory.h"
#include "infrastructure/sequence_shape.h"
#include "runtime/log_private.h"

namespace qolv::seq {

// Selects code paths in Ops at compile time. Plain elements are moved as raw bytes and need no
// release. String elements are pointers, each with a buffer of its own that a memory manager may
// hold. Struct elements are prepared, copied and released through their traits when the sequence
// manages its own buffer.
enum class Kind { Plain, String, Struct };

inline constexpr DDS_TypeAllocationParams_t kDefaultAllocationParams = {1, 0, 1};
// Used where elements are released without consulting the parameters of a sequence: in
// deleteBuffer and when copyWithManager clears a string of an owned target.
inline constexpr DDS_TypeDeallocationParams_t kDefaultDeallocationParams = {1, 1};

// Name of an operation of an instance ("DDS_LongSeq_set_maximum"), built
// only when a message is printed.
class MethodName {
public:
    // snprintf cuts a name that does not fit and still terminates it, so at most 127 characters
    // remain.
    MethodName(const char *seq, const char *op) { std::snprintf(text_, sizeof text_, "%s_%s", seq, op); }
    // The pointer refers to text_ inside this object, so it is valid only while the object lives.
    // A temporary in a log call lasts to the end of the full expression, which covers the call.
    operator const char *() const { return text_; }

private:
    char text_[128];
};

#define QOLV_SEQ_LOG(OP, TEMPLATE, ...) \
    DDSLog_exception(DDS_SUBMODULE_MASK_SEQUENCE, ::qolv::seq::MethodName(I::seqName, OP), TEMPLATE, ##__VA_ARGS__)

// A failed allocation of a byte size: the malloc message while the size
// fits its number, the allocation message with the whole size beyond.
#define QOLV_SEQ_LOG_ALLOCATION(OP, BYTES)                                                                 \
    do {                                                                                                   \
        const size_t qolvBytes = (BYTES);                                                                  \
        if (qolvBytes <= static_cast<size_t>(INT_MAX)) {                                                   \
            QOLV_SEQ_LOG(OP, ZUV_LOG_MALLOC_FAILURE_d, static_cast<int>(qolvBytes));                       \
        } else {                                                                                           \
            DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_SEQUENCE, ::qolv::seq::MethodName(I::seqName, OP), \
                                     ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "%llu bytes",                    \
                                     static_cast<unsigned long long>(qolvBytes));                          \
        }                                                                                                  \
    } while (0)

// Plain values: nothing to prepare or release, copy by assignment.
template <class T>
struct PlainTraits {
    using Element = T;
    // Lets Ops replace element loops with one memcpy or memmove, so T must be copyable as raw
    // bytes.
    static constexpr Kind kind = Kind::Plain;
    // Names the step in the message setMaximum logs when prepare fails; derived traits hide it
    // with their own text.
    static constexpr const char *prepareText = "initialize";
    // Leaves the element untouched, so slots beyond the copied ones hold no defined value after a
    // growth.
    static bool prepare(T *, const DDS_TypeAllocationParams_t &) { return true; }
    static bool copy(T *dst, const T *src) {
        *dst = *src;
        return true;
    }
    static void release(T *, const DDS_TypeDeallocationParams_t &) {}
    // Compares octets, not values: 0.0 and -0.0 differ, and so do structs whose padding differs.
    // PlainEqTraits replaces this where that matters.
    static bool equals(const T *a, const T *b) { return std::memcmp(a, b, sizeof(T)) == 0; }
};

// Plain values compared by an equality function of the element type.
template <class T, DDS_Boolean (*Equals)(const T *, const T *)>
struct PlainEqTraits : PlainTraits<T> {
    // Hides the octet comparison of the base. Ops calls I::equals by name at compile time, so no
    // virtual function is involved.
    static bool equals(const T *a, const T *b) { return Equals(a, b) != 0; }
};

// Struct elements whose operations take the element alone:
// Init(T*), Fini(T*), Copy(T*, const T*) returning a boolean or a pointer.
template <class T, auto Init, auto Fini, auto Copy, auto Equals = nullptr>
struct StructTraits {
    using Element = T;
    static constexpr Kind kind = Kind::Struct;
    static constexpr const char *prepareText = "initialize";
    // The conditional accepts either result form of Init: a nonzero boolean or a non-null pointer
    // counts as success.
    static bool prepare(T *e, const DDS_TypeAllocationParams_t &) { return Init(e) ? true : false; }
    static bool copy(T *dst, const T *src) { return Copy(dst, src) ? true : false; }
    // The result of Fini, if it has one, is ignored, so release cannot report a failure.
    static void release(T *e, const DDS_TypeDeallocationParams_t &) { Fini(e); }
    static bool equals(const T *a, const T *b) {
        // Tests the type of the template argument, so the call through Equals is not compiled when
        // nullptr was passed. The octet comparison then also covers padding and pointer values:
        // two structs with equal texts at different addresses are unequal.
        if constexpr (std::is_same_v<decltype(Equals), std::nullptr_t>) {
            return std::memcmp(a, b, sizeof(T)) == 0;
        } else {
            return Equals(a, b) ? true : false;
        }
    }
};

// Struct elements initialized and finalized with the sequence's element
// allocation and deallocation parameters.
template <class T, auto Init, auto Fini, auto Copy, auto Equals = nullptr>
struct StructParamsTraits : StructTraits<T, Init, Fini, Copy, Equals> {
    // Hides the text of the base so that the log names the function form that failed.
    static constexpr const char *prepareText = "initialize_w_params";
    // Hides the one-argument prepare of the base. That one would not compile with a two-argument
    // Init, but members of a template are instantiated only when used.
    static bool prepare(T *e, const DDS_TypeAllocationParams_t &p) { return Init(e, &p) ? true : false; }
    // Hands on the sequence's deallocation parameters, which must match those the element was
    // prepared with, or members may be left over or freed wrongly.
    static void release(T *e, const DDS_TypeDeallocationParams_t &p) { Fini(e, &p); }
};

// Struct elements in the extended form: (element, allocate pointers, true)
// and (element, delete pointers).
template <class T, auto Init, auto Fini, auto Copy, auto Equals = nullptr>
struct StructExTraits : StructTraits<T, Init, Fini, Copy, Equals> {
    static constexpr const char *prepareText = "initialize_ex";
    // Passes only the pointer member setting of the allocation parameters; the last argument is
    // constantly true.
    static bool prepare(T *e, const DDS_TypeAllocationParams_t &p) {
        return Init(e, p.allocate_pointer_members, DDS_BOOLEAN_TRUE) ? true : false;
    }
    // Passes only the pointer member setting, the counterpart of the one given to Init in prepare.
    static void release(T *e, const DDS_TypeDeallocationParams_t &p) { Fini(e, p.delete_pointer_members); }
};

template <class Seq, class I>
struct Ops {
    using Traits = I;
    using T = typename I::Element;

    // The other fields have no meaning until the marker matches, so it must be tested before they
    // are read.
    static bool isInitialized(const Seq *s) { return s->initialized_marker == DDS_SEQUENCE_INIT_MARKER; }

    // The qualified name reaches the function in the namespace; a plain setEmpty would find this
    // member and call itself without end.
    static void setEmpty(Seq *s) { ::qolv::seq::setEmpty(s); }

    // Lazy initialization: a record without the marker becomes an empty
    // owned sequence (whatever it held is discarded).
    static Seq *lazy(const Seq *cs) {
        // The const is cast away, so even the getters may write to the record on first use. A
        // record in read-only memory must therefore already carry the marker.
        Seq *s = const_cast<Seq *>(cs);
        if (!isInitialized(s)) {
            setEmpty(s);
        }
        return s;
    }

    // Element i as element access reads it (discontiguous first).
    static T *at(const Seq *s, DDS_UnsignedLong i) {
        // No bounds check: the callers compare i with length first. A discontiguous loan may hold
        // a null slot, which comes back as null.
        return s->discontiguous_buffer != nullptr ? s->discontiguous_buffer[i] : &s->contiguous_buffer[i];
    }

    // Element i as the element-wise copies read it (contiguous first).
    static T *copyAt(const Seq *s, DDS_UnsignedLong i) {
        // A loan clears the buffer it does not use, so both orders of lookup reach the same
        // element after loan().
        if (s->contiguous_buffer != nullptr) {
            return &s->contiguous_buffer[i];
        }
        // Null here means that the sequence has no buffer at all or that the slot itself is null;
        // the copies treat both as failure.
        return s->discontiguous_buffer != nullptr ? s->discontiguous_buffer[i] : nullptr;
    }

    // Starts from a null block, so the reallocation call makes a new one. The elements are not
    // prepared yet; setMaximum does that slot by slot. It is called with n above 0 only.
    static T *allocateArray(DDS_UnsignedLong n) {
        void *block = nullptr;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, static_cast<size_t>(n) * sizeof(T), -1, 0, 0,
                                                   "sequence buffer", ZUV_OSAPI_HEAP_KIND_ARRAY, I::typeName)) {
            return nullptr;
        }
        return static_cast<T *>(block);
    }

    // Plain elements hold nothing to release, so the loop is not even compiled for them.
    static void releaseSlots(T *buffer, DDS_UnsignedLong count, const DDS_TypeDeallocationParams_t &p) {
        if constexpr (I::kind != Kind::Plain) {
            for (DDS_UnsignedLong i = 0; i < count; ++i) {
                I::release(&buffer[i], p);
            }
        }
    }

    // The count is the number of prepared slots, which may be smaller than the number allocated;
    // the block itself is freed whole.
    static void freeArray(T *buffer, DDS_UnsignedLong count, const DDS_TypeDeallocationParams_t &p) {
        if (buffer == nullptr) {
            return;
        }
        releaseSlots(buffer, count, p);
        ZUVOsapiHeap_freeArray(buffer);
    }

    // ---- life cycle and sizes ----------------------------------------

    static DDS_Boolean initialize(Seq *s) {
        // Unlike the lazy path this overwrites the record even when it carries the marker. A
        // buffer it still owns would be lost, so finalize a used sequence first.
        if (s == nullptr) {
            QOLV_SEQ_LOG("initialize", DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        setEmpty(s);
        return DDS_BOOLEAN_TRUE;
    }

    // Freeing everything is the same as a maximum of 0. A loaned sequence is refused, so unloan
    // must come first; an empty owned one succeeds without work.
    static DDS_Boolean finalize(Seq *s) { return setMaximum(s, 0, "finalize"); }

    // Returns 0 for a null sequence as well as for an empty one; only the log tells them apart.
    static DDS_Long getMaximum(const Seq *s) {
        if (s == nullptr) {
            QOLV_SEQ_LOG("get_maximum", DDS_LOG_BAD_PARAMETER_s, "self");
            return 0;
        }
        return static_cast<DDS_Long>(lazy(s)->maximum);
    }

    static DDS_Long getLength(const Seq *s) {
        if (s == nullptr) {
            QOLV_SEQ_LOG("get_length", DDS_LOG_BAD_PARAMETER_s, "self");
            return 0;
        }
        return static_cast<DDS_Long>(lazy(s)->length);
    }

    // True for a record initialized just now by lazy, since an empty sequence counts as owned.
    static DDS_Boolean hasOwnership(const Seq *s) {
        if (s == nullptr) {
            QOLV_SEQ_LOG("has_ownership", DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        return lazy(s)->owned;
    }

    // Builds the new buffer completely before changing s: allocate, prepare each slot, copy the
    // kept elements. A failure on the way thus leaves buffer, length and maximum as they were. It
    // needs an owned buffer and 0 <= n <= absolute_maximum. The name in op appears in the
    // messages, so that finalize logs under its own name.
    static DDS_Boolean setMaximum(Seq *s, DDS_Long n, const char *op = "set_maximum") {
        if (s == nullptr) {
            QOLV_SEQ_LOG(op, DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        lazy(s);
        if (!s->element_allocation_params.allocate_memory) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "allocate_memory must be true");
            return DDS_BOOLEAN_FALSE;
        }
        if (n < 0) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "max size must be positive");
            return DDS_BOOLEAN_FALSE;
        }
        DDS_UnsignedLong newMax = static_cast<DDS_UnsignedLong>(n);
        if (newMax > s->absolute_maximum) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "new max cannot be larger than absolute maximum");
            return DDS_BOOLEAN_FALSE;
        }
        // Comes before the test for an unchanged size, so a loaned sequence is refused even when n
        // equals its maximum.
        if (!s->owned) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "buffer must not be loaned");
            return DDS_BOOLEAN_FALSE;
        }
        if (newMax == s->maximum) {
            return DDS_BOOLEAN_TRUE;
        }
        T *fresh = nullptr;
        // For 0 no block is allocated; fresh stays null and becomes the buffer of the empty
        // sequence.
        if (newMax > 0) {
            fresh = allocateArray(newMax);
            if (fresh == nullptr) {
                // The message depends on the size: 600,000,000 elements of 8 bytes are
                // 4,800,000,000 bytes, more than an int holds, so the long form is logged.
                QOLV_SEQ_LOG_ALLOCATION(op, static_cast<size_t>(newMax) * sizeof(T));
                return DDS_BOOLEAN_FALSE;
            }
            for (DDS_UnsignedLong i = 0; i < newMax; ++i) {
                if (!I::prepare(&fresh[i], s->element_allocation_params)) {
                    // Only slots 0 to i - 1 were prepared. If slot 2 fails, slots 0 and 1 are
                    // released and slot 2 is left alone.
                    freeArray(fresh, i, s->element_deallocation_params);
                    QOLV_SEQ_LOG(op, ZUV_LOG_ANY_FAILURE_s, I::prepareText);
                    return DDS_BOOLEAN_FALSE;
                }
            }
        }
        // Shrinking cuts the length: length 5 with a new maximum of 3 keeps 3 elements. Growing
        // keeps them all.
        DDS_UnsignedLong keep = s->length < newMax ? s->length : newMax;
        if constexpr (I::kind == Kind::Plain) {
            // With nothing to keep either pointer may be null, and memcpy does not allow null even
            // for 0 bytes.
            if (keep > 0) {
                std::memcpy(fresh, s->contiguous_buffer, keep * sizeof(T));
            }
        }
        // For Plain the loop starts at its end and does nothing, as memcpy has already moved the
        // elements.
        for (DDS_UnsignedLong i = (I::kind == Kind::Plain ? keep : 0); i < keep; ++i) {
            if (!I::copy(&fresh[i], &s->contiguous_buffer[i])) {
                // Every slot of the new buffer was prepared by now, copied or not, so all newMax
                // are released.
                freeArray(fresh, newMax, s->element_deallocation_params);
                QOLV_SEQ_LOG(op, ZUV_LOG_ANY_FAILURE_s, "copy contiguous buffer");
                return DDS_BOOLEAN_FALSE;
            }
        }
        // The old buffer is released only after s refers to the new one. All oldMax slots were
        // prepared, so all are released: growing from maximum 4 with length 3 copies 3 and
        // releases 4.
        T *old = s->contiguous_buffer;
        DDS_UnsignedLong oldMax = s->maximum;
        s->contiguous_buffer = fresh;
        s->maximum = newMax;
        s->length = keep;
        freeArray(old, oldMax, s->element_deallocation_params);
        return DDS_BOOLEAN_TRUE;
    }

    // Sets the upper limit that setMaximum, setLength and the loans check. It allocates nothing
    // and cannot drop below the current maximum.
    static DDS_Boolean setAbsoluteMaximum(Seq *s, DDS_Long bound) {
        if (s == nullptr) {
            QOLV_SEQ_LOG("set_absolute_maximum", DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        // A record without the marker has no usable maximum to compare with, so it is emptied and
        // takes the bound directly.
        if (!isInitialized(s)) {
            setEmpty(s);
        } else if (static_cast<DDS_UnsignedLong>(bound) < s->maximum) {
            QOLV_SEQ_LOG("set_absolute_maximum", ZUV_LOG_ASSERT_FAILURE_s,
                         "new absolute max cannot be smaller than max");
            return DDS_BOOLEAN_FALSE;
        }
        s->absolute_maximum = static_cast<DDS_UnsignedLong>(bound);
        return DDS_BOOLEAN_TRUE;
    }

    // Within the maximum only the number changes and no element is touched. After shrinking from 5
    // to 2 and growing back to 5, the old elements 2 to 4 are visible again. Beyond the maximum
    // the buffer grows to exactly n.
    static DDS_Boolean setLength(Seq *s, DDS_Long n) {
        if (s == nullptr) {
            QOLV_SEQ_LOG("set_length", DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        lazy(s);
        if (n < 0 || static_cast<DDS_UnsignedLong>(n) > s->absolute_maximum) {
            QOLV_SEQ_LOG("set_length", ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, n, static_cast<int>(s->absolute_maximum));
            return DDS_BOOLEAN_FALSE;
        }
        if (static_cast<DDS_UnsignedLong>(n) <= s->maximum) {
            s->length = static_cast<DDS_UnsignedLong>(n);
            return DDS_BOOLEAN_TRUE;
        }
        // ensureLength calls back into setLength once the maximum is n, which then takes the short
        // path above, so the recursion ends.
        return ensureLength(s, n, n);
    }

    // Grows to max, not just to length, so a caller can leave room for later. With maximum 4, a
    // request for length 5 and max 8 allocates 8 slots and sets length 5. When length already
    // fits, max is not applied and the buffer stays.
    static DDS_Boolean ensureLength(Seq *s, DDS_Long length, DDS_Long max) {
        if (length > max) {
            QOLV_SEQ_LOG("ensure_length", ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, length, max);
            return DDS_BOOLEAN_FALSE;
        }
        DDS_Long current = getMaximum(s);
        // A loaned sequence may pass here too, because changing the length within its maximum
        // allocates nothing.
        if (length <= current) {
            if (!setLength(s, length)) {
                QOLV_SEQ_LOG("ensure_length", DDS_LOG_SET_FAILURE_s, "length");
                return DDS_BOOLEAN_FALSE;
            }
            return DDS_BOOLEAN_TRUE;
        }
        // Checked before setMaximum so that the log states the actual reason, a buffer that
        // belongs to someone else.
        if (!hasOwnership(s)) {
            QOLV_SEQ_LOG("ensure_length", DDS_LOG_SEQUENCE_NOT_OWNER);
            return DDS_BOOLEAN_FALSE;
        }
        if (!setMaximum(s, max)) {
            QOLV_SEQ_LOG("ensure_length", ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, max, current);
            return DDS_BOOLEAN_FALSE;
        }
        if (!setLength(s, length)) {
            QOLV_SEQ_LOG("ensure_length", DDS_LOG_SET_FAILURE_s, "length");
            return DDS_BOOLEAN_FALSE;
        }
        return DDS_BOOLEAN_TRUE;
    }

    // ---- element access ------------------------------------------------

    static T get(const Seq *cs, DDS_Long i) {
        if (cs == nullptr) {
            QOLV_SEQ_LOG("get", DDS_LOG_BAD_PARAMETER_s, "self");
            return T{};
        }
        Seq *s = lazy(cs);
        if (i < 0 || static_cast<DDS_UnsignedLong>(i) >= s->length) {
            QOLV_SEQ_LOG("get", ZUV_LOG_ASSERT_FAILURE_s, "index out of bounds");
            // Element 0 stands in for the missing one; without storage
            // there is none, and a zero value is returned.
            if (s->maximum == 0) {
                return T{};
            }
            i = 0;
        }
        const T *e = at(s, static_cast<DDS_UnsignedLong>(i));
        // A null slot of a discontiguous loan gives a zero value.
        return e != nullptr ? *e : T{};
    }

    // Unlike get, an index out of range gives null and never element 0. The pointer refers into
    // the buffer of the sequence, so a later change of the maximum makes it invalid for an owned
    // sequence.
    static T *getReference(const Seq *cs, DDS_Long i) {
        if (cs == nullptr) {
            QOLV_SEQ_LOG("get_reference", DDS_LOG_BAD_PARAMETER_s, "self");
            return nullptr;
        }
        Seq *s = lazy(cs);
        if (i < 0 || static_cast<DDS_UnsignedLong>(i) >= s->length) {
            QOLV_SEQ_LOG("get_reference", ZUV_LOG_ASSERT_FAILURE_s, "index out of bounds");
            return nullptr;
        }
        return at(s, static_cast<DDS_UnsignedLong>(i));
    }

    // Null for an empty sequence and for a discontiguous loan. The name in op lets the two
    // exported variants log under their own names.
    static T *getContiguousBuffer(const Seq *s, const char *op) {
        if (s == nullptr) {
            QOLV_SEQ_LOG(op, DDS_LOG_BAD_PARAMETER_s, "self");
            return nullptr;
        }
        return lazy(s)->contiguous_buffer;
    }

    // Null unless a discontiguous buffer is on loan, so callers must be ready for null on an owned
    // sequence.
    static T **getDiscontiguousBuffer(const Seq *s, const char *op) {
        if (s == nullptr) {
            QOLV_SEQ_LOG(op, DDS_LOG_BAD_PARAMETER_s, "self");
            return nullptr;
        }
        return lazy(s)->discontiguous_buffer;
    }

    // ---- copies and equality ---------------------------------------------

    static Seq *copy(Seq *t, const Seq *src) {
        if (t == nullptr) {
            QOLV_SEQ_LOG("copy", DDS_LOG_BAD_PARAMETER_s, "self");
            return nullptr;
        }
        if (src == nullptr) {
            QOLV_SEQ_LOG("copy", DDS_LOG_BAD_PARAMETER_s, "src");
            return nullptr;
        }
        lazy(t);
        lazy(src);
        // The target takes the source's capacity, not only its length.
        if (t->maximum < src->length && !setMaximum(t, static_cast<DDS_Long>(src->maximum))) {
            return nullptr;
        }
        return copyNoAlloc(t, src) ? t : nullptr;
    }

    // Adds one check to copyNoAllocI: a loaned target that is too small is reported as not owned
    // rather than as lacking space.
    static DDS_Boolean copyNoAlloc(Seq *t, const Seq *src) {
        if (t == nullptr) {
            QOLV_SEQ_LOG("copy_no_alloc", DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        if (src == nullptr) {
            QOLV_SEQ_LOG("copy_no_alloc", DDS_LOG_BAD_PARAMETER_s, "src");
            return DDS_BOOLEAN_FALSE;
        }
        lazy(t);
        if (!t->owned && src->length > t->maximum) {
            QOLV_SEQ_LOG("copy_no_alloc", DDS_LOG_SEQUENCE_NOT_OWNER);
            return DDS_BOOLEAN_FALSE;
        }
        return copyNoAllocI(t, src);
    }

    // Copies into the slots the target already has. The length is set before the elements are
    // copied, so a failure midway leaves the new length with only part of the elements replaced.
    static DDS_Boolean copyNoAllocI(Seq *t, const Seq *src) {
        if (t == nullptr || src == nullptr) {
            QOLV_SEQ_LOG("copy_no_allocI", DDS_LOG_BAD_PARAMETER_s, t == nullptr ? "self" : "src");
            return DDS_BOOLEAN_FALSE;
        }
        lazy(t);
        // A source without the marker counts as empty and is not written to, unlike in copy.
        DDS_UnsignedLong n = isInitialized(src) ? src->length : 0;
        if (n > t->maximum) {
            QOLV_SEQ_LOG("copy_no_allocI", ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, static_cast<int>(n),
                         static_cast<int>(t->maximum));
            return DDS_BOOLEAN_FALSE;
        }
        // Cannot allocate, because n is within the maximum at this point; it only sets the length.
        if (!setLength(t, static_cast<DDS_Long>(n))) {
            QOLV_SEQ_LOG("copy_no_allocI", ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, static_cast<int>(n),
                         static_cast<int>(t->absolute_maximum));
            return DDS_BOOLEAN_FALSE;
        }
        // Two empty sequences may have no buffers at all, so this must come before the buffer
        // check.
        if (n == 0) {
            return DDS_BOOLEAN_TRUE;
        }
        if ((t->contiguous_buffer == nullptr && t->discontiguous_buffer == nullptr) ||
            (src->contiguous_buffer == nullptr && src->discontiguous_buffer == nullptr)) {
            QOLV_SEQ_LOG("copy_no_allocI", ZUV_LOG_ANY_FAILURE_s,
                         "Unexpected NULL discontiguous buffer in the sequence");
            return DDS_BOOLEAN_FALSE;
        }
        if constexpr (I::kind == Kind::Plain) {
            if (t->contiguous_buffer != nullptr && src->contiguous_buffer != nullptr) {
                // memmove rather than memcpy, because source and target may overlap or be the same
                // buffer.
                std::memmove(t->contiguous_buffer, src->contiguous_buffer, n * sizeof(T));
                return DDS_BOOLEAN_TRUE;
            }
        }
        // Reached for String and Struct elements, and for Plain ones when either side is a
        // discontiguous loan.
        for (DDS_UnsignedLong i = 0; i < n; ++i) {
            T *dst = copyAt(t, i);
            const T *from = copyAt(src, i);
            if (dst == nullptr || from == nullptr) {
                QOLV_SEQ_LOG("copy_no_allocI", ZUV_LOG_ANY_FAILURE_s,
                             "Unexpected NULL discontiguous buffer in the sequence");
                return DDS_BOOLEAN_FALSE;
            }
            // Skips an element copied onto itself, as when a sequence is copied to itself or both
            // sides lend the same element.
            if (dst != from && !I::copy(dst, from)) {
                return DDS_BOOLEAN_FALSE;
            }
        }
        return DDS_BOOLEAN_TRUE;
    }

    // Two null sequences are equal, and null never equals a real one. Capacity and ownership do
    // not count, only length and elements. The function is compiled only for instances that use
    // DDS_SEQUENCE_DEFINE_EQUALS, so other traits need no equals.
    static DDS_Boolean equals(const Seq *a, const Seq *b) {
        if (a == nullptr || b == nullptr) {
            return a == b ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        }
        lazy(a);
        lazy(b);
        if (a->length != b->length) {
            return DDS_BOOLEAN_FALSE;
        }
        for (DDS_UnsignedLong i = 0; i < a->length; ++i) {
            const T *x = at(a, i);
            const T *y = at(b, i);
            // Null slots of discontiguous loans are equal only to each other.
            if (x == nullptr || y == nullptr) {
                if (x != y) {
                    return DDS_BOOLEAN_FALSE;
                }
                continue;
            }
            if (!I::equals(x, y)) {
                return DDS_BOOLEAN_FALSE;
            }
        }
        return DDS_BOOLEAN_TRUE;
    }

    // ---- arrays ------------------------------------------------------------

    static DDS_Boolean fromArray(Seq *s, const T *array, DDS_Long count) {
        Seq temp = DDS_SEQUENCE_INITIALIZER;
        // The const is cast away only to fit the loan; as the source of a copy the array is just
        // read.
        if (!loan(&temp, const_cast<T *>(array), nullptr, count, count, "loan_contiguous")) {
            QOLV_SEQ_LOG("from_array", ZUV_LOG_ANY_FAILURE_s, "loan contiguous array");
            return DDS_BOOLEAN_FALSE;
        }
        DDS_Boolean ok = copy(s, &temp) != nullptr;
        if (!ok) {
            QOLV_SEQ_LOG("from_array", ZUV_LOG_ANY_FAILURE_s, "copy array sequence");
        }
        // Detaches the array from the temporary. The result of the copy stands even if this step
        // fails.
        if (!unloan(&temp)) {
            QOLV_SEQ_LOG("from_array", ZUV_LOG_ANY_FAILURE_s, "unloan contiguous array");
        }
        return ok;
    }

    // Lends the caller's array to a temporary and copies into it. The capacity becomes its
    // maximum, so a sequence longer than the array fails instead of writing past it. With length 4
    // and capacity 10, four elements are written and the rest stay as they were. Elements are
    // overwritten through I::copy, so struct elements must already be initialized.
    static DDS_Boolean toArray(const Seq *s, T *array, DDS_Long capacity) {
        Seq temp = DDS_SEQUENCE_INITIALIZER;
        if (!loan(&temp, array, nullptr, capacity, capacity, "loan_contiguous")) {
            QOLV_SEQ_LOG("to_array", DDS_LOG_SET_FAILURE_s, "loan contiguous array");
            return DDS_BOOLEAN_FALSE;
        }
        // Uses the form without allocation, since the target is the caller's memory and must not
        // be replaced.
        DDS_Boolean ok = s != nullptr && copyNoAllocI(&temp, s);
        if (!ok) {
            QOLV_SEQ_LOG("to_array", DDS_LOG_SET_FAILURE_s, "copying array sequence");
        }
        if (!unloan(&temp)) {
            QOLV_SEQ_LOG("to_array", DDS_LOG_SET_FAILURE_s, "unloan contiguous array");
        }
        return ok;
    }

    // ---- loans -------------------------------------------------------------

    // Lends either a contiguous buffer or an array of element pointers.
    static DDS_Boolean loan(Seq *s, T *contiguous, T **discontiguous, DDS_Long newLength, DDS_Long newMax,
                            const char *op, bool discontiguousLoan = false) {
        if (s == nullptr) {
            QOLV_SEQ_LOG(op, DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        // A maximum above 0 means that a buffer is in use, owned or lent, and replacing it would
        // lose it. The marker is tested first so that a fresh record is not judged by its
        // undefined maximum.
        if (isInitialized(s) && s->maximum != 0) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "max size must be 0");
            return DDS_BOOLEAN_FALSE;
        }
        lazy(s);
        if (newLength < 0 || newMax < 0) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "negative argument");
            return DDS_BOOLEAN_FALSE;
        }
        if (newLength > newMax) {
            QOLV_SEQ_LOG(op, ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, newLength, newMax);
            return DDS_BOOLEAN_FALSE;
        }
        // A null buffer is accepted with maximum 0, which records an empty loan.
        if (contiguous == nullptr && discontiguous == nullptr && newMax > 0) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "NULL buffer can't have non-zero maximum");
            return DDS_BOOLEAN_FALSE;
        }
        // Safe to cast, since negative values were refused above. All checks come before the first
        // change, so a refused loan leaves the buffers alone.
        if (static_cast<DDS_UnsignedLong>(newMax) > s->absolute_maximum) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "new max cannot be larger than absolute maximum");
            return DDS_BOOLEAN_FALSE;
        }
        // One loan at a time: the buffer of an earlier (empty) loan must not
        // stay behind, or elements would be read from it.
        s->discontiguous_buffer = discontiguousLoan ? discontiguous : nullptr;
        s->contiguous_buffer = discontiguousLoan ? nullptr : contiguous;
        s->length = static_cast<DDS_UnsignedLong>(newLength);
        s->maximum = static_cast<DDS_UnsignedLong>(newMax);
        // From here on setMaximum and finalize refuse the sequence until unloan, so the lender's
        // memory is never freed here.
        s->owned = DDS_BOOLEAN_FALSE;
        return DDS_BOOLEAN_TRUE;
    }

    static DDS_Boolean loanContiguous(Seq *s, T *buffer, DDS_Long newLength, DDS_Long newMax) {
        return loan(s, buffer, nullptr, newLength, newMax, "loan_contiguous");
    }

    // The flag decides which buffer is set, not the pointer, so an empty loan with a null pointer
    // array works as well.
    static DDS_Boolean loanDiscontiguous(Seq *s, T **buffer, DDS_Long newLength, DDS_Long newMax) {
        return loan(s, nullptr, buffer, newLength, newMax, "loan_discontiguous", true);
    }

    // Returns the sequence to the empty owned state. The lent memory is neither freed nor are its
    // elements released; that stays with the lender. The absolute maximum and the element
    // parameters are kept.
    static DDS_Boolean unloan(Seq *s) {
        if (s == nullptr) {
            QOLV_SEQ_LOG("unloan", DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        lazy(s);
        // Clearing an owned buffer here would lose the only reference to it.
        if (s->owned) {
            QOLV_SEQ_LOG("unloan", ZUV_LOG_ASSERT_FAILURE_s, "buffer must be loaned");
            return DDS_BOOLEAN_FALSE;
        }
        s->maximum = 0;
        s->length = 0;
        s->contiguous_buffer = nullptr;
        s->discontiguous_buffer = nullptr;
        s->owned = DDS_BOOLEAN_TRUE;
        return DDS_BOOLEAN_TRUE;
    }

    // ---- read tokens and element parameters ---------------------------------

    static void getReadToken(const Seq *s, void **token1, void **token2) {
        if (s == nullptr || token1 == nullptr || token2 == nullptr) {
            QOLV_SEQ_LOG("get_read_tokenI", DDS_LOG_GET_FAILURE_s, "token (NULL)");
            return;
        }
        lazy(s);
        *token1 = s->read_token1;
        *token2 = s->read_token2;
    }

    // Stores the pointers as they are; nothing in Ops follows or frees them.
    static void setReadToken(Seq *s, void *token1, void *token2) {
        if (s == nullptr) {
            QOLV_SEQ_LOG("set_read_tokenI", DDS_LOG_BAD_PARAMETER_s, "self");
            return;
        }
        lazy(s);
        s->read_token1 = token1;
        s->read_token2 = token2;
    }

    // A null sequence gives false without a log message. The record must already be initialized,
    // as no lazy step runs here.
    static DDS_Boolean getElementPointersAllocation(const Seq *s) {
        return s != nullptr ? s->element_allocation_params.allocate_pointer_members : DDS_BOOLEAN_FALSE;
    }

    static DDS_Boolean setElementPointersAllocation(Seq *s, DDS_Boolean allocate) {
        if (s == nullptr) {
            QOLV_SEQ_LOG("set_element_pointers_allocation", DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        // Existing slots were prepared under the old setting and would be released under the new
        // one, so a change is allowed only while there are none.
        if (s->maximum != 0) {
            QOLV_SEQ_LOG("set_element_pointers_allocation", ZUV_LOG_ASSERT_FAILURE_s,
                         "Pointers allocation policy can be configured only when the maximum size of "
                         "the sequence is 0");
            return DDS_BOOLEAN_FALSE;
        }
        // Allocation and deletion change together, so pointer members that get allocated are also
        // deleted, and ones that do not are left alone.
        s->element_allocation_params.allocate_pointer_members = allocate;
        s->element_deallocation_params.delete_pointer_members = allocate;
        return DDS_BOOLEAN_TRUE;
    }

    static void getElementAllocationParams(const Seq *s, DDS_TypeAllocationParams_t *params) {
        if (s == nullptr || params == nullptr) {
            QOLV_SEQ_LOG("get_element_allocation_params", DDS_LOG_BAD_PARAMETER_s, s == nullptr ? "self" : "params");
            return;
        }
        *params = s->element_allocation_params;
    }

    // Changes only the allocation side. A caller that alters the handling of pointer members must
    // set matching deallocation parameters separately; setElementPointersAllocation does both.
    static DDS_Boolean setElementAllocationParams(Seq *s, const DDS_TypeAllocationParams_t *params) {
        if (s == nullptr || params == nullptr) {
            QOLV_SEQ_LOG("set_element_allocation_params", DDS_LOG_BAD_PARAMETER_s, s == nullptr ? "self" : "params");
            return DDS_BOOLEAN_FALSE;
        }
        // The parameters apply when slots are prepared, so existing slots would not follow the
        // change.
        if (s->maximum != 0) {
            QOLV_SEQ_LOG("set_element_allocation_params", ZUV_LOG_ASSERT_FAILURE_s,
                         "Member allocation parameters can be configured only when the maximum size of "
                         "the sequence is 0");
            return DDS_BOOLEAN_FALSE;
        }
        s->element_allocation_params = *params;
        return DDS_BOOLEAN_TRUE;
    }

    static void getElementDeallocationParams(const Seq *s, DDS_TypeDeallocationParams_t *params) {
        if (s == nullptr || params == nullptr) {
            QOLV_SEQ_LOG("get_element_deallocation_params", DDS_LOG_BAD_PARAMETER_s, s == nullptr ? "self" : "params");
            return;
        }
        *params = s->element_deallocation_params;
    }

    // Allowed at any maximum, because the parameters are read only when slots are released. Slots
    // that already exist are then released with the new values.
    static DDS_Boolean setElementDeallocationParams(Seq *s, const DDS_TypeDeallocationParams_t *params) {
        if (s == nullptr || params == nullptr) {
            QOLV_SEQ_LOG("set_element_deallocation_params", DDS_LOG_BAD_PARAMETER_s, s == nullptr ? "self" : "params");
            return DDS_BOOLEAN_FALSE;
        }
        s->element_deallocation_params = *params;
        return DDS_BOOLEAN_TRUE;
    }

    // ---- buffers of memory managers ------------------------------------------

    static void releaseToManager(T *buffer, DDS_UnsignedLong count) {
        if constexpr (I::kind == Kind::String) {
            for (DDS_UnsignedLong i = 0; i < count; ++i) {
                REDAInlineMemBuffer_release(buffer[i]);
                buffer[i] = nullptr;
            }
        }
        REDAInlineMemBuffer_release(buffer);
    }

    // Frees a buffer that is no longer part of a sequence. For Plain and String elements,
    // fromManager must tell truly where it came from, since manager buffers and heap arrays are
    // released by different functions.
    static void deleteBuffer(T *buffer, DDS_UnsignedLong count, DDS_Boolean fromManager) {
        if (buffer == nullptr) {
            return;
        }
        if constexpr (I::kind != Kind::Struct) {
            if (fromManager) {
                releaseToManager(buffer, count);
                return;
            }
        }
        if constexpr (I::kind == Kind::String) {
            // The count must not exceed the number of slots in the buffer, because each one is
            // released and cleared before the array is freed.
            for (DDS_UnsignedLong i = 0; i < count; ++i) {
                I::release(&buffer[i], kDefaultDeallocationParams);
                buffer[i] = nullptr;
            }
            ZUVOsapiHeap_freeArray(buffer);
        } else {
            freeArray(buffer, I::kind == Kind::Plain ? 0 : count, kDefaultDeallocationParams);
        }
    }

    // Gives the sequence a manager buffer of n slots as a loan with length 0, so the heap
    // functions never free it. A maximum that already equals n is kept as it is. An owned sequence
    // with a maximum above 0 is refused through unloan; an empty owned one is accepted.
    static DDS_Boolean newBufferAndLoan(Seq *s, REDAInlineMemory *manager, DDS_Long n) {
        static constexpr const char *op = "new_buffer_and_loan_w_memory_manager";
        if (s == nullptr) {
            QOLV_SEQ_LOG(op, DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        lazy(s);
        if (n < 0) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "max size must be positive");
            return DDS_BOOLEAN_FALSE;
        }
        DDS_UnsignedLong newMax = static_cast<DDS_UnsignedLong>(n);
        if (newMax > s->absolute_maximum) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ASSERT_FAILURE_s, "new max cannot be larger than absolute maximum");
            return DDS_BOOLEAN_FALSE;
        }
        if (newMax == s->maximum) {
            return DDS_BOOLEAN_TRUE;
        }
        if (s->maximum != 0 && !unloan(s)) {
            QOLV_SEQ_LOG(op, ZUV_LOG_ANY_FAILURE_s, "unloan contiguous array");
            return DDS_BOOLEAN_FALSE;
        }
        T *buffer = nullptr;
        if (newMax >= 1) {
            size_t bytes = static_cast<size_t>(newMax) * sizeof(T);
            buffer = static_cast<T *>(REDAInlineMemory_reserveBufferI(manager, bytes, 1));
            if (buffer == nullptr) {
                QOLV_SEQ_LOG_ALLOCATION(op, bytes);
                return DDS_BOOLEAN_FALSE;
            }
            // The strings are allocated later, one by one. Null marks a slot that has none yet, so
            // that later steps do not take leftover memory for a pointer.
            if constexpr (I::kind == Kind::String) {
                for (DDS_UnsignedLong i = 0; i < newMax; ++i) {
                    buffer[i] = nullptr;
                }
            }
        }
        // The length starts at 0 and the caller raises it, as copyWithManager does with setLength.
        if (!loan(s, buffer, nullptr, 0, n, "loan_contiguous")) {
            // The loan did not take the buffer, so this is the last place that knows it.
            REDAInlineMemBuffer_release(buffer);
            QOLV_SEQ_LOG(op, ZUV_LOG_ANY_FAILURE_s, "loan contiguous buffer");
            return DDS_BOOLEAN_FALSE;
        }
        return DDS_BOOLEAN_TRUE;
    }

    // Copies with storage from the manager where the target is too small. Unlike copy, it sizes
    // the new buffer to the length of the source: length 3 and maximum 10 reserve 3 slots. A
    // target that is large enough keeps its buffer, owned or loaned. Returns the target, or null
    // on failure, possibly with part of the elements copied.
    static Seq *copyWithManager(Seq *t, REDAInlineMemory *manager, const Seq *src) {
        static constexpr const char *op = "copy_w_memory_manager";
        if (t == nullptr) {
            QOLV_SEQ_LOG(op, DDS_LOG_BAD_PARAMETER_s, "self");
            return nullptr;
        }
        if (src == nullptr) {
            QOLV_SEQ_LOG(op, DDS_LOG_BAD_PARAMETER_s, "src");
            return nullptr;
        }
        lazy(t);
        lazy(src);
        DDS_UnsignedLong n = src->length;
        if (t->maximum < n && !newBufferAndLoan(t, manager, static_cast<DDS_Long>(n))) {
            return nullptr;
        }
        // The maximum is at least n here, so this sets the length without allocating from the
        // heap.
        if (!setLength(t, static_cast<DDS_Long>(n))) {
            QOLV_SEQ_LOG(op, ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, static_cast<int>(n),
                         static_cast<int>(t->absolute_maximum));
            return nullptr;
        }
        for (DDS_UnsignedLong i = 0; i < n; ++i) {
            T *dst = copyAt(t, i);
            const T *from = copyAt(src, i);
            if (dst == nullptr || from == nullptr) {
                return nullptr;
            }
            // Only this branch uses I::copyWithManager, so only String traits used with
            // DDS_SEQUENCE_DEFINE_MEMORY_MANAGER have to provide it.
            if constexpr (I::kind == Kind::String) {
                if (t->owned) {
                    // An owned target holds heap strings, not buffers of
                    // the manager: copy them as heap strings.
                    if (*from == nullptr) {
                        I::release(dst, kDefaultDeallocationParams);
                        *dst = nullptr;
                    } else if (!I::copy(dst, from)) {
                        return nullptr;
                    }
                } else if (!I::copyWithManager(dst, manager, *from)) {
                    return nullptr;
                }
            } else {
                *dst = *from;
            }
        }
        return t;
    }

    // Ends the use of a buffer from newBufferAndLoan: detaches it and returns it to the manager.
    // It must not be used on a loan of other memory, because the buffer is released as a manager
    // buffer whatever its origin.
    static DDS_Boolean unloanAndFinalizeWithManager(Seq *s) {
        static constexpr const char *op = "unloan_and_finalize_w_memory_manager";
        if (s == nullptr) {
            QOLV_SEQ_LOG(op, DDS_LOG_BAD_PARAMETER_s, "self");
            return DDS_BOOLEAN_FALSE;
        }
        // Nothing to return is a success, so a second call does no harm.
        if (s->contiguous_buffer == nullptr) {
            return DDS_BOOLEAN_TRUE;
        }
        // An owned buffer comes from the heap and must go through finalize instead.
        if (!isInitialized(s) || s->owned) {
            QOLV_SEQ_LOG("unloan", ZUV_LOG_ASSERT_FAILURE_s, "buffer must be loaned");
            QOLV_SEQ_LOG(op, ZUV_LOG_ANY_FAILURE_s, "unloan contiguous array");
            return DDS_BOOLEAN_FALSE;
        }
        // Both values are saved first, because unloan clears them.
        T *buffer = s->contiguous_buffer;
        DDS_UnsignedLong oldMax = s->maximum;
        unloan(s);
        // Visits the maximum, not the length: with maximum 4 and length 2 all 4 slots are handled,
        // so strings left behind by an earlier, longer content are returned too.
        releaseToManager(buffer, oldMax);
        return DDS_BOOLEAN_TRUE;
    }
};

}  // namespace qolv::seq

// ---- instantiation -----------------------------------------------------------
// DDS_SEQUENCE_DEFINE(SEQ, TRAITS) defines the exported operations of SEQ
// with the element operations of TRAITS (one of the traits above, or an
// instance's own).  Use it once per sequence type, in one source file.

// Element traits NAME of a struct type T from its own operations (plain
// form): DDS_SEQUENCE_STRUCT_TRAITS(LocatorTraits, DDS_Locator_t,
// DDS_Locator_t_initialize, DDS_Locator_t_finalize, DDS_Locator_t_copy,
// DDS_Locator_t_equals).  Pass nullptr for EQUALS to compare octets.
#define DDS_SEQUENCE_STRUCT_TRAITS(NAME, T, INIT, FINI, COPY, EQUALS)      \
    struct NAME : ::qolv::seq::StructTraits<T, INIT, FINI, COPY, EQUALS> { \
        static constexpr const char *typeName = #T;                        \
    }

// Names the Ops of an instance. It relies on the SEQ##_SeqTraits struct, so DDS_SEQUENCE_DEFINE
// must come before the two macros below.
#define QOLV_SEQ_OPS(SEQ) ::qolv::seq::Ops<SEQ, SEQ##_SeqTraits>

// The traits struct adds seqName to TRAITS, which must supply typeName itself; PlainTraits and the
// struct templates do not have it. The exported functions only forward to Ops, so their behavior
// is changed there. A second expansion for the same SEQ in another source file would define the
// same C symbols twice.
#define DDS_SEQUENCE_DEFINE(SEQ, TRAITS)                                                                               \
    struct SEQ##_SeqTraits : TRAITS {                                                                                  \
        static constexpr const char *seqName = #SEQ;                                                                   \
    };                                                                                                                 \
    extern "C" {                                                                                                       \
    DDS_Boolean SEQ##_initialize(SEQ *self) { return QOLV_SEQ_OPS(SEQ)::initialize(self); }                            \
    DDS_Boolean SEQ##_finalize(SEQ *self) { return QOLV_SEQ_OPS(SEQ)::finalize(self); }                                \
    DDS_Long SEQ##_get_maximum(const SEQ *self) { return QOLV_SEQ_OPS(SEQ)::getMaximum(self); }                        \
    DDS_Boolean SEQ##_set_maximum(SEQ *self, DDS_Long new_max) {                                                       \
        return QOLV_SEQ_OPS(SEQ)::setMaximum(self, new_max);                                                           \
    }                                                                                                                  \
    DDS_Boolean SEQ##_set_absolute_maximum(SEQ *self, DDS_Long new_max) {                                              \
        return QOLV_SEQ_OPS(SEQ)::setAbsoluteMaximum(self, new_max);                                                   \
    }                                                                                                                  \
    DDS_Long SEQ##_get_length(const SEQ *self) { return QOLV_SEQ_OPS(SEQ)::getLength(self); }                          \
    DDS_Boolean SEQ##_set_length(SEQ *self, DDS_Long new_length) {                                                     \
        return QOLV_SEQ_OPS(SEQ)::setLength(self, new_length);                                                         \
    }                                                                                                                  \
    DDS_Boolean SEQ##_ensure_length(SEQ *self, DDS_Long length, DDS_Long max) {                                        \
        return QOLV_SEQ_OPS(SEQ)::ensureLength(self, length, max);                                                     \
    }                                                                                                                  \
    SEQ##_SeqTraits::Element SEQ##_get(const SEQ *self, DDS_Long i) { return QOLV_SEQ_OPS(SEQ)::get(self, i); }        \
    SEQ##_SeqTraits::Element *SEQ##_get_reference(const SEQ *self, DDS_Long i) {                                       \
        return QOLV_SEQ_OPS(SEQ)::getReference(self, i);                                                               \
    }                                                                                                                  \
    DDS_Boolean SEQ##_has_ownership(const SEQ *self) { return QOLV_SEQ_OPS(SEQ)::hasOwnership(self); }                 \
    SEQ *SEQ##_copy(SEQ *self, const SEQ *src) { return QOLV_SEQ_OPS(SEQ)::copy(self, src); }                          \
    DDS_Boolean SEQ##_copy_no_alloc(SEQ *self, const SEQ *src) { return QOLV_SEQ_OPS(SEQ)::copyNoAlloc(self, src); }   \
    DDS_Boolean SEQ##_copy_no_allocI(SEQ *self, const SEQ *src) { return QOLV_SEQ_OPS(SEQ)::copyNoAllocI(self, src); } \
    DDS_Boolean SEQ##_from_array(SEQ *self, const SEQ##_SeqTraits::Element array[], DDS_Long n) {                      \
        return QOLV_SEQ_OPS(SEQ)::fromArray(self, array, n);                                                           \
    }                                                                                                                  \
    DDS_Boolean SEQ##_to_array(const SEQ *self, SEQ##_SeqTraits::Element array[], DDS_Long n) {                        \
        return QOLV_SEQ_OPS(SEQ)::toArray(self, array, n);                                                             \
    }                                                                                                                  \
    DDS_Boolean SEQ##_loan_contiguous(SEQ *self, SEQ##_SeqTraits::Element *buffer, DDS_Long new_length,                \
                                      DDS_Long new_max) {                                                              \
        return QOLV_SEQ_OPS(SEQ)::loanContiguous(self, buffer, new_length, new_max);                                   \
    }                                                                                                                  \
    DDS_Boolean SEQ##_loan_discontiguous(SEQ *self, SEQ##_SeqTraits::Element **buffer, DDS_Long new_length,            \
                                         DDS_Long new_max) {                                                           \
        return QOLV_SEQ_OPS(SEQ)::loanDiscontiguous(self, buffer, new_length, new_max);                                \
    }                                                                                                                  \
    DDS_Boolean SEQ##_unloan(SEQ *self) { return QOLV_SEQ_OPS(SEQ)::unloan(self); }                                    \
    SEQ##_SeqTraits::Element *SEQ##_get_contiguous_buffer(const SEQ *self) {                                           \
        return QOLV_SEQ_OPS(SEQ)::getContiguousBuffer(self, "get_contiguous_buffer");                                  \
    }                                                                                                                  \
    SEQ##_SeqTraits::Element *SEQ##_get_contiguous_bufferI(const SEQ *self) {                                          \
        return QOLV_SEQ_OPS(SEQ)::getContiguousBuffer(self, "get_contiguous_bufferI");                                 \
    }                                                                                                                  \
    SEQ##_SeqTraits::Element **SEQ##_get_discontiguous_buffer(const SEQ *self) {                                       \
        return QOLV_SEQ_OPS(SEQ)::getDiscontiguousBuffer(self, "get_discontiguous_buffer");                            \
    }                                                                                                                  \
    SEQ##_SeqTraits::Element **SEQ##_get_discontiguous_bufferI(const SEQ *self) {                                      \
        return QOLV_SEQ_OPS(SEQ)::getDiscontiguousBuffer(self, "get_discontiguous_bufferI");                           \
    }                                                                                                                  \
    void SEQ##_get_read_tokenI(const SEQ *self, void **token1, void **token2) {                                        \
        QOLV_SEQ_OPS(SEQ)::getReadToken(self, token1, token2);                                                         \
    }                                                                                                                  \
    void SEQ##_set_read_tokenI(SEQ *self, void *token1, void *token2) {                                                \
        QOLV_SEQ_OPS(SEQ)::setReadToken(self, token1, token2);                                                         \
    }                                                                                                                  \
    DDS_Boolean SEQ##_get_element_pointers_allocation(const SEQ *self) {                                               \
        return QOLV_SEQ_OPS(SEQ)::getElementPointersAllocation(self);                                                  \
    }                                                                                                                  \
    DDS_Boolean SEQ##_set_element_pointers_allocation(SEQ *self, DDS_Boolean allocate) {                               \
        return QOLV_SEQ_OPS(SEQ)::setElementPointersAllocation(self, allocate);                                        \
    }                                                                                                                  \
    void SEQ##_get_element_allocation_params(const SEQ *self, DDS_TypeAllocationParams_t *params) {                    \
        QOLV_SEQ_OPS(SEQ)::getElementAllocationParams(self, params);                                                   \
    }                                                                                                                  \
    DDS_Boolean SEQ##_set_element_allocation_params(SEQ *self, const DDS_TypeAllocationParams_t *params) {             \
        return QOLV_SEQ_OPS(SEQ)::setElementAllocationParams(self, params);                                            \
    }                                                                                                                  \
    void SEQ##_get_element_deallocation_params(const SEQ *self, DDS_TypeDeallocationParams_t *params) {                \
        QOLV_SEQ_OPS(SEQ)::getElementDeallocationParams(self, params);                                                 \
    }                                                                                                                  \
    DDS_Boolean SEQ##_set_element_deallocation_params(SEQ *self, const DDS_TypeDeallocationParams_t *params) {         \
        return QOLV_SEQ_OPS(SEQ)::setElementDeallocationParams(self, params);                                          \
    }                                                                                                                  \
    void SEQ##_delete_bufferI(SEQ *, SEQ##_SeqTraits::Element *buffer, DDS_UnsignedLong count,                         \
                              DDS_Boolean from_memory_manager) {                                                       \
        QOLV_SEQ_OPS(SEQ)::deleteBuffer(buffer, count, from_memory_manager);                                           \
    }                                                                                                                  \
    }

// Kept apart from DDS_SEQUENCE_DEFINE because it instantiates Ops::equals and so requires an
// equals in the traits.
#define DDS_SEQUENCE_DEFINE_EQUALS(SEQ)                                      \
    extern "C" DDS_Boolean SEQ##_equals(const SEQ *left, const SEQ *right) { \
        return QOLV_SEQ_OPS(SEQ)::equals(left, right);                       \
    }

// Optional as well: it instantiates the operations that take a memory manager, and with String
// elements these need I::copyWithManager. A sequence filled through them is released with the
// unloan_and_finalize function, since finalize refuses a loaned buffer.
#define DDS_SEQUENCE_DEFINE_MEMORY_MANAGER(SEQ)                                                                      \
    extern "C" {                                                                                                     \
    DDS_Boolean SEQ##_new_buffer_and_loan_w_memory_manager(SEQ *self, REDAInlineMemory *manager, DDS_Long new_max) { \
        return QOLV_SEQ_OPS(SEQ)::newBufferAndLoan(self, manager, new_max);                                          \
    }                                                                                                                \
    SEQ *SEQ##_copy_w_memory_manager(SEQ *self, REDAInlineMemory *manager, const SEQ *src) {                         \
        return QOLV_SEQ_OPS(SEQ)::copyWithManager(self, manager, src);                                               \
    }                                                                                                                \
    DDS_Boolean SEQ##_unloan_and_finalize_w_memory_manager(SEQ *self) {                                              \
        return QOLV_SEQ_OPS(SEQ)::unloanAndFinalizeWithManager(self);                                                \
    }                                                                                                                \
    }

#endif
