// Discovery between processes for one participant: participant
// announcements (SPDP) to its peers and to the participants it learned,
// the remote participants with their leases, and endpoint announcements
// (SEDP) over reliable built-in writers and readers.  What it learns of
// remote endpoints it tells the participant through its link; the
// participant tells it of its own endpoints.
//
// Received announcements are queued by the receive threads and handled on
// the session's timer thread, so what discovery changes never runs under
// a lock of the receive path.
#ifndef QOLVCORE_DISC_WIRE_DISCOVERY_H
#define QOLVCORE_DISC_WIRE_DISCOVERY_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "disc/disc_private.h"
#include "disc/discovery_data.h"
#include "disc/locator_pings.h"
#include "disc/reply_budget.h"
#include "disc/topic_announcement.h"
#include "rtps/session.h"
#include "rtps/wire_reader.h"
#include "rtps/wire_writer.h"

struct PRESParticipant;

namespace zuv::disc {

struct WireDiscoverySettings {
    PRESGuid participant{};
    int32_t domainId = 0;
    std::string domainTag;
    ZUVNtpTime leaseDuration{100, 0};
    int64_t periodNs = 30'000'000'000;
    int32_t initialAnnouncements = 5;
    int64_t initialMinNs = 10'000'000;
    int64_t initialMaxNs = 1'000'000'000;
    bool endpointDiscovery = true;
    // A secure participant: the secure twins of endpoint discovery carry
    // its discovery-protected endpoints to the peers it authenticated.
    bool secureEndpointDiscovery = false;
    // Where its discovery is protected, the twins' submessages are sealed
    // under keys of their own, encrypted or else signed.
    bool sealedEndpointDiscovery = false;
    bool encryptedEndpointDiscovery = false;
    // Where its liveliness is protected, its participant messages go on
    // the secure pair, sealed (encrypted, or else signed), to the peers it
    // authenticated; on the clear pair otherwise.
    bool protectedLiveliness = false;
    bool encryptedLiveliness = false;
    // A participant with protected liveliness that admits unauthenticated
    // participants keeps the clear pair beside the secure one for them
    // alone (authenticated peers are served on the secure pair only).
    bool clearLivelinessForUnauthenticated = false;
    bool acceptUnknownPeers = true;
    // The most remote participants known at once (negative: no limit);
    // announcements of more are refused until some leave or expire.
    int32_t maxRemoteParticipants = -1;
    // Replies to participants met for the first time, over all of them: at
    // most replyBurst at once and repliesPerSecond after that (either below
    // 1: no limit).  A reply held back goes once the budget allows.
    int32_t replyBurst = 32;
    int32_t repliesPerSecond = 64;
    std::vector<PRESLocator> defaultUnicast;
    std::vector<PRESLocator> metatrafficUnicast;
    std::vector<PRESLocator> metatrafficMulticast;
    // Where announcements go besides the participants learned (the peers).
    std::vector<PRESLocator> (*destinations)(void *context) = nullptr;
    void *destinationsContext = nullptr;
};

class WireDiscovery final : public rtps::DiscoveryHooks {
public:
    // Made without hearing anything yet: `begin` opens it to the session,
    // once the participant can find it (a remote announcement may arrive at
    // once, and what it starts looks the discovery up).
    static std::shared_ptr<WireDiscovery> create(PRESParticipant *participant, std::shared_ptr<rtps::Session> session,
                                                 const WireDiscoverySettings &settings);
    void begin();
    ~WireDiscovery() override;
    // Tells the peers the participant leaves, then stops the session.
    void stop();

    const std::shared_ptr<rtps::Session> &session() const { return session_; }
    const PRESGuid &participant() const { return settings_.participant; }

    void announceEndpoint(const EndpointAnnouncement &endpoint);
    void withdrawEndpoint(const PRESGuid &endpoint, bool writer);
    // The same on the secure twins, for a discovery-protected endpoint
    // (nothing without them).
    void announceProtectedEndpoint(const EndpointAnnouncement &endpoint);
    void withdrawProtectedEndpoint(const PRESGuid &endpoint, bool writer);
    // The participant authenticated the remote one: endpoint discovery
    // (and its secure twins) exchange with its own from now on.  Or it no
    // longer trusts it: the secure twins stop, and endpoint discovery too
    // unless the participant admits unauthenticated participants.
    void admitSecure(const PRESGuid &remote, bool admitted, bool unauthenticatedAdmitted);
    // The participant's writers and their liveliness: the participant
    // asserts automatic liveliness as often as the shortest lease of an
    // automatic writer (or its own lease) needs, and manual liveliness, at
    // most a few times per shortest lease of a writer asserted by
    // participant, whenever it is asserted.
    void noteWriterLease(const PRESGuid &writer, int32_t livelinessKind, int64_t leaseNs);
    void forgetWriterLease(const PRESGuid &writer);
    void assertManualLiveliness();
    void announceTopic(const TopicAnnouncement &topic);
    void withdrawTopic(const PRESGuid &topic);
    // The remote participants known now and when each expires (tests).
    size_t remoteParticipantCount();
    // What the remote participant of the GUID's prefix announced last;
    // false when it is not known.
    bool remoteAnnouncement(const PRESGuid &guid, ParticipantAnnouncement *out);

