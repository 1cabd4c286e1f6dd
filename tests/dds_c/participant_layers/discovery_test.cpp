// The discovery layer: the plug-ins chosen by the QoS, initial and added
// peers turned into announcement destinations, shutdown, and two layered
// participants of one domain finding each other.
#include <gtest/gtest.h>

#include <vector>

#include "dds_c/dds_c_sequence_util.h"
#include "layers_fixture.h"
#include "qolvcore/pres_participant.h"
#include "test_support.h"

namespace {

using layertest::Layers;
using layertest::Qos;
using layertest::WarningsOn;

// The tests build a participant's layers up to discovery on working transports, add peers, and
// read back the announcement destinations that the peers were turned into. Expected ports are
// computed from the well-known port settings, the domain number passed to Layers and the
// participant index. Most of the tests stop before enabling discovery, since peers can be added
// and removed without it. The last one enables three participants and reads their lists of
// remotes. The tests use different domain numbers, which keeps their ports apart.
void setPeers(Qos &qos, std::initializer_list<const char *> peers) {
    std::vector<const char *> list(peers);
    ASSERT_TRUE(DDS_StringSeq_from_string_array(&qos.value.discovery.initial_peers, list.data(),
                                                static_cast<DDS_Long>(list.size())));
}

// The layers up to discovery, with the transports enabled.
void build(Layers &l) {
    // The order is fixed: the WAN transport takes its GUID prefix from the presentation layer, and
    // discovery builds on the other two. An ASSERT that fails here leaves only this helper, not
    // the test.
    ASSERT_EQ(l.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(l.enableTransports(), DDS_RETCODE_OK);
    ASSERT_EQ(l.buildDiscovery(), DDS_RETCODE_OK);
}

std::vector<PRESLocator> destinations(Layers &l) {
    DISCSimpleParticipantDiscoveryBasePlugin *base = DDS_DomainParticipantDiscovery_get_base_spdp_plugin(&l.discovery);
    // Room for 256 entries, then cut to the number written; the largest result expected in these
    // tests is 120.
    std::vector<PRESLocator> out(256);
    out.resize(static_cast<size_t>(
        DISCSimpleParticipantDiscoveryBasePlugin_getDestinations(base, out.data(), static_cast<int32_t>(out.size()))));
    return out;
}

// With the RTPS defaults (base 7400, domain gain 250, offset 10, participant gain 2), domain 61
// and index 1 give 7400 + 15250 + 10 + 2 = 22662; each further index adds 2.
uint32_t metatrafficUnicastPort(const DDS_RtpsWellKnownPorts_t &p, DDS_Long domain, DDS_Long index) {
    return static_cast<uint32_t>(p.port_base + domain * p.domain_id_gain + p.builtin_unicast_port_offset +
                                 index * p.participant_id_gain);
}

// Returns 0 when the peer was handled, even if that produced no destination, and nonzero when it
// was refused. The count may be left null.
int addPeer(Layers &l, const char *peer, DDS_Long *count = nullptr) {
    return DDS_DomainParticipantDiscovery_add_peer(&l.discovery, count, peer,
                                                   &l.qos.wire_protocol.rtps_well_known_ports, l.presentation.core,
                                                   l.configurator.netio_configurator, DDS_BOOLEAN_FALSE, l.worker);
}

TEST(Discovery, BuiltinPluginMaskChoosesThePlugins) {
    struct Case {
        DDS_DiscoveryConfigBuiltinPluginKindMask mask;
        bool spdp, spdp2, sedp;
    } cases[] = {
        {DDS_DISCOVERYCONFIG_BUILTIN_SDP, true, false, true},
        {DDS_DISCOVERYCONFIG_BUILTIN_DPSE, true, false, false},
        {DDS_DISCOVERYCONFIG_BUILTIN_SDP2, false, true, true},
        {DDS_DISCOVERYCONFIG_BUILTIN_SPDP | DDS_DISCOVERYCONFIG_BUILTIN_SPDP2, true, true, false},
        {DDS_DISCOVERYCONFIG_BUILTIN_EDS, true, false, true},
        {DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_NONE, false, false, false},
    };
    for (const Case &c : cases) {
        Qos qos;
        qos.value.discovery_config.builtin_discovery_plugins = c.mask;
        Layers layers(qos.value, 60);
        build(layers);
        // A plug-in that was not chosen is a null pointer, so presence alone is compared. EDS
        // yields the same three answers as SDP.
        EXPECT_EQ(layers.discovery.spdp != nullptr, c.spdp) << c.mask;
        EXPECT_EQ(layers.discovery.spdp2 != nullptr, c.spdp2) << c.mask;
        EXPECT_EQ(layers.discovery.sedp != nullptr, c.sedp) << c.mask;
        // Only the row that asks for both SPDP and SPDP2 gets here.
        if (c.spdp && c.spdp2) {
            EXPECT_EQ(DISCSimpleParticipantDiscoveryPlugin2_getBasePlugin(layers.discovery.spdp2),
                      DISCSimpleParticipantDiscoveryPlugin_getBasePlugin(layers.discovery.spdp))
                << "both participant plug-ins share one announcement channel";
        }
    }
}

TEST(Discovery, PeerWithAnIndexRangeGivesOneDestinationPerIndex) {
    Qos qos;
    Layers layers(qos.value, 61);
    build(layers);
    // Starts above zero so that adding (5 + 3 = 8) can be told from overwriting (3).
    DDS_Long count = 5;
    ASSERT_EQ(addPeer(layers, "[1-3]@127.0.0.1", &count), 0);
    EXPECT_EQ(count, 8) << "the count grows by the destinations asserted";
    const auto dest = destinations(layers);
    ASSERT_EQ(dest.size(), 3u);
    for (DDS_Long i = 0; i < 3; ++i) {
        // The range is inclusive at both ends: indexes 1, 2 and 3, which with the default settings
        // are ports 22662, 22664 and 22666.
        EXPECT_EQ(dest[i].port, metatrafficUnicastPort(qos.value.wire_protocol.rtps_well_known_ports, 61, i + 1));
        EXPECT_EQ(dest[i].address[12], 127);
        EXPECT_EQ(dest[i].address[15], 1);
    }
    // A multicast peer goes to the domain's one multicast port.
    ASSERT_EQ(addPeer(layers, "239.255.0.1"), 0);
    const auto withMulticast = destinations(layers);
    ASSERT_EQ(withMulticast.size(), 4u);
    const auto &p = qos.value.wire_protocol.rtps_well_known_ports;
    // No participant index enters a multicast port, so one destination reaches every participant
    // of the domain; with the default settings it is 7400 + 15250 + 0 = 22650.
    EXPECT_EQ(withMulticast[3].port,
              static_cast<uint32_t>(p.port_base + 61 * p.domain_id_gain + p.builtin_multicast_port_offset));

    // Removing the peer takes its destinations away again.
    ASSERT_EQ(
        DDS_DomainParticipantDiscovery_remove_peer(&layers.discovery, "[2-3]@127.0.0.1", &p, layers.presentation.core,
                                                   layers.configurator.netio_configurator, layers.worker),
        0);
    // The range removed need not be the one added: taking 2 and 3 out of [1-3] leaves index 1 and
    // the multicast address, two of the four.
    EXPECT_EQ(destinations(layers).size(), 2u);

    // A second shutdown finds the layer shut down and leaves the plug-ins be.
    EXPECT_EQ(DDS_DomainParticipantDiscovery_shutdownI(&layers.discovery, layers.worker), 0);
    EXPECT_TRUE(DISCPluginManager_isShutdown(layers.discovery.manager));
    EXPECT_EQ(DDS_DomainParticipantDiscovery_shutdownI(&layers.discovery, layers.worker), 0);
}

TEST(Discovery, PeersThatCannotBeReached) {
    struct Case {
        const char *peer;
        int rc;
        size_t destinations;
        const char *logged;
    } cases[] = {
        {"nowhere.invalid", 1, 0, "nowhere.invalid"},  // a name that does not resolve, without DNS tracking
        {"udpv6://::1", 0, 0, "None of the enabled transports can send to peer udpv6://::1"},
        {"[3-1]@127.0.0.1", 1, 0, "unrecognized participant id descriptor"},
        // Beyond the last index the default ports allow, (250 / 2 - 1) - 11 / 2 = 119.
        {"[0-999]@127.0.0.1", 0, 120, "participant index limit too high: [0-999]@127.0.0.1 119"},
    };
    // A name that does not resolve and a reversed range are refused with 1. A peer that is well
    // formed but has no enabled transport returns 0 and is only reported, with no destination.
    for (const Case &c : cases) {
        Qos qos;
        Layers layers(qos.value, 62);
        build(layers);
        WarningsOn warnings;
        qolvtest::LogCapture log;
        EXPECT_EQ(addPeer(layers, c.peer), c.rc) << c.peer;
        // A range that is too long is cut, not refused: indexes 0 to 119 give 120 destinations.
        EXPECT_EQ(destinations(layers).size(), c.destinations) << c.peer;
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << c.peer;
        }
    }
}

TEST(Discovery, EnableAssertsTheInitialPeersAndSkipsUnresolvedNames) {
    Qos qos;
    // The name that fails comes first, so the destinations found below also show that it did not
    // stop the peers after it.
    setPeers(qos, {"nowhere.invalid", "[1-3]@127.0.0.1"});
    Layers layers(qos.value, 63);
    build(layers);
    WarningsOn warnings;
    qolvtest::LogCapture log;
    // Enable succeeds in spite of the unresolved name, whereas adding that same name alone returns
    // 1 in the test above.
    ASSERT_EQ(
        DDS_DomainParticipantDiscovery_enableI(&layers.discovery, DDS_BOOLEAN_TRUE, &qos.value.discovery.initial_peers,
                                               &qos.value.wire_protocol.rtps_well_known_ports, layers.presentation.core,
                                               layers.configurator.netio_configurator, layers.worker),
        0);
    EXPECT_TRUE(log.contains("None of the enabled transports can send to peer nowhere.invalid"));
    const auto dest = destinations(layers);
    ASSERT_EQ(dest.size(), 4u) << "three peer destinations and the default domain's announcement address";
    // This is the multicast port of domain 0, 7400 + 0 * 250 + 0, although the participant is in
    // domain 63, whose own would be 7400 + 15750 = 23150.
    EXPECT_EQ(dest[3].port, 7400u);
    EXPECT_EQ(dest[3].address[12], 239);
    EXPECT_TRUE(DISCSimpleEndpointDiscoveryPlugin_isEnabled(layers.discovery.sedp));

    // With the DNS tracker running, a name that does not resolve yet is kept.
    const DDS_Duration_t period{10, 0};
    // Has to come before the peer is added: the same name is refused when no tracker is running.
    ASSERT_EQ(DDS_DomainParticipantDiscovery_setDnsTrackerPeriod(&layers.discovery, &period, layers.worker), 0);
    DDS_Duration_t read{};
    ASSERT_EQ(DDS_DomainParticipantDiscovery_getDnsTrackerPeriod(&layers.discovery, &read, layers.worker), 0);
    EXPECT_EQ(read.sec, 10);
    EXPECT_EQ(addPeer(layers, "nowhere.invalid"), 0);
    // The unresolved name already takes a place among the destinations, 4 + 1 = 5.
    EXPECT_EQ(destinations(layers).size(), 5u);
}

TEST(Discovery, WanPeersIgnoreTheParticipantIndex) {
    Qos qos;
    qos.value.transport_builtin.mask = DDS_TRANSPORTBUILTIN_UDPv4 | DDS_TRANSPORTBUILTIN_UDPv4_WAN;
    Layers layers(qos.value, 64);
    build(layers);
    WarningsOn warnings;
    qolvtest::LogCapture log;
    // The range is accepted with a warning but has no effect: one destination instead of three.
    ASSERT_EQ(addPeer(layers, "[1-3]@builtin.udpv4_wan://10.1.2.3"), 0);
    EXPECT_TRUE(log.contains("has non-default participant ID (min: 1, max: 3)"));
    const auto dest = destinations(layers);
    ASSERT_EQ(dest.size(), 1u);
    EXPECT_EQ(dest[0].kind, QOLV_TRANSPORT_CLASSID_UDPv4_WAN);
    // The port is the one for index 0, whatever the range says; with the default settings that is
    // 7400 + 16000 + 10 + 0 = 23410.
    EXPECT_EQ(dest[0].port, metatrafficUnicastPort(qos.value.wire_protocol.rtps_well_known_ports, 64, 0));
}

TEST(Discovery, BuiltinReaderQueriesWithoutTheReaders) {
    Qos qos;
    // Participant discovery only: no endpoint discovery answers for the
    // publication and subscription readers.
    qos.value.discovery_config.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_SPDP;
    Layers layers(qos.value, 65);
    build(layers);
    struct Case {
        DDS_UnsignedLong oid;
        const char *logged;
    } cases[] = {
        {DDS_DISCOVERY_CONFIG_READER_OID, "SPDP2 must be enabled to get config reader"},
        {0x12345678u, "invalid reader (OID: 0x12345678)"},
        {DDS_DISCOVERY_PUBLICATION_READER_OID, "built-in reader: (OID: 0x000003C7)"},
    };
    // The rows fail for different reasons: a reader that belongs to a plug-in not enabled here, an
    // id that stands for no reader, and a known reader with no endpoint discovery to answer for
    // it.
    for (const Case &c : cases) {
        qolvtest::LogCapture log;
        DDS_DataReaderProtocolStatus status = DDS_DataReaderProtocolStatus_INITIALIZER;
        EXPECT_FALSE(DDS_DomainParticipantDiscovery_get_builtin_reader_protocol_statusI(
            &layers.discovery, &status, DDS_BOOLEAN_FALSE, c.oid, layers.worker));
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
    DDS_DataReaderCacheStatus status = DDS_DataReaderCacheStatus_INITIALIZER;
    EXPECT_FALSE(DDS_DomainParticipantDiscovery_get_builtin_reader_cache_statusI(&layers.discovery, &status,
                                                                                 DDS_BOOLEAN_TRUE, layers.worker));

    // The announcement reader's listener is kept; unknown ids take none.
    int listener = 0;
    EXPECT_NE(DDS_DomainParticipantDiscovery_setBuiltinDiscReaderListener(
                  &layers.discovery, &listener, DDS_DISCOVERY_PARTICIPANT_BUILTIN_READER_OID, layers.worker),
              0);
    // Set through the constant but read back by number, so both must lead to the same reader.
    EXPECT_EQ(DDS_DomainParticipantDiscovery_getBuiltinDiscReaderListener(&layers.discovery, 0xff0101c7u), &listener);
    // The result is the other way round from addPeer: here 0 means that the listener was not
    // taken, and nonzero that it was.
    EXPECT_EQ(
        DDS_DomainParticipantDiscovery_setBuiltinDiscReaderListener(&layers.discovery, &listener, 0x42u, layers.worker),
        0);
    EXPECT_EQ(DDS_DomainParticipantDiscovery_getBuiltinDiscReaderListener(&layers.discovery, 0x42u), nullptr);
}

TEST(Discovery, SetQosRefusesTheImmutableDiscoveryFields) {
    Qos current;
    Layers layers(current.value, 66);
    build(layers);
    Qos changed;
    // The third argument is the discovery policy in force, against which the new QoS is compared;
    // equal values pass.
    EXPECT_EQ(DDS_DomainParticipantDiscovery_set_qosI(&layers.discovery, &changed.value, &current.value.discovery),
              DDS_RETCODE_OK);
    changed.value.discovery.enable_endpoint_discovery = !current.value.discovery.enable_endpoint_discovery;
    EXPECT_EQ(DDS_DomainParticipantDiscovery_set_qosI(&layers.discovery, &changed.value, &current.value.discovery),
              DDS_RETCODE_IMMUTABLE_POLICY);
    // A fresh QoS, because changed still carries the flipped endpoint discovery flag and would be
    // refused for that.
    Qos otherAddresses;
    const char *address[] = {"239.255.0.9"};
    ASSERT_TRUE(
        DDS_StringSeq_from_string_array(&otherAddresses.value.discovery.multicast_receive_addresses, address, 1));
    EXPECT_EQ(
        DDS_DomainParticipantDiscovery_set_qosI(&layers.discovery, &otherAddresses.value, &current.value.discovery),
        DDS_RETCODE_IMMUTABLE_POLICY);

    Qos read;
    // Cleared first, so that the match below can only come from get_qosI writing the field.
    read.value.discovery_config.builtin_discovery_plugins = 0;
    DDS_DomainParticipantDiscovery_get_qosI(&layers.discovery, &read.value);
    EXPECT_EQ(read.value.discovery_config.builtin_discovery_plugins,
              current.value.discovery_config.builtin_discovery_plugins);
}

// Walks the participant's remotes with a cursor that begin opens and end has to close; the loop
// has no early exit, so end is reached. The infos are collected by value and can be compared after
// the cursor is gone.
std::vector<PRESRemoteParticipantInfo> remotes(Layers &l) {
    std::vector<PRESRemoteParticipantInfo> out;
    void *cursor = nullptr;
    EXPECT_TRUE(PRESParticipant_beginGetRemoteParticipants(l.presentation.core, &cursor, l.worker));
    PRESRemoteParticipantInfo info{};
    while (PRESParticipant_getNextRemoteParticipant(l.presentation.core, cursor, &info)) {
        out.push_back(info);
    }
    PRESParticipant_endGetRemoteParticipants(l.presentation.core, cursor);
    return out;
}

TEST(Discovery, EnabledParticipantsOfOneDomainDiscoverEachOther) {
    Qos qos;
    Layers a(qos.value, 67);
    Layers b(qos.value, 67);
    Layers elsewhere(qos.value, 68);
    DDS_StringSeq noPeers;
    DDS_StringSeq_initialize(&noPeers);
    // Each participant is fully enabled before the next one is built, so the first announces
    // itself while the second does not exist yet; they must still find each other.
    for (Layers *l : {&a, &b, &elsewhere}) {
        build(*l);
        // Participants of one domain on one host need different indexes, or their unicast ports
        // would clash: in domain 67 with the default settings, index 0 has port 24160 and index 1
        // has 24162.
        ASSERT_EQ(l->reserveIndex(), 0);
        ASSERT_EQ(DDS_DomainParticipantPresentation_enable(&l->presentation, &qos.value, nullptr, l->worker), 0);
        // The peer list is empty, so they have to find each other without any configured peer.
        ASSERT_EQ(DDS_DomainParticipantDiscovery_enableI(
                      &l->discovery, DDS_BOOLEAN_FALSE, &noPeers, &qos.value.wire_protocol.rtps_well_known_ports,
                      l->presentation.core, l->configurator.netio_configurator, l->worker),
                  0);
    }
    // Nothing waits between enabling and this read, so the test counts on discovery being complete
    // once the last enableI has returned.
    const auto seenByA = remotes(a);
    ASSERT_EQ(seenByA.size(), 1u);
    EXPECT_EQ(seenByA[0].guid.hostId, b.guid.hostId);
    EXPECT_EQ(seenByA[0].state, 1) << "both run endpoint discovery";
    ASSERT_EQ(remotes(b).size(), 1u);
    EXPECT_EQ(remotes(b)[0].guid.hostId, a.guid.hostId);
    // Domain 68 uses other ports, for multicast 24400 against 24150 with the default settings, so
    // its participant hears neither of the two.
    EXPECT_TRUE(remotes(elsewhere).empty());

    // Only the discovery layer of b is shut down, while its other layers stay up; that alone must
    // make a drop it, again without a wait.
    ASSERT_EQ(DDS_DomainParticipantDiscovery_shutdownI(&b.discovery, b.worker), 0);
    EXPECT_TRUE(remotes(a).empty()) << "a participant whose discovery shuts down leaves";
}

}  // namespace
