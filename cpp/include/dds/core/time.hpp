// A point in time laid out as the C library's time record: it saturates at
// its maximum and at zero; conversions that cannot be represented throw
// std::overflow_error.
#ifndef DDS_CORE_TIME_HPP
#define DDS_CORE_TIME_HPP

#include <cstdint>

#include "dds/core/duration.hpp"
#include "dds_c/dds_c_infrastructure.h"

namespace dds {
namespace core {

class Time {
public:
    Time() : t_{0, 0} {}
    Time(int64_t sec, uint32_t nanosec) : t_{sec, nanosec} {}
    explicit Time(const DDS_Time_t &native) : t_(native) {}

    static const Time &zero();
    static const Time &invalid();
    static const Time &maximum();

    static Time from_microsecs(uint64_t microseconds);
    static Time from_millisecs(uint64_t milliseconds);
    // A negative or not-a-number count of seconds gives zero.
    static Time from_secs(double seconds);

    int64_t sec() const { return t_.sec; }
    void sec(int64_t s) { t_.sec = s; }
    uint32_t nanosec() const { return t_.nanosec; }
    void nanosec(uint32_t ns) { t_.nanosec = ns; }

    uint64_t to_microsecs() const;
    uint64_t to_millisecs() const;
    uint64_t to_nanosecs() const;
    double to_secs() const;

    int compare(const Time &other) const;
    bool operator==(const Time &other) const { return compare(other) == 0; }
    bool operator!=(const Time &other) const { return compare(other) != 0; }
    bool operator<(const Time &other) const { return compare(other) < 0; }
    bool operator<=(const Time &other) const { return compare(other) <= 0; }
    bool operator>(const Time &other) const { return compare(other) > 0; }
    bool operator>=(const Time &other) const { return compare(other) >= 0; }

    Time &operator+=(const Duration &duration);
    Time &operator-=(const Duration &duration);

    const DDS_Time_t &native() const { return t_; }
    DDS_Time_t &native() { return t_; }

private:
    DDS_Time_t t_;
};

Time operator+(const Time &time, const Duration &duration);
Time operator+(const Duration &duration, const Time &time);
Time operator-(const Time &time, const Duration &duration);
// The span from right to left; throws std::overflow_error beyond the
// largest duration.
Duration operator-(const Time &left, const Time &right);

}  // namespace core
}  // namespace dds

#endif
