// Duration arithmetic: every result that would pass the largest finite
// duration is infinite, every negative result zero.
#include "dds/core/duration.hpp"

#include <utility>

#include "dds/core/exception.hpp"

namespace dds::core {

namespace {

// Builds durations from counts of microseconds, milliseconds or seconds, turns them back into
// single numbers, and compares and combines them as a seconds part plus a nanoseconds part.
// Infinity is one reserved pair of values, so +=, -= and * test for it before any arithmetic. Sums
// go through saturatedDuration; the other operations carry or borrow by themselves. Binary + and -
// apply the compound operators to a copy of the left operand. Sums, differences and products are
// formed in 64 bits and checked before the cast to 32-bit parts.
constexpr int64_t kDurationNanosPerSec = 1000000000;
constexpr int64_t kDurationMaxSec = 0x7fffffff;

bool isInfiniteDuration(const Duration &d) { return d == Duration::infinite(); }

// (sec, nanosec) with nanosec below one second, or infinite when the
// seconds reach the limit.
Duration saturatedDuration(int64_t sec, int64_t nanosec) {
    if (sec >= kDurationMaxSec) return Duration::infinite();
    if (nanosec >= kDurationNanosPerSec) {
        sec += nanosec / kDurationNanosPerSec;
        nanosec %= kDurationNanosPerSec;
        if (sec >= kDurationMaxSec) return Duration::infinite();
    }
    return Duration(static_cast<int32_t>(sec), static_cast<uint32_t>(nanosec));
}

}  // namespace

const Duration &Duration::zero() {
    static const Duration value(0, 0);
    return value;
}

// The nanoseconds part is above one second, which a normalised duration never has, so no finite
// result is mistaken for infinity and compare orders it last.
const Duration &Duration::infinite() {
    static const Duration value(0x7fffffff, 0x7fffffffu);
    return value;
}

const Duration &Duration::automatic() {
    static const Duration value(-1, 0);
    return value;
}

Duration Duration::from_microsecs(uint64_t us) {
    if (us >= 2147483647999999ull) return infinite();
    return Duration(static_cast<int32_t>(us / 1000000), static_cast<uint32_t>((us % 1000000) * 1000));
}

Duration Duration::from_millisecs(uint64_t ms) {
    if (ms >= 2147483647999ull) return infinite();
    return Duration(static_cast<int32_t>(ms / 1000), static_cast<uint32_t>((ms % 1000) * 1000000));
}

Duration Duration::from_secs(double x) {
    if (x >= 0x7fffffff + 0.999999999) return infinite();
    if (!(x > 0)) return zero();  // negative, zero or not a number
    // The cast drops the fraction, which becomes nanoseconds: 1.5 gives sec 1 and (1.5 - 1) * 1e9
    // = 500000000. The checks above keep x within the range of int32_t.
    const auto sec = static_cast<int32_t>(x);
    return Duration(sec, static_cast<uint32_t>((x - sec) * 1e9));
}

int64_t Duration::to_nanosecs() const { return int64_t{d_.sec} * kDurationNanosPerSec + d_.nanosec; }
int64_t Duration::to_microsecs() const { return int64_t{d_.sec} * 1000000 + d_.nanosec / 1000; }
int64_t Duration::to_millisecs() const { return int64_t{d_.sec} * 1000 + d_.nanosec / 1000000; }
double Duration::to_secs() const { return d_.sec + d_.nanosec / 1e9; }

int Duration::compare(const Duration &other) const {
    if (d_.sec != other.d_.sec) return d_.sec < other.d_.sec ? -1 : 1;
    if (d_.nanosec != other.d_.nanosec) return d_.nanosec < other.d_.nanosec ? -1 : 1;
    return 0;
}

Duration &Duration::operator+=(const Duration &other) {
    if (isInfiniteDuration(*this) || isInfiniteDuration(other)) return *this = infinite();
    // (1, 600000000) + (2, 700000000) arrives as 3 and 1300000000 and is carried to (4,
    // 300000000).
    return *this = saturatedDuration(int64_t{d_.sec} + other.d_.sec, int64_t{d_.nanosec} + other.d_.nanosec);
}

Duration &Duration::operator-=(const Duration &other) {
    // Tested before the other operand, so infinity minus infinity stays infinite.
    if (isInfiniteDuration(*this)) return *this;
    if (isInfiniteDuration(other)) return *this = zero();
    int64_t sec = int64_t{d_.sec} - other.d_.sec;
    int64_t nanosec = d_.nanosec;
    // Borrows one second so the difference cannot go below zero: (5, 200000000) - (2, 700000000)
    // becomes 1200000000 - 700000000 with sec 2, giving (2, 500000000).
    if (d_.nanosec < other.d_.nanosec) {
        nanosec += kDurationNanosPerSec;
        sec -= 1;
    }
    nanosec -= other.d_.nanosec;
    if (sec < 0) return *this = zero();
    return *this = Duration(static_cast<int32_t>(sec), static_cast<uint32_t>(nanosec));
}

Duration Duration::operator+(const Duration &other) const { return Duration(*this) += other; }
Duration Duration::operator-(const Duration &other) const { return Duration(*this) -= other; }

Duration Duration::operator/(uint32_t k) const {
    if (k == 0) throw InvalidArgumentError("division of a duration by zero");
    // Widening k keeps the division signed. The seconds left over are spread as nanoseconds: (5,
    // 0) / 2 gives sec 2, rest 1 and 1000000000 / 2 = 500000000.
    const int64_t sec = d_.sec / static_cast<int64_t>(k);
    const int64_t rest = d_.sec % static_cast<int64_t>(k);
    const int64_t nanosec = (rest * kDurationNanosPerSec + d_.nanosec) / static_cast<int64_t>(k);
    return Duration(static_cast<int32_t>(sec), static_cast<uint32_t>(nanosec));
}

void Duration::swap(Duration &other) { std::swap(d_, other.d_); }

Duration operator*(const Duration &d, uint32_t k) {
    if (d == Duration::infinite()) return Duration::infinite();
    // (1, 500000000) * 3 gives nanos 1500000000, so one second is carried and the result is (4,
    // 500000000).
    const uint64_t nanos = uint64_t{k} * d.nanosec();
    const int64_t sec = int64_t{k} * d.sec() + static_cast<int64_t>(nanos / kDurationNanosPerSec);
    if (sec >= kDurationMaxSec) return Duration::infinite();
    return Duration(static_cast<int32_t>(sec), static_cast<uint32_t>(nanos % kDurationNanosPerSec));
}

Duration operator*(uint32_t k, const Duration &d) { return d * k; }

}  // namespace dds::core
