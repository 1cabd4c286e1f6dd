// Participants of one process authenticate each other through their
// security tables.  Per pair of a secure participant and another one it
// discovered: the remote identity is validated, the handshake runs on the
// participants' stateless message path (each unanswered message is sent
// again every second until the authentication timeout), a completed
// handshake is authorized and its participant crypto tokens go to the
// peer's volatile-secure path; every handle goes back when either
// participant leaves.  Endpoints of an authenticated pair match as each
// side's access control allows the other's endpoint on the topics it
// protects, and a peer whose announced data change is checked again.
// A participant that keeps key revisions renews its keys on demand: the
// new revision's tokens go to every peer still authenticated before the
// revision is activated, and the tokens of all kept revisions to peers
// that authenticate later; peers of other processes are sent them on
// their key exchange, and the revision is activated once they
// acknowledged it (or a short wait passed).  The plug-ins' reports of
// expired or revoked credentials end the pairs they concern as a failed
// authentication would.
// A participant of another process is validated by the identity token it
// announced, and the handshake crosses as participant stateless messages
// in CDR: a message from a participant not yet announced is not heard,
// one that does not hold together, is not addressed as a handshake
// message is or answers nothing this side sent is refused and counted,
// and a repeated one is answered again.  Once such a pair authenticated,
// its participant crypto tokens cross on the participants'
// volatile-secure writer and reader, each submessage sealed with the
// pair's key-exchange key, reliably; the pair's endpoint discovery (its
// secure twins included) opens, and protected endpoints match as each
// side's permissions allow.  A local and a remote endpoint of such a pair
// that protect their data send each other their endpoint tokens on the
// same exchange; what the peer sends is installed once the registry's
// lock is let go (the endpoints' key book takes its own lock first).
//
// Messages between participants of the process are handed from one to
// the other on the sending thread, so that a whole handshake may run
// within one call.  One
// process-wide recursive lock serializes it all: handshakes are rare and
// short, and a participant that the registry lists stays alive while the
// lock is held, so a message never reaches a deleted one.  Whole messages
// are sealed and opened outside it: what that needs is taken under the
// lock, the peer's crypto handle with a hold that gives it back to the
// plug-ins only once the last message opened with it is done, so that
// the senders and receivers of secure participants never queue on it.
#include "pres/participant_trust.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "disc/wire_discovery.h"
#include "mig/rtps_wire.h"
#include "pres/endpoint_access_record.h"
#include "pres/endpoint_crypto.h"
#include "pres/endpoint_directory.h"
#include "pres/history_reseal.h"
#include "pres/key_exchange_channel.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "pres/submessage_protection.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_participant_trust.h"
#include "qolvcore/pres_security_channel.h"
#include "qolvcore/pres_trust_forwarder.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/result.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kGenericMessageChannel = "[ParticipantGenericMessage]";
constexpr int32_t kHandshakeKind = 1;
constexpr int32_t kCryptoTokensKind = 3;
constexpr int32_t kWriterTokensKind = 4;
constexpr int32_t kReaderTokensKind = 5;
constexpr int32_t kKeyRevisionTokensKind = 7;
constexpr auto kResendPeriod = std::chrono::seconds(1);
constexpr auto kDefaultTimeout = std::chrono::seconds(30);
constexpr auto kTick = std::chrono::milliseconds(100);

using Prefix = std::array<uint32_t, 3>;
Prefix prefixOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId}; }

// A peer's participant crypto handle, given back to the plug-ins when
// the last of its users lets it go: the peer's record, and each message
// of the peer opened outside the registry's lock meanwhile.
class PeerCryptoHold {
public:
    PeerCryptoHold(PRESParticipant *core, const PRESTrustPluginsForwarder *table, void *handle)
        : core_(core), table_(table), handle_(handle) {}
    ~PeerCryptoHold() {
        if (handle_ != nullptr && table_->unregisterParticipant != nullptr) {
            (void)table_->unregisterParticipant(core_, handle_, nullptr);
        }
    }
    PeerCryptoHold(const PeerCryptoHold &) = delete;
    PeerCryptoHold &operator=(const PeerCryptoHold &) = delete;
    void *handle() const { return handle_; }

private:
    PRESParticipant *core_;
    const PRESTrustPluginsForwarder *table_;
    void *handle_;
};

// What one secure participant holds for one remote participant.
struct Peer {
    PRESGuid remote{};
    int state = PRES_TRUST_PEER_PENDING;
    void *remoteIdentity = nullptr;
    void *handshake = nullptr;
    void *authRequest = nullptr;
    int32_t authRequestKind = 6;
    void *permissions = nullptr;
    void *sharedSecret = nullptr;
    void *remoteCrypto = nullptr;
    // Owns remoteCrypto once the pair authenticated (null before).
    std::shared_ptr<PeerCryptoHold> cryptoHold;
    void *cryptoTokens = nullptr;
    bool tokensDelivered = false;
    // The last handshake message sent and not yet answered.
    void *outgoing = nullptr;
    Clock::time_point nextResend{};
    // A participant of another process: messages cross the wire, each
    // under the identity (sequence number, and the identity of the
    // message it answers) it was first sent with.
    bool otherProcess = false;
    // The identity token it announced (read by the API layer), until
    // validated.
    void *identityToken = nullptr;
    int64_t outgoingSn = 0;
    PRESMessageIdentity outgoingRelated{};
    // The last message received and answered, and the final message that
    // answered it, kept to answer it again when it is repeated (the final
    // message may be lost).
    PRESMessageIdentity answered{};
    bool hasAnswered = false;
    void *answer = nullptr;
    int64_t answerSn = 0;
    PRESMessageIdentity answerRelated{};
    Clock::time_point deadline{};
    // The key exchange with an authenticated peer of another process: the
    // peer's volatile-secure reader and writer as cryptography keyed them
    // for this participant's writer and reader, and the reliable channel
    // between them (resent every second while the peer owes an
    // acknowledgment).
    void *exchangeReaderAtWriter = nullptr;
    void *exchangeWriterAtReader = nullptr;
    std::shared_ptr<zuv::pres::KeyExchangeChannel> exchange;
    Clock::time_point nextExchangeResend{};
    // The peer's participant crypto tokens were taken: its protected
    // messages can be opened.
    bool messageKeysTaken = false;
};

// Messages and submessages received protected, opened or refused.
struct ArrivalCounts {
    std::atomic<uint32_t> openedWhole{0};
    std::atomic<uint32_t> refusedWhole{0};
    std::atomic<uint32_t> openedSubmessages{0};
    std::atomic<uint32_t> refusedSubmessages{0};
};

struct Member {
    PRESParticipant *participant = nullptr;
    bool joined = false;
    bool secure = false;
    PRESParticipantTrust trust{};
    std::map<Prefix, Peer> peers;
    // The tokens of every revision kept, for peers that authenticate
    // after a renewal (null before the first one).
    void *allRevisions = nullptr;
    // As the plug-ins last reported it.
    PRESSecureStatus status{};
    // What its sessions' guard counted of the messages received, without
    // the registry's lock; read into the status as it is asked for.
    std::shared_ptr<ArrivalCounts> arrivals = std::make_shared<ArrivalCounts>();
    // The tokens the participant's announcements carry (the record's
    // pointers are cleared once copied here).
    std::vector<uint8_t> identityTokenCdr;
    std::vector<uint8_t> permissionsTokenCdr;
    // The participant data its handshakes show (as the table takes it),
    // and the sequence numbers of the messages it sends other processes.
    void *participantData = nullptr;
    int64_t messageSn = 0;
    // The participant's volatile-secure writer and reader as cryptography
    // registered them, once the first peer of another process
    // authenticated.
    void *exchangeWriterCrypto = nullptr;
    void *exchangeReaderCrypto = nullptr;
};

struct Registry {
    std::recursive_mutex mutex;
    std::map<PRESParticipant *, Member> members;
    // The resend and timeout thread runs while a secure participant has
    // pending peers.
    std::condition_variable_any wake;
    // Domains whose endpoints are matched again once the lock is let go:
    // a pair authenticated there.
    std::set<int32_t> rematch;
    // Peers of other processes a participant authenticated (true) or no
    // longer trusts: its secure endpoint discovery is told once the lock
    // is let go.
    std::vector<std::tuple<PRESGuid, PRESGuid, bool, bool>> admissions;
    // Endpoint tokens peers of other processes sent, installed once the
    // lock is let go.
    struct EndpointTokens {
        PRESParticipant *participant;
        PRESGuid local;
        PRESGuid remote;
        bool fromWriter;
        void *message;
        void (*drop)(void *message);
    };
    std::vector<EndpointTokens> endpointTokens;
    bool tickerRunning = false;
    bool stopTicker = false;
};

Registry &registry() {
    static Registry *r = new Registry();  // lives for the process
    return *r;
}

// The members given security, read without the registry's lock.
std::atomic<int> secureMembers{0};

Member *memberOf(PRESParticipant *p) {
    auto it = registry().members.find(p);
    return it != registry().members.end() ? &it->second : nullptr;
}

// The member when it was given security, else null.
Member *secureMember(Member *m) { return m != nullptr && m->secure ? m : nullptr; }

Member *memberByPrefix(const PRESGuid &guid) {
    for (auto &[p, m] : registry().members) {
        if (m.joined && prefixOf(p->guid) == prefixOf(guid)) return &m;
    }
    return nullptr;
}

bool sameDomain(const PRESParticipant *a, const PRESParticipant *b) {
    return a->domainId == b->domainId && a->domainTag == b->domainTag;
}

const PRESTrustPluginsForwarder &tableOf(const Member &m) { return *m.trust.forwarder; }

// The participant data a handshake shows peers: a big-endian parameter
// list of the protocol version, the vendor and the participant's GUID
// (what peers read of it), without encapsulation.
std::vector<uint8_t> participantDataOf(const PRESGuid &guid) {
    std::vector<uint8_t> d = {0x00, 0x15, 0x00, 0x04, zuv::mig::kProtocolMajor, zuv::mig::kProtocolMinor, 0, 0,
                              0x00, 0x16, 0x00, 0x04, zuv::mig::kVendorId[0],   zuv::mig::kVendorId[1],   0, 0,
                              0x00, 0x50, 0x00, 0x10};
    const zuv::mig::GuidPrefix prefix = zuv::mig::prefixOf(guid);
    d.insert(d.end(), prefix.begin(), prefix.end());
    for (int shift = 24; shift >= 0; shift -= 8) d.push_back(uint8_t(PRES_OBJECT_ID_PARTICIPANT >> shift));
    d.insert(d.end(), {0x00, 0x01, 0x00, 0x00});
    return d;
}

// ---- Channel samples ----

