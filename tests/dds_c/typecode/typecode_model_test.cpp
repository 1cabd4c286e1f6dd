// Creating type codes, adding members with their rules, accessors, the
// member index and member lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_interpreter.h"
#include "test_support.h"
#include "type_builders.h"

namespace {

using qolvtest::statelessTcf;

// Lets a unique_ptr release a type code through the factory, which also frees its members, names
// and index. unique_ptr does not call it for null, so a failed creation held in a TcPtr is
// harmless.
struct TcDeleter {
    void operator()(DDS_TypeCode *tc) const { DDS_TypeCodeFactory_delete_tc(statelessTcf(), tc, nullptr); }
};
using TcPtr = std::unique_ptr<DDS_TypeCode, TcDeleter>;

// Creates a struct without members for tests that add their own. The result owns the type, and a
// failed creation is recorded as a test failure here.
TcPtr makeStruct(const char *name, DDS_ExtensibilityKind ext = DDS_EXTENSIBILITY_EXTENSIBLE) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr tc(DDS_TypeCodeFactory_create_struct_tc_arrayI(statelessTcf(), name, ext, nullptr, 0, &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    return tc;
}

TEST(TypeCodeKinds, PrimitiveAndCdrTypeTables) {
    EXPECT_TRUE(DDS_TCKind_is_primitive(DDS_TK_ENUM));
    EXPECT_TRUE(DDS_TCKind_is_primitive(DDS_TK_WCHAR));
    // Strings, structs, the null kind and a number that is no kind at all are not primitive, while
    // an enum counts as one above. An unknown value must therefore give false and not index past a
    // table.
    for (DDS_TCKind k : {DDS_TK_WSTRING, DDS_TK_STRING, DDS_TK_NULL, DDS_TK_STRUCT, static_cast<DDS_TCKind>(99)}) {
        EXPECT_FALSE(DDS_TCKind_is_primitive(k)) << k;
    }
    EXPECT_EQ(DDS_TCKind_to_cdr_primitive_type(DDS_TK_CHAR), 0);
    EXPECT_EQ(DDS_TCKind_to_cdr_primitive_type(DDS_TK_WCHAR), 1);
    EXPECT_EQ(DDS_TCKind_to_cdr_primitive_type(DDS_TK_ENUM), 13);
    // 0xFFFF is the answer for kinds that have no CDR primitive type. It cannot be mistaken for
    // one of the small numbers above.
    EXPECT_EQ(DDS_TCKind_to_cdr_primitive_type(DDS_TK_STRING), 0xFFFF);
}

TEST(TypeCodeFlags, ExtensibilityAndAnnotationFlags) {
    // Declared ahead of the owning pointers so that it is destroyed after them, when the types
    // they hold have already been deleted. The same order matters in the other tests of this file.
    qolvtest::HeapCheck heap;
    TcPtr s = makeStruct("S", DDS_EXTENSIBILITY_FINAL);
    EXPECT_EQ(DDS_TypeCode_extensibility_kind(s.get(), nullptr), DDS_EXTENSIBILITY_FINAL);
    DDS_TypeCode_set_extensibility_kindI(s.get(), DDS_EXTENSIBILITY_MUTABLE);
    // Extensibility is kept as bits in the kind word. Setting a new value must first clear the old
    // bits, or the type would be marked final and mutable at once.
    EXPECT_EQ(s->kind & ZUV_CDR_TYPECODE_FLAG_FINAL, 0u);
    EXPECT_EQ(DDS_TypeCode_extensibility_kind(s.get(), nullptr), DDS_EXTENSIBILITY_MUTABLE);
    DDS_TypeCode_set_extensibility_kindI(s.get(), DDS_EXTENSIBILITY_EXTENSIBLE);
    // Extensible is the state with no bit set, so going back to it must leave the whole mask at
    // zero.
    EXPECT_EQ(s->kind & ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK, 0u);

    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // For null input the accessors return a usable default, here extensible and below the mask 5,
    // so only the exception code shows that something was wrong.
    EXPECT_EQ(DDS_TypeCode_extensibility_kind(nullptr, &ex), DDS_EXTENSIBILITY_EXTENSIBLE);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_EQ(DDS_TypeCode_data_representation_mask(nullptr, &ex), 5u);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);

    // The flag is set directly in the kind word to get a source type for the copy below. Only the
    // flat-data bit is set, so the shared-memory query must stay false.
    s->kind |= ZUV_CDR_TYPECODE_FLAG_FLAT_DATA;
    EXPECT_TRUE(DDS_TypeCode_is_flat_data_language_binding(s.get(), &ex));
    EXPECT_FALSE(DDS_TypeCode_is_shmem_ref_transfer_mode(s.get(), &ex));
    TcPtr d = makeStruct("D");
    // The destination comes first. The call returns its result code directly, without an out
    // parameter.
    EXPECT_EQ(DDS_TypeCode_copyAnnotationFlags(d.get(), s.get()), DDS_EXCEPTION_CODE_OK);
    EXPECT_TRUE(DDS_TypeCode_is_flat_data_language_binding(d.get(), nullptr));
    EXPECT_EQ(DDS_TypeCode_copyAnnotationFlags(d.get(), nullptr), DDS_EXCEPTION_CODE_BAD_TYPECODE);

    // Native encapsulation: XCDR 1, XCDR2 7 and AUTO by the mask.
    EXPECT_EQ(DDS_TypeCode_get_native_encapsulation(s.get(), 0), 1);
    EXPECT_EQ(DDS_TypeCode_get_native_encapsulation(s.get(), 2), 7);
    EXPECT_EQ(DDS_TypeCode_get_native_encapsulation(s.get(), -1), 1);
    EXPECT_EQ(DDS_TypeCode_get_native_encapsulation(nullptr, 0), 0xFFFF);
    // With only XCDR2 allowed, the automatic choice changes from 1 to 7, and asking explicitly for
    // representation 0 is refused with 0xFFFF, although the same request gave 1 before.
    s->annotations.allowed_data_representation_mask = ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT;
    EXPECT_EQ(DDS_TypeCode_get_native_encapsulation(s.get(), -1), 7);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_TypeCode_get_native_encapsulation(s.get(), 0), 0xFFFF);
    EXPECT_EQ(DDS_TypeCode_get_native_encapsulation(s.get(), 1), 0xFFFF);
}

