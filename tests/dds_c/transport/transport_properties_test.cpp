// Built-in transports' property records filled from name-value properties,
// their port mappings, their clean-up, and plug-ins created from them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_transport.h"
#include "qolvcore/osapi_shmem.h"
#include "qos/property_origin.h"
#include "test_support.h"

namespace {

// Warnings are logged while it lives.
struct WarningsOn {
    // The initializer takes the old mask before the body adds the warning bit, so the destructor
    // can restore exactly what was set before.
    WarningsOn() : saved(DDSLog_g_instrumentationMask) { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN; }
    ~WarningsOn() { DDSLog_g_instrumentationMask = saved; }
    unsigned int saved;
};

// A property list built from name/value pairs.
struct Props {
    // Entries are added in the order written. An empty brace list gives a policy without entries,
    // which the shared-memory test uses for its plain defaults.
    Props(std::initializer_list<std::pair<const char *, const char *>> pairs) {
        DDS_PropertyQosPolicy_initialize(&policy);
        for (const auto &p : pairs) {
            DDS_PropertyQosPolicyHelper_add_property(&policy, p.first, p.second, DDS_BOOLEAN_FALSE);
        }
    }
    ~Props() { DDS_PropertyQosPolicy_finalize(&policy); }
    DDS_PropertyQosPolicy policy;
};

// A UDP record with its ownership, cleaned up at the end.
struct Udp {
    // The record starts as a copy of one transport's defaults, so setup has to change just the
    // fields named by properties. Pass another default record to test UDPv6 or the WAN transport.
    explicit Udp(const QOLV_Transport_UDP_Property_t &defaults = QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT)
        : record(defaults) {}
    // Cleanup needs the ownership record as well, because that is where setup notes which lists it
    // allocated.
    ~Udp() { QOLV_Transport_cleanupUDPProperty(&record, &ownership); }
    // Returns the number of applied properties, or a negative value on refusal. Tests often pass a
    // temporary Props, which is gone once the statement ends, so the strings they check later in
    // the record must not point into the policy.
    int setup(const Props &p, const char *prefix = "pre", DDS_Long classId = QOLV_TRANSPORT_CLASSID_UDPv4) {
        return QOLV_Transport_setupUDPProperty(&record, &ownership, &p.policy, prefix, classId);
    }
    QOLV_Transport_UDP_Property_t record;
    QOLV_Transport_PropertyOwnership ownership{};
};

// Tries one property per row against a fresh record, then checks the values stored for a few of
// them. The rows pin the limits: an address bit count of 128 or -128 is accepted and 129 is
// refused with the range in the log. The 33-character GUID prefix is refused for its length, with
// a different message from the one for the two-number prefix.
TEST(TransportProperties, CommonKeysAreReadOrRefused) {
    struct Case {
        const char *key;
        const char *value;
        bool ok;
        const char *logged;
    } cases[] = {
        {"pre.parent.address_bit_count", "128", true, nullptr},
        {"pre.parent.address_bit_count", "-128", true, nullptr},
        {"pre.parent.address_bit_count", "129", false, "[-128, 128]"},
        {"pre.parent.message_size_max", "udpv4_payload_size_max", true, nullptr},
        {"pre.parent.properties_bitmap", "transport_property_bitmap_default", false, "parser failure"},
        {"pre.parent.properties_bitmap", "TRANSPORT_PROPERTY_BIT_BUFFER_ALWAYS_LOANED", true, nullptr},
        {"pre.parent.classid", "UDPv4_WAN", true, nullptr},
        {"pre.parent.max_interface_count", "length_unlimited", true, nullptr},
        {"pre.participant_guid_prefix", "1,2", false, "parser failure"},
        {"pre.participant_guid_prefix", "0x1,0x2,3", true, nullptr},
        {"pre.participant_guid_prefix", "11111111111,2222222222,3333333333", false, "insufficient space"},
        {"pre.unicast_enabled", "maybe", false, "parser failure"},
        {"pre.send_blocking", "QOLV_TRANSPORT_UDPV6_BLOCKING_NEVER", false, "parser failure"},
        {"pre.send_blocking", "TRANSPORT_BLOCKING_NEVER", true, nullptr},
    };
    for (const Case &c : cases) {
        // Capture and record are new for each row, so a message or value left by an earlier row
        // cannot satisfy this one.
        qolvtest::LogCapture log;
        Udp udp;
        const int applied = udp.setup(Props{{c.key, c.value}});
        EXPECT_EQ(applied >= 0, c.ok) << c.key << "=" << c.value;
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << c.key << "=" << c.value;
        }
    }
    Udp udp;
    // Four properties are given and the result must be exactly 4. The symbolic size is written in
    // capitals here and in lower case in the table, and both spellings are accepted.
    ASSERT_EQ(udp.setup(Props{{"pre.parent.message_size_max", "UDPV4_PAYLOAD_SIZE_MAX"},
                              {"pre.participant_guid_prefix", "0x1,0x2,3"},
                              {"pre.send_blocking", "QOLV_TRANSPORT_UDPV4_BLOCKING_NEVER"},
                              {"pre.ignore_loopback_interface", "0"}}),
              4);
    EXPECT_EQ(udp.record.parent.message_size_max, 65507);
    // The prefix text mixes bases: 0x1 and 0x2 are hexadecimal and 3 is decimal, giving 1 for the
    // first word and 3 for the last.
    EXPECT_EQ(udp.record.parent.participant_guid_prefix.hostId, 1u);
    EXPECT_EQ(udp.record.parent.participant_guid_prefix.instanceId, 3u);
    EXPECT_EQ(udp.record.send_blocking, 0);
    EXPECT_EQ(udp.record.ignore_loopback_interface, 0);
    EXPECT_STREQ(udp.record.parent.thread_name_prefix, "zTr#####");

