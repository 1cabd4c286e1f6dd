// The local writers and readers of one domain: matching on add, remove and
// descriptor changes, with the matched and incompatible-QoS records of
// both sides kept up to date.  One directory per domain id in the process.
//
// Locks: the directory's, then a writer's (to swap its matched readers),
// then a reader's; writes never take the directory's lock.  A protected
// pair matches only once its endpoints exchanged their tokens, which the
// operation that found it matching does after letting its lock go (the
// security plug-ins are never called under it).
#ifndef QOLVCORE_PRES_ENDPOINT_DIRECTORY_H
#define QOLVCORE_PRES_ENDPOINT_DIRECTORY_H

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "osapi/watched_mutex.h"
#include "pres/local_reader.h"
#include "pres/local_writer.h"
#include "pres/matching.h"
#include "pres/pair_events.h"
#include "pres/remote_endpoints.h"

namespace zuv::pres {

// The endpoints of the messages between participants (the stateless and
// the volatile secure ones): a peer learns of them from the participant's
// own announcement, so they are never announced, nor listed, one by one.
bool isParticipantMessageEndpoint(const PRESGuid &guid);

// The service-request channel's endpoints match like any others, but no
// discovery view lists them and no match or locator of theirs is reported.
bool isChannelEndpoint(const EndpointDescriptor &descriptor);

// The channel's writer and reader that go between processes (its internal
// topic's, unprotected): other processes' participants of this system
// match them from their participant's announcement, never one by one.
bool isWireChannelEndpoint(const EndpointDescriptor &descriptor);

// A participant's built-in reader that discovery feeds is its own view of
// the domain: never announced, listed, nor its matches reported.
bool isDiscoveryView(const EndpointDescriptor &descriptor);

// An endpoint whose matches no one is told of: a channel endpoint or a
// discovery view.
bool isPairUnreported(const EndpointDescriptor &descriptor);

// Any of the above: endpoints no discovery view lists.
bool isUnlisted(const LocalEndpoint &endpoint);

class EndpointDirectory {
public:
    // Whether the pair must not match although the rules allow it (the
    // participants' ignore lists).
    struct IgnoreFilter {
        bool (*ignored)(void *context, const LocalWriter &writer, const LocalReader &reader) = nullptr;
        void *context = nullptr;
    };

    EndpointDirectory() = default;
    EndpointDirectory(const EndpointDirectory &) = delete;
    EndpointDirectory &operator=(const EndpointDirectory &) = delete;

    // The directory of a domain (made on first use, kept for the process).
    static EndpointDirectory &ofDomain(int32_t domainId);

    void setTypeMatcher(const TypeMatcher &matcher);
    void setIgnoreFilter(const IgnoreFilter &filter);

    void addWriter(LocalWriter *writer);
    void addReader(LocalReader *reader);
    // Unmatches every peer; the endpoint may then be deleted.  A reader is
    // closed first, so writers waiting for its room give up.
    void removeWriter(LocalWriter *writer);
    void removeReader(LocalReader *reader);
    // A new descriptor (QoS, partitions): pairs are matched again.
    void updateWriter(LocalWriter *writer, const EndpointDescriptor &descriptor);
    void updateReader(LocalReader *reader, const EndpointDescriptor &descriptor);
    // The reader's content filter changed: other processes are told (when
    // the reader is listed).
    void reannounceReader(const PRESGuid &reader);
    // New partitions of the endpoint's group (the rest of its descriptor
    // stays as the endpoint's own changes left it): matched again, locally
    // and with other processes, and announced as changed.
    void updatePartitions(LocalWriter *writer, const std::vector<std::string> &partitions);
    void updatePartitions(LocalReader *reader, const std::vector<std::string> &partitions);
    // Matching again after the ignore filter's answers changed.
    void rematchAll();

