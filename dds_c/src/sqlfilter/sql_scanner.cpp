// The SQL filter scanner: seven states, and in each the longest run of
// characters that one of the state's rules matches (the first rule listed
// wins a tie).  Keywords match in any letter case.
#include "sqlfilter/sql_scanner.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Each call to DDS_SqlFilterlex dispatches on the stored state, reads from the stored position and
// leaves both ready for the next call, so an item such as a string comes out over several calls.
// From Initial, longestRule measures the candidates and scanInitial converts the winner; a quote,
// a name start or an ampersand moves into states whose functions finish the item and lead back to
// Initial. Strings and field names are reported as start and end positions, with no text copied
// out. DDS_SqlFilter_scan_string has to supply a text before tokens come, and its copy has to
// outlive the positions taken from it.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

// String and FieldName last until their closing token. The last four are the steps of an item such
// as &hex(0A 1B): the word, the opening parenthesis, the digits and the closing parenthesis, which
// leads back to Initial.
enum class State { Initial, String, FieldName, AfterAmpersand, AfterHex, HexArgument, AfterHexArgument };

struct Scanner {
    char *text;  // the scanner's own copy
    // Moves forward through text up to the terminating zero and stays there, which is why the end
    // token repeats.
    const char *at;
    State state;
};

// The cast matters because the ctype functions are undefined for negative values other than EOF,
// and a plain char may be negative for bytes above 127.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// The dot counts as a name character, so a path such as a.b is scanned as one field name and split
// up later.
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '.'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct Keyword {
    const char *text;
    int token;
};
// No entry is a prefix of another, so the order of the table does not decide which keyword
// matches. A new entry that breaks this has to stand after the longer one.
const Keyword kKeywords[] = {{"AND", SQL_TOKEN_AND},         {"TRUE", SQL_TOKEN_TRUE}, {"FALSE", SQL_TOKEN_FALSE},
                             {"NULL", SQL_TOKEN_NULL},       {"OR", SQL_TOKEN_OR},     {"NOT", SQL_TOKEN_NOT},
                             {"BETWEEN", SQL_TOKEN_BETWEEN}, {"LIKE", SQL_TOKEN_LIKE}, {"MATCH", SQL_TOKEN_MATCH}};

// Length of the keyword at s (any case), and its token.
size_t keywordAt(const char *s, int *token) {
    for (const Keyword &k : kKeywords) {
        size_t n = std::strlen(k.text);
        // This compares a prefix without looking at what follows: ORDER matches OR with length 2,
        // and longestRule checks the next character to tell a name from a keyword.
        if (strncasecmp(s, k.text, n) == 0) {
            *token = k.token;
            return n;
        }
    }
    return 0;
}

size_t operatorAt(const char *s, int *token) {
    struct Op {
        const char *text;
        int token;
    };
    // The two-character operators come first because the first match is returned; otherwise >=
    // would be read as > followed by =.
    static const Op ops[] = {{">=", SQL_TOKEN_GE},    {"<=", SQL_TOKEN_LE},    {"<>", SQL_TOKEN_NE},
                             {"(", SQL_TOKEN_LPAREN}, {")", SQL_TOKEN_RPAREN}, {">", SQL_TOKEN_GT},
                             {"<", SQL_TOKEN_LT},     {"=", SQL_TOKEN_EQ},     {":", SQL_TOKEN_COLON}};
    for (const Op &o : ops) {
        size_t n = std::strlen(o.text);
        if (std::strncmp(s, o.text, n) == 0) {
            *token = o.token;
            return n;
        }
    }
    return 0;
}

size_t signAt(const char *s) { return *s == '+' || *s == '-' ? 1 : 0; }
// The predicate has to refuse the terminating zero, since nothing else stops the loop at the end
// of the text.
size_t runOf(const char *s, bool (*accept)(char)) {
    size_t n = 0;
    while (accept(s[n])) ++n;
    return n;
}
// The second character is read only after the first has proved to be 0, so the test does not pass
// the terminating zero.
size_t hexPrefixAt(const char *s) { return s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 2 : 0; }
bool isLongSuffix(char c) { return c == 'l' || c == 'L'; }

