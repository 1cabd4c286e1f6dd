// Discovery between processes: participant announcements and leases,
// endpoint announcements, and the registry of the participants of the
// process that speak RTPS.
#include "disc/wire_discovery.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "disc/disc_private.h"
#include "disc/participant_link.h"
#include "disc/participant_message.h"
#include "mig/parameter_list.h"
#include "qolvcore/log.h"
#include "qolvcore/osapi.h"

namespace zuv::disc {

namespace {

// Runs RTPS discovery for one participant: it announces the participant, learns remote ones, and
// exchanges endpoint, topic and liveliness samples through built-in writers and readers. Callbacks
// for received data copy it into a queue and wake the session; onTick takes the queue, handles it,
// expires leases, sends what is due and returns its next deadline. mutex_ guards the shared state
// and is released before anything is sent or the participant link is called. startWire registers a
// discovery before begin lets it receive, and stopWire unregisters it before stopping it.
int64_t nanosecondsOf(const ZUVNtpTime &t) {
    // A quarter of the range stands for infinity, so that sums such as lastHeardNs + leaseNs + 1
    // do not overflow.
    if (ZUVNtpTime_isInfinite(&t)) return INT64_MAX / 4;
    // The fraction counts in units of 2^-32 seconds: 0x80000000 times 10^9, shifted right by 32,
    // gives 500,000,000 ns.
    return t.sec * 1'000'000'000LL + int64_t((uint64_t(t.frac) * 1'000'000'000ull) >> 32);
}

bool sameLocator(const PRESLocator &a, const PRESLocator &b) {
    return a.kind == b.kind && a.port == b.port && std::memcmp(a.address, b.address, 16) == 0;
}

void addOnce(std::vector<PRESLocator> *list, const PRESLocator &l) {
    if (std::none_of(list->begin(), list->end(), [&](const PRESLocator &x) { return sameLocator(x, l); })) {
        list->push_back(l);
    }
}

// A payload shared by a built-in writer's history and its sends.
struct SharedPayload {
    // Starts at one for the publisher's own reference, which publishBuiltin gives up once the
    // writer has been handed the sample.
    std::atomic<int32_t> refs{1};
    std::vector<uint8_t> octets;
    static void retain(void *p) { static_cast<SharedPayload *>(p)->refs.fetch_add(1); }
    static void release(void *p) {
        auto *self = static_cast<SharedPayload *>(p);
        // fetch_sub returns the count before the subtraction, so the holder that sees 1 was the
        // last and deletes the object.
        if (self->refs.fetch_sub(1) == 1) delete self;
    }
};

rtps::WireWriterSettings builtinWriterSettings() {
    rtps::WireWriterSettings s;
    s.reliable = true;
    s.durable = true;                // the last announcement of each endpoint, for readers that come later
    s.forgetsEndedInstances = true;  // an endpoint's disposal, once its readers have it
    s.keyed = true;
    s.depth = 1;
    s.heartbeatPeriodNs = 200'000'000;
    s.fastHeartbeatPeriodNs = 50'000'000;
    s.directed = false;
    return s;
}

// Fast DDS (vendor 01.0f) takes a payload of a key-only sample of at most
// 16 octets for the key hash itself, and so misses the instance of a
// dispose or unregister whose serialized key is short; it reads the key
// hash of the inline QoS when no payload comes.
bool readsKeyByHash(const uint8_t vendor[2]) { return vendor[0] == 0x01 && vendor[1] == 0x0f; }

// Copies the locators in use. The count is clamped to the array's bounds, so a negative one gives
// an empty list and one that is too large stops at the last slot.
std::vector<PRESLocator> listOf(const PRESLocatorQosPolicy &policy) {
    return std::vector<PRESLocator>(policy.locator,
                                    policy.locator + std::clamp(policy.count, 0, PRES_LOCATOR_LIST_MAX));
}

// A peer's built-in endpoint as its announcement gives it: reliable,
// durable, reached on the peer's metatraffic locators.
rtps::RemoteEndpoint builtinEndpointOf(const ParticipantAnnouncement &p, uint32_t entity) {
    rtps::RemoteEndpoint e;
    e.guid = PRESGuid{p.guid.hostId, p.guid.appId, p.guid.instanceId, entity};
    e.locators = p.metatrafficUnicast;
    e.reliable = true;
    e.durable = true;
    return e;
}

}  // namespace

WireDiscovery::WireDiscovery(PRESParticipant *participant, std::shared_ptr<rtps::Session> session,
                             const WireDiscoverySettings &settings)
    : participant_(participant),
      session_(std::move(session)),
      settings_(settings),
      replies_(settings.replyBurst, settings.repliesPerSecond) {
    // Seeds the xorshift generator that onTick uses to spread the first announcements. The low bit
    // is forced on because a state of zero would yield zero for ever.
    random_ = (uint64_t(settings.participant.appId) << 32 | settings.participant.instanceId) | 1;
}

// Builds the discovery with its built-in endpoints but does not connect it to the session's
// callbacks; begin does that. The readers' sinks hold a raw pointer to the object, so stop has to
// drop the readers before it dies.
std::shared_ptr<WireDiscovery> WireDiscovery::create(PRESParticipant *participant,
                                                     std::shared_ptr<rtps::Session> session,
                                                     const WireDiscoverySettings &settings) {
    std::shared_ptr<WireDiscovery> self(new WireDiscovery(participant, std::move(session), settings));
    if (settings.endpointDiscovery) {
        const rtps::WireWriterSettings w = builtinWriterSettings();
        self->publicationsWriter_ =
            std::make_unique<rtps::WireWriter>(self->session_, mig::kEntityPublicationsWriter, w);
        self->subscriptionsWriter_ =
            std::make_unique<rtps::WireWriter>(self->session_, mig::kEntitySubscriptionsWriter, w);
        self->publicationsReader_ =
            std::make_unique<rtps::WireReader>(self->session_, mig::kEntityPublicationsReader, true,
                                               rtps::SampleSink{&WireDiscovery::onPublication, self.get()});
        self->subscriptionsReader_ =
            std::make_unique<rtps::WireReader>(self->session_, mig::kEntitySubscriptionsReader, true,
                                               rtps::SampleSink{&WireDiscovery::onSubscription, self.get()});
        self->topicsWriter_ = std::make_unique<rtps::WireWriter>(self->session_, mig::kEntityTopicsWriter, w);
        self->topicsReader_ = std::make_unique<rtps::WireReader>(self->session_, mig::kEntityTopicsReader, true,
                                                                 rtps::SampleSink{&WireDiscovery::onTopic, self.get()});
    }
    // Where the twins must be sealed, their keys are made before the endpoints exist. If that
    // fails the four secure pointers stay null, and the methods that use the twins test
    // publicationsSecureWriter_ for this.
    if (settings.endpointDiscovery && settings.secureEndpointDiscovery &&
        (!settings.sealedEndpointDiscovery || self->sealTwins())) {
        const rtps::WireWriterSettings w = builtinWriterSettings();
        self->publicationsSecureWriter_ =
            std::make_unique<rtps::WireWriter>(self->session_, mig::kEntityPublicationsSecureWriter, w);
        self->subscriptionsSecureWriter_ =
            std::make_unique<rtps::WireWriter>(self->session_, mig::kEntitySubscriptionsSecureWriter, w);
        self->publicationsSecureReader_ =
            std::make_unique<rtps::WireReader>(self->session_, mig::kEntityPublicationsSecureReader, true,
                                               rtps::SampleSink{&WireDiscovery::onProtectedPublication, self.get()});
        self->subscriptionsSecureReader_ =
            std::make_unique<rtps::WireReader>(self->session_, mig::kEntitySubscriptionsSecureReader, true,
                                               rtps::SampleSink{&WireDiscovery::onProtectedSubscription, self.get()});
    }
    // A failure is tolerated: without keys for a protected pair no liveliness is sent or
    // announced, while the rest of discovery runs on.
    if (settings.endpointDiscovery) (void)self->makeLivelinessPair();
    // At least one fast announcement goes out, even when the setting is zero or negative.
    self->fastAnnouncementsLeft_ = std::max(settings.initialAnnouncements, 1);
    return self;
}

// Separate from create so that the caller can register the object first. The wake brings on the
// first tick, without waiting for traffic.
void WireDiscovery::begin() {
    session_->setDiscovery(this);
    session_->wake();
}

// The twins' own guids, writers first.
const std::array<std::pair<uint32_t, bool>, 4> kSealedTwins = {{{mig::kEntityPublicationsSecureWriter, true},
                                                                {mig::kEntitySubscriptionsSecureWriter, true},
                                                                {mig::kEntityPublicationsSecureReader, false},
                                                                {mig::kEntitySubscriptionsSecureReader, false}}};

// Obtains keys for the four twins in table order, all or nothing. If the third fails (i = 2),
// entries 0 and 1 are released again and false makes create leave the secure twins out.
bool WireDiscovery::sealTwins() {
    ParticipantLink &link = linkOf(participant_);
    for (size_t i = 0; i < kSealedTwins.size(); ++i) {
        const auto &[entity, writer] = kSealedTwins[i];
        if (!link.sealBuiltinEndpoint(mig::guidOf(mig::prefixOf(settings_.participant), entity), writer,
                                      settings_.encryptedEndpointDiscovery)) {
            // Without keys for every twin none runs: nothing goes clear.
            for (size_t j = 0; j < i; ++j) {
                link.releaseBuiltinEndpoint(mig::guidOf(mig::prefixOf(settings_.participant), kSealedTwins[j].first));
            }
            return false;
        }
    }
    twinsSealed_ = true;
    return true;
}

