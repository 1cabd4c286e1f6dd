// The implementations of topics and content-filtered topics.  Both are
// topic descriptions (a name, a type name, a participant); a topic is also
// an entity of its own, while a content-filtered topic lives on its
// related topic's entity and is found from its own C record.
//
// What close deletes: an object this library created deletes its C object
// when closed or destroyed; one built on lookup for a C object made
// elsewhere only detaches when destroyed, while an explicit close()
// deletes the C object all the same (built-in topics never).
#ifndef ZUV_TOPIC_TOPIC_IMPL_HPP
#define ZUV_TOPIC_TOPIC_IMPL_HPP

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dds/core/status/status.hpp"
#include "dds/core/status/status_mask.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds/topic/qos/topic_qos.hpp"
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_topic.h"
#include "zuv/core/detail/listener_holder.hpp"
#include "zuv/core/detail/native_entity.hpp"
#include "zuv/core/entity.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"
#include "zuv/core/xtypes/dynamic_type.hpp"

namespace dds {
namespace topic {
template <typename T>
class TopicListener;
}  // namespace topic
}  // namespace dds

namespace zuv {

namespace core {
namespace detail {

template <>
struct NativeEntityTraits<DDS_Topic> {
    static DDS_Entity *as_entity(DDS_Topic *native) { return DDS_Topic_as_entity(native); }
};

}  // namespace detail
}  // namespace core

namespace topic {

// What a topic and a content-filtered topic share: read once from the C
// description, so they still answer after close.
class UntypedTopicDescription : public zuv::core::Entity {
public:
    // Error when the C description has no participant, name or type name.
    UntypedTopicDescription(const std::pair<DDS_EntityImpl *, bool> &entity, DDS_TopicDescription *description,
                            std::shared_ptr<zuv::core::detail::ListenerHolder> holder);
    ~UntypedTopicDescription() override;

    const std::string &name() const { return name_; }
    const std::string &type_name() const { return type_name_; }
    const dds::domain::DomainParticipant &participant() const { return participant_; }
    // Null once closed.
    DDS_TopicDescription *native_topic_description() const { return description_; }

    void close() override;

protected:
    void forget_participant() { participant_ = dds::core::null; }

private:
    DDS_TopicDescription *description_;
    dds::domain::DomainParticipant participant_;
    std::string name_;
    std::string type_name_;
};

// The entity part of a topic, whatever its sample type.
class UntypedTopic : public virtual UntypedTopicDescription {
public:
    // The C topic; null once closed.
    DDS_Topic *native_topic() const;

    dds::topic::qos::TopicQos qos() const;
    void qos(const dds::topic::qos::TopicQos &qos);
    // Read and cleared of its change count.
    dds::core::status::InconsistentTopicStatus inconsistent_topic_status();

    void close() override { close_impl(true); }

protected:
    UntypedTopic() : UntypedTopicDescription(std::make_pair(nullptr, false), nullptr, nullptr) {}
    ~UntypedTopic() override;
    // explicit_close is true for close(), false for the destructor.
    void close_impl(bool explicit_close);
};

template <typename T>
class TopicDescriptionImpl : public virtual UntypedTopicDescription {
protected:
    TopicDescriptionImpl() : UntypedTopicDescription(std::make_pair(nullptr, false), nullptr, nullptr) {}
};

template <typename T>
class TopicImpl : public TopicDescriptionImpl<T>, public UntypedTopic {
public:
    using Listener = dds::topic::TopicListener<T>;

    // A new C topic of the participant for samples of the type, which is
    // registered (again) under its own name first.
    TopicImpl(const dds::domain::DomainParticipant &participant, const std::string &topic_name,
              const zuv::core::xtypes::DynamicTypeImpl &type, const dds::topic::qos::TopicQos *qos, Listener *listener,
              const dds::core::status::StatusMask &mask);
    // Around an existing C topic (nothing enabled).
    explicit TopicImpl(DDS_Topic *native);
    ~TopicImpl() override;

