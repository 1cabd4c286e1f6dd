// The base of the value types: a value holds its one implementation
// object by value (no sharing), compares through it and hands it out as
// its delegate.
#ifndef DDS_CORE_VALUE_HPP
#define DDS_CORE_VALUE_HPP

#include <utility>

namespace dds {
namespace core {

template <typename D>
class Value {
protected:
    Value() : d_() {}
    Value(const Value &other) = default;
    Value(Value &&other) = default;
    Value &operator=(const Value &other) = default;
    Value &operator=(Value &&other) = default;
    template <typename... Args>
    explicit Value(std::in_place_t, Args &&...args) : d_(std::forward<Args>(args)...) {}
    ~Value() = default;

public:
    bool operator==(const Value &other) const { return d_ == other.d_; }
    bool operator!=(const Value &other) const { return !(d_ == other.d_); }

    const D *operator->() const { return &d_; }
    D *operator->() { return &d_; }
    const D &delegate() const { return d_; }
    D &delegate() { return d_; }

protected:
    D d_;
};

}  // namespace core
}  // namespace dds

#endif
