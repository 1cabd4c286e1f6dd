// The samples a wire writer keeps for resending, by sequence number.  A
// writer keeps and forgets a sample per write, so this holds them in one
// ring of slots that grows rarely (doubling) and allocates nothing per
// sample: sequence numbers only grow, so the ring stays sorted, a lookup
// is a binary search, and the oldest go from the front.  A sample
// forgotten from the middle (an instance's oldest beyond its depth) leaves
// a hole, skipped by every walk; once holes are more than the samples
// kept, the ring is packed again.
#ifndef QOLVCORE_RTPS_KEPT_SAMPLES_H
#define QOLVCORE_RTPS_KEPT_SAMPLES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rtps/wire_types.h"

namespace zuv::rtps {

class KeptSamples {
public:
    bool empty() const { return live_ == 0; }
    size_t size() const { return live_; }
    // The oldest sample kept (not empty).
    OutgoingSample &front() { return slotAt(0).sample; }
    const OutgoingSample &front() const { return ring_[head_].sample; }
    // The sample of this sequence number, or null.
    OutgoingSample *find(int64_t sequenceNumber);
    // Keeps a sample newer than every sample kept (false: it is not newer,
    // nothing kept).  The caller holds the sample's reference.
    bool push(const OutgoingSample &sample);
    // Forgets the kept sample of this sequence number (the oldest at once).
    void erase(int64_t sequenceNumber);
    // Calls f(sample) for every sample kept, oldest first; f must not
    // change what is kept.
    template <typename F>
    void forEach(F f) {
        for (size_t i = 0; i < used_; ++i) {
            Slot &s = slotAt(i);
            if (s.present) f(s.sample);
        }
    }

private:
    struct Slot {
        OutgoingSample sample;
        bool present = false;
    };
    Slot &slotAt(size_t i) { return ring_[(head_ + i) & (ring_.size() - 1)]; }
    // The ring's index of the sequence number's slot, or used_.
    size_t indexOf(int64_t sequenceNumber);
    void dropOuterHoles();  // holes before the oldest and after the newest
    void pack();
    void grow();

    std::vector<Slot> ring_;  // a power of two long (or empty)
    size_t head_ = 0;         // where slot 0 lies in ring_
    size_t used_ = 0;         // slots from head_, holes included
    size_t live_ = 0;         // slots that hold a sample
};

}  // namespace zuv::rtps

#endif
