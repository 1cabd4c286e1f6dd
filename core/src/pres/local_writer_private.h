// What the files of a local writer share beyond its class: the deadline
// its blocking calls (a write waiting for room, a wait for
// acknowledgments) wait until.
#ifndef QOLVCORE_PRES_LOCAL_WRITER_PRIVATE_H
#define QOLVCORE_PRES_LOCAL_WRITER_PRIVATE_H

#include <chrono>

#include "pres/engine_common.h"

namespace zuv::pres {

inline std::chrono::steady_clock::time_point deadlineAfter(const ZUVNtpTime &t) {
    if (isInfinite(t)) return std::chrono::steady_clock::time_point::max();
    return std::chrono::steady_clock::now() + std::chrono::nanoseconds(toNanoseconds(t));
}

// The same as a span, nanoseconds::max() for an infinite one: the clock
// is read only where the wait happens.
inline std::chrono::nanoseconds patienceOf(const ZUVNtpTime &t) {
    if (isInfinite(t)) return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(toNanoseconds(t));
}

}  // namespace zuv::pres

#endif  // QOLVCORE_PRES_LOCAL_WRITER_PRIVATE_H
