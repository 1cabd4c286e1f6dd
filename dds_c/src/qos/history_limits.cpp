// History, resource limits (checked together) and the writer and reader
// data lifecycles.
#include "qolvcore/pres_qos.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

namespace {

// One table serves both the save and the parse of the kind, so a spelling changed here changes in
// both directions. The conversions to and from the core do not read it: they pass
// DDS_KEEP_ALL_HISTORY_QOS to mapKind, so a new kind means looking at those calls too.
const EnumName kHistoryKinds[] = {
    {DDS_KEEP_LAST_HISTORY_QOS, "KEEP_LAST_HISTORY_QOS", "KEEP_LAST"},
    {DDS_KEEP_ALL_HISTORY_QOS, "KEEP_ALL_HISTORY_QOS", "KEEP_ALL"},
};

// Depth counts whatever the kind is: two KEEP_ALL policies with depths 1 and 5 are unequal.
bool historyEq(const DDS_HistoryQosPolicy &a, const DDS_HistoryQosPolicy &b) {
    return a.kind == b.kind && a.depth == b.depth;
}

// Compares raw values, so DDS_LENGTH_UNLIMITED equals only itself and not some very large finite
// limit. A field added to the policy has to be added here, or a change to it goes unseen by equals
// and by the save that is given equals.
bool limitsEq(const DDS_ResourceLimitsQosPolicy &a, const DDS_ResourceLimitsQosPolicy &b) {
    return a.max_samples == b.max_samples && a.max_instances == b.max_instances &&
           a.max_samples_per_instance == b.max_samples_per_instance && a.initial_samples == b.initial_samples &&
           a.initial_instances == b.initial_instances && a.instance_hash_buckets == b.instance_hash_buckets;
}

// The flag is compared as a raw value, the delays through durationEq. Takes references, so null
// pointers have to be dealt with before the call, which is the part of nullSafeEquals.
bool writerLifecycleEq(const DDS_WriterDataLifecycleQosPolicy &a, const DDS_WriterDataLifecycleQosPolicy &b) {
    return a.autodispose_unregistered_instances == b.autodispose_unregistered_instances &&
           durationEq(a.autopurge_unregistered_instances_delay, b.autopurge_unregistered_instances_delay) &&
           durationEq(a.autopurge_disposed_instances_delay, b.autopurge_disposed_instances_delay);
}

// All four delays must match; the order of the tests has no effect on the result.
bool readerLifecycleEq(const DDS_ReaderDataLifecycleQosPolicy &a, const DDS_ReaderDataLifecycleQosPolicy &b) {
    return durationEq(a.autopurge_nowriter_samples_delay, b.autopurge_nowriter_samples_delay) &&
           durationEq(a.autopurge_disposed_samples_delay, b.autopurge_disposed_samples_delay) &&
           durationEq(a.autopurge_disposed_instances_delay, b.autopurge_disposed_instances_delay) &&
           durationEq(a.autopurge_nowriter_instances_delay, b.autopurge_nowriter_instances_delay);
}

// -1 or 1..high.
bool unlimitedOrIn(DDS_Long v, DDS_Long high) { return v == DDS_LENGTH_UNLIMITED || (v >= 1 && v <= high); }

// Both parts must be zero to count as zero, so {0, 1} is refused just as {5, 0} is. Used for the
// instance delays, which are on or off and take no finite wait.
bool isZeroOrInfinite(const DDS_Duration_t &d) { return (d.sec == 0 && d.nanosec == 0) || isInfinite(d); }

}  // namespace