void *newMessage(Member &m, int32_t kind) {
    const PRESBuiltinChannelForwarder *channel = m.participant->forwarder;
    if (channel == nullptr || channel->createSample == nullptr) return nullptr;
    return channel->createSample(kGenericMessageChannel, kind, m.trust.channelData, nullptr);
}

void dropMessage(Member &m, int32_t kind, void **message) {
    if (*message == nullptr) return;
    const PRESBuiltinChannelForwarder *channel = m.participant->forwarder;
    if (channel != nullptr && channel->deleteSample != nullptr) {
        (void)channel->deleteSample(kGenericMessageChannel, kind, m.trust.channelData, *message, nullptr);
    }
    *message = nullptr;
}

// ---- Giving back ----

// Every handle and message held for the peer, each slot cleared.
void releasePeer(Member &m, Peer &peer) {
    PRESParticipant *core = m.participant;
    const PRESTrustPluginsForwarder &t = tableOf(m);
    dropMessage(m, kHandshakeKind, &peer.outgoing);
    dropMessage(m, kHandshakeKind, &peer.answer);
    if (peer.identityToken != nullptr && m.trust.dropWireToken != nullptr) m.trust.dropWireToken(peer.identityToken);
    peer.identityToken = nullptr;
    dropMessage(m, kCryptoTokensKind, &peer.cryptoTokens);
    dropMessage(m, peer.authRequestKind, &peer.authRequest);
    if (peer.handshake != nullptr) (void)t.returnHandshakeHandle(core, peer.handshake, nullptr);
    if (peer.sharedSecret != nullptr) (void)t.returnSharedSecretHandle(core, peer.sharedSecret, nullptr);
    if (peer.permissions != nullptr) (void)t.returnPermissionsHandle(core, peer.permissions, nullptr);
    peer.exchange.reset();
    if (peer.exchangeReaderAtWriter != nullptr)
        (void)t.unregisterDataReader(core, peer.exchangeReaderAtWriter, nullptr);
    if (peer.exchangeWriterAtReader != nullptr)
        (void)t.unregisterDataWriter(core, peer.exchangeWriterAtReader, nullptr);
    peer.exchangeReaderAtWriter = peer.exchangeWriterAtReader = nullptr;
    // A message of the peer being opened keeps its handle until done.
    if (peer.cryptoHold != nullptr) {
        peer.cryptoHold.reset();
    } else if (peer.remoteCrypto != nullptr) {
        (void)t.unregisterParticipant(core, peer.remoteCrypto, nullptr);
    }
    if (peer.remoteIdentity != nullptr) (void)t.returnIdentityHandle(core, peer.remoteIdentity, nullptr);
    peer.handshake = peer.sharedSecret = peer.permissions = peer.remoteCrypto = peer.remoteIdentity = nullptr;
}

void fail(Member &m, Peer &peer) {
    // What the pair matched and showed is looked at again.
    if (peer.state == PRES_TRUST_PEER_AUTHENTICATED) {
        registry().rematch.insert(m.participant->domainId);
        if (peer.otherProcess) {
            registry().admissions.emplace_back(m.participant->guid, peer.remote, false,
                                               m.trust.allowUnauthenticated != 0);
        }
    }
    releasePeer(m, peer);
    peer.state = PRES_TRUST_PEER_FAILED;
}

// ---- Delivery between the participants of the process ----

void receiveHandshake(Member &m, const PRESGuid &from, const void *message);
void receiveCryptoTokens(Member &m, const PRESGuid &from, const void *message);
void startExchange(Member &m, Peer &peer);
void deliverKeyRevisions(Member &m, Peer &peer, void *message);

// Whether the API layer gave the participant what messages to other
// processes need.
bool crossesProcesses(const Member &m) {
    const PRESParticipantTrust &t = m.trust;
    return t.messageToCdr != nullptr && t.messageOfCdr != nullptr && t.dropWireMessage != nullptr &&
           t.tokenOfCdr != nullptr && t.dropWireToken != nullptr;
}

// The message in CDR on the participant's stateless writer, best effort.
void sendOverWire(Member &m, const Peer &peer, const void *message, int64_t sn, const PRESMessageIdentity &related) {
    std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(m.participant->guid);
    if (wire == nullptr || message == nullptr) return;
    void *sample = const_cast<void *>(message);
    uint32_t length = 0;
    if (m.trust.messageToCdr(sample, sn, &related, nullptr, &length) == 0 || length == 0) return;
    std::vector<uint8_t> cdr(length);
    if (m.trust.messageToCdr(sample, sn, &related, cdr.data(), &length) == 0) return;
    cdr.resize(length);
    (void)wire->sendStateless(peer.remote, cdr);
}

void sendHandshake(Member &m, Peer &peer, const void *message) {
    if (peer.otherProcess) {
        if (message == peer.outgoing) sendOverWire(m, peer, message, peer.outgoingSn, peer.outgoingRelated);
        if (message == peer.answer) sendOverWire(m, peer, message, peer.answerSn, peer.answerRelated);
        return;
    }
    Member *target = memberByPrefix(peer.remote);
    if (target != nullptr && target->secure) receiveHandshake(*target, m.participant->guid, message);
}

// Keeps the message as the one to send again until answered; it answers
// the last message received (a request answers none).
void sendAndKeep(Member &m, Peer &peer, void *message) {
    if (peer.outgoing != message) {
        dropMessage(m, kHandshakeKind, &peer.outgoing);
        peer.outgoingSn = ++m.messageSn;
        peer.outgoingRelated = peer.hasAnswered ? peer.answered : PRESMessageIdentity{};
    }
    peer.outgoing = message;
    peer.nextResend = Clock::now() + kResendPeriod;
    sendHandshake(m, peer, message);
}

void deliverCryptoTokens(Member &m, Peer &peer) {
    if (peer.cryptoTokens == nullptr || peer.tokensDelivered) return;
    Member *target = memberByPrefix(peer.remote);
    if (target == nullptr || !target->secure) return;
    auto it = target->peers.find(prefixOf(m.participant->guid));
    // The peer takes them once it has registered this participant.
    if (it == target->peers.end() || it->second.state != PRES_TRUST_PEER_AUTHENTICATED) return;
    peer.tokensDelivered = true;
    receiveCryptoTokens(*target, m.participant->guid, peer.cryptoTokens);
}

// ---- The protocol ----

// The remote participant's announced data, as access control checks it;
// lent until the destructor.
class DiscoveryData {
public:
    DiscoveryData(PRESParticipant *local, const PRESGuid &remote) : local_(local) {
        data_.guid = remote;
        described_ = PRESParticipant_getRemoteParticipantProperty(local, &parameters_, nullptr, &remote, nullptr) ==
                     ZUV_RESULT_OK;
        data_.parameters = described_ ? &parameters_ : nullptr;
    }
    ~DiscoveryData() {
        if (described_) PRESParticipant_returnRemoteParticipantProperty(local_, &parameters_);
    }
    DiscoveryData(const DiscoveryData &) = delete;
    DiscoveryData &operator=(const DiscoveryData &) = delete;
    const void *record() const { return described_ ? &data_ : nullptr; }

private:
    PRESParticipant *local_;
    DISCParticipantParameters parameters_{};
    DISCParticipantDiscoveryData data_{};
    bool described_ = false;
};

void authorize(Member &m, Peer &peer) {
    Member *remote = memberByPrefix(peer.remote);
    const void *permissionsToken = remote != nullptr && remote->secure ? remote->trust.permissionsToken : nullptr;
    const DiscoveryData announced(m.participant, peer.remote);
    const int ok = tableOf(m).getAuthenticatedRemoteParticipantSecurityState(
        m.participant, &peer.permissions, &peer.sharedSecret, &peer.remoteCrypto, &peer.cryptoTokens, peer.handshake,
        peer.remoteIdentity, m.trust.identity, announced.record(), nullptr, m.trust.crypto,
        PRESParticipant_getSecurity(m.participant), permissionsToken, &peer.remote, nullptr);
    if (!ok) {
        fail(m, peer);
        return;
    }
    peer.state = PRES_TRUST_PEER_AUTHENTICATED;
    if (peer.remoteCrypto != nullptr) {
        peer.cryptoHold = std::make_shared<PeerCryptoHold>(m.participant, m.trust.forwarder, peer.remoteCrypto);
    }
    registry().rematch.insert(m.participant->domainId);
    dropMessage(m, kHandshakeKind, &peer.outgoing);
    if (peer.otherProcess) {
        startExchange(m, peer);
        registry().admissions.emplace_back(m.participant->guid, peer.remote, true, m.trust.allowUnauthenticated != 0);
    }
    deliverCryptoTokens(m, peer);
    // A peer met after a renewal needs the revisions to read what this
    // side sends.
    if (m.allRevisions != nullptr) deliverKeyRevisions(m, peer, m.allRevisions);
    // Tokens (and revisions) the peer made before this side was ready.
    if (remote != nullptr) {
        auto it = remote->peers.find(prefixOf(m.participant->guid));
        if (it != remote->peers.end()) {
            deliverCryptoTokens(*remote, it->second);
            if (remote->allRevisions != nullptr) deliverKeyRevisions(*remote, it->second, remote->allRevisions);
        }
    }
}

PRESTrustedParticipantInfo infoOf(const Member *remote) {
    PRESTrustedParticipantInfo info{};
    info.vendorId[0] = zuv::mig::kVendorId[0];
    info.vendorId[1] = zuv::mig::kVendorId[1];
    if (remote != nullptr) {
        const PRESProductVersion &v = remote->participant->property.presentation.productVersion;
        info.productVersion[0] = static_cast<uint8_t>(v.major);
        info.productVersion[1] = static_cast<uint8_t>(v.minor);
        info.productVersion[2] = static_cast<uint8_t>(v.release);
        info.productVersion[3] = static_cast<uint8_t>(v.revision);
    }
    return info;
}

Clock::duration timeoutOf(const Member &m) {
    const ZUVNtpTime &t = m.trust.authenticationTimeout;
    if (t.sec <= 0 && t.frac == 0) return kDefaultTimeout;
    return std::chrono::seconds(t.sec) + std::chrono::nanoseconds((static_cast<uint64_t>(t.frac) * 1000000000u) >> 32);
}

void startTicker();

// A participant whose own identity or permissions expired trusts no one.
bool mayAuthenticate(const Member &m) {
    return m.status.localIdentityExpired == 0 && m.status.localPermissionsExpired == 0;
}

