// The SQL filter on serialized samples: the sample is rebuilt in the
// filter's representation from any encoding of a compatible type, and a
// sample larger than the type allows is refused.
#include <gtest/gtest.h>

#include <string>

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
struct NameExtraX {
    char *name;
    DDS_Long extra;
    DDS_Long x;
};

// Serializes a native sample of tc with its encapsulation.
class Encoder {
public:
    explicit Encoder(const DDS_TypeCode *tc) {
        ZUVXCdrInterpreterPrograms_initialize(&programs_, tc, nullptr, ZUV_XCDR_PROGRAM_KIND_ALL);
        ep_.programs = &programs_;
    }
    ~Encoder() { ZUVXCdrInterpreterPrograms_finalize(&programs_); }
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
    char buffer_[512];
};

bool passesSerialized(const qolvtest::Compiled &c, const PRESSerializedSampleData &data) {
    return DDS_SqlFilter_evaluateOnSerialized(nullptr, c.get(), &data, &DDS_FILTERSAMPLEINFO_DEFAULT) != 0;
}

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
        EXPECT_EQ(passesSerialized(c, encoder.encode(&sample, 0x0001)), k.passes) << k.x << " " << k.name;
    }
}

TEST(SqlSerialized, MutableMembersAreFoundInAnyOrderAndUnknownOnesSkipped) {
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
    for (uint16_t encapsulation : {uint16_t(0x0003), uint16_t(0x000b)}) {
        NameExtraX match{const_cast<char *>("kiwi"), 99, 5};
        NameExtraX other{const_cast<char *>("kiwi"), 5, 6};
        EXPECT_TRUE(passesSerialized(c, encoder.encode(&match, encapsulation))) << encapsulation;
        EXPECT_FALSE(passesSerialized(c, encoder.encode(&other, encapsulation))) << encapsulation;
    }
}

TEST(SqlSerialized, SampleOverTheMaximumSizeIsRefused) {
    qolvtest::Tc bounded = qolvtest::stringTc(8);
    qolvtest::Tc unbounded = qolvtest::stringTc(0);
    qolvtest::Tc reader =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", bounded.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Tc writer =
        qolvtest::structTc("XName", {{"x", &DDS_g_tc_long}, {"name", unbounded.get()}}, DDS_EXTENSIBILITY_FINAL);
    qolvtest::Compiled c(reader.get(), "x > 0");
    ASSERT_TRUE(c.ok());
    Encoder encoder(writer.get());
    const std::string tooLong(200, 'a');
    XName sample{1, const_cast<char *>(tooLong.c_str())};
    qolvtest::LogCapture log;
    EXPECT_FALSE(passesSerialized(c, encoder.encode(&sample, 0x0001)));
    EXPECT_TRUE(log.contains("sample exceeds maximum total length"));
}

}  // namespace
