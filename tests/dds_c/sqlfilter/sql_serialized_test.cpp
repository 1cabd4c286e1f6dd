// The SQL filter on serialized samples: the sample is rebuilt in the
// filter's representation from any encoding of a compatible type, and a
// sample larger than the type allows is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../typecode/type_builders.h"
#include "dds_c/dds_c.h"
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_content_filter.h"
#include "sql_fixture.h"
#include "test_support.h"

namespace {

using qolvtest::M;

// struct { long x; string name; } and the same members in another order
// with one more (ids keep them apart in mutable types).
struct XName {
    DDS_Long x;
    char *name;
};
// The fields follow the writer's declaration order, because the encoder reads the native sample by
// that layout.
struct NameExtraX {
    char *name;
    DDS_Long extra;
    DDS_Long x;
};

// Serializes a native sample of tc with its encapsulation.
class Encoder {
public:
    // Compiles the serialization programs for tc and points the endpoint data at them. That
    // pointer refers to this very object, so an Encoder must stay where it was constructed and not
    // be copied.
    explicit Encoder(const DDS_TypeCode *tc) {
        (void)ZUVXCdrInterpreterPrograms_initialize(&programs_, tc, nullptr, ZUV_XCDR_PROGRAM_KIND_ALL);
        ep_.programs = &programs_;
    }
    ~Encoder() { ZUVXCdrInterpreterPrograms_finalize(&programs_); }
    // The result is a view into buffer_, header included, and not a copy. The next encode
    // overwrites it and the encoder must outlive it. A failed serialization is reported as a test
    // failure, but data is returned all the same.
    PRESSerializedSampleData encode(const void *sample, uint16_t encapsulation) {
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, buffer_, sizeof buffer_);
        EXPECT_TRUE(PRESTypePlugin_interpretedSerialize(&ep_, sample, &s, 1, encapsulation, 1, nullptr));
        return PRESSerializedSampleData{reinterpret_cast<const unsigned char *>(buffer_),
                                        ZUVCdrStream_getCurrentPositionOffset(&s)};
    }

private:
    ZUVXCdrInterpreterPrograms programs_ = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    ZUVXCdrInterpreterEndpointData ep_{};
    // Must hold the largest sample used here, a name of 301 characters with its header and
    // lengths.
    char buffer_[512];
};

// False means either that the expression did not hold or that the sample could not be read. Tests
// of a refusal therefore use values that would satisfy the expression if they were read.
bool passesSerialized(const qolvtest::Compiled &c, const PRESSerializedSampleData &data) {
    return DDS_SqlFilter_evaluateOnSerialized(nullptr, c.get(), &data, &DDS_FILTERSAMPLEINFO_DEFAULT) != 0;
}

// One compiled filter takes samples of different lengths in turn, so leftovers of an earlier
// sample would show. The rows fail one condition at a time: banana by its name, and avocado
// because 10 is not greater than 10.
TEST(SqlSerialized, FinalSampleIsRebuiltAndEvaluatedRepeatedly) {
    qolvtest::Tc name = qolvtest::stringTc(0);
    qolvtest::Tc type =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", name.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Compiled c(type.get(), "x > 10 AND name MATCH 'a*'");
    ASSERT_TRUE(c.ok());
    Encoder encoder(type.get());
    struct Case {
        DDS_Long x;
        const char *name;
        bool passes;
    } cases[] = {
        {11, "apple", true}, {11, "banana", false}, {10, "avocado", false}, {12, "a much longer apricot", true}};
    for (const Case &k : cases) {
        XName sample{k.x, const_cast<char *>(k.name)};
        // Identifier 0x0001 is plain little-endian XCDR1, the form that suits a final type.
        EXPECT_EQ(passesSerialized(c, encoder.encode(&sample, 0x0001)), k.passes) << k.x << " " << k.name;
    }
}

}  // namespace

