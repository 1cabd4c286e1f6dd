// A sample's sequence number laid out as the C library's record: a signed
// high word and an unsigned low word, counted as one 64-bit number.
#ifndef ZUV_CORE_SEQUENCE_NUMBER_HPP
#define ZUV_CORE_SEQUENCE_NUMBER_HPP

#include <cstdint>

#include "dds_c/dds_c_infrastructure.h"

namespace zuv {
namespace core {

class SequenceNumber {
public:
    SequenceNumber() : sn_{0, 0} {}
    SequenceNumber(int32_t high, uint32_t low) : sn_{high, low} {}
    explicit SequenceNumber(const DDS_SequenceNumber_t &native) : sn_(native) {}

    int32_t high() const { return sn_.high; }
    uint32_t low() const { return sn_.low; }
    // high * 2^32 + low.
    int64_t value() const;
    // Any value, negative ones too, reads back unchanged.
    SequenceNumber &value(int64_t v);

    SequenceNumber &operator+=(const SequenceNumber &other);
    SequenceNumber &operator-=(const SequenceNumber &other);
    SequenceNumber operator+(const SequenceNumber &other) const { return SequenceNumber(*this) += other; }
    SequenceNumber operator-(const SequenceNumber &other) const { return SequenceNumber(*this) -= other; }
    SequenceNumber &operator++();
    SequenceNumber operator++(int);
    SequenceNumber &operator--();
    SequenceNumber operator--(int);

    int compare(const SequenceNumber &other) const;
    bool operator==(const SequenceNumber &other) const { return compare(other) == 0; }
    bool operator!=(const SequenceNumber &other) const { return compare(other) != 0; }
    bool operator<(const SequenceNumber &other) const { return compare(other) < 0; }
    bool operator<=(const SequenceNumber &other) const { return compare(other) <= 0; }
    bool operator>(const SequenceNumber &other) const { return compare(other) > 0; }
    bool operator>=(const SequenceNumber &other) const { return compare(other) >= 0; }

    const DDS_SequenceNumber_t &native() const { return sn_; }
    DDS_SequenceNumber_t &native() { return sn_; }

private:
    DDS_SequenceNumber_t sn_;
};

}  // namespace core
}  // namespace zuv

#endif
