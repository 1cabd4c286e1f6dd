// The discovery plug-in manager of a participant and the simple participant
// and endpoint discovery plug-ins.
#include <algorithm>
#include <cstring>
#include <new>

#include "disc/disc_private.h"
#include "disc/participant_link.h"

namespace {

// Two locators match only when kind, port and every byte of the fixed-size address array agree, so
// the same address on ports 7400 and 7410 counts as two entries. The peer and destination lists
// below rely on this test to stay free of duplicates.
bool sameLocator(const PRESLocator &a, const PRESLocator &b) {
    return a.kind == b.kind && a.port == b.port && std::memcmp(a.address, b.address, sizeof a.address) == 0;
}

// Returns a base plug-in with one more owner, or null when memory runs out. With a null base it
// makes a new one and fills it from the property. A base handed in by the caller keeps the
// manager, transports and period it already has, and the property is ignored. Each successful call
// must be paired with one releaseBase.
DISCSimpleParticipantDiscoveryBasePlugin *acquireBase(
    DISCSimpleParticipantDiscoveryBasePlugin *base, DISCPluginManager *manager,
    const DISCSimpleParticipantDiscoveryBasePluginProperty *property) {
    if (base == nullptr) {
        base = new (std::nothrow) DISCSimpleParticipantDiscoveryBasePlugin();
        if (base == nullptr) {
            return nullptr;
        }
        base->manager = manager;
        if (property != nullptr) {
            // Copies as many bytes as the destination holds, so aliasList must be at least that
            // large. The last byte is then overwritten with a terminator, which cuts an overlong
            // list short but keeps it a valid C string.
            std::memcpy(base->enabledTransports, property->aliasList, sizeof base->enabledTransports);
            base->enabledTransports[sizeof base->enabledTransports - 1] = '\0';
            base->dnsTrackerPeriod = property->dnsTrackerPollingPeriod;
        }
    }
    std::lock_guard<std::mutex> lock(base->mutex);
    ++base->owners;
    return base;
}

// Gives up one reference and frees the base with the last one. If two plug-ins share a base,
// owners is 2: the first release leaves 1 and the base lives on, the second reaches 0 and deletes
// it. Null is accepted so that failure paths can call it without a check.
void releaseBase(DISCSimpleParticipantDiscoveryBasePlugin *base) {
    if (base == nullptr) {
        return;
    }
    bool last = false;
    {
        // The lock guard has to end before the delete, because the mutex is part of the object
        // being destroyed. The outcome is therefore carried out of the block in a local.
        std::lock_guard<std::mutex> lock(base->mutex);
        last = --base->owners == 0;
    }
    if (last) {
        delete base;
    }
}

// Both kinds of plug-in go through here and differ only in the endpoint flag. The manager's list
// owns the handle and the caller gets a borrowed pointer, so callers must not free it. Returns
// null for a null manager or pluginData, after shutdown, and when an allocation throws.
DISCPluginHandle *registerPlugin(DISCPluginManager *self, const void *listener, void *const *pluginData,
                                 bool endpoint) {
    if (self == nullptr || pluginData == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    if (self->shutDown) {
        return nullptr;
    }
    // Exceptions must not leave through the extern "C" callers, so a failed allocation becomes a
    // null result. The handle is still held by the smart pointer at that point and is freed on the
    // way out.
    try {
        auto handle = std::make_unique<DISCPluginHandle>();
        handle->manager = self;
        handle->listener = listener;
        // Stores the pointer that pluginData points at, not the address passed in, so the caller's
        // variable may go out of scope after the call.
        handle->pluginData = *pluginData;
        handle->endpoint = endpoint;
        self->plugins.push_back(std::move(handle));
        return self->plugins.back().get();
    } catch (...) {
        return nullptr;
    }
}

// Counts the registered handles whose flag matches; after two participant and one endpoint
// registrations it gives 2 for false and 1 for true. The simple plug-ins in the manager's slots
// are not in this list and are not counted.
int32_t countPlugins(const DISCPluginManager *self, bool endpoint) {
    if (self == nullptr) {
        return 0;
    }
    // The const is cast away only to lock the mutex; the list itself is just read. The other const
    // getters in this file do the same.
    auto *m = const_cast<DISCPluginManager *>(self);
    std::lock_guard<std::mutex> lock(m->mutex);
    return static_cast<int32_t>(
        std::count_if(m->plugins.begin(), m->plugins.end(), [&](const auto &h) { return h->endpoint == endpoint; }));
}

// Attaches a plug-in to its manager's slot; false when the slot is taken.
template <class Plugin>
bool attach(DISCPluginManager *manager, Plugin *DISCPluginManager::*slot, Plugin *plugin) {
    // The test and the store share one lock, so of two threads creating the same kind of plug-in
    // only one can win the slot. The pointer to member lets the same code serve spdp, spdp2 and
    // sedp.
    std::lock_guard<std::mutex> lock(manager->mutex);
    if (manager->*slot != nullptr) {
        return false;
    }
    manager->*slot = plugin;
    return true;
}

template <class Plugin>
void detach(DISCPluginManager *manager, Plugin *DISCPluginManager::*slot, Plugin *plugin) {
    std::lock_guard<std::mutex> lock(manager->mutex);
    // Clears the slot only if it still holds this very plug-in, so that one plug-in's removal
    // cannot evict another.
    if (manager->*slot == plugin) {
        manager->*slot = nullptr;
    }
}

// The two participant discovery plug-ins share their life cycle: a record
// attached to its manager's slot, holding a reference to the base plug-in.
template <class Plugin, class Property>
Plugin *newParticipantPlugin(DISCSimpleParticipantDiscoveryBasePlugin *base, PRESParticipant *participant,
                             DISCPluginManager *manager, const Property *property, Plugin *DISCPluginManager::*slot) {
    // The manager must be the one created for this participant; a mismatched pair is refused
    // before anything is allocated.
    if (participant == nullptr || manager == nullptr || manager->participant != participant) {
        return nullptr;
    }
    auto *self = new (std::nothrow) Plugin();
    if (self == nullptr) {
        return nullptr;
    }
    self->manager = manager;
    if (property != nullptr) {
        self->property = *property;
    }
    // A null property must not be dereferenced to reach its base part, so null is passed on and a
    // new base then keeps its default settings.
    self->base = acquireBase(base, manager, property != nullptr ? &property->base : nullptr);
    // Covers two failures: no base could be made, or the slot is taken. Releasing undoes the
    // reference taken above, which frees a base created here but leaves a shared one with its
    // earlier owners.
    if (self->base == nullptr || !attach(manager, slot, self)) {
        releaseBase(self->base);
        delete self;
        return nullptr;
    }
    // Comes after the attach, so the slot is already filled, and after attach has let go of the
    // manager's mutex. The callers in this file all call refresh without holding that mutex.
    zuv::disc::refresh(participant);
    return self;
}

template <class Plugin>
int deleteParticipantPlugin(Plugin *self, Plugin *DISCPluginManager::*slot) {
    // Deleting nothing counts as success, and the result is 1 in both cases.
    if (self == nullptr) {
        return 1;
    }
    // The order matters. The slot is emptied first so the refresh no longer finds this plug-in
    // there, and the base is released and the record freed only after that. The manager is used
    // here, so it must still exist: delete the plug-ins before their manager.
    detach(self->manager, slot, self);
    zuv::disc::refresh(zuv::disc::participantOf(self->manager));
    releaseBase(self->base);
    delete self;
    return 1;
}

}  // namespace

namespace zuv::disc {

// Drops every registration that uses this reader, whatever its kind, since one reader may be
// registered under several. Lookups for those kinds then return null instead of a stale pointer.
void forgetBuiltinReader(DISCPluginManager *self, const void *reader) {
    if (self == nullptr) return;
    std::lock_guard<std::mutex> lock(self->mutex);
    std::erase_if(self->builtinTopics, [&](const DISCPluginManager::BuiltinTopic &t) { return t.reader == reader; });
}

}  // namespace zuv::disc

extern "C" {

// ---- Plug-in manager ----------------------------------------------------------

DISCPluginManager *DISCPluginManager_new(PRESParticipant *participant, REDADatabase *database,
                                         REDAExclusiveArea *tableArea, REDAExclusiveArea *recordArea,
                                         const DISCPluginManagerProperty *property, REDAWorker *) {
    // The participant is the one required argument; database and the two areas are stored as
    // given, without a check.
    if (participant == nullptr) {
        return nullptr;
    }
    auto *self = new (std::nothrow) DISCPluginManager();
    if (self == nullptr) {
        return nullptr;
    }
    self->participant = participant;
    self->database = database;
    self->tableArea = tableArea;
    self->recordArea = recordArea;
    if (property != nullptr) {
        self->property = *property;
    }
    // The participant's link can refuse the manager, in which case the new object is deleted and
    // the caller gets null. On success the participant knows the manager, and
    // DISCPluginManager_delete has to break that tie again.
    if (!zuv::disc::linkOf(participant).attachDiscovery(self)) {
        delete self;
        return nullptr;
    }
    return self;
}

// Can be called repeatedly: the first call sets the flag and refreshes, later ones return 1
// without a second refresh. Once the flag is set, registerPlugin hands out no new handles. Nothing
// here clears the flag, so a shutdown is final.
int DISCPluginManager_shutdown(DISCPluginManager *self, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->shutDown) {
            return 1;
        }
        self->shutDown = true;
    }
    // Runs after the block above has released the mutex.
    zuv::disc::refresh(zuv::disc::participantOf(self));
    return 1;
}

