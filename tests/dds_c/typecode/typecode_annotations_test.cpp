/*
 * Checks how annotation values and marks are read back from type codes. The tests build a type
 * code with the helper builders, write straight into its annotations record or that of a member,
 * and then call the DDS_TypeCode accessors, comparing both the result and the exception code. The
 * exception variable is reused from call to call without being reset by hand, so an OK that
 * follows a refused call also shows that the successful accessor overwrote the earlier code.
 */
#include "test_support.h"
#include "type_builders.h"

using namespace qolvtest;

TEST(TypeCodeAnnotations, DefaultMinAndMaxValues) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // A boolean has no numeric range: refused when the caller asks for a
    // code, read as is otherwise.
    EXPECT_EQ(DDS_TypeCode_min_value(&DDS_g_tc_boolean, &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);
    EXPECT_EQ(DDS_TypeCode_min_value(&DDS_g_tc_boolean, nullptr), &DDS_g_tc_boolean.annotations.min_value);

    Tc str = stringTc(10);
    Tc alias = aliasTc("Name", str.get());
    // Setting the kind on the alias itself is enough for a default to be found, and the pointer
    // returned is the alias's own field, not a copy.
    alias->annotations.default_value.kind = DDS_TK_STRING;
    EXPECT_EQ(DDS_TypeCode_default_value(alias.get(), &ex), &alias->annotations.default_value);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);

    // A struct as a whole has no default value. Only its members can carry one, so the kind is
    // refused.
    Tc s = structTc("S", {{"x", &DDS_g_tc_long}, {"b", &DDS_g_tc_boolean}});
    EXPECT_EQ(DDS_TypeCode_default_value(s.get(), &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);

    Tc ranged = aliasTc("Percent", &DDS_g_tc_long);
    ranged->annotations.max_value.kind = DDS_TK_LONG;
    ranged->annotations.max_value.value.long_value = 100;
    const DDS_AnnotationParameterValue *max = DDS_TypeCode_max_value(ranged.get(), &ex);
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->value.long_value, 100);
    // Both accessors hand out the same pointer, so a change to the record is seen through either
    // of them.
    EXPECT_EQ(DDS_TypeCode_max_annotation(ranged.get(), &ex), max);

    // Members: kind and index validated first.
    s->members[0].annotations.min_value.kind = DDS_TK_LONG;
    // The union member written must agree with the kind set just before it: a long kind goes with
    // long_value.
    s->members[0].annotations.min_value.value.long_value = -5;
    const DDS_AnnotationParameterValue *min = DDS_TypeCode_member_min_value(s.get(), 0, &ex);
    ASSERT_NE(min, nullptr);
    EXPECT_EQ(min->value.long_value, -5);
    // Member 1 is the boolean, so its range is refused just as it is for the bare boolean above.
    EXPECT_EQ(DDS_TypeCode_member_min_value(s.get(), 1, &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);
    // Valid indexes are 0 and 1, which makes 2 the first one out of bounds.
    EXPECT_EQ(DDS_TypeCode_member_default_value(s.get(), 2, &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BOUNDS);
    EXPECT_EQ(DDS_TypeCode_member_max_value(s.get(), 2, nullptr), nullptr);  // a bad index never reads
    EXPECT_EQ(DDS_TypeCode_member_default_annotation(s.get(), 2, &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BOUNDS);
    // A string has no members. Index 0 yields BAD_KIND rather than BOUNDS because the kind is
    // looked at before the index.
    EXPECT_EQ(DDS_TypeCode_member_default_annotation(str.get(), 0, &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);

    LogCapture log;
    EXPECT_EQ(DDS_TypeCode_default_annotation(nullptr, &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_TRUE(log.contains("self"));
}

// The enumerators are added with 7 before 3, so a default of 7 can come only from the order of
// insertion. Picking the smallest value would give 3.
TEST(TypeCodeAnnotations, EnumDefaultIsTheFirstEnumerator) {
    Tc e = enumTc("E", {});
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member_to_enum(e.get(), "SEVEN", 7, &ex);
    DDS_TypeCode_add_member_to_enum(e.get(), "THREE", 3, &ex);
    const DDS_AnnotationParameterValue *v = DDS_TypeCode_default_value(e.get(), &ex);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, static_cast<uint32_t>(DDS_TK_ENUM));
    EXPECT_EQ(v->value.enum_value, 7);
}

TEST(TypeCodeAnnotations, SupportedKinds) {
    // The alias row expects false for both queries although long is numeric: the support queries
    // judge the alias kind itself and do not resolve it.
    Tc aliasOfLong = aliasTc("L", &DDS_g_tc_long);
    Tc e = enumTc("E", {{"A", 0}});
    Tc wstr(DDS_TypeCodeFactory_create_wstring_tc(tcf(), 8, nullptr));
    struct Row {
        const DDS_TypeCode *tc;
        bool range;
        bool deflt;
    } rows[] = {
        {&DDS_g_tc_char, true, true},     {&DDS_g_tc_octet, true, true}, {&DDS_g_tc_longdouble, false, false},
        {&DDS_g_tc_boolean, false, true}, {e.get(), false, true},        {aliasOfLong.get(), false, false},
        {wstr.get(), false, true},        {nullptr, false, false},
    };
    for (const Row &r : rows) {
        // The null row must answer false without a crash. It has no kind to print, so 999 labels
        // it in a failure message.
        EXPECT_EQ(DDS_TypeCode_isRangeAnnotationSupported(r.tc) != 0, r.range) << (r.tc ? r.tc->kind : 999);
        EXPECT_EQ(DDS_TypeCode_isDefaultAnnotationSupported(r.tc) != 0, r.deflt) << (r.tc ? r.tc->kind : 999);
    }
}

TEST(TypeCodeAnnotations, ResourceMarks) {
    Tc s = structTc("S", {{"x", &DDS_g_tc_long}});
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_FALSE(DDS_TypeCode_is_resource(s.get(), &ex));
    // Asking for the class of a type that is not marked as a resource is an error, not merely an
    // empty answer.
    EXPECT_EQ(DDS_TypeCode_resource_class(s.get(), &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_FALSE(DDS_TypeCode_is_root_resource(s.get(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);

    char cls[] = "Sensor", owner[] = "plant";
    s->annotations.is_resource = 1;
    s->annotations.is_root_resource = 1;
    s->annotations.resource_class = cls;
    s->annotations.resource_owner = owner;
    EXPECT_TRUE(DDS_TypeCode_is_resource(s.get(), &ex));
    EXPECT_STREQ(DDS_TypeCode_resource_class(s.get(), &ex), "Sensor");
    EXPECT_STREQ(DDS_TypeCode_resource_owner(s.get(), &ex), "plant");
    EXPECT_TRUE(DDS_TypeCode_is_root_resource(s.get(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    s->annotations.resource_class = nullptr;  // the record does not own them
    s->annotations.resource_owner = nullptr;

    // The struct annotations are refused for a union, even though a union has an annotations
    // record of its own.
    Tc u = unionTc("U", &DDS_g_tc_long, {{"a", {1}, &DDS_g_tc_long}});
    EXPECT_EQ(DDS_TypeCode_getStructAnnotations(u.get(), &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);
}

TEST(TypeCodeAnnotations, ObservableMarks) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc u = unionTc("U", &DDS_g_tc_long, {{"a", {1}, &DDS_g_tc_long}});
    // While the group is not marked observable, 2 comes back together with BAD_PARAM. Once it is
    // marked, the stored kind 1 is returned.
    EXPECT_EQ(DDS_TypeCode_observable_group_distribution_kind(u.get(), &ex), 2u);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    u->annotations.is_observable = 1;
    u->annotations.distribution_kind = 1;
    EXPECT_TRUE(DDS_TypeCode_is_observable_group(u.get(), &ex));
    EXPECT_EQ(DDS_TypeCode_observable_group_distribution_kind(u.get(), &ex), 1u);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);

    Tc s = structTc("S", {{"x", &DDS_g_tc_long}});
    EXPECT_FALSE(DDS_TypeCode_is_member_observable(s.get(), 0, &ex));
    EXPECT_EQ(DDS_TypeCode_member_observable_distribution_kind(s.get(), 0, &ex), 2u);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_FALSE(DDS_TypeCode_is_member_non_serialized(s.get(), 0, &ex));
    // Members are serialized unless this field is cleared, so the same query turns from false to
    // true.
    s->members[0].annotations.serialize = 0;
    EXPECT_TRUE(DDS_TypeCode_is_member_non_serialized(s.get(), 0, &ex));
    // The struct has one member. A bad index gives BAD_PARAM here, whereas the member value
    // accessors report BOUNDS.
    EXPECT_FALSE(DDS_TypeCode_is_member_non_serialized(s.get(), 5, &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);

    Tc sparse(DDS_TypeCodeFactory_create_sparse_tc(tcf(), "Sp", DDS_VM_NONE, nullptr, &ex));
    ASSERT_NE(sparse, nullptr);
    EXPECT_FALSE(DDS_TypeCode_is_observable_group(sparse.get(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);
}