// Validates the remote identity and, when this side begins, sends the
// handshake request.
Peer &startPeer(Member &m, const PRESGuid &remoteGuid) {
    Peer &peer = m.peers[prefixOf(remoteGuid)];
    if (peer.deadline != Clock::time_point{}) return peer;
    peer.remote = remoteGuid;
    peer.remote.objectId = PRES_OBJECT_ID_PARTICIPANT;
    peer.deadline = Clock::now() + timeoutOf(m);
    if (!mayAuthenticate(m)) {
        fail(m, peer);
        return peer;
    }
    Member *remote = memberByPrefix(remoteGuid);
    const void *identityToken = peer.otherProcess
                                    ? peer.identityToken
                                    : (remote != nullptr && remote->secure ? remote->trust.identityToken : nullptr);
    const PRESTrustedParticipantInfo info = infoOf(remote);
    // Older peers of this make get the older request (as the table chooses).
    const bool older =
        info.vendorId[0] == 1 && info.vendorId[1] == 1 && info.productVersion[0] == 5 && info.productVersion[1] <= 3;
    peer.authRequestKind = older ? 2 : 6;
    void *request = newMessage(m, kHandshakeKind);
    const int32_t result = tableOf(m).getPreAuthenticatedRemoteParticipantSecurityState(
        m.participant, &peer.remoteIdentity, &peer.handshake, &peer.authRequest, request, nullptr, m.trust.identity,
        identityToken, &peer.remote, m.participantData, &info, nullptr);
    if (result == 1 /* failed */ || result == 3 /* old handshake kept */) {
        dropMessage(m, kHandshakeKind, &request);
        fail(m, peer);
        return peer;
    }
    if (result == 0 /* OK without a handshake */) {
        dropMessage(m, kHandshakeKind, &request);
        authorize(m, peer);
        return peer;
    }
    startTicker();
    if (peer.handshake != nullptr && request != nullptr) {
        sendAndKeep(m, peer, request);  // this side begins
    } else {
        dropMessage(m, kHandshakeKind, &request);  // the peer begins
    }
    return peer;
}

void receiveHandshake(Member &m, const PRESGuid &from, const void *message) {
    Peer &peer = startPeer(m, from);
    if (peer.state != PRES_TRUST_PEER_PENDING) return;
    void *reply = newMessage(m, kHandshakeKind);
    if (reply == nullptr) return;  // the peer sends again
    const PRESTrustPluginsForwarder &t = tableOf(m);
    int32_t result;
    if (peer.handshake == nullptr) {
        result = t.beginHandshakeReply(m.participant, &peer.handshake, reply, message, peer.remoteIdentity,
                                       m.trust.identity, &peer.remote, m.participantData, nullptr);
    } else {
        result = t.processHandshake(m.participant, reply, message, peer.handshake, &peer.remote, nullptr);
    }
    switch (result) {
        case 4:  // pending handshake message: answer and wait
            sendAndKeep(m, peer, reply);
            return;
        case 5:  // OK with a final message
            dropMessage(m, kHandshakeKind, &peer.outgoing);
            if (peer.otherProcess) {
                // Kept: a repeated reply is answered with it again.
                dropMessage(m, kHandshakeKind, &peer.answer);
                peer.answer = reply;
                peer.answerSn = ++m.messageSn;
                peer.answerRelated = peer.answered;
                sendHandshake(m, peer, reply);
            } else {
                sendHandshake(m, peer, reply);
                dropMessage(m, kHandshakeKind, &reply);
            }
            if (peer.state == PRES_TRUST_PEER_PENDING) authorize(m, peer);
            return;
        case 0:
            dropMessage(m, kHandshakeKind, &reply);
            authorize(m, peer);
            return;
        default:
            dropMessage(m, kHandshakeKind, &reply);
            if (peer.otherProcess) ++m.status.refusedHandshakeMessages;
            fail(m, peer);
            return;
    }
}

void receiveCryptoTokens(Member &m, const PRESGuid &from, const void *message) {
    auto it = m.peers.find(prefixOf(from));
    if (it == m.peers.end() || it->second.state != PRES_TRUST_PEER_AUTHENTICATED) return;
    (void)tableOf(m).setRemoteParticipantInterceptorState(m.participant, it->second.remoteCrypto, m.trust.crypto,
                                                          message, nullptr);
}

// ---- Handshake messages between processes ----

// The token the remote participant announced, as the table takes it; null
// when it announced none or one that does not hold together.
void *announcedIdentityToken(Member &m, const PRESGuid &remote) {
    std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(m.participant->guid);
    zuv::disc::ParticipantAnnouncement a;
    if (wire == nullptr || !wire->remoteAnnouncement(remote, &a) || a.identityToken.empty()) return nullptr;
    return m.trust.tokenOfCdr(a.identityToken.data(), uint32_t(a.identityToken.size()), a.tokensLittleEndian ? 1 : 0);
}

bool sameMessageIdentity(const PRESMessageIdentity &a, const PRESMessageIdentity &b) {
    return std::memcmp(&a.guid, &b.guid, sizeof a.guid) == 0 && a.high == b.high && a.low == b.low;
}

bool isUnknownGuid(const PRESGuid &g) { return g.hostId == 0 && g.appId == 0 && g.instanceId == 0 && g.objectId == 0; }

// A handshake message is for this participant alone, from the peer's
// stateless writer, to no endpoint.
bool addressedFromPeer(const Member &m, const Peer &peer, const PRESParticipantGenericMessage &h) {
    const PRESGuid &to = h.destinationParticipantKey;
    const PRESGuid &source = h.messageIdentity.guid;
    return prefixOf(to) == prefixOf(m.participant->guid) && to.objectId == PRES_OBJECT_ID_PARTICIPANT &&
           isUnknownGuid(h.destinationEndpointKey) && isUnknownGuid(h.sourceEndpointKey) &&
           prefixOf(source) == prefixOf(peer.remote) && source.objectId == zuv::mig::kEntityStatelessWriter;
}

// A request answers nothing; a reply or final message answers the
// message this side sent last.
bool answersWhatWasSent(const Member &m, const Peer &peer, const PRESParticipantGenericMessage &h) {
    const PRESMessageIdentity &related = h.relatedMessageIdentity;
    if (peer.handshake == nullptr) return isUnknownGuid(related.guid);
    PRESGuid ownWriter = m.participant->guid;
    ownWriter.objectId = zuv::mig::kEntityStatelessWriter;
    const uint64_t sn = uint64_t(related.high) << 32 | related.low;
    return std::memcmp(&related.guid, &ownWriter, sizeof ownWriter) == 0 && peer.outgoing != nullptr &&
           sn == uint64_t(peer.outgoingSn);
}

void countRefusedHandshake(Member &m) { ++m.status.refusedHandshakeMessages; }

// A message repeated by the peer (its answer was lost): the answer goes
// again.
void answerAgain(Member &m, Peer &peer) {
    if (peer.answer != nullptr) {
        sendHandshake(m, peer, peer.answer);
    } else if (peer.outgoing != nullptr) {
        sendHandshake(m, peer, peer.outgoing);
    }
}

void receiveHandshakeFromWire(Member &m, Peer &peer, const std::vector<uint8_t> &cdr) {
    PRESParticipantGenericMessage header{};
    int32_t kind = 0;
    void *message = m.trust.messageOfCdr(cdr.data(), uint32_t(cdr.size()), &header, &kind);
    if (message == nullptr || kind != kHandshakeKind || !addressedFromPeer(m, peer, header)) {
        countRefusedHandshake(m);
    } else if (peer.hasAnswered && sameMessageIdentity(header.messageIdentity, peer.answered)) {
        answerAgain(m, peer);
    } else if (peer.state != PRES_TRUST_PEER_PENDING) {
        // Late, or for a pair that ended: nothing to answer.
    } else if (!answersWhatWasSent(m, peer, header)) {
        countRefusedHandshake(m);
    } else {
        peer.answered = header.messageIdentity;
        peer.hasAnswered = true;
        receiveHandshake(m, peer.remote, message);
    }
    if (message != nullptr) m.trust.dropWireMessage(message);
}

// ---- The key exchange with peers of other processes ----

constexpr int32_t kExchangeRemoteReader = 1;
// The participant security info bit of governance that protects whole
// messages.
constexpr uint32_t kRtpsProtected = 0x1u;
constexpr const char *kBuiltinEndpointNameProperty = "dds.sec.builtin_endpoint_name";
constexpr int32_t kExchangeRemoteWriter = 2;
// What sealing adds to a submessage at most: prefix, body framing and
// padding, postfix.
constexpr size_t kSealingRoom = 24 + 8 + 3 + 24;

// The participant's volatile-secure writer and reader registered with
// cryptography (once); false when they cannot be.
bool exchangeEndpointsReady(Member &m) {
    const PRESTrustPluginsForwarder &t = tableOf(m);
    if (t.registerLocalDataWriter == nullptr || t.registerLocalDataReader == nullptr) return false;
    PRESEndpointSecurityAttributes attributes{};
    PRESEndpointTrustAlgorithmInfo algorithms{};
    PRESGuid guid = m.participant->guid;
    // Each names itself, so that cryptography keys it per peer with the
    // key-exchange key.
    const auto named = [](const char *name) {
        PRESProperty property{const_cast<char *>(kBuiltinEndpointNameProperty), const_cast<char *>(name), 0};
        return property;
    };
    PRESProperty writerName = named("BuiltinParticipantVolatileMessageSecureWriter");
    PRESProperty readerName = named("BuiltinParticipantVolatileMessageSecureReader");
    const PRESSequenceProperty writerProperties{1, 1, &writerName, nullptr, 0};
    const PRESSequenceProperty readerProperties{1, 1, &readerName, nullptr, 0};
    if (m.exchangeWriterCrypto == nullptr) {
        guid.objectId = zuv::mig::kEntityVolatileSecureWriter;
        m.exchangeWriterCrypto = t.registerLocalDataWriter(m.participant, &algorithms, m.trust.crypto,
                                                           &writerProperties, &attributes, &guid, nullptr);
    }
    if (m.exchangeReaderCrypto == nullptr) {
        guid.objectId = zuv::mig::kEntityVolatileSecureReader;
        m.exchangeReaderCrypto = t.registerLocalDataReader(m.participant, &algorithms, m.trust.crypto,
                                                           &readerProperties, &attributes, &guid, nullptr);
    }
    return m.exchangeWriterCrypto != nullptr && m.exchangeReaderCrypto != nullptr;
}

void releaseExchangeEndpoints(Member &m) {
    const PRESTrustPluginsForwarder &t = tableOf(m);
    if (m.exchangeWriterCrypto != nullptr) (void)t.unregisterDataWriter(m.participant, m.exchangeWriterCrypto, nullptr);
    if (m.exchangeReaderCrypto != nullptr) (void)t.unregisterDataReader(m.participant, m.exchangeReaderCrypto, nullptr);
    m.exchangeWriterCrypto = m.exchangeReaderCrypto = nullptr;
}