WireDiscovery::~WireDiscovery() { stop(); }

// Says goodbye and takes everything down in a fixed order: mark stopped, send the disposal, detach
// from the session, drop the endpoints, stop the session, release the keys.
void WireDiscovery::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second call does nothing. The destructor calls stop too, also after stopWire has
        // already done so.
        if (stopped_) return;
        stopped_ = true;
    }
    // Has to go while the session still sends. Neither announce nor announcementDestinations tests
    // stopped_, so the flag set above does not hold it back.
    announce(announcementDestinations(), true);
    // Detached before the endpoints below are destroyed, since the session's callbacks and ticks
    // use them.
    session_->setDiscovery(nullptr);
    publicationsReader_.reset();
    subscriptionsReader_.reset();
    topicsReader_.reset();
    publicationsSecureReader_.reset();
    subscriptionsSecureReader_.reset();
    publicationsSecureWriter_.reset();
    subscriptionsSecureWriter_.reset();
    livelinessReader_.reset();
    livelinessWriter_.reset();
    livelinessClearReader_.reset();
    livelinessClearWriter_.reset();
    publicationsWriter_.reset();
    subscriptionsWriter_.reset();
    topicsWriter_.reset();
    session_->stop();
    // Their keys go once nothing is sent any more.
    if (twinsSealed_) {
        for (const auto &[entity, writer] : kSealedTwins) {
            linkOf(participant_).releaseBuiltinEndpoint(mig::guidOf(mig::prefixOf(settings_.participant), entity));
        }
    }
    if (livelinessSealed_) {
        for (uint32_t entity :
             {mig::kEntityParticipantMessageSecureWriter, mig::kEntityParticipantMessageSecureReader}) {
            linkOf(participant_).releaseBuiltinEndpoint(mig::guidOf(mig::prefixOf(settings_.participant), entity));
        }
    }
}

size_t WireDiscovery::remoteParticipantCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return remotes_.size();
}

// Finds the entry by the three prefix words and ignores the entity id, so the GUID of an endpoint
// finds its participant as well. The announcement is copied under the lock.
bool WireDiscovery::remoteAnnouncement(const PRESGuid &guid, ParticipantAnnouncement *out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &[prefix, remote] : remotes_) {
        const PRESGuid &g = remote.announcement.guid;
        if (g.hostId == guid.hostId && g.appId == guid.appId && g.instanceId == guid.instanceId) {
            *out = remote.announcement;
            return true;
        }
    }
    return false;
}

// ---- Announcing the participant -----------------------------------------------------------------

std::vector<PRESLocator> WireDiscovery::announcementDestinations() {
    std::vector<PRESLocator> to;
    // Called before mutex_ is taken, because the callback takes locks of its own. The known
    // participants are then added, so that one learned from its own announcement is reached
    // without being a configured peer.
    if (settings_.destinations != nullptr) to = settings_.destinations(settings_.destinationsContext);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &[prefix, remote] : remotes_) {
        if (remote.reachable) addOnce(&to, remote.metatraffic);
    }
    return to;
}

// Builds one announcement and sends it to each destination. With leaving set, the payload shrinks
// to the participant's key and the sample carries the disposed and unregistered flags, which the
// receiving side turns into forgetParticipant.
void WireDiscovery::announce(const std::vector<PRESLocator> &to, bool leaving) {
    ParticipantAnnouncement p;
    p.guid = settings_.participant;
    p.domainId = settings_.domainId;
    p.domainTag = settings_.domainTag;
    p.leaseDuration = settings_.leaseDuration;
    p.builtinEndpoints = mig::kBuiltinParticipantAnnouncer | mig::kBuiltinParticipantDetector;
    if (settings_.endpointDiscovery) {
        p.builtinEndpoints |= mig::kBuiltinPublicationsAnnouncer | mig::kBuiltinPublicationsDetector |
                              mig::kBuiltinSubscriptionsAnnouncer | mig::kBuiltinSubscriptionsDetector |
                              mig::kBuiltinTopicsAnnouncer | mig::kBuiltinTopicsDetector;
        // A peer matches only endpoints whose bits are set, so the liveliness bits are added by
        // what really runs.
        p.builtinEndpoints |= livelinessBits();
    }
    p.defaultUnicast = settings_.defaultUnicast;
    p.metatrafficUnicast = settings_.metatrafficUnicast;
    p.metatrafficMulticast = settings_.metatrafficMulticast;
    // Skipped when leaving, since the key-only payload would not carry any of it.
    if (!leaving) {
        ParticipantLink &link = linkOf(participant_);
        p.userData = link.userData();
        link.describeSelf(&p);
    }
    const std::vector<uint8_t> payload =
        leaving ? encodeKey(mig::kPidParticipantGuid, settings_.participant) : encodeParticipant(p);
    int64_t sn = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One number per call: the destinations all get the same sample under the same number, and
        // the lock keeps announcements from two threads apart.
        sn = ++spdpSequenceNumber_;
    }
    mig::DataOut d;
    d.readerId = mig::kEntityUnknown;
    d.writerId = mig::kEntitySpdpWriter;
    d.sequenceNumber = sn;
    d.payload = payload.data();
    d.payloadSize = uint32_t(payload.size());
    d.keyOnly = leaving;
    d.statusInfo = leaving ? rtps::kStatusDisposed | rtps::kStatusUnregistered : 0;
    d.hasKeyHash = true;
    keyHashOf(settings_.participant, d.keyHash);
    ZUVNtpTime now{};
    ZUVOsapi_getSystemTime(&now);
    for (const PRESLocator &l : to) rtps::sendUnkept(*session_, l, d, &now);
}

// ---- Receiving -------------------------------------------------------------------------------------

void WireDiscovery::queue(Received &&received) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Nothing is queued once stop has begun, as onTick would no longer handle it.
        if (stopped_) return;
        received_.push_back(std::move(received));
    }
    // The session is woken after the lock is released; its next tick handles the entry.
    session_->wake();
}

// Only copies: decoding and learning wait for onTick. A status other than zero marks the
// participant as leaving, and the header's protocol version is kept for announcements that do not
// state one.
void WireDiscovery::onParticipantData(const mig::ReceiveContext &context, const mig::DataIn &data) {
    if (data.payload == nullptr) return;
    Received r{Received::Kind::kParticipant, data.statusInfo == 0, {}, {}};
    r.payload.assign(data.payload, data.payload + data.payloadSize);
    std::memcpy(r.version, context.version, 2);
    queue(std::move(r));
}

// Only a participant whose announcement came first is heard: the
// handshake needs what it announced.
void WireDiscovery::onStatelessData(const mig::ReceiveContext &context, const mig::DataIn &data) {
    // Accepts data addressed to the stateless reader or to no reader in particular; key-only
    // samples carry no message and are dropped.
    if (data.payload == nullptr || data.keyOnly ||
        (data.readerId != mig::kEntityStatelessReader && data.readerId != mig::kEntityUnknown)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (remotes_.count(context.source) == 0) {
            droppedStateless_.fetch_add(1);
            return;
        }
    }
    // The sender is taken from the message's source prefix, the one just looked up among the known
    // participants.
    Received r{Received::Kind::kStateless, true, {}, mig::guidOf(context.source, mig::kEntityParticipant)};
    r.payload.assign(data.payload, data.payload + data.payloadSize);
    queue(std::move(r));
}

// Sends one handshake message to a known, reachable participant. False means that it is unknown,
// has no usable locator, the discovery has stopped, or the message could not be built or sent;
// nothing here tries again.
bool WireDiscovery::sendStateless(const PRESGuid &remote, const std::vector<uint8_t> &message) {
    PRESLocator to{};
    int64_t sn = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = remotes_.find(mig::prefixOf(remote));
        if (stopped_ || it == remotes_.end() || !it->second.reachable) return false;
        // Locator and number are copied under the lock, so the participant may be forgotten while
        // the send is under way. The number is used up even when the send then fails.
        to = it->second.metatraffic;
        sn = ++statelessSequenceNumber_;
    }
    mig::DataOut d;
    d.readerId = mig::kEntityStatelessReader;
    d.writerId = mig::kEntityStatelessWriter;
    d.sequenceNumber = sn;
    d.payload = message.data();
    d.payloadSize = uint32_t(message.size());
    ZUVNtpTime now{};
    ZUVOsapi_getSystemTime(&now);
    mig::MessageBuilder m = session_->newMessage();
    if (!m.infoDst(mig::prefixOf(remote)) || !m.infoTs(now) || !m.data(d)) return false;
    return session_->send(to, m);
}

// Sealed submessages from participants not known here are dropped before their octets are copied.
// The rest are queued and reach the link from handle.
void WireDiscovery::onSecureSubmessage(const mig::ReceiveContext &context, const uint8_t *octets, size_t length) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (remotes_.count(context.source) == 0) return;
    }
    Received r{Received::Kind::kSecure, true, {}, mig::guidOf(context.source, mig::kEntityParticipant)};
    r.payload.assign(octets, octets + length);
    queue(std::move(r));
}

