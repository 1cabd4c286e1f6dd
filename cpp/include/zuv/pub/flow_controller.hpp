// Flow controllers: named token buckets of a participant that pace the
// asynchronous writers naming them.  A controller is no entity (no QoS,
// listener or status), but its implementation is retainable on its own.
//
// A controller this library created is deleted when closed or when its
// last reference goes; one that C code made, found by name, only detaches
// when dropped (an explicit close deletes it); the participant's three
// built-in controllers are never deleted.  Every lookup of one C
// controller gives the same implementation while any reference to it
// lives.
#ifndef ZUV_PUB_FLOW_CONTROLLER_HPP
#define ZUV_PUB_FLOW_CONTROLLER_HPP

#include <cstdint>
#include <memory>
#include <string>

#include "dds/core/duration.hpp"
#include "dds/core/reference.hpp"
#include "dds/core/safe_enumeration.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds_c/dds_c_flow_controller.h"
#include "zuv/core/detail/retainable_type.hpp"

namespace zuv {
namespace pub {

struct FlowControllerSchedulingPolicy_def {
    enum type : int32_t {
        ROUND_ROBIN = DDS_RR_FLOW_CONTROLLER_SCHED_POLICY,
        EARLIEST_DEADLINE_FIRST = DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY,
        HIGHEST_PRIORITY_FIRST = DDS_HPF_FLOW_CONTROLLER_SCHED_POLICY
    };
};
using FlowControllerSchedulingPolicy = dds::core::safe_enum<FlowControllerSchedulingPolicy_def>;

// The bucket: how many tokens it holds, gains and loses each period, and
// how many octets one token lets out (-1: unlimited).
class FlowControllerTokenBucketProperty {
public:
    // Unlimited tokens and octets, nothing leaked, a one-second period.
    FlowControllerTokenBucketProperty() : native_(defaults()) {}
    FlowControllerTokenBucketProperty(int32_t max_tokens, int32_t tokens_added_per_period,
                                      int32_t tokens_leaked_per_period, const dds::core::Duration &period,
                                      int32_t bytes_per_token)
        : native_(defaults()) {
        this->max_tokens(max_tokens)
            .tokens_added_per_period(tokens_added_per_period)
            .tokens_leaked_per_period(tokens_leaked_per_period)
            .period(period)
            .bytes_per_token(bytes_per_token);
    }
    explicit FlowControllerTokenBucketProperty(const DDS_FlowControllerTokenBucketProperty_t &native)
        : native_(native) {}

    int32_t max_tokens() const { return native_.max_tokens; }
    FlowControllerTokenBucketProperty &max_tokens(int32_t value) {
        native_.max_tokens = value;
        return *this;
    }
    int32_t tokens_added_per_period() const { return native_.tokens_added_per_period; }
    FlowControllerTokenBucketProperty &tokens_added_per_period(int32_t value) {
        native_.tokens_added_per_period = value;
        return *this;
    }
    int32_t tokens_leaked_per_period() const { return native_.tokens_leaked_per_period; }
    FlowControllerTokenBucketProperty &tokens_leaked_per_period(int32_t value) {
        native_.tokens_leaked_per_period = value;
        return *this;
    }
    dds::core::Duration period() const { return dds::core::Duration(native_.period.sec, native_.period.nanosec); }
    FlowControllerTokenBucketProperty &period(const dds::core::Duration &value) {
        native_.period.sec = value.sec();
        native_.period.nanosec = value.nanosec();
        return *this;
    }
    int32_t bytes_per_token() const { return native_.bytes_per_token; }
    FlowControllerTokenBucketProperty &bytes_per_token(int32_t value) {
        native_.bytes_per_token = value;
        return *this;
    }

    bool operator==(const FlowControllerTokenBucketProperty &other) const {
        return max_tokens() == other.max_tokens() && tokens_added_per_period() == other.tokens_added_per_period() &&
               tokens_leaked_per_period() == other.tokens_leaked_per_period() && period() == other.period() &&
               bytes_per_token() == other.bytes_per_token();
    }
    bool operator!=(const FlowControllerTokenBucketProperty &other) const { return !(*this == other); }

    const DDS_FlowControllerTokenBucketProperty_t &native() const { return native_; }
    DDS_FlowControllerTokenBucketProperty_t &native() { return native_; }

private:
    static DDS_FlowControllerTokenBucketProperty_t defaults() { return {-1, -1, 0, {1, 0}, -1}; }

    DDS_FlowControllerTokenBucketProperty_t native_;
};

// A scheduling policy and a bucket.
class FlowControllerProperty {
public:
    // Earliest deadline first, with the default bucket.
    FlowControllerProperty()
        : FlowControllerProperty(FlowControllerSchedulingPolicy::EARLIEST_DEADLINE_FIRST,
                                 FlowControllerTokenBucketProperty()) {}
    FlowControllerProperty(FlowControllerSchedulingPolicy policy, const FlowControllerTokenBucketProperty &bucket)
        : native_{static_cast<DDS_FlowControllerSchedulingPolicy>(policy.underlying()), bucket.native(),
                  DDS_BOOLEAN_FALSE} {}
    explicit FlowControllerProperty(const DDS_FlowControllerProperty_t &native) : native_(native) {}

