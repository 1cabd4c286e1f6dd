// The filter-side layout, the plug-in tree with its union defaults, the
// access information on the filter's cached copy of the sample type, and
// the sharing of that copy.
#include <gtest/gtest.h>

#include "runtime/log_private.h"
#include "sql_fixture.h"
#include "sqlfilter/sql_type_support.h"
#include "test_support.h"

namespace {

using qolvtest::C;
using qolvtest::Compiled;
using qolvtest::M;
using qolvtest::Tc;
using Plugin = DDS_SqlTypeSupportDynamicTypePlugin;

// Compiles small filter expressions against sample types built in place and reads what the compile
// left in the program's type_support. The same type is seen from two sides: the plug-in tree with
// its offsets, sizes and union defaults, and the filter's copy of the type code, whose access
// information carries offsets and skip flags. Both helpers go through member 0 of a wrapping type,
// where the sample sits; the sample information is member 1. The pointers belong to the program,
// so they are read while its Compiled object is in scope.
const Plugin *rootOf(const Compiled &c) { return c.program()->type_support.plugin->members[0]->plugin; }

// The filter's copy of the sample type.
DDS_TypeCode *copyOf(const Compiled &c) { return c.program()->type_support.filter_sample_type_code->members[0].type; }

TEST(SqlTypeSupport, StructsPlaceMembersAtTheirAlignment) {
    struct Case {
        const DDS_TypeCode *second;
        uint32_t offset;
        uint32_t size;
    };
    // The octet ends at 1, so the next offset shows the alignment used. A long moves to 4 and ends
    // at 8, a double moves to 8 and ends at 16. A long double stays at 1 without padding, and 1 +
    // 16 gives 17.
    const Case cases[] = {{&DDS_g_tc_long, 4, 8}, {&DDS_g_tc_double, 8, 16}, {&DDS_g_tc_longdouble, 1, 17}};
    for (const Case &k : cases) {
        Tc tc = qolvtest::structTc("Pair", {{"o", &DDS_g_tc_octet}, {"v", k.second}});
        Compiled c(tc.get(), "o = 1");
        ASSERT_TRUE(c.ok());
        EXPECT_EQ(rootOf(c)->members[1]->offset, k.offset);
        EXPECT_EQ(rootOf(c)->size, k.size);
    }
    // x is optional, so the record holds a pointer in its place: o ends at 1, the pointer is
    // aligned to 8 and ends at 16, where y follows. Stored inline, x would sit at 4 and y at 8.
    Tc optional =
        qolvtest::structTc("Opt", {{"o", &DDS_g_tc_octet}, {"x", &DDS_g_tc_long, false, true}, {"y", &DDS_g_tc_long}});
    Compiled c(optional.get(), "o = 1");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(rootOf(c)->members[1]->offset, 8u);  // an 8-byte pointer to the value
    EXPECT_EQ(rootOf(c)->members[2]->offset, 16u);
}

// Union members get storage of their own, one after another. The discriminator takes bytes 0 to 3,
// o sits at 8 although an octet would fit at 4, and d moves from 9 up to 16 and ends at 24, where
// the next struct member starts.
TEST(SqlTypeSupport, UnionMembersFollowTheDiscriminatorWithoutOverlap) {
    Tc u = qolvtest::unionTc("U", &DDS_g_tc_long, {{"o", {1}, &DDS_g_tc_octet}, {"d", {2}, &DDS_g_tc_double}});
    Tc tc = qolvtest::structTc("S", {{"u", u.get()}, {"other", &DDS_g_tc_long}});
    Compiled c(tc.get(), "u._d = 1");
    ASSERT_TRUE(c.ok());
    const Plugin *up = rootOf(c)->members[0]->plugin;
    EXPECT_EQ(up->members[0]->offset, 8u);
    EXPECT_EQ(up->members[1]->offset, 16u);
    EXPECT_EQ(up->size, 24u);
    EXPECT_EQ(rootOf(c)->members[1]->offset, 24u);

    // The union's access table: the discriminator first, then each member.
    const DDS_TypeCode *unionCopy = copyOf(c)->members[0].type;
    const ZUVXCdrMemberAccessInfo *table = unionCopy->sample_access_info->memberAccessInfos;
    ASSERT_NE(table, nullptr);
    // The length is taken from the heap block: its bytes divided by the entry size must give 3.
    // Entries are therefore shifted by one against the plug-in, and table[1] describes
    // up->members[0].
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(table) / sizeof *table, 3u);
    EXPECT_EQ(table[0].bindingMemberValueOffset, 0u);
    EXPECT_EQ(table[0].flags, 0u);
    EXPECT_EQ(table[1].bindingMemberValueOffset, 8u);
    EXPECT_EQ(table[2].bindingMemberValueOffset, 16u);
    EXPECT_EQ(unionCopy->sample_access_info->sampleSize, 24u);
}

