// Times, durations and sequence numbers: special values, the exact
// conversions to and from the core's NTP time, comparisons, counts, the
// XML form of a duration and the printed form of a sequence number.
#include <cinttypes>
#include <cstdint>

#include "dds_c/dds_c_infrastructure.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/log.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/xml_save.h"
#include "xml/xml_save_helper.h"

namespace {

// Converts times and durations between the DDS structures and NTP form, a second count with a
// 32-bit binary fraction, and compares, counts and prints them. The conversions match special
// values before any arithmetic, and ordinary values then go through shared helpers. Both
// comparisons run through one template that picks the isInfinite overload for its type. Apart from
// the constants defined here the functions share no state, and the nanosecond and millisecond
// counts saturate instead of overflowing.
constexpr uint32_t kNanosecPerSec = 1000000000u;
constexpr int32_t kDurationInfiniteSec = 0x7fffffff;
constexpr uint32_t kDurationInfiniteNsec = 0x7fffffffu;

bool isInfinite(const DDS_Time_t &t) {
    // Both fields must match, so a time with only one field at its infinite value is still finite.
    return t.sec == DDS_TIME_INFINITE.sec && t.nanosec == DDS_TIME_INFINITE.nanosec;
}

bool isInfinite(const DDS_Duration_t &d) {
    // One field is enough here: {5, 0x7fffffff} is infinite although its seconds are small.
    return d.sec == kDurationInfiniteSec || d.nanosec == kDurationInfiniteNsec || d.nanosec == 0xffffffffu;
}

void setNtp(ZUVNtpTime *ntp, int64_t sec, uint32_t frac) {
    ntp->sec = sec;
    ntp->frac = frac;
}

// Nanoseconds of an NTP fraction, rounded up so that a round trip keeps
// the nanoseconds; *carry is set when they reach a whole second.
uint32_t nanosecOf(uint32_t frac, bool *carry) {
    // When the rounded value reaches 1000000000 the result is 0 with the carry set, and the caller
    // must add that second itself.
    uint32_t ns = ZUVNtpTime_nanosecFromFraction(frac);
    *carry = ns >= kNanosecPerSec;
    return *carry ? ns - kNanosecPerSec : ns;
}

// Every infinite value equals every other infinite one.
template <typename T>
int compareValues(const T &left, const T &right) {
    // Infinite operands are settled before the fields are compared, since two infinite durations
    // may differ in them: {0x7fffffff, 0} and {1, 0x7fffffff} give 0.
    if (isInfinite(left)) return isInfinite(right) ? 0 : 1;
    if (isInfinite(right)) return -1;
    // Seconds decide and nanoseconds only break a tie, so the order relies on nanoseconds below
    // one second.
    if (left.sec != right.sec) return left.sec > right.sec ? 1 : -1;
    if (left.nanosec != right.nanosec) return left.nanosec > right.nanosec ? 1 : -1;
    return 0;
}

}  // namespace

