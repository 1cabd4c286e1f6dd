// A local writer's side of the wire: sending, keeping, resending,
// heartbeats and acknowledgments.
#include "rtps/wire_writer.h"

#include <algorithm>
#include <cstring>

#include "netio/direct_socket.h"
#include "rtps/session.h"

namespace zuv::rtps {

namespace {

// A reader that asks again for the same sample after this many resends is
// answered with a heartbeat at most once per interval.
constexpr int32_t kRepairsBeforePacing = 8;
constexpr int64_t kPacedRepairIntervalNs = 10'000'000;

// A sample larger than a datagram goes to a reliable reader this many
// octets of fragments at a time (about what a receive buffer holds); the
// reader asks for the rest as it goes.
constexpr uint32_t kFragmentWindowBytes = 128u << 10;
// Room in a datagram besides the fragments: the header, INFO_DST, INFO_TS,
// the DATA_FRAG header, its inline QoS, a HEARTBEAT_FRAG and padding.
constexpr size_t kFragmentOverhead = 192;
constexpr size_t kDataOverhead = 160;
// The datagrams of a sample in fragments handed to the socket in one call.
constexpr size_t kFragmentDatagramsPerCall = 8;
// A heartbeat rides along at least once per this many octets of samples
// (half of what may be in flight, below): a stream of large samples is
// acknowledged as it goes, and the readers' answer to one half comes back
// while the other is sent.
constexpr int64_t kHeartbeatEveryOctets = 128 << 10;
// A writer whose samples not yet acknowledged hold more octets than this
// (or than its latest sample, so that a sample larger than this is sent
// while the one before it is still under way) waits a moment for its
// readers before it sends more, whatever room its history has left (an
// unlimited one too): what is in flight stays a few large samples, and
// neither side's memory grows with the history when the readers are
// merely slower.  Only readers that acknowledged (or were matched) within
// the patience are waited for, and for no longer than it: a reader that
// stopped costs the writer one pause, and the history's limit still
// decides when a write fails.
constexpr int64_t kInFlightOctets = 256 << 10;
// Through shared memory a sample in flight already lies in the reader's
// queue, which waits for room, and an acknowledgment comes back within
// microseconds: only waiting for it would cost, so the writer keeps more
// under way there.
constexpr int64_t kInFlightOctetsThroughSharedMemory = 2 << 20;
constexpr int64_t kInFlightPatienceNs = 100'000'000;

uint32_t fragmentSizeFor(uint32_t configured, size_t messageSizeMax) {
    if (configured > 0) return std::max<uint32_t>(configured & ~3u, 4);
    const size_t room = messageSizeMax > kFragmentOverhead + 64 ? messageSizeMax - kFragmentOverhead : 64;
    return uint32_t(std::min<size_t>(room, 65024) & ~size_t(63));
}

// Whether a NACK_FRAG's request, answered up to bit answered, left no
// fragment of the total unsent (its set ends at or past the last one).
bool answersAll(const mig::FragmentNumberSet &missing, uint32_t answered, uint32_t total) {
    if (uint64_t(missing.base) + missing.numBits <= total) return false;
    for (uint32_t i = answered; i < missing.numBits && missing.base + i <= total; ++i) {
        if (missing.test(i)) return false;
    }
    return true;
}

bool sameLocator(const PRESLocator &a, const PRESLocator &b) {
    return a.kind == b.kind && a.port == b.port && std::memcmp(a.address, b.address, 16) == 0;
}

mig::DataOut dataOf(const OutgoingSample &s, uint32_t readerId, uint32_t writerId, const RemoteEndpoint &to,
                    bool encodedPayloads) {
    mig::DataOut d;
    d.encodedPayload = encodedPayloads && !s.keyOnly;  // key forms are never sealed
    d.readerId = readerId;
    d.writerId = writerId;
    d.sequenceNumber = s.sequenceNumber;
    d.payload = s.payload;
    d.payloadSize = s.size;
    d.keyOnly = s.keyOnly;
    if (s.keyOnly && s.hasKeyHash && s.statusInfo != 0 && to.keyByHash) {
        d.payload = nullptr;  // the key hash and the status say it all
        d.payloadSize = 0;
        d.keyOnly = false;
    }
    d.hasKeyHash = s.hasKeyHash;
    std::memcpy(d.keyHash, s.keyHash, 16);
    d.statusInfo = s.statusInfo;
    if (s.filter != nullptr && !s.filter->info.empty() && s.filter->info.size() <= 0xfff0) {
        d.filterInfo = s.filter->info.data();
        d.filterInfoSize = uint16_t(s.filter->info.size());
    }
    if (s.filter != nullptr && !s.filter->extraQos.empty() && s.filter->extraQos.size() <= 0xfff0) {
        d.extraQos = s.filter->extraQos.data();
        d.extraQosSize = uint16_t(s.filter->extraQos.size());
    }
    return d;
}

bool isDirected(const OutgoingSample &s) { return s.filter != nullptr && s.filter->directed; }

}  // namespace

void sendUnkept(Session &session, const PRESLocator &to, const mig::DataOut &data, const ZUVNtpTime *time) {
    mig::MessageBuilder m = session.newMessage();
    if (time != nullptr) m.infoTs(*time);
    if (size_t(data.payloadSize) + kDataOverhead <= m.maxSize() && m.data(data)) {
        session.send(to, m);
        return;
    }
    mig::DataFragOut d;
    d.readerId = data.readerId;
    d.writerId = data.writerId;
    d.sequenceNumber = data.sequenceNumber;
    d.payload = data.payload;
    d.payloadSize = data.payloadSize;
    d.encodedPayload = data.encodedPayload;
    d.fragmentSize = fragmentSizeFor(0, session.messageSizeMax());
    d.keyOnly = data.keyOnly;
    d.hasKeyHash = data.hasKeyHash;
    std::memcpy(d.keyHash, data.keyHash, 16);
    d.statusInfo = data.statusInfo;
    const uint32_t total = mig::fragmentCountOf(data.payloadSize, d.fragmentSize);
    for (uint32_t k = 1; k <= total; k += d.fragmentCount) {
        m.clear();
        if (k == 1 && time != nullptr) m.infoTs(*time);
        const size_t room = m.room() > kFragmentOverhead ? m.room() - kFragmentOverhead + 64 : 0;
        d.fragmentStart = k;
        d.fragmentCount = std::clamp<uint32_t>(uint32_t(room / d.fragmentSize), 1, total - k + 1);
        while (!m.dataFrag(d) && d.fragmentCount > 1) d.fragmentCount /= 2;
        if (m.empty()) return;
        session.send(to, m);
    }
}

WireWriter::WireWriter(std::shared_ptr<Session> session, uint32_t entityId, const WireWriterSettings &settings,
                       const AckListener &listener)
    : session_(std::move(session)),
      entityId_(entityId),
      settings_(settings),
      listener_(listener),
      fragmentSize_(fragmentSizeFor(settings.fragmentSize, session_->messageSizeMax())),
      scratch_(session_->newMessage()),
      wholeMessage_(session_->newMessage()) {
    sizeWindowToRoads();
    session_->addWriter(this);
}

WireWriter::~WireWriter() {
    session_->removeWriter(this);
    flushLocked();
    kept_.forEach([](OutgoingSample &sample) {
        if (sample.holder.release != nullptr) sample.holder.release(sample.holder.object);
    });
}

// ---- Readers ----------------------------------------------------------------------------------

WireWriter::Reader *WireWriter::readerOf(const PRESGuid &guid) {
    for (const auto &r : readers_) {
        const PRESGuid &g = r->endpoint.guid;
        if (g.hostId == guid.hostId && g.appId == guid.appId && g.instanceId == guid.instanceId &&
            g.objectId == guid.objectId) {
            return r.get();
        }
    }
    return nullptr;
}

void WireWriter::addReader(const RemoteEndpoint &endpoint) {
    {
        std::lock_guard<WriterMutex> lock(mutex_);
        if (readerOf(endpoint.guid) != nullptr) return;
        auto r = std::make_unique<Reader>();
        r->endpoint = endpoint;
        r->endpoint.reliable = endpoint.reliable && settings_.reliable;
        r->reachable = session_->pickLocator(endpoint.locators, &r->locator);
        r->sharedMemory = r->reachable && session_->throughSharedMemory(r->locator);
        r->road = roadTo(r->sharedMemory ? session_->messageSizeMaxTo(r->locator) : session_->messageSizeMax());
        foldSkipped();
        // A reader that does not ask for the past starts with the next sample.
        r->start = endpoint.durable && settings_.durable ? 1 : lastSequenceNumber_ + 1;
        r->acknowledged = r->start;
        r->nextHeartbeatNs = 0;  // at once: it learns what there is
        r->matchedNs = steadyNanoseconds();
        readers_.push_back(std::move(r));
        sizeWindowToRoads();
    }
    session_->wake();
}

void WireWriter::removeReader(const PRESGuid &guid) {
    const int64_t before = acknowledgedUpTo();
    {
        std::lock_guard<WriterMutex> lock(mutex_);
        std::erase_if(readers_, [&](const std::unique_ptr<Reader> &r) {
            const PRESGuid &g = r->endpoint.guid;
            return g.hostId == guid.hostId && g.appId == guid.appId && g.instanceId == guid.instanceId &&
                   g.objectId == guid.objectId;
        });
        sizeWindowToRoads();
        trimAcknowledged();
    }
    room_.notify_all();
    tellAcknowledged(before);
}

void WireWriter::removeReadersOf(const PRESGuid &participant) {
    const int64_t before = acknowledgedUpTo();
    {
        std::lock_guard<WriterMutex> lock(mutex_);
        std::erase_if(readers_,
                      [&](const std::unique_ptr<Reader> &r) { return mig::samePrefix(r->endpoint.guid, participant); });
        sizeWindowToRoads();
        trimAcknowledged();
    }
    room_.notify_all();
    tellAcknowledged(before);
}

size_t WireWriter::readerCount() const {
    std::lock_guard<WriterMutex> lock(mutex_);
    return readers_.size();
}

bool WireWriter::hasReliableReaders() const {
    std::lock_guard<WriterMutex> lock(mutex_);
    return std::any_of(readers_.begin(), readers_.end(), [](const auto &r) { return r->endpoint.reliable; });
}

// ---- What is kept -------------------------------------------------------------------------------

int64_t WireWriter::minimumAcknowledged() const {
    int64_t minimum = INT64_MAX;
    for (const auto &r : readers_) {
        if (r->endpoint.reliable) minimum = std::min(minimum, r->acknowledged - 1);
    }
    return minimum;
}

void WireWriter::forget(const OutgoingSample &sample) {
    Key key{};
    if (settings_.keyed) std::memcpy(key.data(), sample.keyHash, 16);
    auto instance = isDirected(sample) ? instances_.end() : instances_.find(key);
    if (instance != instances_.end()) {
        SequenceRing &sns = instance->second;
        if (!sns.empty() && sns.front() == sample.sequenceNumber) {
            sns.pop_front();
        } else {
            sns.erase(sample.sequenceNumber);
        }
        if (sns.empty()) spareInstance_ = instances_.extract(instance);
    }
    const SampleHolder holder = sample.holder;
    keptOctets_ -= sample.size;
    kept_.erase(sample.sequenceNumber);
    if (holder.release == nullptr) return;
    if (forgotten_ != nullptr && forgotten_->count < ForgottenHolders::kRoom) {
        forgotten_->holders[forgotten_->count++] = holder;
        return;
    }
    holder.release(holder.object);
}

void WireWriter::ForgottenHolders::releaseAll() {
    for (int i = 0; i < count; ++i) holders[i].release(holders[i].object);
    count = 0;
}

SequenceRing &WireWriter::instanceOf(const Key &key) {
    auto instance = instances_.find(key);
    if (instance != instances_.end()) return instance->second;
    if (spareInstance_.empty()) return instances_[key];
    spareInstance_.key() = key;
    return instances_.insert(std::move(spareInstance_)).position->second;
}

void WireWriter::keep(const OutgoingSample &sample) {
    if (!kept_.push(sample)) return;  // not newer than what is kept
    keptOctets_ += sample.size;
    latestKeptSize_ = sample.size;
    if (sample.holder.retain != nullptr) sample.holder.retain(sample.holder.object);
    // A directed sample takes no instance's place: it is kept until its
    // reader has it (or goes).
    if (isDirected(sample)) {
        directed_.push_back(sample.sequenceNumber);
        return;
    }
    Key key{};
    if (settings_.keyed) std::memcpy(key.data(), sample.keyHash, 16);
    SequenceRing &sns = instanceOf(key);
    // An unregister keeps the dispose it follows beside it: a reader that
    // missed the dispose learns of it when it asks again (or comes later),
    // not merely that the writer left the instance.
    const bool keepsDispose = sample.statusInfo == kStatusUnregistered && endsInDispose(sns);
    sns.push_back(sample.sequenceNumber);
    // KEEP_LAST: an instance's oldest goes beyond the depth (a reader that
    // still asks for it gets a gap).
    const size_t depth = size_t(settings_.depth) + (keepsDispose ? 1 : 0);
    while (settings_.depth > 0 && sns.size() > depth) {
        OutgoingSample *oldest = kept_.find(sns.front());
        if (oldest == nullptr) {
            sns.pop_front();
            continue;
        }
        forget(*oldest);
        if (instances_.find(key) == instances_.end()) break;
    }
    // KEEP_ALL with a capacity: what every reader acknowledged makes room.
    const int64_t acknowledged = minimumAcknowledged();
    if (settings_.forgetsEndedInstances && (sample.statusInfo & kStatusUnregistered) != 0) {
        ended_.push_back(sample.sequenceNumber);
        forgetEndedInstances(acknowledged);
    }
    while (settings_.capacity > 0 && kept_.size() > size_t(settings_.capacity) &&
           kept_.front().sequenceNumber <= acknowledged) {
        forget(kept_.front());
    }
}

bool WireWriter::endsInDispose(const SequenceRing &sns) {
    if (sns.empty()) return false;
    const OutgoingSample *last = kept_.find(sns.back());
    return last != nullptr && last->statusInfo == kStatusDisposed;
}

void WireWriter::forgetEndedInstances(int64_t acknowledged) {
    while (!ended_.empty() && ended_.front() <= acknowledged) {
        if (OutgoingSample *s = kept_.find(ended_.front())) forgetInstanceEndingWith(*s);
        ended_.pop_front();
    }
}

void WireWriter::forgetInstanceEndingWith(const OutgoingSample &ending) {
    const int64_t end = ending.sequenceNumber;
    Key key{};
    if (settings_.keyed) std::memcpy(key.data(), ending.keyHash, 16);
    // What it kept before its end (the dispose its unregister kept) goes
    // with it.
    for (auto instance = instances_.find(key);
         instance != instances_.end() && !instance->second.empty() && instance->second.front() < end;
         instance = instances_.find(key)) {
        if (OutgoingSample *older = kept_.find(instance->second.front())) {
            forget(*older);
        } else {
            instance->second.pop_front();
            if (instance->second.empty()) spareInstance_ = instances_.extract(instance);
        }
    }
    if (OutgoingSample *s = kept_.find(end)) forget(*s);
}

void WireWriter::forgetDeliveredDirected() {
    for (size_t i = 0; i < directed_.size();) {
        const int64_t sn = directed_[i];
        OutgoingSample *s = kept_.find(sn);
        const Reader *r = s != nullptr ? readerOf(s->filter->directedTo) : nullptr;
        if (s != nullptr && r != nullptr && r->endpoint.reliable && r->acknowledged <= sn) {
            ++i;
            continue;
        }
        if (s != nullptr) forget(*s);
        directed_.erase(directed_.begin() + std::ptrdiff_t(i));
    }
}

void WireWriter::trimAcknowledged() {
    const int64_t acknowledged = minimumAcknowledged();
    forgetEndedInstances(acknowledged);
    if (!directed_.empty()) forgetDeliveredDirected();
    if (settings_.durable) return;  // kept for later readers by depth alone
    while (!kept_.empty() && kept_.front().sequenceNumber <= acknowledged) forget(kept_.front());
}

int64_t WireWriter::firstAvailable(const Reader &r) const {
    const int64_t first = kept_.empty() ? lastSequenceNumber_ + 1 : kept_.front().sequenceNumber;
    return std::min(std::max(first, r.start), lastSequenceNumber_ + 1);
}

size_t WireWriter::keptCount() const {
    std::lock_guard<WriterMutex> lock(mutex_);
    return kept_.size();
}

int64_t WireWriter::acknowledgedUpTo() const {
    std::lock_guard<WriterMutex> lock(mutex_);
    return minimumAcknowledged();
}

void WireWriter::askForAcknowledgments() {
    std::lock_guard<WriterMutex> lock(mutex_);
    const int64_t now = steadyNanoseconds();
    for (const auto &r : readers_) {
        if (!r->endpoint.reliable || r->acknowledged > lastSequenceNumber_) continue;
        if (sendHeartbeat(*r, false)) r->nextHeartbeatNs = now + settings_.fastHeartbeatPeriodNs;
    }
}

void WireWriter::tellAcknowledged(int64_t before) {
    if (listener_.acknowledged == nullptr) return;
    const int64_t after = acknowledgedUpTo();
    if (after > before) listener_.acknowledged(listener_.context, after);
}

// ---- Writing --------------------------------------------------------------------------------------

bool WireWriter::reserve(std::chrono::nanoseconds patience) {
    // KEEP_LAST: the depth bounds what is kept, and a write never waits.
    if (!settings_.reliable || (settings_.capacity <= 0 && settings_.depth > 0)) return true;
    std::unique_lock<WriterMutex> lock(mutex_);
    auto full = [this] {
        return settings_.capacity > 0 && kept_.size() >= size_t(settings_.capacity) &&
               kept_.front().sequenceNumber > minimumAcknowledged();
    };
    if (!inFlightBeyondPace() && !full()) return true;
    // The clock is read only by a write that may wait.
    const std::chrono::steady_clock::time_point deadline = patience == std::chrono::nanoseconds::max()
                                                               ? std::chrono::steady_clock::time_point::max()
                                                               : std::chrono::steady_clock::now() + patience;
    paceInFlight(lock, deadline);
    while (full()) {
        // Held samples go before the wait: the readers cannot acknowledge
        // what the writer still holds back.
        flushLocked();
        // Ask for acknowledgments at once rather than at the next period.
        askBehindReaders(steadyNanoseconds());
        const auto retry = std::chrono::steady_clock::now() + std::chrono::nanoseconds(settings_.fastHeartbeatPeriodNs);
        // The acknowledgments may come through a socket this thread reads.
        netio::SocketLook::giveBack();
        if (room_.wait_until(lock, std::min(deadline, retry)) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline && full()) {
            return false;
        }
    }
    return true;
}

void WireWriter::askBehindReaders(int64_t now) {
    for (const auto &r : readers_) {
        // At the fast period, whatever the regular heartbeats' schedule.
        if (r->endpoint.reliable && r->reachable && r->acknowledged <= lastSequenceNumber_ &&
            now - r->askedNs >= settings_.fastHeartbeatPeriodNs) {
            sendHeartbeat(*r, false);
            r->askedNs = now;
            r->nextHeartbeatNs = now + settings_.fastHeartbeatPeriodNs;
        }
    }
}

bool WireWriter::inFlightBeyondPace() const {
    // A durable writer keeps what was acknowledged too: its octets say
    // nothing of what is in flight.
    return !settings_.durable && keptOctets_ > inFlightLimit();
}

int64_t WireWriter::inFlightLimit() const { return std::max(windowOctets_, int64_t(latestKeptSize_)); }

void WireWriter::sizeWindowToRoads() {
    const bool anyOverTheNetwork = std::any_of(readers_.begin(), readers_.end(), [](const auto &r) {
        return r->endpoint.reliable && r->reachable && !r->sharedMemory;
    });
    windowOctets_ = anyOverTheNetwork ? kInFlightOctets : kInFlightOctetsThroughSharedMemory;
}

void WireWriter::paceInFlight(std::unique_lock<WriterMutex> &lock, std::chrono::steady_clock::time_point deadline) {
    if (!inFlightBeyondPace()) return;
    const int64_t now = steadyNanoseconds();
    const bool acknowledging = std::any_of(readers_.begin(), readers_.end(), [&](const auto &r) {
        return r->endpoint.reliable && r->reachable && now - std::max(r->lastAckNs, r->matchedNs) < kInFlightPatienceNs;
    });
    if (!acknowledging) return;
    flushLocked();
    askBehindReaders(now);
    const auto until =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::nanoseconds(kInFlightPatienceNs));
    netio::SocketLook::giveBack();
    while (keptOctets_ > inFlightLimit() && std::chrono::steady_clock::now() < until) room_.wait_until(lock, until);
}

