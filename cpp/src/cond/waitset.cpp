// The wait set over the C wait set: attached conditions are retained, a
// wait collects the triggered conditions through their user objects, and
// a dispatch calls their handlers only after the C wait has ended.
#include <utility>

#include "dds_c/dds_c_cxx_support.h"
#include "zuv/core/cond/static_vector.hpp"
#include "zuv/core/cond/waitset_impl.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core::cond {

namespace {

DDS_WaitSet *checkedWaitSet(DDS_WaitSet *waitset) {
    if (waitset == nullptr) core::detail::throw_create_entity_ex("WaitSet");
    return waitset;
}

bool succeeded(DDS_ReturnCode_t result) { return result == DDS_RETCODE_OK || result == DDS_RETCODE_NO_DATA; }

// An iteration of the C wait set's conditions, ended on every exit.
class NativeIteration {
public:
    NativeIteration(DDS_WaitSet *waitset, bool active_only)
        : waitset_(waitset), count_(DDS_WaitSet_start_conditions_iteratorI(waitset, active_only ? 1 : 0)) {}
    ~NativeIteration() { DDS_WaitSet_end_conditions_iteratorI(waitset_); }
    NativeIteration(const NativeIteration &) = delete;
    NativeIteration &operator=(const NativeIteration &) = delete;

    std::size_t count() const { return count_ > 0 ? static_cast<std::size_t>(count_) : 0u; }

private:
    DDS_WaitSet *waitset_;
    DDS_Long count_;
};

// The C wait of a successful waitI, ended on every exit.
class NativeWait {
public:
    explicit NativeWait(DDS_WaitSet *waitset) : waitset_(waitset) {}
    ~NativeWait() { DDS_WaitSet_end_waitI(waitset_); }
    NativeWait(const NativeWait &) = delete;
    NativeWait &operator=(const NativeWait &) = delete;

private:
    DDS_WaitSet *waitset_;
};

// Waits; true when conditions triggered, false at the timeout.
bool waitNative(DDS_WaitSet *waitset, const dds::core::Duration &timeout) {
    DDS_ConditionSeq unused = DDS_SEQUENCE_INITIALIZER;
    const DDS_ReturnCode_t result = DDS_WaitSet_waitI(waitset, &unused, &timeout.native());
    if (succeeded(result)) return true;
    if (result == DDS_RETCODE_TIMEOUT) return false;
    core::detail::throw_return_code_ex(result, "WaitSet::wait()");
}

// Whether the wait set lists the condition.
bool isAttached(DDS_WaitSet *waitset, DDS_Condition *condition) {
    NativeIteration iteration(waitset, false);
    while (DDS_Condition *attached = DDS_WaitSet_get_next_conditionI(waitset, DDS_BOOLEAN_FALSE)) {
        if (attached == condition) return true;
    }
    return false;
}

Condition *userObjectOf(DDS_Condition *condition) {
    return static_cast<Condition *>(DDS_Condition_get_user_objectI(condition));
}

// The active conditions of a successful wait, taken with the wait's end in
// one C call; most waits find no more than this many.
struct ActiveConditions {
    static constexpr DDS_Long kCapacity = 32;
    DDS_Condition *native[kCapacity];
    DDS_Long count = 0;
};

// Takes the active conditions and ends the wait; false when more are
// active than fit (the wait goes on: the iteration takes them).
bool takeActiveAndEndWait(DDS_WaitSet *waitset, ActiveConditions &active) {
    const DDS_ReturnCode_t result =
        DDS_WaitSet_take_active_and_end_waitI(waitset, active.native, ActiveConditions::kCapacity, &active.count);
    if (result == DDS_RETCODE_OK) return true;
    if (result == DDS_RETCODE_OUT_OF_RESOURCES) return false;
    DDS_WaitSet_end_waitI(waitset);
    core::detail::throw_return_code_ex(result, "WaitSet::wait()");
}

}  // namespace

WaitSetProperty::WaitSetProperty() : native_(DDS_WaitSetProperty_t_INITIALIZER) {}

WaitSetProperty::WaitSetProperty(int max_event_count, const dds::core::Duration &max_event_delay)
    : native_{max_event_count, max_event_delay.native()} {}

static_assert(sizeof(WaitSetProperty) == sizeof(DDS_WaitSetProperty_t));

void add_condition(WaitSetImpl::ConditionSeq &conditions, Condition *condition) {
    std::shared_ptr<Condition> shared = condition->create_shared_from_this();
    if (shared) conditions.emplace_back(std::move(shared));
}

void get_conditions_from_native(const ConditionIterator &iterator, WaitSetImpl::ConditionSeq &conditions) {
    const DDS_Boolean active_only = iterator.active_only ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    while (DDS_Condition *native = DDS_WaitSet_get_next_conditionI(iterator.waitset, active_only)) {
        if (Condition *condition = userObjectOf(native)) add_condition(conditions, condition);
    }
}

WaitSetImpl::WaitSetImpl() : waitset_(checkedWaitSet(DDS_WaitSet_new())) {}

WaitSetImpl::WaitSetImpl(const WaitSetProperty &property)
    : waitset_(checkedWaitSet(DDS_WaitSet_new_ex(&property.native()))) {}

WaitSetImpl::~WaitSetImpl() {
    try {
        detach_all();
    } catch (...) {}
    (void)DDS_WaitSet_delete(waitset_);
}

