/* The information that accompanies a received sample, and the sample,
 * view and instance states with their masks.
 *
 * The record has the layout of the core's sample information: a read
 * hands the application the core's records as they are (on loan) or
 * copies them member by member. */
#ifndef DDS_C_SAMPLE_INFO_H
#define DDS_C_SAMPLE_INFO_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct PRESSampleInfo;

/* ---- States ------------------------------------------------------------ */

/* Whether the reader has already read a sample. */
typedef enum DDS_SampleStateKind {
    DDS_READ_SAMPLE_STATE = 0x0001 << 0,
    DDS_NOT_READ_SAMPLE_STATE = 0x0001 << 1
} DDS_SampleStateKind;
typedef DDS_UnsignedLong DDS_SampleStateMask;
#define DDS_ANY_SAMPLE_STATE ((DDS_SampleStateMask)0xffffu)

/* Whether the reader has seen the instance before (since it last became
 * alive). */
typedef enum DDS_ViewStateKind {
    DDS_NEW_VIEW_STATE = 0x0001 << 0,
    DDS_NOT_NEW_VIEW_STATE = 0x0001 << 1
} DDS_ViewStateKind;
typedef DDS_UnsignedLong DDS_ViewStateMask;
#define DDS_ANY_VIEW_STATE ((DDS_ViewStateMask)0xffffu)

/* Whether the instance has live writers, was disposed, or has no writers
 * left. */
typedef enum DDS_InstanceStateKind {
    DDS_ALIVE_INSTANCE_STATE = 0x0001 << 0,
    DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE = 0x0001 << 1,
    DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE = 0x0001 << 2
} DDS_InstanceStateKind;
typedef DDS_UnsignedLong DDS_InstanceStateMask;
#define DDS_NOT_ALIVE_INSTANCE_STATE ((DDS_InstanceStateMask)0x6u)
#define DDS_ANY_INSTANCE_STATE       ((DDS_InstanceStateMask)0xffffu)

/* The states as the core reports them (the same numbers); an unknown
 * value is logged and gives 0xffff. */
DDS_DLLEXPORT DDS_SampleStateKind DDS_SampleStateKind_from_presentation_state(DDS_Long state);
DDS_DLLEXPORT DDS_ViewStateKind DDS_ViewStateKind_from_presentation_state(DDS_Long state);
DDS_DLLEXPORT DDS_InstanceStateKind DDS_InstanceStateKind_from_presentation_state(DDS_Long state);

/* ---- Sample information ------------------------------------------------ */

/* Sample flag bits, as the write parameters carry them. */
typedef DDS_Long DDS_SampleFlag;

/* A coherent set: the writer group's GUID, the writer's sequence number
 * that opened the set, the group's set number, and a value (in sample
 * information, 1 when the set arrived incomplete). */
typedef struct DDS_CoherentSetInfo {
    DDS_GUID_t guid;
    DDS_SequenceNumber_t sequence_number_1;
    DDS_SequenceNumber_t sequence_number_2;
    DDS_UnsignedLong value;
} DDS_CoherentSetInfo;

/* The core's own per-sample values: the write parameters' extra values
 * and priority, the encapsulation of the serialized sample (0xffff:
 * none), and the sample's coherent set (all zero when it belongs to
 * none). */
typedef struct DDS_SampleInfoCoreExtension {
    DDS_Long extra_value_1;
    DDS_Long extra_value_2;
    DDS_Long priority;
    DDS_UnsignedShort encapsulation_id;
    DDS_UnsignedShort reserved;
    DDS_CoherentSetInfo coherent_set;
} DDS_SampleInfoCoreExtension;

