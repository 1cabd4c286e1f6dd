// The participant QoS consistency rules, the header-extension test and the
// limited-bandwidth discovery properties.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_participant.h"
#include "participant_qos_fixture.h"
#include "test_support.h"

using pqostest::FakeParticipant;
using pqostest::invalidPropertyMessage;
using pqostest::ParticipantQos;

namespace {

using Qos = DDS_DomainParticipantQos;

// Adding this property is what makes DDS_DomainParticipantQos_is_security_enabled answer true in
// the header extension test.
const char *const kSecurity = "com.zuv.serv.load_plugin";
const char *const kSkipValidation = "dds.participant.property_validation_action";
const char *const kTimestampExtension = "dds.participant.wire_protocol.enable_timestamp_header_extension";
const char *const kLengthExtension = "dds.participant.wire_protocol.enable_message_length_header_extension";
const char *const kCrcKind = "dds.participant.wire_protocol.computed_crc_kind";
// Names the endpoint discovery plug-in to load. The limited-bandwidth plug-in is selected through
// this same property, so a record that sets it and also the DPSE bit has chosen twice.
const char *const kLoadPlugins = "dds.discovery.endpoint.load_plugins";

void setUserData(Qos &q, DDS_Long length) {
    // A failed ASSERT returns from this helper only, not from the test that called it. The same
    // holds for setProperty and for the assertions inside the table's lambdas.
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&q.user_data.value, length, length));
}

void setProperty(Qos &q, const char *name, const char *value) {
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&q.property, name, value, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
}

// Security configured with property validation out of the way, so that
// the security rule itself is reached.
void securityConfigured(Qos &q) {
    setProperty(q, kSkipValidation, "VALIDATION_ACTION_SKIP");
    setProperty(q, kSecurity, "com.zuv.sec");
}

// Joins the captured messages without separators. It serves only as extra text when an expectation
// fails; the checks themselves use log.contains.
std::string logged(const qolvtest::LogCapture &log) {
    std::string all;
    for (const auto &m : log.messages()) all += m.method + ": " + m.text;
    return all;
}

// One row of the rule table: an edit applied to a fresh record and the return code it must lead
// to. A null message means the log is not checked, even for a row that expects inconsistency.
struct Case {
    const char *name;
    std::function<void(Qos &)> change;
    DDS_ReturnCode_t expected;
    const char *message;  // logged when inconsistent
};

