// The reader cache: arrivals, instance states, limits and purges.  Reads
// and takes are in reader_cache_access.cpp.
#include "pres/reader_cache.h"

#include <algorithm>

#include "qolvcore/pres_status.h"

namespace zuv::pres {

// Stores a reader's arriving samples and tracks the instances they belong to. An arrival enters
// through storeSample, passes the filters and limits, updates its instance, and ends as a node
// linked both into the cache-wide list and into its instance's list. Keys reserved ahead of data
// live as placeholder instances that no state count includes. Nodes and instances are removed by
// history depth, replacement, expiry or autopurge, and reclaiming waits while loans are open. The
// cached flags, counters and next-due times must be brought up to date with each change, since the
// quick checks rely on them.
ReaderCache::ReaderCache(const ReaderCacheConfig &config, const TypeSupport &type) : config_(config), type_(type) {
    // Without keys, reserve, hasRoom and storeSample map every sample to the one KeyHash{}
    // instance, so an instance limit has nothing to count and is lifted.
    if (!config_.keyed) config_.maxInstances = kUnlimited;
    rejected_.lastInstanceHandle = nilHandle();
    resolveStoreDecisions();
}

// Condenses the configuration into two flags that let storeData skip filteredOut and admit
// entirely. Whatever changes config_ must call this again, or arrivals would be judged by the old
// settings. A negative limit means unlimited, so a limit of 0 still counts as finite.
void ReaderCache::resolveStoreDecisions() {
    checksArrivals_ = config_.contentFilter.accept != nullptr || config_.destinationOrder == kBySourceTimestamp ||
                      !(config_.minimumSeparation == kTimeZero) || config_.ownership == kExclusiveOwnership;
    limited_ = config_.maxSamples >= 0 || config_.maxInstances >= 0 || config_.maxSamplesPerInstance >= 0;
}

ReaderCache::~ReaderCache() {
    // Whatever is still held goes: cached and zombie nodes, open loans'
    // taken nodes, the instances.
    for (Node *n = head_; n != nullptr;) {
        // The successor is read first because freeNode gives the node's storage back.
        Node *next = n->next;
        freeNode(n);
        n = next;
    }
    for (Node *n : zombies_) freeNode(n);
    // Samples taken on a loan never returned (the reader is deleted with
    // its group) are held by that loan alone.
    for (Loan *l : allLoans_) {
        // Only a taking loan holds nodes that have left the cache list. The nodes of a plain read
        // loan were still linked and went in the first loop, so freeing them here would free them
        // twice.
        if (l->count_ == 0 || !l->take_) continue;
        for (void *n : l->nodes_) freeNode(static_cast<Node *>(n));
    }
    instances_.forEach([](Instance *i) {
        if (i->keySample != nullptr) i->keySample->release();
    });
    for (Loan *l : allLoans_) delete l;
    // Pooled natives are destroyed from allNatives_ after the nodes are gone: freeing a node
    // merely puts its native on the free list, or for a large sample erases it from allNatives_,
    // so each is destroyed once.
    for (void *s : allNatives_) type_.destroySample(type_.context, s);
    if (blankNative_ != nullptr) type_.destroySample(type_.context, blankNative_);
    // Closed last, because freeing nodes above may still release opened buffers.
    if (openedPool_ != nullptr) openedPool_->close();
}

// Takes over only the time-based filter, the timestamp tolerance and the autopurge delays; other
// differences in the given configuration are ignored.
void ReaderCache::updateMutable(const ReaderCacheConfig &config) {
    config_.minimumSeparation = config.minimumSeparation;
    config_.sourceTimestampTolerance = config.sourceTimestampTolerance;
    // Must come before the early return below: a separation going from zero to nonzero turns
    // arrival checks on even when no purge delay changed.
    resolveStoreDecisions();
    const bool purgesChanged = !(config_.autopurgeNoWriterSamplesDelay == config.autopurgeNoWriterSamplesDelay) ||
                               !(config_.autopurgeDisposedSamplesDelay == config.autopurgeDisposedSamplesDelay) ||
                               !(config_.autopurgeDisposedInstancesDelay == config.autopurgeDisposedInstancesDelay);
    if (!purgesChanged) return;
    config_.autopurgeNoWriterSamplesDelay = config.autopurgeNoWriterSamplesDelay;
    config_.autopurgeDisposedSamplesDelay = config.autopurgeDisposedSamplesDelay;
    config_.autopurgeDisposedInstancesDelay = config.autopurgeDisposedInstancesDelay;
    // Instances already not alive get their purges from the new delays.
    nextPurge_ = kTimeZero;
    updateIdleHint();
}

// Replaces the whole configuration except the content filter, which stays the one already
// installed. Samples already stored are kept even if they exceed the new limits; they only count
// towards later decisions.
void ReaderCache::reconfigure(const ReaderCacheConfig &config) {
    const ContentFilter filter = config_.contentFilter;
    config_ = config;
    config_.contentFilter = filter;
    if (!config_.keyed) config_.maxInstances = kUnlimited;
    resolveStoreDecisions();
    // What was stored before (queued samples) counts against the new
    // per-instance limit.
    fullInstances_ = 0;
    instances_.forEach([this](Instance *i) {
        i->full = config_.maxSamplesPerInstance >= 0 && i->samples + i->reserved >= config_.maxSamplesPerInstance;
        if (i->full) ++fullInstances_;
    });
    // Zero makes the next purge examine each not-alive instance and compute its due time from the
    // new delays, instead of waiting for a time derived from the old ones.
    nextPurge_ = kTimeZero;
    updateIdleHint();
    updateHint();
}

// The owner is a copy of the writer's slot, not a reference to it, so both have to change;
// otherwise ownership would go on being decided by the old strength.
void ReaderCache::updateWriterStrength(const PRESGuid &writer, int32_t strength) {
    instances_.forEach([&](Instance *i) {
        for (WriterSlot &w : i->writers) {
            if (w.guid == writer) w.strength = strength;
        }
        if (i->hasOwner && i->owner.guid == writer) i->owner.strength = strength;
    });
}

// ---- Records -------------------------------------------------------------------

ReaderCache::Instance *ReaderCache::newInstance(const KeyHash &key) {
    Instance *i = instanceSlab_.get();
    if (i == nullptr) return nullptr;
    i->key = key;
    // Starting from the current sequence makes a new instance look as recent as the last arrival,
    // so replaceInstance does not take it for the oldest one before its first sample.
    i->lastReception = receptionSequence_;
    if (!instances_.insert(i)) {
        // A failed insert hands the record back to the slab, so the caller sees null and nothing
        // is left half registered.
        instanceSlab_.put(i);
        return nullptr;
    }
    sortedValid_ = false;
    return i;
}

// Gives back what the node holds according to how its native came about: owned from storeNative,
// kept by the type, too large to keep, or pooled for reuse. The node must already be out of both
// lists, as nothing is unlinked here.
void ReaderCache::freeNodeWithNative(Node *node) {
    if (node->ownsNative) {
        releaseOwnedNative(node);
        nodeSlab_.put(node);
        return;
    }
    // Each sealed node has one hold on its writer's keys, taken or inherited in addNode. It is let
    // go while the sample is still held, since the writer's GUID is read from it.
    if (node->sealed && payloadCrypto_ != nullptr) payloadCrypto_->letGo(node->sample->writerGuid);
    // The native of a large sample holds as much again: it is not kept.
    const bool large = node->sample != nullptr && node->sample->size > kLargestKeptNative;
    // A kept form may point into the sample's octets: it goes before them.
    if (node->keptNative) {
        type_.returnKept(type_.context, node->native);
        node->keptNative = false;
        if (node->opened != nullptr) node->opened->release();
        node->opened = nullptr;
    } else if (node->native != nullptr && large) {
        // Taken out of allNatives_ before it is destroyed, or the destructor would destroy it a
        // second time.
        std::erase(allNatives_, node->native);
        type_.destroySample(type_.context, node->native);
    } else if (node->native != nullptr) {
        freeNatives_.push_back(node->native);
    }
    if (node->sample != nullptr) node->sample->release();
    nodeSlab_.put(node);
}

// Links the node at the end of the cache list and of its instance's list, so both stay in arrival
// order and an instance's head is its oldest sample. That order is what lets addNode evict from
// the head.
inline void ReaderCache::append(Instance *instance, Node *node) {
    node->instance = instance;
    node->prev = tail_;
    node->next = nullptr;
    if (tail_ != nullptr) {
        tail_->next = node;
    } else {
        head_ = node;
    }
    tail_ = node;
    node->instancePrev = instance->tail;
    node->instanceNext = nullptr;
    if (instance->tail != nullptr) {
        instance->tail->instanceNext = node;
    } else {
        instance->head = node;
    }
    instance->tail = node;
    node->inCache = true;
    ++instance->samples;
    ++sampleCount_;
    // The idle hint is refreshed only on the step from empty to one sample; further samples do not
    // change whether the cache is empty.
    if (sampleCount_ == 1) updateIdleHint();
    if (sampleCount_ > cacheStatus_.sampleCountPeak) cacheStatus_.sampleCountPeak = sampleCount_;
    // Comes after the counts have gone up, because the full flag is worked out from them.
    touch(instance);
}

// Keeps fullInstances_ equal to the number of instances whose full flag is set, changing it only
// when the flag flips. With a limit of 3, two samples and one reservation make an instance full.
// It needs a finite limit: against a negative one, even an empty instance would compare as full.
void ReaderCache::touchLimited(Instance *instance) {
    const bool full = instance->samples + instance->reserved >= config_.maxSamplesPerInstance;
    if (full != instance->full) {
        instance->full = full;
        fullInstances_ += full ? 1 : -1;
    }
}

// Tells without a key whether some next sample could be refused, so it may be true when a
// particular sample would fit. For example, with maxInstances 4 and 4 instances it is true, though
// a sample for a known instance needs no new one.
bool ReaderCache::mayRejectNow() const {
    return (config_.maxSamples >= 0 && sampleCount_ + reservedSamples_ + 1 > config_.maxSamples) ||
           (config_.maxInstances >= 0 && int64_t(instances_.size()) >= config_.maxInstances) ||
           (config_.historyKind == kKeepAll && fullInstances_ > 0);
}

// Moves the instance from one state count to another and raises the peaks. A placeholder is in no
// count, so nothing is taken off for it; callers filling one must therefore clear the placeholder
// flag after this call, not before.
void ReaderCache::setInstanceState(Instance *instance, uint8_t state) {
    auto counter = [this](uint8_t s) -> int64_t & {
        return s == PRES_ALIVE_INSTANCE_STATE                ? aliveInstances_
               : s == PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE ? disposedInstances_
                                                             : noWritersInstances_;
    };
    if (!instance->placeholder) --counter(instance->instanceState);
    instance->instanceState = state;
    ++counter(state);
    cacheStatus_.aliveInstanceCountPeak = std::max(cacheStatus_.aliveInstanceCountPeak, aliveInstances_);
    cacheStatus_.disposedInstanceCountPeak = std::max(cacheStatus_.disposedInstanceCountPeak, disposedInstances_);
    cacheStatus_.noWritersInstanceCountPeak = std::max(cacheStatus_.noWritersInstanceCountPeak, noWritersInstances_);
}

bool ReaderCache::isReclaimable(const Instance *instance) const {
    if (instance->samples != 0 || instance->reserved != 0) return false;
    if (instance->placeholder) return true;
    // An instance with no writers and nothing to read is forgotten; a
    // disposed one only after its purge delay (its generation counts are
    // kept until then).
    return instance->instanceState == PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE && instance->writers.empty();
}

// With loans open the instance is only marked, and counted once however often this is called.
// collectGarbageNow later finishes the marked ones, unless they have come back into use.
void ReaderCache::maybeReclaimEmpty(Instance *instance) {
    if (!isReclaimable(instance)) return;
    if (openLoans_ > 0) {
        if (!instance->reclaimPending) {
            instance->reclaimPending = true;
            ++reclaimPendingCount_;
        }
        return;
    }
    reclaim(instance);
}

// Removes the instance from the counts, the map and the slab's live records. It does not touch
// nodes, so the instance must have no cached samples by now, and no pointer to it may be used
// afterwards.
void ReaderCache::reclaim(Instance *instance) {
    if (instance->reclaimPending) --reclaimPendingCount_;
    if (!instance->placeholder) {
        auto &counter = instance->instanceState == PRES_ALIVE_INSTANCE_STATE                ? aliveInstances_
                        : instance->instanceState == PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE ? disposedInstances_
                                                                                            : noWritersInstances_;
        --counter;
    }
    if (instance->full) --fullInstances_;
    instances_.erase(instance);
    if (instance->keySample != nullptr) instance->keySample->release();
    instanceSlab_.put(instance);
    sortedValid_ = false;
    updateHint();
}

void ReaderCache::collectGarbageNow() {
    if (!zombies_.empty()) {
        for (Node *n : zombies_) freeNode(n);
        zombies_.clear();
    }
    if (reclaimPendingCount_ > 0) {
        // The marked instances are gathered first because reclaim erases from instances_, which
        // must not change while forEach walks it.
        std::vector<Instance *> &due = scratchReclaim_;
        due.clear();
        instances_.forEach([&due](Instance *i) {
            if (i->reclaimPending) due.push_back(i);
        });
        for (Instance *i : due) {
            // An instance marked earlier may have received samples or reservations since. It then
            // just loses its mark; reclaim lowers the pending count itself in the other case.
            if (isReclaimable(i)) {
                reclaim(i);
            } else {
                i->reclaimPending = false;
                --reclaimPendingCount_;
            }
        }
    }
}

// ---- Limits ----------------------------------------------------------------------

bool ReaderCache::roomFor(Instance *instance, bool newInstance, int32_t *reason) {
    if (newInstance && config_.maxInstances >= 0 && int64_t(instances_.size()) >= config_.maxInstances) {
        // Marked instances still count in instances_, so they are cleared out before a live one is
        // replaced or the sample refused.
        collectGarbage();
        if (int64_t(instances_.size()) >= config_.maxInstances && !replaceInstance()) {
            *reason = PRES_SAMPLE_REJECTED_BY_INSTANCES_LIMIT;
            return false;
        }
    }
    const int32_t held = instance != nullptr ? instance->samples + instance->reserved : 0;
    // At full depth addNode evicts the oldest sample before adding, so the total does not grow.
    // With depth 1, maxSamples 10 and 10 samples cached, a sample for an instance already holding
    // one is still accepted.
    if (config_.historyKind == kKeepLast && held >= config_.historyDepth) return true;  // replaces
    if (config_.maxSamplesPerInstance >= 0 && held + 1 > config_.maxSamplesPerInstance) {
        *reason = PRES_SAMPLE_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT;
        return false;
    }
    if (config_.maxSamples >= 0 && sampleCount_ + reservedSamples_ + 1 > config_.maxSamples) {
        *reason = PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT;
        return false;
    }
    return true;
}

// Tells whether the removal kind configured for the instance's current state lets it make way for
// another. Placeholders and instances with reservations are never given up, since a promised
// sample is still to come for them.
bool ReaderCache::removable(const Instance *instance) const {
    if (instance->placeholder || instance->reserved != 0) return false;
    const int32_t kind = instance->instanceState == PRES_ALIVE_INSTANCE_STATE ? config_.aliveInstanceRemoval
                         : instance->instanceState == PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE
                             ? config_.disposedInstanceRemoval
                             : config_.noWritersInstanceRemoval;
    switch (kind) {
        case kEmptyInstanceRemoval: return instance->samples == 0;
        case kFullyProcessedInstanceRemoval:
            // An instance without samples passes as well, because the loop finds nothing unread.
            for (const Node *n = instance->head; n != nullptr; n = n->instanceNext) {
                if (n->sampleState != PRES_READ_SAMPLE_STATE) return false;
            }
            return true;
        case kAnyInstanceRemoval: return true;
        default: return false;
    }
}

// Gives up the removable instance that has gone longest without a new sample: with last receptions
// 5, 9 and 7, the one at 5 goes. Nothing is replaced while a loan is open.
bool ReaderCache::replaceInstance() {
    if (openLoans_ > 0) return false;
    Instance *victim = nullptr;
    instances_.forEach([&](Instance *i) {
        if (removable(i) && (victim == nullptr || i->lastReception < victim->lastReception)) victim = i;
    });
    if (victim == nullptr) return false;
    // Counted before the purge, which brings the victim's sample count down to zero.
    cacheStatus_.totalSamplesDroppedByInstanceReplacement += victim->samples;
    purgeInstanceSamples(victim);
    reclaim(victim);
    return true;
}

// Asking is not free of effects: for an unknown key at the instance limit, roomFor may collect
// garbage or replace an instance to make the answer true.
bool ReaderCache::hasRoom(const KeyHash &key, int32_t *reason) {
    int32_t ignored = 0;
    Instance *i = instances_.find(config_.keyed ? key : KeyHash{});
    return roomFor(i, i == nullptr, reason != nullptr ? reason : &ignored);
}

// Sets a place aside for a sample still to come, which roomFor then counts as taken. An unknown
// key gets a placeholder instance, so it also uses up one of maxInstances. If no instance can be
// made, nothing is reserved.
void ReaderCache::reserve(const KeyHash &key) {
    const KeyHash k = config_.keyed ? key : KeyHash{};
    Instance *i = instances_.find(k);
    if (i == nullptr) {
        i = newInstance(k);
        if (i == nullptr) return;
        i->placeholder = true;
    }
    ++i->reserved;
    ++reservedSamples_;
    touch(i);
    updateHint();
}

void ReaderCache::unreserve(const KeyHash &key) {
    Instance *i = instances_.find(config_.keyed ? key : KeyHash{});
    // Releasing a place that was never reserved changes nothing, so the counts cannot go below
    // zero.
    if (i == nullptr || i->reserved == 0) return;
    --i->reserved;
    --reservedSamples_;
    touch(i);
    // A placeholder never held a sample, so it can go at once without waiting for open loans. The
    // instance must not be used after this.
    if (i->placeholder && i->reserved == 0) reclaim(i);
    updateHint();
}

void ReaderCache::countRejected(int32_t reason, const KeyHash &key) {
    ++rejected_.totalCount;
    ++rejected_.totalCountChange;
    rejected_.lastReason = reason;
    rejected_.lastInstanceHandle = handleOf(key, config_.handleKind);
    statusChanges_ |= PRES_STATUS_SAMPLE_REJECTED;
}

void ReaderCache::noteUnreadable() {
    ++lost_.totalCount;
    ++lost_.totalCountChange;
    lost_.lastReason = PRES_SAMPLE_LOST_BY_DESERIALIZATION_FAILURE;
    statusChanges_ |= PRES_STATUS_SAMPLE_LOST;
}

// Translates the reason for a refusal into the matching reason for a loss; a reason other than the
// two tested for is reported as the samples limit.
void ReaderCache::noteLost(int32_t rejectedReason) {
    ++lost_.totalCount;
    ++lost_.totalCountChange;
    lost_.lastReason = rejectedReason == PRES_SAMPLE_REJECTED_BY_INSTANCES_LIMIT ? PRES_SAMPLE_LOST_BY_INSTANCES_LIMIT
                       : rejectedReason == PRES_SAMPLE_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT
                           ? PRES_SAMPLE_LOST_BY_SAMPLES_PER_INSTANCE_LIMIT
                           : PRES_SAMPLE_LOST_BY_SAMPLES_LIMIT;
    statusChanges_ |= PRES_STATUS_SAMPLE_LOST;
}

// ---- Writers and states ------------------------------------------------------------

[[gnu::always_inline]] inline void ReaderCache::addWriter(Instance *instance, const WriterInfo &writer) {
    // A writer has one slot per instance. A second sample from it only refreshes the strength,
    // which lets a single removal clear the writer completely.
    for (WriterSlot &w : instance->writers) {
        if (w.guid == writer.guid) {
            w.strength = writer.strength;
            return;
        }
    }
    instance->writers.push_back({writer.guid, writer.strength});
}

// Doubles the room, for example from 2 slots to 4, and moves the slots over. The first slot is
// part of the object itself, so the old storage is deleted only when it came from the heap.
void ReaderCache::InstanceWriters::grow() {
    const uint32_t capacity = capacity_ * 2;
    auto *slots = new WriterSlot[capacity];
    std::copy(begin(), end(), slots);
    if (slots_ != &first_) delete[] slots_;
    slots_ = slots;
    capacity_ = capacity;
}

bool ReaderCache::removeWriterFrom(Instance *instance, const PRESGuid &writer) {
    auto it = std::find_if(instance->writers.begin(), instance->writers.end(),
                           [&writer](const WriterSlot &w) { return w.guid == writer; });
    if (it == instance->writers.end()) return false;
    instance->writers.erase(it);
    // With the owner gone, the next writer is accepted whatever its strength, and noteAccepted
    // makes it the owner.
    if (instance->hasOwner && instance->owner.guid == writer) instance->hasOwner = false;
    return true;
}

// Ends a hold on the writer's keys that was taken ahead for a sample no node took over. keptAhead_
// must still be set when the hold is let go, as it names the writer.
void ReaderCache::settleKeptAheadNow() {
    if (payloadCrypto_ != nullptr) payloadCrypto_->letGo(keptAhead_->writerGuid);
    keptAhead_ = nullptr;
}

// Adds a node for the sample at the end of its instance, evicting the oldest ones first under
// keep-last: at depth 3 with 3 held, one goes. The generations are copied from the instance as it
// is now, so revive must have run before. The sample may be null for a writer that vanished.
[[gnu::always_inline]] inline ReaderCache::Node *ReaderCache::addNode(Instance *instance, SerializedSample *sample,
                                                                      bool valid, const ZUVNtpTime &receptionTime) {
    if (config_.historyKind == kKeepLast) {
        while (instance->samples >= config_.historyDepth && instance->head != nullptr) {
            Node *oldest = instance->head;
            unlink(oldest);
            dispose(oldest);
        }
    }
    void *storage = nodeSlab_.getStorage();
    if (storage == nullptr) return nullptr;
    Node *node = new (storage) Node{.sample = sample,
                                    .receptionSequence = ++receptionSequence_,
                                    .receptionTime = receptionTime,
                                    .disposedGeneration = instance->disposedGeneration,
                                    .noWritersGeneration = instance->noWritersGeneration,
                                    .valid = valid,
                                    .incompleteSet = storingIncomplete_};
    if (sample != nullptr) sample->retain();
    instance->lastReception = node->receptionSequence;
    if (pendingNative_ != nullptr && valid) {
        // The node takes the native over, and clearing pendingNative_ is how storeNative learns of
        // it. Such a node is not sealed, so it takes no key hold.
        node->native = pendingNative_;
        node->ownsNative = true;
        pendingNative_ = nullptr;
    } else if (valid && sample != nullptr && isProtected(*sample)) {
        node->sealed = true;
        // The hold taken ahead passes to this node; taking another would leave one that nobody
        // lets go.
        if (keptAhead_ == sample) {
            keptAhead_ = nullptr;
        } else {
            payloadCrypto_->keep(sample->writerGuid);
        }
    }
    append(instance, node);
    // nextExpiry_ stays at or below the earliest expiry in the cache, so purge can skip the whole
    // walk until that time.
    if (sample != nullptr && !isInfinite(sample->expiry) && sample->expiry < nextExpiry_) {
        nextExpiry_ = sample->expiry;
    }
    statusChanges_ |= PRES_STATUS_DATA_AVAILABLE;
    return node;
}

// The earliest autopurge of a not-alive instance that is due after `after`
// (infinite when none is pending).
ZUVNtpTime ReaderCache::nextPurgeOf(const Instance *instance, const ZUVNtpTime &after, bool anySamples) const {
    ZUVNtpTime best = kTimeInfinite;
    auto consider = [&](const ZUVNtpTime &delay) {
        // Only times strictly later than the given one count. For a disposed instance with
        // samples, not alive since 100, with delays of 10 and 60, asking after 105 gives 110 and
        // asking after 110 gives 160.
        const ZUVNtpTime due = addTime(instance->notAliveSince, delay);
        if (after < due && due < best) best = due;
    };
    if (instance->instanceState == PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE) {
        if (anySamples || instance->samples > 0) consider(config_.autopurgeNoWriterSamplesDelay);
    } else if (instance->instanceState == PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
        if (anySamples || instance->samples > 0) consider(config_.autopurgeDisposedSamplesDelay);
        consider(config_.autopurgeDisposedInstancesDelay);
    }
    return best;
}

void ReaderCache::schedulePurge(const Instance *instance) {
    // Due now or later (samples may follow): the next read or take looks.
    ZUVNtpTime before = subtractTime(instance->notAliveSince, ZUVNtpTime{0, 1});
    const ZUVNtpTime due = nextPurgeOf(instance, before, true);
    if (due < nextPurge_) nextPurge_ = due;
    updateIdleHint();
}

// A state change to not alive, announced by an information-only sample
// (merged into an unread one at the end of the instance).
void ReaderCache::notAlive(Instance *instance, uint8_t state, SerializedSample *sample, const WriterInfo &,
                           const ZUVNtpTime &receptionTime) {
    setInstanceState(instance, state);
    // The state and this time must both be set before schedulePurge, which works out the due time
    // from them.
    instance->notAliveSince = receptionTime;
    schedulePurge(instance);
    Node *tail = instance->tail;
    if (tail != nullptr && !tail->valid && tail->sampleState == PRES_NOT_READ_SAMPLE_STATE) {
        // The new sample is retained before the old one is released, so the order is right even if
        // both are the same sample.
        if (sample != nullptr) sample->retain();
        if (tail->sample != nullptr) tail->sample->release();
        tail->sample = sample;
        tail->receptionTime = receptionTime;
        statusChanges_ |= PRES_STATUS_DATA_AVAILABLE;
        return;
    }
    int32_t reason = 0;
    if (!roomFor(instance, false, &reason)) return;  // the state still changed
    addNode(instance, sample, false, receptionTime);
}

// One arriving sample: dropped when expired, else stored as data or as
// a change of its instance (dispose, unregister).
bool ReaderCache::storeNative(SerializedSample *meta, void *native, const WriterInfo &writer,
                              const ZUVNtpTime &receptionTime) {
    pendingNative_ = native;
    storeSample(meta, writer, receptionTime);
    const bool kept = pendingNative_ == nullptr;
    pendingNative_ = nullptr;
    return kept;
}

void ReaderCache::releaseOwnedNative(Node *node) {
    if (node->sample != nullptr) node->sample->release();
    if (nativeRelease_.release != nullptr) nativeRelease_.release(nativeRelease_.context, node->native);
    node->native = nullptr;
    node->ownsNative = false;
}

StoreResult ReaderCache::storeSample(SerializedSample *sample, const WriterInfo &writer,
                                     const ZUVNtpTime &receptionTime) {
    // Done before the lookup because it can free instances. Later, roomFor collects again only
    // when the arrival has no instance, so a.instance stays valid.
    collectGarbage();
    if (!isInfinite(sample->expiry) && sample->expiry <= receptionTime) {
        ++cacheStatus_.expiredDroppedSampleCount;
        return StoreResult{};
    }
    Arrival a{sample, writer, receptionTime, config_.keyed ? sample->keyHash : KeyHash{}};
    a.instance = instances_.find(a.key);
    // A placeholder has an instance but no history, so the arrival counts as unknown while still
    // using the existing record.
    a.known = a.instance != nullptr && !a.instance->placeholder;
    return sample->kind == kSampleData ? storeData(a) : storeInstanceChange(a);
}

// The writer's verdict when it filtered for this reader, else the
// reader's own evaluation, on the clear form of a protected sample.
ReaderCache::FilterVerdict ReaderCache::contentFilterVerdict(const Arrival &a) const {
    switch (a.writer.verdict) {
        case WriterVerdict::kPassed: return FilterVerdict::kPasses;
        case WriterVerdict::kFilteredOut: return FilterVerdict::kFilteredOut;
        case WriterVerdict::kNone: break;
    }
    const SerializedSample *clear = isProtected(*a.sample) ? clearFormOf(*a.sample) : a.sample;
    if (clear == nullptr) return FilterVerdict::kUnreadable;
    return config_.contentFilter.accept(config_.contentFilter.context, *clear) ? FilterVerdict::kPasses
                                                                               : FilterVerdict::kFilteredOut;
}

// A data sample the reader's QoS turns away: content filter, source
// timestamps, time-based filter, exclusive ownership.  Counted.
bool ReaderCache::filteredOut(const Arrival &a) {
    const SerializedSample &sample = *a.sample;
    if (config_.contentFilter.accept != nullptr) {
        const FilterVerdict verdict = contentFilterVerdict(a);
        if (verdict == FilterVerdict::kUnreadable) {
            noteUnreadable();
            return true;
        }
        if (verdict == FilterVerdict::kFilteredOut) {
            ++cacheStatus_.contentFilterDroppedSampleCount;
            return true;
        }
    }
    // Drops samples stamped too far ahead: received at 100 with a tolerance of 5, a source time of
    // 105 passes and 106 does not.
    if (config_.destinationOrder == kBySourceTimestamp &&
        addTime(a.receptionTime, config_.sourceTimestampTolerance) < sample.sourceTimestamp) {
        ++cacheStatus_.toleranceSourceTimestampDroppedSampleCount;
        return true;
    }
    // The remaining checks compare with what the instance accepted before, which a new or
    // placeholder instance does not have.
    if (!a.known) return false;
    const Instance *instance = a.instance;
    if (config_.destinationOrder == kBySourceTimestamp && sample.sourceTimestamp < instance->lastSourceTimestamp) {
        ++cacheStatus_.oldSourceTimestampDroppedSampleCount;
        return true;
    }
    // With a separation of 2 and the last sample accepted at 10, one received at 11 is dropped and
    // one at 12 passes. An instance that is not alive skips this, so the sample that revives it is
    // not held back.
    if (instance->instanceState == PRES_ALIVE_INSTANCE_STATE && instance->lastAccepted.sec >= 0 &&
        !(config_.minimumSeparation == kTimeZero) &&
        a.receptionTime < addTime(instance->lastAccepted, config_.minimumSeparation)) {
        ++cacheStatus_.timeBasedFilterDroppedSampleCount;
        return true;
    }
    const WriterInfo &writer = a.writer;
    // A writer other than the owner gets through only if it is stronger, or equally strong with
    // the lower GUID. Passing makes it the owner in noteAccepted; a dropped writer is not even
    // added to the instance's writers.
    if (config_.ownership == kExclusiveOwnership && instance->hasOwner && instance->owner.guid != writer.guid &&
        !(writer.strength > instance->owner.strength ||
          (writer.strength == instance->owner.strength && compareGuid(writer.guid, instance->owner.guid) < 0))) {
        ++cacheStatus_.ownershipDroppedSampleCount;
        return true;
    }
    return false;
}

// Room for the sample (and a new instance when it has none); a refusal is
// counted and reported as the result.
bool ReaderCache::admit(Arrival &a, StoreResult *result) {
    int32_t reason = 0;
    if (!roomFor(a.instance, a.instance == nullptr, &reason)) {
        countRejected(reason, a.key);
        result->outcome = StoreOutcome::kRejected;
        result->rejectedReason = reason;
        updateHint();
        return false;
    }
    return true;
}

// The instance a data sample makes alive: new, a placeholder filled, or
// one not alive coming back in a new generation.
void ReaderCache::revive(Instance *instance) {
    if (instance->placeholder) {
        // While the placeholder flag is still set, setInstanceState only adds to the alive count,
        // as the placeholder was in none.
        setInstanceState(instance, PRES_ALIVE_INSTANCE_STATE);
        instance->placeholder = false;
        instance->viewState = PRES_NEW_VIEW_STATE;
        sortedValid_ = false;
        return;
    }
    if (instance->instanceState == PRES_ALIVE_INSTANCE_STATE) return;
    if (instance->instanceState == PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
        // The two generations tell apart which not-alive state was left. An instance disposed once
        // and written again goes from 0 to 1, and nodes added from then on carry the 1.
        ++instance->disposedGeneration;
    } else {
        ++instance->noWritersGeneration;
    }
    setInstanceState(instance, PRES_ALIVE_INSTANCE_STATE);
    instance->viewState = PRES_NEW_VIEW_STATE;
    if (instance->reclaimPending) {
        instance->reclaimPending = false;
        --reclaimPendingCount_;
    }
}

// The instance's record of the accepted sample: its writer (and owner),
// times and key form.
inline void ReaderCache::noteAccepted(const Arrival &a) {
    Instance *instance = a.instance;
    addWriter(instance, a.writer);
    if (config_.ownership == kExclusiveOwnership) {
        instance->owner = {a.writer.guid, a.writer.strength};
        instance->hasOwner = true;
    }
    instance->lastAccepted = a.receptionTime;
    // Only moves forward, so a sample with an older source time does not lower the mark that
    // filteredOut compares with.
    if (instance->lastSourceTimestamp < a.sample->sourceTimestamp) {
        instance->lastSourceTimestamp = a.sample->sourceTimestamp;
    }
    if (instance->keySample == nullptr && config_.keyed) {
        // The first sample that can provide the key is retained for as long as the instance
        // exists, so the key outlives the samples in the cache.
        instance->keySample = a.sample->keySample != nullptr ? a.sample->keySample : a.sample;
        instance->keySample->retain();
    }
}

[[gnu::always_inline]] inline StoreResult ReaderCache::storeData(Arrival &a) {
    StoreResult result;
    // Without arrival checks nothing is filtered; without finite limits
    // there is always room and nothing for the hint to say.
    if ((checksArrivals_ && filteredOut(a)) || (limited_ && !admit(a, &result))) return result;
    if (a.instance == nullptr) {
        a.instance = newInstance(a.key);
        if (a.instance == nullptr) {
            result.outcome = StoreOutcome::kRejected;
            result.rejectedReason = PRES_SAMPLE_REJECTED_BY_INSTANCES_LIMIT;
            return result;
        }
        // Marked as a placeholder so that revive treats it as uncounted and does not take it off a
        // state count it was never in.
        a.instance->placeholder = true;
    }
    if (a.instance->placeholder || a.instance->instanceState != PRES_ALIVE_INSTANCE_STATE) revive(a.instance);
    noteAccepted(a);
    if (addNode(a.instance, a.sample, true, a.receptionTime) == nullptr) {
        result.outcome = StoreOutcome::kRejected;
        result.rejectedReason = PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT;
        updateHint();
        return result;
    }
    result.outcome = StoreOutcome::kStored;
    if (limited_) updateHint();
    return result;
}

// A dispose and/or unregister: an instance the reader does not know is
// made (disposed) by a dispose only; then the dispose and the unregister
// change its state as ownership allows.
StoreResult ReaderCache::storeInstanceChange(Arrival &a) {
    StoreResult result;
    const bool disposes = (a.sample->kind & kSampleDispose) != 0;
    if (!a.known) {
        if (!disposes) return result;  // nothing known of it: nothing changes
        if (!admit(a, &result)) return result;
        if (a.instance == nullptr) {
            a.instance = newInstance(a.key);
            if (a.instance == nullptr) return result;
        }
        Instance *instance = a.instance;
        instance->placeholder = false;
        // The record was in no state count until now, so the disposed count goes up by hand and no
        // other goes down. applyDispose then sees a.known false and adds the sample without
        // another state change.
        instance->instanceState = PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE;
        ++disposedInstances_;
        instance->viewState = PRES_NEW_VIEW_STATE;
        sortedValid_ = false;
        addWriter(instance, a.writer);
    }
    if (a.instance->keySample == nullptr && config_.keyed) {
        SerializedSample *k = a.sample->keyOnly ? a.sample : a.sample->keySample;
        if (k != nullptr) {
            a.instance->keySample = k;
            k->retain();
        }
    }
    // The dispose goes first. When the sample is both, the unregister then finds the instance
    // disposed and only removes the writer, so the state stays disposed and one information sample
    // results.
    bool changed = disposes && applyDispose(a);
    if (applyUnregister(a)) changed = true;
    // The instance may be freed here, so a.instance is not used after this line.
    maybeReclaim(a.instance);
    updateHint();
    result.outcome = changed ? StoreOutcome::kStored : StoreOutcome::kDropped;
    return result;
}

bool ReaderCache::applyDispose(const Arrival &a) {
    Instance *instance = a.instance;
    const WriterInfo &writer = a.writer;
    const bool ownerAllows = config_.ownership != kExclusiveOwnership || !instance->hasOwner ||
                             instance->owner.guid == writer.guid || writer.strength > instance->owner.strength;
    if (!ownerAllows) {
        ++cacheStatus_.ownershipDroppedSampleCount;
        return false;
    }
    // A repeated dispose changes nothing: no new sample is stored and notAliveSince keeps its
    // time, so the purge is not put off.
    if (a.known && instance->instanceState == PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE) return false;
    if (a.known) {
        notAlive(instance, PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE, a.sample, writer, a.receptionTime);
    } else {
        instance->notAliveSince = a.receptionTime;
        schedulePurge(instance);
        addNode(instance, a.sample, false, a.receptionTime);
    }
    return true;
}

bool ReaderCache::applyUnregister(const Arrival &a) {
    Instance *instance = a.instance;
    // The order of the tests matters: the writer is removed as a side effect of the second one,
    // even when the instance is not alive or still has other writers and the state therefore
    // stays.
    if ((a.sample->kind & kSampleUnregister) == 0 || !removeWriterFrom(instance, a.writer.guid) ||
        !instance->writers.empty() || instance->instanceState != PRES_ALIVE_INSTANCE_STATE) {
        return false;
    }
    notAlive(instance, PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, a.sample, a.writer, a.receptionTime);
    return true;
}

void ReaderCache::removeWriter(const PRESGuid &writer, const ZUVNtpTime &now) {
    collectGarbage();
    std::vector<Instance *> lost;
    instances_.forEach([&](Instance *i) {
        // Instances left without writers are collected first, since maybeReclaim below may erase
        // them from the map being walked.
        if (!i->placeholder && removeWriterFrom(i, writer) && i->writers.empty()) lost.push_back(i);
    });
    for (Instance *i : lost) {
        // A disposed instance stays disposed when its last writer goes; only an alive one changes
        // to having no writers. No sample announces this, so the information node is made with a
        // null one.
        if (i->instanceState == PRES_ALIVE_INSTANCE_STATE) {
            notAlive(i, PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE, nullptr, WriterInfo{writer, 0}, now);
        }
        maybeReclaim(i);
    }
    updateHint();
}

// ---- Purges -------------------------------------------------------------------------

void ReaderCache::purgeInstanceSamples(Instance *instance) {
    while (instance->head != nullptr) {
        Node *n = instance->head;
        unlink(n);
        dispose(n);
    }
}

// Drops expired samples, then applies the autopurge delays to instances that are not alive. Each
// part runs only once its stored time has come and works out the next time while it walks.
void ReaderCache::purge(const ZUVNtpTime &now) {
    if (nextExpiry_ <= now) {
        nextExpiry_ = kTimeInfinite;
        std::vector<Instance *> &emptied = scratchInstances_;
        emptied.clear();
        for (Node *n = head_; n != nullptr;) {
            Node *next = n->next;
            if (n->sample != nullptr && !isInfinite(n->sample->expiry)) {
                if (n->sample->expiry <= now) {
                    ++cacheStatus_.expiredDroppedSampleCount;
                    Instance *i = n->instance;
                    unlink(n);
                    dispose(n);
                    // The count reaches zero at most once per instance, as nothing is added during
                    // the walk. No instance is listed twice, so none is touched after being
                    // reclaimed.
                    if (i->samples == 0) emptied.push_back(i);
                } else if (n->sample->expiry < nextExpiry_) {
                    nextExpiry_ = n->sample->expiry;
                }
            }
            n = next;
        }
        for (Instance *i : emptied) maybeReclaim(i);
    }
    if (nextPurge_ <= now) {
        nextPurge_ = kTimeInfinite;
        std::vector<Instance *> &due = scratchInstances_;
        due.clear();
        instances_.forEach([&due](Instance *i) {
            if (!i->placeholder && i->instanceState != PRES_ALIVE_INSTANCE_STATE) due.push_back(i);
        });
        for (Instance *i : due) {
            const bool noWriters = i->instanceState == PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE;
            const ZUVNtpTime samplesDue = addTime(i->notAliveSince, noWriters ? config_.autopurgeNoWriterSamplesDelay
                                                                              : config_.autopurgeDisposedSamplesDelay);
            if (samplesDue <= now) purgeInstanceSamples(i);
            // Disposed since 100, with delays of 10 for samples and 60 for the instance: at 110
            // the samples go and the next purge is set to 160, when the instance itself is
            // reclaimed. isReclaimable does not cover disposed instances, so this is decided here.
            if (!noWriters && i->samples == 0 && i->reserved == 0 &&
                addTime(i->notAliveSince, config_.autopurgeDisposedInstancesDelay) <= now) {
                if (openLoans_ == 0) {
                    reclaim(i);
                } else {
                    nextPurge_ = now;  // again once the loans are back
                }
                continue;
            }
            if (isReclaimable(i)) {
                maybeReclaim(i);
                continue;
            }
            const ZUVNtpTime due = nextPurgeOf(i, now, false);
            if (due < nextPurge_) nextPurge_ = due;
        }
    }
    updateIdleHint();
}

}  // namespace zuv::pres
