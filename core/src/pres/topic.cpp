// Core topics: creation and lookup in their participant, the wait of
// find_topic, properties, listener, the inconsistent-topic status kept
// across the participants of a domain, and the enabled topics of a domain
// as the built-in topic readers describe them.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <new>

#include "pres/listener_engine.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "pres/remote_topics.h"
#include "qolvcore/pres_builtin_channel.h"
#include "qolvcore/pres_listener.h"
#include "qolvcore/pres_monitoring.h"
#include "qolvcore/pres_status.h"

namespace zuv::pres {

namespace {

// The enabled topics of each domain in the process.
struct DomainTopics {
    // Taken before a topic's own mutex wherever both are held, as in joinDomain and describeTopic.
    // Code that already holds a topic's mutex must not come here, or two threads could each wait
    // for the other's lock.
    std::mutex mutex;
    // Bare pointers, not owned: joinDomain adds a topic and leaveDomain takes it out before
    // destroyTopic deletes it, so a topic found here stays alive while the mutex is held.
    std::map<int32_t, std::vector<PRESTopic *>> byDomain;
};

// The first caller makes it, under the language's own guard for local statics. It is never
// deleted, so a thread still running while the process exits does not meet a destroyed map.
DomainTopics &domainTopics() {
    static DomainTopics *d = new DomainTopics();  // lives as long as the process
    return *d;
}

// A call of the topic's own table, or (participant set) of the
// participant's, whose address is then the listener argument.
struct ListenerCall {
    PRESTopic *topic;
    // Exactly one of listener and participant is set; callListeners goes by which one is not null.
    const PRESTopicListener *listener;
    const PRESParticipantListener *participant;
    // A copy taken under the topic's mutex: the callback runs after the lock is gone and still
    // sees the counts as they were when the call was collected.
    PRESInconsistentTopicStatus status;
};

// Under the topic's mutex: the call its listener (else its participant's)
// takes, if any.
void addListenerCall(PRESTopic *t, std::vector<ListenerCall> *calls) {
    // The topic's mask alone decides whether the participant is asked. A topic listener that takes
    // the status but has no callback for it ends the search here, so the participant's listener
    // stays silent too.
    if (t->listener != nullptr && (t->mask & PRES_STATUS_INCONSISTENT_TOPIC) != 0) {
        if (t->listener->onInconsistentTopic != nullptr) calls->push_back({t, t->listener, nullptr, t->inconsistent});
        return;
    }
    PRESParticipant *p = t->participant;
    // The participant's mutex is taken inside the topic's here; taking them the other way round
    // elsewhere could deadlock.
    std::lock_guard<std::mutex> lock(p->mutex);
    if (p->listener != nullptr && (p->listenerMask & PRES_STATUS_INCONSISTENT_TOPIC) != 0) {
        const auto *table = static_cast<const PRESParticipantListener *>(p->listener);
        if (table->onInconsistentTopic != nullptr) calls->push_back({t, nullptr, table, t->inconsistent});
    }
}

// Under the topic's mutex: one more inconsistent topic found.
void noteInconsistent(PRESTopic *t, std::vector<ListenerCall> *calls) {
    // totalCount runs on, while totalCountChange counts since the last read with reset. The bit in
    // changes likewise stays set until PRESTopic_getInconsistentTopicStatus is called with reset.
    ++t->inconsistent.totalCount;
    ++t->inconsistent.totalCountChange;
    t->changes |= PRES_STATUS_INCONSISTENT_TOPIC;
    if (t->head.entity.statusCondition != nullptr) {
        (void)PRESStatusCondition_setStatusChanges(t->head.entity.statusCondition, t->changes, nullptr);
    }
    // Comes after the counting, so that the status copied into the call includes this conflict.
    addListenerCall(t, calls);
}

// Runs user code, so it is called with no domain or topic lock held: a callback may well call
// PRESTopic_getInconsistentTopicStatus, which locks the topic's mutex, and a std::mutex must not
// be locked twice by one thread.
void callListeners(const std::vector<ListenerCall> &calls, REDAWorker *worker) {
    for (const ListenerCall &c : calls) {
        if (c.listener != nullptr) {
            c.listener->onInconsistentTopic(c.listener->listenerData, c.topic, &c.status, worker);
        } else {
            // The participant's callback gets the address of its own table where the topic's gets
            // listenerData; the cast only takes off the const that ListenerCall put on.
            c.participant->onInconsistentTopic(const_cast<PRESParticipantListener *>(c.participant), c.topic, &c.status,
                                               worker);
        }
    }
}

// Process monitoring gets a copy of each changed status, once the locks
// are given back.
void reportInconsistent(const std::vector<std::pair<PRESTopic *, PRESInconsistentTopicStatus>> &changed) {
    // Read once for the whole batch; with no hook installed the collected statuses are simply
    // dropped.
    const PRESMonitoringPushEventMetricFunction hook = PRESMonitoring_getPushEventMetricFunction();
    if (hook == nullptr) return;
    for (const auto &[topic, status] : changed) hook(&status, topic, PRES_MONITORING_CLASS_TOPIC, 3);
}

// Counts the new topic's conflicts, then adds it to its domain. Say "A" of type X joins a domain
// whose local topics are "A" of type Y and "A" of type Z, with no remote conflict: the new topic
// ends with a count of 2, the others with one more each, and up to four listener calls are
// collected.
void joinDomain(PRESTopic *topic, REDAWorker *worker) {
    DomainTopics &d = domainTopics();
    std::vector<ListenerCall> calls;
    std::vector<std::pair<PRESTopic *, PRESInconsistentTopicStatus>> changed;
    // Each topic of another process its participant learned under another
    // type counts once (that process counts its own).
    const int32_t remoteConflicts = conflictingRemoteTopics(
        participantDomain(topic->participant), participantGuid(topic->participant), topic->name, topic->typeName);
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        if (remoteConflicts > 0) {
            std::lock_guard<std::mutex> topicLock(topic->mutex);
            // Each remote conflict makes its own listener call, but monitoring gets one entry with
            // the final count: three conflicts on a new topic give calls with totals 1, 2 and 3,
            // and one entry with 3.
            for (int32_t i = 0; i < remoteConflicts; ++i) noteInconsistent(topic, &calls);
            changed.emplace_back(topic, topic->inconsistent);
        }
        std::vector<PRESTopic *> &topics = d.byDomain[participantDomain(topic->participant)];
        for (PRESTopic *other : topics) {
            // Only the same name under a different type is a conflict; several participants may
            // hold the same name with the same type.
            if (other->name != topic->name || other->typeName == topic->typeName) continue;
            // Both counts change together. scoped_lock takes the two mutexes without risk of
            // deadlock whatever their order. The topic is not in the list yet, so other is never
            // the topic itself, whose mutex would then be locked twice.
            std::scoped_lock both(topic->mutex, other->mutex);
            noteInconsistent(topic, &calls);
            noteInconsistent(other, &calls);
            changed.emplace_back(topic, topic->inconsistent);
            changed.emplace_back(other, other->inconsistent);
        }
        // Added under the same lock as the search: of two conflicting topics enabled at once, the
        // later one finds the earlier one, and the pair is counted once.
        topics.push_back(topic);
    }
    // Only now, with the domain's lock and the topics' given back, may user code and the
    // monitoring hook run.
    callListeners(calls, worker);
    reportInconsistent(changed);
}

// Does nothing for a topic that was never enabled, so destroyTopic can call it in any state. An
// emptied list stays under its domain for the next topic.
void leaveDomain(PRESTopic *topic) {
    DomainTopics &d = domainTopics();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.byDomain.find(participantDomain(topic->participant));
    if (it == d.byDomain.end()) return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), topic), it->second.end());
}

