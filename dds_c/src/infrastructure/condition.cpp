// Conditions: the common base with its handler, guard, status and
// counting conditions.
#include <climits>
#include <new>

#include "infrastructure/factory_access.h"
#include "infrastructure/domain_participant_globals.h"
#include "infrastructure/condition_impl.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/osapi.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Implements condition objects as shells around a core object of the presentation layer, which
// holds the trigger value, while the shell holds the handler, a user object and a kind-specific
// link. Guard and counting conditions create their own core and exclusive area and hold a
// reference on the process globals; a status condition uses the core that already belongs to its
// entity. Construction runs globals, area, core, then the common base, and deletion undoes these
// in reverse. Deletion first claims the attachment counter, so it cannot overlap with an
// asynchronous wait set that lists the condition.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

const char *const kConditionEaName = "DDS_CONDITION_EA";

DDS_DomainParticipantGlobals *globals() { return DDS_DomainParticipantGlobals_get_instanceI(); }

REDAExclusiveArea *conditionArea(DDS_Condition *self) {
    // The area is asked of the core, not taken from kind_link, because for a status condition that
    // link is the entity. The result may be null, and the handler functions then run without
    // entering an area.
    return PRESCondition_getExclusiveArea(self->presentation_condition);
}

// Releases the construction steps of a guard or counting condition.
void releaseArea(DDS_DomainParticipantFactory *factory, void **area) {
    // Clearing the pointer after the release makes a repeated call do nothing, which lets failure
    // paths call this whether or not the area was created. It must not be given the link of a
    // status condition, which is an entity.
    if (*area != nullptr) {
        DDS_DomainParticipantFactory_destroy_EA(factory, static_cast<REDAExclusiveArea *>(*area));
        *area = nullptr;
    }
}

// The entity records its statuses without the entity lock and tells the
// condition each time; a status raised between the read of the changes
// and their store would be overwritten by the older value, and as the
// entity tells only what is new, a waiting application would not hear of
// it until that status cleared.  So the changes are read again after the
// store until they stand still.
void catchUpWithEntity(PRESStatusCondition *core, DDS_EntityImpl *entity, DDS_StatusMask stored, REDAWorker *worker) {
    // The loop ends once a fresh read equals the value last stored. With 0x4 stored and 0x6 read,
    // 0x6 is stored and read again; if it is still 0x6 the loop stops after one extra store.
    for (DDS_StatusMask now; (now = DDS_Entity_get_status_changes(entity)) != stored; stored = now) {
        (void)PRESStatusCondition_setStatusChanges(core, DDS_StatusMask_get_presentation_maskI(now), worker);
    }
}

// Marks a guard or counting condition as being deleted, unless an
// asynchronous wait set still lists it: its pool threads may be
// dispatching it, so it must be detached first.
bool claimForDeletion(DDS_Condition *self, const char *method) {
    // The counter holds 0 when no asynchronous wait set lists the condition, a positive number of
    // listings otherwise, and -1 once deletion has claimed it. The exchange succeeds only from 0,
    // so checking and claiming are one step and no attachment can slip in between.
    DDS_Long unlisted = 0;
    if (self->async_attachments.compare_exchange_strong(unlisted, -1, std::memory_order_acq_rel)) return true;
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s,
                     "condition attached to an asynchronous wait set");
    return false;
}

// A deletion that failed after its claim leaves the condition usable.
void releaseDeletionClaim(DDS_Condition *self) { self->async_attachments.store(0, std::memory_order_release); }

}  // namespace

