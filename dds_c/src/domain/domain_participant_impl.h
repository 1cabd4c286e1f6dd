// The participant record and the operations the participant's own
// sources share.
//
// The record is not allocated by this library: it is the user object of
// the core participant, which reserves it (with the application's user
// area after it) and frees it with itself.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_IMPL_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_IMPL_H

#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_flow_controller.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "domain/domain_participant_concurrency.h"
#include "domain/domain_participant_configurator.h"
#include "domain/domain_participant_discovery.h"
#include "domain/domain_participant_factory_impl.h"
#include "infrastructure/domain_participant_globals.h"
#include "domain/domain_participant_liveliness.h"
#include "domain/domain_participant_presentation.h"
#include "domain/domain_participant_service.h"
#include "infrastructure/participant_access.h"
#include "domain/thread_factory_adapter.h"
#include "infrastructure/entity_impl.h"
#include "infrastructure/listener_latch.h"
#include "qolvcore/transport.h"
#include "runtime/monitoring_seam.h"
#include "builtin/builtin_registry.h"
#include "security/trust_plugins.h"

// Which profile supplied a default QoS of the participant's children.
struct DDS_DomainParticipantQosOrigin {
    char *library;
    char *profile;
    DDS_Boolean set;
};

// Copies of the resource limits the participant's children are checked
// against.
struct DDS_DomainParticipantResourceLimitCopies {
    DDS_Long participant_user_data_max_length;
    DDS_Long topic_data_max_length;
    DDS_Long publisher_group_data_max_length;
    DDS_Long subscriber_group_data_max_length;
    DDS_Long writer_user_data_max_length;
    DDS_Long reader_user_data_max_length;
    DDS_Long max_endpoint_groups;
    DDS_Long max_endpoint_group_cumulative_characters;
    DDS_Long max_partitions;
    DDS_Long max_partition_cumulative_characters;
    DDS_Long channel_seq_max_length;
    DDS_Long channel_filter_expression_max_length;
    DDS_Long participant_property_string_max_length;
    DDS_Long participant_property_list_max_length;
    DDS_Long transport_info_list_max_length;
    DDS_Long writer_property_string_max_length;
    DDS_Long writer_property_list_max_length;
    DDS_Long reader_property_string_max_length;
    DDS_Long reader_property_list_max_length;
    DDS_Long writer_data_tag_string_max_length;
    DDS_Long writer_data_tag_list_max_length;
    DDS_Long reader_data_tag_string_max_length;
    DDS_Long reader_data_tag_list_max_length;
};

// The states of enable.
#define DDS_DOMAIN_PARTICIPANT_DISABLED 0
#define DDS_DOMAIN_PARTICIPANT_ENABLED  1
#define DDS_DOMAIN_PARTICIPANT_ENABLING 2