extern "C" {

const DDS_LongLong DDS_TIME_INVALID_SEC = -1;
const DDS_UnsignedLong DDS_TIME_INVALID_NSEC = 0xffffffffu;
const DDS_Time_t DDS_TIME_INVALID = DDS_TIME_INVALID_INITIALIZER;
const DDS_Time_t DDS_TIME_INFINITE = DDS_TIME_INFINITE_INITIALIZER;
// The largest time is the infinite one, which is why DDS_Time_from_ntp_time stores DDS_TIME_MAX
// for an infinite NTP time.
const DDS_Time_t DDS_TIME_MAX = DDS_TIME_INFINITE_INITIALIZER;
const DDS_Time_t DDS_TIME_AUTO = DDS_TIME_AUTO_INITIALIZER;
const DDS_LongLong DDS_TIME_MAX_SEC_VALUE = 4294967295LL;

const DDS_Long DDS_DURATION_INFINITE_SEC = kDurationInfiniteSec;
const DDS_UnsignedLong DDS_DURATION_INFINITE_NSEC = kDurationInfiniteNsec;
const DDS_Duration_t DDS_DURATION_INFINITE = DDS_DURATION_INFINITE_INITIALIZER;
const DDS_Long DDS_DURATION_ZERO_SEC = 0;
const DDS_UnsignedLong DDS_DURATION_ZERO_NSEC = 0;
const DDS_Duration_t DDS_DURATION_ZERO = DDS_DURATION_ZERO_INITIALIZER;
const DDS_Long DDS_DURATION_AUTO_SEC = -1;
const DDS_UnsignedLong DDS_DURATION_AUTO_NSEC = 0;
const DDS_Duration_t DDS_DURATION_AUTO = DDS_DURATION_AUTO_INITIALIZER;
const DDS_Duration_t DDS_DURATION_INVALID = DDS_DURATION_INVALID_INITIALIZER;

const DDS_SequenceNumber_t DDS_SEQUENCE_NUMBER_UNKNOWN = DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER;
const DDS_SequenceNumber_t DDS_SEQUENCE_NUMBER_ZERO = DDS_SEQUENCE_NUMBER_ZERO_INITIALIZER;
const DDS_SequenceNumber_t DDS_SEQUENCE_NUMBER_MAX = DDS_SEQUENCE_NUMBER_MAX_INITIALIZER;
// Shares its initializer with the unknown number, so the two cannot be told apart by value.
const DDS_SequenceNumber_t DDS_AUTO_SEQUENCE_NUMBER = DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER;

void DDS_Time_to_ntp_time(const DDS_Time_t *self, ZUVNtpTime *ntp) {
    // Any negative second count becomes the invalid NTP time, whatever the nanoseconds are.
    if (self->sec < 0) {
        setNtp(ntp, ZUV_NTP_TIME_INVALID_SEC, ZUV_NTP_TIME_INVALID_FRAC);
    } else if (isInfinite(*self)) {
        setNtp(ntp, ZUV_NTP_TIME_INFINITE_SEC, ZUV_NTP_TIME_INFINITE_FRAC);
    } else {
        setNtp(ntp, self->sec, ZUVNtpTime_fractionFromNanosec(self->nanosec));
    }
}

void DDS_Time_from_ntp_time(DDS_Time_t *self, const ZUVNtpTime *ntp) {
    // A null source reads as the largest time, and so does a second count at or past the infinite
    // one, whatever its fraction.
    if (ntp == nullptr || ntp->sec >= ZUV_NTP_TIME_INFINITE_SEC) {
        *self = DDS_TIME_MAX;
        return;
    }
    // The automatic and the invalid time share the second count -1 and differ only in the
    // fraction, so both are matched before the general conversion.
    if (ntp->sec == -1 && ntp->frac == ZUV_NTP_TIME_AUTO_FRAC) {
        *self = DDS_TIME_AUTO;
        return;
    }
    if (ntp->sec == -1 && ntp->frac == ZUV_NTP_TIME_INVALID_FRAC) {
        *self = DDS_TIME_INVALID;
        return;
    }
    bool carry = false;
    self->nanosec = nanosecOf(ntp->frac, &carry);
    // With 9 seconds and a fraction that rounds up to a whole second, the result is {10, 0}.
    self->sec = ntp->sec + (carry ? 1 : 0);
}

void DDS_Duration_to_ntp_time(const DDS_Duration_t *self, ZUVNtpTime *ntp) {
    // Infinity is tested before the split below, which would otherwise turn 0x7fffffff nanoseconds
    // into 2 seconds and 147483647 nanoseconds.
    if (isInfinite(*self)) {
        setNtp(ntp, ZUV_NTP_TIME_INFINITE_SEC, ZUV_NTP_TIME_INFINITE_FRAC);
    } else if (self->sec == -1 && self->nanosec == 0) {
        setNtp(ntp, ZUV_NTP_TIME_AUTO_SEC, ZUV_NTP_TIME_AUTO_FRAC);
    } else {
        // Whole seconds held in the nanoseconds move to the seconds.
        int64_t sec = static_cast<int64_t>(self->sec) + self->nanosec / kNanosecPerSec;
        setNtp(ntp, sec, ZUVNtpTime_fractionFromNanosec(self->nanosec % kNanosecPerSec));
    }
}

void DDS_Duration_from_ntp_time(DDS_Duration_t *self, const ZUVNtpTime *ntp) {
    // The seconds of a duration are a signed 32-bit field, so counts from 0x80000000 up do not fit
    // and become infinite.
    if (ntp == nullptr || ntp->sec >= 0x80000000LL) {
        *self = DDS_DURATION_INFINITE;
        return;
    }
    if (ntp->sec == -1 && ntp->frac == ZUV_NTP_TIME_INVALID_FRAC) {
        *self = DDS_DURATION_INVALID;
        return;
    }
    if (ntp->sec == -1 && ntp->frac == ZUV_NTP_TIME_AUTO_FRAC) {
        *self = DDS_DURATION_AUTO;
        return;
    }
    bool carry = false;
    self->nanosec = nanosecOf(ntp->frac, &carry);
    auto sec = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ntp->sec)));
    // At 0x7fffffff seconds the carry is dropped, because the increment would overflow the signed
    // value; that count already reads as infinite.
    if (carry && sec != kDurationInfiniteSec) ++sec;
    self->sec = sec;
}

