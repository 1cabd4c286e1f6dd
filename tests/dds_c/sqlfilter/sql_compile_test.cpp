// Compiling SQL filter expressions: the program each one becomes, what the
// grammar and the type rules refuse, parameters, and the return codes.
#include <gtest/gtest.h>

#include "sql_fixture.h"
#include "sqlfilter/sql_generator.h"
#include "test_support.h"

namespace {

using qolvtest::Compiled;
using qolvtest::Instr;
using qolvtest::instructions;
using qolvtest::M;
using qolvtest::targetOf;
using qolvtest::Tc;

// struct Sample { long x, y, z, n, ORDER; string<16> name; string s;
//   boolean b; unsigned long u; Color e; octet g[2]; long arr[5]; }
struct Types {
    // The values start at 1, so an enumerator's value cannot be mistaken for its position: RED is
    // 2 but stands at index 1.
    Tc color = qolvtest::enumTc("Color", {{"GREEN", 1}, {"RED", 2}});
    Tc name = qolvtest::stringTc(16);
    // A bound of 0 means unbounded, unlike the 16 above.
    Tc s = qolvtest::stringTc(0);
    Tc octets = qolvtest::arrayTc(&DDS_g_tc_octet, {2});
    Tc longs = qolvtest::arrayTc(&DDS_g_tc_long, {5});
    // Comes last because it refers to the types above, which have to be built before it and
    // destroyed after it. ORDER begins with the keyword OR on purpose, to show that the scanner
    // does not split it.
    Tc sample = qolvtest::structTc("Sample", {{"x", &DDS_g_tc_long},
                                              {"y", &DDS_g_tc_long},
                                              {"z", &DDS_g_tc_long},
                                              {"n", &DDS_g_tc_long},
                                              {"ORDER", &DDS_g_tc_long},
                                              {"name", name.get()},
                                              {"s", s.get()},
                                              {"b", &DDS_g_tc_boolean},
                                              {"u", &DDS_g_tc_ulong},
                                              {"e", color.get()},
                                              {"g", octets.get()},
                                              {"arr", longs.get()}});
};

class SqlCompile : public ::testing::Test {
protected:
    Types types;
    // Captures for the whole test, so loops over cases clear it; otherwise a message from an
    // earlier case could satisfy a later check.
    qolvtest::LogCapture log;
    const DDS_TypeCode *sample() const { return types.sample.get(); }
    // Joins the captured messages, so that a failed expectation shows what the compiler said.
    std::string dump() const {
        std::string all;
        for (const auto &m : log.messages()) all += "\n  " + m.text;
        return all;
    }
};

// Checks one branch. The target is an index into the decoded instructions, which targetOf works
// out from the branch. The ASSERT guards the accesses below it but leaves only this helper, not
// the test.
void expectBranch(const std::vector<Instr> &code, size_t i, uint32_t op, int32_t relation, size_t target) {
    ASSERT_LT(i, code.size());
    EXPECT_EQ(code[i].op, op) << "instruction " << i;
    EXPECT_EQ(code[i].relation, relation) << "instruction " << i;
    EXPECT_EQ(targetOf(code, code[i]), int(target)) << "instruction " << i;
}

// Each comparison is followed by a branch on its result, and the last two words return false and
// true. With x = 1, instruction 1 jumps to 8 and y is never read. With x = 0, y = 2, z = 4, the
// branch at 1 is not taken, 3 lets y pass, and 5 jumps to 7: false.
TEST_F(SqlCompile, AndBindsMoreTightlyThanOrInTheProgram) {
    Compiled c(sample(), "x = 1 or y = 2 AND z = 3");
    ASSERT_TRUE(c.ok());
    std::vector<Instr> code = instructions(c.program());
    ASSERT_EQ(code.size(), 9u);
    EXPECT_EQ(code[0].op, SQL_OP_COMPARE);
    expectBranch(code, 1, SQL_OP_OR_BRANCH, SQL_REL_EQUAL, 8);
    EXPECT_EQ(code[2].op, SQL_OP_COMPARE);
    expectBranch(code, 3, SQL_OP_AND_BRANCH, SQL_REL_NOT_EQUAL, 7);
    EXPECT_EQ(code[4].op, SQL_OP_COMPARE);
    expectBranch(code, 5, SQL_OP_AND_BRANCH, SQL_REL_NOT_EQUAL, 7);
    // Reached only when both AND branches were not taken, so that whole side of the OR is true and
    // the jump is unconditional.
    expectBranch(code, 6, SQL_OP_OR_BRANCH, SQL_REL_ALWAYS, 8);
    EXPECT_EQ(code[7].word, SQL_RETURN_FALSE);
    EXPECT_EQ(code[8].word, SQL_RETURN_TRUE);
}

// The program has no negation of its own: NOT turns AND into OR and reverses each relation, giving
// x <> 1 OR y >= 2. With x = 1 and y = 1, neither branch is taken and instruction 4 goes on to 5,
// the false return.
TEST_F(SqlCompile, NotIsResolvedByDeMorgan) {
    Compiled c(sample(), "NOT (x = 1 AND y < 2)");
    ASSERT_TRUE(c.ok());
    std::vector<Instr> code = instructions(c.program());
    ASSERT_EQ(code.size(), 7u);
    expectBranch(code, 1, SQL_OP_OR_BRANCH, SQL_REL_NOT_EQUAL, 6);
    expectBranch(code, 3, SQL_OP_OR_BRANCH, SQL_REL_GREATER_EQUAL, 6);
    expectBranch(code, 4, SQL_OP_OR_BRANCH, SQL_REL_ALWAYS, 5);
}

TEST_F(SqlCompile, SingleComparisonAndBetween) {
    Compiled single(sample(), "x > 10");
    ASSERT_TRUE(single.ok());
    std::vector<Instr> code = instructions(single.program());
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(code[0].rightImmediate, 10);
    // x = 11 jumps to 3, the true return; x = 10 is not greater and falls through to false.
    expectBranch(code, 1, SQL_OP_OR_BRANCH, SQL_REL_GREATER, 3);

    Compiled notBetween(sample(), "x NOT BETWEEN 1 AND 5 AND y = 2");
    ASSERT_TRUE(notBetween.ok());
    code = instructions(notBetween.program());
    // ((x < 1) OR (x > 5)) AND y = 2: either bound leads on to y = 2.
    ASSERT_EQ(code.size(), 10u);
    // The first AND belongs to BETWEEN, the second joins the conditions. With x = 3 neither bound
    // branches, and instruction 4 jumps to the false return at 8; with x = 6 instruction 3 jumps
    // to 5, where y is compared.
    expectBranch(code, 1, SQL_OP_OR_BRANCH, SQL_REL_LESS, 5);
    expectBranch(code, 3, SQL_OP_OR_BRANCH, SQL_REL_GREATER, 5);
    expectBranch(code, 4, SQL_OP_OR_BRANCH, SQL_REL_ALWAYS, 8);
    expectBranch(code, 6, SQL_OP_AND_BRANCH, SQL_REL_NOT_EQUAL, 8);
}

// One expression and what its refusal logs; shared by the tables for grammar, type rules and field
// paths.
struct Refused {
    const char *expression;
    const char *message;  // a fragment of what is logged
};

TEST_F(SqlCompile, GrammarRefusals) {
    // NULLS is read as the keyword NULL followed by a name, so it cannot serve as a field, while
    // ORDER can. NOT cannot directly follow NOT, although brackets between them make it legal, and
    // only BETWEEN has a negated form.
    const Refused cases[] = {
        {"NULLS = 1", "syntax error, unexpected FIELDNAMESTART"},
        {"NOT NOT x = 1", "syntax error, unexpected NOT"},
        {"x < NULL", "syntax error, unexpected NULL"},
        {"NULL = NULL", "expecting FIELDNAMESTART"},
        {"x NOT LIKE 'a'", "syntax error, unexpected LIKE, expecting BETWEEN"},
        {"x = 1 y = 2", "syntax error, unexpected FIELDNAMESTART, expecting end of file or OR or AND"},
        {"(x = 1", "syntax error, unexpected end of file, expecting ) or OR or AND"},
        {"x = %100", "syntax error, unexpected integer value"},
        {"x = 'abc", "syntax error, unexpected end of file, expecting STRINGVALUEEND"},
        {"", "syntax error, unexpected end of file"},
    };
    for (const Refused &r : cases) {
        log.clear();
        // Eleven parameters, so that %10 exists. "%100" is read as %10 followed by the integer 0,
        // which makes it a syntax error and not an unknown parameter.
        Compiled c(sample(), r.expression, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        EXPECT_EQ(c.retcode(), DDS_RETCODE_ERROR) << r.expression;
        EXPECT_EQ(c.get(), nullptr) << r.expression;
        EXPECT_TRUE(log.contains(r.message)) << r.expression << dump();
        EXPECT_TRUE(log.contains("SQL compiler failed with error-code: -1 (Syntax error)")) << r.expression;
    }
}

TEST_F(SqlCompile, AnInvalidCharacterNeverCompiles) {
    // Each one looks close to something legal: a decimal point needs digits after it, no blank may
    // stand between & and hex, an index must be a number and its bracket closed, and strings take
    // single quotes.
    const char *cases[] = {"x = 1.", "g = & hex(01)", "x[a] = 1", "arr[1 = 1", "x = 1 ; y = 2", "x = \"a\""};
    for (const char *e : cases) {
        log.clear();
        Compiled c(sample(), e);
        EXPECT_EQ(c.retcode(), DDS_RETCODE_ERROR) << e;
        // The log repeats the whole expression, so the user can tell which filter was refused.
        EXPECT_TRUE(log.contains(std::string("Failed to parse Filter expression ") + e)) << e << dump();
    }
}

TEST_F(SqlCompile, AcceptedSpellings) {
    // Covers the freedom the scanner allows: blanks inside the hex brackets, hexadecimal indexes
    // and values (-0x10L is -16), NULL or a literal on the left, and even two literals. arr[0x4]
    // is the last element of five. The long n accepts 1.5, though the unsigned u below does not.
    const char *accepted[] = {"ORDER = 3",
                              "g = &HEX ( 0A 0b )",
                              "NOT (NOT x = 1)",
                              "x = -0x10L",
                              "x = 5L",
                              "arr[0x4] = 1",
                              "arr[ 2 ] = 1",
                              "name LIKE 'a*' OR name MATCH %0",
                              "s = NULL",
                              "NULL <> s",
                              "x BETWEEN %1 AND %2 AND y = 2",
                              "n = 1.5",
                              "b = TRUE",
                              "1 = x",
                              "1 < 2",
                              "x <> y"};
    for (const char *e : accepted) {
        // All three parameters go to every expression; those an expression does not use must not
        // make it fail.
        Compiled c(sample(), e, {"'a'", "3", "4"});
        EXPECT_TRUE(c.ok()) << e << dump();
    }
}

TEST_F(SqlCompile, TypeRulesGiveTheirCodes) {
    // These all parse and fail only when operands are matched. Booleans can be equal but not
    // ordered, BLUE is not an enumerator of Color, and %3 lies beyond the two parameters given. %0
    // is a string, so comparing it with x fails just as the literal 'abc' does.
    const Refused cases[] = {
        {"b > TRUE", "-14 (Invalid expression)"}, {"s = 5", "-2 (Types not compatible)"},
        {"u = 1.5", "-2 (Types not compatible)"}, {"e = 'BLUE'", "-14 (Invalid expression)"},
        {"x > %3", "-7 (Unknown param used)"},    {"x = 'abc'", "-2 (Types not compatible)"},
        {"x > %0", "-2 (Types not compatible)"},  {"g = 5", "-2 (Types not compatible)"},
    };
    for (const Refused &r : cases) {
        log.clear();
        Compiled c(sample(), r.expression, {"'abc'", "2"});
        EXPECT_EQ(c.retcode(), DDS_RETCODE_ERROR) << r.expression;
        // Each case returns the same DDS error, so only the log tells the causes apart.
        EXPECT_TRUE(log.contains(r.message)) << r.expression;
    }
}

TEST_F(SqlCompile, EnumeratorNamesBecomeTheirValues) {
    Compiled c(sample(), "e = 'RED'");
    ASSERT_TRUE(c.ok());
    std::vector<Instr> code = instructions(c.program());
    // The name is looked up while compiling: the program holds the number 2 itself and compares no
    // text when it runs.
    EXPECT_EQ(code[0].rightKind, uint32_t(DDS_TK_LONG));
    EXPECT_EQ(code[0].rightClass, uint32_t(SQL_STORAGE_IMMEDIATE));
    EXPECT_EQ(code[0].rightImmediate, 2);

    // The same parameter meets an enum and a string. Had the first use turned %0 itself into 2,
    // the second would be refused, as s = 5 is.
    Compiled parameter(sample(), "e = %0 OR s = %0", {"'RED'"});
    EXPECT_TRUE(parameter.ok());  // the parameter itself stays a string
}

TEST_F(SqlCompile, ParametersKeepTheirLiteralKinds) {
    int32_t error = 0;
    DDS_SqlFilterGenerator *g = DDS_SqlFilterGenerator_create_compiler(&DDS_SQLFILTER_QOS_DEFAULT, nullptr, &error);
    ASSERT_NE(g, nullptr);
    const char *texts[] = {"5", "'abc'", "TRUE", "1.5", "7L", "NULL"};
    const uint32_t kinds[] = {DDS_TK_LONG, DDS_TK_STRING, DDS_TK_BOOLEAN, DDS_TK_DOUBLE, DDS_TK_LONGLONG, DDS_TK_NULL};
    // All texts are parsed before any symbol is read, so a later parameter that overwrote an
    // earlier one would be noticed.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(DDS_SqlFilterGenerator_parse_parameter(g, i, texts[i])) << texts[i];
    for (int i = 0; i < 6; ++i) {
        DDS_SqlFilterSymbol *s = DDS_SqlFilterGenerator_get_parameter_symbol(g, i);
        ASSERT_NE(s, nullptr);
        // The kind word carries marks next to the kind, so it has to be masked before comparing;
        // the parameter mark is tested separately.
        EXPECT_EQ(s->kind_word & SQL_KIND_MASK, kinds[i]) << texts[i];
        EXPECT_NE(s->kind_word & SQL_PARAMETER_MARK, 0u);
    }
    EXPECT_FALSE(DDS_SqlFilterGenerator_parse_parameter(g, 6, "5:6"));  // one literal per parameter
    EXPECT_FALSE(DDS_SqlFilterGenerator_parse_parameter(g, 6, "x"));
    int32_t stopped = -1;
    // Colons separate parameters, but not inside quotes: this is 1, 'a:b' and 2.5. The index
    // reported is that of the last one parsed, 2. The new values replace the old, so parameter 2,
    // a boolean until now, becomes a double.
    EXPECT_TRUE(DDS_SqlFilterGenerator_parse_parameter_string(g, &stopped, "1:'a:b':2.5"));
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(DDS_SqlFilterGenerator_get_parameter_symbol(g, 2)->kind_word & SQL_KIND_MASK, uint32_t(DDS_TK_DOUBLE));
    // On failure the index names the parameter that could not be read: "2 3" is number 1.
    EXPECT_FALSE(DDS_SqlFilterGenerator_parse_parameter_string(g, &stopped, "1:2 3"));
    EXPECT_EQ(stopped, 1);
    DDS_SqlFilterGenerator_delete_compiler_and_program(g, nullptr);
}

TEST_F(SqlCompile, HexArgumentsBecomeByteRuns) {
    struct Case {
        // What follows the opening bracket, up to and including the closing one.
        const char *text;
        std::vector<uint8_t> bytes;
    };
    // A single digit is a fill pattern: it is doubled and repeated over 16 bytes, so A gives
    // sixteen times 0xAA. From two digits on they are paired from the left, and an odd last digit
    // gets a zero after it: ABC gives AB C0. Blanks are skipped.
    const Case cases[] = {{"0)", std::vector<uint8_t>(16, 0x00)},
                          {"A)", std::vector<uint8_t>(16, 0xAA)},
                          {"0A0B0C)", {0x0A, 0x0B, 0x0C}},
                          {"ABC)", {0xAB, 0xC0}},
                          {"A B)", {0xAB}}};
    int32_t error = 0;
    DDS_SqlFilterGenerator *g = DDS_SqlFilterGenerator_create_compiler(&DDS_SQLFILTER_QOS_DEFAULT, nullptr, &error);
    ASSERT_NE(g, nullptr);
    for (const Case &c : cases) {
        DDS_SqlFilterSymbol *s = DDS_SqlFilterGenerator_get_hex_function_symbol(g, c.text);
        ASSERT_NE(s, nullptr) << c.text;
        ASSERT_EQ(size_t(s->length), c.bytes.size()) << c.text;
        // The bytes are stored inside the program, and data_offset counts from the end of its
        // head, not from its start. The address is worked out anew for each case from the current
        // program.
        const auto *data = reinterpret_cast<const uint8_t *>(g->program) + SQL_PROGRAM_HEAD_SIZE + s->value.data_offset;
        EXPECT_EQ(std::vector<uint8_t>(data, data + s->length), c.bytes) << c.text;
    }
    EXPECT_EQ(DDS_SqlFilterGenerator_get_hex_function_symbol(g, "0G)"), nullptr);
    EXPECT_EQ(DDS_SqlFilterGenerator_get_error_code(g), DDS_SQLFILTER_ERROR_SYNTAX);
    DDS_SqlFilterGenerator_delete_compiler_and_program(g, nullptr);
}

TEST_F(SqlCompile, ReturnCodesAndTexts) {
    // Starts as a pointer that is not null, so the test can tell that a failed compile clears the
    // output.
    void *compiled = reinterpret_cast<void *>(1);
    EXPECT_EQ(DDS_SqlFilter_compile(nullptr, &compiled, "x = 1", nullptr, nullptr, nullptr, nullptr),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(compiled, nullptr);
    EXPECT_TRUE(log.contains("SQL compiler failed with error-code: -18 (No typecode)"));

    log.clear();
    char *null = nullptr;
    DDS_StringSeq params = DDS_SEQUENCE_INITIALIZER;
    // The sequence borrows the local pointer as its only element, a null string. It has to be
    // unloaned before that variable goes out of scope, as it does not own the memory.
    DDS_StringSeq_loan_contiguous(&params, &null, 1, 1);
    EXPECT_EQ(DDS_SqlFilter_compile(nullptr, &compiled, "x = 1", &params, sample(), nullptr, nullptr),
              DDS_RETCODE_ERROR);
    DDS_StringSeq_unloan(&params);
    // A null among the parameters is refused without any message, unlike the other failures here.
    EXPECT_EQ(log.size(), 0u);

    EXPECT_EQ(DDS_SqlFilter_compile(nullptr, &compiled, nullptr, nullptr, sample(), nullptr, nullptr),
              DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("-14 (Invalid expression)"));

    Compiled badParameter(sample(), "x = %0", {"1 2"});
    EXPECT_EQ(badParameter.retcode(), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("SQL compiler failed to parse parameter string '1 2'"));
    EXPECT_TRUE(log.contains("-13 (Invalid parameter string)"));

    // The known codes run from -1 down to -20. The value just below that range, zero and a
    // positive number all get the fallback text and must not index outside the table.
    EXPECT_STREQ(DDS_SqlFilter_getRetcodeString(-21), "Unknown error");
    EXPECT_STREQ(DDS_SqlFilter_getRetcodeString(0), "Unknown error");
    EXPECT_STREQ(DDS_SqlFilter_getRetcodeString(5), "Unknown error");
    EXPECT_STREQ(DDS_SqlFilter_getRetcodeString(-20), "Out of memory");
    EXPECT_STREQ(DDS_SqlFilter_getRetcodeString(-2), "Types not compatible");
}

TEST_F(SqlCompile, TheExportedDefaultConfigurationStaysUntouched) {
    // The operation table's filter data is the exported constant; a compile
    // through it works on a copy of it.
    void *compiled = nullptr;
    ASSERT_EQ(
        DDS_SQL_FILTER.compile(DDS_SQL_FILTER.filter_data, &compiled, "x = 1", nullptr, sample(), nullptr, nullptr),
        DDS_RETCODE_OK);
    EXPECT_EQ(DDS_SQLFILTER_QOS_DEFAULT.alignment[4], 0);
    // The program is released through the same table that compiled it.
    DDS_SQL_FILTER.finalize(DDS_SQL_FILTER.filter_data, compiled);
    // The table filters on the writer's side too.
    EXPECT_EQ(DDS_SQL_FILTER.writer_compile, &DDS_SqlFilter_writerCompile);
    EXPECT_EQ(DDS_SQL_FILTER.writer_attach, &DDS_SqlFilter_writerAttach);

    DDS_SqlFilterGeneratorQos invalid = DDS_SQLFILTER_QOS_MIN;
    // The minimal configuration cannot be used as it comes: it brings no lookup, and the compiler
    // refuses it with a code.
    Compiled noLookup(sample(), "x = 1", {}, &invalid);
    EXPECT_TRUE(log.contains("-9 (Invalid lookup)"));
    invalid = DDS_SQLFILTER_QOS_DEFAULT;
    // Starts again from the default, so the size is the only thing wrong and the code can come
    // only from it.
    invalid.parse_tree_initial_size = 7;
    Compiled tooSmall(sample(), "x = 1", {}, &invalid);
    EXPECT_TRUE(log.contains("-11 (Invalid QoS)"));
}

TEST_F(SqlCompile, FieldPathsAreChecked) {
    // Valid indexes of arr are 0 to 4, so 5 is the first one refused. The others use a member in a
    // way its type does not allow: stepping into a long, indexing it, testing it for null, or
    // comparing a whole array.
    const Refused cases[] = {
        {"arr[5] = 1", "index < 0 || index > 4"},
        {"x = NULL", "symbol starting with [x] cannot be compared to null"},
        {"x.y = 1", "symbol starting with [x.y] is not a union or struct"},
        {"nope = 1", "member starting with [nope] not found"},
        {"x[1] = 1", "Neither array or sequence being indexed"},
        {"arr = 1", "symbol starting with [arr] is not a primitive"},
    };
    for (const Refused &r : cases) {
        log.clear();
        Compiled c(sample(), r.expression);
        EXPECT_EQ(c.retcode(), DDS_RETCODE_ERROR) << r.expression;
        EXPECT_TRUE(log.contains(r.message)) << r.expression;
    }
}

TEST_F(SqlCompile, DeepNestingStopsAtTheStackLimit) {
    // Every open bracket stays on the parser's stack until its partner is read, so the depth and
    // not the length of the text brings it to its limit.
    std::string deep(10001, '(');
    deep += "x = 1";
    deep += std::string(10001, ')');
    Compiled c(sample(), deep.c_str());
    EXPECT_EQ(c.retcode(), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("memory exhausted"));

    // Ordinary nesting must still work; the same shape with 300 brackets compiles.
    std::string nested(300, '(');
    nested += "x = 1";
    nested += std::string(300, ')');
    Compiled fine(sample(), nested.c_str());
    EXPECT_TRUE(fine.ok());
}

TEST_F(SqlCompile, KeyOnlyFlagFollowsTheMembersNamed) {
    // The third entry marks the key member.
    Tc keyed = qolvtest::structTc("Keyed", {{"id", &DDS_g_tc_long, true}, {"v", &DDS_g_tc_long}});
    Compiled onKey(keyed.get(), "id = 1");
    Compiled onValue(keyed.get(), "id = 1 AND v = 2");
    ASSERT_TRUE(onKey.ok());
    ASSERT_TRUE(onValue.ok());
    // The query is true only if the filter names nothing but key members: adding v to the same
    // condition turns it false. Without a program it is false as well.
    EXPECT_TRUE(DDS_SqlFilter_query(nullptr, onKey.get()));
    EXPECT_FALSE(DDS_SqlFilter_query(nullptr, onValue.get()));
    EXPECT_FALSE(DDS_SqlFilter_query(nullptr, nullptr));
}

TEST_F(SqlCompile, FailuresLeaveNothingAllocated) {
    // Warm the process-wide type codes first: they live for the process.
    { Compiled warm(sample(), "x = 1 AND @py = 1"); }
    { Compiled warm(sample(), "x = 1 AND @priority = 1"); }
    // Must come after the warm-up, or the type codes cached there would be counted as leaks. Being
    // declared before the compiled filters, it is destroyed after them and sees what they
    // released.
    qolvtest::HeapCheck heap;
    // These fail at different stages, so each leaves different things to undo: an incomplete
    // expression, a type conflict, a missing parameter, an unknown member, an open bracket, an
    // index out of range.
    const char *failing[] = {"x = ", "s = 5", "x = %9", "nope = 1", "x = 1 AND (y = 2 OR", "arr[7] = 1"};
    for (const char *e : failing) {
        Compiled c(sample(), e);
        EXPECT_EQ(c.retcode(), DDS_RETCODE_ERROR) << e;
    }
    Compiled ok(sample(), "x = 1 AND name LIKE 'a*'", {});
    EXPECT_TRUE(ok.ok());
}

TEST_F(SqlCompile, AllocationFailuresAreReportedAndUndone) {
    { Compiled warm(sample(), "x = 1 AND name = 'abc'"); }
    qolvtest::HeapCheck heap;
    uint64_t n = 1;
    // Each round makes the next allocation fail: the first, then the second, and so on. If a
    // compile needs 50, rounds 1 to 50 fail and round 51 succeeds and ends the loop. The cap of
    // 400 stops a compile that never succeeds.
    for (; n < 400; ++n) {
        qolvtest::FailAllocation fail(n);
        Compiled c(sample(), "x = 1 AND name = 'abc'");
        if (c.ok()) break;
        // A failed compile must not hand out a half-built program, wherever it stopped.
        EXPECT_EQ(c.get(), nullptr) << n;
    }
    // Each allocation of a compile failed once before one went through.
    EXPECT_GT(n, 10u);
    // Shows that the loop ended through a success and not at its cap.
    EXPECT_LT(n, 400u);
}

}  // namespace
