// The SQL filter's filter-side type support: the layout in which a sample
// is rebuilt for evaluation (sizes and alignments of every kind), the
// dynamic type that records that layout for one FilterSample type, the
// plug-in tree with sizes, offsets and union defaults, and the access
// information the core's interpreter reads on the filter's copy of the
// sample type.
#ifndef DDS_C_SQLFILTER_SQL_TYPE_SUPPORT_H
#define DDS_C_SQLFILTER_SQL_TYPE_SUPPORT_H

#include "qolvcore/cdr_interpreter_arena.h"
#include "qolvcore/cdr_typecode.h"
#include "runtime/log_private.h"
#include "sqlfilter/sql_types.h"

// Largest out-of-line size a sample may need (also the answer for a type
// that holds itself).
constexpr uint32_t SQL_HEAP_MAX = 0x7FFFFBFFu;
// Alignment entries of the layout.
enum SqlAlignmentEntry {
    SQL_ALIGN_BYTE,
    SQL_ALIGN_SHORT,
    SQL_ALIGN_LONG,
    SQL_ALIGN_FLOAT,
    SQL_ALIGN_DOUBLE,
    SQL_ALIGN_LONGLONG,
    SQL_ALIGN_LONGDOUBLE,
    SQL_ALIGN_POINTER
};
extern const DDS_UnsignedShort SQL_DEFAULT_ALIGNMENT[DDS_SQLFILTER_ALIGNMENT_COUNT];

// A walk's chain of visited objects (nodes, plug-ins or type codes).
inline bool sqlVisited(const ZUVCdrTypeCodeVisitNode *chain, const void *object, void **result) {
    return ZUVCdrTypeCode_isResourceVisited(chain, static_cast<const ZUVCdrTypeCode *>(object), result) != 0;
}
inline ZUVCdrTypeCodeVisitNode sqlVisitFrame(const ZUVCdrTypeCodeVisitNode *parent, const void *object, void *result) {
    return ZUVCdrTypeCodeVisitNode{const_cast<ZUVCdrTypeCodeVisitNode *>(parent),
                                   static_cast<const ZUVCdrTypeCode *>(object), result};
}

// Structures, unions, value types and sparse types: the kinds whose
// members the dynamic type and the plug-in tree are built for.
inline bool sqlIsAggregateKind(uint32_t kind) {
    return kind == DDS_TK_STRUCT || kind == DDS_TK_UNION || kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE;
}
// The same without sparse types: the kinds a field path and the
// interpreter's access information go into member by member.
inline bool sqlIsDenseAggregateKind(uint32_t kind) {
    return kind == DDS_TK_STRUCT || kind == DDS_TK_UNION || kind == DDS_TK_VALUE;
}

// Logs an internal error of the type support met by method.
inline void sqlLogInternalError(const char *method, const char *what) {
    DDSLog_exception(DDS_SUBMODULE_MASK_SQLFILTER, method, DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s, what);
}

// The kind of a type code, 0 when it cannot be read.
uint32_t sqlKindOfType(const DDS_TypeCode *tc);
// Whether a member is a plain optional one (neither required nor key).
bool sqlIsOptionalMember(const DDS_TypeCode *tc, uint32_t index);
// The settings a compile works with: the filter data's (the defaults
// when there is none), alignments left at 0 given their defaults.
DDS_SqlFilterGeneratorQos sqlSettingsInForce(const DDS_SqlFilterGeneratorQos *filter_data);
// Whether a member of the layout owns a block of its own (its slot is a
// pointer): pointer members other than arrays, and optional members while
// the legacy implementation is off.
bool sqlMemberHasBlock(const DDS_SqlTypeSupport_DynamicTypeMember *m);

extern "C" {

// ---- Layout (sizes of the filter-side representation) ------------------
DDS_Boolean DDS_SqlTypeSupportTypeCodeHelper_is_primitive(uint32_t kind);
int DDS_SqlTypeSupportTypeCodeHelper_get_primitive_size(uint32_t kind, uint32_t *size);
DDS_Boolean DDS_TypeCode_get_primitive_alignment(const DDS_UnsignedShort *align_qos, uint32_t kind,
                                                 uint32_t *alignment);
int DDS_TypeCode_get_size(const DDS_SqlTypeSupport_DynamicType *type, uint32_t *size);
int DDS_TypeCode_get_member_size(const DDS_SqlTypeSupport_DynamicType *type,
                                 const DDS_SqlTypeSupport_DynamicTypeMember *member, uint32_t *size);
int DDS_TypeCode_get_member_size_internal(const DDS_SqlTypeSupport_DynamicType *type,
                                          const DDS_SqlTypeSupport_DynamicTypeMember *member, uint32_t *size);

// ---- Field paths -----------------------------------------------------------
// Reads an index (base 16 after "0x") between blanks; *end is the next
// character.
int32_t DDS_TypeCode_get_array_index(const char *text, const char **end);
// The kind after every alias, 0 on an error.
uint32_t DDS_TypeCode_get_contained_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex);

