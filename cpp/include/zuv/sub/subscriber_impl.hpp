// The implementation of a C++ subscriber: one C subscriber of a
// participant.  A subscriber this library created deletes its C subscriber
// when closed or destroyed; one built for a C subscriber made elsewhere
// (XML, the implicit or built-in subscriber, one found by name) only
// detaches when destroyed, and an explicit close deletes it unless it is
// the participant's built-in one.
#ifndef ZUV_SUB_SUBSCRIBER_IMPL_HPP
#define ZUV_SUB_SUBSCRIBER_IMPL_HPP

#include <memory>
#include <utility>

#include "dds/core/status/status_mask.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds/sub/qos/data_reader_qos.hpp"
#include "dds/sub/qos/subscriber_qos.hpp"
#include "dds/sub/subscriber_listener.hpp"
#include "dds_c/dds_c_subscriber.h"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/core/entity.hpp"

namespace zuv {

namespace core {
namespace detail {

template <>
struct NativeEntityTraits<DDS_Subscriber> {
    static DDS_Entity *as_entity(DDS_Subscriber *native) { return DDS_Subscriber_as_entity(native); }
};

}  // namespace detail
}  // namespace core

namespace sub {

class SubscriberImpl : public zuv::core::Entity {
public:
    using Listener = dds::sub::SubscriberListener;

    // A new C subscriber of the participant (the participant's default QoS
    // when qos is null); the listener (may be null) hears the mask's
    // statuses of its readers and its own data on readers.
    SubscriberImpl(const dds::domain::DomainParticipant &participant, const dds::sub::qos::SubscriberQos *qos,
                   Listener *listener, const dds::core::status::StatusMask &mask);
    // Around an existing C subscriber: nothing enabled.
    explicit SubscriberImpl(DDS_Subscriber *native);
    ~SubscriberImpl() override;

    // Null once closed.
    DDS_Subscriber *native_subscriber() const;
    // Kept after close (then null).
    const dds::domain::DomainParticipant &participant() const { return participant_; }

    dds::sub::qos::SubscriberQos qos() const;
    void qos(const dds::sub::qos::SubscriberQos &qos);
    dds::sub::qos::DataReaderQos default_datareader_qos() const;
    void default_datareader_qos(const dds::sub::qos::DataReaderQos &qos);
    void notify_datareaders();

    // The plain-pointer setter (retain true) keeps the subscriber alive
    // while the listener is installed; IllegalOperationError after a
    // listener was set by shared pointer.  A null listener removes it
    // whatever the mask.
    void listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain);
    Listener *listener_impl() const;
    void set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask);
    std::shared_ptr<Listener> get_listener() const;

    // Closes the C++ readers, deletes every C entity the subscriber holds
    // (never those of the built-in subscriber), then the C subscriber (see
    // above).  Should the C subscriber's deletion fail, the object stays
    // open and found from its C subscriber.
    void close() override { close_impl(true); }
    void close_contained_entities();

protected:
    SubscriberImpl(const std::pair<DDS_Subscriber *, bool> &created, Listener *listener);
    void close_impl(bool explicit_close);
    // Closes the readers that have a C++ object; returns how many C
    // readers the subscriber had.
    unsigned close_readers();
    bool is_builtin() const;

private:
    dds::domain::DomainParticipant participant_;
};

// The participant's sweep: every C subscriber's C++ object, the built-in
// one's included, is closed (none is built).
void close_subscribers(DDS_DomainParticipant *participant);

namespace detail {

// The C listener records that forward reader statuses to C++ listeners.
DDS_SubscriberListener create_native_listener(dds::sub::SubscriberListener *listener);
// The statuses the subscriber record has forwarders for.
dds::core::status::StatusMask forwarded_reader_statuses();

}  // namespace detail

}  // namespace sub
}  // namespace zuv

#endif
