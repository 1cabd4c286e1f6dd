/* Data readers: creation and deletion through their subscriber, lookups,
 * the entity accessors. */
#ifndef DDS_C_DATAREADER_H
#define DDS_C_DATAREADER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datareader_status.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscription.h"
#include "dds_c/dds_c_sample_info.h"

DDS_C_BEGIN_DECLS

typedef DDS_DataReader *DDS_DataReaderPtr;
DDS_SEQUENCE_DECLARE(DDS_DataReaderSeq, DDS_DataReaderPtr);

/* ---- The subscriber's readers ---- */
/* qos: a record, DDS_DATAREADER_QOS_DEFAULT or
 * DDS_DATAREADER_QOS_USE_TOPIC_QOS.  The listener is copied and kept;
 * null on failure. */
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_create_datareader(DDS_Subscriber *self, DDS_TopicDescription *topic,
                                                               const DDS_DataReaderQos *qos,
                                                               const struct DDS_DataReaderListener *listener,
                                                               DDS_StatusMask mask);
/* With the reader QoS the profile gives for the topic's name. */
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_create_datareader_with_profile(
    DDS_Subscriber *self, DDS_TopicDescription *topic, const char *library_name, const char *profile_name,
    const struct DDS_DataReaderListener *listener, DDS_StatusMask mask);
/* The readers of a reader configuration, as the writers of
 * DDS_Publisher_create_datawriters_from_config. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_create_datareaders_from_config(DDS_Subscriber *self,
                                                                             DDS_DataReaderSeq *readers,
                                                                             const char *configuration_name);
/* A null reader is DDS_RETCODE_OK; a reader of another subscriber
 * DDS_RETCODE_PRECONDITION_NOT_MET. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_delete_datareader(DDS_Subscriber *self, DDS_DataReader *reader);
/* The first reader of the subscriber on the topic of that name; null when
 * none. */
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_lookup_datareader(DDS_Subscriber *self, const char *topic_name);
/* The first reader whose entity name (subscription_name) is that name; a
 * reader without one is never found. */
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_lookup_datareader_by_name(DDS_Subscriber *self,
                                                                       const char *datareader_name);
