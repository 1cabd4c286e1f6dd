// A reader cache of a payload-protected topic keeps the protected form and
// opens each sample once, whichever road reads it; a sample that does not
// open leaves the cache counted lost once; the writers' key material is
// held exactly while samples of theirs are kept.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "endpoints_fixture.h"
#include "engine_fixture.h"
#include "pres/payload_crypto.h"
#include "qolvcore/pres_status.h"

namespace {

using namespace enginetest;

constexpr uint8_t kMask = 0x5A;

// Protection as an XOR of every octet and a trailing octet sum; opening
// checks the sum, so one flipped octet is refused.
class XorCrypto final : public PayloadCrypto {
public:
    uint32_t protectedSize(uint32_t size) override { return size + 1; }
    bool protect(const uint8_t *in, uint32_t size, uint8_t *out, uint32_t room, uint32_t *written) override {
        if (room < size + 1) return false;
        uint8_t sum = 0;
        for (uint32_t i = 0; i < size; ++i) {
            sum = uint8_t(sum + in[i]);
            out[i] = in[i] ^ kMask;
        }
        out[size] = sum;
        *written = size + 1;
        return true;
    }
    bool reprotect(const uint8_t *, uint32_t, uint8_t *, uint32_t, uint32_t *, const Reseal &) override {
        return false;
    }
    bool open(const PRESGuid &, const uint8_t *in, uint32_t size, std::vector<uint8_t> &out) override {
        ++opens;
        if (size == 0) return false;
        out.resize(size - 1);
        uint8_t sum = 0;
        for (uint32_t i = 0; i + 1 < size; ++i) sum = uint8_t(sum + (out[i] = in[i] ^ kMask));
        return sum == in[size - 1];
    }
    bool admits(const PRESGuid &) override { return true; }
    void keep(const PRESGuid &w) override { ++kept[keyOf(w)]; }
    void letGo(const PRESGuid &w) override { --kept[keyOf(w)]; }

    static uint32_t keyOf(const PRESGuid &g) { return g.instanceId; }
    int opens = 0;
    std::map<uint32_t, int> kept;
};

// The sample as the protected writer would store it.
void seal(SerializedSample *s, bool flipped = false) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < s->size; ++i) {
        sum = uint8_t(sum + s->data()[i]);
        s->data()[i] ^= kMask;
    }
    s->data()[s->size] = sum;
    s->size += 1;
    if (flipped) s->data()[2] ^= 0x01;
}

enum class Road { kLend, kCopy };

class ProtectedReaderCache : public ::testing::Test {
protected:
    std::unique_ptr<ReaderCache> makeCache(const ReaderCacheConfig &config) {
        auto cache = std::make_unique<ReaderCache>(config, type.support());
        cache->setPayloadCrypto(&crypto);
        return cache;
    }
    void put(ReaderCache &cache, int32_t id, int32_t value, bool flipped = false, const PRESGuid &w = kWriterA) {
        SerializedSample *s = maker.make(id, value, kSampleData, w);
        seal(s, flipped);
        cache.store(s, WriterInfo{w, 0}, now());
        s->release();
    }
    // The values one access gives, by lend (the loan's natives) or copy.
    static std::vector<int32_t> accessValues(ReaderCache &cache, ReadRequest request, Road road) {
        request.lend = road == Road::kLend;
        Loan *loan = nullptr;
        EXPECT_EQ(cache.readOrTake(request, now(), &loan), ZUV_RESULT_OK);
        std::vector<int32_t> values;
        if (loan == nullptr) return values;
        std::vector<Keyed> copies(size_t(loan->count()), Keyed{-1, -1});
        if (road == Road::kCopy) {
            EXPECT_TRUE(cache.copyOut(loan, copies.data(), sizeof(Keyed)));
        }
        for (int32_t i = 0; i < loan->count(); ++i) {
            const Keyed *k = road == Road::kLend ? static_cast<const Keyed *>(loan->samples()[i]) : &copies[size_t(i)];
            values.push_back(k->value);
        }
        cache.finish(loan, true);
        return values;
    }
    static ReadRequest taking(int32_t max = kUnlimited) {
        ReadRequest r;
        r.take = true;
        r.maxSamples = max;
        return r;
    }
    static PRESSampleLostStatus lostOf(ReaderCache &cache) {
        PRESSampleLostStatus lost{};
        cache.getSampleLostStatus(&lost, false);
        return lost;
    }

    KeyedType type;
    SampleMaker maker{type};
    XorCrypto crypto;
};

TEST_F(ProtectedReaderCache, EachSampleOpensOnceWhateverReadsIt) {
    for (Road first : {Road::kLend, Road::kCopy}) {
        SCOPED_TRACE(first == Road::kLend ? "lent first" : "copied first");
        crypto.opens = 0;
        type.deserializations = 0;
        auto cache = makeCache(ReaderCacheConfig{});
        for (int32_t id = 1; id <= 3; ++id) put(*cache, id, 10 * id);
        EXPECT_EQ(crypto.opens, 0) << "nothing is opened before it is read";
        EXPECT_EQ(accessValues(*cache, ReadRequest{}, first), (std::vector<int32_t>{10, 20, 30}));
        EXPECT_EQ(accessValues(*cache, ReadRequest{}, Road::kCopy), (std::vector<int32_t>{10, 20, 30}));
        EXPECT_EQ(accessValues(*cache, taking(), Road::kLend), (std::vector<int32_t>{10, 20, 30}));
        EXPECT_EQ(crypto.opens, 3);
        EXPECT_EQ(type.deserializations, 3);
        EXPECT_EQ(lostOf(*cache).totalCount, 0);
    }
}