namespace {

// The reader settings the filter-side copy can be built under: the core's
// interpreter (with or without stepping over unreferenced members) or the
// legacy reader, which knows the first encoding only.
struct Setting {
    const char *name;
    bool legacy;
    bool memberSkipDisabled;
};

class SqlSerializedSettings : public ::testing::TestWithParam<Setting> {
protected:
    // Runs before the test body compiles its filter, which matters because a filter keeps the
    // reader that was selected at compilation.
    void SetUp() override {
        if (GetParam().legacy) DDS_SqlTypeSupport_enable_legacy_impl();
        if (GetParam().memberSkipDisabled) DDS_SqlTypeSupport_disable_member_skip();
    }
    // Restores both defaults whatever the parameter was, since the switches outlive the test and
    // would change the filters compiled by the next one.
    void TearDown() override {
        DDS_SqlTypeSupport_disable_legacy_impl();
        DDS_SqlTypeSupport_enable_member_skip();
    }
    // The encapsulations each reader understands: XCDR1 plain and
    // parameter-list forms, and XCDR2 for the interpreter.
    std::vector<uint16_t> encapsulations(bool mutableType) const {
        // Little-endian identifiers: 0x0001 is plain and 0x0003 parameter-list XCDR1, while 0x0007
        // and 0x000b are their XCDR2 counterparts. The argument describes the outermost type,
        // whose extensibility decides the form.
        std::vector<uint16_t> ids{uint16_t(mutableType ? 0x0003 : 0x0001)};
        if (!GetParam().legacy) ids.push_back(mutableType ? 0x000b : 0x0007);
        return ids;
    }
};

// The core's native sequence record (what the encoder reads).
struct NativeSeq {
    // The order of these fields is a layout the encoder relies on and must not be changed.
    void *buffer;
    uint32_t maximum;
    uint32_t length;
};
struct Inner {
    DDS_Long a;
    char *label;
};
// struct { sequence<long,10> q; string note; Inner in; @optional long opt;
//          @optional string tag; long x; }
struct Mixed {
    NativeSeq q;
    char *note;
    Inner in;
    // An optional long is held by pointer, and null means that it is absent.
    DDS_Long *opt;
    // An optional string needs no further level of indirection: the character pointer itself is
    // null when the member is absent.
    char *tag;
    DDS_Long x;
};

// The first row satisfies all five conditions and each other row spoils just one, so a member that
// was read from the wrong place or ignored would change some result.
TEST_P(SqlSerializedSettings, EveryKindOfMemberIsRebuilt) {
    qolvtest::Tc seq = qolvtest::sequenceTc(&DDS_g_tc_long, 10);
    qolvtest::Tc str = qolvtest::stringTc(0);
    qolvtest::Tc inner =
        qolvtest::structTc("Inner", {{"a", &DDS_g_tc_long}, {"label", str.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Tc type = qolvtest::structTc("Mixed",
                                           {{"q", seq.get()},
                                            {"note", str.get()},
                                            {"in", inner.get()},
                                            {"opt", &DDS_g_tc_long, false, true},
                                            {"tag", str.get(), false, true},
                                            {"x", &DDS_g_tc_long}},
                                           DDS_EXTENSIBILITY_FINAL);
    // "note" is never referenced: it is stepped over unless skipping is off.
    qolvtest::Compiled c(type.get(), "q[1] = 7 AND in.label MATCH 'a*' AND opt = 4 AND tag = 'red' AND x = 3");
    ASSERT_TRUE(c.ok());
    Encoder encoder(type.get());
    // Index 1 in the expression counts from zero and means the middle element. The sample points
    // at this array, so changing values[1] before encoding is enough to vary the sequence.
    int32_t values[3] = {1, 7, 2};
    DDS_Long four = 4, five = 5;
    struct Case {
        const char *what;
        int32_t second;
        const char *label;
        DDS_Long *opt;
        const char *tag;
        bool passes;
    } cases[] = {{"all match", 7, "apple", &four, "red", true},
                 {"sequence element", 8, "apple", &four, "red", false},
                 {"nested string", 7, "banana", &four, "red", false},
                 {"optional value", 7, "apple", &five, "red", false},
                 {"optional absent", 7, "apple", nullptr, "red", false},
                 {"optional string absent", 7, "apple", &four, nullptr, false}};
    for (uint16_t encapsulation : encapsulations(false)) {
        // An absent optional member makes its comparison false, so the rows with a null pointer do
        // not pass.
        for (const Case &k : cases) {
            values[1] = k.second;
            Mixed sample{{values, 3, 3},
                         const_cast<char *>("a note the filter never reads"),
                         {1, const_cast<char *>(k.label)},
                         k.opt,
                         const_cast<char *>(k.tag),
                         3};
            EXPECT_EQ(passesSerialized(c, encoder.encode(&sample, encapsulation)), k.passes)
                << k.what << " encapsulation " << encapsulation;
        }
    }
}

// The writer puts name (id 2) first, then an extra member (id 7), then x (id 1). The reader
// declares x before name and knows no id 7, so it must match members by id and step over the extra
// one.
TEST_P(SqlSerializedSettings, MutableMembersAreFoundInAnyOrderAndUnknownOnesSkipped) {
    qolvtest::Tc name = qolvtest::stringTc(0);
    qolvtest::Tc reader =
        qolvtest::structTc("Mut", {{"x", &DDS_g_tc_long, false, false, 1}, {"name", name.get(), false, false, 2}},
                           DDS_EXTENSIBILITY_MUTABLE);
    qolvtest::Tc writer = qolvtest::structTc("Mut",
                                             {{"name", name.get(), false, false, 2},
                                              {"extra", &DDS_g_tc_long, false, false, 7},
                                              {"x", &DDS_g_tc_long, false, false, 1}},
                                             DDS_EXTENSIBILITY_MUTABLE);
    qolvtest::Compiled c(reader.get(), "x = 5 AND name = 'kiwi'");
    ASSERT_TRUE(c.ok());
    Encoder encoder(writer.get());
    for (uint16_t encapsulation : encapsulations(true)) {
        NameExtraX match{const_cast<char *>("kiwi"), 99, 5};
        // The unknown member holds the 5 that x is compared with, while x itself is 6. A reader
        // that went by position or took the extra member for x would wrongly accept this sample.
        NameExtraX other{const_cast<char *>("kiwi"), 5, 6};
        EXPECT_TRUE(passesSerialized(c, encoder.encode(&match, encapsulation))) << encapsulation;
        EXPECT_FALSE(passesSerialized(c, encoder.encode(&other, encapsulation))) << encapsulation;
    }
}

// union U switch (octet) { case 1: long a; case 2: string b; };
// struct { U u; long x; }
struct NativeU {
    // The discriminator is one octet, but the union after it contains a pointer and is aligned for
    // it, so the branch does not follow directly.
    uint8_t d;
    union {
        DDS_Long a;
        char *b;
    } v;
};
struct UX {
    NativeU u;
    DDS_Long x;
};

TEST_P(SqlSerializedSettings, UnionsSelectTheirMemberByDiscriminator) {
    qolvtest::Tc str = qolvtest::stringTc(0);
    // Varies only the union's own extensibility. The struct around it stays final, which is why
    // the plain encapsulations are used for both.
    for (DDS_ExtensibilityKind ext : {DDS_EXTENSIBILITY_FINAL, DDS_EXTENSIBILITY_MUTABLE}) {
        qolvtest::Tc u =
            qolvtest::unionTc("U", &DDS_g_tc_octet, {{"a", {1}, &DDS_g_tc_long}, {"b", {2}, str.get()}}, -1, ext);
        qolvtest::Tc type = qolvtest::structTc("UX", {{"u", u.get()}, {"x", &DDS_g_tc_long}}, DDS_EXTENSIBILITY_FINAL);
        qolvtest::Compiled c(type.get(), "u.b = 'pear' AND x = 2");
        ASSERT_TRUE(c.ok());
        Encoder encoder(type.get());
        // Braces can initialize only the first branch of a C union, so the string branch is
        // assigned in a separate step. The discriminator 2 must agree with the branch that is set.
        UX pear{{2, {0}}, 2};
        pear.u.v.b = const_cast<char *>("pear");
        UX plum{{2, {0}}, 2};
        plum.u.v.b = const_cast<char *>("plum");
        // Discriminator 1 selects the long, so the sample has no u.b at all. The comparison must
        // be false, and the 7 must not be taken for a string.
        UX number{{1, {0}}, 2};
        number.u.v.a = 7;
        for (uint16_t encapsulation : encapsulations(false)) {
            EXPECT_TRUE(passesSerialized(c, encoder.encode(&pear, encapsulation))) << ext << " " << encapsulation;
            EXPECT_FALSE(passesSerialized(c, encoder.encode(&plum, encapsulation))) << ext << " " << encapsulation;
            EXPECT_FALSE(passesSerialized(c, encoder.encode(&number, encapsulation))) << ext << " " << encapsulation;
        }
    }
}

// valuetype Derived : Base { long b; }, Base { long a; }
TEST_P(SqlSerializedSettings, BaseMembersComeFirst) {
    // The expression names the base's member a without any prefix, just like the derived type's
    // own b.
    qolvtest::Tc base = qolvtest::valueTc("Base", nullptr, {{"a", &DDS_g_tc_long}});
    qolvtest::Tc derived = qolvtest::valueTc("Derived", base.get(), {{"b", &DDS_g_tc_long}});
    qolvtest::Compiled c(derived.get(), "a = 1 AND b = 2");
    ASSERT_TRUE(c.ok());
    Encoder encoder(derived.get());
    struct AB {
        DDS_Long a;
        DDS_Long b;
    };
    // The second row swaps the two values, so it would pass if the base's member were read after
    // the derived one.
    const struct {
        AB sample;
        bool passes;
    } cases[] = {{{1, 2}, true}, {{2, 1}, false}, {{1, 3}, false}};
    for (uint16_t encapsulation : encapsulations(false)) {
        for (const auto &k : cases) {
            EXPECT_EQ(passesSerialized(c, encoder.encode(&k.sample, encapsulation)), k.passes)
                << k.sample.a << " " << k.sample.b << " encapsulation " << encapsulation;
        }
    }
}

// Under the legacy reader, which copies strings into the arena, a name of 301 characters plus its
// NUL cannot fit the 16 bytes it starts with. The samples after the long one check that the filter
// still works correctly with the buffer it has by then.
TEST_P(SqlSerializedSettings, ArenaGrowsForLargeSamplesAndStaysReused) {
    qolvtest::Tc str = qolvtest::stringTc(0);
    qolvtest::Tc type =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", str.get()}}, DDS_EXTENSIBILITY_FINAL);
    DDS_SqlFilterGeneratorQos qos = DDS_SQLFILTER_QOS_DEFAULT;
    qos.deserialized_sample_min_buffer_size = 16;
    qolvtest::Compiled c(type.get(), "name MATCH 'a*'", {}, &qos);
    ASSERT_TRUE(c.ok());
    Encoder encoder(type.get());
    std::string longName = "a" + std::string(300, 'z');
    for (const char *name : {"apple", longName.c_str(), "banana", "avocado"}) {
        XName sample{1, const_cast<char *>(name)};
        // The expected result follows from the pattern a*: only the first letter matters.
        EXPECT_EQ(passesSerialized(c, encoder.encode(&sample, 0x0001)), name[0] == 'a') << name;
    }
}

// Unreferenced members of every width between the referenced ones: a
// reader stepping over them must land on the next member exactly.
struct Widths {
    // Narrow members stand before wide ones so that padding arises. In a final type under XCDR1, o
    // is at 0, d at 8, s at 16, b at 18, ll at 24, c at 32 and x at 36. XCDR2 aligns 8-byte values
    // to 4, so there d is at 4, ll at 16 and x at 28. A skip that ignores the difference would
    // miss x.
    DDS_Octet o;
    DDS_Double d;
    DDS_Short s;
    DDS_Boolean b;
    DDS_LongLong ll;
    DDS_Char c;
    DDS_Long x;
    DDS_Float f;
    DDS_UnsignedLongLong u;
    char *name;
    DDS_UnsignedShort us;
    DDS_Long z;
};

TEST_P(SqlSerializedSettings, UnreferencedMembersOfEveryWidthAreSteppedOverExactly) {
    qolvtest::Tc str = qolvtest::stringTc(0);
    for (DDS_ExtensibilityKind ext : {DDS_EXTENSIBILITY_FINAL, DDS_EXTENSIBILITY_EXTENSIBLE}) {
        qolvtest::Tc type = qolvtest::structTc("Widths",
                                               {{"o", &DDS_g_tc_octet},
                                                {"d", &DDS_g_tc_double},
                                                {"s", &DDS_g_tc_short},
                                                {"b", &DDS_g_tc_boolean},
                                                {"ll", &DDS_g_tc_longlong},
                                                {"c", &DDS_g_tc_char},
                                                {"x", &DDS_g_tc_long},
                                                {"f", &DDS_g_tc_float},
                                                {"u", &DDS_g_tc_ulonglong},
                                                {"name", str.get()},
                                                {"us", &DDS_g_tc_ushort},
                                                {"z", &DDS_g_tc_long}},
                                               ext);
        // The three conditions check the position at three points: x after six skipped members,
        // name after two more, and z after a string of odd length and a 2-byte member. "kiwi"
        // takes 5 octets with its NUL, so us needs a padding octet before it.
        qolvtest::Compiled c(type.get(), "x = 3 AND name = 'kiwi' AND z = 9");
        ASSERT_TRUE(c.ok());
        Encoder encoder(type.get());
        const struct {
            const char *what;
            DDS_Long x;
            const char *name;
            DDS_Long z;
            bool passes;
        } cases[] = {{"all match", 3, "kiwi", 9, true},
                     {"first differs", 2, "kiwi", 9, false},
                     {"text differs", 3, "kiwa", 9, false},
                     {"last differs", 3, "kiwi", 8, false}};
        for (uint16_t encapsulation : encapsulations(false)) {
            for (const auto &k : cases) {
                // The unreferenced members get values other than those compared with, so landing
                // on one of them does not look like a match.
                Widths sample{0x7F, 2.5, -3, 1, -4, 'q', k.x, 1.5f, 5, const_cast<char *>(k.name), 6, k.z};
                EXPECT_EQ(passesSerialized(c, encoder.encode(&sample, encapsulation)), k.passes)
                    << k.what << " extensibility " << ext << " encapsulation " << encapsulation;
            }
        }
    }
}

// The name becomes part of the test's name, so it may contain only letters, digits and underscores
// and must be unique. Member skipping is varied for the interpreter alone.
const Setting kSettings[] = {
    {"Interpreter", false, false}, {"InterpreterReadingEveryMember", false, true}, {"Legacy", true, false}};
INSTANTIATE_TEST_SUITE_P(Readers, SqlSerializedSettings, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting> &info) { return std::string(info.param.name); });

// Hand-made XCDR1 little-endian samples for the legacy reader.
PRESSerializedSampleData rawSample(const std::vector<unsigned char> &bytes) {
    // Refers to the caller's bytes without copying them. A vector made in the call expression is
    // fine, because it lives until that whole expression has been evaluated.
    return PRESSerializedSampleData{bytes.data(), uint32_t(bytes.size())};
}

// Like the parameterized suite under its legacy setting, but for tests whose bytes or expectations
// apply to that reader. A test that compiles for the interpreter as well must turn the switch off
// itself.
class SqlLegacyReader : public ::testing::Test {
protected:
    void SetUp() override { DDS_SqlTypeSupport_enable_legacy_impl(); }
    void TearDown() override { DDS_SqlTypeSupport_disable_legacy_impl(); }
};

TEST_F(SqlLegacyReader, AppendableStructEndingThreeBytesShortSucceedsAndFinalOneFails) {
    // x = 1, then three octets where y would be.
    const std::vector<unsigned char> bytes{0x00, 0x01, 0x00, 0x00, 1, 0, 0, 0, 9, 9, 9};
    // The expression names x alone and x is intact in both runs, so the result depends only on how
    // the reader takes the missing end of y: tolerated for an extensible type, refused for a final
    // one.
    for (DDS_ExtensibilityKind ext : {DDS_EXTENSIBILITY_EXTENSIBLE, DDS_EXTENSIBILITY_FINAL}) {
        qolvtest::Tc type = qolvtest::structTc("XY", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_long}}, ext);
        qolvtest::Compiled c(type.get(), "x = 1");
        ASSERT_TRUE(c.ok());
        EXPECT_EQ(passesSerialized(c, rawSample(bytes)), ext == DDS_EXTENSIBILITY_EXTENSIBLE) << ext;
    }
}

TEST_F(SqlLegacyReader, StringLengthTheStreamCannotHoldIsRefused) {
    qolvtest::Tc str = qolvtest::stringTc(0);
    qolvtest::Tc type =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", str.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Compiled c(type.get(), "x = 1 AND name <> 'b'");
    ASSERT_TRUE(c.ok());
    // A length of 0xFFFFFFFF would wrap to a small number if it were added to a position or
    // rounded up in 32 bits, and so appear to fit.
    const std::vector<unsigned char> wraps{0x00, 0x01, 0x00, 0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0};
    // Announces nine octets where two are left. The text is not 'b' in any of the three samples,
    // so the expression would hold if the string were accepted.
    const std::vector<unsigned char> tooLong{0x00, 0x01, 0x00, 0x00, 1, 0, 0, 0, 9, 0, 0, 0, 'a', 0};
    // The length 2 counts the character and its NUL, which is exactly what remains.
    const std::vector<unsigned char> fits{0x00, 0x01, 0x00, 0x00, 1, 0, 0, 0, 2, 0, 0, 0, 'a', 0};
    EXPECT_FALSE(passesSerialized(c, rawSample(wraps)));
    EXPECT_FALSE(passesSerialized(c, rawSample(tooLong)));
    EXPECT_TRUE(passesSerialized(c, rawSample(fits)));
}

TEST_F(SqlLegacyReader, OptionalMemberWithAnEmptyParameterIsAbsent) {
    qolvtest::Tc type = qolvtest::structTc("OX", {{"opt", &DDS_g_tc_long, false, true}, {"x", &DDS_g_tc_long}},
                                           DDS_EXTENSIBILITY_FINAL);
    // Two filters read the same bytes: one asks for the member that is there, the other for the
    // one that is not.
    qolvtest::Compiled absent(type.get(), "x = 5");
    qolvtest::Compiled present(type.get(), "opt = 5");
    ASSERT_TRUE(absent.ok() && present.ok());
    // opt: parameter id 0, length 0; then x = 5.
    const std::vector<unsigned char> bytes{0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0, 5, 0, 0, 0};
    EXPECT_TRUE(passesSerialized(absent, rawSample(bytes)));
    // The 5 in the stream belongs to x. A reader that took the empty parameter for a present
    // member would read that 5 as opt and accept the sample.
    EXPECT_FALSE(passesSerialized(present, rawSample(bytes)));
}

// The legacy reader does not check a string's bound: a sample whose copy
// would need more than the type allows runs out of room.  The interpreter
// refuses the string for its bound.
TEST_F(SqlLegacyReader, SampleOverTheMaximumSizeIsRefused) {
    // The writer's string is unbounded and the reader's is limited to 8 characters, so the 200
    // characters can be encoded but exceed what the reader's type allows.
    qolvtest::Tc bounded = qolvtest::stringTc(8);
    qolvtest::Tc unbounded = qolvtest::stringTc(0);
    qolvtest::Tc reader =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", bounded.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Tc writer =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", unbounded.get()}}, DDS_EXTENSIBILITY_FINAL);
    Encoder encoder(writer.get());
    const std::string tooLong(200, 'a');
    XName sample{1, const_cast<char *>(tooLong.c_str())};
    // The buffer starts as small as a sample copy can be.
    DDS_SqlFilterGeneratorQos qos = DDS_SQLFILTER_QOS_DEFAULT;
    qos.deserialized_sample_min_buffer_size = 1;
    for (bool legacy : {true, false}) {
        // The fixture has already turned the legacy reader on for the first round. It must be
        // turned off before the filter of the second round is compiled, because later would have
        // no effect on that filter.
        if (!legacy) DDS_SqlTypeSupport_disable_legacy_impl();
        qolvtest::Compiled c(reader.get(), "x > 0 AND name <> 'b'", {}, &qos);
        ASSERT_TRUE(c.ok());
        qolvtest::LogCapture log;
        EXPECT_FALSE(passesSerialized(c, encoder.encode(&sample, 0x0001))) << legacy;
        // Both readers refuse the sample, and the message tells the reasons apart: only the legacy
        // reader gets as far as running out of room.
        EXPECT_EQ(log.contains("sample exceeds maximum total length"), legacy);
    }
}