// Goes through the id and name rules of a struct one refusal at a time. Each refused add must
// leave the member count as it was, so that the index returned by the next successful one is still
// the expected one.
TEST(TypeCodeAddMember, StructIdLimitSentinelsAndDuplicates) {
    qolvtest::HeapCheck heap;
    TcPtr s = makeStruct("S");
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // 0x0FFFC000 is the first explicit id that is refused; 0x0FFFBFFF, one below it, is accepted
    // further down.
    EXPECT_EQ(DDS_TypeCode_add_member(s.get(), "a", 0x0FFFC000, &DDS_g_tc_long, DDS_TYPECODE_MEMBER_REQUIRED, &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    EXPECT_EQ(DDS_TypeCode_member_count(s.get(), nullptr), 0u);
    EXPECT_EQ(DDS_TypeCode_add_member(s.get(), "a", 0x0FFFBFFF, &DDS_g_tc_long, DDS_TYPECODE_MEMBER_REQUIRED, &ex), 0);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    // Id 3 is free, so the repeated name is the only possible reason for the refusal.
    EXPECT_EQ(DDS_TypeCode_add_member(s.get(), "a", 3, &DDS_g_tc_long, DDS_TYPECODE_MEMBER_KEY, &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_NAME);
    EXPECT_EQ(DDS_TypeCode_member_count(s.get(), nullptr), 1u);
    // A taken id, then the sentinel (last id + 1).
    EXPECT_EQ(DDS_TypeCode_add_member(s.get(), "b", 0x0FFFBFFF, &DDS_g_tc_long, 2, &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    // The invalid id asks the type to number the member itself: last id 0x0FFFBFFF plus 1 gives
    // 0x0FFFC000. The limit on explicit ids does not apply to an id derived this way, since the
    // same value was refused above.
    EXPECT_EQ(DDS_TypeCode_add_member(s.get(), "b", DDS_TYPECODE_MEMBER_ID_INVALID, &DDS_g_tc_double, 2, &ex), 1);
    EXPECT_EQ(DDS_TypeCode_member_id(s.get(), 1, &ex), 0x0FFFC000);
    EXPECT_EQ(DDS_TypeCode_member_type(s.get(), 1, &ex), &DDS_g_tc_double);  // built-ins are shared

    // Visibility is public for structs, with a warning.
    qolvtest::LogCapture log;
    // The mask is process-wide, so it is saved, widened to let warnings through for this one call,
    // and put back at once to keep later tests unaffected.
    const unsigned int savedMask = DDSLog_g_instrumentationMask;
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
    EXPECT_EQ(DDS_TypeCode_add_member_ex(s.get(), "c", 7, &DDS_g_tc_long, 2, DDS_PRIVATE_MEMBER, 0, -1, &ex), 2);
    DDSLog_g_instrumentationMask = savedMask;
    EXPECT_TRUE(log.contains("ignoring non-public visibility"));
    EXPECT_EQ(DDS_TypeCode_member_visibility(s.get(), 2, &ex), DDS_PUBLIC_MEMBER);
    // Lookups through the index.
    EXPECT_EQ(DDS_TypeCode_find_member_by_name(s.get(), "c", &ex), 2);
    EXPECT_EQ(DDS_TypeCode_find_member_by_id(s.get(), 7, &ex), 2);
    EXPECT_EQ(DDS_TypeCode_find_member_by_name(s.get(), "C", &ex), -1);
    // The next id follows the last member and not the largest id: the last member has 7, giving 8,
    // although member 1 holds 0x0FFFC000.
    EXPECT_EQ(DDS_TypeCode_get_next_member_id(s.get(), &ex), 8);
}

// The id after the largest one below the invalid id does not exist: asking
// for it, or appending a member that needs it, is refused.
TEST(TypeCodeAddMember, NoIdAfterTheLargest) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr s = makeStruct("S");
    ASSERT_EQ(DDS_TypeCode_add_member(s.get(), "a", 5, &DDS_g_tc_long, DDS_TYPECODE_MEMBER_REQUIRED, &ex), 0);
    // Both ends of the problem are covered. 0x7FFFFFFE + 1 is 0x7FFFFFFF, the invalid id itself,
    // and 0x7FFFFFFF + 1 would overflow a signed 32-bit value.
    for (DDS_Long last : {0x7FFFFFFE, 0x7FFFFFFF}) {
        s->members[0].id = last;  // as a type read from elsewhere may carry
        // The failure is reported twice, by the returned marker and by the code. The marker must
        // not be stored as a member's id.
        EXPECT_EQ(DDS_TypeCode_get_next_member_id(s.get(), &ex), ZUV_CDR_MEMBER_ID_AUTO);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        EXPECT_EQ(DDS_TypeCode_add_member(s.get(), "b", DDS_TYPECODE_MEMBER_ID_INVALID, &DDS_g_tc_long,
                                          DDS_TYPECODE_MEMBER_REQUIRED, &ex),
                  -1);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
        EXPECT_EQ(DDS_TypeCode_member_count(s.get(), nullptr), 1u);
    }

    TcPtr u(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                       &DDS_g_tc_long, -1, nullptr, 0, &ex));
    DDS_Long one[] = {1}, two[] = {2};
    // An explicit id this large is accepted for a union member, although a struct refuses anything
    // from 0x0FFFC000 upwards.
    ASSERT_EQ(DDS_TypeCode_add_member_to_union_labelsI(u.get(), "a", 0x7FFFFFFE, one, 1, &DDS_g_tc_short, 0,
                                                       DDS_BOOLEAN_TRUE, &ex),
              0);
    EXPECT_EQ(DDS_TypeCode_add_member_to_union_labelsI(u.get(), "b", DDS_TYPECODE_MEMBER_ID_INVALID, two, 1,
                                                       &DDS_g_tc_short, 0, DDS_BOOLEAN_TRUE, &ex),
              -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    // Here 3 is a label, not an id. On a union this call always numbers the member itself, so it
    // needs the same missing id after 0x7FFFFFFE and fails too.
    EXPECT_EQ(DDS_TypeCode_add_member(u.get(), "c", 3, &DDS_g_tc_long, 0, &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    EXPECT_EQ(DDS_TypeCode_member_count(u.get(), nullptr), 1u);
}

// A type taken over without a copy may not be one the new member's value
// must hold again: such a type has no finite value.
TEST(TypeCodeAddMember, MembersThatMustHoldTheirOwnTypeAreRefused) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr a = makeStruct("A");
    TcPtr derived(
        DDS_TypeCodeFactory_create_value_tc_arrayI(statelessTcf(), "D", DDS_VM_NONE, a.get(), nullptr, 0, &ex));
    ASSERT_NE(derived, nullptr);
    // D's base is its own record, and the last row below adds D to it. D would then contain its
    // base, and its base would contain D.
    DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(derived.get(), &ex);
    ASSERT_NE(base, nullptr);
    qolvtest::LogCapture log;
    // One attempt per row to hand over, without a copy, a type that leads back to its new owner.
    // Marking the member as external does not help, because the pointed-to value must still exist;
    // in a sequence the cycle can end, as the sequence may be empty.
    struct Row {
        const char *what;
        DDS_TypeCode *tc;
        DDS_TypeCode *type;
        DDS_Octet flags;
        DDS_Boolean pointer;
    } rows[] = {
        {"struct A { A a; }", a.get(), a.get(), DDS_TYPECODE_MEMBER_REQUIRED, 0},
        {"struct A { @key A a; }", a.get(), a.get(), DDS_TYPECODE_MEMBER_KEY, 0},
        {"struct A { @external A a; }", a.get(), a.get(), DDS_TYPECODE_MEMBER_REQUIRED, 1},
        {"valuetype D : B, B { @external D d; }", base, derived.get(), DDS_TYPECODE_MEMBER_REQUIRED, 1},
    };
    for (const Row &r : rows) {
        // The name is on the heap because a successful hand-over would take it. After a refusal it
        // still belongs to the caller, which is why it is freed at the end of each pass.
        char *name = DDS_String_dup("m");
        EXPECT_EQ(
            DDS_TypeCode_add_member_exI(r.tc, name, DDS_TYPECODE_MEMBER_ID_INVALID, r.type, r.flags, DDS_PUBLIC_MEMBER,
                                        r.pointer, DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_FALSE, &ex),
            -1)
            << r.what;
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM) << r.what;
        // The check for a cycle has to come before anything is appended, otherwise the refused
        // type would already be part of its owner and a later delete would reach it from both
        // sides.
        EXPECT_EQ(DDS_TypeCode_member_count(r.tc, nullptr), 0u) << r.what;
        DDS_String_free(name);
    }
    EXPECT_TRUE(log.contains("member type that must hold the type itself"));
    // A copy holds a snapshot of the type, not the type itself.
    EXPECT_EQ(DDS_TypeCode_add_member(a.get(), "copy", DDS_TYPECODE_MEMBER_ID_INVALID, a.get(),
                                      DDS_TYPECODE_MEMBER_REQUIRED, &ex),
              0);
}

TEST(TypeCodeAddMember, UnionLabelsMustFitTheDiscriminator) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    qolvtest::LogCapture log;
    // The discriminator is an octet, so the labels it can hold are 0 to 255. The attempts below
    // use 300, -1 and the upper limit itself.
    TcPtr u(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                       &DDS_g_tc_octet, -1, nullptr, 0, &ex));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(DDS_TypeCode_add_member(u.get(), "a", 300, &DDS_g_tc_long, 0, &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    // The first label fits and the second does not. One unusable label refuses the whole member;
    // the good label is not kept.
    DDS_Long labels[] = {1, -1};
    EXPECT_EQ(DDS_TypeCode_add_member_to_union_labelsI(u.get(), "b", DDS_TYPECODE_MEMBER_ID_INVALID, labels, 2,
                                                       &DDS_g_tc_long, 0, DDS_BOOLEAN_TRUE, &ex),
              -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    // 255 is the largest label an octet can hold. The result 0 also shows that the two refused
    // members left no gap.
    EXPECT_EQ(DDS_TypeCode_add_member(u.get(), "c", 255, &DDS_g_tc_long, 0, &ex), 0);
    EXPECT_EQ(DDS_TypeCode_member_count(u.get(), nullptr), 1u);
    EXPECT_TRUE(log.contains("label the discriminator cannot hold"));

    // The discriminator is looked at through its aliases, also at creation.
    TcPtr alias(
        DDS_TypeCodeFactory_create_alias_tc(statelessTcf(), "Small", &DDS_g_tc_boolean, DDS_BOOLEAN_FALSE, &ex));
    ASSERT_NE(alias, nullptr);
    // Behind the alias the discriminator is a boolean, so 2 cannot be a label and 1 can. Judged by
    // the alias kind alone, the check would not know the range.
    const DDS_Long two[] = {2}, one[] = {1};
    DDS_UnionMemberDesc bad{"x", DDS_BOOLEAN_FALSE, two, 1, &DDS_g_tc_long};
    EXPECT_EQ(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "V", DDS_EXTENSIBILITY_EXTENSIBLE, alias.get(),
                                                         -1, &bad, 1, &ex),
              nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    DDS_UnionMemberDesc good{"x", DDS_BOOLEAN_FALSE, one, 1, &DDS_g_tc_long};
    TcPtr v(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "V", DDS_EXTENSIBILITY_EXTENSIBLE, alias.get(),
                                                       -1, &good, 1, &ex));
    EXPECT_NE(v, nullptr);
}

TEST(TypeCodeAddMember, UnionRulesAndNumbering) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr u(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                       &DDS_g_tc_long, -1, nullptr, 0, &ex));
    ASSERT_NE(u, nullptr);
    // Member numbering in a union starts at 1. Id 0 counts as taken even without members, so an
    // explicit 0 is refused further down.
    EXPECT_EQ(DDS_TypeCode_get_next_member_id(u.get(), &ex), 1);
    EXPECT_TRUE(DDS_TypeCode_exist_member_id(u.get(), 0, &ex));
    // add_member on a union: `id` is the label, the member numbers itself.
    EXPECT_EQ(DDS_TypeCode_add_member(u.get(), "a", 10, &DDS_g_tc_long, 0, &ex), 0);
    EXPECT_EQ(DDS_TypeCode_member_id(u.get(), 0, &ex), 1);
    EXPECT_EQ(DDS_TypeCode_member_label(u.get(), 0, 0, &ex), 10);
    {
        qolvtest::LogCapture log;
        // Label 11 is unused, so only the key flag can cause this refusal.
        EXPECT_EQ(DDS_TypeCode_add_member(u.get(), "k", 11, &DDS_g_tc_long, DDS_TYPECODE_MEMBER_KEY, &ex), -1);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        EXPECT_TRUE(log.contains("required members and keys not allowed"));
        // The 3 near the end is a bit-field width, where other calls pass -1 for none. Union
        // members may not be bit fields.
        EXPECT_EQ(DDS_TypeCode_add_member_ex(u.get(), "k", 11, &DDS_g_tc_long, 0, 1, 0, 3, &ex), -1);
        EXPECT_TRUE(log.contains("bitfields not allowed"));
    }
    DDS_Long labels[] = {20, 21};
    EXPECT_EQ(DDS_TypeCode_add_member_to_union_labelsI(u.get(), "b", DDS_TYPECODE_MEMBER_ID_INVALID, labels, 2,
                                                       &DDS_g_tc_short, 0, DDS_BOOLEAN_TRUE, &ex),
              1);
    // "b" has two labels but uses up one id: ids count members, not labels.
    EXPECT_EQ(DDS_TypeCode_member_id(u.get(), 1, &ex), 2);
    // 99 is free but 21 already belongs to "b". A single clash is enough to refuse the member,
    // whatever its position in the list.
    DDS_Long clash[] = {99, 21};
    EXPECT_EQ(
        DDS_TypeCode_add_member_to_union_labelsI(u.get(), "c", 5, clash, 2, &DDS_g_tc_short, 0, DDS_BOOLEAN_TRUE, &ex),
        -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    // The label is free this time, so the refusal comes from the reserved id 0.
    DDS_Long fresh[] = {30};
    EXPECT_EQ(
        DDS_TypeCode_add_member_to_union_labelsI(u.get(), "c", 0, fresh, 1, &DDS_g_tc_short, 0, DDS_BOOLEAN_TRUE, &ex),
        -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    EXPECT_EQ(DDS_TypeCode_member_count(u.get(), nullptr), 2u);
    EXPECT_EQ(DDS_TypeCode_find_member_by_label(u.get(), 21, &ex), 1);
    // Whether a member is required can be asked of a union, and the answer is false with an OK
    // code. ex held an error from the refused calls, so the accessor also has to reset it.
    EXPECT_EQ(DDS_TypeCode_is_member_required(u.get(), 0, &ex), DDS_BOOLEAN_FALSE);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
}

TEST(TypeCodeCreate, UnionOfThreeOneLabelMembersHasIds123) {
    qolvtest::HeapCheck heap;
    DDS_Long l1[] = {1}, l2[] = {2}, l3[] = {3};
    DDS_UnionMemberDesc members[] = {
        {"a", 0, l1, 1, &DDS_g_tc_long}, {"b", 0, l2, 1, &DDS_g_tc_double}, {"c", 0, l3, 1, &DDS_g_tc_octet}};
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr u(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                       &DDS_g_tc_long, -1, members, 3, &ex));
    ASSERT_NE(u, nullptr);
    for (DDS_UnsignedLong i = 0; i < 3; ++i) {
        // The ids 1, 2, 3 come from the position, i + 1. They equal the labels here only because
        // the labels were chosen that way; the sequence-based test further down uses 10, 20 and
        // 30.
        EXPECT_EQ(DDS_TypeCode_member_id(u.get(), i, &ex), static_cast<DDS_Long>(i + 1));
        EXPECT_EQ(DDS_TypeCode_member_representation_count(u.get(), i, &ex), 1u);
    }
    // An empty label list leaves nothing behind.
    DDS_UnionMemberDesc bad[] = {{"a", 0, l1, 1, &DDS_g_tc_long}, {"b", 0, nullptr, 0, &DDS_g_tc_long}};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "V", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                         &DDS_g_tc_long, -1, bad, 2, &ex),
              nullptr);
    // The first case is valid, so the union is already partly built when the second one is
    // refused. What was allocated for the first has to be released again.
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
}

// Two cases of one label would take each other's values: the union is
// refused with the label named.  A case may repeat its own label.
TEST(TypeCodeCreate, UnionWhoseCasesShareALabelIsRefusedNamingIt) {
    const DDS_Long other = 0x40000001;  // the default label
    // Each row gives the labels of cases "a" and "b" and the expected message. In {1, 7} against
    // {3, 7} only the last labels meet, so the message has to name 7 and not the first label it
    // looked at.
    const struct {
        std::vector<DDS_Long> a, b;
        const char *message;  // null: accepted
    } cases[] = {
        {{1}, {1}, "union 'U': label 1 is used by cases 'a' and 'b'"},
        {{1, 7}, {3, 7}, "label 7 is used by cases 'a' and 'b'"},
        {{other}, {other}, "cases 'a' and 'b' are both the default case"},
        {{1, 1}, {2}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message != nullptr ? c.message : "accepted");
        DDS_UnionMemberDesc members[] = {
            {"a", 0, c.a.data(), static_cast<DDS_UnsignedLong>(c.a.size()), &DDS_g_tc_long},
            {"b", 0, c.b.data(), static_cast<DDS_UnsignedLong>(c.b.size()), &DDS_g_tc_double}};
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        qolvtest::LogCapture log;
        TcPtr u(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                           &DDS_g_tc_long, -1, members, 2, &ex));
        // The two sides agree exactly when refused rows give null and accepted rows give a type.
        EXPECT_EQ(u == nullptr, c.message != nullptr);
        if (c.message != nullptr) {
            EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

// The union of the index edge case: A (1, 2), B default with its own label
// 3, C (5).
TcPtr makeDefaultUnion() {
    // The label arrays are locals, so the union has to copy them to remain valid after the return.
    // The 1 passed ahead of the members makes B the default case.
    DDS_Long la[] = {1, 2}, lb[] = {3}, lc[] = {5};
    DDS_UnionMemberDesc members[] = {
        {"A", 0, la, 2, &DDS_g_tc_long}, {"B", 0, lb, 1, &DDS_g_tc_short}, {"C", 0, lc, 1, &DDS_g_tc_octet}};
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    return TcPtr(DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                            &DDS_g_tc_long, 1, members, 3, &ex));
}

// Compares the indexed lookup with the plain search on the same union. The two must agree on every
// label, or a result would depend on the level at which a type was cloned.
TEST(TypeCodeLookup, UnionByIdAnswersByLabelInBothForms) {
    qolvtest::HeapCheck heap;
    TcPtr indexed = makeDefaultUnion();
    ASSERT_TRUE(ZUVCdrTypeCode_is_indexed(indexed.get()));
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Cloning at level 0 leaves out the index, which gives an equal type that can only be searched
    // member by member.
    TcPtr plain(DDS_TypeCodeFactory_clone_tc_w_optimization_level(statelessTcf(), indexed.get(), 0, &ex));
    ASSERT_NE(plain, nullptr);
    ASSERT_FALSE(ZUVCdrTypeCode_is_indexed(plain.get()));
    // The index holds the labels of the non-default members only.
    DDS_TypeCodeIndex *index = DDS_TypeCodeIndex_new(indexed.get());
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(DDS_TypeCodeIndex_find_by_id(index, 2), 0);
    // Label 3 belongs to the default member and is missing from the index, although the full
    // lookup below must still find it. A miss in the index is therefore not final: the default
    // member's own labels have to be checked as well.
    EXPECT_EQ(DDS_TypeCodeIndex_find_by_id(index, 3), -1);
    EXPECT_EQ(DDS_TypeCodeIndex_find_by_id(index, 5), 2);
    DDS_TypeCodeIndex_delete(index);

    // Labels are kept apart from ids here: A, B and C have ids 1, 2, 3, yet 2 must give A and 3
    // must give B. Labels 4 and 0 match no case and give -1, not the default member.
    const struct {
        DDS_Long label;
        DDS_Long member;
    } cases[] = {{1, 0}, {2, 0}, {3, 1}, {5, 2}, {4, -1}, {0, -1}};
    qolvtest::LogCapture log;
    for (DDS_TypeCode *tc : {indexed.get(), plain.get()}) {
        for (const auto &c : cases) {
            // -7 is a value the lookup never stores, so the check below shows that rep is set to 0
            // on a hit and left untouched on a miss.
            DDS_Long rep = -7;
            EXPECT_EQ(DDS_TypeCode_find_member_by_idI(tc, &rep, c.label, &ex), c.member) << c.label;
            EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
            EXPECT_EQ(rep, c.member >= 0 ? 0 : -7);
            EXPECT_EQ(DDS_TypeCode_find_member_by_label(tc, c.label, &ex), c.member) << c.label;
        }
        // label_index falls back to the default member.
        EXPECT_EQ(DDS_TypeCode_label_index(tc, 4, &ex), 1);
        // A label with a case of its own must not end up at the default: 5 gives member 2, while
        // 4, which nobody lists, gave member 1.
        EXPECT_EQ(DDS_TypeCode_label_index(tc, 5, &ex), 2);
    }
}

// Accessors report a wrong kind, a bad index and a null type by different codes, while the
// returned value is only a filler. The test also pins down the calls that depart from the common
// pattern.
TEST(TypeCodeAccessors, PatternCodesAndDepartures) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr seq(DDS_TypeCodeFactory_create_sequence_tc(statelessTcf(), 10, &DDS_g_tc_long, &ex));
    TcPtr s = makeStruct("S");
    DDS_TypeCode_add_member(s.get(), "x", 5, &DDS_g_tc_long, 2, &ex);
    DDS_TypeCode_add_member(s.get(), "y", 3, seq.get(), 2, &ex);

    // A sequence has no members to count. The 0 is the same as for an empty struct, so only the
    // code tells the two apart.
    EXPECT_EQ(DDS_TypeCode_member_count(seq.get(), &ex), 0u);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);
    EXPECT_EQ(DDS_TypeCode_member_id(s.get(), 2, &ex), 0);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BOUNDS);
    // Null gives 0x7FFFFFFF, whereas the index past the end just above gives 0. Neither value may
    // be taken for a real id without looking at the code.
    EXPECT_EQ(DDS_TypeCode_member_id(nullptr, 0, &ex), 0x7FFFFFFF);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_EQ(DDS_TypeCode_kind(nullptr, &ex), DDS_TK_NULL);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    // This accessor departs from the pattern: null is reported as a bad type code and not as a bad
    // parameter.
    EXPECT_EQ(DDS_TypeCode_is_keyed(nullptr, &ex), DDS_BOOLEAN_FALSE);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    EXPECT_EQ(DDS_TypeCode_member_representation_count(s.get(), 0, &ex), 1u);
    EXPECT_EQ(DDS_TypeCode_member_kind(s.get(), 1, &ex), DDS_TK_SEQUENCE);
    EXPECT_EQ(DDS_TypeCode_length(DDS_TypeCode_member_type(s.get(), 1, &ex), &ex), 10u);
    // The ids are 5 and then 3, so the next one is 3 + 1 = 4. Because numbering follows the last
    // member, the result can lie below an id already in use and may even meet one.
    EXPECT_EQ(DDS_TypeCode_get_next_member_id(s.get(), &ex), 4);  // last member's id + 1
    EXPECT_TRUE(DDS_TypeCode_exist_member_id(s.get(), 5, &ex));
    EXPECT_FALSE(DDS_TypeCode_exist_member_id(s.get(), 4, &ex));
    // Resolving a type that is no alias is an error that returns null, not the type itself, so
    // callers have to check the kind first.
    EXPECT_EQ(DDS_TypeCode_resolve_alias(s.get(), &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);
    EXPECT_EQ(DDS_TypeCode_member_representation_type(s.get(), 0, 1, &ex), nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BOUNDS);

    // Alias resolution for member kinds and the content-no-alias chain.
    TcPtr alias(DDS_TypeCodeFactory_create_alias_tc(statelessTcf(), "MyLong", &DDS_g_tc_long, 0, &ex));
    // An alias of an alias, so that resolving has to repeat until it reaches a type that is not an
    // alias. One step would stop at MyLong.
    TcPtr alias2(DDS_TypeCodeFactory_create_alias_tc(statelessTcf(), "MyLong2", alias.get(), 0, &ex));
    DDS_TypeCode_add_member(s.get(), "z", 9, alias2.get(), 2, &ex);
    EXPECT_EQ(DDS_TypeCode_member_kind(s.get(), 2, &ex), DDS_TK_LONG);
    EXPECT_EQ(DDS_TypeCode_get_content_no_alias(alias2.get()), &DDS_g_tc_long);
    EXPECT_EQ(DDS_TypeCode_resolve_alias(alias2.get(), &ex), &DDS_g_tc_long);
    EXPECT_STREQ(DDS_TypeCode_name(alias2.get(), &ex), "MyLong2");

    // Value types: no base is the null type code, reported as null with 0.
    TcPtr v(DDS_TypeCodeFactory_create_value_tc_arrayI(statelessTcf(), "V", 0, nullptr, nullptr, 0, &ex));
    ASSERT_NE(v, nullptr);
    // Internally "no base" is a pointer to the static null type and not a null pointer, so code
    // that follows content_type directly must compare against that record.
    EXPECT_EQ(v->content_type, &DDS_g_tc_null);
    EXPECT_EQ(DDS_TypeCode_concrete_base_type(v.get(), &ex), nullptr);
    // A null base together with an OK code means that there is no base; a null alone would look
    // like a failure.
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    EXPECT_EQ(DDS_TypeCode_extensibility_kind(v.get(), nullptr), DDS_EXTENSIBILITY_EXTENSIBLE);
    // Value types do not support lookup by id, which is reported as a bad kind. This matches their
    // index, which has no id table.
    EXPECT_EQ(DDS_TypeCode_find_member_by_id(v.get(), 1, &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_KIND);
    EXPECT_EQ(DDS_TypeCode_get_next_member_id(v.get(), &ex), 0);
}

TEST(TypeCodeAccessors, ArraysEnumsAndRawBytes) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_UnsignedLong one[] = {3}, two[] = {2, 3};
    TcPtr a1(DDS_TypeCodeFactory_create_array_tc_arrayI(statelessTcf(), one, 1, &DDS_g_tc_long, &ex));
    TcPtr a2(DDS_TypeCodeFactory_create_array_tc_arrayI(statelessTcf(), two, 2, &DDS_g_tc_long, &ex));
    // A single dimension is stored in length itself; only with two or more is the dimensions array
    // used, as a2 shows. Code reading the fields directly has to handle both forms.
    EXPECT_EQ(a1->length, 3u);
    EXPECT_EQ(a1->dimension_count, 1u);
    ASSERT_NE(a2->dimensions, nullptr);
    // The element count is the product of the dimensions, 2 * 3 = 6.
    EXPECT_EQ(DDS_TypeCode_element_count(a2.get(), &ex), 6u);
    EXPECT_EQ(DDS_TypeCode_array_dimension(a2.get(), 1, &ex), 3u);
    EXPECT_EQ(DDS_TypeCode_array_dimension(a2.get(), 2, &ex), 0u);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BOUNDS);
    {
        qolvtest::LogCapture log;
        // An array needs at least one dimension, so a count of zero is refused even though the
        // pointer is valid.
        EXPECT_EQ(DDS_TypeCodeFactory_create_array_tc_arrayI(statelessTcf(), one, 0, &DDS_g_tc_long, &ex), nullptr);
        EXPECT_TRUE(log.contains("dimensions"));
    }

    DDS_EnumMember colors[] = {
        {const_cast<char *>("RED"), 10}, {const_cast<char *>("GREEN"), 2}, {const_cast<char *>("BLUE"), 7}};
    TcPtr e(DDS_TypeCodeFactory_create_enum_tc_arrayI(statelessTcf(), "Colors", DDS_EXTENSIBILITY_EXTENSIBLE, colors, 3,
                                                      &ex));
    ASSERT_NE(e, nullptr);
    // The values 10, 2 and 7 are out of order on purpose. Only "found" is required and no
    // position, so the test does not depend on the order in which the members are stored.
    for (DDS_Long v : {10, 2, 7}) EXPECT_GE(DDS_TypeCode_find_member_by_label(e.get(), v, &ex), 0);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_TypeCode_find_member_by_label(e.get(), 3, &ex), -1);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    }
    // value is set by the first hit and overwritten by the second, so each lookup has to store its
    // own result. Both the name qualified by the enum and the bare name are accepted.
    DDS_Long value = 0;
    EXPECT_TRUE(DDS_TypeCode_findEnumValueByName(e.get(), &value, "Colors::BLUE"));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(DDS_TypeCode_findEnumValueByName(e.get(), &value, "GREEN"));
    EXPECT_EQ(value, 2);
    qolvtest::LogCapture log;
    // Value 1 is not in use yet, so the refusal comes from the name "RED" alone.
    EXPECT_EQ(DDS_TypeCode_add_member_to_enum(e.get(), "RED", 1, &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_NAME);
    EXPECT_EQ(
        DDS_TypeCodeFactory_create_enum_tc_arrayI(statelessTcf(), "Bad", DDS_EXTENSIBILITY_EXTENSIBLE, colors, -1, &ex),
        nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BOUNDS);

    TcPtr e2(
        DDS_TypeCodeFactory_create_enum_tc_arrayI(statelessTcf(), "E2", DDS_EXTENSIBILITY_EXTENSIBLE, nullptr, 0, &ex));
    EXPECT_EQ(DDS_TypeCode_member_count(e2.get(), &ex), 0u);
    EXPECT_EQ(DDS_TypeCode_add_member_to_enum(e2.get(), "FIRST", 4, &ex), 0);
    // The first enumerator added to an empty enum also becomes its default value. An enum need not
    // contain 0, so the default has to be 4 here, a value that exists.
    EXPECT_EQ(e2->annotations.default_value.kind, static_cast<uint32_t>(DDS_TK_ENUM));
    EXPECT_EQ(e2->annotations.default_value.value.enum_value, 4);

    TcPtr raw(DDS_TypeCodeFactory_create_raw_bytes_tc(statelessTcf(), 64, DDS_BOOLEAN_TRUE, &ex));
    // The true flag passed at creation selects the keyed kind. It does not affect the length,
    // which stays at 64.
    EXPECT_EQ(DDS_TypeCode_kind(raw.get(), &ex), DDS_TK_RAW_BYTES_KEYED);
    EXPECT_EQ(DDS_TypeCode_length(raw.get(), &ex), 64u);
}

