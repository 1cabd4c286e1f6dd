// The participant's listener: reading and setting it (with the two
// forwarding tables the core calls while it is installed), its check
// against a status mask, the no-op listener, and the tampering listener of
// the message generator.
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_parts.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/noop_listeners.h"
#include "qolvcore/mig.h"
#include "runtime/log_private.h"

// Reads, checks and replaces the participant's listener. The stored record is accessed through a
// latch, while the core is given forwarding tables instead of the application's callbacks. The
// public getters let a hook of the factory answer in place of the record. Setting checks the mask
// first, then under the entity lock runs the before hook, installs both tables, writes the record
// and runs the after hook. The tampering listener takes a separate path, straight to the message
// generator, and the closing functions manage the advance-notice status value.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The hooks of the factory's entity listener that concern a participant's
// listener.
using BeforeSetListener = void *(*)(DDS_DomainParticipant *participant, DDS_DomainParticipantListener *listener,
                                    DDS_StatusMask *mask, DDS_ReturnCode_t *result, void *listener_data);
using AfterSetListener = void (*)(DDS_DomainParticipant *participant, DDS_ReturnCode_t result, void *cookie,
                                  void *listener_data);
using GetListener = void (*)(DDS_DomainParticipantListener *listener, DDS_DomainParticipant *participant,
                             void *listener_data);

// Shared by both public getters. A get hook replaces the stored listener entirely: the record is
// not read, and a hook that writes nothing leaves the caller with the initializer value.
DDS_DomainParticipantListener listenerThroughHooks(DDS_DomainParticipant *p) {
    DDS_DomainParticipantListener result = DDS_DomainParticipantListener_INITIALIZER;
    DDS_DomainParticipantFactoryEntityListener *hooks = qolv::participant::entityListenerOf(p);
    if (hooks != nullptr && hooks->on_participant_get_listener != nullptr) {
        reinterpret_cast<GetListener>(hooks->on_participant_get_listener)(&result, p, hooks->listener_data);
    } else {
        // The latch is what makes this read consistent with a concurrent set, since no entity lock
        // is taken here.
        result = p->listener_latch.read(p->listener);
    }
    return result;
}

}  // namespace

extern "C" {

void DDS_DomainParticipantListener_on_invalid_local_identity_status_advance_notice_noop(
    void *, DDS_DomainParticipant *, const struct DDS_InvalidLocalIdentityAdvanceNoticeStatus *) {}

// The initializers are positional and must follow the field order of the listener struct.
const DDS_DomainParticipantListener DDS_DOMAIN_PARTICIPANT_LISTENER_NOOP = {
    qolv::kNoopTopicListener,
    qolv::kNoopPublisherListener,
    qolv::kNoopSubscriberListener,
    DDS_DomainParticipantListener_on_invalid_local_identity_status_advance_notice_noop,
};

// Checks that the listener has a callback for the statuses its mask selects. A null listener
// passes with whatever mask, because removing a listener needs no callbacks.
DDS_Boolean DDS_DomainParticipant_check_listener_maskI(const DDS_DomainParticipantListener *listener,
                                                       DDS_StatusMask mask, DDS_Boolean warn, REDAWorker *) {
    // An empty mask only earns a warning; the check still succeeds on the next line.
    if (mask == 0 && listener != nullptr && warn) {
        DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_LISTENER_MASK_NONE_WARN);
    }
    if (listener == nullptr || mask == 0) return DDS_BOOLEAN_TRUE;
    // Each part receives the full mask, and the first mismatch ends the check. The warning flag is
    // off because the empty-mask case was dealt with above.
    if (!DDS_Topic_check_listener_maskI(&listener->as_topiclistener, mask, DDS_BOOLEAN_FALSE) ||
        !DDS_Publisher_check_listener_maskI(&listener->as_publisherlistener, mask, DDS_BOOLEAN_FALSE) ||
        !DDS_Subscriber_check_listener_maskI(&listener->as_subscriberlistener, mask, DDS_BOOLEAN_FALSE)) {
        return DDS_BOOLEAN_FALSE;
    }
    // This callback belongs to the participant alone, so none of the three nested checks covers
    // it. With only this bit set and a null callback, the answer is false.
    if ((mask & DDS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE_STATUS) != 0 &&
        listener->on_invalid_local_identity_status_advance_notice == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
                                 "DDS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE_STATUS is set in status mask, but "
                                 "on_invalid_local_identity_status_advance_notice in listener is NULL");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_DomainParticipantListener DDS_DomainParticipant_get_listener(DDS_DomainParticipant *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "self");
        // Returning by value leaves no room for an error code, so a null participant yields the
        // initializer value and a log entry.
        return DDS_DomainParticipantListener_INITIALIZER;
    }
    return listenerThroughHooks(self);
}

