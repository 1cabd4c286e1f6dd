// Handlers of the entity factory policy (participants, publishers,
// subscribers and the factory) and of the wire protocol policy of a
// participant: RTPS identity, well-known ports, reserved ports and CRC
// settings.
#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_policy_participant.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Stores the leaves of the two policies as their XML elements close. An entity factory leaf goes
// through one boolean store and raises a flag on the DDS_XMLQos object. A wire protocol tag is
// tried first against the special cases (id kind, reserved port mask, unsupported tags) and then
// against a table that gives the byte offset and reading convention of each plain leaf. The
// handlers do not look at depth and keep no list marks, so leaves may come in any order.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// Builds one table row; 3 is the number of spellings that follow. BUILTIN_UNICAST is accepted as
// it stands, as RTPS_RESERVED_PORT_BUILTIN_UNICAST, and with DDS_ in front of that. NAME has to be
// a string literal, since the longer spellings rely on adjacent literals being joined.
#define QOLV_RESERVED_PORT(VALUE, NAME) \
    { VALUE, 3, {NAME, "RTPS_RESERVED_PORT_" NAME, "DDS_RTPS_RESERVED_PORT_" NAME}, DDS_BOOLEAN_FALSE }

// Single port kinds and whole masks share the table, so MASK_ALL with all 32 bits and MASK_NONE
// with no bit are given by name like one kind.
constexpr DDS_XMLHelperMaskName kReservedPortNames[] = {
    QOLV_RESERVED_PORT(DDS_RTPS_RESERVED_PORT_BUILTIN_UNICAST, "BUILTIN_UNICAST"),
    QOLV_RESERVED_PORT(DDS_RTPS_RESERVED_PORT_BUILTIN_MULTICAST, "BUILTIN_MULTICAST"),
    QOLV_RESERVED_PORT(DDS_RTPS_RESERVED_PORT_USER_UNICAST, "USER_UNICAST"),
    QOLV_RESERVED_PORT(DDS_RTPS_RESERVED_PORT_USER_MULTICAST, "USER_MULTICAST"),
    QOLV_RESERVED_PORT(0xffffffffu, "MASK_ALL"),
    QOLV_RESERVED_PORT(0u, "MASK_NONE"),
    QOLV_RESERVED_PORT(DDS_RTPS_RESERVED_PORT_MASK_DEFAULT, "MASK_DEFAULT"),
};

#undef QOLV_RESERVED_PORT

constexpr EnumName kAutoIdKinds[] = {
    {DDS_RTPS_AUTO_ID_FROM_IP, "RTPS_AUTO_ID_FROM_IP", nullptr},
    {DDS_RTPS_AUTO_ID_FROM_MAC, "RTPS_AUTO_ID_FROM_MAC", nullptr},
    {DDS_RTPS_AUTO_ID_FROM_UUID, "RTPS_AUTO_ID_FROM_UUID", nullptr},
};

// Leaves of the wire protocol policy read by a plain convention.
enum class Convention { Signed, Unsigned, Boolean };

// place is a byte offset from the start of the policy and carries no type, so convention has to
// agree with the field found there. The compiler does not notice a mismatch.
struct WireLeaf {
    const char *name;
    size_t place;
    Convention convention;
};

using W = DDS_WireProtocolQosPolicy;
// Added to an offset inside the ports structure to give a place counted from the policy: were the
// structure at byte 40 and a field at byte 8 of it, place would be 48.
constexpr size_t kPorts = offsetof(W, rtps_well_known_ports);

