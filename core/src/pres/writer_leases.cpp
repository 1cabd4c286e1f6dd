// Leases of remote writers: which renewal counts for which liveliness
// kind, and the expiry of each lease.
#include "pres/writer_leases.h"

#include <algorithm>

#include "pres/engine_common.h"
#include "pres/local_endpoint.h"

namespace zuv::pres {

namespace {

bool sameWriter(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId && a.objectId == b.objectId;
}

bool sameParticipant(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId;
}

bool byParticipant(LeaseRenewal how) {
    return how == LeaseRenewal::kParticipantAutomatic || how == LeaseRenewal::kParticipantManual;
}

}  // namespace

// An automatic writer is alive while anything of it or of its participant's
// automatic assertions comes; a manual one only by its own assertions: a
// sample, a heartbeat that says so, or (by participant) its participant's
// manual assertion.  A manual assertion of the participant also says the
// participant, and with it its automatic writers, is alive.
bool WriterLeases::renews(int32_t kind, LeaseRenewal how) {
    switch (how) {
        case LeaseRenewal::kWrote:
        case LeaseRenewal::kAssertedByWriter: return true;
        case LeaseRenewal::kHeartbeat:
        case LeaseRenewal::kParticipantAutomatic: return kind == kAutomaticLiveliness;
        case LeaseRenewal::kParticipantManual: return kind != kManualByTopicLiveliness;
    }
    return false;
}

bool WriterLeases::add(const PRESGuid &writer, int32_t livelinessKind, int64_t leaseNs) {
    if (leaseNs <= 0 || leaseNs == INT64_MAX) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        leases_.push_back(Lease{writer, livelinessKind, leaseNs, DeadlineTracker::clockNs() + leaseNs, true});
    } catch (...) {
        return false;
    }
    count_.store(leases_.size(), std::memory_order_release);
    refreshEarliest();
    return true;
}

bool WriterLeases::remove(const PRESGuid &writer) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it =
        std::find_if(leases_.begin(), leases_.end(), [&](const Lease &l) { return sameWriter(l.writer, writer); });
    if (it == leases_.end()) return true;
    const bool alive = it->alive;
    leases_.erase(it);
    count_.store(leases_.size(), std::memory_order_release);
    refreshEarliest();
    return alive;
}

void WriterLeases::renew(const PRESGuid &writer, LeaseRenewal how, std::vector<PRESGuid> *revived) {
    const bool wide = byParticipant(how);
    const int64_t now = DeadlineTracker::clockNs();
    std::lock_guard<std::mutex> lock(mutex_);
    bool earlier = false;
    for (Lease &l : leases_) {
        if (!(wide ? sameParticipant(l.writer, writer) : sameWriter(l.writer, writer)) || !renews(l.kind, how)) {
            continue;
        }
        l.expiresNs = now + l.leaseNs;
        if (!l.alive) {
            l.alive = true;
            earlier = true;
            revived->push_back(l.writer);
        }
    }
    if (earlier) refreshEarliest();
}

int64_t WriterLeases::check(int64_t nowNs, std::vector<PRESGuid> *expired) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Lease &l : leases_) {
        if (l.alive && l.expiresNs <= nowNs) {
            l.alive = false;
            expired->push_back(l.writer);
        }
    }
    refreshEarliest();
    return earliest_.load(std::memory_order_relaxed);
}

// The earliest expiry of a writer alive now: one not alive waits for a
// renewal, not for the clock.  Renewals only push expiries later, so the
// earliest seen may be early (the checker then looks once for nothing).
void WriterLeases::refreshEarliest() {
    int64_t earliest = INT64_MAX;
    for (const Lease &l : leases_) {
        if (l.alive) earliest = std::min(earliest, l.expiresNs);
    }
    earliest_.store(earliest, std::memory_order_release);
}

}  // namespace zuv::pres
