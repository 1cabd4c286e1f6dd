// Clock objects over the system, monotonic and high-resolution clocks.
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"

#include <time.h>

#include <new>

namespace {

// Wraps the system, monotonic and high-resolution time sources in clock objects that hold one
// getter pointer, so a caller reads any of them through the same null-checked call. A constructor
// stores the getter and gives null when allocation fails. Times travel as seconds plus a binary
// fraction in units of 2^-32 s, and the spin calibration turns two readings back into nanoseconds.
void toNtp(const timespec &ts, ZUVNtpTime *out) {
    out->sec = static_cast<int64_t>(ts.tv_sec);
    out->frac = static_cast<uint32_t>((static_cast<uint64_t>(ts.tv_nsec) << 32) / 1000000000ull);
}

int systemGetTime(ZUVClock *, ZUVNtpTime *now) {
    if (now == nullptr) return 0;
    ZUVOsapi_getSystemTime(now);
    return 1;
}

int monotonicGetTime(ZUVClock *, ZUVNtpTime *now) {
    if (now == nullptr) return 0;
    ZUVOsapi_getMonotonicTime(now);
    return 1;
}

int highResolutionGetTime(ZUVClock *, ZUVNtpTime *now) {
    if (now == nullptr) return 0;
    ZUVOsapi_getHighResolutionTime(now);
    return 1;
}

ZUVClock *newClock(int (*getTime)(ZUVClock *, ZUVNtpTime *)) {
    auto *clock = new (std::nothrow) ZUVClock();
    if (clock != nullptr) clock->getTime = getTime;
    return clock;
}

// Both conversions round down, so a round trip can lose a nanosecond: 1 ns becomes fraction 4,
// which comes back as 0.
uint64_t toNanoseconds(const ZUVNtpTime &t) {
    return static_cast<uint64_t>(t.sec) * 1000000000ull + ((static_cast<uint64_t>(t.frac) * 1000000000ull) >> 32);
}

}  // namespace

extern "C" {

int ZUVClock_getTime(ZUVClock *clock, ZUVNtpTime *now) {
    if (clock == nullptr || clock->getTime == nullptr || now == nullptr) return 0;
    return clock->getTime(clock, now);
}

ZUVClock *ZUVSystemClock_new(void) { return newClock(systemGetTime); }
void ZUVSystemClock_delete(ZUVClock *clock) { delete clock; }

int ZUVOsapi_isMonotonicClockSupported(void) {
    timespec ts{};
    return clock_gettime(CLOCK_MONOTONIC, &ts) == 0;
}
ZUVClock *ZUVMonotonicClock_new(void) {
    return ZUVOsapi_isMonotonicClockSupported() ? newClock(monotonicGetTime) : nullptr;
}
void ZUVMonotonicClock_delete(ZUVClock *clock) { delete clock; }

ZUVClock *ZUVHighResolutionClock_new(void) { return newClock(highResolutionGetTime); }
void ZUVHighResolutionClock_delete(ZUVClock *clock) { delete clock; }

void ZUVOsapi_getHighResolutionTime(ZUVNtpTime *now) {
    timespec ts{};
#ifdef CLOCK_MONOTONIC_RAW
    // Where the raw clock is defined, the plain monotonic read below is this test's body and runs
    // only if the raw read fails; elsewhere it runs unconditionally.
    if (clock_gettime(CLOCK_MONOTONIC_RAW, &ts) != 0)
#endif
        clock_gettime(CLOCK_MONOTONIC, &ts);
    toNtp(ts, now);
}

int ZUVOsapi_measureSpinPerMicrosecond(uint64_t *spinPerUsec, ZUVClock *clock) {
    if (spinPerUsec == nullptr || clock == nullptr) return 0;
    ZUVNtpTime start{}, end{};
    constexpr uint64_t kSpins = 2000000;
    if (!ZUVClock_getTime(clock, &start)) return 0;
    // Volatile keeps the compiler from removing the loop being timed.
    volatile uint64_t sink = 0;
    for (uint64_t i = 0; i < kSpins; ++i) sink = sink + i;
    if (!ZUVClock_getTime(clock, &end)) return 0;
    const uint64_t elapsedNs = toNanoseconds(end) - toNanoseconds(start);
    // A clock too coarse to see the loop would otherwise cause a division by zero.
    if (elapsedNs == 0) return 0;
    // For example, 4 ms elapsed gives 2000000 * 1000 / 4000000 = 500 spins; above 2 s the quotient
    // is 0 and is raised to 1.
    const uint64_t perUsec = kSpins * 1000ull / elapsedNs;
    *spinPerUsec = perUsec == 0 ? 1 : perUsec;
    return 1;
}

}  // extern "C"
