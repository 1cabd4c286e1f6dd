// Topics: creation inside the core topic, enable, destruction and the
// finalize hook, the entity operations, narrowing, and the topic
// descriptions every description kind shares.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_content_filter.h"
#include "qolvcore/pres_status.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "topic/content_filtered_topic_impl.h"
#include "topic/topic_helpers.h"
#include "topic/topic_impl.h"

// Builds the API's topic record inside the block that the core topic carries as its user object,
// so the two are created and destroyed together. Creation converts the QoS, lets the core make its
// topic, then fills the embedded description and entity, and marks the record initialized last.
// Enabling, status and handle queries arrive through the entity's function pointers, step back
// from the embedded entity to the record, and are answered by the core topic. The description
// functions at the end also serve content-filtered topics and multi-topics, branching on the
// stored kind where the answer depends on it.
#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

namespace {

constexpr DDS_Long kMinimumAlignment = 8;
constexpr DDS_UnsignedLong kUserTopicKind = 0x0Au;
constexpr DDS_UnsignedLong kVendorSpecificTopicKind = 0x4Au;
constexpr DDS_UnsignedLong kTopicMonitoringClass = 0x0C689B9Du;

using qolv::topic::coreOf;
using qolv::topic::participantEntity;
using qolv::topic::workerOf;

// Steps back from the embedded entity to the record that contains it. The result is meaningful
// only if the entity really belongs to a topic, so callers holding an entity of unknown kind must
// check the kind first.
DDS_Topic *topicOfEntity(DDS_Entity *entity) {
    return reinterpret_cast<DDS_Topic *>(reinterpret_cast<char *>(entity) - offsetof(DDS_TopicImpl, entity));
}

// The same step for the embedded description; a description of another kind lies in a different
// record, and the computed address would be wrong.
DDS_Topic *topicOfDescription(DDS_TopicDescription *description) {
    return reinterpret_cast<DDS_Topic *>(reinterpret_cast<char *>(description) - offsetof(DDS_TopicImpl, description));
}

// The application's area after the record, as the participant's settings
// place it in the block the core reserved.
void *userObjectOf(DDS_Topic *record, DDS_DomainParticipant *participant) {
    DDS_UserObjectQosPolicy policy;
    DDS_UserObjectQosPolicy_get_default(&policy);
    // The defaults come first, so the policy has defined contents before the participant's own
    // settings are read into it.
    DDS_DomainParticipant_get_user_object_qosI(participant, &policy);
    const DDS_UserObjectSettings &settings = policy.topic_user_object;
    // No area was asked for, so the topic has no user object.
    if (settings.size < 1) return nullptr;
    // The minimum also replaces a zero or negative setting, which keeps the division below from
    // dividing by zero.
    const uintptr_t alignment = static_cast<uintptr_t>(std::max(settings.alignment, kMinimumAlignment));
    const uintptr_t after = reinterpret_cast<uintptr_t>(record) + sizeof(DDS_TopicImpl);
    // Rounds up to the next multiple of the alignment: with 8, address 1003 becomes 1010 / 8 * 8 =
    // 1008, and 1000 stays as it is.
    return reinterpret_cast<void *>((after + alignment - 1) / alignment * alignment);
}

}  // namespace

