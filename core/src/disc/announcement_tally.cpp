// The built-in discovery readers' statuses as the in-process discovery
// shows them: what a participant discovered, counted as announcements.
#include <algorithm>
#include <set>

#include "disc/disc_private.h"
#include "disc/participant_link.h"

namespace zuv::disc {

namespace {

EntityKey entityKeyOf(const PRESGuid &guid) { return {guid.hostId, guid.appId, guid.instanceId, guid.objectId}; }

}  // namespace

// Compares the new listing with seen_ and turns the difference into announcement counts; both
// callers already hold mutex_. With seen_ {A:2, B:0} and now {A:3, C:1}, A adds 1, C adds 2 and
// the vanished B adds 1, so fresh is 4.
void AnnouncementTally::catchUp(const DiscoveredEntities &now) {
    std::map<EntityKey, uint64_t> next;
    int64_t fresh = 0;
    for (const auto &[key, changes] : now) {
        auto it = seen_.find(key);
        if (it == seen_.end()) {
            fresh += 1 + int64_t(changes);  // its first announcement and its changes
        } else {
            // A count that went down adds nothing; without the test the unsigned subtraction would
            // wrap.
            if (changes > it->second) fresh += int64_t(changes - it->second);
            // Taking out each match leaves in seen_ just the entities missing from now, which the
            // sum after the loop relies on.
            seen_.erase(it);
        }
        next.emplace(key, changes);
    }
    fresh += int64_t(seen_.size());  // each entity gone told of its going
    seen_.swap(next);
    received_ += fresh;
    receivedChange_ += fresh;
    // The peak is sampled at calls only, so an entity that came and went between two calls never
    // raises it.
    peak_ = std::max<int64_t>(peak_, int64_t(seen_.size()));
}

// Catching up here also feeds the received counts, so the next protocolStatus call reports what
// this one found.
void AnnouncementTally::cacheStatus(const DiscoveredEntities &now, PRESDataReaderCacheStatus *status) {
    std::lock_guard<std::mutex> lock(mutex_);
    catchUp(now);
    *status = PRESDataReaderCacheStatus{};
    status->sampleCount = int64_t(seen_.size());
    status->sampleCountPeak = peak_;
    status->aliveInstanceCount = int64_t(seen_.size());
    status->aliveInstanceCountPeak = peak_;
}

void AnnouncementTally::protocolStatus(const DiscoveredEntities &now, PRESDataReaderProtocolStatus *status,
                                       bool clearChange) {
    std::lock_guard<std::mutex> lock(mutex_);
    catchUp(now);
    *status = PRESDataReaderProtocolStatus{};
    status->receivedSampleCount = received_;
    status->receivedSampleCountChange = receivedChange_;
    // Cleared only after the copy above; the running total stays.
    if (clearChange) receivedChange_ = 0;
}

DiscoveredEntities discoveredEntities(PRESParticipant *participant, DiscoveredKind kind) {
    DiscoveredEntities out;
    if (participant == nullptr) return out;
    ParticipantLink &link = linkOf(participant);
    std::set<std::array<uint32_t, 3>> full;  // the prefixes of the fully discovered
    for (const RemoteParticipant &r : link.remotes().snapshot()) {
        if (kind == DiscoveredKind::kParticipants) {
            // Participants are listed whatever their state; endpoints need theirs in state 1.
            out.emplace_back(entityKeyOf(r.guid), r.changes);
        } else if (r.state == 1) {
            full.insert({r.guid.hostId, r.guid.appId, r.guid.instanceId});
        }
    }
    if (kind == DiscoveredKind::kParticipants || full.empty()) return out;
    for (const ListedEndpoint &e : link.listedEndpoints(kind == DiscoveredKind::kPublications)) {
        const PRESGuid &p = e.participantGuid;
        // Endpoints of a participant that leaves state 1 drop out of the list, and the tally then
        // counts them as gone.
        if (full.count({p.hostId, p.appId, p.instanceId}) != 0)
            out.emplace_back(entityKeyOf(e.guid), e.announcedChanges);
    }
    return out;
}

}  // namespace zuv::disc
