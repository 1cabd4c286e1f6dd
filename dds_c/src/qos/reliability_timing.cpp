// Reliability, liveliness and the single-duration policies (deadline,
// latency budget, time-based filter, lifespan).
#include "qolvcore/pres_qos.h"
#include "qos/policy_convention.h"

// Checks, compares, converts and saves as XML a set of small policy structs built around
// durations. Range checks go through checkDuration, which logs the failing member under the name
// of the public function that asked. Reliability and liveliness cross to and from the PRES structs
// with the duration first and the kinds after it, and a rejected kind comes back as the return
// code. The save functions take an optional base struct to compare with and share one XML context.
// The name tables and defaults are const, so calls share no changing state here. Checks,
// conversions and saves dereference the policy pointer without testing it for null.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// The kind comes first, then the full constant name, then a shorter spelling without the _QOS
// suffix. Both saving and parsing of the reliability kind use these rows, so a changed spelling
// affects what is written and what is accepted.
const EnumName kReliabilityKinds[] = {
    {DDS_BEST_EFFORT_RELIABILITY_QOS, "BEST_EFFORT_RELIABILITY_QOS", "BEST_EFFORT"},
    {DDS_RELIABLE_RELIABILITY_QOS, "RELIABLE_RELIABILITY_QOS", "RELIABLE"},
};

// These names have no shorter spelling, hence nullptr in the last column. Only
// DDS_ReliabilityQosPolicy_save uses the table, so a new acknowledgment kind needs a row here and
// a new last value in the two mapKind calls for this enum.
const EnumName kAcknowledgmentKinds[] = {
    {DDS_PROTOCOL_ACKNOWLEDGMENT_MODE, "PROTOCOL_ACKNOWLEDGMENT_MODE", nullptr},
    {DDS_APPLICATION_AUTO_ACKNOWLEDGMENT_MODE, "APPLICATION_AUTO_ACKNOWLEDGMENT_MODE", nullptr},
    {DDS_APPLICATION_ORDERED_ACKNOWLEDGMENT_MODE, "APPLICATION_ORDERED_ACKNOWLEDGMENT_MODE", nullptr},
    {DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE, "APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE", nullptr},
};

const EnumName kConsistencyKinds[] = {
    {DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY, "NO_RECOVER_INSTANCE_STATE_CONSISTENCY", nullptr},
    {DDS_RECOVER_INSTANCE_STATE_CONSISTENCY, "RECOVER_INSTANCE_STATE_CONSISTENCY", nullptr},
};

// Shared by DDS_LivelinessQosPolicy_save and DDS_LivelinessQosPolicyKind_fromStr, so both
// directions stay in step when a row is added.
const EnumName kLivelinessKinds[] = {
    {DDS_AUTOMATIC_LIVELINESS_QOS, "AUTOMATIC_LIVELINESS_QOS", "AUTOMATIC"},
    {DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS, "MANUAL_BY_PARTICIPANT_LIVELINESS_QOS", "MANUAL_BY_PARTICIPANT"},
    {DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, "MANUAL_BY_TOPIC_LIVELINESS_QOS", "MANUAL_BY_TOPIC"},
};

// Works on references, so null pointers have to be dealt with before the call; nullSafeEquals
// stands in front of it. A member added to the policy must be added here too, otherwise two
// policies that differ only in that member compare equal, and DDS_ReliabilityQosPolicy_save uses
// the same comparison against its base.
bool reliabilityEq(const DDS_ReliabilityQosPolicy &a, const DDS_ReliabilityQosPolicy &b) {
    return a.kind == b.kind && durationEq(a.max_blocking_time, b.max_blocking_time) &&
           a.acknowledgment_kind == b.acknowledgment_kind &&
           a.instance_state_consistency_kind == b.instance_state_consistency_kind;
}

// The assertion count takes part even when the lease is infinite, so two policies with infinite
// leases and counts of 3 and 4 are different.
bool livelinessEq(const DDS_LivelinessQosPolicy &a, const DDS_LivelinessQosPolicy &b) {
    return a.kind == b.kind && durationEq(a.lease_duration, b.lease_duration) &&
           a.assertions_per_lease_duration == b.assertions_per_lease_duration;
}

