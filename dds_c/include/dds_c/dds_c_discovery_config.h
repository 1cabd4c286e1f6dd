/* How a participant's discovery runs: participant liveliness and
 * announcements, the built-in discovery endpoints' protocols, limits,
 * lifecycles and publish modes, the enabled discovery plug-ins and
 * built-in channels, locator reachability and DNS tracking. */
#ifndef DDS_C_DISCOVERY_CONFIG_H
#define DDS_C_DISCOVERY_CONFIG_H

#include "dds_c/dds_c_asynchronous_publisher.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_qos_policy.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESParticipant;
struct REDAWorker;
struct PRESPsReaderFragmentationResourceLimits;
struct PRESLivelinessProperty;
struct DISCSimpleParticipantDiscoveryBasePluginProperty;
struct DISCSimpleParticipantDiscoveryPluginProperty;
struct DISCSimpleParticipantDiscoveryPlugin2Property;
struct DISCSimpleEndpointDiscoveryPluginProperty;
struct DISCBuiltinReaderProperty;
struct PRESServiceProperty;
struct PRESParticipantDiscoveryProperty;

/* ---- Built-in discovery reader limits ----------------------------------- */

typedef struct DDS_BuiltinTopicReaderResourceLimits_t {
    DDS_Long initial_samples;
    DDS_Long max_samples;
    DDS_Long initial_infos;
    DDS_Long max_infos;
    DDS_Long initial_outstanding_reads;
    DDS_Long max_outstanding_reads;
    DDS_Long max_samples_per_read;
    DDS_Boolean disable_fragmentation_support;
    DDS_Long max_fragmented_samples;
    DDS_Long initial_fragmented_samples;
    DDS_Long max_fragmented_samples_per_remote_writer;
    DDS_Long max_fragments_per_sample;
    DDS_Boolean dynamically_allocate_fragmented_samples;
} DDS_BuiltinTopicReaderResourceLimits_t;

extern DDS_DLLEXPORT const DDS_BuiltinTopicReaderResourceLimits_t DDS_BUILTIN_TOPIC_READER_RESOURCE_LIMITS_DEFAULT;

DDS_DLLEXPORT void DDS_BuiltinTopicReaderResourceLimits_get_default(DDS_BuiltinTopicReaderResourceLimits_t *self);
DDS_DLLEXPORT DDS_Boolean
DDS_BuiltinTopicReaderResourceLimits_is_consistent(const DDS_BuiltinTopicReaderResourceLimits_t *self);
/* With log set, the first difference (or a null) is logged as an
 * immutable-policy error. */
DDS_DLLEXPORT DDS_Boolean
DDS_BuiltinTopicReaderResourceLimits_is_equal(const DDS_BuiltinTopicReaderResourceLimits_t *left,
                                              const DDS_BuiltinTopicReaderResourceLimits_t *right, DDS_Boolean log);
DDS_DLLEXPORT void DDS_BuiltinTopicReaderResourceLimits_to_PRESPsReaderFragmentationResourceLimits(
    const DDS_BuiltinTopicReaderResourceLimits_t *self, struct PRESPsReaderFragmentationResourceLimits *dst);
DDS_DLLEXPORT void DDS_BuiltinTopicReaderResourceLimits_save(const char *name,
                                                             const DDS_BuiltinTopicReaderResourceLimits_t *self,
                                                             const DDS_BuiltinTopicReaderResourceLimits_t *base,
                                                             struct ZUVXMLSaveContext *context);

/* ---- Discovery configuration -------------------------------------------- */

typedef enum DDS_RemoteParticipantPurgeKind {
    DDS_LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE = 0,
    DDS_NO_REMOTE_PARTICIPANT_PURGE = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_RemoteParticipantPurgeKind)
} DDS_RemoteParticipantPurgeKind;

/* builtin_discovery_plugins bits. */
typedef DDS_UnsignedLong DDS_DiscoveryConfigBuiltinPluginKindMask;
#define DDS_DISCOVERYCONFIG_BUILTIN_SPDP 0x0001u
#define DDS_DISCOVERYCONFIG_BUILTIN_SEDP 0x0002u
#define DDS_DISCOVERYCONFIG_BUILTIN_EDS  0x0004u
/* Dynamic participant, static endpoint discovery. */
#define DDS_DISCOVERYCONFIG_BUILTIN_DPSE                0x0008u
#define DDS_DISCOVERYCONFIG_BUILTIN_SPDP2               0x0010u
#define DDS_DISCOVERYCONFIG_BUILTIN_SDP                 (DDS_DISCOVERYCONFIG_BUILTIN_SPDP | DDS_DISCOVERYCONFIG_BUILTIN_SEDP)
#define DDS_DISCOVERYCONFIG_BUILTIN_SDP2                (DDS_DISCOVERYCONFIG_BUILTIN_SPDP2 | DDS_DISCOVERYCONFIG_BUILTIN_SEDP)
#define DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_NONE    0u
#define DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_DEFAULT DDS_DISCOVERYCONFIG_BUILTIN_SDP

