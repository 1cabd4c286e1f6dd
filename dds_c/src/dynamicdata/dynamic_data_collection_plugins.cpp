// The member plug-ins of arrays and sequences: elements are addressed by
// id (index + 1), never by name; an array's elements always exist, a
// sequence's up to its length, and writing past the length grows it.
#include <algorithm>

#include "dynamicdata/dynamic_data2.h"

namespace {

// Fills the member plug-in tables through which a dynamic data object finds, describes, locates,
// reads and writes the elements of a collection, plus a table for objects without a type, whose
// entries log and fail. The array and sequence lookups share find and describe, with a Collection
// constant supplying the messages and the one switch in behaviour. A lookup fills the member info
// with a zero-based index, and locating turns that index into an address. Locating a sequence
// element may enlarge its buffer, but the length is raised by sequenceSet, after the write has
// succeeded.
struct Collection {
    const char *noun;    // "array" or "sequence"
    const char *byName;  // message for a name
    const char *zeroId;  // message for id 0
    // Decides whether capacity means the bound or the element count, and whether an element's
    // existence depends on the current length.
    bool isSequence;
};

const Collection kArray{"array", "A member of an array may not be referenced by name",
                        "Member IDs for an array must be greater than 0 ", false};
const Collection kSequence{"sequence", "A member of a sequence may not be referenced by name",
                           "Member IDs for sequences must be greater than 0 ", true};

// The exception code is dropped, so a caller learns of a failure from the returned pointer alone;
// describe turns null into DDS_RETCODE_NO_DATA.
const DDS_TypeCode *elementType(const DDS_TypeCode *collection) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return DDS_TypeCode_content_type(collection, &ex);
}

// The highest valid id, not the number of elements present: for a sequence DDS_TypeCode_length
// gives the bound, so a sequence bounded at 10 that holds three elements still has capacity 10.
DDS_UnsignedLong capacityOf(const DDS_TypeCode *type, bool isSequence) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return isSequence ? DDS_TypeCode_length(type, &ex) : DDS_TypeCode_element_count(type, &ex);
}

DDS_DynamicData2SequenceMember *recordOf(DDS_DynamicData2 *self) { return ddd::sequenceRecordOf(self); }

// An object without a sample counts as length 0, so describe and sequenceGet treat it as an empty
// sequence and never ask for a record.
DDS_UnsignedLong currentLength(DDS_DynamicData2 *self) {
    return self->_sample != nullptr ? DDS_DynamicData2SequenceMember_getLength(recordOf(self)) : 0;
}

// Tests the id against the capacity and not the length, so that a sequence element that does not
// exist yet can be found and then written. With bound 10 and three elements, id 7 gives index 6
// and succeeds, while id 11 gives index 10 and returns DDS_RETCODE_NO_DATA. By then info is partly
// filled, so its contents count only when the result is OK.
DDS_ReturnCode_t find(const Collection &c, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                      DDS_DynamicDataMemberId id) {
    const char *method = c.isSequence ? "DDS_DynamicData2SequencePlugin_findMemberInType"
                                      : "DDS_DynamicData2ArrayPlugin_findMemberInType";
    info->declaring_type = ddd::optimizedType(self);
    // Id 0 must be refused before the subtraction below, where it would wrap to the largest
    // unsigned index. A name is refused even when a valid id comes with it.
    if (name != nullptr || id == 0) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_ANY_s, "%s", name != nullptr ? c.byName : c.zeroId);
        return DDS_RETCODE_NO_DATA;
    }
    info->member_id = DDS_UnsignedLong(id);
    info->index_in_type = DDS_UnsignedLong(id) - 1;
    info->member_name = nullptr;
    return info->index_in_type < capacityOf(info->declaring_type, c.isSequence) ? DDS_RETCODE_OK : DDS_RETCODE_NO_DATA;
}

