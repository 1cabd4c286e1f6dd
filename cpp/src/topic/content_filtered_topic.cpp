// Content-filtered topics of DynamicData samples: creation with a named
// filter, the filter's expression and parameters, the C++ object of an
// existing C content-filtered topic and the participant's sweep.
//
// A content-filtered topic lives on its related topic's entity, so its
// self reference cannot go into that entity's slot; the C record's user
// storage exists only when the participant's QoS asks for one, so the
// references are kept here, by C record, instead.
#include <map>
#include <mutex>
#include <utility>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_string.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/topic/topic_impl.hpp"

namespace zuv::topic {

namespace {

using FilteredDynamicData = zuv::core::xtypes::DynamicDataImpl;

// No data counts as success here, so a caller goes on with whatever its sequence holds, possibly
// nothing, and only other codes throw.
void checkFilteredTopicCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

// C content-filtered topic -> the object's weak self reference.
std::mutex &selfReferencesMutex() {
    static std::mutex g_mutex;
    return g_mutex;
}
// The values are untyped, but each must point to a weak_ptr to Entity, as that is what
// find_content_filtered_topic_entity casts them to. The map owns neither the records nor the
// references.
std::map<DDS_ContentFilteredTopic *, void *> &selfReferences() {
    static std::map<DDS_ContentFilteredTopic *, void *> g_references;
    return g_references;
}

// Returns null for a record without a C++ object. The lock ends with this function and covers the
// lookup only.
void *storedSelfReference(DDS_ContentFilteredTopic *native) {
    std::lock_guard<std::mutex> lock(selfReferencesMutex());
    auto found = selfReferences().find(native);
    return found != selfReferences().end() ? found->second : nullptr;
}

// An owning C string sequence of the values.
class NativeStrings {
public:
    explicit NativeStrings(const std::vector<std::string> &values) {
        // The same number serves as length and maximum, so the sequence gets exactly one slot for
        // each value.
        const auto length = static_cast<DDS_Long>(values.size());
        if (!DDS_StringSeq_ensure_length(&seq_, length, length)) throw std::bad_alloc();
        for (DDS_Long i = 0; i < length; ++i) {
            // Each string is duplicated with the library's own allocator because the sequence owns
            // its elements and frees them when it is finalized; a pointer from c_str() must not be
            // put there.
            char *copy = DDS_String_dup(values[static_cast<size_t>(i)].c_str());
            if (copy == nullptr) throw std::bad_alloc();
            *DDS_StringSeq_get_reference(&seq_, i) = copy;
        }
    }
    // Starts as an empty sequence for the C library to fill, as filter_parameters() does.
    NativeStrings() = default;
    ~NativeStrings() { DDS_StringSeq_finalize(&seq_); }
    // A copy would share the same buffer, and both destructors would finalize it.
    NativeStrings(const NativeStrings &) = delete;
    NativeStrings &operator=(const NativeStrings &) = delete;

    DDS_StringSeq *get() { return &seq_; }
    std::vector<std::string> values() {
        std::vector<std::string> result;
        for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&seq_); ++i) {
            const char *value = *DDS_StringSeq_get_reference(&seq_, i);
            // A std::string cannot be built from a null pointer, so a null element becomes an
            // empty string and the other positions stay the same.
            result.emplace_back(value != nullptr ? value : "");
        }
        return result;
    }

private:
    DDS_StringSeq seq_ = DDS_SEQUENCE_INITIALIZER;
};

DDS_ContentFilteredTopic *createFilteredTopic(const std::shared_ptr<TopicImpl<FilteredDynamicData> > &topic,
                                              const std::string &name, const std::string &expression,
                                              const std::vector<std::string> &parameters,
                                              const std::string &filter_name) {
    // The null check has to come before the two open checks, which go through the topic. Together
    // they make sure that the native handles used below still belong to open objects.
    if (!topic) throw dds::core::NullReferenceError("Null reference");
    topic->assert_not_closed();
    topic->participant()->assert_not_closed();
    NativeStrings nativeParameters(parameters);
    DDS_ContentFilteredTopic *created = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
        topic->participant()->native_participant(), name.c_str(), topic->native_topic(), expression.c_str(),
        nativeParameters.get(), filter_name.c_str());
    if (created == nullptr) zuv::core::detail::throw_create_entity_ex("ContentFilteredTopic");
    return created;
}