// ---- Dynamic type ---------------------------------------------------------
DDS_SqlTypeSupport_DynamicType *DDS_SqlTypeSupport_create_dynamic_type(const DDS_TypeCode *type_code,
                                                                       const DDS_UnsignedShort *align_qos,
                                                                       DDS_SqlTypeSupportGlobalUnionMap *union_map,
                                                                       DDS_Boolean referenced);
void DDS_SqlTypeSupport_delete_dynamic_type(DDS_SqlTypeSupport_DynamicType *type);
DDS_SqlTypeSupportGlobalUnionMap *DDS_SqlTypeSupport_GlobalUnionMap_new(void);
void DDS_SqlTypeSupport_GlobalUnionMap_delete(DDS_SqlTypeSupportGlobalUnionMap *map);
DDS_SqlTypeSupport_DynamicTypeLabel *DDS_SqlTypeSupport_GlobalUnionMap_allocate_map(
    DDS_SqlTypeSupportGlobalUnionMap *map, uint32_t entries);
DDS_Boolean DDS_SqlTypeSupport_DynamicType_is_member_pointer(const DDS_TypeCode *tc, uint32_t index,
                                                             DDS_ExceptionCode_t *ex);

// Reads a stored discriminator of the kind at address (64-bit kinds at
// their width); false for a kind a discriminator cannot have.
DDS_Boolean DDS_SqlTypeSupport_DynamicType_get_label(uint32_t kind, const void *address, int64_t *value);
// The member index that carries the value, or -1.
int32_t DDS_SqlTypeSupport_DynamicType_get_label_index(const DDS_SqlTypeSupport_DynamicTypeLabel *labels,
                                                       int64_t value);
int DDS_SqlTypeSupport_DynamicType_label_compare(const void *left, const void *right);

// ---- Plug-in tree -----------------------------------------------------------
DDS_SqlTypeSupportDynamicTypePlugin *DDS_SqlTypeSupport_create_dynamic_plugin(DDS_SqlTypeSupport_DynamicType *type,
                                                                              REDABufferManager *buffer_manager);
void DDS_SqlTypeSupport_delete_dynamic_plugin(DDS_SqlTypeSupportDynamicTypePlugin *plugin);
uint32_t DDS_SqlTypeSupport_DynamicType_calculate_heap_max_size(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,
                                                                DDS_Boolean pointer);
uint32_t DDS_SqlTypeSupport_get_max_deserialized_size(const DDS_SqlTypeSupportDynamicTypePlugin *plugin);

// ---- Type support --------------------------------------------------------------
struct DDS_SqlTypeSupportBufferSettings {
    DDS_Long min_buffer_size;  // DDS_LENGTH_UNLIMITED allowed
    DDS_Boolean trim_to_size;
};
DDS_Boolean DDS_SqlTypeSupport_initialize(DDS_SqlTypeSupport *self, DDS_SqlTypeSupportGlobalUnionMap *union_map,
                                          DDS_SqlTypeSupport_DynamicType *type,
                                          const DDS_SqlTypeSupportBufferSettings *buffer_settings,
                                          const DDS_Octet *interpreter_settings);
void DDS_SqlTypeSupport_finalize(DDS_SqlTypeSupport *self);
// Sets the current sample buffer to its initial values before a sample is
// read: the legacy initialization when it is switched on, else the
// interpreter's.
DDS_Boolean DDS_SqlTypeSupport_initialize_deserialize_sample(DDS_SqlTypeSupport *self);
// Fills sample (the type support's current buffer) from a serialized
// sample with its encapsulation: the legacy reader when it is switched
// on, else the core's interpreter working in the arena, whose strings
// then point into the stream (which must outlive the sample).
DDS_Boolean DDS_SqlTypeSupport_deserialize(DDS_SqlTypeSupport *self, ZUVCdrStream *stream, void *sample);

