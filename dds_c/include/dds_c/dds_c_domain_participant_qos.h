/* The QoS of a domain participant: its twenty policies, their defaults
 * (with the system-information properties), life cycle, comparison,
 * consistency, XML text, and the translation into and out of the core's
 * participant, service, discovery, liveliness, locator-ping and plug-in
 * manager records. */
#ifndef DDS_C_DOMAIN_PARTICIPANT_QOS_H
#define DDS_C_DOMAIN_PARTICIPANT_QOS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_discovery_config.h"
#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_participant_threads.h"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_qos_policy.h"

DDS_C_BEGIN_DECLS

/* A domain participant.  Its record begins with the entity base
 * (DDS_Entity). */
typedef struct DDS_DomainParticipantImpl DDS_DomainParticipant;

struct ZUVXMLSaveContext;
struct PRESParticipantProperty;
struct PRESServiceProperty;
struct PRESLivelinessProperty;
struct PRESLocatorPingProperty;
struct DISCSimpleParticipantDiscoveryBasePluginProperty;
struct DISCSimpleParticipantDiscoveryPluginProperty;
struct DISCSimpleParticipantDiscoveryPlugin2Property;
struct DISCSimpleEndpointDiscoveryPluginProperty;
struct DISCPluginManagerProperty;

typedef struct DDS_DomainParticipantQos {
    DDS_UserDataQosPolicy user_data;
    DDS_EntityFactoryQosPolicy entity_factory;
    DDS_WireProtocolQosPolicy wire_protocol;
    DDS_TransportBuiltinQosPolicy transport_builtin;
    DDS_TransportUnicastQosPolicy default_unicast;
    DDS_DiscoveryQosPolicy discovery;
    DDS_DomainParticipantResourceLimitsQosPolicy resource_limits;
    DDS_EventQosPolicy event;
    DDS_ReceiverPoolQosPolicy receiver_pool;
    DDS_DatabaseQosPolicy database;
    DDS_DiscoveryConfigQosPolicy discovery_config;
    DDS_ExclusiveAreaQosPolicy exclusive_area;
    DDS_PropertyQosPolicy property;
    DDS_EntityNameQosPolicy participant_name;
    DDS_TransportMulticastMappingQosPolicy multicast_mapping;
    DDS_ServiceQosPolicy service;
    DDS_PartitionQosPolicy partition;
    DDS_UserObjectQosPolicy user_object;
    DDS_DomainParticipantProtocolQosPolicy protocol;
    DDS_TypeSupportQosPolicy type_support;
} DDS_DomainParticipantQos;

/* What DDS_DomainParticipantQos_initialize copies before it prepares the
 * members that own memory.  Passed in place of a participant QoS it stands
 * for the factory's default participant QoS. */
extern DDS_DLLEXPORT const DDS_DomainParticipantQos DDS_PARTICIPANT_QOS_DEFAULT;
/* As the base of DDS_DomainParticipantQos_to_string_w_params: write every
 * member. */
extern DDS_DLLEXPORT const DDS_DomainParticipantQos *const DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL;

/* Properties of the system information that every default carries (and
 * that travel with the participant's announcements). */
#define DDS_SYS_INFO_HOSTNAME_PROPERTY            "dds.sys_info.hostname"
#define DDS_SYS_INFO_PROCESS_ID_PROPERTY          "dds.sys_info.process_id"
#define DDS_SYS_INFO_EXECUTABLE_FILEPATH_PROPERTY "dds.sys_info.executable_filepath"
#define DDS_SYS_INFO_TARGET_PROPERTY              "dds.sys_info.target"
#define DDS_SYS_INFO_CREATION_TIMESTAMP_PROPERTY  "dds.sys_info.creation_timestamp"
#define DDS_SYS_INFO_EXECUTION_TIMESTAMP_PROPERTY "dds.sys_info.execution_timestamp"
#define DDS_SYS_INFO_USERNAME_PROPERTY            "dds.sys_info.username"

