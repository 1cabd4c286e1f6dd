// The wire writer's per-instance sequence numbers: the ring keeps their
// order against a plain deque doing the same, through wrap-arounds, growth
// while wrapped and removals from the middle, and once grown to the
// instance's depth it takes no more room.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

#include "rtps/sequence_ring.h"

namespace {

using zuv::rtps::SequenceRing;

void expectSameOrder(const SequenceRing &ring, const std::deque<int64_t> &model) {
    ASSERT_EQ(ring.size(), model.size());
    ASSERT_EQ(ring.empty(), model.empty());
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(ring.at(i), model[i]) << i;
}

TEST(SequenceRing, KeepsTheOrderOfADequeUnderAnyMixOfAddingAndRemoving) {
    std::mt19937 random(11);
    SequenceRing ring;
    std::deque<int64_t> model;
    int64_t sn = 0;
    for (int step = 0; step < 20000; ++step) {
        const int what = int(random() % 10);
        if (what < 5 || model.empty()) {
            ring.push_back(++sn);
            model.push_back(sn);
        } else if (what < 8) {
            EXPECT_EQ(ring.front(), model.front());
            ring.pop_front();
            model.pop_front();
        } else {
            const int64_t chosen = model[random() % model.size()];
            EXPECT_TRUE(ring.erase(chosen));
            model.erase(std::find(model.begin(), model.end(), chosen));
        }
        if (step % 101 == 0) expectSameOrder(ring, model);
    }
    expectSameOrder(ring, model);
    EXPECT_FALSE(ring.erase(sn + 1)) << "never added";
    expectSameOrder(ring, model);
}

TEST(SequenceRing, AtItsDepthItReusesItsRoom) {
    SequenceRing ring;
    for (int64_t sn = 1; sn <= 5; ++sn) ring.push_back(sn);
    const size_t room = ring.capacity();
    // Depth 5: one in, the oldest out, many times round the ring.
    for (int64_t sn = 6; sn < 1000; ++sn) {
        ring.push_back(sn);
        ring.pop_front();
        ASSERT_EQ(ring.front(), sn - 4);
    }
    EXPECT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring.capacity(), room);
}

}  // namespace
