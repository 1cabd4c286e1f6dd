// Property policy, validation, mutability and redaction; data tags;
// partition and opaque data.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_policy_property.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/osapi_shmem.h"
#include "qolvcore/property_validation.h"
#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// A property policy that finalizes itself.
struct Properties {
    DDS_PropertyQosPolicy policy = DDS_PropertyQosPolicy_INITIALIZER;
    // The empty default list allows a policy with no properties. Names in a list must differ,
    // since add refuses a duplicate and the expectation then fails. Nonfatal checks are used
    // because a fatal one cannot return from a constructor.
    Properties(std::initializer_list<std::pair<const char *, const char *>> list = {}) {
        for (const auto &[name, value] : list) {
            EXPECT_EQ(DDS_PropertyQosPolicyHelper_add_property(&policy, name, value, DDS_BOOLEAN_FALSE),
                      DDS_RETCODE_OK);
        }
    }
    ~Properties() { DDS_PropertyQosPolicy_finalize(&policy); }
    // Lets &p go straight to the C functions as a policy pointer. The address of the wrapper
    // itself is therefore not available through the plain operator.
    DDS_PropertyQosPolicy *operator&() { return &policy; }
};

// Turns the warning level on while it lives.
struct WarningsOn {
    // Member initializers run before the constructor body, so this holds the mask as it was before
    // the warning bit is set.
    unsigned int saved = DDSLog_g_instrumentationMask;
    WarningsOn() { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN; }
    // Puts back the whole mask, which also undoes other changes made to it in the meantime.
    ~WarningsOn() { DDSLog_g_instrumentationMask = saved; }
};

TEST(PropertyHelpers, AddAssertRemoveAndTypedLookups) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    // The value of "bad" ends in a space, which the boolean lookup below must refuse.
    Properties p{{"a", "1"}, {"flag", "Yes"}, {"n", "-42"}, {"bad", "1 "}};
    // Add refuses a name that is already there, while assert replaces both its value and its
    // propagate flag.
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_add_property(&p, "a", "2", DDS_BOOLEAN_FALSE),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("Add property: "));
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&p, "a", "2", DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    const DDS_Property_t *a = DDS_PropertyQosPolicyHelper_lookup_property(&p, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->value, "2");
    EXPECT_TRUE(a->propagate);

    DDS_Boolean b = DDS_BOOLEAN_FALSE;
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_lookup_boolean_property(&p, &b, "flag", DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    EXPECT_TRUE(b);
    // "1 " is not trimmed to "1". A value that cannot be parsed is an error and leaves the output
    // as it was, unlike an absent name, which stores the given default and returns NO_DATA.
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_lookup_boolean_property(&p, &b, "bad", DDS_BOOLEAN_FALSE), DDS_RETCODE_ERROR);
    EXPECT_TRUE(b);  // untouched
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_lookup_boolean_property(&p, &b, "absent", DDS_BOOLEAN_FALSE),
              DDS_RETCODE_NO_DATA);
    EXPECT_FALSE(b);
    DDS_Long n = 0;
    // This lookup reports success as a boolean, not as a return code like the boolean lookup
    // above.
    EXPECT_TRUE(DDS_PropertyQosPolicyHelper_lookup_integer_property(&p, &n, "n"));
    EXPECT_EQ(n, -42);

    int marker = 0;
    // The same address must come back. The property is stored with propagate off, as an address
    // means nothing in another process.
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_add_pointer_property(&p, "ptr", &marker), DDS_RETCODE_OK);
    void *back = nullptr;
    EXPECT_TRUE(DDS_PropertyQosPolicyHelper_lookup_pointer_property(&p, &back, "ptr"));
    EXPECT_EQ(back, &marker);
    EXPECT_FALSE(DDS_PropertyQosPolicyHelper_lookup_property(&p, "ptr")->propagate);

    // Prefix and name are joined with a dot, which is why the property can then be removed as
    // "x.y". A second removal finds nothing and is refused.
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_assertPropertyWithPrefix(&p, "x", "y", "v", DDS_BOOLEAN_FALSE),
              DDS_RETCODE_OK);
    EXPECT_NE(DDS_PropertyQosPolicyHelper_lookup_property_with_prefix(&p, "x", "y"), nullptr);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_remove_property(&p, "x.y"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_remove_property(&p, "x.y"), DDS_RETCODE_PRECONDITION_NOT_MET);
    // A null policy gives -1, which keeps it apart from an empty policy with a count of 0.
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(nullptr), -1);
}

