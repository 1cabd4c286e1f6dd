// The callbacks through which the core's sample interpreter reaches the
// values of a DynamicData sample that do not lie in place: strings, wide
// strings, optional members and sequence records, each behind a 32-bit
// reference into the sample's inline memory; and the initialization of
// nested containers and unions through their type plug-ins.
#include "dynamicdata/dynamic_data2.h"

namespace {

const char *const METHOD_STRING = "DDS_DynamicData2Interpreter_setStringLength";
const char *const METHOD_SEQUENCE = "DDS_DynamicData2Interpreter_setSequenceMemberElementCount";
const char *const METHOD_FINALIZE_MEMBER = "DDS_DynamicData2Interpreter_finalizeMember";

// Returns the address of the manager pointer rather than the manager. Most users dereference it at
// the call, but ensureLength is handed the address itself.
REDAInlineMemory **managerOf(void *memoryContext) {
    return static_cast<DDS_DynamicData2MemoryContext *>(memoryContext)->manager;
}

bool initializesValues(void *memoryContext) {
    return static_cast<DDS_DynamicData2MemoryContext *>(memoryContext)->initialize != DDS_BOOLEAN_FALSE;
}

// The offset counts bytes from the start of the sample.
char *slotOf(void *sample, uint32_t offset) { return static_cast<char *>(sample) + offset; }

// Reference 0 marks an empty slot and gives null. A null result can also come from a reference
// that does not resolve, so code that must tell the two apart loads the slot itself, as
// sequenceRecord and finalizeMember do.
void *referenced(void *memoryContext, const char *slot) {
    REDAInlineMemoryReference ref = ddd::load<uint32_t>(slot);
    return ref == 0 ? nullptr : REDAInlineMemory_getBufferFromReference(*managerOf(memoryContext), ref);
}

// The inverse of referenced: the buffer must belong to the same manager. The old reference is
// overwritten without being released, so a caller that replaces a buffer has to release the old
// one itself.
void link(void *memoryContext, char *slot, const void *buffer) {
    ddd::store(slot, REDAInlineMemory_getReferenceFromBuffer(*managerOf(memoryContext), buffer));
}

// Both present and absent fill *result and return a copy of it, which lets a callback end in a
// single return statement. They differ in the first field, 0 here and 1 for absent, and in the
// pointer.
ZUVXCdrMemberValue present(ZUVXCdrMemberValue *result, void *value) {
    *result = ZUVXCdrMemberValue{0, 0, value, 0};
    return *result;
}

ZUVXCdrMemberValue absent(ZUVXCdrMemberValue *result) {
    *result = ZUVXCdrMemberValue{1, 0, nullptr, 0};
    return *result;
}

// A sequence slot holds a reference to its record when the member
// description says the member is not in place.
bool sequenceByReference(const ZUVXCdrMemberInfo *info) {
    // Either flag is enough to make the slot the record itself, and so is a missing description: a
    // null info counts as in place.
    return info != nullptr && (info->flags & (ZUV_XCDR_MEMBER_FLAG_IN_PLACE | ZUV_XCDR_MEMBER_FLAG_EXTERNAL)) == 0;
}

// The record of a sequence member; a referenced one is reserved (zeroed)
// when the slot is empty and create is set.
DDS_DynamicData2SequenceMember *sequenceRecord(void *sample, uint32_t offset, bool byReference, bool create,
                                               void *memoryContext) {
    if (sample == nullptr) return nullptr;
    char *slot = slotOf(sample, offset);
    // In place, the bytes at the slot are the record, so it exists whenever the sample does and
    // create plays no part.
    if (!byReference) return reinterpret_cast<DDS_DynamicData2SequenceMember *>(slot);
    if (ddd::load<uint32_t>(slot) == 0) {
        // Plain reading ends here, so looking at an empty sequence member does not allocate a
        // record.
        if (!create) return nullptr;
        void *record =
            REDAInlineMemory_reserveBufferI(*managerOf(memoryContext), sizeof(DDS_DynamicData2SequenceMember), 1);
        // The slot is still 0 at this point, so a failed reservation leaves the member empty
        // rather than half linked.
        if (record == nullptr) {
            DDDLog_exception(METHOD_SEQUENCE, ZUV_LOG_GET_FAILURE_s, "sequence buffer");
            return nullptr;
        }
        link(memoryContext, slot, record);
        return static_cast<DDS_DynamicData2SequenceMember *>(record);
    }
    void *record = referenced(memoryContext, slot);
    // The slot held a nonzero reference, so null means that it did not resolve. That is logged,
    // unlike the empty slot above.
    if (record == nullptr) DDDLog_exception(METHOD_SEQUENCE, ZUV_LOG_ANY_s, "get buffer from reference");
    return static_cast<DDS_DynamicData2SequenceMember *>(record);
}

// Makes room for a string or wide string behind the slot and returns the buffer for the caller to
// fill. Failure and an absent result are set at the start, so an early return reports the failure
// without further steps.
ZUVXCdrMemberValue textRoom(ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t octets,
                            uint32_t offset, void *memoryContext) {
    *failure = 1;
    absent(result);
    char *slot = slotOf(sample, offset);
    void *current = referenced(memoryContext, slot);
    // A buffer that is large enough is kept, old contents included: with 12 octets reserved, a
    // request for 5 returns the same buffer. Reservation happens for an empty slot or for growth.
    if (current != nullptr && REDAInlineMemBuffer_getSize(current) >= octets) {
        *failure = 0;
        return present(result, current);
    }
    auto *fresh = static_cast<char *>(REDAInlineMemory_reserveBufferI(*managerOf(memoryContext), octets, 0));
    if (fresh == nullptr) {
        DDDLog_exception(METHOD_STRING, DDS_LOG_DYNAMICDATA2_RESERVE_BUFFER_FAILURE_ds, int(octets), "a string");
        return *result;
    }
    // Clears the first character, so the new buffer reads as an empty string before it is filled.
    // Two octets cover a wide character, and the smaller of the two sizes keeps a one-octet buffer
    // from being overrun.
    std::memset(fresh, 0, octets < 2 ? octets : 2);
    // The old buffer is given up after the new one has been reserved, so a failed reservation
    // leaves the slot and its former text intact.
    REDAInlineMemBuffer_release(current);
    link(memoryContext, slot, fresh);
    *failure = 0;
    return present(result, fresh);
}

// Null when the type code is null or has no plug-in; setSequenceMemberElementCount then works
// without an initialization program.
const DDS_DynamicData2InterpreterTypePluginData *pluginDataOf(const DDS_TypeCode *tc) {
    return tc != nullptr && tc->type_plugin != nullptr
               ? static_cast<const DDS_DynamicData2InterpreterTypePluginData *>(tc->type_plugin->pluginData)
               : nullptr;
}

// Size of one element of the sequence type, or 0 when the type code yields no content type. The
// exception code is not looked at; the null element stands for the failure.
DDS_UnsignedLong elementSizeOf(const DDS_TypeCode *seq) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *element = DDS_TypeCode_content_type(seq, &ex);
    return element != nullptr ? ddd::valueSizeOf(element) : 0;
}

