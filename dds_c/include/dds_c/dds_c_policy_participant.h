/* Participant-level policies: the wire protocol and its well-known ports. */
#ifndef dds_c_policy_participant_h
#define dds_c_policy_participant_h

#include "dds_c/dds_c_qos_policy.h"

DDS_C_BEGIN_DECLS

struct PRESFacadeWireProtocolProperty;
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
                                                                DDS_Long domainId,
                                                                DDS_Long participantIndex);

/* The four ports; each returns FALSE (port untouched) when the result does
 * not fit in 31 bits or an input is negative. */
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_get_builtin_multicast_port(
    const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId, DDS_Long *port);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_get_user_multicast_port(
    const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId, DDS_Long *port);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_get_builtin_unicast_port(
    const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId, DDS_Long participantIndex, DDS_Long *port);
DDS_DLLEXPORT DDS_Boolean DDS_RtpsWellKnownPorts_get_user_unicast_port(
    const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId, DDS_Long participantIndex, DDS_Long *port);

/* ---- Wire protocol -------------------------------------------------------- */

#define DDS_RTPS_AUTO_ID 0U

typedef DDS_UnsignedLong DDS_RtpsReservedPortKindMask;
#define DDS_RTPS_RESERVED_PORT_BUILTIN_UNICAST 0x1U
#define DDS_RTPS_RESERVED_PORT_BUILTIN_MULTICAST 0x2U
#define DDS_RTPS_RESERVED_PORT_USER_UNICAST 0x4U
#define DDS_RTPS_RESERVED_PORT_USER_MULTICAST 0x8U
#define DDS_RTPS_RESERVED_PORT_MASK_DEFAULT 0x7U

typedef enum DDS_RtpsAutoIdKind {
    DDS_RTPS_AUTO_ID_FROM_IP = 0,
    DDS_RTPS_AUTO_ID_FROM_MAC = 1,
    DDS_RTPS_AUTO_ID_FROM_UUID = 2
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
                                                              const DDS_WireProtocolQosPolicy *right,
                                                              DDS_Boolean log);
/* domainId -1 skips the port computation. */
DDS_DLLEXPORT DDS_Boolean DDS_WireProtocolQosPolicy_is_consistentI(const DDS_WireProtocolQosPolicy *self,
                                                                   DDS_Long domainId);
DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_to_facade_property(
    const DDS_WireProtocolQosPolicy *self, struct PRESFacadeWireProtocolProperty *dst);
DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_from_facade_property(
    DDS_WireProtocolQosPolicy *self, const struct PRESFacadeWireProtocolProperty *src);
/* Element "wire_protocol"; written whenever the record differs from base
 * (the reserved port mask included). */
DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_save(const DDS_WireProtocolQosPolicy *self,
                                                  const DDS_WireProtocolQosPolicy *base,
                                                  struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_WireProtocolPolicy_saveRtpsWellKnownPorts(const DDS_RtpsWellKnownPorts_t *ports,
                                                                 const DDS_RtpsWellKnownPorts_t *base,
                                                                 struct ZUVXMLSaveContext *context);
/* Element "rtps_object_id": 0 as "RTPS_AUTO_ID", otherwise hexadecimal. */
DDS_DLLEXPORT void DDS_WireProtocolQosPolicy_saveRtpsObjectId(DDS_UnsignedLong objectId,
                                                              const DDS_UnsignedLong *base,
                                                              struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
