// The wire-protocol policy and the RTPS well-known port formulas.
#include <cstdint>
#include <cstdlib>

#include "dds_c/dds_c_policy_participant.h"
#include "qolvcore/pres_qos_participant.h"
#include "qos/policy_convention.h"
#include "qos/port_arithmetic.h"

// Compares, validates, converts and saves the wire-protocol policy, and derives RTPS port numbers
// from its gains and offsets. Both the validity checks and the port getters go through portOf; a
// null participant index selects the multicast formula and a non-null one the unicast formula.
// Validation logs the reason for a refusal, while the getters just return false. The save
// functions write only what differs from an optional base and share the error flag in the save
// context, so one failure stops later steps that test it.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// Serves two purposes: is_consistentI rejects a kind that has no entry here, and the save function
// takes the XML text from it. A new kind needs an entry or both will fail for it.
const EnumName kAutoIdKinds[] = {
    {DDS_RTPS_AUTO_ID_FROM_IP, "RTPS_AUTO_ID_FROM_IP", nullptr},
    {DDS_RTPS_AUTO_ID_FROM_MAC, "RTPS_AUTO_ID_FROM_MAC", nullptr},
    {DDS_RTPS_AUTO_ID_FROM_UUID, "RTPS_AUTO_ID_FROM_UUID", nullptr},
};

// Pairs each reserved-port bit with the name saved for it. The order here is the order of names in
// the saved mask text, and the names must together fit the text buffer in
// DDS_WireProtocolQosPolicy_save.
const struct {
    DDS_UnsignedLong bit;
    const char *name;
} kReservedPortNames[] = {
    {DDS_RTPS_RESERVED_PORT_BUILTIN_UNICAST, "RTPS_RESERVED_PORT_BUILTIN_UNICAST"},
    {DDS_RTPS_RESERVED_PORT_BUILTIN_MULTICAST, "RTPS_RESERVED_PORT_BUILTIN_MULTICAST"},
    {DDS_RTPS_RESERVED_PORT_USER_UNICAST, "RTPS_RESERVED_PORT_USER_UNICAST"},
    {DDS_RTPS_RESERVED_PORT_USER_MULTICAST, "RTPS_RESERVED_PORT_USER_MULTICAST"},
};

bool portsEq(const DDS_RtpsWellKnownPorts_t &a, const DDS_RtpsWellKnownPorts_t &b) {
    return a.port_base == b.port_base && a.domain_id_gain == b.domain_id_gain &&
           a.participant_id_gain == b.participant_id_gain &&
           a.builtin_multicast_port_offset == b.builtin_multicast_port_offset &&
           a.builtin_unicast_port_offset == b.builtin_unicast_port_offset &&
           a.user_multicast_port_offset == b.user_multicast_port_offset &&
           a.user_unicast_port_offset == b.user_unicast_port_offset;
}

// Leaves rtps_reserved_port_mask out, so two policies that differ only in that mask compare equal
// through the public equality functions. Saving uses wireSaveEq instead, otherwise a changed mask
// would not be noticed.
bool wireEq(const DDS_WireProtocolQosPolicy &a, const DDS_WireProtocolQosPolicy &b) {
    return a.participant_id == b.participant_id && portsEq(a.rtps_well_known_ports, b.rtps_well_known_ports) &&
           a.rtps_host_id == b.rtps_host_id && a.rtps_app_id == b.rtps_app_id &&
           a.rtps_instance_id == b.rtps_instance_id && a.rtps_auto_id_kind == b.rtps_auto_id_kind &&
           a.compute_crc == b.compute_crc && a.check_crc == b.check_crc;
}

// Equality for saving: every member, the reserved mask included.
bool wireSaveEq(const DDS_WireProtocolQosPolicy *a, const DDS_WireProtocolQosPolicy *b) {
    return wireEq(*a, *b) && a->rtps_reserved_port_mask == b->rtps_reserved_port_mask;
}

