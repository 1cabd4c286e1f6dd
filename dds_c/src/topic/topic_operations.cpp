// The operations applications call on a topic: QoS, listener and its
// forwarding of the core's inconsistent-topic events, the status, and the
// built-in topic key.
#include <cstdint>

#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_topics.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_status.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "topic/topic_helpers.h"
#include "topic/topic_impl.h"

// Carries application calls on a topic to the core topic behind it and turns the core's answers
// back into DDS return codes and structures. Changes to QoS and listener can pass through the
// participant factory's before and after hooks, where the before-hook may edit a private copy or
// stop the change. The core is updated first, and the topic record's own copy of the
// representation policy or listener follows only when the core accepted. Inconsistent-topic events
// come the other way: the core calls one shared forwarder, which finds the topic and calls the
// listener kept in its record.
#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

namespace {

using BeforeSetQos = void *(*)(DDS_Topic *, DDS_TopicQos *, DDS_ReturnCode_t *, void *);
using AfterSetQos = void (*)(DDS_Topic *, DDS_ReturnCode_t, void *, void *);
using BeforeSetListener = void *(*)(DDS_Topic *, DDS_TopicListener *, DDS_StatusMask *, DDS_ReturnCode_t *, void *);
using AfterSetListener = void (*)(DDS_Topic *, DDS_ReturnCode_t, void *, void *);
using GetListener = DDS_TopicListener (*)(DDS_Topic *, void *);

using qolv::topic::participantEntity;

// The worker is looked up through the participant at each use and is not kept in the topic. This
// overload takes a topic; the shared helper of the same name takes a participant.
REDAWorker *workerOf(DDS_Topic *self) {
    return DDS_DomainParticipant_get_workerI(participantEntity(self->description._participant));
}

using qolv::topic::coreOf;

// Null when the topic has no factory. Callers test both this result and the single hook's pointer,
// since a hook record may leave hooks unset.
DDS_DomainParticipantFactoryEntityListener *hooksOf(DDS_Topic *self) {
    DDS_DomainParticipantFactory *factory = self->entity.participant_factory;
    return factory != nullptr ? DDS_DomainParticipantFactory_get_entity_listener(factory) : nullptr;
}

// The topic and the operation on the calling thread's activity context.
struct TopicActivity {
    // The context lasts as long as this member, so a TopicActivity has to be a named local that
    // lives to the end of the operation; a temporary would end before the work starts.
    qolv::ActivityScope scope;
    TopicActivity(DDS_Topic *self, const ZUVLogMessageTemplate *activity, const char *parameter = nullptr) {
        scope.entity(self, "Topic", DDS_Topic_get_nameI(self));
        if (parameter != nullptr) {
            scope.activity(activity, parameter);
        } else {
            scope.activity(activity);
        }
    }
};

// Checks against the topic's own exclusive area, for operations that read the topic or change its
// listener. A QoS change uses the participant-wide check below instead.
bool legalOnTopic(DDS_Topic *self) {
    return DDS_DomainParticipant_is_operation_legalI(self->entity.participant, self->entity.exclusive_area,
                                                     DDS_BOOLEAN_FALSE, nullptr, workerOf(self)) != DDS_BOOLEAN_FALSE;
}

// Checks against the participant's table exclusive area and passes TRUE where the topic check
// passes FALSE, so the two are not interchangeable.
bool legalOnParticipant(DDS_Topic *self) {
    DDS_DomainParticipant *participant = self->description._participant;
    return DDS_DomainParticipant_is_operation_legalI(participantEntity(participant), participant->concurrency.table_ea,
                                                     DDS_BOOLEAN_TRUE, nullptr, workerOf(self)) != DDS_BOOLEAN_FALSE;
}

using qolv::topic::LocalQos;

// The steps of set_qos after the hooks; the caller runs the after-hook.
DDS_ReturnCode_t applyQos(DDS_Topic *self, const DDS_TopicQos *qos, const char *method) {
    // The checks run from here to the legality test before the core or the topic record is
    // touched, so a QoS refused by one of them leaves the topic as it was.
    DDS_DomainParticipant *participant = self->description._participant;
    if (!DDS_TopicQos_is_consistentI(qos, participant)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_QOS);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // Whether the QoS fits depends on the type having a key (kind 0 means none), so the kind is
    // read from the description before the QoS is judged against it.
    DDS_Long keyKind = 0;
    const DDS_ReturnCode_t keyResult = DDS_TopicDescription_get_key_kind(&self->description, &keyKind);
    if (keyResult != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "key kind");
        return keyResult;
    }
    if (!DDS_TopicQos_fits_key_kindI(qos, keyKind, method)) return DDS_RETCODE_INCONSISTENT_POLICY;
    if (!legalOnParticipant(self)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Starts zeroed because the failure path below releases the durability part even when the
    // conversion stopped early; without this it could read an indeterminate field.
    PRESTopicProperty property{};
    DDS_ReturnCode_t rc = DDS_TopicQos_to_presentation_qos(qos, qos->protocol.vendor_specific_entity, &property);
    if (rc != DDS_RETCODE_OK) {
        // The conversion may have filled the durability part before it failed, so it is released
        // here as well as after the core call.
        DDS_DurabilityQosPolicy_finalize_presentation_policy(&property.durability);
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "interpret topic QoS");
        return rc;
    }
    int reason = ZUV_RESULT_OK;
    const int set = PRESTopic_setProperty(coreOf(self), &reason, &property, workerOf(self));
    // Released before the result is tested, so that one call serves both the accepted and the
    // refused case. The property must not be used after this.
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&property.durability);
    if (!set) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "topic QoS");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    // The core does not keep the representation policy, so the topic holds it, and get_qos reads
    // it back from here. Copying after the core call means a refused change leaves the old
    // representation in place.
    if (DDS_DataRepresentationQosPolicy_copy(&self->representation, &qos->representation) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "dataRepresentationQosPolicy");
        return DDS_RETCODE_ERROR;
    }
    // Reached only when the core and the topic's own copy are both updated, so the monitor is told
    // of completed changes and not of refused ones.
    const DDS_MonitoringListener *monitoring = self->monitoring_listener;
    if (monitoring != nullptr && monitoring->topic_qos_change_after != nullptr) {
        monitoring->topic_qos_change_after(&self->entity, monitoring->listener_data);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// ---- The core's listener record -------------------------------------------------------------

const PRESTopicListener DDS_Topic_PRESENTATION_LISTENER = {
    DDS_Topic_forwardOnInconsistentTopicI,
    nullptr,
    -1,
    0,
};

// The same listener record is given to the core for each topic and carries no data of its own, so
// the topic is found through the core topic's user object, not through the first argument.
void DDS_Topic_forwardOnInconsistentTopicI(void *, PRESTopic *topic, const PRESInconsistentTopicStatus *status,
                                           REDAWorker *worker) {
    auto *self = static_cast<DDS_Topic *>(PRESTopic_getUserObject(topic));
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_get_listenerXI", DDS_LOG_BAD_PARAMETER_s, "self");
    }
    // A copy: the application may replace the listener meanwhile.
    DDS_TopicListener listener{nullptr, nullptr};
    // The copy is taken through the latch, so the function and its listener_data belong together
    // even when set_listener runs at the same time.
    if (self != nullptr) listener = self->listener_latch.read(self->listener);
    // A missing topic and an empty listener both end here. Clearing the listener stores two null
    // pointers, so an event that arrives after that is logged and dropped instead of calling
    // through null.
    if (self == nullptr || listener.on_inconsistent_topic == nullptr) {
        if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE) ||
            DDSLog_categoryHasLevel(DDS_LOG_LEVEL_EXCEPTION)) {
            ZUVLogMessageParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__,
                                                     __LINE__, "DDS_Topic_forwardOnInconsistentTopicI",
                                                     ZUV_LOG_FAILURE_TEMPLATE, "%s", "user callback not called.");
        }
        return;
    }
    // The application gets a converted status owned by this call. It is finalized after the
    // callback, so the pointer is valid only while the callback runs.
    DDS_InconsistentTopicStatus converted = DDS_InconsistentTopicStatus_INITIALIZER;
    DDS_InconsistentTopicStatus_from_presentation_status(&converted, status);
    // Set before the application's function runs and cleared after it with the same worker. A
    // failure here is only logged, and the callback still runs.
    if (!DDS_Entity_set_callback_infoI(&self->entity, DDS_INCONSISTENT_TOPIC_STATUS, DDS_BOOLEAN_TRUE, worker)) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_forwardOnInconsistentTopicI", DDS_LOG_CALLBACK_ERROR);
    }
    // Operations the callback makes on the topic ask the participant for their worker, so the
    // participant is given the core's worker before the application's code is entered.
    DDS_DomainParticipant_set_workerI(self->description._participant, worker);
    listener.on_inconsistent_topic(listener.listener_data, self, &converted);
    DDS_Entity_clear_callback_infoI(&self->entity, worker);
    DDS_InconsistentTopicStatus_finalize(&converted);
}