// [+-]?[0-9]+ or [+-]?0[xX][0-9a-fA-F]+, and whether it is hexadecimal.
size_t integerAt(const char *s, bool *hex) {
    size_t n = signAt(s);
    size_t prefix = hexPrefixAt(s + n);
    if (prefix != 0) {
        size_t digits = runOf(s + n + prefix, isHexDigit);
        // A prefix without digits is no hexadecimal number; control falls to the decimal reading,
        // which matches just the 0 of 0x.
        if (digits != 0) {
            *hex = true;
            return n + prefix + digits;
        }
    }
    *hex = false;
    size_t digits = runOf(s + n, isDigit);
    return digits != 0 ? n + digits : 0;
}

// Digits, or optional digits, "." and digits.
size_t mantissaAt(const char *s) {
    size_t whole = runOf(s, isDigit);
    // The point is taken only with a digit after it: 1.5 gives length 3 and .5 gives 2, but 12.
    // gives 2 and leaves the point in the text.
    if (s[whole] == '.' && isDigit(s[whole + 1])) return whole + 1 + runOf(s + whole + 1, isDigit);
    return whole;
}

// [eE][+-]?[0-9]+, or (with binary) [pP][+-]0[xX]?[0-9a-fA-F]+.
size_t exponentAt(const char *s, bool binary) {
    if (*s == 'e' || *s == 'E') {
        size_t n = 1 + signAt(s + 1);
        size_t digits = runOf(s + n, isDigit);
        // An e without digits yields 0, so the caller keeps the mantissa alone and the e stays for
        // the next token.
        return digits != 0 ? n + digits : 0;
    }
    // Unlike the e form, this one requires the sign and a 0 after it. The 3 below counts the p,
    // the sign and that 0, so p+0x4 has length 5.
    if (binary && (*s == 'p' || *s == 'P') && signAt(s + 1) != 0 && s[2] == '0') {
        size_t n = 3 + (s[3] == 'x' || s[3] == 'X' ? 1 : 0);
        size_t digits = runOf(s + n, isHexDigit);
        return digits != 0 ? n + digits : 0;
    }
    return 0;
}

// The floating-point forms: sign, [0x], mantissa, exponent, suffix; the
// single forms need their f suffix.  *hex and *single tell which matched.
size_t floatAt(const char *s, bool *hex, bool *single) {
    size_t best = 0;
    // Form 0 is decimal, 1 hexadecimal, 2 decimal single and 3 hexadecimal single. Each is
    // measured from the start of the text and the longest is kept.
    for (int form = 0; form < 4; ++form) {
        bool isHex = form == 1 || form == 3;
        bool isSingle = form >= 2;
        size_t n = signAt(s);
        if (isHex) {
            size_t prefix = hexPrefixAt(s + n);
            if (prefix == 0) continue;
            n += prefix;
        }
        n += mantissaAt(s + n);
        n += exponentAt(s + n, !isSingle);
        if (isSingle) {
            if (s[n] != 'f' && s[n] != 'F') continue;
            ++n;
        } else if (isLongSuffix(s[n])) {
            ++n;
        }
        // The strict comparison keeps the earlier form on a tie. The two flags are written
        // together with the length, so they describe the form kept and stay untouched when nothing
        // matches.
        if (n > best) {
            best = n;
            *hex = isHex;
            *single = isSingle;
        }
    }
    return best;
}