// Sends octets that are already complete submessages. The builder supplies just the header and the
// destination; the rest is appended unchanged behind them.
bool WireDiscovery::sendSecure(const PRESGuid &remote, const std::vector<uint8_t> &submessages) {
    PRESLocator to{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = remotes_.find(mig::prefixOf(remote));
        if (stopped_ || it == remotes_.end() || !it->second.reachable) return false;
        to = it->second.metatraffic;
    }
    mig::MessageBuilder m = session_->newMessage();
    if (!m.infoDst(mig::prefixOf(remote))) return false;
    std::vector<uint8_t> datagram = m.flatten();
    // The limit covers the whole datagram: if header and destination take 36 octets and the
    // maximum is 1000, at most 964 octets of submessages fit. Larger input is refused, not split.
    if (datagram.size() + submessages.size() > session_->messageSizeMax()) return false;
    datagram.insert(datagram.end(), submessages.begin(), submessages.end());
    return session_->sendDatagram(to, datagram.data(), datagram.size());
}

// Sinks are plain functions, so the object comes back as the context pointer. The payload is
// copied because it is decoded later; a sample without one is queued with empty octets.
void WireDiscovery::onPublication(void *self, const rtps::IncomingSample &sample) {
    Received r{Received::Kind::kPublication, sample.statusInfo == 0, {}, {}};
    if (sample.payload != nullptr) r.payload.assign(sample.payload, sample.payload + sample.size);
    static_cast<WireDiscovery *>(self)->queue(std::move(r));
}

void WireDiscovery::onSubscription(void *self, const rtps::IncomingSample &sample) {
    Received r{Received::Kind::kSubscription, sample.statusInfo == 0, {}, {}};
    if (sample.payload != nullptr) r.payload.assign(sample.payload, sample.payload + sample.size);
    static_cast<WireDiscovery *>(self)->queue(std::move(r));
}

// What the secure twins bring is read as what endpoint discovery brings:
// only authenticated peers reach them.
void WireDiscovery::onProtectedPublication(void *self, const rtps::IncomingSample &sample) {
    onPublication(self, sample);
}

void WireDiscovery::onProtectedSubscription(void *self, const rtps::IncomingSample &sample) {
    onSubscription(self, sample);
}

void WireDiscovery::onTopic(void *self, const rtps::IncomingSample &sample) {
    Received r{Received::Kind::kTopic, sample.statusInfo == 0, {}, {}};
    if (sample.payload != nullptr) r.payload.assign(sample.payload, sample.payload + sample.size);
    static_cast<WireDiscovery *>(self)->queue(std::move(r));
}

void WireDiscovery::heardFrom(const mig::GuidPrefix &source) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = remotes_.find(source);
    // Renews the lease on traffic from the participant. An unknown source is not added here; that
    // takes an announcement.
    if (it != remotes_.end()) it->second.lastHeardNs = rtps::steadyNanoseconds();
}

// Runs from onTick without mutex_ held and sends each kind to its handler. Kinds tied to a sender
// check again that the participant is still known, since a disposal or an expired lease may have
// been handled after they were queued.
void WireDiscovery::handle(const Received &r) {
    if (r.kind == Received::Kind::kStateless || r.kind == Received::Kind::kSecure) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (remotes_.count(mig::prefixOf(r.key)) == 0) return;  // it went meanwhile
        }
        if (r.kind == Received::Kind::kStateless) {
            linkOf(participant_).statelessMessage(r.key, r.payload);
        } else {
            linkOf(participant_).secureSubmessage(r.key, r.payload);
        }
        return;
    }
    if (r.kind == Received::Kind::kTopic) {
        handleTopic(r);
        return;
    }
    if (r.kind == Received::Kind::kLiveliness) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (remotes_.count(mig::prefixOf(r.key)) == 0) return;  // it went meanwhile
        }
        linkOf(participant_).remoteLivelinessAsserted(r.key, r.manual);
        return;
    }
    if (r.kind != Received::Kind::kParticipant) {
        handleEndpoint(r);
        return;
    }
    if (!r.alive) {
        PRESGuid guid{};
        // A leaving participant is named by the key alone. If the key cannot be read nothing is
        // forgotten, and the lease ends the entry in time.
        if (decodeKey(r.payload.data(), r.payload.size(), mig::kPidParticipantGuid, &guid)) {
            forgetParticipant(guid, RemoteParticipantEnd::kLeft);
        }
        return;
    }
    ParticipantAnnouncement p;
    if (!decodeParticipant(r.payload.data(), r.payload.size(), &p)) {
        countRefusedAnnouncement();
        return;
    }
    // What the announcement leaves out is what its message says: the
    // protocol version of its header, the domain it came in on.
    if (p.protocolVersion[0] == 0) std::memcpy(p.protocolVersion, r.version, 2);
    if (p.domainId < 0) p.domainId = settings_.domainId;
    learnParticipant(p);
}

// Takes in one announcement. A new participant passes the filters, is stored, met by the link,
// matched and answered; a known one has its entry refreshed and is reported again only if its
// content changed.
void WireDiscovery::learnParticipant(const ParticipantAnnouncement &p) {
    // Another domain, another tag, ourselves, a participant of this process
    // (served directly) or one that is ignored: not learned.
    if ((p.domainId >= 0 && p.domainId != settings_.domainId) || p.domainTag != settings_.domainTag ||
        mig::samePrefix(p.guid, settings_.participant) || isInProcess(p.guid) ||
        linkOf(participant_).remotes().isIgnored(p.guid)) {
        return;
    }
    Remote remote;
    remote.announcement = p;
    remote.lastHeardNs = rtps::steadyNanoseconds();
    remote.leaseNs = nanosecondsOf(p.leaseDuration);
    remote.reachable = session_->pickLocator(p.metatrafficUnicast, &remote.metatraffic);
    // The encoded form is what later announcements are compared with, which covers each encoded
    // field without comparing them one by one.
    remote.encoded = encodeParticipant(p);
    const mig::GuidPrefix prefix = mig::prefixOf(p.guid);
    bool fresh = false;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = remotes_.find(prefix);
        fresh = it == remotes_.end();
        if (!fresh) {
            changed = it->second.encoded != remote.encoded;
            // Counts changes of content, not announcements: with 2 changes so far, an identical
            // repeat stays at 2 and one with new user data makes it 3.
            remote.changes = it->second.changes + (changed ? 1 : 0);
            // Admission was decided when the participant was first met or by admitSecure; a
            // repeated announcement must not undo it.
            remote.admitted = it->second.admitted;
        }
        if (fresh && !settings_.acceptUnknownPeers && remote.reachable && settings_.destinations != nullptr) {
            // With unknown peers not accepted, a new participant's chosen locator must be among
            // the configured destinations. The callback runs under mutex_ here, so it must not
            // call back into this discovery.
            const std::vector<PRESLocator> peers = settings_.destinations(settings_.destinationsContext);
            if (std::none_of(peers.begin(), peers.end(),
                             [&](const PRESLocator &l) { return sameLocator(l, remote.metatraffic); })) {
                return;
            }
        }
        // Tested for new participants only: known ones go on renewing their leases while the table
        // is full.
        if (fresh && !roomForAnotherLocked()) return;
        remotes_[prefix] = remote;
        trackPings(p);
    }
    RemoteParticipant known;
    known.guid = p.guid;
    // State 1 is what knowsFully in the participant table looks for; without endpoint discovery
    // the participant is never known fully.
    known.state = settings_.endpointDiscovery ? 1 : 0;
    known.domainId = settings_.domainId;
    known.changes = remote.changes;
    ParticipantLink &link = linkOf(participant_);
    if (!fresh) {
        // Announced anew with other QoS: its built-in sample follows.
        if (changed) {
            link.remotes().learn(known);
            link.remoteParticipantsChanged();
        }
        // Its channel endpoints may have come since (or this participant's).
        if (settings_.endpointDiscovery && remote.admitted) link.remoteChannelAnnounced(p);
        return;
    }
    // Called without the lock, because the link may call back into this discovery. The entry is
    // therefore looked up again below and the answer dropped if it has gone.
    const bool admitted = link.remoteParticipantMet(known.guid);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = remotes_.find(prefix);
        if (it != remotes_.end()) it->second.admitted = admitted;
    }
    link.remotes().learn(known);
    link.remoteParticipantsChanged();
    reportRemoteParticipantEnabled(participant_, known.guid, nullptr);
    // One the participant ignores hears its announcements and nothing else.
    if (admitted) {
        // Matching waits for the link's admission, since it opens endpoint discovery with the
        // peer. For one not admitted, admitSecure does it later if the verdict changes.
        matchBuiltins(remote);
        if (settings_.endpointDiscovery) link.remoteChannelAnnounced(p);
    }
    // It learns of this participant at once rather than at the next period.
    if (remote.reachable) replyTo(prefix);
}

// Expects mutex_ to be held. A negative maximum means no limit and zero admits nobody; with a
// maximum of 2, the third participant is refused and counted.
bool WireDiscovery::roomForAnotherLocked() {
    const int32_t max = settings_.maxRemoteParticipants;
    if (max < 0 || remotes_.size() < size_t(max)) return true;
    refusedParticipants_.fetch_add(1);
    if (!limitLogged_) {
        // Once: whoever floods the participant with announcements does not
        // flood its log as well.
        limitLogged_ = true;
        ZUVLogMessageParamString_printWithParams(
            -1, ZUV_LOG_BIT_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__, "WireDiscovery::learnParticipant",
            ZUV_LOG_OUT_OF_RESOURCES_TEMPLATE,
            "remote participants: %d known (remote_participant_allocation.max_count); the announcements of more "
            "are ignored until some leave\n",
            max);
    }
    return false;
}