    FlowControllerSchedulingPolicy scheduling_policy() const {
        return static_cast<FlowControllerSchedulingPolicy::type>(native_.scheduling_policy);
    }
    FlowControllerProperty &scheduling_policy(FlowControllerSchedulingPolicy policy) {
        native_.scheduling_policy = static_cast<DDS_FlowControllerSchedulingPolicy>(policy.underlying());
        return *this;
    }
    // The bucket value is its C record alone, so the embedded record is
    // the value.
    const FlowControllerTokenBucketProperty &token_bucket() const {
        return *reinterpret_cast<const FlowControllerTokenBucketProperty *>(&native_.token_bucket);
    }
    FlowControllerTokenBucketProperty &token_bucket() {
        return *reinterpret_cast<FlowControllerTokenBucketProperty *>(&native_.token_bucket);
    }

    bool operator==(const FlowControllerProperty &other) const {
        return scheduling_policy() == other.scheduling_policy() && token_bucket() == other.token_bucket();
    }
    bool operator!=(const FlowControllerProperty &other) const { return !(*this == other); }

    const DDS_FlowControllerProperty_t &native() const { return native_; }
    DDS_FlowControllerProperty_t &native() { return native_; }

private:
    static_assert(sizeof(FlowControllerTokenBucketProperty) == sizeof(DDS_FlowControllerTokenBucketProperty_t),
                  "the bucket value is its C record");

    DDS_FlowControllerProperty_t native_;
};

class FlowControllerImpl : public zuv::core::detail::RetainableType<FlowControllerImpl, 1ul> {
public:
    // A new C controller of the participant; dds::core::Error "Failed to
    // create FlowController" when the C layer refuses it.
    FlowControllerImpl(const dds::domain::DomainParticipant &participant, const std::string &name,
                       const FlowControllerProperty &property);
    // Around a C controller made elsewhere: dropping it only detaches.
    explicit FlowControllerImpl(DDS_FlowController *native);
    // An owned controller is closed (a failure dropped); a found one
    // detaches.
    ~FlowControllerImpl();

    // Makes later lookups of the C controller give this implementation.
    void remember_reference(const std::shared_ptr<FlowControllerImpl> &self);

    std::string name() const;
    dds::domain::DomainParticipant participant() const;
    FlowControllerProperty property() const;
    // Goes to the C layer even once closed, which refuses a closed
    // controller as a bad parameter.
    void property(const FlowControllerProperty &property);
    void trigger_flow();
    bool is_builtin() const;
    bool closed() const { return native_ == nullptr; }
    bool created_from_native() const { return created_from_native_; }
    // Deletes the C controller, unless it is built-in (then nothing
    // happens); a refused deletion leaves everything as it was.
    void close();

    void retain() { retain_for(0); }
    void unretain() { unretain_for(0); }

    // Null once closed.
    DDS_FlowController *native_flow_controller() const { return native_; }

private:
    friend void close_flow_controllers(DDS_DomainParticipant *participant);

    void assert_not_closed() const;
    // Clears the C controller and the table entry of this implementation.
    void forget_native();

    dds::domain::DomainParticipant participant_;
    DDS_FlowController *native_;
    bool created_from_native_;
};

class FlowController : public dds::core::Reference<FlowControllerImpl> {
public:
    static const std::string DEFAULT_NAME;
    static const std::string FIXED_RATE_NAME;
    static const std::string ON_DEMAND_NAME;

    FlowController(dds::core::null_type) noexcept : dds::core::Reference<FlowControllerImpl>(dds::core::null) {}
    // A new controller of the participant.
    FlowController(const dds::domain::DomainParticipant &participant, const std::string &name,
                   const FlowControllerProperty &property = FlowControllerProperty())
        : dds::core::Reference<FlowControllerImpl>(new FlowControllerImpl(participant, name, property)) {}
    explicit FlowController(const std::shared_ptr<FlowControllerImpl> &impl)
        : dds::core::Reference<FlowControllerImpl>(impl) {}

    std::string name() const { return (*this)->name(); }
    dds::domain::DomainParticipant participant() const { return (*this)->participant(); }
    FlowControllerProperty property() const { return (*this)->property(); }
    void property(const FlowControllerProperty &property) { (*this)->property(property); }
    void trigger_flow() { (*this)->trigger_flow(); }
    bool is_builtin() const { return (*this)->is_builtin(); }
    bool closed() const { return (*this)->closed(); }
    void close() { (*this)->close(); }
    void retain() { (*this)->retain(); }
};

// The C++ controller of a C one: the implementation that already stands
// for it, else (with create) a new one that only detaches when dropped,
// else a null reference.
FlowController create_flow_controller_from_native(DDS_FlowController *native, bool create);
// The participant's controller of that name, or a null reference.
FlowController find_flow_controller(const dds::domain::DomainParticipant &participant, const std::string &name);
// Closes the C++ controllers of the participant (its closing sweep).
void close_flow_controllers(DDS_DomainParticipant *participant);

}  // namespace pub
}  // namespace zuv

#endif