// Keeps the property's variable-length members in the topic.
void storeProperty(PRESTopic *t, const PRESTopicProperty &p) {
    // The plain copy still points to the caller's topic data and file names. The lines below move
    // these into the topic's own storage and set the pointers anew, so the caller may free its
    // memory afterwards.
    t->property = p;
    const PRESSequenceOctet &data = p.topicData;
    if (data.pointer != nullptr && data.length > 0) {
        t->topicData.assign(data.pointer, data.pointer + data.length);
    } else {
        t->topicData.clear();
    }
    const PRESPersistentStorageSettings &s = p.durability.storageSettings;
    t->storageFileName = s.fileName != nullptr ? s.fileName : "";
    t->storageTraceFileName = s.traceFileName != nullptr ? s.traceFileName : "";
    // Set after the strings are assigned, since an assignment may move their characters. A null
    // name stays null here although its string is empty, which keeps "no name" apart from an empty
    // one.
    t->property.durability.storageSettings.fileName = s.fileName != nullptr ? t->storageFileName.data() : nullptr;
    t->property.durability.storageSettings.traceFileName =
        s.traceFileName != nullptr ? t->storageTraceFileName.data() : nullptr;
    // The octets live in topicData alone; PRESTopic_getProperty copies them from there into the
    // caller's buffer.
    t->property.topicData = PRESSequenceOctet{};
}

