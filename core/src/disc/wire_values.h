// Values that discovery's parameter lists share: durations (32-bit
// seconds and a 32-bit fraction, infinite as {0x7fffffff, 0xffffffff}),
// octet sequences and representation lists; every list writes and reads
// them the same way, and a length is never trusted past what remains.
#ifndef QOLVCORE_DISC_WIRE_VALUES_H
#define QOLVCORE_DISC_WIRE_VALUES_H

#include <cstdint>
#include <utility>
#include <vector>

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

// A length-prefixed octet sequence.
inline bool readWireOctets(mig::ValueReader &r, std::vector<uint8_t> *out) {
    uint32_t length = 0;
    if (!r.u32(&length) || length > r.remaining()) return false;
    std::vector<uint8_t> octets(length);
    if (length > 0 && !r.octets(octets.data(), length)) return false;
    *out = std::move(octets);
    return true;
}

// A count-prefixed list of 16-bit representation ids.
inline bool readWireRepresentations(mig::ValueReader &r, std::vector<int16_t> *out) {
    uint32_t count = 0;
    if (!r.u32(&count) || count > r.remaining() / 2) return false;
    out->clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        if (!r.u16(&id)) return false;
        out->push_back(int16_t(id));
    }
    return true;
}

}  // namespace zuv::disc

#endif
