// The reference to any condition: its trigger value, its handler and its
// dispatch.  Guard, status, read and query conditions are conditions.
#ifndef DDS_CORE_COND_CONDITION_HPP
#define DDS_CORE_COND_CONDITION_HPP

#include <memory>
#include <utility>

#include "dds/core/reference.hpp"
#include "zuv/core/cond/condition_impl.hpp"

namespace dds {
namespace core {
namespace cond {

template <typename DELEGATE>
class TCondition : public Reference<DELEGATE> {
public:
    using Reference<DELEGATE>::Reference;
    TCondition(null_type) noexcept : Reference<DELEGATE>(null) {}

    // The handler dispatch() calls: any callable taking no argument.
    template <typename Functor>
    void handler(Functor &&functor) {
        (*this)->handler(std::forward<Functor>(functor));
    }
    void reset_handler() { (*this)->reset_handler_impl(); }
    // Calls the handler when the condition is triggered.
    void dispatch() { (*this)->dispatch(); }
    bool trigger_value() const { return (*this)->trigger_value(); }
};

using Condition = TCondition<zuv::core::cond::Condition>;

}  // namespace cond
}  // namespace core
}  // namespace dds

#endif
