// A subscriber's data readers: creation, deletion, lookup by topic name
// and deleting them all.
#include <cstring>

#include "domain/domain_participant_groups.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_hooks.h"
#include "infrastructure/noop_listeners.h"
#include "infrastructure/sequence_impl.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "monitoring/monitoring_contained.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"
#include "subscription/subscription_helpers.h"
#include "topic/content_filtered_topic_impl.h"
#include "topic/topic_impl.h"

// The log calls in this file pass this mask as their first argument, so their messages are filed
// under the subscription part of the API.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// Element traits for DDS_DataReaderSeq, defined further down. The elements are reader pointers,
// not readers, and typeName is the element type's printable name.
struct DDS_DataReaderPtr_ElementTraits : qolv::seq::PlainTraits<DDS_DataReaderPtr> {
    static constexpr const char *typeName = "DDS_DataReader*";
};

// Signature to which the factory's untyped before-create hook is cast. The qos, listener, mask and
// veto pointers are in-out: what the hook leaves there is what the reader is created with, and any
// nonzero veto, such as 1, skips creation. The returned pointer is handed unchanged to the
// after-create hook as its cookie.
typedef void *(*BeforeCreateHook)(DDS_Subscriber *subscriber, DDS_TopicDescription *topic, DDS_DataReaderQos *qos,
                                  DDS_DataReaderListener *listener, DDS_StatusMask *mask, DDS_Long *veto,
                                  void *listener_data);
// Receives a null reader when creation was vetoed or failed. The veto value tells the two apart:
// nonzero means the before hook refused, 0 means the creation itself did not succeed.
typedef void (*AfterCreateHook)(DDS_DataReader *reader, DDS_Long veto, void *cookie, void *listener_data);
// Starts with *result at DDS_RETCODE_OK. Writing any other code there stops the deletion, and that
// code becomes the return value of the delete call.
typedef void *(*BeforeDeleteHook)(DDS_Subscriber *subscriber, DDS_DataReader *reader, DDS_ReturnCode_t *result,
                                  void *listener_data);
// Takes the final result by value, so this hook can observe the outcome but not change it.
typedef void (*AfterDeleteHook)(DDS_Subscriber *subscriber, DDS_DataReader *reader, DDS_ReturnCode_t result,
                                void *cookie, void *listener_data);

using qolv::hookOf;

DDS_DomainParticipantFactoryEntityListener *entityListenerOf(DDS_Subscriber *self) { return qolv::hooksOf(self); }

// Same contract as the before-delete hook for one reader, applied to the deletion of everything
// the subscriber contains: a code other than DDS_RETCODE_OK in *result prevents it.
typedef void *(*DDS_SubscriberOnBeforeDeleteContainedHook)(DDS_Subscriber *subscriber, DDS_ReturnCode_t *result,
                                                           void *listener_data);
typedef void (*DDS_SubscriberOnAfterDeleteContainedHook)(DDS_Subscriber *subscriber, DDS_ReturnCode_t result,
                                                         void *cookie, void *listener_data);

using qolv::subscription::badParameter;
using qolv::subscription::groupOf;
using qolv::subscription::participantOf;

// Asks the participant whether an operation on this subscriber may run now in the worker's
// context. Creation and deletion pass tableArea as true and a plain lookup passes false. The
// deleted argument names the entity about to be deleted and is null for other operations,
// including the deletion of all contained entities.
bool legal(DDS_Subscriber *self, bool tableArea, void *deleted, REDAWorker *worker) {
    return DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                     tableArea ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, deleted,
                                                     worker) != DDS_BOOLEAN_FALSE;
}

