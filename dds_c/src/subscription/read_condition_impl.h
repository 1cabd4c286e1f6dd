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
#include "dds_c/dds_c_read_condition.h"
#include "infrastructure/condition_impl.h"

struct PRESCondition;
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

}  // extern "C"

#endif