// The rule of a single-duration member: logged with the member's name.
bool checkDuration(const DDS_Duration_t &d, LowerBound lower, bool infiniteAllowed, const char *member,
                   const char *method) {
    // The lower bound is zero or one nanosecond depending on the policy, and the flag tells
    // whether an infinite duration passes. Success is silent.
    if (durationInRange(d, lower, infiniteAllowed)) {
        return true;
    }
    // The method argument is the __func__ of the public caller, which keeps the log entry from
    // naming this helper.
    DDSLog_exception(SUBMODULE, method, DDS_LOG_INCONSISTENT_POLICY_s, member);
    return false;
}

// Saves a record made of one duration member.
template <class T>
void saveSingleDuration(const char *element, const char *member, const T *self, const T *base, DDS_Duration_t T::*field,
                        ZUVXMLSaveContext *ctx) {
    // The lambda captures the pointer to member by value and compares just that one field. This is
    // enough only while the record has a single duration; a second member would be ignored when
    // the element is compared with its base.
    SaveElement elem(element, self, base, ctx,
                     [field](const T *a, const T *b) { return durationEq(a->*field, b->*field); });
    // When the element converts to false, no duration is written, so the child never appears
    // without its parent.
    if (elem) {
        DDS_Duration_save(member, &(self->*field), baseOf(base, field), DDS_BOOLEAN_FALSE, ctx);
    }
}

}  // namespace

