/* Data writers: the untyped writer, its entity operations and the
 * publisher's management of its writers.  Samples are written through the
 * typed writers (dds_c/dds_c_typed_endpoint.h). */
#ifndef DDS_C_DATAWRITER_H
#define DDS_C_DATAWRITER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

typedef DDS_DataWriter *DDS_DataWriterPtr;
DDS_SEQUENCE_DECLARE(DDS_DataWriterSeq, DDS_DataWriterPtr);

/* ---- The writer ---- */
DDS_DLLEXPORT DDS_Entity *DDS_DataWriter_as_entity(DDS_DataWriter *self);
DDS_DLLEXPORT DDS_Publisher *DDS_DataWriter_get_publisher(DDS_DataWriter *self);
DDS_DLLEXPORT DDS_Topic *DDS_DataWriter_get_topic(DDS_DataWriter *self);
/* The installed listener (all null when none). */
DDS_DLLEXPORT struct DDS_DataWriterListener DDS_DataWriter_get_listener(DDS_DataWriter *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_listenerX(DDS_DataWriter *self,
                                                            struct DDS_DataWriterListener *listener);
/* Null removes the listener; every status of the mask needs its callback. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_set_listener(DDS_DataWriter *self,
                                                           const struct DDS_DataWriterListener *listener,
                                                           DDS_StatusMask mask);
/* Test support: the listener is called now for the changed statuses of
 * mask. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_call_listenerT(DDS_DataWriter *self, DDS_StatusMask mask);

/* ---- QoS ----
 * DDS_DATAWRITER_QOS_DEFAULT stands for the publisher's default writer QoS
 * for the writer's topic.  The transport selection, unicast and
 * encapsulation, multi-channel, transfer mode, loaned-sample
 * initialization and the writer's protocol identity cannot change
 * (DDS_RETCODE_IMMUTABLE_POLICY); neither can what an enabled writer
 * announced as fixed. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_set_qos(DDS_DataWriter *self, const DDS_DataWriterQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_qos(DDS_DataWriter *self, DDS_DataWriterQos *qos);
/* A null profile takes the publisher's default profile and library; a
 * null library the publisher's default library. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_set_qos_with_profile(DDS_DataWriter *self, const char *library_name,
                                                                   const char *profile_name);
/* Adds or replaces one property of the QoS's property policy. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_set_property(DDS_DataWriter *self, const char *property_name,
                                                           const char *value, DDS_Boolean propagate);

/* ---- Statuses ----
 * The plain getters clear the change counts after reading; the _ex forms
 * do so only when reset is true.  The setters plant a value (test
 * support); those of the standard statuses need an enabled writer. */
#define DDS_DATAWRITER_STATUS_ACCESS(NAME, TYPE)                                                      \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_##NAME(DDS_DataWriter *self, TYPE *status);     \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_##NAME##_ex(DDS_DataWriter *self, TYPE *status, \
                                                                  DDS_Boolean reset);                 \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_set_##NAME##T(DDS_DataWriter *self, const TYPE *status);

DDS_DATAWRITER_STATUS_ACCESS(liveliness_lost_status, DDS_LivelinessLostStatus)
DDS_DATAWRITER_STATUS_ACCESS(offered_deadline_missed_status, DDS_OfferedDeadlineMissedStatus)
DDS_DATAWRITER_STATUS_ACCESS(offered_incompatible_qos_status, DDS_OfferedIncompatibleQosStatus)
DDS_DATAWRITER_STATUS_ACCESS(publication_matched_status, DDS_PublicationMatchedStatus)
DDS_DATAWRITER_STATUS_ACCESS(reliable_writer_cache_changed_status, DDS_ReliableWriterCacheChangedStatus)
DDS_DATAWRITER_STATUS_ACCESS(reliable_reader_activity_changed_status, DDS_ReliableReaderActivityChangedStatus)
DDS_DATAWRITER_STATUS_ACCESS(service_request_accepted_status, DDS_ServiceRequestAcceptedStatus)
DDS_DATAWRITER_STATUS_ACCESS(datawriter_protocol_status, DDS_DataWriterProtocolStatus)

