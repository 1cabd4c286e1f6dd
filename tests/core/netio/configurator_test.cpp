// The configurator with plug-ins: installation under aliases, routes,
// shutdown through the database, entry ports and locator texts.
#include <gtest/gtest.h>

#include <cstring>

#include "qolvcore/event.h"
#include "qolvcore/netio.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_worker.h"
#include "qolvcore/transport.h"

namespace {

// Owns a configurator and the plug-ins made through udpv4(), so a test may return early from a
// failed ASSERT and still have both deleted.
struct Configurator {
    Configurator() { self = ZUVNetioConfigurator_newWithConcurrency(nullptr, nullptr, nullptr, nullptr, nullptr); }
    ~Configurator() {
        // Plug-ins go before the configurator. One that a test has already uninstalled is still in
        // the list and is deleted here too.
        for (QOLV_Transport_Plugin *p : created) {
            p->delete_cEA(p, nullptr);
        }
        ZUVNetioConfigurator_delete(self, nullptr);
    }
    QOLV_Transport_Plugin *udpv4(const char *alias) {
        QOLV_Transport_Plugin *p = ZUVNetioConfiguratorUtil_setupUDPv4Plugin(
            self, nullptr, alias, &QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT, nullptr);
        // A failed setup is returned to the test but not recorded, because the destructor calls
        // through each recorded pointer without checking it.
        if (p != nullptr) created.push_back(p);
        return p;
    }
    ZUVNetioConfigurator *self;
    std::vector<QOLV_Transport_Plugin *> created;
};

TEST(NetioConfigurator, PluginsAreFoundByAliasClassAndHandle) {
    Configurator c;
    QOLV_Transport_Plugin *v4 = c.udpv4("builtin.udpv4");
    ASSERT_NE(v4, nullptr);
    EXPECT_EQ(c.self->builtinMask, ZUV_NETIO_TRANSPORT_UDPv4);
    EXPECT_EQ(ZUVNetioConfigurator_installTransportPlugin(c.self, nullptr, v4, "again", nullptr, nullptr), 0)
        << "a plug-in is installed once";

    // One installation can carry several aliases, separated by commas; here the plug-in answers to
    // both "UDPv4.second" and "second".
    QOLV_Transport_Plugin *other = c.udpv4("UDPv4.second,second");
    ASSERT_NE(other, nullptr);
    // The short name finds the plug-in installed as "builtin.udpv4", and is not confused by the
    // other one's alias that merely begins with UDPv4.
    EXPECT_EQ(ZUVNetioConfigurator_getTransportPluginFromAlias(c.self, nullptr, "udpv4", nullptr), v4);
    // A lookup may also be a list: the unknown "x" is passed over, and "SECOND" matches "second"
    // because case is ignored.
    EXPECT_EQ(ZUVNetioConfigurator_getTransportPluginFromAlias(c.self, nullptr, "x,SECOND", nullptr), other);
    EXPECT_EQ(ZUVNetioConfigurator_getTransportPluginFromAlias(c.self, nullptr, "builtin.udpv6", nullptr), nullptr);
    // Both plug-ins are of class 1, so this also fixes which one wins: the one installed first.
    EXPECT_EQ(ZUVNetioConfigurator_getTransportPluginByClass(c.self, 1), v4);

    // Only "second" belongs to an installed plug-in and takes its class from it. The other known
    // names have no plug-in here, so their class must come from the alias text itself; an unknown
    // name gives -1.
    struct {
        const char *aliases;
        int32_t classId;
    } classes[] = {{"second", 1},        {"tcpv4_wan", 9}, {"builtin.tlsv4_lan", 10}, {"udpv4_wan", 0x1000001},
                   {"shmem", 0x1000000}, {"nothing", -1}};
    for (const auto &c2 : classes) {
        EXPECT_EQ(ZUVNetioConfigurator_getTransportClassFromAlias(c.self, c2.aliases, nullptr), c2.classId)
            << c2.aliases;
    }

    // Iteration from the nil handle visits both; the query by plug-in gives
    // its aliases.
    ZUVNetioTransportHandle h = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
    // Each successful call moves h on to the next plug-in, and the call after the last one returns
    // false, which ends the loop.
    int seen = 0;
    while (ZUVNetioConfigurator_queryTransportPlugin(c.self, nullptr, nullptr, &h, nullptr, nullptr)) ++seen;
    EXPECT_EQ(seen, 2);
    char aliases[ZUV_NETIO_ALIAS_LIST_SIZE];
    // The loop above has used h up, so it goes back to nil before the query by plug-in, which then
    // fills it with the handle of that plug-in.
    h = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
    ASSERT_TRUE(ZUVNetioConfigurator_queryTransportPlugin(c.self, aliases, nullptr, &h, other, nullptr));
    EXPECT_STREQ(aliases, "UDPv4.second,second");
    EXPECT_EQ(ZUVNetioConfigurator_getTransportPlugin(c.self, &h), other);

    // Uninstalling goes by handle. The handle kept in h then yields null instead of another
    // plug-in, and only v4 is still counted.
    ASSERT_TRUE(ZUVNetioConfiguratorUtil_cleanupTransportPlugin(c.self, &h, nullptr));
    EXPECT_EQ(ZUVNetioConfigurator_getTransportPlugin(c.self, &h), nullptr);
    EXPECT_EQ(ZUVNetioConfigurator_getInstalledTransportCount(c.self), 1);
}

TEST(NetioConfigurator, RoutesFollowTheirAddressFilters) {
    Configurator c;
    QOLV_Transport_Plugin *v4 = c.udpv4("builtin.udpv4");
    ZUVNetioTransportHandle h = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
    ASSERT_TRUE(ZUVNetioConfigurator_queryTransportPlugin(c.self, nullptr, nullptr, &h, v4, nullptr));
    // An IPv4 address sits in the last four of the 16 bytes, so this is 10.1.2.3.
    uint8_t a[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 3};
    uint8_t sameSubnet[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 200};
    uint8_t elsewhere[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 3, 3};
    // Being installed is not enough: without a route the plug-in can send nowhere.
    EXPECT_FALSE(ZUVNetioConfigurator_canSendTo(c.self, v4, a));

    ZUVNetioAddressFilter subnet;
    ZUVNetioAddressFilter_from(&subnet, a, 8);  // 120 fixed bits
    ASSERT_TRUE(ZUVNetioConfigurator_addDestinationRoute(c.self, nullptr, &subnet, &h, nullptr, nullptr));
    EXPECT_TRUE(ZUVNetioConfigurator_canSendTo(c.self, v4, sameSubnet));
    EXPECT_FALSE(ZUVNetioConfigurator_canSendTo(c.self, v4, elsewhere));
    EXPECT_FALSE(ZUVNetioConfigurator_canReceiveAt(c.self, v4, a)) << "a send route is not a receive route";

    // Default routes open both directions, even for the address outside the subnet filter.
    ASSERT_TRUE(ZUVNetioConfigurator_addDefaultRoutes(c.self, nullptr));
    EXPECT_TRUE(ZUVNetioConfigurator_canSendTo(c.self, v4, elsewhere));
    EXPECT_TRUE(ZUVNetioConfigurator_canReceiveAt(c.self, v4, elsewhere));
    ASSERT_TRUE(ZUVNetioConfigurator_removeDefaultRoutes(c.self, nullptr));
    EXPECT_FALSE(ZUVNetioConfigurator_canSendTo(c.self, v4, elsewhere));
    EXPECT_TRUE(ZUVNetioConfigurator_canSendTo(c.self, v4, sameSubnet)) << "user routes stay";

    // A nil handle names no plug-in, so there is nothing to route to and the call is refused.
    ZUVNetioTransportHandle nil = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
    EXPECT_FALSE(ZUVNetioConfigurator_addEntryportRoute(c.self, &subnet, &nil, nullptr));
}

// Listener callback: data is the semaphore that the listener was registered with, and giving it
// releases the waiting test.
void giveSemaphore(void *data, REDAWorker *) { (void)ZUVOsapiSemaphore_give(static_cast<ZUVOsapiSemaphore *>(data)); }

TEST(NetioConfigurator, ShutdownListenerRunsOnTheDatabaseThread) {
    REDAWorkerFactory *factory = REDAWorkerFactory_new("netio-test", nullptr);
    REDAWorker *worker = REDAWorkerFactory_createWorker(factory, "main");
    ZUVEventActiveDatabaseProperty property = ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT;
    ZUVEventActiveDatabase *db =
        ZUVEventActiveDatabase_new(factory, nullptr, nullptr, nullptr, &property, nullptr, worker);
    ASSERT_NE(db, nullptr);
    // The semaphore keeps a give that comes before the take, so it does not matter whether the
    // listener runs before or after the test starts waiting.
    ZUVOsapiSemaphore *sem = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, nullptr);
    const ZUVEventActiveObjectListener listener = {giveSemaphore, sem};
    ZUVNetioConfigurator *cfg = ZUVNetioConfigurator_newWithConcurrency(nullptr, ZUVEventActiveDatabase_getDatabase(db),
                                                                        nullptr, &listener, worker);
    ASSERT_TRUE(ZUVNetioConfigurator_shutdown(cfg, worker));
    (void)ZUVEventActiveDatabase_wakeup(db, worker);
    // Bounds the wait to five seconds, so a listener that is never called fails the test instead
    // of hanging it.
    const ZUVNtpTime wait = {5, 0};
    EXPECT_EQ(ZUVOsapiSemaphore_take(sem, &wait), ZUV_OSAPI_SEMAPHORE_STATUS_OK);
    EXPECT_EQ(ZUVNetioConfigurator_installTransportPlugin(cfg, nullptr, nullptr, "x", nullptr, worker), 0);

