// Endpoints of other processes in the data engine: their proxies and
// matching in the directory, and the wire side of local writers and
// readers (sending to remote readers, storing what remote writers send).
#include "pres/remote_endpoints.h"

#include <algorithm>
#include <cstring>

#include "disc/wire_discovery.h"
#include "mig/content_filter_info.h"
#include "mig/parameter_list.h"
#include "pres/endpoint_crypto.h"
#include "pres/endpoint_directory.h"
#include "pres/endpoint_visibility.h"
#include "pres/ignore_lists.h"
#include "pres/participant_trust.h"
#include "qolvcore/result.h"
#include "rtps/session.h"
#include "rtps/wire_reader.h"
#include "rtps/wire_writer.h"

namespace zuv::pres {

namespace {

// Octets of large sample buffers a reader on the wire keeps for the next
// samples, while others are out.
constexpr uint64_t kReaderLargeBuffersKept = 8u << 20;

// Zero, negative and infinite durations all give the fallback. With a fallback of 100,000,000, an
// unset period becomes 100 ms, while 20 ms stays 20,000,000.
int64_t periodOf(const ZUVNtpTime &t, int64_t fallback) {
    const int64_t ns = toNanoseconds(t);
    return ns > 0 && ns != INT64_MAX ? ns : fallback;
}

}  // namespace

// ---- Proxies and announcements ------------------------------------------------------------

rtps::RemoteEndpoint RemoteEndpointProxy::endpoint() const {
    // Reduces the proxy to what the wire needs to reach the endpoint. Durable here speaks of the
    // remote side alone; a caller that must weigh both sides overrides it, as attachRemoteWriter
    // does.
    rtps::RemoteEndpoint e;
    e.guid = guid;
    e.locators = locators;
    e.reliable = descriptor.qos.reliability == kReliable;
    e.durable = descriptor.qos.durability >= kTransientLocal;
    e.keyByHash = keyByHash;
    return e;
}

// The owner is the participant of this process that learned of the endpoint. Each owner has its
// own proxy, so the same remote guid may stand in the directory once per owner.
RemoteEndpointProxy proxyOf(const PRESGuid &owner, const disc::EndpointAnnouncement &a) {
    RemoteEndpointProxy p;
    p.owner = owner;
    p.guid = a.guid;
    p.writer = a.writer;
    p.ownershipStrength = a.ownershipStrength;
    p.locators = a.unicast;
    p.contentFilter = a.contentFilter;
    p.keyByHash = a.keyByHash;
    EndpointDescriptor &d = p.descriptor;
    d.topicName = a.topicName;
    d.typeName = a.typeName;
    d.partitions = a.partitions;
    d.participantGuid = a.participant;
    // What its own participant announced it asks of security: a protected
    // endpoint of another process pairs with none of this one until the
    // participants authenticate each other.
    d.securityAttributes = a.securityAttributes;
    d.securityPluginAttributes = a.securityPluginAttributes;
    EndpointQos &q = d.qos;
    q.reliability = a.reliability;
    q.durability = a.durability;
    q.deadline = a.deadline;
    q.latencyBudget = a.latencyBudget;
    q.livelinessKind = a.livelinessKind;
    q.livelinessLeaseDuration = a.livelinessLease;
    q.ownership = a.ownership;
    q.destinationOrder = a.destinationOrder;
    q.presentation = PRESPresentationQosPolicy{a.presentationScope, a.coherentAccess ? 1 : 0, a.orderedAccess ? 1 : 0,
                                               a.details.dropIncompleteCoherentSet ? 1 : 0};
    q.representations = a.representations;
    d.groupObjectId = a.details.groupObjectId;
    d.recoversInstanceStates = a.details.recoversInstanceStates;
    // Shared and constant: copies of the descriptor point to the same details, so a new
    // announcement has to bring a new object instead of editing this one.
    d.details = std::make_shared<const disc::EndpointDetails>(a.details);
    return p;
}

// The counterpart of proxyOf: turns a local endpoint's descriptor into what other processes are
// told. The strength is passed in because the descriptor does not carry it.
disc::EndpointAnnouncement announcementOf(const LocalEndpoint &e, int32_t ownershipStrength) {
    const EndpointDescriptor &d = e.descriptor();
    disc::EndpointAnnouncement a;
    a.guid = e.guid();
    a.participant = d.participantGuid;
    a.writer = e.kind() == LocalEndpoint::Kind::kWriter;
    a.topicName = d.topicName;
    a.typeName = d.typeName;
    // The default partition is announced as no partition.
    if (!(d.partitions.size() == 1 && d.partitions[0].empty())) a.partitions = d.partitions;
    a.reliability = d.qos.reliability;
    a.durability = d.qos.durability;
    a.deadline = d.qos.deadline;
    a.latencyBudget = d.qos.latencyBudget;
    a.livelinessKind = d.qos.livelinessKind;
    a.livelinessLease = d.qos.livelinessLeaseDuration;
    a.ownership = d.qos.ownership;
    a.ownershipStrength = ownershipStrength;
    a.destinationOrder = d.qos.destinationOrder;
    a.presentationScope = d.qos.presentation.accessScope;
    a.coherentAccess = d.qos.presentation.coherentAccess != 0;
    a.orderedAccess = d.qos.presentation.orderedAccess != 0;
    // The automatic choice is a local setting and is left out. A list holding only that value is
    // announced as an empty list.
    for (int16_t r : d.qos.representations) {
        if (r != kAutoRepresentation) a.representations.push_back(r);
    }
    a.securityAttributes = d.securityAttributes;
    a.securityPluginAttributes = d.securityPluginAttributes;
    if (!a.writer) {
        uint64_t generation = 0;
        const std::shared_ptr<const ReaderFilterText> text =
            static_cast<const LocalReader &>(e).filterText(&generation);
        if (text != nullptr) a.contentFilter = text->property;
    }
    // The details are copied whole first and the coherent-set flag is then set from the QoS. In
    // the other order the copy would overwrite the flag.
    if (d.details != nullptr) a.details = *d.details;
    a.details.dropIncompleteCoherentSet = d.qos.presentation.dropIncompleteCoherentSet != 0;
    return a;
}

// Gives null when the participant has no wire discovery, which callers take to mean that it does
// not talk to other processes.
std::shared_ptr<rtps::Session> sessionOf(const PRESGuid &participant) {
    std::shared_ptr<disc::WireDiscovery> wire = disc::wireOf(participant);
    return wire != nullptr ? wire->session() : nullptr;
}

// ---- The directory's remote endpoints ------------------------------------------------------

void EndpointDirectory::joinWire(LocalEndpoint *local) {
    // Without a session the endpoint stays local: its wire_ remains null, and the attach methods
    // for remote endpoints then return early.
    std::shared_ptr<rtps::Session> session = sessionOf(local->descriptor().participantGuid);
    if (session == nullptr) return;
    if (local->kind() == LocalEndpoint::Kind::kWriter) {
        static_cast<LocalWriter *>(local)->attachSession(session);
    } else {
        static_cast<LocalReader *>(local)->attachSession(session);
    }
}

namespace {

// Whether the endpoint's announcement goes to every participant of other
// processes: a discovery-protected one is not shown to them all.
bool announcedBetweenProcesses(const LocalEndpoint &local) {
    // This test and the next share their first three exclusions and differ only in the visibility
    // check. At most one of them holds for an endpoint, and if neither does, it is not announced
    // at all.
    return !isParticipantMessageEndpoint(local.guid()) && !isDiscoveryView(local.descriptor()) &&
           !isChannelEndpoint(local.descriptor()) &&
           shownUnder(TrustDiscoveryView::kUnprotected, local.descriptor().securityAttributes);
}

// Whether it is a discovery-protected endpoint of the application: the
// secure twins of endpoint discovery show it to authenticated peers.
bool announcedToAuthenticated(const LocalEndpoint &local) {
    return !isParticipantMessageEndpoint(local.guid()) && !isDiscoveryView(local.descriptor()) &&
           !isChannelEndpoint(local.descriptor()) &&
           !shownUnder(TrustDiscoveryView::kUnprotected, local.descriptor().securityAttributes);
}

}  // namespace

// Sends the announcement by the open or by the protected route, depending on the endpoint's
// security attributes. It takes no lock itself; reannounceReader calls it with mutex_ held.
void EndpointDirectory::announce(LocalEndpoint *local) {
    const bool open = announcedBetweenProcesses(*local);
    if (!open && !announcedToAuthenticated(*local)) return;
    std::shared_ptr<disc::WireDiscovery> wire = disc::wireOf(local->descriptor().participantGuid);
    if (wire == nullptr) return;
    // The participant asserts the liveliness of its writers as often as
    // their leases need.
    if (local->kind() == LocalEndpoint::Kind::kWriter) {
        const EndpointQos &q = local->descriptor().qos;
        wire->noteWriterLease(local->guid(), q.livelinessKind, toNanoseconds(q.livelinessLeaseDuration));
    }
    // Strength is a writer's matter, so readers are announced with 0.
    const int32_t strength =
        local->kind() == LocalEndpoint::Kind::kWriter ? static_cast<LocalWriter *>(local)->ownershipStrength() : 0;
    if (open) {
        wire->announceEndpoint(announcementOf(*local, strength));
    } else {
        wire->announceProtectedEndpoint(announcementOf(*local, strength));
    }
}

// Sends the reader's current state again, for instance its filter text, which announcementOf reads
// afresh. A reader that has left the index is skipped.
void EndpointDirectory::reannounceReader(const PRESGuid &reader) {
    std::lock_guard lock(mutex_);
    auto it = readerIndex_.find(keyOf(reader));
    if (it != readerIndex_.end()) announce(it->second);
}

// Undoes joinWire and announce. Pairs are disconnected while the session is still attached, so
// each remote endpoint is taken off the wire side in the usual way; the session goes last.
void EndpointDirectory::leaveWire(LocalEndpoint *local) {
    // Iterates over a copy, because disconnectRemote erases from remoteMatches_.
    for (const RemotePair &p : std::vector<RemotePair>(remoteMatches_)) {
        if (p.first == local) disconnectRemote(local, p.second);
    }
    std::erase_if(remoteIncompatible_, [local](const RemotePair &p) { return p.first == local; });
    const bool writer = local->kind() == LocalEndpoint::Kind::kWriter;
    std::shared_ptr<disc::WireDiscovery> wire = disc::wireOf(local->descriptor().participantGuid);
    // The same two tests as in announce pick the route, so the withdrawal goes the way the
    // announcement went.
    if (wire != nullptr && announcedBetweenProcesses(*local)) wire->withdrawEndpoint(local->guid(), writer);
    if (wire != nullptr && announcedToAuthenticated(*local)) wire->withdrawProtectedEndpoint(local->guid(), writer);
    if (wire != nullptr && writer) wire->forgetWriterLease(local->guid());
    if (writer) {
        static_cast<LocalWriter *>(local)->detachSession();
    } else {
        static_cast<LocalReader *>(local)->detachSession();
    }
}

// Brings one pair into line with the current descriptors: it attaches a new match, ends one that
// no longer holds, or refreshes the filter of one that stays. It can be called again at any time,
// since the recorded pairs tell it what was done before.
void EndpointDirectory::evaluateRemote(LocalEndpoint *local, RemoteEndpointProxy *remote) {
    const bool localWriter = local->kind() == LocalEndpoint::Kind::kWriter;
    // Only a writer and a reader can pair, and only under the participant that owns the proxy.
    // Callers may therefore pass any combination.
    if (localWriter == remote->writer || !samePrefix(remote->owner, local->descriptor().participantGuid)) return;
    // matchEndpoints takes the writer's descriptor first, whichever side is local.
    const MatchResult r = localWriter ? matchEndpoints(local->descriptor(), remote->descriptor, types_)
                                      : matchEndpoints(remote->descriptor, local->descriptor(), types_);
    const bool match = r.outcome == MatchOutcome::kMatch &&
                       !isRemoteIgnored(remote->owner, remote->guid, remote->descriptor.topicName);
    const RemotePair pair(local, remote);
    const bool was = std::find(remoteMatches_.begin(), remoteMatches_.end(), pair) != remoteMatches_.end();
    // Incompatibility is counted, on the local side, when a pair becomes so.
    const auto known = std::find(remoteIncompatible_.begin(), remoteIncompatible_.end(), pair);
    // A pair is counted once for as long as it stays incompatible. Once its outcome changes it is
    // taken off the list, so becoming incompatible again counts anew.
    if (r.outcome == MatchOutcome::kIncompatibleQos) {
        if (known == remoteIncompatible_.end()) {
            remoteIncompatible_.push_back(pair);
            local->noteIncompatible(r.policyId);
        }
    } else if (known != remoteIncompatible_.end()) {
        remoteIncompatible_.erase(known);
    }
    // Nothing is recorded as matched here, so the next evaluation, such as the one in
    // settleAwaitingRemoteKeys, starts again from an unmatched pair.
    if (match && !was && awaitsRemoteTokens(local, *remote)) return;
    if (match && !was) {
        // The side is attached before the pair is recorded and the event noted, so whoever hears
        // of the match finds the endpoint already connected.
        if (localWriter) {
            static_cast<LocalWriter *>(local)->attachRemoteReader(*remote);
            noteLocators(local, *remote, true);
        } else {
            static_cast<LocalReader *>(local)->attachRemoteWriter(*remote);
        }
        remoteMatches_.push_back(pair);
        if (localWriter) {
            notePair(PairEvent::Kind::kNewMatch, *local, remote->guid);
        } else {
            noteReaderPair(PairEvent::Kind::kNewMatch, *static_cast<LocalReader *>(local), *remote);
        }
    }
    if (!match && was) disconnectRemote(local, remote);
    // A matched reader announced again may have changed its filter.
    if (match && was && localWriter) static_cast<LocalWriter *>(local)->filterForRemoteReader(*remote);
}

// A protected pair matches once the peer's endpoint tokens are in; the
// local side offers its own (where the peer needs them) outside the lock.
bool EndpointDirectory::awaitsRemoteTokens(const LocalEndpoint *local, const RemoteEndpointProxy &remote) {
    // Spares the token lookups for every pair when no participant uses security.
    if (!anySecureParticipant()) return false;
    const RemoteEndpointSide side{remote.guid, remote.writer, remote.descriptor.securityAttributes};
    const bool awaits = remotePairAwaitsTokens(local->guid(), side);
    // A pair is queued if it waits for tokens or has some to offer, so a pair that matches at once
    // may be queued too. While settling, nothing is queued, or a pair still waiting would put
    // itself back each time.
    if (!settling_ && (awaits || remotePairOffersTokens(local->guid(), side))) {
        awaitingRemoteKeys_.push_back(
            AwaitingRemote{local->guid(), remote.guid, remote.writer, remote.descriptor.securityAttributes});
    }
    return awaits;
}

// Works in two steps: the tokens are offered without the directory's mutex, then the pairs are
// evaluated again under it. The queue holds guids instead of pointers because either endpoint may
// have gone in between.
void EndpointDirectory::settleAwaitingRemoteKeys(const std::vector<AwaitingRemote> &pairs) {
    for (const AwaitingRemote &p : pairs) {
        offerRemotePairTokens(p.local, RemoteEndpointSide{p.remote, p.remoteWriter, p.remoteSecurity});
    }
    // The peer's tokens may have come first.
    PairReport report(this);
    // The report is declared before this lock and is therefore destroyed after it, when mutex_ is
    // free again. The other methods that change pairs keep the same order.
    std::lock_guard lock(mutex_);
    settling_ = true;
    for (const AwaitingRemote &p : pairs) {
        LocalEndpoint *local = const_cast<LocalEndpoint *>(localOf(p.local, !p.remoteWriter));
        if (local == nullptr) continue;
        // Several owners may know the same remote guid, so the whole range is tried;
        // evaluateRemote turns down the proxies of other owners.
        const auto [first, last] = remoteIndex_.equal_range(keyOf(p.remote));
        for (auto i = first; i != last; ++i) {
            if (i->second->writer == p.remoteWriter) evaluateRemote(local, i->second);
        }
    }
    settling_ = false;
}

// Ends a recorded match: it detaches the side, drops the pair and notes the event. It changes
// remoteMatches_, so a caller looping over the matches needs a copy.
void EndpointDirectory::disconnectRemote(LocalEndpoint *local, RemoteEndpointProxy *remote) {
    if (local->kind() == LocalEndpoint::Kind::kWriter) {
        // The reader's reliability goes along because the writer keeps only the guids of its
        // remote readers, and only reliable ones were counted for liveliness.
        static_cast<LocalWriter *>(local)->detachRemoteReader(remote->guid,
                                                              remote->descriptor.qos.reliability == kReliable);
        noteLocators(local, *remote, false);
    } else {
        // Counted alive while matched: its instances lose it as a writer.
        static_cast<LocalReader *>(local)->detachRemoteWriter(remote->guid, true);
    }
    std::erase(remoteMatches_, RemotePair(local, remote));
    if (local->kind() == LocalEndpoint::Kind::kWriter) {
        notePair(PairEvent::Kind::kDeletedMatch, *local, remote->guid);
    } else {
        noteReaderPair(PairEvent::Kind::kDeletedMatch, *static_cast<LocalReader *>(local), *remote);
    }
}

// Counts how many matched readers use each locator of a writer, and reports only the first use and
// the last. Two readers at one address and port give one new-locator event; when the first leaves,
// the count falls from 2 to 1 silently, and the second brings the deleted-locator event.
void EndpointDirectory::noteLocators(const LocalEndpoint *writer, const RemoteEndpointProxy &reader, bool added) {
    if (isChannelEndpoint(writer->descriptor())) return;
    for (const PRESLocator &l : reader.locators) {
        // The key is the writer and 24 octets: 4 of kind, 16 of address, 4 of port. They are
        // copied one by one, so padding inside the locator cannot make equal locators differ.
        LocatorKey key{writer, {}};
        std::memcpy(key.second.data(), &l.kind, 4);
        std::memcpy(key.second.data() + 4, l.address, 16);
        std::memcpy(key.second.data() + 20, &l.port, 4);
        // A missing entry is created with 0, so the first reader brings it to 1.
        int &count = writerLocators_[key];
        count += added ? 1 : -1;
        if (added && count == 1) {
            pairEvents_.push_back(PairEvent{PairEvent::Kind::kNewLocator, writer->guid(), {}, l});
        } else if (!added && count <= 0) {
            writerLocators_.erase(key);
            pairEvents_.push_back(PairEvent{PairEvent::Kind::kDeletedLocator, writer->guid(), {}, l});
        }
    }
}

// Offers a local endpoint every known remote one. Those of the same kind or of another owner are
// passed over in evaluateRemote.
void EndpointDirectory::evaluateRemotes(LocalEndpoint *local) {
    for (const auto &remote : remotes_) evaluateRemote(local, remote.get());
}

// What the owner's endpoints registered for a remote endpoint that goes
// is given back.
void EndpointDirectory::forgetRemoteKeys(const RemoteEndpointProxy &remote) {
    const RemoteEndpointSide side{remote.guid, remote.writer, 0};
    // A remote writer can only have paired with readers, and a remote reader only with writers, so
    // one of the two lists is enough.
    if (remote.writer) {
        for (const LocalReader *r : readers_) {
            if (samePrefix(r->descriptor().participantGuid, remote.owner)) forgetRemotePair(r->guid(), side);
        }
        return;
    }
    for (const LocalWriter *w : writers_) {
        if (samePrefix(w->descriptor().participantGuid, remote.owner)) forgetRemotePair(w->guid(), side);
    }
}

// Matches, incompatible pairs and the index all hold bare pointers to the proxy, so they are
// cleared before the erase destroys it. The erase also invalidates iterators into remotes_, which
// callers that go on looping have to renew.
void EndpointDirectory::dropRemote(std::vector<std::unique_ptr<RemoteEndpointProxy>>::iterator it) {
    RemoteEndpointProxy *remote = it->get();
    for (const RemotePair &p : std::vector<RemotePair>(remoteMatches_)) {
        if (p.second == remote) disconnectRemote(p.first, remote);
    }
    std::erase_if(remoteIncompatible_, [remote](const RemotePair &p) { return p.second == remote; });
    if (anySecureParticipant()) forgetRemoteKeys(*remote);
    unindexRemote(remote);
    remotes_.erase(it);
}

void EndpointDirectory::addRemote(const RemoteEndpointProxy &proxy) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    addRemoteLocked(proxy);
}

