// The statuses local writers and readers keep besides their matches, and
// the instances' deadlines.
#include "pres/local_endpoint.h"

#include <algorithm>

namespace zuv::pres {

// ---- Deadlines ------------------------------------------------------------------

void DeadlineTracker::setPeriod(int64_t periodNs) {
    std::lock_guard<std::mutex> lock(mutex_);
    periodNs_.store(periodNs, std::memory_order_relaxed);
    // INT64_MAX means no deadline. All instances are dropped, and after a later finite period each
    // is watched again only from its next touch.
    if (periodNs == INT64_MAX) {
        next_.clear();
        earliest_.store(INT64_MAX, std::memory_order_release);
        return;
    }
    // Instances start their new period now.
    const int64_t at = clockNs() + periodNs;
    // With a period of 500 set at time 1000, every known instance is next due at 1500, whatever
    // was left of its old period.
    for (auto &entry : next_) entry.second = at;
    earliest_.store(next_.empty() ? INT64_MAX : at, std::memory_order_release);
}

bool DeadlineTracker::touch(const KeyHash &key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t period = periodNs_.load(std::memory_order_relaxed);
    // Nothing is stored without a period, which also keeps the sum below from overflowing.
    if (period == INT64_MAX) return false;
    const int64_t at = clockNs() + period;
    try {
        // Adds the instance or, if it is known, moves its deadline one full period ahead.
        next_[key] = at;
    } catch (...) {
        return false;  // not watched: no miss is reported for it
    }
    // earliest_ is written only when nothing was being watched. Otherwise it may be earlier than
    // the true next deadline, which costs a check that finds nothing due and then corrects it. The
    // result tells the caller that watching has just begun.
    const bool wasIdle = earliest_.load(std::memory_order_relaxed) == INT64_MAX;
    if (wasIdle) earliest_.store(at, std::memory_order_release);
    return wasIdle;
}

void DeadlineTracker::forget(const KeyHash &key) {
    std::lock_guard<std::mutex> lock(mutex_);
    next_.erase(key);
    // While other instances remain, earliest_ is left as it is, possibly too early; the next check
    // recomputes it.
    if (next_.empty()) earliest_.store(INT64_MAX, std::memory_order_release);
}

int64_t DeadlineTracker::check(int64_t nowNs, int32_t *missed, KeyHash *last) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t period = periodNs_.load(std::memory_order_relaxed);
    int64_t earliest = INT64_MAX;
    *missed = 0;
    for (auto &entry : next_) {
        // A deadline equal to the current time already counts as missed. When several instances
        // are late, last ends up with the one visited last, not necessarily the latest; when none
        // is, it is not written.
        if (entry.second <= nowNs) {
            ++*missed;
            *last = entry.first;
            // One miss per period without a sample.
            entry.second = std::max(entry.second + period, nowNs + 1);
        }
        // Uses the deadline after any renewal. With period 100, a deadline of 1000 checked at 1050
        // counts one miss and moves to 1100; checked at 1350 it also counts one and moves to 1351,
        // so the returned time always lies after nowNs.
        earliest = std::min(earliest, entry.second);
    }
    earliest_.store(earliest, std::memory_order_release);
    return earliest;
}

// ---- Statuses -------------------------------------------------------------------

void LocalEndpoint::initializeStatuses() {
    // Nil handles show a reader of the status that no instance, peer or request has caused an
    // event yet.
    deadlineMissed_.lastInstanceHandle = nilHandle();
    liveliness_.lastHandle = nilHandle();
    serviceRequest_.lastRequestHandle = nilHandle();
    reliableQueue_.lastEventKind = PRES_RELIABLE_CACHE_EVENT_NONE;
    // Each entry carries its own index as its kind, so an entry can be identified without its
    // position.
    for (int32_t i = 0; i < PRES_RELIABLE_CACHE_EVENT_COUNT; ++i) reliableQueue_.event[i].kind = i;
}

int64_t LocalEndpoint::checkDeadlines(int64_t nowNs, uint32_t handleKind) {
    int32_t missed = 0;
    KeyHash last{};
    // The tracker takes and releases its own mutex inside this call, before statusMutex_ is
    // locked, so the two are not held together here.
    const int64_t next = deadlines_.check(nowNs, &missed, &last);
    if (missed > 0) {
        std::lock_guard<std::mutex> lock(statusMutex_);
        // Several instances missed in one check are added at once but raise the status a single
        // time, and only the last handle is kept.
        deadlineMissed_.totalCount += missed;
        deadlineMissed_.totalCountChange += missed;
        deadlineMissed_.lastInstanceHandle = handleOf(last, handleKind);
        raiseLocked(deadlineBit());
    }
    return next;
}

void LocalEndpoint::getLivelinessLost(PRESLivelinessLostStatus *status, bool reset) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    *status = livelinessLost_;
    // The copy is taken before the reset, so the caller still sees the change. With a total of 5
    // and a change of 2 it gets both; the next read gives 5 and 0. Without reset the status stays
    // raised.
    if (reset) {
        livelinessLost_.totalCountChange = 0;
        clearBitsLocked(PRES_STATUS_LIVELINESS_LOST);
    }
}

