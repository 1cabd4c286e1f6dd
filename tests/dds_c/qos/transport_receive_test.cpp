// Unicast and multicast receive settings: locators, consistency, equality
// and saving.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/netio.h"
#include "qolvcore/pres_types.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

// Turns unicast and multicast receive settings into locators with addresses and ports, and checks
// the consistency, copying, equality and saving of both policies. The helpers append one setting
// at a time to a policy; the fixture's wrappers then convert that policy for domain 0 into an
// array and a count that the tests read. Where a failure or a dropped locator is expected, the
// captured log is often part of the result. Consistency and saving work on the policies directly,
// without any locators.
void setStrings(DDS_StringSeq *seq, std::initializer_list<const char *> items) {
    const auto n = static_cast<DDS_Long>(items.size());
    // The maximum is raised first because the length cannot go beyond it.
    ASSERT_TRUE(DDS_StringSeq_set_maximum(seq, n));
    ASSERT_TRUE(DDS_StringSeq_set_length(seq, n));
    DDS_Long i = 0;
    for (const char *s : items) {
        char **slot = DDS_StringSeq_get_reference(seq, i++);
        // The sequence owns its strings, so an old one is freed before its pointer is overwritten.
        // A null item stays null, which the consistency cases rely on.
        DDS_String_free(*slot);
        *slot = s != nullptr ? DDS_String_dup(s) : nullptr;
    }
}

// Grows the sequence by one and fills the new last element. The returned pointer goes into the
// sequence's own buffer, so it should be used before another setting is added, as growing may move
// the buffer.
DDS_TransportUnicastSettings_t *addUnicast(DDS_TransportUnicastQosPolicy *p, std::initializer_list<const char *> tr,
                                           DDS_Long port) {
    const DDS_Long n = DDS_TransportUnicastSettingsSeq_get_length(&p->value);
    DDS_TransportUnicastSettingsSeq_ensure_length(&p->value, n + 1, n + 1);
    DDS_TransportUnicastSettings_t *s = DDS_TransportUnicastSettingsSeq_get_reference(&p->value, n);
    setStrings(&s->transports, tr);
    s->receive_port = port;
    return s;
}

// Works like addUnicast, with a receive address as well. A null address is stored as a null
// pointer and not as an empty string, so a test can see what the consistency check makes of it.
DDS_TransportMulticastSettings_t *addMulticast(DDS_TransportMulticastQosPolicy *p,
                                               std::initializer_list<const char *> tr, const char *address,
                                               DDS_Long port) {
    const DDS_Long n = DDS_TransportMulticastSettingsSeq_get_length(&p->value);
    DDS_TransportMulticastSettingsSeq_ensure_length(&p->value, n + 1, n + 1);
    DDS_TransportMulticastSettings_t *s = DDS_TransportMulticastSettingsSeq_get_reference(&p->value, n);
    setStrings(&s->transports, tr);
    // A newly made element may already own an address string, which would leak if the pointer were
    // just replaced.
    DDS_String_free(s->receive_address);
    s->receive_address = address != nullptr ? DDS_String_dup(address) : nullptr;
    s->receive_port = port;
    return s;
}

// Both policies are converted into the same array and count, so the outcome of one conversion has
// to be checked before the next one is run.
class TransportReceive : public ::testing::Test {
protected:
    void SetUp() override {
        DDS_TransportUnicastQosPolicy_initialize(&unicast);
        DDS_TransportMulticastQosPolicy_initialize(&multicast);
        ZUVNetioConfigurator_initialize(&configurator, ZUV_NETIO_TRANSPORT_UDPv4 | ZUV_NETIO_TRANSPORT_SHMEM);
        savedMask = DDSLog_g_instrumentationMask;
        DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;  // the locator warnings are checked
    }
    void TearDown() override {
        DDSLog_g_instrumentationMask = savedMask;
        DDS_TransportUnicastQosPolicy_finalize(&unicast);
        DDS_TransportMulticastQosPolicy_finalize(&multicast);
    }
    // The builtin flag picks the port offset when the policy has no settings: 10 for builtin
    // traffic and 11 for user traffic. A setting without a port of its own uses the user offset
    // whatever the flag says.
    DDS_ReturnCode_t unicastLocators(DDS_Long participantIndex, DDS_Boolean builtin,
                                     const DDS_RtpsWellKnownPorts_t &ports = DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS) {
        return DDS_TransportUnicastQosPolicy_to_default_locators(&unicast, locators, &count, PRES_LOCATOR_LIST_MAX, 0,
                                                                 participantIndex, &ports, "", &configurator, builtin);
    }
    // A smaller max lets a test reach the capacity limit with the full-size array still behind it.
    DDS_ReturnCode_t multicastLocators(DDS_Long max = PRES_LOCATOR_LIST_MAX) {
        return DDS_TransportMulticastQosPolicy_to_locators(&multicast, locators, &count, max, 0,
                                                           &DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS, "", &configurator);
    }
    void expectPorts(DDS_Long n, uint32_t port) {
        // The count is asserted before the loop so that a wrong number of locators is reported
        // once and no stale entries are compared.
        ASSERT_EQ(count, n);
        for (DDS_Long i = 0; i < n; ++i) {
            EXPECT_EQ(locators[i].port, port) << i;
        }
    }

