// The SQL filter's compile road: the FilterSample type of the sample type,
// its dynamic type, the parameters, the parse into a program, and the
// program's filter-side type support.  Also the filter's configuration
// records, its operation table and its error texts.
#include <cstring>

#include "qolvcore/osapi.h"

#include "runtime/log_private.h"
#include "sqlfilter/sql_filter_sample.h"
#include "sqlfilter/sql_generator.h"
#include "sqlfilter/sql_scanner.h"
#include "sqlfilter/sql_type_support.h"

// Builds a filter program in stages, with one stack object, Compile, holding the intermediate
// results. Its steps run in a fixed order: type records, generator, parameters, expression, then
// the program's type support, since each step uses what the earlier ones left in the object. A
// step that fails stores an error code and returns false, and the entry point logs that code once.
// Whatever Compile still holds when it goes out of scope is released, so handing something over to
// the program means clearing the matching pointer. A finished program is later released through
// DDS_SqlFilter_finalize.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

const char *const FILTER_COMPILE_METHOD = "DDS_SqlFilter_compile";

// Indexed by the negated error code minus one, so the order is part of the contract: -1 picks the
// first text and -20 the last. A new code needs its text at the matching place and a wider range
// check in DDS_SqlFilter_getRetcodeString.
const char *const kErrorTexts[] = {"Syntax error",
                                   "Types not compatible",
                                   "Param exhausted",
                                   "Label exhausted",
                                   "Parse exhausted",
                                   "Program exhausted",
                                   "Unknown param used",
                                   "Comparison invalid",
                                   "Invalid lookup",
                                   "Invalid free",
                                   "Invalid QoS",
                                   "Invalid compiler",
                                   "Invalid parameter string",
                                   "Invalid expression",
                                   "Invalid symbol",
                                   "Invalid node",
                                   "Empty expression",
                                   "No typecode",
                                   "Invalid memory access",
                                   "Out of memory"};

void logError(int32_t code) {
    DDSLog_exception(SUBMODULE, FILTER_COMPILE_METHOD, DDS_LOG_SQLFILTER_COMPILER_ERROR_ds, int(code),
                     DDS_SqlFilter_getRetcodeString(code));
}

