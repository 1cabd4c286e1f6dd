// Access callbacks through which the core's interpreter reaches sequence
// members (generic sequence records, embedded or held by pointer),
// optional array members and external array members of native samples.
#include <cstdint>
#include <cstring>

#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Gives the interpreter access to variable-sized members by offset and type code, without compiled
// knowledge of the element type. Any sequence record is treated as a DDS_ShortSeq, so element
// sizes, set-up and clean-up come from the type code. Reading hands out the current buffer;
// setting a count validates it, then builds or replaces the buffer through the create-or-trim
// function, which relies on the element initializer and on releaseSlots. Optional and external
// arrays share one helper that allocates on demand. The two const tables publish the callbacks,
// except the external array getter, which stands outside them.
#define SUBMODULE DDS_SUBMODULE_MASK_INTERPRETER

namespace {

// Largest buffer in bytes, 2147483647. Sizes above it are refused before allocation, so the cast
// of a byte count to int in the out-of-heap log cannot turn negative.
constexpr uint64_t kMaxBufferOctets = 0x7fffffffu;

// A member is held through a pointer exactly when a description is given,
// neither of its two low flag bits is set and its storage is zero.
bool isPointerMember(const ZUVXCdrMemberInfo *info) {
    return info != nullptr && (info->flags & 0x3u) == 0 && info->storage == 0;
}

// The kind field can carry other bits, so it is masked before it is compared with a DDS_TK_ value
// or used as an index into the primitive size table.
uint32_t kindOf(const DDS_TypeCode *tc) { return tc->kind & ZUV_CDR_TYPECODE_KIND_MASK; }

// Stride in bytes from one element to the next. A type with access information states its own
// sample size, and that wins over the kind. A kind of 24 or more without access information has no
// entry in the size table and yields 0.
uint32_t elementSize(const DDS_TypeCode *tc) {
    if (tc->sample_access_info != nullptr) return tc->sample_access_info->sampleSize;
    uint32_t k = kindOf(tc);
    // Strings are held as pointers to their characters.
    if (k == DDS_TK_STRING || k == DDS_TK_WSTRING) return uint32_t(sizeof(void *));
    return k < 24 ? ZUVXCdr_TCKind_g_primitiveSizes[k] : 0;
}

// For a pointer member the address returned is that of the pointer, not of a record, so callers
// must test isPointerMember before they read any field through it.
DDS_ShortSeq *memberRecord(void *sample, uint32_t offset) {
    return reinterpret_cast<DDS_ShortSeq *>(static_cast<char *>(sample) + offset);
}

// Finalizes the elements, frees the buffer and leaves the record empty but usable. It walks
// maximum rather than length, because creation initializes the slots up to maximum and those
// beyond length can own memory too: with maximum 10 and length 3, ten slots are finalized.
void releaseSlots(DDS_ShortSeq *seq, const DDS_TypeCode *element, uint32_t size, void *memctx) {
    char *buffer = reinterpret_cast<char *>(seq->contiguous_buffer);
    const ZUVXCdrTypePlugin *plugin = element->type_plugin;
    uint32_t k = kindOf(element);
    for (uint32_t i = 0; buffer != nullptr && i < seq->maximum; ++i) {
        char *slot = buffer + size_t(i) * size;
        bool ok = true;
        // The plugin's sample finalizer is preferred, then its member finalizer; strings are freed
        // here when the plugin offers neither.
        if (plugin != nullptr && plugin->finalizeSample != nullptr) {
            ok = plugin->finalizeSample(slot) != 0;
        } else if (plugin != nullptr && plugin->finalizeMember != nullptr) {
            ok = plugin->finalizeMember(slot, element, memctx, plugin->pluginData) != 0;
        } else if (k == DDS_TK_STRING) {
            char **s = reinterpret_cast<char **>(slot);
            DDS_String_free(*s);
            *s = nullptr;
        } else if (k == DDS_TK_WSTRING) {
            DDS_Wchar **s = reinterpret_cast<DDS_Wchar **>(slot);
            DDS_Wstring_free(*s);
            *s = nullptr;
        }
        // A failed element is logged and the loop goes on, so one failure does not keep the
        // remaining elements or the buffer from being released.
        if (!ok) {
            DDSLog_exception(SUBMODULE, "DDS_Sequence_create_or_trim_from_tc", ZUV_LOG_ANY_FAILURE_s,
                             "finalize sequence element");
        }
    }
    ZUVOsapiHeap_freeArray(seq->contiguous_buffer);
    seq->contiguous_buffer = nullptr;
    seq->maximum = 0;
    seq->length = 0;
}

// Array byte sizes are computed in 64 bits and refused above 2^31-1.
bool arrayOctets(const DDS_TypeCode *arrayTc, uint32_t *count, uint32_t *size, uint64_t *octets) {
    // Testing after each factor keeps the product within 64 bits, since n is at most 2^31-1 before
    // it is multiplied by a 32-bit dimension. Dimensions {65536, 65536} reach 4294967296 and are
    // refused at the second step, with *count not yet written.
    uint64_t n = 1;
    if (arrayTc->dimension_count > 1 && arrayTc->dimensions != nullptr) {
        for (uint32_t i = 0; i < arrayTc->dimension_count; ++i) {
            n *= arrayTc->dimensions[i];
            if (n > kMaxBufferOctets) return false;
        }
    } else {
        n = arrayTc->length;
    }
    *count = uint32_t(n);
    *size = arrayTc->content_type ? elementSize(arrayTc->content_type) : 0;
    *octets = n * *size;
    // Count and size are already stored here, so the caller can tell the causes apart: 1000000000
    // elements of 4 bytes fail with the count set, while a zero dimension fails with a count of 0.
    return n != 0 && *octets <= kMaxBufferOctets;
}

// A pointer already set in the sample is returned as it is; a null one gives nil unless allocate
// asks for a new array. The sample is written last, after allocation and initialization have
// succeeded, so a failure leaves the member null and the result nil.
ZUVXCdrMemberValue arrayValuePointer(ZUVXCdrMemberValue *result, void *sample, uint32_t offset, const DDS_TypeCode *tc,
                                     ZUVBoolean allocate, void *memctx, bool initialize, const char *method) {
    *result = ZUV_XCDR_MEMBER_VALUE_NIL;
    void **slot = reinterpret_cast<void **>(static_cast<char *>(sample) + offset);
    if (*slot != nullptr) {
        result->isNil = 0;
        result->value = *slot;
        return *result;
    }
    if (!allocate) return *result;
    uint32_t n = 0, size = 0;
    uint64_t octets = 0;
    if (tc == nullptr || !arrayOctets(tc, &n, &size, &octets)) {
        // n is still 0 when no usable element count was found, which includes a product that went
        // over the limit. A non-zero n means that the count was fine and the byte size was too
        // large.
        if (tc == nullptr || n == 0) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "array element count");
        } else {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "optional array");
        }
        return *result;
    }
    void *buffer = ZUVOsapiHeap_allocateStructureFunc(size_t(octets), "optional array");
    if (buffer == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "optional array");
        return *result;
    }
    // Allocation is switched on for the elements, so bounded strings in the new array get their
    // storage here.
    if (initialize && !DDS_initialize_array_elements_from_tc(buffer, tc->content_type, n, 1, memctx)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "optional array");
        ZUVOsapiHeap_freeStructure(buffer);
        return *result;
    }
    *slot = buffer;
    result->isNil = 0;
    result->value = buffer;
    return *result;
}

}  // namespace

