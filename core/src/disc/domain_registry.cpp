// The process-wide registry of enabled participants by domain id and domain
// tag, through which participants of one process discover each other.
//
// Lock order: the registry's lock, then a plug-in manager's, then a
// participant's.
//
// The discovery plug-ins of a participant hear of the others as they join
// and leave, and as two participants come to know each other, or stop to,
// when the built-in discovery plug-ins of one of them change.  They are
// called without the registry's lock (they may call back into discovery),
// so the participant they belong to is held meanwhile: its own leave
// waits until they return.
#include <algorithm>
#include <condition_variable>
#include <map>
#include <string>
#include <utility>

#include "disc/disc_private.h"
#include "disc/participant_link.h"
#include "disc/wire_discovery.h"

namespace {

using DomainKey = std::pair<int32_t, std::string>;

struct Registry {
    std::mutex mutex;
    std::map<DomainKey, std::vector<PRESParticipant *>> domains;
    // The members whose plug-ins are being told of another now.
    std::map<PRESParticipant *, int> held;
    std::condition_variable released;
};

Registry &registry() {
    static Registry *r = new Registry();  // lives for the process
    return *r;
}

DomainKey domainKeyOf(PRESParticipant *p) {
    zuv::disc::ParticipantLink &link = zuv::disc::linkOf(p);
    return DomainKey(link.domainId(), link.domainTag());
}

// learner records (or updates) remote; the caller holds the registry lock.
void learn(PRESParticipant *learner, PRESParticipant *remote, int32_t state) {
    zuv::disc::ParticipantLink &other = zuv::disc::linkOf(remote);
    zuv::disc::RemoteParticipant r;
    r.guid = other.guid();
    r.guid.objectId = PRES_OBJECT_ID_PARTICIPANT;
    r.state = state;
    r.domainId = other.domainId();
    r.local = remote;
    zuv::disc::linkOf(learner).remotes().learn(r);
}

void forget(PRESParticipant *learner, PRESParticipant *remote) {
    zuv::disc::linkOf(learner).remotes().forgetLocal(remote);
}

// Both directions between a and b, as their discovery plug-ins allow.
void pair(PRESParticipant *a, PRESParticipant *b) {
    const bool aAnnounces = zuv::disc::announces(a);
    const bool bAnnounces = zuv::disc::announces(b);
    if (!aAnnounces || !bAnnounces) {
        forget(a, b);
        forget(b, a);
        return;
    }
    const int32_t state = zuv::disc::discoversEndpoints(a) && zuv::disc::discoversEndpoints(b) ? 1 : 0;
    learn(a, b, state);
    learn(b, a, state);
}

bool knows(PRESParticipant *learner, PRESParticipant *remote) {
    for (const zuv::disc::RemoteParticipant &r : zuv::disc::linkOf(learner).remotes().snapshot()) {
        if (r.local == remote) return true;
    }
    return false;
}

// Under the registry's lock: the members that know the participant and
// have plug-ins to tell, each held until released.
std::vector<PRESParticipant *> holdListeners(Registry &r, const std::vector<PRESParticipant *> &members,
                                             PRESParticipant *participant) {
    std::vector<PRESParticipant *> held;
    for (PRESParticipant *other : members) {
        if (other == participant || !zuv::disc::hasDiscoveryPlugins(other) || !knows(other, participant)) continue;
        held.push_back(other);
        ++r.held[other];
    }
    return held;
}

void release(Registry &r, const std::vector<PRESParticipant *> &held) {
    if (held.empty()) return;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (PRESParticipant *p : held) {
            if (--r.held[p] == 0) r.held.erase(p);
        }
    }
    r.released.notify_all();
}

// A participant that came to know another, or stopped knowing it, when
// their pairing was evaluated again; the learner is held until its
// plug-ins heard of it.
struct PairingChange {
    PRESParticipant *learner = nullptr;
    PRESParticipant *remote = nullptr;  // never read once the registry's lock is released
    PRESGuid remoteGuid{};
    bool appeared = false;
};

// Under the registry's lock.
void noteChange(Registry &r, PRESParticipant *learner, PRESParticipant *remote, bool knewBefore,
                std::vector<PairingChange> *changes) {
    const bool knowsNow = knows(learner, remote);
    if (knowsNow == knewBefore || !zuv::disc::hasDiscoveryPlugins(learner)) return;
    PairingChange change;
    change.learner = learner;
    change.remote = remote;
    change.remoteGuid = zuv::disc::linkOf(remote).guid();
    change.remoteGuid.objectId = PRES_OBJECT_ID_PARTICIPANT;
    change.appeared = knowsNow;
    changes->push_back(change);
    ++r.held[learner];
}

// Without the registry's lock: each learner's plug-ins hear of the change,
// then it is released.
void reportChanges(Registry &r, const std::vector<PairingChange> &changes) {
    std::vector<PRESParticipant *> held;
    for (const PairingChange &c : changes) {
        if (c.appeared) {
            zuv::disc::reportRemoteParticipantEnabled(c.learner, c.remoteGuid, c.remote);
        } else {
            zuv::disc::reportRemoteParticipantGone(c.learner, c.remoteGuid, zuv::disc::RemoteParticipantEnd::kLeft);
        }
        held.push_back(c.learner);
    }
    release(r, held);
}

bool isMember(PRESParticipant *participant) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.domains.find(domainKeyOf(participant));
    return it != r.domains.end() && std::find(it->second.begin(), it->second.end(), participant) != it->second.end();
}

