// The flow-controller property: its default, copy, consistency rules and
// the core's form of it.
#include <cstdint>

#include "publication/flow_controller_impl.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_flow_controller.h"
#include "runtime/log_private.h"

// Validates flow-controller settings and translates them to and from the core's property. The
// conversion to the core refuses only a scheduling policy outside 0 to 2, so the limits on period,
// bytes and tokens hold only where the consistency check has been run. The infinite-period test
// decides whether that conversion translates the period or writes the core's infinite time.
// Nothing here keeps state: the functions work on the records passed in and on one constant
// default.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

// One year: the longest finite period.
constexpr DDS_Long kMaxPeriodSec = 31536000;
// The least bytes per token when the participant has no RTPS overhead set.
constexpr DDS_Long kMinBytesPerToken = 1024;

// Public scheduling policies (round robin, earliest deadline first,
// highest priority first) in the core's numbering, and back.
constexpr int32_t kToCore[] = {PRES_FLOW_CONTROLLER_SCHED_POLICY_RR, PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF,
                               PRES_FLOW_CONTROLLER_SCHED_POLICY_HPF};
// Indexed by the core's number, so the order differs from kToCore: 0 gives earliest deadline
// first, 1 highest priority first, 2 round robin. Both tables need exactly three entries, because
// the conversions admit 0 to 2.
constexpr DDS_FlowControllerSchedulingPolicy kFromCore[] = {
    DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY, DDS_HPF_FLOW_CONTROLLER_SCHED_POLICY, DDS_RR_FLOW_CONTROLLER_SCHED_POLICY};

// Accepts the exact infinite value, or a finite period from 1 nanosecond to 31536000 seconds with
// both ends included. A period of 0 fails, and so does 31536000 s plus 1 ns. Infinity is tested
// first because it lies above the finite maximum.
bool periodConsistent(const DDS_Duration_t &p) {
    if (p.sec == DDS_DURATION_INFINITE_SEC && p.nanosec == DDS_DURATION_INFINITE_NSEC) return true;
    const DDS_Duration_t low = {0, 1};
    const DDS_Duration_t high = {kMaxPeriodSec, 0};
    return DDS_Duration_compare(&p, &low) >= 0 && DDS_Duration_compare(&p, &high) <= 0;
}

// Folds each negative limit into -1: -7 becomes -1, while 0 and 1024 pass unchanged.
int32_t unlimitedIfNegative(DDS_Long v) { return v < 0 ? -1 : v; }

}  // namespace

extern "C" {

const DDS_FlowControllerProperty_t DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT = {
    DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY, {-1, -1, 0, {1, 0}, -1}, DDS_BOOLEAN_FALSE};

void DDS_FlowControllerProperty_get_defaultI(DDS_FlowControllerProperty_t *out) {
    if (out == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "out");
        return;
    }
    *out = DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;
}

DDS_ReturnCode_t DDS_FlowControllerProperty_copy(DDS_FlowControllerProperty_t *out,
                                                 const DDS_FlowControllerProperty_t *in) {
    if (out == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "out");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (in == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "in");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *out = *in;
    return DDS_RETCODE_OK;
}

// One infinite field is enough here, whereas periodConsistent wants both before it accepts a
// period as infinite.
DDS_Boolean DDS_FlowControllerProperty_is_period_infiniteI(const DDS_FlowControllerProperty_t *self) {
    const DDS_Duration_t &p = self->token_bucket.period;
    return p.sec == DDS_DURATION_INFINITE_SEC || p.nanosec == DDS_DURATION_INFINITE_NSEC || p.nanosec == 0xffffffffU
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_FlowControllerProperty_is_consistentI(const DDS_FlowControllerProperty_t *self,
                                                      DDS_DomainParticipant *participant) {
    const DDS_FlowControllerTokenBucketProperty_t &bucket = self->token_bucket;
    const char *broken = nullptr;
    if (!periodConsistent(bucket.period)) {
        broken = "period";
    } else if (bucket.bytes_per_token != DDS_LENGTH_UNLIMITED) {
        const DDS_Long overhead = DDS_DomainParticipant_get_participant_max_rtps_overheadI(participant);
        // Without a configured overhead the floor is inclusive: 1024 passes and 1023 fails. With
        // one, a token must hold more than the overhead alone: for 512, 513 passes and 512 fails.
        const bool enough =
            overhead < 0 ? bucket.bytes_per_token >= kMinBytesPerToken : bucket.bytes_per_token > overhead;
        if (!enough) broken = "bytes_per_token";
    }
    // Only zero is refused; negative counts pass and reach the core as -1. The first broken field
    // is the one logged, since later tests run only while broken is null.
    if (broken == nullptr && bucket.max_tokens == 0) broken = "max_tokens";
    if (broken == nullptr && bucket.tokens_added_per_period == 0) broken = "tokens_added_per_period";
    if (broken != nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_INCONSISTENT_POLICY_s, broken);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_FlowControllerProperty_to_presentation_qos(const DDS_FlowControllerProperty_t *self,
                                                                PRESFlowControllerProperty *dst) {
    const int32_t policy = self->scheduling_policy;
    // Guards the table index, and comes before any write so that a refused property leaves dst
    // untouched.
    if (policy < 0 || policy > 2) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, "schedPolicy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    dst->schedulingPolicy = kToCore[policy];
    dst->isPeriodInfinite = DDS_FlowControllerProperty_is_period_infiniteI(self) ? 1 : 0;
    dst->bytesPerToken = unlimitedIfNegative(self->token_bucket.bytes_per_token);
    dst->maxTokens = unlimitedIfNegative(self->token_bucket.max_tokens);
    dst->tokensAddedPerPeriod = unlimitedIfNegative(self->token_bucket.tokens_added_per_period);
    dst->tokensLeakedPerPeriod = unlimitedIfNegative(self->token_bucket.tokens_leaked_per_period);
    if (dst->isPeriodInfinite) {
        dst->period = ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
    } else {
        DDS_Duration_to_ntp_time(&self->token_bucket.period, &dst->period);
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_FlowControllerProperty_from_presentation_qos(DDS_FlowControllerProperty_t *self,
                                                                  const PRESFlowControllerProperty *src) {
    const int32_t policy = src->schedulingPolicy;
    if (policy < 0 || policy > 2) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, "scheduling_policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    self->scheduling_policy = kFromCore[policy];
    self->token_bucket.bytes_per_token = src->bytesPerToken;
    self->token_bucket.max_tokens = src->maxTokens;
    self->token_bucket.tokens_added_per_period = src->tokensAddedPerPeriod;
    self->token_bucket.tokens_leaked_per_period = src->tokensLeakedPerPeriod;
    // The isPeriodInfinite flag is not read on the way back: the period is rebuilt from the core's
    // time alone, which is why the other direction stores an infinite time as well as the flag.
    DDS_Duration_from_ntp_time(&self->token_bucket.period, &src->period);
    return DDS_RETCODE_OK;
}

}  // extern "C"
