// The wire writer's kept samples: found by sequence number after any mix
// of keeping, forgetting from the front and from the middle, packing and
// growing, against a plain ordered map doing the same.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "rtps/kept_samples.h"

namespace {

using zuv::rtps::KeptSamples;
using zuv::rtps::OutgoingSample;

OutgoingSample sampleOf(int64_t sn) {
    OutgoingSample s;
    s.sequenceNumber = sn;
    s.size = uint32_t(sn * 3);
    return s;
}

void expectSame(KeptSamples &kept, const std::map<int64_t, uint32_t> &model, int64_t upTo) {
    ASSERT_EQ(kept.size(), model.size());
    ASSERT_EQ(kept.empty(), model.empty());
    if (!model.empty()) {
        EXPECT_EQ(kept.front().sequenceNumber, model.begin()->first);
    }
    for (int64_t sn = 0; sn <= upTo + 1; ++sn) {
        const OutgoingSample *s = kept.find(sn);
        const auto m = model.find(sn);
        ASSERT_EQ(s != nullptr, m != model.end()) << sn;
        if (s != nullptr) {
            EXPECT_EQ(s->size, m->second) << sn;
        }
    }
    std::vector<int64_t> walked;
    kept.forEach([&](OutgoingSample &s) { walked.push_back(s.sequenceNumber); });
    std::vector<int64_t> expected;
    for (const auto &[sn, size] : model) expected.push_back(sn);
    EXPECT_EQ(walked, expected);
}

TEST(KeptSamples, MatchesAnOrderedMapUnderAnyMixOfKeepingAndForgetting) {
    std::mt19937 random(7);
    KeptSamples kept;
    std::map<int64_t, uint32_t> model;
    int64_t sn = 0;
    for (int step = 0; step < 20000; ++step) {
        const int what = int(random() % 10);
        if (what < 5 || model.empty()) {
            // Sequence numbers grow, now and then with a jump.
            sn += random() % 8 == 0 ? 1 + int64_t(random() % 5) : 1;
            ASSERT_TRUE(kept.push(sampleOf(sn)));
            model[sn] = uint32_t(sn * 3);
        } else if (what < 7) {
            kept.erase(model.begin()->first);
            model.erase(model.begin());
        } else {
            // From the middle, as an instance's oldest beyond its depth.
            auto at = model.begin();
            std::advance(at, random() % model.size());
            kept.erase(at->first);
            model.erase(at);
        }
        if (step % 997 == 0) expectSame(kept, model, sn);
    }
    expectSame(kept, model, sn);
    // Drained whole, it starts again anywhere.
    while (!model.empty()) {
        kept.erase(model.rbegin()->first);
        model.erase(std::prev(model.end()));
    }
    expectSame(kept, model, sn);
    ASSERT_TRUE(kept.push(sampleOf(sn + 1000)));
    model[sn + 1000] = uint32_t((sn + 1000) * 3);
    expectSame(kept, model, sn + 1000);
}

TEST(KeptSamples, RefusesWhatIsNotNewerAndIgnoresWhatIsNotKept) {
    KeptSamples kept;
    ASSERT_TRUE(kept.push(sampleOf(5)));
    ASSERT_TRUE(kept.push(sampleOf(9)));
    EXPECT_FALSE(kept.push(sampleOf(9)));
    EXPECT_FALSE(kept.push(sampleOf(7)));
    kept.erase(6);   // never kept
    kept.erase(42);  // beyond the newest
    EXPECT_EQ(kept.size(), 2u);
    kept.erase(9);
    kept.erase(9);  // twice
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().sequenceNumber, 5);
    // Newer than the newest kept, even after the newest went.
    EXPECT_FALSE(kept.push(sampleOf(4)));
    EXPECT_TRUE(kept.push(sampleOf(6)));
    EXPECT_NE(kept.find(6), nullptr);
}

}  // namespace