// A null manager is reported as shut down, so a caller can treat "gone" and "stopped" alike.
int DISCPluginManager_isShutdown(const DISCPluginManager *self) {
    if (self == nullptr) {
        return 1;
    }
    auto *m = const_cast<DISCPluginManager *>(self);
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->shutDown ? 1 : 0;
}

// Shuts down, unhooks from the participant and only then frees the memory, so the participant's
// link does not keep a pointer to a deleted manager. An earlier explicit shutdown does no harm, as
// the repeated call returns early. Registered handles must not be used afterwards.
int DISCPluginManager_delete(DISCPluginManager *self, REDAWorker *worker) {
    if (self == nullptr) {
        return 1;
    }
    (void)DISCPluginManager_shutdown(self, worker);
    // The manager may no longer have a participant, and then there is no link to detach from.
    if (PRESParticipant *participant = zuv::disc::participantOf(self)) {
        zuv::disc::linkOf(participant).detachDiscovery(self);
    }
    delete self;
    return 1;
}

// The property is written only while the manager is being created, so it is copied without taking
// the mutex.
int DISCPluginManager_getProperty(const DISCPluginManager *self, DISCPluginManagerProperty *property) {
    if (self == nullptr || property == nullptr) {
        return 0;
    }
    *property = self->property;
    return 1;
}

