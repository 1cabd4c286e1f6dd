/* The SQL content filter ("DDSSQL", and "DDSSTRINGMATCH" on the same
 * engine): its configuration, its operation table, the compile, evaluate
 * and finalize operations, and the process-wide switches of its
 * filter-side type support.
 *
 * A compiled filter is an opaque block; it lives from a successful compile
 * until DDS_SqlFilter_finalize. */
#ifndef DDS_C_SQLFILTER_H
#define DDS_C_SQLFILTER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_content_filter.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typecode.h"

DDS_C_BEGIN_DECLS

/* ---- Compiler error codes ---------------------------------------------- */
#define DDS_SQLFILTER_ERROR_SYNTAX            (-1)
#define DDS_SQLFILTER_ERROR_TYPES             (-2)
#define DDS_SQLFILTER_ERROR_PARAM_EXHAUSTED   (-3)
#define DDS_SQLFILTER_ERROR_LABEL_EXHAUSTED   (-4)
#define DDS_SQLFILTER_ERROR_PARSE_EXHAUSTED   (-5)
#define DDS_SQLFILTER_ERROR_PROGRAM_EXHAUSTED (-6)
#define DDS_SQLFILTER_ERROR_UNKNOWN_PARAM     (-7)
#define DDS_SQLFILTER_ERROR_COMPARISON        (-8)
#define DDS_SQLFILTER_ERROR_LOOKUP            (-9)
#define DDS_SQLFILTER_ERROR_FREE              (-10)
#define DDS_SQLFILTER_ERROR_QOS               (-11)
#define DDS_SQLFILTER_ERROR_COMPILER          (-12)
#define DDS_SQLFILTER_ERROR_PARAMETER_STRING  (-13)
#define DDS_SQLFILTER_ERROR_EXPRESSION        (-14)
#define DDS_SQLFILTER_ERROR_SYMBOL            (-15)
#define DDS_SQLFILTER_ERROR_NODE              (-16)
#define DDS_SQLFILTER_ERROR_EMPTY             (-17)
#define DDS_SQLFILTER_ERROR_NO_TYPECODE       (-18)
#define DDS_SQLFILTER_ERROR_MEMORY_ACCESS     (-19)
#define DDS_SQLFILTER_ERROR_OUT_OF_MEMORY     (-20)

/* ---- Configuration -------------------------------------------------------- */

/* One operand of an expression (opaque outside the compiler). */
struct DDS_SqlFilterSymbol;

/* Resolves the field name [name_start, name_end) against the lookup
 * context (the filter-side type of the filtered sample); null_comparison
 * is set for the field of a comparison with NULL.  A new symbol, or null. */
typedef struct DDS_SqlFilterSymbol *(*DDS_SqlFilterSymbolLookupFunction)(const char *name_start, const char *name_end,
                                                                         void *context, DDS_Boolean null_comparison);
/* The enumerator named [name_start, name_end) of an enum member's type as a
 * new symbol holding its value, or null. */
typedef struct DDS_SqlFilterSymbol *(*DDS_SqlFilterEnumLookupFunction)(const char *name_start, const char *name_end,
                                                                       const struct DDS_SqlFilterSymbol *member);
typedef void (*DDS_SqlFilterSymbolFreeFunction)(struct DDS_SqlFilterSymbol *symbol);

/* Alignments of the filter-side sample representation, by entry:
 * boolean/char/octet, short/unsigned short/wchar, long/unsigned long/enum,
 * float, double, long long/unsigned long long, long double, pointers.  0
 * stands for the default 1, 2, 4, 4, 8, 8, 1, 8. */
#define DDS_SQLFILTER_ALIGNMENT_COUNT 8

typedef struct DDS_SqlFilterGeneratorQos {
    DDS_Long parse_tree_initial_size;
    DDS_Long parse_tree_increment;
    DDS_Long label_table_initial_size;
    DDS_Long label_table_increment;
    DDS_Long parameter_table_initial_size;
    DDS_Long parameter_table_increment;
    DDS_Long program_initial_size;
    DDS_Long program_increment;
    /* 0: compiled filters get no filter-side type support */
    DDS_Long deserialization_support;
    DDS_UnsignedShort alignment[DDS_SQLFILTER_ALIGNMENT_COUNT];
    /* DDS_LENGTH_UNLIMITED: start at the largest size a sample may need */
    DDS_Long deserialized_sample_min_buffer_size;
    DDS_Long deserialized_sample_trim_to_size;
    DDS_SqlFilterSymbolLookupFunction symbol_lookup;
    DDS_SqlFilterEnumLookupFunction enum_lookup;
    DDS_SqlFilterSymbolFreeFunction symbol_free;
    DDS_Long character_encoding_kind;    /* 0: UTF-8 */
    DDS_Long unicode_normalization_kind; /* 0: none */
    DDS_Long escaped_characters;         /* 0: patterns have no escapes */
    /* handed to the type support: a flag, then the unknown-union-
     * discriminator mode */
    DDS_Octet sample_settings[2];
} DDS_SqlFilterGeneratorQos;

