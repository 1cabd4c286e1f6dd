// Handlers of the built-in transports of a participant element: the mask
// of the transport_builtin policy, and the settings of the shmem, udpv4,
// udpv4_wan and udpv6 transports, which are no policy fields: each leaf
// becomes a participant property named by the transport's prefix and the
// leaf's name, with the leaf's text (checked first) as its value.  The
// properties are collected in builtin_transport_properties and asserted
// into the participant's property policy when the element ends.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_policy_property.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Turns each closing element below a transport into at most one property, working from the element
// stack, the tag and the text. DDS_XMLQos_onEndTransportBuiltinElement writes the transport's
// prefix to name_buffer, then tries the leaves shared by the transports, the UDP leaves, the
// transport's own leaves and last the WAN port elements. The first rule that accepts sets ready in
// the state, which ends the search and lets the property be asserted. Interface lists and
// comm_ports grow over several calls in value_text, so value_text, value_capacity and list_state
// have to survive from one call to the next.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

const char *const METHOD = "DDS_XMLQos_onEndTransportBuiltinElement";
const char *const PARENT_METHOD = "DDS_XMLQos_onEndParentTransportBuiltin";
const char *const UDP_METHOD = "DDS_XMLQos_onEndUdpTransportBuiltin";

// Element codes (xml_qos_dispatch.cpp).
constexpr DDS_Long kShmemCode = 101;
constexpr DDS_Long kUdpv4Code = 102;
constexpr DDS_Long kUdpv4WanCode = 103;
// DDS_XMLQos_onEndParentTransportBuiltin tests these codes as a range, so the interface lists must
// keep adjacent codes, with no other element between 104 and 107.
constexpr DDS_Long kFirstInterfaceListCode = 104;  // allow_interfaces_list
constexpr DDS_Long kLastInterfaceListCode = 107;   // deny_multicast_interfaces_list
constexpr DDS_Long kCommPortsCode = 109;
constexpr DDS_Long kUdpv6Code = 110;

// Texts of names and values: 2047 characters; interface lists below
// 32768.
constexpr size_t kTextMax = DDS_XML_QOS_BUFFER_SIZE - 1;
// An exclusive bound: the longest joined text accepted has 32767 characters, commas included.
constexpr size_t kInterfaceListLimit = 32768;

// A row holds the bits, the number of spellings and the spellings. The number has to agree with
// the places filled: INTRA counts one and pads the other two with null.
constexpr DDS_XMLHelperMaskName kMaskNames[] = {
    {DDS_TRANSPORTBUILTIN_UDPv4,
     3,
     {"DDS_TRANSPORTBUILTIN_UDPv4", "TRANSPORTBUILTIN_UDPv4", "UDPv4"},
     DDS_BOOLEAN_FALSE},
    {DDS_TRANSPORTBUILTIN_UDPv4_WAN,
     3,
     {"DDS_TRANSPORTBUILTIN_UDPv4_WAN", "TRANSPORTBUILTIN_UDPv4_WAN", "UDPv4_WAN"},
     DDS_BOOLEAN_FALSE},
    {DDS_TRANSPORTBUILTIN_SHMEM,
     3,
     {"DDS_TRANSPORTBUILTIN_SHMEM", "TRANSPORTBUILTIN_SHMEM", "SHMEM"},
     DDS_BOOLEAN_FALSE},
    {DDS_TRANSPORTBUILTIN_UDPv6,
     3,
     {"DDS_TRANSPORTBUILTIN_UDPv6", "TRANSPORTBUILTIN_UDPv6", "UDPv6"},
     DDS_BOOLEAN_FALSE},
    {0xFFFFFFFFu, 3, {"DDS_TRANSPORTBUILTIN_MASK_ALL", "TRANSPORTBUILTIN_MASK_ALL", "MASK_ALL"}, DDS_BOOLEAN_FALSE},
    {0x0, 3, {"DDS_TRANSPORTBUILTIN_MASK_NONE", "TRANSPORTBUILTIN_MASK_NONE", "MASK_NONE"}, DDS_BOOLEAN_FALSE},
    {0x3, 3, {"DDS_TRANSPORTBUILTIN_MASK_DEFAULT", "TRANSPORTBUILTIN_MASK_DEFAULT", "MASK_DEFAULT"}, DDS_BOOLEAN_FALSE},
    {0x0, 1, {"INTRA", nullptr, nullptr}, DDS_BOOLEAN_TRUE},
};

