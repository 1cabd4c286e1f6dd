// CDR stream primitives, headers and bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_md5.h"
#include "qolvcore/cdr_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the octets from the start of the buffer up to the current position, so the header and all
// padding are part of what the tests compare.
Bytes written(const ZUVCdrStream &s) {
    return Bytes(reinterpret_cast<uint8_t *>(s.buffer), reinterpret_cast<uint8_t *>(s.currentPosition));
}

// Ids 0 to 3 are the XCDR1 encapsulations and 6 to 11 the XCDR2 ones; 4, 5 and everything from 12
// to 19 must be invalid and report version 0.
TEST(CdrStream, EncapsulationTable) {
    for (int id = 0; id < 20; ++id) {
        bool valid = id <= 3 || (id >= 6 && id <= 11);
        EXPECT_EQ(ZUVCdrEncapsulation_isValid(uint16_t(id)) != 0, valid) << id;
        EXPECT_EQ(ZUVCdrEncapsulation_getXcdrVersion(uint16_t(id)), valid ? (id <= 3 ? 1 : 2) : 0);
    }
    // The id sits in the first two octets, high octet first, so this header carries 5, in the gap
    // between the two ranges. Refusing it must also leave the position at 0.
    char buf[8] = {0, 5, 0, 0};
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, buf, sizeof buf);
    EXPECT_FALSE(ZUVCdrStream_deserializeCdrEncapsulation(&s));
    EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&s), 0u);
}

