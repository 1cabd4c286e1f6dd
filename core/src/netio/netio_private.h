// The configurator's state behind its public record.
#ifndef QOLVCORE_NETIO_NETIO_PRIVATE_H
#define QOLVCORE_NETIO_NETIO_PRIVATE_H

#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "netio/udp_socket.h"
#include "qolvcore/event.h"
#include "qolvcore/netio.h"
#include "qolvcore/transport.h"

namespace zuv::netio {

struct InstalledTransport {
    QOLV_Transport_Plugin *plugin = nullptr;
    std::vector<std::string> aliases;
    std::string aliasList;
    uint8_t address[16]{};
    ZUVNetioTransportPlugin view{};
    int32_t index = -1;
};

struct Route {
    bool destination = true;
    ZUVNetioAddressFilter filter{};
    InstalledTransport *entry = nullptr;
    bool isDefault = false;
};

struct Reservation;

// Case-insensitive equality.
inline bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
// The aliases of a comma-separated list, blanks trimmed, empty ones dropped.
std::vector<std::string> splitAliases(const char *list);
// Whether a requested alias names an installed alias ("udpv4" names
// "builtin.udpv4").
bool aliasMatches(const std::string &requested, const std::string &installed);

// Releases every entry port the configurator still holds.
void releaseAllEntryPorts(ZUVNetioConfiguratorImpl *impl);

// The sockets of a built-in UDP plug-in (UDPv4, UDPv6); null for any other
// plug-in.
struct UdpPluginSockets {
    explicit UdpPluginSockets(const UdpSettings &s) : settings(s), sender(s) {}
    UdpSettings settings;
    UdpSender sender;
};
UdpPluginSockets *udpSocketsOf(QOLV_Transport_Plugin *plugin);
// The queues and senders of the built-in shared-memory plug-in; null for
// any other plug-in.
struct ShmemPluginParts;
ShmemPluginParts *shmemPartsOf(QOLV_Transport_Plugin *plugin);
// The same, kept alive by the pointer returned (a send holds it without
// the configurator's lock).
std::shared_ptr<ShmemPluginParts> shmemPartsHeldOf(QOLV_Transport_Plugin *plugin);
// The installed shared-memory plug-in of a locator kind, or null (the
// caller holds the configurator's lock).
ShmemPluginParts *shmemForKind(ZUVNetioConfiguratorImpl *impl, int32_t kind);
// The installed plug-in with sockets for a locator kind, or null (the
// caller holds the configurator's lock).
UdpPluginSockets *socketsForKind(ZUVNetioConfiguratorImpl *impl, int32_t kind);
// When the configurator receives, it holds the resource and starts its
// receive thread (the caller holds the configurator's lock).
bool startIfReceiving(ZUVNetioConfiguratorImpl *impl, const std::shared_ptr<PortReceiver> &resource);

}  // namespace zuv::netio

struct ZUVNetioConfiguratorImpl {
    ZUVNetioConfigurator *owner = nullptr;
    ZUVNetioConfiguratorProperty property = ZUV_NETIO_CONFIGURATOR_PROPERTY_DEFAULT;
    REDADatabase *database = nullptr;
    REDAExclusiveArea **areaSlots = nullptr;
    const ZUVEventActiveObjectListener *shutdownListener = nullptr;
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<zuv::netio::InstalledTransport>> installed;  // by index; null when removed
    std::vector<zuv::netio::Route> routes;
    bool shutDown = false;
    // Where received datagrams go, once set (guarded by mutex).
    zuv::netio::ReceiveRoutine routine;
    zuv::netio::ReceiveThreads receiveThreads;
    bool receiving = false;
    // Messages sent through any of its transports (the receive threads
    // learn from it whether they receive answers).
    std::atomic<uint64_t> sends{0};
    // The sockets received on, whether their entry ports are still reserved
    // or not (the participant listens on its locators for its life).
    std::vector<std::shared_ptr<zuv::netio::PortReceiver>> receivers;
    // Entry ports (guarded by the registry's lock).
    std::vector<zuv::netio::Reservation *> reservations;
    std::vector<int32_t> lingering;  // checks left for each released port still active
};

#endif
