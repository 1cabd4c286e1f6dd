/* What a language binding built on this library needs beyond the standard
 * interface: the QoS provider, as an opaque record with the operations the
 * C++ provider calls, and the participant factory's own provider and lock;
 * the slot of an entity and the user object of a condition where the
 * binding keeps its own object, and a guard condition created with its
 * user object already set.  Applications do not call these.
 *
 * A provider has no lock of its own: its owner serializes the calls (the
 * factory's provider under the factory's lock).
 *
 * Loading reads, after the built-in libraries, the installation's file,
 * the URLs of QOLV_QOS_PROFILES and USER_QOS_PROFILES.xml in the working
 * directory unless the profile policy's ignore_resource_profile,
 * ignore_environment_profile and ignore_user_profile say otherwise.  Those
 * documents can name libraries (transports, discovery, security,
 * monitoring) that the participants load by name: a file planted in the
 * working directory is trusted code, so set ignore_user_profile where the
 * working directory is not the application's own. */
#ifndef DDS_C_CXX_SUPPORT_H
#define DDS_C_CXX_SUPPORT_H

#include "dds_c/dds_c_basic_types.h"

#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_flow_controller.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_write_params.h"
#include "dds_c/dds_c_profile_policy.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "dds_c/dds_c_typecode.h"

DDS_C_BEGIN_DECLS

struct DDS_QosProvider;

/* ---- Life cycle and sources ---------------------------------------------------- */

/* A provider of the sources the policy names (copied); nothing is loaded
 * yet.  Null when memory runs out. */
