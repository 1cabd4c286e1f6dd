/* Topic queries: a reader asks the matching writers of its domain for the
 * samples they already keep, selected by a filter expression, once (a
 * history snapshot) or also for the samples they write later (continuous)
 * until the query is deleted.  A query travels as a service request
 * (service id DDS_TOPIC_QUERY_SERVICE_REQUEST_ID, instance id the query's
 * GUID, body the CDR of a DDS_TopicQueryData) on the participant's
 * service-request channel; a writer whose topic_query_dispatch policy is
 * enabled answers it to that reader alone, each answer carrying the
 * query's GUID in the sample information's topic_query_guid. */
#ifndef DDS_C_TOPIC_QUERY_H
#define DDS_C_TOPIC_QUERY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_service_request.h"

DDS_C_BEGIN_DECLS

/* "DDS::TopicQuerySelectionKind". */
typedef enum DDS_TopicQuerySelectionKind {
    DDS_TOPIC_QUERY_SELECTION_KIND_HISTORY_SNAPSHOT = 0,
    DDS_TOPIC_QUERY_SELECTION_KIND_CONTINUOUS = 1
} DDS_TopicQuerySelectionKind;

/* "DDS::TopicQuerySelection" (mutable).  filter_class_name is optional:
 * null selects the SQL filter ("DDSSQL"). */
typedef struct DDS_TopicQuerySelection {
    char *filter_class_name;
    char *filter_expression;
    struct DDS_StringSeq filter_parameters;
    DDS_TopicQuerySelectionKind kind;
} DDS_TopicQuerySelection;

/* "DDS::TopicQueryData" (mutable): what a query's service request
 * carries. */
typedef struct DDS_TopicQueryData {
    DDS_TopicQuerySelection topic_query_selection;
    DDS_SequenceNumber_t sync_sequence_number;
    char *topic_name;
    DDS_GUID_t original_related_reader_guid;
} DDS_TopicQueryData;

typedef struct DDS_TopicQueryImpl DDS_TopicQuery;
typedef DDS_TopicQuery *DDS_TopicQueryPtr;
DDS_SEQUENCE_DECLARE(DDS_TopicQuerySeq, DDS_TopicQueryPtr);

/* Every sample: expression "1 = 1", history snapshot. */
extern DDS_DLLEXPORT const DDS_TopicQuerySelection DDS_TOPIC_QUERY_SELECTION_SELECT_ALL;
/* The reader's own content filter (a content-filtered topic's class,
 * expression and parameters; every sample on a plain topic).  Recognized
 * by its address only: a copy of it has no expression and is refused. */
extern DDS_DLLEXPORT const DDS_TopicQuerySelection DDS_TOPIC_QUERY_SELECTION_USE_READER_CONTENT_FILTER;
/* An empty selection, sequence number (-1, 0xffffffff), no topic name,
 * the unknown GUID. */
extern DDS_DLLEXPORT const DDS_TopicQueryData DDS_TOPIC_QUERY_DATA_DEFAULT;

extern DDS_DLLEXPORT const char *DDS_TopicQuerySelectionTYPENAME;
extern DDS_DLLEXPORT const char *DDS_TopicQueryDataTYPENAME;

DDS_GENERATED_ENUM_DECLARE(DDS_TopicQuerySelectionKind);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_TopicQuerySelection);
DDS_GENERATED_TYPE_DECLARE_ALL(DDS_TopicQueryData);

DDS_DLLEXPORT DDS_Boolean DDS_TopicQuerySelection_equals(const DDS_TopicQuerySelection *left,
                                                         const DDS_TopicQuerySelection *right);
DDS_DLLEXPORT DDS_Boolean DDS_TopicQueryData_equals(const DDS_TopicQueryData *left, const DDS_TopicQueryData *right);

/* The body of a service request: the data's CDR with its encapsulation
 * header, exactly as long as the serializer reports. */
DDS_DLLEXPORT DDS_Boolean DDS_TopicQueryHelper_topic_query_to_octet_seq(const DDS_TopicQueryData *data,
                                                                        struct DDS_OctetSeq *octets);
DDS_DLLEXPORT DDS_Boolean DDS_TopicQueryHelper_topic_query_from_octet_seq(DDS_TopicQueryData *data,
                                                                          const struct DDS_OctetSeq *octets);
/* False for a request of another service id or a body that does not
 * decode. */
DDS_DLLEXPORT DDS_Boolean DDS_TopicQueryHelper_topic_query_data_from_service_request(DDS_TopicQueryData *data,
                                                                                     const DDS_ServiceRequest *request);

/* A new query of the reader, announced to the domain once the reader is
 * enabled; null on failure (a null filter_expression in a selection that
 * is not one of the two constants, or a participant whose service-request
 * channel is disabled). */
DDS_DLLEXPORT DDS_TopicQuery *DDS_DataReader_create_topic_query(DDS_DataReader *self,
                                                                const DDS_TopicQuerySelection *selection);
/* Withdraws and deletes the query; DDS_RETCODE_PRECONDITION_NOT_MET for a
 * query of another reader. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_delete_topic_query(DDS_DataReader *self, DDS_TopicQuery *topic_query);
/* The reader's query of that GUID, or null. */
DDS_DLLEXPORT DDS_TopicQuery *DDS_DataReader_lookup_topic_query(DDS_DataReader *self, const DDS_GUID_t *guid);
/* The reader's queries in creation order.  An owned sequence grows as
 * needed; a loaned one that is too short keeps what fits and gives
 * DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_all_topic_queries(DDS_DataReader *self,
                                                                    struct DDS_TopicQuerySeq *topic_queries);

DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQuery_get_guid(const DDS_TopicQuery *self, DDS_GUID_t *guid);
/* A copy the caller finalizes. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQuery_get_selection(const DDS_TopicQuery *self,
                                                            DDS_TopicQuerySelection *selection);
DDS_DLLEXPORT DDS_DataReader *DDS_TopicQuery_get_datareader(const DDS_TopicQuery *self);
DDS_DLLEXPORT void DDS_TopicQuery_set_user_object(DDS_TopicQuery *self, void *user_object);
DDS_DLLEXPORT void *DDS_TopicQuery_get_user_object(const DDS_TopicQuery *self);

DDS_C_END_DECLS

#endif
