// The constant-expression evaluator: a tokenizer and a recursive-descent
// parser over the C precedence of | ^ & << >> + - * / % and the prefix
// operators, in one of three kinds (signed or unsigned 64-bit, double).
// Texts come from documents: every failure is a result code, never a
// trap (division by zero, the one signed quotient that overflows, and
// nesting deep enough to exhaust the stack are refused).
#include "xml/xml_expression_evaluator.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

// Turns the text of a constant expression into one 64-bit value, then fits that value to the type
// meant to hold it. The caller picks the arithmetic by setting the value's kind before evaluating,
// and operands are read in that kind throughout. The evaluator object carries the shared state:
// read position, current token as text, and parenthesis depth. Parse functions start with their
// first token already read and, on success, leave the token after their operand. Names,
// hexadecimal literals and characters are rewritten as number text inside the token, so one
// literal reader serves them all. The first failing code ends the parse and travels back to the
// caller.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

using Evaluator = DDS_ExpressionEvaluator;
using Value = DDS_ExpressionValue;

// Zero-based offset into the text, used only in messages. It reflects how far the reader has
// advanced, which may be past the token being complained about.
int columnOf(const Evaluator *self) { return static_cast<int>(self->position - self->expressionStart); }

// Logs, empties the token and yields the syntax code in one step, so callers can return its result
// directly. Arithmetic refusals such as a zero divisor come through here too and carry the same
// code.
int syntaxError(Evaluator *self, const char *method, const char *text) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_XML_EXPRESSION_PARSE_FAILURE_ds, columnOf(self), text);
    self->token[0] = '\0';
    return DDS_EXPRESSION_SYNTAX;
}

// The test for '\0' is needed because strchr also finds the terminator of its string, which would
// make the end of the text look like an operator.
bool isSeparator(char c) { return c != '\0' && std::strchr("%&()*+-/<>^|~", c) != nullptr; }

// The cast to unsigned char matters: isspace is undefined for negative values, which a plain char
// can hold for bytes above 127.
void skipBlanks(Evaluator *self) {
    while (*self->position != '\0' && std::isspace(static_cast<unsigned char>(*self->position))) ++self->position;
}

// ---- Tokens ---------------------------------------------------------------------------

// Appends one character; false (token too long, logged) past the limit.
bool append(Evaluator *self, size_t &length, char c, int &result) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    // The token must have room for the limit plus a terminator, since a full token is terminated
    // at index DDS_EXPRESSION_TOKEN_MAX. The text gathered so far is logged before it is cleared.
    if (length >= DDS_EXPRESSION_TOKEN_MAX) {
        self->token[length] = '\0';
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_EXPRESSION_TOKEN_TOO_LONG_FAILURE_ds, columnOf(self),
                         self->token);
        self->token[0] = '\0';
        result = DDS_EXPRESSION_LIMIT;
        return false;
    }
    // Terminating after each character keeps the token a valid string while it grows, so error
    // messages can print a half-read number.
    self->token[length++] = c;
    self->token[length] = '\0';
    return true;
}

// What has been seen so far in one number token. checkNumberChar sets the flags; continuesNumber
// uses them to judge a sign, and readNumber uses them to choose the final rewrite.
struct NumberShape {
    bool hex = false;
    bool dot = false;
    bool exponent = false;
};

// Whether c continues the number token read so far: a sign only right
// after the exponent mark of a decimal number.
bool continuesNumber(const Evaluator *self, const NumberShape &shape, size_t length, char c) {
    // Letters a to f are taken even in a decimal number, so that "12a" reaches checkNumberChar and
    // is refused there instead of being split into 12 and a name.
    if (std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'x' || c == 'X') return true;
    // In hexadecimal an 'e' is a digit, so a sign after it is an operator: "0x1e+2" reads 0x1e,
    // then '+', then 2, giving 32. In "1e+2" the sign belongs to the number, while in "1e5+2" the
    // previous character is '5' and the token ends.
    if ((c == '+' || c == '-') && length > 0 && shape.exponent && !shape.hex) {
        char previous = self->token[length - 1];
        return previous == 'e' || previous == 'E';
    }
    return false;
}

