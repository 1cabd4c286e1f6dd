// The kinds of run-time types: structures, unions and enumerations with
// their members, sequences, arrays, strings, wide strings and aliases.
// Each class has exactly the storage of DynamicTypeImpl, so each is a type
// object and a C type code can be viewed as any of them in place.
#ifndef ZUV_CORE_XTYPES_TYPES_HPP
#define ZUV_CORE_XTYPES_TYPES_HPP

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "dds_c/dds_c_typecode.h"
#include "zuv/core/vector.hpp"
#include "zuv/core/xtypes/dynamic_type.hpp"
#include "zuv/core/xtypes/member.hpp"

namespace zuv {
namespace core {
namespace xtypes {

// The member accessors the three constructed kinds share.
template <typename Member>
class AbstractConstructedType : public DynamicTypeImpl {
public:
    dds::core::xtypes::ExtensibilityKind extensibility_kind() const;
    uint32_t member_count() const;
    const Member &member(uint32_t index) const;
    // PreconditionNotMetError when the type has no such member.
    const Member &member(const std::string &name) const;
    // 0xffffffff when the type has no such member.
    uint32_t find_member_by_name(const std::string &name) const;
    // Builds a new vector with member objects of its own, while member() hands out a const
    // reference. A loop over member_count() and member(index) avoids making those copies.
    std::vector<Member> members() const;
    uint32_t cdr_serialized_sample_max_size(int16_t encapsulation_id) const;
    uint32_t cdr_serialized_sample_min_size(int16_t encapsulation_id) const;
    uint32_t cdr_serialized_sample_key_max_size(int16_t encapsulation_id) const;

protected:
    AbstractConstructedType() = default;
    // Each derived class wraps this in a public setter that returns its own type, so that calls
    // can be chained. Such a setter has the same name as the getter here and would hide it, which
    // is why those classes repeat the getter in a using declaration.
    void set_extensibility_kind_impl(dds::core::xtypes::ExtensibilityKind kind);
    // One search serves two lookups: a union's find_member_by_label(5) and an enumeration's
    // find_member_by_ordinal(5) both arrive here with 5. A change to the matching affects both
    // kinds.
    uint32_t find_member_by_label_impl(int32_t label) const;
    uint32_t find_member_by_id_impl(uint32_t id) const;
};

// Add no data member or virtual function to this class or the other type classes: from_native
// casts a C record straight to a type object, and any change of layout would break such views.
class StructTypeImpl : public AbstractConstructedType<MemberImpl> {
public:
    // A new structure is extensible.
    explicit StructTypeImpl(const std::string &name);
    // With a parent the structure takes the parent's extensibility.
    StructTypeImpl(const std::string &name, const StructTypeImpl &parent);
    template <typename MemberIter>
    StructTypeImpl(const std::string &name, MemberIter first, MemberIter last) : StructTypeImpl(name) {
        // The delegated constructor has finished by now, so an exception from add_member or from
        // the iterators also runs the destructor. By then build has finalized and reinitialized
        // the record, so the destructor meets an empty record and not a half-built one.
        build([&](DDS_TypeCode &) {
            for (; first != last; ++first) add_member(*first);
        });
    }
    StructTypeImpl(const std::string &name, const std::vector<MemberImpl> &members)
        : StructTypeImpl(name, members.begin(), members.end()) {}

    void initialize(const std::string &name, const StructTypeImpl *parent, bool copy_parent);

    using AbstractConstructedType<MemberImpl>::extensibility_kind;
    StructTypeImpl &extensibility_kind(dds::core::xtypes::ExtensibilityKind kind);
    // The test for a parent, as parent() returns a reference and cannot express that there is
    // none.
    bool has_parent() const;
    const StructTypeImpl &parent() const;
    uint32_t find_member_by_id(uint32_t id) const { return find_member_by_id_impl(id); }
    StructTypeImpl &add_member(const MemberImpl &member);
    // Adds the member, taking over its type (the member is left empty).
    void move_member_impl(MemberImpl &member);

protected:
    StructTypeImpl() = default;

private:
    const DDS_TypeCode *base_or_null() const;
};

class UnionTypeImpl : public AbstractConstructedType<UnionMember> {
public:
    UnionTypeImpl(const std::string &name, const DynamicTypeImpl &discriminator_type);
    template <typename MemberIter>
    UnionTypeImpl(const std::string &name, const DynamicTypeImpl &discriminator_type, MemberIter first, MemberIter last)
        : UnionTypeImpl(name, discriminator_type) {
        // The delegated constructor has set up the name and discriminator before the first member
        // is added. The range is walked once, in order, and an empty one leaves a union without
        // members. When adding fails, build resets the record before the destructor of the already
        // constructed object runs.
        build([&](DDS_TypeCode &) {
            for (; first != last; ++first) add_member(*first);
        });
    }
    UnionTypeImpl(const std::string &name, const DynamicTypeImpl &discriminator_type,
                  const std::vector<UnionMember> &members)
        : UnionTypeImpl(name, discriminator_type, members.begin(), members.end()) {}

    void initialize(const std::string &name, const DynamicTypeImpl &discriminator_type);

