// The fully qualified names ("library::profile") of the built-in QoS
// profiles of the C library's three built-in libraries, to pass to a QoS
// provider.  Each call reads the C library's constants again.
#ifndef ZUV_CORE_BUILTIN_PROFILES_HPP
#define ZUV_CORE_BUILTIN_PROFILES_HPP

#include <string>

namespace zuv {
namespace core {
namespace builtin_profiles {

namespace qos_lib {
// The library's name alone.
std::string library_name();
// The profile part follows the library name and two colons, so it starts at library_name().size()
// + 2. With a library name of 10 characters that is index 12.
std::string baseline();
// The digits belong to the identifier because C++ names cannot hold dots. The returned text comes
// from the C library's constant and is not built from the function's name, so renaming a function
// here leaves the profile it names unchanged.
std::string baseline_5_0_0();
std::string baseline_5_1_0();
std::string baseline_5_2_0();
std::string baseline_5_3_0();
std::string baseline_6_0_0();
std::string baseline_6_1_0();
std::string baseline_7_0_0();
std::string baseline_7_1_0();
std::string generic_common();
std::string generic_monitoring_common();
// The form without a version is a function of its own beside the two with one. None takes a
// version argument, so another version needs another declaration.
std::string generic_lumvex_compatibility();
std::string generic_lumvex_compatibility_2_4_9();
std::string generic_lumvex_compatibility_2_4_3();
std::string generic_other_dds_vendor_compatibility();
// The number is written here without underscores, while
// snippet_compatibility_5_1_0_transport_enable in qos_snippet_lib has them. A text search for one
// spelling misses the other.
std::string generic_510_transport_compatibility();
std::string generic_security();
// From here on, every function except generic_monitoring2 has a namesake in qos_lib_exp. Code that
// imports both namespaces with using directives cannot call such a name unqualified, because the
// call is ambiguous and does not compile.
std::string generic_strict_reliable();
std::string generic_keep_last_reliable();
std::string generic_best_effort();
std::string generic_strict_reliable_high_throughput();
std::string generic_strict_reliable_low_latency();
std::string generic_participant_large_data();
std::string generic_participant_large_data_monitoring();
// The strict_reliable and keep_last_reliable families run in parallel, each with a plain, fast,
// medium and slow form. All share one signature, so taking the wrong one still compiles and shows
// only in the string returned.
std::string generic_strict_reliable_large_data();
std::string generic_keep_last_reliable_large_data();
std::string generic_strict_reliable_large_data_fast_flow();
std::string generic_strict_reliable_large_data_medium_flow();
std::string generic_strict_reliable_large_data_slow_flow();
std::string generic_keep_last_reliable_large_data_fast_flow();
std::string generic_keep_last_reliable_large_data_medium_flow();
std::string generic_keep_last_reliable_large_data_slow_flow();
std::string generic_keep_last_reliable_transient_local();
std::string generic_keep_last_reliable_transient();
std::string generic_keep_last_reliable_persistent();
std::string generic_auto_tuning();
std::string generic_minimal_memory_footprint();
// This one has no counterpart in qos_lib_exp, so code that switches between the two namespaces
// cannot rely on it.
std::string generic_monitoring2();
// The result is a new string by value. Keep it in a named variable before storing its c_str(),
// since the pointer taken from a temporary dangles once the full expression ends.
std::string pattern_periodic_data();
std::string pattern_streaming();
std::string pattern_reliable_streaming();
std::string pattern_event();
std::string pattern_alarm_event();
std::string pattern_status();
std::string pattern_alarm_status();
std::string pattern_last_value_cache();
}  // namespace qos_lib

namespace qos_lib_exp {
// The library's name alone.
std::string library_name();
// Every name in this namespace also exists in qos_lib, but not the reverse: the baseline, common,
// compatibility and security functions are declared only there. Replacing qos_lib by qos_lib_exp
// in a call therefore compiles only for the shared names.
std::string generic_strict_reliable();
std::string generic_keep_last_reliable();
std::string generic_best_effort();
std::string generic_strict_reliable_high_throughput();
std::string generic_strict_reliable_low_latency();
std::string generic_participant_large_data();
std::string generic_participant_large_data_monitoring();
std::string generic_strict_reliable_large_data();
std::string generic_keep_last_reliable_large_data();
std::string generic_strict_reliable_large_data_fast_flow();
std::string generic_strict_reliable_large_data_medium_flow();
std::string generic_strict_reliable_large_data_slow_flow();
std::string generic_keep_last_reliable_large_data_fast_flow();
std::string generic_keep_last_reliable_large_data_medium_flow();
std::string generic_keep_last_reliable_large_data_slow_flow();
std::string generic_keep_last_reliable_transient_local();
std::string generic_keep_last_reliable_transient();
std::string generic_keep_last_reliable_persistent();
std::string generic_auto_tuning();
std::string generic_minimal_memory_footprint();
std::string pattern_periodic_data();
std::string pattern_streaming();
std::string pattern_reliable_streaming();
std::string pattern_event();
std::string pattern_alarm_event();
std::string pattern_status();
std::string pattern_alarm_status();
std::string pattern_last_value_cache();
}  // namespace qos_lib_exp

namespace qos_snippet_lib {
// The library's name alone.
std::string library_name();
// The snippet_ prefix keeps these names apart from those of the other two namespaces. Only
// library_name() is declared in all three and needs its namespace when more than one is imported.
std::string snippet_optimization_reliability_protocol_common();
std::string snippet_optimization_reliability_protocol_keep_all();
std::string snippet_optimization_reliability_protocol_keep_last();
std::string snippet_optimization_reliability_protocol_high_rate();
std::string snippet_optimization_reliability_protocol_low_latency();
std::string snippet_optimization_reliability_protocol_large_data();
std::string snippet_optimization_reliability_protocol_dynamicmemalloc();
std::string snippet_optimization_discovery_common();
std::string snippet_optimization_discovery_participant_compact();
std::string snippet_optimization_discovery_endpoint_fast();
std::string snippet_optimization_transport_large_buffers();
std::string snippet_qos_policy_reliability_reliable();
std::string snippet_qos_policy_reliability_best_effort();
// The 1 is part of the name and no depth can be passed, so this function cannot yield a name for
// another depth.
std::string snippet_qos_policy_history_keep_last_1();
std::string snippet_qos_policy_history_keep_all();
std::string snippet_qos_policy_publish_mode_asynchronous();
std::string snippet_qos_policy_durability_transient_local();
std::string snippet_qos_policy_durability_transient();
std::string snippet_qos_policy_durability_persistent();
std::string snippet_qos_policy_batching_enable();
// The rate is likewise fixed by the function chosen: the three flow controller functions differ
// only in that part of their names, and a rate outside them has no function here.
std::string snippet_qos_policy_flow_controller_838mbps();
std::string snippet_qos_policy_flow_controller_209mbps();
std::string snippet_qos_policy_flow_controller_52mbps();
std::string snippet_feature_auto_tuning_enable();
std::string snippet_feature_monitoring_enable();
std::string snippet_feature_monitoring2_enable();
std::string snippet_feature_security_enable();
std::string snippet_feature_topic_query_enable();
std::string snippet_transport_tcp_lan_client();
std::string snippet_transport_tcp_wan_symmetric_client();
std::string snippet_transport_tcp_wan_asymmetric_server();
std::string snippet_transport_tcp_wan_asymmetric_client();
std::string snippet_transport_udp_avoid_ip_fragmentation();
std::string snippet_transport_udp_wan();
std::string snippet_compatibility_lumvex_version_2_4_3();
std::string snippet_compatibility_other_dds_vendors_enable();
std::string snippet_compatibility_5_1_0_transport_enable();
}  // namespace qos_snippet_lib

}  // namespace builtin_profiles
}  // namespace core
}  // namespace zuv

#endif
