// The standard domain participant reference: creation in a domain, its
// QoS and listener, the default QoS of what it creates, the factory's QoS
// and finalization, and the lookups of existing participants.
#ifndef DDS_DOMAIN_DOMAIN_PARTICIPANT_HPP
#define DDS_DOMAIN_DOMAIN_PARTICIPANT_HPP

#include <cstdint>
#include <memory>
#include <string>

#include "dds/core/entity.hpp"
#include "dds/core/reference.hpp"
#include "dds/core/status/status_mask.hpp"
#include "dds/domain/domain_participant_listener.hpp"
#include "zuv/domain/domain_participant_impl.hpp"

namespace dds {
namespace domain {

template <typename DELEGATE>
class TDomainParticipant : public dds::core::TEntity<DELEGATE> {
public:
    using Listener = DomainParticipantListener;

    TDomainParticipant(dds::core::null_type) noexcept : dds::core::TEntity<DELEGATE>(dds::core::null) {}
    // With the factory's default participant QoS and no listener.
    explicit TDomainParticipant(int32_t domain_id)
        : TDomainParticipant(domain_id, qos::DomainParticipantQos(), nullptr, dds::core::status::StatusMask::none()) {}
    TDomainParticipant(int32_t domain_id, const qos::DomainParticipantQos &qos, Listener *listener = nullptr,
                       const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all())
        : dds::core::TEntity<DELEGATE>(new DELEGATE(domain_id, qos, listener, mask)) {}
    // Around a new implementation object of an existing C participant.
    TDomainParticipant(dds::core::construct_from_native_tag_t, DELEGATE *impl) : dds::core::TEntity<DELEGATE>(impl) {}
    explicit TDomainParticipant(DELEGATE *impl) : dds::core::TEntity<DELEGATE>(impl) {}
    explicit TDomainParticipant(const std::shared_ptr<DELEGATE> &impl) : dds::core::TEntity<DELEGATE>(impl) {}

    // The plain-pointer listener: the participant stays alive while it is
    // installed (null removes it).
    void listener(Listener *listener, const dds::core::status::StatusMask &mask) {
        (*this)->listener_impl(listener, mask, true);
    }
    Listener *listener() const { return (*this)->listener_impl(); }
    void set_listener(std::shared_ptr<Listener> listener,
                      const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all()) {
        (*this)->set_listener(std::move(listener), mask);
    }
    std::shared_ptr<Listener> get_listener() const { return (*this)->get_listener(); }

    qos::DomainParticipantQos qos() const { return (*this)->qos(); }
    void qos(const qos::DomainParticipantQos &qos) { (*this)->qos(qos); }
    TDomainParticipant &operator<<(const qos::DomainParticipantQos &qos) {
        this->qos(qos);
        return *this;
    }
    const TDomainParticipant &operator>>(qos::DomainParticipantQos &qos) const {
        qos = this->qos();
        return *this;
    }

    int32_t domain_id() const { return (*this)->domain_id(); }
    void assert_liveliness() { (*this)->assert_liveliness(); }
    bool contains_entity(const zuv::core::InstanceHandle &handle) { return (*this)->contains_entity(handle); }
    dds::core::Time current_time() const { return (*this)->current_time(); }

    dds::pub::qos::PublisherQos default_publisher_qos() const { return (*this)->default_publisher_qos(); }
    TDomainParticipant &default_publisher_qos(const dds::pub::qos::PublisherQos &qos) {
        (*this)->default_publisher_qos(qos);
        return *this;
    }
    dds::sub::qos::SubscriberQos default_subscriber_qos() const { return (*this)->default_subscriber_qos(); }
    TDomainParticipant &default_subscriber_qos(const dds::sub::qos::SubscriberQos &qos) {
        (*this)->default_subscriber_qos(qos);
        return *this;
    }
    dds::topic::qos::TopicQos default_topic_qos() const { return (*this)->default_topic_qos(); }
    TDomainParticipant &default_topic_qos(const dds::topic::qos::TopicQos &qos) {
        (*this)->default_topic_qos(qos);
        return *this;
    }
    dds::pub::qos::DataWriterQos default_datawriter_qos() const { return (*this)->default_datawriter_qos(); }
    TDomainParticipant &default_datawriter_qos(const dds::pub::qos::DataWriterQos &qos) {
        (*this)->default_datawriter_qos(qos);
        return *this;
    }
    dds::sub::qos::DataReaderQos default_datareader_qos() const { return (*this)->default_datareader_qos(); }
    TDomainParticipant &default_datareader_qos(const dds::sub::qos::DataReaderQos &qos) {
        (*this)->default_datareader_qos(qos);
        return *this;
    }

    static qos::DomainParticipantQos default_participant_qos() { return DELEGATE::default_participant_qos(); }
    static void default_participant_qos(const qos::DomainParticipantQos &qos) {
        DELEGATE::default_participant_qos(qos);
    }
    static qos::DomainParticipantFactoryQos participant_factory_qos() { return DELEGATE::participant_factory_qos(); }
    static void participant_factory_qos(const qos::DomainParticipantFactoryQos &qos) {
        DELEGATE::participant_factory_qos(qos);
    }
    // PreconditionNotMetError ("... finalize factory") while a participant
    // exists.
    static void finalize_participant_factory() { DELEGATE::finalize_participant_factory(); }
};

using DomainParticipant = TDomainParticipant<zuv::domain::DomainParticipantImpl>;

// The newest participant of the domain (a C participant made elsewhere
// gets an object that only detaches from it), or a null reference.
DomainParticipant find(int32_t domain_id);

}  // namespace domain
}  // namespace dds

namespace zuv {
namespace domain {

// The participant of that name, as dds::domain::find; a null reference
// when there is none.
dds::domain::DomainParticipant find_participant_by_name(const std::string &participant_name);

}  // namespace domain
}  // namespace zuv

#endif