// How a leaf's text is checked before it becomes a property value.
enum class Check {
    Text,  // any text
    Unsigned,
    Signed,
    Boolean,
    PropertiesBitmap,  // one of kPropertiesBitmapNames
    ThreadNamePrefix,  // at most 8 characters
    SendBlocking,      // one of kSendBlockingNames
    MinusOneToOne,     // signed, -1, 0 or 1
    ZeroOrOne,         // signed, 0 or 1
    NonNegative,       // signed, not negative
    PortOffset,        // LENGTH_UNLIMITED or a number, within 0..65535
    ZeroCopy,          // boolean, written inverted as "no_zero_copy"
    InterfaceList,     // the comma-joined interfaces of its elements
    Unsupported,       // warned about, no property
};

// Pairs an element name with the rule that acceptLeaf applies to its text. For the ranged numbers
// the name is also what the error message reports.
struct Leaf {
    const char *name;
    Check check;
};

// Shared by the four transports, written after "parent.".
constexpr Leaf kParentLeaves[] = {
    {"allow_interfaces_list", Check::InterfaceList},
    {"deny_interfaces_list", Check::InterfaceList},
    {"allow_multicast_interfaces_list", Check::InterfaceList},
    {"deny_multicast_interfaces_list", Check::InterfaceList},
    {"properties_bitmap", Check::PropertiesBitmap},
    {"thread_name_prefix", Check::ThreadNamePrefix},
    {"gather_send_buffer_count_max", Check::Unsigned},
    {"message_size_max", Check::Unsigned},
    {"address_bit_count", Check::Unsigned},
    {"max_interface_count", Check::Signed},
};

// Searched for transports with udp set, and only after kParentLeaves did not know the tag. A name
// listed in both tables would never be reached here, and its property name would contain
// "parent.".
constexpr Leaf kUdpLeaves[] = {
    {"send_socket_buffer_size", Check::Unsigned},
    {"recv_socket_buffer_size", Check::Unsigned},
    {"multicast_ttl", Check::Unsigned},
    {"interface_poll_period", Check::Unsigned},
    {"protocol_overhead_max", Check::Unsigned},
    {"unicast_enabled", Check::Boolean},
    {"multicast_enabled", Check::Boolean},
    {"multicast_loopback_disabled", Check::Boolean},
    {"reuse_multicast_receive_resource", Check::Boolean},
    {"disable_interface_tracking", Check::Boolean},
    {"send_ping", Check::Boolean},
    {"force_interface_poll_detection", Check::Boolean},
    {"ignore_loopback_interface", Check::MinusOneToOne},
    {"use_zero_copy", Check::ZeroCopy},
    {"send_blocking", Check::SendBlocking},
    {"transport_priority_mask", Check::Signed},
    {"transport_priority_mapping_low", Check::Signed},
    {"transport_priority_mapping_high", Check::Signed},
    {"public_address", Check::Text},
    {"ignore_nonrunning_interfaces", Check::ZeroOrOne},
    {"join_multicast_group_timeout", Check::NonNegative},
    {"multicast_interface", Check::Unsupported},
    {"disable_auto_interface_config", Check::Unsupported},
};

