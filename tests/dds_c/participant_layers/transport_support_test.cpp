// The application's transport API on a participant: registration and
// lookup, routes, the plug-in by alias, UDP statistics and fake addresses.
#include <gtest/gtest.h>

#include <vector>

#include "dds_c/dds_c_transport.h"
#include "layers_fixture.h"
#include "qolvcore/netio.h"
#include "qolvcore/transport.h"
#include "test_support.h"

namespace {

using layertest::installed;
using layertest::Layers;
using layertest::Qos;

// Ties the property policy to a scope, so a test that stops at a failed assertion still finalises
// it.
struct Properties {
    Properties() { DDS_PropertyQosPolicy_initialize(&policy); }
    ~Properties() { DDS_PropertyQosPolicy_finalize(&policy); }
    DDS_PropertyQosPolicy policy;
};

// Builds a DDS string sequence from a list of names. With an empty list it is a valid sequence of
// length 0, which the lookup test uses as an output to be filled.
struct Aliases {
    explicit Aliases(std::initializer_list<const char *> names) {
        DDS_StringSeq_initialize(&seq);
        std::vector<const char *> list(names);
        // An expectation rather than an assertion, since the fatal kind returns from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(DDS_StringSeq_from_string_array(&seq, list.data(), static_cast<DDS_Long>(list.size())));
    }
    ~Aliases() { DDS_StringSeq_finalize(&seq); }
    DDS_StringSeq seq;
};

// A participant whose built-in transports are not installed, so that the
// application's own are the only ones.
class TransportSupport : public ::testing::Test {
protected:
    TransportSupport() { qos.value.transport_builtin.mask = 0; }
    // The plug-in belongs to the caller until a registration succeeds. After that the participant
    // deletes it; otherwise the test has to call delete_cEA itself.
    QOLV_Transport_Plugin *udpv4() { return QOLV_Transport_UDPv4_create(address, &properties.policy); }
    // The alias sequence is finalised when this returns. The tests look plug-ins up by these names
    // afterwards, so a registration must not depend on the sequence staying alive.
    QOLV_Transport_Handle_t add(QOLV_Transport_Plugin *plugin, std::initializer_list<const char *> names) {
        Aliases aliases(names);
        return QOLV_Transport_Support_register_transport(layers.participant(), plugin, &aliases.seq, address);
    }