// The table is built on the first call and shared afterwards. The lambdas capture nothing and edit
// only the record passed in, so rows do not depend on each other.
const std::vector<Case> &cases() {
    static const std::vector<Case> all = {
        {"defaults", [](Qos &) {}, DDS_RETCODE_OK, nullptr},
        {"user data at the limit", [](Qos &q) { setUserData(q, 256); }, DDS_RETCODE_OK, nullptr},
        {"user data above the limit", [](Qos &q) { setUserData(q, 257); }, DDS_RETCODE_INCONSISTENT_POLICY,
         "inconsistent QoS policies: user_data.value.length and resource_limits.participant_user_data_max_length"},
        {"domain tag of 255",
         [](Qos &q) { setProperty(q, "dds.domain_participant.domain_tag", std::string(255, 't').c_str()); },
         DDS_RETCODE_OK, nullptr},
        {"domain tag of 256",
         [](Qos &q) { setProperty(q, "dds.domain_participant.domain_tag", std::string(256, 't').c_str()); },
         DDS_RETCODE_INCONSISTENT_POLICY, "inconsistent QoS policy: dds.domain_participant.domain_tag"},
        // The policy itself refuses a maximum of 0: inconsistent either way.
        {"no local writers",
         [](Qos &q) {
             // The three numbers are the initial count, the maximum and the increment.
             q.resource_limits.local_writer_allocation = {0, 0, 0};
         },
         DDS_RETCODE_INCONSISTENT_POLICY, nullptr},
        {"high watermark above the local writers",
         [](Qos &q) {
             // With a maximum of 4 writers, a high watermark of 5 is one too many. The low
             // watermark is set to 0 so that it stays below the high one and the row reaches the
             // intended rule.
             q.resource_limits.local_writer_allocation = {4, 4, 0};
             q.discovery_config.publication_writer.high_watermark = 5;
             q.discovery_config.publication_writer.low_watermark = 0;
         },
         DDS_RETCODE_INCONSISTENT_POLICY,
         "inconsistent QoS policies: discovery_config.publication_writer.high_watermark and "
         "resource_limits.local_writer_allocation.max_count"},
        {"one local writer",
         [](Qos &q) {
             // The publication writer's settings keep their defaults here, so it is the default
             // heartbeats_per_max_samples that a maximum of 1 cannot satisfy.
             q.resource_limits.local_writer_allocation = {1, 1, 0};
         },
         DDS_RETCODE_INCONSISTENT_POLICY,
         "inconsistent QoS policies: discovery_config.publication_writer.heartbeats_per_max_samples and "
         "resource_limits.local_writer_allocation.max_count"},
        {"one local reader",
         [](Qos &q) {
             // The same rule for readers, which is held against the subscription writer's settings
             // instead of the publication writer's.
             q.resource_limits.local_reader_allocation = {1, 1, 0};
         },
         DDS_RETCODE_INCONSISTENT_POLICY,
         "inconsistent QoS policies: discovery_config.subscription_writer.heartbeats_per_max_samples and "
         "resource_limits.local_reader_allocation.max_count"},
        {"enough local writers and readers",
         [](Qos &q) {
             // Covers both a fixed allocation, 8 from the start, and one that grows from 2 to 8 in
             // steps of 1. What matters to the rules above is the maximum of 8.
             q.resource_limits.local_writer_allocation = {8, 8, 0};
             q.resource_limits.local_reader_allocation = {2, 8, 1};
         },
         DDS_RETCODE_OK, nullptr},
        {"unreadable multicast mapping",
         [](Qos &q) {
             // The entry gets an address but no topic expression, so the message expected is the
             // mapping policy's own.
             ASSERT_TRUE(DDS_TransportMulticastMappingSeq_ensure_length(&q.multicast_mapping.value, 1, 1));
             DDS_TransportMulticastMappingSeq_get_reference(&q.multicast_mapping.value, 0)->addresses =
                 DDS_String_dup("239.255.1.1");
         },
         DDS_RETCODE_INCONSISTENT_POLICY, "topic_expression cannot be null"},
        {"too many partitions",
         [](Qos &q) {
             // Two names against a limit of 1. The strings are duplicated because the record owns
             // them and frees them when it is finalized.
             q.resource_limits.max_partitions = 1;
             ASSERT_TRUE(DDS_StringSeq_ensure_length(&q.partition.name, 2, 2));
             *DDS_StringSeq_get_reference(&q.partition.name, 0) = DDS_String_dup("A");
             *DDS_StringSeq_get_reference(&q.partition.name, 1) = DDS_String_dup("B");
         },
         DDS_RETCODE_INCONSISTENT_POLICY, "inconsistent QoS policy: partition"},
        {"name too long", [](Qos &q) { q.participant_name.name = DDS_String_dup(std::string(300, 'n').c_str()); },
         DDS_RETCODE_INCONSISTENT_POLICY, "inconsistent QoS policy: participant_name"},
        {"unreadable validation action", [](Qos &q) { setProperty(q, kSkipValidation, "sometimes"); },
         DDS_RETCODE_INCONSISTENT_POLICY, "dds.participant.property_validation_action"},
        {"unknown participant property", [](Qos &q) { setProperty(q, "dds.participant.no_such_switch", "1"); },
         DDS_RETCODE_INCONSISTENT_POLICY, "inconsistent QoS property"},
        {"unknown property, validation skipped",
         [](Qos &q) {
             // The same unknown name as in the row above, which fails there. It is accepted here
             // only because the skip action is present in the same record.
             setProperty(q, "dds.participant.no_such_switch", "1");
             setProperty(q, kSkipValidation, "VALIDATION_ACTION_SKIP");
         },
         DDS_RETCODE_OK, nullptr},
        {"header extension with AAD disabled under security",
         [](Qos &q) {
             // Three settings have to meet for this rule: security, a header extension switch and
             // an explicit refusal of AAD. The mixed case of FaLsE shows that the value is
             // compared without regard to case.
             securityConfigured(q);
             setProperty(q, kTimestampExtension, "true");
             setProperty(q, "com.zuv.sec.cryptography.enable_additional_authenticated_data", "FaLsE");
         },
         DDS_RETCODE_INCONSISTENT_POLICY,
         "RTPS Header Extension is enabled and Additional Authenticated Data (AAD) is explicitly disabled. This is an "
         "invalid configuration when using security. Please enable AAD "
         "(cryptography.enable_additional_authenticated_data)."},
        {"header extension with AAD enabled under security",
         [](Qos &q) {
             // Differs from the row above only in the AAD value, so that value alone decides
             // between refusal and acceptance.
             securityConfigured(q);
             setProperty(q, kTimestampExtension, "true");
             setProperty(q, "com.zuv.sec.cryptography.enable_additional_authenticated_data", "true");
         },
         DDS_RETCODE_OK, nullptr},
        {"legacy CRC under security",
         [](Qos &q) {
             // The kind is in lower case here and in upper case in the next row. It must be
             // recognised as the legacy CRC for this message to appear.
             securityConfigured(q);
             q.wire_protocol.compute_crc = DDS_BOOLEAN_TRUE;
             setProperty(q, kCrcKind, "crc_32_legacy");
         },
         DDS_RETCODE_INCONSISTENT_POLICY,
         "Legacy CRC can't be enabled when using security. Use Header Extension for a similar functionality."},
        {"legacy CRC without security",
         [](Qos &q) {
             // The legacy kind is acceptable on its own; it is the combination with security that
             // the row above has refused.
             q.wire_protocol.check_crc = DDS_BOOLEAN_TRUE;
             setProperty(q, kCrcKind, "CRC_32_LEGACY");
         },
         DDS_RETCODE_OK, nullptr},
        {"endpoint plug-in chosen twice",
         [](Qos &q) {
             // The DPSE bit already selects an endpoint discovery plug-in, and the property then
             // names another one. The SPDP bit concerns participant discovery and does not
             // conflict.
             q.discovery_config.builtin_discovery_plugins =
                 DDS_DISCOVERYCONFIG_BUILTIN_SPDP | DDS_DISCOVERYCONFIG_BUILTIN_DPSE;
             setProperty(q, kLoadPlugins, "dds.discovery.endpoint.other");
         },
         DDS_RETCODE_INCONSISTENT_POLICY, "You are trying to enable the plugin through both"},
    };
    return all;
}