extern "C" {

// ---- Creation and destruction ------------------------------------------------------------

DDS_Topic *DDS_Topic_createI(DDS_Boolean *needs_enable, DDS_DomainParticipant *participant, const char *topic_name,
                             const char *type_name, const DDS_TopicQos *qos, DDS_Boolean vendor_specific_entity,
                             const DDS_TopicListener *listener, DDS_StatusMask mask, DDS_UnsignedLong entity_kind,
                             DDS_MonitoringListener *monitoring_listener) {
    static const char *const METHOD_NAME = "DDS_Topic_createI";
    // Cleared before the first check, so that a caller sees false after any failed creation.
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    // The type must be registered before this call; the description's initializer later looks up
    // the same type's plug-in and has no way to return a failure.
    if (!DDS_DomainParticipant_is_type_registered(participant, type_name)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "type registered");
        return nullptr;
    }
    // Printing the QoS is a diagnostic aid, and its failure does not stop the creation.
    if (DDS_TopicQos_log(qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_TopicQos");
    }
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    REDAWorker *worker = workerOf(participant);
    const uint32_t coreMask = DDS_StatusMask_get_presentation_maskI(mask);
    PRESTopicProperty property{};
    if (DDS_TopicQos_to_presentation_qos(qos, vendor_specific_entity, &property) != DDS_RETCODE_OK) {
        // The conversion may have filled the durability part before it failed, so that part is
        // finalized on this path too.
        DDS_DurabilityQosPolicy_finalize_presentation_policy(&property.durability);
        DDSLog_exception(SUBMODULE, "DDS_Topic_create_presentation_topicI", ZUV_LOG_CREATION_FAILURE_s,
                         "PRESTopicProperty");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "presentation topic");
        return nullptr;
    }
    // An explicit entity kind wins over everything; zero means that the QoS decides between the
    // user and the vendor-specific kind.
    const DDS_UnsignedLong kind =
        entity_kind != 0 ? entity_kind
                         : (qos->protocol.vendor_specific_entity ? kVendorSpecificTopicKind : kUserTopicKind);
    int reason = ZUV_RESULT_OK;
    int enableNow = 0;
    PRESTopic *coreTopic =
        PRESParticipant_createTopic(core, &reason, &enableNow, topic_name, type_name, kind, &property,
                                    listener != nullptr ? &DDS_Topic_PRESENTATION_LISTENER : nullptr, coreMask, worker);
    // Finalized before the result is examined, so one call covers both success and failure.
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&property.durability);
    if (coreTopic == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "presentation topic");
        return nullptr;
    }
    // The record is not allocated here: it is the user object of the core topic, and its lifetime
    // is that of the core topic.
    auto *self = static_cast<DDS_Topic *>(PRESTopic_getUserObject(coreTopic));
    if (self == nullptr) {
        // A core topic without its record could be neither used nor
        // deleted through the API, yet would hold its name.
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "user object");
        (void)PRESParticipant_destroyTopic(core, &reason, coreTopic, worker);
        return nullptr;
    }
    // The block is zero-filled: the representation becomes a valid empty
    // policy first, so that the finalize hook can always release it.
    DDS_DataRepresentationQosPolicy_initialize(&self->representation);
    void *area = userObjectOf(self, participant);
    // These pointers refer to the record itself, so a record must not be copied or moved to
    // another address.
    self->as_entity = &self->entity;
    self->as_topic_description = &self->description;
    self->self = self;
    self->monitoring_listener = monitoring_listener;
    self->vendor_specific_entity = qos->protocol.vendor_specific_entity;
    // The description keeps the core topic and the participant, which the helpers used by the
    // later operations depend on.
    DDS_TopicDescription_initializeI(&self->description, participant, DDS_TOPIC_DESCRIPTION_KIND_TOPIC, type_name,
                                     coreTopic, area);
    // Installs the functions through which generic entity code reaches this topic; each receives
    // the embedded entity and finds the record from it.
    DDS_DomainEntity_initializeI(&self->entity, participantEntity(participant), DDS_Topic_enableI,
                                 DDS_Topic_get_status_changesI, DDS_Topic_is_enabledI, DDS_Topic_get_instance_handleI,
                                 coreTopic, area, participant->concurrency.record_ea);
    if (DDS_DataRepresentationQosPolicy_copy(&self->representation, &qos->representation) == nullptr) {
        // Like every other failure of creation: nothing is left behind.
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "dataRepresentationQosPolicy");
        (void)PRESParticipant_destroyTopic(core, &reason, coreTopic, worker);
        return nullptr;
    }
    // A missing listener is stored as an empty one rather than left unwritten.
    self->listener_latch.write(&self->listener, listener != nullptr ? *listener : DDS_TopicListener{nullptr, nullptr});
    // Creation does not enable the topic itself. It tells the caller to do so only when the core
    // asks for it and the participant is already enabled.
    if (needs_enable != nullptr) {
        *needs_enable = enableNow != 0 && participant->entity.is_enabled(participantEntity(participant)) != 0
                            ? DDS_BOOLEAN_TRUE
                            : DDS_BOOLEAN_FALSE;
    }
    // Set last, because the finalize hook calls the application's callback only for initialized
    // topics; a topic dropped halfway through creation is never announced there.
    self->initialized = DDS_BOOLEAN_TRUE;
    return self;
}

