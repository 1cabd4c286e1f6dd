// The topics of other processes each local participant learned, and the
// announcement of local topics to other processes.
#include "pres/remote_topics.h"

#include <algorithm>
#include <mutex>

#include "disc/wire_discovery.h"
#include "pres/announced_policies.h"
#include "pres/engine_common.h"
#include "pres/participant_private.h"
#include "pres/participant_trust.h"
#include "qolvcore/pres_participant_trust.h"
#include "qolvcore/pres_trust_forwarder.h"

namespace zuv::pres {

namespace {

// One entry per pair of owner and announced guid: a remote topic learned by two local participants
// is held twice, each entry with its own change count.
struct LearnedTopic {
    PRESGuid owner{};  // the local participant that learned it
    int32_t domainId = 0;
    disc::TopicAnnouncement announced;
    uint64_t changes = 0;
};

// The mutex guards the list and the entries in it. It is not recursive, so code outside this table
// is notified only after it is released.
struct LearnedTopics {
    std::mutex mutex;
    std::vector<LearnedTopic> topics;
};

LearnedTopics &learnedTopics() {
    // Never destroyed, so a participant torn down during process exit still finds a valid table.
    static auto *t = new LearnedTopics();  // lives for the process
    return *t;
}

// The reverse of topicAnnouncementOf() for the policies; a policy added to one belongs in the
// other. Names and topic data are not part of the property, and describeRemoteTopic() copies them
// itself.
PRESTopicProperty learnedPropertyOf(const disc::TopicAnnouncement &a) {
    PRESTopicProperty p{};
    p.durability.kind = a.durability;
    p.durabilityService = durabilityServiceOf(a.durabilityService);
    p.deadline = a.deadline;
    p.latencyBudget = a.latencyBudget;
    p.liveliness.kind = a.livelinessKind;
    p.liveliness.leaseDuration = a.livelinessLease;
    p.liveliness.assertionsPerLeaseDuration = a.livelinessAssertions;
    p.reliability.kind = a.reliability;
    p.reliability.maxBlockingTime = a.maxBlockingTime;
    p.destinationOrder.kind = a.destinationOrder;
    p.destinationOrder.scope = a.destinationOrderScope;
    p.destinationOrder.sourceTimestampTolerance = a.sourceTimestampTolerance;
    p.history.kind = a.historyKind;
    p.history.depth = a.historyDepth;
    p.resourceLimits.maxSamples = a.maxSamples;
    p.resourceLimits.maxInstances = a.maxInstances;
    p.resourceLimits.maxSamplesPerInstance = a.maxSamplesPerInstance;
    p.transportPriority = a.transportPriority;
    p.lifespan = a.lifespan;
    p.ownership.kind = a.ownership;
    // The announced list can have any length, so it is cut to the property's maximum and entries
    // past that are dropped from the end.
    const size_t n = std::min(a.representations.size(), size_t(PRES_DATA_REPRESENTATION_MAX));
    p.representation.maximum = PRES_DATA_REPRESENTATION_MAX;
    p.representation.length = int32_t(n);
    std::copy_n(a.representations.begin(), n, p.representation.value);
    return p;
}

// Locks the topic's mutex from the first policy to the return, so policies and topic data come
// from one moment. The caller must not hold that mutex.
disc::TopicAnnouncement topicAnnouncementOf(const PRESTopic &t) {
    disc::TopicAnnouncement a;
    a.guid = t.head.guid;
    a.topicName = t.name;
    a.typeName = t.typeName;
    std::lock_guard<std::mutex> lock(t.mutex);
    const PRESTopicProperty &p = t.property;
    a.durability = p.durability.kind;
    a.durabilityService = announcedOf(p.durabilityService);
    a.deadline = p.deadline;
    a.latencyBudget = p.latencyBudget;
    a.livelinessKind = p.liveliness.kind;
    a.livelinessLease = p.liveliness.leaseDuration;
    a.livelinessAssertions = p.liveliness.assertionsPerLeaseDuration;
    a.reliability = p.reliability.kind;
    a.maxBlockingTime = p.reliability.maxBlockingTime;
    a.transportPriority = p.transportPriority;
    a.lifespan = p.lifespan;
    a.destinationOrder = p.destinationOrder.kind;
    a.destinationOrderScope = p.destinationOrder.scope;
    a.sourceTimestampTolerance = p.destinationOrder.sourceTimestampTolerance;
    a.historyKind = p.history.kind;
    a.historyDepth = p.history.depth;
    a.maxSamples = p.resourceLimits.maxSamples;
    a.maxInstances = p.resourceLimits.maxInstances;
    a.maxSamplesPerInstance = p.resourceLimits.maxSamplesPerInstance;
    a.ownership = p.ownership.kind;
    a.topicData = t.topicData;
    // A negative length becomes 0 and an oversized one the maximum, so the range below stays
    // valid; a length of -1 announces an empty list.
    const int32_t n = std::clamp(p.representation.length, 0, PRES_DATA_REPRESENTATION_MAX);
    a.representations.assign(p.representation.value, p.representation.value + n);
    return a;
}

// Whether a secure participant's rules protect the discovery of the topic
// (rules that cannot be read protect it).
bool discoveryProtected(PRESTopic *topic, const PRESParticipantTrust &trust) {
    if (trust.forwarder == nullptr || trust.forwarder->getTopicAttributes == nullptr) return true;
    uint8_t attributes[4] = {};  // read, write, discovery, liveliness protection
    // A return of 0 means the attributes could not be read, which counts as protected. Otherwise
    // the third entry, discovery protection, decides.
    return trust.forwarder->getTopicAttributes(topic->participant, attributes, trust.permissions, topic->name.c_str(),
                                               nullptr) == 0 ||
           attributes[2] != 0;
}

// The wire discovery a local topic is announced by, or null.  The
// participants of other processes are unauthenticated ones (no handshake
// reaches them): a secure participant's topic goes to them, as its
// endpoints do, unless its discovery is protected.
std::shared_ptr<disc::WireDiscovery> wireOfTopic(PRESTopic *topic) {
    // A participant without a trust record skips the protection check, and its topics are
    // announced freely.
    PRESParticipantTrust trust{};
    if (trustRecordOf(topic->participant, &trust) && discoveryProtected(topic, trust)) return nullptr;
    return disc::wireOf(participantGuid(topic->participant));
}

}  // namespace

// Stores or updates the entry under the lock, then reports a possible type conflict and the change
// once it is released. The change is announced even when the repeat was identical.
void learnRemoteTopic(PRESParticipant *owner, const disc::TopicAnnouncement &topic) {
    LearnedTopics &l = learnedTopics();
    bool conflictsAnew = false;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        auto it = std::find_if(l.topics.begin(), l.topics.end(), [&](const LearnedTopic &t) {
            return t.owner == owner->guid && t.announced.guid == topic.guid;
        });
        if (it == l.topics.end()) {
            l.topics.push_back(LearnedTopic{owner->guid, owner->domainId, topic, 0});
            conflictsAnew = true;
        } else {
            // Told again: counted again only when its type changed.
            conflictsAnew = it->announced.typeName != topic.typeName || it->announced.topicName != topic.topicName;
            // Comparing the encoded forms covers whatever the encoding carries in one test. If a
            // topic is told three times and only the third encodes differently, changes goes from
            // 0 to 1.
            if (encodeTopic(it->announced) != encodeTopic(topic)) {
                it->announced = topic;
                ++it->changes;
            }
        }
    }
    // Called without the lock, since conflictingRemoteTopics() and the other lookups here take it.
    // The entry is already stored, so such a lookup would count it.
    if (conflictsAnew) noteRemoteInconsistency(owner, topic.topicName, topic.typeName);
    announceTopicChange(owner->domainId, topic.guid);
}

