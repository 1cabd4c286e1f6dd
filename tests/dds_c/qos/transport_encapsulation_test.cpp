// Transport encapsulation settings: core conversion, locator encapsulations,
// network-address agreement, consistency and saving.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "qolvcore/netio.h"
#include "qolvcore/pres_types.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

// Turns transport encapsulation settings into encapsulation ids on locators and into a core
// property list, and checks the consistency, equality and saving of the policy that holds them. A
// test appends settings with add(), converts them with locators() or a direct call, then reads the
// locator arrays, the list or the captured log. The unicast array and its count go both into and
// out of locators(), so a second call in the same test starts from what the first one left.
class TransportEncapsulation : public ::testing::Test {
protected:
    void SetUp() override {
        DDS_TransportEncapsulationQosPolicy_initialize(&policy);
        ZUVNetioConfigurator_initialize(&configurator, ZUV_NETIO_TRANSPORT_UDPv4 | ZUV_NETIO_TRANSPORT_SHMEM);
        savedMask = DDSLog_g_instrumentationMask;
        // A setting that matches no locator still gives OK, so the log is the only sign of it; the
        // warning level is switched on to let that message through.
        DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
    }
    void TearDown() override {
        DDSLog_g_instrumentationMask = savedMask;
        DDS_TransportEncapsulationQosPolicy_finalize(&policy);
    }
    // Appends one setting at index n, the old length, so a second call fills value[1]. An empty
    // transport list stands for all transports. A failed ASSERT leaves this helper but not the
    // test that called it.
    void add(std::initializer_list<const char *> transports, std::initializer_list<DDS_EncapsulationId_t> ids) {
        const DDS_Long n = DDS_TransportEncapsulationSettingsSeq_get_length(&policy.value);
        ASSERT_TRUE(DDS_TransportEncapsulationSettingsSeq_ensure_length(&policy.value, n + 1, n + 1));
        DDS_TransportEncapsulationSettings_t *s = DDS_TransportEncapsulationSettingsSeq_get_reference(&policy.value, n);
        const auto t = static_cast<DDS_Long>(transports.size());
        ASSERT_TRUE(DDS_StringSeq_ensure_length(&s->transports, t, t));
        DDS_Long i = 0;
        for (const char *alias : transports) {
            char **slot = DDS_StringSeq_get_reference(&s->transports, i++);
            // The sequence owns its strings: what the slot already holds is freed before the
            // pointer is replaced by a duplicate, which the policy's finalize releases in
            // TearDown.
            DDS_String_free(*slot);
            *slot = alias != nullptr ? DDS_String_dup(alias) : nullptr;
        }
        const auto k = static_cast<DDS_Long>(ids.size());
        ASSERT_TRUE(DDS_EncapsulationIdSeq_ensure_length(&s->encapsulations, k, k));
        i = 0;
        for (DDS_EncapsulationId_t id : ids) {
            *DDS_EncapsulationIdSeq_get_reference(&s->encapsulations, i++) = id;
        }
    }
    // The unicast count is passed by address because the conversion may fill in default locators
    // and set it. The multicast count goes by value, so multicast locators must be in place
    // beforehand.
    DDS_ReturnCode_t locators() {
        return DDS_TransportEncapsulationQosPolicy_to_presentation_locators(
            &policy, unicast, &unicastCount, PRES_LOCATOR_LIST_MAX, multicast, multicastCount, 0, 0,
            &DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS, "", &configurator);
    }
    static std::vector<uint16_t> ids(const PRESLocator &l) {
        return std::vector<uint16_t>(l.encapsulation, l.encapsulation + l.encapsulationCount);
    }

    // Declared first, so it is constructed before the other members and destroyed after them, when
    // TearDown has already finalized the policy.
    qolvtest::HeapCheck heap;
    DDS_TransportEncapsulationQosPolicy policy;
    ZUVNetioConfigurator configurator{};
    PRESLocator unicast[PRES_LOCATOR_LIST_MAX]{};
    PRESLocator multicast[2]{};
    // Zero makes the conversion fill in the default locators; with another count it works on the
    // locators already in the array.
    DDS_Long unicastCount = 0;
    DDS_Long multicastCount = 1;
    unsigned savedMask = 0;
};

