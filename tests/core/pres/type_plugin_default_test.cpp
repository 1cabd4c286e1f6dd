// The default participant and endpoint data of type plug-ins: sample and
// key pools, the key-hash stream, writer buffers, and the built-in types'
// size configuration from properties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qolvcore/cdr_md5.h"
#include "qolvcore/cdr_stream.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/reda_pool.h"
#include "test_support.h"

namespace {

// Passed as the callback parameter, so the tests can compare what the endpoint made with what it
// destroyed.
struct Counts {
    int created = 0;
    int destroyed = 0;
    int failAt = 0;  // the creation that fails (0: none)
};

ZUVBoolean createInt(void **sample, void *param) {
    auto *c = static_cast<Counts *>(param);
    // The count goes up before the test, so a refused call counts as created although it makes
    // nothing. With failAt at 0 no call is refused, because the count is at least 1 by then.
    if (++c->created == c->failAt) return ZUV_FALSE;
    int *v = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&v, int)) return ZUV_FALSE;
    *sample = v;
    return ZUV_TRUE;
}

void destroyInt(void **sample, void *param) {
    ++static_cast<Counts *>(param)->destroyed;
    ZUVOsapiHeap_freeStructure(*sample);
    *sample = nullptr;
}

// Describes a writer endpoint with the given pool limits. The remaining members are zeroed, so a
// test that needs properties sets them on the returned copy.
PRESTypePluginEndpointInfo info(int32_t initial, int32_t max) {
    PRESTypePluginEndpointInfo i{};
    i.endpointKind = PRES_TYPEPLUGIN_ENDPOINT_WRITER;
    i.initialSampleCount = initial;
    i.maxSampleCount = max;
    i.encapsulationId = 1;
    return i;
}

class DefaultEndpointData : public ::testing::Test {
protected:
    // Samples and keys share the same two callbacks but have their own counters, so a test can
    // tell which pool made or destroyed an object. Each test deletes the endpoint it gets from
    // here in its own body, before TearDown deletes the participant.
    PRESTypePluginEndpointData make(const PRESTypePluginEndpointInfo &i) {
        return PRESTypePluginDefaultEndpointData_newWithNotification(participant_, &i, createInt, &samples_, destroyInt,
                                                                     &samples_, createInt, &keys_, destroyInt, &keys_);
    }
    void SetUp() override { participant_ = PRESTypePluginDefaultParticipantData_new(nullptr); }
    void TearDown() override { PRESTypePluginDefaultParticipantData_delete(participant_); }

    // Declared first, so it is constructed before the other members and destroyed after them, when
    // TearDown has already deleted the participant.
    qolvtest::HeapCheck heap_;
    PRESTypePluginParticipantData participant_ = nullptr;
    Counts samples_, keys_;
};

TEST_F(DefaultEndpointData, SamplePoolMakesItsInitialSamplesAndStopsAtItsMaximum) {
    PRESTypePluginEndpointData ep = make(info(2, 3));
    ASSERT_NE(ep, nullptr);
    EXPECT_EQ(samples_.created, 3);  // two pooled and the temporary sample
    EXPECT_NE(PRESTypePluginDefaultEndpointData_getTempSample(ep), nullptr);
    EXPECT_EQ(PRESTypePluginDefaultEndpointData_getParticipantData(ep), participant_);

    void *a = PRESTypePluginDefaultEndpointData_getSample(ep, nullptr);
    void *b = PRESTypePluginDefaultEndpointData_getSample(ep, nullptr);
    void *c = PRESTypePluginDefaultEndpointData_getSample(ep, nullptr);
    ASSERT_TRUE(a && b && c);
    // Two of the three came from the initial pool and the third was made on demand: 3 created
    // before, 4 now. The temporary sample is counted here but takes no place in the pool's maximum
    // of 3.
    EXPECT_EQ(samples_.created, 4);
    EXPECT_EQ(PRESTypePluginDefaultEndpointData_getSample(ep, nullptr), nullptr);  // at the maximum
    PRESTypePluginDefaultEndpointData_returnSample(ep, b, nullptr);
    // The pool was empty and full to its maximum, so b is the one sample it can hand out.
    EXPECT_EQ(PRESTypePluginDefaultEndpointData_getSample(ep, nullptr), b);  // reused, not made
    EXPECT_EQ(samples_.created, 4);
    // The three samples go back before the endpoint is deleted, so that the totals at the end can
    // match.
    for (void *s : {a, b, c}) PRESTypePluginDefaultEndpointData_returnSample(ep, s, nullptr);

    // Keys are made on demand and kept when returned.
    void *k = PRESTypePluginDefaultEndpointData_getKey(ep, nullptr);
    ASSERT_NE(k, nullptr);
    PRESTypePluginDefaultEndpointData_returnKey(ep, k, nullptr);
    EXPECT_EQ(PRESTypePluginDefaultEndpointData_getKey(ep, nullptr), k);
    PRESTypePluginDefaultEndpointData_returnKey(ep, k, nullptr);

    // Samples made outside the pool are the caller's.
    void *own = PRESTypePluginDefaultEndpointData_createSample(ep);
    // A sample from createSample does not go back through returnSample; it has its own delete
    // call.
    PRESTypePluginDefaultEndpointData_deleteSample(ep, own);

    PRESTypePluginDefaultEndpointData_delete(ep);
    // Deleting the endpoint must destroy the pooled samples and the temporary one, so the totals
    // agree only if none is left behind.
    EXPECT_EQ(samples_.destroyed, samples_.created);
    EXPECT_EQ(keys_.destroyed, keys_.created);
}

