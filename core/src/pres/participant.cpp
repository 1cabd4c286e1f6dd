// The core participant: identity, property, locators, entity tables,
// remote participants, built-in channels and the facade's entry ports.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <set>
#include <vector>

#include "disc/disc_private.h"
#include "pres/discovered_records.h"
#include "pres/endpoint_crypto.h"
#include "pres/endpoint_directory.h"
#include "pres/endpoint_visibility.h"
#include "pres/flow_controller.h"
#include "pres/ignore_lists.h"
#include "pres/listener_engine.h"
#include "pres/participant_private.h"
#include "pres/remote_topics.h"
#include "pres/participant_trust.h"
#include "qolvcore/netio_capture.h"
#include "pres/ps_entities.h"
#include "qolvcore/event.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_locator_reachability.h"
#include "qolvcore/reda_string.h"

using zuv::pres::setReason;

namespace {

using PrefixKey = std::vector<uint32_t>;

// The live participants of the process: their GUID prefixes (which must
// differ) and their user objects.
struct LiveParticipants {
    // Guards both containers below. Creation, deletion and the lookup by user object take it.
    std::mutex mutex;
    std::set<PrefixKey> prefixes;
    // Searched one by one by PRESParticipant_fromUserObject. PRESParticipant_new adds an entry
    // together with its prefix, and PRESParticipant_delete removes both under one lock, so the two
    // containers stay in step.
    std::vector<PRESParticipant *> participants;
};

LiveParticipants &live() {
    // Allocated once and not destroyed, so a participant deleted while static objects are being
    // torn down still finds a working mutex.
    static LiveParticipants *l = new LiveParticipants();  // lives for the process
    return *l;
}

// The object id is left out, so the GUID of a participant and that of one of its endpoints give
// the same key. PRESParticipant_ignoreRemoteParticipant relies on this when it compares GUIDs.
PrefixKey prefixKeyOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId}; }

// A null source gives an empty list, and a negative or too large count is clamped before it sizes
// the copy. The destination is zeroed first, so the source must not be the same object, or its
// entries would be gone before they are copied.
void copyLocators(PRESLocatorQosPolicy *dst, const PRESLocatorQosPolicy *src) {
    std::memset(dst, 0, sizeof *dst);
    if (src != nullptr) {
        const int32_t n = std::clamp(src->count, 0, PRES_LOCATOR_LIST_MAX);
        dst->count = n;
        std::memcpy(dst->locator, src->locator, sizeof(PRESLocator) * static_cast<size_t>(n));
    }
}

// The user object: at least `size` octets aligned as asked, kept with the
// raw block it was carved from.
struct UserObjectBlock {
    // What the heap returned; this is the pointer that must be freed.
    void *raw = nullptr;
    // The rounded address inside the raw block, which callers see as the user object.
    void *aligned = nullptr;
};

// A size of zero or less means that no user object is wanted: that is a success, and the block
// stays empty. Otherwise the result goes both into the block, for freeing, and into the
// participant, for use.
bool allocateUserObject(PRESParticipant *self, int32_t size, int32_t alignment, UserObjectBlock *block) {
    if (size <= 0) {
        return true;
    }
    const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : 8;
    // Only a power of two has no bit in common with itself less one: 16 & 15 is 0, while 12 & 11
    // is 8 and is refused. The rounding mask below works only for powers of two.
    if ((align & (align - 1)) != 0) {
        return false;
    }
    void *raw = nullptr;
    // The extra alignment octets make room for moving the start up; without them the rounded
    // object could run past the end of the block.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&raw, static_cast<size_t>(size) + align, -1, 0, 0, "PRESParticipant_new",
                                               ZUV_OSAPI_HEAP_KIND_MEMORY, "PRESParticipantUserObject")) {
        return false;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    block->raw = raw;
    // Rounds up to the next multiple of the alignment. With alignment 16, an address ending in
    // 0x08 becomes 0x08 + 15 = 0x17, masked to 0x10: a shift of 8, less than the 16 spare octets,
    // so the full size still fits.
    block->aligned = reinterpret_cast<void *>((address + align - 1) & ~(uintptr_t{align} - 1));
    self->userObject = block->aligned;
    return true;
}

}  // namespace

