// A reference to a topic of any sample type: what the participant's
// listener and the close sweep see.  Built from a typed topic, it shares
// the topic's object.
#ifndef DDS_TOPIC_ANY_TOPIC_HPP
#define DDS_TOPIC_ANY_TOPIC_HPP

#include <memory>
#include <string>

#include "dds/core/entity.hpp"
#include "dds/topic/topic.hpp"
#include "zuv/topic/topic_impl.hpp"

namespace dds {
namespace topic {

class AnyTopic : public dds::core::TEntity<zuv::topic::UntypedTopic> {
public:
    AnyTopic(dds::core::null_type) noexcept : dds::core::TEntity<zuv::topic::UntypedTopic>(dds::core::null) {}
    explicit AnyTopic(const std::shared_ptr<zuv::topic::UntypedTopic> &impl)
        : dds::core::TEntity<zuv::topic::UntypedTopic>(impl) {}
    template <typename T, template <typename Q> class D>
    AnyTopic(const Topic<T, D> &topic) : dds::core::TEntity<zuv::topic::UntypedTopic>(topic.delegate()) {}

    const std::string &name() const { return (*this)->name(); }
    const std::string &type_name() const { return (*this)->type_name(); }
    const dds::domain::DomainParticipant &participant() const { return (*this)->participant(); }
    qos::TopicQos qos() const { return (*this)->qos(); }
    void qos(const qos::TopicQos &qos) { (*this)->qos(qos); }
    dds::core::status::InconsistentTopicStatus inconsistent_topic_status() {
        return (*this)->inconsistent_topic_status();
    }
};

}  // namespace topic
}  // namespace dds

#endif