// The shmem transport has udp false, so a UDP leaf such as multicast_ttl inside it matches no
// table and is passed over without a message.
constexpr Leaf kShmemLeaves[] = {
    {"received_message_count_max", Check::Unsigned},
    {"receive_buffer_size", Check::Unsigned},
    {"host_id", Check::Unsigned},
    {"use_530_from_uuid_locator", Check::Boolean},
    {"enable_udp_debugging", Check::Boolean},
    {"udp_debugging_address", Check::Text},
    {"udp_debugging_port", Check::Text},
};
constexpr Leaf kUdpv4Leaves[] = {{"use_checksum", Check::Boolean}, {"port_offset", Check::PortOffset}};
// comm_ports has a part of its own (commPorts below).
constexpr Leaf kUdpv4WanLeaves[] = {
    {"use_checksum", Check::Boolean}, {"port_offset", Check::PortOffset}, {"binding_ping_period", Check::Unsigned}};
constexpr Leaf kUdpv6Leaves[] = {{"enable_v4mapped", Check::Boolean}, {"port_offset", Check::PortOffset}};

// A view of one leaf array, its length taken from the array's type so that the two cannot drift
// apart. It owns nothing: the array has to outlive both the view and the pointers that find
// returns.
struct LeafTable {
    const Leaf *leaves;
    size_t count;
    template <size_t N>
    constexpr LeafTable(const Leaf (&t)[N]) : leaves(t), count(N) {}

    // The first match wins. Null is no error here; it tells the caller to try the next table.
    const Leaf *find(const char *tag) const {
        for (size_t i = 0; i < count; ++i) {
            if (tagIs(tag, leaves[i].name)) return &leaves[i];
        }
        return nullptr;
    }
};

struct Transport {
    DDS_Long code;
    // Ends in a dot because the leaf's name, or "parent.", is appended to it directly.
    const char *prefix;
    const char *method;  // the name its own leaves are reported under
    LeafTable own;
    // True sends the tag through DDS_XMLQos_onEndUdpTransportBuiltin before the own table is
    // searched.
    bool udp;
};

const Transport kTransports[] = {
    {kShmemCode, "dds.transport.shmem.builtin.", "DDS_XMLQos_onEndShmemTransportBuiltin", kShmemLeaves, false},
    {kUdpv4Code, "dds.transport.UDPv4.builtin.", "DDS_XMLQos_onEndUdpv4TransportBuiltin", kUdpv4Leaves, true},
    {kUdpv4WanCode, "dds.transport.UDPv4_WAN.builtin.", "DDS_XMLQos_onEndUdpv4WanTransportBuiltin", kUdpv4WanLeaves,
     true},
    {kUdpv6Code, "dds.transport.UDPv6.builtin.", "DDS_XMLQos_onEndUdpv6TransportBuiltin", kUdpv6Leaves, true},
};

// Null for a code that is no transport, which the caller reports as a field that does not exist.
const Transport *transportOf(DDS_Long code) {
    for (const Transport &t : kTransports) {
        if (t.code == code) return &t;
    }
    return nullptr;
}

const char *const kPropertiesBitmapNames[] = {
    "TRANSPORT_PROPERTY_BIT_BUFFER_ALWAYS_LOANED", "TRANSPORT_PROPERTY_BITMAP_DEFAULT",
    "QOLV_TRANSPORT_PROPERTY_BIT_BUFFER_ALWAYS_LOANED", "QOLV_TRANSPORT_PROPERTIES_BITMAP_DEFAULT"};
const char *const kSendBlockingNames[] = {"TRANSPORT_BLOCKING_ALWAYS",
                                          "QOLV_TRANSPORT_UDPV4_BLOCKING_ALWAYS",
                                          "QOLV_TRANSPORT_UDPV6_BLOCKING_ALWAYS",
                                          "QOLV_TRANSPORT_UDP_BLOCKING_ALWAYS",
                                          "TRANSPORT_BLOCKING_NEVER",
                                          "QOLV_TRANSPORT_UDPV4_BLOCKING_NEVER",
                                          "QOLV_TRANSPORT_UDPV6_BLOCKING_NEVER",
                                          "QOLV_TRANSPORT_UDP_BLOCKING_NEVER"};

