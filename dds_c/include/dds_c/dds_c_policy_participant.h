/* Participant-level policies: the wire protocol and its well-known ports. */
#ifndef DDS_C_POLICY_PARTICIPANT_H
#define DDS_C_POLICY_PARTICIPANT_H

#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct PRESFacadeWireProtocolProperty;
struct PRESServiceProperty;
struct PRESParticipantProperty;
struct PRESLivelinessProperty;
struct DISCBuiltinDataProperty;
struct DISCSimpleParticipantDiscoveryBasePluginProperty;
struct DISCSimpleParticipantDiscoveryPluginProperty;
struct DISCSimpleEndpointDiscoveryPluginProperty;
struct DISCPluginManagerProperty;
struct PRESLocator;
struct ZUVNetioConfigurator;
struct ZUVXMLSaveContext;

/* ---- RTPS well-known ports ---------------------------------------------- */

/* The port formulas of a participant in domain d with participant index p:
 *   builtin multicast = port_base + domain_id_gain * d + builtin_multicast_port_offset
 *   user multicast    = port_base + domain_id_gain * d + user_multicast_port_offset
 *   builtin unicast   = port_base + domain_id_gain * d + participant_id_gain * p
 *                       + builtin_unicast_port_offset
 *   user unicast      = the same with user_unicast_port_offset */
typedef struct DDS_RtpsWellKnownPorts_t {
    DDS_Long port_base;
    DDS_Long domain_id_gain;
    DDS_Long participant_id_gain;
    DDS_Long builtin_multicast_port_offset;
    DDS_Long builtin_unicast_port_offset;
    DDS_Long user_multicast_port_offset;
    DDS_Long user_unicast_port_offset;
} DDS_RtpsWellKnownPorts_t;

/* The RTPS port mapping (the policy's default). */
extern DDS_DLLEXPORT const DDS_RtpsWellKnownPorts_t DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS;
/* The mapping of earlier releases. */
extern DDS_DLLEXPORT const DDS_RtpsWellKnownPorts_t DDS_ZUV_BACKWARDS_COMPATIBLE_RTPS_WELL_KNOWN_PORTS;

/* Both ports of the formula fit in 31 bits (computed in 64 bits; a port
 * above 0xFFFF is accepted with a truncation warning). */
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_isMulticastValid(const DDS_RtpsWellKnownPorts_t *ports,
                                                                  DDS_Long domainId);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_isUnicastValid(const DDS_RtpsWellKnownPorts_t *ports,
                                                                DDS_Long domainId, DDS_Long participantIndex);

/* The four ports; each returns FALSE (port untouched) when the result does
 * not fit in 31 bits or an input is negative. */
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_get_builtin_multicast_port(const DDS_RtpsWellKnownPorts_t *ports,
                                                                            DDS_Long domainId, DDS_Long *port);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_get_user_multicast_port(const DDS_RtpsWellKnownPorts_t *ports,
                                                                         DDS_Long domainId, DDS_Long *port);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_get_builtin_unicast_port(const DDS_RtpsWellKnownPorts_t *ports,
                                                                          DDS_Long domainId, DDS_Long participantIndex,
                                                                          DDS_Long *port);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_get_user_unicast_port(const DDS_RtpsWellKnownPorts_t *ports,
                                                                       DDS_Long domainId, DDS_Long participantIndex,
                                                                       DDS_Long *port);

/* ---- Wire protocol -------------------------------------------------------- */

#define DDS_RTPS_AUTO_ID 0U

typedef DDS_UnsignedLong DDS_RtpsReservedPortKindMask;
#define DDS_RTPS_RESERVED_PORT_BUILTIN_UNICAST   0x1U
#define DDS_RTPS_RESERVED_PORT_BUILTIN_MULTICAST 0x2U
#define DDS_RTPS_RESERVED_PORT_USER_UNICAST      0x4U
#define DDS_RTPS_RESERVED_PORT_USER_MULTICAST    0x8U
#define DDS_RTPS_RESERVED_PORT_MASK_DEFAULT      0x7U

typedef enum DDS_RtpsAutoIdKind {
    DDS_RTPS_AUTO_ID_FROM_IP = 0,
    DDS_RTPS_AUTO_ID_FROM_MAC = 1,
    DDS_RTPS_AUTO_ID_FROM_UUID = 2,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_RTPS_AUTO_ID)
} DDS_RtpsAutoIdKind;

typedef struct DDS_WireProtocolQosPolicy {
    DDS_Long participant_id;
    DDS_UnsignedLong rtps_host_id;
    DDS_UnsignedLong rtps_app_id;
    DDS_UnsignedLong rtps_instance_id;
    DDS_RtpsWellKnownPorts_t rtps_well_known_ports;
    DDS_RtpsReservedPortKindMask rtps_reserved_port_mask;
    DDS_RtpsAutoIdKind rtps_auto_id_kind;
    DDS_Boolean compute_crc;
    DDS_Boolean check_crc;
} DDS_WireProtocolQosPolicy;

DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_get_default(DDS_WireProtocolQosPolicy *self);
/* Not null-safe.  The reserved port mask does not take part. */
DDS_DLLEXPORT DDS_Boolean DDS_WireProtocolQosPolicy_equals(const DDS_WireProtocolQosPolicy *left,
                                                           const DDS_WireProtocolQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_WireProtocolQosPolicy_is_equalI(const DDS_WireProtocolQosPolicy *left,
                                                              const DDS_WireProtocolQosPolicy *right, DDS_Boolean log);
/* domainId -1 skips the port computation. */
DDS_DLLEXPORT DDS_Boolean DDS_WireProtocolQosPolicy_is_consistentI(const DDS_WireProtocolQosPolicy *self,
                                                                   DDS_Long domainId);
DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_to_facade_property(const DDS_WireProtocolQosPolicy *self,
                                                                struct PRESFacadeWireProtocolProperty *dst);
DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_from_facade_property(DDS_WireProtocolQosPolicy *self,
                                                                  const struct PRESFacadeWireProtocolProperty *src);
/* Element "wire_protocol"; written whenever the record differs from base
 * (the reserved port mask included). */
DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_save(const DDS_WireProtocolQosPolicy *self,
                                                  const DDS_WireProtocolQosPolicy *base,
                                                  struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_WireProtocolPolicy_saveRtpsWellKnownPorts(const DDS_RtpsWellKnownPorts_t *ports,
                                                                 const DDS_RtpsWellKnownPorts_t *base,
                                                                 struct ZUVXMLSaveContext *context);
/* Element "rtps_object_id": 0 as "RTPS_AUTO_ID", otherwise hexadecimal. */
DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_saveRtpsObjectId(DDS_UnsignedLong objectId, const DDS_UnsignedLong *base,
                                                              struct ZUVXMLSaveContext *context);

/* ---- Transport aliases and built-in transports ---------------------------- */

/* An alias list: aliases joined by ',' in at most 128 characters. */
#define DDS_TRANSPORT_ALIAS_LIST_MAX_LENGTH 128
#define DDS_TRANSPORT_ALIAS_LIST_SIZE       (DDS_TRANSPORT_ALIAS_LIST_MAX_LENGTH + 1)

extern DDS_DLLEXPORT const char *const DDS_TRANSPORTBUILTIN_INTRA_ALIAS;
extern DDS_DLLEXPORT const char *const DDS_TRANSPORTBUILTIN_SHMEM_ALIAS;
extern DDS_DLLEXPORT const char *const DDS_TRANSPORTBUILTIN_UDPv4_ALIAS;
extern DDS_DLLEXPORT const char *const DDS_TRANSPORTBUILTIN_UDPv4_WAN_ALIAS;
extern DDS_DLLEXPORT const char *const DDS_TRANSPORTBUILTIN_UDPv6_ALIAS;

/* Joins the aliases into list (DDS_TRANSPORT_ALIAS_LIST_SIZE characters);
 * too long a list warns and fails, leaving it empty. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(char *list,
                                                                                        const DDS_StringSeq *seq);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportSelectionQosPolicy_StringSeq_from_AliasList(DDS_StringSeq *seq,
                                                                                        const char *list);

/* The transports a writer or reader may use. */
typedef struct DDS_TransportSelectionQosPolicy {
    DDS_StringSeq enabled_transports;
} DDS_TransportSelectionQosPolicy;

DDS_DLLEXPORT void DDS_TransportSelectionQosPolicy_initialize(DDS_TransportSelectionQosPolicy *self);
DDS_DLLEXPORT void DDS_TransportSelectionQosPolicy_finalize(DDS_TransportSelectionQosPolicy *self);
DDS_DLLEXPORT DDS_TransportSelectionQosPolicy *DDS_TransportSelectionQosPolicy_copy(
    DDS_TransportSelectionQosPolicy *self, const DDS_TransportSelectionQosPolicy *from);
DDS_DLLEXPORT DDS_Boolean DDS_TransportSelectionQosPolicy_equals(const DDS_TransportSelectionQosPolicy *left,
                                                                 const DDS_TransportSelectionQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_TransportSelectionQosPolicy_is_equalI(const DDS_TransportSelectionQosPolicy *left,
                                                                    const DDS_TransportSelectionQosPolicy *right,
                                                                    DDS_Boolean report);
DDS_DLLEXPORT DDS_Boolean DDS_TransportSelectionQosPolicy_is_consistentI(const DDS_TransportSelectionQosPolicy *self);
DDS_DLLEXPORT void DDS_TransportSelectionQosPolicy_save(const DDS_TransportSelectionQosPolicy *self,
                                                        const DDS_TransportSelectionQosPolicy *base,
                                                        struct ZUVXMLSaveContext *context);

typedef DDS_Long DDS_TransportBuiltinKindMask;
#define DDS_TRANSPORTBUILTIN_UDPv4        0x1
#define DDS_TRANSPORTBUILTIN_SHMEM        0x2
#define DDS_TRANSPORTBUILTIN_INTRA        0x4
#define DDS_TRANSPORTBUILTIN_UDPv6        0x8
#define DDS_TRANSPORTBUILTIN_UDPv4_WAN    0x10
#define DDS_TRANSPORTBUILTIN_MASK_NONE    0
#define DDS_TRANSPORTBUILTIN_MASK_DEFAULT 3
#define DDS_TRANSPORTBUILTIN_MASK_ALL     (-1)

typedef struct DDS_TransportBuiltinQosPolicy {
    DDS_TransportBuiltinKindMask mask;
} DDS_TransportBuiltinQosPolicy;

/* 0, or 1 when an alias does not fit the list. */
DDS_DLLEXPORT int DDS_TransportBuiltinQosPolicy_to_alias_list(const DDS_TransportBuiltinQosPolicy *self, char *list);
DDS_DLLEXPORT DDS_Boolean DDS_TransportBuiltinQosPolicy_fromStringSeq(DDS_TransportBuiltinQosPolicy *self,
                                                                      const DDS_StringSeq *seq);
DDS_DLLEXPORT DDS_Boolean DDS_TransportBuiltinQosPolicy_equals(const DDS_TransportBuiltinQosPolicy *left,
                                                               const DDS_TransportBuiltinQosPolicy *right);
DDS_DLLEXPORT void DDS_TransportBuiltinQosPolicy_save(const DDS_TransportBuiltinQosPolicy *self,
                                                      const DDS_TransportBuiltinQosPolicy *base,
                                                      struct ZUVXMLSaveContext *context);

/* ---- Discovery -------------------------------------------------------------- */

#define DDS_DISCOVERY_PEER_DESCRIPTOR_SEPARATOR           '@'
#define DDS_DISCOVERY_PEER_DESCRIPTOR_RTPS_PORT_SEPARATOR ':'
#define DDS_DISCOVERY_PEER_DESCRIPTOR_RTPS_STRING         "rtps"
#define DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH             208
/* Environment variable, and file of the same name, holding the default
 * initial peers separated by ',' or ';'. */
#define DDS_DISCOVERY_PEERS_VARIABLE "QOLV_DISCOVERY_PEERS"

#define DDS_DISCOVERY_PEER_KIND_PARTICIPANT_INDEX 1
#define DDS_DISCOVERY_PEER_KIND_RTPS              2

typedef struct DDS_DiscoveryPeerDescriptor {
    DDS_Long kind;
    DDS_Long port;
    DDS_Long min_participant_index;
    DDS_Long max_participant_index; /* inclusive */
    char locator[DDS_DISCOVERY_PEER_LOCATOR_MAX_LENGTH + 1];
} DDS_DiscoveryPeerDescriptor;

typedef struct DDS_DiscoveryQosPolicy {
    DDS_StringSeq enabled_transports;
    DDS_StringSeq initial_peers;
    DDS_StringSeq multicast_receive_addresses; /* at most 4 */
    DDS_Long metatraffic_transport_priority;
    DDS_Boolean accept_unknown_peers;
    DDS_Boolean enable_endpoint_discovery;
} DDS_DiscoveryQosPolicy;

/* The static default: no peers and no addresses. */
DDS_DLLEXPORT void DDS_DiscoveryQosPolicy_initialize(DDS_DiscoveryQosPolicy *self);
/* The static default plus the default initial peers (QOLV_DISCOVERY_PEERS,
 * the file of that name, or the built-in three) and the multicast receive
 * addresses among them. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_get_default(DDS_DiscoveryQosPolicy *self);
DDS_DLLEXPORT void DDS_DiscoveryQosPolicy_finalize(DDS_DiscoveryQosPolicy *self);
DDS_DLLEXPORT DDS_DiscoveryQosPolicy *DDS_DiscoveryQosPolicy_copy(DDS_DiscoveryQosPolicy *self,
                                                                  const DDS_DiscoveryQosPolicy *from);
DDS_DLLEXPORT DDS_Boolean DDS_DiscoveryQosPolicy_equals(const DDS_DiscoveryQosPolicy *left,
                                                        const DDS_DiscoveryQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_DiscoveryQosPolicy_is_equalI(const DDS_DiscoveryQosPolicy *left,
                                                           const DDS_DiscoveryQosPolicy *right, DDS_Boolean report);
DDS_DLLEXPORT DDS_Boolean DDS_DiscoveryQosPolicy_is_consistentI(const DDS_DiscoveryQosPolicy *self);
DDS_DLLEXPORT void DDS_DiscoveryQosPolicy_save(const DDS_DiscoveryQosPolicy *self, const DDS_DiscoveryQosPolicy *base,
                                               struct ZUVXMLSaveContext *context);

/* The save writes initial_peers in full, followed by the entries of the
 * context's additionalPeers when it is set (a const DDS_StringSeq *). */

/* The alias list of enabled_transports into the core's participant- and
 * endpoint-discovery properties, with the transport priority (and, for the
 * base, accept_unknown_peers).  An alias list that does not fit fails
 * (logged); members written before keep their new values. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_spdp_base_property(
    const DDS_DiscoveryQosPolicy *self, struct DISCSimpleParticipantDiscoveryBasePluginProperty *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_spdp_property(
    const DDS_DiscoveryQosPolicy *self, struct DISCSimpleParticipantDiscoveryPluginProperty *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_sedp_property(
    const DDS_DiscoveryQosPolicy *self, struct DISCSimpleEndpointDiscoveryPluginProperty *property);
/* enabled_transports to and from an alias list (DDS_TRANSPORT_ALIAS_LIST_SIZE
 * characters). */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DiscoveryQosPolicy_to_enabled_transport_plugin_aliases(const DDS_StringSeq *enabled_transports, char *alias_list);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DiscoveryQosPolicy_from_enabled_transport_plugin_aliases(DDS_StringSeq *enabled_transports, const char *alias_list);

/* Parses "[prefix@]locator" or "rtps@locator:port".  indexLimit above 0
 * caps the highest participant index.  DDS_RETCODE_ERROR or
 * DDS_RETCODE_BAD_PARAMETER on a malformed text. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_parsePeerDescriptorString(DDS_DiscoveryPeerDescriptor *descriptor,
                                                                                const char *text, DDS_Long indexLimit);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_parseParticipantPeerDescriptor(
    DDS_DiscoveryPeerDescriptor *descriptor, const char *text, DDS_Long indexLimit);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_parseRtpsPeerDescriptor(DDS_DiscoveryPeerDescriptor *descriptor,
                                                                              const char *text);
/* Appends ":port" to the locator (within its field). */
DDS_DLLEXPORT void DDS_DiscoveryQosPolicy_appendLocatorPortString(DDS_DiscoveryPeerDescriptor *descriptor);
DDS_DLLEXPORT DDS_Boolean DDS_DiscoveryQosPolicy_initialPeersContainsRtpsPeer(const DDS_DiscoveryQosPolicy *self,
                                                                              DDS_Long indexLimit);

/* The discovery locators, at most max, into list (*count receives the
 * number); aliasList (may be null) receives the enabled transports'
 * alias list.  Ports are computed in 64 bits and refused when they do not
 * fit in 31 bits. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_unicast_locators(
    const DDS_StringSeq *enabled_transports, struct PRESLocator *list, DDS_Long *count, char *aliasList,
    const DDS_RtpsWellKnownPorts_t *ports, DDS_Long max, DDS_Long domainId, DDS_Long participantIndex,
    const struct ZUVNetioConfigurator *configurator);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DiscoveryQosPolicy_to_multicast_locators(
    const DDS_DiscoveryQosPolicy *self, struct PRESLocator *list, DDS_Long *count, char *aliasList,
    const DDS_RtpsWellKnownPorts_t *ports, DDS_Long max, DDS_Long domainId,
    const struct ZUVNetioConfigurator *configurator);

/* ---- Multicast mapping ------------------------------------------------------ */

/* The multicast settings of a reader: transports, group address and port. */
typedef struct DDS_TransportMulticastSettings_t {
    DDS_StringSeq transports;
    char *receive_address;
    DDS_Long receive_port;
} DDS_TransportMulticastSettings_t;

DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastSettings_t_initialize(DDS_TransportMulticastSettings_t *self);
DDS_DLLEXPORT void DDS_TransportMulticastSettings_t_finalize(DDS_TransportMulticastSettings_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastSettings_t_copy(DDS_TransportMulticastSettings_t *self,
                                                                const DDS_TransportMulticastSettings_t *src);
/* Two null addresses are equal, one null address is a difference. */
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastSettings_t_equals(const DDS_TransportMulticastSettings_t *left,
                                                                  const DDS_TransportMulticastSettings_t *right);

/* A mapping function a user library exports: the index, from 0 to
 * numberOfAddresses - 1, of the address the topic uses. */
typedef DDS_Long (*DDS_TransportMulticastMappingFunctionPtr)(const char *topicName, DDS_Long numberOfAddresses);

typedef struct DDS_TransportMulticastMappingFunction_t {
    char *dll; /* library name: "lib" + dll + ".so" */
    char *function_name;
} DDS_TransportMulticastMappingFunction_t;

typedef struct DDS_TransportMulticastMapping_t {
    char *addresses;        /* ',' separated addresses or IPv4 ranges "a-b" */
    char *topic_expression; /* ',' separated topic-name expressions */
    DDS_TransportMulticastMappingFunction_t mapping_function;
} DDS_TransportMulticastMapping_t;

DDS_DLLEXPORT DDS_Boolean
DDS_TransportMulticastMappingFunction_t_initialize(DDS_TransportMulticastMappingFunction_t *self);
DDS_DLLEXPORT void DDS_TransportMulticastMappingFunction_t_finalize(DDS_TransportMulticastMappingFunction_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastMappingFunction_t_copy(
    DDS_TransportMulticastMappingFunction_t *self, const DDS_TransportMulticastMappingFunction_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastMappingFunction_t_is_equal(
    const DDS_TransportMulticastMappingFunction_t *left, const DDS_TransportMulticastMappingFunction_t *right);

DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastMapping_t_initialize(DDS_TransportMulticastMapping_t *self);
DDS_DLLEXPORT void DDS_TransportMulticastMapping_t_finalize(DDS_TransportMulticastMapping_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastMapping_t_copy(DDS_TransportMulticastMapping_t *self,
                                                               const DDS_TransportMulticastMapping_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastMapping_t_is_equal(const DDS_TransportMulticastMapping_t *left,
                                                                   const DDS_TransportMulticastMapping_t *right);

DDS_SEQUENCE_DECLARE(DDS_TransportMulticastMappingSeq, DDS_TransportMulticastMapping_t);

typedef struct DDS_TransportMulticastMappingQosPolicy {
    DDS_TransportMulticastMappingSeq value;
} DDS_TransportMulticastMappingQosPolicy;

DDS_DLLEXPORT void DDS_TransportMulticastMappingQosPolicy_initialize(DDS_TransportMulticastMappingQosPolicy *self);
DDS_DLLEXPORT void DDS_TransportMulticastMappingQosPolicy_finalize(DDS_TransportMulticastMappingQosPolicy *self);
DDS_DLLEXPORT DDS_TransportMulticastMappingQosPolicy *DDS_TransportMulticastMappingQosPolicy_copy(
    DDS_TransportMulticastMappingQosPolicy *self, const DDS_TransportMulticastMappingQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastMappingSeq_is_equalI(const DDS_TransportMulticastMappingSeq *left,
                                                                     const DDS_TransportMulticastMappingSeq *right,
                                                                     DDS_Boolean report, const char *method);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastMappingQosPolicy_is_equalI(
    const DDS_TransportMulticastMappingQosPolicy *left, const DDS_TransportMulticastMappingQosPolicy *right,
    DDS_Boolean report);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastMappingQosPolicy_equals(
    const DDS_TransportMulticastMappingQosPolicy *left, const DDS_TransportMulticastMappingQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean
DDS_TransportMulticastMappingQosPolicy_is_consistentI(const DDS_TransportMulticastMappingQosPolicy *self);
/* Replaces settings->receive_address with the address the first matching
 * mapping chooses for the topic: 0 on success, 1 on failure (settings
 * unchanged). */
DDS_DLLEXPORT int DDS_TransportMulticastMappingQosPolicy_to_TransportMulticastSettings(
    const DDS_TransportMulticastMappingQosPolicy *self, const char *topicName,
    DDS_TransportMulticastSettings_t *settings);
DDS_DLLEXPORT void DDS_TransportMulticastMappingQosPolicy_save(const DDS_TransportMulticastMappingQosPolicy *self,
                                                               const DDS_TransportMulticastMappingQosPolicy *base,
                                                               struct ZUVXMLSaveContext *context);

/* ---- Participant resource limits ------------------------------------------- */

typedef enum DDS_IgnoredEntityReplacementKind {
    DDS_NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT = 0,
    DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_IGNORED_ENTITY_REPLACEMENT)
} DDS_IgnoredEntityReplacementKind;

/* The participant's preallocation and size limits. */
typedef struct DDS_DomainParticipantResourceLimitsQosPolicy {
    DDS_AllocationSettings_t local_writer_allocation;
    DDS_AllocationSettings_t local_reader_allocation;
    DDS_AllocationSettings_t local_publisher_allocation;
    DDS_AllocationSettings_t local_subscriber_allocation;
    DDS_AllocationSettings_t local_topic_allocation;
    DDS_AllocationSettings_t remote_writer_allocation;
    DDS_AllocationSettings_t remote_reader_allocation;
    DDS_AllocationSettings_t remote_participant_allocation;
    DDS_AllocationSettings_t matching_writer_reader_pair_allocation;
    DDS_AllocationSettings_t matching_reader_writer_pair_allocation;
    DDS_AllocationSettings_t ignored_entity_allocation;
    DDS_AllocationSettings_t content_filtered_topic_allocation;
    DDS_AllocationSettings_t content_filter_allocation;
    DDS_AllocationSettings_t read_condition_allocation;
    DDS_AllocationSettings_t query_condition_allocation;
    DDS_AllocationSettings_t outstanding_asynchronous_sample_allocation;
    DDS_AllocationSettings_t flow_controller_allocation;
    DDS_Long local_writer_hash_buckets;
    DDS_Long local_reader_hash_buckets;
    DDS_Long local_publisher_hash_buckets;
    DDS_Long local_subscriber_hash_buckets;
    DDS_Long local_topic_hash_buckets;
    DDS_Long remote_writer_hash_buckets;
    DDS_Long remote_reader_hash_buckets;
    DDS_Long remote_participant_hash_buckets;
    DDS_Long matching_writer_reader_pair_hash_buckets;
    DDS_Long matching_reader_writer_pair_hash_buckets;
    DDS_Long ignored_entity_hash_buckets;
    DDS_Long content_filtered_topic_hash_buckets;
    DDS_Long content_filter_hash_buckets;
    DDS_Long flow_controller_hash_buckets;
    DDS_Long max_gather_destinations;
    DDS_Long participant_user_data_max_length;
    DDS_Long inter_participant_data_max_length;
    DDS_Long topic_data_max_length;
    DDS_Long publisher_group_data_max_length;
    DDS_Long subscriber_group_data_max_length;
    DDS_Long writer_user_data_max_length;
    DDS_Long reader_user_data_max_length;
    DDS_Long max_partitions;
    DDS_Long max_partition_cumulative_characters;
    DDS_Boolean default_partition_matches_all;
    DDS_Boolean allow_no_partitions;
    DDS_Long type_code_max_serialized_length;
    DDS_Long type_object_max_serialized_length;
    DDS_Long serialized_type_object_dynamic_allocation_threshold;
    DDS_Long type_object_max_deserialized_length;
    DDS_Long deserialized_type_object_dynamic_allocation_threshold;
    DDS_Long contentfilter_property_max_length;
    DDS_Long channel_seq_max_length;
    DDS_Long channel_filter_expression_max_length;
    DDS_Long participant_property_list_max_length;
    DDS_Long participant_property_string_max_length;
    DDS_Long writer_property_list_max_length;
    DDS_Long writer_property_string_max_length;
    DDS_Long reader_property_list_max_length;
    DDS_Long reader_property_string_max_length;
    DDS_Long plugin_info_parameter_max_length;
    DDS_Long max_endpoint_groups;
    DDS_Long max_endpoint_group_cumulative_characters;
    DDS_Long transport_info_list_max_length;
    DDS_IgnoredEntityReplacementKind ignored_entity_replacement_kind;
    DDS_AllocationSettings_t remote_topic_query_allocation;
    DDS_Long remote_topic_query_hash_buckets;
    DDS_Long writer_data_tag_list_max_length;
    DDS_Long writer_data_tag_string_max_length;
    DDS_Long reader_data_tag_list_max_length;
    DDS_Long reader_data_tag_string_max_length;
    DDS_UnsignedLong shmem_ref_transfer_mode_max_segments;
} DDS_DomainParticipantResourceLimitsQosPolicy;

extern DDS_DLLEXPORT const DDS_DomainParticipantResourceLimitsQosPolicy
    DDS_DOMAIN_PARTICIPANT_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_initialize(
    DDS_DomainParticipantResourceLimitsQosPolicy *self);
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_finalize(
    DDS_DomainParticipantResourceLimitsQosPolicy *self);
DDS_DLLEXPORT DDS_DomainParticipantResourceLimitsQosPolicy *DDS_DomainParticipantResourceLimitsQosPolicy_copy(
    DDS_DomainParticipantResourceLimitsQosPolicy *dst, const DDS_DomainParticipantResourceLimitsQosPolicy *src);
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_get_default(
    DDS_DomainParticipantResourceLimitsQosPolicy *self);
/* Null-safe.  The channel limits, the plug-in parameter length and the
 * remote topic query settings do not take part. */
DDS_DLLEXPORT DDS_Boolean
DDS_DomainParticipantResourceLimitsQosPolicy_equals(const DDS_DomainParticipantResourceLimitsQosPolicy *left,
                                                    const DDS_DomainParticipantResourceLimitsQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean
DDS_DomainParticipantResourceLimitsQosPolicy_is_consistent(const DDS_DomainParticipantResourceLimitsQosPolicy *self);
/* Element "resource_limits"; written whenever a member differs from base
 * (those equality skips included). */
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_save(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self, const DDS_DomainParticipantResourceLimitsQosPolicy *base,
    DDS_Boolean print_private, struct ZUVXMLSaveContext *context);

/* ---- Participant resource limits into the core's properties --------------
 * Each writes only the core members its limits feed.  The writer and reader
 * property limits reach the core raised to at least 19 entries and 1070
 * characters.  Doubled maxima of unlimited (negative) or overflowing counts
 * are written as -1 (unlimited). */

/* Fails (DDS_RETCODE_ERROR) when max_partition_cumulative_characters
 * exceeds 256; what was written before stays written. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_service_property(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self, struct PRESServiceProperty *property);
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_from_service_property(
    DDS_DomainParticipantResourceLimitsQosPolicy *self, const struct PRESServiceProperty *property);
/* Whether two limits size the service alike.  Not strict: the property
 * string lengths of right may be larger than left's. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_consistent(
    const DDS_DomainParticipantResourceLimitsQosPolicy *left, const DDS_DomainParticipantResourceLimitsQosPolicy *right,
    DDS_Boolean strict);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_equal(
    const DDS_DomainParticipantResourceLimitsQosPolicy *left,
    const DDS_DomainParticipantResourceLimitsQosPolicy *right);
/* Fail (DDS_RETCODE_ERROR) when max_partitions exceeds 64 or
 * max_partition_cumulative_characters 256. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_sdp_property(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self, struct DISCBuiltinDataProperty *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_base_property(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self,
    struct DISCSimpleParticipantDiscoveryBasePluginProperty *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_property(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self,
    struct DISCSimpleParticipantDiscoveryPluginProperty *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_simple_endpoint_discovery_property(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self,
    struct DISCSimpleEndpointDiscoveryPluginProperty *property);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantResourceLimitsQosPolicy_to_liveliness_property(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self, struct PRESLivelinessProperty *property);
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_to_participant_property(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self, struct PRESParticipantProperty *property);
/* Restores what the participant property keeps apart (not the matching
 * pairs' initial and maximum counts, the local writer and publisher
 * allocations, the two type-object maxima or the serialized threshold). */
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_from_participant_property(
    DDS_DomainParticipantResourceLimitsQosPolicy *self, const struct PRESParticipantProperty *property);
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_to_discovery_plugin_manager_property(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self, struct DISCPluginManagerProperty *property);
/* Copy the replacement kind only when it is a known one (0 or 1). */
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_to_presentation_ignored_entity_replacement_policy(
    const DDS_DomainParticipantResourceLimitsQosPolicy *self, DDS_Long *kind);
DDS_DLLEXPORT void DDS_DomainParticipantResourceLimitsQosPolicy_from_presentation_ignored_entity_replacement_policy(
    DDS_DomainParticipantResourceLimitsQosPolicy *self, DDS_Long kind);
/* -1 when max_samples < 1; max_samples when max_remote_writers < 1;
 * otherwise max_samples / max_remote_writers rounded up. */
DDS_DLLEXPORT DDS_Long DDS_DomainParticipantResourceLimitsQosPolicy_getMaxSamplesPerRemoteWriterI(
    DDS_Long max_samples, DDS_Long max_remote_writers);
/* The larger of length and 1070. */
DDS_DLLEXPORT DDS_Long
DDS_DomainParticipantResourceLimitsQosPolicyHelper_getAdjustedWriterMaxPropertyStringLength(DDS_Long length);
DDS_DLLEXPORT DDS_Long
DDS_DomainParticipantResourceLimitsQosPolicyHelper_getAdjustedReaderMaxPropertyStringLength(DDS_Long length);

/* ---- Unicast and multicast receive settings -------------------------------- */

/* Unicast receive settings: transports (empty: any) and port (0: computed
 * from the well-known ports). */
typedef struct DDS_TransportUnicastSettings_t {
    DDS_StringSeq transports;
    DDS_Long receive_port;
} DDS_TransportUnicastSettings_t;

DDS_DLLEXPORT DDS_Boolean DDS_TransportUnicastSettings_t_initialize(DDS_TransportUnicastSettings_t *self);
DDS_DLLEXPORT void DDS_TransportUnicastSettings_t_finalize(DDS_TransportUnicastSettings_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_TransportUnicastSettings_t_copy(DDS_TransportUnicastSettings_t *self,
                                                              const DDS_TransportUnicastSettings_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_TransportUnicastSettings_t_equals(const DDS_TransportUnicastSettings_t *left,
                                                                const DDS_TransportUnicastSettings_t *right);
/* Like _equals; with report set the first difference is logged. */
DDS_DLLEXPORT DDS_Boolean DDS_TransportUnicastSettings_is_equalI(const DDS_TransportUnicastSettings_t *left,
                                                                 const DDS_TransportUnicastSettings_t *right,
                                                                 DDS_Boolean report);
/* Writes transports and receive_port against base, without an element. */
DDS_DLLEXPORT void DDS_TransportUnicastSettings_t_save(const DDS_TransportUnicastSettings_t *self,
                                                       const DDS_TransportUnicastSettings_t *base,
                                                       struct ZUVXMLSaveContext *context);

DDS_SEQUENCE_DECLARE(DDS_TransportUnicastSettingsSeq, DDS_TransportUnicastSettings_t);

typedef struct DDS_TransportUnicastQosPolicy {
    DDS_TransportUnicastSettingsSeq value;
} DDS_TransportUnicastQosPolicy;

DDS_DLLEXPORT void DDS_TransportUnicastQosPolicy_initialize(DDS_TransportUnicastQosPolicy *self);
DDS_DLLEXPORT void DDS_TransportUnicastQosPolicy_finalize(DDS_TransportUnicastQosPolicy *self);
DDS_DLLEXPORT DDS_TransportUnicastQosPolicy *DDS_TransportUnicastQosPolicy_copy(
    DDS_TransportUnicastQosPolicy *self, const DDS_TransportUnicastQosPolicy *from);
DDS_DLLEXPORT DDS_Boolean DDS_TransportUnicastQosPolicy_equals(const DDS_TransportUnicastQosPolicy *left,
                                                               const DDS_TransportUnicastQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_TransportUnicastQosPolicy_is_equalI(const DDS_TransportUnicastQosPolicy *left,
                                                                  const DDS_TransportUnicastQosPolicy *right,
                                                                  DDS_Boolean report);
DDS_DLLEXPORT DDS_Boolean DDS_TransportUnicastQosPolicy_is_consistentI(const DDS_TransportUnicastQosPolicy *self);
/* Element name from the caller ("default_unicast", "unicast"). */
DDS_DLLEXPORT void DDS_TransportUnicastQosPolicy_save(const char *elementName,
                                                      const DDS_TransportUnicastQosPolicy *self,
                                                      const DDS_TransportUnicastQosPolicy *base,
                                                      struct ZUVXMLSaveContext *context);
/* Appends the unicast receive locators to list[*count .. max).  Ports are
 * computed in 64 bits; a port that does not fit 31 bits fails with
 * DDS_RETCODE_BAD_PARAMETER.  enabledAliases is an alias list. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportUnicastQosPolicy_to_default_locators(
    const DDS_TransportUnicastQosPolicy *self, struct PRESLocator *list, DDS_Long *count, DDS_Long max,
    DDS_Long domainId, DDS_Long participantIndex, const DDS_RtpsWellKnownPorts_t *ports, const char *enabledAliases,
    const struct ZUVNetioConfigurator *configurator, DDS_Boolean builtin);

DDS_SEQUENCE_DECLARE(DDS_TransportMulticastSettingsSeq, DDS_TransportMulticastSettings_t);

typedef enum DDS_TransportMulticastQosPolicyKind {
    DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS = 0,
    DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS = 1,
    DDS_QOS_ENUM_32BIT_RANGE(DDS_TRANSPORT_MULTICAST_QOS)
} DDS_TransportMulticastQosPolicyKind;

typedef struct DDS_TransportMulticastQosPolicy {
    DDS_TransportMulticastSettingsSeq value;
    DDS_TransportMulticastQosPolicyKind kind;
} DDS_TransportMulticastQosPolicy;

/* Like DDS_TransportMulticastSettings_t_equals; with report set the first
 * difference is logged. */
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastSettings_is_equal(const DDS_TransportMulticastSettings_t *left,
                                                                  const DDS_TransportMulticastSettings_t *right,
                                                                  DDS_Boolean report);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastSettingsSeq_is_equalI(const DDS_TransportMulticastSettingsSeq *left,
                                                                      const DDS_TransportMulticastSettingsSeq *right,
                                                                      const char *method, DDS_Boolean report);
DDS_DLLEXPORT void DDS_TransportMulticastSettingsSeq_save(const char *elementName,
                                                          const DDS_TransportMulticastSettingsSeq *self,
                                                          const DDS_TransportMulticastSettingsSeq *base,
                                                          struct ZUVXMLSaveContext *context);
/* Appends the multicast locators of every setting to list[*count .. max). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportMulticastSettingsSeq_to_locators(
    const DDS_TransportMulticastSettingsSeq *self, struct PRESLocator *list, DDS_Long *count, DDS_Long max,
    DDS_Long domainId, const DDS_RtpsWellKnownPorts_t *ports, const char *enabledAliases,
    const struct ZUVNetioConfigurator *configurator, const char *method);

DDS_DLLEXPORT void DDS_TransportMulticastQosPolicy_initialize(DDS_TransportMulticastQosPolicy *self);
DDS_DLLEXPORT void DDS_TransportMulticastQosPolicy_finalize(DDS_TransportMulticastQosPolicy *self);
DDS_DLLEXPORT DDS_TransportMulticastQosPolicy *DDS_TransportMulticastQosPolicy_copy(
    DDS_TransportMulticastQosPolicy *self, const DDS_TransportMulticastQosPolicy *from);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastQosPolicy_equals(const DDS_TransportMulticastQosPolicy *left,
                                                                 const DDS_TransportMulticastQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastQosPolicy_is_equalI(const DDS_TransportMulticastQosPolicy *left,
                                                                    const DDS_TransportMulticastQosPolicy *right,
                                                                    DDS_Boolean report);
/* May replace a null receive_address by an empty string. */
DDS_DLLEXPORT DDS_Boolean DDS_TransportMulticastQosPolicy_is_consistentI(DDS_TransportMulticastQosPolicy *self);
DDS_DLLEXPORT void DDS_TransportMulticastQosPolicy_save(const char *elementName,
                                                        const DDS_TransportMulticastQosPolicy *self,
                                                        const DDS_TransportMulticastQosPolicy *base,
                                                        struct ZUVXMLSaveContext *context);
/* Unicast-only sets *count to -1 (no multicast) and succeeds. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportMulticastQosPolicy_to_locators(
    const DDS_TransportMulticastQosPolicy *self, struct PRESLocator *list, DDS_Long *count, DDS_Long max,
    DDS_Long domainId, const DDS_RtpsWellKnownPorts_t *ports, const char *enabledAliases,
    const struct ZUVNetioConfigurator *configurator);

/* ---- Transport encapsulation ------------------------------------------------ */

struct PRESTransportEncapsulationQosPolicy;

/* The encapsulations offered or accepted on some transports (empty: all). */
typedef struct DDS_TransportEncapsulationSettings_t {
    DDS_StringSeq transports;
    DDS_EncapsulationIdSeq encapsulations;
} DDS_TransportEncapsulationSettings_t;

DDS_DLLEXPORT DDS_Boolean DDS_TransportEncapsulationSettings_t_initialize(DDS_TransportEncapsulationSettings_t *self);
DDS_DLLEXPORT void DDS_TransportEncapsulationSettings_t_finalize(DDS_TransportEncapsulationSettings_t *self);
DDS_DLLEXPORT DDS_Boolean DDS_TransportEncapsulationSettings_t_copy(DDS_TransportEncapsulationSettings_t *self,
                                                                    const DDS_TransportEncapsulationSettings_t *from);
/* Logs a null side or different transports. */
DDS_DLLEXPORT DDS_Boolean DDS_TransportEncapsulationSettings_is_equal(
    const DDS_TransportEncapsulationSettings_t *left, const DDS_TransportEncapsulationSettings_t *right);
/* Whether locator lies in the network of address (see the bit count rule of
 * struct ZUVNetioTransportPlugin). */
DDS_DLLEXPORT DDS_Boolean DDS_TransportEncapsulationSettings_is_network_address_equal(
    const unsigned char *networkAddress, DDS_Long addressBitCount, const struct PRESLocator *locator);

DDS_SEQUENCE_DECLARE(DDS_TransportEncapsulationSettingsSeq, DDS_TransportEncapsulationSettings_t);

typedef struct DDS_TransportEncapsulationQosPolicy {
    DDS_TransportEncapsulationSettingsSeq value;
} DDS_TransportEncapsulationQosPolicy;

DDS_DLLEXPORT void DDS_TransportEncapsulationQosPolicy_initialize(DDS_TransportEncapsulationQosPolicy *self);
DDS_DLLEXPORT void DDS_TransportEncapsulationQosPolicy_finalize(DDS_TransportEncapsulationQosPolicy *self);
DDS_DLLEXPORT DDS_TransportEncapsulationQosPolicy *DDS_TransportEncapsulationQosPolicy_copy(
    DDS_TransportEncapsulationQosPolicy *self, const DDS_TransportEncapsulationQosPolicy *from);
DDS_DLLEXPORT DDS_Boolean DDS_TransportEncapsulationQosPolicy_equals(const DDS_TransportEncapsulationQosPolicy *left,
                                                                     const DDS_TransportEncapsulationQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean DDS_TransportEncapsulationQosPolicy_is_equalI(
    const DDS_TransportEncapsulationQosPolicy *left, const DDS_TransportEncapsulationQosPolicy *right);
DDS_DLLEXPORT DDS_Boolean
DDS_TransportEncapsulationQosPolicy_is_consistentI(const DDS_TransportEncapsulationQosPolicy *self);
/* Fills the core list (one property per transport and setting); flag is
 * passed to every core assertion.  1 on a core failure. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportEncapsulationQosPolicy_to_presentation_qos_policy(
    const DDS_TransportEncapsulationQosPolicy *self, struct PRESTransportEncapsulationQosPolicy *dst, int flag,
    const struct ZUVNetioConfigurator *configurator);
DDS_DLLEXPORT void DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(
    struct PRESTransportEncapsulationQosPolicy *list);
/* Adds the encapsulations to the unicast locators (filled with the default
 * ones when empty) and the multicast locators. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TransportEncapsulationQosPolicy_to_presentation_locators(
    const DDS_TransportEncapsulationQosPolicy *self, struct PRESLocator *unicast, DDS_Long *unicastCount, DDS_Long max,
    struct PRESLocator *multicast, DDS_Long multicastCount, DDS_Long domainId, DDS_Long participantIndex,
    const DDS_RtpsWellKnownPorts_t *ports, const char *enabledAliases, const struct ZUVNetioConfigurator *configurator);
DDS_DLLEXPORT void DDS_TransportEncapsulationQosPolicy_save(const DDS_TransportEncapsulationQosPolicy *self,
                                                            const DDS_TransportEncapsulationQosPolicy *base,
                                                            struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