// Checks one character of a number token against what came before.
int checkNumberChar(Evaluator *self, NumberShape &shape, char c) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    if (c == 'x' || c == 'X') {
        if (shape.hex || shape.dot) return syntaxError(self, METHOD, "unexpected 'x'");
        shape.hex = true;
    } else if (c == '.') {
        if (shape.dot || shape.hex) return syntaxError(self, METHOD, "unexpected '.'");
        shape.dot = true;
    } else if (!shape.hex && std::isalpha(static_cast<unsigned char>(c))) {
        if ((c == 'e' || c == 'E') && !shape.exponent) {
            shape.exponent = true;
        } else {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                     "unexpected hexadecimal digit at column %ld, token: %s",
                                     static_cast<long>(columnOf(self)), self->token);
            self->token[0] = '\0';
            return DDS_EXPRESSION_SYNTAX;
        }
    }
    return DDS_EXPRESSION_OK;
}

// A hexadecimal literal is a 32-bit value, written back in decimal.
int rewriteHex(Evaluator *self) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    char *end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(self->token, &end, 16);
    if (end == self->token || (end == self->token + 2 && (self->token[1] == 'x' || self->token[1] == 'X'))) {
        return syntaxError(self, METHOD, "invalid HEX value");
    }
    // The literal reader works in base 10, so the text has to become decimal here: "0xFF" turns
    // into "255". The mask keeps the low 32 bits, so 0x1FFFFFFFF turns into 4294967295.
    std::snprintf(self->token, sizeof self->token, "%u", static_cast<unsigned int>(value & 0xFFFFFFFFu));
    return DDS_EXPRESSION_OK;
}

int rewriteExponent(Evaluator *self) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    char *end = nullptr;
    errno = 0;
    double value = std::strtod(self->token, &end);
    // A leftover character means the exponent is incomplete: for "1e+" strtod stops after the 1.
    // Values beyond the range of a double, such as 1e400, come back infinite and are refused as
    // well.
    if (end == self->token || *end != '\0' || std::isinf(value) || std::isnan(value)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE,
                                 "invalid exponential value at column %ld, token: %s",
                                 static_cast<long>(columnOf(self)), self->token);
        self->token[0] = '\0';
        return DDS_EXPRESSION_SYNTAX;
    }
    char text[DDS_EXPRESSION_TOKEN_MAX + 2];
    int written = std::snprintf(text, sizeof text, "%e", value);
    // snprintf returns the length the full text would need, so this test catches a cut-off result
    // before it is copied over the token.
    if (written < 0 || written > DDS_EXPRESSION_TOKEN_MAX) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PRINT_TEMPLATE,
                                 "exponential value at column %ld, token: %s", static_cast<long>(columnOf(self)),
                                 self->token);
        self->token[0] = '\0';
        return DDS_EXPRESSION_LIMIT;
    }
    // The extra byte carries the terminator along.
    std::memcpy(self->token, text, static_cast<size_t>(written) + 1);
    return DDS_EXPRESSION_OK;
}

int readNumber(Evaluator *self) {
    self->tokenKind = DDS_EXPRESSION_TOKEN_VALUE;
    NumberShape shape;
    size_t length = 0;
    int result = DDS_EXPRESSION_OK;
    // Each accepted character is checked, stored and only then stepped over, so on a failure the
    // position still points at the character that caused it.
    while (continuesNumber(self, shape, length, *self->position)) {
        char c = *self->position;
        if ((result = checkNumberChar(self, shape, c)) != DDS_EXPRESSION_OK) return result;
        if (!append(self, length, c, result)) return result;
        ++self->position;
    }
    // Plain decimal numbers need no rewrite and stay as typed.
    if (shape.hex) return rewriteHex(self);
    if (shape.exponent) return rewriteExponent(self);
    return DDS_EXPRESSION_OK;
}

