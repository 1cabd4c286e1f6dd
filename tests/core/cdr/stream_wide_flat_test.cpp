// The stream operations the C++ string codecs build on (looking at a
// length, 16-bit characters, heap wide strings read with their length
// checked first), sequence members resized in place, keys read from a
// serialized sample, flat-data sample preparation, and samples laid out
// by the application checked against the size it gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qolvcore/cdr_flat_data.h"
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/osapi.h"
#include "tc_builder.h"
#include "test_support.h"

namespace {

using Octets = std::vector<uint8_t>;
using cdrtest::M;
using cdrtest::Tc;

// The stream works directly on the vector's storage, so b must outlive it and must not be resized
// meanwhile. The encapsulation is set by hand rather than read from a header, so offset 0 is the
// first octet of the body.
ZUVCdrStream streamOver(Octets &b, uint16_t encapsulation = ZUV_CDR_ENCAPSULATION_ID_CDR_LE) {
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(b.data()), uint32_t(b.size()));
    EXPECT_TRUE(ZUVCdrStream_setEncapsulationKind(&s, encapsulation));
    return s;
}

// Callers compare two readings, so only the difference matters and earlier tests don't disturb it.
uint64_t allocationsSoFar() {
    ZUVOsapiHeapStats stats;
    ZUVOsapiHeap_getStats(&stats);
    return stats.totalAllocations;
}

// A C-layout record and the access information the application gives
// for it: the size and one offset per member.
struct Layout {
    // The access information points into the storage of entries, so entries must keep its size
    // afterwards, and the Layout must outlive the type code that refers to it. A copied Layout
    // would still point at the entries of the first one.
    Layout(uint32_t size, std::vector<uint32_t> offsets) : entries(offsets.size()) {
        for (size_t i = 0; i < offsets.size(); ++i) entries[i].bindingMemberValueOffset = offsets[i];
        sai.languageBinding = ZUV_XCDR_LANGUAGE_C;
        sai.sampleSize = size;
        sai.memberAccessInfos = entries.data();
    }
    std::vector<ZUVXCdrMemberAccessInfo> entries;
    ZUVXCdrSampleAccessInfo sai{};
};

// Builds the interpreter programs on construction and finalizes them on destruction, so a test
// that stops at an ASSERT still cleans up. The endpoint data points at the programs member of this
// same object, which is why it must not be copied. Declared after the builder and the layout, it
// is destroyed before them.
struct Programs {
    explicit Programs(ZUVCdrTypeCode *tc) {
        ok = ZUVXCdrInterpreterPrograms_initialize(&programs, tc, nullptr, ZUV_XCDR_PROGRAM_KIND_ALL) != 0;
        ep.programs = &programs;
    }
    ~Programs() { ZUVXCdrInterpreterPrograms_finalize(&programs); }
    ZUVXCdrInterpreterPrograms programs = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    ZUVXCdrInterpreterEndpointData ep{};
    bool ok = false;
};

TEST(StreamLook, LooksAtTheNextAlignedLengthWithoutMoving) {
    // After one octet is read the position is 1. An unsigned long is aligned to 4, so the look
    // passes over three octets of padding and finds 0, 0, 0, 5, which is 5 in big-endian order.
    Octets b = {9, 0, 0, 0, 0, 0, 0, 5};
    ZUVCdrStream s = streamOver(b, ZUV_CDR_ENCAPSULATION_ID_CDR_BE);
    uint8_t first = 0;
    ASSERT_TRUE(ZUVCdrStream_deserializeOctet(&s, &first));
    uint32_t v = 0;
    ASSERT_TRUE(ZUVCdrStream_lookUnsignedLong(&s, &v));
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&s), 1u);

    // Three octets can't hold the four of an unsigned long, so the look fails instead of reading
    // past the end.
    Octets shortOne = {1, 2, 3};
    ZUVCdrStream t = streamOver(shortOne);
    EXPECT_FALSE(ZUVCdrStream_lookUnsignedLong(&t, &v));
}