// ---- Fragments ------------------------------------------------------------------------------------

uint32_t WireWriter::largestWhole() const {
    const size_t datagram = std::min<size_t>(session_->messageSizeMax(), 0xffff);
    uint32_t largest = datagram > kDataOverhead ? uint32_t(datagram - kDataOverhead) : 0;
    if (settings_.fragmentSize > 0) largest = std::min(largest, settings_.fragmentSize);
    return largest;
}

WireWriter::Road WireWriter::roadTo(size_t messageMax) const {
    // A fragment size of the writer's own keeps its samples in fragments
    // of that size on every road.
    if (settings_.fragmentSize > 0 || messageMax <= session_->messageSizeMax()) {
        return Road{session_->messageSizeMax(), largestWhole()};
    }
    return Road{messageMax, uint32_t(std::min<size_t>(messageMax - kDataOverhead, UINT32_MAX))};
}

uint32_t WireWriter::piecesOf(uint32_t size, uint32_t *octets) const {
    if (fitsOneDatagram(size)) {
        *octets = 0;
        return 1;
    }
    *octets = fragmentSize_;
    return mig::fragmentCountOf(size, fragmentSize_);
}

uint32_t WireWriter::sentFragmentsOf(const OutgoingSample &s) const {
    return s.sequenceNumber == pacedSequenceNumber_ ? pacedSent_ : fragmentsOf(s);
}

