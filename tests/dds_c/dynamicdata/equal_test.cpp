// Comparing samples: values compared by their bits, texts, optional
// members, sequence lengths, unions and types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "text_fixture.h"

namespace {

using qolvtest::AllTypes;
using qolvtest::newSample;
using qolvtest::Sample;
using qolvtest::ShapeTypes;
using qolvtest::Tc;

// Gives each test two separate samples, a and b, of one type and filled alike, so a test can
// change one and compare it with the other. The type holder has to stay declared ahead of the
// samples: their initializers read types.shape, and since members are destroyed in reverse order,
// both samples go before the type does.
class SampleEquality : public ::testing::Test {
protected:
    void SetUp() override {
        qolvtest::fillShape(a.get());
        qolvtest::fillShape(b.get());
    }
    ShapeTypes types;
    Sample a = newSample(types.shape.get());
    Sample b = newSample(types.shape.get());
};

TEST_F(SampleEquality, ASampleEqualsItselfItsCopyAndAnEquallyFilledOne) {
    EXPECT_TRUE(DDS_DynamicData_equal(a.get(), a.get()));
    EXPECT_TRUE(DDS_DynamicData_equal(a.get(), b.get()));
    // The target is created with a null type, so the copy has to bring the type along with the
    // values; samples of different types never compare equal in these tests.
    Sample copy = newSample(nullptr);
    ASSERT_TRUE(DDS_DynamicData_copyEx(copy.get(), a.get()));
    EXPECT_TRUE(DDS_DynamicData_equal(copy.get(), a.get()));
}

TEST_F(SampleEquality, AnyDifferentMemberMakesSamplesDiffer) {
    // Each row makes one change to a sample filled like a. Two rows write 0 on purpose: "s[2]"
    // grows the sequence from two elements to three with a zero at the end, and "o" becomes
    // present, so length and presence have to count by themselves. The setters' results are not
    // checked, but one that changed nothing would leave the samples equal and fail the test.
    const struct {
        const char *what;
        void (*change)(DDS_DynamicData *);
    } cases[] = {
        {"string", [](DDS_DynamicData *d) { DDS_DynamicData_set_string(d, "color", 0, "blue"); }},
        {"nested", [](DDS_DynamicData *d) { DDS_DynamicData_set_long(d, "p.y", 0, 3); }},
        {"element", [](DDS_DynamicData *d) { DDS_DynamicData_set_long(d, "s[1]", 0, 5); }},
        {"sequence length 2 against 3", [](DDS_DynamicData *d) { DDS_DynamicData_set_long(d, "s[2]", 0, 0); }},
        {"optional set", [](DDS_DynamicData *d) { DDS_DynamicData_set_long(d, "o", 0, 0); }},
        {"enum", [](DDS_DynamicData *d) { DDS_DynamicData_set_long(d, "c", 0, 2); }},
    };
    for (const auto &c : cases) {
        Sample changed = newSample(types.shape.get());
        qolvtest::fillShape(changed.get());
        c.change(changed.get());
        // Both orders are compared because a shorter sequence or an absent optional may stand on
        // either side.
        EXPECT_FALSE(DDS_DynamicData_equal(a.get(), changed.get())) << c.what;
        EXPECT_FALSE(DDS_DynamicData_equal(changed.get(), a.get())) << c.what;
    }
}

TEST_F(SampleEquality, SamplesOfDifferentTypesDiffer) {
    Tc other = qolvtest::structTc("Other", {{"x", &DDS_g_tc_long}});
    Sample o = newSample(other.get());
    EXPECT_FALSE(DDS_DynamicData_equal(a.get(), o.get()));
    EXPECT_FALSE(DDS_DynamicData_equal(a.get(), nullptr));
    // Until here b has the type and the values of a; once it is given a CDR buffer it must no
    // longer equal a.
    char cdr[16] = {0, 1, 0, 0};
    ASSERT_EQ(DDS_DynamicData_set_cdr_buffer(b.get(), cdr, sizeof cdr), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DynamicData_equal(a.get(), b.get()));
}

TEST(RealEquality, RealsCompareByTheirBits) {
    Tc type = qolvtest::structTc("R", {{"f", &DDS_g_tc_float}, {"d", &DDS_g_tc_double}});
    // The rows are picked where == and the bits disagree: a NaN is unequal to itself under == but
    // has the same bits here, and 0.0 == -0.0 holds although the sign bit differs. In each zero
    // row the other member is the same on both sides, so the signed zero alone decides.
    const struct {
        const char *what;
        float f1, f2;
        double d1, d2;
        bool equal;
    } cases[] = {
        {"same NaN", std::nanf("1"), std::nanf("1"), std::nan("2"), std::nan("2"), true},
        {"0.0 and -0.0", 0.0f, -0.0f, 1.0, 1.0, false},
        {"double 0.0 and -0.0", 1.0f, 1.0f, 0.0, -0.0, false},
        {"same values", 0.5f, 0.5f, 0.25, 0.25, true},
    };
    for (const auto &c : cases) {
        Sample x = newSample(type.get()), y = newSample(type.get());
        DDS_DynamicData_set_float(x.get(), "f", 0, c.f1);
        DDS_DynamicData_set_float(y.get(), "f", 0, c.f2);
        DDS_DynamicData_set_double(x.get(), "d", 0, c.d1);
        DDS_DynamicData_set_double(y.get(), "d", 0, c.d2);
        EXPECT_EQ(bool(DDS_DynamicData_equal(x.get(), y.get())), c.equal) << c.what;
    }
}

TEST(SequenceEquality, TopLevelSequencesOfDifferentLengthsDiffer) {
    Tc seq = qolvtest::sequenceTc(&DDS_g_tc_long, 10);
    Sample x = newSample(seq.get()), y = newSample(seq.get());
    // Elements of a top-level sequence are addressed by one-based id with a null name, so ids 1
    // and 2 fill both sequences with 1, 2. Setting id 3 on y alone then makes the lengths 2 and 3
    // over a common start.
    for (DDS_DynamicDataMemberId id : {1, 2}) {
        ASSERT_EQ(DDS_DynamicData_set_long(x.get(), nullptr, id, id), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DynamicData_set_long(y.get(), nullptr, id, id), DDS_RETCODE_OK);
    }
    EXPECT_TRUE(DDS_DynamicData_equal(x.get(), y.get()));
    ASSERT_EQ(DDS_DynamicData_set_long(y.get(), nullptr, 3, 3), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DynamicData_equal(x.get(), y.get()));
}

TEST(TextEquality, AnUnsetTextEqualsAnEmptyOne) {
    AllTypes types;
    Sample x = newSample(types.all.get()), y = newSample(types.all.get());
    // Only y has its text written, and x keeps the state it was created with. The later "names[0]"
    // shows that a text with content does count.
    ASSERT_EQ(DDS_DynamicData_set_string(y.get(), "str", 0, ""), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_equal(x.get(), y.get()));
    ASSERT_EQ(DDS_DynamicData_set_string(y.get(), "names[0]", 0, "n"), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DynamicData_equal(x.get(), y.get()));
}

}  // namespace
