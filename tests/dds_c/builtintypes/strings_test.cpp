// The string and keyed-string types: wire forms, bounds, keys, copies
// into existing buffers, conversions and text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builtin_fixture.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/cdr_md5.h"
#include "test_support.h"

namespace {

using namespace builtintest;

// Most significant octet first, for the DHEADER of the big-endian form; cdrString takes care of
// its own lengths.
Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

TEST(KeyedStringWire, CdrAndDelimitedXcdr2) {
    warmUp();
    qolvtest::HeapCheck heap;
    AttachedPlugin p(DDS_KeyedStringPlugin_new);
    ASSERT_NE(p.endpointData, nullptr);
    DDS_KeyedString s = {const_cast<char *>("ab"), const_cast<char *>("xyz")};

    // "ab" with its terminator takes 3 octets after the length, so one zero octet brings the
    // value's length back to a multiple of four. The value "xyz" ends the sample and gets no
    // padding.
    const Bytes cdr = concat({{0x00, 0x01, 0x00, 0x00}, cdrString("ab"), {0}, cdrString("xyz")});
    EXPECT_EQ(p.serialize(&s, 1), cdr);
    // Identifier 6 goes out as 8 (delimited, big-endian) with a DHEADER.
    const Bytes xcdr2 =
        concat({{0x00, 0x08, 0x00, 0x00}, be32(16), cdrString("ab", true), {0}, cdrString("xyz", true)});
    EXPECT_EQ(p.serialize(&s, 6), xcdr2);
    for (const Bytes &wire : {cdr, xcdr2}) {
        // The size is asked for with the identifier that produced this form, 1 for the plain one
        // and 6 for the delimited one; both sizes include the header.
        EXPECT_EQ(p.record->getSerializedSampleSize(p.endpointData, 1, wire == cdr ? 1 : 6, 0, &s),
                  uint32_t(wire.size()));
        DDS_KeyedString back;
        DDS_KeyedString_initialize(&back);
        ASSERT_TRUE(p.deserialize(&back, wire));
        EXPECT_STREQ(back.key, "ab");
        EXPECT_STREQ(back.value, "xyz");
        DDS_KeyedString_finalize(&back);
    }
}

TEST(KeyedStringWire, MembersAppendedLaterAreSkipped) {
    AttachedPlugin p(DDS_KeyedStringPlugin_new);
    const Bytes wire =
        concat({{0x00, 0x09, 0x00, 0x00}, le32(24), cdrString("abc"), cdrString("vvv"), le32(7), le32(8)});
    DDS_KeyedString back;
    DDS_KeyedString_initialize(&back);
    uint32_t end = 0;
    ASSERT_TRUE(p.deserialize(&back, wire, &end));
    EXPECT_EQ(end, uint32_t(wire.size()));
    EXPECT_STREQ(back.value, "vvv");
    DDS_KeyedString_finalize(&back);
}

TEST(KeyedStringWire, StringsAreBoundedByTheirSizes) {
    AttachedPlugin p(DDS_KeyedStringPlugin_new, {{"dds.builtin_type.keyed_string.max_key_size", "5"},
                                                 {"dds.builtin_type.keyed_string.max_size", "4"}});
    // Both bounds count the terminator, so four characters fill the key size of 5 and three fill
    // the value size of 4. Each of the first two cases below is one character longer.
    DDS_KeyedString fits = {const_cast<char *>("four"), const_cast<char *>("abc")};
    EXPECT_FALSE(p.serialize(&fits, 1).empty());
    struct Case {
        DDS_KeyedString sample;
        const char *message;
    };
    const Case cases[] = {
        {{const_cast<char *>("fives"), const_cast<char *>("a")},
         "key length cannot be greater or equal than alloc key size"},
        {{const_cast<char *>("k"), const_cast<char *>("abcd")},
         "value length cannot be greater or equal than alloc size"},
        {{nullptr, const_cast<char *>("a")}, "key cannot be NULL"},
        {{const_cast<char *>("k"), nullptr}, "value cannot be NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        qolvtest::LogCapture log;
        EXPECT_TRUE(p.serialize(&c.sample, 1).empty());
        EXPECT_TRUE(log.contains(c.message));
    }
    // Received strings beyond the bounds, or beyond the octets left, are
    // refused before anything is allocated.
    const Bytes header = {0x00, 0x01, 0x00, 0x00};
    // The first form breaks the key bound with 6 octets against 5. The second has a good key, two
    // octets of padding and a value length far beyond the single octet that follows.
    for (const Bytes &wire : {concat({header, cdrString("fives"), cdrString("a")}),
                              concat({header, cdrString("k"), {0, 0}, le32(0x7FFFFFF0u), {'a'}})}) {
        DDS_KeyedString back;
        DDS_KeyedString_initialize(&back);
        // The key buffer is made before counting starts and has the full 5 octets. Reading the
        // good key "k" then needs no allocation, and any that is counted would be for the refused
        // string.
        back.key = DDS_String_dup("kkkk");
        ZUVOsapiHeapStats before, after;
        ZUVOsapiHeap_getStats(&before);
        EXPECT_FALSE(p.deserialize(&back, wire));
        ZUVOsapiHeap_getStats(&after);
        EXPECT_EQ(after.totalAllocations, before.totalAllocations);
        DDS_KeyedString_finalize(&back);
    }
}

TEST(KeyedStringKeys, KeyHashFollowsTheMaximumSerializedKeySize) {
    DDS_KeyedString s = {const_cast<char *>("abcdefghijk"), const_cast<char *>("v")};
    const Bytes key = cdrString("abcdefghijk", true);
    uint8_t digest[16];
    ZUVCdrMD5_compute(key.data(), key.size(), digest);
    // The same key goes through both endpoints. With a maximum of 16 its 4 + 12 octets are the
    // hash as they stand; with 104 it is digested, even though it would fit.
    ConfiguredEndpoint small({100, 12, 100, 16}), large({100, 100, 100, 104});
    PRESKeyHash h{};
    ASSERT_TRUE(DDS_KeyedStringPlugin_instance_to_keyhash(&small.data, &h, &s, 1));
    EXPECT_EQ(std::memcmp(h.value, key.data(), 16), 0);
    ASSERT_TRUE(DDS_KeyedStringPlugin_instance_to_keyhash(&large.data, &h, &s, 1));
    EXPECT_EQ(std::memcmp(h.value, digest, 16), 0);
}

TEST(KeyedStringKeys, RepeatedAndAlternatingKeysHashAsTheFirstTime) {
    // A key hashed again may take the hash remembered from the last time:
    // a different key of the same length, or the same key on an endpoint
    // that copies its form instead, must not get it.
    ConfiguredEndpoint small({100, 12, 100, 16}), large({100, 100, 100, 104});
    struct Step {
        ConfiguredEndpoint *ep;
        const char *key;
    };
    // The order matters. A repeated key comes first, then another of the same length, then that
    // key on the copying endpoint and back. "key-" and "key-10" are a shorter and a longer
    // neighbour of "key-1", which would be confused with it if the length were not compared.
    const Step steps[] = {{&large, "key-1"}, {&large, "key-1"}, {&large, "key-2"},  {&small, "key-2"},
                          {&large, "key-2"}, {&large, "key-"},  {&large, "key-10"}, {&large, "key-1"}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.key);
        DDS_KeyedString s = {const_cast<char *>(step.key), const_cast<char *>("v")};
        const Bytes form = cdrString(step.key, true);
        uint8_t expected[16] = {};
        if (step.ep == &large) {
            ZUVCdrMD5_compute(form.data(), form.size(), expected);
        } else {
            // The form of "key-2" has 4 + 6 = 10 octets. The other six stay zero from the
            // initializer, as the padding of a copied hash must be.
            std::memcpy(expected, form.data(), form.size());
        }
        PRESKeyHash h{};
        ASSERT_TRUE(DDS_KeyedStringPlugin_instance_to_keyhash(&step.ep->data, &h, &s, 1));
        EXPECT_EQ(std::memcmp(h.value, expected, 16), 0);
        EXPECT_EQ(h.length, 16u);
    }
}

TEST(KeyedStringKeys, KeyHashIsTheDigestOfTheWholeKeyAtEveryLength) {
    // Short keys are hashed from a buffer on the stack, longer ones through
    // the endpoint's stream: both give the digest of the whole key form.
    ConfiguredEndpoint ep({2000, 1200, 2000, 1208});
    // The serialized key is 5 octets longer than the text: 11 gives 16, the size of a hash, and is
    // still digested because the endpoint's maximum is larger. 250, 251 and 252 give 255, 256 and
    // 257, and 1100 gives 1105.
    for (const size_t length : {size_t(0), size_t(11), size_t(250), size_t(251), size_t(252), size_t(1100)}) {
        SCOPED_TRACE(length);
        const std::string key(length, 'k');
        DDS_KeyedString s = {const_cast<char *>(key.c_str()), const_cast<char *>("v")};
        const Bytes form = cdrString(key.c_str(), true);
        uint8_t digest[16];
        ZUVCdrMD5_compute(form.data(), form.size(), digest);
        PRESKeyHash h{};
        ASSERT_TRUE(DDS_KeyedStringPlugin_instance_to_keyhash(&ep.data, &h, &s, 1));
        EXPECT_EQ(std::memcmp(h.value, digest, 16), 0);
        EXPECT_EQ(h.length, 16u);
    }
}

// Twelve characters need 13 octets with the terminator, one more than the alloc key size. Such a
// key must be refused and not cut, because two long keys with the same beginning would otherwise
// share a hash. A null key is refused as well.
TEST(KeyedStringKeys, KeyHashRefusesKeysOverTheirBound) {
    ConfiguredEndpoint ep({100, 12, 100, 16});
    const std::string key(12, 'k');  // the bound counts the terminator
    DDS_KeyedString s = {const_cast<char *>(key.c_str()), const_cast<char *>("v")};
    DDS_KeyedString missing = {nullptr, const_cast<char *>("v")};
    PRESKeyHash h{};
    EXPECT_FALSE(DDS_KeyedStringPlugin_instance_to_keyhash(&ep.data, &h, &s, 1));
    EXPECT_FALSE(DDS_KeyedStringPlugin_instance_to_keyhash(&ep.data, &h, &missing, 1));
}

// With -1 there is no maximum to allocate from, so created samples start with null strings and the
// size functions return the unbounded marker. Reading must then provide buffers as large as the
// received strings.
TEST(KeyedStringPlugin, UnboundedSizesLeaveEndpointSamplesEmpty) {
    warmUp();
    qolvtest::HeapCheck heap;
    AttachedPlugin p(
        DDS_KeyedStringPlugin_new,
        {{"dds.builtin_type.keyed_string.max_size", "-1"}, {"dds.builtin_type.keyed_string.max_key_size", "-1"}},
        PRES_TYPEPLUGIN_ENDPOINT_READER);
    ASSERT_NE(p.endpointData, nullptr);
    const uint32_t U = PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE;
    EXPECT_EQ(p.record->getSerializedSampleMaxSize(p.endpointData, 1, 1, 0), U);
    EXPECT_EQ(p.record->getSerializedKeyMaxSize(p.endpointData, 1, 1, 0), U);
    auto *sample = static_cast<DDS_KeyedString *>(p.record->createSample(p.endpointData));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->key, nullptr);
    EXPECT_EQ(sample->value, nullptr);
    // Reading allocates what the strings need; a key hash of a long key
    // goes through a buffer of its own.
    std::string longKey(2000, 'k');
    DDS_KeyedString big = {longKey.data(), const_cast<char *>("v")};
    ASSERT_TRUE(p.deserialize(sample, p.serialize(&big, 1)));
    EXPECT_EQ(std::string(sample->key), longKey);
    PRESKeyHash h{};
    ASSERT_TRUE(p.record->instanceToKeyHash(p.endpointData, &h, sample, 1));
    const Bytes serialized = cdrString(longKey.c_str(), true);
    uint8_t digest[16];
    ZUVCdrMD5_compute(serialized.data(), serialized.size(), digest);
    EXPECT_EQ(std::memcmp(h.value, digest, 16), 0);
    // This also has to free the strings that reading put into the sample, although createSample
    // had not allocated them.
    p.record->destroySample(p.endpointData, sample);
}