/* enabled_builtin_channels values: the service-request channel counts as
 * enabled when both low bits are set. */
typedef DDS_UnsignedLong DDS_DiscoveryConfigBuiltinChannelKindMask;
#define DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL      0x0003u
#define DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_DEFAULT DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL
#define DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_ALL     0xffffffffu
#define DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_NONE    0u

/* The proxy reader's fragment reassembly limits. */
typedef struct DDS_ParticipantProxyReaderFragmentationResourceLimits_t {
    DDS_Boolean disable_fragmentation_support;
    DDS_Long max_fragmented_samples;
    DDS_Long initial_fragmented_samples;
    DDS_Long max_fragmented_samples_per_remote_writer;
    DDS_Long max_fragments_per_sample;
    DDS_Boolean dynamically_allocate_fragmented_samples;
} DDS_ParticipantProxyReaderFragmentationResourceLimits_t;

typedef struct DDS_DiscoveryConfigQosPolicy {
    DDS_Duration_t participant_liveliness_lease_duration;
    DDS_Duration_t participant_liveliness_assert_period;
    DDS_Duration_t participant_announcement_period;
    DDS_RemoteParticipantPurgeKind remote_participant_purge_kind;
    DDS_Duration_t max_liveliness_loss_detection_period;
    DDS_Long initial_participant_announcements;
    DDS_Long new_remote_participant_announcements;
    DDS_Duration_t min_initial_participant_announcement_period;
    DDS_Duration_t max_initial_participant_announcement_period;
    DDS_BuiltinTopicReaderResourceLimits_t participant_reader_resource_limits;
    DDS_RtpsReliableReaderProtocol_t publication_reader;
    DDS_BuiltinTopicReaderResourceLimits_t publication_reader_resource_limits;
    DDS_RtpsReliableReaderProtocol_t subscription_reader;
    DDS_BuiltinTopicReaderResourceLimits_t subscription_reader_resource_limits;
    DDS_RtpsReliableWriterProtocol_t publication_writer;
    DDS_WriterDataLifecycleQosPolicy publication_writer_data_lifecycle;
    DDS_RtpsReliableWriterProtocol_t subscription_writer;
    DDS_WriterDataLifecycleQosPolicy subscription_writer_data_lifecycle;
    DDS_Long endpoint_plugin_redundancy_level;
    DDS_DiscoveryConfigBuiltinPluginKindMask builtin_discovery_plugins;
    DDS_DiscoveryConfigBuiltinChannelKindMask enabled_builtin_channels;
    DDS_ReliabilityQosPolicyKind participant_message_reader_reliability_kind;
    DDS_RtpsReliableReaderProtocol_t participant_message_reader;
    DDS_RtpsReliableWriterProtocol_t participant_message_writer;
    DDS_PublishModeQosPolicy publication_writer_publish_mode;
    DDS_PublishModeQosPolicy subscription_writer_publish_mode;
    DDS_AsynchronousPublisherQosPolicy asynchronous_publisher;
    DDS_Duration_t default_domain_announcement_period;
    DDS_Boolean ignore_default_domain_announcements;
    DDS_RtpsReliableWriterProtocol_t service_request_writer;
    DDS_WriterDataLifecycleQosPolicy service_request_writer_data_lifecycle;
    DDS_PublishModeQosPolicy service_request_writer_publish_mode;
    DDS_RtpsReliableReaderProtocol_t service_request_reader;
    DDS_Duration_t locator_reachability_assert_period;
    DDS_Duration_t locator_reachability_lease_duration;
    DDS_Duration_t locator_reachability_change_detection_period;
    DDS_RtpsReliableWriterProtocol_t secure_volatile_writer;
    DDS_PublishModeQosPolicy secure_volatile_writer_publish_mode;
    DDS_RtpsReliableReaderProtocol_t secure_volatile_reader;
    DDS_Long endpoint_type_object_lb_serialization_threshold;
    DDS_Duration_t dns_tracker_polling_period;
    DDS_PublishModeQosPolicy participant_configuration_writer_publish_mode;
    DDS_RtpsReliableWriterProtocol_t participant_configuration_writer;
    DDS_WriterDataLifecycleQosPolicy participant_configuration_writer_data_lifecycle;
    DDS_RtpsReliableReaderProtocol_t participant_configuration_reader;
    DDS_BuiltinTopicReaderResourceLimits_t participant_configuration_reader_resource_limits;
    DDS_Boolean sedp_rely_on_spdp_only;
    DDS_LatencyBudgetQosPolicy publication_writer_latency_budget;
    DDS_Boolean publication_writer_push_on_write;
    DDS_LatencyBudgetQosPolicy subscription_writer_latency_budget;
    DDS_Boolean subscription_writer_push_on_write;
    DDS_RtpsReliableWriterProtocol_t participant_state_writer;
    DDS_LatencyBudgetQosPolicy participant_state_writer_latency_budget;
    DDS_Boolean participant_state_writer_push_on_write;
    DDS_PublishModeQosPolicy participant_state_writer_publish_mode;
    DDS_RtpsReliableReaderProtocol_t participant_proxy_reader;
    DDS_ParticipantProxyReaderFragmentationResourceLimits_t participant_proxy_reader_fragmentation_resource_limits;
} DDS_DiscoveryConfigQosPolicy;

