// Small builders of type codes for the type-system tests.  Every builder
// returns a type code owned by the caller (Tc deletes it).
#ifndef QOLV_TESTS_TYPE_BUILDERS_H
#define QOLV_TESTS_TYPE_BUILDERS_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"

namespace qolvtest {

// Wraps the type-code factory calls so that a test can describe a type in one expression. Each
// builder turns its short description into the factory's own member records, makes the call,
// reports a failure through gtest and returns the result as a Tc. Types nest by passing the raw
// pointer of one Tc to the next builder, so the inner Tc must still be alive during that call. The
// builders create through the same factory that the deleter uses.
inline DDS_TypeCodeFactory *tcf() { return DDS_TypeCodeFactory_get_instance(); }
// The factory without a type-code cache: what it makes is never shared.
inline DDS_TypeCodeFactory *statelessTcf() { return DDS_TypeCodeFactory_get_stateless_instance(); }

struct TcDeleter {
    void operator()(DDS_TypeCode *tc) const {
        // Built-in type codes such as the one for long are not the caller's to delete, so a Tc
        // that holds one leaves it alone.
        if (tc != nullptr && !DDS_TypeCodeFactory_is_builtin_typecodeI(tc)) {
            DDS_TypeCodeFactory_delete_tc(tcf(), tc, nullptr);
        }
    }
};
using Tc = std::unique_ptr<DDS_TypeCode, TcDeleter>;

// A struct or value member. Name and type are enough, as in {"a", type}; the rest defaults to a
// plain, required member without an explicit id.
struct M {
    const char *name;
    const DDS_TypeCode *type;
    bool key = false;
    bool optional = false;
    DDS_Long id = DDS_TYPECODE_MEMBER_ID_INVALID;
};

inline Tc structTc(const char *name, std::initializer_list<M> members,
                   DDS_ExtensibilityKind ext = DDS_EXTENSIBILITY_EXTENSIBLE) {
    std::vector<DDS_StructMember> ms;
    for (const M &m : members) {
        // The initializer is positional: key, id and optional come last, in that order. The
        // const_cast is needed because the member record holds a non-const name.
        ms.push_back(DDS_StructMember{const_cast<char *>(m.name), m.type, DDS_BOOLEAN_FALSE, DDS_TYPECODE_NOT_BITFIELD,
                                      m.key, m.id, m.optional});
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc tc(DDS_TypeCodeFactory_create_struct_tc_arrayI(tcf(), name, ext, ms.data(), ms.size(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK) << name;
    EXPECT_NE(tc, nullptr) << name;
    return tc;
}

inline Tc valueTc(const char *name, const DDS_TypeCode *base, std::initializer_list<M> members) {
    std::vector<DDS_ValueMember> ms;
    for (const M &m : members) {
        // Differs from the struct record by the visibility, which sits between key and id;
        // swapping these positions would put values in the wrong fields.
        ms.push_back(DDS_ValueMember{const_cast<char *>(m.name), m.type, DDS_BOOLEAN_FALSE, DDS_TYPECODE_NOT_BITFIELD,
                                     m.key, DDS_PUBLIC_MEMBER, m.id, m.optional});
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc tc(DDS_TypeCodeFactory_create_value_tc_arrayI(tcf(), name, DDS_VM_NONE, base, ms.data(), ms.size(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK) << name;
    return tc;
}

inline Tc enumTc(const char *name, std::initializer_list<std::pair<const char *, DDS_Long>> literals,
                 DDS_ExtensibilityKind ext = DDS_EXTENSIBILITY_EXTENSIBLE) {
    std::vector<DDS_EnumMember> ms;
    for (const auto &l : literals) ms.push_back(DDS_EnumMember{const_cast<char *>(l.first), l.second});
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc tc(
        DDS_TypeCodeFactory_create_enum_tc_arrayI(tcf(), name, ext, ms.data(), static_cast<DDS_Long>(ms.size()), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK) << name;
    return tc;
}

// A union member with the discriminator labels that select it; several labels may share one
// member.
struct C {
    const char *name;
    std::vector<DDS_Long> labels;
    const DDS_TypeCode *type;
};

// The default index counts positions in the case list, and -1 stands for a union without a default
// member.
inline Tc unionTc(const char *name, const DDS_TypeCode *disc, std::initializer_list<C> cases,
                  DDS_Long defaultIndex = -1, DDS_ExtensibilityKind ext = DDS_EXTENSIBILITY_EXTENSIBLE) {
    // The descriptors below store bare pointers into the label vectors, so this copy has to stay
    // alive until the factory call returns.
    std::vector<C> keep(cases);
    std::vector<DDS_UnionMemberDesc> ms;
    for (const C &c : keep) {
        ms.push_back(DDS_UnionMemberDesc{c.name, DDS_BOOLEAN_FALSE, c.labels.data(),
                                         static_cast<DDS_UnsignedLong>(c.labels.size()), c.type});
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc tc(DDS_TypeCodeFactory_create_union_tc_arrayI(tcf(), name, ext, disc, defaultIndex, ms.data(), ms.size(), &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK) << name;
    return tc;
}

inline Tc aliasTc(const char *name, const DDS_TypeCode *target) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc tc(DDS_TypeCodeFactory_create_alias_tc(tcf(), name, target, DDS_BOOLEAN_FALSE, &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK) << name;
    return tc;
}

inline Tc stringTc(DDS_UnsignedLong bound) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc tc(DDS_TypeCodeFactory_create_string_tc(tcf(), bound, &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    return tc;
}

inline Tc sequenceTc(const DDS_TypeCode *element, DDS_UnsignedLong bound) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc tc(DDS_TypeCodeFactory_create_sequence_tc(tcf(), bound, element, &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    return tc;
}

// One entry per dimension, so {2, 3} describes a two-dimensional array of six elements.
inline Tc arrayTc(const DDS_TypeCode *element, std::initializer_list<DDS_UnsignedLong> dims) {
    std::vector<DDS_UnsignedLong> d(dims);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    Tc tc(DDS_TypeCodeFactory_create_array_tc_arrayI(tcf(), d.data(), d.size(), element, &ex));
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    return tc;
}

// struct NAME { sequence<NAME> children; } (the member's element type is
// the struct itself).
inline Tc recursiveTc(const char *name, DDS_ExtensibilityKind ext = DDS_EXTENSIBILITY_EXTENSIBLE) {
    // A type cannot name itself before it exists, so the struct is created empty, a sequence of it
    // is added as a member, and the element is then redirected to the struct.
    Tc node = structTc(name, {}, ext);
    Tc seq = sequenceTc(node.get(), 0x7FFFFFFF);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member(node.get(), "children", DDS_TYPECODE_MEMBER_ID_INVALID, seq.get(),
                            DDS_TYPECODE_MEMBER_REQUIRED, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    // Both calls return the address of a slot, not the type in it, which lets the element be
    // replaced in place. The old element is deleted first. This relies on the added member holding
    // its own copy; if the slot already held node, the delete would destroy the struct being
    // built.
    DDS_TypeCode **member = DDS_TypeCode_member_type_reference(node.get(), 0, &ex);
    DDS_TypeCode **element = DDS_TypeCode_content_type_reference(*member, &ex);
    DDS_TypeCodeFactory_delete_tc(tcf(), *element, &ex);
    *element = node.get();
    // Returning moves ownership without moving the type code, so the pointer just stored in the
    // element remains valid.
    return node;
}

inline std::string toString(const DDS_TypeCode *tc, bool complete = false) {
    DDS_TypeCodePrintFormatProperty format = DDS_TYPECODE_PRINT_FORMAT_PROPERTY_DEFAULT;
    format.print_complete_type = complete ? 1 : 0;
    DDS_UnsignedLong size = 0;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // With no buffer the call reports the size needed, including the terminator; the second call
    // writes the text.
    DDS_TypeCode_to_string_w_format(tc, nullptr, &size, &format, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    // The filler is a visible mismatch: bytes that the second call fails to write would show up in
    // a comparison instead of passing for terminators.
    std::string text(size, '\x7f');
    DDS_TypeCode_to_string_w_format(tc, text.data(), &size, &format, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_OK);
    EXPECT_EQ(size, text.size());
    // Drops the terminator, so a size of 1 gives an empty string. The test for zero keeps the
    // unsigned subtraction from wrapping around.
    text.resize(size > 0 ? size - 1 : 0);
    return text;
}

}  // namespace qolvtest

#endif
