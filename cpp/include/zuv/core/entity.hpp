// The base of every C++ entity: it holds the C entity it wraps, ties the
// two lifetimes together (the C entity's binding slot points back at the
// object), keeps the object alive while it is retained, and turns every
// operation on a closed object into AlreadyClosedError.
#ifndef ZUV_CORE_ENTITY_HPP
#define ZUV_CORE_ENTITY_HPP

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "dds/core/status/status_mask.hpp"
#include "dds_c/dds_c_entity.h"
#include "zuv/core/detail/listener_holder.hpp"
#include "zuv/core/detail/retainable_type.hpp"
#include "zuv/core/instance_handle.hpp"

namespace zuv {
namespace core {

namespace cond {
class StatusCondition;
}

class Entity : public detail::RetainableType<Entity, 2ul> {
public:
    // The C entity (may be disabled: it is left as it is) and the holder of
    // the entity's listener (never null).
    Entity(DDS_EntityImpl *native, std::shared_ptr<detail::ListenerHolder> listener_holder);
    // With the second member true, the C entity is enabled once the first
    // reference to the object exists (and the C entity points at it).
    Entity(const std::pair<DDS_EntityImpl *, bool> &native, std::shared_ptr<detail::ListenerHolder> listener_holder);
    virtual ~Entity();

    // Entity implementations do their own close work first (detach and
    // delete the C entity), then call this one.
    virtual void close();
    virtual void reserved_data(void *data);
    virtual void *reserved_data();

    DDS_EntityImpl *native_entity() const { return native_.load(std::memory_order_acquire); }
    void native_entity(DDS_EntityImpl *native) { native_.store(native, std::memory_order_release); }
    bool closed() const { return native_entity() == nullptr; }
    // AlreadyClosedError ("already closed") once closed.
    void assert_not_closed() const;

    void enable();
    bool enabled() const;
    dds::core::status::StatusMask status_changes();
    InstanceHandle instance_handle() const;

    // Called by every reference built from the object.
    void remember_reference(const std::shared_ptr<Entity> &self);
    // The application's retain: the object lives until close() even when
    // no reference is left.  Counted once however often it is called.
    void retain();
    // Undoes retain(): the object goes with its last reference.
    void unretain();
    void retain_for_listener();
    void unretain_for_listener();
    // IllegalOperationError when the plain-pointer listener setter
    // (pointer_setter true) follows a shared-pointer listener.
    void assert_legal_listener_setter_call(bool pointer_setter) const;

    // The entity's status condition: one object while any reference to it
    // lives, a new one after.
    std::shared_ptr<cond::StatusCondition> status_condition_ref() const;

    bool created_from_native() const { return created_from_native_; }
    void created_from_native(bool value) { created_from_native_ = value; }

    // A hook called once by close() with its argument (exceptions logged).
    void close_hook(std::function<void(void *)> hook, void *argument);

    const std::shared_ptr<detail::ListenerHolder> &listener_holder() const { return listener_holder_; }

private:
    enum RetainReason : std::size_t { APPLICATION_RETAIN = 0, LISTENER_RETAIN = 1 };

    void enable_native();

    std::atomic<DDS_EntityImpl *> native_;
    mutable std::weak_ptr<cond::StatusCondition> status_condition_;
    bool created_from_native_ = false;
    bool enable_on_reference_ = false;
    void *close_hook_argument_ = nullptr;
    std::function<void(void *)> close_hook_;
    std::shared_ptr<detail::ListenerHolder> listener_holder_;
};

}  // namespace core
}  // namespace zuv

#endif
