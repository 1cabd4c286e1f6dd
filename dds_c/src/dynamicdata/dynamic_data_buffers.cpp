// Where a sample's values live: a heap manager, a manager placed in caller
// storage, or a caller's serialized buffer held instead of native values.
#include "dynamicdata/dynamic_data2.h"

namespace {

const char *const METHOD_SET_BUFFER = "DDS_DynamicData2_set_buffer_ex";
const char *const METHOD_SET_CDR = "DDS_DynamicData2_set_cdr_buffer";
// Length in octets of the header in front of serialized data; a shorter buffer cannot be a
// serialized sample.
constexpr DDS_UnsignedLong kEncapsulationHeader = 4;

// What refuses a change of the sample's storage.
DDS_ReturnCode_t refuseStorageChange(DDS_DynamicData2 *self, const char *method, DDS_ReturnCode_t stateCode) {
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_BOUND)) {
        DDDLog_exception(method, DDS_LOG_DYNAMICDATA2_IS_BOUND_s, "self");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (ddd::prepareForChange(self, method) != DDS_RETCODE_OK) return stateCode;
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_READER_OWNED)) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_PRECONDITION_TEMPLATE, "%s",
                                 "This DynamicData is reader-owned and immutable");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

void dropManager(REDAInlineMemory *m) {
    if (m == nullptr) return;
    // A manager in caller storage is only finalized, as the memory under it belongs to the caller;
    // a heap manager is emptied and then deleted.
    if (REDAInlineMemory_isInCallerStorage(m)) {
        REDAInlineMemory_finalize(m);
    } else {
        REDAInlineMemory_reset(m);
        (void)REDAInlineMemory_delete(m);
    }
}