    // While one lives, the pairs that come or go through the operations of
    // its thread on the directory are told of when it ends, all together
    // (a group whose endpoints are matched again one by one reports its
    // pairs once every endpoint is).
    class ReportScope {
    public:
        explicit ReportScope(EndpointDirectory *directory);
        ~ReportScope();
        ReportScope(const ReportScope &) = delete;
        ReportScope &operator=(const ReportScope &) = delete;

    private:
        EndpointDirectory *directory_;
        EndpointDirectory *outer_;
    };

    // Endpoints of other processes, each discovered by a local participant
    // (its owner) and matched with that participant's endpoints only.  A
    // proxy added again replaces the one of the same owner and GUID.
    void addRemote(const RemoteEndpointProxy &proxy);
    void removeRemote(const PRESGuid &owner, const PRESGuid &endpoint);
    // Every endpoint of the remote participant the owner knew.
    void removeRemotesOf(const PRESGuid &owner, const PRESGuid &participant);
    // Forgets what the owner discovered (it is deleted).
    void removeRemotesOfOwner(const PRESGuid &owner);
    // A remote participant the owner knows asserted its liveliness (by
    // hand or automatically): the owner's readers renew its writers.
    void renewRemoteWritersOf(const PRESGuid &owner, const PRESGuid &participant, bool manual);

    // The service-request channel between processes.  A participant of
    // another process (known to the owner) announces its channel writer
    // and reader by vendor bits; each is matched as an endpoint of the
    // same kind as the owner's own, under the same entity id, reached at
    // the participant's metatraffic locators.  Told again at each of its
    // announcements; the proxies are made once the owner has its own
    // channel endpoints, and go with the participant's other endpoints.
    void addRemoteChannel(const PRESGuid &owner, const PRESGuid &participant, uint32_t vendorBits,
                          const std::vector<PRESLocator> &locators);
    // The channel bits the participant announces: its own channel
    // endpoints that go between processes.
    uint32_t channelBitsOf(const PRESGuid &participant);

    // The writers (or readers) listed now, as discovery sees them: the local
    // ones and those of other processes.
    struct Listed {
        PRESGuid guid;
        PRESGuid participantGuid;
        uint64_t announcedChanges;
        uint32_t securityAttributes;  // access control's word, for who may see it
    };
    std::vector<Listed> listed(bool writers);

    // What the directory knows of a listed writer (or reader): its
    // descriptor and, for one of another process, its locators; false when
    // it lists none with the GUID.
    struct Described {
        EndpointDescriptor descriptor;
        std::vector<PRESLocator> locators;
        bool local = false;
        int32_t ownershipStrength = 0;
        uint64_t announcedChanges = 0;
    };
    bool describe(const PRESGuid &guid, bool writers, Described *out);
    // The same, shown to read under the directory's lock rather than
    // copied: read(const DescriptionView &) keeps what it needs and takes
    // no lock meanwhile.  False (read not called) when it lists none with
    // the GUID.
    struct DescriptionView {
        const EndpointDescriptor &descriptor;
        const std::vector<PRESLocator> &locators;  // none for a local endpoint
        const LocalEndpoint *local;                // null for one of another process
        int32_t ownershipStrength;
        uint64_t announcedChanges;
        const disc::ContentFilterProperty *contentFilter = nullptr;  // a filtered reader's
    };
    template <typename Read>
    bool readDescription(const PRESGuid &guid, bool writers, Read &&read) {
        std::lock_guard lock(mutex_);
        if (const LocalEndpoint *e = localOf(guid, writers)) {
            const int32_t strength = writers ? static_cast<const LocalWriter *>(e)->ownershipStrength() : 0;
            uint64_t generation = 0;
            const std::shared_ptr<const ReaderFilterText> filter =
                writers ? nullptr : static_cast<const LocalReader *>(e)->filterText(&generation);
            read(DescriptionView{e->descriptor(), noLocators_, e, strength, e->announcedChanges(),
                                 filter != nullptr ? &filter->property : nullptr});
            return true;
        }
        if (const RemoteEndpointProxy *remote = remoteOf(guid, writers)) {
            read(DescriptionView{remote->descriptor, remote->locators, nullptr, remote->ownershipStrength,
                                 remote->announcedChanges,
                                 remote->contentFilter.has_value() ? &*remote->contentFilter : nullptr});
            return true;
        }
        return false;
    }
    // The changes announced of a listed writer (or reader), without its
    // description, and its security attribute word when asked; false when
    // it lists none with the GUID.
    bool announcedChanges(const PRESGuid &guid, bool writers, uint64_t *changes,
                          uint32_t *securityAttributes = nullptr);