void freeProgram(DDS_SqlFilterProgram *program) {
    ZUVOsapiHeap_freeMemoryInternal(program, 0, FILTER_COMPILE_METHOD, ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
}

// What one compile holds until it ends.
struct Compile {
    // A private copy that outlives the generator, which is created with a pointer to it.
    DDS_SqlFilterGeneratorQos qos;
    DDS_SqlTypeSupportGlobalUnionMap *unionMap = nullptr;
    DDS_TypeCode *filterSample = nullptr;
    DDS_SqlTypeSupport_DynamicType *dynamicType = nullptr;
    DDS_SqlFilterGenerator *generator = nullptr;
    DDS_SqlFilterProgram *program = nullptr;
    int32_t error = 0;

    // Runs on success too, when the program has already been detached. The generator goes before
    // the dynamic type it was created with, and the dynamic type before the typecode it was built
    // from.
    ~Compile() {
        if (generator != nullptr) DDS_SqlFilterGenerator_delete_compiler_and_program(generator, nullptr);
        if (program != nullptr) {
            DDS_SqlTypeSupport_finalize(&program->type_support);
            freeProgram(program);
        }
        DDS_SqlTypeSupport_GlobalUnionMap_delete(unionMap);
        if (dynamicType != nullptr) DDS_SqlTypeSupport_delete_dynamic_type(dynamicType);
        if (filterSample != nullptr) DDS_SqlFilter_deleteFilterSampleTypecode(filterSample);
    }

    bool typeOf(const DDS_TypeCode *type, const char *expression, DDS_Long level) {
        unionMap = DDS_SqlTypeSupport_GlobalUnionMap_new();
        // The comma expression stores the error code first and then returns false, a form used
        // throughout these steps.
        if (unionMap == nullptr) return error = DDS_SQLFILTER_ERROR_NO_TYPECODE, false;
        if (DDS_TypeCodeFactory_get_instance() == nullptr) {
            DDSLog_exception(SUBMODULE, FILTER_COMPILE_METHOD, ZUV_LOG_GET_FAILURE_s, "typecode factory");
            return error = DDS_SQLFILTER_ERROR_NO_TYPECODE, false;
        }
        filterSample = DDS_SqlFilter_createFilterSampleTypecode(type, expression, level);
        if (filterSample == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, FILTER_COMPILE_METHOD, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
                                     "Filter sample TypeCode.\n");
            return error = DDS_SQLFILTER_ERROR_NO_TYPECODE, false;
        }
        // Uses the alignments from sqlSettingsInForce, where zero entries have already been
        // replaced by defaults.
        dynamicType = DDS_SqlTypeSupport_create_dynamic_type(filterSample, qos.alignment, unionMap, DDS_BOOLEAN_FALSE);
        if (dynamicType == nullptr) return error = DDS_SQLFILTER_ERROR_NO_TYPECODE, false;
        return true;
    }

    // Each parameter is one literal of the language.
    bool parameters(const DDS_StringSeq *params) {
        // A null sequence counts as no parameters. The position in the sequence is the index under
        // which the generator stores the literal, and the first one that does not parse ends the
        // compile.
        DDS_Long count = params != nullptr ? DDS_StringSeq_get_length(params) : 0;
        for (DDS_Long i = 0; i < count; ++i) {
            const char *text = DDS_StringSeq_get(params, i);
            if (!DDS_SqlFilterGenerator_parse_parameter(generator, i, text)) {
                DDSLog_exception(SUBMODULE, FILTER_COMPILE_METHOD, DDS_LOG_SQLFILTER_PARAMETER_STRING_ERROR_s, text);
                error = DDS_SQLFILTER_ERROR_PARAMETER_STRING;
                return false;
            }
        }
        return true;
    }

    // 0 on success; 1 for a syntax error (already logged); else the error.
    bool parse(const char *expression) {
        SqlScanner scanner(expression);
        if (!scanner.valid()) return error = DDS_SQLFILTER_ERROR_OUT_OF_MEMORY, false;
        if (DDS_SqlFilterparse(generator, scanner.handle()) != 0) {
            // The generator's own error is more precise, so it wins; a parse that fails without
            // setting one is reported as a syntax error.
            error = generator->error != 0 ? generator->error : DDS_SQLFILTER_ERROR_SYNTAX;
            return false;
        }
        program = DDS_SqlFilterGenerator_generate_code(generator);
        if (program == nullptr) {
            error = generator->error;
            return false;
        }
        // The program is still needed, so the compiler is deleted without it. Clearing the pointer
        // keeps the destructor from deleting the generator a second time.
        DDS_SqlFilterGenerator_delete_compiler(generator, nullptr);
        generator = nullptr;
        return true;
    }

    bool typeSupport() {
        DDS_SqlTypeSupport &ts = program->type_support;
        // Without deserialization support the record is zeroed and carries just the union map,
        // whose ownership passes to the program. The sample typecode stays with Compile and is
        // released when the compile ends.
        if (qos.deserialization_support == 0) {
            std::memset(&ts, 0, sizeof ts);
            ts.union_map = unionMap;
            unionMap = nullptr;
            return true;
        }
        DDS_SqlTypeSupportBufferSettings buffers{
            qos.deserialized_sample_min_buffer_size,
            qos.deserialized_sample_trim_to_size != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE};
        if (!DDS_SqlTypeSupport_initialize(&ts, unionMap, dynamicType, &buffers, qos.sample_settings)) {
            // Wipes whatever a failed initialization left behind, because the destructor finalizes
            // this record while Compile still owns and releases the union map and the typecode
            // itself.
            std::memset(&ts, 0, sizeof ts);
            return error = DDS_SQLFILTER_ERROR_PROGRAM_EXHAUSTED, false;
        }
        unionMap = nullptr;  // the program's now
        // If the type support kept this very typecode, the program now owns it and the destructor
        // must leave it alone. Otherwise it is still released at the end of the compile.
        if (ts.filter_sample_type_code == filterSample) filterSample = nullptr;
        return true;
    }
};

// Checks that no parameter string is null; nothing is added up. A null sequence passes as an empty
// one.
bool sumParameters(const DDS_StringSeq *params) {
    DDS_Long count = params != nullptr ? DDS_StringSeq_get_length(params) : 0;
    for (DDS_Long i = 0; i < count; ++i) {
        if (DDS_StringSeq_get(params, i) == nullptr) return false;
    }
    return true;
}

}  // namespace

DDS_SqlFilterGeneratorQos sqlSettingsInForce(const DDS_SqlFilterGeneratorQos *filter_data) {
    DDS_SqlFilterGeneratorQos qos = filter_data != nullptr ? *filter_data : DDS_SQLFILTER_QOS_DEFAULT;
    for (int i = 0; i < DDS_SQLFILTER_ALIGNMENT_COUNT; ++i) {
        // Zero means unset, entry by entry, so a caller can override one alignment and leave the
        // others at their defaults.
        if (qos.alignment[i] == 0) qos.alignment[i] = SQL_DEFAULT_ALIGNMENT[i];
    }
    return qos;
}