PRESParticipant *DISCPluginManager_getParticipant(const DISCPluginManager *self) {
    return zuv::disc::participantOf(const_cast<DISCPluginManager *>(self));
}

// Keeps at most one entry per kind: registering kind 1 twice replaces the transform and reader of
// the first call instead of adding a second entry. Returns 0 for a null manager or reader, or when
// the list cannot grow.
int DISCPluginManager_registerBuiltinTopic(DISCPluginManager *self, int32_t kind, DISCBuiltinTopicTransform transform,
                                           void *reader, REDAWorker *) {
    if (self == nullptr || reader == nullptr) {
        return 0;
    }
    PRESParticipant *participant = nullptr;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        try {
            auto it = std::find_if(self->builtinTopics.begin(), self->builtinTopics.end(),
                                   [&](const DISCPluginManager::BuiltinTopic &t) { return t.kind == kind; });
            if (it != self->builtinTopics.end()) {
                *it = {kind, transform, reader};
            } else {
                self->builtinTopics.push_back({kind, transform, reader});
            }
        } catch (...) {
            return 0;
        }
        // Copied under the lock so that the reader can be fed after the mutex is released. The
        // feed's own result is dropped: 1 means the topic is registered, not that data was
        // delivered. Kind 4, or a null transform, is stored and can be looked up but is not fed.
        participant = self->participant;
    }
    // The kinds discovery has no data for are only registered.
    if (participant != nullptr && transform != nullptr && kind >= 0 && kind <= 3) {
        (void)zuv::disc::linkOf(participant).feedBuiltinReader(reader, kind, transform);
    }
    return 1;
}