// Adds a proxy or updates the one its owner has, then evaluates it against the local endpoints of
// the opposite kind. The caller holds mutex_.
void EndpointDirectory::addRemoteLocked(const RemoteEndpointProxy &proxy) {
    RemoteEndpointProxy *remote = nullptr;
    const auto [first, last] = remoteIndex_.equal_range(keyOf(proxy.guid));
    for (auto i = first; i != last; ++i) {
        if (samePrefix(i->second->owner, proxy.owner)) remote = i->second;
    }
    if (remote == nullptr) {
        auto made = std::make_unique<RemoteEndpointProxy>(proxy);
        // The index may keep this address because the proxy lives on the heap: when remotes_
        // grows, only the owning pointers move.
        remoteIndex_.emplace(keyOf(proxy.guid), made.get());
        remotes_.push_back(std::move(made));
        remote = remotes_.back().get();
    } else {
        // Updated in place, so that recorded pairs go on pointing to the same proxy. Only these
        // members follow a new announcement; the guid, the direction and the key-by-hash flag stay
        // as first announced.
        remote->descriptor = proxy.descriptor;
        remote->ownershipStrength = proxy.ownershipStrength;
        remote->locators = proxy.locators;
        remote->contentFilter = proxy.contentFilter;
        ++remote->announcedChanges;
    }
    if (remote->writer) {
        // Existing matches are evaluated as well. That is how a changed policy ends a match and a
        // changed filter reaches the writer.
        for (LocalReader *r : readers_) evaluateRemote(r, remote);
    } else {
        for (LocalWriter *w : writers_) evaluateRemote(w, remote);
    }
}