    // The UDPv6 constant is accepted when the class id is UDPv6, while the table above has the
    // same constant refused for UDPv4. The class id, not the key, decides which names are valid.
    Udp v6(QOLV_TRANSPORT_UDPV6_PROPERTY_DEFAULT);
    EXPECT_GE(v6.setup(Props{{"pre.send_blocking", "QOLV_TRANSPORT_UDPV6_BLOCKING_NEVER"}}, "pre",
                       QOLV_TRANSPORT_CLASSID_UDPv6),
              0);
}

// Covers keys that compete for one field. The parent. form of the thread name prefix wins over the
// short form, and allow_interfaces wins over allow_interfaces_list; the losing values "ignored"
// and "never" must not reach the record.
TEST(TransportProperties, ThreadNamePrefixAndInterfaceLists) {
    WarningsOn warnings;
    qolvtest::LogCapture log;
    Udp udp;
    ASSERT_GE(udp.setup(Props{{"pre.parent.thread_name_prefix", "abcdefghij"},
                              {"pre.thread_name_prefix", "ignored"},
                              {"pre.parent.allow_interfaces", "eth0, eth1"},
                              {"pre.parent.allow_interfaces_list", "never"},
                              {"pre.parent.deny_interfaces_list", "lo"}}),
              0);
    // Ten characters were given and eight are kept, so "abcdefghij" becomes "abcdefgh". The log
    // must show the full text.
    EXPECT_STREQ(udp.record.parent.thread_name_prefix, "abcdefgh");
    EXPECT_TRUE(log.contains("abcdefghij")) << "the truncation is reported";
    ASSERT_EQ(udp.record.parent.allow_interfaces_list_length, 2);
    // The list was given as "eth0, eth1", so the blank after the comma must not become part of the
    // second name.
    EXPECT_STREQ(udp.record.parent.allow_interfaces_list[1], "eth1");
    EXPECT_EQ(udp.ownership.allow_interfaces_list_allocated, 1);
    ASSERT_EQ(udp.record.parent.deny_interfaces_list_length, 1);
    EXPECT_STREQ(udp.record.parent.deny_interfaces_list[0], "lo");

    // With no competing parent. key the short form is used, and its eight characters fit without
    // being cut.
    Udp plain;
    ASSERT_GE(plain.setup(Props{{"pre.thread_name_prefix", "zTrmy#12"}}), 0);
    EXPECT_STREQ(plain.record.parent.thread_name_prefix, "zTrmy#12");
}

