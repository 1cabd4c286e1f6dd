// Access information and type plug-ins on the filter's copy of a sample
// type, describing the filter-side layout to the core's interpreter: the
// size of every type, the offset of every member, and which members the
// expression does not need (marked skip).  They stay on the cached copy
// until the type-code factory destroys it.
#include <cstring>

#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_heap.h"
#include "sqlfilter/sql_type_support.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

using Node = DDS_SqlTypeSupport_DynamicType;

const char *const METHOD_GENERATE = "DDS_SqlTypeInterpreter_generateSampleAccessInfos";
const char *const METHOD_PLUGINS = "DDS_SqlTypeInterpreter_generateTypePlugins";
const char *const METHOD_FINALIZE = "DDS_SqlTypeInterpreter_finalizeSampleAccessInfosAndPlugins";

// An access record of the arena layout: values reached through the
// filter's callbacks, memory from the type support's arena.
constexpr ZUVXCdrSampleAccessInfo accessRecord(uint32_t size, ZUVXCdrGetMemberValuePointerFunction value,
                                               ZUVXCdrSetMemberElementCountFunction count) {
    return ZUVXCdrSampleAccessInfo{ZUV_XCDR_LANGUAGE_ARENA,
                                   {0, 1, 0},
                                   size,
                                   nullptr,
                                   nullptr,
                                   value,
                                   count,
                                   nullptr,
                                   DDS_SqlTypeInterpreter_finalizeMember,
                                   nullptr};
}
// Passes no element-count callback, unlike the string and sequence records. configureGeneral
// starts from one of these with size 0 and the real size is written once the layout is known.
constexpr ZUVXCdrSampleAccessInfo referenceRecord(uint32_t size) {
    return accessRecord(size, DDS_SqlTypeInterpreter_getReferenceMemberValuePointer, nullptr);
}
// A sequence's elements and length, read from its generic record.
ZUVXCdrMemberValue sequenceValue(ZUVXCdrMemberValue *result, void *sample, uint32_t *count, uint32_t offset,
                                 void *unused, const ZUVCdrTypeCode *tc, const ZUVXCdrMemberInfo *info,
                                 ZUVBoolean allocate, void *memory_context) {
    // Forwards its arguments unchanged, so one callback can serve sequences of whatever element
    // type.
    return DDS_Sequence_get_member_value_pointer(result, sample, count, offset, unused, tc, info, allocate,
                                                 memory_context);
}
constexpr ZUVXCdrSampleAccessInfo sequenceRecord(uint32_t size, ZUVXCdrSetMemberElementCountFunction count) {
    return accessRecord(size, sequenceValue, count);
}

// Sequences share this one record size because their elements live outside the record; a sequence
// of octets and a sequence of large structs take the same room in their parent.
constexpr uint32_t kSequenceRecordSize = uint32_t(sizeof(DDS_StringSeq));

uint32_t maxOf(uint32_t a, uint32_t b) { return a > b ? a : b; }

// Multiplies the dimensions, so a 2 by 3 array gives 6. The product is kept in 64 bits so that the
// caller can compare the resulting extent with the 32-bit offset range before narrowing it.
uint64_t elementCount(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint64_t n = 1;
    uint32_t dims = DDS_TypeCode_array_dimension_count(tc, &ex);
    for (uint32_t i = 0; i < dims && ex == DDS_EXCEPTION_CODE_OK; ++i) n *= DDS_TypeCode_array_dimension(tc, i, &ex);
    return n;
}

// Generation properties of the interpreter programs the filter asks for.
ZUVXCdrInterpreterProgramsGenerationProperty programProperty(bool forTypePlugins) {
    ZUVXCdrInterpreterProgramsGenerationProperty p{};
    // Sets flags 0 to 9 to 1, except index 5, which stays 0.
    for (int i = 0; i < 10; ++i) p.flags[i] = i == 5 ? 0 : 1;
    p.reserved1[0] = forTypePlugins ? 1 : 0;
    p.maxAlignment = 8;
    p.unboundedSize = 0x7FFFFFFF;
    return p;
}

// Picks the shared static record by element size; the records differ in the callback that sets the
// element count. Sizes without a callback of their own, such as 12, fall to the NBytes record. The
// result is static storage and must not be freed.
ZUVXCdrSampleAccessInfo *sequenceRecord(uint32_t elementSize) {
    switch (elementSize) {
        case 1: return &DDS_g_sqlfilter_sai_sequence_1Byte;
        case 2: return &DDS_g_sqlfilter_sai_sequence_2Bytes;
        case 4: return &DDS_g_sqlfilter_sai_sequence_4Bytes;
        case 8: return &DDS_g_sqlfilter_sai_sequence_8Bytes;
        case 16: return &DDS_g_sqlfilter_sai_sequence_16Bytes;
        default: return &DDS_g_sqlfilter_sai_sequence_NBytes;
    }
}

