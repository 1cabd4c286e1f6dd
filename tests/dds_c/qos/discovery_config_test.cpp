// Discovery configuration: defaults, copy and equality, every consistency
// rule, core conversions and saving (with the loader's mask names).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/ntp_time.h"
#include "qos_test_support.h"
#include "test_support.h"

namespace {

using qostest::has;
using qostest::saved;
using DC = DDS_DiscoveryConfigQosPolicy;

// A policy holding get_default's values, released at the end.
struct DefaultDiscoveryConfig {
    // Public, so a test starts from the defaults and edits just the members it is about.
    DC p;
    DefaultDiscoveryConfig() {
        // The struct arrives as raw memory, so initialize must give its members, strings included,
        // defined values before get_default writes the defaults over them.
        DDS_DiscoveryConfigQosPolicy_initialize(&p);
        DDS_DiscoveryConfigQosPolicy_get_default(&p);
    }
    // finalize releases the strings the policy holds at that moment, so a string a test stores in
    // a member must come from DDS_String_dup or be cleared before the scope ends.
    ~DefaultDiscoveryConfig() { DDS_DiscoveryConfigQosPolicy_finalize(&p); }
    // A memberwise copy would share the flow controller name pointers, and two destructors would
    // then release the same strings. Tests that need a second policy go through
    // DDS_DiscoveryConfigQosPolicy_copy.
    DefaultDiscoveryConfig(const DefaultDiscoveryConfig &) = delete;
    DefaultDiscoveryConfig &operator=(const DefaultDiscoveryConfig &) = delete;
};

// Builds a property list from name and value pairs and releases it at the end of the scope. It has
// to outlive the call that is handed a pointer to q.
struct Properties {
    DDS_PropertyQosPolicy q = DDS_PropertyQosPolicy_INITIALIZER;
    Properties(std::initializer_list<std::pair<const char *, const char *>> entries) {
        for (const auto &[name, value] : entries) {
            // A pair that cannot be added is recorded as a failure, but construction goes on with
            // the remaining pairs.
            EXPECT_EQ(DDS_PropertyQosPolicyHelper_add_property(&q, name, value, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
        }
    }
    ~Properties() { DDS_PropertyQosPolicy_finalize(&q); }
};

// Runs the consistency check on the policy alone: the two middle arguments stay null, and the
// property list is null unless a test passes one. The C boolean becomes a bool, so it can be
// compared with a table's verdict.
bool consistent(const DC &p, const DDS_PropertyQosPolicy *properties = nullptr) {
    return DDS_DiscoveryConfigQosPolicy_is_consistent(&p, nullptr, nullptr, properties) != 0;
}

// Takes whole seconds and, where needed, nanoseconds: secs(0, 500000000) is half a second. The
// nanoseconds are not normalised, so a count above one second stays as given.
DDS_Duration_t secs(DDS_Long s, DDS_UnsignedLong ns = 0) { return {s, ns}; }
const DDS_Duration_t kInfinite = DDS_DURATION_INFINITE;
const DDS_Duration_t kZero = {0, 0};

// Two ways of filling a policy are compared, get_default and initialize alone. They must agree in
// each member that equals looks at except the retry count of the participant state writer, and
// both results must pass the consistency check.
TEST(DiscoveryConfig, DefaultsAndStaticDefaultDifferOnlyInStateWriterRetries) {
    DefaultDiscoveryConfig d;
    DC init;
    DDS_DiscoveryConfigQosPolicy_initialize(&init);
    // get_default leaves the retries unlimited, while initialize gives 10. Code that only
    // initializes a policy therefore gets a writer that gives up.
    EXPECT_EQ(d.p.participant_state_writer.max_heartbeat_retries, DDS_LENGTH_UNLIMITED);
    EXPECT_EQ(init.participant_state_writer.max_heartbeat_retries, 10);
    EXPECT_TRUE(consistent(d.p));
    EXPECT_TRUE(consistent(init));
    EXPECT_FALSE(DDS_DiscoveryConfigQosPolicy_equals(&d.p, &init));
    // With the one known difference removed the policies must compare equal, which shows that no
    // second difference was hiding behind it.
    init.participant_state_writer.max_heartbeat_retries = DDS_LENGTH_UNLIMITED;
    EXPECT_TRUE(DDS_DiscoveryConfigQosPolicy_equals(&d.p, &init));

    EXPECT_EQ(d.p.builtin_discovery_plugins, DDS_DISCOVERYCONFIG_BUILTIN_SDP);
    EXPECT_EQ(d.p.enabled_builtin_channels, DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL);
    // A period of -1 seconds is the unset state. AnnouncementChannelProperty shows what the
    // conversion then uses: the assert period of 30 seconds.
    EXPECT_EQ(d.p.participant_announcement_period.sec, -1);
    // 250000000 nanoseconds is a quarter of a second; the suppression duration checked below,
    // 62500000, is a quarter of that.
    EXPECT_EQ(d.p.secure_volatile_writer.fast_heartbeat_period.nanosec, 250000000u);
    EXPECT_EQ(d.p.secure_volatile_writer.max_heartbeat_retries, DDS_LENGTH_UNLIMITED);
    EXPECT_EQ(d.p.participant_message_writer.max_bytes_per_nack_response, 9216);
    EXPECT_EQ(d.p.publication_writer.send_window_decrease_factor, 50);
    EXPECT_EQ(d.p.publication_reader.heartbeat_suppression_duration.nanosec, 62500000u);
    EXPECT_EQ(d.p.participant_configuration_reader_resource_limits.initial_samples, 64);
    EXPECT_STREQ(d.p.participant_state_writer_publish_mode.flow_controller_name, DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    // This policy has no wrapper to release it, so it is finalized by hand once the last
    // comparison is done.
    DDS_DiscoveryConfigQosPolicy_finalize(&init);

    // Capturing starts only here, so the count covers just the two null calls. Each must return
    // without touching memory and log one message that names the self parameter.
    qolvtest::LogCapture log;
    DDS_DiscoveryConfigQosPolicy_initialize(nullptr);
    DDS_DiscoveryConfigQosPolicy_finalize(nullptr);
    EXPECT_EQ(log.count("self"), 2u);
}

// Copies a policy with changed members, checks that the copy owns its own string, then alters one
// member at a time to show that equality notices it. The last part covers a failing allocation and
// null arguments.
TEST(DiscoveryConfig, CopyIsDeepAndEqualityComparesEveryMember) {
    // Declared outside the inner block, so the policies in that block are finalized before the
    // balance is read.
    qolvtest::HeapCheck heap;
    {
        // Both start from defaults, so b already holds values that the copy has to replace.
        DefaultDiscoveryConfig a, b;
        a.p.publication_writer_publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
        // The name is duplicated on the heap because the destructor of a releases it. A literal
        // here would be handed to the deallocator.
        a.p.publication_writer_publish_mode.flow_controller_name = DDS_String_dup("my_controller");
        a.p.participant_proxy_reader_fragmentation_resource_limits.max_fragments_per_sample = 7;
        // On success copy returns its destination, and on failure null. ASSERT stops the test here
        // because the later checks make no sense without a copy.
        ASSERT_EQ(DDS_DiscoveryConfigQosPolicy_copy(&b.p, &a.p), &b.p);
        EXPECT_TRUE(DDS_DiscoveryConfigQosPolicy_equals(&a.p, &b.p));
        // This compares pointers, not text. Equal addresses would mean the string is shared and
        // would be released twice.
        EXPECT_NE(a.p.publication_writer_publish_mode.flow_controller_name,
                  b.p.publication_writer_publish_mode.flow_controller_name);

        // Members that nothing checks still count for equality.
        const std::vector<std::function<void(DC &)>> changes = {
            [](DC &p) { p.endpoint_plugin_redundancy_level = 2; },
            [](DC &p) { p.sedp_rely_on_spdp_only = DDS_BOOLEAN_TRUE; },
            [](DC &p) { p.participant_state_writer_latency_budget.duration = secs(1); },
            [](DC &p) {
                // The default is true, so clearing the flag is a real change; setting it to true
                // would leave the policies equal.
                p.participant_proxy_reader_fragmentation_resource_limits.dynamically_allocate_fragmented_samples = 0;
            },
            [](DC &p) { p.asynchronous_publisher.disable_asynchronous_batch = DDS_BOOLEAN_TRUE; },
            [](DC &p) { p.service_request_writer_data_lifecycle.autodispose_unregistered_instances = 1; },
            [](DC &p) { p.participant_configuration_reader_resource_limits.max_fragmented_samples = 9; },
            [](DC &p) { p.dns_tracker_polling_period = secs(5); },
        };
        // Each change goes onto a fresh copy of a. Were they to pile up on one policy, the first
        // would make it unequal and hide whether the later ones are compared at all.
        for (size_t i = 0; i < changes.size(); ++i) {
            DefaultDiscoveryConfig c;
            DDS_DiscoveryConfigQosPolicy_copy(&c.p, &a.p);
            changes[i](c.p);
            // The index in the message gives the position in the list above, since the lambdas
            // have no names of their own.
            EXPECT_FALSE(DDS_DiscoveryConfigQosPolicy_equals(&a.p, &c.p)) << "change " << i;
        }
        // A copy that runs out of memory reports it and leaves every
        // string owned exactly once.
        {
            // The order of these three objects matters. The policy is built before the allocation
            // failure is set up, and because destruction runs in reverse, the failure ends before
            // the policy is finalized.
            DefaultDiscoveryConfig c;
            qolvtest::LogCapture log;
            qolvtest::FailAllocation fail(1);
            // The source holds a heap string, so copying it needs memory. The half-finished copy
            // must still be fit for the destructor, which the heap balance after the block
            // confirms.
            EXPECT_EQ(DDS_DiscoveryConfigQosPolicy_copy(&c.p, &a.p), nullptr);
            EXPECT_TRUE(log.contains("publish mode"));
        }
        // Two null pointers count as equal, while a null and a real policy do not; neither call
        // may dereference the null.
        EXPECT_TRUE(DDS_DiscoveryConfigQosPolicy_equals(nullptr, nullptr));
        EXPECT_FALSE(DDS_DiscoveryConfigQosPolicy_equals(&a.p, nullptr));
    }
    // A string left behind by the failed copy or by one of the changed copies would show up here
    // as a positive number.
    EXPECT_EQ(heap.liveBlocksDelta(), 0);
    EXPECT_EQ(heap.kindMismatches(), 0u);
}

// One row per rule of the consistency check: the change, the properties
// given, the verdict and a fragment of the message it logs.
struct Rule {
    // Shown in the trace when a row fails. The leading number groups the rows that exercise the
    // same rule from different sides.
    const char *rule;
    // Applied to a policy holding the defaults, which pass the check, so a refusal comes from this
    // change alone.
    std::function<void(DC &)> change;
    // Pairs for the property list handed to the check; it is empty for rows whose rule depends on
    // the policy alone.
    std::vector<std::pair<const char *, const char *>> properties;
    // The expected verdict is separate from the message, because some rows are accepted and still
    // log a warning, such as zero initial announcements.
    bool consistent;
    // A null here is a demand, not a gap: the row must then log nothing at all.
    const char *logged;
};

// The low watermark has to lie strictly below the high one, so making them equal is the smallest
// change that the writer check refuses.
void badWriter(DDS_RtpsReliableWriterProtocol_t &w) { w.low_watermark = w.high_watermark; }
// A receive window of 0 is refused by the reader check. The rows use it to see whether a given
// reader is checked at all.
void badReader(DDS_RtpsReliableReaderProtocol_t &r) { r.receive_window_size = 0; }

// Runs the table below against the check. For a range rule the rows sit on or just beyond a limit:
// a lease of 31536000 seconds, which is 365 days, passes, and an announcement period one second
// longer fails.
TEST(DiscoveryConfig, ConsistencyRules) {
    const std::vector<Rule> rules = {
        {"1 lease zero",
         [](DC &p) { p.participant_liveliness_lease_duration = kZero; },
         {},
         false,
         "00000000,00000000} is not a valid value for participant_liveliness_lease_duration. The valid range is "
         "[1 nanosec, 1 year]."},
        {"1 lease infinite",
         [](DC &p) { p.participant_liveliness_lease_duration = kInfinite; },
         {},
         false,
         "participant_liveliness_lease_duration. The valid range"},
        {"1 lease most negative",
         [](DC &p) {
             // The message prints both fields as 32-bit hex, so INT32_MIN appears as 80000000. The
             // pair also has more than a second's worth of nanoseconds, which the range check must
             // survive without overflowing.
             p.participant_liveliness_lease_duration = {INT32_MIN, 0xfffffffeu};
         },
         {},
         false,
         "80000000,FFFFFFFE} is not a valid value for participant_liveliness_lease_duration"},
        {"1 lease one year",
         [](DC &p) { p.participant_liveliness_lease_duration = secs(31536000); },
         {},
         true,
         nullptr},
        {"2 assert zero",
         [](DC &p) { p.participant_liveliness_assert_period = kZero; },
         {},
         false,
         "participant_liveliness_assert_period. The valid range"},
        {"3 announcement without SPDP2",
         [](DC &p) { p.participant_announcement_period = secs(5); },
         {},
         false,
         "participant_announcement_period should only be set when using SPDP2."},
        {"3 announcement with SDP2",
         [](DC &p) {
             // Five seconds is refused in the row above and accepted here; only the plugin mask
             // differs. SDP2 is 18, that is 16 for SPDP2 plus 2 for SEDP, and the bit of 16 is
             // what allows the period.
             p.participant_announcement_period = secs(5);
             p.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_SDP2;
         },
         {},
         true,
         nullptr},
        {"3 announcement out of range",
         [](DC &p) {
             // One second over the year: 31536001 is 01e13381 in hex, the text expected in the
             // message. SDP2 is set as well, so the row is refused for the range and not for the
             // missing SPDP2.
             p.participant_announcement_period = secs(31536001);
             p.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_SDP2;
         },
         {},
         false,
         "01e13381,00000000} is not a valid value for participant_announcement_period"},
        {"4 purge kind 2",
         [](DC &p) { p.remote_participant_purge_kind = static_cast<DDS_RemoteParticipantPurgeKind>(2); },
         {},
         false,
         "2 is not a valid value for remote_participant_purge_kind."},
        {"4 purge kind -1",
         [](DC &p) { p.remote_participant_purge_kind = static_cast<DDS_RemoteParticipantPurgeKind>(-1); },
         {},
         false,
         "-1 is not a valid value for remote_participant_purge_kind."},
        {"5 loss detection zero",
         [](DC &p) { p.max_liveliness_loss_detection_period = kZero; },
         {},
         false,
         "max_liveliness_loss_detection_period. The valid range"},
        {"6 assert equals lease",
         [](DC &p) { p.participant_liveliness_assert_period = secs(100); },
         {},
         false,
         "participant_liveliness_assert_period must be < participant_liveliness_lease_duration."},
        {"7 initial announcements 0 warns",
         [](DC &p) { p.initial_participant_announcements = 0; },
         {},
         true,
         "At least 1 initial participant announcement is always sent."},
        {"7 initial announcements above",
         [](DC &p) { p.initial_participant_announcements = 1000001; },
         {},
         false,
         "1000001 is not a valid value for initial_participant_announcements. The valid range is [1, 1000000]."},
        {"7 initial announcements negative",
         [](DC &p) { p.initial_participant_announcements = -3; },
         {},
         false,
         "-3 is not a valid value for initial_participant_announcements"},
        {"7 initial announcements most negative",
         [](DC &p) { p.initial_participant_announcements = INT32_MIN; },
         {},
         false,
         "-2147483648 is not a valid value for initial_participant_announcements"},
        {"8 new remote 0", [](DC &p) { p.new_remote_participant_announcements = 0; }, {}, true, nullptr},
        {"8 new remote above",
         [](DC &p) { p.new_remote_participant_announcements = 1000001; },
         {},
         false,
         "1000001 is not a valid value for new_remote_participant_announcements"},
        {"8 new remote negative",
         [](DC &p) { p.new_remote_participant_announcements = -1; },
         {},
         false,
         "-1 is not a valid value for new_remote_participant_announcements"},
        {"9 min zero",
         [](DC &p) { p.min_initial_participant_announcement_period = kZero; },
         {},
         false,
         "min_initial_participant_announcement_period. The valid range"},
        {"9 max infinite",
         [](DC &p) { p.max_initial_participant_announcement_period = kInfinite; },
         {},
         false,
         "max_initial_participant_announcement_period. The valid range"},
        {"9 min equals max", [](DC &p) { p.min_initial_participant_announcement_period = secs(1); }, {}, true, nullptr},
        {"9 min above max",
         [](DC &p) { p.min_initial_participant_announcement_period = secs(2); },
         {},
         false,
         "min_initial_participant_announcement_period must be < max_initial_participant_announcement_period."},
        {"10 participant reader limits",
         [](DC &p) { p.participant_reader_resource_limits.initial_samples = 0; },
         {},
         false,
         "participant_reader_resource_limits\n"},
        {"10 publication reader", [](DC &p) { badReader(p.publication_reader); }, {}, false, "publication_reader\n"},
        {"10 publication reader limits",
         [](DC &p) { p.publication_reader_resource_limits.max_samples_per_read = 2000; },
         {},
         false,
         "publication_reader_resource_limits\n"},
        {"10 subscription reader", [](DC &p) { badReader(p.subscription_reader); }, {}, false, "subscription_reader\n"},
        {"10 subscription reader limits",
         [](DC &p) { p.subscription_reader_resource_limits.max_infos = 10; },
         {},
         false,
         "subscription_reader_resource_limits\n"},
        {"10 publication writer", [](DC &p) { badWriter(p.publication_writer); }, {}, false, "publication_writer\n"},
        {"10 subscription writer", [](DC &p) { badWriter(p.subscription_writer); }, {}, false, "subscription_writer\n"},
        {"11 SPDP with SPDP2",
         [](DC &p) { p.builtin_discovery_plugins = 0x11; },
         {},
         false,
         "SPDP and SPDP2 cannot both be enabled.\n"},
        {"11 DPSE with SEDP",
         [](DC &p) {
             // The mask is 8 for DPSE plus 2 for SEDP, which makes 10. Both would handle endpoint
             // discovery, so the pair is refused whatever the properties say.
             p.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_DPSE | DDS_DISCOVERYCONFIG_BUILTIN_SEDP;
         },
         {},
         false,
         "SEDP (Simple Endpoint Discovery Protocol) cannot be enabled along with DPSE"},
        {"11 DPSE alone, library property warns",
         [](DC &p) {
             // Here the mask is 1 plus 8, which makes 9: participant discovery by SPDP and
             // endpoint discovery by DPSE, with no SEDP bit. The library property then earns a
             // warning and not a refusal.
             p.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_SPDP | DDS_DISCOVERYCONFIG_BUILTIN_DPSE;
         },
         {{"dds.discovery.endpoint.lbediscovery.library", "mylib"}},
         true,
         "zuvlbedisc"},
        {"11 DPSE with load_plugins property",
         [](DC &p) { p.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_DPSE; },
         {{"dds.discovery.endpoint.load_plugins", "x"}},
         false,
         "the property dds.discovery.endpoint.load_plugins"},
        {"12 channels 1",
         [](DC &p) { p.enabled_builtin_channels = 1; },
         {},
         false,
         "enabled_builtin_channels value of 1 is not valid. Valid values are 0, 3, and 4294967295."},
        {"12 channels none", [](DC &p) { p.enabled_builtin_channels = 0; }, {}, true, nullptr},
        {"12 channels all", [](DC &p) { p.enabled_builtin_channels = 0xffffffffu; }, {}, true, nullptr},
        {"13 publication publish mode",
         [](DC &p) {
             p.publication_writer_publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
             // The member is a plain char pointer, so the literal needs a cast. The loop below
             // finds this pointer by the exact text "absent" and clears it; change the name in
             // both places or the destructor is handed a literal.
             p.publication_writer_publish_mode.flow_controller_name = const_cast<char *>("absent");
         },
         {},
         false,
         "publication_writer_publish_mode\n"},
        {"14 domain announcement zero",
         [](DC &p) { p.default_domain_announcement_period = kZero; },
         {},
         false,
         "default_domain_announcement_period. The valid range is [1 nanosec, 1 year] or INFINITE."},
        {"14 domain announcement infinite",
         [](DC &p) { p.default_domain_announcement_period = kInfinite; },
         {},
         true,
         nullptr},
        {"15 best-effort liveliness reader unchecked",
         [](DC &p) { badReader(p.participant_message_reader); },
         {},
         true,
         nullptr},
        {"15 reliable liveliness reader",
         [](DC &p) {
             // The same broken reader passes in the row above, where the default best-effort kind
             // is in force. Its protocol settings are looked at only once the kind is reliable.
             badReader(p.participant_message_reader);
             p.participant_message_reader_reliability_kind = DDS_RELIABLE_RELIABILITY_QOS;
         },
         {},
         false,
         "participant_message_reader"},
        {"15 liveliness writer",
         [](DC &p) { badWriter(p.participant_message_writer); },
         {},
         false,
         "participant_message_writer"},
        {"15 service request reader",
         [](DC &p) { badReader(p.service_request_reader); },
         {},
         false,
         "service_request_reader"},
        {"15 service request writer",
         [](DC &p) { badWriter(p.service_request_writer); },
         {},
         false,
         "service_request_writer"},
        {"16 reachability assert zero",
         [](DC &p) { p.locator_reachability_assert_period = kZero; },
         {},
         false,
         "locator_reachability_assert_period. The valid range"},
        {"16 finite lease without service request channel",
         [](DC &p) {
             // A lease of 10 seconds depends on the service request channel. The default mask of 3
             // includes it, so the next row passes with the same lease, and clearing the mask is
             // what breaks this one.
             p.locator_reachability_lease_duration = secs(10);
             p.enabled_builtin_channels = 0;
         },
         {},
         false,
         "non-infinite locator_reachability_lease_duration"},
        {"16 finite lease with the channel",
         [](DC &p) { p.locator_reachability_lease_duration = secs(10); },
         {},
         true,
         nullptr},
        {"16 change detection zero",
         [](DC &p) { p.locator_reachability_change_detection_period = kZero; },
         {},
         false,
         "locator_reachability_change_detection_period. The valid range"},
        {"17 secure reader", [](DC &p) { badReader(p.secure_volatile_reader); }, {}, false, "secure_volatile_reader"},
        {"17 secure writer", [](DC &p) { badWriter(p.secure_volatile_writer); }, {}, false, "secure_volatile_writer"},
        {"18 threshold -2",
         [](DC &p) { p.endpoint_type_object_lb_serialization_threshold = -2; },
         {},
         false,
         "-2 is not a valid value for endpoint_type_object_lb_serialization_threshold. The valid range is [-1, "
         "2147483647]."},
        {"18 threshold most negative",
         [](DC &p) { p.endpoint_type_object_lb_serialization_threshold = INT32_MIN; },
         {},
         false,
         "-2147483648 is not a valid value for endpoint_type_object_lb_serialization_threshold"},
        {"18 threshold -1", [](DC &p) { p.endpoint_type_object_lb_serialization_threshold = -1; }, {}, true, nullptr},
        {"19 dns 500 ms",
         [](DC &p) { p.dns_tracker_polling_period = secs(0, 500000000); },
         {},
         false,
         "[1 second, 1 year] or DDS_DURATION_INFINITE"},
        {"19 dns 1 s", [](DC &p) { p.dns_tracker_polling_period = secs(1); }, {}, true, nullptr},
        {"20 configuration reader",
         [](DC &p) { badReader(p.participant_configuration_reader); },
         {},
         false,
         "participant_configuration_reader"},
        {"20 configuration reader limits",
         [](DC &p) { p.participant_configuration_reader_resource_limits.initial_outstanding_reads = 0; },
         {},
         false,
         "participant_configuration_reader_resource_limits"},
        {"20 configuration writer",
         [](DC &p) { badWriter(p.participant_configuration_writer); },
         {},
         false,
         "participant_configuration_writer"},
        {"20 state writer",
         [](DC &p) { badWriter(p.participant_state_writer); },
         {},
         false,
         "participant_state_writer"},
        {"20 proxy reader",
         [](DC &p) { badReader(p.participant_proxy_reader); },
         {},
         false,
         "participant_proxy_reader"},
        {"not checked: redundancy, lifecycles, fragmentation",
         [](DC &p) {
             // These values are outside any sensible range and are still accepted without a
             // message. If a rule for one of them is ever added, this row fails and has to be
             // split.
             p.endpoint_plugin_redundancy_level = -100;
             p.participant_proxy_reader_fragmentation_resource_limits.max_fragments_per_sample = 0;
             p.publication_writer_data_lifecycle.autopurge_disposed_instances_delay = {-5, 0};
         },
         {},
         true,
         nullptr},
    };
    // Each row gets a new policy, property list and log, so nothing carries over from one row to
    // the next.
    for (const Rule &r : rules) {
        SCOPED_TRACE(r.rule);
        DefaultDiscoveryConfig pol;
        r.change(pol.p);
        // The list starts empty and is filled in the loop, because the constructor takes an
        // initializer list and a row holds a vector.
        Properties props({});
        for (const auto &[name, value] : r.properties) {
            DDS_PropertyQosPolicyHelper_add_property(&props.q, name, value, DDS_BOOLEAN_FALSE);
        }
        // Created after the set-up, so messages from building the policy or the properties cannot
        // satisfy or spoil the row.
        qolvtest::LogCapture log;
        // The level mask is global to the process. It is saved here and put back right after the
        // call, with no early exit in between, so the other tests see it unchanged.
        const unsigned int levels = DDSLog_g_instrumentationMask;
        // The warning bit is added to the levels already on. Without it the rows that expect a
        // warning could miss it, and the silent rows would not prove that none was raised.
        DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
        EXPECT_EQ(consistent(pol.p, &props.q), r.consistent);
        DDSLog_g_instrumentationMask = levels;
        if (r.logged != nullptr) {
            EXPECT_TRUE(log.contains(r.logged));
        } else {
            // A row without an expected message fails on any output, so an accepted value that
            // starts to draw a warning is noticed.
            EXPECT_EQ(log.size(), 0u);
        }
        // Fixed for the destructor: the publish mode must not free a literal.
        if (pol.p.publication_writer_publish_mode.flow_controller_name != nullptr &&
            std::string(pol.p.publication_writer_publish_mode.flow_controller_name) == "absent") {
            pol.p.publication_writer_publish_mode.flow_controller_name = nullptr;
        }
    }
}

// Covers the conversion of a policy, plus optional properties, into the settings of the
// announcement channel. It returns 0 on success and 1 when a property is refused. One base object
// is reused across the calls, so each conversion must overwrite what the one before it left.
TEST(DiscoveryConfig, AnnouncementChannelProperty) {
    DefaultDiscoveryConfig pol;
    DISCSimpleParticipantDiscoveryBasePluginProperty base{};
    // With no property list the values come from the policy alone, and the checks below give the
    // defaults after conversion.
    EXPECT_EQ(DDS_DiscoveryConfigQosPolicy_to_spdp_base_property(&pol.p, &base, nullptr), 0);
    EXPECT_EQ(base.participantAnnouncementPeriod.sec, 30);  // the assert period
    EXPECT_EQ(base.initialParticipantAnnouncementsOnEnable, 5);
    EXPECT_EQ(base.newRemoteParticipantAnnouncements, 2);
    EXPECT_EQ(base.participantLivelinessLeaseDuration.sec, 100);
    EXPECT_EQ(base.defaultDomainAnnouncementPeriod.sec, 30);
    // The default polling period is infinite, and an infinite duration becomes the core's own
    // infinite value rather than a large number of seconds.
    EXPECT_EQ(base.dnsTrackerPollingPeriod.sec, ZUV_NTP_TIME_INFINITE_SEC);
    // The expiration has no member in the policy, so without its property the flag stays 0 and the
    // seconds field carries no setting.
    EXPECT_EQ(base.hasPurgeExpiration, 0);

    // With the SPDP2 bit in the mask the announcement period has its own meaning, so the 5 seconds
    // set next replace the 30 taken from the assert period.
    pol.p.builtin_discovery_plugins = DDS_DISCOVERYCONFIG_BUILTIN_SDP2;
    pol.p.participant_announcement_period = secs(5);
    pol.p.default_domain_announcement_period = kInfinite;
    pol.p.participant_reader_resource_limits.max_fragmented_samples = 77;
    {
        // The list lives only for this block and is released before base is examined, so the
        // conversion must copy the values out and keep no pointer into the list.
        Properties props(
            {{"dds.participant.discovery_config.initial_participant_announcements_on_enable", "7"},
             {"dds.participant.discovery_config.enable_fragmentation", "true"},
             {"dds.domain_participant.test.expiration_time_for_purging_no_writers_instances.sec", "8589934592"},
             {"dds.participant.inter_participant_data_writer.protocol."
              "broadcast_participant_announcement_on_discovery",
              "1"}});
        EXPECT_EQ(DDS_DiscoveryConfigQosPolicy_to_spdp_base_property(&pol.p, &base, &props.q), 0);
    }
    EXPECT_EQ(base.participantAnnouncementPeriod.sec, 5);
    // The property changes only the count used on enable, which becomes 7, while the general count
    // keeps the policy's 5. Without the property both follow the policy.
    EXPECT_EQ(base.initialParticipantAnnouncements, 5);
    EXPECT_EQ(base.initialParticipantAnnouncementsOnEnable, 7);
    // The 77 comes from the participant reader limits, so the channel takes its fragmentation
    // limits from that member.
    EXPECT_EQ(base.announcementFragmentation.maxFragmentedSamples, 77);
    // An infinite domain announcement period becomes zero time here, unlike the DNS polling period
    // above, which becomes the core's infinite value.
    EXPECT_EQ(base.defaultDomainAnnouncementPeriod.sec, 0);
    EXPECT_EQ(base.defaultDomainAnnouncementPeriod.frac, 0u);
    EXPECT_EQ(base.hasPurgeExpiration, 1);
    // The value is 2 to the power of 33, which does not fit in 32 bits, so both the parser and the
    // field have to be 64 bits wide.
    EXPECT_EQ(base.purgeNoWritersInstancesExpirationSec, 8589934592LL);
    EXPECT_EQ(base.broadcastParticipantAnnouncementOnDiscovery, 1);

    // Extreme periods convert without overflow.
    pol.p.min_initial_participant_announcement_period = {INT32_MIN, 0xfffffffeu};
    // The seconds are one below the largest 32-bit value and the nanoseconds just short of a full
    // second, so there is no carry and the seconds come out unchanged.
    pol.p.max_initial_participant_announcement_period = {0x7ffffffe, 999999999u};
    EXPECT_EQ(DDS_DiscoveryConfigQosPolicy_to_spdp_base_property(&pol.p, &base, nullptr), 0);
    // The nanoseconds 0xfffffffe are 4294967294, or 4 whole seconds and 294967294 nanoseconds. The
    // 4 are carried into the seconds, and the sum is done in 64 bits.
    EXPECT_EQ(base.minInitialParticipantAnnouncementPeriod.sec, static_cast<int64_t>(INT32_MIN) + 4);
    EXPECT_EQ(base.maxInitialParticipantAnnouncementPeriod.sec, 0x7ffffffe);

    // The property speaks of enabling and the core field of disabling, so "false" has to arrive as
    // 1.
    Properties off({{"dds.participant.discovery_config.enable_fragmentation", "false"}});
    EXPECT_EQ(DDS_DiscoveryConfigQosPolicy_to_spdp_base_property(&pol.p, &base, &off.q), 0);
    EXPECT_EQ(base.announcementFragmentation.disableFragmentationSupport, 1);

    // Each of these properties alone makes the conversion fail: a count below zero, a word that is
    // no boolean, a word that is no number, a property replaced by a policy member, and a flag
    // other than the accepted 1.
    const struct {
        const char *name;
        const char *value;
        const char *logged;
    } refused[] = {
        {"dds.participant.discovery_config.initial_participant_announcements_on_enable", "-1",
         "pres participant announcement channel property"},
        {"dds.participant.discovery_config.enable_fragmentation", "perhaps",
         "pres participant announcement channel property"},
        {"dds.domain_participant.test.expiration_time_for_purging_no_writers_instances.sec", "soon",
         "pres participant announcement channel property"},
        {"dds.participant.inter_participant_data_writer.protocol.send_participant_announcement_on_discovery", "1",
         "Use QoS policy DiscoveryConfigQosPolicy::new_remote_participant_announcements instead."},
        {"dds.participant.inter_participant_data_writer.protocol.broadcast_participant_announcement_on_discovery", "2",
         "broadcast_participant_announcement_on_discovery"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        Properties props({{r.name, r.value}});
        qolvtest::LogCapture log;
        // The return value is 1 on refusal. Only that and the message are checked; nothing here
        // relies on what base holds after a failed call.
        EXPECT_EQ(DDS_DiscoveryConfigQosPolicy_to_spdp_base_property(&pol.p, &base, &props.q), 1);
        EXPECT_TRUE(log.contains(r.logged));
    }
}

// Takes the policy through the remaining conversions: liveliness, participant discovery, endpoint
// discovery, participant and service. The last two are also converted back. Members are set to
// values that differ from the defaults and from one another, so a mixed-up or forgotten field
// shows.
TEST(DiscoveryConfig, EndpointAndParticipantConversions) {
    DefaultDiscoveryConfig pol;
    // The core keeps a flag instead of a kind, so RELIABLE has to turn into reliableReader being
    // 1.
    pol.p.participant_message_reader_reliability_kind = DDS_RELIABLE_RELIABILITY_QOS;
    pol.p.participant_message_writer.heartbeats_per_max_samples = 4;
    PRESLivelinessProperty liveliness{};
    DDS_DiscoveryConfigQosPolicy_to_liveliness_property(&pol.p, &liveliness);
    EXPECT_EQ(liveliness.reliableReader, 1);
    EXPECT_EQ(liveliness.writer.heartbeatsPerMaxSamples, 4);
    EXPECT_EQ(liveliness.writer.heartbeatPeriod.sec, 1);
    EXPECT_EQ(liveliness.reader.receiveWindowSize, 256);

    // The values are matched by position: disable flag, maximum fragmented samples, initial
    // fragmented samples, maximum per remote writer, maximum fragments per sample, dynamic
    // allocation flag. The numbers 11 to 14 all differ, so two swapped fields cannot pass.
    pol.p.participant_proxy_reader_fragmentation_resource_limits = {DDS_BOOLEAN_TRUE, 11, 12, 13, 14,
                                                                    DDS_BOOLEAN_FALSE};
    pol.p.participant_state_writer_latency_budget.duration = secs(2);
    DISCSimpleParticipantDiscoveryPluginProperty spdp{};
    EXPECT_EQ(DDS_DiscoveryConfigQosPolicy_to_spdp_property(&pol.p, &spdp, nullptr, nullptr), DDS_RETCODE_OK);
    const PRESPsReaderFragmentationResourceLimits &f = spdp.participantProxyReader.fragmentation;
    EXPECT_EQ(f.disableFragmentationSupport, 1);
    EXPECT_EQ(f.maxFragmentedSamples, 11);
    EXPECT_EQ(f.initialFragmentedSamples, 12);
    EXPECT_EQ(f.maxFragmentedSamplesPerRemoteWriter, 13);
    EXPECT_EQ(f.maxFragmentsPerSample, 14);
    EXPECT_EQ(f.dynamicallyAllocateFragmentedSamples, 0);
    // These defaults come from get_default, so the retries are unlimited, and that passes into the
    // core as -1.
    EXPECT_EQ(spdp.participantStateWriter.reliability.maxHeartbeatRetries, -1);
    EXPECT_EQ(spdp.participantStateWriter.latencyBudget.sec, 2);

    pol.p.sedp_rely_on_spdp_only = DDS_BOOLEAN_TRUE;
    pol.p.subscription_reader_resource_limits.max_fragments_per_sample = 21;
    pol.p.endpoint_type_object_lb_serialization_threshold = 64;
    DISCSimpleEndpointDiscoveryPluginProperty sedp{};
    EXPECT_EQ(DDS_DiscoveryConfigQosPolicy_to_sedp_property(&pol.p, &sedp, nullptr, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(sedp.relyOnSpdpOnly, 1);
    EXPECT_EQ(sedp.subscriptionReader.fragmentation.maxFragmentsPerSample, 21);
    // The default delay is infinite and must reach the core as its infinite value, so disposed
    // instances are not purged after some long but finite time.
    EXPECT_EQ(sedp.publicationWriter.dataLifecycle.autopurgeDisposedInstancesDelay.sec, ZUV_NTP_TIME_INFINITE_SEC);
    EXPECT_EQ(sedp.typeObjectLbSerializationThreshold, 64);

    // A flow controller the participant lacks is passed on.
    pol.p.publication_writer_publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    // On the heap because pol still owns the name when it is finalized, unlike the literal in the
    // rule table, which is cleared by hand.
    pol.p.publication_writer_publish_mode.flow_controller_name = DDS_String_dup("absent");
    {
        qolvtest::LogCapture log;
        // No participant is given, so the named controller cannot be resolved and the conversion
        // must report that instead of succeeding with a publish mode it could not fill.
        EXPECT_NE(DDS_DiscoveryConfigQosPolicy_to_sedp_property(&pol.p, &sedp, nullptr, nullptr), DDS_RETCODE_OK);
    }

    // From here on each value set differs from its default, because the policy that receives them
    // starts from defaults. A field the way back forgets would otherwise look right.
    pol.p.remote_participant_purge_kind = DDS_NO_REMOTE_PARTICIPANT_PURGE;
    pol.p.participant_liveliness_lease_duration = secs(44, 500000000);
    pol.p.enabled_builtin_channels = 0;
    pol.p.max_liveliness_loss_detection_period = secs(9);
    PRESParticipantDiscoveryProperty participant{};
    DDS_DiscoveryConfigQosPolicy_to_participant_property(&pol.p, &participant);
    EXPECT_EQ(participant.purgeRemoteParticipants, 0);
    EXPECT_EQ(participant.enabledBuiltinChannels, 0u);
    PRESServiceProperty service{};
    DDS_DiscoveryConfigQosPolicy_to_service_property(&pol.p, &service);

    // A separate policy takes the values back. Reusing pol would prove nothing, since it already
    // holds them.
    DefaultDiscoveryConfig back;
    DDS_DiscoveryConfigQosPolicy_from_participant_property(&back.p, &participant);
    DDS_DiscoveryConfigQosPolicy_from_service_property(&back.p, &service);
    EXPECT_EQ(back.p.remote_participant_purge_kind, DDS_NO_REMOTE_PARTICIPANT_PURGE);
    EXPECT_EQ(back.p.participant_liveliness_lease_duration.sec, 44);
    // The core time stores the part below a second as a binary fraction, so converting to it and
    // back may round, and one nanosecond either way is allowed.
    EXPECT_NEAR(back.p.participant_liveliness_lease_duration.nanosec, 500000000u, 1);
    EXPECT_EQ(back.p.enabled_builtin_channels, 0u);
    EXPECT_EQ(back.p.max_liveliness_loss_detection_period.sec, 9);
}

// The loader's name table for both masks: names compared without regard
// to case, "|"-separated, OR-ed from 0; false on an unknown name.
bool loadMask(const std::string &text, DDS_UnsignedLong *out) {
    // One table serves both masks. Names such as MASK_NONE and MASK_DEFAULT occur in two rows,
    // which does no harm because the values agree, 0 and 3. Combined names carry the sum of their
    // parts: SDP is 1 plus 2, and SDP2 is 16 plus 2.
    static const struct {
        DDS_UnsignedLong value;
        std::vector<std::string> names;
    } kRows[] = {
        {3, {"DDS_DISCOVERYCONFIG_BUILTIN_SDP", "DISCOVERYCONFIG_BUILTIN_SDP", "SDP"}},
        {4, {"DDS_DISCOVERYCONFIG_BUILTIN_EDS", "DISCOVERYCONFIG_BUILTIN_EDS", "EDS"}},
        {1, {"DDS_DISCOVERYCONFIG_BUILTIN_SPDP", "DISCOVERYCONFIG_BUILTIN_SPDP", "SPDP"}},
        {2, {"DDS_DISCOVERYCONFIG_BUILTIN_SEDP", "DISCOVERYCONFIG_BUILTIN_SEDP", "SEDP"}},
        {0, {"DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_NONE", "DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_NONE", "MASK_NONE"}},
        {3,
         {"DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_DEFAULT", "DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_DEFAULT",
          "MASK_DEFAULT"}},
        {3,
         {"DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL", "DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL",
          "SERVICE_REQUEST_CHANNEL"}},
        {0xffffffffu,
         {"DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_ALL", "DISCOVERYCONFIG_ENABLED_BUILTIN_CHANNEL_MASK_ALL",
          "MASK_ALL"}},
        {0,
         {"DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_NONE", "DISCOVERYCONFIG_ENABLED_BUILTIN_CHANNEL_MASK_NONE",
          "MASK_NONE"}},
        {3,
         {"DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_DEFAULT", "DISCOVERYCONFIG_ENABLED_BUILTIN_CHANNEL_MASK_DEFAULT",
          "MASK_DEFAULT"}},
        {8, {"DPSE"}},
        {16, {"DDS_DISCOVERYCONFIG_BUILTIN_SPDP2", "DISCOVERYCONFIG_BUILTIN_SPDP2", "SPDP2"}},
        {18, {"DDS_DISCOVERYCONFIG_BUILTIN_SDP2", "DISCOVERYCONFIG_BUILTIN_SDP2", "SDP2"}},
    };
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The casts are needed because toupper is undefined for negative char values.
    auto iequal = [](const std::string &a, const std::string &b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
               });
    };
    *out = 0;
    size_t start = 0;
    // The comparison includes the end of the text, so an empty text or a trailing "|" yields one
    // empty piece. No row has an empty name, so such input is refused.
    while (start <= text.size()) {
        const size_t bar = text.find('|', start);
        // For "SPDP|DPSE" the first bar is at 4, which gives "SPDP" and 1; the next start is 5,
        // which gives "DPSE" and 8, so the result is 9. Spaces are not trimmed, and a piece with
        // one matches nothing.
        const std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        bool matched = false;
        for (const auto &row : kRows) {
            for (const std::string &n : row.names) {
                // The first match wins. The flag keeps later rows from adding their value, since
                // the loops run on to the end of the table.
                if (!matched && iequal(piece, n)) {
                    *out |= row.value;
                    matched = true;
                }
            }
        }
        if (!matched) {
            // The result may already hold the bits of earlier pieces at this point, so a caller
            // must not use it after false.
            return false;
        }
        if (bar == std::string::npos) {
            break;
        }
        // A bar found lies inside the text, so the new start is at most its size and the loop ends
        // through the break or the return above.
        start = bar + 1;
    }
    return true;
}

// Returns the text between the first opening tag of that name and the next matching closing tag.
// The tag must be written without attributes, or it is not found.
std::string leafText(const std::string &xml, const std::string &name) {
    const std::string open = "<" + name + ">";
    const size_t from = xml.find(open);
    if (from == std::string::npos) {
        // The marker is not a name in the loader's table, so loadMask refuses it and a missing
        // element fails the test instead of passing for an empty mask.
        return "<absent>";
    }
    const size_t begin = from + open.size();
    // The second argument is a length, hence the subtraction. Without a closing tag the length
    // becomes huge and substr returns the rest of the text.
    return xml.substr(begin, xml.find("</" + name + ">", begin) - begin);
}

// Saves a policy, takes the mask text out of the XML, reads it with loadMask and expects the same
// number. This ties the names the save writes to those the loader knows. Masks and kinds that have
// no such name must make the save fail.
TEST(DiscoveryConfig, SavedMasksReloadEqual) {
    DefaultDiscoveryConfig base;
    // No bits, each bit alone, and mixtures. A mask such as 0x13 has no name of its own, so the
    // save has to join several names whose bits add up to 19.
    const DDS_UnsignedLong plugins[] = {0, 1, 2, 3, 4, 8, 0x10, 0x12, 0x13, 0x1f, 0x9};
    for (DDS_UnsignedLong mask : plugins) {
        DefaultDiscoveryConfig pol;
        pol.p.builtin_discovery_plugins = mask;
        const std::string xml = saved(
            [&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&pol.p, nullptr, DDS_BOOLEAN_FALSE, c); });
        // A start value unlike any mask in the list, so a result that was not written cannot be
        // taken for a good one.
        DDS_UnsignedLong loaded = 0xdead;
        ASSERT_TRUE(loadMask(leafText(xml, "builtin_discovery_plugins"), &loaded)) << xml;
        EXPECT_EQ(loaded, mask) << leafText(xml, "builtin_discovery_plugins");
        // Against a base, the mask is written exactly when it differs.
        const std::string diff = saved(
            [&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&pol.p, &base.p, DDS_BOOLEAN_FALSE, c); });
        // The base mask is the default, 3, so of all the masks in the list only 3 may be left out
        // of the output.
        EXPECT_EQ(has(diff, "<builtin_discovery_plugins>"), mask != base.p.builtin_discovery_plugins) << mask;
    }
    // These are the three channel masks the consistency check accepts under rule 12, so each mask
    // that can be in use also survives a save and a load.
    for (DDS_UnsignedLong mask : {0u, 3u, 0xffffffffu}) {
        DefaultDiscoveryConfig pol;
        pol.p.enabled_builtin_channels = mask;
        const std::string xml = saved(
            [&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&pol.p, nullptr, DDS_BOOLEAN_FALSE, c); });
        DDS_UnsignedLong loaded = 0xdead;
        ASSERT_TRUE(loadMask(leafText(xml, "enabled_builtin_channels"), &loaded)) << xml;
        EXPECT_EQ(loaded, mask);
    }

    // Values without a name the loader reads fail the save.
    const std::vector<std::function<void(DC &)>> unsaveable = {
        [](DC &p) { p.builtin_discovery_plugins = 0x100; },
        [](DC &p) { p.enabled_builtin_channels = 1; },
        [](DC &p) { p.remote_participant_purge_kind = static_cast<DDS_RemoteParticipantPurgeKind>(7); },
        [](DC &p) { p.participant_message_reader_reliability_kind = static_cast<DDS_ReliabilityQosPolicyKind>(9); },
    };
    // Writing a number or leaving the member out would give XML that reloads differently, so the
    // save has to set its error flag and log a message naming the policy.
    for (const auto &change : unsaveable) {
        DefaultDiscoveryConfig pol;
        change(pol.p);
        qolvtest::LogCapture log;
        int error = 0;
        saved([&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&pol.p, nullptr, DDS_BOOLEAN_FALSE, c); },
              &error);
        EXPECT_EQ(error, 1);
        EXPECT_TRUE(log.contains("discovery_config"));
    }
}

// Follows the save through its modes: against itself, in full, in full with the internal members,
// and against a policy that differs in hidden members. Together they fix what is written, in what
// order, and what is kept inside XML comments.
TEST(DiscoveryConfig, SaveWritesEveryDifferenceAndHidesInternals) {
    DefaultDiscoveryConfig d;
    // Compared with itself a policy has no differences, and the output must be empty, without even
    // the enclosing element.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&d.p, &d.p, DDS_BOOLEAN_FALSE, c); }),
              "");

