// The built-in profile names: the library constant, "::" and the profile
// constant of the C library.
#include "zuv/core/builtin_profiles.hpp"

#include "dds_c/dds_c_xml_builtin.h"

namespace zuv::core::builtin_profiles {

namespace {

// Wrapping the library in a std::string first is what makes the following + a concatenation; two
// raw const char pointers cannot be added. With library "A" and profile "B" the result is "A::B",
// four characters. Both pointers must be non-null and null-terminated, as nothing here tests them.
// The result is a new string owned by the caller, so a c_str() taken directly from an accessor's
// return value is valid only until the end of that full expression; keep the string in a variable
// if the pointer must live longer.
std::string qualified(const char *library, const char *profile) { return std::string(library) + "::" + profile; }

}  // namespace

namespace qos_lib {

// Gives the prefix alone, without the "::" separator, so it is not itself a profile name. Code
// that builds or splits a full name from it has to account for the two separator characters, as
// qualified() does.
std::string library_name() { return std::string(DDS_BUILTIN_QOS_LIB); }

// Carries no version in its constant. What the name stands for is settled by the C library, so do
// not assume here that it equals one of the versioned baselines below.
std::string baseline() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE); }
// The versioned accessors each bind to one fixed constant whose digits match the function name,
// here 5_0_0 with 5_0_0. Nothing is looked up from a version number at run time, so a further
// version needs its own accessor and its own constant in the C header.
std::string baseline_5_0_0() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE_5_0_0); }
std::string baseline_5_1_0() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE_5_1_0); }
std::string baseline_5_2_0() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE_5_2_0); }
std::string baseline_5_3_0() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE_5_3_0); }
std::string baseline_6_0_0() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE_6_0_0); }
std::string baseline_6_1_0() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE_6_1_0); }
std::string baseline_7_0_0() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE_7_0_0); }
// Highest version with an accessor here. A later one does not become reachable through this
// function or by changing an argument, since the constant is fixed at compile time.
std::string baseline_7_1_0() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_BASELINE_7_1_0); }
// Exists for this library alone: qos_lib_exp has no function of this name, so code that switches
// between the two namespaces cannot carry this call across.
std::string generic_common() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_COMMON); }
// Bound to a different constant than generic_monitoring2() further down. The two are separate
// profile names, and replacing one with the other changes the string that callers receive.
std::string generic_monitoring_common() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_MONITORING_COMMON);
}
// The form without a version. It has its own constant and is not computed from the two versioned
// forms that follow, so a change to one of the three leaves the others as they are.
std::string generic_lumvex_compatibility() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY);
}
// The version is part of the constant, and the accessor for 2_4_3 differs from this one by a
// single digit in both names; change function name and constant together or the pair no longer
// agrees.
std::string generic_lumvex_compatibility_2_4_9() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY_2_4_9);
}
std::string generic_lumvex_compatibility_2_4_3() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY_2_4_3);
}
// Like the compatibility accessors around it, this has no twin in qos_lib_exp. A related but
// distinct name is snippet_compatibility_other_dds_vendors_enable() in qos_snippet_lib, which
// carries the snippet library's prefix.
std::string generic_other_dds_vendor_compatibility() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_OTHER_DDS_VENDOR_COMPATIBILITY);
}
// The digits are written 510 without underscores, in the function and in the C constant alike,
// whereas the baseline and the snippet accessor write 5_1_0. A text search for one spelling misses
// the other.
std::string generic_510_transport_compatibility() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_510_TRANSPORT_COMPATIBILITY);
}
// Also without a counterpart in qos_lib_exp; the nearest entry elsewhere is
// snippet_feature_security_enable(), a snippet name and not a profile of this library.
std::string generic_security() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_SECURITY); }
// From here to the end of this namespace, generic_monitoring2() is the one accessor that
// qos_lib_exp does not repeat with the same name and the same profile constant. Because the
// signatures are identical too, an unqualified call is ambiguous when both namespaces are pulled
// in with using directives; callers should write the namespace out.
std::string generic_strict_reliable() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_STRICT_RELIABLE); }
std::string generic_keep_last_reliable() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE);
}
std::string generic_best_effort() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_BEST_EFFORT); }
// The suffix is part of the constant and is not appended to the result of
// generic_strict_reliable(). Editing the shorter constant's accessor therefore has no effect on
// this one or on the low latency form.
std::string generic_strict_reliable_high_throughput() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_STRICT_RELIABLE_HIGH_THROUGHPUT);
}
std::string generic_strict_reliable_low_latency() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LOW_LATENCY);
}
// This name and the one with the monitoring suffix come from two constants. Neither accessor takes
// a flag for monitoring, so the caller chooses by calling the other function.
std::string generic_participant_large_data() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_PARTICIPANT_LARGE_DATA);
}
std::string generic_participant_large_data_monitoring() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_PARTICIPANT_LARGE_DATA_MONITORING);
}
// The name without a flow suffix is a profile name of its own, not a common prefix that callers
// should extend. The fast, medium and slow forms below fetch complete names from their own
// constants.
std::string generic_strict_reliable_large_data() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA);
}
std::string generic_keep_last_reliable_large_data() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA);
}
// Three flow variants follow in the order fast, medium, slow. They return just a string and apply
// no setting, so calling one has no effect until the caller hands the name to something that loads
// profiles.
std::string generic_strict_reliable_large_data_fast_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_FAST_FLOW);
}
std::string generic_strict_reliable_large_data_medium_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_MEDIUM_FLOW);
}
std::string generic_strict_reliable_large_data_slow_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_SLOW_FLOW);
}
// Mirrors the strict reliable flow variants for keep last. The constants of the two families
// differ just in STRICT and KEEP_LAST, which makes a copied line easy to leave half changed.
std::string generic_keep_last_reliable_large_data_fast_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_FAST_FLOW);
}
std::string generic_keep_last_reliable_large_data_medium_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_MEDIUM_FLOW);
}
std::string generic_keep_last_reliable_large_data_slow_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_SLOW_FLOW);
}
// The first of three accessors that differ in the ending: transient_local, transient and
// persistent. The name of the second is a leading part of this one, so take care with search and
// replace, which can alter both.
std::string generic_keep_last_reliable_transient_local() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_TRANSIENT_LOCAL);
}
std::string generic_keep_last_reliable_transient() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_TRANSIENT);
}
std::string generic_keep_last_reliable_persistent() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_PERSISTENT);
}
std::string generic_auto_tuning() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_AUTO_TUNING); }
std::string generic_minimal_memory_footprint() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_MINIMAL_MEMORY_FOOTPRINT);
}
// Missing from qos_lib_exp, unlike its neighbours on both sides. The 2 belongs to the name of the
// constant; this is not an overload or a repeat count.
std::string generic_monitoring2() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_GENERIC_MONITORING2); }
// The pattern accessors start here and use the constants with PATTERN where the earlier ones have
// GENERIC. The joined string has the same shape, library then "::" then profile, so callers need
// no separate handling.
std::string pattern_periodic_data() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_PATTERN_PERIODIC_DATA); }
std::string pattern_streaming() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_PATTERN_STREAMING); }
std::string pattern_reliable_streaming() {
    return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_PATTERN_RELIABLE_STREAMING);
}
std::string pattern_event() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_PATTERN_EVENT); }
// The alarm forms of event and status are names of their own, each with its own constant, and are
// not made by adding text to the plain event or status names.
std::string pattern_alarm_event() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_PATTERN_ALARM_EVENT); }
std::string pattern_status() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_PATTERN_STATUS); }
std::string pattern_alarm_status() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_PATTERN_ALARM_STATUS); }
std::string pattern_last_value_cache() { return qualified(DDS_BUILTIN_QOS_LIB, DDS_PROFILE_PATTERN_LAST_VALUE_CACHE); }

}  // namespace qos_lib