// The registry's discovery reader of the topic, made (disabled) on its
// first lookup and registered with the participant's discovery.
DDS_DataReader *createBuiltinReader(DDS_Subscriber *self, DDS_Boolean *needs_enable, DDS_TopicDescription *topic,
                                    const char *topic_name, REDAWorker *worker) {
    static const char *const METHOD_NAME = "DDS_Subscriber_create_builtin_datareaderI";
    DDS_DomainParticipant *participant = participantOf(self);
    // Discovery readers are made on plain topics only. A description that does not narrow to a
    // topic, such as a content-filtered one, is refused here.
    if (DDS_Topic_narrow(topic) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNSUPPORTED);
        return nullptr;
    }
    // An enabled subscriber needs an enabled topic. A disabled subscriber passes this check with a
    // topic in either state, because the first condition is already false.
    if (DDS_Entity_is_enabled(&self->as_entity) &&
        !DDS_Entity_is_enabled(DDS_Topic_as_entity(DDS_Topic_narrow(topic)))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED_ERROR_s, "topic");
        return nullptr;
    }
    if (!legal(self, true, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    // The QoS owns memory from initialize to finalize, so a failed QoS lookup does not return
    // early. It leaves reader null and falls through to the single finalize below.
    DDS_DataReaderQos qos;
    DDS_DataReaderQos_initialize(&qos);
    DDS_DataReader *reader = nullptr;
    if (!DDS_DomainParticipant_get_default_builtin_datareader_qosI(participant, &qos, topic_name)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "built-in reader QoS");
    } else {
        // Created with no listener, both masks 0 and no monitoring listener, unlike a user reader.
        // The reader is not enabled here: needs_enable tells the caller whether it has to do that.
        reader = DDS_DataReader_createI(needs_enable, self, topic, &qos, nullptr, 0, 0, DDS_BUILTIN_READER_KIND,
                                        nullptr, worker);
    }
    DDS_DataReaderQos_finalize(&qos);
    if (reader == nullptr) return nullptr;
    // Storing the reader under its topic name is what makes the next lookup return this one
    // instead of creating another. Whoever deletes the reader must clear this entry as well.
    DDS_Builtin_set_datareaderI(&participant->builtin, topic_name, reader);
    DDSLog_local(SUBMODULE, METHOD_NAME, DDS_LOG_CREATE_READER_s, topic_name);
    return reader;
}

// Returns the discovery reader stored for topic_name, or creates it on demand. A reader that
// already exists is returned without touching created or needs_enable, so both keep the false set
// by DDS_Subscriber_lookup_datareaderI and the caller does not enable it a second time. Creation
// needs a topic: with a null one this is a pure lookup.
DDS_DataReader *lookupBuiltinReader(DDS_Subscriber *self, DDS_Boolean *created, DDS_Boolean *needs_enable,
                                    DDS_TopicDescription *topic, const char *topic_name, REDAWorker *worker) {
    DDS_DomainParticipant *participant = participantOf(self);
    if (DDS_DataReader *reader = DDS_Builtin_lookup_datareaderI(&participant->builtin, topic_name)) return reader;
    // Secure channel topics are never created on demand here. Their readers are returned only if
    // the lookup above already found them.
    if (topic == nullptr || DDS_Builtin_is_secure_channel_topicI(topic_name)) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(qolv::topicRecordsMutex());
    // Looked up again under the lock, because another thread may have created the reader after the
    // first lookup missed. Without this check two threads could each create a reader for the same
    // topic, and the second would replace the first in the registry.
    if (DDS_DataReader *reader = DDS_Builtin_lookup_datareaderI(&participant->builtin, topic_name)) return reader;
    DDS_DataReader *reader = createBuiltinReader(self, needs_enable, topic, topic_name, worker);
    if (reader == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_lookup_datareaderI", ZUV_LOG_CREATION_FAILURE_s, "built-in reader");
        return nullptr;
    }
    // Set before the registration below, so it reports a new reader even when registering it
    // fails.
    if (created != nullptr) *created = DDS_BOOLEAN_TRUE;
    // The service request reader is stored by name like the others but is not registered with
    // discovery. For the other topics a registration failure is only logged, and the reader is
    // still returned.
    if (std::strcmp(topic_name, "DDSServiceRequest") != 0 &&
        DDS_DomainParticipant_register_builtin_readerI(participant, reader) == 0) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_lookup_datareaderI", ZUV_LOG_ANY_FAILURE_s,
                         "register built-in reader");
    }
    return reader;
}

