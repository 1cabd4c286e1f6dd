// The condition base: the C condition's user object pointing back at the
// C++ condition, the handler, the wait-set retains, and the forwarder
// through which the middleware's threads dispatch C++ conditions.
#include "zuv/core/cond/condition_impl.hpp"

#include "dds_c/dds_c_cxx_support.h"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core::cond {

namespace {

DDS_Condition *checkedNative(DDS_Condition *native) {
    if (native == nullptr) core::detail::throw_create_entity_ex("Condition");
    return native;
}

}  // namespace

Condition::Condition(DDS_Condition *native) : native_(checkedNative(native)) {}

Condition::~Condition() {
    reset_handler_impl();
    // A C condition that outlives its C++ object (a status condition) must
    // not lead the forwarder to it.
    if (native_ != nullptr && DDS_Condition_get_user_objectI(native_) == this) {
        DDS_Condition_set_user_objectI(native_, nullptr);
    }
    pin_.reset();
    pinned_.store(false, std::memory_order_relaxed);
    weak_self_.reset();
}

bool Condition::trigger_value() const { return DDS_Condition_get_trigger_value(native_) == 1; }

void Condition::dispatch() {
    // Read without the thread's worker: a dispatch reads it for every
    // triggered condition.
    if (handler_ != nullptr && DDS_Condition_get_trigger_valueI(native_) == DDS_BOOLEAN_TRUE) (*handler_)();
}

void Condition::set_handler(detail::ConditionHandler *handler) {
    delete handler_;
    handler_ = handler;
}

void Condition::reset_handler_impl() {
    delete handler_;
    handler_ = nullptr;
}

void Condition::reserved_data(void *data) {
    // Written only when it changes: the middleware's threads read it.
    if (DDS_Condition_get_user_objectI(native_) != data) DDS_Condition_set_user_objectI(native_, data);
}

void *Condition::reserved_data() const { return DDS_Condition_get_user_objectI(native_); }

void Condition::remember_reference(const std::shared_ptr<Condition> &self) {
    // The usual case changes nothing: a reference from the condition's own
    // owners, and a retained condition that is pinned already.
    const bool same_owners = !weak_self_.owner_before(self) && !self.owner_before(weak_self_);
    if (!same_owners ||
        (retain_count_.load(std::memory_order_acquire) > 0 && !pinned_.load(std::memory_order_acquire))) {
        std::lock_guard<std::mutex> guard(pin_mutex_);
        // Kept when it already names this owner group, so that threads
        // locking it never see it change.
        if (weak_self_.owner_before(self) || self.owner_before(weak_self_) || weak_self_.expired()) {
            weak_self_ = self;
        }
        if (retain_count_.load(std::memory_order_relaxed) > 0) {
            pin_ = weak_self_.lock();
            pinned_.store(static_cast<bool>(pin_), std::memory_order_release);
        }
    }
    reserved_data(this);
}

std::shared_ptr<Condition> Condition::create_shared_from_this() const { return weak_self_.lock(); }

std::weak_ptr<Condition> Condition::get_weak_ref() const {
    std::lock_guard<std::mutex> guard(pin_mutex_);
    return weak_self_;
}

void Condition::retain_for_waitset() {
    std::lock_guard<std::mutex> guard(pin_mutex_);
    if (!pin_) pin_ = weak_self_.lock();
    pinned_.store(static_cast<bool>(pin_), std::memory_order_release);
    retain_count_.fetch_add(1, std::memory_order_acq_rel);
}

std::shared_ptr<Condition> Condition::unretain_for_waitset_deferred() {
    std::lock_guard<std::mutex> guard(pin_mutex_);
    const uint32_t count = retain_count_.load(std::memory_order_relaxed);
    if (count == 0) return nullptr;
    retain_count_.store(count - 1, std::memory_order_release);
    if (count - 1 > 0) return nullptr;
    pinned_.store(false, std::memory_order_release);
    return std::move(pin_);
}

void Condition::unretain_for_waitset() {
    // Dropped after the lock is given back: it may destroy the condition.
    std::shared_ptr<Condition> dropped = unretain_for_waitset_deferred();
}

void ConditionHandlerForwarder::on_condition_triggered(void *, DDS_Condition *condition) {
    core::detail::call_without_throwing("on_condition_triggered", [condition] {
        auto *object = static_cast<Condition *>(DDS_Condition_get_user_objectI(condition));
        if (object != nullptr) object->dispatch();
    });
}

DDS_ConditionHandler create_native_handler() {
    DDS_ConditionHandler handler;
    handler.handler_context = nullptr;
    handler.on_condition_triggered = &ConditionHandlerForwarder::on_condition_triggered;
    return handler;
}

}  // namespace zuv::core::cond
