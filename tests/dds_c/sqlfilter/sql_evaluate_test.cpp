// Evaluating compiled filters on samples in memory: every comparison rule,
// absent operands, LIKE and MATCH (on wide texts of any length too), and
// the sample information.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "sql_fixture.h"
#include "test_support.h"

namespace {

using qolvtest::Compiled;
using qolvtest::M;
using qolvtest::Tc;

// struct Row { long x; string<16> name; double y; long z; }
struct Row {
    // The filter reads a sample through an untyped pointer, so the order and widths of these
    // members must follow the type built in RowType. Changing one side alone makes the filter read
    // the wrong bytes.
    int32_t x;
    const char *name;
    double y;
    int32_t z;
};

// Members are initialized in declaration order, and tc takes name.get(), so name has to stay above
// tc.
struct RowType {
    Tc name = qolvtest::stringTc(16);
    Tc tc = qolvtest::structTc(
        "Row", {{"x", &DDS_g_tc_long}, {"name", name.get()}, {"y", &DDS_g_tc_double}, {"z", &DDS_g_tc_long}});
};

TEST(SqlEvaluate, AndWithMatch) {
    RowType t;
    Compiled c(t.tc.get(), "x > 10 AND name MATCH 'a*'");
    ASSERT_TRUE(c.ok());
    struct Case {
        Row row;
        bool passes;
    };
    // The first row meets both terms. Each later row breaks one: 10 is not greater than 10,
    // "berry" does not start with a, and a null name fails MATCH instead of being read as text.
    const Case cases[] = {{{11, "apple", 0, 0}, true},
                          {{10, "apple", 0, 0}, false},
                          {{11, "berry", 0, 0}, false},
                          {{11, nullptr, 0, 0}, false}};
    for (const Case &k : cases) EXPECT_EQ(c.passes(&k.row), k.passes) << k.row.x;
    // The row used here passes the real filter above, so the false result comes from the null
    // filter and not from the data.
    EXPECT_FALSE(DDS_SqlFilter_evaluate(nullptr, nullptr, &cases[0].row, &DDS_FILTERSAMPLEINFO_DEFAULT));
}

// A prefix pattern ("ap*") takes a cheaper road than one the general matcher
// handles ("ap**" means the same): both must pass the same samples, and
// fail the same invalid texts.
TEST(SqlEvaluate, PrefixPatternsPassWhatTheGeneralMatcherPasses) {
    RowType t;
    // The texts cover the empty string, one shorter than the prefix, the other letter case, a
    // complete two-byte UTF-8 character (C3 A9), one cut after its first byte, and FF, which UTF-8
    // does not use. "b\xFF" is invalid only after the point where the prefix 'ap' has already
    // failed.
    const char *const texts[] = {"", "a", "ap", "apple", "b", "A", "ap\xC3\xA9", "ap\xC3", "\xFF", "b\xFF", "a*"};
    struct Pair {
        const char *prefix;
        const char *general;
    };
    const Pair pairs[] = {{"name MATCH 'ap*'", "name MATCH 'ap**'"},
                          {"name MATCH '*'", "name MATCH '**'"},
                          {"name MATCH %0", "name MATCH 'a**'"},
                          {"x > 10 AND name MATCH 'a*'", "x > 10 AND name MATCH 'a**'"}};
    for (const Pair &pair : pairs) {
        // Both filters get the same parameter list although only the pair with %0 refers to it. A
        // parameter that the expression does not use must therefore not make compiling fail.
        Compiled prefix(t.tc.get(), pair.prefix, {"'a*'"});
        Compiled general(t.tc.get(), pair.general, {"'a*'"});
        ASSERT_TRUE(prefix.ok() && general.ok()) << pair.prefix;
        for (const char *text : texts) {
            // With x at 11 the term "x > 10" holds, which leaves the result of the last pair to
            // the pattern.
            Row row{11, text, 0, 0};
            EXPECT_EQ(prefix.passes(&row), general.passes(&row)) << pair.prefix << " on " << text;
        }
    }
    // Agreement between the two matchers would also hold if both were wrong in the same way, so
    // fixed results are checked too. "ap" passes because * also matches nothing, and "ap\xC3"
    // fails although its first two bytes match.
    Compiled prefix(t.tc.get(), "name MATCH 'ap*'");
    const Row cases[] = {{0, "apple", 0, 0}, {0, "ap", 0, 0}, {0, "a", 0, 0}, {0, "ap\xC3", 0, 0}};
    const bool passes[] = {true, true, false, false};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(prefix.passes(&cases[i]), passes[i]) << cases[i].name;
}

// Same rule as for Row: the members stand in the order of the type code below. The boolean and the
// octet take one byte each, and the enumeration is held as a 32-bit integer.
struct Numbers {
    uint32_t u;
    float f;
    double d;
    int64_t ll;
    uint64_t ull;
    int16_t sh;
    uint8_t b;
    char c;
    uint8_t o;
    int32_t e;
    const char *s;
};

class SqlEvaluateNumbers : public ::testing::Test {
protected:
    // color and string are used by the initializer of tc and must be declared before it.
    Tc color = qolvtest::enumTc("Color", {{"GREEN", 1}, {"RED", 2}});
    Tc string = qolvtest::stringTc(0);
    Tc tc = qolvtest::structTc("Numbers", {{"u", &DDS_g_tc_ulong},
                                           {"f", &DDS_g_tc_float},
                                           {"d", &DDS_g_tc_double},
                                           {"ll", &DDS_g_tc_longlong},
                                           {"ull", &DDS_g_tc_ulonglong},
                                           {"sh", &DDS_g_tc_short},
                                           {"b", &DDS_g_tc_boolean},
                                           {"c", &DDS_g_tc_char},
                                           {"o", &DDS_g_tc_octet},
                                           {"e", color.get()},
                                           {"s", string.get()}});
    // The values sit at edges: u and ull have all bits set, sh is negative while o is above 127,
    // and e is 2, the value of RED. GoogleTest builds a new fixture for each test, so a test may
    // change n without affecting the others.
    Numbers n{4294967295u, 0.1f, 0.1, -16, UINT64_MAX, -3, 1, 'a', 200, 2, "abc"};
};

TEST_F(SqlEvaluateNumbers, ComparisonRules) {
    struct Case {
        const char *expression;
        bool passes;
    };
    // As 32 bits, -1 is 0xFFFFFFFF, which is 4294967295, so "u = -1" holds. 0.1f widened to double
    // is about 0.1000000015, so "f = 0.1" would fail if compared as doubles. In "sh < o", -3
    // becomes 4294967293 as an unsigned value, which is not below 200. In a LIKE list the comma
    // separates alternatives, and one match is enough.
    const Case cases[] = {
        {"u = -1", true},  // the bit patterns of unsigned 32-bit values
        {"u > 5", true},
        {"f = 0.1", true},  // compared as floats
        {"d = 0.1", true},
        {"d < 0.2 AND d > 0.05", true},
        {"ll = -16L", true},
        {"ll = -0x10L", true},
        {"ll < 0", true},
        {"ull = -1", true},  // unsigned 64-bit, the 32-bit side sign-extended
        {"ull > 0", true},
        {"sh = -3", true},
        {"sh < o", false},  // a signed and an unsigned side: unsigned bit patterns
        {"o > 100", true},
        {"b = TRUE", true},
        {"b <> FALSE", true},
        {"c = 'a'", true},
        {"c < 'b'", true},
        {"e = 'RED'", true},
        {"e = 'GREEN'", false},
        {"e BETWEEN 1 AND 2", true},
        {"s = 'abc'", true},
        {"s < 'abd'", true},
        {"s > 'ab'", true},
        {"s < 'abc'", false},
        {"s LIKE 'a*,b*'", true},
        {"s LIKE 'x*, b*'", false},
        {"s MATCH 'a?c'", true},
        {"s LIKE '[a-b]bc'", true},
        {"NOT (s LIKE 'z*')", true},
        {"s = NULL", false},
        {"s <> NULL", true},
        {"u NOT BETWEEN 0 AND 10", true},
        {"1 < 2", true},
        {"5 = sh", false},
    };
    for (const Case &k : cases) {
        Compiled c(tc.get(), k.expression);
        ASSERT_TRUE(c.ok()) << k.expression;
        EXPECT_EQ(c.passes(&n), k.passes) << k.expression;
    }
    // The table only shows "s = NULL" failing for a string that is set. A copy with a null pointer
    // shows the other side and leaves n as it was.
    Numbers unset = n;
    unset.s = nullptr;
    Compiled isNull(tc.get(), "s = NULL");
    EXPECT_TRUE(isNull.passes(&unset));
    Numbers bob = n;
    bob.s = "bob";
    Compiled list(tc.get(), "s LIKE 'a*,b*'");
    EXPECT_TRUE(list.passes(&bob));  // the second pattern of the list
}

TEST_F(SqlEvaluateNumbers, ParametersAreReadAsLiterals) {
    // Each parameter is written as it would stand in the expression: strings and enumerator names
    // carry their own single quotes, numbers do not. 'RED' is resolved against the enumeration of
    // e, giving 2.
    Compiled c(tc.get(), "s = %0 AND u > %1 AND e = %2 AND d < %3", {"'abc'", "7", "'RED'", "1.5"});
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.passes(&n));
    // Only the second term changes: 7 > 7 is false, while the other three still hold.
    n.u = 7;
    EXPECT_FALSE(c.passes(&n));
}