struct DDS_DomainParticipantImpl {
    // First: a participant is its entity.
    struct DDS_EntityImpl entity;
    // What children created with the default QoS get.
    DDS_TopicQos default_topic_qos;
    DDS_PublisherQos default_publisher_qos;
    DDS_SubscriberQos default_subscriber_qos;
    DDS_DataWriterQos default_datawriter_qos;
    DDS_DataReaderQos default_datareader_qos;
    DDS_FlowControllerProperty_t default_flowcontroller_property;
    DDS_Publisher *implicit_publisher;
    DDS_Subscriber *implicit_subscriber;
    // The entities the participant makes for itself.
    struct DDS_Builtin builtin;
    // Set by an enable whose "dds.domain_participant.auto_enable_builtin_entities"
    // is false: built-in entities are then left for the application to enable.
    DDS_Boolean builtin_entities_manual;
    DDS_Long domain_id;
    struct DDS_DomainParticipantService service;
    struct DDS_DomainParticipantDiscovery discovery;
    struct DDS_DomainParticipantLiveliness liveliness;
    struct DDS_DomainParticipantLocatorPing locator_ping;
    struct DDS_DomainParticipantMonitoring monitoring;
    struct DDS_DomainParticipantMonitoringState monitoring_state;
    DDS_UserObjectQosPolicy user_object;
    DDS_Boolean use_shared_exclusive_area;
    struct DDS_DomainParticipantResourceLimitCopies limits;
    DDS_Long max_rtps_overhead;                                   // -1: none
    DDS_UnsignedLong network_interface_event_notification_delay;  // milliseconds
    DDS_Boolean force_endpoint_announcement_on_ip_mobility_event;
    DDS_Long property_validation_action;
    char *name;  // owned; null when unnamed
    DDS_Long enabled_builtin_channels;
    struct DDS_DomainParticipantGlobals *globals;
    struct DDS_DomainParticipantConcurrency concurrency;
    struct DDS_DomainParticipantDatabase database;
    struct DDS_DomainParticipantConfigurator configurator;
    struct DDS_DomainParticipantPresentation presentation;
    // All null when none; read and written through listener_latch only.
    struct DDS_DomainParticipantListener listener;
    qolv::ListenerLatch listener_latch;
    struct PRESRemoteEndpointConfigListener remote_endpoint_config_listener;
    void *remote_endpoint_config_listener_user_data;
    DDS_UnsignedLong guid[4];  // host order
    // What the transports are given at enable; its data is the participant.
    struct ZUVNetioListener transport_listener;
    DDS_Long participant_index;
    struct DDS_DomainParticipantFactoryParticipantNode node;
    DDS_Boolean sql_filter_registered;
    DDS_Boolean stringmatch_filter_registered;
    DDS_Boolean priority_filter_registered;
    DDS_Boolean sync_filter_registered;
    char *default_library;
    char *default_profile;
    char *default_profile_library;
    struct DDS_DomainParticipantQosOrigin default_topic_qos_origin;
    struct DDS_DomainParticipantQosOrigin default_datawriter_qos_origin;
    struct DDS_DomainParticipantQosOrigin default_datareader_qos_origin;
    DDS_Long vendor_specific_entity;
    DDS_Publisher *virtual_subscription_publisher;
    DDS_DataWriter *virtual_subscription_writer;
    DDS_Topic *virtual_subscription_topic;
    struct DDS_ThreadFactoryAdapter *thread_factory_adapter;
    DDS_Long being_deleted;   // set once teardown starts; never cleared
    DDS_Long enabled_status;  // DDS_DOMAIN_PARTICIPANT_*; written under the entity lock
    char thread_participant_id[6];
    // Installed before enable by a monitoring library; a copy.
    struct DDS_MonitoringListener monitoring_listener;
    DDS_Boolean monitoring_listener_set;
    // Zero while security is off.
    struct DDS_DomainParticipantTrustPlugins trust_plugins;
    struct DDS_DomainParticipantTrustPluginsChannel trust_plugins_channel;
};

extern "C" {

// Construction and teardown (the factory calls them after its own checks).
DDS_DomainParticipant *DDS_DomainParticipant_createI(
    DDS_DomainParticipantFactory *factory, DDS_DomainId_t domain_id, const DDS_DomainParticipantQos *qos,
    const struct DDS_DomainParticipantListener *listener, DDS_StatusMask mask,
    struct DDS_DomainParticipantGlobals *globals,
    const struct DDS_DomainParticipantFactoryThreadListener *thread_listener,
    struct ZUVOsapiThreadFactory *database_thread_factory, struct ZUVOsapiThreadFactory *event_thread_factory,
    struct ZUVOsapiThreadFactory *receive_thread_factory, struct ZUVOsapiThreadFactory *publisher_thread_factory);
DDS_ReturnCode_t DDS_DomainParticipant_destroyI(DDS_DomainParticipant *self, DDS_DomainParticipantFactory *factory);
// DDS_RETCODE_OK when the participant has no user publisher, subscriber or
// topic; otherwise DDS_RETCODE_PRECONDITION_NOT_MET after naming them.
DDS_ReturnCode_t DDS_DomainParticipant_check_no_user_entitiesI(DDS_DomainParticipant *self, struct REDAWorker *worker);
void DDS_DomainParticipant_set_implicit_entities_nullI(DDS_DomainParticipant *self);
// A new participant's children start from the factory's default QoS
// profile, when it has one (not for a monitoring library's participant):
// the default publisher and subscriber QoS it sets, and the origin of the
// default topic, writer and reader QoS.  False after logging a failure.
bool DDS_DomainParticipant_apply_factory_default_profileI(DDS_DomainParticipant *self,
                                                          DDS_DomainParticipantFactory *factory,
                                                          const DDS_DomainParticipantQos *qos, const char *method);

// The entity operations of the participant.
DDS_ReturnCode_t DDS_DomainParticipant_enableI(DDS_Entity *self);
DDS_StatusMask DDS_DomainParticipant_get_status_changesI(DDS_Entity *self);
int DDS_DomainParticipant_is_enabledI(DDS_Entity *self);
DDS_InstanceHandle_t DDS_DomainParticipant_get_instance_handleI(DDS_Entity *self);
// True only once enable has finished.
DDS_Boolean DDS_DomainParticipant_is_fully_enabledI(DDS_DomainParticipant *self);

// Set once teardown has started.
DDS_Boolean DDS_DomainParticipant_is_being_deletedI(DDS_DomainParticipant *self);
// Which profile supplied the default writer or reader QoS: the flag, and
// copies of its names (the strings passed in are freed first).
DDS_ReturnCode_t DDS_DomainParticipant_get_default_datawriter_qos_profile_infoI(DDS_DomainParticipant *self,
                                                                                DDS_Boolean *set, char **library,
                                                                                char **profile);
DDS_ReturnCode_t DDS_DomainParticipant_get_default_datareader_qos_profile_infoI(DDS_DomainParticipant *self,
                                                                                DDS_Boolean *set, char **library,
                                                                                char **profile);
// A copy of the property flow controllers created with the default get.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_flowcontroller_property(
    DDS_DomainParticipant *self, DDS_FlowControllerProperty_t *property);