bool ntpEqual(const ZUVNtpTime &a, const ZUVNtpTime &b) { return a.sec == b.sec && a.frac == b.frac; }

// The property as the built-in topic readers describe it: without the
// storage settings' strings and the topic data (kept apart).
PRESTopicProperty describedProperty(const PRESTopicProperty &p) {
    // With the pointers cleared, describedChange compares values and not addresses, and a
    // description that describeTopic hands out points to nothing the topic may free.
    PRESTopicProperty out = p;
    out.durability.storageSettings.fileName = nullptr;
    out.durability.storageSettings.traceFileName = nullptr;
    out.topicData = PRESSequenceOctet{};
    return out;
}

// Whether the new property changes what the built-in topic readers show.
bool describedChange(const PRESTopic &t, const PRESTopicProperty &p) {
    const PRESTopicProperty before = describedProperty(t.property);
    const PRESTopicProperty after = describedProperty(p);
    // A null pointer counts as no data whatever length it comes with, the same reading
    // storeProperty has.
    const size_t length = p.topicData.pointer != nullptr ? p.topicData.length : 0;
    // The lengths are compared first, so memcmp never reads past the shorter data, and an empty
    // one skips it because its pointer may be null.
    const bool sameData = length == t.topicData.size() &&
                          (length == 0 || std::memcmp(p.topicData.pointer, t.topicData.data(), length) == 0);
    return !sameData || std::memcmp(&before, &after, sizeof before) != 0;
}

// Whether the built-in topic readers list the topic: one of the
// application's (vendor-specific ones too), not one the participant's
// built-in entities or the service-request channel made for themselves
// (those have kinds of their own).
bool isListed(const PRESTopic &t) {
    // The low octet of the object id is the entity's kind. The mask 0xbf below drops bit 0x40 from
    // it, so the topic kind passes with or without that bit, while a kind that differs in another
    // bit, such as 0x80, does not.
    const uint32_t kind = t.head.guid.objectId & 0xffu;
    return (kind & 0xbfu) == PRES_ENTITY_KIND_TOPIC && !PRESBuiltinChannel_isServiceRequestTopic(t.name.c_str());
}

// Under the domain's lock: the enabled topic of the GUID, or null.
PRESTopic *listedTopicOf(DomainTopics &d, int32_t domainId, const PRESGuid &guid) {
    auto it = d.byDomain.find(domainId);
    if (it == d.byDomain.end()) return nullptr;
    for (PRESTopic *t : it->second) {
        // The search ends at the GUID whether the topic is listed or not. An unlisted one gives
        // null, and the callers then ask the remote topics.
        if (t->head.guid == guid) return isListed(*t) ? t : nullptr;
    }
    return nullptr;
}

// What an enabled topic may not change.
bool immutableChanged(const PRESTopicProperty &a, const PRESTopicProperty &b) {
    auto same = [](const auto &x, const auto &y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    // What is not compared here may change on an enabled topic, the topic data and the storage
    // settings among it.
    return a.durability.kind != b.durability.kind ||
           a.durability.directCommunication != b.durability.directCommunication ||
           !same(a.durabilityService.history, b.durabilityService.history) ||
           !same(a.durabilityService.resourceLimits, b.durabilityService.resourceLimits) ||
           !ntpEqual(a.durabilityService.serviceCleanupDelay, b.durabilityService.serviceCleanupDelay) ||
           a.liveliness.kind != b.liveliness.kind ||
           !ntpEqual(a.liveliness.leaseDuration, b.liveliness.leaseDuration) ||
           a.reliability.kind != b.reliability.kind || a.destinationOrder.kind != b.destinationOrder.kind ||
           !same(a.history, b.history) || !same(a.resourceLimits, b.resourceLimits) ||
           a.ownership.kind != b.ownership.kind;
}

}  // namespace

