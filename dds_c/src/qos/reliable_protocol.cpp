// The reliable writer and reader protocol settings: defaults, equality and
// consistency.
#include "dds_c/dds_c_policy_extension.h"
#include "qos/policy_convention.h"
#include "qos/policy_rules.h"

// Supplies defaults, copies, comparisons and consistency checks for the settings of the reliable
// writer and reader. Comparisons feed pairs of members into a Diff, which remembers whether all
// matched and can log the first mismatch. Consistency checks chain rules with &&, so evaluation
// ends at the first rule that fails. The functions share no changing state, and a policy is
// modified only by get_default and copy. The comparison and consistency functions expect valid
// pointers, except that comparing a pointer with itself succeeds before anything is dereferenced.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// Upper limit in seconds for the two NACK response delays of the writer; the other durations
// checked here use kMaxDurationSec.
constexpr DDS_Long kOneDaySec = 86400;

// Equal durations count as ordered, so a minimum may be the same as its maximum.
bool durLe(const DDS_Duration_t &a, const DDS_Duration_t &b) { return DDS_Duration_compare(&a, &b) <= 0; }

// Compares member after member; logs the first difference when asked.
class Diff {
public:
    // Keeps the method pointer without copying the text, so the string must outlive the object.
    // The callers pass __func__, which has static storage.
    Diff(bool log, const char *method) : log_(log), method_(method) {}
    template <class T>
    Diff &operator()(const T &a, const T &b, const char *member) {
        // Once a difference is found, later members are neither compared nor logged. If
        // low_watermark and max_heartbeat_retries both differ, only low_watermark is named,
        // because it comes first in the chain.
        if (equal_ && !same(a, b)) {
            equal_ = false;
            if (log_) {
                DDSLog_messageParamString(DDS_LOG_LEVEL_WARN, SUBMODULE, method_, ZUV_LOG_ANY_FAILURE_s, "equal %s",
                                          member);
            }
        }
        // Returning the object itself is what lets calls be chained as d(...)(...).
        return *this;
    }
    // Being explicit, it does not convert silently to a number; the callers use static_cast to
    // obtain the result.
    explicit operator bool() const { return equal_; }

private:
    // Overload resolution prefers this plain function to the template for durations, which are C
    // structs with no == of their own. The template serves the counts and flags.
    static bool same(const DDS_Duration_t &a, const DDS_Duration_t &b) { return durationEq(a, b); }
    template <class T>
    static bool same(const T &a, const T &b) {
        return a == b;
    }
    // Starts true and only ever changes to false, so a Diff that was given no members reports
    // equality.
    bool equal_ = true;
    bool log_;
    const char *method_;
};