namespace zuv::pres {

// The first manager to attach wins. A second attempt returns false and leaves the first in place
// until it detaches.
bool attachDiscovery(PRESParticipant *participant, DISCPluginManager *manager) {
    std::lock_guard<std::mutex> lock(participant->mutex);
    if (participant->discovery != nullptr) {
        return false;
    }
    participant->discovery = manager;
    return true;
}

void detachDiscovery(PRESParticipant *participant, DISCPluginManager *manager) {
    std::lock_guard<std::mutex> lock(participant->mutex);
    // A manager that was refused by attachDiscovery can still call this without cutting off the
    // one that is attached.
    if (participant->discovery == manager) {
        participant->discovery = nullptr;
    }
}

// Service and forwarder are set and cleared as a pair under one lock, so a dispatch never sees the
// forwarder of a service that has gone. Like discovery, only one service can be attached at a
// time.
bool attachService(PRESParticipant *participant, PRESPsService *service, const PRESBuiltinChannelForwarder *forwarder) {
    std::lock_guard<std::mutex> lock(participant->mutex);
    if (participant->service != nullptr) {
        return false;
    }
    participant->service = service;
    participant->forwarder = forwarder;
    // The participant's writers answer topic queries (unless the
    // application handles them itself).
    try {
        // The emplace keeps a handler that is already registered under this key. An application
        // that called PRESParticipant_setChannelHandler before the service attached therefore
        // keeps its own handling of topic queries.
        participant->channels.emplace(ChannelKey{"DDSServiceRequest", 1},
                                      ChannelHandler{answerTopicQuery, participant});
    } catch (...) {
        // Undoes the attachment, so that a later attempt is not refused because of this failed
        // one.
        participant->service = nullptr;
        participant->forwarder = nullptr;
        return false;
    }
    return true;
}

void detachService(PRESParticipant *participant, PRESPsService *service) {
    std::lock_guard<std::mutex> lock(participant->mutex);
    if (participant->service == service) {
        participant->service = nullptr;
        participant->forwarder = nullptr;
    }
}

PRESGuid DiscoveryLink::guid() const { return participant_->guid; }

int32_t DiscoveryLink::domainId() const { return participant_->domainId; }

// The tag copied when the participant was created. It is returned by reference without a lock,
// which works because applyProperty does not write this copy.
const std::string &DiscoveryLink::domainTag() const { return participant_->domainTag; }

// Returns a copy made under the lock, since a property change may replace the stored octets at any
// moment.
std::vector<uint8_t> DiscoveryLink::userData() {
    std::lock_guard<std::mutex> lock(participant_->mutex);
    return participant_->store.userData;
}

// Fills the announcement from three sources in turn: the trust registry, the endpoint directory
// and the participant itself. Each is read under its own lock, and no two of these locks are
// nested here. Keep that order when adding a field, because a call to the directory or the trust
// registry from inside the participant's lock would reverse the locking order used elsewhere.
void DiscoveryLink::describeSelf(zuv::disc::ParticipantAnnouncement *out) {
    // Under the trust registry's lock only: it is never taken inside the
    // participant's.
    trustDescribeSelf(participant_, out);
    // Asked before the participant's lock: the directory's is never taken
    // inside it.
    const uint32_t channelBits = EndpointDirectory::ofDomain(participant_->domainId).channelBitsOf(participant_->guid);
    std::lock_guard<std::mutex> lock(participant_->mutex);
    const PropertyStore &store = participant_->store;
    // Name and role name are copied only when they were set, so the announcement can tell an
    // absent name from an empty one.
    if (store.hasName) out->name = store.name;
    if (store.hasRoleName) out->roleName = store.roleName;
    out->partition = store.partition;
    for (const PropertyStore::Entry &e : store.properties) {
        // Only properties marked for propagation leave the process; the others stay local.
        if (e.propagate != 0) out->properties.emplace_back(e.name, e.value);
    }
    const PRESProductVersion &v = participant_->property.presentation.productVersion;
    out->productVersion[0] = uint8_t(v.major);
    out->productVersion[1] = uint8_t(v.minor);
    out->productVersion[2] = uint8_t(v.release);
    out->productVersion[3] = uint8_t(v.revision);
    out->transportInfo = participant_->transportInfo;
    // Joins the monitoring bits kept by the participant with the channel bits the directory
    // reported before the lock was taken.
    out->vendorBuiltinEndpoints = participant_->vendorBuiltinEndpointMask | channelBits;
}

zuv::disc::RemoteParticipantTable &DiscoveryLink::remotes() { return participant_->remotes; }

bool DiscoveryLink::attachDiscovery(DISCPluginManager *manager) {
    // The qualified name is needed: unqualified, the call would find this member function instead
    // of the free one.
    return zuv::pres::attachDiscovery(participant_, manager);
}

void DiscoveryLink::detachDiscovery(DISCPluginManager *manager) { zuv::pres::detachDiscovery(participant_, manager); }

// The lock covers only the reading of the pointer. It does not keep the manager attached after the
// call returns.
DISCPluginManager *DiscoveryLink::discovery() {
    std::lock_guard<std::mutex> lock(participant_->mutex);
    return participant_->discovery;
}

// Looks through the unicast and the multicast metatraffic lists, but not the default unicast one.
// Two locators are the same when kind, port and every address octet agree.
bool DiscoveryLink::hasMetatrafficLocator(const PRESLocator &locator) {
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
    // Held over both searches, since PRESParticipant_setProperty can replace the lists.
    std::lock_guard<std::mutex> lock(participant_->mutex);
    return has(participant_->metatrafficUnicast) || has(participant_->metatrafficMulticast);
}

// Only those the participant may see as its authentication stands.
std::vector<zuv::disc::ListedEndpoint> DiscoveryLink::listedEndpoints(bool writers) {
    std::vector<zuv::disc::ListedEndpoint> out;
    // Made once for the local participant and then asked about each endpoint, with the endpoint's
    // owner and its security attributes.
    EndpointVisibility visible(participant_->guid);
    for (const EndpointDirectory::Listed &e : EndpointDirectory::ofDomain(participant_->domainId).listed(writers)) {
        if (visible.shows(e.participantGuid, e.securityAttributes)) {
            out.push_back({e.guid, e.participantGuid, e.announcedChanges});
        }
    }
    return out;
}

ZUVNetioConfigurator *DiscoveryLink::netio() { return participant_->netio; }

// Null when PRESParticipant_new found network capture switched off. The caller shares ownership,
// so the manager stays alive while the caller uses it.
std::shared_ptr<ZUVNetioCapManager> DiscoveryLink::networkCapture() { return participant_->facade.capture; }

// The index follows the order in which PRESParticipant_new stores the factories: 0 for events, 1
// for receiving, 2 for asynchronous publishing.
ZUVOsapiThreadFactory *DiscoveryLink::eventThreads() { return participant_->threadFactories[0]; }

ZUVOsapiThreadFactory *DiscoveryLink::receiveThreads() { return participant_->threadFactories[1]; }

// Read under the lock because PRESParticipant_setProperty overwrites the whole property.
PRESThreadProperty DiscoveryLink::receiveThreadSettings() {
    std::lock_guard<std::mutex> lock(participant_->mutex);
    return participant_->property.facade.receiverPool.thread;
}

void DiscoveryLink::locators(PRESLocatorQosPolicy *defaultUnicast, PRESLocatorQosPolicy *metatrafficUnicast,
                             PRESLocatorQosPolicy *metatrafficMulticast) {
    PRESParticipant_getLocators(participant_, defaultUnicast, metatrafficUnicast, metatrafficMulticast);
}

// What discovery between processes learns reaches the participant's
// built-in readers at once (discovery calls these holding no lock).
void DiscoveryLink::remoteEndpointFound(const zuv::disc::EndpointAnnouncement &endpoint) {
    // The directory is changed before the announcement, so whoever reacts to the announcement
    // already finds the endpoint there. The directory is fetched by domain, so the participant's
    // own GUID goes along to say on whose behalf the endpoint is added.
    EndpointDirectory::ofDomain(participant_->domainId).addRemote(proxyOf(participant_->guid, endpoint));
    announceEndpointChange(participant_->domainId, endpoint.guid, endpoint.writer, participant_);
}

void DiscoveryLink::remoteEndpointLost(const PRESGuid &endpoint) {
    EndpointDirectory::ofDomain(participant_->domainId).removeRemote(participant_->guid, endpoint);
    // A lost endpoint arrives as a bare GUID, without the writer flag that an announcement
    // carries, so its object id has to tell whether it was a writer.
    announceEndpointChange(participant_->domainId, endpoint, isWriterObject(endpoint.objectId), participant_);
}

void DiscoveryLink::statelessMessage(const PRESGuid &from, const std::vector<uint8_t> &message) {
    trustReceiveStateless(participant_, from, message);
}

void DiscoveryLink::secureSubmessage(const PRESGuid &from, const std::vector<uint8_t> &octets) {
    trustReceiveSecure(participant_, from, octets);
}

std::shared_ptr<zuv::rtps::MessageGuard> DiscoveryLink::messageGuard() { return trustMessageGuard(participant_); }

bool DiscoveryLink::sealBuiltinEndpoint(const PRESGuid &endpoint, bool writer, bool encrypted) {
    return zuv::pres::registerBuiltinEndpointCrypto(participant_, endpoint, writer, encrypted);
}

void DiscoveryLink::releaseBuiltinEndpoint(const PRESGuid &endpoint) {
    zuv::pres::unregisterBuiltinEndpointCrypto(participant_, endpoint);
}

void DiscoveryLink::offerBuiltinTokens(const PRESGuid &local, const PRESGuid &remote, bool remoteWriter) {
    zuv::pres::offerRemotePairTokens(local, zuv::pres::RemoteEndpointSide{remote, remoteWriter, 0});
}

bool DiscoveryLink::remoteParticipantMet(const PRESGuid &participant) {
    return trustMeetRemote(participant_, participant);
}

bool DiscoveryLink::admitsUnauthenticated() { return trustAdmitsUnauthenticated(participant_); }

// Three places hold state about a remote participant: the endpoint directory, the remote topics
// and the trust registry. Any new store of such state has to be cleared here as well.
void DiscoveryLink::remoteParticipantLost(const PRESGuid &participant) {
    EndpointDirectory::ofDomain(participant_->domainId).removeRemotesOf(participant_->guid, participant);
    forgetRemoteTopicsOf(participant_, participant);
    trustForgetRemote(participant_, participant);
}

void DiscoveryLink::remoteTopicFound(const zuv::disc::TopicAnnouncement &topic) {
    learnRemoteTopic(participant_, topic);
}

void DiscoveryLink::remoteTopicLost(const PRESGuid &topic) { forgetRemoteTopic(participant_, topic); }

void DiscoveryLink::remoteLivelinessAsserted(const PRESGuid &participant, bool manual) {
    EndpointDirectory::ofDomain(participant_->domainId).renewRemoteWritersOf(participant_->guid, participant, manual);
}

void DiscoveryLink::remoteChannelAnnounced(const zuv::disc::ParticipantAnnouncement &participant) {
    EndpointDirectory::ofDomain(participant_->domainId)
        .addRemoteChannel(participant_->guid, participant.guid, participant.vendorBuiltinEndpoints,
                          participant.metatrafficUnicast);
}

void DiscoveryLink::remoteParticipantsChanged() { announceDiscoveryChange(participant_->domainId, participant_); }

bool DiscoveryLink::feedBuiltinReader(void *reader, int32_t kind, DISCBuiltinTopicTransform transform) {
    return zuv::pres::feedBuiltinReader(participant_, static_cast<PRESPsReader *>(reader), kind, transform);
}

}  // namespace zuv::pres