// Several proxies can share one key, so the entry is chosen by its pointer. Erasing by key would
// also drop the proxies of other owners.
void EndpointDirectory::unindexRemote(const RemoteEndpointProxy *remote) {
    const auto [first, last] = remoteIndex_.equal_range(keyOf(remote->guid));
    for (auto i = first; i != last; ++i) {
        if (i->second == remote) {
            remoteIndex_.erase(i);
            return;
        }
    }
}

// Removes the proxy that this owner holds for the endpoint. Another owner's proxy with the same
// guid stays, and an unknown endpoint is ignored.
void EndpointDirectory::removeRemote(const PRESGuid &owner, const PRESGuid &endpoint) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    const RemoteEndpointProxy *remote = nullptr;
    const auto [first, last] = remoteIndex_.equal_range(keyOf(endpoint));
    for (auto i = first; i != last && remote == nullptr; ++i) {
        if (samePrefix(i->second->owner, owner)) remote = i->second;
    }
    if (remote == nullptr) return;
    auto it = std::find_if(remotes_.begin(), remotes_.end(), [&](const auto &r) { return r.get() == remote; });
    if (it != remotes_.end()) dropRemote(it);
}

// Used for one remote participant as seen by one owner. Its channel entry goes too, or the next
// addChannelProxiesLocked would make its channel proxies again.
void EndpointDirectory::removeRemotesOf(const PRESGuid &owner, const PRESGuid &participant) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    std::erase_if(remoteChannels_, [&](const RemoteChannel &c) {
        return samePrefix(c.owner, owner) && samePrefix(c.participant, participant);
    });
    for (auto it = remotes_.begin(); it != remotes_.end();) {
        if (samePrefix((*it)->owner, owner) && samePrefix((*it)->guid, participant)) {
            // dropRemote invalidates the iterator, so the position is kept as an index. After the
            // erase the same index names the next proxy: dropping number 2 of 5 moves the old
            // number 3 to place 2.
            const size_t at = size_t(it - remotes_.begin());
            dropRemote(it);
            it = remotes_.begin() + std::ptrdiff_t(at);
        } else {
            ++it;
        }
    }
}

