// The discovery configuration policy: defaults, lifecycle, copy, equality
// and consistency.
#include <cstdint>

#include "dds_c/dds_c_discovery_config.h"
#include "qos/discovery_config_members.h"
#include "qos/policy_convention.h"

// Holds the whole life of a discovery configuration value: a static default record is assigned as
// a block, after which the parts that own storage are set up, copied and released through their
// own operations. A table of member names, kinds and offsets drives equality, while consistency is
// a fixed sequence of hand-written rules that stops at the first failure and logs the member
// concerned. The list of publish modes is shared by initialize, get_default, copy and finalize, so
// those four agree on what is owned. A value has to be initialized before get_default, copy or
// finalize may touch it, because those work on the owned parts already in place.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;
namespace dc = qolv::qos::discovery_config;

namespace {

using DC = DDS_DiscoveryConfigQosPolicy;

// Inclusive upper limit for both announcement counts: 1000000 passes and 1000001 is rejected. It
// is also printed in the failure texts, so the messages follow if the limit changes.
constexpr DDS_Long kMaxAnnouncements = 1000000;
constexpr DDS_UnsignedLong kSpdp2 = DDS_DISCOVERYCONFIG_BUILTIN_SPDP2;
constexpr DDS_UnsignedLong kServiceRequestChannel = DDS_DISCOVERYCONFIG_SERVICE_REQUEST_CHANNEL;

// ---- Defaults ---------------------------------------------------------------

constexpr DDS_RtpsReliableReaderProtocol_t kBuiltinReader = {
    {0, 0},         // min_heartbeat_response_delay
    {0, 0},         // max_heartbeat_response_delay
    {0, 62500000},  // heartbeat_suppression_duration
    {5, 0},         // nack_period
    256,            // receive_window_size
    {0, 0},         // round_trip_time
    {5, 0},         // app_ack_period
    {0, 0},         // min_app_ack_response_keep_duration
    1,              // samples_per_app_ack
};

// Starting point for the built-in writers. The initializer is positional, so each value has to
// stay in the declaration order of the protocol struct; the trailing comments are the only guide
// to which field a number lands in. The two functions below copy this record and change single
// fields, so an edit here reaches them too unless they override that field.
constexpr DDS_RtpsReliableWriterProtocol_t kBuiltinWriter = {
    0,                                  // low_watermark
    1,                                  // high_watermark
    {3, 0},                             // heartbeat_period
    {3, 0},                             // fast_heartbeat_period
    {3, 0},                             // late_joiner_heartbeat_period
    DDS_DURATION_INFINITE_INITIALIZER,  // virtual_heartbeat_period
    DDS_LENGTH_UNLIMITED,               // samples_per_virtual_heartbeat
    10,                                 // max_heartbeat_retries
    DDS_BOOLEAN_FALSE,                  // inactivate_nonprogressing_readers
    8,                                  // heartbeats_per_max_samples
    {0, 0},                             // min_nack_response_delay
    {0, 0},                             // max_nack_response_delay
    {0, 0},                             // nack_suppression_duration
    131072,                             // max_bytes_per_nack_response
    {0, 1000000},                       // disable_positive_acks_min_sample_keep_duration
    {1, 0},                             // disable_positive_acks_max_sample_keep_duration
    {0, 100000},                        // disable_positive_acks_sample_min_separation
    DDS_BOOLEAN_TRUE,                   // disable_positive_acks_enable_adaptive_sample_keep_duration
    DDS_BOOLEAN_FALSE,                  // disable_positive_acks_enable_spin_wait
    95,                                 // decrease factor
    150,                                // increase factor
    DDS_LENGTH_UNLIMITED,               // min_send_window_size
    DDS_LENGTH_UNLIMITED,               // max_send_window_size
    {3, 0},                             // send_window_update_period
    105,                                // send_window_increase_factor
    50,                                 // send_window_decrease_factor
    DDS_BOOLEAN_FALSE,                  // enable_multicast_periodic_heartbeat
    2,                                  // multicast_resend_threshold
    DDS_BOOLEAN_FALSE,                  // disable_repair_piggyback_heartbeat
};

// Derives the participant message writer from the shared record at compile time. The three
// heartbeat periods drop from 3 seconds to 1, heartbeats per max samples from 8 to 1, and the nack
// response limit from 131072 to 9216 bytes; what is not assigned here keeps the shared value, such
// as the 10 heartbeat retries.
constexpr DDS_RtpsReliableWriterProtocol_t participantMessageWriter() {
    DDS_RtpsReliableWriterProtocol_t w = kBuiltinWriter;
    // The chained assignment runs from right to left, so the three periods receive the same {1, 0}
    // and cannot drift apart.
    w.heartbeat_period = w.fast_heartbeat_period = w.late_joiner_heartbeat_period = {1, 0};
    w.heartbeats_per_max_samples = 1;
    w.max_bytes_per_nack_response = 9216;
    w.send_window_update_period = {1, 0};
    return w;
}

// Like the participant message writer, but with a fast heartbeat period of 250 ms instead of 1
// second, and with unlimited heartbeat retries in place of the shared 10. It works on a local
// copy, so the shared record stays unchanged.
constexpr DDS_RtpsReliableWriterProtocol_t secureVolatileWriter() {
    DDS_RtpsReliableWriterProtocol_t w = kBuiltinWriter;
    w.heartbeat_period = {1, 0};
    w.fast_heartbeat_period = {0, 250000000};
    w.late_joiner_heartbeat_period = {1, 0};
    w.max_heartbeat_retries = DDS_LENGTH_UNLIMITED;
    w.heartbeats_per_max_samples = 1;
    w.max_bytes_per_nack_response = 9216;
    w.send_window_update_period = {1, 0};
    return w;
}

// Shared by the participant, publication, subscription and participant configuration readers in
// the default record. The values are positional and must follow the field order of the struct.
constexpr DDS_BuiltinTopicReaderResourceLimits_t kBuiltinLimits = {
    64,
    DDS_LENGTH_UNLIMITED,
    64,
    DDS_LENGTH_UNLIMITED,
    2,
    DDS_LENGTH_UNLIMITED,
    1024,
    DDS_BOOLEAN_FALSE,
    1024,
    4,
    256,
    DDS_LENGTH_UNLIMITED,
    DDS_BOOLEAN_TRUE,
};

// Used for the publication, subscription, service request and participant configuration writers.
// The secure volatile, participant message and participant state writers have no such entry in the
// record.
constexpr DDS_WriterDataLifecycleQosPolicy kBuiltinLifecycle = {
    DDS_BOOLEAN_FALSE, {0, 0}, DDS_DURATION_INFINITE_INITIALIZER};

// Publish modes and the asynchronous publisher are set by their own
// initializers; the static record leaves them empty.
constexpr DDS_PublishModeQosPolicy kNoPublishMode = {DDS_SYNCHRONOUS_PUBLISH_MODE_QOS, nullptr, 0};
// A zero budget for the three latency budget members: publication, subscription and participant
// state writer.
constexpr DDS_LatencyBudgetQosPolicy kZeroLatency = {{0, 0}};

// Template that initialize and get_default assign over the whole policy. Entries are matched to
// fields by position, so a new field needs its value at the same place as in the struct
// declaration, which differs from the order of the member table further down. The values have to
// satisfy the consistency rules together: the assert period of 30 seconds lies below the lease of
// 100 seconds, and the initial announcement periods run from 10 ms to 1 second.
const DC kDefault = {
    {100, 0},                       // participant_liveliness_lease_duration
    {30, 0},                        // participant_liveliness_assert_period
    DDS_DURATION_AUTO_INITIALIZER,  // participant_announcement_period
    DDS_LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE,
    {60, 0},         // max_liveliness_loss_detection_period
    5,               // initial_participant_announcements
    2,               // new_remote_participant_announcements
    {0, 10000000},   // min_initial_participant_announcement_period
    {1, 0},          // max_initial_participant_announcement_period
    kBuiltinLimits,  // participant_reader_resource_limits
    kBuiltinReader,  // publication_reader
    kBuiltinLimits,  // publication_reader_resource_limits
    kBuiltinReader,  // subscription_reader
    kBuiltinLimits,  // subscription_reader_resource_limits
    kBuiltinWriter,  // publication_writer
    kBuiltinLifecycle,
    kBuiltinWriter,  // subscription_writer
    kBuiltinLifecycle,
    -1,  // endpoint_plugin_redundancy_level
    DDS_DISCOVERYCONFIG_BUILTIN_PLUGIN_MASK_DEFAULT,
    DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_DEFAULT,
    DDS_BEST_EFFORT_RELIABILITY_QOS,
    kBuiltinReader,              // participant_message_reader
    participantMessageWriter(),  // participant_message_writer
    kNoPublishMode,              // publication_writer_publish_mode
    kNoPublishMode,              // subscription_writer_publish_mode
    {},                          // asynchronous_publisher
    {30, 0},                     // default_domain_announcement_period
    DDS_BOOLEAN_TRUE,            // ignore_default_domain_announcements
    kBuiltinWriter,              // service_request_writer
    kBuiltinLifecycle,
    kNoPublishMode,  // service_request_writer_publish_mode
    kBuiltinReader,  // service_request_reader
    {20, 0},         // locator_reachability_assert_period
    DDS_DURATION_INFINITE_INITIALIZER,
    {60, 0},                            // locator_reachability_change_detection_period
    secureVolatileWriter(),             // secure_volatile_writer
    kNoPublishMode,                     // secure_volatile_writer_publish_mode
    kBuiltinReader,                     // secure_volatile_reader
    0,                                  // endpoint_type_object_lb_serialization_threshold
    DDS_DURATION_INFINITE_INITIALIZER,  // dns_tracker_polling_period
    kNoPublishMode,                     // participant_configuration_writer_publish_mode
    kBuiltinWriter,                     // participant_configuration_writer
    kBuiltinLifecycle,
    kBuiltinReader,     // participant_configuration_reader
    kBuiltinLimits,     // participant_configuration_reader_resource_limits
    DDS_BOOLEAN_FALSE,  // sedp_rely_on_spdp_only
    kZeroLatency,       // publication_writer_latency_budget
    DDS_BOOLEAN_TRUE,   // publication_writer_push_on_write
    kZeroLatency,       // subscription_writer_latency_budget
    DDS_BOOLEAN_TRUE,   // subscription_writer_push_on_write
    kBuiltinWriter,     // participant_state_writer (get_default: unlimited retries)
    kZeroLatency,
    DDS_BOOLEAN_TRUE,  // participant_state_writer_push_on_write
    kNoPublishMode,    // participant_state_writer_publish_mode
    kBuiltinReader,    // participant_proxy_reader
    {DDS_BOOLEAN_FALSE, 1024, 4, 256, DDS_LENGTH_UNLIMITED, DDS_BOOLEAN_TRUE},
};

// Pointers to the members that own publish mode storage, so that each lifecycle step can loop over
// them instead of naming them. A publish mode left out of this list would be skipped by initialize
// and finalize, and copy would leave both policies with the same inner pointers after the block
// assignment.
constexpr DDS_PublishModeQosPolicy DC::*kPublishModes[] = {
    &DC::publication_writer_publish_mode,
    &DC::subscription_writer_publish_mode,
    &DC::service_request_writer_publish_mode,
    &DC::secure_volatile_writer_publish_mode,
    &DC::participant_configuration_writer_publish_mode,
    &DC::participant_state_writer_publish_mode,
};

// Releases what the policy owns and leaves the plain members as they are. Called by finalize, and
// by get_default before the block assignment, which would otherwise overwrite the pointers to
// storage still held.
void finalizeOwned(DC *self) {
    for (auto pm : kPublishModes) {
        DDS_PublishModeQosPolicy_finalize(&(self->*pm));
    }
    // The asynchronous publisher is the one owned member that is not a publish mode, so it is
    // handled separately after the loop here and in the other lifecycle functions.
    DDS_AsynchronousPublisherQosPolicy_finalize(&self->asynchronous_publisher);
}

// ---- Members ------------------------------------------------------------------

#define DC_MEMBER(NAME, KIND) \
    { #NAME, dc::Kind::KIND, offsetof(DC, NAME), false }
// Builds the same row as the macro above with the last field set to true. Equality does not look
// at that flag, so hidden members take part in comparisons like the rest.
#define DC_HIDDEN(NAME, KIND) \
    { #NAME, dc::Kind::KIND, offsetof(DC, NAME), true }

// One row per policy member, with its name, the kind that selects the comparison, and its byte
// offset. The kind must match the real type of the member, because the typed access through the
// offset depends on it and the compiler cannot check the pairing. A member without a row is
// ignored by equality, so two policies that differ only there would compare equal.
const dc::Member kMembers[] = {
    DC_MEMBER(participant_liveliness_lease_duration, Duration),
    DC_MEMBER(participant_liveliness_assert_period, Duration),
    DC_MEMBER(participant_announcement_period, Duration),
    DC_MEMBER(remote_participant_purge_kind, PurgeKind),
    DC_MEMBER(max_liveliness_loss_detection_period, Duration),
    DC_MEMBER(initial_participant_announcements, Long),
    DC_MEMBER(new_remote_participant_announcements, Long),
    DC_MEMBER(min_initial_participant_announcement_period, Duration),
    DC_MEMBER(max_initial_participant_announcement_period, Duration),
    DC_MEMBER(participant_reader_resource_limits, ReaderLimits),
    DC_MEMBER(publication_reader, ReaderProtocol),
    DC_MEMBER(publication_reader_resource_limits, ReaderLimits),
    DC_MEMBER(subscription_reader, ReaderProtocol),
    DC_MEMBER(subscription_reader_resource_limits, ReaderLimits),
    DC_MEMBER(publication_writer, WriterProtocol),
    DC_MEMBER(publication_writer_data_lifecycle, DataLifecycle),
    DC_MEMBER(subscription_writer, WriterProtocol),
    DC_MEMBER(subscription_writer_data_lifecycle, DataLifecycle),
    DC_HIDDEN(endpoint_plugin_redundancy_level, Long),
    DC_MEMBER(builtin_discovery_plugins, PluginMask),
    DC_MEMBER(participant_message_reader_reliability_kind, ReliabilityKind),
    DC_MEMBER(participant_message_reader, ReaderProtocol),
    DC_MEMBER(participant_message_writer, WriterProtocol),
    DC_MEMBER(publication_writer_publish_mode, PublishMode),
    DC_MEMBER(subscription_writer_publish_mode, PublishMode),
    DC_MEMBER(asynchronous_publisher, AsynchronousPublisher),
    DC_MEMBER(default_domain_announcement_period, Duration),
    DC_MEMBER(ignore_default_domain_announcements, Boolean),
    DC_MEMBER(service_request_writer, WriterProtocol),
    DC_MEMBER(service_request_writer_data_lifecycle, DataLifecycle),
    DC_MEMBER(service_request_writer_publish_mode, PublishMode),
    DC_MEMBER(service_request_reader, ReaderProtocol),
    DC_MEMBER(locator_reachability_assert_period, Duration),
    DC_MEMBER(locator_reachability_lease_duration, Duration),
    DC_MEMBER(locator_reachability_change_detection_period, Duration),
    DC_MEMBER(enabled_builtin_channels, ChannelMask),
    DC_MEMBER(secure_volatile_writer, WriterProtocol),
    DC_MEMBER(secure_volatile_writer_publish_mode, PublishMode),
    DC_MEMBER(secure_volatile_reader, ReaderProtocol),
    DC_MEMBER(endpoint_type_object_lb_serialization_threshold, Long),
    DC_MEMBER(dns_tracker_polling_period, Duration),
    DC_HIDDEN(sedp_rely_on_spdp_only, Boolean),
    DC_HIDDEN(publication_writer_latency_budget, LatencyBudget),
    DC_HIDDEN(publication_writer_push_on_write, Boolean),
    DC_HIDDEN(subscription_writer_latency_budget, LatencyBudget),
    DC_HIDDEN(subscription_writer_push_on_write, Boolean),
    DC_HIDDEN(participant_state_writer, WriterProtocol),
    DC_HIDDEN(participant_state_writer_latency_budget, LatencyBudget),
    DC_HIDDEN(participant_state_writer_push_on_write, Boolean),
    DC_HIDDEN(participant_state_writer_publish_mode, PublishMode),
    DC_HIDDEN(participant_proxy_reader, ReaderProtocol),
    DC_HIDDEN(participant_proxy_reader_fragmentation_resource_limits, ProxyFragmentation),
    DC_MEMBER(participant_configuration_reader, ReaderProtocol),
    DC_MEMBER(participant_configuration_reader_resource_limits, ReaderLimits),
    DC_MEMBER(participant_configuration_writer, WriterProtocol),
    DC_MEMBER(participant_configuration_writer_data_lifecycle, DataLifecycle),
    DC_MEMBER(participant_configuration_writer_publish_mode, PublishMode),
};

#undef DC_MEMBER
#undef DC_HIDDEN

// Compares field by field, which keeps padding bytes between the fields out of the result. A new
// field in the struct has to be added here by hand.
bool fragmentationEq(const DDS_ParticipantProxyReaderFragmentationResourceLimits_t &a,
                     const DDS_ParticipantProxyReaderFragmentationResourceLimits_t &b) {
    return a.disable_fragmentation_support == b.disable_fragmentation_support &&
           a.max_fragmented_samples == b.max_fragmented_samples &&
           a.initial_fragmented_samples == b.initial_fragmented_samples &&
           a.max_fragmented_samples_per_remote_writer == b.max_fragmented_samples_per_remote_writer &&
           a.max_fragments_per_sample == b.max_fragments_per_sample &&
           a.dynamically_allocate_fragmented_samples == b.dynamically_allocate_fragmented_samples;
}

// Walks the member table in order and stops at the first difference. The outcome does not depend
// on the order of the rows, only the amount of work done before a mismatch is found.
bool policyEq(const DC &a, const DC &b) {
    for (const dc::Member &m : dc::members()) {
        if (!dc::memberEquals(m, a, b)) {
            return false;
        }
    }
    return true;
}

// ---- Consistency ----------------------------------------------------------------

constexpr const char *kMethod = "DDS_DiscoveryConfigQosPolicy_is_consistent";
// Plug-in mask failures are logged under this name rather than the one above. The caller then adds
// its own entry with the member name, so a bad mask yields two log entries: the cause first, then
// the member.
constexpr const char *kPluginsMethod = "DDS_DiscoveryConfigQosPolicy_is_builtin_discovery_plugins_consistent";

// Fixes the submodule, method name and template, so a rule supplies only its format and arguments.
// The macro only logs; each caller still has to return false itself. It is undefined again at the
// end of the consistency section.
#define DC_FAIL(...) DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, __VA_ARGS__)

// The two helpers differ only in the last argument, which decides whether an infinite duration is
// accepted. Both use one nanosecond as the lower bound, so a zero duration fails.
bool inRange(const DDS_Duration_t &d) { return durationInRange(d, LowerBound::OneNanosecond, false); }
bool infiniteOrInRange(const DDS_Duration_t &d) { return durationInRange(d, LowerBound::OneNanosecond, true); }

// Returns true silently and logs only on failure, so calls can be chained with || in the check
// sequence. The member name goes into the message as given and should match the field passed
// beside it.
bool rangeRule(const DDS_Duration_t &d, const char *member) {
    if (inRange(d)) {
        return true;
    }
    // Seconds and nanoseconds are printed as eight hex digits each. A value of 30 seconds would
    // appear as {0000001e,00000000}. The cast makes the signed seconds fit the unsigned
    // conversion.
    DC_FAIL("{%08x,%08X} is not a valid value for %s. The valid range is [1 nanosec, 1 year].\n",
            static_cast<unsigned>(d.sec), d.nanosec, member);
    return false;
}

// Same contract as the rule above, for members where an infinite duration is a legal choice: the
// default domain announcement period and the locator reachability lease.
bool infiniteOrRangeRule(const DDS_Duration_t &d, const char *member) {
    if (infiniteOrInRange(d)) {
        return true;
    }
    DC_FAIL("{%08x,%08X} is not a valid value for %s. The valid range is [1 nanosec, 1 year] or INFINITE.\n",
            static_cast<unsigned>(d.sec), d.nanosec, member);
    return false;
}

// first < second (strict) or first <= second.
bool orderRule(const DDS_Duration_t &first, const char *firstName, const DDS_Duration_t &second, const char *secondName,
               bool strict) {
    // The comparison result is negative, zero or positive, so equal durations pass only when
    // strict is false. With the defaults, an assert period of 30 against a lease of 100 gives a
    // negative result and passes the strict form.
    const int cmp = DDS_Duration_compare(&first, &second);
    if (strict ? cmp < 0 : cmp <= 0) {
        return true;
    }
    DC_FAIL("{%08x,%08X} is not a valid value for %s with value of {%08x,%08X} for %s. %s must be < %s.\n",
            static_cast<unsigned>(first.sec), first.nanosec, firstName, static_cast<unsigned>(second.sec),
            second.nanosec, secondName, firstName, secondName);
    return false;
}

// A nested record's own check; its failure names the member.
bool nested(bool ok, const char *member) {
    // The check has already run by the time this is reached, since its result is the argument.
    // Anything the nested check logs therefore comes before the line with the member name.
    if (!ok) {
        DC_FAIL("%s\n", member);
    }
    return ok;
}

// This and the following adapters turn the C style result of a nested check into a bool and attach
// the member name, so the long sequence below can be written as plain conditions.
bool readerRule(const DDS_RtpsReliableReaderProtocol_t &r, const char *member) {
    return nested(DDS_RtpsReliableReaderProtocol_is_consistentI(&r) != 0, member);
}
bool writerRule(const DDS_RtpsReliableWriterProtocol_t &w, const char *member) {
    return nested(DDS_RtpsReliableWriterProtocol_is_consistentI(&w) != 0, member);
}
bool limitsRule(const DDS_BuiltinTopicReaderResourceLimits_t &l, const char *member) {
    return nested(DDS_BuiltinTopicReaderResourceLimits_is_consistent(&l) != 0, member);
}

// Bundles the arguments that publish mode checks need beyond the policy itself. It stores borrowed
// pointers and lives only for one is_consistent call. The participant and worker are passed on
// without being examined here; the properties are also read by the plug-in check, which accepts
// null.
struct PublishModeContext {
    PRESParticipant *participant;
    REDAWorker *worker;
    const DDS_PropertyQosPolicy *properties;
};

bool publishModeRule(const DDS_PublishModeQosPolicy &pm, const PublishModeContext &ctx, const char *member) {
    return nested(DDS_PublishModeQosPolicy_is_consistentI(&pm, ctx.participant, ctx.worker, ctx.properties) != 0,
                  member);
}

// A null property policy counts as having no properties, so callers need no check of their own.
// Only the presence of the name matters, not its value.
bool hasProperty(const DDS_PropertyQosPolicy *properties, const char *name) {
    return properties != nullptr && DDS_PropertyQosPolicyHelper_lookup_property(properties, name) != nullptr;
}

// Always returns false, which lets a caller log and fail in a single return statement.
bool pluginsFail(const char *text) {
    DDSLog_exception(SUBMODULE, kPluginsMethod, ZUV_LOG_ENABLE_FAILURE_s, text);
    return false;
}

// Checks the plug-in mask in a fixed order: the two participant discovery plug-ins exclude each
// other, and the remaining rules apply only when DPSE is selected. DPSE then rejects the
// load_plugins property and SEDP, while two further properties cause only a warning.
bool pluginsConsistent(DDS_UnsignedLong plugins, const DDS_PropertyQosPolicy *properties) {
    if ((plugins & DDS_DISCOVERYCONFIG_BUILTIN_SPDP) != 0 && (plugins & kSpdp2) != 0) {
        DDSLog_exceptionTemplate(SUBMODULE, kPluginsMethod, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                                 "SPDP and SPDP2 cannot both be enabled.\n");
        return false;
    }
    // Without DPSE nothing below applies, so the properties are not looked up at all and SEDP is
    // accepted.
    if ((plugins & DDS_DISCOVERYCONFIG_BUILTIN_DPSE) == 0) {
        return true;
    }
    if (hasProperty(properties, "dds.discovery.endpoint.load_plugins")) {
        return pluginsFail(
            "Endpoint Discovery Plugin. You are trying to enable the plugin through both the QoS policy "
            "builtin_discovery_plugins mask and the property dds.discovery.endpoint.load_plugins. You should "
            "configure it using only one of the two available mechanisms.");
    }
    // Each row pairs a property name with the value the warning says will replace it. A setting
    // found here does not make the policy inconsistent.
    static const char *const kOverridden[][2] = {
        {"dds.discovery.endpoint.lbediscovery.library", "zuvlbedisc"},
        {"dds.discovery.endpoint.lbediscovery.create_function", "DDS_LBEDiscoveryPlugin_create"},
    };
    for (const auto &o : kOverridden) {
        if (hasProperty(properties, o[0])) {
            // The longest name in the table has 51 characters and the fixed text 74, so the result
            // of 125 fits in the 160 bytes. A much longer name would need a larger buffer.
            char text[160];
            (void)ZUVOsapiUtility_snprintf(
                text, sizeof text - 1, "The specified value for the '%s' property will be internally overriden with ",
                o[0]);
            // The sentence is finished by the second string: the buffer ends in "overriden with "
            // and the replacement value follows as its own argument.
            DDSLog_warn(SUBMODULE, kPluginsMethod, ZUV_LOG_ANY_ss, text, o[1]);
        }
    }
    // Tested after the property loop, so a mask with both DPSE and SEDP can produce override
    // warnings before it is rejected.
    if ((plugins & DDS_DISCOVERYCONFIG_BUILTIN_SEDP) != 0) {
        return pluginsFail(
            "Endpoint Discovery Plugin. SEDP (Simple Endpoint Discovery Protocol) cannot be enabled along with DPSE "
            "(Dynamic Participant, Static Endpoint).");
    }
    return true;
}

// Runs the rules in the numbered order and returns at the first failure, so a policy with several
// mistakes reports only the earliest one. Moving a rule changes which message the user sees. The
// policy is read and never modified, even where a value draws only a warning.
bool consistent(const DC &s, const PublishModeContext &ctx) {
    // 1-5: liveliness and announcement timing.
    if (!rangeRule(s.participant_liveliness_lease_duration, "participant_liveliness_lease_duration") ||
        !rangeRule(s.participant_liveliness_assert_period, "participant_liveliness_assert_period")) {
        return false;
    }
    const DDS_Duration_t automatic = DDS_DURATION_AUTO;
    // The automatic value is tested first because it is accepted with any plug-in mask and must
    // not reach the range check. An explicit period needs the SPDP2 bit and then has to be in
    // range as well.
    if (!durationEq(s.participant_announcement_period, automatic)) {
        if ((s.builtin_discovery_plugins & kSpdp2) == 0) {
            DC_FAIL("participant_announcement_period should only be set when using SPDP2.\n");
            return false;
        }
        if (!rangeRule(s.participant_announcement_period, "participant_announcement_period")) {
            return false;
        }
    }
    // The cast to unsigned lets one comparison cover both ends: a stored -1 becomes 4294967295 and
    // is rejected along with values above the last enumerator.
    if (static_cast<uint32_t>(s.remote_participant_purge_kind) > DDS_NO_REMOTE_PARTICIPANT_PURGE) {
        DC_FAIL(
            "%d is not a valid value for remote_participant_purge_kind. Valid values are 0 "
            "(DDS_LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE) and 1 (DDS_NO_REMOTE_PARTICIPANT_PURGE).\n",
            static_cast<int>(s.remote_participant_purge_kind));
        return false;
    }
    // The order rule comes after both of its operands have passed their own range checks. It is
    // strict: an assert period equal to the lease is refused.
    if (!rangeRule(s.max_liveliness_loss_detection_period, "max_liveliness_loss_detection_period") ||
        !orderRule(s.participant_liveliness_assert_period, "participant_liveliness_assert_period",
                   s.participant_liveliness_lease_duration, "participant_liveliness_lease_duration", true)) {
        return false;
    }
    // 7-9: announcement counts and the initial announcement periods.
    if (s.initial_participant_announcements == 0) {
        DDSLog_warnTemplate(SUBMODULE, kMethod, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                            "0 is not a valid value for initial_participant_announcements. The valid range is "
                            "[1, %d]. At least 1 initial participant announcement is always sent.\n",
                            kMaxAnnouncements);
    } else if (s.initial_participant_announcements < 1 || s.initial_participant_announcements > kMaxAnnouncements) {
        DC_FAIL("%d is not a valid value for initial_participant_announcements. The valid range is [1, %d].\n",
                s.initial_participant_announcements, kMaxAnnouncements);
        return false;
    }
    // As unsigned values, negative counts turn into very large numbers, so the single comparison
    // rejects them together with counts above 1000000.
    if (static_cast<uint32_t>(s.new_remote_participant_announcements) > static_cast<uint32_t>(kMaxAnnouncements)) {
        DC_FAIL("%d is not a valid value for new_remote_participant_announcements. The valid range is [1, %d].\n",
                s.new_remote_participant_announcements, kMaxAnnouncements);
        return false;
    }
    // Both periods are checked on their own before they are compared. The comparison is not strict
    // here, so equal minimum and maximum periods are accepted and give a fixed period.
    if (!rangeRule(s.min_initial_participant_announcement_period, "min_initial_participant_announcement_period") ||
        !rangeRule(s.max_initial_participant_announcement_period, "max_initial_participant_announcement_period") ||
        !orderRule(s.min_initial_participant_announcement_period, "min_initial_participant_announcement_period",
                   s.max_initial_participant_announcement_period, "max_initial_participant_announcement_period",
                   false)) {
        return false;
    }
    // 10: the endpoint discovery channels.
    if (!limitsRule(s.participant_reader_resource_limits, "participant_reader_resource_limits") ||
        !readerRule(s.publication_reader, "publication_reader") ||
        !limitsRule(s.publication_reader_resource_limits, "publication_reader_resource_limits") ||
        !readerRule(s.subscription_reader, "subscription_reader") ||
        !limitsRule(s.subscription_reader_resource_limits, "subscription_reader_resource_limits") ||
        !writerRule(s.publication_writer, "publication_writer") ||
        !writerRule(s.subscription_writer, "subscription_writer")) {
        return false;
    }
    // 11-12: plug-ins and channels.
    if (!pluginsConsistent(s.builtin_discovery_plugins, ctx.properties)) {
        DC_FAIL("builtin_discovery_plugins\n");
        return false;
    }
    // Kept in a local because the mask is needed again for the locator reachability rule further
    // down.
    const DDS_UnsignedLong channels = s.enabled_builtin_channels;
    // The mask must equal one of three complete values; testing single bits would let other
    // combinations through. The all and none masks are compared as whole values too.
    if (channels != DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_ALL &&
        channels != DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_NONE && channels != kServiceRequestChannel) {
        DC_FAIL("enabled_builtin_channels value of %u is not valid. Valid values are %u, %u, and %u.\n", channels,
                DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_NONE, kServiceRequestChannel,
                DDS_DISCOVERYCONFIG_BUILTIN_CHANNEL_MASK_ALL);
        return false;
    }
    // 13-15: publish modes, domain announcements, liveliness and service-request channels.
    if (!publishModeRule(s.publication_writer_publish_mode, ctx, "publication_writer_publish_mode") ||
        !publishModeRule(s.subscription_writer_publish_mode, ctx, "subscription_writer_publish_mode") ||
        !infiniteOrRangeRule(s.default_domain_announcement_period, "default_domain_announcement_period")) {
        return false;
    }
    // The reader settings are examined only when the reader is reliable. With the default
    // best-effort kind, values that would fail the reader rule are accepted.
    if (s.participant_message_reader_reliability_kind == DDS_RELIABLE_RELIABILITY_QOS &&
        !readerRule(s.participant_message_reader, "participant_message_reader")) {
        return false;
    }
    if (!writerRule(s.participant_message_writer, "participant_message_writer") ||
        !readerRule(s.service_request_reader, "service_request_reader") ||
        !writerRule(s.service_request_writer, "service_request_writer") ||
        !publishModeRule(s.service_request_writer_publish_mode, ctx, "service_request_writer_publish_mode")) {
        return false;
    }
    // 16: locator reachability.
    if (!rangeRule(s.locator_reachability_assert_period, "locator_reachability_assert_period") ||
        !infiniteOrRangeRule(s.locator_reachability_lease_duration, "locator_reachability_lease_duration")) {
        return false;
    }
    // A finite lease depends on the service request channel, so it is refused when that bit is
    // missing from the mask, as with the none mask. An infinite lease passes with each of the
    // accepted channel masks.
    if (!isInfinite(s.locator_reachability_lease_duration) &&
        (channels & kServiceRequestChannel) != kServiceRequestChannel) {
        DC_FAIL(
            "non-infinite locator_reachability_lease_duration but discovery_config.enabled_builtin_channels has "
            "been set to disable the service request channel.\n");
        return false;
    }
    if (!rangeRule(s.locator_reachability_change_detection_period, "locator_reachability_change_detection_period")) {
        return false;
    }
    // 17-19: secure channel, type-object threshold, DNS tracking.
    if (!readerRule(s.secure_volatile_reader, "secure_volatile_reader") ||
        !writerRule(s.secure_volatile_writer, "secure_volatile_writer") ||
        !publishModeRule(s.secure_volatile_writer_publish_mode, ctx, "secure_volatile_writer_publish_mode")) {
        return false;
    }
    // Only the lower end needs a test: -1 passes and -2 fails, while the upper limit in the
    // message, 0x7fffffff, is the largest value a 32-bit signed integer can hold.
    if (s.endpoint_type_object_lb_serialization_threshold < -1) {
        DC_FAIL(
            "%d is not a valid value for endpoint_type_object_lb_serialization_threshold. The valid range is "
            "[-1, %d].\n",
            s.endpoint_type_object_lb_serialization_threshold, 0x7fffffff);
        return false;
    }
    // Uses the public function defined below, so a direct call and the full check apply the same
    // limits. On failure that function logs the range and this wrapper adds the member name.
    if (!nested(
            DDS_DiscoveryConfigQosPolicy_is_dns_tracker_polling_period_consistent(&s.dns_tracker_polling_period) != 0,
            "dns_tracker_polling_period")) {
        return false;
    }
    // 20: participant configuration, participant state and proxy channels.
    return readerRule(s.participant_configuration_reader, "participant_configuration_reader") &&
           limitsRule(s.participant_configuration_reader_resource_limits,
                      "participant_configuration_reader_resource_limits") &&
           writerRule(s.participant_configuration_writer, "participant_configuration_writer") &&
           publishModeRule(s.participant_configuration_writer_publish_mode, ctx,
                           "participant_configuration_writer_publish_mode") &&
           writerRule(s.participant_state_writer, "participant_state_writer") &&
           publishModeRule(s.participant_state_writer_publish_mode, ctx, "participant_state_writer_publish_mode") &&
           readerRule(s.participant_proxy_reader, "participant_proxy_reader");
}

#undef DC_FAIL

}  // namespace

namespace qolv::qos::discovery_config {

// Gives a view of the static table without copying it, so the span stays valid for the life of the
// program.
std::span<const Member> members() { return kMembers; }

// Reads the same member from both policies through its offset and compares it as the type that its
// kind stands for. Nested records go through their own equality functions, which lets owned
// contents be judged by those functions instead of by comparing pointers.
bool memberEquals(const Member &m, const DC &a, const DC &b) {
    switch (m.kind) {
        case Kind::Duration: return durationEq(at<DDS_Duration_t>(a, m), at<DDS_Duration_t>(b, m));
        // The two enumeration kinds share the integer case, which relies on those enumerations
        // having the size of a DDS_Long.
        case Kind::Long:
        case Kind::PurgeKind:
        case Kind::ReliabilityKind: return at<DDS_Long>(a, m) == at<DDS_Long>(b, m);
        case Kind::PluginMask:
        case Kind::ChannelMask: return at<DDS_UnsignedLong>(a, m) == at<DDS_UnsignedLong>(b, m);
        case Kind::Boolean: return at<DDS_Boolean>(a, m) == at<DDS_Boolean>(b, m);
        case Kind::ReaderProtocol:
            return DDS_RtpsReliableReaderProtocol_equals(&at<DDS_RtpsReliableReaderProtocol_t>(a, m),
                                                         &at<DDS_RtpsReliableReaderProtocol_t>(b, m)) != 0;
        case Kind::WriterProtocol:
            return DDS_RtpsReliableWriterProtocol_equals(&at<DDS_RtpsReliableWriterProtocol_t>(a, m),
                                                         &at<DDS_RtpsReliableWriterProtocol_t>(b, m)) != 0;
        case Kind::ReaderLimits:
            return DDS_BuiltinTopicReaderResourceLimits_is_equal(&at<DDS_BuiltinTopicReaderResourceLimits_t>(a, m),
                                                                 &at<DDS_BuiltinTopicReaderResourceLimits_t>(b, m),
                                                                 DDS_BOOLEAN_FALSE) != 0;
        case Kind::DataLifecycle:
            return DDS_WriterDataLifecycleQosPolicy_equals(&at<DDS_WriterDataLifecycleQosPolicy>(a, m),
                                                           &at<DDS_WriterDataLifecycleQosPolicy>(b, m)) != 0;
        case Kind::PublishMode:
            return DDS_PublishModeQosPolicy_equals(&at<DDS_PublishModeQosPolicy>(a, m),
                                                   &at<DDS_PublishModeQosPolicy>(b, m)) != 0;
        case Kind::LatencyBudget:
            return DDS_LatencyBudgetQosPolicy_equalI(&at<DDS_LatencyBudgetQosPolicy>(a, m),
                                                     &at<DDS_LatencyBudgetQosPolicy>(b, m)) != 0;
        case Kind::AsynchronousPublisher:
            return DDS_AsynchronousPublisherQosPolicy_equals(&at<DDS_AsynchronousPublisherQosPolicy>(a, m),
                                                             &at<DDS_AsynchronousPublisherQosPolicy>(b, m)) != 0;
        case Kind::ProxyFragmentation:
            return fragmentationEq(at<DDS_ParticipantProxyReaderFragmentationResourceLimits_t>(a, m),
                                   at<DDS_ParticipantProxyReaderFragmentationResourceLimits_t>(b, m));
    }
    // Reached only for a kind without a case above. Such a member counts as different, so a
    // forgotten case shows up as policies that never compare equal.
    return false;
}

}  // namespace qolv::qos::discovery_config

extern "C" {

// Prepares raw memory: previous contents are overwritten without being released, so calling it on
// a policy that still owns storage would lose that storage. The block assignment must come first,
// because it would wipe out the owned parts if they were initialized before it. The participant
// state writer keeps the 10 heartbeat retries of the static record here.
void DDS_DiscoveryConfigQosPolicy_initialize(DC *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    *self = kDefault;
    for (auto pm : kPublishModes) {
        DDS_PublishModeQosPolicy_initialize(&(self->*pm));
    }
    DDS_AsynchronousPublisherQosPolicy_initialize(&self->asynchronous_publisher);
}

// Resets a policy that is already initialized, since it releases the owned parts before
// overwriting them. It differs from initialize in two ways: publish modes get their own defaults
// instead of the plain initial state, and the participant state writer retries heartbeats without
// limit.
void DDS_DiscoveryConfigQosPolicy_get_default(DC *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    finalizeOwned(self);
    *self = kDefault;
    // Has to follow the block assignment, which sets this field to 10 from the shared writer
    // record.
    self->participant_state_writer.max_heartbeat_retries = DDS_LENGTH_UNLIMITED;
    for (auto pm : kPublishModes) {
        DDS_PublishModeQosPolicy_get_default(&(self->*pm));
    }
    DDS_AsynchronousPublisherQosPolicy_initialize(&self->asynchronous_publisher);
}

void DDS_DiscoveryConfigQosPolicy_finalize(DC *self) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return;
    }
    finalizeOwned(self);
}

// Copies src into an initialized self and returns self, or null on failure. If a nested copy
// fails, self already holds the plain members of src and possibly some of its publish modes, so a
// caller should not treat it as unchanged. It still owns its own storage and can be finalized.
DC *DDS_DiscoveryConfigQosPolicy_copy(DC *self, const DC *src) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "src");
        return nullptr;
    }
    // Copying a policy onto itself has nothing to do, and returning here keeps the nested copies
    // from running with the same object as source and target.
    if (self == src) {
        return self;
    }
    // Plain members by assignment; the owned ones keep self's storage and
    // are copied through their own operations.
    DDS_PublishModeQosPolicy modes[std::size(kPublishModes)];
    // Shallow copies that only park the pointers held by self during the block assignment. They
    // must not be finalized, because ownership goes back to self a few lines below.
    for (size_t i = 0; i < std::size(kPublishModes); ++i) {
        modes[i] = self->*kPublishModes[i];
    }
    const DDS_AsynchronousPublisherQosPolicy publisher = self->asynchronous_publisher;
    *self = *src;
    // From here on self owns its original storage again. Without this step its pointers would be
    // those of src, its own storage would be lost, and both policies would later release the same
    // memory.
    self->asynchronous_publisher = publisher;
    for (size_t i = 0; i < std::size(kPublishModes); ++i) {
        self->*kPublishModes[i] = modes[i];
    }
    // The deep copies start only after all owned members are restored, so a failure in the middle
    // leaves no pointer shared with src through the block assignment.
    for (auto pm : kPublishModes) {
        if (DDS_PublishModeQosPolicy_copy(&(self->*pm), &(src->*pm)) == nullptr) {
            QosLog_exception(DDS_LOG_COPY_FAILURE_s, "publish mode");
            return nullptr;
        }
    }
    if (DDS_AsynchronousPublisherQosPolicy_copy(&self->asynchronous_publisher, &src->asynchronous_publisher) ==
        nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "asynchronous_publisher");
        return nullptr;
    }
    return self;
}