namespace zuv::disc {

// Gives the discovery code its way into the participant: it works through the link's methods,
// which do the locking, instead of touching the fields.
ParticipantLink &linkOf(PRESParticipant *participant) { return participant->link; }

}  // namespace zuv::disc

// The block that is really allocated for a participant. Callers hold only the address of its first
// member, while the raw pointer of the user object stays hidden behind it for
// PRESParticipant_delete.
struct PRESParticipantStorage {
    // Must stay the first member: PRESParticipant_delete casts the participant pointer back to the
    // storage, which is right only while the two addresses are equal.
    PRESParticipant participant;
    UserObjectBlock userObject;
};

extern "C" {

namespace {

// A secure participant keeps its own copy of the local security block, so
// the state outlives the record the caller built it in.
void *keepSecurityState(PRESParticipant *self, void *given) {
    PRESParticipantPresentationProperty &p = self->property.presentation;
    // Without security the pointer given by the caller is kept as it is, and nothing is copied.
    if (p.secure == 0) return given;
    std::memcpy(self->localSecurityBlock, p.localSecurityBlock, sizeof self->localSecurityBlock);
    // The property's own pointer is redirected too, so code that reads the state through the
    // property also reaches the participant's copy. This works on self->property, so it must run
    // after the caller's property has been copied there.
    p.securityState = self->localSecurityBlock;
    return self->localSecurityBlock;
}

// What a property change may not touch of the security the participant
// was created with.
struct CreationSecurity {
    int32_t secure;
    uint32_t attributes[4];
    uint8_t block[PRES_LOCAL_SECURITY_BLOCK_SIZE];
    // Only the address is saved. For a secure participant it points to the participant's own
    // block, which stays where it is.
    const void *state;
};

// Copies by value, because the property it reads is overwritten as a whole before
// restoreCreationSecurity runs.
CreationSecurity creationSecurityOf(const PRESParticipantPresentationProperty &p) {
    CreationSecurity kept{p.secure, {}, {}, p.securityState};
    std::memcpy(kept.attributes, p.securityAttributes, sizeof kept.attributes);
    std::memcpy(kept.block, p.localSecurityBlock, sizeof kept.block);
    return kept;
}

// Puts back all four saved parts. A participant created with security thus stays secure even if a
// later property says secure is 0, and its state pointer does not move to a record of the caller.
void restoreCreationSecurity(PRESParticipantPresentationProperty *p, const CreationSecurity &kept) {
    p->secure = kept.secure;
    std::memcpy(p->securityAttributes, kept.attributes, sizeof kept.attributes);
    std::memcpy(p->localSecurityBlock, kept.block, sizeof kept.block);
    p->securityState = kept.state;
}

}  // namespace

// Creates a participant that is not yet enabled. The steps are: copy the property and arguments,
// make the flow-controller table, claim the GUID prefix in the process-wide registry, then set up
// the entity and the user object. Failures before registration free the pieces one by one; after
// registration PRESParticipant_delete does the undoing. A step added in between has to fit into
// the cleanup of its own phase.
PRESParticipant *PRESParticipant_new(int *failReason, const PRESGuid *guidPrefix, int32_t domainId,
                                     ZUVNetioConfigurator *netio, REDAWorkerFactory *workerFactory,
                                     ZUVEventActiveDatabase *database, ZUVClock *internalClock, ZUVClock *externalClock,
                                     REDAExclusiveArea *tableArea, REDAExclusiveArea *recordArea,
                                     REDAExclusiveArea *remoteArea, const PRESListenerPair *threadListener,
                                     const PRESListenerPair *entityFinalizeListener,
                                     const PRESParticipantProperty *property, const void *listener, uint32_t mask,
                                     void *securityState, ZUVOsapiThreadFactory *eventThreadFactory,
                                     ZUVOsapiThreadFactory *receiveThreadFactory,
                                     ZUVOsapiThreadFactory *asynchronousPublisherThreadFactory, REDAWorker *) {
    if (guidPrefix == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    auto *storage = new (std::nothrow) PRESParticipantStorage();
    if (storage == nullptr) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    PRESParticipant *self = &storage->participant;
    self->guid = *guidPrefix;
    // The caller supplies only the prefix; whatever object id came with it is replaced by that of
    // a participant.
    self->guid.objectId = PRES_OBJECT_ID_PARTICIPANT;
    self->domainId = domainId;
    if (!self->store.assign(*property)) {
        delete storage;
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    self->property = *property;
    // Must follow the structure copy above, which would otherwise overwrite what bind sets in the
    // property. applyProperty keeps the same order.
    self->store.bind(&self->property);
    // Copied once, here. A later property change goes into the store but does not change this tag.
    self->domainTag = self->store.domainTag;
    self->netio = netio;
    self->workerFactory = workerFactory;
    self->database = database;
    self->internalClock = internalClock;
    self->externalClock = externalClock;
    self->tableArea = tableArea;
    self->recordArea = recordArea;
    self->remoteArea = remoteArea;
    // The argument is read as an array of two pairs, and the finalize listener below as an array
    // of three. A caller with fewer entries would have memory read past the end of its array.
    if (threadListener != nullptr) {
        std::copy(threadListener, threadListener + 2, self->threadListener);
    }
    if (entityFinalizeListener != nullptr) {
        std::copy(entityFinalizeListener, entityFinalizeListener + 3, self->entityFinalizeListener);
    }
    self->listener = listener;
    self->listenerMask = mask;
    self->securityState = keepSecurityState(self, securityState);
    self->threadFactories[0] = eventThreadFactory;
    self->threadFactories[1] = receiveThreadFactory;
    self->threadFactories[2] = asynchronousPublisherThreadFactory;
    // The facade functions at the end of the file receive only the facade and reach the network
    // configurator through this back pointer.
    self->facade.participant = self;
    self->facade.interpreter.participant = self;
    // Decided once, at creation: switching capture on later does not by this path give an existing
    // participant a manager.
    if (ZUVNetioCap_isNetworkCaptureEnabled()) self->facade.capture = zuv::netio::newCaptureManager();
    self->flowControllers = zuv::pres::newFlowControllerTable();
    if (self->flowControllers == nullptr) {
        delete storage;
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }

    LiveParticipants &l = live();
    {
        // The check and the insertion share one lock, so two creations with the same prefix cannot
        // both pass the test.
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.prefixes.count(prefixKeyOf(self->guid)) != 0) {
            zuv::pres::deleteFlowControllerTable(self);
            delete storage;
            setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
            return nullptr;
        }
        try {
            l.prefixes.insert(prefixKeyOf(self->guid));
            l.participants.push_back(self);
        } catch (...) {
            // When the insertion succeeded and the push_back then threw, the prefix would stay
            // taken for good. If the insertion itself threw, there is nothing to erase and this
            // does no harm.
            l.prefixes.erase(prefixKeyOf(self->guid));
            zuv::pres::deleteFlowControllerTable(self);
            delete storage;
            setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
            return nullptr;
        }
    }
    // The user object is allocated only if the entity was initialized, since the && stops at the
    // first failure.
    bool ok = PRESLocalEntity_initialize(&self->entity, tableArea) != 0 &&
              allocateUserObject(self, property->participantUserObjectSize, property->participantUserObjectAlignment,
                                 &storage->userObject);
    if (ok && self->entity.statusCondition != nullptr) {
        // Lets code that holds only the status condition get to the participant's user object.
        PRESStatusCondition_setUserObject(self->entity.statusCondition, self->userObject);
    }
    // The participant is in the registry by now, so freeing the storage alone would leave a
    // dangling entry there. The full deletion removes that entry too.
    if (!ok) {
        int ignored = 0;
        (void)PRESParticipant_delete(self, &ignored, nullptr);
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    return self;
}

// Takes the participant apart from the outside in: entities, listener engine, trust and discovery
// go first, then the registry entry, then what is recorded elsewhere under its GUID, and its
// memory last. A null participant counts as already deleted. The function always returns 1, and
// the failure reason is not written.
int PRESParticipant_delete(PRESParticipant *self, int *, REDAWorker *worker) {
    if (self == nullptr) {
        return 1;
    }
    // Entities go while the participant's tables, mutex and flow controllers still exist for them
    // to use.
    zuv::pres::destroyEntities(self, worker);
    zuv::pres::stopListenerEngine(self);
    zuv::pres::trustForget(self);
    zuv::disc::leave(self);
    zuv::pres::announceDiscoveryChange(self->domainId);
    DISCPluginManager *manager = nullptr;
    {
        // The pointer is taken and cleared under the lock, but the manager is told only after the
        // lock is released. The mutex is not recursive, so a call back into a DiscoveryLink method
        // that locks would otherwise hang.
        std::lock_guard<std::mutex> lock(self->mutex);
        manager = self->discovery;
        self->discovery = nullptr;
    }
    if (manager != nullptr) {
        zuv::disc::detachParticipant(manager);
    }
    LiveParticipants &l = live();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.prefixes.erase(prefixKeyOf(self->guid));
        // From here on PRESParticipant_fromUserObject no longer returns this participant.
        l.participants.erase(std::remove(l.participants.begin(), l.participants.end(), self), l.participants.end());
    }
    zuv::pres::forgetIgnoreLists(self->guid);
    zuv::pres::EndpointDirectory::ofDomain(self->domainId).removeRemotesOfOwner(self->guid);
    zuv::pres::forgetEveryRemoteTopic(self);
    // Controllers left over go first: their finalizers may read the
    // participant's record in its user object.
    zuv::pres::deleteFlowControllerTable(self);
    REDAFastBufferPool_delete(self->locatorNodePool);
    auto *storage = reinterpret_cast<PRESParticipantStorage *>(self);
    PRESLocalEntity_finalize(&self->entity);
    // Frees the raw pointer, not the aligned one the participant handed out. It has to come before
    // the storage is deleted, because the raw pointer is kept there.
    ZUVOsapiHeap_freeMemoryInternal(storage->userObject.raw, 0, "PRESParticipant_delete", ZUV_OSAPI_HEAP_KIND_MEMORY,
                                    -1);
    delete storage;
    return 1;
}

// Stores the locators and transport information under the lock, then joins discovery and trust
// with the lock released. A repeated call succeeds without taking new locators or joining again; a
// participant that has been shut down is refused.
int PRESParticipant_enable(PRESParticipant *self, int *failReason, void *argument,
                           const PRESLocatorQosPolicy *defaultUnicast, const PRESLocatorQosPolicy *metatrafficUnicast,
                           const PRESLocatorQosPolicy *metatrafficMulticast, const PRESTransportInfoSeq *transportInfo,
                           REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->shutDown) {
            setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
            return 0;
        }
        // Comes before the test for a repeated call, so the caller learns the autoenable setting
        // in both cases.
        if (argument != nullptr) {
            *static_cast<int *>(argument) = self->property.autoenable;
        }
        if (self->enabled) {
            return 1;
        }
        copyLocators(&self->defaultUnicast, defaultUnicast);
        copyLocators(&self->metatrafficUnicast, metatrafficUnicast);
        copyLocators(&self->metatrafficMulticast, metatrafficMulticast);
        // The property is kept in step with the working lists, so PRESParticipant_getProperty
        // starts from the locators in use rather than those given at creation.
        self->property.presentation.defaultUnicastLocators = self->defaultUnicast;
        self->property.presentation.metatrafficUnicastLocators = self->metatrafficUnicast;
        self->property.presentation.metatrafficMulticastLocators = self->metatrafficMulticast;
        try {
            // Cleared first, so a null sequence leaves no entries behind. The assignment may
            // throw; the participant is not marked enabled at that point, and enabling can be
            // tried again.
            self->transportInfo.clear();
            if (transportInfo != nullptr && transportInfo->element != nullptr) {
                self->transportInfo.assign(transportInfo->element, transportInfo->element + transportInfo->length);
            }
        } catch (...) {
            setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
            return 0;
        }
        self->enabled = true;
    }
    // Outside the lock, because DiscoveryLink methods such as userData and describeSelf take the
    // same mutex, which a thread cannot lock twice.
    zuv::disc::join(self);
    zuv::pres::trustJoin(self);
    zuv::pres::announceDiscoveryChange(self->domainId);
    return 1;
}

