// The octets and keyed-octets types: wire forms, checks of what is written
// and refused on reading, sizes, keys, key hashes, copies and text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builtin_fixture.h"
#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_typecode_support.h"
#include "qolvcore/cdr_md5.h"
#include "test_support.h"

namespace {

using namespace builtintest;

// Samples built from this array borrow it, just as they borrow string literals for their keys. For
// that reason none of them is passed to a finalize function, while samples that were read or sized
// in a test are. The array is not const because the value field of a sample points to plain
// octets.
DDS_Octet kAbc[] = {1, 2, 3};

// Returned by value, but the key and value pointers inside still lead to the literal and to kAbc,
// which outlive every test. The const_cast is needed because the key field is a plain char
// pointer.
DDS_KeyedOctets abc() { return DDS_KeyedOctets{const_cast<char *>("abc"), 3, kAbc}; }

// Writes one sample in both encodings, compares the octets with hand-built forms, then reads each
// form back. The heap check is declared before the plug-in so that it is destroyed after it, when
// the endpoint has already given back its memory.
TEST(KeyedOctetsWire, LittleEndianCdrAndDelimitedXcdr2) {
    warmUp();
    qolvtest::HeapCheck heap;
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new);
    ASSERT_NE(p.endpointData, nullptr);
    DDS_KeyedOctets s = abc();

    // Header 4, key length 4, key with terminator 4, value length 4 and three octets make 19. The
    // key length counts the terminator, so "abc" is sent as 4. The key ends on a multiple of four
    // here, so no padding shows before the value length.
    const Bytes cdr = {0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 'a', 'b',
                       'c',  0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(p.serialize(&s, 1), cdr);
    EXPECT_EQ(p.record->getSerializedSampleSize(p.endpointData, 1, 1, 0, &s), 19u);

    // Identifier 7 is sent as delimited XCDR2 (9) with a DHEADER of 15.
    const Bytes xcdr2 = concat({{0x00, 0x09, 0x00, 0x00}, le32(15), cdrString("abc"), le32(3), {1, 2, 3}});
    // The DHEADER counts what follows it: 8 for the key, 4 for the value length and 3 octets give
    // 15. With the header and the DHEADER itself the whole form is 23 octets, which the computed
    // size below must match.
    EXPECT_EQ(p.serialize(&s, 7), xcdr2);
    EXPECT_EQ(p.record->getSerializedSampleSize(p.endpointData, 1, 7, 0, &s), uint32_t(xcdr2.size()));

    // The target starts without buffers, so reading has to provide both the key and the value.
    // Finalizing inside the loop gives them back before the next form is read.
    for (const Bytes &wire : {cdr, xcdr2}) {
        DDS_KeyedOctets back;
        DDS_KeyedOctets_initialize(&back);
        ASSERT_TRUE(p.deserialize(&back, wire));
        EXPECT_STREQ(back.key, "abc");
        ASSERT_EQ(back.length, 3);
        EXPECT_EQ(std::memcmp(back.value, kAbc, 3), 0);
        DDS_KeyedOctets_finalize(&back);
    }
}

TEST(KeyedOctetsWire, BigEndianCdrCarriesLengthsInItsOrder) {
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new);
    ASSERT_NE(p.endpointData, nullptr);
    DDS_KeyedOctets s = abc();
    // Only the two lengths change their octet order against the little-endian form; characters and
    // value octets are sent as they are. The second header octet, 0 instead of 1, is what tells
    // the reader which order to use.
    const Bytes cdr = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 'a', 'b',
                       'c',  0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03};
    EXPECT_EQ(p.serialize(&s, 0), cdr);
    DDS_KeyedOctets back;
    DDS_KeyedOctets_initialize(&back);
    ASSERT_TRUE(p.deserialize(&back, cdr));
    EXPECT_STREQ(back.key, "abc");
    ASSERT_EQ(back.length, 3);
    EXPECT_EQ(std::memcmp(back.value, kAbc, 3), 0);
    DDS_KeyedOctets_finalize(&back);
}

