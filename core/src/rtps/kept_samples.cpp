// The wire writer's kept samples: a sorted ring of sequence-numbered slots.
#include "rtps/kept_samples.h"

#include <utility>

namespace zuv::rtps {

// Finds, adds and forgets samples in a ring sorted by sequence number. A hole keeps its number so
// that the binary search here still works across it; callers therefore have to check present on
// what it finds.
size_t KeptSamples::indexOf(int64_t sn) {
    size_t low = 0;
    size_t high = used_;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (slotAt(mid).sample.sequenceNumber < sn) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low < used_ && slotAt(low).sample.sequenceNumber == sn ? low : used_;
}

OutgoingSample *KeptSamples::find(int64_t sn) {
    const size_t i = indexOf(sn);
    if (i == used_ || !slotAt(i).present) return nullptr;
    return &slotAt(i).sample;
}

bool KeptSamples::push(const OutgoingSample &sample) {
    if (used_ > 0 && slotAt(used_ - 1).sample.sequenceNumber >= sample.sequenceNumber) return false;
    if (used_ == ring_.size()) {
        // A full ring is packed if at least half of it is holes, and doubled otherwise: of 16
        // slots, 8 holes lead to packing, 7 to a ring of 32. An empty ring always grows.
        if (used_ - live_ >= used_ / 2 && used_ > 0) {
            pack();
        } else {
            grow();
        }
    }
    Slot &s = slotAt(used_++);
    s.sample = sample;
    s.present = true;
    ++live_;
    return true;
}

void KeptSamples::erase(int64_t sn) {
    const size_t i = used_ > 0 && slotAt(0).sample.sequenceNumber == sn ? 0 : indexOf(sn);
    if (i == used_ || !slotAt(i).present) return;
    Slot &slot = slotAt(i);
    slot.present = false;
    // The hole lets go of what the sample held now, not when the slot is reused.
    slot.sample.holder = SampleHolder{};
    slot.sample.filter.reset();
    --live_;
    // Keeps slot 0 a kept sample, which front() relies on.
    dropOuterHoles();
    if (used_ - live_ > live_ && used_ - live_ >= 16) pack();
}

void KeptSamples::dropOuterHoles() {
    while (used_ > 0 && !slotAt(0).present) {
        head_ = (head_ + 1) & (ring_.size() - 1);
        --used_;
    }
    while (used_ > 0 && !slotAt(used_ - 1).present) --used_;
    if (used_ == 0) head_ = 0;
}

void KeptSamples::pack() {
    size_t to = 0;
    for (size_t from = 0; from < used_; ++from) {
        Slot &s = slotAt(from);
        if (!s.present) continue;
        if (to != from) {
            // to never passes from, so no unread sample is overwritten.
            slotAt(to) = s;
            s.present = false;
        }
        ++to;
    }
    used_ = to;
}

void KeptSamples::grow() {
    std::vector<Slot> bigger(ring_.empty() ? 16 : ring_.size() * 2);
    size_t to = 0;
    for (size_t from = 0; from < used_; ++from) {
        if (slotAt(from).present) bigger[to++] = slotAt(from);
    }
    ring_ = std::move(bigger);
    head_ = 0;
    used_ = to;
}

}  // namespace zuv::rtps