// The value of a 64-bit literal: digits accumulated modulo 2^64, negated
// for a "-" sign.
int64_t longValue(const char *s, size_t length, bool hex) {
    bool negative = *s == '-';
    // The digits start after the sign and the two characters of 0x. The caller leaves the L suffix
    // out of length, since the loop would take it for a digit.
    size_t i = signAt(s) + (hex ? 2 : 0);
    uint64_t value = 0;
    for (; i < length; ++i) {
        char c = s[i];
        uint64_t digit = isDigit(c) ? uint64_t(c - '0') : uint64_t(std::tolower(c) - 'a' + 10);
        value = hex ? value * 16 + digit : value * 10 + digit;
    }
    // Negating in unsigned arithmetic avoids signed overflow: for -5L it gives 2^64 - 5, which
    // converts to -5.
    return int64_t(negative ? uint64_t(0) - value : value);
}

// An integer literal written without a suffix, as the narrowest token
// that holds its value: 32-bit, signed 64-bit, unsigned 64-bit, or the
// out-of-range token when none does.
int integerToken(const char *s, size_t length, bool hex, DDS_SqlFilterTokenValue *value) {
    bool negative = *s == '-';
    uint64_t magnitude = 0;
    for (size_t i = signAt(s) + (hex ? 2 : 0); i < length; ++i) {
        char c = s[i];
        uint64_t digit = isDigit(c) ? uint64_t(c - '0') : uint64_t(std::tolower(c) - 'a' + 10);
        uint64_t base = hex ? 16 : 10;
        // The test runs before the multiplication, because afterwards the wrapped value would look
        // valid. With 1844674407370955161 read so far, a next decimal digit 5 still fits and gives
        // 2^64 - 1, while 6 is refused.
        if (magnitude > (UINT64_MAX - digit) / base) {
            // The start of the literal is handed out so that sqlLogIntegerOutOfRange can measure
            // and print it again.
            value->position = s;
            return SQL_TOKEN_INTEGER_OUT_OF_RANGE;
        }
        magnitude = magnitude * base + digit;
    }
    const uint64_t int64Limit = uint64_t(INT64_MAX) + 1;  // the magnitude of INT64_MIN
    if (negative && magnitude > int64Limit) {
        value->position = s;
        return SQL_TOKEN_INTEGER_OUT_OF_RANGE;
    }
    // From here up to 2^64 - 1 a positive literal fits only the unsigned field of the union, so
    // the token tells the reader which field to use.
    if (!negative && magnitude > uint64_t(INT64_MAX)) {
        value->ulonglong_value = magnitude;
        return SQL_TOKEN_UNSIGNED_LONG_INTEGER;
    }
    int64_t v = negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude);
    // 2147483647 and -2147483648 stay 32-bit, while 2147483648 becomes a long integer. Hexadecimal
    // follows the same rule: 0xFFFFFFFF is 4294967295, not -1.
    if (v < INT32_MIN || v > INT32_MAX) {
        value->longlong_value = v;
        return SQL_TOKEN_LONG_INTEGER;
    }
    value->long_value = int32_t(v);
    return SQL_TOKEN_INTEGER;
}

// A floating-point literal; false when it holds no number at all.
bool floatValue(const char *s, size_t length, bool single, double *value) {
    char buffer[128];
    // A literal of 128 characters or more is refused, as the buffer also needs room for the
    // terminating zero; scanInitial then returns the invalid token.
    if (length >= sizeof buffer) return false;
    std::memcpy(buffer, s, length);
    buffer[length] = '\0';
    char last = buffer[length - 1];
    // The suffix is cut off, and the copy ends where the rule ended, so the conversion cannot run
    // on into the text that follows.
    if (single ? (last == 'f' || last == 'F') : isLongSuffix(last)) buffer[--length] = '\0';
    char *end = nullptr;
    // A single literal is rounded to float first and then widened, so 0.1f and 0.1 give different
    // doubles.
    double v = single ? double(std::strtof(buffer, &end)) : std::strtod(buffer, &end);
    // A lone sign gets here, because floatAt counts it as length 1 although it has no digits.
    if (end == buffer) return false;
    *value = v;
    return true;
}

