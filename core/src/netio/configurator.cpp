// The transport configurator's locators: the installed built-in transports
// and the locators they listen on or send to (the interfaces' addresses of
// a transport with sockets, fixed addresses for the others).
#include <arpa/inet.h>

#include <cctype>
#include <cstring>
#include <string_view>

#include "netio/netio_private.h"
#include "netio/shmem_transport.h"
#include "qolvcore/netio.h"
#include "qolvcore/reda_string.h"

namespace {

// Works out which locators a configurator listens on or sends to, from a fixed table of built-in
// transports, the configurator's builtinMask and, when impl is set, the installed plug-ins. Each
// candidate from the table must pass the mask and two comma-separated alias lists before append
// puts it into the caller's array and reports overflow. A locator string is first split into
// transport and address; the form of the address then decides which transports can reach it.
// Lookups among the installed plug-ins are made under impl's mutex.
struct BuiltinTransport {
    // Tested against builtinMask: a table entry whose bit is clear there yields no locator.
    uint32_t bit;
    const char *alias;
    // The locator's kind; for shared memory, shmemKindOf may put another value in its place.
    int32_t kind;
    uint8_t address[16];
};

// In the order the configurator reports them.
const BuiltinTransport kTransports[] = {
    {ZUV_NETIO_TRANSPORT_INTRA, "builtin.intra", 3, {}},
    {ZUV_NETIO_TRANSPORT_SHMEM, "builtin.shmem", 0x01000000, {}},
    {ZUV_NETIO_TRANSPORT_UDPv4, "builtin.udpv4", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1}},
    {ZUV_NETIO_TRANSPORT_UDPv4_WAN,
     "builtin.udpv4_wan",
     0x01000001,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 1}},
    {ZUV_NETIO_TRANSPORT_UDPv6, "builtin.udpv6", 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
};

// An alias names the transport by its full or its short form ("udpv4").
bool aliasNames(std::string_view alias, const BuiltinTransport &t) {
    // The short form starts behind the first dot: in "builtin.udpv4" the dot is at 7, so substr(8)
    // gives "udpv4".
    std::string_view full = t.alias;
    return zuv::netio::iequals(alias, full) || zuv::netio::iequals(alias, full.substr(full.find('.') + 1));
}

