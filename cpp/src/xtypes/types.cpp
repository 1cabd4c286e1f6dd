// The kinds of run-time types: how each builds its type code, and the
// queries of constructed, collection and alias types.
#include "zuv/core/xtypes/types.hpp"

#include <stdexcept>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_typecode_support.h"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core::xtypes {

namespace {

// Passed to each initialize call below; these fill in a type code that the type object already
// contains instead of returning a new one.
DDS_TypeCodeFactory *typeFactory() { return DDS_TypeCodeFactory_get_stateless_instance(); }

// Runs a type-code query and checks its exception code.
template <typename Query>
auto askType(const char *text, Query &&query) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The answer is held back until the code has been checked, so a caller never sees the value of
    // a failed query.
    auto answer = query(&ex);
    detail::check_tc(ex, text);
    return answer;
}

// The index that stands for "no such member"; it is also what -1 becomes when cast to uint32_t, as
// the find methods do with their answers.
const uint32_t kNotFound = 0xffffffffu;

// Casts the value straight across with no table, as extensibility_kind() does the other way, so
// the C++ and C enumerations must keep the same numbering.
DDS_ExtensibilityKind nativeExtensibility(dds::core::xtypes::ExtensibilityKind kind) {
    return static_cast<DDS_ExtensibilityKind>(kind.underlying());
}

}  // namespace

// ------------------------------------------------------ constructed types

template <typename Member>
dds::core::xtypes::ExtensibilityKind AbstractConstructedType<Member>::extensibility_kind() const {
    return static_cast<dds::core::xtypes::ExtensibilityKind_def::type>(
        askType("failed to get type's extensibility kind",
                [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_extensibility_kind(&native_, ex); }));
}

template <typename Member>
void AbstractConstructedType<Member>::set_extensibility_kind_impl(dds::core::xtypes::ExtensibilityKind kind) {
    (void)DDS_TypeCode_set_extensibility_kindI(&native_, nativeExtensibility(kind));
}

template <typename Member>
uint32_t AbstractConstructedType<Member>::member_count() const {
    return askType("failed to get member count",
                   [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_member_count(&native_, ex); });
}

// Returns a view of the record inside the type code, not a copy, so the reference must not outlive
// the type. The cast works only while the member classes have exactly the layout of
// DDS_TypeCodeMember: a data field or virtual function added to one of them would break it.
template <typename Member>
const Member &AbstractConstructedType<Member>::member(uint32_t index) const {
    const DDS_TypeCodeMember *m = askType("failed to get member by index", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_get_member_by_index(&native_, index, ex);
    });
    // A null record that came with a good exception code is reported as an index out of bounds, so
    // the dereference below never meets null.
    if (m == nullptr) detail::check_tc(DDS_EXCEPTION_CODE_BOUNDS, "failed to get member by index");
    return *reinterpret_cast<const Member *>(m);
}

// Goes through the index: the name is looked up first and the record fetched by position. An
// unknown name throws here, whereas find_member_by_name can hand kNotFound back.
template <typename Member>
const Member &AbstractConstructedType<Member>::member(const std::string &name) const {
    const uint32_t index = find_member_by_name(name);
    if (index == kNotFound) throw dds::core::PreconditionNotMetError("member " + name + " doesn't exist");
    return member(index);
}

// Callers should compare the result with the not-found index before using it as a position; only
// failures the engine reports through the exception code throw. The lookups by label and by id
// work the same way.
template <typename Member>
uint32_t AbstractConstructedType<Member>::find_member_by_name(const std::string &name) const {
    return static_cast<uint32_t>(askType("failed to find member by name", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_find_member_by_name(&native_, name.c_str(), ex);
    }));
}

template <typename Member>
uint32_t AbstractConstructedType<Member>::find_member_by_label_impl(int32_t label) const {
    return static_cast<uint32_t>(askType("failed to find member by label", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_find_member_by_label(&native_, label, ex);
    }));
}

template <typename Member>
uint32_t AbstractConstructedType<Member>::find_member_by_id_impl(uint32_t id) const {
    return static_cast<uint32_t>(askType("failed to find member by id", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_find_member_by_id(&native_, static_cast<DDS_Long>(id), ex);
    }));
}