TEST(TypeCodeAddMember, SparseIdsAndRepresentations) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr sp(DDS_TypeCodeFactory_create_sparse_tc(statelessTcf(), "Sp", 0, nullptr, &ex));
    ASSERT_NE(sp, nullptr);
    // Tests the ids just outside the permitted range: 0 below and 65520 above. The largest
    // permitted one, 65519, is accepted after the loop.
    for (DDS_Long bad : {0, 65520}) {
        EXPECT_EQ(DDS_TypeCode_add_member(sp.get(), "m", bad, &DDS_g_tc_long, 2, &ex), -1);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    }
    EXPECT_EQ(DDS_TypeCode_add_member(sp.get(), "m", 65519, &DDS_g_tc_long, 2, &ex), 0);
    TcPtr str(DDS_TypeCodeFactory_create_string_tc(statelessTcf(), 8, &ex));
    // Each representation of a member needs an id of its own, and 65519 is already used by the
    // member's first one.
    EXPECT_EQ(DDS_TypeCode_add_representation(sp.get(), "m", 65519, str.get(), &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_ID);
    EXPECT_EQ(DDS_TypeCode_add_representation(sp.get(), "nope", 40, str.get(), &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_MEMBER_NAME);
    // The result is the position of the new representation within the member, not the member's
    // index: position 0 is the type given when the member was added, so this one is 1.
    EXPECT_EQ(DDS_TypeCode_add_representation(sp.get(), "m", 40, str.get(), &ex), 1);
    EXPECT_EQ(DDS_TypeCode_member_representation_count(sp.get(), 0, &ex), 2u);
    EXPECT_EQ(DDS_TypeCode_member_representation_id(sp.get(), 0, 0, &ex), 65519);
    EXPECT_EQ(DDS_TypeCode_member_representation_id(sp.get(), 0, 1, &ex), 40);
    EXPECT_EQ(DDS_TypeCode_kind(DDS_TypeCode_member_representation_type(sp.get(), 0, 1, &ex), &ex), DDS_TK_STRING);
    DDS_Long rep = -1;
    // Any of a member's ids finds it. Id 40 gives member 0, and rep tells that its representation
    // 1 was meant.
    EXPECT_EQ(DDS_TypeCode_find_member_by_idI(sp.get(), &rep, 40, &ex), 0);
    EXPECT_EQ(rep, 1);
    // A further representation has to extend a list that already exists, whereas the one before it
    // was the first addition to the member.
    EXPECT_EQ(DDS_TypeCode_add_representation(sp.get(), "m", 41, str.get(), &ex), 2);
    EXPECT_EQ(DDS_TypeCode_member_representation_count(sp.get(), 0, &ex), 3u);
}

TEST(TypeCodeAddMember, ImmutableStreamAndAllocationFailure) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr s = makeStruct("S");
    {
        qolvtest::LogCapture log;
        // The very first allocation of the add fails. The injection ends with the block, so the
        // repeated call below runs normally.
        qolvtest::FailAllocation failNext(1);
        EXPECT_EQ(DDS_TypeCode_add_member(s.get(), "a", 1, &DDS_g_tc_long, 2, &ex), -1);
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_NO_MEMORY);
        EXPECT_TRUE(log.contains("allocating member"));
    }
    EXPECT_EQ(DDS_TypeCode_member_count(s.get(), nullptr), 0u);
    // The same add now succeeds at index 0, which shows that the failed attempt left neither the
    // name nor the id reserved.
    ASSERT_EQ(DDS_TypeCode_add_member(s.get(), "a", 1, &DDS_g_tc_long, 2, &ex), 0);

    alignas(8) unsigned char buffer[512];
    DDS_TypeCode *stream = reinterpret_cast<DDS_TypeCode *>(buffer);
    DDS_TypeCodeFactory_clone_tc_no_mem(statelessTcf(), s.get(), DDS_BOOLEAN_FALSE, &stream, sizeof(buffer), &ex);
    ASSERT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    EXPECT_TRUE(ZUVCdrTypeCode_hasCdrRepresentation(stream));
    // Name and id are both new, so the form of the type is the only obstacle: a stream is a
    // finished block in the caller's buffer and cannot take further members.
    EXPECT_EQ(DDS_TypeCode_add_member(stream, "b", 2, &DDS_g_tc_long, 2, &ex), -1);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_IMMUTABLE_TYPECODE);
}

}  // namespace