template <size_t N>
bool isOneOf(const char *text, const char *const (&names)[N]) {
    for (const char *name : names) {
        if (tagIs(text, name)) return true;
    }
    return false;
}

// Logs and marks the context as failed, but returns nothing, so each caller has to leave by
// itself.
void illegalValue(ZUVXMLContext *context, const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), what);
    context->error = 1;
}

// ---- The value text ------------------------------------------------------------

// value_text back on the inline buffer, a heap text released.
void useValueBuffer(DDS_XMLQos *self) {
    // The pointer comparison tells a heap text from the inline buffer, which must not be handed to
    // the heap's free call.
    if (self->value_text != nullptr && self->value_text != self->value_buffer) {
        ZUVOsapiHeap_freeString(self->value_text);
    }
    self->value_text = self->value_buffer;
    // Capacity 0 goes with the inline buffer; appendPorts refuses to write while it is 0.
    self->value_capacity = 0;
}

// The text must not point into the current heap value, because that is released before the copy. A
// text that does not fit is refused with an error, not cut short.
bool setValue(DDS_XMLQos *self, const char *text, ZUVXMLContext *context, const char *method) {
    useValueBuffer(self);
    if (ZUVOsapiUtility_strcpy(self->value_buffer, kTextMax, text) == nullptr) {
        parseFailure(context, method, "value too long");
        return false;
    }
    return true;
}

// Adds to what name_buffer holds, so the transport's prefix must have been written earlier in the
// same call.
bool appendName(DDS_XMLQos *self, const char *part, ZUVXMLContext *context, const char *method) {
    if (ZUVOsapiUtility_strcat(self->name_buffer, kTextMax, part) == nullptr) {
        parseFailure(context, method, "value too long");
        return false;
    }
    return true;
}

// Appends one interface of a list to the heap value text.
bool appendInterface(DDS_XMLQos *self, const char *text, ZUVXMLContext *context) {
    const size_t length = std::strlen(text);
    // list_state is nonzero until the first interface is stored. Until then value_text may hold
    // something unrelated, so its length is not counted.
    const bool first = self->list_state != 0;
    const size_t used = first ? 0 : std::strlen(self->value_text);
    // Adds one place for the comma except before the first interface. With "eth0" stored, adding
    // "wlan0" needs 4 + 1 + 5 = 10 characters.
    const size_t needed = used + (first ? 0 : 1) + length;
    if (needed >= kInterfaceListLimit) {
        parseFailure(context, PARENT_METHOD, "value too long");
        return false;
    }
    if (first || self->value_text == self->value_buffer || needed > static_cast<size_t>(self->value_capacity)) {
        // The first block takes at least 2047 characters. Later blocks take twice the need, held
        // to 32767: a need of 2048 gives 4096, and a need of 20000 gives 32767 instead of 40000.
        // Doubling keeps a long list from being copied again for each interface.
        const size_t capacity = first ? (length > kTextMax ? length : kTextMax)
                                      : (needed * 2 < kInterfaceListLimit ? needed * 2 : kInterfaceListLimit - 1);
        char *grown = nullptr;
        if (!ZUVOsapiHeap_allocateString(&grown, capacity)) {
            internalFailure(context, PARENT_METHOD, first ? "allocating string" : "reallocating string");
            return false;
        }
        grown[0] = '\0';
        // Copies the old text with its terminator before useValueBuffer releases it; in the other
        // order this would read freed memory.
        if (!first) std::memcpy(grown, self->value_text, used + 1);
        useValueBuffer(self);
        self->value_text = grown;
        self->value_capacity = static_cast<DDS_Long>(capacity);
    }
    if (!first) std::strcat(self->value_text, ",");
    std::strcat(self->value_text, text);
    // From now on the next interface takes a comma, and the closing list keeps the built value
    // instead of emptying it.
    self->list_state = 0;
    return true;
}