TEST(PropertyHelpers, BooleanWords) {
    // In the error rows the expected value 7 is the one the loop stores beforehand, so those rows
    // check that a refused word leaves the output alone.
    struct Case {
        const char *text;
        DDS_ReturnCode_t rc;
        DDS_Boolean value;
    } cases[] = {{"TRUE", DDS_RETCODE_OK, 1}, {"No", DDS_RETCODE_OK, 0},    {"1", DDS_RETCODE_OK, 1},
                 {"0", DDS_RETCODE_OK, 0},    {"on", DDS_RETCODE_ERROR, 7}, {"2", DDS_RETCODE_ERROR, 7}};
    for (const Case &c : cases) {
        DDS_Boolean v = 7;
        EXPECT_EQ(DDSPropertyQosPolicy_propertyValueToBoolean(c.text, &v), c.rc) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(DDSPropertyQosPolicy_propertyValueToBoolean(nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST(PropertyHelpers, CopiesByPrefix) {
    qolvtest::HeapCheck heap;
    Properties src{{"dds.sec.auth.x", "1"}, {"com.zuv.serv.secure.a", "2"}, {"other", "3"}};
    Properties dst;
    // The prefix is passed without its final dot. "com.zuv.serv.secure.a" arrives as "a", and an
    // added "prefix" property records the prefix with the dot, which makes two.
    ASSERT_EQ(
        DDS_PropertyQosPolicyHelper_get_properties_without_prefix(&src, &dst, "com.zuv.serv.secure", DDS_BOOLEAN_TRUE),
        DDS_RETCODE_OK);
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(&dst), 2);
    EXPECT_NE(DDS_PropertyQosPolicyHelper_lookup_property(&dst, "a"), nullptr);
    EXPECT_STREQ(DDS_PropertyQosPolicyHelper_lookup_property(&dst, "prefix")->value, "com.zuv.serv.secure.");

    Properties trust;
    // From the same source this gives one property more than the copy above, and dds.sec.auth.x
    // keeps its full name.
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_getTrustPluginsProperties(&src, &trust, "com.zuv.serv.secure", nullptr),
              DDS_RETCODE_OK);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_number_of_properties(&trust), 3);
    EXPECT_NE(DDS_PropertyQosPolicyHelper_lookup_property(&trust, "dds.sec.auth.x"), nullptr);

    Properties into;
    // Only the given prefix is cut off, so a shorter one leaves "secure.a".
    ASSERT_EQ(DDS_PropertyQosPolicyHelper_get_properties_into_policy(&src, &into, "com.zuv.serv"), DDS_RETCODE_OK);
    EXPECT_NE(DDS_PropertyQosPolicyHelper_lookup_property(&into, "secure.a"), nullptr);
}

TEST(PropertyConsistency, CountAndCumulativeLength) {
    qolvtest::LogCapture log;
    Properties p{{"ab", "c"}};
    // The length counts a terminator for each string: "ab" takes 3 and "c" takes 2, so 5 is the
    // smallest limit that passes and 4 fails.
    EXPECT_TRUE(DDS_PropertyQosPolicy_is_consistentI(&p, 1, 1, 5));
    // The second argument picks the entity whose resource limit the message names: 6 gives the
    // writer's limit, 1 the participant's.
    EXPECT_FALSE(DDS_PropertyQosPolicy_is_consistentI(&p, 6, 1, 4));
    EXPECT_TRUE(log.contains("DDS_DomainParticipantQos.resource_limits.writer_property_string_max_length"));
    // The list limit is checked apart from the length: one property exceeds a limit of 0 even with
    // 100 characters allowed.
    EXPECT_FALSE(DDS_PropertyQosPolicy_is_consistentI(&p, 1, 0, 100));
    EXPECT_TRUE(log.contains("DDS_DomainParticipantQos.resource_limits.participant_property_list_max_length"));
}

TEST(PropertyValidation, ActionParsing) {
    qolvtest::LogCapture log;
    // Names match in any letter case, and numbers are taken only from -1 to 1. In the failing rows
    // the action is expected to be 0.
    struct Case {
        const char *text;
        bool ok;
        DDS_Long action;
    } cases[] = {{"vaLidation_action_skip", true, 1},
                 {"VALIDATION_ACTION_WARNING", true, -1},
                 {"1", true, 1},
                 {"2", false, 0},
                 {"abc", false, 0}};
    for (const Case &c : cases) {
        Properties p{{"dds.participant.property_validation_action", c.text}};
        // Starting from 99 shows that the parser writes its output even when it fails, where it
        // stores 0.
        DDS_Long action = 99;
        EXPECT_EQ(DDS_PropertyQosPolicy_parse_property_validation_action(&action, &p), c.ok) << c.text;
        EXPECT_EQ(action, c.action) << c.text;
    }
    EXPECT_TRUE(log.contains("[-1 , 1]"));
    // Leaving the property out is no error: the call succeeds and the action is 0.
    Properties none;
    DDS_Long action = 99;
    EXPECT_TRUE(DDS_PropertyQosPolicy_parse_property_validation_action(&action, &none));
    EXPECT_EQ(action, 0);
}

// Parsing and validation are separate calls, so the tests read the action from the policy here and
// pass it on to the validator. If parsing fails, the expectation is recorded and the test carries
// on with the action that the parser left.
DDS_Long actionOf(DDS_PropertyQosPolicy *p) {
    DDS_Long action = 0;
    EXPECT_TRUE(DDS_PropertyQosPolicy_parse_property_validation_action(&action, p));
    return action;
}

TEST(PropertyValidation, UnknownParticipantNameByAction) {
    // The lenient case below expects a message at warning level, so that level has to be on in the
    // mask.
    WarningsOn warnings;
    qolvtest::LogCapture log;
    Properties strict{{"dds.participant.property_validation_action", "VALIDATION_ACTION_EXCEPTION"},
                      {"dds.participant.foo", "1"}};
    EXPECT_FALSE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&strict, 1, actionOf(&strict)));
    EXPECT_TRUE(log.contains("dds.participant.foo"));

    // Drops the messages of the strict case, which name the same property and would spoil the
    // count below.
    log.clear();
    Properties lenient{{"dds.participant.property_validation_action", "VALIDATION_ACTION_WARNING"},
                       {"dds.participant.foo", "1"}};
    // A warning action still accepts the policy, but the unknown name must be logged exactly once
    // and at warning level.
    EXPECT_TRUE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&lenient, 1, actionOf(&lenient)));
    EXPECT_EQ(log.count("dds.participant.foo"), 1u);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].level, static_cast<unsigned>(DDS_LOG_LEVEL_WARN));

    // Here the action is given as a number: "1" parses to the same value as
    // VALIDATION_ACTION_SKIP, so the unknown name is let through.
    Properties skip{{"dds.participant.property_validation_action", "1"}, {"dds.participant.foo", "1"}};
    EXPECT_TRUE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&skip, 1, actionOf(&skip)));
}