constexpr DDS_Long kDefault = ZUV_CDR_UNION_DEFAULT_LABEL;  // the default member's label

struct UnionDefaultCase {
    const char *name;
    const DDS_TypeCode *discriminator;
    std::vector<C> cases;
    DDS_Long defaultIndex;
    int64_t defaultDiscriminator;
    int32_t initialMember;
};

// With a default member, the expected discriminator is the lowest value from 0 up that no label
// uses: labels 0, 1, 2 give 3, and label 0 alone gives 1. When a boolean has both labels taken, 0
// is used and the member labelled 0 is selected, not the default one. Without a default member the
// lowest label wins, so labels 5 and 3 give 3 and member 1, whatever the declaration order.
TEST(SqlTypeSupport, UnionDefaultsSelectTheDefaultMember) {
    Tc color = qolvtest::enumTc("Ordinals", {{"A", 0}, {"B", 1}, {"C", 2}});
    const UnionDefaultCase cases[] = {
        {"labels 0, 1, 2 and a default",
         &DDS_g_tc_long,
         {{"a", {0}, &DDS_g_tc_long},
          {"b", {1}, &DDS_g_tc_long},
          {"c", {2}, &DDS_g_tc_long},
          {"d", {kDefault}, &DDS_g_tc_long}},
         3,
         3,
         3},
        {"boolean with both labels used",
         &DDS_g_tc_boolean,
         {{"t", {1}, &DDS_g_tc_long}, {"f", {0}, &DDS_g_tc_long}, {"d", {kDefault}, &DDS_g_tc_long}},
         2,
         0,
         1},
        {"enum with a free enumerator",
         color.get(),
         {{"a", {0}, &DDS_g_tc_long}, {"b", {1}, &DDS_g_tc_long}, {"d", {kDefault}, &DDS_g_tc_long}},
         2,
         2,
         2},
        {"no default member",
         &DDS_g_tc_long,
         {{"five", {5}, &DDS_g_tc_long}, {"three", {3}, &DDS_g_tc_long}},
         -1,
         3,
         1},
        {"64-bit discriminator",
         &DDS_g_tc_longlong,
         {{"a", {0}, &DDS_g_tc_long}, {"b", {1}, &DDS_g_tc_long}, {"d", {kDefault}, &DDS_g_tc_long}},
         2,
         2,
         2},
        {"octet discriminator",
         &DDS_g_tc_octet,
         {{"a", {0}, &DDS_g_tc_long}, {"d", {kDefault}, &DDS_g_tc_long}},
         1,
         1,
         1},
    };
    for (const UnionDefaultCase &k : cases) {
        std::vector<DDS_UnionMemberDesc> members;
        // m is a reference because the descriptor keeps a pointer to its labels; with a copy, that
        // pointer would dangle before the factory reads it.
        for (const C &m : k.cases) {
            members.push_back(DDS_UnionMemberDesc{m.name, DDS_BOOLEAN_FALSE, m.labels.data(),
                                                  DDS_UnsignedLong(m.labels.size()), m.type});
        }
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        Tc u(DDS_TypeCodeFactory_create_union_tc_arrayI(qolvtest::tcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                        k.discriminator, k.defaultIndex, members.data(), members.size(),
                                                        &ex));
        ASSERT_NE(u, nullptr) << k.name;
        Tc tc = qolvtest::structTc("S", {{"u", u.get()}, {"k", &DDS_g_tc_long}});
        Compiled c(tc.get(), "k = 1");
        ASSERT_TRUE(c.ok()) << k.name;
        const Plugin *up = rootOf(c)->members[0]->plugin;
        EXPECT_EQ(up->default_discriminator, k.defaultDiscriminator) << k.name;
        EXPECT_EQ(up->initial_member_index, k.initialMember) << k.name;
    }
}

