// The SQL filter's code generator: the parser hands it symbols (operands)
// and asks it for comparison and AND/OR nodes as rules are reduced; it
// checks operand types, resolves NOT by negation, and finally emits the
// filter program.  Failures are kept as the generator's error code.
#ifndef DDS_C_SQLFILTER_SQL_GENERATOR_H
#define DDS_C_SQLFILTER_SQL_GENERATOR_H

#include "sqlfilter/sql_types.h"

struct DDS_SqlFilterGenerator {
    DDS_SqlFilterGeneratorQos qos;
    DDS_SqlFilterSymbol temporaries[3];
    int32_t next_temporary;
    DDS_SqlFilterNode *nodes;
    int32_t node_count;
    int32_t node_capacity;
    uint32_t *labels;  // label id to code offset
    int32_t label_capacity;
    DDS_SqlFilterSymbol *parameters;
    int32_t parameter_capacity;
    int32_t highest_parameter;
    int32_t root;
    int32_t next_label;
    uint32_t code_position;  // offsets from the start of the program block
    uint32_t data_position;
    uint32_t path_position;
    void *lookup_context;
    uint32_t program_capacity;  // bytes of the block
    uint32_t code_size;         // running estimate
    uint32_t data_size;
    uint32_t path_size;
    int32_t error;
    DDS_SqlFilterProgram *program;
    DDS_SqlFilterSymbolLookupFunction symbol_lookup;
    DDS_SqlFilterSymbolFreeFunction symbol_free;
    DDS_SqlFilterEnumLookupFunction enum_lookup;
};

extern "C" {

DDS_SqlFilterGenerator *DDS_SqlFilterGenerator_create_compiler(const DDS_SqlFilterGeneratorQos *qos,
                                                               void *lookup_context, int32_t *error);
DDS_Boolean DDS_SqlFilterGenerator_init_compiler(DDS_SqlFilterGenerator *g, const DDS_SqlFilterGeneratorQos *qos,
                                                 void *lookup_context);
// Frees the generator, not its program.
DDS_Boolean DDS_SqlFilterGenerator_delete_compiler(DDS_SqlFilterGenerator *g, int32_t *error);
DDS_Boolean DDS_SqlFilterGenerator_delete_compiler_and_program(DDS_SqlFilterGenerator *g, int32_t *error);
int32_t DDS_SqlFilterGenerator_get_error_code(const DDS_SqlFilterGenerator *g);

// Builds the parameter symbols of the text (parameters separated by ":").
// *count receives the index being parsed when it stopped.
DDS_Boolean DDS_SqlFilterGenerator_parse_parameter_string(DDS_SqlFilterGenerator *g, int32_t *count, const char *text);
// Stores one parameter, a single literal, at index.
DDS_Boolean DDS_SqlFilterGenerator_parse_parameter(DDS_SqlFilterGenerator *g, int32_t index, const char *text);

DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_int(DDS_SqlFilterGenerator *g, int32_t value);
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_longint(DDS_SqlFilterGenerator *g, int64_t value);
// An integer literal above the signed 64-bit range.
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_ulongint(DDS_SqlFilterGenerator *g, uint64_t value);
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_float(DDS_SqlFilterGenerator *g, double value);
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_boolean_symbol(DDS_SqlFilterGenerator *g, int32_t flag);
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_null_symbol(DDS_SqlFilterGenerator *g);
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_symbol_string(DDS_SqlFilterGenerator *g, const char *start,
                                                              const char *end);
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_hex_function_symbol(DDS_SqlFilterGenerator *g, const char *text);
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_get_parameter_symbol(DDS_SqlFilterGenerator *g, int32_t index);
DDS_SqlFilterSymbol *DDS_SqlFilterGenerator_range_symbol(DDS_SqlFilterSymbol *low, DDS_SqlFilterSymbol *high);
int32_t DDS_SqlFilterGenerator_check_pattern(const char *start, const char *end);

int32_t DDS_SqlFilterGenerator_compare_symbols(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *left,
                                               DDS_SqlFilterSymbol *right, int32_t relation, DDS_Boolean release,
                                               DDS_Boolean pattern);
int32_t DDS_SqlFilterGenerator_compare_range(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *member,
                                             DDS_SqlFilterSymbol *low);
int32_t DDS_SqlFilterGenerator_create_parent(DDS_SqlFilterGenerator *g, int32_t left, int32_t right, int32_t type);
int32_t DDS_SqlFilterGenerator_negate_subtree(DDS_SqlFilterGenerator *g, int32_t index);

DDS_SqlFilterProgram *DDS_SqlFilterGenerator_generate_code(DDS_SqlFilterGenerator *g);

}  // extern "C"

// Releases a symbol through the generator when it is a member symbol.
void sqlReleaseMember(DDS_SqlFilterGenerator *g, DDS_SqlFilterSymbol *symbol);
// The negation of a relation code.
int32_t sqlNegateRelation(int32_t relation);

// ---- The parser ---------------------------------------------------------------
extern "C" {
// Parses the scanner's whole text into the generator: 0 for a complete
// condition, 1 for a syntax error or a failed generator operation, 2 when
// its stack would pass its limit.
int DDS_SqlFilterparse(DDS_SqlFilterGenerator *g, void *scanner);
// Logs a syntax-error message; returns 1.
int DDS_SqlFiltererror(void *ignored, const char *message);
}

#endif
