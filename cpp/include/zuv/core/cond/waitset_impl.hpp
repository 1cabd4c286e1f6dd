// The implementation behind a wait set: it wraps a C wait set, keeps every
// attached condition alive until it is detached, and turns a wait into
// the triggered conditions or into calls of their handlers.
#ifndef ZUV_CORE_COND_WAITSET_IMPL_HPP
#define ZUV_CORE_COND_WAITSET_IMPL_HPP

#include <cstdint>
#include <vector>

#include "dds/core/cond/condition.hpp"
#include "dds/core/duration.hpp"
#include "dds_c/dds_c_condition.h"

namespace zuv {
namespace core {
namespace cond {

// How many triggered conditions wake a waiting thread, and how long the
// first may wait for the others: the C record itself.
class WaitSetProperty {
public:
    // One event, no delay limit.
    WaitSetProperty();
    WaitSetProperty(int max_event_count, const dds::core::Duration &max_event_delay);

    int max_event_count() const { return native_.max_event_count; }
    WaitSetProperty &max_event_count(int count) {
        native_.max_event_count = count;
        return *this;
    }
    dds::core::Duration max_event_delay() const { return dds::core::Duration(native_.max_event_delay); }
    WaitSetProperty &max_event_delay(const dds::core::Duration &delay) {
        native_.max_event_delay = delay.native();
        return *this;
    }

    const DDS_WaitSetProperty_t &native() const { return native_; }
    DDS_WaitSetProperty_t &native() { return native_; }

private:
    DDS_WaitSetProperty_t native_;
};

class WaitSetImpl {
public:
    using ConditionSeq = std::vector<dds::core::cond::Condition>;

    WaitSetImpl();
    explicit WaitSetImpl(const WaitSetProperty &property);
    // Detaches every condition, then deletes the C wait set.
    ~WaitSetImpl();
    WaitSetImpl(const WaitSetImpl &) = delete;
    WaitSetImpl &operator=(const WaitSetImpl &) = delete;

    void attach_condition(const dds::core::cond::Condition &condition);
    // False when the condition was not attached.
    bool detach_condition(const dds::core::cond::Condition &condition);
    void detach_all();

    // The triggered conditions, empty when the timeout passed first;
    // InvalidArgumentError for a negative timeout.
    ConditionSeq wait(const dds::core::Duration &timeout);
    ConditionSeq wait();
    ConditionSeq &wait(ConditionSeq &triggered, const dds::core::Duration &timeout);
    ConditionSeq &wait(ConditionSeq &triggered);

    // Waits, then calls the handler of every triggered condition after the
    // wait has ended; a handler's exception reaches the caller.
    void dispatch(const dds::core::Duration &timeout);
    void dispatch();
    void dispatch_simple(const dds::core::Duration &timeout);

    ConditionSeq conditions() const;
    ConditionSeq &conditions(ConditionSeq &attached) const;

    WaitSetProperty property() const;
    void property(const WaitSetProperty &property);

    DDS_WaitSet *native() const { return waitset_; }

private:
    DDS_WaitSet *waitset_;
};

// Appends a reference to the condition (nothing when it is going away).
void add_condition(WaitSetImpl::ConditionSeq &conditions, Condition *condition);

// The C wait set and which of its conditions an iteration yields.
struct ConditionIterator {
    DDS_WaitSet *waitset;
    bool active_only;
};
// Appends every condition the started iteration yields that has a C++
// object.
void get_conditions_from_native(const ConditionIterator &iterator, WaitSetImpl::ConditionSeq &conditions);

}  // namespace cond
}  // namespace core
}  // namespace zuv

#endif