// Writes a substituted value as the token's text.
int writeValue(Evaluator *self, const Value &value) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    switch (value.kind) {
        case DDS_TK_DOUBLE: {
            std::snprintf(self->token, sizeof self->token, "%lf", value.value.d);
            // The text must stand for the value itself: a value that "%lf"
            // cannot show (1e-7 prints as 0.000000) would silently change.
            if (std::strtod(self->token, nullptr) != value.value.d) {
                DDSLog_exceptionTemplate(SUBMODULE, METHOD, ZUV_LOG_FAILED_TO_PRINT_TEMPLATE,
                                         "constant value %g at column %ld: not representable as '%s'", value.value.d,
                                         static_cast<long>(columnOf(self)), self->token);
                self->token[0] = '\0';
                return DDS_EXPRESSION_LIMIT;
            }
            return DDS_EXPRESSION_OK;
        }
        case DDS_TK_LONGLONG:
            std::snprintf(self->token, sizeof self->token, "%" PRId64, static_cast<int64_t>(value.value.ll));
            return DDS_EXPRESSION_OK;
        case DDS_TK_ULONGLONG:
            std::snprintf(self->token, sizeof self->token, "%" PRIu64, static_cast<uint64_t>(value.value.ull));
            return DDS_EXPRESSION_OK;
        default: break;
    }
    // Any kind other than the three above has no text form here, so the lookup's answer is refused
    // even though the lookup itself succeeded.
    DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_PRECONDITION_FAILURE_s, "tcKind = longlong, ulonglong, or double");
    DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "string from const value");
    self->token[0] = '\0';
    return DDS_EXPRESSION_LIMIT;
}

// Replaces the name in the token with the text of its value, so the parser sees a number and never
// learns that a name stood there.
int substituteName(Evaluator *self) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    // The two boolean words are settled before the lookup, so a variable with such a name can't be
    // reached. Once one of them has matched, its first letter tells which.
    if (REDAString_iCompare(self->token, "true") == 0 || REDAString_iCompare(self->token, "false") == 0) {
        std::strcpy(self->token, self->token[0] == 't' || self->token[0] == 'T' ? "1" : "0");
        return DDS_EXPRESSION_OK;
    }
    if (self->getVariableValue == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "getVariableValue has not been set");
        self->token[0] = '\0';
        return DDS_EXPRESSION_LIMIT;
    }
    Value value{};
    // The callback gets the name through the token itself, and the answer is written over it
    // afterwards. Its failure code is passed on unchanged, so the caller of the evaluation sees
    // the callback's own reason.
    int result = self->getVariableValue(self, &value, self->token, self->variableParam);
    if (result != DDS_EXPRESSION_OK) {
        std::strcpy(self->token, "0");
        // The flag silences only this message; the failure is still returned, and the other errors
        // are logged regardless.
        if (self->reportErrors != 0)
            DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "error getting expression value");
        return result;
    }
    return writeValue(self, value);
}

int readName(Evaluator *self) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    self->tokenKind = DDS_EXPRESSION_TOKEN_VALUE;
    size_t length = 0;
    int result = DDS_EXPRESSION_OK;
    for (char c = *self->position; std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
         c = *self->position) {
        if (c == ':') {
            // Looking ahead is within bounds: position[1] exists because the current character
            // isn't the terminator, and position[2] is read only once position[1] is known to be
            // ':'. A lone colon and a run of three are both refused, while a leading "::" is
            // allowed.
            if (self->position[1] != ':') return syntaxError(self, METHOD, "expected '::'");
            if (self->position[2] == ':') return syntaxError(self, METHOD, "unexpected ':'");
            if (!append(self, length, ':', result) || !append(self, length, ':', result)) return result;
            self->position += 2;
            continue;
        }
        if (!append(self, length, c, result)) return result;
        ++self->position;
    }
    return substituteName(self);
}

