// The member path every plug-in shares: finding a member's storage (and
// reserving it for an absent reference member), reading a value out with
// kind conversion, and writing one in, growing strings and sequences.
#include "dynamicdata/dynamic_data2.h"

namespace {

// The static helpers below log under the name of the public operation that calls them, so a
// message from readPrimitive or zeroMember points at the get as a whole.
const char *const METHOD_GET = "DDS_DynamicData2_getPrimitiveCommon";
const char *const METHOD_SET = "DDS_DynamicData2_setPrimitiveCommon";
// Plain lookup: with allocate unset, DDS_DynamicData2_locateMemberCommon reports an absent
// reference member as null storage and reserves nothing.
const DDS_DynamicData2LocateFlags kNoFlags{0, 0, 0};

bool sameKind(DDS_TCKind a, DDS_TCKind b) { return a == b; }

// Counts characters, not bytes, and includes the terminator: "abc" gives 4 for both narrow and
// wide text. Null storage gives 0, which differs from a stored empty string, whose result is 1.
DDS_UnsignedLong textLength(DDS_TCKind kind, const void *storage) {
    if (storage == nullptr) return 0;
    if (kind == DDS_TK_STRING) return DDS_UnsignedLong(std::strlen(static_cast<const char *>(storage)) + 1);
    return DDS_Wstring_length(static_cast<const DDS_Wchar *>(storage)) + 1;
}

// What a member needs now: characters with the terminator, elements.
void measure(DDS_DynamicData2MemberAccess *access, const void *storage, bool required) {
    // The unit of access->size depends on the kind, and the copying code further down has to use
    // the same unit. A primitive matches none of the branches, so its size stays as it was when
    // the member was located.
    DDS_TCKind kind = access->info.member_kind;
    if (ddd::isText(kind)) {
        // A required string never written reads as the empty string.
        access->size = storage == nullptr && required ? 1 : textLength(kind, storage);
    } else if (kind == DDS_TK_SEQUENCE) {
        // The count comes from the record in the sample. A required sequence that has no storage
        // reaches this call with a null record.
        access->size =
            DDS_DynamicData2SequenceMember_getLength(static_cast<const DDS_DynamicData2SequenceMember *>(storage));
    } else if (kind == DDS_TK_ARRAY) {
        // An array's count is fixed by its type, so it is the same whether or not the member has
        // storage.
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        access->size = DDS_TypeCode_element_count(access->info.member_type, &ex);
    }
}

// Runs when the caller passed no output buffer for a text member. The new buffer is handed over
// through access->value and nothing here frees it again, so it belongs to the caller once the read
// succeeds.
DDS_ReturnCode_t allocateText(DDS_DynamicData2MemberAccess *access) {
    // The allocators add room for the terminator themselves, so it is taken off here: "abc" has
    // size 4 and asks for 3. The test for 0 keeps the unsigned subtraction from wrapping round.
    DDS_UnsignedLong characters = access->size > 0 ? DDS_UnsignedLong(access->size - 1) : 0;
    void *text = access->info.member_kind == DDS_TK_STRING ? static_cast<void *>(DDS_String_alloc(characters))
                                                           : static_cast<void *>(DDS_Wstring_alloc(characters));
    if (text == nullptr) {
        DDDLog_exception("DDS_DynamicData2_ensureOutputMemberSize", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRING_d,
                         int(access->length));
        DDDLog_exception(METHOD_GET, ZUV_LOG_ANY_FAILURE_s, "ensure member size");
        return DDS_RETCODE_ERROR;
    }
    access->value = text;
    return DDS_RETCODE_OK;
}

// The value a member never written reads as.
DDS_ReturnCode_t zeroMember(const DDS_DynamicData2MemberAccess *access) {
    void *out = access->value;
    DDS_TCKind kind = access->info.member_kind;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    switch (kind) {
        // An enumeration reads as the ordinal of its first enumerator, which need not be 0, so
        // clearing the bytes would not do.
        case DDS_TK_ENUM:
            ddd::store(out, DDS_TypeCode_member_ordinal(access->info.member_type, 0, &ex));
            return DDS_RETCODE_OK;
        // A sequence without storage has no elements to hand out, so the caller's buffer is left
        // as it was.
        case DDS_TK_SEQUENCE: return DDS_RETCODE_OK;
        // For text only the terminator is written: two bytes for a wide string, one for a narrow
        // string. That matches the size of 1 character that measure gives a required string
        // without storage.
        case DDS_TK_WSTRING: ddd::store<uint16_t>(out, 0); return DDS_RETCODE_OK;
        case DDS_TK_STRING: ddd::store<uint8_t>(out, 0); return DDS_RETCODE_OK;
        default: break;
    }
    // A kind without a primitive size is refused, because returning OK with the output untouched
    // would pass stale bytes off as a value.
    DDS_UnsignedLong size = ddd::primitiveSize(kind);
    if (size == 0) {
        DDDLog_exception(METHOD_GET, DDS_LOG_DYNAMICDATA_TYPE_NOT_SUPPORTED_s,
                         DDS_TypeCodeSupport2_stringifyTypeKind(kind));
        DDDLog_exception(METHOD_GET, ZUV_LOG_ANY_FAILURE_s, "zero member");
        return DDS_RETCODE_ERROR;
    }
    std::memset(out, 0, size);
    return DDS_RETCODE_OK;
}

// Copies the bytes when the stored and requested kinds agree and converts otherwise. Both
// access->size and access->length are byte counts here.
DDS_ReturnCode_t readPrimitive(DDS_DynamicData2MemberAccess *access, void *storage, DDS_TCKind requested,
                               DDS_Boolean loan) {
    // A plain read has already passed the same comparison in DDS_DynamicData2_getPrimitiveCommon.
    // A loan skips that one, so for loans this is the check that counts.
    if (access->length < access->size) {
        DDDLog_exception(METHOD_GET, DDS_LOG_SET_FAILURE_s, "provided output variable has insufficient length");
        return DDS_RETCODE_ERROR;
    }
    DDS_TCKind kind = access->info.member_kind;
    if (sameKind(kind, requested)) {
        // With equal kinds the two sizes must match exactly, because the memcpy below uses the
        // output length as its byte count and a longer output would read past the member. A
        // conversion may have a wider output: a 4-byte member read into 8 bytes passes the check
        // above and goes on to copyPrimitive.
        if (access->length != access->size) {
            DDDLog_exceptionTemplate(METHOD_GET, ZUV_LOG_ANY_s, "%s", "Primitive size mismatch");
            return DDS_RETCODE_ERROR;
        }
        if (loan) {
            DDDLog_warnTemplate(METHOD_GET, ZUV_LOG_ANY_s, "%s", "loaning primitives has not been tested");
            // A loan hands out the address of the member inside the sample, so it is valid only as
            // long as that storage stays in place.
            access->value = storage;
        } else {
            std::memcpy(access->value, storage, size_t(access->length));
        }
        return DDS_RETCODE_OK;
    }
    // A converted value exists nowhere in the sample, so there is no address to lend.
    if (loan) {
        DDDLog_exceptionTemplate(METHOD_GET, ZUV_LOG_ANY_s, "%s", "loaning not possible when casting");
        return DDS_RETCODE_ERROR;
    }
    // The output kind comes before the stored kind, in the same order as the two pointers.
    // Swapping them would convert in the wrong direction.
    if (!DDS_TypeCodeSupport2_copyPrimitive(access->value, storage, requested, kind)) {
        DDDLog_exceptionTemplate(METHOD_GET, ZUV_LOG_ANY_s, "%s", "cast to primitive failed");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Expects non-null storage and a size already set by measure; absent members are dealt with before
// this call.
DDS_ReturnCode_t readStored(DDS_DynamicData2 *self, DDS_DynamicData2MemberAccess *access, void *storage,
                            DDS_TCKind requested, DDS_Boolean loan) {
    switch (access->info.member_kind) {
        case DDS_TK_STRING:
        case DDS_TK_WSTRING:
            if (loan) {
                access->value = storage;
            } else {
                // The size counts characters, so wide text is doubled to get bytes: "abc" has size
                // 4 and copies 8. The terminator is part of the size and is therefore copied too.
                size_t unit = access->info.member_kind == DDS_TK_STRING ? 1 : 2;
                std::memcpy(access->value, storage, size_t(access->size) * unit);
            }
            return DDS_RETCODE_OK;
        case DDS_TK_SEQUENCE:
            if (loan) {
                DDDLog_exception(METHOD_GET, ZUV_LOG_ANY_FAILURE_s, "loaning a sequence is not yet supported");
                return DDS_RETCODE_ERROR;
            }
            if (!DDS_DynamicData2SequenceMember_get(static_cast<DDS_DynamicData2SequenceMember *>(storage), self,
                                                    access)) {
                DDDLog_exception(METHOD_GET, DDS_LOG_SET_FAILURE_s, "sequence in Dynamic Data buffer");
                return DDS_RETCODE_ERROR;
            }
            return DDS_RETCODE_OK;
        case DDS_TK_ARRAY:
            if (loan) {
                DDDLog_warnTemplate(METHOD_GET, ZUV_LOG_ANY_s, "%s", "loaning arrays has not been tested");
                access->value = storage;
            } else {
                // For an array access->size is a number of elements, so the byte count is taken
                // from the member's type instead.
                std::memcpy(access->value, storage, ddd::valueSizeOf(access->info.member_type));
            }
            return DDS_RETCODE_OK;
        default: return readPrimitive(access, storage, requested, loan);
    }
}

// Ends each failure to make room with the same second message, after the caller has logged the
// particular cause.
DDS_ReturnCode_t cannotEnsure() {
    DDDLog_exceptionTemplate(METHOD_SET, ZUV_LOG_ANY_s, "%s", "Cannot ensure member size");
    return DDS_RETCODE_ERROR;
}

// A string buffer large enough for the value; it replaces the one in the
// reference slot.
DDS_ReturnCode_t ensureTextRoom(DDS_DynamicData2 *self, DDS_DynamicData2MemberLocation *location,
                                const DDS_DynamicData2MemberAccess *access) {
    // A buffer that is already large enough is reused, so writing a shorter string over a longer
    // one reserves nothing.
    if (location->storage != nullptr && REDAInlineMemBuffer_getSize(location->storage) >= access->size) {
        return DDS_RETCODE_OK;
    }
    // The new buffer is reserved before the old one is given up, so a failed reservation leaves
    // the member with its previous value.
    void *fresh = REDAInlineMemory_reserveBufferI(self->_memoryManager, size_t(access->size), 0);
    if (fresh == nullptr) {
        DDDLog_exception(METHOD_SET, DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds, int(access->size), "a string");
        return cannotEnsure();
    }
    // The slot holds a reference that the memory manager translates, not an address, so the buffer
    // has to be turned into one before it is stored.
    if (location->reference_slot != nullptr) {
        ddd::store(location->reference_slot, REDAInlineMemory_getReferenceFromBuffer(self->_memoryManager, fresh));
    }
    // The old buffer is released only after the slot refers to the new one. The location is then
    // updated too, because DDS_DynamicData2_setPrimitiveCommon copies the value to
    // location.storage.
    REDAInlineMemBuffer_release(location->storage);
    location->storage = fresh;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t ensureSequenceRoom(DDS_DynamicData2 *self, DDS_DynamicData2SequenceMember *record,
                                    const DDS_DynamicData2MemberAccess *access) {
    // Lengths are wider than the 32-bit counts in the record. Without this test a length of
    // 4294967296 would be cut down to 0 by the cast below.
    if (access->length > UINT32_MAX) {
        DDDLog_exception(METHOD_SET, ZUV_LOG_GET_FAILURE_s, "member's length");
        return cannotEnsure();
    }
    auto n = DDS_UnsignedLong(access->length);
    if (DDS_DynamicData2SequenceMember_ensureLength(record, nullptr, nullptr, &self->_memoryManager, n, n,
                                                    DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_SET, DDS_LOG_SEQUENCE_ENSURE_LENGTH_uu, unsigned(n), unsigned(n));
        return cannotEnsure();
    }
    return DDS_RETCODE_OK;
}

// Gives the element size for a record that does not have one yet. Enumerations take 4 bytes and do
// not go through primitiveSize.
DDS_UnsignedLong primitiveElementSize(DDS_TCKind elementKind) {
    return elementKind == DDS_TK_ENUM ? 4 : ddd::primitiveSize(elementKind);
}

}  // namespace

extern "C" {

// Turns a member's slot into the address of its value. A member held by value lives in the slot
// itself and gets no reference_slot; a reference member's slot holds a 32-bit reference to a
// buffer, and reference_slot is returned so that the buffer can be replaced later.
DDS_ReturnCode_t DDS_DynamicData2_locateMemberCommon(struct DDS_DynamicData2 *self,
                                                     struct DDS_DynamicData2MemberLocation *location,
                                                     const struct DDS_DynamicData2MemberAccess *access, void *slot,
                                                     DDS_Boolean isReference,
                                                     const struct DDS_DynamicData2LocateFlags *flags) {
    if (!isReference) {
        *location = DDS_DynamicData2MemberLocation{slot, nullptr};
        return DDS_RETCODE_OK;
    }
    // Reference 0 means that the member is absent. It becomes null storage, which is still a
    // successful result unless allocation was asked for.
    REDAInlineMemoryReference ref = ddd::load<uint32_t>(slot);
    void *storage = ref != 0 ? REDAInlineMemory_getBufferFromReference(self->_memoryManager, ref) : nullptr;
    if (storage == nullptr && flags != nullptr && flags->allocate) {
        storage = REDAInlineMemory_reserveBufferI(self->_memoryManager, size_t(access->size), 1);
        if (storage == nullptr) {
            DDDLog_exception("DDS_DynamicData2_locateMemberCommon", DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds,
                             int(access->size), "the member");
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        // With defer_reference the new buffer is returned but the slot stays 0, so the member goes
        // on reading as absent until someone stores the reference through reference_slot.
        if (!flags->defer_reference) {
            ddd::store(slot, REDAInlineMemory_getReferenceFromBuffer(self->_memoryManager, storage));
        }
    }
    *location = DDS_DynamicData2MemberLocation{storage, static_cast<DDS_UnsignedLong *>(slot)};
    return DDS_RETCODE_OK;
}

// Locates the member, measures it, settles the output buffer, then reads. The order matters: the
// buffer cannot be allocated or checked before the size is known.
DDS_ReturnCode_t DDS_DynamicData2_getPrimitiveCommon(const DDS_DynamicData2Selector *selector,
                                                     struct DDS_DynamicData2 *self,
                                                     struct DDS_DynamicData2MemberAccess *access,
                                                     DDS_TCKind requestedKind, DDS_Boolean required, DDS_Boolean loan,
                                                     const char *) {
    DDS_DynamicData2MemberLocation location{};
    DDS_ReturnCode_t rc = self->_memberPlugin.locateMember(selector, self, &location, access, &kNoFlags);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_GET, ZUV_LOG_GET_FAILURE_s, "member location");
        return rc;
    }
    // An absent optional member is reported as NO_DATA, while an absent required member carries on
    // and reads as its default value.
    if (location.storage == nullptr && !required) return DDS_RETCODE_NO_DATA;
    measure(access, location.storage, required != DDS_BOOLEAN_FALSE);
    if (!loan) {
        if (ddd::isText(access->info.member_kind) && access->value == nullptr) {
            if ((rc = allocateText(access)) != DDS_RETCODE_OK) return rc;
        } else if (access->size > access->length) {
            // access->size is already set at this point, so the caller can see how much room is
            // needed. For "hello" it is 6, and a buffer with length 5 is refused.
            return DDS_RETCODE_PRECONDITION_NOT_MET;
        }
    }
    // Without storage there is nothing to copy or lend, so the default is written if there is an
    // output to take it. A null output is accepted and still answers OK.
    if (location.storage == nullptr) return access->value != nullptr ? zeroMember(access) : DDS_RETCODE_OK;
    return readStored(self, access, location.storage, requestedKind, loan);
}

// Locates the member, reserving it if absent, makes room for the value, and copies it in. Here
// access->size is the number of bytes to write for anything but a sequence.
DDS_ReturnCode_t DDS_DynamicData2_setPrimitiveCommon(const DDS_DynamicData2Selector *selector,
                                                     struct DDS_DynamicData2 *self,
                                                     struct DDS_DynamicData2MemberAccess *access, const char *) {
    static const DDS_DynamicData2LocateFlags allocate{1, 0, 0};
    DDS_DynamicData2MemberLocation location{};
    DDS_ReturnCode_t rc = self->_memberPlugin.locateMember(selector, self, &location, access, &allocate);
    // Allocation was requested, so null storage counts as a failure even when the plug-in itself
    // answered OK.
    if (rc != DDS_RETCODE_OK || location.storage == nullptr) {
        DDDLog_exceptionTemplate(METHOD_SET, ZUV_LOG_ANY_s, "%s", "Cannot locate member");
        return rc != DDS_RETCODE_OK ? rc : DDS_RETCODE_ERROR;
    }
    DDS_TCKind kind = access->info.member_kind;
    if (kind == DDS_TK_SEQUENCE) {
        auto *record = static_cast<DDS_DynamicData2SequenceMember *>(location.storage);
        // A member that did not exist has no earlier record to keep, so it starts from an empty
        // one before its length and element size are looked at.
        if (!access->info.member_exists) *record = DDS_DynamicData2SequenceMember{};
        // An element size of 0 means not set yet. It has to be filled in before room is made and
        // elements are written.
        if (record->elementSize == 0) record->elementSize = primitiveElementSize(access->info.element_kind);
        if ((rc = ensureSequenceRoom(self, record, access)) != DDS_RETCODE_OK) return rc;
        if (!DDS_DynamicData2SequenceMember_set(record, self, access)) {
            DDDLog_exception(METHOD_SET, DDS_LOG_SET_FAILURE_s, "sequence in Dynamic Data buffer");
            return DDS_RETCODE_ERROR;
        }
    } else {
        if (ddd::isText(kind) && (rc = ensureTextRoom(self, &location, access)) != DDS_RETCODE_OK) return rc;
        std::memcpy(location.storage, access->value, size_t(access->size));
    }
    // Done last, so a write that fails returns without making this view a lasting part of its
    // parent.
    DDS_DynamicData2_makePermanent(self);
    return DDS_RETCODE_OK;
}

// Expects member_kind and member_type to be filled in already and adds the element count and kind.
// Members that are not collections get 0 and DDS_TK_NULL.
DDS_ReturnCode_t DDS_DynamicData2_getMemberElementInfo(struct DDS_DynamicData2 *self,
                                                       struct DDS_DynamicData2MemberInfo *info) {
    DDS_TCKind kind = info->member_kind;
    info->element_count = 0;
    info->element_kind = DDS_TK_NULL;
    if (kind != DDS_TK_ARRAY && kind != DDS_TK_SEQUENCE) return DDS_RETCODE_OK;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (kind == DDS_TK_ARRAY) {
        info->element_count = DDS_TypeCode_element_count(info->member_type, &ex);
    } else {
        // A sequence's length is kept in the sample, not in the type, so the member has to be
        // located. The probe carries a copy of the information, and kNoFlags keeps the question
        // from creating the member.
        DDS_DynamicData2MemberAccess probe{};
        probe.info = *info;
        DDS_DynamicData2MemberLocation location{};
        DDS_ReturnCode_t rc = self->_memberPlugin.locateMember(nullptr, self, &location, &probe, &kNoFlags);
        if (rc != DDS_RETCODE_OK) {
            DDDLog_exception("DDS_DynamicData2_getMemberElementInfo", ZUV_LOG_GET_FAILURE_s, "member location");
            return rc;
        }
        info->element_count =
            DDS_DynamicData2SequenceMember_getLength(static_cast<DDS_DynamicData2SequenceMember *>(location.storage));
    }
    const DDS_TypeCode *element = DDS_TypeCode_content_type(info->member_type, &ex);
    info->element_kind = element != nullptr ? ddd::maskedKind(element) : DDS_TK_NULL;
    return DDS_RETCODE_OK;
}

}  // extern "C"