// Tells the shared string and sequence records from the heap records made by configureGeneral. A
// new shared record that leaf attaches must be listed here too, or freeAccessInfo would hand
// static storage to the heap functions.
bool isStaticRecord(const ZUVXCdrSampleAccessInfo *sai) {
    return sai == &DDS_g_sqlfilter_sai_string || sai == &DDS_g_sqlfilter_sai_wstring ||
           sai == &DDS_g_sqlfilter_sai_sequence_1Byte || sai == &DDS_g_sqlfilter_sai_sequence_2Bytes ||
           sai == &DDS_g_sqlfilter_sai_sequence_4Bytes || sai == &DDS_g_sqlfilter_sai_sequence_8Bytes ||
           sai == &DDS_g_sqlfilter_sai_sequence_16Bytes || sai == &DDS_g_sqlfilter_sai_sequence_NBytes;
}

// An access record with a member table of `members` entries (one more for
// a union's discriminator), unless the type code has one already.
bool configureGeneral(DDS_TypeCode *tc, uint32_t members) {
    // A type can be reached by several paths in one tree. The first visit creates the record, and
    // later visits reuse it instead of leaking it.
    if (tc->sample_access_info != nullptr) return true;
    auto *sai = sqlNewRecord<ZUVXCdrSampleAccessInfo>("ZUVXCdrSampleAccessInfo");
    if (sai == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_GENERATE, ZUV_LOG_CREATION_FAILURE_s, "typeOffset structure");
        return false;
    }
    *sai = referenceRecord(0);
    if (members != 0) {
        // A union with 3 members gets 4 entries: entry 0 for the discriminator, then one for each
        // member. A struct with 3 members gets 3.
        uint32_t entries = members + (sqlKindOfType(tc) == DDS_TK_UNION ? 1 : 0);
        ZUVXCdrMemberAccessInfo *table = nullptr;
        if (!sqlResizeArray(&table, entries, "ZUVXCdrMemberAccessInfo")) {
            DDSLog_exception(SUBMODULE, METHOD_GENERATE, ZUV_LOG_CREATION_FAILURE_s, "memberOffsets array");
            // The record is not attached yet, so it has to be freed here; the type code still
            // holds null and a later cleanup finds nothing to release.
            sqlDeleteRecord(sai);
            return false;
        }
        sai->memberAccessInfos = table;
    }
    // From here the type code owns the record and its table, and freeAccessInfo releases both.
    DDS_TypeCode_set_sample_access_infoI(tc, sai);
    DDS_TypeCode_set_type_pluginI(tc, nullptr);
    return true;
}

// Requires a record to be attached already. The cast gives write access to a table that the record
// exposes as const but that configureGeneral allocated on the heap.
ZUVXCdrMemberAccessInfo *tableOf(const DDS_TypeCode *tc) {
    return const_cast<ZUVXCdrMemberAccessInfo *>(tc->sample_access_info->memberAccessInfos);
}