    Qos qos;
    Layers layers{qos.value, 80};
    Properties properties;
    // All zero, and used both to create the plug-ins and as the network address they are
    // registered with.
    uint8_t address[16] = {};
};

// A registered plug-in can be found from its pointer, which gives back the handle and aliases, and
// from an alias, which gives back the pointer.
TEST_F(TransportSupport, RegisteredPluginsAreFoundByPointerAndAlias) {
    QOLV_Transport_Plugin *plugin = udpv4();
    ASSERT_NE(plugin, nullptr);
    const QOLV_Transport_Handle_t handle = add(plugin, {"mine", "also_mine"});
    ASSERT_TRUE(QOLV_Transport_Handle_is_valid(&handle));
    EXPECT_EQ(handle.participant, layers.participant());
    EXPECT_EQ(installed(layers), 1);

    Aliases found({});
    uint8_t foundAddress[16];
    const QOLV_Transport_Handle_t again =
        QOLV_Transport_Support_lookup_transport(layers.participant(), &found.seq, foundAddress, plugin);
    ASSERT_TRUE(QOLV_Transport_Handle_is_valid(&again));
    // The lookup gives the index assigned at registration, so both handles name the same installed
    // plug-in.
    EXPECT_EQ(again.core.index, handle.core.index);
    ASSERT_EQ(DDS_StringSeq_get_length(&found.seq), 2);
    EXPECT_STREQ(DDS_StringSeq_get(&found.seq, 1), "also_mine");
    // Uses the second alias, so the search cannot stop at the first name of a plug-in. An unknown
    // alias gives null.
    EXPECT_EQ(QOLV_Transport_Support_get_transport_plugin(layers.participant(), "also_mine"), plugin);
    EXPECT_EQ(QOLV_Transport_Support_get_transport_plugin(layers.participant(), "someone_else"), nullptr);

    // A plug-in never registered is not found.
    QOLV_Transport_Plugin *stranger = udpv4();
    qolvtest::LogCapture log;
    const QOLV_Transport_Handle_t none =
        QOLV_Transport_Support_lookup_transport(layers.participant(), nullptr, foundAddress, stranger);
    EXPECT_FALSE(QOLV_Transport_Handle_is_valid(&none));
    EXPECT_TRUE(log.contains("!install transport plugin aliases = "));
    // Never registered, so no participant will delete it and the test has to.
    stranger->delete_cEA(stranger, nullptr);
    // The registered one belongs to the participant, which deletes it.
}

// Goes through the reasons for refusing a registration: a second shared-memory plug-in, a null
// argument, and a participant that is already enabled. In each case the plug-in stays with the
// caller.
TEST_F(TransportSupport, RegistrationRefusals) {
    QOLV_Transport_Plugin *shmem = QOLV_Transport_Shmem_create(address, &properties.policy, nullptr);
    ASSERT_NE(shmem, nullptr);
    const QOLV_Transport_Handle_t shmemHandle = add(shmem, {"shm"});
    ASSERT_TRUE(QOLV_Transport_Handle_is_valid(&shmemHandle));
    // A second shared-memory plug-in is refused; a second UDPv4 is not.
    QOLV_Transport_Plugin *secondShmem = QOLV_Transport_Shmem_create(address, &properties.policy, nullptr);
    {
        qolvtest::LogCapture log;
        const QOLV_Transport_Handle_t refused = add(secondShmem, {"shm2"});
        EXPECT_FALSE(QOLV_Transport_Handle_is_valid(&refused));
        EXPECT_TRUE(log.contains("Only one shared memory transport is accepted"));
    }
    // The refusal did not take ownership, so the plug-in is deleted here.
    secondShmem->delete_cEA(secondShmem, nullptr);
    const QOLV_Transport_Handle_t first = add(udpv4(), {"a"});
    const QOLV_Transport_Handle_t second = add(udpv4(), {"b"});
    EXPECT_TRUE(QOLV_Transport_Handle_is_valid(&first));
    EXPECT_TRUE(QOLV_Transport_Handle_is_valid(&second));
    // One shared-memory and two UDPv4 plug-ins. The refused one is not counted.
    EXPECT_EQ(installed(layers), 3);

    Aliases aliases({"x"});
    // Each row makes exactly one argument null and keeps the others valid, so the logged text can
    // be tied to that argument.
    struct Case {
        DDS_DomainParticipant *participant;
        // A flag instead of a pointer, because the spare plug-in is created only after the table.
        bool plugin;
        DDS_StringSeq *aliases;
        const uint8_t *address;
        const char *logged;
    } cases[] = {
        {nullptr, true, &aliases.seq, address, "participant_in must be  non-NULL"},
        {layers.participant(), false, &aliases.seq, address, "transport_in must be non-NULL"},
        {layers.participant(), true, nullptr, address, "aliases_in must be non-NULL"},
        {layers.participant(), true, &aliases.seq, nullptr, "network_address_in must be non-NULL"},
    };
    // One plug-in serves all rows and the late registration. This works only because none of those
    // calls takes it over, and it is deleted at the end.
    QOLV_Transport_Plugin *spare = udpv4();
    for (const Case &c : cases) {
        qolvtest::LogCapture log;
        const QOLV_Transport_Handle_t h =
            QOLV_Transport_Support_register_transport(c.participant, c.plugin ? spare : nullptr, c.aliases, c.address);
        EXPECT_FALSE(QOLV_Transport_Handle_is_valid(&h)) << c.logged;
        // A refused registration returns a handle with index -1, not one left unset.
        EXPECT_EQ(h.core.index, -1) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }

    // Once the participant is enabled nothing more is registered or changed.
    layers.record.enabled = 1;
    {
        qolvtest::LogCapture log;
        // The arguments are as good as in the registrations that succeeded above, so the enabled
        // flag alone causes the refusal, with a single log message.
        const QOLV_Transport_Handle_t late = add(spare, {"late"});
        EXPECT_FALSE(QOLV_Transport_Handle_is_valid(&late));
        EXPECT_EQ(log.size(), 1u);
    }
    const uint8_t any[16] = {};
    // The handle was valid before the participant was enabled, so the code returned comes from the
    // state and not from the handle.
    EXPECT_EQ(QOLV_Transport_Support_add_send_route(&first, any, 0), DDS_RETCODE_PRECONDITION_NOT_MET);
    QOLV_Transport_UDPv4_Property_t property = QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT;
    EXPECT_EQ(QOLV_Transport_Support_set_builtin_transport_property(layers.participant(), DDS_TRANSPORTBUILTIN_UDPv4,
                                                                    &property.parent),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    // Reading the property is still allowed on an enabled participant; only changing it is
    // refused.
    EXPECT_EQ(QOLV_Transport_Support_get_builtin_transport_property(layers.participant(), DDS_TRANSPORTBUILTIN_UDPv4,
                                                                    &property.parent),
              DDS_RETCODE_OK);
    // Set back before the fixture tears the layers down, as the flag was only written by hand and
    // the participant was not really enabled.
    layers.record.enabled = 0;
    spare->delete_cEA(spare, nullptr);
}

// A route matches when the given number of leading bits agree: 128 bits demand the exact address
// and 0 bits accept any. Send and receive routes are kept apart.
TEST_F(TransportSupport, RoutesMatchTheLeadingBitsOfTheAddress) {
    QOLV_Transport_Plugin *plugin = udpv4();
    const QOLV_Transport_Handle_t handle = add(plugin, {"routed"});
    ASSERT_TRUE(QOLV_Transport_Handle_is_valid(&handle));
    ZUVNetioConfigurator *netio = layers.configurator.netio_configurator;
    // IPv4 addresses sit in the last four of the 16 bytes. The neighbour differs from this one
    // only in the last byte, so only a route that compares nearly all bits can tell them apart.
    const uint8_t exact[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 3};
    const uint8_t neighbour[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 2, 4};
    const uint8_t far[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 192, 168, 0, 1};

    struct Case {
        DDS_Long bits;
        DDS_ReturnCode_t rc;
    } refused[] = {{129, DDS_RETCODE_BAD_PARAMETER}, {-1, DDS_RETCODE_BAD_PARAMETER}};
    for (const Case &c : refused) {
        qolvtest::LogCapture log;
        EXPECT_EQ(QOLV_Transport_Support_add_send_route(&handle, exact, c.bits), c.rc) << c.bits;
        EXPECT_TRUE(log.contains("0 <= address_range_bit_count_in <= 128")) << c.bits;
    }
    // The address is required even with a count of 0, when no bit of it would be compared.
    EXPECT_EQ(QOLV_Transport_Support_add_send_route(&handle, nullptr, 0), DDS_RETCODE_BAD_PARAMETER);
    const QOLV_Transport_Handle_t nil = QOLV_TRANSPORT_HANDLE_NIL;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(QOLV_Transport_Support_add_receive_route(&nil, exact, 0), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("transport_handle_in must be valid"));
    }

    ASSERT_EQ(QOLV_Transport_Support_add_send_route(&handle, exact, 128), DDS_RETCODE_OK);
    EXPECT_TRUE(ZUVNetioConfigurator_canSendTo(netio, plugin, exact));
    // The last bytes 3 and 4 differ within the final three bits, which a 128-bit route still
    // compares.
    EXPECT_FALSE(ZUVNetioConfigurator_canSendTo(netio, plugin, neighbour));
    EXPECT_FALSE(ZUVNetioConfigurator_canReceiveAt(netio, plugin, exact)) << "a send route only";
    ASSERT_EQ(QOLV_Transport_Support_add_receive_route(&handle, exact, 0), DDS_RETCODE_OK);
    // The receive route was added with 0 bits, so an address that has nothing in common with the
    // given one matches as well.
    EXPECT_TRUE(ZUVNetioConfigurator_canReceiveAt(netio, plugin, far));
    // The wide receive route does not widen the send route, which still accepts only the exact
    // address.
    EXPECT_FALSE(ZUVNetioConfigurator_canSendTo(netio, plugin, far));
}

// First asks with no UDP plug-in installed, then with only the WAN plug-in, which answers for
// UDPv4 as well.
TEST_F(TransportSupport, StatisticsAndFakeAddresses) {
    QOLV_Transport_UDP_Statistics statistics{};
    EXPECT_EQ(QOLV_Transport_Support_get_udpv4_statistics(layers.participant(), &statistics), DDS_RETCODE_NO_DATA);
    const uint8_t fake[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 9, 9, 9};
    EXPECT_EQ(QOLV_Transport_Support_assert_fake_ipv4_address(layers.participant(), fake),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    // Removing succeeds with nothing installed, whereas asserting a fake address in the same state
    // is refused.
    EXPECT_EQ(QOLV_Transport_Support_remove_fake_ipv4_address(layers.participant()), DDS_RETCODE_OK);

    // Only the WAN transport: the UDPv4 statistics are the WAN plug-in's.
    QOLV_Transport_Plugin *wan = QOLV_Transport_UDPv4_WAN_create(address, &properties.policy);
    ASSERT_NE(wan, nullptr);
    const QOLV_Transport_Handle_t wanHandle = add(wan, {"wan"});
    ASSERT_TRUE(QOLV_Transport_Handle_is_valid(&wanHandle));
    // Eight different values, so each output below shows which counter it came from.
    const QOLV_Transport_UDP_Statistics counts{1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(QOLV_Transport_UDP_add_statistics(wan, &counts));
    ASSERT_EQ(QOLV_Transport_Support_get_udpv4_statistics(layers.participant(), &statistics), DDS_RETCODE_OK);
    EXPECT_EQ(statistics.receivedBytes, 4u);
    // The WAN plug-in answers only for UDPv4, so there is still nothing to report for UDPv6.
    EXPECT_EQ(QOLV_Transport_Support_get_udpv6_statistics(layers.participant(), &statistics), DDS_RETCODE_NO_DATA);

    // Two selectors choose the counters. With 0 and 0 the outputs are 3, 1, 4, 2, taken from the
    // first four counts. With 0 and 1, or with 2 and 0, they are 7, 5, 8, 6, taken from the last
    // four.
    struct Case {
        DDS_Long classId;
        DDS_Long selector1, selector2;
        DDS_ReturnCode_t rc;
        DDS_UnsignedLongLong out[4];
    } cases[] = {
        {QOLV_TRANSPORT_CLASSID_UDPv4_WAN, 0, 0, DDS_RETCODE_OK, {3, 1, 4, 2}},
        {QOLV_TRANSPORT_CLASSID_UDPv4_WAN, 0, 1, DDS_RETCODE_OK, {7, 5, 8, 6}},
        {QOLV_TRANSPORT_CLASSID_UDPv4_WAN, 2, 0, DDS_RETCODE_OK, {7, 5, 8, 6}},
        {3, 0, 0, DDS_RETCODE_BAD_PARAMETER, {}},
        {QOLV_TRANSPORT_CLASSID_UDPv4, 0, 0, DDS_RETCODE_BAD_PARAMETER, {}},  // none installed
    };
    for (const Case &c : cases) {
        // Cleared for each row, so a refused call is expected to leave four zeros.
        DDS_UnsignedLongLong out[4] = {};
        qolvtest::LogCapture log;
        EXPECT_EQ(QOLV_Transport_Support_get_udp_liveliness_statistics(layers.participant(), &out[0], &out[1], &out[2],
                                                                       &out[3], c.classId, c.selector1, c.selector2),
                  c.rc)
            << c.classId;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i], c.out[i]) << c.classId << " output " << i;
        }
        // The two refusals differ in the log: a known class without a plug-in names the missing
        // plug-in, while class 3 is refused with no message at all.
        EXPECT_EQ(log.contains("transportPlugin"), c.classId == QOLV_TRANSPORT_CLASSID_UDPv4) << c.classId;
        if (c.classId == 3) {
            EXPECT_EQ(log.size(), 0u);
        }
    }

    EXPECT_EQ(QOLV_Transport_Support_assert_fake_address(layers.participant(), fake, QOLV_TRANSPORT_CLASSID_UDPv6),
              DDS_RETCODE_BAD_PARAMETER);
    ASSERT_EQ(QOLV_Transport_Support_assert_fake_address(layers.participant(), fake, QOLV_TRANSPORT_CLASSID_UDPv4_WAN),
              DDS_RETCODE_OK);
    uint8_t read[16] = {};
    ASSERT_TRUE(QOLV_Transport_UDP_get_fake_ip_address(wan, read));
    // Bytes 12 to 15 hold 10, 9, 9, 9, so index 13 is the second number of the IPv4 address.
    EXPECT_EQ(read[13], 9);
    EXPECT_EQ(QOLV_Transport_Support_remove_fake_ipv4_address(layers.participant()), DDS_RETCODE_OK);
    EXPECT_TRUE(QOLV_Transport_UDP_get_fake_ip_address(wan, read)) << "the WAN plug-in keeps its fake address";
}

}  // namespace