// With all set, five more members are compared: two about virtual heartbeats, plus the multicast
// heartbeat, the multicast resend threshold and the repair piggyback flag. Without it, writers
// that differ only in those are treated as equal. A new member of the struct has to be added to
// one of the chains or differences in it go unnoticed.
bool writerEqual(const DDS_RtpsReliableWriterProtocol_t &l, const DDS_RtpsReliableWriterProtocol_t &r, bool all,
                 bool log, const char *method) {
    Diff d(log, method);
    // The order of the chain decides which name is logged when several members differ.
    d(l.low_watermark, r.low_watermark, "low_watermark")(l.high_watermark, r.high_watermark, "high_watermark")(
        l.heartbeat_period, r.heartbeat_period, "heartbeat_period")(l.fast_heartbeat_period, r.fast_heartbeat_period,
                                                                    "fast_heartbeat_period")(
        l.late_joiner_heartbeat_period, r.late_joiner_heartbeat_period, "late_joiner_heartbeat_period");
    // Stands between the two unconditional chains, so a difference in the virtual heartbeat
    // settings is reported ahead of one in max_heartbeat_retries.
    if (all) {
        d(l.virtual_heartbeat_period, r.virtual_heartbeat_period, "virtual_heartbeat_period")(
            l.samples_per_virtual_heartbeat, r.samples_per_virtual_heartbeat, "samples_per_virtual_heartbeat");
    }
    // Compared on every call, regardless of all. The keep-duration members count even when
    // adaptive keep duration is off, so this tests equal settings and not equal behaviour.
    d(l.max_heartbeat_retries, r.max_heartbeat_retries, "max_heartbeat_retries")(
        l.inactivate_nonprogressing_readers, r.inactivate_nonprogressing_readers, "inactivate_nonprogressing_readers")(
        l.heartbeats_per_max_samples, r.heartbeats_per_max_samples, "heartbeats_per_max_samples")(
        l.min_nack_response_delay, r.min_nack_response_delay, "min_nack_response_delay")(
        l.max_nack_response_delay, r.max_nack_response_delay, "max_nack_response_delay")(
        l.nack_suppression_duration, r.nack_suppression_duration, "nack_suppression_duration")(
        l.max_bytes_per_nack_response, r.max_bytes_per_nack_response, "max_bytes_per_nack_response")(
        l.disable_positive_acks_min_sample_keep_duration, r.disable_positive_acks_min_sample_keep_duration,
        "disable_positive_acks_min_sample_keep_duration")(l.disable_positive_acks_max_sample_keep_duration,
                                                          r.disable_positive_acks_max_sample_keep_duration,
                                                          "disable_positive_acks_max_sample_keep_duration")(
        l.disable_positive_acks_sample_min_separation, r.disable_positive_acks_sample_min_separation,
        "disable_positive_acks_sample_min_separation")(l.disable_positive_acks_enable_adaptive_sample_keep_duration,
                                                       r.disable_positive_acks_enable_adaptive_sample_keep_duration,
                                                       "disable_positive_acks_enable_adaptive_sample_keep_duration")(
        l.disable_positive_acks_enable_spin_wait, r.disable_positive_acks_enable_spin_wait,
        "disable_positive_acks_enable_spin_wait")(l.disable_positive_acks_increase_sample_keep_duration_factor,
                                                  r.disable_positive_acks_increase_sample_keep_duration_factor,
                                                  "disable_positive_acks_increase_sample_keep_duration_factor")(
        l.disable_positive_acks_decrease_sample_keep_duration_factor,
        r.disable_positive_acks_decrease_sample_keep_duration_factor,
        "disable_positive_acks_decrease_sample_keep_duration_factor")(l.min_send_window_size, r.min_send_window_size,
                                                                      "min_send_window_size")(
        l.max_send_window_size, r.max_send_window_size, "max_send_window_size")(
        l.send_window_update_period, r.send_window_update_period, "send_window_update_period")(
        l.send_window_increase_factor, r.send_window_increase_factor, "send_window_increase_factor")(
        l.send_window_decrease_factor, r.send_window_decrease_factor, "send_window_decrease_factor");
    if (all) {
        d(l.enable_multicast_periodic_heartbeat, r.enable_multicast_periodic_heartbeat,
          "enable_multicast_periodic_heartbeat")(l.multicast_resend_threshold, r.multicast_resend_threshold,
                                                 "multicast_resend_threshold")(l.disable_repair_piggyback_heartbeat,
                                                                               r.disable_repair_piggyback_heartbeat,
                                                                               "disable_repair_piggyback_heartbeat");
    }
    return static_cast<bool>(d);
}

}  // namespace

