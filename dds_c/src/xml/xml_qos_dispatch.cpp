// The start and end tags inside a QoS element: policy elements open their
// policy and choose its handler, nested elements record their codes on
// the element stack, and every element that closes inside a policy
// element goes to that policy's handler.
#include <cstring>
#include <string>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_policy_table.h"
#include "xml/xml_qos_private.h"

// Turns the parser's start and end callbacks into state on one DDS_XMLQos object, and calls the
// open policy's handler as elements close. A start tag raises depth, then either opens a policy,
// which fills slot 1 of element_stack, policy_offset and element_handler, or records a nested
// element's code in the slot for its depth. The end tag lowers depth before it calls the handler,
// so element_stack[depth] then describes the enclosing element. Starts and ends must therefore
// pair up. Marks such as sec_set, list_state and nil_flags carry information from a start tag to
// the handler that runs later.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// ---- Element codes -------------------------------------------------------------

enum CodeFlags : unsigned {
    kClearsDuration = 0x1,       // clears sec_set and nanosec_set
    kClearsList = 0x2,           // clears the list-reset mark
    kSetsList = 0x4,             // sets the list-reset mark
    // A warning, not a refusal: nestedElement still records the code, so leaves below
    // local_type_allocation close with 32 above them.
    kUnsupported = 0x8,          // warns that the tag is not supported
    // The three kOnly flags raise no error when their condition fails. nestedElement drops the
    // code to 0 and treats the tag like one that has no code, so the duration and list marks keep
    // their values.
    kOnlyRepresentation = 0x10,  // a code only inside the data representation policy
    kOnlyReader = 0x20,          // a code only in a reader element
    kOnlyDiscoveryConfig = 0x40  // a code only inside the discovery configuration policy
};

// The code is not stored in the row: it is the row's position plus one, which leaves 0 free to
// mean that a tag has no code.
struct ElementCode {
    const char *name;
    unsigned flags;
};

// Rows with this flag are durations. Clearing the marks as the element opens keeps a sec or
// nanosec seen in an earlier duration of the same policy from counting for this one.
constexpr unsigned D = kClearsDuration;