extern "C" {

// Keep last with depth 1, the smallest depth the consistency check accepts.
const DDS_HistoryQosPolicy DDS_HISTORY_QOS_POLICY_DEFAULT = {DDS_KEEP_LAST_HISTORY_QOS, 1};

// The values bind to the members in declaration order, so reordering the struct would silently
// move them. Unlimited maximums skip the comparisons with the initial counts, which is why 32
// needs no matching maximum here.
const DDS_ResourceLimitsQosPolicy DDS_RESOURCE_LIMITS_QOS_POLICY_DEFAULT = {
    DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED, 32, 32, 1};

// Also bound by position. The zero must land on an instance delay: the consistency check takes
// zero there, while the two sample delays start at one nanosecond.
const DDS_ReaderDataLifecycleQosPolicy DDS_READER_DATA_LIFECYCLE_QOS_POLICY_DEFAULT = {
    DDS_DURATION_INFINITE_INITIALIZER, DDS_DURATION_INFINITE_INITIALIZER, DDS_DURATION_INFINITE_INITIALIZER, {0, 0}};

// ---- History -----------------------------------------------------------------

void DDS_HistoryQosPolicy_get_default(DDS_HistoryQosPolicy *self) { *self = DDS_HISTORY_QOS_POLICY_DEFAULT; }

// Also handed to SaveElement by the save below, so comparing two policies and saving one against a
// base rest on the same notion of equality.
DDS_Boolean DDS_HistoryQosPolicy_equals(const DDS_HistoryQosPolicy *left, const DDS_HistoryQosPolicy *right) {
    return nullSafeEquals(left, right, historyEq);
}

// Depth must lie in 1..100000000 for either kind, so KEEP_ALL with depth 0 fails as well.
// DDS_LENGTH_UNLIMITED is no valid depth. The kind itself is not looked at, and self must not be
// null.
DDS_Boolean DDS_HistoryQosPolicy_is_consistentI(const DDS_HistoryQosPolicy *self) {
    if (self->depth < 1 || self->depth > 100000000) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, "depth");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The lambda carries the log text for an unknown kind, while mapKind supplies the return code that
// is passed on unchanged.
DDS_ReturnCode_t DDS_HistoryQosPolicyKind_to_presentation_qos_policy_kind(const DDS_HistoryQosPolicyKind *kind,
                                                                          int32_t *dst) {
    return mapKind(*kind, DDS_KEEP_ALL_HISTORY_QOS, dst,
                   [] { QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "history (unknown kind)"); });
}

DDS_ReturnCode_t DDS_HistoryQosPolicyKind_from_presentation_qos_policy_kind(const int32_t *src,
                                                                            DDS_HistoryQosPolicyKind *kind) {
    // The value is mapped into a local first, so *kind is written only after success and keeps its
    // old value when the core's number is refused.
    int32_t v = 0;
    const DDS_ReturnCode_t rc = mapKind(*src, DDS_KEEP_ALL_HISTORY_QOS, &v,
                                        [] { QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "history (unknown kind)"); });
    if (rc == DDS_RETCODE_OK) {
        *kind = static_cast<DDS_HistoryQosPolicyKind>(v);
    }
    return rc;
}

DDS_ReturnCode_t DDS_HistoryQosPolicy_to_presentation_qos_policy(const DDS_HistoryQosPolicy *self,
                                                                 struct PRESHistoryQosPolicy *dst) {
    // Depth is copied before the kind is mapped. If the kind is refused, dst already holds the new
    // depth, so a caller has to go by the return code and not by the contents of dst.
    dst->depth = self->depth;
    return DDS_HistoryQosPolicyKind_to_presentation_qos_policy_kind(&self->kind, &dst->kind);
}

DDS_ReturnCode_t DDS_HistoryQosPolicy_from_presentation_qos_policy(DDS_HistoryQosPolicy *self,
                                                                   const struct PRESHistoryQosPolicy *src) {
    // Same order as the other direction: after a refused kind, self has the new depth and its
    // former kind.
    self->depth = src->depth;
    return DDS_HistoryQosPolicyKind_from_presentation_qos_policy_kind(&src->kind, &self->kind);
}

void DDS_HistoryQosPolicy_save(const DDS_HistoryQosPolicy *self, const DDS_HistoryQosPolicy *base,
                               struct ZUVXMLSaveContext *ctx) {
    SaveElement elem("history", self, base, ctx, DDS_HistoryQosPolicy_equals);
    // saveEnum receives the element itself, so there is no separate test of elem as in the other
    // saves. A false result ends the save before depth is written.
    if (!saveEnum(elem, "kind", kHistoryKinds, self->kind, enumBase(baseOf(base, &DDS_HistoryQosPolicy::kind)),
                  __func__)) {
        return;
    }
    DDS_XMLHelper_save_long("depth", self->depth, baseOf(base, &DDS_HistoryQosPolicy::depth), DDS_BOOLEAN_FALSE, ctx);
}