TEST(ParticipantQosConsistency, RulesInOrder) {
    // Declared before the loop so that it is destroyed last, after the records and log captures of
    // every case have been released.
    qolvtest::HeapCheck heap;
    for (const Case &c : cases()) {
        // A new record for every row keeps one row's edits from reaching the next.
        ParticipantQos q;
        c.change(q.q);
        // Capturing starts after the edit, so the log holds only what the consistency check wrote.
        qolvtest::LogCapture log;
        // The null participant leaves out the mutability check, and -1 stands for no particular
        // domain, so ports are not worked out for one.
        EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, nullptr, -1), c.expected) << c.name << "\n"
                                                                                          << logged(log);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.name << "\n" << logged(log);
        }
    }
}

TEST(ParticipantQosConsistency, MulticastMappingFailureIsOnlyAWarningYetInconsistent) {
    ParticipantQos q;
    // The entry stays as ensure_length made it, with neither addresses nor a topic expression
    // filled in.
    ASSERT_TRUE(DDS_TransportMulticastMappingSeq_ensure_length(&q.q.multicast_mapping.value, 1, 1));
    qolvtest::LogCapture log;
    // The mask is global to the process. It is widened so that warnings reach the capture and put
    // back afterwards for the tests that follow; the check in between is an EXPECT, which does not
    // return early and skip the restore.
    const DDS_UnsignedLong mask = DDSLog_g_instrumentationMask;
    DDSLog_g_instrumentationMask = mask | DDS_LOG_LEVEL_WARN;
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, nullptr, -1), DDS_RETCODE_INCONSISTENT_POLICY);
    DDSLog_g_instrumentationMask = mask;
    bool warned = false;
    for (const auto &m : log.messages()) {
        if (m.text.find("inconsistent QoS policy: multicast_mapping") != std::string::npos) {
            // Compares the level of the matching message. Finding the text alone is not enough,
            // since the same text logged as an error would leave warned false.
            warned = m.level == DDS_LOG_LEVEL_WARN;
        }
    }
    EXPECT_TRUE(warned);
}

TEST(ParticipantQosConsistency, PortsAreCheckedForTheDomainGiven) {
    ParticipantQos q;
    // Well-known ports grow by this gain for each domain. Domain 100 would need 100 * 100000000 =
    // 10000000000, far above the highest port, 65535, while a check with -1 has no domain to
    // multiply by and passes.
    q.q.wire_protocol.rtps_well_known_ports.domain_id_gain = 100000000;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, nullptr, -1), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, nullptr, 100), DDS_RETCODE_INCONSISTENT_POLICY);
    EXPECT_TRUE(log.contains("inconsistent QoS policy: wire_protocol"));
}

