/*
 * Checks the IDL text rendered from DDS type codes, along with the exception codes and log
 * messages given when rendering fails. Types are built bottom-up from builder helpers, then
 * rendered through a string helper, through the C calls with a caller's buffer, or into the
 * captured log. Literal strings pin down the layout of a single type. Complete mode, which puts
 * dependencies ahead of the type that uses them, is mostly checked by joining single-type texts
 * with newlines, so those expectations follow the single-type layout. The last test exercises the
 * list of already seen types directly.
 */
#include <cstring>
#include <string>

#include "test_support.h"
#include "type_builders.h"

using namespace qolvtest;

namespace {

// Starts from the default property and changes one field, so indent and ordinal settings keep
// their defaults.
DDS_TypeCodePrintFormatProperty completeFormat() {
    DDS_TypeCodePrintFormatProperty f = DDS_TYPECODE_PRINT_FORMAT_PROPERTY_DEFAULT;
    f.print_complete_type = 1;
    return f;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t countOf(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(TypeCodePrint, SingleTypeLayout) {
    Tc bounded = stringTc(16);
    Tc seq = sequenceTc(&DDS_g_tc_long, 5);
    Tc arr = arrayTc(&DDS_g_tc_octet, {2, 3});
    // BLUE is 7 where counting on from GREEN would give 2, so it alone is expected to print its
    // ordinal; RED and GREEN follow the implicit 0, 1 run.
    Tc color = enumTc("Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 7}});
    // The first flag after a member's type yields @key and the second @optional, which is why
    // color passes false before true.
    Tc shape = structTc("Shape",
                        {{"id", &DDS_g_tc_long, true},
                         {"label", bounded.get()},
                         {"points", seq.get()},
                         {"grid", arr.get()},
                         {"color", color.get(), false, true}},
                        DDS_EXTENSIBILITY_FINAL);
    EXPECT_EQ(toString(shape.get()),
              "@final struct Shape {\n"
              "    @key long id;\n"
              "    string<16> label;\n"
              "    sequence<long, 5> points;\n"
              "    octet grid[2][3];\n"
              "    @optional Color color;\n"
              "};");
    EXPECT_EQ(toString(color.get()), "enum Color {\n    RED,\n    GREEN,\n    BLUE = 7\n};");

    // Labels are given as ordinals but expected as enumerator names: 0 and 1 become RED and GREEN
    // stacked over one member. The trailing 1 selects b, at index 1, as the default, so it carries
    // both its own label and "default:".
    Tc u = unionTc("Choice", color.get(), {{"a", {0, 1}, &DDS_g_tc_long}, {"b", {7}, &DDS_g_tc_double}}, 1);
    EXPECT_EQ(toString(u.get()),
              "union Choice switch (Color) {\n"
              "    case RED:\n"
              "    case GREEN:\n"
              "        long a;\n"
              "    case BLUE:\n"
              "    default:\n"
              "        double b;\n"
              "};");
    Tc alias = aliasTc("Points", seq.get());
    EXPECT_EQ(toString(alias.get()), "typedef sequence<long, 5> Points;");
}

TEST(TypeCodePrint, IndentAndOrdinalsSettings) {
    Tc color = enumTc("Color", {{"RED", 0}, {"GREEN", 1}});
    DDS_TypeCodePrintFormatProperty f = DDS_TYPECODE_PRINT_FORMAT_PROPERTY_DEFAULT;
    // One indent level is four spaces and shifts the whole declaration, so the enumerators move
    // from four spaces to eight.
    f.indent = 1;
    f.print_ordinals = 1;
    char text[128];
    // Carries the buffer's capacity in and the used length out, terminator included.
    DDS_UnsignedLong size = sizeof text;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_to_string_w_format(color.get(), text, &size, &f, &ex);
    ASSERT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    EXPECT_STREQ(text, "    enum Color {\n        RED = 0,\n        GREEN = 1\n    };");
    EXPECT_EQ(size, std::strlen(text) + 1);
}

TEST(TypeCodePrint, BufferOfExactSizeAndOneShort) {
    // Inner is used by two members, so complete mode must arrive at the same size when measuring
    // and when writing while listing it once.
    Tc inner = structTc("Inner", {{"x", &DDS_g_tc_long}});
    Tc outer = structTc("Outer", {{"a", inner.get()}, {"b", inner.get()}});
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "single");
        DDS_TypeCodePrintFormatProperty f = DDS_TYPECODE_PRINT_FORMAT_PROPERTY_DEFAULT;
        f.print_complete_type = complete ? 1 : 0;
        DDS_UnsignedLong needed = 0;
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        // A null buffer turns the call into a size query: nothing is written and needed receives
        // the length with its terminator.
        DDS_TypeCode_to_string_w_format(outer.get(), nullptr, &needed, &f, &ex);
        ASSERT_EQ(ex, DDS_EXCEPTION_CODE_OK);
        // Stops here unless there is some text besides the terminator, since needed - 1 is used
        // below as an index and as a buffer size.
        ASSERT_GT(needed, 1u);

        // The '#' filler makes the terminator check meaningful: a zero in the last position can
        // only have been written by the call.
        std::string exact(needed, '#');
        DDS_UnsignedLong size = needed;
        DDS_TypeCode_to_string_w_format(outer.get(), exact.data(), &size, &f, &ex);
        ASSERT_EQ(ex, DDS_EXCEPTION_CODE_OK);
        EXPECT_EQ(size, needed);
        EXPECT_EQ(exact[needed - 1], '\0');
        EXPECT_EQ(std::strlen(exact.c_str()), needed - 1);

        LogCapture log;
        std::string shortBuffer(needed - 1, '#');
        // One byte less leaves room for all the characters but not for the terminator, the
        // tightest case that must be refused.
        size = needed - 1;
        DDS_TypeCode_to_string_w_format(outer.get(), shortBuffer.data(), &size, &f, &ex);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        EXPECT_TRUE(log.contains("str_size is not large enough"));
    }
}

TEST(TypeCodePrint, CompleteTextEndsWithTerminatorInALargerBuffer) {
    Tc inner = structTc("Inner", {{"x", &DDS_g_tc_long}});
    Tc outer = structTc("Outer", {{"a", inner.get()}});
    DDS_TypeCodePrintFormatProperty f = completeFormat();
    char text[512];
    // Without this fill, a stray zero byte in the uninitialised array could pass for the
    // terminator.
    std::memset(text, '#', sizeof text);
    DDS_UnsignedLong size = sizeof text;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_to_string_w_format(outer.get(), text, &size, &f, &ex);
    ASSERT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    EXPECT_EQ(size, std::strlen(text) + 1);
    EXPECT_EQ(std::string(text), toString(inner.get()) + "\n" + toString(outer.get()));
}

TEST(TypeCodePrint, CompleteModePrintsEachDependencyOnceBeforeItsUser) {
    Tc inner = structTc("Inner", {{"x", &DDS_g_tc_long}});
    Tc outer = structTc("Outer", {{"a", inner.get()}, {"b", inner.get()}});
    std::string text = toString(outer.get(), true);
    EXPECT_EQ(countOf(text, "struct Inner {"), 1u);
    EXPECT_LT(text.find("struct Inner {"), text.find("struct Outer {"));
    // Newlines go between declarations only, so the text ends at the closing semicolon of the last
    // one.
    EXPECT_EQ(text.back(), ';');

    // Recursive type: printed once.
    Tc node = recursiveTc("Node");
    // Node refers to itself, so complete mode must neither loop nor list it as its own dependency;
    // both modes give the same text.
    EXPECT_EQ(toString(node.get(), true), toString(node.get()));

    // The element of a sequence of sequences is found.
    Tc color = enumTc("Color", {{"RED", 0}});
    Tc seq = sequenceTc(color.get(), 4);
    // Sequences have no declaration of their own, so the search has to pass through two of them to
    // reach Color, and only Color and Holder are printed.
    Tc seqSeq = sequenceTc(seq.get(), 3);
    Tc holder = structTc("Holder", {{"colors", seqSeq.get()}});
    text = toString(holder.get(), true);
    EXPECT_EQ(text, toString(color.get()) + "\n" + toString(holder.get()));

    // An alias member: the alias, after what it names.
    Tc aliasOfInner = aliasTc("InnerAlias", inner.get());
    Tc viaAlias = structTc("ViaAlias", {{"a", aliasOfInner.get()}});
    EXPECT_EQ(toString(viaAlias.get(), true),
              toString(inner.get()) + "\n" + toString(aliasOfInner.get()) + "\n" + toString(viaAlias.get()));
}

TEST(TypeCodePrint, CompleteModeUnionDiscriminator) {
    Tc color = enumTc("Color", {{"RED", 0}, {"GREEN", 1}});
    // The only member is a long, so Color can be found through the discriminator alone.
    Tc byEnum = unionTc("ByEnum", color.get(), {{"a", {0}, &DDS_g_tc_long}});
    EXPECT_EQ(toString(byEnum.get(), true), toString(color.get()) + "\n" + toString(byEnum.get()));
    // A primitive discriminator needs no declaration, so complete mode adds nothing.
    Tc byLong = unionTc("ByLong", &DDS_g_tc_long, {{"a", {0}, &DDS_g_tc_long}});
    EXPECT_EQ(toString(byLong.get(), true), toString(byLong.get()));
}

TEST(TypeCodePrint, CompleteModeBaseTypeFirst) {
    Tc base = valueTc("Base", nullptr, {{"x", &DDS_g_tc_long}});
    // Derived's own member is primitive, which leaves the inheritance link as the only route to
    // Base.
    Tc derived = valueTc("Derived", base.get(), {{"y", &DDS_g_tc_long}});
    std::string text = toString(derived.get(), true);
    EXPECT_EQ(text, toString(base.get()) + "\n" + toString(derived.get()));
    EXPECT_NE(toString(derived.get()).find("valuetype Derived : Base {"), std::string::npos);
}

TEST(TypeCodePrint, BadArguments) {
    LogCapture log;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    char buffer[8];
    DDS_TypeCode_to_string(&DDS_g_tc_long, buffer, nullptr, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_TRUE(log.contains("str_size"));
    DDS_UnsignedLong size = sizeof buffer;
    DDS_TypeCode_to_string(nullptr, buffer, &size, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_TRUE(log.contains("self"));
    DDS_TypeCode_to_string_w_format(&DDS_g_tc_long, buffer, &size, nullptr, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    // Drops the earlier messages so that the match on "format" below must come from
    // DDS_TypeCode_print and not from the preceding null-format call.
    log.clear();
    DDS_TypeCode_print(&DDS_g_tc_long, nullptr, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_TRUE(log.contains("format"));
    DDS_TypeCode_print_IDL(nullptr, 0, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
}

TEST(TypeCodePrint, PrintGoesToTheLogOutput) {
    Tc inner = structTc("Inner", {{"x", &DDS_g_tc_long}});
    LogCapture log;
    // Starts as an error so that the OK expected below shows the call itself set the code.
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_NO_MEMORY;
    DDS_TypeCode_print_IDL(inner.get(), 0, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    EXPECT_TRUE(log.contains("struct Inner {\n    long x;\n};"));
    log.clear();
    {
        // The inner braces end the forced allocation failure before the checks run.
        FailAllocation fail(1);
        DDS_TypeCode_print_IDL(inner.get(), 0, &ex);
    }
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
    EXPECT_TRUE(log.contains("string for TypeCode"));
}

TEST(TypeCodePrint, SeenListComparesStructureAndName) {
    // a and sameA are separate objects with equal content, while b differs from them only in name,
    // so matching by pointer or by members alone would fail below.
    Tc a = structTc("A", {{"x", &DDS_g_tc_long}});
    Tc sameA = structTc("A", {{"x", &DDS_g_tc_long}});
    Tc b = structTc("B", {{"x", &DDS_g_tc_long}});
    DDS_TypeCodeList *list = DDS_TypeCodeList_new();
    ASSERT_NE(list, nullptr);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // False means the type was not yet listed, and the call also adds it; that is why the equal
    // sameA is then reported as present.
    EXPECT_FALSE(DDS_TypeCode_assert_tc_in_list(a.get(), list, &ex));
    EXPECT_TRUE(DDS_TypeCode_assert_tc_in_list(sameA.get(), list, &ex));
    EXPECT_FALSE(DDS_TypeCode_assert_tc_in_list(b.get(), list, &ex));
    {
        Tc c = structTc("C", {});
        LogCapture log;
        FailAllocation fail(1);
        // A failed insertion returns false just like a new type does, so only the exception code
        // tells the two apart.
        EXPECT_FALSE(DDS_TypeCode_assert_tc_in_list(c.get(), list, &ex));
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        EXPECT_TRUE(log.contains("Allocate Inline List Node"));
    }
    DDS_TypeCodeList_delete(list);
}