// member(i) yields a reference into the type, and push_back copies it through the member's copy
// constructor. The vector therefore owns its records and stays usable after the type has changed
// or gone.
template <typename Member>
std::vector<Member> AbstractConstructedType<Member>::members() const {
    const uint32_t count = member_count();
    std::vector<Member> result;
    result.reserve(count);
    for (uint32_t i = 0; i < count; ++i) result.push_back(member(i));
    return result;
}

// The size depends on the encapsulation, so callers must pass the id of the one they will
// serialize with; the minimum and key sizes below take it for the same reason.
template <typename Member>
uint32_t AbstractConstructedType<Member>::cdr_serialized_sample_max_size(int16_t encapsulation_id) const {
    return askType("failed to get max serialized sample size", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_cdr_serialized_sample_max_size(&native_, encapsulation_id, ex);
    });
}

template <typename Member>
uint32_t AbstractConstructedType<Member>::cdr_serialized_sample_min_size(int16_t encapsulation_id) const {
    return askType("failed to get min serialized sample size", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_cdr_serialized_sample_min_size(&native_, encapsulation_id, ex);
    });
}

template <typename Member>
uint32_t AbstractConstructedType<Member>::cdr_serialized_sample_key_max_size(int16_t encapsulation_id) const {
    return askType("failed to get max serialized key size", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_cdr_serialized_sample_key_max_size(&native_, encapsulation_id, ex);
    });
}

// The template bodies live in this source file, so other sources can link only against the
// instantiations listed here. A new kind of member needs its own line.
template class AbstractConstructedType<MemberImpl>;
template class AbstractConstructedType<UnionMember>;
template class AbstractConstructedType<EnumMemberImpl>;

// ----------------------------------------------------------- structures

StructTypeImpl::StructTypeImpl(const std::string &name) {
    // initialize() writes to native_ itself, so the type code that build passes in is left
    // unnamed.
    build([&](DDS_TypeCode &) { initialize(name, nullptr, false); });
}

// Asks for the parent to be copied, so the new type does not depend on the lifetime of the
// caller's parent object.
StructTypeImpl::StructTypeImpl(const std::string &name, const StructTypeImpl &parent) {
    build([&](DDS_TypeCode &) { initialize(name, &parent, true); });
}

// The parent decides the kind of type code: without one a plain struct is made, with one a value
// type, which can carry a base. base_or_null() relies on this difference. Either way the type
// starts with no members of its own, and is extensible until extensibility_kind() changes it.
void StructTypeImpl::initialize(const std::string &name, const StructTypeImpl *parent, bool copy_parent) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    if (parent == nullptr) {
        DDS_TypeCodeFactory_initialize_struct_tcI(typeFactory(), &native_, name.c_str(), DDS_EXTENSIBILITY_EXTENSIBLE,
                                                  nullptr, &ex);
    } else {
        DDS_TypeCodeFactory_initialize_value_tcI(typeFactory(), &native_, name.c_str(), DDS_EXTENSIBILITY_EXTENSIBLE,
                                                 DDS_VM_NONE, const_cast<DDS_TypeCode *>(&parent->native()), nullptr,
                                                 copy_parent ? 1 : 0, &ex);
    }
    detail::check_tc(ex, "failed to create struct type");
}

StructTypeImpl &StructTypeImpl::extensibility_kind(dds::core::xtypes::ExtensibilityKind kind) {
    set_extensibility_kind_impl(kind);
    return *this;
}

// Only a structure made with a parent has a base (a plain structure has
// none to ask for; a base-less one made as a value type has the null type).
const DDS_TypeCode *StructTypeImpl::base_or_null() const {
    const DDS_TCKind kind =
        askType("failed to get base type", [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_kind(&native_, ex); });
    if (kind != DDS_TK_VALUE && kind != DDS_TK_SPARSE) return nullptr;
    // Asked only after the kind check, because a plain struct would answer this query with an
    // exception code, and has_parent() would then throw instead of returning false.
    const DDS_TypeCode *base = askType("failed to get base type", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_concrete_base_type(&native_, ex);
    });
    if (base == nullptr) return nullptr;
    const DDS_TCKind base_kind =
        askType("failed to get base type", [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_kind(base, ex); });
    return base_kind == DDS_TK_NULL ? nullptr : base;
}

bool StructTypeImpl::has_parent() const { return base_or_null() != nullptr; }

