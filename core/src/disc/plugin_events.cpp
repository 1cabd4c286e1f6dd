// The application's discovery plug-ins hear what happens to their
// participant and to the participants and endpoints it discovers: each
// event is turned into the discovery record the listener slot takes and
// handed to every registered plug-in whose table lists it.
//
// The registrations are copied out of the manager under its lock and
// called without any lock of discovery held, so a plug-in may assert or
// remove entities from inside its callback.  A registration lives as long
// as its manager, which outlives every event of its participant.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "disc/disc_private.h"
#include "disc/participant_link.h"
#include "disc/wire_discovery.h"
#include "mig/rtps_wire.h"
#include "qolvcore/disc_builtin.h"

namespace zuv::disc {

namespace {

// What one callback needs, copied from the manager. The listener pointer is untyped, and endpoint
// tells which of the two table types it points to, so it has to be tested before either cast
// below.
struct Registration {
    DISCPluginHandle *handle = nullptr;
    const void *listener = nullptr;
    bool endpoint = false;
};

// Gives an empty list for a null participant or one without a manager, so callers need no checks
// of their own. Plug-ins registered without a listener are left out. The lock is held only while
// copying; a plug-in that registers another from its callback does not disturb the list being
// walked, and the newcomer hears only later events.
std::vector<Registration> registrationsOf(PRESParticipant *participant) {
    std::vector<Registration> out;
    if (participant == nullptr) return out;
    DISCPluginManager *manager = linkOf(participant).discovery();
    if (manager == nullptr) return out;
    std::lock_guard<std::mutex> lock(manager->mutex);
    for (const std::unique_ptr<DISCPluginHandle> &h : manager->plugins) {
        if (h->listener != nullptr) out.push_back({h.get(), h->listener, h->endpoint});
    }
    return out;
}

// Valid only when r.endpoint is false, as endpointTable is only when it is true; the cast itself
// checks nothing.
const DISCParticipantDiscoveryPluginListener &participantTable(const Registration &r) {
    return *static_cast<const DISCParticipantDiscoveryPluginListener *>(r.listener);
}

const DISCEndpointDiscoveryPluginListener &endpointTable(const Registration &r) {
    return *static_cast<const DISCEndpointDiscoveryPluginListener *>(r.listener);
}

// The listener data: the address of the manager's copy of the plug-in.
void *dataOf(const Registration &r) { return &r.handle->pluginData; }

// A participant's discovery record and the storage it points into.
struct ParticipantRecord {
    DISCParticipantParameters parameters{};
    DISCParticipantDiscoveryData data{};
    std::vector<uint8_t> userData;
    std::string domainTag;
    std::optional<std::string> name;
    std::optional<std::string> roleName;
    // Owns the text that the entries of properties point into, so it must not change once bind has
    // run.
    std::vector<std::pair<std::string, std::string>> propertyText;
    std::vector<DISCProperty> properties;

    ParticipantRecord() = default;
    // Not copyable, because data points to parameters and parameters points into the strings and
    // vectors beside it. A member by member copy would still point into the original and dangle
    // once that is gone.
    ParticipantRecord(const ParticipantRecord &) = delete;
    ParticipantRecord &operator=(const ParticipantRecord &) = delete;

    // Fills the record from an announcement. The owned storage is assigned first and bind comes
    // last, since bind takes the addresses of that storage; assigning a string or vector
    // afterwards could leave the record with stale pointers.
    void fill(const ParticipantAnnouncement &a) {
        userData = a.userData;
        domainTag = a.domainTag;
        name = a.name;
        roleName = a.roleName;
        propertyText = a.properties;
        setPartition(a.partition);
        parameters.domainId = a.domainId;
        parameters.leaseDuration = a.leaseDuration;
        parameters.builtinEndpoints = a.builtinEndpoints;
        // The first octet is the high one: {0x12, 0x34} becomes 0x1234.
        parameters.vendorId = uint16_t((a.vendor[0] << 8) | a.vendor[1]);
        copyLocators(&parameters.defaultUnicastLocators, a.defaultUnicast, DISC_DEFAULT_UNICAST_LOCATOR_MAX);
        copyLocators(&parameters.metatrafficUnicastLocators, a.metatrafficUnicast,
                     DISC_METATRAFFIC_UNICAST_LOCATOR_MAX);
        copyLocators(&parameters.metatrafficMulticastLocators, a.metatrafficMulticast,
                     DISC_METATRAFFIC_MULTICAST_LOCATOR_MAX);
        bind(a.guid);
    }