// ---- Checks --------------------------------------------------------------------

bool readSigned(const char *text, DDS_Long &value, ZUVXMLContext *context, const char *method) {
    return DDS_XMLHelper_parse_int(&value, text, context, method) != 0;
}

// A port offset: LENGTH_UNLIMITED (-1) or a number, within 0..65535.
bool checkPortOffset(const char *text, ZUVXMLContext *context, const char *method) {
    // The base is 16 only after 0x or 0X: "0x1F" is read as 31, while "010" is decimal 10 and not
    // octal. The number serves the check alone; the property gets the text as it was written.
    int32_t value = 0;
    errno = 0;
    if (tagIs(text, "DDS_LENGTH_UNLIMITED") || tagIs(text, "LENGTH_UNLIMITED")) {
        value = DDS_LENGTH_UNLIMITED;
    } else if (!ZUVOsapiUtility_strtolWithBase(text, nullptr, &value,
                                               text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 16 : 10)) {
        DDS_XMLHelper_log_number_failure(context, method, text, 0, 65535);
        return false;
    }
    if (value < 0 || value > 65535) {
        parseFailure(context, method, "integer in the interval [0,65535] expected");
        return false;
    }
    return true;
}

// Checks text by the leaf's rule; on acceptance the state is ready (and
// the name and value prepared where the rule says so).  False after a
// logged refusal.
bool acceptLeaf(DDS_XMLQos *self, const Leaf &leaf, const char *tag, const char *text,
                DDS_XMLQosTransportBuiltinState *state, ZUVXMLContext *context, const char *method) {
    // The parsed results serve the checks, and only flag is used further, for the inverted zero
    // copy value. For the other numbers and booleans the property gets the original text.
    DDS_Long number = 0;
    DDS_UnsignedLong unsignedNumber = 0;
    DDS_Boolean flag = DDS_BOOLEAN_FALSE;
    // Rules that merely check leave append_name and copy_text set, so the caller adds the tag and
    // copies the text. A new Check needs a case here; without one it would reach the ready line
    // below and be accepted unchecked.
    switch (leaf.check) {
        case Check::Text: break;
        case Check::Unsigned:
            if (!DDS_XMLHelper_parse_unsigned_int(&unsignedNumber, text, context, method)) return false;
            break;
        case Check::Signed:
            if (!readSigned(text, number, context, method)) return false;
            break;
        case Check::Boolean:
            if (!DDS_XMLHelper_parse_boolean(&flag, text, context, method)) return false;
            break;
        case Check::PropertiesBitmap:
            if (!isOneOf(text, kPropertiesBitmapNames)) {
                illegalValue(context, method, "properties_bitmap");
                return false;
            }
            break;
        case Check::ThreadNamePrefix:
            // strlen counts bytes, so a character that UTF-8 encodes in several bytes uses up
            // several of the eight.
            if (std::strlen(text) > 8) {
                parseFailure(context, method, "thread_name_prefix too long");
                return false;
            }
            break;
        case Check::SendBlocking:
            if (!isOneOf(text, kSendBlockingNames)) {
                illegalValue(context, method, "send_blocking");
                return false;
            }
            break;
        case Check::MinusOneToOne:
        case Check::ZeroOrOne:
        case Check::NonNegative: {
            if (!readSigned(text, number, context, method)) return false;
            // Three rules share this branch. -1 passes for ignore_loopback_interface but not for
            // ignore_nonrunning_interfaces, and 2 passes only under NonNegative, which has no
            // upper bound here.
            const DDS_Long low = leaf.check == Check::MinusOneToOne ? -1 : 0;
            const bool inRange = number >= low && (leaf.check == Check::NonNegative || number <= 1);
            if (!inRange) {
                illegalValue(context, method, leaf.name);
                return false;
            }
            break;
        }
        case Check::PortOffset:
            if (!checkPortOffset(text, context, method)) return false;
            break;
        case Check::ZeroCopy:
            if (!DDS_XMLHelper_parse_boolean(&flag, text, context, method)) return false;
            // The property says the opposite of the element: use_zero_copy "true" becomes
            // no_zero_copy "false". Name and value are both complete after this, so both flags are
            // cleared to keep the caller from adding the tag or overwriting the value.
            if (!appendName(self, "no_zero_copy", context, method) ||
                !setValue(self, flag ? "false" : "true", context, method)) {
                return false;
            }
            state->append_name = DDS_BOOLEAN_FALSE;
            state->copy_text = DDS_BOOLEAN_FALSE;
            break;
        case Check::InterfaceList:
            // The list closed: its elements built the value.
            if (self->list_state != 0) {
                // No interface was stored, so the value is emptied; otherwise the text of an
                // earlier leaf could be asserted under the name of this list.
                if (!setValue(self, "", context, method)) return false;
            }
            // The list's own text is not its value; copying it would replace the joined
            // interfaces.
            state->copy_text = DDS_BOOLEAN_FALSE;
            break;
        // Returns true with ready still unset: the element is no failure, and the caller ends
        // without asserting a property.
        case Check::Unsupported: unsupportedTag(context, method, tag); return true;
    }
    state->ready = DDS_BOOLEAN_TRUE;
    return true;
}

