// Handlers of the participant factory's logging and monitoring policies.
//
// The monitoring policy is a tree of records: while the leaves of a
// nested record are read, policy_offset is moved to the record (a
// NestedRecord guard) so that every entry names the field that was set.
// The element stack tells the handlers where they are: slot d holds the
// code of the open element at depth d (xml_qos_dispatch.cpp), and depth
// is that of the closing element's enclosing element.
#include <cstddef>
#include <cstdio>

#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_monitoring_policy.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"

// Module mask for the warnings and exceptions logged directly by the logging handlers below.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// Element codes (xml_qos_dispatch.cpp).
constexpr DDS_Long kDedicatedParticipantCode = 117;
// These numbers have to agree with the codes that the dispatcher puts on the element stack. After
// a renumbering there, the comparisons below would fail and leaves would fall through to handlers
// that do not know them.
constexpr DDS_Long kCollectorInitialPeersCode = 118;
constexpr DDS_Long kEventSettingsCode = 119;
constexpr DDS_Long kPeriodicSettingsCode = 120;
constexpr DDS_Long kLoggingSettingsCode = 121;
constexpr DDS_Long kMetricsCode = 123;
// The enabled selection alone has a code here: onMetrics takes a string in a selection with
// another code as belonging to the disabled one.
constexpr DDS_Long kEnabledMetricsSelectionCode = 124;
constexpr DDS_Long kLogsCode = 126;

// ---- Logging ----------------------------------------------------------------------------

// One name of a logger enumeration: the full name and the short one.
struct LogName {
    const char *full;
    // Unique within one table only: ALL is both a verbosity and a category. The lookup must
    // therefore use the table that belongs to the element.
    const char *shortName;
    DDS_Long value;
};

// The status levels lose STATUS_ as well in their short form: LOCAL and the full name are listed,
// STATUS_LOCAL is not.
constexpr LogName kVerbosities[] = {
    {"QOLV_CONFIG_LOG_VERBOSITY_SILENT", "SILENT", QOLV_CONFIG_LOG_VERBOSITY_SILENT},
    {"QOLV_CONFIG_LOG_VERBOSITY_ERROR", "ERROR", QOLV_CONFIG_LOG_VERBOSITY_ERROR},
    {"QOLV_CONFIG_LOG_VERBOSITY_WARNING", "WARNING", QOLV_CONFIG_LOG_VERBOSITY_WARNING},
    {"QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL", "LOCAL", QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL},
    {"QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE", "REMOTE", QOLV_CONFIG_LOG_VERBOSITY_STATUS_REMOTE},
    {"QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL", "ALL", QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL},
};

constexpr LogName kCategories[] = {
    {"QOLV_CONFIG_LOG_CATEGORY_PLATFORM", "PLATFORM", QOLV_CONFIG_LOG_CATEGORY_PLATFORM},
    {"QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION", "COMMUNICATION", QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION},
    {"QOLV_CONFIG_LOG_CATEGORY_DATABASE", "DATABASE", QOLV_CONFIG_LOG_CATEGORY_DATABASE},
    {"QOLV_CONFIG_LOG_CATEGORY_ENTITIES", "ENTITIES", QOLV_CONFIG_LOG_CATEGORY_ENTITIES},
    {"QOLV_CONFIG_LOG_CATEGORY_API", "API", QOLV_CONFIG_LOG_CATEGORY_API},
    {"QOLV_CONFIG_LOG_CATEGORY_DISCOVERY", "DISCOVERY", QOLV_CONFIG_LOG_CATEGORY_DISCOVERY},
    {"QOLV_CONFIG_LOG_CATEGORY_SECURITY", "SECURITY", QOLV_CONFIG_LOG_CATEGORY_SECURITY},
    {"QOLV_CONFIG_LOG_CATEGORY_USER", "USER", QOLV_CONFIG_LOG_CATEGORY_USER},
    {"QOLV_CONFIG_LOG_CATEGORY_ALL", "ALL", QOLV_CONFIG_LOG_CATEGORY_ALL},
};