extern "C" {

// The casts fit typed functions to the interpreter's generic signatures and switch off the
// compiler's check, so a change to a parameter list below must be matched to the callback type by
// hand.
const ZUVXCdrSampleAccessInfo DDS_g_sai_seq = {
    ZUV_XCDR_LANGUAGE_C,
    {0, 0, 0},
    uint32_t(sizeof(DDS_ShortSeq)),
    nullptr,
    nullptr,
    reinterpret_cast<ZUVXCdrGetMemberValuePointerFunction>(DDS_Sequence_get_member_value_pointer),
    reinterpret_cast<ZUVXCdrSetMemberElementCountFunction>(DDS_Sequence_set_member_element_count),
    nullptr,
    reinterpret_cast<ZUVXCdrFinalizeMemberFunction>(DDS_Sequence_finalize),
    nullptr};

// Optional arrays supply just the value getter, because creation on demand happens inside it
// through the allocate flag.
const ZUVXCdrSampleAccessInfo DDS_g_sai_opt_array = {
    ZUV_XCDR_LANGUAGE_C,
    {0, 0, 0},
    1u,
    nullptr,
    nullptr,
    reinterpret_cast<ZUVXCdrGetMemberValuePointerFunction>(DDS_get_optional_array_member_value_pointer),
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// Reports the elements without changing the sample. A null pointer member gives nil, and *count is
// then left unwritten; an empty embedded sequence is not nil and reports its length of 0.
ZUVXCdrMemberValue DDS_Sequence_get_member_value_pointer(ZUVXCdrMemberValue *result, void *sample,
                                                         DDS_UnsignedLong *count, DDS_UnsignedLong offset, void *,
                                                         const DDS_TypeCode *, const ZUVXCdrMemberInfo *info,
                                                         ZUVBoolean, void *) {
    *result = ZUVXCdrMemberValue{0, 0, nullptr, 0};
    DDS_ShortSeq *seq = memberRecord(sample, offset);
    if (isPointerMember(info)) {
        seq = *reinterpret_cast<DDS_ShortSeq **>(seq);
        if (seq == nullptr) {
            result->isNil = 1;
            return *result;
        }
    }
    if (count != nullptr) *count = seq->length;
    if (seq->contiguous_buffer != nullptr) {
        result->value = seq->contiguous_buffer;
    } else {
        // Without a contiguous buffer the elements are reached through an array of pointers, and
        // this flag tells the interpreter so. A sequence that has no buffer yet takes this branch
        // too.
        result->isPointerArray = 1;
        result->value = seq->discontiguous_buffer;
    }
    return *result;
}

// Gives a record a new buffer with initialized slots and length 0; a null record is first
// allocated on the heap. Old elements are released, not carried over. The caller sets the length
// afterwards.
DDS_ShortSeq *DDS_Sequence_create_or_trim_from_tc(DDS_ShortSeq *record, DDS_UnsignedLong bound,
                                                  const DDS_TypeCode *element, DDS_UnsignedLong count, ZUVBoolean exact,
                                                  void *memctx) {
    const char *const METHOD_NAME = "DDS_Sequence_create_or_trim_from_tc";
    uint32_t size = elementSize(element);
    DDS_ShortSeq *seq = record;
    if (seq != nullptr) {
        // Releasing first also resets buffer, maximum and length, so a failure further down leaves
        // the caller's record empty instead of pointing at freed memory.
        if (seq->maximum != 0) releaseSlots(seq, element, size, memctx);
    } else {
        if (!ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&seq), sizeof *seq, -1, 0, 0, METHOD_NAME,
                                                   ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct DDS_ShortSeq")) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d, int(sizeof *seq));
            return nullptr;
        }
        if (!DDS_ShortSeq_initialize(seq)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "sequence");
            ZUVOsapiHeap_freeStructure(seq);
            return nullptr;
        }
        // Set for a record made here; an existing record keeps the limit that it came with.
        seq->absolute_maximum = bound;
    }
    // With bound 100 and count 3 this gives 3 slots when exact is set and 100 when it is not.
    // Reserving the bound lets later counts fit without another allocation.
    uint32_t slots = exact ? count : bound;
    // Frees the record only if it was allocated in this call; a record that was passed in still
    // belongs to the caller.
    auto fail = [&]() -> DDS_ShortSeq * {
        if (record == nullptr) ZUVOsapiHeap_freeStructure(seq);
        return nullptr;
    };
    // No slots means no buffer: the record is valid with length 0, and zero bytes are never
    // requested from the heap.
    if (slots == 0) {
        seq->length = 0;
        return seq;
    }
    // The product is taken in 64 bits because 65536 slots of 65536 bytes would wrap to 0 in 32
    // bits and pass the limit test.
    uint64_t octets = uint64_t(slots) * size;
    if (octets > kMaxBufferOctets) return fail();
    void *buffer = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&buffer, size_t(octets), -1, 0, 0, METHOD_NAME,
                                               ZUV_OSAPI_HEAP_KIND_ARRAY, "unsigned char")) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, int(octets), 1);
        return fail();
    }
    // The buffer comes zero-filled: unbounded string slots start null.
    seq->contiguous_buffer = static_cast<DDS_Short *>(buffer);
    // maximum is set before the elements are initialized so that releaseSlots, on a failure,
    // covers the whole buffer; string slots that were not reached are still null.
    seq->maximum = slots;
    if (!DDS_initialize_array_elements_from_tc(buffer, element, slots, 1, memctx)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "sequence");
        releaseSlots(seq, element, size, memctx);
        return fail();
    }
    seq->length = 0;
    return seq;
}

