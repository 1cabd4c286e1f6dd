// The monitoring policy and its nested settings: defaults, release, copy,
// equality, consistency and the XML save.
#include "dds_c/dds_c_monitoring_policy.h"

#include "dds_c/dds_c_sequence_util.h"
#include "infrastructure/sequence_impl.h"
#include "qos/policy_convention.h"

// The submodule under which this file's messages are logged.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// Upper end of the accepted concurrency range. The message in concurrencyInRange spells out the
// range as text, so the two must be changed together.
constexpr DDS_UnsignedLong kMaxConcurrency = 100;
// The largest value of a signed 32-bit integer, which is why the consistency check can cast it to
// int for its message without loss.
constexpr DDS_UnsignedLong kMaxHistoricalLogs = 2147483647u;

// The initializer macros can only initialize an object, not be assigned to an existing one. These
// constants hold their values once, so that the initialize functions can assign them by plain
// struct copy.
const DDS_MonitoringDedicatedParticipantSettings kDedicatedDefault =
    DDS_MonitoringDedicatedParticipantSettings_INITIALIZER;
const DDS_MonitoringEventDistributionSettings kEventDistributionDefault =
    DDS_MonitoringEventDistributionSettings_INITIALIZER;
const DDS_MonitoringPeriodicDistributionSettings kPeriodicDefault =
    DDS_MonitoringPeriodicDistributionSettings_INITIALIZER;
const DDS_MonitoringLoggingDistributionSettings kLoggingDefault = DDS_MonitoringLoggingDistributionSettings_INITIALIZER;
const DDS_MonitoringLoggingForwardingSettings kForwardingDefault = DDS_MonitoringLoggingForwardingSettings_INITIALIZER;
// The values go by position: the resource selection, then the enabled and the disabled metrics.
// The null resource selection is a starting state only, since the policy's consistency check
// refuses it.
const DDS_MonitoringMetricSelection kSelectionDefault = {nullptr, DDS_SEQUENCE_INITIALIZER, DDS_SEQUENCE_INITIALIZER};

// Returns true for a bad argument, so callers leave on true. The method name is passed in because
// the message should carry the public function and not this helper.
bool badSelf(const void *self, const char *method) {
    if (self == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "self");
        return true;
    }
    return false;
}

// Logs one name even if both pointers are null, and then it is "self".
bool badArgs(const void *self, const void *from, const char *method) {
    if (self == nullptr || from == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                                 self == nullptr ? "self" : "from");
        return true;
    }
    return false;
}

// Only logs; the caller still has to return its own failure value. The nested copies each call it,
// so one failure can appear once per level, the innermost member first.
void copyFailed(const char *member, const char *method) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", member);
}

// Takes the address of the pointer so that it can also clear it, which keeps a released struct
// from holding a stale string.
void freeString(char **s) {
    DDS_String_free(*s);
    *s = nullptr;
}

// Strings: a copy fails only when the source is set and the heap is out.
bool copyString(char **dst, const char *src) { return copyIntoOwned(dst, src); }

// The writer settings (event, periodic, logging) share a thread and a
// data-writer profile name: released and copied the same way.
template <class T>
void finalizeWriterSettings(T *self) {
    // A null pointer is ignored without a message here, while the initialize functions log it.
    if (self == nullptr) return;
    freeString(&self->datawriter_qos_profile_name);
    DDS_ThreadSettings_t_finalize(&self->thread);
}

// Both pointers must already have been checked, as the public copies do with badArgs. The method
// name is passed on so that a failure is logged under the public function that was called.
template <class T>
T *copyWriterSettings(T *self, const T *from, const char *method) {
    // The thread is copied before the profile name, so a failure of the name leaves the new thread
    // settings in place. The caller's plain members have also been overwritten by then.
    if (DDS_ThreadSettings_t_copy(&self->thread, &from->thread) == nullptr) {
        copyFailed("thread", method);
        return nullptr;
    }
    if (!copyString(&self->datawriter_qos_profile_name, from->datawriter_qos_profile_name)) {
        copyFailed("datawriter_qos_profile_name", method);
        return nullptr;
    }
    return self;
}

// Compares the two fields as they stand, without normalizing. One second and 0 nanoseconds is
// therefore unequal to 0 seconds and 1000000000 nanoseconds, although both last equally long.
bool durEqWords(const DDS_Duration_t &a, const DDS_Duration_t &b) { return a.sec == b.sec && a.nanosec == b.nanosec; }