// ---- Communication ports of the WAN transport --------------------------------

bool appendPorts(DDS_XMLQos *self, const char *text, ZUVXMLContext *context, const char *method) {
    // The JSON text must already be on the heap, as nothing is allocated here. Requiring a
    // positive capacity also protects the cast, which would turn a negative number into a huge
    // size.
    if (self->value_text == self->value_buffer || self->value_capacity <= 0 ||
        ZUVOsapiUtility_strcat(self->value_text, static_cast<size_t>(self->value_capacity), text) == nullptr) {
        parseFailure(context, method, "value too long");
        return false;
    }
    return true;
}

// A port number written into the JSON text: unsigned decimal digits up
// to 65535, nothing else, so that the text cannot change the JSON.
bool isPortNumber(const char *text) {
    size_t digits = 0;
    unsigned long value = 0;
    for (const char *c = text; *c != '\0'; ++c, ++digits) {
        // A sixth digit is refused before it is added, so value stays at 99999 or below and cannot
        // overflow. The last comparison then refuses 65536 to 99999, and the digit count refuses
        // an empty text.
        if (*c < '0' || *c > '9' || digits >= 5) return false;
        value = value * 10 + static_cast<unsigned long>(*c - '0');
    }
    return digits > 0 && value <= 65535;
}