/* The cache status has no change counts. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_datawriter_cache_status(DDS_DataWriter *self,
                                                                          DDS_DataWriterCacheStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_set_datawriter_cache_statusT(DDS_DataWriter *self,
                                                                           const DDS_DataWriterCacheStatus *status);
/* Towards one matched reader (a valid handle of it) or one destination. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_datawriter_protocol_status(
    DDS_DataWriter *self, DDS_DataWriterProtocolStatus *status, const DDS_InstanceHandle_t *subscription_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_ex(
    DDS_DataWriter *self, DDS_DataWriterProtocolStatus *status, const DDS_InstanceHandle_t *subscription_handle,
    DDS_Boolean reset);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_set_matched_subscription_datawriter_protocol_statusT(
    DDS_DataWriter *self, const DDS_DataWriterProtocolStatus *status, const DDS_InstanceHandle_t *subscription_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_by_locator(
    DDS_DataWriter *self, DDS_DataWriterProtocolStatus *status, const DDS_Locator_t *locator);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_datawriter_protocol_status_by_locator_ex(
    DDS_DataWriter *self, DDS_DataWriterProtocolStatus *status, const DDS_Locator_t *locator, DDS_Boolean reset);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_set_matched_subscription_datawriter_protocol_status_by_locatorT(
    DDS_DataWriter *self, const DDS_DataWriterProtocolStatus *status, const DDS_Locator_t *locator);
/* Whether the writer's samples and key hashes use XCDR2. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_is_xcdr2I(DDS_DataWriter *self, DDS_Boolean *is_xcdr2);
/* 0 unprotected, 1 payload protected, 2 key protected. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_data_protection_kindI(DDS_DataWriter *self,
                                                                        DDS_Long *protection_kind);
/* TRUE when the handle is not valid or of the kind the writer makes. */
DDS_DLLEXPORT DDS_Boolean DDS_DataWriter_is_instance_handle_compatibleI(DDS_DataWriter *self,
                                                                        const DDS_InstanceHandle_t *handle);
/* Loans of samples from the writer's pool; writing a loaned sample gives
 * it back.  initialize_sample (may be null) tells whether the sample must
 * be initialized by the caller's type. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_loan_untypedI(DDS_DataWriter *self, void **sample,
                                                                DDS_Boolean *initialize_sample);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_discard_loan_untypedI(DDS_DataWriter *self, void *sample);
DDS_DLLEXPORT DDS_Boolean DDS_DataWriter_is_initialize_writer_loaned_sample(DDS_DataWriter *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataWriter_is_meta(DDS_DataWriter *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataWriter_is_initialized(DDS_DataWriter *self);
/* Nothing to do: writing from inside the participant's exclusive area is
 * allowed. */
DDS_DLLEXPORT void DDS_DataWriter_allow_write_within_participant_ea(DDS_DataWriter *self);

/* ---- The publisher's writers ---- */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_get_default_datawriter_qos(DDS_Publisher *self, DDS_DataWriterQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_get_default_datawriter_qos_w_topic_name(DDS_Publisher *self,
                                                                                     DDS_DataWriterQos *qos,
                                                                                     const char *topic_name);
/* DDS_DATAWRITER_QOS_DEFAULT restores the built-in default. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_set_default_datawriter_qos(DDS_Publisher *self,
                                                                        const DDS_DataWriterQos *qos);
/* Remembers the profile: writers created with DDS_DATAWRITER_QOS_DEFAULT
 * read it again with their topic's name.  Null names stand for the
 * publisher's defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_set_default_datawriter_qos_with_profile(DDS_Publisher *self,
                                                                                     const char *library_name,
                                                                                     const char *profile_name);
/* qos may be DDS_DATAWRITER_QOS_DEFAULT or DDS_DATAWRITER_QOS_USE_TOPIC_QOS;
 * listener may be null.  The writer is enabled when its publisher is and
 * the factory enables what it creates. */
DDS_DLLEXPORT DDS_DataWriter *DDS_Publisher_create_datawriter(DDS_Publisher *self, DDS_Topic *topic,
                                                              const DDS_DataWriterQos *qos,
                                                              const struct DDS_DataWriterListener *listener,
                                                              DDS_StatusMask mask);
/* With the writer QoS the profile gives for the topic's name. */
DDS_DLLEXPORT DDS_DataWriter *DDS_Publisher_create_datawriter_with_profile(
    DDS_Publisher *self, DDS_Topic *topic, const char *library_name, const char *profile_name,
    const struct DDS_DataWriterListener *listener, DDS_StatusMask mask);
/* The writers of a writer configuration ("Library::Participant::Publisher::Writer"),
 * each with its composed name (W, W#1 ...), added to writers when it is
 * not null.  DDS_RETCODE_ERROR for a name that is no writer configuration
 * or when a writer cannot be made (those made before it stay). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_create_datawriters_from_config(DDS_Publisher *self,
                                                                            DDS_DataWriterSeq *writers,
                                                                            const char *configuration_name);
/* A null writer gives DDS_RETCODE_OK; another publisher's writer
 * DDS_RETCODE_PRECONDITION_NOT_MET. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_delete_datawriter(DDS_Publisher *self, DDS_DataWriter *writer);
DDS_DLLEXPORT DDS_DataWriter *DDS_Publisher_lookup_datawriter(DDS_Publisher *self, const char *topic_name);
/* The first writer whose entity name (publication_name) is that name; a
 * writer without one is never found. */
DDS_DLLEXPORT DDS_DataWriter *DDS_Publisher_lookup_datawriter_by_name(DDS_Publisher *self, const char *datawriter_name);
/* Every initialized application writer; an owning sequence grows to the
 * count, a loaned one too short gives DDS_RETCODE_OUT_OF_RESOURCES with
 * the writers that fitted. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_get_all_datawriters(DDS_Publisher *self, DDS_DataWriterSeq *writers);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_copy_from_topic_qos(DDS_Publisher *self, DDS_DataWriterQos *datawriter_qos,
                                                                 const DDS_TopicQos *topic_qos);

DDS_C_END_DECLS

#endif