uint32_t WireWriter::fragmentsOf(const OutgoingSample &s) const { return mig::fragmentCountOf(s.size, fragmentSize_); }

uint32_t WireWriter::fragmentWindow() const { return std::max<uint32_t>(1, kFragmentWindowBytes / fragmentSize_); }

uint32_t WireWriter::fragmentWindowFor(const Reader &r) const { return r.sharedMemory ? UINT32_MAX : fragmentWindow(); }

mig::MessageBuilder &WireWriter::fragmentMessage(size_t index, size_t maxSize) {
    while (fragmentMessages_.size() <= index) fragmentMessages_.push_back(session_->newMessage());
    mig::MessageBuilder &m = fragmentMessages_[index];
    m.setMaxSize(maxSize > 0 ? maxSize : session_->messageSizeMax());
    m.clear();
    return m;
}

void WireWriter::sendFragments(const FragmentRun &run, const PRESLocator &to) {
    const OutgoingSample &s = *run.sample;
    const uint32_t total = fragmentsOf(s);
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(run.first) + run.count, uint64_t(total) + 1));
    const uint32_t readerId = run.directed != nullptr ? run.directed->endpoint.guid.objectId : mig::kEntityUnknown;
    mig::DataFragOut d;
    d.readerId = readerId;
    d.writerId = entityId_;
    d.sequenceNumber = s.sequenceNumber;
    d.payload = s.payload;
    d.payloadSize = s.size;
    d.encodedPayload = settings_.encodedPayloads && !s.keyOnly;
    d.fragmentSize = fragmentSize_;
    d.keyOnly = s.keyOnly;
    d.hasKeyHash = s.hasKeyHash;
    std::memcpy(d.keyHash, s.keyHash, 16);
    d.statusInfo = s.statusInfo;
    if (s.filter != nullptr && !s.filter->extraQos.empty() && s.filter->extraQos.size() <= 0xfff0) {
        d.extraQos = s.filter->extraQos.data();
        d.extraQosSize = uint16_t(s.filter->extraQos.size());
    }
    // The datagrams go a batch at a time in one call (each points into
    // the sample, nothing is copied), unless a pacer takes them one by one.
    const bool together = sendsAtOnce(true);
    size_t batched = 0;
    for (uint32_t k = run.first; k < end;) {
        mig::MessageBuilder &m = fragmentMessage(together ? batched : 0, run.messageMax);
        if (run.directed != nullptr) m.infoDst(mig::prefixOf(run.directed->endpoint.guid));
        // The source time goes before the first fragment only.
        if (k == 1 && s.sourceTimestamp.sec >= 0) m.infoTs(s.sourceTimestamp);
        const size_t room = m.room() > kFragmentOverhead ? m.room() - kFragmentOverhead + 64 : 0;
        d.fragmentStart = k;
        d.fragmentCount = std::clamp<uint32_t>(uint32_t(room / fragmentSize_), 1, end - k);
        // Fragments beyond what a submessage header counts run to the end
        // of their message: the last one goes apart when heartbeats follow it.
        const bool trailed = run.announce || run.heartbeat;
        if (trailed && d.fragmentCount > 1 && k + d.fragmentCount >= end &&
            uint64_t(d.fragmentCount) * fragmentSize_ + kFragmentOverhead > 0xffff) {
            --d.fragmentCount;
        }
        while (!m.dataFrag(d) && d.fragmentCount > 1) d.fragmentCount /= 2;
        if (m.empty() || d.fragmentCount == 0) break;
        k += d.fragmentCount;
        if (k >= end && run.announce) {
            const uint32_t upTo = run.announceUpTo > 0 ? run.announceUpTo : total;
            m.heartbeatFrag(readerId, entityId_, s.sequenceNumber, upTo, heartbeatFragCounts_.next());
        }
        if (k >= end && run.heartbeat) {
            const int64_t first = kept_.empty() ? lastSequenceNumber_ + 1 : kept_.front().sequenceNumber;
            m.heartbeat(readerId, entityId_, first, lastSequenceNumber_, heartbeatCounts_.next(), false, false);
        }
        if (!together) {
            transmit(to, m, true);
        } else if (++batched == kFragmentDatagramsPerCall) {
            session_->sendAll(to, fragmentMessages_.data(), batched);
            batched = 0;
        }
    }
    if (batched > 0) session_->sendAll(to, fragmentMessages_.data(), batched);
}