// A reader on a filtered topic reads the related topic through the
// topic's filter, and describes itself by the filtered topic.
bool attachFilteredTopic(DDS_Subscriber *self, DDS_TopicDescription *topic, DDS_DataReader *reader) {
    // The association comes first and topic_description changes only after it succeeds. On failure
    // the reader still describes itself as it did when created, and the caller is responsible for
    // deleting it.
    if (DDS_ContentFilteredTopic_associate_reader(&self->as_entity, topic, reader) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_create_datareader_disabledI", DDS_LOG_SET_FAILURE_s,
                         "content filter");
        return false;
    }
    reader->topic_description = topic;
    return true;
}

using qolv::subscription::LocalReaderQos;

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_DataReaderSeq, DDS_DataReaderPtr_ElementTraits)

extern "C" {

// Creates a user reader without enabling it and reports through needs_enable, which may be null,
// whether the caller should. It resolves the QoS, checks it together with the topic, lets the
// factory's hooks adjust or veto, then creates the reader. Each check before the hooks returns
// null directly, so a call refused there reaches neither hook.
DDS_DataReader *DDS_Subscriber_create_datareader_disabledI(DDS_Subscriber *self, DDS_Boolean *needs_enable,
                                                           DDS_TopicDescription *topic, const DDS_DataReaderQos *qos,
                                                           const DDS_DataReaderListener *listener,
                                                           DDS_StatusMask mask) {
    static const char *const METHOD_NAME = "DDS_Subscriber_create_datareader_disabledI";
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    if (badParameter(self, "self", METHOD_NAME) || badParameter(topic, "topic", METHOD_NAME) ||
        badParameter(qos, "qos", METHOD_NAME)) {
        return nullptr;
    }
    // Rejects a listener and mask that do not match before any QoS is resolved or any hook runs.
    if (!DDS_DataReader_check_listener_maskI(listener, mask, DDS_BOOLEAN_TRUE)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "listener (mask mismatch)");
        return nullptr;
    }
    // The topic name matters for the default QoS only when that default comes from a profile.
    // Otherwise null is passed and the default does not depend on the topic. For a filtered topic
    // this is the filtered topic's own name, not the related one's.
    const char *profileTopic =
        self->default_datareader_qos_from_profile ? DDS_TopicDescription_get_name(topic) : nullptr;
    // The related topic: a content-filtered topic reads its related topic.
    DDS_Topic *related = DDS_Topic_narrow(topic);
    // The two narrows cover the accepted kinds. A plain topic is its own related topic, a filtered
    // topic supplies another one, and anything else leaves related null and is refused as
    // unsupported.
    DDS_ContentFilteredTopic *filtered = DDS_ContentFilteredTopic_narrow(topic);
    if (filtered != nullptr) related = DDS_ContentFilteredTopic_get_related_topic(filtered);
    if (related == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNSUPPORTED);
        return nullptr;
    }
    LocalReaderQos resolved;
    // The two special QoS values are recognised by address, not content. An application's copy of
    // DDS_DATAREADER_QOS_DEFAULT is therefore treated as an ordinary QoS and used as it stands.
    if (qos == &DDS_DATAREADER_QOS_DEFAULT || qos == &DDS_DATAREADER_QOS_USE_TOPIC_QOS) {
        if (DDS_Subscriber_get_default_datareader_qos_w_topic_name(self, &resolved.value, profileTopic) !=
            DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "default datareader qos");
            return nullptr;
        }
        // The topic's QoS is laid over the subscriber's default already in resolved. Policies that
        // a topic does not have, such as the reader's time-based filter, thus keep their default
        // values.
        if (qos == &DDS_DATAREADER_QOS_USE_TOPIC_QOS) {
            DDS_TopicQos topicQos;
            DDS_TopicQos_initialize(&topicQos);
            const bool got = DDS_Topic_get_qosI(related, &topicQos, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK;
            if (got) DDS_DataReaderQos_copy_from_topic_qosI(&resolved.value, &topicQos);
            // Finalized before got is tested, so the topic QoS is released on the failure path
            // too.
            DDS_TopicQos_finalize(&topicQos);
            if (!got) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "topic qos");
                return nullptr;
            }
        }
        // From here qos points into resolved, which therefore has to live until the reader has
        // been created.
        qos = &resolved.value;
    }
    // Checked against the topic the caller passed, which may be the filtered one, while the
    // participant and enabled checks below look at the related topic.
    if (!DDS_DataReaderQos_is_consistentI(qos, nullptr, participantOf(self), topic)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_INCONSISTENT_QOS);
        return nullptr;
    }
    if (DDS_Topic_get_participantI(related) != participantOf(self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "topic (different participant)");
        return nullptr;
    }
    // Same rule as for discovery readers, applied to the related topic because that is the one the
    // reader is created on.
    if (DDS_Entity_is_enabled(&self->as_entity) && !DDS_Entity_is_enabled(DDS_Topic_as_entity(related))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED_ERROR_s, "topic");
        return nullptr;
    }
    REDAWorker *worker = DDS_Subscriber_get_workerI(self);
    if (!legal(self, true, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    // The factory's hooks may change the QoS, listener and mask, or veto.
    DDS_DomainParticipantFactoryEntityListener *hooks = entityListenerOf(self);
    auto before =
        hookOf<BeforeCreateHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_before_datareader_create);
    LocalReaderQos hooked;
    DDS_DataReaderListener hookedListener;
    // Keeps the mask as the caller gave it, since the hook may overwrite mask. Creation receives
    // both values.
    const DDS_StatusMask requestedMask = mask;
    DDS_Long veto = 0;
    void *cookie = nullptr;
    if (before != nullptr) {
        // The hook always gets a listener it can write to. If the caller passed none, it starts
        // from the no-op listener rather than from uninitialised memory. Changes go to local
        // copies, so the caller's QoS and listener stay untouched.
        hookedListener = listener != nullptr ? *listener : qolv::kNoopDataReaderListener;
        if (DDS_DataReaderQos_copy(&hooked.value, qos) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "DataReader QoS");
            return nullptr;
        }
        cookie = before(self, topic, &hooked.value, &hookedListener, &mask, &veto, hooks->listener_data);
        qos = &hooked.value;
        listener = &hookedListener;
    }
    DDS_DataReader *reader = nullptr;
    if (veto == 0) {
        // Created on the related topic even for a filtered one. The filter is attached in the next
        // step, which needs an existing reader.
        reader = DDS_DataReader_createI(needs_enable, self, DDS_Topic_as_topicdescription(related), qos, listener, mask,
                                        requestedMask, 0, self->monitoring_listener, worker);
    }
    if (reader != nullptr && filtered != nullptr && !attachFilteredTopic(self, topic, reader)) {
        // Deletion goes through the public call, so the delete hooks run for this reader as well.
        // Clearing the pointer afterwards makes the after-create hook see a null reader with veto
        // 0, and the call then reports a creation failure.
        DDS_Subscriber_delete_datareader(self, reader);
        reader = nullptr;
    }
    auto after =
        hookOf<AfterCreateHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_after_datareader_create);
    // Runs on success, veto and creation failure alike, so a cookie allocated by the before hook
    // can be released here.
    if (after != nullptr) after(reader, veto, cookie, hooks->listener_data);
    if (reader == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "reader");
        return nullptr;
    }
    // Monitoring hears only of readers that were really created, and only after the factory's hook
    // has run.
    if (self->monitoring_listener != nullptr && self->monitoring_listener->datareader_create_after != nullptr) {
        self->monitoring_listener->datareader_create_after(reader, self->monitoring_listener->listener_data);
    }
    DDSLog_local(SUBMODULE, METHOD_NAME, DDS_LOG_CREATE_READER_s,
                 DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(related)));
    return reader;
}