extern "C" {

// Initialized by position, so the values must follow the field order of the record. The eight zero
// alignments are filled in by sqlSettingsInForce when a compile starts.
const DDS_SqlFilterGeneratorQos DDS_SQLFILTER_QOS_DEFAULT = {256,
                                                             32,
                                                             32,
                                                             16,
                                                             32,
                                                             16,
                                                             4,
                                                             16,
                                                             1,
                                                             {0, 0, 0, 0, 0, 0, 0, 0},
                                                             32768,
                                                             0,
                                                             DDS_SqlFilter_symbol_lookup,
                                                             DDS_SqlFilter_enum_lookup,
                                                             DDS_SqlFilter_symbol_free,
                                                             0,
                                                             0,
                                                             2,
                                                             {1, 0}};

const DDS_SqlFilterGeneratorQos DDS_SQLFILTER_QOS_MIN = {
    8, 1, 2, 1, 0, 1, 0, 16, 1, {0, 0, 0, 0, 0, 0, 0, 0}, 32768, 0, nullptr, nullptr, nullptr, 0, 0, 2, {1, 0}};

// The last entry is the settings record handed back as filter_data. The const_cast fits the
// table's type; compiling copies the record and does not write to it.
const DDS_ContentFilter DDS_SQL_FILTER = {DDS_SqlFilter_compile,
                                          DDS_SqlFilter_writerCompile,
                                          DDS_SqlFilter_evaluate,
                                          DDS_SqlFilter_writerEvaluate,
                                          DDS_SqlFilter_finalize,
                                          DDS_SqlFilter_writerFinalize,
                                          DDS_SqlFilter_writerAttach,
                                          DDS_SqlFilter_writerDetach,
                                          DDS_SqlFilter_writerReturnLoan,
                                          const_cast<DDS_SqlFilterGeneratorQos *>(&DDS_SQLFILTER_QOS_DEFAULT)};

const char *DDS_SqlFilter_getRetcodeString(DDS_Long code) {
    // Code -1 gives index 0 and -20 gives index 19. Zero, positive codes and those below -20 fall
    // through to the general text.
    if (code >= -20 && code <= -1) return kErrorTexts[-code - 1];
    return "Unknown error";
}

DDS_ReturnCode_t DDS_SqlFilter_compile(void *filter_data, void **compiled_filter, const char *expression,
                                       const DDS_StringSeq *parameters, const DDS_TypeCode *type_code,
                                       const char *type_class_name, void *old_compile_data) {
    DDS_Long level = DDS_SqlTypeSupport_legacy_impl_is_enabled() ? 0 : 2;
    // Passing old_compile_data on has no effect there, as that parameter is unnamed; its release
    // is decided below from the return code. On failure the caller keeps the old program.
    const DDS_ReturnCode_t rc = DDS_SqlFilter_compileWithOptimizationLevel(
        static_cast<const DDS_SqlFilterGeneratorQos *>(filter_data), compiled_filter, expression, parameters, type_code,
        type_class_name, old_compile_data, level);
    // The old program stays in force until a new one replaces it.
    if (rc == DDS_RETCODE_OK && old_compile_data != nullptr) DDS_SqlFilter_finalize(filter_data, old_compile_data);
    return rc;
}

DDS_ReturnCode_t DDS_SqlFilter_compileWithOptimizationLevel(const DDS_SqlFilterGeneratorQos *qos,
                                                            void **compiled_filter, const char *expression,
                                                            const DDS_StringSeq *parameters,
                                                            const DDS_TypeCode *type_code, const char *, void *,
                                                            DDS_Long optimization_level) {
    // Without a place for the result nothing can be handed back. Past this check the output is set
    // to null, so a failed compile leaves no stale pointer in it.
    if (compiled_filter == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    *compiled_filter = nullptr;
    if (type_code == nullptr) {
        logError(DDS_SQLFILTER_ERROR_NO_TYPECODE);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The caller's record is left as it is: concurrent compiles may share it.
    Compile c;
    c.qos = sqlSettingsInForce(qos);
    // Rejects null strings before any type is built; this return logs nothing.
    if (!sumParameters(parameters)) return DDS_RETCODE_ERROR;
    // Only a null expression stops here. An empty string goes on to the parser.
    if (expression == nullptr) {
        c.error = DDS_SQLFILTER_ERROR_EXPRESSION;
    } else if (c.typeOf(type_code, expression, optimization_level)) {
        int32_t created = 0;
        // When no generator comes back, the reason is in created, since there is no generator to
        // ask for its error.
        c.generator = DDS_SqlFilterGenerator_create_compiler(&c.qos, c.dynamicType, &created);
        if (c.generator == nullptr) {
            c.error = created;
        } else if (c.parameters(parameters) && c.parse(expression) && c.typeSupport()) {
            *compiled_filter = c.program;
            // Detaches the program so that the destructor, which runs on this return, does not
            // free what the caller now holds.
            c.program = nullptr;
            return DDS_RETCODE_OK;
        }
    }
    logError(c.error);
    return DDS_RETCODE_ERROR;
}

void DDS_SqlFilter_finalize(void *, void *compiled_filter) {
    auto *program = static_cast<DDS_SqlFilterProgram *>(compiled_filter);
    if (program == nullptr) return;
    // The union map is deleted and its pointer cleared before the type support is finalized, so
    // the finalizer does not meet a map that is already gone. The program's memory goes last,
    // because the type support lies inside it.
    DDS_SqlTypeSupport_GlobalUnionMap_delete(program->type_support.union_map);
    program->type_support.union_map = nullptr;
    DDS_SqlTypeSupport_finalize(&program->type_support);
    freeProgram(program);
}

DDS_Boolean DDS_SqlFilter_query(void *, void *compiled_filter) {
    auto *program = static_cast<const DDS_SqlFilterProgram *>(compiled_filter);
    // A null program answers false.
    return program != nullptr && program->key_only ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