// Keys of every length modulo four: the value's length is aligned after
// them with zeroed padding, in either order, and read back; a buffer one
// octet short takes nothing and gives nothing.
TEST(KeyedOctetsWire, ValueLengthIsAlignedAfterKeysOfAnyLength) {
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new);
    ASSERT_NE(p.endpointData, nullptr);
    auto be32 = [](uint32_t v) { return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    for (const char *key : {"", "a", "ab", "abc", "abcd"}) {
        SCOPED_TRACE(key);
        DDS_KeyedOctets s = {const_cast<char *>(key), 3, kAbc};
        // The serialized key takes strlen + 1 octets after its length. For "ab" that is 3, so one
        // octet of padding follows; for the empty key it is 1, so three follow. The outer modulo
        // turns the 4 that "abc" would give into 0.
        const Bytes padding(size_t((4 - (std::strlen(key) + 1) % 4) % 4), 0);
        const Bytes little = concat({{0x00, 0x01, 0x00, 0x00}, cdrString(key), padding, le32(3), {1, 2, 3}});
        const Bytes big = concat({{0x00, 0x00, 0x00, 0x00}, cdrString(key, true), padding, be32(3), {1, 2, 3}});
        // Whatever the buffer held before, the padding goes out zeroed.
        Bytes buffer(little.size(), 0xee);
        ZUVCdrStream stream;
        ZUVCdrStream_init(&stream, reinterpret_cast<char *>(buffer.data()), uint32_t(buffer.size()));
        ASSERT_TRUE(p.record->serialize(p.endpointData, &s, &stream, 1, 1, 1, nullptr));
        // The position must land exactly at the end of the buffer: the buffer has the exact size
        // of the expected form, so a writer that asked for spare room would already have failed.
        EXPECT_EQ(ZUVCdrStream_getCurrentPositionOffset(&stream), uint32_t(little.size()));
        EXPECT_EQ(buffer, little);
        EXPECT_EQ(p.serialize(&s, 0), big);

        // One octet less leaves room for everything but the last value octet, so the writer has to
        // check the space for the value as well as for the lengths.
        Bytes short_(little.size() - 1);
        ZUVCdrStream_init(&stream, reinterpret_cast<char *>(short_.data()), uint32_t(short_.size()));
        EXPECT_FALSE(p.record->serialize(p.endpointData, &s, &stream, 1, 1, 1, nullptr));

        // Read back from both orders, and refused when one octet short.
        for (const Bytes &wire : {little, big}) {
            DDS_KeyedOctets back;
            DDS_KeyedOctets_initialize(&back);
            uint32_t end = 0;
            // The end position shows that the reader consumed the padding and the whole value,
            // which comparing the members alone would not show.
            ASSERT_TRUE(p.deserialize(&back, wire, &end));
            EXPECT_EQ(end, uint32_t(wire.size()));
            EXPECT_STREQ(back.key, key);
            ASSERT_EQ(back.length, 3);
            EXPECT_EQ(std::memcmp(back.value, kAbc, 3), 0);
            // The refused read goes into a sample that already holds buffers from the good one. It
            // must leave the sample in a state that can still be finalized.
            EXPECT_FALSE(p.deserialize(&back, Bytes(wire.begin(), wire.end() - 1)));
            DDS_KeyedOctets_finalize(&back);
        }
    }
}

TEST(KeyedOctetsWire, AReaderSkipsWhatFollowsInsideTheDelimiter) {
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new);
    // The DHEADER of 20 covers 8 octets of key, 4 of value length, the one value octet with three
    // of padding, and 4 for a member this type does not know. The reader takes a length of 1 and
    // must then jump to the end the DHEADER gives, 4 + 4 + 20 = 28, instead of stopping after the
    // value.
    const Bytes wire = concat({{0x00, 0x09, 0x00, 0x00}, le32(20), cdrString("abc"), le32(1), {7, 0, 0, 0}, le32(99)});
    DDS_KeyedOctets back;
    DDS_KeyedOctets_initialize(&back);
    uint32_t end = 0;
    ASSERT_TRUE(p.deserialize(&back, wire, &end));
    EXPECT_EQ(end, uint32_t(wire.size()));
    EXPECT_EQ(back.length, 1);
    DDS_KeyedOctets_finalize(&back);
}