int enableTopic(PRESTopic *topic, REDAWorker *worker) {
    {
        std::lock_guard<std::mutex> lock(topic->mutex);
        // Enabling again succeeds and does nothing more, so a topic joins its domain once and its
        // conflicts are not counted twice.
        if (topic->head.state == PRES_ENTITY_STATE_ENABLED) return ZUV_RESULT_OK;
        if (topic->head.state != PRES_ENTITY_STATE_CREATED) return ZUV_RESULT_PRECONDITION_NOT_MET;
        if (!PRESParticipant_isEnabled(topic->participant)) return ZUV_RESULT_PRECONDITION_NOT_MET;
        // Set under the mutex and before joining, so that of two threads enabling the topic only
        // one goes on. The mutex is then given back, because joinDomain takes the domain's lock
        // first and the topic's after it.
        topic->head.state = PRES_ENTITY_STATE_ENABLED;
    }
    joinDomain(topic, worker);
    // Comes after joining, so that whoever looks the GUID up in answer finds the topic.
    announceTopicChange(participantDomain(topic->participant), topic->head.guid);
    if (isListed(*topic)) announceTopicOnWire(topic);
    return ZUV_RESULT_OK;
}

// Covers a remote topic learned after the local one was enabled; joinDomain counts those already
// known by then.
void noteRemoteInconsistency(PRESParticipant *owner, const std::string &name, const std::string &typeName) {
    DomainTopics &d = domainTopics();
    std::vector<ListenerCall> calls;
    std::vector<std::pair<PRESTopic *, PRESInconsistentTopicStatus>> changed;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        auto it = d.byDomain.find(owner->domainId);
        if (it == d.byDomain.end()) return;
        for (PRESTopic *t : it->second) {
            // Only the owner's topics count here, just as joinDomain asks only for what the
            // topic's own participant has learned.
            if (t->participant != owner || t->name != name || t->typeName == typeName) continue;
            std::lock_guard<std::mutex> topicLock(t->mutex);
            // The collected calls only tell which topics have a listener to call. Their status
            // copies go unused: callInconsistentTopicListener picks the listener and the status
            // again when it runs.
            noteInconsistent(t, &calls);
            changed.emplace_back(t, t->inconsistent);
        }
        // Discovery's thread may not call user code: the participant's
        // listener thread does, the topic kept alive by the domain's lock
        // until it is queued (a topic going forgets its queued call).
        for (const ListenerCall &c : calls) (void)queueTopicListener(c.topic);
    }
    reportInconsistent(changed);
}

// The listener and status are taken as they are now, not as they were when queued. A listener set
// in between is the one called, and conflicts counted in between are in the status it gets.
void callInconsistentTopicListener(PRESTopic *topic, REDAWorker *worker) {
    std::vector<ListenerCall> calls;
    {
        std::lock_guard<std::mutex> lock(topic->mutex);
        if (topic->head.state != PRES_ENTITY_STATE_ENABLED) return;
        addListenerCall(topic, &calls);
    }
    callListeners(calls, worker);
}

// The name of a topic another process announced, if one was learned.
static bool learnedTopicName(int32_t domainId, const PRESGuid &guid, std::string *name) {
    TopicDescription d;
    if (!describeRemoteTopic(domainId, guid, &d)) return false;
    *name = d.name;
    return true;
}

// Unlike describeTopic this does not ask isListed, so the name of an enabled built-in topic of
// this process is found as well.
bool enabledTopicName(int32_t domainId, const PRESGuid &guid, std::string *name) {
    if (learnedTopicName(domainId, guid, name)) return true;
    DomainTopics &d = domainTopics();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.byDomain.find(domainId);
    if (it == d.byDomain.end()) return false;
    for (const PRESTopic *t : it->second) {
        if (t->head.guid == guid) {
            *name = t->name;
            return true;
        }
    }
    return false;
}

