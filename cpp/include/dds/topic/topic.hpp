// The standard topic reference: a topic of a participant for samples of a
// run-time type, with its QoS, its inconsistent-topic status and its
// listener.
#ifndef DDS_TOPIC_TOPIC_HPP
#define DDS_TOPIC_TOPIC_HPP

#include <memory>
#include <string>

#include "dds/core/status/status.hpp"
#include "dds/core/status/status_mask.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds/topic/qos/topic_qos.hpp"
#include "dds/topic/topic_description.hpp"
#include "dds/topic/topic_listener.hpp"
#include "zuv/core/xtypes/dynamic_type.hpp"
#include "zuv/topic/topic_impl.hpp"

namespace dds {
namespace topic {

template <typename T, template <typename Q> class DELEGATE>
class Topic : public TopicDescription<T, DELEGATE> {
public:
    using DELEGATE_T = DELEGATE<T>;
    using Listener = TopicListener<T>;

    Topic(dds::core::null_type) noexcept : TopicDescription<T, DELEGATE>(dds::core::null) {}
    // A new topic with the participant's default topic QoS; the type is
    // registered under its own name, which becomes the topic's type name.
    Topic(const dds::domain::DomainParticipant &participant, const std::string &topic_name,
          const zuv::core::xtypes::DynamicTypeImpl &type)
        : TopicDescription<T, DELEGATE>(
              dds::core::construct_from_native_tag,
              new DELEGATE_T(participant, topic_name, type, nullptr, nullptr, dds::core::status::StatusMask::none())) {}
    Topic(const dds::domain::DomainParticipant &participant, const std::string &topic_name,
          const zuv::core::xtypes::DynamicTypeImpl &type, const qos::TopicQos &qos, Listener *listener = nullptr,
          const dds::core::status::StatusMask &mask = dds::core::status::StatusMask::all())
        : TopicDescription<T, DELEGATE>(dds::core::construct_from_native_tag,
                                        new DELEGATE_T(participant, topic_name, type, &qos, listener, mask)) {}
    Topic(dds::core::construct_from_native_tag_t, DELEGATE_T *impl)
        : TopicDescription<T, DELEGATE>(dds::core::construct_from_native_tag, impl) {}
    explicit Topic(const std::shared_ptr<DELEGATE_T> &impl) : TopicDescription<T, DELEGATE>(impl) {}

    qos::TopicQos qos() const { return (*this)->qos(); }
    void qos(const qos::TopicQos &qos) { (*this)->qos(qos); }
    Topic &operator<<(const qos::TopicQos &qos) {
        this->qos(qos);
        return *this;
    }
    const Topic &operator>>(qos::TopicQos &qos) const {
        qos = this->qos();
        return *this;
    }

    dds::core::status::InconsistentTopicStatus inconsistent_topic_status() {
        return (*this)->inconsistent_topic_status();
    }

    // The plain-pointer listener: the topic stays alive while it is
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
};

}  // namespace topic
}  // namespace dds

#endif
