// The SQL filter parser.  Conditions are read with an explicit stack of
// operands and pending AND, OR and parenthesis entries (AND binds more
// tightly than OR, both group from the left); predicates are read token by
// token.  Each reduction calls the generator, and the first syntax error or
// failed generator operation ends the parse.
#include <string>
#include <vector>

#include "runtime/log_private.h"
#include "sqlfilter/sql_generator.h"
#include "sqlfilter/sql_heap.h"
#include "sqlfilter/sql_scanner.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

constexpr int32_t kInitialStack = 200;
constexpr int32_t kMaximumStack = 10000;

// NotParen is an opening parenthesis with a NOT in front of it. Storing the NOT in the entry lets
// closeParenthesis() negate the whole group once its single node is known.
enum class Entry : int32_t { Operand, And, Or, Paren, NotParen };

// node is meaningful for Operand entries only; the other kinds carry -1. Nodes are plain numbers
// issued by the generator, so dropping an entry frees nothing.
struct StackEntry {
    Entry kind;
    int32_t node;
};

// Stop becomes return code 1 and Exhausted becomes 2. Any value other than Continue must be passed
// straight up, because run() leaves its loop on it.
enum class Outcome { Continue, Stop, Exhausted };

// Works as a two-state machine. operand() runs while a condition must start, afterOperand() once
// one is complete, and expectingOperand_ selects between them. Nesting lives in stack_ rather than
// in recursive calls, so deeply nested parentheses do not deepen the call stack. The predicate
// methods call each other directly and hand back one node number.
class Parser {
public:
    Parser(DDS_SqlFilterGenerator *g, void *scanner) : g_(g), scanner_(scanner) {}
    ~Parser() { sqlDeleteArray(stack_); }

    int run() {
        // The first block must exist before any push, and grow() does not log a failure itself,
        // hence the call to exhausted() here.
        if (!grow()) return exhausted();
        // Loads the lookahead token that every later step inspects before consuming anything.
        advance();
        Outcome o = Outcome::Continue;
        while (o == Outcome::Continue && !done_) o = expectingOperand_ ? operand() : afterOperand();
        // No message here: push() or syntaxError() has already reported the exhaustion.
        if (o == Outcome::Exhausted) return 2;
        if (o == Outcome::Stop) return 1;
        // Reached only after the final reduce(true) outside parentheses, which leaves exactly one
        // operand at index 0. On errors root is not touched.
        g_->root = stack_[0].node;
        return 0;
    }

private:
    DDS_SqlFilterGenerator *g_;
    void *scanner_;
    // The first unread token. A method that recognises it calls advance(), so on return token_ is
    // whatever follows the text that was consumed.
    int token_ = SQL_TOKEN_END;
    // Belongs to token_ and is passed to the scanner again by each advance(), so positions and
    // numbers needed later must be copied out first.
    DDS_SqlFilterTokenValue value_{};
    StackEntry *stack_ = nullptr;
    int32_t depth_ = 0;
    int32_t capacity_ = 0;
    // Counts Paren and NotParen entries on the stack, which saves searching it. It must change
    // together with their push and pop.
    int32_t openParentheses_ = 0;
    bool expectingOperand_ = true;
    bool done_ = false;

    // An invalid character ends the input.
    void advance() {
        token_ = DDS_SqlFilterlex(&value_, scanner_);
        if (token_ < 0) token_ = SQL_TOKEN_END;
    }

    // Doubles the capacity from 200 up to 6400, then clips 12800 to the limit of 10000. At the
    // limit next equals capacity_, so the call fails. capacity_ changes only after a successful
    // resize.
    bool grow() {
        int32_t next = capacity_ == 0 ? kInitialStack : capacity_ * 2;
        if (next > kMaximumStack) next = kMaximumStack;
        if (next <= capacity_ || !sqlResizeArray(&stack_, size_t(next), "StackEntry")) return false;
        capacity_ = next;
        return true;
    }

    int exhausted() {
        DDS_SqlFiltererror(nullptr, "memory exhausted");
        return 2;
    }

