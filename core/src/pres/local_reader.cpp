// A local reader: deliveries, access and statuses around its cache.
#include "pres/local_reader.h"

#include "rtps/wire_reader.h"

#include <algorithm>
#include <new>

namespace zuv::pres {

namespace {

// The policies in the descriptor override whatever config.cache holds in the same fields, and the
// other cache settings pass through as given. The constructor and reconfigure both build their
// configuration here, so a new derived field has to be added only once.
ReaderCacheConfig cacheConfigOf(const ReaderConfig &config, const EndpointDescriptor &descriptor,
                                const TypeSupport &type) {
    ReaderCacheConfig c = config.cache;
    // Matching and the cache follow one policy; the type says whether
    // samples have instances.
    c.ownership = descriptor.qos.ownership;
    c.destinationOrder = descriptor.qos.destinationOrder;
    c.keyed = type.keyed;
    return c;
}

// Gives back, as a delivery ends, a kept count taken ahead for a sample
// that no record took.
struct KeptAheadSettler {
    ReaderCache &cache;
    ~KeptAheadSettler() { cache.settleKeptAhead(); }
};

// Both conditions must hold: with coherentAccess set but the scope at instance level the answer is
// false, and storeArrival then stores samples of a set as they come.
bool coherentAccessOf(const EndpointDescriptor &descriptor) {
    // Coherent access holds sets back at topic or group scope; at
    // instance scope each change stands alone.
    return descriptor.qos.presentation.coherentAccess != 0 &&
           descriptor.qos.presentation.accessScope > kInstanceAccessScope;
}

}  // namespace

LocalReader::LocalReader(const PRESGuid &guid, const EndpointDescriptor &descriptor, const ReaderConfig &config,
                         const TypeSupport &type, PRESStatusCondition *condition)
    : LocalEndpoint(Kind::kReader, guid, descriptor, condition),
      reliable_(descriptor.qos.reliability == kReliable),
      durability_(descriptor.qos.durability),
      coherentAccess_(coherentAccessOf(descriptor)),
      dropIncompleteSets_(descriptor.qos.presentation.dropIncompleteCoherentSet != 0),
      type_(type),
      cache_(cacheConfigOf(config, descriptor, type), type),
      acknowledgmentMode_(config.acknowledgmentMode),
      fragmentLimits_(config.fragments) {
    matched_.lastPublicationHandle = nilHandle();
    // An atomic copy of a cache property, so it can be read without mutex_. It has to be written
    // again whenever the cache's limits are rebuilt, as reconfigure does.
    limited_.store(cache_.limited(), std::memory_order_relaxed);
}

void LocalReader::updateConfig(const ReaderConfig &config) {
    std::lock_guard lock(mutex_);
    cache_.updateMutable(config.cache);
}

// Repeats what the constructor derives from the descriptor, all under one lock, so a delivery sees
// either the old policies or the new ones. A policy copied into a field of its own must be
// refreshed here too. The acknowledgment mode and fragment limits keep their values from
// construction.
void LocalReader::reconfigure(const EndpointDescriptor &descriptor, const ReaderConfig &config) {
    std::lock_guard lock(mutex_);
    descriptor_ = descriptor;
    reliable_ = descriptor.qos.reliability == kReliable;
    durability_ = descriptor.qos.durability;
    coherentAccess_ = coherentAccessOf(descriptor);
    dropIncompleteSets_ = descriptor.qos.presentation.dropIncompleteCoherentSet != 0;
    cache_.reconfigure(cacheConfigOf(config, descriptor, type_));
    limited_.store(cache_.limited(), std::memory_order_relaxed);
}

// The strength is copied in three places: the matched writers, the samples held back, and the
// cache. Held samples carry their own WriterInfo into cache_.store later, so without the second
// loop they would enter the cache with the old strength.
void LocalReader::updateWriterStrength(const PRESGuid &writer, int32_t strength) {
    std::lock_guard lock(mutex_);
    for (WriterInfo &w : writers_) {
        if (w.guid == writer) w.strength = strength;
    }
    for (HeldSample &h : held_) {
        if (h.writer.guid == writer) h.writer.strength = strength;
    }
    cache_.updateWriterStrength(writer, strength);
}

// The wire reader goes first so that no delivery runs while the rest is taken apart. The
// references this reader took itself, for unacknowledged and held samples, go back before the
// pools are closed. The cache is a member and is destroyed only after this body has run.
LocalReader::~LocalReader() {
    wire_.reset();  // nothing arrives from other processes from here on
    if (keyScratch_ != nullptr) type_.destroySample(type_.context, keyScratch_);
    for (SerializedSample *s : unacknowledged_) s->release();
    for (const HeldSample &h : held_) h.sample->release();
    if (queuePool_ != nullptr) queuePool_->close();
    if (wirePool_ != nullptr) wirePool_->close();
}

// Takes the picked samples out of held_ and closes the gaps in place, keeping the order of the
// rest: with five held and the second and fourth picked, the others move to slots 0, 1 and 2 and
// the list shrinks to 3. The caller holds mutex_. Each picked sample loses the reference holdBack
// took, whether it was stored or not.
template <typename Pick>
void LocalReader::releaseHeld(Pick pick, bool store, bool incomplete) {
    size_t kept = 0;
    for (size_t i = 0; i < held_.size(); ++i) {
        const HeldSample h = held_[i];
        if (!pick(h)) {
            held_[kept++] = h;
            continue;
        }
        if (store) {
            // Nobody waits for room here: a set that does not fit loses
            // what does not.
            const StoreResult r = cache_.store(h.sample, h.writer, h.receptionTime, incomplete);
            // A refusal here shows in both the rejected and the lost status, because no writer is
            // left waiting that could offer the sample again.
            if (r.outcome == StoreOutcome::kRejected) {
                cache_.noteRejected(r.rejectedReason, h.sample->keyHash);
                cache_.noteLost(r.rejectedReason);
            }
        }
        h.sample->release();
    }
    held_.resize(kept);
}

// Stores the samples of one set of one writer, in the order they were held, as complete. Other
// sets and other writers stay held back.
void LocalReader::endCoherentSet(const PRESGuid &writer, int64_t set) {
    std::lock_guard lock(mutex_);
    if (held_.empty()) return;
    releaseHeld([&](const HeldSample &h) { return h.sample->coherentSet == set && h.writer.guid == writer; }, true,
                false);
    publishCacheChanges();
}

// Every set of this writer except the open one is taken as ended. With sets 5, 6 and 7 held and 7
// open, the samples of 5 and 6 are stored and those of 7 stay.
void LocalReader::releaseEndedCoherentSets(const PRESGuid &writer, int64_t open) {
    std::lock_guard lock(mutex_);
    if (held_.empty()) return;
    releaseHeld([&](const HeldSample &h) { return h.sample->coherentSet != open && h.writer.guid == writer; }, true,
                false);
    publishCacheChanges();
}

// Called with mutex_ held, after anything that may have changed the cache. deliver does the same
// two steps apart, so that it can unlock between them.
void LocalReader::publishCacheChanges() {
    const uint32_t changes = collectCacheChanges();
    if (changes != 0) raiseStatus(changes);
}

// The watcher runs on each call, even when no status bit changed. The bits returned are the
// caller's to raise: they are taken from the cache here.
uint32_t LocalReader::collectCacheChanges() {
    if (watcher_.changed != nullptr) watcher_.changed(watcher_.context, cache_);
    return cache_.takeStatusChanges();
}

void LocalReader::setCacheWatcher(const CacheWatcher &watcher) {
    std::lock_guard lock(mutex_);
    watcher_ = watcher;
    // The new watcher is shown the present cache at once, so it need not wait for the next change.
    // Like the later calls, this one runs with mutex_ held.
    if (watcher_.changed != nullptr) watcher_.changed(watcher_.context, cache_);
}

void LocalReader::visitCache(void (*visit)(void *context, const ReaderCache &cache), void *context) {
    std::lock_guard lock(mutex_);
    visit(context, cache_);
}

void LocalReader::setPayloadCrypto(std::shared_ptr<PayloadCrypto> crypto) {
    std::lock_guard lock(mutex_);
    // The cache gets a bare pointer while the base class owns the object. The cache is switched
    // first, so it does not point at the old object once the base lets go of it, and get() must
    // come before the move empties the pointer.
    cache_.setPayloadCrypto(crypto.get());
    LocalEndpoint::setPayloadCrypto(std::move(crypto));
}

// Stores one sample and tells the outside about it. The lock may be let go and taken again inside,
// while a reliable delivery waits for room, but it is held again when storeArrival returns.
LocalReader::Delivered LocalReader::deliver(SerializedSample *sample, const WriterInfo &writer, const ZUVNtpTime &now,
                                            bool reserved, bool reliableDelivery, const ZUVNtpTime &maxBlockingTime,
                                            const std::atomic<bool> *giveUp) {
    std::unique_lock lock(mutex_);
    const Delivered d = storeArrival(lock, sample, writer, now, reserved, reliableDelivery, maxBlockingTime, giveUp);
    // A closed reader raises no status and does not call its watcher, also when it was closed
    // during the wait for room.
    if (closed_) return d;
    // The status condition wakes a thread that takes at once: it finds the
    // reader's lock free.
    const uint32_t changes = collectCacheChanges();
    lock.unlock();
    if (changes != 0) raiseStatus(changes);
    return d;
}

// For a caller that already holds the lock, for instance over several samples. It must publish the
// cache changes itself afterwards, and must not rely on state read before the call, since a wait
// for room releases the lock.
LocalReader::Delivered LocalReader::storeLocked(std::unique_lock<EndpointMutex> &lock, SerializedSample *sample,
                                                const WriterInfo &writer, const ZUVNtpTime &now, bool reserved,
                                                bool reliableDelivery, const ZUVNtpTime &maxBlockingTime,
                                                const std::atomic<bool> *giveUp) {
    return storeArrival(lock, sample, writer, now, reserved, reliableDelivery, maxBlockingTime, giveUp);
}

// The body of storeLocked, in line in deliver (once per sample and reader):
// counts the arrival, screens it (protected, held back with its set,
// already had), stores it, waits for room when a reliable one is refused.
[[gnu::always_inline]] inline LocalReader::Delivered LocalReader::storeArrival(
    std::unique_lock<EndpointMutex> &lock, SerializedSample *sample, const WriterInfo &writer, const ZUVNtpTime &now,
    bool reserved, bool reliableDelivery, const ZUVNtpTime &maxBlockingTime, const std::atomic<bool> *giveUp) {
    // The reservation goes back before anything else, so that the sample does not compete with the
    // room kept for it, and so that a closed reader gives it back as well.
    if (reserved) cache_.unreserve(sample->keyHash);
    if (closed_) return Delivered::kDropped;
    // Each arrival at an open reader counts, also one that is dropped or refused further down.
    // getCacheStatus compares against this count to learn whether anything has come in.
    ++protocol_.receivedSampleCount;
    ++protocol_.receivedSampleCountChange;
    protocol_.receivedSampleBytes += sample->size;
    protocol_.receivedSampleBytesChange += sample->size;
    // A protected sample is kept only when the pair's key material is in
    // place (exchanged with the first one): without it the sample could
    // never be read.  The cache keeps the protected form, opened once, when
    // it is read or taken.  One stored at once is counted kept as it is
    // admitted; the count goes back if the store below does not take it.
    const bool holds = coherentAccess_ && sample->coherentSet != 0;
    // Only samples with data are screened. Key-only samples and other kinds pass without a look at
    // the key material.
    if (PayloadCrypto *crypto = payloadCrypto(); crypto != nullptr && sample->kind == kSampleData && !sample->keyOnly) {
        // A sample to be held back is only checked here, not counted as kept, because it may still
        // be dropped with its set instead of reaching the cache.
        if (!(holds ? crypto->admits(writer.guid) : crypto->admitAndKeep(writer.guid))) {
            cache_.noteUnreadable();
            return Delivered::kDropped;
        }
        if (!holds) cache_.keptAhead(sample);
    }
    // Declared after the admission so that it runs on every return below. It is destroyed before
    // the caller can release the lock, so the cache is still guarded when it settles.
    const KeptAheadSettler settler{cache_};
    if (holds && holdBack(sample, writer, now)) return Delivered::kStored;
    // Samples the application said it already has.
    const WriterProgress *progress = progressOf(writer.guid);
    // With lastReceived at 10, samples 8 and 10 are dropped and 11 is stored. A writer that was
    // not attached, such as a queue's, has no progress entry and is not filtered.
    if (progress != nullptr && sample->sequenceNumber <= progress->lastReceived) return Delivered::kDropped;
    StoreResult r = cache_.store(sample, writer, now);
    if (r.outcome == StoreOutcome::kStored) {
        // met_ stays empty until a recovery session begins, which spares the usual delivery the
        // search through it.
        if (!met_.empty()) noteStoredFrom(writer.guid, sample->sequenceNumber);
        noteInstanceSample(sample->keyHash, sample->kind == kSampleData);
        return Delivered::kStored;
    }
    if (r.outcome == StoreOutcome::kRejected && reliableDelivery) {
        bool gaveUp = false;
        // False means the reader closed, so the sample is dropped without counting as rejected.
        // Otherwise r holds either the result of the second store or still the first refusal.
        if (!storeWhenRoom(lock, sample, writer, now, maxBlockingTime, giveUp, &r, &gaveUp)) return Delivered::kDropped;
        // A writer that went while waiting leaves the sample lost here.
        if (gaveUp) reliableDelivery = false;
    }
    // After giving up, reliableDelivery is false, so a refusal comes out as kRejected and is noted
    // lost, not as kTimedOut.
    return settle(r, sample, reliableDelivery);
}

// Held back until its set ends (stored at once when memory runs out:
// late rather than lost).
bool LocalReader::holdBack(SerializedSample *sample, const WriterInfo &writer, const ZUVNtpTime &now) {
    try {
        held_.push_back(HeldSample{sample, writer, now});
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Retained only after the push succeeded, so a failed push leaves no reference to give back.
    // releaseHeld or the destructor releases it.
    sample->retain();
    return true;
}

// Room is made by takes; the writer waits for it (its own lock held: its
// samples stay in order), then stores again.  False when the reader
// closed meanwhile.
bool LocalReader::storeWhenRoom(std::unique_lock<EndpointMutex> &lock, SerializedSample *sample,
                                const WriterInfo &writer, const ZUVNtpTime &now, const ZUVNtpTime &maxBlockingTime,
                                const std::atomic<bool> *giveUp, StoreResult *result, bool *gaveUp) {
    int32_t reason = 0;
    // An infinite blocking time maps to the greatest time point, since adding it to the present
    // time could overflow. A zero blocking time gives a deadline of now, so the wait ends at once.
    const Clock::time_point deadline = isInfinite(maxBlockingTime)
                                           ? Clock::time_point::max()
                                           : Clock::now() + std::chrono::nanoseconds(toNanoseconds(maxBlockingTime));
    // Other deliveries store while this one waits: the count taken
    // ahead goes back now, and the record made later takes its own.
    cache_.settleKeptAhead();
    // Takes and finishes notify only when this count is above zero. It changes under mutex_, the
    // lock they hold when they look, so a waiter is not missed.
    ++waiting_;
    while (!closed_ && !cache_.hasRoom(sample->keyHash, &reason)) {
        *gaveUp = giveUp != nullptr && giveUp->load(std::memory_order_acquire);
        // Room is looked at once more after a timeout, because it may have been made just as the
        // deadline passed. Any other wake goes round the loop and reads the flag and the room
        // again.
        if (*gaveUp || (room_.wait_until(lock, deadline) == std::cv_status::timeout &&
                        !cache_.hasRoom(sample->keyHash, &reason))) {
            break;
        }
    }
    --waiting_;
    if (closed_) return false;
    // The loop may have ended without room, so it is checked again. If there is none, *result is
    // left as the caller's first refusal; a writer that gave up still gets its sample stored if
    // room has appeared.
    if (cache_.hasRoom(sample->keyHash, &reason)) *result = cache_.store(sample, writer, now);
    return true;
}

// What a store that did not keep the sample at once comes to: stored
// after a wait, dropped, or refused for room (timed out for a reliable
// writer, else lost).
LocalReader::Delivered LocalReader::settle(const StoreResult &result, SerializedSample *sample, bool reliableDelivery) {
    switch (result.outcome) {
        case StoreOutcome::kStored:
            noteInstanceSample(sample->keyHash, sample->kind == kSampleData);
            return Delivered::kStored;
        case StoreOutcome::kDropped: return Delivered::kDropped;
        case StoreOutcome::kRejected: break;
    }
    // A refused sample counts once, however often it was tried while waiting. A reliable one that
    // timed out adds to this count only; another also adds to the lost status.
    ++protocol_.rejectedSampleCount;
    ++protocol_.rejectedSampleCountChange;
    if (reliableDelivery) return Delivered::kTimedOut;
    cache_.noteLost(result.rejectedReason);
    return Delivered::kRejected;
}

// Asks for room without waiting. A refusal is noted as a rejection of this key. A closed reader
// answers true but reserves nothing, so it does not hold a writer up; the delivery that follows is
// dropped.
bool LocalReader::tryReserve(const KeyHash &key) {
    std::lock_guard lock(mutex_);
    int32_t reason = 0;
    if (!closed_ && !cache_.hasRoom(key, &reason)) {
        cache_.noteRejected(reason, key);
        publishCacheChanges();
        return false;
    }
    // The room is held until the sample arrives through deliver with reserved set, or until
    // unreserve gives it back.
    if (!closed_) cache_.reserve(key);
    return true;
}

// The waiting form of tryReserve. Room is checked before the flag, so a caller that has been told
// to give up still gets room that is there. A false answer leaves nothing reserved and, unlike in
// tryReserve, notes no rejection.
bool LocalReader::reserve(const KeyHash &key, Clock::time_point deadline, const std::atomic<bool> &giveUp) {
    std::unique_lock lock(mutex_);
    int32_t reason = 0;
    ++waiting_;
    while (!closed_ && !cache_.hasRoom(key, &reason)) {
        if (giveUp.load(std::memory_order_acquire) ||
            (room_.wait_until(lock, deadline) == std::cv_status::timeout && !cache_.hasRoom(key, &reason))) {
            --waiting_;
            return false;
        }
    }
    --waiting_;
    if (!closed_) cache_.reserve(key);
    return true;
}

// To be called after a giveUp flag is set. Taking the lock first means a waiter is either already
// asleep and gets the notice, or has yet to read the flag; without it the wake could fall between
// the two and be lost.
void LocalReader::wakeWaiters() {
    std::lock_guard lock(mutex_);
    room_.notify_all();
}

void LocalReader::unreserve(const KeyHash &key) {
    std::lock_guard lock(mutex_);
    cache_.unreserve(key);
    // Room kept for a sample that will not come is free again, just as after a take.
    if (waiting_ > 0) room_.notify_all();
}

// Held samples are dropped, not stored. Waiters wake and see closed_: a waiting delivery ends as
// kDropped, and a waiting reserve returns true without a reservation. What the cache already has
// is left in place.
void LocalReader::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    releaseHeld([](const HeldSample &) { return true; }, false, false);
    room_.notify_all();
}

// A reader polled while it has nothing: no lock, so the thread storing
// into it never waits for the poller.  What the locked road would do for
// an empty cache is nothing but clearing data-available, so a set flag,
// a pending purge or one instance asked for (an unknown one is an error)
// takes that road.
bool LocalReader::findsNothingUnlocked(const PRESReadRequest &request) const {
    if (request.scope == PRES_READ_SCOPE_INSTANCE) return false;
    if (!cache_.idle()) return false;
    // A sample stored just after these checks is not missed, only found by the next call.
    return (statusChanges() & PRES_STATUS_DATA_AVAILABLE) == 0;
}

int LocalReader::readOrTake(const PRESReadRequest &request, Loan **loan, const ConditionSelection *condition) {
    if (findsNothingUnlocked(request)) {
        *loan = nullptr;
        return ZUV_RESULT_OK;
    }
    std::lock_guard lock(mutex_);
    // Reading resets data-available, whatever it returns.
    clearStatus(PRES_STATUS_DATA_AVAILABLE);
    // The clock is read only when the cache says it needs the time, which keeps the common read
    // cheaper.
    const int rc = cache_.readOrTake(request, cache_.needsClock() ? now() : kTimeZero, loan, condition);
    if (request.take != 0 && *loan != nullptr && waiting_ > 0) room_.notify_all();
    // Comes after the clear above, so that a bit the read itself brings up stays set.
    publishCacheChanges();
    return rc;
}

Loan *LocalReader::loanOf(void **samples) {
    std::lock_guard lock(mutex_);
    return cache_.loanOf(samples);
}

// A read or take of copies done whole under the lock; its steps in this
// file are inlined into it.
[[gnu::flatten]] int LocalReader::readOrTakeCopy(const PRESReadRequest &request, const ConditionSelection *condition,
                                                 int32_t *count, bool *copied) {
    *count = 0;
    *copied = true;
    // The count of zero and copied being true, set above, are the answer both here and when the
    // cache returns no loan.
    if (findsNothingUnlocked(request)) return ZUV_RESULT_OK;
    std::lock_guard lock(mutex_);
    clearStatus(PRES_STATUS_DATA_AVAILABLE);
    Loan *loan = nullptr;
    const int rc = cache_.readOrTake(request, cache_.needsClock() ? now() : kTimeZero, &loan, condition);
    if (loan != nullptr) {
        *count = loan->count();
        *copied = cache_.copyOut(loan, request.copyBuffer, size_t(request.copySize));
        // The loan is made and finished under the same lock, so it never reaches the caller. It
        // counts as completed whatever copyOut answered; that answer goes back in *copied.
        finishLocked(loan, true);
    }
    publishCacheChanges();
    return rc;
}

void LocalReader::finish(Loan *loan, bool completed) {
    std::lock_guard lock(mutex_);
    finishLocked(loan, completed);
    publishCacheChanges();
}

// The shared end of a loan, with mutex_ held; the caller publishes the changes. The samples must
// be gathered before cache_.finish, which ends the loan they are reached through. A loan not
// completed adds nothing to the unacknowledged list.
void LocalReader::finishLocked(Loan *loan, bool completed) {
    if (completed && acknowledgmentMode_ != 0) {
        // What the application has seen waits for its acknowledgment.
        cache_.forEachLoanSample(loan, [this](SerializedSample *s, bool first) {
            if (!first) return;  // kept when it was first read
            try {
                // Pushed before it is retained, so a failed push takes no reference. The list owns
                // one reference per entry until takeUnacknowledged hands it on.
                unacknowledged_.push_back(s);
                s->retain();
            } catch (const std::bad_alloc &) {
                // Not kept: it cannot be acknowledged by the application.
            }
        });
    }
    cache_.finish(loan, completed);
    // Taken samples leave, and instances may be replaced again.
    if (waiting_ > 0) room_.notify_all();
}

PRESInstanceHandle LocalReader::lookupInstance(const void *keyHolder) {
    KeyHash key{};
    // The key is worked out before locking, so a costly key does not hold up deliveries. A key
    // that cannot be computed gives the nil handle.
    if (type_.keyed && !type_.keyHash(type_.context, keyHolder, key.value)) return nilHandle();
    std::lock_guard lock(mutex_);
    return cache_.lookupInstance(key);
}

int LocalReader::getKey(void *keyHolder, const PRESInstanceHandle &handle) {
    if (handle.isValid == 0) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard lock(mutex_);
    return cache_.getKey(keyHolder, keyHashOf(handle));
}

void LocalReader::getSubscriptionMatchStatus(PRESSubscriptionMatchStatus *status, bool reset) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    *status = matched_;
    // The match status has its own lock, statusMutex_, not mutex_. The changes and the status bit
    // are cleared in one step under it, so a match made meanwhile is either in the copy already or
    // raises the bit again.
    if (reset) {
        matched_.totalCountChange = 0;
        matched_.currentCountChange = 0;
        clearBitsLocked(PRES_STATUS_SUBSCRIPTION_MATCHED);
    }
}