extern "C" {

// Level given to the area of each guard and counting condition created here.
const DDS_Long DDS_CONDITION_EXCLUSIVE_AREA_LEVEL = 40;

// Stands in for a missing handler, so a condition whose handler was set to null still has a
// function that can be called.
void DDS_NoOpConditionHandler_onConditionTriggered(void *, DDS_Condition *) {}

void DDS_NoOpConditionHandler_initialize(DDS_ConditionHandler *handler) {
    if (handler == nullptr) return;
    handler->handler_context = nullptr;
    handler->on_condition_triggered = DDS_NoOpConditionHandler_onConditionTriggered;
}

// ---- Base ------------------------------------------------------------------------

DDS_Boolean DDS_Condition_initializeI(DDS_Condition *self, DDS_DomainParticipantFactory *factory,
                                      PRESCondition *condition) {
    // The factory is stored before the handler is set, because setting the handler looks up a
    // worker and may fall back on this factory.
    self->participant_factory.store(factory, std::memory_order_release);
    // The core must be in place before the handler is set, as the exclusive area to enter is read
    // from it.
    self->presentation_condition = condition;
    // A null handler installs the no-op function, so a new condition can be dispatched before the
    // application supplies a handler.
    if (DDS_Condition_set_handler(self, nullptr) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_Condition_initializeI", ZUV_LOG_SET_FAILURE_s, "handler to NULL");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_DomainParticipantFactory *DDS_Condition_get_participant_factoryI(DDS_Condition *self) {
    DDS_DomainParticipantFactory *factory = self->participant_factory.load(std::memory_order_acquire);
    // The factory is looked up when none is stored and then kept for later calls. Threads that
    // race here each store what the lookup gave them, and a failed lookup stores null, so the next
    // call tries again.
    if (factory == nullptr) {
        factory = DDS_DomainParticipantFactory_get_instance();
        self->participant_factory.store(factory, std::memory_order_release);
    }
    return factory;
}

REDAWorker *DDS_Condition_get_workerI(DDS_Condition *self) {
    // The condition holds a reference on the process globals, so their
    // worker is there even after the factory it was made with is gone
    // (a factory may be finalized while conditions live).
    if (REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(globals())) return worker;
    DDS_DomainParticipantFactory *factory = DDS_Condition_get_participant_factoryI(self);
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Condition_get_workerI", DDS_LOG_GET_FAILURE_s, "factory");
        return nullptr;
    }
    // Reached only when the globals had no worker for this thread. The result can be null, which
    // callers have to expect.
    return DDS_DomainParticipantFactory_get_workerI(factory);
}

PRESCondition *DDS_Condition_get_presentation_conditionI(DDS_Condition *self) { return self->presentation_condition; }
void DDS_Condition_set_user_objectI(DDS_Condition *self, void *user_object) { self->user_object = user_object; }
void *DDS_Condition_get_user_objectI(DDS_Condition *self) { return self->user_object; }

DDS_Boolean DDS_Condition_is_index_conditionI(DDS_Condition *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Condition_is_index_conditionI", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    return PRESCondition_is_index_condition(self->presentation_condition) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Condition_add_async_attachmentI(DDS_Condition *self) {
    // Adds a listing only while the condition is not claimed for deletion. A plain increment would
    // turn -1 into 0 and make a condition under deletion look free.
    DDS_Long count = self->async_attachments.load(std::memory_order_acquire);
    do {
        if (count < 0) return DDS_BOOLEAN_FALSE;
    } while (!self->async_attachments.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel));
    return DDS_BOOLEAN_TRUE;
}

void DDS_Condition_remove_async_attachmentI(DDS_Condition *self) {
    // Must be paired with one successful add. An extra call would take the counter from 0 to -1,
    // the value that means claimed for deletion, and both attaching and deleting would then be
    // refused.
    self->async_attachments.fetch_sub(1, std::memory_order_acq_rel);
}