// Like removeRemotesOf, but for everything the owner has learned, whichever remote participant it
// came from.
void EndpointDirectory::removeRemotesOfOwner(const PRESGuid &owner) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    std::erase_if(remoteChannels_, [&](const RemoteChannel &c) { return samePrefix(c.owner, owner); });
    for (auto it = remotes_.begin(); it != remotes_.end();) {
        if (samePrefix((*it)->owner, owner)) {
            const size_t at = size_t(it - remotes_.begin());
            dropRemote(it);
            it = remotes_.begin() + std::ptrdiff_t(at);
        } else {
            ++it;
        }
    }
}

// Passes a participant's liveliness assertion to the readers of the owner that heard it. No match
// changes here, so no pair report is needed.
void EndpointDirectory::renewRemoteWritersOf(const PRESGuid &owner, const PRESGuid &participant, bool manual) {
    std::lock_guard lock(mutex_);
    for (LocalReader *r : readers_) {
        if (samePrefix(r->descriptor().participantGuid, owner)) r->renewParticipantWriters(participant, manual);
    }
}

// ---- The service-request channel between processes ----------------------------------------------

void EndpointDirectory::addRemoteChannel(const PRESGuid &owner, const PRESGuid &participant, uint32_t vendorBits,
                                         const std::vector<PRESLocator> &locators) {
    PairReport report(this);
    std::lock_guard lock(mutex_);
    // Only the service-request channel bits matter here; the participant's other vendor bits are
    // masked off.
    const uint32_t bits = vendorBits & disc::kVendorBuiltinServiceRequestChannel;
    auto known = std::find_if(remoteChannels_.begin(), remoteChannels_.end(), [&](const RemoteChannel &c) {
        return samePrefix(c.owner, owner) && samePrefix(c.participant, participant);
    });
    // A participant is remembered even if the owner has no channel endpoints yet, and its proxies
    // can then be made by a later addChannelProxiesLocked. One that has no channel bits and is not
    // yet known is not recorded.
    if (known == remoteChannels_.end()) {
        if (bits == 0) return;
        remoteChannels_.push_back(RemoteChannel{owner, participant, bits, locators});
    } else if (known->bits == bits && known->locators.size() == locators.size()) {
        return;  // told again as it was: its proxies are made already (or wait for the owner's)
    } else {
        known->bits = bits;
        known->locators = locators;
    }
    addChannelProxiesLocked(owner);
}

// Works out which ends of the channel the participant has at this moment. Both give the two bits
// together, neither gives 0. The whole guid is compared here, not just the prefix.
uint32_t EndpointDirectory::channelBitsOf(const PRESGuid &participant) {
    std::lock_guard lock(mutex_);
    uint32_t bits = 0;
    for (const LocalWriter *w : writers_) {
        if (isWireChannelEndpoint(w->descriptor()) && w->descriptor().participantGuid == participant) {
            bits |= disc::kVendorBuiltinServiceRequestWriter;
        }
    }
    for (const LocalReader *r : readers_) {
        if (isWireChannelEndpoint(r->descriptor()) && r->descriptor().participantGuid == participant) {
            bits |= disc::kVendorBuiltinServiceRequestReader;
        }
    }
    return bits;
}

// Channel endpoints are not announced one by one, so their proxies are modelled on the owner's own
// writer and reader. With neither of these present, nothing is made. The caller holds mutex_.
void EndpointDirectory::addChannelProxiesLocked(const PRESGuid &owner) {
    // The owner's own channel endpoints, whose image the remote ones are.
    const LocalEndpoint *ownWriter = nullptr;
    const LocalEndpoint *ownReader = nullptr;
    for (const LocalWriter *w : writers_) {
        if (isWireChannelEndpoint(w->descriptor()) && samePrefix(w->descriptor().participantGuid, owner)) ownWriter = w;
    }
    for (const LocalReader *r : readers_) {
        if (isWireChannelEndpoint(r->descriptor()) && samePrefix(r->descriptor().participantGuid, owner)) ownReader = r;
    }
    // Proxies are gathered first and added after the loop, because addRemoteLocked changes the
    // index that the loop searches.
    std::vector<RemoteEndpointProxy> made;
    for (const RemoteChannel &c : remoteChannels_) {
        if (!samePrefix(c.owner, owner)) continue;
        auto image = [&](const LocalEndpoint *own, uint32_t bit) {
            if (own == nullptr || (c.bits & bit) == 0) return;
            RemoteEndpointProxy p;
            p.owner = c.owner;
            // The remote participant's prefix is joined with the object id of the owner's own
            // endpoint, which assumes that both processes use the same object ids for the channel.
            p.guid =
                PRESGuid{c.participant.hostId, c.participant.appId, c.participant.instanceId, own->guid().objectId};
            p.writer = own->kind() == LocalEndpoint::Kind::kWriter;
            p.descriptor = own->descriptor();
            p.descriptor.participantGuid = c.participant;
            // The copied details describe the local endpoint, so they are not passed off as the
            // remote one's.
            p.descriptor.details = nullptr;
            p.locators = c.locators;
            const RemoteEndpointProxy *had = nullptr;
            const auto [first, last] = remoteIndex_.equal_range(keyOf(p.guid));
            for (auto i = first; i != last; ++i) {
                if (i->second->writer == p.writer && samePrefix(i->second->owner, c.owner)) had = i->second;
            }
            if (had == nullptr || had->locators.size() != p.locators.size()) made.push_back(std::move(p));
        };
        image(ownWriter, disc::kVendorBuiltinServiceRequestWriter);
        image(ownReader, disc::kVendorBuiltinServiceRequestReader);
    }
    for (const RemoteEndpointProxy &p : made) addRemoteLocked(p);
}

// ---- Local writers on the wire ------------------------------------------------------------------

