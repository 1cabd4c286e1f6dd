// Run-time types: the kinds and predicates of every kind of type, what a
// new structure, union or array is made of, member flags and equality,
// lookups by name, copies (also of serialized type codes) and IDL text.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds/dds.hpp"
#include "test_support.h"

namespace {

using namespace dds::core::xtypes;
using zuv::core::xtypes::primitive_type;
using zuv::core::xtypes::resolve_alias;

// One row of the kind table. make is a factory, not a ready type, so each type is built and
// dropped inside the loop; the four flags are the answers expected from the four predicates called
// there.
struct KindCase {
    const char *what;
    std::function<DynamicType()> make;
    int32_t kind;
    bool primitive, constructed, collection, aggregation;
};

// The rows show how the kinds are coded: primitives carry 0x4000 and the others 0x8000, with
// 0x0200 added for collections and 0x0100 for aggregations. So a sequence, 0x8205, is constructed
// and a collection, a struct, 0x8109, is constructed and an aggregation, and an enum, 0x8001, is
// just constructed.
TEST(DynamicTypeKinds, FollowTheStandardNumberingAndItsBits) {
    qolvtest::HeapCheck heap;
    const KindCase cases[] = {
        {"int32", [] { return primitive_type<int32_t>(); }, 0x4005, true, false, false, false},
        {"bool", [] { return primitive_type<bool>(); }, 0x4001, true, false, false, false},
        {"octet", [] { return primitive_type<uint8_t>(); }, 0x4002, true, false, false, false},
        {"double", [] { return primitive_type<double>(); }, 0x400A, true, false, false, false},
        {"wchar", [] { return primitive_type<wchar_t>(); }, 0x400D, true, false, false, false},
        {"uint64", [] { return primitive_type<uint64_t>(); }, 0x4008, true, false, false, false},
        {"struct", [] { return StructType("S"); }, 0x8109, false, true, false, true},
        {"union", [] { return UnionType("U", primitive_type<int32_t>()); }, 0x8108, false, true, false, true},
        {"enum", [] { return EnumType("E", {EnumMember("A", 0)}); }, 0x8001, false, true, false, false},
        {"sequence", [] { return SequenceType(primitive_type<int32_t>(), 4); }, 0x8205, false, true, true, false},
        {"array", [] { return ArrayType(primitive_type<int32_t>(), 3); }, 0x8204, false, true, true, false},
        {"string", [] { return StringType(10); }, 0x8206, false, true, true, false},
        {"wstring", [] { return WStringType(10); }, 0x8208, false, true, true, false},
        {"alias", [] { return AliasType("A", primitive_type<int32_t>()); }, 0x8003, false, true, false, false},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.what);
        const DynamicType type = c.make();
        EXPECT_EQ(type.kind().underlying(), c.kind);
        EXPECT_EQ(is_primitive_type(type), c.primitive);
        EXPECT_EQ(is_constructed_type(type), c.constructed);
        EXPECT_EQ(is_collection_type(type), c.collection);
        EXPECT_EQ(is_aggregation_type(type), c.aggregation);
    }
    EXPECT_EQ(heap.kindMismatches(), 0u);
}

// Asking a default-constructed type for its kind throws instead of returning some neutral value.
// The base class Error is caught and its text compared in full, so rewording the message breaks
// this test.
TEST(DynamicTypeKinds, AnEmptyTypeHasNoKind) {
    const DynamicType empty;
    try {
        (void)empty.kind();
        FAIL() << "nothing thrown";
    } catch (const dds::core::Error &e) {
        EXPECT_STREQ(e.what(), "failed to get type kind");
    }
}