DDS_Boolean DDS_Condition_get_trigger_value(DDS_Condition *self) {
    static const char *const METHOD_NAME = "DDS_Condition_get_trigger_value";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // The worker is not passed on; the call only makes sure that the thread has one before the
    // core is asked. False therefore also covers a failed lookup, which just the log tells apart
    // from an untriggered condition.
    if (DDS_Condition_get_workerI(self) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_BOOLEAN_FALSE;
    }
    return PRESCondition_get_trigger_value(self->presentation_condition) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Condition_get_trigger_valueI(DDS_Condition *self) {
    // Quiet variant: it needs no worker, logs nothing, and reports a condition whose core is gone
    // as not triggered.
    if (self == nullptr || self->presentation_condition == nullptr) return DDS_BOOLEAN_FALSE;
    return PRESCondition_get_trigger_value(self->presentation_condition) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_Condition_set_handler(DDS_Condition *self, const DDS_ConditionHandler *handler) {
    static const char *const METHOD_NAME = "DDS_Condition_set_handler";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_Condition_get_workerI(self);
    REDAExclusiveArea *area = conditionArea(self);
    // The area serializes handler changes against each other and against the getter, so a context
    // from one handler is not paired with the function of another there.
    if (area != nullptr && !REDAWorker_enterExclusiveArea(worker, nullptr, area)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, REDA_LOG_WORKER_ENTER_EXCLUSIVE_AREA_FAILURE_s, "condition EA");
        return DDS_RETCODE_ERROR;
    }
    if (handler != nullptr) {
        // The context is stored before the function, and the function with release order. Dispatch
        // takes no area, so this order is what guarantees that a thread seeing the new function
        // also sees the context stored before it.
        self->handler_context.store(handler->handler_context, std::memory_order_relaxed);
        self->on_condition_triggered.store(handler->on_condition_triggered, std::memory_order_release);
    } else {
        self->handler_context.store(nullptr, std::memory_order_relaxed);
        self->on_condition_triggered.store(DDS_NoOpConditionHandler_onConditionTriggered, std::memory_order_release);
    }
    if (area != nullptr && !REDAWorker_leaveExclusiveArea(worker, nullptr, area)) {
        // The new handler is already stored at this point, so an error from leaving the area does
        // not mean that the old handler is still in use.
        DDSLog_exception(SUBMODULE, METHOD_NAME, REDA_LOG_WORKER_LEAVE_EXCLUSIVE_AREA_FAILURE_s, "condition EA");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ConditionHandler DDS_Condition_get_handler(DDS_Condition *self) {
    static const char *const METHOD_NAME = "DDS_Condition_get_handler";
    // Both fields start as null, and that is what the caller receives if the argument is null or
    // the area cannot be entered.
    DDS_ConditionHandler handler = {nullptr, nullptr};
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return handler;
    }
    REDAWorker *worker = DDS_Condition_get_workerI(self);
    REDAExclusiveArea *area = conditionArea(self);
    if (area != nullptr && !REDAWorker_enterExclusiveArea(worker, nullptr, area)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, REDA_LOG_WORKER_ENTER_EXCLUSIVE_AREA_FAILURE_s, "condition EA");
        return handler;
    }
    // Within the area the two loads belong to one handler. If none was set, the caller gets the
    // no-op function with a null context, not a null function.
    handler.handler_context = self->handler_context.load(std::memory_order_relaxed);
    handler.on_condition_triggered = self->on_condition_triggered.load(std::memory_order_acquire);
    if (area != nullptr && !REDAWorker_leaveExclusiveArea(worker, nullptr, area)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, REDA_LOG_WORKER_LEAVE_EXCLUSIVE_AREA_FAILURE_s, "condition EA");
    }
    return handler;
}

void DDS_Condition_dispatch(DDS_Condition *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Condition_dispatch", DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // The trigger is checked once, at the start. If it has been cleared since the caller was
    // woken, the handler is not run.
    if (!PRESCondition_get_trigger_value(self->presentation_condition)) return;
    // The function is loaded first with acquire order, matching the release store in the setter,
    // so the context read next is at least as new as the one stored with that function. No area is
    // held here, so the handler runs without this function holding the condition's area.
    auto callback = self->on_condition_triggered.load(std::memory_order_acquire);
    void *context = self->handler_context.load(std::memory_order_relaxed);
    if (callback != nullptr) callback(context, self);
}

// ---- Guard condition ----------------------------------------------------------------