constexpr LogName kPrintFormats[] = {
    {"QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT", "DEFAULT", QOLV_CONFIG_LOG_PRINT_FORMAT_DEFAULT},
    {"QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED", "TIMESTAMPED", QOLV_CONFIG_LOG_PRINT_FORMAT_TIMESTAMPED},
    {"QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE", "VERBOSE", QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE},
    {"QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED", "VERBOSE_TIMESTAMPED",
     QOLV_CONFIG_LOG_PRINT_FORMAT_VERBOSE_TIMESTAMPED},
    {"QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG", "DEBUG", QOLV_CONFIG_LOG_PRINT_FORMAT_DEBUG},
    {"QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL", "MINIMAL", QOLV_CONFIG_LOG_PRINT_FORMAT_MINIMAL},
    {"QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL", "MAXIMAL", QOLV_CONFIG_LOG_PRINT_FORMAT_MAXIMAL},
};

template <size_t N>
bool findLogName(const LogName (&names)[N], const char *text, DDS_Long &value) {
    // Either spelling is accepted, and value is written on a match only, so a caller must check
    // the result before using it.
    for (const LogName &name : names) {
        if (tagIs(text, name.full) || tagIs(text, name.shortName)) {
            value = name.value;
            return true;
        }
    }
    return false;
}

// An enumeration of the logging policy.  An unknown name keeps the field
// but still counts as given (documents carrying names of other releases
// keep loading); it is reported as a warning naming the element.
template <size_t N>
void storeLogEnum(DDS_XMLQos *self, size_t place, const LogName (&names)[N], const char *tag, const char *text,
                  ZUVXMLContext *context, const char *method) {
    // This zero is a placeholder and does not reach the policy: the field is assigned only after a
    // successful lookup.
    DDS_Long value = 0;
    // Null text is looked up as an empty name. No table lists one, so it ends in the warning like
    // an unknown name.
    if (findLogName(names, text != nullptr ? text : "", value)) {
        *policyField<DDS_Long>(self, place) = value;
    } else {
        // Leaves context->error alone, unlike the failures that end the parse.
        DDSLog_warn(SUBMODULE, method, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), tag);
    }
    // Reached after a warning too. The flag follows the result of recordEntry, so it is not set
    // when the entry could not be recorded.
    if (recordEntry(self, place, sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD)) self->logging_set = 1;
}

// ---- Monitoring -------------------------------------------------------------------------

using Distribution = DDS_MonitoringDistributionSettings;

// Lets callers look upwards with depth - 1 or depth - 2 without checking the range first. Outside
// the stack the answer is 0, which equals none of the codes compared in these handlers.
DDS_Long codeAt(const DDS_XMLQos *self, DDS_Long depth) {
    return depth >= 0 && depth <= DDS_XML_QOS_MAX_DEPTH ? self->element_stack[depth] : 0;
}

// Compares the tag alone and says nothing about where it stands; the caller has to check the
// enclosing record.
bool isThreadLeaf(const char *tag) {
    static constexpr const char *kLeaves[] = {"mask", "priority", "stack_size", "cpu_list", "cpu_rotation", "num_uses"};
    for (const char *name : kLeaves) {
        if (tagIs(tag, name)) return true;
    }
    return false;
}

// A thread leaf of the settings record whose element has code: the
// element of a CPU list (two levels below the record) or one of the
// thread's own leaves (one level below).
bool isThreadLeafOf(const DDS_XMLQos *self, DDS_Long code, const char *tag) {
    // Suppose the record is in slot 3, thread in slot 4 and cpu_list in slot 5. A CPU element then
    // closes at depth 5, and 5 - 2 = 3 finds the record. A leaf such as priority closes at depth
    // 4, and 4 - 1 = 3 finds it as well.
    if (tagIs(tag, "element")) return self->depth >= 4 && codeAt(self, self->depth - 2) == code;
    return self->depth >= 3 && codeAt(self, self->depth - 1) == code && isThreadLeaf(tag);
}

// A sec or nanosec of the record's duration.
bool isDurationHalfOf(const DDS_XMLQos *self, DDS_Long code, const char *tag) {
    // The half's parent is the period and its grandparent the record, hence depth - 1. The
    // period's own name is not compared, which works because a settings record has a single
    // duration place.
    return self->depth >= 3 && codeAt(self, self->depth - 1) == code && (tagIs(tag, "sec") || tagIs(tag, "nanosec"));
}