// ---- States -------------------------------------------------------------

int scanInitial(Scanner *sc, DDS_SqlFilterTokenValue *value);

int scanString(Scanner *sc, DDS_SqlFilterTokenValue *value) {
    const char *p = sc->at;
    while (*p != '\0') {
        // An escaped backslash or quote is stepped over as a pair, so \' does not end the string.
        // The backslashes stay in the text between the two positions, for the reader of the string
        // to resolve.
        if (p[0] == '\\' && (p[1] == '\\' || p[1] == '\'')) {
            p += 2;
        } else if (*p == '\'') {
            value->position = p;
            sc->at = p + 1;
            sc->state = State::Initial;
            return SQL_TOKEN_STRING_END;
        } else {
            ++p;
        }
    }
    // Without a closing quote the state stays String and the position rests on the terminating
    // zero, so further calls return the end token too.
    sc->at = p;
    return SQL_TOKEN_END;
}

// "[" blanks-or-digits "]", or "[0x" blanks-or-hex-digits "]".
size_t indexGroupAt(const char *s) {
    if (*s != '[') return 0;
    size_t prefix = hexPrefixAt(s + 1);
    if (prefix != 0) {
        size_t n = 1 + prefix + runOf(s + 1 + prefix, [](char c) { return isBlank(c) || isHexDigit(c); });
        // At least one blank or digit has to follow the prefix. For [0x] the decimal reading below
        // stops at the x, so the group is refused and the name ends before the bracket.
        if (n > 1 + prefix && s[n] == ']') return n + 1;
    }
    size_t n = 1 + runOf(s + 1, [](char c) { return isBlank(c) || isDigit(c); });
    return n > 1 && s[n] == ']' ? n + 1 : 0;
}

// Continues after the characters scanInitial consumed. It may add none: for a>5 the name is
// already complete, and the end position is that of the > sign, which is left for the next call.
int scanFieldName(Scanner *sc, DDS_SqlFilterTokenValue *value) {
    const char *p = sc->at;
    for (;;) {
        if (isNameChar(*p) || *p == '\n') {
            // A newline inside the name is accepted here and stays between the two positions.
            ++p;
        } else if (size_t group = indexGroupAt(p)) {
            p += group;
        } else {
            break;
        }
    }
    value->position = p;
    sc->at = p;
    sc->state = State::Initial;
    return SQL_TOKEN_FIELD_END;
}

int scanAfterAmpersand(Scanner *sc, DDS_SqlFilterTokenValue *value) {
    while (*sc->at == '\n') ++sc->at;
    if (*sc->at == '\0') return SQL_TOKEN_END;
    if (strncasecmp(sc->at, "hex", 3) == 0) {
        value->position = sc->at;
        sc->at += 3;
        sc->state = State::AfterHex;
        return SQL_TOKEN_HEX;
    }
    // One character is consumed and the state is kept, so the next call tries again one character
    // further on and the scan cannot stall.
    ++sc->at;
    return SQL_TOKEN_INVALID;
}

int scanAfterHex(Scanner *sc) {
    while (isBlank(*sc->at) || *sc->at == '\n') ++sc->at;
    if (*sc->at == '\0') return SQL_TOKEN_END;
    // The increment happens whether or not the character matches, so a wrong one is passed over
    // while the state still waits for the parenthesis.
    if (*sc->at++ != '(') return SQL_TOKEN_INVALID;
    sc->state = State::HexArgument;
    return SQL_TOKEN_LPAREN;
}

int scanHexArgument(Scanner *sc, DDS_SqlFilterTokenValue *value) {
    auto accept = [](char c) { return isBlank(c) || isHexDigit(c); };
    while (*sc->at != '\0' && !accept(*sc->at)) ++sc->at;
    if (*sc->at == '\0') return SQL_TOKEN_END;
    value->position = sc->at;
    // Blanks belong to the argument, so 0A 1B is one token. Its end is not reported; the reader
    // has to find it from the start position.
    sc->at += runOf(sc->at, accept);
    sc->state = State::AfterHexArgument;
    return SQL_TOKEN_HEX_ARGUMENT;
}