// The limited-bandwidth endpoint discovery plug-in's load property is
// examined in a working copy: the caller's record keeps its properties.
TEST(ParticipantQosConsistency, LimitedBandwidthDiscoveryLeavesTheCallersPropertiesAlone) {
    qolvtest::HeapCheck heap;
    ParticipantQos q;
    // Choosing DPSE without setting the load property is what makes the check add that property
    // itself.
    q.q.discovery_config.builtin_discovery_plugins =
        DDS_DISCOVERYCONFIG_BUILTIN_SPDP | DDS_DISCOVERYCONFIG_BUILTIN_DPSE;
    ParticipantQos before;
    // The copy is taken before the check runs, so the comparison below covers the whole record and
    // not just the one property looked up.
    ASSERT_EQ(DDS_DomainParticipantQos_copy(&before.q, &q.q), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, nullptr, -1), DDS_RETCODE_OK) << logged(log);
    EXPECT_EQ(q.property(kLoadPlugins), nullptr);
    EXPECT_TRUE(DDS_DomainParticipantQos_equals(&q.q, &before.q));

    // The property rules see it: a list limit that leaves no room for it
    // fails.
    q.q.resource_limits.participant_property_list_max_length =
        DDS_PropertyQosPolicyHelper_get_number_of_properties(&q.q.property);
    // The limit equals the number of properties the caller holds, so those fit exactly. Any
    // property added in the working copy takes the count to at least one above the limit.
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, nullptr, -1), DDS_RETCODE_INCONSISTENT_POLICY);
    EXPECT_TRUE(log.contains("inconsistent QoS policy: property"));
    // Clears the DPSE bit and keeps SPDP. The same tight limit now passes, which shows that the
    // extra property came from choosing the plug-in.
    q.q.discovery_config.builtin_discovery_plugins &= ~DDS_DISCOVERYCONFIG_BUILTIN_DPSE;
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, nullptr, -1), DDS_RETCODE_OK);
}

class ParticipantQosMutability : public ::testing::Test {
protected:
    // Building a FakeParticipant obtains the factory singleton, so each test has to finalize it.
    // Locals of the test body are already destroyed when TearDown runs, so the participant is gone
    // before its factory.
    void TearDown() override { EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK); }
};

// With a participant, properties that may no longer change are refused.
TEST_F(ParticipantQosMutability, PropertiesFixedAtEnableAreImmutableOnceEnabled) {
    // Starts out not enabled and with a core participant, since neither default is overridden.
    FakeParticipant participant(1, 2, 3);
    participant.qos().discovery_config.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_SDP;
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&participant.qos().property, "dds.domain_participant.domain_tag",
                                                       "old", DDS_BOOLEAN_FALSE),
              DDS_RETCODE_OK);
    ParticipantQos q;
    q.addProperty("dds.domain_participant.domain_tag", "new");
    qolvtest::LogCapture log;

    // The domain tag differs between the two records, old against new, and this is allowed while
    // the participant is not enabled. The next check repeats the call with only the enabled flag
    // changed, and is refused.
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, participant.handle(), 0), DDS_RETCODE_OK);
    participant.setEnabled(true);
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, participant.handle(), 0), DDS_RETCODE_IMMUTABLE_POLICY);
    EXPECT_TRUE(
        log.contains("A property is immutable and cannot be modified: some properties can't be changed after "
                     "DomainParticipant creation, some not after enablement"));

    // The check can be turned off; without a participant it never runs.
    const int calls = participant.getQosCalls();
    q.addProperty("dds.participant.validate_property_mutability", "false");
    // The tag still differs and the participant is still enabled, so the switch added to the
    // proposed record is the only reason for this to pass.
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, participant.handle(), 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, nullptr, 0), DDS_RETCODE_OK);
    // An unchanged count proves that neither call read the participant's QoS, which the return
    // codes alone would not show.
    EXPECT_EQ(participant.getQosCalls(), calls);
}

TEST_F(ParticipantQosMutability, AParticipantWhoseQosCannotBeReadMakesTheRecordInconsistent) {
    FakeParticipant participant(1, 2, 3);
    // The participant's get_qos now returns DDS_RETCODE_ERROR. The check does not pass that code
    // on: it logs the failure and answers DDS_RETCODE_INCONSISTENT_POLICY.
    participant.failGetQos(true);
    ParticipantQos q;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantQos_is_consistentI(&q.q, participant.handle(), 0), DDS_RETCODE_INCONSISTENT_POLICY);
    EXPECT_TRUE(log.contains("ERROR: Failed to get participant QoS"));
}

