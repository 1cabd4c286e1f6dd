// The scanner: the tokens and values of the SQL filter language.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sqlfilter/sql_scanner.h"

namespace {

// A token as the tests compare it. Values that a token does not carry stay zero, so a table can
// check integer and real for every row.
struct Token {
    int code;
    std::string text;  // field names, strings and hex arguments
    int64_t integer = 0;
    double real = 0;
};

// Runs the scanner to its end and flattens the result. Names and strings come as a start and an
// end token whose positions enclose the text, so the text is known only at the end token and is
// stored there. The guard stops the loop after 100 tokens should no final code arrive.
std::vector<Token> scan(const char *text) {
    SqlScanner scanner(text);
    std::vector<Token> out;
    const char *fieldStart = nullptr;
    const char *stringStart = nullptr;
    for (int guard = 0; guard < 100; ++guard) {
        DDS_SqlFilterTokenValue v{};
        int code = scanner.next(&v);
        Token t{code, ""};
        if (code == SQL_TOKEN_INTEGER || code == SQL_TOKEN_PARAMETER) t.integer = v.long_value;
        // Unsigned values come through the same signed field, so 2^63 appears as INT64_MIN and
        // 2^64 - 1 as -1.
        if (code == SQL_TOKEN_LONG_INTEGER || code == SQL_TOKEN_UNSIGNED_LONG_INTEGER) t.integer = v.longlong_value;
        if (code == SQL_TOKEN_FLOAT) t.real = v.double_value;
        if (code == SQL_TOKEN_FIELD_START) fieldStart = v.position;
        if (code == SQL_TOKEN_FIELD_END) t.text.assign(fieldStart, v.position);
        if (code == SQL_TOKEN_STRING_START) stringStart = v.position;
        if (code == SQL_TOKEN_STRING_END) t.text.assign(stringStart, v.position);
        // There is no end token here: the text runs from the argument to the end of the whole
        // input, closing parenthesis included.
        if (code == SQL_TOKEN_HEX_ARGUMENT) t.text = v.position;
        out.push_back(t);
        // A code of zero or less ends the scan, but only after it was stored, so tests can see
        // what ended it.
        if (code <= 0) break;
    }
    return out;
}

std::vector<int> codes(const char *text) {
    std::vector<int> out;
    for (const Token &t : scan(text)) out.push_back(t.code);
    return out;
}

TEST(SqlScanner, KeywordsInAnyCaseAndKeywordPrefixedNames) {
    EXPECT_EQ(codes("a AnD b oR NoT x"),
              (std::vector<int>{SQL_TOKEN_FIELD_START, SQL_TOKEN_FIELD_END, SQL_TOKEN_AND, SQL_TOKEN_FIELD_START,
                                SQL_TOKEN_FIELD_END, SQL_TOKEN_OR, SQL_TOKEN_NOT, SQL_TOKEN_FIELD_START,
                                SQL_TOKEN_FIELD_END, SQL_TOKEN_END}));
    // A name fills two places with its text in the second: ORDER is 0 and 1, notify 2 and 3, AND_x
    // 4 and 5. NULL takes only place 6, which puts S at 7 and 8.
    std::vector<Token> order = scan("ORDER notify AND_x NULLS");
    EXPECT_EQ(order[1].text, "ORDER");
    EXPECT_EQ(order[3].text, "notify");
    EXPECT_EQ(order[5].text, "AND_x");
    EXPECT_EQ(order[6].code, SQL_TOKEN_NULL);  // NULL followed by S stays NULL
    EXPECT_EQ(order[8].text, "S");
    EXPECT_EQ(codes(">= <= <> > < = : ( )"),
              (std::vector<int>{SQL_TOKEN_GE, SQL_TOKEN_LE, SQL_TOKEN_NE, SQL_TOKEN_GT, SQL_TOKEN_LT, SQL_TOKEN_EQ,
                                SQL_TOKEN_COLON, SQL_TOKEN_LPAREN, SQL_TOKEN_RPAREN, SQL_TOKEN_END}));
}

TEST(SqlScanner, NumbersAndTheirValues) {
    struct Case {
        const char *text;
        int code;
        int64_t integer;
        double real;
    };
    const Case cases[] = {
        {"5", SQL_TOKEN_INTEGER, 5, 0},
        {"-1", SQL_TOKEN_INTEGER, -1, 0},
        {"2147483647", SQL_TOKEN_INTEGER, INT32_MAX, 0},
        {"-2147483648", SQL_TOKEN_INTEGER, INT32_MIN, 0},
        {"2147483648", SQL_TOKEN_LONG_INTEGER, 2147483648, 0},  // beyond 32 bits: the 64-bit value
        {"-2147483649", SQL_TOKEN_LONG_INTEGER, -2147483649, 0},
        {"4294967296", SQL_TOKEN_LONG_INTEGER, 4294967296, 0},
        {"0xFFFFFFFF", SQL_TOKEN_LONG_INTEGER, 4294967295, 0},
        {"-9223372036854775808", SQL_TOKEN_LONG_INTEGER, INT64_MIN, 0},
        {"9223372036854775808", SQL_TOKEN_UNSIGNED_LONG_INTEGER, INT64_MIN, 0},  // 2^63, as bits
        {"18446744073709551615", SQL_TOKEN_UNSIGNED_LONG_INTEGER, -1, 0},
        {"0x1F", SQL_TOKEN_INTEGER, 31, 0},
        {"18446744073709551616", SQL_TOKEN_INTEGER_OUT_OF_RANGE, 0, 0},
        {"99999999999999999999", SQL_TOKEN_INTEGER_OUT_OF_RANGE, 0, 0},
        {"-9223372036854775809", SQL_TOKEN_INTEGER_OUT_OF_RANGE, 0, 0},
        {"5L", SQL_TOKEN_LONG_INTEGER, 5, 0},
        {"-0x10L", SQL_TOKEN_LONG_INTEGER, -16, 0},
        {"1.5", SQL_TOKEN_FLOAT, 0, 1.5},
        {".5", SQL_TOKEN_FLOAT, 0, 0.5},
        {"1e5", SQL_TOKEN_FLOAT, 0, 1e5},
        {"5f", SQL_TOKEN_FLOAT, 0, 5.0},
        {"0x1.8", SQL_TOKEN_FLOAT, 0, 1.5},
        {"%7", SQL_TOKEN_PARAMETER, 7, 0},
        {"%42", SQL_TOKEN_PARAMETER, 42, 0},
    };
    for (const Case &c : cases) {
        std::vector<Token> t = scan(c.text);
        // The number and the end token are both needed before they can be indexed below.
        ASSERT_GE(t.size(), 2u) << c.text;
        EXPECT_EQ(t[0].code, c.code) << c.text;
        EXPECT_EQ(t[0].integer, c.integer) << c.text;
        EXPECT_DOUBLE_EQ(t[0].real, c.real) << c.text;
        // The end must follow directly, which proves that the whole text was taken as one number.
        EXPECT_EQ(t[1].code, SQL_TOKEN_END) << c.text;
    }
    EXPECT_EQ(codes("E5")[0], SQL_TOKEN_INVALID);  // a float literal without a number
    EXPECT_EQ(codes("F")[0], SQL_TOKEN_FIELD_START);
    // A parameter has at most two digits, so %100 is parameter 10 followed by the integer 0.
    EXPECT_EQ(codes("%100"), (std::vector<int>{SQL_TOKEN_PARAMETER, SQL_TOKEN_INTEGER, SQL_TOKEN_END}));
}

TEST(SqlScanner, FieldNamesStringsAndHexArguments) {
    // The index is part of the name, in decimal or hexadecimal and with blanks inside the
    // brackets, and the text is kept exactly as written.
    std::vector<Token> t = scan("a.b[3].c = m[0x1F] x[ 1 ].y x[a]");
    EXPECT_EQ(t[1].text, "a.b[3].c");
    EXPECT_EQ(t[4].text, "m[0x1F]");
    EXPECT_EQ(t[6].text, "x[ 1 ].y");
    EXPECT_EQ(t[8].text, "x");
    EXPECT_EQ(t[9].code, SQL_TOKEN_INVALID);  // "[" opens no index here

    // Escapes stay in the text undecoded. In the second string the two backslashes form a pair, so
    // the quote after them closes the string. The third is never closed and yields a start without
    // an end.
    t = scan("'it\\'s' 'a\\\\' 'open");
    EXPECT_EQ(t[1].text, "it\\'s");
    EXPECT_EQ(t[3].text, "a\\\\");
    EXPECT_EQ(t[4].code, SQL_TOKEN_STRING_START);
    EXPECT_EQ(t[5].code, SQL_TOKEN_END);

    EXPECT_EQ(codes("&HEX ( 0A 0b )"), (std::vector<int>{SQL_TOKEN_AMPERSAND, SQL_TOKEN_HEX, SQL_TOKEN_LPAREN,
                                                         SQL_TOKEN_HEX_ARGUMENT, SQL_TOKEN_RPAREN, SQL_TOKEN_END}));
    EXPECT_EQ(scan("&hex(0A 0b)")[3].text, "0A 0b)");
    // No blank may stand between the ampersand and the word, although blanks around the
    // parentheses are accepted above.
    EXPECT_EQ(codes("& hex(01)")[1], SQL_TOKEN_INVALID);
    // Tokens 0 to 2 are x and the equals sign, so 4 is the second token made from "1.": a point
    // with no digit after it does not belong to the number.
    EXPECT_EQ(codes("x = 1.")[4], SQL_TOKEN_INVALID);
    // A carriage return does not count as white space.
    EXPECT_EQ(codes("x \r")[2], SQL_TOKEN_INVALID);
}

}  // namespace