TEST(PropertyValidation, PluginNamesAndKnownProperties) {
    qolvtest::LogCapture log;
    // The entries are accepted along different routes: fixed names, names below a plug-in listed
    // in load_plugins, and flow controller names with a free part in the middle, here "fast_flow".
    Properties p{{"dds.transport.UDPv4.builtin.parent.message_size_max", "1400"},
                 {"dds.transport.UDPv4_WAN.builtin.send_socket_buffer_size", "1"},  // from the UDPV4 row
                 {"dds.transport.UDPv4_WAN.builtin.public_address", "1.2.3.4"},
                 {"dds.transport.load_plugins", "dds.transport.custom"},
                 {"dds.transport.custom.anything", "x"},  // unknown plug-in: not checked
                 {"dds.flow_controller.token_bucket.fast_flow.token_bucket.max_tokens", "8"},
                 {"dds.flow_controller.token_bucket.fast_flow.token_bucket.period.sec", "2"},
                 {"dds.clock.internal_clock", "monotonic"},
                 {"zuv.monitor.library", "zuvmonitoring2"}};
    EXPECT_TRUE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&p, 1, 0)) << log.messages().size();

    Properties bad{{"dds.transport.UDPv4.builtin.parent.message_size_maximum", "1"}};
    EXPECT_FALSE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&bad, 1, 0));
    // The quote at the end matters. The refused name itself begins with message_size_max, so
    // without the quote the search would also match that name and not prove that the shorter one
    // was suggested.
    EXPECT_TRUE(log.contains("dds.transport.UDPv4.builtin.parent.message_size_max'"));  // the suggestion

    // The value of plugin_name is itself a prefix, and the dsn property below that prefix is
    // accepted with it.
    Properties writer{{"dds.data_writer.history.plugin_name", "dds.data_writer.history.odbc_plugin.builtin"},
                      {"dds.data_writer.history.odbc_plugin.builtin.dsn", "db"}};
    EXPECT_TRUE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&writer, 6, 0));
    Properties reader{{"dds.data_reader.is_isolated", "1"}, {"dds.data_reader.nope", "1"}};
    // The outcome depends on the entity kind in the second argument: the unknown reader name fails
    // for kind 5, while the same policy passes for kind 3.
    EXPECT_FALSE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&reader, 5, 0));
    EXPECT_TRUE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&reader, 3, 0));
}