// Releases the programs first, then the data that points at them, then the plug-in. Resetting the
// type code's pointer makes a second call do nothing, which matters because a type may be reached
// more than once during finalization.
void freeTypePlugin(DDS_TypeCode *tc, bool alreadyLocked) {
    ZUVXCdrTypePlugin *plugin = tc->type_plugin;
    if (plugin == nullptr) return;
    auto *data = static_cast<DDS_SqlTypeInterpreterTypePluginData *>(plugin->pluginData);
    if (data != nullptr) {
        DDS_TypeCodeFactory_remove_programs_from_global_list_w_lock(
            DDS_TypeCodeFactory_get_instance(), data->programs, alreadyLocked ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        sqlDeleteRecord(data);
    }
    sqlDeleteRecord(plugin);
    DDS_TypeCode_set_type_pluginI(tc, nullptr);
}

void freeAccessInfo(DDS_TypeCode *tc) {
    ZUVXCdrSampleAccessInfo *sai = tc->sample_access_info;
    // A shared static record stays attached to the type code; heap records are freed and the
    // pointer is cleared.
    if (sai == nullptr || isStaticRecord(sai)) return;
    // The table has to go before the record, which holds the pointer to it.
    sqlDeleteArray(const_cast<ZUVXCdrMemberAccessInfo *>(sai->memberAccessInfos));
    sqlDeleteRecord(sai);
    DDS_TypeCode_set_sample_access_infoI(tc, nullptr);
}

// ---- Access information ----------------------------------------------------

class AccessInfoBuilder {
public:
    // Lays out one type at the given offset, attaches access records to it and to the types below
    // it, and reports in size how many bytes it takes up in its parent. The chain links the types
    // being visited further up the stack, which is how recursion is detected.
    bool run(Node *n, uint32_t *size, uint32_t offset, const ZUVCdrTypeCodeVisitNode *chain);

private:
    bool start(Node *n, uint32_t kind, uint32_t offset, uint32_t *running, const ZUVCdrTypeCodeVisitNode *chain);
    bool members(Node *n, uint32_t kind, uint32_t offset, uint32_t *running, const ZUVCdrTypeCodeVisitNode *chain);
    // Handles what has no member table: sequences, strings, arrays, aliases, primitives, enums and
    // aggregates without members.
    bool leaf(Node *n, uint32_t kind, uint32_t offset, uint32_t running, uint32_t element);
    // Nested run calls share this builder and may overwrite the field, so start assigns it after
    // its nested call has returned and run passes it to leaf straight afterwards. Other kinds may
    // see a stale value, but leaf reads it for sequences alone.
    uint32_t element_ = 0;  // size of the contained type, for sequences
};

bool AccessInfoBuilder::run(Node *n, uint32_t *size, uint32_t offset, const ZUVCdrTypeCodeVisitNode *chain) {
    *size = 0;
    DDS_TypeCode *tc = n->type_code;
    // A type that is already being laid out further up the chain reports size 0 and success, which
    // ends the recursion. Where the member reaching it is optional or a pointer, the caller counts
    // 8 bytes for the slot and does not use this size.
    if (sqlVisited(chain, tc, nullptr)) return true;
    // The frame lives on this call's stack and is linked to the caller's chain, so it is valid
    // just for the nested calls made below.
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, tc, nullptr);
    uint32_t kind = sqlKindOfType(tc);
    uint32_t running = offset;
    bool ok = start(n, kind, offset, &running, &frame);
    if (ok) {
        ok = sqlIsDenseAggregateKind(kind) && n->member_count != 0 ? members(n, kind, offset, &running, &frame)
                                                                   : leaf(n, kind, offset, running, element_);
    }
    if (!ok) {
        // Undoes the records already attached to this type and below it. Each enclosing run does
        // the same on its way out, so a failure deep in the tree clears the whole tree.
        DDS_SqlTypeInterpreter_finalizeSampleAccessInfosAndPlugins(tc);
        return false;
    }
    // An optional or pointer value lives in a block of its own and costs its parent an 8-byte
    // slot: an optional 24-byte struct reports 8, while its record keeps sampleSize 24. A pointer
    // array is excluded because there the elements are the pointers and the array itself stays
    // inline.
    bool ownBlock = n->is_optional || (n->is_pointer && kind != DDS_TK_ARRAY);
    *size = ownBlock ? 8 : running - offset;
    return true;
}

// Where the members start: after a value's base, past a union's
// discriminator, or (without members) past the value itself.
bool AccessInfoBuilder::start(Node *n, uint32_t kind, uint32_t offset, uint32_t *running,
                              const ZUVCdrTypeCodeVisitNode *chain) {
    uint32_t size = 0;
    switch (kind) {
        case DDS_TK_VALUE:
            if (n->base_type == nullptr) return true;
            // The base is laid out at the same offset as the derived value, so base members come
            // first and the derived members follow after the base's size, padding included.
            if (!run(n->base_type, &size, offset, chain))
                return sqlLogInternalError(METHOD_GENERATE, "failed to configure base type"), false;
            *running = offset + size;
            return true;
        case DDS_TK_UNION:
        case DDS_TK_SEQUENCE:
        case DDS_TK_ARRAY:
        case DDS_TK_ALIAS: {
            // The contained type is measured from offset 0, since its own size is what is wanted
            // here; for a union it is the discriminator.
            if (!run(n->contained_type, &size, 0, chain))
                return sqlLogInternalError(METHOD_GENERATE, "failed to configure base type"), false;
            element_ = size;
            uint64_t extent = size;
            if (kind == DDS_TK_ARRAY) {
                // Elements of a pointer array take 8 bytes each, so a 2 by 3 array of 4-byte
                // values has an extent of 48 bytes instead of 24. If the array is optional, the
                // array as a whole moves to its own block and the elements keep their own size.
                uint64_t stride = n->is_pointer && !n->is_optional ? 8 : size;
                extent = elementCount(n->type_code) * stride;
            } else if (kind == DDS_TK_SEQUENCE) {
                extent = kSequenceRecordSize;
            } else if (kind == DDS_TK_UNION) {
                // Rounds the discriminator up to the union's alignment to find where members may
                // start: a 4-byte discriminator in a union aligned to 8 puts the first member at
                // 8.
                extent = sqlAlignUp(size, n->alignment);
            }
            // The sum is made in 64 bits, so an extent that would wrap a 32-bit offset is rejected
            // before the narrowing cast.
            if (offset + extent > 0xFFFFFFFFull) return false;
            *running = offset + uint32_t(extent);
            return true;
        }
        default: {
            uint32_t primitive = 0;
            if (DDS_SqlTypeSupportTypeCodeHelper_is_primitive(kind)) {
                if (DDS_SqlTypeSupportTypeCodeHelper_get_primitive_size(kind, &primitive) != 0) {
                    return sqlLogInternalError(METHOD_GENERATE, "failed to get primitive size"), false;
                }
            }
            *running = offset + primitive;
            return true;
        }
    }
}

