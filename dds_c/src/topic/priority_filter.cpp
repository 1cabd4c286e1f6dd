// The priority filter: expressions over "@priority" compiled into a flat
// program of terms (relation, constant, join, nesting level) and
// evaluated on the sample's publication priority alone.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

// Compiles an expression over the publication priority into an array of terms and evaluates that
// array for a sample. Compilation splits a copy of the text at spaces and feeds the tokens to a
// state machine, which cycles through operand, relation, number and join. The finished program is
// handed out as opaque compile data, which evaluation reads without changing and finalization
// frees. A successful recompilation also frees the previous program, so its holder must switch to
// the new one.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

// The order from kNotEqual on matches the kRelations table in Compiler::relation, which stores the
// table position plus one; change both together.
enum Relation { kEnd = 0, kNotEqual, kLessOrEqual, kLess, kGreaterOrEqual, kGreater, kEqual };
enum Join { kOr = 0, kAnd = 1 };
// The negated code is the index into the message table below, so kNesting, -4, selects entry 4,
// "UNMATCHED_NESTING".
enum CompileError { kOk = 0, kSyntax = -1, kEmpty = -2, kInvalid = -3, kNesting = -4, kAllocation = -5 };

const char *const PRICompilerErrorMsg[] = {
    "OK", "SYNTAX_ERROR", "EMPTY_EXPRESSION", "INVALID_EXPRESSION", "UNMATCHED_NESTING", "ALLOCATON_ERROR"};

struct PriorityExpression {
    int32_t relation;
    int64_t value;
    // Joins this term to the one after it, not to the one before.
    int32_t join;
    int32_t level;
};

struct Program {
    PriorityExpression *terms;
    int32_t count;
};

enum State { kOperand, kRelation, kNumber, kAfterTerm };

// The state machine over the expression's tokens.
struct Compiler {
    PriorityExpression *terms = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;  // completed terms
    int32_t level = 0;
    State state = kOperand;

    // Counts the opening parentheses glued to the operand or standing in a token of their own.
    // "((" adds 2 to the level and still waits for an operand, while "(@priority" adds 1 and moves
    // on to the relation.
    int operand(const char *token) {
        // Stops before another term is begun once the count has passed the capacity; the array has
        // one slot beyond the capacity, so the writes up to here stay inside it.
        if (count > capacity) return kAllocation;
        int32_t opened = 0;
        while (*token == '(') {
            if (token[1] == '\0') {
                level += opened + 1;
                return kOk;
            }
            ++token;
            ++opened;
        }
        if (REDAString_iCompare(token, "@priority") != 0) return kSyntax;
        level += opened;
        state = kRelation;
        return kOk;
    }

    int relation(const char *token) {
        static const char *const kRelations[] = {"<>", "<=", "<", ">=", ">", "="};
        // The term takes the nesting level in force now, before a closing parenthesis after its
        // number lowers it.
        terms[count] = PriorityExpression{kEnd, 0, kAnd, level};
        for (int r = 0; r < 6; ++r) {
            if (std::strcmp(token, kRelations[r]) == 0) terms[count].relation = r + 1;
        }
        if (terms[count].relation == kEnd) return kSyntax;
        state = kNumber;
        return kOk;
    }

    int number(const char *token) {
        char *end = nullptr;
        // Base 0 lets the prefix choose the radix: "0x10" reads as 16 and "010" as 8. A value
        // outside the range of long is clamped to its limit.
        const long value = std::strtol(token, &end, 0);
        if (end == token) return kSyntax;
        terms[count].value = value;
        if (*end == ')') --level;
        ++count;
        state = kAfterTerm;
        return kOk;
    }

    int afterTerm(const char *token) {
        if (REDAString_iCompare(token, "OR") == 0 || REDAString_iCompare(token, "AND") == 0) {
            // The term just completed is at count - 1, because number() has already advanced the
            // count.
            terms[count - 1].join = REDAString_iCompare(token, "AND") == 0 ? kAnd : kOr;
            state = kOperand;
            return kOk;
        }
        if (token[0] == ')') {
            --level;
            return kOk;
        }
        // A group right after a complete term has no join to read.
        return kSyntax;
    }

    int feed(const char *token) {
        if (token[0] == '\0') return kSyntax;
        switch (state) {
            case kOperand: return operand(token);
            case kRelation: return relation(token);
            case kNumber: return number(token);
            case kAfterTerm: return afterTerm(token);
        }
        return kSyntax;
    }
};

// Works on a copy because strtok_r writes terminators into its input. The catch turns a failed
// string allocation into an error code, so that no exception leaves through the C interface.
int compileTerms(const char *expression, Compiler *c) {
    std::string copy;
    try {
        copy = expression;
    } catch (...) {
        return kAllocation;
    }
    char *context = nullptr;
    // Runs of spaces separate like one.
    for (char *token = strtok_r(copy.data(), " ", &context); token != nullptr;
         token = strtok_r(nullptr, " ", &context)) {
        const int rc = c->feed(token);
        if (rc != kOk) return rc;
    }
    if (c->count > c->capacity) return kAllocation;
    // The end marker occupies the extra slot when count equals capacity and is not included in
    // count.
    c->terms[c->count] = PriorityExpression{kEnd, 0, kOr, 0};
    // An expression that stops inside a term, or that holds nothing but spaces, also ends here
    // with kNesting.
    return c->state == kAfterTerm && c->level == 0 ? kOk : kNesting;
}