void LocalReader::getSampleLostStatus(PRESSampleLostStatus *status, bool reset) {
    std::lock_guard lock(mutex_);
    cache_.getSampleLostStatus(status, reset);
    if (reset) clearStatus(PRES_STATUS_SAMPLE_LOST);
}

void LocalReader::getSampleRejectedStatus(PRESSampleRejectedStatus *status, bool reset) {
    std::lock_guard lock(mutex_);
    cache_.getSampleRejectedStatus(status, reset);
    if (reset) clearStatus(PRES_STATUS_SAMPLE_REJECTED);
}

void LocalReader::getCacheStatus(PRESDataReaderCacheStatus *status) {
    std::lock_guard lock(mutex_);
    // A status set from outside is returned for as long as no further sample has arrived: planted
    // at a count of 12, it is used until the 13th arrival, and then the cache answers again.
    if (plantedAt_ == protocol_.receivedSampleCount) {
        *status = plantedCache_;
        return;
    }
    cache_.getCacheStatus(status);
}

void LocalReader::setCacheStatus(const PRESDataReaderCacheStatus &status) {
    std::lock_guard lock(mutex_);
    plantedCache_ = status;
    plantedAt_ = protocol_.receivedSampleCount;
}

void LocalReader::getProtocolStatus(PRESDataReaderProtocolStatus *status, bool reset) {
    std::lock_guard lock(mutex_);
    *status = protocol_;
    // Fragment counts are added to the caller's copy and not to protocol_, so asking twice does
    // not add them twice.
    if (wire_ != nullptr) {
        const rtps::FragmentStatistics f = wire_->fragmentStatistics();
        status->receivedFragmentCount += int64_t(f.received);
        status->droppedFragmentCount += int64_t(f.dropped);
        status->reassembledSampleCount += int64_t(f.reassembled);
        status->sentNackFragmentCount += int64_t(f.sentNackFrags);
        status->sentNackFragmentBytes += int64_t(f.sentNackFragBytes);
    }
    // Only the changes since the last reset go to zero, after they were copied out. A total of 40
    // with a change of 5 becomes 40 with 0.
    if (reset) {
        protocol_.receivedSampleCountChange = 0;
        protocol_.receivedSampleBytesChange = 0;
        protocol_.duplicateSampleCountChange = 0;
        protocol_.duplicateSampleBytesChange = 0;
        protocol_.reservedSampleCountChange = 0;
        protocol_.reservedSampleBytesChange = 0;
        protocol_.receivedHeartbeatCountChange = 0;
        protocol_.receivedHeartbeatBytesChange = 0;
        protocol_.sentAckCountChange = 0;
        protocol_.sentAckBytesChange = 0;
        protocol_.sentNackCountChange = 0;
        protocol_.sentNackBytesChange = 0;
        protocol_.receivedGapCountChange = 0;
        protocol_.receivedGapBytesChange = 0;
        protocol_.rejectedSampleCountChange = 0;
    }
}