void WireDiscovery::replyTo(const mig::GuidPrefix &prefix) {
    PRESLocator to{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = remotes_.find(prefix);
        if (it == remotes_.end() || !it->second.reachable) return;
        // Without a token the reply is owed instead of lost: payOwedReplies sends it once the
        // budget refills, or the periodic announcement covers it.
        if (!replies_.take(rtps::steadyNanoseconds())) {
            // Counted when the debt arises, so a participant already owed a reply does not raise
            // the counter again.
            if (!it->second.replyOwed) heldBackReplies_.fetch_add(1);
            it->second.replyOwed = true;
            return;
        }
        it->second.replyOwed = false;
        to = it->second.metatraffic;
    }
    announce({to}, false);
}

// Sends the replies held back earlier, as far as the tokens go, and returns when the next token
// comes. INT64_MAX means that no debt is left and no wake-up is needed for it.
int64_t WireDiscovery::payOwedReplies(int64_t nowNs) {
    std::vector<PRESLocator> to;
    int64_t next = INT64_MAX;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto &[prefix, remote] : remotes_) {
            if (!remote.replyOwed) continue;
            if (!replies_.take(nowNs)) {
                // The budget is empty, so the remaining debts stay marked for the next call.
                next = replies_.nextTokenNs(nowNs);
                break;
            }
            remote.replyOwed = false;
            // Participants that share a metatraffic locator get a single datagram there, though
            // each debt took its own token.
            if (remote.reachable) addOnce(&to, remote.metatraffic);
        }
    }
    if (!to.empty()) announce(to, false);
    return next;
}

// Joins opposite ends: a peer's detector bit stands for a reader and is added to the local writer,
// an announcer bit stands for a writer and is added to the local reader. Endpoints the peer did
// not announce are left out.
void WireDiscovery::matchBuiltins(const Remote &remote) {
    // Without endpoint discovery, create makes none of the endpoints used below.
    if (!settings_.endpointDiscovery) return;
    const ParticipantAnnouncement &p = remote.announcement;
    auto endpoint = [&](uint32_t entity) { return builtinEndpointOf(p, entity); };
    const uint32_t set = p.builtinEndpoints;
    if (set & mig::kBuiltinPublicationsDetector)
        publicationsWriter_->addReader(endpoint(mig::kEntityPublicationsReader));
    if (set & mig::kBuiltinSubscriptionsDetector) {
        subscriptionsWriter_->addReader(endpoint(mig::kEntitySubscriptionsReader));
    }
    if (set & mig::kBuiltinPublicationsAnnouncer)
        publicationsReader_->addWriter(endpoint(mig::kEntityPublicationsWriter));
    if (set & mig::kBuiltinSubscriptionsAnnouncer) {
        subscriptionsReader_->addWriter(endpoint(mig::kEntitySubscriptionsWriter));
    }
    if (set & mig::kBuiltinTopicsDetector) topicsWriter_->addReader(endpoint(mig::kEntityTopicsReader));
    if (set & mig::kBuiltinTopicsAnnouncer) topicsReader_->addWriter(endpoint(mig::kEntityTopicsWriter));
    // The secure pair waits for the peer's authentication; until then the
    // clear pair serves it where unauthenticated peers are admitted (an
    // authenticated peer leaves it again, see admitSecure).
    if (!settings_.protectedLiveliness) {
        matchLiveliness(p);
    } else {
        matchClearLiveliness(p);
    }
}

// Undoes learnParticipant in three steps: report the end, erase the entry, then unmatch the
// built-in endpoints and tell the link. The lock is dropped between the steps because the plug-ins
// and the link are called without it.
void WireDiscovery::forgetParticipant(const PRESGuid &guid, RemoteParticipantEnd end) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (remotes_.count(mig::prefixOf(guid)) == 0) return;
    }
    // The plug-ins hear of it while it is still described.
    reportRemoteParticipantGone(participant_, guid, end);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Another thread may have erased the entry while the plug-ins were told; then that thread
        // does the rest and this one stops.
        if (remotes_.erase(mig::prefixOf(guid)) == 0) return;
        if (pings_ != nullptr) pings_->forget(mig::prefixOf(guid));
    }
    if (settings_.endpointDiscovery) {
        publicationsWriter_->removeReadersOf(guid);
        subscriptionsWriter_->removeReadersOf(guid);
        topicsWriter_->removeReadersOf(guid);
        const auto builtin = [&](uint32_t entity) {
            return PRESGuid{guid.hostId, guid.appId, guid.instanceId, entity};
        };
        publicationsReader_->removeWriter(builtin(mig::kEntityPublicationsWriter));
        subscriptionsReader_->removeWriter(builtin(mig::kEntitySubscriptionsWriter));
        topicsReader_->removeWriter(builtin(mig::kEntityTopicsWriter));
        unmatchLiveliness(guid);
    }
    // Separate from the block above, because the secure twins may be missing even though endpoint
    // discovery runs.
    if (publicationsSecureWriter_ != nullptr) {
        publicationsSecureWriter_->removeReadersOf(guid);
        subscriptionsSecureWriter_->removeReadersOf(guid);
        const auto secure = [&](uint32_t entity) { return PRESGuid{guid.hostId, guid.appId, guid.instanceId, entity}; };
        publicationsSecureReader_->removeWriter(secure(mig::kEntityPublicationsSecureWriter));
        subscriptionsSecureReader_->removeWriter(secure(mig::kEntitySubscriptionsSecureWriter));
    }
    ParticipantLink &link = linkOf(participant_);
    // The link gets the participant's own GUID, whatever entity id the caller passed in.
    link.remoteParticipantLost(PRESGuid{guid.hostId, guid.appId, guid.instanceId, mig::kEntityParticipant});
    link.remotes().forgetPrefix(guid);
    link.remoteParticipantsChanged();
}

// Publications and subscriptions share this path; the queue kind tells the decoder whether a
// writer or a reader is described. A disposal carries just the endpoint's key.
void WireDiscovery::handleEndpoint(const Received &r) {
    const bool writer = r.kind == Received::Kind::kPublication;
    ParticipantLink &link = linkOf(participant_);
    if (!r.alive) {
        PRESGuid guid{};
        if (decodeKey(r.payload.data(), r.payload.size(), mig::kPidEndpointGuid, &guid)) link.remoteEndpointLost(guid);
        return;
    }
    EndpointAnnouncement e;
    if (!decodeEndpoint(r.payload.data(), r.payload.size(), writer, &e)) {
        countRefusedAnnouncement();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = remotes_.find(mig::prefixOf(e.guid));
        if (it == remotes_.end()) return;  // its participant is not known (or went)
        // An endpoint without locators of its own is reached on its participant's default ones.
        // They are known only from the participant's announcement, so an endpoint whose
        // participant is unknown is dropped.
        if (e.unicast.empty()) e.unicast = it->second.announcement.defaultUnicast;
        e.keyByHash = readsKeyByHash(it->second.announcement.vendor);
    }
    link.remoteEndpointFound(e);
}

// Follows the same course as handleEndpoint: a key for a topic that ended, a full announcement
// otherwise, and neither decoding failures nor topics of unknown participants reach the link.
void WireDiscovery::handleTopic(const Received &r) {
    ParticipantLink &link = linkOf(participant_);
    if (!r.alive) {
        PRESGuid guid{};
        if (decodeKey(r.payload.data(), r.payload.size(), mig::kPidEndpointGuid, &guid)) link.remoteTopicLost(guid);
        return;
    }
    TopicAnnouncement t;
    if (!decodeTopic(r.payload.data(), r.payload.size(), &t)) {
        countRefusedAnnouncement();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (remotes_.count(mig::prefixOf(t.guid)) == 0) return;  // its participant is not known (or went)
    }
    link.remoteTopicFound(t);
}

// ---- Timers ------------------------------------------------------------------------------------------

int64_t WireDiscovery::onTick(int64_t nowNs) {
    // Work is collected under the lock and done after it is released, since the handlers take
    // mutex_ themselves. What is queued meanwhile waits for the next tick, which queue has asked
    // for with its wake.
    std::deque<Received> received;
    std::vector<PRESGuid> expired;
    bool announceNow = false;
    int64_t next = INT64_MAX;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return INT64_MAX;
        received.swap(received_);
        for (const auto &[prefix, remote] : remotes_) {
            // The lease ends strictly after its length: heard at 100 with a lease of 10, the
            // participant is still kept at 110 and expires at 111. That is why the wake-up time
            // below adds one.
            if (nowNs - remote.lastHeardNs > remote.leaseNs) {
                expired.push_back(remote.announcement.guid);
            } else {
                next = std::min(next, remote.lastHeardNs + remote.leaseNs + 1);
            }
        }
        if (nowNs >= nextAnnouncementNs_) {
            announceNow = true;
            int64_t period = settings_.periodNs;
            if (fastAnnouncementsLeft_ > 0) {
                --fastAnnouncementsLeft_;
                // One xorshift step. The varying period keeps participants that start together
                // from announcing in step.
                random_ ^= random_ << 13;
                random_ ^= random_ >> 7;
                random_ ^= random_ << 17;
                const int64_t span = std::max<int64_t>(settings_.initialMaxNs - settings_.initialMinNs, 0);
                // Both ends are possible: with 10 ms and 50 ms the span is 40,000,000, the
                // remainder runs from 0 to 40,000,000 and the period from 10 ms to 50 ms. A
                // maximum below the minimum gives the minimum.
                period = settings_.initialMinNs + (span > 0 ? int64_t(random_ % uint64_t(span + 1)) : 0);
            }
            // At least one millisecond apart, so that a period of zero cannot keep the session
            // awake without a pause.
            nextAnnouncementNs_ = nowNs + std::max<int64_t>(period, 1'000'000);
        }
        next = std::min(next, nextAnnouncementNs_);
    }
    for (const Received &r : received) handle(r);
    // The GUIDs were copied above because forgetParticipant erases from the map that the loop was
    // walking.
    for (const PRESGuid &guid : expired) forgetParticipant(guid, RemoteParticipantEnd::kLeaseExpired);
    if (announceNow) {
        // The periodic announcement reaches every participant known, owed
        // a reply or not.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto &[prefix, remote] : remotes_) remote.replyOwed = false;
        }
        announce(announcementDestinations(), false);
    }
    sendPings(nowNs, &next);
    next = std::min(next, assertLivelinessDue(nowNs));
    // The earliest of the leases, the next announcement, pings, liveliness and owed replies
    // decides when the session calls again.
    return std::min(next, payOwedReplies(nowNs));
}

