// Bounded string operations, clocks and the environment-or-file reader.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "osapi/text_file.h"
#include "qolvcore/osapi.h"

extern "C" {

// Bounded string helpers, saturating addition, clock reads and a settings lookup, with C linkage.
// The copy and append functions all end in ZUVOsapiUtility_strncpy and share its rule: capacity
// leaves out the terminator, so the buffer needs capacity + 1 bytes. Text that does not fit is
// cut, terminated and reported as a failure. ZUVOsapi_envVarOrFileGet takes the full buffer size
// instead.
int ZUVOsapiUtility_strtoptr(const char *text, void **pointer) {
    if (text == nullptr || pointer == nullptr) return 0;
    const char *digits = text;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits += 2;
    if (*digits == '\0') return 0;
    // Checked by hand because strtoull would also accept leading spaces, a sign or a second 0x.
    for (const char *p = digits; *p != '\0'; ++p) {
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return 0;
    }
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(digits, &end, 16);
    // Zero is refused too, so success means a non-null pointer; on failure *pointer keeps its old
    // value.
    if (errno != 0 || end == nullptr || *end != '\0' || value > UINTPTR_MAX || value == 0) return 0;
    *pointer = reinterpret_cast<void *>(static_cast<uintptr_t>(value));
    return 1;
}

int32_t ZUVOsapiUtility_int32PlusN(int32_t value, int32_t n) {
    // Added in 64 bits, where two 32-bit values cannot overflow, then clamped: INT32_MAX plus 1
    // stays INT32_MAX.
    const int64_t sum = int64_t{value} + n;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum));
}

char *ZUVOsapiUtility_strTrim(char *text) {
    if (text == nullptr) return nullptr;
    char *start = text;
    while (std::isspace(static_cast<unsigned char>(*start))) ++start;
    size_t n = std::strlen(start);
    while (n > 0 && std::isspace(static_cast<unsigned char>(start[n - 1]))) --n;
    // The ranges may overlap, hence memmove. Text of spaces alone gives n = 0 and becomes empty.
    std::memmove(text, start, n);
    text[n] = '\0';
    return text;
}

char *ZUVOsapiUtility_strncpy(char *dst, size_t capacity, const char *src, size_t n) {
    if (dst == nullptr || src == nullptr) return nullptr;
    size_t len = strnlen(src, n);
    // With capacity 3, "abc" fits exactly, while "abcd" leaves "abc" in dst and returns null.
    if (len > capacity) {
        std::memcpy(dst, src, capacity);
        dst[capacity] = '\0';
        return nullptr;
    }
    std::memcpy(dst, src, len);
    dst[len] = '\0';
    return dst;
}

char *ZUVOsapiUtility_strcpy(char *dst, size_t capacity, const char *src) {
    return ZUVOsapiUtility_strncpy(dst, capacity, src, SIZE_MAX);
}

char *ZUVOsapiUtility_strncat(char *dst, size_t capacity, const char *src, size_t n) {
    if (dst == nullptr || src == nullptr) return nullptr;
    // Looks one past capacity to tell a full string from one with no terminator in range, which is
    // refused untouched.
    size_t used = strnlen(dst, capacity + 1);
    if (used > capacity) return nullptr;
    return ZUVOsapiUtility_strncpy(dst + used, capacity - used, src, n) != nullptr ? dst : nullptr;
}

char *ZUVOsapiUtility_strcat(char *dst, size_t capacity, const char *src) {
    return ZUVOsapiUtility_strncat(dst, capacity, src, SIZE_MAX);
}

int ZUVOsapiUtility_vsnprintf(char *dst, size_t capacity, const char *fmt, va_list ap) {
    if (dst == nullptr || fmt == nullptr) return -1;
    // Returns the length the full text needs: 12345 printed with capacity 4 leaves "1234" in dst,
    // and n = 5 becomes -1.
    int n = std::vsnprintf(dst, capacity + 1, fmt, ap);
    if (n < 0 || static_cast<size_t>(n) > capacity) return -1;
    return n;
}

int ZUVOsapiUtility_snprintf(char *dst, size_t capacity, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = ZUVOsapiUtility_vsnprintf(dst, capacity, fmt, ap);
    va_end(ap);
    return n;
}

static void toNtp(const timespec &ts, ZUVNtpTime *out) {
    out->sec = static_cast<int64_t>(ts.tv_sec);
    // Nanoseconds become units of 1/2^32 second: 500000000 gives 2147483648. With tv_nsec below
    // 10^9 the shifted value fits 64 bits.
    out->frac = static_cast<uint32_t>((static_cast<uint64_t>(ts.tv_nsec) << 32) / 1000000000ull);
}

void ZUVOsapi_getSystemTime(ZUVNtpTime *now) {
    if (now == nullptr) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    toNtp(ts, now);
}

void ZUVOsapi_getMonotonicTime(ZUVNtpTime *now) {
    if (now == nullptr) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    toNtp(ts, now);
}

char *ZUVOsapi_envVarOrFileGet(char *buf, size_t size, const char *varName, const char *fileName, char delimiter) {
    if (buf == nullptr || size == 0) return nullptr;
    if (varName != nullptr) {
        const char *v = std::getenv(varName);
        // A variable set to nothing counts as unset, and the file is tried.
        if (v != nullptr && *v != '\0') {
            return ZUVOsapiUtility_strcpy(buf, size - 1, v);
        }
    }
    if (fileName == nullptr) return nullptr;
    std::string whole;
    if (!zuv::osapi::readTextFile(fileName, &whole)) return nullptr;
    // Its lines (ends of either kind dropped), the empty ones left out,
    // joined by the delimiter.
    std::string text;
    for (std::string_view rest(whole); !rest.empty();) {
        std::string_view line = zuv::osapi::firstLineOf(rest);
        // Steps over the newline too; min covers a last line that has none.
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // Put before each kept line but the first, so none trails: lines a, empty and b with ','
        // give "a,b".
        if (!text.empty()) text += delimiter;
        text += line;
    }
    if (text.empty()) return nullptr;
    return ZUVOsapiUtility_strcpy(buf, size - 1, text.c_str());
}

}  // extern "C"