// Prepares n elements in place by the first rule that fits: plugin initializer, string storage,
// zero fill. With allocate set, string slots are overwritten without being freed, so the buffer
// must not hold live strings.
DDS_Boolean DDS_initialize_array_elements_from_tc(void *buffer, const DDS_TypeCode *element, DDS_UnsignedLong n,
                                                  ZUVBoolean allocate, void *memctx) {
    const char *const METHOD_NAME = "DDS_initialize_array_elements_from_tc";
    if (n == 0) return DDS_BOOLEAN_TRUE;
    uint32_t size = elementSize(element);
    char *p = static_cast<char *>(buffer);
    const ZUVXCdrTypePlugin *plugin = element->type_plugin;
    if (plugin != nullptr && (plugin->initializeSample != nullptr || plugin->initializeMember != nullptr)) {
        for (uint32_t i = 0; i < n; ++i) {
            char *slot = p + size_t(i) * size;
            bool ok = plugin->initializeSample != nullptr
                          ? plugin->initializeSample(slot, allocate, allocate) != 0
                          : plugin->initializeMember(slot, element, nullptr, memctx, plugin->pluginData) != 0;
            if (!ok) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "sequence element");
                return DDS_BOOLEAN_FALSE;
            }
        }
        return DDS_BOOLEAN_TRUE;
    }
    // Reused slots may own strings. Leaving them alone keeps those pointers from being overwritten
    // and their memory from being lost.
    if (!allocate) return DDS_BOOLEAN_TRUE;
    uint32_t k = kindOf(element);
    if (k == DDS_TK_STRING || k == DDS_TK_WSTRING) {
        uint32_t bound = element->length;
        // An unbounded string has no length to reserve, so its slot stays as it is, which is null
        // in a zero-filled buffer.
        if (bound >= ZUVXCdrInterpreter_getUnboundedSize()) return DDS_BOOLEAN_TRUE;
        for (uint32_t i = 0; i < n; ++i) {
            void **slot = reinterpret_cast<void **>(p + size_t(i) * size);
            if (k == DDS_TK_STRING) {
                *slot = DDS_String_alloc(bound);
                if (*slot == nullptr) {
                    DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d, int(bound));
                    return DDS_BOOLEAN_FALSE;
                }
            } else {
                *slot = DDS_Wstring_alloc(bound);
                if (*slot == nullptr) {
                    DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, int(bound), 2);
                    return DDS_BOOLEAN_FALSE;
                }
            }
        }
        return DDS_BOOLEAN_TRUE;
    }
    uint64_t octets = uint64_t(n) * (k < 24 ? ZUVXCdr_TCKind_g_primitiveSizes[k] : size);
    if (octets > kMaxBufferOctets) return DDS_BOOLEAN_FALSE;
    std::memset(buffer, 0, size_t(octets));
    return DDS_BOOLEAN_TRUE;
}

