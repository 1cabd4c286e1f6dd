/*
 * Checks the wire protocol QoS policy: the port numbers computed from domain and participant ids,
 * the consistency rules on gains and offsets, equality, conversion to and from the core's facade
 * property, and XML output. Tests copy the default policy, change the members under test and
 * compare results with log messages or saved text. A port is the base plus domain gain times
 * domain id, plus participant gain times participant id for unicast, plus an offset. Truncation to
 * 16 bits only warns, so the test that looks for it must first switch warnings on in the global
 * log mask.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../qos/qos_test_support.h"
#include "dds_c/dds_c.h"
#include "qolvcore/pres_qos_participant.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Warnings are off by default; the port checks warn about truncation.
struct WarningsOn {
    // The member initializer runs before the constructor body, so this holds the mask as it was
    // before the warning bit was added.
    unsigned int saved = DDSLog_g_instrumentationMask;
    WarningsOn() { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN; }
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early.
    ~WarningsOn() { DDSLog_g_instrumentationMask = saved; }
};

// Returned by value, so each test can change its policy without touching another's.
DDS_WireProtocolQosPolicy defaults() {
    DDS_WireProtocolQosPolicy p;
    DDS_WireProtocolQosPolicy_get_default(&p);
    return p;
}

}  // namespace

// With base 7400 and domain gain 250, domain 232 gives 7400 + 58000 = 65400, which still fits in
// 16 bits. Domain 233 gives 65650, and 65650 - 65536 = 114.
TEST(WireProtocol, DefaultPortsUpToDomain232AndTruncationAt233) {
    WarningsOn warnings;
    DDS_WireProtocolQosPolicy p = defaults();
    {
        // The inner scope ends this capture before the second one starts, so the absence of
        // warnings is judged on domains 0 to 232 alone.
        qolvtest::LogCapture log;
        for (DDS_Long d = 0; d <= 232; ++d) {
            ASSERT_TRUE(DDS_WireProtocolQosPolicy_is_consistentI(&p, d)) << d;
        }
        EXPECT_FALSE(log.contains("truncated"));
    }
    DDS_Long port = 0;
    ASSERT_TRUE(DDS_RtpsWellKnownPorts_get_builtin_multicast_port(&p.rtps_well_known_ports, 232, &port));
    EXPECT_EQ(port, 65400);
    qolvtest::LogCapture log;
    // The policy still counts as consistent: a port that does not fit is a warning, not a refusal.
    EXPECT_TRUE(DDS_WireProtocolQosPolicy_is_consistentI(&p, 233));
    EXPECT_TRUE(log.contains("will be truncated to 16-bits (114)"));  // 65650 & 0xFFFF
    EXPECT_TRUE(log.contains("builtin multicast"));
}

TEST(WireProtocol, UnicastPortsOfTheTwoSets) {
    DDS_Long port = 0;
    // Domain 0 adds nothing, so participant 1 gets 7400 + 2 * 1 + 11 = 7413.
    ASSERT_TRUE(DDS_RtpsWellKnownPorts_get_user_unicast_port(&DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS, 0, 1, &port));
    EXPECT_EQ(port, 7413);
    // This set has a participant gain of 1000, so participant 9 starts at 16400, and the user port
    // lies 3 above the builtin one, at 16403.
    const DDS_RtpsWellKnownPorts_t *old = &DDS_ZUV_BACKWARDS_COMPATIBLE_RTPS_WELL_KNOWN_PORTS;
    ASSERT_TRUE(DDS_RtpsWellKnownPorts_get_builtin_unicast_port(old, 0, 9, &port));
    EXPECT_EQ(port, 7400 + 1000 * 9);
    ASSERT_TRUE(DDS_RtpsWellKnownPorts_get_user_unicast_port(old, 0, 9, &port));
    EXPECT_EQ(port, 7400 + 1000 * 9 + 3);
    EXPECT_TRUE(DDS_RtpsWellKnownPorts_isUnicastValid(old, 0, 9));
}

TEST(WireProtocol, OverflowBoundariesAreRefusedWithoutSignedOverflow) {
    // The values are positional: the base, the domain and participant gains, then four offsets.
    // With INT_MAX in the first three, both the products and the sums leave the range of a 32-bit
    // integer.
    DDS_RtpsWellKnownPorts_t ports = {INT_MAX, INT_MAX, INT_MAX, 0, 1, 2, 3};
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_RtpsWellKnownPorts_isMulticastValid(&ports, INT_MAX));
    EXPECT_TRUE(log.contains("potential overflow in the builtin multicast port"));
    EXPECT_FALSE(DDS_RtpsWellKnownPorts_isUnicastValid(&ports, INT_MAX, INT_MAX));
    EXPECT_TRUE(log.contains("potential overflow in the builtin unicast port"));
    // The odd starting value shows that a refused call leaves the output argument as it was.
    DDS_Long port = -5;
    EXPECT_FALSE(DDS_RtpsWellKnownPorts_get_user_unicast_port(&ports, INT_MAX, INT_MAX, &port));
    EXPECT_EQ(port, -5);

    // 2^31 - 1 is the largest port accepted; one more is refused.
    DDS_RtpsWellKnownPorts_t edge = {INT_MAX - 1, 1, 1, 1, 0, 0, 1};
    // Domain 0 gives INT_MAX - 1 + 0 + 1 = INT_MAX. Domain 1 adds the gain of 1 and passes the
    // limit.
    EXPECT_TRUE(DDS_RtpsWellKnownPorts_get_builtin_multicast_port(&edge, 0, &port));
    EXPECT_EQ(port, INT_MAX);
    EXPECT_FALSE(DDS_RtpsWellKnownPorts_get_builtin_multicast_port(&edge, 1, &port));

    // Changes a copy, since the named set is shared. A zero gain is refused even for domain 0,
    // where the product would be 0 with any gain.
    DDS_RtpsWellKnownPorts_t zero = DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS;
    zero.domain_id_gain = 0;
    EXPECT_FALSE(DDS_RtpsWellKnownPorts_isMulticastValid(&zero, 0));
    EXPECT_TRUE(log.contains("must be greater than 0"));
}

TEST(WireProtocol, ConsistencyRules) {
    // Each row breaks the defaults through its change function. The message doubles as the
    // expected verdict, so a null one demands success and skips the log check.
    struct Row {
        const char *what;
        void (*change)(DDS_WireProtocolQosPolicy &);
        const char *message;  // null: consistent
    };
    // The limits follow from the default gains 250 and 2 and the unicast offsets 10 and 11. Index
    // 125 fails because 250 / 2 = 125 must stay above it, and 124 passes. A user offset of 300 is
    // 290 away from 10, beyond the domain gain, while 12 is only 2 away, which meets the domain
    // rule but not the participant gain of 2.
    const Row rows[] = {
        {"base", [](DDS_WireProtocolQosPolicy &p) { p.rtps_well_known_ports.port_base = 0; }, "port_base > 0"},
        {"gain", [](DDS_WireProtocolQosPolicy &p) { p.rtps_well_known_ports.participant_id_gain = 0; },
         "X_id_gain > 0"},
        {"index 125", [](DDS_WireProtocolQosPolicy &p) { p.participant_id = 125; },
         "participant_index < (domain_id_gain / participant_id_gain)"},
        {"index 124", [](DDS_WireProtocolQosPolicy &p) { p.participant_id = 124; }, nullptr},
        {"negative offset", [](DDS_WireProtocolQosPolicy &p) { p.rtps_well_known_ports.user_unicast_port_offset = -1; },
         "X_port_offset >= 0"},
        {"unique",
         [](DDS_WireProtocolQosPolicy &p) {
             // The two unicast offsets share 10 while the multicast ones differ, so the clash lies
             // in that pair alone.
             p.rtps_well_known_ports.builtin_multicast_port_offset = 0;
             p.rtps_well_known_ports.builtin_unicast_port_offset = 10;
             p.rtps_well_known_ports.user_multicast_port_offset = 1;
             p.rtps_well_known_ports.user_unicast_port_offset = 10;
         },
         "X_port_offset unique"},
        {"multicast spread",
         [](DDS_WireProtocolQosPolicy &p) {
             // The default multicast offsets 0 and 1 are 1 apart, which a domain gain of 1 does
             // not exceed. The unicast offsets move to 2 and 3 so that the four stay distinct.
             p.rtps_well_known_ports.domain_id_gain = 1;
             p.rtps_well_known_ports.builtin_unicast_port_offset = 2;
             p.rtps_well_known_ports.user_unicast_port_offset = 3;
         },
         "domain_id_gain > abs(builtin_multicast_port_offset - user_multicast_port_offset)"},
        {"unicast spread", [](DDS_WireProtocolQosPolicy &p) { p.rtps_well_known_ports.user_unicast_port_offset = 300; },
         "domain_id_gain > abs(builtin_unicast_port_offset - user_unicast_port_offset)"},
        {"participant spread",
         [](DDS_WireProtocolQosPolicy &p) { p.rtps_well_known_ports.user_unicast_port_offset = 12; },
         "participant_id_gain > abs(builtin_unicast_port_offset - user_unicast_port_offset)"},
        {"auto id", [](DDS_WireProtocolQosPolicy &p) { p.rtps_auto_id_kind = static_cast<DDS_RtpsAutoIdKind>(3); },
         "rtps_auto_id_kind should be"},
    };
    for (const Row &row : rows) {
        DDS_WireProtocolQosPolicy p = defaults();
        row.change(p);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_WireProtocolQosPolicy_is_consistentI(&p, 0) != 0, row.message == nullptr) << row.what;
        if (row.message != nullptr) {
            EXPECT_TRUE(log.contains(row.message)) << row.what;
        }
    }
    // Domain -1 skips the ports even when they would overflow.
    DDS_WireProtocolQosPolicy p = defaults();
    // In domain 0 the builtin multicast port is exactly INT_MAX and fits, but the user multicast
    // port, at offset 1, would be 2^31.
    p.rtps_well_known_ports.port_base = INT_MAX;
    EXPECT_TRUE(DDS_WireProtocolQosPolicy_is_consistentI(&p, -1));
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_WireProtocolQosPolicy_is_consistentI(&p, 0));
    EXPECT_TRUE(log.contains("wire_protocol.rtps_well_known_ports"));
}

TEST(WireProtocol, EqualityAndFacade) {
    DDS_WireProtocolQosPolicy a = defaults();
    DDS_WireProtocolQosPolicy b = defaults();
    // The reserved port mask takes no part in equality, so the policies still compare equal.
    b.rtps_reserved_port_mask = 0;
    EXPECT_TRUE(DDS_WireProtocolQosPolicy_equals(&a, &b));
    b.participant_id = 3;
    {
        qolvtest::LogCapture log;
        // With the last argument true, this difference is logged by member name.
        EXPECT_FALSE(DDS_WireProtocolQosPolicy_is_equalI(&a, &b, DDS_BOOLEAN_TRUE));
        EXPECT_TRUE(log.contains("participant_id"));
    }
    b = a;
    // A differing CRC flag makes the policies unequal without any message, so an empty log does
    // not mean equality.
    b.check_crc = DDS_BOOLEAN_TRUE;
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_WireProtocolQosPolicy_is_equalI(&a, &b, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.messages().empty());

    // Values away from the defaults make the round trip meaningful: back starts as defaults and
    // can equal b only if the conversion carries these members over.
    b.rtps_host_id = 0xabc;
    b.rtps_auto_id_kind = DDS_RTPS_AUTO_ID_FROM_MAC;
    PRESFacadeWireProtocolProperty facade{};
    DDS_WireProtocolQosPolicy_to_facade_property(&b, &facade);
    EXPECT_EQ(facade.checkCrc, 1);
    EXPECT_EQ(facade.computeCrc, 0);
    DDS_WireProtocolQosPolicy back = defaults();
    DDS_WireProtocolQosPolicy_from_facade_property(&back, &facade);
    EXPECT_TRUE(DDS_WireProtocolQosPolicy_equals(&back, &b));
}

TEST(WireProtocol, Save) {
    DDS_WireProtocolQosPolicy base = defaults();
    DDS_WireProtocolQosPolicy p = defaults();
    EXPECT_EQ(saved([&](auto *c) { DDS_WireProtocolQosPolicy_save(&p, &base, c); }), "");

    // A difference only in the reserved mask is still written.
    p.rtps_reserved_port_mask = DDS_RTPS_RESERVED_PORT_BUILTIN_UNICAST | DDS_RTPS_RESERVED_PORT_USER_UNICAST;
    // Set bits are written by name and joined with a bar, and the unchanged port settings are left
    // out.
    std::string out = saved([&](auto *c) { DDS_WireProtocolQosPolicy_save(&p, &base, c); });
    EXPECT_TRUE(has(out, "RTPS_RESERVED_PORT_BUILTIN_UNICAST | RTPS_RESERVED_PORT_USER_UNICAST")) << out;
    EXPECT_FALSE(has(out, "rtps_well_known_ports")) << out;

    p.rtps_host_id = 0x00ab12;
    p.rtps_well_known_ports.port_base = 8000;
    // With a null base the members at their defaults are written too. The host id appears in
    // hexadecimal without leading zeros, and the untouched app id under its symbolic name.
    out = saved([&](auto *c) { DDS_WireProtocolQosPolicy_save(&p, nullptr, c); });
    EXPECT_TRUE(has(out, ">0xab12<")) << out;
    EXPECT_TRUE(has(out, "<rtps_app_id>RTPS_AUTO_ID</rtps_app_id>")) << out;
    EXPECT_TRUE(has(out, "<port_base>8000</port_base>")) << out;
    EXPECT_TRUE(has(out, "RTPS_AUTO_ID_FROM_UUID")) << out;

    // With no bit set the element is still written, with nothing inside it.
    p.rtps_reserved_port_mask = 0;
    out = saved([&](auto *c) { DDS_WireProtocolQosPolicy_save(&p, &base, c); });
    EXPECT_TRUE(has(out, "<rtps_reserved_port_mask></rtps_reserved_port_mask>")) << out;

    // A kind outside the enumeration cannot be named in the output, so the save ends in error.
    p.rtps_auto_id_kind = static_cast<DDS_RtpsAutoIdKind>(9);
    int error = 0;
    qolvtest::LogCapture log;
    saved([&](auto *c) { DDS_WireProtocolQosPolicy_save(&p, &base, c); }, &error);
    EXPECT_EQ(error, 1);

    // An id equal to its base is skipped. Without a base the same 0 is written, as the automatic
    // id.
    DDS_UnsignedLong id = 0;
    EXPECT_EQ(saved([&](auto *c) { DDS_WireProtocolQosPolicy_saveRtpsObjectId(0, &id, c); }), "");
    out = saved([&](auto *c) { DDS_WireProtocolQosPolicy_saveRtpsObjectId(0, nullptr, c); });
    EXPECT_TRUE(has(out, "<rtps_object_id>RTPS_AUTO_ID</rtps_object_id>")) << out;
}
