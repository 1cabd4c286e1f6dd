// The factory's caches of shared type codes and interpreter programs, the
// legacy CDR computations and the serialized sample sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typecode_cache.h"
#include "dds_c/dds_c_typecode_support.h"
#include "test_support.h"
#include "type_builders.h"

namespace {

using qolvtest::tcf;

void deleteTc(DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex;
    DDS_TypeCodeFactory_delete_tc(tcf(), tc, &ex);
}

// Starts from an empty struct and appends the members with ids 0, 1, 2 and so on, checking that
// add_member returns the id just given. The caller owns the result and releases it with deleteTc.
DDS_TypeCode *structOf(const char *name, DDS_ExtensibilityKind ext,
                       std::initializer_list<std::pair<const char *, const DDS_TypeCode *>> members,
                       bool firstIsKey = false) {
    DDS_ExceptionCode_t ex;
    DDS_TypeCode *tc = DDS_TypeCodeFactory_create_struct_tc_arrayI(tcf(), name, ext, nullptr, 0, &ex);
    EXPECT_NE(tc, nullptr);
    DDS_Long id = 0;
    for (const auto &m : members) {
        // Flag 1 makes a member a key and 2 leaves it a plain one. With firstIsKey set, id 0 gets
        // 1 and id 1 gets 2.
        DDS_Octet flags = (firstIsKey && id == 0) ? 1 : 2;
        EXPECT_EQ(DDS_TypeCode_add_member(tc, m.first, id, m.second, flags, &ex), id);
        ++id;
    }
    return tc;
}

TEST(TypeCodeCache, EqualStructsShareOneEntry) {
    ASSERT_NE(tcf(), nullptr);
    DDS_TypeCode *a = structOf("Point", DDS_EXTENSIBILITY_FINAL, {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_long}});
    DDS_TypeCode *b = structOf("Point", DDS_EXTENSIBILITY_FINAL, {{"x", &DDS_g_tc_long}, {"y", &DDS_g_tc_long}});
    DDS_TypeCode *c = structOf("Point", DDS_EXTENSIBILITY_FINAL, {{"x", &DDS_g_tc_long}});
    // Counts are taken relative to this starting value, because the factory's lists are shared and
    // may already hold entries.
    DDS_UnsignedLong before = DDS_TypeCodeFactory_get_global_list_typecode_count(tcf());
    // Starts as true so that the false expected below must have been written by the call.
    DDS_Boolean existed = DDS_BOOLEAN_TRUE;
    auto *ea = DDS_TypeCodeFactory_assert_tc_in_global_list(tcf(), &existed, 7, 0, nullptr, a, nullptr, nullptr);
    ASSERT_NE(ea, nullptr);
    EXPECT_FALSE(existed);
    auto *eb = DDS_TypeCodeFactory_assert_tc_in_global_list(tcf(), &existed, 7, 0, nullptr, b, nullptr, nullptr);
    EXPECT_TRUE(existed);
    EXPECT_EQ(ea, eb);
    // Each assert takes one reference, so two asserts on the shared entry call for two removals
    // later.
    EXPECT_EQ(ea->refCount, 2u);
    EXPECT_NE(ea->typeCode, a);  // the cache holds its own copy
    auto *ec = DDS_TypeCodeFactory_assert_tc_in_global_list(tcf(), &existed, 7, 0, nullptr, c, nullptr, nullptr);
    EXPECT_NE(ec, ea);
    // Another category or level is another entry.
    auto *ed = DDS_TypeCodeFactory_assert_tc_in_global_list(tcf(), nullptr, 8, 0, nullptr, a, nullptr, nullptr);
    EXPECT_NE(ed, ea);
    // Four asserts made three entries, since a and b share the first one.
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_typecode_count(tcf()), before + 3);

    // Programs made for the cached type go with its last reference.
    DDS_UnsignedLong programsBefore = DDS_TypeCodeFactory_get_global_list_program_count(tcf());
    // The programs are asked for with the cached copy, not with a. That ties them to the entry,
    // whose removal takes them along.
    auto *p = DDS_TypeCodeFactory_assert_programs_in_global_list(tcf(), ea->typeCode, nullptr, 0x7F);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_program_count(tcf()), programsBefore + 1);
    // eb is the same entry as ea, so this drops the count from 2 to 1 and both the type and its
    // programs stay.
    DDS_TypeCodeFactory_remove_tc_from_global_list(tcf(), eb);
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_program_count(tcf()), programsBefore + 1);
    // The last reference goes here, and the programs disappear without a removal of their own.
    DDS_TypeCodeFactory_remove_tc_from_global_list(tcf(), ea);
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_program_count(tcf()), programsBefore);
    DDS_TypeCodeFactory_remove_tc_from_global_list(tcf(), ea);  // no longer cached: ignored
    DDS_TypeCodeFactory_remove_tc_from_global_list(tcf(), ec);
    DDS_TypeCodeFactory_remove_tc_from_global_list(tcf(), ed);
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_typecode_count(tcf()), before);
    // The cache worked on copies, so the originals still belong to the test.
    deleteTc(a);
    deleteTc(b);
    deleteTc(c);
}