    // Only nesting makes the stack deep. Without parentheses it holds at most five entries, as in
    // a OR b AND c, because afterOperand() reduces before it pushes an operator.
    Outcome push(Entry kind, int32_t node = -1) {
        if (depth_ == capacity_ && !grow()) {
            exhausted();
            return Outcome::Exhausted;
        }
        stack_[depth_++] = StackEntry{kind, node};
        return Outcome::Continue;
    }

    // "syntax error, unexpected X[, expecting A or B ...]".
    Outcome syntaxError(std::vector<int> expected = {}) {
        try {
            std::string message = std::string("syntax error, unexpected ") + sqlTokenName(token_);
            // A list of more than four tokens is left out of the message entirely, not shortened.
            if (!expected.empty() && expected.size() <= 4) {
                message += ", expecting ";
                for (size_t i = 0; i < expected.size(); ++i) {
                    if (i != 0) message += " or ";
                    message += sqlTokenName(expected[i]);
                }
            }
            // For a predicate followed by a stray TRUE outside parentheses, the text names TRUE as
            // unexpected, then the end of input, OR and AND as expected, each spelled by
            // sqlTokenName().
            DDS_SqlFiltererror(nullptr, message.c_str());
        } catch (const std::bad_alloc &) {
            // Building the message ran out of memory, so a fixed text that needs no string is
            // logged, and the parse ends as exhausted instead of as a syntax error.
            DDS_SqlFiltererror(nullptr, "syntax error");
            exhausted();
            return Outcome::Exhausted;
        }
        return Outcome::Stop;
    }

    // Consumes the token only if it matches. On a mismatch token_ stays in place, so the caller's
    // syntaxError() names the offending token.
    bool expect(int token) {
        if (token_ != token) return false;
        advance();
        return true;
    }

    // ---- Conditions -------------------------------------------------------

    Outcome operand() {
        if (token_ == SQL_TOKEN_LPAREN) {
            advance();
            ++openParentheses_;
            // expectingOperand_ stays true, since a condition must follow the parenthesis. An
            // empty pair () therefore ends in predicate() as a syntax error and never reaches
            // closeParenthesis().
            return push(Entry::Paren);
        }
        int32_t node = -1;
        if (token_ == SQL_TOKEN_NOT) {
            advance();
            if (token_ == SQL_TOKEN_LPAREN) {
                advance();
                ++openParentheses_;
                return push(Entry::NotParen);
            }
            // NOT without a parenthesis covers just one predicate: NOT a AND b means (NOT a) AND
            // b. Passing false refuses NULL comparisons here, so NOT x = NULL is a syntax error,
            // while NOT (x = NULL) is accepted because the inner predicate is read by a fresh
            // operand() call.
            Outcome o = predicate(false, &node);
            if (o != Outcome::Continue) return o;
            node = DDS_SqlFilterGenerator_negate_subtree(g_, node);
            if (node < 0) return Outcome::Stop;
        } else {
            Outcome o = predicate(true, &node);
            if (o != Outcome::Continue) return o;
        }
        expectingOperand_ = false;
        return push(Entry::Operand, node);
    }

    // Joins the top operands while the join below the top one qualifies.
    Outcome reduce(bool orToo) {
        while (depth_ >= 3 && stack_[depth_ - 1].kind == Entry::Operand &&
               (stack_[depth_ - 2].kind == Entry::And || (orToo && stack_[depth_ - 2].kind == Entry::Or))) {
            int32_t type = stack_[depth_ - 2].kind == Entry::And ? SQL_NODE_AND : SQL_NODE_OR;
            int32_t node =
                DDS_SqlFilterGenerator_create_parent(g_, stack_[depth_ - 3].node, stack_[depth_ - 1].node, type);
            if (node < 0) return Outcome::Stop;
            depth_ -= 2;
            // Three entries become one: the new node overwrites the slot of the left operand. With
            // depth 3, the operator at index 1 and right operand at index 2 are dropped and index
            // 0 holds the result.
            stack_[depth_ - 1] = StackEntry{Entry::Operand, node};
        }
        return Outcome::Continue;
    }

    bool insideParentheses() const { return openParentheses_ > 0; }