// ---- Locator pings --------------------------------------------------------------------------------------

namespace {

// A participant that announces this vendor and a product version (read
// only from announcements of this vendor) speaks the pings.
bool ofThisVendor(const ParticipantAnnouncement &p) {
    // One octet other than zero is enough to count as a version; an announcement that gave none
    // leaves them all zero.
    const bool version =
        std::any_of(std::begin(p.productVersion), std::end(p.productVersion), [](uint8_t v) { return v != 0; });
    return p.vendor[0] == mig::kVendorId[0] && p.vendor[1] == mig::kVendorId[1] && version;
}

}  // namespace

// Expects mutex_ to be held, as both callers do. Hands the tracker those metatraffic and default
// locators of the participant that the session can reach.
void WireDiscovery::trackPings(const ParticipantAnnouncement &p) {
    if (pings_ == nullptr || !ofThisVendor(p)) return;
    std::vector<PRESLocator> targets;
    for (const std::vector<PRESLocator> *list : {&p.metatrafficUnicast, &p.defaultUnicast}) {
        for (const PRESLocator &l : *list) {
            if (session_->reaches(l)) targets.push_back(l);
        }
    }
    pings_->track(p.guid, targets);
}

// Puts a fresh tracker in place and gives it the participants already known; later ones come
// through learnParticipant. The lock spans both steps, so no participant is missed between them.
// After stop nothing is started.
void WireDiscovery::startLocatorPings(const LocatorPingSettings &settings, std::shared_ptr<ReachabilitySink> sink) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return;
        pings_ = std::make_shared<LocatorPings>(settings, std::move(sink));
        for (const auto &[prefix, remote] : remotes_) trackPings(remote.announcement);
    }
    session_->wake();
}

void WireDiscovery::stopLocatorPings() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops only this reference. A thread that copied the pointer before can finish its call with
    // the tracker still alive.
    pings_.reset();
}

void WireDiscovery::onLocatorPing(const mig::ReceiveContext &context, const mig::LocatorPingIn &ping) {
    if (!ping.answer) {
        answerPing(context.source, ping);
        return;
    }
    // The pointer is copied so that the tracker can be asked without holding mutex_. An answer it
    // does not accept, or one that comes while no pings run, is counted as refused.
    std::shared_ptr<LocatorPings> pings;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pings = pings_;
    }
    if (pings == nullptr || !pings->answered(context.source, ping.locator, ping.nonce, rtps::steadyNanoseconds())) {
        refusedPings_.fetch_add(1);
    }
}

// The answer goes to the metatraffic locator the pinging participant
// announced, never to where the datagram seems to come from: only a
// participant known here is answered, and only there.
void WireDiscovery::answerPing(const mig::GuidPrefix &from, const mig::LocatorPingIn &ping) {
    PRESLocator to{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = remotes_.find(from);
        if (stopped_ || it == remotes_.end() || !it->second.reachable || !ofThisVendor(it->second.announcement)) {
            refusedPings_.fetch_add(1);
            return;
        }
        to = it->second.metatraffic;
    }
    mig::MessageBuilder m = session_->newMessage();
    // Nonce and locator are returned as received: they are what the sender's tracker needs to
    // match the answer to its ping.
    if (m.infoDst(from) && m.locatorPing(true, ping.nonce, ping.locator) && session_->send(to, m)) {
        answeredPings_.fetch_add(1);
    }
}

// Asks the tracker what is due, sends those pings and lowers *next to the tracker's own deadline
// if that comes sooner.
void WireDiscovery::sendPings(int64_t nowNs, int64_t *next) {
    std::shared_ptr<LocatorPings> pings;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pings = pings_;
    }
    if (pings == nullptr) return;
    std::vector<LocatorPing> due;
    std::optional<std::vector<PRESLocator>> report;
    *next = std::min(*next, pings->tick(nowNs, &due, &report));
    for (const LocatorPing &ping : due) {
        mig::MessageBuilder m = session_->newMessage();
        // A ping goes to the very locator it tests, unlike the answer, which comes back over the
        // metatraffic locator.
        if (m.infoDst(ping.remote) && m.locatorPing(false, ping.nonce, ping.locator)) {
            (void)session_->send(ping.locator, m);  // one that cannot go stays unanswered
        }
    }
    // The report is there only when the tracker has one to give; the sink is called with mutex_
    // released.
    if (report.has_value()) pings->sink().report(*report);
}

// ---- Local endpoints -----------------------------------------------------------------------------------

void WireDiscovery::publishBuiltin(rtps::WireWriter &writer, int64_t *sequenceNumber, const PRESGuid &key,
                                   std::vector<uint8_t> &&payload, bool disposed) {
    // On the heap and counted, because the writer's history may keep the octets for repairs long
    // after this call returns.
    auto *shared = new SharedPayload();
    shared->octets = std::move(payload);
    rtps::OutgoingSample s;
    s.payload = shared->octets.data();
    // Pointer and size are taken after the octets have moved to their final place, where they stay
    // until the last release.
    s.size = uint32_t(shared->octets.size());
    s.keyOnly = disposed;
    s.statusInfo = disposed ? rtps::kStatusDisposed | rtps::kStatusUnregistered : 0;
    s.hasKeyHash = true;
    // The key hash goes with the sample, so that a peer which does not work out the key from the
    // payload still finds the instance.
    keyHashOf(key, s.keyHash);
    ZUVOsapi_getSystemTime(&s.sourceTimestamp);
    s.holder = rtps::SampleHolder{shared, &SharedPayload::retain, &SharedPayload::release};
    // Numbered where it is published: two threads announcing through one
    // writer (a timed and a manual liveliness assertion) never hand it an
    // older number after a newer one, which it would not keep for repair.
    writer.publishNumbered(s, sequenceNumber);
    // Gives up the publisher's reference. If the writer kept none the payload is freed here, so it
    // must not be touched afterwards.
    SharedPayload::release(shared);
}

// Writers and readers are announced through separate built-in writers, each with a sequence number
// of its own. Announcing the same GUID again replaces the earlier sample, since the writers keep
// one per key.
void WireDiscovery::announceEndpoint(const EndpointAnnouncement &endpoint) {
    if (!settings_.endpointDiscovery) return;
    rtps::WireWriter &w = endpoint.writer ? *publicationsWriter_ : *subscriptionsWriter_;
    publishBuiltin(w, endpoint.writer ? &publicationsSequenceNumber_ : &subscriptionsSequenceNumber_, endpoint.guid,
                   encodeEndpoint(endpoint), false);
}

// Publishes the endpoint's key as disposed and unregistered. The writer flag has to match the one
// it was announced with, or the disposal goes through the other built-in writer.
void WireDiscovery::withdrawEndpoint(const PRESGuid &endpoint, bool writer) {
    if (!settings_.endpointDiscovery) return;
    rtps::WireWriter &w = writer ? *publicationsWriter_ : *subscriptionsWriter_;
    publishBuiltin(w, writer ? &publicationsSequenceNumber_ : &subscriptionsSequenceNumber_, endpoint,
                   encodeKey(mig::kPidEndpointGuid, endpoint), true);
}

void WireDiscovery::announceProtectedEndpoint(const EndpointAnnouncement &endpoint) {
    // Without secure twins the endpoint is not announced at all; it does not fall back to the
    // clear writers.
    if (publicationsSecureWriter_ == nullptr) return;
    rtps::WireWriter &w = endpoint.writer ? *publicationsSecureWriter_ : *subscriptionsSecureWriter_;
    publishBuiltin(w, endpoint.writer ? &publicationsSecureSequenceNumber_ : &subscriptionsSecureSequenceNumber_,
                   endpoint.guid, encodeEndpoint(endpoint), false);
}

void WireDiscovery::withdrawProtectedEndpoint(const PRESGuid &endpoint, bool writer) {
    if (publicationsSecureWriter_ == nullptr) return;
    rtps::WireWriter &w = writer ? *publicationsSecureWriter_ : *subscriptionsSecureWriter_;
    publishBuiltin(w, writer ? &publicationsSecureSequenceNumber_ : &subscriptionsSecureSequenceNumber_, endpoint,
                   encodeKey(mig::kPidEndpointGuid, endpoint), true);
}