// The elements inside comm_ports; true when the element was one of its.
bool commPorts(DDS_XMLQos *self, const char *tag, const char *text, DDS_XMLQosTransportBuiltinState *state,
               ZUVXMLContext *context, const char *method) {
    // When an end is handled, depth already refers to the enclosing element, while the slot above
    // it still holds the code of the element that closes. That is how comm_ports closing is told
    // from comm_ports still open.
    const DDS_Long d = self->depth;
    if (d + 1 <= DDS_XML_QOS_MAX_DEPTH && self->element_stack[d + 1] == kCommPortsCode && tagIs(tag, "comm_ports")) {
        // This bracket completes the object. Clearing copy_text keeps the element's text from
        // replacing the JSON, while the caller still appends the tag, so the property name ends in
        // comm_ports.
        if (appendPorts(self, "}", context, method)) {
            state->ready = DDS_BOOLEAN_TRUE;
            state->copy_text = DDS_BOOLEAN_FALSE;
        }
        return true;
    }
    // Where comm_ports is open above the closing element.
    DDS_Long at = 0;
    for (DDS_Long i = 2; i <= d && at == 0; ++i) {
        if (self->element_stack[i] == kCommPortsCode) at = i;
    }
    // False means that the element lies outside comm_ports. Past this point the result is true
    // even for a tag that no branch knows, which writes nothing.
    if (at == 0) return false;
    DDS_Long &members = self->comm_ports_members;
    const bool inDefault = (members & DDS_XML_QOS_COMM_PORTS_IN_DEFAULT) != 0;
    const bool inMappings = (members & DDS_XML_QOS_COMM_PORTS_IN_MAPPINGS) != 0;
    // With comm_ports in slot 3, a host in default closes at depth 4, which gives 1, and a host in
    // an element of mappings closes at depth 5, which gives 2.
    const DDS_Long below = d - at;  // 0: a member of comm_ports closes
    if (below == 0 && tagIs(tag, "default") && inDefault) {
        // Cleared together with the closing bracket, so that a host or public closing later is not
        // taken for a member of default.
        members &= ~DDS_XML_QOS_COMM_PORTS_IN_DEFAULT;
        appendPorts(self, "}", context, method);
    } else if (below == 0 && tagIs(tag, "mappings") && inMappings) {
        members &= ~DDS_XML_QOS_COMM_PORTS_IN_MAPPINGS;
        appendPorts(self, "]", context, method);
    } else if (below == 1 && tagIs(tag, "element") && inMappings) {
        appendPorts(self, "}", context, method);
    } else if ((below == 1 && inDefault && (tagIs(tag, "host") || tagIs(tag, "public"))) ||
               (below == 2 && inMappings && (tagIs(tag, "host") || tagIs(tag, "public") || tagIs(tag, "rtps")))) {
        // Checked before the comma is written, so that a refused number leaves no dangling comma
        // in the JSON.
        if (!isPortNumber(text)) {
            illegalValue(context, method, tag);
            return true;
        }
        // The first member of an object takes no comma. A host of 7400 followed by a public of
        // 7401 gives "host":7400,"public":7401.
        if (self->list_state != 0) {
            self->list_state = 0;
        } else if (!appendPorts(self, ",", context, method)) {
            return true;
        }
        // The tag is host, public or rtps here and the number has at most five digits, so the
        // longest member, "public":65535, takes 14 characters. That is why the result of the print
        // call can be ignored.
        char member[64];
        (void)ZUVOsapiUtility_snprintf(member, sizeof member - 1, "\"%s\":%s", tag, text);
        appendPorts(self, member, context, method);
    }
    return true;
}

}  // namespace