TEST(SqlTypeSupport, ExactlyTheUnreferencedMembersAreSkipped) {
    Tc tc = qolvtest::structTc("Three", {{"a", &DDS_g_tc_long}, {"b", &DDS_g_tc_long}, {"c", &DDS_g_tc_long}});
    {
        Compiled c(tc.get(), "b = 1");
        ASSERT_TRUE(c.ok());
        const ZUVXCdrMemberAccessInfo *table = copyOf(c)->sample_access_info->memberAccessInfos;
        EXPECT_EQ(table[0].flags, uint32_t(ZUV_XCDR_MEMBER_FLAG_SKIP));
        EXPECT_EQ(table[1].flags, 0u);
        EXPECT_EQ(table[2].flags, uint32_t(ZUV_XCDR_MEMBER_FLAG_SKIP));
        // Skipping leaves the layout alone: c keeps offset 8 behind the two longs, although
        // neither a nor c is wanted.
        EXPECT_EQ(table[2].bindingMemberValueOffset, 8u);
        EXPECT_TRUE(rootOf(c)->members[0]->skip);
        EXPECT_FALSE(rootOf(c)->members[1]->skip);
    }
    DDS_SqlTypeSupport_disable_member_skip();
    {
        Compiled c(tc.get(), "b = 1");
        ASSERT_TRUE(c.ok());
        const ZUVXCdrMemberAccessInfo *table = copyOf(c)->sample_access_info->memberAccessInfos;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(table[i].flags, 0u) << i;
    }
    // The switch belongs to no single program, so tests that run later in this process would
    // otherwise compile without skip flags.
    DDS_SqlTypeSupport_enable_member_skip();
    EXPECT_FALSE(DDS_SqlTypeSupport_member_skip_is_disabled());
}

// The record follows the width of one element: a Twelve has 12 bytes and gets the NBytes record, a
// double the 8-byte one, and a string its own. The expression names only d, yet s and n must have
// their records too.
TEST(SqlTypeSupport, SequencesGetTheRecordOfTheirElementWidth) {
    Tc twelve = qolvtest::structTc("Twelve", {{"a", &DDS_g_tc_long}, {"b", &DDS_g_tc_long}, {"c", &DDS_g_tc_long}});
    Tc structs = qolvtest::sequenceTc(twelve.get(), 4);
    Tc doubles = qolvtest::sequenceTc(&DDS_g_tc_double, 4);
    Tc name = qolvtest::stringTc(8);
    Tc tc = qolvtest::structTc("Seqs", {{"s", structs.get()}, {"d", doubles.get()}, {"n", name.get()}});
    Compiled c(tc.get(), "d[0] = 1");
    ASSERT_TRUE(c.ok());
    DDS_TypeCode *copy = copyOf(c);
    EXPECT_EQ(copy->members[0].type->sample_access_info, &DDS_g_sqlfilter_sai_sequence_NBytes);
    EXPECT_EQ(copy->members[1].type->sample_access_info, &DDS_g_sqlfilter_sai_sequence_8Bytes);
    EXPECT_EQ(copy->members[2].type->sample_access_info, &DDS_g_sqlfilter_sai_string);
    EXPECT_NE(copy->type_plugin, nullptr);
    EXPECT_NE(c.program()->type_support.programs, nullptr);
}

TEST(SqlTypeSupport, SampleBufferSizes) {
    Tc name = qolvtest::stringTc(16);
    Tc tc = qolvtest::structTc("Row", {{"x", &DDS_g_tc_long}, {"name", name.get()}});
    DDS_SqlFilterGeneratorQos qos = DDS_SQLFILTER_QOS_DEFAULT;
    Compiled standard(tc.get(), "x = 1", {}, &qos);
    ASSERT_TRUE(standard.ok());
    const DDS_SqlTypeSupport &ts = standard.program()->type_support;
    // x takes 4 bytes and name an aligned 8-byte pointer, which gives the 16; the string's own
    // storage adds 18.
    EXPECT_EQ(ts.max_total_size, 16u + 18u);  // the record and a bounded string
    EXPECT_EQ(REDADynamicBufferManager_getCapacity(&ts.buffer_manager), 32768u);

    // Without a minimum the capacity is the largest sample, 16 + 18 = 34.
    qos.deserialized_sample_min_buffer_size = DDS_LENGTH_UNLIMITED;
    Compiled unlimited(tc.get(), "x = 1", {}, &qos);
    EXPECT_EQ(REDADynamicBufferManager_getCapacity(&unlimited.program()->type_support.buffer_manager), 34u);

    qolvtest::LogCapture log;
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_LOCAL;
    // 4 is below the 16-byte record, so the capacity is raised to the record size, not to the 34
    // bytes of a full sample.
    qos.deserialized_sample_min_buffer_size = 4;
    Compiled small(tc.get(), "x = 1", {}, &qos);
    DDSLog_g_instrumentationMask &= ~unsigned(DDS_LOG_LEVEL_LOCAL);
    EXPECT_EQ(REDADynamicBufferManager_getCapacity(&small.program()->type_support.buffer_manager), 16u);
    EXPECT_TRUE(log.contains("Buffer max size of 4 is too small; using 16"));

    qos.deserialization_support = 0;
    Compiled none(tc.get(), "x = 1", {}, &qos);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.program()->type_support.plugin, nullptr);
}