// Supplies the entity for the base class, since the filtered topic has none of its own. A record
// without a related topic gives null.
DDS_EntityImpl *relatedEntity(DDS_ContentFilteredTopic *native) {
    DDS_Topic *related = DDS_ContentFilteredTopic_get_related_topic(native);
    return related != nullptr ? DDS_Topic_as_entity(related) : nullptr;
}

}  // namespace

// The C record is created first and then passed to the constructor that wraps an existing one, so
// both ways of construction share the same setup.
template <typename T>
ContentFilteredTopicImpl<T>::ContentFilteredTopicImpl(const std::shared_ptr<TopicImpl<T> > &topic,
                                                      const std::string &name, const std::string &expression,
                                                      const std::vector<std::string> &parameters,
                                                      const std::string &filter_name)
    : ContentFilteredTopicImpl(createFilteredTopic(topic, name, expression, parameters, filter_name), topic) {}

// Keeping the topic pointer keeps the related C++ topic alive until close_impl releases it, which
// matters because the base class works on that topic's entity.
template <typename T>
ContentFilteredTopicImpl<T>::ContentFilteredTopicImpl(DDS_ContentFilteredTopic *native,
                                                      std::shared_ptr<TopicImpl<T> > topic)
    : UntypedTopicDescription(std::make_pair(relatedEntity(native), false),
                              DDS_ContentFilteredTopic_as_topicdescription(native),
                              std::make_shared<zuv::core::detail::ListenerHolder>()),
      topic_(std::move(topic)) {}

template <typename T>
ContentFilteredTopicImpl<T>::ContentFilteredTopicImpl(DDS_ContentFilteredTopic *native)
    : ContentFilteredTopicImpl(native, topic_from_native<T>(DDS_ContentFilteredTopic_get_related_topic(native), true)) {
}

template <typename T>
ContentFilteredTopicImpl<T>::~ContentFilteredTopicImpl() {
    // Passing false means that an object which only wraps an existing C record leaves that record
    // in place. A failed deletion throws in close_impl, and the exception must not leave a
    // destructor.
    zuv::core::detail::call_without_throwing("~ContentFilteredTopicImpl()", [this] { close_impl(false); });
    // A record whose deletion failed keeps no reference to this object.
    std::lock_guard<std::mutex> lock(selfReferencesMutex());
    for (auto it = selfReferences().begin(); it != selfReferences().end();) {
        // The search is by value, the address of this object's weak reference, because after
        // closing the C record may no longer be available as a key. After a normal close the entry
        // is already gone and nothing matches.
        it = it->second == &this->weak_self() ? selfReferences().erase(it) : std::next(it);
    }
}

template <typename T>
DDS_ContentFilteredTopic *ContentFilteredTopicImpl<T>::native_content_filtered_topic() const {
    DDS_TopicDescription *description = this->native_topic_description();
    // A null description gives null, so callers that need a usable record call assert_not_closed
    // first.
    return description != nullptr ? DDS_ContentFilteredTopic_narrow(description) : nullptr;
}

// Null removes the entry instead of storing a null value, so an entry in the map always means a
// registered object. The object must still be open, because its C record is the key.
template <typename T>
void ContentFilteredTopicImpl<T>::reserved_data(void *data) {
    this->assert_not_closed();
    std::lock_guard<std::mutex> lock(selfReferencesMutex());
    if (data == nullptr) {
        selfReferences().erase(native_content_filtered_topic());
    } else {
        selfReferences()[native_content_filtered_topic()] = data;
    }
}

template <typename T>
void *ContentFilteredTopicImpl<T>::reserved_data() {
    this->assert_not_closed();
    // The getter takes the mutex only inside storedSelfReference. Locking it here as well would
    // lock it twice in the same thread, which std::mutex does not allow.
    return storedSelfReference(native_content_filtered_topic());
}