extern DDS_DLLEXPORT const DDS_SqlFilterGeneratorQos DDS_SQLFILTER_QOS_DEFAULT;
/* The smallest settings a configuration may hold. */
extern DDS_DLLEXPORT const DDS_SqlFilterGeneratorQos DDS_SQLFILTER_QOS_MIN;

/* The SQL filter's operation table; its filter data is
 * DDS_SQLFILTER_QOS_DEFAULT. */
extern DDS_DLLEXPORT const DDS_ContentFilter DDS_SQL_FILTER;

/* ---- Operations ------------------------------------------------------------ */

/* Compiles expression, with its parameters, against type_code; filter_data
 * is a DDS_SqlFilterGeneratorQos (null: the default), which is not
 * written.  type_class_name is not used; old_compile_data (may be null) is
 * finalized once the new one compiled, and stays otherwise.  BAD_PARAMETER without a type code,
 * ERROR for a null parameter and for every compiler error (logged with its
 * code), OUT_OF_RESOURCES when memory runs out before compiling.  On
 * failure *compiled_filter is null and nothing stays allocated. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SqlFilter_compile(void *filter_data, void **compiled_filter, const char *expression,
                                                     const DDS_StringSeq *parameters, const DDS_TypeCode *type_code,
                                                     const char *type_class_name, void *old_compile_data);
/* As compile; the optimization level keys the cached filter-side type (0
 * for the legacy filter-side implementation, 2 otherwise). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SqlFilter_compileWithOptimizationLevel(
    const DDS_SqlFilterGeneratorQos *qos, void **compiled_filter, const char *expression,
    const DDS_StringSeq *parameters, const DDS_TypeCode *type_code, const char *type_class_name, void *old_compile_data,
    DDS_Long optimization_level);
DDS_DLLEXPORT void DDS_SqlFilter_finalize(void *filter_data, void *compiled_filter);
/* TRUE when the compiled expression reads key members only. */
DDS_DLLEXPORT DDS_Boolean DDS_SqlFilter_query(void *filter_data, void *compiled_filter);
/* Whether a sample in memory with its sample information passes; FALSE
 * for a null compiled filter and on an evaluation error (logged).  The
 * sample is in the filter-side representation: the type's C record for
 * structs of primitives, strings, sequences, arrays and optional members
 * (held by pointer); union members do not overlap (each follows the
 * discriminator in declaration order). */
DDS_DLLEXPORT DDS_Boolean DDS_SqlFilter_evaluate(void *filter_data, void *compiled_filter, const void *sample,
                                                 const DDS_FilterSampleInfo *meta_data);
/* As evaluate, on a serialized sample (a struct PRESSerializedSampleData,
 * encapsulation header first), rebuilt in the filter's own representation
 * unless the expression reads only the sample information.  FALSE when it
 * cannot be read or exceeds the largest sample the type allows. */
DDS_DLLEXPORT DDS_Boolean DDS_SqlFilter_evaluateOnSerialized(void *filter_data, void *compiled_filter,
                                                             const void *serialized_sample,
                                                             const DDS_FilterSampleInfo *meta_data);
/* ---- Filtering on the writer's side ------------------------------------------
 * A writer attaches once, compiles each matched reader's expression with
 * the reader's cookie and asks per sample which readers the sample
 * passes.  It filters only for expressions that test one GUID member of
 * the sample information (the same one for all of its readers): for
 * those, property->writer_side_filter_optimization is TRUE; for any other
 * (or one that does not compile) it is FALSE and the reader filters for
 * itself.  reserved at attach: null, or four 32-bit values (initial,
 * maximum -1 unlimited, increment, cap -1 none) bounding the GUID values
 * remembered; beyond them the least recently used one is reused. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SqlFilter_writerAttach(void *filter_data, void **writer_filter_data, void *reserved);
DDS_DLLEXPORT void DDS_SqlFilter_writerDetach(void *filter_data, void *writer_filter_data);
/* Always DDS_RETCODE_OK. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SqlFilter_writerCompile(void *filter_data, void *writer_filter_data,
                                                           DDS_ExpressionProperty *property, const char *expression,
                                                           const DDS_StringSeq *parameters,
                                                           const DDS_TypeCode *type_code, const char *type_class_name,
                                                           const DDS_Cookie_t *cookie);
DDS_DLLEXPORT void DDS_SqlFilter_writerFinalize(void *filter_data, void *writer_filter_data,
                                                const DDS_Cookie_t *cookie);
/* The cookies of the readers the sample passes (empty when the sample
 * information has no such GUID), lent until writer_return_loan; null on
 * a failure (the readers then filter for themselves). */