namespace {

// These two let the wire side keep a sample's buffer by reference count without knowing its type;
// wireSampleOf hands them over.
void retainSample(void *s) { static_cast<SerializedSample *>(s)->retain(); }
void releaseSample(void *s) { static_cast<SerializedSample *>(s)->release(); }

}  // namespace

// Translates the writer's configuration into wire settings and installs the wire writer. It is
// built before mutex_ is taken, which is needed only to make it visible to the other methods.
void LocalWriter::attachSession(const std::shared_ptr<rtps::Session> &session) {
    rtps::WireWriterSettings s;
    s.reliable = reliable_;
    s.durable = history_->keepsSamples();
    // As the history does: an instance the writer purges once unregistered
    // is not kept on the wire either.
    s.forgetsEndedInstances = config_.purgeUnregisteredInstances;
    s.keyed = type_.keyed;
    s.encodedPayloads = payloadCrypto() != nullptr;
    // Keep-all is passed as 0 and any other history as at least 1, so a configured depth of 0 or
    // less becomes 1 and cannot be read as keep-all.
    s.depth = config_.history.historyKind == kKeepAll ? 0 : std::max(config_.history.historyDepth, 1);
    // A cap is passed on only for keep-all with a positive sample limit; in all other cases it is
    // 0.
    s.capacity =
        config_.history.historyKind == kKeepAll && config_.history.maxSamples > 0 ? config_.history.maxSamples : 0;
    s.heartbeatPeriodNs = periodOf(config_.heartbeatPeriod, 100'000'000);
    // The fast period is held to the normal one at most. With a normal period of 50 ms and no fast
    // one set, the 100 ms fallback is cut to 50 ms.
    s.fastHeartbeatPeriodNs = std::min(periodOf(config_.fastHeartbeatPeriod, 100'000'000), s.heartbeatPeriodNs);
    s.heartbeatsPerMaxSamples = std::max(config_.heartbeatsPerMaxSamples, 1);
    if (config_.batching) {
        s.holdMaxSamples = config_.batchMaxSamples;
        s.holdMaxBytes = config_.batchMaxBytes;
        // Infinity is tested first, because periodOf would turn it into the fallback 0, the
        // opposite of waiting without limit.
        s.holdDelayNs =
            ZUVNtpTime_isInfinite(&config_.batchFlushDelay) ? INT64_MAX : periodOf(config_.batchFlushDelay, 0);
    }
    // The listener receives a bare pointer to this writer, so the writer must outlive the
    // acknowledgment calls of its wire writer.
    auto wire = std::make_shared<rtps::WireWriter>(session, guid_.objectId, s,
                                                   rtps::AckListener{&LocalWriter::wireAcknowledged, this});
    // Kept in atomics so that wirePieces can work out a sample's pieces without taking the
    // writer's mutex.
    wireFragmentSize_.store(wire->fragmentSize());
    wireLargestWhole_.store(wire->largestWhole());
    std::lock_guard lock(mutex_);
    wire_ = std::move(wire);
    pairRepairsLocked();
}

// Tells in how many pieces a sample will travel. One piece, with pieceOctets 0, means that it goes
// whole: there is no session, or the size is within the largest whole. If that is 60,000 octets, a
// sample of exactly 60,000 still goes in one piece.
uint32_t LocalWriter::wirePieces(const SerializedSample *sample, uint32_t *pieceOctets) const {
    const uint32_t fragment = wireFragmentSize_.load();
    if (fragment == 0 || sample->size <= wireLargestWhole_.load()) {
        *pieceOctets = 0;
        return 1;
    }
    *pieceOctets = fragment;
    return mig::fragmentCountOf(sample->size, fragment);
}

void LocalWriter::detachSession() {
    std::shared_ptr<rtps::WireWriter> wire;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock but released when the function returns, so the wire writer is
        // not destroyed with mutex_ held.
        wire.swap(wire_);
        for (const PRESGuid &reader : remoteReaders_) remoteFilters_.forget(reader);
        remoteReaders_.clear();
    }
    wireFragmentSize_.store(0);
    // With the highest value, the minimum in acknowledgedLocked depends on local readers alone.
    // The wake-up below lets a write stop waiting for remote readers that are gone.
    wireAcknowledged_.store(INT64_MAX);
    acknowledgedChanged_.notify_all();
}

void LocalWriter::wireAcknowledged(void *self, int64_t upTo) {
    // Never the writer's lock: a write may be waiting for this.
    auto *w = static_cast<LocalWriter *>(self);
    w->wireAcknowledged_.store(upTo, std::memory_order_release);
    w->acknowledgedChanged_.notify_all();
}

// A sample counts as acknowledged only when both sides have it. With 12 reached locally and 9 on
// the wire the result is 9; without remote limits the wire's value is INT64_MAX and the result is
// 12.
int64_t LocalWriter::acknowledgedLocked() const {
    return std::min(acknowledged_, wireAcknowledged_.load(std::memory_order_acquire));
}

// Describes a sample to the wire without copying its payload: the pointer leads into the sample's
// own buffer, and the holder lets the wire side retain it for as long as it needs.
rtps::OutgoingSample wireSampleOf(SerializedSample *sample, bool keyed) {
    rtps::OutgoingSample out;
    out.sequenceNumber = sample->sequenceNumber;
    out.payload = sample->data();
    out.size = sample->size;
    out.keyOnly = sample->keyOnly;
    // Only the disposed and unregistered bits of the kind are meant for the wire.
    out.statusInfo = uint32_t(sample->kind) & (rtps::kStatusDisposed | rtps::kStatusUnregistered);
    // The 16 octets are copied below in any case; this flag tells the receiver side whether they
    // mean anything.
    out.hasKeyHash = keyed;
    std::memcpy(out.keyHash, sample->keyHash.value, 16);
    out.sourceTimestamp = sample->sourceTimestamp;
    out.holder = rtps::SampleHolder{sample, &retainSample, &releaseSample};
    return out;
}