int readOperator(Evaluator *self) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    char c = *self->position++;
    // Shifts are the only two-character operators. Both characters are consumed but one is stored,
    // so from here on '<' stands for "<<" and '>' for ">>"; a single '<' or '>' is refused.
    if (c == '<' || c == '>') {
        if (*self->position != c) return syntaxError(self, METHOD, c == '<' ? "expected '<'" : "expected '>'");
        ++self->position;
    }
    self->tokenKind = DDS_EXPRESSION_TOKEN_OPERATOR;
    self->token[0] = c;
    self->token[1] = '\0';
    return DDS_EXPRESSION_OK;
}

// The character of an escape sequence, or -1.
int escaped(char c) {
    switch (c) {
        case '"': return '"';
        case '\'': return '\'';
        case '\\': return '\\';
        case '0': return 0;
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        // Zero is a real result, for the escape \0, so failure needs -1. A text that ends right
        // after the backslash also lands here, which stops the reader before it passes the
        // terminator.
        default: return -1;
    }
}

int readCharacter(Evaluator *self) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    self->tokenKind = DDS_EXPRESSION_TOKEN_VALUE;
    ++self->position;  // the opening quote
    char c = *self->position;
    if (c == '\'') return syntaxError(self, METHOD, "empty character");
    if (c == '\0') return syntaxError(self, METHOD, "expected '''");
    int code = static_cast<unsigned char>(c);
    if (c == '\\') {
        code = escaped(*++self->position);
        if (code < 0) return syntaxError(self, METHOD, "invalid scape character");
    }
    ++self->position;
    // Exactly one character or one single-letter escape fits between the quotes, so 'ab' and a
    // multi-digit form such as '\012' fail here.
    if (*self->position != '\'') return syntaxError(self, METHOD, "expected '''");
    ++self->position;
    // The code goes through signed char, so bytes above 127 become negative on any platform: byte
    // 233 gives "-23". readLiteral then refuses that text in an unsigned evaluation.
    std::snprintf(self->token, sizeof self->token, "%d", static_cast<int>(static_cast<signed char>(code)));
    return DDS_EXPRESSION_OK;
}

// Clears the token, then lets the first non-blank character choose the reader. A number must start
// with a digit, so ".5" is an unexpected character.
int nextToken(Evaluator *self) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_get_next_token";
    self->token[0] = '\0';
    skipBlanks(self);
    char c = *self->position;
    int result = DDS_EXPRESSION_OK;
    // The end of the text is a success with an empty token. tokenKind keeps its previous value, so
    // code that checks for an operator must also look at the token's text.
    if (c == '\0') return DDS_EXPRESSION_OK;
    if (std::isdigit(static_cast<unsigned char>(c))) {
        result = readNumber(self);
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':') {
        result = readName(self);
    } else if (isSeparator(c)) {
        result = readOperator(self);
    } else if (c == '\'') {
        result = readCharacter(self);
    } else {
        return syntaxError(self, METHOD, "unexpected character");
    }
    if (result == DDS_EXPRESSION_OK) skipBlanks(self);
    return result;
}

// ---- Values ---------------------------------------------------------------------------

bool isOperator(const Evaluator *self, char op) {
    return self->tokenKind == DDS_EXPRESSION_TOKEN_OPERATOR && self->token[0] == op && self->token[1] == '\0';
}

// Reads the token in the kind the caller placed in value, then moves on to the next token. Base 10
// is fixed, so "010" is ten and not an octal eight.
int readLiteral(Evaluator *self, Value *value) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_evaluate_literals";
    char *end = nullptr;
    errno = 0;
    switch (value->kind) {
        case DDS_TK_DOUBLE: value->value.d = std::strtod(self->token, &end); break;
        case DDS_TK_ULONGLONG:
            // strtoull would accept a minus sign and wrap the number around. Typed numbers never
            // contain a leading sign, so this catches negative text coming from a substituted name
            // or a character.
            if (self->token[0] == '-') return syntaxError(self, METHOD, "invalid number");
            value->value.ull = std::strtoull(self->token, &end, 10);
            break;
        default: value->value.ll = std::strtoll(self->token, &end, 10); break;
    }
    // errno was cleared above because strtod and its relatives set it on a range error but don't
    // reset it on success. 9223372036854775808 therefore fails in the signed kind, even behind a
    // minus sign, as the sign is applied only later.
    if (end == self->token || errno == ERANGE) return syntaxError(self, METHOD, "invalid number");
    return nextToken(self);
}