// port_base + domain_id_gain * d (+ participant_id_gain * p) + offset in 64
// bits.  Inputs are 32-bit so the sum cannot overflow 64 bits.
int64_t portOf(const DDS_RtpsWellKnownPorts_t &p, DDS_Long domainId, const DDS_Long *index, DDS_Long offset) {
    // The first factor is widened before each multiplication, since a 32-bit product could
    // overflow: a gain of 250 with domain 10000000 gives 2500000000. With the interoperable
    // values, domain 1 and offset 10, this line yields 7400 + 250 + 10 = 7660.
    int64_t port = int64_t{p.port_base} + int64_t{p.domain_id_gain} * domainId + offset;
    // Multicast ports are shared by the participants of a domain, so they have no participant
    // term. For unicast, index 3 with a gain of 2 adds 6, turning 7660 into 7666.
    if (index != nullptr) {
        port += int64_t{p.participant_id_gain} * *index;
    }
    return port;
}

// Checks one port: above 31 bits is refused, above 16 bits warns.
bool checkPort(const DDS_RtpsWellKnownPorts_t &p, int64_t port, const char *kind, DDS_Long offset, bool unicast,
               const char *method) {
    // A negative sum is possible because portsValid does not test the domain id: domain -30 with a
    // base of 7400 and a gain of 250 gives -100 before the offset.
    if (port >= kPortLimit || port < 0) {
        // The multicast message omits participant_id_gain because that value takes no part in the
        // multicast sum. The casts match the %llu conversions, which a variadic call does not do
        // by itself.
        if (unicast) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                     "Detected a potential overflow in the %s port calculation. Check the "
                                     "'rtps_well_known_ports' values:\n\tport_base: %llu\n\tdomain_id_gain: "
                                     "%llu\n\tparticipant_id_gain: %llu\n\t%s_port_offset: %llu",
                                     kind, (unsigned long long)p.port_base, (unsigned long long)p.domain_id_gain,
                                     (unsigned long long)p.participant_id_gain, kind, (unsigned long long)offset);
        } else {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                     "Detected a potential overflow in the %s port calculation. Check the "
                                     "'rtps_well_known_ports' values:\n\tport_base: %llu\n\tdomain_id_gain: "
                                     "%llu\n\t%s_port_offset: %llu",
                                     kind, (unsigned long long)p.port_base, (unsigned long long)p.domain_id_gain, kind,
                                     (unsigned long long)offset);
        }
        return false;
    }
    // Only a warning, and the port still counts as valid, since RTPS itself allows wider ports.
    // With the interoperable values, domain 232 has builtin multicast port 65400, but domain 233
    // has 65650, which truncates to 114.
    if (port > 0xFFFF) {
        DDSLog_warnTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                            "The RTPS protocol specification uses 32-bits port numbers. The TCP/IP protocol uses "
                            "16-bit instead. Even though the %s port calculation based in your "
                            "'rtps_well_known_ports' values is correct for RTPS, the resulting port number (%llu) "
                            "is not valid for the UPD and TCP transports. The port will be truncated to 16-bits "
                            "(%hu) if you use any of these transports.",
                            kind, (unsigned long long)port, static_cast<unsigned short>(port & 0xFFFF));
    }
    return true;
}

// Checks the builtin and the user port of one kind, unicast when index is given and multicast when
// it is null. The other kind's offsets are not looked at, so full coverage takes one call of each.
bool portsValid(const DDS_RtpsWellKnownPorts_t *p, DDS_Long domainId, const DDS_Long *index, const char *method) {
    const bool unicast = index != nullptr;
    const DDS_Long builtinOffset = unicast ? p->builtin_unicast_port_offset : p->builtin_multicast_port_offset;
    const DDS_Long userOffset = unicast ? p->user_unicast_port_offset : p->user_multicast_port_offset;
    // Runs before any port is computed, so checkPort receives positive base and gains and
    // non-negative offsets. participant_id_gain is tested just for unicast, where it enters the
    // sum.
    if (p->port_base <= 0 || p->domain_id_gain <= 0 || (unicast && p->participant_id_gain <= 0) || builtinOffset < 0 ||
        userOffset < 0) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 "'rtps_well_known_ports' values must be greater than 0 (except offsets, which "
                                 "can also be equal to 0).");
        return false;
    }
    // The && stops at the first refused port, so at most one overflow error is logged per call. A
    // 16-bit warning on the builtin port does not stop the user port from being checked.
    return checkPort(*p, portOf(*p, domainId, index, builtinOffset), unicast ? "builtin unicast" : "builtin multicast",
                     builtinOffset, unicast, method) &&
           checkPort(*p, portOf(*p, domainId, index, userOffset), unicast ? "user unicast" : "user multicast",
                     userOffset, unicast, method);
}

