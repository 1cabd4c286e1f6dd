// What keeps an object alive when no application reference stands for it:
// each reason to live (a retain by the application, an installed listener)
// is a flag, and while any is set the object holds a strong reference to
// itself (the pin).  The object also remembers a weak reference to itself,
// from which its own shared owners are found again.
//
// Retains and releases may come from different threads (the application's
// and the middleware's), so the count, the flags and the pin change under
// one lock; the pin is dropped outside it, as dropping it may destroy the
// object.
#ifndef ZUV_CORE_DETAIL_RETAINABLE_TYPE_HPP
#define ZUV_CORE_DETAIL_RETAINABLE_TYPE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "dds/core/exception.hpp"

namespace zuv {
namespace core {
namespace detail {

template <typename T, std::size_t Reasons>
class RetainableType {
public:
    RetainableType(const RetainableType &) = delete;
    RetainableType &operator=(const RetainableType &) = delete;

    // A strong reference to the object; AlreadyClosedError ("already
    // closed") when no owner holds it any more.
    std::shared_ptr<T> get_reference() const {
        std::shared_ptr<T> self = weak_self_.lock();
        if (!self) throw dds::core::AlreadyClosedError("already closed");
        return self;
    }

    int32_t retain_count() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return retain_count_;
    }
    bool pinned() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<bool>(pin_);
    }

protected:
    RetainableType() = default;
    ~RetainableType() = default;

    // Stores the weak self reference (kept as it is when it already names
    // this owner group, so that readers on other threads never see it
    // change) and refreshes the pin while retained.
    void remember_self(const std::shared_ptr<T> &self) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (weak_self_.owner_before(self) || self.owner_before(weak_self_) || weak_self_.expired()) {
            weak_self_ = self;
        }
        if (retain_count_ > 0) pin_ = weak_self_.lock();
    }

    // Sets the reason's flag; the first time it also counts and pins.
    void retain_for(std::size_t reason) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (retained_[reason]) return;
        if (!pin_) pin_ = weak_self_.lock();
        ++retain_count_;
        retained_[reason] = true;
    }

    // Clears the reason's flag; the last reason drops the pin.
    void unretain_for(std::size_t reason) {
        std::shared_ptr<T> dropped;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!retained_[reason]) return;
            if (retain_count_ > 0 && --retain_count_ == 0) dropped = std::move(pin_);
            retained_[reason] = false;
        }
    }

    // Every reason released at once (closing).
    void release_all_retains() {
        std::shared_ptr<T> dropped;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            dropped = std::move(pin_);
            retain_count_ = 0;
            retained_.fill(false);
        }
    }

    // The weak self reference itself: its address is what the C object
    // keeps.
    std::weak_ptr<T> &weak_self() { return weak_self_; }
    void release_self_references() {
        std::lock_guard<std::mutex> guard(mutex_);
        pin_.reset();
        weak_self_.reset();
    }

private:
    mutable std::mutex mutex_;
    int32_t retain_count_ = 0;
    std::weak_ptr<T> weak_self_;
    std::shared_ptr<T> pin_;
    std::array<bool, Reasons> retained_{};
};

}  // namespace detail
}  // namespace core
}  // namespace zuv

#endif