int scanAfterHexArgument(Scanner *sc) {
    while (*sc->at != '\0' && *sc->at != ')') ++sc->at;
    if (*sc->at == '\0') return SQL_TOKEN_END;
    ++sc->at;
    sc->state = State::Initial;
    return SQL_TOKEN_RPAREN;
}

// The candidates of the initial state, in rule order.
enum class Rule { Keyword, Quote, LongInteger, Integer, KeywordName, Name, Parameter, Float, Ampersand, Other };

struct Candidate {
    Rule rule = Rule::Other;
    size_t length = 0;
    int token = SQL_TOKEN_INVALID;
    bool hex = false;
    bool single = false;
};

void consider(Candidate *best, Rule rule, size_t length, int token = SQL_TOKEN_INVALID, bool hex = false,
              bool single = false) {
    // The strict comparison makes the first rule considered win a tie, so the order of the calls
    // in longestRule is part of the grammar.
    if (length > best->length) *best = Candidate{rule, length, token, hex, single};
}

// Expects at least one character at s. At the terminating zero the last rule would still report
// length 1 and carry the scanner past the end, so scanInitial tests for it first.
Candidate longestRule(const char *s) {
    Candidate best;
    int token = 0;
    size_t n = operatorAt(s, &token);
    size_t keyword = keywordAt(s, &token);
    consider(&best, Rule::Keyword, n != 0 ? n : keyword, token);
    if (*s == '\'') consider(&best, Rule::Quote, 1, SQL_TOKEN_STRING_START);
    bool hex = false;
    size_t integer = integerAt(s, &hex);
    if (integer != 0 && isLongSuffix(s[integer])) consider(&best, Rule::LongInteger, integer + 1, 0, hex);
    // Considered before Float, so 12 is an integer although both match 2 characters, and 0x1e5 is
    // a hexadecimal integer rather than a number with an exponent.
    consider(&best, Rule::Integer, integer, SQL_TOKEN_INTEGER, hex);
    // One character more than the keyword makes this candidate win: for ORDER it has length 3
    // against 2 for OR. scanFieldName then reads the rest.
    if (keyword != 0 && token != SQL_TOKEN_NULL && isNameChar(s[keyword])) {
        consider(&best, Rule::KeywordName, keyword + 1);
    }
    if (isLetter(*s) || *s == '_' || *s == '@') consider(&best, Rule::Name, 1);
    // At most two digits are taken, so %123 is parameter 12 followed by the integer 3.
    if (*s == '%' && isDigit(s[1])) consider(&best, Rule::Parameter, isDigit(s[2]) ? 3 : 2);
    bool single = false;
    size_t real = floatAt(s, &hex, &single);
    consider(&best, Rule::Float, real, SQL_TOKEN_FLOAT, hex, single);
    if (*s == '&') consider(&best, Rule::Ampersand, 1, SQL_TOKEN_AMPERSAND);
    // Guarantees a length of at least 1, so a character no other rule knows is consumed and
    // reported as invalid.
    consider(&best, Rule::Other, 1);
    return best;
}