// With both maxima at 4, a value may have four octets, but a key may have three characters, since
// its terminator counts. Each case breaks one rule and is known by its own message, so a sample
// refused for the wrong reason fails the test too.
TEST(KeyedOctetsWire, WritingRefusesInconsistentSamples) {
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new, {{"dds.builtin_type.keyed_octets.max_size", "4"},
                                                 {"dds.builtin_type.keyed_octets.max_key_size", "4"}});
    ASSERT_NE(p.endpointData, nullptr);
    struct Case {
        DDS_KeyedOctets sample;
        const char *message;
    };
    // The case of length 5 still points to kAbc, which has three octets. The check against the
    // alloc size must therefore come before any value octet is read.
    const Case cases[] = {
        {{const_cast<char *>("k"), -1, kAbc}, "length cannot be smaller than zero"},
        {{const_cast<char *>("k"), 2, nullptr}, "value can be NULL only when length is zero"},
        {{nullptr, 1, kAbc}, "key cannot be NULL"},
        {{const_cast<char *>("k"), 5, kAbc}, "value length cannot be greater than alloc size"},
        // The key and its terminator must fit the alloc key size.
        {{const_cast<char *>("abcd"), 1, kAbc}, "key length cannot be greater or equal than alloc key size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        qolvtest::LogCapture log;
        EXPECT_TRUE(p.serialize(&c.sample, 1).empty());
        EXPECT_TRUE(log.contains(c.message));
    }
    // The last argument of serialize selects the key form. The key bound holds there as well,
    // although no value is written: "abcd" needs 5 octets and is refused, "abc" needs 4 and
    // passes.
    DDS_KeyedOctets tooLongKey = {const_cast<char *>("abcd"), 0, nullptr};
    EXPECT_TRUE(p.serialize(&tooLongKey, 1, true).empty());
    DDS_KeyedOctets fits = {const_cast<char *>("abc"), 0, nullptr};  // an empty value needs no buffer
    EXPECT_FALSE(p.serialize(&fits, 1).empty());
    EXPECT_FALSE(p.serialize(&fits, 1, true).empty());
}

// A received length is refused when negative, beyond what is left or
// beyond the alloc size, before anything is allocated for it.
TEST(KeyedOctetsWire, ReceivedLengthsAreRefusedBeforeAllocating) {
    AttachedPlugin bounded(DDS_KeyedOctetsPlugin_new, {{"dds.builtin_type.keyed_octets.max_size", "8"}});
    AttachedPlugin unbounded(DDS_KeyedOctetsPlugin_new, {{"dds.builtin_type.keyed_octets.max_size", "-1"},
                                                         {"dds.builtin_type.keyed_octets.max_key_size", "-1"}});
    const Bytes header = {0x00, 0x01, 0x00, 0x00};
    struct Case {
        const char *what;
        AttachedPlugin *plugin;
        Bytes wire;
    };
    // The first two lengths differ in what catches them. 0xFFFFFFF0 is -16 as a signed number,
    // while 0x7FFFFFF0 is positive and can be refused only by comparing it with the octets left. A
    // key length of zero is malformed because even an empty string is sent with its terminator, as
    // length 1. In the last case the fourth octet is 'd' where the terminator has to be.
    const Case cases[] = {
        {"negative value length", &unbounded, concat({header, cdrString("abc"), le32(0xFFFFFFF0u)})},
        {"value beyond the octets left", &unbounded, concat({header, cdrString("abc"), le32(0x7FFFFFF0u), {1, 2}})},
        {"key beyond the octets left", &unbounded, concat({header, le32(0x7FFFFFF0u), {'a', 'b'}})},
        {"zero key length", &unbounded, concat({header, le32(0), le32(0)})},
        {"value beyond the alloc size", &bounded, concat({header, cdrString("abc"), le32(9), Bytes(9, 1)})},
        {"key without its terminator", &unbounded, concat({header, le32(4), {'a', 'b', 'c', 'd'}, le32(0)})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DDS_KeyedOctets back;
        DDS_KeyedOctets_initialize(&back);
        back.key = DDS_String_dup("abc");  // the key fits: only the value may need room
        ZUVOsapiHeapStats before, after;
        // The first count is taken after the key was duplicated, so that allocation is not part of
        // the difference. Comparing total allocations also catches a buffer that was allocated and
        // freed again before the refusal, which a count of live blocks would miss.
        ZUVOsapiHeap_getStats(&before);
        EXPECT_FALSE(c.plugin->deserialize(&back, c.wire));
        ZUVOsapiHeap_getStats(&after);
        EXPECT_EQ(after.totalAllocations, before.totalAllocations);
        DDS_KeyedOctets_finalize(&back);
    }
    qolvtest::LogCapture log;
    DDS_KeyedOctets back;
    DDS_KeyedOctets_initialize(&back);
    // Index 4 is the nine-octet value against a maximum of 8. The index follows the order of the
    // table above, so a case inserted before it has to move this number. The read is repeated here
    // so that the log capture sees this refusal alone.
    EXPECT_FALSE(bounded.deserialize(&back, cases[4].wire));
    EXPECT_TRUE(log.contains("value length is greater than alloc size"));
    DDS_KeyedOctets_finalize(&back);
}

TEST(KeyedOctetsWire, UnboundedValuesAreReplacedOnlyWhenTheyDoNotFit) {
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new, {{"dds.builtin_type.keyed_octets.max_size", "-1"}});
    DDS_KeyedOctets back;
    // Room for a key of 8 octets with its terminator and a value of 3, exactly what the first read
    // needs.
    ASSERT_TRUE(DDS_KeyedOctets_initialize_w_size(&back, 8, 3));
    DDS_Octet *held = back.value;
    // The cast binds the temporary sample to a const reference so that its address can be taken.
    // The temporary lives until the end of the whole expression, long enough for serialize and the
    // read.
    ASSERT_TRUE(p.deserialize(&back, p.serialize(&(const DDS_KeyedOctets &)abc(), 1)));
    EXPECT_EQ(back.value, held);  // three into three: reused
    DDS_Octet five[] = {5, 4, 3, 2, 1};
    DDS_KeyedOctets longer = {const_cast<char *>("abc"), 5, five};
    ASSERT_TRUE(p.deserialize(&back, p.serialize(&longer, 1)));
    // Five octets do not fit into three, so the value gets another buffer. From here on the old
    // pointer serves for comparison and must not be followed.
    EXPECT_NE(back.value, held);
    EXPECT_EQ(back.length, 5);
    EXPECT_EQ(back.value[4], 1);
    DDS_KeyedOctets_finalize(&back);
}

