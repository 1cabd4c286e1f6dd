// The listener operations writers, readers, publishers and subscribers
// share: set_listener (the core's table and the record changed under the
// entity lock, between the factory's before and after hooks), get_listener
// (the factory's hook, else the record read whole through the latch) and
// the test trigger call_listener.
//
// K describes the entity kind:
//   Entity, Listener; kSubmodule; kTag (activity context);
//   kBeforeSet, kAfterSet, kGet (slots of the factory's entity listener);
//   noop() (what a before-set hook starts from when no listener is given);
//   setCore(self, installed, used_mask, mask, worker, &reason) installs or
//   removes the core table; callCore(self, core_mask, worker, &reason).
#ifndef DDS_C_INFRASTRUCTURE_ENTITY_LISTENER_OPS_H
#define DDS_C_INFRASTRUCTURE_ENTITY_LISTENER_OPS_H

#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_infrastructure.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_hooks.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

namespace qolv::listener_ops {

// set_listener once self is known, the listener was checked against the
// mask and the activity pushed.
template <typename K>
DDS_ReturnCode_t setListener(typename K::Entity *self, const typename K::Listener *listener, DDS_StatusMask mask,
                             REDAWorker *worker, const char *method) {
    using Entity = typename K::Entity;
    using Listener = typename K::Listener;
    using BeforeSet = void *(*)(Entity *, Listener *, DDS_StatusMask *, DDS_ReturnCode_t *, void *);
    using AfterSet = void (*)(Entity *, DDS_ReturnCode_t, void *, void *);
    if (!DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                   DDS_BOOLEAN_FALSE, nullptr, worker)) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (DDS_Entity_lock(&self->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    EntityHooks *hooks = hooksOf(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    Listener used = listener != nullptr ? *listener : Listener{};
    DDS_StatusMask usedMask = mask;
    bool hooked = false;
    auto before = hookOf<BeforeSet>(hooks, K::kBeforeSet);
    if (before != nullptr) {
        if (listener == nullptr) used = K::noop();
        cookie = before(self, &used, &usedMask, &result, hooks->listener_data);
        hooked = true;
    }
    if (result == DDS_RETCODE_OK) {
        int reason = ZUV_RESULT_OK;
        if (!K::setCore(self, listener != nullptr, usedMask, mask, worker, &reason)) {
            DDSLog_exception(K::kSubmodule, method, DDS_LOG_SET_FAILURE_s, "listener");
            result = DDS_ReturnCode_from_presentation_return_codeI(reason);
        } else {
            // A hook's listener is kept even when the caller gave none.
            self->listener_latch.write(&self->listener, listener != nullptr || hooked ? used : Listener{});
        }
    }
    auto after = hookOf<AfterSet>(hooks, K::kAfterSet);
    if (after != nullptr) after(self, result, cookie, hooks->listener_data);
    if (DDS_Entity_unlock(&self->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return result;
}

// The factory's get-listener hook fills the result when installed; else
// it is the record.  A null entity gives an all-null listener.
template <typename K>
typename K::Listener getListener(typename K::Entity *self, const char *method) {
    using Get = void (*)(typename K::Listener *, typename K::Entity *, void *);
    typename K::Listener listener{};
    if (self == nullptr) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return listener;
    }
    EntityHooks *hooks = hooksOf(self);
    auto get = hookOf<Get>(hooks, K::kGet);
    if (get != nullptr) {
        get(&listener, self, hooks->listener_data);
    } else {
        listener = self->listener_latch.read(self->listener);
    }
    return listener;
}

// get_listener into an out record, with its activity.
template <typename K>
DDS_ReturnCode_t getListenerX(typename K::Entity *self, typename K::Listener *listener, const char *method,
                              const char *getMethod) {
    if (self == nullptr || listener == nullptr) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "listener");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ActivityScope scope;
    scope.entity(self, K::kTag, nullptr);
    scope.activity(DDS_ACTIVITY_GET_LISTENER);
    *listener = getListener<K>(self, getMethod);
    return DDS_RETCODE_OK;
}

// The record only: no hook, no activity.
template <typename K>
DDS_ReturnCode_t getListenerXI(typename K::Entity *self, typename K::Listener *listener, const char *method) {
    if (self == nullptr || listener == nullptr) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "listener");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *listener = self->listener_latch.read(self->listener);
    return DDS_RETCODE_OK;
}

// The test trigger: the core calls the listener for the statuses of mask.
template <typename K>
DDS_ReturnCode_t callListener(typename K::Entity *self, DDS_StatusMask mask, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(K::kSubmodule, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ActivityScope scope;
    scope.entity(self, K::kTag, nullptr);
    scope.activity(DDS_ACTIVITY_CALL_LISTENER);
    int reason = ZUV_RESULT_OK;
    if (!K::callCore(self, DDS_StatusMask_get_presentation_maskI(mask), workerOf(self), &reason)) {
        DDSLog_exception(K::kSubmodule, method, ZUV_LOG_ANY_FAILURE_s, "call listener");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

}  // namespace qolv::listener_ops

#endif