// The filter reads a string where the serialized sample holds it: only a
// length the stream holds whole, NUL included, is taken.
TEST(SqlSerialized, StringsAreTakenOnlyWhenTheStreamHoldsThemWhole) {
    // No legacy switch is set, so the filter is compiled for the interpreter.
    qolvtest::Tc str = qolvtest::stringTc(0);
    qolvtest::Tc type =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", str.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Compiled c(type.get(), "x = 1 AND name MATCH 'a*'");
    ASSERT_TRUE(c.ok());
    // Header and x = 1 are the same for all rows, so the condition on x holds and the name
    // decides.
    const std::vector<unsigned char> head{0x00, 0x01, 0x00, 0x00, 1, 0, 0, 0};
    // The length counts the NUL, so even an empty string has length 1 and a zero is not valid. In
    // the third row the length fits but the last octet is 'b' and not NUL. The rows with text all
    // begin with 'a', so a refusal is what makes them fail.
    const struct {
        const char *what;
        std::vector<unsigned char> name;
        bool passes;
    } cases[] = {{"one character", {2, 0, 0, 0, 'a', 0}, true},
                 {"longer text", {8, 0, 0, 0, 'a', 'v', 'o', 'c', 'a', 'd', 'o', 0}, true},
                 {"not terminated", {2, 0, 0, 0, 'a', 'b'}, false},
                 {"length past the end", {9, 0, 0, 0, 'a', 0}, false},
                 {"length wrapping", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, false},
                 {"zero length", {0, 0, 0, 0}, false}};
    for (const auto &k : cases) {
        std::vector<unsigned char> bytes = head;
        bytes.insert(bytes.end(), k.name.begin(), k.name.end());
        EXPECT_EQ(passesSerialized(c, rawSample(bytes)), k.passes) << k.what;
    }
}

