// The presentation layer: the core participant from the QoS, the
// participant index and entry ports, enable and the QoS round trip.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "layers_fixture.h"
#include "qolvcore/netio.h"
#include "test_support.h"

namespace {

using layertest::Layers;
using layertest::Qos;
using layertest::WarningsOn;

// Exercises the presentation layer on participants built by Layers: property checks when the core
// is created, QoS going in and coming back, the reservation of a participant index through its
// ports, enable, and the check before shutdown. The tests share one order of calls,
// buildPresentation, enableTransports, reserveIndex, then enable, and stop at the step they are
// about. Ports belong to a domain and tests may run side by side, so those that reserve an index
// use domain numbers of their own, 42 to 46 and 93. Expected failures are matched by return code
// and by log text.
TEST(Presentation, PropertiesReadAtCreation) {
    struct Case {
        const char *name;
        const char *value;
        bool ok;
        // Null for values that are accepted, otherwise a part of the expected message. The numeric
        // rows sit on a bound or one step past it: 16 passes and 17 fails, 60 passes and 61 fails,
        // 0 passes and -1 fails.
        const char *logged;
    } cases[] = {
        {"dds.domain_participant.max_announced_locator_list_size", "17", false, "cannot exceed 16"},
        {"dds.domain_participant.max_announced_locator_list_size", "-1", false, "is not valid"},
        {"dds.domain_participant.max_announced_locator_list_size", "16", true, nullptr},
        {"dds.domain_participant.max_announced_locator_list_size", "0", true, nullptr},
        {"dds.participant.directed_write_serialization_kind", "3", false, "has the value 3 but can only be (0, 1, 2)"},
        {"dds.participant.directed_write_serialization_kind", "2", true, nullptr},
        {"dds.domain_participant.asynchronous_publisher_thread_destruction_timeout", "61", false,
         "expected integer within [0-60] range"},
        {"dds.domain_participant.asynchronous_publisher_thread_destruction_timeout", "-1", false,
         "expected integer within [0-60] range"},
        {"dds.domain_participant.asynchronous_publisher_thread_destruction_timeout", "60", true, nullptr},
        {"dds.domain_participant.asynchronous_publisher_thread_destruction_timeout", "0", true, nullptr},
        {"dds.participant.discovery_config.log_discovery_mismatch", "perhaps", false, "expected boolean value"},
    };
    for (const Case &c : cases) {
        Qos qos;
        qos.property(c.name, c.value);
        // Starts before the build, because the properties are read and rejected while the core is
        // being created.
        qolvtest::LogCapture log;
        Layers layers(qos.value);
        const DDS_ReturnCode_t rc = layers.buildPresentation();
        EXPECT_EQ(rc == DDS_RETCODE_OK, c.ok) << c.name << "=" << c.value;
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << c.name << "=" << c.value;
            // A refused build also leaves hasPresentation false, so the destructor skips this
            // layer; whatever remained in it would not be cleaned up.
            EXPECT_EQ(layers.presentation.core, nullptr) << "nothing is left behind";
        }
    }
}

TEST(Presentation, CoreParticipantCarriesTheIdentityAndIrreversibleQos) {
    Qos qos;
    // An infinite lease is what turns locator reachability off, as the first check below reads
    // back.
    qos.value.discovery_config.locator_reachability_lease_duration = DDS_DURATION_INFINITE;
    // Moves the discovery policy away from its default, so that the comparison further down cannot
    // pass on two untouched policies.
    DDS_StringSeq_addElement(&qos.value.discovery.initial_peers, "rtps@udpv4://1.2.3.4:7410");
    Layers layers(qos.value, 3);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DomainParticipantPresentation_is_locator_reachability_disabled(&layers.presentation));
    // The default participant_id is negative, which leaves the index open.
    EXPECT_FALSE(DDS_DomainParticipantPresentation_is_participant_index_specified(&layers.presentation));
    // No property sets the size here, so this is the default; it equals the largest value the
    // property accepts.
    EXPECT_EQ(DDS_DomainParticipantPresentation_get_max_locator_list_size(&layers.presentation), 16);
    PRESGuid guid{};
    PRESParticipant_getGuid(layers.presentation.core, &guid);
    // The host id comes from the counter in Layers, so a match shows that the core took over the
    // GUID it was given.
    EXPECT_EQ(guid.hostId, layers.guid.hostId);
    EXPECT_EQ(PRESParticipant_getDomainId(layers.presentation.core), 3);

    PRESParticipantProperty property;
    PRESParticipantProperty_getDefault(&property);
    int reason = 0;
    ASSERT_TRUE(PRESParticipant_getProperty(layers.presentation.core, &reason, &property, layers.worker));
    EXPECT_STREQ(property.presentation.eventThreadParticipantId, "ab#12");
    EXPECT_EQ(property.presentation.asynchronousPublisherSampleLimit, 128);
    EXPECT_EQ(property.presentation.domainId, 3);

    Qos out;
    ASSERT_EQ(DDS_DomainParticipantPresentation_get_qos(&layers.presentation, layers.participant(), &out.value,
                                                        DDS_BOOLEAN_TRUE, layers.worker),
              0);
    EXPECT_TRUE(DDS_DiscoveryQosPolicy_equals(&out.value.discovery, &qos.value.discovery))
        << "the discovery policy comes back from the irreversible copy";
    EXPECT_EQ(out.value.wire_protocol.rtps_well_known_ports.port_base,
              qos.value.wire_protocol.rtps_well_known_ports.port_base);
    // Only the presence is checked, as the value depends on the machine.
    const DDS_Property_t *hostname =
        DDS_PropertyQosPolicyHelper_lookup_property(&out.value.property, DDS_SYS_INFO_HOSTNAME_PROPERTY);
    EXPECT_NE(hostname, nullptr) << "the property list comes back from the core";
}

