// The read-condition record and its internal operations.
//
// The record is the user object of its core read condition: the core
// reserves it (with the application's user object after it), zero-filled,
// when the reader creates the condition, and frees it after calling
// DDS_ReadCondition_finalizeI when the condition is destroyed (by the
// reader's deletion of it, or with the reader).
#ifndef DDS_C_SUBSCRIPTION_READ_CONDITION_IMPL_H
#define DDS_C_SUBSCRIPTION_READ_CONDITION_IMPL_H

#include "infrastructure/endpoint_access.h"
#include "dds_c/dds_c_index_condition.h"
#include "dds_c/dds_c_query_condition.h"
#include "dds_c/dds_c_read_condition.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/condition_impl.h"

struct PRESCondition;
struct PRESPsReader;
struct REDAWorker;

struct DDS_ReadConditionImpl {
    // First: a read condition is its condition.
    struct DDS_ConditionImpl as_condition;
    DDS_DataReader *datareader;
    // An internal reader's conditions tell the application nothing.
    DDS_Boolean is_vendor_specific;
};

extern "C" {

// The creation body: masks as the application gives them.
DDS_ReadCondition *DDS_ReadCondition_createI(DDS_DataReader *reader, DDS_SampleStateMask sample_states,
                                             DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states,
                                             DDS_StreamKindMask stream_kinds);
// Fills the record the core reserved for condition.
DDS_Boolean DDS_ReadCondition_initializeI(DDS_ReadCondition *self, DDS_DomainParticipantFactory *factory,
                                          DDS_DataReader *reader, struct PRESCondition *condition, void *user_object);
// Destroys the core condition (which finalizes the record).
DDS_ReturnCode_t DDS_ReadCondition_deleteI(DDS_ReadCondition *self);
// The core's finalize hook of read-condition records (service slot 4).
void DDS_ReadCondition_finalizeI(void *finalize_listener, void *condition, struct REDAWorker *worker);
DDS_ReturnCode_t DDS_ReadCondition_getAllReadConditionsI(struct DDS_ReadConditionSeq *sequence, DDS_DataReader *reader);
struct PRESCondition *DDS_ReadCondition_get_presentation_read_conditionI(DDS_ReadCondition *self);

// The creation bodies: masks as the application gives them.
DDS_QueryCondition *DDS_QueryCondition_createI(DDS_DataReader *reader, DDS_SampleStateMask sample_states,
                                               DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states,
                                               DDS_StreamKindMask stream_kinds, const char *query_expression,
                                               const DDS_StringSeq *query_parameters);
DDS_IndexCondition *DDS_IndexCondition_createI(DDS_DataReader *reader, const char *index_name,
                                               DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
                                               DDS_InstanceStateMask instance_states, const DDS_SampleInfo *key);
// Deletes an index condition's core condition (which finalizes the record).
DDS_ReturnCode_t DDS_IndexCondition_deleteI(DDS_IndexCondition *self);
DDS_Boolean DDS_QueryCondition_initializeI(DDS_QueryCondition *self, DDS_DomainParticipantFactory *factory,
                                           DDS_DataReader *reader, struct PRESCondition *condition, void *user_object);
DDS_Boolean DDS_IndexCondition_initializeI(DDS_IndexCondition *self, DDS_DomainParticipantFactory *factory,
                                           DDS_DataReader *reader, struct PRESCondition *condition, void *user_object);

}  // extern "C"

// The frame of the reader's condition and index operations: the reader
// and the activity pushed on scope, then the participant's legality check
// (logged when it fails).
bool DDS_DataReader_enter_condition_frameI(DDS_DataReader *self, qolv::ActivityScope *scope,
                                           const struct ZUVLogMessageTemplate *activity, const char *method);
// The participant's user-object settings a kind of condition uses.
using DDS_ConditionUserObjectMember = DDS_UserObjectSettings DDS_UserObjectQosPolicy::*;
// The record of the reader's new core condition, set up; when its base
// cannot be initialized the core condition is deleted and the result is
// null.
DDS_ReadCondition *DDS_ReadCondition_adoptI(DDS_DataReader *reader, DDS_DomainParticipantFactory *factory,
                                            struct PRESCondition *core, DDS_ConditionUserObjectMember settings,
                                            const char *method);
// The four masks in the core's form: "any" becomes every bit, anything
// else keeps the kind's bits.
struct DDS_CoreConditionMasks {
    uint32_t sample_states;
    uint32_t view_states;
    uint32_t instance_states;
    uint32_t stream_kinds;
};
DDS_CoreConditionMasks DDS_ReadCondition_core_masksI(const DDS_ReadConditionParams &params);
// Deletes the condition through the core operation of its kind, after
// the reader, factory and worker checks (logged under method).
using DDS_CoreConditionDelete = int (*)(struct PRESPsReader *, struct PRESCondition *, struct REDAWorker *);
extern "C" DDS_ReturnCode_t DDS_ReadCondition_delete_through_coreI(DDS_ReadCondition *self,
                                                                   DDS_CoreConditionDelete coreDelete,
                                                                   const char *method);
// The participant factory and its worker of the reader (logged when
// either is missing).
bool DDS_ReadCondition_factory_and_workerI(DDS_DataReader *reader, const char *method,
                                           DDS_DomainParticipantFactory **factory, struct REDAWorker **worker);

#endif