// The serialized road's refusals and notes: a filter compiled without
// filter-side type support cannot read a serialized sample, a sample that
// cannot be rebuilt is reported as such, and a buffer that grows says to
// what size.
TEST(SqlSerialized, RefusalsAndGrowthAreReported) {
    qolvtest::Tc str = qolvtest::stringTc(0);
    qolvtest::Tc type =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", str.get()}}, DDS_EXTENSIBILITY_FINAL);
    Encoder encoder(type.get());
    const std::string longName = "a" + std::string(300, 'z');
    XName sample{1, const_cast<char *>(longName.c_str())};
    // A view into the encoder's buffer that is used twice below, so nothing else may be encoded
    // with this encoder in between.
    const PRESSerializedSampleData data = encoder.encode(&sample, 0x0001);

    DDS_SqlFilterGeneratorQos bare = DDS_SQLFILTER_QOS_DEFAULT;
    // Compilation still succeeds without this support. The lack shows only at evaluation, where
    // the sample fails although its x is 1.
    bare.deserialization_support = 0;
    qolvtest::Compiled withoutTypeSupport(type.get(), "x = 1", {}, &bare);
    ASSERT_TRUE(withoutTypeSupport.ok());
    EXPECT_FALSE(passesSerialized(withoutTypeSupport, data));

    // The legacy reader copies strings into the buffer, which then grows.
    DDS_SqlFilterGeneratorQos small = DDS_SQLFILTER_QOS_DEFAULT;
    small.deserialized_sample_min_buffer_size = 16;
    // Needed only while compiling: the filter keeps the legacy reader after the switch is turned
    // off again.
    DDS_SqlTypeSupport_enable_legacy_impl();
    qolvtest::Compiled grows(type.get(), "name MATCH 'a*'", {}, &small);
    DDS_SqlTypeSupport_disable_legacy_impl();
    ASSERT_TRUE(grows.ok());
    {
        // The growth message is logged at the local level, so that level is added to the mask for
        // this one evaluation. The old mask is put back before the log is checked, and a failed
        // EXPECT does not leave the block early.
        const unsigned int saved = DDSLog_g_instrumentationMask;
        DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_LOCAL;
        qolvtest::LogCapture log;
        EXPECT_TRUE(passesSerialized(grows, data));
        DDSLog_g_instrumentationMask = saved;
        EXPECT_TRUE(log.contains("DDS_SqlFilter_grow_deserialization_buffer: new size is"));
    }
    // The header and one octet of the four that x needs.
    const unsigned char truncated[] = {0x00, 0x01, 0x00, 0x00, 0x01};
    // A fresh capture, started after the earlier one has gone out of scope, so it holds messages
    // of this evaluation only.
    qolvtest::LogCapture log;
    EXPECT_FALSE(passesSerialized(grows, PRESSerializedSampleData{truncated, sizeof truncated}));
    EXPECT_TRUE(log.contains("deserialize failure: sample"));
    // The stream ended too early, which must not be reported as a sample that is too large.
    EXPECT_FALSE(log.contains("sample exceeds maximum total length"));
}