// A new property is accepted after creation, while a change to the wire protocol policy is
// refused.
TEST(Presentation, SetQosKeepsTheImmutableParts) {
    Qos qos;
    Layers layers(qos.value);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    Qos changed;
    changed.property("my.own", "1");
    EXPECT_EQ(DDS_DomainParticipantPresentation_set_qos(&layers.presentation, &changed.value, layers.worker),
              DDS_RETCODE_OK);
    Qos out;
    DDS_DomainParticipantPresentation_get_qos(&layers.presentation, layers.participant(), &out.value, DDS_BOOLEAN_TRUE,
                                              layers.worker);
    EXPECT_NE(DDS_PropertyQosPolicyHelper_lookup_property(&out.value.property, "my.own"), nullptr);

    // The host id is compared with the GUID in use and not with the QoS given at creation, so
    // spelling out the current value is accepted, while one more than it is refused below.
    changed.value.wire_protocol.rtps_host_id = layers.guid.hostId;
    EXPECT_EQ(DDS_DomainParticipantPresentation_set_qos(&layers.presentation, &changed.value, layers.worker),
              DDS_RETCODE_OK)
        << "a host id equal to the GUID's is no change";
    changed.value.wire_protocol.rtps_host_id = layers.guid.hostId + 1;
    // Opened only now, so that the logged policy name can come from the refused call alone.
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantPresentation_set_qos(&layers.presentation, &changed.value, layers.worker),
              DDS_RETCODE_IMMUTABLE_POLICY);
    EXPECT_TRUE(log.contains("wire_protocol"));
}

TEST(ParticipantIndex, HighestIndexOfThePorts) {
    // The interoperable ports leave 250 ports to a domain and 2 to a participant, which gives 250
    // / 2 - 1 - 5 = 119.
    EXPECT_EQ(DDS_DomainParticipantPresentation_get_max_participant_indexI(&DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS),
              119);
    DDS_RtpsWellKnownPorts_t ports = DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS;
    ports.domain_id_gain = 1;
    ports.port_base = 60000;
    // With a domain gain of 1, the room up to port 65535 sets the limit instead: 5535 / 2 is 2767
    // in whole numbers, and less 1 and 5 that makes 2761.
    EXPECT_EQ(DDS_DomainParticipantPresentation_get_max_participant_indexI(&ports), (65535 - 60000) / 2 - 1 - 5);
    qolvtest::LogCapture log;
    // A base at the last port leaves no room for any participant, which is reported as -1 and not
    // as index 0.
    ports.port_base = 65535;
    EXPECT_EQ(DDS_DomainParticipantPresentation_get_max_participant_indexI(&ports), -1);
    EXPECT_TRUE(log.contains("rtps_well_known_ports.port_base (65535) must be less than 65535."));
}