// Walks the members in declaration order, aligning the running offset, recording it and then
// advancing past the value. For an octet, a 4-byte and an 8-byte member the entries are 0, 4 and
// 8, and the size is 16. Union members are placed one after another as well; they do not overlap.
bool AccessInfoBuilder::members(Node *n, uint32_t kind, uint32_t offset, uint32_t *running,
                                const ZUVCdrTypeCodeVisitNode *chain) {
    const char *method = "DDS_SqlTypeInterpreter_generateMemberSampleAccessInfos";
    DDS_TypeCode *tc = n->type_code;
    if (!configureGeneral(tc, n->member_count)) {
        DDSLog_exception(SUBMODULE, METHOD_GENERATE, ZUV_LOG_CREATION_FAILURE_s, "member offsets");
        return false;
    }
    ZUVXCdrMemberAccessInfo *table = tableOf(tc);
    uint32_t first = kind == DDS_TK_UNION ? 1 : 0;
    // The discriminator sits at the start of the union, so a zeroed entry with offset 0 describes
    // it.
    if (first == 1) table[0] = ZUVXCdrMemberAccessInfo{};
    bool skipAllowed = !DDS_SqlTypeSupport_member_skip_is_disabled();
    for (uint32_t i = 0; i < n->member_count; ++i) {
        DDS_SqlTypeSupport_DynamicTypeMember *m = n->members[i];
        *running = sqlAlignUp(*running, m->alignment);
        ZUVXCdrMemberAccessInfo &entry = table[i + first];
        entry = ZUVXCdrMemberAccessInfo{};
        // Entries are relative to the start of this type, while the running offset counts from the
        // start of the enclosing block. For a derived value the start is that of its base, so own
        // members have offsets beyond the base.
        entry.bindingMemberValueOffset = *running - offset;
        // A skipped member still gets its offset and its space; the flag does not change the
        // layout.
        if (skipAllowed && !m->is_referenced) entry.flags = ZUV_XCDR_MEMBER_FLAG_SKIP;
        bool array = sqlKindOfType(m->type->type_code) == DDS_TK_ARRAY;
        bool ownBlock = m->is_optional || (m->is_pointer && !array);
        // A member with its own block starts a new layout at 0; an inline member continues at the
        // current offset of the enclosing block.
        uint32_t at = m->is_optional || (m->is_pointer && !array) ? 0 : *running;
        uint32_t size = 0;
        if (!run(m->type, &size, at, chain)) {
            sqlLogInternalError(method, "failed to configure type offsets");
            sqlLogInternalError(method, "failed to configure base type");
            return false;
        }
        *running += ownBlock ? 8 : size;
    }
    uint32_t alignment = n->alignment;
    if (kind == DDS_TK_UNION) alignment = maxOf(alignment, n->contained_type->alignment);
    *running = sqlAlignUp(*running, alignment);
    tc->sample_access_info->sampleSize = *running - offset;
    return true;
}