/* ---- Life cycle ---- */
/* Prepares a record (every member at its initial value, no system
 * properties); it must be finalized. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_initialize(DDS_DomainParticipantQos *self);
/* Writes the defaults, system properties included, over a record just
 * initialized (what its members held is not released).  Fails with the
 * discovery default's code (reading the default peers), leaving the
 * members after discovery unchanged. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_get_defaultI(DDS_DomainParticipantQos *self);
/* Adds the "dds.sys_info." properties the system can supply. */
DDS_DLLEXPORT void DDS_DomainParticipantQos_add_system_propertiesI(DDS_PropertyQosPolicy *policy);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_finalize(DDS_DomainParticipantQos *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_copy(DDS_DomainParticipantQos *out,
                                                             const DDS_DomainParticipantQos *in);
/* Deep copy (user data only with copy_user_data).  A failed member copy
 * gives DDS_RETCODE_ERROR with the members before it copied (out stays
 * finalizable). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_copyI(DDS_DomainParticipantQos *out,
                                                              const DDS_DomainParticipantQos *in,
                                                              DDS_Boolean copy_user_data);
/* Two nulls are equal; the first unequal policy is printed. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantQos_equals(const DDS_DomainParticipantQos *left,
                                                          const DDS_DomainParticipantQos *right);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantQos_equals_w_params(const DDS_DomainParticipantQos *left,
                                                                   const DDS_DomainParticipantQos *right,
                                                                   DDS_Boolean report);

/* ---- Consistency ---- */
/* The rules every creation, set_qos and change of the factory's default
 * apply: DDS_RETCODE_OK, DDS_RETCODE_INCONSISTENT_POLICY, or
 * DDS_RETCODE_IMMUTABLE_POLICY for a property that may no longer change
 * on the participant given (null before creation).  domain_id -1 skips
 * the port computation for a domain.  The record is not changed. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_is_consistentI(const DDS_DomainParticipantQos *self,
                                                                       DDS_DomainParticipant *participant,
                                                                       DDS_Long domain_id);
/* A security plug-in set is configured ("com.zuv.serv.load_plugin"). */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantQos_is_security_enabled(const DDS_DomainParticipantQos *self);
/* RTPS messages carry a header extension: the message-length or timestamp
 * extension is asked for, or CRCs are computed of a kind the extension
 * carries. */
DDS_DLLEXPORT DDS_Boolean DDSDomainParticipantQos_isRtpsHeaderExtensionEnabled(const DDS_DomainParticipantQos *self);
/* Asserts the properties that load the limited-bandwidth endpoint
 * discovery plug-in; on failure the ones asserted are removed again. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantQos_assertLBEDProperties(DDS_PropertyQosPolicy *policy);

/* ---- XML text ---- */
/* Element "domain_participant_qos" (with a name attribute when name is not
 * null) holding what differs from base (everything without a base).  A
 * standalone format wraps it in a whole document.  Property values whose
 * names mark them secret are written redacted. */
DDS_DLLEXPORT void DDS_DomainParticipantQos_save(const DDS_DomainParticipantQos *self,
                                                 const DDS_DomainParticipantQos *base, const char *name,
                                                 struct ZUVXMLSaveContext *context, const DDS_QosPrintFormat *format);
/* The XML text into buffer of *size characters; a null buffer only sets
 * *size to the size needed.  A buffer too small gives
 * DDS_RETCODE_BAD_PARAMETER and the size needed in *size. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_to_string_w_params(const DDS_DomainParticipantQos *self,
                                                                           char *buffer, DDS_UnsignedLong *size,
                                                                           const DDS_DomainParticipantQos *base,
                                                                           const DDS_QosPrintFormat *format);
/* The members that differ from the initial values. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_to_string(const DDS_DomainParticipantQos *self, char *buffer,
                                                                  DDS_UnsignedLong *size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_print(const DDS_DomainParticipantQos *self);
/* Prints the record, after the participant's names, when local-status
 * logging of the domain is on. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_log(const DDS_DomainParticipantQos *self);
DDS_DLLEXPORT const DDS_DomainParticipantQos *DDS_DomainParticipantQos_get_print_all_sentinelI(void);

/* ---- Translation into and out of the core's records ----
 * The to-operations write only the members they name and stop at the
 * first failing step (the liveliness one goes on), leaving the record
 * partly filled.  What the core participant record receives by
 * reference (see struct PRESParticipantProperty) must outlive its use. */

/* TRUE on success.  The property sequence receives an element array that
 * the caller releases (DDS_PropertyQosPolicy_finalize_presentation_policyI)
 * once the core has the record; its partition needs a buffer. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantQos_to_participant_property(const DDS_DomainParticipantQos *self,
                                                                           struct PRESParticipantProperty *property);
/* Reads back every member the record carries; failures are logged and
 * the rest is still read. */
DDS_DLLEXPORT void DDS_DomainParticipantQos_from_participant_property(DDS_DomainParticipantQos *self,
                                                                      const struct PRESParticipantProperty *property);
/* Sizes the record's user data, property sequence and entity name before
 * the core fills them; finalize_presentation_qosI releases the property
 * sequence and the entity name again. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_setup_presentation_qosI(
    DDS_DomainParticipantQos *self, struct PRESParticipantProperty *property, DDS_Long user_data_max_length,
    DDS_Long property_list_max_length, DDS_Long property_string_max_length);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DomainParticipantQos_finalize_presentation_qosI(struct PRESParticipantProperty *property);

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_to_service_property(const DDS_DomainParticipantQos *self,
                                                                            struct PRESServiceProperty *property);
DDS_DLLEXPORT void DDS_DomainParticipantQos_from_service_property(DDS_DomainParticipantQos *self,
                                                                  const struct PRESServiceProperty *property);
/* Whether two records size the publish-subscribe service alike. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantQos_is_service_qos_equal(const DDS_DomainParticipantQos *left,
                                                                        const DDS_DomainParticipantQos *right);

/* The discovery records.  participant may be null where only the built-in
 * flow controllers are needed (the base and the endpoint-discovery
 * record); the participant-discovery records read the participant's core
 * participant and GUID prefix and fail with 1 without them. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_to_spdp_base_property(
    const DDS_DomainParticipantQos *self, struct DISCSimpleParticipantDiscoveryBasePluginProperty *property,
    DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_to_spdp_property(
    const DDS_DomainParticipantQos *self, struct DISCSimpleParticipantDiscoveryPluginProperty *property,
    DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_to_spdp2_property(
    const DDS_DomainParticipantQos *self, struct DISCSimpleParticipantDiscoveryPlugin2Property *property,
    DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantQos_to_sedp_property(
    const DDS_DomainParticipantQos *self, struct DISCSimpleEndpointDiscoveryPluginProperty *property,
    DDS_DomainParticipant *participant);
DDS_DLLEXPORT void DDS_DomainParticipantQos_to_liveliness_property(const DDS_DomainParticipantQos *self,
                                                                   struct PRESLivelinessProperty *property);
DDS_DLLEXPORT void DDS_DomainParticipantQos_to_locator_ping_property(const DDS_DomainParticipantQos *self,
                                                                     struct PRESLocatorPingProperty *property);
DDS_DLLEXPORT void DDS_DomainParticipantQos_to_discovery_plugin_manager_property(
    const DDS_DomainParticipantQos *self, struct DISCPluginManagerProperty *property);

DDS_C_END_DECLS

#endif
