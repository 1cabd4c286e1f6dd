// The configurator's installed plug-ins, their aliases and routes, and its
// life cycle.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "netio/datagram_io.h"
#include "netio/netio_private.h"
#include "qolvcore/ntp_time.h"

namespace zuv::netio {

// Keeps the configurator's list of installed plug-ins and the routes that say which plug-in may
// send to or receive at an address. Installing appends an entry, which a handle names by slot
// index and pointer; removal empties the slot so that other handles keep their meaning. Both
// rebuild the owner's builtinMask, which the locator functions rely on. Routes point at entries
// and must go before them. The entries, routes and shutdown flag are guarded by impl's recursive
// mutex, and creation, shutdown and deletion frame their life.
std::vector<std::string> splitAliases(const char *list) {
    std::vector<std::string> out;
    if (list == nullptr) {
        return out;
    }
    std::string current;
    // Trims the item collected so far and drops it if nothing is left: " a, ,b" gives "a" and "b".
    auto flush = [&] {
        size_t b = 0;
        size_t e = current.size();
        while (b < e && std::isspace(static_cast<unsigned char>(current[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(current[e - 1]))) --e;
        if (e > b) {
            out.push_back(current.substr(b, e - b));
        }
        current.clear();
    };
    for (const char *p = list; *p != '\0'; ++p) {
        if (*p == ',') {
            flush();
        } else {
            current.push_back(*p);
        }
    }
    // The last item has no comma behind it, so it is stored here.
    flush();
    return out;
}

// The short form works one way: "udpv4" finds an installed "builtin.udpv4", but "builtin.udpv4"
// does not find a plug-in installed as plain "udpv4".
bool aliasMatches(const std::string &requested, const std::string &installed) {
    if (iequals(requested, installed)) {
        return true;
    }
    const std::string builtin = "builtin.";
    // The strict comparison demands something after the prefix, so an alias that is just
    // "builtin." has no empty short form.
    if (installed.size() > builtin.size() && iequals(installed.substr(0, builtin.size()), builtin)) {
        return iequals(requested, installed.substr(builtin.size()));
    }
    return false;
}

}  // namespace zuv::netio

using zuv::netio::InstalledTransport;
using zuv::netio::Route;

namespace {

// The class name callback is optional for a plug-in; null means that it reports no name.
const char *reportedClassName(QOLV_Transport_Plugin *plugin) {
    return plugin->get_class_name_cEA != nullptr ? plugin->get_class_name_cEA(plugin) : nullptr;
}

// The built-in transport bit a plug-in stands for, or 0.
uint32_t builtinBitOf(QOLV_Transport_Plugin *plugin) {
    const char *name = reportedClassName(plugin);
    switch (plugin->property->classid) {
        case QOLV_TRANSPORT_CLASSID_UDPv4: return ZUV_NETIO_TRANSPORT_UDPv4;
        case QOLV_TRANSPORT_CLASSID_UDPv4_WAN: return ZUV_NETIO_TRANSPORT_UDPv4_WAN;
        case QOLV_TRANSPORT_CLASSID_SHMEM: return ZUV_NETIO_TRANSPORT_SHMEM;
        case QOLV_TRANSPORT_CLASSID_UDPv6_510: return ZUV_NETIO_TRANSPORT_UDPv6;
        // Class id 2 may be either transport, so the class name decides: "shmem" means shared
        // memory, and another name or none means UDPv6.
        case 2:
            return name != nullptr && std::strcmp(name, "shmem") == 0 ? ZUV_NETIO_TRANSPORT_SHMEM
                                                                      : ZUV_NETIO_TRANSPORT_UDPv6;
        case QOLV_TRANSPORT_CLASSID_INTRA: return ZUV_NETIO_TRANSPORT_INTRA;
        // Bit 0 marks a plug-in outside the built-in set, which locator strings reach by its own
        // aliases.
        default: return 0;
    }
}

// Builds the mask anew instead of clearing one bit, because two installed plug-ins may stand for
// the same transport and removing one must keep the bit for the other. The caller holds the mutex.
void recomputeMask(ZUVNetioConfiguratorImpl *impl) {
    uint32_t mask = 0;
    for (const auto &entry : impl->installed) {
        if (entry != nullptr) {
            mask |= entry->view.bit;
        }
    }
    impl->owner->builtinMask = mask;
}

// Turns a handle into its entry, or null when the handle is nil, out of range or stale. The caller
// holds the mutex, and the result is good while that lasts or the entry stays installed.
InstalledTransport *entryOf(ZUVNetioConfiguratorImpl *impl, const ZUVNetioTransportHandle *handle) {
    if (handle == nullptr || handle->reference == nullptr || handle->index < 0 ||
        static_cast<size_t>(handle->index) >= impl->installed.size()) {
        return nullptr;
    }
    InstalledTransport *entry = impl->installed[static_cast<size_t>(handle->index)].get();
    // The handle's pointer is compared but not followed, so a handle to a removed entry is
    // harmless here: its slot is now null and differs from the reference.
    return entry == handle->reference ? entry : nullptr;
}

// At most one entry can match, since installing refuses a plug-in that is already present.
InstalledTransport *entryOfPlugin(ZUVNetioConfiguratorImpl *impl, const QOLV_Transport_Plugin *plugin) {
    for (const auto &entry : impl->installed) {
        if (entry != nullptr && entry->plugin == plugin) {
            return entry.get();
        }
    }
    return nullptr;
}

// Each output may be null and is then skipped. aliasList needs room for
// ZUV_NETIO_ALIAS_LIST_MAX_LENGTH characters and the terminator, the limit that installing
// enforces on the stored text.
void fill(const InstalledTransport *entry, char *aliasList, uint8_t address[16], ZUVNetioTransportHandle *handle) {
    if (aliasList != nullptr) {
        std::memcpy(aliasList, entry->aliasList.c_str(), entry->aliasList.size() + 1);
    }
    if (address != nullptr) {
        std::memcpy(address, entry->address, 16);
    }
    if (handle != nullptr) {
        handle->reference = const_cast<InstalledTransport *>(entry);
        handle->index = entry->index;
    }
}

// Routes hold bare pointers to the entry, so they are erased before it is destroyed. The caller
// holds the mutex and must not use the entry afterwards.
void removeEntry(ZUVNetioConfiguratorImpl *impl, InstalledTransport *entry) {
    impl->routes.erase(
        std::remove_if(impl->routes.begin(), impl->routes.end(), [&](const Route &r) { return r.entry == entry; }),
        impl->routes.end());
    // Empties the slot without erasing it: erasing would shift later entries and break the indexes
    // kept in them and in their handles. Loops over installed must therefore skip null.
    impl->installed[static_cast<size_t>(entry->index)].reset();
    recomputeMask(impl);
}

// One matching route is enough; their order does not matter. Without a route for the direction,
// the plug-in is refused at that address.
bool routed(ZUVNetioConfiguratorImpl *impl, const QOLV_Transport_Plugin *plugin, const uint8_t address[16],
            bool destination) {
    std::lock_guard<std::recursive_mutex> lock(impl->mutex);
    for (const Route &r : impl->routes) {
        if (r.destination == destination && r.entry->plugin == plugin &&
            ZUVNetioAddressFilter_matches(&r.filter, address)) {
            return true;
        }
    }
    return false;
}

// Stores a copy of the filter. Repeated calls with the same arguments store repeated routes, which
// changes nothing in what routed answers.
int addRoute(ZUVNetioConfigurator *self, const ZUVNetioAddressFilter *filter, const ZUVNetioTransportHandle *handle,
             bool destination) {
    if (self == nullptr || self->impl == nullptr || filter == nullptr) {
        return 0;
    }
    ZUVNetioConfiguratorImpl *impl = self->impl;
    std::lock_guard<std::recursive_mutex> lock(impl->mutex);
    // The handle is resolved under the same lock that guards the push below, so the entry cannot
    // be uninstalled in between.
    InstalledTransport *entry = entryOf(impl, handle);
    if (entry == nullptr) {
        return 0;
    }
    try {
        // The last value marks the route as not default, so removeDefaultRoutes leaves it in
        // place.
        impl->routes.push_back(Route{destination, *filter, entry, false});
    } catch (...) {
        return 0;
    }
    return 1;
}

// Creates a built-in plug-in from a copy of its property and installs it
// under the alias with the plug-in's network address.
template <class Property, class Create>
QOLV_Transport_Plugin *setupBuiltin(ZUVNetioConfigurator *self, const char *alias, const void *property,
                                    REDAWorker *worker, Create create) {
    if (self == nullptr || alias == nullptr || property == nullptr) {
        return nullptr;
    }
    QOLV_Transport_Plugin *plugin = create(static_cast<const Property *>(property));
    if (plugin == nullptr) {
        return nullptr;
    }
    uint8_t address[16] = {};
    // Of the property types, shared memory alone passes on a network address here; the others are
    // installed with zeros.
    if constexpr (std::is_same_v<Property, QOLV_Transport_Shmem_Property_t>) {
        std::memcpy(address, static_cast<const Property *>(property)->network_address, 16);
    }
    ZUVNetioTransportHandle handle = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
    if (!ZUVNetioConfigurator_installTransportPlugin(self, &handle, plugin, alias, address, worker)) {
        // A plug-in that could not be installed has no other holder, so it is deleted here; this
        // happens, for example, when the alias list is too long or the configurator has shut down.
        plugin->delete_cEA(plugin, worker);
        return nullptr;
    }
    return plugin;
}

}  // namespace

extern "C" {

// A null address stands for zeros, and ignoredBits is clamped to 0 to 128: -5 becomes 0 and 200
// becomes 128.
void ZUVNetioAddressFilter_from(ZUVNetioAddressFilter *self, const uint8_t address[16], int32_t ignoredBits) {
    if (self == nullptr) {
        return;
    }
    std::memset(self->address, 0, 16);
    if (address != nullptr) {
        std::memcpy(self->address, address, 16);
    }
    self->ignoredBits = ignoredBits < 0 ? 0 : (ignoredBits > 128 ? 128 : ignoredBits);
}

// Compares the leading 128 - ignoredBits bits, the most significant bit of each octet first. With
// 32 ignored, octets 0 to 11 must agree; with 128 the loop does not run and any address matches.
// ignoredBits must not be negative, or the index would pass octet 15.
int ZUVNetioAddressFilter_matches(const ZUVNetioAddressFilter *self, const uint8_t address[16]) {
    if (self == nullptr || address == nullptr) {
        return 0;
    }
    const int fixedBits = 128 - self->ignoredBits;
    for (int bit = 0; bit < fixedBits; ++bit) {
        const int octet = bit / 8;
        // Bit 9, for example, is in octet 1 with mask 0x80 >> 1 = 0x40.
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        if ((self->address[octet] & mask) != (address[octet] & mask)) {
            return 0;
        }
    }
    return 1;
}

int ZUVNetioAliasList_fromLocatorString(char *aliasList, const char *locatorText) {
    if (aliasList == nullptr || locatorText == nullptr) {
        return 0;
    }
    aliasList[0] = '\0';
    const char *sep = std::strstr(locatorText, "://");
    if (sep == nullptr) {
        return 1;
    }
    const size_t n = static_cast<size_t>(sep - locatorText);
    if (n > ZUV_NETIO_ALIAS_LIST_MAX_LENGTH) {
        return 0;
    }
    std::memcpy(aliasList, locatorText, n);
    aliasList[n] = '\0';
    return 1;
}

// database, areaSlots and shutdownListener are kept as pointers, so they must stay valid as long
// as the configurator uses them. The property is copied; a null one keeps the defaults.
ZUVNetioConfigurator *ZUVNetioConfigurator_newWithConcurrency(const ZUVNetioConfiguratorProperty *property,
                                                              REDADatabase *database, REDAExclusiveArea **areaSlots,
                                                              const ZUVEventActiveObjectListener *shutdownListener,
                                                              REDAWorker *) {
    auto *self = new (std::nothrow) ZUVNetioConfigurator();
    auto *impl = new (std::nothrow) ZUVNetioConfiguratorImpl();
    // Either allocation may have failed; deleting a null pointer does nothing, so both can be
    // released without further checks.
    if (self == nullptr || impl == nullptr) {
        delete self;
        delete impl;
        return nullptr;
    }
    // Stays 0 until a plug-in is installed, because recomputeMask derives it from the entries.
    self->builtinMask = 0;
    self->impl = impl;
    impl->owner = self;
    if (property != nullptr) {
        impl->property = *property;
    }
    impl->database = database;
    impl->areaSlots = areaSlots;
    impl->shutdownListener = shutdownListener;
    return self;
}

// May be called repeatedly: the first call sets the flag and does the work, and later ones return
// 1 at once. After it, no plug-in can be installed, though entries and routes remain until
// deletion or removal.
int ZUVNetioConfigurator_shutdown(ZUVNetioConfigurator *self, REDAWorker *worker) {
    if (self == nullptr || self->impl == nullptr) {
        return 0;
    }
    ZUVNetioConfiguratorImpl *impl = self->impl;
    {
        // The lock covers just the flag, so this function does not hold it while ports are
        // released or the listener runs.
        std::lock_guard<std::recursive_mutex> lock(impl->mutex);
        if (impl->shutDown) {
            return 1;
        }
        impl->shutDown = true;
    }
    zuv::netio::releaseAllEntryPorts(impl);
    if (impl->shutdownListener == nullptr) {
        return 1;
    }
    // With a database, the notification is posted there and its result returned; the direct call
    // below is for a configurator without one.
    if (impl->database != nullptr) {
        return REDADatabase_postShutdownNotification(impl->database, impl->shutdownListener);
    }
    if (impl->shutdownListener->onShutdown != nullptr) {
        impl->shutdownListener->onShutdown(impl->shutdownListener->listenerData, worker);
    }
    return 1;
}

// Receiving stops first, then the ports are released, and then impl goes, since both helpers work
// on it. The shutdown listener is not notified from here.
void ZUVNetioConfigurator_delete(ZUVNetioConfigurator *self, REDAWorker *) {
    if (self == nullptr) {
        return;
    }
    if (self->impl != nullptr) {
        zuv::netio::stopReceiving(self);
        zuv::netio::releaseAllEntryPorts(self->impl);
        delete self->impl;
    }
    delete self;
}

int ZUVNetioConfigurator_getProperty(const ZUVNetioConfigurator *self, ZUVNetioConfiguratorProperty *property) {
    if (self == nullptr || self->impl == nullptr || property == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    *property = self->impl->property;
    return 1;
}

// The new values apply to later calls; with a changed use510CompatibleLocatorKinds, locators
// already handed out keep the kind they had.
int ZUVNetioConfigurator_setProperty(ZUVNetioConfigurator *self, const ZUVNetioConfiguratorProperty *property,
                                     REDAWorker *) {
    if (self == nullptr || self->impl == nullptr || property == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    self->impl->property = *property;
    return 1;
}

// Returns 0 for a null argument other than handle or address, an alias list over the limit, a
// configurator that has shut down or a plug-in already installed. On failure the plug-in stays
// with the caller and handle is not written.
int ZUVNetioConfigurator_installTransportPlugin(ZUVNetioConfigurator *self, ZUVNetioTransportHandle *handle,
                                                QOLV_Transport_Plugin *plugin, const char *aliasList,
                                                const uint8_t address[16], REDAWorker *) {
    if (self == nullptr || self->impl == nullptr || plugin == nullptr || plugin->property == nullptr ||
        aliasList == nullptr || std::strlen(aliasList) > ZUV_NETIO_ALIAS_LIST_MAX_LENGTH) {
        return 0;
    }
    ZUVNetioConfiguratorImpl *impl = self->impl;
    std::lock_guard<std::recursive_mutex> lock(impl->mutex);
    if (impl->shutDown || entryOfPlugin(impl, plugin) != nullptr) {
        return 0;
    }
    try {
        auto entry = std::make_unique<InstalledTransport>();
        entry->plugin = plugin;
        // The split aliases serve matching, while the text below is kept as given so that a query
        // can return it unchanged.
        entry->aliases = zuv::netio::splitAliases(aliasList);
        entry->aliasList = aliasList;
        if (address != nullptr) {
            std::memcpy(entry->address, address, 16);
        }
        entry->view.bit = builtinBitOf(plugin);
        entry->view.kind = plugin->property->classid;
        entry->view.addressBitCount = plugin->property->address_bit_count;
        std::memcpy(entry->view.networkAddress, entry->address, 16);
        // The index must be the slot that the push below fills, so it is taken from the size
        // beforehand.
        entry->index = static_cast<int32_t>(impl->installed.size());
        impl->installed.push_back(std::move(entry));
    } catch (...) {
        // The entry frees itself if anything above throws, and the mask has not been touched yet.
        // No exception leaves this C function.
        return 0;
    }
    recomputeMask(impl);
    if (handle != nullptr) {
        fill(impl->installed.back().get(), nullptr, nullptr, handle);
    }
    return 1;
}

// With a plug-in, looks up that one. Without, steps through the installed ones: start with a nil
// handle and pass the filled handle back until the result is 0. If slot 1 of three was emptied,
// the steps give slots 0 and 2. With a null handle there is no position, so the first entry comes
// back each time.
int ZUVNetioConfigurator_queryTransportPlugin(ZUVNetioConfigurator *self, char *aliasList, uint8_t address[16],
                                              ZUVNetioTransportHandle *handle, QOLV_Transport_Plugin *plugin,
                                              REDAWorker *) {
    if (self == nullptr || self->impl == nullptr) {
        return 0;
    }
    ZUVNetioConfiguratorImpl *impl = self->impl;
    std::lock_guard<std::recursive_mutex> lock(impl->mutex);
    if (plugin != nullptr) {
        InstalledTransport *entry = entryOfPlugin(impl, plugin);
        if (entry == nullptr) {
            return 0;
        }
        fill(entry, aliasList, address, handle);
        return 1;
    }
    size_t start = 0;
    // The position comes from the index alone, so a walk can go on even if the entry last returned
    // was uninstalled meanwhile.
    if (handle != nullptr && handle->reference != nullptr && handle->index >= 0) {
        start = static_cast<size_t>(handle->index) + 1;
    }
    for (size_t i = start; i < impl->installed.size(); ++i) {
        if (impl->installed[i] != nullptr) {
            fill(impl->installed[i].get(), aliasList, address, handle);
            return 1;
        }
    }
    return 0;
}

// Gives null for a stale handle, as entryOf checks it against its slot.
QOLV_Transport_Plugin *ZUVNetioConfigurator_getTransportPlugin(ZUVNetioConfigurator *self,
                                                               const ZUVNetioTransportHandle *handle) {
    if (self == nullptr || self->impl == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    InstalledTransport *entry = entryOf(self->impl, handle);
    return entry != nullptr ? entry->plugin : nullptr;
}

// The routes of the plug-in go with it, both default and added ones, and its handle no longer
// resolves.
int ZUVNetioConfigurator_uninstallTransportPlugin(ZUVNetioConfigurator *self, const ZUVNetioTransportHandle *handle,
                                                  REDAWorker *) {
    if (self == nullptr || self->impl == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    InstalledTransport *entry = entryOf(self->impl, handle);
    if (entry == nullptr) {
        return 0;
    }
    removeEntry(self->impl, entry);
    return 1;
}

// Counts filled slots; the size of installed would include those emptied by removal.
int32_t ZUVNetioConfigurator_getInstalledTransportCount(ZUVNetioConfigurator *self) {
    if (self == nullptr || self->impl == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    int32_t n = 0;
    for (const auto &entry : self->impl->installed) {
        n += entry != nullptr ? 1 : 0;
    }
    return n;
}

// If several plug-ins share the class id, the one installed first is returned.
QOLV_Transport_Plugin *ZUVNetioConfigurator_getTransportPluginByClass(ZUVNetioConfigurator *self, int32_t classId) {
    if (self == nullptr || self->impl == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    for (const auto &entry : self->impl->installed) {
        if (entry != nullptr && entry->plugin->property->classid == classId) {
            return entry->plugin;
        }
    }
    return nullptr;
}

// Falls back to the regular class id when there is no configurator or no impl to ask.
int32_t ZUVNetioConfigurator_getShmemTransportClassId(const ZUVNetioConfigurator *self) {
    if (self != nullptr && self->impl != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
        if (self->impl->property.use510CompatibleLocatorKinds) {
            return QOLV_TRANSPORT_CLASSID_SHMEM_510;
        }
    }
    return QOLV_TRANSPORT_CLASSID_SHMEM;
}

// The order of installation decides, not that of the requested aliases: "shmem,udpv4" returns the
// UDPv4 plug-in if it was installed before shared memory. On no match, handle is left as it was.
QOLV_Transport_Plugin *ZUVNetioConfigurator_getTransportPluginFromAlias(ZUVNetioConfigurator *self,
                                                                        ZUVNetioTransportHandle *handle,
                                                                        const char *aliasList, REDAWorker *) {
    if (self == nullptr || self->impl == nullptr || aliasList == nullptr) {
        return nullptr;
    }
    const std::vector<std::string> requested = zuv::netio::splitAliases(aliasList);
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    for (const auto &entry : self->impl->installed) {
        if (entry == nullptr) {
            continue;
        }
        for (const std::string &r : requested) {
            for (const std::string &installed : entry->aliases) {
                if (zuv::netio::aliasMatches(r, installed)) {
                    fill(entry.get(), nullptr, nullptr, handle);
                    return entry->plugin;
                }
            }
        }
    }
    return nullptr;
}

// Asks the installed plug-ins first and then a table of known aliases, so a transport that is not
// installed still has a class id. Returns -1 when neither knows an alias.
int32_t ZUVNetioConfigurator_getTransportClassFromAlias(ZUVNetioConfigurator *self, const char *aliasList,
                                                        REDAWorker *worker) {
    if (aliasList == nullptr) {
        return -1;
    }
    if (QOLV_Transport_Plugin *plugin =
            ZUVNetioConfigurator_getTransportPluginFromAlias(self, nullptr, aliasList, worker)) {
        return plugin->property->classid;
    }
    // Affects the table below only; an installed plug-in reports its own class id whatever the
    // setting.
    const bool compatible =
        self != nullptr && ZUVNetioConfigurator_getShmemTransportClassId(self) == QOLV_TRANSPORT_CLASSID_SHMEM_510;
    static const struct {
        const char *alias;
        int32_t classId;
    } kKnown[] = {{"udpv4", QOLV_TRANSPORT_CLASSID_UDPv4},         {"udpv6", QOLV_TRANSPORT_CLASSID_UDPv6},
                  {"shmem", QOLV_TRANSPORT_CLASSID_SHMEM},         {"intra", QOLV_TRANSPORT_CLASSID_INTRA},
                  {"udpv4_wan", QOLV_TRANSPORT_CLASSID_UDPv4_WAN}, {"tcpv4_lan", QOLV_TRANSPORT_CLASSID_TCPV4_LAN},
                  {"tcpv4_wan", QOLV_TRANSPORT_CLASSID_TCPV4_WAN}, {"tlsv4_lan", QOLV_TRANSPORT_CLASSID_TLSV4_LAN},
                  {"tlsv4_wan", QOLV_TRANSPORT_CLASSID_TLSV4_WAN}};
    // Unlike the lookup among installed plug-ins, the requested order decides here: the first
    // alias in the list that is known wins.
    for (const std::string &r : zuv::netio::splitAliases(aliasList)) {
        for (const auto &k : kKnown) {
            // The prefix is added so that both "udpv4" and "builtin.udpv4" match the table's short
            // name.
            if (zuv::netio::aliasMatches(r, std::string("builtin.") + k.alias)) {
                if (compatible && k.classId == QOLV_TRANSPORT_CLASSID_SHMEM) return QOLV_TRANSPORT_CLASSID_SHMEM_510;
                if (compatible && k.classId == QOLV_TRANSPORT_CLASSID_UDPv6) return QOLV_TRANSPORT_CLASSID_UDPv6_510;
                return k.classId;
            }
        }
    }
    return -1;
}

// Follows the configurator's setting: in compatible mode just the compatible id counts as shared
// memory, and the regular one does not.
int ZUVNetioConfigurator_isShmemTransport(const ZUVNetioConfigurator *self, int32_t kind) {
    return kind == ZUVNetioConfigurator_getShmemTransportClassId(self) ? 1 : 0;
}

int ZUVNetioConfigurator_hasMulticastInterface(const ZUVNetioConfigurator *) { return 0; }

// Fills the caller's array, whose maximum is the limit. If it is too small the result is 0, with
// length counting the elements written until then. With no plug-in installed, the result is 1 and
// the length 0.
int ZUVNetioConfigurator_getTransportInfo(ZUVNetioConfigurator *self, PRESTransportInfoSeq *info, REDAWorker *) {
    if (self == nullptr || self->impl == nullptr || info == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    info->length = 0;
    for (const auto &entry : self->impl->installed) {
        if (entry == nullptr) {
            continue;
        }
        if (info->length >= info->maximum || info->element == nullptr) {
            return 0;
        }
        info->element[info->length].classId = entry->plugin->property->classid;
        info->element[info->length].infoValue = entry->plugin->property->message_size_max;
        ++info->length;
    }
    return 1;
}

// For plug-ins with limits of 9216 and 65507, min is 9216 and max 65507. With none installed both
// are 0, and the result is still 1, so a caller must be ready for zeros.
int ZUVNetioConfigurator_getMinMaxMessageSize(ZUVNetioConfigurator *self, int32_t *min, int32_t *max) {
    if (self == nullptr || self->impl == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    int32_t lo = 0;
    int32_t hi = 0;
    bool any = false;
    for (const auto &entry : self->impl->installed) {
        if (entry == nullptr) {
            continue;
        }
        const int32_t size = entry->plugin->property->message_size_max;
        // The first plug-in sets both values; comparing with the initial 0 would keep the minimum
        // at 0.
        lo = any ? std::min(lo, size) : size;
        hi = any ? std::max(hi, size) : size;
        any = true;
    }
    if (min != nullptr) *min = lo;
    if (max != nullptr) *max = hi;
    return 1;
}

// Gives installed plug-ins a route to and from any address. Plug-ins installed later have none
// until this is called again.
int ZUVNetioConfigurator_addDefaultRoutes(ZUVNetioConfigurator *self, REDAWorker *) {
    if (self == nullptr || self->impl == nullptr) {
        return 0;
    }
    ZUVNetioConfiguratorImpl *impl = self->impl;
    std::lock_guard<std::recursive_mutex> lock(impl->mutex);
    ZUVNetioAddressFilter all;
    // Ignoring 128 bits leaves nothing to compare, so the filter matches any address.
    ZUVNetioAddressFilter_from(&all, nullptr, 128);
    try {
        for (const auto &entry : impl->installed) {
            if (entry == nullptr) {
                continue;
            }
            for (bool destination : {true, false}) {
                // Makes repeated calls add nothing twice. Routes added by hand do not count as
                // present, even with the same filter.
                const bool present = std::any_of(impl->routes.begin(), impl->routes.end(), [&](const Route &r) {
                    return r.isDefault && r.entry == entry.get() && r.destination == destination;
                });
                if (!present) {
                    impl->routes.push_back(Route{destination, all, entry.get(), true});
                }
            }
        }
    } catch (...) {
        // Routes added before the failure stay; a later call adds just those still absent.
        return 0;
    }
    return 1;
}

// A plug-in without a route of its own is then refused by canSendTo and canReceiveAt.
int ZUVNetioConfigurator_removeDefaultRoutes(ZUVNetioConfigurator *self, REDAWorker *) {
    if (self == nullptr || self->impl == nullptr) {
        return 0;
    }
    ZUVNetioConfiguratorImpl *impl = self->impl;
    std::lock_guard<std::recursive_mutex> lock(impl->mutex);
    impl->routes.erase(
        std::remove_if(impl->routes.begin(), impl->routes.end(), [](const Route &r) { return r.isDefault; }),
        impl->routes.end());
    return 1;
}

// The two unnamed pointers are not used; the route depends on the filter and the handle alone.
int ZUVNetioConfigurator_addDestinationRoute(ZUVNetioConfigurator *self, void *, const ZUVNetioAddressFilter *filter,
                                             const ZUVNetioTransportHandle *handle, void *, REDAWorker *) {
    return addRoute(self, filter, handle, true);
}

// Concerns the receiving side: canReceiveAt consults these routes, and canSendTo ignores them.
int ZUVNetioConfigurator_addEntryportRoute(ZUVNetioConfigurator *self, const ZUVNetioAddressFilter *filter,
                                           const ZUVNetioTransportHandle *handle, REDAWorker *) {
    return addRoute(self, filter, handle, false);
}

// Answers from the routes alone, so a plug-in that was installed but given no route yields 0.
int ZUVNetioConfigurator_canSendTo(ZUVNetioConfigurator *self, const QOLV_Transport_Plugin *plugin,
                                   const uint8_t address[16]) {
    return self != nullptr && self->impl != nullptr && routed(self->impl, plugin, address, true) ? 1 : 0;
}

int ZUVNetioConfigurator_canReceiveAt(ZUVNetioConfigurator *self, const QOLV_Transport_Plugin *plugin,
                                      const uint8_t address[16]) {
    return self != nullptr && self->impl != nullptr && routed(self->impl, plugin, address, false) ? 1 : 0;
}

// property must point to a QOLV_Transport_Shmem_Property_t, because setupBuiltin casts it without
// a check; the other setup functions expect their own types in the same way. The clock is not
// used.
QOLV_Transport_Plugin *ZUVNetioConfiguratorUtil_setupShmemPlugin(ZUVNetioConfigurator *self, ZUVClock *,
                                                                 const char *alias, const void *property,
                                                                 REDAWorker *worker) {
    return setupBuiltin<QOLV_Transport_Shmem_Property_t>(
        self, alias, property, worker,
        [](const QOLV_Transport_Shmem_Property_t *p) { return QOLV_Transport_Shmem_newI(p, nullptr); });
}

QOLV_Transport_Plugin *ZUVNetioConfiguratorUtil_setupUDPv4Plugin(ZUVNetioConfigurator *self, ZUVClock *,
                                                                 const char *alias, const void *property,
                                                                 REDAWorker *worker) {
    return setupBuiltin<QOLV_Transport_UDPv4_Property_t>(
        self, alias, property, worker, [](const QOLV_Transport_UDPv4_Property_t *p) {
            return QOLV_Transport_UDPv4_newI(p, nullptr, nullptr, nullptr);
        });
}

// Installs under the alias given by the caller; the mask bit comes from the plug-in's class id,
// not from that alias.
QOLV_Transport_Plugin *ZUVNetioConfiguratorUtil_setupUDPv4WanPlugin(ZUVNetioConfigurator *self, ZUVClock *,
                                                                    const char *alias, const void *property,
                                                                    REDAWorker *worker) {
    return setupBuiltin<QOLV_Transport_UDPv4_WAN_Property_t>(
        self, alias, property, worker, [](const QOLV_Transport_UDPv4_WAN_Property_t *p) {
            return QOLV_Transport_UDPv4_WAN_newI(p, nullptr, nullptr, nullptr);
        });
}

QOLV_Transport_Plugin *ZUVNetioConfiguratorUtil_setupUDPv6Plugin(ZUVNetioConfigurator *self, ZUVClock *,
                                                                 const char *alias, const void *property,
                                                                 REDAWorker *worker) {
    return setupBuiltin<QOLV_Transport_UDPv6_Property_t>(
        self, alias, property, worker, [](const QOLV_Transport_UDPv6_Property_t *p) {
            return QOLV_Transport_UDPv6_newI(p, nullptr, nullptr, nullptr);
        });
}

// Just uninstalls the entry behind the handle; the pointer that the setup function returned is not
// deleted by this call.
int ZUVNetioConfiguratorUtil_cleanupTransportPlugin(ZUVNetioConfigurator *self, const ZUVNetioTransportHandle *handle,
                                                    REDAWorker *worker) {
    return ZUVNetioConfigurator_uninstallTransportPlugin(self, handle, worker);
}

// Without a configurator or a shared-memory plug-in there is nothing to object to, so the result
// is 1. Otherwise the first such entry decides, by whether its maximum message size is above 0.
int ZUVNetioConfiguratorUtil_isShmemPluginValid(ZUVNetioConfigurator *self) {
    if (self == nullptr || self->impl == nullptr) {
        return 1;
    }
    std::lock_guard<std::recursive_mutex> lock(self->impl->mutex);
    for (const auto &entry : self->impl->installed) {
        if (entry != nullptr && entry->view.bit == ZUV_NETIO_TRANSPORT_SHMEM) {
            return entry->plugin->property->message_size_max > 0 ? 1 : 0;
        }
    }
    return 1;
}

int ZUVNetioConfiguratorUtil_generateDefaultNetworkAddress96(uint8_t address[16], int32_t classId, uint32_t hostId,
                                                             uint32_t word1, uint32_t word2, uint32_t word3) {
    if (address == nullptr) {
        return 0;
    }
    std::memset(address, 0, 16);
    // The exclusive or makes the order of the three words irrelevant, and two equal words cancel
    // out.
    const uint32_t fixed[3] = {hostId, static_cast<uint32_t>(classId), word1 ^ word2 ^ word3};
    for (int w = 0; w < 3; ++w) {
        address[4 * w] = static_cast<uint8_t>(fixed[w] >> 24);
        address[4 * w + 1] = static_cast<uint8_t>(fixed[w] >> 16);
        address[4 * w + 2] = static_cast<uint8_t>(fixed[w] >> 8);
        address[4 * w + 3] = static_cast<uint8_t>(fixed[w]);
    }
    return 1;
}

}  // extern "C"
