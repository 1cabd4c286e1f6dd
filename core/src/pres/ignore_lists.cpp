// The ignore lists of the participants of the process, and the
// participant operations that fill them.
#include "pres/ignore_lists.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <utility>

#include "pres/participant_private.h"
#include "qolvcore/osapi_thread.h"
#include "pres/ps_entities.h"

namespace zuv::pres {

namespace {

using Prefix = std::array<uint32_t, 3>;
using Guid = std::array<uint32_t, 4>;

// The object id is left out, so the GUID of a participant and those of all its entities give the
// same key.
Prefix prefixOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId}; }
Guid guidOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId, g.objectId}; }

// What one owner ignores; a single match in one of the three sets is enough to hide an endpoint. A
// topic is kept as a pair of participant prefix and name, so ignoring a name of one participant
// leaves the same name of another visible.
struct IgnoreList {
    std::set<Prefix> participants;
    std::set<Guid> endpoints;
    std::set<std::pair<Prefix, std::string>> topics;
};

// Shared by all participants of the process and keyed by the owner's prefix. The mutex guards the
// map and the sets in it. Whoever adds or removes a list must call countLists before unlocking, or
// anyList would send lookups past a list that exists.
struct Registry {
    std::mutex mutex;
    std::map<Prefix, IgnoreList> lists;
    // How many lists there are, read without the lock: where no participant
    // ignores anything, nothing is looked up.
    std::atomic<size_t> listCount{0};
    // The acquire load pairs with the release store in countLists. A lookup that reads zero just
    // before the first list is added misses that list, which is one reason the ignore operations
    // rematch afterwards.
    bool anyList() const { return listCount.load(std::memory_order_acquire) != 0; }
    // Under the lock, after the lists changed.
    void countLists() { listCount.store(lists.size(), std::memory_order_release); }
};

// Never deleted, so a thread still matching while the process exits finds a live mutex.
Registry &registry() {
    static Registry *r = new Registry();  // lives as long as the process
    return *r;
}

// Runs add on the owner's list under the lock, creating the list on first use. Ignoring the same
// thing twice succeeds and changes nothing, since the lists are sets.
template <typename Add>
bool update(const PRESGuid &owner, Add add) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    try {
        IgnoreList &list = r.lists[prefixOf(owner)];
        // Counted before add runs: if add throws, the new, empty list stays in the map and the
        // count still agrees with it.
        r.countLists();
        add(list);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Under the registry's lock: whether the owner's list hides the endpoint.
bool hides(const Registry &r, const Prefix &owner, const LocalEndpoint &endpoint) {
    auto it = r.lists.find(owner);
    if (it == r.lists.end()) return false;
    const IgnoreList &l = it->second;
    const Prefix other = prefixOf(endpoint.guid());
    return l.participants.count(other) != 0 || l.endpoints.count(guidOf(endpoint.guid())) != 0 ||
           l.topics.count({other, endpoint.descriptor().topicName}) != 0;
}

}  // namespace

// Only the prefix is stored, so the object id in the given GUID plays no part.
bool ignoreParticipant(const PRESGuid &owner, const PRESGuid &participant) {
    return update(owner, [&](IgnoreList &l) { l.participants.insert(prefixOf(participant)); });
}

bool ignoreEndpoint(const PRESGuid &owner, const PRESGuid &endpoint) {
    return update(owner, [&](IgnoreList &l) { l.endpoints.insert(guidOf(endpoint)); });
}

bool ignoreTopic(const PRESGuid &owner, const PRESGuid &topicParticipant, const std::string &topicName) {
    return update(owner, [&](IgnoreList &l) { l.topics.insert({prefixOf(topicParticipant), topicName}); });
}

void forgetIgnoreLists(const PRESGuid &owner) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.lists.erase(prefixOf(owner));
    // Once the last list is gone the count is zero again, and lookups return to the path without
    // the lock.
    r.countLists();
}

// Ignoring works both ways: the reader's participant is asked about the writer, then the writer's
// about the reader, both under one hold of the lock.
bool isPairIgnored(void *, const LocalWriter &writer, const LocalReader &reader) {
    const Prefix w = prefixOf(writer.guid());
    const Prefix r = prefixOf(reader.guid());
    if (w == r) return false;  // a participant does not ignore its own endpoints
    Registry &reg = registry();
    if (!reg.anyList()) return false;
    std::lock_guard<std::mutex> lock(reg.mutex);
    return hides(reg, r, writer) || hides(reg, w, reader);
}