// ---- Status ---------------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Topic_get_inconsistent_topic_status_ex(DDS_Topic *self, DDS_InconsistentTopicStatus *status,
                                                            DDS_Boolean reset) {
    static const char *const METHOD_NAME = "DDS_Topic_get_inconsistent_topic_status_ex";
    if (self == nullptr || status == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "status");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    TopicActivity activity(self, DDS_ACTIVITY_GET_STATUS_s, "INCONSISTENT TOPIC");
    if (!legalOnTopic(self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // The core fills a local record and the caller's status is written only after success, so a
    // failed read leaves the caller's structure alone.
    PRESInconsistentTopicStatus core{};
    if (!PRESTopic_getInconsistentTopicStatus(coreOf(self), &core, reset ? 1 : 0, workerOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "status");
        return DDS_RETCODE_ERROR;
    }
    DDS_InconsistentTopicStatus_from_presentation_status(status, &core);
    return DDS_RETCODE_OK;
}

// Reading through this call also resets the status in the core; use the _ex form with reset FALSE
// to look without changing it.
DDS_ReturnCode_t DDS_Topic_get_inconsistent_topic_status(DDS_Topic *self, DDS_InconsistentTopicStatus *status) {
    return DDS_Topic_get_inconsistent_topic_status_ex(self, status, DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_Topic_set_inconsistent_topic_statusT(DDS_Topic *self, const DDS_InconsistentTopicStatus *status) {
    static const char *const METHOD_NAME = "DDS_Topic_set_inconsistent_topic_statusT";
    if (self == nullptr || status == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "status");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    TopicActivity activity(self, DDS_ACTIVITY_SET_STATUS_s, "INCONSISTENT TOPIC");
    // A topic that is not enabled is refused before anything reaches the core. The getter above
    // has no such test.
    if (!DDS_Topic_is_enabledI(&self->entity)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_ERROR;
    }
    PRESInconsistentTopicStatus core{};
    DDS_InconsistentTopicStatus_to_presentation_status(status, &core);
    // The core reports why it refused through reason, which is then translated to a DDS code, so
    // the caller can get something more exact than DDS_RETCODE_ERROR.
    int reason = ZUV_RESULT_OK;
    if (!PRESTopic_setInconsistentTopicStatus(coreOf(self), &reason, &core, workerOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "PRESInconsistentTopicStatus");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// Does not call the listener itself: it asks the core to, with the mask translated to the core's
// bits. For an inconsistent-topic event the path is then core, forwarder, and the listener stored
// in the record.
DDS_ReturnCode_t DDS_Topic_call_listenerT(DDS_Topic *self, DDS_StatusMask mask) {
    static const char *const METHOD_NAME = "DDS_Topic_call_listenerT";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    TopicActivity activity(self, DDS_ACTIVITY_CALL_LISTENER);
    int reason = ZUV_RESULT_OK;
    if (!PRESTopic_callListener(coreOf(self), &reason, DDS_StatusMask_get_presentation_maskI(mask), workerOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "call listener");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// ---- QoS ------------------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Topic_set_qos(DDS_Topic *self, const DDS_TopicQos *qos) {
    static const char *const METHOD_NAME = "DDS_Topic_set_qos";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (qos == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    TopicActivity activity(self, DDS_ACTIVITY_SET_QOS);
    DDS_DomainParticipantFactoryEntityListener *hooks = hooksOf(self);
    // The sentinel's flag is FALSE: a vendor-specific topic refuses it too.
    if (qos->protocol.vendor_specific_entity != self->vendor_specific_entity) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_IMMUTABLE_POLICY_s, "vendor_specific_entity");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    // Both finalize themselves on each return path. They must outlive used, which may point into
    // one of them until applyQos is done.
    LocalQos resolved;
    LocalQos hooked;
    const DDS_TopicQos *used = qos;
    // The sentinel is recognised by its address, not its contents, so a copy of
    // DDS_TOPIC_QOS_DEFAULT is applied as an ordinary QoS. The sentinel itself is replaced by the
    // participant's default for this topic's name.
    if (qos == &DDS_TOPIC_QOS_DEFAULT) {
        const DDS_ReturnCode_t rc = DDS_DomainParticipant_get_default_topic_qos_w_topic_name(
            self->description._participant, &resolved.value, DDS_Topic_get_nameI(self));
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "default topic qos");
            return rc;
        }
        used = &resolved.value;
    }
    // Printing the QoS is a side task: a failure is logged and the change goes on.
    if (DDS_TopicQos_log(used) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_TopicQos");
    }
    void *token = nullptr;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (hooks != nullptr && hooks->on_before_topic_set_qos != nullptr) {
        // The hook may edit the QoS, while the caller's is const and may be shared, so it works on
        // a copy. If the copy fails the hook is not called and token stays null.
        result = DDS_TopicQos_copy(&hooked.value, used);
        if (result == DDS_RETCODE_OK) {
            // The cast gives the stored pointer the signature it is called with, and the compiler
            // does not check that the two agree. The hook can stop the change by writing an error
            // to result; its return value is handed on to the after-hook.
            token = reinterpret_cast<BeforeSetQos>(hooks->on_before_topic_set_qos)(self, &hooked.value, &result,
                                                                                   hooks->listener_data);
            used = &hooked.value;
        }
    }
    if (result == DDS_RETCODE_OK) result = applyQos(self, used, METHOD_NAME);
    // Runs whether the change succeeded or not, and also without a before-hook, in which case
    // token is null. From the hook section on there must be no early return, or a before-hook
    // would lose its after-hook.
    if (hooks != nullptr && hooks->on_after_topic_set_qos != nullptr) {
        reinterpret_cast<AfterSetQos>(hooks->on_after_topic_set_qos)(self, result, token, hooks->listener_data);
    }
    return result;
}

// Layers the answer: first the participant's default for the topic's name, then the core's values
// over it, then the two values the topic record keeps itself. Does not check its arguments or the
// exclusive area; DDS_Topic_get_qos does that for applications.
DDS_ReturnCode_t DDS_Topic_get_qosI(DDS_Topic *self, DDS_TopicQos *qos, DDS_Boolean prepare) {
    static const char *const METHOD_NAME = "DDS_Topic_get_qosI";
    DDS_DomainParticipant *participant = self->description._participant;
    // Fields that the later steps do not write keep these defaults, so this has to come first.
    DDS_ReturnCode_t rc =
        DDS_DomainParticipant_get_default_topic_qos_w_topic_name(participant, qos, DDS_Topic_get_nameI(self));
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                 "Default topic qos with topic name");
        return rc;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    PRESTopicProperty property{};
    // Lets the core's property use room in the caller's QoS for topic data, up to the
    // participant's maximum length. A failure is remembered and returned at the end, while the
    // remaining fields are still filled in.
    if (prepare) {
        rc = DDS_TopicQos_setup_presentation_qosI(qos, &property,
                                                  DDS_DomainParticipant_get_topic_data_max_lengthI(participant));
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DDS_TopicQos");
            result = rc;
        }
    }
    if (!PRESTopic_getProperty(coreOf(self), &property, workerOf(self))) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "PRESTopicProperty");
        return DDS_RETCODE_ERROR;
    }
    // The core's storage strings point into the topic: the conversion
    // copies them.
    rc = DDS_TopicQos_from_presentation_qos(qos, &property);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DDS_TopicQos");
        return rc;
    }
    // Comes after the conversion so that the value fixed at creation is the one that stands,
    // whatever the earlier steps left in the field.
    qos->protocol.vendor_specific_entity = self->vendor_specific_entity;
    if (DDS_DataRepresentationQosPolicy_copy(&qos->representation, &self->representation) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s",
                                 "dataRepresentationQosPolicy");
        return DDS_RETCODE_ERROR;
    }
    return result;
}