// Types A and B differ in name and member, yet share an entry because the supplied key is the
// same. Entries are matched by that key and not by comparing the types, so a caller must not reuse
// a key for different types.
TEST(TypeCodeCache, CallerKeyIsUsedAsGiven) {
    DDS_TypeCode *a = structOf("A", DDS_EXTENSIBILITY_FINAL, {{"x", &DDS_g_tc_long}});
    DDS_TypeCode *b = structOf("B", DDS_EXTENSIBILITY_FINAL, {{"y", &DDS_g_tc_double}});
    DDS_TypeCodeFactoryTypeCodeKey key{{1, 2, 3}, 3, 0};
    auto *ea = DDS_TypeCodeFactory_assert_tc_in_global_list(tcf(), nullptr, 8, 0, &key, a, nullptr, nullptr);
    auto *eb = DDS_TypeCodeFactory_assert_tc_in_global_list(tcf(), nullptr, 8, 0, &key, b, nullptr, nullptr);
    ASSERT_NE(ea, nullptr);
    EXPECT_EQ(ea, eb);
    // Zero initialization keeps the fields and octets that are not set below equal on both sides,
    // so only the intended difference decides the comparison.
    DDS_TypeCodeFactoryTypeCodeData x{}, y{};
    x.category = y.category = 8;
    x.keyLength = y.keyLength = 2;
    x.key[1] = 1;
    y.key[1] = 2;
    EXPECT_LT(DDS_TypeCodeFactoryTypeCodeData_compare(&x, &y), 0);
    y.keyLength = 1;  // length decides before the octets
    // x still has the smaller octet, 1 against 2, but its length of 2 against 1 now makes it the
    // greater.
    EXPECT_GT(DDS_TypeCodeFactoryTypeCodeData_compare(&x, &y), 0);
    // ea and eb are one entry holding two references, hence the two removals.
    DDS_TypeCodeFactory_remove_tc_from_global_list(tcf(), ea);
    DDS_TypeCodeFactory_remove_tc_from_global_list(tcf(), eb);
    deleteTc(a);
    deleteTc(b);
}