TEST(KeyedOctetsSizes, MaximaMinimaAndTheUnboundedMarker) {
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new, {{"dds.builtin_type.keyed_octets.max_size", "100"},
                                                 {"dds.builtin_type.keyed_octets.max_key_size", "10"}});
    AttachedPlugin u(DDS_KeyedOctetsPlugin_new, {{"dds.builtin_type.keyed_octets.max_size", "-1"}});
    // Header 4; key length 4 + 10 rounded to 16; length 4; 100 octets.
    EXPECT_EQ(p.record->getSerializedSampleMaxSize(p.endpointData, 1, 1, 0), 4u + 16 + 4 + 100);
    // The delimited form adds 4 octets for the DHEADER to the 124 above, which makes 128.
    EXPECT_EQ(p.record->getSerializedSampleMaxSize(p.endpointData, 1, 7, 0), 4u + 4 + 16 + 4 + 100);
    // The smallest sample has an empty key and an empty value: header 4, key length 4, terminator
    // 1, padding 3 and value length 4 give 16. The configured maxima play no part in it.
    EXPECT_EQ(p.record->getSerializedSampleMinSize(p.endpointData, 1, 1, 0), 16u);
    // The key by itself takes 4 + 10 octets. It is not rounded up to 16 as in the sample, because
    // nothing that needs alignment follows it, and no header is counted in this call.
    EXPECT_EQ(p.record->getSerializedKeyMaxSize(p.endpointData, 0, 0, 0), 14u);
    EXPECT_EQ(u.record->getSerializedSampleMaxSize(u.endpointData, 1, 1, 0), PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE);
    qolvtest::LogCapture log;
    EXPECT_EQ(p.record->getSerializedSampleMinSize(p.endpointData, 1, 4, 0), 1u);  // not an encapsulation
}