// The comparisons from here to policyEq take references and expect valid objects; the public
// equals functions put a null check in front. The same functions also decide whether a save writes
// its element, so a member added to a struct must be added to its comparison as well.
bool dedicatedEq(const DDS_MonitoringDedicatedParticipantSettings &a,
                 const DDS_MonitoringDedicatedParticipantSettings &b) {
    return a.enable == b.enable && a.domain_id == b.domain_id &&
           stringEq(a.participant_qos_profile_name, b.participant_qos_profile_name) &&
           stringSeqEq(a.collector_initial_peers, b.collector_initial_peers);
}
bool eventDistributionEq(const DDS_MonitoringEventDistributionSettings &a,
                         const DDS_MonitoringEventDistributionSettings &b) {
    return a.concurrency_level == b.concurrency_level &&
           stringEq(a.datawriter_qos_profile_name, b.datawriter_qos_profile_name) && threadEq(a.thread, b.thread) &&
           durEqWords(a.publication_period, b.publication_period);
}
// The periodic settings have no concurrency level, so only the profile name, the thread and the
// period count.
bool periodicEq(const DDS_MonitoringPeriodicDistributionSettings &a,
                const DDS_MonitoringPeriodicDistributionSettings &b) {
    return stringEq(a.datawriter_qos_profile_name, b.datawriter_qos_profile_name) && threadEq(a.thread, b.thread) &&
           durEqWords(a.polling_period, b.polling_period);
}
bool loggingDistributionEq(const DDS_MonitoringLoggingDistributionSettings &a,
                           const DDS_MonitoringLoggingDistributionSettings &b) {
    return a.concurrency_level == b.concurrency_level && a.max_historical_logs == b.max_historical_logs &&
           stringEq(a.datawriter_qos_profile_name, b.datawriter_qos_profile_name) && threadEq(a.thread, b.thread) &&
           durEqWords(a.publication_period, b.publication_period);
}
// Works by calling the comparisons of the nested settings, so a difference deep inside one of them
// makes the whole distribution unequal.
bool distributionEq(const DDS_MonitoringDistributionSettings &a, const DDS_MonitoringDistributionSettings &b) {
    return dedicatedEq(a.dedicated_participant, b.dedicated_participant) &&
           stringEq(a.publisher_qos_profile_name, b.publisher_qos_profile_name) &&
           eventDistributionEq(a.event_settings, b.event_settings) &&
           periodicEq(a.periodic_settings, b.periodic_settings) &&
           loggingDistributionEq(a.logging_settings, b.logging_settings);
}
bool forwardingEq(const DDS_MonitoringLoggingForwardingSettings &a, const DDS_MonitoringLoggingForwardingSettings &b) {
    return a.middleware_forwarding_level == b.middleware_forwarding_level &&
           a.security_event_forwarding_level == b.security_event_forwarding_level &&
           a.service_forwarding_level == b.service_forwarding_level &&
           a.user_forwarding_level == b.user_forwarding_level;
}
bool selectionEq(const DDS_MonitoringMetricSelection &a, const DDS_MonitoringMetricSelection &b) {
    return stringEq(a.resource_selection, b.resource_selection) &&
           stringSeqEq(a.enabled_metrics_selection, b.enabled_metrics_selection) &&
           stringSeqEq(a.disabled_metrics_selection, b.disabled_metrics_selection);
}
// The metric lists are compared through the generated sequence function, which takes selectionEq
// from the traits below. The logs are compared by their four levels.
bool telemetryEq(const DDS_MonitoringTelemetryData &a, const DDS_MonitoringTelemetryData &b) {
    return DDS_MonitoringMetricSelectionSeq_equals(&a.metrics, &b.metrics) && forwardingEq(a.logs, b.logs);
}
// The top of the chain of comparisons. The cheap members come first, so a differing enable flag
// ends it before any string or list is read.
bool policyEq(const DDS_MonitoringQosPolicy &a, const DDS_MonitoringQosPolicy &b) {
    return a.enable == b.enable && stringEq(a.application_name, b.application_name) &&
           distributionEq(a.distribution_settings, b.distribution_settings) &&
           telemetryEq(a.telemetry_data, b.telemetry_data);
}

// Element operations of the metric-selection sequence.
struct MetricSelectionTraits {
    using Element = DDS_MonitoringMetricSelection;
    static constexpr qolv::seq::Kind kind = qolv::seq::Kind::Struct;
    static constexpr const char *typeName = "DDS_MonitoringMetricSelection";
    static constexpr const char *prepareText = "initialize";
    // The allocation parameters are ignored: a new element starts from kSelectionDefault however
    // the sequence was asked to allocate it.
    static bool prepare(Element *e, const DDS_TypeAllocationParams_t &) {
        return DDS_MonitoringMetricSelection_initialize(e) != 0;
    }
    // The public copy reports failure as a false boolean, which is passed on so that the sequence
    // can see that an element was not copied.
    static bool copy(Element *dst, const Element *src) { return DDS_MonitoringMetricSelection_copy(dst, src) != 0; }
    // The deallocation parameters are ignored too, so the string and both lists of a selection are
    // released in each case.
    static void release(Element *e, const DDS_TypeDeallocationParams_t &) { DDS_MonitoringMetricSelection_finalize(e); }
    static bool equals(const Element *a, const Element *b) { return selectionEq(*a, *b); }
};

// The rule of a concurrency level, with its detail message.
bool concurrencyInRange(DDS_UnsignedLong level, const char *method) {
    // Both ends are included: 1 and 100 pass, while 0 and 101 are logged and refused.
    if (level >= 1 && level <= kMaxConcurrency) {
        return true;
    }
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                             "concurrency_level %u must be within [1,100]", level);
    return false;
}

// The result is false whatever the member, so that a check can log and return in one expression.
// It names the enclosing member after the nested check has logged the detail.
bool memberInconsistent(const char *member, const char *method) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "%s", member);
    return false;
}

// ---- Saving ----------------------------------------------------------------------

// Syslog levels by name; any other value has none and cannot be saved.
const EnumName kSyslogLevels[] = {{0, "SILENT", nullptr},   {1, "EMERGENCY", nullptr},       {3, "ALERT", nullptr},
                                  {7, "CRITICAL", nullptr}, {15, "ERROR", nullptr},          {31, "WARNING", nullptr},
                                  {63, "NOTICE", nullptr},  {127, "INFORMATIONAL", nullptr}, {255, "DEBUG", nullptr}};

// Turns a comparison of references into one of pointers, the form SaveElement takes. T must be
// named at the call, since it can't be deduced from eq. The lambda dereferences both pointers
// without a test, so neither may be null when it runs.
template <class T, class Eq>
auto byRef(Eq eq) {
    return [eq](const T *a, const T *b) { return eq(*a, *b); };
}