TEST(ProgramsCache, SharedByTypeCodeAndReleasedWithLastUser) {
    DDS_TypeCode *t =
        structOf("T", DDS_EXTENSIBILITY_FINAL,
                 {{"x", &DDS_g_tc_long}, {"s", DDS_TypeCodeFactory_get_primitive_tc(tcf(), DDS_TK_SHORT)}});
    DDS_UnsignedLong before = DDS_TypeCodeFactory_get_global_list_program_count(tcf());
    // The two masks have no bit in common, so the second request needs programs that the first did
    // not make. The set ends up with kinds 0x19B.
    auto *p1 = DDS_TypeCodeFactory_assert_programs_in_global_list(tcf(), t, nullptr, 0x1B);
    auto *p2 = DDS_TypeCodeFactory_assert_programs_in_global_list(tcf(), t, nullptr, 0x180);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(p1->refCount, 2u);
    EXPECT_EQ(p1->programs.kinds, 0x1Bu | 0x180u);  // extended, not rebuilt
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_program_count(tcf()), before + 1);
    // A bound set for a member type joins the group.
    auto *bound = DDS_TypeCodeFactory_assert_bound_programs_in_global_list(tcf(), &DDS_g_tc_long, p1);
    ASSERT_NE(bound, nullptr);
    // The group is identified by the caller's own pointer t, unlike the type code cache, which
    // copies. So t must outlive its programs and is deleted last.
    EXPECT_EQ(bound->programs.groupTypeCode, t);
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_program_count(tcf()), before + 2);
    // Another property is another set.
    ZUVXCdrInterpreterProgramsGenerationProperty other = DDS_TYPE_PLUGIN_PROGRAM_PROPERTY_DEFAULT;
    other.flags[5] = 0;
    // The same type and kinds are requested as for p1. Only the property differs, which is enough
    // to keep p3 separate and outside the group of p1.
    auto *p3 = DDS_TypeCodeFactory_assert_programs_in_global_list(tcf(), t, &other, 0x1B);
    EXPECT_NE(p3, p1);
    // p1 was asserted twice, so this leaves one reference, and the three sets (p1, bound and p3)
    // remain.
    DDS_TypeCodeFactory_remove_programs_from_global_list(tcf(), p1);
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_program_count(tcf()), before + 3);
    // The last user of the top-level set removes its group, bound set included.
    DDS_TypeCodeFactory_remove_programs_from_global_list(tcf(), p1);
    // The one set left is p3, which did not belong to the group.
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_program_count(tcf()), before + 1);
    DDS_TypeCodeFactory_remove_programs_from_global_list(tcf(), bound);  // already gone: ignored
    // Held across several calls with the lock taken by the caller.
    ASSERT_TRUE(DDS_TypeCodeFactory_lock(tcf()));
    auto *p4 = DDS_TypeCodeFactory_assert_programs_in_global_list_w_lock(tcf(), t, nullptr, 0x7F, DDS_BOOLEAN_TRUE);
    EXPECT_NE(p4, nullptr);
    DDS_TypeCodeFactory_remove_programs_from_global_list_w_lock(tcf(), p4, DDS_BOOLEAN_TRUE);
    ASSERT_TRUE(DDS_TypeCodeFactory_unlock(tcf()));
    // p3 was not released by its own call. This drops whatever is still cached for t, which has to
    // happen before t is deleted.
    DDS_TypeCodeFactory_finalize_type_code_programs_from_global_list(tcf(), t);
    EXPECT_EQ(DDS_TypeCodeFactory_get_global_list_program_count(tcf()), before);
    deleteTc(t);
}

