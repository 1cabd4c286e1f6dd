// An optional run-time type that is one pointer to a heap type code, so a
// C record's type-code member (null when the record has none) is viewed in
// place as an empty or set optional.  A value that owns its type code
// (owning()) frees it when it goes; a view over a record's member never
// does, the record owns it.
#ifndef ZUV_CORE_OPTIONAL_TYPE_HPP
#define ZUV_CORE_OPTIONAL_TYPE_HPP

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_typecode.h"
#include "zuv/core/xtypes/dynamic_type.hpp"

namespace zuv {
namespace core {

template <typename T>
class optional;

template <>
class optional<xtypes::DynamicTypeImpl> {
public:
    optional() noexcept : type_code_(nullptr) {}
    // Takes ownership of a type code made by the C type-code factory.
    explicit optional(DDS_TypeCode *owned) noexcept : type_code_(owned) {}
    optional(optional &&other) noexcept : type_code_(other.type_code_) { other.type_code_ = nullptr; }
    optional &operator=(optional &&other) noexcept {
        if (this != &other) {
            release();
            type_code_ = other.type_code_;
            other.type_code_ = nullptr;
        }
        return *this;
    }
    optional(const optional &) = delete;
    optional &operator=(const optional &) = delete;
    ~optional() { release(); }

    bool has_value() const noexcept { return type_code_ != nullptr; }
    bool is_set() const noexcept { return has_value(); }
    explicit operator bool() const noexcept { return has_value(); }
    // PreconditionNotMetError "uninitialized optional value" when empty.
    const xtypes::DynamicTypeImpl &value() const {
        if (type_code_ == nullptr) throw dds::core::PreconditionNotMetError("uninitialized optional value");
        return xtypes::DynamicTypeImpl::from_native(*type_code_);
    }

    const DDS_TypeCode *native() const noexcept { return type_code_; }
    // Gives the type code up without freeing it.
    DDS_TypeCode *release_native() noexcept {
        DDS_TypeCode *released = type_code_;
        type_code_ = nullptr;
        return released;
    }

    // The view of a record's type-code member (never freed through it).
    static const optional &view(DDS_TypeCode *const &member) noexcept {
        return *reinterpret_cast<const optional *>(&member);
    }

private:
    void release() noexcept {
        if (type_code_ == nullptr) return;
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), type_code_, &ex);
        type_code_ = nullptr;
    }

    DDS_TypeCode *type_code_;
};

}  // namespace core
}  // namespace zuv

#endif