TEST_F(TransportEncapsulation, EveryTransportSettingReachesEveryLocator) {
    // The multicast locator is built by hand as a UDPv4 one. The IPv4 address takes the last four
    // of the sixteen octets, so this is 239.0.0.0.
    multicast[0].kind = 1;
    multicast[0].address[12] = 239;
    add({}, {6, 7});
    ASSERT_EQ(locators(), DDS_RETCODE_OK);
    ASSERT_EQ(unicastCount, 2);  // the default locators were filled in
    // For participant index 0 the port is 7400 + 2 * 0 + 11.
    EXPECT_EQ(unicast[0].port, 7411u);
    for (const PRESLocator &l : {unicast[0], unicast[1], multicast[0]}) {
        EXPECT_EQ(ids(l), (std::vector<uint16_t>{6, 7}));
    }
}

TEST_F(TransportEncapsulation, NamedTransportOnlyReachesItsLocators) {
    add({"udpv4"}, {1});
    multicastCount = 0;
    ASSERT_EQ(locators(), DDS_RETCODE_OK);
    ASSERT_EQ(unicastCount, 2);
    // Shared memory comes first and UDPv4 second, so id 1 must land on unicast[1] alone.
    EXPECT_EQ(unicast[0].kind, 0x01000000);
    EXPECT_TRUE(ids(unicast[0]).empty());
    EXPECT_EQ(ids(unicast[1]), std::vector<uint16_t>{1});

    // Only a shared-memory locator: the pair finds nothing.
    unicastCount = 1;
    // The count of one hides the UDPv4 locator and, not being zero, keeps the defaults from being
    // filled in again, which would bring the match back.
    unicast[0].encapsulationCount = 0;
    qolvtest::LogCapture log;
    ASSERT_EQ(locators(), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("did not find locators for specified transport-encapsulation pair"));
}

TEST_F(TransportEncapsulation, UnknownAliasFailsTheConversion) {
    // The configurator has UDPv4 and shared memory, so this alias names a transport it does not
    // know. That is an error, unlike a known transport without locators.
    add({"udpv6"}, {1});
    qolvtest::LogCapture log;
    EXPECT_NE(locators(), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("transport with specified alias not found"));
    PRESTransportEncapsulationQosPolicy list = {nullptr, 0, 0};
    EXPECT_EQ(DDS_TransportEncapsulationQosPolicy_to_presentation_qos_policy(&policy, nullptr, 1, &configurator),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_NE(DDS_TransportEncapsulationQosPolicy_to_presentation_qos_policy(&policy, &list, 1, &configurator),
              DDS_RETCODE_OK);
    // The list is released after the failed conversion too, in case entries were made before the
    // alias was looked up.
    DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(&list);
}

TEST_F(TransportEncapsulation, CoreListHasOnePropertyPerTransportAndSetting) {
    PRESTransportEncapsulationQosPolicy list = {nullptr, 0, 0};
    ASSERT_EQ(DDS_TransportEncapsulationQosPolicy_to_presentation_qos_policy(&policy, &list, 1, &configurator),
              DDS_RETCODE_OK);
    EXPECT_EQ(list.count, 0);
    add({"udpv4", "shmem"}, {0, 1});
    add({}, {6});
    ASSERT_EQ(DDS_TransportEncapsulationQosPolicy_to_presentation_qos_policy(&policy, &list, 1, &configurator),
              DDS_RETCODE_OK);
    // The first setting gives one property for each of its two aliases, in alias order, and the
    // setting without aliases gives a single one marked for all transports: 2 + 1 = 3.
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.property[0].transport->kind, 1);
    EXPECT_EQ(list.property[1].transport->kind, 0x01000000);
    EXPECT_TRUE(list.property[2].allTransports);
    EXPECT_EQ(list.property[2].encapsulationCount, 1u);
    DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(&list);
    EXPECT_EQ(list.capacity, 0);
}

