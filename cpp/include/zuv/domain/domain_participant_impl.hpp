// The implementation of a C++ domain participant: one C participant, made
// disabled, given its C++ object and only then enabled, so that every
// callback it produces finds the object.  A participant built on lookup
// for a C participant this library did not create only detaches from it;
// one this library created closes what it contains and deletes it.  The
// participant also keeps the DynamicData type supports it registered and
// the names of the content filters it registered.
#ifndef ZUV_DOMAIN_DOMAIN_PARTICIPANT_IMPL_HPP
#define ZUV_DOMAIN_DOMAIN_PARTICIPANT_IMPL_HPP

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/status/status_mask.hpp"
#include "dds/core/time.hpp"
#include "dds/domain/domain_participant_listener.hpp"
#include "dds/domain/qos/domain_participant_factory_qos.hpp"
#include "dds/domain/qos/domain_participant_qos.hpp"
#include "dds/pub/qos/data_writer_qos.hpp"
#include "dds/pub/qos/publisher_qos.hpp"
#include "dds/sub/qos/data_reader_qos.hpp"
#include "dds/sub/qos/subscriber_qos.hpp"
#include "dds/topic/qos/topic_qos.hpp"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "zuv/core/detail/listener_holder.hpp"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/core/entity.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/core/policy/endpoint_policy.hpp"
#include "zuv/domain/participant_protocol_status.hpp"

namespace zuv {

namespace topic {
template <typename T>
class CustomFilter;
class ContentFilterBase;
}  // namespace topic

namespace core {
namespace detail {

template <>
struct NativeEntityTraits<DDS_DomainParticipant> {
    static DDS_Entity *as_entity(DDS_DomainParticipant *native) { return DDS_DomainParticipant_as_entity(native); }
};

}  // namespace detail
}  // namespace core

namespace domain {

class DomainParticipantImpl : public zuv::core::Entity {
public:
    using Listener = dds::domain::DomainParticipantListener;
    using ListenerHolder = zuv::core::detail::SharedPtrListenerHolder<Listener>;

    // A new C participant of the domain with the QoS; the listener (may be
    // null) is installed for the mask's statuses.  Enabled once referenced
    // when the factory enables what it creates.
    DomainParticipantImpl(int32_t domain_id, const dds::domain::qos::DomainParticipantQos &qos, Listener *listener,
                          const dds::core::status::StatusMask &mask);
    // Around a C participant found by a lookup: nothing enabled, nothing
    // deleted.
    explicit DomainParticipantImpl(DDS_DomainParticipant *native);
    ~DomainParticipantImpl() override;

    // The C participant; null once closed.
    DDS_DomainParticipant *native_participant() const { return closed() ? nullptr : participant_; }

    dds::domain::qos::DomainParticipantQos qos() const;
    void qos(const dds::domain::qos::DomainParticipantQos &qos);
    void property(const std::string &name, const std::string &value, bool propagate);
    int32_t domain_id() const;
    void assert_liveliness();
    bool contains_entity(const zuv::core::InstanceHandle &handle);
    dds::core::Time current_time() const;

    // The plain-pointer setter (retain true) keeps the object alive while
    // the listener is installed; IllegalOperationError after a listener
    // was set by shared pointer.
    void listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain);
    Listener *listener_impl() const;
    // The shared-pointer setter: the participant holds the listener.
    void set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask);
    std::shared_ptr<Listener> get_listener() const;

    dds::pub::qos::PublisherQos default_publisher_qos() const;
    void default_publisher_qos(const dds::pub::qos::PublisherQos &qos);
    dds::sub::qos::SubscriberQos default_subscriber_qos() const;
    void default_subscriber_qos(const dds::sub::qos::SubscriberQos &qos);
    dds::topic::qos::TopicQos default_topic_qos() const;
    void default_topic_qos(const dds::topic::qos::TopicQos &qos);
    dds::sub::qos::DataReaderQos default_datareader_qos() const;
    void default_datareader_qos(const dds::sub::qos::DataReaderQos &qos);
    dds::pub::qos::DataWriterQos default_datawriter_qos() const;
    void default_datawriter_qos(const dds::pub::qos::DataWriterQos &qos);

