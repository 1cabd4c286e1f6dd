// Applications hold references, never implementation objects: a reference
// shares ownership of its implementation, forwards to it with ->, and may
// be null.  A reference built from an object tells the object about it
// (remember_reference), which is how an object finds its own owners again
// from a C callback.
#ifndef DDS_CORE_REFERENCE_HPP
#define DDS_CORE_REFERENCE_HPP

#include <memory>
#include <type_traits>
#include <utility>

#include "dds/core/exception.hpp"

namespace dds {
namespace core {

// The value of a null reference.
class null_type {};
inline constexpr null_type null{};

// Selects the constructor of a reference that takes a new implementation
// object built around an existing C entity.
struct construct_from_native_tag_t {};
inline constexpr construct_from_native_tag_t construct_from_native_tag{};

namespace detail {

// Objects that want to know their owners have remember_reference; others
// (wait sets, tokens) are simply shared.
template <typename D>
auto remember_reference_of(const std::shared_ptr<D> &object, int)
    -> decltype(object->remember_reference(object), void()) {
    object->remember_reference(object);
}
template <typename D>
void remember_reference_of(const std::shared_ptr<D> &, long) {}

}  // namespace detail

template <typename DELEGATE>
class Reference {
public:
    using DELEGATE_T = DELEGATE;
    using DELEGATE_REF_T = std::shared_ptr<DELEGATE>;

    Reference(null_type) noexcept {}
    // Shares the object and lets it remember this reference.
    explicit Reference(const DELEGATE_REF_T &object) : impl_(object) {
        if (impl_) detail::remember_reference_of(impl_, 0);
    }
    // Takes ownership of a new object; should remembering the reference
    // throw, the object is released with the reference.
    explicit Reference(DELEGATE_T *object) : impl_(object) {
        if (impl_) detail::remember_reference_of(impl_, 0);
    }
    // A reference to a derived implementation is a reference to its base.
    template <typename D, typename = std::enable_if_t<std::is_convertible<D *, DELEGATE_T *>::value &&
                                                      !std::is_same<D, DELEGATE_T>::value>>
    Reference(const Reference<D> &other) : impl_(other.delegate()) {}

    Reference(const Reference &) = default;
    Reference(Reference &&) noexcept = default;
    Reference &operator=(const Reference &) = default;
    Reference &operator=(Reference &&) noexcept = default;
    Reference &operator=(null_type) noexcept {
        impl_.reset();
        return *this;
    }
    ~Reference() = default;

    bool is_nil() const noexcept { return !impl_; }
    bool operator==(null_type) const noexcept { return is_nil(); }
    bool operator!=(null_type) const noexcept { return !is_nil(); }
    template <typename D>
    bool operator==(const Reference<D> &other) const noexcept {
        return impl_ == other.delegate();
    }
    template <typename D>
    bool operator!=(const Reference<D> &other) const noexcept {
        return impl_ != other.delegate();
    }

    const DELEGATE_REF_T &delegate() const noexcept { return impl_; }
    DELEGATE_REF_T &delegate() noexcept { return impl_; }

    // Throws NullReferenceError on a null reference.
    DELEGATE_T *operator->() const {
        if (!impl_) throw NullReferenceError("Null reference");
        return impl_.get();
    }

protected:
    Reference() = default;
    DELEGATE_REF_T impl_;
};

template <typename D>
bool operator==(null_type, const Reference<D> &reference) noexcept {
    return reference.is_nil();
}
template <typename D>
bool operator!=(null_type, const Reference<D> &reference) noexcept {
    return !reference.is_nil();
}

}  // namespace core
}  // namespace dds

#endif