DDS_ReturnCode_t describe(const Collection &c, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info,
                          const char *name, DDS_DynamicDataMemberId id, const DDS_UnsignedLong *index) {
    const char *method =
        c.isSequence ? "DDS_DynamicData2SequencePlugin_getMemberInfo" : "DDS_DynamicData2ArrayPlugin_getMemberInfo";
    // A given index replaces whatever id was passed: index 4 becomes id 5, which find turns back
    // into index_in_type 4.
    if (index != nullptr) id = DDS_DynamicDataMemberId(*index + 1);
    DDS_ReturnCode_t rc = find(c, self, info, name, id);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_CANT_FIND_NAME_ID_IN_TYPE_sds, name != nullptr ? name : "NULL",
                         int(id), ddd::typeNameOrEmpty(ddd::optimizedType(self), c.noun));
        return rc;
    }
    info->member_type = elementType(info->declaring_type);
    if (info->member_type == nullptr) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_CANT_FIND_MEMBER_INDEX_ds, int(info->index_in_type),
                         ddd::typeNameOrEmpty(info->declaring_type, "NULL"));
        return DDS_RETCODE_NO_DATA;
    }
    info->member_kind = ddd::maskedKind(info->member_type);
    if (DDS_DynamicData2_getMemberElementInfo(self, info) != DDS_RETCODE_OK) {
        DDDLog_exception(method, DDS_LOG_GET_FAILURE_s, "element information");
        return DDS_RETCODE_ERROR;
    }
    // Being found and existing differ for a sequence: with bound 10 and length 3, ids 3 and 4 are
    // both found but only id 3 exists. clearNamed relies on this to leave absent elements alone.
    info->member_exists =
        !c.isSequence || info->member_id <= currentLength(self) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    info->is_optional = 0;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t locateElement(DDS_DynamicData2 *self, DDS_DynamicData2MemberLocation *location,
                               DDS_DynamicData2MemberAccess *access, const DDS_DynamicData2LocateFlags *flags,
                               char *slot) {
    // A text element's slot holds a reference to the characters, while other kinds are stored in
    // the slot itself, so the common code has to be told which of the two it is given.
    DDS_Boolean reference = ddd::isText(access->info.member_kind) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_DynamicData2_locateMemberCommon(self, location, access, slot, reference, flags);
}

// ---- arrays ------------------------------------------------------------------

DDS_ReturnCode_t arrayFind(void *, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                           DDS_DynamicDataMemberId id) {
    return find(kArray, self, info, name, id);
}

DDS_ReturnCode_t arrayInfo(void *, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                           DDS_DynamicDataMemberId id, const DDS_UnsignedLong *index) {
    return describe(kArray, self, info, name, id, index);
}

// The index is not checked again here, so access->info must come from a successful arrayInfo on
// the same object.
DDS_ReturnCode_t arrayLocate(const DDS_DynamicData2Selector *, DDS_DynamicData2 *self,
                             DDS_DynamicData2MemberLocation *location, DDS_DynamicData2MemberAccess *access,
                             const DDS_DynamicData2LocateFlags *flags) {
    if (self->_sample == nullptr) return DDS_RETCODE_PRECONDITION_NOT_MET;
    DDS_UnsignedLong stride = ddd::valueSizeOf(access->info.member_type);
    // Elements lie back to back from the start of the sample. The index is widened before the
    // multiplication because the product can pass 32 bits: index 300,000,000 with stride 16 is
    // 4,800,000,000 bytes.
    char *slot = static_cast<char *>(self->_sample) + size_t(access->info.index_in_type) * stride;
    return locateElement(self, location, access, flags, slot);
}

DDS_ReturnCode_t arrayGet(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                          DDS_DynamicData2MemberAccess *access, DDS_TCKind requested, DDS_Boolean loan,
                          const char *operation) {
    // The value is always passed as required, since an array has no absent elements; sequenceGet
    // has to work this out for each index.
    return DDS_DynamicData2_getPrimitiveCommon(selector, self, access, requested, DDS_BOOLEAN_TRUE, loan, operation);
}

DDS_ReturnCode_t commonSet(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                           DDS_DynamicData2MemberAccess *access, const char *operation) {
    return DDS_DynamicData2_setPrimitiveCommon(selector, self, access, operation);
}

// The result flag is left untouched, so a caller must look at the return code before reading it.
DDS_ReturnCode_t arrayIsKey(DDS_DynamicData2 *, DDS_Boolean *, const char *, DDS_DynamicDataMemberId) {
    DDDLog_exception("DDS_DynamicData2ArrayPlugin_isMemberKey", DDS_LOG_UNSUPPORTED_s, "for arrays");
    return DDS_RETCODE_UNSUPPORTED;
}