    void onParticipantData(const mig::ReceiveContext &context, const mig::DataIn &data) override;
    void onStatelessData(const mig::ReceiveContext &context, const mig::DataIn &data) override;
    // Sends a participant stateless message (its CDR, encapsulation
    // first) to the remote participant, best effort; false when the
    // participant is not known or not reachable.
    bool sendStateless(const PRESGuid &remote, const std::vector<uint8_t> &message);
    // A protected submessage (prefix through postfix) from a participant
    // discovery knows goes to the participant on discovery's thread; one
    // from a participant not known is dropped.
    void onSecureSubmessage(const mig::ReceiveContext &context, const uint8_t *octets, size_t length) override;
    // Sends protected submessages (each framed whole) to the remote
    // participant after an INFO_DST naming it; false when the participant
    // is not known or not reachable, or they do not fit a datagram.
    bool sendSecure(const PRESGuid &remote, const std::vector<uint8_t> &submessages);
    // Stateless messages from participants not (yet) known, dropped.
    uint64_t droppedStatelessMessages() const { return droppedStateless_.load(); }
    // Replies to new participants held back by the reply budget, and
    // participants refused past the limit, since the start.
    uint64_t heldBackReplies() const { return heldBackReplies_.load(); }
    uint64_t refusedParticipants() const { return refusedParticipants_.load(); }
    void heardFrom(const mig::GuidPrefix &source) override;
    int64_t onTick(int64_t nowNs) override;

    // The participant pings the locators of its remote participants of
    // this vendor from now on, telling the sink what answers; a second
    // start replaces the first.  Pings of other participants are answered
    // whether or not this participant pings.
    void startLocatorPings(const LocatorPingSettings &settings, std::shared_ptr<ReachabilitySink> sink);
    void stopLocatorPings();
    void onLocatorPing(const mig::ReceiveContext &context, const mig::LocatorPingIn &ping) override;
    // Pings answered and refused (from participants not known, or answers
    // that repeat no ping of this participant).
    uint64_t answeredLocatorPings() const { return answeredPings_.load(); }
    uint64_t refusedLocatorPings() const { return refusedPings_.load(); }

private:
    // Key material for the secure twins where discovery is protected;
    // false when any could not have it.
    bool sealTwins();
    void offerTwinTokens(const PRESGuid &remote, uint32_t peerBuiltinEndpoints);
    WireDiscovery(PRESParticipant *participant, std::shared_ptr<rtps::Session> session,
                  const WireDiscoverySettings &settings);
    struct Remote {
        ParticipantAnnouncement announcement;
        int64_t lastHeardNs = 0;
        int64_t leaseNs = 0;
        PRESLocator metatraffic{};
        bool reachable = false;
        std::vector<uint8_t> encoded;  // the announcement as this side writes it, to see it change
        uint64_t changes = 0;
        bool admitted = false;   // the participant's authentication let it in
        bool replyOwed = false;  // met anew, its reply held back by the budget
    };
    // A received announcement waiting for the timer thread.
    struct Received {
        enum class Kind { kParticipant, kPublication, kSubscription, kTopic, kStateless, kSecure, kLiveliness } kind;
        bool alive = true;
        std::vector<uint8_t> payload;
        PRESGuid key{};           // of a disposed instance, or the stateless or protected message's sender
        uint8_t version[2] = {};  // of the message that brought a participant announcement
        bool manual = false;      // a liveliness assertion by hand
    };
    static void onPublication(void *self, const rtps::IncomingSample &sample);
    static void onSubscription(void *self, const rtps::IncomingSample &sample);
    static void onTopic(void *self, const rtps::IncomingSample &sample);
    static void onProtectedPublication(void *self, const rtps::IncomingSample &sample);
    static void onProtectedSubscription(void *self, const rtps::IncomingSample &sample);
    static void onParticipantMessage(void *self, const rtps::IncomingSample &sample);
    // The participant message pair, clear or secure; false when the
    // secure one could not have its keys (then neither runs).
    bool makeLivelinessPair();
    void matchLiveliness(const ParticipantAnnouncement &p);
    void unmatchLiveliness(const PRESGuid &remote);
    void matchClearLiveliness(const ParticipantAnnouncement &p);
    void unmatchClearLiveliness(const PRESGuid &remote);
    uint32_t livelinessBits() const;
    // Sends the assertions due; when the next is due.
    int64_t assertLivelinessDue(int64_t nowNs);
    void publishLiveliness(uint32_t kind);
    int64_t automaticPeriodLocked() const;  // under mutex_
    int64_t manualGapLocked() const;        // under mutex_
    void queue(Received &&received);
    void handle(const Received &received);
    void learnParticipant(const ParticipantAnnouncement &p);
    void forgetParticipant(const PRESGuid &guid, RemoteParticipantEnd end);
    void matchBuiltins(const Remote &remote);
    void handleEndpoint(const Received &received);
    void handleTopic(const Received &received);
    void announce(const std::vector<PRESLocator> &to, bool leaving);
    void trackPings(const ParticipantAnnouncement &p);  // under mutex_
    void answerPing(const mig::GuidPrefix &from, const mig::LocatorPingIn &ping);
    void sendPings(int64_t nowNs, int64_t *next);
    // Whether a participant met anew may be learned (false: the limit is
    // reached; logged the first time).  Under mutex_.
    bool roomForAnotherLocked();
    // Replies to the participant met anew when the budget allows, else
    // owes it the reply.
    void replyTo(const mig::GuidPrefix &prefix);
    // Sends the owed replies the budget allows; when the next is due.
    int64_t payOwedReplies(int64_t nowNs);
    std::vector<PRESLocator> announcementDestinations();
    void publishBuiltin(rtps::WireWriter &writer, int64_t *sequenceNumber, const PRESGuid &key,
                        std::vector<uint8_t> &&payload, bool disposed);