std::vector<std::pair<PRESGuid, uint64_t>> listedTopics(int32_t domainId, const PRESGuid &participant) {
    DomainTopics &d = domainTopics();
    std::vector<std::pair<PRESGuid, uint64_t>> out;
    appendRemoteTopics(domainId, participant, &out);
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.byDomain.find(domainId);
    if (it == d.byDomain.end()) return out;
    for (const PRESTopic *t : it->second) {
        const PRESGuid &g = t->head.guid;
        // Compares the participant's part of the GUID and leaves the object id out: the asking
        // participant's own topics are skipped.
        if (g.hostId == participant.hostId && g.appId == participant.appId && g.instanceId == participant.instanceId) {
            continue;
        }
        if (!isListed(*t)) continue;
        std::lock_guard<std::mutex> topicLock(t->mutex);
        // The counter goes with the GUID so that a reader can tell a topic changed since its last
        // look; listedTopicChanges gives the same number for a single topic.
        out.emplace_back(g, t->announcedChanges);
    }
    return out;
}

bool describeTopic(int32_t domainId, const PRESGuid &guid, TopicDescription *out) {
    DomainTopics &d = domainTopics();
    std::lock_guard<std::mutex> lock(d.mutex);
    const PRESTopic *t = listedTopicOf(d, domainId, guid);
    if (t == nullptr) return describeRemoteTopic(domainId, guid, out);
    // The property, its data and the counter are copied under one lock, so the description never
    // mixes two settings of the property.
    std::lock_guard<std::mutex> topicLock(t->mutex);
    out->name = t->name;
    out->typeName = t->typeName;
    out->property = describedProperty(t->property);
    out->topicData = t->topicData;
    out->changes = t->announcedChanges;
    return true;
}

// Tells whether a topic changed without copying its description.
bool listedTopicChanges(int32_t domainId, const PRESGuid &guid, uint64_t *changes) {
    DomainTopics &d = domainTopics();
    std::lock_guard<std::mutex> lock(d.mutex);
    const PRESTopic *t = listedTopicOf(d, domainId, guid);
    if (t == nullptr) return remoteTopicChanges(domainId, guid, changes);
    std::lock_guard<std::mutex> topicLock(t->mutex);
    *changes = t->announcedChanges;
    return true;
}

void useTopic(PRESTopic *topic, int delta) {
    std::lock_guard<std::mutex> lock(topic->mutex);
    // While this is above zero PRESParticipant_destroyTopic refuses the topic; destroyTopic itself
    // does not look at it.
    topic->endpoints += delta;
}

void destroyTopic(PRESTopic *topic, REDAWorker *worker) {
    PRESParticipant *participant = topic->participant;
    PsEntities *e = entitiesOf(participant);
    {
        std::lock_guard<std::mutex> lock(e->mutex);
        // Once erased, the topic is no longer found by name, and its name is free for a new one.
        // The type's user count falls here as PRESParticipant_createTopic raised it.
        auto it = std::find(e->topics.begin(), e->topics.end(), topic);
        if (it == e->topics.end()) return;  // already gone
        e->topics.erase(it);
        --topic->type->users;
    }
    (void)PRESParticipant_removeEntity(participant, topic->head.guid.objectId);
    // Before forgetTopic, not after: noteRemoteInconsistency queues a listener call only for a
    // topic it finds in the domain, so after leaving none can be queued anew and the one forgotten
    // was the last.
    leaveDomain(topic);
    forgetTopic(topic);
    bool listed = false;
    {
        std::lock_guard<std::mutex> lock(topic->mutex);
        // Remembered before the state is overwritten: only a topic that was enabled has been
        // announced, so only that one is withdrawn below.
        listed = topic->head.state == PRES_ENTITY_STATE_ENABLED;
        topic->head.state = PRES_ENTITY_STATE_DESTROYED;
    }
    if (listed) announceTopicChange(participantDomain(participant), topic->head.guid);
    if (listed && isListed(*topic)) withdrawTopicOnWire(topic);
    // The hook gets the user object while it still exists; deleting the topic frees it.
    callFinalizeHook(participantFinalizeHook(participant, 0), topic->userObject.get(), worker);
    PRESLocalEntity_finalize(&topic->head.entity);
    delete topic;
}

}  // namespace zuv::pres