TEST(KeyedStringSamples, SizesCopiesAndText) {
    qolvtest::HeapCheck heap;
    {
        qolvtest::LogCapture log;
        DDS_KeyedString s;
        EXPECT_FALSE(DDS_KeyedString_initialize_w_size_ex(&s, 0, 5));
        EXPECT_TRUE(log.contains("key_size and size must be greater than 0"));
    }
    DDS_KeyedString *dst = DDS_KeyedString_new_w_size(4, 4);
    ASSERT_NE(dst, nullptr);
    // The key fits and the value does not. Both must be checked before either is written, or the
    // destination would be left with a new key beside an old value; the empty key below shows that
    // this did not happen.
    DDS_KeyedString tooLong = {const_cast<char *>("ab"), const_cast<char *>("long value")};
    EXPECT_EQ(DDS_KeyedStringTypeSupport_copy_data(dst, &tooLong), DDS_RETCODE_ERROR);
    EXPECT_STREQ(dst->key, "");  // neither string written
    DDS_KeyedString fits = {const_cast<char *>("ab"), const_cast<char *>("cd")};
    EXPECT_EQ(DDS_KeyedStringTypeSupport_copy_data(dst, &fits), DDS_RETCODE_OK);
    EXPECT_STREQ(dst->value, "cd");
    DDS_KeyedString empty;
    DDS_KeyedString_initialize(&empty);
    // An initialized sample has no buffers, and the copy does not make them.
    EXPECT_EQ(DDS_KeyedStringTypeSupport_copy_data(&empty, &fits), DDS_RETCODE_ERROR);

    const DDS_PrintFormatProperty format = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    char text[128];
    // On input the size is the room in the buffer.
    DDS_UnsignedLong size = sizeof text;
    ASSERT_EQ(DDS_KeyedStringTypeSupport_data_to_string(dst, text, &size, &format), DDS_RETCODE_OK);
    EXPECT_NE(std::string(text).find("key: \"ab\""), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("value: \"cd\""), std::string::npos) << text;
    DDS_KeyedString noKey = {nullptr, const_cast<char *>("v")};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_KeyedStringTypeSupport_data_to_string(&noKey, text, &size, &format), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("key cannot be NULL"));
    DDS_KeyedString_delete(dst);
}