// A Node holds a sequence of Nodes, so the limit of 4 bounds one level but not the depth. A fixed
// large value is expected instead of a computed sum.
TEST(SqlTypeSupport, RecursiveTypesHaveNoBoundOnTheirSize) {
    Tc node = qolvtest::structTc("Node", {{"v", &DDS_g_tc_long}});
    Tc children = qolvtest::sequenceTc(node.get(), 4);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member(node.get(), "children", DDS_TYPECODE_MEMBER_ID_INVALID, children.get(),
                            DDS_TYPECODE_MEMBER_REQUIRED, &ex);
    DDS_TypeCode **member = DDS_TypeCode_member_type_reference(node.get(), 1, &ex);
    DDS_TypeCode **element = DDS_TypeCode_content_type_reference(*member, &ex);
    // The element in this slot is a separate type code that has only v. It is deleted before node
    // takes its place, since nothing would point to it afterwards, and the assignment closes the
    // cycle.
    DDS_TypeCodeFactory_delete_tc(qolvtest::tcf(), *element, &ex);
    *element = node.get();
    Compiled c(node.get(), "v = 1 AND children[2].v = 3");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.program()->type_support.max_total_size, 0x7FFFFBFFu);
}

// A struct with nothing in it gives null and a log message. A value type without members of its
// own is accepted when its base has some, so inherited members count.
TEST(SqlTypeSupport, TypesWithoutMembersAreRefused) {
    Tc empty = qolvtest::structTc("Empty", {});
    qolvtest::LogCapture log;
    DDS_SqlTypeSupportGlobalUnionMap *map = DDS_SqlTypeSupport_GlobalUnionMap_new();
    const DDS_UnsignedShort *align = SQL_DEFAULT_ALIGNMENT;
    EXPECT_EQ(DDS_SqlTypeSupport_create_dynamic_type(empty.get(), align, map, DDS_BOOLEAN_FALSE), nullptr);
    EXPECT_TRUE(log.contains("structure has no members"));
    Tc base = qolvtest::valueTc("Base", nullptr, {{"a", &DDS_g_tc_long}});
    Tc derived = qolvtest::valueTc("Derived", base.get(), {});
    DDS_SqlTypeSupport_DynamicType *t =
        DDS_SqlTypeSupport_create_dynamic_type(derived.get(), align, map, DDS_BOOLEAN_FALSE);
    EXPECT_NE(t, nullptr);
    if (t != nullptr) DDS_SqlTypeSupport_delete_dynamic_type(t);
    DDS_SqlTypeSupport_GlobalUnionMap_delete(map);
}

// The lookup is given no length; the leading {2, 0} agrees with the two entries behind it, where
// label 3 belongs to member 1 and label 5 to member 0. An unlisted label gives -1.
TEST(SqlTypeSupport, LabelsAreReadAtTheDiscriminatorsWidth) {
    DDS_SqlTypeSupport_DynamicTypeLabel table[] = {{2, 0}, {3, 1}, {5, 0}};
    EXPECT_EQ(DDS_SqlTypeSupport_DynamicType_get_label_index(table, 5), 0);
    EXPECT_EQ(DDS_SqlTypeSupport_DynamicType_get_label_index(table, 3), 1);
    EXPECT_EQ(DDS_SqlTypeSupport_DynamicType_get_label_index(table, 4), -1);
    // The low 32 bits of this value are 3, so a comparison cut to 32 bits would find member 1.
    // Getting -1 shows that the upper half counts.
    EXPECT_EQ(DDS_SqlTypeSupport_DynamicType_get_label_index(table, int64_t(1) << 32 | 3), -1);
    int64_t wide = int64_t(1) << 40;
    int64_t value = 0;
    EXPECT_TRUE(DDS_SqlTypeSupport_DynamicType_get_label(DDS_TK_LONGLONG, &wide, &value));
    EXPECT_EQ(value, wide);
    EXPECT_FALSE(DDS_SqlTypeSupport_DynamicType_get_label(DDS_TK_DOUBLE, &wide, &value));
}