using namespace zuv::pres;

extern "C" {

PRESTopic *PRESParticipant_createTopic(PRESParticipant *self, int *failReason, int *enableNow, const char *topicName,
                                       const char *typeName, uint32_t entityKind, const PRESTopicProperty *property,
                                       const PRESTopicListener *listener, uint32_t mask, REDAWorker *) {
    // Creation never enables the topic. This flag tells the caller whether the participant wants
    // it enabled at once, and it is 0 on every failure.
    if (enableNow != nullptr) *enableNow = 0;
    // A name of exactly PRES_NAME_MAX_LENGTH characters is still taken, an empty one is not.
    if (self == nullptr || topicName == nullptr || typeName == nullptr || property == nullptr || topicName[0] == '\0' ||
        std::strlen(topicName) > PRES_NAME_MAX_LENGTH) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    auto *topic = new (std::nothrow) PRESTopic();
    if (topic == nullptr) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    int32_t size = 0;
    int32_t alignment = 0;
    participantTopicUserObject(self, &size, &alignment);
    bool ok = false;
    // Copying the names and the property may throw bad_alloc, which must not leave a function with
    // C linkage: it becomes a null result and a reason.
    try {
        topic->participant = self;
        topic->name = topicName;
        topic->typeName = typeName;
        storeProperty(topic, *property);
        topic->listener = listener;
        topic->mask = mask;
        ok = topic->userObject.allocate(size, alignment, "PRESTopicUserObject") &&
             PRESLocalEntity_initialize(&topic->head.entity, participantTableArea(self)) != 0;
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok) {
        PRESLocalEntity_finalize(&topic->head.entity);
        delete topic;
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    if (topic->head.entity.statusCondition != nullptr) {
        PRESStatusCondition_setUserObject(topic->head.entity.statusCondition, topic->userObject.get());
    }
    int reason = ZUV_RESULT_OK;
    {
        // One lock spans the search for the type, the check of the name and the adding, so two
        // threads creating the same name cannot both succeed.
        std::lock_guard<std::mutex> lock(e->mutex);
        auto type = std::find_if(e->types.begin(), e->types.end(), [&](const auto &t) { return t->name == typeName; });
        if (type == e->types.end()) {
            reason = ZUV_RESULT_PRECONDITION_NOT_MET;
        } else if (std::any_of(e->topics.begin(), e->topics.end(),
                               [&](const PRESTopic *t) { return t->name == topicName; })) {
            reason = ZUV_RESULT_NAME_NOT_UNIQUE;
        } else {
            topic->type = type->get();
            // The participant's GUID with only the object id replaced. It is set before the topic
            // enters the list, where other threads can find it.
            topic->head.guid = participantGuid(self);
            topic->head.guid.objectId = PRESParticipant_nextObjectId(self, uint8_t(entityKind));
            try {
                // The step that may throw comes first, so a failure leaves the type's user count
                // as it was.
                e->topics.push_back(topic);
                ++topic->type->users;
            } catch (const std::bad_alloc &) {
                reason = ZUV_RESULT_OUT_OF_RESOURCES;
            }
        }
        if (reason == ZUV_RESULT_OK && !PRESParticipant_addEntity(self, topic->head.guid.objectId, topic)) {
            // The lock has been held since the push, so the last element is still this topic.
            e->topics.pop_back();
            --topic->type->users;
            reason = ZUV_RESULT_OUT_OF_RESOURCES;
        }
    }
    if (reason != ZUV_RESULT_OK) {
        PRESLocalEntity_finalize(&topic->head.entity);
        delete topic;
        setReason(failReason, reason);
        return nullptr;
    }
    // Wakes the threads waiting in PRESParticipant_findTopic, each of which searches the list
    // again for its own name.
    e->topicsChanged.notify_all();
    if (enableNow != nullptr) *enableNow = participantAutoenable(self) != 0 ? 1 : 0;
    return topic;
}

int PRESParticipant_destroyTopic(PRESParticipant *self, int *failReason, PRESTopic *topic, REDAWorker *worker) {
    if (self == nullptr || topic == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    if (topic->participant != self) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(topic->mutex);
        // Endpoints still use the topic, so it stays whole and the caller may try again once they
        // are gone.
        if (topic->endpoints > 0) {
            setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
            return 0;
        }
    }
    destroyTopic(topic, worker);
    return 1;
}

// Finds a topic from its creation on, enabled or not.
PRESTopic *PRESParticipant_lookupTopic(PRESParticipant *self, const char *topicName, REDAWorker *) {
    if (self == nullptr || topicName == nullptr) return nullptr;
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(e->mutex);
    for (PRESTopic *t : e->topics) {
        if (t->name == topicName) return t;
    }
    return nullptr;
}

PRESTopic *PRESParticipant_findTopic(PRESParticipant *self, const char *topicName, const char *typeName,
                                     const ZUVNtpTime *timeout, REDAWorker *) {
    if (self == nullptr || topicName == nullptr) return nullptr;
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) return nullptr;
    // No timeout and an infinite one both wait without end, marked by the largest time point. A
    // deadline is fixed once, so wake-ups for other topics do not prolong the wait.
    const auto deadline = timeout == nullptr || isInfinite(*timeout)
                              ? std::chrono::steady_clock::time_point::max()
                              : std::chrono::steady_clock::now() + std::chrono::nanoseconds(toNanoseconds(*timeout));
    std::unique_lock<std::mutex> lock(e->mutex);
    for (;;) {
        for (PRESTopic *t : e->topics) {
            // With a null typeName any type will do. Otherwise a topic of the right name but
            // another type does not end the wait.
            if (t->name == topicName && (typeName == nullptr || t->typeName == typeName)) return t;
        }
        if (deadline == std::chrono::steady_clock::time_point::max()) {
            e->topicsChanged.wait(lock);
        } else if (e->topicsChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A last look, as the topic may have been added just as the time ran out. With a
            // timeout of zero the list is thus searched before and after a wait that ends at once.
            for (PRESTopic *t : e->topics) {
                if (t->name == topicName && (typeName == nullptr || t->typeName == typeName)) return t;
            }
            return nullptr;
        }
    }
}

int32_t PRESParticipant_getTopics(PRESParticipant *self, PRESTopic **topics, int32_t capacity, REDAWorker *) {
    if (self == nullptr) return 0;
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) return 0;
    std::lock_guard<std::mutex> lock(e->mutex);
    // The service-request channel's topics live and go with the channel.
    int32_t n = 0;
    for (PRESTopic *t : e->topics) {
        if (PRESBuiltinChannel_isServiceRequestTopic(t->name.c_str())) continue;
        // Counting goes on past the capacity: with five topics and room for three, three are
        // written and 5 is returned. A null array only asks for the number.
        if (topics != nullptr && n < capacity) topics[n] = t;
        ++n;
    }
    return n;
}

