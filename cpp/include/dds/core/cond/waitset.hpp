// The standard wait set: conditions are attached to it, and a thread waits
// for some of them to trigger, or has their handlers called.
#ifndef DDS_CORE_COND_WAITSET_HPP
#define DDS_CORE_COND_WAITSET_HPP

#include "dds/core/cond/condition.hpp"
#include "dds/core/duration.hpp"
#include "dds/core/reference.hpp"
#include "zuv/core/cond/waitset_impl.hpp"

namespace dds {
namespace core {
namespace cond {

// Holds no state of its own: the attached conditions and the property live in the WaitSetImpl,
// which each operation reaches through operator->.
class WaitSet : public Reference<zuv::core::cond::WaitSetImpl> {
public:
    using ConditionSeq = zuv::core::cond::WaitSetImpl::ConditionSeq;

    WaitSet() : Reference(new zuv::core::cond::WaitSetImpl()) {}
    explicit WaitSet(const zuv::core::cond::WaitSetProperty &property)
        : Reference(new zuv::core::cond::WaitSetImpl(property)) {}
    // Creates no WaitSetImpl, so there is nothing to wait on or attach to until a real wait set is
    // assigned.
    WaitSet(null_type) noexcept : Reference(null) {}

    ConditionSeq wait(const Duration &timeout) { return (*this)->wait(timeout); }
    ConditionSeq wait() { return (*this)->wait(); }
    // The caller supplies the sequence, so a loop can pass the same one to each wait.
    ConditionSeq &wait(ConditionSeq &triggered, const Duration &timeout) { return (*this)->wait(triggered, timeout); }
    ConditionSeq &wait(ConditionSeq &triggered) { return (*this)->wait(triggered); }

    void dispatch(const Duration &timeout) { (*this)->dispatch(timeout); }
    void dispatch() { (*this)->dispatch(); }

    // Returns the wait set itself, so calls can be chained, as in
    // ws.attach_condition(a).attach_condition(b).
    WaitSet &attach_condition(const Condition &condition) {
        (*this)->attach_condition(condition);
        return *this;
    }
    // False when the condition was not attached.
    bool detach_condition(const Condition &condition) { return (*this)->detach_condition(condition); }
    WaitSet &operator+=(const Condition &condition) { return attach_condition(condition); }
    // Drops the result of detach_condition, so a caller who must know whether the condition was
    // attached should call that instead.
    WaitSet &operator-=(const Condition &condition) {
        detach_condition(condition);
        return *this;
    }

    ConditionSeq conditions() const { return (*this)->conditions(); }
    // Const for the wait set only; the sequence passed in is the caller's and is handed on as
    // modifiable.
    ConditionSeq &conditions(ConditionSeq &attached) const { return (*this)->conditions(attached); }

    zuv::core::cond::WaitSetProperty property() const { return (*this)->property(); }
    void property(const zuv::core::cond::WaitSetProperty &property) { (*this)->property(property); }
};

}  // namespace cond
}  // namespace core
}  // namespace dds

#endif
