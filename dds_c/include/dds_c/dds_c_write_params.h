/* Per-write parameters, acknowledgment records and the identity records
 * of coherent sets and virtual writers. */
#ifndef DDS_C_WRITE_PARAMS_H
#define DDS_C_WRITE_PARAMS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sample_info.h"

DDS_C_BEGIN_DECLS

struct PRESWriteParams;
struct PRESSampleInfo;
struct PRESSequenceOctet;
struct PRESOriginalWriterInfo;
struct ZUVNtpTime;

/* ---- Write parameters ---------------------------------------------------- */
typedef struct DDS_WriteParams_t {
    DDS_Boolean replace_automatic_values;
    DDS_SampleIdentity_t identity;
    DDS_SampleIdentity_t related_sample_identity;
    DDS_Time_t source_timestamp;
    DDS_Cookie_t cookie;
    DDS_InstanceHandle_t handle;
    DDS_Long priority;
    DDS_Boolean flush_on_write;
    /* Only bits 0 to 15 may be set. */
    DDS_SampleFlag flag;
    DDS_GUID_t source_guid;
    DDS_GUID_t related_source_guid;
    DDS_GUID_t related_reader_guid;
    /* Carried between a sample's information and the core unchanged. */
    DDS_GUID_t extra_guid;
    DDS_Long extra_value_1;
    DDS_Long extra_value_2;
} DDS_WriteParams_t;

#define DDS_WRITEPARAMS_DEFAULT_INITIALIZER                                                                   \
    {                                                                                                         \
        DDS_BOOLEAN_FALSE, DDS_SAMPLE_IDENTITY_UNKNOWN_INITIALIZER, DDS_SAMPLE_IDENTITY_UNKNOWN_INITIALIZER,  \
            DDS_TIME_INVALID_INITIALIZER, DDS_COOKIE_DEFAULT, DDS_HANDLE_NIL_NATIVE, 0, DDS_BOOLEAN_FALSE, 0, \
            DDS_GUID_INITIALIZER, DDS_GUID_INITIALIZER, DDS_GUID_INITIALIZER, DDS_GUID_INITIALIZER, 0, 0      \
    }

extern DDS_DLLEXPORT const DDS_WriteParams_t DDS_WRITEPARAMS_DEFAULT;

/* Key-hash protection mode of a writer whose instance handles are
 * protected. */
#define DDS_WRITEPARAMS_KEY_HASH_PROTECTED 2

DDS_DLLEXPORT void DDS_WriteParams_t_initialize(DDS_WriteParams_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_WriteParams_t_finalize(DDS_WriteParams_t *self);
/* Finalizes the cookie, then initializes. */
DDS_DLLEXPORT void DDS_WriteParams_reset(DDS_WriteParams_t *self);
DDS_DLLEXPORT DDS_WriteParams_t *DDS_WriteParams_t_copy(DDS_WriteParams_t *self, const DDS_WriteParams_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_WriteParams_equals(const DDS_WriteParams_t *left, const DDS_WriteParams_t *right);
/* Checks the flag bits, the related identity, the handle against the
 * writer (XCDR2 or not; protection mode 2 protected) and the timestamp. */
DDS_DLLEXPORT DDS_Boolean DDS_WriteParams_is_consistent(const DDS_WriteParams_t *self, DDS_Boolean writer_uses_xcdr2,
                                                        DDS_Long key_hash_protection_mode);
/* Fills the core's write parameters; time_storage and cookie_storage
 * must live as long as the core record. */
DDS_DLLEXPORT void DDS_WriteParams_to_presentation_params(const DDS_WriteParams_t *self, struct PRESWriteParams *core,
                                                          struct ZUVNtpTime *time_storage,
                                                          struct PRESSequenceOctet *cookie_storage);
/* After the core write: takes the identity the core used when
 * replace_automatic_values is set. */
DDS_DLLEXPORT void DDS_WriteParams_resolve_auto(DDS_WriteParams_t *self, const struct PRESWriteParams *core);
DDS_DLLEXPORT void DDS_WriteParams_from_sample_info(DDS_WriteParams_t *self, const DDS_SampleInfo *info);
DDS_DLLEXPORT void DDS_WriteParams_to_pres_sample_info(const DDS_WriteParams_t *self, struct PRESSampleInfo *info);

/* ---- Acknowledgment --------------------------------------------------------- */
typedef struct DDS_AcknowledgmentInfo {
    DDS_InstanceHandle_t subscription_handle;
    DDS_SampleIdentity_t sample_identity;
    DDS_Cookie_t cookie;
    DDS_Boolean valid_response_data;
    DDS_AckResponseData_t response_data;
} DDS_AcknowledgmentInfo;

#define DDS_ACKNOWLEDGMENT_INFO_DEFAULT_INITIALIZER                                                            \
    {                                                                                                          \
        DDS_HANDLE_NIL_NATIVE, DDS_SAMPLE_IDENTITY_UNKNOWN_INITIALIZER, DDS_COOKIE_DEFAULT, DDS_BOOLEAN_FALSE, \
            DDS_ACK_RESPONSE_DATA_DEFAULT                                                                      \
    }

DDS_DLLEXPORT void DDS_AcknowledgmentInfo_initialize(DDS_AcknowledgmentInfo *self);
DDS_DLLEXPORT void DDS_AcknowledgmentInfo_finalize(DDS_AcknowledgmentInfo *self);
DDS_DLLEXPORT DDS_AcknowledgmentInfo *DDS_AcknowledgmentInfo_copy(DDS_AcknowledgmentInfo *self,
                                                                  const DDS_AcknowledgmentInfo *src);
DDS_DLLEXPORT DDS_Boolean DDS_AcknowledgmentInfo_equals(const DDS_AcknowledgmentInfo *left,
                                                        const DDS_AcknowledgmentInfo *right);

/* ---- Coherent sets and virtual writers ------------------------------------- */
/* DDS_CoherentSetInfo is declared with the sample information. */
#define DDS_COHERENTSETINFO_DEFAULT_INITIALIZER \
    { DDS_GUID_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, 0 }

extern DDS_DLLEXPORT const DDS_CoherentSetInfo DDS_COHERENTSETINFO_DEFAULT;

DDS_DLLEXPORT void DDS_CoherentSetInfo_copy(DDS_CoherentSetInfo *self, const DDS_CoherentSetInfo *src);
DDS_DLLEXPORT DDS_Boolean DDS_CoherentSetInfo_equals(const DDS_CoherentSetInfo *left, const DDS_CoherentSetInfo *right);

typedef struct DDS_VirtualWriterInfo {
    DDS_GUID_t virtual_guid;
    DDS_SequenceNumber_t virtual_sequence_number;
} DDS_VirtualWriterInfo;

DDS_DLLEXPORT void DDS_VirtualWriterInfo_copy(DDS_VirtualWriterInfo *self, const DDS_VirtualWriterInfo *src);
DDS_DLLEXPORT void DDS_VirtualWriterInfo_fromWriterHistoryOriginalWriterInfo(DDS_VirtualWriterInfo *self,
                                                                             const struct PRESOriginalWriterInfo *info);

DDS_SEQUENCE_DECLARE(DDS_VirtualWriterInfoSeq, DDS_VirtualWriterInfo);

DDS_C_END_DECLS

#endif