TEST(StringType, WireConversionsAndTheCallersBuffer) {
    qolvtest::HeapCheck heap;
    DDS_UnsignedLong length = 0;
    ASSERT_TRUE(DDS_StringPlugin_serialize_to_cdr_buffer(nullptr, &length, "hello"));
    // Header 4, length 4 and "hello" with its terminator 6 give 14.
    EXPECT_EQ(length, 14u);
    char buffer[32];
    length = sizeof buffer;
    ASSERT_EQ(DDS_StringTypeSupport_serialize_data_to_cdr_buffer(buffer, &length, "hello"), DDS_RETCODE_OK);
    EXPECT_EQ(Bytes(buffer, buffer + length), concat({{0x00, 0x01, 0x00, 0x00}, cdrString("hello")}));

    // Into a missing string, then into one too small: each replaced.
    char *target = nullptr;
    // The address of the pointer is passed because reading may put another buffer in its place.
    // The caller owns whatever the pointer holds afterwards and frees that; in the second read the
    // heap check would notice the old string if it were left behind.
    ASSERT_EQ(DDS_StringTypeSupport_deserialize_data_from_cdr_buffer(&target, buffer, length), DDS_RETCODE_OK);
    EXPECT_STREQ(target, "hello");
    DDS_String_free(target);
    target = DDS_String_dup("ab");
    ASSERT_TRUE(DDS_StringPlugin_deserialize_from_cdr_buffer(&target, buffer, length));
    EXPECT_STREQ(target, "hello");
    DDS_String_free(target);

    // Copies go into the caller's buffer only when it is known to hold them.
    char *heapSmall = DDS_String_alloc(3);
    EXPECT_EQ(DDS_StringTypeSupport_copy_data(heapSmall, "four"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_StringTypeSupport_copy_data(heapSmall, "two"), DDS_RETCODE_OK);
    DDS_String_free(heapSmall);
    // An array on the stack has no heap block whose size could be looked up, so the current text
    // is the bound. The first copy shortens it from six characters to three, and after that even
    // six characters are refused, although the array has 16 octets.
    char local[16] = "sixsix";
    EXPECT_TRUE(DDS_String_copy(local, "abc"));
    EXPECT_STREQ(local, "abc");
    EXPECT_FALSE(DDS_String_copy(local, "abcdef"));  // beyond its current text: size unknown

    // A size of 0 has no room for the terminator, so no string is made.
    EXPECT_EQ(DDS_StringPluginSupport_create_data_w_size(0), nullptr);
    char *made = DDS_StringTypeSupport_create_data_w_size(8);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(made), 8u);
    DDS_StringTypeSupport_delete_data(made);
}

