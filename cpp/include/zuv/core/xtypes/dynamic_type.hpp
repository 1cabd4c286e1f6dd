// Run-time types: a type object is one C type code held by value, so a
// type code met anywhere in the C library can be viewed as one in place.
// The kinds follow the standard C++ mapping's numbering, in which one bit
// each marks primitive, constructed, collection and aggregation kinds.
#ifndef ZUV_CORE_XTYPES_DYNAMIC_TYPE_HPP
#define ZUV_CORE_XTYPES_DYNAMIC_TYPE_HPP

#include <cstdint>
#include <iosfwd>
#include <string>

#include "dds/core/safe_enumeration.hpp"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typecode_print.h"

namespace dds {
namespace core {
namespace xtypes {

struct TypeKind_def {
    enum type : int32_t {
        NO_TYPE = 0,
        PRIMITIVE_TYPE = 0x4000,
        CONSTRUCTED_TYPE = 0x8000,
        COLLECTION_TYPE = 0x0200,
        AGGREGATION_TYPE = 0x0100,
        BOOLEAN_TYPE = 0x4001,
        UINT_8_TYPE = 0x4002,
        INT_16_TYPE = 0x4003,
        UINT_16_TYPE = 0x4004,
        INT_32_TYPE = 0x4005,
        UINT_32_TYPE = 0x4006,
        INT_64_TYPE = 0x4007,
        UINT_64_TYPE = 0x4008,
        FLOAT_32_TYPE = 0x4009,
        FLOAT_64_TYPE = 0x400A,
        FLOAT_128_TYPE = 0x400B,
        CHAR_8_TYPE = 0x400C,
        CHAR_16_TYPE = 0x400D,
        ENUMERATION_TYPE = 0x8001,
        ALIAS_TYPE = 0x8003,
        ARRAY_TYPE = 0x8204,
        SEQUENCE_TYPE = 0x8205,
        STRING_TYPE = 0x8206,
        WSTRING_TYPE = 0x8208,
        UNION_TYPE = 0x8108,
        STRUCTURE_TYPE = 0x8109
    };
};
using TypeKind = dds::core::safe_enum<TypeKind_def>;

struct ExtensibilityKind_def {
    enum type : int32_t { FINAL = 0, EXTENSIBLE = 1, MUTABLE = 2 };
};
using ExtensibilityKind = dds::core::safe_enum<ExtensibilityKind_def>;

}  // namespace xtypes
}  // namespace core
}  // namespace dds

namespace zuv {
namespace core {

// The four record operations of a type object.  Copies of a serialized
// type code come out expanded; a serialized one is never finalized.
struct DynamicTypeNativeAdapter {
    using native_type = DDS_TypeCode;
    static void initialize(DDS_TypeCode &tc);
    static void finalize(DDS_TypeCode &tc);
    static void copy(DDS_TypeCode &to, const DDS_TypeCode &from);
    static bool equals(const DDS_TypeCode &a, const DDS_TypeCode &b);
};

namespace xtypes {

// The print settings of a type printed as IDL (the C record as it is).
class DynamicTypePrintFormatProperty {
public:
    DynamicTypePrintFormatProperty() : native_{0, 0, 0} {}
    DynamicTypePrintFormatProperty(int32_t indent, bool print_ordinals, bool print_complete_type)
        : native_{indent, static_cast<uint8_t>(print_ordinals ? 1 : 0),
                  static_cast<uint8_t>(print_complete_type ? 1 : 0)} {}
    int32_t indent() const { return native_.indent; }
    bool print_ordinals() const { return native_.print_ordinals != 0; }
    bool print_complete_type() const { return native_.print_complete_type != 0; }
    const DDS_TypeCodePrintFormatProperty &native() const { return native_; }

private:
    DDS_TypeCodePrintFormatProperty native_;
};

class DynamicTypeImpl {
public:
    using native_type = DDS_TypeCode;

    DynamicTypeImpl();
    DynamicTypeImpl(const DynamicTypeImpl &other);
    DynamicTypeImpl &operator=(const DynamicTypeImpl &other);
    ~DynamicTypeImpl();

    dds::core::xtypes::TypeKind kind() const;
    std::string name() const;

    bool operator==(const DynamicTypeImpl &other) const;
    bool operator!=(const DynamicTypeImpl &other) const { return !(*this == other); }

