// Constant expressions of XML type definitions (array dimensions, bounds,
// constants, enumerator values, case labels, member annotations): one
// text is evaluated into one 64-bit value of a kind the caller chooses.
// Names that are not literals are handed to a callback of the caller.
#ifndef DDS_C_XML_XML_EXPRESSION_EVALUATOR_H
#define DDS_C_XML_XML_EXPRESSION_EVALUATOR_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_typecode.h"

DDS_C_BEGIN_DECLS

/* Result codes of the evaluator. */
#define DDS_EXPRESSION_OK         0
#define DDS_EXPRESSION_SYNTAX     2 /* syntax or operator error */
#define DDS_EXPRESSION_UNRESOLVED 3 /* a name that cannot be resolved yet */
#define DDS_EXPRESSION_LIMIT      4 /* a limit or resource failure */

/* Longest token, in characters. */
#define DDS_EXPRESSION_TOKEN_MAX 254
/* Deepest nesting of parentheses. */
#define DDS_EXPRESSION_DEPTH_MAX 256

/* A value: its kind (DDS_TK_LONGLONG, DDS_TK_ULONGLONG or DDS_TK_DOUBLE)
 * and 8 bytes read according to it. */
typedef struct DDS_ExpressionValue {
    DDS_Long kind;
    union {
        DDS_LongLong ll;
        DDS_UnsignedLongLong ull;
        DDS_Double d;
        const char *str; /* a text converted to an annotation value */
    } value;
} DDS_ExpressionValue;

struct DDS_ExpressionEvaluator;

/* Fills the value of the name (kind and value) and returns 0, or another
 * result code (DDS_EXPRESSION_UNRESOLVED: not known yet). */
typedef int (*DDS_ExpressionEvaluator_GetVariableValue)(struct DDS_ExpressionEvaluator *self,
                                                        DDS_ExpressionValue *value, const char *name, void *param);

#define DDS_EXPRESSION_TOKEN_VALUE    1
#define DDS_EXPRESSION_TOKEN_OPERATOR 2

struct DDS_ExpressionEvaluator {
    DDS_ExpressionEvaluator_GetVariableValue getVariableValue;
    void *variableParam;
    DDS_Long reportErrors;
    const char *expressionStart;
    const char *position;
    char token[DDS_EXPRESSION_TOKEN_MAX + 2];
    DDS_Long tokenKind;
    DDS_Long depth; /* parentheses open */
};

DDS_DLLEXPORT struct DDS_ExpressionEvaluator *DDS_ExpressionEvaluator_new(
    DDS_ExpressionEvaluator_GetVariableValue getVariableValue, void *variableParam, DDS_Long reportErrors);
DDS_DLLEXPORT void DDS_ExpressionEvaluator_delete(struct DDS_ExpressionEvaluator *self);
/* Evaluates text in the kind the caller set in value->kind; the result
 * code, with value->value set on success. */
DDS_DLLEXPORT int DDS_ExpressionEvaluator_evaluate(struct DDS_ExpressionEvaluator *self, DDS_ExpressionValue *value,
                                                   const char *text);

/* Chooses the evaluation kind for a target type-code kind: 1 when the
 * target is numeric, 0 otherwise. */
DDS_DLLEXPORT int DDS_ExpressionValue_setPrimitiveDiscriminator(DDS_ExpressionValue *self, DDS_TCKind target);
/* Stores the value into an annotation value whose kind the caller set:
 * 1, or 0 for another kind or when a copy cannot be made. */
DDS_DLLEXPORT int DDS_ExpressionValue_toAnnotationParameterValue(const DDS_ExpressionValue *self,
                                                                 DDS_AnnotationParameterValue *target);

DDS_C_END_DECLS

#endif