// Creates the reader in two steps, disabled first and then enabled if the core asks for it. If
// enabling fails, the reader is deleted again and null is returned, so the caller has nothing to
// clean up.
DDS_DataReader *DDS_Subscriber_create_datareader(DDS_Subscriber *self, DDS_TopicDescription *topic,
                                                 const DDS_DataReaderQos *qos, const DDS_DataReaderListener *listener,
                                                 DDS_StatusMask mask) {
    static const char *const METHOD_NAME = "DDS_Subscriber_create_datareader";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(topic, "topic", METHOD_NAME) ||
        badParameter(qos, "qos", METHOD_NAME)) {
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_CREATE_WITH_TOPIC_es, "DR", DDS_TopicDescription_get_name(topic));
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_DataReader *reader = DDS_Subscriber_create_datareader_disabledI(self, &needsEnable, topic, qos, listener, mask);
    if (reader != nullptr && needsEnable && DDS_Entity_enable(&reader->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_AUTO_ENABLE_FAILURE);
        DDS_Subscriber_delete_datareader(self, reader);
        return nullptr;
    }
    return reader;
}

// Deletes one reader of this subscriber. The reader must still exist when passed in, because its
// topic name is read before any check. Once the before hook has been consulted, no path returns
// early: each records its code in result and falls through to the after hook.
DDS_ReturnCode_t DDS_Subscriber_delete_datareader(DDS_Subscriber *self, DDS_DataReader *reader) {
    static const char *const METHOD_NAME = "DDS_Subscriber_delete_datareader";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    // Deleting a null reader succeeds and runs no hooks.
    if (reader == nullptr) return DDS_RETCODE_OK;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_DELETE_WITH_TOPIC_es, "DR", DDS_TopicDescription_get_name(reader->topic_description));
    DDS_DomainParticipantFactoryEntityListener *hooks = entityListenerOf(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    auto before =
        hookOf<BeforeDeleteHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_before_datareader_delete);
    if (before != nullptr) cookie = before(self, reader, &result, hooks->listener_data);
    if (result == DDS_RETCODE_OK) {
        // Called while the reader still exists, so the monitoring listener can still read from it.
        if (self->monitoring_listener != nullptr && self->monitoring_listener->datareader_delete_before != nullptr) {
            self->monitoring_listener->datareader_delete_before(reader, self->monitoring_listener->listener_data);
        }
        // A reader can be deleted only through the subscriber that created it; another subscriber
        // gets DDS_RETCODE_PRECONDITION_NOT_MET.
        if (reader->subscriber != self) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "reader");
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
        } else if (!legal(self, true, reader, DDS_Subscriber_get_workerI(self))) {
            DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "reader");
            result = DDS_RETCODE_ILLEGAL_OPERATION;
        } else {
            result = qolv::monitoring::deleteWhilePaused(DDS_DataReader_as_entity(reader), SUBMODULE, METHOD_NAME,
                                                         [reader] { return DDS_DataReader_deleteI(reader); });
            if (result != DDS_RETCODE_OK) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "reader");
            }
        }
    }
    auto after =
        hookOf<AfterDeleteHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_after_datareader_delete);
    // After a successful deletion the reader pointer serves only to identify the reader and must
    // not be dereferenced by the hook.
    if (after != nullptr) after(self, reader, result, cookie, hooks->listener_data);
    return result;
}

