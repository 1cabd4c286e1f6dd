// The standard subscriber reference: a subscriber of a participant with
// its QoS and its readers' default QoS; and the lookups of the subscribers
// the participant made itself or that C code or XML made.
#ifndef DDS_SUB_SUBSCRIBER_HPP
#define DDS_SUB_SUBSCRIBER_HPP

#include <memory>
#include <string>

#include "dds/core/entity.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds/sub/qos/data_reader_qos.hpp"
#include "dds/sub/qos/subscriber_qos.hpp"
#include "dds/sub/subscriber_listener.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/sub/subscriber_impl.hpp"

namespace dds {
namespace sub {

template <typename DELEGATE>
class TSubscriber : public dds::core::TEntity<DELEGATE> {
public:
    TSubscriber(dds::core::null_type) noexcept : dds::core::TEntity<DELEGATE>(dds::core::null) {}
    // With the participant's default subscriber QoS.
    explicit TSubscriber(const dds::domain::DomainParticipant &participant)
        : dds::core::TEntity<DELEGATE>(
              new DELEGATE(participant, nullptr, nullptr, dds::core::status::StatusMask::none())) {}
    // The listener (may be null) hears the mask's statuses of the readers
    // that have no listener of their own, and data on readers.
    TSubscriber(const dds::domain::DomainParticipant &participant, const qos::SubscriberQos &qos,
                SubscriberListener *listener = nullptr,
                const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all())
        : dds::core::TEntity<DELEGATE>(new DELEGATE(participant, &qos, listener, mask)) {}
    TSubscriber(dds::core::construct_from_native_tag_t, DELEGATE *impl) : dds::core::TEntity<DELEGATE>(impl) {}
    explicit TSubscriber(const std::shared_ptr<DELEGATE> &impl) : dds::core::TEntity<DELEGATE>(impl) {}

    qos::SubscriberQos qos() const { return (*this)->qos(); }
    void qos(const qos::SubscriberQos &qos) { (*this)->qos(qos); }
    TSubscriber &operator<<(const qos::SubscriberQos &qos) {
        this->qos(qos);
        return *this;
    }
    const TSubscriber &operator>>(qos::SubscriberQos &qos) const {
        qos = this->qos();
        return *this;
    }
    qos::DataReaderQos default_datareader_qos() const { return (*this)->default_datareader_qos(); }
    TSubscriber &default_datareader_qos(const qos::DataReaderQos &qos) {
        (*this)->default_datareader_qos(qos);
        return *this;
    }
    // Calls the data-available callbacks of the readers that have data.
    void notify_datareaders() { (*this)->notify_datareaders(); }

    // The plain-pointer listener: the subscriber stays alive while it is
    // installed (null removes it).
    void listener(SubscriberListener *listener, const dds::core::status::StatusMask &mask) {
        (*this)->listener_impl(listener, mask, true);
    }
    SubscriberListener *listener() const { return (*this)->listener_impl(); }
    void set_listener(std::shared_ptr<SubscriberListener> listener,
                      const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all()) {
        (*this)->set_listener(std::move(listener), mask);
    }
    std::shared_ptr<SubscriberListener> get_listener() const { return (*this)->get_listener(); }

    const dds::domain::DomainParticipant &participant() const { return (*this)->participant(); }
    void close_contained_entities() { (*this)->close_contained_entities(); }
};

using Subscriber = TSubscriber<zuv::sub::SubscriberImpl>;

// The participant's built-in subscriber (made when missing); never null.
Subscriber builtin_subscriber(const dds::domain::DomainParticipant &participant);
// The same on a participant's implementation; with create false, null when
// the built-in subscriber has no C++ object.
Subscriber builtin_subscriber_impl(const zuv::domain::DomainParticipantImpl &participant, bool create);
// The participant no longer sees the remote reader of the handle.
void ignore(dds::domain::DomainParticipant &participant, const zuv::core::InstanceHandle &handle);

}  // namespace sub
}  // namespace dds

namespace zuv {
namespace sub {

// The participant's subscriber of that name, or a null reference.
dds::sub::Subscriber find_subscriber(const dds::domain::DomainParticipant &participant, const std::string &name);
// The subscriber the participant uses for readers created without one
// (made when missing); never null.
dds::sub::Subscriber implicit_subscriber(const dds::domain::DomainParticipant &participant);
// The C++ object of a C subscriber: the existing one, else (with create) a
// new one marked created from native, else an empty pointer.
std::shared_ptr<SubscriberImpl> subscriber_from_native(DDS_Subscriber *native, bool create);

}  // namespace sub
}  // namespace zuv

#endif