// The participant's plug-ins hear that it is enabled, then of the
// participants of this process it discovered on joining.
void reportJoined(PRESParticipant *participant) {
    if (!zuv::disc::hasDiscoveryPlugins(participant)) return;
    zuv::disc::reportLocalParticipantEnabled(participant);
    for (const zuv::disc::RemoteParticipant &remote : zuv::disc::linkOf(participant).remotes().snapshot()) {
        if (remote.local != nullptr) zuv::disc::reportRemoteParticipantEnabled(participant, remote.guid, remote.local);
    }
}

}  // namespace

namespace zuv::disc {

bool announces(PRESParticipant *participant) {
    DISCPluginManager *manager = linkOf(participant).discovery();
    if (manager == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(manager->mutex);
    if (manager->shutDown) {
        return false;
    }
    const DISCSimpleParticipantDiscoveryBasePlugin *base =
        manager->spdp != nullptr ? manager->spdp->base : (manager->spdp2 != nullptr ? manager->spdp2->base : nullptr);
    return base != nullptr && !base->shutDown;
}

bool discoversEndpoints(PRESParticipant *participant) {
    DISCPluginManager *manager = linkOf(participant).discovery();
    if (manager == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(manager->mutex);
    return manager->sedp != nullptr && manager->sedp->enabled.load() && !manager->sedp->shutDown.load();
}

void join(PRESParticipant *participant) {
    Registry &r = registry();
    std::vector<PRESParticipant *> listeners;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        std::vector<PRESParticipant *> &members = r.domains[domainKeyOf(participant)];
        if (std::find(members.begin(), members.end(), participant) != members.end()) {
            return;
        }
        for (PRESParticipant *other : members) {
            pair(participant, other);
        }
        members.push_back(participant);
        listeners = holdListeners(r, members, participant);
    }
    reportJoined(participant);
    PRESGuid guid = linkOf(participant).guid();
    guid.objectId = PRES_OBJECT_ID_PARTICIPANT;
    for (PRESParticipant *other : listeners) reportRemoteParticipantEnabled(other, guid, participant);
    release(r, listeners);
    // Other processes learn of it through its transports.
    startWire(participant);
}

bool isInProcess(const PRESGuid &guid) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto &[key, members] : r.domains) {
        for (PRESParticipant *p : members) {
            const PRESGuid g = linkOf(p).guid();
            if (g.hostId == guid.hostId && g.appId == guid.appId && g.instanceId == guid.instanceId) return true;
        }
    }
    return false;
}

bool visitInProcess(const PRESGuid &guid, const std::function<void(PRESParticipant *)> &visit) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto &[key, members] : r.domains) {
        for (PRESParticipant *p : members) {
            const PRESGuid g = linkOf(p).guid();
            if (g.hostId == guid.hostId && g.appId == guid.appId && g.instanceId == guid.instanceId) {
                visit(p);
                return true;
            }
        }
    }
    return false;
}

void leave(PRESParticipant *participant) {
    if (isMember(participant)) reportLocalParticipantDeleted(participant);
    stopWire(participant);
    Registry &r = registry();
    PRESGuid guid = linkOf(participant).guid();
    guid.objectId = PRES_OBJECT_ID_PARTICIPANT;
    std::vector<PRESParticipant *> listeners;
    {
        std::unique_lock<std::mutex> lock(r.mutex);
        // Its plug-ins may still be hearing of another participant.
        r.released.wait(lock, [&] { return r.held.count(participant) == 0; });
        auto it = r.domains.find(domainKeyOf(participant));
        if (it == r.domains.end()) {
            return;
        }
        std::vector<PRESParticipant *> &members = it->second;
        members.erase(std::remove(members.begin(), members.end(), participant), members.end());
        listeners = holdListeners(r, members, participant);
        for (PRESParticipant *other : members) {
            forget(other, participant);
        }
        linkOf(participant).remotes().clear();
        if (members.empty()) {
            r.domains.erase(it);
        }
    }
    for (PRESParticipant *other : listeners) {
        reportRemoteParticipantGone(other, guid, RemoteParticipantEnd::kLeft);
    }
    release(r, listeners);
}

PRESParticipant *participantOf(DISCPluginManager *manager) {
    if (manager == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(manager->mutex);
    return manager->participant;
}

void detachParticipant(DISCPluginManager *manager) {
    std::lock_guard<std::mutex> lock(manager->mutex);
    manager->participant = nullptr;
}

void forgetReachedThrough(PRESParticipant *participant, const PRESLocator &locator) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);  // keeps the remote participants alive
    for (const RemoteParticipant &remote : linkOf(participant).remotes().snapshot()) {
        if (remote.local != nullptr && linkOf(remote.local).hasMetatrafficLocator(locator)) {
            forget(participant, remote.local);
        }
    }
}

void refresh(PRESParticipant *participant) {
    if (participant == nullptr) {
        return;
    }
    Registry &r = registry();
    std::vector<PairingChange> changes;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.domains.find(domainKeyOf(participant));
        if (it == r.domains.end()) {
            return;
        }
        for (PRESParticipant *other : it->second) {
            if (other == participant) {
                continue;
            }
            const bool knewOther = knows(participant, other);
            const bool otherKnew = knows(other, participant);
            pair(participant, other);
            noteChange(r, participant, other, knewOther, &changes);
            noteChange(r, other, participant, otherKnew, &changes);
        }
    }
    reportChanges(r, changes);
}

}  // namespace zuv::disc
