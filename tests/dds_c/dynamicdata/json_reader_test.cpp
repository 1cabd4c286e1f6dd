// Filling samples from JSON: members by name, elements in order, unions
// through "$discriminator", null clearing, numbers checked against their
// member's range, the round trip of the JSON printer's text, and hostile
// text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "logger_capture.h"
#include "text_fixture.h"

namespace {

using qolvtest::AllTypes;
using qolvtest::jsonOf;
using qolvtest::newSample;
using qolvtest::Sample;
using qolvtest::Tc;

DDS_ReturnCode_t readJson(DDS_DynamicData *d, const std::string &text) {
    return DDS_DynamicDataFormatter_from_json(d, text.c_str());
}

// Tests read into sample, while fresh stays at its defaults as something to compare with or as the
// target of a second read. The type holder comes first because both samples are made from it and
// must be destroyed before it.
class JsonReader : public ::testing::Test {
protected:
    AllTypes types;
    Sample sample = newSample(types.all.get());
    Sample fresh = newSample(types.all.get());
};

TEST_F(JsonReader, AnEmptyObjectChangesNothingAndAnEmptyTextIsRefused) {
    EXPECT_EQ(readJson(sample.get(), "{}"), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_equal(sample.get(), fresh.get()));
    // A length of 0 is refused with a code of its own, even though the pointer leads to valid
    // JSON; a text that breaks off and a null pointer both give BAD_PARAMETER.
    EXPECT_EQ(DDS_DynamicDataFormatter_from_json_w_params(sample.get(), "{}", 0, nullptr),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(readJson(sample.get(), "{\"l\":"), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DynamicDataFormatter_from_json(sample.get(), nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(JsonReader, RefusedValuesLeaveTheMemberUnchanged) {
    // Starting from values other than zero makes it visible if a refused number were stored as 0.
    // The long double is given as "0x" and 32 hex digits, two for each of its 16 bytes.
    ASSERT_EQ(readJson(sample.get(), "{\"s\":5,\"us\":5,\"l\":5,\"ul\":5,\"o\":5,\"f\":5,\"wc\":\"w\",\"ld\":\"0x" +
                                         std::string(32, '0') + "\"}"),
              DDS_RETCODE_OK);
    Sample before = newSample(nullptr);
    ASSERT_EQ(DDS_DynamicData_copy(before.get(), sample.get()), DDS_RETCODE_OK);
    // Most numbers lie just outside their member: 70000 is above 32767, 4294967296 is one more
    // than an unsigned 32-bit maximum, 300 is above 255 and 1e300 is beyond float. Quoted numbers
    // obey the same limits. For "wc", the surrogate pair is U+1F600 and the backslash text means
    // hex 10000, both above U+FFFF. "0x12" has too few digits for a long double. Names that the
    // struct does not have give ERROR instead of BAD_PARAMETER.
    const struct {
        const char *json;
        DDS_ReturnCode_t rc;
    } cases[] = {
        {"{\"s\":70000}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"s\":\"70000\"}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"us\":-1}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"ul\":-1}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"ul\":\"-1\"}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"ul\":4294967296}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"o\":300}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"o\":\"300\"}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"l\":1.5}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"l\":\"seven\"}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"f\":1e300}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"f\":\"1e300\"}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"wc\":\"\\ud83d\\ude00\"}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"wc\":\"\\\\u10000\"}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"ld\":5}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"ld\":\"0x12\"}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"b\":1}", DDS_RETCODE_BAD_PARAMETER},
        {"{\"unknown\":1}", DDS_RETCODE_ERROR},
        {"{\"$discriminator\":1}", DDS_RETCODE_ERROR},
        {"{\"l\":1,\"$discriminator\":1}", DDS_RETCODE_ERROR},
    };
    for (const auto &c : cases) {
        // A new copy for each row keeps one refusal from influencing the next.
        Sample s = newSample(nullptr);
        ASSERT_EQ(DDS_DynamicData_copy(s.get(), before.get()), DDS_RETCODE_OK);
        EXPECT_EQ(readJson(s.get(), c.json), c.rc) << c.json;
        // The seven characters compared pick out the one row that has a valid member ahead of the
        // refused one. There "l" may have changed from 5 to 1 before the error is met, so that row
        // is checked for its return code alone.
        if (std::strncmp(c.json, "{\"l\":1,", 7) != 0) {
            EXPECT_TRUE(DDS_DynamicData_equal(s.get(), before.get())) << c.json;
        }
    }
}

TEST_F(JsonReader, TextsAndNumbersBecomeTheMembersKind) {
    // Makes 32 digits again, 30 zeros and "ff", this time with a capital X in the prefix. The
    // digits fill the bytes from the front, so the last pair lands in bytes[15] and bytes[0] stays
    // 0.
    const std::string ld = "\"0X" + std::string(30, '0') + "ff\"";
    ASSERT_EQ(readJson(sample.get(), "{\"b\":\"TRUE\",\"e\":\"BLUE\",\"ld\":" + ld +
                                         ",\"wc\":\"\\\\u20ac\",\"ws\":\"\xc3\xa9\xe2\x82\xac\",\"f\":2,"
                                         "\"ull\":18446744073709551615,\"s\":\"-12\",\"ll\":-5,\"c\":\"x\","
                                         "\"d\":\"Infinity\",\"str\":\"abc\"}"),
              DDS_RETCODE_OK);
    DDS_Boolean b = 0;
    DDS_Long e = 0;
    DDS_LongDouble v{};
    DDS_Wchar wc = 0;
    DDS_Float f = 0;
    DDS_UnsignedLongLong ull = 0;
    DDS_Short s = 0;
    DDS_Char c = 0;
    DDS_Double d = 0;
    EXPECT_EQ(DDS_DynamicData_get_boolean(sample.get(), &b, "b", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &e, "e", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_longdouble(sample.get(), &v, "ld", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_wchar(sample.get(), &wc, "wc", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_float(sample.get(), &f, "f", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_ulonglong(sample.get(), &ull, "ull", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_short(sample.get(), &s, "s", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_char(sample.get(), &c, "c", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_double(sample.get(), &d, "d", 0), DDS_RETCODE_OK);
    EXPECT_TRUE(b);
    EXPECT_EQ(e, 7);
    // Without the cast, 0xff would compare as -1 wherever char is signed.
    EXPECT_EQ(static_cast<unsigned char>(v.bytes[15]), 0xffu);
    EXPECT_EQ(v.bytes[0], 0);
    EXPECT_EQ(wc, 0x20AC);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(ull, UINT64_MAX);
    EXPECT_EQ(s, -12);
    EXPECT_EQ(c, 'x');
    EXPECT_TRUE(std::isinf(d));
    DDS_Wchar *ws = nullptr;
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_DynamicData_get_wstring(sample.get(), &ws, &size, "ws", 0), DDS_RETCODE_OK);
    ASSERT_NE(ws, nullptr);
    // Five UTF-8 bytes have become two wide characters and a terminator, so the text is decoded
    // and not widened byte by byte.
    EXPECT_EQ(ws[0], 0xE9);
    EXPECT_EQ(ws[1], 0x20AC);
    EXPECT_EQ(ws[2], 0);
    DDS_Wstring_free(ws);

    // Only a text that starts with a backslash and "u" is a hex number;
    // anything else must be one character.
    EXPECT_EQ(readJson(sample.get(), "{\"wc\":\"a\\\\u0041\"}"), DDS_RETCODE_BAD_PARAMETER);
    // The refused text must leave the character read earlier in place.
    EXPECT_EQ(DDS_DynamicData_get_wchar(sample.get(), &wc, "wc", 0), DDS_RETCODE_OK);
    EXPECT_EQ(wc, 0x20AC);

    // A text for a boolean that does not say true is accepted and stores false, which shows
    // because "b" was true until now. An enum takes its number as well as its name.
    ASSERT_EQ(readJson(sample.get(), "{\"b\":\"yes\",\"e\":1}"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_boolean(sample.get(), &b, "b", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &e, "e", 0), DDS_RETCODE_OK);
    EXPECT_FALSE(b);
    EXPECT_EQ(e, 1);
}

TEST_F(JsonReader, NullClearsAndArraysReplaceSequencesButOnlyStartArrays) {
    ASSERT_EQ(readJson(sample.get(), "{\"ol\":4,\"p\":{\"x\":1,\"y\":2},\"seq\":[1,2,3],\"arr\":[1,1,1]}"),
              DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_member_exists(sample.get(), "ol", 0));
    // Null makes the optional "ol" absent, but "p" is still there afterwards with its values back
    // at 0. The sequence shrinks from three elements to one, whereas the array takes 5 and 6 for
    // its first two elements and keeps the old 1 in the third.
    ASSERT_EQ(readJson(sample.get(), "{\"ol\":null,\"p\":null,\"seq\":[7],\"arr\":[5,6]}"), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DynamicData_member_exists(sample.get(), "ol", 0));
    // x starts at -1 so that the expected 0 can only come from the sample.
    DDS_Long x = -1, first = 0, third = 0;
    DDS_UnsignedLong length = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &x, "p.x", 0), DDS_RETCODE_OK);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(DDS_DynamicData_get_collection_size(sample.get(), &length, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &first, "arr[0]", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &third, "arr[2]", 0), DDS_RETCODE_OK);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(third, 1);
}

// A char holds one character up to U+00FF and prints as what it holds; a
// wchar one up to U+FFFF; strings hold no U+0000.
TEST_F(JsonReader, CharactersHoldOneCharacterOfTheirRangeAndPrintBackWhatTheyHold) {
    struct Case {
        const char *member;
        const char *json;  // the member's value as JSON text
        DDS_ReturnCode_t expected;
        unsigned stored;      // char or wchar value after a success
        const char *printed;  // the member as the JSON printer gives it back
    } cases[] = {
        {"c", R"("x")", DDS_RETCODE_OK, 'x', R"("c":"x")"},
        {"c", R"("\u00e9")", DDS_RETCODE_OK, 0xE9, R"("c":"\u00E9")"},
        {"c", "\"\xc3\xa9\"", DDS_RETCODE_OK, 0xE9, R"("c":"\u00E9")"},
        {"c", R"("\u00ff")", DDS_RETCODE_OK, 0xFF, R"("c":"\u00FF")"},
        {"c", R"("\u0000")", DDS_RETCODE_OK, 0, R"("c":"")"},
        {"c", R"("")", DDS_RETCODE_OK, 0, R"("c":"")"},
        {"c", R"("ab")", DDS_RETCODE_BAD_PARAMETER, 0, nullptr},
        {"c", R"("\u0100")", DDS_RETCODE_BAD_PARAMETER, 0, nullptr},
        {"c", R"("\u20ac")", DDS_RETCODE_BAD_PARAMETER, 0, nullptr},
        {"c", R"("a\u0000")", DDS_RETCODE_BAD_PARAMETER, 0, nullptr},
        {"c", R"("\u0000a")", DDS_RETCODE_BAD_PARAMETER, 0, nullptr},
        {"wc", R"("\u20ac")", DDS_RETCODE_OK, 0x20AC, nullptr},
        {"wc", R"("ab")", DDS_RETCODE_BAD_PARAMETER, 0, nullptr},
        {"wc", R"("\ud83d\ude00")", DDS_RETCODE_BAD_PARAMETER, 0, nullptr},
    };
    for (const Case &c : cases) {
        const std::string json = std::string("{\"") + c.member + "\":" + c.json + "}";
        // Puts a known '!' into the member first. A refused row must still hold it afterwards, and
        // a row that stores 0 is seen to have written it.
        ASSERT_EQ(readJson(sample.get(), std::string("{\"") + c.member + "\":\"!\"}"), DDS_RETCODE_OK);
        EXPECT_EQ(readJson(sample.get(), json), c.expected) << json;
        DDS_Char ch = 0;
        DDS_Wchar wc = 0;
        unsigned held = 0;
        if (std::strcmp(c.member, "c") == 0) {
            ASSERT_EQ(DDS_DynamicData_get_char(sample.get(), &ch, "c", 0), DDS_RETCODE_OK);
            // Where char is signed, 0xE9 is -23 and would turn into a huge unsigned number without
            // this cast.
            held = static_cast<unsigned char>(ch);
        } else {
            ASSERT_EQ(DDS_DynamicData_get_wchar(sample.get(), &wc, "wc", 0), DDS_RETCODE_OK);
            held = wc;
        }
        EXPECT_EQ(held, c.expected == DDS_RETCODE_OK ? c.stored : unsigned('!')) << json;
        // Refused rows and the wide ones have no printed form to compare. Those that go on are
        // rows for "c", so the code below may read that member without looking at c.member.
        if (c.printed == nullptr) continue;
        const std::string printed = jsonOf(sample.get());
        // The printer writes the whole sample, so the member is searched for within the text.
        EXPECT_NE(printed.find(c.printed), std::string::npos) << json << " printed " << printed;
        // What is printed reads back to the same value.
        Sample again = newSample(types.all.get());
        ASSERT_EQ(readJson(again.get(), printed), DDS_RETCODE_OK) << printed;
        ASSERT_EQ(DDS_DynamicData_get_char(again.get(), &ch, "c", 0), DDS_RETCODE_OK);
        EXPECT_EQ(static_cast<unsigned char>(ch), c.stored) << printed;
    }
}

TEST_F(JsonReader, StringsRefuseAZeroCharacterInsteadOfEndingThere) {
    ASSERT_EQ(readJson(sample.get(), R"({"str":"abc"})"), DDS_RETCODE_OK);
    // Captures the log from here on, so that the reason for the refusal can be checked and not
    // just its code.
    qolvtest::LoggerDeviceCapture log;
    EXPECT_EQ(readJson(sample.get(), R"({"str":"ab\u0000c"})"), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("U+0000 is held only alone by a character, by no string"));
    // A zero is refused in a string even when it stands alone, unlike in a char, and also inside
    // an element of a string sequence.
    EXPECT_EQ(readJson(sample.get(), R"({"ws":"\u0000"})"), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(readJson(sample.get(), R"({"names":["a","b\u0000"]})"), DDS_RETCODE_BAD_PARAMETER);
    char *text = nullptr;
    DDS_UnsignedLong size = 0;
    // "str" still holds the text from before the refusal, not "ab" cut off at the zero.
    ASSERT_EQ(DDS_DynamicData_get_string(sample.get(), &text, &size, "str", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(text, "abc");
    DDS_String_free(text);
}

TEST(JsonReaderUnion, TheDiscriminatorIsANumberABooleanOrAnEnumerator) {
    Tc kind = qolvtest::enumTc("Kind", {{"ONE", 1}, {"TWO", 2}});
    Tc byEnum = qolvtest::unionTc("E", kind.get(), {{"a", {1}, &DDS_g_tc_long}, {"b", {2}, &DDS_g_tc_short}});
    // Here "b" has two labels, 1 and 5, so its name alone does not tell which discriminator is
    // held. Each branch of the enum union has just one.
    Tc byLong = qolvtest::unionTc("L", &DDS_g_tc_long, {{"a", {0}, &DDS_g_tc_long}, {"b", {1, 5}, &DDS_g_tc_short}});
    Tc holder = qolvtest::structTc("H", {{"e", byEnum.get()}, {"l", byLong.get()}});
    // The printed texts show when a discriminator is written: "b" of "l" prints with 5 or 1
    // because it has two labels, while a branch with one label prints without it. The value true
    // counts as 1 and so selects "b". When 3 is followed by "b", filling the member wins and the
    // discriminator becomes 1, the first label of "b". A fraction and an unknown enumerator are
    // refused.
    const struct {
        const char *json;
        DDS_ReturnCode_t rc;
        const char *printed;
    } cases[] = {
        {"{\"e\":{\"$discriminator\":\"TWO\",\"b\":3},\"l\":{\"$discriminator\":5,\"b\":4}}", DDS_RETCODE_OK,
         "{\"e\":{\"b\":3},\"l\":{\"$discriminator\":5,\"b\":4}}"},
        {"{\"l\":{\"$discriminator\":true}}", DDS_RETCODE_OK, "{\"e\":{\"a\":0},\"l\":{\"$discriminator\":1,\"b\":0}}"},
        {"{\"l\":{\"$discriminator\":\"\"}}", DDS_RETCODE_OK, "{\"e\":{\"a\":0},\"l\":{\"a\":0}}"},
        // A discriminator that selects no member prints alone.
        {"{\"l\":{\"$discriminator\":3}}", DDS_RETCODE_OK, "{\"e\":{\"a\":0},\"l\":{\"$discriminator\":3}}"},
        {"{\"l\":{\"$discriminator\":3,\"b\":1}}", DDS_RETCODE_OK,
         "{\"e\":{\"a\":0},\"l\":{\"$discriminator\":1,\"b\":1}}"},
        {"{\"l\":{\"$discriminator\":1.5}}", DDS_RETCODE_BAD_PARAMETER, nullptr},
        {"{\"e\":{\"$discriminator\":\"THREE\"}}", DDS_RETCODE_BAD_PARAMETER, nullptr},
    };
    for (const auto &c : cases) {
        // A new holder starts with both unions on "a", which is why rows that give only "l" print
        // "a" as 0 for "e".
        Sample s = newSample(holder.get());
        EXPECT_EQ(readJson(s.get(), c.json), c.rc) << c.json;
        if (c.printed != nullptr) {
            EXPECT_EQ(jsonOf(s.get()), c.printed) << c.json;
            // What is printed reads back into an equal sample.
            Sample again = newSample(holder.get());
            EXPECT_EQ(readJson(again.get(), c.printed), DDS_RETCODE_OK) << c.printed;
            EXPECT_TRUE(DDS_DynamicData_equal(again.get(), s.get())) << c.printed;
        }
    }
}

// Whatever the discriminator's kind, one that selects no member prints
// alone and reads back.
TEST(JsonReaderUnion, ADiscriminatorSelectingNoMemberPrintsAloneAndReadsBack) {
    Tc kind = qolvtest::enumTc("Kind", {{"ONE", 1}, {"TWO", 2}, {"THREE", 3}});
    // The value is passed as a long for all kinds of discriminator. For a char, -23 is the byte
    // 0xE9 read as signed (233 - 256) and prints as U+00E9. The wchar row has no expected text,
    // but it still has to read back equal.
    struct Case {
        const DDS_TypeCode *disc;
        DDS_Long value;
        const char *printed;
    } cases[] = {
        {&DDS_g_tc_char, 'b', R"({"$discriminator":"b"})"},
        {&DDS_g_tc_char, -23, R"({"$discriminator":"\u00E9"})"},
        {&DDS_g_tc_wchar, 0x20AC, nullptr},
        {&DDS_g_tc_long, 3, R"({"$discriminator":3})"},
        {&DDS_g_tc_octet, 200, R"({"$discriminator":200})"},
        {&DDS_g_tc_boolean, 0, R"({"$discriminator":false})"},
        {kind.get(), 3, R"({"$discriminator":"THREE"})"},
    };
    for (const Case &c : cases) {
        // The union's only label is 'a' for char and 1 for the other kinds. None of the values in
        // the table matches it, so no member is ever selected.
        const DDS_Long label = c.disc == &DDS_g_tc_char ? 'a' : 1;
        Tc type = qolvtest::unionTc("U", c.disc, {{"a", {label}, &DDS_g_tc_long}});
        Sample s = newSample(type.get());
        ASSERT_EQ(DDS_DynamicData_set_discriminator(s.get(), c.value), DDS_RETCODE_OK) << c.value;
        const std::string printed = jsonOf(s.get());
        if (c.printed != nullptr) {
            EXPECT_EQ(printed, c.printed);
        }
        Sample again = newSample(type.get());
        EXPECT_EQ(readJson(again.get(), printed), DDS_RETCODE_OK) << printed;
        EXPECT_TRUE(DDS_DynamicData_equal(again.get(), s.get())) << printed;
    }
}

TEST_F(JsonReader, ThePrintedJsonReadsBackIntoAnEqualSample) {
    // Uses values that are easy to lose on the way through text: the largest "us" and "o", an "ll"
    // one above the smallest, a quote inside a string and an empty string between two others. 0.1
    // has no exact float, so it must print with enough digits to give back the same bits, because
    // equality compares bits.
    ASSERT_EQ(readJson(sample.get(),
                       "{\"s\":-3,\"us\":65535,\"l\":-100000,\"ul\":4000000000,\"f\":0.1,"
                       "\"d\":-2.5e-300,\"b\":true,\"c\":\"q\",\"o\":255,\"ll\":-9223372036854775807,"
                       "\"e\":\"BLUE\",\"str\":\"ab\\\"c\",\"ws\":\"w\",\"arr\":[1,2,3,4,5,6,7,8,9,10],"
                       "\"seq\":[4,5],\"bseq\":[6],\"ol\":7,\"p\":{\"x\":8,\"y\":9},"
                       "\"op\":{\"x\":10},\"m\":[1,2,3,4,5,6],\"names\":[\"a\",\"\",\"c\"]}"),
              DDS_RETCODE_OK);
    // Set through the API, so the largest value reaches the printer without having passed through
    // the reader.
    DDS_DynamicData_set_ulonglong(sample.get(), "ull", 0, UINT64_MAX);
    const std::string text = jsonOf(sample.get());
    EXPECT_EQ(readJson(fresh.get(), text), DDS_RETCODE_OK) << text;
    EXPECT_TRUE(DDS_DynamicData_equal(fresh.get(), sample.get())) << text << "\n" << jsonOf(fresh.get());
    // Printing the second sample must give the same text again, so a difference that equality
    // overlooks, such as an unset text against an empty one, would show if it were printed.
    EXPECT_EQ(jsonOf(fresh.get()), text);
}

TEST(JsonReaderInput, OnlyJsonIsReadAndOnlyTheGivenLength) {
    Tc type = qolvtest::structTc("T", {{"sh", &DDS_g_tc_short}});
    Sample s = newSample(type.get());
    // Of the three formats tried, JSON alone can be read; the other two are refused although "{}"
    // is valid JSON.
    EXPECT_EQ(DDS_DynamicData_from_string(s.get(), "{}", DDS_PRINT_FORMAT_KIND_DEFAULT), DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_DynamicData_from_string(s.get(), "{}", DDS_PRINT_FORMAT_KIND_XML), DDS_RETCODE_UNSUPPORTED);
    EXPECT_EQ(DDS_DynamicData_from_string(s.get(), "{\"sh\":3}", DDS_PRINT_FORMAT_KIND_JSON), DDS_RETCODE_OK);

    const char text[] = "{\"sh\":7}xyz";
    // The object is exactly 8 characters long, so the reader must stop there without looking at
    // "xyz" or needing a terminator. With all 11 characters passed below, the same tail makes the
    // text invalid.
    ASSERT_EQ(DDS_DynamicDataFormatter_from_json_w_params(s.get(), text, 8, nullptr), DDS_RETCODE_OK);
    DDS_Short sh = 0;
    EXPECT_EQ(DDS_DynamicData_get_short(s.get(), &sh, "sh", 0), DDS_RETCODE_OK);
    EXPECT_EQ(sh, 7);
    EXPECT_EQ(DDS_DynamicDataFormatter_from_json_w_params(s.get(), text, sizeof text - 1, nullptr),
              DDS_RETCODE_BAD_PARAMETER);

    // 100000 nested arrays have to end in an error code; a reader that recursed without a limit
    // could use up the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(readJson(s.get(), deep), DDS_RETCODE_BAD_PARAMETER);
}

TEST(JsonReaderComplex, ElementsOfSequencesOfStructsAreFilledInOrder) {
    Tc point = qolvtest::structTc("P", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_long}});
    Tc points = qolvtest::sequenceTc(point.get(), 5);
    Tc type = qolvtest::structTc("T", {{"pts", points.get()}});
    Sample s = newSample(type.get());
    // Each object fills the element at its own position, and the member it leaves out stays 0, so
    // the 1 of the first element does not carry over into the second.
    ASSERT_EQ(readJson(s.get(), "{\"pts\":[{\"x\":1},{\"y\":2}]}"), DDS_RETCODE_OK);
    EXPECT_EQ(jsonOf(s.get()), "{\"pts\":[{\"x\":1,\"y\":0},{\"x\":0,\"y\":2}]}");
    // Six elements exceed the bound of 5. That gives ERROR even though the objects are empty and
    // no value in them is wrong.
    EXPECT_EQ(readJson(s.get(), "{\"pts\":[{},{},{},{},{},{}]}"), DDS_RETCODE_ERROR);
}

}  // namespace
