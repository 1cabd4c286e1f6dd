// What a participant's discovery learnt, read for the participant's and its
// endpoints' queries: the remote participants and their parameters, the
// topics known, the writers and readers of the other participants with
// their announced parameters, and whether a matched one is alive.
//
// Discovery keeps no copy of its own: the participants of this process are
// read in place (under the domain registry's lock, so they stay while they
// are read) and the endpoints of other processes from the domain's endpoint
// directory.  Ignored participants and endpoints never show.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "disc/disc_private.h"
#include "disc/wire_discovery.h"
#include "pres/discovered_records.h"
#include "pres/endpoint_directory.h"
#include "pres/endpoint_visibility.h"
#include "pres/ignore_lists.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_builtin_channel.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/result.h"

namespace zuv::pres {

// Decides which remote entities a participant is shown and answers queries about them. Endpoint
// and topic lists start from discoveredEndpoints, which narrows the domain directory to fully
// discovered participants, then by visibility and ignore lists. A walk takes its whole list when
// begun, is stepped by its cursor and must be ended to free it. A participant record is described
// into heap storage, bound to it by pointers and kept on loan under the address of the caller's
// record until that address is returned. Local endpoints can be held by a call count, which each
// successful acquire must pair with a release.
bool isWriterObject(uint32_t objectId) {
    // The low byte of an object id is its kind: 0x00000102 gives 0x02, a writer, while 0x000100c7
    // gives 0xc7, which is not. The 0xc2 and 0xc3 forms belong to built-in writers.
    const uint32_t kind = objectId & 0xffu;
    return kind == 0x02 || kind == 0x03 || kind == 0xc2 || kind == 0xc3;
}

// An id can be neither a writer's nor a reader's, so a false isWriterObject does not make it a
// reader; the look-ups below test both.
bool isReaderObject(uint32_t objectId) {
    const uint32_t kind = objectId & 0xffu;
    return kind == 0x04 || kind == 0x07 || kind == 0xc4 || kind == 0xc7;
}

std::vector<disc::RemoteParticipant> fullyDiscovered(PRESParticipant *self) {
    std::vector<disc::RemoteParticipant> out = self->remotes.snapshot();
    // State 1 is the one counted as fully discovered; out is a copy, so erasing here leaves the
    // participant's own table alone.
    std::erase_if(out, [](const disc::RemoteParticipant &r) { return r.state != 1; });
    return out;
}

bool knowsParticipant(PRESParticipant *self, const PRESGuid &guid) { return self->remotes.knowsFully(guid); }

std::vector<PRESGuid> discoveredEndpoints(PRESParticipant *self, bool writers) {
    EndpointDirectory &directory = EndpointDirectory::ofDomain(self->domainId);
    // Taken once for the whole pass, so that each listed endpoint is judged against the same set
    // of participants.
    const std::vector<disc::RemoteParticipant> known = fullyDiscovered(self);
    std::vector<PRESGuid> out;
    EndpointVisibility visible(self->guid);
    for (const EndpointDirectory::Listed &l : directory.listed(writers)) {
        const bool discovered = std::any_of(known.begin(), known.end(), [&](const disc::RemoteParticipant &r) {
            return samePrefix(r.guid, l.participantGuid);
        });
        // These tests need only what the listing carries, so the full description is fetched just
        // for endpoints that pass them.
        if (!discovered || !visible.shows(l.participantGuid, l.securityAttributes)) continue;
        EndpointDirectory::Described d;
        // An endpoint that can no longer be described since it was listed is left out rather than
        // failing the whole list.
        if (!directory.describe(l.guid, writers, &d)) continue;
        // The ignore test comes last because it takes the topic name, which only the description
        // supplies.
        if (isRemoteIgnored(self->guid, l.guid, d.descriptor.topicName)) continue;
        out.push_back(l.guid);
    }
    return out;
}

// Runs the tests for one GUID instead of building the list. The changes pointer is handed on
// before visibility and ignoring are checked, so its value means something only when the result is
// true.
bool isDiscoveredEndpoint(PRESParticipant *self, const PRESGuid &guid, bool writers, uint64_t *changes) {
    if (!knowsParticipant(self, guid)) return false;
    uint32_t securityAttributes = 0;
    if (!EndpointDirectory::ofDomain(self->domainId).announcedChanges(guid, writers, changes, &securityAttributes)) {
        return false;
    }
    if (!EndpointVisibility(self->guid).shows(guid, securityAttributes)) return false;
    return !isRemoteIgnored(self->guid, guid, std::string());
}

PsEndpoint *localEndpointOf(PRESParticipant *participant, const PRESGuid &guid) {
    // The kind is checked before the look-up because the result is cast to PsEndpoint, which holds
    // only for writers and readers.
    if (participant == nullptr || !(isWriterObject(guid.objectId) || isReaderObject(guid.objectId))) return nullptr;
    auto *endpoint = static_cast<PsEndpoint *>(PRESParticipant_lookupEntity(participant, guid.objectId));
    // The object's own writer flag must agree with the kind in the id; otherwise callers could
    // downcast to the wrong endpoint type.
    if (endpoint == nullptr || endpoint->writer != isWriterObject(guid.objectId)) return nullptr;
    return endpoint;
}

// Unlike localEndpointOf, this searches the entity table itself, so that finding the endpoint and
// counting the call happen under one hold of the participant's mutex.
PsEndpoint *acquireLocalEndpoint(PRESParticipant *participant, const PRESGuid &guid) {
    if (participant == nullptr || !(isWriterObject(guid.objectId) || isReaderObject(guid.objectId))) return nullptr;
    std::lock_guard<std::mutex> lock(participant->mutex);
    auto it = participant->entities.find(guid.objectId);
    if (it == participant->entities.end()) return nullptr;
    auto *endpoint = static_cast<PsEndpoint *>(it->second);
    if (endpoint->writer != isWriterObject(guid.objectId)) return nullptr;
    // Counted while the mutex is still held: after unlocking, a deletion could see no call under
    // way and free the endpoint before the count rose.
    endpoint->calls.fetch_add(1, std::memory_order_acq_rel);
    return endpoint;
}

// To be called once for each non-null endpoint that acquireLocalEndpoint or acquireOwnedEndpoint
// gave. The pointer is not tested for null and must not be used afterwards.
void releaseLocalEndpoint(PsEndpoint *endpoint) { endpoint->calls.fetch_sub(1, std::memory_order_acq_rel); }

PsEndpoint *acquireOwnedEndpoint(const LocalEndpoint &engine) {
    PsEndpoint *endpoint = engine.owner();
    // No participant mutex is taken here, so the count alone does not protect the step between
    // reading the owner and raising it; the caller's guarantee covers that.
    if (endpoint != nullptr) endpoint->calls.fetch_add(1, std::memory_order_acq_rel);
    return endpoint;
}

bool visitParticipantOf(PRESParticipant *self, const PRESGuid &guid,
                        const std::function<void(PRESParticipant *)> &visit) {
    // The participant's own prefix is served directly, so the visit then runs without the registry
    // look-up the other branch makes.
    if (samePrefix(self->guid, guid)) {
        visit(self);
        return true;
    }
    return disc::visitInProcess(guid, visit);
}

}  // namespace zuv::pres