TEST_F(DefaultEndpointData, AFailedInitialSampleUndoesTheEndpoint) {
    // The first creation succeeds and the second is refused, which happens while the endpoint is
    // still being built.
    samples_.failAt = 2;
    EXPECT_EQ(make(info(3, -1)), nullptr);
    // Two calls were counted but only one made a sample, so exactly one must be destroyed: 2 - 1 =
    // 1.
    EXPECT_EQ(samples_.destroyed, samples_.created - 1);
}

TEST_F(DefaultEndpointData, WriterBuffersComeFromThePoolUpToTheMaximumSize) {
    PRESTypePluginEndpointData ep = make(info(0, -1));
    ASSERT_NE(ep, nullptr);
    auto *d = static_cast<PRESTypePluginDefaultEndpointData *>(ep);
    // Stands in for a type's own size function. It captures nothing, so it converts to the plain
    // function pointer that the call takes, and its 100 becomes the size limit of pooled buffers.
    auto maxSize = [](PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t) -> uint32_t { return 100; };
    ASSERT_TRUE(PRESTypePluginDefaultEndpointData_createWriterPool(ep, nullptr, maxSize, ep, nullptr, ep));
    EXPECT_EQ(d->maxSizeSerializedSample, 100u);
    ASSERT_NE(d->writerBufferPool, nullptr);

    REDABuffer small{}, large{};
    // 60 octets fit within the maximum of 100, so this buffer comes from the pool. The 500 asked
    // for next do not fit, so that one is allocated from the heap.
    ASSERT_TRUE(PRESTypePluginDefaultEndpointData_getBuffer(ep, &small, 60));
    ASSERT_TRUE(PRESTypePluginDefaultEndpointData_getBuffer(ep, &large, 500));
    // The length is what was asked for, not the pool's buffer size of 100.
    EXPECT_EQ(small.length, 60);
    EXPECT_EQ(large.length, 500);
    // Only the small buffer counts as outstanding; the large one never belonged to the pool.
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(d->writerBufferPool), 1);
    // The heap block is exactly the size requested, with no rounding up.
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(large.pointer), 500u);
    PRESTypePluginDefaultEndpointData_returnBuffer(ep, &small);
    // The same return call serves both kinds of buffer, so it has to tell a pooled one from a heap
    // one. Afterwards the pool has nothing outstanding and the large buffer's pointer is cleared.
    PRESTypePluginDefaultEndpointData_returnBuffer(ep, &large);
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(d->writerBufferPool), 0);
    EXPECT_EQ(large.pointer, nullptr);

    // An unbounded maximum keeps no pool.
    auto unbounded = [](PRESTypePluginEndpointData, ZUVBoolean, uint16_t, uint32_t) -> uint32_t {
        return PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE;
    };
    PRESTypePluginEndpointData other = make(info(0, -1));
    ASSERT_TRUE(PRESTypePluginDefaultEndpointData_createWriterPool(other, nullptr, unbounded, other, nullptr, other));
    EXPECT_EQ(static_cast<PRESTypePluginDefaultEndpointData *>(other)->writerBufferPool, nullptr);
    REDABuffer b{};
    // With no pool, even 10 octets must be served, and the buffer still goes back through the
    // ordinary return call.
    ASSERT_TRUE(PRESTypePluginDefaultEndpointData_getBuffer(other, &b, 10));
    PRESTypePluginDefaultEndpointData_returnBuffer(other, &b);
    PRESTypePluginDefaultEndpointData_delete(other);
    PRESTypePluginDefaultEndpointData_delete(ep);
}

