// Sequence numbers in the order they came, as a ring that keeps its room:
// a writer that adds one sample and lets go of its oldest, write after
// write, allocates nothing once the ring has grown to its depth (a deque
// takes and gives back a block every few dozen samples).
#ifndef QOLVCORE_RTPS_SEQUENCE_RING_H
#define QOLVCORE_RTPS_SEQUENCE_RING_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuv::rtps {

class SequenceRing {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    size_t capacity() const { return slots_.size(); }
    int64_t front() const { return at(0); }
    int64_t back() const { return at(count_ - 1); }
    int64_t at(size_t i) const { return slots_[(head_ + i) & (slots_.size() - 1)]; }

    void push_back(int64_t sn) {
        if (count_ == slots_.size()) grow();
        slots_[(head_ + count_) & (slots_.size() - 1)] = sn;
        ++count_;
    }
    void pop_front() {
        head_ = (head_ + 1) & (slots_.size() - 1);
        --count_;
    }
    // Removes the first entry equal to sn; false when there is none.
    bool erase(int64_t sn) {
        size_t i = 0;
        while (i < count_ && at(i) != sn) ++i;
        if (i == count_) return false;
        for (; i + 1 < count_; ++i) slot(i) = at(i + 1);
        --count_;
        return true;
    }

private:
    int64_t &slot(size_t i) { return slots_[(head_ + i) & (slots_.size() - 1)]; }
    // Twice the room (a power of two), the entries in order from the start.
    void grow() {
        std::vector<int64_t> bigger(slots_.empty() ? 4 : slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i) bigger[i] = at(i);
        slots_.swap(bigger);
        head_ = 0;
    }

    std::vector<int64_t> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace zuv::rtps

#endif