// Decided by identity: true only for the one subscriber its participant records as built-in. A
// null subscriber gives false.
DDS_Boolean DDS_Subscriber_is_builtinI(DDS_Subscriber *self) {
    DDS_DomainParticipant *participant = self != nullptr ? participantOf(self) : nullptr;
    return participant != nullptr && participant->builtin.subscriber == self ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Finds a reader by topic name and reports through created and needs_enable, either of which may
// be null, what the caller still has to do. The built-in subscriber may create the reader on
// demand from topic. For other subscribers topic is unused, and both flags stay false.
DDS_DataReader *DDS_Subscriber_lookup_datareaderI(DDS_Subscriber *self, DDS_Boolean *created, DDS_Boolean *needs_enable,
                                                  DDS_TopicDescription *topic, const char *topic_name) {
    static const char *const METHOD_NAME = "DDS_Subscriber_lookup_datareaderI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(topic_name, "topic_name", METHOD_NAME)) {
        return nullptr;
    }
    REDAWorker *worker = DDS_Subscriber_get_workerI(self);
    if (!legal(self, false, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return nullptr;
    }
    if (created != nullptr) *created = DDS_BOOLEAN_FALSE;
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    // Both conditions must hold. The built-in subscriber asked for a name that is not a built-in
    // topic goes on to the ordinary endpoint search below.
    if (DDS_Subscriber_is_builtinI(self) && DDS_Builtin_is_builtin_topicI(topic_name)) {
        return lookupBuiltinReader(self, created, needs_enable, topic, topic_name, worker);
    }
    // A user subscriber creates no reader here: it has the ones the
    // application made, and the instance-state reader it keeps itself.
    auto *endpoint =
        static_cast<PRESPsReader *>(PRESGroup_lookupEndpointByTopicName(groupOf(self), topic_name, worker));
    // The core finds its own endpoint object. The application is given the API reader that belongs
    // to it.
    if (endpoint != nullptr) return DDS_DataReader_get_facadeI(endpoint);
    // The responses' user reader comes with the first lookup of a
    // subscriber that recovers instance states.
    if (std::strcmp(topic_name, "DDSInstanceStateDataResponse") != 0) return nullptr;
    // One of the two internal readers is enough. With neither, the subscriber does not recover
    // instance states and the lookup finds nothing.
    if (self->instance_state_reader == nullptr && self->secure_instance_state_reader == nullptr) return nullptr;
    return DDS_Subscriber_assertInstanceStateUserReader(self);
}

// Public lookup: finds the reader and enables it if this lookup has just created it. Only built-in
// topics need a topic description, since only they can lead to a creation, so a user subscriber
// passes null for it.
DDS_DataReader *DDS_Subscriber_lookup_datareader(DDS_Subscriber *self, const char *topic_name) {
    static const char *const METHOD_NAME = "DDS_Subscriber_lookup_datareader";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(topic_name, "topic_name", METHOD_NAME)) {
        return nullptr;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_LOOKUP_DATAREADER_s, topic_name);
    DDS_TopicDescription *description = nullptr;
    if (DDS_Subscriber_is_builtinI(self) && DDS_Builtin_is_builtin_topicI(topic_name)) {
        description = DDS_DomainParticipant_lookup_topicdescription(participantOf(self), topic_name);
        if (description == nullptr) return nullptr;
    }
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_DataReader *reader = DDS_Subscriber_lookup_datareaderI(self, nullptr, &needsEnable, description, topic_name);
    if (reader != nullptr && needsEnable && DDS_Entity_enable(&reader->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_AUTO_ENABLE_FAILURE);
        // The registry entry is cleared before the reader is deleted. Otherwise a later lookup of
        // the same topic would return a pointer to a deleted reader.
        DDS_Builtin_set_datareaderI(&participantOf(self)->builtin, topic_name, nullptr);
        DDS_Subscriber_delete_datareader(self, reader);
        return nullptr;
    }
    return reader;
}