// Goes through the same table as the save; the result of parseEnumInto is returned as it is, so
// check it before using *out.
DDS_Boolean DDS_HistoryQosPolicyKind_fromStr(DDS_HistoryQosPolicyKind *out, const char *text) {
    return parseEnumInto(kHistoryKinds, text, out);
}

// ---- Resource limits --------------------------------------------------------------

void DDS_ResourceLimitsQosPolicy_get_default(DDS_ResourceLimitsQosPolicy *self) {
    *self = DDS_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
}

// The pointers are handled by nullSafeEquals, the six fields by limitsEq.
DDS_Boolean DDS_ResourceLimitsQosPolicy_equals(const DDS_ResourceLimitsQosPolicy *left,
                                               const DDS_ResourceLimitsQosPolicy *right) {
    return nullSafeEquals(left, right, limitsEq);
}

// The tests run in order and the first failure decides the one message logged. Each range test
// comes before the comparisons that use its field. For example, max_samples 16 with
// initial_samples 32 passes both ranges and then fails as the pair max_samples, initial_samples:
// lowering a maximum below the initial count means lowering that count too.
DDS_Boolean DDS_ResourceLimitsQosPolicy_is_consistentI(const DDS_ResourceLimitsQosPolicy *self) {
    // bad names the field at fault and stays null while all is well; other is set only when two
    // fields contradict each other, and so selects the log message at the end.
    const char *bad = nullptr;
    const char *other = nullptr;
    if (!unlimitedOrIn(self->max_samples, 100000000)) {
        bad = "max_samples";
    } else if (!unlimitedOrIn(self->max_instances, 1000000)) {
        bad = "max_instances";
    } else if (!unlimitedOrIn(self->max_samples_per_instance, 100000000)) {
        bad = "max_samples_per_instance";
    } else if (self->max_samples != DDS_LENGTH_UNLIMITED && self->max_samples_per_instance != DDS_LENGTH_UNLIMITED &&
               self->max_samples < self->max_samples_per_instance) {
        // Reached only when both limits are finite. Unlimited is -1, and without the explicit
        // tests an unlimited max_samples would compare as smaller than every finite limit. With 10
        // against 20 the pair is reported.
        bad = "max_samples";
        other = "max_samples_per_instance";
    } else if (self->initial_samples < 1 || self->initial_samples > 100000000) {
        // Unlike the maximums, the initial counts cannot be unlimited: -1 is below 1 and fails
        // here.
        bad = "initial_samples";
    } else if (self->max_samples != DDS_LENGTH_UNLIMITED && self->max_samples < self->initial_samples) {
        bad = "max_samples";
        other = "initial_samples";
    } else if (self->initial_instances < 1 || self->initial_instances > 1000000) {
        bad = "initial_instances";
    } else if (self->max_instances != DDS_LENGTH_UNLIMITED && self->max_instances < self->initial_instances) {
        bad = "max_instances";
        other = "initial_instances";
    } else if (!unlimitedOrIn(self->instance_hash_buckets, 1000000)) {
        bad = "instance_hash_buckets";
    }
    if (bad == nullptr) {
        return DDS_BOOLEAN_TRUE;
    }
    // Two names need the message with two string arguments, one name the message with a single
    // one.
    if (other != nullptr) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, bad, other);
    } else {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s, bad);
    }
    return DDS_BOOLEAN_FALSE;
}

// Checks the history depth against the one limit that governs it. The kind is not consulted, so
// the depth of a KEEP_ALL policy is compared too.
DDS_Boolean DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(const DDS_ResourceLimitsQosPolicy *self,
                                                                 const DDS_HistoryQosPolicy *history) {
    const bool perInstance = self->max_samples_per_instance != DDS_LENGTH_UNLIMITED;
    // The limit per instance wins when it is finite, otherwise max_samples stands in. Looking at
    // one is enough if the limits have passed their own check, since that keeps max_samples from
    // being below a finite max_samples_per_instance.
    const DDS_Long limit = perInstance ? self->max_samples_per_instance : self->max_samples;
    // A negative limit means both are unlimited, and any depth passes. With a finite limit a
    // negative depth fails instead of slipping through as a small number. Depth 10 fails against a
    // per-instance limit of 5, and also against max_samples 8 when the per-instance limit is
    // unlimited.
    if (limit < 0 || (history->depth >= 0 && history->depth <= limit)) {
        return DDS_BOOLEAN_TRUE;
    }
    // The message names the limit that was really used, so that the user changes the right field.
    if (perInstance) {
        QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                                 "DDS_HistoryQosPolicy depth (%d) exceeds DDS_ResourceLimitsQosPolicy "
                                 "max_samples_per_instance (%d)",
                                 history->depth, limit);
    } else {
        QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_QOS_TEMPLATE,
                                 "DDS_HistoryQosPolicy depth (%d) exceeds DDS_ResourceLimitsQosPolicy max_samples "
                                 "(%d) (max_samples_per_instance is unlimited, so max_samples is the relevant limit)",
                                 history->depth, limit);
    }
    return DDS_BOOLEAN_FALSE;
}

