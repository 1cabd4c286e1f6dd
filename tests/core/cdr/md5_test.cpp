// MD5 against the RFC 1321 test suite.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qolvcore/cdr_md5.h"

namespace {

// Each octet gives two digits, the high four bits first, so 0xd4 becomes "d4" and 16 octets become
// the 32 lowercase characters the expected digests are written in.
std::string hex(const uint8_t d[16]) {
    static const char *digits = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

TEST(Md5, Rfc1321Vectors) {
    struct Case {
        const char *input;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case &c : cases) {
        uint8_t d[16];
        // strlen leaves out the terminator, so the first case hashes zero octets rather than one
        // zero octet.
        ZUVCdrMD5_compute(c.input, std::strlen(c.input), d);
        EXPECT_EQ(hex(d), c.digest) << c.input;
    }
}

TEST(Md5, IncrementalEqualsOneShot) {
    std::string text(1000, '\0');
    // The cast keeps the low eight bits, so the pattern repeats only after 256 octets and
    // neighbouring 64-octet blocks differ: the block at 0 starts with 3, the one at 64 with 451 -
    // 256 = 195. Blocks taken in the wrong order would therefore change the input.
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7 + 3);
    uint8_t whole[16];
    ZUVCdrMD5_compute(text.data(), text.size(), whole);
    // MD5 works on 64-octet blocks, so the steps fall just under, on and just over a block, and
    // 200 spans several.
    for (size_t step : {1u, 3u, 63u, 64u, 65u, 200u}) {
        ZUVCdrMD5State st;
        ZUVCdrMD5_init(&st);
        for (size_t i = 0; i < text.size(); i += step) {
            // The last piece may be short: with step 63, fifteen pieces cover 945 octets and the
            // last holds 55.
            ZUVCdrMD5_append(&st, text.data() + i, std::min(step, text.size() - i));
        }
        uint8_t d[16];
        ZUVCdrMD5_finish(&st, d);
        EXPECT_EQ(hex(d), hex(whole)) << step;
    }
}

// The one-shot digest of a short input pads one block itself: every length
// around the one- and two-block edges agrees with the streaming digest.
TEST(Md5, OneShotAgreesAtBlockEdges) {
    // MD5 padding needs one marker octet and eight length octets, so 55 octets still fit one block
    // while 56 need a second. The same edge returns at 119 and 120, which 130 octets cover.
    std::string text(130, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 13 + 1);
    for (size_t length = 0; length <= text.size(); ++length) {
        ZUVCdrMD5State st;
        ZUVCdrMD5_init(&st);
        for (size_t i = 0; i < length; ++i) ZUVCdrMD5_append(&st, text.data() + i, 1);
        uint8_t streamed[16];
        ZUVCdrMD5_finish(&st, streamed);
        uint8_t oneShot[16];
        ZUVCdrMD5_compute(text.data(), length, oneShot);
        EXPECT_EQ(hex(oneShot), hex(streamed)) << length;
    }
}

}  // namespace