void WaitSetImpl::attach_condition(const dds::core::cond::Condition &condition) {
    Condition &impl = *condition.operator->();
    // The C wait set lists a condition once however often it is attached,
    // and one detach lets it go: it is retained once too.
    if (isAttached(waitset_, impl.native_condition())) return;
    impl.retain_for_waitset();
    const DDS_ReturnCode_t result = DDS_WaitSet_attach_condition(waitset_, impl.native_condition());
    if (!succeeded(result)) {
        // A condition that is not attached is not kept alive either.
        impl.unretain_for_waitset();
        core::detail::throw_return_code_ex(result, "WaitSet::attach_condition()");
    }
}

bool WaitSetImpl::detach_condition(const dds::core::cond::Condition &condition) {
    Condition &impl = *condition.operator->();
    const DDS_ReturnCode_t result = DDS_WaitSet_detach_condition(waitset_, impl.native_condition());
    if (succeeded(result)) {
        impl.unretain_for_waitset();
        return true;
    }
    // The C wait set answers a condition it does not list with either.
    if (result == DDS_RETCODE_PRECONDITION_NOT_MET || result == DDS_RETCODE_BAD_PARAMETER) return false;
    core::detail::throw_return_code_ex(result, "WaitSet::detach_condition()");
}

void WaitSetImpl::detach_all() {
    ConditionSeq attached;
    conditions(attached);
    for (const dds::core::cond::Condition &condition : attached) (void)detach_condition(condition);
}

WaitSetImpl::ConditionSeq WaitSetImpl::wait(const dds::core::Duration &timeout) {
    ConditionSeq triggered;
    wait(triggered, timeout);
    return triggered;
}

WaitSetImpl::ConditionSeq WaitSetImpl::wait() { return wait(dds::core::Duration::infinite()); }

WaitSetImpl::ConditionSeq &WaitSetImpl::wait(ConditionSeq &triggered, const dds::core::Duration &timeout) {
    triggered.clear();
    if (!waitNative(waitset_, timeout)) return triggered;
    ActiveConditions active;
    if (takeActiveAndEndWait(waitset_, active)) {
        triggered.reserve(static_cast<std::size_t>(active.count));
        for (DDS_Long i = 0; i < active.count; ++i) {
            if (Condition *condition = userObjectOf(active.native[i])) add_condition(triggered, condition);
        }
        return triggered;
    }
    NativeWait ending(waitset_);
    NativeIteration iteration(waitset_, true);
    triggered.reserve(iteration.count());
    get_conditions_from_native(ConditionIterator{waitset_, true}, triggered);
    return triggered;
}

WaitSetImpl::ConditionSeq &WaitSetImpl::wait(ConditionSeq &triggered) {
    return wait(triggered, dds::core::Duration::infinite());
}

void WaitSetImpl::dispatch(const dds::core::Duration &timeout) {
    if (!waitNative(waitset_, timeout)) return;
    StaticVector<std::shared_ptr<Condition>, 32> triggered;
    ActiveConditions active;
    if (takeActiveAndEndWait(waitset_, active)) {
        triggered.reserve(static_cast<std::size_t>(active.count));
        for (DDS_Long i = 0; i < active.count; ++i) {
            if (Condition *condition = userObjectOf(active.native[i]))
                triggered.push_back(condition->create_shared_from_this());
        }
    } else {
        NativeWait ending(waitset_);
        NativeIteration iteration(waitset_, true);
        triggered.reserve(iteration.count());
        while (DDS_Condition *native = DDS_WaitSet_get_next_conditionI(waitset_, DDS_BOOLEAN_TRUE)) {
            if (Condition *condition = userObjectOf(native)) triggered.push_back(condition->create_shared_from_this());
        }
    }
    // The C wait has ended: handlers may use the wait set again.
    for (std::shared_ptr<Condition> &condition : triggered) {
        if (condition) condition->dispatch();
    }
}

void WaitSetImpl::dispatch() { dispatch(dds::core::Duration::infinite()); }

void WaitSetImpl::dispatch_simple(const dds::core::Duration &timeout) {
    ConditionSeq triggered;
    wait(triggered, timeout);
    for (dds::core::cond::Condition &condition : triggered) condition.dispatch();
}

WaitSetImpl::ConditionSeq WaitSetImpl::conditions() const {
    ConditionSeq attached;
    conditions(attached);
    return attached;
}

WaitSetImpl::ConditionSeq &WaitSetImpl::conditions(ConditionSeq &attached) const {
    attached.clear();
    NativeIteration iteration(waitset_, false);
    attached.reserve(iteration.count());
    get_conditions_from_native(ConditionIterator{waitset_, false}, attached);
    return attached;
}

WaitSetProperty WaitSetImpl::property() const {
    WaitSetProperty property;
    const DDS_ReturnCode_t result = DDS_WaitSet_get_property(waitset_, &property.native());
    if (!succeeded(result)) core::detail::throw_return_code_ex(result, "get WaitSetProperty");
    return property;
}

void WaitSetImpl::property(const WaitSetProperty &property) {
    const DDS_ReturnCode_t result = DDS_WaitSet_set_property(waitset_, &property.native());
    if (!succeeded(result)) core::detail::throw_return_code_ex(result, "set WaitSetProperty");
}

}  // namespace zuv::core::cond