// Worker and callback bookkeeping of the participant's globals.
DDS_ReturnCode_t DDS_DomainParticipant_set_workerI(DDS_DomainParticipant *self, struct REDAWorker *worker);
struct REDAObjectPerWorker *DDS_DomainParticipant_get_callbackInfoPerWorkerI(DDS_DomainParticipant *self);
// The transport-utilisation readings of process monitoring.
struct DDS_DomainParticipantMonitoringState *DDS_DomainParticipant_get_monitoring_state(DDS_DomainParticipant *self);
// The participant's monitoring-library record while a monitoring listener
// is set, else null.
struct DDS_DomainParticipantMonitoring *DDS_DomainParticipant_get_monitoringI(DDS_DomainParticipant *self);
// Layers other subsystems reach.
DDS_StringSeq *DDS_DomainParticipant_get_initial_peersI(DDS_DomainParticipant *self);
DDS_DiscoveryQosPolicy *DDS_DomainParticipant_get_discovery_configurationI(DDS_DomainParticipant *self);
void *DDS_DomainParticipant_get_remote_endpoint_config_listener_user_dataI(DDS_DomainParticipant *self);
void DDS_DomainParticipant_set_remote_endpoint_config_listener_user_dataI(DDS_DomainParticipant *self, void *value);
// The liveliness layer and the pings of a remote participant's locators
// (the pass-throughs answer 0 on success).
DDS_ReturnCode_t DDS_DomainParticipant_shutdown_livelinessI(DDS_DomainParticipant *self);
DDS_ReturnCode_t DDS_DomainParticipant_shutdown_liveliness_writerI(DDS_DomainParticipant *self,
                                                                   DDS_UnsignedLong writer_selector);
int DDS_DomainParticipant_suspend_locator_pingI(DDS_DomainParticipant *self, const struct PRESGuid *remote_participant);
int DDS_DomainParticipant_resume_locator_pingI(DDS_DomainParticipant *self, const struct PRESGuid *remote_participant);

// The participant record behind a core participant.
struct PRESParticipantListener;
struct PRESPsServiceListener;
DDS_DomainParticipant *DDS_DomainParticipant_get_facadeI(struct PRESParticipant *core);
// The participant's two forwarding tables: the core participant's and the
// publish-subscribe service's (installed while it has a listener).
DDS_DLLEXPORT const struct PRESParticipantListener *DDS_DomainParticipant_get_topic_listener(void);
DDS_DLLEXPORT const struct PRESPsServiceListener *DDS_DomainParticipant_get_presentation_listener(void);
struct DDS_DomainParticipantFactoryParticipantNode *DDS_DomainParticipant_get_participant_node(
    DDS_DomainParticipant *self);