// A filter keeps the reader it was compiled for: switching the legacy
// reader on afterwards does not make it read its copy in another layout.
TEST(SqlSerialized, FilterKeepsTheReaderItWasCompiledFor) {
    // An optional string comes first because its handling depends on the reader. If the copy were
    // built by one reader and read by the other's rules, tag would not be found as expected.
    qolvtest::Tc str = qolvtest::stringTc(0);
    qolvtest::Tc type =
        qolvtest::structTc("OS", {{"tag", str.get(), false, true}, {"x", &DDS_g_tc_long}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Compiled c(type.get(), "tag = 'red' AND x = 1");
    ASSERT_TRUE(c.ok());
    Encoder encoder(type.get());
    struct OS {
        char *tag;
        DDS_Long x;
    } red{const_cast<char *>("red"), 1};
    DDS_SqlTypeSupport_enable_legacy_impl();
    // The result is stored and checked after the switch is turned off, so the setting is restored
    // before anything is reported.
    bool passes = passesSerialized(c, encoder.encode(&red, 0x0001));
    DDS_SqlTypeSupport_disable_legacy_impl();
    EXPECT_TRUE(passes);
}

// A final struct with one long has the same four octets in both encodings. The two samples differ
// in the identifier alone, 0x0001 against 0x0007, so that is what the second one is refused for.
TEST_F(SqlLegacyReader, SecondEncodingIsRefused) {
    qolvtest::Tc type = qolvtest::structTc("X", {{"x", &DDS_g_tc_long}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Compiled c(type.get(), "x = 1");
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(passesSerialized(c, rawSample({0x00, 0x01, 0x00, 0x00, 1, 0, 0, 0})));
    EXPECT_FALSE(passesSerialized(c, rawSample({0x00, 0x07, 0x00, 0x00, 1, 0, 0, 0})));
}

}  // namespace