// Finds or creates the topic by name and creates a reader on it. The topic is enabled first
// because an enabled subscriber refuses a disabled one. The method and entity_label arguments only
// feed the log messages, so failures are reported under the caller's name.
DDS_DataReader *DDS_Subscriber_assert_topic_and_create_datareaderI(DDS_Subscriber *self, const char *method,
                                                                   const char *entity_label, const char *topic_name,
                                                                   const char *type_name, const DDS_DataReaderQos *qos,
                                                                   const DDS_DataReaderListener *listener,
                                                                   DDS_StatusMask mask) {
    if (badParameter(self, "self", method) || badParameter(topic_name, "topic_name", method) ||
        badParameter(qos, "qos", method)) {
        return nullptr;
    }
    DDS_Topic *topic =
        DDS_DomainParticipant_check_create_and_enable_topic_if_no_existI(participantOf(self), topic_name, type_name);
    if (topic == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "topic");
        return nullptr;
    }
    DDS_DataReader *reader =
        DDS_Subscriber_create_datareader(self, DDS_Topic_as_topicdescription(topic), qos, listener, mask);
    if (reader == nullptr) DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, entity_label);
    return reader;
}

// Undoes the creation above in reverse order, reader first and then topic, because a topic cannot
// be deleted while a reader still uses it. If deleting the reader fails, its code is returned and
// the topic is left alone.
DDS_ReturnCode_t DDS_Subscriber_release_topic_and_delete_datareaderI(DDS_Subscriber *self, const char *method,
                                                                     const char *entity_label, DDS_DataReader *reader) {
    if (badParameter(self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    if (badParameter(reader, entity_label, method)) return DDS_RETCODE_BAD_PARAMETER;
    // Read before the deletion, since the reader's fields are gone once it succeeds.
    DDS_Topic *topic = DDS_Topic_narrow(reader->topic_description);
    const DDS_ReturnCode_t rc = DDS_Subscriber_delete_datareader(self, reader);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_DESTRUCTION_FAILURE_s, entity_label);
        return rc;
    }
    return DDS_DomainParticipant_delete_topic(participantOf(self), topic);
}

