// The status condition of an entity: which of its statuses trigger it, and
// the entity it belongs to.
#ifndef DDS_CORE_COND_STATUS_CONDITION_HPP
#define DDS_CORE_COND_STATUS_CONDITION_HPP

#include <memory>

#include "dds/core/cond/condition.hpp"
#include "dds/core/entity.hpp"
#include "dds/core/status/status_mask.hpp"

namespace dds {
namespace core {
namespace cond {

class StatusCondition : public Condition {
public:
    // The entity's one status condition (AlreadyClosedError on a closed
    // entity).
    template <typename D>
    explicit StatusCondition(const TEntity<D> &entity)
        : Condition(std::shared_ptr<zuv::core::cond::Condition>(entity->status_condition_ref())) {}
    StatusCondition(null_type) noexcept : Condition(null) {}

    void enabled_statuses(const status::StatusMask &mask) { impl()->enabled_statuses(mask); }
    status::StatusMask enabled_statuses() const { return impl()->enabled_statuses(); }
    // AlreadyClosedError once the entity is closed.
    Entity entity() const { return Entity(impl()->entity()); }

private:
    zuv::core::cond::StatusCondition *impl() const {
        return static_cast<zuv::core::cond::StatusCondition *>(this->operator->());
    }
};

}  // namespace cond
}  // namespace core
}  // namespace dds

#endif