// Makes the same three tests as hides, but from a bare GUID and topic name, and only for the
// owner's side: what the remote participant ignores is not asked here.
bool isRemoteIgnored(const PRESGuid &owner, const PRESGuid &endpoint, const std::string &topicName) {
    Registry &reg = registry();
    if (!reg.anyList()) return false;
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.lists.find(prefixOf(owner));
    if (it == reg.lists.end()) return false;
    const IgnoreList &l = it->second;
    const Prefix other = prefixOf(endpoint);
    return l.participants.count(other) != 0 || l.endpoints.count(guidOf(endpoint)) != 0 ||
           l.topics.count({other, topicName}) != 0;
}

}  // namespace zuv::pres

using namespace zuv::pres;

namespace {

// The GUID an instance handle names: its octets as four big-endian words.
PRESGuid guidFromOctets(const uint8_t *o) {
    // Octets 01 02 03 04 give 0x01020304 on any host. Each octet is widened before the shift,
    // because one of 0x80 or more shifted by 24 would not fit a signed int.
    auto word = [o](int i) {
        return (uint32_t{o[4 * i]} << 24) | (uint32_t{o[4 * i + 1]} << 16) | (uint32_t{o[4 * i + 2]} << 8) |
               uint32_t{o[4 * i + 3]};
    };
    return PRESGuid{word(0), word(1), word(2), word(3)};
}

// Pairs already matched are matched again under the new lists.
void rematch(PRESParticipant *participant) { EndpointDirectory::ofDomain(participant->domainId).rematchAll(); }

}  // namespace

extern "C" {

int PRESParticipant_ignoreTopicByHandle(PRESParticipant *self, int *failReason, const PRESInstanceHandle *handle,
                                        REDAWorker *) {
    if (self == nullptr || handle == nullptr || !handle->isValid) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    const PRESGuid guid = guidFromOctets(handle->keyHash);
    std::string name;
    // Refused because isPairIgnored passes over pairs within one participant, so such an entry
    // would have no effect on them.
    if (samePrefix(guid, self->guid)) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    // The list compares names, so the handle has to be turned into a name now; without one nothing
    // is stored.
    if (!enabledTopicName(self->domainId, guid, &name)) {
        setReason(failReason, ZUV_RESULT_NOT_FOUND);
        return 0;
    }
    if (!ignoreTopic(self->guid, guid, name)) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    // Must come after the update, since the filter reads the stored lists, and outside the
    // registry's lock, since the filter takes that same non-recursive mutex.
    rematch(self);
    return 1;
}

// The GUID is not looked up, so an endpoint that is not known yet can be ignored in advance.
int PRESParticipant_ignoreRemoteEndpoint(PRESParticipant *self, int *failReason, const PRESGuid *guid, REDAWorker *) {
    if (self == nullptr || guid == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    if (samePrefix(*guid, self->guid)) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    if (!ignoreEndpoint(self->guid, *guid)) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    rematch(self);
    return 1;
}

int PRESParticipant_assertLiveliness(PRESParticipant *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    ZUVNtpTime now{};
    if (self->externalClock == nullptr || !ZUVClock_getTime(self->externalClock, &now)) {
        setReason(failReason, ZUV_RESULT_ERROR);
        return 0;
    }
    std::unique_lock<std::mutex> lock(self->mutex);
    if (!self->enabled) {
        setReason(failReason, ZUV_RESULT_NOT_ENABLED);
        return 0;
    }
    // Time and count change under one hold of the lock, so PRESParticipant_getLivelinessAssertion
    // reads a pair that belongs together.
    self->livelinessAssertion = now;
    ++self->livelinessAssertions;
    // Released by hand so that the walk over the writers does not run under the participant's
    // mutex.
    lock.unlock();
    zuv::pres::assertParticipantWriters(self);
    return 1;
}

int PRESParticipant_getLivelinessAssertion(PRESParticipant *self, ZUVNtpTime *last, int64_t *count) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    if (last != nullptr) *last = self->livelinessAssertion;
    if (count != nullptr) *count = self->livelinessAssertions;
    return 1;
}

}  // extern "C"
