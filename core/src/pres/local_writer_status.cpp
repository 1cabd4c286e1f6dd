// A local writer's statuses and events: its cache, protocol and reliable
// queue statuses, its liveliness lease, and the events with values its
// listener takes.
#include "pres/local_writer.h"

#include <algorithm>
#include <deque>
#include <new>
#include <utility>
#include <vector>

namespace zuv::pres {

void LocalWriter::getCacheStatus(PRESDataWriterCacheStatus *status) {
    std::lock_guard lock(mutex_);
    // A status set by setCacheStatus() stands while no sequence number has been used since.
    // Planted at 12, it is returned until the writer reaches 13, and the peaks below are not
    // updated meanwhile.
    if (plantedCacheAt_ == sequenceNumber_) {
        *status = plantedCache_;
        return;
    }
    PRESDataWriterCacheStatus s{};
    s.sampleCount = history_->sampleCount();
    history_->forEachInstance([&s](const WriterHistory::Instance *i) {
        // Each instance is counted once, and unregistered wins over disposed, as in
        // instanceStates().
        if (!i->registered) {
            ++s.unregisteredInstanceCount;
        } else if (i->disposed) {
            ++s.disposedInstanceCount;
        } else {
            ++s.aliveInstanceCount;
        }
    });
    // The peaks are raised from the counts of this moment, so they can never be below the counts
    // returned beside them.
    cacheSamplePeak_ = std::max<int64_t>(cacheSamplePeak_, s.sampleCount);
    cacheAlivePeak_ = std::max(cacheAlivePeak_, s.aliveInstanceCount);
    cacheDisposedPeak_ = std::max(cacheDisposedPeak_, s.disposedInstanceCount);
    cacheUnregisteredPeak_ = std::max(cacheUnregisteredPeak_, s.unregisteredInstanceCount);
    s.sampleCountPeak = cacheSamplePeak_;
    s.aliveInstanceCountPeak = cacheAlivePeak_;
    s.disposedInstanceCountPeak = cacheDisposedPeak_;
    s.unregisteredInstanceCountPeak = cacheUnregisteredPeak_;
    *status = s;
}

void LocalWriter::setCacheStatus(const PRESDataWriterCacheStatus &status) {
    std::lock_guard lock(mutex_);
    plantedCache_ = status;
    plantedCacheAt_ = sequenceNumber_;
}

// Counters come from protocol_, while the sequence numbers are worked out afresh on a copy, so
// protocol_ itself does not carry them.
void LocalWriter::getProtocolStatus(PRESDataWriterProtocolStatus *status, bool reset) {
    std::lock_guard lock(mutex_);
    PRESDataWriterProtocolStatus s = protocol_;
    // Sequence numbers the writer's history gives.
    const REDASequenceNumber unknown{-1, 0xffffffffu};
    s.firstAvailableSampleSequenceNumber = s.lastAvailableSampleSequenceNumber = unknown;
    s.firstUnacknowledgedSampleSequenceNumber = unknown;
    // Zero stands for no sample found, as sequence numbers start at 1. The first and last samples
    // visited give the range, so the result depends on the order in which forEachKept() walks.
    int64_t first = 0;
    int64_t last = 0;
    const int32_t queuedBefore = history_->sampleCount();
    forEachKept(now(), [&](SerializedSample *sample) {
        if (first == 0) first = sample->sequenceNumber;
        last = sample->sequenceNumber;
    });
    if (reliable_ && history_->sampleCount() != queuedBefore) queueCountChanged(queuedBefore);  // expired
    if (first != 0) {
        s.firstAvailableSampleSequenceNumber = toSequenceNumber(first);
        s.lastAvailableSampleSequenceNumber = toSequenceNumber(last);
    }
    // With 9 samples written and 7 acknowledged, the first unacknowledged one is 8. When all are
    // acknowledged the field stays unknown.
    if (acknowledgedLocked() < sequenceNumber_)
        s.firstUnacknowledgedSampleSequenceNumber = toSequenceNumber(acknowledgedLocked() + 1);
    // The virtual numbers are the same as the writer's own.
    s.firstAvailableSampleVirtualSequenceNumber = s.firstAvailableSampleSequenceNumber;
    s.lastAvailableSampleVirtualSequenceNumber = s.lastAvailableSampleSequenceNumber;
    s.firstUnacknowledgedSampleVirtualSequenceNumber = s.firstUnacknowledgedSampleSequenceNumber;
    s.firstUnelapsedKeepDurationSampleSequenceNumber = unknown;
    *status = s;
    // Only the change counters are cleared, after the caller's copy was made; the totals go on.
    if (reset) {
        protocol_.pushedSampleCountChange = 0;
        protocol_.pushedSampleBytesChange = 0;
        protocol_.filteredSampleCountChange = 0;
        protocol_.filteredSampleBytesChange = 0;
        protocol_.sentHeartbeatCountChange = 0;
        protocol_.sentHeartbeatBytesChange = 0;
        protocol_.pulledSampleCountChange = 0;
        protocol_.pulledSampleBytesChange = 0;
        protocol_.receivedAckCountChange = 0;
        protocol_.receivedAckBytesChange = 0;
        protocol_.receivedNackCountChange = 0;
        protocol_.receivedNackBytesChange = 0;
        protocol_.sentGapCountChange = 0;
        protocol_.sentGapBytesChange = 0;
        protocol_.rejectedSampleCountChange = 0;
    }
}

// The counters given here are counted on from, but sequence numbers in the status do not last:
// getProtocolStatus() replaces them.
void LocalWriter::setProtocolStatus(const PRESDataWriterProtocolStatus &status) {
    std::lock_guard lock(mutex_);
    protocol_ = status;
}

void LocalWriter::setLease(int32_t kind, const ZUVNtpTime &lease) {
    livelinessKind_ = kind;
    const bool manual = kind != 0 && !isInfinite(lease);
    // Kind 0 or an infinite lease gets the longest period there is. A manual lease is at least 1
    // ns, so a lease of zero becomes 1.
    lease_.setPeriod(manual ? std::max<int64_t>(toNanoseconds(lease), 1) : INT64_MAX);
}

// Without an active lease there is nothing to renew and the result is false; otherwise it is what
// touch() reports.
bool LocalWriter::assertLiveliness() {
    if (!lease_.active()) return false;
    const bool idle = lease_.touch(KeyHash{});
    // The exchange lets only the assertion that turns the writer from lost to alive tell the
    // readers, once for each loss. The +1 and -1 undo the -1 and +1 that runTimers() sent.
    if (!alive_.exchange(true)) {
        // Alive again: its readers count it so.
        std::vector<LocalReader *> readers;
        {
            std::lock_guard lock(mutex_);
            // The list is copied so that the readers are called without mutex_.
            readers = matched_->readers;
        }
        for (LocalReader *r : readers) r->notePeerLiveliness(guid_, +1, -1);
    }
    return idle;
}

// False means that nothing was asserted here: either the liveliness kind is another one or no
// participant callback is set.
bool LocalWriter::assertThroughParticipant() {
    if (livelinessKind_ != kManualByParticipantLiveliness || participantAssertion_.assertAll == nullptr) return false;
    participantAssertion_.assertAll(participantAssertion_.context);
    return true;
}

int64_t LocalWriter::nextTimer() const { return std::min(LocalEndpoint::nextTimer(), lease_.earliest()); }

// Handles what is due at nowNs and returns when to call again. Deadlines are checked only once
// their timer has come; otherwise that timer is passed on as it is.
int64_t LocalWriter::runTimers(int64_t nowNs, uint32_t handleKind) {
    int64_t next = LocalEndpoint::nextTimer() <= nowNs ? checkDeadlines(nowNs, handleKind) : LocalEndpoint::nextTimer();
    if (lease_.earliest() <= nowNs) {
        int32_t missed = 0;
        KeyHash self{};
        lease_.check(nowNs, &missed, &self);
        // The flag is swapped so that a loss is told and counted once, until assertLiveliness()
        // sets it again.
        if (missed > 0 && alive_.exchange(false)) {
            lease_.forget(KeyHash{});  // watched again from the next assertion
            // Readers first: whoever sees the writer's loss finds them told.
            std::vector<LocalReader *> readers;
            {
                std::lock_guard lock(mutex_);
                readers = matched_->readers;
            }
            for (LocalReader *r : readers) r->notePeerLiveliness(guid_, -1, +1);
            std::lock_guard<std::mutex> lock(statusMutex_);
            ++livelinessLost_.totalCount;
            ++livelinessLost_.totalCountChange;
            raiseLocked(PRES_STATUS_LIVELINESS_LOST);
        }
    }
    // The lease is read again here, because check() and forget() may have moved its next time.
    return std::min(next, lease_.earliest());
}

// The listener thread is told once for each pending kind, not for each event: three events of one
// kind posted before takeEvents() runs cause one call. An event that finds no memory is dropped
// without a notice.
void LocalWriter::post(WriterEvent &&event) {
    const uint32_t kind = event.kind;
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        try {
            events_.push_back(std::move(event));
        } catch (const std::bad_alloc &) {
            return;
        }
        if ((eventKindsPending_ & kind) != 0) return;  // the listener thread was told already
        eventKindsPending_ |= kind;
    }
    // Called after eventsMutex_ is released.
    tellNotifier(kind);
}