// Checks both forms of comm_ports. A bare 7400 fills all three ports. In JSON, a missing public
// port takes the host port, so rtps 7400 with host 1234 gives 7400, 1234, 1234, while an explicit
// public 4321 is kept. An empty default object gives three zeros, but leaving the default out is
// an error, as is a port of 70000, which exceeds the 16-bit limit of 65535.
TEST(TransportProperties, CommPortsFromANumberOrJson) {
    struct Case {
        const char *value;
        std::vector<QOLV_Transport_UDP_WAN_CommPortsMappingInfo> expected;
        const char *logged;
    } cases[] = {
        {"7400", {{7400, 7400, 7400}}, nullptr},
        {R"({"default": {"rtps": 7400, "host": 1234}, "mappings": [{"rtps": 7401, "host": 1235, "public": 4321}]})",
         {{7400, 1234, 1234}, {7401, 1235, 4321}},
         nullptr},
        {R"({"default": {}})", {{0, 0, 0}}, nullptr},
        {R"({"mappings": [{"rtps": 1}]})", {}, "default comm_ports"},
        {R"({"default": {"host": "x"}})", {}, "host node value"},
        {R"({"default": {"public": 70000}})", {}, "public node value"},
        {R"({"default": {}, "mappings": [7]})", {}, "parse default node"},
        {"{not json", {}, "parse JSON string: "},
    };
    for (const Case &c : cases) {
        qolvtest::LogCapture log;
        Udp udp(QOLV_TRANSPORT_UDPV4_WAN_PROPERTY_DEFAULT);
        const int applied = udp.setup(Props{{"pre.comm_ports", c.value}}, "pre", QOLV_TRANSPORT_CLASSID_UDPv4_WAN);
        // An empty expected list marks a row that must be refused. Besides returning -1, setup
        // must leave neither a list nor an ownership mark, so the cleanup in the destructor finds
        // nothing to free.
        if (c.expected.empty()) {
            EXPECT_EQ(applied, -1) << c.value;
            EXPECT_TRUE(log.contains(c.logged)) << c.value;
            EXPECT_EQ(udp.record.comm_ports_list, nullptr) << c.value;
            EXPECT_EQ(udp.ownership.comm_ports_list_allocated, 0) << c.value;
            continue;
        }
        ASSERT_GE(applied, 1) << c.value;
        ASSERT_EQ(udp.record.comm_ports_list_length, static_cast<DDS_Long>(c.expected.size())) << c.value;
        // Order matters: the default mapping is element 0 and the entries of "mappings" follow it.
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(udp.record.comm_ports_list[i].rtps_port, c.expected[i].rtps_port) << c.value;
            EXPECT_EQ(udp.record.comm_ports_list[i].host_port, c.expected[i].host_port) << c.value;
            EXPECT_EQ(udp.record.comm_ports_list[i].public_port, c.expected[i].public_port) << c.value;
        }
    }
}