// Interpreter parameters for one call. They point at the context member of this same object, so it
// must outlive the call and must not be copied: a copy's params would still point into the source
// object.
struct Parameters {
    void *context;
    ZUVXCdrInterpreterParameters params;
    explicit Parameters(void *memoryContext) : context(memoryContext) {
        // The interpreter receives the address of a pointer to the memory context, not the context
        // itself, hence the member that holds it.
        params.memoryContext = &context;
        params.options = ZUV_XCDR_INTERPRETER_OPTIONS_DEFAULT;
    }
};

}  // namespace

extern "C" {

ZUVXCdrMemberValue DDS_DynamicData2Interpreter_getStringValuePointer(ZUVXCdrMemberValue *result, void *sample,
                                                                     uint32_t *length, uint32_t offset, void *,
                                                                     const DDS_TypeCode *, const ZUVXCdrMemberInfo *,
                                                                     ZUVBoolean, void *memoryContext) {
    auto *value = static_cast<char *>(referenced(memoryContext, slotOf(sample, offset)));
    // The length counts the terminator: "abc" gives 4 and an empty string gives 1, which leaves 0
    // for a string that does not exist.
    if (length != nullptr) *length = value != nullptr ? uint32_t(std::strlen(value) + 1) : 0;
    return value != nullptr ? present(result, value) : absent(result);
}

ZUVXCdrMemberValue DDS_DynamicData2Interpreter_getWstringValuePointer(ZUVXCdrMemberValue *result, void *sample,
                                                                      uint32_t *length, uint32_t offset, void *,
                                                                      const DDS_TypeCode *, const ZUVXCdrMemberInfo *,
                                                                      ZUVBoolean, void *memoryContext) {
    auto *value = static_cast<DDS_Wchar *>(referenced(memoryContext, slotOf(sample, offset)));
    // Counted in wide characters with the terminator, not in octets.
    if (length != nullptr) *length = value != nullptr ? DDS_Wstring_length(value) + 1 : 0;
    return value != nullptr ? present(result, value) : absent(result);
}

ZUVXCdrMemberValue DDS_DynamicData2Interpreter_setStringLength(ZUVXCdrMemberValue *result, ZUVBoolean *failure,
                                                               void *sample, uint32_t octets, uint32_t offset,
                                                               const DDS_TypeCode *, const ZUVXCdrMemberInfo *,
                                                               ZUVBoolean, ZUVBoolean, ZUVBoolean,
                                                               void *memoryContext) {
    // octets is taken as the full room as it stands, whereas the wide variant below adds space for
    // the terminator itself.
    return textRoom(result, failure, sample, octets, offset, memoryContext);
}

// A wide string of n characters takes 2 × (n + 1) octets: its terminator
// has room too.
ZUVXCdrMemberValue DDS_DynamicData2Interpreter_setWstringLength(ZUVXCdrMemberValue *result, ZUVBoolean *failure,
                                                                void *sample, uint32_t characters, uint32_t offset,
                                                                const DDS_TypeCode *, const ZUVXCdrMemberInfo *,
                                                                ZUVBoolean, ZUVBoolean, ZUVBoolean,
                                                                void *memoryContext) {
    // Keeps the octet count below 2^31. The largest count accepted, 0x3ffffffe, needs 2 ×
    // 0x3fffffff = 0x7ffffffe octets; one more character would give 0x80000000, which no longer
    // fits the int used when textRoom logs a failure.
    if (characters >= 0x3fffffffu) {
        *failure = 1;
        return absent(result);
    }
    return textRoom(result, failure, sample, 2 * (characters + 1), offset, memoryContext);
}

// Returns the value behind an optional member. With allocate set, an unset member is created
// first; without it, reading leaves the slot as it is.
ZUVXCdrMemberValue DDS_DynamicData2Interpreter_getOptionalMemberValuePointer(ZUVXCdrMemberValue *result, void *sample,
                                                                             uint32_t *length, uint32_t offset, void *,
                                                                             const DDS_TypeCode *tc,
                                                                             const ZUVXCdrMemberInfo *,
                                                                             ZUVBoolean allocate, void *memoryContext) {
    char *slot = slotOf(sample, offset);
    void *value = referenced(memoryContext, slot);
    if (value == nullptr && allocate) {
        // Reserved zeroed, so when no initialization runs below, the new value is all zeros.
        value = REDAInlineMemory_reserveBufferI(*managerOf(memoryContext), ddd::valueSizeOf(tc), 1);
        const ZUVXCdrTypePlugin *plugin = tc->type_plugin;
        // The type's own initialization runs when the memory context asks for values and the
        // plug-in has such a function. It works on the buffer before the slot refers to it.
        if (value != nullptr && initializesValues(memoryContext) && plugin != nullptr &&
            plugin->initializeMember != nullptr &&
            !plugin->initializeMember(value, tc, nullptr, memoryContext, plugin->pluginData)) {
            // The slot has not been linked yet, so releasing the buffer is enough to leave the
            // member unset.
            REDAInlineMemBuffer_release(value);
            value = nullptr;
        }
        if (value != nullptr) link(memoryContext, slot, value);
    }
    // An optional member reports length 0 even when it is present; the result, not the length,
    // says whether there is a value.
    if (length != nullptr) *length = 0;
    // A failed reservation or initialization also ends as absent, with no separate failure signal.
    return value != nullptr ? present(result, value) : absent(result);
}

// Empties the slot of a referenced member. With release set, the member's buffer goes back to the
// manager; otherwise the reference is just dropped. Other buffers that the released one may refer
// to are not visited here.
ZUVBoolean DDS_DynamicData2Interpreter_finalizeMember(void *sample, uint32_t offset, const ZUVXCdrMemberInfo *,
                                                      ZUVBoolean release, void *memoryContext) {
    if (sample == nullptr) return 1;
    char *slot = slotOf(sample, offset);
    // An empty slot is skipped, so that finalizing an unset member, or the same member twice,
    // succeeds and does not look like a broken reference.
    if (release && ddd::load<uint32_t>(slot) != 0) {
        void *buffer = referenced(memoryContext, slot);
        if (buffer == nullptr) {
            DDDLog_exceptionTemplate(METHOD_FINALIZE_MEMBER, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "%s",
                                     "Member buffer\n");
            // The slot keeps its reference in this case, as the zero is stored only after a
            // successful release.
            return 0;
        }
        REDAInlineMemBuffer_release(buffer);
    }
    // Cleared last, so that later reads find an unset member and not a reference to a released
    // buffer.
    ddd::store<uint32_t>(slot, 0);
    return 1;
}

ZUVXCdrMemberValue DDS_DynamicData2Interpreter_getSequenceMemberValuePointer(ZUVXCdrMemberValue *result, void *sample,
                                                                             uint32_t *length, uint32_t offset, void *,
                                                                             const DDS_TypeCode *,
                                                                             const ZUVXCdrMemberInfo *info,
                                                                             ZUVBoolean allocate, void *memoryContext) {
    DDS_DynamicData2SequenceMember *record =
        sequenceRecord(sample, offset, sequenceByReference(info), allocate != 0, memoryContext);
    // Absent means there is no record at all. An existing record with length 0 is reported as
    // present, with length 0.
    if (record == nullptr) {
        if (length != nullptr) *length = 0;
        return absent(result);
    }
    if (length != nullptr) *length = record->length;
    // The pointer returned is to the elements, not to the record that describes them.
    return present(result, DDS_DynamicData2SequenceMember_getBuffer(record, *managerOf(memoryContext)));
}

// Prepares a sequence member for count elements and returns the buffer they go into. The record is
// created if missing, then given its element size, and then its length is ensured. As in textRoom,
// failure is set at the start and cleared on the two paths that succeed.
ZUVXCdrMemberValue DDS_DynamicData2Interpreter_setSequenceMemberElementCount(
    ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t count, uint32_t offset,
    const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *info, void *memoryContext, DDS_UnsignedLong elementSize) {
    *failure = 1;
    absent(result);
    // A nonzero storage makes the slot the record itself, whatever the flags say.
    bool byReference = sequenceByReference(info) && info->storage == 0;
    DDS_DynamicData2SequenceMember *record = sequenceRecord(sample, offset, byReference, true, memoryContext);
    if (record == nullptr) return *result;
    // Has to be set before ensureLength, which receives no element size among its arguments and
    // finds it in the record.
    record->elementSize = elementSize;
    if (count == 0) {
        // A reused sequence is emptied.
        record->length = 0;
        *failure = 0;
        // The maximum and the elements buffer are left alone, so the space remains with the
        // record. The pointer is not checked for null as it is below, because an empty sequence
        // needs no element storage.
        return present(result, DDS_DynamicData2SequenceMember_getBuffer(record, *managerOf(memoryContext)));
    }
    const DDS_DynamicData2InterpreterTypePluginData *data = pluginDataOf(tc);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *element = DDS_TypeCode_content_type(tc, &ex);
    // Elements are initialized if the type has plug-in data, the context asks for values and the
    // element type, once resolved, is not primitive. A sequence of integers therefore skips this,
    // while a sequence of structures can get it.
    bool initialize = data != nullptr && initializesValues(memoryContext) && element != nullptr &&
                      !DDS_TCKind_is_primitive(ddd::resolvedKind(element));
    // count serves as both length and maximum: a request for 5 elements ensures length 5 and
    // maximum 5.
    if (DDS_DynamicData2SequenceMember_ensureLength(
            record, tc, data != nullptr ? data->initializationProgram : nullptr, managerOf(memoryContext), count, count,
            initialize ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_SEQUENCE, DDS_LOG_SEQUENCE_ENSURE_LENGTH_uu, unsigned(count), unsigned(count));
        // The result is still the absent one from the start, and failure is still 1.
        return *result;
    }
    // Fetched after ensureLength, since a pointer taken earlier could refer to a buffer that has
    // since been replaced.
    void *elements = DDS_DynamicData2SequenceMember_getBuffer(record, *managerOf(memoryContext));
    if (elements == nullptr) {
        DDDLog_exception(METHOD_SEQUENCE, DDS_LOG_GET_FAILURE_s, "sequence buffer");
        return *result;
    }
    *failure = 0;
    return present(result, elements);
}

// Defines one callback per element size. The variants drop the three boolean arguments and differ
// in SIZE alone, which is evaluated inside the function body and can therefore use its parameters.
#define DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(SUFFIX, SIZE)                                                             \
    ZUVXCdrMemberValue DDS_DynamicData2Interpreter_setSequenceMemberElementCount##SUFFIX(                            \
        ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t count, uint32_t offset,              \
        const DDS_TypeCode *tc, const ZUVXCdrMemberInfo *info, ZUVBoolean, ZUVBoolean, ZUVBoolean,                   \
        void *memoryContext) {                                                                                       \
        return DDS_DynamicData2Interpreter_setSequenceMemberElementCount(result, failure, sample, count, offset, tc, \
                                                                         info, memoryContext, (SIZE));               \
    }