// Plain copies by name with no conversion: DDS_LENGTH_UNLIMITED goes over as -1, nothing is
// validated, and the result is DDS_RETCODE_OK in every case.
DDS_ReturnCode_t DDS_ResourceLimitsQosPolicy_to_presentation_qos_policy(const DDS_ResourceLimitsQosPolicy *self,
                                                                        struct PRESResourceLimitsQosPolicy *dst) {
    dst->initialSamples = self->initial_samples;
    dst->maxSamples = self->max_samples;
    dst->initialInstances = self->initial_instances;
    dst->maxInstances = self->max_instances;
    dst->maxSamplesPerInstance = self->max_samples_per_instance;
    dst->instanceHashBuckets = self->instance_hash_buckets;
    return DDS_RETCODE_OK;
}

// Mirror of the conversion above. A field added to one has to be added to the other, or its value
// is lost on the way to the core and back.
DDS_ReturnCode_t DDS_ResourceLimitsQosPolicy_from_presentation_qos_policy(
    DDS_ResourceLimitsQosPolicy *self, const struct PRESResourceLimitsQosPolicy *src) {
    self->initial_samples = src->initialSamples;
    self->max_samples = src->maxSamples;
    self->initial_instances = src->initialInstances;
    self->max_instances = src->maxInstances;
    self->max_samples_per_instance = src->maxSamplesPerInstance;
    self->instance_hash_buckets = src->instanceHashBuckets;
    return DDS_RETCODE_OK;
}