TEST(SqlTypeSupport, ExpressionsNamingTheSameFieldsShareOneCopy) {
    Tc name = qolvtest::stringTc(16);
    Tc tc = qolvtest::structTc("Shared", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_long}, {"name", name.get()}});
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    DDS_UnsignedLong before = DDS_TypeCodeFactory_get_global_list_typecode_count(factory);
    {
        Compiled first(tc.get(), "x = 1 AND name = 'a'");
        Compiled second(tc.get(), "name > 'b' OR x = 3");
        Compiled other(tc.get(), "y = 1");
        Tc sameShape =
            qolvtest::structTc("Shared", {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_long}, {"name", name.get()}});
        Compiled third(sameShape.get(), "x = 2 AND name = 'c'");
        ASSERT_TRUE(first.ok() && second.ok() && other.ok() && third.ok());
        EXPECT_EQ(copyOf(first), copyOf(second));
        EXPECT_EQ(copyOf(first), copyOf(third));  // keyed by structure, not by address
        EXPECT_NE(copyOf(first), copyOf(other));
        // Four programs add two type codes: first, second and third share one copy, and other has
        // its own. The count falls back after the block only if the last user releases a copy.
        EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_typecode_count(factory), before + 2);
    }
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_typecode_count(factory), before);
}

// The spelling in the expression decides which of two type codes the sample information gets.
// Comparing addresses works because the wrapping type refers to the shared type code itself, not
// to a copy.
TEST(SqlTypeSupport, ShortInformationNamesChooseTheShortType) {
    Tc tc = qolvtest::structTc("Row", {{"x", &DDS_g_tc_long}});
    Compiled shortNames(tc.get(), "@py = 1");
    Compiled longNames(tc.get(), "@priority = 1");
    ASSERT_TRUE(shortNames.ok() && longNames.ok());
    EXPECT_EQ(shortNames.program()->type_support.filter_sample_type_code->members[1].type,
              DDS_FilterSampleInfo_get_typecode_w_short_names());
    EXPECT_EQ(longNames.program()->type_support.filter_sample_type_code->members[1].type,
              DDS_FilterSampleInfo_get_typecode());
    EXPECT_TRUE(DDS_SqlFilter_shortNamesFilterExpression("@si.wg.v = &hex(0)"));
    // Here @py stands inside a quoted constant and must not count as a name.
    EXPECT_FALSE(DDS_SqlFilter_shortNamesFilterExpression("x = '@py' AND @priority = 1"));
    EXPECT_FALSE(DDS_SqlFilter_shortNamesFilterExpression(nullptr));
}

TEST(SqlTypeSupport, MemberHashIgnoresOrderAndIndexes) {
    DDS_Octet a[16];
    DDS_Octet b[16];
    DDS_Octet c[16];
    DDS_Long count = 0;
    char *names = nullptr;
    ASSERT_TRUE(DDS_SqlFilter_getFilterExpressionMemberHash(a, &count, &names, "b.c[2] = 1 AND a = 2 OR a > 3"));
    EXPECT_EQ(count, 2);
    // Repeated names count once, indexes are dropped and the names are sorted. Each ends with a
    // zero byte, so a and b.c take 2 + 4 = 6 bytes; the explicit length keeps the comparison from
    // stopping after the a.
    EXPECT_EQ(std::string(names, 6), std::string("a\0b.c\0", 6));
    DDS_String_free(names);
    ASSERT_TRUE(DDS_SqlFilter_getFilterExpressionMemberHash(b, nullptr, nullptr, "a = 5 OR b.c[7] = 1"));
    ASSERT_TRUE(DDS_SqlFilter_getFilterExpressionMemberHash(c, nullptr, nullptr, "a = 5 OR b.d = 1"));
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
    EXPECT_NE(std::memcmp(a, c, 16), 0);
    // The refused expression comes after the comparisons because a is passed as the output again.
    EXPECT_FALSE(DDS_SqlFilter_getFilterExpressionMemberHash(a, nullptr, nullptr, "a = 1 ; b = 2"));
}

}  // namespace
