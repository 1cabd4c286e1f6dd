/*
 * Checks how the discovery and transport policies turn text into settings, and settings into what
 * the core and the XML writer use: default peers, peer descriptors, alias lists, locators with
 * their ports, and plug-in properties. Small guards tie each policy and the process environment to
 * a scope. Where a HeapCheck is used it is declared first, so it is destroyed last and sees the
 * memory of everything after it released. Expected failures run under a log capture, which also
 * lets a test check the message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../qos/qos_test_support.h"
#include "dds_c/dds_c.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/netio.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Runs in an empty directory without QOLV_DISCOVERY_PEERS, so that neither
// the variable nor the file of that name exists.
class CleanEnvironment {
public:
    // The old directory is saved before the change, and the new one has to exist before the
    // process can move into it. The process id in the name keeps test processes running at the
    // same time apart.
    CleanEnvironment() {
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() / ("qolv_peers_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        unsetenv("QOLV_DISCOVERY_PEERS");
    }
    // Moves back to the old directory before deleting the temporary one, so the process is not
    // left in a directory that is gone. A peers file written by a test goes with it.
    ~CleanEnvironment() {
        unsetenv("QOLV_DISCOVERY_PEERS");
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

// The index must be within the sequence, as a std::string cannot be made from a null pointer. The
// tests assert the length first.
std::string at(const DDS_StringSeq &seq, DDS_Long i) { return DDS_StringSeq_get(&seq, i); }

// Initialises the policy and finalises it at the end of the scope, also when a failed assertion
// leaves the test early. The sequences inside are released with it.
struct Policy {
    DDS_DiscoveryQosPolicy p;
    Policy() { DDS_DiscoveryQosPolicy_initialize(&p); }
    ~Policy() { DDS_DiscoveryQosPolicy_finalize(&p); }
};

}  // namespace

// Needs the clean environment before the defaults are asked for, since a peers variable or file
// would take the place of the built-in list.
TEST(DiscoveryPeers, BuiltInDefaultsWithoutVariableOrFile) {
    qolvtest::HeapCheck heap;
    CleanEnvironment env;
    Policy d;
    ASSERT_EQ(DDS_DiscoveryQosPolicy_get_default(&d.p), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&d.p.initial_peers), 3);
    EXPECT_EQ(at(d.p.initial_peers, 0), "builtin.udpv4://239.255.0.1");
    EXPECT_EQ(at(d.p.initial_peers, 1), "builtin.udpv4://127.0.0.1");
    EXPECT_EQ(at(d.p.initial_peers, 2), "builtin.shmem://");
    ASSERT_EQ(DDS_StringSeq_get_length(&d.p.multicast_receive_addresses), 1);
    EXPECT_EQ(at(d.p.multicast_receive_addresses, 0), "builtin.udpv4://239.255.0.1");
    EXPECT_TRUE(DDS_DiscoveryQosPolicy_is_consistentI(&d.p));
}

// Both sources give the peer list, and the multicast addresses among the peers become the receive
// addresses.
TEST(DiscoveryPeers, VariableAndFileSupplyThePeers) {
    CleanEnvironment env;
    setenv("QOLV_DISCOVERY_PEERS", "3@builtin.udpv4://239.255.0.2,10.0.0.7", 1);
    {
        Policy d;
        ASSERT_EQ(DDS_DiscoveryQosPolicy_get_default(&d.p), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_StringSeq_get_length(&d.p.initial_peers), 2);
        ASSERT_EQ(DDS_StringSeq_get_length(&d.p.multicast_receive_addresses), 1);
        EXPECT_EQ(at(d.p.multicast_receive_addresses, 0), "builtin.udpv4://239.255.0.2");
    }
    // Removed so that the peers read below can come only from the file.
    unsetenv("QOLV_DISCOVERY_PEERS");
    // The relative name puts the file into the temporary directory, where the defaults are looked
    // up and where it is deleted with the directory.
    FILE *f = std::fopen("QOLV_DISCOVERY_PEERS", "w");
    ASSERT_NE(f, nullptr);
    // One peer per line here. ff02::1 is an IPv6 multicast address and is kept as written, without
    // a transport in front.
    std::fputs("ff02::1\n192.168.1.1\n", f);
    std::fclose(f);
    Policy d;
    ASSERT_EQ(DDS_DiscoveryQosPolicy_get_default(&d.p), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&d.p.initial_peers), 2);
    ASSERT_EQ(DDS_StringSeq_get_length(&d.p.multicast_receive_addresses), 1);
    EXPECT_EQ(at(d.p.multicast_receive_addresses, 0), "ff02::1");
}

// The text before the "@" gives the range of participant indexes to try, and the text after it is
// the locator. The table covers the accepted forms and the refused ones, and the lines after it
// the longest prefix and locator.
TEST(DiscoveryPeers, ParticipantDescriptors) {
    struct Row {
        const char *text;
        DDS_Long limit;
        DDS_ReturnCode_t rc;
        // Compared only in rows that succeed. The zeros in the refused rows are fillers.
        DDS_Long min, max;
    };
    // A plain number n means 0 to n, "[a]" means only a, and "[a-b]" means a to b, with blanks and
    // a plus sign allowed. When a limit cuts the range, the minimum drops as well: "[1-10]" with
    // limit 3 gives 0 to 3. Refused are trailing text, a reversed range and a number too large for
    // 32 bits. The empty string has a return code of its own.
    const Row rows[] = {
        {"5@builtin.udpv4://10.0.0.1", 0, DDS_RETCODE_OK, 0, 5},
        {"[2-7]@builtin.udpv4://10.0.0.1", 0, DDS_RETCODE_OK, 2, 7},
        {"[3]@10.0.0.1", 0, DDS_RETCODE_OK, 3, 3},
        {" +4 @10.0.0.1", 0, DDS_RETCODE_OK, 0, 4},
        {"[ 2 - 7 ]@10.0.0.1", 0, DDS_RETCODE_OK, 2, 7},
        {"@10.0.0.1", 0, DDS_RETCODE_OK, 0, 4},
        {"@10.0.0.1", 2, DDS_RETCODE_OK, 0, 2},
        {"10.0.0.1", 3, DDS_RETCODE_OK, 0, 4},
        {"[1-10]@10.0.0.1", 3, DDS_RETCODE_OK, 0, 3},
        {"[1-10]@10.0.0.1", 0, DDS_RETCODE_OK, 1, 10},
        {"[2-7 x]@10.0.0.1", 0, DDS_RETCODE_BAD_PARAMETER, 0, 0},
        {"4 x@10.0.0.1", 0, DDS_RETCODE_BAD_PARAMETER, 0, 0},
        {"[x]@10.0.0.1", 0, DDS_RETCODE_BAD_PARAMETER, 0, 0},
        {"a@10.0.0.1", 0, DDS_RETCODE_BAD_PARAMETER, 0, 0},
        {"[3 x]@10.0.0.1", 0, DDS_RETCODE_BAD_PARAMETER, 0, 0},
        {"[7-2]@10.0.0.1", 0, DDS_RETCODE_BAD_PARAMETER, 0, 0},
        {"[1-99999999999]@10.0.0.1", 0, DDS_RETCODE_BAD_PARAMETER, 0, 0},
        {"", 0, DDS_RETCODE_ERROR, 0, 0},
    };
    for (const Row &r : rows) {
        DDS_DiscoveryPeerDescriptor d;
        // A fresh capture for each row, so a message from an earlier refusal cannot satisfy a
        // later one.
        qolvtest::LogCapture log;
        ASSERT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, r.text, r.limit), r.rc) << r.text;
        if (r.rc == DDS_RETCODE_OK) {
            EXPECT_EQ(d.kind, DDS_DISCOVERY_PEER_KIND_PARTICIPANT_INDEX) << r.text;
            EXPECT_EQ(d.min_participant_index, r.min) << r.text;
            EXPECT_EQ(d.max_participant_index, r.max) << r.text;
        } else if (r.rc == DDS_RETCODE_BAD_PARAMETER) {
            EXPECT_TRUE(log.contains("unrecognized participant id descriptor format")) << r.text;
        }
    }
    DDS_DiscoveryPeerDescriptor d;
    ASSERT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, "[2-7]@builtin.udpv4://10.0.0.1", 0),
              DDS_RETCODE_OK);
    // The locator is what follows the "@", with the index range cut off.
    EXPECT_STREQ(d.locator, "builtin.udpv4://10.0.0.1");

    // Prefix and locator lengths at their limits.
    qolvtest::LogCapture log;
    // 62 blanks and a digit make 63 characters, the longest prefix accepted. One more blank makes
    // 64, which is refused although the number in it is the same.
    const std::string prefix63 = std::string(62, ' ') + "1";
    EXPECT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, (prefix63 + "@h").c_str(), 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, (" " + prefix63 + "@h").c_str(), 0),
              DDS_RETCODE_ERROR);
    // The locator may have 208 characters and not 209. Too long a locator is a bad parameter,
    // while too long a prefix is a plain error, so callers can tell the two apart.
    EXPECT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, ("1@" + std::string(208, 'a')).c_str(), 0),
              DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, ("1@" + std::string(209, 'a')).c_str(), 0),
              DDS_RETCODE_BAD_PARAMETER);
}

// A descriptor starting with "rtps@" names a port instead of a range of participants. The port is
// split off into its own field and can be appended to the locator again.
TEST(DiscoveryPeers, RtpsDescriptors) {
    DDS_DiscoveryPeerDescriptor d;
    qolvtest::LogCapture log;
    ASSERT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, "rtps@builtin.udpv4://10.0.0.1:7410", 0),
              DDS_RETCODE_OK);
    EXPECT_EQ(d.kind, DDS_DISCOVERY_PEER_KIND_RTPS);
    EXPECT_EQ(d.port, 7410);
    EXPECT_STREQ(d.locator, "builtin.udpv4://10.0.0.1");
    // Rebuilds the text from the two fields, so the locator is changed in place.
    DDS_DiscoveryQosPolicy_appendLocatorPortString(&d);
    EXPECT_STREQ(d.locator, "builtin.udpv4://10.0.0.1:7410");
    // The port fits only within the 208 characters of the field.
    for (size_t length : {203u, 204u, 208u}) {
        // ":7410" takes 5 characters. With 203 the result is exactly 208 and fits; with 204 it
        // would be 209, so the locator is left as it was instead of being cut.
        const std::string locator(length, 'a');
        ASSERT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, ("rtps@" + locator + ":7410").c_str(), 0),
                  DDS_RETCODE_OK);
        DDS_DiscoveryQosPolicy_appendLocatorPortString(&d);
        // The bounded length is used because the field may be full to its last allowed character,
        // and the check must not read past it.
        EXPECT_EQ(strnlen(d.locator, sizeof d.locator), length == 203u ? 208u : length) << length;
        EXPECT_EQ(std::string(d.locator, strnlen(d.locator, sizeof d.locator)),
                  length == 203u ? locator + ":7410" : locator);
    }

    // The port is required for this kind, with or without a transport in front of the address.
    EXPECT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, "rtps@10.0.0.1", 0), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, "rtps@builtin.udpv4://10.0.0.1", 0),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("port descriptor "));
    EXPECT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, "rtps@10.0.0.1:65535", 0),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("port out of range: "));
    // 65534 is the highest port accepted, as 65535 is refused just above.
    EXPECT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, "rtps@10.0.0.1:65534", 0), DDS_RETCODE_OK);
    // Without the "@" the letters "rtps" are no prefix. The whole text is taken as the locator of
    // an ordinary participant peer.
    ASSERT_EQ(DDS_DiscoveryQosPolicy_parsePeerDescriptorString(&d, "rtps10.0.0.1", 0), DDS_RETCODE_OK);
    EXPECT_EQ(d.kind, DDS_DISCOVERY_PEER_KIND_PARTICIPANT_INDEX);
    EXPECT_STREQ(d.locator, "rtps10.0.0.1");

    Policy p;
    DDS_StringSeq_addElement(&p.p.initial_peers, "1@10.0.0.2");
    // A peer with a participant range does not count. One rtps peer anywhere in the list is
    // enough, here the second.
    EXPECT_FALSE(DDS_DiscoveryQosPolicy_initialPeersContainsRtpsPeer(&p.p, 0));
    DDS_StringSeq_addElement(&p.p.initial_peers, "rtps@10.0.0.2:7400");
    EXPECT_TRUE(DDS_DiscoveryQosPolicy_initialPeersContainsRtpsPeer(&p.p, 0));
}

// Takes one policy past its limit and then works on copies of it, so each check differs from the
// original in a single field.
TEST(DiscoveryPolicy, ConsistencyEqualityCopyAndSave) {
    qolvtest::HeapCheck heap;
    Policy a;
    // Four receive addresses are the most the consistency check accepts. Equal addresses are
    // counted separately, so the fifth one added below breaks it.
    for (int i = 0; i < 4; ++i) {
        DDS_StringSeq_addElement(&a.p.multicast_receive_addresses, "239.255.0.1");
    }
    // An empty string is accepted among the initial peers, unlike among the enabled transports
    // further down.
    DDS_StringSeq_addElement(&a.p.initial_peers, "");
    EXPECT_TRUE(DDS_DiscoveryQosPolicy_is_consistentI(&a.p));
    DDS_StringSeq_addElement(&a.p.multicast_receive_addresses, "239.255.0.1");
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_DiscoveryQosPolicy_is_consistentI(&a.p));
        EXPECT_TRUE(log.contains("multicast_receive_addresses length"));
    }
    Policy b;
    // The source has five addresses and is inconsistent by now. Copying and comparing do not check
    // consistency, so both still work.
    ASSERT_NE(DDS_DiscoveryQosPolicy_copy(&b.p, &a.p), nullptr);
    EXPECT_TRUE(DDS_DiscoveryQosPolicy_equals(&a.p, &b.p));
    DDS_StringSeq_addElement(&b.p.enabled_transports, "");
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_DiscoveryQosPolicy_is_consistentI(&b.p));
        EXPECT_TRUE(log.contains("enabled_transports (empty string)"));
    }
    // Copying over a policy in use replaces its contents, so the empty transport is gone and the
    // priority set next is the only difference.
    ASSERT_NE(DDS_DiscoveryQosPolicy_copy(&b.p, &a.p), nullptr);
    b.p.metatraffic_transport_priority = 3;
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_DiscoveryQosPolicy_is_equalI(&a.p, &b.p, DDS_BOOLEAN_TRUE));
        EXPECT_TRUE(log.contains("transport_priority"));
    }

    // A policy saved against itself as the base has nothing to say, not even its initial peers.
    EXPECT_EQ(saved([&](auto *c) { DDS_DiscoveryQosPolicy_save(&a.p, &a.p, c); }), "");
    ASSERT_NE(DDS_DiscoveryQosPolicy_copy(&b.p, &a.p), nullptr);
    b.p.accept_unknown_peers = DDS_BOOLEAN_FALSE;
    // Only one flag differs from the base, yet the initial peers are written too although they are
    // equal on both sides. The equal receive addresses and priority are left out.
    const std::string out = saved([&](auto *c) { DDS_DiscoveryQosPolicy_save(&b.p, &a.p, c); });
    EXPECT_TRUE(has(out, "<initial_peers>")) << out;
    EXPECT_TRUE(has(out, "accept_unknown_peers")) << out;
    EXPECT_FALSE(has(out, "multicast_receive_addresses")) << out;
    EXPECT_FALSE(has(out, "metatraffic_transport_priority")) << out;
}

// Locators are made from the transports that are both installed and enabled, with ports worked out
// by the RTPS port rule from the domain and the participant index.
TEST(DiscoveryLocators, UnicastAndMulticastPorts) {
    ZUVNetioConfigurator cfg;
    ZUVNetioConfigurator_initialize(&cfg, DDS_TRANSPORTBUILTIN_UDPv4 | DDS_TRANSPORTBUILTIN_SHMEM);
    Policy d;
    // Eight entries, the same number that is passed to the calls below as the room available.
    PRESLocator list[8];
    DDS_Long count = -1;
    char aliases[DDS_TRANSPORT_ALIAS_LIST_SIZE];
    const DDS_RtpsWellKnownPorts_t *ports = &DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS;
    // No transport is enabled by name, so both installed ones give a locator, shared memory first.
    // The port for domain 0 and participant 1 is 7400 + 250 * 0 + 10 + 2 * 1 = 7412.
    ASSERT_EQ(DDS_DiscoveryQosPolicy_to_unicast_locators(&d.p.enabled_transports, list, &count, aliases, ports, 8, 0, 1,
                                                         &cfg),
              DDS_RETCODE_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].port, 7412u);
    EXPECT_EQ(list[0].kind, DDS_LOCATOR_KIND_SHMEM);
    EXPECT_EQ(list[1].kind, DDS_LOCATOR_KIND_UDPv4);

    DDS_StringSeq_addElement(&d.p.enabled_transports, "udpv4");
    DDS_StringSeq_addElement(&d.p.multicast_receive_addresses, "builtin.udpv4://239.255.0.1");
    // An IPv6 address with only UDPv4 enabled. It is passed over without an error, which is why a
    // single locator comes back for two addresses.
    DDS_StringSeq_addElement(&d.p.multicast_receive_addresses, "ff02::1");
    qolvtest::LogCapture log;
    ASSERT_EQ(DDS_DiscoveryQosPolicy_to_multicast_locators(&d.p, list, &count, aliases, ports, 8, 1, &cfg),
              DDS_RETCODE_OK);
    EXPECT_STREQ(aliases, "udpv4");
    ASSERT_EQ(count, 1);
    // For domain 1 the multicast port is 7400 + 250 * 1 + 0 = 7650. The participant index has no
    // part in it.
    EXPECT_EQ(list[0].port, 7650u);
    // The IPv4 address fills the last four bytes, so its first number is at index 12.
    EXPECT_EQ(list[0].address[12], 239);

    // Ports that do not fit are refused rather than wrapped.
    DDS_RtpsWellKnownPorts_t huge = {INT_MAX, INT_MAX, INT_MAX, 0, 10, 1, 11};
    EXPECT_EQ(DDS_DiscoveryQosPolicy_to_unicast_locators(&d.p.enabled_transports, list, &count, nullptr, &huge, 8,
                                                         INT_MAX, INT_MAX, &cfg),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DiscoveryQosPolicy_to_multicast_locators(&d.p, list, &count, nullptr, &huge, 8, INT_MAX, &cfg),
              DDS_RETCODE_BAD_PARAMETER);
    // A negative participant index gives a different code from ports that are too large, even with
    // the usual port numbers.
    EXPECT_EQ(DDS_DiscoveryQosPolicy_to_unicast_locators(&d.p.enabled_transports, list, &count, nullptr, ports, 8, 0,
                                                         -1, &cfg),
              DDS_RETCODE_ERROR);
}

// Covers the mask in its three forms: as a list of aliases, as names in the saved XML, and read
// back from a sequence of strings.
TEST(TransportBuiltin, AliasListsMaskAndSave) {
    DDS_TransportBuiltinQosPolicy all = {0x1F};
    char list[DDS_TRANSPORT_ALIAS_LIST_SIZE];
    // All five bits are set, and the aliases come out in a fixed order separated by commas without
    // blanks.
    ASSERT_EQ(DDS_TransportBuiltinQosPolicy_to_alias_list(&all, list), 0);
    EXPECT_STREQ(list, "builtin.intra,builtin.shmem,builtin.udpv4,builtin.udpv4_wan,builtin.udpv6");

    // 0x13 has the bits 0x10, 0x2 and 0x1 set, which gives three names in the saved text.
    DDS_TransportBuiltinQosPolicy p = {0x13};
    std::string out = saved([&](auto *c) { DDS_TransportBuiltinQosPolicy_save(&p, nullptr, c); });
    EXPECT_TRUE(has(out, "<mask>UDPv4 | UDPv4_WAN | SHMEM</mask>")) << out;
    // This bit alone has no name in the saved form, so the mask is written as none.
    p.mask = 0x4;
    out = saved([&](auto *c) { DDS_TransportBuiltinQosPolicy_save(&p, nullptr, c); });
    EXPECT_TRUE(has(out, "<mask>MASK_NONE</mask>")) << out;
    // Without a base the mask is always written, as above. Against an equal base nothing is.
    EXPECT_EQ(saved([&](auto *c) { DDS_TransportBuiltinQosPolicy_save(&p, &p, c); }), "");

    DDS_StringSeq seq = DDS_SEQUENCE_INITIALIZER;
    // Upper and lower case do not matter, so these two spellings give the bits 0x1 and 0x2
    // together.
    DDS_StringSeq_addElement(&seq, "UDPV4");
    DDS_StringSeq_addElement(&seq, "Builtin.Shmem");
    EXPECT_TRUE(DDS_TransportBuiltinQosPolicy_fromStringSeq(&p, &seq));
    EXPECT_EQ(p.mask, 0x3);
    DDS_StringSeq_addElement(&seq, "tcpv4");
    qolvtest::LogCapture log;
    // One unknown alias fails the whole conversion, although the two before it are known.
    EXPECT_FALSE(DDS_TransportBuiltinQosPolicy_fromStringSeq(&p, &seq));
    EXPECT_TRUE(log.contains("Unknown built-in transport alias: "));

    // 128 characters fit the alias list, 129 do not.
    DDS_StringSeq_finalize(&seq);
    // Initialised again after being finalised, so the sequence starts empty for the length check.
    DDS_StringSeq_initialize(&seq);
    // With the comma between them the names make 60 + 1 + 67 = 128 characters, the longest list
    // that fits.
    DDS_StringSeq_addElement(&seq, std::string(60, 'a').c_str());
    DDS_StringSeq_addElement(&seq, std::string(67, 'b').c_str());
    EXPECT_EQ(DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(list, &seq), DDS_RETCODE_OK);
    EXPECT_EQ(std::string(list).size(), 128u);
    DDS_StringSeq_addElement(&seq, "c");
    // Another comma and letter would make 130. The list is then left empty, so a caller cannot go
    // on with a shortened one.
    EXPECT_NE(DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(list, &seq), DDS_RETCODE_OK);
    EXPECT_STREQ(list, "");
    DDS_StringSeq_finalize(&seq);
}

// Also checks ownership: everything is finalised by hand, and the heap check fails the test if a
// copy leaves memory behind.
TEST(TransportSelection, ConsistencyCopyAndSave) {
    qolvtest::HeapCheck heap;
    DDS_TransportSelectionQosPolicy a;
    DDS_TransportSelectionQosPolicy b;
    DDS_TransportSelectionQosPolicy_initialize(&a);
    DDS_TransportSelectionQosPolicy_initialize(&b);
    DDS_StringSeq_addElement(&a.enabled_transports, "udpv4");
    EXPECT_TRUE(DDS_TransportSelectionQosPolicy_is_consistentI(&a));
    // The copy returns its destination on success.
    ASSERT_EQ(DDS_TransportSelectionQosPolicy_copy(&b, &a), &b);
    EXPECT_TRUE(DDS_TransportSelectionQosPolicy_equals(&a, &b));
    EXPECT_EQ(saved([&](auto *c) { DDS_TransportSelectionQosPolicy_save(&a, &b, c); }), "");
    DDS_StringSeq_addElement(&b.enabled_transports, "");
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_TransportSelectionQosPolicy_is_consistentI(&b));
        EXPECT_TRUE(log.contains("enabled_transports (empty string)"));
        EXPECT_FALSE(DDS_TransportSelectionQosPolicy_is_equalI(&a, &b, DDS_BOOLEAN_TRUE));
        EXPECT_TRUE(log.contains("enabled_transports"));
    }
    // With no base the transports are written, while the equal base above gave no output.
    EXPECT_TRUE(has(saved([&](auto *c) { DDS_TransportSelectionQosPolicy_save(&a, nullptr, c); }), "udpv4"));
    DDS_TransportSelectionQosPolicy_finalize(&a);
    DDS_TransportSelectionQosPolicy_finalize(&b);

    DDS_TransportMulticastSettings_t s;
    DDS_TransportMulticastSettings_t t;
    DDS_TransportMulticastSettings_t_initialize(&s);
    DDS_TransportMulticastSettings_t_initialize(&t);
    EXPECT_TRUE(DDS_TransportMulticastSettings_t_equals(&s, &t));
    // The settings own this string and release it when finalised, so it is allocated through the
    // DDS string function and not assigned from a literal.
    s.receive_address = DDS_String_dup("239.255.0.9");
    s.receive_port = 8000;
    EXPECT_FALSE(DDS_TransportMulticastSettings_t_equals(&s, &t));
    // Both settings are finalised below, so the copy needs a string of its own. A shared pointer
    // would be released twice.
    ASSERT_TRUE(DDS_TransportMulticastSettings_t_copy(&t, &s));
    EXPECT_TRUE(DDS_TransportMulticastSettings_t_equals(&s, &t));
    DDS_TransportMulticastSettings_t_finalize(&s);
    DDS_TransportMulticastSettings_t_finalize(&t);
}

// Hands the same aliases and priority to the three kinds of core property, then makes the alias
// list too long to see what a failed conversion leaves behind.
TEST(DiscoveryPolicy, CoreDiscoveryProperties) {
    Policy d;
    DDS_StringSeq_addElement(&d.p.enabled_transports, "udpv4");
    DDS_StringSeq_addElement(&d.p.enabled_transports, "shmem");
    d.p.metatraffic_transport_priority = 7;
    d.p.accept_unknown_peers = DDS_BOOLEAN_FALSE;

    DISCSimpleParticipantDiscoveryBasePluginProperty base{};
    // Set to the opposite of the policy's flag, so the 0 found afterwards must have been written
    // by the call.
    base.acceptUnknownPeers = 1;
    ASSERT_EQ(DDS_DiscoveryQosPolicy_to_spdp_base_property(&d.p, &base), DDS_RETCODE_OK);
    EXPECT_EQ(base.transportPriority, 7);
    EXPECT_STREQ(base.aliasList, "udpv4,shmem");
    EXPECT_EQ(base.acceptUnknownPeers, 0);

    DISCSimpleParticipantDiscoveryPluginProperty spdp{};
    // One policy fills both ends of participant discovery, the writer and the reader alike.
    ASSERT_EQ(DDS_DiscoveryQosPolicy_to_spdp_property(&d.p, &spdp), DDS_RETCODE_OK);
    EXPECT_EQ(spdp.participantStateWriter.transportPriority, 7);
    EXPECT_EQ(spdp.participantProxyReader.transportPriority, 7);
    EXPECT_STREQ(spdp.participantStateWriter.aliasList, "udpv4,shmem");
    EXPECT_STREQ(spdp.participantProxyReader.aliasList, "udpv4,shmem");

    DISCSimpleEndpointDiscoveryPluginProperty sedp{};
    ASSERT_EQ(DDS_DiscoveryQosPolicy_to_sedp_property(&d.p, &sedp), DDS_RETCODE_OK);
    // Endpoint discovery has a writer and a reader for publications and for subscriptions. All
    // four must get the values, or part of the discovery traffic would use other transports.
    for (const DISCBuiltinWriterProperty *w : {&sedp.publicationWriter, &sedp.subscriptionWriter}) {
        EXPECT_STREQ(w->aliasList, "udpv4,shmem");
        EXPECT_EQ(w->transportPriority, 7);
    }
    for (const DISCBuiltinReaderProperty *r : {&sedp.publicationReader, &sedp.subscriptionReader}) {
        EXPECT_STREQ(r->aliasList, "udpv4,shmem");
        EXPECT_EQ(r->transportPriority, 7);
    }

    // An alias list beyond 128 characters fails; the priority written
    // before it stays, the flag after it is not written.
    DDS_StringSeq_addElement(&d.p.enabled_transports, std::string(130, 'x').c_str());
    // Changed from 7 to 9, so the value found after the failure shows that the priority was
    // written before the alias list was tried.
    d.p.metatraffic_transport_priority = 9;
    qolvtest::LogCapture log;
    EXPECT_NE(DDS_DiscoveryQosPolicy_to_spdp_base_property(&d.p, &base), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("!determine enabled transport plugins"));
    EXPECT_EQ(base.transportPriority, 9);
    EXPECT_EQ(base.acceptUnknownPeers, 0);
    EXPECT_NE(DDS_DiscoveryQosPolicy_to_spdp_property(&d.p, &spdp), DDS_RETCODE_OK);
    EXPECT_NE(DDS_DiscoveryQosPolicy_to_sedp_property(&d.p, &sedp), DDS_RETCODE_OK);
    // Still the list from the successful call: the failed one did not clear or shorten it here.
    EXPECT_STREQ(sedp.subscriptionReader.aliasList, "udpv4,shmem");
}

// Peers given by the save context are written after the policy's own, inside the same element. The
// policy itself is not changed by this.
TEST(DiscoveryPolicy, SaveAppendsTheContextsAdditionalPeers) {
    qolvtest::HeapCheck heap;
    Policy base;
    Policy d;
    DDS_StringSeq_addElement(&d.p.initial_peers, "builtin.udpv4://239.255.0.1");
    d.p.enable_endpoint_discovery = DDS_BOOLEAN_FALSE;
    DDS_StringSeq extra;
    DDS_StringSeq_initialize(&extra);
    DDS_StringSeq_addElement(&extra, "2@10.0.0.9");
    DDS_StringSeq_addElement(&extra, "shmem://");
    const std::string out = saved([&](ZUVXMLSaveContext *c) {
        // The context only points to the sequence, which therefore has to live until the save is
        // done. The test finalises it itself at the end.
        c->additionalPeers = &extra;
        DDS_DiscoveryQosPolicy_save(&d.p, &base.p, c);
    });
    const size_t own = out.find("<element>builtin.udpv4://239.255.0.1</element>");
    const size_t first = out.find("<element>2@10.0.0.9</element>");
    const size_t second = out.find("<element>shmem://</element>");
    const size_t end = out.find("</initial_peers>");
    // Checked first, as the comparisons below need a real position to start from. They show the
    // policy's own peer, then the additional ones in their given order, before the element closes.
    ASSERT_NE(own, std::string::npos) << out;
    EXPECT_LT(own, first) << out;
    EXPECT_LT(first, second) << out;
    EXPECT_LT(second, end) << out;
    // The flag that differs from the base is written and the one that is equal is not, so
    // additional peers do not turn the save into a full one.
    EXPECT_TRUE(has(out, "enable_endpoint_discovery")) << out;
    EXPECT_FALSE(has(out, "accept_unknown_peers")) << out;

    // An empty list of additional peers changes nothing.
    DDS_StringSeq none;
    DDS_StringSeq_initialize(&none);
    // Compares the complete output with an empty list and with none set, so even an empty element
    // would be noticed.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) {
                  c->additionalPeers = &none;
                  DDS_DiscoveryQosPolicy_save(&d.p, &base.p, c);
              }),
              saved([&](ZUVXMLSaveContext *c) { DDS_DiscoveryQosPolicy_save(&d.p, &base.p, c); }));
    DDS_StringSeq_finalize(&extra);
    DDS_StringSeq_finalize(&none);
}

// After a round trip between text and sequence, runs two calls again and again with a different
// allocation failing each time. The heap check then covers all the paths that stop halfway.
TEST(DiscoveryPolicy, AliasListsAndDefaultsUnderAllocationFailure) {
    qolvtest::HeapCheck heap;
    CleanEnvironment env;
    {
        Policy d;
        ASSERT_EQ(DDS_DiscoveryQosPolicy_from_enabled_transport_plugin_aliases(&d.p.enabled_transports,
                                                                               "udpv4,shmem,builtin.udpv6"),
                  DDS_RETCODE_OK);
        ASSERT_EQ(DDS_StringSeq_get_length(&d.p.enabled_transports), 3);
        EXPECT_EQ(at(d.p.enabled_transports, 2), "builtin.udpv6");
        char list[DDS_TRANSPORT_ALIAS_LIST_SIZE];
        // Gives back exactly the text the sequence was made from, with the order and the short and
        // long alias forms kept.
        ASSERT_EQ(DDS_DiscoveryQosPolicy_to_enabled_transport_plugin_aliases(&d.p.enabled_transports, list),
                  DDS_RETCODE_OK);
        EXPECT_STREQ(list, "udpv4,shmem,builtin.udpv6");
    }
    // Every allocation in turn fails: each attempt reports a failure or
    // succeeds whole, and nothing is left behind.
    qolvtest::LogCapture quiet;
    int failures = 0;
    // n selects the allocation that fails. Once it is higher than the number the call makes,
    // nothing fails and the call must succeed with all three aliases.
    for (int n = 1; n < 40; ++n) {
        // Created outside the scope with the failing allocation, so neither its setup nor its
        // cleanup is hit. Its destructor releases whatever a failed attempt had already stored.
        Policy d;
        DDS_ReturnCode_t rc;
        {
            qolvtest::FailAllocation fail(static_cast<uint64_t>(n));
            rc = DDS_DiscoveryQosPolicy_from_enabled_transport_plugin_aliases(&d.p.enabled_transports,
                                                                              "udpv4,shmem,builtin.udpv6");
        }
        if (rc == DDS_RETCODE_OK) {
            EXPECT_EQ(DDS_StringSeq_get_length(&d.p.enabled_transports), 3) << n;
        } else {
            ++failures;
        }
    }
    // At least one attempt has to fail. Otherwise the failing allocation never reached the code
    // and the loop would have shown nothing.
    EXPECT_GT(failures, 0);
    failures = 0;
    for (int n = 1; n < 40; ++n) {
        Policy d;
        DDS_ReturnCode_t rc;
        {
            qolvtest::FailAllocation fail(static_cast<uint64_t>(n));
            rc = DDS_DiscoveryQosPolicy_get_default(&d.p);
        }
        failures += rc != DDS_RETCODE_OK ? 1 : 0;
        // A result of OK with three peers must have three real strings, since an entry whose copy
        // failed would show up as null.
        if (rc == DDS_RETCODE_OK && DDS_StringSeq_get_length(&d.p.initial_peers) == 3) {
            for (DDS_Long i = 0; i < 3; ++i) {
                EXPECT_NE(DDS_StringSeq_get(&d.p.initial_peers, i), nullptr) << n;
            }
        }
    }
    EXPECT_GT(failures, 0);
}