int PRESParticipant_isEnabled(const PRESParticipant *self) {
    if (self == nullptr) {
        return 0;
    }
    // The mutex has to be locked through a const pointer, hence the cast; the participant's state
    // is only read.
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->enabled ? 1 : 0;
}

int PRESParticipant_postEnable(PRESParticipant *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Valid only between enabling and shutdown. Within that span it may be repeated, since it
    // merely sets a flag.
    if (!self->enabled || self->shutDown) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    self->postEnabled = true;
    return 1;
}

int PRESParticipant_isPostEnabled(const PRESParticipant *self) {
    if (self == nullptr) {
        return 0;
    }
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->postEnabled ? 1 : 0;
}

int PRESParticipant_enableAllEntities(PRESParticipant *self, int *failReason, void *, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        if (!self->enabled || self->shutDown) {
            setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
            return 0;
        }
        // Set before the entities are enabled, so the flag records that this call was accepted,
        // not that each entity came up. The lock is released before enableEntities runs.
        self->allEntitiesEnabled = true;
    }
    if (!zuv::pres::enableEntities(self, worker)) {
        setReason(failReason, ZUV_RESULT_ERROR);
        return 0;
    }
    return 1;
}

int PRESParticipant_areAllEntitiesEnabled(const PRESParticipant *self) {
    if (self == nullptr) {
        return 0;
    }
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->allEntitiesEnabled ? 1 : 0;
}

