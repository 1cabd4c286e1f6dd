// The sequence record of a DynamicData sample: maximum, length, element
// size and a reference to the element buffer, whose elements lie one
// element size apart.  The buffer only grows; elements are copied in and
// out by the member plug-ins.
#include "dynamicdata/dynamic_data2.h"

namespace {

// Keeps the record of a sequence value and its element buffer, which lives in the sample's inline
// memory and is held by reference rather than by address. Growth goes through one function that
// reserves, initializes, copies and then swaps buffers. The bulk copies and the element lookup
// work on whatever buffer is there, so the record has to be grown before elements are written.
const char *const METHOD_ENSURE = "DDS_DynamicData2SequenceMember_ensureLength";
constexpr DDS_UnsignedLongLong kLargestBuffer = 0x7fffffff;

}  // namespace

extern "C" {

// A null record reads as an empty sequence, here and in the other getters.
DDS_UnsignedLong DDS_DynamicData2SequenceMember_getLength(const struct DDS_DynamicData2SequenceMember *s) {
    return s != nullptr ? s->length : 0;
}

DDS_UnsignedLong DDS_DynamicData2SequenceMember_getMaximum(const struct DDS_DynamicData2SequenceMember *s) {
    return s != nullptr ? s->maximum : 0;
}

DDS_UnsignedLong DDS_DynamicData2SequenceMember_getMemberSize(const struct DDS_DynamicData2SequenceMember *s) {
    return s != nullptr ? s->elementSize : 0;
}

void DDS_DynamicData2SequenceMember_setLength(struct DDS_DynamicData2SequenceMember *s, DDS_UnsignedLong length) {
    s->length = length;
}

// Changes the record alone. Growth trusts this number as the reserved capacity, so a value above
// the real buffer would make it skip a needed reservation.
void DDS_DynamicData2SequenceMember_setMaximum(struct DDS_DynamicData2SequenceMember *s, DDS_UnsignedLong maximum) {
    s->maximum = maximum;
}

void DDS_DynamicData2SequenceMember_setMemberSize(struct DDS_DynamicData2SequenceMember *s, DDS_UnsignedLong size) {
    s->elementSize = size;
}

void *DDS_DynamicData2SequenceMember_getBuffer(const struct DDS_DynamicData2SequenceMember *s,
                                               struct REDAInlineMemory *manager) {
    // Reference 0 means that no buffer has been reserved, which callers see as null.
    return s != nullptr && s->elements != 0 ? REDAInlineMemory_getBufferFromReference(manager, s->elements) : nullptr;
}

// The new buffer is filled (new elements initialized, old ones copied)
// before the old one is let go, so a failure leaves the record as it was.
DDS_ReturnCode_t DDS_DynamicData2SequenceMember_ensureLength(struct DDS_DynamicData2SequenceMember *s,
                                                             const DDS_TypeCode *seqType,
                                                             const struct ZUVXCdrInterpreterPrograms *program,
                                                             struct REDAInlineMemory **manager, DDS_UnsignedLong length,
                                                             DDS_UnsignedLong maximum, DDS_Boolean initialize) {
    (void)seqType;
    // Enough capacity means no allocation and no initialization: elements beyond the old length
    // keep whatever they last held. The length is not compared with the maximum, so the caller
    // must pass one that fits.
    if (s->maximum >= maximum) {
        s->length = length;
        return DDS_RETCODE_OK;
    }
    if (s->elementSize == 0) {
        DDDLog_exception(METHOD_ENSURE, ZUV_LOG_ASSERT_FAILURE_s, "sequence element size is 0");
        return DDS_RETCODE_ERROR;
    }
    // Widened before multiplying so that the limit test sees the true size: 0x08000000 elements of
    // 16 octets make 0x80000000 and are refused, one element fewer passes.
    DDS_UnsignedLongLong bytes = DDS_UnsignedLongLong(maximum) * s->elementSize;
    if (bytes > kLargestBuffer) {
        DDDLog_exception(METHOD_ENSURE, ZUV_LOG_ASSERT_FAILURE_s, "new max cannot be larger than INT32_MAX");
        return DDS_RETCODE_ERROR;
    }
    auto *fresh = static_cast<char *>(REDAInlineMemory_reserveBufferI(*manager, size_t(bytes), 1));
    if (fresh == nullptr) {
        DDDLog_exception(METHOD_ENSURE, DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds, int(bytes), "a sequence");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The setters can leave a length above the maximum; the smaller of the two keeps the copy
    // inside the old buffer.
    DDS_UnsignedLong kept = s->length < s->maximum ? s->length : s->maximum;
    // Initialization covers kept up to maximum, not just up to length, so later growth within the
    // capacity finds its elements ready. The first kept elements are left out because the copy
    // below fills them.
    if (initialize && program != nullptr) {
        ddd::InterpreterCall call(manager);
        if (!ZUVXCdrSampleInterpreter_initializeSequenceMembers(fresh, program, kept, maximum, &call.params)) {
            DDDLog_exception(METHOD_ENSURE, DDS_LOG_INITIALIZE_FAILURE_s, "new sequence members");
            REDAInlineMemBuffer_release(fresh);
            return DDS_RETCODE_ERROR;
        }
    }
    // Looked up only after the initializer, which was handed the manager's address, has finished
    // with it.
    void *old = DDS_DynamicData2SequenceMember_getBuffer(s, *manager);
    if (old != nullptr) {
        std::memcpy(fresh, old, size_t(kept) * s->elementSize);
        REDAInlineMemBuffer_release(old);
    }
    s->elements = REDAInlineMemory_getReferenceFromBuffer(*manager, fresh);
    s->maximum = maximum;
    s->length = length;
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_DynamicData2SequenceMember_set(struct DDS_DynamicData2SequenceMember *s,
                                               struct DDS_DynamicData2 *object,
                                               const struct DDS_DynamicData2MemberAccess *request) {
    if (request->length == 0) return DDS_BOOLEAN_TRUE;
    void *elements = DDS_DynamicData2SequenceMember_getBuffer(s, object->_memoryManager);
    if (elements == nullptr) return DDS_BOOLEAN_FALSE;
    // The request's length counts elements, not octets, and the buffer must already hold that
    // many.
    std::memcpy(elements, request->value, size_t(request->length) * s->elementSize);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_DynamicData2SequenceMember_get(const struct DDS_DynamicData2SequenceMember *s,
                                               struct DDS_DynamicData2 *object,
                                               const struct DDS_DynamicData2MemberAccess *request) {
    // Here size, not length, is the number of elements to copy out.
    if (request->size == 0) return DDS_BOOLEAN_TRUE;
    const void *elements = DDS_DynamicData2SequenceMember_getBuffer(s, object->_memoryManager);
    if (elements == nullptr) return DDS_BOOLEAN_FALSE;
    std::memcpy(request->value, elements, size_t(request->size) * s->elementSize);
    return DDS_BOOLEAN_TRUE;
}

void *DDS_DynamicData2SequenceMember_getReference(const struct DDS_DynamicData2SequenceMember *s,
                                                  struct DDS_DynamicData2 *object, DDS_UnsignedLong index) {
    const char *method = "DDS_DynamicData2SequenceMember_getReference";
    // Bounded by the maximum rather than the length, so a reserved slot can be filled before the
    // length covers it. With maximum 4 and element size 8, index 3 lies at offset 24 and index 4
    // is refused.
    if (index >= s->maximum) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_ID_OUT_OF_RANGE_dsd, int(index), "", int(s->maximum) - 1);
        return nullptr;
    }
    auto *elements = static_cast<char *>(DDS_DynamicData2SequenceMember_getBuffer(s, object->_memoryManager));
    if (elements == nullptr) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "sequence buffer");
        return nullptr;
    }
    return elements + size_t(index) * s->elementSize;
}

}  // extern "C"
