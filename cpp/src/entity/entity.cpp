// The entity base: closed checks, the C entity's common operations, the
// self reference written into the C entity's binding slot, the retains,
// the cached status condition and the base close work.
#include "zuv/core/entity.hpp"

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "zuv/core/cond/condition_impl.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core {

namespace {

// Ties a C++ entity to its C entity and controls how long each side can reach the other. After
// construction, remember_reference must run: it stores the self reference, publishes it in the C
// entity's slot and performs any postponed enable. From then on callbacks can get from the C
// entity to the C++ object, and retains keep that object alive without an outside reference.
// Closing runs the hook, drops the C pointer, then releases the retains and the listener. The
// check below treats NO_DATA as success, like OK.
void checkResult(DDS_ReturnCode_t result, const char *operation) {
    if (result != DDS_RETCODE_OK && result != DDS_RETCODE_NO_DATA) detail::throw_return_code_ex(result, operation);
}

// The C entity's lock, given back on every exit.
class NativeEntityLock {
public:
    // If locking fails the constructor throws, so the destructor doesn't run and no unlock is
    // tried.
    explicit NativeEntityLock(DDS_Entity *entity) : entity_(entity) {
        checkResult(DDS_Entity_lock(entity_), "lock entity");
    }
    ~NativeEntityLock() { (void)DDS_Entity_unlock(entity_); }
    NativeEntityLock(const NativeEntityLock &) = delete;
    NativeEntityLock &operator=(const NativeEntityLock &) = delete;

private:
    DDS_Entity *entity_;
};

}  // namespace

Entity::Entity(DDS_EntityImpl *native, std::shared_ptr<detail::ListenerHolder> listener_holder)
    : native_(native), listener_holder_(std::move(listener_holder)) {}

// The pair's second value asks for a postponed enable, which remember_reference carries out once
// the self reference is in place.
Entity::Entity(const std::pair<DDS_EntityImpl *, bool> &native, std::shared_ptr<detail::ListenerHolder> listener_holder)
    : native_(native.first), enable_on_reference_(native.second), listener_holder_(std::move(listener_holder)) {}

Entity::~Entity() {
    listener_holder_.reset();
    // The hook is dropped here without being called; only close() runs it.
    close_hook_ = nullptr;
    status_condition_.reset();
    release_self_references();
}

void Entity::assert_not_closed() const {
    if (closed()) throw dds::core::AlreadyClosedError("already closed");
}

void Entity::reserved_data(void *data) {
    assert_not_closed();
    // Written only when it changes: callbacks on other threads read it.
    if (DDS_Entity_get_reserved_cxx_dataI(native_entity()) == data) return;
    checkResult(DDS_Entity_set_reserved_cxx_dataI(native_entity(), data), "set reserved data");
}

void *Entity::reserved_data() {
    assert_not_closed();
    return DDS_Entity_get_reserved_cxx_dataI(native_entity());
}

void Entity::enable_native() {
    assert_not_closed();
    checkResult(DDS_Entity_enable(native_entity()), "enable entity");
}

void Entity::enable() { enable_native(); }

bool Entity::enabled() const {
    assert_not_closed();
    return DDS_Entity_is_enabled(native_entity()) != 0;
}

dds::core::status::StatusMask Entity::status_changes() {
    assert_not_closed();
    return dds::core::status::StatusMask(DDS_Entity_get_status_changes(native_entity()));
}

InstanceHandle Entity::instance_handle() const {
    assert_not_closed();
    return InstanceHandle(DDS_Entity_get_instance_handle(native_entity()));
}

void Entity::remember_reference(const std::shared_ptr<Entity> &self) {
    assert_not_closed();
    remember_self(self);
    // The slot gets the address of the weak reference inside this object, so it must be cleared
    // before the object goes away. It is written before the enable below, because an enabled
    // entity can start delivering callbacks that look for the C++ object.
    reserved_data(&weak_self());
    if (enable_on_reference_) {
        enable_native();
        // Cleared only after the enable succeeded; if that throws, the request stays pending.
        enable_on_reference_ = false;
    }
}

void Entity::retain() {
    assert_not_closed();
    // Application and listener retains are kept under separate keys, so releasing one kind leaves
    // the other in force.
    retain_for(APPLICATION_RETAIN);
}

void Entity::unretain() { unretain_for(APPLICATION_RETAIN); }

void Entity::retain_for_listener() { retain_for(LISTENER_RETAIN); }

void Entity::unretain_for_listener() { unretain_for(LISTENER_RETAIN); }

void Entity::assert_legal_listener_setter_call(bool pointer_setter) const {
    assert_not_closed();
    // Once the holder has a shared listener, the raw pointer setter is refused. The shared pointer
    // setter passes false and may replace it.
    if (pointer_setter && listener_holder_->has_listener()) {
        throw dds::core::IllegalOperationError(
            "listener(Listener*) can't be used since set_listener(shared_ptr<Listener>) has already been called");
    }
}

std::shared_ptr<cond::StatusCondition> Entity::status_condition_ref() const {
    assert_not_closed();
    assert_not_closed();
    // Held across the lookup and the creation, so two threads asking at once end up with the same
    // condition.
    NativeEntityLock lock(native_entity());
    // The entity keeps only a weak reference, so a condition that nobody holds any longer is built
    // anew on the next call.
    if (std::shared_ptr<cond::StatusCondition> cached = status_condition_.lock()) return cached;
    assert_not_closed();
    DDS_StatusCondition *native = DDS_Entity_get_statuscondition(native_entity());
    if (native == nullptr) detail::throw_get_entity_ex("StatusCondition");
    std::shared_ptr<cond::StatusCondition> condition(new cond::StatusCondition(native));
    condition->remember_reference(condition);
    condition->entity(get_reference());
    status_condition_ = condition;
    return condition;
}

// There is room for one hook: a later call replaces the earlier hook and its argument.
void Entity::close_hook(std::function<void(void *)> hook, void *argument) {
    close_hook_ = std::move(hook);
    close_hook_argument_ = argument;
}

void Entity::close() {
    if (close_hook_) {
        // Runs while the C pointer is still in place. An exception from the hook doesn't stop the
        // rest of the close.
        detail::call_without_throwing("Entity::close()", [this] { close_hook_(close_hook_argument_); });
        close_hook_ = nullptr;
    }
    native_entity(nullptr);
    release_all_retains();
    listener_holder_->close();
}

}  // namespace zuv::core