bool AccessInfoBuilder::leaf(Node *n, uint32_t kind, uint32_t offset, uint32_t running, uint32_t element) {
    DDS_TypeCode *tc = n->type_code;
    switch (kind) {
        case DDS_TK_ARRAY:
        case DDS_TK_ALIAS:
            // Needs a record for its size but no member table, hence 0 members.
            if (!configureGeneral(tc, 0)) {
                DDSLog_exception(SUBMODULE, METHOD_GENERATE, ZUV_LOG_CREATION_FAILURE_s, "member offsets");
                return false;
            }
            // An alias to a pointer is 8 bytes, whatever the size of its target. In other cases
            // the size is the extent computed by start.
            tc->sample_access_info->sampleSize = kind == DDS_TK_ALIAS && n->is_pointer ? 8 : running - offset;
            return true;
        // Strings and sequences get static records, so nothing is allocated and this step cannot
        // run out of memory.
        case DDS_TK_SEQUENCE: DDS_TypeCode_set_sample_access_infoI(tc, sequenceRecord(element)); return true;
        case DDS_TK_STRING: DDS_TypeCode_set_sample_access_infoI(tc, &DDS_g_sqlfilter_sai_string); return true;
        case DDS_TK_WSTRING: DDS_TypeCode_set_sample_access_infoI(tc, &DDS_g_sqlfilter_sai_wstring); return true;
        default:
            // Built-in type codes are shared between types, so they are left as they are and no
            // record is attached to them.
            if (DDS_TypeCodeFactory_is_builtin_typecodeI(tc)) return true;
            if (!configureGeneral(tc, 0)) {
                DDSLog_exception(SUBMODULE, METHOD_GENERATE, ZUV_LOG_CREATION_FAILURE_s, "member offsets");
                return false;
            }
            // For a derived value without members of its own this difference is the size of its
            // base; for an empty struct it is 0.
            tc->sample_access_info->sampleSize = running - offset;
            return true;
    }
}

// ---- Type plug-ins -------------------------------------------------------------

void releasePrograms(DDS_TypeCodeFactoryTypeCodeProgramsData *programs) {
    // Passes the flag saying that the lock is already held, so the plug-in code must run while the
    // caller holds the factory's lock.
    DDS_TypeCodeFactory_remove_programs_from_global_list_w_lock(DDS_TypeCodeFactory_get_instance(), programs,
                                                                DDS_BOOLEAN_TRUE);
}

// Attaches a plug-in holding the programs; they are released when no
// plug-in takes them.
bool initializeTypePlugin(DDS_TypeCode *tc, DDS_TypeCodeFactoryTypeCodeProgramsData *programs) {
    DDS_TypeCode *resolved = tc;
    // Looks through non-pointer aliases so that the plug-in lands on the aliased type itself. A
    // pointer alias keeps its own plug-in, since its value is an 8-byte slot and not the target
    // inline.
    while (sqlKindOfType(resolved) == DDS_TK_ALIAS && !DDS_TypeCode_is_alias_pointer(resolved, nullptr)) {
        resolved = DDS_TypeCode_content_type(resolved, nullptr);
    }
    // An aliased type may have received its plug-in already, when the types below were processed;
    // the first one stays and the new programs are given back.
    if (resolved == nullptr || DDS_TypeCodeFactory_is_builtin_typecodeI(resolved) || resolved->type_plugin != nullptr) {
        releasePrograms(programs);
        return true;
    }
    auto *plugin = sqlNewRecord<ZUVXCdrTypePlugin>("ZUVXCdrTypePlugin");
    auto *data = sqlNewRecord<DDS_SqlTypeInterpreterTypePluginData>("DDS_SqlTypeInterpreterTypePluginData");
    if (plugin == nullptr || data == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_PLUGINS, DDS_LOG_OUT_OF_RESOURCES_s,
                         plugin == nullptr ? "allocating typePlugin" : "allocating typePlugin param");
        sqlDeleteRecord(plugin);
        sqlDeleteRecord(data);
        return false;
    }
    data->programs = programs;
    // Points into the programs record, so the programs must stay in the global list for as long as
    // the plug-in exists. freeTypePlugin removes both together.
    data->initialization = &programs->programs;
    plugin->pluginData = data;
    plugin->initializeMember = sqlKindOfType(resolved) == DDS_TK_UNION ? DDS_SqlTypeInterpreter_initializeUnion
                                                                       : DDS_SqlTypeInterpreter_initializeMember;
    DDS_TypeCode_set_type_pluginI(resolved, plugin);
    return true;
}