// The thread record at threadPlace of a settings record S, with the
// thread of a freshly initialised S as the default.
template <class S>
void threadOf(DDS_XMLQos *self, S *settings, size_t threadPlace, void (*initialize)(S *), void (*finalize)(S *),
              const char *tag, const char *text, ZUVXMLContext *context) {
    // A temporary record supplies the defaults. It must be initialised before its thread is passed
    // on, and finalised only after the thread handler has returned, because that handler is given
    // a pointer into it.
    S defaults;
    initialize(&defaults);
    // Adds to the offsets already in force. For event settings the guards stack up as
    // distribution_settings, then event_settings, then thread, so an entry made by the thread
    // handler names the right field of the whole policy.
    const NestedRecord thread(self, threadPlace);
    // The pointers go through char because threadPlace counts bytes; added to an S pointer it
    // would advance by whole records.
    DDS_XMLQos_onEndThreadSettingsElement(
        self, reinterpret_cast<DDS_ThreadSettings_t *>(reinterpret_cast<char *>(settings) + threadPlace),
        reinterpret_cast<const DDS_ThreadSettings_t *>(reinterpret_cast<const char *>(&defaults) + threadPlace), tag,
        text, context);
    finalize(&defaults);
}

// The leaves of a dedicated participant; policy_offset on the
// distribution settings.
bool onDedicatedParticipant(DDS_XMLQos *self, Distribution *settings, const char *tag, const char *text,
                            ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndMonitoringDedicatedParticipantSettingsElement";
    using D = DDS_MonitoringDedicatedParticipantSettings;
    // Two enclosing elements count: the participant for its own leaves, and the peer list for the
    // strings in it. Any other returns false before policy_offset is moved, so that the caller can
    // try the next record.
    const DDS_Long code = codeAt(self, self->depth);
    if (code != kDedicatedParticipantCode && code != kCollectorInitialPeersCode) return false;
    D *participant = &settings->dedicated_participant;
    const NestedRecord record(self, offsetof(Distribution, dedicated_participant));
    if (tagIs(tag, "enable")) {
        storeBoolean(self, offsetof(D, enable), text, context, METHOD);
    } else if (tagIs(tag, "domain_id")) {
        storeSigned(self, offsetof(D, domain_id), text, context, METHOD);
    } else if (tagIs(tag, "participant_qos_profile_name")) {
        storeString(self, offsetof(D, participant_qos_profile_name), text, 0,
                    "duplicate participant_qos_profile_name string", context, METHOD);
    } else if (tagIs(tag, "collector_initial_peers")) {
        // Closes after its elements, so the entry covers the complete list.
        recordEntry(self, offsetof(D, collector_initial_peers), sizeof(DDS_StringSeq), DDS_XML_QOS_COPY_STRING_SEQ);
    } else if (tagIs(tag, "element")) {
        DDS_StringSeq *peers = &participant->collector_initial_peers;
        // A list_state of 0 means that no peer has been read yet. The first one drops the
        // inherited peers by setting the maximum to zero; later ones must skip this or they would
        // erase those before them.
        if (self->list_state == 0) {
            if (!DDS_StringSeq_set_maximum(peers, 0)) {
                internalFailure(context, METHOD, "failed to set maximum to zero for collector initial peers sequence");
                // True means that the element was recognised, not that it succeeded. The failure
                // travels in the context; returning false would offer the element to the other
                // handlers.
                return true;
            }
            self->list_state = 1;
        }
        // Grows the list by one: after the reset the first peer gives length 1 and goes to index
        // 0, the second gives length 2 and goes to index 1.
        const DDS_Long length = DDS_StringSeq_get_length(peers) + 1;
        if (!DDS_StringSeq_ensure_length(peers, length, length)) {
            // The fixed text takes 46 characters and a 32-bit number at most 11, so 58 bytes
            // including the terminator fit; snprintf would cut a longer text.
            char message[64];
            snprintf(message, sizeof message, "failed to ensure length (%d) for string sequence", length);
            internalFailure(context, METHOD, message);
            return true;
        }
        if (DDS_String_replace(DDS_StringSeq_get_reference(peers, length - 1), text != nullptr ? text : "") ==
            nullptr) {
            internalFailure(context, METHOD, "failed to replace string");
        }
    } else {
        return false;
    }
    return true;
}