    qolvtest::HeapCheck heap;
    DDS_TransportUnicastQosPolicy unicast;
    DDS_TransportMulticastQosPolicy multicast;
    ZUVNetioConfigurator configurator{};
    PRESLocator locators[PRES_LOCATOR_LIST_MAX]{};
    // Starts at a value that no test expects, so a conversion that leaves the count alone is
    // noticed.
    DDS_Long count = 99;
    unsigned savedMask = 0;
};

TEST_F(TransportReceive, DefaultUnicastUsesWellKnownPorts) {
    ASSERT_EQ(unicastLocators(1, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    // Participant index 1 gives 7400 + 2 * 1 + 11 = 7413 for user traffic; the builtin call below
    // gives 7400 + 2 * 1 + 10 = 7412.
    expectPorts(2, 7413);  // shared memory and UDPv4
    ASSERT_EQ(unicastLocators(1, DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    expectPorts(2, 7412);

    qolvtest::LogCapture log;
    // With no setting to supply a port, the formula needs a participant index, and a negative one
    // is an error.
    EXPECT_EQ(unicastLocators(-1, DDS_BOOLEAN_FALSE), DDS_RETCODE_ERROR);
}

TEST_F(TransportReceive, UnicastSettingsUseTheirPortOrTheUserFormula) {
    addUnicast(&unicast, {"udpv4"}, 7777);
    addUnicast(&unicast, {"shmem"}, 0);
    ASSERT_EQ(unicastLocators(3, DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    ASSERT_EQ(count, 2);
    // The locators follow the order of the settings, so UDPv4 comes first here, although the
    // defaults begin with shared memory.
    EXPECT_EQ(locators[0].kind, 1);
    EXPECT_EQ(locators[0].port, 7777u);
    // Port 0 in a setting means that the formula is used: 7400 + 6 + 11 = 7417. The offset is 11
    // even though the builtin flag is set.
    EXPECT_EQ(locators[1].port, 7400u + 2 * 3 + 11);
}

TEST_F(TransportReceive, PortsThatDoNotFitAreRefused) {
    DDS_RtpsWellKnownPorts_t ports = DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS;
    ports.port_base = 0x7fffff00;
    // For participant index 2 this term alone is 2 * 0x40000000 = 0x80000000, one more than a
    // signed 32-bit port can hold.
    ports.participant_id_gain = 0x40000000;
    qolvtest::LogCapture log;
    EXPECT_EQ(unicastLocators(2, DDS_BOOLEAN_FALSE, ports), DDS_RETCODE_BAD_PARAMETER);
    // A setting with port 0 goes through the same formula, so it must be refused just like the
    // defaults were.
    addUnicast(&unicast, {}, 0);
    EXPECT_EQ(unicastLocators(2, DDS_BOOLEAN_FALSE, ports), DDS_RETCODE_BAD_PARAMETER);
    addMulticast(&multicast, {}, "239.255.0.1", 0);
    // The participant gain is put back to a small value so that the domain term is what overflows
    // next: 2 * 0x7fffffff. The conversion is called directly because the wrapper is fixed to
    // domain 0.
    ports.participant_id_gain = 2;
    ports.domain_id_gain = 0x7fffffff;
    EXPECT_EQ(DDS_TransportMulticastQosPolicy_to_locators(&multicast, locators, &count, PRES_LOCATOR_LIST_MAX, 2,
                                                          &ports, "", &configurator),
              DDS_RETCODE_BAD_PARAMETER);
}

// The same unknown alias is an error for unicast, while for multicast the setting is skipped and
// the call succeeds with no locators. The multicast message also names the address.
TEST_F(TransportReceive, MissingTransportFailsUnicastButOnlyWarnsMulticast) {
    addUnicast(&unicast, {"udpv6"}, 0);
    addMulticast(&multicast, {"udpv6"}, "239.255.0.1", 0);
    qolvtest::LogCapture log;
    EXPECT_EQ(unicastLocators(0, DDS_BOOLEAN_FALSE), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("no unicast transport locators: udpv6"));
    EXPECT_EQ(multicastLocators(), DDS_RETCODE_OK);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(log.contains("no multicast transport locators: 239.255.0.1 udpv6"));
}

TEST_F(TransportReceive, MulticastLocators) {
    addMulticast(&multicast, {}, "239.255.0.1", 0);
    addMulticast(&multicast, {"udpv4"}, "239.255.0.2", 9000);
    ASSERT_EQ(multicastLocators(), DDS_RETCODE_OK);
    // The first setting names no transport and yet gives just one locator, as shared memory adds
    // none for a multicast address.
    ASSERT_EQ(count, 2);
    // Without a port of its own the setting gets 7400 + 1 in domain 0; the participant index has
    // no part in a multicast port.
    EXPECT_EQ(locators[0].port, 7401u);
    EXPECT_EQ(locators[0].address[15], 1);
    EXPECT_EQ(locators[1].port, 9000u);

    qolvtest::LogCapture log;
    ASSERT_EQ(multicastLocators(1), DDS_RETCODE_OK);  // excess: warned, stops at once
    EXPECT_EQ(count, 1);
    EXPECT_EQ(log.size(), 1u);

    addMulticast(&multicast, {}, "not an address", 0);
    // One address that cannot be parsed fails the whole conversion, although the two settings
    // before it are good.
    EXPECT_EQ(multicastLocators(), DDS_RETCODE_ERROR);

    // The settings are removed first because the unicast-only kind is inconsistent with a value
    // that has elements.
    DDS_TransportMulticastSettingsSeq_set_length(&multicast.value, 0);
    multicast.kind = DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS;
    ASSERT_EQ(multicastLocators(), DDS_RETCODE_OK);
    // -1 says that multicast is switched off, which callers can tell from 0, where multicast is on
    // but no locator was found.
    EXPECT_EQ(count, -1);
}

TEST_F(TransportReceive, ConsistencyRules) {
    struct Case {
        std::initializer_list<const char *> transports;
        DDS_Long port;
        const char *message;  // null: consistent
    };
    // Each case is applied to a unicast and a multicast policy alike, since the rules for aliases
    // and ports are the same and the messages do not name the policy.
    const Case cases[] = {
        {{"udpv4"}, 0, nullptr},
        {{"udpv4", nullptr}, 0, "value[0].transports (null string)"},
        {{""}, 0, "value[0].transports (empty string)"},
        {{}, -1, "value[0].receive_port<0"},
    };
    for (const Case &c : cases) {
        DDS_TransportUnicastQosPolicy u;
        DDS_TransportUnicastQosPolicy_initialize(&u);
        addUnicast(&u, c.transports, c.port);
        DDS_TransportMulticastQosPolicy m;
        DDS_TransportMulticastQosPolicy_initialize(&m);
        // The address is null in every case, so it must not count as an inconsistency. The pointer
        // is kept because the check changes the setting in place.
        DDS_TransportMulticastSettings_t *ms = addMulticast(&m, c.transports, nullptr, c.port);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_TransportUnicastQosPolicy_is_consistentI(&u), c.message == nullptr);
        EXPECT_EQ(DDS_TransportMulticastQosPolicy_is_consistentI(&m), c.message == nullptr);
        if (c.message != nullptr) {
            // Two messages are expected, one from each policy.
            EXPECT_EQ(log.count(c.message), 2u) << c.message;
        } else {
            ASSERT_NE(ms->receive_address, nullptr);  // a null address becomes ""
            EXPECT_STREQ(ms->receive_address, "");
        }
        DDS_TransportUnicastQosPolicy_finalize(&u);
        DDS_TransportMulticastQosPolicy_finalize(&m);
    }
    addMulticast(&multicast, {}, "239.255.0.1", 0);
    multicast.kind = DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS;
    qolvtest::LogCapture log;
    EXPECT_FALSE(DDS_TransportMulticastQosPolicy_is_consistentI(&multicast));
    EXPECT_TRUE(log.contains("kind ==  DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS but value has elements"));
}

TEST_F(TransportReceive, CopyEqualityAndReports) {
    addUnicast(&unicast, {"udpv4"}, 7000);
    DDS_TransportUnicastQosPolicy other;
    DDS_TransportUnicastQosPolicy_initialize(&other);
    ASSERT_EQ(DDS_TransportUnicastQosPolicy_copy(&other, &unicast), &other);
    EXPECT_TRUE(DDS_TransportUnicastQosPolicy_equals(&other, &unicast));
    {
        qolvtest::LogCapture log;
        // Changing the copy must leave the source at 7000, which also shows that the copy has
        // elements of its own.
        DDS_TransportUnicastSettingsSeq_get_reference(&other.value, 0)->receive_port = 7001;
        EXPECT_FALSE(DDS_TransportUnicastQosPolicy_equals(&other, &unicast));
        EXPECT_EQ(log.size(), 0u);
        EXPECT_FALSE(DDS_TransportUnicastQosPolicy_is_equalI(&other, &unicast, DDS_BOOLEAN_TRUE));
        EXPECT_TRUE(log.contains("default_unicast value.receive_port"));
        // Now the lengths differ as well as the ports, and the length is what has to be reported.
        addUnicast(&other, {}, 0);
        EXPECT_FALSE(DDS_TransportUnicastQosPolicy_is_equalI(&other, &unicast, DDS_BOOLEAN_TRUE));
        EXPECT_TRUE(log.contains("sequence length"));
        EXPECT_EQ(DDS_TransportUnicastQosPolicy_copy(nullptr, &unicast), nullptr);
    }
    DDS_TransportUnicastQosPolicy_finalize(&other);

    addMulticast(&multicast, {}, "239.255.0.1", 0);
    DDS_TransportMulticastQosPolicy m2;
    DDS_TransportMulticastQosPolicy_initialize(&m2);
    ASSERT_EQ(DDS_TransportMulticastQosPolicy_copy(&m2, &multicast), &m2);
    EXPECT_TRUE(DDS_TransportMulticastQosPolicy_equals(&m2, &multicast));
    DDS_TransportMulticastSettings_t *s = DDS_TransportMulticastSettingsSeq_get_reference(&m2.value, 0);
    // The string is freed by hand because the setting owned it. A null address must then compare
    // as different from a real one, and finalizing the policy must still work.
    DDS_String_free(s->receive_address);
    s->receive_address = nullptr;
    EXPECT_FALSE(DDS_TransportMulticastQosPolicy_equals(&m2, &multicast));
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_TransportMulticastSettings_is_equal(
            s, DDS_TransportMulticastSettingsSeq_get_reference(&multicast.value, 0), DDS_BOOLEAN_TRUE));
        EXPECT_TRUE(log.contains("default_unicast value.receive_address"));
    }
    DDS_TransportMulticastQosPolicy_finalize(&m2);
}

TEST_F(TransportReceive, Save) {
    DDS_TransportUnicastQosPolicy base;
    DDS_TransportUnicastQosPolicy_initialize(&base);
    // Saving writes what differs from the base, and two freshly initialized policies do not
    // differ.
    EXPECT_EQ(qostest::saved(
                  [&](ZUVXMLSaveContext *c) { DDS_TransportUnicastQosPolicy_save("unicast", &unicast, &base, c); }),
              "");
    addUnicast(&unicast, {"udpv4", "shmem"}, 7000);
    // The first argument becomes the name of the enclosing element, so one function serves several
    // tags.
    const std::string u = qostest::saved(
        [&](ZUVXMLSaveContext *c) { DDS_TransportUnicastQosPolicy_save("default_unicast", &unicast, &base, c); });
    EXPECT_TRUE(qostest::has(u, "<default_unicast>")) << u;
    EXPECT_TRUE(qostest::has(u, "<element>")) << u;
    EXPECT_TRUE(qostest::has(u, "<receive_port>7000</receive_port>")) << u;
    EXPECT_TRUE(qostest::has(u, "udpv4")) << u;
    DDS_TransportUnicastQosPolicy_finalize(&base);

    DDS_TransportMulticastQosPolicy mbase;
    DDS_TransportMulticastQosPolicy_initialize(&mbase);
    multicast.kind = DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS;
    const std::string m = qostest::saved(
        [&](ZUVXMLSaveContext *c) { DDS_TransportMulticastQosPolicy_save("multicast", &multicast, &mbase, c); });
    EXPECT_TRUE(qostest::has(m, "<kind>DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS</kind>")) << m;
    // Only the kind differs from the base, so the empty value is left out.
    EXPECT_FALSE(qostest::has(m, "<value>")) << m;
    multicast.kind = DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS;
    addMulticast(&multicast, {}, "239.255.0.1", 0);
    // With a null base there is nothing to compare with, so the kind is written along with the
    // value.
    const std::string m2 = qostest::saved(
        [&](ZUVXMLSaveContext *c) { DDS_TransportMulticastQosPolicy_save("multicast", &multicast, nullptr, c); });
    EXPECT_TRUE(qostest::has(m2, "<receive_address>239.255.0.1</receive_address>")) << m2;
    EXPECT_TRUE(qostest::has(m2, "<kind>AUTOMATIC_TRANSPORT_MULTICAST_QOS</kind>")) << m2;

    // 7 is outside the enumeration. Saving has no text for it and reports the failure through the
    // context's error, which saved() hands back in its last argument.
    multicast.kind = static_cast<DDS_TransportMulticastQosPolicyKind>(7);
    qolvtest::LogCapture log;
    int error = 0;
    qostest::saved(
        [&](ZUVXMLSaveContext *c) { DDS_TransportMulticastQosPolicy_save("multicast", &multicast, nullptr, c); },
        &error);
    EXPECT_NE(error, 0);
    DDS_TransportMulticastQosPolicy_finalize(&mbase);
}

}  // namespace
