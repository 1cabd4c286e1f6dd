// Checked number conversions: every character of the number is looked
// at, so a sign where none belongs or a value too large for its type is
// refused instead of wrapping.  A refusal leaves errno saying which it
// was, so that callers can tell a number out of range from no number.
#include <cerrno>
#include <cstdint>

#include "osapi/text_blanks.h"
#include "qolvcore/osapi.h"

namespace {

int digitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

bool refuse(int why) {
    errno = why;
    return false;
}

// Reads [blanks][sign][0x]digits[blanks].  On success gives the sign and
// the magnitude; a magnitude beyond 64 bits fails with ERANGE, anything
// that is no number with EINVAL.
bool scan(const char *text, char **end, int base, bool allowSign, bool &negative, uint64_t &magnitude) {
    if (text == nullptr || base == 1 || base < 0 || base > 36) return refuse(EINVAL);
    const char *p = text;
    while (zuv::osapi::isBlank(*p)) ++p;
    negative = false;
    if (*p == '+' || *p == '-') {
        if (!allowSign) return refuse(EINVAL);
        negative = *p == '-';
        ++p;
    }
    if ((base == 16 || base == 0) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitOf(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (base == 0) {
        base = 10;
    }
    const uint64_t b = static_cast<uint64_t>(base);
    uint64_t value = 0;
    const char *first = p;
    bool tooLarge = false;
    for (int d; (d = digitOf(*p)) < base; ++p) {
        if (value > (UINT64_MAX - static_cast<uint64_t>(d)) / b) tooLarge = true;
        value = value * b + static_cast<uint64_t>(d);
    }
    if (p == first) return refuse(EINVAL);
    if (end != nullptr) {
        *end = const_cast<char *>(p);
    } else {
        const char *rest = p;
        while (zuv::osapi::isBlank(*rest)) ++rest;
        if (*rest != '\0') return refuse(EINVAL);
    }
    if (tooLarge) return refuse(ERANGE);
    magnitude = value;
    return true;
}

}  // namespace

extern "C" {

int ZUVOsapiUtility_strtolWithBase(const char *text, char **end, int32_t *value, int base) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (value == nullptr || !scan(text, end, base, true, negative, magnitude)) return 0;
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (magnitude > limit) return static_cast<int>(refuse(ERANGE));
    *value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return 1;
}

int ZUVOsapiUtility_strtoulWithBase(const char *text, char **end, uint32_t *value, int base) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (value == nullptr || !scan(text, end, base, false, negative, magnitude)) return 0;
    if (magnitude > UINT32_MAX) return static_cast<int>(refuse(ERANGE));
    *value = static_cast<uint32_t>(magnitude);
    return 1;
}

int ZUVOsapiUtility_strtoull(const char *text, char **end, uint64_t *value, int base) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (value == nullptr || !scan(text, end, base, false, negative, magnitude)) return 0;
    *value = magnitude;
    return 1;
}

}  // extern "C"