    // The order matters: the configurator goes before the database it was given, the semaphore
    // after the database whose thread gives it, and the factory last because the worker came from
    // it.
    ZUVNetioConfigurator_delete(cfg, worker);
    (void)ZUVEventActiveDatabase_delete(db, worker);
    ZUVOsapiSemaphore_delete(sem);
    REDAWorkerFactory_delete(factory);
}

PRESLocator locatorOf(int32_t kind, uint8_t first, uint32_t port) {
    PRESLocator l{};
    l.kind = kind;
    l.address[12] = first;
    l.port = port;
    return l;
}

TEST(NetioEntryPorts, UnicastPortsAreExclusiveMulticastPortsShared) {
    // Two configurators in one process, to show that reservations are checked between them and not
    // just within each.
    Configurator a;
    Configurator b;
    const PRESLocator unicast = locatorOf(1, 127, 47410);
    const PRESLocator group = locatorOf(1, 239, 47400);
    ZUVNetioEntryPort p1 = ZUV_NETIO_ENTRY_PORT_NIL;
    ZUVNetioEntryPort p2 = ZUV_NETIO_ENTRY_PORT_NIL;
    ZUVNetioEntryPort g1 = ZUV_NETIO_ENTRY_PORT_NIL;
    ZUVNetioEntryPort g2 = ZUV_NETIO_ENTRY_PORT_NIL;
    ASSERT_TRUE(ZUVNetioConfigurator_reserveEntryPort(a.self, &p1, "", &unicast, nullptr));
    EXPECT_FALSE(ZUVNetioConfigurator_reserveEntryPort(b.self, &p2, "", &unicast, nullptr));
    // A refused reservation leaves the entry port nil.
    EXPECT_EQ(p2.index, -1);
    EXPECT_TRUE(ZUVNetioConfigurator_reserveEntryPort(a.self, &g1, "", &group, nullptr));
    EXPECT_TRUE(ZUVNetioConfigurator_reserveEntryPort(b.self, &g2, "", &group, nullptr));
    EXPECT_TRUE(ZUVNetioEntryPort_isReserved(1, 47410));

    // Releasing sets the entry port back to nil, which is why a second release of it fails.
    ASSERT_TRUE(ZUVNetioConfigurator_releaseEntryPort(a.self, &p1, nullptr));
    EXPECT_EQ(p1.reference, nullptr);
    EXPECT_EQ(p1.index, -1);
    EXPECT_FALSE(ZUVNetioConfigurator_releaseEntryPort(a.self, &p1, nullptr));
    // Starts at the opposite of the expected value, so the check passes only if the call really
    // writes it.
    int active = 1;
    ASSERT_TRUE(ZUVNetioConfigurator_checkActiveEntryPorts(a.self, &active, nullptr));
    EXPECT_EQ(active, 0) << "released at once";
    EXPECT_TRUE(ZUVNetioConfigurator_reserveEntryPort(b.self, &p2, "", &unicast, nullptr));
    // b's configurator goes away holding its ports: they are released.
}