TEST(ParticipantQosHeaderExtension, EnabledBySwitchesOrByCarriedCrcKinds) {
    // A null string means that the property is left out of the record, which is not the same as
    // giving it a false value.
    struct HeaderCase {
        const char *lengthSwitch;
        const char *timestampSwitch;
        bool computeCrc;
        const char *crcKind;
        bool enabled;
    };
    // One switch is enough: "no" for the length with "1" for the timestamp enables the extension.
    // Computing a CRC enables it too, with no kind given or with crc_64 or CRC_128, but not with
    // the legacy kind. A kind without compute_crc does nothing, and an unreadable "maybe" counts
    // as off.
    const HeaderCase table[] = {
        {nullptr, nullptr, false, nullptr, false},
        {"true", nullptr, false, nullptr, true},
        {"no", "1", false, nullptr, true},
        {nullptr, nullptr, true, nullptr, true},
        {nullptr, nullptr, true, "crc_64", true},
        {nullptr, nullptr, true, "CRC_128", true},
        {nullptr, nullptr, true, "CRC_32_LEGACY", false},
        {nullptr, nullptr, false, "CRC_32", false},
        {"maybe", nullptr, false, nullptr, false},
    };
    for (const HeaderCase &c : table) {
        ParticipantQos q;
        if (c.lengthSwitch != nullptr) q.addProperty(kLengthExtension, c.lengthSwitch);
        if (c.timestampSwitch != nullptr) q.addProperty(kTimestampExtension, c.timestampSwitch);
        if (c.crcKind != nullptr) q.addProperty(kCrcKind, c.crcKind);
        // Set in both directions so that the row does not depend on the default value.
        q.q.wire_protocol.compute_crc = c.computeCrc ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        qolvtest::LogCapture log;
        // The library returns a DDS_Boolean; comparing it with 0 turns it into a bool that can be
        // compared with the table's.
        EXPECT_EQ(DDSDomainParticipantQos_isRtpsHeaderExtensionEnabled(&q.q) != 0, c.enabled)
            << (c.lengthSwitch ? c.lengthSwitch : "-") << " " << (c.crcKind ? c.crcKind : "-");
        if (c.lengthSwitch != nullptr && std::string(c.lengthSwitch) == "maybe") {
            // The unreadable value is treated as off but not silently: the log must name the
            // property.
            EXPECT_TRUE(log.contains(invalidPropertyMessage(kLengthExtension)));
        }
    }
    ParticipantQos q;
    // A default record has no security property. The same record is asked again once the property
    // is added, so the change in the answer comes from that alone.
    EXPECT_FALSE(DDS_DomainParticipantQos_is_security_enabled(&q.q));
    q.addProperty(kSecurity, "");
    EXPECT_TRUE(DDS_DomainParticipantQos_is_security_enabled(&q.q));
}

TEST(ParticipantQosLimitedBandwidthDiscovery, AssertsItsThreePropertiesOrNone) {
    qolvtest::HeapCheck heap;
    // All three names are kept together so that the rollback test below can check each one after a
    // failure.
    const char *const names[] = {"dds.discovery.endpoint.lbediscovery.library",
                                 "dds.discovery.endpoint.lbediscovery.create_function", kLoadPlugins};
    {
        ParticipantQos q;
        ASSERT_TRUE(DDS_DomainParticipantQos_assertLBEDProperties(&q.q.property));
        EXPECT_STREQ(q.property(names[0]), "zuvlbedisc");
        EXPECT_STREQ(q.property(names[1]), "DDS_LBEDiscoveryPlugin_create");
        EXPECT_STREQ(q.property(names[2]), "dds.discovery.endpoint.lbediscovery");
        // Not propagated, so discovery does not send this local loading instruction to other
        // participants.
        EXPECT_FALSE(DDS_PropertyQosPolicyHelper_lookup_property(&q.q.property, names[2])->propagate);
    }
    // Out of memory at any step: the properties asserted before are taken
    // back.
    int refused = 0;
    // Moves the failing allocation along by one each time, so every allocation step of the call
    // gets its turn. Once n is beyond the last allocation the call makes, it succeeds and the
    // round is skipped.
    for (uint64_t n = 1; n < 40; ++n) {
        // Created before failures are switched on, so that its own allocations cannot be the ones
        // refused.
        ParticipantQos q;
        DDS_Boolean ok;
        {
            qolvtest::LogCapture log;
            // The inner scope limits the failure to this one call. It ends before the lookups and
            // expectations below, which may allocate themselves.
            qolvtest::FailAllocation fail(n);
            ok = DDS_DomainParticipantQos_assertLBEDProperties(&q.q.property);
        }
        if (ok) continue;
        ++refused;
        // After a refusal none of the three may remain. A library name left behind without its
        // load property would be a half-configured plug-in.
        for (const char *name : names) EXPECT_EQ(q.property(name), nullptr) << name << " at allocation " << n;
    }
    // Guards against a loop that passes without testing anything: at least three rounds must
    // really have been refused.
    EXPECT_GT(refused, 2);
}

}  // namespace