// Obtains the programs for one type: bound to the parent's programs when there are any, otherwise
// generated for initialization and finalization. The caller has to attach or release a non-null
// result.
DDS_TypeCodeFactoryTypeCodeProgramsData *assertPrograms(DDS_TypeCode *tc,
                                                        DDS_TypeCodeFactoryTypeCodeProgramsData *parent) {
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    if (parent != nullptr) {
        auto *p =
            DDS_TypeCodeFactory_assert_bound_programs_in_global_list_w_lock(factory, tc, parent, DDS_BOOLEAN_TRUE);
        if (p == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_PLUGINS, DDS_LOG_INITIALIZE_FAILURE_s,
                             "samplePrograms from parentPrograms");
        }
        return p;
    }
    ZUVXCdrInterpreterProgramsGenerationProperty property = programProperty(true);
    auto *p = DDS_TypeCodeFactory_assert_programs_in_global_list_w_lock(
        factory, tc, &property, ZUV_XCDR_PROGRAM_KIND_INITIALIZE | ZUV_XCDR_PROGRAM_KIND_FINALIZE, DDS_BOOLEAN_TRUE);
    if (p == nullptr) DDSLog_exception(SUBMODULE, METHOD_PLUGINS, DDS_LOG_INITIALIZE_FAILURE_s, "samplePrograms");
    return p;
}

// Handles the contained type, the base and the members before the type itself gets its plug-in.
// Contained types and members bind to this type's programs.
bool pluginsBelow(Node *n, uint32_t kind, DDS_TypeCodeFactoryTypeCodeProgramsData *programs,
                  const ZUVCdrTypeCodeVisitNode *chain) {
    auto failed = [](const char *what) {
        DDSLog_exception(SUBMODULE, METHOD_PLUGINS, ZUV_LOG_CREATION_FAILURE_s, what);
        return false;
    };
    if (kind == DDS_TK_UNION || kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY || kind == DDS_TK_ALIAS) {
        if (n->contained_type == nullptr)
            return sqlLogInternalError(METHOD_PLUGINS, "failed to get contained type"), false;
        if (!DDS_SqlTypeInterpreter_generateTypePlugins(n->contained_type, programs, chain)) {
            return failed("contentType sample access info's typePlugin");
        }
    }
    if (kind == DDS_TK_VALUE && n->base_type != nullptr &&
        !DDS_SqlTypeInterpreter_generateTypePlugins(n->base_type, nullptr, chain)) {
        return failed("baseTc sample access info's typePlugin");
    }
    for (uint32_t i = 0; i < n->member_count; ++i) {
        if (!DDS_SqlTypeInterpreter_generateTypePlugins(n->members[i]->type, programs, chain)) {
            return failed("memberTc sample access info's typePlugins");
        }
    }
    return true;
}

bool finalizeWithChain(DDS_TypeCode *tc, const ZUVCdrTypeCodeVisitNode *chain);

// Finalizes the contained or discriminator type and the base. Failures are logged and not
// returned, so that one bad branch does not keep the rest of the tree from being released.
void finalizeContained(DDS_TypeCode *tc, uint32_t kind, const ZUVCdrTypeCodeVisitNode *chain) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (kind == DDS_TK_SEQUENCE || kind == DDS_TK_ARRAY || kind == DDS_TK_ALIAS || kind == DDS_TK_UNION) {
        DDS_TypeCode *content =
            kind == DDS_TK_UNION ? DDS_TypeCode_discriminator_type(tc, &ex) : DDS_TypeCode_content_type(tc, &ex);
        if (content == nullptr) {
            sqlLogInternalError(METHOD_FINALIZE, "failed to get contained type");
        } else if (!finalizeWithChain(content, chain)) {
            sqlLogInternalError(METHOD_FINALIZE, "failed to free contained type");
        }
    }
    if (kind == DDS_TK_VALUE) {
        DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, &ex);
        // A base of kind DDS_TK_NULL stands for no base and is passed over.
        if (base != nullptr && sqlKindOfType(base) != DDS_TK_NULL && !finalizeWithChain(base, chain)) {
            sqlLogInternalError(METHOD_FINALIZE, "failed to free base type");
        }
    }
}

bool finalizeWithChain(DDS_TypeCode *tc, const ZUVCdrTypeCodeVisitNode *chain) {
    // A type already on the chain is being finalized further up, so its own frame will release it.
    if (tc == nullptr || sqlVisited(chain, tc, nullptr)) return true;
    // Built-in codes are shared with other types; whatever is attached to them must outlive this
    // tree.
    if (DDS_TypeCodeFactory_is_builtin_typecodeI(tc)) return true;
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, tc, nullptr);
    uint32_t kind = sqlKindOfType(tc);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Sparse types are added here because sqlIsDenseAggregateKind does not cover them, yet they
    // have members to walk as well. Other kinds count as having none.
    uint32_t count = sqlIsDenseAggregateKind(kind) || kind == DDS_TK_SPARSE ? DDS_TypeCode_member_count(tc, &ex) : 0;
    if (ex != DDS_EXCEPTION_CODE_OK) return sqlLogInternalError(METHOD_FINALIZE, "failed to get member count"), false;
    finalizeContained(tc, kind, &frame);
    for (uint32_t i = 0; i < count; ++i) {
        DDS_TypeCode *member = DDS_TypeCode_member_type(tc, i, &ex);
        if (member == nullptr) {
            sqlLogInternalError(METHOD_FINALIZE, "failed to get type");
        } else if (!finalizeWithChain(member, &frame)) {
            sqlLogInternalError(METHOD_FINALIZE, "failed to free type offsets");
        }
    }
    // Comes after the walk over the children. The type code itself is not destroyed, just stripped
    // of its plug-in and heap record.
    freeTypePlugin(tc, true);
    freeAccessInfo(tc);
    return true;
}

}  // namespace

