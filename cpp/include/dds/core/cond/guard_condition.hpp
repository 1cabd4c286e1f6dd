// A condition the application triggers and resets itself, to wake a wait
// set or to have its handler run.
#ifndef DDS_CORE_COND_GUARD_CONDITION_HPP
#define DDS_CORE_COND_GUARD_CONDITION_HPP

#include <memory>
#include <type_traits>
#include <utility>

#include "dds/core/cond/condition.hpp"

namespace dds {
namespace core {
namespace cond {

class GuardCondition : public Condition {
public:
    GuardCondition() : Condition(std::shared_ptr<zuv::core::cond::Condition>(new zuv::core::cond::GuardCondition())) {}
    // With a handler taking no argument.
    template <typename Functor, typename = std::enable_if_t<std::is_invocable<std::decay_t<Functor> &>::value>>
    explicit GuardCondition(Functor &&functor) : GuardCondition() {
        handler(std::forward<Functor>(functor));
    }
    GuardCondition(null_type) noexcept : Condition(null) {}

    void trigger_value(bool value) { guard()->trigger_value(value); }
    bool trigger_value() const { return guard()->trigger_value(); }

private:
    zuv::core::cond::GuardCondition *guard() const {
        return static_cast<zuv::core::cond::GuardCondition *>(this->operator->());
    }
};

}  // namespace cond
}  // namespace core
}  // namespace dds

#endif