DDS_GuardCondition *DDS_GuardCondition_newI(DDS_DomainParticipantFactory *factory, void *user_object) {
    static const char *const METHOD_NAME = "DDS_GuardCondition_newI";
    // Takes the condition's reference on the process globals. Each later failure has to give it
    // back, either at the common exit below or through the delete function.
    if (DDS_DomainParticipantGlobals_initializeI(globals(), DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "participant globals");
        return nullptr;
    }
    void *area = nullptr;
    REDAWorker *worker = DDS_DomainParticipantFactory_get_workerI(factory);
    if (worker == nullptr) {
        // This branch and the failures below it fall through to the common exit, where the area is
        // released if it exists and the reference on the globals is returned.
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
    } else if ((area = DDS_DomainParticipantFactory_create_EA(factory, DDS_CONDITION_EXCLUSIVE_AREA_LEVEL,
                                                              kConditionEaName)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, kConditionEaName);
    } else {
        void *memory = nullptr;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&memory, sizeof(DDS_ConditionImpl), -1, 0, 0, METHOD_NAME,
                                                   ZUV_OSAPI_HEAP_KIND_STRUCTURE, "DDS_GuardCondition")) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "Guard Condition");
        } else {
            // The memory comes from the library's heap, so the object is built in place. For the
            // same reason its destructor is called by hand before the memory is freed, here and in
            // the delete function.
            auto *self = new (memory) DDS_ConditionImpl();
            PRESGuardCondition *core = PRESGuardCondition_new(self, static_cast<REDAExclusiveArea *>(area), worker);
            if (core == nullptr) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "Presentation Guard Condition");
                self->~DDS_ConditionImpl();
                ZUVOsapiHeap_freeStructure(memory);
            } else {
                // The link takes over ownership of the area before the base is initialized, so
                // from here on deleting the condition also releases the area.
                self->kind_link = area;
                if (!DDS_Condition_initializeI(self, factory, reinterpret_cast<PRESCondition *>(core))) {
                    DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "Condition");
                    self->presentation_condition = reinterpret_cast<PRESCondition *>(core);
                    DDS_GuardCondition_delete(self);
                    // Returns at once instead of reaching the common exit: the delete function
                    // takes care of the area and the globals reference, and releasing them again
                    // here would do it twice.
                    return nullptr;
                }
                self->user_object = user_object;
                return self;
            }
        }
    }
    // Common exit for failures before the condition was complete. The area may still be null, and
    // release then does nothing.
    releaseArea(factory, &area);
    DDS_DomainParticipantGlobals_finalizeI(globals(), DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE);
    return nullptr;
}

DDS_GuardCondition *DDS_GuardCondition_new(void) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_GuardCondition_new", DDS_LOG_GET_FAILURE_s, "factory");
        return nullptr;
    }
    return DDS_GuardCondition_newI(factory, nullptr);
}

DDS_ReturnCode_t DDS_GuardCondition_delete(DDS_GuardCondition *self) {
    static const char *const METHOD_NAME = "DDS_GuardCondition_delete";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "Guard Condition");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Factory and worker are fetched before the claim, so a failure to get either returns with the
    // condition untouched and no claim to undo.
    DDS_DomainParticipantFactory *factory = DDS_Condition_get_participant_factoryI(self);
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "factory");
        return DDS_RETCODE_ERROR;
    }
    REDAWorker *worker = DDS_DomainParticipantGlobals_get_worker_per_threadI(globals());
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    if (self->presentation_condition == nullptr) return DDS_RETCODE_ERROR;
    // Claimed before the core is deleted, because an asynchronous wait set may still be
    // dispatching the condition. The caller must detach it there first and then delete again.
    if (!claimForDeletion(self, METHOD_NAME)) return DDS_RETCODE_PRECONDITION_NOT_MET;
    // The core detaches the condition from every plain wait set, so none
    // keeps a pointer to it.
    if (!PRESGuardCondition_delete(reinterpret_cast<PRESGuardCondition *>(self->presentation_condition), worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "PRESGuardCondition");
        // The core was not deleted, so the claim is taken back; otherwise the counter would stay
        // at -1 and each later attempt to attach or delete would be refused.
        releaseDeletionClaim(self);
        return DDS_RETCODE_ERROR;
    }
    // Core, area and globals reference are given up in the reverse order of construction. The area
    // goes only after the core that was created with it.
    self->presentation_condition = nullptr;
    releaseArea(factory, &self->kind_link);
    if (DDS_DomainParticipantGlobals_finalizeI(globals(), DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) != 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "participant globals");
        return DDS_RETCODE_ERROR;
    }
    self->~DDS_ConditionImpl();
    ZUVOsapiHeap_freeStructure(self);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_GuardCondition_set_trigger_value(DDS_GuardCondition *self, DDS_Boolean value) {
    static const char *const METHOD_NAME = "DDS_GuardCondition_set_trigger_value";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "Guard Condition");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_Condition_get_workerI(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    // Any true value is passed to the core as exactly 1. The core's own return code is translated,
    // so the caller sees a DDS code.
    const int rc = PRESGuardCondition_set_trigger_value(
        reinterpret_cast<PRESGuardCondition *>(self->presentation_condition), value ? 1 : 0, worker);
    return DDS_ReturnCode_from_presentation_return_codeI(rc);
}

REDAExclusiveArea *DDS_GuardCondition_get_exclusive_areaI(DDS_GuardCondition *self) {
    // Valid for guard conditions only, where the link is the area that the condition owns.
    return static_cast<REDAExclusiveArea *>(self->kind_link);
}