// Indexed by code - 1.
constexpr ElementCode kElementCodes[] = {
    {"encapsulations", 0},                                       // 1
    {"transports", 0},                                           // 2
    {"heartbeat_period", D},                                     // 3
    {"fast_heartbeat_period", D},                                // 4
    {"late_joiner_heartbeat_period", D},                         // 5
    {"virtual_heartbeat_period", D},                             // 6
    {"min_nack_response_delay", D},                              // 7
    {"max_nack_response_delay", D},                              // 8
    {"disable_positive_acks_min_sample_keep_duration", D},       // 9
    {"disable_positive_acks_max_sample_keep_duration", D},       // 10
    {"disable_positive_acks_sample_min_separation", 0},          // 11
    {"send_window_update_period", D},                            // 12
    {"initial_virtual_sequence_number", 0},                      // 13
    {"virtual_guid", 0},                                         // 14
    {"min_heartbeat_response_delay", D},                         // 15
    {"max_heartbeat_response_delay", D},                         // 16
    {"heartbeat_suppression_duration", D},                       // 17
    {"nack_suppression_duration", D},                            // 18
    {"nack_period", D},                                          // 19
    {"round_trip_time", D},                                      // 20
    {"app_ack_period", D},                                       // 21
    {"min_app_ack_response_keep_duration", D},                   // 22
    {"autopurge_nowriter_samples_delay", D},                     // 23
    {"autopurge_disposed_samples_delay", D},                     // 24
    {"autopurge_disposed_instances_delay", D},                   // 25
    {"autopurge_nowriter_instances_delay", D},                   // 26
    {"local_writer_allocation", 0},                              // 27
    {"local_reader_allocation", 0},                              // 28
    {"local_publisher_allocation", 0},                           // 29
    {"local_subscriber_allocation", 0},                          // 30
    {"local_topic_allocation", 0},                               // 31
    {"local_type_allocation", kUnsupported},                     // 32
    {"remote_writer_allocation", 0},                             // 33
    {"remote_reader_allocation", 0},                             // 34
    {"remote_topic_query_allocation", 0},                        // 35
    {"remote_participant_allocation", 0},                        // 36
    {"matching_writer_reader_pair_allocation", 0},               // 37
    {"matching_reader_writer_pair_allocation", 0},               // 38
    {"ignored_entity_allocation", 0},                            // 39
    {"content_filtered_topic_allocation", 0},                    // 40
    {"content_filter_allocation", 0},                            // 41
    {"read_condition_allocation", 0},                            // 42
    {"query_condition_allocation", 0},                           // 43
    {"outstanding_asynchronous_sample_allocation", 0},           // 44
    {"flow_controller_allocation", 0},                           // 45
    {"writer_loaned_sample_allocation", 0},                      // 46
    {"shmem_ref_transfer_mode_attached_segment_allocation", 0},  // 47
    {"instance_replacement", kOnlyReader},                       // 48
    {"autopurge_remote_not_alive_writer_delay", kOnlyReader},    // 49
    {"autopurge_remote_virtual_writer_delay", kOnlyReader},      // 50
    {"shutdown_timeout", D},                                     // 51
    {"cleanup_period", D},                                       // 52
    {"shutdown_cleanup_period", D},                              // 53
    {"enabled_transports", kClearsList},                         // 54
    {"initial_peers", kClearsList},                              // 55
    {"multicast_receive_addresses", kClearsList},                // 56
    {"subscription_writer_publish_mode", 0},                     // 57
    {"publication_writer_publish_mode", 0},                      // 58
    {"service_request_writer_publish_mode", 0},                  // 59
    {"secure_volatile_writer_publish_mode", 0},                  // 60
    {"asynchronous_publisher", kOnlyDiscoveryConfig},            // 61
    {"participant_liveliness_lease_duration", D},                // 62
    {"participant_liveliness_assert_period", D},                 // 63
    {"participant_announcement_period", D},                      // 64
    {"max_liveliness_loss_detection_period", D},                 // 65
    {"min_initial_participant_announcement_period", D},          // 66
    {"max_initial_participant_announcement_period", D},          // 67
    {"default_domain_announcement_period", D},                   // 68
    {"locator_reachability_assert_period", D},                   // 69
    {"locator_reachability_lease_duration", D},                  // 70
    {"locator_reachability_change_detection_period", D},         // 71
    {"dns_tracker_polling_period", D},                           // 72
    {"participant_reader_resource_limits", 0},                   // 73
    {"publication_reader_resource_limits", 0},                   // 74
    {"subscription_reader_resource_limits", 0},                  // 75
    {"publication_reader", 0},                                   // 76
    {"subscription_reader", 0},                                  // 77
    {"participant_message_reader", 0},                           // 78
    {"participant_proxy_reader", 0},                             // 79
    {"service_request_reader", 0},                               // 80
    {"secure_volatile_reader", 0},                               // 81
    {"publication_writer", 0},                                   // 82
    {"publication_writer_data_lifecycle", 0},                    // 83
    {"subscription_writer", 0},                                  // 84
    {"subscription_writer_data_lifecycle", 0},                   // 85
    {"participant_message_writer", 0},                           // 86
    {"participant_state_writer", 0},                             // 87
    {"service_request_writer", 0},                               // 88
    {"service_request_writer_data_lifecycle", 0},                // 89
    {"secure_volatile_writer", 0},                               // 90
    {"thread", 0},                                               // 91
    {"asynchronous_batch_thread", 0},                            // 92
    {"topic_query_publication_thread", 0},                       // 93
    {"max_flush_delay", D},                                      // 94
    {"source_timestamp_resolution", D},                          // 95
    {"source_timestamp_tolerance", 0},                           // 96
    {"autopurge_unregistered_instances_delay", D},               // 97
    {"max_data_availability_waiting_time", D},                   // 98
    {"max_endpoint_availability_waiting_time", D},               // 99
    {"value", kClearsList | kOnlyRepresentation},                // 100
    {"shmem", 0},                                                // 101
    {"udpv4", 0},                                                // 102
    {"udpv4_wan", 0},                                            // 103
    {"allow_interfaces_list", kSetsList},                        // 104
    {"deny_interfaces_list", kSetsList},                         // 105
    {"allow_multicast_interfaces_list", kSetsList},              // 106
    {"deny_multicast_interfaces_list", kSetsList},               // 107
    {"interface_table", kUnsupported},                           // 108
    {"comm_ports", 0},                                           // 109
    {"udpv6", 0},                                                // 110
    {"participant_configuration_writer_publish_mode", 0},        // 111
    {"participant_configuration_reader_resource_limits", 0},     // 112
    {"participant_configuration_reader", 0},                     // 113
    {"participant_configuration_writer", 0},                     // 114
    {"participant_configuration_writer_data_lifecycle", 0},      // 115
    {"distribution_settings", 0},                                // 116
    {"dedicated_participant", 0},                                // 117
    {"collector_initial_peers", kClearsList},                    // 118
    {"event_settings", 0},                                       // 119
    {"periodic_settings", 0},                                    // 120
    {"logging_settings", 0},                                     // 121
    {"telemetry_data", 0},                                       // 122
    {"metrics", kClearsList},                                    // 123
    {"enabled_metrics_selection", 0},                            // 124
    {"disabled_metrics_selection", 0},                           // 125
    {"logs", 0},                                                 // 126
    {"writer_sample_cache_allocation", 0},                       // 127
    {"writer_instance_cache_allocation", 0},                     // 128
};

