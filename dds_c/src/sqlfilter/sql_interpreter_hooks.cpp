// The callbacks through which the core's interpreter builds a filter-side
// sample copy: where a member's value lives, room for a sequence or a
// string, releasing a member, and initializing a new value.  Every block
// comes from the type support's arena (the memory context the interpreter
// passes along), which is reset before each sample: nothing is freed one
// by one.
#include <cstring>

#include "dds_c/dds_c_typecode_cache.h"
#include "sqlfilter/sql_type_support.h"

namespace {

REDABufferManager *arenaOf(void *memory_context) { return static_cast<REDABufferManager *>(memory_context); }

// A member held in its container (not through a pointer).
bool heldInPlace(const ZUVXCdrMemberInfo *info) {
    return info == nullptr || (info->flags & (ZUV_XCDR_MEMBER_FLAG_IN_PLACE | ZUV_XCDR_MEMBER_FLAG_EXTERNAL)) != 0 ||
           info->storage != 0;
}

void *zeroedBlock(REDABufferManager *arena, uint32_t size, uint32_t alignment) {
    void *block = arena != nullptr ? REDABufferManager_getBuffer(arena, size == 0 ? 1 : size, alignment) : nullptr;
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

const DDS_SqlTypeInterpreterTypePluginData *pluginDataOf(const DDS_TypeCode *tc) {
    const ZUVXCdrTypePlugin *plugin = tc != nullptr ? tc->type_plugin : nullptr;
    return plugin != nullptr ? static_cast<const DDS_SqlTypeInterpreterTypePluginData *>(plugin->pluginData) : nullptr;
}

// A new value of the member's type in a block of the arena, initialized
// through the type's plug-in when it has one; null on failure.
void *newValue(const DDS_TypeCode *tc, REDABufferManager *arena) {
    uint32_t size = tc->sample_access_info != nullptr ? tc->sample_access_info->sampleSize : 0;
    void *block = zeroedBlock(arena, size, 8);
    const ZUVXCdrTypePlugin *plugin = tc->type_plugin;
    if (block != nullptr && plugin != nullptr && plugin->initializeMember != nullptr &&
        !plugin->initializeMember(block, tc, nullptr, arena, plugin->pluginData)) {
        return nullptr;
    }
    return block;
}

ZUVXCdrMemberValue valueAt(void *address) {
    ZUVXCdrMemberValue r = ZUV_XCDR_MEMBER_VALUE_NIL;
    if (address != nullptr) {
        r.isNil = 0;
        r.value = address;
    }
    return r;
}

ZUVXCdrInterpreterParameters initializationParameters(void **arena) {
    return ZUVXCdrInterpreterParameters{arena, ZUV_XCDR_INTERPRETER_OPTIONS_DEFAULT};
}

// New values take their initial values and no memory: optional members
// stay absent, strings empty.
ZUVXCdrAllocationOptions initializationOptions() { return ZUVXCdrAllocationOptions{ZUV_FALSE, ZUV_FALSE, ZUV_FALSE}; }

// The sequence record of a member, allocated (empty) when it is held
// through a pointer that is still null and allocate is set.
DDS_StringSeq *sequenceRecord(char *sample, uint32_t offset, const ZUVXCdrMemberInfo *info, ZUVBoolean allocate,
                              REDABufferManager *arena, bool *failed) {
    *failed = false;
    if (heldInPlace(info)) return reinterpret_cast<DDS_StringSeq *>(sample + offset);
    auto **slot = reinterpret_cast<DDS_StringSeq **>(sample + offset);
    if (*slot != nullptr || !allocate) return *slot;
    auto *record = static_cast<DDS_StringSeq *>(zeroedBlock(arena, sizeof(DDS_StringSeq), 8));
    if (record == nullptr || !DDS_StringSeq_initialize(record)) {
        *failed = true;
        return nullptr;
    }
    *slot = record;
    return record;
}

// Gives the sequence room for count elements of width bytes: a new buffer
// from the arena when its maximum is too small, its elements initialized
// through the sequence type's programs.
bool growSequence(DDS_StringSeq *seq, uint32_t count, uint32_t width, const DDS_TypeCode *seqTc,
                  REDABufferManager *arena) {
    if (seq->maximum >= count) {
        seq->length = count;
        return true;
    }
    uint64_t bytes = uint64_t(count) * (width == 0 ? 1 : width);
    if (bytes > 0xFFFFFFFFull) return false;
    void *buffer = zeroedBlock(arena, uint32_t(bytes), 8);
    if (buffer == nullptr) return false;
    const DDS_SqlTypeInterpreterTypePluginData *data = pluginDataOf(seqTc);
    if (data != nullptr && data->initialization != nullptr) {
        // The buffer is new: every element starts from its initial value.
        void *context = arena;
        ZUVXCdrInterpreterParameters params = initializationParameters(&context);
        if (!ZUVXCdrSampleInterpreter_initializeSequenceMembers(buffer, data->initialization, 0, count, &params)) {
            return false;
        }
    }
    // The arena owns the buffer: the sequence only borrows it.
    seq->contiguous_buffer = static_cast<char **>(buffer);
    seq->discontiguous_buffer = nullptr;
    seq->owned = DDS_BOOLEAN_FALSE;
    seq->maximum = count;
    seq->length = count;
    return true;
}

uint32_t elementWidthOf(const DDS_TypeCode *seqTc) {
    DDS_TypeCode *element = DDS_TypeCode_content_type(seqTc, nullptr);
    if (element == nullptr) return 0;
    if (element->sample_access_info != nullptr) return element->sample_access_info->sampleSize;
    uint32_t kind = sqlKindOfType(element);
    return kind < 24 ? ZUVXCdr_TCKind_g_primitiveSizes[kind] : 0;
}

ZUVXCdrMemberValue setSequenceCount(ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t count,
                                    uint32_t offset, const DDS_TypeCode *seqTc, const ZUVXCdrMemberInfo *info,
                                    ZUVBoolean allocate, void *memory_context, uint32_t width) {
    *result = ZUV_XCDR_MEMBER_VALUE_NIL;
    *failure = ZUV_TRUE;
    REDABufferManager *arena = arenaOf(memory_context);
    bool failed = false;
    DDS_StringSeq *seq = sequenceRecord(static_cast<char *>(sample), offset, info, allocate, arena, &failed);
    if (seq == nullptr) {
        *failure = failed ? ZUV_TRUE : ZUV_FALSE;
        return *result;
    }
    if (!growSequence(seq, count, width, seqTc, arena)) return *result;
    *result = valueAt(seq->contiguous_buffer);
    // An empty sequence may have no buffer yet: it is still a value.
    result->isNil = 0;
    *failure = ZUV_FALSE;
    return *result;
}

ZUVXCdrMemberValue setTextCount(ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t offset,
                                uint32_t bytes, uint32_t alignment, void *memory_context) {
    *result = ZUV_XCDR_MEMBER_VALUE_NIL;
    void *buffer = REDABufferManager_getBuffer(arenaOf(memory_context), bytes, alignment);
    *reinterpret_cast<void **>(static_cast<char *>(sample) + offset) = buffer;
    *result = valueAt(buffer);
    *failure = buffer != nullptr ? ZUV_FALSE : ZUV_TRUE;
    return *result;
}

}  // namespace

extern "C" {

ZUVXCdrMemberValue DDS_SqlTypeInterpreter_getReferenceMemberValuePointer(ZUVXCdrMemberValue *result, void *sample,
                                                                         uint32_t *count, uint32_t offset, void *,
                                                                         const ZUVCdrTypeCode *tc,
                                                                         const ZUVXCdrMemberInfo *info,
                                                                         ZUVBoolean allocate, void *memory_context) {
    if (count != nullptr) *count = 0;
    char *slot = static_cast<char *>(sample) + offset;
    if (heldInPlace(info)) return *result = valueAt(slot);
    void **pointer = reinterpret_cast<void **>(slot);
    if (*pointer == nullptr && allocate) *pointer = newValue(tc, arenaOf(memory_context));
    return *result = valueAt(*pointer);
}

ZUVBoolean DDS_SqlTypeInterpreter_finalizeMember(void *sample, uint32_t offset, const ZUVXCdrMemberInfo *info,
                                                 ZUVBoolean clear, void *) {
    // Only a member held through a pointer loses its value; the memory is
    // the arena's.
    if (clear && !heldInPlace(info)) *reinterpret_cast<void **>(static_cast<char *>(sample) + offset) = nullptr;
    return ZUV_TRUE;
}

#define SQL_SEQUENCE_COUNT_HOOK(NAME, WIDTH)                                                                          \
    ZUVXCdrMemberValue NAME(ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t count,            \
                            uint32_t offset, const ZUVCdrTypeCode *tc, const ZUVXCdrMemberInfo *info,                 \
                            ZUVBoolean allocate, ZUVBoolean, ZUVBoolean, void *memory_context) {                      \
        return setSequenceCount(result, failure, sample, count, offset, tc, info, allocate, memory_context, (WIDTH)); \
    }
SQL_SEQUENCE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount1Byte, 1)
SQL_SEQUENCE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount2Bytes, 2)
SQL_SEQUENCE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount4Bytes, 4)
SQL_SEQUENCE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount8Bytes, 8)
SQL_SEQUENCE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount16Bytes, 16)
SQL_SEQUENCE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCountNBytes, elementWidthOf(tc))
#undef SQL_SEQUENCE_COUNT_HOOK