// One submessage of the participant's volatile-secure writer (or reader)
// sealed for the peer's counterpart.
bool sealForPeer(Member &m, Peer &peer, bool writer, const std::vector<uint8_t> &plain, std::vector<uint8_t> *sealed) {
    const PRESTrustPluginsForwarder &t = tableOf(m);
    sealed->assign(plain.size() + kSealingRoom, 0);
    REDABuffer in{int32_t(plain.size()), const_cast<char *>(reinterpret_cast<const char *>(plain.data()))};
    REDABuffer out{int32_t(sealed->size()), reinterpret_cast<char *>(sealed->data())};
    const int ok = writer ? t.transformOutgoingDataWriterSubmessage(m.participant, &out, &in, 0, m.exchangeWriterCrypto,
                                                                    peer.exchangeReaderAtWriter, nullptr)
                          : t.transformOutgoingDataReaderSubmessage(m.participant, &out, &in, 0, m.exchangeReaderCrypto,
                                                                    peer.exchangeWriterAtReader, nullptr);
    if (ok == 0 || out.length <= 0 || size_t(out.length) > sealed->size()) return false;
    sealed->resize(size_t(out.length));
    return true;
}

// A generic message in CDR, posted on the peer's channel; false when it
// cannot be written.
bool postOnExchange(Member &m, Peer &peer, void *message) {
    if (message == nullptr || peer.exchange == nullptr) return false;
    const PRESMessageIdentity none{};
    const int64_t sn = ++m.messageSn;
    uint32_t length = 0;
    if (m.trust.messageToCdr(message, sn, &none, nullptr, &length) == 0 || length == 0) return false;
    std::vector<uint8_t> cdr(length);
    if (m.trust.messageToCdr(message, sn, &none, cdr.data(), &length) == 0) return false;
    cdr.resize(length);
    peer.exchange->post(std::move(cdr));
    return true;
}

// The participant crypto tokens made for the peer, posted on its channel.
void postParticipantTokens(Member &m, Peer &peer) { (void)postOnExchange(m, peer, peer.cryptoTokens); }

// The pair authenticated: the peer's counterparts are keyed with the
// handshake's secret and the participant's tokens go to it.  Without the
// means (no secret, no crypto, no wire) nothing crosses.
void startExchange(Member &m, Peer &peer) {
    if (!crossesProcesses(m) || peer.exchange != nullptr || peer.remoteCrypto == nullptr ||
        peer.sharedSecret == nullptr || !exchangeEndpointsReady(m)) {
        return;
    }
    const PRESTrustPluginsForwarder &t = tableOf(m);
    if (t.registerMatchedRemoteEndpoint == nullptr || t.transformOutgoingDataWriterSubmessage == nullptr ||
        t.transformOutgoingDataReaderSubmessage == nullptr || t.transformIncomingDataWriterSubmessage == nullptr) {
        return;
    }
    peer.exchangeReaderAtWriter = t.registerMatchedRemoteEndpoint(
        m.participant, m.exchangeWriterCrypto, peer.remoteCrypto, peer.sharedSecret, kExchangeRemoteReader, nullptr);
    peer.exchangeWriterAtReader = t.registerMatchedRemoteEndpoint(
        m.participant, m.exchangeReaderCrypto, peer.remoteCrypto, peer.sharedSecret, kExchangeRemoteWriter, nullptr);
    if (peer.exchangeReaderAtWriter == nullptr || peer.exchangeWriterAtReader == nullptr) {
        if (peer.exchangeReaderAtWriter != nullptr)
            (void)t.unregisterDataReader(m.participant, peer.exchangeReaderAtWriter, nullptr);
        if (peer.exchangeWriterAtReader != nullptr)
            (void)t.unregisterDataWriter(m.participant, peer.exchangeWriterAtReader, nullptr);
        peer.exchangeReaderAtWriter = peer.exchangeWriterAtReader = nullptr;
        return;
    }
    // Member and peer records stay where they are until the channel goes
    // with the peer's handles (under the registry's lock throughout).
    Member *self = &m;
    Peer *pair = &peer;
    zuv::pres::KeyExchangeIo io;
    io.seal = [self, pair](bool writer, const std::vector<uint8_t> &plain, std::vector<uint8_t> *sealed) {
        return sealForPeer(*self, *pair, writer, plain, sealed);
    };
    const PRESGuid local = m.participant->guid;
    const PRESGuid remote = peer.remote;
    io.send = [local, remote](const std::vector<uint8_t> &octets) {
        std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(local);
        if (wire != nullptr) (void)wire->sendSecure(remote, octets);
    };
    peer.exchange = std::make_shared<zuv::pres::KeyExchangeChannel>(zuv::mig::prefixOf(local),
                                                                    zuv::mig::prefixOf(remote), std::move(io));
    peer.nextExchangeResend = Clock::now() + kResendPeriod;
    postParticipantTokens(m, peer);
    startTicker();
}

// Whether a protected submessage names the key-exchange key (key id 0):
// others protect endpoints' traffic, which is not opened here.
bool underExchangeKey(const std::vector<uint8_t> &octets) {
    constexpr size_t kKeyIdAt = 4 + 4;
    return octets.size() >= 4 + 20 && octets[kKeyIdAt] == 0 && octets[kKeyIdAt + 1] == 0 && octets[kKeyIdAt + 2] == 0 &&
           octets[kKeyIdAt + 3] == 0;
}

// Endpoint tokens from one of the peer's endpoints (the source) to one of
// this participant's (the destination), kept for installing.
bool keepEndpointTokens(Member &m, const Peer &peer, const PRESParticipantGenericMessage &header, bool fromWriter,
                        void *message) {
    const PRESGuid &to = header.destinationEndpointKey;
    const PRESGuid &from = header.sourceEndpointKey;
    if (prefixOf(to) != prefixOf(m.participant->guid) || prefixOf(from) != prefixOf(peer.remote)) return false;
    registry().endpointTokens.push_back({m.participant, to, from, fromWriter, message, m.trust.dropWireMessage});
    return true;
}

// A message the peer's volatile-secure writer delivered: participant
// crypto tokens addressed to this participant go to cryptography,
// endpoint tokens are kept for the endpoints' key book.
void takeExchangeMessage(Member &m, Peer &peer, const std::vector<uint8_t> &cdr) {
    PRESParticipantGenericMessage header{};
    int32_t kind = 0;
    void *message = m.trust.messageOfCdr(cdr.data(), uint32_t(cdr.size()), &header, &kind);
    const PRESGuid &to = header.destinationParticipantKey;
    // Key revisions are addressed to every participant.
    const bool toThis = (prefixOf(to) == prefixOf(m.participant->guid) && to.objectId == PRES_OBJECT_ID_PARTICIPANT) ||
                        (kind == kKeyRevisionTokensKind && isUnknownGuid(to));
    const bool addressed =
        message != nullptr && toThis && prefixOf(header.messageIdentity.guid) == prefixOf(peer.remote);
    if (!addressed) {
        ++m.status.refusedKeyExchangeMessages;
    } else if (kind == kKeyRevisionTokensKind) {
        const bool taken =
            tableOf(m).setRemoteKeyRevisionTokens != nullptr &&
            tableOf(m).setRemoteKeyRevisionTokens(m.participant, peer.remoteCrypto, message, nullptr) != 0;
        ++(taken ? m.status.receivedKeyRevisionMessages : m.status.refusedKeyExchangeMessages);
    } else if (kind == kCryptoTokensKind) {
        const bool taken = isUnknownGuid(header.destinationEndpointKey) && isUnknownGuid(header.sourceEndpointKey) &&
                           tableOf(m).setRemoteParticipantInterceptorState(m.participant, peer.remoteCrypto,
                                                                           m.trust.crypto, message, nullptr) != 0;
        ++(taken ? m.status.receivedCryptoTokenMessages : m.status.refusedKeyExchangeMessages);
        if (taken) peer.messageKeysTaken = true;
    } else if (kind == kWriterTokensKind || kind == kReaderTokensKind) {
        if (keepEndpointTokens(m, peer, header, kind == kWriterTokensKind, message)) return;
        ++m.status.refusedKeyExchangeMessages;
    }
    if (message != nullptr) m.trust.dropWireMessage(message);
}

void receiveExchange(Member &m, Peer &peer, const std::vector<uint8_t> &octets) {
    std::vector<uint8_t> plain(octets.size());
    REDABuffer in{int32_t(octets.size()), const_cast<char *>(reinterpret_cast<const char *>(octets.data()))};
    REDABuffer out{int32_t(plain.size()), reinterpret_cast<char *>(plain.data())};
    const int opened = tableOf(m).transformIncomingDataWriterSubmessage(
        m.participant, &out, &in, m.exchangeReaderCrypto, peer.exchangeWriterAtReader, nullptr);
    std::vector<std::vector<uint8_t>> delivered;
    const uint64_t acknowledged = peer.exchange->acknowledged();
    if (opened == 0 || out.length <= 0 || size_t(out.length) > plain.size() ||
        !peer.exchange->receive(plain.data(), size_t(out.length), &delivered)) {
        ++m.status.refusedKeyExchangeMessages;
        return;
    }
    if (peer.exchange->acknowledged() != acknowledged) {
        m.status.acknowledgedKeyExchangeMessages += uint32_t(peer.exchange->acknowledged() - acknowledged);
        registry().wake.notify_all();  // a renewal may wait for it
    }
    for (const std::vector<uint8_t> &message : delivered) takeExchangeMessage(m, peer, message);
}

// ---- Key revisions ----

// The revision tokens go to the peer when it holds this participant as
// authenticated: a peer ignored or failed here gets nothing.  A peer of
// another process is sent them on the pair's key exchange (sealed with
// the pair's key-exchange key, which no other participant holds).
void deliverKeyRevisions(Member &m, Peer &peer, void *message) {
    if (peer.state != PRES_TRUST_PEER_AUTHENTICATED) return;
    if (peer.otherProcess) {
        if (postOnExchange(m, peer, message)) startTicker();
        return;
    }
    Member *target = memberByPrefix(peer.remote);
    if (target == nullptr || !target->secure) return;
    auto it = target->peers.find(prefixOf(m.participant->guid));
    if (it == target->peers.end() || it->second.state != PRES_TRUST_PEER_AUTHENTICATED) return;
    (void)tableOf(*target).setRemoteKeyRevisionTokens(target->participant, it->second.remoteCrypto, message, nullptr);
}

// A new revision of the participant's keys, made and sent: its tokens
// reach every authenticated peer (those of other processes on their key
// exchange) before the participant encodes under it, so none of them
// misses a sample; the tokens of every kept revision are held for peers
// met later.  The revision to activate, or 0 when none was made.
int32_t makeKeyRevision(Member &m, REDAWorker *worker) {
    const PRESTrustPluginsForwarder &t = tableOf(m);
    if (t.createLocalKeyRevision == nullptr || t.activateLocalKeyRevision == nullptr) return 0;
    void *latest = newMessage(m, kKeyRevisionTokensKind);
    void *all = newMessage(m, kKeyRevisionTokensKind);
    int32_t revision = 0;
    const bool ok = t.createLocalKeyRevision(m.participant, &revision, &latest, &all,
                                             m.trust.keyRevisionMaxHistoryDepth, m.trust.crypto, worker) != 0;
    if (ok) {
        for (auto &[k, peer] : m.peers) deliverKeyRevisions(m, peer, latest);
    }
    dropMessage(m, kKeyRevisionTokensKind, &latest);
    if (ok && all != nullptr) {
        dropMessage(m, kKeyRevisionTokensKind, &m.allRevisions);
        m.allRevisions = all;
    } else {
        dropMessage(m, kKeyRevisionTokensKind, &all);
    }
    return ok ? revision : 0;
}