TEST(LegacySizes, ExamplesHold) {
    DDS_ExceptionCode_t ex;
    // 7 is the 4 octets of the long after at most 3 octets of alignment padding.
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_max_size(&DDS_g_tc_long, 0, 1, 1), 7u);
    DDS_TypeCode *s10 = DDS_TypeCodeFactory_create_string_tc(tcf(), 10, &ex);
    DDS_TypeCode *w10 = DDS_TypeCodeFactory_create_wstring_tc(tcf(), 10, &ex);
    DDS_TypeCode *seq3 = DDS_TypeCodeFactory_create_sequence_tc(tcf(), 3, &DDS_g_tc_double, &ex);
    DDS_TypeCode *unb = DDS_TypeCodeFactory_create_sequence_tc(tcf(), 0x7FFFFFFF, &DDS_g_tc_double, &ex);
    // A length of 4 octets plus 10 characters and a terminator gives 15. The wide string spends 4
    // octets on each of its 11 characters: 4 + 44 = 48.
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_max_size(s10, 0, 1, 0), 15u);
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_max_size(w10, 0, 1, 0), 48u);
    // Length 4, padding 4 to align the doubles, then 3 * 8 = 24, together 32. The minimum below is
    // an empty sequence, which is just its length.
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_max_size(seq3, 0, 1, 0), 32u);
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_min_size(seq3, 1, 0, 1, 1), 4u);
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_max_size(&DDS_g_tc_long, 1, 4, 0), 0u);
    // Saturates instead of wrapping.
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_max_size(unb, 1, 1, 0), 0x7FFFFBFFu);
    DDS_TypeCode *mut = structOf("M", DDS_EXTENSIBILITY_MUTABLE, {{"x", &DDS_g_tc_long}});
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_max_size(mut, 0, 1, 0), 28u);
    EXPECT_EQ(DDS_TypeCode_get_alignment(mut), 4u);
    // A sequence starts with its 4-octet length, so it aligns to 4 even though its doubles need
    // more.
    EXPECT_EQ(DDS_TypeCode_get_alignment(seq3), 4u);
    // 0x3F00 is the last member id that a long can carry in the short header. The next one needs
    // the extended header.
    EXPECT_TRUE(DDS_TypeCode_member_require_extended_header(DDS_TK_LONG, 0x3F01));
    EXPECT_FALSE(DDS_TypeCode_member_require_extended_header(DDS_TK_LONG, 0x3F00));
    EXPECT_TRUE(DDS_TypeCode_has_mutable_aggregation_type(mut, &ex));
    // outer is final itself, so a true answer here comes from descending into its member.
    DDS_TypeCode *outer = structOf("O", DDS_EXTENSIBILITY_FINAL, {{"m", mut}});
    EXPECT_TRUE(DDS_TypeCode_has_mutable_aggregation_type(outer, &ex));
    EXPECT_FALSE(DDS_TypeCode_has_mutable_aggregation_type(seq3, &ex));
    DDS_TypeCode *keyed =
        structOf("K", DDS_EXTENSIBILITY_FINAL, {{"k", &DDS_g_tc_long}, {"v", &DDS_g_tc_double}}, true);
    EXPECT_TRUE(DDS_TypeCode_is_type_keyed(keyed));
    EXPECT_FALSE(DDS_TypeCode_is_type_keyed(outer));
    DDS_TypeCode *alias = DDS_TypeCodeFactory_create_alias_tc(tcf(), "KA", keyed, DDS_BOOLEAN_FALSE, &ex);
    EXPECT_TRUE(DDS_TypeCode_is_type_keyed(alias));
    // Only k, a 4-octet long, is part of the key. The double v adds nothing.
    EXPECT_EQ(DDS_TypeCode_get_type_serialized_key_max_size(keyed, 1, 0), 4u);
    for (DDS_TypeCode *tc : {s10, w10, seq3, unb, outer, mut, alias, keyed}) deleteTc(tc);
}

// A node holds a sequence of nodes, so nesting has no finite maximum. Both size computations must
// notice the cycle, stop, and return the same limit as for an unbounded sequence.
TEST(LegacySizes, RecursiveTypeSaturates) {
    DDS_ExceptionCode_t ex;
    DDS_TypeCode *node =
        DDS_TypeCodeFactory_create_struct_tc_arrayI(tcf(), "Node", DDS_EXTENSIBILITY_FINAL, nullptr, 0, &ex);
    DDS_TypeCode_add_member(node, "v", 0, &DDS_g_tc_long, 2, &ex);
    DDS_TypeCode *seq = DDS_TypeCodeFactory_create_sequence_tc(tcf(), 4, &DDS_g_tc_long, &ex);
    // The sequence is created over long and then redirected by hand, so that its content is this
    // very node and the cycle is real.
    seq->content_type = node;
    char *name = nullptr;
    ASSERT_TRUE(ZUVOsapiHeap_allocateString(&name, 8));
    std::strcpy(name, "children");
    // After this call the test frees neither name nor seq, only node.
    DDS_TypeCode_add_member_exI(node, name, 1, seq, 2, 1, 0, -1, DDS_BOOLEAN_FALSE, &ex);
    EXPECT_EQ(DDS_TypeCodeSupport_get_type_serialized_max_size(node, 0, 1, 0), 0x7FFFFBFFu);
    EXPECT_EQ(DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(node, 1, 1, 0), 0x7FFFFBFFu);
    deleteTc(node);
}