// An empty list allows every transport.
bool listAllows(const char *list, const BuiltinTransport &t) {
    if (list == nullptr || list[0] == '\0') {
        return true;
    }
    // Entries are compared as they stand, without trimming, so a blank after a comma counts as
    // part of the alias.
    std::string_view rest = list;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (aliasNames(rest.substr(0, comma), t)) {
            return true;
        }
        // The last entry has no comma behind it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// Looks at the first 12 octets alone, so the all-zero address and ::1 pass too; a caller that must
// tell them apart needs the text as well.
bool isIpv4(const uint8_t a[16]) {
    static const uint8_t zero[12] = {};
    return std::memcmp(a, zero, 12) == 0;
}

// Adds one locator; false (excess set) when the list is full.
bool append(PRESLocator *list, int32_t *count, int32_t max, int32_t kind, const uint8_t address[16], uint32_t port,
            int *excess) {
    // count is both input and output: locators already in the list stay, and the new one goes
    // behind them.
    if (*count >= max) {
        *excess = 1;
        return false;
    }
    PRESLocator &l = list[*count];
    // Clears whatever the assignments below do not set, so nothing of the slot's old content
    // remains.
    std::memset(&l, 0, sizeof l);
    l.kind = kind;
    std::memcpy(l.address, address, 16);
    l.port = port;
    ++*count;
    return true;
}

// A host name: letters, digits, '-' and '.', starting with a letter or digit.
bool isHostName(const char *text) {
    // An empty text fails here, because its terminator is neither a letter nor a digit.
    if (!std::isalnum(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    for (const char *p = text; *p != '\0'; ++p) {
        // isalnum is undefined for negative char values, hence the cast.
        const unsigned char c = static_cast<unsigned char>(*p);
        // An underscore is accepted too, though not as the first character.
        if (!std::isalnum(c) && c != '-' && c != '.' && c != '_') {
            return false;
        }
    }
    return true;
}

// The interfaces of the installed UDP plug-in with sockets that stands for
// the transport, filled into scratch; null when there is none.
const std::vector<zuv::netio::InterfaceAddress> *interfacesOf(const ZUVNetioConfigurator *self,
                                                              const BuiltinTransport &t,
                                                              std::vector<zuv::netio::InterfaceAddress> *scratch) {
    // UDPv4_WAN is left out, so that transport falls back to the fixed address of its table entry.
    if (self->impl == nullptr || (t.bit != ZUV_NETIO_TRANSPORT_UDPv4 && t.bit != ZUV_NETIO_TRANSPORT_UDPv6)) {
        return nullptr;
    }
    // The settings are read under the lock, but the result lives in the caller's scratch, so the
    // returned pointer stays good after the lock is released.
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    zuv::netio::UdpPluginSockets *sockets = zuv::netio::socketsForKind(self->impl, t.kind);
    if (sockets == nullptr) return nullptr;
    *scratch = zuv::netio::usableInterfaces(sockets->settings);
    // Not null even when no interface is usable: the caller then lists no locator for the
    // transport instead of its fixed address.
    return scratch;
}

// With use510CompatibleLocatorKinds set, shared memory takes kind 2, the number the table gives to
// UDPv6, so the kind alone no longer tells the two apart.
int32_t shmemKindOf(const ZUVNetioConfigurator *self) {
    return self->impl != nullptr && self->impl->property.use510CompatibleLocatorKinds ? 2 : 0x01000000;
}

// The address of the transport's locators: an installed shared-memory
// plug-in that carries messages gives the host's identifier, so that only
// participants of this host (and user) try it.
const uint8_t *addressOf(const ZUVNetioConfigurator *self, const BuiltinTransport &t, const uint8_t *given,
                         uint8_t scratch[16]) {
    // The result points to either given or scratch, so both must outlive its use.
    if (t.bit != ZUV_NETIO_TRANSPORT_SHMEM || self->impl == nullptr) return given;
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    if (zuv::netio::shmemForKind(self->impl, shmemKindOf(self)) == nullptr) return given;
    zuv::netio::shmemHostAddress(scratch);
    return scratch;
}

// The network address of each built-in plug-in: IPv4 transports fix the
// first 96 bits (zero, as the addresses are stored v4-in-v6).
const ZUVNetioTransportPlugin kPlugins[] = {
    {ZUV_NETIO_TRANSPORT_INTRA, 3, 0, {}},   {ZUV_NETIO_TRANSPORT_SHMEM, 0x01000000, 0, {}},
    {ZUV_NETIO_TRANSPORT_UDPv4, 1, 32, {}},  {ZUV_NETIO_TRANSPORT_UDPv4_WAN, 0x01000001, 32, {}},
    {ZUV_NETIO_TRANSPORT_UDPv6, 2, 128, {}},
};
}  // namespace

extern "C" {

// Leaves a configurator without impl: alias lookup then answers from kPlugins and the mask, and
// installing a plug-in fails.
void ZUVNetioConfigurator_initialize(ZUVNetioConfigurator *self, uint32_t builtinMask) {
    self->builtinMask = builtinMask;
    self->impl = nullptr;
}

// Joins with a comma: "a" and "bc" give used 1 and add 3, hence "a,bc". The length is checked
// before anything is written, so a refused alias leaves the list unchanged. The buffer must be
// terminated and have room for ZUV_NETIO_ALIAS_LIST_MAX_LENGTH characters plus the terminator.
int ZUVNetioAliasList_appendFromString(char *list, const char *alias) {
    const size_t used = std::strlen(list);
    const size_t add = std::strlen(alias) + (used > 0 ? 1 : 0);
    if (used + add > ZUV_NETIO_ALIAS_LIST_MAX_LENGTH) {
        return 0;
    }
    if (used > 0) {
        // Overwrites the old terminator; the copy below brings the alias's own.
        list[used] = ',';
    }
    std::memcpy(list + used + (used > 0 ? 1 : 0), alias, std::strlen(alias) + 1);
    return 1;
}

int ZUVNetioConfigurator_splitLocatorString(const char *text, const char *separator, char *transport,
                                            size_t transportSize, char *address, size_t addressSize) {
    if (text == nullptr || separator == nullptr || transportSize == 0 || addressSize == 0) {
        return 0;
    }
    const char *sep = std::strstr(text, separator);
    const size_t transportLength = sep != nullptr ? static_cast<size_t>(sep - text) : 0;
    const char *rest = sep != nullptr ? sep + std::strlen(separator) : text;
    // A length equal to the buffer size is refused too, since the terminator needs a place.
    if (transportLength >= transportSize || std::strlen(rest) >= addressSize) {
        return 0;
    }
    std::memcpy(transport, text, transportLength);
    transport[transportLength] = '\0';
    std::memcpy(address, rest, std::strlen(rest) + 1);
    return 1;
}

int QOLV_Transport_Address_from_string(uint8_t address[16], const char *text) {
    if (text == nullptr) {
        return 0;
    }
    uint8_t v4[4];
    if (inet_pton(AF_INET, text, v4) == 1) {
        std::memset(address, 0, 16);
        std::memcpy(address + 12, v4, 4);
        return 1;
    }
    uint8_t v6[16];
    if (inet_pton(AF_INET6, text, v6) == 1) {
        std::memcpy(address, v6, 16);
        return 1;
    }
    return 0;
}

// Walks kTransports and adds to the locators already in the list. An installed UDPv4 plug-in with
// two usable interfaces gives two locators of kind 1, both with the port given. The result is 1
// even when the list fills up; excess tells the caller that locators are missing.
int ZUVNetioConfigurator_populateUnicastLocators(const ZUVNetioConfigurator *self, PRESLocator *list, int32_t *count,
                                                 int32_t max, uint32_t port, const char *transports,
                                                 const char *enabled, int *excess, char *usedText,
                                                 size_t usedTextSize) {
    *excess = 0;
    if (usedText != nullptr && usedTextSize > 0) {
        usedText[0] = '\0';
    }
    std::vector<zuv::netio::InterfaceAddress> scratch;
    for (const BuiltinTransport &t : kTransports) {
        if ((self->builtinMask & t.bit) == 0 || !listAllows(transports, t) || !listAllows(enabled, t)) {
            continue;
        }
        // A transport with sockets is reached at its interfaces' addresses.
        if (const std::vector<zuv::netio::InterfaceAddress> *addresses = interfacesOf(self, t, &scratch)) {
            for (const zuv::netio::InterfaceAddress &a : *addresses) {
                if (!append(list, count, max, t.kind, a.address, port, excess)) return 1;
            }
            // The append function assumes a full-size alias buffer, so a smaller usedText just
            // stays empty.
            if (!addresses->empty() && usedText != nullptr && usedTextSize >= ZUV_NETIO_ALIAS_LIST_SIZE) {
                // A full list keeps the aliases that fit; it only reports what was used.
                (void)ZUVNetioAliasList_appendFromString(usedText, t.alias);
            }
            continue;
        }
        uint8_t scratch[16];
        // Reached by transports without an interface list, which give one locator each.
        if (!append(list, count, max, t.kind == 0x01000000 ? shmemKindOf(self) : t.kind,
                    addressOf(self, t, t.address, scratch), port, excess)) {
            return 1;
        }
        if (usedText != nullptr && usedTextSize >= ZUV_NETIO_ALIAS_LIST_SIZE) {
            (void)ZUVNetioAliasList_appendFromString(usedText, t.alias);
        }
    }
    return 1;
}

// Returns 0 when the string cannot be split or its address is neither resolvable, empty nor shaped
// like a host name. A result of 1 does not promise a locator: the mask, the lists or the transport
// part may rule out every candidate.
int ZUVNetioConfigurator_populateLocatorsFromLocatorString(const ZUVNetioConfigurator *self, PRESLocator *list,
                                                           int32_t *count, int32_t max, const char *locatorText,
                                                           uint32_t port, const char *transports, const char *enabled,
                                                           int *excess) {
    *excess = 0;
    char transport[ZUV_NETIO_ALIAS_LIST_SIZE];
    char text[256];
    if (!ZUVNetioConfigurator_splitLocatorString(locatorText, "://", transport, sizeof transport, text, sizeof text)) {
        return 0;
    }
    uint8_t address[16];
    bool resolved = QOLV_Transport_SocketUtil_StringAddress_to_transportAddress(address, text, 0) != 0;
    if (!resolved) {
        if (text[0] == '\0') {
            // "shmem://": the shared-memory transport needs no address.
            std::memset(address, 0, sizeof address);
        } else if (isHostName(text)) {
            // A well-formed name that did not resolve still yields locators, marked with the
            // invalid address.
            std::memcpy(address, QOLV_TRANSPORT_ADDRESS_INVALID, sizeof address);
        } else {
            return 0;
        }
    }
    // "::1" is IPv6 although its octets look like an IPv4 address stored
    // in the IPv6 form: the text tells.
    uint8_t dotted[4];
    const bool v4 = resolved && isIpv4(address) &&
                    (inet_pton(AF_INET, text, dotted) == 1 || zuv::netio::iequals(text, "localhost"));
    for (const BuiltinTransport &t : kTransports) {
        bool reaches = false;
        if (text[0] == '\0') {
            // An empty address counts for shared memory alone, and then just with a transport
            // part, so an empty string matches nothing in the table.
            reaches = t.bit == ZUV_NETIO_TRANSPORT_SHMEM && transport[0] != '\0';
        } else if (!resolved) {
            reaches = t.bit == ZUV_NETIO_TRANSPORT_UDPv4 || t.bit == ZUV_NETIO_TRANSPORT_UDPv4_WAN;
        } else {
            reaches = v4 ? (t.bit == ZUV_NETIO_TRANSPORT_UDPv4 || t.bit == ZUV_NETIO_TRANSPORT_UDPv4_WAN)
                         : t.bit == ZUV_NETIO_TRANSPORT_UDPv6;
        }
        if (!reaches || (self->builtinMask & t.bit) == 0 || !listAllows(transports, t) || !listAllows(enabled, t) ||
            (transport[0] != '\0' && !aliasNames(transport, t))) {
            continue;
        }
        uint8_t scratch[16];
        if (!append(list, count, max, t.kind == 0x01000000 ? shmemKindOf(self) : t.kind,
                    addressOf(self, t, address, scratch), port, excess)) {
            return 1;
        }
    }
    // Plug-ins installed under their own aliases, named by the transport part.
    if (self->impl != nullptr && transport[0] != '\0') {
        std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
        for (const auto &entry : self->impl->installed) {
            // Entries with a bit stand for a built-in transport and were handled by the loop
            // above. Here neither the mask nor the alias lists are consulted.
            if (entry == nullptr || entry->view.bit != 0) {
                continue;
            }
            bool named = false;
            for (const std::string &alias : entry->aliases) {
                // Collecting the result over the aliases gives one locator per plug-in, even if
                // several aliases match.
                named = named || zuv::netio::iequals(alias, transport);
            }
            if (named && !append(list, count, max, entry->plugin->property->classid, address, port, excess)) {
                return 1;
            }
        }
    }
    return 1;
}

const ZUVNetioTransportPlugin *ZUVNetioConfigurator_getTransportEntryFromAlias(const ZUVNetioConfigurator *self,
                                                                               const char *alias) {
    if (self == nullptr || alias == nullptr) {
        return nullptr;
    }
    // Once impl exists, the installed plug-ins alone decide; an alias found nowhere among them
    // does not fall back to kPlugins.
    if (self->impl != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
        for (const auto &entry : self->impl->installed) {
            if (entry == nullptr) {
                continue;
            }
            for (const std::string &installed : entry->aliases) {
                if (zuv::netio::aliasMatches(alias, installed)) {
                    // Points into the installed entry, so it must not be used after that plug-in
                    // is uninstalled.
                    return &entry->view;
                }
            }
        }
        return nullptr;
    }
    for (const ZUVNetioTransportPlugin &p : kPlugins) {
        for (const BuiltinTransport &t : kTransports) {
            if (t.bit == p.bit && (self->builtinMask & t.bit) != 0 && aliasNames(alias, t)) {
                return &p;
            }
        }
    }
    return nullptr;
}

}  // extern "C"
