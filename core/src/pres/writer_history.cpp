// A writer's instances and kept samples.
#include "pres/writer_history.h"

#include <algorithm>

namespace zuv::pres {

// Keeps a writer's instances in a table by key hash and its kept samples as entries linked into
// two lists at once, one across the whole history and one per instance. A sample enters both lists
// in add and leaves them through remove, which keeps the counts in step. The highest acknowledged
// sequence number decides what may be dropped for the history's limits, for replacement or for a
// purge, while expiry and the KEEP_LAST depth do not ask for it. An unregistered instance stays
// until its last sample has gone, and then forget returns it to its slab.
WriterHistory::WriterHistory(const WriterHistoryConfig &config) : config_(config) {
    // Without keys everything falls under the one zero key hash, so an instance limit has nothing
    // to bound.
    if (!config_.keyed) config_.maxInstances = kUnlimited;
}

// Drops the references held on samples and key forms directly, without telling the removal
// observer.
WriterHistory::~WriterHistory() {
    for (Entry *e = head_; e != nullptr; e = e->next) e->sample->release();
    instances_.forEach([](Instance *i) {
        if (i->keySample != nullptr) i->keySample->release();
    });
}

// Leaves out untouched on failure, and an instance that already exists keeps the key form it has.
// A new one is not marked registered here.
int WriterHistory::assertInstance(const KeyHash &key, SerializedSample *keySample, Instance **out) {
    const KeyHash k = config_.keyed ? key : KeyHash{};
    Instance *i = instances_.find(k);
    if (i == nullptr) {
        if (config_.maxInstances >= 0 && int64_t(instances_.size()) >= config_.maxInstances) {
            return ZUV_RESULT_OUT_OF_RESOURCES;
        }
        i = instanceSlab_.get();
        if (i == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
        i->key = k;
        if (!instances_.insert(i)) {
            instanceSlab_.put(i);
            return ZUV_RESULT_OUT_OF_RESOURCES;
        }
        // The reference is taken only after the insert succeeded, so the failure paths above have
        // none to give back.
        if (keySample != nullptr) {
            keySample->retain();
            i->keySample = keySample;
        }
    }
    *out = i;
    return ZUV_RESULT_OK;
}

// Leaves the instance in place even when this was its last sample; callers that want it gone call
// forget themselves.
void WriterHistory::remove(Entry *e) {
    Instance *i = e->instance;
    (e->prev != nullptr ? e->prev->next : head_) = e->next;
    (e->next != nullptr ? e->next->prev : tail_) = e->prev;
    (e->instancePrev != nullptr ? e->instancePrev->instanceNext : i->head) = e->instanceNext;
    (e->instanceNext != nullptr ? e->instanceNext->instancePrev : i->tail) = e->instancePrev;
    --i->samples;
    --sampleCount_;
    if (observer_.removed != nullptr) observer_.removed(observer_.context, e->sample);
    e->sample->release();
    entrySlab_.put(e);
}

// The instance must have no entries left, since they would point at a record the slab can hand out
// again. It also leaves the purge list here, or purgeAcknowledged would later visit it.
void WriterHistory::forget(Instance *i) {
    if (i->purgePending) {
        i->purgePending = false;
        pendingPurge_.erase(std::find(pendingPurge_.begin(), pendingPurge_.end(), i));
    }
    instances_.erase(i);
    if (i->keySample != nullptr) i->keySample->release();
    instanceSlab_.put(i);
}

void WriterHistory::dropExpired(const ZUVNtpTime &now) {
    // nextExpiry_ is never later than the earliest expiry kept, so most calls end here without a
    // walk. With expiries 5 and 8 and now at 6, the first sample goes and nextExpiry_ becomes 8.
    if (now < nextExpiry_) return;
    nextExpiry_ = kTimeInfinite;
    for (Entry *e = head_; e != nullptr;) {
        // Read before remove, which gives the entry back to the slab.
        Entry *next = e->next;
        const ZUVNtpTime &expiry = e->sample->expiry;
        if (!isInfinite(expiry)) {
            if (expiry <= now) {
                Instance *i = e->instance;
                remove(e);
                if (!i->registered && i->samples == 0) forget(i);
            } else if (expiry < nextExpiry_) {
                nextExpiry_ = expiry;
            }
        }
        e = next;
    }
}

int WriterHistory::add(Instance *i, SerializedSample *sample, const ZUVNtpTime &now) {
    if (!keepsSamples()) return ZUV_RESULT_OK;
    dropExpired(now);
    if (config_.historyKind == kKeepLast) {
        while (i->samples >= config_.historyDepth && i->head != nullptr) remove(i->head);
        // The depth loop above drops the instance's own oldest whether acknowledged or not; this
        // limit spans all instances and gives up only acknowledged samples.
        while (config_.maxSamples >= 0 && sampleCount_ >= config_.maxSamples) {
            Entry *oldest = head_;
            if (oldest == nullptr || oldest->sample->sequenceNumber > acknowledged_) {
                return ZUV_RESULT_OUT_OF_RESOURCES;
            }
            Instance *owner = oldest->instance;
            remove(oldest);
            // The instance being written to is spared even when empty, because the new entry is
            // about to be linked to it.
            if (owner != i && !owner->registered && owner->samples == 0) forget(owner);
        }
    } else {
        // KEEP_ALL: room is made from acknowledged samples only.
        auto full = [this, i] {
            return (config_.maxSamplesPerInstance >= 0 && i->samples >= config_.maxSamplesPerInstance) ||
                   (config_.maxSamples >= 0 && sampleCount_ >= config_.maxSamples);
        };
        while (full()) {
            // When the instance's own limit is reached, only removing one of its samples helps, so
            // its head is taken rather than the history's. With a limit of 0 there is no head, and
            // the add is refused.
            Entry *oldest =
                config_.maxSamplesPerInstance >= 0 && i->samples >= config_.maxSamplesPerInstance ? i->head : head_;
            if (oldest == nullptr || oldest->sample->sequenceNumber > acknowledged_) {
                return ZUV_RESULT_OUT_OF_RESOURCES;
            }
            Instance *owner = oldest->instance;
            remove(oldest);
            if (owner != i && !owner->registered && owner->samples == 0) forget(owner);
        }
    }
    Entry *e = entrySlab_.get();
    if (e == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
    sample->retain();
    e->sample = sample;
    e->instance = i;
    e->prev = tail_;
    (tail_ != nullptr ? tail_->next : head_) = e;
    tail_ = e;
    e->instancePrev = i->tail;
    (i->tail != nullptr ? i->tail->instanceNext : i->head) = e;
    i->tail = e;
    ++i->samples;
    ++sampleCount_;
    if (!isInfinite(sample->expiry) && sample->expiry < nextExpiry_) nextExpiry_ = sample->expiry;
    return ZUV_RESULT_OK;
}

// The memory plug-in's own: here, so that the history's add is inlined
// into the writer's one indirect call.
int addSampleToMemoryHistory(PRESWriterHistoryPlugin *, PRESWriterHistory *history, PRESWriterHistoryInstance *instance,
                             PRESWriterHistorySample *sample, const ZUVNtpTime *now) {
    return history->add(historyView(instance), historyView(sample), *now);
}

WriterHistory::Instance *WriterHistory::replaceable(int32_t kind) const {
    // Tiers: 0 unregistered, 1 alive, 2 disposed; the kind says which
    // tiers follow the first and whether the second and third count as one.
    enum { kUnregistered = 0, kAlive = 1, kDisposed = 2 };
    auto tierOf = [](const Instance *i) { return !i->registered ? kUnregistered : i->disposed ? kDisposed : kAlive; };
    // With kind 4 a disposed instance last written at 9 goes before an alive one last written at
    // 3; with kind 5 both rank 1, so the one at 3 goes.
    int rank[3] = {0, -1, -1};  // per tier: its rank (lower goes first), -1 never
    switch (kind) {
        case 1: rank[kAlive] = 1; break;
        case 2: rank[kDisposed] = 1; break;
        case 3:
            rank[kAlive] = 1;
            rank[kDisposed] = 2;
            break;
        case 4:
            rank[kDisposed] = 1;
            rank[kAlive] = 2;
            break;
        case 5:
            rank[kAlive] = 1;
            rank[kDisposed] = 1;
            break;
        default: break;
    }
    Instance *best = nullptr;
    int bestRank = 0;
    instances_.forEach([&](Instance *i) {
        const int r = rank[tierOf(i)];
        if (r < 0 || (i->tail != nullptr && i->tail->sample->sequenceNumber > acknowledged_)) return;
        if (best == nullptr || r < bestRank || (r == bestRank && i->lastSequenceNumber < best->lastSequenceNumber)) {
            best = i;
            bestRank = r;
        }
    });
    return best;
}

// Does not look at acknowledgments; that is for the caller to check beforehand.
void WriterHistory::evict(Instance *i) {
    while (i->head != nullptr) remove(i->head);
    forget(i);
}

bool WriterHistory::replace(SerializedSample *old, SerializedSample *fresh) {
    for (Entry *e = head_; e != nullptr; e = e->next) {
        if (e->sample != old) continue;
        // Retained before old is released, so passing the same sample twice does not free it.
        fresh->retain();
        e->sample = fresh;
        old->release();
        return true;
    }
    return false;
}

// The instance may be gone on return, so the caller must not use the pointer again.
void WriterHistory::unregister(Instance *i, bool purge) {
    i->registered = false;
    if (i->samples == 0) {
        forget(i);
    } else if (purge && acknowledged(i)) {
        evict(i);
    } else if (purge && !i->purgePending) {
        i->purgePending = true;
        pendingPurge_.push_back(i);
    }
}

void WriterHistory::purgeAcknowledged() {
    size_t kept = 0;
    for (Instance *i : pendingPurge_) {
        // One registered again is the writer's once more.
        if (!i->registered && !acknowledged(i)) {
            pendingPurge_[kept++] = i;
            continue;
        }
        // Cleared before evict, so that forget does not erase from the list while this loop walks
        // it.
        i->purgePending = false;
        if (!i->registered) evict(i);
    }
    pendingPurge_.resize(kept);
}

}  // namespace zuv::pres