DDS_ReturnCode_t DDS_Topic_destroyI(DDS_Topic *self) {
    if (self == nullptr) return DDS_RETCODE_OK;
    // The participant is read first, since the record lives in the core topic's block and must not
    // be touched once that topic is destroyed.
    DDS_DomainParticipant *participant = self->description._participant;
    int reason = ZUV_RESULT_OK;
    // A refusal by the core is translated from its reason into an API return code and passed to
    // the caller.
    if (!PRESParticipant_destroyTopic(DDS_DomainParticipant_get_presentation_participantI(participant), &reason,
                                      coreOf(self), workerOf(participant))) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_destroyI", ZUV_LOG_DESTRUCTION_FAILURE_s, "PRESTopic");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// Releases what the record owns but not the record itself, whose memory belongs to the core topic.
// The finalizer argument is the listener that carries the application's callback for topics, and
// it may be null.
void DDS_Topic_finalizeI(void *finalizer, void *topic, REDAWorker *worker) {
    auto *self = static_cast<DDS_Topic *>(topic);
    if (self == nullptr) return;
    const auto *listener = static_cast<const DDS_EntityFinalizeListener *>(finalizer);
    const DDS_EntityFinalizeCallbackPair *hook = listener != nullptr ? &listener->topic : nullptr;
    // The callback runs only for fully created user topics, and before the release below, so it
    // still sees a complete record.
    if (hook != nullptr && hook->callback != nullptr && self->initialized && DDS_Entity_is_user(&self->entity)) {
        hook->callback(hook->data, DDS_Entity_get_user_dataI(&self->entity), worker);
    }
    DDS_DataRepresentationQosPolicy_finalize(&self->representation);
}

DDS_Boolean DDS_Topic_is_initialized(DDS_Topic *self) {
    return self != nullptr && self->initialized ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// ---- Entity operations ---------------------------------------------------------------------

DDS_ReturnCode_t DDS_Topic_enableI(DDS_Entity *entity) {
    static const char *const METHOD_NAME = "DDS_Topic_enableI";
    DDS_Topic *self = topicOfEntity(entity);
    // Enabling twice succeeds without repeating the log message, the listener call or the
    // monitoring registration below.
    if (DDS_Topic_is_enabledI(entity)) return DDS_RETCODE_OK;
    DDS_DomainParticipant *participant = self->description._participant;
    DDS_Entity *parent = participantEntity(participant);
    // A topic cannot be enabled ahead of its participant; the caller gets a precondition error and
    // may try again after enabling the participant.
    if (!parent->is_enabled(parent)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED_ERROR_s, "parent participant");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    REDAWorker *worker = workerOf(participant);
    // The legality check uses the participant's exclusive area and must pass before the core topic
    // is changed.
    if (!DDS_DomainParticipant_is_operation_legalI(parent, parent->exclusive_area, DDS_BOOLEAN_TRUE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESTopic_enable(coreOf(self), &reason, worker)) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    const char *name = DDS_Topic_get_nameI(self);
    PRESGuid guid{};
    // The topic is already enabled at this point, so a missing GUID is logged and the call still
    // succeeds; the steps below, which report the topic, are skipped.
    if (!PRESTopic_getGuid(coreOf(self), &guid)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "Topic '%s' guid\n", name);
        return DDS_RETCODE_OK;
    }
    // Checks the log level first, so the message is not put together when nobody would receive it.
    if (DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, SUBMODULE) || DDSLog_categoryHasLevel(DDS_LOG_LEVEL_LOCAL)) {
        ZUVLogMessageParamString_printWithParams(-1, DDS_LOG_LEVEL_LOCAL, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__,
                                                 METHOD_NAME, ZUV_LOG_ENABLE_TEMPLATE,
                                                 "Local topic %s (GUID: 0x%08X,0x%08X,0x%08X:0x%08X)\n", name,
                                                 guid.hostId, guid.appId, guid.instanceId, guid.objectId);
    }
    // Called only after the core has enabled the topic; both the listener and its function are
    // optional.
    if (self->monitoring_listener != nullptr && self->monitoring_listener->topic_enable_after != nullptr) {
        self->monitoring_listener->topic_enable_after(entity, self->monitoring_listener->listener_data);
    }
    // A topic that cannot be registered for monitoring stays enabled, and the failure is only
    // logged.
    if (DDS_Entity_canBeMonitored(entity) &&
        !DDS_Entity_assertMonitoringDdsResource(entity, kTopicMonitoringClass, name, nullptr,
                                                parent->monitoring_resource_handle)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE,
                                 "Monitoring %s resource (GUID: 0x%08X,0x%08X,0x%08X:0x%08X ,Topic: %s)\n", "Topic",
                                 guid.hostId, guid.appId, guid.instanceId, guid.objectId, name);
    }
    return DDS_RETCODE_OK;
}

