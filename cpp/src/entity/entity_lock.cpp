// The scoped C entity lock: taken when built, given back when destroyed,
// with a failure to give it back logged rather than thrown.
#include "zuv/core/entity_lock.hpp"

#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core {

EntityLock::EntityLock(const std::shared_ptr<Entity> &entity) : entity_(entity) { lock_impl(); }

EntityLock::EntityLock(Entity &entity) : entity_(entity.get_reference()) { lock_impl(); }

EntityLock::~EntityLock() {
    if (locked_) {
        try {
            unlock();
        } catch (...) {
            detail::log_callback_exception("~EntityLock", "Failed to unlock Entity in destructor", __FILE__, __LINE__);
        }
    }
    entity_.reset();
}

void EntityLock::lock_impl() {
    entity_->assert_not_closed();
    const DDS_ReturnCode_t result = DDS_Entity_lock(entity_->native_entity());
    if (result != DDS_RETCODE_OK) detail::throw_return_code_ex(result, "failed to lock Entity");
    locked_ = true;
}

void EntityLock::unlock() {
    if (!locked_) return;
    entity_->assert_not_closed();
    const DDS_ReturnCode_t result = DDS_Entity_unlock(entity_->native_entity());
    if (result != DDS_RETCODE_OK) detail::throw_return_code_ex(result, "failed to unlock Entity");
    locked_ = false;
}

}  // namespace zuv::core