// The hash works on the big-endian key form whatever the order of the machine. If the largest
// possible key form fits 16 octets, the form itself is the hash, padded with zeros; otherwise its
// MD5 digest is. The choice must depend on the configured maximum and not on the key at hand, or
// one endpoint would mix both kinds.
TEST(KeyedOctetsKeys, KeyHashIsThePaddedKeyOrItsDigest) {
    const char *key = "abcdefghijk";  // 11 characters: 4 + 12 octets serialized
    const Bytes serialized = cdrString(key, true);
    ASSERT_EQ(serialized.size(), 16u);
    uint8_t digest[16];
    ZUVCdrMD5_compute(serialized.data(), serialized.size(), digest);
    DDS_KeyedOctets sample = {const_cast<char *>(key), 0, nullptr};

    struct Case {
        const char *what;
        int32_t allocKeySize, maxSerializedKeySize;
        const uint8_t *expected;
    };
    // An alloc key size of 12 gives at most 4 + 12 = 16 octets, so the key is copied. With 13 the
    // maximum is 17, and the same key is digested although its own form would still fit. A null
    // expectation marks the case that uses the longer key.
    const Case cases[] = {
        {"keys fit the hash", 12, 16, serialized.data()},
        {"keys may not fit", 13, 17, digest},
        // A configuration that promises short keys while admitting longer
        // ones: a key that does not fit is digested, never cut.
        {"longer than promised", 64, 16, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ConfiguredEndpoint ep({100, c.allocKeySize, 100, c.maxSerializedKeySize});
        PRESKeyHash hash{};
        // 26 characters and the terminator take 27 octets, 31 with the length. That is within the
        // alloc key size of 64 but too much for the promised 16.
        DDS_KeyedOctets longer = {const_cast<char *>("a key of more than sixteen"), 0, nullptr};
        const DDS_KeyedOctets *s = c.expected != nullptr ? &sample : &longer;
        ASSERT_TRUE(DDS_KeyedOctetsPlugin_instance_to_keyhash(&ep.data, &hash, s, 1));
        EXPECT_EQ(hash.length, 16u);
        if (c.expected != nullptr) {
            EXPECT_EQ(std::memcmp(hash.value, c.expected, 16), 0);
        } else {
            const Bytes whole = cdrString(longer.key, true);
            uint8_t d[16];
            ZUVCdrMD5_compute(whole.data(), whole.size(), d);
            EXPECT_EQ(std::memcmp(hash.value, d, 16), 0);
        }
    }
}

// A reader may get the hash from a sample or straight from received octets, and both ways must
// name the same instance. The two wire forms are little-endian and one has a DHEADER, so the hash
// has to come from the key itself and not from the octets as they arrived.
TEST(KeyedOctetsKeys, SerializedSampleKeyHashMatchesTheSampleKeyHash) {
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new, {}, PRES_TYPEPLUGIN_ENDPOINT_READER);
    DDS_KeyedOctets s = abc();
    PRESKeyHash fromSample{}, fromWire{};
    ASSERT_TRUE(p.record->instanceToKeyHash(p.endpointData, &fromSample, &s, 1));
    for (uint16_t id : {uint16_t(1), uint16_t(7)}) {
        Bytes wire = p.serialize(&s, id);
        ZUVCdrStream stream;
        ZUVCdrStream_init(&stream, reinterpret_cast<char *>(wire.data()), uint32_t(wire.size()));
        ASSERT_TRUE(p.record->serializedSampleToKeyHash(p.endpointData, &stream, &fromWire, 1, nullptr));
        EXPECT_EQ(std::memcmp(fromSample.value, fromWire.value, 16), 0);
    }
}

// Keys go into caller buffers only up to the key allocation size.
TEST(KeyedOctetsKeys, KeysIntoHoldersStayWithinTheKeySize) {
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new, {{"dds.builtin_type.keyed_octets.max_key_size", "8"}});
    char buffer[8];  // a caller's buffer of the key size
    DDS_KeyedOctets holder = {buffer, 0, nullptr};
    // Seven characters and the terminator fill the 8 octets exactly; the key refused below is one
    // character longer and would need 9.
    DDS_KeyedOctets sample = {const_cast<char *>("seven77"), 0, nullptr};
    ASSERT_TRUE(p.record->instanceToKey(p.endpointData, &holder, &sample));
    EXPECT_STREQ(buffer, "seven77");
    DDS_KeyedOctets tooLong = {const_cast<char *>("eight888"), 0, nullptr};
    qolvtest::LogCapture log;
    EXPECT_FALSE(p.record->instanceToKey(p.endpointData, &holder, &tooLong));
    // The text is matched as the library logs it, spelling included.
    EXPECT_TRUE(log.contains("coping key"));

    // A holder without a buffer gets one; the key form reads back into it.
    DDS_KeyedOctets empty;
    DDS_KeyedOctets_initialize(&empty);
    // The key reader takes the address of a sample pointer, so the sample needs a pointer variable
    // of its own to pass.
    void *target = &empty;
    Bytes wire = p.serialize(&sample, 1, true);
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, reinterpret_cast<char *>(wire.data()), uint32_t(wire.size()));
    ASSERT_TRUE(p.record->deserializeKey(p.endpointData, &target, nullptr, &s, 1, 1, nullptr));
    EXPECT_STREQ(empty.key, "seven77");
    DDS_KeyedOctets_finalize(&empty);
}