// Sends one sample to the remote readers, adding filter verdicts and extra parameters where they
// are needed. The caller holds mutex_, which keeps wire_, the reader list and the filters steady
// throughout.
void LocalWriter::publishToWire(SerializedSample *sample, uint32_t count, bool hold) {
    if (wire_ == nullptr || sample == nullptr) return;
    if (remoteReaders_.empty() && !wire_->keepsWithoutReaders()) {
        // Nobody to send it to and nothing to keep: a remote reader attached
        // later (under mutex_, held here) starts after this sample.
        wire_->skip(sample->sequenceNumber);
        // The sequence number is still reported through skip, so the wire writer knows that it has
        // been used.
        return;
    }
    rtps::OutgoingSample out = wireSampleOf(sample, type_.keyed);
    // A protected sample is no filter's to read: its readers decide.
    if (remoteFilters_.active() && payloadCrypto() == nullptr) {
        int32_t filteredOut = 0;
        out.filter = remoteFilters_.decide(*sample, &filteredOut);
        // Counts a sample once per reader it was filtered out for: 200 octets withheld from 3
        // readers add 3 samples and 600 octets.
        protocol_.filteredSampleCount += filteredOut;
        protocol_.filteredSampleCountChange += filteredOut;
        protocol_.filteredSampleBytes += int64_t(filteredOut) * sample->size;
        protocol_.filteredSampleBytesChange += int64_t(filteredOut) * sample->size;
    }
    // The reader a request names travels in this system's own parameter.
    if (const PRESOctetGuid &reader = sample->related().relatedReaderGuid; namesEntity(reader)) {
        // Verdicts already decided are copied before the parameter is added, so the object that
        // decide returned is left as it was. Without a filter an empty set carries the parameter
        // alone.
        auto verdicts = out.filter != nullptr ? std::make_shared<rtps::FilterVerdicts>(*out.filter)
                                              : std::make_shared<rtps::FilterVerdicts>();
        mig::ParameterListWriter w(&verdicts->extraQos);
        w.open(mig::kPidRelatedReaderGuid);
        w.octets(reader.value, sizeof reader.value);
        w.close();
        out.filter = std::move(verdicts);
    }
    // Remote readers whose continuous queries take the write get their
    // copies in place of the plain sample, right after it.
    std::vector<const AnswerInProgress *> takers;
    if (!answers_.empty()) remoteContinuousTakers(*sample, &takers);
    if (!takers.empty()) {
        // Starts from the current verdicts, so a related-reader parameter written above is kept.
        auto verdicts = out.filter != nullptr ? std::make_shared<rtps::FilterVerdicts>(*out.filter)
                                              : std::make_shared<rtps::FilterVerdicts>();
        // Each taker's participant receives the plain sample for its other
        // readers: the taker itself is told not to deliver it.
        mig::ParameterListWriter w(&verdicts->extraQos);
        for (const AnswerInProgress *a : takers) {
            verdicts->filteredOut.push_back(a->remoteReader);
            w.guid(mig::kPidExcludedReader, a->remoteReader);
        }
        out.filter = std::move(verdicts);
        // The copies below are published at once, and a held plain sample would go out after them.
        // Sending it now keeps the order.
        hold = false;
    }
    if (hold) {
        wire_->publishHeld(out);
    } else {
        wire_->publish(out, count);
    }
    for (const AnswerInProgress *a : takers) publishAnswerCopy(a->remoteReader, a->query, *sample);
}

void LocalWriter::setRemoteFilterContext(PRESParticipant *participant, const ZUVCdrTypeCode *typeCode) {
    std::lock_guard lock(mutex_);
    remoteFilters_.setContext(participant, typeCode, type_);
}

// Called for a pair that stays matched. The guid is looked up again because only attached readers
// may have a filter here; an entry for any other would not be forgotten when the reader detaches.
void LocalWriter::filterForRemoteReader(const RemoteEndpointProxy &reader) {
    std::lock_guard lock(mutex_);
    if (std::any_of(remoteReaders_.begin(), remoteReaders_.end(),
                    [&](const PRESGuid &g) { return g == reader.guid; })) {
        remoteFilters_.follow(reader.guid, reader.contentFilter);
    }
}

// Reads wire_ without taking mutex_, so the caller has to hold it.
void LocalWriter::replaceOnWire(SerializedSample *form) {
    if (wire_ != nullptr) (void)wire_->replaceKept(wireSampleOf(form, type_.keyed));
}

// Takes its own reference under the lock and flushes without it. The wire writer stays alive even
// if detachSession swaps it out meanwhile, and its acknowledgment calls do not meet a held mutex.
void LocalWriter::flushWire() {
    std::shared_ptr<rtps::WireWriter> wire;
    {
        std::lock_guard lock(mutex_);
        wire = wire_;
    }
    if (wire != nullptr) wire->flush();
}

void LocalWriter::askWireForAcknowledgments() {
    std::shared_ptr<rtps::WireWriter> wire;
    {
        std::lock_guard lock(mutex_);
        wire = wire_;
    }
    if (wire != nullptr) wire->askForAcknowledgments();
}

// The first piece takes the full delivery path through deliverQueued; later pieces concern only
// the wire. With 5 pieces sent 2 at a time, the call with first 1 delivers the sample, and those
// with first 3 and first 5 only send more of it. A writer without a wire still gets OK.
int LocalWriter::deliverQueuedPieces(SerializedSample *sample, uint32_t first, uint32_t count, uint32_t total) {
    if (first == 1) return deliverQueued(sample, count);
    std::shared_ptr<rtps::WireWriter> wire;
    {
        std::lock_guard lock(mutex_);
        wire = wire_;
    }
    if (wire != nullptr && first <= total) wire->publishMore(wireSampleOf(sample, type_.keyed), first, count);
    return ZUV_RESULT_OK;
}

// Manual-by-topic liveliness is asserted by the writer's own wire writer, manual-by-participant
// liveliness by the participant's discovery. For the automatic kind there is nothing to do here.
void LocalWriter::assertLivelinessOnWire() {
    if (livelinessKind_ == kManualByTopicLiveliness) {
        std::shared_ptr<rtps::WireWriter> wire;
        {
            std::lock_guard lock(mutex_);
            wire = wire_;
        }
        if (wire != nullptr) wire->assertLiveliness();
    } else if (livelinessKind_ == kManualByParticipantLiveliness) {
        std::shared_ptr<disc::WireDiscovery> wire = disc::wireOf(descriptor().participantGuid);
        if (wire != nullptr) wire->assertManualLiveliness();
    }
}

// Connects a matched remote reader in steps, each under its own lock, with the calls into the wire
// writer made outside mutex_.
void LocalWriter::attachRemoteReader(const RemoteEndpointProxy &reader) {
    std::shared_ptr<rtps::WireWriter> wire;
    {
        std::lock_guard lock(mutex_);
        wire = wire_;
        if (wire == nullptr) return;
        // Recorded before addReader, so that publishToWire no longer skips samples for lack of
        // readers while the reader is being added.
        remoteReaders_.push_back(reader.guid);
        remoteFilters_.follow(reader.guid, reader.contentFilter);
    }
    wire->addReader(reader.endpoint());
    // The new reader can change how far the wire counts as acknowledged, so the value is read
    // again instead of waiting for its first acknowledgment.
    wireAcknowledged_.store(wire->acknowledgedUpTo());
    // A topic query of the reader that came before its match is answered now.
    std::vector<AnswerInProgress> finished;  // destroyed without the lock
    {
        std::lock_guard lock(mutex_);
        // wire_ is tested again because the lock was released in between and the session may have
        // been detached.
        if (!answers_.empty() && wire_ != nullptr) startAwaitedAnswers(reader.guid, &finished);
    }
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        // The total only grows, while the current count also falls in detachRemoteReader. A match
        // that comes and goes between two reads of the status leaves a total change of 1 and a
        // current change of 0.
        ++matchedStatus_.totalCount;
        ++matchedStatus_.totalCountChange;
        ++matchedStatus_.currentCount;
        ++matchedStatus_.currentCountChange;
        matchedStatus_.currentCountPeak = std::max(matchedStatus_.currentCountPeak, matchedStatus_.currentCount);
        matchedStatus_.lastSubscriptionHandle = endpointHandle(reader.guid);
        setBitsLocked(PRES_STATUS_PUBLICATION_MATCHED);
    }
    if (reader.descriptor.qos.reliability == kReliable) notePeerLiveliness(reader.guid, +1);
}

void LocalWriter::detachRemoteReader(const PRESGuid &reader, bool reliableReader) {
    std::vector<AnswerInProgress> answers;  // they end with the match (destroyed without the lock)
    std::shared_ptr<rtps::WireWriter> wire;
    {
        std::lock_guard lock(mutex_);
        auto it =
            std::find_if(remoteReaders_.begin(), remoteReaders_.end(), [&](const PRESGuid &g) { return g == reader; });
        // A reader that is not attached ends the call here, so a second detach, or one after
        // detachSession has cleared the list, does not lower the counts again.
        if (it == remoteReaders_.end()) return;
        remoteReaders_.erase(it);
        remoteFilters_.forget(reader);
        takeAnswersOf(reader, &answers);
        wire = wire_;
    }
    if (wire != nullptr) {
        wire->removeReader(reader);
        // The reader that left may have been the one holding the acknowledgments back, so the
        // value is renewed and waiting writes are woken to look again.
        wireAcknowledged_.store(wire->acknowledgedUpTo());
        acknowledgedChanged_.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        --matchedStatus_.currentCount;
        --matchedStatus_.currentCountChange;
        matchedStatus_.lastSubscriptionHandle = endpointHandle(reader);
        setBitsLocked(PRES_STATUS_PUBLICATION_MATCHED);
    }
    // Takes back what attachRemoteReader added; best-effort readers were not counted there.
    if (reliableReader) notePeerLiveliness(reader, -1);
}