    const DynamicTypeImpl &discriminator() const;
    using AbstractConstructedType<UnionMember>::extensibility_kind;
    UnionTypeImpl &extensibility_kind(dds::core::xtypes::ExtensibilityKind kind);
    uint32_t find_member_by_label(int32_t label) const { return find_member_by_label_impl(label); }
    uint32_t find_member_by_id(uint32_t id) const { return find_member_by_id_impl(id); }
    UnionTypeImpl &add_member(const UnionMember &member);
    // Adds the member; with move the union takes over the member's type.
    void add_member_impl(UnionMember &member, bool move);

protected:
    UnionTypeImpl() = default;
};

class EnumTypeImpl : public AbstractConstructedType<EnumMemberImpl> {
public:
    explicit EnumTypeImpl(const std::string &name);
    EnumTypeImpl(const std::string &name, const std::vector<EnumMemberImpl> &members);

    void initialize(const std::string &name);

    using AbstractConstructedType<EnumMemberImpl>::extensibility_kind;
    EnumTypeImpl &extensibility_kind(dds::core::xtypes::ExtensibilityKind kind);
    EnumTypeImpl &add_member(const EnumMemberImpl &member);
    uint32_t find_member_by_ordinal(int32_t ordinal) const { return find_member_by_label_impl(ordinal); }

protected:
    EnumTypeImpl() = default;
};

class CollectionTypeImpl : public DynamicTypeImpl {
public:
    const DynamicTypeImpl &content_type() const;

protected:
    CollectionTypeImpl() = default;
};

// The one-bound collections: sequences, strings and wide strings. Arrays derive from
// CollectionTypeImpl directly because they carry a list of dimensions instead.
class UnidimensionalCollectionTypeImpl : public CollectionTypeImpl {
public:
    uint32_t bounds() const;

protected:
    UnidimensionalCollectionTypeImpl() = default;
};

class SequenceTypeImpl : public UnidimensionalCollectionTypeImpl {
public:
    static const uint32_t UNBOUNDED = 0x7fffffff;

    // Given a single argument that is itself declared as SequenceTypeImpl, overload resolution
    // picks the copy constructor and yields the same sequence type again. To get a sequence of
    // sequences, pass the bound too, as in SequenceTypeImpl(inner, 10), or pass inner as a
    // DynamicTypeImpl reference.
    explicit SequenceTypeImpl(const DynamicTypeImpl &element_type, uint32_t bound = UNBOUNDED);
    void initialize(const DynamicTypeImpl *element_type, uint32_t bound, bool copy);

protected:
    SequenceTypeImpl() = default;
};

class StringTypeImpl : public UnidimensionalCollectionTypeImpl {
public:
    explicit StringTypeImpl(uint32_t bound);
};

class WStringTypeImpl : public UnidimensionalCollectionTypeImpl {
public:
    explicit WStringTypeImpl(uint32_t bound);
};

class ArrayTypeImpl : public CollectionTypeImpl {
public:
    ArrayTypeImpl(const DynamicTypeImpl &element_type, uint32_t dimension);
    // No other constructor of this class is delegated to, so when initialize throws, only the base
    // class destructors run, on the record as initialize left it.
    template <typename DimensionIter>
    ArrayTypeImpl(const DynamicTypeImpl &element_type, DimensionIter first, DimensionIter last) {
        initialize(&element_type, std::vector<unsigned int>(first, last), true);
    }
    ArrayTypeImpl(const DynamicTypeImpl &element_type, const std::vector<unsigned int> &dimensions) {
        initialize(&element_type, dimensions, true);
    }

    // InvalidArgumentError for an empty dimension list.
    void initialize(const DynamicTypeImpl *element_type, const zuv::core::vector<unsigned int> &dimensions, bool copy);
    // The range and vector constructors end up in this overload, with copy set to true.
    void initialize(const DynamicTypeImpl *element_type, const std::vector<unsigned int> &dimensions, bool copy);

    uint32_t dimension_count() const;
    uint32_t dimension(uint32_t index) const;
    uint32_t total_element_count() const;

protected:
    ArrayTypeImpl() = default;
};

class AliasTypeImpl : public DynamicTypeImpl {
public:
    AliasTypeImpl(const std::string &name, const DynamicTypeImpl &related_type, bool pointer = false);

    // Goes one step only. For an alias A of an alias B of int32_t, A gives B here, while
    // resolve_alias(A) goes on to int32_t.
    const DynamicTypeImpl &related_type() const;
    bool is_pointer() const;

protected:
    AliasTypeImpl() = default;
};

// These declarations keep including files from instantiating the template, whose member functions
// are only declared in this header. A constructed type with another member class needs its own
// explicit instantiation next to the function definitions.
extern template class AbstractConstructedType<MemberImpl>;
extern template class AbstractConstructedType<UnionMember>;
extern template class AbstractConstructedType<EnumMemberImpl>;

}  // namespace xtypes
}  // namespace core
}  // namespace zuv

namespace dds {
namespace core {
namespace xtypes {

// These three tests accept structures only; for a union or an enumeration, compare
// extensibility_kind() instead.
bool is_final(const zuv::core::xtypes::StructTypeImpl &type);
bool is_extensible(const zuv::core::xtypes::StructTypeImpl &type);
bool is_mutable(const zuv::core::xtypes::StructTypeImpl &type);

}  // namespace xtypes
}  // namespace core
}  // namespace dds

#endif