TEST(NetioEntryPorts, ReleasedPortsLingerForTheConfiguredChecks) {
    Configurator a;
    const PRESLocator unicast = locatorOf(1, 127, 47420);
    ZUVNetioEntryPort p = ZUV_NETIO_ENTRY_PORT_NIL;
    ASSERT_TRUE(ZUVNetioConfigurator_reserveEntryPort(a.self, &p, "", &unicast, nullptr));
    // The linger is set without naming a configurator, so it is put back to 0 right after the
    // release to keep it from other tests. The released port keeps its 2 all the same: the first
    // two checks still report it active, the third does not.
    ZUVNetioEntryPort_setReleaseLinger(2);
    (void)ZUVNetioConfigurator_releaseEntryPort(a.self, &p, nullptr);
    ZUVNetioEntryPort_setReleaseLinger(0);
    int active = 0;
    (void)ZUVNetioConfigurator_checkActiveEntryPorts(a.self, &active, nullptr);
    EXPECT_EQ(active, 1);
    (void)ZUVNetioConfigurator_checkActiveEntryPorts(a.self, &active, nullptr);
    EXPECT_EQ(active, 1);
    (void)ZUVNetioConfigurator_checkActiveEntryPorts(a.self, &active, nullptr);
    EXPECT_EQ(active, 0);
}