// The interpreter asks for a string's room with the terminator counted,
// and for a wide string's without it.
ZUVXCdrMemberValue DDS_SqlTypeInterpreter_setStringElementCount(ZUVXCdrMemberValue *result, ZUVBoolean *failure,
                                                                void *sample, uint32_t count, uint32_t offset,
                                                                const ZUVCdrTypeCode *, const ZUVXCdrMemberInfo *,
                                                                ZUVBoolean, ZUVBoolean, ZUVBoolean,
                                                                void *memory_context) {
    return setTextCount(result, failure, sample, offset, count == 0 ? 1 : count, 1, memory_context);
}

ZUVXCdrMemberValue DDS_SqlTypeInterpreter_setWstringElementCount(ZUVXCdrMemberValue *result, ZUVBoolean *failure,
                                                                 void *sample, uint32_t count, uint32_t offset,
                                                                 const ZUVCdrTypeCode *, const ZUVXCdrMemberInfo *,
                                                                 ZUVBoolean, ZUVBoolean, ZUVBoolean,
                                                                 void *memory_context) {
    uint64_t bytes = (uint64_t(count) + 1) * 2;
    if (bytes > 0xFFFFFFFFull) {
        *result = ZUV_XCDR_MEMBER_VALUE_NIL;
        *failure = ZUV_TRUE;
        return *result;
    }
    return setTextCount(result, failure, sample, offset, uint32_t(bytes), 2, memory_context);
}