// ---- Status condition -----------------------------------------------------------------

void DDS_StatusCondition_initialize(DDS_StatusCondition *self, DDS_EntityImpl *entity, void *core_object) {
    static const char *const METHOD_NAME = "DDS_StatusCondition_initialize";
    if (self == nullptr || entity == nullptr || core_object == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // For a status condition the link is the entity, which is not owned and has to outlive the
    // condition. The area release used by the other kinds must not be applied to it.
    self->kind_link = entity;
    // The core is taken from the entity's presentation object rather than created here, so this
    // file takes no globals reference and creates no area for a status condition.
    PRESStatusCondition *core = static_cast<PRESLocalEntity *>(core_object)->statusCondition;
    // Points the core back to this condition.
    PRESStatusCondition_setUserObject(core, self);
    if (!DDS_Condition_initializeI(self, DDS_Entity_get_participant_factoryI(entity),
                                   PRESStatusCondition_asCondition(core))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "Condition");
        return;
    }
    self->user_object = nullptr;
    // All statuses are enabled at first, and the entity is not asked for its changes, so the core
    // starts from an empty set of changes.
    DDS_StatusCondition_set_enabled_statusesI(self, DDS_STATUS_MASK_ALL, DDS_BOOLEAN_FALSE);
}

DDS_StatusMask DDS_StatusCondition_get_enabled_statuses(DDS_StatusCondition *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_StatusCondition_get_enabled_statuses", DDS_LOG_BAD_PARAMETER_s, "self");
        return 0;
    }
    auto *core = reinterpret_cast<PRESStatusCondition *>(self->presentation_condition);
    // The core keeps its mask in the presentation layer's bits, so it is converted back to the DDS
    // bits the application uses.
    return DDS_StatusMask_get_dds_maskI(PRESStatusCondition_get_enabled_statuses(core));
}

