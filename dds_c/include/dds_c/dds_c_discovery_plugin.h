/* Discovery plug-ins written by an application: the participant-discovery
 * and endpoint-discovery plug-in records, and their registration with a
 * participant that is not enabled yet.
 *
 * The plug-in operations receive the core's argument and the discovery
 * data of the event; the data records are the built-in topic data records
 * (participant, publication, subscription data and their keys), passed by
 * address for the duration of the call. */
#ifndef DDS_C_DISCOVERY_PLUGIN_H
#define DDS_C_DISCOVERY_PLUGIN_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_policy_property.h"

DDS_C_BEGIN_DECLS

#ifndef DDS_DOMAIN_PARTICIPANT_TYPE_DEFINED
#define DDS_DOMAIN_PARTICIPANT_TYPE_DEFINED
typedef struct DDS_DomainParticipantImpl DDS_DomainParticipant;
#endif

/* The core's handle of a registered plug-in. */
typedef struct DISCPluginHandle *QOLV_Discovery_PluginHandle;

typedef struct QOLV_Discovery_ParticipantPlugin QOLV_Discovery_ParticipantPlugin;
typedef struct QOLV_Discovery_EndpointPlugin QOLV_Discovery_EndpointPlugin;

/* Operations may be null, except delete_plugin, without which the
 * participant cannot release the plug-in. */
struct QOLV_Discovery_ParticipantPlugin {
    int (*compare_cookies)(const void *cookie_a, const void *cookie_b);
    void (*registered)(QOLV_Discovery_ParticipantPlugin *self, QOLV_Discovery_PluginHandle handle);
    void (*get_plugin_information)(QOLV_Discovery_ParticipantPlugin *self, void *information);
    void (*after_local_participant_enabled)(QOLV_Discovery_ParticipantPlugin *self, void *argument,
                                            const void *participant_data);
    void (*after_local_participant_changed)(QOLV_Discovery_ParticipantPlugin *self, void *argument,
                                            const void *participant_data);
    void (*before_local_participant_deleted)(QOLV_Discovery_ParticipantPlugin *self, void *argument,
                                             const void *participant_key);
    void (*after_remote_participant_enabled)(QOLV_Discovery_ParticipantPlugin *self, void *argument,
                                             const void *participant_data);
    void (*before_remote_participant_ignored)(QOLV_Discovery_ParticipantPlugin *self, void *argument,
                                              const void *participant_key);
    void (*delete_plugin)(QOLV_Discovery_ParticipantPlugin *self);
};

struct QOLV_Discovery_EndpointPlugin {
    int (*compare_cookies)(const void *cookie_a, const void *cookie_b);
    void (*registered)(QOLV_Discovery_EndpointPlugin *self, QOLV_Discovery_PluginHandle handle);
    void (*after_remote_participant_enabled)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                             const void *participant_data);
    void (*before_remote_participant_unregistered)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                                   const void *participant_key, DDS_Octet flag1, DDS_Octet flag2);
    void (*before_remote_participant_deleted)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                              const void *participant_key, DDS_Octet flag);
    void (*get_plugin_information)(QOLV_Discovery_EndpointPlugin *self, void *information);
    void (*after_local_participant_enabled)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                            const void *participant_data);
    void (*before_local_participant_deleted)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                             const void *participant_key);
    void (*after_local_writer_enabled)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                       const void *publication_data);
    void (*after_local_writer_changed)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                       const void *publication_data);
    void (*after_local_writer_deleted)(QOLV_Discovery_EndpointPlugin *self, void *argument, const void *writer_key);
    void (*after_local_reader_enabled)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                       const void *subscription_data);
    void (*after_local_reader_changed)(QOLV_Discovery_EndpointPlugin *self, void *argument,
                                       const void *subscription_data);
    void (*after_local_reader_deleted)(QOLV_Discovery_EndpointPlugin *self, void *argument, const void *reader_key);
    void (*delete_plugin)(QOLV_Discovery_EndpointPlugin *self);
};

/* The create functions named by "dds.discovery.*.load_plugins" entries. */
typedef QOLV_Discovery_ParticipantPlugin *(*QOLV_Discovery_create_participant_plugin)(
    const DDS_PropertyQosPolicy *property_in);
typedef QOLV_Discovery_EndpointPlugin *(*QOLV_Discovery_create_endpoint_plugin)(
    const DDS_PropertyQosPolicy *property_in);

/* Registers the plug-in with the participant's discovery plug-in manager
 * and calls its registered operation.  DDS_RETCODE_BAD_PARAMETER for a
 * null argument, DDS_RETCODE_ERROR when the manager refuses. */
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_Support_register_participant_plugin(
    DDS_DomainParticipant *disabled_participant, QOLV_Discovery_ParticipantPlugin *discovery_plugin);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_Support_register_endpoint_plugin(
    DDS_DomainParticipant *disabled_participant, QOLV_Discovery_EndpointPlugin *discovery_plugin);
/* -1 when the participant has no discovery plug-in manager. */
DDS_DLLEXPORT DDS_Long QOLV_Discovery_Support_get_num_registered_endpoint_plugins(DDS_DomainParticipant *participant);

DDS_C_END_DECLS

#endif