extern "C" {

// False means that a failure was logged and the caller has to stop. True with ready unset means
// that the tag is still open for the next table, or that an interface was stored and no property
// is due yet.
DDS_Boolean DDS_XMLQos_onEndParentTransportBuiltin(DDS_XMLQos *self, const char *tag, const char *text,
                                                   DDS_XMLQosTransportBuiltinState *state, ZUVXMLContext *context) {
    const DDS_Long enclosing = self->element_stack[self->depth];
    if (tagIs(tag, "element") && enclosing >= kFirstInterfaceListCode && enclosing <= kLastInterfaceListCode) {
        // One interface: the list's own closing makes the property.
        return appendInterface(self, text, context) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // The LeafTable is a temporary, but the pointer leads into kParentLeaves and so stays valid.
    const Leaf *leaf = LeafTable(kParentLeaves).find(tag);
    if (leaf == nullptr) return DDS_BOOLEAN_TRUE;
    // Added only once a leaf is found, because the later tables need the bare prefix in
    // name_buffer. For message_size_max under UDPv4 the name becomes
    // dds.transport.UDPv4.builtin.parent.message_size_max.
    if (!appendName(self, "parent.", context, PARENT_METHOD) ||
        !acceptLeaf(self, *leaf, tag, text, state, context, PARENT_METHOD)) {
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Follows the same contract as the parent handler but adds no part of its own to the name, so
// multicast_ttl comes directly after the transport's prefix.
DDS_Boolean DDS_XMLQos_onEndUdpTransportBuiltin(DDS_XMLQos *self, const char *tag, const char *text,
                                                DDS_XMLQosTransportBuiltinState *state, ZUVXMLContext *context) {
    const Leaf *leaf = LeafTable(kUdpLeaves).find(tag);
    if (leaf == nullptr) return DDS_BOOLEAN_TRUE;
    return acceptLeaf(self, *leaf, tag, text, state, context, UDP_METHOD) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_XMLQos_onEndTransportBuiltinElement(DDS_XMLQos *self, const char *tag, const char *text,
                                             ZUVXMLContext *context) {
    if (tagIs(tag, "mask")) {
        DDS_UnsignedLong mask = 0;
        // Read into a local first, so that a refused text leaves the mask of the policy as it was.
        if (!DDS_XMLHelper_get_bitmask_values(&mask, tag, text, kMaskNames, sizeof kMaskNames / sizeof kMaskNames[0],
                                              context)) {
            illegalValue(context, METHOD, "mask");
            return;
        }
        *policyField<DDS_TransportBuiltinKindMask>(self, offsetof(DDS_TransportBuiltinQosPolicy, mask)) =
            static_cast<DDS_TransportBuiltinKindMask>(mask);
        recordEntry(self, offsetof(DDS_TransportBuiltinQosPolicy, mask), sizeof(DDS_TransportBuiltinKindMask),
                    DDS_XML_QOS_COPY_FIELD);
        return;
    }
    // The transport element that encloses the closing element (or is it).
    const Transport *transport = self->depth >= 1 ? transportOf(self->element_stack[2]) : nullptr;
    // At depth 1 the transport itself closes and slot 2 still holds its code; its tag then matches
    // no leaf and the call ends without a property.
    if (transport == nullptr) {
        missingField(context, METHOD);
        return;
    }
    // Starts as not ready, with the name and the value both to come from the element. A rule that
    // builds one of them itself clears the matching flag.
    DDS_XMLQosTransportBuiltinState state = {
        self->kind == DDS_XML_PARTICIPANT_QOS_KIND ? &self->builtin_transport_properties : nullptr, DDS_BOOLEAN_FALSE,
        DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE};
    // Written afresh at each end, which discards the name left by the previous leaf.
    if (ZUVOsapiUtility_strcpy(self->name_buffer, kTextMax, transport->prefix) == nullptr) {
        parseFailure(context, METHOD, "value too long");
        return;
    }
    if (!DDS_XMLQos_onEndParentTransportBuiltin(self, tag, text, &state, context)) return;
    // Skipped once a parent leaf is ready; searching on could append to a name that is already
    // settled.
    if (!state.ready && transport->udp && !DDS_XMLQos_onEndUdpTransportBuiltin(self, tag, text, &state, context)) {
        return;
    }
    if (!state.ready) {
        const Leaf *leaf = transport->own.find(tag);
        if (leaf != nullptr) {
            if (!acceptLeaf(self, *leaf, tag, text, &state, context, transport->method)) return;
        } else if (transport->code == kUdpv4WanCode) {
            commPorts(self, tag, text, &state, context, transport->method);
        }
    }
    // Interfaces, port members, unsupported and unknown elements end here. The value is
    // deliberately not reset, because a list or port text under construction has to last until its
    // own element closes.
    if (!state.ready) return;
    if ((state.append_name && !appendName(self, tag, context, METHOD)) ||
        (state.copy_text && !setValue(self, text, context, METHOD))) {
        return;
    }
    if (DDS_PropertyQosPolicyHelper_assert_property(state.properties, self->name_buffer, self->value_text,
                                                    DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_XML_PARSER_ASSERT_PROPERTY_FAILURE_s, self->name_buffer);
        context->error = 1;
        return;
    }
    // The heap text is released only after the assertion has read it. An early return above leaves
    // it on self, where the next setValue or the first interface of a list releases it.
    useValueBuffer(self);
}

}  // extern "C"
