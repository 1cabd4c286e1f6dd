// What a topic's listener is told: that a remote topic of the same name
// has another type.  The typed listener gets the topic itself, the
// untyped one (part of the participant's listener) an AnyTopic; the no-op
// twins implement the callback with an empty body.
#ifndef DDS_TOPIC_TOPIC_LISTENER_HPP
#define DDS_TOPIC_TOPIC_LISTENER_HPP

#include "dds/core/status/status.hpp"
#include "dds/topic/topic_fwd.hpp"

namespace dds {
namespace topic {

template <typename T>
class TopicListener {
public:
    virtual ~TopicListener() = default;
    virtual void on_inconsistent_topic(Topic<T> &topic, const dds::core::status::InconsistentTopicStatus &status) = 0;
};

template <typename T>
class NoOpTopicListener : public virtual TopicListener<T> {
public:
    void on_inconsistent_topic(Topic<T> &, const dds::core::status::InconsistentTopicStatus &) override {}
};

class AnyTopicListener {
public:
    virtual ~AnyTopicListener();
    virtual void on_inconsistent_topic(AnyTopic &topic, const dds::core::status::InconsistentTopicStatus &status) = 0;
};

class NoOpAnyTopicListener : public virtual AnyTopicListener {
public:
    ~NoOpAnyTopicListener() override;
    void on_inconsistent_topic(AnyTopic &, const dds::core::status::InconsistentTopicStatus &) override {}
};

}  // namespace topic
}  // namespace dds

#endif