    // Fills the record from a participant of this process through its link. Name, role name,
    // properties and partition come from describeSelf, and the rest is asked of the link directly,
    // except the lease duration and the built-in endpoint bits, which are constants here. As in
    // the other overload, bind must come last.
    void fill(ParticipantLink &link) {
        userData = link.userData();
        domainTag = link.domainTag();
        ParticipantAnnouncement self;
        link.describeSelf(&self);
        name = std::move(self.name);
        roleName = std::move(self.roleName);
        propertyText = std::move(self.properties);
        setPartition(self.partition);
        parameters.domainId = link.domainId();
        parameters.leaseDuration = ZUVNtpTime{100, 0};
        parameters.builtinEndpoints = mig::kBuiltinParticipantAnnouncer | mig::kBuiltinParticipantDetector |
                                      mig::kBuiltinPublicationsAnnouncer | mig::kBuiltinPublicationsDetector |
                                      mig::kBuiltinSubscriptionsAnnouncer | mig::kBuiltinSubscriptionsDetector;
        link.locators(&parameters.defaultUnicastLocators, &parameters.metatrafficUnicastLocators,
                      &parameters.metatrafficMulticastLocators);
        PRESGuid guid = link.guid();
        // The record's key has to name the participant entity, so the object id is set whatever
        // the link returned.
        guid.objectId = PRES_OBJECT_ID_PARTICIPANT;
        bind(guid);
    }

private:
    // The names joined by ',', cut to the record's buffer.
    void setPartition(const std::string &text) {
        // One octet is kept for the terminator, which partitionLength does not count: "A,B" gives
        // length 3 and a zero at index 3. Longer text is cut by octets, so the last name may be
        // incomplete.
        const size_t n = std::min(text.size(), size_t(DISC_PARTITION_BUFFER_SIZE - 1));
        std::copy_n(text.begin(), n, parameters.partition);
        parameters.partition[n] = '\0';
        parameters.partitionLength = uint32_t(n);
    }

    static void copyLocators(PRESLocatorQosPolicy *to, const std::vector<PRESLocator> &from, size_t max) {
        // The smallest of three limits wins: the locators given, the limit for this kind of list
        // and the capacity of the policy's array. With six locators and a limit of four, the first
        // four are copied and the others dropped without notice.
        const size_t n = std::min({from.size(), max, size_t(PRES_LOCATOR_LIST_MAX)});
        to->count = int32_t(n);
        std::copy_n(from.begin(), n, to->locator);
    }

