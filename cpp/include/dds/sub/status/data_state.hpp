// What a read selects by state: the sample state (read or not), the view
// state (new instance or not) and the instance state (alive, disposed, no
// writers), each a set of bits of which the low 16 count; "any" is all of
// them, "none" is empty.  The extended form adds the stream kinds.
#ifndef DDS_SUB_STATUS_DATA_STATE_HPP
#define DDS_SUB_STATUS_DATA_STATE_HPP

#include <cstdint>
#include <iosfwd>

#include "dds_c/dds_c_read_condition.h"
#include "dds_c/dds_c_sample_info.h"

namespace dds {
namespace sub {
namespace status {

namespace detail {

// One state set: the bits held in 64, compared and handed to the C
// library by their low bits.
template <typename Derived>
class StateSet {
public:
    constexpr StateSet() = default;
    constexpr explicit StateSet(uint64_t bits) : bits_(bits) {}

    constexpr uint64_t to_ullong() const { return bits_; }
    constexpr uint32_t to_ulong() const { return static_cast<uint32_t>(bits_); }
    // The 16 bits that mean anything.
    constexpr uint16_t low_bits() const { return static_cast<uint16_t>(bits_ & 0xffffu); }
    constexpr bool test(uint32_t bit) const { return bit < 64 && ((bits_ >> bit) & 1u) != 0; }

    friend constexpr bool operator==(const Derived &a, const Derived &b) { return a.low_bits() == b.low_bits(); }
    friend constexpr bool operator!=(const Derived &a, const Derived &b) { return !(a == b); }
    friend constexpr Derived operator|(const Derived &a, const Derived &b) { return Derived(a.bits_ | b.bits_); }
    friend constexpr Derived operator&(const Derived &a, const Derived &b) { return Derived(a.bits_ & b.bits_); }

    static constexpr Derived any() { return Derived(0xffffu); }
    static constexpr Derived none() { return Derived(0u); }

private:
    uint64_t bits_ = 0;
};

}  // namespace detail

class SampleState : public detail::StateSet<SampleState> {
public:
    using StateSet::StateSet;
    static constexpr SampleState read() { return SampleState(DDS_READ_SAMPLE_STATE); }
    static constexpr SampleState not_read() { return SampleState(DDS_NOT_READ_SAMPLE_STATE); }
};

class ViewState : public detail::StateSet<ViewState> {
public:
    using StateSet::StateSet;
    static constexpr ViewState new_view() { return ViewState(DDS_NEW_VIEW_STATE); }
    static constexpr ViewState not_new_view() { return ViewState(DDS_NOT_NEW_VIEW_STATE); }
};

class InstanceState : public detail::StateSet<InstanceState> {
public:
    using StateSet::StateSet;
    static constexpr InstanceState alive() { return InstanceState(DDS_ALIVE_INSTANCE_STATE); }
    static constexpr InstanceState not_alive_disposed() { return InstanceState(DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE); }
    static constexpr InstanceState not_alive_no_writers() {
        return InstanceState(DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
    }
    static constexpr InstanceState not_alive() { return InstanceState(DDS_NOT_ALIVE_INSTANCE_STATE); }
};

class DataState {
public:
    // Every state.
    constexpr DataState()
        : sample_state_(SampleState::any()), view_state_(ViewState::any()), instance_state_(InstanceState::any()) {}
    // The given set, any of the other two.
    constexpr DataState(const SampleState &sample) : DataState() { sample_state_ = sample; }
    constexpr DataState(const ViewState &view) : DataState() { view_state_ = view; }
    constexpr DataState(const InstanceState &instance) : DataState() { instance_state_ = instance; }
    constexpr DataState(const SampleState &sample, const ViewState &view, const InstanceState &instance)
        : sample_state_(sample), view_state_(view), instance_state_(instance) {}

    DataState &operator<<(const SampleState &sample) {
        sample_state_ = sample;
        return *this;
    }
    DataState &operator<<(const ViewState &view) {
        view_state_ = view;
        return *this;
    }
    DataState &operator<<(const InstanceState &instance) {
        instance_state_ = instance;
        return *this;
    }