TEST_F(TransportEncapsulation, LocatorKeepsFourIdentifiers) {
    // Six ids are given but a locator has room for four. The first four are kept in order, and the
    // excess is logged while the call still returns OK.
    add({}, {0, 1, 6, 7, 0xc000, 0xc001});
    multicastCount = 0;
    qolvtest::LogCapture log;
    ASSERT_EQ(locators(), DDS_RETCODE_OK);
    EXPECT_EQ(ids(unicast[0]), (std::vector<uint16_t>{0, 1, 6, 7}));
    EXPECT_TRUE(log.size() >= 1u);
}

TEST(TransportEncapsulationAddress, BitCountSelectsTheComparedBits) {
    uint8_t network[16] = {10, 20, 30, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    struct Case {
        DDS_Long bits;
        int octet;      // octet of the locator changed, -1 none
        uint8_t value;  // its new value
        bool equal;
    };
    // The bit count says how many bits are ignored: trailing ones when positive, leading ones when
    // negative. 96 compares octets 0 to 3 and -96 octets 12 to 15; 0 compares everything and 128
    // nothing. 100 leaves 28 bits, ending in the high half of octet 3, so 0x4f matches 0x40 and
    // 0x50 does not. -100 starts at the low half of octet 12, so 0xf1 matches 1 and 0x12 does not.
    const Case cases[] = {
        {96, -1, 0, true},      {96, 3, 0x41, false},    {96, 4, 9, true},     {-96, 12, 9, false},
        {-96, 11, 9, true},     {0, 15, 9, false},       {100, 3, 0x4f, true}, {100, 3, 0x50, false},
        {-100, 12, 0xf1, true}, {-100, 12, 0x12, false}, {128, 0, 99, true},
    };
    for (const Case &c : cases) {
        PRESLocator l{};
        std::memcpy(l.address, network, 16);
        if (c.octet >= 0) {
            l.address[c.octet] = c.value;
        }
        EXPECT_EQ(DDS_TransportEncapsulationSettings_is_network_address_equal(network, c.bits, &l) != 0, c.equal)
            << c.bits << " octet " << c.octet;
    }
}

TEST_F(TransportEncapsulation, ConsistencyEqualityAndSave) {
    add({"udpv4"}, {6, 7});
    EXPECT_TRUE(DDS_TransportEncapsulationQosPolicy_is_consistentI(&policy));
    DDS_TransportEncapsulationQosPolicy other;
    DDS_TransportEncapsulationQosPolicy_initialize(&other);
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_TransportEncapsulationQosPolicy_equals(&other, &policy));
        // The plain comparison is silent. This has to be checked before the reporting form below
        // writes to the same log.
        EXPECT_EQ(log.size(), 0u);
        EXPECT_FALSE(DDS_TransportEncapsulationQosPolicy_is_equalI(&other, &policy));
        EXPECT_TRUE(log.contains("sequence length"));
    }
    // Saving writes the differences from the base policy, here the still empty one, so both ids
    // appear. Once the base is a copy, the same call writes nothing.
    const std::string out =
        qostest::saved([&](ZUVXMLSaveContext *c) { DDS_TransportEncapsulationQosPolicy_save(&policy, &other, c); });
    EXPECT_TRUE(qostest::has(out, "<encapsulation>")) << out;
    EXPECT_TRUE(qostest::has(out, "<element>6</element>")) << out;
    EXPECT_TRUE(qostest::has(out, "<element>7</element>")) << out;
    ASSERT_EQ(DDS_TransportEncapsulationQosPolicy_copy(&other, &policy), &other);
    EXPECT_TRUE(DDS_TransportEncapsulationQosPolicy_equals(&other, &policy));
    EXPECT_EQ(
        qostest::saved([&](ZUVXMLSaveContext *c) { DDS_TransportEncapsulationQosPolicy_save(&policy, &other, c); }),
        "");
    DDS_TransportEncapsulationQosPolicy_finalize(&other);

    // This is the second setting, so the message must name index 1. An empty alias is refused,
    // although an empty alias list is allowed.
    add({""}, {});
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_TransportEncapsulationQosPolicy_is_consistentI(&policy));
    EXPECT_TRUE(log.contains("value[1].transports (empty string)"));
}

}  // namespace