// Applies the outcome of authentication. Plain endpoint discovery is open to a peer that is
// admitted or tolerated unauthenticated; the secure twins need real admission. The call may be
// repeated, as the verdict can change both ways.
void WireDiscovery::admitSecure(const PRESGuid &remote, bool admitted, bool unauthenticatedAdmitted) {
    if (!settings_.endpointDiscovery) return;
    const auto builtin = [&](uint32_t entity) {
        return PRESGuid{remote.hostId, remote.appId, remote.instanceId, entity};
    };
    // Whether endpoint discovery with it changes: it was kept out until it
    // authenticated, or is kept out again.
    Remote known;
    bool changes = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = remotes_.find(mig::prefixOf(remote));
        if (it == remotes_.end()) return;
        const bool open = admitted || unauthenticatedAdmitted;
        // Compared with the stored state, so that the plain endpoints are matched or unmatched
        // only when the verdict really changes.
        changes = it->second.admitted != open;
        it->second.admitted = open;
        // Copied under the lock; the matching below works on the copy even if the participant is
        // forgotten meanwhile.
        known = it->second;
    }
    if (changes && known.admitted) {
        matchBuiltins(known);
        linkOf(participant_).remoteChannelAnnounced(known.announcement);
    } else if (changes) {
        publicationsWriter_->removeReadersOf(remote);
        subscriptionsWriter_->removeReadersOf(remote);
        topicsWriter_->removeReadersOf(remote);
        publicationsReader_->removeWriter(builtin(mig::kEntityPublicationsWriter));
        subscriptionsReader_->removeWriter(builtin(mig::kEntitySubscriptionsWriter));
        topicsReader_->removeWriter(builtin(mig::kEntityTopicsWriter));
        if (!settings_.protectedLiveliness) unmatchLiveliness(remote);
    }
    if (settings_.protectedLiveliness) {
        if (admitted) {
            // An authenticated peer moves from the clear pair to the sealed one. In the other
            // direction it leaves the sealed pair, and returns to the clear one only where
            // unauthenticated peers are admitted.
            unmatchClearLiveliness(remote);
            matchLiveliness(known.announcement);
        } else {
            unmatchLiveliness(remote);
            if (unauthenticatedAdmitted) matchClearLiveliness(known.announcement);
        }
    }
    if (publicationsSecureWriter_ == nullptr) return;
    if (!admitted) {
        publicationsSecureWriter_->removeReader(builtin(mig::kEntityPublicationsSecureReader));
        subscriptionsSecureWriter_->removeReader(builtin(mig::kEntitySubscriptionsSecureReader));
        publicationsSecureReader_->removeWriter(builtin(mig::kEntityPublicationsSecureWriter));
        subscriptionsSecureReader_->removeWriter(builtin(mig::kEntitySubscriptionsSecureWriter));
        // The twins are unmatched even if the peer was never matched to them, so a refusal needs
        // no knowledge of earlier verdicts.
        return;
    }
    const ParticipantAnnouncement &p = known.announcement;
    auto endpoint = [&](uint32_t entity) { return builtinEndpointOf(p, entity); };
    // Only the twins the peer announced.
    const uint32_t set = p.builtinEndpoints;
    if (set & mig::kBuiltinPublicationsSecureDetector) {
        publicationsSecureWriter_->addReader(endpoint(mig::kEntityPublicationsSecureReader));
    }
    if (set & mig::kBuiltinSubscriptionsSecureDetector) {
        subscriptionsSecureWriter_->addReader(endpoint(mig::kEntitySubscriptionsSecureReader));
    }
    if (set & mig::kBuiltinPublicationsSecureAnnouncer) {
        publicationsSecureReader_->addWriter(endpoint(mig::kEntityPublicationsSecureWriter));
    }
    if (set & mig::kBuiltinSubscriptionsSecureAnnouncer) {
        subscriptionsSecureReader_->addWriter(endpoint(mig::kEntitySubscriptionsSecureWriter));
    }
    // The peer's twins are matched first, then the keys they need to open what the local twins
    // send are offered.
    if (twinsSealed_) offerTwinTokens(remote, set);
}

// Each sealed twin's tokens go to the peer's twin it talks to; until the
// peer's come back its sealed submessages are not opened there, and the
// reliable twins send them again.
void WireDiscovery::offerTwinTokens(const PRESGuid &remote, uint32_t set) {
    ParticipantLink &link = linkOf(participant_);
    const mig::GuidPrefix self = mig::prefixOf(settings_.participant);
    const mig::GuidPrefix peer = mig::prefixOf(remote);
    struct Twin {
        uint32_t peerBit;
        uint32_t local;
        uint32_t remote;
        bool remoteWriter;
    };
    // Each row pairs a peer's bit with the local twin and its opposite. If the peer announces a
    // publications detector, it has the reader, so the local publications writer offers its tokens
    // to that reader and remoteWriter is false.
    const Twin twins[] = {
        {mig::kBuiltinPublicationsSecureDetector, mig::kEntityPublicationsSecureWriter,
         mig::kEntityPublicationsSecureReader, false},
        {mig::kBuiltinSubscriptionsSecureDetector, mig::kEntitySubscriptionsSecureWriter,
         mig::kEntitySubscriptionsSecureReader, false},
        {mig::kBuiltinPublicationsSecureAnnouncer, mig::kEntityPublicationsSecureReader,
         mig::kEntityPublicationsSecureWriter, true},
        {mig::kBuiltinSubscriptionsSecureAnnouncer, mig::kEntitySubscriptionsSecureReader,
         mig::kEntitySubscriptionsSecureWriter, true},
    };
    for (const Twin &t : twins) {
        if ((set & t.peerBit) != 0) {
            link.offerBuiltinTokens(mig::guidOf(self, t.local), mig::guidOf(peer, t.remote), t.remoteWriter);
        }
    }
}

void WireDiscovery::announceTopic(const TopicAnnouncement &topic) {
    // The topics writer exists only with endpoint discovery; without it topics are neither
    // announced nor withdrawn.
    if (!settings_.endpointDiscovery) return;
    publishBuiltin(*topicsWriter_, &topicsSequenceNumber_, topic.guid, encodeTopic(topic), false);
}

void WireDiscovery::withdrawTopic(const PRESGuid &topic) {
    if (!settings_.endpointDiscovery) return;
    publishBuiltin(*topicsWriter_, &topicsSequenceNumber_, topic, encodeKey(mig::kPidEndpointGuid, topic), true);
}

// ---- Liveliness ---------------------------------------------------------------------------------------

bool WireDiscovery::makeLivelinessPair() {
    // Protected liveliness uses other entity ids and must be sealed before its endpoints exist. A
    // false result leaves livelinessRuns_ unset, which switches off the announced bits and the
    // timers.
    const bool secure = settings_.protectedLiveliness;
    const uint32_t writerId =
        secure ? mig::kEntityParticipantMessageSecureWriter : mig::kEntityParticipantMessageWriter;
    const uint32_t readerId =
        secure ? mig::kEntityParticipantMessageSecureReader : mig::kEntityParticipantMessageReader;
    if (secure) {
        // Sealed under keys of their own, or not at all: nothing goes clear.
        ParticipantLink &link = linkOf(participant_);
        const mig::GuidPrefix self = mig::prefixOf(settings_.participant);
        if (!link.sealBuiltinEndpoint(mig::guidOf(self, writerId), true, settings_.encryptedLiveliness)) return false;
        if (!link.sealBuiltinEndpoint(mig::guidOf(self, readerId), false, settings_.encryptedLiveliness)) {
            // The writer's keys were already made, so they are released before giving up;
            // livelinessSealed_ is not set, and stop would not release them.
            link.releaseBuiltinEndpoint(mig::guidOf(self, writerId));
            return false;
        }
        livelinessSealed_ = true;
    }
    // Keep last one per instance (participant and kind), for readers that
    // come later, as peers keep theirs.
    livelinessWriter_ = std::make_unique<rtps::WireWriter>(session_, writerId, builtinWriterSettings());
    livelinessReader_ = std::make_unique<rtps::WireReader>(
        session_, readerId, true, rtps::SampleSink{&WireDiscovery::onParticipantMessage, this});
    // A second, clear pair beside the sealed one, for peers that have not authenticated. Both
    // readers feed the same callback.
    if (secure && settings_.clearLivelinessForUnauthenticated) {
        livelinessClearWriter_ =
            std::make_unique<rtps::WireWriter>(session_, mig::kEntityParticipantMessageWriter, builtinWriterSettings());
        livelinessClearReader_ =
            std::make_unique<rtps::WireReader>(session_, mig::kEntityParticipantMessageReader, true,
                                               rtps::SampleSink{&WireDiscovery::onParticipantMessage, this});
    }
    livelinessRuns_ = true;
    return true;
}

// Must agree with the pairs that makeLivelinessPair built: the clear bits for an unprotected pair,
// the secure bits for a sealed one, and both sets when a clear pair runs beside it.
uint32_t WireDiscovery::livelinessBits() const {
    if (!livelinessRuns_) return 0;
    constexpr uint32_t kClear = mig::kBuiltinParticipantMessageWriter | mig::kBuiltinParticipantMessageReader;
    if (!settings_.protectedLiveliness) return kClear;
    return mig::kBuiltinParticipantMessageSecureWriter | mig::kBuiltinParticipantMessageSecureReader |
           (livelinessClearWriter_ != nullptr ? kClear : 0);
}