// ---- Local readers on the wire -------------------------------------------------------------------

void LocalReader::attachSession(const std::shared_ptr<rtps::Session> &session) {
    auto *pool = new SamplePool(kReaderLargeBuffersKept);
    // The wire reader gets callbacks with a bare pointer to this reader, and the pool as the
    // source of its buffers. As received samples are stored from the same pool, deliverReceived
    // can keep a filled buffer instead of copying it.
    auto wire = std::make_unique<rtps::WireReader>(
        session, guid_.objectId, reliable_,
        rtps::SampleSink{&LocalReader::receiveFromWire, this, &LocalReader::announceFromWire,
                         &LocalReader::historyFromWire,
                         rtps::BufferSource{&LocalReader::wireBufferGet, &LocalReader::wireBufferRelease, pool},
                         &LocalReader::verdictFromWire, &LocalReader::renewFromWire},
        fragmentLimits_);
    std::lock_guard lock(mutex_);
    wirePool_ = pool;
    wire_ = std::move(wire);
}

void LocalReader::detachSession() {
    std::unique_ptr<rtps::WireReader> wire;
    {
        std::lock_guard lock(mutex_);
        // Only the swap is done under mutex_. The callbacks take that mutex themselves, so the
        // wire reader must be destroyed without it.
        wire.swap(wire_);
    }
    wire.reset();  // no sample arrives after this
}

// The writer's record, its lease and its history mark are set up first and the wire is told last,
// so the first sample already finds them.
void LocalReader::attachRemoteWriter(const RemoteEndpointProxy &writer) {
    if (wire_ == nullptr) return;
    attachWriter(WriterInfo{writer.guid, writer.ownershipStrength}, true);
    // Alive from its match on, for as long as its lease is renewed.
    if (leases_.add(writer.guid, writer.descriptor.qos.livelinessKind,
                    toNanoseconds(writer.descriptor.qos.livelinessLeaseDuration))) {
        noteTimerArmed();
    }
    // Its history comes by the reliable protocol: owed until its wire
    // reader says it arrived.
    const bool takesHistory = durability_ >= kTransientLocal && writer.descriptor.qos.durability >= kTransientLocal;
    if (reliable_ && takesHistory && writer.descriptor.qos.reliability == kReliable) {
        std::lock_guard lock(mutex_);
        if (WriterProgress *p = progressOf(writer.guid)) p->historyPending = true;
    }
    rtps::RemoteEndpoint endpoint = writer.endpoint();
    // endpoint() judged durability by the writer alone; here it becomes the result for the pair.
    endpoint.durable = takesHistory;
    wire_->addWriter(endpoint);
}

// The reverse of attaching: the wire stops first, then the lease and the writer's record go.
void LocalReader::detachRemoteWriter(const PRESGuid &writer, bool alive) {
    if (wire_ != nullptr) wire_->removeWriter(writer);
    // One whose lease ran out goes as not alive.
    const bool leaseHeld = leases_.remove(writer);
    detachWriter(writer, alive && leaseHeld);
}

// Runs for signs of life from the wire. The early return keeps this path cheap when no lease is
// being watched.
void LocalReader::renewFromWire(void *self, const PRESGuid &writer, rtps::WriterSign sign) {
    auto *reader = static_cast<LocalReader *>(self);
    if (!reader->leases_.any()) return;
    const LeaseRenewal how = sign == rtps::WriterSign::kData        ? LeaseRenewal::kWrote
                             : sign == rtps::WriterSign::kHeartbeat ? LeaseRenewal::kHeartbeat
                                                                    : LeaseRenewal::kAssertedByWriter;
    reader->renewLease(writer, how);
}

// The participant's guid takes the place of a writer's, and the kind of renewal tells the lease
// table to treat it as such.
void LocalReader::renewParticipantWriters(const PRESGuid &participant, bool manual) {
    if (!leases_.any()) return;
    renewLease(participant, manual ? LeaseRenewal::kParticipantManual : LeaseRenewal::kParticipantAutomatic);
}

// Ordinary renewals end at the empty list. Only writers whose lease had run out are reported, and
// the timer is armed again because their leases now run anew.
void LocalReader::renewLease(const PRESGuid &writer, LeaseRenewal how) {
    std::vector<PRESGuid> revived;
    leases_.renew(writer, how, &revived);
    if (revived.empty()) return;
    // As a writer of this process that asserts again: alive, no longer
    // not alive.
    for (const PRESGuid &w : revived) notePeerLiveliness(w, +1, -1);
    noteTimerArmed();
}

// The earlier of the base class's timer and the next lease to run out.
int64_t LocalReader::nextTimer() const { return std::min(LocalEndpoint::nextTimer(), leases_.earliest()); }

// Handles due deadlines and expired leases and returns when to run next. At time 100, with the
// next deadline at 250 and the earliest lease at 180, nothing is due and the result is 180.
int64_t LocalReader::runTimers(int64_t nowNs, uint32_t handleKind) {
    const int64_t next =
        LocalEndpoint::nextTimer() <= nowNs ? checkDeadlines(nowNs, handleKind) : LocalEndpoint::nextTimer();
    if (leases_.earliest() > nowNs) return std::min(next, leases_.earliest());
    std::vector<PRESGuid> expired;
    const int64_t leases = leases_.check(nowNs, &expired);
    // As a writer of this process whose lease ran out: not alive.
    for (const PRESGuid &w : expired) notePeerLiveliness(w, -1, +1);
    return std::min(next, leases);
}

// The handle is the sample whose memory the wire fills. Adopted, it becomes the stored sample;
// otherwise wireBufferRelease gives it back. If the pool has none, both the handle and the result
// are null.
uint8_t *LocalReader::wireBufferGet(void *pool, uint32_t size, void **handle) {
    SerializedSample *s = static_cast<SamplePool *>(pool)->get(size);
    *handle = s;
    return s != nullptr ? s->data() : nullptr;
}

void LocalReader::wireBufferRelease(void *, void *handle) { static_cast<SerializedSample *>(handle)->release(); }

void LocalReader::receiveFromWire(void *self, const rtps::IncomingSample &sample) {
    static_cast<LocalReader *>(self)->deliverReceived(sample);
}

namespace {

// kNone, and any value not listed, becomes kNone, which leaves the sample without a verdict from
// its writer.
WriterVerdict verdictOf(rtps::WriterFilterVerdict v) {
    switch (v) {
        case rtps::WriterFilterVerdict::kPassed: return WriterVerdict::kPassed;
        case rtps::WriterFilterVerdict::kFilteredOut: return WriterVerdict::kFilteredOut;
        case rtps::WriterFilterVerdict::kNone: break;
    }
    return WriterVerdict::kNone;
}

// Above this size a received sample's key is read (and kept) apart from
// its value, whose memory is then given back as soon as it is taken.
constexpr uint32_t kLargeSample = 256u << 10;

}  // namespace