DDS_ReturnCode_t DDS_StatusCondition_set_enabled_statuses(DDS_StatusCondition *self, DDS_StatusMask mask) {
    return DDS_StatusCondition_set_enabled_statusesI(self, mask, DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_StatusCondition_set_enabled_statusesI(DDS_StatusCondition *self, DDS_StatusMask mask,
                                                           DDS_Boolean use_entity_changes) {
    static const char *const METHOD_NAME = "DDS_StatusCondition_set_enabled_statusesI";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_Condition_get_workerI(self);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_ERROR;
    }
    auto *entity = static_cast<DDS_EntityImpl *>(self->kind_link);
    // Stays 0 when the caller did not ask for the entity's changes or the entity is not enabled.
    // The core then receives an empty set of changes and the entity is not locked.
    DDS_StatusMask changes = 0;
    bool locked = false;
    if (use_entity_changes && entity != nullptr && DDS_Entity_is_enabled(entity)) {
        // The lock is held from the read of the changes until they are in the core and caught up.
        // It does not stop new statuses from being recorded, which is why the catch-up step is
        // needed as well.
        if (DDS_Entity_lock(entity) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_LOCK_ENTITY_FAILURE);
            return DDS_RETCODE_ERROR;
        }
        locked = true;
        changes = DDS_Entity_get_status_changes(entity);
    }
    auto *core = reinterpret_cast<PRESStatusCondition *>(self->presentation_condition);
    // The mask and the changes go to the core in one call, so that it gets the new selection
    // together with the statuses it applies to.
    const int rc = PRESStatusCondition_set_enabled_statuses(core, DDS_StatusMask_get_presentation_maskI(mask),
                                                            DDS_StatusMask_get_presentation_maskI(changes), worker);
    // Runs only if the entity was read and the core accepted the mask; the value just stored is
    // the starting point for comparison.
    if (locked && rc == ZUV_RESULT_OK) catchUpWithEntity(core, entity, changes, worker);
    // An unlock failure is logged but does not change the result, which reports whether the core
    // took the mask.
    if (locked && DDS_Entity_unlock(entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return DDS_ReturnCode_from_presentation_return_codeI(rc);
}

DDS_EntityImpl *DDS_StatusCondition_get_entity(DDS_StatusCondition *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_StatusCondition_get_entity", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return static_cast<DDS_EntityImpl *>(self->kind_link);
}

// ---- Counting condition ------------------------------------------------------------------

DDS_Boolean DDS_CountingCondition_initialize(DDS_CountingCondition *self, DDS_DomainParticipantFactory *factory,
                                             void *user_object) {
    static const char *const METHOD_NAME = "DDS_CountingCondition_initialize";
    // Nothing has been constructed yet, so this failure returns directly, without the finalize
    // call that later failures use.
    if (DDS_DomainParticipantGlobals_initializeI(globals(), DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s,
                         "participant globals");
        return DDS_BOOLEAN_FALSE;
    }
    // Builds the object in memory that the caller supplies. The memory must hold no live
    // condition, as the previous contents are overwritten without being finalized.
    new (self) DDS_CountingConditionImpl();
    // Stored first, because finalize needs this factory to release the area, also when a later
    // construction step fails.
    self->participant_factory = factory;
    self->base.kind_link =
        DDS_DomainParticipantFactory_create_EA(factory, DDS_CONDITION_EXCLUSIVE_AREA_LEVEL, kConditionEaName);
    if (self->base.kind_link == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, kConditionEaName);
        // Finalize copes with a half-built condition: it skips a missing core, a missing area is
        // no obstacle, and the globals reference is returned in each case.
        DDS_CountingCondition_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    PRESGuardCondition *core = PRESGuardCondition_new(self, static_cast<REDAExclusiveArea *>(self->base.kind_link),
                                                      DDS_DomainParticipantFactory_get_workerI(factory));
    if (core == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s,
                         "Presentation Guard Condition");
        DDS_CountingCondition_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    // Stored before the base is initialized, so that finalize finds the core and deletes it if
    // that step fails.
    self->base.presentation_condition = reinterpret_cast<PRESCondition *>(core);
    if (!DDS_Condition_initializeI(&self->base, factory, self->base.presentation_condition)) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "Condition");
        DDS_CountingCondition_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    self->base.user_object = user_object;
    return DDS_BOOLEAN_TRUE;
}

// Undoes construction but does not free the object's memory, which belongs to the caller. A null
// core means that it was never created or is already deleted.
DDS_Boolean DDS_CountingCondition_finalize(DDS_CountingCondition *self) {
    static const char *const METHOD_NAME = "DDS_CountingCondition_finalize";
    if (self->base.presentation_condition != nullptr) {
        if (!PRESGuardCondition_delete(reinterpret_cast<PRESGuardCondition *>(self->base.presentation_condition),
                                       DDS_Condition_get_workerI(&self->base))) {
            DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s,
                             "PRESGuardCondition");
            // Stops before the area and the globals reference are released, because the core still
            // exists and was created with that area.
            return DDS_BOOLEAN_FALSE;
        }
        self->base.presentation_condition = nullptr;
    }
    releaseArea(self->participant_factory, &self->base.kind_link);
    if (DDS_DomainParticipantGlobals_finalizeI(globals(), DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) != 0) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s,
                         "participant globals");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_CountingCondition *DDS_CountingCondition_newI(DDS_DomainParticipantFactory *factory) {
    static const char *const METHOD_NAME = "DDS_CountingCondition_newI";
    void *memory = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&memory, sizeof(DDS_CountingConditionImpl), -1, 0, 0, METHOD_NAME,
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct DDS_CountingConditionImpl")) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_CountingConditionImpl)));
        return nullptr;
    }
    // The memory is still raw here; the initialize function constructs the object in it.
    auto *self = static_cast<DDS_CountingCondition *>(memory);
    if (!DDS_CountingCondition_initialize(self, factory, nullptr)) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "CounterConditon");
        ZUVOsapiHeap_freeStructure(memory);
        return nullptr;
    }
    return self;
}

DDS_CountingCondition *DDS_CountingCondition_new(void) {
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, "DDS_CountingCondition_new", DDS_LOG_GET_FAILURE_s,
                         "factory");
        return nullptr;
    }
    return DDS_CountingCondition_newI(factory);
}