void forgetRemoteTopic(PRESParticipant *owner, const PRESGuid &topic) {
    LearnedTopics &l = learnedTopics();
    size_t erased = 0;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        erased = std::erase_if(
            l.topics, [&](const LearnedTopic &t) { return t.owner == owner->guid && t.announced.guid == topic; });
    }
    // A topic this owner never learned causes no notification.
    if (erased > 0) announceTopicChange(owner->domainId, topic);
}

// Drops what one remote participant announced to this owner, matched by guid prefix. Entries that
// other local participants learned stay.
void forgetRemoteTopicsOf(PRESParticipant *owner, const PRESGuid &participant) {
    LearnedTopics &l = learnedTopics();
    std::vector<PRESGuid> gone;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        std::erase_if(l.topics, [&](const LearnedTopic &t) {
            const bool goes = t.owner == owner->guid && samePrefix(t.announced.guid, participant);
            // The guid is saved while the entry still exists, because the announcements follow
            // after the erase and outside the lock.
            if (goes) gone.push_back(t.announced.guid);
            return goes;
        });
    }
    for (const PRESGuid &g : gone) announceTopicChange(owner->domainId, g);
}

// Unlike the other ways of forgetting, this one announces no topic changes.
void forgetEveryRemoteTopic(PRESParticipant *owner) {
    LearnedTopics &l = learnedTopics();
    std::lock_guard<std::mutex> lock(l.mutex);
    std::erase_if(l.topics, [&](const LearnedTopic &t) { return t.owner == owner->guid; });
}

