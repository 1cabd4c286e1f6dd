// Members of run-time types: each member object is one C member record
// held by value, so the members inside a type code can be viewed as these
// classes in place.  Structure members, union members (with their labels)
// and enumerators share the record and differ in what they expose.
#ifndef ZUV_CORE_XTYPES_MEMBER_HPP
#define ZUV_CORE_XTYPES_MEMBER_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "dds_c/dds_c_typecode.h"
#include "zuv/core/xtypes/dynamic_type.hpp"

namespace zuv {
namespace core {

struct MemberNativeAdapter {
    using native_type = DDS_TypeCodeMember;
    static void initialize(DDS_TypeCodeMember &m);
    static void finalize(DDS_TypeCodeMember &m);
    static void copy(DDS_TypeCodeMember &to, const DDS_TypeCodeMember &from);
    // Member equality is the member classes' own comparison.
    static bool equals(const DDS_TypeCodeMember &, const DDS_TypeCodeMember &) { return false; }
};

namespace xtypes {

class AbstractMember {
public:
    using native_type = DDS_TypeCodeMember;

    AbstractMember(const AbstractMember &other);
    AbstractMember &operator=(const AbstractMember &other);
    ~AbstractMember();

    std::string name() const;

    const DDS_TypeCodeMember &native() const { return native_; }
    DDS_TypeCodeMember &native() { return native_; }

protected:
    AbstractMember();
    void set_name(const std::string &name);
    // Forgets the record's contents without releasing them (they moved
    // into a type).
    void clear();

    DDS_TypeCodeMember native_;
};

class AbstractAggregationMember : public AbstractMember {
public:
    const DynamicTypeImpl &type() const;
    // The record's member-type pointer itself.
    DDS_TypeCode *&native_type() { return native_.type; }
    bool is_pointer() const;
    bool has_id() const;
    uint32_t get_id() const;
    uint8_t get_flags() const;

protected:
    AbstractAggregationMember() = default;
    AbstractAggregationMember(const std::string &name, const DynamicTypeImpl &type);
    void set_id_impl(uint32_t id) { native_.id = static_cast<int32_t>(id); }
    void set_pointer_impl(bool pointer) { native_.is_pointer = pointer ? 1 : 0; }
};

// A structure member.
class MemberImpl : public AbstractAggregationMember {
public:
    MemberImpl(const std::string &name, const DynamicTypeImpl &type);

    bool is_key() const;
    bool is_optional() const;
    bool is_bitset() const;
    bool has_bitbound() const { return false; }
    uint32_t get_bitbound() const { return 32; }

    MemberImpl &name(const std::string &name);
    using AbstractMember::name;
    MemberImpl &key(bool key);
    MemberImpl &optional(bool optional);
    MemberImpl &id(uint32_t id);
    MemberImpl &pointer(bool pointer);
    // Bit fields are not built through this class: both leave the member
    // as it is.
    MemberImpl &bitset(bool) { return *this; }
    MemberImpl &bitbound(uint32_t) { return *this; }

    bool operator==(const MemberImpl &other) const;
    bool operator!=(const MemberImpl &other) const { return !(*this == other); }

private:
    friend class StructTypeImpl;
    using AbstractMember::clear;
};

// A union member and its labels.
class UnionMember : public AbstractAggregationMember {
public:
    static const int32_t DEFAULT_LABEL;

    UnionMember(const std::string &name, const DynamicTypeImpl &type);
    UnionMember(const std::string &name, const DynamicTypeImpl &type, int32_t label);
    UnionMember(const std::string &name, const DynamicTypeImpl &type, const std::vector<int32_t> &labels);

    UnionMember &label(int32_t label);
    UnionMember &labels(const std::vector<int32_t> &labels);
    uint32_t label_count() const { return native_.label_count; }
    // Below two labels the one label held in the record (also without any).
    std::vector<int32_t> labels() const;

    UnionMember &name(const std::string &name);
    using AbstractMember::name;
    UnionMember &id(uint32_t id);
    UnionMember &pointer(bool pointer);

    bool operator==(const UnionMember &other) const;
    bool operator!=(const UnionMember &other) const { return !(*this == other); }

private:
    friend class UnionTypeImpl;
    using AbstractMember::clear;
};

// An enumerator.
class EnumMemberImpl : public AbstractMember {
public:
    EnumMemberImpl(const std::string &name, int32_t ordinal);

    EnumMemberImpl &name(const std::string &name);
    using AbstractMember::name;
    EnumMemberImpl &ordinal(int32_t ordinal);
    int32_t ordinal() const { return native_.ordinal; }

    bool operator==(const EnumMemberImpl &other) const;
    bool operator!=(const EnumMemberImpl &other) const { return !(*this == other); }
};

}  // namespace xtypes
}  // namespace core
}  // namespace zuv

#endif
