// Topics of DynamicData samples: creation over a registered run-time type,
// the C++ object of an existing C topic, the topic listener record and its
// forwarder, the participant's topic sweep and the lookups by name.
#include <utility>

#include "dds/core/exception.hpp"
#include "dds/topic/any_topic.hpp"
#include "dds/topic/topic.hpp"
#include "dds/topic/topic_listener.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/domain/participant_functions.hpp"
#include "zuv/topic/topic_impl.hpp"

namespace zuv::topic {

using DynamicData = zuv::core::xtypes::DynamicDataImpl;

namespace {

// NO_DATA counts as success here, just as OK does. Other codes become an exception that carries
// the phrase.
void checkTypedTopicCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// C calls this with the raw pointer that topicListenerRecord stored. The whole body sits in a try
// block because a C++ exception must not unwind through the C frames that made the call: standard
// exceptions are logged, anything else is dropped.
template <typename T>
void inconsistentTopicForward(void *listener_data, DDS_Topic *topic, const DDS_InconsistentTopicStatus *status) {
    try {
        auto *listener = static_cast<dds::topic::TopicListener<T> *>(listener_data);
        // Asking with create set means the listener gets a usable topic even when the C topic has
        // no C++ object yet. A wrapper built this way is marked as created from native, so
        // dropping it at the end of the callback leaves the C topic in place.
        dds::topic::Topic<T> found(topic_from_native<T>(topic, true));
        if (listener == nullptr || found.is_nil() || status == nullptr) return;
        const dds::core::status::InconsistentTopicStatus value(*status);
        listener->on_inconsistent_topic(found, value);
    } catch (const std::exception &e) {
        zuv::core::detail::log_callback_exception("inconsistent_topic_forward", e.what(), __FILE__, __LINE__);
    } catch (...) {}
}

template <typename T>
DDS_TopicListener topicListenerRecord(dds::topic::TopicListener<T> *listener) {
    // Value initialization leaves the callbacks that aren't set below null. The stored pointer
    // must be exactly a TopicListener<T>*, since the forwarder and the listener getter cast it
    // back from void* to that type.
    DDS_TopicListener record{};
    record.listener_data = listener;
    record.on_inconsistent_topic = inconsistentTopicForward<T>;
    return record;
}

// Compares the text of the endpoint type name, not the pointers. A topic without such a name
// counts as not being DynamicData.
bool isDynamicDataTopic(DDS_Topic *native) {
    const char *endpointType = DDS_TopicDescription_get_endpoint_type_name(DDS_Topic_as_topicdescription(native));
    return endpointType != nullptr && std::string(endpointType) == DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME;
}

}  // namespace

namespace detail {

// Registers the type under its own name, then creates the topic with that same name, so
// registration has to come first. The result pairs the C topic with the enable flag that C filled
// in, which the entity base takes over. A null topic never leaves this function, as that case
// throws.
std::pair<DDS_Topic *, bool> create_native_dynamic_data_topic(const dds::domain::DomainParticipant &participant,
                                                              const std::string &topic_name,
                                                              const zuv::core::xtypes::DynamicTypeImpl &type,
                                                              const dds::topic::qos::TopicQos *qos,
                                                              const DDS_TopicListener *listener,
                                                              const dds::core::status::StatusMask &mask) {
    participant->assert_not_closed();
    dds::domain::DomainParticipant registering = participant;
    const std::string typeName = type.name();
    zuv::domain::register_type(registering, typeName, type);
    DDS_Boolean enable = DDS_BOOLEAN_FALSE;
    // A null qos selects the C default. Without a listener the mask is forced to 0, so a mask
    // passed along with a null listener has no effect.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic_disabledI(
        participant->native_participant(), &enable, topic_name.c_str(), typeName.c_str(),
        qos != nullptr ? &qos->delegate().native() : &DDS_TOPIC_QOS_DEFAULT, listener,
        listener != nullptr ? mask.native() : 0);
    if (topic == nullptr) zuv::core::detail::throw_create_entity_ex("Topic");
    return std::make_pair(topic, enable == DDS_BOOLEAN_TRUE);
}

}  // namespace detail