    // Without a base there is nothing to leave out, so each public member appears although it
    // holds its default.
    const std::string all =
        saved([&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&d.p, nullptr, DDS_BOOLEAN_FALSE, c); });
    for (const char *member :
         {"participant_liveliness_lease_duration", "remote_participant_purge_kind", "publication_writer_data_lifecycle",
          "participant_message_reader_reliability_kind", "asynchronous_publisher",
          "locator_reachability_lease_duration", "secure_volatile_reader", "dns_tracker_polling_period",
          "participant_configuration_writer_publish_mode"}) {
        EXPECT_TRUE(has(all, std::string("<") + member + ">")) << member;
    }
    EXPECT_TRUE(has(all, "<remote_participant_purge_kind>LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE<"));
    EXPECT_TRUE(has(all, "<builtin_discovery_plugins>DISCOVERYCONFIG_BUILTIN_SDP</builtin_discovery_plugins>"));
    EXPECT_FALSE(has(all, "<!--"));
    EXPECT_FALSE(has(all, "endpoint_plugin_redundancy_level"));
    // The name is searched without brackets, so this also rules out the longer names that begin
    // with it, such as its publish mode. The same goes for the proxy reader and its fragmentation
    // limits.
    EXPECT_FALSE(has(all, "participant_state_writer"));
    EXPECT_FALSE(has(all, "participant_proxy_reader"));
    // find gives the first place a name occurs, so these comparisons fix the order of the elements
    // in the output.
    EXPECT_LT(all.find("subscription_writer_data_lifecycle"), all.find("builtin_discovery_plugins"));
    EXPECT_LT(all.find("locator_reachability_change_detection_period"), all.find("enabled_builtin_channels"));
    EXPECT_LT(all.find("dns_tracker_polling_period"), all.find("participant_configuration_reader"));

    // The same policy, now asking for the internal members, which must be present but placed in
    // XML comments, so that a loader skips them.
    const std::string internal =
        saved([&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&d.p, nullptr, DDS_BOOLEAN_TRUE, c); });
    for (const char *member :
         {"endpoint_plugin_redundancy_level", "sedp_rely_on_spdp_only", "publication_writer_latency_budget",
          "participant_state_writer", "participant_state_writer_publish_mode", "participant_proxy_reader",
          "participant_proxy_reader_fragmentation_resource_limits"}) {
        const size_t at = internal.find(std::string("<") + member + ">");
        ASSERT_NE(at, std::string::npos) << member;
        // The last comment opened before the tag must come after the last one closed. If none was
        // closed yet, rfind gives npos, and adding 1 wraps it to 0, so an opening marker further
        // on still counts as greater.
        EXPECT_GT(internal.rfind("<!--", at), internal.rfind("-->", at) + 1) << member;  // inside a comment
    }

    // A hidden member differing from the base is never dropped; a hidden
    // member differing from the default shows without being asked for.
    DefaultDiscoveryConfig changed;
    // The internal members are not asked for in the saves below, so these two can appear only
    // because they differ from the base.
    changed.p.sedp_rely_on_spdp_only = DDS_BOOLEAN_TRUE;
    changed.p.participant_proxy_reader_fragmentation_resource_limits.max_fragments_per_sample = 5;
    const std::string diff =
        saved([&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&changed.p, &d.p, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(diff, "<sedp_rely_on_spdp_only>true</sedp_rely_on_spdp_only>"));
    EXPECT_TRUE(has(diff, "<max_fragments_per_sample>5</max_fragments_per_sample>"));
    // A member equal in both policies stays out, so the output holds the differences and nothing
    // else.
    EXPECT_FALSE(has(diff, "participant_liveliness_lease_duration"));
    // The roles are swapped. The value false is the default, yet it must be written, because
    // leaving it out would let the true of the base stand.
    const std::string back =
        saved([&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&d.p, &changed.p, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(back, "<sedp_rely_on_spdp_only>false</sedp_rely_on_spdp_only>"));

    // A best-effort liveliness reader still writes a differing delay.
    DefaultDiscoveryConfig reader;
    // The kind stays best-effort, and rule 15 does not check this reader's protocol then. The save
    // must not use that as a reason to drop the member.
    reader.p.participant_message_reader.max_heartbeat_response_delay = secs(2);
    EXPECT_TRUE(has(
        saved([&](ZUVXMLSaveContext *c) { DDS_DiscoveryConfigQosPolicy_save(&reader.p, &d.p, DDS_BOOLEAN_FALSE, c); }),
        "max_heartbeat_response_delay"));
}

// Checks the limits type by itself: one broken member at a time, then equality, then saving with
// and without a base.
TEST(BuiltinTopicReaderResourceLimits, RulesEqualityAndSave) {
    // Each pair holds a change and the member the message must name. That is not always the one
    // changed: a max_samples of 10 is below the initial 64, and the complaint is about
    // initial_samples.
    const std::vector<std::pair<std::function<void(DDS_BuiltinTopicReaderResourceLimits_t &)>, const char *>> broken = {
        {[](auto &l) { l.initial_samples = 0; }, "initial_samples"},
        {[](auto &l) { l.max_samples = 0; }, "max_samples"},
        {[](auto &l) { l.max_samples = 10; }, "initial_samples"},
        {[](auto &l) { l.initial_infos = 1000001; }, "initial_infos"},
        {[](auto &l) { l.max_infos = 63; }, "max_infos"},
        {[](auto &l) { l.initial_outstanding_reads = 1025; }, "initial_outstanding_reads"},
        {[](auto &l) { l.max_outstanding_reads = 1; }, "max_outstanding_reads"},
        {[](auto &l) { l.max_samples_per_read = 0; }, "max_samples_per_read"},
    };
    for (const auto &[change, member] : broken) {
        // A plain copy of the default constant, taken anew for each row, so earlier changes do not
        // add up.
        DDS_BuiltinTopicReaderResourceLimits_t l = DDS_BUILTIN_TOPIC_READER_RESOURCE_LIMITS_DEFAULT;
        change(l);
        qolvtest::LogCapture log;
        EXPECT_FALSE(DDS_BuiltinTopicReaderResourceLimits_is_consistent(&l)) << member;
        EXPECT_TRUE(log.contains(member)) << member;
    }
    DDS_BuiltinTopicReaderResourceLimits_t l = DDS_BUILTIN_TOPIC_READER_RESOURCE_LIMITS_DEFAULT;
    EXPECT_TRUE(DDS_BuiltinTopicReaderResourceLimits_is_consistent(&l));
    DDS_BuiltinTopicReaderResourceLimits_t other = l;
    // A single difference from l, used both for the equality check and for the save against a
    // base.
    other.dynamically_allocate_fragmented_samples = DDS_BOOLEAN_FALSE;
    {
        qolvtest::LogCapture log;
        // Called with a true third argument, the comparison must also log the name of the member
        // that differs.
        EXPECT_FALSE(DDS_BuiltinTopicReaderResourceLimits_is_equal(&l, &other, DDS_BOOLEAN_TRUE));
        EXPECT_TRUE(log.contains("dynamically_allocate_fragmented_samples"));
    }
    const std::string xml =
        saved([&](ZUVXMLSaveContext *c) { DDS_BuiltinTopicReaderResourceLimits_save("limits", &other, &l, c); });
    // With l as the base an unchanged member is left out, while the one changed flag is written.
    EXPECT_EQ(xml.find("initial_samples"), std::string::npos);
    EXPECT_TRUE(has(xml, "<dynamically_allocate_fragmented_samples>false<"));
    EXPECT_TRUE(
        has(saved([&](ZUVXMLSaveContext *c) { DDS_BuiltinTopicReaderResourceLimits_save("limits", &l, nullptr, c); }),
            "<max_samples>LENGTH_UNLIMITED</max_samples>"));
}

// Converts writer and reader settings to the core and back and expects them to compare equal. A
// member that either direction forgets would come back as zero.
TEST(ReliableProtocolCore, RoundTripKeepsEveryMember) {
    DDS_RtpsReliableWriterProtocol_t w = DDS_RTPS_RELIABLE_WRITER_PROTOCOL_DEFAULT;
    w.max_heartbeat_retries = 42;
    w.disable_repair_piggyback_heartbeat = DDS_BOOLEAN_TRUE;
    w.send_window_update_period = secs(7);
    PRESWriterReliabilityProtocol cw{};
    DDS_RtpsReliableWriterProtocol_to_presentation_qosI(&w, &cw);
    EXPECT_EQ(cw.disableRepairPiggybackHeartbeat, 1);
    // Zeroed and not set to defaults, so a member the conversion skips keeps 0 and does not match
    // by luck.
    DDS_RtpsReliableWriterProtocol_t wb{};
    DDS_RtpsReliableWriterProtocol_from_presentation_qosI(&wb, &cw);
    EXPECT_TRUE(DDS_RtpsReliableWriterProtocol_equals(&w, &wb));
    // The core may hold another negative count than -1. It must still come back as unlimited and
    // not as a count of -7.
    cw.maxHeartbeatRetries = -7;
    DDS_RtpsReliableWriterProtocol_from_presentation_qosI(&wb, &cw);
    EXPECT_EQ(wb.max_heartbeat_retries, DDS_LENGTH_UNLIMITED);

    DDS_RtpsReliableReaderProtocol_t r;
    // The reader starts from its defaults with one member changed, then takes the same way there
    // and back through its own pair of functions.
    DDS_RtpsReliableReaderProtocol_get_default(&r);
    r.samples_per_app_ack = 3;
    PRESReaderReliabilityProtocol cr{};
    DDS_RtpsReliableReaderProtocol_to_SrReaderProperty(&r, &cr);
    DDS_RtpsReliableReaderProtocol_t rb{};
    DDS_RtpsReliableReaderProtocol_from_SrReaderProperty(&rb, &cr);
    EXPECT_TRUE(DDS_RtpsReliableReaderProtocol_equals(&r, &rb));
}

}  // namespace

