// The core's interpreter serializes and deserializes DynamicData samples
// through their access callbacks: every representation round-trips, sizes
// match what is written, and deserializing into a used sample replaces
// its strings and sequences (an empty sequence empties it).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dynamic_data_fixture.h"
#include "dynamicdata/dynamic_data_private.h"
#include "qolvcore/cdr_stream.h"

namespace {

using qolvtest::C;
using qolvtest::Sample;

// The endpoint data the interpreter reads a sample's programs and memory
// from.
struct Endpoint {
    // Has to live as long as data, which keeps a pointer to it.
    DDS_DynamicData2MemoryContext memory;
    ZUVXCdrInterpreterEndpointData data{};

    // Borrows the sample's memory manager and programs and owns neither, so the sample must
    // outlive it. A copied Endpoint would still point at the memory member of the one it was
    // copied from, so build a new one for each call instead.
    explicit Endpoint(const Sample &s) : memory{&s->_impl->_memoryManager, DDS_BOOLEAN_TRUE} {
        data.programs = &s->_impl->_programs->programs;
        data.memoryContext = &memory;
    }
};

// Writes the sample in the given encapsulation and returns just the bytes written. It also checks
// that the size computed without writing agrees with the stream, so each caller tests both paths.
// The checks are EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
std::vector<char> serialize(const Sample &s, uint16_t encapsulation) {
    Endpoint ep(s);
    // An upper limit for the samples of these tests; a larger one would need a bigger buffer here.
    std::vector<char> buffer(4096);
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, buffer.data(), uint32_t(buffer.size()));
    EXPECT_TRUE(
        PRESTypePlugin_interpretedSerialize(&ep.data, s->_impl->_sample, &stream, 1, encapsulation, 1, nullptr));
    // The distance the stream position has moved from the buffer's start is the written length;
    // the unused rest of the 4096 bytes is cut off so that results can be compared as whole
    // vectors.
    buffer.resize(size_t(stream.currentPosition - stream.buffer));
    EXPECT_EQ(PRESTypePlugin_interpretedGetSerializedSampleSize(&ep.data, 1, encapsulation, 0, s->_impl->_sample),
              buffer.size());
    return buffer;
}

// Reads into the sample's existing memory, whatever it holds already. The outcome is returned and
// not checked here, because one test expects a refusal. No encapsulation is passed in, so the
// bytes have to carry it.
bool deserialize(const Sample &s, std::vector<char> &bytes) {
    Endpoint ep(s);
    ZUVCdrStream stream;
    ZUVCdrStream_init(&stream, bytes.data(), uint32_t(bytes.size()));
    return PRESTypePlugin_interpretedDeserialize(&ep.data, s->_impl->_sample, &stream, 1, 1, nullptr) != 0;
}

// Builds one type with a mix of member kinds for each extensibility kind. The parts are declared
// before the types that refer to them, since members are initialized in order of declaration.
class DynamicDataWire : public ::testing::TestWithParam<DDS_ExtensibilityKind> {
protected:
    qolvtest::Tc inner = qolvtest::structTc("In", {{"x", &DDS_g_tc_long}, {"t", &DDS_g_tc_octet}});
    // The bounds here are the largest positive 32-bit value, so lengths are in effect unlimited
    // and the type sets no small maximum size.
    qolvtest::Tc str = qolvtest::stringTc(0x7FFFFFFF);
    qolvtest::Tc wstr = qolvtest::wstringTc(0x7FFFFFFF);
    qolvtest::Tc seq = qolvtest::sequenceTc(&DDS_g_tc_long, 0x7FFFFFFF);
    qolvtest::Tc names = qolvtest::sequenceTc(str.get(), 0x7FFFFFFF);
    qolvtest::Tc pair = qolvtest::arrayTc(inner.get(), {2});
    // The discriminator is 64 bits wide while labels 1 and 2 are small, and one branch is a plain
    // number, the other a string that needs its own memory.
    qolvtest::Tc choice =
        qolvtest::unionTc("Choice", &DDS_g_tc_longlong, {C{"a", {1}, &DDS_g_tc_long}, C{"b", {2}, str.get()}});
    // The octet in front of the double leaves the double off its natural alignment, so padding
    // matters. GetParam() can be called in this initializer because gtest sets the parameter
    // before it constructs the fixture.
    qolvtest::Tc type = qolvtest::structTc("Wire",
                                           {{"o", &DDS_g_tc_octet},
                                            {"d", &DDS_g_tc_double},
                                            {"s", str.get()},
                                            {"ws", wstr.get()},
                                            {"seq", seq.get()},
                                            {"names", names.get()},
                                            {"ol", &DDS_g_tc_long, false, true},
                                            {"op", inner.get(), false, true},
                                            {"ou", &DDS_g_tc_long, false, true},
                                            {"pair", pair.get()},
                                            {"u", choice.get()}},
                                           GetParam());
};