// ---- TopicImpl --------------------------------------------------------------------------------

template <typename T>
TopicImpl<T>::TopicImpl(const dds::domain::DomainParticipant &participant, const std::string &topic_name,
                        const zuv::core::xtypes::DynamicTypeImpl &type, const dds::topic::qos::TopicQos *qos,
                        Listener *listener, const dds::core::status::StatusMask &mask)
    : TopicImpl(
          [&] {
              // This runs while the argument of the delegating constructor is evaluated, before
              // any member of the object exists, so it must not touch this. The record is a local
              // whose address is valid only during the create call, and it is passed on only when
              // there is a listener.
              const DDS_TopicListener record = topicListenerRecord<T>(listener);
              return detail::create_native_dynamic_data_topic(participant, topic_name, type, qos,
                                                              listener != nullptr ? &record : nullptr, mask);
          }(),
          listener) {}

// Both creating paths end here, with a C topic that is known to exist. The shared listener holder
// starts empty even when a raw listener was given, because the caller keeps ownership of that one.
template <typename T>
TopicImpl<T>::TopicImpl(const std::pair<DDS_Topic *, bool> &created, Listener *listener)
    : UntypedTopicDescription(std::make_pair(DDS_Topic_as_entity(created.first), created.second),
                              DDS_Topic_as_topicdescription(created.first),
                              std::make_shared<zuv::core::detail::SharedPtrListenerHolder<Listener> >()) {
    // Matches the unretain_for_listener calls made when the raw listener is removed or replaced by
    // a shared one.
    if (listener != nullptr) this->retain_for_listener();
}

// Wraps a C topic that exists already, so the enable flag is false. Used by topic_from_native,
// which also marks the object as created from native.
template <typename T>
TopicImpl<T>::TopicImpl(DDS_Topic *native)
    : UntypedTopicDescription(std::make_pair(DDS_Topic_as_entity(native), false), DDS_Topic_as_topicdescription(native),
                              std::make_shared<zuv::core::detail::SharedPtrListenerHolder<Listener> >()) {}

// Closes with explicit_close false, so a wrapper around a topic made elsewhere leaves the C topic
// alone. A throw from a destructor would end the program, hence the guard around the call.
template <typename T>
TopicImpl<T>::~TopicImpl() {
    zuv::core::detail::call_without_throwing("~TopicImpl()", [this] { close_impl(false); });
}

// Sets or clears the raw listener in C. With retain true it also adjusts the retention;
// set_listener passes false because it handles that itself.
template <typename T>
void TopicImpl<T>::listener_impl(Listener *listener, const dds::core::status::StatusMask &mask, bool retain) {
    this->assert_legal_listener_setter_call(retain);
    if (listener == nullptr) {
        (void)DDS_Topic_set_listener(native_topic(), nullptr, 0);
        if (retain) this->unretain_for_listener();
        return;
    }
    const DDS_TopicListener record = topicListenerRecord<T>(listener);
    // Comes before the retain, so a failed call throws with the retention unchanged.
    checkTypedTopicCall(DDS_Topic_set_listener(native_topic(), &record, mask.native()), "failed to set listener");
    if (retain) this->retain_for_listener();
}

// Reads the pointer back from the C record, so it sees raw and shared listeners alike.
template <typename T>
typename TopicImpl<T>::Listener *TopicImpl<T>::listener_impl() const {
    this->assert_not_closed();
    return static_cast<Listener *>(DDS_Topic_get_listener(native_topic()).listener_data);
}

// The order keeps the old listener alive long enough: C is switched to the new pointer while the
// holder still owns the old listener, and only then is the holder overwritten. If the C call
// throws, the holder keeps what it had. The pointer must be read with get() before the move
// empties it.
template <typename T>
void TopicImpl<T>::set_listener(std::shared_ptr<Listener> listener, const dds::core::status::StatusMask &mask) {
    this->assert_not_closed();
    listener_impl(listener.get(), mask, false);
    this->unretain_for_listener();
    static_cast<zuv::core::detail::SharedPtrListenerHolder<Listener> &>(*this->listener_holder())
        .listener(std::move(listener));
}

