// The configurator layer: built-in transports and their properties, enable
// and disable, its QoS, and the locator queries of discovery.
#include <gtest/gtest.h>

#include "layers_fixture.h"
#include "qolvcore/netio.h"
#include "test_support.h"

namespace {

using layertest::installed;
using layertest::Layers;
using layertest::Qos;
using layertest::WarningsOn;

// The tests build a configurator inside Layers from an edited QoS, enable its transports, and look
// at which plug-ins are installed and with what properties. Properties reach a transport in two
// ways, through the QoS or through the setter, and both count only up to enable, which creates the
// plug-ins from them. Disable removes the plug-ins again, after which enable may be called anew.
// The rest checks which QoS changes are refused and how discovery asks about locator strings.
TEST(Configurator, BuiltinMaskDecidesWhatIsInstalled) {
    struct Case {
        DDS_TransportBuiltinKindMask mask;
        DDS_ReturnCode_t rc;
        int32_t plugins;
        const char *logged;
    } cases[] = {
        {0, DDS_RETCODE_OK, 0, nullptr},
        {DDS_TRANSPORTBUILTIN_INTRA, DDS_RETCODE_ERROR, 0, "*. Failed to create builtin transports."},
        {DDS_TRANSPORTBUILTIN_UDPv4 | DDS_TRANSPORTBUILTIN_SHMEM, DDS_RETCODE_OK, 2, nullptr},
        {DDS_TRANSPORTBUILTIN_UDPv6 | DDS_TRANSPORTBUILTIN_UDPv4_WAN, DDS_RETCODE_OK, 2, nullptr},
    };
    // Every row gets new layers, so the plug-in count starts from zero. An empty mask is valid and
    // installs nothing, while a mask with only the INTRA bit is an error.
    for (const Case &c : cases) {
        Qos qos;
        qos.value.transport_builtin.mask = c.mask;
        qolvtest::LogCapture log;
        Layers layers(qos.value);
        ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);  // the WAN transport takes its GUID prefix
        EXPECT_EQ(layers.enableTransports(), c.rc) << c.mask;
        EXPECT_EQ(installed(layers), c.plugins) << c.mask;
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << c.mask;
            EXPECT_EQ(layers.configurator.state, 0) << "a failed enable disables the layer";
        }
    }
}

TEST(Configurator, ReceiveBufferMustHoldTheLargestUdpMessage) {
    // 65507 is the largest payload of a UDP datagram over IPv4: 65535 less 20 bytes of IP header
    // and 8 of UDP header. One byte less is refused, and the automatic size is accepted.
    for (DDS_Long size : {65506, DDS_LENGTH_AUTO, 65507}) {
        Qos qos;
        qos.value.receiver_pool.buffer_size = size;
        qolvtest::LogCapture log;
        Layers layers(qos.value);
        const DDS_ReturnCode_t rc = layers.enableTransports();
        if (size == 65506) {
            EXPECT_EQ(rc, DDS_RETCODE_INCONSISTENT_POLICY);
            // The message names the transport's property and not the receiver pool, because the
            // two are checked against each other.
            EXPECT_TRUE(log.contains("builtin_udpv4_transport_property.parent.message_size_max"));
            EXPECT_EQ(installed(layers), 0) << "the shared memory installed first is removed again";
        } else {
            EXPECT_EQ(rc, DDS_RETCODE_OK) << size;
        }
    }
}

TEST(Configurator, TransportPropertiesReachTheBuiltinTransports) {
    Qos qos;
    qos.property("dds.transport.UDPv4.builtin.send_socket_buffer_size", "8192");
    qos.property("dds.transport.udpv4.builtin.parent.message_size_max", "9000");
    Layers layers(qos.value);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    // Under the default mask, class 1 finds the UDPv4 plug-in; the other one installed is shared
    // memory.
    QOLV_Transport_Plugin *udp =
        ZUVNetioConfigurator_getTransportPluginByClass(layers.configurator.netio_configurator, 1);
    ASSERT_NE(udp, nullptr);
    // The plug-in points to the property part common to all transports. The cast to the UDP record
    // is valid only because the lookup returned a UDP plug-in.
    const auto *record = reinterpret_cast<const QOLV_Transport_UDP_Property_t *>(udp->property);
    EXPECT_EQ(record->send_socket_buffer_size, 8192);
    EXPECT_EQ(record->parent.message_size_max, 9000) << "prefixes match without regard to case";
    EXPECT_STREQ(record->parent.thread_name_prefix, "zTrab#12");
    EXPECT_EQ(layers.enableTransports(), DDS_RETCODE_OK) << "enabling twice changes nothing";
    EXPECT_EQ(installed(layers), 2);

    // A misspelt key refuses the transport under the default validation.
    Qos bad;
    // The spelling "bufer" is needed: with the correct key the transport would be installed and
    // the refusal below would not happen.
    bad.property("dds.transport.UDPv4.builtin.send_socket_bufer_size", "8192");
    qolvtest::LogCapture log;
    Layers refused(bad.value);
    EXPECT_NE(refused.enableTransports(), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("udpv4 transport properties."));
}