int scanInitial(Scanner *sc, DDS_SqlFilterTokenValue *value) {
    while (isBlank(*sc->at) || *sc->at == '\n') ++sc->at;
    const char *s = sc->at;
    if (*s == '\0') return SQL_TOKEN_END;
    Candidate c = longestRule(s);
    // The position moves before the conversion; s still marks the start of the token for the cases
    // below.
    sc->at += c.length;
    switch (c.rule) {
        case Rule::Keyword: return c.token;
        case Rule::Quote:
            value->position = sc->at;
            sc->state = State::String;
            return SQL_TOKEN_STRING_START;
        case Rule::LongInteger:
            value->longlong_value = longValue(s, c.length - 1, c.hex);
            return SQL_TOKEN_LONG_INTEGER;
        case Rule::Integer: return integerToken(s, c.length, c.hex, value);
        case Rule::KeywordName:
        case Rule::Name:
            // The name starts at s, not at the new position, because its first characters were
            // consumed to recognize it.
            value->position = s;
            sc->state = State::FieldName;
            return SQL_TOKEN_FIELD_START;
        case Rule::Parameter:
            // The digits follow the percent sign: %7 gives 7, and %12 gives 1 * 10 + 2 = 12.
            value->long_value = c.length == 3 ? (s[1] - '0') * 10 + (s[2] - '0') : s[1] - '0';
            return SQL_TOKEN_PARAMETER;
        case Rule::Float:
            return floatValue(s, c.length, c.single, &value->double_value) ? SQL_TOKEN_FLOAT : SQL_TOKEN_INVALID;
        case Rule::Ampersand: sc->state = State::AfterAmpersand; return SQL_TOKEN_AMPERSAND;
        case Rule::Other: break;
    }
    return SQL_TOKEN_INVALID;
}

}  // namespace

void sqlLogIntegerOutOfRange(const char *text) {
    bool hex = false;
    // The token carried no length, so the literal is measured again with the same function that
    // scanned it. A null text counts as empty.
    size_t length = text != nullptr ? integerAt(text, &hex) : 0;
    char message[160];
    // Printing at most 80 characters of the literal keeps the message at 154 characters or fewer,
    // which fits the buffer with the range in full.
    std::snprintf(message, sizeof message, "integer literal %.*s out of range %s", int(length > 80 ? 80 : length),
                  text != nullptr ? text : "", SQL_INTEGER_LITERAL_RANGE);
    DDSLog_exception(SUBMODULE, "DDS_SqlFilterlex", DDS_LOG_SQLFILTER_GRAMMER_SYNTAX_ERROR_d, message);
}

const char *sqlTokenName(int token) {
    switch (token) {
        case SQL_TOKEN_INVALID:
        case SQL_TOKEN_END: return "end of file";
        case SQL_TOKEN_LONG_INTEGER: return "long integer value";
        case SQL_TOKEN_INTEGER: return "integer value";
        case SQL_TOKEN_UNSIGNED_LONG_INTEGER: return "unsigned long integer value";
        case SQL_TOKEN_INTEGER_OUT_OF_RANGE: return "integer out of range " SQL_INTEGER_LITERAL_RANGE;
        case SQL_TOKEN_PARAMETER: return "PARAMETER";
        case SQL_TOKEN_FIELD_START: return "FIELDNAMESTART";
        case SQL_TOKEN_FIELD_END: return "FIELDNAMEEND";
        case SQL_TOKEN_FLOAT: return "float value";
        case SQL_TOKEN_DOUBLE: return "double value";
        case SQL_TOKEN_STRING_START: return "STRINGVALUESTART";
        case SQL_TOKEN_STRING_END: return "STRINGVALUEEND";
        case SQL_TOKEN_TRUE: return "TRUE";
        case SQL_TOKEN_FALSE: return "FALSE";
        case SQL_TOKEN_LPAREN: return "(";
        case SQL_TOKEN_RPAREN: return ")";
        case SQL_TOKEN_BETWEEN: return "BETWEEN";
        case SQL_TOKEN_EQ: return "=";
        case SQL_TOKEN_GT: return ">";
        case SQL_TOKEN_GE: return ">=";
        case SQL_TOKEN_LT: return "<";
        case SQL_TOKEN_LE: return "<=";
        case SQL_TOKEN_NE: return "<>";
        case SQL_TOKEN_LIKE: return "LIKE";
        case SQL_TOKEN_COLON: return ":";
        case SQL_TOKEN_MATCH: return "MATCH";
        case SQL_TOKEN_OR: return "OR";
        case SQL_TOKEN_AND: return "AND";
        case SQL_TOKEN_NOT: return "NOT";
        case SQL_TOKEN_AMPERSAND: return "&";
        case SQL_TOKEN_HEX: return "hex";
        case SQL_TOKEN_HEX_ARGUMENT: return "HEXPARAM";
        case SQL_TOKEN_NULL: return "NULL";
        default: return "invalid token";
    }
}