DDS_StatusMask DDS_Topic_get_status_changesI(DDS_Entity *entity) {
    DDS_Topic *self = topicOfEntity(entity);
    REDAWorker *worker = workerOf(self->description._participant);
    // An illegal call yields the empty mask, which a caller cannot tell from a topic without
    // changes except by the log.
    if (!DDS_DomainParticipant_is_operation_legalI(entity->participant, entity->exclusive_area, DDS_BOOLEAN_FALSE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_get_status_changesI", DDS_LOG_ILLEGAL_OPERATION);
        return DDS_STATUS_MASK_NONE;
    }
    const uint32_t changes = PRESTopic_getStatusChanges(coreOf(self), worker);
    // Translates the one core status that applies to topics and drops any other bit the core may
    // report.
    return (changes & PRES_STATUS_INCONSISTENT_TOPIC) != 0 ? DDS_INCONSISTENT_TOPIC_STATUS : DDS_STATUS_MASK_NONE;
}

// The core topic holds the enabled state; the record keeps no copy that could fall out of step.
int DDS_Topic_is_enabledI(DDS_Entity *entity) { return PRESTopic_isEnabled(coreOf(topicOfEntity(entity))); }

DDS_InstanceHandle_t DDS_Topic_get_instance_handleI(DDS_Entity *entity) {
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    // The core writes straight into the API handle through the cast, so the two handle types must
    // keep the same layout. If nothing is written, the nil handle is returned.
    PRESTopic_getInstanceHandle(coreOf(topicOfEntity(entity)), reinterpret_cast<PRESInstanceHandle *>(&handle));
    return handle;
}

// ---- Narrowing and accessors ---------------------------------------------------------------------

DDS_TopicDescription *DDS_Topic_as_topicdescription(DDS_Topic *self) {
    return self != nullptr ? self->as_topic_description : nullptr;
}

DDS_Entity *DDS_Topic_as_entity(DDS_Topic *self) { return self != nullptr ? self->as_entity : nullptr; }

// A null argument is logged, whereas a description of another kind quietly gives null, so the call
// can be used as a test. The kind is checked before the record's address is computed.
DDS_Topic *DDS_Topic_narrow(DDS_TopicDescription *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_narrow", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->_kind == DDS_TOPIC_DESCRIPTION_KIND_TOPIC ? topicOfDescription(self) : nullptr;
}

// Works like the narrowing above, but from an entity, whose kind is asked for before stepping back
// to the record.
DDS_Topic *DDS_Topic_narrow_from_entity(DDS_Entity *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_narrow_from_entity", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return DDS_Entity_get_entity_kind(self) == DDS_TOPIC_ENTITY_KIND ? topicOfEntity(self) : nullptr;
}

// This and the internal accessors that follow make no null check, unlike the public versions
// above.
DDS_Entity *DDS_Topic_as_entityI(DDS_Topic *self) { return &self->entity; }
DDS_Topic *DDS_Topic_from_entityI(DDS_Entity *entity) { return topicOfEntity(entity); }
PRESTopic *DDS_Topic_get_presentation_topicI(DDS_Topic *self) { return coreOf(self); }
DDS_DomainParticipant *DDS_Topic_get_participantI(DDS_Topic *self) { return self->description._participant; }

// The name is asked of the core topic with the participant's current worker; the record stores no
// name of its own.
const char *DDS_Topic_get_nameI(DDS_Topic *self) {
    return PRESTopic_getTopicName(coreOf(self), workerOf(self->description._participant));
}

const char *DDS_Topic_get_type_nameI(DDS_Topic *self) {
    return PRESTopic_getTypeName(coreOf(self), workerOf(self->description._participant));
}

const PRESTypePlugin *DDS_Topic_get_type_pluginI(DDS_Topic *self) { return PRESTopic_getTypePlugin(coreOf(self)); }

// Goes from the core topic back to the record, relying on creation having placed the record in the
// user object.
DDS_Topic *DDS_Topic_get_facadeI(PRESTopic *core) { return static_cast<DDS_Topic *>(PRESTopic_getUserObject(core)); }

// ---- Descriptions ---------------------------------------------------------------------------------

void DDS_TopicDescription_initializeI(DDS_TopicDescription *self, DDS_DomainParticipant *participant, DDS_Long kind,
                                      const char *type_name, void *presentation_topic, void *user_object) {
    static const char *const METHOD_NAME = "DDS_TopicDescription_initializeI";
    // Stored before the lookups that can fail. After an early return below, the kind, participant
    // and user object are not set, and the function returns nothing to say so.
    self->_presentation_topic = presentation_topic;
    REDAWorker *worker = workerOf(participant);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "worker");
        return;
    }
    const PRESTypePlugin *plugin = PRESParticipant_lookupTypePlugin(
        DDS_DomainParticipant_get_presentation_participantI(participant), type_name, worker);
    if (plugin == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "type plug-in");
        return;
    }
    // A plug-in without a key-kind function is treated as describing a type without a key.
    self->_key_kind = plugin->getKeyKind != nullptr ? plugin->getKeyKind() : PRES_TYPEPLUGIN_NO_KEY;
    self->_endpoint_type_name = PRESTypePlugin_getEndpointTypeName(plugin);
    // A missing endpoint type name is logged but does not stop the initialization; the getter then
    // returns null.
    if (self->_endpoint_type_name == nullptr) {
        DDSLog_messageParamString(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s,
                                  "%s: !get endpoint name for type %s\n", METHOD_NAME, type_name);
    }
    self->_kind = kind;
    self->_participant = participant;
    self->_user_object = user_object;
}