// This also replaces the sample count that getCacheStatus compares with, so a planted cache status
// has to be set after it to stay in force.
void LocalReader::setProtocolStatus(const PRESDataReaderProtocolStatus &status) {
    std::lock_guard lock(mutex_);
    protocol_ = status;
}

void LocalReader::setSampleLostStatus(const PRESSampleLostStatus &status) {
    std::lock_guard lock(mutex_);
    cache_.setSampleLostStatus(status);
    publishCacheChanges();
}

void LocalReader::setSampleRejectedStatus(const PRESSampleRejectedStatus &status) {
    std::lock_guard lock(mutex_);
    cache_.setSampleRejectedStatus(status);
    publishCacheChanges();
}

void LocalReader::setSubscriptionMatchStatus(const PRESSubscriptionMatchStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    matched_ = status;
    if (status.totalCountChange != 0 || status.currentCountChange != 0) {
        setBitsLocked(PRES_STATUS_SUBSCRIPTION_MATCHED);
    }
}

bool LocalReader::hasUnreadSamples() {
    std::lock_guard lock(mutex_);
    ConditionSelection unread;
    unread.sampleStates = PRES_NOT_READ_SAMPLE_STATE;
    return cache_.anySelected(unread);
}

bool LocalReader::isMatchedWith(const PRESGuid &writer) {
    std::lock_guard lock(mutex_);
    return std::any_of(writers_.begin(), writers_.end(), [&](const WriterInfo &w) { return w.guid == writer; });
}

