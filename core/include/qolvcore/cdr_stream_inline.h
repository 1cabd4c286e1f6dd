// The stream primitives inline, for C++ callers on a hot road (the
// built-in types' plug-ins, the interpreter): the same checks and bytes as
// the exported ZUVCdrStream_* calls, without a call per value.
#ifndef QOLVCORE_CDR_STREAM_INLINE_H
#define QOLVCORE_CDR_STREAM_INLINE_H

#include <cstdint>
#include <cstring>

#include "qolvcore/cdr_stream.h"

namespace zuv::cdr {

inline uint32_t remaining(const ZUVCdrStream *s) {
    return uint32_t((s->buffer + s->bufferLength) - s->currentPosition);
}
inline uint32_t offset(const ZUVCdrStream *s) { return uint32_t(s->currentPosition - s->buffer); }

inline uint32_t padFor(const ZUVCdrStream *s, uint32_t a) {
    if (a > s->maxAlignment) a = s->maxAlignment;
    uint32_t off = uint32_t(s->currentPosition - s->alignBase) & (a - 1);
    return off ? a - off : 0;
}

inline bool alignWrite(ZUVCdrStream *s, uint32_t a) {
    uint32_t pad = padFor(s, a);
    if (pad == 0) return true;
    if (remaining(s) < pad) return false;
    std::memset(s->currentPosition, 0, pad);
    s->currentPosition += pad;
    return true;
}

inline bool alignRead(ZUVCdrStream *s, uint32_t a) {
    uint32_t pad = padFor(s, a);
    if (remaining(s) < pad) return false;
    s->currentPosition += pad;
    return true;
}

template <typename T>
inline T bswap(T v) {
    if constexpr (sizeof(T) == 1) {
        return v;
    } else if constexpr (sizeof(T) == 2) {
        return T(__builtin_bswap16(uint16_t(v)));
    } else if constexpr (sizeof(T) == 4) {
        return T(__builtin_bswap32(uint32_t(v)));
    } else {
        return T(__builtin_bswap64(uint64_t(v)));
    }
}

// Unsigned integer of N octets.
template <unsigned N>
struct UInt;
template <>
struct UInt<1> {
    using type = uint8_t;
};
template <>
struct UInt<2> {
    using type = uint16_t;
};
template <>
struct UInt<4> {
    using type = uint32_t;
};
template <>
struct UInt<8> {
    using type = uint64_t;
};

// Writes an N-octet value (already in host order) aligned to N: the
// padding and the value checked against the room once, the padding
// zeroed by one 8-octet store where the buffer has room (the octets past
// it are the value's and the next ones written), not a call to memset.
template <unsigned N>
inline bool put(ZUVCdrStream *s, typename UInt<N>::type v) {
    const uint32_t pad = N == 1 ? 0 : padFor(s, N);
    const uint32_t room = remaining(s);
    if (room < pad + N) return false;
    char *at = s->currentPosition;
    if (pad != 0) {
        if (room >= 8) {
            const uint64_t zero = 0;
            std::memcpy(at, &zero, 8);
        } else {
            for (uint32_t i = 0; i < pad; ++i) at[i] = 0;
        }
        at += pad;
    }
    if (s->needByteSwap) v = bswap(v);
    std::memcpy(at, &v, N);
    s->currentPosition = at + N;
    return true;
}

template <unsigned N>
inline bool get(ZUVCdrStream *s, typename UInt<N>::type *v) {
    const uint32_t pad = N == 1 ? 0 : padFor(s, N);
    if (remaining(s) < pad + N) return false;
    char *at = s->currentPosition + pad;
    typename UInt<N>::type x;
    std::memcpy(&x, at, N);
    *v = s->needByteSwap ? bswap(x) : x;
    s->currentPosition = at + N;
    return true;
}

inline void setOrder(ZUVCdrStream *s, bool bigEndian) {
    s->bigEndian = bigEndian ? 1 : 0;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    s->needByteSwap = bigEndian ? 0 : 1;
#else
    s->needByteSwap = bigEndian ? 1 : 0;
#endif
}

inline void setVersion(ZUVCdrStream *s, int version) {
    s->xcdrVersion = uint8_t(version);
    s->maxAlignment = version == 2 ? 4 : 8;
}

// ZUVCdrStream_init, for a stream opened on every sample.
inline void init(ZUVCdrStream *s, char *buffer, uint32_t length) {
    *s = ZUVCdrStream{};
    s->buffer = buffer;
    s->alignBase = buffer;
    s->currentPosition = buffer;
    s->bufferLength = buffer != nullptr ? length : 0;
    s->encapsulationKind = 0xFFFF;
    setOrder(s, false);
    setVersion(s, 1);
}

}  // namespace zuv::cdr

#endif