/* The subscriber's readers holding samples in the states given (each
 * mask DDS_ANY_*_STATE for any); DDS_RETCODE_NOT_ENABLED on a disabled
 * subscriber.  An owned sequence grows as needed; a loaned one that is too
 * short keeps what fits and gives DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_datareaders(DDS_Subscriber *self, struct DDS_DataReaderSeq *readers,
                                                              DDS_SampleStateMask sample_states,
                                                              DDS_ViewStateMask view_states,
                                                              DDS_InstanceStateMask instance_states);
/* Every fully created reader of the subscriber, enabled or not. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_all_datareaders(DDS_Subscriber *self,
                                                                  struct DDS_DataReaderSeq *readers);
/* Has the data-available callbacks of the readers holding unread samples
 * called (the answer to data on readers). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_notify_datareaders(DDS_Subscriber *self);
/* Bracket a pass over the subscriber's readers (coherent and ordered
 * access of the group); they nest. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_begin_access(DDS_Subscriber *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_end_access(DDS_Subscriber *self);
/* Deletes every reader of the subscriber with its conditions. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_delete_contained_entities(DDS_Subscriber *self);
/* The readers holding a sample of the three masks (the subscriber must be
 * enabled), or all fully created readers.  An owned sequence grows as
 * needed; a loaned one that is too short keeps what fits and gives
 * DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_datareaders(DDS_Subscriber *self, struct DDS_DataReaderSeq *readers,
                                                              DDS_SampleStateMask sample_states,
                                                              DDS_ViewStateMask view_states,
                                                              DDS_InstanceStateMask instance_states);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_all_datareaders(DDS_Subscriber *self,
                                                                  struct DDS_DataReaderSeq *readers);
/* Brackets a pass over the subscriber's readers; scopes nest, an end
 * without a begin is DDS_RETCODE_PRECONDITION_NOT_MET. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_begin_access(DDS_Subscriber *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_end_access(DDS_Subscriber *self);

/* ---- The reader ---- */
DDS_DLLEXPORT DDS_Entity *DDS_DataReader_as_entity(DDS_DataReader *self);
DDS_DLLEXPORT DDS_StatusCondition *DDS_DataReader_get_statuscondition(DDS_DataReader *self);
DDS_DLLEXPORT DDS_Subscriber *DDS_DataReader_get_subscriber(DDS_DataReader *self);
DDS_DLLEXPORT DDS_TopicDescription *DDS_DataReader_get_topicdescription(DDS_DataReader *self);
/* ---- The reader's listener ----
 * listener null removes it (its statuses may then reach the subscriber's or
 * the participant's listener); every status of mask needs its callback
 * (DDS_RETCODE_BAD_PARAMETER).  Callbacks run on the participant's
 * listener thread. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_listener(DDS_DataReader *self,
                                                           const struct DDS_DataReaderListener *listener,
                                                           DDS_StatusMask mask);
/* All null for a null reader or one without a listener. */
DDS_DLLEXPORT struct DDS_DataReaderListener DDS_DataReader_get_listener(DDS_DataReader *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_listenerX(DDS_DataReader *self,
                                                            struct DDS_DataReaderListener *listener);
/* Testing: has the listener called now for the changed statuses of mask. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_call_listenerT(DDS_DataReader *self, DDS_StatusMask mask);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_enable(DDS_DataReader *self);
DDS_DLLEXPORT DDS_InstanceHandle_t DDS_DataReader_get_instance_handle(DDS_DataReader *self);

/* ---- The reader's QoS ---- */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_qos(DDS_DataReader *self, DDS_DataReaderQos *qos);
/* qos: a record or DDS_DATAREADER_QOS_DEFAULT (the subscriber's default
 * for the reader's topic).  The transports, locators, type consistency
 * kind and the protocol's entity kind and object id cannot change
 * (DDS_RETCODE_IMMUTABLE_POLICY), nor, once enabled, what matching and
 * the cache were set up with. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_qos(DDS_DataReader *self, const DDS_DataReaderQos *qos);
/* Null names: the subscriber's default profile and library. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_qos_with_profile(DDS_DataReader *self, const char *library_name,
                                                                   const char *profile_name);
/* Adds or replaces one property of the reader's QoS. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_property(DDS_DataReader *self, const char *property_name,
                                                           const char *value, DDS_Boolean propagate);
/* Advances each time the reader's property list changes. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_property_change_epoch(DDS_DataReader *self,
                                                                        DDS_UnsignedLongLong *property_change_epoch);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_delete_contained_entities(DDS_DataReader *self);

/* ---- The reader's statuses ----
 * The plain getters reset the change counts (the _ex forms when reset is
 * set); status must have been initialized.  The cache status keeps no
 * change counts. */
#define DDS_DATAREADER_STATUS_GETTERS(NAME, RECORD)                                                     \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_##NAME(DDS_DataReader *self, RECORD *status);     \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_##NAME##_ex(DDS_DataReader *self, RECORD *status, \
                                                                  DDS_Boolean reset);