// A 4-byte step suits Pointers because such an element is a 32-bit reference, and Sequences store
// whole records side by side. NBytes works its size out from tc at each call; the others are
// constants, so 3 elements through 8Bytes record an element size of 8.
DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(1Byte, 1)
DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(2Bytes, 2)
DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(4Bytes, 4)
DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(8Bytes, 8)
DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(16Bytes, 16)
DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(Pointers, 4)
DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(Sequences, sizeof(DDS_DynamicData2SequenceMember))
DDS_DYNAMIC_DATA2_DEFINE_SET_COUNT(NBytes, elementSizeOf(tc))

ZUVBoolean DDS_DynamicData2Interpreter_finalizeSequence(void *sample, uint32_t offset, const ZUVXCdrMemberInfo *info,
                                                        ZUVBoolean release, void *memoryContext) {
    // Nothing to finalize counts as success, here as in finalizeMember.
    if (sample == nullptr) return 1;
    REDAInlineMemory *manager = *managerOf(memoryContext);
    if (!sequenceByReference(info)) {
        auto *record = reinterpret_cast<DDS_DynamicData2SequenceMember *>(slotOf(sample, offset));
        // The buffer is looked up through the record, so it has to be released before the fields
        // below are zeroed. The record itself is part of the sample and is not released.
        if (release) REDAInlineMemBuffer_release(DDS_DynamicData2SequenceMember_getBuffer(record, manager));
        // Zeroing the three fields turns the record into an empty sequence that can be filled
        // again; elementSize stays, and is set anew with the next element count.
        record->elements = 0;
        record->length = 0;
        record->maximum = 0;
        return 1;
    }
    char *slot = slotOf(sample, offset);
    if (release) {
        auto *record = static_cast<DDS_DynamicData2SequenceMember *>(referenced(memoryContext, slot));
        // An empty slot has neither record nor elements, so there is nothing to release.
        if (record == nullptr) return 1;
        // Elements first, then the record: the record is what leads to them and must not be read
        // once it has been released.
        REDAInlineMemBuffer_release(DDS_DynamicData2SequenceMember_getBuffer(record, manager));
        REDAInlineMemBuffer_release(record);
    }
    // Without release this is the only step: the sample forgets the record, and the buffers stay
    // with the manager.
    ddd::store<uint32_t>(slot, 0);
    return 1;
}