// The leaves of one of the three distribution settings records S (at
// place in the distribution settings, element code code).  Leaves are
// the record's own leaves; the duration at durationPlace.
struct SettingsLeaves {
    // May be null with a count of 0, as for the periodic settings, which have no unsigned leaf.
    const LeafPlace *unsignedLeaves;
    size_t unsignedCount;
    // This place and the two after it are offsets within the settings record, not within the
    // distribution settings; they become complete only under the guard for the record.
    size_t profileNamePlace;
    size_t threadPlace;
    size_t durationPlace;
};

// Looks at the deeper elements first, thread leaves and duration halves, and then at direct
// children. False means that the tag is not one of this record's, and the caller goes on to the
// next record type.
template <class S>
bool onDistributionRecord(DDS_XMLQos *self, Distribution *settings, size_t place, DDS_Long code,
                          const SettingsLeaves &leaves, void (*initialize)(S *), void (*finalize)(S *), const char *tag,
                          const char *text, ZUVXMLContext *context, const char *method) {
    S *record = reinterpret_cast<S *>(reinterpret_cast<char *>(settings) + place);
    // Set before it is known whether the tag belongs here. The destructor undoes it on each
    // return, so the next record tried starts from the distribution settings again and the offsets
    // do not add up.
    const NestedRecord nested(self, place);
    if (isThreadLeafOf(self, code, tag)) {
        threadOf(self, record, leaves.threadPlace, initialize, finalize, tag, text, context);
        return true;
    }
    if (isDurationHalfOf(self, code, tag)) {
        storeDurationHalf(self, leaves.durationPlace, tagIs(tag, "sec"), text, context, method);
        return true;
    }
    // Leaves nested deeper have been dealt with, so from here on the enclosing element must be the
    // record itself. Otherwise a concurrency_level of the logging settings would be stored in the
    // event settings, which are tried earlier.
    if (codeAt(self, self->depth) != code) return false;
    if (const LeafPlace *leaf = findLeaf(leaves.unsignedLeaves, leaves.unsignedCount, tag)) {
        storeUnsigned(self, leaf->place, text, context, method);
        return true;
    }
    if (tagIs(tag, "datawriter_qos_profile_name")) {
        storeString(self, leaves.profileNamePlace, text, 0, "duplicate datawriter_qos_profile_name string", context,
                    method);
        return true;
    }
    return false;
}