    void add_peer(const std::string &peer);
    void remove_peer(const std::string &peer);
    void resume_endpoint_discovery(const zuv::core::InstanceHandle &remote_participant);
    // Read and cleared of its change count.
    zuv::core::status::DomainParticipantProtocolStatus participant_protocol_status();
    dds::core::Duration dns_tracker_polling_period() const;
    void dns_tracker_polling_period(const dds::core::Duration &period);
    void register_durable_subscription(const zuv::core::EndpointGroup &group, const std::string &topic_name);
    void delete_durable_subscription(const zuv::core::EndpointGroup &group);

    // Keeps a DynamicData type support alive as long as this object.
    void push_dynamic_data_plugin(std::shared_ptr<DDS_DynamicDataTypeSupport> type_support);

    void unregister_type(const std::string &type_name);
    bool is_type_registered(const std::string &type_name) const;
    // The filter lives as long as its registration.
    void register_contentfilter(const zuv::topic::CustomFilter<zuv::topic::ContentFilterBase> &filter,
                                const std::string &name);
    // Error "... Failed to get content filter" when no filter has the name.
    void unregister_contentfilter(const std::string &name);
    // Every registered filter that is not built in.
    void unregister_content_filters();

    // Closes what the participant contains, then deletes the C participant
    // (an owned participant) or only detaches from it (one found by a
    // lookup).  A second close does nothing.  Should the deletion fail,
    // the object stays open and found from its C participant.
    void close() override;
    void close_contained_entities();

    static dds::domain::qos::DomainParticipantFactoryQos participant_factory_qos();
    // The profile settings the factory's provider holds replace the
    // value's own.
    static void participant_factory_qos(const dds::domain::qos::DomainParticipantFactoryQos &qos);
    static dds::domain::qos::DomainParticipantQos default_participant_qos();
    static void default_participant_qos(const dds::domain::qos::DomainParticipantQos &qos);
    // PreconditionNotMetError while any participant exists.
    static void finalize_participant_factory();

private:
    // Around the new disabled C participant (and whether to enable it once
    // referenced).
    DomainParticipantImpl(const std::pair<DDS_DomainParticipant *, bool> &created, Listener *listener);

    ListenerHolder &holder() const { return static_cast<ListenerHolder &>(*listener_holder()); }
    // Whether this participant registered the filter of that name (and
    // forgets it when erase is set).
    bool registered_here(const std::string &name, bool erase);

    DDS_DomainParticipant *participant_;
    std::vector<std::shared_ptr<DDS_DynamicDataTypeSupport> > type_supports_;
    std::mutex filters_mutex_;
    std::set<std::string> filter_names_;
};

namespace detail {

// The disabled C participant and whether the factory enables what it
// creates.
std::pair<DDS_DomainParticipant *, bool> create_disabled_participant(int32_t domain_id,
                                                                     const dds::domain::qos::DomainParticipantQos *qos,
                                                                     dds::domain::DomainParticipantListener *listener,
                                                                     const dds::core::status::StatusMask &mask);
// The same, the participant seen as its entity.
std::pair<DDS_EntityImpl *, bool> create_native_participant(int32_t domain_id,
                                                            const dds::domain::qos::DomainParticipantQos *qos,
                                                            dds::domain::DomainParticipantListener *listener,
                                                            const dds::core::status::StatusMask &mask);
// The C listener record that forwards to the listener.
DDS_DomainParticipantListener create_native_listener(dds::domain::DomainParticipantListener *listener);
// The statuses the C listener record has forwarders for.
dds::core::status::StatusMask forwarded_statuses();

struct DomainParticipantListenerForwarder {
    static void inconsistent_topic_forward(void *listener_data, DDS_Topic *topic,
                                           const DDS_InconsistentTopicStatus *status);
    static void invalid_local_identity_status_advance_notice_forward(
        void *listener_data, DDS_DomainParticipant *participant,
        const DDS_InvalidLocalIdentityAdvanceNoticeStatus *status);
};

}  // namespace detail
}  // namespace domain
}  // namespace zuv

#endif
