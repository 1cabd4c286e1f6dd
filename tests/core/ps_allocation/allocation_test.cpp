// A warm writer and reader allocate nothing per sample through the
// core's C families: every allocation of this program is counted
// (operator new here, the core heap by its statistics).
#include <gtest/gtest.h>

#include "core_sample_road.h"
#include "../ps_endpoints/ps_fixture.h"
#include "counting_new.h"
#include "qolvcore/osapi.h"

namespace {

using namespace pstest;

TEST(PsAllocation, NonePerSampleOnceWarm) {
    ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr);
    Finalized finalized;
    Side pub(0x6001, 44, &finalized);
    Side sub(0x6002, 44, &finalized);
    PRESPsWriter *w = pub.writer(pub.group(true), pub.topic("Alloc"));
    PRESPsReader *r = sub.reader(sub.group(false), sub.topic("Alloc"), readerProperty(1));
    ASSERT_TRUE(w && r);
    std::vector<Sample> in(100);
    // Each sample has its own id, so a round of 100 keys touches 100 instances. They are filled
    // once here, which keeps this work out of the measured rounds.
    for (int i = 0; i < 100; ++i) {
        in[size_t(i)].value.id = i;
        in[size_t(i)].value.value = i;
    }
    std::vector<QolvTestKeyed> buffer(100);
    // Initialized once and reused by each copying round, so that memory held by the elements is
    // not allocated again per sample. They are finalized only after the last round.
    for (auto &b : buffer) QolvTestKeyed_initialize(&b);
    std::vector<PRESSampleInfo> infoArray(100);
    enum class Road { kLend, kCopyInSteps, kCopyInOneCall };
    // The copy made in the core's one call, into the caller's arrays.
    auto oneCall = [&](int keys) {
        int reason = ZUV_RESULT_OK;
        // The limit of 100 matches the size of both arrays, so the core cannot write past their
        // ends.
        PRESReadRequest request = qolvtest::requestOf(qolvtest::Select{.take = true, .lend = false, .max = 100});
        request.copyBuffer = buffer.data();
        request.copySize = int32_t(sizeof(QolvTestKeyed));
        request.infoBuffer = infoArray.data();
        // A failed assertion returns from this lambda only, so the test itself goes on to the next
        // round.
        ASSERT_TRUE(PRESPsReader_readOrTake(r, &reason, &request));
        ASSERT_EQ(request.count, keys);
    };
    // Writes one sample per key and takes them all back, which leaves the reader empty, so each
    // round starts from the same state and the count must equal the number of keys.
    auto round = [&](int keys, Road road) {
        int reason = ZUV_RESULT_OK;
        for (int i = 0; i < keys; ++i) {
            ASSERT_TRUE(qolvtest::coreWrite(w, &reason, &in[size_t(i)].value));
        }
        if (road == Road::kCopyInOneCall) {
            oneCall(keys);
            return;
        }
        const bool lend = road == Road::kLend;
        void **samples = nullptr;
        PRESSampleInfo **infos = nullptr;
        int32_t count = 0;
        ASSERT_TRUE(
            qolvtest::coreAccess(r, qolvtest::Select{.take = true, .lend = lend}, &samples, &count, &infos, &reason));
        ASSERT_EQ(count, keys);
        if (!lend) {
            ASSERT_TRUE(PRESPsReader_copyToSampleArray(r, buffer.data(), samples, infos, int32_t(sizeof(QolvTestKeyed)),
                                                       count, nullptr));
        }
        // Needed whether or not the samples were lent, as both ways hand out sample and info
        // arrays that have to go back to the reader.
        ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    };
    for (Road road : {Road::kCopyInSteps, Road::kCopyInOneCall, Road::kLend}) {
        for (int keys : {1, 100}) {
            // Warming is repeated for each road and key count, because going from 1 key to 100 may
            // make the pools grow, and that growth must not fall in the measured part.
            for (int warm = 0; warm < 20; ++warm) round(keys, road);
            const uint64_t before = qolvtest::allocationCount();
            // At 100 keys this is 200 x 100 = 20,000 samples written and taken, so even a rare
            // allocation would show.
            for (int i = 0; i < 200; ++i) round(keys, road);
            EXPECT_EQ(qolvtest::allocationCount() - before, 0u) << keys << " keys, road " << int(road);
        }
    }
    for (auto &b : buffer) QolvTestKeyed_finalize(&b);
}

}  // namespace
