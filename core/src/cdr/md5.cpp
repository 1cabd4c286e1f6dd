// MD5 (RFC 1321).
#include "qolvcore/cdr_md5.h"

#include <cstring>

namespace {

// Computes MD5 digests, either step by step on a state the caller holds (init, append as often as
// needed, finish) or in a single call. Both ways feed 64-byte blocks to transform, which folds
// each block into four 32-bit words that digestOf then writes out. The state's byte count does
// double duty: its low six bits tell how many bytes wait in the block buffer. Finish changes the
// state, so init must run again before the next message.
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// n must stay within 1 to 31, since a shift by 32 is undefined; the rounds use 4 to 23.
inline uint32_t rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Building the word from single bytes makes it little-endian on any host and lets p have any
// alignment.
inline uint32_t load32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The four round functions; each step is a = b + rotl(a + f(b, c, d) +
// m[g] + T[i], s).  The steps are unrolled (a key hash is on every keyed
// write), the word order and shifts of each round fixed at compile time.
struct F {
    // Takes c's bit where b is 1 and d's bit where b is 0, without needing a NOT.
    static uint32_t f(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
};
struct G {
    // The same selection with d as the selector: b's bit where d is 1, otherwise c's.
    static uint32_t f(uint32_t b, uint32_t c, uint32_t d) { return c ^ (d & (b ^ c)); }
};
struct H {
    static uint32_t f(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
};
struct I {
    static uint32_t f(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }
};

template <class Fn, int S>
inline void step(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t) {
    a = b + rotl(a + Fn::f(b, c, d) + x + t, S);
}

// Sixteen steps of one round: message word (start + k * stride) mod 16 in
// step k, shifts s0..s3 in turn.
template <class Fn, int Start, int Stride, int S0, int S1, int S2, int S3>
inline void round16(uint32_t &a, uint32_t &b, uint32_t &c, uint32_t &d, const uint32_t m[16], const uint32_t *t) {
#pragma GCC unroll 4
    // After four steps each of the four words has been updated once and the roles are back where
    // they began, so no values need to be shuffled between passes.
    for (int k = 0; k < 16; k += 4) {
        step<Fn, S0>(a, b, c, d, m[(Start + k * Stride) & 15], t[k]);
        step<Fn, S1>(d, a, b, c, m[(Start + (k + 1) * Stride) & 15], t[k + 1]);
        step<Fn, S2>(c, d, a, b, m[(Start + (k + 2) * Stride) & 15], t[k + 2]);
        step<Fn, S3>(b, c, d, a, m[(Start + (k + 3) * Stride) & 15], t[k + 3]);
    }
}

void transform(uint32_t st[4], const uint8_t block[64]) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = load32(block + 4 * i);
    uint32_t a = st[0], b = st[1], c = st[2], d = st[3];
    round16<F, 0, 1, 7, 12, 17, 22>(a, b, c, d, m, kT);
    round16<G, 1, 5, 5, 9, 14, 20>(a, b, c, d, m, kT + 16);
    round16<H, 5, 3, 4, 11, 16, 23>(a, b, c, d, m, kT + 32);
    round16<I, 0, 7, 6, 10, 15, 21>(a, b, c, d, m, kT + 48);
    // The result is added to the incoming state, modulo 2^32, not stored over it; this is what
    // chains a block to those before it.
    st[0] += a;
    st[1] += b;
    st[2] += c;
    st[3] += d;
}

void digestOf(const uint32_t st[4], uint8_t digest[16]) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(st[i] >> (8 * j));
    }
}

}  // namespace

extern "C" {

void ZUVCdrMD5_init(struct ZUVCdrMD5State *me) {
    me->state[0] = 0x67452301;
    me->state[1] = 0xefcdab89;
    me->state[2] = 0x98badcfe;
    me->state[3] = 0x10325476;
    me->length = 0;
}

void ZUVCdrMD5_append(struct ZUVCdrMD5State *me, const void *data, size_t length) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    size_t used = size_t(me->length & 63);
    me->length += length;
    if (used != 0) {
        // With 60 bytes waiting and 10 new ones, take is 4: the block is completed and hashed, and
        // the other 6 bytes end up at its start.
        size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(me->block + used, p, take);
        p += take;
        length -= take;
        // Still short of a full block, so the input is used up and must wait for more.
        if (used + take < 64) return;
        transform(me->state, me->block);
    }
    while (length >= 64) {
        transform(me->state, p);
        p += 64;
        length -= 64;
    }
    if (length != 0) std::memcpy(me->block, p, length);
}

void ZUVCdrMD5_finish(struct ZUVCdrMD5State *me, uint8_t digest[16]) {
    // Taken before padding, because the append calls below add to length as well.
    uint64_t bits = me->length * 8;
    static const uint8_t pad[64] = {0x80};
    size_t used = size_t(me->length & 63);
    // Pads to 56 modulo 64, leaving 8 bytes for the bit count: 10 waiting bytes need 46, while 60
    // need another 60 and spill into a second block. The result is 1 to 64, so the 0x80 byte
    // always fits in.
    size_t padLen = used < 56 ? 56 - used : 120 - used;
    ZUVCdrMD5_append(me, pad, padLen);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = uint8_t(bits >> (8 * i));
    ZUVCdrMD5_append(me, len, 8);
    digestOf(me->state, digest);
}

void ZUVCdrMD5_compute(const void *data, size_t length, uint8_t digest[16]) {
    // 55 bytes is the most that fits in one block with the 0x80 byte and the 8-byte bit count: 55
    // + 1 + 8 = 64.
    if (length < 56) {
        // Short input (a key hash's usual case): one padded block.
        uint8_t block[64] = {};
        if (length != 0) std::memcpy(block, data, length);
        block[length] = 0x80;
        const uint64_t bits = uint64_t(length) * 8;
        for (int i = 0; i < 8; ++i) block[56 + i] = uint8_t(bits >> (8 * i));
        uint32_t st[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
        transform(st, block);
        digestOf(st, digest);
        return;
    }
    ZUVCdrMD5State st;
    ZUVCdrMD5_init(&st);
    ZUVCdrMD5_append(&st, data, length);
    ZUVCdrMD5_finish(&st, digest);
}

}  // extern "C"