const char *DDS_TopicDescription_get_type_name(DDS_TopicDescription *self) {
    static const char *const METHOD_NAME = "DDS_TopicDescription_get_type_name";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // A content-filtered topic has no type of its own here, so the question goes to its related
    // topic, whose description takes the direct path below.
    if (self->_kind == DDS_TOPIC_DESCRIPTION_KIND_CONTENTFILTEREDTOPIC) {
        DDS_ContentFilteredTopic *filtered = DDS_ContentFilteredTopic_narrow(self);
        return DDS_TopicDescription_get_type_name(DDS_Topic_as_topicdescription(filtered->related_topic));
    }
    // Multi-topics end here, since they have no core topic to ask.
    if (self->_kind != DDS_TOPIC_DESCRIPTION_KIND_TOPIC) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self->_kind");
        return nullptr;
    }
    return PRESTopic_getTypeName(static_cast<PRESTopic *>(self->_presentation_topic), workerOf(self->_participant));
}

const char *DDS_TopicDescription_get_name(DDS_TopicDescription *self) {
    static const char *const METHOD_NAME = "DDS_TopicDescription_get_name";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (self->_kind == DDS_TOPIC_DESCRIPTION_KIND_CONTENTFILTEREDTOPIC) {
        // The stored pointer is untyped, and the kind decides its real type: a content-filtered
        // core object here, a core topic further down. Unlike the type name, the name is the
        // filtered topic's own and not that of its related topic.
        return PRESContentFilteredTopic_getName(static_cast<PRESContentFilteredTopic *>(self->_presentation_topic));
    }
    if (self->_kind != DDS_TOPIC_DESCRIPTION_KIND_TOPIC) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self->_kind");
        return nullptr;
    }
    return PRESTopic_getTopicName(static_cast<PRESTopic *>(self->_presentation_topic), workerOf(self->_participant));
}

const char *DDS_TopicDescription_get_endpoint_type_name(DDS_TopicDescription *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TopicDescription_get_endpoint_type_name", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // Returns the value cached at initialization, without looking at the kind, so this also works
    // for multi-topics.
    return self->_endpoint_type_name;
}

DDS_ReturnCode_t DDS_TopicDescription_get_key_kind(DDS_TopicDescription *self, DDS_Long *key_kind) {
    static const char *const METHOD_NAME = "DDS_TopicDescription_get_key_kind";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        // A null self gives the general error code, while a null key_kind below gives the
        // bad-parameter code.
        return DDS_RETCODE_ERROR;
    }
    if (key_kind == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "key_kind");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *key_kind = self->_key_kind;
    return DDS_RETCODE_OK;
}

DDS_DomainParticipant *DDS_TopicDescription_get_participant(DDS_TopicDescription *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TopicDescription_get_participant", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->_participant;
}

void *DDS_TopicDescription_get_user_objectI(DDS_TopicDescription *self) { return self->_user_object; }
// Callers must check the kind before casting the result, and a multi-topic gives null.
void *DDS_TopicDescription_get_presentation_topicI(DDS_TopicDescription *self) { return self->_presentation_topic; }

// This test and the two after it accept null and answer false without logging.
DDS_Boolean DDS_TopicDescription_is_topic(DDS_TopicDescription *self) {
    return self != nullptr && self->_kind == DDS_TOPIC_DESCRIPTION_KIND_TOPIC ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TopicDescription_is_multitopic(DDS_TopicDescription *self) {
    return self != nullptr && self->_kind == DDS_TOPIC_DESCRIPTION_KIND_MULTITOPIC ? DDS_BOOLEAN_TRUE
                                                                                   : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TopicDescription_is_contentfiltered_topic(DDS_TopicDescription *self) {
    return self != nullptr && self->_kind == DDS_TOPIC_DESCRIPTION_KIND_CONTENTFILTEREDTOPIC ? DDS_BOOLEAN_TRUE
                                                                                             : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