namespace {

TEST(TypeCodeCreate, FromMemberSequences) {
    qolvtest::HeapCheck heap;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Builds types from the sequence form of the arguments instead of arrays. The factory has to
    // copy what it needs, because the caller finalizes its sequences while the created types are
    // still alive.
    DDS_UnionMemberSeq cases = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_UnionMemberSeq_ensure_length(&cases, 3, 3));
    const char *names[] = {"a", "b", "c"};
    for (DDS_Long i = 0; i < 3; ++i) {
        DDS_UnionMember *m = DDS_UnionMemberSeq_get_reference(&cases, i);
        // The name is duplicated because the sequence element owns it and finalizing the sequence
        // releases it. A literal could not be freed that way.
        m->name = DDS_String_dup(names[i]);
        m->type = &DDS_g_tc_long;
        // Labels 10, 20 and 30 differ from the ids 1, 2 and 3 checked below, so the two cannot be
        // confused.
        DDS_Long label = 10 * (i + 1);
        ASSERT_TRUE(DDS_LongSeq_from_array(&m->labels, &label, 1));
    }
    TcPtr u(DDS_TypeCodeFactory_create_union_tc(statelessTcf(), "U", &DDS_g_tc_long, -1, &cases, &ex));
    ASSERT_NE(u, nullptr);
    for (DDS_UnsignedLong i = 0; i < 3; ++i) {
        EXPECT_EQ(DDS_TypeCode_member_id(u.get(), i, &ex), static_cast<DDS_Long>(i + 1));
        EXPECT_EQ(DDS_TypeCode_member_label(u.get(), i, 0, &ex), static_cast<DDS_Long>(10 * (i + 1)));
    }
    DDS_LongSeq labels = DDS_SEQUENCE_INITIALIZER;
    DDS_Long more[] = {40, 41};
    ASSERT_TRUE(DDS_LongSeq_from_array(&labels, more, 2));
    EXPECT_EQ(DDS_TypeCode_add_member_to_union(u.get(), "d", DDS_TYPECODE_MEMBER_ID_INVALID, &labels, &DDS_g_tc_double,
                                               0, &ex),
              3);
    EXPECT_EQ(DDS_TypeCode_member_id(u.get(), 3, &ex), 4);
    // 41 is the second label of "d" and not an id; the member's id is 4. Lookup by id on a union
    // goes by label here too.
    EXPECT_EQ(DDS_TypeCode_find_member_by_id(u.get(), 41, &ex), 3);
    // Both sequences go while u is still alive, so u must not point at their names or label
    // arrays.
    DDS_LongSeq_finalize(&labels);
    DDS_UnionMemberSeq_finalize(&cases);

