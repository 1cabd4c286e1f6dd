// The standard QoS provider: a reference to a provider implementation,
// built from a list of URIs (and a default profile) or taken as the
// process's default provider.  -> reaches every operation of the
// implementation.
//
// A provider also reads USER_QOS_PROFILES.xml in the working directory
// unless its parameters' ignore_user_profile is set
// (zuv::core::QosProviderParams): its documents can name libraries the C
// library loads by name.
#ifndef DDS_CORE_QOS_PROVIDER_HPP
#define DDS_CORE_QOS_PROVIDER_HPP

#include <memory>
#include <string>
#include <utility>

#include "zuv/core/qos_provider_impl.hpp"

namespace dds {
namespace core {

template <typename DELEGATE>
class TQosProvider {
public:
    // The URIs of a list separated by ";", loaded in order.
    explicit TQosProvider(const std::string &uri) : impl_(std::make_shared<DELEGATE>(uri)) {}
    // As above, with "library::profile" as the default profile (an empty
    // name clears it).
    TQosProvider(const std::string &uri, const std::string &profile)
        : impl_(std::make_shared<DELEGATE>(uri, profile)) {}
    explicit TQosProvider(std::shared_ptr<DELEGATE> impl) : impl_(std::move(impl)) {}

    // The process's default provider: the participant factory's profiles.
    static TQosProvider Default() { return TQosProvider(DELEGATE::Default()); }

    dds::domain::qos::DomainParticipantQos participant_qos() { return impl_->participant_qos(); }
    dds::domain::qos::DomainParticipantQos participant_qos(const std::string &id) { return impl_->participant_qos(id); }
    dds::topic::qos::TopicQos topic_qos() { return impl_->topic_qos(); }
    dds::topic::qos::TopicQos topic_qos(const std::string &id) { return impl_->topic_qos(id); }
    dds::sub::qos::SubscriberQos subscriber_qos() { return impl_->subscriber_qos(); }
    dds::sub::qos::SubscriberQos subscriber_qos(const std::string &id) { return impl_->subscriber_qos(id); }
    dds::sub::qos::DataReaderQos datareader_qos() { return impl_->datareader_qos(); }
    dds::sub::qos::DataReaderQos datareader_qos(const std::string &id) { return impl_->datareader_qos(id); }
    dds::pub::qos::PublisherQos publisher_qos() { return impl_->publisher_qos(); }
    dds::pub::qos::PublisherQos publisher_qos(const std::string &id) { return impl_->publisher_qos(id); }
    dds::pub::qos::DataWriterQos datawriter_qos() { return impl_->datawriter_qos(); }
    dds::pub::qos::DataWriterQos datawriter_qos(const std::string &id) { return impl_->datawriter_qos(id); }

    DELEGATE *operator->() const { return impl_.get(); }
    const std::shared_ptr<DELEGATE> &delegate() const { return impl_; }

    // The same provider object.
    bool operator==(const TQosProvider &other) const { return impl_ == other.impl_; }
    bool operator!=(const TQosProvider &other) const { return impl_ != other.impl_; }

private:
    std::shared_ptr<DELEGATE> impl_;
};

using QosProvider = TQosProvider<zuv::core::QosProviderImpl>;

}  // namespace core
}  // namespace dds

#endif