// Whether every authenticated peer of another process acknowledged what
// its key exchange carries.
bool exchangesAcknowledged(const Member &m) {
    for (const auto &[k, peer] : m.peers) {
        if (peer.otherProcess && peer.state == PRES_TRUST_PEER_AUTHENTICATED && peer.exchange != nullptr &&
            peer.exchange->unacknowledged() != 0) {
            return false;
        }
    }
    return true;
}

// How long a renewal waits for peers of other processes to acknowledge
// the new revision's tokens: one that does not answer by then holds the
// others back no longer (it reads again once its exchange catches up).
constexpr auto kRevisionAcknowledgmentWait = std::chrono::seconds(2);

// A renewal of the participant's keys, called without the lock: made and
// sent, waited on until the peers of other processes acknowledged it (the
// lock let go meanwhile), then activated.
bool renewKeys(PRESParticipant *participant, REDAWorker *worker) {
    Registry &r = registry();
    std::unique_lock<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(participant);
    if (m == nullptr || !m->secure || m->trust.keyRevisionMaxHistoryDepth <= 0) return false;
    const int32_t revision = makeKeyRevision(*m, worker);
    if (revision == 0) return false;
    const Clock::time_point deadline = Clock::now() + kRevisionAcknowledgmentWait;
    (void)r.wake.wait_until(lock, deadline, [&] {
        Member *now = secureMember(memberOf(participant));
        return now == nullptr || exchangesAcknowledged(*now);
    });
    m = secureMember(memberOf(participant));
    if (m == nullptr) return false;
    return tableOf(*m).activateLocalKeyRevision(m->participant, m->trust.crypto, revision, worker) != 0;
}

// The peer's announced data changed: its access is checked again, and a
// refusal ends the pair as a failed authentication would.
void recheckPeer(Member &m, Peer &peer) {
    const DiscoveryData announced(m.participant, peer.remote);
    const PRESTrustPluginsForwarder &t = tableOf(m);
    const bool allowed = t.checkUpdatedRemoteParticipantAccess != nullptr &&
                         t.checkUpdatedRemoteParticipantAccess(m.participant, peer.permissions, &peer.remote,
                                                               PRESParticipant_getSecurity(m.participant),
                                                               announced.record(), nullptr) != 0;
    if (allowed) return;
    fail(m, peer);
    registry().rematch.insert(m.participant->domainId);
}

// ---- Reported changes of the security state ----

// The peer for which the participant holds the identity (or permissions)
// handle; null when none does.
Peer *peerHolding(Member &m, const void *handle, bool permissions) {
    if (handle == nullptr) return nullptr;
    for (auto &[k, peer] : m.peers) {
        if ((permissions ? peer.permissions : peer.remoteIdentity) == handle) return &peer;
    }
    return nullptr;
}

// Every peer, authenticated or on its way, ends as failed.
void failEveryPeer(Member &m) {
    for (auto &[k, peer] : m.peers) {
        if (peer.state != PRES_TRUST_PEER_FAILED) fail(m, peer);
    }
}

// What one reported change does; false for a kind the core does not know.
bool applySecureStatus(Member &m, void *status, int32_t kind) {
    switch (kind) {
        case PRES_SECURE_STATUS_LOCAL_IDENTITY_EXPIRED:
            m.status.localIdentityExpired = 1;
            failEveryPeer(m);
            return true;
        case PRES_SECURE_STATUS_LOCAL_PERMISSIONS_EXPIRED:
            m.status.localPermissionsExpired = 1;
            failEveryPeer(m);
            return true;
        case PRES_SECURE_STATUS_REMOTE_IDENTITY_REVOKED:
        case PRES_SECURE_STATUS_REMOTE_PERMISSIONS_REVOKED: {
            // A peer already gone has nothing left to revoke.
            Peer *peer = peerHolding(m, status, kind == PRES_SECURE_STATUS_REMOTE_PERMISSIONS_REVOKED);
            if (peer != nullptr && peer->state != PRES_TRUST_PEER_FAILED) fail(m, *peer);
            return true;
        }
        case PRES_SECURE_STATUS_REMOTE_CREDENTIALS_CHANGED: {
            Peer *peer = peerHolding(m, status, false);
            if (peer != nullptr && peer->state == PRES_TRUST_PEER_AUTHENTICATED) recheckPeer(m, *peer);
            return true;
        }
        default: return false;
    }
}

// ---- Resends and timeouts ----

bool anyPending() {
    for (auto &[p, m] : registry().members) {
        for (auto &[k, peer] : m.peers) {
            if (peer.state == PRES_TRUST_PEER_PENDING) return true;
            if (peer.exchange != nullptr && peer.exchange->unacknowledged() != 0) return true;
        }
    }
    return false;
}

void tick() {
    const Clock::time_point now = Clock::now();
    // Members are not added or removed meanwhile: the lock is held.
    for (auto &[p, m] : registry().members) {
        if (!m.secure) continue;
        for (auto &[k, peer] : m.peers) {
            if (peer.exchange != nullptr && peer.exchange->unacknowledged() != 0 && now >= peer.nextExchangeResend) {
                peer.nextExchangeResend = now + kResendPeriod;
                peer.exchange->resend();
            }
            if (peer.state != PRES_TRUST_PEER_PENDING) continue;
            if (now >= peer.deadline) {
                fail(m, peer);
            } else if (peer.outgoing != nullptr && now >= peer.nextResend) {
                peer.nextResend = now + kResendPeriod;
                sendHandshake(m, peer, peer.outgoing);
            }
        }
    }
}

// The endpoint tokens peers sent, installed (each message given back);
// a domain where a pair got its tokens is matched again.  Called without
// the lock.
void installEndpointTokens(std::set<int32_t> *domains) {
    std::vector<Registry::EndpointTokens> all;
    {
        std::lock_guard<std::recursive_mutex> lock(registry().mutex);
        all.swap(registry().endpointTokens);
    }
    for (const Registry::EndpointTokens &t : all) {
        const zuv::pres::TokensTaken taken = zuv::pres::takeRemotePairTokens(
            t.local, zuv::pres::RemoteEndpointSide{t.remote, t.fromWriter, 0}, t.message);
        t.drop(t.message);
        // Tokens for an endpoint this participant does not have are let
        // be (peers send them for built-in endpoints it may lack).
        if (taken == zuv::pres::TokensTaken::kNoSuchEndpoint) continue;
        std::lock_guard<std::recursive_mutex> lock(registry().mutex);
        Member *m = memberOf(t.participant);
        if (m == nullptr) continue;
        const bool took = taken == zuv::pres::TokensTaken::kTaken;
        ++(took ? m->status.receivedEndpointTokenMessages : m->status.refusedKeyExchangeMessages);
        if (took) domains->insert(t.participant->domainId);
    }
}

// Called without the lock: the directory matches under its own, and the
// built-in readers show what the pairs' new states let them see.
void rematchDomains(std::set<int32_t> domains) {
    std::vector<std::tuple<PRESGuid, PRESGuid, bool, bool>> admissions;
    {
        std::lock_guard<std::recursive_mutex> lock(registry().mutex);
        admissions.swap(registry().admissions);
    }
    for (const auto &[local, remote, admitted, unauthenticatedAdmitted] : admissions) {
        // Keys registered for the endpoints of a peer no longer trusted go
        // back; a peer that authenticates again sends new ones.
        if (!admitted) zuv::pres::forgetRemotePairsOfPeer(local, remote);
        std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(local);
        if (wire != nullptr) wire->admitSecure(remote, admitted, unauthenticatedAdmitted);
    }
    installEndpointTokens(&domains);
    for (int32_t domain : domains) {
        zuv::pres::EndpointDirectory::ofDomain(domain).rematchAll();
        zuv::pres::announceDiscoveryChange(domain);
    }
}

std::set<int32_t> takeRematch() {
    std::set<int32_t> domains;
    domains.swap(registry().rematch);
    return domains;
}

void runTicker() {
    Registry &r = registry();
    std::unique_lock<std::recursive_mutex> lock(r.mutex);
    while (!r.stopTicker && anyPending()) {
        r.wake.wait_for(lock, kTick);
        if (r.stopTicker) break;
        tick();
        std::set<int32_t> domains = takeRematch();
        if (domains.empty()) continue;
        lock.unlock();
        rematchDomains(std::move(domains));
        lock.lock();
    }
    r.tickerRunning = false;
}

// Whether the peer's permissions let its endpoint onto the topic, as this
// participant's access control reads the endpoint's announcement.
bool remoteEndpointMayAccess(Member &m, const Peer &peer, const zuv::pres::EndpointDescriptor &remote,
                             bool remoteWrites) {
    const zuv::pres::EndpointAccessRecord record(remote, remoteWrites);
    if (!record.complete()) return false;
    const PRESTrustPluginsForwarder &t = tableOf(m);
    if (remoteWrites) {
        return t.checkRemoteDataWriter != nullptr &&
               t.checkRemoteDataWriter(m.participant, peer.permissions, record.publication(), nullptr) != 0;
    }
    return t.checkRemoteDataReader != nullptr &&
           t.checkRemoteDataReader(m.participant, peer.permissions, record.subscription(), nullptr) != 0;
}

bool protectsSubmessages(const zuv::pres::EndpointDescriptor &e) {
    return (e.securityAttributes & PRES_ENDPOINT_SECURITY_VALID) != 0 &&
           (e.securityAttributes & PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED) != 0;
}

// Words that both say they are valid must be the same.
bool sameSecurityInfo(const zuv::pres::EndpointDescriptor &a, const zuv::pres::EndpointDescriptor &b) {
    const bool bothValid = (a.securityAttributes & PRES_ENDPOINT_SECURITY_VALID) != 0 &&
                           (b.securityAttributes & PRES_ENDPOINT_SECURITY_VALID) != 0;
    return !bothValid ||
           (a.securityAttributes == b.securityAttributes && a.securityPluginAttributes == b.securityPluginAttributes);
}

