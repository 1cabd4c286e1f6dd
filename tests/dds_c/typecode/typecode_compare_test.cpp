/*
 * Checks the questions that compare two type codes or walk through a whole one: equality,
 * equivalence, subset, unboundedness, extensibility consistency and optional members. Types are
 * often built in near-identical variants, so that one difference decides the answer. Recursive
 * types return in several tests because these walks must end on a cycle. The two local wrappers
 * also demand an OK exception code, so a false from them is a real answer and not a hidden error.
 */
#include "test_support.h"
#include "type_builders.h"

using namespace qolvtest;

namespace {

// A bound of exactly this value counts as unbounded, while one less is an ordinary bound.
constexpr DDS_UnsignedLong U = 0x7FFFFFFF;

// True when a has at least what b asks for, so the order of the arguments matters.
bool subset(const DDS_TypeCode *a, const DDS_TypeCode *b) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    bool r = DDS_TypeCode_is_subset_of(a, b, &ex) != 0;
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    return r;
}

// With keyOnly set, only the key members are examined, or the whole type if it has no key.
bool unbounded(const DDS_TypeCode *tc, bool keyOnly) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    bool r = DDS_TypeCode_is_unbounded(tc, keyOnly, &ex) != 0;
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    return r;
}

}  // namespace

TEST(TypeCodeCompare, EqualAndEquivalent) {
    Tc a = structTc("S", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_double}});
    Tc b = structTc("S", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_double}});
    Tc renamed = structTc("S", {{"x", &DDS_g_tc_long}, {"z", &DDS_g_tc_double}});
    // Differs from a only in extensibility, which alone is enough to break equality.
    Tc final = structTc("S", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_double}}, DDS_EXTENSIBILITY_FINAL);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_TRUE(DDS_TypeCode_equal(a.get(), b.get(), &ex));
    EXPECT_FALSE(DDS_TypeCode_equal(a.get(), renamed.get(), &ex));
    EXPECT_FALSE(DDS_TypeCode_equal(a.get(), final.get(), &ex));
    EXPECT_TRUE(DDS_TypeCode_equivalent(a.get(), a.get(), &ex));
    EXPECT_TRUE(DDS_TypeCode_equivalent(a.get(), b.get(), &ex));
    EXPECT_FALSE(DDS_TypeCode_equivalent(a.get(), renamed.get(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    DDS_TypeCode_equal(a.get(), nullptr, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);

    // Two separate cyclic types: the comparison must not follow the cycle forever.
    Tc r1 = recursiveTc("Node");
    Tc r2 = recursiveTc("Node");
    EXPECT_TRUE(DDS_TypeCode_equal(r1.get(), r2.get(), &ex));

    // No type object can be built from a damaged type code.
    Tc broken = structTc("Broken", {{"x", &DDS_g_tc_long}});
    // The member type is kept and put back before the test ends, so that broken is whole again
    // when it is released.
    DDS_TypeCode *saved = broken->members[0].type;
    broken->members[0].type = nullptr;
    LogCapture log;
    EXPECT_FALSE(DDS_TypeCode_equivalent(broken.get(), a.get(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_SYSTEM);
    broken->members[0].type = saved;
    EXPECT_GT(DDS_TypeCode_get_type_object_serialized_size(a.get(), &ex), 0u);
}

TEST(TypeCodeCompare, SubsetOf) {
    Tc small = structTc("S", {{"a", &DDS_g_tc_long}, {"b", &DDS_g_tc_long}});
    // b is a long in one struct and a short in the other, and the struct names differ too. Each is
    // still a subset of the other, so neither difference decides.
    Tc same = structTc("T", {{"a", &DDS_g_tc_long}, {"b", &DDS_g_tc_short}});
    Tc big = structTc("B", {{"a", &DDS_g_tc_long}, {"b", &DDS_g_tc_long}, {"c", &DDS_g_tc_long}});
    EXPECT_TRUE(subset(small.get(), same.get()));
    EXPECT_TRUE(subset(same.get(), small.get()));
    // The subset is the type with more members: big has the a and b of small, but small lacks the
    // c of big.
    EXPECT_TRUE(subset(big.get(), small.get()));
    EXPECT_FALSE(subset(small.get(), big.get()));

    // A struct and a value type can be compared with each other, but a struct and a union cannot,
    // even when both have a member a.
    Tc value = valueTc("V", nullptr, {{"a", &DDS_g_tc_long}});
    EXPECT_TRUE(subset(small.get(), value.get()));
    Tc u = unionTc("U", &DDS_g_tc_long, {{"a", {1}, &DDS_g_tc_long}});
    EXPECT_FALSE(subset(small.get(), u.get()));
    Tc aliasOfSmall = aliasTc("SA", small.get());
    EXPECT_TRUE(subset(aliasOfSmall.get(), small.get()));
    EXPECT_FALSE(subset(aliasOfSmall.get(), big.get()));

    // The union's only case has id 0: the discriminator's id always exists.
    Tc u0 = unionTc("U0", &DDS_g_tc_long, {{"z", {1}, &DDS_g_tc_long}});
    u0->members[0].id = 0;
    Tc u2 = unionTc("U2", &DDS_g_tc_long, {{"a", {1}, &DDS_g_tc_long}});
    // u2 has no case with id 0, only id 5. The match for the case of u0 must therefore come from
    // the discriminator.
    u2->members[0].id = 5;
    EXPECT_TRUE(subset(u2.get(), u0.get()));

    Tc seqSmall = sequenceTc(small.get(), 10);
    Tc seqBig = sequenceTc(big.get(), 10);
    // Sequences follow their elements in the same direction. Both bounds are 10, so only the
    // elements decide.
    EXPECT_TRUE(subset(seqBig.get(), seqSmall.get()));
    EXPECT_FALSE(subset(seqSmall.get(), seqBig.get()));
    EXPECT_TRUE(subset(&DDS_g_tc_long, &DDS_g_tc_long));
}

TEST(TypeCodeCompare, Unbounded) {
    Tc atU = stringTc(U);
    Tc belowU = stringTc(U - 1);
    Tc s1 = structTc("S1", {{"s", atU.get()}});
    Tc s2 = structTc("S2", {{"s", belowU.get()}});
    EXPECT_TRUE(unbounded(s1.get(), false));
    EXPECT_FALSE(unbounded(s2.get(), false));

    Tc keyed = structTc("K", {{"id", &DDS_g_tc_long, true}, {"text", atU.get()}});
    EXPECT_TRUE(unbounded(keyed.get(), false));
    // The unbounded text is not a key, and the key id is a plain long.
    EXPECT_FALSE(unbounded(keyed.get(), true));
    Tc unkeyed = structTc("NK", {{"id", &DDS_g_tc_long}, {"text", atU.get()}});
    EXPECT_TRUE(unbounded(unkeyed.get(), true));  // no key: the whole sample counts

    // One unbounded case is enough, whatever the other cases are. A union used as a key is
    // searched in full.
    Tc u = unionTc("U", &DDS_g_tc_long, {{"a", {1}, &DDS_g_tc_long}, {"s", {2}, atU.get()}});
    Tc keyedWithUnion = structTc("KU", {{"id", u.get(), true}});
    EXPECT_TRUE(unbounded(keyedWithUnion.get(), true));

    Tc seq = sequenceTc(&DDS_g_tc_long, 10);
    Tc arr = arrayTc(seq.get(), {3});
    Tc bounded = structTc("Bounded", {{"a", arr.get()}});
    EXPECT_FALSE(unbounded(bounded.get(), false));
    Tc unboundedSeq = sequenceTc(&DDS_g_tc_long, U);
    EXPECT_TRUE(unbounded(unboundedSeq.get(), false));

    Tc node = recursiveTc("Node");
    // A recursive type counts as unbounded, since its nesting has no limit.
    EXPECT_TRUE(unbounded(node.get(), false));

    Tc base = valueTc("Base", nullptr, {{"s", atU.get()}});
    Tc derived = valueTc("Derived", base.get(), {{"id", &DDS_g_tc_long, true}});
    EXPECT_TRUE(unbounded(derived.get(), false));
    EXPECT_FALSE(unbounded(derived.get(), true));  // the key lies in the derived type

    LogCapture log;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_FALSE(DDS_TypeCode_is_unbounded(nullptr, DDS_BOOLEAN_FALSE, &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_TRUE(log.contains("self"));
}

TEST(TypeCodeCompare, MemberExtensibilityConsistency) {
    Tc extensible = structTc("Ext", {{"x", &DDS_g_tc_long}});
    Tc mutableTc = structTc("Mut", {{"x", &DDS_g_tc_long}}, DDS_EXTENSIBILITY_MUTABLE);
    Tc mutableEnum = enumTc("E", {{"A", 0}}, DDS_EXTENSIBILITY_MUTABLE);
    Tc seqOfMutable = sequenceTc(mutableTc.get(), 4);
    Tc str = stringTc(8);

    // An extensible type inside a final one is a violation. A mutable holder, by contrast, accepts
    // both extensible and mutable members.
    Tc finalWithExt = structTc("FinalHolder", {{"inner", extensible.get()}}, DDS_EXTENSIBILITY_FINAL);
    {
        LogCapture log;
        EXPECT_FALSE(DDS_TypeCode_is_member_extensibility_consistent(finalWithExt.get()));
        EXPECT_TRUE(log.contains("Inconsistent extensibility of member 'inner' in type 'FinalHolder'"));
    }
    Tc mutableHolder =
        structTc("MutHolder", {{"a", extensible.get()}, {"b", mutableTc.get()}}, DDS_EXTENSIBILITY_MUTABLE);
    EXPECT_TRUE(DDS_TypeCode_is_member_extensibility_consistent(mutableHolder.get()));
    // The check looks through the sequence to its element: mutable elements are too loose for an
    // extensible holder, and the log names the member, not the sequence.
    Tc extWithSeq = structTc("ExtHolder", {{"items", seqOfMutable.get()}});
    {
        LogCapture log;
        EXPECT_FALSE(DDS_TypeCode_is_member_extensibility_consistent(extWithSeq.get()));
        EXPECT_TRUE(log.contains("member 'items' in type 'ExtHolder'"));
    }
    // Enums, strings and primitives are exempt. The enum is mutable inside a final struct and
    // still passes.
    Tc finalPlain = structTc("FinalPlain", {{"e", mutableEnum.get()}, {"s", str.get()}, {"x", &DDS_g_tc_double}},
                             DDS_EXTENSIBILITY_FINAL);
    EXPECT_TRUE(DDS_TypeCode_is_member_extensibility_consistent(finalPlain.get()));
    // Nested violation found below a consistent level.
    Tc mutableWithBad = structTc("Outer", {{"h", finalWithExt.get()}}, DDS_EXTENSIBILITY_MUTABLE);
    LogCapture log;
    EXPECT_FALSE(DDS_TypeCode_is_member_extensibility_consistent(mutableWithBad.get()));
    // Recursive types end.
    Tc node = recursiveTc("Node");
    EXPECT_TRUE(DDS_TypeCode_is_member_extensibility_consistent(node.get()));
    Tc finalNode = recursiveTc("FinalNode", DDS_EXTENSIBILITY_FINAL);
    EXPECT_TRUE(DDS_TypeCode_is_member_extensibility_consistent(finalNode.get()));
}

TEST(TypeCodeCompare, OptionalMembers) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc plain = structTc("Plain", {{"a", &DDS_g_tc_long}, {"b", &DDS_g_tc_double}});
    EXPECT_FALSE(DDS_TypeCode_has_optional_members(plain.get(), &ex));
    // The only optional member sits at the bottom. To find it from level1, the search passes
    // through an alias, a struct and a sequence.
    Tc level3 = structTc("L3", {{"a", &DDS_g_tc_long}, {"opt", &DDS_g_tc_long, false, true}});
    Tc seq3 = sequenceTc(level3.get(), 4);
    Tc level2 = structTc("L2", {{"items", seq3.get()}});
    Tc alias2 = aliasTc("L2A", level2.get());
    Tc level1 = structTc("L1", {{"x", &DDS_g_tc_long}, {"inner", alias2.get()}});
    EXPECT_TRUE(DDS_TypeCode_has_optional_members(level1.get(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);

    Tc u = unionTc("U", &DDS_g_tc_long, {{"a", {1}, level3.get()}});
    EXPECT_TRUE(DDS_TypeCode_has_optional_members(u.get(), &ex));
    Tc base = valueTc("Base", nullptr, {{"opt", &DDS_g_tc_long, false, true}});
    // x is not optional, so the answer must come from the inherited member of Base.
    Tc derived = valueTc("Derived", base.get(), {{"x", &DDS_g_tc_long}});
    EXPECT_TRUE(DDS_TypeCode_has_optional_members(derived.get(), &ex));

    // Without an optional member nothing stops the search early, so it must detect the cycle
    // itself and return false.
    Tc node = recursiveTc("Node");
    EXPECT_FALSE(DDS_TypeCode_has_optional_members(node.get(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    DDS_TypeCode_has_optional_members(nullptr, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
}
