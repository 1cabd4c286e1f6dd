// The names of the built-in QoS libraries, profiles and snippets.
#include "dds_c/dds_c_xml_builtin.h"

extern "C" {

// Defines the text of each built-in library, profile and snippet name once, so that code can refer
// to it by symbol instead of repeating the literal. Each definition is a const pointer to a string
// literal, so it is ready before any dynamic initializer runs, and neither the pointer nor the
// text may be changed or freed. A const object at namespace scope has internal linkage in C++
// unless an earlier declaration says extern, and the braces of extern "C" do not alter that. The
// include above must therefore stay ahead of the definitions for them to link from elsewhere.
const char *const DDS_BUILTIN_QOS_LIB = "BuiltinQosLib";
const char *const DDS_PROFILE_BASELINE_ROOT = "Baseline.Root";
// This text is also the leading part of Baseline.Root and of the versioned names below, so code
// that tells these profiles apart has to compare whole strings; a prefix test for Baseline would
// match all of them.
const char *const DDS_PROFILE_BASELINE = "Baseline";
// In the versioned baseline names the underscores of the symbol's number become dots in the text:
// 5_0_0 is written 5.0.0. The dots between digits look the same as those between name parts, so
// splitting Baseline.5.0.0 at dots gives four pieces, not two.
const char *const DDS_PROFILE_BASELINE_5_0_0 = "Baseline.5.0.0";
const char *const DDS_PROFILE_BASELINE_5_1_0 = "Baseline.5.1.0";
const char *const DDS_PROFILE_BASELINE_5_2_0 = "Baseline.5.2.0";
const char *const DDS_PROFILE_BASELINE_5_3_0 = "Baseline.5.3.0";
const char *const DDS_PROFILE_BASELINE_6_0_0 = "Baseline.6.0.0";
const char *const DDS_PROFILE_BASELINE_6_1_0 = "Baseline.6.1.0";
const char *const DDS_PROFILE_BASELINE_7_0_0 = "Baseline.7.0.0";
const char *const DDS_PROFILE_BASELINE_7_1_0 = "Baseline.7.1.0";
const char *const DDS_PROFILE_GENERIC_COMMON = "Generic.Common";
const char *const DDS_PROFILE_GENERIC_MONITORING_COMMON = "Generic.Monitoring.Common";
const char *const DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY = "Generic.LumvexCompatibility";
const char *const DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY_2_4_9 = "Generic.LumvexCompatibility.2.4.9";
const char *const DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY_2_4_3 = "Generic.LumvexCompatibility.2.4.3";
const char *const DDS_PROFILE_GENERIC_OTHER_DDS_VENDOR_COMPATIBILITY = "Generic.OtherDDSVendorCompatibility";
// The version is run together here: 510 has no dots, unlike 5.1.0 in the baseline name. The text
// cannot be built from a version number with one common rule.
const char *const DDS_PROFILE_GENERIC_510_TRANSPORT_COMPATIBILITY = "Generic.510TransportCompatibility";
// A second library name, which differs from BuiltinQosLib only by its Exp ending. A prefix
// comparison would take one for the other.
const char *const DDS_BUILTIN_QOS_LIB_EXP = "BuiltinQosLibExp";
const char *const DDS_PROFILE_GENERIC_STRICT_RELIABLE = "Generic.StrictReliable";
const char *const DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE = "Generic.KeepLastReliable";
const char *const DDS_PROFILE_GENERIC_BEST_EFFORT = "Generic.BestEffort";
const char *const DDS_PROFILE_GENERIC_STRICT_RELIABLE_HIGH_THROUGHPUT = "Generic.StrictReliable.HighThroughput";
const char *const DDS_PROFILE_GENERIC_STRICT_RELIABLE_LOW_LATENCY = "Generic.StrictReliable.LowLatency";
const char *const DDS_PROFILE_GENERIC_PARTICIPANT_LARGE_DATA = "Generic.Participant.LargeData";
const char *const DDS_PROFILE_GENERIC_PARTICIPANT_LARGE_DATA_MONITORING = "Generic.Participant.LargeData.Monitoring";
const char *const DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA = "Generic.StrictReliable.LargeData";
const char *const DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA = "Generic.KeepLastReliable.LargeData";
// The flow variants add a last part to a LargeData name, and the same three endings, FastFlow,
// MediumFlow and SlowFlow, are used for both StrictReliable and KeepLastReliable. A new ending for
// one family probably needs its twin in the other to keep the sets parallel.
const char *const DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_FAST_FLOW =
    "Generic.StrictReliable.LargeData.FastFlow";
const char *const DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_MEDIUM_FLOW =
    "Generic.StrictReliable.LargeData.MediumFlow";
const char *const DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_SLOW_FLOW =
    "Generic.StrictReliable.LargeData.SlowFlow";
const char *const DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_FAST_FLOW =
    "Generic.KeepLastReliable.LargeData.FastFlow";
const char *const DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_MEDIUM_FLOW =
    "Generic.KeepLastReliable.LargeData.MediumFlow";
const char *const DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_SLOW_FLOW =
    "Generic.KeepLastReliable.LargeData.SlowFlow";
const char *const DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_TRANSIENT_LOCAL = "Generic.KeepLastReliable.TransientLocal";
const char *const DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_TRANSIENT = "Generic.KeepLastReliable.Transient";
const char *const DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_PERSISTENT = "Generic.KeepLastReliable.Persistent";
const char *const DDS_PROFILE_GENERIC_AUTO_TUNING = "Generic.AutoTuning";
const char *const DDS_PROFILE_GENERIC_MINIMAL_MEMORY_FOOTPRINT = "Generic.MinimalMemoryFootprint";
const char *const DDS_PROFILE_GENERIC_SECURITY = "Generic.Security";
// The digit belongs to the name part: Monitoring2 is a separate name and not a version suffix,
// whereas the older-style name above is Generic.Monitoring.Common.
const char *const DDS_PROFILE_GENERIC_MONITORING2 = "Generic.Monitoring2";
const char *const DDS_PROFILE_PATTERN_PERIODIC_DATA = "Pattern.PeriodicData";
const char *const DDS_PROFILE_PATTERN_STREAMING = "Pattern.Streaming";
const char *const DDS_PROFILE_PATTERN_RELIABLE_STREAMING = "Pattern.ReliableStreaming";
const char *const DDS_PROFILE_PATTERN_EVENT = "Pattern.Event";
const char *const DDS_PROFILE_PATTERN_ALARM_EVENT = "Pattern.AlarmEvent";
const char *const DDS_PROFILE_PATTERN_STATUS = "Pattern.Status";
const char *const DDS_PROFILE_PATTERN_ALARM_STATUS = "Pattern.AlarmStatus";
const char *const DDS_PROFILE_PATTERN_LAST_VALUE_CACHE = "Pattern.LastValueCache";
// Library name for snippets, kept apart from the two profile library names. The symbols that
// follow start with DDS_SNIPPET instead of DDS_PROFILE, which shows at the point of use which sort
// of name is passed.
const char *const DDS_BUILTIN_QOS_SNIPPET_LIB = "BuiltinQosSnippetLib";
const char *const DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_COMMON = "Optimization.ReliabilityProtocol.Common";
const char *const DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_KEEP_ALL = "Optimization.ReliabilityProtocol.KeepAll";
const char *const DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_KEEP_LAST = "Optimization.ReliabilityProtocol.KeepLast";
const char *const DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_HIGH_RATE = "Optimization.ReliabilityProtocol.HighRate";
const char *const DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_LOW_LATENCY =
    "Optimization.ReliabilityProtocol.LowLatency";
const char *const DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_LARGE_DATA =
    "Optimization.ReliabilityProtocol.LargeData";
// Word breaks in the symbol do not always show the capitals of the text: DYNAMICMEMALLOC stands
// for DynamicMemAlloc and DATACACHE for DataCache. Copy the literal when it is needed elsewhere;
// do not derive it from the symbol.
const char *const DDS_SNIPPET_OPTIMIZATION_DATACACHE_LARGE_DATA_DYNAMICMEMALLOC =
    "Optimization.DataCache.LargeData.DynamicMemAlloc";
const char *const DDS_SNIPPET_OPTIMIZATION_DISCOVERY_COMMON = "Optimization.Discovery.Common";
const char *const DDS_SNIPPET_OPTIMIZATION_DISCOVERY_PARTICIPANT_COMPACT = "Optimization.Discovery.Participant.Compact";
const char *const DDS_SNIPPET_OPTIMIZATION_DISCOVERY_ENDPOINT_FAST = "Optimization.Discovery.Endpoint.Fast";
const char *const DDS_SNIPPET_OPTIMIZATION_TRANSPORT_LARGE_BUFFERS = "Optimization.Transport.LargeBuffers";
const char *const DDS_SNIPPET_QOS_POLICY_RELIABILITY_RELIABLE = "QosPolicy.Reliability.Reliable";
const char *const DDS_SNIPPET_QOS_POLICY_RELIABILITY_BEST_EFFORT = "QosPolicy.Reliability.BestEffort";
// The underscore before the 1 is part of the text. Turning each underscore of the symbol into a
// dot or a capital would give KeepLast.1 or KeepLast1, and neither equals KeepLast_1.
const char *const DDS_SNIPPET_QOS_POLICY_HISTORY_KEEP_LAST_1 = "QosPolicy.History.KeepLast_1";
const char *const DDS_SNIPPET_QOS_POLICY_HISTORY_KEEP_ALL = "QosPolicy.History.KeepAll";
const char *const DDS_SNIPPET_QOS_POLICY_PUBLISH_MODE_ASYNCHRONOUS = "QosPolicy.PublishMode.Asynchronous";
const char *const DDS_SNIPPET_QOS_POLICY_DURABILITY_TRANSIENT_LOCAL = "QosPolicy.Durability.TransientLocal";
const char *const DDS_SNIPPET_QOS_POLICY_DURABILITY_TRANSIENT = "QosPolicy.Durability.Transient";
const char *const DDS_SNIPPET_QOS_POLICY_DURABILITY_PERSISTENT = "QosPolicy.Durability.Persistent";
const char *const DDS_SNIPPET_QOS_POLICY_BATCHING_ENABLE = "QosPolicy.Batching.Enable";
// The rate is only part of the name. Editing the digits here would make the symbol refer to
// another name and would not change the rate of any flow controller.
const char *const DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_838MBPS = "Feature.FlowController.838Mbps";
const char *const DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_209MBPS = "Feature.FlowController.209Mbps";
const char *const DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_52MBPS = "Feature.FlowController.52Mbps";
const char *const DDS_SNIPPET_FEATURE_AUTO_TUNING_ENABLE = "Feature.AutoTuning.Enable";
const char *const DDS_SNIPPET_FEATURE_MONITORING_ENABLE = "Feature.Monitoring.Enable";
const char *const DDS_SNIPPET_FEATURE_MONITORING2_ENABLE = "Feature.Monitoring2.Enable";
const char *const DDS_SNIPPET_FEATURE_SECURITY_ENABLE = "Feature.Security.Enable";
const char *const DDS_SNIPPET_FEATURE_TOPIC_QUERY_ENABLE = "Feature.TopicQuery.Enable";
const char *const DDS_SNIPPET_TRANSPORT_TCP_LAN_CLIENT = "Transport.TCP.LAN.Client";
const char *const DDS_SNIPPET_TRANSPORT_TCP_WAN_SYMMETRIC_CLIENT = "Transport.TCP.WAN.Symmetric.Client";
const char *const DDS_SNIPPET_TRANSPORT_TCP_WAN_ASYMMETRIC_SERVER = "Transport.TCP.WAN.Asymmetric.Server";
const char *const DDS_SNIPPET_TRANSPORT_TCP_WAN_ASYMMETRIC_CLIENT = "Transport.TCP.WAN.Asymmetric.Client";
const char *const DDS_SNIPPET_TRANSPORT_UDP_AVOID_IP_FRAGMENTATION = "Transport.UDP.AvoidIPFragmentation";
const char *const DDS_SNIPPET_TRANSPORT_UDP_WAN = "Transport.UDP.WAN";
// The version digits are joined as Version243, while the compatibility profile for the same
// version spells it 2.4.3.
const char *const DDS_SNIPPET_COMPATIBILITY_LUMVEX_VERSION_2_4_3 = "Compatibility.Lumvex.Version243";
// The symbol has the plural VENDORS but the text the singular OtherDDSVendor, so the two must not
// be aligned by a rename on one side.
const char *const DDS_SNIPPET_COMPATIBILITY_OTHER_DDS_VENDORS_ENABLE = "Compatibility.OtherDDSVendor.Enable";
// The symbol leaves out the word COMPATIBILITY, yet the text starts with Compatibility and writes
// 5_1_0 as 510.
const char *const DDS_SNIPPET_5_1_0_TRANSPORT_ENABLE = "Compatibility.510Transport.Enable";

}  // extern "C"