void freeProgram(Program *p) {
    if (p == nullptr) return;
    ZUVOsapiHeap_freeArray(p->terms);
    ZUVOsapiHeap_freeStructure(p);
}

bool compare(int32_t relation, int64_t p, int64_t v, bool *valid) {
    switch (relation) {
        case kNotEqual: return p != v;
        case kLessOrEqual: return p <= v;
        case kLess: return p < v;
        case kGreaterOrEqual: return p >= v;
        case kGreater: return p > v;
        case kEqual: return p == v;
        default: break;
    }
    *valid = false;
    DDSLog_exception(SUBMODULE, "DDS_PriFilter_evaluate", ZUV_LOG_ANY_FAILURE_s,
                     relation == kEnd ? "overrun expression length" : "illegal opcode in expression");
    return false;
}

// One group from index at base level; index moves past it.
bool evaluateGroup(const Program *p, int32_t *index, int32_t base, int64_t priority, bool *valid) {
    // Starting from true with an AND makes the first term's outcome the result as it stands.
    bool result = true;
    int32_t join = kAnd;
    int32_t i = *index;
    while (i < p->count && p->terms[i].level >= base && *valid) {
        int32_t next = i + 1;
        // A true result followed by OR settles the group, so the remaining terms are passed over
        // and join stays kOr. This gives AND precedence over OR among terms of one level: with
        // priority 5, "@priority > 3 OR @priority > 4 AND @priority > 9" is true after its first
        // term.
        if (!result || join == kAnd) {
            bool f = false;
            // A deeper term is evaluated by a nested call at its own level, which moves next past
            // the terms it consumed; the join is then read from the last of them.
            if (p->terms[i].level > base) {
                next = i;
                f = evaluateGroup(p, &next, p->terms[i].level, priority, valid);
            } else {
                f = compare(p->terms[i].relation, priority, p->terms[i].value, valid);
            }
            result = join == kAnd ? (result && f) : (result || f);
            join = p->terms[next - 1].join;
        } else {
            join = kOr;
        }
        i = next;
    }
    *index = i;
    return result;
}

}  // namespace

extern "C" {

const DDS_ContentFilter DDS_PRI_FILTER = {DDS_PriFilter_compile,
                                          nullptr,
                                          DDS_PriFilter_evaluate,
                                          nullptr,
                                          DDS_PriFilter_finalize,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};

DDS_ReturnCode_t DDS_PriFilter_compile(void *, void **new_compile_data, const char *expression, const DDS_StringSeq *,
                                       const DDS_TypeCode *, const char *, void *old_compile_data) {
    *new_compile_data = nullptr;
    int rc = kOk;
    Compiler c;
    Program *program = nullptr;
    if (expression == nullptr || expression[0] == '\0') {
        rc = kEmpty;
    } else {
        // An upper bound on the number of terms. The shortest term, such as "@priority > 5", has
        // 13 characters and gives 16 / 15 = 1; two of them with " OR " between have 30 and give 33
        // / 15 = 2.
        c.capacity = static_cast<int32_t>((std::strlen(expression) + 3) / 15);
        if (!ZUVOsapiHeap_allocateStructure(&program, Program) ||
            !ZUVOsapiHeap_allocateArray(&c.terms, c.capacity + 1, PriorityExpression)) {
            rc = kAllocation;
        } else {
            rc = compileTerms(expression, &c);
        }
    }
    // Either allocation may have succeeded alone, so both are released separately.
    if (rc != kOk) {
        if (program != nullptr) ZUVOsapiHeap_freeStructure(program);
        if (c.terms != nullptr) ZUVOsapiHeap_freeArray(c.terms);
        DDSLog_exception(SUBMODULE, "DDS_PriFilter_compile", ZUV_LOG_ANY_FAILURE_ss,
                         "PRIORITY FILTER compiler failed with error-code ", PRICompilerErrorMsg[-rc]);
        // The old program stays in force for its holder.
        return DDS_RETCODE_ERROR;
    }
    // The term array now belongs to the program, and the old program is freed only at this point,
    // when nothing can fail any more.
    program->terms = c.terms;
    program->count = c.count;
    freeProgram(static_cast<Program *>(old_compile_data));
    *new_compile_data = program;
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_PriFilter_evaluate(void *, void *compile_data, const void *, const DDS_FilterSampleInfo *meta_data) {
    const auto *program = static_cast<const Program *>(compile_data);
    if (program == nullptr || meta_data == nullptr) return DDS_BOOLEAN_FALSE;
    int32_t index = 0;
    bool valid = true;
    const bool result = evaluateGroup(program, &index, 0, meta_data->priority, &valid);
    // An invalid relation code rejects the sample, whatever the partial result was.
    return valid && result ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_PriFilter_evaluateCompoundExpression(void *program, DDS_Long *index, DDS_Long priority) {
    const auto *p = static_cast<const Program *>(program);
    if (p == nullptr || index == nullptr || *index < 0 || *index >= p->count) return DDS_BOOLEAN_FALSE;
    bool valid = true;
    // The base is the level of the term at *index, and *index is moved past the terms covered, so
    // a caller can continue from there.
    const bool result = evaluateGroup(p, index, p->terms[*index].level, priority, &valid);
    return valid && result ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_PriFilter_finalize(void *, void *compile_data) { freeProgram(static_cast<Program *>(compile_data)); }

DDS_Long DDS_PriFilter_query(void *, void *, DDS_Long) { return 0; }

}  // extern "C"