template <typename T>
std::string ContentFilteredTopicImpl<T>::filter_expression() const {
    this->assert_not_closed();
    const char *expression = DDS_ContentFilteredTopic_get_filter_expression(native_content_filtered_topic());
    return expression != nullptr ? expression : "";
}

template <typename T>
std::string ContentFilteredTopicImpl<T>::filter_class_name() const {
    this->assert_not_closed();
    const char *name = DDS_ContentFilteredTopic_get_filter_class_name(native_content_filtered_topic());
    return name != nullptr ? name : "";
}

template <typename T>
std::vector<std::string> ContentFilteredTopicImpl<T>::filter_parameters() const {
    this->assert_not_closed();
    // The C library fills this sequence, values() copies the strings out, and the destructor then
    // frees the native ones, also when the check throws.
    NativeStrings parameters;
    checkFilteredTopicCall(
        DDS_ContentFilteredTopic_get_expression_parameters(native_content_filtered_topic(), parameters.get()),
        "get expression parameters");
    return parameters.values();
}

template <typename T>
void ContentFilteredTopicImpl<T>::filter_parameters(const std::vector<std::string> &parameters) {
    this->assert_not_closed();
    NativeStrings nativeParameters(parameters);
    checkFilteredTopicCall(
        DDS_ContentFilteredTopic_set_expression_parameters(native_content_filtered_topic(), nativeParameters.get()),
        "set expression parameters");
}

// Expression and parameters go to the C library in one call, so a new expression is not paired
// with the old parameters in between.
template <typename T>
void ContentFilteredTopicImpl<T>::filter(const std::string &expression, const std::vector<std::string> &parameters) {
    this->assert_not_closed();
    NativeStrings nativeParameters(parameters);
    checkFilteredTopicCall(DDS_ContentFilteredTopic_set_expression(native_content_filtered_topic(), expression.c_str(),
                                                                   nativeParameters.get()),
                           "set expression");
}

// The index is passed on unchecked; a value that the C library rejects comes back as a return code
// and is thrown.
template <typename T>
void ContentFilteredTopicImpl<T>::append_to_expression_parameter(int32_t index, const std::string &value) {
    this->assert_not_closed();
    checkFilteredTopicCall(
        DDS_ContentFilteredTopic_append_to_expression_parameter(native_content_filtered_topic(), index, value.c_str()),
        "append to expression parameter");
}

template <typename T>
void ContentFilteredTopicImpl<T>::remove_from_expression_parameter(int32_t index, const std::string &value) {
    this->assert_not_closed();
    checkFilteredTopicCall(DDS_ContentFilteredTopic_remove_from_expression_parameter(native_content_filtered_topic(),
                                                                                     index, value.c_str()),
                           "remove from expression parameter");
}

template <typename T>
void ContentFilteredTopicImpl<T>::close_impl(bool explicit_close) {
    // Makes closing repeatable: after an explicit close, the call from the destructor ends here.
    if (this->closed()) return;
    // The self reference is removed before the record is deleted, so that no lookup finds an
    // object that is going away and no entry remains under an address that a later record may get.
    // The pointer is kept aside in case deletion fails.
    void *const selfReference = reserved_data();
    reserved_data(nullptr);
    // An object that created its record deletes it on any close. One that wraps an existing record
    // deletes it only on an explicit close, and the destructor merely detaches from it. Without a
    // participant there is nothing to delete it through.
    if ((!this->created_from_native() || explicit_close) && !this->participant().is_nil()) {
        const DDS_ReturnCode_t code = DDS_DomainParticipant_delete_contentfilteredtopic(
            this->participant()->native_participant(), native_content_filtered_topic());
        if (code != DDS_RETCODE_OK) {
            // Still open: found again from its C record.
            if (selfReference != nullptr) reserved_data(selfReference);
            // Throwing here skips the steps below, so the object keeps its participant and topic
            // and stays open, and close can be tried again.
            zuv::core::detail::throw_return_code_ex(code, "failed to delete DDS_ContentFilteredTopic");
        }
    }
    // These steps must follow the deletion, which still needs the participant and the C record.
    // The related topic is released only once the record that filters it has been dealt with.
    this->forget_participant();
    topic_.reset();
    UntypedTopicDescription::close();
}

