// The implementation of a C++ data writer: one C writer of a publisher.
// The untyped part holds every operation that does not take a sample; the
// DynamicData writer adds the sample operations, which hand the sample's
// own C record to the C writer (no copy).
//
// A writer this library created deletes its C writer when closed or
// destroyed; one built for a C writer made elsewhere only detaches when
// destroyed, while an explicit close deletes it.
#ifndef ZUV_PUB_DATA_WRITER_IMPL_HPP
#define ZUV_PUB_DATA_WRITER_IMPL_HPP

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/duration.hpp"
#include "dds/core/status/status.hpp"
#include "dds/core/status/status_mask.hpp"
#include "dds/core/time.hpp"
#include "dds/pub/publisher.hpp"
#include "dds/pub/publisher_listener.hpp"
#include "dds/pub/qos/data_writer_qos.hpp"
#include "dds/topic/topic.hpp"
#include "dds/topic/topic_description.hpp"
#include "dds_c/dds_c_datawriter.h"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/core/entity.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"
#include "zuv/pub/write_params.hpp"
#include "zuv/topic/builtin_topic_data.hpp"

namespace zuv {

namespace core {
namespace detail {

template <>
struct NativeEntityTraits<DDS_DataWriter> {
    static DDS_Entity *as_entity(DDS_DataWriter *native) { return DDS_DataWriter_as_entity(native); }
};

}  // namespace detail
}  // namespace core

namespace pub {

class UntypedDataWriter : public zuv::core::Entity {
public:
    ~UntypedDataWriter() override;

    // Null once closed.
    DDS_DataWriter *native_writer() const;
    virtual const dds::pub::Publisher &publisher() const = 0;
    virtual const std::string &topic_name() const = 0;
    virtual const std::string &type_name() const = 0;

    // The instance named by the handle (or the parameters' handle).
    void unregister_instance(const zuv::core::InstanceHandle &handle);
    void unregister_instance(const zuv::core::InstanceHandle &handle, const dds::core::Time &timestamp);
    void unregister_instance(WriteParams &params);
    void dispose_instance(const zuv::core::InstanceHandle &handle);
    void dispose_instance(const zuv::core::InstanceHandle &handle, const dds::core::Time &timestamp);
    void dispose_instance(WriteParams &params);

    dds::pub::qos::DataWriterQos qos() const;
    void qos(const dds::pub::qos::DataWriterQos &qos);
    void assert_liveliness();
    void flush();

    // Each read and cleared of its change counts.
    dds::core::status::LivelinessLostStatus liveliness_lost_status();
    dds::core::status::OfferedDeadlineMissedStatus offered_deadline_missed_status();
    dds::core::status::OfferedIncompatibleQosStatus offered_incompatible_qos_status();
    dds::core::status::PublicationMatchedStatus publication_matched_status();
    zuv::core::status::ReliableWriterCacheChangedStatus reliable_writer_cache_changed_status();
    zuv::core::status::ReliableReaderActivityChangedStatus reliable_reader_activity_changed_status();
    zuv::core::status::DataWriterCacheStatus datawriter_cache_status();
    zuv::core::status::DataWriterProtocolStatus datawriter_protocol_status();
    zuv::core::status::DataWriterProtocolStatus matched_subscription_datawriter_protocol_status(
        const zuv::core::InstanceHandle &subscription);
    // The status of what the writer sent to one of its matched
    // subscriptions' locators.
    zuv::core::status::DataWriterProtocolStatus matched_subscription_datawriter_protocol_status(
        const zuv::core::Locator &locator);
    zuv::core::status::ServiceRequestAcceptedStatus service_request_accepted_status();