    constexpr const SampleState &sample_state() const { return sample_state_; }
    constexpr const ViewState &view_state() const { return view_state_; }
    constexpr const InstanceState &instance_state() const { return instance_state_; }
    void sample_state(const SampleState &sample) { sample_state_ = sample; }
    void view_state(const ViewState &view) { view_state_ = view; }
    void instance_state(const InstanceState &instance) { instance_state_ = instance; }

    friend constexpr bool operator==(const DataState &a, const DataState &b) {
        return a.sample_state_ == b.sample_state_ && a.view_state_ == b.view_state_ &&
               a.instance_state_ == b.instance_state_;
    }
    friend constexpr bool operator!=(const DataState &a, const DataState &b) { return !(a == b); }

    static constexpr DataState any() { return DataState(); }
    static constexpr DataState any_data() { return DataState(); }
    // Samples not read yet of alive instances.
    static constexpr DataState new_data() {
        return DataState(SampleState::not_read(), ViewState::any(), InstanceState::alive());
    }
    static constexpr DataState not_read() {
        return DataState(SampleState::not_read(), ViewState::any(), InstanceState::any());
    }
    static constexpr DataState alive() {
        return DataState(SampleState::any(), ViewState::any(), InstanceState::alive());
    }
    static constexpr DataState not_alive() {
        return DataState(SampleState::any(), ViewState::any(), InstanceState::not_alive());
    }
    // A new instance's samples not read yet.
    static constexpr DataState new_instance() {
        return DataState(SampleState::not_read(), ViewState::new_view(), InstanceState::alive());
    }

private:
    SampleState sample_state_;
    ViewState view_state_;
    InstanceState instance_state_;
};

// "read", "not_read", "none", "any", or the mask as a number.
std::ostream &operator<<(std::ostream &out, const SampleState &state);
// "new_view", "not_new_view", "none", "any", or the mask as a number.
std::ostream &operator<<(std::ostream &out, const ViewState &state);
// "alive", "not_alive", "not_alive_no_writers", "not_alive_disposed",
// "none", "any", or the mask as a number.
std::ostream &operator<<(std::ostream &out, const InstanceState &state);
// "[sample_state = ..., view_state = ..., instance_state = ...]".
std::ostream &operator<<(std::ostream &out, const DataState &state);

}  // namespace status
}  // namespace sub
}  // namespace dds

namespace zuv {
namespace sub {
namespace status {

// Which streams a sample may come from: live data, topic-query answers.
class StreamKind : public dds::sub::status::detail::StateSet<StreamKind> {
public:
    using StateSet::StateSet;
    static constexpr StreamKind live() { return StreamKind(1u); }
    static constexpr StreamKind topic_query() { return StreamKind(2u); }
};

class DataStateEx {
public:
    constexpr DataStateEx() : stream_kind_(StreamKind::any()) {}
    constexpr DataStateEx(const dds::sub::status::DataState &state, const StreamKind &streams = StreamKind::any())
        : state_(state), stream_kind_(streams) {}
    constexpr DataStateEx(const dds::sub::status::SampleState &sample, const dds::sub::status::ViewState &view,
                          const dds::sub::status::InstanceState &instance, const StreamKind &streams)
        : state_(sample, view, instance), stream_kind_(streams) {}

    DataStateEx &operator<<(const StreamKind &streams) {
        stream_kind_ = streams;
        return *this;
    }
    template <typename State>
    DataStateEx &operator<<(const State &state) {
        state_ << state;
        return *this;
    }

    constexpr const dds::sub::status::SampleState &sample_state() const { return state_.sample_state(); }
    constexpr const dds::sub::status::ViewState &view_state() const { return state_.view_state(); }
    constexpr const dds::sub::status::InstanceState &instance_state() const { return state_.instance_state(); }
    constexpr const StreamKind &stream_kind() const { return stream_kind_; }
    constexpr const dds::sub::status::DataState &data_state() const { return state_; }

    friend constexpr bool operator==(const DataStateEx &a, const DataStateEx &b) {
        return a.state_ == b.state_ && a.stream_kind_ == b.stream_kind_;
    }
    friend constexpr bool operator!=(const DataStateEx &a, const DataStateEx &b) { return !(a == b); }

    static constexpr DataStateEx any() { return DataStateEx(); }

private:
    dds::sub::status::DataState state_;
    StreamKind stream_kind_;
};

}  // namespace status
}  // namespace sub
}  // namespace zuv

#endif