    const DDS_TypeCode &native() const { return native_; }
    DDS_TypeCode &native() { return native_; }

    // A C type code viewed as a type object (no copy).
    static const DynamicTypeImpl &from_native(const DDS_TypeCode &tc) {
        return *reinterpret_cast<const DynamicTypeImpl *>(&tc);
    }
    static DynamicTypeImpl &from_native(DDS_TypeCode &tc) { return *reinterpret_cast<DynamicTypeImpl *>(&tc); }

protected:
    // Runs f on the record; a failure finalizes what f built.
    template <typename F>
    void build(F &&f) {
        try {
            f(native_);
        } catch (...) {
            DynamicTypeNativeAdapter::finalize(native_);
            DynamicTypeNativeAdapter::initialize(native_);
            throw;
        }
    }

    DDS_TypeCode native_;
};

namespace detail {

// The kind of the standard mapping of a C kind.
dds::core::xtypes::TypeKind get_type_kind_from_native(DDS_TCKind kind);
// Throws the type-code exception of code with text when code is not OK.
void check_tc(DDS_ExceptionCode_t code, const char *text);

}  // namespace detail

std::string type_name(const DynamicTypeImpl &type);
// The first type of the alias chain that is not an alias (a reference into
// type's graph).
const DynamicTypeImpl &resolve_alias(const DynamicTypeImpl &type);
// Prints the type as IDL on the logger's plain output.
void print_idl(const DynamicTypeImpl &type, unsigned int indent = 0);
std::ostream &to_string(std::ostream &out, const DynamicTypeImpl &type,
                        const DynamicTypePrintFormatProperty &format = DynamicTypePrintFormatProperty());
std::string to_string(const DynamicTypeImpl &type,
                      const DynamicTypePrintFormatProperty &format = DynamicTypePrintFormatProperty());
std::ostream &operator<<(std::ostream &out, const DynamicTypeImpl &type);

// The built-in type of a primitive: a view of the C library's own type
// code, never copied or freed.
template <typename T>
const DynamicTypeImpl &primitive_type();

#define ZUV_XTYPES_DECLARE_PRIMITIVE(T) \
    template <>                         \
    const DynamicTypeImpl &primitive_type<T>()
ZUV_XTYPES_DECLARE_PRIMITIVE(bool);
ZUV_XTYPES_DECLARE_PRIMITIVE(char);
ZUV_XTYPES_DECLARE_PRIMITIVE(uint8_t);
ZUV_XTYPES_DECLARE_PRIMITIVE(int16_t);
ZUV_XTYPES_DECLARE_PRIMITIVE(uint16_t);
ZUV_XTYPES_DECLARE_PRIMITIVE(int32_t);
ZUV_XTYPES_DECLARE_PRIMITIVE(uint32_t);
ZUV_XTYPES_DECLARE_PRIMITIVE(int64_t);
ZUV_XTYPES_DECLARE_PRIMITIVE(uint64_t);
ZUV_XTYPES_DECLARE_PRIMITIVE(float);
ZUV_XTYPES_DECLARE_PRIMITIVE(double);
ZUV_XTYPES_DECLARE_PRIMITIVE(wchar_t);
ZUV_XTYPES_DECLARE_PRIMITIVE(long double);
#undef ZUV_XTYPES_DECLARE_PRIMITIVE

}  // namespace xtypes

namespace memory {

template <typename T>
struct ObjectAllocator;

// A type record in core-heap memory, released by the C type-code factory
// with the type code that refers to it.
template <>
struct ObjectAllocator<xtypes::DynamicTypeImpl> {
    static DDS_TypeCode *create(const xtypes::DynamicTypeImpl &type);
};

}  // namespace memory
}  // namespace core
}  // namespace zuv

namespace dds {
namespace core {
namespace xtypes {

bool is_primitive_type(const zuv::core::xtypes::DynamicTypeImpl &type);
bool is_constructed_type(const zuv::core::xtypes::DynamicTypeImpl &type);
bool is_collection_type(const zuv::core::xtypes::DynamicTypeImpl &type);
bool is_aggregation_type(const zuv::core::xtypes::DynamicTypeImpl &type);

}  // namespace xtypes
}  // namespace core
}  // namespace dds

#endif