    // TimeoutError when the wait runs out.
    void wait_for_acknowledgments(const dds::core::Duration &max_wait);
    bool is_sample_app_acknowledged(const zuv::core::SampleIdentity &identity);
    void wait_for_sample_acknowledgment(const zuv::core::SampleIdentity &identity, const dds::core::Duration &max_wait);
    void wait_for_asynchronous_publishing(const dds::core::Duration &max_wait);

protected:
    UntypedDataWriter(const std::pair<DDS_EntityImpl *, bool> &native,
                      std::shared_ptr<zuv::core::detail::ListenerHolder> holder)
        : Entity(native, std::move(holder)) {}
};

std::vector<zuv::core::InstanceHandle> matched_subscriptions(const UntypedDataWriter &writer);
zuv::topic::SubscriptionBuiltinTopicDataImpl matched_subscription_data(const UntypedDataWriter &writer,
                                                                       const zuv::core::InstanceHandle &handle);
// Every matched subscription's data; a subscription that went meanwhile
// is left out.
std::vector<zuv::topic::SubscriptionBuiltinTopicDataImpl> matched_subscription_data_impl(
    const UntypedDataWriter &writer);
zuv::topic::ParticipantBuiltinTopicDataImpl matched_subscription_participant_data_impl(
    const UntypedDataWriter &writer, const zuv::core::InstanceHandle &handle);
// Empty when the C layer gives no locators.
std::vector<zuv::core::Locator> matched_subscriptions_locators_impl(const UntypedDataWriter &writer);
bool is_matched_subscription_active_impl(const UntypedDataWriter &writer, const zuv::core::InstanceHandle &handle);

template <typename T>
class DataWriterImpl;

template <>
class DataWriterImpl<zuv::core::xtypes::DynamicDataImpl> : public UntypedDataWriter {
public:
    using T = zuv::core::xtypes::DynamicDataImpl;
    using Listener = dds::pub::DataWriterListener<T>;

    // A new C writer of the publisher for the topic (the publisher's
    // default writer QoS when qos is null).
    DataWriterImpl(const dds::pub::Publisher &publisher, const dds::topic::Topic<T> &topic,
                   const dds::pub::qos::DataWriterQos *qos, Listener *listener,
                   const dds::core::status::StatusMask &mask);
    // Around an existing C writer: nothing enabled; InvalidArgumentError
    // when its topic is not of DynamicData samples.
    explicit DataWriterImpl(DDS_DataWriter *native);
    ~DataWriterImpl() override;

    const dds::pub::Publisher &publisher() const override { return publisher_; }
    const std::string &topic_name() const override { return topic_name_; }
    const std::string &type_name() const override { return type_name_; }
    const dds::topic::TopicDescription<T> &topic_description() const { return topic_; }

    void write(const T &sample);
    void write(const T &sample, const zuv::core::InstanceHandle &handle);
    void write(const T &sample, const dds::core::Time &timestamp);
    void write(const T &sample, const zuv::core::InstanceHandle &handle, const dds::core::Time &timestamp);
    void write(const T &sample, WriteParams &params);
    zuv::core::InstanceHandle register_instance(const T &key);
    zuv::core::InstanceHandle register_instance(const T &key, const dds::core::Time &timestamp);
    // The handle also goes into params.
    zuv::core::InstanceHandle register_instance(const T &key, WriteParams &params);
    zuv::core::InstanceHandle lookup_instance(const T &key);
    T &key_value(T &key, const zuv::core::InstanceHandle &handle);
    void dispose_instance(const T &key);
    void unregister_instance(const T &key);
    using UntypedDataWriter::dispose_instance;
    using UntypedDataWriter::unregister_instance;

    // The plain-pointer setter (retain true) keeps the writer alive while
    // the listener is installed.
    void listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain);
    Listener *listener_impl() const;
    void set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask);
    std::shared_ptr<Listener> get_listener() const;

    void close() override { close_impl(true); }

private:
    DataWriterImpl(const std::pair<DDS_DataWriter *, bool> &created, const dds::pub::Publisher &publisher,
                   const dds::topic::Topic<T> &topic, Listener *listener);
    void close_impl(bool explicit_close);

    dds::pub::Publisher publisher_;
    dds::topic::TopicDescription<T> topic_;
    std::string topic_name_;
    std::string type_name_;
};

// The C++ object of a C writer: the existing one, else (with create) a new
// DynamicData writer marked created from native, UnsupportedError when the
// writer's samples are of another type plug-in; else an empty pointer.
std::shared_ptr<UntypedDataWriter> writer_from_native(DDS_DataWriter *native, bool create);

}  // namespace pub
}  // namespace zuv

#endif
