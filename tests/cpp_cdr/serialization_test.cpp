// Strings, wide strings and string vectors on a core CDR stream: the wire
// bytes, the maxima, and lengths announced by a peer that the stream
// cannot back, which must be refused before anything is sized.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_new.h"
#include "dds/dds.hpp"
#include "test_support.h"

namespace {

using Octets = std::vector<uint8_t>;
namespace cdr = zuv::topic::cdr;

// Pins down the octets that strings, wide strings and string vectors occupy on a CDR stream, and
// checks that what does not fit is refused without side effects. A Buffer joins an octet vector
// and a stream over it: tests write through the stream, compare written(), then read back through
// reader(), which works on a copy. The stream points into octets, so that vector must not be
// reallocated while the stream is in use. Fresh buffers are filled with 0xEE, which makes any
// stray write visible. String maxima count the terminator.
struct Buffer {
    // Setting the encapsulation kind chooses the byte order but writes no header, so positions and
    // expected octets start at 0 with the data itself.
    explicit Buffer(size_t size, uint16_t id = ZUV_CDR_ENCAPSULATION_ID_CDR_BE) : octets(size, 0xEE) {
        ZUVCdrStream_init(&stream, reinterpret_cast<char *>(octets.data()), uint32_t(octets.size()));
        EXPECT_TRUE(ZUVCdrStream_setEncapsulationKind(&stream, id));
    }
    // The stream is set up from octets, after the move, because the wire parameter no longer holds
    // the data by then.
    Buffer(Octets wire, uint16_t id) : octets(std::move(wire)) {
        ZUVCdrStream_init(&stream, reinterpret_cast<char *>(octets.data()), uint32_t(octets.size()));
        EXPECT_TRUE(ZUVCdrStream_setEncapsulationKind(&stream, id));
    }
    Octets written() const { return Octets(octets.begin(), octets.begin() + position()); }
    uint32_t position() const { return ZUVCdrStream_getCurrentPositionOffset(&stream); }
    // A stream over what was written, to read it back.
    Buffer reader() const {
        // Only the byte order is carried over, always as plain CDR; a test of a CDR2 form has to
        // build its reader with the identifier itself.
        return Buffer(written(), stream.bigEndian ? ZUV_CDR_ENCAPSULATION_ID_CDR_BE : ZUV_CDR_ENCAPSULATION_ID_CDR_LE);
    }
    Octets octets;
    ZUVCdrStream stream;
};

TEST(WideStringWire, CountCharactersAndTerminatorInSixteenBits) {
    Buffer be(16);
    // The count 3 covers 'a', 'b' and the terminator, so the string takes 4 + 3 * 2 = 10 octets.
    ASSERT_TRUE(cdr::serialize(&be.stream, std::wstring(L"ab"), 3));
    EXPECT_EQ(be.written(), (Octets{0, 0, 0, 3, 0, 'a', 0, 'b', 0, 0}));

    Buffer le(16, ZUV_CDR_ENCAPSULATION_ID_CDR_LE);
    ASSERT_TRUE(cdr::serialize(&le.stream, std::wstring(L"ab"), 3));
    EXPECT_EQ(le.written(), (Octets{3, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}));

    // Only the low 16 bits of a wider character travel.
    Buffer wide(16);
    ASSERT_TRUE(cdr::serialize(&wide.stream, std::wstring(1, wchar_t(0x1F600)), 2));
    // 0x1F600 loses its upper bits and travels as 0xF600; the count is 2, one unit and the
    // terminator.
    EXPECT_EQ(wide.written(), (Octets{0, 0, 0, 2, 0xF6, 0x00, 0, 0}));
}

TEST(WideStringWire, WhatCannotBeWrittenWholeIsNotWrittenAtAll) {
    struct Case {
        const char *what;
        size_t room;
        uint32_t max;
    };
    // After the leading octet the count is padded to offsets 4 to 7 and the text needs 6 more
    // octets, up to 14, so a room of 9 is too small. With a room of 3 the leading octet is skipped
    // and the 4-octet count alone does not fit.
    const Case cases[] = {
        {"count above the maximum", 16, 2},
        {"no room for the last character", 9, 3},
        {"no room for the count", 3, 3},
    };
    for (const Case &c : cases) {
        Buffer b(c.room);
        // An octet already written, so that the count would need padding.
        ASSERT_TRUE(c.room < 4 || ZUVCdrStream_serializeOctet(&b.stream, 7));
        // The whole buffer is kept, not just the written part, so a count that was written and
        // then rewound over would still show.
        const Octets before = b.octets;
        const uint32_t at = b.position();
        EXPECT_FALSE(cdr::serialize(&b.stream, std::wstring(L"ab"), c.max)) << c.what;
        EXPECT_EQ(b.position(), at) << c.what;
        EXPECT_EQ(b.octets, before) << c.what;
    }
}

TEST(WideStringWire, ReadsBackAndAZeroCountIsEmpty) {
    for (uint16_t id : {ZUV_CDR_ENCAPSULATION_ID_CDR_BE, ZUV_CDR_ENCAPSULATION_ID_CDR_LE}) {
        Buffer b(64, id);
        // Five characters and the terminator use up the maximum of 6 exactly.
        ASSERT_TRUE(cdr::serialize(&b.stream, std::wstring(L"h\u00e9llo"), 6));
        // An empty string still has its terminator, so a maximum of 1 is just enough.
        ASSERT_TRUE(cdr::serialize(&b.stream, std::wstring(), 1));
        Buffer r = b.reader();
        // Both start with other text, so the empty result must come from the read itself.
        std::wstring first = L"stale", second = L"stale";
        ASSERT_TRUE(cdr::deserialize(&r.stream, first, 6));
        ASSERT_TRUE(cdr::deserialize(&r.stream, second, 1));
        EXPECT_EQ(first, L"h\u00e9llo");
        EXPECT_EQ(second, L"");
        // Equal positions show that the reads consumed exactly what was written, padding included.
        EXPECT_EQ(r.position(), b.position());

        Buffer tooLong = b.reader();
        EXPECT_FALSE(cdr::deserialize(&tooLong.stream, first, 5)) << "count 6 above maximum 5";
    }
    std::wstring s = L"stale";
    // A count of 0, without even a terminator, is accepted on reading.
    Buffer zero(Octets{0, 0, 0, 0}, ZUV_CDR_ENCAPSULATION_ID_CDR_BE);
    ASSERT_TRUE(cdr::deserialize(&zero.stream, s, 10));
    EXPECT_EQ(s, L"");
}

TEST(NarrowStringWire, RoundTripAndAZeroLengthReadsAsEmpty) {
    Buffer b(32);
    ASSERT_TRUE(cdr::serialize(&b.stream, std::string("hi"), 3));
    EXPECT_EQ(b.written(), (Octets{0, 0, 0, 3, 'h', 'i', 0}));
    EXPECT_FALSE(cdr::serialize(&b.stream, std::string("hi"), 2)) << "the maximum counts the terminator";
    // The explicit length 3 keeps the NUL inside the string; with a maximum of 10 the length
    // cannot be the reason for the refusal.
    EXPECT_FALSE(cdr::serialize(&b.stream, std::string("a\0b", 3), 10)) << "an embedded NUL cannot travel";
    // "hi" needs 4 octets of length and 3 of text, one more than the 6 available.
    Buffer tight(6);
    EXPECT_FALSE(cdr::serialize(&tight.stream, std::string("hi"), 3)) << "no room for the terminator";
    EXPECT_EQ(tight.position(), 0u);

    Buffer r = b.reader();
    std::string s;
    ASSERT_TRUE(cdr::deserialize(&r.stream, s, 3));
    EXPECT_EQ(s, "hi");

    // A zero length followed by "x": the first read must consume exactly 4 octets for the second
    // to find its length at offset 4.
    Buffer zero(Octets{0, 0, 0, 0, 0, 0, 0, 2, 'x', 0}, ZUV_CDR_ENCAPSULATION_ID_CDR_BE);
    s = "stale";
    ASSERT_TRUE(cdr::deserialize(&zero.stream, s, 10));
    EXPECT_EQ(s, "");
    ASSERT_TRUE(cdr::deserialize(&zero.stream, s, 10)) << "the zero length was consumed";
    EXPECT_EQ(s, "x");
}

TEST(StringVectorWire, RoundTripOfNarrowAndWideVectors) {
    for (uint16_t id : {ZUV_CDR_ENCAPSULATION_ID_CDR_BE, ZUV_CDR_ENCAPSULATION_ID_CDR_LE}) {
        Buffer b(128, id);
        const std::vector<std::string> narrow = {"one", "", "three"};
        const std::vector<std::wstring> wide = {L"\u00fcber", L"x"};
        // The limits are three elements and six characters each, which "three" with its terminator
        // just meets.
        ASSERT_TRUE(cdr::serialize(&b.stream, narrow, 3, 6));
        ASSERT_TRUE(cdr::serialize(&b.stream, wide, 2, 5));
        ASSERT_TRUE(cdr::serialize(&b.stream, std::vector<std::string>(), 0, 1));
        Buffer r = b.reader();
        // One element more than the wire holds, so reading has to shrink the vector as well as
        // replace its contents.
        std::vector<std::string> narrowBack = {"stale", "stale", "stale", "stale"};
        std::vector<std::wstring> wideBack;
        std::vector<std::string> emptyBack = {"stale"};
        ASSERT_TRUE(cdr::deserialize(&r.stream, narrowBack, 3, 6));
        ASSERT_TRUE(cdr::deserialize(&r.stream, wideBack, 2, 5));
        ASSERT_TRUE(cdr::deserialize(&r.stream, emptyBack, 0, 1));
        EXPECT_EQ(narrowBack, narrow);
        EXPECT_EQ(wideBack, wide);
        EXPECT_TRUE(emptyBack.empty());
        EXPECT_EQ(r.position(), b.position());
    }
}

TEST(StringVectorWire, TooManyElementsOrATooLongElementFailWithoutWriting) {
    Buffer b(64);
    EXPECT_FALSE(cdr::serialize(&b.stream, std::vector<std::string>{"a", "b", "c"}, 2, 10));
    EXPECT_FALSE(cdr::serialize(&b.stream, std::vector<std::wstring>{L"a", L"b", L"c"}, 2, 10));
    // The first element fits and "long" needs 5 against a maximum of 3, so the failure comes at
    // the second element and must still leave no trace of the first.
    EXPECT_FALSE(cdr::serialize(&b.stream, std::vector<std::string>{"a", "long"}, 2, 3));
    EXPECT_EQ(b.position(), 0u);
    EXPECT_EQ(b.octets, Octets(64, 0xEE));

    Buffer r(Octets{0, 0, 0, 3, 0, 0, 0, 2, 'a', 0, 0, 0, 0, 0, 0, 2, 'b', 0}, ZUV_CDR_ENCAPSULATION_ID_CDR_BE);
    std::vector<std::string> v;
    // Checks the announced count alone; the vector is not resized when the count is refused.
    EXPECT_FALSE(cdr::prepare_vector(&r.stream, v, 2)) << "count 3 above maximum 2";
    EXPECT_TRUE(v.empty());
}

TEST(CoreHeapWideString, TravelsInTheCoreFormAndGrowsItsBuffer) {
    qolvtest::HeapCheck heap;
    const unsigned short text[] = {'c', 'o', 'r', 'e', 0};
    for (uint16_t id : {ZUV_CDR_ENCAPSULATION_ID_CDR_LE, ZUV_CDR_ENCAPSULATION_ID_CDR2_BE}) {
        Buffer b(64, id);
        ASSERT_TRUE(cdr::serialize(&b.stream, cdr::CoreHeapWString(text), 5));
        // Four characters and the terminator make 5, so 4 is refused, and the reader below sees
        // only the first string.
        EXPECT_FALSE(cdr::serialize(&b.stream, cdr::CoreHeapWString(text), 4)) << "the maximum counts the terminator";
        // Built with the same identifier rather than through reader(), which would turn CDR2 into
        // plain CDR.
        Buffer r(b.written(), id);
        // Shorter than the text to be read, so the target has to take a larger buffer.
        const unsigned short stale[] = {'x', 0};
        cdr::CoreHeapWString back(stale);
        ASSERT_TRUE(cdr::deserialize(&r.stream, back, 5));
        EXPECT_TRUE(back == cdr::CoreHeapWString(text));
        EXPECT_EQ(back.size(), 4u);
    }
}

// A peer announces far more than its message holds: each read answers
// false without allocating for the announced size, and the value read
// into stays as it was.
TEST(HostileLengths, AreRefusedBeforeAnythingIsSized) {
    // The length 0x7FFFFFF0 is just below the maximum of 0x7FFFFFFF that the cases pass, so the
    // maximum cannot refuse it; only the 4 octets that remain in the stream can.
    const Octets huge = {0x7F, 0xFF, 0xFF, 0xF0, 'a', 'b', 'c', 0};
    struct Case {
        const char *what;
        std::function<bool(ZUVCdrStream *)> read;
    };
    std::string narrow = "kept";
    std::wstring wide = L"kept";
    std::vector<std::string> narrowVector = {"kept"};
    std::vector<std::wstring> wideVector = {L"kept"};
    cdr::CoreHeapWString coreHeap;
    const Case cases[] = {
        {"narrow string", [&](ZUVCdrStream *s) { return cdr::deserialize(s, narrow, 0x7FFFFFFF); }},
        {"wide string", [&](ZUVCdrStream *s) { return cdr::deserialize(s, wide, 0x7FFFFFFF); }},
        {"core-heap wide string", [&](ZUVCdrStream *s) { return cdr::deserialize(s, coreHeap, 0x7FFFFFFF); }},
        {"narrow vector", [&](ZUVCdrStream *s) { return cdr::deserialize(s, narrowVector, 0x7FFFFFFF, 100); }},
        {"wide vector", [&](ZUVCdrStream *s) { return cdr::deserialize(s, wideVector, 0x7FFFFFFF, 100); }},
    };
    for (const Case &c : cases) {
        Buffer r(huge, ZUV_CDR_ENCAPSULATION_ID_CDR_BE);
        // The counter is read directly around the call, so that allocations made by the Buffer or
        // by the expectations are not counted.
        const uint64_t before = qolvtest::allocationCount();
        const bool accepted = c.read(&r.stream);
        const uint64_t after = qolvtest::allocationCount();
        EXPECT_FALSE(accepted) << c.what;
        EXPECT_EQ(after, before) << c.what;
    }
    EXPECT_EQ(narrow, "kept");
    EXPECT_EQ(wide, L"kept");
    EXPECT_EQ(narrowVector, std::vector<std::string>{"kept"});
    EXPECT_EQ(wideVector, std::vector<std::wstring>{L"kept"});
    EXPECT_TRUE(coreHeap.empty());

    // Within the maximum but past the stream: a count of three strings in
    // a stream with room for two lengths.
    Buffer r(Octets{0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, ZUV_CDR_ENCAPSULATION_ID_CDR_BE);
    // Three strings need at least 3 * 4 = 12 octets for their lengths, but only 10 follow the
    // count. The maximum of 10 elements would allow them.
    EXPECT_FALSE(cdr::prepare_vector(&r.stream, narrowVector, 10));
}

}  // namespace