TEST(StreamWchar, SixteenBitsInTheStreamOrderWithinTheBuffer) {
    for (uint16_t id : {ZUV_CDR_ENCAPSULATION_ID_CDR_BE, ZUV_CDR_ENCAPSULATION_ID_CDR_LE}) {
        // Three octets leave room for one character and half of another. The fill value 0xEE shows
        // whether the refused second write touched the last octet.
        Octets b(3, 0xEE);
        ZUVCdrStream s = streamOver(b, id);
        ASSERT_TRUE(ZUVCdrStream_serializeWcharFast(&s, 0x1234));
        EXPECT_FALSE(ZUVCdrStream_serializeWcharFast(&s, 0x5678)) << "one octet left";
        EXPECT_EQ(b[2], 0xEE);
        const Octets expected = id == ZUV_CDR_ENCAPSULATION_ID_CDR_BE ? Octets{0x12, 0x34} : Octets{0x34, 0x12};
        EXPECT_EQ(Octets(b.begin(), b.begin() + 2), expected);
        // Reading covers the same three octets: the first character comes back and the second read
        // finds one octet where it needs two.
        ZUVCdrStream r = streamOver(b, id);
        uint16_t c = 0;
        ASSERT_TRUE(ZUVCdrStream_deserializeWcharFast(&r, &c));
        EXPECT_EQ(c, 0x1234);
        EXPECT_FALSE(ZUVCdrStream_deserializeWcharFast(&r, &c));
    }
}

TEST(StreamWstringEx, ReadsIntoAHeapStringGrowingItOnlyWhenAllowed) {
    qolvtest::HeapCheck heap;
    const uint16_t text[] = {'w', 'i', 'd', 'e', 0};
    for (uint16_t id : {ZUV_CDR_ENCAPSULATION_ID_CDR_LE, ZUV_CDR_ENCAPSULATION_ID_CDR2_BE}) {
        Octets b(64, 0);
        ZUVCdrStream w = streamOver(b, id);
        ASSERT_TRUE(ZUVCdrStream_serializeWstring(&w, text, 10));

        uint16_t *small = nullptr;
        // The first allocation of 4 is too little for the text, which needs five 16-bit units with
        // its terminator, 10 octets in all. The later reads must therefore grow it or fail.
        ASSERT_TRUE(ZUVOsapiHeap_reallocateMemoryInternal(reinterpret_cast<void **>(&small), 4, -1, 0, 0, "test",
                                                          ZUV_OSAPI_HEAP_KIND_ARRAY, "DDS_Wchar"));
        ZUVCdrStream r = streamOver(b, id);
        // The last argument, 0, forbids growing. The failed read leaves the position at 0, so the
        // same stream can be tried again below.
        EXPECT_FALSE(ZUVCdrStream_deserializeWstringEx(&r, &small, 10, 0)) << "no room and no reallocation";
        EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&r), 0u);
        // The bound counts characters without the terminator: "wide" has four, so 3 refuses it
        // even where growing is allowed, and 4 takes it.
        EXPECT_FALSE(ZUVCdrStream_deserializeWstringEx(&r, &small, 3, 1)) << "above the bound";
        ASSERT_TRUE(ZUVCdrStream_deserializeWstringEx(&r, &small, 4, 1));
        // sizeof covers the terminator as well, so all 10 octets are compared.
        EXPECT_EQ(std::memcmp(small, text, sizeof text), 0);
        // The reader must stop where the writer stopped, not at the end of the 64-octet buffer.
        EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&r), ZUVCdrStream_getCurrentPositionOffset(&w));
        // Growing may have moved the block, so the pointer freed is the one the reader left in
        // small.
        ZUVOsapiHeap_freeMemoryInternal(small, 0, "test", ZUV_OSAPI_HEAP_KIND_ARRAY, -1);
    }
}

TEST(StreamWstringEx, AHostileLengthIsRefusedBeforeAnythingIsAllocated) {
    qolvtest::HeapCheck heap;
    struct Case {
        const char *what;
        uint16_t id;
        Octets wire;
    };
    // The first length is 0x40000000; at four octets a character that is 2^32 octets, which wraps
    // to 0 in 32 bits. An odd octet count can't be whole 16-bit characters. In the fourth case the
    // one counted character is 'a' where a zero should end the string. In the last, the character
    // is 0x00010000, which would turn into 0 if cut to 16 bits.
    const Case cases[] = {
        {"XCDR1 count of 2^30 characters", ZUV_CDR_ENCAPSULATION_ID_CDR_LE, {0, 0, 0, 0x40, 'a', 0, 0, 0}},
        {"XCDR2 octet count of 2^31", ZUV_CDR_ENCAPSULATION_ID_CDR2_LE, {0, 0, 0, 0x80, 'a', 0}},
        {"XCDR2 odd octet count", ZUV_CDR_ENCAPSULATION_ID_CDR2_LE, {3, 0, 0, 0, 'a', 0, 'b'}},
        {"XCDR1 without its terminator", ZUV_CDR_ENCAPSULATION_ID_CDR_LE, {1, 0, 0, 0, 'a', 0, 0, 0}},
        {"XCDR1 character above 16 bits", ZUV_CDR_ENCAPSULATION_ID_CDR_LE, {2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // The case is const and the stream needs octets it may write to, so it gets a copy.
        Octets b = c.wire;
        ZUVCdrStream r = streamOver(b, c.id);
        uint16_t *out = nullptr;
        // Taken right before the call, after the copy and the stream are set up, so the comparison
        // covers only the read itself.
        const uint64_t before = allocationsSoFar();
        EXPECT_FALSE(ZUVCdrStream_deserializeWstringEx(&r, &out, ZUV_XCDR_UNBOUNDED_SIZE, 1)) << c.what;
        EXPECT_EQ(allocationsSoFar(), before) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
        EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&r), 0u) << c.what;
    }
}