TEST(KeyedOctetsSamples, InitializeWithSizesAndTheirErrors) {
    qolvtest::HeapCheck heap;
    DDS_KeyedOctets s;
    qolvtest::LogCapture log;
    // A key size of 0 is refused because even an empty key needs its terminator. A value size of 0
    // is valid and, as shown below, leaves the value pointer null.
    EXPECT_FALSE(DDS_KeyedOctets_initialize_w_size(&s, 0, 4));
    EXPECT_TRUE(log.contains("key_size must be greater than 0"));
    EXPECT_FALSE(DDS_KeyedOctets_initialize_w_size(&s, 4, -1));
    EXPECT_TRUE(log.contains("size must be greater or equal than 0"));
    ASSERT_TRUE(DDS_KeyedOctets_initialize_w_size(&s, 4, 0));
    EXPECT_EQ(s.value, nullptr);
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(s.key), 4u);
    DDS_KeyedOctets_finalize(&s);
    {
        // The key is allocated first and the value second, so failing the second allocation
        // reaches the cleanup path. The sample is not finalized afterwards; a key left behind
        // would be reported by the heap check.
        qolvtest::FailAllocation fail(2);  // the value: the key is given back
        EXPECT_FALSE(DDS_KeyedOctets_initialize_w_size(&s, 4, 8));
    }
    DDS_KeyedOctets *made = DDS_KeyedOctets_new_w_size(6, 16);
    ASSERT_NE(made, nullptr);
    DDS_KeyedOctets_delete(made);
}