TEST_F(SqlEvaluateNumbers, PatternsWithoutEscapes) {
    DDS_SqlFilterGeneratorQos qos = DDS_SQLFILTER_QOS_DEFAULT;
    n.s = "a\\b";
    // C++ halves the backslashes first, so the filter text holds two and the sample holds one.
    // They match only because the filter's own escape step turns the pair into one.
    Compiled escaped(tc.get(), "s LIKE 'a\\\\b'");
    ASSERT_TRUE(escaped.ok());
    EXPECT_TRUE(escaped.passes(&n));  // "\\" stands for one backslash
    // The setting is handed over at compile time, so it has to be changed before the next filter
    // is built. The filter text below then holds a single backslash, which stands for itself.
    qos.escaped_characters = 0;
    Compiled plain(tc.get(), "s LIKE 'a\\b'", {}, &qos);
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(plain.passes(&n));
}

// struct Opt { @optional long x; @optional long y; long z; }
struct Opt {
    // An optional member is held as a pointer, and null means absent. The required z is stored in
    // place.
    int32_t *x;
    int32_t *y;
    int32_t z;
};

// struct Wide { wstring w; }
TEST(SqlEvaluate, WideTextsOfAnyLengthAreMatched) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc wide(DDS_TypeCodeFactory_create_wstring_tc(qolvtest::tcf(), 0, &ex));
    Tc tc = qolvtest::structTc("Wide", {{"w", wide.get()}});
    // With the accented character added below, the text has 2000 wide characters but 2001 bytes in
    // UTF-8, so a count of bytes and a count of characters disagree.
    const std::string head(1999, 'x');
    std::vector<DDS_Wchar> value(head.begin(), head.end());
    value.push_back(u'\u00e9');  // two bytes once narrowed
    // The sample carries no length, so the text has to end with a zero.
    value.push_back(0);
    struct Case {
        std::string pattern;
        bool passes;
    };
    // The ? has to consume the last character whole: taken as one byte, it would leave a second
    // byte over and the first case would fail. "?y" asks for one character more than the text has,
    // and the closing x differs from the accented character.
    const Case cases[] = {
        {"'" + head + "?'", true},   {"'" + head + "*'", true}, {"'" + head + "x'", false}, {"'x*'", true},
        {"'" + head + "?y'", false},
    };
    for (const char *op : {"LIKE", "MATCH"}) {
        for (const Case &k : cases) {
            Compiled c(tc.get(), (std::string("w ") + op + " %0").c_str(), {k.pattern.c_str()});
            ASSERT_TRUE(c.ok()) << op << " " << k.pattern.size();
            // The struct has one member, a pointer to the text, so the address of this variable
            // serves as the address of a whole sample.
            const DDS_Wchar *sample = value.data();
            qolvtest::LogCapture log;
            // The message shows only the end of the pattern. The shortest, 'x*' with its quotes,
            // has exactly four characters, so the subtraction cannot wrap.
            EXPECT_EQ(c.passes(&sample), k.passes) << op << " " << k.pattern.substr(k.pattern.size() - 4);
            // Two cases expect false, and a comparison that broke off with an error could give the
            // same answer. The log check tells the two apart.
            EXPECT_FALSE(log.contains("error comparing string values"));
        }
    }
}