// Declared early because a parenthesis in evaluatePrimary leads back to the loosest level, closing
// the recursion.
int evaluateOr(Evaluator *self, Value *value);

int evaluatePrimary(Evaluator *self, Value *value) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_evaluate_literals";
    if (isOperator(self, '(')) {
        // Parentheses are the only way the grammar recurses, so counting them bounds the stack.
        // The check comes before the next token is read.
        if (self->depth >= DDS_EXPRESSION_DEPTH_MAX) return syntaxError(self, METHOD, "parentheses nested too deep");
        int result = nextToken(self);
        if (result != DDS_EXPRESSION_OK) return result;
        if (isOperator(self, ')')) return syntaxError(self, METHOD, "empty parenthesis expression");
        ++self->depth;
        result = evaluateOr(self, value);
        // Lowered before the result is examined, so the count stays balanced on failure as well.
        --self->depth;
        if (result != DDS_EXPRESSION_OK) return result;
        if (!isOperator(self, ')')) return syntaxError(self, METHOD, "expected ')'");
        return nextToken(self);
    }
    // An empty token here means the text ended where an operand was due, as in "1+".
    if (self->token[0] == '\0' || self->tokenKind == DDS_EXPRESSION_TOKEN_OPERATOR) {
        return syntaxError(self, METHOD, "expected '(' or number");
    }
    return readLiteral(self, value);
}

int refuseOnDouble(Evaluator *self, const char *function, const char *what, const char *invalid) {
    DDSLog_exception(SUBMODULE, function, ZUV_LOG_INVALID_s, what);
    return syntaxError(self, "DDS_ExpressionEvaluator_evaluate", invalid);
}

// Takes at most one prefix operator: "--1" fails because the second '-' isn't an operand, while
// "-(-1)" and "1 - -1" work.
int evaluateUnary(Evaluator *self, Value *value) {
    char op = 0;
    if (isOperator(self, '+') || isOperator(self, '-') || isOperator(self, '~')) {
        op = self->token[0];
        int result = nextToken(self);
        if (result != DDS_EXPRESSION_OK) return result;
    }
    int result = evaluatePrimary(self, value);
    if (result != DDS_EXPRESSION_OK || op == 0 || op == '+') return result;
    if (op == '-') {
        if (value->kind == DDS_TK_DOUBLE) {
            value->value.d = -value->value.d;
        } else {
            // Negating through the unsigned member wraps instead of overflowing, which would be
            // undefined for the smallest signed value. The bits are the same two's complement
            // result.
            value->value.ull = 0 - value->value.ull;
        }
        return DDS_EXPRESSION_OK;
    }
    if (value->kind == DDS_TK_DOUBLE) {
        return refuseOnDouble(self, "DDS_ExpressionValue_bitflip", "bitflip operator on a float or double",
                              "invalid bitflip operator");
    }
    value->value.ull = ~value->value.ull;
    return DDS_EXPRESSION_OK;
}