TEST_F(DefaultEndpointData, KeyHashStreamIsCappedAndKeepsTheKeyMaxima) {
    PRESTypePluginEndpointData ep = make(info(0, -1));
    ASSERT_NE(ep, nullptr);
    auto *d = static_cast<PRESTypePluginDefaultEndpointData *>(ep);
    // The buffer takes the larger of the two sizes: 20 rather than 12.
    ASSERT_TRUE(PRESTypePluginDefaultEndpointData_createMD5StreamWithInfo(ep, nullptr, 20, 12));
    EXPECT_EQ(d->md5Stream.bufferLength, 20u);
    // A second call on the same endpoint replaces the first stream, so the length goes from 20 to
    // 1024.
    ASSERT_TRUE(PRESTypePluginDefaultEndpointData_createMD5StreamWithInfo(
        ep, nullptr, PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE, PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE));
    EXPECT_EQ(d->md5Stream.bufferLength, 1024u);  // a longer key gets a buffer of its own
    // The cap applies to the buffer only. The recorded key maximum stays unbounded, so code that
    // reads it still sees the type's real limit.
    EXPECT_EQ(d->serializedKeyMaxSizeXcdr1, PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE);
    PRESTypePluginDefaultEndpointData_delete(ep);
}

// The endpoint remembers the last key it digested; whatever order keys
// come in (again, another one, one too long to remember, one differing in
// its last octet), each gets its own digest.
TEST_F(DefaultEndpointData, KeyDigestsMatchMd5WhateverTheOrder) {
    PRESTypePluginEndpointData ep = make(info(0, -1));
    ASSERT_NE(ep, nullptr);
    const std::string a = "key-a", b = "key-b", aa = "key-aa", empty;
    // Nine octets past the longest key the endpoint remembers, so this key has to be digested
    // without being remembered.
    const std::string longKey(PRES_TYPEPLUGIN_MD5_LAST_KEY_MAX + 9, 'k');
    std::string longOther = longKey;
    longOther.back() = 'z';
    // Each step sets a trap for the remembered key: a repeat of a, a change of the same length and
    // back, a longer key that shares a beginning with a, a long key repeated and then changed only
    // in its last octet, and an empty key between two uses of a. A comparison that skipped the
    // length or cut a long key short would return a stale digest.
    const std::string *order[] = {&a, &a, &b, &a, &aa, &longKey, &longKey, &longOther, &a, &empty, &a};
    for (const std::string *key : order) {
        // The stream works on writable memory, so each turn gets its own copy of the key and the
        // constants stay untouched.
        std::string buffer = *key;
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, buffer.data(), uint32_t(buffer.size()));
        // Digesting covers the octets from the start of the buffer to the current position. Moving
        // the position to the end makes the stream look as if the key had just been serialized
        // into it.
        s.currentPosition = s.buffer + buffer.size();
        unsigned char digest[16], expected[16];
        PRESTypePluginDefaultEndpointData_digestKey(ep, &s, digest);
        ZUVCdrMD5_compute(key->data(), key->size(), expected);
        EXPECT_EQ(0, std::memcmp(digest, expected, 16)) << *key;
    }
    PRESTypePluginDefaultEndpointData_delete(ep);
}

// ---- Built-in type sizes -------------------------------------------------------------------

struct Props {
    std::vector<std::string> text;  // name, value, name, value...
    std::vector<PRESProperty> list;
    PRESSequenceProperty seq{};
    explicit Props(std::vector<std::string> t) : text(std::move(t)) {
        // Takes two strings at a time; the bound leaves out a name that has no value after it.
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            list.push_back({text[i].data(), text[i + 1].data(), 0});
        }
        // Set once the list is complete, because growing the vector can move its elements and
        // leave seq.element pointing at freed memory.
        seq.maximum = seq.length = uint32_t(list.size());
        seq.element = list.data();
    }
};