    Outcome afterOperand() {
        int token = token_;
        if (token == SQL_TOKEN_AND || token == SQL_TOKEN_OR) {
            // Reducing before the push gives left grouping. In a AND b OR c, the OR first joins a
            // with b; in a OR b OR c, the second OR first joins a with b.
            Outcome o = reduce(token == SQL_TOKEN_OR);
            if (o != Outcome::Continue) return o;
            advance();
            expectingOperand_ = true;
            return push(token == SQL_TOKEN_AND ? Entry::And : Entry::Or);
        }
        if (token == SQL_TOKEN_RPAREN && insideParentheses()) return closeParenthesis();
        if (token == SQL_TOKEN_END && !insideParentheses()) {
            Outcome o = reduce(true);
            // Set even when the reduction failed; run() tests the outcome before it reads the
            // root.
            done_ = true;
            return o;
        }
        // Names whichever token could legally end the condition here: the closing parenthesis
        // inside a group, the end of input outside.
        int first = insideParentheses() ? int(SQL_TOKEN_RPAREN) : int(SQL_TOKEN_END);
        return syntaxError({first, SQL_TOKEN_OR, SQL_TOKEN_AND});
    }

    Outcome closeParenthesis() {
        Outcome o = reduce(true);
        if (o != Outcome::Continue) return o;
        // After the reduction the group is one operand directly above its opening entry, so two
        // pops remove the group completely.
        StackEntry inner = stack_[--depth_];
        Entry opening = stack_[--depth_].kind;
        --openParentheses_;
        if (opening == Entry::NotParen) {
            inner.node = DDS_SqlFilterGenerator_negate_subtree(g_, inner.node);
            if (inner.node < 0) return Outcome::Stop;
        }
        // No capacity check is needed, as two slots were just freed. expectingOperand_ remains
        // false: the whole group now counts as a complete operand, ready for AND, OR or another
        // closing parenthesis.
        stack_[depth_++] = inner;
        advance();
        return Outcome::Continue;
    }

    // ---- Predicates ---------------------------------------------------------

    static bool isRelation(int token) { return token >= SQL_TOKEN_EQ && token <= SQL_TOKEN_NE; }
    // Call only after isRelation() or an equivalent test, since every token not listed maps to
    // not-equal.
    static int32_t relationOf(int token) {
        switch (token) {
            case SQL_TOKEN_EQ: return SQL_REL_EQUAL;
            case SQL_TOKEN_GT: return SQL_REL_GREATER;
            case SQL_TOKEN_GE: return SQL_REL_GREATER_EQUAL;
            case SQL_TOKEN_LT: return SQL_REL_LESS;
            case SQL_TOKEN_LE: return SQL_REL_LESS_EQUAL;
            default: return SQL_REL_NOT_EQUAL;
        }
    }
    // Must agree with the switch in readParameter(), where the ampersand is the one token left to
    // the default branch. NULL is absent, so 5 = NULL is a syntax error.
    static bool startsParameter(int token) {
        switch (token) {
            case SQL_TOKEN_INTEGER:
            case SQL_TOKEN_LONG_INTEGER:
            case SQL_TOKEN_UNSIGNED_LONG_INTEGER:
            case SQL_TOKEN_INTEGER_OUT_OF_RANGE:
            case SQL_TOKEN_FLOAT:
            case SQL_TOKEN_STRING_START:
            case SQL_TOKEN_PARAMETER:
            case SQL_TOKEN_TRUE:
            case SQL_TOKEN_FALSE:
            case SQL_TOKEN_AMPERSAND: return true;
            default: return false;
        }
    }

    // A name as a pair of scanner positions, not a copy. It is used after further tokens are read,
    // so the text behind it has to stay in place until lookup() has run.
    struct Field {
        const char *start = nullptr;
        const char *end = nullptr;
    };

    Outcome field(Field *f) {
        f->start = value_.position;
        advance();
        if (token_ != SQL_TOKEN_FIELD_END) return syntaxError({SQL_TOKEN_FIELD_END});
        f->end = value_.position;
        advance();
        return Outcome::Continue;
    }