std::vector<PRESGuid> LocalReader::matchedWriters() {
    std::lock_guard lock(mutex_);
    std::vector<PRESGuid> out;
    for (const WriterInfo &w : writers_) out.push_back(w.guid);
    return out;
}

// Call once per match: a repeated guid is not looked for and would be counted again. mutex_ and
// statusMutex_ are taken one after the other, not nested.
void LocalReader::attachWriter(const WriterInfo &writer, bool alive) {
    {
        std::lock_guard lock(mutex_);
        writers_.push_back(writer);
        progress_.push_back(WriterProgress{writer.guid});
    }
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        ++matched_.totalCount;
        ++matched_.totalCountChange;
        ++matched_.currentCount;
        ++matched_.currentCountChange;
        // The total only grows, while the current count falls on detach. Two attached, one
        // detached and one more attached give a total of 3, a current count of 2 and a peak of 2.
        matched_.currentCountPeak = std::max(matched_.currentCountPeak, matched_.currentCount);
        matched_.lastPublicationHandle = endpointHandle(writer.guid);
        setBitsLocked(PRES_STATUS_SUBSCRIPTION_MATCHED);
    }
    // A local writer is alive while it is matched: its liveliness is
    // asserted by the process that holds both.
    if (alive) {
        notePeerLiveliness(writer.guid, +1, 0);
    } else {
        notePeerLiveliness(writer.guid, 0, +1);
    }
}