TEST(BuiltinTypeConfig, SizesComeFromPropertiesWithinTheMaxima) {
    constexpr int32_t U = PRES_TYPEPLUGIN_BUILTIN_TYPE_UNBOUNDED;
    struct Row {
        const char *what;
        int32_t kind;
        std::vector<std::string> participant, endpoint;
        bool ok;
        int32_t allocSize, allocKeySize, maxSerializedKeySize;
    };
    // In the bounded keyed rows the serialized key size is the key allocation plus 4: 1024 gives
    // 1028, 12 gives 16 and 8 gives 12. In the row where the endpoint lowers its sizes, the 1000
    // it asks for is cut to the participant's maximum of 64, while its key size of 8 is taken as
    // given. Rows that must fail carry zeros that are not compared.
    const Row rows[] = {
        {"defaults", PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS, {}, {}, true, 2048, 1024, 1028},
        {"participant sizes",
         PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING,
         {"dds.builtin_type.keyed_string.max_size", "100", "dds.builtin_type.keyed_string.max_key_size", "12"},
         {},
         true,
         100,
         12,
         16},
        {"endpoint lowers, never above the maximum",
         PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS,
         {"dds.builtin_type.keyed_octets.max_size", "64"},
         {"dds.builtin_type.keyed_octets.alloc_size", "1000", "dds.builtin_type.keyed_octets.alloc_key_size", "8"},
         true,
         64,
         8,
         12},
        {"unbounded",
         PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_STRING,
         {"dds.builtin_type.keyed_string.max_size", "-1", "dds.builtin_type.keyed_string.max_key_size", "-1"},
         {},
         true,
         U,
         U,
         int32_t(PRES_TYPEPLUGIN_UNBOUNDED_SERIALIZED_SIZE)},
        {"octets have no key",
         PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS,
         {"dds.builtin_type.octets.alloc_size", "0"},
         {},
         true,
         0,
         0,
         0},
        {"a string size counts its terminator",
         PRES_TYPEPLUGIN_BUILTIN_TYPE_STRING,
         {"dds.builtin_type.string.max_size", "0"},
         {},
         false,
         0,
         0,
         0},
        {"not a number",
         PRES_TYPEPLUGIN_BUILTIN_TYPE_OCTETS,
         {"dds.builtin_type.octets.max_size", "12k"},
         {},
         false,
         0,
         0,
         0},
        {"negative",
         PRES_TYPEPLUGIN_BUILTIN_TYPE_KEYED_OCTETS,
         {},
         {"dds.builtin_type.keyed_octets.alloc_key_size", "-5"},
         false,
         0,
         0,
         0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Both objects live until the end of the iteration, since the info structures below keep
        // pointers to their sequences.
        Props participantProps(r.participant), endpointProps(r.endpoint);
        PRESTypePluginParticipantInfo pinfo{nullptr, &participantProps.seq};
        PRESTypePluginEndpointInfo einfo = info(0, -1);
        einfo.properties = &endpointProps.seq;
        PRESTypePluginDefaultParticipantBuiltinTypeConfigData pc{};
        PRESTypePluginDefaultEndpointBuiltinTypeConfigData ec{};
        // The participant's configuration comes first because the endpoint's is worked out from
        // it. A bad participant property stops the row there, while the row named negative gets
        // past it and fails on the endpoint's own property.
        const bool ok = PRESTypePluginDefaultParticipantBuiltinTypeConfigData_initialize(&pc, r.kind, &pinfo) &&
                        PRESTypePluginDefaultEndpointBuiltinTypeConfigData_initialize(&ec, r.kind, &pc, &einfo);
        // A wrong outcome ends the whole test, so later rows do not run; the size checks below let
        // it go on.
        ASSERT_EQ(ok, r.ok);
        if (!ok) continue;
        EXPECT_EQ(ec.allocSize, r.allocSize);
        EXPECT_EQ(ec.allocKeySize, r.allocKeySize);
        EXPECT_EQ(ec.maxSerializedKeySize, r.maxSerializedKeySize);
    }
    PRESTypePluginDefaultParticipantBuiltinTypeConfigData pc{};
    EXPECT_FALSE(PRESTypePluginDefaultParticipantBuiltinTypeConfigData_initialize(&pc, 4, nullptr));
}

}  // namespace
