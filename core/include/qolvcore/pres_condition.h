/* Conditions and wait sets of the presentation layer.
 *
 * A condition holds a trigger value and an opaque user object (the API
 * condition that wraps it); wait sets hand back user objects.  A trigger
 * change from any thread wakes every wait set the condition is attached
 * to.  Deleting a condition detaches it from its wait sets (and removes
 * it from their active snapshots).
 *
 * Functions returning int give ZUV_RESULT_OK or a failure code of
 * qolvcore/result.h unless stated otherwise. */
#ifndef QOLVCORE_PRES_CONDITION_H
#define QOLVCORE_PRES_CONDITION_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct REDAExclusiveArea;

struct PRESCondition;
struct PRESGuardCondition;
struct PRESStatusCondition;
struct PRESWaitSet;

typedef enum PRESConditionKind {
    PRES_CONDITION_KIND_GUARD = 1,
    PRES_CONDITION_KIND_STATUS = 2,
    PRES_CONDITION_KIND_READ = 3,
    PRES_CONDITION_KIND_QUERY = 4,
    PRES_CONDITION_KIND_INDEX = 5
} PRESConditionKind;

/* ---- Any condition ---- */
/* A condition of any kind (read, query and index conditions of readers
 * use this form); null when memory runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESCondition *PRESCondition_new(PRESConditionKind kind, void *userObject,
                                                                      struct REDAExclusiveArea *ea);
/* Detaches the condition from every wait set, then frees it.  Non-zero
 * on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESCondition_delete(struct PRESCondition *condition);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESCondition_get_trigger_value(const struct PRESCondition *condition);
/* Sets the trigger value; a change to true is an event for every wait
 * set the condition is attached to. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESCondition_set_trigger_value(struct PRESCondition *condition, int value);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESCondition_is_index_condition(const struct PRESCondition *condition);
ZUV_CORE_EXPORT PRESConditionKind PRESCondition_getKind(const struct PRESCondition *condition);
ZUV_CORE_EXPORT void *PRESCondition_getUserObject(const struct PRESCondition *condition);
ZUV_CORE_EXPORT void PRESCondition_setUserObject(struct PRESCondition *condition, void *userObject);
ZUV_CORE_EXPORT struct REDAExclusiveArea *PRESCondition_getExclusiveArea(const struct PRESCondition *condition);
/* Number of wait sets the condition is attached to. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESCondition_getWaitSetCount(const struct PRESCondition *condition);

/* ---- Guard condition (a condition of the guard kind) ---- */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESGuardCondition *PRESGuardCondition_new(void *userObject,
                                                                                struct REDAExclusiveArea *ea,
                                                                                struct REDAWorker *worker);
/* Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGuardCondition_delete(struct PRESGuardCondition *condition,
                                                            struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGuardCondition_set_trigger_value(struct PRESGuardCondition *condition, int value,
                                                                       struct REDAWorker *worker);

/* ---- Status condition ----
 * Every core entity record begins with PRESLocalEntity, whose status
 * condition is the entity's.  Its trigger value is
 * (enabled statuses & status changes) != 0; masks are core status bits. */
struct PRESLocalEntity {
    struct PRESStatusCondition *statusCondition;
};

ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESStatusCondition *PRESStatusCondition_new(void *userObject,
                                                                                  struct REDAExclusiveArea *ea);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESStatusCondition_delete(struct PRESStatusCondition *condition);
/* Creates the entity's status condition (all statuses enabled, no
 * changes); non-zero on success.  Finalize deletes it. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocalEntity_initialize(struct PRESLocalEntity *entity,
                                                             struct REDAExclusiveArea *ea);
ZUV_CORE_EXPORT void PRESLocalEntity_finalize(struct PRESLocalEntity *entity);

ZUV_CORE_EXPORT void PRESStatusCondition_setUserObject(struct PRESStatusCondition *condition, void *userObject);
ZUV_CORE_EXPORT uint32_t PRESStatusCondition_get_enabled_statuses(const struct PRESStatusCondition *condition);
/* Stores the enabled mask and sets the trigger from it and the given
 * current changes (which also become the recorded changes). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESStatusCondition_set_enabled_statuses(struct PRESStatusCondition *condition,
                                                                           uint32_t enabledStatuses,
                                                                           uint32_t currentChanges,
                                                                           struct REDAWorker *worker);
/* Records the entity's status changes and recomputes the trigger. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESStatusCondition_setStatusChanges(struct PRESStatusCondition *condition,
                                                                       uint32_t statusChanges,
                                                                       struct REDAWorker *worker);
ZUV_CORE_EXPORT uint32_t PRESStatusCondition_getStatusChanges(const struct PRESStatusCondition *condition);
/* The status condition viewed as a condition. */
ZUV_CORE_EXPORT struct PRESCondition *PRESStatusCondition_asCondition(struct PRESStatusCondition *condition);