TEST(SqlEvaluate, AbsentOptionalMembersCountAsFalse) {
    // The last true in an entry marks the member as optional.
    Tc tc = qolvtest::structTc(
        "Opt", {{"x", &DDS_g_tc_long, false, true}, {"y", &DDS_g_tc_long, false, true}, {"z", &DDS_g_tc_long}});
    int32_t five = 5;
    int32_t zero = 0;
    Opt unset{nullptr, nullptr, 3};
    Opt set{&five, nullptr, 3};
    struct Case {
        const char *expression;
        bool unsetPasses;
        bool setPasses;
    };
    // A comparison with an absent member is false for = and for <>, and NOT does not turn it into
    // true: with x unset, "NOT (x = 5)" still fails. Only the tests against NULL see the absence
    // itself. An absent operand does not spoil the other side of an OR, so "x = 5 OR z = 3" passes
    // on z.
    const Case cases[] = {{"x = 5", false, true},          {"x <> 5", false, false},
                          {"x = NULL", true, false},       {"x <> NULL", false, true},
                          {"NOT (x = 5)", false, false},   {"x = 5 OR z = 3", true, true},
                          {"z = 3 AND x = 5", false, true}};
    for (const Case &k : cases) {
        Compiled c(tc.get(), k.expression);
        ASSERT_TRUE(c.ok()) << k.expression;
        EXPECT_EQ(c.passes(&unset), k.unsetPasses) << k.expression;
        EXPECT_EQ(c.passes(&set), k.setPasses) << k.expression;
    }
    // Here x is present with the value 0 and y is absent, so both sides of the OR fail. The filter
    // must then reject the sample although z = 3 holds, which checks that the parentheses are
    // kept.
    Compiled grouped(tc.get(), "(x = 1 OR y = 2) AND z = 3");
    Opt mixed{&zero, nullptr, 3};
    EXPECT_FALSE(grouped.passes(&mixed));
}