void WireWriter::resendFragmented(Reader &r, const OutgoingSample &sample) {
    const uint32_t sent = sentFragmentsOf(sample);
    if (sent < fragmentsOf(sample)) {
        // Under way: the reader is told what went and asks for what it lacks.
        mig::MessageBuilder m = session_->newMessage();
        m.infoDst(mig::prefixOf(r.endpoint.guid));
        m.heartbeatFrag(r.endpoint.guid.objectId, entityId_, sample.sequenceNumber, sent, heartbeatFragCounts_.next());
        transmit(r.locator, m, false);
        return;
    }
    FragmentRun run{&sample, &r, 1, fragmentWindowFor(r), true};
    run.messageMax = r.road.messageMax;
    sendFragments(run, r.locator);
}

void WireWriter::onNackFrag(const mig::GuidPrefix &source, const mig::NackFragIn &nack) {
    std::lock_guard<WriterMutex> lock(mutex_);
    const PRESGuid reader = mig::guidOf(source, nack.readerId);
    const RepairScope scope(*this, repairTopicOf(reader, nack.sequenceNumber));
    Reader *r = readerOf(reader);
    if (r == nullptr || !r->endpoint.reliable || !r->reachable) return;
    const int64_t now = steadyNanoseconds();
    if (!r->nackFragCounts.take(nack.count, now)) return;
    r->lastNackFragNs = now;
    const int64_t sn = nack.sequenceNumber;
    const OutgoingSample *kept = sn >= r->start ? kept_.find(sn) : nullptr;
    if (kept == nullptr || fitsWhole(*kept, *r)) {
        // Gone (a gap), or small enough to go whole.
        mig::SequenceNumberSet one;
        one.base = sn;
        one.set(0);
        resend(*r, one);
        return;
    }
    const OutgoingSample &s = *kept;
    const uint32_t total = sentFragmentsOf(s);  // of a sample under way, those sent
    uint32_t budget = fragmentWindowFor(*r);
    uint32_t i = 0;  // the first bit of the request not answered
    for (; i < nack.missing.numBits && budget > 0;) {
        if (!nack.missing.test(i)) {
            ++i;
            continue;
        }
        uint32_t n = 1;
        while (i + n < nack.missing.numBits && nack.missing.test(i + n) && n < budget) ++n;
        const uint32_t first = nack.missing.base + i;
        if (first > total) break;
        n = std::min(n, total - first + 1);
        FragmentRun run{&s, r, first, n, false};
        run.messageMax = r->road.messageMax;
        sendFragments(run, r->locator);
        budget -= n;
        i += n;
    }
    if (answersAll(nack.missing, i, total) && total == fragmentsOf(s) && sn == lastSequenceNumber_) {
        // Everything it lacked of the newest sample went: a heartbeat has
        // it acknowledge what it has once whole (or ask again for what was
        // lost on the way).  Not for older ones: the heartbeat has it ask
        // anew for every sample it is putting together.
        sendHeartbeat(*r, false);
        return;
    }
    // Asks for what is still missing: the reader answers at once.
    mig::MessageBuilder m = session_->newMessage();
    m.infoDst(mig::prefixOf(r->endpoint.guid));
    m.heartbeatFrag(r->endpoint.guid.objectId, entityId_, sn, total, heartbeatFragCounts_.next());
    transmit(r->locator, m, false);
}