// Throws when there is no base, so call has_parent() first if that is in doubt. The result refers
// to the base held within this type's code, and the cast needs StructTypeImpl to add no data to
// the native type code.
const StructTypeImpl &StructTypeImpl::parent() const {
    const DDS_TypeCode *base = base_or_null();
    if (base == nullptr) throw dds::core::PreconditionNotMetError("StructType has no parent");
    return *reinterpret_cast<const StructTypeImpl *>(base);
}

// Passes the fields of the record one by one and leaves the member untouched, so the same member
// can be added to several types. Each member goes in as public and not as a bitfield.
StructTypeImpl &StructTypeImpl::add_member(const MemberImpl &member) {
    const DDS_TypeCodeMember &m = member.native();
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member_ex(&native_, m.name, m.id, m.type, m.flags, DDS_PUBLIC_MEMBER, m.is_pointer,
                               DDS_TYPECODE_NOT_BITFIELD, &ex);
    detail::check_tc(ex, "Failed to add member to type");
    return *this;
}

// The 0 before the exception code asks the engine to take the name and type over instead of
// copying them. From then on they belong to this type.
void StructTypeImpl::move_member_impl(MemberImpl &member) {
    DDS_TypeCodeMember &m = member.native();
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member_exI(&native_, m.name, m.id, m.type, m.flags, DDS_PUBLIC_MEMBER, m.is_pointer,
                                DDS_TYPECODE_NOT_BITFIELD, 0, &ex);
    detail::check_tc(ex, "Failed to add member to type");
    // Must come after the check: a failed add throws first, leaving the member with its contents.
    // After a successful one the record is emptied without freeing, as its destructor would
    // otherwise release what this type now holds.
    member.clear();
}

// --------------------------------------------------------------- unions

UnionTypeImpl::UnionTypeImpl(const std::string &name, const DynamicTypeImpl &discriminator_type) {
    build([&](DDS_TypeCode &) { initialize(name, discriminator_type); });
}

void UnionTypeImpl::initialize(const std::string &name, const DynamicTypeImpl &discriminator_type) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The -1 is the default index, meaning that no member is the default yet; add_member_impl
    // replaces it when a member with the default label arrives.
    DDS_TypeCodeFactory_initialize_union_tcI(typeFactory(), &native_, name.c_str(), DDS_EXTENSIBILITY_EXTENSIBLE,
                                             &discriminator_type.native(), -1, nullptr, &ex);
    detail::check_tc(ex, "failed to create enum type");
}

const DynamicTypeImpl &UnionTypeImpl::discriminator() const {
    const DDS_TypeCode *tc = askType("failed to get base type", [&](DDS_ExceptionCode_t *ex) {
        return DDS_TypeCode_discriminator_type(&native_, ex);
    });
    // A missing discriminator with a good exception code is treated as a wrong kind of type, which
    // keeps null from being dereferenced.
    if (tc == nullptr) detail::check_tc(DDS_EXCEPTION_CODE_BAD_KIND, "failed to get base type");
    return DynamicTypeImpl::from_native(*tc);
}

UnionTypeImpl &UnionTypeImpl::extensibility_kind(dds::core::xtypes::ExtensibilityKind kind) {
    set_extensibility_kind_impl(kind);
    return *this;
}

UnionTypeImpl &UnionTypeImpl::add_member(const UnionMember &member) {
    // The const_cast is there because the shared helper also serves moves. With move false the
    // engine is told to copy and the member is not cleared.
    add_member_impl(const_cast<UnionMember &>(member), false);
    return *this;
}