// baseOf yields the address of the base's member, or null without a base. For a string member that
// is a pointer to the string pointer, which is unpacked here, so that no base and a base with a
// null string look the same.
const char *baseString(const char *const *base) { return base != nullptr ? *base : nullptr; }

void saveDedicated(const DDS_MonitoringDedicatedParticipantSettings &self,
                   const DDS_MonitoringDedicatedParticipantSettings *base, ZUVXMLSaveContext *ctx) {
    using D = DDS_MonitoringDedicatedParticipantSettings;
    // The pattern of the save functions here: the element is given the settings, their base and
    // their comparison, and the members are written only if it tests true. It stays in scope until
    // the function ends, so the members are written during its lifetime.
    SaveElement elem("dedicated_participant", &self, base, ctx, byRef<D>(dedicatedEq));
    if (!elem) return;
    // Each member is passed with its counterpart in the base, or null without a base, which leaves
    // the decision on that single member to the helper.
    DDS_XMLHelper_save_bool("enable", self.enable, baseOf(base, &D::enable), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_long("domain_id", self.domain_id, baseOf(base, &D::domain_id), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_string("participant_qos_profile_name", self.participant_qos_profile_name,
                              baseString(baseOf(base, &D::participant_qos_profile_name)), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_string_seq("collector_initial_peers", &self.collector_initial_peers,
                                  baseOf(base, &D::collector_initial_peers), DDS_BOOLEAN_FALSE, ctx);
}

// The profile name and thread every writer's settings carry.
template <class T>
void saveWriterProfileAndThread(const T &self, const T *base, DDS_Boolean printPrivate, ZUVXMLSaveContext *ctx) {
    // T is deduced from the settings passed in, so the member pointers below refer to the right
    // struct for event, periodic and logging settings alike.
    DDS_XMLHelper_save_string("datawriter_qos_profile_name", self.datawriter_qos_profile_name,
                              baseString(baseOf(base, &T::datawriter_qos_profile_name)), DDS_BOOLEAN_FALSE, ctx);
    // The thread is the one part that needs the print-private flag, which the saves above it
    // merely pass down.
    DDS_ThreadSettings_save("thread", &self.thread, baseOf(base, &T::thread), printPrivate, ctx);
}

void saveEvent(const DDS_MonitoringEventDistributionSettings &self, const DDS_MonitoringEventDistributionSettings *base,
               DDS_Boolean printPrivate, ZUVXMLSaveContext *ctx) {
    using E = DDS_MonitoringEventDistributionSettings;
    // Event settings that equal the base's are decided here as a whole, before any of their
    // members is considered.
    SaveElement elem("event_settings", &self, base, ctx, byRef<E>(eventDistributionEq));
    if (!elem) return;
    DDS_XMLHelper_save_unsigned_long("concurrency_level", self.concurrency_level, baseOf(base, &E::concurrency_level),
                                     ctx);
    // The shared members are written between the concurrency level and the period. The order of
    // these calls is the order in the XML, so moving one changes the output.
    saveWriterProfileAndThread(self, base, printPrivate, ctx);
    DDS_Duration_save("publication_period", &self.publication_period, baseOf(base, &E::publication_period),
                      DDS_BOOLEAN_FALSE, ctx);
}

void savePeriodic(const DDS_MonitoringPeriodicDistributionSettings &self,
                  const DDS_MonitoringPeriodicDistributionSettings *base, DDS_Boolean printPrivate,
                  ZUVXMLSaveContext *ctx) {
    using P = DDS_MonitoringPeriodicDistributionSettings;
    // Same pattern as the event settings, but with a polling period and no concurrency level.
    SaveElement elem("periodic_settings", &self, base, ctx, byRef<P>(periodicEq));
    if (!elem) return;
    saveWriterProfileAndThread(self, base, printPrivate, ctx);
    DDS_Duration_save("polling_period", &self.polling_period, baseOf(base, &P::polling_period), DDS_BOOLEAN_FALSE, ctx);
}

void saveLogging(const DDS_MonitoringLoggingDistributionSettings &self,
                 const DDS_MonitoringLoggingDistributionSettings *base, DDS_Boolean printPrivate,
                 ZUVXMLSaveContext *ctx) {
    using L = DDS_MonitoringLoggingDistributionSettings;
    // Same pattern again, with the limit on historical logs between the concurrency level and the
    // shared members.
    SaveElement elem("logging_settings", &self, base, ctx, byRef<L>(loggingDistributionEq));
    if (!elem) return;
    DDS_XMLHelper_save_unsigned_long("concurrency_level", self.concurrency_level, baseOf(base, &L::concurrency_level),
                                     ctx);
    DDS_XMLHelper_save_unsigned_long("max_historical_logs", self.max_historical_logs,
                                     baseOf(base, &L::max_historical_logs), ctx);
    saveWriterProfileAndThread(self, base, printPrivate, ctx);
    DDS_Duration_save("publication_period", &self.publication_period, baseOf(base, &L::publication_period),
                      DDS_BOOLEAN_FALSE, ctx);
}

void saveDistribution(const DDS_MonitoringDistributionSettings &self, const DDS_MonitoringDistributionSettings *base,
                      DDS_Boolean printPrivate, ZUVXMLSaveContext *ctx) {
    using S = DDS_MonitoringDistributionSettings;
    // This element encloses the four nested ones. If it tests false, none of the nested saves is
    // reached.
    SaveElement elem("distribution_settings", &self, base, ctx, byRef<S>(distributionEq));
    if (!elem) return;
    // Each nested save gets the matching part of the base, so it can decide for itself. With just
    // the polling period changed, the comparisons of the dedicated participant, event and logging
    // settings still find them equal. The dedicated participant takes no print-private flag
    // because it has no thread.
    saveDedicated(self.dedicated_participant, baseOf(base, &S::dedicated_participant), ctx);
    DDS_XMLHelper_save_string("publisher_qos_profile_name", self.publisher_qos_profile_name,
                              baseString(baseOf(base, &S::publisher_qos_profile_name)), DDS_BOOLEAN_FALSE, ctx);
    saveEvent(self.event_settings, baseOf(base, &S::event_settings), printPrivate, ctx);
    savePeriodic(self.periodic_settings, baseOf(base, &S::periodic_settings), printPrivate, ctx);
    saveLogging(self.logging_settings, baseOf(base, &S::logging_settings), printPrivate, ctx);
}

// Every selection in full: a list that differs is written whole.
void saveMetrics(const DDS_MonitoringMetricSelectionSeq &metrics, ZUVXMLSaveContext *ctx) {
    // Opened without a base, as the caller has already found that the lists differ.
    SaveElement list("metrics", ctx);
    const DDS_Long n = DDS_MonitoringMetricSelectionSeq_get_length(&metrics);
    // The list is tested on each pass as well as the index, so no further selection is started
    // once it no longer tests true.
    for (DDS_Long i = 0; i < n && list; ++i) {
        const DDS_MonitoringMetricSelection *s = DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, i);
        SaveElement element("element", ctx);
        // A null base is passed for each member, even when the policy has one: selections are not
        // matched one by one with those of the base, so none of their members may be left out as
        // unchanged.
        DDS_XMLHelper_save_string("resource_selection", s->resource_selection, nullptr, DDS_BOOLEAN_FALSE, ctx);
        DDS_XMLHelper_save_string_seq("enabled_metrics_selection", &s->enabled_metrics_selection, nullptr,
                                      DDS_BOOLEAN_FALSE, ctx);
        DDS_XMLHelper_save_string_seq("disabled_metrics_selection", &s->disabled_metrics_selection, nullptr,
                                      DDS_BOOLEAN_FALSE, ctx);
    }
}

// The four levels by name; the first level without a name fails the save.
void saveForwarding(const DDS_MonitoringLoggingForwardingSettings &self,
                    const DDS_MonitoringLoggingForwardingSettings *base, ZUVXMLSaveContext *ctx) {
    using F = DDS_MonitoringLoggingForwardingSettings;
    // The public-style name to be reported by saveEnum, since __func__ would give the name of this
    // helper.
    static const char *const METHOD = "DDS_MonitoringLoggingForwardingSettings_save";
    // Pairs the XML name with a pointer to the member, so that one loop can read the same level
    // from the settings and from the base.
    struct Level {
        const char *name;
        DDS_Long F::*member;
    };
    static const Level kLevels[] = {{"middleware_forwarding_level", &F::middleware_forwarding_level},
                                    {"security_event_forwarding_level", &F::security_event_forwarding_level},
                                    {"service_forwarding_level", &F::service_forwarding_level},
                                    {"user_forwarding_level", &F::user_forwarding_level}};
    // Opened without a comparison: DDS_MonitoringTelemetryData_save calls this only when there is
    // no base or the levels differ.
    SaveElement logs("logs", ctx);
    for (const Level &level : kLevels) {
        // The dot binds tighter than the member-pointer operator, so this reads the member of self
        // that level.member points to. A level of 15 is written as "ERROR"; 16 has no row in the
        // table, so the save stops and the levels after it are not written.
        if (!saveEnum(logs, level.name, kSyslogLevels, self.*level.member, baseOf(base, level.member), METHOD)) {
            return;
        }
    }
}

}  // namespace

// Generates the sequence functions on top of the traits, so copying, releasing and comparing a
// metric list lead back to the functions of a single selection.
DDS_SEQUENCE_DEFINE(DDS_MonitoringMetricSelectionSeq, MetricSelectionTraits)
DDS_SEQUENCE_DEFINE_EQUALS(DDS_MonitoringMetricSelectionSeq)

extern "C" {

// The default policy as a constant. DDS_MonitoringQosPolicy_initialize does not assign it but
// builds its state from the nested initializers, so a changed default has to be considered in both
// places.
const DDS_MonitoringQosPolicy DDS_MONITORING_QOS_POLICY_DEFAULT = DDS_MonitoringQosPolicy_INITIALIZER;

// ---- Dedicated participant ---------------------------------------------------

void DDS_MonitoringDedicatedParticipantSettings_initialize(DDS_MonitoringDedicatedParticipantSettings *self) {
    // A plain assignment that releases nothing. The settings must be raw or already finalized, or
    // their former profile name and peers are lost.
    if (!badSelf(self, __func__)) *self = kDedicatedDefault;
}

void DDS_MonitoringDedicatedParticipantSettings_finalize(DDS_MonitoringDedicatedParticipantSettings *self) {
    if (self == nullptr) return;
    // The string is cleared as well as freed, so the settings don't keep its address.
    freeString(&self->participant_qos_profile_name);
    DDS_StringSeq_finalize(&self->collector_initial_peers);
}

DDS_MonitoringDedicatedParticipantSettings *DDS_MonitoringDedicatedParticipantSettings_copy(
    DDS_MonitoringDedicatedParticipantSettings *self, const DDS_MonitoringDedicatedParticipantSettings *from) {
    // Past this check both pointers are valid, which the helpers below rely on. The function's own
    // name goes into the message.
    if (badArgs(self, from, __func__)) return nullptr;
    // The members that can't fail go first. If the name or the peers fail later, null is returned
    // and the settings are a mix of old and new values.
    self->enable = from->enable;
    self->domain_id = from->domain_id;
    if (!copyString(&self->participant_qos_profile_name, from->participant_qos_profile_name)) {
        copyFailed("participant_qos_profile_name", __func__);
        return nullptr;
    }
    // The list is copied into the target's own sequence, so the two settings can be changed and
    // finalized independently.
    if (DDS_StringSeq_copy(&self->collector_initial_peers, &from->collector_initial_peers) == nullptr) {
        copyFailed("collector_initial_peers", __func__);
        return nullptr;
    }
    return self;
}

DDS_Boolean DDS_MonitoringDedicatedParticipantSettings_equals(const DDS_MonitoringDedicatedParticipantSettings *l,
                                                              const DDS_MonitoringDedicatedParticipantSettings *r) {
    // The helper deals with null pointers before dedicatedEq, which takes references, is called.
    return nullSafeEquals(l, r, dedicatedEq);
}

// ---- Event, periodic and logging settings ---------------------------------------

void DDS_MonitoringEventDistributionSettings_initialize(DDS_MonitoringEventDistributionSettings *self) {
    // As with the other initializers, earlier contents are overwritten and not released.
    if (!badSelf(self, __func__)) *self = kEventDistributionDefault;
}

void DDS_MonitoringEventDistributionSettings_finalize(DDS_MonitoringEventDistributionSettings *self) {
    // The thread and the profile name are what these settings own; the concurrency level and the
    // period need no release.
    finalizeWriterSettings(self);
}

DDS_MonitoringEventDistributionSettings *DDS_MonitoringEventDistributionSettings_copy(
    DDS_MonitoringEventDistributionSettings *self, const DDS_MonitoringEventDistributionSettings *from) {
    if (badArgs(self, from, __func__)) return nullptr;
    // Only what the event settings have beyond the shared members is copied here. The shared part
    // can fail, so it comes last and its result is returned directly.
    self->concurrency_level = from->concurrency_level;
    self->publication_period = from->publication_period;
    return copyWriterSettings(self, from, __func__);
}

DDS_Boolean DDS_MonitoringEventDistributionSettings_equals(const DDS_MonitoringEventDistributionSettings *l,
                                                           const DDS_MonitoringEventDistributionSettings *r) {
    return nullSafeEquals(l, r, eventDistributionEq);
}

void DDS_MonitoringPeriodicDistributionSettings_initialize(DDS_MonitoringPeriodicDistributionSettings *self) {
    if (!badSelf(self, __func__)) *self = kPeriodicDefault;
}

void DDS_MonitoringPeriodicDistributionSettings_finalize(DDS_MonitoringPeriodicDistributionSettings *self) {
    // Goes through the same template as the event settings, so a change to what writer settings
    // own is made in one place.
    finalizeWriterSettings(self);
}

DDS_MonitoringPeriodicDistributionSettings *DDS_MonitoringPeriodicDistributionSettings_copy(
    DDS_MonitoringPeriodicDistributionSettings *self, const DDS_MonitoringPeriodicDistributionSettings *from) {
    if (badArgs(self, from, __func__)) return nullptr;
    // The polling period is the one member outside the shared part, and it stays changed even if
    // the shared copy fails.
    self->polling_period = from->polling_period;
    return copyWriterSettings(self, from, __func__);
}

DDS_Boolean DDS_MonitoringPeriodicDistributionSettings_equals(const DDS_MonitoringPeriodicDistributionSettings *l,
                                                              const DDS_MonitoringPeriodicDistributionSettings *r) {
    return nullSafeEquals(l, r, periodicEq);
}

void DDS_MonitoringLoggingDistributionSettings_initialize(DDS_MonitoringLoggingDistributionSettings *self) {
    // A null pointer is logged and nothing is assigned.
    if (!badSelf(self, __func__)) *self = kLoggingDefault;
}

void DDS_MonitoringLoggingDistributionSettings_finalize(DDS_MonitoringLoggingDistributionSettings *self) {
    finalizeWriterSettings(self);
}

DDS_MonitoringLoggingDistributionSettings *DDS_MonitoringLoggingDistributionSettings_copy(
    DDS_MonitoringLoggingDistributionSettings *self, const DDS_MonitoringLoggingDistributionSettings *from) {
    if (badArgs(self, from, __func__)) return nullptr;
    // These three are plain values. They are taken over without a range check, which is left to
    // the consistency function of the distribution settings.
    self->concurrency_level = from->concurrency_level;
    self->max_historical_logs = from->max_historical_logs;
    self->publication_period = from->publication_period;
    return copyWriterSettings(self, from, __func__);
}

DDS_Boolean DDS_MonitoringLoggingDistributionSettings_equals(const DDS_MonitoringLoggingDistributionSettings *l,
                                                             const DDS_MonitoringLoggingDistributionSettings *r) {
    return nullSafeEquals(l, r, loggingDistributionEq);
}

// ---- Distribution settings -----------------------------------------------------

void DDS_MonitoringDistributionSettings_initialize(DDS_MonitoringDistributionSettings *self) {
    if (badSelf(self, __func__)) return;
    // Each part is assigned the same constant that its own initialize function uses, so settings
    // prepared alone and as part of the distribution begin alike.
    self->dedicated_participant = kDedicatedDefault;
    self->publisher_qos_profile_name = nullptr;
    self->event_settings = kEventDistributionDefault;
    self->periodic_settings = kPeriodicDefault;
    self->logging_settings = kLoggingDefault;
}

void DDS_MonitoringDistributionSettings_finalize(DDS_MonitoringDistributionSettings *self) {
    // Tested here because the addresses of the members below would not be null for a null self,
    // and the null checks of the nested functions would not catch it.
    if (self == nullptr) return;
    DDS_MonitoringDedicatedParticipantSettings_finalize(&self->dedicated_participant);
    freeString(&self->publisher_qos_profile_name);
    DDS_MonitoringEventDistributionSettings_finalize(&self->event_settings);
    DDS_MonitoringPeriodicDistributionSettings_finalize(&self->periodic_settings);
    DDS_MonitoringLoggingDistributionSettings_finalize(&self->logging_settings);
}

DDS_MonitoringDistributionSettings *DDS_MonitoringDistributionSettings_copy(
    DDS_MonitoringDistributionSettings *self, const DDS_MonitoringDistributionSettings *from) {
    if (badArgs(self, from, __func__)) return nullptr;
    // The steps form one chain: the first failure records its name and skips the rest. The nested
    // copy has logged its own member by then, so the message below adds the enclosing one.
    const char *failed = nullptr;
    if (DDS_MonitoringDedicatedParticipantSettings_copy(&self->dedicated_participant, &from->dedicated_participant) ==
        nullptr) {
        failed = "dedicated_participant";
    } else if (DDS_MonitoringEventDistributionSettings_copy(&self->event_settings, &from->event_settings) == nullptr) {
        failed = "event_settings";
    } else if (DDS_MonitoringPeriodicDistributionSettings_copy(&self->periodic_settings, &from->periodic_settings) ==
               nullptr) {
        failed = "periodic_settings";
    } else if (DDS_MonitoringLoggingDistributionSettings_copy(&self->logging_settings, &from->logging_settings) ==
               nullptr) {
        failed = "logging_settings";
    } else if (!copyString(&self->publisher_qos_profile_name, from->publisher_qos_profile_name)) {
        failed = "publisher_qos_profile_name transports";
    }
    if (failed != nullptr) {
        copyFailed(failed, __func__);
        // Parts copied before the failure are kept, so a null result means that the target may be
        // partly changed.
        return nullptr;
    }
    return self;
}

DDS_Boolean DDS_MonitoringDistributionSettings_equals(const DDS_MonitoringDistributionSettings *l,
                                                      const DDS_MonitoringDistributionSettings *r) {
    // Two distributions count as equal only if the dedicated participant, the publisher profile
    // and the three writer settings all match.
    return nullSafeEquals(l, r, distributionEq);
}

DDS_Boolean DDS_MonitoringDistributionSettings_is_consistent(const DDS_MonitoringDistributionSettings *self) {
    // The nested checks have no functions of their own here, so their names are given as text and
    // this one marks the enclosing level. A failure logs the detail under the nested name first
    // and then the affected member under this one.
    static const char *const METHOD = "DDS_MonitoringDistributionSettings_is_consistent";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    // Monitoring without a dedicated participant is not supported, so a disabled one makes the
    // settings inconsistent whatever the others hold. The checks stop at the first failure.
    if (!self->dedicated_participant.enable) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_MonitoringDedicatedParticipantSettings_is_consistent",
                                 ZUV_LOG_NOT_SUPPORTED_TEMPLATE, "non-dedicated Participant");
        return toBoolean(memberInconsistent("dedicated_participant", METHOD));
    }
    // Only a period with both fields at 0 is refused. 0 seconds and 1 nanosecond passes.
    const DDS_Duration_t &polling = self->periodic_settings.polling_period;
    if (polling.sec == 0 && polling.nanosec == 0) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_MonitoringPeriodicDistributionSettings_is_consistent",
                                 ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, "polling_period must be greater than 0 seconds");
        return toBoolean(memberInconsistent("periodic_settings", METHOD));
    }
    // The event and logging settings share the same range but are checked apart, so that the
    // message names the one that failed.
    if (!concurrencyInRange(self->event_settings.concurrency_level,
                            "DDS_MonitoringEventDistributionSettings_is_consistent")) {
        return toBoolean(memberInconsistent("event_settings", METHOD));
    }
    if (!concurrencyInRange(self->logging_settings.concurrency_level,
                            "DDS_MonitoringLoggingDistributionSettings_is_consistent")) {
        return toBoolean(memberInconsistent("logging_settings", METHOD));
    }
    // The value is unsigned, so only its upper end needs a test: 2147483647 passes and 2147483648
    // is refused. 0 is accepted.
    if (self->logging_settings.max_historical_logs > kMaxHistoricalLogs) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_MonitoringLoggingDistributionSettings_is_consistent",
                                 ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                                 "max_historical_logs %u must be smaller or equal than %d",
                                 self->logging_settings.max_historical_logs, static_cast<int>(kMaxHistoricalLogs));
        return toBoolean(memberInconsistent("logging_settings", METHOD));
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- Metric selections and telemetry data -----------------------------------------