// Makes a sequence member ready to take n elements and returns its contiguous buffer, with the
// length already set to n. Failure is assumed at the start and cleared at two exits: a sequence
// that was sized, and a null pointer member that the caller does not want created, which gives
// nil.
ZUVXCdrMemberValue DDS_Sequence_set_member_element_count(ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample,
                                                         DDS_UnsignedLong n, DDS_UnsignedLong offset,
                                                         const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *info,
                                                         ZUVBoolean allocateIfNil, ZUVBoolean exact,
                                                         ZUVBoolean initializeElements, void *memctx) {
    const char *const METHOD_NAME = "DDS_Sequence_set_member_element_count";
    *failure = 1;
    const DDS_TypeCode *element = tc->content_type;
    uint32_t bound = tc->length;
    // Leaves *failure at 1 and marks the result invalid. A null template skips the log, as for a
    // count that does not fit.
    auto invalid = [&](const ZUVLogMessageTemplate *tmpl) {
        if (tmpl != nullptr) DDSLog_exception(SUBMODULE, METHOD_NAME, tmpl, "sequence");
        *result = ZUV_XCDR_MEMBER_VALUE_INVALID;
        return *result;
    };
    // A count can come from received data: never beyond the bound.
    if (n > bound) return invalid(nullptr);
    DDS_ShortSeq *seq = memberRecord(sample, offset);
    bool sized = false;
    if (isPointerMember(info)) {
        DDS_ShortSeq **slot = reinterpret_cast<DDS_ShortSeq **>(seq);
        if (*slot == nullptr) {
            if (!allocateIfNil) {
                *failure = 0;
                *result = ZUV_XCDR_MEMBER_VALUE_NIL;
                return *result;
            }
            *slot = DDS_Sequence_create_or_trim_from_tc(nullptr, bound, element, n, exact, memctx);
            if (*slot == nullptr) return invalid(ZUV_LOG_CREATION_FAILURE_s);
            // A record just created already has its slots sized and initialized, so the block that
            // adjusts an existing buffer is skipped.
            sized = true;
        }
        seq = *slot;
    } else if (seq->initialized_marker != DDS_SEQUENCE_INIT_MARKER) {
        // Without the marker the record's fields cannot be relied on. Initialization has to come
        // before the create call, which reads maximum to decide whether there are old elements to
        // release.
        if (!DDS_ShortSeq_initialize(seq)) return invalid(ZUV_LOG_INIT_FAILURE_s);
        seq->absolute_maximum = bound;
        // An unbounded type cannot reserve its bound, so it is sized to n whatever exact says; a
        // bounded one reserves the bound unless exact is set.
        ZUVBoolean exactHere = bound < ZUVXCdrInterpreter_getUnboundedSize() ? exact : 1;
        if (DDS_Sequence_create_or_trim_from_tc(seq, bound, element, n, exactHere, memctx) == nullptr) {
            return invalid(ZUV_LOG_CREATION_FAILURE_s);
        }
    }
    if (!sized) {
        if (exact && seq->maximum != n) {
            if (DDS_Sequence_create_or_trim_from_tc(seq, bound, element, n, exact, memctx) == nullptr) {
                return invalid(ZUV_LOG_CREATION_FAILURE_s);
            }
        } else {
            // A buffer the sequence owns grows to hold n elements (the whole
            // bound when bounded), as for a fresh record; a lent one must
            // already hold them.
            bool tooSmall = n > seq->maximum || (n > 0 && seq->contiguous_buffer == nullptr);
            // An owned record with maximum 4, bound 100 and n 10 is rebuilt with 100 slots when
            // exact is off, and its old elements are released. absolute_maximum can be lower than
            // the bound and then limits growth as well.
            if (tooSmall && seq->owned && n <= seq->absolute_maximum) {
                ZUVBoolean exactHere = bound < ZUVXCdrInterpreter_getUnboundedSize() ? exact : 1;
                if (DDS_Sequence_create_or_trim_from_tc(seq, bound, element, n, exactHere, memctx) == nullptr) {
                    return invalid(ZUV_LOG_CREATION_FAILURE_s);
                }
                tooSmall = n > seq->maximum || (n > 0 && seq->contiguous_buffer == nullptr);
            }
            if (tooSmall) return invalid(nullptr);
            // Allocation is off because the slots are being reused: plugin initializers run again
            // on their elements, while other strings and primitives keep their former content
            // until it is overwritten.
            if (initializeElements &&
                !DDS_initialize_array_elements_from_tc(seq->contiguous_buffer, element, n, 0, memctx)) {
                return invalid(ZUV_LOG_INIT_FAILURE_s);
            }
        }
    }
    // Last guard before the length is published: a length above maximum would let readers run past
    // the end of the buffer.
    if (n > seq->maximum) return invalid(nullptr);
    seq->length = n;
    *failure = 0;
    *result = ZUV_XCDR_MEMBER_VALUE_NIL;
    result->isNil = 0;
    result->value = seq->contiguous_buffer;
    return *result;
}