// Checks the count but not the order. A row inserted in the middle would shift every code after
// it, including kCommPortsCode and the two allocation codes that the durability handlers hold as
// plain numbers, so new rows belong at the end.
static_assert(sizeof kElementCodes / sizeof kElementCodes[0] == 128, "128 element codes");

// Must equal the position of the comm_ports row plus one: index 108 gives 109. Nothing at compile
// time ties the two together.
constexpr int kCommPortsCode = 109;

// The code of a nested element, or 0.
int codeOf(const char *tag) {
    // A linear search in which the first match wins. For heartbeat_period the match is at index 2,
    // so the result is 3.
    for (size_t i = 0; i < sizeof kElementCodes / sizeof kElementCodes[0]; ++i) {
        if (tagIs(tag, kElementCodes[i].name)) return static_cast<int>(i) + 1;
    }
    // Not an error. The caller records 0 for the tag, and the policy's handler still sees the
    // element when it closes.
    return 0;
}

// ---- End-tag list ----------------------------------------------------------------

// Elements whose closing closes their policy without calling its handler.
constexpr const char *kEndTagList[] = {
    "durability",
    "durability_service",
    "deadline",
    "latency_budget",
    "liveliness",
    "reliability",
    "destination_order",
    "history",
    "resource_limits",
    "transport_priority",
    "lifespan",
    "user_data",
    "ownership",
    "ownership_strength",
    "writer_data_lifecycle",
    "writer_resource_limits",
    "transfer_mode",
    "protocol",
    "transport_selection",
    "unicast",
    "publish_mode",
    "batch",
    "publication_name",
    "type_support",
    "topic_query_dispatch",
    "representation",
    "time_based_filter",
    "reader_data_lifecycle",
    "reader_resource_limits",
    "multicast",
    "subscription_name",
    "type_consistency",
    "entity_factory",
    "wire_protocol",
    "transport_builtin",
    "default_unicast",
    "multicast_mapping",
    "discovery",
    "event",
    "receiver_pool",
    "database",
    "discovery_config",
    "participant_name",
    "partition",
    "topic_data",
    "presentation",
    "group_data",
    "asynchronous_publisher",
    "exclusive_area",
    "publisher_name",
    "subscriber_name",
    "logging",
    "monitoring",
};

