// The participant's instance-state response topics: looked up in the
// built-in registry, else created with the response type (registered on
// first need) and enabled when the participant is.  A topic that fails to
// enable leaves neither the topic nor its registry entry behind.
#include "builtin/builtin_registry.h"
#include "builtin/instance_state_channel.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "runtime/log_private.h"

// Finds or creates a response topic by name, through one routine shared by the built-in and the
// user-facing entry points. All the topics carry the same response type, so its registration is
// checked before a topic is made and reused if present. The registry lookup comes first, which
// makes repeated calls return the existing topic.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

// Looks for the type's plug-in under its name before registering, so a second response topic on
// the same participant does not register the type again.
bool responseTypeRegistered(DDS_DomainParticipant *participant) {
    if (DDS_DomainParticipant_get_type_pluginI(participant, DDS_InstanceStateDataResponseTYPENAME) != nullptr) {
        return true;
    }
    return DDS_InstanceStateDataResponseTypeSupport_register_type(participant, DDS_InstanceStateDataResponseTYPENAME) ==
           DDS_RETCODE_OK;
}

DDS_Topic *assertTopic(DDS_DomainParticipant *participant, const char *name, const char *method) {
    if (participant == nullptr) return nullptr;
    if (DDS_Topic *topic = DDS_Builtin_lookup_topicI(&participant->builtin, name)) return topic;
    if (!responseTypeRegistered(participant)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_REGISTER_TEMPLATE, "%s",
                                 DDS_InstanceStateDataResponseTYPENAME);
        return nullptr;
    }
    DDS_Boolean created = DDS_BOOLEAN_FALSE;
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_Topic *topic =
        DDS_DomainParticipant_lookup_builtin_topicI(participant, &created, &needsEnable, DDS_BOOLEAN_TRUE, name);
    if (topic == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", name);
        return nullptr;
    }
    // Enabling is tried just for a topic created by this call that also needs it; an existing
    // topic is returned as it is.
    if (!created || !needsEnable || DDS_Entity_enable(DDS_Topic_as_entity(topic)) == DDS_RETCODE_OK) return topic;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s", name);
    // The registry entry goes before the topic is deleted. Otherwise a later lookup by this name
    // could return a deleted topic.
    DDS_DomainParticipant_forget_builtin_topicI(participant, name);
    if (DDS_DomainParticipant_delete_topic(participant, topic) != DDS_RETCODE_OK) {
        // A failed delete is logged but does not change the result, which is null either way.
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s", name);
    }
    return nullptr;
}

}  // namespace

extern "C" {

DDS_Topic *DDS_DomainParticipant_assertInstanceStateTopic(DDS_DomainParticipant *participant, DDS_Boolean secure,
                                                          REDAWorker *) {
    // The two names give separate registry entries, so the secure and plain topics can exist side
    // by side.
    return assertTopic(participant, secure ? "PRESInstanceStateDataResponseSecure" : "PRESInstanceStateDataResponse",
                       "DDS_DomainParticipant_assertInstanceStateTopic");
}

DDS_Topic *DDS_DomainParticipant_assertInstanceStateUserTopic(DDS_DomainParticipant *participant) {
    return assertTopic(participant, DDS_INSTANCE_STATE_TOPIC_NAME,
                       "DDS_DomainParticipant_assertInstanceStateUserTopic");
}

}  // extern "C"
