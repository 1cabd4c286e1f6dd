/* XML QoS profiles through the participant factory, the factory's default
 * participant QoS, and the participant operations that change its QoS.
 *
 * Profiles load on first need from the built-in documents, the
 * installation, QOLV_QOS_PROFILES, the working directory's
 * QOLV_QOS_PROFILES.xml and USER_QOS_PROFILES.xml, and the factory QoS's
 * profile policy.  A null library or profile name stands for the
 * default.
 *
 * Documents are outside input and are refused, with the limit named in
 * the log, when one goes beyond: 32 MiB per document, 1024 attributes on
 * one element, 1024 alternatives in one "[a|b|...]" URL group, 64 levels
 * of base profiles or QoS elements below any one, and 512 ancestors drawn
 * on by any one.  One document may not define two profiles of one name in
 * a library; a later document may redefine a profile (the later wins). */
#ifndef DDS_C_DOMAIN_PROFILES_H
#define DDS_C_DOMAIN_PROFILES_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "dds_c/dds_c_typecode.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct DDS_FactoryPluginSupport;

/* ---- Loading ---- */
/* Reads every source unless profiles are loaded. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_load_profiles(DDS_DomainParticipantFactory *self);
/* Reads every source again. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_reload_profiles(DDS_DomainParticipantFactory *self);
/* Frees the loaded documents; the defaults stay as they are. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_unload_profiles(DDS_DomainParticipantFactory *self);

/* ---- Default participant QoS ---- */
/* DDS_PARTICIPANT_QOS_DEFAULT stores a freshly computed default. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_participant_qos(
    DDS_DomainParticipantFactory *self, const DDS_DomainParticipantQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_participant_qos_with_profile(
    DDS_DomainParticipantFactory *self, const char *library_name, const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_default_participant_qos(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantQos *qos);

/* ---- Default library and profile ---- */
/* The names, owned by the factory; null when unset.  They load nothing. */
DDS_DLLEXPORT const char *DDS_DomainParticipantFactory_get_default_library(DDS_DomainParticipantFactory *self);
DDS_DLLEXPORT const char *DDS_DomainParticipantFactory_get_default_profile(DDS_DomainParticipantFactory *self);
DDS_DLLEXPORT const char *DDS_DomainParticipantFactory_get_default_profile_library(DDS_DomainParticipantFactory *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_library(DDS_DomainParticipantFactory *self,
                                                                                const char *library_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_profile(DDS_DomainParticipantFactory *self,
                                                                                const char *library_name,
                                                                                const char *profile_name);

/* ---- QoS from profiles (into the caller's initialized record) ---- */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_participant_qos_from_profile(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantQos *qos, const char *library_name,
    const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_participant_factory_qos_from_profile(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantFactoryQos *qos, const char *library_name,
    const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_publisher_qos_from_profile(
    DDS_DomainParticipantFactory *self, DDS_PublisherQos *qos, const char *library_name, const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_subscriber_qos_from_profile(
    DDS_DomainParticipantFactory *self, DDS_SubscriberQos *qos, const char *library_name, const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_datareader_qos_from_profile(
    DDS_DomainParticipantFactory *self, DDS_DataReaderQos *qos, const char *library_name, const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_datareader_qos_from_profile_w_topic_name(
    DDS_DomainParticipantFactory *self, DDS_DataReaderQos *qos, const char *library_name, const char *profile_name,
    const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_datawriter_qos_from_profile(
    DDS_DomainParticipantFactory *self, DDS_DataWriterQos *qos, const char *library_name, const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_datawriter_qos_from_profile_w_topic_name(
    DDS_DomainParticipantFactory *self, DDS_DataWriterQos *qos, const char *library_name, const char *profile_name,
    const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_topic_qos_from_profile(
    DDS_DomainParticipantFactory *self, DDS_TopicQos *qos, const char *library_name, const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_topic_qos_from_profile_w_topic_name(
    DDS_DomainParticipantFactory *self, DDS_TopicQos *qos, const char *library_name, const char *profile_name,
    const char *topic_name);

/* ---- Names and types ----
 * An owned sequence grows as needed; a loaned one receives a name only in
 * an element string with room for it (else DDS_RETCODE_OUT_OF_RESOURCES). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_qos_profile_libraries(
    DDS_DomainParticipantFactory *self, struct DDS_StringSeq *library_names);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_qos_profiles(DDS_DomainParticipantFactory *self,
                                                                             struct DDS_StringSeq *profile_names,
                                                                             const char *library_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_type_libraries(DDS_DomainParticipantFactory *self,
                                                                               struct DDS_StringSeq *library_names);
/* Owned by the loaded documents; null when not found. */
DDS_DLLEXPORT DDS_TypeCode *DDS_DomainParticipantFactory_get_typecode_from_type_library(
    DDS_DomainParticipantFactory *self, const char *library_name, const char *type_name);
/* Looks in the first type library only. */
DDS_DLLEXPORT DDS_TypeCode *DDS_DomainParticipantFactory_get_typecode_from_config(DDS_DomainParticipantFactory *self,
                                                                                  const char *type_name);

/* ---- XML elements of the loaded documents ----
 * They load nothing: before profiles are loaded every name is unknown
 * (DDS_RETCODE_BAD_PARAMETER).  load_xml_element parses the element text
 * inside the object parent_name designates ("" or "::" for the root) and
 * stores in *qualified_name a new string (DDS_String_free) naming it; a
 * text with no element is refused (DDS_RETCODE_BAD_PARAMETER).
 * unload_xml_element refuses (DDS_RETCODE_PRECONDITION_NOT_MET) an element
 * that another one inherits from, by base_name or a list of bases. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_load_xml_element(DDS_DomainParticipantFactory *self,
                                                                             char **qualified_name,
                                                                             const char *parent_name,
                                                                             const char *xml_element_str);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_unload_xml_element(DDS_DomainParticipantFactory *self,
                                                                               const char *qualified_name);
/* "" saves the whole tree. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_save_xml_element(DDS_DomainParticipantFactory *self,
                                                                             struct ZUVXMLSaveContext *context,
                                                                             const char *name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_save_xml_element_children(
    DDS_DomainParticipantFactory *self, struct ZUVXMLSaveContext *context, const char *name);

/* ---- Participants by profile and by name ---- */
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_with_profile(
    DDS_DomainParticipantFactory *self, DDS_DomainId_t domain_id, const char *library_name, const char *profile_name,
    const struct DDS_DomainParticipantListener *listener, DDS_StatusMask mask);
/* The newest participant of that exact name, or null. */
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_lookup_participant_by_name(
    DDS_DomainParticipantFactory *self, const char *participant_name);

/* ---- Participants from configuration ---- */
/* The participant of a participant configuration ("Library::Participant")
 * with its topics, publishers, subscribers, writers and readers, or null
 * (nothing of it left).  Its name is unique among the factory's
 * participants (P, P#1, P#2 ...) unless the parameters or its QoS name
 * it; the parameters may also give its domain id and the QoS profiles of
 * the participant and of what it holds. */
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_from_config(
    DDS_DomainParticipantFactory *self, const char *configuration_name);
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_from_config_w_params(
    DDS_DomainParticipantFactory *self, const char *configuration_name,
    const DDS_DomainParticipantConfigParams_t *params);
/* As above, reading the documents of provider (loaded if need be); null
 * means the factory's.  The arguments are not checked. */
struct DDS_QosProvider;
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_from_config_w_paramsI(
    DDS_DomainParticipantFactory *self, struct DDS_QosProvider *provider, const char *configuration_name,
    const DDS_DomainParticipantConfigParams_t *params);

/* ---- Participant QoS ---- */
/* Pushes the QoS into the participant's layers in turn; a refusal leaves
 * the layers before it changed.  DDS_PARTICIPANT_QOS_DEFAULT stands for
 * the factory's default participant QoS. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_qos(DDS_DomainParticipant *self,
                                                             const DDS_DomainParticipantQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_qos_with_profile(DDS_DomainParticipant *self,
                                                                          const char *library_name,
                                                                          const char *profile_name);
/* Adds or changes one property and sets the resulting QoS. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_property(DDS_DomainParticipant *self,
                                                                  const char *property_name, const char *value,
                                                                  DDS_Boolean propagate);
/* ---- A participant's default library and profile ----
 * The participant's names when set, else the factory's; owned by their
 * holder.  Every participant operation that takes a profile falls back on
 * them (then the factory's) for the names it is not given. */
DDS_DLLEXPORT const char *DDS_DomainParticipant_get_default_library(DDS_DomainParticipant *self);
DDS_DLLEXPORT const char *DDS_DomainParticipant_get_default_profile(DDS_DomainParticipant *self);
DDS_DLLEXPORT const char *DDS_DomainParticipant_get_default_profile_library(DDS_DomainParticipant *self);
/* Null clears the participant's name. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_library(DDS_DomainParticipant *self,
                                                                         const char *library_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_profile(DDS_DomainParticipant *self,
                                                                         const char *library_name,
                                                                         const char *profile_name);

/* ---- Children's default QoS from a profile ----
 * Topics, writers and readers remember the profile and read it again,
 * with the topic's name, whenever the default is needed; publishers and
 * subscribers take the profile's QoS now. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_topic_qos_with_profile(DDS_DomainParticipant *self,
                                                                                        const char *library_name,
                                                                                        const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_publisher_qos_with_profile(DDS_DomainParticipant *self,
                                                                                            const char *library_name,
                                                                                            const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_subscriber_qos_with_profile(
    DDS_DomainParticipant *self, const char *library_name, const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_datawriter_qos_with_profile(
    DDS_DomainParticipant *self, const char *library_name, const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_datareader_qos_with_profile(
    DDS_DomainParticipant *self, const char *library_name, const char *profile_name);

/* Only before enable, and only once. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_monitoring_listener(
    DDS_DomainParticipant *self, const struct DDS_MonitoringListener *listener);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_unset_monitoring_listener(DDS_DomainParticipant *self);

DDS_C_END_DECLS

#endif