DDS_DLLEXPORT struct DDS_QosProvider *DDS_QosProvider_new(const DDS_ProfileQosPolicy *profile_qos);
/* Frees the provider and the documents it parsed. */
DDS_DLLEXPORT void DDS_QosProvider_delete(struct DDS_QosProvider *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_profile_qos(struct DDS_QosProvider *self,
                                                               DDS_ProfileQosPolicy *profile_qos);
/* Nothing is reloaded, and the parser keeps the flag it was made with. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_set_profile_qos(struct DDS_QosProvider *self,
                                                               const DDS_ProfileQosPolicy *profile_qos);

/* ---- Loading ---------------------------------------------------------------------- */

/* Reads every source when reload is set or nothing is loaded; a failure
 * leaves nothing loaded. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_load_profilesI(struct DDS_QosProvider *self, DDS_Boolean reload);
/* Drops the parsed documents; a later lookup loads them again. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_finalize_profilesI(struct DDS_QosProvider *self);
DDS_DLLEXPORT DDS_Boolean DDS_QosProvider_are_profiles_loaded(const struct DDS_QosProvider *self);

/* ---- Default library and profile ----------------------------------------------------- */

/* The names, owned by the provider; null when unset. */
DDS_DLLEXPORT const char *DDS_QosProvider_get_default_library(const struct DDS_QosProvider *self);
DDS_DLLEXPORT const char *DDS_QosProvider_get_default_profile(const struct DDS_QosProvider *self);
DDS_DLLEXPORT const char *DDS_QosProvider_get_default_profile_library(const struct DDS_QosProvider *self);
/* A null name clears the default library. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_set_default_library(struct DDS_QosProvider *self,
                                                                   const char *library_name);
/* A null profile clears the default profile; a null library means the
 * default library. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_set_default_profile(struct DDS_QosProvider *self,
                                                                   const char *library_name, const char *profile_name);

/* ---- QoS from profiles: copies into the caller's initialized record ---------------------
 * Profiles are loaded when none are; a null profile name means the default
 * profile, a null library name the default library; writer, reader and
 * topic QoS apply the profile's topic filters for a topic name. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_participant_qos_from_profile(struct DDS_QosProvider *self,
                                                                                DDS_DomainParticipantQos *qos,
                                                                                const char *library_name,
                                                                                const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_publisher_qos_from_profile(struct DDS_QosProvider *self,
                                                                              DDS_PublisherQos *qos,
                                                                              const char *library_name,
                                                                              const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_subscriber_qos_from_profile(struct DDS_QosProvider *self,
                                                                               DDS_SubscriberQos *qos,
                                                                               const char *library_name,
                                                                               const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_datareader_qos_from_profile(struct DDS_QosProvider *self,
                                                                               DDS_DataReaderQos *qos,
                                                                               const char *library_name,
                                                                               const char *profile_name,
                                                                               const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_datawriter_qos_from_profile(struct DDS_QosProvider *self,
                                                                               DDS_DataWriterQos *qos,
                                                                               const char *library_name,
                                                                               const char *profile_name,
                                                                               const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_topic_qos_from_profile(struct DDS_QosProvider *self,
                                                                          DDS_TopicQos *qos, const char *library_name,
                                                                          const char *profile_name,
                                                                          const char *topic_name);

/* ---- Names and types ------------------------------------------------------------------- */

DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_qos_profile_libraries(struct DDS_QosProvider *self,
                                                                         struct DDS_StringSeq *library_names);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_type_libraries(struct DDS_QosProvider *self,
                                                                  struct DDS_StringSeq *library_names);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_QosProvider_get_qos_profiles(struct DDS_QosProvider *self,
                                                                struct DDS_StringSeq *profile_names,
                                                                const char *library_name);
/* Owned by the provider's documents; null when not found. */
DDS_DLLEXPORT DDS_TypeCode *DDS_QosProvider_get_typecode_from_type_library(struct DDS_QosProvider *self,
                                                                           const char *library_name,
                                                                           const char *type_name);

/* ---- The participant factory's provider and lock --------------------------------------- */

/* The provider the factory takes its default QoS from; null for a null
 * factory. */
DDS_DLLEXPORT struct DDS_QosProvider *DDS_DomainParticipantFactory_get_qos_providerI(
    DDS_DomainParticipantFactory *self);
/* DDS_RETCODE_OK, or DDS_RETCODE_ERROR (logged) when the lock cannot be
 * taken or given; the lock is recursive. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_lockI(DDS_DomainParticipantFactory *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_unlockI(DDS_DomainParticipantFactory *self);

/* ---- Participants, their built-in subscriber and their types ---------------------------- */

struct ZUVOsapiThreadFactory;

/* Creates the participant without enabling it; autoenable_out (may be
 * null) tells whether the factory QoS asks for created entities to be
 * enabled.  A null thread factory means the factory's own; the built-in
 * types and filters are registered when asked.  Null on failure. */
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_disabledI(
    DDS_DomainParticipantFactory *self, DDS_Boolean *autoenable_out, DDS_DomainId_t domain_id,
    const DDS_DomainParticipantQos *qos, const struct DDS_DomainParticipantListener *listener, DDS_StatusMask mask,
    struct ZUVOsapiThreadFactory *thread_factory_1, struct ZUVOsapiThreadFactory *thread_factory_2,
    struct ZUVOsapiThreadFactory *thread_factory_3, struct ZUVOsapiThreadFactory *thread_factory_4,
    DDS_Boolean register_builtin_types, DDS_Boolean register_builtin_filters);
/* The built-in subscriber of the kind (62, or 137 for the meta subscriber);
 * with create false only an existing one, else it is made (disabled) when
 * missing, created and needs_enable (may be null) telling so. */
DDS_DLLEXPORT DDS_Subscriber *DDS_DomainParticipant_get_builtin_subscriberI(DDS_DomainParticipant *self,
                                                                            DDS_Boolean *created,
                                                                            DDS_Boolean *needs_enable,
                                                                            DDS_Boolean create, DDS_Long kind);
/* TRUE when a type of the name is registered with the participant. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_is_type_registered(DDS_DomainParticipant *self, const char *type_name);

/* ---- Topics, publishers and writers made for a binding ------------------------------------ */

struct DDS_TopicListener;
struct DDS_PublisherListener;
struct DDS_DataWriterListener;

/* The creations without enable: needs_enable (may be null) tells whether
 * the caller enables the new entity once it has its binding object.  Null
 * on failure. */
DDS_DLLEXPORT DDS_Topic *DDS_DomainParticipant_create_topic_disabledI(DDS_DomainParticipant *self,
                                                                      DDS_Boolean *needs_enable, const char *topic_name,
                                                                      const char *type_name, const DDS_TopicQos *qos,
                                                                      const struct DDS_TopicListener *listener,
                                                                      DDS_StatusMask mask);
DDS_DLLEXPORT DDS_Publisher *DDS_DomainParticipant_create_publisher_disabledI(
    DDS_DomainParticipant *self, DDS_Boolean *needs_enable, const DDS_PublisherQos *qos,
    const struct DDS_PublisherListener *listener, DDS_StatusMask mask);
DDS_DLLEXPORT DDS_DataWriter *DDS_Publisher_create_datawriter_disabledI(DDS_Publisher *self, DDS_Boolean *needs_enable,
                                                                        DDS_Topic *topic, const DDS_DataWriterQos *qos,
                                                                        const struct DDS_DataWriterListener *listener,
                                                                        DDS_StatusMask mask);
/* The built-in publisher; with create false only an existing one (null
 * when there is none), else it is made (disabled) when missing. */
DDS_DLLEXPORT DDS_Publisher *DDS_DomainParticipant_get_builtin_publisherI(DDS_DomainParticipant *self,
                                                                          DDS_Boolean *created,
                                                                          DDS_Boolean *needs_enable,
                                                                          DDS_Boolean create);
/* The description's user storage (null when the participant's user object
 * settings give it none). */
DDS_DLLEXPORT void *DDS_TopicDescription_get_user_objectI(DDS_TopicDescription *self);

/* The untyped writer operations: samples are records of the writer's type;
 * remote_participant and identity may be null. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_write_untyped_generalI(DDS_DataWriter *self,
                                                                     const DDS_GUID_t *remote_participant,
                                                                     const DDS_SampleIdentity_t *identity,
                                                                     const void *instance_data,
                                                                     const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_write_w_timestamp_untyped_generalI(
    DDS_DataWriter *self, const DDS_GUID_t *remote_participant, const DDS_SampleIdentity_t *identity,
    const void *instance_data, const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp);
/* params gets the assigned identity back when replace_automatic_values is
 * set. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_write_w_params_untyped_generalI(DDS_DataWriter *self,
                                                                              const DDS_GUID_t *remote_participant,
                                                                              const void *instance_data,
                                                                              struct DDS_WriteParams_t *params);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_dispose_untyped_generalI(DDS_DataWriter *self,
                                                                       const DDS_GUID_t *remote_participant,
                                                                       const DDS_SampleIdentity_t *identity,
                                                                       const void *instance_data,
                                                                       const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_dispose_w_timestamp_untyped_generalI(
    DDS_DataWriter *self, const DDS_GUID_t *remote_participant, const DDS_SampleIdentity_t *identity,
    const void *instance_data, const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_dispose_w_params_untyped_generalI(DDS_DataWriter *self,
                                                                                const DDS_GUID_t *remote_participant,
                                                                                const void *instance_data,
                                                                                struct DDS_WriteParams_t *params);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_unregister_instance_untyped_generalI(DDS_DataWriter *self,
                                                                                   const DDS_GUID_t *remote_participant,
                                                                                   const void *instance_data,
                                                                                   const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_unregister_instance_w_timestamp_untyped_generalI(
    DDS_DataWriter *self, const DDS_GUID_t *remote_participant, const void *instance_data,
    const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_unregister_instance_w_params_untyped_generalI(
    DDS_DataWriter *self, const DDS_GUID_t *remote_participant, const void *instance_data,
    struct DDS_WriteParams_t *params);
/* The registrations write the new handle (nil on failure) into *handle and
 * return handle; the parameter form writes it into params->handle. */
DDS_DLLEXPORT DDS_InstanceHandle_t *DDS_DataWriter_register_instance_untypedI(DDS_InstanceHandle_t *handle,
                                                                              DDS_DataWriter *self,
                                                                              const void *instance_data);
DDS_DLLEXPORT DDS_InstanceHandle_t *DDS_DataWriter_register_instance_w_timestamp_untypedI(
    DDS_InstanceHandle_t *handle, DDS_DataWriter *self, const void *instance_data, const DDS_Time_t *source_timestamp);
DDS_DLLEXPORT DDS_InstanceHandle_t *DDS_DataWriter_register_instance_w_params_untypedI(
    DDS_InstanceHandle_t *handle, DDS_DataWriter *self, const void *instance_data, struct DDS_WriteParams_t *params);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_key_value_untypedI(DDS_DataWriter *self, void *key_holder,
                                                                     const DDS_InstanceHandle_t *handle);
/* Writes the instance's handle (nil when unknown) into *handle and returns
 * handle. */
DDS_DLLEXPORT DDS_InstanceHandle_t *DDS_DataWriter_lookup_instance_untypedI(DDS_DataWriter *self,
                                                                            DDS_InstanceHandle_t *handle,
                                                                            const void *key_holder);

/* ---- Subscribers and readers made for a binding ---------------------------------------- */

struct DDS_SubscriberListener;
struct DDS_DataReaderListener;

/* As the topic, publisher and writer creations above: disabled, with
 * needs_enable (may be null) telling whether the caller enables the new
 * entity.  Null on failure. */
DDS_DLLEXPORT DDS_Subscriber *DDS_DomainParticipant_create_subscriber_disabledI(
    DDS_DomainParticipant *self, DDS_Boolean *needs_enable, const DDS_SubscriberQos *qos,
    const struct DDS_SubscriberListener *listener, DDS_StatusMask mask);
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_create_datareader_disabledI(DDS_Subscriber *self,
                                                                        DDS_Boolean *needs_enable,
                                                                        DDS_TopicDescription *topic,
                                                                        const DDS_DataReaderQos *qos,
                                                                        const struct DDS_DataReaderListener *listener,
                                                                        DDS_StatusMask mask);

/* The untyped reads under every typed reader.  They share their leading
 * arguments: the reader; out the loan flag, the sample-pointer array and
 * the count; the information sequence; the data sequence's length,
 * maximum, ownership and contiguous buffer (the copy target, null when
 * lending); the size of one sample; the most samples to return.  A data
 * maximum of 0 lends: the array and the information stay the reader's
 * until DDS_DataReader_return_loan_untypedI.  The last argument is the
 * take flag.  DDS_RETCODE_NO_DATA when nothing is selected. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_read_or_take_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states,
    DDS_Boolean take);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_read_or_take_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples, DDS_ReadCondition *condition,
    DDS_Boolean take);
/* guid: the one writer to read from (null: any). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_read_or_take_instance_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *a_handle, const DDS_GUID_t *guid, DDS_SampleStateMask sample_states,
    DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states, DDS_Boolean take);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_read_or_take_instance_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *a_handle, DDS_ReadCondition *condition, DDS_Boolean take);
/* The instance after previous_handle in the reader's order (nil: the
 * first). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_read_or_take_next_instance_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *previous_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
    DDS_InstanceStateMask instance_states, DDS_Boolean take);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_read_or_take_next_instance_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition, DDS_Boolean take);
/* Copies the next sample into received_data and its information into
 * sample_info; DDS_RETCODE_NO_DATA when there is none. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_read_or_take_next_sample_untypedI(DDS_DataReader *self,
                                                                                void *received_data,
                                                                                DDS_SampleInfo *sample_info,
                                                                                DDS_Boolean take);
/* Gives back a loan: the lent array, which info_seq's read tokens must
 * name together with this reader (DDS_RETCODE_PRECONDITION_NOT_MET
 * otherwise). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_return_loan_untypedI(DDS_DataReader *self, void **received_data,
                                                                   DDS_SampleInfoSeq *info_seq);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_key_value_untypedI(DDS_DataReader *self, void *key_holder,
                                                                     const DDS_InstanceHandle_t *handle);
/* The instance's handle; nil when the reader does not know it. */
DDS_DLLEXPORT DDS_InstanceHandle_t DDS_DataReader_lookup_instance_untypedI(DDS_DataReader *self,
                                                                           const void *key_holder);

/* ---- Language binding slots ------------------------------------------------------------ */

/* The entity's binding slot: null until the binding stores a pointer. */
DDS_DLLEXPORT void *DDS_Entity_get_reserved_cxx_dataI(DDS_Entity *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Entity_set_reserved_cxx_dataI(DDS_Entity *self, void *data);

/* The flow controller's user-object area, which the participant's
 * user-object QoS reserves (null when it reserves none): assert marks it
 * in use and returns it; get returns it once asserted, else null. */
DDS_DLLEXPORT void *DDS_FlowController_assert_user_objectI(DDS_FlowController *self);
DDS_DLLEXPORT void *DDS_FlowController_get_user_objectI(DDS_FlowController *self);

/* The condition's user object: null until the binding stores a pointer. */
DDS_DLLEXPORT void *DDS_Condition_get_user_objectI(DDS_Condition *self);
DDS_DLLEXPORT void DDS_Condition_set_user_objectI(DDS_Condition *self, void *user_object);

/* The trigger value, read without the calling thread's worker (a binding's
 * dispatch reads it for every triggered condition); false for null. */
DDS_DLLEXPORT DDS_Boolean DDS_Condition_get_trigger_valueI(DDS_Condition *self);

/* A guard condition of the factory with its user object; null on failure. */
DDS_DLLEXPORT DDS_GuardCondition *DDS_GuardCondition_newI(DDS_DomainParticipantFactory *factory, void *user_object);

DDS_C_END_DECLS

#endif