namespace {

// Printing goes through the QoS print set-up: count, then print, with the
// print format's private flag asking for the internal members.
TEST(DiscoveryConfig, PrintsThroughTheQosPrintSetUp) {
    DefaultDiscoveryConfig pol;
    DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // Passed on to both saves below. If the two passes used different flags, the measured length
    // would not fit the printed text.
    format.print_private = DDS_BOOLEAN_TRUE;
    format.indent = 1;
    ZUVXMLSaveContext counting;
    // The null buffer of size 0 turns this into a pass that only counts. ASSERT guards it, because
    // saving through a context that was not set up would be meaningless.
    ASSERT_TRUE(DDS_QosPolicy_setupZuvXmlSaveContext(&counting, nullptr, 0, &format));
    DDS_DiscoveryConfigQosPolicy_save(&pol.p, nullptr, format.print_private, &counting);
    // Read before finalize, after which the context must no longer be relied on.
    const uint32_t length = counting.outputStringLength;
    ZUVXMLSaveContext_finalize(&counting);
    ASSERT_GT(length, 0u);

    // The extra byte is for the terminating zero, which the counted length does not include. The
    // second set-up is told this full size.
    std::vector<char> buffer(length + 1);
    ZUVXMLSaveContext printing;
    ASSERT_TRUE(DDS_QosPolicy_setupZuvXmlSaveContext(&printing, buffer.data(), length + 1, &format));
    DDS_DiscoveryConfigQosPolicy_save(&pol.p, nullptr, format.print_private, &printing);
    // An error here would mean the text did not fit or a member could not be written, even though
    // the counting pass ran through.
    EXPECT_EQ(printing.error, 0);
    ZUVXMLSaveContext_finalize(&printing);
    const std::string text(buffer.data());
    // The string ends at the first zero byte, so equal sizes show that both passes wrote the same
    // amount and nothing was cut off.
    EXPECT_EQ(text.size(), length);
    // A search that may match only at position 0 tests how the text begins. An indent of 1 becomes
    // four spaces before the first element.
    EXPECT_EQ(text.rfind("    <discovery_config>", 0), 0u);  // one level in
    EXPECT_TRUE(has(text, "<participant_state_writer>"));
    EXPECT_TRUE(has(text, "<endpoint_plugin_redundancy_level>-1</endpoint_plugin_redundancy_level>"));
}

}  // namespace