ZUVBoolean DDS_SqlTypeInterpreter_initializeMember(void *sample, const ZUVCdrTypeCode *,
                                                   const ZUVXCdrUnionDiscriminatorPair *, void *memory_context,
                                                   void *plugin_data) {
    const auto *data = static_cast<const DDS_SqlTypeInterpreterTypePluginData *>(plugin_data);
    if (data == nullptr || data->initialization == nullptr) return ZUV_TRUE;
    void *context = memory_context;
    ZUVXCdrInterpreterParameters params = initializationParameters(&context);
    ZUVXCdrAllocationOptions options = initializationOptions();
    return ZUVXCdrSampleInterpreter_initializeSampleWInstruction(sample, data->initialization, &options, -1, -1,
                                                                 &params);
}

ZUVBoolean DDS_SqlTypeInterpreter_initializeUnion(void *sample, const ZUVCdrTypeCode *tc,
                                                  const ZUVXCdrUnionDiscriminatorPair *selection, void *memory_context,
                                                  void *plugin_data) {
    const auto *data = static_cast<const DDS_SqlTypeInterpreterTypePluginData *>(plugin_data);
    if (data == nullptr || data->initialization == nullptr) return ZUV_TRUE;
    if (selection == nullptr || selection->current == selection->next) {
        return DDS_SqlTypeInterpreter_initializeMember(sample, tc, selection, memory_context, plugin_data);
    }
    void *context = memory_context;
    ZUVXCdrInterpreterParameters params = initializationParameters(&context);
    ZUVXCdrAllocationOptions options = initializationOptions();
    return ZUVXCdrSampleInterpreter_initializeUnion(sample, data->initialization, &options, selection->next, &params);
}

}  // extern "C"