DDS_DLLEXPORT DDS_CookieSeq *DDS_SqlFilter_writerEvaluate(void *filter_data, void *writer_filter_data,
                                                          const void *sample, const DDS_FilterSampleInfo *meta_data);
/* As writer_evaluate: the sample information decides, the serialized
 * sample is not read. */
DDS_DLLEXPORT DDS_CookieSeq *DDS_SqlFilter_writerEvaluateOnSerialized(void *filter_data, void *writer_filter_data,
                                                                      const void *serialized_sample,
                                                                      const DDS_FilterSampleInfo *meta_data);
DDS_DLLEXPORT void DDS_SqlFilter_writerReturnLoan(void *filter_data, void *writer_filter_data, DDS_CookieSeq *cookies);

/* The text of a compiler error code; "Unknown error" for any other. */
DDS_DLLEXPORT const char *DDS_SqlFilter_getRetcodeString(DDS_Long code);

/* The type a compiled program addresses: struct "FilterSample" of two
 * pointers, "__data" (the filter's cached copy of type_code) and "__info"
 * (the filter sample information type, with short member names when the
 * expression uses them).  Null on failure. */
DDS_DLLEXPORT DDS_TypeCode *DDS_SqlFilter_createFilterSampleTypecode(const DDS_TypeCode *type_code,
                                                                     const char *expression,
                                                                     DDS_Long optimization_level);
/* Deletes a FilterSample type code, leaving its shared member types, and
 * drops its hold on the cached copy. */
DDS_DLLEXPORT void DDS_SqlFilter_deleteFilterSampleTypecode(DDS_TypeCode *filter_sample_type_code);
/* MD5 of the expression's distinct field names, indexes removed, sorted,
 * each followed by a NUL.  member_count and member_buffer (the names, to
 * free with DDS_String_free) may be null. */
DDS_DLLEXPORT DDS_Boolean DDS_SqlFilter_getFilterExpressionMemberHash(DDS_Octet hash[16], DDS_Long *member_count,
                                                                      char **member_buffer, const char *expression);
/* TRUE when a field of the expression is a short sample-information name
 * ("@py", "@si.wg.v", ...). */
DDS_DLLEXPORT DDS_Boolean DDS_SqlFilter_shortNamesFilterExpression(const char *expression);

/* The default lookup functions of DDS_SQLFILTER_QOS_DEFAULT. */
DDS_DLLEXPORT struct DDS_SqlFilterSymbol *DDS_SqlFilter_symbol_lookup(const char *name_start, const char *name_end,
                                                                      void *context, DDS_Boolean null_comparison);
DDS_DLLEXPORT struct DDS_SqlFilterSymbol *DDS_SqlFilter_enum_lookup(const char *name_start, const char *name_end,
                                                                    const struct DDS_SqlFilterSymbol *member);
DDS_DLLEXPORT void DDS_SqlFilter_symbol_free(struct DDS_SqlFilterSymbol *symbol);

/* ---- Switches of the filter-side type support -----------------------------
 * Process-wide, all off at load.  Set them before any filter is compiled
 * and leave them while compiled filters exist. */
DDS_DLLEXPORT void DDS_SqlTypeSupport_enable_legacy_impl(void);
DDS_DLLEXPORT void DDS_SqlTypeSupport_disable_legacy_impl(void);
DDS_DLLEXPORT DDS_Boolean DDS_SqlTypeSupport_legacy_impl_is_enabled(void);
DDS_DLLEXPORT void DDS_SqlTypeSupport_enable_legacy_impl_initialization(void);
DDS_DLLEXPORT void DDS_SqlTypeSupport_disable_legacy_impl_initialization(void);
DDS_DLLEXPORT DDS_Boolean DDS_SqlTypeSupport_legacy_impl_initialization_is_enabled(void);
DDS_DLLEXPORT void DDS_SqlTypeSupport_disable_member_skip(void);
DDS_DLLEXPORT void DDS_SqlTypeSupport_enable_member_skip(void);
DDS_DLLEXPORT DDS_Boolean DDS_SqlTypeSupport_member_skip_is_disabled(void);

DDS_C_END_DECLS

#endif