TEST(StructTypes, StartExtensibleAndTakeTheirParentsExtensibility) {
    qolvtest::HeapCheck heap;
    StructType plain("Plain");
    EXPECT_EQ(plain.kind(), TypeKind(TypeKind::STRUCTURE_TYPE));
    EXPECT_TRUE(is_extensible(plain));
    EXPECT_FALSE(plain.has_parent());
    // Without a parent, parent() throws instead of handing out an empty type, so callers ask
    // has_parent() first.
    EXPECT_THROW((void)plain.parent(), dds::core::PreconditionNotMetError);

    StructType base("Base");
    // Set before derived is built: its constructor is given base by then and takes over MUTABLE,
    // though nothing sets the extensibility of derived itself.
    base.extensibility_kind(ExtensibilityKind::MUTABLE);
    base.add_member(Member("id", primitive_type<int32_t>()).key(true));
    EXPECT_TRUE(is_mutable(base));
    StructType derived("Derived", base);
    EXPECT_TRUE(is_mutable(derived));
    ASSERT_TRUE(derived.has_parent());
    EXPECT_EQ(derived.parent().name(), "Base");

    plain.extensibility_kind(ExtensibilityKind::FINAL);
    EXPECT_TRUE(is_final(plain));
}

TEST(StructTypes, FindMembersByNameIndexAndId) {
    qolvtest::HeapCheck heap;
    StructType s("S", {Member("a", primitive_type<int32_t>()), Member("b", StringType(8))});
    EXPECT_EQ(s.member_count(), 2u);
    EXPECT_EQ(s.member("b").type().kind(), TypeKind(TypeKind::STRING_TYPE));
    EXPECT_EQ(s.member(0u).name(), "a");
    EXPECT_EQ(s.find_member_by_name("b"), 1u);
    // The index lookup reports an unknown name as 0xffffffff, while member() below throws for the
    // same name and puts the name in its message.
    EXPECT_EQ(s.find_member_by_name("nope"), 0xffffffffu);
    EXPECT_EQ(s.find_member_by_id(s.member("b").get_id()), 1u);
    try {
        (void)s.member("nope");
        FAIL() << "nothing thrown";
    } catch (const dds::core::PreconditionNotMetError &e) {
        EXPECT_STREQ(e.what(), "Precondition not met error: member nope doesn't exist");
    }
    const std::vector<Member> copies = s.members();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].name(), "b");
    EXPECT_EQ(copies[0], s.member("a"));
}

TEST(StructTypes, SizeTheirSerializedSamples) {
    // In numbers: 4 + 4 + 1 = 9 bytes for the int, the length and a lone terminator, and 4 + 4 + 9
    // = 17 for the full bound, where 9 is eight characters and their terminator. Both are checked
    // as lower limits, so a larger answer passes.
    const StructType s("S", {Member("a", primitive_type<int32_t>()), Member("b", StringType(8))});
    // An int32 then a bounded string: at least the int and an empty string's
    // length and terminator, at most room for the whole bound.
    EXPECT_GE(s.cdr_serialized_sample_min_size(0), 9u);
    EXPECT_GE(s.cdr_serialized_sample_max_size(0), 4u + 4u + 9u);
    EXPECT_LE(s.cdr_serialized_sample_key_max_size(0), s.cdr_serialized_sample_max_size(0));
}

// The flags hold one of three states here: 0 for optional, 1 for key, 2 for neither. Clearing key
// on an optional member must leave 0, and clearing optional on a key member must leave 1; a setter
// that fell back to 2 whenever it is passed false would lose the other setting.
TEST(StructMembers, KeepTheirFlagsWhenTheOtherFlagIsCleared) {
    qolvtest::HeapCheck heap;
    Member optional("o", primitive_type<int32_t>());
    optional.optional(true).key(false);
    EXPECT_TRUE(optional.is_optional());
    EXPECT_FALSE(optional.is_key());
    EXPECT_EQ(optional.get_flags(), 0u);

    Member key("k", primitive_type<int32_t>());
    key.key(true).optional(false);
    EXPECT_TRUE(key.is_key());
    EXPECT_FALSE(key.is_optional());
    EXPECT_EQ(key.get_flags(), 1u);

    // Here the flag that was set is the one cleared, so the member falls to 2, required but no
    // key, and not to 0.
    key.key(false);
    EXPECT_FALSE(key.is_key());
    EXPECT_EQ(key.get_flags(), 2u);
}

// The calls are accepted without an exception and change nothing: the bound still reads 32, not
// the 7 passed in, and m equals the copy taken before them.
TEST(StructMembers, IgnoreBitFieldSettings) {
    Member m("m", primitive_type<int32_t>());
    const Member before = m;
    m.bitset(true).bitbound(7);
    EXPECT_FALSE(m.is_bitset());
    EXPECT_FALSE(m.has_bitbound());
    EXPECT_EQ(m.get_bitbound(), 32u);
    EXPECT_EQ(m, before);
}