extern "C" {

// The size is that of the value in its own block, not of the 8-byte slot that points to it from
// the parent.
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_1Byte_optional = referenceRecord(1);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_2Bytes_optional = referenceRecord(2);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_4Bytes_optional = referenceRecord(4);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_8Bytes_optional = referenceRecord(8);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_16Bytes_optional = referenceRecord(16);
// The six sequence records have the same size and value callback and differ in the callback that
// sets the element count, which depends on the element width.
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_1Byte =
    sequenceRecord(kSequenceRecordSize, DDS_SqlTypeInterpreter_setSequenceMemberElementCount1Byte);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_2Bytes =
    sequenceRecord(kSequenceRecordSize, DDS_SqlTypeInterpreter_setSequenceMemberElementCount2Bytes);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_4Bytes =
    sequenceRecord(kSequenceRecordSize, DDS_SqlTypeInterpreter_setSequenceMemberElementCount4Bytes);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_8Bytes =
    sequenceRecord(kSequenceRecordSize, DDS_SqlTypeInterpreter_setSequenceMemberElementCount8Bytes);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_16Bytes =
    sequenceRecord(kSequenceRecordSize, DDS_SqlTypeInterpreter_setSequenceMemberElementCount16Bytes);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_NBytes =
    sequenceRecord(kSequenceRecordSize, DDS_SqlTypeInterpreter_setSequenceMemberElementCountNBytes);
// Eight bytes is the pointer slot, not the text. No value callback is set, but a count callback
// is.
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_string =
    accessRecord(8, nullptr, DDS_SqlTypeInterpreter_setStringElementCount);
ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_wstring =
    accessRecord(8, nullptr, DDS_SqlTypeInterpreter_setWstringElementCount);

// Filter-side primitive type codes: built-ins of their kind that carry the
// access record of an optional value of their width.
#define SQL_OPTIONAL_PRIMITIVE(KIND, SAI) \
    { (KIND), 0, -1, NULL, NULL, 0, 0, NULL, 0, NULL, 0, ZUV_XCDR_TYPECODE_ANNOTATIONS_DEFAULT, 0, &(SAI), NULL }
DDS_TypeCode DDS_g_tc_short_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_SHORT, DDS_g_sqlfilter_sai_2Bytes_optional);
DDS_TypeCode DDS_g_tc_long_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_LONG, DDS_g_sqlfilter_sai_4Bytes_optional);
DDS_TypeCode DDS_g_tc_ushort_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_USHORT, DDS_g_sqlfilter_sai_2Bytes_optional);
DDS_TypeCode DDS_g_tc_ulong_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_ULONG, DDS_g_sqlfilter_sai_4Bytes_optional);
DDS_TypeCode DDS_g_tc_float_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_FLOAT, DDS_g_sqlfilter_sai_4Bytes_optional);
DDS_TypeCode DDS_g_tc_double_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_DOUBLE, DDS_g_sqlfilter_sai_8Bytes_optional);
DDS_TypeCode DDS_g_tc_boolean_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_BOOLEAN, DDS_g_sqlfilter_sai_1Byte_optional);
DDS_TypeCode DDS_g_tc_char_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_CHAR, DDS_g_sqlfilter_sai_1Byte_optional);
DDS_TypeCode DDS_g_tc_octet_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_OCTET, DDS_g_sqlfilter_sai_1Byte_optional);
DDS_TypeCode DDS_g_tc_longlong_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_LONGLONG, DDS_g_sqlfilter_sai_8Bytes_optional);
DDS_TypeCode DDS_g_tc_ulonglong_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_ULONGLONG, DDS_g_sqlfilter_sai_8Bytes_optional);
DDS_TypeCode DDS_g_tc_longdouble_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_LONGDOUBLE, DDS_g_sqlfilter_sai_16Bytes_optional);
// Wide characters use the 2-byte record here, independent of the platform's wchar_t.
DDS_TypeCode DDS_g_tc_wchar_opt = SQL_OPTIONAL_PRIMITIVE(DDS_TK_WCHAR, DDS_g_sqlfilter_sai_2Bytes_optional);

