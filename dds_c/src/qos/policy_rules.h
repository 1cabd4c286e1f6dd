// Range rules of the policies' consistency checks: the first broken rule
// logs the member's name (or the pair's names) and stops the check.
#ifndef DDS_C_QOS_POLICY_RULES_H
#define DDS_C_QOS_POLICY_RULES_H

#include "qos/policy_convention.h"

namespace qolv::qos {

// Reports the first broken rule with the member's name (or the pair).
class Rules {
public:
    explicit Rules(const char *method) : method_(method) {}

    bool count(DDS_Long v, DDS_Long lo, DDS_Long hi, bool unlimitedAllowed, const char *member) {
        return check((unlimitedAllowed && v == DDS_LENGTH_UNLIMITED) || (v >= lo && v <= hi), member);
    }
    // lo <= d <= hiSec seconds; an infinite duration is above every bound.
    bool duration(const DDS_Duration_t &d, LowerBound lo, DDS_Long hiSec, const char *member) {
        return check(!isInfinite(d) && inRange(d, lo, hiSec), member);
    }
    // 0 < d <= hiSec seconds.
    bool positiveDuration(const DDS_Duration_t &d, DDS_Long hiSec, const char *member) {
        return duration(d, LowerBound::OneNanosecond, hiSec, member);
    }
    bool check(bool ok, const char *member) {
        if (!ok) {
            DDSLog_exception(DDS_SUBMODULE_MASK_INFRASTRUCTURE, method_, DDS_LOG_INCONSISTENT_POLICY_s, member);
        }
        return ok;
    }
    bool pair(bool ok, const char *first, const char *second) {
        if (!ok) {
            DDSLog_exception(DDS_SUBMODULE_MASK_INFRASTRUCTURE, method_, DDS_LOG_INCONSISTENT_POLICIES_ss, first,
                             second);
        }
        return ok;
    }

private:
    static bool inRange(const DDS_Duration_t &d, LowerBound lo, DDS_Long hiSec) {
        const DDS_Duration_t low = {0, lo == LowerBound::OneNanosecond ? 1U : 0U};
        const DDS_Duration_t high = {hiSec, 0};
        return DDS_Duration_compare(&d, &low) >= 0 && DDS_Duration_compare(&d, &high) <= 0;
    }
    const char *method_;
};

}  // namespace qolv::qos

#endif