TEST(TransportProperties, StrippedListsAreValidatedAgainstTheTransportKeys) {
    // What the configurator hands over: stripped keys and its own.
    Props accepted{{"prefix", "dds.transport.UDPv4.builtin."},
                   {"thread_name_prefix", "zTrab#12"},
                   {"property_validation_action", "VALIDATION_ACTION_EXCEPTION"},
                   {"participant_guid_prefix", "0x1,0x2,0x3"},
                   {"parent.domain_participant_ptr", "0x1234"},
                   {"send_socket_buffer_size", "65536"}};
    Udp ok;
    // A null prefix means the keys are matched as they stand. The list also holds entries that are
    // not UDP settings, such as "prefix" and "property_validation_action", and these must not be
    // taken for unknown keys.
    EXPECT_GE(ok.setup(accepted, nullptr), 0);
    EXPECT_EQ(ok.record.send_socket_buffer_size, 65536);

    qolvtest::LogCapture log;
    Udp refused;
    // The misspelled key makes the whole setup fail with -1. The log has to name the prefix from
    // the list, since the stripped key alone does not tell which transport it was meant for.
    EXPECT_EQ(
        refused.setup(Props{{"prefix", "dds.transport.UDPv4.builtin."}, {"send_socket_bufer_size", "1"}}, nullptr), -1);
    EXPECT_TRUE(log.contains("dds.transport.UDPv4.builtin."));
    Udp skipped;
    // The skip action lets an unknown key through without failing the setup.
    EXPECT_GE(
        skipped.setup(Props{{"property_validation_action", "VALIDATION_ACTION_SKIP"}, {"anything", "1"}}, nullptr), 0);
}

// The same pointer property is applied twice, first as if set through the API and then marked as
// coming from a configuration document. The first must store the address; the second must leave
// the field null and log a warning, yet still succeed.
TEST(TransportProperties, PointerFromAConfigurationDocumentIsNotUsed) {
    int listener = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void *>(&listener));
    Udp api;
    ASSERT_GE(api.setup(Props{{"pre.wan_listener_ptr", text}}), 1);
    EXPECT_EQ(api.record.wan_listener, &listener);

    // The mark is made by name and value, outside any property list, so the identical Props below
    // is now treated differently.
    DDS_PropertyQosPolicy_mark_configured_propertyI("pre.wan_listener_ptr", text);
    WarningsOn warnings;
    qolvtest::LogCapture log;
    Udp loaded;
    ASSERT_GE(loaded.setup(Props{{"pre.wan_listener_ptr", text}}), 0);
    EXPECT_EQ(loaded.record.wan_listener, nullptr);
    EXPECT_TRUE(log.contains("configuration document"));
    // The marks are not tied to a list or a record, so they are cleared here to keep them from
    // affecting later tests.
    DDS_PropertyQosPolicy_clear_configured_propertiesI();
}

// Counterpart of Udp for shared memory. Tests call the setup function directly because it takes
// extra arguments, and may change the record beforehand.
struct Shmem {
    ~Shmem() { QOLV_Transport_cleanupShmemProperty(&record, &ownership); }
    QOLV_Transport_Shmem_Property_t record = QOLV_TRANSPORT_SHMEM_PROPERTY_DEFAULT;
    QOLV_Transport_PropertyOwnership ownership{};
};