const char *DDS_DomainParticipant_get_nameI(DDS_DomainParticipant *self);
// The GUID as four host-order words, and the participant's name; for the
// factory's report of outstanding participants.
void DDS_DomainParticipant_describeI(void *participant, const char **name, DDS_UnsignedLong guid[4]);
struct DDS_DomainParticipantGlobals *DDS_DomainParticipant_get_globalsI(DDS_DomainParticipant *self);

// The first clock of a comma-separated list of "monotonic", "realtime" and
// "system" that the globals have; null when none.
struct ZUVClock *DDS_DomainParticipant_get_clock_from_stringI(struct DDS_DomainParticipantGlobals *globals,
                                                              const char *clocks);

// The listener and its mask check.
DDS_Boolean DDS_DomainParticipant_check_listener_maskI(const struct DDS_DomainParticipantListener *listener,
                                                       DDS_StatusMask mask, DDS_Boolean warn_on_empty_mask,
                                                       struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipant_set_listenerI(DDS_DomainParticipant *self,
                                                     const struct DDS_DomainParticipantListener *listener,
                                                     DDS_StatusMask mask, DDS_Boolean warn_on_empty_mask);
DDS_ReturnCode_t DDS_DomainParticipant_get_listenerXI(DDS_DomainParticipant *self,
                                                      struct DDS_DomainParticipantListener *listener);
// The all-no-op listener.
extern const struct DDS_DomainParticipantListener DDS_DOMAIN_PARTICIPANT_LISTENER_NOOP;

// The participant's flow controllers (the flow-controller unit): the three
// built-in ones made at construction and deleted at teardown (0 on
// success, 1 after a failure), the application's set up from the
// "dds.flow_controller.token_bucket." properties (0 or 1), and the core's
// deletion of every controller that is not built in (non-zero on success).
int DDS_DomainParticipant_createBuiltinFlowControllersI(DDS_DomainParticipant *self);
int DDS_DomainParticipant_deleteBuiltinFlowControllersI(DDS_DomainParticipant *self);
int DDS_DomainParticipant_setup_flow_controllers(DDS_DomainParticipant *self, const DDS_PropertyQosPolicy *properties);
int PRESParticipant_destroyCustomFlowControllers(struct PRESParticipant *participant, int *failReason,
                                                 struct REDAWorker *worker);

// Monitoring, once the factory holds the participant.
DDS_ReturnCode_t DDS_DomainParticipant_enableMonitoringI(DDS_DomainParticipant *self);

// ---- Built-in entities ----
// The built-in subscriber of the kind (62, or 137 for the meta
// subscriber), made (disabled) when missing and create is set.
DDS_Subscriber *DDS_DomainParticipant_get_builtin_subscriberI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                              DDS_Boolean *needs_enable, DDS_Boolean create,
                                                              DDS_Long kind);
DDS_Publisher *DDS_DomainParticipant_get_builtin_publisherI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                            DDS_Boolean *needs_enable, DDS_Boolean create);
DDS_DataReader *DDS_DomainParticipant_get_builtin_datareaderI(DDS_DomainParticipant *self, const char *topic_name);
DDS_DataWriter *DDS_DomainParticipant_get_builtin_datawriterI(DDS_DomainParticipant *self, const char *topic_name,
                                                              DDS_Boolean secure);
DDS_Topic *DDS_DomainParticipant_create_builtin_topic_disabledI(DDS_DomainParticipant *self, DDS_Boolean *needs_enable,
                                                                const char *topic_name);
DDS_Topic *DDS_DomainParticipant_lookup_builtin_topicI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                       DDS_Boolean *needs_enable, DDS_Boolean create,
                                                       const char *topic_name);
void DDS_DomainParticipant_forget_builtin_topicI(DDS_DomainParticipant *self, const char *topic_name);
DDS_Boolean DDS_DomainParticipant_get_default_builtin_datareader_qosI(DDS_DomainParticipant *self,
                                                                      DDS_DataReaderQos *qos, const char *topic_name);
// Non-zero when discovery feeds the reader from now on.
int DDS_DomainParticipant_register_builtin_readerI(DDS_DomainParticipant *self, DDS_DataReader *reader);
}

#endif
