// Transport and discovery plug-ins named by a participant's properties,
// loaded at enable and released at disable.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "build_paths.h"
#include "layers_fixture.h"
#include "qolvcore/netio.h"
#include "qolvcore/osapi_library.h"
#include "qos/property_origin.h"
#include "test_support.h"

namespace {

using layertest::installed;
using layertest::Layers;
using layertest::Qos;
using layertest::WarningsOn;

// Checks how plug-ins named in a participant's properties are loaded when the configurator is
// enabled and let go when it is disabled. Each test fills a Qos, builds Layers from it, calls
// enableTransports and then looks at the configurator's slots, the netio registry or the captured
// log. The builtin transport mask is set to 0 throughout, so that the listed plug-ins are the only
// transports. The create functions come from a library beside the test program, and Fixture opens
// that library a second time to read the counters it keeps.
const std::string kLibrary = qolvtest::besideThisProgram(QOLVTEST_PLUGIN_LIBRARY_DIR) + "/qolvtest_participant_plugins";

// The fixture library, held open by the test to read its counters.
class Fixture {
public:
    // The extra handle keeps the library loaded after the configurator closes its own, so the
    // counters can still be read after a disable. The reset starts every test that has a Fixture
    // from zero.
    Fixture() : library_(ZUVOsapiLibrary_open(kLibrary.c_str(), 2)) {
        EXPECT_NE(library_, nullptr);
        call<void>("qolvtest_reset");
    }
    ~Fixture() { (void)ZUVOsapiLibrary_close(library_); }
    // The name must be that of an exported function without arguments that returns R; the cast
    // checks neither.
    template <class R>
    R call(const char *name) {
        auto fn = reinterpret_cast<R (*)()>(ZUVOsapiLibrary_getSymbolAddress(library_, name));
        return fn();
    }
    void *symbol(const char *name) { return ZUVOsapiLibrary_getSymbolAddress(library_, name); }

private:
    ZUVOsapiLibrary *library_;
};

// Nine prefixes, extra0 to extra8, meet a limit of eight. Enable still succeeds: it logs the
// excess, installs the first eight and leaves out the ninth.
TEST(TransportPlugins, InstancesOfBuiltinKindsAndTheLimitOfEight) {
    Qos qos;
    qos.value.transport_builtin.mask = 0;
    std::string list;
    for (int i = 0; i < 9; ++i) {
        // The UDPv4 part selects a builtin kind, so these entries need neither a library nor a
        // create function.
        const std::string prefix = "dds.transport.UDPv4.extra" + std::to_string(i);
        list += (i > 0 ? "," : "") + prefix;
        qos.property((prefix + ".send_socket_buffer_size").c_str(), "4096");
    }
    qos.property("dds.transport.load_plugins", list.c_str());
    // In place before enable, so that messages of warning level reach the capture.
    WarningsOn warnings;
    qolvtest::LogCapture log;
    Layers layers(qos.value);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("More transport plugins specified than allowed"));
    EXPECT_EQ(installed(layers), 8);
    EXPECT_NE(ZUVNetioConfigurator_getTransportPluginFromAlias(layers.configurator.netio_configurator, nullptr,
                                                               "UDPv4.extra7", nullptr),
              nullptr)
        << "registered under the part of the prefix after \"dds.transport.\"";
    // extra8 is the ninth entry, the one beyond the limit.
    EXPECT_EQ(ZUVNetioConfigurator_getTransportPluginFromAlias(layers.configurator.netio_configurator, nullptr,
                                                               "UDPv4.extra8", nullptr),
              nullptr);
    // Slots follow the order of the list, so slot 3 holds extra3. The cast is valid because every
    // entry here is a UDPv4 instance.
    const auto *udp =
        reinterpret_cast<const QOLV_Transport_UDP_Property_t *>(layers.configurator.custom_plugins[3]->property);
    EXPECT_EQ(udp->send_socket_buffer_size, 4096) << "configured by the properties under its prefix";
    // Disabled by hand so that the emptied registry and slots can be seen; the destructor then
    // finalizes a configurator that is already disabled.
    ASSERT_EQ(DDS_DomainParticipantConfigurator_disable(&layers.configurator, layers.worker), DDS_RETCODE_OK);
    EXPECT_EQ(installed(layers), 0);
    EXPECT_EQ(layers.configurator.custom_plugins[0], nullptr);
}