TEST(SqlEvaluate, SequenceIndexesNeedTheElement) {
    Tc seq = qolvtest::sequenceTc(&DDS_g_tc_long, 10);
    Tc tc = qolvtest::structTc("Seq", {{"q", seq.get()}});
    Compiled c(tc.get(), "q[3] = 7");
    ASSERT_TRUE(c.ok());
    int32_t values[5] = {0, 1, 2, 7, 4};
    DDS_LongSeq q = DDS_SEQUENCE_INITIALIZER;
    // The loan gives a length of 3 and a maximum of 5. The 7 already lies at index 3 of the
    // buffer, so a filter that ignored the length would pass this sample.
    DDS_LongSeq_loan_contiguous(&q, values, 3, 5);
    EXPECT_FALSE(c.passes(&q));  // three elements: no q[3]
    // The new length stays within the loaned maximum, so the same buffer is used and q[3] becomes
    // an element.
    DDS_LongSeq_set_length(&q, 5);
    EXPECT_TRUE(c.passes(&q));
    // The array lives on the stack and belongs to the test, so the sequence has to give it back.
    DDS_LongSeq_unloan(&q);

    // A bound of 0 means unbounded, and an index into such a sequence is refused when the filter
    // is compiled.
    Tc unbounded = qolvtest::sequenceTc(&DDS_g_tc_long, 0);
    Tc open = qolvtest::structTc("Open", {{"q", unbounded.get()}});
    qolvtest::LogCapture log;
    Compiled refused(open.get(), "q[1] = 7");
    EXPECT_FALSE(refused.ok());
    // With a bound of 10 the last valid index is 9. The capture starts before this line because
    // the message is logged while compiling.
    Compiled outOfRange(tc.get(), "q[10] = 7");
    EXPECT_TRUE(log.contains("sequence length out of range: 10 > 9"));
}