// Shared end of the four port getters. It refuses null pointers and negative ids, but does not
// test the signs of gains and offsets as portsValid does; callers wanting those diagnostics run
// the validity functions first.
DDS_Boolean portOut(const DDS_RtpsWellKnownPorts_t *p, DDS_Long domainId, const DDS_Long *index, DDS_Long offset,
                    DDS_Long *port) {
    if (p == nullptr || port == nullptr || domainId < 0 || (index != nullptr && *index < 0)) {
        return DDS_BOOLEAN_FALSE;
    }
    return toBoolean(portFits(portOf(*p, domainId, index, offset), port));
}

// Writes one id unless an earlier save step failed or the base already holds the same value. The
// comparison is made here, so the helpers are given a null base.
void saveObjectId(const char *name, DDS_UnsignedLong value, const DDS_UnsignedLong *base, ZUVXMLSaveContext *ctx) {
    if (ctx->error != 0 || (base != nullptr && *base == value)) {
        return;
    }
    // The automatic id is saved by name instead of as a number, which keeps the file readable and
    // independent of the constant's value.
    if (value == DDS_RTPS_AUTO_ID) {
        DDS_XMLHelper_save_string(name, "RTPS_AUTO_ID", nullptr, DDS_BOOLEAN_FALSE, ctx);
    } else {
        DDS_XMLHelper_save_unsigned_long_as_hex(name, value, nullptr, ctx);
    }
}

}  // namespace

extern "C" {

// Builtin and user offsets differ by 1 for unicast (10 and 11) and for multicast (0 and 1), below
// the participant gain of 2, so neighbouring participants do not share a port. Domain 0 uses 7400
// and 7401 for multicast, and participant 0 uses 7410 and 7411 for unicast.
const DDS_RtpsWellKnownPorts_t DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS = {7400, 250, 2, 0, 10, 1, 11};
// Here the participant gain of 1000 exceeds the domain gain of 10, so participants are spread
// widely and domains sit close together. This ordering also makes is_consistentI skip its
// participant_id limit.
const DDS_RtpsWellKnownPorts_t DDS_ZUV_BACKWARDS_COMPATIBLE_RTPS_WELL_KNOWN_PORTS = {7400, 10, 1000, 2, 0, 1, 3};

DDS_Boolean DDS_RtpsWellKnownPorts_isMulticastValid(const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId) {
    if (ports == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "ports");
        return DDS_BOOLEAN_FALSE;
    }
    return toBoolean(portsValid(ports, domainId, nullptr, __func__));
}

DDS_Boolean DDS_RtpsWellKnownPorts_isUnicastValid(const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId,
                                                  DDS_Long participantIndex) {
    if (ports == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "ports");
        return DDS_BOOLEAN_FALSE;
    }
    return toBoolean(portsValid(ports, domainId, &participantIndex, __func__));
}

// The null test has to come before the call, because the offset argument reads through ports
// before portOut can check it. The same holds for the other three getters.
DDS_Boolean DDS_RtpsWellKnownPorts_get_builtin_multicast_port(const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId,
                                                              DDS_Long *port) {
    return ports == nullptr ? DDS_BOOLEAN_FALSE
                            : portOut(ports, domainId, nullptr, ports->builtin_multicast_port_offset, port);
}

DDS_Boolean DDS_RtpsWellKnownPorts_get_user_multicast_port(const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId,
                                                           DDS_Long *port) {
    return ports == nullptr ? DDS_BOOLEAN_FALSE
                            : portOut(ports, domainId, nullptr, ports->user_multicast_port_offset, port);
}