    PRESParticipant *participant_;
    std::shared_ptr<rtps::Session> session_;
    WireDiscoverySettings settings_;
    std::unique_ptr<rtps::WireWriter> publicationsWriter_;
    std::unique_ptr<rtps::WireWriter> subscriptionsWriter_;
    std::unique_ptr<rtps::WireReader> publicationsReader_;
    std::unique_ptr<rtps::WireReader> subscriptionsReader_;
    std::unique_ptr<rtps::WireWriter> topicsWriter_;
    std::unique_ptr<rtps::WireReader> topicsReader_;
    std::unique_ptr<rtps::WireWriter> publicationsSecureWriter_;
    std::unique_ptr<rtps::WireWriter> subscriptionsSecureWriter_;
    std::unique_ptr<rtps::WireReader> publicationsSecureReader_;
    std::unique_ptr<rtps::WireReader> subscriptionsSecureReader_;
    std::unique_ptr<rtps::WireWriter> livelinessWriter_;
    std::unique_ptr<rtps::WireReader> livelinessReader_;
    // The clear pair of a protected participant, for unauthenticated peers.
    std::unique_ptr<rtps::WireWriter> livelinessClearWriter_;
    std::unique_ptr<rtps::WireReader> livelinessClearReader_;
    bool livelinessSealed_ = false;
    bool livelinessRuns_ = false;  // fixed before the discovery begins

    // The numbers of the built-in writers' samples, each counted by its
    // writer's publishNumbered, in the order it publishes them.
    int64_t publicationsSequenceNumber_ = 0;
    int64_t subscriptionsSequenceNumber_ = 0;
    int64_t topicsSequenceNumber_ = 0;
    int64_t publicationsSecureSequenceNumber_ = 0;
    int64_t subscriptionsSecureSequenceNumber_ = 0;
    int64_t livelinessSequenceNumber_ = 0;
    int64_t livelinessClearSequenceNumber_ = 0;

    std::mutex mutex_;  // what follows
    std::map<mig::GuidPrefix, Remote> remotes_;
    std::deque<Received> received_;
    int64_t spdpSequenceNumber_ = 0;
    int64_t statelessSequenceNumber_ = 0;
    struct WriterLease {
        PRESGuid writer{};
        int32_t kind = 0;
        int64_t leaseNs = INT64_MAX;
    };
    std::vector<WriterLease> writerLeases_;
    int64_t nextAutomaticNs_ = 0;  // 0: at the next tick
    int64_t lastManualNs_ = INT64_MIN / 2;
    bool manualPending_ = false;
    std::atomic<uint64_t> droppedStateless_{0};
    std::shared_ptr<LocatorPings> pings_;  // null: this participant does not ping
    std::atomic<uint64_t> answeredPings_{0};
    std::atomic<uint64_t> refusedPings_{0};
    ReplyBudget replies_;  // under mutex_
    std::atomic<uint64_t> heldBackReplies_{0};
    std::atomic<uint64_t> refusedParticipants_{0};
    bool limitLogged_ = false;
    int64_t nextAnnouncementNs_ = 0;
    int32_t fastAnnouncementsLeft_ = 0;
    uint64_t random_ = 0;
    bool stopped_ = false;
    bool twinsSealed_ = false;
};

// ---- The participants of the process that speak RTPS ----------------------------

// Starts the participant's wire discovery when its transports open sockets
// and its participant discovery runs; nothing otherwise.
void startWire(PRESParticipant *participant);
// Stops it (the peers are told the participant leaves).
void stopWire(PRESParticipant *participant);
std::shared_ptr<WireDiscovery> wireOf(const PRESGuid &participant);

}  // namespace zuv::disc

#endif