int PRESTopic_enable(PRESTopic *self, int *failReason, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    const int rc = enableTopic(self, worker);
    if (rc != ZUV_RESULT_OK) {
        setReason(failReason, rc);
        return 0;
    }
    return 1;
}

int PRESTopic_isEnabled(const PRESTopic *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->head.state == PRES_ENTITY_STATE_ENABLED ? 1 : 0;
}

int PRESTopic_getGuid(const PRESTopic *self, PRESGuid *guid) {
    if (self == nullptr || guid == nullptr) return 0;
    *guid = self->head.guid;
    return 1;
}

void PRESTopic_getInstanceHandle(const PRESTopic *self, PRESInstanceHandle *handle) {
    if (self != nullptr && handle != nullptr) *handle = endpointHandle(self->head.guid);
}

void *PRESTopic_getUserObject(const PRESTopic *self) { return self != nullptr ? self->userObject.get() : nullptr; }

PRESParticipant *PRESTopic_getParticipant(const PRESTopic *self) {
    return self != nullptr ? self->participant : nullptr;
}

// The pointer is into the topic's own string and is good only until the topic is destroyed.
const char *PRESTopic_getTopicName(const PRESTopic *self, REDAWorker *) {
    return self != nullptr ? self->name.c_str() : nullptr;
}