// Alignment counts from the end of the 4-octet header. 0xBB lands at payload offset 8 and ends at
// 9: XCDR1 pads 7 octets to put the long long at 16, XCDR2 pads 3 to put it at 12. That makes 28
// octets in all against 24.
TEST(CdrStream, PrimitivesBothOrdersAndVersions) {
    struct Case {
        uint16_t id;
        Bytes expected;
    } cases[] = {
        // header, octet, pad, long, octet, pad, long long (8-aligned in
        // XCDR1, 4-aligned in XCDR2)
        {1, {0, 1, 0, 0, 0xAA, 0, 0, 0, 4, 3, 2, 1, 0xBB, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {0, {0, 0, 0, 0, 0xAA, 0, 0, 0, 1, 2, 3, 4, 0xBB, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {7, {0, 7, 0, 0, 0xAA, 0, 0, 0, 4, 3, 2, 1, 0xBB, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {6, {0, 6, 0, 0, 0xAA, 0, 0, 0, 1, 2, 3, 4, 0xBB, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        char buf[64];
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, buf, sizeof buf);
        ASSERT_TRUE(ZUVCdrStream_serializeCdrEncapsulation(&s, c.id, 0));
        ASSERT_TRUE(ZUVCdrStream_serializeOctet(&s, 0xAA));
        ASSERT_TRUE(ZUVCdrStream_serializeLong(&s, 0x01020304));
        ASSERT_TRUE(ZUVCdrStream_serializeOctet(&s, 0xBB));
        ASSERT_TRUE(ZUVCdrStream_serializeLongLong(&s, 0x0102030405060708ull));
        EXPECT_EQ(written(s), c.expected) << c.id;

        ZUVCdrStream r;
        // The reader gets exactly the expected octets, not the 64 of the buffer, so the last read
        // of the loop has to fail: nothing is left by then.
        ZUVCdrStream_init(&r, buf, uint32_t(c.expected.size()));
        uint8_t o;
        uint32_t l;
        uint64_t ll;
        ASSERT_TRUE(ZUVCdrStream_deserializeCdrEncapsulation(&r));
        ASSERT_TRUE(ZUVCdrStream_deserializeOctet(&r, &o));
        EXPECT_EQ(o, 0xAA);
        ASSERT_TRUE(ZUVCdrStream_deserializeLong(&r, &l));
        ASSERT_TRUE(ZUVCdrStream_deserializeOctet(&r, &o));
        EXPECT_EQ(o, 0xBB);
        ASSERT_TRUE(ZUVCdrStream_deserializeLongLong(&r, &ll));
        EXPECT_EQ(l, 0x01020304u);
        EXPECT_EQ(ll, 0x0102030405060708ull);
        EXPECT_FALSE(ZUVCdrStream_deserializeOctet(&r, &o));
    }
}

// A string bound counts characters without the terminator, while the length on the wire includes
// it: "abc" fits a bound of 3 and is written with length 4. The refused "toolong" must write
// nothing, or the octets compared next would not start with that length.
TEST(CdrStream, StringsRespectBoundsAndInput) {
    char buf[32];
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, buf, sizeof buf);
    EXPECT_FALSE(ZUVCdrStream_serializeString(&s, "toolong", 3));
    ASSERT_TRUE(ZUVCdrStream_serializeString(&s, "abc", 3));
    EXPECT_EQ(written(s), (Bytes{4, 0, 0, 0, 'a', 'b', 'c', 0}));

    char out[8];
    ZUVCdrStream r;
    ZUVCdrStream_init(&r, buf, 8);
    EXPECT_FALSE(ZUVCdrStream_deserializeString(&r, out, sizeof out, 2));  // over the bound
    EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&r), 0u);
    // "abc" needs 4 octets with its terminator. The next read succeeds on the same stream, so this
    // refusal too has to leave the position at the length.
    EXPECT_FALSE(ZUVCdrStream_deserializeString(&r, out, 3, 3));  // over the capacity
    ASSERT_TRUE(ZUVCdrStream_deserializeString(&r, out, sizeof out, 3));
    EXPECT_STREQ(out, "abc");

    // A length beyond the input, and a missing terminator.
    const uint8_t hostile[] = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    // The input covers the length of 2, but the second octet is 'b', not 0. Both arrays are read
    // with the unbounded size, so the bound cannot be what refuses them.
    const uint8_t unterminated[] = {2, 0, 0, 0, 'a', 'b'};
    ZUVCdrStream_init(&r, (char *)hostile, sizeof hostile);
    EXPECT_FALSE(ZUVCdrStream_skipString(&r, ZUV_XCDR_UNBOUNDED_SIZE));
    ZUVCdrStream_init(&r, (char *)unterminated, sizeof unterminated);
    EXPECT_FALSE(ZUVCdrStream_skipString(&r, ZUV_XCDR_UNBOUNDED_SIZE));
}

TEST(CdrStream, WideStringUnits) {
    const uint16_t w[] = {'h', 'i', 0};
    char buf[32];
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, buf, sizeof buf);
    ASSERT_TRUE(ZUVCdrStream_serializeWstring(&s, w, 10));
    // XCDR1: count with terminator, 4 octets per character.
    EXPECT_EQ(written(s), (Bytes{3, 0, 0, 0, 'h', 0, 0, 0, 'i', 0, 0, 0, 0, 0, 0, 0}));
    ZUVCdrStream_init(&s, buf, sizeof buf);
    (void)ZUVCdrStream_setEncapsulationKind(&s, ZUV_CDR_ENCAPSULATION_ID_CDR2_LE);
    ASSERT_TRUE(ZUVCdrStream_serializeWstring(&s, w, 10));
    // XCDR2: octet count, 2 octets per character, no terminator.
    EXPECT_EQ(written(s), (Bytes{4, 0, 0, 0, 'h', 0, 'i', 0}));
    uint16_t out[4];
    ZUVCdrStream r;
    // These 8 octets are the whole XCDR2 form: the octet count 4 and two characters. No terminator
    // is on the wire, so the reader adds the 0 in out[2] itself.
    ZUVCdrStream_init(&r, buf, 8);
    (void)ZUVCdrStream_setEncapsulationKind(&r, ZUV_CDR_ENCAPSULATION_ID_CDR2_LE);
    ASSERT_TRUE(ZUVCdrStream_deserializeWstring(&r, out, 4, 10));
    EXPECT_EQ(out[0], 'h');
    EXPECT_EQ(out[2], 0);
}

TEST(CdrStream, ParameterHeadersShortAndExtended) {
    char buf[64];
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, buf, sizeof buf);
    ZUVCdrParameterState st;
    // The length 4 in the first header is one octet of value plus the 3 padding octets that
    // finishing the parameter adds. Id 0x3F01 does not go in the short form: it takes an outer
    // header of length 8 that holds the 4-octet id and the 4-octet length.
    ASSERT_TRUE(ZUVCdrStream_serializeParameterHeader(&s, &st, 5, 1, 0));
    ASSERT_TRUE(ZUVCdrStream_serializeOctet(&s, 9));
    ASSERT_TRUE(ZUVCdrStream_finishParameter(&s, &st));
    ASSERT_TRUE(ZUVCdrStream_serializeParameterHeader(&s, &st, 0x3F01, 0, 0));
    ASSERT_TRUE(ZUVCdrStream_serializeLong(&s, 7));
    ASSERT_TRUE(ZUVCdrStream_finishParameter(&s, &st));
    ASSERT_TRUE(ZUVCdrStream_serializeParameterListEnd(&s));
    EXPECT_EQ(written(s), (Bytes{5, 0x40, 4, 0, 9, 0, 0, 0, 0x01, 0x3F, 8,    0,    0x01, 0x3F,
                                 0, 0,    4, 0, 0, 0, 7, 0, 0,    0,    0x02, 0x3F, 0,    0}));
    ZUVCdrStream r;
    ZUVCdrStream_init(&r, buf, ZUVCdrStream_getCurrentPositionOffset(&s));
    uint32_t id, len;
    ZUVBoolean mu;
    ASSERT_TRUE(ZUVCdrStream_deserializeParameterHeader(&r, &id, &len, &mu));
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(len, 4u);
    EXPECT_TRUE(mu);
    // Reading a header leaves the position at the value, and len includes the padding, so adding
    // it lands on the next header. For the extended form len is the inner 4, not the outer 8.
    r.currentPosition += len;
    ASSERT_TRUE(ZUVCdrStream_deserializeParameterHeader(&r, &id, &len, &mu));
    EXPECT_EQ(id, 0x3F01u);
    EXPECT_EQ(len, 4u);
    r.currentPosition += len;
    ASSERT_TRUE(ZUVCdrStream_deserializeParameterHeader(&r, &id, &len, &mu));
    EXPECT_EQ(id, unsigned(ZUV_CDR_PID_LIST_END));
    // A length beyond the input is refused.
    const uint8_t bad[] = {1, 0, 0x40, 0, 0, 0, 0, 0};
    ZUVCdrStream_init(&r, (char *)bad, sizeof bad);
    EXPECT_FALSE(ZUVCdrStream_deserializeParameterHeader(&r, &id, &len, &mu));
}

// The header word is little-endian here: its top bit is the must-understand flag, the next three
// the length code, the low 28 the id. 0xA0000005 is thus flag 1, code 2, id 5. With codes 5 and 6
// the NEXTINT belongs to the value too, so the length includes its 4 octets: 4 + 2 = 6 in the
// third row.
TEST(CdrStream, EmHeaderLengthCodes) {
    const struct {
        Bytes bytes;
        uint32_t id, length;
        bool ok;
    } cases[] = {
        {{0x05, 0, 0, 0xA0, 1, 2, 3, 4}, 5, 4, true},              // LC 2: 4 octets
        {{0x07, 0, 0, 0x40, 2, 0, 0, 0, 9, 9}, 7, 2, true},        // LC 4: NEXTINT
        {{0x07, 0, 0, 0x50, 2, 0, 0, 0, 9, 9}, 7, 6, true},        // LC 5: NEXTINT is the DHEADER
        {{0x07, 0, 0, 0x60, 1, 0, 0, 0, 9, 9, 9, 9}, 7, 8, true},  // LC 6: 4 + 4*1
        {{0x07, 0, 0, 0x40, 0xFF, 0, 0, 0}, 0, 0, false},          // longer than the input
        {{0x07, 0, 0}, 0, 0, false},
    };
    for (const auto &c : cases) {
        ZUVCdrStream r;
        ZUVCdrStream_init(&r, (char *)c.bytes.data(), uint32_t(c.bytes.size()));
        (void)ZUVCdrStream_setEncapsulationKind(&r, ZUV_CDR_ENCAPSULATION_ID_CDR2_LE);
        uint32_t id = 0, len = 0;
        ZUVBoolean mu;
        EXPECT_EQ(ZUVCdrStream_deserializeEMHeader(&r, &id, &mu, &len) != 0, c.ok);
        if (c.ok) {
            EXPECT_EQ(id, c.id);
            EXPECT_EQ(len, c.length);
        }
    }
}

// Restoring puts the position back to 4; the 2 written since stays in the buffer but no longer
// counts. The stream's digest has to cover just the octets up to the position, and so equals the
// MD5 of the first 4.
TEST(CdrStream, SaveRestoreAndMd5) {
    char buf[16];
    ZUVCdrStream s, saved;
    ZUVCdrStream_init(&s, buf, sizeof buf);
    (void)ZUVCdrStream_serializeLong(&s, 1);
    ZUVCdrStream_saveState(&s, &saved);
    (void)ZUVCdrStream_serializeLong(&s, 2);
    ZUVCdrStream_restoreState(&s, &saved);
    EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&s), 4u);
    uint8_t d1[16], d2[16];
    ZUVCdrStream_computeMD5(&s, d1);
    ZUVCdrMD5_compute(buf, 4, d2);
    EXPECT_EQ(std::memcmp(d1, d2, 16), 0);
}

}  // namespace