// Aliases are resolved on the collection and again on its element, so a typedef of a sequence of
// typedefs yields the underlying element type. The result is OK even when there is no element
// type, so callers have to test *type for null.
DDS_ReturnCode_t elementTypeOf(void *, const DDS_TypeCode **type, const DDS_TypeCode *in,
                               const DDS_DynamicData2MemberInfo *) {
    const DDS_TypeCode *element = elementType(ddd::resolved(in));
    *type = element != nullptr ? ddd::resolved(element) : nullptr;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t arrayCount(void *, DDS_DynamicData2 *self, DDS_UnsignedLong *count) {
    *count = capacityOf(ddd::optimizedType(self), false);
    return DDS_RETCODE_OK;
}

// ---- sequences -----------------------------------------------------------------

DDS_ReturnCode_t sequenceFind(void *, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                              DDS_DynamicDataMemberId id) {
    return find(kSequence, self, info, name, id);
}

DDS_ReturnCode_t sequenceInfo(void *, DDS_DynamicData2 *self, DDS_DynamicData2MemberInfo *info, const char *name,
                              DDS_DynamicDataMemberId id, const DDS_UnsignedLong *index) {
    return describe(kSequence, self, info, name, id, index);
}

// Room for a sequence that needs `wanted` elements: at least twice what
// it has (a sequence written element after element then moves each
// element a bounded number of times, and the manager, which keeps
// released buffers for reuse, holds a bounded multiple of the data),
// within the sequence's bound and the largest buffer.
DDS_UnsignedLong grownMaximum(const DDS_DynamicData2SequenceMember *record, DDS_UnsignedLong wanted,
                              DDS_UnsignedLong bound) {
    constexpr DDS_UnsignedLongLong kFirstRoom = 8;
    constexpr DDS_UnsignedLongLong kLargestBuffer = 0x7fffffff;
    // The doubling is done in 64 bits so that a large maximum cannot wrap. A maximum of 0 gives
    // room 8, and a maximum of 8 gives 16.
    DDS_UnsignedLongLong room = std::max<DDS_UnsignedLongLong>(2ull * record->maximum, kFirstRoom);
    // With bound 10, the 16 from doubling a maximum of 8 is cut to 10.
    room = std::min<DDS_UnsignedLongLong>(room, bound);
    // The limit is in bytes, so it is turned into elements: at 1,000 bytes each, at most
    // 2,147,483. The test for zero guards the division.
    if (record->elementSize != 0) room = std::min<DDS_UnsignedLongLong>(room, kLargestBuffer / record->elementSize);
    // The wanted count wins over the limits above, so the requested element fits the result: with
    // maximum 8 and index 49, room is 16 but 50 is returned.
    return DDS_UnsignedLong(std::max<DDS_UnsignedLongLong>(room, wanted));
}

// Grows the element buffer so that element i exists (new elements are
// initialized); the length is left to the write that follows.  With
// `exact`, to i + 1 elements (the caller knows the final length);
// otherwise geometrically.
DDS_ReturnCode_t reserveElement(DDS_DynamicData2 *self, DDS_DynamicData2SequenceMember *record, DDS_UnsignedLong i,
                                const DDS_TypeCode *element, bool exact = false) {
    // A buffer that is already large enough is left as it is, so reserving never shrinks a
    // sequence.
    if (i + 1 <= record->maximum) return DDS_RETCODE_OK;
    // This has to precede grownMaximum, which divides by the element size to limit the buffer.
    if (record->elementSize == 0) record->elementSize = ddd::valueSizeOf(element);
    DDS_UnsignedLong length = record->length;
    // If the maximum is 60 and 100 elements are needed, exact asks for 100 and geometric growth
    // for 120, provided the bound allows it.
    DDS_UnsignedLong maximum = exact ? i + 1 : grownMaximum(record, i + 1, capacityOf(ddd::optimizedType(self), true));
    DDS_ReturnCode_t rc =
        DDS_DynamicData2SequenceMember_ensureLength(record, ddd::optimizedType(self), ddd::programsOf(self),
                                                    &self->_memoryManager, length, maximum, DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception("DDS_DynamicData2SequencePlugin_locateMember", DDS_LOG_SEQUENCE_ENSURE_LENGTH_uu,
                         unsigned(length), unsigned(maximum));
    }
    return rc;
}

DDS_ReturnCode_t sequenceLocate(const DDS_DynamicData2Selector *, DDS_DynamicData2 *self,
                                DDS_DynamicData2MemberLocation *location, DDS_DynamicData2MemberAccess *access,
                                const DDS_DynamicData2LocateFlags *flags) {
    if (self->_sample == nullptr) return DDS_RETCODE_PRECONDITION_NOT_MET;
    DDS_DynamicData2SequenceMember *record = recordOf(self);
    DDS_UnsignedLong i = access->info.index_in_type;
    bool allocate = flags != nullptr && flags->allocate;
    // Without allocate, an index past the length is an ordinary outcome: the result is OK with a
    // null location, which DDS_DynamicData2_clear_memberI takes as nothing to clear.
    if (!allocate && i >= record->length) {
        *location = DDS_DynamicData2MemberLocation{nullptr, nullptr};
        return DDS_RETCODE_OK;
    }
    // Growing can move the elements, so the slot address is taken only afterwards. The length is
    // still the old one at this point.
    if (allocate) {
        DDS_ReturnCode_t rc = reserveElement(self, record, i, access->info.member_type);
        if (rc != DDS_RETCODE_OK) return rc;
    }
    auto *slot = static_cast<char *>(DDS_DynamicData2SequenceMember_getReference(record, self, i));
    if (slot == nullptr) return DDS_RETCODE_NO_DATA;
    return locateElement(self, location, access, flags, slot);
}

DDS_ReturnCode_t sequenceGet(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                             DDS_DynamicData2MemberAccess *access, DDS_TCKind requested, DDS_Boolean loan,
                             const char *operation) {
    // An index past the length is not refused here; it is passed on as a value that need not be
    // there.
    DDS_Boolean required = access->info.index_in_type < currentLength(self) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_DynamicData2_getPrimitiveCommon(selector, self, access, requested, required, loan, operation);
}

DDS_ReturnCode_t sequenceSet(const DDS_DynamicData2Selector *selector, DDS_DynamicData2 *self,
                             DDS_DynamicData2MemberAccess *access, const char *operation) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong bound = DDS_TypeCode_length(access->info.declaring_type, &ex);
    DDS_UnsignedLong i = access->info.index_in_type;
    // Checked before the write so that an index outside the bound never causes the buffer to grow.
    if (i >= bound) {
        DDDLog_exception("DDS_DynamicData2SequencePlugin_set", DDS_LOG_DYNAMICDATA2_ID_OUT_OF_RANGE_dsd, int(i),
                         ddd::typeNameOrEmpty(access->info.declaring_type, ""), int(bound));
        return DDS_RETCODE_NO_DATA;
    }
    DDS_ReturnCode_t rc = DDS_DynamicData2_setPrimitiveCommon(selector, self, access, operation);
    // Writing index 4 of a sequence of length 2 makes the length 5, so indexes 2 and 3 now count
    // as elements too. Overwriting an earlier element leaves the length alone, and so does a
    // failed write.
    if (rc == DDS_RETCODE_OK && recordOf(self)->length < i + 1) recordOf(self)->length = i + 1;
    return rc;
}

