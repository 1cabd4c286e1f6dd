// The constant-expression evaluator: precedence, literals, names handed to
// the caller's callback, and the failures texts from documents can cause.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_support.h"
#include "xml/xml_expression_evaluator.h"

namespace {

// Names the test knows: N is 7, Mod::N is 70, SMALL is the double 1e-7,
// HALF the double 0.5; anything else is not known yet.
int lookup(DDS_ExpressionEvaluator *, DDS_ExpressionValue *value, const char *name, void *seen) {
    // The name is recorded before it is compared, so a test can also see names that end up
    // unresolved. The untyped argument is the string handed over in SetUp().
    static_cast<std::string *>(seen)->assign(name);
    if (std::strcmp(name, "N") == 0 || std::strcmp(name, "Mod::N") == 0) {
        value->kind = DDS_TK_LONGLONG;
        // The first letter is enough to tell the two names apart: 'N' gives 7, and Mod::N gives
        // 70.
        value->value.ll = name[0] == 'N' ? 7 : 70;
        return DDS_EXPRESSION_OK;
    }
    if (std::strcmp(name, "SMALL") == 0 || std::strcmp(name, "HALF") == 0) {
        value->kind = DDS_TK_DOUBLE;
        value->value.d = name[0] == 'S' ? 1e-7 : 0.5;
        return DDS_EXPRESSION_OK;
    }
    return DDS_EXPRESSION_UNRESOLVED;
}

struct Case {
    const char *text;
    DDS_TCKind kind;
    // 0 is success and the other values are failures. A name the callback does not know gives 3.
    int result;
    long long value;      // for the integer kinds on success
    const char *message;  // logged on failure, or null
};

class ExpressionEvaluator : public ::testing::Test {
protected:
    // The address of seen goes to the evaluator here and comes back as the last argument of
    // lookup(). The string is a fixture member, so it outlives the evaluator deleted in
    // TearDown().
    void SetUp() override { evaluator = DDS_ExpressionEvaluator_new(lookup, &seen, 1); }
    void TearDown() override { DDS_ExpressionEvaluator_delete(evaluator); }

    int evaluate(const std::string &text, DDS_TCKind kind, DDS_ExpressionValue &value) {
        // The kind is an input: it selects the arithmetic for the whole text, and the result comes
        // back in the same record.
        value.kind = kind;
        return DDS_ExpressionEvaluator_evaluate(evaluator, &value, text.c_str());
    }