// Reads the key into a scratch sample that is made once and used again, so calls must not overlap.
// On success the scratch still holds the key members, which keyFormOfReceived relies on.
bool LocalReader::keyHashOfReceived(const uint8_t *data, uint32_t size, bool keyOnly, KeyHash *key) {
    if (keyScratch_ == nullptr) keyScratch_ = type_.createSample(type_.context);
    if (keyScratch_ == nullptr) return false;
    // The limit is 262,144 octets: a sample of exactly that size is still read whole, and only a
    // larger one has its key read apart.
    const bool read = keyOnly || size > kLargeSample
                          ? type_.deserializeKey(type_.context, keyScratch_, data, size, keyOnly)
                          : type_.deserialize(type_.context, keyScratch_, data, size);
    return read && type_.keyHash(type_.context, keyScratch_, key->value);
}

// Must follow a successful keyHashOfReceived for the same sample, since it serializes what that
// call left in the scratch. Null means that no key form could be made, and the caller then stores
// the sample without one.
SerializedSample *LocalReader::keyFormOfReceived(const KeyHash &key, const uint8_t *payload) {
    // The key scratch holds the key members of the sample just received.
    const uint32_t size = type_.serializedKeySize(type_.context, keyScratch_);
    SerializedSample *k = size > 0 ? wirePool_->get(size) : nullptr;
    if (k == nullptr) return nullptr;
    uint32_t written = 0;
    if (!type_.serializeKey(type_.context, keyScratch_, k->data(), k->capacity, &written)) {
        k->release();
        return nullptr;
    }
    k->size = written;
    k->keyOnly = true;
    k->keyHash = key;
    // The first two octets, high one first: 0x00 0x01 gives 1.
    k->encapsulationId = uint16_t(payload[0] << 8 | payload[1]);
    return k;
}

// Turns a sample from the wire into a stored one: it finds the key, gets a buffer, fills in the
// fields and hands the result to storeLocked. Takers are not woken here; announceReceived does
// that afterwards.
void LocalReader::deliverReceived(const rtps::IncomingSample &in) {
    const uint32_t status = in.statusInfo & (rtps::kStatusDisposed | rtps::kStatusUnregistered);
    if (in.payload == nullptr && (status == 0 || !in.hasKeyHash)) return;  // nothing to store
    KeyHash key{};
    if (type_.keyed) {
        // The key comes from the payload; the announced hash only stands in
        // when there is none.
        if (in.payload != nullptr) {
            // Without a readable key the sample cannot be given to an instance, so it is dropped.
            if (!keyHashOfReceived(in.payload, in.size, in.keyOnly, &key)) return;
        } else {
            std::memcpy(key.value, in.keyHash, 16);
        }
    }
    // An answer's copy of a sample the reader holds already is not stored twice.
    if (in.answersQuery && holds(key, in.writer, in.originalSequenceNumber)) return;
    // A sample the wire held is already in a buffer of this pool: kept as
    // it is instead of copied.
    void *held = in.buffer != nullptr ? in.buffer->adopt(wirePool_) : nullptr;
    // An adopted buffer already holds the payload. If there is none, or this pool cannot adopt it,
    // a fresh one is taken and filled by the copy below.
    SerializedSample *sample = held != nullptr ? static_cast<SerializedSample *>(held) : wirePool_->get(in.size);
    if (sample == nullptr) return;
    SampleRef ref(sample);
    // The instance keeps the key form, not the large sample, as its key.
    if (type_.keyed && in.payload != nullptr && !in.keyOnly && in.size > kLargeSample) {
        sample->keySample = keyFormOfReceived(key, in.payload);
        sample->holdsKeySample = sample->keySample != nullptr;
    }
    if (in.payload != nullptr) {
        if (held == nullptr) std::memcpy(sample->data(), in.payload, in.size);
        sample->size = in.size;
        sample->encapsulationId = uint16_t(in.payload[0] << 8 | in.payload[1]);
    }
    const ZUVNtpTime at = now();
    // A topic query's answer stands for the kept sample it copies: that
    // sample's sequence number, and the query named.
    const int64_t sn = in.answersQuery ? in.originalSequenceNumber : in.sequenceNumber;
    sample->kind = SampleKind(status);
    sample->keyOnly = in.keyOnly || in.payload == nullptr;
    sample->keyHash = key;
    sample->writerGuid = in.writer;
    sample->sequenceNumber = sn;
    // The relations block is allocated only for samples that have one. If that fails, the sample
    // is not stored, since it would lose the query or reader it belongs to.
    if (in.answersQuery || in.hasRelatedReader) {
        SampleRelationValues v;
        if (in.answersQuery) std::memcpy(v.topicQueryGuid.value, in.queryGuid, sizeof in.queryGuid);
        if (in.hasRelatedReader)
            std::memcpy(v.relatedReaderGuid.value, in.relatedReaderGuid, sizeof in.relatedReaderGuid);
        SampleRelations *block = SampleRelations::make(v);
        if (block == nullptr) return;
        sample->holdRelations(block);
    }
    // A sample without a source timestamp is given its time of reception.
    sample->sourceTimestamp = in.hasTimestamp ? in.sourceTimestamp : at;
    // One lock for the writer's record and the store; the takers are woken
    // once the burst of datagrams that brought it is read.
    std::unique_lock lock(mutex_);
    // Stands in when the writer has no record here: the guid with strength 0. Otherwise the record
    // found below supplies the real strength.
    WriterInfo writer{in.writer, 0};
    for (const WriterInfo &w : writers_) {
        if (w.guid == in.writer) writer = w;
    }
    writer.verdict = verdictOf(in.writerVerdict);
    storeLocked(lock, sample, writer, at, false, false, kTimeZero, nullptr);
}

// Uses the filter result that a writer sent along, so the reader need not judge the sample again.
// The signature of the reader's current filter picks out the entry; without a filter or a usable
// entry the answer is kNone.
rtps::WriterFilterVerdict LocalReader::verdictFromWire(void *self, const uint8_t *info, uint16_t size, bool little) {
    uint64_t generation = 0;
    const std::shared_ptr<const ReaderFilterText> text = static_cast<LocalReader *>(self)->filterText(&generation);
    if (text == nullptr) return rtps::WriterFilterVerdict::kNone;
    switch (mig::verdictInContentFilterInfo(info, size, little, text->signature)) {
        case mig::FilterInfoVerdict::kPassed: return rtps::WriterFilterVerdict::kPassed;
        case mig::FilterInfoVerdict::kFilteredOut: return rtps::WriterFilterVerdict::kFilteredOut;
        case mig::FilterInfoVerdict::kNotFiltered: break;
    }
    return rtps::WriterFilterVerdict::kNone;
}

void LocalReader::announceFromWire(void *self) { static_cast<LocalReader *>(self)->announceReceived(); }

// Clears the mark set in attachRemoteWriter once the writer's history has arrived. The writer may
// have been detached by then, so a missing record is ignored.
void LocalReader::historyFromWire(void *self, const PRESGuid &writer) {
    auto *reader = static_cast<LocalReader *>(self);
    std::lock_guard lock(reader->mutex_);
    if (WriterProgress *p = reader->progressOf(writer)) p->historyPending = false;
}

// Follows deliverReceived and reports what it stored in one go. The changes are collected under
// mutex_ and raised after it is released, so whoever is notified can use the reader. A closed
// reader reports nothing.
void LocalReader::announceReceived() {
    uint32_t changes = 0;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        changes = collectCacheChanges();
    }
    if (changes != 0) raiseStatus(changes);
}

}  // namespace zuv::pres