using namespace zuv::pres;

namespace {

// ---- Remote participants -------------------------------------------------------------

// Storage the lent records point into, until they are returned.
template <typename Lent>
class LentRegistry {
public:
    // Keeping a second loan under the same record address replaces the first and frees its
    // storage, so pointers copied out of the earlier record end there.
    void keep(const void *record, std::unique_ptr<Lent> lent) {
        std::lock_guard<std::mutex> lock(mutex_);
        lent_[record] = std::move(lent);
    }
    void release(const void *record) {
        // Declared before the lock, so it is destroyed after it: the strings and lists are freed
        // once the mutex is open again, and other loans do not wait for that.
        std::unique_ptr<Lent> gone;
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = lent_.find(record);
        // An address that was never lent, or was already returned, is ignored.
        if (it == lent_.end()) return;
        gone = std::move(it->second);
        lent_.erase(it);
    }

private:
    std::mutex mutex_;
    // Keyed by the address of the caller's record, not of the storage, since that address is all
    // the caller hands back.
    std::map<const void *, std::unique_ptr<Lent>> lent_;
};

LentRegistry<ParticipantStorage> &participantLoans() {
    // Never deleted, so a record returned while the process destroys its statics still finds a
    // live registry.
    static auto *loans = new LentRegistry<ParticipantStorage>();  // lives for the process
    return *loans;
}

// The count to report under a limit, where a negative limit is none: cut(10, 4) is 4, cut(3, 4) is
// 3 and cut(10, -1) is 10.
int32_t cut(size_t size, int32_t max) { return max < 0 || size <= size_t(max) ? int32_t(size) : max; }

// Keeps the properties while the caller's limits leave room for them
// (a negative limit is none).
class PropertyRoom {
public:
    explicit PropertyRoom(const PRESRemoteParticipantLimits &limits)
        : listMax_(limits.propertyListMax), stringRoom_(limits.propertyStringMax) {}
    // Takes the property whole or not at all, and changes neither the storage nor the room left
    // when it refuses. Names and values grow together, so equal indexes stay a pair.
    bool keep(ParticipantStorage *s, const std::string &name, const std::string &value) {
        // The 2 counts the terminating NUL of each string. With a string limit of 16, a
        // 5-character name and a 3-character value need 10 and leave 6, so a second pair of that
        // size is refused.
        const int32_t need = int32_t(name.size() + value.size() + 2);
        if ((listMax_ >= 0 && int32_t(s->names.size()) >= listMax_) || (stringRoom_ >= 0 && need > stringRoom_)) {
            return false;
        }
        // Only a real limit is counted down; an unlimited one must stay negative, as its sign is
        // what marks it.
        if (stringRoom_ >= 0) stringRoom_ -= need;
        s->names.push_back(name);
        s->values.push_back(value);
        return true;
    }

private:
    int32_t listMax_;
    int32_t stringRoom_;
};

// A participant of another process: the properties it was described with,
// within the limits.
bool describeOtherProcess(PRESParticipant *self, const PRESGuid &guid, const PRESRemoteParticipantLimits &limits,
                          ParticipantStorage *s) {
    if (!describeWireParticipant(self, guid, s)) return false;
    // The full lists are moved aside and refilled through PropertyRoom, so the limits apply the
    // same way as for a participant of this process.
    std::vector<std::string> names = std::move(s->names);
    std::vector<std::string> values = std::move(s->values);
    s->names.clear();
    s->values.clear();
    PropertyRoom room(limits);
    for (size_t i = 0; i < names.size(); ++i) {
        // Stops at the first property that does not fit, even if a later, smaller one would: the
        // caller gets an unbroken run from the start of the list.
        if (!room.keep(s, names[i], values[i])) break;
    }
    return true;
}

// An in-process participant as it announces itself.
void describeInProcess(PRESParticipant *remote, const PRESRemoteParticipantLimits &limits, ParticipantStorage *s) {
    PRESLocatorQosPolicy unicast{}, metaUnicast{}, metaMulticast{};
    // Called before the mutex is taken: it is not recursive, so a callee locking it again from
    // under the guard below would deadlock.
    PRESParticipant_getLocators(remote, &unicast, &metaUnicast, &metaMulticast);
    std::lock_guard<std::mutex> lock(remote->mutex);
    const PropertyStore &store = remote->store;
    s->userData = store.userData;
    PropertyRoom room(limits);
    for (const PropertyStore::Entry &e : store.properties) {
        // Properties not marked for propagation are passed over without using room, since keep is
        // not called for them; only a refused one ends the loop.
        if (e.propagate != 0 && !room.keep(s, e.name, e.value)) break;
    }
    s->name = store.hasName ? store.name : std::string();
    s->hasName = store.hasName;
    s->roleName = store.hasRoleName ? store.roleName : std::string();
    s->hasRoleName = store.hasRoleName;
    s->domainTag = remote->domainTag;
    s->partition = store.partition;
    s->transportInfo = remote->transportInfo;
    s->params.domainId = remote->domainId;
    s->params.leaseDuration = remote->property.discovery.participantLivelinessLeaseDuration;
    s->params.builtinEndpoints = remote->builtinEndpointMask;
    s->params.vendorBuiltinEndpoints = remote->vendorBuiltinEndpointMask;
    const PRESProductVersion &v = remote->property.presentation.productVersion;
    s->params.productVersion =
        DISCProductVersion{uint8_t(v.major), uint8_t(v.minor), uint8_t(v.release), uint8_t(v.revision)};
    s->params.defaultUnicastLocators = unicast;
    s->params.metatrafficUnicastLocators = metaUnicast;
    s->params.metatrafficMulticastLocators = metaMulticast;
}

// Points the parameters into the storage, so it must run once the storage is filled. Changing the
// strings or lists afterwards could leave the pointers dangling; moving the unique_ptr that owns
// the storage does not.
void bindParticipant(ParticipantStorage *s, const PRESRemoteParticipantLimits &limits) {
    DISCParticipantParameters &p = s->params;
    // An in-process description leaves the version at zero, so it is filled in here.
    if (p.protocolVersion == 0) p.protocolVersion = 0x0205;  // a participant of another process tells its own
    p.userDataLength = cut(s->userData.size(), limits.userDataMax);
    p.userData = p.userDataLength > 0 ? s->userData.data() : nullptr;
    s->properties.clear();
    for (size_t i = 0; i < s->names.size(); ++i) {
        s->properties.push_back(DISCProperty{s->names[i].data(), s->values[i].data(), 1});
    }
    // Read only after the loop, because push_back may move the array while it grows.
    p.property = s->properties.empty() ? nullptr : s->properties.data();
    p.propertyCount = int32_t(s->properties.size());
    p.transportInfoCount = cut(s->transportInfo.size(), limits.transportInfoMax);
    p.transportInfo = p.transportInfoCount > 0 ? s->transportInfo.data() : nullptr;
    // A null pointer tells a name that was never set from one set to an empty string.
    p.name = s->hasName ? s->name.data() : nullptr;
    p.roleName = s->hasRoleName ? s->roleName.data() : nullptr;
    p.domainTag = s->domainTag.empty() ? nullptr : s->domainTag.data();
    // Partition text is copied into a fixed buffer, unlike the lent strings, and cut to leave one
    // byte for the NUL; partitionLength does not count that byte.
    const size_t partition = std::min(s->partition.size(), size_t(DISC_PARTITION_BUFFER_SIZE - 1));
    std::memcpy(p.partition, s->partition.data(), partition);
    p.partition[partition] = '\0';
    p.partitionLength = uint32_t(partition);
}

// ---- Topics ----------------------------------------------------------------------------

struct TopicWalk {
    // Filled when the walk begins and not refreshed, so topics that appear or go later do not
    // change it.
    std::vector<PRESInstanceHandle> handles;
    size_t next = 0;
};

// The 32-bit FNV-1a hash: each byte is XORed in before the multiplication, which wraps modulo
// 2^32. The name "a" gives 0xe40c292c.
uint32_t nameHash(const std::string &name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

std::vector<PRESTopic *> ownTopics(PRESParticipant *self) {
    PsEntities *entities = entitiesOf(self);
    // A participant without publish-subscribe entities simply has no topics.
    if (entities == nullptr) return {};
    std::lock_guard<std::mutex> lock(entities->mutex);
    std::vector<PRESTopic *> out;
    for (PRESTopic *t : entities->topics) {
        if (!PRESBuiltinChannel_isServiceRequestTopic(t->name.c_str())) out.push_back(t);
    }
    return out;
}

// The topics only discovered: one handle per name no own topic has, made
// from the announcing participant's prefix and the name.
std::vector<PRESInstanceHandle> discoveredTopics(PRESParticipant *self, std::vector<std::string> ownNames) {
    std::vector<PRESInstanceHandle> out;
    EndpointDirectory &directory = EndpointDirectory::ofDomain(self->domainId);
    // Writers are gone through first, so a topic that has both kinds takes its handle from a
    // writer's participant.
    for (const bool writers : {true, false}) {
        for (const PRESGuid &guid : discoveredEndpoints(self, writers)) {
            EndpointDirectory::Described d;
            if (!directory.describe(guid, writers, &d)) continue;
            const std::string &name = d.descriptor.topicName;
            if (std::find(ownNames.begin(), ownNames.end(), name) != ownNames.end()) continue;
            // The by-value list also collects names already found, so a topic announced by several
            // endpoints yields one handle.
            ownNames.push_back(name);
            PRESGuid topic = guid;
            // The shift drops the hash's top 8 bits and frees the low byte for the kind: for the
            // topic "a", 0xe40c292c becomes 0x0c292c00 before the kind is set.
            topic.objectId = (nameHash(name) << 8) | PRES_ENTITY_KIND_TOPIC;
            out.push_back(endpointHandle(topic));
        }
    }
    return out;
}

bool sameHandle(const PRESInstanceHandle &a, const PRESInstanceHandle &b) {
    // Invalid handles match nothing, not even each other, so a zeroed handle cannot select a
    // topic.
    return a.isValid != 0 && b.isValid != 0 && std::memcmp(a.keyHash, b.keyHash, 16) == 0;
}

// The limit does not count the NUL, so the buffer needs max + 1 bytes: with max 3, "Square"
// becomes "Squ" with the NUL at index 3. A null buffer means the caller does not want the name.
void copyName(char *buffer, const std::string &name, uint32_t max) {
    if (buffer == nullptr) return;
    const size_t n = std::min(name.size(), size_t(max));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
}

// ---- Remote endpoint walks --------------------------------------------------------------

struct EndpointWalk {
    std::vector<PRESGuid> guids;
    // Index of the next GUID to hand out; once it equals the list's size the walk is over.
    size_t next = 0;
};

int beginEndpointWalk(PRESPsService *service, bool writers, void **cursor, int32_t *count) {
    PRESParticipant *self = serviceParticipant(service);
    if (self == nullptr || cursor == nullptr) return 0;
    auto walk = std::make_unique<EndpointWalk>();
    try {
        walk->guids = discoveredEndpoints(self, writers);
    } catch (const std::bad_alloc &) {
        // The unique_ptr frees the walk and the caller's cursor is left unwritten, so there is
        // nothing to end after a failure.
        return 0;
    }
    if (count != nullptr) *count = int32_t(walk->guids.size());
    *cursor = walk.release();
    return 1;
}

// Returns 1 with a handle or 0 when none is left: a walk of two endpoints succeeds twice and gives
// 0 on the third call. An endpoint may have gone since the walk began.
int nextEndpoint(void *cursor, PRESInstanceHandle *handle) {
    auto *walk = static_cast<EndpointWalk *>(cursor);
    if (walk == nullptr || handle == nullptr || walk->next >= walk->guids.size()) return 0;
    *handle = endpointHandle(walk->guids[walk->next++]);
    return 1;
}

}  // namespace

extern "C" {

int PRESParticipant_getRemoteParticipantProperty(PRESParticipant *self, DISCParticipantParameters *property,
                                                 const PRESRemoteParticipantLimits *limits, const PRESGuid *guid,
                                                 REDAWorker *) {
    if (self == nullptr || property == nullptr || guid == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    // Without limits from the caller all four are -1, which cut and PropertyRoom read as
    // unlimited.
    const PRESRemoteParticipantLimits noLimits{-1, -1, -1, -1};
    const PRESRemoteParticipantLimits &l = limits != nullptr ? *limits : noLimits;
    // The participant itself is not remote, so asking for its own GUID gives NOT_FOUND, as does
    // one not yet fully discovered.
    if (samePrefix(self->guid, *guid) || !knowsParticipant(self, *guid)) return ZUV_RESULT_NOT_FOUND;
    auto storage = std::make_unique<ParticipantStorage>();
    try {
        // Participants of this process are read directly; the wire description is tried only when
        // the visit finds none.
        const bool found = zuv::disc::visitInProcess(
            *guid, [&](PRESParticipant *remote) { describeInProcess(remote, l, storage.get()); });
        if (!found && !describeOtherProcess(self, *guid, l, storage.get())) return ZUV_RESULT_NOT_FOUND;
        bindParticipant(storage.get(), l);
    } catch (const std::bad_alloc &) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    *property = storage->params;
    // The caller's copy points into this storage, so it must come back through the same address:
    // returning a copy of the record held elsewhere releases nothing.
    participantLoans().keep(property, std::move(storage));
    return ZUV_RESULT_OK;
}

void PRESParticipant_returnRemoteParticipantProperty(PRESParticipant *, DISCParticipantParameters *property) {
    // The record itself is not cleared, so its pointers must not be followed after this.
    if (property != nullptr) participantLoans().release(property);
}

// ---- Topics ----------------------------------------------------------------------------

int PRESParticipant_beginGetTopicTypes(PRESParticipant *self, void **cursor, int32_t *count, REDAWorker *worker) {
    if (self == nullptr || cursor == nullptr) return 0;
    auto walk = std::make_unique<TopicWalk>();
    try {
        std::vector<std::string> names;
        for (PRESTopic *topic : ownTopics(self)) {
            PRESInstanceHandle handle{};
            PRESTopic_getInstanceHandle(topic, &handle);
            walk->handles.push_back(handle);
            // Own names are collected so that discoveredTopics leaves them out and a topic both
            // created here and discovered is listed once, under its own handle.
            names.emplace_back(PRESTopic_getTopicName(topic, worker));
        }
        for (const PRESInstanceHandle &h : discoveredTopics(self, names)) walk->handles.push_back(h);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (count != nullptr) *count = int32_t(walk->handles.size());
    *cursor = walk.release();
    return 1;
}

int PRESParticipant_getNextTopicType(PRESParticipant *, void *cursor, PRESInstanceHandle *handle) {
    auto *walk = static_cast<TopicWalk *>(cursor);
    if (walk == nullptr || handle == nullptr || walk->next >= walk->handles.size()) return 0;
    *handle = walk->handles[walk->next++];
    return 1;
}

int PRESParticipant_endGetTopicTypes(PRESParticipant *, void *cursor) {
    // Frees the walk whether or not it was read to its end; a null cursor does nothing.
    delete static_cast<TopicWalk *>(cursor);
    return 1;
}

// Tells three outcomes apart for a valid handle: an own topic is described, a topic known only
// from discovery gives UNSUPPORTED, and any other gives NOT_FOUND.
int PRESParticipant_getTopicPropertyByHandle(PRESParticipant *self, PRESTopicProperty *property, char *topicName,
                                             char *typeName, uint32_t nameMax, const PRESInstanceHandle *handle,
                                             REDAWorker *worker) {
    if (self == nullptr || property == nullptr || handle == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::vector<std::string> names;
    try {
        for (PRESTopic *topic : ownTopics(self)) {
            PRESInstanceHandle own{};
            PRESTopic_getInstanceHandle(topic, &own);
            // Added before the handle is compared, because discoveredTopics needs every own name
            // when none of them matches.
            names.emplace_back(PRESTopic_getTopicName(topic, worker));
            if (!sameHandle(own, *handle)) continue;
            if (!PRESTopic_getProperty(topic, property, worker)) return ZUV_RESULT_ERROR;
            copyName(topicName, PRESTopic_getTopicName(topic, worker), nameMax);
            copyName(typeName, PRESTopic_getTypeName(topic, worker), nameMax);
            return ZUV_RESULT_OK;
        }
        // Discovered handles are not stored; the list is derived again from prefixes and names and
        // searched for the one given.
        for (const PRESInstanceHandle &h : discoveredTopics(self, names)) {
            if (sameHandle(h, *handle)) return ZUV_RESULT_UNSUPPORTED;
        }
    } catch (const std::bad_alloc &) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    return ZUV_RESULT_NOT_FOUND;
}

int PRESParticipant_containsEntity(PRESParticipant *self, const PRESGuid *guid, REDAWorker *) {
    if (self == nullptr || guid == nullptr || !samePrefix(self->guid, *guid)) return 0;
    // The participant's own object id is answered here, without a search of its entities.
    if (guid->objectId == PRES_OBJECT_ID_PARTICIPANT) return 1;
    return PRESParticipant_lookupEntity(self, guid->objectId) != nullptr ? 1 : 0;
}

// ---- Remote endpoint walks --------------------------------------------------------------

int PRESPsService_beginGetRemoteWriters(PRESPsService *self, void **cursor, int32_t *count, REDAWorker *) {
    return beginEndpointWalk(self, true, cursor, count);
}

int PRESPsService_getNextRemoteWriter(PRESPsService *, int *, int, void *cursor, PRESInstanceHandle *handle,
                                      REDAWorker *) {
    return nextEndpoint(cursor, handle);
}

int PRESPsService_endGetRemoteWriters(PRESPsService *, void *cursor, REDAWorker *) {
    // The cursor must come from beginEndpointWalk, as it is cast back to that type; ending early
    // or passing null is allowed.
    delete static_cast<EndpointWalk *>(cursor);
    return 1;
}

int PRESPsService_beginGetRemoteReaders(PRESPsService *self, void **cursor, int32_t *count, REDAWorker *) {
    return beginEndpointWalk(self, false, cursor, count);
}

int PRESPsService_getNextRemoteReader(PRESPsService *, int *, int, void *cursor, PRESInstanceHandle *handle,
                                      REDAWorker *) {
    return nextEndpoint(cursor, handle);
}

int PRESPsService_endGetRemoteReaders(PRESPsService *, void *cursor, REDAWorker *) {
    delete static_cast<EndpointWalk *>(cursor);
    return 1;
}

}  // extern "C"