TEST_P(DynamicDataWire, SamplesRoundTripInBothRepresentations) {
    Sample src = qolvtest::newSample(type.get());
    ASSERT_NE(src, nullptr);
    // The third character does not fit in one byte, so a conversion that kept only the low byte
    // would show. The closing 0 takes part in the comparisons below.
    const DDS_Wchar wide[] = {'h', 'i', 0x263A, 0};
    ASSERT_EQ(DDS_DynamicData_set_octet(src.get(), "o", 0, 7), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_double(src.get(), "d", 0, 2.5), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "s", 0, "text"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_wstring(src.get(), "ws", 0, wide), DDS_RETCODE_OK);
    // Writing index 3 of an empty sequence makes it four elements long, with 0 to 2 at their
    // defaults; "names[1]" likewise leaves an unwritten string ahead of the written one. "op.t"
    // makes the optional struct present, and "u.b" selects the union's second branch.
    ASSERT_EQ(DDS_DynamicData_set_long(src.get(), "seq[3]", 0, 33), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "names[1]", 0, "one"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(src.get(), "ol", 0, -4), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_octet(src.get(), "op.t", 0, 9), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(src.get(), "pair[1].x", 0, 12), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "u.b", 0, "bee"), DDS_RETCODE_OK);
    // One round is little-endian and the other big-endian, so whatever the host's byte order, one
    // of them has to swap bytes.
    for (uint16_t encapsulation : {ZUV_CDR_ENCAPSULATION_ID_CDR_LE, ZUV_CDR_ENCAPSULATION_ID_CDR2_BE}) {
        std::vector<char> bytes = serialize(src, encapsulation);
        Sample dst = qolvtest::newSample(type.get());
        ASSERT_TRUE(deserialize(dst, bytes)) << encapsulation;
        // Writing the copy again covers the members that are not read one by one below, such as
        // "pair[0]".
        EXPECT_EQ(serialize(dst, encapsulation), bytes) << encapsulation;
        DDS_Double d = 0;
        DDS_Long seq3 = 0, ol = 0, x = 0;
        DDS_Octet t = 0;
        // Null pointers make get_string allocate the text, which is why both are freed at the end
        // of the round. The wide string is only loaned and must not be freed.
        char *name = nullptr, *b = nullptr;
        DDS_Wchar *ws = nullptr;
        DDS_UnsignedLong size = 0;
        EXPECT_EQ(DDS_DynamicData_get_double(dst.get(), &d, "d", 0), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_get_long(dst.get(), &seq3, "seq[3]", 0), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_get_long(dst.get(), &ol, "ol", 0), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_get_octet(dst.get(), &t, "op.t", 0), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_get_long(dst.get(), &x, "pair[1].x", 0), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_get_string(dst.get(), &name, &size, "names[1]", 0), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_get_string(dst.get(), &b, &size, "u.b", 0), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_loan_wstringI(dst.get(), &ws, nullptr, "ws", 0), DDS_RETCODE_OK);
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(seq3, 33);
        EXPECT_EQ(ol, -4);
        EXPECT_EQ(t, 9);
        EXPECT_EQ(x, 12);
        EXPECT_STREQ(name, "one");
        EXPECT_STREQ(b, "bee");
        ASSERT_NE(ws, nullptr);
        EXPECT_EQ(std::memcmp(ws, wide, sizeof(wide)), 0);
        EXPECT_EQ(REDAInlineMemBuffer_getSize(ws), sizeof(wide));  // room for the terminator too
        // "ou" is the optional member that src never sets, so it has to arrive absent and not as a
        // present zero.
        EXPECT_FALSE(DDS_DynamicData_member_exists(dst.get(), "ou", 0));
        DDS_String_free(name);
        DDS_String_free(b);
    }
}

TEST_P(DynamicDataWire, DeserializingIntoAUsedSampleReplacesItsValues) {
    Sample empty = qolvtest::newSample(type.get());
    Sample used = qolvtest::newSample(type.get());
    // Puts something that must disappear into each kind of member: a five-element sequence, an
    // allocated string, a present optional and a union value.
    ASSERT_EQ(DDS_DynamicData_set_long(used.get(), "seq[4]", 0, 1), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(used.get(), "names[0]", 0, "stale"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(used.get(), "ol", 0, 1), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(used.get(), "u.a", 0, 1), DDS_RETCODE_OK);
    std::vector<char> bytes = serialize(empty, ZUV_CDR_ENCAPSULATION_ID_CDR2_LE);
    ASSERT_TRUE(deserialize(used, bytes));
    // Starts at a value that is not expected, so the 0 below must come from the call.
    DDS_UnsignedLong length = 9;
    EXPECT_EQ(DDS_DynamicData_get_collection_size(used.get(), &length, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(DDS_DynamicData_get_collection_size(used.get(), &length, "names", 0), DDS_RETCODE_OK);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(DDS_DynamicData_member_exists(used.get(), "ol", 0));
    // Comparing all bytes also catches what has no check of its own here, such as the 1 stored in
    // "u.a".
    EXPECT_EQ(serialize(used, ZUV_CDR_ENCAPSULATION_ID_CDR2_LE), bytes);
    // A truncated buffer is refused.
    bytes.resize(bytes.size() - 3);
    // Looks at the result only; what the sample holds after a failed read is not checked.
    EXPECT_FALSE(deserialize(used, bytes));
}

// Both tests run once per kind, so the round trip is made six times: three kinds by two
// encapsulations.
INSTANTIATE_TEST_SUITE_P(Extensibility, DynamicDataWire,
                         ::testing::Values(DDS_EXTENSIBILITY_FINAL, DDS_EXTENSIBILITY_EXTENSIBLE,
                                           DDS_EXTENSIBILITY_MUTABLE));

}  // namespace
