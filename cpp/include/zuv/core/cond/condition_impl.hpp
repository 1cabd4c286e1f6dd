// The implementation behind every C++ condition: it wraps one C condition,
// which points back at it through its user object, carries the
// application's handler, and keeps itself alive while wait sets hold it.
//
// A condition is attached on the application's thread and released by an
// asynchronous wait set's pool thread, so the wait-set count is atomic and
// the pin changes under a lock.
#ifndef ZUV_CORE_COND_CONDITION_IMPL_HPP
#define ZUV_CORE_COND_CONDITION_IMPL_HPP

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "dds/core/status/status_mask.hpp"
#include "dds_c/dds_c_condition.h"

namespace zuv {
namespace core {

class Entity;

namespace cond {

namespace detail {

// The application's handler, called with no argument.
class ConditionHandler {
public:
    virtual ~ConditionHandler() = default;
    virtual void operator()() = 0;
};

template <typename Functor>
class FunctorConditionHandler final : public ConditionHandler {
public:
    explicit FunctorConditionHandler(Functor functor) : functor_(std::move(functor)) {}
    void operator()() override { functor_(); }

private:
    Functor functor_;
};

}  // namespace detail

class Condition {
public:
    // NullPointer: "Failed to create Condition".
    explicit Condition(DDS_Condition *native);
    virtual ~Condition();
    Condition(const Condition &) = delete;
    Condition &operator=(const Condition &) = delete;

    bool trigger_value() const;
    // Calls the handler when the condition is triggered and has one.
    void dispatch();

    // The handler is replaced while no wait set dispatches the condition.
    template <typename Functor>
    void handler(Functor &&functor) {
        set_handler(new detail::FunctorConditionHandler<std::decay_t<Functor>>(std::forward<Functor>(functor)));
    }
    void reset_handler_impl();
    bool has_handler() const { return handler_ != nullptr; }

    // The C condition's user object.
    void reserved_data(void *data);
    void *reserved_data() const;

    DDS_Condition *native_condition() const { return native_; }
    void native_condition(DDS_Condition *native) { native_ = native; }

    // Called by every reference built from the condition.
    void remember_reference(const std::shared_ptr<Condition> &self);
    // A strong reference to the condition, empty once it is going away.
    std::shared_ptr<Condition> create_shared_from_this() const;
    std::weak_ptr<Condition> get_weak_ref() const;

    // One wait set (of either kind) more holds the condition.
    void retain_for_waitset();
    // One less; the last releases the pin.
    void unretain_for_waitset();
    // One less; the pin, when this was the last, is handed to the caller,
    // who drops it where destroying the condition is safe.
    std::shared_ptr<Condition> unretain_for_waitset_deferred();
    uint32_t waitset_retain_count() const { return retain_count_.load(std::memory_order_acquire); }

private:
    void set_handler(detail::ConditionHandler *handler);

    DDS_Condition *native_;
    std::atomic<uint32_t> retain_count_{0};
    std::weak_ptr<Condition> weak_self_;
    std::shared_ptr<Condition> pin_;
    // Whether pin_ is set, for readers that take no lock.
    std::atomic<bool> pinned_{false};
    detail::ConditionHandler *handler_ = nullptr;
    mutable std::mutex pin_mutex_;
};

// A condition the application triggers itself.
class GuardCondition : public Condition {
public:
    GuardCondition();
    ~GuardCondition() override;
    using Condition::trigger_value;
    void trigger_value(bool value);
};

// The status condition of an entity: triggered while one of its enabled
// statuses has changed.  It keeps its entity alive.
class StatusCondition : public Condition {
public:
    explicit StatusCondition(DDS_StatusCondition *native);
    ~StatusCondition() override;

    void enabled_statuses(const dds::core::status::StatusMask &mask);
    dds::core::status::StatusMask enabled_statuses() const;
    // The entity; AlreadyClosedError once it is closed.
    std::shared_ptr<Entity> entity() const;
    void entity(std::shared_ptr<Entity> entity) { entity_ = std::move(entity); }

private:
    std::shared_ptr<Entity> entity_;
};

// The C handler every condition dispatched by the middleware's threads
// gets: it finds the C++ condition and dispatches it.
struct ConditionHandlerForwarder {
    static void on_condition_triggered(void *handler_data, DDS_Condition *condition);
};
DDS_ConditionHandler create_native_handler();

}  // namespace cond
}  // namespace core
}  // namespace zuv

#endif