// What one secure participant allows of a pair of its endpoint (local)
// and the other participant's (remote).
bool sideAllows(Member &m, const zuv::pres::EndpointDescriptor &local, const zuv::pres::EndpointDescriptor &remote,
                bool remoteWrites, bool anyProtected) {
    auto it = m.peers.find(prefixOf(remote.participantGuid));
    const Peer *peer = it != m.peers.end() ? &it->second : nullptr;
    if (peer == nullptr || peer->state != PRES_TRUST_PEER_AUTHENTICATED) {
        return m.trust.allowUnauthenticated != 0 && !anyProtected;
    }
    if (!anyProtected) return true;
    // With a peer of another process: the two endpoints' security info
    // must agree (as peers of other makes require), and a pair whose
    // submessages must be protected is served there only where the wire
    // protects them.  Protected pairs match once their endpoint tokens are
    // in (the directory waits for them).
    if (peer->otherProcess &&
        (!sameSecurityInfo(local, remote) || (!zuv::pres::submessagesProtectedBetweenProcesses() &&
                                              (protectsSubmessages(local) || protectsSubmessages(remote))))) {
        return false;
    }
    // A topic this participant protects: the peer's permissions must
    // allow its endpoint there.
    if (zuv::pres::asksForProtection(local) && !remoteEndpointMayAccess(m, *peer, remote, remoteWrites)) return false;
    // The remote endpoint's kind: 2 a writer (so the local one reads).
    return tableOf(m).checkMatchPermissions(m.participant, m.trust.permissions, peer->permissions, remoteWrites ? 2 : 1,
                                            nullptr) != 0;
}

bool authenticatedWith(const Member &m, const PRESGuid &other) {
    auto it = m.peers.find(prefixOf(other));
    return it != m.peers.end() && it->second.state == PRES_TRUST_PEER_AUTHENTICATED;
}

// Under the lock.
void startTicker() {
    Registry &r = registry();
    if (r.tickerRunning) return;
    r.tickerRunning = true;
    r.stopTicker = false;
    std::thread(runTicker).detach();
}

// The peer records of every member for the participant, given back.
void releaseAllFor(PRESParticipant *participant) {
    for (auto &[p, m] : registry().members) {
        if (p == participant) {
            if (m.secure) {
                for (auto &[k, peer] : m.peers) releasePeer(m, peer);
                dropMessage(m, kKeyRevisionTokensKind, &m.allRevisions);
                releaseExchangeEndpoints(m);
            }
            m.peers.clear();
            continue;
        }
        if (!m.secure) continue;
        auto it = m.peers.find(prefixOf(participant->guid));
        if (it == m.peers.end()) continue;
        releasePeer(m, it->second);
        m.peers.erase(it);
    }
}

}  // namespace

namespace zuv::pres {

void trustJoin(PRESParticipant *participant) {
    Registry &r = registry();
    std::set<int32_t> domains;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        Member &self = r.members[participant];
        self.participant = participant;
        if (self.joined) return;
        self.joined = true;
        for (auto &[p, other] : r.members) {
            if (p == participant || !other.joined || !sameDomain(p, participant)) continue;
            if (self.secure) (void)startPeer(self, p->guid);
            if (other.secure) (void)startPeer(other, participant->guid);
        }
        domains = takeRematch();
    }
    rematchDomains(std::move(domains));
}

bool trustAllowsMatch(const EndpointDescriptor &writer, const EndpointDescriptor &reader) {
    const bool anyProtected = asksForProtection(writer) || asksForProtection(reader);
    if (prefixOf(writer.participantGuid) == prefixOf(reader.participantGuid)) return true;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // A participant of another process (no member here) authenticated with
    // no one: a secure side judges it as any unauthenticated peer.
    Member *writerSide = secureMember(memberByPrefix(writer.participantGuid));
    Member *readerSide = secureMember(memberByPrefix(reader.participantGuid));
    if (writerSide != nullptr && !sideAllows(*writerSide, writer, reader, false, anyProtected)) return false;
    if (readerSide != nullptr && !sideAllows(*readerSide, reader, writer, true, anyProtected)) return false;
    // Protection needs a secure side to vouch for it.
    return !anyProtected || writerSide != nullptr || readerSide != nullptr;
}

void trustPeerChanged(PRESParticipant *participant) {
    Registry &r = registry();
    std::set<int32_t> domains;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        Member *self = memberOf(participant);
        if (self == nullptr || !self->joined) return;
        for (auto &[p, m] : r.members) {
            if (p == participant || !m.secure || !m.joined) continue;
            auto it = m.peers.find(prefixOf(participant->guid));
            if (it != m.peers.end() && it->second.state == PRES_TRUST_PEER_AUTHENTICATED) recheckPeer(m, it->second);
        }
        domains = takeRematch();
    }
    rematchDomains(std::move(domains));
}

TrustDiscoveryView trustDiscoveryView(const PRESGuid &owner, const PRESGuid &viewer) {
    if (prefixOf(owner) == prefixOf(viewer)) return TrustDiscoveryView::kAll;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *ownerSide = memberByPrefix(owner);
    Member *viewerSide = memberByPrefix(viewer);
    // A participant of another process is seen whole (and sees whole) only
    // by a secure participant here that authenticated it.
    const auto vouches = [](Member *local, const PRESGuid &remote) {
        return local != nullptr && local->secure && authenticatedWith(*local, remote);
    };
    const bool whole = (ownerSide != nullptr && viewerSide != nullptr) ||
                       (ownerSide == nullptr && vouches(viewerSide, owner)) ||
                       (viewerSide == nullptr && vouches(ownerSide, viewer));
    TrustDiscoveryView view = whole ? TrustDiscoveryView::kAll : TrustDiscoveryView::kUnprotected;
    for (const auto &[side, other] : {std::pair{ownerSide, &viewer}, std::pair{viewerSide, &owner}}) {
        if (side == nullptr || !side->secure || authenticatedWith(*side, *other)) continue;
        if (side->trust.allowUnauthenticated == 0) return TrustDiscoveryView::kNone;
        view = TrustDiscoveryView::kUnprotected;
    }
    return view;
}

void trustLeave(PRESParticipant *participant) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *self = memberOf(participant);
    if (self == nullptr || !self->joined) return;
    releaseAllFor(participant);
    self->joined = false;
}

void trustIgnore(PRESParticipant *participant, const PRESGuid &remote) {
    Registry &r = registry();
    std::set<int32_t> domains;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        Member *self = memberOf(participant);
        if (self == nullptr || !self->secure) return;
        Peer &peer = self->peers[prefixOf(remote)];
        if (peer.deadline == Clock::time_point{}) {
            peer.remote = remote;
            peer.deadline = Clock::now();  // never started from now on
        }
        fail(*self, peer);
        domains = takeRematch();
    }
    // The keys its endpoints were given go back now, and its secure
    // discovery closes, not at some later rematch.
    rematchDomains(std::move(domains));
}

bool trustAdmitsUnauthenticated(PRESParticipant *participant) {
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    const Member *self = secureMember(memberOf(participant));
    return self != nullptr && self->trust.allowUnauthenticated != 0;
}

bool trustMeetRemote(PRESParticipant *participant, const PRESGuid &remote) {
    Registry &r = registry();
    std::set<int32_t> domains;
    bool admitted = true;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        Member *self = secureMember(memberOf(participant));
        if (self == nullptr) return true;
        admitted = self->trust.allowUnauthenticated != 0;
        Peer &fresh = self->peers[prefixOf(remote)];
        if (fresh.deadline == Clock::time_point{}) {
            fresh.otherProcess = true;
            if (crossesProcesses(*self)) fresh.identityToken = announcedIdentityToken(*self, remote);
        }
        Peer &peer = startPeer(*self, remote);
        // Without the means to cross processes no handshake reaches it:
        // whatever the plug-ins made of it, the pair is not authenticated.
        if (!crossesProcesses(*self) && peer.state != PRES_TRUST_PEER_FAILED) fail(*self, peer);
        domains = takeRematch();
    }
    rematchDomains(std::move(domains));
    return admitted;
}

void trustReceiveStateless(PRESParticipant *participant, const PRESGuid &from, const std::vector<uint8_t> &message) {
    Registry &r = registry();
    std::set<int32_t> domains;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        Member *self = secureMember(memberOf(participant));
        if (self == nullptr || !self->joined || !crossesProcesses(*self)) return;
        auto it = self->peers.find(prefixOf(from));
        // One not met through its announcement is not heard.
        if (it == self->peers.end() || !it->second.otherProcess) return;
        receiveHandshakeFromWire(*self, it->second, message);
        domains = takeRematch();
    }
    rematchDomains(std::move(domains));
}

void trustReceiveSecure(PRESParticipant *participant, const PRESGuid &from, const std::vector<uint8_t> &octets) {
    Registry &r = registry();
    std::unique_lock<std::recursive_mutex> lock(r.mutex);
    Member *self = secureMember(memberOf(participant));
    if (self == nullptr || !self->joined || !underExchangeKey(octets)) return;
    auto it = self->peers.find(prefixOf(from));
    // A peer not (yet) authenticated here has no key to open it with: its
    // writer sends it again.
    if (it == self->peers.end() || !it->second.otherProcess || it->second.state != PRES_TRUST_PEER_AUTHENTICATED ||
        it->second.exchange == nullptr) {
        return;
    }
    receiveExchange(*self, it->second, octets);
    if (r.endpointTokens.empty()) return;
    lock.unlock();
    rematchDomains({});
}

void trustForgetRemote(PRESParticipant *participant, const PRESGuid &remote) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *self = secureMember(memberOf(participant));
    if (self == nullptr) return;
    auto it = self->peers.find(prefixOf(remote));
    if (it == self->peers.end()) return;
    releasePeer(*self, it->second);
    self->peers.erase(it);
}

bool anySecureParticipant() { return secureMembers.load(std::memory_order_acquire) != 0; }