// Each inequality differs from plain in one attribute, id, name, type, key or pointer, so a
// comparison that skips one of them fails on a line of its own.
TEST(StructMembers, CompareEveryAttribute) {
    qolvtest::HeapCheck heap;
    const Member plain("m", primitive_type<int32_t>());
    EXPECT_EQ(plain, Member("m", primitive_type<int32_t>()));
    EXPECT_FALSE(plain.has_id());
    EXPECT_NE(plain, Member("m", primitive_type<int32_t>()).id(5));
    EXPECT_NE(plain, Member("n", primitive_type<int32_t>()));
    EXPECT_NE(plain, Member("m", primitive_type<int16_t>()));
    EXPECT_NE(plain, Member("m", primitive_type<int32_t>()).key(true));
    EXPECT_NE(plain, Member("m", primitive_type<int32_t>()).pointer(true));
}

TEST(UnionTypes, TakeLabelsAndTheirDefaultMember) {
    qolvtest::HeapCheck heap;
    UnionType u("U", primitive_type<int32_t>());
    EXPECT_EQ(u.discriminator().kind(), TypeKind(TypeKind::INT_32_TYPE));

    // A member without labels counts zero of them and yet labels() returns one entry, so the size
    // of labels() can't stand in for label_count().
    const UnionMember unlabelled("none", primitive_type<int32_t>());
    EXPECT_EQ(unlabelled.label_count(), 0u);
    EXPECT_EQ(unlabelled.labels().size(), 1u);
    // One member may answer to several labels. default_index stays -1 while no member has
    // DEFAULT_LABEL and then becomes the zero-based index of that member, 1 for b.
    u.add_member(UnionMember("a", primitive_type<int32_t>(), std::vector<int32_t>{1, 2}));
    EXPECT_EQ(u.native().default_index, -1);
    u.add_member(UnionMember("b", primitive_type<double>(), UnionMember::DEFAULT_LABEL));
    EXPECT_EQ(u.native().default_index, 1);
    EXPECT_EQ(u.member_count(), 2u);
    EXPECT_EQ(u.find_member_by_label(2), 0u);
    EXPECT_EQ(u.member("a").labels(), (std::vector<int32_t>{1, 2}));

    EXPECT_EQ(UnionMember("x", primitive_type<int32_t>(), 3).id(4),
              UnionMember("x", primitive_type<int32_t>(), 3).id(4));
    EXPECT_NE(UnionMember("x", primitive_type<int32_t>(), 3), UnionMember("x", primitive_type<int32_t>(), 4));
}

TEST(EnumTypes, FindEnumeratorsByOrdinal) {
    // The ordinals leave gaps, so an index can't be mistaken for one: ordinal 7 is found at index
    // 1.
    EnumType e("Color", {EnumMember("RED", 3), EnumMember("GREEN", 7)});
    EXPECT_EQ(e.find_member_by_ordinal(7), 1u);
    EXPECT_EQ(e.member("RED").ordinal(), 3);
    EXPECT_EQ(e.member(1u), EnumMember("GREEN", 7));
    EXPECT_NE(e.member(1u), EnumMember("GREEN", 8));
}

TEST(CollectionTypes, KeepTheirElementsAndBounds) {
    qolvtest::HeapCheck heap;
    const SequenceType seq(StringType(5), 9);
    EXPECT_EQ(seq.bounds(), 9u);
    EXPECT_EQ(seq.content_type().kind(), TypeKind(TypeKind::STRING_TYPE));
    // No bound given means 0x7fffffff, the largest value of a signed 32-bit integer.
    EXPECT_EQ(SequenceType(primitive_type<int32_t>()).bounds(), 0x7fffffffu);

    // Two dimensions of 2 and 3 make 2 * 3 = 6 elements; dimension() counts from zero, so
    // dimension(1) is the 3.
    const std::vector<unsigned int> dims{2, 3};
    const ArrayType array(primitive_type<int16_t>(), dims.begin(), dims.end());
    EXPECT_EQ(array.dimension_count(), 2u);
    EXPECT_EQ(array.dimension(1), 3u);
    EXPECT_EQ(array.total_element_count(), 6u);
    EXPECT_EQ(WStringType(12).bounds(), 12u);
}