int DDS_Time_compare(const DDS_Time_t *left, const DDS_Time_t *right) { return compareValues(*left, *right); }

int DDS_Duration_compare(const DDS_Duration_t *left, const DDS_Duration_t *right) {
    return compareValues(*left, *right);
}

DDS_LongLong DDS_Time_to_nanosecs(const DDS_Time_t *self) {
    constexpr int64_t kMaxSec = INT64_MAX / kNanosecPerSec;  // 9223372036
    // Checked before the multiplication: 9223372036 seconds still fit as nanoseconds, one more
    // does not.
    if (self->sec > kMaxSec) return INT64_MAX;
    // Times far below zero saturate too rather than overflow.
    if (self->sec < -kMaxSec) return INT64_MIN;
    int64_t n = self->sec * kNanosecPerSec;
    // At the largest second count the product is 9223372036000000000, so up to 854775807
    // nanoseconds fit and more saturate. Subtracting on the right keeps the test itself from
    // overflowing.
    if (n > INT64_MAX - static_cast<int64_t>(self->nanosec)) return INT64_MAX;
    return n + self->nanosec;
}

DDS_LongLong DDS_Time_to_millisecs(const DDS_Time_t *self) {
    constexpr int64_t kMaxSec = INT64_MAX / 1000;  // 9223372036854775
    if (self->sec > kMaxSec) return INT64_MAX;
    if (self->sec < -kMaxSec) return INT64_MIN;
    // The division drops the rest, so 1999999 nanoseconds count as 1 millisecond.
    int64_t m = self->nanosec / 1000000u;
    int64_t n = self->sec * 1000;
    if (n > INT64_MAX - m) return INT64_MAX;
    return n + m;
}

DDS_Boolean DDS_Duration_isPositive(const DDS_Duration_t *self) {
    if (isInfinite(*self)) return DDS_BOOLEAN_TRUE;
    // Nanoseconds matter only when the seconds are 0: {0, 1} is positive, {-1, 5} is not.
    if (self->sec != 0) return self->sec > 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return self->nanosec != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_Duration_save(const char *name, const DDS_Duration_t *self, const DDS_Duration_t *base, DDS_Boolean comment,
                       ZUVXMLSaveContext *context) {
    // An error already recorded in the context stops further output.
    if (context == nullptr || self == nullptr || context->error != 0) return;
    // A value equal to its base is left out; with a null base it is written whatever it is.
    if (base != nullptr && base->sec == self->sec && base->nanosec == self->nanosec) return;
    if (comment) DDS_XMLHelper_save_comment_open(context);
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_OPEN, context);
    ZUVXMLSaveContext_indent(context);
    // Each field picks its symbolic name on its own, so a duration can be saved with one symbol
    // and one number.
    if (self->sec == kDurationInfiniteSec) {
        ZUVXMLSaveContext_freeform(context, "<sec>DURATION_INFINITE_SEC</sec>\n");
    } else {
        ZUVXMLSaveContext_freeform(context, "<sec>%" PRId32 "</sec>\n", self->sec);
    }
    ZUVXMLSaveContext_indent(context);
    if (self->nanosec == kDurationInfiniteNsec) {
        ZUVXMLSaveContext_freeform(context, "<nanosec>DURATION_INFINITE_NSEC</nanosec>\n");
    } else {
        ZUVXMLSaveContext_freeform(context, "<nanosec>%" PRIu32 "</nanosec>\n", self->nanosec);
    }
    DDS_XMLHelper_save_tag(name, DDS_XML_TAG_CONTAINER_CLOSE, context);
    if (comment) DDS_XMLHelper_save_comment_close(context);
}

void DDS_SequenceNumber_tPlugin_print(const DDS_SequenceNumber_t *self, const char *description,
                                      DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(self, description, indent)) return;
    ZUVCdrType_printLong(&self->high, "high", indent + 1);
    ZUVCdrType_printUnsignedLong(&self->low, "low", indent + 1);
}

}  // extern "C"
