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
#include "dds_c/dds_c_builtin_topic_key.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"

DDS_C_BEGIN_DECLS

#ifndef DDS_DOMAIN_PARTICIPANT_TYPE_DEFINED
#define DDS_DOMAIN_PARTICIPANT_TYPE_DEFINED
typedef struct DDS_DomainParticipantImpl DDS_DomainParticipant;
#endif

/* The core's handle of a registered plug-in. */
typedef struct DISCPluginHandle *QOLV_Discovery_PluginHandle;

/* A plug-in's own tag for the entities it asserts: 32 octets only the
 * plug-in reads (its compare_cookies compares two of them). */
typedef struct QOLV_Discovery_Cookie_t {
    DDS_Octet value[32];
} QOLV_Discovery_Cookie_t;

/* The participant's name for an asserted cookie. */
typedef struct QOLV_Discovery_CookieHandle {
    DDS_UnsignedLongLong value;
} QOLV_Discovery_CookieHandle;

/* Who told the plug-in of an entity, and when.  The information passed
 * with an assertion is kept with the entity and shows in the discovery
 * snapshots that list it ("discovered_by", "discovered_at"). */
typedef struct QOLV_Discovery_DiscoveryInformation {
    DDS_BuiltinTopicKey_t discovered_by;
    DDS_Time_t timestamp;
} QOLV_Discovery_DiscoveryInformation;

/* What get_plugin_information fills: a text about the plug-in, shown as
 * "discovery_plugin" in the discovery snapshots beside each entity the
 * plug-in asserted.  It is zeroed before the call, and cut to end with a
 * NUL after it. */
#define QOLV_DISCOVERY_PLUGIN_INFORMATION_SIZE 128
typedef struct QOLV_Discovery_PluginInformation {
    char description[QOLV_DISCOVERY_PLUGIN_INFORMATION_SIZE];
} QOLV_Discovery_PluginInformation;

typedef struct QOLV_Discovery_ParticipantPlugin QOLV_Discovery_ParticipantPlugin;
typedef struct QOLV_Discovery_EndpointPlugin QOLV_Discovery_EndpointPlugin;

/* Operations may be null, except delete_plugin, without which the
 * participant cannot release the plug-in. */
struct QOLV_Discovery_ParticipantPlugin {
    int (*compare_cookies)(const void *cookie_a, const void *cookie_b);
    void (*registered)(QOLV_Discovery_ParticipantPlugin *self, QOLV_Discovery_PluginHandle handle);
    /* information: a QOLV_Discovery_PluginInformation. */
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
    /* information: a QOLV_Discovery_PluginInformation. */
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

/* The tables registration hands the participant: each forwards one event
 * to the plug-in's operation of the same name, with the event's data
 * converted into the built-in topic data record. */
struct DISCParticipantDiscoveryPluginListener;
struct DISCEndpointDiscoveryPluginListener;
extern DDS_DLLEXPORT const struct DISCParticipantDiscoveryPluginListener DDS_Discovery_ParticipantDiscovery_LISTENER;
extern DDS_DLLEXPORT const struct DISCEndpointDiscoveryPluginListener DDS_Discovery_EndpointDiscovery_LISTENER;

/* What a plug-in tells its participant.  Each returns
 * DDS_RETCODE_BAD_PARAMETER for a null handle or a null required
 * argument, DDS_RETCODE_ERROR when the participant refuses (an unknown
 * cookie or entity; an endpoint whose participant is not discovered),
 * else DDS_RETCODE_OK.  discovery_info and the cookie handle of an
 * assertion may be null.
 *
 * An asserted participant shows in the built-in readers and
 * discovered-participant queries; an asserted writer or reader in those
 * of endpoints, and it is matched with the participant's own readers or
 * writers.  Removing and unregistering both make the entity leave; a
 * participant leaves with its writers and readers.  Removing a cookie
 * forgets it; what was asserted under it stays. */
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_assert_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_Cookie_t *cookie_value);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_remove_cookie(
    QOLV_Discovery_PluginHandle plugin, const QOLV_Discovery_CookieHandle *cookie_handle);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_remove_cookie_by_value(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_Cookie_t *cookie_value);
/* DDS_RETCODE_UNSUPPORTED when the participant cannot take it (one of
 * this process, or one that is ignored). */
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_assert_remote_participant(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_ParticipantBuiltinTopicData *remote_participant_data,
    const QOLV_Discovery_DiscoveryInformation *discovery_info, const QOLV_Discovery_CookieHandle *cookie_handle);
/* discovered_by must be given; it is not read further. */
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_remove_remote_participant(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *discovered_by,
    const DDS_BuiltinTopicKey_t *remote_participant_key, const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_unregister_remote_participant(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_participant_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_remove_remote_participants_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_ParticipantPluginSupport_unregister_remote_participants_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);

DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_assert_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_Cookie_t *cookie_value);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_cookie(
    QOLV_Discovery_PluginHandle plugin, const QOLV_Discovery_CookieHandle *cookie_handle);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_cookie_by_value(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_Cookie_t *cookie_value);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_assert_remote_datawriter(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_PublicationBuiltinTopicData *remote_datawriter,
    const QOLV_Discovery_DiscoveryInformation *discovery_info, const QOLV_Discovery_CookieHandle *cookie_handle);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriter(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_datawriter_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_unregister_remote_datawriter(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_datawriter_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_assert_remote_datareader(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_SubscriptionBuiltinTopicData *remote_datareader_data,
    const QOLV_Discovery_DiscoveryInformation *discovery_info, const QOLV_Discovery_CookieHandle *cookie_handle);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_remote_datareader(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_datareader_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_unregister_remote_datareader(
    QOLV_Discovery_PluginHandle plugin_handle, const DDS_BuiltinTopicKey_t *remote_datareader_key,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_unregister_remote_datawriters_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_unregister_remote_datareaders_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_remote_datawriters_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Discovery_EndpointPluginSupport_remove_remote_datareaders_by_cookie(
    QOLV_Discovery_PluginHandle plugin_handle, const QOLV_Discovery_CookieHandle *cookie_handle,
    const QOLV_Discovery_DiscoveryInformation *discovery_info);

DDS_C_END_DECLS

#endif