// Rebuilding a serialized sample in a compiled filter's sample buffer.
// One attempt: DDS_SQLFILTER_DESERIALIZE_OK, _NO_ROOM when the buffer was
// too small, _FAILED otherwise.
#define DDS_SQLFILTER_DESERIALIZE_OK      0
#define DDS_SQLFILTER_DESERIALIZE_NO_ROOM 1
#define DDS_SQLFILTER_DESERIALIZE_FAILED  2
int DDS_SqlFilter_attemptDeserialize(struct DDS_SqlFilterProgram *program, ZUVCdrStream *stream);
// Attempts, growing the buffer while it is too small; false when the
// sample cannot be rebuilt (the stream is left wherever it stopped).
DDS_Boolean DDS_SqlFilter_deserialize(struct DDS_SqlFilterProgram *program, ZUVCdrStream *stream);
// The legacy road of both (the per-kind routines over the plug-in tree):
// the whole sample initialized and set to its defaults; the encapsulation
// read and the root read as XCDR1.
DDS_Boolean DDS_SqlTypeSupport_initialize_legacy_sample(DDS_SqlTypeSupport *self);
DDS_Boolean DDS_SqlTypeSupport_deserialize_legacy(DDS_SqlTypeSupport *self, ZUVCdrStream *stream, void *sample);

// ---- Per-kind routines of the legacy reader -------------------------------------
// Each kind's initialize, deserialize and free routines, and the constant
// plug-in records holding them (the plug-in tree copies them from there).
#define SQL_DECLARE_KIND_ROUTINES(KIND)                                                                               \
    DDS_Boolean DDS_SqlTypeSupport_initialize_##KIND(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample, \
                                                     DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip); \
    DDS_Boolean DDS_SqlTypeSupport_deserialize_##KIND(const DDS_SqlTypeSupportDynamicTypePlugin *plugin,              \
                                                      ZUVCdrStream *stream, void *sample, DDS_UnsignedLong offset,    \
                                                      DDS_Boolean pointer, DDS_Boolean skip);                         \
    void DDS_SqlTypeSupport_free_##KIND(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,              \
                                        DDS_UnsignedLong offset, DDS_Boolean pointer, DDS_Boolean skip);              \
    extern DDS_DLLEXPORT const DDS_SqlTypeSupportDynamicTypePlugin DDS_SqlTypeSupport_DynamicType_##KIND;
SQL_DECLARE_KIND_ROUTINES(Boolean)
SQL_DECLARE_KIND_ROUTINES(Char)
SQL_DECLARE_KIND_ROUTINES(Wchar)
SQL_DECLARE_KIND_ROUTINES(Double)
SQL_DECLARE_KIND_ROUTINES(LongDouble)
SQL_DECLARE_KIND_ROUTINES(Float)
SQL_DECLARE_KIND_ROUTINES(Long)
SQL_DECLARE_KIND_ROUTINES(LongLong)
SQL_DECLARE_KIND_ROUTINES(UnsignedLongLong)
SQL_DECLARE_KIND_ROUTINES(Octet)
SQL_DECLARE_KIND_ROUTINES(Short)
SQL_DECLARE_KIND_ROUTINES(UnsignedShort)
SQL_DECLARE_KIND_ROUTINES(UnsignedLong)
SQL_DECLARE_KIND_ROUTINES(String)
SQL_DECLARE_KIND_ROUTINES(Wstring)
SQL_DECLARE_KIND_ROUTINES(Sequence)
SQL_DECLARE_KIND_ROUTINES(Array)
SQL_DECLARE_KIND_ROUTINES(Alias)
SQL_DECLARE_KIND_ROUTINES(Union)
SQL_DECLARE_KIND_ROUTINES(Struct)
#undef SQL_DECLARE_KIND_ROUTINES

// Copies the routines of a kind into plugin; false for a kind without
// routines (sparse, unknown).
DDS_Boolean DDS_SqlTypeSupport_get_dynamic_typecode(uint32_t kind, DDS_SqlTypeSupportDynamicTypePlugin *plugin);
// A struct's base part at sample + *offset; *offset advances past it.
DDS_Boolean DDS_SqlTypeSupport_initialize_parent_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *parent, void *sample,
                                                        DDS_UnsignedLong *offset);
DDS_Boolean DDS_SqlTypeSupport_deserialize_parent_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *parent,
                                                         ZUVCdrStream *stream, void *sample, DDS_UnsignedLong *offset);
void DDS_SqlTypeSupport_free_parent_Struct(const DDS_SqlTypeSupportDynamicTypePlugin *parent, void *sample,
                                           DDS_UnsignedLong *offset);
// Gives back the out-of-line storage of the value at sample + offset.
DDS_Boolean DDS_SqlTypeSupport_release(const DDS_SqlTypeSupportDynamicTypePlugin *plugin, void *sample,
                                       DDS_UnsignedLong offset);