    // A member sequence that was never initialized counts as empty.
    DDS_StructMemberSeq never;
    // Fills the sequence with junk, so its marker does not match and its length and pointer are
    // meaningless. The factory must look at the marker before it reads either of them.
    std::memset(&never, 0xA5, sizeof(never));
    TcPtr s(DDS_TypeCodeFactory_create_struct_tc(statelessTcf(), "S", &never, &ex));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(DDS_TypeCode_member_count(s.get(), &ex), 0u);
    // The call has also initialized the caller's sequence, which is what makes the finalize on the
    // next line valid.
    EXPECT_EQ(never.initialized_marker, DDS_SEQUENCE_INIT_MARKER);
    DDS_StructMemberSeq_finalize(&never);

    DDS_UnsignedLongSeq dims = DDS_SEQUENCE_INITIALIZER;
    DDS_UnsignedLong d[] = {2, 3, 4};
    ASSERT_TRUE(DDS_UnsignedLongSeq_from_array(&dims, d, 3));
    TcPtr a(DDS_TypeCodeFactory_create_array_tc(statelessTcf(), &dims, s.get(), &ex));
    ASSERT_NE(a, nullptr);
    // Three dimensions multiply to 2 * 3 * 4 = 24 elements, although the element type itself is an
    // empty struct.
    EXPECT_EQ(DDS_TypeCode_element_count(a.get(), &ex), 24u);
    EXPECT_NE(DDS_TypeCode_content_type(a.get(), &ex), s.get());  // cloned, the caller still owns s
    DDS_UnsignedLongSeq_finalize(&dims);