// Takes the participant out of trust and discovery early, but does not mark it as shut down, so
// PRESParticipant_isShutdown does not change.
int PRESParticipant_preShutdown(PRESParticipant *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // The leave calls are made here and again in PRESParticipant_shutdown, and discovery is left
    // once more on deletion. They must therefore put up with a participant that has already left.
    zuv::pres::trustLeave(self);
    zuv::disc::leave(self);
    zuv::pres::announceDiscoveryChange(self->domainId);
    return 1;
}

int PRESParticipant_preShutdownWakeup(PRESParticipant *self, int *failReason, REDAWorker *worker) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // A participant without an event database has nobody to wake, which counts as success. The
    // result of the wakeup is deliberately dropped.
    if (self->database != nullptr) {
        (void)ZUVEventActiveDatabase_wakeup(self->database, worker);
    }
    return 1;
}

int PRESParticipant_shutdown(PRESParticipant *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    zuv::pres::trustLeave(self);
    zuv::disc::leave(self);
    zuv::pres::announceDiscoveryChange(self->domainId);
    // Taken only after the leave calls and the announcement, for the same reason as in
    // PRESParticipant_enable: they may need the participant's mutex themselves.
    std::lock_guard<std::mutex> lock(self->mutex);
    // Once set, PRESParticipant_enable, PRESParticipant_postEnable and
    // PRESParticipant_enableAllEntities refuse the participant with a precondition failure.
    self->shutDown = true;
    return 1;
}

int PRESParticipant_isShutdown(const PRESParticipant *self) {
    if (self == nullptr) {
        // A missing participant is reported as shut down, so a caller that polls for shutdown does
        // not wait for it forever.
        return 1;
    }
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->shutDown ? 1 : 0;
}

void PRESParticipant_cleanup(PRESParticipant *self, const ZUVNtpTime *, REDAWorker *) {
    if (self != nullptr) {
        // An atomic addition, so neither this nor the reader of the count needs the participant's
        // lock.
        self->cleanups.fetch_add(1);
    }
}

int32_t PRESParticipant_getCleanupCount(const PRESParticipant *self) {
    return self != nullptr ? self->cleanups.load() : 0;
}

// ---- Identity and property -----------------------------------------------------

void PRESParticipant_getGuid(const PRESParticipant *self, PRESGuid *guid) {
    if (self != nullptr && guid != nullptr) {
        *guid = self->guid;
    }
}

uint32_t PRESParticipant_getHostId(const PRESParticipant *self) { return self != nullptr ? self->guid.hostId : 0; }
uint32_t PRESParticipant_getAppId(const PRESParticipant *self) { return self != nullptr ? self->guid.appId : 0; }
uint32_t PRESParticipant_getInstanceId(const PRESParticipant *self) {
    return self != nullptr ? self->guid.instanceId : 0;
}
// Null gives -1 rather than 0, because 0 is a valid domain id.
int32_t PRESParticipant_getDomainId(const PRESParticipant *self) { return self != nullptr ? self->domainId : -1; }

// Writes the four GUID words into the 16 key octets, most significant octet first, so the handle
// is the same on machines of either byte order. A host id of 0x01020304 fills octets 0 to 3 with
// 01 02 03 04, and the object id ends up in octets 12 to 15.
void PRESParticipant_getInstanceHandle(const PRESParticipant *self, PRESInstanceHandle *handle) {
    if (self == nullptr || handle == nullptr) {
        return;
    }
    const uint32_t words[4] = {self->guid.hostId, self->guid.appId, self->guid.instanceId, self->guid.objectId};
    for (int w = 0; w < 4; ++w) {
        handle->keyHash[4 * w] = static_cast<uint8_t>(words[w] >> 24);
        handle->keyHash[4 * w + 1] = static_cast<uint8_t>(words[w] >> 16);
        handle->keyHash[4 * w + 2] = static_cast<uint8_t>(words[w] >> 8);
        handle->keyHash[4 * w + 3] = static_cast<uint8_t>(words[w]);
    }
    handle->length = 16;
    handle->isValid = 1;
}

uint32_t PRESParticipant_getStatusChanges(const PRESParticipant *self) {
    return self != nullptr && self->entity.statusCondition != nullptr
               ? PRESStatusCondition_getStatusChanges(self->entity.statusCondition)
               : 0;
}

void *PRESParticipant_getUserObject(const PRESParticipant *self) {
    return self != nullptr ? self->userObject : nullptr;
}

// The user object is a separate block, not part of the participant, so its owner is found by
// comparing addresses in the registry. A null argument is turned away first; otherwise it would
// match a participant that has no user object. The registry lock ends with the call, so the caller
// must make sure the participant is not deleted while it uses the result.
PRESParticipant *PRESParticipant_fromUserObject(const void *userObject) {
    if (userObject == nullptr) {
        return nullptr;
    }
    LiveParticipants &l = live();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (PRESParticipant *p : l.participants) {
        if (p->userObject == userObject) {
            return p;
        }
    }
    return nullptr;
}