extern "C" {

// The values are positional, so they must stay in the member order of the struct; two swapped
// numbers would still compile. Swapping the neighbours 95 and 150, for instance, would give a
// decrease factor of 150, which the consistency check rejects because its limit is 100. The set as
// it stands satisfies the ordering rules: watermark 0 is below 1, the three heartbeat periods are
// equal at 3 s, and the NACK delay runs from 0 to 200 ms.
const DDS_RtpsReliableWriterProtocol_t DDS_RTPS_RELIABLE_WRITER_PROTOCOL_DEFAULT = {
    0,       // low_watermark
    1,       // high_watermark
    {3, 0},  // heartbeat_period
    {3, 0},  // fast_heartbeat_period
    {3, 0},  // late_joiner_heartbeat_period
    DDS_DURATION_AUTO_INITIALIZER,
    DDS_LENGTH_UNLIMITED,  // samples_per_virtual_heartbeat
    10,                    // max_heartbeat_retries
    DDS_BOOLEAN_FALSE,     // inactivate_nonprogressing_readers
    8,                     // heartbeats_per_max_samples
    {0, 0},                // min_nack_response_delay
    {0, 200000000},        // max_nack_response_delay
    {0, 0},                // nack_suppression_duration
    131072,                // max_bytes_per_nack_response
    {0, 1000000},          // disable_positive_acks_min_sample_keep_duration
    {1, 0},                // disable_positive_acks_max_sample_keep_duration
    {0, 100000},           // disable_positive_acks_sample_min_separation
    DDS_BOOLEAN_TRUE,      // disable_positive_acks_enable_adaptive_sample_keep_duration
    DDS_BOOLEAN_FALSE,     // disable_positive_acks_enable_spin_wait
    95,                    // decrease factor
    150,                   // increase factor
    DDS_LENGTH_UNLIMITED,  // min_send_window_size
    DDS_LENGTH_UNLIMITED,  // max_send_window_size
    {3, 0},                // send_window_update_period
    105,                   // send_window_increase_factor
    70,                    // send_window_decrease_factor
    DDS_BOOLEAN_FALSE,     // enable_multicast_periodic_heartbeat
    2,                     // multicast_resend_threshold
    DDS_BOOLEAN_FALSE,     // disable_repair_piggyback_heartbeat
};

void DDS_RtpsReliableWriterProtocol_get_default(DDS_RtpsReliableWriterProtocol_t *self) {
    *self = DDS_RTPS_RELIABLE_WRITER_PROTOCOL_DEFAULT;
}

// Does nothing: the settings are copied by plain assignment, and no member is released here.
void DDS_RtpsReliableWriterProtocol_finalize(DDS_RtpsReliableWriterProtocol_t *) {}

DDS_RtpsReliableWriterProtocol_t *DDS_RtpsReliableWriterProtocol_copy(DDS_RtpsReliableWriterProtocol_t *self,
                                                                      const DDS_RtpsReliableWriterProtocol_t *src) {
    // A null on either side returns nullptr and leaves the destination as it was, so the result
    // doubles as a success test.
    if (self == nullptr || src == nullptr) {
        return nullptr;
    }
    *self = *src;
    return self;
}

DDS_Boolean DDS_RtpsReliableWriterProtocol_equals(const DDS_RtpsReliableWriterProtocol_t *left,
                                                  const DDS_RtpsReliableWriterProtocol_t *right) {
    // Compares the full set of members and logs nothing. Identical pointers, including two nulls,
    // are equal at once; otherwise both must be non-null because they are dereferenced.
    return toBoolean(left == right || writerEqual(*left, *right, true, false, __func__));
}

DDS_Boolean DDS_RtpsReliableWriterProtocol_is_equalI(const DDS_RtpsReliableWriterProtocol_t *left,
                                                     const DDS_RtpsReliableWriterProtocol_t *right,
                                                     DDS_Boolean log_difference) {
    // The flag feeds two arguments. Nonzero compares the full set and logs the first difference;
    // zero stays silent and leaves out the five optional members. The answer can therefore depend
    // on the flag: two writers that differ only in multicast_resend_threshold are equal with zero
    // and different with nonzero.
    return toBoolean(left == right || writerEqual(*left, *right, log_difference != 0, log_difference != 0, __func__));
}

// Tests ranges and the relations between members. The position of a rule in the chain decides
// which problem is found first when a policy breaks several of them.
DDS_Boolean DDS_RtpsReliableWriterProtocol_is_consistentI(const DDS_RtpsReliableWriterProtocol_t *s) {
    // Built with the name of this function, and used by every rule in the chain below.
    Rules r(__func__);
    // A local copy of the automatic value, which the virtual heartbeat period may hold in place of
    // a real length of time.
    const DDS_Duration_t autoPeriod = DDS_DURATION_AUTO;
    // The shortest virtual heartbeat period accepted when it is not automatic; zero is therefore
    // refused.
    const DDS_Duration_t oneNs = {0, 1};
    // Relations hold beside the ranges. The low watermark must be strictly below the high one,
    // unless that is unlimited: 1 and 1 fail, 0 and 1 pass. The fast and late-joiner periods may
    // equal heartbeat_period but not exceed it. The minimum keep duration must not exceed the
    // maximum only while adaptive keep duration is on. Send window sizes only have to be nonzero,
    // which leaves room for the unlimited value. The window increase factor must be above 100 and
    // the decrease factor at most 99, so neither can leave the window unchanged.
    const bool ok =
        r.count(s->low_watermark, 0, 100000000, false, "low_watermark") &&
        r.count(s->high_watermark, 1, 100000000, true, "high_watermark") &&
        r.pair(s->high_watermark == DDS_LENGTH_UNLIMITED || s->low_watermark < s->high_watermark, "high_watermark",
               "low_watermark") &&
        r.positiveDuration(s->heartbeat_period, kMaxDurationSec, "heartbeat_period") &&
        r.positiveDuration(s->fast_heartbeat_period, kMaxDurationSec, "fast_heartbeat_period") &&
        r.pair(durLe(s->fast_heartbeat_period, s->heartbeat_period), "fast_heartbeat_period", "heartbeat_period") &&
        r.positiveDuration(s->late_joiner_heartbeat_period, kMaxDurationSec, "late_joiner_heartbeat_period") &&
        r.pair(durLe(s->late_joiner_heartbeat_period, s->heartbeat_period), "late_joiner_heartbeat_period",
               "heartbeat_period") &&
        r.check(durationEq(s->virtual_heartbeat_period, autoPeriod) ||
                    DDS_Duration_compare(&s->virtual_heartbeat_period, &oneNs) >= 0,
                "virtual heartbeat_period") &&
        r.count(s->samples_per_virtual_heartbeat, 1, 1000000, true, "samples_per_virtual_heartbeat") &&
        r.count(s->max_heartbeat_retries, 1, 1000000, true, "max_heartbeat_retries") &&
        r.count(s->heartbeats_per_max_samples, 0, 100000000, false, "heartbeats_per_max_samples") &&
        r.duration(s->min_nack_response_delay, LowerBound::Zero, kOneDaySec, "min_nack_response_delay") &&
        r.pair(durLe(s->min_nack_response_delay, s->max_nack_response_delay), "min_nack_response_delay",
               "max_nack_response_delay") &&
        r.duration(s->max_nack_response_delay, LowerBound::Zero, kOneDaySec, "max_nack_response_delay") &&
        r.duration(s->nack_suppression_duration, LowerBound::Zero, kMaxDurationSec, "nack_suppression_duration") &&
        r.count(s->max_bytes_per_nack_response, 0, 1073741824, false, "max_bytes_per_nack_response") &&
        r.duration(s->disable_positive_acks_min_sample_keep_duration, LowerBound::Zero, kMaxDurationSec,
                   "disable_positive_acks_min_sample_keep_duration") &&
        r.duration(s->disable_positive_acks_max_sample_keep_duration, LowerBound::Zero, kMaxDurationSec,
                   "disable_positive_acks_max_sample_keep_duration") &&
        r.duration(s->disable_positive_acks_sample_min_separation, LowerBound::Zero, kMaxDurationSec,
                   "disable_positive_acks_sample_min_separation") &&
        r.pair(!s->disable_positive_acks_enable_adaptive_sample_keep_duration ||
                   durLe(s->disable_positive_acks_min_sample_keep_duration,
                         s->disable_positive_acks_max_sample_keep_duration),
               "disable_positive_acks_min_sample_keep_duration", "disable_positive_acks_max_sample_keep_duration") &&
        r.count(s->disable_positive_acks_decrease_sample_keep_duration_factor, 1, 100, false,
                "disable_positive_acks_decrease_sample_keep_duration_factor") &&
        r.count(s->disable_positive_acks_increase_sample_keep_duration_factor, 100, 50000, false,
                "disable_positive_acks_increase_sample_keep_duration_factor") &&
        r.check(s->min_send_window_size != 0, "min_send_window_size") &&
        r.check(s->max_send_window_size != 0, "max_send_window_size") &&
        r.check(s->send_window_increase_factor > 100, "send_window_increase_factor") &&
        r.count(s->send_window_decrease_factor, 1, 99, false, "send_window_decrease_factor") &&
        r.duration(s->send_window_update_period, LowerBound::Zero, kMaxDurationSec, "send_window_update_period") &&
        r.check(s->multicast_resend_threshold >= 1, "multicast_resend_threshold");
    return toBoolean(ok);
}

// ---- Reader -------------------------------------------------------------------

void DDS_RtpsReliableReaderProtocol_get_default(DDS_RtpsReliableReaderProtocol_t *self) {
    // Members are assigned by name here, so their order in the struct does not matter, but a new
    // member stays unset until a line is added for it.
    self->min_heartbeat_response_delay = {0, 0};
    // 500 ms, which keeps the maximum above the zero minimum as the consistency check demands.
    self->max_heartbeat_response_delay = {0, 500000000};
    // 62500000 ns is 62.5 ms.
    self->heartbeat_suppression_duration = {0, 62500000};
    self->nack_period = {5, 0};
    // Any window of at least 1 passes the consistency check; zero does not.
    self->receive_window_size = 256;
    self->round_trip_time = {0, 0};
    self->app_ack_period = {5, 0};
    self->min_app_ack_response_keep_duration = {0, 0};
    self->samples_per_app_ack = 1;
}

DDS_RtpsReliableReaderProtocol_t *DDS_RtpsReliableReaderProtocol_copy(DDS_RtpsReliableReaderProtocol_t *self,
                                                                      const DDS_RtpsReliableReaderProtocol_t *src) {
    // Follows the writer copy: a null argument gives nullptr and changes nothing, and success
    // returns the destination.
    if (self == nullptr || src == nullptr) {
        return nullptr;
    }
    *self = *src;
    return self;
}

// The second flag decides whether max_heartbeat_response_delay takes part. Without it, readers
// whose maximum delays are 500 ms and 1 s but are otherwise the same compare as equal.
DDS_Boolean DDS_RtpsReliableReaderProtocol_equalI(const DDS_RtpsReliableReaderProtocol_t *l,
                                                  const DDS_RtpsReliableReaderProtocol_t *r, DDS_Boolean log_difference,
                                                  DDS_Boolean with_max_delay) {
    // Also covers two null pointers. A single null is not handled and would be dereferenced below.
    if (l == r) {
        return DDS_BOOLEAN_TRUE;
    }
    // Logging affects only the message; unlike in the writer comparison, it has no influence on
    // which members are compared.
    Diff d(log_difference != 0, __func__);
    d(l->min_heartbeat_response_delay, r->min_heartbeat_response_delay, "min_heartbeat_response_delay");
    // Sits directly after the minimum delay, so a differing maximum is logged before any later
    // member.
    if (with_max_delay) {
        d(l->max_heartbeat_response_delay, r->max_heartbeat_response_delay, "max_heartbeat_response_delay");
    }
    d(l->heartbeat_suppression_duration, r->heartbeat_suppression_duration, "heartbeat_suppression_duration")(
        l->nack_period, r->nack_period, "nack_period")(l->round_trip_time, r->round_trip_time, "round_trip_time")(
        l->receive_window_size, r->receive_window_size, "receive_window_size")(l->app_ack_period, r->app_ack_period,
                                                                               "app_ack_period")(
        l->min_app_ack_response_keep_duration, r->min_app_ack_response_keep_duration,
        "min_app_ack_response_keep_duration")(l->samples_per_app_ack, r->samples_per_app_ack, "samples_per_app_ack");
    return toBoolean(static_cast<bool>(d));
}

DDS_Boolean DDS_RtpsReliableReaderProtocol_equals(const DDS_RtpsReliableReaderProtocol_t *left,
                                                  const DDS_RtpsReliableReaderProtocol_t *right) {
    // The strict and silent form: it includes the maximum response delay and logs nothing.
    return DDS_RtpsReliableReaderProtocol_equalI(left, right, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE);
}

DDS_Boolean DDS_RtpsReliableReaderProtocol_is_consistentI(const DDS_RtpsReliableReaderProtocol_t *s) {
    // Carries the name of this function for the rules that follow.
    Rules r(__func__);
    // The minimum response delay is compared with the maximum before the maximum has had its own
    // range test, so a bad maximum may first show up as a broken pair. With a minimum of 600 ms
    // and a maximum of 500 ms the pair fails and later members are not examined; equal delays
    // pass. The NACK and application acknowledgment periods must be positive, whereas the
    // suppression, round-trip and keep durations may be zero, as the defaults are for the last
    // two.
    const bool ok = r.duration(s->min_heartbeat_response_delay, LowerBound::Zero, kMaxDurationSec,
                               "min_heartbeat_response_delay") &&
                    r.pair(durLe(s->min_heartbeat_response_delay, s->max_heartbeat_response_delay),
                           "min_heartbeat_response_delay", "max_heartbeat_response_delay") &&
                    r.duration(s->max_heartbeat_response_delay, LowerBound::Zero, kMaxDurationSec,
                               "max_heartbeat_response_delay") &&
                    r.duration(s->heartbeat_suppression_duration, LowerBound::Zero, kMaxDurationSec,
                               "heartbeat_suppression_duration") &&
                    r.positiveDuration(s->nack_period, kMaxDurationSec, "nack_period") &&
                    r.check(s->receive_window_size >= 1, "receive_window_size") &&
                    r.duration(s->round_trip_time, LowerBound::Zero, kMaxDurationSec, "round_trip_time") &&
                    r.positiveDuration(s->app_ack_period, kMaxDurationSec, "app_ack_period") &&
                    r.duration(s->min_app_ack_response_keep_duration, LowerBound::Zero, kMaxDurationSec,
                               "min_app_ack_response_keep_duration") &&
                    r.count(s->samples_per_app_ack, 1, 1000000, true, "samples_per_app_ack");
    return toBoolean(ok);
}

}  // extern "C"