void UnionTypeImpl::add_member_impl(UnionMember &member, bool move) {
    DDS_TypeCodeMember &m = member.native();
    // The labels are lent to the sequence, not copied.
    int32_t *labels = m.label_count < 2 ? &m.label : m.labels;
    DDS_LongSeq sequence = DDS_SEQUENCE_INITIALIZER;
    if (!DDS_LongSeq_loan_contiguous(&sequence, labels, static_cast<DDS_Long>(m.label_count),
                                     static_cast<DDS_Long>(m.label_count))) {
        throw dds::core::Error("Failed to add member to type");
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member_to_union_exI(&native_, m.name, m.id, &sequence, m.type, m.is_pointer, move ? 0 : 1, &ex);
    (void)DDS_LongSeq_unloan(&sequence);
    // Checked only after the loan has ended, so that an exception cannot leave the sequence still
    // holding the member's labels when it is destroyed.
    detail::check_tc(ex, "Failed to add member to type");
    // Looks for the default label wherever the record keeps its labels. One match is enough, so a
    // member labelled with 3 and the default label is both case 3 and the default.
    bool is_default = false;
    if (m.label_count == 1) {
        is_default = m.label == UnionMember::DEFAULT_LABEL;
    } else {
        for (uint32_t i = 0; i < m.label_count && m.labels != nullptr; ++i) {
            if (m.labels[i] == UnionMember::DEFAULT_LABEL) is_default = true;
        }
    }
    if (is_default) {
        // The member just added is the last one, so its index is the count less one: added to a
        // union of two, it makes the count 3 and the default index 2. The subtraction is done in
        // 64 signed bits so that a count of 0 shows up as negative instead of wrapping.
        const int64_t index = static_cast<int64_t>(member_count()) - 1;
        if (index < 0) throw std::out_of_range("possible overflow in cast from size_t");
        native_.default_index = static_cast<int32_t>(index);
    }
    // Left until last because the code above still reads the labels from the record.
    if (move) member.clear();
}

// --------------------------------------------------------- enumerations

EnumTypeImpl::EnumTypeImpl(const std::string &name) {
    build([&](DDS_TypeCode &) { initialize(name); });
}

// Delegates to the constructor above, so the object counts as built before members are added. If
// one of them is refused, the destructor runs and releases the type code. Members keep the order
// of the vector.
EnumTypeImpl::EnumTypeImpl(const std::string &name, const std::vector<EnumMemberImpl> &members) : EnumTypeImpl(name) {
    for (const EnumMemberImpl &m : members) add_member(m);
}

void EnumTypeImpl::initialize(const std::string &name) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_initialize_enum_tcI(typeFactory(), &native_, name.c_str(), DDS_EXTENSIBILITY_EXTENSIBLE,
                                            nullptr, &ex);
    detail::check_tc(ex, "failed to create enum type");
}

EnumTypeImpl &EnumTypeImpl::extensibility_kind(dds::core::xtypes::ExtensibilityKind kind) {
    set_extensibility_kind_impl(kind);
    return *this;
}

// Only the name and ordinal reach the type code, and the member itself is left unchanged.
EnumTypeImpl &EnumTypeImpl::add_member(const EnumMemberImpl &member) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_add_member_to_enum(&native_, member.native().name, member.ordinal(), &ex);
    detail::check_tc(ex, "failed to add member to enum type");
    return *this;
}

// ---------------------------------------------------------- collections

const DynamicTypeImpl &CollectionTypeImpl::content_type() const {
    const DDS_TypeCode *tc = askType("failed to get collection content type",
                                     [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_content_type(&native_, ex); });
    if (tc == nullptr) detail::check_tc(DDS_EXCEPTION_CODE_BAD_KIND, "failed to get collection content type");
    return DynamicTypeImpl::from_native(*tc);
}

uint32_t UnidimensionalCollectionTypeImpl::bounds() const {
    return askType("failed to get collection bounds",
                   [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_length(&native_, ex); });
}

// The element type is copied into the sequence, so the caller may destroy its own afterwards.
SequenceTypeImpl::SequenceTypeImpl(const DynamicTypeImpl &element_type, uint32_t bound) {
    build([&](DDS_TypeCode &) { initialize(&element_type, bound, true); });
}

// With copy false the sequence refers to the caller's element type instead of a copy. A null
// element type is passed on as null. The const_cast only satisfies the C signature.
void SequenceTypeImpl::initialize(const DynamicTypeImpl *element_type, uint32_t bound, bool copy) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_initialize_sequence_tcI(
        typeFactory(), &native_, bound,
        element_type != nullptr ? const_cast<DDS_TypeCode *>(&element_type->native()) : nullptr, copy ? 1 : 0, &ex);
    detail::check_tc(ex, "failed to create sequence type");
}

// Works on the type code build passes in, and throws from inside build if the engine refuses the
// bound. WStringTypeImpl differs only in the kind it asks for.
StringTypeImpl::StringTypeImpl(uint32_t bound) {
    build([&](DDS_TypeCode &tc) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCodeFactory_initialize_string_tcI(typeFactory(), &tc, DDS_TK_STRING, bound, &ex);
        detail::check_tc(ex, "failed to create string type");
    });
}

WStringTypeImpl::WStringTypeImpl(uint32_t bound) {
    build([&](DDS_TypeCode &tc) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCodeFactory_initialize_string_tcI(typeFactory(), &tc, DDS_TK_WSTRING, bound, &ex);
        detail::check_tc(ex, "failed to create wstring type");
    });
}