    bool isMatched(const LocalWriter *writer, const LocalReader *reader);
    // Tells the writers of the samples (those still matched with the
    // reader) that the reader's application acknowledged them (response
    // null: without an answer); the samples' references are let go.
    void acknowledge(LocalReader *reader, const std::vector<SerializedSample *> &samples,
                     const std::vector<uint8_t> *response);
    size_t writerCount();
    size_t readerCount();

private:
    // Declared before a public operation's lock: once the lock is given
    // back, reports the pairs that came or went meanwhile.
    class PairReport {
    public:
        explicit PairReport(EndpointDirectory *directory) : directory_(directory) {}
        ~PairReport();
        PairReport(const PairReport &) = delete;
        PairReport &operator=(const PairReport &) = delete;

    private:
        EndpointDirectory *directory_;
    };
    static EndpointDirectory &findOrMake(int32_t domainId);
    using Pair = std::pair<LocalWriter *, LocalReader *>;
    using LocatorKey = std::pair<const LocalEndpoint *, std::array<uint8_t, 24>>;
    // Under mutex_: a matching pair of the local endpoint came or went.
    // Nothing is noted for the service-request channel's endpoints.
    void notePair(PairEvent::Kind kind, const LocalEndpoint &local, const PRESGuid &other);
    // Reports the pairs noted so far (no lock held).
    void reportPending();
    // Under mutex_: the reader's side of a local pair, marked when both
    // recover instance states.
    void noteReaderPair(PairEvent::Kind kind, const LocalReader &reader, const LocalWriter &writer);
    // The same for a writer of another process.
    void noteReaderPair(PairEvent::Kind kind, LocalReader &reader, const RemoteEndpointProxy &writer);
    // Under mutex_: the pair's event, recovering when both recover
    // instance states (a new match begins the reader's recovery session).
    void noteReaderPair(PairEvent::Kind kind, LocalReader &reader, const PRESGuid &writer,
                        const EndpointDescriptor &writerDescriptor);
    // Under mutex_: a local writer starts or stops sending to the remote
    // reader's locators; a locator counts once however many readers share it.
    void noteLocators(const LocalEndpoint *writer, const RemoteEndpointProxy &reader, bool added);
    // Under mutex_: matches or unmatches the pair as the rules say now; a
    // protected pair still lacking its tokens waits for them.
    void evaluate(LocalWriter *writer, LocalReader *reader);
    // Without the lock: the pairs that wait exchange their tokens, then
    // are matched (or found not to match any more).
    void settleAwaitingKeys();
    // A pair of a local endpoint and a remote one waiting for the peer's
    // endpoint tokens (the remote one's kind and announced security info).
    struct AwaitingRemote {
        PRESGuid local;
        PRESGuid remote;
        bool remoteWriter;
        uint32_t remoteSecurity;
    };
    void settleAwaitingRemoteKeys(const std::vector<AwaitingRemote> &pairs);
    // Under mutex_: whether the matching pair waits for the peer's tokens
    // (noted to be offered ours).
    bool awaitsRemoteTokens(const LocalEndpoint *local, const RemoteEndpointProxy &remote);
    void connect(LocalWriter *writer, LocalReader *reader);
    void disconnect(LocalWriter *writer, LocalReader *reader);
    bool matchedLocked(const LocalWriter *writer, const LocalReader *reader) const;
    // Under mutex_: a local endpoint against a remote one of its participant.
    void evaluateRemote(LocalEndpoint *local, RemoteEndpointProxy *remote);
    void disconnectRemote(LocalEndpoint *local, RemoteEndpointProxy *remote);
    void forgetRemoteKeys(const RemoteEndpointProxy &remote);
    void evaluateRemotes(LocalEndpoint *local);
    // Under mutex_: a proxy added (or one of the same owner and GUID
    // replaced) and matched.
    void addRemoteLocked(const RemoteEndpointProxy &proxy);
    // Under mutex_: the proxies of the remote participants' channel
    // endpoints that the owner's own channel endpoints image, made when
    // missing.
    void addChannelProxiesLocked(const PRESGuid &owner);
    void dropRemote(std::vector<std::unique_ptr<RemoteEndpointProxy>>::iterator it);
    // The wire of a local endpoint's participant: its session and its
    // announcement (withdrawn when it goes).
    void joinWire(LocalEndpoint *local);
    void announce(LocalEndpoint *local);
    void leaveWire(LocalEndpoint *local);

