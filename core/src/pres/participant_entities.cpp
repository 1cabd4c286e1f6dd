// A participant's table of types, topics and groups: type registration,
// enabling and destroying everything at once.
#include <algorithm>
#include <cstring>
#include <new>

#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_participant_cleanup.h"

namespace zuv::pres {

// ---- User objects ------------------------------------------------------------------

bool UserObject::allocate(int32_t size, int32_t alignment, const char *typeName) {
    // Releasing first means a failed call leaves the object empty, and the old block is never
    // leaked or left in use.
    release();
    // Size zero is a success that holds no memory: both pointers stay null.
    if (size == 0) return true;
    if (size < 0) return false;
    // Eight is the smallest alignment used, so zero, negative and small values all become 8.
    const size_t align = alignment > 8 ? size_t(alignment) : 8;
    // A power of two shares no bits with the number below it. For 16, 16 & 15 is 0; for 12, 12 &
    // 11 is 8, so 12 is refused. The rounding mask below works only for powers of two.
    if ((align & (align - 1)) != 0) return false;
    void *raw = nullptr;
    // The extra align bytes leave room to move the start up to an aligned address and still have
    // size bytes after it.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&raw, size_t(size) + align, -1, 0, 0, "UserObject_allocate",
                                               ZUV_OSAPI_HEAP_KIND_MEMORY, typeName)) {
        return false;
    }
    std::memset(raw, 0, size_t(size) + align);
    raw_ = raw;
    // Rounds up to the next multiple of align. With align 16 and raw at 0x1008, 0x1008 + 15 is
    // 0x1017, and clearing the low four bits gives 0x1010. The shift is always less than align, so
    // the object stays within the block.
    aligned_ = reinterpret_cast<void *>((reinterpret_cast<uintptr_t>(raw) + align - 1) & ~(uintptr_t(align) - 1));
    return true;
}