DDS_ReturnCode_t sequenceIsKey(DDS_DynamicData2 *, DDS_Boolean *, const char *, DDS_DynamicDataMemberId) {
    DDDLog_exception("DDS_DynamicData2SequencePlugin_isMemberKey", DDS_LOG_UNSUPPORTED_s, "for sequences");
    return DDS_RETCODE_UNSUPPORTED;
}

// Gives the number of elements present and not the bound, unlike arrayCount, where the two are the
// same.
DDS_ReturnCode_t sequenceCount(void *, DDS_DynamicData2 *self, DDS_UnsignedLong *count) {
    *count = currentLength(self);
    return DDS_RETCODE_OK;
}

// ---- no type --------------------------------------------------------------------

DDS_ReturnCode_t noType() {
    DDDLog_exception("DDS_DynamicData2NoTypePlugin", DDS_LOG_DYNAMICDATA2_NO_ASSOCIATED_TYPE);
    return DDS_RETCODE_PRECONDITION_NOT_MET;
}

// These wrappers give each slot of the table a function with the right signature, so calls through
// an object without a type fail with a logged error instead of going through a null pointer. None
// of them touches its output arguments.
DDS_ReturnCode_t noTypeGet(const DDS_DynamicData2Selector *, DDS_DynamicData2 *, DDS_DynamicData2MemberAccess *,
                           DDS_TCKind, DDS_Boolean, const char *) {
    return noType();
}
DDS_ReturnCode_t noTypeSet(const DDS_DynamicData2Selector *, DDS_DynamicData2 *, DDS_DynamicData2MemberAccess *,
                           const char *) {
    return noType();
}
DDS_ReturnCode_t noTypeInfo(void *, DDS_DynamicData2 *, DDS_DynamicData2MemberInfo *, const char *,
                            DDS_DynamicDataMemberId, const DDS_UnsignedLong *) {
    return noType();
}
DDS_ReturnCode_t noTypeLocate(const DDS_DynamicData2Selector *, DDS_DynamicData2 *, DDS_DynamicData2MemberLocation *,
                              DDS_DynamicData2MemberAccess *, const DDS_DynamicData2LocateFlags *) {
    return noType();
}
DDS_ReturnCode_t noTypeIsKey(DDS_DynamicData2 *, DDS_Boolean *, const char *, DDS_DynamicDataMemberId) {
    return noType();
}
DDS_ReturnCode_t noTypeFind(void *, DDS_DynamicData2 *, DDS_DynamicData2MemberInfo *, const char *,
                            DDS_DynamicDataMemberId) {
    return noType();
}
DDS_ReturnCode_t noTypeMemberType(void *, const DDS_TypeCode **, const DDS_TypeCode *,
                                  const DDS_DynamicData2MemberInfo *) {
    return noType();
}
DDS_ReturnCode_t noTypeCount(void *, DDS_DynamicData2 *, DDS_UnsignedLong *) { return noType(); }

}  // namespace