TEST_F(ProtectedReaderCache, ASampleThatDoesNotOpenLeavesTheCacheCountedLostOnce) {
    struct Case {
        const char *name;
        Road road;
        bool take;
        int32_t max;
        std::vector<int32_t> values;
        int32_t left;  // samples in the cache after the access
    };
    const Case cases[] = {
        {"lent read", Road::kLend, false, kUnlimited, {1, 3}, 2},
        {"copied read", Road::kCopy, false, kUnlimited, {1, 3}, 2},
        {"lent take", Road::kLend, true, kUnlimited, {1, 3}, 0},
        {"copied take", Road::kCopy, true, kUnlimited, {1, 3}, 0},
        // The altered one alone picked: the next readable one comes instead.
        {"take of one", Road::kCopy, true, 1, {3}, 0},
    };
    ReaderCacheConfig keepAll;
    keepAll.historyKind = kKeepAll;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto cache = makeCache(keepAll);
        put(*cache, 1, 1);
        if (c.max == 1) takeAll(*cache);
        put(*cache, 2, 2, true);
        put(*cache, 1, 3);
        ReadRequest r = c.take ? taking(c.max) : ReadRequest{};
        EXPECT_EQ(accessValues(*cache, r, c.road), c.values);
        EXPECT_EQ(cache->sampleCount(), c.left);
        PRESDataReaderCacheStatus status{};
        cache->getCacheStatus(&status);
        EXPECT_EQ(status.sampleCount, c.left);
        PRESSampleLostStatus lost = lostOf(*cache);
        EXPECT_EQ(lost.totalCount, 1);
        EXPECT_EQ(lost.lastReason, PRES_SAMPLE_LOST_BY_DESERIALIZATION_FAILURE);
        // Gone: a later access neither finds nor counts it again.
        accessValues(*cache, ReadRequest{}, c.road);
        EXPECT_EQ(lostOf(*cache).totalCount, 1);
        // Its instance is as a take would leave it: known, nothing in it.
        ReadRequest instance;
        const PRESInstanceHandle key = handleOf(type.keyOf(2), 1);
        instance.scope = PRES_READ_SCOPE_INSTANCE;
        instance.instance = &key;
        EXPECT_TRUE(accessValues(*cache, instance, c.road).empty());
        EXPECT_EQ(cache->instanceCount(), 2u);
        EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterA)], c.left);
        takeAll(*cache);
    }
}

TEST_F(ProtectedReaderCache, AWritersKeyMaterialIsHeldWhileItsSamplesAreKept) {
    {
        ReaderCacheConfig config;
        config.historyDepth = 2;
        auto cache = makeCache(config);
        for (int32_t v = 1; v <= 3; ++v) put(*cache, 1, v);
        put(*cache, 2, 20, false, kWriterB);
        EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterA)], 2) << "the replaced sample let go";
        EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterB)], 1);

        // A dispose carries no payload to open.
        SerializedSample *d = maker.make(1, 0, kSampleDispose);
        cache->store(d, WriterInfo{kWriterA, 0}, now());
        d->release();
        EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterA)], 1) << "depth 2: the dispose replaced one";

        // A take not completed puts the sample back; a lent take holds
        // it until the loan ends.
        Loan *loan = nullptr;
        ReadRequest all = taking();
        ASSERT_EQ(cache->readOrTake(all, now(), &loan), ZUV_RESULT_OK);
        ASSERT_NE(loan, nullptr);
        cache->finish(loan, false);
        EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterB)], 1);
        ASSERT_EQ(cache->readOrTake(all, now(), &loan), ZUV_RESULT_OK);
        ASSERT_NE(loan, nullptr);
        EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterB)], 1) << "lent: still held";
        cache->finish(loan, true);
        EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterB)], 0);
        EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterA)], 0);

        put(*cache, 3, 30);
    }
    EXPECT_EQ(crypto.kept[XorCrypto::keyOf(kWriterA)], 0) << "the cache's end lets go of what it kept";
}

// Through a writer and a reader: each sample the reader admits is counted
// kept with its writer as it arrives, and the count goes back for every
// one that the cache then refuses, so that only stored samples hold their
// writer's key material.
TEST(ProtectedDelivery, OnlyStoredSamplesStayCountedWithTheirWriter) {
    KeyedType type;
    Endpoints endpoints(type);
    const EndpointDescriptor d = topicDescriptor(kBestEffort);
    auto writerCrypto = std::make_shared<XorCrypto>();
    auto readerCrypto = std::make_shared<XorCrypto>();
    LocalWriter *writer = endpoints.writer(d);
    LocalReader *reader = endpoints.reader(d, readerKeepAll(2));
    writer->setPayloadCrypto(writerCrypto);
    reader->setPayloadCrypto(readerCrypto);
    const uint32_t w = XorCrypto::keyOf(writer->guid());

    for (int32_t v = 1; v <= 3; ++v) ASSERT_EQ(write(*writer, 1, v), ZUV_RESULT_OK);
    EXPECT_EQ(readerCrypto->kept[w], 2) << "the third was refused for room: its count went back";
    const std::vector<Got> got = takeAll(*reader);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].value.value, 1);
    EXPECT_EQ(got[1].value.value, 2);
    EXPECT_EQ(readerCrypto->opens, 2);
    EXPECT_EQ(readerCrypto->kept[w], 0);

    ASSERT_EQ(write(*writer, 1, 4), ZUV_RESULT_OK);
    EXPECT_EQ(readerCrypto->kept[w], 1);
    const std::vector<Got> last = takeAll(*reader);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].value.value, 4);
    EXPECT_EQ(readerCrypto->kept[w], 0);
}

}  // namespace
