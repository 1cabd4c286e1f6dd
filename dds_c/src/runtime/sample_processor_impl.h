// The records of the sample processor and the reader state it keeps for
// each attached reader.
#ifndef DDS_C_RUNTIME_SAMPLE_PROCESSOR_IMPL_H
#define DDS_C_RUNTIME_SAMPLE_PROCESSOR_IMPL_H

#include "dds_c/dds_c_async_waitset.h"
#include "dds_c/dds_c_read_condition.h"
#include "runtime/async_waitset_impl.h"

struct DDS_SampleProcessor {
    DDS_AsyncWaitSet *aws;
    // Set when the processor made (and so stops and deletes) the wait set.
    DDS_Long owns_aws;
    DDS_SampleProcessorListener listener;
};

// The request argument of an attach.
typedef struct DDS_SPAttachReaderTaskParams {
    DDS_DataReader *reader;
    DDS_SampleHandler handler;
} DDS_SPAttachReaderTaskParams;

// One take on loan, handed out sample by sample.
typedef struct DDS_SampleProcessorLoanInfo {
    void **samples;
    DDS_SampleInfoSeq infos;
    DDS_Long count;
    DDS_Long next;
    DDS_Long in_progress;
} DDS_SampleProcessorLoanInfo;

// Installed on its read condition: the condition handler comes first.
typedef struct DDS_SampleProcessorReaderState {
    struct DDS_ConditionHandler condition_handler;
    DDS_DataReader *reader;
    DDS_ReadCondition *read_condition;
    DDS_SampleHandler handler;
    struct REDAFastBufferPool *loan_pool;
    DDS_SampleProcessorLoanInfo *current;
    DDS_AsyncWaitSetGlobals *globals;
    DDS_DomainParticipantFactory *participant_factory;
} DDS_SampleProcessorReaderState;

extern "C" {

DDS_SampleProcessorReaderState *DDS_SampleProcessorReaderState_new(DDS_DataReader *reader,
                                                                   const DDS_SampleHandler *handler);
DDS_ReturnCode_t DDS_SampleProcessorReaderState_finalize(DDS_SampleProcessorReaderState *self);
DDS_ReturnCode_t DDS_SampleProcessorReaderState_delete(DDS_SampleProcessorReaderState *self);
DDS_ReadCondition *DDS_SampleProcessorReaderState_getCondition(DDS_SampleProcessorReaderState *self);
// The reader state of a sample processor's condition, else null.
DDS_SampleProcessorReaderState *DDS_SampleProcessorReaderState_fromCondition(DDS_Condition *condition);
void DDS_SampleProcessorReaderState_onConditionTriggered(void *handler_data, DDS_Condition *condition);

DDS_Boolean DDS_SampleProcessor_initialize(DDS_SampleProcessor *self, const DDS_AsyncWaitSetProperty_t *aws_property,
                                           DDS_AsyncWaitSet *aws, const DDS_SampleProcessorListener *listener);
DDS_ReturnCode_t DDS_SampleProcessor_finalize(DDS_SampleProcessor *self);
DDS_SampleProcessorReaderState *DDS_SampleProcessor_lookUpState(DDS_SampleProcessor *self, DDS_DataReader *reader);
DDS_Long DDS_SampleProcessorTask_attachReader(void *task_data, DDS_AWSTaskInfo *task);
DDS_Long DDS_SampleProcessorTask_detachReader(void *task_data, DDS_AWSTaskInfo *task);

}  // extern "C"

#endif
