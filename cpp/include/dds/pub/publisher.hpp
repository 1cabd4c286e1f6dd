// The standard publisher reference: a publisher of a participant with its
// QoS and its writers' default QoS; and the lookups of publishers the
// participant made itself or that C code or XML made.
#ifndef DDS_PUB_PUBLISHER_HPP
#define DDS_PUB_PUBLISHER_HPP

#include <memory>
#include <string>

#include "dds/core/entity.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds/pub/qos/data_writer_qos.hpp"
#include "dds/pub/publisher_listener.hpp"
#include "dds/pub/qos/publisher_qos.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/pub/publisher_impl.hpp"

namespace dds {
namespace pub {

template <typename DELEGATE>
class TPublisher : public dds::core::TEntity<DELEGATE> {
public:
    TPublisher(dds::core::null_type) noexcept : dds::core::TEntity<DELEGATE>(dds::core::null) {}
    // With the participant's default publisher QoS.
    explicit TPublisher(const dds::domain::DomainParticipant &participant)
        : dds::core::TEntity<DELEGATE>(
              new DELEGATE(participant, nullptr, nullptr, dds::core::status::StatusMask::none())) {}
    // The listener (may be null) hears the mask's statuses of the writers
    // that have no listener of their own.
    TPublisher(const dds::domain::DomainParticipant &participant, const qos::PublisherQos &qos,
               PublisherListener *listener = nullptr,
               const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all())
        : dds::core::TEntity<DELEGATE>(new DELEGATE(participant, &qos, listener, mask)) {}
    TPublisher(dds::core::construct_from_native_tag_t, DELEGATE *impl) : dds::core::TEntity<DELEGATE>(impl) {}
    explicit TPublisher(const std::shared_ptr<DELEGATE> &impl) : dds::core::TEntity<DELEGATE>(impl) {}

    qos::PublisherQos qos() const { return (*this)->qos(); }
    void qos(const qos::PublisherQos &qos) { (*this)->qos(qos); }
    TPublisher &operator<<(const qos::PublisherQos &qos) {
        this->qos(qos);
        return *this;
    }
    const TPublisher &operator>>(qos::PublisherQos &qos) const {
        qos = this->qos();
        return *this;
    }
    qos::DataWriterQos default_datawriter_qos() const { return (*this)->default_writer_qos(); }
    TPublisher &default_datawriter_qos(const qos::DataWriterQos &qos) {
        (*this)->default_writer_qos(qos);
        return *this;
    }

    // The plain-pointer listener: the publisher stays alive while it is
    // installed (null removes it).
    void listener(PublisherListener *listener, const dds::core::status::StatusMask &mask) {
        (*this)->listener_impl(listener, mask, true);
    }
    PublisherListener *listener() const { return (*this)->listener_impl(); }
    void set_listener(std::shared_ptr<PublisherListener> listener,
                      const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all()) {
        (*this)->set_listener(std::move(listener), mask);
    }
    std::shared_ptr<PublisherListener> get_listener() const { return (*this)->get_listener(); }

    const dds::domain::DomainParticipant &participant() const { return (*this)->participant(); }
    void wait_for_acknowledgments(const dds::core::Duration &max_wait) { (*this)->wait_for_acknowledgments(max_wait); }
    void close_contained_entities() { (*this)->close_contained_entities(); }
};

using Publisher = TPublisher<zuv::pub::PublisherImpl>;

// The participant no longer sees the remote writer of the handle.
void ignore(dds::domain::DomainParticipant &participant, const zuv::core::InstanceHandle &handle);

}  // namespace pub
}  // namespace dds

namespace zuv {
namespace pub {

// The participant's publisher of that name, or a null reference.
dds::pub::Publisher find_publisher(const dds::domain::DomainParticipant &participant, const std::string &name);
// The publisher the participant uses for writers created without one
// (made when missing); never null.
dds::pub::Publisher implicit_publisher(const dds::domain::DomainParticipant &participant);
// The C++ object of a C publisher: the existing one, else (with create) a
// new one marked created from native, else an empty pointer.
std::shared_ptr<PublisherImpl> publisher_from_native(DDS_Publisher *native, bool create);

}  // namespace pub
}  // namespace zuv

#endif