TEST(CollectionTypes, RefuseAnArrayWithoutDimensions) {
    qolvtest::HeapCheck heap;
    // begin and end are equal here, so the constructor gets an empty range and has to throw rather
    // than make an array of no dimensions.
    const std::vector<unsigned int> none;
    EXPECT_THROW(ArrayType(primitive_type<int32_t>(), none.begin(), none.end()), dds::core::InvalidArgumentError);
    EXPECT_EQ(heap.kindMismatches(), 0u);
}

TEST(AliasTypes, ResolveThroughEveryAlias) {
    qolvtest::HeapCheck heap;
    const StructType target("Target");
    const AliasType inner("Inner", target);
    const AliasType outer("Outer", inner, true);
    EXPECT_TRUE(outer.is_pointer());
    EXPECT_EQ(outer.related_type().name(), "Inner");
    const DynamicType &resolved = resolve_alias(outer);
    EXPECT_EQ(resolved.kind(), TypeKind(TypeKind::STRUCTURE_TYPE));
    EXPECT_EQ(resolved.name(), "Target");
    // For a type that is no alias the very same object comes back, by address, not an equal copy.
    EXPECT_EQ(&resolve_alias(target), &target);
}

TEST(TypeCopies, AreEqualAndIndependent) {
    qolvtest::HeapCheck heap;
    StructType original("S", {Member("a", primitive_type<int32_t>()), Member("s", SequenceType(StringType(3)))});
    DynamicType copy = original;
    EXPECT_EQ(copy, original);
    // Changing the source after the copy shows that the two share no members. The assignment that
    // follows then has to replace a type that already holds content.
    original.add_member(Member("b", primitive_type<double>()));
    EXPECT_NE(copy, original);
    copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(heap.kindMismatches(), 0u);
}

TEST(TypeCopies, OfASerializedTypeCodeComeOutExpanded) {
    qolvtest::HeapCheck heap;
    const StructType original("S", {Member("a", primitive_type<int32_t>()), Member("t", StringType(6))});
    // The size is asked for first, since the stream is allocated with exactly that many bytes and
    // serialize is told the same limit.
    const uint32_t size = ZUVCdrTypeCode_get_serialized_size(&original.native(), 0);
    ASSERT_GT(size, 0u);
    ZUVCdrTypeCode *stream = ZUVCdrTypeCodeStream_new(static_cast<int32_t>(size));
    ASSERT_NE(stream, nullptr);
    uint32_t written = 0;
    ASSERT_TRUE(ZUVCdrTypeCode_serialize(&original.native(), stream, size, &written));
    // The stream length tells the two forms apart: above 0 for the serialized code here, -1 for
    // the expanded copy below.
    ASSERT_GT(ZUVCdrTypeCode_get_stream_length(stream), 0);
    {
        // copy lives in a scope of its own, so it is destroyed before the stream it was made from
        // is deleted.
        const DynamicType copy = DynamicType::from_native(*stream);
        EXPECT_EQ(ZUVCdrTypeCode_get_stream_length(&copy.native()), -1);
        EXPECT_EQ(copy.name(), "S");
        EXPECT_EQ(zuv::core::xtypes::to_string(copy), zuv::core::xtypes::to_string(original));
        EXPECT_EQ(static_cast<const StructType &>(copy).member(1u).type().kind(), TypeKind(TypeKind::STRING_TYPE));
    }
    ZUVCdrTypeCodeStream_delete(stream);
}

TEST(TypeText, PrintsTheTypeAsIdl) {
    const StructType s("Point", {Member("x", primitive_type<int32_t>()), Member("label", StringType(8))});
    const std::string text = zuv::core::xtypes::to_string(s);
    EXPECT_NE(text.find("struct Point"), std::string::npos) << text;
    EXPECT_NE(text.find("x;"), std::string::npos) << text;
    EXPECT_NE(text.find("label;"), std::string::npos) << text;
    std::ostringstream streamed;
    streamed << static_cast<const DynamicType &>(s);
    EXPECT_EQ(streamed.str(), text);
}

}  // namespace