void LocalReader::noteStoredFrom(const PRESGuid &writer, int64_t sequenceNumber) {
    for (MetWriter &m : met_) {
        if (m.guid == writer) {
            // Samples may be stored out of order, so the highest number is kept: 9 arriving after
            // 12 leaves 12.
            m.lastSequenceNumber = std::max(m.lastSequenceNumber, sequenceNumber);
            return;
        }
    }
}

// Returns the highest number noted for this writer and the number of this session. A first meeting
// gives 0 and 1. detachWriter leaves met_ alone, so a writer that had reached 41 and comes back
// gets 41 and 2. Session 0 means there was no memory to remember the writer.
void LocalReader::beginRecoverySession(const PRESGuid &writer, int64_t *lastSequenceNumber, uint32_t *session) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(met_.begin(), met_.end(), [&](const MetWriter &m) { return m.guid == writer; });
    if (it == met_.end()) {
        try {
            met_.push_back(MetWriter{writer, 0, 0});
        } catch (const std::bad_alloc &) {
            *lastSequenceNumber = 0;
            *session = 0;
            return;
        }
        it = met_.end() - 1;
    }
    *lastSequenceNumber = it->lastSequenceNumber;
    *session = ++it->sessions;
}

// The counterpart of attachWriter. The alive argument must match the state the writer is counted
// in now, or the wrong liveliness count goes down.
void LocalReader::detachWriter(const PRESGuid &writer, bool alive) {
    {
        std::lock_guard lock(mutex_);
        writers_.erase(std::remove_if(writers_.begin(), writers_.end(),
                                      [&writer](const WriterInfo &w) { return w.guid == writer; }),
                       writers_.end());
        std::erase_if(progress_, [&writer](const WriterProgress &p) { return p.guid == writer; });
        // A set its writer never ended: dropped, or kept marked incomplete.
        if (!held_.empty()) {
            releaseHeld([&](const HeldSample &h) { return h.writer.guid == writer; }, !dropIncompleteSets_, true);
        }
        // Done after the held samples have been stored, so that the cache sees the writer leave
        // only once it has all of its samples.
        cache_.removeWriter(writer, now());
        publishCacheChanges();
    }
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        --matched_.currentCount;
        // The change can go down as well as up: an attach and a detach between two reads leave it
        // at 0, while totalCountChange shows 1.
        --matched_.currentCountChange;
        matched_.lastPublicationHandle = endpointHandle(writer);
        setBitsLocked(PRES_STATUS_SUBSCRIPTION_MATCHED);
    }
    if (alive) {
        notePeerLiveliness(writer, -1, 0);
    } else {
        notePeerLiveliness(writer, 0, -1);
    }
}