// The metric list of the telemetry data; policy_offset on the telemetry
// data.  True when the element was the list's own.
bool onMetrics(DDS_XMLQos *self, DDS_MonitoringTelemetryData *telemetry, const char *tag, const char *text,
               ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndMonitoringMetricSelectionSeqElement";
    const bool isElement = tagIs(tag, "element");
    // An element directly inside metrics is one complete metric.
    const bool metricElement = isElement && codeAt(self, self->depth) == kMetricsCode;
    // A string of a selection closes three levels below metrics: the slot at depth holds the
    // selection, the one before it the metric's element, and the one before that metrics.
    const bool selectionString = isElement && self->depth >= 4 && codeAt(self, self->depth - 2) == kMetricsCode;
    // The whole list is recorded once, after its last metric has closed.
    if (tagIs(tag, "metrics")) {
        recordEntry(self, offsetof(DDS_MonitoringTelemetryData, metrics), sizeof(DDS_MonitoringMetricSelectionSeq),
                    DDS_XML_QOS_COPY_METRIC_SELECTION_SEQ);
        return true;
    }
    // The strings were appended when their own elements closed, so the closing selection needs no
    // work but still counts as handled.
    if (tagIs(tag, "enabled_metrics_selection") || tagIs(tag, "disabled_metrics_selection")) return true;
    if (!metricElement && !selectionString && !tagIs(tag, "resource_selection")) return false;

    DDS_MonitoringMetricSelectionSeq *metrics = &telemetry->metrics;
    // The first part of the first metric discards the inherited list. Clearing item_state with it
    // ensures that a new metric is opened just below.
    if (self->list_state == 0) {
        if (!DDS_MonitoringMetricSelectionSeq_set_maximum(metrics, 0)) {
            internalFailure(context, METHOD, "failed to set maximum for metric selection sequence");
            return true;
        }
        self->list_state = 1;
        self->item_state = 0;
    }
    // A metric is appended when its first child closes, because the handler sees no start tag.
    // Suppose the first element holds a resource_selection and one enabled string: the first
    // raises the length to 1, the second finds item_state 1 and reuses that metric. The closing
    // element sets 0, so the next child makes the length 2. An element without children is
    // appended by its own closing tag.
    if (self->item_state == 0) {
        const DDS_Long length = DDS_MonitoringMetricSelectionSeq_get_length(metrics) + 1;
        if (!DDS_MonitoringMetricSelectionSeq_ensure_length(metrics, length, length)) {
            internalFailure(context, METHOD, "failed to ensure length for metric selection sequence");
            return true;
        }
        self->item_state = 1;
        // The new metric's selections have to be emptied once as well before the first string goes
        // in.
        self->inner_list_state = 0;
    }
    // Fetched after the list has grown, and again on each call, so the reference belongs to the
    // current storage.
    DDS_MonitoringMetricSelection *metric = DDS_MonitoringMetricSelectionSeq_get_reference(
        metrics, DDS_MonitoringMetricSelectionSeq_get_length(metrics) - 1);
    if (metricElement) {
        // The next element of the document starts a new metric.
        self->item_state = 0;
    } else if (selectionString) {
        // The first string of either selection empties both. One flag is enough that way, and a
        // disabled string that follows enabled ones does not wipe them out.
        if (self->inner_list_state == 0) {
            if (!DDS_StringSeq_set_maximum(&metric->enabled_metrics_selection, 0)) {
                internalFailure(context, METHOD, "failed to set maximum for enabled metrics selection sequence");
                return true;
            }
            if (!DDS_StringSeq_set_maximum(&metric->disabled_metrics_selection, 0)) {
                internalFailure(context, METHOD, "failed to set maximum for disabled metrics selection sequence");
                return true;
            }
            self->inner_list_state = 1;
        }
        // The slot at depth is the selection around the string, and its code picks the list.
        DDS_StringSeq *selection = codeAt(self, self->depth) == kEnabledMetricsSelectionCode
                                       ? &metric->enabled_metrics_selection
                                       : &metric->disabled_metrics_selection;
        const DDS_Long length = DDS_StringSeq_get_length(selection) + 1;
        if (!DDS_StringSeq_ensure_length(selection, length, length)) {
            internalFailure(context, METHOD, "failed to ensure length for string sequence");
            return true;
        }
        if (DDS_String_replace(DDS_StringSeq_get_reference(selection, length - 1), text != nullptr ? text : "") ==
            nullptr) {
            internalFailure(context, METHOD, "failed to replace string");
        }
    } else if (DDS_String_replace(&metric->resource_selection, text != nullptr ? text : "") == nullptr) {
        internalFailure(context, METHOD, "failed to replace string");
    }
    return true;
}