extern "C" {

int DDS_SqlFilterlex_init(void **scanner) {
    if (scanner == nullptr) return 1;
    Scanner *sc = nullptr;
    // *scanner is written only on success, so a caller keeps its own value after a failure.
    if (!ZUVOsapiHeap_allocateStructure(&sc, Scanner)) return 1;
    *scanner = sc;
    return 0;
}

void *DDS_SqlFilter_scan_string(const char *text, void *scanner) {
    auto *sc = static_cast<Scanner *>(scanner);
    if (sc == nullptr || text == nullptr) return nullptr;
    char *copy = nullptr;
    size_t length = std::strlen(text);
    if (!ZUVOsapiHeap_allocateString(&copy, length)) return nullptr;
    // length does not count the terminating zero, but it is copied too because the scanning loops
    // stop on it.
    std::memcpy(copy, text, length + 1);
    // The old text is released after the new copy exists, so a failed allocation leaves the
    // previous text in use. Positions taken from the old text end here.
    ZUVOsapiHeap_freeString(sc->text);
    sc->text = copy;
    sc->at = copy;
    sc->state = State::Initial;
    return copy;
}

void DDS_SqlFilter_delete_buffer(void *buffer, void *scanner) {
    auto *sc = static_cast<Scanner *>(scanner);
    // Clearing the pointers keeps DDS_SqlFilterlex_destroy from releasing the same buffer again
    // and makes further calls for tokens return the end.
    if (sc != nullptr && sc->text == buffer) {
        sc->text = nullptr;
        sc->at = nullptr;
    }
    ZUVOsapiHeap_freeString(static_cast<char *>(buffer));
}

int DDS_SqlFilterlex_destroy(void *scanner) {
    auto *sc = static_cast<Scanner *>(scanner);
    if (sc == nullptr) return 1;
    ZUVOsapiHeap_freeString(sc->text);
    ZUVOsapiHeap_freeStructure(sc);
    return 0;
}

int DDS_SqlFilterwrap(void *) { return 1; }

int DDS_SqlFilterlex(DDS_SqlFilterTokenValue *value, void *scanner) {
    auto *sc = static_cast<Scanner *>(scanner);
    // A scanner without a text reads as an empty one. SqlScanner::next relies on this when its
    // construction failed.
    if (sc == nullptr || sc->at == nullptr || value == nullptr) return SQL_TOKEN_END;
    switch (sc->state) {
        case State::String: return scanString(sc, value);
        case State::FieldName: return scanFieldName(sc, value);
        case State::AfterAmpersand: return scanAfterAmpersand(sc, value);
        case State::AfterHex: return scanAfterHex(sc);
        case State::HexArgument: return scanHexArgument(sc, value);
        case State::AfterHexArgument: return scanAfterHexArgument(sc);
        case State::Initial: break;
    }
    return scanInitial(sc, value);
}

}  // extern "C"

SqlScanner::SqlScanner(const char *text) {
    // A failure leaves buffer_ null, which valid() reports; scanner_ may still be set when only
    // the copy failed, and the destructor then releases it.
    if (DDS_SqlFilterlex_init(&scanner_) != 0) return;
    buffer_ = DDS_SqlFilter_scan_string(text, scanner_);
}

SqlScanner::~SqlScanner() {
    if (scanner_ == nullptr) return;
    // The scanner frees the buffer it holds with itself.
    DDS_SqlFilterlex_destroy(scanner_);
}
