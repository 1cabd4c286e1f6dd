/* Transport plug-ins of a participant: registration under aliases, routes,
 * the built-in transports' properties, their creation from name-value
 * properties, UDP statistics and fake addresses. */
#ifndef DDS_C_TRANSPORT_H
#define DDS_C_TRANSPORT_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_version.h"
#include "qolvcore/netio.h"
#include "qolvcore/transport.h"

DDS_C_BEGIN_DECLS

#ifndef DDS_DOMAIN_PARTICIPANT_TYPE_DEFINED
#define DDS_DOMAIN_PARTICIPANT_TYPE_DEFINED
typedef struct DDS_DomainParticipantImpl DDS_DomainParticipant;
#endif

struct DDS_RtpsAppIdGenerator;

/* One registered transport: its participant and the configurator's handle.
 * Valid when the participant and the reference are set and the index is
 * not -1. */
typedef struct QOLV_Transport_Handle_t {
    DDS_DomainParticipant *participant;
    struct ZUVNetioTransportHandle core;
} QOLV_Transport_Handle_t;

#define QOLV_TRANSPORT_HANDLE_NIL_INITIALIZER \
    {                                         \
        NULL, { NULL, -1 }                    \
    }
extern DDS_DLLEXPORT const QOLV_Transport_Handle_t QOLV_TRANSPORT_HANDLE_NIL;
DDS_DLLEXPORT DDS_Boolean QOLV_Transport_Handle_is_valid(const QOLV_Transport_Handle_t *self);

/* What a property set-up allocated, beside the record it filled (zero it
 * before the set-up; the clean-up reads it).  The thread-name prefix has no
 * flag: every set-up allocates it. */
typedef struct QOLV_Transport_PropertyOwnership {
    DDS_Long allow_interfaces_list_allocated;
    DDS_Long deny_interfaces_list_allocated;
    DDS_Long allow_multicast_interfaces_list_allocated;
    DDS_Long deny_multicast_interfaces_list_allocated;
    DDS_Long public_address_allocated;
    DDS_Long comm_ports_list_allocated;
} QOLV_Transport_PropertyOwnership;

/* ---- Registration and routes ------------------------------------------------ */

/* Installs the plug-in in the (not yet enabled) participant's configurator
 * under the aliases and network address.  The nil handle on failure. */
DDS_DLLEXPORT QOLV_Transport_Handle_t QOLV_Transport_Support_register_transport(DDS_DomainParticipant *participant_in,
                                                                                QOLV_Transport_Plugin *transport_in,
                                                                                const DDS_StringSeq *aliases_in,
                                                                                const uint8_t network_address_in[16]);
/* The handle of an installed plug-in; its aliases and address when the
 * outputs are given. */
DDS_DLLEXPORT QOLV_Transport_Handle_t QOLV_Transport_Support_lookup_transport(DDS_DomainParticipant *participant_in,
                                                                              DDS_StringSeq *aliases_out,
                                                                              uint8_t network_address_out[16],
                                                                              QOLV_Transport_Plugin *transport_in);
/* The first address_range_bit_count_in bits (0 to 128) of an address must
 * match the range for the transport to send there / receive there. */
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_add_send_route(const QOLV_Transport_Handle_t *transport_handle_in,
                                                                     const uint8_t address_range_in[16],
                                                                     DDS_Long address_range_bit_count_in);
DDS_DLLEXPORT DDS_ReturnCode_t
QOLV_Transport_Support_add_receive_route(const QOLV_Transport_Handle_t *transport_handle_in,
                                         const uint8_t address_range_in[16], DDS_Long address_range_bit_count_in);
/* builtin_transport_kind_in: one DDS_TRANSPORTBUILTIN_ bit; the record's
 * class id must fit the kind. */
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_get_builtin_transport_property(
    DDS_DomainParticipant *participant_in, DDS_Long builtin_transport_kind_in,
    QOLV_Transport_Property_t *builtin_transport_property_inout);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_set_builtin_transport_property(
    DDS_DomainParticipant *participant_in, DDS_Long builtin_transport_kind_in,
    const QOLV_Transport_Property_t *builtin_transport_property_in);
/* The installed plug-in registered under the alias, or null. */
DDS_DLLEXPORT QOLV_Transport_Plugin *QOLV_Transport_Support_get_transport_plugin(DDS_DomainParticipant *participant_in,
                                                                                 const char *alias_in);

/* ---- Statistics and fake addresses -------------------------------------------
 * A null participant gives DDS_RETCODE_BAD_PARAMETER. */
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_get_udpv4_statistics(
    DDS_DomainParticipant *participant, struct QOLV_Transport_UDP_Statistics *statistics_out);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_get_udpv6_statistics(
    DDS_DomainParticipant *participant, struct QOLV_Transport_UDP_Statistics *statistics_out);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_get_udp_liveliness_statistics(
    DDS_DomainParticipant *participant, DDS_UnsignedLongLong *out1, DDS_UnsignedLongLong *out2,
    DDS_UnsignedLongLong *out3, DDS_UnsignedLongLong *out4, DDS_Long class_id, DDS_Long selector1, DDS_Long selector2);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_assert_fake_address(DDS_DomainParticipant *participant,
                                                                          const uint8_t address[16], DDS_Long class_id);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_assert_fake_ipv4_address(DDS_DomainParticipant *participant,
                                                                               const uint8_t address[16]);
DDS_DLLEXPORT DDS_ReturnCode_t QOLV_Transport_Support_remove_fake_ipv4_address(DDS_DomainParticipant *participant);

/* ---- Built-in plug-ins from name-value properties ------------------------------
 * The first argument is accepted for the create-function form and not
 * written.  Null on failure. */