TEST(Configurator, CompatibleLocatorKinds) {
    struct Case {
        const char *version;
        const char *override_;
        int32_t shmemClass;
        int32_t udpv6Class;
    } cases[] = {{nullptr, nullptr, 0x1000000, 2},
                 {"5.1.0.0", nullptr, 2, 5},
                 {"5.1.0.0", "false", 0x1000000, 2},
                 {nullptr, "true", 2, 5}};
    for (const Case &c : cases) {
        Qos qos;
        qos.value.transport_builtin.mask = DDS_TRANSPORTBUILTIN_SHMEM | DDS_TRANSPORTBUILTIN_UDPv6;
        // A null entry leaves the property out altogether, which is a different case from setting
        // it to "false".
        if (c.version != nullptr) qos.property("dds.transport.minimum_compatibility_version", c.version);
        if (c.override_ != nullptr) qos.property("dds.transport.use_510_compatible_locator_kinds", c.override_);
        Layers layers(qos.value);
        ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
        EXPECT_EQ(layers.configurator.shmem_property.parent.classid, c.shmemClass);
        EXPECT_EQ(layers.configurator.udpv6_property.parent.classid, c.udpv6Class);
        // Looks the plug-in up by the id, which shows that it was registered under that class and
        // that the id is not merely stored in the property.
        EXPECT_NE(ZUVNetioConfigurator_getTransportPluginByClass(layers.configurator.netio_configurator, c.udpv6Class),
                  nullptr);
    }

    Qos odd;
    odd.property("dds.transport.use_511_compatible_locator_kinds", "true");
    odd.property("dds.transport.my_510_thing", "1");
    qolvtest::LogCapture log;
    Layers layers(odd.value);
    EXPECT_EQ(layers.enableTransports(), DDS_RETCODE_OK) << "an unexpected name is only reported";
    // The odd name is reported but does not stop the transports, unlike the misspelt UDPv4 key
    // above, which fails the enable.
    EXPECT_TRUE(log.contains("dds.transport.my_510_thing"));
}

TEST(Configurator, BuiltinPropertiesAreSetBeforeEnableOnly) {
    Qos qos;
    Layers layers(qos.value);
    QOLV_Transport_UDPv4_Property_t udp = QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT;
    // Reads the whole record before one field is changed, so that writing it back leaves the other
    // settings as they were.
    ASSERT_EQ(DDS_DomainParticipantConfigurator_get_builtin_transport_property(&layers.configurator,
                                                                               DDS_TRANSPORTBUILTIN_UDPv4, &udp.parent),
              DDS_RETCODE_OK);
    udp.send_socket_buffer_size = 1234;
    ASSERT_EQ(DDS_DomainParticipantConfigurator_set_builtin_transport_property(&layers.configurator,
                                                                               DDS_TRANSPORTBUILTIN_UDPv4, &udp.parent),
              DDS_RETCODE_OK);
    EXPECT_EQ(layers.configurator.udpv4_property.send_socket_buffer_size, 1234);

    qolvtest::LogCapture log;
    // The setter takes every transport's record through its common parent, so a UDPv6 record
    // compiles where a UDPv4 one is wanted; the mismatch has to be caught at run time.
    QOLV_Transport_UDPv6_Property_t v6 = QOLV_TRANSPORT_UDPV6_PROPERTY_DEFAULT;
    EXPECT_EQ(DDS_DomainParticipantConfigurator_set_builtin_transport_property(&layers.configurator,
                                                                               DDS_TRANSPORTBUILTIN_UDPv4, &v6.parent),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("Properties for transport 'udpv4' not correctly initialized"));
    // 0x20 is not accepted as a built-in transport, which gives another code than a known
    // transport with the wrong record.
    EXPECT_EQ(DDS_DomainParticipantConfigurator_set_builtin_transport_property(&layers.configurator, 0x20, &v6.parent),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipantConfigurator_get_builtin_transport_property(&layers.configurator,
                                                                               DDS_TRANSPORTBUILTIN_UDPv4, nullptr),
              DDS_RETCODE_BAD_PARAMETER);

    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    // The refused calls in between did not disturb the stored record: the plug-in is installed
    // with the 1234 set before them.
    const QOLV_Transport_Plugin *installedUdp =
        ZUVNetioConfigurator_getTransportPluginByClass(layers.configurator.netio_configurator, 1);
    EXPECT_EQ(reinterpret_cast<const QOLV_Transport_UDP_Property_t *>(installedUdp->property)->send_socket_buffer_size,
              1234)
        << "a property set before enable is what enable installs";
    // The same call with the same record succeeded earlier; the only thing that has changed is
    // that the transports are now enabled.
    EXPECT_EQ(DDS_DomainParticipantConfigurator_set_builtin_transport_property(&layers.configurator,
                                                                               DDS_TRANSPORTBUILTIN_UDPv4, &udp.parent),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("builtin transports already registered"));
}