void DDS_ResourceLimitsQosPolicy_save(const DDS_ResourceLimitsQosPolicy *self, const DDS_ResourceLimitsQosPolicy *base,
                                      struct ZUVXMLSaveContext *ctx) {
    using R = DDS_ResourceLimitsQosPolicy;
    SaveElement elem("resource_limits", self, base, ctx, DDS_ResourceLimitsQosPolicy_equals);
    // A false element means there is nothing to write below it, so the members are skipped.
    if (!elem) {
        return;
    }
    // The three maximums, which may be unlimited, go through the length helper; the fields after
    // them are written as plain numbers. Each gets the matching base field through baseOf, so the
    // name, value and base in one call must belong together.
    DDS_XMLHelper_save_length("max_samples", self->max_samples, baseOf(base, &R::max_samples), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_length("max_instances", self->max_instances, baseOf(base, &R::max_instances), DDS_BOOLEAN_FALSE,
                              ctx);
    DDS_XMLHelper_save_length("max_samples_per_instance", self->max_samples_per_instance,
                              baseOf(base, &R::max_samples_per_instance), DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_long("initial_samples", self->initial_samples, baseOf(base, &R::initial_samples),
                            DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_long("initial_instances", self->initial_instances, baseOf(base, &R::initial_instances),
                            DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_long("instance_hash_buckets", self->instance_hash_buckets,
                            baseOf(base, &R::instance_hash_buckets), DDS_BOOLEAN_FALSE, ctx);
}

// ---- Writer data lifecycle ------------------------------------------------------------

DDS_WriterDataLifecycleQosPolicy *DDS_WriterDataLifecycleQosPolicy_copy(DDS_WriterDataLifecycleQosPolicy *self,
                                                                        const DDS_WriterDataLifecycleQosPolicy *src) {
    *self = *src;
    return self;
}

// Serves callers and, as a function pointer, the save of this policy.
DDS_Boolean DDS_WriterDataLifecycleQosPolicy_equals(const DDS_WriterDataLifecycleQosPolicy *left,
                                                    const DDS_WriterDataLifecycleQosPolicy *right) {
    return nullSafeEquals(left, right, writerLifecycleEq);
}

DDS_ReturnCode_t DDS_WriterDataLifecycleQosPolicy_to_presentation_qos_policy(
    const DDS_WriterDataLifecycleQosPolicy *self, struct PRESWriterDataLifecycleQosPolicy *dst) {
    // The flag is converted with boolToCore and the delays become NTP time; only the limits and
    // depth above can be copied as they are.
    dst->autodisposeUnregisteredInstances = boolToCore(self->autodispose_unregistered_instances);
    DDS_Duration_to_ntp_time(&self->autopurge_unregistered_instances_delay, &dst->autopurgeUnregisteredInstancesDelay);
    DDS_Duration_to_ntp_time(&self->autopurge_disposed_instances_delay, &dst->autopurgeDisposedInstancesDelay);
    return DDS_RETCODE_OK;
}

// The element name comes from the caller, unlike the other saves here, which fix their own.
void DDS_WriterDataLifecycleQosPolicy_save(const char *name, const DDS_WriterDataLifecycleQosPolicy *self,
                                           const DDS_WriterDataLifecycleQosPolicy *base,
                                           struct ZUVXMLSaveContext *ctx) {
    using W = DDS_WriterDataLifecycleQosPolicy;
    SaveElement elem(name, self, base, ctx, DDS_WriterDataLifecycleQosPolicy_equals);
    if (!elem) {
        return;
    }
    DDS_XMLHelper_save_bool("autodispose_unregistered_instances", self->autodispose_unregistered_instances,
                            baseOf(base, &W::autodispose_unregistered_instances), DDS_BOOLEAN_FALSE, ctx);
    // An infinite delay is the implicit value of the element: it is written
    // only when it has to override a finite base.
    for (auto [member, field] :
         {std::pair{"autopurge_unregistered_instances_delay", &W::autopurge_unregistered_instances_delay},
          std::pair{"autopurge_disposed_instances_delay", &W::autopurge_disposed_instances_delay}}) {
        const DDS_Duration_t &d = self->*field;
        // Null when there is no base, hence the null test before isInfinite reads it.
        const DDS_Duration_t *b = baseOf(base, field);
        // An infinite delay with no base, or with an infinite base, is left out. Infinite over a
        // base of 10 seconds is written, since leaving it out would let the 10 seconds stand. A
        // finite delay is passed on in either case, together with its base.
        if (!isInfinite(d) || (b != nullptr && !isInfinite(*b))) {
            DDS_Duration_save(member, &d, b, DDS_BOOLEAN_FALSE, ctx);
        }
    }
}

// ---- Reader data lifecycle ---------------------------------------------------------------

void DDS_ReaderDataLifecycleQosPolicy_get_default(DDS_ReaderDataLifecycleQosPolicy *self) {
    *self = DDS_READER_DATA_LIFECYCLE_QOS_POLICY_DEFAULT;
}

// Null handling as in the other equals functions, then the four delays.
DDS_Boolean DDS_ReaderDataLifecycleQosPolicy_equals(const DDS_ReaderDataLifecycleQosPolicy *left,
                                                    const DDS_ReaderDataLifecycleQosPolicy *right) {
    return nullSafeEquals(left, right, readerLifecycleEq);
}

// Sample delays have a range, instance delays only two legal values: {0, 0} fails for the samples
// but passes for the instances, while {5, 0} fails for the instances. Only the first broken rule
// is logged.
DDS_Boolean DDS_ReaderDataLifecycleQosPolicy_is_consistentI(const DDS_ReaderDataLifecycleQosPolicy *self) {
    struct Rule {
        // Refers into the policy being checked instead of copying it, so a Rule must not outlive
        // self.
        const DDS_Duration_t &delay;
        bool ok;
        // Must take exactly the seconds as %d and the nanoseconds as %u, in that order, because
        // the loop passes those two to every format.
        const char *format;
    };
    // Every rule is evaluated while the table is built; the loop only looks for the first failure.
    // The order of the rows therefore decides which message appears when several delays are wrong.
    const Rule rules[] = {
        {self->autopurge_nowriter_samples_delay,
         durationInRange(self->autopurge_nowriter_samples_delay, LowerBound::OneNanosecond),
         "autopurge_nowriter_samples_delay (%ds %uns) is outside of range [1 nanosec, 1 year]."},
        {self->autopurge_disposed_samples_delay,
         durationInRange(self->autopurge_disposed_samples_delay, LowerBound::OneNanosecond),
         "autopurge_disposed_samples_delay (%ds %uns) is outside of range [1 nanosec, 1 year]."},
        {self->autopurge_disposed_instances_delay, isZeroOrInfinite(self->autopurge_disposed_instances_delay),
         "autopurge_disposed_instances_delay (%ds %uns) must be DDS_DURATION_ZERO or DDS_DURATION_INFINITE."},
        {self->autopurge_nowriter_instances_delay, isZeroOrInfinite(self->autopurge_nowriter_instances_delay),
         "autopurge_nowriter_instances_delay (%ds %uns) must be DDS_DURATION_ZERO or DDS_DURATION_INFINITE."},
    };
    for (const Rule &r : rules) {
        if (!r.ok) {
            QosLog_exceptionTemplate(ZUV_LOG_INCONSISTENT_QOS_TEMPLATE, r.format, r.delay.sec, r.delay.nanosec);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_ReaderDataLifecycleQosPolicy_to_presentation_qos_policy(
    const DDS_ReaderDataLifecycleQosPolicy *self, struct PRESReaderDataLifecycleQosPolicy *dst) {
    // The policy's own duration comes first in both directions: here it is the source, in the
    // conversion back it is the destination.
    DDS_Duration_to_ntp_time(&self->autopurge_nowriter_samples_delay, &dst->autopurgeNowriterSamplesDelay);
    DDS_Duration_to_ntp_time(&self->autopurge_disposed_samples_delay, &dst->autopurgeDisposedSamplesDelay);
    DDS_Duration_to_ntp_time(&self->autopurge_disposed_instances_delay, &dst->autopurgeDisposedInstancesDelay);
    DDS_Duration_to_ntp_time(&self->autopurge_nowriter_instances_delay, &dst->autopurgeNowriterInstancesDelay);
    return DDS_RETCODE_OK;
}

// Restores the same four delays without checking them; a caller that needs the rules on ranges has
// to run the consistency check itself.
DDS_ReturnCode_t DDS_ReaderDataLifecycleQosPolicy_from_presentation_qos_policy(
    DDS_ReaderDataLifecycleQosPolicy *self, const struct PRESReaderDataLifecycleQosPolicy *src) {
    DDS_Duration_from_ntp_time(&self->autopurge_nowriter_samples_delay, &src->autopurgeNowriterSamplesDelay);
    DDS_Duration_from_ntp_time(&self->autopurge_disposed_samples_delay, &src->autopurgeDisposedSamplesDelay);
    DDS_Duration_from_ntp_time(&self->autopurge_disposed_instances_delay, &src->autopurgeDisposedInstancesDelay);
    DDS_Duration_from_ntp_time(&self->autopurge_nowriter_instances_delay, &src->autopurgeNowriterInstancesDelay);
    return DDS_RETCODE_OK;
}

void DDS_ReaderDataLifecycleQosPolicy_save(const DDS_ReaderDataLifecycleQosPolicy *self,
                                           const DDS_ReaderDataLifecycleQosPolicy *base,
                                           struct ZUVXMLSaveContext *ctx) {
    using R = DDS_ReaderDataLifecycleQosPolicy;
    SaveElement elem("reader_data_lifecycle", self, base, ctx, DDS_ReaderDataLifecycleQosPolicy_equals);
    if (!elem) {
        return;
    }
    // The table pairs each XML name with its member, so a new delay needs one more row here
    // besides its place in equals, the consistency check and both conversions.
    for (auto [member, field] :
         {std::pair{"autopurge_nowriter_samples_delay", &R::autopurge_nowriter_samples_delay},
          std::pair{"autopurge_disposed_samples_delay", &R::autopurge_disposed_samples_delay},
          std::pair{"autopurge_disposed_instances_delay", &R::autopurge_disposed_instances_delay},
          std::pair{"autopurge_nowriter_instances_delay", &R::autopurge_nowriter_instances_delay}}) {
        // No filter on infinite delays as for the writer: each delay goes to DDS_Duration_save
        // whatever its value, with its base or null.
        DDS_Duration_save(member, &(self->*field), baseOf(base, field), DDS_BOOLEAN_FALSE, ctx);
    }
}

}  // extern "C"