// The member definitions are in this source file, so each sample type needs its own instantiation
// here to link.
template class ContentFilteredTopicImpl<FilteredDynamicData>;

template <typename T>
std::shared_ptr<ContentFilteredTopicImpl<T> > find_content_filtered_topic(DDS_ContentFilteredTopic *native) {
    // The lookup is untyped, as the map knows only entities; the sample type is checked by the
    // cast below.
    std::shared_ptr<zuv::core::Entity> object = find_content_filtered_topic_entity(native);
    if (!object) return nullptr;
    auto *impl = dynamic_cast<ContentFilteredTopicImpl<T> *>(object.get());
    // A record registered for another sample type is an error and not a missing object, so it
    // throws instead of returning null.
    if (impl == nullptr) throw dds::core::InvalidDowncastError("Internal downcast error to ContentFilteredTopic");
    // This shared pointer uses the entity's ownership count but points to the derived object, so
    // no second owner is created.
    return std::shared_ptr<ContentFilteredTopicImpl<T> >(object, impl);
}

template std::shared_ptr<ContentFilteredTopicImpl<FilteredDynamicData> >
find_content_filtered_topic<FilteredDynamicData>(DDS_ContentFilteredTopic *);

std::shared_ptr<zuv::core::Entity> find_content_filtered_topic_entity(DDS_ContentFilteredTopic *native) {
    if (native == nullptr) return nullptr;
    void *stored = storedSelfReference(native);
    if (stored == nullptr) return nullptr;
    // Locking fails once the last owner is gone, so an object under destruction is reported as not
    // found.
    return static_cast<std::weak_ptr<zuv::core::Entity> *>(stored)->lock();
}

template <typename T>
std::shared_ptr<ContentFilteredTopicImpl<T> > content_filtered_topic_from_native(DDS_ContentFilteredTopic *native,
                                                                                 bool create) {
    std::shared_ptr<ContentFilteredTopicImpl<T> > found = find_content_filtered_topic<T>(native);
    // Null comes back both for a null record and for a record without an object when create is
    // false, so such callers must test the result.
    if (found || !create || native == nullptr) return found;
    std::shared_ptr<ContentFilteredTopicImpl<T> > created(new ContentFilteredTopicImpl<T>(native));
    // Marks the record as belonging to someone else, so that dropping the C++ object does not
    // delete it; close_impl reads this flag.
    created->created_from_native(true);
    // Needs a shared pointer that already owns the object, so it cannot be done inside the
    // constructor.
    created->remember_reference(created);
    return created;
}

template std::shared_ptr<ContentFilteredTopicImpl<FilteredDynamicData> >
content_filtered_topic_from_native<FilteredDynamicData>(DDS_ContentFilteredTopic *, bool);

void close_content_filtered_topics(DDS_DomainParticipant *participant) {
    DDS_ContentFilteredTopicSeq topics = DDS_SEQUENCE_INITIALIZER;
    // Returns the sequence's memory on every way out, including a throw from the check below or
    // from an object's close.
    struct SequenceGuard {
        DDS_ContentFilteredTopicSeq *seq;
        ~SequenceGuard() { DDS_ContentFilteredTopicSeq_finalize(seq); }
    } guard{&topics};
    checkFilteredTopicCall(DDS_DomainParticipant_get_contentfilteredtopics(participant, &topics),
                           "get native content-filtered topics");
    const DDS_Long count = DDS_ContentFilteredTopicSeq_get_length(&topics);
    // The length is read again on each pass, so the index stays in range if the sequence shrinks
    // while objects are closed. The count taken before the loop keeps it from running on if the
    // sequence grows.
    for (DDS_Long i = 0; i < count && i < DDS_ContentFilteredTopicSeq_get_length(&topics); ++i) {
        std::shared_ptr<zuv::core::Entity> object =
            find_content_filtered_topic_entity(*DDS_ContentFilteredTopicSeq_get_reference(&topics, i));
        // Records without a live C++ object are skipped, not deleted. The shared pointer keeps the
        // object alive through its own close, and an exception from close ends the sweep.
        if (object) object->close();
    }
}

}  // namespace zuv::topic