// Maps a primitive to its static filter-side code by kind. Other kinds, such as structs and
// strings, come back as the same pointer, so a caller must not assume it received a different
// object or one it may free.
DDS_TypeCode *DDS_SqlTypeInterpreter_getBuiltinTc(DDS_TypeCode *type_code) {
    switch (sqlKindOfType(type_code)) {
        case DDS_TK_SHORT: return &DDS_g_tc_short_opt;
        case DDS_TK_LONG: return &DDS_g_tc_long_opt;
        case DDS_TK_USHORT: return &DDS_g_tc_ushort_opt;
        case DDS_TK_ULONG: return &DDS_g_tc_ulong_opt;
        case DDS_TK_FLOAT: return &DDS_g_tc_float_opt;
        case DDS_TK_DOUBLE: return &DDS_g_tc_double_opt;
        case DDS_TK_BOOLEAN: return &DDS_g_tc_boolean_opt;
        case DDS_TK_CHAR: return &DDS_g_tc_char_opt;
        case DDS_TK_OCTET: return &DDS_g_tc_octet_opt;
        case DDS_TK_LONGLONG: return &DDS_g_tc_longlong_opt;
        case DDS_TK_ULONGLONG: return &DDS_g_tc_ulonglong_opt;
        case DDS_TK_LONGDOUBLE: return &DDS_g_tc_longdouble_opt;
        case DDS_TK_WCHAR: return &DDS_g_tc_wchar_opt;
        default: return type_code;
    }
}

// Entry point for the layout pass; a fresh builder and an empty chain start each tree. On failure
// the size is 0 and the records attached on the way have been removed.
DDS_Boolean DDS_SqlTypeInterpreter_generateSampleAccessInfos(DDS_SqlTypeSupport_DynamicType *type, uint32_t *size,
                                                             uint32_t offset) {
    if (type == nullptr || size == nullptr) return DDS_BOOLEAN_FALSE;
    AccessInfoBuilder builder;
    return builder.run(type, size, offset, nullptr) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Creates the programs on the way down, so that the types below can bind to them, and attaches the
// plug-in on the way up. The outermost call passes a null chain, and null parent programs make the
// type generate its own.
DDS_Boolean DDS_SqlTypeInterpreter_generateTypePlugins(DDS_SqlTypeSupport_DynamicType *type,
                                                       DDS_TypeCodeFactoryTypeCodeProgramsData *parent_programs,
                                                       const ZUVCdrTypeCodeVisitNode *chain) {
    DDS_TypeCode *tc = type->type_code;
    if (sqlVisited(chain, tc, nullptr)) return DDS_BOOLEAN_TRUE;
    ZUVCdrTypeCodeVisitNode frame = sqlVisitFrame(chain, tc, nullptr);
    uint32_t kind = sqlKindOfType(tc);
    DDS_TypeCodeFactoryTypeCodeProgramsData *programs = assertPrograms(tc, parent_programs);
    if (programs == nullptr) return DDS_BOOLEAN_FALSE;
    if (!pluginsBelow(type, kind, programs, &frame)) {
        releasePrograms(programs);
        return DDS_BOOLEAN_FALSE;
    }
    // Primitives, strings and aggregates without members need no plug-in. Their programs existed
    // just for the walk below and are released again.
    bool attach = (sqlIsDenseAggregateKind(kind) && type->member_count != 0) || kind == DDS_TK_SEQUENCE ||
                  kind == DDS_TK_ARRAY || kind == DDS_TK_ALIAS;
    if (!attach) {
        releasePrograms(programs);
        return DDS_BOOLEAN_TRUE;
    }
    if (!initializeTypePlugin(tc, programs)) {
        DDSLog_exception(SUBMODULE, METHOD_PLUGINS, ZUV_LOG_CREATION_FAILURE_s, "tc sample access info's typePlugin");
        // initializeTypePlugin leaves the programs with its caller when it fails, so they are
        // released here exactly once.
        releasePrograms(programs);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Must run with the factory's lock held, since the programs are removed with the already-locked
// flag. False means that the member count of the top type could not be read; failures further down
// are logged and do not change the result. Null is accepted and counts as success.
DDS_Boolean DDS_SqlTypeInterpreter_finalizeSampleAccessInfosAndPlugins(DDS_TypeCode *type_code) {
    return finalizeWithChain(type_code, nullptr) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