// Applies * / % to the left value.
int multiply(Evaluator *self, char op, Value *left, const Value &right) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_evaluate_mult";
    if (left->kind == DDS_TK_DOUBLE) {
        if (op == '%') {
            return refuseOnDouble(self, "DDS_ExpressionValue_modulo", "modulo operator on a float or double",
                                  "invalid modulo operator");
        }
        left->value.d = op == '*' ? left->value.d * right.value.d : left->value.d / right.value.d;
        return DDS_EXPRESSION_OK;
    }
    if (op == '*') {
        // The low 64 bits of a product don't depend on signedness, so the unsigned multiply serves
        // both integer kinds and avoids undefined signed overflow.
        left->value.ull *= right.value.ull;
        return DDS_EXPRESSION_OK;
    }
    // Integer kinds only: the double branch has already returned and follows floating-point rules.
    // All bits zero means zero in either integer kind, so one test is enough.
    if (right.value.ull == 0) return syntaxError(self, METHOD, op == '/' ? "division by zero" : "remainder by zero");
    if (left->kind == DDS_TK_ULONGLONG) {
        left->value.ull = op == '/' ? left->value.ull / right.value.ull : left->value.ull % right.value.ull;
        return DDS_EXPRESSION_OK;
    }
    // Tested before the operator is chosen, so the remainder is refused along with the quotient;
    // C++ leaves both undefined for this pair.
    if (left->value.ll == LLONG_MIN && right.value.ll == -1) {
        return syntaxError(self, METHOD, "quotient does not fit a long long");
    }
    left->value.ll = op == '/' ? left->value.ll / right.value.ll : left->value.ll % right.value.ll;
    return DDS_EXPRESSION_OK;
}

// The evaluator is unused but keeps the signature that level expects.
int add(Evaluator *, char op, Value *left, const Value &right) {
    if (left->kind == DDS_TK_DOUBLE) {
        left->value.d = op == '+' ? left->value.d + right.value.d : left->value.d - right.value.d;
    } else {
        // Wraps modulo 2^64 for both integer kinds: 2 - 3 leaves all bits set, read as -1 when
        // signed and 18446744073709551615 when unsigned.
        left->value.ull = op == '+' ? left->value.ull + right.value.ull : left->value.ull - right.value.ull;
    }
    return DDS_EXPRESSION_OK;
}

int shift(Evaluator *self, char op, Value *left, const Value &right) {
    if (left->kind == DDS_TK_DOUBLE) {
        return op == '<' ? refuseOnDouble(self, "DDS_ExpressionValue_lshift",
                                          "left-shift operator on a float or double", "invalid left-shift operator")
                         : refuseOnDouble(self, "DDS_ExpressionValue_rshift",
                                          "right-shift operator on a float or double", "invalid right-shift operator");
    }
    // Shifting a 64-bit value by 64 or more is undefined, so the count is reduced first: 1 << 65
    // becomes 1 << 1, which is 2. A count of -1 has all bits set and becomes 63.
    unsigned int count = static_cast<unsigned int>(right.value.ull % 64);
    if (op == '<') {
        left->value.ull <<= count;
    } else if (left->kind == DDS_TK_ULONGLONG) {
        left->value.ull >>= count;
    } else {
        // The kind decides how vacated bits are filled: here -8 >> 1 gives -4, while the unsigned
        // branch brings in zeros.
        left->value.ll >>= count;  // sign-filling
    }
    return DDS_EXPRESSION_OK;
}

int bitwise(Evaluator *self, char op, Value *left, const Value &right) {
    if (left->kind == DDS_TK_DOUBLE) {
        switch (op) {
            case '&':
                return refuseOnDouble(self, "DDS_ExpressionValue_and", "& operator on a float or double",
                                      "invalid & operator");
            case '^':
                return refuseOnDouble(self, "DDS_ExpressionValue_xor", "^ operator on a float or double",
                                      "invalid ^ operator");
            default:
                return refuseOnDouble(self, "DDS_ExpressionValue_or", "| operator on a float or double",
                                      "invalid | operator");
        }
    }
    if (op == '&') {
        left->value.ull &= right.value.ull;
    } else if (op == '^') {
        left->value.ull ^= right.value.ull;
    } else {
        left->value.ull |= right.value.ull;
    }
    return DDS_EXPRESSION_OK;
}

using Operand = int (*)(Evaluator *, Value *);
using Apply = int (*)(Evaluator *, char, Value *, const Value &);

