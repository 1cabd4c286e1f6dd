// Time arithmetic and conversions: sums saturate at the maximum time,
// differences at zero; conversions that do not fit their result throw.
#include "dds/core/time.hpp"

#include <cmath>
#include <stdexcept>

namespace dds::core {

namespace {

// Implements times as whole seconds plus nanoseconds: special values, conversions to and from
// other units, comparison, and arithmetic with durations. Results are brought back into range by
// carrying or borrowing one thousand million nanoseconds per second. The maximum time acts as
// infinity: adding to it or subtracting from it leaves it unchanged. The conversions to integers
// share one helper that checks for overflow, and negative seconds convert to 0.
constexpr int64_t kTimeNanosPerSec = 1000000000;
constexpr int64_t kTimeMaxSec = 0x7fffffffffffffffll;
constexpr double kTimeExactSecLimit = 4503599627370496.0;  // 2^52

// sec * scale + part, or std::overflow_error with text when the seconds
// pass limit or the sum wraps; negative seconds give 0.
uint64_t scaledTime(int64_t sec, uint64_t scale, uint64_t part, uint64_t limit, const char *text) {
    if (sec < 0) return 0;
    const uint64_t s = static_cast<uint64_t>(sec);
    // This check keeps the multiplication below from wrapping; the later one catches the added
    // part. In microseconds, 18446744073709 seconds pass, but the sum wraps once the part exceeds
    // 551615.
    if (s > limit) throw std::overflow_error(text);
    const uint64_t whole = s * scale;
    const uint64_t sum = whole + part;
    if (sum < whole) throw std::overflow_error(text);
    return sum;
}

}  // namespace

const Time &Time::zero() {
    static const Time value(0, 0);
    return value;
}

const Time &Time::invalid() {
    static const Time value(-1, 0xffffffffu);
    return value;
}

const Time &Time::maximum() {
    static const Time value(kTimeMaxSec, 0xffffffffu);
    return value;
}

Time Time::from_microsecs(uint64_t us) {
    // The remainder becomes nanoseconds: 1500000 microseconds give 1 second and 500000000
    // nanoseconds.
    return Time(static_cast<int64_t>(us / 1000000), static_cast<uint32_t>((us % 1000000) * 1000));
}

Time Time::from_millisecs(uint64_t ms) {
    return Time(static_cast<int64_t>(ms / 1000), static_cast<uint32_t>((ms % 1000) * 1000000));
}

Time Time::from_secs(double x) {
    if (!(x > 0)) return zero();  // negative, zero or not a number
    double integral = 0;
    const double fraction = std::modf(x, &integral);
    // Larger values, infinity included, are cut to 2^52 seconds. From there on a double has no
    // room for a fraction.
    if (integral > kTimeExactSecLimit) return Time(static_cast<int64_t>(kTimeExactSecLimit), 0);
    // The cast drops what is below a nanosecond; 1.5 gives 1 second and 500000000 nanoseconds.
    return Time(static_cast<int64_t>(integral), static_cast<uint32_t>(fraction * 1e9));
}

uint64_t Time::to_microsecs() const {
    return scaledTime(t_.sec, 1000000, t_.nanosec / 1000, 18446744073709ull,
                      "Time in microseconds exceeds the maximum value that can be stored in an uint64_t");
}

uint64_t Time::to_millisecs() const {
    return scaledTime(t_.sec, 1000, t_.nanosec / 1000000, 18446744073709551ull,
                      "Time in milliseconds exceeds the maximum value that can be stored in an uint64_t");
}

uint64_t Time::to_nanosecs() const {
    return scaledTime(t_.sec, kTimeNanosPerSec, t_.nanosec, 18446744073ull,
                      "Time in nanoseconds exceeds the maximum value that can be stored in an uint64_t");
}

double Time::to_secs() const {
    if (t_.sec < 0) return 0.0;
    if (static_cast<double>(t_.sec) > kTimeExactSecLimit) {
        throw std::overflow_error("Conversion to double leads to precision loss");
    }
    return static_cast<double>(t_.sec) + t_.nanosec / 1e9;
}

int Time::compare(const Time &other) const {
    if (t_.sec != other.t_.sec) return t_.sec < other.t_.sec ? -1 : 1;
    if (t_.nanosec != other.t_.nanosec) return t_.nanosec < other.t_.nanosec ? -1 : 1;
    return 0;
}

Time &Time::operator+=(const Duration &d) {
    if (*this == maximum() || d == Duration::infinite()) return *this = maximum();
    // Subtracting from the maximum avoids an overflow in the test itself, and the sign check keeps
    // that subtraction in range.
    if (t_.sec >= 0 && kTimeMaxSec - t_.sec < d.sec()) return *this = maximum();
    int64_t sec = t_.sec + d.sec();
    int64_t nanosec = int64_t{t_.nanosec} + d.nanosec();
    if (nanosec >= kTimeNanosPerSec) {
        // The carry can exceed 1, since the nanosecond fields are 32-bit values that may hold more
        // than a second. Normally it is 1: 1.7 s + 0.6 s gives 1300000000 nanoseconds, so 2
        // seconds and 300000000.
        const int64_t carry = nanosec / kTimeNanosPerSec;
        if (sec > kTimeMaxSec - carry) return *this = maximum();
        sec += carry;
        nanosec %= kTimeNanosPerSec;
    }
    t_.sec = sec;
    t_.nanosec = static_cast<uint32_t>(nanosec);
    return *this;
}

Time &Time::operator-=(const Duration &d) {
    if (*this == maximum()) return *this;
    if (d == Duration::infinite()) return *this = zero();
    int64_t sec = 0;
    // On overflow the sign of the duration tells the direction: a positive one ran below the
    // range, a negative one above it.
    if (__builtin_sub_overflow(t_.sec, int64_t{d.sec()}, &sec)) return *this = d.sec() > 0 ? zero() : maximum();
    int64_t nanosec = t_.nanosec;
    // Borrows a second when needed: 5.2 s - 1.5 s starts as 4 seconds, then becomes 3 seconds and
    // 1200000000 - 500000000 = 700000000 nanoseconds.
    if (t_.nanosec < d.nanosec()) {
        nanosec += kTimeNanosPerSec;
        sec -= 1;
    }
    nanosec -= d.nanosec();
    // Tested after the borrow, so that 1 s - 1.5 s, whose seconds first come to 0, also ends at
    // zero.
    if (sec < 0) return *this = zero();
    t_.sec = sec;
    t_.nanosec = static_cast<uint32_t>(nanosec);
    return *this;
}

Time operator+(const Time &time, const Duration &duration) { return Time(time) += duration; }
Time operator+(const Duration &duration, const Time &time) { return Time(time) += duration; }
Time operator-(const Time &time, const Duration &duration) { return Time(time) -= duration; }

Duration operator-(const Time &left, const Time &right) {
    if (left == Time::maximum()) return Duration::infinite();
    int64_t sec = 0;
    const bool wrapped = __builtin_sub_overflow(left.sec(), right.sec(), &sec);
    // A duration has 32-bit seconds. A wrapped difference with the left side larger is far too big
    // and throws; with the left side smaller it is negative and gives zero below.
    if ((wrapped && left.sec() > right.sec()) || (!wrapped && sec > 0x7fffffff)) {
        throw std::overflow_error("Time exceeds the maximum duration");
    }
    if (wrapped) return Duration::zero();
    int64_t nanosec = left.nanosec();
    if (left.nanosec() < right.nanosec()) {
        nanosec += kTimeNanosPerSec;
        sec -= 1;
    }
    nanosec -= right.nanosec();
    if (sec < 0) return Duration::zero();
    return Duration(static_cast<int32_t>(sec), static_cast<uint32_t>(nanosec));
}

}  // namespace dds::core