TEST(NetioLocators, LocatorTextsResolveLoopbackSharedMemoryAndUnknownNames) {
    // No plug-in is installed here; the mask alone tells which transports a locator text may
    // resolve to.
    ZUVNetioConfigurator cfg;
    ZUVNetioConfigurator_initialize(&cfg, ZUV_NETIO_TRANSPORT_UDPv4 | ZUV_NETIO_TRANSPORT_SHMEM);
    PRESLocator list[4];
    int32_t count = 0;
    int excess = 0;
    ASSERT_TRUE(ZUVNetioConfigurator_populateLocatorsFromLocatorString(&cfg, list, &count, 4, "localhost", 7410, "", "",
                                                                       &excess));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].address[12], 127);

    // Reset before each call, so that the count checked afterwards comes from that call alone.
    count = 0;
    // The part before "://" picks the transport, and shared memory needs no address after it.
    ASSERT_TRUE(ZUVNetioConfigurator_populateLocatorsFromLocatorString(&cfg, list, &count, 4, "builtin.shmem://", 7410,
                                                                       "", "", &excess));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].kind, 0x1000000);

    count = 0;
    // A well-formed name that does not resolve still succeeds and yields one locator, marked by an
    // invalid address. The malformed text further down makes the call itself fail.
    ASSERT_TRUE(ZUVNetioConfigurator_populateLocatorsFromLocatorString(&cfg, list, &count, 4, "no-such-host.example",
                                                                       7410, "", "", &excess));
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(QOLV_Transport_Address_is_invalid(list[0].address));

    count = 0;
    EXPECT_FALSE(ZUVNetioConfigurator_populateLocatorsFromLocatorString(&cfg, list, &count, 4, "bad host!", 7410, "",
                                                                        "", &excess));
    char aliases[ZUV_NETIO_ALIAS_LIST_SIZE];
    // The aliases are whatever stands before "://"; a text without that part gives an empty list,
    // not a failure.
    ASSERT_TRUE(ZUVNetioAliasList_fromLocatorString(aliases, "udpv4_wan://1.2.3.4:7400"));
    EXPECT_STREQ(aliases, "udpv4_wan");
    ASSERT_TRUE(ZUVNetioAliasList_fromLocatorString(aliases, "1.2.3.4"));
    EXPECT_STREQ(aliases, "");
}