// One left-associative level: operand (op operand)*.
int level(Evaluator *self, Value *value, const char *ops, Operand operand, Apply apply) {
    int result = operand(self, value);
    // The test for an empty token is required: at the end of the text tokenKind may still say
    // operator, and strchr would match '\0' against the terminator of ops.
    while (result == DDS_EXPRESSION_OK && self->tokenKind == DDS_EXPRESSION_TOKEN_OPERATOR && self->token[0] != '\0' &&
           self->token[1] == '\0' && std::strchr(ops, self->token[0]) != nullptr) {
        char op = self->token[0];
        if ((result = nextToken(self)) != DDS_EXPRESSION_OK) break;
        Value right{};
        // The right operand must be read in the same kind, since the apply functions look only at
        // the left one and use the matching member of both.
        right.kind = value->kind;
        if ((result = operand(self, &right)) != DDS_EXPRESSION_OK) break;
        result = apply(self, op, value, right);
    }
    return result;
}

// Each level names the next tighter one as its operand, so this chain of six is the precedence
// table. A new binary operator needs its character here, in isSeparator and in an apply function.
int evaluateMult(Evaluator *self, Value *value) { return level(self, value, "*/%", evaluateUnary, multiply); }
int evaluateAdd(Evaluator *self, Value *value) { return level(self, value, "+-", evaluateMult, add); }
int evaluateShift(Evaluator *self, Value *value) { return level(self, value, "<>", evaluateAdd, shift); }
int evaluateAnd(Evaluator *self, Value *value) { return level(self, value, "&", evaluateShift, bitwise); }
int evaluateXor(Evaluator *self, Value *value) { return level(self, value, "^", evaluateAnd, bitwise); }
int evaluateOr(Evaluator *self, Value *value) { return level(self, value, "|", evaluateXor, bitwise); }

}  // namespace

extern "C" {

// Returns null when the heap is exhausted. Position, token and depth are set when an evaluation
// starts, so one evaluator can serve many texts in turn. The caller releases it with
// DDS_ExpressionEvaluator_delete.
DDS_ExpressionEvaluator *DDS_ExpressionEvaluator_new(DDS_ExpressionEvaluator_GetVariableValue getVariableValue,
                                                     void *variableParam, DDS_Long reportErrors) {
    DDS_ExpressionEvaluator *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_ExpressionEvaluator)) {
        DDSLog_exception(SUBMODULE, "DDS_ExpressionEvaluator_new", ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_ExpressionEvaluator)));
        return nullptr;
    }
    self->getVariableValue = getVariableValue;
    self->variableParam = variableParam;
    self->reportErrors = reportErrors;
    return self;
}

// Accepts null. Only the evaluator itself is freed; variableParam stays with whoever supplied it.
void DDS_ExpressionEvaluator_delete(DDS_ExpressionEvaluator *self) {
    if (self != nullptr) ZUVOsapiHeap_freeStructure(self);
}

// The kind in value must be set beforehand; only the number is reset here. The text isn't copied,
// so it has to stay valid during the call. Position and token live in the evaluator, so a lookup
// callback must not start another evaluation on the same object, nor may two threads share it.
int DDS_ExpressionEvaluator_evaluate(DDS_ExpressionEvaluator *self, DDS_ExpressionValue *value, const char *text) {
    static const char *const METHOD = "DDS_ExpressionEvaluator_evaluate";
    if (self == nullptr || value == nullptr || text == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : (value == nullptr ? "value" : "text"));
        return DDS_EXPRESSION_SYNTAX;
    }
    value->value.ull = 0;
    self->expressionStart = text;
    self->position = text;
    self->tokenKind = DDS_EXPRESSION_TOKEN_VALUE;
    self->depth = 0;
    // The parse functions expect a current token, so the first one is read before evaluateOr is
    // entered.
    int result = nextToken(self);
    if (result != DDS_EXPRESSION_OK) return result;
    if (self->token[0] == '\0') return syntaxError(self, METHOD, "empty expression");
    return evaluateOr(self, value);
}