// Returns null for a kind that was never registered or whose reader was forgotten. The first match
// is enough because registration keeps kinds unique.
void *DISCPluginManager_getBuiltinTopicReader(const DISCPluginManager *self, int32_t kind) {
    if (self == nullptr) {
        return nullptr;
    }
    auto *m = const_cast<DISCPluginManager *>(self);
    std::lock_guard<std::mutex> lock(m->mutex);
    for (const DISCPluginManager::BuiltinTopic &t : m->builtinTopics) {
        if (t.kind == kind) {
            return t.reader;
        }
    }
    return nullptr;
}

// The handle is marked as a participant plug-in, which decides the count it appears in.
DISCPluginHandle *DISCPluginManager_registerParticipantDiscoveryPlugin(DISCPluginManager *self, const void *listener,
                                                                       void *const *pluginData, REDAWorker *) {
    return registerPlugin(self, listener, pluginData, false);
}

DISCPluginHandle *DISCPluginManager_registerEndpointDiscoveryPlugin(DISCPluginManager *self, const void *listener,
                                                                    void *const *pluginData, REDAWorker *) {
    return registerPlugin(self, listener, pluginData, true);
}

int32_t DISCPluginManager_getNumberOfEndpointPlugins(const DISCPluginManager *self) { return countPlugins(self, true); }

int32_t DISCPluginManager_getNumberOfParticipantPlugins(const DISCPluginManager *self) {
    return countPlugins(self, false);
}

// User data can be replaced at any time, unlike the plug-in data, which is fixed at registration.
// Only the pointer is stored, so what it points to stays the caller's to manage.
void DISCParticipantDiscoveryPlugin_setUserData(DISCPluginHandle *self, void *data) {
    if (self != nullptr) self->userData = data;
}

void DISCEndpointDiscoveryPlugin_setUserData(DISCPluginHandle *self, void *data) {
    if (self != nullptr) self->userData = data;
}

void *DISCPluginHandle_getUserData(const DISCPluginHandle *self) { return self != nullptr ? self->userData : nullptr; }

// Gives back the pointer read through the pluginData argument at registration, or null for a null
// handle.
void *DISCPluginHandle_getPluginData(const DISCPluginHandle *self) {
    return self != nullptr ? self->pluginData : nullptr;
}

// ---- Participant discovery ------------------------------------------------------

DISCSimpleParticipantDiscoveryPlugin *DISCSimpleParticipantDiscoveryPlugin_new(
    DISCSimpleParticipantDiscoveryBasePlugin *base, PRESParticipant *participant, DISCPluginManager *manager,
    REDAExclusiveArea *, REDAExclusiveArea *, const DISCSimpleParticipantDiscoveryPluginProperty *property,
    REDAWorker *) {
    // Slot spdp is separate from spdp2, so a manager can hold one plug-in of each generation, and
    // both can share one base. The two area arguments and the worker are not used.
    return newParticipantPlugin(base, participant, manager, property, &DISCPluginManager::spdp);
}

int DISCSimpleParticipantDiscoveryPlugin_delete(DISCSimpleParticipantDiscoveryPlugin *self, REDAWorker *) {
    return deleteParticipantPlugin(self, &DISCPluginManager::spdp);
}