namespace qos_lib_exp {

// A different prefix from qos_lib::library_name(). Comparing a full name against the wrong one of
// the two fails even when the profile part is identical.
std::string library_name() { return std::string(DDS_BUILTIN_QOS_LIB_EXP); }

// Reuses the profile constant of the function of the same name in qos_lib; the library argument
// alone differs. With libraries "L" and "E" and profile "P", the two functions give "L::P" and
// "E::P". When adding an accessor to this namespace, pass DDS_BUILTIN_QOS_LIB_EXP: the qos_lib
// constant would compile just as well and silently yield the other library's name.
std::string generic_strict_reliable() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_STRICT_RELIABLE);
}
std::string generic_keep_last_reliable() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE);
}
std::string generic_best_effort() { return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_BEST_EFFORT); }
std::string generic_strict_reliable_high_throughput() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_STRICT_RELIABLE_HIGH_THROUGHPUT);
}
std::string generic_strict_reliable_low_latency() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LOW_LATENCY);
}
std::string generic_participant_large_data() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_PARTICIPANT_LARGE_DATA);
}
std::string generic_participant_large_data_monitoring() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_PARTICIPANT_LARGE_DATA_MONITORING);
}
std::string generic_strict_reliable_large_data() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA);
}
std::string generic_keep_last_reliable_large_data() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA);
}
// The flow variants are repeated here in the same order as in qos_lib, so the two blocks can be
// compared line by line; the first argument should be the only difference.
std::string generic_strict_reliable_large_data_fast_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_FAST_FLOW);
}
std::string generic_strict_reliable_large_data_medium_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_MEDIUM_FLOW);
}
std::string generic_strict_reliable_large_data_slow_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_SLOW_FLOW);
}
std::string generic_keep_last_reliable_large_data_fast_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_FAST_FLOW);
}
std::string generic_keep_last_reliable_large_data_medium_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_MEDIUM_FLOW);
}
std::string generic_keep_last_reliable_large_data_slow_flow() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_SLOW_FLOW);
}
std::string generic_keep_last_reliable_transient_local() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_TRANSIENT_LOCAL);
}
std::string generic_keep_last_reliable_transient() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_TRANSIENT);
}
std::string generic_keep_last_reliable_persistent() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_PERSISTENT);
}
std::string generic_auto_tuning() { return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_AUTO_TUNING); }
std::string generic_minimal_memory_footprint() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_GENERIC_MINIMAL_MEMORY_FOOTPRINT);
}
// The pattern set is complete here: each of the eight pattern accessors in qos_lib has a twin with
// the same profile constant.
std::string pattern_periodic_data() { return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_PATTERN_PERIODIC_DATA); }
std::string pattern_streaming() { return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_PATTERN_STREAMING); }
std::string pattern_reliable_streaming() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_PATTERN_RELIABLE_STREAMING);
}
std::string pattern_event() { return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_PATTERN_EVENT); }
std::string pattern_alarm_event() { return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_PATTERN_ALARM_EVENT); }
std::string pattern_status() { return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_PATTERN_STATUS); }
std::string pattern_alarm_status() { return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_PATTERN_ALARM_STATUS); }
std::string pattern_last_value_cache() {
    return qualified(DDS_BUILTIN_QOS_LIB_EXP, DDS_PROFILE_PATTERN_LAST_VALUE_CACHE);
}

}  // namespace qos_lib_exp

