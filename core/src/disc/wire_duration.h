// Durations in discovery's parameter lists: 32-bit seconds and a 32-bit
// fraction, infinite as {0x7fffffff, 0xffffffff}; every list writes and
// reads them the same way.
#ifndef QOLVCORE_DISC_WIRE_DURATION_H
#define QOLVCORE_DISC_WIRE_DURATION_H

#include <cstdint>

#include "mig/parameter_list.h"
#include "qolvcore/ntp_time.h"

namespace zuv::disc {

inline void putWireDuration(mig::ParameterListWriter &w, const ZUVNtpTime &t) {
    const bool infinite = ZUVNtpTime_isInfinite(&t) || t.sec >= 0x7fffffff;
    w.i32(infinite ? 0x7fffffff : int32_t(t.sec < 0 ? 0 : t.sec));
    w.u32(infinite ? 0xffffffffu : t.frac);
}

inline void putWireDurationParameter(mig::ParameterListWriter &w, uint16_t id, const ZUVNtpTime &t) {
    w.open(id);
    putWireDuration(w, t);
    w.close();
}

// Refuses a negative duration other than the infinite one.
inline bool readWireDuration(mig::ValueReader &r, ZUVNtpTime *out) {
    int32_t seconds = 0;
    uint32_t fraction = 0;
    if (!r.i32(&seconds) || !r.u32(&fraction)) return false;
    if (seconds == 0x7fffffff || (seconds == -1 && fraction == 0xffffffffu)) {
        *out = ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
        return true;
    }
    if (seconds < 0) return false;
    *out = ZUVNtpTime{seconds, fraction};
    return true;
}

}  // namespace zuv::disc

#endif