// Port leaves are recognised wherever they stand inside the policy.
const WireLeaf kWireLeaves[] = {
    {"participant_id", offsetof(W, participant_id), Convention::Signed},
    {"rtps_host_id", offsetof(W, rtps_host_id), Convention::Unsigned},
    {"rtps_app_id", offsetof(W, rtps_app_id), Convention::Unsigned},
    {"rtps_instance_id", offsetof(W, rtps_instance_id), Convention::Unsigned},
    {"compute_crc", offsetof(W, compute_crc), Convention::Boolean},
    {"check_crc", offsetof(W, check_crc), Convention::Boolean},
    {"port_base", kPorts + offsetof(DDS_RtpsWellKnownPorts_t, port_base), Convention::Signed},
    {"domain_id_gain", kPorts + offsetof(DDS_RtpsWellKnownPorts_t, domain_id_gain), Convention::Signed},
    {"participant_id_gain", kPorts + offsetof(DDS_RtpsWellKnownPorts_t, participant_id_gain), Convention::Signed},
    {"builtin_multicast_port_offset", kPorts + offsetof(DDS_RtpsWellKnownPorts_t, builtin_multicast_port_offset),
     Convention::Signed},
    {"builtin_unicast_port_offset", kPorts + offsetof(DDS_RtpsWellKnownPorts_t, builtin_unicast_port_offset),
     Convention::Signed},
    {"user_multicast_port_offset", kPorts + offsetof(DDS_RtpsWellKnownPorts_t, user_multicast_port_offset),
     Convention::Signed},
    {"user_unicast_port_offset", kPorts + offsetof(DDS_RtpsWellKnownPorts_t, user_unicast_port_offset),
     Convention::Signed},
};

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLQos_onEndRtpsReservedKindMaskElement(DDS_XMLQos *, DDS_RtpsReservedPortKindMask *mask,
                                                        const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndRtpsReservedKindMaskElement";
    // Collected in a local, so a refused text leaves *mask as it was.
    DDS_UnsignedLong value = 0;
    if (!DDS_XMLHelper_get_bitmask_values(&value, tag, text, kReservedPortNames,
                                          sizeof kReservedPortNames / sizeof kReservedPortNames[0], context)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context),
                         "RtpsReservedKindMaskElement");
        return DDS_BOOLEAN_FALSE;
    }
    *mask = static_cast<DDS_RtpsReservedPortKindMask>(value);
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLQos_onEndEntityFactoryElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndEntityFactoryElement";
    if (!tagIs(tag, "autoenable_created_entities")) return;
    // Set also when the value is refused: the document gave the policy.
    self->entity_factory_set = 1;
    storeBoolean(self, offsetof(DDS_EntityFactoryQosPolicy, autoenable_created_entities), text, context, METHOD);
}

void DDS_XMLQos_onEndWireProtocolElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndWireProtocolElement";
    if (tagIs(tag, "rtps_auto_id_kind")) {
        storeEnum(self, offsetof(W, rtps_auto_id_kind), kAutoIdKinds, tag, text, context, METHOD);
        return;
    }
    if (tagIs(tag, "rtps_reserved_port_mask")) {
        // The entry is recorded also after a refused mask.
        DDS_XMLQos_onEndRtpsReservedKindMaskElement(self, &policyField<W>(self, 0)->rtps_reserved_port_mask, tag, text,
                                                    context);
        recordEntry(self, offsetof(W, rtps_reserved_port_mask), sizeof(DDS_RtpsReservedPortKindMask),
                    DDS_XML_QOS_COPY_FIELD);
        return;
    }
    // Reported by name, whereas a tag found neither here nor in the table falls through the loop
    // below without a message.
    if (tagIs(tag, "require_crc") || tagIs(tag, "computed_crc_kind") || tagIs(tag, "allowed_crc_mask")) {
        unsupportedTag(context, METHOD, tag);
        return;
    }
    // The first matching row ends the call. For rtps_app_id the row gives that field's offset and
    // Unsigned, so storeUnsigned reads the text. A further convention needs a case in the switch
    // as well as its row.
    for (const WireLeaf &leaf : kWireLeaves) {
        if (!tagIs(tag, leaf.name)) continue;
        switch (leaf.convention) {
            case Convention::Signed: storeSigned(self, leaf.place, text, context, METHOD); break;
            case Convention::Unsigned: storeUnsigned(self, leaf.place, text, context, METHOD); break;
            case Convention::Boolean: storeBoolean(self, leaf.place, text, context, METHOD); break;
        }
        return;
    }
}

}  // extern "C"