TEST(SqlEvaluate, ArraysAndOctetRuns) {
    Tc grid = qolvtest::arrayTc(&DDS_g_tc_long, {2, 3});
    Tc bytes = qolvtest::arrayTc(&DDS_g_tc_octet, {4});
    Tc tc = qolvtest::structTc("Arrays", {{"grid", grid.get()}, {"g", bytes.get()}});
    struct Arrays {
        int32_t grid[2][3];
        uint8_t g[4];
    } a{{{1, 2, 3}, {4, 5, 6}}, {0x0A, 0x0B, 0x0C, 0x0D}};
    struct Case {
        const char *expression;
        bool passes;
    };
    // In grid[1][2] the element is number 1 * 3 + 2 = 5 counted from 0, which holds 6. Octets are
    // compared from the first on: 0D against 0E decides the "less" case.
    const Case cases[] = {{"grid[1][2] = 6", true},     {"grid[0][1] = 2", true},
                          {"g = &hex(0A0B0C0D)", true}, {"g = &hex(0A0B0C0E)", false},
                          {"g < &hex(0A0B0C0E)", true}, {"g > &hex(0A0B0C)", true}};  // the longer run is the greater
    for (const Case &k : cases) {
        Compiled c(tc.get(), k.expression);
        ASSERT_TRUE(c.ok()) << k.expression;
        EXPECT_EQ(c.passes(&a), k.passes) << k.expression;
    }
}

TEST(SqlEvaluate, UnionMembersNeedTheirSelection) {
    Tc u = qolvtest::unionTc("U", &DDS_g_tc_long, {{"a", {1}, &DDS_g_tc_long}, {"b", {2, 3}, &DDS_g_tc_double}});
    Tc tc = qolvtest::structTc("WithUnion", {{"u", u.get()}});
    // The filter-side union: the discriminator, then (aligned to the
    // largest member) every member in turn.
    struct WithUnion {
        int32_t d;
        // The double makes the members start at a multiple of eight, so this filler moves a from
        // offset 4 to offset 8.
        int32_t gap;
        int32_t a;
        double b;
    } v{3, 0, 0, 2.5};
    Compiled onB(tc.get(), "u.b = 2.5");
    // The stored a is 0, so the value alone would satisfy this filter. It can fail only because
    // the discriminator 3 selects b.
    Compiled onA(tc.get(), "u.a = 0");
    Compiled onD(tc.get(), "u._d = 3");
    ASSERT_TRUE(onB.ok() && onA.ok() && onD.ok());
    EXPECT_TRUE(onB.passes(&v));
    EXPECT_FALSE(onA.passes(&v));  // b is selected, not a
    EXPECT_TRUE(onD.passes(&v));
    // Only the discriminator changes. Both results swap while the stored values stay the same.
    v.d = 1;
    EXPECT_FALSE(onB.passes(&v));
    EXPECT_TRUE(onA.passes(&v));
}

TEST(SqlEvaluate, SampleInformationMembers) {
    RowType t;
    DDS_FilterSampleInfo info = DDS_FILTERSAMPLEINFO_DEFAULT;
    info.priority = 5;
    // Index 15 is the last of the 16 bytes, so 2A stands at the end of the 32 hex digits in the
    // expression below.
    info.related_reader_guid.value[15] = 0x2A;
    info.sample_identity.sequence_number.low = 9;
    Row row{1, "a", 0, 0};
    struct Case {
        const char *expression;
        bool passes;
    };
    // Members can be named in full or by short names, as in @priority and @py, and a filter may
    // join them with members of the sample itself, here x = 1.
    const Case cases[] = {{"@priority = 5", true},
                          {"@py = 5", true},
                          {"@py > 5", false},
                          {"@si.sn.l = 9", true},
                          {"@sample_identity.sequence_number.low = 9 AND x = 1", true},
                          {"@related_reader_guid.value = &hex(0000000000000000000000000000002A)", true},
                          {"@rrg.v = &hex(0)", false}};
    for (const Case &k : cases) {
        Compiled c(t.tc.get(), k.expression);
        ASSERT_TRUE(c.ok()) << k.expression;
        // The information is passed explicitly, since passes would otherwise fall back to the
        // default one without these values.
        EXPECT_EQ(c.passes(&row, &info), k.passes) << k.expression;
    }
    Compiled literal(t.tc.get(), "name = '@py' OR @priority = 5");
    EXPECT_TRUE(literal.ok());  // a literal does not choose the short names
}

}  // namespace
