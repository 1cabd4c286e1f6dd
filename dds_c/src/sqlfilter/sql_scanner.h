// The scanner of the SQL filter language: it turns an expression, or a
// parameter text, into tokens.  A scanner works on its own copy of the
// text; positions handed out in token values point into that copy and stay
// valid until its buffer is deleted.
#ifndef DDS_C_SQLFILTER_SQL_SCANNER_H
#define DDS_C_SQLFILTER_SQL_SCANNER_H

#include <cstdint>

enum SqlToken : int {
    SQL_TOKEN_INVALID = -1,
    SQL_TOKEN_END = 0,
    SQL_TOKEN_LONG_INTEGER = 258,  // signed 64-bit value
    SQL_TOKEN_INTEGER = 259,       // signed 32-bit value
    SQL_TOKEN_PARAMETER = 260,     // parameter index
    SQL_TOKEN_FIELD_START = 261,   // position of a field name
    SQL_TOKEN_FIELD_END = 262,     // position just past it
    SQL_TOKEN_FLOAT = 263,         // double value
    SQL_TOKEN_DOUBLE = 264,        // never produced
    SQL_TOKEN_STRING_START = 265,  // position after the opening quote
    SQL_TOKEN_STRING_END = 266,    // position of the closing quote
    SQL_TOKEN_TRUE = 267,
    SQL_TOKEN_FALSE = 268,
    SQL_TOKEN_LPAREN = 269,
    SQL_TOKEN_RPAREN = 270,
    SQL_TOKEN_BETWEEN = 271,
    SQL_TOKEN_EQ = 272,
    SQL_TOKEN_GT = 273,
    SQL_TOKEN_GE = 274,
    SQL_TOKEN_LT = 275,
    SQL_TOKEN_LE = 276,
    SQL_TOKEN_NE = 277,
    SQL_TOKEN_LIKE = 278,
    SQL_TOKEN_COLON = 279,
    SQL_TOKEN_MATCH = 280,
    SQL_TOKEN_OR = 281,
    SQL_TOKEN_AND = 282,
    SQL_TOKEN_NOT = 283,
    SQL_TOKEN_AMPERSAND = 284,
    SQL_TOKEN_HEX = 285,           // the text "hex"
    SQL_TOKEN_HEX_ARGUMENT = 286,  // position of the hex argument
    SQL_TOKEN_NULL = 287,
    SQL_TOKEN_UNSIGNED_LONG_INTEGER = 288,  // unsigned 64-bit value above the signed range
    SQL_TOKEN_INTEGER_OUT_OF_RANGE = 289    // position of an integer no 64-bit value holds
};

// The range an integer literal written without a suffix may take.
#define SQL_INTEGER_LITERAL_RANGE "[-9223372036854775808, 18446744073709551615]"

union DDS_SqlFilterTokenValue {
    int64_t longlong_value;
    uint64_t ulonglong_value;
    int32_t long_value;
    double double_value;
    const char *position;
};

// The name a syntax-error message shows for a token.
const char *sqlTokenName(int token);
// Logs the refusal of the integer literal that starts at `text` (the
// position of an out-of-range token): its digits and the range it left.
void sqlLogIntegerOutOfRange(const char *text);

extern "C" {
// Creates a scanner; 0 on success.
int DDS_SqlFilterlex_init(void **scanner);
// Gives the scanner a copy of text to scan; the buffer, or null when
// memory is exhausted.
void *DDS_SqlFilter_scan_string(const char *text, void *scanner);
void DDS_SqlFilter_delete_buffer(void *buffer, void *scanner);
int DDS_SqlFilterlex_destroy(void *scanner);
// The next token, its value in *value; 0 again and again at the end.
int DDS_SqlFilterlex(DDS_SqlFilterTokenValue *value, void *scanner);
// There is never further input after the end of the text.
int DDS_SqlFilterwrap(void *scanner);
}

// A scanner over one text, released with it.
class SqlScanner {
public:
    explicit SqlScanner(const char *text);
    ~SqlScanner();
    SqlScanner(const SqlScanner &) = delete;
    SqlScanner &operator=(const SqlScanner &) = delete;

    bool valid() const { return buffer_ != nullptr; }
    void *handle() const { return scanner_; }
    int next(DDS_SqlFilterTokenValue *value) { return DDS_SqlFilterlex(value, scanner_); }

private:
    void *scanner_ = nullptr;
    void *buffer_ = nullptr;
};

#endif