TEST(PropertyValidation, EveryPropertyTheSystemSetsIsAccepted) {
    qolvtest::LogCapture log;
    for (const char *const *list :
         {PROPERTY_VALID_PUBLIC_PROPERTIES_DOMAINPARTICIPANT, PROPERTY_VALID_PRIVATE_PROPERTIES_DOMAINPARTICIPANT}) {
        // The lists end with an empty string, not a null pointer, and the loop relies on that to
        // stop.
        for (size_t i = 0; list[i][0] != '\0'; ++i) {
            // Each name gets a policy of its own, so a failure points to one name. The value "1"
            // serves for all of them, as only names are validated.
            Properties p{{list[i], "1"}};
            EXPECT_TRUE(DDS_PropertyQosPolicy_validate_property_names_per_entity(&p, 1, 0)) << list[i];
        }
    }
}

TEST(PropertyValidation, TransportSuffixes) {
    WarningsOn warnings;
    qolvtest::LogCapture log;
    // These names have already lost their prefix, the form that get_properties_without_prefix
    // produces. The "prefix" entry it adds must be accepted too, though it is no transport
    // property.
    Properties ok{{"parent.message_size_max", "1"}, {"prefix", "dds.transport.UDPv4.builtin."}};
    EXPECT_TRUE(DDS_PropertyQosPolicy_validate_plugin_property_suffixes(
        &ok, "dds.transport.UDPv4.builtin.", PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV4,
        PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV4, nullptr, 0));
    // Two letters are swapped, so the text "multicast_ttl" in the log can only come from the
    // suggestion and not from the refused name.
    Properties bad{{"multicast_tll", "1"}};
    EXPECT_FALSE(DDS_PropertyQosPolicy_validate_plugin_property_suffixes(
        &bad, "dds.transport.UDPv4.builtin.", PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV4,
        PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV4, nullptr, 0));
    EXPECT_TRUE(log.contains("multicast_ttl"));
    // With action -1, the warning value, the same unknown suffix no longer fails the check.
    EXPECT_TRUE(DDS_PropertyQosPolicy_validate_plugin_property_suffixes(
        &bad, "dds.transport.UDPv4.builtin.", PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV4,
        PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV4, nullptr, -1));
}

TEST(PropertyMutability, ChangesRefusedByMutability) {
    qolvtest::LogCapture log;
    // The levels match the checks below: 2 can never change, 1 can change until the entity is
    // enabled, and 0 is what an unknown name gets.
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_property_mutability("dds.clock.internal_clock", nullptr), 2);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_property_mutability("dds.transport.load_plugins", nullptr), 1);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_property_mutability("dds.transport.UDPv4.builtin.parent.message_size_max",
                                                                  nullptr),
              1);
    EXPECT_EQ(DDS_PropertyQosPolicyHelper_get_property_mutability("unknown.name", nullptr), 0);

    Properties current{{"dds.clock.internal_clock", "monotonic"}, {"dds.transport.load_plugins", "a"}};
    Properties sameValues{{"dds.clock.internal_clock", "monotonic"}, {"dds.transport.load_plugins", "a"}};
    // The new policy comes first and the current one second. Equal values pass even for an
    // immutable property on an enabled entity, since only a change is refused.
    EXPECT_TRUE(DDS_PropertyQosPolicy_isMutabilityConsistent(&sameValues, &current, DDS_BOOLEAN_TRUE));

    Properties newClock{{"dds.clock.internal_clock", "realtime"}};
    // The last argument tells whether the entity is enabled. An immutable property is refused even
    // when it is not.
    EXPECT_FALSE(DDS_PropertyQosPolicy_isMutabilityConsistent(&newClock, &current, DDS_BOOLEAN_FALSE));
    EXPECT_TRUE(log.contains("cannot modify because it is immutable"));

    Properties newPlugins{{"dds.transport.load_plugins", "b"}};
    // The new policy leaves out dds.clock.internal_clock, which the current one has. That does not
    // fail the check, although changing its value does.
    EXPECT_TRUE(DDS_PropertyQosPolicy_isMutabilityConsistent(&newPlugins, &current, DDS_BOOLEAN_FALSE));
    EXPECT_FALSE(DDS_PropertyQosPolicy_isMutabilityConsistent(&newPlugins, &current, DDS_BOOLEAN_TRUE));
    EXPECT_TRUE(log.contains("cannot modify because entity is already enabled"));
}