// Adds to the list without clearing it. The viewer is compared by prefix, so the guid of any
// entity of the participant selects what that participant learned.
void appendRemoteTopics(int32_t domainId, const PRESGuid &viewer, std::vector<std::pair<PRESGuid, uint64_t>> *out) {
    LearnedTopics &l = learnedTopics();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (const LearnedTopic &t : l.topics) {
        if (t.domainId == domainId && samePrefix(t.owner, viewer)) out->emplace_back(t.announced.guid, t.changes);
    }
}

// Looks through what every local participant in the domain learned and takes the earliest stored
// match. When none matches, out is left untouched.
bool describeRemoteTopic(int32_t domainId, const PRESGuid &guid, TopicDescription *out) {
    LearnedTopics &l = learnedTopics();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (const LearnedTopic &t : l.topics) {
        if (t.domainId != domainId || t.announced.guid != guid) continue;
        out->name = t.announced.topicName;
        out->typeName = t.announced.typeName;
        out->property = learnedPropertyOf(t.announced);
        out->topicData = t.announced.topicData;
        out->changes = t.changes;
        return true;
    }
    return false;
}

// Searches in the same order as describeRemoteTopic(), so both report the count of the same entry
// as long as the table does not change in between.
bool remoteTopicChanges(int32_t domainId, const PRESGuid &guid, uint64_t *changes) {
    LearnedTopics &l = learnedTopics();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (const LearnedTopic &t : l.topics) {
        if (t.domainId == domainId && t.announced.guid == guid) {
            *changes = t.changes;
            return true;
        }
    }
    return false;
}

// Counts entries, not distinct types. If the owner learned three topics of one name with types A,
// B and B, asking with A gives 2 and asking with B gives 1.
int32_t conflictingRemoteTopics(int32_t domainId, const PRESGuid &owner, const std::string &name,
                                const std::string &typeName) {
    LearnedTopics &l = learnedTopics();
    std::lock_guard<std::mutex> lock(l.mutex);
    return int32_t(std::count_if(l.topics.begin(), l.topics.end(), [&](const LearnedTopic &t) {
        return t.domainId == domainId && samePrefix(t.owner, owner) && t.announced.topicName == name &&
               t.announced.typeName != typeName;
    }));
}

void announceTopicOnWire(PRESTopic *topic) {
    std::shared_ptr<disc::WireDiscovery> wire = wireOfTopic(topic);
    if (wire != nullptr) wire->announceTopic(topicAnnouncementOf(*topic));
}

// Applies the same test as announcing, so a topic kept off the wire for protected discovery sends
// no withdrawal either.
void withdrawTopicOnWire(PRESTopic *topic) {
    std::shared_ptr<disc::WireDiscovery> wire = wireOfTopic(topic);
    if (wire != nullptr) wire->withdrawTopic(topic->head.guid);
}

}  // namespace zuv::pres