// A policy missing from the list still closes, but by the other route: its handler is called with
// the policy's own tag, and the handler is dropped once depth is 0. Property takes that route.
static_assert(sizeof kEndTagList / sizeof kEndTagList[0] == 53, "53 names close their policy");

// Matches by name alone, without looking at depth. A nested element that shares a listed name
// would close the policy too, which is why the end tag makes an exception for
// asynchronous_publisher inside the discovery configuration.
bool inEndTagList(const char *tag) {
    for (const char *name : kEndTagList) {
        if (tagIs(tag, name)) return true;
    }
    return false;
}

// ---- Start-tag steps ---------------------------------------------------------------

void reject(ZUVXMLContext *context, const char *method, const char *tag) { parseFailure(context, method, tag); }

bool kindIn(DDS_XMLQosKind kind, std::initializer_list<DDS_XMLQosKind> kinds) {
    for (DDS_XMLQosKind k : kinds) {
        if (k == kind) return true;
    }
    return false;
}

// The xsi:nil attribute: sets bit when true-like; false after a failure.
bool readNil(DDS_XMLQos *self, const char **attr, unsigned bit, ZUVXMLContext *context, const char *method) {
    // The attribute has to be read at the start tag, because the end callback receives no
    // attributes. The bit in nil_flags keeps the answer until the element's text arrives.
    const char *text = attr != nullptr ? DDS_XMLHelper_get_attribute_value(attr, "xsi:nil") : nullptr;
    // Without the attribute the flag stays as it was and the call counts as a success.
    if (text == nullptr) return true;
    DDS_Boolean value = DDS_BOOLEAN_FALSE;
    if (!DDS_XMLHelper_match_boolean(text, &value)) {
        parseFailure(context, method, "boolean expected");
        return false;
    }
    if (value) self->nil_flags |= bit;
    return true;
}

// Points the object at the policy first, then checks for an invalid or repeated id, and only after
// that resets the marks and installs the handler. A refused element therefore returns before its
// handler is set or its first line number is overwritten.
void openPolicy(DDS_XMLQos *self, const PolicyElement &row, const char *tag, const char **attr, ZUVXMLContext *context,
                const char *method) {
    // The same policy lies at a different offset in each kind of QoS, so the row holds one place
    // per kind. Handlers give field offsets relative to this one. The cast keeps 16 bits, so a
    // place above 65535 would be cut.
    self->policy_offset = static_cast<DDS_UnsignedShort>(row.places[self->kind]);
    self->element_stack[1] = row.id;
    const DDS_Long index = DDS_QosPolicyId_to_index(row.id);
    // The index subscripts policy_defined and policy_line below, so both ends of the range are
    // checked before either array is touched.
    if (index < 0 || index >= DDS_QOS_POLICY_COUNT) {
        reject(context, method, tag);
        return;
    }
    if (self->policy_defined[index]) {
        DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_DUPLICATE_TAG_PARSE_FAILURE_dsd, lineOf(context), tag,
                         self->policy_line[index]);
        context->error = 1;
        return;
    }
    self->policy_defined[index] = DDS_BOOLEAN_TRUE;
    self->policy_line[index] = lineOf(context);
    if ((row.flags & kPolicyDuration) != 0) self->sec_set = self->nanosec_set = 0;
    if ((row.flags & kPolicyList) != 0) self->list_state = 0;
    self->element_handler = row.handler;
    // With no handler the policy is accepted with a warning, and its contents are skipped because
    // the end tag calls only a non-null handler.
    if (row.handler == nullptr) unsupportedTag(context, method, tag);
    if ((row.flags & kPolicyNameValue) == 0) return;
    self->pair_state = 1;
    self->pair_name_seen = 0;
    // A missing inherit attribute counts as true. Text that is not a boolean is an error and
    // leaves inherit and list_state unchanged.
    DDS_Boolean inherit = DDS_BOOLEAN_TRUE;
    const char *text = attr != nullptr ? DDS_XMLHelper_get_attribute_value(attr, "inherit") : nullptr;
    if (text != nullptr && !DDS_XMLHelper_match_boolean(text, &inherit)) {
        parseFailure(context, method, "boolean expected");
        return;
    }
    self->inherit = inherit ? 1 : 0;
    // Starts the list mark from the attribute: inherit true gives 1, and inherit false gives 0,
    // the value that also makes a cpu_list replace the earlier list. This must follow the
    // kPolicyList reset above, which would otherwise overwrite it.
    self->list_state = self->inherit;
}

