// The topic-query record and the library's internal topic-query
// operations: the core's hooks, the conversions of a selection to and
// from the core's form, and the forwarder's conversion of a received
// request.
//
// The record is allocated by creation and freed by the core's finalize
// hook, which the core calls on every road that deletes the query (the
// query alone, all of a reader's, the reader itself).
#ifndef DDS_C_SUBSCRIPTION_TOPIC_QUERY_IMPL_H
#define DDS_C_SUBSCRIPTION_TOPIC_QUERY_IMPL_H

#include "dds_c/dds_c_topic_query.h"

struct PRESPsReader;
struct PRESTopicQuery;
struct PRESTopicQueryRequest;
struct PRESTopicQuerySelection;
struct REDAWorker;

struct DDS_TopicQueryImpl {
    struct PRESTopicQuery *presentation_topic_query;  // null until made
    DDS_InstanceHandle_t service_request_handle;      // nil until announced
    void *user_object;
    DDS_DataReader *datareader;
    DDS_GUID_t original_related_reader_guid;
};

extern "C" {

// The core's hooks (the factory registers them with every service).
int DDS_DataReader_enable_topic_queryI(void *finalize_listener, void *topic_query, struct REDAWorker *worker);
void DDS_DataReader_finalize_topic_query(void *finalize_listener, void *topic_query, struct PRESPsReader *reader,
                                         struct REDAWorker *worker);

DDS_Boolean DDS_TopicQuerySelection_to_pres(const DDS_TopicQuerySelection *self, struct PRESTopicQuerySelection *pres);
// The copy splits the parameters by the text's count.
DDS_ReturnCode_t DDS_TopicQuerySelection_from_pres(DDS_TopicQuerySelection *self,
                                                   const struct PRESTopicQuerySelection *pres);

// A received request (sample_info: its DDS_SampleInfo) into the core's
// record; a withdrawal (no valid data) has the all-ones epoch.  The
// record holds what returnPresSampleLoan releases.
DDS_Boolean DDS_TopicQueryBuiltinChannelPlugin_transformSampleToPres(const void *sample_info,
                                                                     struct PRESTopicQueryRequest *request,
                                                                     const DDS_ServiceRequest *sample);
DDS_Boolean DDS_TopicQueryBuiltinChannelPlugin_returnPresSampleLoan(void *unused,
                                                                    struct PRESTopicQueryRequest *request);

// Whether a selection can be asked with: one of the two constants (by
// address) or one with an expression.
DDS_Boolean DDS_TopicQueryHelper_topic_query_selection_is_consistentI(const DDS_TopicQuerySelection *selection);

// The creation body: the query with the original related reader GUID it
// announces, its GUID hashed with the second GUID.
DDS_TopicQuery *DDS_DataReader_create_topic_queryI(DDS_DataReader *self, const DDS_TopicQuerySelection *selection,
                                                   const DDS_GUID_t *original_related_reader_guid,
                                                   const DDS_GUID_t *second_guid);

// The record and its core query; *core_created tells whether the core
// query exists (its finalize hook then frees the record).
DDS_ReturnCode_t DDS_TopicQuery_initialize(struct DDS_TopicQueryImpl *self, DDS_Boolean *core_created,
                                           DDS_DataReader *reader, const DDS_GUID_t *guid,
                                           const DDS_GUID_t *original_related_reader_guid,
                                           const DDS_TopicQuerySelection *selection);
DDS_ReturnCode_t DDS_TopicQuery_enable(struct DDS_TopicQueryImpl *self);
// Deletes the core query (whose finalize hook withdraws and frees the
// record); OK when there is none.
DDS_ReturnCode_t DDS_TopicQuery_finalize(struct DDS_TopicQueryImpl *self);
struct PRESTopicQuery *DDS_TopicQuery_get_presentation_readerI(const struct DDS_TopicQueryImpl *self);
DDS_ReturnCode_t DDS_TopicQuery_getAllTopicQueriesI(DDS_TopicQuerySeq *topic_queries, DDS_DataReader *reader);

// Announcement and withdrawal through the participant's service-request
// writer; selection null: the query's own.
DDS_ReturnCode_t DDS_DataReader_announce_topic_query(DDS_DataReader *self, struct DDS_TopicQueryImpl *topic_query,
                                                     const DDS_TopicQuerySelection *selection);
DDS_ReturnCode_t DDS_DataReader_initialize_service_request_for_topic_query(DDS_DataReader *self,
                                                                           DDS_ServiceRequest *request,
                                                                           struct DDS_TopicQueryImpl *topic_query,
                                                                           const DDS_TopicQuerySelection *selection);
DDS_ReturnCode_t DDS_DataReader_dispose_topic_query(DDS_DataReader *self, struct DDS_TopicQueryImpl *topic_query);

// The GUID of a reader's query: the MD5 of the serialized selection, the
// two GUIDs and the counter (8 octets, least significant first).
DDS_ReturnCode_t DDS_TopicQueryHelper_compute_topic_query_guid(DDS_GUID_t *guid,
                                                               const DDS_TopicQuerySelection *selection,
                                                               const DDS_GUID_t *reader_guid,
                                                               const DDS_GUID_t *second_guid,
                                                               DDS_UnsignedLongLong counter);

}  // extern "C"

#endif