void WireWriter::sendFragmentsToAll(const OutgoingSample &sample, uint32_t first, uint32_t count) {
    std::vector<PRESLocator> &sent = sentTo_;
    sent.clear();
    bool reliable = false;
    for (const auto &r : readers_) {
        // A reader that matched after the sample began is not owed it.
        if (!r->reachable || r->start > sample.sequenceNumber) continue;
        reliable = reliable || r->endpoint.reliable;
        if (std::none_of(sent.begin(), sent.end(), [&](const PRESLocator &l) { return sameLocator(l, r->locator); })) {
            sent.push_back(r->locator);
        }
    }
    for (const PRESLocator &l : sent) {
        sendFragments(FragmentRun{&sample, nullptr, first, count, reliable, first + count - 1}, l);
    }
}

void WireWriter::publishMore(const OutgoingSample &sample, uint32_t first, uint32_t count) {
    std::lock_guard<WriterMutex> lock(mutex_);
    if (sample.sequenceNumber != pacedSequenceNumber_ || first != pacedSent_ + 1) return;
    flushLocked();
    const uint32_t total = fragmentsOf(sample);
    count = std::min(count, total - pacedSent_);
    pacedSent_ += count;
    if (pacedSent_ >= total) pacedSequenceNumber_ = 0;  // all went: repairs as for any sample
    sendFragmentsToAll(sample, first, count);
}

bool WireWriter::replaceKept(const OutgoingSample &form) {
    std::lock_guard<WriterMutex> lock(mutex_);
    OutgoingSample *found = kept_.find(form.sequenceNumber);
    if (found == nullptr || form.sequenceNumber == pacedSequenceNumber_) return false;
    OutgoingSample &kept = *found;
    const bool whole = fitsOneDatagram(kept) && fitsOneDatagram(form);
    if (!whole && form.sequenceNumber > minimumAcknowledged()) return false;
    if (form.holder.retain != nullptr) form.holder.retain(form.holder.object);
    if (kept.holder.release != nullptr) kept.holder.release(kept.holder.object);
    kept.payload = form.payload;
    keptOctets_ += int64_t(form.size) - int64_t(kept.size);
    kept.size = form.size;
    kept.holder = form.holder;
    return true;
}

void WireWriter::skip(int64_t sequenceNumber) {
    if (sequenceNumber > skippedUpTo_.load(std::memory_order_relaxed)) {
        skippedUpTo_.store(sequenceNumber, std::memory_order_release);
    }
}

void WireWriter::foldSkipped() {
    lastSequenceNumber_ = std::max(lastSequenceNumber_, skippedUpTo_.load(std::memory_order_acquire));
}

void WireWriter::publish(const OutgoingSample &sample, uint32_t count) {
    std::lock_guard<std::mutex> publishing(publishing_);
    publishInOrder(sample, count);
}

void WireWriter::publishNumbered(OutgoingSample sample, int64_t *sequenceNumber) {
    std::lock_guard<std::mutex> publishing(publishing_);
    sample.sequenceNumber = ++*sequenceNumber;
    publishInOrder(sample, UINT32_MAX);
}

void WireWriter::publishInOrder(const OutgoingSample &sample, uint32_t count) {
    int64_t wakeBy = INT64_MAX;
    outbox_.count = 0;
    {
        std::lock_guard<WriterMutex> lock(mutex_);
        flushLocked();
        publishLocked(sample, count, false, &wakeBy, &outbox_);
    }
    // The caller holds the sample until this returns: the messages may
    // still point into its payload.
    for (size_t i = 0; i < outbox_.count; ++i) {
        const Outgoing &o = outbox_.datagrams[i];
        session_->sendToEach(o.to.data(), o.to.size(), o.message);
        if (o.heartbeatAfter) session_->sendToEach(o.to.data(), o.to.size(), o.trailer);
    }
    session_->wakeBy(wakeBy);
}

mig::MessageBuilder *WireWriter::outgoingTo(Outbox &outbox, const PRESLocator &to, bool byKeyHash, size_t maxSize) {
    for (size_t i = 0; i < outbox.count; ++i) {
        if (outbox.datagrams[i].byKeyHash == byKeyHash && outbox.datagrams[i].message.maxSize() == maxSize) {
            outbox.datagrams[i].to.push_back(to);
            return nullptr;
        }
    }
    if (outbox.count == outbox.datagrams.size()) {
        outbox.datagrams.push_back(Outgoing{{}, false, session_->newMessage(), false, session_->newMessage()});
    }
    Outgoing &o = outbox.datagrams[outbox.count++];
    o.to.assign(1, to);
    o.byKeyHash = byKeyHash;
    o.heartbeatAfter = false;
    o.message.setMaxSize(maxSize);
    o.message.clear();
    return &o.message;
}