/* The three below log a bad parameter "self" for a null policy.
 * initialize gives participant_state_writer ten heartbeat retries,
 * get_default unlimited ones; get_default and finalize release the
 * policy's flow-controller names and thread settings, so the policy must
 * have been initialized. */
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_initialize(DDS_DiscoveryConfigQosPolicy *self);
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_get_default(DDS_DiscoveryConfigQosPolicy *self);
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_finalize(DDS_DiscoveryConfigQosPolicy *self);
/* Null on a null argument or a failed member copy. */
DDS_DLLEXPORT DDS_DiscoveryConfigQosPolicy *DDS_DiscoveryConfigQosPolicy_copy(DDS_DiscoveryConfigQosPolicy *self,
                                                                              const DDS_DiscoveryConfigQosPolicy *src);
/* Every member; two nulls are equal, one null is not. */
DDS_DLLEXPORT DDS_Boolean DDS_DiscoveryConfigQosPolicy_equals(const DDS_DiscoveryConfigQosPolicy *left,
                                                              const DDS_DiscoveryConfigQosPolicy *right);
/* The publish modes' flow controllers are looked up in the core
 * participant when one is given, otherwise among the built-in names and
 * those of the properties, which also drive the discovery plug-in rules
 * (properties may be null). */
DDS_DLLEXPORT DDS_Boolean DDS_DiscoveryConfigQosPolicy_is_consistent(const DDS_DiscoveryConfigQosPolicy *self,
                                                                     struct PRESParticipant *participant,
                                                                     struct REDAWorker *worker,
                                                                     const DDS_PropertyQosPolicy *properties);
/* Infinite, or 1 s to one year inclusive. */
DDS_DLLEXPORT DDS_Boolean
DDS_DiscoveryConfigQosPolicy_is_dns_tracker_polling_period_consistent(const DDS_Duration_t *period);

/* internal asks for the members that are normally hidden (as XML
 * comments).  Enabled plug-in bits and channels are written by the names
 * the XML loader reads. */
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_save(const DDS_DiscoveryConfigQosPolicy *self,
                                                     const DDS_DiscoveryConfigQosPolicy *base, DDS_Boolean internal,
                                                     struct ZUVXMLSaveContext *context);

/* ---- Conversions into the core's discovery records ----------------------
 * Each writes only the members it names.  The return codes are those of
 * the publish-mode conversion (PRECONDITION_NOT_MET for a flow controller
 * the participant lacks) or BAD_PARAMETER for an asynchronous-publisher
 * blocking kind the core lacks. */
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_to_liveliness_property(const DDS_DiscoveryConfigQosPolicy *self,
                                                                       struct PRESLivelinessProperty *dst);
/* 0 on success, 1 on a refused or malformed participant property. */
DDS_DLLEXPORT int DDS_DiscoveryConfigQosPolicy_to_spdp_base_property(
    const DDS_DiscoveryConfigQosPolicy *self, struct DISCSimpleParticipantDiscoveryBasePluginProperty *dst,
    const DDS_PropertyQosPolicy *properties);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryConfigQosPolicy_to_spdp_property(
    const DDS_DiscoveryConfigQosPolicy *self, struct DISCSimpleParticipantDiscoveryPluginProperty *dst,
    struct PRESParticipant *participant, struct REDAWorker *worker);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryConfigQosPolicy_to_spdp2_property(
    const DDS_DiscoveryConfigQosPolicy *self, struct DISCSimpleParticipantDiscoveryPlugin2Property *dst,
    struct PRESParticipant *participant, struct REDAWorker *worker);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryConfigQosPolicy_to_sedp_property(
    const DDS_DiscoveryConfigQosPolicy *self, struct DISCSimpleEndpointDiscoveryPluginProperty *dst,
    struct PRESParticipant *participant, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_to_service_property(const DDS_DiscoveryConfigQosPolicy *self,
                                                                    struct PRESServiceProperty *dst);
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_from_service_property(DDS_DiscoveryConfigQosPolicy *self,
                                                                      const struct PRESServiceProperty *src);
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_to_participant_property(const DDS_DiscoveryConfigQosPolicy *self,
                                                                        struct PRESParticipantDiscoveryProperty *dst);
DDS_DLLEXPORT void DDS_DiscoveryConfigQosPolicy_from_participant_property(
    DDS_DiscoveryConfigQosPolicy *self, const struct PRESParticipantDiscoveryProperty *src);
DDS_DLLEXPORT void DDS_DiscoveryQosPolicy_readerFragmentationResourceLimitsSetup(
    struct DISCBuiltinReaderProperty *dst, const DDS_ParticipantProxyReaderFragmentationResourceLimits_t *src);

DDS_C_END_DECLS

#endif