TEST(SampleSizes, ThroughTheInterpreter) {
    DDS_ExceptionCode_t ex;
    EXPECT_EQ(DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(&DDS_g_tc_long, 1, 1, 0), 4u);
    EXPECT_EQ(DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(&DDS_g_tc_long, 1, 7, 0), 4u);
    DDS_TypeCode *s10 = DDS_TypeCodeFactory_create_string_tc(tcf(), 10, &ex);
    EXPECT_EQ(DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(s10, 0, 1, 0), 15u);
    DDS_TypeCode *unb = DDS_TypeCodeFactory_create_sequence_tc(tcf(), 0x7FFFFFFF, &DDS_g_tc_octet, &ex);
    // With one octet per element the size would be 0x7FFFFFFF + 4 = 0x80000003. That still fits in
    // 32 unsigned bits, yet it is above the limit and is cut down to it.
    EXPECT_EQ(DDS_TypeCode_get_cdr_serialized_sample_max_sizeI(unb, 1, 1, 0), 0x7FFFFBFFu);

    DDS_TypeCode *t = structOf("T", DDS_EXTENSIBILITY_FINAL, {{"a", &DDS_g_tc_octet}, {"b", &DDS_g_tc_double}});
    // XCDR: header 4, octet, pad 7, double; XCDR2: pad 3.
    EXPECT_EQ(DDS_TypeCode_cdr_serialized_sample_max_size(t, 0, &ex), 20u);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    EXPECT_EQ(DDS_TypeCode_cdr_serialized_sample_max_size(t, 2, &ex), 16u);
    // With no mask set on the type, -1 leaves the choice to the function, which gives the XCDR
    // size of 20 and not the 16 of XCDR2.
    EXPECT_EQ(DDS_TypeCode_cdr_serialized_sample_max_size(t, -1, &ex), 20u);
    // An octet and a double have fixed sizes, so the minimum equals the maximum.
    EXPECT_EQ(DDS_TypeCode_cdr_serialized_sample_min_size(t, 0, &ex), 20u);
    EXPECT_GE(DDS_TypeCode_get_cdr_serialized_sample_max_size_all_representationI(t, 1), 20u);
    {
        qolvtest::LogCapture log;
        // Representation 1 has no size computation: 0 is returned with BAD_PARAM.
        EXPECT_EQ(DDS_TypeCode_cdr_serialized_sample_max_size(t, 1, &ex), 0u);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        DDS_TypeCode *e =
            DDS_TypeCodeFactory_create_enum_tc_arrayI(tcf(), "E", DDS_EXTENSIBILITY_FINAL, nullptr, 0, &ex);
        // An enum is refused as a top-level sample type, so callers must read the exception code
        // to tell this 0 from a size.
        EXPECT_EQ(DDS_TypeCode_cdr_serialized_sample_max_size(e, 0, &ex), 0u);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);
        deleteTc(e);
    }
    // Bit n of the mask allows representation n. 4 is 1 << 2, so -1 now settles on XCDR2 and its
    // 16 octets.
    t->annotations.allowed_data_representation_mask = 4;
    EXPECT_EQ(DDS_TypeCode_cdr_serialized_sample_max_size(t, -1, &ex), 16u);
    // 2 is 1 << 1 and allows only representation 1, which was refused above, so -1 finds nothing
    // to use.
    t->annotations.allowed_data_representation_mask = 2;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_TypeCode_cdr_serialized_sample_max_size(t, -1, &ex), 0u);
        EXPECT_TRUE(log.contains("mismatch between allowed and requested representations"));
    }
    for (DDS_TypeCode *tc : {s10, unb, t}) deleteTc(tc);
}

}  // namespace