// Deletes all of the subscriber's readers in one call to the core rather than one by one through
// DDS_Subscriber_delete_datareader, so the per-reader delete hooks called there do not run. The
// hooks for contained entities surround the whole operation instead.
DDS_ReturnCode_t DDS_Subscriber_delete_contained_entities(DDS_Subscriber *self) {
    static const char *const METHOD_NAME = "DDS_Subscriber_delete_contained_entities";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_DELETE_CONTAINED);
    // Without a factory there is no entity listener, and both hooks below are skipped.
    DDS_DomainParticipantFactory *factory = self->as_entity.participant_factory;
    DDS_DomainParticipantFactoryEntityListener *hooks =
        factory != nullptr ? DDS_DomainParticipantFactory_get_entity_listener(factory) : nullptr;
    REDAWorker *worker = DDS_Subscriber_get_workerI(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    if (!legal(self, true, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        result = DDS_RETCODE_ILLEGAL_OPERATION;
    } else {
        auto before = hooks != nullptr ? reinterpret_cast<DDS_SubscriberOnBeforeDeleteContainedHook>(
                                             hooks->on_before_subscriber_delete_contained_entities)
                                       : nullptr;
        if (before != nullptr) cookie = before(self, &result, hooks->listener_data);
        if (result == DDS_RETCODE_OK) {
            result = qolv::monitoring::deleteContainedWhilePaused(
                DDS_Subscriber_as_entity(self), SUBMODULE, METHOD_NAME, [&] {
                    // The core reports success through its return value and the cause of a failure
                    // through reason, which is then translated into a DDS return code.
                    int reason = ZUV_RESULT_OK;
                    if (PRESGroup_deleteContainedEntities(groupOf(self), &reason, worker)) return DDS_RETCODE_OK;
                    DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "contained entities");
                    return DDS_ReturnCode_from_presentation_return_codeI(reason);
                });
            // The core deleted the internal readers with the others.
            self->instance_state_reader = nullptr;
            self->secure_instance_state_reader = nullptr;
            self->instance_state_user_reader = nullptr;
        }
    }
    // Runs on every path past the parameter check, including an illegal operation and a refusal by
    // the before hook. The cookie is null if the before hook did not run.
    auto after = hooks != nullptr ? reinterpret_cast<DDS_SubscriberOnAfterDeleteContainedHook>(
                                        hooks->on_after_subscriber_delete_contained_entities)
                                  : nullptr;
    if (after != nullptr) after(self, result, cookie, hooks->listener_data);
    return result;
}

}  // extern "C"