// Gives the same listener as the getter above, but reports bad arguments through its return code
// and records the activity.
DDS_ReturnCode_t DDS_DomainParticipant_get_listenerX(DDS_DomainParticipant *self,
                                                     DDS_DomainParticipantListener *listener) {
    if (self == nullptr || listener == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "listener");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_GET_LISTENER);
    *listener = listenerThroughHooks(self);
    return DDS_RETCODE_OK;
}

// Reads the stored record directly and bypasses the factory's get hook. Neither pointer is
// checked, so callers must pass valid ones.
DDS_ReturnCode_t DDS_DomainParticipant_get_listenerXI(DDS_DomainParticipant *self,
                                                      DDS_DomainParticipantListener *listener) {
    *listener = self->listener_latch.read(self->listener);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipant_set_listener(DDS_DomainParticipant *self,
                                                    const DDS_DomainParticipantListener *listener,
                                                    DDS_StatusMask mask) {
    return DDS_DomainParticipant_set_listenerI(self, listener, mask, DDS_BOOLEAN_TRUE);
}

// Replaces the listener, or removes it when listener is null. The caller's struct is copied into
// the record, so it need not outlive the call.
DDS_ReturnCode_t DDS_DomainParticipant_set_listenerI(DDS_DomainParticipant *self,
                                                     const DDS_DomainParticipantListener *listener, DDS_StatusMask mask,
                                                     DDS_Boolean warn) {
    static const char *const METHOD = "DDS_DomainParticipant_set_listenerI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    qolv::ActivityScope activity;
    activity.entity(self, "DP", self->name);
    activity.activity(DDS_ACTIVITY_SET_LISTENER);
    DDS_DomainParticipantFactoryEntityListener *hooks = qolv::participant::entityListenerOf(self);
    // The mask and legality checks come before the lock and the hooks, so a rejected call changes
    // nothing and needs no unlock.
    if (!DDS_DomainParticipant_check_listener_maskI(listener, mask, warn, worker)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "listener (mask mismatch)");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(&self->entity, self->entity.exclusive_area, DDS_BOOLEAN_FALSE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (DDS_Entity_lock(&self->entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    // From here on failures are recorded in result instead of returned, so that the after hook and
    // the unlock are reached.
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    // The before hook edits this copy, as the caller's listener is const. It starts as the no-op
    // listener so that the hook has a complete one to work on even when the caller passed null.
    DDS_DomainParticipantListener working = DDS_DOMAIN_PARTICIPANT_LISTENER_NOOP;
    const DDS_DomainParticipantListener *used = listener;
    if (hooks != nullptr && hooks->on_before_participant_set_listener != nullptr) {
        if (listener != nullptr) working = *listener;
        cookie = reinterpret_cast<BeforeSetListener>(hooks->on_before_participant_set_listener)(
            self, &working, &mask, &result, hooks->listener_data);
        // From now on used is never null: with a before hook present, a null listener leads to the
        // no-op or hook-edited listener being installed, not to a removal.
        used = &working;
    }
    // A hook that changed result has refused the call, and neither the core nor the record is
    // touched.
    if (result == DDS_RETCODE_OK) {
        int reason = ZUV_RESULT_OK;
        // Translated after the hook has run, because the hook may have changed the mask.
        const uint32_t coreMask = DDS_StatusMask_get_presentation_maskI(mask);
        const bool installed = used != nullptr;
        // The participant's table is set first, and the service's only if that succeeded. A
        // removal passes null tables.
        if (PRESParticipant_setListener(self->presentation.core, &reason,
                                        installed ? DDS_DomainParticipant_get_topic_listener() : nullptr, coreMask,
                                        worker) &&
            PRESPsService_setListener(self->service.service, &reason,
                                      installed ? DDS_DomainParticipant_get_presentation_listener() : nullptr, coreMask,
                                      worker)) {
            // The record is written only once the core has accepted both tables. On removal it
            // becomes the initializer value, which stands for no listener.
            self->listener_latch.write(
                &self->listener,
                installed ? *used : DDS_DomainParticipantListener(DDS_DomainParticipantListener_INITIALIZER));
        } else {
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_SET_FAILURE_s, "listener");
            result = DDS_RETCODE_ERROR;
        }
    }
    // Runs with the entity lock still held, and also after a refusal or a failure, so that it can
    // release what the cookie stands for.
    if (hooks != nullptr && hooks->on_after_participant_set_listener != nullptr) {
        reinterpret_cast<AfterSetListener>(hooks->on_after_participant_set_listener)(self, result, cookie,
                                                                                     hooks->listener_data);
    }
    if (DDS_Entity_unlock(&self->entity) != DDS_RETCODE_OK) {
        // A failed unlock is only logged; the caller still learns the outcome of the set itself.
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return result;
}

// Hands the listener to the core's message generator and leaves the participant's listener record
// alone. A null listener is passed on unchanged.
DDS_ReturnCode_t DDS_DomainParticipant_set_tampering_listener(DDS_DomainParticipant *self,
                                                              const struct MIGGeneratorListener *listener) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (DDS_Entity_lock(&self->entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // The generator is reached through the core participant's facade, so without a facade there is
    // nothing to install on. Both failures fall through to the unlock.
    COMMENDFacade *facade = PRESParticipant_getFacade(self->presentation.core);
    if (facade == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_GET_FAILURE_s, "facade");
        result = DDS_RETCODE_ERROR;
    } else if (!MIGGenerator_setListener(COMMENDFacade_getMessageGenerator(facade), listener)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, "tampering listener");
        result = DDS_RETCODE_ERROR;
    }
    if (DDS_Entity_unlock(&self->entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return result;
}

// ---- The local identity's advance-notice status ----------------------------------------------

DDS_ReturnCode_t DDS_InvalidLocalIdentityAdvanceNoticeStatus_initialize(
    DDS_InvalidLocalIdentityAdvanceNoticeStatus *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_InvalidLocalIdentityAdvanceNoticeStatus_initialize", DDS_LOG_BAD_PARAMETER_s,
                         "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // A zero time is the starting value before an expiration time has been filled in.
    self->expiration_time.sec = 0;
    self->expiration_time.nanosec = 0;
    return DDS_RETCODE_OK;
}

// Plain struct assignment, so the target needs no earlier initialize call. When both pointers are
// null, the log names self.
DDS_ReturnCode_t DDS_InvalidLocalIdentityAdvanceNoticeStatus_copy(
    DDS_InvalidLocalIdentityAdvanceNoticeStatus *self, const DDS_InvalidLocalIdentityAdvanceNoticeStatus *source) {
    if (self == nullptr || source == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_InvalidLocalIdentityAdvanceNoticeStatus_copy", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "source");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *self = *source;
    return DDS_RETCODE_OK;
}

// The status as set up by initialize owns no memory, so only the pointer is checked and the values
// stay as they are.
DDS_ReturnCode_t DDS_InvalidLocalIdentityAdvanceNoticeStatus_finalize(
    DDS_InvalidLocalIdentityAdvanceNoticeStatus *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_InvalidLocalIdentityAdvanceNoticeStatus_finalize", DDS_LOG_BAD_PARAMETER_s,
                         "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
