// Where an entity keeps the application's listener: a holder that can
// drop it when the entity closes and tell whether one is set, whatever the
// listener's interface.
#ifndef ZUV_CORE_DETAIL_LISTENER_HOLDER_HPP
#define ZUV_CORE_DETAIL_LISTENER_HOLDER_HPP

#include <memory>
#include <utility>

namespace zuv {
namespace core {
namespace detail {

class ListenerHolder {
public:
    virtual ~ListenerHolder() = default;
    virtual void close() {}
    virtual bool has_listener() const { return false; }
};

// Holds the application's listener of one interface by shared pointer.
template <typename Listener>
class SharedPtrListenerHolder : public ListenerHolder {
public:
    SharedPtrListenerHolder() = default;
    explicit SharedPtrListenerHolder(std::shared_ptr<Listener> listener) : listener_(std::move(listener)) {}
    ~SharedPtrListenerHolder() override { listener_.reset(); }

    void close() override { listener_.reset(); }
    bool has_listener() const override { return static_cast<bool>(listener_); }

    const std::shared_ptr<Listener> &listener() const { return listener_; }
    void listener(std::shared_ptr<Listener> listener) { listener_ = std::move(listener); }

private:
    std::shared_ptr<Listener> listener_;
};

}  // namespace detail
}  // namespace core
}  // namespace zuv

#endif
