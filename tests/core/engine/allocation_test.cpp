// A warm writer and reader allocate nothing per sample: every allocation
// of this program is counted (operator new here, the core heap by its
// statistics).
#include <gtest/gtest.h>

#include "endpoints_fixture.h"
#include "counting_new.h"
#include "qolvcore/osapi.h"

namespace {

using namespace enginetest;

// Repeats one cycle of writing, taking and finishing until its storage has grown, then reads the
// allocation counter, runs 200 more rounds and requires that it has not moved. The four
// combinations of copied or lent samples and 1 or 100 keys share one writer and one reader.
TEST(Allocation, NonePerSampleOnceWarm) {
    KeyedType type;
    Endpoints endpoints(type);
    LocalWriter *w = endpoints.writer(topicDescriptor(kReliable));
    LocalReader *r = endpoints.reader(topicDescriptor(kReliable), readerKeepAll());
    Keyed out[100];
    PRESSampleInfo infos[100];
    auto round = [&](int keys, bool lend) {
        for (int i = 0; i < keys; ++i) {
            Keyed k{i, i};
            ASSERT_EQ(w->write(&k, nullptr, nullptr), ZUV_RESULT_OK);
        }
        ReadRequest take;
        take.take = true;
        take.lend = lend;
        Loan *loan = nullptr;
        ASSERT_EQ(r->readOrTake(take, &loan), ZUV_RESULT_OK);
        ASSERT_NE(loan, nullptr);
        ASSERT_EQ(loan->count(), keys);
        if (!lend) {
            ASSERT_TRUE(r->copyOut(loan, out, sizeof(Keyed)));
        }
        // The infos are copied while the loan is still held, because finish gives it back.
        for (int i = 0; i < keys; ++i) infos[i] = *loan->infos()[i];
        r->finish(loan, true);
    };
    for (bool lend : {false, true}) {
        for (int keys : {1, 100}) {
            // These rounds are not measured: they let storage made on first use reach the size
            // this combination needs.
            for (int warm = 0; warm < 20; ++warm) round(keys, lend);
            const uint64_t before = qolvtest::allocationCount();
            for (int i = 0; i < 200; ++i) round(keys, lend);
            EXPECT_EQ(qolvtest::allocationCount() - before, 0u) << keys << " keys, lend " << lend;
        }
    }
}

}  // namespace