// The interpreter reaches these members through the offsets handed to Layout, by index in
// declaration order: x is member 0 and z is member 1.
struct WithSequence {
    int32_t x;
    ZUVXCdrSequence z;
};

TEST(SampleInterpreter, ResizesASequenceMemberInPlace) {
    qolvtest::HeapCheck heap;
    Tc t;
    Layout layout(sizeof(WithSequence), {offsetof(WithSequence, x), offsetof(WithSequence, z)});
    ZUVCdrTypeCode *tc =
        t.strct(ZUV_CDR_TYPECODE_FLAG_FINAL, {{"x", t.prim(ZUV_CDR_TK_LONG)}, {"z", t.seq(t.str(), 4)}});
    // Must be set before the programs are built, since that is when the size and offsets are used.
    tc->sample_access_info = &layout.sai;
    Programs p(tc);
    ASSERT_TRUE(p.ok);
    WithSequence v{};
    ZUVXCdrAllocationOptions opt{1, 0, 1};
    ASSERT_TRUE(ZUVXCdrSampleInterpreter_initializeSampleWInstruction(&v, &p.programs, &opt, -1, -1, nullptr));

    // Grows z from empty to three elements, within its bound of 4. The arguments are the member
    // index and then the new length.
    ASSERT_TRUE(ZUVXCdrSampleInterpreter_resizeSequenceMember(&v, &p.programs, 1, 3, nullptr));
    EXPECT_EQ(v.z.length, 3u);
    // A string element is stored as a char pointer, so the buffer is an array of them.
    // EXPECT_STREQ fails on a null pointer, so each new element must point at an empty string.
    char **strings = static_cast<char **>(v.z.buffer);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_STREQ(strings[i], "") << "new elements are initialized";
    EXPECT_FALSE(ZUVXCdrSampleInterpreter_resizeSequenceMember(&v, &p.programs, 1, 5, nullptr)) << "above the bound";
    EXPECT_FALSE(ZUVXCdrSampleInterpreter_resizeSequenceMember(&v, &p.programs, 0, 1, nullptr)) << "not a sequence";
    EXPECT_FALSE(ZUVXCdrSampleInterpreter_resizeSequenceMember(&v, &p.programs, 2, 1, nullptr)) << "no such member";
    // Shrinking runs after the three refused calls, so it also shows the sample is still usable
    // after them.
    ASSERT_TRUE(ZUVXCdrSampleInterpreter_resizeSequenceMember(&v, &p.programs, 1, 1, nullptr));
    EXPECT_EQ(v.z.length, 1u);
    EXPECT_TRUE(ZUVXCdrSampleInterpreter_finalizeSample(&v, &p.programs, nullptr));
}

TEST(SampleInterpreter, KeyOfASerializedSample) {
    Tc t;
    struct Keyed {
        int32_t id;
        int32_t value;
    };
    // Two 32-bit members with no padding between them: offsets 0 and 4, size 8.
    Layout layout(sizeof(Keyed), {0, 4});
    ZUVCdrTypeCode *tc = t.strct(ZUV_CDR_TYPECODE_FLAG_FINAL, {{"id", t.prim(ZUV_CDR_TK_LONG), ZUV_CDR_MEMBER_FLAG_KEY},
                                                               {"value", t.prim(ZUV_CDR_TK_LONG)}});
    tc->sample_access_info = &layout.sai;
    Programs p(tc);
    ASSERT_TRUE(p.ok);
    // This sample starts with its own four-octet encapsulation header, 0, 1, 0, 0 for
    // little-endian CDR, so the stream is only initialized and no kind is set by hand. The key
    // member 42 and the value 7 follow.
    Octets wire = {0, 1, 0, 0, 42, 0, 0, 0, 7, 0, 0, 0};
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(wire.data()), uint32_t(wire.size()));
    Keyed key{};
    ASSERT_TRUE(PRESTypePlugin_interpretedSerializedSampleToKey(&p.ep, &key, &s, 1, 1, nullptr));
    EXPECT_EQ(key.id, 42);
    // Six octets keep the header and only half of the key's four octets, so the key can't be read.
    Octets cut(wire.begin(), wire.begin() + 6);
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(cut.data()), uint32_t(cut.size()));
    EXPECT_FALSE(PRESTypePlugin_interpretedSerializedSampleToKey(&p.ep, &key, &s, 1, 1, nullptr));
}