void WireWriter::heartbeatAfter(mig::MessageBuilder &m, Outgoing *outgoing, const PRESLocator &to) {
    const int64_t first = kept_.empty() ? lastSequenceNumber_ + 1 : kept_.front().sequenceNumber;
    const int32_t count = heartbeatCounts_.next();
    if (m.heartbeat(mig::kEntityUnknown, entityId_, first, lastSequenceNumber_, count, false, false)) return;
    mig::MessageBuilder &trailer = outgoing != nullptr ? outgoing->trailer : scratch_;
    trailer.clear();
    trailer.heartbeat(mig::kEntityUnknown, entityId_, first, lastSequenceNumber_, count, false, false);
    if (outgoing != nullptr) {
        outgoing->heartbeatAfter = true;
        return;
    }
    session_->send(to, m);  // the sample first
    m.clear();
    session_->send(to, trailer);
    trailer.clear();
}

void WireWriter::publishHeld(const OutgoingSample &sample) {
    int64_t wakeBy = INT64_MAX;
    {
        std::lock_guard<WriterMutex> lock(mutex_);
        publishLocked(sample, UINT32_MAX, true, &wakeBy);
        const bool started = heldSinceNs_ == 0;
        if (started) heldSinceNs_ = steadyNanoseconds();
        ++heldCount_;
        heldBytes_ += sample.size;
        if ((settings_.holdMaxSamples > 0 && heldCount_ >= size_t(settings_.holdMaxSamples)) ||
            (settings_.holdMaxBytes > 0 && heldBytes_ >= settings_.holdMaxBytes)) {
            flushLocked();
        } else if (started && settings_.holdDelayNs != INT64_MAX) {
            // The timer flushes a batch the writes leave open; one that went
            // at once costs the timer thread no wake-up.
            wakeBy = std::min(wakeBy, heldSinceNs_ + std::min(settings_.holdDelayNs, INT64_MAX - heldSinceNs_));
        }
    }
    session_->wakeBy(wakeBy);
}

void WireWriter::flush() {
    std::lock_guard<WriterMutex> lock(mutex_);
    flushLocked();
}

void WireWriter::flushLocked() {
    for (Held &h : held_) {
        if (!h.message.empty()) session_->send(h.locator, h.message);
        h.message.clear();
    }
    for (const SampleHolder &holder : heldSamples_) {
        if (holder.release != nullptr) holder.release(holder.object);
    }
    heldSamples_.clear();
    heldCount_ = 0;
    heldBytes_ = 0;
    heldSinceNs_ = 0;
}

mig::MessageBuilder &WireWriter::heldMessageFor(const PRESLocator &locator) {
    for (Held &h : held_) {
        if (sameLocator(h.locator, locator)) return h.message;
    }
    held_.push_back(Held{locator, session_->newMessage()});
    return held_.back().message;
}

bool WireWriter::filteredAwayAt(const OutgoingSample &sample, const PRESLocator &locator) const {
    for (const auto &r : readers_) {
        if (!r->reachable || r->start > sample.sequenceNumber || !sameLocator(r->locator, locator)) continue;
        if (!sample.filter->filteredOutFor(r->endpoint.guid)) return false;
    }
    return true;
}

void WireWriter::gapFilteredAt(const OutgoingSample &sample, const PRESLocator &locator) {
    mig::MessageBuilder &m = scratch_;
    m.clear();
    mig::SequenceNumberSet list;
    list.base = sample.sequenceNumber + 1;
    for (const auto &r : readers_) {
        if (!r->reachable || !r->endpoint.reliable || r->start > sample.sequenceNumber ||
            !sameLocator(r->locator, locator)) {
            continue;
        }
        const uint32_t readerId = r->endpoint.guid.objectId;
        if (!m.infoDst(mig::prefixOf(r->endpoint.guid)) || !m.gap(readerId, entityId_, sample.sequenceNumber, list)) {
            if (!m.empty()) session_->send(locator, m);
            m.clear();
            m.infoDst(mig::prefixOf(r->endpoint.guid));
            m.gap(readerId, entityId_, sample.sequenceNumber, list);
        }
    }
    if (!m.empty()) session_->send(locator, m);
    m.clear();
}