// Appends to the communication-ports text; false (logged) when it does
// not fit.
bool appendCommPorts(DDS_XMLQos *self, const char *text, ZUVXMLContext *context, const char *method) {
    // value_text equal to value_buffer means that no separate ports text has been allocated.
    // Refusing here keeps the JSON pieces out of the ordinary value buffer.
    if (self->value_text == self->value_buffer || self->value_capacity <= 0 ||
        ZUVOsapiUtility_strcat(self->value_text, static_cast<size_t>(self->value_capacity), text) == nullptr) {
        parseFailure(context, method, "value too long");
        return false;
    }
    return true;
}

// Starts the text of the WAN communication ports.
bool startCommPorts(DDS_XMLQos *self, ZUVXMLContext *context, const char *method) {
    constexpr DDS_Long kCapacity = 32768;
    // value_text owns heap memory exactly when it differs from value_buffer, so a second
    // comm_ports element frees the text of the first before it starts its own.
    if (self->value_text != nullptr && self->value_text != self->value_buffer) {
        ZUVOsapiHeap_freeString(self->value_text);
    }
    // Falls back to the built-in buffer before allocating. If the allocation fails, value_text
    // does not point at the freed string, and the zero capacity makes appendCommPorts refuse
    // further pieces.
    self->value_text = self->value_buffer;
    self->value_capacity = 0;
    char *text = nullptr;
    if (!ZUVOsapiHeap_allocateString(&text, kCapacity)) {
        parseFailure(context, method, "insufficient space failure");
        return false;
    }
    // Appending looks for the end of the existing string, so the new text must be terminated
    // before the first piece is added.
    text[0] = '\0';
    self->value_text = text;
    self->value_capacity = kCapacity;
    self->comm_ports_members = 0;
    return appendCommPorts(self, "{", context, method);
}

// The members of the communication ports that open below it.
bool commPortsMember(DDS_XMLQos *self, const char *tag, ZUVXMLContext *context, const char *method, bool &handled) {
    const DDS_Long d = self->depth;
    // With comm_ports at depth 3, its direct children open at depth 4 and read slot 3, while an
    // element inside mappings opens at depth 5 and also reaches slot 3, two levels up. The depth
    // tests keep the index from dropping below slot 1.
    const bool parentIsPorts = d >= 2 && self->element_stack[d - 1] == kCommPortsCode;
    const bool grandparentIsPorts = d >= 3 && self->element_stack[d - 2] == kCommPortsCode;
    handled = true;
    // Whether a member was written is kept in flags: the texts of the
    // members must not decide where the commas go.
    DDS_Long &members = self->comm_ports_members;
    const DDS_Long written = DDS_XML_QOS_COMM_PORTS_DEFAULT_WRITTEN | DDS_XML_QOS_COMM_PORTS_MAPPINGS_WRITTEN;
    if (parentIsPorts && REDAString_iCompare(tag, "default") == 0) {
        // A comma is needed only when a sibling came first. For default followed by mappings,
        // default finds no written bit and adds none; mappings then finds DEFAULT_WRITTEN and adds
        // one, giving {"default":{ and later ,"mappings":[ in the text.
        if ((members & written) != 0 && !appendCommPorts(self, ",", context, method)) return false;
        members |= DDS_XML_QOS_COMM_PORTS_DEFAULT_WRITTEN | DDS_XML_QOS_COMM_PORTS_IN_DEFAULT;
        self->list_state = 1;
        return appendCommPorts(self, "\"default\":{", context, method);
    }
    if (parentIsPorts && REDAString_iCompare(tag, "mappings") == 0) {
        if ((members & written) != 0 && !appendCommPorts(self, ",", context, method)) return false;
        members |= DDS_XML_QOS_COMM_PORTS_MAPPINGS_WRITTEN | DDS_XML_QOS_COMM_PORTS_IN_MAPPINGS;
        self->list_state = 1;
        return appendCommPorts(self, "\"mappings\":[", context, method);
    }
    // The IN_MAPPINGS bit is required as well as the depth, so an element below default is not
    // taken for a mapping before any mappings member has opened.
    if (grandparentIsPorts && (members & DDS_XML_QOS_COMM_PORTS_IN_MAPPINGS) != 0 &&
        REDAString_iCompare(tag, "element") == 0) {
        // mappings has just set list_state to 1, so its first entry gets no comma. A later entry
        // gets one only if list_state has gone back to 0 by then. Setting it to 1 again marks the
        // newly opened object as still empty.
        if (self->list_state == 0 && !appendCommPorts(self, ",", context, method)) return false;
        self->list_state = 1;
        return appendCommPorts(self, "{", context, method);
    }
    handled = false;
    return true;
}

