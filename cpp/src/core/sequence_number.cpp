// Sequence-number arithmetic: the low words wrap and carry into (or
// borrow from) the high words.
#include "zuv/core/sequence_number.hpp"

namespace zuv::core {

// Treats a signed high word and an unsigned low word as one 64-bit number, with conversion,
// addition, subtraction, stepping and ordering. The arithmetic is done on unsigned words because
// signed overflow is undefined in C++, so the number wraps around at its ends.
int64_t SequenceNumber::value() const { return int64_t{sn_.high} * 4294967296ll + sn_.low; }

SequenceNumber &SequenceNumber::value(int64_t v) {
    // Floor division by 2^32, so that negative values read back too.
    sn_.high = static_cast<int32_t>(v >> 32);
    // The cast keeps the lowest 32 bits: -1 is stored as high -1 and low 0xffffffff, and value()
    // gives -1 * 2^32 + 4294967295 = -1 again.
    sn_.low = static_cast<uint32_t>(v);
    return *this;
}

SequenceNumber &SequenceNumber::operator+=(const SequenceNumber &other) {
    const uint32_t low = sn_.low + other.sn_.low;
    // An unsigned sum smaller than one of its terms has wrapped: 0xffffffff + 2 gives 1, so 1 is
    // carried.
    const int32_t carry = low < sn_.low ? 1 : 0;
    sn_.high = static_cast<int32_t>(static_cast<uint32_t>(sn_.high) + static_cast<uint32_t>(other.sn_.high) +
                                    static_cast<uint32_t>(carry));
    sn_.low = low;
    return *this;
}

SequenceNumber &SequenceNumber::operator-=(const SequenceNumber &other) {
    // The borrow must be found before the low word is changed below.
    const int32_t borrow = sn_.low < other.sn_.low ? 1 : 0;
    sn_.high = static_cast<int32_t>(static_cast<uint32_t>(sn_.high) - static_cast<uint32_t>(other.sn_.high) -
                                    static_cast<uint32_t>(borrow));
    sn_.low -= other.sn_.low;
    return *this;
}

SequenceNumber &SequenceNumber::operator++() {
    if (sn_.low == 0xffffffffu) sn_.high = static_cast<int32_t>(static_cast<uint32_t>(sn_.high) + 1u);
    ++sn_.low;
    return *this;
}

SequenceNumber SequenceNumber::operator++(int) {
    SequenceNumber before(*this);
    ++*this;
    return before;
}

SequenceNumber &SequenceNumber::operator--() {
    if (sn_.low == 0) sn_.high = static_cast<int32_t>(static_cast<uint32_t>(sn_.high) - 1u);
    --sn_.low;
    return *this;
}

SequenceNumber SequenceNumber::operator--(int) {
    SequenceNumber before(*this);
    --*this;
    return before;
}

int SequenceNumber::compare(const SequenceNumber &other) const {
    // The signed high words decide first; the low words matter only when those are equal.
    if (sn_.high != other.sn_.high) return sn_.high < other.sn_.high ? -1 : 1;
    if (sn_.low != other.sn_.low) return sn_.low < other.sn_.low ? -1 : 1;
    return 0;
}

}  // namespace zuv::core