// Maps a target type to the one of the three kinds that its expression is evaluated in. Returns 1
// on success; for a type without a numeric form it returns 0 and leaves the kind alone. The number
// isn't converted, so call this before evaluating.
int DDS_ExpressionValue_setPrimitiveDiscriminator(DDS_ExpressionValue *self, DDS_TCKind target) {
    if (self == nullptr) return 0;
    switch (target) {
        case DDS_TK_SHORT:
        case DDS_TK_LONG:
        case DDS_TK_CHAR:
        case DDS_TK_ENUM:
        case DDS_TK_LONGLONG:
        case DDS_TK_WCHAR: self->kind = DDS_TK_LONGLONG; return 1;
        case DDS_TK_USHORT:
        case DDS_TK_ULONG:
        case DDS_TK_BOOLEAN:
        case DDS_TK_OCTET:
        case DDS_TK_ULONGLONG: self->kind = DDS_TK_ULONGLONG; return 1;
        case DDS_TK_FLOAT:
        case DDS_TK_DOUBLE: self->kind = DDS_TK_DOUBLE; return 1;
        default: return 0;
    }
}

// The target's kind selects the member to fill; the source's kind isn't consulted. The two must
// therefore agree already, for example by having evaluated in the kind that
// setPrimitiveDiscriminator chose for the same type.
int DDS_ExpressionValue_toAnnotationParameterValue(const DDS_ExpressionValue *self,
                                                   DDS_AnnotationParameterValue *target) {
    if (self == nullptr || target == nullptr) return 0;
    auto &v = target->value;
    const uint64_t bits = self->value.ull;
    switch (target->kind) {
        // Narrowing keeps the low bits without a range check: 70000 is stored as 4464, and 40000
        // becomes -25536 in a short.
        case DDS_TK_SHORT: v.short_value = static_cast<int16_t>(bits & 0xFFFFu); return 1;
        case DDS_TK_USHORT: v.ushort_value = static_cast<uint16_t>(bits & 0xFFFFu); return 1;
        case DDS_TK_WCHAR: v.wchar_value = static_cast<uint16_t>(bits & 0xFFFFu); return 1;
        case DDS_TK_LONG: v.long_value = static_cast<int32_t>(bits & 0xFFFFFFFFu); return 1;
        case DDS_TK_ULONG: v.ulong_value = static_cast<uint32_t>(bits & 0xFFFFFFFFu); return 1;
        case DDS_TK_ENUM: v.enum_value = static_cast<int32_t>(bits & 0xFFFFFFFFu); return 1;
        case DDS_TK_BOOLEAN: v.boolean_value = static_cast<unsigned char>(bits & 0xFFu); return 1;
        case DDS_TK_CHAR: v.char_value = static_cast<char>(bits & 0xFFu); return 1;
        case DDS_TK_OCTET: v.octet_value = static_cast<uint8_t>(bits & 0xFFu); return 1;
        // Float needs a real conversion from the double member, because the bit pattern of a
        // double means nothing in a float.
        case DDS_TK_FLOAT: v.float_value = static_cast<float>(self->value.d); return 1;
        case DDS_TK_DOUBLE:
        case DDS_TK_LONGLONG:
        // These three fill all 64 bits, so the pattern is copied as it is, whichever member it was
        // written through.
        case DDS_TK_ULONGLONG: v.raw = bits; return 1;
        // Strings use the pointer member of the source, and the target receives the duplicate. A
        // failed duplication leaves null in the target and returns 0.
        case DDS_TK_STRING: return (v.string_value = DDS_String_dup(self->value.str)) != nullptr ? 1 : 0;
        case DDS_TK_WSTRING: return (v.wstring_value = DDS_Wstring_dup_and_widen(self->value.str)) != nullptr ? 1 : 0;
        default: return 0;
    }
}

}  // extern "C"