// A refused entry does not fail the enable and still uses up its slot: slot 0 stays null and the
// UDPv6 instance lands in slot 1.
TEST(TransportPlugins, BuiltinInstanceIsRefusedAndTheListGoesOn) {
    Qos qos;
    qos.value.transport_builtin.mask = 0;
    // The blank after the comma is deliberate input: the second prefix has to be recognized in
    // spite of it.
    qos.property("dds.transport.load_plugins", "dds.transport.UDPv4_WAN.builtin, dds.transport.UDPv6.mine");
    qos.property("dds.transport.UDPv6.mine.aliases", "v6a,v6b");
    qos.property("dds.transport.UDPv6.mine.network_address", "fe80::1");
    qolvtest::LogCapture log;
    Layers layers(qos.value);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("Cannot specify builtin transport instance in dds.transport.load_plugins"));
    EXPECT_EQ(layers.configurator.custom_plugins[0], nullptr);
    ASSERT_NE(layers.configurator.custom_plugins[1], nullptr);
    EXPECT_EQ(layers.configurator.custom_plugins[1]->property->classid, 2);
    char aliases[ZUV_NETIO_ALIAS_LIST_SIZE];
    uint8_t address[16];
    ZUVNetioTransportHandle handle = ZUV_NETIO_TRANSPORT_HANDLE_NIL;
    // Asks the registry and not the plug-in, which shows that the aliases and the address were
    // passed on at registration.
    ASSERT_TRUE(ZUVNetioConfigurator_queryTransportPlugin(layers.configurator.netio_configurator, aliases, address,
                                                          &handle, layers.configurator.custom_plugins[1], nullptr));
    // The given aliases replace the one otherwise taken from the prefix, which would be
    // UDPv6.mine.
    EXPECT_STREQ(aliases, "v6a,v6b");
    // The address fe80::1 begins with the byte 0xfe, so the first byte shows that the text was
    // parsed and stored in network order.
    EXPECT_EQ(address[0], 0xfe);
}

// The counters run on through both blocks: one transport created after the first, two after the
// second, and still two after the refused enable. The Fixture comes first so that it outlives
// every Layers here.
TEST(TransportPlugins, CustomPluginsFromALibraryOrAnApiPointer) {
    Fixture fixture;
    {
        Qos qos;
        qos.value.transport_builtin.mask = 0;
        qos.property("dds.transport.load_plugins", "dds.transport.mine");
        qos.property("dds.transport.mine.library", kLibrary.c_str());
        qos.property("dds.transport.mine.create_function", "qolvtest_transport_create");
        Layers layers(qos.value);
        ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
        EXPECT_EQ(fixture.call<int>("qolvtest_transports_created"), 1);
        EXPECT_NE(layers.configurator.custom_libraries[0], nullptr);
        EXPECT_EQ(fixture.call<int>("qolvtest_participant_ptr_propagated"), 0)
            << "the participant's address is not announced to peers";
        // The create function gets the prefix with its closing dot, ready for a property name to
        // be appended.
        EXPECT_STREQ(fixture.call<const char *>("qolvtest_last_prefix"), "dds.transport.mine.");
        EXPECT_NE(ZUVNetioConfigurator_getTransportPluginFromAlias(layers.configurator.netio_configurator, nullptr,
                                                                   "mine", nullptr),
                  nullptr);
        ASSERT_EQ(DDS_DomainParticipantConfigurator_disable(&layers.configurator, layers.worker), DDS_RETCODE_OK);
        EXPECT_EQ(fixture.call<int>("qolvtest_transports_deleted"), 1);
        // The configurator has dropped its handle by now; the counter above was still readable
        // through the Fixture's.
        EXPECT_EQ(layers.configurator.custom_libraries[0], nullptr);
    }
    {
        // With a pointer no library is opened, even a bad one.
        char pointer[32];
        // On a 64-bit platform that prints 0x and up to 16 digits, this takes 18 characters and
        // the terminator, well within 32.
        std::snprintf(pointer, sizeof pointer, "%p", fixture.symbol("qolvtest_transport_create"));
        Qos qos;
        qos.value.transport_builtin.mask = 0;
        qos.property("dds.transport.load_plugins", "dds.transport.mine");
        qos.property("dds.transport.mine.create_function_ptr", pointer);
        qos.property("dds.transport.mine.library", "no_such_library");
        Layers layers(qos.value);
        ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
        EXPECT_EQ(layers.configurator.custom_libraries[0], nullptr);
        EXPECT_EQ(fixture.call<int>("qolvtest_transports_created"), 2);

        // The same pointer loaded from a configuration document is not
        // used: the library named beside it is then required.
        DDS_PropertyQosPolicy_mark_configured_policyI(&qos.value.property);
        qolvtest::LogCapture log;
        // Same QoS as above, so only the recorded origin of the pointer differs. The bad library
        // name, which did not matter before, now makes the enable fail.
        Layers loaded(qos.value);
        EXPECT_EQ(loaded.enableTransports(), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("failed to load library"));
        EXPECT_EQ(fixture.call<int>("qolvtest_transports_created"), 2);
        // The mark is not held in the Qos, as this call takes no argument, so it has to be cleared
        // here or it would reach later tests.
        DDS_PropertyQosPolicy_clear_configured_propertiesI();
    }
}