// Copies into existing buffers check that the source fits first.
TEST(KeyedOctetsSamples, CopiesCheckTheDestinationFirst) {
    warmUp();
    qolvtest::HeapCheck heap;
    DDS_KeyedOctets dst;
    // The destination holds a key of three characters with its terminator and two value octets.
    // The sources are chosen around these limits: three octets, a key that needs 5, a negative
    // length, and one that fits exactly.
    ASSERT_TRUE(DDS_KeyedOctets_initialize_w_size(&dst, 4, 2));
    const DDS_KeyedOctets src = abc();
    struct Case {
        const char *what;
        DDS_KeyedOctets source;
        bool ok;
    };
    DDS_Octet two[] = {9, 8};
    const Case cases[] = {
        {"value too long", src, false},
        {"key too long", {const_cast<char *>("abcd"), 2, two}, false},
        {"negative length", {const_cast<char *>("a"), -1, two}, false},
        {"fits", {const_cast<char *>("abc"), 2, two}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // This is a copy of the struct and not of its buffers, so it can show a changed length but
        // not changed contents. The fitting case stands last, and the checks after the loop rely
        // on it.
        DDS_KeyedOctets before = dst;
        EXPECT_EQ(DDS_KeyedOctets_copy(&dst, &c.source) != 0, c.ok);
        if (!c.ok) {
            EXPECT_EQ(dst.length, before.length);  // nothing written
        }
    }
    EXPECT_STREQ(dst.key, "abc");
    EXPECT_EQ(dst.value[1], 8);
    DDS_KeyedOctets noKey;
    DDS_KeyedOctets_initialize(&noKey);
    // The plain copy does not allocate, so a destination without buffers is an error. The
    // plug-in's copy further down accepts the same destination because it can take the sizes from
    // its endpoint.
    EXPECT_EQ(DDS_KeyedOctetsTypeSupport_copy_data(&noKey, &src), DDS_RETCODE_ERROR);

    // The plug-in's copy sizes a destination without buffers first.
    AttachedPlugin p(DDS_KeyedOctetsPlugin_new);
    ASSERT_TRUE(p.record->copySample(p.endpointData, &noKey, &src));
    EXPECT_STREQ(noKey.key, "abc");
    EXPECT_EQ(noKey.length, 3);
    DDS_KeyedOctets_finalize(&noKey);
    DDS_KeyedOctets_finalize(&dst);
}

// Follows the two configured maxima from the properties into the participant's type code, the
// buffers of a created sample and the serialized size the writer keeps.
TEST(KeyedOctetsPlugin, EndpointsSizeTheirSamplesFromTheConfiguration) {
    warmUp();
    qolvtest::HeapCheck heap;
    AttachedPlugin reader(
        DDS_KeyedOctetsPlugin_new,
        {{"dds.builtin_type.keyed_octets.max_size", "64"}, {"dds.builtin_type.keyed_octets.max_key_size", "16"}},
        PRES_TYPEPLUGIN_ENDPOINT_READER);
    ASSERT_NE(reader.endpointData, nullptr);
    // The participant's type code is bounded by its maxima.
    const auto *pd = static_cast<PRESTypePluginDefaultParticipantData *>(reader.participantData);
    // The built-in configuration hangs on the participant data as the untyped user data of its
    // interpreter, so it has to be cast back to its own type.
    const auto *pc =
        static_cast<const PRESTypePluginDefaultParticipantBuiltinTypeConfigData *>(pd->interpreter.userData);
    ASSERT_NE(pc->typeCode, nullptr);
    // String lengths in a type code leave out the terminator, so a key size of 16 becomes 15. The
    // value is a sequence of octets and keeps its 64.
    EXPECT_EQ(pc->typeCode->members[0].type->length, 15u);
    EXPECT_EQ(pc->typeCode->members[1].type->length, 64u);
    // The type's shared type code must stay unbounded. Writing the maxima into it instead of a
    // type code of the participant's own would change it for everyone who uses it.
    EXPECT_EQ(DDS_KeyedOctets_get_typecode()->members[1].type->length, 0x7FFFFFFFu);

    auto *sample = static_cast<DDS_KeyedOctets *>(reader.record->createSample(reader.endpointData));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(sample->key), 16u);
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(sample->value), 64u);
    reader.record->destroySample(reader.endpointData, sample);
    // A reader gets no pool of write buffers; the writer attached below has one.
    EXPECT_EQ(static_cast<PRESTypePluginDefaultEndpointData *>(reader.endpointData)->writerBufferPool, nullptr);

    AttachedPlugin writer(DDS_KeyedOctetsPlugin_new, {{"dds.builtin_type.keyed_octets.max_size", "64"}});
    const auto *w = static_cast<PRESTypePluginDefaultEndpointData *>(writer.endpointData);
    EXPECT_NE(w->writerBufferPool, nullptr);
    EXPECT_EQ(w->maxSizeSerializedSample, writer.record->getSerializedSampleMaxSize(writer.endpointData, 1, 1, 0));
}

TEST(KeyedOctetsPlugin, RecordCarriesTheTypeAndItsKeyOperations) {
    PRESTypePlugin *k = DDS_KeyedOctetsPlugin_new();
    PRESTypePlugin *o = DDS_OctetsPlugin_new();
    ASSERT_TRUE(k != nullptr && o != nullptr);
    EXPECT_EQ(k->version, PRES_TYPEPLUGIN_VERSION);
    EXPECT_EQ(k->languageKind, 2u);
    EXPECT_STREQ(k->endpointTypeName, "DDS::KeyedOctets");
    EXPECT_STREQ(o->endpointTypeName, "DDS::Octets");
    EXPECT_EQ(k->getKeyKind(), PRES_TYPEPLUGIN_USER_KEY);
    EXPECT_EQ(o->getKeyKind(), PRES_TYPEPLUGIN_NO_KEY);
    EXPECT_NE(k->instanceToKeyHash, nullptr);
    // For a type without a key these record entries stay null, so the key kind has to be looked at
    // before they are called.
    EXPECT_EQ(o->instanceToKeyHash, nullptr);
    EXPECT_EQ(o->serializeKey, nullptr);
    EXPECT_EQ(k->typeCode, DDS_KeyedOctets_get_typecode());
    EXPECT_TRUE(DDS_TypeCode_is_type_keyed(k->typeCode));
    EXPECT_FALSE(DDS_TypeCode_is_type_keyed(o->typeCode));
    DDS_KeyedOctetsPlugin_delete(k);
    DDS_OctetsPlugin_delete(o);
}

