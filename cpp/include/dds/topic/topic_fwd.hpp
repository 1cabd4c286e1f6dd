// The topic classes named before they are defined, with their default
// implementation classes, so that listeners and entities can name them.
#ifndef DDS_TOPIC_TOPIC_FWD_HPP
#define DDS_TOPIC_TOPIC_FWD_HPP

namespace zuv {
namespace topic {
template <typename T>
class TopicDescriptionImpl;
template <typename T>
class TopicImpl;
template <typename T>
class ContentFilteredTopicImpl;
class UntypedTopic;
}  // namespace topic
}  // namespace zuv

namespace dds {
namespace topic {

template <typename T, template <typename Q> class DELEGATE = zuv::topic::TopicDescriptionImpl>
class TopicDescription;
template <typename T, template <typename Q> class DELEGATE = zuv::topic::TopicImpl>
class Topic;
template <typename T, template <typename Q> class DELEGATE = zuv::topic::ContentFilteredTopicImpl>
class ContentFilteredTopic;
class AnyTopic;
template <typename T>
class TopicListener;
class AnyTopicListener;

}  // namespace topic
}  // namespace dds

#endif
