// The process-wide registry of enabled participants by domain id and domain
// tag, through which participants of one process discover each other.
//
// Lock order: the registry's lock, then a plug-in manager's, then a
// participant's.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "disc/disc_private.h"
#include "pres/participant_private.h"

namespace {

using DomainKey = std::pair<int32_t, std::string>;

struct Registry {
    std::mutex mutex;
    std::map<DomainKey, std::vector<PRESParticipant *>> domains;
};

Registry &registry() {
    static Registry *r = new Registry();  // lives for the process
    return *r;
}

DomainKey keyOf(PRESParticipant *p) { return DomainKey(p->domainId, p->domainTag); }

bool ignored(PRESParticipant *learner, const PRESGuid &guid) {
    return learner->ignoredGuids.count({guid.hostId, guid.appId, guid.instanceId}) != 0;
}

// learner records (or updates) remote; the caller holds the registry lock.
void learn(PRESParticipant *learner, PRESParticipant *remote, int32_t state) {
    std::lock_guard<std::mutex> lock(learner->mutex);
    if (ignored(learner, remote->guid)) {
        return;
    }
    for (zuv::pres::RemoteParticipant &r : learner->remotes) {
        if (r.local == remote) {
            r.state = state;
            return;
        }
    }
    zuv::pres::RemoteParticipant r;
    r.guid = remote->guid;
    r.guid.objectId = PRES_OBJECT_ID_PARTICIPANT;
    r.state = state;
    r.domainId = remote->domainId;
    r.local = remote;
    try {
        learner->remotes.push_back(r);
    } catch (...) {
        // Without memory the remote participant stays unknown.
    }
}

void forget(PRESParticipant *learner, PRESParticipant *remote) {
    std::lock_guard<std::mutex> lock(learner->mutex);
    learner->remotes.erase(std::remove_if(learner->remotes.begin(), learner->remotes.end(),
                                          [&](const zuv::pres::RemoteParticipant &r) { return r.local == remote; }),
                           learner->remotes.end());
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

}  // namespace

namespace zuv::disc {

bool announces(PRESParticipant *participant) {
    DISCPluginManager *manager = participant->discovery;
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
    DISCPluginManager *manager = participant->discovery;
    if (manager == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(manager->mutex);
    return manager->sedp != nullptr && manager->sedp->enabled.load() && !manager->sedp->shutDown.load();
}

void join(PRESParticipant *participant) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<PRESParticipant *> &members = r.domains[keyOf(participant)];
    if (std::find(members.begin(), members.end(), participant) != members.end()) {
        return;
    }
    for (PRESParticipant *other : members) {
        pair(participant, other);
    }
    members.push_back(participant);
}

void leave(PRESParticipant *participant) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.domains.find(keyOf(participant));
    if (it == r.domains.end()) {
        return;
    }
    std::vector<PRESParticipant *> &members = it->second;
    members.erase(std::remove(members.begin(), members.end(), participant), members.end());
    for (PRESParticipant *other : members) {
        forget(other, participant);
    }
    {
        std::lock_guard<std::mutex> own(participant->mutex);
        participant->remotes.clear();
    }
    if (members.empty()) {
        r.domains.erase(it);
    }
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
    auto has = [&](const PRESLocatorQosPolicy &list) {
        for (int32_t i = 0; i < list.count; ++i) {
            const PRESLocator &l = list.locator[i];
            if (l.kind == locator.kind && l.port == locator.port &&
                std::memcmp(l.address, locator.address, sizeof l.address) == 0) {
                return true;
            }
        }
        return false;
    };
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);  // keeps the remote participants alive
    std::vector<PRESParticipant *> reached;
    {
        std::lock_guard<std::mutex> own(participant->mutex);
        for (const zuv::pres::RemoteParticipant &remote : participant->remotes) {
            reached.push_back(remote.local);
        }
    }
    for (PRESParticipant *remote : reached) {
        bool match = false;
        {
            std::lock_guard<std::mutex> other(remote->mutex);
            match = has(remote->metatrafficUnicast) || has(remote->metatrafficMulticast);
        }
        if (match) {
            forget(participant, remote);
        }
    }
}

void refresh(PRESParticipant *participant) {
    if (participant == nullptr) {
        return;
    }
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.domains.find(keyOf(participant));
    if (it == r.domains.end()) {
        return;
    }
    for (PRESParticipant *other : it->second) {
        if (other != participant) {
            pair(participant, other);
        }
    }
}

}  // namespace zuv::disc