    // The plain-pointer setter (retain true) keeps the topic alive while
    // the listener is installed.
    void listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain);
    Listener *listener_impl() const;
    void set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask);
    std::shared_ptr<Listener> get_listener() const;

private:
    TopicImpl(const std::pair<DDS_Topic *, bool> &created, Listener *listener);
};

template <typename T>
class ContentFilteredTopicImpl : public TopicDescriptionImpl<T> {
public:
    // A new C content-filtered topic of the topic's participant.
    ContentFilteredTopicImpl(const std::shared_ptr<TopicImpl<T> > &topic, const std::string &name,
                             const std::string &expression, const std::vector<std::string> &parameters,
                             const std::string &filter_name);
    // Around an existing C content-filtered topic.
    explicit ContentFilteredTopicImpl(DDS_ContentFilteredTopic *native);
    ~ContentFilteredTopicImpl() override;

    DDS_ContentFilteredTopic *native_content_filtered_topic() const;
    const std::shared_ptr<TopicImpl<T> > &topic() const { return topic_; }

    std::string filter_expression() const;
    std::string filter_class_name() const;
    std::vector<std::string> filter_parameters() const;
    void filter_parameters(const std::vector<std::string> &parameters);
    void filter(const std::string &expression, const std::vector<std::string> &parameters);
    void append_to_expression_parameter(int32_t index, const std::string &value);
    void remove_from_expression_parameter(int32_t index, const std::string &value);

    // The self reference lives with the C record, not in the related
    // topic's entity.
    void reserved_data(void *data) override;
    void *reserved_data() override;

    void close() override { close_impl(true); }

private:
    ContentFilteredTopicImpl(DDS_ContentFilteredTopic *native, std::shared_ptr<TopicImpl<T> > topic);
    void close_impl(bool explicit_close);

    std::shared_ptr<TopicImpl<T> > topic_;
};

// The C++ objects of C topics and content-filtered topics: the existing
// one, else (with create) a new one marked created from native, else an
// empty pointer.  The untyped form builds only for DynamicData topics and
// throws UnsupportedError for the others.
template <typename T>
std::shared_ptr<TopicImpl<T> > topic_from_native(DDS_Topic *native, bool create);
template <typename T>
std::shared_ptr<ContentFilteredTopicImpl<T> > content_filtered_topic_from_native(DDS_ContentFilteredTopic *native,
                                                                                 bool create);
std::shared_ptr<UntypedTopic> any_topic_from_native(DDS_Topic *native, bool create);
// The participant's topic or content-filtered topic of that name, or null.
DDS_TopicDescription *lookup_topic_description(const dds::domain::DomainParticipant &participant,
                                               const std::string &name);

// The topic's C++ object, or an empty pointer.
std::shared_ptr<UntypedTopic> find_untyped_topic(DDS_Topic *native);
// The content-filtered topic's C++ object, or an empty pointer;
// InvalidDowncastError when it holds another class.
template <typename T>
std::shared_ptr<ContentFilteredTopicImpl<T> > find_content_filtered_topic(DDS_ContentFilteredTopic *native);
// Any C++ object stored for the content-filtered topic (the participant's
// close sweep).
std::shared_ptr<zuv::core::Entity> find_content_filtered_topic_entity(DDS_ContentFilteredTopic *native);

namespace detail {

// The C topic of a DynamicData topic: the type registered (again) under its
// own name, the topic created disabled; with whether to enable it.
std::pair<DDS_Topic *, bool> create_native_dynamic_data_topic(const dds::domain::DomainParticipant &participant,
                                                              const std::string &topic_name,
                                                              const zuv::core::xtypes::DynamicTypeImpl &type,
                                                              const dds::topic::qos::TopicQos *qos,
                                                              const DDS_TopicListener *listener,
                                                              const dds::core::status::StatusMask &mask);

}  // namespace detail

// The participant's close sweeps: every C++ content-filtered topic, then
// every C++ topic, closed (no object is built).
void close_content_filtered_topics(DDS_DomainParticipant *participant);
void close_topics(DDS_DomainParticipant *participant);

}  // namespace topic
}  // namespace zuv

#endif