typedef struct DDS_SampleInfo {
    DDS_SampleStateKind sample_state;
    DDS_ViewStateKind view_state;
    DDS_InstanceStateKind instance_state;
    DDS_Time_t source_timestamp;
    DDS_InstanceHandle_t instance_handle;
    /* The writer that sent the sample. */
    DDS_InstanceHandle_t publication_handle;
    DDS_Long disposed_generation_count;
    DDS_Long no_writers_generation_count;
    DDS_Long sample_rank;
    DDS_Long generation_rank;
    DDS_Long absolute_generation_rank;
    /* FALSE: a dispose or unregister without data to use. */
    DDS_Boolean valid_data;
    /* Filled and read by the core: the reception time, the writer's and
     * the reader's sequence numbers, the original (virtual) writer. */
    DDS_Time_t core_timestamp;
    DDS_SequenceNumber_t core_sequence_number_1;
    DDS_SequenceNumber_t core_sequence_number_2;
    DDS_GUID_t core_guid;
    DDS_SequenceNumber_t core_guid_sequence_number;
    /* The sample's identity and the identity of the sample it relates to. */
    DDS_GUID_t sample_identity_guid;
    DDS_SequenceNumber_t sample_identity_sequence_number;
    DDS_GUID_t related_identity_guid;
    DDS_SequenceNumber_t related_identity_sequence_number;
    /* The writer's write parameters of the same names. */
    DDS_SampleFlag flag;
    DDS_GUID_t source_guid;
    DDS_GUID_t related_source_guid;
    DDS_GUID_t related_reader_guid;
    /* The topic query the sample answers; zero for none. */
    DDS_GUID_t topic_query_guid;
    DDS_SampleInfoCoreExtension core_extension;
} DDS_SampleInfo;

#define DDS_SAMPLEINFO_DEFAULT_INITIALIZER                                                                          \
    {                                                                                                               \
        (DDS_SampleStateKind)0, (DDS_ViewStateKind)0, (DDS_InstanceStateKind)0, DDS_TIME_INVALID_INITIALIZER,       \
            DDS_HANDLE_NIL_NATIVE, DDS_HANDLE_NIL_NATIVE, 0, 0, 0, 0, 0, DDS_BOOLEAN_FALSE,                         \
            DDS_TIME_INVALID_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER,                                  \
            DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, DDS_GUID_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, \
            DDS_GUID_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, DDS_GUID_INITIALIZER,                    \
            DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, 0, DDS_GUID_INITIALIZER, DDS_GUID_INITIALIZER,                 \
            DDS_GUID_INITIALIZER, DDS_GUID_INITIALIZER, {                                                           \
            0, 0, 0, 0xffffu, 0, { DDS_GUID_INITIALIZER, {0, 0}, {0, 0}, 0 }                                        \
        }                                                                                                           \
    }

/* States 0, invalid times, nil handles, unknown sequence numbers, zero
 * GUIDs, no encapsulation. */
extern DDS_DLLEXPORT const DDS_SampleInfo DDS_SAMPLEINFO_DEFAULT;

/* Copies DDS_SAMPLEINFO_DEFAULT; FALSE for a null record. */
DDS_DLLEXPORT DDS_Boolean DDS_SampleInfo_initialize(DDS_SampleInfo *self);
/* The record owns nothing; null is accepted. */
DDS_DLLEXPORT void DDS_SampleInfo_finalize(DDS_SampleInfo *self);
/* FALSE when either record is null. */
DDS_DLLEXPORT DDS_Boolean DDS_SampleInfo_copy(DDS_SampleInfo *self, const DDS_SampleInfo *src);
DDS_DLLEXPORT void DDS_SampleInfo_get_sample_identity(const DDS_SampleInfo *self, DDS_SampleIdentity_t *identity);
DDS_DLLEXPORT void DDS_SampleInfo_get_related_sample_identity(const DDS_SampleInfo *self,
                                                              DDS_SampleIdentity_t *identity);

/* The core's record seen as this one (the layouts are the same) and the
 * member-wise copy from it. */
DDS_DLLEXPORT const DDS_SampleInfo *DDS_SampleInfo_from_presentation_sample_infoI(const struct PRESSampleInfo *info);
DDS_DLLEXPORT void DDS_SampleInfo_copy_from_presentation_sample_infoI(DDS_SampleInfo *self,
                                                                      const struct PRESSampleInfo *info);

/* New slots hold DDS_SAMPLEINFO_DEFAULT.  A sequence that a read lent
 * records the reader and the lent sample array in its read tokens. */
DDS_SEQUENCE_DECLARE(DDS_SampleInfoSeq, DDS_SampleInfo);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_SampleInfoSeq);

DDS_C_END_DECLS

#endif