DDS_Boolean DDS_RtpsWellKnownPorts_get_builtin_unicast_port(const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId,
                                                            DDS_Long participantIndex, DDS_Long *port) {
    return ports == nullptr ? DDS_BOOLEAN_FALSE
                            : portOut(ports, domainId, &participantIndex, ports->builtin_unicast_port_offset, port);
}

// With the interoperable values, domain 1 and participant 3 give 7400 + 250 + 6 + 11 = 7667, one
// above the builtin unicast port of the same participant.
DDS_Boolean DDS_RtpsWellKnownPorts_get_user_unicast_port(const DDS_RtpsWellKnownPorts_t *ports, DDS_Long domainId,
                                                         DDS_Long participantIndex, DDS_Long *port) {
    return ports == nullptr ? DDS_BOOLEAN_FALSE
                            : portOut(ports, domainId, &participantIndex, ports->user_unicast_port_offset, port);
}

void DDS_WireProtocolQosPolicy_get_default(DDS_WireProtocolQosPolicy *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    // -1 means no fixed participant id; is_consistentI exempts it from the limit derived from the
    // gains.
    self->participant_id = -1;
    self->rtps_host_id = DDS_RTPS_AUTO_ID;
    self->rtps_app_id = DDS_RTPS_AUTO_ID;
    self->rtps_instance_id = DDS_RTPS_AUTO_ID;
    self->rtps_well_known_ports = DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS;
    self->rtps_reserved_port_mask = DDS_RTPS_RESERVED_PORT_MASK_DEFAULT;
    self->rtps_auto_id_kind = DDS_RTPS_AUTO_ID_FROM_UUID;
    self->compute_crc = DDS_BOOLEAN_FALSE;
    self->check_crc = DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_WireProtocolQosPolicy_equals(const DDS_WireProtocolQosPolicy *left,
                                             const DDS_WireProtocolQosPolicy *right) {
    return toBoolean(wireEq(*left, *right));
}

// Gives the same answer as DDS_WireProtocolQosPolicy_equals, since wireEq compares participant_id
// too. The early test exists to name that member in the log when log is set; a difference in any
// other member returns false without a message.
DDS_Boolean DDS_WireProtocolQosPolicy_is_equalI(const DDS_WireProtocolQosPolicy *left,
                                                const DDS_WireProtocolQosPolicy *right, DDS_Boolean log) {
    if (left->participant_id != right->participant_id) {
        if (log) {
            QosLog_exception(DDS_LOG_IMMUTABLE_POLICY_s, "participant_id");
        }
        return DDS_BOOLEAN_FALSE;
    }
    return toBoolean(wireEq(*left, *right));
}

// Tests the rules in order and reports just the first one broken. The order matters: both gains
// are known to be positive before one is divided by the other. A domainId of -1 means the domain
// is not known, and the port range check is then left out.
DDS_Boolean DDS_WireProtocolQosPolicy_is_consistentI(const DDS_WireProtocolQosPolicy *self, DDS_Long domainId) {
    const DDS_RtpsWellKnownPorts_t &p = self->rtps_well_known_ports;
    const char *failure = nullptr;
    const int64_t bm = p.builtin_multicast_port_offset;
    const int64_t bu = p.builtin_unicast_port_offset;
    const int64_t um = p.user_multicast_port_offset;
    const int64_t uu = p.user_unicast_port_offset;
    if (p.port_base < 1) {
        failure = "port_base > 0";
    } else if (p.domain_id_gain < 1 || p.participant_id_gain < 1) {
        failure = "X_id_gain > 0";
    } else if (p.domain_id_gain > p.participant_id_gain && self->participant_id != -1 &&
               self->participant_id >= p.domain_id_gain / p.participant_id_gain) {
        failure = "participant_index < (domain_id_gain / participant_id_gain)";
    } else if (bm < 0 || bu < 0 || um < 0 || uu < 0) {
        failure = "X_port_offset >= 0";
    } else if (bm == bu || bm == um || bm == uu || bu == um || bu == uu || um == uu) {
        failure = "X_port_offset unique";
    } else if (std::llabs(bm - um) >= p.domain_id_gain) {
        failure = "domain_id_gain > abs(builtin_multicast_port_offset - user_multicast_port_offset)";
    } else if (std::llabs(bu - uu) >= p.domain_id_gain) {
        failure = "domain_id_gain > abs(builtin_unicast_port_offset - user_unicast_port_offset)";
    } else if (std::llabs(bu - uu) >= p.participant_id_gain) {
        failure = "participant_id_gain > abs(builtin_unicast_port_offset - user_unicast_port_offset)";
    } else if (enumName(kAutoIdKinds, self->rtps_auto_id_kind) == nullptr) {
        failure =
            "rtps_auto_id_kind should be DDS_RTPS_AUTO_ID_FROM_IP, DDS_RTPS_AUTO_ID_FROM_MAC or "
            "DDS_RTPS_AUTO_ID_FROM_UUID";
    }
    if (failure != nullptr) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, failure);
        return DDS_BOOLEAN_FALSE;
    }
    // The null index limits this to the multicast ports; unicast ranges depend on a participant
    // index and are checked through DDS_RtpsWellKnownPorts_isUnicastValid.
    if (domainId != -1 && !portsValid(&p, domainId, nullptr, __func__)) {
        QosLog_exceptionTemplate(ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "wire_protocol.rtps_well_known_ports");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Carries over the ids, the auto id kind and the CRC flags. participant_id, the well-known ports
// and the reserved mask are not part of this conversion.
void DDS_WireProtocolQosPolicy_to_facade_property(const DDS_WireProtocolQosPolicy *self,
                                                  PRESFacadeWireProtocolProperty *dst) {
    dst->hostId = self->rtps_host_id;
    dst->appId = self->rtps_app_id;
    dst->instanceId = self->rtps_instance_id;
    dst->autoIdKind = self->rtps_auto_id_kind;
    // Only the exact value 1 turns the flag on; another non-zero value becomes 0.
    dst->computeCrc = self->compute_crc == 1 ? 1 : 0;
    dst->checkCrc = self->check_crc == 1 ? 1 : 0;
}

// Overwrites just the members that to_facade_property exports. The others keep their values, so
// self must already be initialised, for example by get_default.
void DDS_WireProtocolQosPolicy_from_facade_property(DDS_WireProtocolQosPolicy *self,
                                                    const PRESFacadeWireProtocolProperty *src) {
    self->rtps_host_id = src->hostId;
    self->rtps_app_id = src->appId;
    self->rtps_instance_id = src->instanceId;
    self->rtps_auto_id_kind = static_cast<DDS_RtpsAutoIdKind>(src->autoIdKind);
    self->compute_crc = toBoolean(src->computeCrc == 1);
    self->check_crc = toBoolean(src->checkCrc == 1);
}

void DDS_WireProtocolPolicy_saveRtpsWellKnownPorts(const DDS_RtpsWellKnownPorts_t *ports,
                                                   const DDS_RtpsWellKnownPorts_t *base, ZUVXMLSaveContext *ctx) {
    // portsEq takes references, so the lambda adapts it to the pointer comparison used here. A
    // false elem means there is nothing to write for the ports.
    SaveElement elem(
        "rtps_well_known_ports", ports, base, ctx,
        [](const DDS_RtpsWellKnownPorts_t *a, const DDS_RtpsWellKnownPorts_t *b) { return portsEq(*a, *b); });
    if (!elem) {
        return;
    }
    using P = DDS_RtpsWellKnownPorts_t;
    const struct {
        const char *name;
        DDS_Long P::*member;
    } kMembers[] = {
        {"port_base", &P::port_base},
        {"domain_id_gain", &P::domain_id_gain},
        {"participant_id_gain", &P::participant_id_gain},
        {"builtin_multicast_port_offset", &P::builtin_multicast_port_offset},
        {"builtin_unicast_port_offset", &P::builtin_unicast_port_offset},
        {"user_multicast_port_offset", &P::user_multicast_port_offset},
        {"user_unicast_port_offset", &P::user_unicast_port_offset},
    };
    // Pointers to members let one loop read the same field from ports and from base. Members are
    // written in table order, and a new port field needs a row here as well as a term in portsEq.
    for (const auto &m : kMembers) {
        DDS_XMLHelper_save_long(m.name, ports->*m.member, baseOf(base, m.member), DDS_BOOLEAN_FALSE, ctx);
    }
}

void DDS_WireProtocolQosPolicy_saveRtpsObjectId(DDS_UnsignedLong objectId, const DDS_UnsignedLong *base,
                                                ZUVXMLSaveContext *context) {
    saveObjectId("rtps_object_id", objectId, base, context);
}

void DDS_WireProtocolQosPolicy_save(const DDS_WireProtocolQosPolicy *self, const DDS_WireProtocolQosPolicy *base,
                                    ZUVXMLSaveContext *ctx) {
    // wireSaveEq is used so that a difference in the reserved mask alone still causes the element
    // to be written.
    SaveElement elem("wire_protocol", self, base, ctx, wireSaveEq);
    if (!elem) {
        return;
    }
    using W = DDS_WireProtocolQosPolicy;
    DDS_XMLHelper_save_long("participant_id", self->participant_id, baseOf(base, &W::participant_id), DDS_BOOLEAN_FALSE,
                            ctx);
    saveObjectId("rtps_host_id", self->rtps_host_id, baseOf(base, &W::rtps_host_id), ctx);
    saveObjectId("rtps_app_id", self->rtps_app_id, baseOf(base, &W::rtps_app_id), ctx);
    saveObjectId("rtps_instance_id", self->rtps_instance_id, baseOf(base, &W::rtps_instance_id), ctx);
    DDS_WireProtocolPolicy_saveRtpsWellKnownPorts(&self->rtps_well_known_ports, baseOf(base, &W::rtps_well_known_ports),
                                                  ctx);
    // The mask and the kind are turned into text first, so they are compared with base here as
    // numbers, and the error flag is tested before doing that work.
    if (ctx->error == 0 && (base == nullptr || base->rtps_reserved_port_mask != self->rtps_reserved_port_mask)) {
        // The four names joined by " | " take 143 characters plus the terminator, which fits in
        // 160. A further name would need a larger buffer. A mask of 0 leaves the text empty, and
        // it is still written when it differs from base.
        char text[160] = "";
        // Every bit set is written by its own name: the port names would
        // read back as only their bits.
        if (self->rtps_reserved_port_mask == 0xffffffffu) {
            ZUVOsapiUtility_strcpy(text, sizeof(text), "MASK_ALL");
        }
        for (const auto &bit : kReservedPortNames) {
            if (self->rtps_reserved_port_mask == 0xffffffffu) {
                break;
            }
            if ((self->rtps_reserved_port_mask & bit.bit) != 0) {
                // A separator goes in front of every name but the first, which is recognised by
                // the text still being empty.
                if (text[0] != '\0') {
                    ZUVOsapiUtility_strcat(text, sizeof(text), " | ");
                }
                ZUVOsapiUtility_strcat(text, sizeof(text), bit.name);
            }
        }
        DDS_XMLHelper_save_string("rtps_reserved_port_mask", text, nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
    if (ctx->error == 0 && (base == nullptr || base->rtps_auto_id_kind != self->rtps_auto_id_kind)) {
        const char *kind = enumName(kAutoIdKinds, self->rtps_auto_id_kind);
        // A kind without a name cannot be expressed in the XML. Setting the error flag tells the
        // caller that the save failed, and the return skips the CRC members.
        if (kind == nullptr) {
            QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "rtps_auto_id_kind");
            ctx->error = 1;
            return;
        }
        DDS_XMLHelper_save_string("rtps_auto_id_kind", kind, nullptr, DDS_BOOLEAN_FALSE, ctx);
    }
    DDS_XMLHelper_save_bool("compute_crc", self->compute_crc, baseOf(base, &W::compute_crc), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_bool("check_crc", self->check_crc, baseOf(base, &W::check_crc), DDS_BOOLEAN_FALSE, ctx);
}

}  // extern "C"
