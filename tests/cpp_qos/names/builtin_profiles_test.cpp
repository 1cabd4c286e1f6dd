// The built-in profile names are "library::profile" of the C library's
// constants, and a QoS provider finds each of them among its built-in
// libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dds/core/qos_provider.hpp"
#include "profile_sandbox.h"
#include "zuv/core/builtin_profiles.hpp"

namespace {

namespace profiles = zuv::core::builtin_profiles;
using zuv::core::QosProviderImpl;

// Each call returns one string: the library name, "::", then the profile name, which may itself
// contain dots. The function name is no guide to the text: the one ending in
// reliability_protocol_dynamicmemalloc gives "Optimization.DataCache.LargeData.DynamicMemAlloc",
// so the literals here pin the spelling.
TEST(BuiltinProfiles, NamesJoinTheLibraryAndTheProfile) {
    EXPECT_EQ(profiles::qos_lib_exp::pattern_event(), "BuiltinQosLibExp::Pattern.Event");
    EXPECT_EQ(profiles::qos_lib::pattern_event(), "BuiltinQosLib::Pattern.Event");
    EXPECT_EQ(profiles::qos_snippet_lib::snippet_optimization_reliability_protocol_dynamicmemalloc(),
              "BuiltinQosSnippetLib::Optimization.DataCache.LargeData.DynamicMemAlloc");
    EXPECT_EQ(profiles::qos_snippet_lib::library_name(), "BuiltinQosSnippetLib");
    EXPECT_EQ(profiles::qos_lib::library_name(), "BuiltinQosLib");
    EXPECT_EQ(profiles::qos_lib::generic_strict_reliable(), "BuiltinQosLib::Generic.StrictReliable");
    EXPECT_EQ(profiles::qos_snippet_lib::snippet_compatibility_5_1_0_transport_enable(),
              "BuiltinQosSnippetLib::Compatibility.510Transport.Enable");
}

TEST(BuiltinProfiles, NameProfilesTheProviderLoads) {
    qolvtest::ProfileSandbox sandbox;
    QosProviderImpl provider(zuv::core::QosProviderParams().ignore_user_profile(true));
    const std::vector<std::string> names = {
        profiles::qos_lib::baseline(),
        profiles::qos_lib::generic_keep_last_reliable_large_data_slow_flow(),
        profiles::qos_lib::pattern_last_value_cache(),
        profiles::qos_lib_exp::generic_minimal_memory_footprint(),
        profiles::qos_snippet_lib::snippet_optimization_reliability_protocol_dynamicmemalloc(),
        profiles::qos_snippet_lib::snippet_qos_policy_flow_controller_838mbps(),
        profiles::qos_snippet_lib::snippet_qos_policy_flow_controller_52mbps(),
        profiles::qos_snippet_lib::snippet_compatibility_5_1_0_transport_enable(),
        profiles::qos_snippet_lib::snippet_transport_udp_wan(),
    };
    for (const std::string &name : names) {
        // Splitting undoes the join, because the provider lists profiles per library and without
        // the prefix: "BuiltinQosLib::Pattern.Event" would be looked up as "Pattern.Event" within
        // "BuiltinQosLib".
        const auto [library, profile] = QosProviderImpl::split_profile_name(name);
        const std::vector<std::string> loaded = provider.qos_profiles(library);
        // std::find returns end() when the profile is absent. Streaming the name shows which of
        // the nine failed, and the loop still goes on to the others.
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), profile), loaded.end()) << name;
    }

    // Being listed does not show that a profile has the right content, so one is read in full:
    // strict reliability has to mean both RELIABLE and KEEP_ALL, since a bounded history could
    // drop samples before they are delivered.
    const dds::pub::qos::DataWriterQos strict = provider.datawriter_qos(profiles::qos_lib::generic_strict_reliable());
    EXPECT_EQ(strict.policy<dds::core::policy::Reliability>().kind(), dds::core::policy::ReliabilityKind::RELIABLE);
    EXPECT_EQ(strict.policy<dds::core::policy::History>().kind(), dds::core::policy::HistoryKind::KEEP_ALL);
}

}  // namespace