// ---- Remote writer queues ---------------------------------------------------------

bool LocalReader::addQueue(const PRESGuid &writer, int32_t strength) {
    std::lock_guard<std::mutex> lock(queuesMutex_);
    for (const Queue &q : queues_) {
        // A second queue for the same writer is refused, and the caller cannot tell this from
        // running out of memory.
        if (q.writer.guid == writer) return false;
    }
    try {
        queues_.push_back(Queue{WriterInfo{writer, strength}, 0});
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool LocalReader::hasQueue(const PRESGuid &writer) {
    std::lock_guard<std::mutex> lock(queuesMutex_);
    return std::any_of(queues_.begin(), queues_.end(), [&writer](const Queue &q) { return q.writer.guid == writer; });
}

int LocalReader::removeQueue(const PRESGuid &writer) {
    std::lock_guard<std::mutex> queuesLock(queuesMutex_);
    auto it =
        std::find_if(queues_.begin(), queues_.end(), [&writer](const Queue &q) { return q.writer.guid == writer; });
    if (it == queues_.end()) return ZUV_RESULT_PRECONDITION_NOT_MET;
    queues_.erase(it);
    // Where both locks are needed, queuesMutex_ comes before mutex_, here as in addToQueue, where
    // deliver takes the second. The opposite order could deadlock.
    std::lock_guard lock(mutex_);
    cache_.removeWriter(writer, now());
    publishCacheChanges();
    return ZUV_RESULT_OK;
}

void LocalReader::removeAllQueues() {
    std::lock_guard<std::mutex> queuesLock(queuesMutex_);
    std::lock_guard lock(mutex_);
    for (const Queue &q : queues_) cache_.removeWriter(q.writer.guid, now());
    queues_.clear();
    publishCacheChanges();
}

// Plays the part of a remote writer: builds a sample from application data and delivers it.
// queuesMutex_ is held throughout, which guards the queue's entry and the pool and keeps its
// samples in sequence order.
int LocalReader::addToQueue(const PRESGuid &writer, const QueuedSample &in) {
    std::lock_guard<std::mutex> queuesLock(queuesMutex_);
    auto q =
        std::find_if(queues_.begin(), queues_.end(), [&writer](const Queue &x) { return x.writer.guid == writer; });
    if (q == queues_.end()) return ZUV_RESULT_PRECONDITION_NOT_MET;
    if (in.kind == kSampleData && in.data == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    if (queuePool_ == nullptr) {
        queuePool_ = new (std::nothrow) SamplePool();
        if (queuePool_ == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    // The given key serves when there is no data, as for a disposal. With data of a keyed type it
    // is replaced by the key computed from the data.
    KeyHash key = in.key;
    uint32_t size = 0;
    if (in.data != nullptr) {
        if (type_.keyed && !type_.keyHash(type_.context, in.data, key.value)) return ZUV_RESULT_ERROR;
        size = type_.serializedSize(type_.context, in.data);
        if (size == 0) return ZUV_RESULT_ERROR;
    }
    SerializedSample *sample = queuePool_->get(size);
    if (sample == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
    // Gives back this method's own reference on each return below; the cache or the held list
    // takes another if it keeps the sample.
    SampleRef ref(sample);
    if (in.data != nullptr) {
        if (!type_.serialize(type_.context, in.data, sample->data(), sample->capacity, &size)) return ZUV_RESULT_ERROR;
        sample->size = size;
        sample->encapsulationId = type_.encapsulationId;
    }
    const ZUVNtpTime at = now();
    sample->kind = in.kind;
    sample->keyHash = key;
    sample->writerGuid = writer;
    // Numbers start at 1 for each queue. They are drawn only after serializing has worked, so data
    // that fails to serialize uses up no number.
    sample->sequenceNumber = ++q->sequenceNumber;
    // An infinite source time stands for one not given, and the reception time takes its place.
    sample->sourceTimestamp = isInfinite(in.sourceTimestamp) ? at : in.sourceTimestamp;
    sample->flag = in.flag;
    if (namesEntity(in.sourceGuid) || namesEntity(in.relatedSourceGuid) || namesEntity(in.relatedReaderGuid)) {
        SampleRelationValues v;
        v.sourceGuid = in.sourceGuid;
        v.relatedSourceGuid = in.relatedSourceGuid;
        v.relatedReaderGuid = in.relatedReaderGuid;
        SampleRelations *block = SampleRelations::make(v);
        if (block == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
        sample->holdRelations(block);
    }
    // Neither reserved nor reliable, so this does not wait for room: a full cache means kRejected
    // at once. A sample dropped, for instance by a closed reader, still returns OK.
    switch (deliver(sample, q->writer, at, false, false, kTimeZero)) {
        case Delivered::kRejected:
        case Delivered::kTimedOut: return ZUV_RESULT_OUT_OF_RESOURCES;
        default: return ZUV_RESULT_OK;
    }
}

}  // namespace zuv::pres

namespace zuv::pres {

// Moves the chosen samples to *out together with their references, which the caller must then
// release. False only when acknowledgment by the application is off. With 3, 5 and 8 of one writer
// waiting, naming 5 with upThrough gives 3 and 5, without it only 5; naming 4 gives none.
bool LocalReader::takeUnacknowledged(const PRESSampleIdentity *identity, bool upThrough,
                                     std::vector<SerializedSample *> *out) {
    if (acknowledgmentMode_ == 0) return false;
    std::lock_guard lock(mutex_);
    if (identity == nullptr) {
        out->swap(unacknowledged_);
        unacknowledged_.clear();
        return true;
    }
    const int64_t named = fromSequenceNumber(identity->sequenceNumber);
    const auto selected = [&](const SerializedSample *s) {
        const PRESSampleIdentity mine = s->identity();
        if (!(mine.writerGuid == identity->writerGuid)) return false;
        const int64_t sn = fromSequenceNumber(mine.sequenceNumber);
        return upThrough ? sn <= named : sn == named;
    };
    // Without the named sample nothing is acknowledged.
    const bool namedFound = std::any_of(unacknowledged_.begin(), unacknowledged_.end(), [&](const SerializedSample *s) {
        const PRESSampleIdentity mine = s->identity();
        return mine.writerGuid == identity->writerGuid && fromSequenceNumber(mine.sequenceNumber) == named;
    });
    if (!namedFound) return true;
    // Room is made before anything moves, so running out of memory here leaves the unacknowledged
    // list whole.
    out->reserve(unacknowledged_.size());
    for (SerializedSample *s : unacknowledged_) {
        if (selected(s)) out->push_back(s);
    }
    std::erase_if(unacknowledged_, selected);
    return true;
}

// The pointer leads into progress_, so it holds only while mutex_ is held and no writer is
// attached or detached.
LocalReader::WriterProgress *LocalReader::progressOf(const PRESGuid &writer) {
    for (WriterProgress &p : progress_) {
        if (p.guid == writer) return &p;
    }
    return nullptr;
}

bool LocalReader::historyReceived() {
    // Below transient-local durability there is no history to wait for. With no matched writers
    // the answer is true as well.
    if (durability_ < kTransientLocal) return true;
    std::lock_guard lock(mutex_);
    return std::none_of(progress_.begin(), progress_.end(), [](const WriterProgress &p) { return p.historyPending; });
}

bool LocalReader::setLastReceived(const PRESGuid &writer, int64_t sequenceNumber) {
    std::lock_guard lock(mutex_);
    WriterProgress *p = progressOf(writer);
    if (p == nullptr) return false;
    // From here on storeArrival drops this writer's samples up to and including this number. The
    // value is replaced even when the new one is lower.
    p->lastReceived = sequenceNumber;
    return true;
}

bool LocalReader::applyWriterInstanceState(const PRESGuid &writer, const KeyHash &key, SampleKind kind,
                                           int64_t sequenceNumber) {
    {
        std::lock_guard lock(mutex_);
        // Nothing to apply to an instance this reader does not have, which counts as success. The
        // lock is let go before queuesMutex_ is taken, to keep the lock order; deliver checks
        // closed_ again.
        if (closed_ || cache_.lookupInstance(key).isValid == 0) return true;
    }
    std::lock_guard<std::mutex> queuesLock(queuesMutex_);
    if (queuePool_ == nullptr) {
        queuePool_ = new (std::nothrow) SamplePool();
        if (queuePool_ == nullptr) return false;
    }
    // No payload is needed: the sample carries only its kind and key. Marked keyOnly, it also
    // passes the key material check in storeArrival.
    SerializedSample *sample = queuePool_->get(0);
    if (sample == nullptr) return false;
    SampleRef ref(sample);
    const ZUVNtpTime at = now();
    sample->kind = kind;
    sample->keyOnly = true;
    sample->keyHash = key;
    sample->writerGuid = writer;
    // The caller's number goes through the same progress check as any sample, so one at or below
    // lastReceived is dropped.
    sample->sequenceNumber = sequenceNumber;
    sample->sourceTimestamp = at;
    WriterInfo info;
    info.guid = writer;
    (void)deliver(sample, info, at, false, false, kTimeZero);
    // True whatever became of the delivery; false is kept for running out of memory.
    return true;
}

}  // namespace zuv::pres
