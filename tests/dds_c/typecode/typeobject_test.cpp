/*
 * Checks the type object part of the DDS C API: conversion from type codes and back,
 * serialization, assignability between a reader's and a writer's type, and the refusal of
 * malformed streams. Types come from the builder helpers, or from Words, which lays out a stream
 * word by word for forms the builders don't give. Streams go in through readBack, and some
 * accepted ones go on to exercise. Objects that a factory reads or clones are handed back to it
 * before the factory is deleted, while those made from a type code are held in To. The byte
 * offsets in the corruption tests rest on the block layout that Words writes.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "type_builders.h"

using namespace qolvtest;

namespace {

// Frees objects made straight from a type code. Objects that a factory reads or clones stay raw
// pointers and go back through DDS_TypeObjectFactory_delete_typeobject, so they don't belong in a
// To.
struct ToDeleter {
    void operator()(DDS_TypeObject *to) const { DDS_TypeObject_delete(to); }
};
using To = std::unique_ptr<DDS_TypeObject, ToDeleter>;

// Uses EXPECT_NE because GoogleTest's ASSERT macros work only in functions that return void. A
// failed conversion is recorded and the caller still gets a null To.
To toOf(const DDS_TypeCode *tc) {
    To to(DDS_TypeObject_create_from_typecode(tc));
    EXPECT_NE(to, nullptr);
    return to;
}

// The size argument works both ways: it carries the buffer's capacity in and the number of octets
// written out. Offering exactly the predicted size and comparing afterwards shows that the size
// query and the writer agree.
std::vector<char> serialized(const DDS_TypeObject *to) {
    std::vector<char> buffer(DDS_TypeObject_get_serialized_size(to));
    DDS_UnsignedLong size = buffer.size();
    EXPECT_EQ(DDS_TypeObject_serialize(to, buffer.data(), &size), DDS_RETCODE_OK);
    EXPECT_EQ(size, buffer.size());
    return buffer;
}

// A type that uses every kind of reference: a union with an enum
// discriminator, an array, a bounded string, an alias and recursion.
Tc richType() {
    Tc color = enumTc("Color", {{"RED", 0}, {"GREEN", 1}});
    Tc str = stringTc(12);
    Tc arr = arrayTc(&DDS_g_tc_short, {2, 3});
    // Labels 0 and 1 are the values of RED and GREEN, so both cases can be selected by the
    // discriminator.
    Tc u = unionTc("Pick", color.get(), {{"n", {0}, &DDS_g_tc_long}, {"s", {1}, str.get()}});
    Tc alias = aliasTc("Grid", arr.get());
    Tc node = recursiveTc("Rich");
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // One added member is a key and the other is optional, so both flags pass through the
    // conversions made on this type.
    DDS_TypeCode_add_member(node.get(), "pick", DDS_TYPECODE_MEMBER_ID_INVALID, u.get(), DDS_TYPECODE_MEMBER_KEY, &ex);
    DDS_TypeCode_add_member(node.get(), "grid", DDS_TYPECODE_MEMBER_ID_INVALID, alias.get(),
                            DDS_TYPECODE_MEMBER_OPTIONAL, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    return node;
}

// Hand-made stream words.
struct Words {
    // The stream is held as 32-bit words in host byte order. Positions returned by head are
    // indices into this vector, whereas at() and the lengths and distances inside the stream count
    // bytes; mixing the two gives offsets wrong by a factor of 4.
    std::vector<uint32_t> w;
    size_t at() const { return w.size() * 4; }
    void put(uint32_t v) { w.push_back(v); }
    // The length counts the terminator, and the text is padded with zeros to a whole word. "next"
    // gives length 5 and (5 + 3) / 4 = 2 words of text, the last three bytes zero. A null name is
    // a single 0 word with no text after it.
    void name(const char *s) {
        if (s == nullptr) return put(0);
        uint32_t n = static_cast<uint32_t>(std::strlen(s) + 1);
        put(n);
        std::vector<uint32_t> chunk((n + 3) / 4, 0);
        std::memcpy(chunk.data(), s, n);
        w.insert(w.end(), chunk.begin(), chunk.end());
    }
    // Block head up to and including the name; returns its start.
    size_t head(uint32_t kind, const char *n) {
        // Seven words come before the name, so its length sits at byte 28 of the block. The second
        // word is the block's length; it stays 0 until close fills it in, because the size isn't
        // known before the content is written.
        size_t start = w.size();
        put(0x80000u | kind);
        put(0);
        put(0), put(static_cast<uint32_t>(-1)), put(0), put(0), put(0);
        name(n);
        return start;
    }
    // A reference to a nested block that follows (8-aligned).
    void nested() {
        // Tag 1 says that the block follows in place. The filler word is needed only when the tag
        // ends off an 8-byte boundary: a tag at byte 36 ends at 40 and needs none, while one at
        // 128 ends at 132, so a 0 brings the block to 136.
        put(1);
        if (at() % 8 != 0) put(0);
    }
    // The length runs from the block's first word to the current end, so it covers the head,
    // nested blocks and filler. Inner blocks must therefore be closed before the outer one, and
    // nothing may be added to a block after its close.
    void close(size_t start) { w[start + 1] = static_cast<uint32_t>((w.size() - start) * 4); }
    // The pointer is into the vector, so a later put may leave it dangling. Take it once the
    // stream is complete.
    const char *data() const { return reinterpret_cast<const char *>(w.data()); }
};

}  // namespace

TEST(TypeObject, TypeCodeRoundTripAndSerializationRoundTrip) {
    Tc rich = richType();
    To to = toOf(rich.get());
    DDS_TypeCode *back = DDS_TypeObject_convert_to_typecode(to.get());
    ASSERT_NE(back, nullptr);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_TRUE(DDS_TypeCode_equal(rich.get(), back, &ex));
    EXPECT_EQ(toString(back, true), toString(rich.get(), true));
    // The members that richType adds are all bounded (a string of 12, a 2 by 3 array, a long and
    // an enum), so the true answer has to come from the recursive part.
    EXPECT_TRUE(DDS_TypeCode_is_unbounded(back, DDS_BOOLEAN_FALSE, &ex));
    DDS_TypeCodeFactory_delete_tc(tcf(), back, &ex);

    DDS_TypeObjectFactory *factory = DDS_TypeObjectFactory_new();
    ASSERT_NE(factory, nullptr);
    std::vector<char> bytes = serialized(to.get());
    DDS_TypeObject *read =
        DDS_TypeObjectFactory_create_typeobject_from_serialize_buffer(factory, bytes.data(), bytes.size());
    ASSERT_NE(read, nullptr);
    // The object is compared after one trip through bytes and again after a clone of what was
    // read, so a loss in either step is seen against the first object.
    EXPECT_TRUE(DDS_TypeObject_equal(to.get(), read));
    DDS_TypeObject *clone = DDS_TypeObjectFactory_clone_typeobject(factory, read);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(DDS_TypeObject_equal(clone, to.get()));
    EXPECT_EQ(DDS_TypeObject_get_serialized_size(clone), bytes.size());
    // The size can also be asked of the type code directly, without building an object first, and
    // must match the octets actually written.
    EXPECT_EQ(DDS_TypeCode_get_type_object_serialized_size(rich.get(), &ex), bytes.size());

    // Has the same type name but a different member, so equality can't be settled by the name
    // alone.
    Tc other = structTc("Rich", {{"x", &DDS_g_tc_long}});
    To otherTo = toOf(other.get());
    EXPECT_FALSE(DDS_TypeObject_equal(otherTo.get(), read));

    DDS_TypeObjectFactory_delete_typeobject(factory, clone);
    DDS_TypeObjectFactory_delete_typeobject(factory, read);
    DDS_TypeObjectFactory_delete(factory);
}

// Converts one object under several vendor ids. The flat data flag survives for 0x0101 and 0x010A
// and is dropped for 0x0000 and 0x0102, although the object itself stays the same throughout.
TEST(TypeObject, VendorFlagDropsOwnExtensionsForeignTypes) {
    Tc s = structTc("Flat", {{"x", &DDS_g_tc_long}});
    // The flag is set on the type code by hand before the conversion, so the type object carries
    // it and the outcome depends on the vendor id alone.
    s->kind |= ZUV_CDR_TYPECODE_FLAG_FLAT_DATA;
    To to = toOf(s.get());
    struct Row {
        DDS_UnsignedShort vendor;
        bool keepsFlag;
    } rows[] = {{0x0101, true}, {0x010A, true}, {0x0000, false}, {0x0102, false}};
    for (const Row &r : rows) {
        DDS_TypeCode *tc = DDS_TypeObject_convert_to_typecode_w_vendor_id(to.get(), r.vendor);
        ASSERT_NE(tc, nullptr);
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        // The API returns a DDS boolean; comparing it with 0 first gives a real bool to match
        // against keepsFlag.
        EXPECT_EQ(DDS_TypeCode_is_flat_data_language_binding(tc, &ex) != 0, r.keepsFlag) << r.vendor;
        DDS_TypeCodeFactory_delete_tc(tcf(), tc, &ex);
    }
}

TEST(TypeObject, BadArguments) {
    LogCapture log;
    Tc s = structTc("S", {{"x", &DDS_g_tc_long}});
    To to = toOf(s.get());
    // Deliberately too small: a struct with one long serializes to 128 octets, as the corruption
    // test below asserts, so 16 can't hold it.
    char buffer[16];
    EXPECT_EQ(DDS_TypeObject_serialize(to.get(), buffer, nullptr), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("ser_buffer_size"));
    // The size goes in as the capacity, which is how the call can tell that the object won't fit
    // and return an error.
    DDS_UnsignedLong small = sizeof buffer;
    EXPECT_EQ(DDS_TypeObject_serialize(to.get(), buffer, &small), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("serialize failure: TypeObject"));
    EXPECT_EQ(DDS_TypeObject_create_from_typecode(nullptr), nullptr);
    EXPECT_TRUE(log.contains("typecode"));
    EXPECT_EQ(DDS_TypeObject_convert_to_typecode(nullptr), nullptr);
    EXPECT_TRUE(log.contains("TypeObject to TypeCode"));
    EXPECT_FALSE(DDS_TypeObject_is_assignable(to.get(), nullptr));
    EXPECT_TRUE(log.contains("other"));
    EXPECT_FALSE(DDS_TypeObject_is_assignable_w_property(to.get(), to.get(), nullptr));
    EXPECT_TRUE(log.contains("property"));
    // A null object has size 0 rather than an error code, since the return value is the size
    // itself.
    EXPECT_EQ(DDS_TypeObject_get_serialized_size(nullptr), 0u);
}

TEST(TypeObject, TypeIdsAndLibraries) {
    DDS_TypeId a{}, b{};
    a.kind = b.kind = 5;
    // Both values end in 0x0007. Under kind 5 just those low 16 bits count and the ids compare
    // equal; under kind 20 the whole 64-bit value counts, so 0x1111... sorts before 0x2222... and
    // swapping the arguments flips the sign.
    a.id.value = 0x1111000000000007ull;
    b.id.value = 0x2222000000000007ull;  // same 16-bit id, different rest
    EXPECT_EQ(DDS_TypeId_compare(&a, &b), 0);
    a.kind = b.kind = 20;
    EXPECT_EQ(DDS_TypeId_compare(&a, &b), -1);
    EXPECT_EQ(DDS_TypeId_compare(&b, &a), 1);
    b.kind = 21;
    EXPECT_EQ(DDS_TypeId_compare(&a, &b), -1);

    DDS_TypeObjectLibrary nested{};
    DDS_TypeLibraryElementSeq_initialize(&nested.element);
    DDS_TypeObjectLibraryElement wanted{};
    wanted.kind = 16;
    wanted.type.type_id.kind = 20;
    wanted.type.type_id.id.value = 42;
    ASSERT_TRUE(DDS_TypeLibraryElementSeq_from_array(&nested.element, &wanted, 1));

    DDS_TypeObjectLibrary library{};
    DDS_TypeLibraryElementSeq_initialize(&library.element);
    DDS_TypeObjectLibraryElement elements[3]{};
    elements[0].kind = 25;  // neither a type nor a library: skipped
    // Carries the very id that is searched for, so the lookup would stop here if it matched on the
    // id without looking at the element's kind.
    elements[0].type.type_id = wanted.type.type_id;
    elements[1].kind = DDS_TYPE_LIBRARY_ELEMENT_LIBRARY;
    elements[1].library = &nested;
    // The same type also stands at the top level, after the nested library. The lookup must still
    // return the nested one, which pins the search to element order, entering a library when it is
    // met rather than after the rest of its level.
    elements[2] = wanted;
    ASSERT_TRUE(DDS_TypeLibraryElementSeq_from_array(&library.element, elements, 3));
    DDS_TypeObjectLibraryElement *found = DDS_TypeObjectLibrary_find_type(&library, &wanted.type.type_id);
    // The result points at the element held by the nested sequence, not at the local variable
    // wanted that the sequence was filled from.
    EXPECT_EQ(found, DDS_TypeLibraryElementSeq_get_reference(&nested.element, 0));
    EXPECT_EQ(DDS_TypeObjectLibraryElement_get_type(found), &found->type);
    EXPECT_EQ(DDS_TypeObjectLibraryElement_get_type(&elements[0]), nullptr);
    // Keeps the kind and changes only the value, from 42 to 43, so the miss is due to the id.
    DDS_TypeId missing = wanted.type.type_id;
    missing.id.value = 43;
    EXPECT_EQ(DDS_TypeObjectLibrary_find_type(&library, &missing), nullptr);

    DDS_TypeObjectLibrary fresh;
    // A library of zero bytes whose sequence was never initialized must behave as an empty one:
    // the lookup finds nothing, the length is 0 and finalize accepts it.
    std::memset(&fresh, 0, sizeof fresh);
    EXPECT_EQ(DDS_TypeObjectLibrary_find_type(&fresh, &missing), nullptr);
    EXPECT_EQ(DDS_TypeLibraryElementSeq_get_length(&fresh.element), 0);

    DDS_TypeLibraryElementSeq_finalize(&library.element);
    DDS_TypeLibraryElementSeq_finalize(&nested.element);
    DDS_TypeLibraryElementSeq_finalize(&fresh.element);
}

// ------------------------------------------------------------ assignability

namespace {

// One case of the assignability table. The types are made by a function, so they are built when
// the row runs. Rows must be copyable, because the table's vector is filled from an initializer
// list and that copies its elements.
struct AssignRow {
    const char *name;
    std::function<std::pair<Tc, Tc>()> types;  // target (reader), source (writer)
    bool expected;
    DDS_TypeObjectAssignabilityProperty property = ZUV_CDR_TYPE_OBJECT_ASSIGNABILITY_PROPERTY_DEFAULT;
};

// By default a reader's bound may be smaller than the writer's. Clearing both flags makes the
// bounds count, so string<8> can no longer take string<16>, while the reverse still works.
DDS_TypeObjectAssignabilityProperty strictBounds() {
    DDS_TypeObjectAssignabilityProperty p = ZUV_CDR_TYPE_OBJECT_ASSIGNABILITY_PROPERTY_DEFAULT;
    p.ignore_sequence_bounds = 0;
    p.ignore_string_bounds = 0;
    return p;
}
// Refuses a writer type with members that the reader lacks, which the default property lets pass
// for appendable structs.
DDS_TypeObjectAssignabilityProperty noWidening() {
    DDS_TypeObjectAssignabilityProperty p = ZUV_CDR_TYPE_OBJECT_ASSIGNABILITY_PROPERTY_DEFAULT;
    p.prevent_type_widening = 1;
    return p;
}
DDS_TypeObjectAssignabilityProperty ignoreNames() {
    DDS_TypeObjectAssignabilityProperty p = ZUV_CDR_TYPE_OBJECT_ASSIGNABILITY_PROPERTY_DEFAULT;
    p.ignore_member_names = 1;
    return p;
}

// A struct holding one member of the given type.
Tc holder(const DDS_TypeCode *type, DDS_ExtensibilityKind ext = DDS_EXTENSIBILITY_EXTENSIBLE) {
    return structTc("H", {{"m", type}}, ext);
}

Tc holderOfString(DDS_UnsignedLong bound) {
    Tc s = stringTc(bound);
    return holder(s.get());
}
Tc holderOfSequence(const DDS_TypeCode *element, DDS_UnsignedLong bound) {
    Tc s = sequenceTc(element, bound);
    return holder(s.get());
}
Tc holderOfArray(std::initializer_list<DDS_UnsignedLong> dims) {
    Tc a = arrayTc(&DDS_g_tc_long, dims);
    return holder(a.get());
}

const DDS_ExtensibilityKind FINAL = DDS_EXTENSIBILITY_FINAL, APPENDABLE = DDS_EXTENSIBILITY_EXTENSIBLE,
                            MUTABLE = DDS_EXTENSIBILITY_MUTABLE;

// In each pair the reader's type comes first and the writer's second. The lambdas capture the type
// code pointers by value because they run after this function has returned; captured by reference,
// its locals would be gone by then.
std::vector<AssignRow> assignabilityTable() {
    const DDS_TypeCode *L = &DDS_g_tc_long, *D = &DDS_g_tc_double, *S = &DDS_g_tc_short;
    return {
        // primitives
        {"same primitive",
         [=] {
             return std::pair{holder(L), holder(L)};
         },
         true},
        {"other primitive",
         [=] {
             return std::pair{holder(L), holder(S)};
         },
         false},
        // enums
        {"same enum",
         [] {
             return std::pair{enumTc("E", {{"A", 0}, {"B", 1}}), enumTc("E", {{"A", 0}, {"B", 1}})};
         },
         true},
        {"appendable enum, writer adds a literal",
         [] {
             // The reader knows only A, yet a writer that may also send B is accepted. The next
             // row has the same literals with final enums, where the sets must agree.
             return std::pair{enumTc("E", {{"A", 0}}), enumTc("E", {{"A", 0}, {"B", 1}})};
         },
         true},
        {"final enum, writer adds a literal",
         [] {
             return std::pair{enumTc("E", {{"A", 0}}, FINAL), enumTc("E", {{"A", 0}, {"B", 1}}, FINAL)};
         },
         false},
        {"enum literal with another value",
         [] {
             return std::pair{enumTc("E", {{"A", 0}, {"B", 1}}), enumTc("E", {{"A", 0}, {"B", 2}})};
         },
         false},
        // strings
        {"narrower string bound, bounds ignored",
         [] {
             return std::pair{holderOfString(8), holderOfString(16)};
         },
         true},
        {"narrower string bound, bounds enforced",
         [] {
             // With bounds enforced the reader's bound must be at least the writer's: 8 is less
             // than 16, so this fails, and the next row swaps the two and passes.
             return std::pair{holderOfString(8), holderOfString(16)};
         },
         false, strictBounds()},
        {"wider string bound, bounds enforced",
         [] {
             return std::pair{holderOfString(16), holderOfString(8)};
         },
         true, strictBounds()},
        {"unbounded reader string, bounds enforced",
         [] {
             // The bound 0x7FFFFFFF stands for an unbounded string, so it takes any writer's bound
             // even when bounds are enforced.
             return std::pair{holderOfString(0x7FFFFFFF), holderOfString(8)};
         },
         true, strictBounds()},
        {"string and wide string",
         [] {
             // Both strings have the bound 8, which leaves the character width as the one
             // difference.
             Tc w(DDS_TypeCodeFactory_create_wstring_tc(tcf(), 8, nullptr));
             return std::pair{holderOfString(8), holder(w.get())};
         },
         false},
        // sequences and arrays
        {"narrower sequence bound, bounds ignored",
         [=] {
             return std::pair{holderOfSequence(L, 4), holderOfSequence(L, 10)};
         },
         true},
        {"narrower sequence bound, bounds enforced",
         [=] {
             return std::pair{holderOfSequence(L, 4), holderOfSequence(L, 10)};
         },
         false, strictBounds()},
        {"sequence element of another kind",
         [=] {
             return std::pair{holderOfSequence(L, 4), holderOfSequence(S, 4)};
         },
         false},
        {"same array dimensions",
         [] {
             return std::pair{holderOfArray({2, 3}), holderOfArray({2, 3})};
         },
         true},
        {"other array dimensions",
         [] {
             // Both arrays hold 2 * 3 = 6 elements, so comparing the totals isn't enough; the
             // dimensions have to agree one by one.
             return std::pair{holderOfArray({2, 3}), holderOfArray({3, 2})};
         },
         false},
        // structs
        {"appendable struct, writer adds a member at the end",
         [=] {
             return std::pair{structTc("P", {{"a", L}}), structTc("P", {{"a", L}, {"b", D}})};
         },
         true},
        {"appendable struct, reader has the added member",
         [=] {
             return std::pair{structTc("P", {{"a", L}, {"b", D}}), structTc("P", {{"a", L}})};
         },
         true},
        {"appendable struct, added member with widening prevented",
         [=] {
             // The same pair as in the first struct row, where it passes; only the property
             // differs.
             return std::pair{structTc("P", {{"a", L}}), structTc("P", {{"a", L}, {"b", D}})};
         },
         false, noWidening()},
        {"appendable struct, members in another order",
         [=] {
             // Appendable members are matched by position, so the reader's a, a long, meets the
             // writer's b, a double. The mutable row below allows reordering because there the ids
             // do the matching.
             return std::pair{structTc("P", {{"a", L}, {"b", D}}), structTc("P", {{"b", D}, {"a", L}})};
         },
         false},
        {"appendable struct, added key member",
         [=] {
             // The third member field marks a key. An extra plain member at the end is accepted
             // above, but an extra key member changes what identifies an instance and is refused.
             return std::pair{structTc("P", {{"a", L}}), structTc("P", {{"a", L}, {"k", L, true}})};
         },
         false},
        {"mutable struct, members reordered",
         [=] {
             // The last member field is the id. Here a keeps id 1 and b keeps id 2 in both types,
             // so the change of order doesn't matter.
             return std::pair{structTc("P", {{"a", L, false, false, 1}, {"b", D, false, false, 2}}, MUTABLE),
                              structTc("P", {{"b", D, false, false, 2}, {"a", L, false, false, 1}}, MUTABLE)};
         },
         true},
        {"mutable struct, writer adds a member",
         [=] {
             // The unknown member comes first in the writer's type. Its id 9 matches nothing in
             // the reader, which skips it and still finds a under id 1.
             return std::pair{structTc("P", {{"a", L, false, false, 1}}, MUTABLE),
                              structTc("P", {{"c", S, false, false, 9}, {"a", L, false, false, 1}}, MUTABLE)};
         },
         true},
        {"mutable struct, same name under another id",
         [=] {
             // Member b still matches under id 2, but a has id 1 in one type and 3 in the other. A
             // name found under two ids is a conflict, not a pair of unrelated members.
             return std::pair{structTc("P", {{"a", L, false, false, 1}, {"b", D, false, false, 2}}, MUTABLE),
                              structTc("P", {{"a", L, false, false, 3}, {"b", D, false, false, 2}}, MUTABLE)};
         },
         false},
        {"mutable struct, nothing in common",
         [=] {
             // The ids 1 and 2 don't meet, so no member of the reader could be filled. Mutable
             // types must share at least one member.
             return std::pair{structTc("P", {{"a", L, false, false, 1}}, MUTABLE),
                              structTc("P", {{"b", L, false, false, 2}}, MUTABLE)};
         },
         false},
        {"final struct, writer adds a member",
         [=] {
             return std::pair{structTc("P", {{"a", L}}, FINAL), structTc("P", {{"a", L}, {"b", D}}, FINAL)};
         },
         false},
        {"other extensibility",
         [=] {
             return std::pair{structTc("P", {{"a", L}}, FINAL), structTc("P", {{"a", L}})};
         },
         false},
        {"renamed member",
         [=] {
             return std::pair{structTc("P", {{"a", L}}), structTc("P", {{"z", L}})};
         },
         false},
        {"renamed member, names ignored",
         [=] {
             // The same pair as the row before: with names ignored, a and z match by position and
             // type.
             return std::pair{structTc("P", {{"a", L}}), structTc("P", {{"z", L}})};
         },
         true, ignoreNames()},
        {"nested member type changed",
         [=] {
             Tc inner1 = structTc("I", {{"x", L}}), inner2 = structTc("I", {{"x", S}});
             return std::pair{holder(inner1.get()), holder(inner2.get())};
         },
         false},
        {"recursive types",
         [] {
             // Each type refers to itself, so the comparison must notice a pair it is already
             // working on instead of following the reference without end.
             return std::pair{recursiveTc("N"), recursiveTc("N")};
         },
         true},
        // aliases
        {"alias resolved on the reader",
         [=] {
             Tc a = aliasTc("Long", L);
             return std::pair{holder(a.get()), holder(L)};
         },
         true},
        {"alias of another kind",
         [=] {
             // Resolving the alias leaves long against short, which fails just as it would without
             // the alias.
             Tc a = aliasTc("Short", S);
             return std::pair{holder(L), holder(a.get())};
         },
         false},
        // unions
        {"same union",
         [=] {
             return std::pair{unionTc("U", L, {{"a", {1}, L}, {"b", {2}, D}}),
                              unionTc("U", L, {{"a", {1}, L}, {"b", {2}, D}})};
         },
         true},
        {"appendable union, writer adds a case",
         [=] {
             return std::pair{unionTc("U", L, {{"a", {1}, L}}), unionTc("U", L, {{"a", {1}, L}, {"b", {2}, D}})};
         },
         true},
        {"final union, writer adds a case",
         [=] {
             return std::pair{unionTc("U", L, {{"a", {1}, L}}, -1, FINAL),
                              unionTc("U", L, {{"a", {1}, L}, {"b", {2}, D}}, -1, FINAL)};
         },
         false},
        {"union case of another type",
         [=] {
             return std::pair{unionTc("U", L, {{"a", {1}, L}}), unionTc("U", L, {{"a", {1}, D}})};
         },
         false},
        {"union discriminator of another kind",
         [=] {
             return std::pair{unionTc("U", L, {{"a", {1}, L}}), unionTc("U", S, {{"a", {1}, L}})};
         },
         false},
        {"struct and union",
         [=] {
             return std::pair{structTc("P", {{"a", L}}), unionTc("U", L, {{"a", {1}, L}})};
         },
         false},
    };
}

}  // namespace

TEST(TypeObject, AssignabilityTable) {
    for (const AssignRow &row : assignabilityTable()) {
        SCOPED_TRACE(row.name);
        auto [target, source] = row.types();
        ASSERT_NE(target, nullptr);
        ASSERT_NE(source, nullptr);
        To t = toOf(target.get()), s = toOf(source.get());
        EXPECT_EQ(DDS_TypeObject_is_assignable_w_property(t.get(), s.get(), &row.property) != 0, row.expected);
        const DDS_TypeObjectAssignabilityProperty defaults = ZUV_CDR_TYPE_OBJECT_ASSIGNABILITY_PROPERTY_DEFAULT;
        // DDS_TypeCode_is_assignable_from takes no property, so its answer can be held against the
        // row only when the row keeps the defaults. A row with its own property checks the type
        // object call alone.
        if (std::memcmp(&row.property, &defaults, sizeof defaults) == 0) {
            DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
            EXPECT_EQ(DDS_TypeCode_is_assignable_from(target.get(), source.get(), &ex) != 0, row.expected);
            EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
        }
    }
}

// -------------------------------------------- serialized data from peers

namespace {

DDS_TypeObject *readBack(DDS_TypeObjectFactory *factory, const char *data, size_t size) {
    return DDS_TypeObjectFactory_create_typeobject_from_serialize_buffer(factory, data, size);
}

// Whatever a reader accepts must be usable: convert, print and compare it.
void exercise(DDS_TypeObject *to) {
    // Returns void so that ASSERT_NE can be used. A failed assertion leaves only this helper; the
    // caller goes on and still deletes the object. Most results are dropped on purpose, since what
    // matters is that the calls come back.
    DDS_TypeCode *tc = DDS_TypeObject_convert_to_typecode(to);
    ASSERT_NE(tc, nullptr);
    toString(tc, true);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_is_unbounded(tc, DDS_BOOLEAN_FALSE, &ex);
    DDS_TypeCode_is_member_extensibility_consistent(tc);
    DDS_TypeCode_has_optional_members(tc, &ex);
    // Comparing the object with itself walks both sides of the assignability check, including
    // references back to an enclosing type.
    DDS_TypeObject_is_assignable(to, to);
    DDS_TypeCodeFactory_delete_tc(tcf(), tc, &ex);
}

}  // namespace

TEST(TypeObject, TruncatedInputIsRefused) {
    Tc rich = richType();
    To to = toOf(rich.get());
    std::vector<char> bytes = serialized(to.get());
    DDS_TypeObjectFactory *factory = DDS_TypeObjectFactory_new();
    LogCapture log;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // Each prefix is copied into a buffer of its own size, so a read past the cut leaves the
        // allocation and a memory checker can see it. Within bytes the same read would land on
        // valid data and go unnoticed.
        std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_EQ(readBack(factory, part.data(), part.size()), nullptr) << cut;
    }
    EXPECT_TRUE(log.contains("deserialize failure: TypeObject"));
    // Trailing octets after the object are not part of it.
    bytes.resize(bytes.size() + 8, 0x55);
    DDS_TypeObject *read = readBack(factory, bytes.data(), bytes.size());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(DDS_TypeObject_equal(read, to.get()));
    DDS_TypeObjectFactory_delete_typeobject(factory, read);
    DDS_TypeObjectFactory_delete(factory);
}

TEST(TypeObject, CorruptedInputIsRefused) {
    // struct S { long x; }: the offsets below are those of its words.
    Tc s = structTc("S", {{"x", &DDS_g_tc_long}});
    To to = toOf(s.get());
    std::vector<char> good = serialized(to.get());
    ASSERT_EQ(good.size(), 128u);
    // Reads by memcpy because the buffer is a char array, which can't portably be read through a
    // uint32_t pointer.
    auto word = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, good.data() + at, 4);
        return v;
    };
    ASSERT_EQ(word(28), 2u);   // name length of "S"
    ASSERT_EQ(word(40), 1u);   // member count
    ASSERT_EQ(word(68), 1u);   // representation count
    ASSERT_EQ(word(84), 1u);   // nested block follows
    ASSERT_EQ(word(92), 40u);  // nested block length

    // Changes one word per row. The lengths fail for separate reasons: 0xFFFFFFF0 is a multiple of
    // 4 but too large, 4 is too small for a head, and 126 fits but isn't a multiple of 4. The
    // count 0x40000000 times 4 bytes is 2^32, which wraps to 0 in 32 bits, so counts must be
    // checked without that product overflowing.
    struct Row {
        const char *what;
        size_t at;
        uint32_t value;
    } rows[] = {
        {"length beyond the buffer", 4, 0xFFFFFFF0u},
        {"length below the header", 4, 4},
        {"length not a multiple of 4", 4, 126},
        {"unknown kind", 0, 0x80000u | 99},
        {"both extensibility flags", 0, 0x80000u | 10 | 0x6000},
        {"not a stream block", 0, 10},
        {"unknown flag", 0, 0x80000u | 10 | 0x100},
        {"name beyond the block", 28, 0x1000},
        {"name not terminated", 32, 0x53535353u},
        {"dimensions on a struct", 24, 3},
        {"member count too large", 40, 0x10000000u},
        {"labels on a struct member", 64, 1},
        {"label count too large", 64, 0x40000000u},
        {"no representation", 68, 0},
        {"two representations outside a sparse type", 68, 2},
        {"representation count too large", 68, 0x7FFFFFFFu},
        {"invalid member flags", 56, 9},
        {"unknown reference tag", 84, 7},
        {"missing member type", 84, 0},
        {"back reference outside the stream", 84, 2},
        {"nested block beyond its parent", 92, 400},
        {"nested block shorter than its content", 92, 8},
        {"base reference to a block that is not there", 36, 1},
        {"fewer members counted than present", 40, 0},
    };
    DDS_TypeObjectFactory *factory = DDS_TypeObjectFactory_new();
    LogCapture log;
    for (const Row &r : rows) {
        std::vector<char> bad = good;
        std::memcpy(bad.data() + r.at, &r.value, 4);
        EXPECT_EQ(readBack(factory, bad.data(), bad.size()), nullptr) << r.what;
    }
    // The unchanged bytes are read with the same factory after the refusals, which shows that they
    // left it usable and that the altered word was the cause each time.
    DDS_TypeObject *read = readBack(factory, good.data(), good.size());
    ASSERT_NE(read, nullptr);
    DDS_TypeObjectFactory_delete_typeobject(factory, read);

    // Every word set to awkward values: refused or usable, never a stray read.
    for (size_t at = 0; at < good.size(); at += 4) {
        // The values 1 and 2 are the reference tags, the two large ones strain sums and products,
        // and the last two are valid alias and union kinds put where another word belongs. Over 32
        // words and 7 values that makes 224 streams, each with one altered word.
        for (uint32_t value : {0u, 1u, 2u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000u | 16, 0x80000u | 11}) {
            std::vector<char> bad = good;
            std::memcpy(bad.data() + at, &value, 4);
            // No outcome is expected here, since some changes, such as writing the value already
            // there, leave a valid stream. Accepted objects must then stand up to exercise.
            if (DDS_TypeObject *to2 = readBack(factory, bad.data(), bad.size())) {
                exercise(to2);
                DDS_TypeObjectFactory_delete_typeobject(factory, to2);
            }
        }
    }
    DDS_TypeObjectFactory_delete(factory);
}

TEST(TypeObject, HandMadeCyclesAndDepth) {
    DDS_TypeObjectFactory *factory = DDS_TypeObjectFactory_new();
    LogCapture log;
    {
        // typedef A A: a cycle through an alias only.
        Words w;
        size_t start = w.head(16, "A");
        // Tag 2 is a back reference, followed by the distance in bytes from the tag to the start
        // of the target block. The tag is at byte 36, so at() is 40 when the distance is worked
        // out, and 40 - 4 - 0 = 36 leads back to this block.
        w.put(2);
        w.put(static_cast<uint32_t>(w.at() - 4 - start * 4));
        w.put(0);
        w.close(start);
        EXPECT_EQ(readBack(factory, w.data(), w.at()), nullptr);
    }
    // struct R { R next; }: a cycle through a member is sound only when the
    // member may be absent; held by pointer or not, a member the value must
    // have makes it endless.
    for (uint32_t flags : {DDS_TYPECODE_MEMBER_OPTIONAL, DDS_TYPECODE_MEMBER_REQUIRED, DDS_TYPECODE_MEMBER_KEY}) {
        for (uint32_t pointer : {0u, 1u}) {
            Words w;
            size_t start = w.head(10, "R");
            // A block's head is followed by a reference and a member count. For a struct the
            // reference is its base, for a union the discriminator and for an alias the aliased
            // type; 0 means there is none.
            w.put(0);  // no base
            w.put(1);  // one member
            w.name("next");
            w.put(0), w.put(flags), w.put(1), w.put(0);  // ordinal, flags, visibility, labels
            w.put(1);                                    // one representation
            w.put(0), w.put(pointer), w.put(static_cast<uint32_t>(-1));
            w.put(2);
            w.put(static_cast<uint32_t>(w.at() - 4 - start * 4));
            w.close(start);
            DDS_TypeObject *to = readBack(factory, w.data(), w.at());
            // Of the six combinations, just the two optional ones are accepted; the pointer word
            // makes no difference to the verdict.
            EXPECT_EQ(to != nullptr, flags == DDS_TYPECODE_MEMBER_OPTIONAL) << flags << " " << pointer;
            if (to == nullptr) continue;
            exercise(to);
            DDS_TypeObjectFactory_delete_typeobject(factory, to);
        }
    }
    {
        // struct A : B {}, struct B { @external A a; }: the base holds the
        // type that derives from it.
        Words w;
        size_t a = w.head(10, "A");
        w.nested();  // the base follows
        size_t b = w.head(10, "B");
        w.put(0);  // no base
        w.put(1);  // one member
        w.name("a");
        w.put(0), w.put(2), w.put(1), w.put(0);
        w.put(1);
        w.put(0), w.put(1), w.put(static_cast<uint32_t>(-1));
        w.put(2);
        // Reaches past the enclosing B to the start of A. The tag is at byte 124 and A starts at
        // 0, so the distance is 124.
        w.put(static_cast<uint32_t>(w.at() - 4 - a * 4));
        // B has to be closed before the rest of A is written, otherwise A's member count would be
        // taken into B's length.
        w.close(b);
        w.put(0);  // A has no members of its own
        w.close(a);
        EXPECT_EQ(readBack(factory, w.data(), w.at()), nullptr);
    }
    // Both streams are well formed, so depth is what tells them apart: 200 levels pass and 300
    // don't, which places the limit between them without fixing its exact value.
    for (int depth : {200, 300}) {
        // typedef ... typedef long: nesting beyond the limit is refused.
        Words w;
        std::vector<size_t> starts;
        for (int i = 0; i < depth; ++i) {
            starts.push_back(w.head(16, "A"));
            w.nested();
        }
        size_t leaf = w.head(2, nullptr);
        w.put(0), w.put(0);
        w.close(leaf);
        // Closes from the innermost alias outwards, because the last word of an alias comes after
        // the block nested in it. The decrement inside the condition lets the unsigned index reach
        // 0 without wrapping.
        for (size_t i = starts.size(); i-- > 0;) {
            w.put(0);
            w.close(starts[i]);
        }
        DDS_TypeObject *to = readBack(factory, w.data(), w.at());
        EXPECT_EQ(to != nullptr, depth == 200);
        if (to != nullptr) DDS_TypeObjectFactory_delete_typeobject(factory, to);
    }
    DDS_TypeObjectFactory_delete(factory);
}

namespace {

// union U switch (disc) { case label: long s; }, the discriminator given
// directly or through an alias.
std::vector<char> unionWords(uint32_t discKind, int32_t label, bool throughAlias) {
    Words w;
    size_t u = w.head(11, "U");
    w.nested();
    size_t alias = 0;
    if (throughAlias) {
        alias = w.head(16, "D");
        w.nested();
    }
    size_t disc = w.head(discKind, nullptr);
    w.put(0), w.put(0);
    w.close(disc);
    // The 0 ends the alias after its target. The alias must be closed here, before the union's
    // member count, or the members would fall inside it.
    if (throughAlias) {
        w.put(0);
        w.close(alias);
    }
    w.put(1);  // one member
    w.name("s");
    w.put(0), w.put(2), w.put(1);
    w.put(1), w.put(static_cast<uint32_t>(label));  // one label
    w.put(1);
    // The member takes id 1 because id 0 belongs to the discriminator and would be refused for
    // that reason instead of the label.
    w.put(1), w.put(0), w.put(static_cast<uint32_t>(-1));
    w.nested();
    size_t leaf = w.head(2, nullptr);
    w.put(0), w.put(0);
    w.close(leaf);
    w.close(u);
    return std::vector<char>(w.data(), w.data() + w.at());
}

}  // namespace

TEST(TypeObject, UnionLabelsMustFitTheirDiscriminator) {
    DDS_TypeObjectFactory *factory = DDS_TypeObjectFactory_new();
    LogCapture log;
    // Pairs values on both sides of a limit: kind 9 takes 255 but neither 300 nor -1, and kind 7
    // takes 1 but not 2. Kind 10 is a struct, which can't be a discriminator whatever the label.
    // The label 0x40000001 marks the default case, so it passes for kind 9 although it is far
    // above 255.
    struct Row {
        uint32_t disc;
        int32_t label;
        bool accepted;
    } rows[] = {{9, 300, false}, {9, 255, true}, {9, -1, false},   {7, 2, false},
                {7, 1, true},    {8, 200, true}, {8, -129, false}, {1, 40000, false},
                {3, -1, false},  {4, -1, true},  {10, 1, false},   {9, 0x40000001, true}};
    for (const Row &r : rows) {
        // Each verdict must be the same when the discriminator is reached through an alias, so the
        // range has to come from the resolved type.
        for (bool alias : {false, true}) {
            std::vector<char> bytes = unionWords(r.disc, r.label, alias);
            DDS_TypeObject *to = readBack(factory, bytes.data(), bytes.size());
            EXPECT_EQ(to != nullptr, r.accepted) << r.disc << " " << r.label << " " << alias;
            if (to != nullptr) DDS_TypeObjectFactory_delete_typeobject(factory, to);
        }
    }
    DDS_TypeObjectFactory_delete(factory);
}

namespace {

// union U switch (long) { case labels[0]...: long a; case labels[1]...: long b; }
std::vector<char> twoCaseUnionWords(const std::vector<int32_t> &a, const std::vector<int32_t> &b) {
    Words w;
    size_t u = w.head(11, "U");
    w.nested();
    size_t disc = w.head(2, nullptr);
    w.put(0), w.put(0);
    w.close(disc);
    w.put(2);  // two members
    const std::pair<const char *, const std::vector<int32_t> *> cases[] = {{"a", &a}, {"b", &b}};
    uint32_t id = 1;
    for (const auto &[name, labels] : cases) {
        w.name(name);
        w.put(0), w.put(2), w.put(1);
        w.put(static_cast<uint32_t>(labels->size()));
        for (int32_t l : *labels) w.put(static_cast<uint32_t>(l));
        w.put(1);
        w.put(id++), w.put(0), w.put(static_cast<uint32_t>(-1));
        w.nested();
        size_t leaf = w.head(2, nullptr);
        w.put(0), w.put(0);
        w.close(leaf);
    }
    w.close(u);
    return std::vector<char>(w.data(), w.data() + w.at());
}

}  // namespace

// A peer's union whose cases share a label is refused with the label named,
// as the type-code factory and the XML loader refuse it.
TEST(TypeObject, UnionWhoseCasesShareALabelIsRefused) {
    DDS_TypeObjectFactory *factory = DDS_TypeObjectFactory_new();
    // In the second row 9 is the last of two labels in a and the only one in b, so whole lists
    // must be compared, not just first labels. The third row shares the default label and gets a
    // message of its own. The last row is accepted, which shows that the stream is otherwise
    // sound.
    const struct {
        std::vector<int32_t> a, b;
        const char *message;  // null: accepted
    } rows[] = {
        {{1}, {1}, "union 'U': label 1 is used by cases 'a' and 'b'"},
        {{4, 9}, {9}, "label 9 is used by cases 'a' and 'b'"},
        {{0x40000001}, {0x40000001}, "cases 'a' and 'b' are both the default case"},
        {{1}, {2}, nullptr},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.message != nullptr ? r.message : "accepted");
        // Made anew for each row, so a message logged for an earlier row can't satisfy this one.
        LogCapture log;
        std::vector<char> bytes = twoCaseUnionWords(r.a, r.b);
        DDS_TypeObject *to = readBack(factory, bytes.data(), bytes.size());
        EXPECT_EQ(to == nullptr, r.message != nullptr);
        if (r.message != nullptr) {
            EXPECT_TRUE(log.contains(r.message));
        }
        if (to != nullptr) DDS_TypeObjectFactory_delete_typeobject(factory, to);
    }
    DDS_TypeObjectFactory_delete(factory);
}

// Blocks the writer never makes are refused: a copy would normalize them,
// and the object would no longer equal its copy.
TEST(TypeObject, OnlyTheWritersOwnFormIsAccepted) {
    Tc s = structTc("S", {{"x", &DDS_g_tc_long}});
    To to = toOf(s.get());
    std::vector<char> good = serialized(to.get());
    ASSERT_EQ(good.size(), 128u);
    // Offsets 8, 12 and 16 are words in the struct's own head; 100 and 104 are words 12 and 16 of
    // the nested primitive, whose block starts at 88. The visibility 0x10001 would turn into a
    // plain 1 if cut to 16 bits, so the full word has to be checked before it is narrowed.
    struct Row {
        const char *what;
        size_t at;
        uint32_t value;
    } rows[] = {
        {"pointer flag on a struct", 8, 1},
        {"default index on a struct", 12, 0},
        {"modifier on a struct", 16, 3},
        {"default index on a primitive", 100, 2},
        {"modifier on a primitive", 104, 5},
        {"octets after a name's terminator", 32, 'S' | ('x' << 16)},
        {"open flag on the whole object", 0, 0x80000u | 0x40000u | 10},
        {"visibility beyond 16 bits", 60, 0x10001},
        {"bit count beyond 16 bits", 80, 0x10000},
    };
    DDS_TypeObjectFactory *factory = DDS_TypeObjectFactory_new();
    LogCapture log;
    for (const Row &r : rows) {
        std::vector<char> bad = good;
        std::memcpy(bad.data() + r.at, &r.value, 4);
        DDS_TypeObject *read = readBack(factory, bad.data(), bad.size());
        EXPECT_EQ(read, nullptr) << r.what;
        if (read != nullptr) DDS_TypeObjectFactory_delete_typeobject(factory, read);
    }
    {
        // A name on a primitive.
        Words w;
        size_t start = w.head(10, "S");
        w.put(0), w.put(1);
        w.name("x");
        w.put(0), w.put(2), w.put(1), w.put(0), w.put(1);
        w.put(0), w.put(0), w.put(static_cast<uint32_t>(-1));
        w.nested();
        // The leaf has the name "L" where other hand-made primitives pass null; the rest of the
        // stream follows the accepted form.
        size_t leaf = w.head(2, "L");
        w.put(0), w.put(0);
        w.close(leaf);
        w.close(start);
        EXPECT_EQ(readBack(factory, w.data(), w.at()), nullptr);
    }
    DDS_TypeObject *read = readBack(factory, good.data(), good.size());
    ASSERT_NE(read, nullptr);
    DDS_TypeObject *copy = DDS_TypeObjectFactory_clone_typeobject(factory, read);
    DDS_TypeCode *tc = DDS_TypeObject_convert_to_typecode(read);
    To again = toOf(tc);
    EXPECT_TRUE(DDS_TypeObject_equal(copy, read));
    EXPECT_TRUE(DDS_TypeObject_equal(again.get(), read));
    // Reading, converting to a type code and building a new object must give back the same octets,
    // a stricter test than the equality checks above.
    EXPECT_EQ(serialized(again.get()), good);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(tcf(), tc, &ex);
    DDS_TypeObjectFactory_delete_typeobject(factory, copy);
    DDS_TypeObjectFactory_delete_typeobject(factory, read);
    DDS_TypeObjectFactory_delete(factory);
}

// Members are told apart by name and by id: a peer's type that repeats one
// (or gives a union member the discriminator's id 0) is refused.
TEST(TypeObject, RepeatedMemberNamesAndIdsAreRefused) {
    // Each refused row differs from an accepted one in a single name or id. Id 0 is fine for a
    // struct member but not in a union. The ids in the enum rows aren't written to the stream, so
    // their being equal has no effect.
    struct Row {
        const char *what;
        uint32_t kind;
        const char *names[2];
        int32_t ids[2];
        bool accepted;
    } rows[] = {
        {"struct", 10, {"a", "b"}, {0, 1}, true},
        {"struct, one name twice", 10, {"a", "a"}, {0, 1}, false},
        {"struct, one id twice", 10, {"a", "b"}, {3, 3}, false},
        {"union", 11, {"a", "b"}, {1, 2}, true},
        {"union, a member with id 0", 11, {"a", "b"}, {0, 2}, false},
        {"enum", 12, {"A", "B"}, {0, 0}, true},
        {"enum, one name twice", 12, {"A", "A"}, {0, 0}, false},
    };
    DDS_TypeObjectFactory *factory = DDS_TypeObjectFactory_new();
    LogCapture log;
    for (const Row &r : rows) {
        Words w;
        size_t start = w.head(r.kind, "T");
        if (r.kind == 11) {
            w.nested();
            size_t disc = w.head(2, nullptr);
            w.put(0), w.put(0);
            w.close(disc);
        } else {
            // A struct has no base and an enum has nothing to refer to, so the reference slot that
            // holds a union's discriminator is 0 for both.
            w.put(0);
        }
        w.put(2);
        for (int i = 0; i < 2; ++i) {
            w.name(r.names[i]);
            w.put(static_cast<uint32_t>(i)), w.put(2), w.put(1);  // ordinal, flags, visibility
            if (r.kind == 11) {
                // The labels are 1 and 2, always distinct, so a refused union can't be blamed on a
                // shared label.
                w.put(1), w.put(static_cast<uint32_t>(i + 1));  // one label
            } else {
                w.put(0);
            }
            if (r.kind == 12) {
                w.put(0);  // enumerators have no representation
                // Skips the id and the member type as well, because both belong to a
                // representation and the count just written is 0.
                continue;
            }
            w.put(1);
            w.put(static_cast<uint32_t>(r.ids[i])), w.put(0), w.put(static_cast<uint32_t>(-1));
            w.nested();
            size_t leaf = w.head(2, nullptr);
            w.put(0), w.put(0);
            w.close(leaf);
        }
        w.close(start);
        DDS_TypeObject *to = readBack(factory, w.data(), w.at());
        EXPECT_EQ(to != nullptr, r.accepted) << r.what;
        if (to != nullptr) DDS_TypeObjectFactory_delete_typeobject(factory, to);
    }
    DDS_TypeObjectFactory_delete(factory);
}
