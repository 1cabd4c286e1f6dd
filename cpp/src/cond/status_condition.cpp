// The status condition: the C entity's own condition (the entity deletes
// it), with the mask of statuses that trigger it.
#include "dds/core/exception.hpp"
#include "zuv/core/cond/condition_impl.hpp"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/entity.hpp"

namespace zuv::core::cond {

StatusCondition::StatusCondition(DDS_StatusCondition *native) : Condition(native) {}

namespace {

const char *const ENTITY_CLOSED = "StatusCondition associated entity already closed";

}  // namespace

StatusCondition::~StatusCondition() {
    // A closed entity's C record, the C condition within it, may be gone.
    if (!entity_ || entity_->closed()) native_condition(nullptr);
    entity_.reset();
}

void StatusCondition::enabled_statuses(const dds::core::status::StatusMask &mask) {
    (void)entity();
    const DDS_ReturnCode_t result = DDS_StatusCondition_set_enabled_statuses(native_condition(), mask.native());
    if (result != DDS_RETCODE_OK) core::detail::throw_return_code_ex(result, "StatusCondition::enabled_statuses()");
}

dds::core::status::StatusMask StatusCondition::enabled_statuses() const {
    (void)entity();
    return dds::core::status::StatusMask(DDS_StatusCondition_get_enabled_statuses(native_condition()));
}

std::shared_ptr<Entity> StatusCondition::entity() const {
    if (!entity_ || entity_->closed()) {
        throw dds::core::AlreadyClosedError(ENTITY_CLOSED);
    }
    return entity_;
}

}  // namespace zuv::core::cond