    // Value types: a base fixes the extensibility; a mismatch is refused.
    TcPtr base(DDS_TypeCodeFactory_create_value_tc_ex(statelessTcf(), "Base", DDS_EXTENSIBILITY_FINAL, 0, nullptr,
                                                      nullptr, &ex));
    ASSERT_NE(base, nullptr);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_TypeCodeFactory_create_value_tc_ex(statelessTcf(), "Derived", DDS_EXTENSIBILITY_MUTABLE, 0,
                                                     base.get(), nullptr, &ex),
              nullptr);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    // Exactly one message is expected, naming the derived type before the base, so the reader can
    // tell which of the two was refused.
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].text.find("Derived"), std::string::npos);
    EXPECT_LT(log.messages()[0].text.find("Derived"), log.messages()[0].text.find("Base"));
    // This variant takes no extensibility argument, so the final setting can only have come from
    // the base.
    TcPtr derived(DDS_TypeCodeFactory_create_value_tc(statelessTcf(), "Derived", 0, base.get(), nullptr, &ex));
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(DDS_TypeCode_extensibility_kind(derived.get(), &ex), DDS_EXTENSIBILITY_FINAL);
    EXPECT_STREQ(DDS_TypeCode_name(DDS_TypeCode_concrete_base_type(derived.get(), &ex), &ex), "Base");
}

}  // namespace

