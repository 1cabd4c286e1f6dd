// A value that may be unset, as the optional members of the C records are.
#ifndef ZUV_CORE_OPTIONAL_VALUE_HPP
#define ZUV_CORE_OPTIONAL_VALUE_HPP

#include <utility>

#include "dds/core/exception.hpp"

namespace zuv {
namespace core {

template <typename T>
class optional_value {
public:
    optional_value() : value_(), is_set_(false) {}
    optional_value(const T &value) : value_(value), is_set_(true) {}

    bool is_set() const { return is_set_; }
    // PreconditionNotMetError "uninitialized optional value" when unset.
    const T &value() const {
        if (!is_set_) throw dds::core::PreconditionNotMetError("uninitialized optional value");
        return value_;
    }
    optional_value &value(const T &value) {
        value_ = value;
        is_set_ = true;
        return *this;
    }
    void reset() {
        value_ = T();
        is_set_ = false;
    }

    bool operator==(const optional_value &other) const {
        return is_set_ == other.is_set_ && (!is_set_ || value_ == other.value_);
    }
    bool operator!=(const optional_value &other) const { return !(*this == other); }

private:
    T value_;
    bool is_set_;
};

}  // namespace core
}  // namespace zuv

#endif