extern "C" {

// The values are positional and must follow the member order of the struct. The blocking time is 0
// s plus 100000000 ns, which is 100 ms. Best effort goes together with protocol acknowledgment and
// no recovery, the combination that passes DDS_ReliabilityQosPolicy_is_consistentI whether or not
// the service request channel is enabled.
const DDS_ReliabilityQosPolicy DDS_RELIABILITY_QOS_POLICY_DEFAULT = {DDS_BEST_EFFORT_RELIABILITY_QOS,
                                                                     {0, 100000000},
                                                                     DDS_PROTOCOL_ACKNOWLEDGMENT_MODE,
                                                                     DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY};

// An infinite lease with 3 assertions passes the consistency check: 3 lies within 2 to 100000000,
// and the infinite lease ends the check before the rate is computed.
const DDS_LivelinessQosPolicy DDS_LIVELINESS_QOS_POLICY_DEFAULT = {DDS_AUTOMATIC_LIVELINESS_QOS,
                                                                   DDS_DURATION_INFINITE_INITIALIZER, 3};

// ---- Reliability ------------------------------------------------------------

void DDS_ReliabilityQosPolicy_get_default(DDS_ReliabilityQosPolicy *self) {
    *self = DDS_RELIABILITY_QOS_POLICY_DEFAULT;
}

DDS_Boolean DDS_ReliabilityQosPolicy_equals(const DDS_ReliabilityQosPolicy *left,
                                            const DDS_ReliabilityQosPolicy *right) {
    return nullSafeEquals(left, right, reliabilityEq);
}

// Stops at the first broken rule, so one call reports one problem at most. The second argument is
// not part of the policy: the caller must supply the state of the service request channel, because
// recovery of instance state depends on it.
DDS_Boolean DDS_ReliabilityQosPolicy_is_consistentI(const DDS_ReliabilityQosPolicy *self,
                                                    DDS_Boolean serviceRequestChannelEnabled) {
    // Zero is accepted and so is infinite.
    if (!checkDuration(self->max_blocking_time, LowerBound::Zero, true, "max_blocking_time", __func__)) {
        return DDS_BOOLEAN_FALSE;
    }
    // Application-level acknowledgment modes need reliable delivery. For example, best effort with
    // DDS_APPLICATION_AUTO_ACKNOWLEDGMENT_MODE fails here, while best effort with the protocol
    // mode goes on to the next rule.
    if (self->acknowledgment_kind != DDS_PROTOCOL_ACKNOWLEDGMENT_MODE && self->kind != DDS_RELIABLE_RELIABILITY_QOS) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICIES_ss, "reliability.kind", "reliability.acknowledgmentKind");
        return DDS_BOOLEAN_FALSE;
    }
    // Both conditions below matter only when recovery is requested; without it, a disabled channel
    // or best effort is no reason to reject the policy.
    if (self->instance_state_consistency_kind == DDS_RECOVER_INSTANCE_STATE_CONSISTENCY) {
        if (!serviceRequestChannelEnabled) {
            QosLog_exceptionTemplate(ZUV_LOG_INCOMPATIBLE_QOS_TEMPLATE,
                                     "reliability.instance_state_consistency_kind cannot be set to "
                                     "RECOVER_INSTANCE_STATE_CONSISTENCY when the service request channel has been "
                                     "disabled with the DiscoveryConfigQosPolicy.enabled_builtin_channels QoS.");
            return DDS_BOOLEAN_FALSE;
        }
        if (self->kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
            QosLog_exceptionTemplate(ZUV_LOG_INCOMPATIBLE_QOS_TEMPLATE,
                                     "reliability.instance_state_consistency_kind cannot be set to "
                                     "RECOVER_INSTANCE_STATE_CONSISTENCY when reliability.kind is set to "
                                     "DDS_BEST_EFFORT_RELIABILITY_QOS");
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_ReliabilityQosPolicy_to_presentation_reliability_kind(DDS_ReliabilityQosPolicyKind kind,
                                                                           int32_t *dst) {
    // The constants are mapped one by one, so the two enums need not share numeric values. An
    // unknown kind leaves *dst unchanged.
    switch (kind) {
        case DDS_BEST_EFFORT_RELIABILITY_QOS: *dst = PRES_BEST_EFFORT_RELIABILITY_QOS; return DDS_RETCODE_OK;
        case DDS_RELIABLE_RELIABILITY_QOS: *dst = PRES_RELIABLE_RELIABILITY_QOS; return DDS_RETCODE_OK;
        default: break;
    }
    // Reached only through the default case, since both known kinds return inside the switch.
    QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
    return DDS_RETCODE_BAD_PARAMETER;
}

DDS_ReturnCode_t DDS_ReliabilityQosPolicy_from_presentation_reliability_kind(DDS_ReliabilityQosPolicyKind *kind,
                                                                             int32_t src) {
    // The source is a plain int32_t and may hold a value outside the enum; such a value is logged
    // and *kind keeps its old content.
    switch (src) {
        case PRES_BEST_EFFORT_RELIABILITY_QOS: *kind = DDS_BEST_EFFORT_RELIABILITY_QOS; return DDS_RETCODE_OK;
        case PRES_RELIABLE_RELIABILITY_QOS: *kind = DDS_RELIABLE_RELIABILITY_QOS; return DDS_RETCODE_OK;
        default: QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "src"); return DDS_RETCODE_BAD_PARAMETER;
    }
}

DDS_ReturnCode_t DDS_ReliabilityQosPolicy_to_presentation_appack_mode_kind(
    DDS_ReliabilityQosPolicyAcknowledgmentModeKind kind, int32_t *dst) {
    // The explicit mode is handed over as the limit for the mapping because it is the last
    // acknowledgment kind. The lambda supplies the log entry for a rejected kind.
    return mapKind(kind, DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE, dst,
                   [] { QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self"); });
}

DDS_ReturnCode_t DDS_ReliabilityQosPolicy_from_presentation_appack_mode_kind(
    DDS_ReliabilityQosPolicyAcknowledgmentModeKind *kind, int32_t src) {
    // mapKind writes an int32_t, so the result lands in a local first and is cast to the enum only
    // after success. On failure *kind is not touched.
    int32_t v = 0;
    const DDS_ReturnCode_t rc = mapKind(src, DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE, &v,
                                        [] { QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "src"); });
    if (rc == DDS_RETCODE_OK) {
        *kind = static_cast<DDS_ReliabilityQosPolicyAcknowledgmentModeKind>(v);
    }
    return rc;
}

DDS_ReturnCode_t DDS_ReliabilityQosPolicy_to_presentation_instance_state_consistency_kind(
    DDS_InstanceStateConsistencyKind kind, int32_t *dst) {
    // The empty lambda means that no message is logged from here for a rejected value; the caller
    // learns of it only from the return code.
    return mapKind(kind, DDS_RECOVER_INSTANCE_STATE_CONSISTENCY, dst, [] {});
}

DDS_ReturnCode_t DDS_ReliabilityQosPolicy_from_presentation_instance_state_consistency_kind(
    DDS_InstanceStateConsistencyKind *kind, int32_t src) {
    // Same detour through a local as for the acknowledgment kind, again without a log entry on
    // failure.
    int32_t v = 0;
    const DDS_ReturnCode_t rc = mapKind(src, DDS_RECOVER_INSTANCE_STATE_CONSISTENCY, &v, [] {});
    if (rc == DDS_RETCODE_OK) {
        *kind = static_cast<DDS_InstanceStateConsistencyKind>(v);
    }
    return rc;
}

DDS_ReturnCode_t DDS_ReliabilityQosPolicy_to_presentation_qos_policy(const DDS_ReliabilityQosPolicy *self,
                                                                     struct PRESReliabilityQosPolicy *dst) {
    // The duration is stored before any kind is checked, so dst may be partly filled when an error
    // is returned and must not be used then.
    DDS_Duration_to_ntp_time(&self->max_blocking_time, &dst->maxBlockingTime);
    DDS_ReturnCode_t rc =
        DDS_ReliabilityQosPolicy_to_presentation_appack_mode_kind(self->acknowledgment_kind, &dst->acknowledgmentMode);
    // Each later step runs only while rc is OK, so the code returned belongs to the first
    // conversion that failed.
    if (rc == DDS_RETCODE_OK) {
        rc = DDS_ReliabilityQosPolicy_to_presentation_instance_state_consistency_kind(
            self->instance_state_consistency_kind, &dst->instanceStateConsistencyKind);
    }
    if (rc == DDS_RETCODE_OK) {
        rc = DDS_ReliabilityQosPolicy_to_presentation_reliability_kind(self->kind, &dst->kind);
    }
    return rc;
}

DDS_ReturnCode_t DDS_ReliabilityQosPolicy_from_presentation_qos_policy(DDS_ReliabilityQosPolicy *self,
                                                                       const struct PRESReliabilityQosPolicy *src) {
    // Written straight into self ahead of the kinds. After a failure self can hold a mix of new
    // and old members, so a caller that needs the old policy must keep a copy.
    DDS_Duration_from_ntp_time(&self->max_blocking_time, &src->maxBlockingTime);
    DDS_ReturnCode_t rc = DDS_ReliabilityQosPolicy_from_presentation_appack_mode_kind(&self->acknowledgment_kind,
                                                                                      src->acknowledgmentMode);
    if (rc == DDS_RETCODE_OK) {
        rc = DDS_ReliabilityQosPolicy_from_presentation_instance_state_consistency_kind(
            &self->instance_state_consistency_kind, src->instanceStateConsistencyKind);
    }
    if (rc == DDS_RETCODE_OK) {
        rc = DDS_ReliabilityQosPolicy_from_presentation_reliability_kind(&self->kind, src->kind);
    }
    return rc;
}

void DDS_ReliabilityQosPolicy_save(const DDS_ReliabilityQosPolicy *self, const DDS_ReliabilityQosPolicy *base,
                                   DDS_Boolean printPrivate, struct ZUVXMLSaveContext *ctx) {
    SaveElement elem("reliability", self, base, ctx, DDS_ReliabilityQosPolicy_equals);
    // A false result ends the save before the remaining members. The base kind is fetched through
    // baseOf and enumBase because base itself may be null.
    if (!saveEnum(elem, "kind", kReliabilityKinds, self->kind, enumBase(baseOf(base, &DDS_ReliabilityQosPolicy::kind)),
                  __func__)) {
        return;
    }
    DDS_Duration_save("max_blocking_time", &self->max_blocking_time,
                      baseOf(base, &DDS_ReliabilityQosPolicy::max_blocking_time), DDS_BOOLEAN_FALSE, ctx);
    if (!saveEnum(elem, "acknowledgment_kind", kAcknowledgmentKinds, self->acknowledgment_kind,
                  enumBase(baseOf(base, &DDS_ReliabilityQosPolicy::acknowledgment_kind)), __func__)) {
        return;
    }
    // The consistency kind stays out of ordinary output while it has its default value. It is
    // written when private members are requested or when the policy really asks for another kind,
    // so a non-default setting is not lost.
    if (printPrivate || self->instance_state_consistency_kind != DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY) {
        // No base value is passed, so the comparison with base plays no part for this member; the
        // condition above alone decides. Nothing follows, so the result is not needed.
        saveEnum(elem, "instance_state_consistency_kind", kConsistencyKinds, self->instance_state_consistency_kind,
                 nullptr, __func__);
    }
}

DDS_Boolean DDS_ReliabilityQosPolicyKind_fromStr(DDS_ReliabilityQosPolicyKind *out, const char *text) {
    return parseEnumInto(kReliabilityKinds, text, out);
}

// ---- Liveliness ----------------------------------------------------------------

void DDS_LivelinessQosPolicy_get_default(DDS_LivelinessQosPolicy *self) { *self = DDS_LIVELINESS_QOS_POLICY_DEFAULT; }

DDS_Boolean DDS_LivelinessQosPolicy_equals(const DDS_LivelinessQosPolicy *left, const DDS_LivelinessQosPolicy *right) {
    return nullSafeEquals(left, right, livelinessEq);
}

// The flag lets a caller check the lease alone; the assertion count is then ignored, whatever its
// value.
DDS_Boolean DDS_LivelinessQosPolicy_is_consistentI(const DDS_LivelinessQosPolicy *self, DDS_Boolean checkAssertions) {
    if (!checkDuration(self->lease_duration, LowerBound::Zero, true, "lease_duration", __func__)) {
        return DDS_BOOLEAN_FALSE;
    }
    if (!checkAssertions) {
        return DDS_BOOLEAN_TRUE;
    }
    // The range test must come before the division below: with at least 2 assertions the divisor
    // cannot be zero, and the cast to unsigned cannot turn a negative count into a huge one.
    const DDS_Long count = self->assertions_per_lease_duration;
    if (count < 2 || count > 100000000) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s,
                         "assertions_per_lease_duration is not in the range [2, 100000000]");
        return DDS_BOOLEAN_FALSE;
    }
    // An infinite lease has no finite length to divide among the assertions, so the range test is
    // all that applies.
    if (isInfinite(self->lease_duration)) {
        return DDS_BOOLEAN_TRUE;
    }
    // The lease in units of 1/65536 s must leave at least one unit per
    // assertion (at most about a million assertions per second).
    ZUVNtpTime ntp{};
    DDS_Duration_to_ntp_time(&self->lease_duration, &ntp);
    // Keeps the seconds and the top 16 bits of the fraction. A lease of 0.5 s has the fraction
    // 0x80000000 and gives 32768 units; 1 s gives 65536. The 64-bit type leaves room for the
    // shift.
    const uint64_t units = (static_cast<uint64_t>(ntp.sec) << 16) + (ntp.frac >> 16);
    // The integer quotient is zero exactly when there are fewer units than assertions. With a 1 s
    // lease, 65536 assertions give 1 and pass, while 65537 give 0 and fail. A zero lease passes
    // the duration check above but fails here for every count.
    if (units / static_cast<uint64_t>(count) == 0) {
        QosLog_exception(DDS_LOG_INCONSISTENT_POLICY_s,
                         "assertions_per_lease_duration is set to more than 1000000 assertions per second");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_LivelinessQosPolicy_to_presentation_qos_policy(const DDS_LivelinessQosPolicy *self,
                                                                    struct PRESLivelinessQosPolicy *dst) {
    // The lease and the count are already in dst when the kind is mapped, so a failed call leaves
    // them changed.
    DDS_Duration_to_ntp_time(&self->lease_duration, &dst->leaseDuration);
    dst->assertionsPerLeaseDuration = self->assertions_per_lease_duration;
    return mapKind(self->kind, DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, &dst->kind,
                   [] { QosLog_exception(DDS_LOG_SET_FAILURE_s, "livliness (unknown kind)"); });
}

DDS_ReturnCode_t DDS_LivelinessQosPolicy_from_presentation_qos_policy(DDS_LivelinessQosPolicy *self,
                                                                      const struct PRESLivelinessQosPolicy *src) {
    DDS_Duration_from_ntp_time(&self->lease_duration, &src->leaseDuration);
    self->assertions_per_lease_duration = src->assertionsPerLeaseDuration;
    // The kind goes through a local so that self->kind keeps its value if the source kind is
    // rejected, although the lease and count have been replaced by then.
    int32_t kind = 0;
    const DDS_ReturnCode_t rc = mapKind(src->kind, DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS, &kind,
                                        [] { QosLog_exception(DDS_LOG_GET_FAILURE_s, "livliness (unknown kind)"); });
    if (rc == DDS_RETCODE_OK) {
        self->kind = static_cast<DDS_LivelinessQosPolicyKind>(kind);
    }
    return rc;
}

void DDS_LivelinessQosPolicy_save(const DDS_LivelinessQosPolicy *self, const DDS_LivelinessQosPolicy *base,
                                  struct ZUVXMLSaveContext *ctx) {
    SaveElement elem("liveliness", self, base, ctx, DDS_LivelinessQosPolicy_equals);
    // If the kind cannot be saved, the lease and the assertion count are left out as well.
    if (!saveEnum(elem, "kind", kLivelinessKinds, self->kind, enumBase(baseOf(base, &DDS_LivelinessQosPolicy::kind)),
                  __func__)) {
        return;
    }
    DDS_Duration_save("lease_duration", &self->lease_duration, baseOf(base, &DDS_LivelinessQosPolicy::lease_duration),
                      DDS_BOOLEAN_FALSE, ctx);
    DDS_XMLHelper_save_long("assertions_per_lease_duration", self->assertions_per_lease_duration,
                            baseOf(base, &DDS_LivelinessQosPolicy::assertions_per_lease_duration), DDS_BOOLEAN_FALSE,
                            ctx);
}

DDS_Boolean DDS_LivelinessQosPolicyKind_fromStr(DDS_LivelinessQosPolicyKind *out, const char *text) {
    return parseEnumInto(kLivelinessKinds, text, out);
}

// ---- Deadline and lifespan ------------------------------------------------------

DDS_Boolean DDS_DeadlineQosPolicy_is_consistentI(const DDS_DeadlineQosPolicy *self) {
    // The lower bound is one nanosecond, so {0, 1} is the shortest period accepted and {0, 0} is
    // rejected. An infinite period is allowed.
    return toBoolean(checkDuration(self->period, LowerBound::OneNanosecond, true, "period", __func__));
}

DDS_Boolean DDS_DeadlineQosPolicy_equals(const DDS_DeadlineQosPolicy *left, const DDS_DeadlineQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) { return durationEq(a.period, b.period); });
}