// Gives the ports members the first chance at the tag, then looks up its code, and writes the slot
// for this depth on each path except a failed append. End tags do not clear slots above 1, so a
// start tag that skipped the write would leave the code of an earlier sibling in place.
void nestedElement(DDS_XMLQos *self, const char *tag, ZUVXMLContext *context, const char *method) {
    const DDS_Long d = self->depth;
    bool handled = false;
    if (!commPortsMember(self, tag, context, method, handled)) {
        reject(context, method, tag);
        return;
    }
    if (handled) {
        // The ports members have no code of their own. Zero here also keeps their children from
        // seeing comm_ports as the direct parent.
        self->element_stack[d] = 0;
        return;
    }
    int code = codeOf(tag);
    if (code != 0) {
        const unsigned flags = kElementCodes[code - 1].flags;
        const DDS_Long open = self->element_stack[1];
        // Some names mean something else in another policy. A value tag inside property is not the
        // representation list: its code becomes 0, so list_state keeps what the inherit attribute
        // put there instead of being cleared.
        if (((flags & kOnlyRepresentation) != 0 && open != DDS_DATA_REPRESENTATION_QOS_POLICY_ID) ||
            ((flags & kOnlyReader) != 0 && self->kind != DDS_XML_DATAREADER_QOS_KIND) ||
            ((flags & kOnlyDiscoveryConfig) != 0 && open != DDS_DISCOVERYCONFIG_QOS_POLICY_ID)) {
            code = 0;
        }
    }
    if (code == 0) {
        self->element_stack[d] = 0;
        // Each CPU list replaces the list of the thread it is in, whatever
        // list was read before it.
        if (REDAString_iCompare(tag, "cpu_list") == 0) self->list_state = 0;
        // Depth 3 is the element of one property, below property and value. Resetting here gives
        // each property its own propagate setting, so one that leaves it out does not take over
        // the setting of the property before.
        if (d == 3 && self->element_stack[1] == DDS_PROPERTY_QOS_POLICY_ID &&
            REDAString_iCompare(tag, "element") == 0) {
            self->property_propagate = 0;
        }
        return;
    }
    const unsigned flags = kElementCodes[code - 1].flags;
    if ((flags & kUnsupported) != 0) unsupportedTag(context, method, tag);
    self->element_stack[d] = code;
    if ((flags & kClearsDuration) != 0) self->sec_set = self->nanosec_set = 0;
    if ((flags & kClearsList) != 0) self->list_state = 0;
    if ((flags & kSetsList) != 0) self->list_state = 1;
    // Comes after the slot is written, so the members that open next find code 109 above them.
    if (code == kCommPortsCode) {
        if (!startCommPorts(self, context, method)) reject(context, method, tag);
    }
}

}  // namespace