    DDS_ExpressionEvaluator *evaluator = nullptr;
    std::string seen;
};

TEST_F(ExpressionEvaluator, EvaluatesWithCPrecedenceAndReportsSyntaxErrors) {
    // In 1 << 2 + 1 the addition binds tighter, giving 1 << 3 = 8, and 6 & 3 | 8 is 2 | 8 = 10. -8
    // >> 1 is -4 when signed, but unsigned it shifts in a zero bit. N * 2 + Mod::N is 14 + 70 =
    // 84. In 5 6 the text after the first complete expression is ignored, and 0x100000000 keeps
    // only its low 32 bits and gives 0. Some operators are refused for doubles, and a literal
    // cannot begin with a point.
    const Case cases[] = {
        {"1 + 2 * 3", DDS_TK_LONGLONG, 0, 7, nullptr},
        {"(1 + 2) * 3", DDS_TK_LONGLONG, 0, 9, nullptr},
        {"1 << 2 + 1", DDS_TK_LONGLONG, 0, 8, nullptr},
        {"6 & 3 | 8", DDS_TK_LONGLONG, 0, 10, nullptr},
        {"6 ^ 3", DDS_TK_LONGLONG, 0, 5, nullptr},
        {"'A'", DDS_TK_LONGLONG, 0, 65, nullptr},
        {"'\\n'", DDS_TK_LONGLONG, 0, 10, nullptr},
        {"TRUE", DDS_TK_LONGLONG, 0, 1, nullptr},
        {"False", DDS_TK_LONGLONG, 0, 0, nullptr},
        {"-8 >> 1", DDS_TK_LONGLONG, 0, -4, nullptr},
        {"-8 >> 1", DDS_TK_ULONGLONG, 0, 0x7FFFFFFFFFFFFFFCLL, nullptr},
        {"0x10 + 0X1F", DDS_TK_LONGLONG, 0, 47, nullptr},
        {"0x100000000", DDS_TK_LONGLONG, 0, 0, nullptr},
        {"~0", DDS_TK_LONGLONG, 0, -1, nullptr},
        {"N * 2 + Mod::N", DDS_TK_LONGLONG, 0, 84, nullptr},
        {"5 6", DDS_TK_LONGLONG, 0, 5, nullptr},
        {"a:b", DDS_TK_LONGLONG, 2, 0, "expected '::'"},
        {"a:::b", DDS_TK_LONGLONG, 2, 0, "unexpected ':'"},
        {"()", DDS_TK_LONGLONG, 2, 0, "empty parenthesis expression"},
        {"(1", DDS_TK_LONGLONG, 2, 0, "expected ')'"},
        {"1 +", DDS_TK_LONGLONG, 2, 0, "expected '(' or number"},
        {"- - 1", DDS_TK_LONGLONG, 2, 0, "expected '(' or number"},
        {"1 < 2", DDS_TK_LONGLONG, 2, 0, "expected '<'"},
        {"  ", DDS_TK_LONGLONG, 2, 0, "empty expression"},
        {"''", DDS_TK_LONGLONG, 2, 0, "empty character"},
        {"'\\q'", DDS_TK_LONGLONG, 2, 0, "invalid scape character"},
        {"0x1.5", DDS_TK_LONGLONG, 2, 0, "unexpected '.'"},
        {"1.2.3", DDS_TK_LONGLONG, 2, 0, "unexpected '.'"},
        {".5", DDS_TK_LONGLONG, 2, 0, "unexpected character"},
        {"7 % 2.0", DDS_TK_DOUBLE, 2, 0, "invalid modulo operator"},
        {"1 << 2", DDS_TK_DOUBLE, 2, 0, "invalid left-shift operator"},
        {"UNKNOWN + 1", DDS_TK_LONGLONG, 3, 0, "error getting expression value"},
        // Traps the evaluator refuses instead.
        {"1 / 0", DDS_TK_LONGLONG, 2, 0, "division by zero"},
        {"5 % (2 - 2)", DDS_TK_ULONGLONG, 2, 0, "remainder by zero"},
        {"(-9223372036854775807 - 1) / -1", DDS_TK_LONGLONG, 2, 0, "quotient does not fit"},
        {"SMALL", DDS_TK_DOUBLE, 4, 0, "not representable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        qolvtest::LogCapture log;
        // Starting from zero keeps a row from passing on a result left by the one before.
        DDS_ExpressionValue value{};
        EXPECT_EQ(evaluate(c.text, c.kind, value), c.result);
        // The value is compared only on success; for a failure the result code and the message are
        // what count.
        if (c.result == DDS_EXPRESSION_OK) {
            EXPECT_EQ(value.value.ll, c.value);
        }
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

TEST_F(ExpressionEvaluator, DoublesReadExponentsAndSubstitutedValues) {
    DDS_ExpressionValue value{};
    // 1000 / 4 is 250, and HALF adds 0.5 through the callback.
    ASSERT_EQ(evaluate("1e3 / 4 + HALF", DDS_TK_DOUBLE, value), DDS_EXPRESSION_OK);
    EXPECT_DOUBLE_EQ(value.value.d, 250.5);
    // An unsigned evaluation reads the rewritten text 1.000000e+03 as 1.
    ASSERT_EQ(evaluate("1e3", DDS_TK_ULONGLONG, value), DDS_EXPRESSION_OK);
    EXPECT_EQ(value.value.ull, 1u);
}

TEST_F(ExpressionEvaluator, NamesReachTheCallbackWhole) {
    DDS_ExpressionValue value{};
    EXPECT_EQ(evaluate("Mod::N", DDS_TK_LONGLONG, value), DDS_EXPRESSION_OK);
    // The callback sees one name with its "::" inside, not one call for each part.
    EXPECT_EQ(seen, "Mod::N");
    EXPECT_EQ(evaluate("Later", DDS_TK_LONGLONG, value), DDS_EXPRESSION_UNRESOLVED);
    // After a name that could not be resolved, the current token reads "0" and no longer the name.
    EXPECT_STREQ(evaluator->token, "0");
}

TEST_F(ExpressionEvaluator, LimitsAreResultsNotCrashes) {
    DDS_ExpressionValue value{};
    // 254 characters is the longest name accepted. It counts as unresolved, so it got as far as
    // the callback, while one character more fails with the limit result.
    std::string name254(254, 'n'), name255(255, 'n');
    EXPECT_EQ(evaluate(name254, DDS_TK_LONGLONG, value), DDS_EXPRESSION_UNRESOLVED);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(evaluate(name255, DDS_TK_LONGLONG, value), DDS_EXPRESSION_LIMIT);
        EXPECT_TRUE(log.contains("is too long"));
    }
    // A 1 inside depth parentheses.
    auto nested = [](size_t depth) {
        std::string text(depth, '(');
        text += '1';
        text.append(depth, ')');
        return text;
    };
    // The nesting limit lies between these two depths. The shallower text is evaluated after the
    // refused one with the same evaluator, so a failure must not leave any depth behind.
    const std::string deep = nested(300);
    const std::string fine = nested(200);
    EXPECT_EQ(evaluate(deep, DDS_TK_LONGLONG, value), DDS_EXPRESSION_SYNTAX);
    EXPECT_EQ(evaluate(fine, DDS_TK_LONGLONG, value), DDS_EXPRESSION_OK);
    EXPECT_EQ(value.value.ll, 1);
}

TEST(ExpressionValue, ChoosesTheEvaluationKindOfATarget) {
    // Signed integers and enums are evaluated as signed 64-bit values, octets and booleans as
    // unsigned ones, and floats as doubles. A string is not numeric: the function returns 0 and
    // leaves the kind alone.
    const struct {
        DDS_TCKind target;
        int numeric;
        DDS_Long kind;
    } cases[] = {
        {DDS_TK_SHORT, 1, DDS_TK_LONGLONG},    {DDS_TK_ENUM, 1, DDS_TK_LONGLONG}, {DDS_TK_OCTET, 1, DDS_TK_ULONGLONG},
        {DDS_TK_BOOLEAN, 1, DDS_TK_ULONGLONG}, {DDS_TK_FLOAT, 1, DDS_TK_DOUBLE},  {DDS_TK_STRING, 0, -1},
    };
    for (const auto &c : cases) {
        DDS_ExpressionValue value{};
        // The -1 marks a kind that was not set, which is how the string row shows that nothing was
        // written.
        value.kind = -1;
        EXPECT_EQ(DDS_ExpressionValue_setPrimitiveDiscriminator(&value, c.target), c.numeric) << c.target;
        EXPECT_EQ(value.kind, c.kind) << c.target;
    }
    DDS_ExpressionValue value{};
    // The value needs more than 16 bits, so storing it as an unsigned short keeps the low four
    // hexadecimal digits: 0x12345 becomes 0x2345.
    value.value.ll = 0x12345;
    DDS_AnnotationParameterValue target{};
    // The target's kind is set before the conversion, which uses it to choose the member to fill.
    target.kind = DDS_TK_USHORT;
    ASSERT_EQ(DDS_ExpressionValue_toAnnotationParameterValue(&value, &target), 1);
    EXPECT_EQ(target.value.ushort_value, 0x2345);
}

}  // namespace
