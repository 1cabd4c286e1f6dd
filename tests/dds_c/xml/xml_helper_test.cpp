/*
 * Exercises the helpers that turn XML text into booleans, integers, shorts, doubles and bit masks,
 * and those that split lists and find attributes. Scalar conversions are table driven: a row names
 * a helper, run() calls it on a variable holding a marker value, and the loop compares result,
 * error flag and log. The error flag in the context is sticky state shared by the rows, so run()
 * clears it before a conversion. The later tests cover line numbers in messages, null arguments,
 * partial mask results and splitting in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "xml/xml_helper.h"

namespace {

// Selects the helper that run() calls. A new entry needs a branch in run() with a marker value
// that no row expects as a result.
enum class Kind { Boolean, Int, Unsigned, Interval, Short, Double };

// One conversion and its outcome. The value is a double because that holds each 32-bit result
// exactly, signed or unsigned, so one field serves all the kinds.
struct Case {
    Kind kind;
    const char *text;
    bool ok;
    double value;         // the result when ok
    const char *message;  // logged when not ok
};

// Runs one helper; returns whether it succeeded and the value it wrote.
bool run(Kind kind, const char *text, ZUVXMLContext *ctx, double &value) {
    // The context is shared by all rows and a failed conversion leaves the flag at 1. Without this
    // reset, the first bad row would make the good rows after it look failed.
    ctx->error = 0;
    switch (kind) {
        case Kind::Boolean: {
            // 2 is neither true nor false, so a helper that fails without writing leaves a value
            // the caller can recognise.
            DDS_Boolean v = 2;
            DDS_XMLHelper_str_to_boolean(&v, text, ctx);
            value = v;
            break;
        }
        case Kind::Int: {
            // 12345 plays the same part for the numeric kinds: none of the rows yields it, so
            // finding it afterwards means nothing was written.
            DDS_Long v = 12345;
            DDS_XMLHelper_str_to_int(&v, text, ctx);
            value = v;
            break;
        }
        case Kind::Unsigned: {
            DDS_UnsignedLong v = 12345;
            DDS_XMLHelper_str_to_unsigned_int(&v, text, ctx);
            value = v;
            break;
        }
        case Kind::Interval: {
            DDS_Long v = 12345;
            // The bounds are inclusive at the top: "100" is accepted and "101" refused. They also
            // appear in the expected message as [0,100].
            DDS_XMLHelper_str_to_int_with_interval(&v, text, 0, 100, ctx);
            value = v;
            break;
        }
        case Kind::Short: {
            DDS_Short v = 12345;
            DDS_XMLHelper_strToShort(&v, text, ctx);
            value = v;
            break;
        }
        case Kind::Double: {
            DDS_Double v = 12345;
            DDS_XMLHelper_str_to_double(&v, text, ctx);
            value = v;
            break;
        }
    }
    // The conversions are judged by the context's error flag, as their return values are not
    // looked at here.
    return ctx->error == 0;
}

TEST(XmlHelper, ValuesAndTheirFailures) {
    // Names match in any case and with or without their DDS_ prefix in several rows, yet
    // "DDS_MAX_PRIORITY" is refused while "Max_Priority" gives -9999999. Integers must be used up
    // to the last character, so "12abc" fails, whereas a double may have trailing text: "2.5
    // seconds" gives 2.5.
    const Case cases[] = {
        {Kind::Boolean, "TRUE", true, 1, nullptr},
        {Kind::Boolean, "Yes", true, 1, nullptr},
        {Kind::Boolean, "1", true, 1, nullptr},
        {Kind::Boolean, "dds_boolean_false", true, 0, nullptr},
        {Kind::Boolean, "0", true, 0, nullptr},
        {Kind::Boolean, "01", false, 0, "boolean expected"},
        {Kind::Boolean, "on", false, 0, "boolean expected"},
        {Kind::Int, "0x1F", true, 31, nullptr},
        {Kind::Int, "0X1f", true, 31, nullptr},
        {Kind::Int, "-12", true, -12, nullptr},
        {Kind::Int, "dds_length_unlimited", true, -1, nullptr},
        {Kind::Int, "THREAD_PRIORITY_HIGH", true, -9999999, nullptr},
        {Kind::Int, "Max_Priority", true, -9999999, nullptr},
        {Kind::Int, "DDS_MAX_PRIORITY", false, 0, "No valid digit found"},
        {Kind::Int, "DURATION_INFINITE_SEC", true, 0x7fffffff, nullptr},
        {Kind::Int, "2147483648", false, 0, "'2147483648' is out of range [-2147483648,2147483647]"},
        {Kind::Int, "12abc", false, 0, "No valid digit found"},
        {Kind::Unsigned, "0x1F", true, 31, nullptr},
        {Kind::Unsigned, "COMPRESSION_LEVEL_DEFAULT", true, 10, nullptr},
        {Kind::Unsigned, "BEST_COMPRESSION", true, 10, nullptr},
        {Kind::Unsigned, "DDS_DURATION_INFINITE_NSEC", true, 0x7fffffff, nullptr},
        {Kind::Unsigned, "4294967295", true, 4294967295.0, nullptr},
        // Would otherwise read as 0 and 4294967291.
        {Kind::Unsigned, "4294967296", false, 0, "'4294967296' is out of range [0,4294967295]"},
        {Kind::Unsigned, "-5", false, 0, "No valid digit found"},
        {Kind::Interval, "100", true, 100, nullptr},
        {Kind::Interval, "0x10", true, 16, nullptr},
        {Kind::Interval, "LENGTH_UNLIMITED", false, 0, "integer in the interval [0,100] expected"},
        {Kind::Interval, "101", false, 0, "integer in the interval [0,100] expected"},
        {Kind::Interval, "x", false, 0, "No valid digit found"},
        {Kind::Short, "xcdr2_data_representation", true, 2, nullptr},
        {Kind::Short, "AUTO_DATA_REPRESENTATION", true, -1, nullptr},
        {Kind::Short, "0x10", true, 16, nullptr},
        {Kind::Short, "40000", false, 0, "short expected. Found long."},
        {Kind::Short, "abc", false, 0, "short expected. Found non-integer."},
        {Kind::Double, "1.5e3", true, 1500, nullptr},
        {Kind::Double, "2.5 seconds", true, 2.5, nullptr},
        {Kind::Double, "fast", false, 0, "double expected"},
    };
    ZUVXMLContext ctx;
    ZUVXMLContext_initialize(&ctx);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A capture per row keeps the messages of earlier rows out of the size and content checks
        // below.
        qolvtest::LogCapture log;
        double value = 0;
        bool ok = run(c.kind, c.text, &ctx, value);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            // A successful conversion must be silent as well as correct.
            EXPECT_EQ(log.size(), 0u);
        } else {
            EXPECT_EQ(value, c.kind == Kind::Boolean ? 2 : 12345);  // left as it was
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

TEST(XmlHelper, MessagesCarryTheLineOfAParseUnderWay) {
    ZUVXMLContext ctx;
    ZUVXMLContext_initialize(&ctx);
    // The context's own address merely supplies a non-null pointer. It is not a real parser, so
    // calls made with this context must not use it as one.
    ctx.parser = reinterpret_cast<ZUVXMLParser *>(&ctx);  // any parser marks a parse under way
    ctx.currentLine = 7;
    qolvtest::LogCapture log;
    DDS_Boolean b = 0;
    DDS_XMLHelper_str_to_boolean(&b, "maybe", &ctx);
    DDS_Long l = 0;
    DDS_XMLHelper_str_to_int(&l, "many", &ctx);
    EXPECT_TRUE(log.contains("Parse error at line 7: boolean expected"));
    EXPECT_TRUE(log.contains("Line 7: No valid digit found"));
    EXPECT_EQ(DDS_XMLContext_get_current_line_number(&ctx), 7);

    // Bad arguments: a null context changes nothing, a null value or text
    // fails the parse.
    DDS_XMLHelper_str_to_int(&l, "1", nullptr);
    // The failed conversions above left the flag set. Clearing it before both calls shows that the
    // null value and the null text set it themselves.
    ctx.error = 0;
    DDS_XMLHelper_str_to_int(nullptr, "1", &ctx);
    EXPECT_EQ(ctx.error, 1);
    ctx.error = 0;
    DDS_XMLHelper_str_to_int(&l, nullptr, &ctx);
    EXPECT_EQ(ctx.error, 1);
    EXPECT_TRUE(log.contains("Bad parameter: context"));
    EXPECT_EQ(DDS_XMLContext_get_current_line_number(nullptr), 0);
}

TEST(XmlHelper, BitMasksOrTheNamesAndStopAtTheFirstBadOne) {
    struct MaskCase {
        const char *text;
        bool ok;
        DDS_UnsignedLong mask;
        const char *message;
    };
    // The rows show which bits belong to which name: STDIO alone leaves 0x2, so the first row's
    // 0x3 is 0x2 | 0x1 with FLOATING_POINT. Blanks around names are ignored and empty text is a
    // valid empty mask, but an empty name between or after bars is malformed. Bits gathered before
    // the bad name stay in the mask, as with PRIORITY_ENFORCE giving 0x10.
    const MaskCase cases[] = {
        {" stdio | floating_point ", true, 0x3, nullptr},
        {"DDS_THREAD_SETTINGS_REALTIME_PRIORITY|MASK_DEFAULT", true, 0x8, nullptr},
        {"", true, 0x0, nullptr},
        {"STDIO||FLOATING_POINT", false, 0x2, "is malformed"},
        {"STDIO|", false, 0x2, "is malformed"},
        {"PRIORITY_ENFORCE|BOGUS", false, 0x10, "'BOGUS' is not a valid mask"},
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.text);
        qolvtest::LogCapture log;
        // A new context per row starts with a clear error flag, which the check on ctx.error below
        // depends on.
        ZUVXMLContext ctx;
        ZUVXMLContext_initialize(&ctx);
        DDS_ThreadSettingsKindMask mask = 0xff;  // cleared first
        EXPECT_EQ(DDS_XMLHelper_str_to_thread_settings_kind_mask(&mask, "mask", c.text, &ctx) != 0, c.ok);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(ctx.error, c.ok ? 0 : 1);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
    qolvtest::LogCapture log;
    std::string longText(2048, 'A');
    DDS_ThreadSettingsKindMask mask = 0;
    // The context may be null here: the failure then shows in the return value and the log.
    EXPECT_FALSE(DDS_XMLHelper_str_to_thread_settings_kind_mask(&mask, "mask", longText.c_str(), nullptr));
    EXPECT_TRUE(log.contains("mask too long"));
    EXPECT_EQ(DDS_XMLHelper_data_representation_mask_from_str("representation", "xcdr|xcdr2"), 0x5u);
    // This variant returns the mask itself, so a bad name shows only as missing bits. "xml"
    // contributes 0x2, "bad" ends the scan, and "xcdr" is not reached.
    EXPECT_EQ(DDS_XMLHelper_data_representation_mask_from_str("representation", "xml|bad|xcdr"), 0x2u);
}

TEST(XmlHelper, ListSplittingAndAttributes) {
    // The split shortens the text in place, so the argument has to be a writable array and not a
    // string literal.
    char text[] = "a,b,c";
    char *rest = DDS_XMLHelper_separateFirstElementFromCommaSeparatedList(text);
    EXPECT_STREQ(text, "a");
    EXPECT_STREQ(rest, "b,c");
    char single[] = "x";
    EXPECT_EQ(DDS_XMLHelper_separateFirstElementFromCommaSeparatedList(single), nullptr);
    char mask[] = "A |B";
    EXPECT_STREQ(DDS_XMLHelper_separateFirstElementFromMask(mask), "B");
    // Splitting does not trim: the blank before the bar stays with the first element.
    EXPECT_STREQ(mask, "A ");

    // Attributes are a flat array of alternating names and values, ended by a null pointer.
    // Leaving out that null would let a failed search run past the array.
    const char *attrs[] = {"name", "n", "xsi:nil", "true", nullptr};
    EXPECT_STREQ(DDS_XMLHelper_get_attribute_value(attrs, "xsi:nil"), "true");
    // The whole name must match, prefix included, so "nil" does not find "xsi:nil".
    EXPECT_EQ(DDS_XMLHelper_get_attribute_value(attrs, "nil"), nullptr);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_XMLHelper_get_attribute_value(nullptr, "name"), nullptr);
    EXPECT_TRUE(log.contains("attr_list"));
}

}  // namespace
