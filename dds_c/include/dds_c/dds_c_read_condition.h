/* Read conditions: a reader's samples selected by sample, view and
 * instance state (and stream kind).  A read condition triggers while its
 * reader holds a sample it selects; attach it to a wait set through
 * DDS_ReadCondition_as_condition, or pass it to the reader's
 * read_w_condition and take_w_condition operations. */
#ifndef DDS_C_READ_CONDITION_H
#define DDS_C_READ_CONDITION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

/* Stream kinds: two bits the engine passes through. */
typedef DDS_UnsignedLong DDS_StreamKindMask;
#define DDS_ANY_STREAM ((DDS_StreamKindMask)0xffffu)

typedef struct DDS_ReadConditionParams {
    DDS_SampleStateMask sample_states;
    DDS_ViewStateMask view_states;
    DDS_InstanceStateMask instance_states;
    DDS_StreamKindMask stream_kinds;
} DDS_ReadConditionParams;
#define DDS_READCONDITIONPARAMS_DEFAULT \
    { DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE, DDS_ANY_STREAM }

typedef DDS_ReadCondition *DDS_ReadConditionPtr;
DDS_SEQUENCE_DECLARE(DDS_ReadConditionSeq, DDS_ReadConditionPtr);

/* A mask equal to its "any" constant selects every state; any other value
 * is cut to the kind's bits.  The reader need not be enabled.  Null on
 * failure. */
DDS_DLLEXPORT DDS_ReadCondition *DDS_DataReader_create_readcondition(DDS_DataReader *self,
                                                                     DDS_SampleStateMask sample_states,
                                                                     DDS_ViewStateMask view_states,
                                                                     DDS_InstanceStateMask instance_states);
DDS_DLLEXPORT DDS_ReadCondition *DDS_DataReader_create_readcondition_w_params(DDS_DataReader *self,
                                                                              const DDS_ReadConditionParams *params);
/* DDS_RETCODE_PRECONDITION_NOT_MET (and the condition stays) for a
 * condition of another reader. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_delete_readcondition(DDS_DataReader *self, DDS_ReadCondition *condition);
/* The reader's conditions in creation order.  An owned sequence grows as
 * needed; a loaned one that is too short keeps what fits and gives
 * DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_all_read_conditions(DDS_DataReader *self,
                                                                      struct DDS_ReadConditionSeq *read_conditions);

DDS_DLLEXPORT DDS_Condition *DDS_ReadCondition_as_condition(DDS_ReadCondition *self);
DDS_DLLEXPORT DDS_DataReader *DDS_ReadCondition_get_datareader(DDS_ReadCondition *self);
/* The masks as the condition keeps them: 0xffff for "any". */
DDS_DLLEXPORT DDS_SampleStateMask DDS_ReadCondition_get_sample_state_mask(DDS_ReadCondition *self);
DDS_DLLEXPORT DDS_ViewStateMask DDS_ReadCondition_get_view_state_mask(DDS_ReadCondition *self);
DDS_DLLEXPORT DDS_InstanceStateMask DDS_ReadCondition_get_instance_state_mask(DDS_ReadCondition *self);
DDS_DLLEXPORT DDS_StreamKindMask DDS_ReadCondition_get_stream_kind_mask(DDS_ReadCondition *self);

DDS_C_END_DECLS

#endif