void WireWriter::publishLocked(const OutgoingSample &sample, uint32_t count, bool hold, int64_t *wakeBy,
                               Outbox *outbox) {
    {
        // A filtered sample goes (or is gapped) reader by reader, after
        // what is held.
        if (sample.filter != nullptr && hold) {
            flushLocked();
            hold = false;
        }
        foldSkipped();
        lastSequenceNumber_ = std::max(lastSequenceNumber_, sample.sequenceNumber);
        // A sample left under way (its sending stopped) is repaired whole.
        pacedSequenceNumber_ = 0;
        if (!fitsOneDatagram(sample) && count < fragmentsOf(sample)) {
            pacedSequenceNumber_ = sample.sequenceNumber;
            pacedSent_ = std::max<uint32_t>(count, 1);
        }
        const bool reliableReaders =
            std::any_of(readers_.begin(), readers_.end(), [](const auto &r) { return r->endpoint.reliable; });
        if (isDirected(sample)) {
            if (settings_.reliable && reliableReaders) keep(sample);
            publishDirectedLocked(sample);
            return;
        }
        if (settings_.reliable && (settings_.durable || reliableReaders)) keep(sample);
        if (readers_.empty()) return;
        if (!fitsOneDatagram(sample)) hold = false;  // fragments go at once
        if (hold && sample.holder.retain != nullptr) {
            sample.holder.retain(sample.holder.object);
            heldSamples_.push_back(sample.holder);
        }

        // One datagram per locator (or one held message); a heartbeat
        // rides along now and then.
        const int64_t every =
            settings_.capacity > 0
                ? std::max<int64_t>(1, settings_.capacity / std::max(1, settings_.heartbeatsPerMaxSamples))
                : 64;
        octetsSinceHeartbeat_ += sample.size;
        const bool piggyback =
            reliableReaders && (++sinceHeartbeat_ >= every || octetsSinceHeartbeat_ >= kHeartbeatEveryOctets);
        if (piggyback) {
            sinceHeartbeat_ = 0;
            octetsSinceHeartbeat_ = 0;
        }
        std::vector<PRESLocator> &sent = sentTo_;
        sent.clear();
        int64_t now = -1;  // read only when a heartbeat schedule restarts
        for (const auto &r : readers_) {
            if (!r->reachable) continue;
            if (r->endpoint.reliable && r->acknowledged == sample.sequenceNumber) {
                // It had everything: heartbeats for it start again.
                if (now < 0) now = steadyNanoseconds();
                r->nextHeartbeatNs = now + heartbeatPeriodFor(*r);
                *wakeBy = std::min(*wakeBy, r->nextHeartbeatNs);
            } else if (r->endpoint.reliable && !fitsWhole(sample, *r)) {
                // Fragments of a burst may overflow its socket: it is asked
                // soon whether they all came.
                if (now < 0) now = steadyNanoseconds();
                r->nextHeartbeatNs = std::min(r->nextHeartbeatNs, now + settings_.fastHeartbeatPeriodNs);
                *wakeBy = std::min(*wakeBy, r->nextHeartbeatNs);
            }
            if (std::any_of(sent.begin(), sent.end(),
                            [&](const PRESLocator &l) { return sameLocator(l, r->locator); })) {
                continue;
            }
            sent.push_back(r->locator);
            if (sample.sequenceNumber == pacedSequenceNumber_) continue;  // in spans, below
            if (sample.filter != nullptr && filteredAwayAt(sample, r->locator)) {
                // No reader there wants it: the reliable ones learn it is not coming.
                gapFilteredAt(sample, r->locator);
                continue;
            }
            if (!fitsWhole(sample, *r)) {
                const bool windowed = r->endpoint.reliable;
                const uint32_t window =
                    windowed ? std::min(fragmentWindowFor(*r), fragmentsOf(sample)) : fragmentsOf(sample);
                FragmentRun run{&sample, nullptr, 1, window, windowed};
                run.heartbeat = piggyback;
                run.messageMax = r->road.messageMax;
                sendFragments(run, r->locator);
                continue;
            }
            const mig::DataOut d =
                dataOf(sample, mig::kEntityUnknown, entityId_, r->endpoint, settings_.encodedPayloads);
            const bool later = !hold && outbox != nullptr;
            mig::MessageBuilder *built = &wholeMessage_;
            if (later) {
                built = outgoingTo(*outbox, r->locator, d.payload == nullptr && sample.payload != nullptr,
                                   r->road.messageMax);
                if (built == nullptr) continue;  // the same bytes go there too
            } else if (!hold) {
                wholeMessage_.setMaxSize(r->road.messageMax);
            }
            mig::MessageBuilder &m = hold ? heldMessageFor(r->locator) : *built;
            if (!hold) m.clear();
            // A held message without room goes now; the sample starts the next one.
            if (hold && !m.empty() && m.room() < size_t(sample.size) + kDataOverhead) {
                session_->send(r->locator, m);
                m.clear();
            }
            bool added = (sample.sourceTimestamp.sec < 0 || m.infoTs(sample.sourceTimestamp)) && m.data(d);
            if (!added && hold && !m.empty()) {
                session_->send(r->locator, m);  // out of gather buffers
                m.clear();
                added = (sample.sourceTimestamp.sec < 0 || m.infoTs(sample.sourceTimestamp)) && m.data(d);
            }
            if (!added) {
                m.clear();
                if (later) outbox->count--;
                continue;
            }
            if (piggyback) heartbeatAfter(m, later ? &outbox->datagrams[outbox->count - 1] : nullptr, r->locator);
            if (!hold && !later && !m.empty()) session_->send(r->locator, m);
        }
        if (sample.sequenceNumber == pacedSequenceNumber_) sendFragmentsToAll(sample, 1, pacedSent_);
    }
}

void WireWriter::publishDirectedLocked(const OutgoingSample &sample) {
    flushLocked();  // what was held goes before it
    mig::MessageBuilder &m = scratch_;
    for (const auto &r : readers_) {
        if (!r->reachable || r->start > sample.sequenceNumber) continue;
        const uint32_t readerId = r->endpoint.guid.objectId;
        const bool target = FilterVerdicts::same(r->endpoint.guid, sample.filter->directedTo);
        if (target && !fitsOneDatagram(sample)) {
            const bool windowed = r->endpoint.reliable;
            sendFragments(FragmentRun{&sample, r.get(), 1, windowed ? fragmentWindow() : fragmentsOf(sample), windowed},
                          r->locator);
            continue;
        }
        if (!target && !r->endpoint.reliable) continue;
        m.clear();
        m.infoDst(mig::prefixOf(r->endpoint.guid));
        if (target) {
            if (sample.sourceTimestamp.sec >= 0) m.infoTs(sample.sourceTimestamp);
            if (!m.data(dataOf(sample, readerId, entityId_, r->endpoint, settings_.encodedPayloads))) continue;
            if (r->endpoint.reliable) {
                m.heartbeat(readerId, entityId_, firstAvailable(*r), lastSequenceNumber_, heartbeatCounts_.next(),
                            false, false);
            }
        } else {
            // Any other reader learns the sample is not for it.
            mig::SequenceNumberSet list;
            list.base = sample.sequenceNumber + 1;
            m.gap(readerId, entityId_, sample.sequenceNumber, list);
        }
        session_->send(r->locator, m);
    }
    m.clear();
}

// ---- Heartbeats, acknowledgments, resends ------------------------------------------------------

void WireWriter::setRepairPacer(const RepairPacer &pacer) {
    std::lock_guard<WriterMutex> lock(mutex_);
    pacer_ = pacer;
}

bool WireWriter::sendsAtOnce(bool carriesData) const {
    // An answer of heartbeats alone costs the bucket nothing; once an
    // answer handed data over, what follows it waits behind it.
    return !answeringRepairs_ || pacer_.submit == nullptr || (!carriesData && !repairStarted_);
}

bool WireWriter::transmit(const PRESLocator &to, const mig::MessageBuilder &message, bool carriesData) {
    if (sendsAtOnce(carriesData)) return session_->send(to, message);
    // A copy: the samples it points into may be forgotten before it goes.
    RepairDatagram d{to, repairTopic_, !repairStarted_, message.flatten()};
    repairStarted_ = true;
    return pacer_.submit(pacer_.context, std::move(d));
}

uint64_t WireWriter::repairTopicOf(const PRESGuid &reader, int64_t fragmentedSample) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const uint64_t v : {uint64_t(reader.hostId), uint64_t(reader.appId), uint64_t(reader.instanceId),
                             uint64_t(reader.objectId), uint64_t(fragmentedSample)}) {
        h = (h ^ v) * 0x100000001b3ull;
    }
    return h;
}

bool WireWriter::sendRepair(const RepairDatagram &datagram) {
    return session_->sendDatagram(datagram.to, datagram.octets.data(), datagram.octets.size());
}

void WireWriter::assertLiveliness() {
    std::lock_guard<WriterMutex> lock(mutex_);
    foldSkipped();
    for (const auto &r : readers_) {
        if (!r->reachable) continue;
        flushLocked();  // what it announces goes before it
        mig::MessageBuilder m = session_->newMessage();
        m.infoDst(mig::prefixOf(r->endpoint.guid));
        m.heartbeat(r->endpoint.guid.objectId, entityId_, firstAvailable(*r), lastSequenceNumber_,
                    heartbeatCounts_.next(), true, true);
        (void)transmit(r->locator, m, false);
    }
}

bool WireWriter::lacksFragmentedSample(const Reader &r) {
    if (r.acknowledged > lastSequenceNumber_) return false;
    const OutgoingSample *kept = r.acknowledged >= r.start ? kept_.find(r.acknowledged) : nullptr;
    return kept != nullptr && !fitsWhole(*kept, r);
}