// The four forwarding levels of the logs record; policy_offset on the
// telemetry data.
bool onForwardingLevel(DDS_XMLQos *self, DDS_MonitoringTelemetryData *telemetry, const char *tag, const char *text,
                       ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndMonitoringLoggingForwardingSettingsElement";
    using L = DDS_MonitoringLoggingForwardingSettings;
    // The offsets are relative to the logs record, and the fields must be as wide as DDS_Long,
    // because that is how they are written and recorded below.
    static const struct {
        const char *name;
        size_t place;
        const char *failure;
    } kLevels[] = {
        {"middleware_forwarding_level", offsetof(L, middleware_forwarding_level),
         "invalid middleware_forwarding_level string"},
        {"security_event_forwarding_level", offsetof(L, security_event_forwarding_level),
         "invalid security_event_forwarding_level string"},
        {"service_forwarding_level", offsetof(L, service_forwarding_level), "invalid service_forwarding_level string"},
        {"user_forwarding_level", offsetof(L, user_forwarding_level), "invalid user_forwarding_level string"},
    };
    if (codeAt(self, self->depth) != kLogsCode) return false;
    for (const auto &level : kLevels) {
        if (!tagIs(tag, level.name)) continue;
        // Opened after the tag has matched, so that the entry's offset is counted from the logs
        // record inside the telemetry data.
        const NestedRecord logs(self, offsetof(DDS_MonitoringTelemetryData, logs));
        QOLV_Config_SyslogVerbosity value = QOLV_CONFIG_SYSLOG_VERBOSITY_SILENT;
        if (!QOLV_Config_SyslogVerbosity_from_string(&value, text)) {
            // In contrast to the logging enumerations, an unknown level is a failure. The return
            // comes before the store, so the field keeps its earlier value and no entry is made.
            internalFailure(context, METHOD, level.failure);
            return true;
        }
        *reinterpret_cast<DDS_Long *>(reinterpret_cast<char *>(&telemetry->logs) + level.place) = value;
        recordEntry(self, level.place, sizeof(DDS_Long), DDS_XML_QOS_COPY_FIELD);
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

void DDS_XMLQos_onEndLoggingElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndLoggingElement";
    using P = DDS_LoggingQosPolicy;
    if (tagIs(tag, "verbosity")) {
        storeLogEnum(self, offsetof(P, verbosity), kVerbosities, tag, text, context, METHOD);
    } else if (tagIs(tag, "category")) {
        storeLogEnum(self, offsetof(P, category), kCategories, tag, text, context, METHOD);
    } else if (tagIs(tag, "print_format")) {
        storeLogEnum(self, offsetof(P, print_format), kPrintFormats, tag, text, context, METHOD);
    } else if (tagIs(tag, "output_file") || tagIs(tag, "output_file_suffix")) {
        // An empty element keeps the inherited name.
        if (text == nullptr || text[0] == '\0') return;
        // Both file names share this branch, and the tag is compared again just to pick the field.
        const size_t place = tagIs(tag, "output_file") ? offsetof(P, output_file) : offsetof(P, output_file_suffix);
        char **field = policyField<char *>(self, place);
        // The policy owns the string in this field, so the old one is freed before the copy takes
        // its place.
        DDS_String_free(*field);
        if ((*field = DDS_String_dup(text)) == nullptr) {
            // The field is left empty: the parse fails rather than send
            // the log to standard output unnoticed.
            DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_OUT_OF_RESOURCES_s, tag);
            context->error = 1;
        }
        // Also runs after a failed copy; the error set in the context already decides the outcome.
        if (recordEntry(self, place, sizeof(char *), DDS_XML_QOS_COPY_STRING)) self->logging_set = 1;
    } else if (tagIs(tag, "max_bytes_per_file")) {
        // The logging flag is raised only if the number was stored, so a refused value does not
        // count as a logging setting.
        if (storeSigned(self, offsetof(P, max_bytes_per_file), text, context, METHOD)) self->logging_set = 1;
    } else if (tagIs(tag, "max_files")) {
        if (storeSigned(self, offsetof(P, max_files), text, context, METHOD)) self->logging_set = 1;
    }
}

