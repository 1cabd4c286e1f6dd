// The built-in transport plug-ins as records, their default properties,
// and address and class-id helpers.
#include <arpa/inet.h>
#include <netdb.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "netio/netio_private.h"
#include "netio/shmem_transport.h"
#include "osapi/text_file.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/transport.h"

namespace {

// Builds the UDP and shared-memory plug-ins and gives access to their state. Constexpr helpers
// make the default properties; a caller hands a property to one of the newI functions, which
// checks it, deep-copies it into a BuiltinPlugin and returns the public record at that object's
// start. Functions that are given a plug-in record first compare its delete function with
// deletePlugin and only then cast it back to the whole object. The listener, the statistics and
// the simulated address are shared state under the plug-in's mutex. Separate helpers turn
// addresses into text and back, parse class ids and supply the host identifier that shared-memory
// locators carry.
constexpr QOLV_Transport_Property_t parentDefault(int32_t classid, int32_t bits, uint32_t bitmap, int32_t gather,
                                                  int32_t messageSizeMax) {
    // Value-initialised, so the interface lists and the thread name prefix start null with zero
    // lengths, which copyParent takes as nothing to copy.
    QOLV_Transport_Property_t p{};
    p.classid = classid;
    p.address_bit_count = bits;
    p.properties_bitmap = bitmap;
    p.gather_send_buffer_count_max = gather;
    p.message_size_max = messageSizeMax;
    p.max_interface_count = -1;
    return p;
}

// The parameters are the values in which the UDPv4, WAN and UDPv6 defaults differ; what is set in
// the body is common to all three. Being constexpr, it lets the exported defaults be initialised
// at compile time, so other static initialisers can read them in any order.
constexpr QOLV_Transport_UDP_Property_t udpDefault(int32_t classid, int32_t bits, int32_t messageSizeMax,
                                                   int32_t multicast, int32_t checksum, int32_t overhead,
                                                   int32_t portOffset, uint32_t bindingPing) {
    QOLV_Transport_UDP_Property_t p{};
    p.parent = parentDefault(classid, bits, 0, 16, messageSizeMax);
    p.send_socket_buffer_size = 131072;
    p.recv_socket_buffer_size = 131072;
    p.unicast_enabled = 1;
    p.multicast_enabled = multicast;
    p.multicast_ttl = 1;
    p.multicast_loopback_disabled = 0;
    p.ignore_loopback_interface = -1;
    p.ignore_nonup_interfaces = 1;
    p.ignore_nonrunning_interfaces = 1;
    p.no_zero_copy = 0;
    p.send_blocking = 1;
    p.enable_v4mapped = 0;
    p.use_checksum = checksum;
    p.transport_priority_mask = 0;
    p.transport_priority_mapping_low = 0;
    p.transport_priority_mapping_high = 255;
    p.send_ping = 1;
    p.force_interface_poll_detection = 0;
    p.interface_poll_period = 500;
    p.reuse_multicast_receive_resource = 1;
    // Goes together with the message size: 65507 + 28 and 65487 + 48 both give 65535. A change to
    // one of the pair needs the other looked at.
    p.protocol_overhead_max = overhead;
    p.disable_interface_tracking = 0;
    p.join_multicast_group_timeout = 5000;
    p.port_offset = portOffset;
    p.binding_ping_period = bindingPing;
    p.gather_detailed_statistics = 0;
    return p;
}

// Run through shmemSettingsOf, these values give a queue of 64 slots over 1048576 bytes. A quarter
// of the buffer is 262144, already a multiple of 64 and above the parent's 65536, so 262144
// becomes the queue's largest message.
constexpr QOLV_Transport_Shmem_Property_t shmemDefault() {
    QOLV_Transport_Shmem_Property_t p{};
    p.parent =
        parentDefault(QOLV_TRANSPORT_CLASSID_SHMEM, -96, QOLV_TRANSPORT_PROPERTY_BIT_BUFFER_ALWAYS_LOANED, 1024, 65536);
    p.received_message_count_max = 64;
    p.receive_buffer_size = 1048576;
    p.enable_udp_debugging = 0;
    // The last four octets hold the address, the place where the address helpers below also keep
    // an IPv4 address; the first twelve stay zero.
    p.udp_debugging_address[12] = 239;
    p.udp_debugging_address[13] = 255;
    p.udp_debugging_address[14] = 1;
    p.udp_debugging_address[15] = 2;
    p.udp_debugging_port = 7399;
    // The same offset and factor as the defaults in ShmemSettings. Sender and receiver each derive
    // a segment's path from the port and these two numbers, so participants with different values
    // do not find each other's queues.
    p.segment_key_offset = 0x400000;
    p.segment_key_factor = 1;
    p.semaphore_key_offset = 0x800000;
    p.semaphore_key_factor = 1;
    p.mutex_key_offset = 0xB00000;
    p.mutex_key_factor = 1;
    // In milliseconds; shmemSettingsOf multiplies by 1,000,000, giving the queue 1,000,000,000 ns,
    // and replaces a result of zero or less by one millisecond.
    p.max_allowed_writer_duration_millisec = 1000;
    p.mode = 0;
    p.compatibility_level = 2;
    return p;
}

// Chosen at creation and left alone afterwards. It decides which of the two property copies is in
// use, which class ids are accepted and whether sockets are made.
enum class Kind { UDPv4, UDPv4Wan, UDPv6, Shmem };

// A built-in plug-in: the public record first, then a deep copy of its
// property and its simulated state.
struct BuiltinPlugin {
    // Must stay the first member: callers hold a pointer to this record, and the functions here
    // cast that pointer straight back to BuiltinPlugin.
    QOLV_Transport_Plugin base{};
    Kind kind = Kind::UDPv4;
    QOLV_Transport_UDP_Property_t udp{};
    QOLV_Transport_Shmem_Property_t shmem{};
    // Storage of the copied strings and lists.
    std::vector<std::string> strings;
    // In the order allow, deny, allow multicast, deny multicast, matching the arrays in
    // copyParent. The entries point into the strings above, so these vectors are useful only as
    // long as that storage stays put.
    std::vector<char *> lists[4];
    std::vector<QOLV_Transport_UDP_WAN_CommPortsMappingInfo> commPorts;
    // Guards the listener, the statistics and the simulated address with its flag. The properties,
    // strings and lists are filled in before the plug-in is returned and are read here without it.
    std::mutex mutex;
    // Holds only what QOLV_Transport_UDP_add_statistics put in; the sender's own counts are added
    // when the statistics are read.
    QOLV_Transport_UDP_Statistics statistics{};
    bool hasFakeAddress = false;
    uint8_t fakeAddress[16]{};
    // Not owned: deleting the plug-in leaves the listener alone.
    ZUVNetioListener *listener = nullptr;
    std::unique_ptr<zuv::netio::UdpPluginSockets> sockets;  // UDPv4 and UDPv6
    // Shared ownership lets a send under way keep the queues' sender alive while the plug-in is
    // deleted. Null for the UDP kinds and for a plug-in of the SHMEM_510 class.
    std::shared_ptr<zuv::netio::ShmemPluginParts> queues;   // shared memory of its own locator kind
};

// Casts without checking, since it is reached through the record of a plug-in made here. The names
// are string literals, so the caller need not free them.
const char *builtinClassName(QOLV_Transport_Plugin *self) {
    switch (reinterpret_cast<BuiltinPlugin *>(self)->kind) {
        case Kind::UDPv4: return "udpv4";
        case Kind::UDPv4Wan: return "udpv4_wan";
        case Kind::UDPv6: return "udpv6";
        case Kind::Shmem: return "shmem";
    }
    return nullptr;
}

// Replaces any earlier listener, and a null one clears it. The lock is the one
// QOLV_Transport_getRegisteredListener takes, so a reader on another thread sees either the old
// pointer or the new one.
int registerListener(QOLV_Transport_Plugin *self, ZUVNetioListener *listener, REDAWorker *) {
    auto *plugin = reinterpret_cast<BuiltinPlugin *>(self);
    std::lock_guard<std::mutex> lock(plugin->mutex);
    plugin->listener = listener;
    return 1;
}

// Besides freeing the plug-in, this function's address is the mark by which
// QOLV_Transport_isBuiltinPlugin knows the built-in ones. It must therefore be set on each plug-in
// made here and on no other type of record.
void deletePlugin(QOLV_Transport_Plugin *self, REDAWorker *) { delete reinterpret_cast<BuiltinPlugin *>(self); }

// Copies the strings and lists of a property into the plug-in's storage and
// points the copy at them.  The string storage is reserved up front so that
// the pointers stay valid.
void copyParent(BuiltinPlugin *plugin, QOLV_Transport_Property_t *dst, const QOLV_Transport_Property_t &src,
                const char *publicAddress) {
    // The public address is counted here though newUdp appends it later. With a prefix, a public
    // address and two allowed interfaces the count is 1 + 1 + 2 = 4. A string appended beyond the
    // count could make the vector grow, and a short std::string keeps its characters inside
    // itself, so the pointers already handed out would dangle.
    size_t strings = (src.thread_name_prefix != nullptr ? 1 : 0) + (publicAddress != nullptr ? 1 : 0);
    const int32_t lengths[4] = {src.allow_interfaces_list_length, src.deny_interfaces_list_length,
                                src.allow_multicast_interfaces_list_length, src.deny_multicast_interfaces_list_length};
    char **const lists[4] = {src.allow_interfaces_list, src.deny_interfaces_list, src.allow_multicast_interfaces_list,
                             src.deny_multicast_interfaces_list};
    for (int i = 0; i < 4; ++i) {
        // A null list or a length of zero or less counts as empty, by the same test as the copying
        // loop below; the two must agree for the reservation to be enough.
        strings += lists[i] != nullptr && lengths[i] > 0 ? static_cast<size_t>(lengths[i]) : 0;
    }
    plugin->strings.reserve(strings);
    *dst = src;
    for (int i = 0; i < 4; ++i) {
        std::vector<char *> &copy = plugin->lists[i];
        if (lists[i] != nullptr && lengths[i] > 0) {
            for (int32_t j = 0; j < lengths[i]; ++j) {
                // A null entry becomes an empty string, which keeps the copy as long as the source
                // and the later entries at their index.
                plugin->strings.emplace_back(lists[i][j] != nullptr ? lists[i][j] : "");
                copy.push_back(plugin->strings.back().data());
            }
        }
    }
    // The plain assignment above left the caller's pointers in the copy, so each list is now
    // redirected. The vectors are complete by this point; taking data() earlier could give a
    // buffer that a later push_back replaces. An empty list becomes null with length zero, even if
    // the source had a negative length.
    dst->allow_interfaces_list = plugin->lists[0].empty() ? nullptr : plugin->lists[0].data();
    dst->allow_interfaces_list_length = static_cast<int32_t>(plugin->lists[0].size());
    dst->deny_interfaces_list = plugin->lists[1].empty() ? nullptr : plugin->lists[1].data();
    dst->deny_interfaces_list_length = static_cast<int32_t>(plugin->lists[1].size());
    dst->allow_multicast_interfaces_list = plugin->lists[2].empty() ? nullptr : plugin->lists[2].data();
    dst->allow_multicast_interfaces_list_length = static_cast<int32_t>(plugin->lists[2].size());
    dst->deny_multicast_interfaces_list = plugin->lists[3].empty() ? nullptr : plugin->lists[3].data();
    dst->deny_multicast_interfaces_list_length = static_cast<int32_t>(plugin->lists[3].size());
    dst->thread_name_prefix = nullptr;
    if (src.thread_name_prefix != nullptr) {
        plugin->strings.emplace_back(src.thread_name_prefix);
        dst->thread_name_prefix = plugin->strings.back().data();
    }
}

// The smallest limits a transport can work with: one byte per message and one buffer per send.
// Both creation paths refuse anything less before allocating.
bool usable(const QOLV_Transport_Property_t &p) {
    return p.message_size_max >= 1 && p.gather_send_buffer_count_max >= 1;
}

// Returns null for a null or unusable property, a class id that does not fit the kind, or a failed
// copy. On success the caller owns the plug-in and releases it through the record's delete
// function. The caller's property may go away afterwards, as its strings, interface lists and port
// mappings have been copied.
QOLV_Transport_Plugin *newUdp(const QOLV_Transport_UDP_Property_t *property, Kind kind) {
    if (property == nullptr || !usable(property->parent)) {
        return nullptr;
    }
    const int32_t classid = property->parent.classid;
    // UDPv6 goes by two class ids, the current one and UDPv6_510; the other kinds have one each.
    // The id in the property is kept as given.
    const bool classOk = (kind == Kind::UDPv4 && classid == QOLV_TRANSPORT_CLASSID_UDPv4) ||
                         (kind == Kind::UDPv4Wan && classid == QOLV_TRANSPORT_CLASSID_UDPv4_WAN) ||
                         (kind == Kind::UDPv6 &&
                          (classid == QOLV_TRANSPORT_CLASSID_UDPv6 || classid == QOLV_TRANSPORT_CLASSID_UDPv6_510));
    if (!classOk) {
        return nullptr;
    }
    auto *plugin = new (std::nothrow) BuiltinPlugin();
    if (plugin == nullptr) {
        return nullptr;
    }
    try {
        plugin->kind = kind;
        copyParent(plugin, &plugin->udp.parent, property->parent, property->public_address);
        // The parent already points at the plug-in's own storage. The next assignment copies the
        // whole property, caller's pointers included, so the parent is set aside first and put
        // back after it.
        const QOLV_Transport_Property_t parent = plugin->udp.parent;
        plugin->udp = *property;
        plugin->udp.parent = parent;
        plugin->udp.public_address = nullptr;
        if (property->public_address != nullptr) {
            // Uses the place that copyParent reserved, so this append moves no earlier string.
            plugin->strings.emplace_back(property->public_address);
            plugin->udp.public_address = plugin->strings.back().data();
        }
        // The mappings are copied by value into the plug-in's vector. The length needs no change
        // here, because the assignment of the whole property already brought it over.
        if (property->comm_ports_list != nullptr && property->comm_ports_list_length > 0) {
            plugin->commPorts.assign(property->comm_ports_list,
                                     property->comm_ports_list + property->comm_ports_list_length);
            plugin->udp.comm_ports_list = plugin->commPorts.data();
        } else {
            // Covers a null list with a positive length as well as a list with no entries, so that
            // pointer and length agree.
            plugin->udp.comm_ports_list = nullptr;
            plugin->udp.comm_ports_list_length = 0;
        }
    } catch (...) {
        // The destructor frees whatever had been copied so far, and no exception passes through
        // the C functions that call this.
        delete plugin;
        return nullptr;
    }
    // The WAN kind gets no sockets: udpSocketsOf gives null for it, and its statistics consist
    // only of what was added by hand. The settings are read from the plug-in's copy, not from the
    // caller's property.
    if (kind != Kind::UDPv4Wan) {
        plugin->sockets =
            std::make_unique<zuv::netio::UdpPluginSockets>(zuv::netio::settingsOf(plugin->udp, kind == Kind::UDPv6));
    }
    // Points into the object itself, so a BuiltinPlugin must stay where it was allocated; copying
    // or moving one would leave this pointing at the old place.
    plugin->base.property = &plugin->udp.parent;
    plugin->base.get_class_name_cEA = builtinClassName;
    plugin->base.register_listener = registerListener;
    plugin->base.delete_cEA = deletePlugin;
    return &plugin->base;
}

// The check before the cast matters, because a foreign record is not followed by the members that
// BuiltinPlugin has. Null stands for a plug-in that is null, foreign or shared memory; the WAN
// kind counts as UDP.
BuiltinPlugin *udpOf(QOLV_Transport_Plugin *plugin) {
    if (!QOLV_Transport_isBuiltinPlugin(plugin)) {
        return nullptr;
    }
    auto *builtin = reinterpret_cast<BuiltinPlugin *>(plugin);
    return builtin->kind == Kind::Shmem ? nullptr : builtin;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char &c : out) {
        // toupper is undefined for negative values other than EOF, and a plain char above 127 may
        // be negative, hence the step through unsigned char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

namespace zuv::netio {

// Borrowed: the sockets belong to the plug-in and go with it. Shared-memory and WAN plug-ins give
// null, as does a record not made here.
UdpPluginSockets *udpSocketsOf(QOLV_Transport_Plugin *plugin) {
    if (!QOLV_Transport_isBuiltinPlugin(plugin)) return nullptr;
    return reinterpret_cast<BuiltinPlugin *>(plugin)->sockets.get();
}

// The shared pointer taken here is gone on return, so the result is good only while the plug-in or
// another holder keeps the parts. Code that may run alongside the plug-in's deletion needs
// shmemPartsHeldOf.
ShmemPluginParts *shmemPartsOf(QOLV_Transport_Plugin *plugin) { return shmemPartsHeldOf(plugin).get(); }

// Returns a copy of the shared pointer, so the parts outlive the plug-in for as long as the caller
// keeps it. The copy itself is made without a lock, so the plug-in must still exist during this
// call.
std::shared_ptr<ShmemPluginParts> shmemPartsHeldOf(QOLV_Transport_Plugin *plugin) {
    if (!QOLV_Transport_isBuiltinPlugin(plugin)) return nullptr;
    return reinterpret_cast<BuiltinPlugin *>(plugin)->queues;
}

}  // namespace zuv::netio

extern "C" {

const QOLV_Transport_UDPv4_Property_t QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT =
    udpDefault(QOLV_TRANSPORT_CLASSID_UDPv4, 32, 65507, 1, 1, 28, 0, 0);
const QOLV_Transport_UDPv4_WAN_Property_t QOLV_TRANSPORT_UDPV4_WAN_PROPERTY_DEFAULT =
    udpDefault(QOLV_TRANSPORT_CLASSID_UDPv4_WAN, 128, 65507, 0, 1, 28, 125, 1000);
const QOLV_Transport_UDPv6_Property_t QOLV_TRANSPORT_UDPV6_PROPERTY_DEFAULT =
    udpDefault(QOLV_TRANSPORT_CLASSID_UDPv6, 128, 65487, 1, 0, 48, 0, 0);
const QOLV_Transport_Shmem_Property_t QOLV_TRANSPORT_SHMEM_PROPERTY_DEFAULT = shmemDefault();
const QOLV_Transport_Intra_Property_t QOLV_TRANSPORT_INTRA_PROPERTY_DEFAULT = {
    parentDefault(QOLV_TRANSPORT_CLASSID_INTRA, 0, 0, 16, 9216)};

// One macro for both lists below, so that a parent property added here is accepted for UDP and
// shared memory alike.
#define QOLV_TRANSPORT_COMMON_PUBLIC_PROPERTIES                                                                      \
    "parent.classid", "parent.address_bit_count", "parent.properties_bitmap", "parent.gather_send_buffer_count_max", \
        "parent.message_size_max", "parent.allow_interfaces", "parent.allow_interfaces_list",                        \
        "parent.deny_interfaces", "parent.deny_interfaces_list", "parent.allow_multicast_interfaces",                \
        "parent.allow_multicast_interfaces_list", "parent.deny_multicast_interfaces",                                \
        "parent.deny_multicast_interfaces_list", "parent.thread_name_prefix", "parent.max_interface_count"

const char *const QOLV_TRANSPORT_UDP_VALID_PUBLIC_PROPERTIES[] = {QOLV_TRANSPORT_COMMON_PUBLIC_PROPERTIES,
                                                                  "send_socket_buffer_size",
                                                                  "recv_socket_buffer_size",
                                                                  "unicast_enabled",
                                                                  "multicast_enabled",
                                                                  "multicast_ttl",
                                                                  "multicast_loopback_disabled",
                                                                  "ignore_loopback_interface",
                                                                  "ignore_nonup_interfaces",
                                                                  "ignore_nonrunning_interfaces",
                                                                  "no_zero_copy",
                                                                  "send_blocking",
                                                                  "enable_v4mapped",
                                                                  "use_checksum",
                                                                  "transport_priority_mask",
                                                                  "transport_priority_mapping_low",
                                                                  "transport_priority_mapping_high",
                                                                  "send_ping",
                                                                  "force_interface_poll_detection",
                                                                  "interface_poll_period",
                                                                  "reuse_multicast_receive_resource",
                                                                  "protocol_overhead_max",
                                                                  "disable_interface_tracking",
                                                                  "public_address",
                                                                  "comm_ports",
                                                                  "wan_listener_ptr",
                                                                  "join_multicast_group_timeout",
                                                                  "port_offset",
                                                                  "binding_ping_period",
                                                                  "gather_detailed_statistics",
                                                                  ""};

// These are property names, not member names: segmentKeyOffset stands for segment_key_offset, and
// maxAllowedWriterDurationMillisec for max_allowed_writer_duration_millisec. Renaming a member
// does not call for a change here.
const char *const QOLV_TRANSPORT_SHMEM_VALID_PUBLIC_PROPERTIES[] = {QOLV_TRANSPORT_COMMON_PUBLIC_PROPERTIES,
                                                                    "received_message_count_max",
                                                                    "receive_buffer_size",
                                                                    "segmentKeyOffset",
                                                                    "segmentKeyFactor",
                                                                    "semaphoreKeyOffset",
                                                                    "semaphoreKeyFactor",
                                                                    "mutexKeyOffset",
                                                                    "mutexKeyFactor",
                                                                    "enable_udp_debugging",
                                                                    "udp_debugging_address",
                                                                    "udp_debugging_port",
                                                                    "maxAllowedWriterDurationMillisec",
                                                                    "CORE_6518_unit_test_disable_shmem",
                                                                    "host_id",
                                                                    "use_530_from_uuid_locator",
                                                                    ""};

const char *const QOLV_TRANSPORT_VALID_PRIVATE_PROPERTIES[] = {"prefix",
                                                               "thread_name_prefix",
                                                               "property_validation_action",
                                                               "dds.participant.property_validation_action",
                                                               "participant_guid_prefix",
                                                               "parent.domain_participant_ptr",
                                                               "aliases",
                                                               "network_address",
                                                               ""};

const uint8_t QOLV_TRANSPORT_ADDRESS_INVALID[QOLV_TRANSPORT_ADDRESS_LENGTH] =
    QOLV_TRANSPORT_ADDRESS_INVALID_INITIALIZER;

// A null pointer gives 0, so 0 does not by itself mean that there is a usable address.
int QOLV_Transport_Address_is_invalid(const uint8_t address[16]) {
    return address != nullptr && std::memcmp(address, QOLV_TRANSPORT_ADDRESS_INVALID, 16) == 0;
}

int QOLV_Transport_Address_to_string(const uint8_t address[16], char *buffer, size_t size) {
    if (address == nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    static const uint8_t zero[12] = {};
    char text[INET6_ADDRSTRLEN];
    const bool v4 = std::memcmp(address, zero, 12) == 0;
    if (inet_ntop(v4 ? AF_INET : AF_INET6, v4 ? address + 12 : address, text, sizeof text) == nullptr) {
        return 0;
    }
    // The terminator needs room too: a text of nine characters needs a size of at least 10. Text
    // that does not fit is dropped whole rather than cut, since a shortened address could pass for
    // another one.
    if (std::strlen(text) >= size) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return 1;
}

// The family is this function's own code, not an AF_ constant: 1 admits only IPv4, 2 only IPv6,
// and any other value tries IPv4 first and then IPv6. The output is written only on success, so a
// caller's earlier value survives a failed parse.
int QOLV_Transport_SocketUtil_StringAddress_to_transportAddress(uint8_t address[16], const char *text, int family) {
    if (address == nullptr || text == nullptr) {
        return 0;
    }
    uint8_t parsed[16];
    uint8_t v4[4];
    if (family != 2 && inet_pton(AF_INET, text, v4) == 1) {
        // Clearing all sixteen octets first gives the twelve leading zeros by which
        // QOLV_Transport_Address_to_string recognises IPv4.
        std::memset(address, 0, 16);
        std::memcpy(address + 12, v4, 4);
        return 1;
    }
    if (family != 1 && inet_pton(AF_INET6, text, parsed) == 1) {
        std::memcpy(address, parsed, 16);
        return 1;
    }
    // Only the loopback name resolves: nothing here asks a name service.
    if (zuv::netio::iequals(text, "localhost")) {
        std::memset(address, 0, 16);
        // Only family 2 gets the IPv6 loopback, fifteen zero octets and a 1; any other family gets
        // 127, 0, 0, 1 in the last four.
        if (family == 2) {
            address[15] = 1;
        } else {
            address[12] = 127;
            address[15] = 1;
        }
        return 1;
    }
    return 0;
}

// Accepts a class name in any case, with or without the long prefix, or a number. "udpv4" and
// "QOLV_TRANSPORT_CLASSID_UDPv4" both become "UDPV4" and match the table. The output is left alone
// on failure.
int QOLV_Transport_parse_transport_class_id(int32_t *classId, const char *text) {
    if (classId == nullptr || text == nullptr) {
        return 0;
    }
    std::string name = upper(text);
    const std::string prefix = "QOLV_TRANSPORT_CLASSID_";
    if (name.rfind(prefix, 0) == 0) {
        name.erase(0, prefix.size());
    }
    // Compared with upper-cased input, so a name added here must be in capitals, as "UDPV4" is
    // although its constant ends in a small v.
    static const struct {
        const char *name;
        int32_t id;
    } kNames[] = {{"INVALID", QOLV_TRANSPORT_CLASSID_INVALID},     {"ANY", QOLV_TRANSPORT_CLASSID_ANY},
                  {"UDPV4", QOLV_TRANSPORT_CLASSID_UDPv4},         {"UDPV6", QOLV_TRANSPORT_CLASSID_UDPv6},
                  {"INTRA", QOLV_TRANSPORT_CLASSID_INTRA},         {"UDPV6_510", QOLV_TRANSPORT_CLASSID_UDPv6_510},
                  {"SHMEM_510", QOLV_TRANSPORT_CLASSID_SHMEM_510}, {"TCPV4_LAN", QOLV_TRANSPORT_CLASSID_TCPV4_LAN},
                  {"TCPV4_WAN", QOLV_TRANSPORT_CLASSID_TCPV4_WAN}, {"TLSV4_LAN", QOLV_TRANSPORT_CLASSID_TLSV4_LAN},
                  {"TLSV4_WAN", QOLV_TRANSPORT_CLASSID_TLSV4_WAN}, {"SHMEM", QOLV_TRANSPORT_CLASSID_SHMEM},
                  {"UDPV4_WAN", QOLV_TRANSPORT_CLASSID_UDPv4_WAN}};
    for (const auto &n : kNames) {
        if (name == n.name) {
            *classId = n.id;
            return 1;
        }
    }
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char *end = nullptr;
    // Reads the original text, not the stripped name, so the prefix followed by a number is
    // refused. Base 0 follows the C notation: "16" and "0x10" are both 16, while "010" is 8.
    const long long value = std::strtoll(text, &end, 0);
    // In turn: out of range for long long, no digits at all, characters left after the number, and
    // a value that an int32_t cannot hold.
    if (errno != 0 || end == text || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        return 0;
    }
    *classId = static_cast<int32_t>(value);
    return 1;
}

// For lists whose strings and array came from the ZUVOsapiHeap functions. The lists in a plug-in's
// property point into its vectors and must not be passed here. Pointer and length are reset, so a
// second call finds nothing to free.
void QOLV_Transport_Property_finalize_interface_list(char ***list, int32_t *length) {
    if (list == nullptr) {
        return;
    }
    if (*list != nullptr) {
        const int32_t n = length != nullptr ? *length : 0;
        for (int32_t i = 0; i < n; ++i) {
            ZUVOsapiHeap_freeString((*list)[i]);
        }
        ZUVOsapiHeap_freeArray(*list);
    }
    *list = nullptr;
    if (length != nullptr) {
        *length = 0;
    }
}

// The identifier is settled once per process: call_once makes concurrent first callers wait, and
// later calls just copy it. Shared-memory locators carry its first eight octets, so processes that
// are to reach each other's queues must come to the same value.
void ZUVOsapiHost_getUniqueId(uint8_t id[16]) {
    static std::once_flag once;
    static uint8_t unique[16];
    std::call_once(once, [] {
        std::string text;
        if (!zuv::osapi::readTextFile("/etc/machine-id", &text)) text.clear();
        const std::string hex(zuv::osapi::firstLineOf(text));
        // Each octet takes two hex digits, so a first line beginning "1f20" gives 0x1f and 0x20.
        // An unreadable file or a line of fewer than 32 characters leads to a generated identifier
        // instead.
        if (hex.size() >= 32) {
            for (int i = 0; i < 16; ++i) {
                unique[i] = static_cast<uint8_t>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
            }
        } else {
            ZUVOsapiHost_generate_uuid(unique);
        }
    });
    std::memcpy(id, unique, 16);
}

QOLV_Transport_Plugin *QOLV_Transport_UDPv4_newI(const QOLV_Transport_UDPv4_Property_t *property, void *, void *,
                                                 void *) {
    // The property types share one structure, so the compiler would accept a WAN property here;
    // the kind passed on makes newUdp refuse it by its class id.
    return newUdp(property, Kind::UDPv4);
}

QOLV_Transport_Plugin *QOLV_Transport_UDPv4_WAN_newI(const QOLV_Transport_UDPv4_WAN_Property_t *property, void *,
                                                     void *, void *) {
    return newUdp(property, Kind::UDPv4Wan);
}

QOLV_Transport_Plugin *QOLV_Transport_UDPv6_newI(const QOLV_Transport_UDPv6_Property_t *property, void *, void *,
                                                 void *) {
    return newUdp(property, Kind::UDPv6);
}

QOLV_Transport_Plugin *QOLV_Transport_Shmem_newI(const QOLV_Transport_Shmem_Property_t *property, void *) {
    // Both shared-memory class ids can create a plug-in, though only one of them gets queues
    // below. A property whose mode is 1 is refused.
    if (property == nullptr || !usable(property->parent) || property->mode == 1 ||
        (property->parent.classid != QOLV_TRANSPORT_CLASSID_SHMEM &&
         property->parent.classid != QOLV_TRANSPORT_CLASSID_SHMEM_510)) {
        return nullptr;
    }
    auto *plugin = new (std::nothrow) BuiltinPlugin();
    if (plugin == nullptr) {
        return nullptr;
    }
    try {
        plugin->kind = Kind::Shmem;
        copyParent(plugin, &plugin->shmem.parent, property->parent, nullptr);
        // The same order as in newUdp: deep-copy the parent, set it aside, assign the whole
        // property, then put the parent back over the caller's pointers.
        const QOLV_Transport_Property_t parent = plugin->shmem.parent;
        plugin->shmem = *property;
        plugin->shmem.parent = parent;
        // The kind of older peers' shared-memory locators is UDPv6's: only
        // the transport's own kind carries messages.
        if (parent.classid == QOLV_TRANSPORT_CLASSID_SHMEM) {
            plugin->queues = std::make_shared<zuv::netio::ShmemPluginParts>(zuv::netio::shmemSettingsOf(plugin->shmem));
        }
    } catch (...) {
        delete plugin;
        return nullptr;
    }
    plugin->base.property = &plugin->shmem.parent;
    plugin->base.get_class_name_cEA = builtinClassName;
    plugin->base.register_listener = registerListener;
    plugin->base.delete_cEA = deletePlugin;
    return &plugin->base;
}

// Reads only the public record, so it works on plug-ins of another make too, and a null pointer
// gives 0. The functions here that accept an arbitrary plug-in rely on it before casting.
int QOLV_Transport_isBuiltinPlugin(const QOLV_Transport_Plugin *plugin) {
    return plugin != nullptr && plugin->delete_cEA == deletePlugin ? 1 : 0;
}

int QOLV_Transport_UDP_get_statistics(QOLV_Transport_Plugin *plugin, QOLV_Transport_UDP_Statistics *statistics) {
    BuiltinPlugin *udp = udpOf(plugin);
    if (udp == nullptr || statistics == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(udp->mutex);
    *statistics = udp->statistics;
    if (udp->sockets != nullptr) {
        // Added to the caller's copy, not to the stored statistics. The sender's counts are
        // running totals, so storing the sum would count them again on the next call: with 10
        // stored and 5 sent, each read gives 15 and the stored value stays 10.
        statistics->sentMessages += udp->sockets->sender.sentCount();
        statistics->sentBytes += udp->sockets->sender.sentBytes();
    }
    return 1;
}

int QOLV_Transport_UDP_add_statistics(QOLV_Transport_Plugin *plugin, const QOLV_Transport_UDP_Statistics *delta) {
    BuiltinPlugin *udp = udpOf(plugin);
    if (udp == nullptr || delta == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(udp->mutex);
    // Walks eight consecutive 64-bit counters starting at sentMessages, in both structures alike.
    // The loop relies on that layout, so a field added, moved or resized in the statistics needs a
    // change here.
    uint64_t *dst = &udp->statistics.sentMessages;
    const uint64_t *src = &delta->sentMessages;
    for (int i = 0; i < 8; ++i) {
        dst[i] += src[i];
    }
    return 1;
}

// A second call replaces the first address. Octets and flag change under one lock, so a reader
// does not see the flag set with a half-written address.
int QOLV_Transport_UDP_assert_fake_ip_address(QOLV_Transport_Plugin *plugin, const uint8_t address[16]) {
    BuiltinPlugin *udp = udpOf(plugin);
    if (udp == nullptr || address == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(udp->mutex);
    std::memcpy(udp->fakeAddress, address, 16);
    udp->hasFakeAddress = true;
    return 1;
}

int QOLV_Transport_UDP_remove_fake_ip_address(QOLV_Transport_Plugin *plugin) {
    BuiltinPlugin *udp = udpOf(plugin);
    if (udp == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(udp->mutex);
    // Clearing the flag is enough: the old octets remain but are not handed out while it is false.
    // Removing an address that was not set also returns 1.
    udp->hasFakeAddress = false;
    return 1;
}

// A return of 0 covers a wrong plug-in, a null output and no address being set; in each case the
// caller's octets are untouched.
int QOLV_Transport_UDP_get_fake_ip_address(QOLV_Transport_Plugin *plugin, uint8_t address[16]) {
    BuiltinPlugin *udp = udpOf(plugin);
    if (udp == nullptr || address == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(udp->mutex);
    if (!udp->hasFakeAddress) {
        return 0;
    }
    std::memcpy(address, udp->fakeAddress, 16);
    return 1;
}

// Null means either no listener or a plug-in not made here. The lock covers only the reading of
// the pointer, so whoever registered the listener must keep it alive while others may still use
// it.
ZUVNetioListener *QOLV_Transport_getRegisteredListener(QOLV_Transport_Plugin *plugin) {
    if (!QOLV_Transport_isBuiltinPlugin(plugin)) {
        return nullptr;
    }
    auto *builtin = reinterpret_cast<BuiltinPlugin *>(plugin);
    std::lock_guard<std::mutex> lock(builtin->mutex);
    return builtin->listener;
}

}  // extern "C"