namespace {

// What whole-message protection adds at most: the prefix, the INFO_SRC,
// the body's framing and padding, the postfix with a MAC for each of up
// to eight receivers (origin authentication).
constexpr size_t kMessageProtectionRoom = 24 + 24 + 8 + 3 + 24 + 8 * 20;

bool sentByItself(const Member &m, const uint8_t *message) {
    const mig::GuidPrefix own = mig::prefixOf(m.participant->guid);
    return std::equal(own.begin(), own.end(), message + 8);
}

// The authenticated peer of another process that sent the message.
Peer *senderOf(Member &m, const uint8_t *message) {
    mig::GuidPrefix source;
    std::copy(message + 8, message + 20, source.begin());
    auto it = m.peers.find(prefixOf(mig::guidOf(source, PRES_OBJECT_ID_PARTICIPANT)));
    if (it == m.peers.end() || !it->second.otherProcess || it->second.state != PRES_TRUST_PEER_AUTHENTICATED) {
        return nullptr;
    }
    return &it->second;
}

// A message cut at its submessages into messages of at most limit octets,
// each after the first starting again with the destination and time
// stamp then in force.
void splitMessage(const uint8_t *message, size_t length, size_t limit, std::vector<std::vector<uint8_t>> *pieces) {
    constexpr uint8_t kInfoTs = 0x09;
    constexpr uint8_t kInfoDst = 0x0e;
    std::vector<uint8_t> destination;
    std::vector<uint8_t> timestamp;
    std::vector<uint8_t> piece(message, message + mig::kHeaderSize);
    size_t context = piece.size();
    for (size_t at = mig::kHeaderSize; at + 4 <= length;) {
        const bool little = (message[at + 1] & 0x01) != 0;
        size_t body =
            little ? size_t(message[at + 2] | message[at + 3] << 8) : size_t(message[at + 3] | message[at + 2] << 8);
        if (body == 0 || body > length - at - 4) body = length - at - 4;
        const size_t whole = 4 + body;
        if (piece.size() + whole > limit && piece.size() > context) {
            pieces->push_back(std::move(piece));
            piece.assign(message, message + mig::kHeaderSize);
            piece.insert(piece.end(), destination.begin(), destination.end());
            piece.insert(piece.end(), timestamp.begin(), timestamp.end());
            context = piece.size();
        }
        if (message[at] == kInfoDst) destination.assign(message + at, message + at + whole);
        if (message[at] == kInfoTs) timestamp.assign(message + at, message + at + whole);
        piece.insert(piece.end(), message + at, message + at + whole);
        at += whole;
    }
    pieces->push_back(std::move(piece));
}

// What sealing a whole message needs, taken under the registry's lock:
// the participant's own crypto handle lives as long as the participant's
// sessions, which alone seal for it.
struct OutgoingKeys {
    bool whole = false;
    PRESParticipant *core = nullptr;
    const PRESTrustPluginsForwarder *table = nullptr;
    void *localCrypto = nullptr;
};

OutgoingKeys outgoingKeysOf(PRESParticipant *participant, const uint8_t *message, size_t length) {
    OutgoingKeys keys;
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    Member *m = secureMember(memberOf(participant));
    keys.whole = m != nullptr && (m->trust.securityAttributes & kRtpsProtected) != 0 &&
                 !rtps::exemptFromMessageProtection(message, length);
    if (!keys.whole) return keys;
    keys.core = m->participant;
    keys.table = m->trust.forwarder;
    keys.localCrypto = m->trust.crypto;
    return keys;
}

// A message sealed whole into out, whose capacity is kept from message to
// message; false when it cannot be.
bool sealWhole(const OutgoingKeys &keys, const uint8_t *message, size_t length, std::vector<uint8_t> *out) {
    if (keys.localCrypto == nullptr || keys.table->transformOutgoingRtpsMessage == nullptr) return false;
    out->resize(length + kMessageProtectionRoom);
    const REDABuffer in{int32_t(length), const_cast<char *>(reinterpret_cast<const char *>(message))};
    REDABuffer sealedWhole{int32_t(out->size()), reinterpret_cast<char *>(out->data())};
    if (keys.table->transformOutgoingRtpsMessage(keys.core, &sealedWhole, &in, 0, keys.localCrypto, nullptr, 1,
                                                 nullptr) == 0 ||
        sealedWhole.length < 0 || size_t(sealedWhole.length) > out->size()) {
        return false;
    }
    out->resize(size_t(sealedWhole.length));
    return true;
}

// A piece of a message as it goes: sealed whole, or copied.
bool putPiece(const OutgoingKeys &keys, const uint8_t *message, size_t length, std::vector<uint8_t> *out) {
    if (keys.whole) return sealWhole(keys, message, length, out);
    out->assign(message, message + length);
    return true;
}

rtps::MessageGuard::Verdict guardOutgoing(PRESParticipant *participant, const uint8_t *message, size_t length,
                                          size_t limit, std::vector<std::vector<uint8_t>> *out) {
    using Verdict = rtps::MessageGuard::Verdict;
    // Protected endpoints' submessages first (the endpoint book's lock,
    // not the registry's), then the whole message, sealed without the
    // registry's lock: senders of every participant seal side by side.
    thread_local std::vector<uint8_t> sealed;
    bool changed = false;
    if (!sealEndpointSubmessages(message, length, &sealed, &changed)) return Verdict::kDropped;
    if (changed) {
        message = sealed.data();
        length = sealed.size();
    }
    const OutgoingKeys keys = outgoingKeysOf(participant, message, length);
    if (!keys.whole && !changed) return Verdict::kAsIs;
    const size_t pieceLimit = keys.whole && limit > kMessageProtectionRoom ? limit - kMessageProtectionRoom : limit;
    // The pieces' buffers are the caller's, kept: resizing out keeps the
    // first ones and their capacity.
    if (length <= pieceLimit) {
        out->resize(1);
        return putPiece(keys, message, length, &out->front()) ? Verdict::kProtected : Verdict::kDropped;
    }
    // Sealing makes submessages longer: a message may need cutting.
    thread_local std::vector<std::vector<uint8_t>> cut;
    cut.clear();
    splitMessage(message, length, pieceLimit, &cut);
    out->resize(cut.size());
    for (size_t i = 0; i < cut.size(); ++i) {
        if (!putPiece(keys, cut[i].data(), cut[i].size(), &(*out)[i])) return Verdict::kDropped;
    }
    return Verdict::kProtected;
}

// What opening a message needs, taken under the registry's lock: the
// participant's crypto handle and, for an authenticated peer, a hold on
// the peer's that keeps it alive while the message is opened.
struct IncomingKeys {
    PRESParticipant *core = nullptr;
    const PRESTrustPluginsForwarder *table = nullptr;
    void *localCrypto = nullptr;
    std::shared_ptr<PeerCryptoHold> peer;
    void *peerCrypto() const { return peer != nullptr ? peer->handle() : nullptr; }
};

// What came of one message received, counted under one lock.
struct ArrivalTally {
    uint32_t openedWhole = 0;
    uint32_t refusedWhole = 0;
    zuv::pres::SubmessageTally submessages;
};

void countArrival(ArrivalCounts &counts, const ArrivalTally &t) {
    const auto add = [](std::atomic<uint32_t> &to, uint32_t n) {
        if (n != 0) to.fetch_add(n, std::memory_order_relaxed);
    };
    add(counts.openedWhole, t.openedWhole);
    add(counts.refusedWhole, t.refusedWhole);
    add(counts.openedSubmessages, t.submessages.opened);
    add(counts.refusedSubmessages, t.submessages.refused);
}

// Whether the message may be taken as it is (kAsIs), is dropped, or is
// protected whole and opens with the keys given (kProtected); with the
// handles its submessages are opened with.
rtps::MessageGuard::Verdict incomingKeysOf(PRESParticipant *participant, const uint8_t *message, size_t length,
                                           IncomingKeys *keys) {
    using Verdict = rtps::MessageGuard::Verdict;
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    Member *m = secureMember(memberOf(participant));
    if (m == nullptr) return Verdict::kAsIs;
    const bool wrapped = rtps::protectedWhole(message, length);
    // Its own messages come back where it listens to a multicast group.
    if (sentByItself(*m, message)) return wrapped ? Verdict::kDropped : Verdict::kAsIs;
    Peer *peer = senderOf(*m, message);
    keys->core = m->participant;
    keys->table = m->trust.forwarder;
    keys->localCrypto = m->trust.crypto;
    if (peer != nullptr) keys->peer = peer->cryptoHold;
    if (!wrapped) {
        // Clear from an authenticated peer: only what goes clear anyway,
        // where whole messages are protected.
        if (peer == nullptr || (m->trust.securityAttributes & kRtpsProtected) == 0 ||
            rtps::exemptFromMessageProtection(message, length)) {
            return Verdict::kAsIs;
        }
        ++m->status.refusedClearMessages;
        return Verdict::kDropped;
    }
    // No key to open it with: a peer not authenticated here, or one whose
    // keys did not arrive yet (its reliable writers send again).
    if (peer == nullptr || !peer->messageKeysTaken || keys->peerCrypto() == nullptr ||
        keys->table->transformIncomingRtpsMessage == nullptr) {
        return Verdict::kDropped;
    }
    return Verdict::kProtected;
}

// The whole message opened with the peer's keys; false when it does not.
bool openWhole(const IncomingKeys &keys, const uint8_t *message, size_t length, std::vector<uint8_t> *out) {
    out->resize(length);
    const REDABuffer in{int32_t(length), const_cast<char *>(reinterpret_cast<const char *>(message))};
    REDABuffer opened{int32_t(out->size()), reinterpret_cast<char *>(out->data())};
    if (keys.table->transformIncomingRtpsMessage(keys.core, &opened, &in, keys.localCrypto, keys.peerCrypto(),
                                                 nullptr) == 0 ||
        opened.length < 0 || size_t(opened.length) > out->size()) {
        return false;
    }
    out->resize(size_t(opened.length));
    return true;
}

rtps::MessageGuard::Verdict guardIncoming(PRESParticipant *participant, ArrivalCounts &counts, const uint8_t *message,
                                          size_t length, std::vector<uint8_t> *out) {
    using Verdict = rtps::MessageGuard::Verdict;
    if (length < mig::kHeaderSize || std::memcmp(message, "RTPS", 4) != 0) return Verdict::kAsIs;
    thread_local std::vector<uint8_t> whole;
    IncomingKeys keys;
    const Verdict v = incomingKeysOf(participant, message, length, &keys);
    if (v == Verdict::kDropped) return v;
    if (keys.localCrypto == nullptr) return v == Verdict::kProtected ? Verdict::kDropped : v;
    // Opened outside the registry's lock (the endpoint book takes its own
    // for the endpoints' submessages); the hold keeps the peer's handle.
    ArrivalTally tally;
    if (v == Verdict::kProtected) {
        if (!openWhole(keys, message, length, &whole)) {
            tally.refusedWhole = 1;
            countArrival(counts, tally);
            return Verdict::kDropped;
        }
        tally.openedWhole = 1;
        message = whole.data();
        length = whole.size();
    }
    bool changed = false;
    const SubmessageKeys submessageKeys{participant, keys.table, keys.localCrypto, keys.peerCrypto()};
    openEndpointSubmessages(submessageKeys, message, length, out, &changed, &tally.submessages);
    countArrival(counts, tally);
    if (changed) return Verdict::kProtected;
    if (v == Verdict::kProtected) out->swap(whole);
    return v;
}

// A secure participant's guard.  Whether it protects whole messages is
// its governance's word, fixed as it became secure.
class ParticipantMessageGuard final : public rtps::MessageGuard {
public:
    ParticipantMessageGuard(PRESParticipant *participant, bool wholeMessages, std::shared_ptr<ArrivalCounts> arrivals)
        : participant_(participant), wholeMessages_(wholeMessages), arrivals_(std::move(arrivals)) {}
    Verdict outgoing(const uint8_t *message, size_t length, size_t limit,
                     std::vector<std::vector<uint8_t>> *out) override {
        return guardOutgoing(participant_, message, length, limit, out);
    }
    Verdict incoming(const uint8_t *message, size_t length, std::vector<uint8_t> *out) override {
        return guardIncoming(participant_, *arrivals_, message, length, out);
    }
    bool leavesAsIs(const iovec *pieces, size_t count) override {
        return !wholeMessages_ && !sealsAnySubmessage(pieces, count);
    }

private:
    PRESParticipant *participant_;
    const bool wholeMessages_;
    const std::shared_ptr<ArrivalCounts> arrivals_;
};

}  // namespace