const char *PRESTopic_getTypeName(const PRESTopic *self, REDAWorker *) {
    return self != nullptr ? self->typeName.c_str() : nullptr;
}

const PRESTypePlugin *PRESTopic_getTypePlugin(const PRESTopic *self) {
    return self != nullptr ? &self->type->registration->plugin() : nullptr;
}

int PRESTopic_getProperty(const PRESTopic *self, PRESTopicProperty *property, REDAWorker *) {
    if (self == nullptr || property == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    // The caller's buffer is put aside first, because copying the whole property overwrites the
    // member that describes it.
    PRESSequenceOctet lent = property->topicData;
    *property = self->property;
    lent.length = 0;
    if (lent.pointer != nullptr) {
        // Cut to the room given: ten octets stored and a maximum of 4 give the first four and a
        // length of 4. Without a buffer the length is 0.
        lent.length = uint32_t(std::min<size_t>(self->topicData.size(), lent.maximum));
        if (lent.length > 0) std::memcpy(lent.pointer, self->topicData.data(), lent.length);
    }
    property->topicData = lent;
    return 1;
}

int PRESTopic_setProperty(PRESTopic *self, int *failReason, const PRESTopicProperty *property, REDAWorker *) {
    if (self == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        const bool enabled = self->head.state == PRES_ENTITY_STATE_ENABLED;
        // Before the topic is enabled any policy may still change.
        if (enabled && immutableChanged(self->property, *property)) {
            setReason(failReason, ZUV_RESULT_IMMUTABLE_POLICY);
            return 0;
        }
        // Must come before storeProperty, which overwrites the old values it compares with.
        announce = enabled && describedChange(*self, *property);
        try {
            storeProperty(self, *property);
        } catch (const std::bad_alloc &) {
            setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
            return 0;
        }
        // Raised only for a change the built-in topic readers can see, so setting the same
        // property again announces nothing.
        if (announce) ++self->announcedChanges;
    }
    if (announce) announceTopicChange(participantDomain(self->participant), self->head.guid);
    if (announce && isListed(*self)) announceTopicOnWire(self);
    return 1;
}

int PRESTopic_setListener(PRESTopic *self, int *failReason, const PRESTopicListener *listener, uint32_t mask,
                          REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // The pointer is kept, not a copy: the table must stay valid for as long as it is set here.
    self->listener = listener;
    self->mask = mask;
    return 1;
}

int PRESTopic_getInconsistentTopicStatus(PRESTopic *self, PRESInconsistentTopicStatus *status, int reset,
                                         REDAWorker *) {
    if (self == nullptr || status == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    *status = self->inconsistent;
    // Only the change since the last read goes back to zero. A total of 3 with a change of 2 is
    // returned as such, and the next read gives 3 and 0.
    if (reset) {
        self->inconsistent.totalCountChange = 0;
        self->changes &= ~PRES_STATUS_INCONSISTENT_TOPIC;
        if (self->head.entity.statusCondition != nullptr) {
            (void)PRESStatusCondition_setStatusChanges(self->head.entity.statusCondition, self->changes, nullptr);
        }
    }
    return 1;
}

int PRESTopic_setInconsistentTopicStatus(PRESTopic *self, int *failReason, const PRESInconsistentTopicStatus *status,
                                         REDAWorker *) {
    if (self == nullptr || status == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Replaces the counts alone: no change bit is set, no condition triggered and no listener
    // called.
    self->inconsistent = *status;
    return 1;
}

int PRESTopic_callListener(PRESTopic *self, int *failReason, uint32_t mask, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::vector<ListenerCall> calls;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        // The listener is called with the present status even if nothing has changed since the
        // last call; other bits of the mask have no effect on a topic.
        if ((mask & PRES_STATUS_INCONSISTENT_TOPIC) != 0) addListenerCall(self, &calls);
    }
    callListeners(calls, worker);
    return 1;
}

uint32_t PRESTopic_getStatusChanges(const PRESTopic *self, REDAWorker *) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->changes;
}

}  // extern "C"
