// Filtering on the writer's side for readers of other processes: the
// signature that names one reader's filter (its class, expression and
// parameters), and the content-filter info a DATA carries inline to tell
// the readers which filters the writer applied and how the sample fared
// with each.  A reader that finds its own signature there takes the
// writer's result instead of evaluating its filter; one that does not
// evaluates as it would without it.
//
// The info's value: a sequence of 32-bit result words (bit 31 - i % 32 of
// word i / 32 set: the sample passes filter i), then a sequence of
// signatures, each four 32-bit numbers (the 16 octets of the signature
// read big-endian), all in the parameter list's byte order.
#ifndef QOLVCORE_MIG_CONTENT_FILTER_INFO_H
#define QOLVCORE_MIG_CONTENT_FILTER_INFO_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zuv::mig {

// Discovery's content-filter property of a reader, and the inline info.
constexpr uint16_t kPidContentFilterProperty = 0x0035;
constexpr uint16_t kPidContentFilterInfo = 0x0055;

using FilterSignature = std::array<uint8_t, 16>;

// The MD5 digest of the class name, the expression and each parameter,
// every one with its terminating NUL.
FilterSignature filterSignatureOf(const std::string &className, const std::string &expression,
                                  const std::vector<std::string> &parameters);

struct FilterResult {
    FilterSignature signature{};
    bool passed = false;
};

// The info's value (little-endian, as this system's submessages are).
std::vector<uint8_t> encodeContentFilterInfo(const std::vector<FilterResult> &results);

enum class FilterInfoVerdict : uint8_t { kNotFiltered, kPassed, kFilteredOut };

// What the info says of the filter with this signature; kNotFiltered when
// it does not name it or the value does not hold together.
FilterInfoVerdict verdictInContentFilterInfo(const uint8_t *value, size_t size, bool littleEndian,
                                             const FilterSignature &signature);

}  // namespace zuv::mig

#endif