extern "C" {

// Tests run from the most specific meaning of a name to the most general: base_name, policy
// elements, the names that can be nil, name/value entries, and last the coded nested elements. The
// order matters because names such as asynchronous_publisher belong to more than one group.
void DDS_XMLQos_on_start_tag(DDS_XMLObject *object, const char *tag, const char **attr, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_on_start_tag";
    if (object == nullptr || tag == nullptr || context == nullptr) return;
    DDS_XMLQos *self = qosOf(object);
    if (!DDS_XMLQos_ensure_text_buffers(self)) {
        parseFailure(context, METHOD, "out of memory for the element's text");
        return;
    }
    // The depth is raised even when the tag is refused. Accepted tags have depths from 1 to
    // DDS_XML_QOS_MAX_DEPTH, so that maximum is also the highest slot of element_stack that is
    // written.
    if (self->depth++ >= DDS_XML_QOS_MAX_DEPTH) {
        parseFailure(context, METHOD, "qos too deeply nested");
        return;
    }
    if (REDAString_iCompare(tag, "base_name") == 0) {
        self->in_base_name = 1;
        return;
    }
    const DDS_Long open = self->element_stack[1];
    // The name is a policy elsewhere, but inside the discovery configuration it is a setting.
    // Skipping the policy lookup lets it reach nestedElement, which gives it code 61 and leaves
    // slot 1 and the open handler alone.
    const bool nestedAsynchronousPublisher =
        open == DDS_DISCOVERYCONFIG_QOS_POLICY_ID && REDAString_iCompare(tag, "asynchronous_publisher") == 0;
    if (!nestedAsynchronousPublisher) {
        // Checked before the policy lookup, so for a participant factory the element only causes a
        // warning and opens no policy.
        if (self->kind == DDS_XML_PARTICIPANT_FACTORY_QOS_KIND && REDAString_iCompare(tag, "resource_limits") == 0) {
            unsupportedTag(context, METHOD, tag);
            return;
        }
        bool tagKnown = false;
        const PolicyElement *row = findPolicyElement(tag, self->kind, tagKnown);
        if (tagKnown) {
            // The name is a policy but has no row for this kind of QoS. That is an error, unlike a
            // tag that is no policy at all, which goes on to the tests below.
            if (row == nullptr) {
                reject(context, METHOD, tag);
            } else {
                openPolicy(self, *row, tag, attr, context, METHOD);
            }
            return;
        }
    }
    const bool leafAtDepth = self->depth >= 2;
    if (REDAString_iCompare(tag, "file_name") == 0 || REDAString_iCompare(tag, "trace_file_name") == 0) {
        // These names return before nestedElement, so they clear their own slot. At depth 1 the
        // slot holds the policy id and is left alone.
        if (leafAtDepth) self->element_stack[self->depth] = 0;
        if (!kindIn(self->kind, {DDS_XML_TOPIC_QOS_KIND, DDS_XML_DATAWRITER_QOS_KIND, DDS_XML_DATAREADER_QOS_KIND})) {
            reject(context, METHOD, tag);
            return;
        }
        const unsigned bit =
            REDAString_iCompare(tag, "file_name") == 0 ? DDS_XML_QOS_NIL_FILE_NAME : DDS_XML_QOS_NIL_TRACE_FILE_NAME;
        readNil(self, attr, bit, context, METHOD);
        return;
    }
    if (REDAString_iCompare(tag, "name") == 0 || REDAString_iCompare(tag, "role_name") == 0) {
        if (leafAtDepth) self->element_stack[self->depth] = 0;
        // Name is also an ordinary leaf of other policies, such as the name of a property. Only
        // inside the entity name policy do the kind check and the nil flag apply.
        if (open != DDS_ENTITYNAME_QOS_POLICY_ID) return;
        if (!kindIn(self->kind, {DDS_XML_PARTICIPANT_QOS_KIND, DDS_XML_PUBLISHER_QOS_KIND, DDS_XML_SUBSCRIBER_QOS_KIND,
                                 DDS_XML_DATAWRITER_QOS_KIND, DDS_XML_DATAREADER_QOS_KIND})) {
            reject(context, METHOD, tag);
            return;
        }
        const unsigned bit = REDAString_iCompare(tag, "name") == 0 ? DDS_XML_QOS_NIL_NAME : DDS_XML_QOS_NIL_ROLE_NAME;
        readNil(self, attr, bit, context, METHOD);
        return;
    }
    if (REDAString_iCompare(tag, "element") == 0 &&
        (open == DDS_PROPERTY_QOS_POLICY_ID || open == DDS_DATATAG_QOS_POLICY_ID)) {
        // Each entry starts with no name seen, so the name of the previous pair cannot be matched
        // with this entry's value. The tag still goes on to nestedElement for its slot.
        self->pair_state = 0;
        self->pair_name_seen = 0;
    }
    // An unknown tag directly below the QoS element is passed over quietly. It must not reach
    // nestedElement, which would write its code over the policy id in slot 1.
    if (self->depth == 1) return;
    nestedElement(self, tag, context, METHOD);
}

// Undoes one start tag, and also receives the end of the QoS element itself. Null text becomes an
// empty string, so handlers can read it without a test of their own.
void DDS_XMLQos_on_end_tag(DDS_XMLObject *object, const char *tag, const char *text, ZUVXMLContext *context) {
    if (object == nullptr || tag == nullptr || context == nullptr) return;
    DDS_XMLQos *self = qosOf(object);
    if (text == nullptr) text = "";
    // Base names never reach a policy handler.
    if (self->in_base_name != 0 && REDAString_iCompare(tag, "element") == 0) {
        // Returns before the handler call, but still lowers depth, because the start tag of this
        // element raised it.
        addListedBase(self, text, context);
        --self->depth;
        return;
    }
    if (REDAString_iCompare(tag, "base_name") == 0) {
        self->in_base_name = 0;
        --self->depth;
        return;
    }
    // The QoS element's own tag is not counted in depth, so its end arrives at depth 0 and is not
    // subtracted. A child with the same name closes at depth 1 or more and cannot match. The text
    // buffers are released only after endQosElement has run.
    if (self->depth == 0 && REDAString_iCompare(tag, ZUVXMLObject_getTagName(object)) == 0) {
        endQosElement(self, context);
        DDS_XMLQos_release_text_buffers(self);
        if (self->entry_failed != 0) context->error = 1;
        return;
    }
    // Lowered before the handler runs. When a leaf at depth 4 closes, the handler sees depth 3,
    // and slot 3 holds the code of the element around it.
    --self->depth;
    if (inEndTagList(tag)) {
        // The nested asynchronous publisher of the discovery configuration
        // leaves that policy open.
        if (self->depth > 0 && self->element_stack[1] == DDS_DISCOVERYCONFIG_QOS_POLICY_ID &&
            REDAString_iCompare(tag, "asynchronous_publisher") == 0) {
            return;
        }
        // Clearing the policy id as well as the handler matters after discovery_config: otherwise
        // a later top-level asynchronous_publisher would be taken for the nested one.
        self->element_stack[1] = 0;
        self->element_handler = nullptr;
        return;
    }
    // Containers arrive here as well as leaves, so a handler must pass over tags it does not know.
    // The handler is null when no policy is open or the policy is unsupported.
    if (self->element_handler != nullptr) self->element_handler(self, tag, text, context);
    // The policy element itself closed: what follows is no longer its.
    if (self->depth == 0) self->element_handler = nullptr;
    // Handlers called here return nothing, so a failure kept in entry_failed is passed to the
    // parser through the context.
    if (self->entry_failed != 0) context->error = 1;
}

}  // extern "C"
