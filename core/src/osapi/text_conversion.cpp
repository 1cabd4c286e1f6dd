// Number and UTF-8 conversions of user text.  Numbers go through the C
// library's conversions, with errno telling a range error apart from
// malformed text; UTF-8 is decoded strictly (shortest form, no
// surrogates), so invalid input is refused rather than guessed at.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "osapi/text_blanks.h"
#include "qolvcore/text_conversion.h"

namespace {

// The conversion stopped at stop: success when it read something and
// what follows is the caller's (end given) or only blanks.
bool finished(const char *text, char *stop, char **end) {
    if (stop == text) return false;
    if (end != nullptr) {
        *end = stop;
        return true;
    }
    while (zuv::osapi::isBlank(*stop)) ++stop;
    return *stop == '\0';
}

void setRange(int *rangeError, bool value) {
    if (rangeError != nullptr) *rangeError = value ? 1 : 0;
}

// The lead byte's sequence length, first value bits and smallest code
// point; 0 for a byte that cannot start a sequence.
size_t leadOf(unsigned char c, uint32_t *bits, uint32_t *smallest) {
    if (c < 0x80) {
        *bits = c;
        *smallest = 0;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        *bits = c & 0x1Fu;
        *smallest = 0x80;
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        *bits = c & 0x0Fu;
        *smallest = 0x800;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        *bits = c & 0x07u;
        *smallest = 0x10000;
        return 4;
    }
    return 0;
}

}  // namespace

extern "C" {

int ZUVOsapiUtility_strtoll(const char *text, char **end, int64_t *value, int base, int *rangeError) {
    setRange(rangeError, false);
    if (text == nullptr || value == nullptr || base == 1 || base < 0 || base > 36) return 0;
    char *stop = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &stop, base);
    bool outOfRange = errno == ERANGE;
    if (!finished(text, stop, end)) return 0;
    if (outOfRange) {
        setRange(rangeError, true);
        return 0;
    }
    *value = static_cast<int64_t>(v);
    return 1;
}

int ZUVOsapiUtility_strtod(const char *text, char **end, double *value, int *rangeError) {
    setRange(rangeError, false);
    if (text == nullptr || value == nullptr) return 0;
    char *stop = nullptr;
    errno = 0;
    double v = std::strtod(text, &stop);
    bool outOfRange = errno == ERANGE && (std::isinf(v) || v == 0.0);
    if (!finished(text, stop, end)) return 0;
    if (outOfRange) {
        setRange(rangeError, true);
        return 0;
    }
    *value = v;
    return 1;
}

int32_t ZUVOsapiUtility_stringUtf8ToCodepoint(const char *text, size_t length, uint32_t *codepoint) {
    if (text == nullptr || codepoint == nullptr || length == 0) return -1;
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    uint32_t v = 0, smallest = 0;
    size_t n = leadOf(s[0], &v, &smallest);
    if (n == 0 || n > length) return -1;
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0u) != 0x80u) return -1;
        v = (v << 6) | (s[i] & 0x3Fu);
    }
    if (v < smallest || v > 0x10FFFFu || (v >= 0xD800u && v <= 0xDFFFu)) return -1;
    *codepoint = v;
    return static_cast<int32_t>(n);
}

int32_t ZUVOsapiUtility_stringUtf8ToUtf16(uint16_t *out, size_t capacity, const char *text) {
    if (text == nullptr) return -1;
    size_t remaining = 0;
    while (text[remaining] != '\0') ++remaining;
    size_t units = 0;
    while (remaining > 0) {
        uint32_t cp = 0;
        int32_t n = ZUVOsapiUtility_stringUtf8ToCodepoint(text, remaining, &cp);
        if (n < 0) return -1;
        size_t needed = cp > 0xFFFFu ? 2 : 1;
        if (units + needed > 0x7FFFFFFFu) return -1;
        if (out != nullptr) {
            if (units + needed + 1 > capacity) return -1;
            if (needed == 2) {
                out[units] = static_cast<uint16_t>(0xD800u + ((cp - 0x10000u) >> 10));
                out[units + 1] = static_cast<uint16_t>(0xDC00u + ((cp - 0x10000u) & 0x3FFu));
            } else {
                out[units] = static_cast<uint16_t>(cp);
            }
        }
        units += needed;
        text += n;
        remaining -= static_cast<size_t>(n);
    }
    if (out != nullptr) {
        if (units + 1 > capacity) return -1;
        out[units] = 0;
    }
    return static_cast<int32_t>(units);
}

}  // extern "C"