TEST(NetioTransports, BuiltinPluginsCopyTheirPropertyAndRefuseUnusableOnes) {
    QOLV_Transport_UDPv4_Property_t p = QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT;
    // Writable arrays rather than literals, because the test changes them once the plug-in exists.
    char name[] = "eth0";
    char *allow[] = {name};
    p.parent.allow_interfaces_list = allow;
    p.parent.allow_interfaces_list_length = 1;
    char prefix[] = "zTrab#12";
    p.parent.thread_name_prefix = prefix;
    QOLV_Transport_Plugin *plugin = QOLV_Transport_UDPv4_newI(&p, nullptr, nullptr, nullptr);
    ASSERT_NE(plugin, nullptr);
    // Had the plug-in kept the caller's pointers, its property would now read "Xth0" and
    // "XTrab#12".
    name[0] = 'X';
    prefix[0] = 'X';
    const auto *copy = reinterpret_cast<const QOLV_Transport_UDP_Property_t *>(plugin->property);
    EXPECT_STREQ(copy->parent.allow_interfaces_list[0], "eth0");
    EXPECT_STREQ(copy->parent.thread_name_prefix, "zTrab#12");
    EXPECT_STREQ(plugin->get_class_name_cEA(plugin), "udpv4");
    EXPECT_EQ(copy->parent.message_size_max, 65507);
    // This plug-in was made directly, outside any configurator fixture, so the test deletes it
    // itself.
    plugin->delete_cEA(plugin, nullptr);

    // The compiler accepts a UDPv6 property here, so the refusal has to come at run time.
    QOLV_Transport_UDPv6_Property_t wrongClass = QOLV_TRANSPORT_UDPV6_PROPERTY_DEFAULT;
    EXPECT_EQ(QOLV_Transport_UDPv4_newI(&wrongClass, nullptr, nullptr, nullptr), nullptr);
    QOLV_Transport_Shmem_Property_t disabled = QOLV_TRANSPORT_SHMEM_PROPERTY_DEFAULT;
    disabled.mode = 1;
    EXPECT_EQ(QOLV_Transport_Shmem_newI(&disabled, nullptr), nullptr);

    struct {
        const char *text;
        // Four spellings are accepted: a short name, a constant's name, hexadecimal and decimal,
        // where 16777216 is 0x1000000.
        int32_t id;
    } ids[] = {
        {"udpv4", 1}, {"QOLV_TRANSPORT_CLASSID_UDPv6_510", 5}, {"0x1000001", 0x1000001}, {"16777216", 0x1000000}};
    for (const auto &c : ids) {
        // No expected id is 0, so a parse that reports success without writing the id is caught.
        int32_t id = 0;
        EXPECT_TRUE(QOLV_Transport_parse_transport_class_id(&id, c.text)) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
    }
    int32_t id = 0;
    // The beginning of a known name is not enough.
    EXPECT_FALSE(QOLV_Transport_parse_transport_class_id(&id, "udp"));
}

}  // namespace
