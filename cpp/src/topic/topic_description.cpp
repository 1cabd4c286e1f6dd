// The untyped parts of topics: the description values read from C, the
// topic's entity operations and close, and the names of the built-in
// topics and filters.
#include <string>

#include "dds/core/exception.hpp"
#include "dds/topic/topic_listener.hpp"
#include "dds/topic/topic_names.hpp"
#include "dds_c/dds_c_builtin.h"
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_filter_names.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/topic/topic_impl.hpp"

namespace dds::topic {

AnyTopicListener::~AnyTopicListener() = default;
NoOpAnyTopicListener::~NoOpAnyTopicListener() = default;

std::string participant_topic_name() { return DDS_PARTICIPANT_TOPIC_NAME; }
std::string topic_topic_name() { return DDS_TOPIC_TOPIC_NAME; }
std::string publication_topic_name() { return DDS_PUBLICATION_TOPIC_NAME; }
std::string subscription_topic_name() { return DDS_SUBSCRIPTION_TOPIC_NAME; }

// On NO_DATA nothing is thrown and the value is returned as the C call left it, so a normal return
// doesn't prove that the topic was found.
zuv::topic::TopicBuiltinTopicDataImpl discover_topic_data(const dds::domain::DomainParticipant &participant,
                                                          const zuv::core::InstanceHandle &handle) {
    participant->assert_not_closed();
    zuv::topic::TopicBuiltinTopicDataImpl data;
    const DDS_ReturnCode_t code = DDS_DomainParticipant_get_discovered_topic_data(participant->native_participant(),
                                                                                  &data.native(), &handle.native());
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "get discovered topic data");
    }
    return data;
}

// As with discover_topic_data, NO_DATA is not reported to the caller.
void ignore(dds::domain::DomainParticipant &participant, const zuv::core::InstanceHandle &handle) {
    participant->assert_not_closed();
    const DDS_ReturnCode_t code =
        DDS_DomainParticipant_ignore_topic(participant->native_participant(), &handle.native());
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "ignore topic");
    }
}

}  // namespace dds::topic

namespace zuv::topic {

std::string service_request_topic_name() { return DDS_SERVICE_REQUEST_TOPIC_NAME; }
std::string virtual_subscription_topic_name() { return DDS_VIRTUAL_SUBSCRIPTION_TOPIC_NAME; }
std::string sql_filter_name() { return DDS_SQLFILTER_NAME; }
std::string stringmatch_filter_name() { return DDS_STRINGMATCHFILTER_NAME; }

namespace {

// Treats NO_DATA as success, so a getter using it returns its value object in that case too.
void checkTopicCall(DDS_ReturnCode_t code, const char *phrase) {
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) zuv::core::detail::throw_return_code_ex(code, phrase);
}

}  // namespace

// Reads the description once and keeps copies of the names as strings, so they don't depend on C
// memory later. A null description is allowed and leaves the participant null and both names
// empty. With a description, a missing participant or name is an error and the object isn't
// constructed.
UntypedTopicDescription::UntypedTopicDescription(const std::pair<DDS_EntityImpl *, bool> &entity,
                                                 DDS_TopicDescription *description,
                                                 std::shared_ptr<zuv::core::detail::ListenerHolder> holder)
    : Entity(entity, std::move(holder)), description_(description), participant_(dds::core::null) {
    if (description == nullptr) return;
    DDS_DomainParticipant *native = DDS_TopicDescription_get_participant(description);
    if (native == nullptr) throw dds::core::Error("Error: could not get native DomainParticipant");
    // Holding the participant object gives close_impl the native participant it needs to delete
    // the topic. It is given up again there through forget_participant.
    participant_ = zuv::core::detail::create_from_native_entity<dds::domain::DomainParticipant,
                                                                zuv::domain::DomainParticipantImpl>(native, true);
    const char *name = DDS_TopicDescription_get_name(description);
    if (name == nullptr) throw dds::core::Error("Error: could not get topic name");
    name_ = name;
    const char *typeName = DDS_TopicDescription_get_type_name(description);
    if (typeName == nullptr) throw dds::core::Error("Error: could not get type name");
    type_name_ = typeName;
}

UntypedTopicDescription::~UntypedTopicDescription() = default;

// Runs as the last step of UntypedTopic::close_impl, when the C topic may already be deleted. The
// description pointer comes from that same topic, so it is only dropped here, not used.
void UntypedTopicDescription::close() {
    description_ = nullptr;
    Entity::close();
}

// Gives null once the object is closed. The operations below call assert_not_closed first, so they
// throw instead of passing that null to C.
DDS_Topic *UntypedTopic::native_topic() const {
    return closed() ? nullptr : DDS_Topic_narrow_from_entity(native_entity());
}

UntypedTopic::~UntypedTopic() = default;

// C writes straight into the native struct inside the value, so the result is a snapshot. Changing
// it has no effect on the topic until it is passed to the setter.
dds::topic::qos::TopicQos UntypedTopic::qos() const {
    assert_not_closed();
    dds::topic::qos::TopicQos value;
    checkTopicCall(DDS_Topic_get_qos(native_topic(), &value.delegate().native()), "get Topic qos");
    return value;
}

void UntypedTopic::qos(const dds::topic::qos::TopicQos &qos) {
    assert_not_closed();
    checkTopicCall(DDS_Topic_set_qos(native_topic(), &qos.delegate().native()), "set Topic qos");
}

// Not const, and not a plain query: under the DDS standard, reading this status resets its change
// count, so a second read reports only what happened since the first.
dds::core::status::InconsistentTopicStatus UntypedTopic::inconsistent_topic_status() {
    assert_not_closed();
    dds::core::status::InconsistentTopicStatus status;
    checkTopicCall(DDS_Topic_get_inconsistent_topic_status(native_topic(), &status.native()),
                   "get InconsistentTopicStatus");
    return status;
}

// A second call returns at once. The C topic is deleted only if C reports it as user created, the
// participant is still there, and either this object created it or the close is explicit. For
// example, a wrapper from topic_from_native keeps its C topic when close_impl(false) runs from the
// destructor, but deletes it with close_impl(true).
void UntypedTopic::close_impl(bool explicit_close) {
    if (closed()) return;
    // Fetched up front, because native_topic() gives null as soon as the object counts as closed.
    DDS_Topic *topic = native_topic();
    // Cleared while the C entity still exists; after the delete below there would be nothing valid
    // to write to.
    reserved_data(nullptr);
    const bool deletable = DDS_Entity_is_user_created(native_entity()) == DDS_BOOLEAN_TRUE;
    if (deletable && (!created_from_native() || explicit_close) && !participant().is_nil()) {
        // A topic still used by a writer, reader or filtered topic stays in
        // C; the object closes all the same, and the refusal is logged.
        const DDS_ReturnCode_t code = DDS_DomainParticipant_delete_topic(participant()->native_participant(), topic);
        if (code != DDS_RETCODE_OK) {
            // The C layer's own text goes into the log, not into a later
            // exception of this thread.
            const std::string why(zuv::core::detail::get_last_error_messages().c_str());
            zuv::core::detail::log_callback_exception(
                "Topic::close()", ("failed to delete DDS_Topic " + name() + ": " + why).c_str(), __FILE__, __LINE__);
        }
    }
    // Must follow the delete, which goes through participant(). The base close comes last because
    // it marks the end of the native handle, and it is reached even when C refused the delete.
    forget_participant();
    UntypedTopicDescription::close();
}

}  // namespace zuv::topic
