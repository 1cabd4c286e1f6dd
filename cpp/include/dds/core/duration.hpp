// A span of time laid out as the C library's duration record: it saturates
// at infinite and at zero instead of wrapping.
#ifndef DDS_CORE_DURATION_HPP
#define DDS_CORE_DURATION_HPP

#include <cstdint>

#include "dds_c/dds_c_infrastructure.h"

namespace dds {
namespace core {

class Duration {
public:
    Duration() : d_{0, 0} {}
    Duration(int32_t sec, uint32_t nanosec) : d_{sec, nanosec} {}
    explicit Duration(const DDS_Duration_t &native) : d_(native) {}

    static const Duration &zero();
    static const Duration &infinite();
    static const Duration &automatic();

    // Saturate at infinite; a negative or not-a-number count of seconds
    // gives zero.
    static Duration from_microsecs(uint64_t microseconds);
    static Duration from_millisecs(uint64_t milliseconds);
    static Duration from_secs(double seconds);

    int32_t sec() const { return d_.sec; }
    void sec(int32_t s) { d_.sec = s; }
    uint32_t nanosec() const { return d_.nanosec; }
    void nanosec(uint32_t ns) { d_.nanosec = ns; }

    int64_t to_nanosecs() const;
    int64_t to_microsecs() const;
    int64_t to_millisecs() const;
    double to_secs() const;

    int compare(const Duration &other) const;
    bool operator==(const Duration &other) const { return compare(other) == 0; }
    bool operator!=(const Duration &other) const { return compare(other) != 0; }
    bool operator<(const Duration &other) const { return compare(other) < 0; }
    bool operator<=(const Duration &other) const { return compare(other) <= 0; }
    bool operator>(const Duration &other) const { return compare(other) > 0; }
    bool operator>=(const Duration &other) const { return compare(other) >= 0; }

    Duration &operator+=(const Duration &other);
    Duration &operator-=(const Duration &other);
    Duration operator+(const Duration &other) const;
    Duration operator-(const Duration &other) const;
    // Division by zero throws InvalidArgumentError.
    Duration operator/(uint32_t divisor) const;
    void swap(Duration &other);

    const DDS_Duration_t &native() const { return d_; }
    DDS_Duration_t &native() { return d_; }

private:
    DDS_Duration_t d_;
};

Duration operator*(const Duration &duration, uint32_t factor);
Duration operator*(uint32_t factor, const Duration &duration);

}  // namespace core
}  // namespace dds

#endif