// The values move to the new manager under the same references.
DDS_ReturnCode_t moveValues(DDS_DynamicData2 *self, REDAInlineMemory *target) {
    // The sample's address is valid only in the old manager, so it is turned into a reference
    // first and back into an address in the new one. If the copy fails, the sample pointer has not
    // been touched.
    REDAInlineMemoryReference sample = REDAInlineMemory_getReferenceFromBuffer(self->_memoryManager, self->_sample);
    if (!REDAInlineMemory_copy(target, self->_memoryManager)) {
        DDDLog_exception(METHOD_SET_BUFFER, DDS_LOG_COPY_FAILURE_s, "memory manager");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    self->_sample = REDAInlineMemory_getBufferFromReference(target, sample);
    return DDS_RETCODE_OK;
}

// Places a manager in storage rounded up to 8 octets; storage too small to
// keep anything after that rounding is refused before it is written.
DDS_ReturnCode_t placeManager(DDS_Octet *storage, DDS_Long size, REDAInlineMemory **out) {
    uintptr_t address = reinterpret_cast<uintptr_t>(storage);
    // An address that leaves 5 when divided by 8 skips 3 octets, so a size of 100 leaves 97 and a
    // size of 3 is refused. The outer remainder makes an aligned address skip 0 and not 8.
    uintptr_t skipped = (8 - address % 8) % 8;
    // The negative case is tested before the conversion, because -1 would otherwise become a huge
    // unsigned size.
    if (size < 0 || DDS_UnsignedLong(size) <= skipped) {
        DDDLog_exception(METHOD_SET_BUFFER, DDS_LOG_BAD_PARAMETER_s, "size");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *out = REDAInlineMemory_initialize(storage + skipped, uint32_t(DDS_UnsignedLong(size) - skipped));
    if (*out == nullptr) {
        DDDLog_exception(METHOD_SET_BUFFER, ZUV_LOG_INIT_FAILURE_s, "REDAInlineMemory");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// Replaces the manager of self with one in the given storage, or with none if storage is null and
// size is 0. The new manager is ready before the old one is dropped, so values can be moved
// across.
DDS_ReturnCode_t DDS_DynamicData2_set_buffer_ex(struct DDS_DynamicData2 *self, DDS_Octet *storage, DDS_Long size,
                                                DDS_Boolean preserveValues) {
    if (self == nullptr) {
        DDDLog_exception(METHOD_SET_BUFFER, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t rc = refuseStorageChange(self, METHOD_SET_BUFFER, DDS_RETCODE_PRECONDITION_NOT_MET);
    if (rc != DDS_RETCODE_OK) return rc;
    if ((storage == nullptr) != (size == 0)) {
        DDDLog_exceptionTemplate(
            METHOD_SET_BUFFER, ZUV_LOG_ANY_s, "%s",
            storage != nullptr ? "storage must be NULL if size is 0." : "size must be 0 if storage is NULL.");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    REDAInlineMemory *old = self->_memoryManager;
    bool keepSample = preserveValues && old != nullptr && self->_sample != nullptr;
    REDAInlineMemory *target = nullptr;
    if (storage != nullptr) {
        // Uses the same rounding as placeManager, so it finds out whether the current manager sits
        // exactly where the new one will go. Clearing old then keeps the new manager from being
        // dropped below, and the values cannot be kept because their memory is about to be reused.
        if (reinterpret_cast<REDAInlineMemory *>(storage + (8 - reinterpret_cast<uintptr_t>(storage) % 8) % 8) == old) {
            // The manager lives there already: it starts again empty.
            REDAInlineMemory_finalize(old);
            old = nullptr;
            keepSample = false;
        }
        rc = placeManager(storage, size, &target);
        if (rc != DDS_RETCODE_OK) return rc;
        // If the move fails, only the new manager is finalized; self still has its old manager and
        // sample.
        if (keepSample && (rc = moveValues(self, target)) != DDS_RETCODE_OK) {
            REDAInlineMemory_finalize(target);
            return rc;
        }
    }
    // The old manager can go only now, after the values have been copied out of it.
    if (old != target) dropManager(old);
    self->_memoryManager = target;
    self->_flags |= DDS_DYNAMIC_DATA2_USER_BUFFER;
    // Without a new manager there is nowhere to keep the values, so preserveValues has no effect
    // when storage is null.
    if (keepSample && target != nullptr) return DDS_RETCODE_OK;
    self->_sample = nullptr;
    // Values that were not kept are replaced by freshly allocated members. An object without a
    // type has nothing to allocate and is left without a sample.
    if (target != nullptr && ddd::optimizedType(self) != nullptr &&
        !DDS_DynamicData2_allocateMembers(self, DDS_BOOLEAN_TRUE)) {
        DDDLog_exceptionTemplate(METHOD_SET_BUFFER, ZUV_LOG_ANY_s, "%s", "Cannot allocate space for members");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DynamicData2_set_buffer(struct DDS_DynamicData2 *self, DDS_Octet *storage, DDS_Long size) {
    return DDS_DynamicData2_set_buffer_ex(self, storage, size, DDS_BOOLEAN_FALSE);
}

// Makes self hold the caller's serialized buffer in place of native values. The bytes are not
// copied, so the buffer must stay valid for as long as self refers to it.
DDS_ReturnCode_t DDS_DynamicData2_set_cdr_buffer(struct DDS_DynamicData2 *self, char *buffer, DDS_UnsignedLong length) {
    if (self == nullptr || buffer == nullptr) {
        DDDLog_exception(METHOD_SET_CDR, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "buffer");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (length < kEncapsulationHeader) {
        DDDLog_exception(METHOD_SET_CDR, DDS_LOG_BAD_PARAMETER_s, "length");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_ReturnCode_t rc = refuseStorageChange(self, METHOD_SET_CDR, DDS_RETCODE_ERROR);
    if (rc != DDS_RETCODE_OK) return rc;
    // Only a heap manager is deleted; one in caller storage is simply no longer referred to.
    if (self->_memoryManager != nullptr && !REDAInlineMemory_isInCallerStorage(self->_memoryManager)) {
        dropManager(self->_memoryManager);
    }
    self->_memoryManager = nullptr;
    // From here the sample pointer means serialized bytes and not native members, which is what
    // the format flag set below tells the other methods.
    self->_sample = buffer;
    self->_cdrLength = length;
    self->_flags |= DDS_DYNAMIC_DATA2_USER_BUFFER | DDS_DYNAMIC_DATA2_CDR_FORMAT;
    return DDS_RETCODE_OK;
}

// Returns the very pointer given to set_cdr_buffer, not a copy. On failure the result is null and
// length is not written.
char *DDS_DynamicData2_get_cdr_buffer(struct DDS_DynamicData2 *self, DDS_UnsignedLong *length) {
    const char *method = "DDS_DynamicData2_get_cdr_buffer";
    if (self == nullptr || length == nullptr) {
        DDDLog_exception(method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "size");
        return nullptr;
    }
    if (!ddd::hasFlag(self, DDS_DYNAMIC_DATA2_CDR_FORMAT)) {
        DDDLog_exceptionTemplate(method, ZUV_LOG_PRECONDITION_TEMPLATE, "%s",
                                 "This operation does not permit the use of a DynamicData object not in CDR format.");
        return nullptr;
    }
    *length = self->_cdrLength;
    return static_cast<char *>(self->_sample);
}

DDS_UnsignedLong DDS_DynamicData2_get_buffer_size(struct DDS_DynamicData2 *self) {
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2_get_buffer_size", DDS_LOG_BAD_PARAMETER_s, "self");
        return 0;
    }
    // The format is tested first because an object with a serialized buffer has no manager to ask.
    if (ddd::hasFlag(self, DDS_DYNAMIC_DATA2_CDR_FORMAT)) return self->_cdrLength;
    return REDAInlineMemory_size(self->_memoryManager);
}

// Does nothing and reports success without looking at its argument, even if that is null.
DDS_ReturnCode_t DDS_DynamicData2_ensure_buffer_size(struct DDS_DynamicData2 *) { return DDS_RETCODE_OK; }

// Moves no memory itself; the result is simply that of preparing self for a change.
DDS_ReturnCode_t DDS_DynamicData2_compact(struct DDS_DynamicData2 *self) {
    if (self == nullptr) {
        DDDLog_exception("DDS_DynamicData2_compact", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return ddd::prepareForChange(self, "DDS_DynamicData2_compact");
}

}  // extern "C"