DDS_DATAREADER_STATUS_GETTERS(requested_deadline_missed_status, DDS_RequestedDeadlineMissedStatus)
DDS_DATAREADER_STATUS_GETTERS(requested_incompatible_qos_status, DDS_RequestedIncompatibleQosStatus)
DDS_DATAREADER_STATUS_GETTERS(sample_rejected_status, DDS_SampleRejectedStatus)
DDS_DATAREADER_STATUS_GETTERS(liveliness_changed_status, DDS_LivelinessChangedStatus)
DDS_DATAREADER_STATUS_GETTERS(subscription_matched_status, DDS_SubscriptionMatchedStatus)
DDS_DATAREADER_STATUS_GETTERS(sample_lost_status, DDS_SampleLostStatus)
DDS_DATAREADER_STATUS_GETTERS(datareader_protocol_status, DDS_DataReaderProtocolStatus)
#undef DDS_DATAREADER_STATUS_GETTERS
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_datareader_cache_status(DDS_DataReader *self,
                                                                          DDS_DataReaderCacheStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_datareader_cache_status_ex(DDS_DataReader *self,
                                                                             DDS_DataReaderCacheStatus *status);
/* Towards one matched writer; a nil handle is DDS_RETCODE_BAD_PARAMETER. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_matched_publication_datareader_protocol_status(
    DDS_DataReader *self, DDS_DataReaderProtocolStatus *status, const DDS_InstanceHandle_t *publication_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_matched_publication_datareader_protocol_status_ex(
    DDS_DataReader *self, DDS_DataReaderProtocolStatus *status, const DDS_InstanceHandle_t *publication_handle,
    DDS_Boolean reset);

/* Testing: plant a status in the engine.  The six communication statuses
 * need an enabled reader (DDS_RETCODE_NOT_ENABLED). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_requested_deadline_missed_statusT(
    DDS_DataReader *self, const DDS_RequestedDeadlineMissedStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_requested_incompatible_qos_statusT(
    DDS_DataReader *self, const DDS_RequestedIncompatibleQosStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_sample_rejected_statusT(DDS_DataReader *self,
                                                                          const DDS_SampleRejectedStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_liveliness_changed_statusT(DDS_DataReader *self,
                                                                             const DDS_LivelinessChangedStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DataReader_set_subscription_matched_statusT(DDS_DataReader *self, const DDS_SubscriptionMatchedStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_sample_lost_statusT(DDS_DataReader *self,
                                                                      const DDS_SampleLostStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DataReader_set_datareader_protocol_statusT(DDS_DataReader *self, const DDS_DataReaderProtocolStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_datareader_cache_statusT(DDS_DataReader *self,
                                                                           const DDS_DataReaderCacheStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_matched_publication_datareader_protocol_statusT(
    DDS_DataReader *self, const DDS_DataReaderProtocolStatus *status, const DDS_InstanceHandle_t *publication_handle);

/* ---- Application acknowledgment ----
 * For a reader whose reliability asks the application to acknowledge: the
 * sample the information names (or every sample read so far) is
 * acknowledged to its writer, with the response data when given (null:
 * none).  DDS_RETCODE_PRECONDITION_NOT_MET when the reader's
 * acknowledgment is the protocol's; DDS_RETCODE_BAD_PARAMETER when the
 * sample was not read or is acknowledged already. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_acknowledge_sample_w_response(
    DDS_DataReader *self, const struct DDS_SampleInfo *sample_info, const struct DDS_AckResponseData_t *response_data);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_acknowledge_sample(DDS_DataReader *self,
                                                                 const struct DDS_SampleInfo *sample_info);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DataReader_acknowledge_all_w_response(DDS_DataReader *self, const struct DDS_AckResponseData_t *response_data);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_acknowledge_all(DDS_DataReader *self);
/* Acknowledges the sample the information names and every earlier one of
 * its writer that was read and not acknowledged yet. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_acknowledge_up_through_sample_w_response(
    DDS_DataReader *self, const struct DDS_SampleInfo *sample_info, const struct DDS_AckResponseData_t *response_data);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_acknowledge_up_through_sample(DDS_DataReader *self,
                                                                            const struct DDS_SampleInfo *sample_info);

/* ---- Historical data and writers' sequence numbers ----
 * Waits (at most max_wait) until the samples every matched durable writer
 * held when it matched are in the reader: DDS_RETCODE_TIMEOUT when they
 * are not by then. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_wait_for_historical_data(DDS_DataReader *self,
                                                                       const DDS_Duration_t *max_wait);
/* Takes the samples of the matched writer the publication handle names, up
 * to the sequence number, as received already: they are not stored if
 * they come again.  value is handed to the core unchanged. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_last_publication_sequence_number(
    DDS_DataReader *self, const DDS_InstanceHandle_t *publication_handle, DDS_Long value,
    const DDS_SequenceNumber_t *sequence_number);

DDS_C_END_DECLS

#endif
