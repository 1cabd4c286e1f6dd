// The records behind conditions, wait sets and the entity base, and
// their internal operations.
#ifndef DDS_C_INFRASTRUCTURE_CONDITION_IMPL_H
#define DDS_C_INFRASTRUCTURE_CONDITION_IMPL_H

#include <atomic>

#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_domain_factory.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/reda_worker.h"

struct DDS_ConditionImpl {
    struct PRESCondition *presentation_condition;
    void *user_object;
    // The handler; read without a lock by dispatch, hence atomic.
    std::atomic<void *> handler_context;
    std::atomic<DDS_ConditionHandler_OnConditionTriggeredCallback> on_condition_triggered;
    // Fetched from the singleton on first need when null.
    std::atomic<DDS_DomainParticipantFactory *> participant_factory;
    // Guard and counting conditions: their exclusive area; status
    // conditions: their entity.
    void *kind_link;
    // How many asynchronous wait sets list the condition.  Their pool
    // threads read it while they dispatch, so it cannot be deleted while
    // listed; -1 once its deletion has begun.
    std::atomic<DDS_Long> async_attachments{0};
};

struct DDS_CountingConditionImpl {
    struct DDS_ConditionImpl base;
    DDS_DomainParticipantFactory *participant_factory;
    std::atomic<DDS_Long> count;
};

struct DDS_WaitSet {
    struct PRESWaitSet *presentation_wait_set;
    struct REDAExclusiveArea *exclusive_area;
    void *user_object;
    DDS_DomainParticipantFactory *participant_factory;
};

extern "C" {

DDS_Boolean DDS_Condition_initializeI(DDS_Condition *self, DDS_DomainParticipantFactory *factory,
                                      struct PRESCondition *condition);
struct REDAWorker *DDS_Condition_get_workerI(DDS_Condition *self);
DDS_DomainParticipantFactory *DDS_Condition_get_participant_factoryI(DDS_Condition *self);
struct PRESCondition *DDS_Condition_get_presentation_conditionI(DDS_Condition *self);
DDS_Boolean DDS_Condition_is_index_conditionI(DDS_Condition *self);
// An asynchronous wait set lists the condition (false: it is being
// deleted) or no longer lists it.
DDS_Boolean DDS_Condition_add_async_attachmentI(DDS_Condition *self);
void DDS_Condition_remove_async_attachmentI(DDS_Condition *self);

struct REDAExclusiveArea *DDS_GuardCondition_get_exclusive_areaI(DDS_GuardCondition *self);

void DDS_StatusCondition_initialize(DDS_StatusCondition *self, struct DDS_EntityImpl *entity, void *core_object);
DDS_ReturnCode_t DDS_StatusCondition_set_enabled_statusesI(DDS_StatusCondition *self, DDS_StatusMask mask,
                                                           DDS_Boolean use_entity_changes);

DDS_CountingCondition *DDS_CountingCondition_newI(DDS_DomainParticipantFactory *factory);
DDS_Boolean DDS_CountingCondition_initialize(DDS_CountingCondition *self, DDS_DomainParticipantFactory *factory,
                                             void *user_object);
DDS_Boolean DDS_CountingCondition_finalize(DDS_CountingCondition *self);

DDS_WaitSet *DDS_WaitSet_newI(DDS_DomainParticipantFactory *factory, DDS_Long max_event_count,
                              const DDS_Duration_t *max_event_delay);
DDS_Boolean DDS_WaitSet_initializeI(DDS_WaitSet *self, DDS_DomainParticipantFactory *factory, DDS_Long max_event_count,
                                    const DDS_Duration_t *max_event_delay);
DDS_ReturnCode_t DDS_WaitSet_finalizeI(DDS_WaitSet *self, DDS_Boolean take_global_lock);
DDS_ReturnCode_t DDS_WaitSet_deleteI(DDS_WaitSet *self, DDS_Boolean take_global_lock);

}  // extern "C"

#endif
