/* The information that accompanies a received sample.  This record holds
 * the members that write parameters and the reader's sample queue carry
 * between a sample and the core. */
#ifndef dds_c_sample_info_h
#define dds_c_sample_info_h

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

typedef DDS_Long DDS_SampleFlag;

typedef struct DDS_SampleInfo {
    DDS_Time_t source_timestamp;
    DDS_InstanceHandle_t instance_handle;
    /* The sample's identity: its writer and sequence number. */
    DDS_GUID_t original_publication_virtual_guid;
    DDS_SequenceNumber_t original_publication_virtual_sequence_number;
    /* The identity of the sample this one relates to. */
    DDS_GUID_t related_original_publication_virtual_guid;
    DDS_SequenceNumber_t related_original_publication_virtual_sequence_number;
    DDS_SampleFlag flag;
    DDS_GUID_t source_guid;
    DDS_GUID_t related_source_guid;
    DDS_GUID_t related_subscription_guid;
    DDS_GUID_t topic_query_guid;
    DDS_Long sample_info_value_1;
    DDS_Long sample_info_value_2;
} DDS_SampleInfo;

/* Invalid source timestamp, nil handle, unknown identities, zero GUIDs. */
extern DDS_DLLEXPORT const DDS_SampleInfo DDS_SAMPLEINFO_DEFAULT;

DDS_DLLEXPORT void DDS_SampleInfo_get_sample_identity(const DDS_SampleInfo *self,
                                                      DDS_SampleIdentity_t *identity);
DDS_DLLEXPORT void DDS_SampleInfo_get_related_sample_identity(const DDS_SampleInfo *self,
                                                              DDS_SampleIdentity_t *identity);

/* New slots hold DDS_SAMPLEINFO_DEFAULT. */
DDS_SEQUENCE_DECLARE(DDS_SampleInfoSeq, DDS_SampleInfo);

DDS_C_END_DECLS

#endif