/* ---- Wait set ----
 * A wait returns at once when an attached, unmasked condition is
 * triggered; otherwise when the trigger events counted since the wait
 * began reach maxEventCount, or maxEventDelay after the first event,
 * whichever comes first (but never with no condition active), or at the
 * timeout (ZUV_RESULT_TIMEOUT).  One thread waits at a time: a wait
 * from another thread begins once the current wait has ended (its
 * timeout counts from the call), a second wait from the waiting thread
 * gets ZUV_RESULT_PRECONDITION_NOT_MET.  The conditions active when a
 * wait returns stay the active set until end_wait.  Each thread iterates
 * the conditions on its own cursor. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESWaitSet *PRESWaitSet_new_ex(int maxEventCount,
                                                                     const struct ZUVNtpTime *maxEventDelay,
                                                                     struct REDAExclusiveArea *ea,
                                                                     struct REDAWorker *worker);
/* Detaches every condition and frees the wait set.  Refused (zero) while
 * a thread waits on it or for its turn; non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_delete(struct PRESWaitSet *waitSet, struct REDAWorker *worker);
/* Attaching an attached condition is accepted (nothing changes). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_attach_condition(struct PRESWaitSet *waitSet,
                                                               struct PRESCondition *condition,
                                                               struct REDAWorker *worker);
/* ZUV_RESULT_BAD_PARAMETER when the condition is not attached. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_detach_condition(struct PRESWaitSet *waitSet,
                                                               struct PRESCondition *condition,
                                                               struct REDAWorker *worker);
/* A masked condition is ignored by waits.  BAD_PARAMETER when not attached. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_mask_condition(struct PRESWaitSet *waitSet,
                                                             struct PRESCondition *condition, int masked,
                                                             struct REDAWorker *worker);
/* The NTP time (ZUV_NTP_TIME_SEC_MAX, ZUV_NTP_TIME_FRAC_MAX) or null
 * waits without limit. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_wait(struct PRESWaitSet *waitSet, const struct ZUVNtpTime *timeout,
                                                   struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_end_wait(struct PRESWaitSet *waitSet, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_setWakeupOptions(struct PRESWaitSet *waitSet, int maxEventCount,
                                                               const struct ZUVNtpTime *maxEventDelay,
                                                               struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_getWakeupOptions(struct PRESWaitSet *waitSet, int *maxEventCount,
                                                               struct ZUVNtpTime *maxEventDelay,
                                                               struct REDAWorker *worker);
/* Iteration: start returns the number n of conditions the iteration
 * will deliver (the active set of the last wait when activeOnly is
 * non-zero, else the attached ones); get_next returns their user
 * objects, then null; end closes it.  A condition deleted meanwhile is
 * skipped. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_start_conditions_iterator(struct PRESWaitSet *waitSet, int activeOnly,
                                                                        struct REDAWorker *worker);
ZUV_CORE_EXPORT void *PRESWaitSet_get_next_condition(struct PRESWaitSet *waitSet, int activeOnly);
ZUV_CORE_EXPORT void PRESWaitSet_end_conditions_iterator(struct PRESWaitSet *waitSet, struct REDAWorker *worker);
/* What a binding does after a successful wait, in one pass of the wait
 * set's lock: copies the user objects of the wait's active conditions
 * into userObjects, sets count to their number and ends the wait.  When
 * more are active than capacity holds, OUT_OF_RESOURCES with count set
 * and the wait still in progress (the iteration serves); when no wait
 * is in progress, PRECONDITION_NOT_MET. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_takeActiveAndEndWait(struct PRESWaitSet *waitSet, void **userObjects,
                                                                   int capacity, int *count, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_getConditionCount(struct PRESWaitSet *waitSet);
/* Non-zero from the start of a wait until it fails or its end_wait. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_isWaiting(struct PRESWaitSet *waitSet);
/* Told of a trigger event that finds no thread waiting on the wait set
 * (an attached, unmasked condition rising, or unmasked while triggered,
 * between waits): a pool whose threads take turns waiting wakes one
 * only then.  Called on the thread that caused the event, without the
 * wait set's lock; it must not block.  Set (or cleared with null)
 * before the wait set is shared. */
typedef void (*PRESWaitSetIdleEventHook)(void *hookData);
ZUV_CORE_EXPORT void PRESWaitSet_setIdleEventHook(struct PRESWaitSet *waitSet, PRESWaitSetIdleEventHook hook,
                                                  void *hookData);
/* Non-zero when an attached, unmasked condition is triggered now. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_hasActiveCondition(struct PRESWaitSet *waitSet);
/* What a thread of a pool does as it takes a condition from its wait to
 * dispatch it, in one pass of the wait set's lock: masks the condition,
 * ends the calling thread's wait and, when othersActive is given, sets it
 * to whether an attached, unmasked condition is still triggered.
 * BAD_PARAMETER when the condition is not attached (nothing changes);
 * PRECONDITION_NOT_MET when no wait was in progress (the condition is
 * masked all the same). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESWaitSet_maskAndEndWait(struct PRESWaitSet *waitSet,
                                                             struct PRESCondition *condition, int *othersActive,
                                                             struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