// The pointer is borrowed: the owner count does not change. It can be passed to the other
// plug-in's _new function, which adds its own reference, and it stays valid while at least one
// owner is left.
DISCSimpleParticipantDiscoveryBasePlugin *DISCSimpleParticipantDiscoveryPlugin_getBasePlugin(
    DISCSimpleParticipantDiscoveryPlugin *self) {
    return self != nullptr ? self->base : nullptr;
}

// No state is shared between plug-in instances in static variables here, so there is nothing to
// tear down and the result is 1.
int DISCSimpleParticipantDiscoveryPlugin_finalizePlugins(void) { return 1; }

DISCSimpleParticipantDiscoveryPlugin2 *DISCSimpleParticipantDiscoveryPlugin2_new(
    DISCSimpleParticipantDiscoveryBasePlugin *base, PRESParticipant *participant, DISCPluginManager *manager,
    REDAExclusiveArea *, REDAExclusiveArea *, const DISCSimpleParticipantDiscoveryPlugin2Property *property,
    REDAWorker *) {
    return newParticipantPlugin(base, participant, manager, property, &DISCPluginManager::spdp2);
}

int DISCSimpleParticipantDiscoveryPlugin2_delete(DISCSimpleParticipantDiscoveryPlugin2 *self, REDAWorker *) {
    return deleteParticipantPlugin(self, &DISCPluginManager::spdp2);
}

DISCSimpleParticipantDiscoveryBasePlugin *DISCSimpleParticipantDiscoveryPlugin2_getBasePlugin(
    DISCSimpleParticipantDiscoveryPlugin2 *self) {
    return self != nullptr ? self->base : nullptr;
}