// Initializes a nested value by running the initialization program of its type over it. pluginData
// must be the interpreter data of that type, as it is read without a check.
ZUVBoolean DDS_DynamicData2Interpreter_initializeMember(void *sample, const DDS_TypeCode *,
                                                        const ZUVXCdrUnionDiscriminatorPair *, void *memoryContext,
                                                        void *pluginData) {
    auto *data = static_cast<const DDS_DynamicData2InterpreterTypePluginData *>(pluginData);
    Parameters p(memoryContext);
    return ZUVXCdrSampleInterpreter_initializeSampleWInstruction(sample, data->initializationProgram,
                                                                 &ddd::kInitializeOptions, -1, -1, &p.params);
}

// Initializes a union in one of two ways: for a change of discriminator when disc is given, or
// from scratch with the type's default discriminator when it is null. A change from 1 to 3
// finalizes the old contents and then initializes the union for 3.
ZUVBoolean DDS_DynamicData2Interpreter_initializeUnion(void *sample, const DDS_TypeCode *,
                                                       const ZUVXCdrUnionDiscriminatorPair *disc, void *memoryContext,
                                                       void *pluginData) {
    auto *data = static_cast<const DDS_DynamicData2InterpreterTypePluginData *>(pluginData);
    Parameters p(memoryContext);
    int32_t discriminator = 0;
    if (disc != nullptr) {
        // Selecting the discriminator already in force keeps the current member and its value.
        if (disc->current == disc->next) return 1;
        // The old contents must be finalized while the sample still holds them; initializing over
        // them first would lose the references to their buffers.
        if (!ZUVXCdrSampleInterpreter_finalizeSample(sample, data->finalizationProgram, &p.params)) {
            DDDLog_exception("DDS_DynamicData2Interpreter_initializeUnion", DDS_LOG_FINALIZE_FAILURE_s, "union member");
            return 0;
        }
        discriminator = disc->next;
    } else if (!ZUVXCdrInterpreterPrograms_getDefaultDiscriminator(data->initializationProgram, &discriminator)) {
        // Without a default discriminator there is no member to choose, so the sample is left
        // untouched.
        return 0;
    }
    return ZUVXCdrSampleInterpreter_initializeUnion(sample, data->initializationProgram, &ddd::kInitializeOptions,
                                                    discriminator, &p.params);
}

}  // extern "C"