std::shared_ptr<rtps::MessageGuard> trustMessageGuard(PRESParticipant *participant) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    const Member *m = secureMember(memberOf(participant));
    if (m == nullptr) return nullptr;
    return std::make_shared<ParticipantMessageGuard>(participant, (m->trust.securityAttributes & kRtpsProtected) != 0,
                                                     m->arrivals);
}

void trustDescribeSelf(PRESParticipant *participant, disc::ParticipantAnnouncement *out) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    const Member *m = secureMember(memberOf(participant));
    if (m == nullptr) return;
    out->identityToken = m->identityTokenCdr;
    out->permissionsToken = m->permissionsTokenCdr;
    out->tokensLittleEndian = true;
    out->securityAttributes = m->trust.securityAttributes;
    out->securityPluginAttributes = m->trust.pluginSecurityAttributes;
    // The handshake's and the key exchange's endpoints, and the protected
    // twins of endpoint discovery where endpoints are discovered.
    out->builtinEndpoints |= mig::kBuiltinStatelessAnnouncer | mig::kBuiltinStatelessDetector |
                             mig::kBuiltinVolatileSecureAnnouncer | mig::kBuiltinVolatileSecureDetector;
    if ((out->builtinEndpoints & mig::kBuiltinPublicationsAnnouncer) != 0) {
        out->builtinEndpoints |= mig::kBuiltinPublicationsSecureAnnouncer | mig::kBuiltinPublicationsSecureDetector |
                                 mig::kBuiltinSubscriptionsSecureAnnouncer | mig::kBuiltinSubscriptionsSecureDetector;
    }
}

void trustForget(PRESParticipant *participant) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(participant);
    if (m == nullptr) return;
    if (m->secure) secureMembers.fetch_sub(1, std::memory_order_acq_rel);
    releaseAllFor(participant);
    if (m->participantData != nullptr) m->trust.dropOctets(m->participantData);
    r.members.erase(participant);
}

bool trustRecordOf(PRESParticipant *participant, PRESParticipantTrust *out) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(participant);
    if (m == nullptr || !m->secure) return false;
    *out = m->trust;
    return true;
}

bool peerCryptoOf(PRESParticipant *participant, const PRESGuid &peer, void **crypto, void **sharedSecret) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(participant);
    if (m == nullptr || !m->secure) return false;
    if (prefixOf(peer) == prefixOf(participant->guid)) {
        *crypto = m->trust.crypto;
        *sharedSecret = nullptr;
        return *crypto != nullptr;
    }
    auto it = m->peers.find(prefixOf(peer));
    if (it == m->peers.end() || it->second.state != PRES_TRUST_PEER_AUTHENTICATED) return false;
    *crypto = it->second.remoteCrypto;
    *sharedSecret = it->second.sharedSecret;
    return *crypto != nullptr;
}

void *newTrustMessage(PRESParticipant *participant, int32_t kind) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(participant);
    return m != nullptr && m->secure ? newMessage(*m, kind) : nullptr;
}

void dropTrustMessage(PRESParticipant *participant, int32_t kind, void *message) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(participant);
    if (m != nullptr) dropMessage(*m, kind, &message);
}

bool trustPostToPeer(PRESParticipant *participant, const PRESGuid &peer, void *message) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = secureMember(memberOf(participant));
    if (m == nullptr || message == nullptr || !crossesProcesses(*m)) return false;
    auto it = m->peers.find(prefixOf(peer));
    if (it == m->peers.end() || !it->second.otherProcess || it->second.state != PRES_TRUST_PEER_AUTHENTICATED ||
        it->second.exchange == nullptr) {
        return false;
    }
    if (!postOnExchange(*m, it->second, message)) return false;
    startTicker();
    return true;
}

}  // namespace zuv::pres

extern "C" {

int PRESParticipant_setTrust(PRESParticipant *self, const PRESParticipantTrust *trust) {
    if (self == nullptr || trust == nullptr || trust->forwarder == nullptr) return 0;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member &m = r.members[self];
    if (m.secure || m.joined) return 0;
    m.participant = self;
    m.secure = true;
    secureMembers.fetch_add(1, std::memory_order_acq_rel);
    m.trust = *trust;
    const auto keep = [](const uint8_t *cdr, uint32_t length) {
        return cdr != nullptr ? std::vector<uint8_t>(cdr, cdr + length) : std::vector<uint8_t>();
    };
    m.identityTokenCdr = keep(trust->identityTokenCdr, trust->identityTokenCdrLength);
    m.permissionsTokenCdr = keep(trust->permissionsTokenCdr, trust->permissionsTokenCdrLength);
    m.trust.identityTokenCdr = m.trust.permissionsTokenCdr = nullptr;
    m.trust.identityTokenCdrLength = m.trust.permissionsTokenCdrLength = 0;
    if (trust->newOctets != nullptr && trust->dropOctets != nullptr) {
        const std::vector<uint8_t> data = participantDataOf(self->guid);
        m.participantData = trust->newOctets(data.data(), uint32_t(data.size()));
    }
    return 1;
}

const PRESTrustPluginsForwarder *PRESParticipant_getTrustForwarder(const PRESParticipant *self) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(const_cast<PRESParticipant *>(self));
    return m != nullptr && m->secure ? m->trust.forwarder : nullptr;
}

int PRESParticipant_getRemoteParticipantTrustState(PRESParticipant *self, const PRESGuid *remote) {
    if (self == nullptr || remote == nullptr) return PRES_TRUST_PEER_UNKNOWN;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(self);
    if (m == nullptr) return PRES_TRUST_PEER_UNKNOWN;
    auto it = m->peers.find(prefixOf(*remote));
    return it != m->peers.end() ? it->second.state : PRES_TRUST_PEER_UNKNOWN;
}

void *PRESParticipant_getRemoteParticipantIdentity(PRESParticipant *self, const PRESGuid *remote) {
    if (self == nullptr || remote == nullptr) return nullptr;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(self);
    if (m == nullptr) return nullptr;
    auto it = m->peers.find(prefixOf(*remote));
    if (it == m->peers.end() || it->second.state != PRES_TRUST_PEER_AUTHENTICATED) return nullptr;
    return it->second.remoteIdentity;
}

int PRESParticipant_getRemoteParticipantSubjectName(PRESParticipant *self, char *buffer, uint32_t *size,
                                                    const PRESGuid *guid, REDAWorker *worker) {
    if (self == nullptr || size == nullptr || guid == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(self);
    if (m == nullptr || !m->secure) return ZUV_RESULT_UNSUPPORTED;
    auto it = m->peers.find(prefixOf(*guid));
    if (it == m->peers.end()) return ZUV_RESULT_NOT_FOUND;
    if (it->second.state != PRES_TRUST_PEER_AUTHENTICATED || it->second.remoteIdentity == nullptr) {
        return ZUV_RESULT_NOT_YET_AUTHENTICATED;
    }
    // Asked under the lock: the identity handle stays the peer's meanwhile.
    return tableOf(*m).getSubjectNameString(self, buffer, size, it->second.remoteIdentity, worker);
}

int PRESParticipant_visitRemoteParticipantIdentity(PRESParticipant *self, const PRESGuid *remote,
                                                   int (*visit)(void *context, void *identity), void *context) {
    if (self == nullptr || remote == nullptr || visit == nullptr) return 0;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(self);
    if (m == nullptr || !m->secure) return 0;
    auto it = m->peers.find(prefixOf(*remote));
    if (it == m->peers.end() || it->second.state != PRES_TRUST_PEER_AUTHENTICATED ||
        it->second.remoteIdentity == nullptr) {
        return 0;
    }
    // Under the lock: the identity handle stays the peer's meanwhile.
    return visit(context, it->second.remoteIdentity);
}

int PRESParticipant_isRemoteParticipantAuthenticated(PRESParticipant *self, const PRESGuid *remote) {
    return PRESParticipant_getRemoteParticipantTrustState(self, remote) == PRES_TRUST_PEER_AUTHENTICATED ? 1 : 0;
}

int PRESParticipant_isKeyRegenerationEnabled(const PRESParticipant *self) {
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    const Member *m = memberOf(const_cast<PRESParticipant *>(self));
    return m != nullptr && m->secure && m->trust.keyRevisionMaxHistoryDepth > 0 ? 1 : 0;
}

int PRESParticipant_triggerKeyRegeneration(PRESParticipant *self, REDAWorker *worker) {
    if (!renewKeys(self, worker)) return 0;
    // Outside the trust lock, so that no writer's lock is ever taken under
    // it; a renewal that follows seals under its own newer key.
    return zuv::pres::resealDurableHistories(self) ? 1 : 0;
}

int PRESParticipant_onSecureStatusChanged(PRESParticipant *self, void *status, int32_t statusKind, REDAWorker *) {
    if (self == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    Registry &r = registry();
    std::set<int32_t> domains;
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        Member *m = memberOf(self);
        if (m == nullptr || !m->secure) return ZUV_RESULT_UNSUPPORTED;
        if (!applySecureStatus(*m, status, statusKind)) return ZUV_RESULT_BAD_PARAMETER;
        m->status.lastKind = statusKind;
        ++m->status.changeCount;
        domains = takeRematch();
    }
    // What the ended pairs matched is looked at again without the lock.
    rematchDomains(std::move(domains));
    return ZUV_RESULT_OK;
}

int PRESParticipant_getSecureStatus(PRESParticipant *self, PRESSecureStatus *out) {
    if (self == nullptr || out == nullptr) return 0;
    Registry &r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    Member *m = memberOf(self);
    if (m == nullptr || !m->secure) return 0;
    *out = m->status;
    const ArrivalCounts &a = *m->arrivals;
    out->openedProtectedMessages += a.openedWhole.load(std::memory_order_relaxed);
    out->refusedProtectedMessages += a.refusedWhole.load(std::memory_order_relaxed);
    out->openedProtectedSubmessages += a.openedSubmessages.load(std::memory_order_relaxed);
    out->refusedSubmessages += a.refusedSubmessages.load(std::memory_order_relaxed);
    return 1;
}

int PRESParticipant_isAuthenticationEnabled(const PRESParticipant *self) {
    return PRESParticipant_getTrustForwarder(self) != nullptr ? 1 : 0;
}

}  // extern "C"