// An embedded record stays in the sample and just its contents are finalized. A pointer member
// also loses its heap record, and its slot is nulled so that a second call finds nothing to free.
ZUVBoolean DDS_Sequence_finalize(void *sample, DDS_UnsignedLong offset, const ZUVXCdrMemberInfo *info, ZUVBoolean,
                                 void *) {
    DDS_ShortSeq *seq = memberRecord(sample, offset);
    if (!isPointerMember(info)) return DDS_ShortSeq_finalize(seq);
    DDS_ShortSeq **slot = reinterpret_cast<DDS_ShortSeq **>(seq);
    if (*slot == nullptr) return 1;
    DDS_ShortSeq_finalize(*slot);
    ZUVOsapiHeap_freeStructure(*slot);
    *slot = nullptr;
    return 1;
}

ZUVXCdrMemberValue DDS_get_optional_array_member_value_pointer(ZUVXCdrMemberValue *result, void *sample,
                                                               DDS_UnsignedLong *, DDS_UnsignedLong offset, void *,
                                                               const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *,
                                                               ZUVBoolean allocate, void *memctx) {
    // Passing true initializes the elements of a newly allocated array, unlike the external array
    // getter below.
    return arrayValuePointer(result, sample, offset, tc, allocate, memctx, true,
                             "DDS_get_optional_array_member_value_pointer");
}

ZUVXCdrMemberValue DDS_InterpreterSupport_get_external_array_value_pointer(ZUVXCdrMemberValue *result, void *sample,
                                                                           DDS_UnsignedLong *, DDS_UnsignedLong offset,
                                                                           void *, const DDS_TypeCode *tc,
                                                                           const ZUVXCdrMemberInfo *,
                                                                           ZUVBoolean allocate, void *memctx) {
    // Passing false leaves new elements as the allocator delivered them, so the code that fills
    // the array must write an element before reading it.
    return arrayValuePointer(result, sample, offset, tc, allocate, memctx, false,
                             "DDS_InterpreterSupport_get_external_array_value_pointer");
}

}  // extern "C"