// Returns what set_listener stored last. A raw listener given to the constructor or to
// listener_impl doesn't show up here.
template <typename T>
std::shared_ptr<typename TopicImpl<T>::Listener> TopicImpl<T>::get_listener() const {
    this->assert_not_closed();
    return static_cast<zuv::core::detail::SharedPtrListenerHolder<Listener> &>(*this->listener_holder()).listener();
}

// The template bodies live in this source file, so other sources can link only against the
// instantiations listed here. Another sample type needs its own line.
template class TopicImpl<DynamicData>;

// ---- Lookups ------------------------------------------------------------------------------------

std::shared_ptr<UntypedTopic> find_untyped_topic(DDS_Topic *native) {
    return zuv::core::detail::get_ptr_from_native_entity<UntypedTopic, DDS_Topic>::do_it(native);
}

// Returns the existing C++ object if there is one and builds a wrapper only on request. A null
// native topic gives an empty pointer, even with create set.
template <typename T>
std::shared_ptr<TopicImpl<T> > topic_from_native(DDS_Topic *native, bool create) {
    std::shared_ptr<TopicImpl<T> > found =
        zuv::core::detail::get_ptr_from_native_entity<TopicImpl<T>, DDS_Topic>::do_it(native);
    if (found || !create || native == nullptr) return found;
    std::shared_ptr<TopicImpl<T> > created(new TopicImpl<T>(native));
    // Set before remember_reference: if that throws, the destructor finds the mark and doesn't
    // delete a C topic this object didn't create.
    created->created_from_native(true);
    created->remember_reference(created);
    return created;
}

template std::shared_ptr<TopicImpl<DynamicData> > topic_from_native<DynamicData>(DDS_Topic *, bool);

// An existing object is returned whatever its sample type. Only when a new one must be built does
// the type matter, since DynamicData is the one type this function can wrap.
std::shared_ptr<UntypedTopic> any_topic_from_native(DDS_Topic *native, bool create) {
    std::shared_ptr<UntypedTopic> found = find_untyped_topic(native);
    if (found || !create || native == nullptr) return found;
    if (!isDynamicDataTopic(native)) {
        throw dds::core::UnsupportedError(
            "Can't create an AnyTopic from a native topic. Try a typed Topic<T> instead ");
    }
    return topic_from_native<DynamicData>(native, true);
}

DDS_TopicDescription *lookup_topic_description(const dds::domain::DomainParticipant &participant,
                                               const std::string &name) {
    participant->assert_not_closed();
    return DDS_DomainParticipant_lookup_topicdescription(participant->native_participant(), name.c_str());
}

// ---- The participant's sweep -----------------------------------------------------------------

void close_topics(DDS_DomainParticipant *participant) {
    DDS_TopicSeq topics = DDS_SEQUENCE_INITIALIZER;
    // Finalizes the sequence on every way out, including an exception from reading the topics or
    // from closing one of them.
    struct SequenceGuard {
        DDS_TopicSeq *seq;
        ~SequenceGuard() { DDS_TopicSeq_finalize(seq); }
    } guard{&topics};
    checkTypedTopicCall(DDS_DomainParticipant_get_topics(participant, &topics), "get native topics");
    const DDS_Long count = DDS_TopicSeq_get_length(&topics);
    // The length is read again on each pass, so the loop stops early if the sequence shrinks: with
    // count 3 and a length that drops to 1, it ends at i = 1. The fixed count keeps it from
    // running on if the sequence grows.
    for (DDS_Long i = 0; i < count && i < DDS_TopicSeq_get_length(&topics); ++i) {
        // Topics without a C++ object are skipped and stay as they are in C. The shared pointer
        // keeps the object alive while it closes.
        std::shared_ptr<UntypedTopic> topic = find_untyped_topic(*DDS_TopicSeq_get_reference(&topics, i));
        if (topic) topic->close();
    }
}

}  // namespace zuv::topic
