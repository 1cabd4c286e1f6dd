// The remote participants a participant knows, and the prefixes it ignores.
#include <algorithm>

#include "disc/participant_link.h"

namespace zuv::disc {

// Keeps the list of known remote participants and the set of ignored GUID prefixes behind one
// mutex, which each method here takes on entry. learn adds an entry or refreshes a matching one,
// and turns away prefixes that ignore has recorded. ignore records the prefix and drops its
// entries under one lock, so no learn can slip in between. snapshot returns a copy, which callers
// can walk without holding the lock.
void RemoteParticipantTable::learn(const RemoteParticipant &remote) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ignored_.count(prefixOf(remote.guid)) != 0) return;
    for (RemoteParticipant &r : remotes_) {
        // An entry with a local participant is matched by that pointer; without one, the GUID
        // prefix decides. A match updates state and changes in place, so learning twice adds no
        // duplicate.
        const bool same = remote.local != nullptr ? r.local == remote.local : prefixOf(r.guid) == prefixOf(remote.guid);
        if (same) {
            r.state = remote.state;
            r.changes = remote.changes;
            return;
        }
    }
    try {
        remotes_.push_back(remote);
    } catch (...) {
        // Without memory the remote participant stays unknown.
    }
}

void RemoteParticipantTable::forgetLocal(const PRESParticipant *local) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(remotes_, [local](const RemoteParticipant &r) { return r.local == local; });
}

void RemoteParticipantTable::forgetPrefix(const PRESGuid &guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(remotes_, [&](const RemoteParticipant &r) { return prefixOf(r.guid) == prefixOf(guid); });
}

void RemoteParticipantTable::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    remotes_.clear();
}

bool RemoteParticipantTable::ignore(const PRESGuid &guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        ignored_.insert(prefixOf(guid));
    } catch (...) {
        // The insertion comes first, so a failure leaves the remotes list as it was.
        return false;
    }
    std::erase_if(remotes_, [&](const RemoteParticipant &r) { return prefixOf(r.guid) == prefixOf(guid); });
    return true;
}

bool RemoteParticipantTable::isIgnored(const PRESGuid &guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ignored_.count(prefixOf(guid)) != 0;
}

bool RemoteParticipantTable::knowsFully(const PRESGuid &guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(remotes_.begin(), remotes_.end(), [&](const RemoteParticipant &r) {
        // State 1 is what discovery stores when endpoint discovery runs; other states do not count
        // here.
        return r.state == 1 && r.guid.hostId == guid.hostId && r.guid.appId == guid.appId &&
               r.guid.instanceId == guid.instanceId;
    });
}

std::vector<RemoteParticipant> RemoteParticipantTable::snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return remotes_;
}

size_t RemoteParticipantTable::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return remotes_.size();
}

}  // namespace zuv::disc