// Matches the main pair, clear or sealed according to the settings, with the ends the peer
// announced. For a sealed pair the tokens are offered as well, each to the opposite end.
void WireDiscovery::matchLiveliness(const ParticipantAnnouncement &p) {
    if (livelinessWriter_ == nullptr) return;
    const bool secure = settings_.protectedLiveliness;
    const uint32_t peerReaderBit =
        secure ? mig::kBuiltinParticipantMessageSecureReader : mig::kBuiltinParticipantMessageReader;
    const uint32_t peerWriterBit =
        secure ? mig::kBuiltinParticipantMessageSecureWriter : mig::kBuiltinParticipantMessageWriter;
    // Built-in entity ids are the same in each participant, so the local ids also name the peer's
    // endpoints.
    const uint32_t readerId = livelinessReader_->entityId();
    const uint32_t writerId = livelinessWriter_->entityId();
    auto endpoint = [&](uint32_t entity) { return builtinEndpointOf(p, entity); };
    const uint32_t set = p.builtinEndpoints;
    if (set & peerReaderBit) livelinessWriter_->addReader(endpoint(readerId));
    if (set & peerWriterBit) livelinessReader_->addWriter(endpoint(writerId));
    if (!livelinessSealed_) return;
    // Until the peer's tokens come back its sealed submessages are not
    // opened here, and the reliable pair sends them again.
    ParticipantLink &link = linkOf(participant_);
    const mig::GuidPrefix self = mig::prefixOf(settings_.participant);
    const mig::GuidPrefix peer = mig::prefixOf(p.guid);
    if (set & peerReaderBit) link.offerBuiltinTokens(mig::guidOf(self, writerId), mig::guidOf(peer, readerId), false);
    if (set & peerWriterBit) link.offerBuiltinTokens(mig::guidOf(self, readerId), mig::guidOf(peer, writerId), true);
}

// Removes the peer from the main pair and from the clear pair, whichever served it; removal from
// one it was not matched with does no harm to the other.
void WireDiscovery::unmatchLiveliness(const PRESGuid &remote) {
    if (livelinessWriter_ == nullptr) return;
    livelinessWriter_->removeReadersOf(remote);
    livelinessReader_->removeWriter(
        PRESGuid{remote.hostId, remote.appId, remote.instanceId, livelinessWriter_->entityId()});
    unmatchClearLiveliness(remote);
}

// A peer not authenticated (yet, or at all) where the participant admits
// such peers: the clear pair serves it.
void WireDiscovery::matchClearLiveliness(const ParticipantAnnouncement &p) {
    if (livelinessClearWriter_ == nullptr) return;
    const uint32_t set = p.builtinEndpoints;
    if (set & mig::kBuiltinParticipantMessageReader) {
        livelinessClearWriter_->addReader(builtinEndpointOf(p, mig::kEntityParticipantMessageReader));
    }
    if (set & mig::kBuiltinParticipantMessageWriter) {
        livelinessClearReader_->addWriter(builtinEndpointOf(p, mig::kEntityParticipantMessageWriter));
    }
}

void WireDiscovery::unmatchClearLiveliness(const PRESGuid &remote) {
    if (livelinessClearWriter_ == nullptr) return;
    livelinessClearWriter_->removeReadersOf(remote);
    livelinessClearReader_->removeWriter(
        PRESGuid{remote.hostId, remote.appId, remote.instanceId, mig::kEntityParticipantMessageWriter});
}

// Only a participant's own assertions count: one naming another
// participant is dropped.
void WireDiscovery::onParticipantMessage(void *self, const rtps::IncomingSample &sample) {
    ParticipantMessage m;
    // Disposals and payloads that do not decode are dropped here, before anything is queued.
    if (sample.payload == nullptr || sample.statusInfo != 0 ||
        !decodeParticipantMessage(sample.payload, sample.size, &m) || m.prefix != mig::prefixOf(sample.writer)) {
        return;
    }
    if (m.kind != kAutomaticLivelinessUpdate && m.kind != kManualLivelinessUpdate) return;
    Received r{Received::Kind::kLiveliness, true, {}, mig::guidOf(m.prefix, mig::kEntityParticipant)};
    // The kind travels as a flag: handle passes it to the link, which learns whether the assertion
    // was automatic or manual.
    r.manual = m.kind == kManualLivelinessUpdate;
    static_cast<WireDiscovery *>(self)->queue(std::move(r));
}

// Records or replaces the lease of one local writer. The automatic period follows the shortest
// lease of kind 0, so a new short lease may have to pull the next assertion forward.
void WireDiscovery::noteWriterLease(const PRESGuid &writer, int32_t livelinessKind, int64_t leaseNs) {
    if (!livelinessRuns_) return;
    bool sooner = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(writerLeases_.begin(), writerLeases_.end(), [&](const WriterLease &l) {
            return mig::samePrefix(l.writer, writer) && l.writer.objectId == writer.objectId;
        });
        if (it == writerLeases_.end()) {
            writerLeases_.push_back(WriterLease{writer, livelinessKind, leaseNs});
        } else {
            *it = WriterLease{writer, livelinessKind, leaseNs};
        }
        // A shorter lease is served from now on.
        const int64_t due = rtps::steadyNanoseconds() + automaticPeriodLocked();
        // Only ever moved earlier: with the next assertion 60 s away and a new lease of 10 s, the
        // period is 8 s and the timer is reset to that. A longer lease leaves it alone.
        if (livelinessKind == 0 && nextAutomaticNs_ > due) {
            nextAutomaticNs_ = due;
            sooner = true;
        }
    }
    if (sooner) session_->wake();
}

// The timer is not touched; the longer period that may result applies from the next automatic
// assertion on.
void WireDiscovery::forgetWriterLease(const PRESGuid &writer) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(writerLeases_, [&](const WriterLease &l) {
        return mig::samePrefix(l.writer, writer) && l.writer.objectId == writer.objectId;
    });
}

// As peers do: a little before the shortest lease ends (two seconds, or a
// fifth of a lease shorter than ten).
int64_t WireDiscovery::automaticPeriodLocked() const {
    // The participant's own lease is the upper bound, so assertions go out even when no writer has
    // a lease of kind 0.
    int64_t lease = nanosecondsOf(settings_.leaseDuration);
    for (const WriterLease &l : writerLeases_) {
        if (l.kind == 0) lease = std::min(lease, l.leaseNs);
    }
    constexpr int64_t kTenSeconds = 10'000'000'000;
    // A lease of 5 s gives 4 s, one of 10 s gives 8 s and one of 100 s gives 98 s. Dividing first
    // keeps the product small. The floor below prevents a period of zero.
    const int64_t period = lease < kTenSeconds ? lease / 5 * 4 : lease - 2'000'000'000;
    return std::max<int64_t>(period, 1'000'000);
}

// A quarter of the shortest lease of a writer asserted by its
// participant; no writer of that kind: no manual assertion is needed.
int64_t WireDiscovery::manualGapLocked() const {
    int64_t lease = INT64_MAX;
    for (const WriterLease &l : writerLeases_) {
        if (l.kind == 1) lease = std::min(lease, l.leaseNs);
    }
    // A shortest lease of 2 s gives a gap of 500 ms, which leaves room for several assertions
    // within one lease.
    return lease == INT64_MAX ? INT64_MAX : std::max<int64_t>(lease / 4, 1'000'000);
}

// Called when the application shows that the participant is alive. The first call after a quiet
// time is published at once; calls that come faster than the gap are merged into one later
// assertion.
void WireDiscovery::assertManualLiveliness() {
    if (!livelinessRuns_) return;
    const int64_t now = rtps::steadyNanoseconds();
    int64_t dueNs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int64_t gap = manualGapLocked();
        if (gap == INT64_MAX || stopped_) return;
        if (now - lastManualNs_ < gap) {
            // Asserted again soon after the last: it goes once the gap ends.
            manualPending_ = true;
            // With a gap of 500 ms and the last assertion at 1000 ms, a call at 1200 ms sets the
            // deadline to 1500 ms. Further calls until then arrive at the same deadline.
            dueNs = lastManualNs_ + gap;
        } else {
            lastManualNs_ = now;
            manualPending_ = false;
        }
    }
    // Zero means that nothing was put off. Otherwise the session is asked to tick by the deadline,
    // and assertLivelinessDue publishes there.
    if (dueNs != 0) {
        session_->wakeBy(dueNs);
        return;
    }
    publishLiveliness(kManualLivelinessUpdate);
}

// Decides under the lock which assertions are due and publishes after releasing it, since a send
// must not hold up the other users of mutex_. Returns the next deadline, or INT64_MAX where
// liveliness does not run.
int64_t WireDiscovery::assertLivelinessDue(int64_t nowNs) {
    if (!livelinessRuns_) return INT64_MAX;
    bool automatic = false;
    bool manual = false;
    int64_t next = INT64_MAX;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (nowNs >= nextAutomaticNs_) {
            automatic = true;
            nextAutomaticNs_ = nowNs + automaticPeriodLocked();
        }
        next = nextAutomaticNs_;
        if (manualPending_) {
            const int64_t gap = manualGapLocked();
            if (gap == INT64_MAX) {
                // The last writer with a manual lease has gone since the assertion was put off, so
                // the debt is dropped.
                manualPending_ = false;
            } else if (nowNs - lastManualNs_ >= gap) {
                manual = true;
                manualPending_ = false;
                // Counts as the last assertion, so that a call of assertManualLiveliness right
                // after it waits for a full gap again.
                lastManualNs_ = nowNs;
            } else {
                next = std::min(next, lastManualNs_ + gap);
            }
        }
    }
    if (automatic) publishLiveliness(kAutomaticLivelinessUpdate);
    if (manual) publishLiveliness(kManualLivelinessUpdate);
    return next;
}