int PRESParticipant_getProperty(const PRESParticipant *self, int *failReason, PRESParticipantProperty *property,
                                REDAWorker *) {
    if (self == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    p->store.fill(p->property, property);
    return 1;
}

namespace {

// Under the participant's lock: the new property, less what is fixed.
bool applyProperty(PRESParticipant *self, const PRESParticipantProperty *property) {
    // Done first, so on failure the property, the locators and the security state are still
    // untouched.
    if (!self->store.assign(*property)) return false;
    // The identity, the sizes of the user objects and the security state
    // are fixed at creation.
    const int32_t size = self->property.participantUserObjectSize;
    // Size and alignment describe the block allocated at creation, which is not reallocated. A
    // participant made with a 64-octet user object goes on reporting 64 even if the new property
    // asks for 128.
    const int32_t alignment = self->property.participantUserObjectAlignment;
    const CreationSecurity security = creationSecurityOf(self->property.presentation);
    self->property = *property;
    self->property.participantUserObjectSize = size;
    self->property.participantUserObjectAlignment = alignment;
    restoreCreationSecurity(&self->property.presentation, security);
    // The structure copy replaced the members bind had set, so they are set again.
    self->store.bind(&self->property);
    // Locators set through the property replace those enable was given.
    copyLocators(&self->defaultUnicast, &property->presentation.defaultUnicastLocators);
    copyLocators(&self->metatrafficUnicast, &property->presentation.metatrafficUnicastLocators);
    copyLocators(&self->metatrafficMulticast, &property->presentation.metatrafficMulticastLocators);
    return true;
}

}  // namespace

int PRESParticipant_setProperty(PRESParticipant *self, int *failReason, const PRESParticipantProperty *property,
                                REDAWorker *) {
    if (self == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Noted under the lock and acted on after it. The two reports below run unlocked, since
    // discovery may ask the participant to describe itself, which takes the same mutex.
    bool enabled = false;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        if (!applyProperty(self, property)) {
            setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
            return 0;
        }
        enabled = self->enabled;
    }
    // Before enabling there is nothing to report: the new property goes out when
    // PRESParticipant_enable joins discovery.
    if (enabled) {
        zuv::disc::reportLocalParticipantChanged(self);
        zuv::pres::trustPeerChanged(self);
    }
    return 1;
}

COMMENDFacade *PRESParticipant_getFacade(PRESParticipant *self) { return self != nullptr ? &self->facade : nullptr; }

ZUVNetioConfigurator *PRESParticipant_getNetioConfigurator(PRESParticipant *self) {
    return self != nullptr ? self->netio : nullptr;
}

ZUVEventActiveDatabase *PRESParticipant_getActiveDatabase(PRESParticipant *self) {
    return self != nullptr ? self->database : nullptr;
}

int PRESParticipant_setListener(PRESParticipant *self, int *failReason, const void *listener, uint32_t mask,
                                REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Only the pointer is stored, so the caller must keep the listener alive while it is
    // registered. Listener and mask change under one lock and thus always belong together.
    self->listener = listener;
    self->listenerMask = mask;
    return 1;
}

// Each output may be null if the caller does not want that list. With a null participant the
// outputs are left as they were.
void PRESParticipant_getLocators(const PRESParticipant *self, PRESLocatorQosPolicy *defaultUnicast,
                                 PRESLocatorQosPolicy *metatrafficUnicast, PRESLocatorQosPolicy *metatrafficMulticast) {
    if (self == nullptr) {
        return;
    }
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    if (defaultUnicast != nullptr) copyLocators(defaultUnicast, &p->defaultUnicast);
    if (metatrafficUnicast != nullptr) copyLocators(metatrafficUnicast, &p->metatrafficUnicast);
    if (metatrafficMulticast != nullptr) copyLocators(metatrafficMulticast, &p->metatrafficMulticast);
}

// ---- Entity tables ------------------------------------------------------------------

int PRESParticipant_addEntity(PRESParticipant *self, uint32_t objectId, void *entity) {
    if (self == nullptr || entity == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    try {
        // The emplace does not replace: adding an id that is already present returns 0 and keeps
        // the first entity.
        return self->entities.emplace(objectId, entity).second ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Drops only the table entry; the entity itself is not freed. Returns 0 when the id was not there.
int PRESParticipant_removeEntity(PRESParticipant *self, uint32_t objectId) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->entities.erase(objectId) != 0 ? 1 : 0;
}

void *PRESParticipant_lookupEntity(PRESParticipant *self, uint32_t objectId) {
    if (self == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    auto it = self->entities.find(objectId);
    return it != self->entities.end() ? it->second : nullptr;
}

// Counts built-in and vendor-specific entities along with the user's. For kind 0x03 both 0x103 and
// 0x1c3 count, since the low six bits of each are 0x03.
int32_t PRESParticipant_getEntityCount(PRESParticipant *self, uint8_t kind) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    int32_t n = 0;
    for (const auto &[objectId, entity] : self->entities) {
        // The kind's low six bits name it; the two high ones mark built-in
        // and vendor-specific entities.
        n += (objectId & 0x3f) == (kind & 0x3fu) ? 1 : 0;
    }
    return n;
}

int PRESParticipant_hasTopic(PRESParticipant *self, REDAWorker *) {
    return PRESParticipant_getEntityCount(self, PRES_ENTITY_KIND_TOPIC) > 0 ? 1 : 0;
}

int32_t PRESParticipant_getUserEntityCount(PRESParticipant *self, uint8_t kind) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    int32_t n = 0;
    for (const auto &[objectId, entity] : self->entities) {
        // Here the whole low octet has to match, with the two high bits clear. For kind 0x03 the
        // id 0x103 counts but 0x1c3 does not, which leaves the user's own entities.
        n += (objectId & 0xff) == (kind & 0x3fu) ? 1 : 0;
    }
    return n;
}

// Null is false, and so is any text other than the three accepted ones, for example "on" or "2".
int PRESProperty_isPropertyValueTrue(const char *value) {
    return value != nullptr && (REDAString_iCompare(value, "true") == 0 || REDAString_iCompare(value, "yes") == 0 ||
                                std::strcmp(value, "1") == 0)
               ? 1
               : 0;
}

uint32_t PRESParticipant_nextObjectId(PRESParticipant *self, uint8_t kind) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // The kind takes the low octet and the running key the 24 bits above it: key 5 with kind 0x02
    // gives 0x502. Incrementing under the lock keeps two callers from getting the same key. The id
    // is only handed out here; it enters the table through PRESParticipant_addEntity.
    return (self->nextObjectKey++ << 8) | kind;
}

// ---- Discovery side --------------------------------------------------------------------

int PRESParticipant_setRemoteEndpointConfigListener(PRESParticipant *self, int *failReason,
                                                    const PRESRemoteEndpointConfigListener *listener, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Copied by value, unlike the listener of PRESParticipant_setListener, so the caller's record
    // may go away afterwards. Null resets it to an empty listener.
    self->remoteEndpointConfigListener = listener != nullptr ? *listener : PRESRemoteEndpointConfigListener{};
    return 1;
}

void PRESParticipant_setHasRtpsInitialPeer(PRESParticipant *self, int hasRtpsPeer) {
    if (self != nullptr) {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->hasRtpsInitialPeer = hasRtpsPeer != 0;
    }
}

int PRESParticipant_hasRtpsInitialPeer(const PRESParticipant *self) {
    if (self == nullptr) {
        return 0;
    }
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->hasRtpsInitialPeer ? 1 : 0;
}

int PRESParticipant_unignoreLocator(PRESParticipant *self, int *failReason, const PRESLocator *locator, REDAWorker *) {
    if (self == nullptr || locator == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    return 1;
}

int PRESParticipant_removeRemoteParticipantFromLocator(PRESParticipant *self, int *failReason,
                                                       const PRESLocator *locator, REDAWorker *) {
    if (self == nullptr || locator == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    zuv::disc::forgetReachedThrough(self, *locator);
    return 1;
}

// Ignoring takes several steps: report the participant as gone if it was known, bar it from the
// table of remotes, tell the trust registry, record it in the ignore list, and finally match all
// endpoints of the domain again. A participant that has not been discovered yet can be ignored
// too; only the report is skipped then.
int PRESParticipant_ignoreRemoteParticipant(PRESParticipant *self, int *failReason, const PRESGuid *guid,
                                            REDAWorker *) {
    if (self == nullptr || guid == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // The comparison is by prefix, so the GUID of one of the participant's own endpoints is
    // refused as well.
    if (prefixKeyOf(*guid) == prefixKeyOf(self->guid)) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    // A copy, so the search and the report do not work on the live table, which other threads may
    // change.
    const std::vector<zuv::disc::RemoteParticipant> known = self->remotes.snapshot();
    if (std::any_of(known.begin(), known.end(),
                    [&](const zuv::disc::RemoteParticipant &r) { return prefixKeyOf(r.guid) == prefixKeyOf(*guid); })) {
        zuv::disc::reportRemoteParticipantGone(self, *guid, zuv::disc::RemoteParticipantEnd::kIgnored);
    }
    if (!self->remotes.ignore(*guid)) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    zuv::pres::trustIgnore(self, *guid);
    // Its endpoints no longer match ours.
    if (!zuv::pres::ignoreParticipant(self->guid, *guid)) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    // Must come after the new entry in the ignore list; matching earlier would be judged by the
    // old list and keep the pairs.
    zuv::pres::EndpointDirectory::ofDomain(self->domainId).rematchAll();
    // The ignored participant no longer sees what the pair's authentication
    // let it see.
    zuv::pres::announceDiscoveryChange(self->domainId);
    return 1;
}

// Starts a walk over a copy of the remote participants, so later arrivals and departures do not
// disturb it. On success the caller owns the cursor and must hand it to
// PRESParticipant_endGetRemoteParticipants; on failure nothing is left to release.
int PRESParticipant_beginGetRemoteParticipants(PRESParticipant *self, void **cursor, REDAWorker *) {
    if (self == nullptr || cursor == nullptr) {
        return 0;
    }
    auto *snapshot = new (std::nothrow) std::pair<std::vector<PRESRemoteParticipantInfo>, size_t>();
    if (snapshot == nullptr) {
        return 0;
    }
    try {
        for (const zuv::disc::RemoteParticipant &r : self->remotes.snapshot()) {
            snapshot->first.push_back({r.guid, r.state, r.domainId});
        }
    } catch (...) {
        delete snapshot;
        return 0;
    }
    snapshot->second = 0;
    *cursor = snapshot;
    return 1;
}

int PRESParticipant_getNextRemoteParticipant(PRESParticipant *, void *cursor, PRESRemoteParticipantInfo *info) {
    // The cursor is an untyped pointer, so this type must stay identical to the one created at the
    // start of the walk and the one deleted at its end.
    auto *snapshot = static_cast<std::pair<std::vector<PRESRemoteParticipantInfo>, size_t> *>(cursor);
    // Returning 0 marks the end of the list as well as a null cursor or output, and the position
    // does not move.
    if (snapshot == nullptr || info == nullptr || snapshot->second >= snapshot->first.size()) {
        return 0;
    }
    *info = snapshot->first[snapshot->second++];
    return 1;
}

void PRESParticipant_endGetRemoteParticipants(PRESParticipant *, void *cursor) {
    // Deleting a null cursor does nothing, so this may follow a failed start if the caller had set
    // its cursor to null.
    delete static_cast<std::pair<std::vector<PRESRemoteParticipantInfo>, size_t> *>(cursor);
}

int32_t PRESParticipant_getRemoteParticipantCount(PRESParticipant *self) {
    if (self == nullptr) {
        return 0;
    }
    // The count at this moment, which can differ from the number of entries an ongoing walk
    // delivers.
    return static_cast<int32_t>(self->remotes.size());
}

int PRESParticipant_setChannelHandler(PRESParticipant *self, const char *channel, int32_t id,
                                      PRESParticipant_ChannelHandler handler, void *handlerData) {
    if (self == nullptr || channel == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Building the key or the table entry may allocate, and an exception must not cross the C
    // interface.
    try {
        if (handler == nullptr) {
            self->channels.erase(zuv::pres::ChannelKey{channel, id});
        } else {
            // Replaces an existing handler, including the topic-query one that attachService
            // installs. Passing a null handler removes the entry instead, after which samples for
            // that channel are answered with not found.
            self->channels[zuv::pres::ChannelKey{channel, id}] = {handler, handlerData};
        }
    } catch (...) {
        return 0;
    }
    return 1;
}

namespace {

bool isServiceRequest(const char *channel) { return std::strcmp(channel, "DDSServiceRequest") == 0; }

// The pool a received locator-reachability report's nodes come from, made
// on first use (the caller holds the participant's mutex).
REDAFastBufferPool *locatorNodePoolOf(PRESParticipant *self) {
    // The pool is kept for the participant's lifetime and released in PRESParticipant_delete. If
    // making it fails, the pointer stays null and the next report tries again.
    if (self->locatorNodePool == nullptr) {
        const REDAFastBufferPoolGrowthProperty growth = {0, REDA_FAST_BUFFER_POOL_UNLIMITED, 8};
        self->locatorNodePool = PRESLocatorReachabilityNodePool_new(&growth);
    }
    return self->locatorNodePool;
}

// What the forwarder converts a received sample with: its sample
// information for a topic query; for a locator-reachability report the
// node pool, the report to fill and the information naming the sender.
struct ConversionContext {
    PRESLocatorReachabilitySample report{};
    PRESLocatorReachabilityChannelData reachability{};
    // What the forwarder gets, both for converting the sample and for returning the loan. It stays
    // null for channels other than the two handled in the constructor.
    void *channelData = nullptr;

    ConversionContext(const char *channel, int32_t id, const void *info, REDAFastBufferPool *nodePool) {
        PRESLocatorReachabilitySample_initialize(&report);
        if (isServiceRequest(channel) && id == 1) {
            // The const is cast away only because the forwarder takes one untyped, writable
            // pointer for all channels.
            channelData = const_cast<void *>(info);
        } else if (isServiceRequest(channel) && id == 2) {
            reachability = {nodePool, &report, info};
            // Points into this same object, so the context has to outlive both forwarder calls.
            channelData = &reachability;
        }
    }
    // A copy would carry a channelData that still points into the original, so copying is ruled
    // out.
    ConversionContext(const ConversionContext &) = delete;
    ConversionContext &operator=(const ConversionContext &) = delete;
};

// The handler sees the core record the forwarder makes of the sample, on
// loan for the call.
int handleConverted(const PRESBuiltinChannelForwarder *forwarder, const zuv::pres::ChannelHandler &handler,
                    int *failReason, const char *channel, int32_t id, const void *sample, const void *info,
                    REDAFastBufferPool *nodePool, REDAWorker *worker) {
    ConversionContext context(channel, id, info, nodePool);
    void *record = nullptr;
    // If the conversion fails, the handler is not called and no loan is returned, as there is no
    // record.
    if (!forwarder->transformSampleToPres(channel, id, context.channelData, &record, sample)) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // The result is held until the loan has been returned, so a handler that fails still gives its
    // record back.
    const int handled = handler.handler(handler.data, failReason, id, record, info, worker);
    if (forwarder->returnPresSampleLoan != nullptr) {
        (void)forwarder->returnPresSampleLoan(channel, id, context.channelData, record);
    }
    return handled;
}

}  // namespace

// Finds the handler for the channel and id, and copies everything it needs under the lock. The
// handler then runs unlocked, so it may itself call participant functions that lock. The sample
// reaches it either converted by the service's forwarder or as it came.
int PRESParticipant_dispatchBuiltinChannelSample(PRESParticipant *self, int *failReason, const char *channel,
                                                 int32_t id, const void *sample, const void *info, REDAWorker *worker) {
    if (self == nullptr || channel == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    zuv::pres::ChannelHandler handler;
    const PRESBuiltinChannelForwarder *forwarder = nullptr;
    REDAFastBufferPool *nodePool = nullptr;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        auto it = self->channels.find(zuv::pres::ChannelKey{channel, id});
        if (it == self->channels.end()) {
            setReason(failReason, ZUV_RESULT_NOT_FOUND);
            return 0;
        }
        // A copy of the entry, not a reference: another thread may replace or remove the handler
        // once the lock is released.
        handler = it->second;
        forwarder = self->forwarder;
        // Only a reachability report that will be converted needs nodes, so the pool is not made
        // for other samples. Making it under the mutex ensures that two threads do not each create
        // one.
        if (forwarder != nullptr && isServiceRequest(channel) && id == 2) {
            nodePool = locatorNodePoolOf(self);
            if (nodePool == nullptr) {
                setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
                return 0;
            }
        }
    }
    // Without a service, or with a forwarder that cannot convert, the handler receives the sample
    // unchanged and must know its type.
    if (forwarder == nullptr || forwarder->transformSampleToPres == nullptr) {
        return handler.handler(handler.data, failReason, id, sample, info, worker);
    }
    return handleConverted(forwarder, handler, failReason, channel, id, sample, info, nodePool, worker);
}

uint32_t PRESParticipant_getBuiltinEndpointMask(const PRESParticipant *self) {
    if (self == nullptr) {
        return 0;
    }
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->builtinEndpointMask;
}

void PRESParticipant_setBuiltinEndpointMask(PRESParticipant *self, uint32_t mask) {
    if (self != nullptr) {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->builtinEndpointMask = mask;
    }
}

namespace {

// The bit of a monitoring endpoint's object id (an isolated reader's id
// carries the reader's id above its kind); -1 for any other id.
int vendorBuiltinBit(uint32_t objectId) {
    // An isolated reader's id such as 0x1843c ends in 0x3c; shifting that octet away leaves 0x184,
    // which is found in the table at position 1.
    if ((objectId & 0xffu) == 0x3cu) objectId >>= 8;
    // The position in this table is the bit number, and describeSelf announces the resulting mask
    // to other participants. New ids therefore belong at the end; reordering would change what the
    // bits mean to the receivers.
    static constexpr uint32_t kIds[] = {0x183u, 0x184u, 0x283u, 0x284u, 0x383u, 0x384u};
    for (int bit = 0; bit < int(std::size(kIds)); ++bit) {
        if (kIds[bit] == objectId) return bit;
    }
    return -1;
}

}  // namespace

// Returns 0 only when the bit already had the wanted value. A change returns 1, and so does an id
// without a bit or a null participant, for which nothing is done. Setting 0x283, at position 2,
// turns on mask 4 and returns 1; setting it again returns 0.
int PRESParticipant_setBitInVendorBuiltinEndpointMaskFromObjectId(PRESParticipant *self, uint32_t object_id, int set) {
    const int bit = vendorBuiltinBit(object_id);
    if (self == nullptr || bit < 0) return 1;
    std::lock_guard<std::mutex> lock(self->mutex);
    const uint32_t mask = 1u << bit;
    const bool wasSet = (self->vendorBuiltinEndpointMask & mask) != 0;
    if (wasSet == (set != 0)) return 0;
    // The bit is known to differ from the wanted value here, so flipping it serves for both
    // setting and clearing.
    self->vendorBuiltinEndpointMask ^= mask;
    return 1;
}

uint32_t PRESParticipant_getVendorBuiltinEndpointMask(const PRESParticipant *self) {
    if (self == nullptr) return 0;
    auto *p = const_cast<PRESParticipant *>(self);
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->vendorBuiltinEndpointMask;
}

void *PRESParticipant_getSecurity(const PRESParticipant *self) {
    // For a secure participant this is the address of its own security block, valid until it is
    // deleted; otherwise it is the pointer passed at creation.
    return self != nullptr ? self->securityState : nullptr;
}

// ---- Facade --------------------------------------------------------------------------

int COMMENDFacade_reserveEntryPort(COMMENDFacade *self, ZUVNetioEntryPort *handle, const PRESEntryPortDescriptor *port,
                                   REDAWorker *worker) {
    if (self == nullptr || port == nullptr) {
        return 0;
    }
    // The facade has no ports of its own: it passes the descriptor's alias list and locator to the
    // participant's network configurator and returns its result unchanged.
    return ZUVNetioConfigurator_reserveEntryPort(self->participant->netio, handle, port->aliasList, &port->locator,
                                                 worker);
}

int COMMENDFacade_releaseEntryPort(COMMENDFacade *self, ZUVNetioEntryPort *handle, REDAWorker *worker) {
    if (self == nullptr) {
        return 0;
    }
    return ZUVNetioConfigurator_releaseEntryPort(self->participant->netio, handle, worker);
}

int COMMENDFacade_checkActiveEntryPorts(COMMENDFacade *self, int *active, void *, REDAWorker *worker) {
    if (self == nullptr) {
        return 0;
    }
    return ZUVNetioConfigurator_checkActiveEntryPorts(self->participant->netio, active, worker);
}

int COMMENDFacade_isNetworkCaptureEnabled(COMMENDFacade *self) {
    // Answers for this participant, not for the process-wide switch: it is true if a capture
    // manager was made at creation.
    return self != nullptr && self->capture != nullptr ? 1 : 0;
}

ZUVNetioCapManager *COMMENDFacade_getNetworkCaptureManager(COMMENDFacade *self) {
    // A borrowed pointer. The facade keeps its share of the manager, so the caller must neither
    // delete it nor use it after the participant is gone, unlike the shared pointer
    // DiscoveryLink::networkCapture hands out.
    return self != nullptr ? self->capture.get() : nullptr;
}

}  // extern "C"