    // The GUID as a key of the indexes.
    using GuidKey = std::array<uint32_t, 4>;
    static GuidKey keyOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId, g.objectId}; }
    // The local indexes are only looked into (each description of an
    // endpoint asks them once): hashed rather than ordered.
    struct GuidKeyHash {
        size_t operator()(const GuidKey &k) const {
            uint64_t h = 0x9E3779B97F4A7C15ull;
            for (uint32_t word : k) h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
            return size_t(h ^ (h >> 31));
        }
    };
    // Under mutex_: the endpoint of the GUID (null: none).
    const LocalEndpoint *localOf(const PRESGuid &guid, bool writers) const;
    const RemoteEndpointProxy *remoteOf(const PRESGuid &guid, bool writers) const;
    void unindexRemote(const RemoteEndpointProxy *remote);

    // Met often by creations and discovery's descriptions, each holding
    // it a moment: a waiter watches it before it sleeps.
    zuv::osapi::WatchedMutex mutex_;
    const std::vector<PRESLocator> noLocators_{};
    std::vector<LocalWriter *> writers_;
    std::vector<LocalReader *> readers_;
    std::vector<Pair> matches_;
    std::vector<Pair> incompatible_;
    using RemotePair = std::pair<LocalEndpoint *, RemoteEndpointProxy *>;
    std::vector<std::unique_ptr<RemoteEndpointProxy>> remotes_;
    // The same endpoints by GUID (a remote one once per participant that
    // discovered it).
    std::unordered_map<GuidKey, LocalWriter *, GuidKeyHash> writerIndex_;
    std::unordered_map<GuidKey, LocalReader *, GuidKeyHash> readerIndex_;
    std::multimap<GuidKey, RemoteEndpointProxy *> remoteIndex_;
    std::vector<RemotePair> remoteMatches_;
    std::vector<RemotePair> remoteIncompatible_;
    TypeMatcher types_;
    IgnoreFilter ignore_;
    std::vector<PairEvent> pairEvents_;  // not reported yet
    // Protected pairs that match once they exchanged their tokens
    // (writer, reader); while they are evaluated again none waits.
    std::vector<std::pair<PRESGuid, PRESGuid>> awaitingKeys_;
    // The same for pairs with endpoints of other processes: they match
    // once the peer's tokens are in.
    std::vector<AwaitingRemote> awaitingRemoteKeys_;
    bool settling_ = false;
    std::map<LocatorKey, int> writerLocators_;
    struct RemoteChannel {
        PRESGuid owner;
        PRESGuid participant;
        uint32_t bits;
        std::vector<PRESLocator> locators;
    };
    std::vector<RemoteChannel> remoteChannels_;
};

}  // namespace zuv::pres

#endif