int64_t WireWriter::heartbeatPeriodFor(const Reader &r) {
    return lacksFragmentedSample(r) ? std::min(settings_.fastHeartbeatPeriodNs, settings_.heartbeatPeriodNs)
                                    : settings_.heartbeatPeriodNs;
}

bool WireWriter::sendHeartbeat(Reader &r, bool final) {
    if (!r.reachable) return false;
    flushLocked();  // what it announces goes before it
    mig::MessageBuilder m = session_->newMessage();
    m.infoDst(mig::prefixOf(r.endpoint.guid));
    m.heartbeat(r.endpoint.guid.objectId, entityId_, firstAvailable(r), lastSequenceNumber_, heartbeatCounts_.next(),
                final, false);
    return transmit(r.locator, m, false);
}

void WireWriter::resend(Reader &r, const mig::SequenceNumberSet &requested) {
    flushLocked();
    mig::MessageBuilder m = session_->newMessage();
    m.setMaxSize(r.road.messageMax);
    const mig::GuidPrefix to = mig::prefixOf(r.endpoint.guid);
    m.infoDst(to);
    int64_t gapFrom = 0;  // the open run of samples that are gone
    int64_t gapTo = 0;
    auto flushGap = [&] {
        if (gapFrom == 0) return;
        mig::SequenceNumberSet list;
        list.base = gapTo + 1;
        if (!m.gap(r.endpoint.guid.objectId, entityId_, gapFrom, list)) {
            transmit(r.locator, m, true);
            m.clear();
            m.infoDst(to);
            m.gap(r.endpoint.guid.objectId, entityId_, gapFrom, list);
        }
        gapFrom = 0;
    };
    for (uint32_t i = 0; i < requested.numBits; ++i) {
        if (!requested.test(i)) continue;
        const int64_t sn = requested.base + int64_t(i);
        if (sn > lastSequenceNumber_) break;
        const OutgoingSample *kept = sn >= r.start ? kept_.find(sn) : nullptr;
        // A sample the reader's filter turned away is not coming either.
        if (kept != nullptr && kept->filter != nullptr && kept->filter->filteredOutFor(r.endpoint.guid)) {
            kept = nullptr;
        }
        if (kept == nullptr) {
            if (gapFrom != 0 && gapTo + 1 == sn) {
                gapTo = sn;
            } else {
                flushGap();
                gapFrom = gapTo = sn;
            }
            continue;
        }
        flushGap();
        const OutgoingSample &s = *kept;
        if (!fitsWhole(s, r)) {
            resendFragmented(r, s);
            continue;
        }
        const mig::DataOut d = dataOf(s, r.endpoint.guid.objectId, entityId_, r.endpoint, settings_.encodedPayloads);
        bool added = (s.sourceTimestamp.sec < 0 || m.infoTs(s.sourceTimestamp)) && m.data(d);
        if (!added) {
            transmit(r.locator, m, true);
            m.clear();
            m.infoDst(to);
            if (s.sourceTimestamp.sec >= 0) m.infoTs(s.sourceTimestamp);
            added = m.data(d);
        }
    }
    flushGap();
    if (!m.empty()) transmit(r.locator, m, true);
}

void WireWriter::onAckNack(const mig::GuidPrefix &source, const mig::AckNackIn &ackNack) {
    // One lock a message: what was acknowledged before and after is read
    // under the one that applies it.
    int64_t before = 0;
    int64_t after = 0;
    ForgottenHolders forgotten;
    {
        std::lock_guard<WriterMutex> lock(mutex_);
        before = minimumAcknowledged();
        const PRESGuid reader = mig::guidOf(source, ackNack.readerId);
        const RepairScope scope(*this, repairTopicOf(reader, 0));
        Reader *r = readerOf(reader);
        if (r == nullptr || !r->endpoint.reliable) return;
        // Counts grow; an old or repeated one says nothing new.
        const int64_t now = steadyNanoseconds();
        if (!r->ackCounts.take(ackNack.count, now)) return;
        r->lastAckNs = now;
        const int64_t base = std::min(ackNack.state.base, lastSequenceNumber_ + 1);
        if (base > r->acknowledged) r->acknowledged = base;
        bool missing = false;
        for (uint32_t i = 0; i < ackNack.state.numBits && !missing; ++i) missing = ackNack.state.test(i);
        if (missing) {
            // The heartbeat after the resends asks whether they arrived.  A
            // reader that keeps asking for what it never takes is answered
            // at a pace: it cannot keep the writer sending without pause.
            resend(*r, ackNack.state);
            r->repeatedRepairs = ackNack.state.base == r->lastRepairBase ? r->repeatedRepairs + 1 : 0;
            r->lastRepairBase = ackNack.state.base;
            if (r->repeatedRepairs < kRepairsBeforePacing || now - r->lastRepairHeartbeatNs >= kPacedRepairIntervalNs) {
                r->lastRepairHeartbeatNs = now;
                sendHeartbeat(*r, false);
            }
        } else if (!ackNack.final && !lacksFragmentedSample(*r)) {
            // One lacking fragments asks for them itself (NACK_FRAG), and
            // each answer ends in a HEARTBEAT_FRAG that keeps it asking: a
            // heartbeat here too would start another such exchange beside
            // it, and every round would send the same fragments again.
            sendHeartbeat(*r, false);
        }
        forgotten_ = &forgotten;
        trimAcknowledged();
        forgotten_ = nullptr;
        after = minimumAcknowledged();
    }
    forgotten.releaseAll();
    if (after <= before) return;
    room_.notify_all();
    if (listener_.acknowledged != nullptr) listener_.acknowledged(listener_.context, after);
}

int64_t WireWriter::onTick(int64_t nowNs) {
    std::lock_guard<WriterMutex> lock(mutex_);
    int64_t next = INT64_MAX;
    if (heldSinceNs_ != 0 && settings_.holdDelayNs != INT64_MAX) {
        if (nowNs - heldSinceNs_ >= settings_.holdDelayNs) {
            flushLocked();
        } else {
            next = heldSinceNs_ + settings_.holdDelayNs;
        }
    }
    for (const auto &r : readers_) {
        if (!r->endpoint.reliable || !r->reachable) continue;
        // Until it acknowledged everything (and at least once).
        if (r->acknowledged > lastSequenceNumber_ && r->ackCounts.any()) continue;
        if (nowNs >= r->nextHeartbeatNs) {
            // A reader still asking for fragments is answered by the
            // writer's HEARTBEAT_FRAGs: it is asked only once it went quiet.
            const int64_t heard = std::max(r->lastNackFragNs, r->lastAckNs);
            const int64_t period = heartbeatPeriodFor(*r);
            if (period < settings_.heartbeatPeriodNs && nowNs - heard < period) {
                r->nextHeartbeatNs = heard + period;
            } else {
                sendHeartbeat(*r, false);
                r->nextHeartbeatNs = nowNs + period;
            }
        }
        next = std::min(next, r->nextHeartbeatNs);
    }
    return next;
}

}  // namespace zuv::rtps