namespace {

// Runs `make` with its n-th allocation failing, for n = 1, 2, ... until it
// succeeds: every failure must report out-of-memory and leave no block.
template <class Make>
void expectCleanAllocationFailures(Make make) {
    // make must build the same type on every call, as the n-th allocation has to mean the same
    // step each time. It receives the exception code to fill in and returns the type, or null when
    // it fails.
    qolvtest::LogCapture log;
    for (uint64_t n = 1; n < 200; ++n) {
        qolvtest::HeapCheck heap;
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCode *tc = nullptr;
        {
            // Only the creation runs with the failure armed. Once the block ends, deleting the
            // type and reporting a failure can allocate freely.
            qolvtest::FailAllocation fail(n);
            tc = make(&ex);
        }
        // The first success means that n has gone past the last allocation, so every step has been
        // made to fail once and the walk is complete.
        if (tc != nullptr) {
            DDS_TypeCodeFactory_delete_tc(statelessTcf(), tc, nullptr);
            return;
        }
        EXPECT_EQ(ex, DDS_EXCEPTION_CODE_NO_MEMORY) << "allocation " << n;
    }
    // Reached only when 199 attempts all failed. Without it, a creation that can never succeed
    // would pass the test.
    ADD_FAILURE() << "never succeeded";
}

TEST(TypeCodeCreate, EveryAllocationFailureIsCleanedUp) {
    // inner is built before any failure is armed. It is not a built-in, so each type made from it
    // has to clone it, which adds failure points deep inside the creation.
    TcPtr inner = makeStruct("Inner");
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member(inner.get(), "x", 1, &DDS_g_tc_long, 2, &ex);
    DDS_Long la[] = {1, 2, 3}, lb[] = {4};
    DDS_UnionMemberDesc cases[] = {{"a", 0, la, 3, inner.get()}, {"b", 0, lb, 1, &DDS_g_tc_long}};
    // Failures can hit the union record, the names, the label lists and the clones of inner. The
    // second case uses a built-in type, so some failures strike when one case is complete and the
    // other is not.
    expectCleanAllocationFailures([&](DDS_ExceptionCode_t *e) {
        return DDS_TypeCodeFactory_create_union_tc_arrayI(statelessTcf(), "U", DDS_EXTENSIBILITY_EXTENSIBLE,
                                                          inner.get(), 0, cases, 2, e);
    });
    DDS_StructMember members[] = {{const_cast<char *>("i"), inner.get(), 0, -1, 1, 0, 0},
                                  {const_cast<char *>("j"), &DDS_g_tc_long, 0, -1, 0, 1, 0}};
    expectCleanAllocationFailures([&](DDS_ExceptionCode_t *e) {
        return DDS_TypeCodeFactory_create_struct_tc_arrayI(statelessTcf(), "S", DDS_EXTENSIBILITY_MUTABLE, members, 2,
                                                           e);
    });
    DDS_EnumMember colors[] = {{const_cast<char *>("RED"), 1}, {const_cast<char *>("BLUE"), 2}};
    expectCleanAllocationFailures([&](DDS_ExceptionCode_t *e) {
        return DDS_TypeCodeFactory_create_enum_tc_arrayI(statelessTcf(), "E", DDS_EXTENSIBILITY_EXTENSIBLE, colors, 2,
                                                         e);
    });
    // Two dimensions, because a single one would be stored in the record itself and no dimension
    // list would be allocated.
    DDS_UnsignedLong dims[] = {2, 3};
    expectCleanAllocationFailures([&](DDS_ExceptionCode_t *e) {
        return DDS_TypeCodeFactory_create_array_tc_arrayI(statelessTcf(), dims, 2, inner.get(), e);
    });
}

}  // namespace