// Null handling is left to the shared helper, which receives the table comparison as a callback;
// that callback takes references and so needs two real policies.
DDS_Boolean DDS_DiscoveryConfigQosPolicy_equals(const DC *left, const DC *right) {
    return nullSafeEquals(left, right, policyEq);
}

// Accepts infinity or a period from 1 second to 1 year, both ends included; half a second is
// refused, although the general duration rule above would accept it. The pointer is dereferenced
// at once, so it must not be null.
DDS_Boolean DDS_DiscoveryConfigQosPolicy_is_dns_tracker_polling_period_consistent(const DDS_Duration_t *period) {
    const DDS_Duration_t oneSecond = {1, 0};
    const DDS_Duration_t oneYear = {kMaxDurationSec, 0};
    // Infinity is tested first because it lies beyond the one-year limit and would fail the
    // comparison that follows.
    if (isInfinite(*period) ||
        (DDS_Duration_compare(period, &oneSecond) >= 0 && DDS_Duration_compare(period, &oneYear) <= 0)) {
        return DDS_BOOLEAN_TRUE;
    }
    QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_WITH_RANGE_ss, "dns_tracker_polling_period",
                     "[1 second, 1 year] or DDS_DURATION_INFINITE");
    return DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DiscoveryConfigQosPolicy_is_consistent(const DC *self, PRESParticipant *participant, REDAWorker *worker,
                                                       const DDS_PropertyQosPolicy *properties) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // The context is a temporary that lives until the end of this statement, long enough for the
    // whole check.
    return toBoolean(consistent(*self, PublishModeContext{participant, worker, properties}));
}

}  // extern "C"