void DDS_DeadlineQosPolicy_save(const DDS_DeadlineQosPolicy *self, const DDS_DeadlineQosPolicy *base,
                                struct ZUVXMLSaveContext *ctx) {
    saveSingleDuration("deadline", "period", self, base, &DDS_DeadlineQosPolicy::period, ctx);
}

DDS_Boolean DDS_LifespanQosPolicy_is_consistentI(const DDS_LifespanQosPolicy *self) {
    // Follows the same bounds as the deadline period: zero fails, infinite passes.
    return toBoolean(checkDuration(self->duration, LowerBound::OneNanosecond, true, "duration", __func__));
}

DDS_Boolean DDS_LifespanQosPolicy_equals(const DDS_LifespanQosPolicy *left, const DDS_LifespanQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) { return durationEq(a.duration, b.duration); });
}

void DDS_LifespanQosPolicy_save(const DDS_LifespanQosPolicy *self, const DDS_LifespanQosPolicy *base,
                                struct ZUVXMLSaveContext *ctx) {
    saveSingleDuration("lifespan", "duration", self, base, &DDS_LifespanQosPolicy::duration, ctx);
}

// ---- Latency budget --------------------------------------------------------------

DDS_LatencyBudgetQosPolicy *DDS_LatencyBudgetQosPolicy_copy(DDS_LatencyBudgetQosPolicy *self,
                                                            const DDS_LatencyBudgetQosPolicy *src) {
    *self = *src;
    return self;
}

