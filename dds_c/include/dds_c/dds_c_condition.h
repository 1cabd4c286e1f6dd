/* Conditions and wait sets. */
#ifndef DDS_C_CONDITION_H
#define DDS_C_CONDITION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct DDS_EntityImpl;
struct ZUVXMLSaveContext;

typedef struct DDS_ConditionImpl DDS_Condition;
/* Guard and status conditions are conditions; a counting condition's
 * record begins with its condition. */
typedef DDS_Condition DDS_GuardCondition;
typedef DDS_Condition DDS_StatusCondition;
typedef struct DDS_CountingConditionImpl DDS_CountingCondition;
typedef struct DDS_WaitSet DDS_WaitSet;

/* Exclusive-area levels. */
extern DDS_DLLEXPORT const DDS_Long DDS_CONDITION_EXCLUSIVE_AREA_LEVEL;
extern DDS_DLLEXPORT const DDS_Long DDS_WAITSET_EXCLUSIVE_AREA_LEVEL;

/* ---- Handler ---- */
typedef void (*DDS_ConditionHandler_OnConditionTriggeredCallback)(void *handler_context, DDS_Condition *condition);
struct DDS_ConditionHandler {
    void *handler_context;
    DDS_ConditionHandler_OnConditionTriggeredCallback on_condition_triggered;
};
DDS_DLLEXPORT void DDS_NoOpConditionHandler_onConditionTriggered(void *handler_context, DDS_Condition *condition);
DDS_DLLEXPORT void DDS_NoOpConditionHandler_initialize(struct DDS_ConditionHandler *handler);

/* ---- Sequence of conditions ---- */
typedef DDS_Condition *DDS_ConditionPtr;
DDS_SEQUENCE_DECLARE(DDS_ConditionSeq, DDS_ConditionPtr);

/* ---- Any condition ---- */
DDS_DLLEXPORT DDS_Boolean DDS_Condition_get_trigger_value(DDS_Condition *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Condition_set_handler(DDS_Condition *self,
                                                         const struct DDS_ConditionHandler *handler);
DDS_DLLEXPORT struct DDS_ConditionHandler DDS_Condition_get_handler(DDS_Condition *self);
/* Calls the handler on the calling thread when the condition is triggered. */
DDS_DLLEXPORT void DDS_Condition_dispatch(DDS_Condition *self);

/* ---- Guard condition ---- */
DDS_DLLEXPORT DDS_GuardCondition *DDS_GuardCondition_new(void);
/* Detaches the condition from every wait set it is attached to. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_GuardCondition_delete(DDS_GuardCondition *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_GuardCondition_set_trigger_value(DDS_GuardCondition *self, DDS_Boolean value);

/* ---- Status condition ---- */
DDS_DLLEXPORT DDS_StatusMask DDS_StatusCondition_get_enabled_statuses(DDS_StatusCondition *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StatusCondition_set_enabled_statuses(DDS_StatusCondition *self, DDS_StatusMask mask);
DDS_DLLEXPORT struct DDS_EntityImpl *DDS_StatusCondition_get_entity(DDS_StatusCondition *self);

/* ---- Counting condition: triggered while its count is above zero ---- */
DDS_DLLEXPORT DDS_CountingCondition *DDS_CountingCondition_new(void);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_CountingCondition_delete(DDS_CountingCondition *self);
DDS_DLLEXPORT DDS_Condition *DDS_CountingCondition_as_condition(DDS_CountingCondition *self);
DDS_DLLEXPORT DDS_Long DDS_CountingCondition_get_count(DDS_CountingCondition *self);
/* An increment that would pass 0x7fffffff is refused with
 * DDS_RETCODE_PRECONDITION_NOT_MET and changes nothing. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_CountingCondition_increment(DDS_CountingCondition *self, DDS_Long amount);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_CountingCondition_decrement(DDS_CountingCondition *self, DDS_Long amount);

/* ---- Wait set ---- */
typedef struct DDS_WaitSetProperty_t {
    DDS_Long max_event_count;       /* at least 1; default 1 */
    DDS_Duration_t max_event_delay; /* default DDS_DURATION_INFINITE */
} DDS_WaitSetProperty_t;
#define DDS_WaitSetProperty_t_INITIALIZER \
    { 1, DDS_DURATION_INFINITE_INITIALIZER }

DDS_DLLEXPORT DDS_WaitSet *DDS_WaitSet_new(void);
DDS_DLLEXPORT DDS_WaitSet *DDS_WaitSet_new_ex(const DDS_WaitSetProperty_t *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_delete(DDS_WaitSet *self);
/* Storage provided by the caller (DDS_WaitSet_sizeof bytes). */
DDS_DLLEXPORT DDS_Long DDS_WaitSet_sizeof(void);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_initialize(DDS_WaitSet *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_finalize(DDS_WaitSet *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_attach_condition(DDS_WaitSet *self, DDS_Condition *cond);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_detach_condition(DDS_WaitSet *self, DDS_Condition *cond);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_mask_condition(DDS_WaitSet *self, DDS_Condition *cond, DDS_Boolean mask);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_get_conditions(DDS_WaitSet *self,
                                                          struct DDS_ConditionSeq *attached_conditions);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_wait(DDS_WaitSet *self, struct DDS_ConditionSeq *active_conditions,
                                                const DDS_Duration_t *timeout);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_set_property(DDS_WaitSet *self, const DDS_WaitSetProperty_t *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_get_property(DDS_WaitSet *self, DDS_WaitSetProperty_t *property);
DDS_DLLEXPORT DDS_Boolean DDS_WaitSetProperty_is_equal(const DDS_WaitSetProperty_t *left,
                                                       const DDS_WaitSetProperty_t *right);
DDS_DLLEXPORT void DDS_WaitSetProperty_save(const DDS_WaitSetProperty_t *self, const DDS_WaitSetProperty_t *base,
                                            struct ZUVXMLSaveContext *context);

/* Blocking wait without collection, for bindings that iterate
 * themselves: start, get next until null, end, then end_waitI. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_waitI(DDS_WaitSet *self, struct DDS_ConditionSeq *active_conditions,
                                                 const DDS_Duration_t *timeout);
DDS_DLLEXPORT void DDS_WaitSet_end_waitI(DDS_WaitSet *self);
/* After a successful waitI, in one call: the active conditions into
 * active (up to capacity), their number into count, and the wait ended.
 * OUT_OF_RESOURCES when more are active than capacity holds: count is
 * set, the wait goes on and the iteration collects them. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_WaitSet_take_active_and_end_waitI(DDS_WaitSet *self, DDS_Condition **active,
                                                                     DDS_Long capacity, DDS_Long *count);
DDS_DLLEXPORT DDS_Long DDS_WaitSet_start_conditions_iteratorI(DDS_WaitSet *self, DDS_Boolean active_only);
DDS_DLLEXPORT DDS_Condition *DDS_WaitSet_get_next_conditionI(DDS_WaitSet *self, DDS_Boolean active_only);
DDS_DLLEXPORT void DDS_WaitSet_end_conditions_iteratorI(DDS_WaitSet *self);
DDS_DLLEXPORT void DDS_WaitSet_set_user_objectI(DDS_WaitSet *self, void *user_object);
DDS_DLLEXPORT void *DDS_WaitSet_get_user_objectI(DDS_WaitSet *self);

DDS_C_END_DECLS

#endif