namespace {

// Checks that the two hooks attach their access records to a type. The records belong to others, a
// global in one case and the test in the other, so both are detached before the types are deleted.
TEST(TypeCodeHooks, SequenceAndExternalArrayAccessRecords) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    TcPtr seq(DDS_TypeCodeFactory_create_sequence_tc(statelessTcf(), 10, &DDS_g_tc_long, &ex));
    ASSERT_NE(seq, nullptr);
    ZUVXCdrSampleAccessInfo *installed = DDS_TypeCode_set_sequence_saiI(seq.get());
    // The call returns the record it installed, which is one global shared by sequence types and
    // not one made for this type.
    EXPECT_EQ(installed, &DDS_g_sai_seq);
    EXPECT_EQ(seq->sample_access_info, &DDS_g_sai_seq);
    DDS_TypeCode_set_sample_access_infoI(seq.get(), nullptr);

    const DDS_UnsignedLong dims[] = {4};
    TcPtr arr(DDS_TypeCodeFactory_create_array_tc_arrayI(statelessTcf(), dims, 1, &DDS_g_tc_long, &ex));
    ASSERT_NE(arr, nullptr);
    // Starts out zeroed, so the function pointer checked below can only have been set by the call.
    ZUVXCdrSampleAccessInfo sai{};
    DDS_TypeCode_set_external_array_saiI(arr.get(), &sai);
    // The type keeps the address of the caller's record and not a copy, so the record has to
    // outlive its use by the type.
    EXPECT_EQ(arr->sample_access_info, &sai);
    EXPECT_EQ(sai.getMemberValuePointer, &DDS_InterpreterSupport_get_external_array_value_pointer);
    // sai is declared after arr and is therefore destroyed first. Without this line arr would
    // still point at it while being deleted.
    DDS_TypeCode_set_sample_access_infoI(arr.get(), nullptr);
}

}  // namespace
