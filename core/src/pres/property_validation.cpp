// The property names the system accepts.  They are gathered from every
// property that the libraries read or set; a name missing here makes
// entity creation fail under the default validation action, so a new
// property must be added to the matching list.
#include "qolvcore/property_validation.h"

// Holds constant tables only: accepted name prefixes, full property names, plug-in suffixes, and
// the point after which certain properties may no longer change. The suffix macros are the shared
// source; they expand into the counted arrays that ROW ties to a plug-in and into the stand-alone
// transport lists at the end. Two list forms live side by side: counted arrays, whose length
// COUNT_OF takes at compile time, and exported lists that carry one extra closing element instead.
// A suffix needed in both forms belongs in a macro, so that the two stay in step.
#define COUNT_OF(a) static_cast<int32_t>(sizeof(a) / sizeof((a)[0]))

extern "C" {

// ---- Prefixes checked per entity kind -----------------------------------------

const char *const PROPERTY_VALID_PROPERTY_PREFIXES_DOMAINPARTICIPANT[] = {
    "dds.participant.",  "dds.domain_participant.", "dds.transport.", "dds.discovery.", "dds.clock.",
    "dds.builtin_type.", "dds.flow_controller.",    "com.zuv.serv.",  "zuv.monitor.",   ""};

// One prefix covers each name in the writer's public list, for example
// dds.data_writer.enable_turbo_mode. The last element closes the list, so a further prefix goes in
// front of it.
const char *const PROPERTY_VALID_PROPERTY_PREFIXES_DATAWRITER[] = {"dds.data_writer.", ""};

// The final dot is part of the prefix: it keeps a name that merely begins with dds.data_reader,
// such as dds.data_readers.x, from counting as a reader property.
const char *const PROPERTY_VALID_PROPERTY_PREFIXES_DATAREADER[] = {"dds.data_reader.", ""};

// ---- Participant ----------------------------------------------------------------

const char *const PROPERTY_VALID_PUBLIC_PROPERTIES_DOMAINPARTICIPANT[] = {
    "dds.participant.property_validation_action",
    "dds.participant.validate_property_mutability",
    "dds.participant.directed_write_serialization_kind",
    "dds.participant.enable_backtrace_upon_sigsegv",
    "dds.participant.use_45d_compatible_alignment_enforcement",
    "dds.participant.protocol.rtps_overhead",
    "dds.participant.receiver_pool.enable_resource_binding",
    "dds.participant.discovery_config.disable_signature_validation",
    "dds.participant.discovery_config.enable_fragmentation",
    "dds.participant.discovery_config.enable_rtps_discovery_optimization",
    "dds.participant.discovery_config.endpoint_type_object_lb_serialization_algorithm",
    "dds.participant.discovery_config.endpoint_type_object_lb_serialization_threshold",
    "dds.participant.discovery_config.force_endpoint_announcement_on_ip_mobility_event",
    "dds.participant.discovery_config.initial_participant_announcements_on_enable",
    "dds.participant.discovery_config.log_discovery_mismatch",
    "dds.participant.inter_participant_data_reader.protocol.disable_preemptive_nack",
    "dds.participant.inter_participant_data_writer.protocol.disable_preemptive_heartbeat",
    "dds.participant.inter_participant_data_writer.protocol.broadcast_participant_announcement_on_discovery",
    "dds.participant.inter_participant_data_writer.protocol.send_participant_announcement_on_discovery",
    "dds.participant.logging.time_based_logging.authentication.timeout",
    "dds.participant.logging.time_based_logging.ea.timeout",
    "dds.participant.logging.time_based_logging.ea.tracked_level",
    "dds.participant.logging.time_based_logging.process_received_message.timeout",
    "dds.participant.logging.time_based_logging.process_received_message.tracked_ports",
    "dds.participant.logging.time_based_logging.send.timeout",
    "dds.participant.trust_plugins.authentication_timeout",
    "dds.participant.trust_plugins.key_revision_max_history_depth",
    "dds.participant.trust_plugins.metadata_protection.max_overhead",
    "dds.participant.trust_plugins.rtps_protection.max_overhead",
    "dds.participant.wire_protocol.computed_crc_kind",
    "dds.participant.wire_protocol.enable_message_length_header_extension",
    "dds.participant.wire_protocol.enable_timestamp_header_extension",
    "dds.domain_participant.asynchronous_publisher_thread_destruction_timeout",
    "dds.domain_participant.auto_enable_builtin_entities",
    "dds.domain_participant.auto_enable_liveliness",
    "dds.domain_participant.auto_throttle.enable",
    "dds.domain_participant.domain_tag",
    "dds.domain_participant.liveliness.optimize_automatic_liveliness",
    "dds.domain_participant.max_announced_locator_list_size",
    "dds.domain_participant.network_interface_event_notification_delay",
    "dds.transport.load_plugins",
    "dds.transport.minimum_compatibility_version",
    "dds.transport.use_510_compatible_locator_kinds",
    "dds.discovery.endpoint.load_plugins",
    "dds.discovery.participant.load_plugins",
    "dds.discovery.service_instance_name",
    "dds.clock.external_clock",
    "dds.clock.internal_clock",
    "dds.builtin_type.auto_register",
    "dds.builtin_type.string.alloc_size",
    "dds.builtin_type.string.max_size",
    "dds.builtin_type.keyed_string.alloc_key_size",
    "dds.builtin_type.keyed_string.alloc_size",
    "dds.builtin_type.keyed_string.max_key_size",
    "dds.builtin_type.keyed_string.max_size",
    "dds.builtin_type.octets.alloc_size",
    "dds.builtin_type.octets.max_size",
    "dds.builtin_type.keyed_octets.alloc_key_size",
    "dds.builtin_type.keyed_octets.alloc_size",
    "dds.builtin_type.keyed_octets.max_key_size",
    "dds.builtin_type.keyed_octets.max_size",
    "com.zuv.serv.load_plugin",
    "zuv.monitor.library",
    "zuv.monitor.create_function",
    "zuv.monitor.create_function_ptr",
    "zuv.monitor.config.writer_pool_buffer_max_size",
    ""};

// Both names start with a prefix from the participant list, so the prefix alone does not tell them
// from public ones. The first is a public name with .test added, and needs its own entry because
// it is a different string.
const char *const PROPERTY_VALID_PRIVATE_PROPERTIES_DOMAINPARTICIPANT[] = {
    "dds.participant.trust_plugins.key_revision_max_history_depth.test",
    "dds.domain_participant.test.expiration_time_for_purging_no_writers_instances.sec", ""};

// ---- Data writer and data reader ----------------------------------------------------

const char *const PROPERTY_VALID_PUBLIC_PROPERTIES_DATAWRITER[] = {
    "dds.data_writer.auto_throttle.enable",
    "dds.data_writer.enable_deferred_write",
    "dds.data_writer.enable_turbo_mode",
    "dds.data_writer.history.memory_manager.fast_pool.pool_buffer_max_size",
    "dds.data_writer.history.memory_manager.java_stream.min_size",
    "dds.data_writer.history.memory_manager.java_stream.trim_to_size",
    "dds.data_writer.history.plugin_name",
    "dds.data_writer.validate_property_mutability",
    ""};

// Holds the closing element alone. The array cannot be left empty, as C++ has no zero-length
// arrays, and a first private name would go before that element.
const char *const PROPERTY_VALID_PRIVATE_PROPERTIES_DATAWRITER[] = {""};

// Shares four endings with the writer's list: the three memory_manager ones and
// validate_property_mutability. A setting meant for both kinds of endpoint has to be entered
// twice, each time with its own prefix.
const char *const PROPERTY_VALID_PUBLIC_PROPERTIES_DATAREADER[] = {
    "dds.data_reader.compute_sample_hash",
    "dds.data_reader.history.memory_manager.fast_pool.pool_buffer_max_size",
    "dds.data_reader.history.memory_manager.java_stream.min_size",
    "dds.data_reader.history.memory_manager.java_stream.trim_to_size",
    "dds.data_reader.is_isolated",
    "dds.data_reader.validate_property_mutability",
    ""};

// Same form as the writer's private list, kept separate so that a reader name can be added without
// being accepted for writers.
const char *const PROPERTY_VALID_PRIVATE_PROPERTIES_DATAREADER[] = {""};

// ---- Plug-ins ---------------------------------------------------------------------------

namespace {

// Every loaded plug-in names its library and create function.
#define LOADER_SUFFIXES "library", "create_function", "create_function_ptr"

// Expands to 15 literals with commas between them but none at the end, so the place of use must
// write the comma that follows. If that comma is forgotten, the compiler joins the neighbouring
// literals into one name and reports nothing. A change here reaches the UDP, shared-memory and TCP
// lists together.
#define PARENT_SUFFIXES                                                                                              \
    "parent.classid", "parent.address_bit_count", "parent.properties_bitmap", "parent.gather_send_buffer_count_max", \
        "parent.message_size_max", "parent.allow_interfaces", "parent.allow_interfaces_list",                        \
        "parent.deny_interfaces", "parent.deny_interfaces_list", "parent.allow_multicast_interfaces",                \
        "parent.allow_multicast_interfaces_list", "parent.deny_multicast_interfaces",                                \
        "parent.deny_multicast_interfaces_list", "parent.thread_name_prefix", "parent.max_interface_count"

// Adds 24 names to the parent ones. Through kUdpPublic they reach the UDPv4, UDPv6 and zavk rows,
// and directly the three stand-alone UDP lists, so a name that suits only one of these does not
// belong in the macro.
#define UDP_SUFFIXES                                                                                                 \
    "send_socket_buffer_size", "recv_socket_buffer_size", "unicast_enabled", "multicast_enabled", "multicast_ttl",   \
        "multicast_loopback_disabled", "ignore_loopback_interface", "ignore_nonup_interfaces",                       \
        "ignore_nonrunning_interfaces", "no_zero_copy", "send_blocking", "enable_v4mapped", "use_checksum",          \
        "transport_priority_mask", "transport_priority_mapping_low", "transport_priority_mapping_high", "send_ping", \
        "force_interface_poll_detection", "interface_poll_period", "reuse_multicast_receive_resource",               \
        "protocol_overhead_max", "disable_interface_tracking", "join_multicast_group_timeout",                       \
        "gather_detailed_statistics"

// The 13 names mix two spellings, segmentKeyOffset beside receive_buffer_size, and must stay
// exactly as they are, since the compiler cannot notice a respelled string. receive_buffer_size
// and received_message_count_max appear again in kShmemAttributes and have to be renamed there
// too.
#define SHMEM_SUFFIXES                                                                                                 \
    "received_message_count_max", "receive_buffer_size", "segmentKeyOffset", "segmentKeyFactor", "semaphoreKeyOffset", \
        "semaphoreKeyFactor", "mutexKeyOffset", "mutexKeyFactor", "enable_udp_debugging", "udp_debugging_address",     \
        "udp_debugging_port", "maxAllowedWriterDurationMillisec", "host_id"

// Keys the participant adds itself when it sets a transport up.
#define SETUP_SUFFIXES \
    "parent.domain_participant_ptr", "thread_name_prefix", "participant_guid_prefix", "property_validation_action"

// 15 parent and 24 UDP names make a count of 39. There is no closing element, because the length
// travels in the table row and an extra element would be counted as a name.
const char *const kUdpPublic[] = {PARENT_SUFFIXES, UDP_SUFFIXES};
// Seven names, four from setup and three from the loader. The bare thread_name_prefix is a
// different string from the public parent.thread_name_prefix, so neither entry replaces the other.
const char *const kUdpPrivate[] = {SETUP_SUFFIXES, LOADER_SUFFIXES};
// These four names are written again in the stand-alone UDPv4_WAN list below, after the UDP
// suffixes; a change has to be made in both places.
const char *const kWanPublic[] = {"public_address", "comm_ports", "port_offset", "binding_ping_period"};
// Repeated in the stand-alone private UDPv4_WAN list; keep the two in step.
const char *const kWanPrivate[] = {"wan_listener_ptr"};
// 15 parent and 13 shared-memory names give 28.
const char *const kShmemPublic[] = {PARENT_SUFFIXES, SHMEM_SUFFIXES};
// Setup, loader and one switch that is in no macro, eight names in all. The switch is written out
// a second time in the stand-alone private list.
const char *const kShmemPrivate[] = {SETUP_SUFFIXES, LOADER_SUFFIXES, "CORE_6518_unit_test_disable_shmem"};
// 15 parent names and 19 of its own give 34. The TCPv4, TLSv4 and TCPv4_WAN rows share this array,
// so the tls names are listed for plain TCPv4 as well. The socket-size and priority names are
// copied by hand, because taking them from UDP_SUFFIXES would bring in its multicast and other UDP
// settings.
const char *const kTcpPublic[] = {PARENT_SUFFIXES,
                                  "public_address",
                                  "server_bind_port",
                                  "send_socket_buffer_size",
                                  "recv_socket_buffer_size",
                                  "disable_nagle",
                                  "logging_verbosity_bitmap",
                                  "outstanding_connection_cookies",
                                  "outstanding_connection_cookies_life_span",
                                  "connection_liveliness.enable",
                                  "connection_liveliness.lease_duration",
                                  "tls.verify.ca_file",
                                  "tls.identity.certificate_chain_file",
                                  "tls.identity.private_key_file",
                                  "tls.identity.private_key_password",
                                  "tls.cipher.cipher_list",
                                  "force_asynchronous_send",
                                  "transport_priority_mask",
                                  "transport_priority_mapping_low",
                                  "transport_priority_mapping_high"};
// Wraps the macro in an array, since a row needs something COUNT_OF can measure. It is the private
// list of the TCP, TLS, zavk and discovery rows.
const char *const kLoaderOnly[] = {LOADER_SUFFIXES};
// The same three names as LOADER_SUFFIXES, but placed on the public side, which is why the
// security row is built without a private list.
const char *const kSecurityPublic[] = {"library", "create_function", "create_function_ptr"};
// Both discovery rows point here, so a name added for one of them is listed for the other too.
const char *const kDiscoveryPublic[] = {"participant_liveliness_lease_duration", "participant_announcement_period",
                                        "initial_peers", "verbosity"};
// The loader names are written out because only library and create_function are listed; the macro
// would add create_function_ptr. They are public here, and the row has no private list.
const char *const kWriterHistoryPublic[] = {"dsn",
                                            "user",
                                            "password",
                                            "in_memory_state",
                                            "library",
                                            "create_function",
                                            "odbc_library",
                                            "shared",
                                            "instance_cache_max_size",
                                            "sample_cache_max_size",
                                            "restore"};
// The period appears three times, whole and as its sec and nanosec parts, because each spelling is
// a separate string that has to be listed.
const char *const kFlowControllerPublic[] = {"scheduling_policy",
                                             "token_bucket.max_tokens",
                                             "token_bucket.tokens_added_per_period",
                                             "token_bucket.tokens_leaked_per_period",
                                             "token_bucket.period",
                                             "token_bucket.period.sec",
                                             "token_bucket.period.nanosec",
                                             "token_bucket.bytes_per_token"};
// Gives rows without private names a valid pointer. The count beside it is 0, so its one element
// is not presented as a name.
const char *const kNone[] = {""};

}  // namespace

// Pass the arrays themselves: a pointer would also compile, but COUNT_OF would then give 1
// whatever the length. The private list comes before the public one, and as both have the same
// type, swapped arguments would compile and silently trade the lists.
#define ROW(kind, ident, create, priv, pub) \
    { kind, ident, create, priv, COUNT_OF(priv), pub, COUNT_OF(pub) }
// Writes the private count as a plain 0, since COUNT_OF(kNone) would be 1. The pointer still is
// not null, so the row has the same shape as the others.
#define ROW_NO_PRIVATE(kind, ident, create, pub) \
    { kind, ident, create, kNone, 0, pub, COUNT_OF(pub) }

// The bound is a fixed constant: a row beyond it fails to compile until the constant is raised,
// while a removed row would leave a zero-filled entry with null strings at the end. As an example,
// the UDPv4 row expands to 7 private and 39 public suffixes.
const struct PROPERTY_PluginValidProperties PROPERTY_VALID_PLUGIN_PROPERTIES[PROPERTY_VALID_PLUGIN_PROPERTIES_COUNT] = {
    ROW("UDPV4", "UDPv4.builtin", "QOLV_Transport_UDPv4_create", kUdpPrivate, kUdpPublic),
    ROW("UDPV4_WAN", "UDPv4_WAN", "QOLV_Transport_UDPv4_WAN_create", kWanPrivate, kWanPublic),
    ROW("UDPV6", "UDPv6", "QOLV_Transport_UDPv6_create", kUdpPrivate, kUdpPublic),
    ROW("SHMEM", "shmem", "QOLV_Transport_Shmem_create", kShmemPrivate, kShmemPublic),
    ROW("TCPV4", "TCPv4", "QOLV_Transport_TCPv4_create", kLoaderOnly, kTcpPublic),
    ROW("TLSV4", "TLSv4", "QOLV_Transport_TLSv4_create", kLoaderOnly, kTcpPublic),
    ROW("TCPV4_WAN", "TCPv4_WAN", "QOLV_Transport_TCPv4_WAN_create", kLoaderOnly, kTcpPublic),
    ROW("ZAVK", "zavk", "QOLV_Transport_Zavk_create", kLoaderOnly, kUdpPublic),
    ROW_NO_PRIVATE("SECURITY", "serv.secure", "QOLV_Security_PluginSuite_create", kSecurityPublic),
    ROW("LBEDISCOVERY", "lbediscovery", "DDS_LBEDiscoveryPlugin_create", kLoaderOnly, kDiscoveryPublic),
    ROW("LBPDISCOVERY", "lbpdiscovery", "DDS_LBPDiscoveryPlugin_create", kLoaderOnly, kDiscoveryPublic),
    ROW_NO_PRIVATE("WRITER_HISTORY", "odbc_plugin", "QOLV_WriterHistory_OdbcPlugin_create", kWriterHistoryPublic),
    ROW_NO_PRIVATE("FLOW_CONTROLLER", "flow_controller.token_bucket", "", kFlowControllerPublic),
};

// ---- Mutability ------------------------------------------------------------------------

namespace {

// Transport settings are read when the participant is enabled.
const struct PROPERTY_ValueAttribute kTransportAttributes[] = {
    {"parent.allow_interfaces", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"parent.allow_interfaces_list", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"parent.deny_interfaces", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"parent.deny_interfaces_list", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"parent.message_size_max", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"recv_socket_buffer_size", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"send_socket_buffer_size", PROPERTY_IMMUTABLE_AFTER_ENABLE},
};

// Carries three of the 28 public shared-memory suffixes, without the plug-in's prefix, which
// stands in the row that points here. The entries follow C string order: '_' comes before 'd', so
// receive_buffer_size precedes received_message_count_max.
const struct PROPERTY_ValueAttribute kShmemAttributes[] = {
    {"parent.message_size_max", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"receive_buffer_size", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"received_message_count_max", PROPERTY_IMMUTABLE_AFTER_ENABLE},
};

}  // namespace

// Sorted by prefix in C string order (upper case before lower case).
const struct PROPERTY_PluginValueAttributes PROPERTY_PLUGIN_VALUE_ATTRIBUTES[PROPERTY_PLUGIN_VALUE_ATTRIBUTES_COUNT] = {
    {"dds.transport.UDPv4.builtin", "QOLV_Transport_UDPv4_create", kTransportAttributes,
     COUNT_OF(kTransportAttributes)},
    {"dds.transport.UDPv6.builtin", "QOLV_Transport_UDPv6_create", kTransportAttributes,
     COUNT_OF(kTransportAttributes)},
    {"dds.transport.shmem.builtin", "QOLV_Transport_Shmem_create", kShmemAttributes, COUNT_OF(kShmemAttributes)},
};

// Sorted by name.
const struct PROPERTY_ValueAttribute PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES[] = {
    {"dds.builtin_type.auto_register", PROPERTY_IMMUTABLE_AFTER_CREATE},
    {"dds.clock.external_clock", PROPERTY_IMMUTABLE_AFTER_CREATE},
    {"dds.clock.internal_clock", PROPERTY_IMMUTABLE_AFTER_CREATE},
    {"dds.data_reader.history.memory_manager.fast_pool.pool_buffer_max_size", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"dds.data_writer.history.memory_manager.fast_pool.pool_buffer_max_size", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"dds.data_writer.history.plugin_name", PROPERTY_IMMUTABLE_AFTER_CREATE},
    {"dds.discovery.endpoint.load_plugins", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"dds.discovery.participant.load_plugins", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"dds.domain_participant.domain_tag", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"dds.participant.protocol.rtps_overhead", PROPERTY_IMMUTABLE_AFTER_CREATE},
    {"dds.transport.load_plugins", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"dds.transport.minimum_compatibility_version", PROPERTY_IMMUTABLE_AFTER_ENABLE},
    {"dds.transport.use_510_compatible_locator_kinds", PROPERTY_IMMUTABLE_AFTER_ENABLE},
};
// Taken from the array, so a new entry needs no second edit. It has to come after the definition,
// because sizeof needs the complete array.
const int32_t PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES_COUNT = COUNT_OF(PROPERTY_NO_PLUGIN_VALUE_ATTRIBUTES);

// All four names are also in the participant's public list, and the three that start with dds. are
// in the mutability table above, so renaming one means changing each place. The last one ends in
// load_plugin, without the s of the others.
const char *const PROPERTY_LOAD_PLUGINS_ARRAY[PROPERTY_LOAD_PLUGINS_COUNT] = {
    "dds.transport.load_plugins", "dds.discovery.endpoint.load_plugins", "dds.discovery.participant.load_plugins",
    "com.zuv.serv.load_plugin"};

// ---- Built-in transport suffixes -----------------------------------------------------------

const char *const PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_SHMEM[] = {PARENT_SUFFIXES, SHMEM_SUFFIXES, ""};
// Unlike kShmemPrivate it leaves out the loader names and has "prefix" instead: six names, then
// the closing element.
const char *const PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_SHMEM[] = {SETUP_SUFFIXES, "prefix",
                                                                      "CORE_6518_unit_test_disable_shmem", ""};
// 39 names and the closing element make 40 entries. COUNT_OF would include that element, so a
// length taken with it would be one too high.
const char *const PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV4[] = {PARENT_SUFFIXES, UDP_SUFFIXES, ""};
// The four setup names and "prefix"; the loader names of kUdpPrivate are not repeated here.
const char *const PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV4[] = {SETUP_SUFFIXES, "prefix", ""};
// Joins the full UDP set with the four names of kWanPublic, 15 + 24 + 4 = 43, whereas the
// UDPV4_WAN table row carries those four alone.
const char *const PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV4_WAN[] = {
    PARENT_SUFFIXES, UDP_SUFFIXES, "public_address", "comm_ports", "port_offset", "binding_ping_period", ""};
// The setup names, "prefix" and the one name of kWanPrivate, six before the closing element.
const char *const PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV4_WAN[] = {SETUP_SUFFIXES, "prefix", "wan_listener_ptr",
                                                                          ""};
// Same contents as the UDPv4 list but an array of its own, so a setting for one IP version can be
// added here without touching the macro. The table rows have no such split: both versions use
// kUdpPublic there.
const char *const PROPERTY_PLUGIN_VALID_PUBLIC_PROPERTIES_UDPV6[] = {PARENT_SUFFIXES, UDP_SUFFIXES, ""};
// Equal to the UDPv4 private list at present; a setup name added to the macro reaches both.
const char *const PROPERTY_PLUGIN_VALID_PRIVATE_PROPERTIES_UDPV6[] = {SETUP_SUFFIXES, "prefix", ""};

}  // extern "C"
