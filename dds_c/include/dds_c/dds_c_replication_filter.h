/* The replication filter ("DDSSyncFilter"): the content filter that a
 * reader of replicated (virtual) writers uses to skip samples it already
 * has.  Its whole configuration travels in the filter expression, as the
 * Base64 text of a CDR-serialized DDS_Filter_ReplicationFilter; the
 * encode and decode operations below build and read that text.
 *
 * The four configuration types are ordinary generated types (type code,
 * sample operations, CDR, sequence) without keys. */
#ifndef DDS_C_REPLICATION_FILTER_H
#define DDS_C_REPLICATION_FILTER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_content_filter.h"
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_sqlfilter.h"

DDS_C_BEGIN_DECLS

struct DDS_DomainParticipantQos;
struct REDAWorker;

/* "DDS::Filter::Guid" */
typedef struct DDS_Filter_Guid {
    DDS_Octet value[16];
} DDS_Filter_Guid;

/* "DDS::Filter::SeqNumber": ordered by high (signed), then low
 * (unsigned). */
typedef struct DDS_Filter_SeqNumber {
    DDS_Long high;
    DDS_UnsignedLong low;
} DDS_Filter_SeqNumber;

/* "DDS::Filter::SourceComponent": one replicated source, the writer
 * selected to provide it (or unknown) and the last virtual sequence
 * number already delivered from it. */
typedef struct DDS_Filter_SourceComponent {
    DDS_Filter_Guid source_virtual_guid;
    DDS_Filter_Guid selected_remote_provider;
    DDS_Filter_SeqNumber last_published_virtual_sn;
} DDS_Filter_SourceComponent;

DDS_SEQUENCE_DECLARE(DDS_Filter_GuidSeq, DDS_Filter_Guid);
DDS_SEQUENCE_DECLARE(DDS_Filter_SeqNumberSeq, DDS_Filter_SeqNumber);
DDS_SEQUENCE_DECLARE(DDS_Filter_SourceComponentSeq, DDS_Filter_SourceComponent);

/* "DDS::Filter::ReplicationFilter": an SQL condition applied on top (empty:
 * none), the owner's GUID (samples from it never pass) and the sources. */
typedef struct DDS_Filter_ReplicationFilter {
    char *user_filter;
    DDS_Filter_Guid self_guid;
    struct DDS_Filter_SourceComponentSeq source_components;
} DDS_Filter_ReplicationFilter;

DDS_SEQUENCE_DECLARE(DDS_Filter_ReplicationFilterSeq, DDS_Filter_ReplicationFilter);

extern DDS_DLLEXPORT const char *DDS_Filter_GuidTYPENAME;
extern DDS_DLLEXPORT const char *DDS_Filter_SeqNumberTYPENAME;
extern DDS_DLLEXPORT const char *DDS_Filter_SourceComponentTYPENAME;
extern DDS_DLLEXPORT const char *DDS_Filter_ReplicationFilterTYPENAME;

DDS_GENERATED_TYPE_DECLARE_ALL(DDS_Filter_Guid);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_Filter_SeqNumber);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_Filter_SourceComponent);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_Filter_ReplicationFilter);

/* ---- The filter ------------------------------------------------------------ */

/* Registered in every participant under DDS_SYNCFILTER_NAME
 * ("DDSSyncFilter"). */

/* One per participant: its operation table (filter data: the record
 * itself) and the SQL settings used for user_filter. */
typedef struct DDS_SyncFilter {
    DDS_ContentFilter filter;
    DDS_SqlFilterGeneratorQos generator_qos;
} DDS_SyncFilter;

/* The filter's operation table (reader side only); filter data null. */
extern DDS_DLLEXPORT const DDS_ContentFilter SYNC_FILTER_DEFAULT;
/* The table's earlier name. */
#define DDS_SYNC_FILTER_DEFAULT SYNC_FILTER_DEFAULT

/* The SQL settings a participant's filters compile with: the SQL filter's
 * defaults, adjusted by the participant's properties
 * ("dds.content_filter.sql.deserialized_sample.min_buffer_size" and
 * ".trim_to_size", "dds.sample_assignability.accept_unknown_union_discriminator").
 * qos null: the participant's current QoS.  False when a property cannot
 * be read. */
DDS_Boolean DDS_DomainParticipant_initializeSqlGeneratorQos(DDS_SqlFilterGeneratorQos *self,
                                                            DDS_DomainParticipant *participant,
                                                            const struct DDS_DomainParticipantQos *qos,
                                                            struct REDAWorker *worker);

/* The expression for a filter: a new Base64 string (DDS_String_free), or
 * null. */
DDS_DLLEXPORT char *DDS_SyncFilter_encodeReplicationFilter(const DDS_Filter_ReplicationFilter *filter);
/* Reads an expression into an initialized destination. */
DDS_DLLEXPORT DDS_Boolean DDS_SyncFilter_decodeReplicationFilter(DDS_Filter_ReplicationFilter *destination,
                                                                 const char *expression);

DDS_DLLEXPORT DDS_SyncFilter *DDS_SyncFilter_new(DDS_DomainParticipant *participant,
                                                 const struct DDS_DomainParticipantQos *qos, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_SyncFilter_delete(DDS_SyncFilter *self);
DDS_DLLEXPORT DDS_Boolean DDS_SyncFilter_initialize(DDS_SyncFilter *self, DDS_DomainParticipant *participant,
                                                    const struct DDS_DomainParticipantQos *qos,
                                                    struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_SyncFilter_finalize(DDS_SyncFilter *self, void *compile_data);

/* The content-filter operations.  A recompile keeps old_compile_data when
 * the new expression fails and releases it once the new one compiled. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SyncFilter_compile(void *filter_data, void **new_compile_data,
                                                      const char *expression, const struct DDS_StringSeq *parameters,
                                                      const DDS_TypeCode *type_code, const char *type_class_name,
                                                      void *old_compile_data);
DDS_DLLEXPORT DDS_Boolean DDS_SyncFilter_evaluate(void *filter_data, void *compile_data, const void *sample,
                                                  const struct DDS_FilterSampleInfo *meta_data);
DDS_DLLEXPORT DDS_Boolean DDS_SyncFilter_evaluateOnSerialized(void *filter_data, void *compile_data,
                                                              const void *serialized_sample,
                                                              const struct DDS_FilterSampleInfo *meta_data);
DDS_DLLEXPORT void DDS_SyncFilter_filterFinalize(void *filter_data, void *compile_data);
DDS_DLLEXPORT DDS_Long DDS_SyncFilter_query(void *filter_data, void *compile_data, DDS_Long unused);

DDS_C_END_DECLS

#endif