TEST(OctetsType, WireSizesAndConversions) {
    qolvtest::HeapCheck heap;
    DDS_Octets s = {3, kAbc};
    DDS_UnsignedLong length = 0;
    // A null buffer asks for the size alone: header 4, length 4 and three octets give 11.
    ASSERT_TRUE(DDS_OctetsPlugin_serialize_to_cdr_buffer(nullptr, &length, &s));
    EXPECT_EQ(length, 11u);
    char buffer[32];
    // The length goes in as the room in the buffer and comes out as the octets written, so it must
    // be set again before each call that writes.
    length = sizeof buffer;
    ASSERT_EQ(DDS_OctetsTypeSupport_serialize_data_to_cdr_buffer(buffer, &length, &s), DDS_RETCODE_OK);
    const Bytes expected = {0x00, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 1, 2, 3};
    EXPECT_EQ(Bytes(buffer, buffer + length), expected);

    DDS_Octets *back = DDS_OctetsTypeSupport_create_data();
    ASSERT_EQ(DDS_OctetsTypeSupport_deserialize_data_from_cdr_buffer(back, buffer, length), DDS_RETCODE_OK);
    EXPECT_EQ(back->length, 3);
    EXPECT_EQ(back->value[2], 3);
    // A copy needs room in the destination.
    DDS_Octets small;
    // Room for two octets against a source of three: the copy is refused, as it does not enlarge
    // the destination.
    ASSERT_TRUE(DDS_Octets_initialize_w_size(&small, 2));
    EXPECT_EQ(DDS_OctetsTypeSupport_copy_data(&small, back), DDS_RETCODE_ERROR);
    DDS_Octets_finalize(&small);
    DDS_OctetsTypeSupport_delete_data(back);

    DDS_Octets empty = {0, nullptr};
    length = sizeof buffer;
    EXPECT_TRUE(DDS_OctetsPlugin_serialize_to_cdr_buffer_ex(buffer, &length, &empty, DDS_XCDR2_DATA_REPRESENTATION));
    EXPECT_EQ(length, 12u);  // header, DHEADER, length
    // The XML representation has no CDR form, so the request is refused although the buffer has
    // room enough.
    EXPECT_FALSE(DDS_OctetsPlugin_serialize_to_cdr_buffer_ex(buffer, &length, &empty, DDS_XML_DATA_REPRESENTATION));
    EXPECT_STREQ(DDS_OctetsTypeSupport_get_type_name(), "DDS::Octets");
}

// Text is made in two calls: the first, with a null buffer, gives the size, and the second fills a
// buffer of that size.
TEST(OctetsType, DataToStringRendersTheMembers) {
    const DDS_PrintFormatProperty format = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    DDS_KeyedOctets s = abc();
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_KeyedOctetsTypeSupport_data_to_string(&s, nullptr, &size, &format), DDS_RETCODE_OK);
    std::string text(size, '\0');
    ASSERT_EQ(DDS_KeyedOctetsTypeSupport_data_to_string(&s, text.data(), &size, &format), DDS_RETCODE_OK);
    // The size counts the terminator, which must not become part of the std::string.
    text.resize(size - 1);
    EXPECT_NE(text.find("key: \"abc\""), std::string::npos) << text;
    EXPECT_NE(text.find("value"), std::string::npos) << text;
    // Elements are numbered from zero, so the third octet of kAbc appears as [2].
    EXPECT_NE(text.find("[2]: 3"), std::string::npos) << text;

    DDS_KeyedOctets noKey = {nullptr, 0, nullptr};
    qolvtest::LogCapture log;
    // The sample is checked even when just the size is asked for.
    EXPECT_EQ(DDS_KeyedOctetsTypeSupport_data_to_string(&noKey, nullptr, &size, &format), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("key cannot be NULL"));
}

}  // namespace