    // The flag tells the lookup callback that the member will be compared with NULL. A null result
    // makes every caller stop without a syntax message.
    DDS_SqlFilterSymbol *lookup(const Field &f, bool nullComparison) {
        return g_->symbol_lookup(f.start, f.end, g_->lookup_context,
                                 nullComparison ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
    }

    Outcome compare(DDS_SqlFilterSymbol *left, DDS_SqlFilterSymbol *right, int32_t relation, bool pattern,
                    int32_t *node) {
        *node = DDS_SqlFilterGenerator_compare_symbols(g_, left, right, relation, DDS_BOOLEAN_TRUE,
                                                       pattern ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        return *node < 0 ? Outcome::Stop : Outcome::Continue;
    }

    // The first token alone decides the form. NULL is let through only when allowNull is set;
    // otherwise it falls to the syntax error.
    Outcome predicate(bool allowNull, int32_t *node) {
        if (token_ == SQL_TOKEN_FIELD_START) return fieldPredicate(allowNull, node);
        if (startsParameter(token_)) return parameterPredicate(node);
        if (token_ == SQL_TOKEN_NULL && allowNull) return nullFirstPredicate(node);
        return syntaxError();
    }

    // field relop parameter | field relop field | field = NULL | BETWEEN,
    // NOT BETWEEN, LIKE and MATCH.
    Outcome fieldPredicate(bool allowNull, int32_t *node) {
        Field f;
        Outcome o = field(&f);
        if (o != Outcome::Continue) return o;
        if (isRelation(token_)) return relationAfterField(f, allowNull, node);
        if (token_ == SQL_TOKEN_BETWEEN) return between(f, false, node);
        if (token_ == SQL_TOKEN_NOT) {
            advance();
            if (token_ != SQL_TOKEN_BETWEEN) return syntaxError({SQL_TOKEN_BETWEEN});
            return between(f, true, node);
        }
        if (token_ == SQL_TOKEN_LIKE || token_ == SQL_TOKEN_MATCH) return patternMatch(f, node);
        return syntaxError();
    }

    Outcome relationAfterField(const Field &f, bool allowNull, int32_t *node) {
        int32_t relation = relationOf(token_);
        advance();
        // NULL goes with = and <> only. For x < NULL the test fails, and NULL then reaches the
        // syntax error below because it does not start a parameter.
        if (token_ == SQL_TOKEN_NULL && allowNull && (relation == SQL_REL_EQUAL || relation == SQL_REL_NOT_EQUAL)) {
            advance();
            DDS_SqlFilterSymbol *null = DDS_SqlFilterGenerator_get_null_symbol(g_);
            DDS_SqlFilterSymbol *member = lookup(f, true);
            if (member == nullptr) return Outcome::Stop;
            return compare(member, null, relation, false, node);
        }
        if (token_ == SQL_TOKEN_FIELD_START) {
            Field other;
            Outcome o = field(&other);
            if (o != Outcome::Continue) return o;
            // Lookups wait until both names are read, so a syntax error in the second name leaves
            // no member to release.
            DDS_SqlFilterSymbol *left = lookup(f, false);
            if (left == nullptr) return Outcome::Stop;
            DDS_SqlFilterSymbol *right = lookup(other, false);
            if (right == nullptr) {
                // The left member has not been handed to compare() yet, so it must be released
                // here.
                sqlReleaseMember(g_, left);
                return Outcome::Stop;
            }
            return compare(left, right, relation, false, node);
        }
        if (!startsParameter(token_)) return syntaxError();
        DDS_SqlFilterSymbol *parameter = nullptr;
        Outcome o = readParameter(&parameter);
        if (o != Outcome::Continue) return o;
        DDS_SqlFilterSymbol *member = lookup(f, false);
        if (member == nullptr) return Outcome::Stop;
        return compare(member, parameter, relation, false, node);
    }

    Outcome between(const Field &f, bool negated, int32_t *node) {
        advance();  // BETWEEN
        DDS_SqlFilterSymbol *low = nullptr;
        DDS_SqlFilterSymbol *high = nullptr;
        if (!startsParameter(token_)) return syntaxError();
        Outcome o = readParameter(&low);
        if (o != Outcome::Continue) return o;
        // This AND separates the bounds and is consumed here. In x BETWEEN 1 AND 5 AND y = 2, only
        // the second AND reaches afterOperand() as a join.
        if (!expect(SQL_TOKEN_AND)) return syntaxError({SQL_TOKEN_AND});
        if (!startsParameter(token_)) return syntaxError();
        o = readParameter(&high);
        if (o != Outcome::Continue) return o;
        DDS_SqlFilterSymbol *range = DDS_SqlFilterGenerator_range_symbol(low, high);
        DDS_SqlFilterSymbol *member = lookup(f, false);
        if (member == nullptr) return Outcome::Stop;
        *node = DDS_SqlFilterGenerator_compare_range(g_, member, range);
        // NOT BETWEEN is built as the plain range test and then negated. A failed comparison skips
        // the negation, so a negative node is never passed on.
        if (*node >= 0 && negated) *node = DDS_SqlFilterGenerator_negate_subtree(g_, *node);
        return *node < 0 ? Outcome::Stop : Outcome::Continue;
    }

    Outcome patternMatch(const Field &f, int32_t *node) {
        advance();  // LIKE or MATCH
        // A quoted pattern is handled apart from other parameters because its text is checked,
        // along with the member's type, before a symbol is made for it.
        if (token_ == SQL_TOKEN_STRING_START) {
            const char *start = value_.position;
            advance();
            if (token_ != SQL_TOKEN_STRING_END) return syntaxError({SQL_TOKEN_STRING_END});
            const char *end = value_.position;
            advance();
            DDS_SqlFilterSymbol *member = lookup(f, false);
            if (member == nullptr) return Outcome::Stop;
            // A literal pattern applies to string members only.
            if (sqlKindOf(member) != DDS_TK_STRING || !DDS_SqlFilterGenerator_check_pattern(start, end)) {
                sqlReleaseMember(g_, member);
                return Outcome::Stop;
            }
            DDS_SqlFilterSymbol *pattern = DDS_SqlFilterGenerator_get_symbol_string(g_, start, end);
            if (pattern == nullptr) {
                sqlReleaseMember(g_, member);
                return Outcome::Stop;
            }
            return compare(member, pattern, SQL_REL_EQUAL, true, node);
        }
        if (!startsParameter(token_)) return syntaxError();
        DDS_SqlFilterSymbol *parameter = nullptr;
        Outcome o = readParameter(&parameter);
        if (o != Outcome::Continue) return o;
        DDS_SqlFilterSymbol *member = lookup(f, false);
        if (member == nullptr) return Outcome::Stop;
        // The final true marks a pattern comparison; the relation is equality for LIKE and MATCH
        // alike.
        return compare(member, parameter, SQL_REL_EQUAL, true, node);
    }

    // parameter relop field | parameter relop parameter.
    Outcome parameterPredicate(int32_t *node) {
        DDS_SqlFilterSymbol *left = nullptr;
        Outcome o = readParameter(&left);
        if (o != Outcome::Continue) return o;
        if (!isRelation(token_)) return syntaxError();
        int32_t relation = relationOf(token_);
        advance();
        if (token_ == SQL_TOKEN_FIELD_START) {
            Field f;
            o = field(&f);
            if (o != Outcome::Continue) return o;
            DDS_SqlFilterSymbol *member = lookup(f, false);
            if (member == nullptr) return Outcome::Stop;
            // Operands keep their written order, so 5 < x is passed as 5, less, x without turning
            // the relation round.
            return compare(left, member, relation, false, node);
        }
        if (!startsParameter(token_)) return syntaxError();
        DDS_SqlFilterSymbol *right = nullptr;
        o = readParameter(&right);
        if (o != Outcome::Continue) return o;
        return compare(left, right, relation, false, node);
    }

    // NULL = field | NULL <> field: the field becomes the left operand.
    Outcome nullFirstPredicate(int32_t *node) {
        advance();
        if (token_ != SQL_TOKEN_EQ && token_ != SQL_TOKEN_NE) return syntaxError({SQL_TOKEN_EQ, SQL_TOKEN_NE});
        // Swapping the operands needs no change of relation, since = and <> read the same in both
        // directions.
        int32_t relation = relationOf(token_);
        advance();
        if (token_ != SQL_TOKEN_FIELD_START) return syntaxError({SQL_TOKEN_FIELD_START});
        Field f;
        Outcome o = field(&f);
        if (o != Outcome::Continue) return o;
        DDS_SqlFilterSymbol *null = DDS_SqlFilterGenerator_get_null_symbol(g_);
        DDS_SqlFilterSymbol *member = lookup(f, true);
        if (member == nullptr) return Outcome::Stop;
        return compare(member, null, relation, false, node);
    }

    // One literal or parameter reference.
    Outcome readParameter(DDS_SqlFilterSymbol **symbol) {
        // Token and value are saved first because advance() replaces both. From here on token_ is
        // the token after the parameter, which the string case needs to find its closing quote.
        int token = token_;
        DDS_SqlFilterTokenValue v = value_;
        advance();
        switch (token) {
            case SQL_TOKEN_INTEGER: *symbol = DDS_SqlFilterGenerator_get_symbol_int(g_, v.long_value); break;
            case SQL_TOKEN_LONG_INTEGER:
                *symbol = DDS_SqlFilterGenerator_get_symbol_longint(g_, v.longlong_value);
                break;
            case SQL_TOKEN_UNSIGNED_LONG_INTEGER:
                *symbol = DDS_SqlFilterGenerator_get_symbol_ulongint(g_, v.ulonglong_value);
                break;
            // Reported through its own log call rather than as a syntax error, and ends the parse
            // with code 1.
            case SQL_TOKEN_INTEGER_OUT_OF_RANGE: sqlLogIntegerOutOfRange(v.position); return Outcome::Stop;
            case SQL_TOKEN_FLOAT: *symbol = DDS_SqlFilterGenerator_get_symbol_float(g_, v.double_value); break;
            case SQL_TOKEN_TRUE:
            case SQL_TOKEN_FALSE:
                *symbol = DDS_SqlFilterGenerator_get_boolean_symbol(g_, token == SQL_TOKEN_TRUE ? 1 : 0);
                break;
            case SQL_TOKEN_PARAMETER: *symbol = DDS_SqlFilterGenerator_get_parameter_symbol(g_, v.long_value); break;
            case SQL_TOKEN_STRING_START: {
                if (token_ != SQL_TOKEN_STRING_END) return syntaxError({SQL_TOKEN_STRING_END});
                const char *end = value_.position;
                advance();
                *symbol = DDS_SqlFilterGenerator_get_symbol_string(g_, v.position, end);
                break;
            }
            default: return hexFunction(symbol);
        }
        return *symbol == nullptr ? Outcome::Stop : Outcome::Continue;
    }

    // & hex ( argument ): the ampersand is read already.
    Outcome hexFunction(DDS_SqlFilterSymbol **symbol) {
        if (!expect(SQL_TOKEN_HEX)) return syntaxError({SQL_TOKEN_HEX});
        if (!expect(SQL_TOKEN_LPAREN)) return syntaxError({SQL_TOKEN_LPAREN});
        if (token_ != SQL_TOKEN_HEX_ARGUMENT) return syntaxError({SQL_TOKEN_HEX_ARGUMENT});
        const char *argument = value_.position;
        advance();
        if (!expect(SQL_TOKEN_RPAREN)) return syntaxError({SQL_TOKEN_RPAREN});
        *symbol = DDS_SqlFilterGenerator_get_hex_function_symbol(g_, argument);
        return *symbol == nullptr ? Outcome::Stop : Outcome::Continue;
    }
};

}  // namespace

extern "C" {

// Returns 0 on success with the result in g->root, 1 for a syntax error, a failed generator step
// or a null argument, and 2 when memory or the stack limit runs out. A null argument is rejected
// without a log entry.
int DDS_SqlFilterparse(DDS_SqlFilterGenerator *g, void *scanner) {
    if (g == nullptr || scanner == nullptr) return 1;
    Parser parser(g, scanner);
    return parser.run();
}

// The first argument is ignored, so the parser passes null. The function only logs; the parse ends
// through the Outcome its caller returns, not through this result.
int DDS_SqlFiltererror(void *, const char *message) {
    DDSLog_exception(SUBMODULE, "DDS_SqlFiltererror", DDS_LOG_SQLFILTER_GRAMMER_SYNTAX_ERROR_d, message);
    return 1;
}

}  // extern "C"
