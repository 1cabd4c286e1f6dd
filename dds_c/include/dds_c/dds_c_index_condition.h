/* Reader indexes and index conditions.  An index orders the samples'
 * information with a compare function; an index condition selects the
 * samples whose information the index orders equal to a key, within its
 * state masks.  Three orderings over the related-sample fields that
 * writers set through their write parameters are ready-made. */
#ifndef DDS_C_INDEX_CONDITION_H
#define DDS_C_INDEX_CONDITION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_read_condition.h"
#include "dds_c/dds_c_sample_info.h"

DDS_C_BEGIN_DECLS

typedef struct DDS_ReadConditionImpl DDS_IndexCondition;

/* Below, at or above 0 as left orders before, with or after right. */
typedef int (*DDS_IndexCompareFunction)(const DDS_SampleInfo *left, const DDS_SampleInfo *right);

/* The reader must be enabled (DDS_RETCODE_NOT_ENABLED); a name the reader
 * already has gives DDS_RETCODE_ERROR. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_create_index(DDS_DataReader *self, const char *index_name,
                                                           DDS_IndexCompareFunction compare);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_create_correlation_index(DDS_DataReader *self, const char *index_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_create_related_sample_identity_index(DDS_DataReader *self,
                                                                                   const char *index_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_create_related_source_guid_index(DDS_DataReader *self,
                                                                               const char *index_name);
/* DDS_RETCODE_ERROR when there is no such index or a condition uses it. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_delete_index(DDS_DataReader *self, const char *index_name);

/* The key is copied.  Delete the condition with
 * DDS_DataReader_delete_readcondition. */
DDS_DLLEXPORT DDS_IndexCondition *DDS_DataReader_create_indexcondition(
    DDS_DataReader *self, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
    DDS_InstanceStateMask instance_states, const char *index_name, const DDS_SampleInfo *key);

/* By the related sample identity's sequence number alone. */
DDS_DLLEXPORT int DDS_DataReader_correlation_index_compare(const DDS_SampleInfo *left, const DDS_SampleInfo *right);
/* By the related sample identity's writer GUID, then its sequence number. */
DDS_DLLEXPORT int DDS_DataReader_related_sample_identity_index_compare(const DDS_SampleInfo *left,
                                                                       const DDS_SampleInfo *right);
/* By the related source GUID. */
DDS_DLLEXPORT int DDS_DataReader_related_source_guid_index_compare(const DDS_SampleInfo *left,
                                                                   const DDS_SampleInfo *right);

DDS_C_END_DECLS

#endif