void UserObject::release() {
    if (raw_ != nullptr) {
        // The heap must get back raw_, the address it handed out; aligned_ may lie inside the
        // block.
        ZUVOsapiHeap_freeMemoryInternal(raw_, 0, "UserObject_release", ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
    }
    // Clearing both pointers makes a second release do nothing.
    raw_ = nullptr;
    aligned_ = nullptr;
}

// ---- The participant as the entities see it ------------------------------------------

PsEntities *entitiesOf(PRESParticipant *participant) {
    if (participant == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(participant->mutex);
    // The table is made on first use, under the participant's lock so that two threads cannot each
    // make one. If memory runs out the pointer stays null, the caller gets null, and the next call
    // tries again.
    if (participant->psEntities == nullptr) participant->psEntities = new (std::nothrow) PsEntities();
    return participant->psEntities;
}

int32_t participantAutoenable(PRESParticipant *participant) {
    std::lock_guard<std::mutex> lock(participant->mutex);
    return participant->property.autoenable;
}

PRESListenerPair participantFinalizeHook(PRESParticipant *participant, int index) {
    // The record holds three of these listeners; an index outside 0 to 2 yields an empty pair
    // rather than a read past the array.
    return index >= 0 && index < 3 ? participant->entityFinalizeListener[index] : PRESListenerPair{};
}

void participantTopicUserObject(PRESParticipant *participant, int32_t *size, int32_t *alignment) {
    std::lock_guard<std::mutex> lock(participant->mutex);
    *size = participant->property.topicUserObjectSize;
    *alignment = participant->property.topicUserObjectAlignment;
}

// These three read without the lock, because the record places the fields ahead of its mutex,
// which guards what follows it.
PRESGuid participantGuid(PRESParticipant *participant) { return participant->guid; }
int32_t participantDomain(PRESParticipant *participant) { return participant->domainId; }
REDAExclusiveArea *participantTableArea(PRESParticipant *participant) { return participant->tableArea; }

namespace {

// Snapshots of the table, so that destruction runs without its lock.
std::vector<PRESTopic *> topicsOf(PsEntities *e) {
    std::lock_guard<std::mutex> lock(e->mutex);
    return e->topics;
}

// The copy holds bare pointers: it protects the loop from changes to the vector, but does not keep
// a group alive.
std::vector<PRESGroup *> groupsOf(PsEntities *e) {
    std::lock_guard<std::mutex> lock(e->mutex);
    return e->groups;
}

bool isKept(const void *entity, void *const *kept, int32_t keptCount) {
    // Entities are matched by address. With a count of zero the loop never runs, so a null list is
    // never read.
    for (int32_t i = 0; i < keptCount; ++i) {
        if (kept[i] == entity) return true;
    }
    return false;
}

// Fails only when there is no table to work on. Groups and topics in the kept list are passed
// over; the list is not consulted for filtered topics.
int destroyAll(PRESParticipant *participant, REDAWorker *worker, void *const *kept = nullptr, int32_t keptCount = 0) {
    PsEntities *e = entitiesOf(participant);
    if (e == nullptr) return ZUV_RESULT_OUT_OF_RESOURCES;
    // Endpoints go with their groups, then the topics they used.
    for (PRESGroup *g : groupsOf(e)) {
        if (!isKept(g, kept, keptCount)) destroyGroup(g, worker);
    }
    destroyFilteredTopics(participant, worker);
    for (PRESTopic *t : topicsOf(e)) {
        if (!isKept(t, kept, keptCount)) destroyTopic(t, worker);
    }
    return ZUV_RESULT_OK;
}

bool sameRecord(const PRESTypePlugin &a, const PRESTypePlugin &b) {
    // Works on copies so that the name pointers can be cleared without touching the caller's
    // records.
    PRESTypePlugin x = a;
    PRESTypePlugin y = b;
    // Names are compared by content, since equal names may sit at different addresses. Null
    // matches only null, and strcmp is reached only when both are set.
    const bool namesEqual = (x.endpointTypeName == nullptr) == (y.endpointTypeName == nullptr) &&
                            (x.endpointTypeName == nullptr || std::strcmp(x.endpointTypeName, y.endpointTypeName) == 0);
    // With the pointers out of the way, the byte comparison covers the rest of the record; other
    // pointers in it must be identical, not merely point to equal data.
    x.endpointTypeName = y.endpointTypeName = nullptr;
    return namesEqual && std::memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

void destroyEntities(PRESParticipant *participant, REDAWorker *worker) {
    PsEntities *e = nullptr;
    {
        std::lock_guard<std::mutex> lock(participant->mutex);
        // Reads the pointer directly, since entitiesOf would create a table just to destroy it.
        e = participant->psEntities;
    }
    if (e == nullptr) return;
    destroyAll(participant, worker);
    {
        std::lock_guard<std::mutex> lock(participant->mutex);
        // Cleared under the lock before the delete, so that a later entitiesOf cannot hand out the
        // table being freed.
        participant->psEntities = nullptr;
    }
    // The type entries go with the table, after the topics and groups have been destroyed.
    delete e;
}

TypeEntry *topicType(const PRESTopic *topic) { return topic->type; }

}  // namespace zuv::pres

using namespace zuv::pres;

namespace {

// 1 when the name is registered with this very record, 0 (with the reason)
// when with another, -1 when not registered.  The caller holds the lock.
int registeredLockedAs(PsEntities *e, const char *typeName, const PRESTypePlugin &plugin, int *failReason) {
    // A name occurs at most once, because registration repeats this search under the same lock
    // before adding, so the first match decides.
    for (const auto &t : e->types) {
        if (t->name != typeName) continue;
        if (sameRecord(t->record, plugin)) return 1;  // registered again: nothing changes
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    return -1;
}

int registeredAs(PsEntities *e, const char *typeName, const PRESTypePlugin &plugin, int *failReason) {
    std::lock_guard<std::mutex> lock(e->mutex);
    return registeredLockedAs(e, typeName, plugin, failReason);
}

// A type entry with the plug-in attached to the participant (check valid()).
std::unique_ptr<TypeEntry> newTypeEntry(PRESParticipant *self, const char *typeName, const PRESTypePlugin &plugin,
                                        void *registrationData) {
    auto entry = std::make_unique<TypeEntry>();
    entry->name = typeName;
    entry->record = plugin;
    if (plugin.endpointTypeName != nullptr) entry->endpointTypeName = plugin.endpointTypeName;
    // Made after the entry's own string is filled, because the copy takes its address. The entry
    // lives on the heap, so that address holds when the owning pointer later moves into the table.
    PRESTypePlugin copy = plugin;
    // The participant's copy names the type by its own string.
    copy.endpointTypeName = plugin.endpointTypeName != nullptr ? entry->endpointTypeName.c_str() : nullptr;
    PRESTypePluginParticipantInfo info{};
    info.participant = self->userObject;
    info.properties = &self->property.property;
    entry->registration = std::make_unique<TypePluginRegistration>(copy, registrationData, info);
    return entry;
}

}  // namespace

extern "C" {

// ---- Types ----------------------------------------------------------------------------

int PRESParticipant_registerType(PRESParticipant *self, int *failReason, const char *typeName,
                                 const PRESTypePlugin *plugin, void *registrationData, REDAWorker *) {
    // The name must hold 1 to PRES_NAME_MAX_LENGTH characters, the limit itself included.
    if (self == nullptr || plugin == nullptr || typeName == nullptr || typeName[0] == '\0' ||
        std::strlen(typeName) > PRES_NAME_MAX_LENGTH) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    int known = registeredAs(e, typeName, *plugin, failReason);
    // Only -1 goes on to register. On 0 the reason has already been set by the search.
    if (known >= 0) return known;
    // The plug-in attaches outside the lock: its attach may take locks of
    // its own (type codes) that others hold while they reach this one.
    std::unique_ptr<TypeEntry> entry;
    try {
        entry = newTypeEntry(self, typeName, *plugin, registrationData);
    } catch (const std::bad_alloc &) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    if (!entry->registration->valid()) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    // Declared after entry, so it is destroyed first: on each return below, an entry that was not
    // added is destroyed with the lock already released.
    std::lock_guard<std::mutex> lock(e->mutex);
    known = registeredLockedAs(e, typeName, *plugin, failReason);  // another thread may have been first
    if (known >= 0) return known;                                  // the new entry detaches as it goes
    try {
        // From here the table owns the entry. If the vector cannot grow, push_back leaves both the
        // table and entry as they were.
        e->types.push_back(std::move(entry));
    } catch (const std::bad_alloc &) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    return 1;
}

int PRESParticipant_unregisterType(PRESParticipant *self, int *failReason, const char *typeName, REDAWorker *) {
    if (self == nullptr || typeName == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    std::unique_ptr<TypeEntry> gone;
    {
        std::lock_guard<std::mutex> lock(e->mutex);
        auto it = std::find_if(e->types.begin(), e->types.end(), [&](const auto &t) { return t->name == typeName; });
        if (it == e->types.end()) {
            setReason(failReason, ZUV_RESULT_NOT_FOUND);
            return 0;
        }
        // A type still in use cannot go; its count must first fall to zero. The check and the
        // removal share one lock, so the table cannot change between them.
        if ((*it)->users > 0) {
            setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
            return 0;
        }
        // Moving the pointer out first leaves erase only an empty element to drop, so the entry is
        // not destroyed while the lock is held.
        gone = std::move(*it);
        e->types.erase(it);
    }
    return 1;  // the plug-in detaches as the entry goes, outside the lock
}

const PRESTypePlugin *PRESParticipant_lookupTypePlugin(PRESParticipant *self, const char *typeName, REDAWorker *) {
    if (self == nullptr || typeName == nullptr) return nullptr;
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) return nullptr;
    // The lock covers only the search. The caller uses the result without it, and so must see that
    // the type stays registered meanwhile.
    std::lock_guard<std::mutex> lock(e->mutex);
    for (const auto &t : e->types) {
        if (t->name == typeName) return &t->registration->plugin();
    }
    return nullptr;
}

const char *PRESTypePlugin_getEndpointTypeName(const PRESTypePlugin *plugin) {
    return plugin != nullptr ? plugin->endpointTypeName : nullptr;
}

// ---- Everything at once -----------------------------------------------------------------

}  // extern "C"

int zuv::pres::enableEntities(PRESParticipant *self, REDAWorker *worker) {
    if (self == nullptr) return 0;
    PsEntities *e = entitiesOf(self);
    if (e == nullptr) return 1;  // nothing created yet
    bool ok = true;
    // The call stands to the left of ok, so it runs even after an earlier failure. If the first of
    // two topics fails, the second is still enabled and the function returns 0. The loops below
    // follow the same pattern.
    for (PRESTopic *t : topicsOf(e)) ok = enableTopic(t, worker) == ZUV_RESULT_OK && ok;
    for (PRESGroup *g : groupsOf(e)) {
        ok = enableGroup(g, worker) == ZUV_RESULT_OK && ok;
        std::vector<PsEndpoint *> endpoints;
        {
            // The endpoint list belongs to the group and is copied under the group's lock, which
            // is released before any endpoint is enabled.
            std::lock_guard<std::mutex> lock(g->mutex);
            endpoints = g->endpoints;
        }
        for (PsEndpoint *p : endpoints) {
            ok = enableEndpoint(p, worker) == ZUV_RESULT_OK && ok;
            // An endpoint that is not a writer is a reader, which is what makes the cast valid.
            // This call returns true or false rather than a result code, so it is not compared
            // with ZUV_RESULT_OK.
            if (!p->writer) ok = enablePendingTopicQueries(static_cast<PRESPsReader *>(p), worker) && ok;
        }
    }
    return ok ? 1 : 0;
}

extern "C" {

int PRESParticipant_destroyAllEntities(PRESParticipant *self, int *failReason, REDAWorker *worker) {
    return PRESParticipant_destroyAllEntitiesExcept(self, failReason, nullptr, 0, worker);
}

int PRESParticipant_destroyAllEntitiesExcept(PRESParticipant *self, int *failReason, void *const *kept,
                                             int32_t keptCount, REDAWorker *worker) {
    // A null list is accepted when the count is zero, which is how destroyAllEntities asks for
    // nothing to be kept.
    if (self == nullptr || (keptCount > 0 && kept == nullptr)) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    const int rc = destroyAll(self, worker, kept, keptCount);
    if (rc != ZUV_RESULT_OK) {
        setReason(failReason, rc);
        return 0;
    }
    return 1;
}

}  // extern "C"