void LocalEndpoint::setLivelinessLost(const PRESLivelinessLostStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    livelinessLost_ = status;
    // The stored status is replaced whole, not added to. A change of zero raises nothing, but does
    // not clear a bit raised earlier either.
    if (status.totalCountChange != 0) raiseLocked(PRES_STATUS_LIVELINESS_LOST);
}

void LocalEndpoint::getDeadlineMissed(PRESOfferedDeadlineMissedStatus *status, bool reset) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    *status = deadlineMissed_;
    if (reset) {
        // Only the change restarts; the total and the last handle are kept.
        deadlineMissed_.totalCountChange = 0;
        clearBitsLocked(deadlineBit());
    }
}

void LocalEndpoint::setDeadlineMissed(const PRESOfferedDeadlineMissedStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    deadlineMissed_ = status;
    if (status.totalCountChange != 0) raiseLocked(deadlineBit());
}

void LocalEndpoint::getLiveliness(PRESLivelinessChangedStatus *status, bool reset) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    *status = liveliness_;
    if (reset) {
        // The two current counts stay, since they describe the peers as they are now and not what
        // happened since the last read.
        liveliness_.aliveCountChange = 0;
        liveliness_.notAliveCountChange = 0;
        clearBitsLocked(livelinessBit());
    }
}

void LocalEndpoint::setLiveliness(const PRESLivelinessChangedStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    liveliness_ = status;
    if (status.aliveCountChange != 0 || status.notAliveCountChange != 0) raiseLocked(livelinessBit());
}

void LocalEndpoint::notePeerLiveliness(const PRESGuid &peer, int aliveDelta, int notAliveDelta) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    // Deltas are signed. A peer that stops being alive is passed as -1 and 1: counts of 3 and 0
    // become 2 and 1, and the changes move by the same amounts.
    liveliness_.aliveCount += aliveDelta;
    liveliness_.aliveCountChange += aliveDelta;
    liveliness_.notAliveCount += notAliveDelta;
    liveliness_.notAliveCountChange += notAliveDelta;
    liveliness_.lastHandle = endpointHandle(peer);
    // Raised without looking at the sums, so a peer that was lost and came back between two reads
    // is still signalled though its changes cancel out.
    raiseLocked(livelinessBit());
}

void LocalEndpoint::getReliableQueue(PRESPublicationReliableQueueStatus *status, bool reset) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    *status = reliableQueue_;
    if (reset) {
        // One bit covers all event kinds, so every kind's change is reset together with it.
        for (PRESReliableCacheEventCount &e : reliableQueue_.event) e.totalCountChange = 0;
        clearBitsLocked(PRES_STATUS_RELIABLE_WRITER_CACHE_CHANGED);
    }
}

void LocalEndpoint::setReliableQueue(const PRESPublicationReliableQueueStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    reliableQueue_ = status;
    // A change in a single kind is enough to raise the status.
    if (std::any_of(std::begin(status.event), std::end(status.event),
                    [](const PRESReliableCacheEventCount &e) { return e.totalCountChange != 0; })) {
        raiseLocked(PRES_STATUS_RELIABLE_WRITER_CACHE_CHANGED);
    }
}

void LocalEndpoint::getServiceRequest(PRESServiceRequestAcceptedStatus *status, bool reset) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    *status = serviceRequest_;
    if (reset) {
        serviceRequest_.totalCountChange = 0;
        serviceRequest_.currentCountChange = 0;
        clearBitsLocked(PRES_STATUS_SERVICE_REQUEST_ACCEPTED);
    }
}

void LocalEndpoint::setServiceRequest(const PRESServiceRequestAcceptedStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    serviceRequest_ = status;
    // Either count may change alone: a drop in currentCount leaves the total as it was and must
    // still be signalled.
    if (status.totalCountChange != 0 || status.currentCountChange != 0) {
        raiseLocked(PRES_STATUS_SERVICE_REQUEST_ACCEPTED);
    }
}

void LocalEndpoint::noteServiceRequestAccepted(const PRESInstanceHandle &request, int32_t serviceId) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    // One accepted request raises total, current and both changes by one, and replaces the last
    // handle and the service id of the request before it.
    ++serviceRequest_.totalCount;
    ++serviceRequest_.totalCountChange;
    ++serviceRequest_.currentCount;
    ++serviceRequest_.currentCountChange;
    serviceRequest_.lastRequestHandle = request;
    serviceRequest_.serviceId = serviceId;
    raiseLocked(PRES_STATUS_SERVICE_REQUEST_ACCEPTED);
}

void LocalEndpoint::setIncompatibleQos(const PRESOfferedIncompatibleQosStatus &status) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    incompatible_ = status;
    // As in the other setters, a status without a change is stored silently.
    if (status.totalCountChange != 0) raiseLocked(incompatibleBit());
}

}  // namespace zuv::pres