// Expects policy_offset to be on the distribution settings already, and settings to point at the
// same record: the helpers add only their own offsets. The records are tried one after another,
// and true stops the caller from looking further.
DDS_Boolean DDS_XMLQos_onEndMonitoringDistributionSettingsElement(DDS_XMLQos *self, Distribution *settings,
                                                                  const char *tag, const char *text,
                                                                  ZUVXMLContext *context) {
    if (onDedicatedParticipant(self, settings, tag, text, context)) return DDS_BOOLEAN_TRUE;

    using E = DDS_MonitoringEventDistributionSettings;
    // The count given in the call below, 1, is written by hand and has to follow the length of
    // this table.
    static constexpr LeafPlace kEventLeaves[] = {{"concurrency_level", offsetof(E, concurrency_level)}};
    if (onDistributionRecord<E>(self, settings, offsetof(Distribution, event_settings), kEventSettingsCode,
                                {kEventLeaves, 1, offsetof(E, datawriter_qos_profile_name), offsetof(E, thread),
                                 offsetof(E, publication_period)},
                                DDS_MonitoringEventDistributionSettings_initialize,
                                DDS_MonitoringEventDistributionSettings_finalize, tag, text, context,
                                "DDS_XMLQos_onEndMonitoringEventDistributionSettingsElement")) {
        return DDS_BOOLEAN_TRUE;
    }
    using PS = DDS_MonitoringPeriodicDistributionSettings;
    // Null and 0 stand for an empty leaf table, and polling_period takes the place that
    // publication_period has in the other two records.
    if (onDistributionRecord<PS>(
            self, settings, offsetof(Distribution, periodic_settings), kPeriodicSettingsCode,
            {nullptr, 0, offsetof(PS, datawriter_qos_profile_name), offsetof(PS, thread), offsetof(PS, polling_period)},
            DDS_MonitoringPeriodicDistributionSettings_initialize, DDS_MonitoringPeriodicDistributionSettings_finalize,
            tag, text, context, "DDS_XMLQos_onEndMonitoringPeriodicDistributionSettingsElement")) {
        return DDS_BOOLEAN_TRUE;
    }
    using LS = DDS_MonitoringLoggingDistributionSettings;
    // Passed with a count of 2; a leaf added here stays unknown until that number is raised too.
    static constexpr LeafPlace kLoggingLeaves[] = {{"concurrency_level", offsetof(LS, concurrency_level)},
                                                   {"max_historical_logs", offsetof(LS, max_historical_logs)}};
    if (onDistributionRecord<LS>(self, settings, offsetof(Distribution, logging_settings), kLoggingSettingsCode,
                                 {kLoggingLeaves, 2, offsetof(LS, datawriter_qos_profile_name), offsetof(LS, thread),
                                  offsetof(LS, publication_period)},
                                 DDS_MonitoringLoggingDistributionSettings_initialize,
                                 DDS_MonitoringLoggingDistributionSettings_finalize, tag, text, context,
                                 "DDS_XMLQos_onEndMonitoringLoggingDistributionSettingsElement")) {
        return DDS_BOOLEAN_TRUE;
    }
    // Belongs to the distribution settings themselves, so no further guard is needed.
    if (tagIs(tag, "publisher_qos_profile_name")) {
        storeString(self, offsetof(Distribution, publisher_qos_profile_name), text, 0,
                    "duplicate publisher_qos_profile_name string", context,
                    "DDS_XMLQos_onEndMonitoringDistributionSettingsElement");
        return DDS_BOOLEAN_TRUE;
    }
    return DDS_BOOLEAN_FALSE;
}

// Goes from the nested records to the policy's own leaves. Elements at depth 2 or more are offered
// first to the distribution settings, then to the metrics and the forwarding levels; what nobody
// claims comes to the tests at the end.
void DDS_XMLQos_onEndMonitoringElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndMonitoringElement";
    using P = DDS_MonitoringQosPolicy;
    auto *policy = policyField<P>(self, 0);
    // Separates leaves of the same name: the enable of the dedicated participant closes at a
    // greater depth and is taken inside this block, while the policy's own is tested below.
    if (self->depth >= 2) {
        {
            // The inner braces end this guard before the telemetry guard is made. Without them the
            // telemetry entries would carry both offsets added together.
            const NestedRecord distribution(self, offsetof(P, distribution_settings));
            if (DDS_XMLQos_onEndMonitoringDistributionSettingsElement(self, &policy->distribution_settings, tag, text,
                                                                      context)) {
                return;
            }
        }
        const NestedRecord telemetry(self, offsetof(P, telemetry_data));
        if (onMetrics(self, &policy->telemetry_data, tag, text, context)) return;
        if (onForwardingLevel(self, &policy->telemetry_data, tag, text, context)) return;
    }
    if (tagIs(tag, "enable")) {
        // A refused boolean returns here, so it does not mark monitoring as configured.
        if (!storeBoolean(self, offsetof(P, enable), text, context, METHOD)) return;
    } else if (tagIs(tag, "application_name")) {
        // The name counts as a monitoring setting: a document giving only
        // the name would otherwise have it dropped by the factory.
        if (storeString(self, offsetof(P, application_name), text, 0, "duplicate application_name string", context,
                        METHOD)) {
            self->monitoring_set = 1;
        }
        // Needed because the flag depends on the store: falling through would set it even after a
        // failed copy.
        return;
    }
    // Nested leaves return earlier and do not set the flag themselves. The closing tag of a
    // container such as event_settings matches no branch and ends up here, which marks monitoring
    // as set.
    self->monitoring_set = 1;
}

}  // extern "C"
