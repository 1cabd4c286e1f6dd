// The C entity's lock as a scoped object: taken on construction, given
// back on destruction (or earlier by unlock()); it keeps the entity alive
// while held.
#ifndef ZUV_CORE_ENTITY_LOCK_HPP
#define ZUV_CORE_ENTITY_LOCK_HPP

#include <memory>
#include <utility>

#include "zuv/core/entity.hpp"

namespace zuv {
namespace core {

// Holds the C entity's lock for its lifetime (and the entity alive).
class EntityLock {
public:
    explicit EntityLock(const std::shared_ptr<Entity> &entity);
    explicit EntityLock(Entity &entity);
    template <typename Reference, typename = decltype(std::declval<const Reference &>().delegate())>
    explicit EntityLock(const Reference &reference) : EntityLock(std::shared_ptr<Entity>(reference.delegate())) {}
    ~EntityLock();
    EntityLock(const EntityLock &) = delete;
    EntityLock &operator=(const EntityLock &) = delete;

    void unlock();

private:
    void lock_impl();

    std::shared_ptr<Entity> entity_;
    bool locked_ = false;
};

}  // namespace core
}  // namespace zuv

#endif
