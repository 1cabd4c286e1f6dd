// The extension policies are their C records: defaults as the C library's,
// masks that keep the whole word but read only their bits, lists of
// settings records that read back in order, and the property and tag
// lookups with their failures.
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c.h"
#include "test_support.h"
#include "zuv/core/policy/core_policy.hpp"

namespace {

namespace zpolicy = zuv::core::policy;
using dds::core::Duration;

// Checks at compile time that a class is exactly as large as its C record, so a data member added
// to the class stops the build. Equal size says nothing about the order or meaning of the fields;
// the tests below cover those through the accessors. The stringized class name is the message
// shown on failure.
#define EXPECT_SAME_SIZE(CLASS, RECORD) static_assert(sizeof(CLASS) == sizeof(RECORD), #CLASS)

EXPECT_SAME_SIZE(zpolicy::DataWriterResourceLimits, DDS_DataWriterResourceLimitsQosPolicy);
EXPECT_SAME_SIZE(zpolicy::DataReaderResourceLimits, DDS_DataReaderResourceLimitsQosPolicy);
EXPECT_SAME_SIZE(zpolicy::DataWriterProtocol, DDS_DataWriterProtocolQosPolicy);
EXPECT_SAME_SIZE(zpolicy::DataReaderProtocol, DDS_DataReaderProtocolQosPolicy);
EXPECT_SAME_SIZE(zpolicy::PublishMode, DDS_PublishModeQosPolicy);
EXPECT_SAME_SIZE(zpolicy::Property, DDS_PropertyQosPolicy);
EXPECT_SAME_SIZE(zpolicy::DiscoveryConfig, DDS_DiscoveryConfigQosPolicy);
EXPECT_SAME_SIZE(zpolicy::DomainParticipantResourceLimits, DDS_DomainParticipantResourceLimitsQosPolicy);
EXPECT_SAME_SIZE(zpolicy::Monitoring, DDS_MonitoringQosPolicy);
EXPECT_SAME_SIZE(zuv::core::Locator, DDS_Locator_t);
EXPECT_SAME_SIZE(zuv::core::PersistentStorageSettings, DDS_PersistentStorageSettings);
EXPECT_SAME_SIZE(dds::core::policy::DataTag, DDS_DataTagQosPolicy);

TEST(ExtensionPolicies, DefaultsAreTheCLibrarysValues) {
    // Declared before the policies, so it is destroyed after them, once their destructors have
    // run. Keep it as the first local in these tests.
    qolvtest::HeapCheck heap;
    const zpolicy::WireProtocol wire;
    EXPECT_EQ(wire.participant_id(), -1);
    EXPECT_EQ(wire.rtps_well_known_ports().port_base(), 7400);
    EXPECT_EQ(wire.rtps_well_known_ports().domain_id_gain(), 250);
    EXPECT_EQ(wire.rtps_well_known_ports().participant_id_gain(), 2);
    EXPECT_EQ(wire.rtps_auto_id_kind(), zpolicy::WireProtocolAutoKind::RTPS_AUTO_ID_FROM_UUID);
    // 7 is binary 111, so the three lowest port kinds are reserved by default.
    EXPECT_EQ(wire.rtps_reserved_port_mask().to_ulong(), 7u);

    const zpolicy::DataReaderResourceLimits reader_limits;
    EXPECT_EQ(reader_limits.max_samples_per_read(), 1024);
    EXPECT_TRUE(reader_limits.keep_minimum_state_for_instances());
    EXPECT_EQ(reader_limits.instance_replacement().disposed_instance_removal(),
              zpolicy::DataReaderInstanceRemovalKind::EMPTY_INSTANCES);

    const zpolicy::DataWriterProtocol writer_protocol;
    EXPECT_TRUE(writer_protocol.push_on_write());
    EXPECT_EQ(writer_protocol.rtps_reliable_writer().heartbeat_period(), Duration(3, 0));
    EXPECT_EQ(zpolicy::DataWriterResourceLimits().writer_loaned_sample_allocation().max_count(), -2);

    const zpolicy::UserObject user_object;
    // Taking the addresses works because the accessors return references into user_object, which
    // outlives the loop. All three settings have to share the same defaults.
    for (const zuv::core::UserObjectSettings *settings :
         {&user_object.participant_user_object(), &user_object.data_writer_user_object(),
          &user_object.flow_controller_user_object()}) {
        EXPECT_EQ(settings->size(), 0);
        EXPECT_EQ(settings->alignment(), 8);
    }

    // The settings are copied into a local value because the Durability they come from is a
    // temporary that is gone at the end of this statement.
    const zuv::core::PersistentStorageSettings storage = dds::core::policy::Durability().storage_settings();
    EXPECT_FALSE(storage.enable());
    // An unset file name is distinct from an empty one, so the test asks is_set() rather than
    // comparing with "".
    EXPECT_FALSE(storage.file_name().is_set());
    EXPECT_EQ(storage.journal_kind(), zpolicy::PersistentJournalKind::WAL_PERSISTENT_JOURNAL);
    EXPECT_EQ(storage.writer_sample_cache_allocation().initial_count(), 32);

    // 3 is binary 11, so only the two lowest transport bits are on by default.
    EXPECT_EQ(zpolicy::TransportBuiltin().mask().to_ulong(), 3u);
    EXPECT_EQ(zpolicy::SystemResourceLimits().max_objects_per_thread(), 261120);
    EXPECT_FALSE(zpolicy::Monitoring().enable());
    EXPECT_EQ(zpolicy::TypeSupport().cdr_padding_kind(), zpolicy::CdrPaddingKind::AUTO_CDR_PADDING);
    EXPECT_TRUE(zpolicy::DataWriterTransferMode().shmem_ref_settings().enable_data_consistency_check());
}

// Nothing is constructed or called before the aliases are read, so they must already hold their
// text when the test body starts.
TEST(ExtensionPolicies, TransportAliasesAreSetWhenTheLibraryLoads) {
    EXPECT_EQ(zpolicy::TransportBuiltin::UDPv4_WAN_ALIAS, "builtin.udpv4_wan");
    EXPECT_EQ(zpolicy::TransportBuiltin::SHMEM_ALIAS, "builtin.shmem");
    EXPECT_EQ(zpolicy::TransportBuiltin::UDPv4_ALIAS, "builtin.udpv4");
    EXPECT_EQ(zpolicy::TransportBuiltin::UDPv6_ALIAS, "builtin.udpv6");
}

// Each mask is set with more bits than the policy defines. The native field shows what was stored
// and the accessor shows what is read back, so the two may differ without any error being raised.
TEST(ExtensionPolicies, MasksKeepTheWholeWordButReadTheirBits) {
    zpolicy::TransportBuiltin builtin;
    builtin.mask(zpolicy::TransportBuiltinMask(0x1ff));
    // 0x1ff has nine bits set. The record keeps all nine, while reading through the accessor gives
    // 0xff, dropping bit 8.
    EXPECT_EQ(builtin.native().mask, 0x1ff);
    EXPECT_EQ(builtin.mask().to_ulong(), 0xffu);

    zpolicy::WireProtocol wire;
    wire.rtps_reserved_port_mask(zpolicy::RtpsReservedPortKindMask(0x1f));
    // The same rule with a narrower mask: 0x1f stores five bits and 0xf reads back four, so bit 4
    // survives only in the record.
    EXPECT_EQ(wire.native().rtps_reserved_port_mask, 0x1fu);
    EXPECT_EQ(wire.rtps_reserved_port_mask().to_ulong(), 0xfu);

    zpolicy::DiscoveryConfig config;
    config.enabled_builtin_channels(zpolicy::DiscoveryConfigBuiltinChannelKindMask(0xffffffffu));
    // Of 32 bits set, the seven lowest are read back for the channels; below, five of eight are
    // read back for the plugins. A kind added to either mask would change these expected values.
    EXPECT_EQ(config.enabled_builtin_channels().to_ulong(), 0x7fu);
    config.builtin_discovery_plugins(zpolicy::DiscoveryConfigBuiltinPluginKindMask(0xff));
    EXPECT_EQ(config.builtin_discovery_plugins().to_ulong(), 0x1fu);
}

TEST(PublishMode, FactoriesBuildTheirModes) {
    qolvtest::HeapCheck heap;
    // The factory takes the controller name and then the priority; each has to arrive in its own
    // field.
    const zpolicy::PublishMode asynchronous = zpolicy::PublishMode::Asynchronous("fc", 3);
    EXPECT_EQ(asynchronous.kind(), zpolicy::PublishModeKind::ASYNCHRONOUS);
    EXPECT_EQ(asynchronous.flow_controller_name(), "fc");
    EXPECT_EQ(asynchronous.priority(), 3);

    // The synchronous factory has to add nothing to a default policy, so the two compare equal as
    // whole values and not just by kind.
    EXPECT_EQ(zpolicy::PublishMode::Synchronous(), zpolicy::PublishMode());
    EXPECT_EQ(zpolicy::PublishMode().kind(), zpolicy::PublishModeKind::SYNCHRONOUS);
    // The record is read directly to show that a default policy holds the default controller's
    // name and not a null pointer. EXPECT_STREQ compares the text, so it does not tell whether the
    // pointer is shared.
    EXPECT_STREQ(zpolicy::PublishMode().native().flow_controller_name, DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    EXPECT_EQ(zpolicy::PublishMode::Asynchronous().flow_controller_name(),
              std::string(DDS_DEFAULT_FLOW_CONTROLLER_NAME));

    // Renaming a mode that names the shared built-in controller releases
    // nothing it does not own.
    zpolicy::PublishMode renamed;
    // The two calls cover both kinds of replacement: the first replaces the default name, the
    // second replaces a name that the policy was given by a setter. The setter returns the policy,
    // which is what lets the calls chain.
    renamed.flow_controller_name("first").flow_controller_name("second");
    EXPECT_EQ(renamed.flow_controller_name(), "second");
    EXPECT_NE(renamed, asynchronous);
}

TEST(Property, SetAssertsOneEntryPerName) {
    qolvtest::HeapCheck heap;
    zpolicy::Property property;
    // The second call finds "dds.a" already present and overwrites its value and its propagate
    // flag instead of adding an entry, so three calls leave two entries. "dds.b" is set without
    // the flag and must read back as not propagated.
    property.set({"dds.a", "1"}).set({"dds.a", "2"}, true).set({"dds.b", "x"});
    EXPECT_EQ(property.size(), 2u);
    EXPECT_EQ(property.get("dds.a"), "2");
    EXPECT_TRUE(property.propagate("dds.a"));
    EXPECT_FALSE(property.propagate("dds.b"));
    EXPECT_EQ(property.get_all(), (std::map<std::string, std::string>{{"dds.a", "2"}, {"dds.b", "x"}}));
    EXPECT_EQ(property.try_get("dds.b").value(), "x");
    // try_get reports an absent name as an unset optional, where get and propagate throw, as the
    // loop below checks.
    EXPECT_FALSE(property.try_get("dds.c").is_set());

    // remove tells whether there was an entry to take out, so repeating it is harmless and returns
    // false. The entry for "dds.b" has to survive both calls.
    EXPECT_TRUE(property.remove("dds.a"));
    EXPECT_FALSE(property.remove("dds.a"));
    EXPECT_EQ(property.size(), 1u);
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // two lambdas would have different types, and the braced list would have no common element
    // type for auto.
    for (auto read : {+[](const zpolicy::Property &p) { (void)p.get("dds.a"); },
                      +[](const zpolicy::Property &p) { (void)p.propagate("dds.a"); }}) {
        try {
            read(property);
            // Reached only if the read did not throw. ADD_FAILURE records the failure without
            // leaving the loop, so the other accessor is still tried.
            ADD_FAILURE() << "read an absent property";
        } catch (const dds::core::PreconditionNotMetError &e) {
            EXPECT_STREQ(e.what(), "Precondition not met error: property does not exist");
        }
    }
}

// The same two entries are added in opposite orders. get_all returns maps sorted by name, so those
// match, while the policies themselves compare entry by entry in sequence and therefore differ.
TEST(Property, EqualityKeepsTheOrderOfTheEntries) {
    qolvtest::HeapCheck heap;
    zpolicy::Property ab;
    ab.set({"a", "1"}).set({"b", "2"});
    zpolicy::Property ba;
    ba.set({"b", "2"}).set({"a", "1"});
    EXPECT_EQ(ab.get_all(), ba.get_all());
    EXPECT_NE(ab, ba);

    zpolicy::Property copy(ab);
    EXPECT_EQ(copy, ab);
    // Changing the copy must not reach the source, which would happen if both shared the strings
    // or the sequence buffer.
    copy.set({"a", "changed"});
    EXPECT_EQ(ab.get("a"), "1");
}

TEST(Property, ACopyThatRunsOutOfMemoryThrows) {
    qolvtest::HeapCheck heap;
    zpolicy::Property source;
    source.set({"name", "value"});
    zpolicy::Property target;
    {
        qolvtest::LogCapture log;
        // The inner block limits the failing allocation to the assignment inside it. Both guards
        // are destroyed at the closing brace, so the assignment after the block runs under normal
        // conditions.
        qolvtest::FailAllocation fail(1, true);
        EXPECT_THROW(target = source, std::bad_alloc);
    }
    // Repeating the assignment on the same object shows that the failed one left the target
    // usable: it can still be assigned to and then equals the source in full.
    target = source;
    EXPECT_EQ(target, source);
}

TEST(DataTag, LooksUpTagsByName) {
    qolvtest::HeapCheck heap;
    dds::core::policy::DataTag tags;
    // Tags follow the one-entry-per-name rule too: the second set replaces "sensor" with
    // "gateway", which leaves the size at one.
    tags.set({"role", "sensor"}).set({"role", "gateway"});
    EXPECT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags.get("role"), "gateway");
    EXPECT_TRUE(tags.remove("role"));
    EXPECT_FALSE(tags.remove("role"));
    try {
        (void)tags.get("role");
        ADD_FAILURE() << "read an absent tag";
    } catch (const dds::core::PreconditionNotMetError &e) {
        // The text names a tag and not a property, so the two lookups need their own messages
        // although they throw the same exception type.
        EXPECT_STREQ(e.what(), "Precondition not met error: tag does not exist");
    }
    EXPECT_EQ(dds::core::policy::policy_name<dds::core::policy::DataTag>::name(), "DataTag");
}

TEST(Locator, AddressReplacesOnlyTheOctetsGiven) {
    qolvtest::HeapCheck heap;
    zuv::core::Locator locator;
    EXPECT_EQ(locator.kind(), DDS_LOCATOR_KIND_INVALID);
    locator.address(std::vector<uint8_t>(16, 0xaa));
    // A short address writes from octet 0 and does not clear the rest: after this call octets 0 to
    // 3 are 1, 2, 3, 4 and the other twelve are still 0xaa. A caller who wants zeros there has to
    // pass all 16 octets.
    locator.address({1, 2, 3, 4});
    std::vector<uint8_t> expected(16, 0xaa);
    expected[0] = 1;
    expected[1] = 2;
    expected[2] = 3;
    expected[3] = 4;
    EXPECT_EQ(locator.address(), expected);
    try {
        // One octet more than the 16 that fit. The value 1 differs from the 0xaa left in the tail,
        // so a partial write before the throw would show in the comparison after the handler.
        locator.address(std::vector<uint8_t>(17, 1));
        ADD_FAILURE() << "took 17 octets";
    } catch (const dds::core::InvalidArgumentError &e) {
        EXPECT_STREQ(e.what(), "Invalid argument error: address too long");
    }
    EXPECT_EQ(locator.address(), expected);
}

TEST(EntityName, ANullTextLeavesANullCString) {
    qolvtest::HeapCheck heap;
    zpolicy::EntityName name("writer");
    EXPECT_EQ(name.name().value(), "writer");
    // The cast gives the argument the type const char *, so the call uses that overload and does
    // not depend on how a bare nullptr would be resolved. The earlier name "writer" has to be
    // replaced by null, not by an empty string.
    name.name(static_cast<const char *>(nullptr));
    EXPECT_EQ(name.native().name, nullptr);
    EXPECT_FALSE(name.name().is_set());
    name.role_name("role");
    EXPECT_STREQ(name.native().role_name, "role");
    // An unset optional is the other way to clear a text. The role is given a value first so that
    // there is something to clear.
    name.role_name(zuv::core::optional_value<std::string>());
    EXPECT_EQ(name.native().role_name, nullptr);
}

TEST(SettingsLists, ReadBackInTheOrderSet) {
    qolvtest::HeapCheck heap;
    zpolicy::TransportUnicast unicast;
    const std::vector<zuv::core::TransportUnicastSettings> two = {zuv::core::TransportUnicastSettings({"udpv4"}, 7410),
                                                                  zuv::core::TransportUnicastSettings({"shmem"}, 7411)};
    unicast.settings(two);
    EXPECT_EQ(unicast.settings(), two);
    // An empty list clears the settings. Comparing with a new policy afterwards shows that nothing
    // of the two earlier entries affects equality.
    unicast.settings({});
    EXPECT_TRUE(unicast.settings().empty());
    EXPECT_EQ(unicast, zpolicy::TransportUnicast());

    zuv::core::MonitoringTelemetryData telemetry;
    zuv::core::MonitoringMetricSelection first;
    first.resource_selection("//participants").enabled_metrics_selection({"*"});
    zuv::core::MonitoringMetricSelection second;
    second.resource_selection("//writers").disabled_metrics_selection({"latency"});
    // Each selection has strings and lists of its own, so copying the list means copying several
    // levels. The two differ in every field set here, so swapped or shared elements would show.
    telemetry.metrics({first, second});
    const std::vector<zuv::core::MonitoringMetricSelection> metrics = telemetry.metrics();
    ASSERT_EQ(metrics.size(), 2u);
    EXPECT_EQ(metrics[0].resource_selection(), "//participants");
    EXPECT_EQ(metrics[1].resource_selection(), "//writers");
    EXPECT_EQ(metrics[1].disabled_metrics_selection(), std::vector<std::string>{"latency"});
    telemetry.metrics({});
    EXPECT_TRUE(telemetry.metrics().empty());

    zpolicy::TransportMulticastMapping mapping;
    // The nested function has its own library and function names, different for each mapping, so
    // the checks on index 1 would catch an element that took over its neighbour's strings.
    const std::vector<zpolicy::MulticastMapping> mappings = {
        zpolicy::MulticastMapping("239.255.1.1", "A*", zpolicy::TransportMulticastMappingFunction("lib", "f")),
        zpolicy::MulticastMapping("239.255.1.2", "B*", zpolicy::TransportMulticastMappingFunction("lib2", "g"))};
    mapping.mappings(mappings);
    ASSERT_EQ(mapping.mappings().size(), 2u);
    EXPECT_EQ(mapping.mappings()[1].topic_expression(), "B*");
    EXPECT_EQ(mapping.mappings()[1].mapping_function().function_name(), "g");
    EXPECT_EQ(mapping.mappings(), mappings);

    // Here the list goes in through the constructor rather than a setter, and the order must hold
    // there too: "audit" is second, at index 1.
    zpolicy::Availability availability(true, Duration(1, 0), Duration(2, 0),
                                       {zuv::core::EndpointGroup("backup", 2), zuv::core::EndpointGroup("audit", 1)});
    ASSERT_EQ(availability.required_matched_endpoint_groups().size(), 2u);
    EXPECT_EQ(availability.required_matched_endpoint_groups()[1].role_name(), "audit");

    // Three levels are nested here: the filter holds elements, an element holds locators, and a
    // locator holds its port. Reading the port 7400 back through all of them shows that the
    // innermost record was copied too.
    zuv::core::LocatorFilterElement element("x > 1", {zuv::core::Locator(1, 7400, {127, 0, 0, 1})});
    zpolicy::LocatorFilter filter;
    filter.locator_filters({element}).filter_name("DDSSQL");
    EXPECT_EQ(filter.locator_filters()[0].locators()[0].port(), 7400u);
}

TEST(Monitoring, NestedSettingsCopyDeeply) {
    qolvtest::HeapCheck heap;
    zuv::core::MonitoringDistributionSettings distribution;
    // The non-const accessors return references, so these chained calls change distribution in
    // place. If they returned copies, the values would be lost at the end of each statement.
    distribution.event_settings().datawriter_qos_profile_name("Lib::Events").publication_period(Duration(2, 0));
    distribution.periodic_settings().thread().priority(5);
    distribution.logging_settings().max_historical_logs(64);
    // The name is made null on purpose, so that the copy into the monitoring policy also has a
    // null string to carry over. It must read back as unset.
    distribution.publisher_qos_profile_name(static_cast<const char *>(nullptr));

    zpolicy::Monitoring monitoring;
    monitoring.enable(true).distribution_settings(distribution);
    EXPECT_EQ(monitoring.distribution_settings().event_settings(), distribution.event_settings());
    EXPECT_EQ(monitoring.distribution_settings().periodic_settings(), distribution.periodic_settings());
    EXPECT_EQ(monitoring.distribution_settings().logging_settings(), distribution.logging_settings());
    EXPECT_EQ(monitoring.distribution_settings().periodic_settings().thread().priority(), 5);
    EXPECT_FALSE(monitoring.distribution_settings().publisher_qos_profile_name().is_set());

    // The source is changed only after the copy was made. The policy still has to answer
    // "Lib::Events", which it would not if the two shared the nested string.
    distribution.event_settings().datawriter_qos_profile_name("Lib::Other");
    EXPECT_EQ(monitoring.distribution_settings().event_settings().datawriter_qos_profile_name().value(), "Lib::Events");
}

TEST(PolicyNames, NameTheExtensionClasses) {
    namespace policy = dds::core::policy;
    EXPECT_EQ(policy::policy_name<zpolicy::WireProtocol>::name(), "WireProtocol");
    EXPECT_EQ(policy::policy_name<zpolicy::DataWriterTransferMode>::name(), "DataWriterTransferMode");
    EXPECT_EQ(policy::policy_name<zpolicy::Property>::name(), "Property");
    // The addresses are compared, not the texts: name() has to return a reference to the same
    // string object on each call, so that callers may keep the reference.
    EXPECT_EQ(&policy::policy_name<zpolicy::Batch>::name(), &policy::policy_name<zpolicy::Batch>::name());
}

}  // namespace