extern "C" {

// The initializer is positional, so the functions must stay in the order of the table's fields.
// Arrays can use the plain commonSet because they have no length to keep up to date.
void DDS_DynamicData2ArrayPlugin_initialize(struct DDS_DynamicData2MemberPlugin *table, DDS_UnsignedLong kind) {
    *table = DDS_DynamicData2MemberPlugin{kind,       arrayGet,  commonSet,     arrayInfo, arrayLocate,
                                          arrayIsKey, arrayFind, elementTypeOf, arrayCount};
}

void DDS_DynamicData2SequencePlugin_initialize(struct DDS_DynamicData2MemberPlugin *table, DDS_UnsignedLong kind) {
    *table = DDS_DynamicData2MemberPlugin{kind,          sequenceGet,  sequenceSet,   sequenceInfo, sequenceLocate,
                                          sequenceIsKey, sequenceFind, elementTypeOf, sequenceCount};
}

void DDS_DynamicData2NoTypePlugin_initialize(struct DDS_DynamicData2MemberPlugin *table) {
    *table = DDS_DynamicData2MemberPlugin{0,           noTypeGet,  noTypeSet,        noTypeInfo, noTypeLocate,
                                          noTypeIsKey, noTypeFind, noTypeMemberType, noTypeCount};
}

// Room for count elements of an object whose type is a sequence (at most
// its bound), reserved in one step: a reader that knows how many elements
// follow writes them without moving any.
DDS_ReturnCode_t DDS_DynamicData2_reserveSequenceElements(struct DDS_DynamicData2 *self, DDS_UnsignedLong count) {
    // The kind stored by the sequence table's initializer is what identifies a sequence here, so
    // this must run after the object has its plug-in.
    if (self == nullptr || self->_sample == nullptr || self->_memberPlugin.kind != DDS_TK_SEQUENCE) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    const DDS_TypeCode *type = ddd::optimizedType(self);
    // The count is cut to the bound without an error: 100 elements asked of a sequence bounded at
    // 10 reserve 10.
    count = std::min(count, capacityOf(type, true));
    // Zero has to leave here, because count - 1 below would wrap to the largest index.
    if (count == 0) return DDS_RETCODE_OK;
    // The last index stands for the whole range, since making element count - 1 exist makes the
    // earlier ones exist. The length stays as it was until elements are written.
    return reserveElement(self, recordOf(self), count - 1, elementType(type), true);
}

}  // extern "C"