TEST(TransportProperties, SharedMemoryCompatibilityAndNetworkAddress) {
    DDS_ProductVersion_t old = {5, 1, 0, 0};
    Props none{};
    // The robust mutex setting lives outside the records and influences the level chosen, so it is
    // saved here and put back after the table.
    const int robust = ZUVOsapiSharedMemorySemMutex_useRobustMutex();
    ZUVOsapiSharedMemorySemMutex_setUseRobustMutex(1);
    {
        Shmem s;
        ASSERT_GE(QOLV_Transport_setupShmemProperty(&s.record, &s.ownership, &none.policy, nullptr, nullptr, &old), 0);
        EXPECT_EQ(s.record.compatibility_level, 5) << "robust mutexes with any minimum version";
    }
    ZUVOsapiSharedMemorySemMutex_setUseRobustMutex(0);
    // Without robust mutexes the minimum version decides the level. The last two rows sit on
    // either side of a boundary: 4.5 with third number 0x36 gives 2, and with 0x35 gives 1.
    struct {
        DDS_ProductVersion_t version;
        int16_t level;
    } levels[] = {{{7, 2, 0, 0}, 4}, {{6, 1, 0, 0}, 4}, {{5, 0, 0, 0}, 2}, {{4, 5, 0x36, 0}, 2}, {{4, 5, 0x35, 0}, 1}};
    for (const auto &l : levels) {
        Shmem s;
        ASSERT_GE(
            QOLV_Transport_setupShmemProperty(&s.record, &s.ownership, &none.policy, nullptr, nullptr, &l.version), 0);
        EXPECT_EQ(s.record.compatibility_level, l.level) << int(l.version.major) << "." << int(l.version.minor);
    }
    ZUVOsapiSharedMemorySemMutex_setUseRobustMutex(robust);

    // Mode 2 takes the address from the GUID prefix, never more than its
    // twelve octets even when the address bit count asks for sixteen.
    DDS_WireProtocolQosPolicy wire;
    DDS_WireProtocolQosPolicy_get_default(&wire);
    wire.rtps_auto_id_kind = DDS_RTPS_AUTO_ID_FROM_UUID;
    Shmem s;
    // The mode has to be set before setup runs, because setup derives the address from it.
    s.record.mode = 2;
    Props prefix{{"parent.address_bit_count", "-128"}, {"participant_guid_prefix", "0x01020304,0x05060708,0x090A0B0C"}};
    ASSERT_GE(QOLV_Transport_setupShmemProperty(&s.record, &s.ownership, &prefix.policy, &wire, nullptr, nullptr), 0);
    // Each 32-bit word is laid out high octet first, so 0x01020304 becomes 1, 2, 3, 4. Three words
    // fill twelve octets and the last four stay zero.
    const uint8_t expected[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s.record.network_address, expected, 16), 0);

    // The disabling property counts as applied and setup succeeds; the effect shows in the mode,
    // which becomes 1.
    Shmem disabled;
    Props disable{{"CORE_6518_unit_test_disable_shmem", "TRUE"}};
    ASSERT_GE(QOLV_Transport_setupShmemProperty(&disabled.record, &disabled.ownership, &disable.policy, nullptr,
                                                nullptr, nullptr),
              1);
    EXPECT_EQ(disabled.record.mode, 1);
}

// Goes through the create functions instead of the setup functions. Keys carry no prefix here, and
// the class id comes from the function called.
TEST(TransportProperties, PluginsCreatedFromPropertiesCarryThem) {
    uint8_t address[16] = {};
    Props props{{"send_socket_buffer_size", "4096"}, {"parent.allow_interfaces", "eth0"}};
    QOLV_Transport_Plugin *plugin = QOLV_Transport_UDPv4_create(address, &props.policy);
    ASSERT_NE(plugin, nullptr);
    // The plugin exposes its properties through a general pointer, so the cast must match the
    // transport that was created. The record is read before the plugin is deleted.
    const auto *record = reinterpret_cast<const QOLV_Transport_UDP_Property_t *>(plugin->property);
    EXPECT_EQ(record->parent.classid, QOLV_TRANSPORT_CLASSID_UDPv4);
    EXPECT_EQ(record->send_socket_buffer_size, 4096);
    ASSERT_EQ(record->parent.allow_interfaces_list_length, 1);
    EXPECT_STREQ(record->parent.allow_interfaces_list[0], "eth0");
    plugin->delete_cEA(plugin, nullptr);

    qolvtest::LogCapture log;
    Props bad{{"send_socket_buffer_size", "big"}};
    // A value that does not parse makes creation return null, so there is no plugin to delete.
    EXPECT_EQ(QOLV_Transport_UDPv6_create(address, &bad.policy), nullptr);
    EXPECT_TRUE(log.contains("UDPv6 Transport: Properties not properly set"));
    // Setup accepts this property, as tested above, but creation then yields no plugin.
    Props disabled{{"CORE_6518_unit_test_disable_shmem", "true"}};
    EXPECT_EQ(QOLV_Transport_Shmem_create(address, &disabled.policy, nullptr), nullptr);
}

}  // namespace