// Publishes through the main pair and, where there is one, through the clear pair too. Each has
// its own sequence number, because they are separate writers with separate histories.
void WireDiscovery::publishLiveliness(uint32_t kind) {
    ParticipantMessage m;
    m.prefix = mig::prefixOf(settings_.participant);
    m.kind = kind;
    publishBuiltin(*livelinessWriter_, &livelinessSequenceNumber_, participantMessageKey(m),
                   encodeParticipantMessage(m), false);
    if (livelinessClearWriter_ != nullptr) {
        publishBuiltin(*livelinessClearWriter_, &livelinessClearSequenceNumber_, participantMessageKey(m),
                       encodeParticipantMessage(m), false);
    }
}

// ---- The registry --------------------------------------------------------------------------------------

namespace {

struct WireRegistry {
    // Guards the map alone. A discovery is stopped outside this lock, and users keep it alive
    // through their shared pointer.
    std::mutex mutex;
    std::map<PRESParticipant *, std::shared_ptr<WireDiscovery>> byParticipant;
};

WireRegistry &wires() {
    // Never deleted, so a thread that still asks for a discovery while the process ends finds the
    // registry intact.
    static WireRegistry *r = new WireRegistry();  // lives for the process
    return *r;
}

// The destinations callback of WireDiscovery; context is the plug-in manager that startWire passed
// in. The two locks are taken one after the other, not nested, and the list is returned as a copy.
// Without a discovery plug-in it is empty.
std::vector<PRESLocator> peersOf(void *context) {
    auto *manager = static_cast<DISCPluginManager *>(context);
    DISCSimpleParticipantDiscoveryBasePlugin *base = nullptr;
    {
        std::lock_guard<std::mutex> lock(manager->mutex);
        base = manager->spdp != nullptr ? manager->spdp->base
                                        : (manager->spdp2 != nullptr ? manager->spdp2->base : nullptr);
    }
    if (base == nullptr) return {};
    std::lock_guard<std::mutex> lock(base->mutex);
    return base->destinations;
}

}  // namespace

// Whether the participant is a secure one (its announced security info
// says so): then the secure twins run, in clear where its endpoint
// discovery is not protected (as peers of other makes do for that
// governance), sealed under keys of their own where it is.
void secureEndpointDiscoveryOf(ParticipantLink &link, WireDiscoverySettings *s) {
    constexpr uint32_t kValid = 0x80000000u;
    constexpr uint32_t kDiscoveryProtected = 0x2u;
    constexpr uint32_t kDiscoveryEncrypted = 0x2u;
    ParticipantAnnouncement self;
    self.builtinEndpoints = mig::kBuiltinPublicationsAnnouncer;
    // The link fills in what it would announce of itself, and the settings are read from that, so
    // the two cannot disagree.
    link.describeSelf(&self);
    s->secureEndpointDiscovery = (self.builtinEndpoints & mig::kBuiltinPublicationsSecureAnnouncer) != 0 &&
                                 (self.securityAttributes & kValid) != 0;
    // Each setting builds on the one before: sealing needs the secure twins and encryption needs
    // sealing. The attribute words count only when their top bit marks them as valid.
    s->sealedEndpointDiscovery = s->secureEndpointDiscovery && (self.securityAttributes & kDiscoveryProtected) != 0;
    s->encryptedEndpointDiscovery = s->sealedEndpointDiscovery && (self.securityPluginAttributes & kValid) != 0 &&
                                    (self.securityPluginAttributes & kDiscoveryEncrypted) != 0;
    constexpr uint32_t kLivelinessProtected = 0x4u;
    constexpr uint32_t kLivelinessEncrypted = 0x4u;
    s->protectedLiveliness = (self.securityAttributes & kValid) != 0 &&
                             (self.securityAttributes & kLivelinessProtected) != 0 &&
                             (self.builtinEndpoints & mig::kBuiltinVolatileSecureAnnouncer) != 0;
    s->encryptedLiveliness = s->protectedLiveliness && (self.securityPluginAttributes & kValid) != 0 &&
                             (self.securityPluginAttributes & kLivelinessEncrypted) != 0;
    // The clear pair is needed only beside a protected one; where liveliness is not protected, the
    // main pair already serves unauthenticated peers.
    s->clearLivelinessForUnauthenticated = s->protectedLiveliness && link.admitsUnauthenticated();
}

// The locator captured frames give as the participant's end: its first
// metatraffic unicast locator.
PRESLocator captureLocatorOf(ParticipantLink &link) {
    PRESLocatorQosPolicy defaultUnicast{};
    PRESLocatorQosPolicy metatrafficUnicast{};
    PRESLocatorQosPolicy metatrafficMulticast{};
    // The link fills three lists at once; two of them are not used here. With no metatraffic
    // locator the result is a zeroed one.
    link.locators(&defaultUnicast, &metatrafficUnicast, &metatrafficMulticast);
    return metatrafficUnicast.count > 0 ? metatrafficUnicast.locator[0] : PRESLocator{};
}

// Starts discovery over the network for one participant: read the plug-in's properties, start a
// session, collect the settings, create the discovery, register it and let it begin. Returns
// without a trace if the participant does not announce itself, has no discovery plug-in or gets no
// session.
void startWire(PRESParticipant *participant) {
    ParticipantLink &link = linkOf(participant);
    DISCPluginManager *manager = link.discovery();
    if (manager == nullptr || !announces(participant)) return;
    DISCSimpleParticipantDiscoveryBasePluginProperty property{};
    {
        // The properties are copied under the manager's lock and used after it is released. The
        // first plug-in has precedence when both are there, as in peersOf.
        std::lock_guard<std::mutex> lock(manager->mutex);
        if (manager->spdp != nullptr) {
            property = manager->spdp->property.base;
        } else if (manager->spdp2 != nullptr) {
            property = manager->spdp2->property.base;
        } else {
            return;
        }
    }
    rtps::SessionConfig config;
    config.participant = link.guid();
    config.netio = link.netio();
    config.eventThreads = link.eventThreads();
    config.threadPrefix = "zWire";
    const PRESThreadProperty receive = link.receiveThreadSettings();
    config.receiveThreads.factory = link.receiveThreads();
    config.receiveThreads.prefix = config.threadPrefix;
    config.receiveThreads.priority = receive.priority;
    config.receiveThreads.options = int(receive.mask);
    config.receiveThreads.stackSize = receive.stackSize;
    config.receiveThreads.cpus = receive.cpuBitmap;
    config.capture = link.networkCapture();
    config.localLocator = captureLocatorOf(link);
    config.guard = link.messageGuard();
    std::shared_ptr<rtps::Session> session = rtps::Session::start(config);
    if (session == nullptr) return;

    WireDiscoverySettings s;
    s.participant = link.guid();
    s.domainId = link.domainId();
    s.domainTag = link.domainTag();
    s.leaseDuration = property.participantLivelinessLeaseDuration;
    s.periodNs = nanosecondsOf(property.participantAnnouncementPeriod);
    s.initialAnnouncements = property.initialParticipantAnnouncements;
    s.initialMinNs = nanosecondsOf(property.minInitialParticipantAnnouncementPeriod);
    s.initialMaxNs = nanosecondsOf(property.maxInitialParticipantAnnouncementPeriod);
    s.endpointDiscovery = discoversEndpoints(participant);
    secureEndpointDiscoveryOf(link, &s);
    s.acceptUnknownPeers = property.acceptUnknownPeers != 0;
    s.maxRemoteParticipants = property.remoteParticipants.participants.maximal;
    PRESLocatorQosPolicy defaultUnicast{};
    PRESLocatorQosPolicy metatrafficUnicast{};
    PRESLocatorQosPolicy metatrafficMulticast{};
    link.locators(&defaultUnicast, &metatrafficUnicast, &metatrafficMulticast);
    s.defaultUnicast = listOf(defaultUnicast);
    s.metatrafficUnicast = listOf(metatrafficUnicast);
    s.metatrafficMulticast = listOf(metatrafficMulticast);
    s.destinations = &peersOf;
    // The manager is kept as a raw pointer and read at later announcements, so it has to outlive
    // the discovery.
    s.destinationsContext = manager;
    std::shared_ptr<WireDiscovery> wire = WireDiscovery::create(participant, session, s);
    {
        std::lock_guard<std::mutex> lock(wires().mutex);
        wires().byParticipant[participant] = wire;
    }
    // Only now: a peer's first announcement looks this discovery up (a
    // secure participant reads the peer's identity token from it).
    wire->begin();
}

// Takes the discovery out of the registry first, so that wireOf no longer finds it, and stops it
// afterwards. A participant without one is left alone.
void stopWire(PRESParticipant *participant) {
    std::shared_ptr<WireDiscovery> wire;
    {
        std::lock_guard<std::mutex> lock(wires().mutex);
        auto it = wires().byParticipant.find(participant);
        if (it == wires().byParticipant.end()) return;
        wire = std::move(it->second);
        wires().byParticipant.erase(it);
    }
    // Outside the registry's lock, because stopping sends the last announcement and ends the
    // session, and other participants should not wait for that.
    wire->stop();
}

// Compares prefixes only, so the GUID of an endpoint finds its participant's discovery too. The
// shared pointer keeps the object alive for the caller, though it may be stopped meanwhile; null
// means that none is registered.
std::shared_ptr<WireDiscovery> wireOf(const PRESGuid &participant) {
    std::lock_guard<std::mutex> lock(wires().mutex);
    for (const auto &[p, wire] : wires().byParticipant) {
        if (mig::samePrefix(wire->participant(), participant)) return wire;
    }
    return nullptr;
}

}  // namespace zuv::disc