// Compares the two fields directly and has no null handling, so both pointers must be valid.
DDS_Boolean DDS_LatencyBudgetQosPolicy_equalI(const DDS_LatencyBudgetQosPolicy *left,
                                              const DDS_LatencyBudgetQosPolicy *right) {
    return toBoolean(left->duration.sec == right->duration.sec && left->duration.nanosec == right->duration.nanosec);
}

void DDS_LatencyBudgetQosPolicy_save(const char *name, const DDS_LatencyBudgetQosPolicy *self,
                                     const DDS_LatencyBudgetQosPolicy *base, DDS_Boolean commented,
                                     struct ZUVXMLSaveContext *ctx) {
    // The null test on base must precede the comparison, which dereferences it. Without a base the
    // policy is written even if it holds default values; an earlier error in the context
    // suppresses all output.
    if (ctx->error != 0 || (base != nullptr && DDS_LatencyBudgetQosPolicy_equalI(self, base))) {
        return;
    }
    if (commented) {
        DDS_XMLHelper_save_comment_open(ctx);
    }
    {
        // The inner block ends the lifetime of elem before the comment is closed, so the element
        // is finished inside the comment and not after it.
        SaveElement elem(name, ctx);
        DDS_Duration_save("duration", &self->duration, baseOf(base, &DDS_LatencyBudgetQosPolicy::duration),
                          DDS_BOOLEAN_FALSE, ctx);
    }
    // The error is tested again because saving the element may have set it since the first test.
    if (commented && ctx->error == 0) {
        DDS_XMLHelper_save_comment_close(ctx);
    }
}