int DISCSimpleParticipantDiscoveryPlugin2_assertRTPSPeer(DISCSimpleParticipantDiscoveryPlugin2 *self,
                                                         const PRESLocator *locators, int32_t count, REDAWorker *) {
    // A null array is accepted when count is zero or negative; the loop then does not run and the
    // call succeeds.
    if (self == nullptr || (count > 0 && locators == nullptr)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    try {
        for (int32_t i = 0; i < count; ++i) {
            // The check runs against the growing list, so repeats within one call are dropped too:
            // with A stored, asserting A, B, B leaves A, B.
            if (std::none_of(self->rtpsPeers.begin(), self->rtpsPeers.end(),
                             [&](const PRESLocator &l) { return sameLocator(l, locators[i]); })) {
                self->rtpsPeers.push_back(locators[i]);
            }
        }
    } catch (...) {
        // Locators added before the failure stay in the list. Repeating the whole call is fine
        // because those are skipped as duplicates.
        return 0;
    }
    return 1;
}

int32_t DISCSimpleParticipantDiscoveryPlugin2_getRTPSPeerCount(const DISCSimpleParticipantDiscoveryPlugin2 *self) {
    if (self == nullptr) {
        return 0;
    }
    auto *p = const_cast<DISCSimpleParticipantDiscoveryPlugin2 *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return static_cast<int32_t>(p->rtpsPeers.size());
}

int DISCSimpleParticipantDiscoveryPlugin2_setConfigReaderListener(DISCSimpleParticipantDiscoveryPlugin2 *self,
                                                                  const void *listener, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // The listener is only stored for the getter below; nothing is called on it, and null removes
    // it.
    self->configReaderListener = listener;
    return 1;
}

const void *DISCSimpleParticipantDiscoveryPlugin2_getConfigReaderListener(
    const DISCSimpleParticipantDiscoveryPlugin2 *self) {
    if (self == nullptr) {
        return nullptr;
    }
    auto *p = const_cast<DISCSimpleParticipantDiscoveryPlugin2 *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->configReaderListener;
}

// Returns null for every plug-in, so callers have to cope with having no reader.
PRESPsReader *DISCSimpleParticipantDiscoveryPlugin2_getConfigReader(DISCSimpleParticipantDiscoveryPlugin2 *) {
    return nullptr;
}

// ---- The announcement channel ----------------------------------------------------

int DISCSimpleParticipantDiscoveryBasePlugin_shutdown(DISCSimpleParticipantDiscoveryBasePlugin *self, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    {
        // The flag is set under the lock, and the block ends before the refresh. From then on
        // assertInitialDestinations refuses new entries, while removing and reading destinations
        // still work.
        std::lock_guard<std::mutex> lock(self->mutex);
        self->shutDown = true;
    }
    zuv::disc::refresh(zuv::disc::participantOf(self->manager));
    return 1;
}

int DISCSimpleParticipantDiscoveryBasePlugin_assertInitialDestinations(DISCSimpleParticipantDiscoveryBasePlugin *self,
                                                                       const PRESLocator *locators, int32_t count,
                                                                       REDAWorker *) {
    if (self == nullptr || (count > 0 && locators == nullptr)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Checked under the same lock that shutdown takes, so no destination can be added once
    // shutdown has set the flag. Even a call with count 0 fails then.
    if (self->shutDown) {
        return 0;
    }
    try {
        for (int32_t i = 0; i < count; ++i) {
            // Adds only what is not yet listed, in the order given. If an allocation throws part
            // way, the entries already added remain although the result is 0.
            if (std::none_of(self->destinations.begin(), self->destinations.end(),
                             [&](const PRESLocator &l) { return sameLocator(l, locators[i]); })) {
                self->destinations.push_back(locators[i]);
            }
        }
    } catch (...) {
        return 0;
    }
    return 1;
}

int DISCSimpleParticipantDiscoveryBasePlugin_removeDestinations(DISCSimpleParticipantDiscoveryBasePlugin *self,
                                                                const PRESLocator *locators, int32_t count,
                                                                REDAWorker *) {
    if (self == nullptr || (count > 0 && locators == nullptr)) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    for (int32_t i = 0; i < count; ++i) {
        // Removes each match and keeps the order of the rest. A locator that is not in the list is
        // ignored, and the call still returns 1.
        self->destinations.erase(std::remove_if(self->destinations.begin(), self->destinations.end(),
                                                [&](const PRESLocator &l) { return sameLocator(l, locators[i]); }),
                                 self->destinations.end());
    }
    return 1;
}

int32_t DISCSimpleParticipantDiscoveryBasePlugin_getParticipantAnnouncementChannelDestinationsCount(
    DISCSimpleParticipantDiscoveryBasePlugin *self, void *, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    // The figure holds only for the moment of the lock. A caller sizing a buffer from it should
    // use the number returned by getDestinations, as the list can change in between.
    std::lock_guard<std::mutex> lock(self->mutex);
    return static_cast<int32_t>(self->destinations.size());
}

int32_t DISCSimpleParticipantDiscoveryBasePlugin_getDestinations(DISCSimpleParticipantDiscoveryBasePlugin *self,
                                                                 PRESLocator *locators, int32_t max) {
    if (self == nullptr || locators == nullptr || max <= 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Copies no more than the caller's room: five destinations and a max of 3 give the first three
    // and return 3. The caller can't tell from the result alone that more exist.
    const int32_t n = std::min(max, static_cast<int32_t>(self->destinations.size()));
    std::copy(self->destinations.begin(), self->destinations.begin() + n, locators);
    return n;
}

// Replaces the period that came from the property when the base was created. The value is copied
// under the lock, so the getter cannot see a half-written time. All plug-ins sharing this base see
// the new value.
int DISCSimpleParticipantDiscoveryBasePlugin_setDnsTrackerPeriod(DISCSimpleParticipantDiscoveryBasePlugin *self,
                                                                 const ZUVNtpTime *period, REDAWorker *) {
    if (self == nullptr || period == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    self->dnsTrackerPeriod = *period;
    return 1;
}

int DISCSimpleParticipantDiscoveryBasePlugin_getDnsTrackerPeriod(DISCSimpleParticipantDiscoveryBasePlugin *self,
                                                                 ZUVNtpTime *period, REDAWorker *) {
    if (self == nullptr || period == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    *period = self->dnsTrackerPeriod;
    return 1;
}

// Only records the pointer for the matching getter; the listener is not invoked here and remains
// the caller's.
int DISCSimpleParticipantDiscoveryBasePlugin_setAnnouncementReaderListener(
    DISCSimpleParticipantDiscoveryBasePlugin *self, const void *listener, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    self->announcementReaderListener = listener;
    return 1;
}

const void *DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReaderListener(
    const DISCSimpleParticipantDiscoveryBasePlugin *self) {
    if (self == nullptr) {
        return nullptr;
    }
    auto *b = const_cast<DISCSimpleParticipantDiscoveryBasePlugin *>(self);
    std::lock_guard<std::mutex> lock(b->mutex);
    return b->announcementReaderListener;
}

// Points into the base plug-in itself, so the string lives only as long as the base. It is written
// once, at creation, and therefore read without the lock. A null base gives an empty string, so
// the result can be printed without a null check.
const char *DISCSimpleParticipantDiscoveryBasePlugin_getEnabledTransports(
    const DISCSimpleParticipantDiscoveryBasePlugin *self) {
    return self != nullptr ? self->enabledTransports : "";
}

// The reader is not kept in the base; it is looked up under kind 0 in the manager on each call. It
// is null until that topic is registered, and again after the reader is forgotten.
PRESPsReader *DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReader(
    DISCSimpleParticipantDiscoveryBasePlugin *self) {
    return self != nullptr ? static_cast<PRESPsReader *>(DISCPluginManager_getBuiltinTopicReader(self->manager, 0))
                           : nullptr;
}

int DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReaderProtocolStatus(
    DISCSimpleParticipantDiscoveryBasePlugin *self, PRESDataReaderProtocolStatus *status, int clearChange,
    REDAWorker *) {
    if (self == nullptr || status == nullptr) {
        return 0;
    }
    // The status is worked out from what the participant has discovered, not by asking the
    // registered reader, so it is available even with no reader registered.
    const auto now = zuv::disc::discoveredEntities(zuv::disc::participantOf(self->manager),
                                                   zuv::disc::DiscoveredKind::kParticipants);
    // The tracker belongs to the base, so two plug-ins sharing a base also share its change
    // counts, and clearing them through one affects the other.
    self->participantAnnouncements.protocolStatus(now, status, clearChange != 0);
    return 1;
}

// ---- Endpoint discovery -----------------------------------------------------------

DISCSimpleEndpointDiscoveryPlugin *DISCSimpleEndpointDiscoveryPlugin_new(
    PRESParticipant *participant, REDAExclusiveArea *, REDAExclusiveArea *,
    const DISCSimpleEndpointDiscoveryPluginProperty *property, DISCPluginManager *manager, REDAWorker *) {
    // The same pairing rule as for participant discovery: the manager has to belong to this
    // participant.
    if (participant == nullptr || manager == nullptr || manager->participant != participant) {
        return nullptr;
    }
    auto *self = new (std::nothrow) DISCSimpleEndpointDiscoveryPlugin();
    if (self == nullptr) {
        return nullptr;
    }
    self->manager = manager;
    if (property != nullptr) {
        self->property = *property;
    }
    // One endpoint plug-in per manager; with the slot taken, the new record is dropped. There is
    // no base plug-in to release here.
    if (!attach(manager, &DISCPluginManager::sedp, self)) {
        delete self;
        return nullptr;
    }
    // No refresh at this point, unlike the participant plug-ins: it follows when the plug-in is
    // enabled.
    return self;
}

// Needed after creation to bring the plug-in into use. Enabling twice is allowed and refreshes
// again, but a plug-in that has been shut down returns 0 and cannot be revived.
int DISCSimpleEndpointDiscoveryPlugin_enable(DISCSimpleEndpointDiscoveryPlugin *self, REDAWorker *) {
    if (self == nullptr || self->shutDown.load()) {
        return 0;
    }
    self->enabled.store(true);
    zuv::disc::refresh(zuv::disc::participantOf(self->manager));
    return 1;
}

int DISCSimpleEndpointDiscoveryPlugin_isEnabled(const DISCSimpleEndpointDiscoveryPlugin *self) {
    // Shutdown leaves the enabled flag set, so both flags are tested: enabled followed by shut
    // down gives 0. The whole condition is evaluated before the ?: picks the result.
    return self != nullptr && self->enabled.load() && !self->shutDown.load() ? 1 : 0;
}

// Unlike the manager's shutdown, a repeated call refreshes again. The record stays in its slot
// until it is deleted.
int DISCSimpleEndpointDiscoveryPlugin_shutdown(DISCSimpleEndpointDiscoveryPlugin *self, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    self->shutDown.store(true);
    zuv::disc::refresh(zuv::disc::participantOf(self->manager));
    return 1;
}

int DISCSimpleEndpointDiscoveryPlugin_delete(DISCSimpleEndpointDiscoveryPlugin *self, REDAWorker *) {
    if (self == nullptr) {
        return 1;
    }
    // Leaves the slot first, so that the refresh runs without this plug-in and before its memory
    // is freed. It needs no prior shutdown, but the manager must still be alive.
    detach(self->manager, &DISCPluginManager::sedp, self);
    zuv::disc::refresh(zuv::disc::participantOf(self->manager));
    delete self;
    return 1;
}

int DISCSimpleEndpointDiscoveryPlugin_finalizePlugins(void) { return 1; }

// Publications are registered under kind 1 and subscriptions under kind 2. Either lookup gives
// null while no reader is registered for its kind.
PRESPsReader *DISCSimpleEndpointDiscoveryPlugin_getPublicationReader(DISCSimpleEndpointDiscoveryPlugin *self) {
    return self != nullptr ? static_cast<PRESPsReader *>(DISCPluginManager_getBuiltinTopicReader(self->manager, 1))
                           : nullptr;
}

PRESPsReader *DISCSimpleEndpointDiscoveryPlugin_getSubscriptionReader(DISCSimpleEndpointDiscoveryPlugin *self) {
    return self != nullptr ? static_cast<PRESPsReader *>(DISCPluginManager_getBuiltinTopicReader(self->manager, 2))
                           : nullptr;
}

int DISCSimpleEndpointDiscoveryPlugin_getBuiltinReaderCacheStatus(DISCSimpleEndpointDiscoveryPlugin *self,
                                                                  int publication, PRESDataReaderCacheStatus *status,
                                                                  REDAWorker *) {
    if (self == nullptr || status == nullptr) {
        return 0;
    }
    using zuv::disc::DiscoveredKind;
    // The publication argument picks both the discovered set and the tracker that measures it. The
    // two choices must agree, or the figures of one kind would be counted in the history of the
    // other.
    const auto now = zuv::disc::discoveredEntities(
        zuv::disc::participantOf(self->manager),
        publication != 0 ? DiscoveredKind::kPublications : DiscoveredKind::kSubscriptions);
    (publication != 0 ? self->publications : self->subscriptions).cacheStatus(now, status);
    return 1;
}

int DISCSimpleEndpointDiscoveryPlugin_getBuiltinReaderProtocolStatus(DISCSimpleEndpointDiscoveryPlugin *self,
                                                                     int publication,
                                                                     PRESDataReaderProtocolStatus *status,
                                                                     int clearChange, REDAWorker *) {
    if (self == nullptr || status == nullptr) {
        return 0;
    }
    using zuv::disc::DiscoveredKind;
    // Same selection as for the cache status, with the option to clear the changes. Publications
    // and subscriptions have separate trackers, so clearing one leaves the other's changes
    // untouched.
    const auto now = zuv::disc::discoveredEntities(
        zuv::disc::participantOf(self->manager),
        publication != 0 ? DiscoveredKind::kPublications : DiscoveredKind::kSubscriptions);
    (publication != 0 ? self->publications : self->subscriptions).protocolStatus(now, status, clearChange != 0);
    return 1;
}

}  // extern "C"