TEST(TransportCompatibility, VersionFromPropertyOrDefault) {
    qolvtest::LogCapture log;
    // Starts zeroed, so the 6 expected below must have been written by the call.
    DDS_ProductVersion_t v{};
    Properties none;
    DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(&none, &v, DDS_BOOLEAN_FALSE);
    EXPECT_EQ(v.major, 6);
    // Text that is not a version does not stop the caller: it is logged and the major number is 6,
    // as without the property.
    Properties bad{{"dds.transport.minimum_compatibility_version", "seven"}};
    DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(&bad, &v, DDS_BOOLEAN_FALSE);
    EXPECT_EQ(v.major, 6);
    EXPECT_TRUE(log.contains("seven"));
    Properties old{{"dds.transport.minimum_compatibility_version", "7.1.0.0"}};
    // The setter takes no object, so the switch is shared. It is on for this one call and put back
    // before the checks, so that later tests do not see it.
    ZUVOsapiSharedMemorySemMutex_setUseRobustMutex(1);
    DDS_PropertyQosPolicy_getTransportMinimumCompatibilityVersion(&old, &v, DDS_BOOLEAN_TRUE);
    ZUVOsapiSharedMemorySemMutex_setUseRobustMutex(0);
    EXPECT_EQ(v.major, 7);
    EXPECT_EQ(v.minor, 1);
    EXPECT_TRUE(log.contains("not supported for SHMEM"));
}

TEST(PropertySave, SecretValuesAreRedactedInAnyLetterCase) {
    // A value is secret when the name ends in a dot and a secret word, in any letter case. The
    // first three entries match; "password" has no dot before it and "visible" is no secret word.
    Properties p{{"dds.sec.auth.password", "hunter2"},
                 {"dds.sec.auth.PRIVATE_KEY_FILE", "/keys/k.pem"},
                 {"com.zuv.x.Rtps_Psk_Secret_Passphrase", "pass"},
                 {"password", "plain"},
                 {"visible", "<ok>"}};
    const std::string out = saved([&](auto *c) { DDS_PropertyQosPolicy_save(&p, nullptr, c); });
    EXPECT_FALSE(has(out, "hunter2")) << out;
    EXPECT_FALSE(has(out, "/keys/k.pem")) << out;
    EXPECT_FALSE(has(out, "<value>pass</value>")) << out;
    // 7 is the length of "<value>", so the first marker must stand directly at the start of a
    // value element.
    EXPECT_EQ(out.find("[redacted]"), out.find("<value>[redacted]") + 7) << out;
    size_t redacted = 0;
    // Counting the markers proves that exactly the three secret entries were replaced, which the
    // searches for the old values alone would not show.
    for (size_t at = out.find("[redacted]"); at != std::string::npos; at = out.find("[redacted]", at + 1)) {
        ++redacted;
    }
    EXPECT_EQ(redacted, 3u) << out;
    EXPECT_TRUE(has(out, "<value>plain</value>")) << out;  // no leading dot: not a secret suffix
    EXPECT_TRUE(has(out, "<value>&lt;ok&gt;</value>")) << out;
    // Saving against an equal base writes nothing, so redaction does not make equal values look
    // different.
    EXPECT_EQ(saved([&](auto *c) { DDS_PropertyQosPolicy_save(&p, &p, c); }), "");

    // The sequence's own save redacts as well.
    const std::string seq = saved([&](auto *c) { DDS_PropertySeq_save(&p.policy.value, nullptr, c, "o", "l"); });
    EXPECT_FALSE(has(seq, "hunter2")) << seq;
    EXPECT_TRUE(has(seq, "[redacted]")) << seq;

    EXPECT_STREQ(DDS_PropertyQosPolicy_displayValue("a.Password", "x"), "[redacted]");
    // The secret word has to end the name: the extra "s" is enough to show the value as it is.
    EXPECT_STREQ(DDS_PropertyQosPolicy_displayValue("a.passwords", "x"), "x");
}