// ---- Time-based filter --------------------------------------------------------------

void DDS_TimeBasedFilterQosPolicy_get_default(DDS_TimeBasedFilterQosPolicy *self) {
    self->minimum_separation = DDS_DURATION_ZERO;
}

DDS_Boolean DDS_TimeBasedFilterQosPolicy_is_consistentI(const DDS_TimeBasedFilterQosPolicy *self) {
    // Unlike the deadline and lifespan, zero is accepted, which the default needs, and infinite is
    // refused.
    return toBoolean(checkDuration(self->minimum_separation, LowerBound::Zero, false, "minimum_separation", __func__));
}

DDS_Boolean DDS_TimeBasedFilterQosPolicy_equals(const DDS_TimeBasedFilterQosPolicy *left,
                                                const DDS_TimeBasedFilterQosPolicy *right) {
    return nullSafeEquals(left, right, [](const auto &a, const auto &b) {
        return durationEq(a.minimum_separation, b.minimum_separation);
    });
}

void DDS_TimeBasedFilterQosPolicy_save(const DDS_TimeBasedFilterQosPolicy *self,
                                       const DDS_TimeBasedFilterQosPolicy *base, struct ZUVXMLSaveContext *ctx) {
    saveSingleDuration("time_based_filter", "minimum_separation", self, base,
                       &DDS_TimeBasedFilterQosPolicy::minimum_separation, ctx);
}

void DDS_TimeBasedFilterQosPolicy_to_ntp_time(const DDS_TimeBasedFilterQosPolicy *self, struct ZUVNtpTime *ntp) {
    ntp->sec = static_cast<int64_t>(self->minimum_separation.sec);
    // Scales nanoseconds to units of 1/2^32 s with integers only: 0x89705F41 / 2^29 is just under
    // 2^32 / 10^9, about 4.294967296. For 500000000 ns the result is 2147483647, one below the
    // exact half because the factor is rounded down. The product of any 32-bit value fits in 64
    // bits, and below one second the result fits in 32 bits, so nothing carries into sec.
    ntp->frac = static_cast<uint32_t>((static_cast<uint64_t>(self->minimum_separation.nanosec) * 0x89705F41ULL) >> 29);
}

void DDS_TimeBasedFilterQosPolicy_from_ntp_time(DDS_TimeBasedFilterQosPolicy *self, const struct ZUVNtpTime *ntp) {
    DDS_Duration_from_ntp_time(&self->minimum_separation, ntp);
}

}  // extern "C"