DDS_ReturnCode_t DDS_Topic_get_qos(DDS_Topic *self, DDS_TopicQos *qos) {
    static const char *const METHOD_NAME = "DDS_Topic_get_qos";
    if (self == nullptr || qos == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "qos");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Tested before the activity is opened, so a refused call leaves no entry on the thread's
    // context.
    if (!legalOnTopic(self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    TopicActivity activity(self, DDS_ACTIVITY_GET_QOS);
    return DDS_Topic_get_qosI(self, qos, DDS_BOOLEAN_TRUE);
}

// ---- Listener -------------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Topic_set_listenerI(DDS_Topic *self, const DDS_TopicListener *listener, DDS_StatusMask mask,
                                         DDS_Boolean strict) {
    static const char *const METHOD_NAME = "DDS_Topic_set_listenerI";
    uint32_t coreMask = DDS_StatusMask_get_presentation_maskI(mask);
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    TopicActivity activity(self, DDS_ACTIVITY_SET_LISTENER);
    if (!DDS_Topic_check_listener_maskI(listener, mask, strict)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "listener (mask mismatch)");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!legalOnTopic(self)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // Held over the hooks, the core call and the write of the record, so two changes cannot mix
    // one caller's core mask with another's listener. Nothing between here and the unlock may
    // return early.
    if (DDS_Entity_lock(&self->entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    DDS_DomainParticipantFactoryEntityListener *hooks = hooksOf(self);
    // What the before-hook sees when the caller passes a null listener: a callable no-op instead
    // of a null pointer.
    DDS_TopicListener local{nullptr, DDS_TopicListener_on_inconsistent_topic_noop};
    const DDS_TopicListener *used = listener;
    void *token = nullptr;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (hooks != nullptr && hooks->on_before_topic_set_listener != nullptr) {
        if (listener != nullptr) local = *listener;
        token = reinterpret_cast<BeforeSetListener>(hooks->on_before_topic_set_listener)(self, &local, &mask, &result,
                                                                                         hooks->listener_data);
        // The hook's edits count only if the caller gave a listener. With a null listener used
        // stays null and the listener is still cleared, whatever the hook wrote to local.
        if (listener != nullptr) used = &local;
        // The hook receives the mask's address and may change it, so the core mask computed at the
        // start is out of date and is derived again.
        coreMask = DDS_StatusMask_get_presentation_maskI(mask);
    }
    if (result == DDS_RETCODE_OK) {
        int reason = ZUV_RESULT_OK;
        // The core never gets the application's listener, only the shared forwarding record, or
        // null to remove it. Clearing with a null listener and mask 0 therefore takes the
        // forwarder out of the core.
        if (PRESTopic_setListener(coreOf(self), &reason, used != nullptr ? &DDS_Topic_PRESENTATION_LISTENER : nullptr,
                                  coreMask, workerOf(self))) {
            // Written only once the core has accepted, so a refusal keeps the previous listener. A
            // null listener is stored as two null pointers, which the forwarder treats as none.
            self->listener_latch.write(&self->listener, used != nullptr ? *used : DDS_TopicListener{nullptr, nullptr});
        } else {
            result = DDS_ReturnCode_from_presentation_return_codeI(reason);
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "listener");
        }
    }
    if (hooks != nullptr && hooks->on_after_topic_set_listener != nullptr) {
        reinterpret_cast<AfterSetListener>(hooks->on_after_topic_set_listener)(self, result, token,
                                                                               hooks->listener_data);
    }
    // A failed unlock is logged but does not replace the result, since the listener change itself
    // has already been decided.
    if (DDS_Entity_unlock(&self->entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return result;
}

DDS_ReturnCode_t DDS_Topic_set_listener(DDS_Topic *self, const DDS_TopicListener *listener, DDS_StatusMask mask) {
    return DDS_Topic_set_listenerI(self, listener, mask, DDS_BOOLEAN_TRUE);
}

DDS_TopicListener DDS_Topic_get_listener(DDS_Topic *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_get_listener", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_TopicListener{nullptr, nullptr};
    }
    // An installed hook answers in place of the record, so an application can be shown a listener
    // other than the one the forwarder calls.
    DDS_DomainParticipantFactoryEntityListener *hooks = hooksOf(self);
    if (hooks != nullptr && hooks->on_topic_get_listener != nullptr) {
        return reinterpret_cast<GetListener>(hooks->on_topic_get_listener)(self, hooks->listener_data);
    }
    return self->listener_latch.read(self->listener);
}

DDS_ReturnCode_t DDS_Topic_get_listenerX(DDS_Topic *self, DDS_TopicListener *listener) {
    if (self == nullptr || listener == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_get_listenerX", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "listener");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    TopicActivity activity(self, DDS_ACTIVITY_GET_LISTENER);
    *listener = DDS_Topic_get_listener(self);
    return DDS_RETCODE_OK;
}

// Reads the stored listener directly, past the factory's get hook, and does not check its
// pointers, so both must be non-null.
DDS_ReturnCode_t DDS_Topic_get_listenerXI(DDS_Topic *self, DDS_TopicListener *listener) {
    *listener = self->listener_latch.read(self->listener);
    return DDS_RETCODE_OK;
}

// ---- Built-in topic key ---------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Topic_get_builtin_topic_key(DDS_Topic *self, DDS_BuiltinTopicKey_t *key) {
    if (self == nullptr || key == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Topic_get_builtin_topic_key", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "key");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The key is derived from the core topic's GUID and written only when the core supplied one;
    // on failure the caller's key is left untouched.
    PRESGuid guid{};
    if (!PRESTopic_getGuid(coreOf(self), &guid)) return DDS_RETCODE_ERROR;
    DDS_BuiltinTopicKey_from_guidI(key, &guid);
    return DDS_RETCODE_OK;
}

}  // extern "C"