TEST(FlatData, HeaderAndInitialBodyWithinTheSizeGiven) {
    Tc t;
    Layout layout(8, {0, 4});
    ZUVCdrTypeCode *tc =
        t.strct(ZUV_CDR_TYPECODE_FLAG_FINAL, {{"a", t.prim(ZUV_CDR_TK_LONG)}, {"b", t.prim(ZUV_CDR_TK_LONG)}});
    tc->sample_access_info = &layout.sai;
    Programs p(tc);
    ASSERT_TRUE(p.ok);
    const uint16_t native = ZUVXCdrEncapsulationId_getNativePlainCdr2();
    // The id names the machine's own byte order, because flat data is used in place without
    // swapping.
    EXPECT_EQ(native, __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 7 : 6);

    // Four octets of header, eight of body and one more that no call is told about. The last must
    // keep 0xEE.
    Octets sample(13, 0xEE);
    // The size given here covers header and body together, while the body call below starts four
    // octets in and is given only its own 8.
    ASSERT_TRUE(ZUVXCdrFlatSample_initializeEncapsulation(sample.data(), 12, native));
    ASSERT_TRUE(ZUVXCdrFlatData_initializeSample(sample.data() + 4, 8, &p.programs));
    EXPECT_EQ(sample, (Octets{0, uint8_t(native), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE}));

    Octets tooSmall(8, 0xEE);
    // The header needs four octets, so 3 is refused. With 4 the size is enough and the id is what
    // is refused. The body needs 8 octets, so 7 is refused as well.
    EXPECT_FALSE(ZUVXCdrFlatSample_initializeEncapsulation(tooSmall.data(), 3, native));
    EXPECT_FALSE(ZUVXCdrFlatSample_initializeEncapsulation(tooSmall.data(), 4, 5)) << "invalid id";
    EXPECT_FALSE(ZUVXCdrFlatData_initializeSample(tooSmall.data(), 7, &p.programs));
    // Octet 7 lies past every size given above, so nothing may have written it.
    EXPECT_EQ(tooSmall[7], 0xEE);

    Octets mutableSample(4, 0xEE);
    ASSERT_TRUE(ZUVXCdrFlatData_initializeMutableSample(mutableSample.data(), 4));
    // The mutable form has an id four above the plain one, 11 on a little-endian machine, and
    // needs only the header's four octets here.
    EXPECT_EQ(mutableSample, (Octets{0, uint8_t(native + 4), 0, 0}));
    EXPECT_FALSE(ZUVXCdrFlatData_initializeMutableSample(mutableSample.data(), 2));
}

// The size the application gives for its record bounds every member: a
// layout that places one past it is refused when programs are built.
TEST(SampleInterpreter, AnApplicationLayoutMustHoldItsMembers) {
    struct Case {
        const char *what;
        uint32_t size;
        std::vector<uint32_t> offsets;
        bool accepted;
    };
    // Offsets are given for s and then d. With 8-octet pointers, a double at 8 ends at 16, which
    // fits a size of 16 but not 12, and a string pointer at 12 ends at 20, past 16. Ending exactly
    // at the size is accepted.
    const Case cases[] = {
        {"both members inside, room to spare", 24, {0, 8}, true},
        {"double ends at the size", 16, {0, 8}, true},
        {"double crosses the end", 12, {0, 8}, false},
        {"string pointer crosses the end", 16, {12, 0}, false},
        {"offset far past the end", 16, {0, 0x7FFFFFF0}, false},
    };
    for (const Case &c : cases) {
        Tc t;
        Layout layout(c.size, c.offsets);
        ZUVCdrTypeCode *tc = t.strct(ZUV_CDR_TYPECODE_FLAG_FINAL, {{"s", t.str()}, {"d", t.prim(ZUV_CDR_TK_DOUBLE)}});
        tc->sample_access_info = &layout.sai;
        Programs p(tc);
        EXPECT_EQ(p.ok, c.accepted) << c.what;
    }
}

}  // namespace