DDS_Boolean DDS_MonitoringMetricSelection_initialize(DDS_MonitoringMetricSelection *self) {
    // Returns a boolean, unlike the other initializers in this file, because the sequence traits
    // need to know whether an element could be prepared.
    if (badSelf(self, __func__)) return DDS_BOOLEAN_FALSE;
    *self = kSelectionDefault;
    return DDS_BOOLEAN_TRUE;
}

void DDS_MonitoringMetricSelection_finalize(DDS_MonitoringMetricSelection *self) {
    if (self == nullptr) return;
    // The string and both lists belong to the selection, so an element dropped by its sequence
    // comes through here to release them.
    freeString(&self->resource_selection);
    DDS_StringSeq_finalize(&self->enabled_metrics_selection);
    DDS_StringSeq_finalize(&self->disabled_metrics_selection);
}

DDS_Boolean DDS_MonitoringMetricSelection_copy(DDS_MonitoringMetricSelection *self,
                                               const DDS_MonitoringMetricSelection *from) {
    if (badArgs(self, from, __func__)) return DDS_BOOLEAN_FALSE;
    // The same chain as in the distribution copy: the string first, then the enabled and the
    // disabled metrics, ending at the first failure. The members already copied keep their new
    // values.
    const char *failed = nullptr;
    if (!copyString(&self->resource_selection, from->resource_selection)) {
        failed = "resource_selection";
    } else if (DDS_StringSeq_copy(&self->enabled_metrics_selection, &from->enabled_metrics_selection) == nullptr) {
        failed = "enabled_metrics_selection";
    } else if (DDS_StringSeq_copy(&self->disabled_metrics_selection, &from->disabled_metrics_selection) == nullptr) {
        failed = "disabled_metrics_selection";
    }
    if (failed != nullptr) {
        copyFailed(failed, __func__);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_MonitoringMetricSelection_equals(const DDS_MonitoringMetricSelection *l,
                                                 const DDS_MonitoringMetricSelection *r) {
    return nullSafeEquals(l, r, selectionEq);
}

DDS_Boolean DDS_MonitoringLoggingForwardingSettings_equals(const DDS_MonitoringLoggingForwardingSettings *l,
                                                           const DDS_MonitoringLoggingForwardingSettings *r) {
    // The levels are plain numbers, so these settings can be compared and assigned directly and
    // need no release.
    return nullSafeEquals(l, r, forwardingEq);
}

void DDS_MonitoringTelemetryData_initialize(DDS_MonitoringTelemetryData *self) {
    if (badSelf(self, __func__)) return;
    // The list starts empty, without selections of its own, and the levels come from the
    // forwarding defaults. As before, a list still in use would be lost here.
    DDS_MonitoringMetricSelectionSeq_initialize(&self->metrics);
    self->logs = kForwardingDefault;
}

void DDS_MonitoringTelemetryData_finalize(DDS_MonitoringTelemetryData *self) {
    if (self == nullptr) return;
    // Lowering the maximum to 0 makes the list give up its selections together with their storage.
    // The logs hold plain levels and need nothing.
    DDS_MonitoringMetricSelectionSeq_set_maximum(&self->metrics, 0);
}

DDS_MonitoringTelemetryData *DDS_MonitoringTelemetryData_copy(DDS_MonitoringTelemetryData *self,
                                                              const DDS_MonitoringTelemetryData *from) {
    if (badArgs(self, from, __func__)) return nullptr;
    // The list can fail and goes first, so a failure leaves the log levels as they were.
    if (DDS_MonitoringMetricSelectionSeq_copy(&self->metrics, &from->metrics) == nullptr) {
        copyFailed("metrics", "DDS_MonitoringTelemetryData_copyI");
        return nullptr;
    }
    self->logs = from->logs;
    return self;
}

DDS_Boolean DDS_MonitoringTelemetryData_equals(const DDS_MonitoringTelemetryData *l,
                                               const DDS_MonitoringTelemetryData *r) {
    // Selections are compared in order through the sequence, so the same selections in another
    // order are not guaranteed to be equal.
    return nullSafeEquals(l, r, telemetryEq);
}

// ---- The policy -------------------------------------------------------------------

void DDS_MonitoringQosPolicy_initialize(DDS_MonitoringQosPolicy *self) {
    if (badSelf(self, __func__)) return;
    self->enable = DDS_BOOLEAN_FALSE;
    self->application_name = nullptr;
    // The nested initializers fill the rest, so their defaults also hold for a policy. Monitoring
    // itself starts disabled.
    DDS_MonitoringDistributionSettings_initialize(&self->distribution_settings);
    DDS_MonitoringTelemetryData_initialize(&self->telemetry_data);
}

void DDS_MonitoringQosPolicy_finalize(DDS_MonitoringQosPolicy *self) {
    // Needed before the member addresses are taken, since those would not be null for a null
    // policy.
    if (self == nullptr) return;
    freeString(&self->application_name);
    DDS_MonitoringDistributionSettings_finalize(&self->distribution_settings);
    DDS_MonitoringTelemetryData_finalize(&self->telemetry_data);
}

DDS_MonitoringQosPolicy *DDS_MonitoringQosPolicy_copyI(DDS_MonitoringQosPolicy *self,
                                                       const DDS_MonitoringQosPolicy *from, DDS_Boolean copy_metrics) {
    // With copy_metrics false, the target keeps the metric selections it has, while the other
    // parts, including the log levels, are still copied.
    if (badArgs(self, from, __func__)) return nullptr;
    self->enable = from->enable;
    const char *failed = nullptr;
    if (!copyString(&self->application_name, from->application_name)) {
        failed = "application_name";
    } else if (DDS_MonitoringDistributionSettings_copy(&self->distribution_settings, &from->distribution_settings) ==
               nullptr) {
        failed = "distribution_settings";
    } else if (copy_metrics && DDS_MonitoringMetricSelectionSeq_copy(&self->telemetry_data.metrics,
                                                                     &from->telemetry_data.metrics) == nullptr) {
        // The sequence is copied directly and not through DDS_MonitoringTelemetryData_copy, which
        // would have logged the member. Both levels are therefore logged here, "metrics" and then
        // "telemetry_data".
        copyFailed("metrics", __func__);
        failed = "telemetry_data";
    }
    if (failed != nullptr) {
        copyFailed(failed, __func__);
        return nullptr;
    }
    // Reached only when the steps above have succeeded, so a failed copy leaves the old log
    // levels.
    self->telemetry_data.logs = from->telemetry_data.logs;
    return self;
}

DDS_MonitoringQosPolicy *DDS_MonitoringQosPolicy_copy(DDS_MonitoringQosPolicy *self,
                                                      const DDS_MonitoringQosPolicy *from) {
    // The full copy, including the metric selections; null arguments are checked and logged in
    // copyI.
    return DDS_MonitoringQosPolicy_copyI(self, from, DDS_BOOLEAN_TRUE);
}

DDS_Boolean DDS_MonitoringQosPolicy_equals(const DDS_MonitoringQosPolicy *l, const DDS_MonitoringQosPolicy *r) {
    // The helper settles null pointers, after which policyEq compares the whole tree of settings.
    return nullSafeEquals(l, r, policyEq);
}

DDS_Boolean DDS_MonitoringQosPolicy_is_consistent(const DDS_MonitoringQosPolicy *self) {
    if (badSelf(self, __func__)) return DDS_BOOLEAN_FALSE;
    // The distribution is checked before the metrics and has logged its own details. This adds the
    // name of the member, so the log leads from the detail out to the policy.
    if (!DDS_MonitoringDistributionSettings_is_consistent(&self->distribution_settings)) {
        return toBoolean(memberInconsistent("distribution_settings", __func__));
    }
    static const char *const TELEMETRY = "DDS_MonitoringTelemetryData_is_consistent";
    const DDS_MonitoringMetricSelectionSeq &metrics = self->telemetry_data.metrics;
    const DDS_Long n = DDS_MonitoringMetricSelectionSeq_get_length(&metrics);
    // An empty list runs no pass and is consistent.
    for (DDS_Long i = 0; i < n; ++i) {
        const DDS_MonitoringMetricSelection *s = DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, i);
        // Stays null as long as the selection is in order. Otherwise it becomes the format of the
        // message, so each text must contain exactly one %d for the index.
        const char *detail = nullptr;
        // A selection fresh from its initializer still has a null resource selection and is
        // refused until one is set. The lists may be empty but must not contain null strings.
        if (s->resource_selection == nullptr) {
            detail = "resource_selection at index %d is NULL";
        } else if (DDS_StringSeq_contains_null_strings(&s->enabled_metrics_selection)) {
            detail = "enabled_metrics_selection at index %d contains NULL strings";
        } else if (DDS_StringSeq_contains_null_strings(&s->disabled_metrics_selection)) {
            detail = "disabled_metrics_selection at index %d contains NULL strings";
        }
        if (detail != nullptr) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            DDSLog_exceptionTemplate(SUBMODULE, TELEMETRY, ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, detail,
                                     static_cast<int>(i));
#pragma GCC diagnostic pop
            return toBoolean(memberInconsistent("telemetry_data", __func__));
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- Saving -------------------------------------------------------------------------

void DDS_MonitoringTelemetryData_save(const DDS_MonitoringTelemetryData *self, const DDS_MonitoringTelemetryData *base,
                                      ZUVXMLSaveContext *context) {
    // Returns without a message, unlike the null checks of the copy and initialize functions.
    if (self == nullptr || context == nullptr) return;
    SaveElement elem("telemetry_data", self, base, context, byRef<DDS_MonitoringTelemetryData>(telemetryEq));
    if (!elem) return;
    // The element opens if either the metrics or the logs differ, so each is compared again here
    // and an unchanged one is left out. Without a base both are written.
    if (base == nullptr || !DDS_MonitoringMetricSelectionSeq_equals(&self->metrics, &base->metrics)) {
        saveMetrics(self->metrics, context);
    }
    if (base == nullptr || !forwardingEq(self->logs, base->logs)) {
        // The address of the base's logs is taken only when there is a base, and the levels are
        // then compared one by one in the helper.
        saveForwarding(self->logs, base != nullptr ? &base->logs : nullptr, context);
    }
}

void DDS_MonitoringQosPolicy_save(const DDS_MonitoringQosPolicy *self, const DDS_MonitoringQosPolicy *base,
                                  DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    // Both pointers are needed from here on, while a null base is allowed and means that there is
    // nothing to compare with.
    if (self == nullptr || context == nullptr) return;
    using M = DDS_MonitoringQosPolicy;
    // Compares the whole policy, so the nested saves below are reached only if this element is to
    // be written.
    SaveElement elem("monitoring", self, base, context, byRef<M>(policyEq));
    if (!elem) return;
    DDS_XMLHelper_save_bool("enable", self->enable, baseOf(base, &M::enable), DDS_BOOLEAN_FALSE, context);
    DDS_XMLHelper_save_string("application_name", self->application_name,
                              baseString(baseOf(base, &M::application_name)), DDS_BOOLEAN_FALSE, context);
    // Each nested part is paired with the same part of the base, so the comparison is repeated one
    // level down and equal branches can be dropped there.
    saveDistribution(self->distribution_settings, baseOf(base, &M::distribution_settings), print_private, context);
    // The telemetry takes no print-private flag, since neither the selections nor the log levels
    // contain thread settings.
    DDS_MonitoringTelemetryData_save(&self->telemetry_data, baseOf(base, &M::telemetry_data), context);
}

}  // extern "C"
