/* Query conditions: read conditions whose samples must also pass an
 * expression of the built-in SQL filter's grammar, with numbered
 * parameters (%0 .. %99) that can be replaced after creation.  A query
 * condition is a read condition: delete it, list it and read its masks
 * with the read-condition operations. */
#ifndef DDS_C_QUERY_CONDITION_H
#define DDS_C_QUERY_CONDITION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_read_condition.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

typedef struct DDS_ReadConditionImpl DDS_QueryCondition;

/* The creation arguments as one record. */
typedef struct DDS_QueryConditionParams {
    DDS_ReadConditionParams read_condition_params;
    char *query_expression;
    DDS_StringSeq query_parameters;
} DDS_QueryConditionParams;
#define DDS_QUERYCONDITIONPARAMS_DEFAULT \
    { DDS_READCONDITIONPARAMS_DEFAULT, NULL, DDS_SEQUENCE_INITIALIZER }

/* At most 100 parameters, none of them null.  Null when the expression
 * does not compile against the reader's type. */
DDS_DLLEXPORT DDS_QueryCondition *DDS_DataReader_create_querycondition(
    DDS_DataReader *self, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
    DDS_InstanceStateMask instance_states, const char *query_expression, const DDS_StringSeq *query_parameters);
DDS_DLLEXPORT DDS_QueryCondition *DDS_DataReader_create_querycondition_w_params(DDS_DataReader *self,
                                                                                const DDS_QueryConditionParams *params);

/* The condition's own string (not a copy). */
DDS_DLLEXPORT const char *DDS_QueryCondition_get_query_expression(DDS_QueryCondition *self);
/* An owning sequence grows to the parameters; a lent one must have room
 * for them, and strings large enough (DDS_RETCODE_OUT_OF_RESOURCES). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QueryCondition_get_query_parameters(DDS_QueryCondition *self,
                                                                       DDS_StringSeq *query_parameters);
DDS_DLLEXPORT DDS_Long DDS_QueryCondition_get_query_parameters_length(DDS_QueryCondition *self);
/* Recompiles with the new parameters; a failure keeps the old ones. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QueryCondition_set_query_parameters(DDS_QueryCondition *self,
                                                                       const DDS_StringSeq *query_parameters);

DDS_DLLEXPORT DDS_Boolean DDS_QueryConditionParams_initialize(DDS_QueryConditionParams *self);
DDS_DLLEXPORT DDS_Boolean DDS_QueryConditionParams_copy(DDS_QueryConditionParams *self,
                                                        const DDS_QueryConditionParams *src);
DDS_DLLEXPORT void DDS_QueryConditionParams_finalize(DDS_QueryConditionParams *self);

DDS_C_END_DECLS

#endif