TEST(DataTags, HelpersConsistencyAndSave) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    // There is no wrapper for tags, so the policy is finalized by hand at the end, while the heap
    // check is still alive.
    DDS_DataTagQosPolicy tags = DDS_DataTagQosPolicy_INITIALIZER;
    EXPECT_EQ(DDS_DataTagQosPolicyHelper_add_tag(&tags, "a", "b"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataTagQosPolicyHelper_add_tag(&tags, "cc", "d"), DDS_RETCODE_OK);
    // As with properties, add refuses a name in use, while assert accepts it.
    EXPECT_EQ(DDS_DataTagQosPolicyHelper_add_tag(&tags, "a", "x"), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DataTagQosPolicyHelper_assert_tag(&tags, "a", "b"), DDS_RETCODE_OK);
    // Each string counts with its terminator: "a" and "b" take 2 each, "cc" takes 3 and "d" takes
    // 2, in all 9. A limit of 8 therefore fails, though two tags are allowed.
    EXPECT_TRUE(DDS_DataTagQosPolicy_is_consistent(&tags, 6, 2, 9));
    EXPECT_FALSE(DDS_DataTagQosPolicy_is_consistent(&tags, 6, 2, 8));
    EXPECT_TRUE(log.contains("data_tag_string_max_length"));
    EXPECT_EQ(DDS_DataTagQosPolicyHelper_get_number_of_tags(nullptr), -1);
    EXPECT_EQ(saved([&](auto *c) { DDS_DataTagQosPolicy_save(&tags, &tags, c); }), "");
    const std::string out = saved([&](auto *c) { DDS_DataTagQosPolicy_save(&tags, nullptr, c); });
    EXPECT_TRUE(has(out, "<data_tags>")) << out;
    EXPECT_TRUE(has(out, "<name>cc</name>")) << out;
    DDS_DataTags_finalize(&tags);
}