// Each case gets one step further than the one before: no properties, an unreadable pointer, a
// library that does not open, no function name, a name the library lacks, and a function that
// refuses. Every failure must log its own cause as well as the general message about custom
// transports.
TEST(TransportPlugins, FailuresOfCustomEntries) {
    struct Case {
        std::vector<std::pair<const char *, const char *>> properties;
        const char *logged;
    } cases[] = {
        {{}, "Check that your transport plugin prefix begins with \"dds.transport.\""},
        {{{"dds.transport.mine.create_function_ptr", "not a pointer"}},
         "transport plugin create function pointer from property"},
        {{{"dds.transport.mine.library", "no_such_library"}}, "failed to load library"},
        {{{"dds.transport.mine.library", kLibrary.c_str()}}, "transport plugin create function from property"},
        {{{"dds.transport.mine.library", kLibrary.c_str()}, {"dds.transport.mine.create_function", "missing"}},
         "pointer to transport plugin create function"},
        {{{"dds.transport.mine.library", kLibrary.c_str()},
          {"dds.transport.mine.create_function", "qolvtest_transport_refuse"}},
         "custom transport plugin"},
    };
    // A new Qos and Layers for each case, so that one failure cannot affect the next.
    for (const Case &c : cases) {
        Qos qos;
        qos.value.transport_builtin.mask = 0;
        qos.property("dds.transport.load_plugins", "dds.transport.mine");
        for (const auto &p : c.properties) qos.property(p.first, p.second);
        qolvtest::LogCapture log;
        Layers layers(qos.value);
        EXPECT_NE(layers.enableTransports(), DDS_RETCODE_OK) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        EXPECT_TRUE(log.contains("custom transports")) << c.logged;
        // Matters most for the last two cases, where the library had to be opened before the
        // function could be looked up or called.
        EXPECT_EQ(layers.configurator.custom_libraries[0], nullptr) << "a failed enable closes what it opened";
    }
}

// Endpoint plug-ins register with the participant's discovery, so presentation and discovery are
// built before the enable, which the transport tests do not need.
TEST(DiscoveryPlugins, LoadedRegisteredAndDeletedOnce) {
    Fixture fixture;
    Qos qos;
    qos.value.transport_builtin.mask = 0;
    qos.property("dds.discovery.endpoint.load_plugins", "dds.discovery.endpoint.mine");
    qos.property("dds.discovery.endpoint.mine.library", kLibrary.c_str());
    qos.property("dds.discovery.endpoint.mine.create_function", "qolvtest_endpoint_discovery_create");
    Layers layers(qos.value);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.buildDiscovery(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    EXPECT_EQ(QOLV_Discovery_Support_get_num_registered_endpoint_plugins(layers.participant()), 1);
    EXPECT_NE(layers.configurator.endpoint_plugins[0], nullptr);
    ASSERT_EQ(DDS_DomainParticipantConfigurator_disable(&layers.configurator, layers.worker), DDS_RETCODE_OK);
    EXPECT_EQ(fixture.call<int>("qolvtest_discovery_deleted"), 1);
    // Disable has already deleted the plug-in, so this second cleanup must find nothing left; a
    // count of 2 would mean a double delete.
    DDS_DomainParticipantConfigurator_cleanup_discovery_plugins(&layers.configurator);
    EXPECT_EQ(fixture.call<int>("qolvtest_discovery_deleted"), 1) << "deleted once";

    // Without discovery properties the lists are not read.
    ASSERT_EQ(layers.enableTransports(DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    // The same configurator was enabled again after its disable, and its slot stays empty because
    // the discovery list passed was null.
    EXPECT_EQ(layers.configurator.endpoint_plugins[0], nullptr);

    qolvtest::LogCapture log;
    Qos missing;
    missing.value.transport_builtin.mask = 0;
    missing.property("dds.discovery.participant.load_plugins", "dds.discovery.participant.mine");
    // Neither presentation nor discovery is built here: the load already fails on the missing
    // library property, which the log gives by its full name.
    Layers refused(missing.value);
    EXPECT_EQ(refused.enableTransports(), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("dds.discovery.participant.mine.library"));
    EXPECT_TRUE(log.contains("load participant-discovery plugins"));
}

}  // namespace