// Expects an empty out: the swap below discards what it held, while the other branch appends to
// it.
void LocalWriter::takeEvents(uint32_t mask, std::deque<WriterEvent> *out) {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    if ((eventKindsPending_ & mask) == 0) return;
    // When the mask covers all pending kinds the whole queue changes hands at once. Otherwise it
    // is split, and both parts keep their order: with kinds 2 and 4 pending and a mask of 2, the
    // events of kind 4 stay.
    if ((eventKindsPending_ & ~mask) == 0) {
        out->swap(events_);
        events_.clear();
    } else {
        std::deque<WriterEvent> kept;
        for (WriterEvent &e : events_) ((e.kind & mask) != 0 ? *out : kept).push_back(std::move(e));
        events_.swap(kept);
    }
    eventKindsPending_ &= ~mask;
}

// Expects mutex_ held and the count from before the change. Events mark crossings, not levels:
// with a limit of 10 and watermarks of 8 and 2, going from 7 to 10 raises full and high watermark,
// and from 10 to 9 nothing.
void LocalWriter::queueCountChanged(int32_t before) {
    const int32_t after = history_->sampleCount();
    queuePeak_ = std::max(queuePeak_, after);
    const int32_t full = history_->config().maxSamples;
    const int32_t high = config_.highWatermark;
    const int32_t low = config_.lowWatermark;
    int32_t crossed[PRES_RELIABLE_CACHE_EVENT_COUNT];
    int n = 0;
    if (after == 0 && before > 0) crossed[n++] = PRES_RELIABLE_CACHE_EVENT_EMPTY;
    // A negative limit means that the queue is never full.
    if (full >= 0 && after >= full && before < full) crossed[n++] = PRES_RELIABLE_CACHE_EVENT_FULL;
    if (!aboveHighWatermark_ && after >= high && before < high) {
        aboveHighWatermark_ = true;
        crossed[n++] = PRES_RELIABLE_CACHE_EVENT_HIGH_WATERMARK;
    } else if (aboveHighWatermark_ && after <= low && before > low) {
        aboveHighWatermark_ = false;
        crossed[n++] = PRES_RELIABLE_CACHE_EVENT_LOW_WATERMARK;
    }
    if (n == 0) return;
    // Taken while the callers hold mutex_, so the order is mutex_ first, then statusMutex_.
    std::lock_guard<std::mutex> lock(statusMutex_);
    for (int i = 0; i < n; ++i) {
        ++reliableQueue_.event[crossed[i]].totalCount;
        ++reliableQueue_.event[crossed[i]].totalCountChange;
        // When several were crossed at once the last one stays, such as low watermark after empty.
        reliableQueue_.lastEventKind = crossed[i];
    }
    raiseLocked(PRES_STATUS_RELIABLE_WRITER_CACHE_CHANGED);
}

// The event counts come from getReliableQueue(); the sample counts are then filled in from the
// live queue, unless a planted status still stands.
void LocalWriter::getReliableQueueStatus(PRESPublicationReliableQueueStatus *status, bool reset) {
    std::lock_guard lock(mutex_);
    getReliableQueue(status, reset);
    if (plantedQueueAt_ == sequenceNumber_) return;  // a planted status stands until the next write
    status->queueSampleCount = history_->sampleCount();
    status->queueSampleCountPeak = queuePeak_;
    status->queueCumulativeCount = queueCumulative_;
}

void LocalWriter::setReliableQueueStatus(const PRESPublicationReliableQueueStatus &status) {
    std::lock_guard lock(mutex_);
    setReliableQueue(status);
    // Ties the status to the current sequence number, so the next write ends its hold on the
    // sample counts.
    plantedQueueAt_ = sequenceNumber_;
}

}  // namespace zuv::pres