// A one-dimensional array is the general case with a single entry: dimension 10 becomes the list
// {10}. The call to build is made inside initialize, not here as for the other types.
ArrayTypeImpl::ArrayTypeImpl(const DynamicTypeImpl &element_type, uint32_t dimension) {
    initialize(&element_type, std::vector<unsigned int>{dimension}, true);
}

void ArrayTypeImpl::initialize(const DynamicTypeImpl *element_type, const zuv::core::vector<unsigned int> &dimensions,
                               bool copy) {
    build([&](DDS_TypeCode &tc) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        // The dimensions are passed by reinterpreting the vector as the C sequence, which holds
        // only while zuv::core::vector has the layout of DDS_UnsignedLongSeq. A std::vector must
        // never be cast this way.
        DDS_TypeCodeFactory_initialize_array_tcI(
            typeFactory(), &tc, reinterpret_cast<const DDS_UnsignedLongSeq *>(&dimensions),
            element_type != nullptr ? const_cast<DDS_TypeCode *>(&element_type->native()) : nullptr, copy ? 1 : 0, &ex);
        detail::check_tc(ex, "failed to create array type");
    });
}

// Converts the dimensions to the vector type that can be read as a C sequence, then calls the
// overload above. The temporary lives until that call returns, which is as long as it is needed.
void ArrayTypeImpl::initialize(const DynamicTypeImpl *element_type, const std::vector<unsigned int> &dimensions,
                               bool copy) {
    initialize(element_type, zuv::core::vector<unsigned int>(dimensions), copy);
}

uint32_t ArrayTypeImpl::dimension_count() const {
    return askType("failed to get array dimension count",
                   [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_array_dimension_count(&native_, ex); });
}

// The index counts from 0 and must be below dimension_count(). An array made with {2, 3} has two
// dimensions, and dimension(1) is 3.
uint32_t ArrayTypeImpl::dimension(uint32_t index) const {
    return askType("failed to get array dimension",
                   [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_array_dimension(&native_, index, ex); });
}

// The product of all dimensions, not their number: {2, 3} gives 6.
uint32_t ArrayTypeImpl::total_element_count() const {
    return askType("failed to get array total element count",
                   [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_element_count(&native_, ex); });
}

// -------------------------------------------------------------- aliases

AliasTypeImpl::AliasTypeImpl(const std::string &name, const DynamicTypeImpl &related_type, bool pointer) {
    build([&](DDS_TypeCode &tc) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCodeFactory_initialize_alias_tcI(typeFactory(), &tc, name.c_str(), &related_type.native(),
                                                 pointer ? 1 : 0, &ex);
        detail::check_tc(ex, "failed to create alias type");
    });
}

// The aliased type is stored as the content type, hence the same query as for collections. It goes
// one step only: for an alias of an alias the result is the inner alias, and the caller must
// repeat the call to reach the type beneath.
const DynamicTypeImpl &AliasTypeImpl::related_type() const {
    const DDS_TypeCode *tc = askType("failed to get alias related type",
                                     [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_content_type(&native_, ex); });
    if (tc == nullptr) detail::check_tc(DDS_EXCEPTION_CODE_BAD_KIND, "failed to get alias related type");
    return DynamicTypeImpl::from_native(*tc);
}

bool AliasTypeImpl::is_pointer() const {
    return askType("failed to check if alias type is pointer",
                   [&](DDS_ExceptionCode_t *ex) { return DDS_TypeCode_is_alias_pointer(&native_, ex); }) == 1;
}

}  // namespace zuv::core::xtypes

namespace dds::core::xtypes {

// These three tests read the type's current kind on each call, so a later change through
// extensibility_kind() shows at once. A structure built here without setting a kind answers true
// to is_extensible alone.
bool is_final(const zuv::core::xtypes::StructTypeImpl &type) {
    return type.extensibility_kind() == ExtensibilityKind::FINAL;
}
bool is_extensible(const zuv::core::xtypes::StructTypeImpl &type) {
    return type.extensibility_kind() == ExtensibilityKind::EXTENSIBLE;
}
bool is_mutable(const zuv::core::xtypes::StructTypeImpl &type) {
    return type.extensibility_kind() == ExtensibilityKind::MUTABLE;
}

}  // namespace dds::core::xtypes