namespace qos_snippet_lib {

// Third prefix, for names of snippets. The accessors below join it to constants that start with
// DDS_SNIPPET_ instead of DDS_PROFILE_, so these strings share no constant with the two profile
// namespaces.
std::string library_name() { return std::string(DDS_BUILTIN_QOS_SNIPPET_LIB); }

std::string snippet_optimization_reliability_protocol_common() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_COMMON);
}
std::string snippet_optimization_reliability_protocol_keep_all() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_KEEP_ALL);
}
std::string snippet_optimization_reliability_protocol_keep_last() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_KEEP_LAST);
}
std::string snippet_optimization_reliability_protocol_high_rate() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_HIGH_RATE);
}
std::string snippet_optimization_reliability_protocol_low_latency() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_LOW_LATENCY);
}
std::string snippet_optimization_reliability_protocol_large_data() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_LARGE_DATA);
}
// The constant belongs to the DATACACHE_LARGE_DATA group although the function name says
// reliability_protocol. The returned text follows the constant, so look under that group when
// tracing this name in the C header.
std::string snippet_optimization_reliability_protocol_dynamicmemalloc() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_DATACACHE_LARGE_DATA_DYNAMICMEMALLOC);
}
std::string snippet_optimization_discovery_common() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_DISCOVERY_COMMON);
}
std::string snippet_optimization_discovery_participant_compact() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_DISCOVERY_PARTICIPANT_COMPACT);
}
std::string snippet_optimization_discovery_endpoint_fast() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_DISCOVERY_ENDPOINT_FAST);
}
std::string snippet_optimization_transport_large_buffers() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_OPTIMIZATION_TRANSPORT_LARGE_BUFFERS);
}
std::string snippet_qos_policy_reliability_reliable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_RELIABILITY_RELIABLE);
}
std::string snippet_qos_policy_reliability_best_effort() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_RELIABILITY_BEST_EFFORT);
}
// The depth of 1 is fixed in the constant's name. No argument selects another depth, and the
// function returns a name without touching any history setting.
std::string snippet_qos_policy_history_keep_last_1() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_HISTORY_KEEP_LAST_1);
}
std::string snippet_qos_policy_history_keep_all() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_HISTORY_KEEP_ALL);
}
std::string snippet_qos_policy_publish_mode_asynchronous() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_PUBLISH_MODE_ASYNCHRONOUS);
}
std::string snippet_qos_policy_durability_transient_local() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_DURABILITY_TRANSIENT_LOCAL);
}
std::string snippet_qos_policy_durability_transient() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_DURABILITY_TRANSIENT);
}
std::string snippet_qos_policy_durability_persistent() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_DURABILITY_PERSISTENT);
}
std::string snippet_qos_policy_batching_enable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_QOS_POLICY_BATCHING_ENABLE);
}
// This and the next two accessors say qos_policy in their names but read constants from the
// FEATURE group. The string comes from the constant, so a search in the C header has to use
// FEATURE_FLOW_CONTROLLER.
std::string snippet_qos_policy_flow_controller_838mbps() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_838MBPS);
}
std::string snippet_qos_policy_flow_controller_209mbps() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_209MBPS);
}
std::string snippet_qos_policy_flow_controller_52mbps() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_52MBPS);
}
std::string snippet_feature_auto_tuning_enable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_FEATURE_AUTO_TUNING_ENABLE);
}
// Separate from the monitoring2 accessor just below, as in qos_lib, where the two monitoring
// profiles also have constants of their own.
std::string snippet_feature_monitoring_enable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_FEATURE_MONITORING_ENABLE);
}
std::string snippet_feature_monitoring2_enable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_FEATURE_MONITORING2_ENABLE);
}
std::string snippet_feature_security_enable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_FEATURE_SECURITY_ENABLE);
}
std::string snippet_feature_topic_query_enable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_FEATURE_TOPIC_QUERY_ENABLE);
}
// Of the four TCP accessors, just the asymmetric WAN form comes as a server and client pair; the
// LAN and symmetric WAN forms have a client name alone.
std::string snippet_transport_tcp_lan_client() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_TRANSPORT_TCP_LAN_CLIENT);
}
std::string snippet_transport_tcp_wan_symmetric_client() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_TRANSPORT_TCP_WAN_SYMMETRIC_CLIENT);
}
std::string snippet_transport_tcp_wan_asymmetric_server() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_TRANSPORT_TCP_WAN_ASYMMETRIC_SERVER);
}
std::string snippet_transport_tcp_wan_asymmetric_client() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_TRANSPORT_TCP_WAN_ASYMMETRIC_CLIENT);
}
std::string snippet_transport_udp_avoid_ip_fragmentation() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_TRANSPORT_UDP_AVOID_IP_FRAGMENTATION);
}
std::string snippet_transport_udp_wan() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_TRANSPORT_UDP_WAN);
}
// Version 2_4_3 is the only one with a snippet accessor, while qos_lib also offers a 2_4_9 profile
// and one without a version.
std::string snippet_compatibility_lumvex_version_2_4_3() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_COMPATIBILITY_LUMVEX_VERSION_2_4_3);
}
std::string snippet_compatibility_other_dds_vendors_enable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_COMPATIBILITY_OTHER_DDS_VENDORS_ENABLE);
}
// The constant lacks the COMPATIBILITY part that the function name has, unlike the two accessors
// above it. Deriving the constant from the function name would give an identifier that is not the
// one used here.
std::string snippet_compatibility_5_1_0_transport_enable() {
    return qualified(DDS_BUILTIN_QOS_SNIPPET_LIB, DDS_SNIPPET_5_1_0_TRANSPORT_ENABLE);
}

}  // namespace qos_snippet_lib

}  // namespace zuv::core::builtin_profiles
