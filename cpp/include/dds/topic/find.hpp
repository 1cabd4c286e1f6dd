// Finding the topic of a name in a participant: the C++ object of the C
// topic (built when it has none, so topics that C code or XML made are
// found too), or a null reference when the participant has no such topic
// or it is not of the kind asked for.
#ifndef DDS_TOPIC_FIND_HPP
#define DDS_TOPIC_FIND_HPP

#include <string>

#include "dds/domain/domain_participant.hpp"
#include "dds/topic/any_topic.hpp"
#include "dds/topic/content_filtered_topic.hpp"
#include "dds/topic/topic.hpp"
#include "zuv/topic/topic_impl.hpp"

namespace dds {
namespace topic {
namespace detail {

template <typename TOPIC>
struct finder;

template <typename T>
struct finder<Topic<T> > {
    static Topic<T> find(DDS_TopicDescription *description) {
        DDS_Topic *native = description != nullptr ? DDS_Topic_narrow(description) : nullptr;
        if (native == nullptr) return Topic<T>(dds::core::null);
        return Topic<T>(zuv::topic::topic_from_native<T>(native, true));
    }
};

template <>
struct finder<AnyTopic> {
    static AnyTopic find(DDS_TopicDescription *description) {
        DDS_Topic *native = description != nullptr ? DDS_Topic_narrow(description) : nullptr;
        if (native == nullptr) return AnyTopic(dds::core::null);
        return AnyTopic(zuv::topic::any_topic_from_native(native, true));
    }
};

template <typename T>
struct finder<ContentFilteredTopic<T> > {
    static ContentFilteredTopic<T> find(DDS_TopicDescription *description) {
        DDS_ContentFilteredTopic *native =
            description != nullptr ? DDS_ContentFilteredTopic_narrow(description) : nullptr;
        if (native == nullptr) return ContentFilteredTopic<T>(dds::core::null);
        return ContentFilteredTopic<T>(zuv::topic::content_filtered_topic_from_native<T>(native, true));
    }
};

template <typename T>
struct finder<TopicDescription<T> > {
    static TopicDescription<T> find(DDS_TopicDescription *description) {
        if (description == nullptr) return TopicDescription<T>(dds::core::null);
        if (DDS_Topic_narrow(description) != nullptr) return finder<Topic<T> >::find(description);
        if (DDS_ContentFilteredTopic_narrow(description) != nullptr) {
            return finder<ContentFilteredTopic<T> >::find(description);
        }
        throw dds::core::PreconditionNotMetError("Native TopicDescription is not a Topic nor a ContentFilteredTopic");
    }
};

}  // namespace detail

template <typename TOPIC>
TOPIC find(const dds::domain::DomainParticipant &participant, const std::string &topic_name) {
    return detail::finder<TOPIC>::find(zuv::topic::lookup_topic_description(participant, topic_name));
}

}  // namespace topic
}  // namespace dds

#endif