// ---- Access information on the filter's copy of the sample type -----------------
DDS_Boolean DDS_SqlTypeInterpreter_generateSampleAccessInfos(DDS_SqlTypeSupport_DynamicType *type, uint32_t *size,
                                                             uint32_t offset);
DDS_Boolean DDS_SqlTypeInterpreter_generateTypePlugins(DDS_SqlTypeSupport_DynamicType *type,
                                                       DDS_TypeCodeFactoryTypeCodeProgramsData *parent_programs,
                                                       const ZUVCdrTypeCodeVisitNode *chain);
DDS_Boolean DDS_SqlTypeInterpreter_finalizeSampleAccessInfosAndPlugins(DDS_TypeCode *type_code);
// The filter-side built-in type code standing for a primitive one.
DDS_TypeCode *DDS_SqlTypeInterpreter_getBuiltinTc(DDS_TypeCode *type_code);

}  // extern "C"

// What a type plug-in of the filter carries: the programs of its type and
// the initialization program they hold.
struct DDS_SqlTypeInterpreterTypePluginData {
    DDS_TypeCodeFactoryTypeCodeProgramsData *programs;
    const ZUVXCdrInterpreterPrograms *initialization;
};

// The callbacks through which the interpreter builds a sample copy in the
// type support's arena (the memory context).
extern "C" {
ZUVXCdrMemberValue DDS_SqlTypeInterpreter_getReferenceMemberValuePointer(ZUVXCdrMemberValue *result, void *sample,
                                                                         uint32_t *count, uint32_t offset, void *unused,
                                                                         const ZUVCdrTypeCode *tc,
                                                                         const ZUVXCdrMemberInfo *info,
                                                                         ZUVBoolean allocate, void *memory_context);
ZUVBoolean DDS_SqlTypeInterpreter_finalizeMember(void *sample, uint32_t offset, const ZUVXCdrMemberInfo *info,
                                                 ZUVBoolean clear, void *memory_context);
#define SQL_DECLARE_COUNT_HOOK(NAME)                                                                       \
    ZUVXCdrMemberValue NAME(ZUVXCdrMemberValue *result, ZUVBoolean *failure, void *sample, uint32_t count, \
                            uint32_t offset, const ZUVCdrTypeCode *tc, const ZUVXCdrMemberInfo *info,      \
                            ZUVBoolean allocate, ZUVBoolean exact, ZUVBoolean initialize, void *memory_context)
SQL_DECLARE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount1Byte);
SQL_DECLARE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount2Bytes);
SQL_DECLARE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount4Bytes);
SQL_DECLARE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount8Bytes);
SQL_DECLARE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCount16Bytes);
SQL_DECLARE_COUNT_HOOK(DDS_SqlTypeInterpreter_setSequenceMemberElementCountNBytes);
SQL_DECLARE_COUNT_HOOK(DDS_SqlTypeInterpreter_setStringElementCount);
SQL_DECLARE_COUNT_HOOK(DDS_SqlTypeInterpreter_setWstringElementCount);
#undef SQL_DECLARE_COUNT_HOOK
ZUVBoolean DDS_SqlTypeInterpreter_initializeMember(void *sample, const ZUVCdrTypeCode *tc,
                                                   const ZUVXCdrUnionDiscriminatorPair *selection, void *memory_context,
                                                   void *plugin_data);
ZUVBoolean DDS_SqlTypeInterpreter_initializeUnion(void *sample, const ZUVCdrTypeCode *tc,
                                                  const ZUVXCdrUnionDiscriminatorPair *selection, void *memory_context,
                                                  void *plugin_data);
}

// The static access records of strings, wide strings and sequences.
extern "C" {
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_string;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_wstring;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_1Byte;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_2Bytes;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_4Bytes;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_8Bytes;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_16Bytes;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_sequence_NBytes;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_1Byte_optional;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_2Bytes_optional;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_4Bytes_optional;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_8Bytes_optional;
extern DDS_DLLEXPORT ZUVXCdrSampleAccessInfo DDS_g_sqlfilter_sai_16Bytes_optional;
// Filter-side built-in primitive type codes (optional-value access records).
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_short_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_long_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_ushort_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_ulong_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_float_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_double_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_boolean_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_char_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_octet_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_longlong_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_ulonglong_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_longdouble_opt;
extern DDS_DLLEXPORT DDS_TypeCode DDS_g_tc_wchar_opt;
}

#endif