TEST(Configurator, ImmutableQos) {
    Qos qos;
    Layers layers(qos.value);
    Qos changed;
    EXPECT_EQ(DDS_DomainParticipantConfigurator_set_qos(&layers.configurator, &changed.value), DDS_RETCODE_OK);
    changed.value.resource_limits.remote_participant_allocation.incremental_count = -5;
    EXPECT_EQ(DDS_DomainParticipantConfigurator_set_qos(&layers.configurator, &changed.value), DDS_RETCODE_OK)
        << "every negative increment is one value";
    // The increment of -5 stays in place, but it was accepted just before, so the refusal comes
    // from the mask.
    changed.value.transport_builtin.mask = DDS_TRANSPORTBUILTIN_UDPv4;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantConfigurator_set_qos(&layers.configurator, &changed.value),
              DDS_RETCODE_IMMUTABLE_POLICY);
    EXPECT_TRUE(log.contains("transport_builtin"));

    Qos out;
    DDS_DomainParticipantConfigurator_get_qos(&layers.configurator, &out.value);
    // The refused mask must leave no trace: what is read back is the mask the layer was made with.
    EXPECT_EQ(out.value.transport_builtin.mask, qos.value.transport_builtin.mask);
    EXPECT_EQ(out.value.receiver_pool.buffer_size, qos.value.receiver_pool.buffer_size);
}

TEST(Configurator, LocatorQueriesOfDiscovery) {
    Qos qos;
    // UDPv6 is left out on purpose of the mask; the last query below depends on its plug-in not
    // being there.
    qos.value.transport_builtin.mask = DDS_TRANSPORTBUILTIN_UDPv4 | DDS_TRANSPORTBUILTIN_UDPv4_WAN;
    Layers layers(qos.value);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    const QOLV_Transport_Plugin *wan =
        ZUVNetioConfigurator_getTransportPluginByClass(layers.configurator.netio_configurator, 0x1000001);
    ASSERT_NE(wan, nullptr);
    EXPECT_EQ(wan->property->participant_guid_prefix.hostId, layers.guid.hostId)
        << "the WAN transport learns the participant's GUID prefix";
    ZUVNetioConfigurator *netio = layers.configurator.netio_configurator;
    // No TCP transport is in the mask, so this answer does not depend on the transport being
    // installed.
    EXPECT_TRUE(DDS_DomainParticipantConfigurator_isLocatorStringWithPortSuffix(netio, "tcpv4_lan://1.2.3.4", nullptr));
    EXPECT_TRUE(DDS_DomainParticipantConfigurator_isLocatorStringWithPortSuffix(netio, "udpv4_wan://1.2.3.4", nullptr));
    EXPECT_FALSE(DDS_DomainParticipantConfigurator_isLocatorStringWithPortSuffix(netio, "udpv4://1.2.3.4", nullptr));
    EXPECT_TRUE(
        DDS_DomainParticipantConfigurator_ignoreParticipantIndexForInitialPeers(netio, "udpv4_wan://1.2.3.4", nullptr));
    // An address without a scheme is treated like an ordinary peer, whose participant index
    // counts.
    EXPECT_FALSE(DDS_DomainParticipantConfigurator_ignoreParticipantIndexForInitialPeers(netio, "1.2.3.4", nullptr));
    qolvtest::LogCapture log;
    // This query does need the plug-in: for a scheme with no installed transport it answers false
    // and logs the locator.
    EXPECT_FALSE(
        DDS_DomainParticipantConfigurator_ignoreParticipantIndexForInitialPeers(netio, "udpv6://::1", nullptr));
    EXPECT_TRUE(log.contains("transport plugin for locator: udpv6://::1"));
}

TEST(Configurator, UninstallAndListeners) {
    Qos qos;
    Layers layers(qos.value);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    ZUVNetioListener listener{};
    ASSERT_EQ(DDS_DomainParticipantConfigurator_setup_transports_listener(&layers.configurator, &listener), 0);
    QOLV_Transport_Plugin *shmem =
        ZUVNetioConfigurator_getTransportPluginByClass(layers.configurator.netio_configurator, 0x1000000);
    ASSERT_NE(shmem, nullptr);
    // The addresses are equal, so the plug-in refers to the caller's struct, which has to stay in
    // place while the transport may use it.
    EXPECT_EQ(QOLV_Transport_getRegisteredListener(shmem), &listener);
    DDS_DomainParticipantConfigurator_uninstall_transport_plugin(&layers.configurator, shmem, layers.worker);
    EXPECT_EQ(installed(layers), 1);
    // The bit is cleared together with the plug-in, so the mask keeps matching what is really set
    // up.
    EXPECT_EQ(layers.configurator.builtin_setup_mask & DDS_TRANSPORTBUILTIN_SHMEM, 0);
    // Shared memory is already gone at this point, so disable has one plug-in left to remove and
    // must cope with the other's absence.
    ASSERT_EQ(DDS_DomainParticipantConfigurator_disable(&layers.configurator, layers.worker), DDS_RETCODE_OK);
    EXPECT_EQ(installed(layers), 0);
    EXPECT_EQ(layers.configurator.builtin_plugins[0], nullptr);
    // Both transports come back, including the shared memory removed by hand: enable goes by the
    // configured mask and not by what was last installed.
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK) << "enable and disable alternate";
    EXPECT_EQ(installed(layers), 2);
}

}  // namespace