DDS_ReturnCode_t DDS_CountingCondition_delete(DDS_CountingCondition *self) {
    if (self == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, "DDS_CountingCondition_delete", DDS_LOG_BAD_PARAMETER_s,
                         "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Same rule as for guard conditions: a condition listed by an asynchronous wait set cannot be
    // deleted until it is detached.
    if (!claimForDeletion(&self->base, "DDS_CountingCondition_delete")) return DDS_RETCODE_PRECONDITION_NOT_MET;
    // Finalize gives up the core, the area and the globals reference; the object and its memory
    // follow only if that succeeds.
    if (!DDS_CountingCondition_finalize(self)) {
        releaseDeletionClaim(&self->base);
        return DDS_RETCODE_ERROR;
    }
    self->~DDS_CountingConditionImpl();
    ZUVOsapiHeap_freeStructure(self);
    return DDS_RETCODE_OK;
}

DDS_Condition *DDS_CountingCondition_as_condition(DDS_CountingCondition *self) {
    return self != nullptr ? &self->base : nullptr;
}

DDS_Long DDS_CountingCondition_get_count(DDS_CountingCondition *self) {
    // Reads without entering the area, so with concurrent changes the value may be out of date as
    // soon as it is returned.
    return self->count.load(std::memory_order_relaxed);
}

// Shared body of increment and decrement. The count stays between 0 and INT32_MAX, and the trigger
// is touched only when the count leaves or reaches 0. Both happen inside the condition's area, so
// concurrent changes cannot lose an update or act on the same old value.
static DDS_ReturnCode_t changeCount(DDS_CountingCondition *self, DDS_Long amount, bool increment, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Negative amounts are refused so that the direction is fixed by the function called; zero is
    // accepted and changes nothing.
    if (amount < 0) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, method, DDS_LOG_BAD_PARAMETER_s, "count");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_Condition_get_workerI(&self->base);
    auto *area = static_cast<REDAExclusiveArea *>(self->base.kind_link);
    if (!REDAWorker_enterExclusiveArea(worker, nullptr, area)) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, method, REDA_LOG_WORKER_ENTER_EXCLUSIVE_AREA_FAILURE_s,
                         "condition EA");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    auto *core = reinterpret_cast<PRESGuardCondition *>(self->base.presentation_condition);
    // A relaxed load is enough, since each change to the count after construction is made inside
    // this area.
    const DDS_Long old = self->count.load(std::memory_order_relaxed);
    if (increment) {
        // Compares against the room left instead of adding first, as the sum itself could
        // overflow. With old at 2147483640 there is room for 7, so an amount of 10 is refused and
        // the count stays.
        if (amount > INT32_MAX - old) {
            // The count would overflow: refuse and keep it.
            DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_NDDS_UTILITY, method, ZUV_LOG_PRECONDITION_TEMPLATE,
                                     "count %d + %d exceeds %d", old, amount, INT32_MAX);
            result = DDS_RETCODE_PRECONDITION_NOT_MET;
        } else {
            // Only the step from 0 to a positive count raises the trigger: going from 0 to 2 sets
            // it, from 2 to 5 does not. Raising it again would tell the core nothing new.
            if (amount > 0 && old == 0) (void)PRESGuardCondition_set_trigger_value(core, 1, worker);
            self->count.store(old + amount, std::memory_order_relaxed);
        }
    } else {
        // Cannot overflow, because neither value is negative; the lowest possible result is
        // -INT32_MAX.
        const DDS_Long updated = old - amount;
        // Clears the trigger only when the count drops to 0 or below from a positive value, so
        // decrementing a count of 0 leaves the trigger alone.
        if (old > 0 && updated <= 0) (void)PRESGuardCondition_set_trigger_value(core, 0, worker);
        // Decrementing past zero is not an error; the count stops at 0. From 3 less 5, updated is
        // -2, the trigger is cleared and 0 is stored.
        self->count.store(updated < 0 ? 0 : updated, std::memory_order_relaxed);
    }
    if (!REDAWorker_leaveExclusiveArea(worker, nullptr, area)) {
        DDSLog_exception(DDS_SUBMODULE_MASK_NDDS_UTILITY, method, REDA_LOG_WORKER_LEAVE_EXCLUSIVE_AREA_FAILURE_s,
                         "condition EA");
        // The count may already have changed when this error is returned, so repeating the call
        // could apply the amount twice.
        return DDS_RETCODE_ERROR;
    }
    return result;
}

DDS_ReturnCode_t DDS_CountingCondition_increment(DDS_CountingCondition *self, DDS_Long amount) {
    return changeCount(self, amount, true, "DDS_CountingCondition_increment");
}

DDS_ReturnCode_t DDS_CountingCondition_decrement(DDS_CountingCondition *self, DDS_Long amount) {
    return changeCount(self, amount, false, "DDS_CountingCondition_decrement");
}

}  // extern "C"
