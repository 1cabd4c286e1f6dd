/* What discovery learnt, as a participant, a data writer and a data reader
 * tell it: the remote participants, topics and endpoints with their
 * built-in topic data, the matches of one endpoint, a writer's
 * acknowledgments, flushing and liveliness, peers, and the discovery
 * snapshot text of an endpoint. */
#ifndef DDS_C_DISCOVERED_H
#define DDS_C_DISCOVERED_H

#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_locator.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"

#ifdef __cplusplus
extern "C" {
#endif

struct ZUVNetioConfigurator;
struct PRESPsWriter;
struct PRESPsReader;

/* ---- The participant --------------------------------------------------------------- */

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_participants(
    DDS_DomainParticipant *self, DDS_InstanceHandleSeq *participant_handles);
/* filter_by_subject_name: only those of the subject name; participants in
 * the excluded discovery state (0 partially, 1 fully discovered) are left
 * out. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_getDiscoveredParticipantsWithParams(
    DDS_DomainParticipant *self, DDS_InstanceHandleSeq *participant_handles, DDS_Boolean filter_by_subject_name,
    const char *subject_name, DDS_Long excluded_state);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_participants_from_subject_name(
    DDS_DomainParticipant *self, DDS_InstanceHandleSeq *participant_handles, const char *subject_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_partially_discovered_participants(
    DDS_DomainParticipant *self, DDS_InstanceHandleSeq *participant_handles);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_participant_data(
    DDS_DomainParticipant *self, DDS_ParticipantBuiltinTopicData *participant_data,
    const DDS_InstanceHandle_t *participant_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_participant_subject_name(
    DDS_DomainParticipant *self, char *subject_name, DDS_UnsignedLong *subject_name_size,
    const DDS_InstanceHandle_t *discovered_participant_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_topics(DDS_DomainParticipant *self,
                                                                           DDS_InstanceHandleSeq *topic_handles);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_discovered_topic_data(
    DDS_DomainParticipant *self, DDS_TopicBuiltinTopicData *topic_data, const DDS_InstanceHandle_t *topic_handle);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_contains_entity(DDS_DomainParticipant *self,
                                                                const DDS_InstanceHandle_t *a_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_publications(DDS_DomainParticipant *self,
                                                                      DDS_InstanceHandleSeq *publication_handles,
                                                                      DDS_Boolean flag);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_subscriptions(DDS_DomainParticipant *self,
                                                                       DDS_InstanceHandleSeq *subscription_handles,
                                                                       DDS_Boolean flag);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_publication_data(
    DDS_DomainParticipant *self, DDS_PublicationBuiltinTopicData *publication_data,
    const DDS_InstanceHandle_t *publication_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_subscription_data(
    DDS_DomainParticipant *self, DDS_SubscriptionBuiltinTopicData *subscription_data,
    const DDS_InstanceHandle_t *subscription_handle);
/* The internal forms: the core's failure code (may be null) and a local
 * core reader (writer) to which the endpoint must be matched (may be
 * null). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_publication_dataI(
    DDS_DomainParticipant *self, DDS_PublicationBuiltinTopicData *publication_data, DDS_Long *fail_reason,
    const DDS_InstanceHandle_t *publication_handle, struct PRESPsReader *local_reader);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_subscription_dataI(
    DDS_DomainParticipant *self, DDS_SubscriptionBuiltinTopicData *subscription_data, DDS_Long *fail_reason,
    const DDS_InstanceHandle_t *subscription_handle, struct PRESPsWriter *local_writer);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_banish_participant(DDS_DomainParticipant *self,
                                                                        const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_banish_ignored_participants(DDS_DomainParticipant *self);
/* -1 for a null participant. */
DDS_DLLEXPORT DDS_Long
DDS_DomainParticipant_getParticipantAnnouncementChannelDestinationsCount(DDS_DomainParticipant *self, DDS_Boolean flag);

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_add_peer(DDS_DomainParticipant *self,
                                                              const char *peer_descriptor_string);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_remove_peer(DDS_DomainParticipant *self,
                                                                 const char *peer_descriptor_string);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_unicast_locators_from_peer_descriptorI(
    DDS_DomainParticipant *self, DDS_LocatorSeq *locator_seq, const char *peer_desc_string);

/* ---- The data writer --------------------------------------------------------------- */

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_assert_liveliness(DDS_DataWriter *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_locators(DDS_DataWriter *self,
                                                                                DDS_LocatorSeq *locators);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_matched_subscriptions(DDS_DataWriter *self,
                                                                        DDS_InstanceHandleSeq *subscription_handles);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DataWriter_get_matched_subscription_data(DDS_DataWriter *self, DDS_SubscriptionBuiltinTopicData *subscription_data,
                                             const DDS_InstanceHandle_t *subscription_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_is_matched_subscription_active(
    DDS_DataWriter *self, DDS_Boolean *is_active, const DDS_InstanceHandle_t *subscription_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_participant_data(
    DDS_DataWriter *self, DDS_ParticipantBuiltinTopicData *participant_data,
    const DDS_InstanceHandle_t *subscription_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_wait_for_acknowledgments(DDS_DataWriter *self,
                                                                       const DDS_Duration_t *timeout);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_unblock_wait_for_acknowledgmentsI(DDS_DataWriter *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_wait_for_sample_acknowledgment(DDS_DataWriter *self,
                                                                             const DDS_SampleIdentity_t *identity,
                                                                             const DDS_Duration_t *timeout);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DataWriter_unblock_wait_for_sample_acknowledgmentI(DDS_DataWriter *self, const DDS_SampleIdentity_t *identity);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_is_sample_app_acknowledged(DDS_DataWriter *self, DDS_Boolean *is_app_ack,
                                                                         const DDS_SampleIdentity_t *identity);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_session_sample_count(DDS_DataWriter *self,
                                                                       DDS_UnsignedLongLong *count, DDS_Long session);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_wait_for_asynchronous_publishing(DDS_DataWriter *self,
                                                                               const DDS_Duration_t *timeout);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_flush(DDS_DataWriter *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_builtin_topic_key(DDS_DataWriter *self, DDS_BuiltinTopicKey_t *key);
/* Whether the key is a data writer's whose type has a key. */
DDS_DLLEXPORT DDS_Boolean DDS_DataWriter_is_keyed(const DDS_BuiltinTopicKey_t *key);
/* file_name null: through the log output. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_take_discovery_snapshot(DDS_DataWriter *self, const char *file_name);
/* buffer null: adds the text's size (terminator included) to *length;
 * else renders into buffer, *length being its capacity. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_discovery_snapshot_as_string(DDS_DataWriter *self, char *buffer,
                                                                               DDS_UnsignedLong *length);

/* ---- The participant ---------------------------------------------------------------- */

/* A header about the participant (GUID, domain, tag, name, role,
 * partitions) and a line per remote participant it registered.  buffer
 * null: adds the text's size (terminator included) to *length; else
 * renders into buffer, *length being its capacity, and sets *length to
 * the characters written (DDS_RETCODE_OUT_OF_RESOURCES when it does not
 * fit). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_discovery_snapshot_as_string(DDS_DomainParticipant *self,
                                                                                      char *buffer,
                                                                                      DDS_UnsignedLongLong *length);
/* file_name null: through the log output; else appended to the file. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_take_discovery_snapshot(DDS_DomainParticipant *self,
                                                                             const char *file_name);
/* Prints tables of the participant through the log output: table bit 0x1
 * its own entities, bit 0x2 the remote participants it knows. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_print_table(DDS_DomainParticipant *self, DDS_UnsignedLong table);

/* ---- The data reader --------------------------------------------------------------- */

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_matched_publications(DDS_DataReader *self,
                                                                       DDS_InstanceHandleSeq *publication_handles);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DataReader_get_matched_publication_data(DDS_DataReader *self, DDS_PublicationBuiltinTopicData *publication_data,
                                            const DDS_InstanceHandle_t *publication_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_is_matched_publication_alive(
    DDS_DataReader *self, DDS_Boolean *is_alive, const DDS_InstanceHandle_t *publication_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_matched_publication_participant_data(
    DDS_DataReader *self, DDS_ParticipantBuiltinTopicData *participant_data,
    const DDS_InstanceHandle_t *publication_handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_take_discovery_snapshot(DDS_DataReader *self, const char *file_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_discovery_snapshot_as_string(DDS_DataReader *self, char *buffer,
                                                                               DDS_UnsignedLong *length);

#ifdef __cplusplus
}
#endif

#endif