    // Points the C record at the storage this object owns. Empty user data, an empty domain tag
    // and an empty property list are given as null, so a listener must test the pointer before
    // reading.
    void bind(const PRESGuid &guid) {
        parameters.protocolVersion = 0x0205;
        parameters.userData = userData.empty() ? nullptr : userData.data();
        parameters.userDataLength = int32_t(userData.size());
        parameters.domainTag = domainTag.empty() ? nullptr : domainTag.data();
        // Unlike the domain tag, a name that is set but empty gives a pointer to an empty string;
        // null means that no name was set.
        parameters.name = name.has_value() ? name->data() : nullptr;
        parameters.roleName = roleName.has_value() ? roleName->data() : nullptr;
        properties.clear();
        // Iterates by reference, so the pointers lead into propertyText and not into a temporary
        // pair. The address of properties is taken only after the loop, because push_back may move
        // the array.
        for (auto &[n, v] : propertyText) properties.push_back(DISCProperty{n.data(), v.data(), 1});
        parameters.property = properties.empty() ? nullptr : properties.data();
        parameters.propertyCount = int32_t(properties.size());
        data.guid = guid;
        data.parameters = &parameters;
    }
};

// A remote participant as discovery knows it: of this process, asserted
// by a plug-in, or announced by another process.
bool describeRemote(PRESParticipant *participant, const PRESGuid &guid, PRESParticipant *remote,
                    ParticipantRecord *out) {
    // A non-null remote only selects this path and is not dereferenced; the participant is looked
    // up by its GUID, and the record is filled inside the visit.
    if (remote != nullptr) {
        return visitInProcess(guid, [&](PRESParticipant *p) { out->fill(linkOf(p)); });
    }
    ParticipantAnnouncement a;
    // A participant asserted by a plug-in is looked for before those learned from other processes,
    // so the asserted description wins if both know the GUID.
    if (assertedAnnouncement(participant, guid, &a)) {
        out->fill(a);
        return true;
    }
    std::shared_ptr<WireDiscovery> wire = wireOf(linkOf(participant).guid());
    // False both when this participant has no discovery between processes and when that discovery
    // does not know the GUID; the caller then drops the event.
    if (wire == nullptr || !wire->remoteAnnouncement(guid, &a)) return false;
    out->fill(a);
    return true;
}

// Keeps the prefix and replaces the object id, so the GUID of any entity yields the key of its
// participant.
PRESGuid participantGuidOf(const PRESGuid &guid) {
    return PRESGuid{guid.hostId, guid.appId, guid.instanceId, PRES_OBJECT_ID_PARTICIPANT};
}

}  // namespace

// Counts every registered plug-in, also one without a listener, so true does not mean that
// registrationsOf will return anything.
bool hasDiscoveryPlugins(PRESParticipant *participant) {
    if (participant == nullptr) return false;
    DISCPluginManager *manager = linkOf(participant).discovery();
    if (manager == nullptr) return false;
    std::lock_guard<std::mutex> lock(manager->mutex);
    return !manager->plugins.empty();
}

// The record is described once and shared by all plug-ins, and only if there are any. It lives in
// this function, so its pointers hold only during the calls and a plug-in has to copy what it
// wants to keep.
void reportLocalParticipantEnabled(PRESParticipant *participant) {
    const std::vector<Registration> registered = registrationsOf(participant);
    if (registered.empty()) return;
    ParticipantRecord record;
    record.fill(linkOf(participant));
    for (const Registration &r : registered) {
        const DISCPluginListener_OnParticipant call = r.endpoint ? endpointTable(r).onAfterLocalParticipantEnabled
                                                                 : participantTable(r).onAfterLocalParticipantEnabled;
        if (call != nullptr) call(dataOf(r), r.handle, &record.data, nullptr);
    }
}

void reportLocalParticipantChanged(PRESParticipant *participant) {
    const std::vector<Registration> registered = registrationsOf(participant);
    if (registered.empty()) return;
    // Described anew for each change, so the plug-ins see the participant's present values and not
    // those reported when it was enabled.
    ParticipantRecord record;
    record.fill(linkOf(participant));
    for (const Registration &r : registered) {
        if (r.endpoint) continue;  // an endpoint plug-in's table has no such event
        const DISCPluginListener_OnParticipant call = participantTable(r).onAfterLocalParticipantChanged;
        if (call != nullptr) call(dataOf(r), r.handle, &record.data, nullptr);
    }
}

void reportLocalParticipantDeleted(PRESParticipant *participant) {
    const std::vector<Registration> registered = registrationsOf(participant);
    if (registered.empty()) return;
    // Only the key is passed on, but it is read through the participant's link, so this has to run
    // while the participant still exists.
    const PRESGuid guid = participantGuidOf(linkOf(participant).guid());
    for (const Registration &r : registered) {
        const DISCPluginListener_OnGuid call = r.endpoint ? endpointTable(r).onBeforeLocalParticipantDeleted
                                                          : participantTable(r).onBeforeLocalParticipantDeleted;
        if (call != nullptr) call(dataOf(r), r.handle, &guid, nullptr);
    }
}

// Tells the plug-ins of a remote participant, with remote null when it is not of this process. If
// it can no longer be described, for example because it has gone since, no plug-in hears of it.
void reportRemoteParticipantEnabled(PRESParticipant *participant, const PRESGuid &guid, PRESParticipant *remote) {
    const std::vector<Registration> registered = registrationsOf(participant);
    if (registered.empty()) return;
    ParticipantRecord record;
    // Describing copies strings and lists and so may run out of memory. The event is then dropped
    // for all plug-ins alike, before the first has been called.
    try {
        if (!describeRemote(participant, guid, remote, &record)) return;
    } catch (const std::bad_alloc &) {
        return;  // the plug-ins hear of it no more than discovery could describe it
    }
    for (const Registration &r : registered) {
        if (r.endpoint) {
            // The endpoint table's callback returns a value, which is discarded: a plug-in cannot
            // stop the others from hearing the event.
            if (endpointTable(r).onAfterRemoteParticipantEnabled != nullptr) {
                (void)endpointTable(r).onAfterRemoteParticipantEnabled(dataOf(r), r.handle, &record.data, nullptr);
            }
        } else if (participantTable(r).onAfterRemoteParticipantEnabled != nullptr) {
            participantTable(r).onAfterRemoteParticipantEnabled(dataOf(r), r.handle, &record.data, nullptr);
        }
    }
}

// The way the participant ended chooses the callback. Participant plug-ins hear only of kIgnored.
// Endpoint plug-ins get the deleted callback for kIgnored and the unregistered one otherwise, with
// two flags: 1, 0 for an expired lease and 0, 1 for a participant that left.
void reportRemoteParticipantGone(PRESParticipant *participant, const PRESGuid &guid, RemoteParticipantEnd end) {
    const std::vector<Registration> registered = registrationsOf(participant);
    const PRESGuid key = participantGuidOf(guid);
    for (const Registration &r : registered) {
        if (!r.endpoint) {
            if (end == RemoteParticipantEnd::kIgnored && participantTable(r).onBeforeRemoteParticipantIgnored) {
                participantTable(r).onBeforeRemoteParticipantIgnored(dataOf(r), r.handle, &key, nullptr);
            }
            continue;
        }
        const DISCEndpointDiscoveryPluginListener &t = endpointTable(r);
        if (end == RemoteParticipantEnd::kIgnored) {
            if (t.onBeforeRemoteParticipantDeleted != nullptr) {
                t.onBeforeRemoteParticipantDeleted(dataOf(r), r.handle, &key, 1, nullptr);
            }
        } else if (t.onBeforeRemoteParticipantUnregistered != nullptr) {
            t.onBeforeRemoteParticipantUnregistered(dataOf(r), r.handle, &key,
                                                    end == RemoteParticipantEnd::kLeaseExpired ? 1 : 0,
                                                    end == RemoteParticipantEnd::kLeft ? 1 : 0, nullptr);
        }
    }
}

// The event decides which argument counts: a deletion passes on guid and ignores record, so record
// may be null then, while the other events pass on record and are dropped without one. Participant
// plug-ins are skipped, as only the endpoint table is asked for writer events.
void reportLocalWriter(PRESParticipant *participant, LocalEndpointEvent event, const PRESGuid &guid,
                       const DISCPublicationDiscoveryData *record) {
    // The loop keeps the returned copy alive until it ends, and the manager's lock is already
    // released when the callbacks run.
    for (const Registration &r : registrationsOf(participant)) {
        if (!r.endpoint) continue;
        const DISCEndpointDiscoveryPluginListener &t = endpointTable(r);
        if (event == LocalEndpointEvent::kDeleted) {
            if (t.onAfterLocalWriterDeleted != nullptr)
                t.onAfterLocalWriterDeleted(dataOf(r), r.handle, &guid, nullptr);
            continue;
        }
        // Whatever is neither a deletion nor kEnabled is reported as a change.
        const DISCPluginListener_OnWriter call =
            event == LocalEndpointEvent::kEnabled ? t.onAfterLocalWriterEnabled : t.onAfterLocalWriterChanged;
        if (call != nullptr && record != nullptr) call(dataOf(r), r.handle, record, nullptr);
    }
}

// Mirrors reportLocalWriter with the reader callbacks and the subscription record; a change to the
// rules of one belongs in the other too.
void reportLocalReader(PRESParticipant *participant, LocalEndpointEvent event, const PRESGuid &guid,
                       const DISCSubscriptionDiscoveryData *record) {
    for (const Registration &r : registrationsOf(participant)) {
        if (!r.endpoint) continue;
        const DISCEndpointDiscoveryPluginListener &t = endpointTable(r);
        if (event == LocalEndpointEvent::kDeleted) {
            if (t.onAfterLocalReaderDeleted != nullptr)
                t.onAfterLocalReaderDeleted(dataOf(r), r.handle, &guid, nullptr);
            continue;
        }
        const DISCPluginListener_OnReader call =
            event == LocalEndpointEvent::kEnabled ? t.onAfterLocalReaderEnabled : t.onAfterLocalReaderChanged;
        // Both tests are needed: a plug-in may leave the slot empty, and without a record there is
        // nothing to hand over.
        if (call != nullptr && record != nullptr) call(dataOf(r), r.handle, record, nullptr);
    }
}

}  // namespace zuv::disc