// Participants with the same QoS in one domain find free indices by trying ports: the first gets
// 0, the second 1, and a released index can be taken again.
TEST(ParticipantIndex, AutomaticIndicesOfOneDomainDiffer) {
    Qos qos;
    // Guards the premise of the test: with 0 or more the index would be fixed and no search would
    // take place.
    ASSERT_LT(qos.value.wire_protocol.participant_id, 0);
    // A domain no other test takes ports of (tests run side by side).
    Layers a(qos.value, 93);
    Layers b(qos.value, 93);
    // The first participant goes through all steps before the second starts, so it is sure to hold
    // index 0. The ports depend on the installed transports, so the reservation follows the
    // enable.
    for (Layers *l : {&a, &b}) {
        ASSERT_EQ(l->buildPresentation(), DDS_RETCODE_OK);
        ASSERT_EQ(l->enableTransports(), DDS_RETCODE_OK);
        ASSERT_EQ(l->reserveIndex(), 0);
        EXPECT_TRUE(DDS_DomainParticipantPresentation_are_entryports_reserved(&l->presentation));
    }
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(b.index, 1);
    const DDS_RtpsWellKnownPorts_t &ports = qos.value.wire_protocol.rtps_well_known_ports;
    // The participant gain is added once, for index 1. With the interoperable values this is 7400
    // + 93 * 250 + 10 + 2 = 30662.
    const uint32_t metaUnicast =
        ports.port_base + 93 * ports.domain_id_gain + ports.builtin_unicast_port_offset + ports.participant_id_gain;
    ASSERT_GT(b.presentation.metatraffic_unicast_locators.count, 0);
    EXPECT_EQ(b.presentation.metatraffic_unicast_locators.locator[0].port, metaUnicast);
    EXPECT_TRUE(ZUVNetioEntryPort_isReserved(b.presentation.metatraffic_unicast_locators.locator[0].kind, metaUnicast));

    // Released, index 0 is free again.
    DDS_DomainParticipantPresentation_release_participant_index_entryports(&a.presentation, a.worker);
    // Released ports may take a while to become free. Without this wait the next participant could
    // still find index 0 taken and, with 1 in use, end with 2.
    EXPECT_EQ(DDS_DomainParticipantPresentation_wait_for_released_entryports(&a.presentation, nullptr, a.worker),
              DDS_RETCODE_OK);
    Layers c(qos.value, 93);
    ASSERT_EQ(c.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(c.enableTransports(), DDS_RETCODE_OK);
    ASSERT_EQ(c.reserveIndex(), 0);
    EXPECT_EQ(c.index, 0);
}

// The first participant holds index 0 of domain 42. Each case then fails for its own reason: the
// fixed index is taken, the port base leaves no index, or a gain is zero.
TEST(ParticipantIndex, IndexThatCannotBeReserved) {
    Qos qos;
    Layers first(qos.value, 42);
    ASSERT_EQ(first.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(first.enableTransports(), DDS_RETCODE_OK);
    ASSERT_EQ(first.reserveIndex(), 0);

    struct Case {
        // Applied before Layers is built, as Layers copies participant_id in its constructor.
        // Lambdas without captures convert to this plain pointer.
        void (*adjust)(DDS_DomainParticipantQos *);
        const char *logged;
    } cases[] = {
        {[](DDS_DomainParticipantQos *q) { q->wire_protocol.participant_id = 0; }, "Trying next port..."},
        {[](DDS_DomainParticipantQos *q) { q->wire_protocol.rtps_well_known_ports.port_base = 65535; },
         "No index available for participant"},
        {[](DDS_DomainParticipantQos *q) { q->wire_protocol.rtps_well_known_ports.domain_id_gain = 0; },
         "Gains of wire_protocol.rtps_well_known_ports should be higher than 0"},
    };
    for (const Case &c : cases) {
        Qos other;
        c.adjust(&other.value);
        Layers second(other.value, 42);
        // Bad port settings do not stop the build or the enable; they show only when the index is
        // reserved.
        ASSERT_EQ(second.buildPresentation(), DDS_RETCODE_OK);
        ASSERT_EQ(second.enableTransports(), DDS_RETCODE_OK);
        WarningsOn warnings;
        qolvtest::LogCapture log;
        // The result is 1 in all three cases, so only the log text tells them apart.
        EXPECT_EQ(second.reserveIndex(), 1) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
}

// With the mask at 0 the enable succeeds with nothing installed. No transport means no locator to
// derive a port from, and this gets a result of its own, DDS_RETCODE_NO_DATA, not the 1 of a
// failed reservation.
TEST(ParticipantIndex, NoTransportGivesNoLocatorAtAll) {
    Qos qos;
    qos.value.transport_builtin.mask = 0;
    Layers layers(qos.value, 43);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    EXPECT_EQ(layers.reserveIndex(), DDS_RETCODE_NO_DATA);
}

// Global because the sleep hook is a plain function pointer and cannot carry state.
std::atomic<int> gSleeps{0};
// Replaces the real sleep and returns at once. The fraction of an NTP time counts in units of
// 1/2^32 second, so 0x20000000 is one eighth of a second, or 125 ms.
void countSleep(const ZUVNtpTime *duration) {
    EXPECT_EQ(duration->frac, 0x20000000u);
    ++gSleeps;
}

TEST(ParticipantIndex, WaitForReleasedPortsGivesUpAfterItsChecks) {
    Qos qos;
    Layers layers(qos.value, 44);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.reserveIndex(), 0);
    DDS_DomainParticipantPresentation_set_sleep_functionI(countSleep);
    // Keeps the ports taken for a while after their release, so that the wait finds them busy at
    // every check. It is set back to 0 right after the release so that later ones are not delayed.
    ZUVNetioEntryPort_setReleaseLinger(1000);
    DDS_DomainParticipantPresentation_release_participant_index_meta_entryports(&layers.presentation, layers.worker);
    ZUVNetioEntryPort_setReleaseLinger(0);
    // Set to zero just before the wait, so that only its own sleeps are counted.
    gSleeps = 0;
    EXPECT_EQ(
        DDS_DomainParticipantPresentation_wait_for_released_entryports(&layers.presentation, nullptr, layers.worker),
        DDS_RETCODE_TIMEOUT);
    // 300 sleeps of 125 ms would be 37.5 seconds in real time, which the replaced sleep spares the
    // test.
    EXPECT_EQ(gSleeps, 300);
    // Takes countSleep out again; otherwise later waits in this process would go through it and
    // not sleep.
    DDS_DomainParticipantPresentation_set_sleep_functionI(nullptr);
}

// The first participant enables and its locators reach the core; the second is refused because its
// receive address is not a multicast group.
TEST(Presentation, EnableChecksTheMulticastGroupsAndHandsTheLocatorsOver) {
    Qos qos;
    qos.value.resource_limits.transport_info_list_max_length = 0;
    Layers layers(qos.value, 45);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.enableTransports(), DDS_RETCODE_OK);
    ASSERT_EQ(layers.reserveIndex(), 0);
    ASSERT_EQ(DDS_DomainParticipantPresentation_enable(&layers.presentation, &qos.value, nullptr, layers.worker), 0);
    EXPECT_TRUE(PRESParticipant_isEnabled(layers.presentation.core));
    PRESLocatorQosPolicy meta{};
    // Only the metatraffic unicast locators are asked for; null is passed for the other two lists.
    PRESParticipant_getLocators(layers.presentation.core, nullptr, &meta, nullptr);
    EXPECT_EQ(meta.count, layers.presentation.metatraffic_unicast_locators.count);

    Qos unicastGroup;
    // The sequence needs a length of 1 before element 0 can be referenced and replaced.
    DDS_StringSeq_ensure_length(&unicastGroup.value.discovery.multicast_receive_addresses, 1, 1);
    DDS_String_replace(DDS_StringSeq_get_reference(&unicastGroup.value.discovery.multicast_receive_addresses, 0),
                       "192.168.1.1");
    Layers bad(unicastGroup.value, 46);
    ASSERT_EQ(bad.buildPresentation(), DDS_RETCODE_OK);
    ASSERT_EQ(bad.enableTransports(), DDS_RETCODE_OK);
    // The bad address has not mattered up to here: the groups are checked only at enable.
    ASSERT_EQ(bad.reserveIndex(), 0);
    qolvtest::LogCapture log;
    // An IPv4 multicast address begins with 224 to 239, and this one with 192. Although the
    // message speaks of ignoring the address, the enable fails with 1.
    EXPECT_EQ(DDS_DomainParticipantPresentation_enable(&bad.presentation, &unicastGroup.value, nullptr, bad.worker), 1);
    EXPECT_TRUE(log.contains("ignoring invalid multicast group address: 192.168.1.1"));
}

TEST(Presentation, TeardownRefusedWhileTopicsRemain) {
    Qos qos;
    Layers layers(qos.value);
    ASSERT_EQ(layers.buildPresentation(), DDS_RETCODE_OK);
    // Stands in for a topic: the check needs only an entry of topic kind in the core, not a real
    // one.
    int topic = 0;
    const uint32_t id = PRESParticipant_nextObjectId(layers.presentation.core, PRES_ENTITY_KIND_TOPIC);
    ASSERT_TRUE(PRESParticipant_addEntity(layers.presentation.core, id, &topic));
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantPresentation_checkShutdownPrecondition(&layers.presentation, layers.worker),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("participant has outstanding topics"));
    // Once the entry is gone the same check passes, so a refusal leaves nothing behind. It also
    // takes the address of the local variable out of the core before teardown.
    EXPECT_TRUE(PRESParticipant_removeEntity(layers.presentation.core, id));
    EXPECT_EQ(DDS_DomainParticipantPresentation_checkShutdownPrecondition(&layers.presentation, layers.worker),
              DDS_RETCODE_OK);
}

}  // namespace