TEST(StringType, WrapperCopiesAndPluginCopySizing) {
    warmUp();
    qolvtest::HeapCheck heap;
    DDS_StringWrapper dst = {nullptr}, src = {const_cast<char *>("hello")};
    // The wrapper's copy needs a buffer in the destination, first missing here and then too small
    // for "hello". The refusal must leave the existing text alone.
    EXPECT_FALSE(DDS_StringWrapper_copy(&dst, &src));
    dst.value = DDS_String_alloc(2);
    EXPECT_FALSE(DDS_StringWrapper_copy(&dst, &src));
    EXPECT_STREQ(dst.value, "");
    DDS_StringWrapper_finalize(&dst);

    AttachedPlugin p(DDS_StringPlugin_new, {{"dds.builtin_type.string.max_size", "16"}});
    // The plug-in's copy allocates for a destination without a buffer. It takes the configured 16
    // octets and not the 6 that "hello" needs, so later samples up to the maximum fit the same
    // buffer.
    ASSERT_TRUE(p.record->copySample(p.endpointData, &dst, &src));
    EXPECT_STREQ(dst.value, "hello");
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(dst.value), 16u);
    DDS_StringWrapper_finalize(&dst);

    // Sixteen characters need 17 octets with the terminator, one more than the configured size.
    DDS_StringWrapper tooLong = {const_cast<char *>("0123456789abcdef")};
    qolvtest::LogCapture log;
    EXPECT_TRUE(p.serialize(&tooLong, 1).empty());
    EXPECT_TRUE(log.contains("string length cannot be greater or equal than alloc size"));

    const DDS_PrintFormatProperty format = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    char text[64];
    DDS_UnsignedLong size = sizeof text;
    ASSERT_EQ(DDS_StringTypeSupport_data_to_string(src.value, text, &size, &format), DDS_RETCODE_OK);
    // The text shows a bare string as a member called value, the same way the keyed type shows its
    // own.
    EXPECT_NE(std::string(text).find("value: \"hello\""), std::string::npos) << text;
}

}  // namespace