TEST(Partition, JoinedForTheCoreAndSplitBack) {
    qolvtest::HeapCheck heap;
    DDS_PartitionQosPolicy p = DDS_PartitionQosPolicy_INITIALIZER;
    ASSERT_TRUE(DDS_StringSeq_addElement(&p.name, "A"));
    ASSERT_TRUE(DDS_StringSeq_addElement(&p.name, "B"));
    char buffer[16] = "junk";
    // The core's form is one string in a buffer from the caller: the pointer, its size in bytes
    // and the length filled in by the conversion.
    PRESPartitionQosPolicy core{buffer, sizeof(buffer), 0};
    ASSERT_EQ(DDS_PartitionQosPolicy_to_presentation_policy(&p, &core), DDS_RETCODE_OK);
    EXPECT_STREQ(buffer, "A,B");
    // The length leaves out the terminator: "A,B" counts 3 but takes 4 bytes.
    EXPECT_EQ(core.length, 3u);

    DDS_PartitionQosPolicy back = DDS_PartitionQosPolicy_INITIALIZER;
    ASSERT_EQ(DDS_PartitionQosPolicy_from_presentation_policy(&back, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PartitionQosPolicy_equals(&p, &back));

    // Three bytes hold the characters of "A,B" but not its terminator, so the conversion must
    // report failure.
    char small[3];
    PRESPartitionQosPolicy tooSmall{small, sizeof(small), 0};
    EXPECT_NE(DDS_PartitionQosPolicy_to_presentation_policy(&p, &tooSmall), DDS_RETCODE_OK);

    // The loaning form writes only within the lender's buffers.
    char *names[1];
    char text[8];
    DDS_PartitionQosPolicy loaned = DDS_PartitionQosPolicy_INITIALIZER;
    // The joined string has two names and only one slot is lent, so the call fails. This form
    // returns 0 for success and 1 for failure.
    EXPECT_EQ(DDS_PartitionQosPolicy_from_presentation_policy_w_loansI(&loaned, &core, names, 1, text, sizeof(text)),
              1);
    char *twoNames[2];
    // The slots now suffice, but the text needs 4 bytes, as "A" and "B" each take a terminator.
    // With 3 it fails, with 4 it succeeds, and the failed calls must leave the policy fit for
    // another try.
    EXPECT_EQ(DDS_PartitionQosPolicy_from_presentation_policy_w_loansI(&loaned, &core, twoNames, 2, text, 3), 1);
    ASSERT_EQ(DDS_PartitionQosPolicy_from_presentation_policy_w_loansI(&loaned, &core, twoNames, 2, text, 4), 0);
    EXPECT_STREQ(twoNames[0], "A");
    EXPECT_STREQ(twoNames[1], "B");
    // The names and text are arrays on the stack, so the sequence gives them back and must not
    // free them.
    DDS_StringSeq_unloan(&loaned.name);

    // The buffer still holds "A,B", so reading an empty string afterwards proves that an empty
    // policy writes a terminator.
    PRESPartitionQosPolicy empty{buffer, sizeof(buffer), 0};
    DDS_PartitionQosPolicy none = DDS_PartitionQosPolicy_INITIALIZER;
    ASSERT_EQ(DDS_PartitionQosPolicy_to_presentation_policy(&none, &empty), DDS_RETCODE_OK);
    EXPECT_STREQ(buffer, "");

    DDS_PartitionQosPolicy_finalize(&p);
    DDS_PartitionQosPolicy_finalize(&back);
}

TEST(Partition, ConsistencyLimits) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    DDS_PartitionQosPolicy p = DDS_PartitionQosPolicy_INITIALIZER;
    DDS_StringSeq_addElement(&p.name, "a");
    DDS_StringSeq_addElement(&p.name, "bc");
    // The total includes terminators: "a" takes 2 and "bc" takes 3, so 5 passes and 4 fails.
    EXPECT_TRUE(DDS_PartitionQosPolicy_is_consistent(&p, 2, 5));
    EXPECT_FALSE(DDS_PartitionQosPolicy_is_consistent(&p, 2, 4));
    EXPECT_TRUE(log.contains("max_partition_cumulative_characters"));
    EXPECT_FALSE(DDS_PartitionQosPolicy_is_consistent(&p, 1, 100));
    // The comma separates names in the joined form, so "x,y" would come back as two partitions.
    // Limits of 3 names and 100 characters leave the comma as the only cause of refusal.
    DDS_StringSeq_addElement(&p.name, "x,y");
    EXPECT_FALSE(DDS_PartitionQosPolicy_is_consistent(&p, 3, 100));
    EXPECT_TRUE(log.contains("illegal character in partition name"));
    // Saving does not depend on consistency: the policy just refused is still written.
    const std::string out = saved([&](auto *c) { DDS_PartitionQosPolicy_save(&p, nullptr, c); });
    EXPECT_TRUE(has(out, "<element>bc</element>")) << out;
    DDS_PartitionQosPolicy_finalize(&p);
}

TEST(OpaqueData, CopyConvertAndSave) {
    qolvtest::HeapCheck heap;
    DDS_UserDataQosPolicy data;
    DDS_UserDataQosPolicy_initialize(&data);
    // An empty sequence still writes its element when there is no base, but without a value
    // inside.
    EXPECT_EQ(saved([&](auto *c) { DDS_UserDataQosPolicy_save(&data, nullptr, c); }), "<user_data>\n</user_data>\n");
    // 255 shows that octets are written as unsigned decimal numbers.
    const DDS_Octet bytes[] = {1, 2, 255};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&data.value, bytes, 3));
    EXPECT_EQ(saved([&](auto *c) { DDS_UserDataQosPolicy_save(&data, nullptr, c); }),
              "<user_data>\n    <value>1,2,255</value>\n</user_data>\n");
    PRESSequenceOctet core{};
    // The data goes through the core's form and back into a second policy, and data is kept alive
    // until that is done. Equality at the end compares the two policies after the round trip.
    ASSERT_EQ(DDS_UserDataQosPolicy_to_presentation_qos_policy(&data, &core), DDS_RETCODE_OK);
    DDS_UserDataQosPolicy copy;
    DDS_UserDataQosPolicy_initialize(&copy);
    ASSERT_EQ(DDS_UserDataQosPolicy_from_presentation_qos_policy(&copy, &core), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_UserDataQosPolicy_equals(&data, &copy));
    DDS_UserDataQosPolicy_finalize(&copy);
    DDS_UserDataQosPolicy_finalize(&data);
}

}  // namespace