DDS_DLLEXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv4_create_from_properties_with_prefix(
    uint8_t *network_address_out, const DDS_PropertyQosPolicy *property_in, const char *prefix);
DDS_DLLEXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv4_WAN_create_from_properties_with_prefix(
    uint8_t *network_address_out, const DDS_PropertyQosPolicy *property_in, const char *prefix);
DDS_DLLEXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv6_create_from_properties_with_prefix(
    uint8_t *network_address_out, const DDS_PropertyQosPolicy *property_in, const char *prefix);
DDS_DLLEXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv4_create(uint8_t *network_address_out,
                                                                 const DDS_PropertyQosPolicy *property_in);
DDS_DLLEXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv4_WAN_create(uint8_t *network_address_out,
                                                                     const DDS_PropertyQosPolicy *property_in);
DDS_DLLEXPORT QOLV_Transport_Plugin *QOLV_Transport_UDPv6_create(uint8_t *network_address_out,
                                                                 const DDS_PropertyQosPolicy *property_in);
DDS_DLLEXPORT QOLV_Transport_Plugin *QOLV_Transport_Shmem_create(
    uint8_t *network_address_out, const DDS_PropertyQosPolicy *property_in,
    const DDS_ProductVersion_t *minimum_compatibility_version);

/* The create functions named by "dds.transport.load_plugins" entries. */
typedef QOLV_Transport_Plugin *(*QOLV_Transport_create_plugin)(uint8_t *network_address_out,
                                                               const DDS_PropertyQosPolicy *property_in);

/* ---- Property set-ups ------------------------------------------------------------
 * Each starts from a record filled with defaults, overwrites what the
 * properties name and records what it allocated.  They return the number
 * of properties applied, or -1 after logging the first bad value.  With a
 * prefix the key looked up is prefix "." key; with none, the key itself. */
DDS_DLLEXPORT int QOLV_Transport_Support_parse_interface_list(DDS_Long *length_out, char ***list_out,
                                                              int *applied_inout, DDS_Long *allocated_out,
                                                              const DDS_PropertyQosPolicy *properties,
                                                              const char *prefix, const char *name,
                                                              const char *second_name);
DDS_DLLEXPORT int QOLV_Transport_setupParentTransportProperty(QOLV_Transport_Property_t *property,
                                                              QOLV_Transport_PropertyOwnership *ownership,
                                                              const DDS_PropertyQosPolicy *properties,
                                                              const char *prefix);
DDS_DLLEXPORT int QOLV_Transport_setupUDPProperty(QOLV_Transport_UDP_Property_t *property,
                                                  QOLV_Transport_PropertyOwnership *ownership,
                                                  const DDS_PropertyQosPolicy *properties, const char *prefix,
                                                  DDS_Long class_id);
DDS_DLLEXPORT int QOLV_Transport_setupUDPv4Property(QOLV_Transport_UDPv4_Property_t *property,
                                                    QOLV_Transport_PropertyOwnership *ownership,
                                                    const DDS_PropertyQosPolicy *properties, const char *prefix);
DDS_DLLEXPORT int QOLV_Transport_setupUDPv4WanProperty(QOLV_Transport_UDPv4_WAN_Property_t *property,
                                                       QOLV_Transport_PropertyOwnership *ownership,
                                                       const DDS_PropertyQosPolicy *properties, const char *prefix);
DDS_DLLEXPORT int QOLV_Transport_setupUDPv6Property(QOLV_Transport_UDPv6_Property_t *property,
                                                    QOLV_Transport_PropertyOwnership *ownership,
                                                    const DDS_PropertyQosPolicy *properties, const char *prefix);
DDS_DLLEXPORT int QOLV_Transport_setupShmemProperty(QOLV_Transport_Shmem_Property_t *property,
                                                    QOLV_Transport_PropertyOwnership *ownership,
                                                    const DDS_PropertyQosPolicy *properties,
                                                    const DDS_WireProtocolQosPolicy *wire_protocol,
                                                    struct DDS_RtpsAppIdGenerator *generator,
                                                    const DDS_ProductVersion_t *minimum_compatibility_version);
/* Parses a port-mapping text: JSON with a required "default" mapping and
 * an optional "mappings" array.  *mappings_out (free it with
 * ZUVOsapiHeap_freeArray) holds the default first.  Non-zero on success. */
DDS_DLLEXPORT int QOLV_Transport_CommPortsHelper_parseJson(QOLV_Transport_UDP_WAN_CommPortsMappingInfo **mappings_out,
                                                           DDS_Long *count_out, const char *text);
DDS_DLLEXPORT void QOLV_Transport_cleanupParentTransportProperty(QOLV_Transport_Property_t *property,
                                                                 QOLV_Transport_PropertyOwnership *ownership);
DDS_DLLEXPORT void QOLV_Transport_cleanupUDPProperty(QOLV_Transport_UDP_Property_t *property,
                                                     QOLV_Transport_PropertyOwnership *ownership);
DDS_DLLEXPORT void QOLV_Transport_cleanupUDPv4Property(QOLV_Transport_UDPv4_Property_t *property,
                                                       QOLV_Transport_PropertyOwnership *ownership);
DDS_DLLEXPORT void QOLV_Transport_cleanupUDPv4WanProperty(QOLV_Transport_UDPv4_WAN_Property_t *property,
                                                          QOLV_Transport_PropertyOwnership *ownership);
DDS_DLLEXPORT void QOLV_Transport_cleanupUDPv6Property(QOLV_Transport_UDPv6_Property_t *property,
                                                       QOLV_Transport_PropertyOwnership *ownership);
DDS_DLLEXPORT void QOLV_Transport_cleanupShmemProperty(QOLV_Transport_Shmem_Property_t *property,
                                                       QOLV_Transport_PropertyOwnership *ownership);

DDS_C_END_DECLS

#endif
