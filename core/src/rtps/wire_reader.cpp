// A local reader's side of the wire: ordering, gaps, fragments,
// acknowledgments.
#include "rtps/wire_reader.h"

#include <algorithm>
#include <cstring>

#include "rtps/session.h"

namespace zuv::rtps {

namespace {

// Samples held ahead of the next one owed, per writer, and their octets;
// beyond them a sample is dropped (the writer sends it again).
constexpr size_t kEarlyMax = 4096;
constexpr size_t kEarlyBytesMax = 16u << 20;
// Samples in fragments asked for along with one acknowledgment.
constexpr int kNackFragsPerAcknowledgment = 16;
// Writers forgotten lately whose progress is remembered.
constexpr size_t kForgottenMax = 64;

bool sameGuid(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId && a.objectId == b.objectId;
}

}  // namespace

WireReader::WireReader(std::shared_ptr<Session> session, uint32_t entityId, bool reliable, const SampleSink &sink,
                       const FragmentLimits &limits)
    : session_(std::move(session)), entityId_(entityId), reliable_(reliable), sink_(sink), limits_(limits) {
    session_->addReader(this);
}

WireReader::~WireReader() { session_->removeReader(this); }

WireReader::Writer *WireReader::writerOf(const PRESGuid &guid) {
    for (const auto &w : writers_) {
        if (sameGuid(w->endpoint.guid, guid)) return w.get();
    }
    return nullptr;
}

void WireReader::addWriter(const RemoteEndpoint &endpoint) {
    // Routed first: the writer's answer to the acknowledgment below may
    // come back before this returns, and it must not be lost (a writer
    // that thinks this reader has everything would never send it again).
    session_->route(endpoint.guid, this);
    std::lock_guard<std::mutex> lock(mutex_);
    if (writerOf(endpoint.guid) != nullptr) return;
    auto w = std::make_unique<Writer>();
    w->endpoint = endpoint;
    w->reliable = reliable_ && endpoint.reliable;
    w->reachable = session_->pickLocator(endpoint.locators, &w->locator);
    // A writer forgotten and learned again (its participant's lease ran
    // out here only) is one this reader may have taken samples of: a
    // reader that takes no history resumes after them rather than taking
    // them again from what the writer kept.
    auto forgotten = std::find_if(forgotten_.begin(), forgotten_.end(),
                                  [&](const auto &f) { return sameGuid(f.first, endpoint.guid); });
    if (forgotten != forgotten_.end()) {
        if (!endpoint.durable && w->reliable) {
            w->next = forgotten->second;
            w->resumed = true;
        }
        forgotten_.erase(forgotten);
    }
    Writer &added = *w;
    writers_.push_back(std::move(w));
    // Tells the writer at once that this reader is there.
    if (added.reliable) acknowledge(added, 0, false);
}

void WireReader::removeWriter(const PRESGuid &guid) {
    session_->unroute(guid, this);
    std::lock_guard<std::mutex> lock(mutex_);
    Writer *w = writerOf(guid);
    if (w == nullptr) return;
    // What it left in fragments never completes.
    dropPartialsBefore(*w, INT64_MAX);
    if (w->next > 1) {
        if (forgotten_.size() >= kForgottenMax) forgotten_.erase(forgotten_.begin());
        forgotten_.emplace_back(guid, w->next);
    }
    std::erase_if(writers_, [&](const std::unique_ptr<Writer> &x) { return x.get() == w; });
}

size_t WireReader::writerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writers_.size();
}

uint64_t WireReader::heldCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

FragmentStatistics WireReader::fragmentStatistics() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fragments_;
}

size_t WireReader::partialOctets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return partialOctets_;
}

IncomingSample WireReader::incoming(const Writer &w, const mig::ReceiveContext &context,
                                    const mig::DataIn &data) const {
    IncomingSample s;
    s.writer = w.endpoint.guid;
    s.sequenceNumber = data.sequenceNumber;
    s.payload = data.payload;
    s.size = data.payloadSize;
    s.keyOnly = data.keyOnly;
    s.statusInfo = data.statusInfo;
    s.hasKeyHash = data.hasKeyHash;
    std::memcpy(s.keyHash, data.keyHash, 16);
    s.hasTimestamp = context.hasTimestamp;
    s.sourceTimestamp = context.timestamp;
    if (data.directed.answersQuery) {
        s.answersQuery = true;
        std::memcpy(s.queryGuid, data.directed.queryGuid, 16);
        s.originalSequenceNumber = data.directed.originalSequenceNumber;
    }
    if (data.directed.hasRelatedReader) {
        s.hasRelatedReader = true;
        std::memcpy(s.relatedReaderGuid, data.directed.relatedReaderGuid, 16);
    }
    if (data.filterInfo != nullptr && sink_.writerVerdict != nullptr) {
        s.writerVerdict =
            sink_.writerVerdict(sink_.context, data.filterInfo, data.filterInfoSize, data.filterInfoLittle);
    }
    return s;
}

void WireReader::hand(const IncomingSample &sample) {
    sink_.deliver(sink_.context, sample);
    unannounced_.store(true, std::memory_order_release);
}

void WireReader::announceDeliveries() {
    // The takers first: the acknowledgment's datagram would otherwise
    // stand between a sample and the thread waiting for it.
    if (sink_.announce != nullptr && unannounced_.load(std::memory_order_relaxed) &&
        unannounced_.exchange(false, std::memory_order_acq_rel)) {
        sink_.announce(sink_.context);
    }
    sendDueAcknowledgments();
}

void WireReader::deliverInOrder(Writer &w) {
    for (auto it = w.early.begin(); it != w.early.end() && it->first <= w.next;) {
        // Counted off first: the sink may adopt the payload.
        SampleBuffer &payload = it->second.payload;
        w.earlyBytes -= payload.size();
        if (it->first == w.next) {
            if (!it->second.irrelevant) {
                IncomingSample s = it->second.sample;
                s.payload = payload.empty() ? nullptr : payload.data();
                s.buffer = payload.empty() ? nullptr : &payload;
                hand(s);
            }
            ++w.next;
        }
        it = w.early.erase(it);
    }
    dropPartialsBefore(w, w.next);
    noteHistory(w);
}

void WireReader::noteHistory(Writer &w) {
    if (w.historyTold || w.historyLast < 0 || w.next <= w.historyLast) return;
    w.historyTold = true;
    if (sink_.historyReceived != nullptr) sink_.historyReceived(sink_.context, w.endpoint.guid);
}

void WireReader::restart(Writer &w) {
    w.next = 1;
    w.early.clear();
    w.earlyBytes = 0;
    dropPartialsBefore(w, INT64_MAX);
}

void WireReader::skipTo(Writer &w, int64_t first) {
    if (first <= w.next) return;
    w.next = first;
    deliverInOrder(w);
}

void WireReader::onData(const mig::ReceiveContext &context, const mig::DataIn &data) {
    std::lock_guard<std::mutex> lock(mutex_);
    Writer *w = writerOf(mig::guidOf(context.source, data.writerId));
    if (w == nullptr) return;
    if (sink_.renew != nullptr) sink_.renew(sink_.context, w->endpoint.guid, WriterSign::kData);
    accept(*w, context, data, nullptr);
}

void WireReader::accept(Writer &w, const mig::ReceiveContext &context, const mig::DataIn &data, SampleBuffer *octets) {
    const int64_t sn = data.sequenceNumber;
    if (sn < w.next) return;  // had it: a duplicate or a resend no longer needed
    // A sample directed to other readers is never delivered here: the
    // stream goes on without it.
    if (!data.directed.isFor(mig::guidOf(session_->prefix(), entityId_))) {
        ++notForThisReader_;
        refuse(w, sn);
        return;
    }
    if (!w.reliable || sn == w.next) {
        // Best effort: in order, never twice; what was skipped is lost.
        // Reliable: the sample owed, then those held behind it.
        w.next = sn + 1;
        IncomingSample s = incoming(w, context, data);
        s.buffer = octets;
        hand(s);
        if (w.reliable) {
            deliverInOrder(w);
        } else {
            dropPartialsBefore(w, w.next);
        }
        return;
    }
    // One early sample is always held, however large.
    if (w.early.count(sn) != 0 || w.early.size() >= kEarlyMax ||
        (!w.early.empty() && w.earlyBytes + data.payloadSize > kEarlyBytesMax)) {
        return;
    }
    auto partial = w.partials.find(sn);
    if (partial != w.partials.end()) forgetPartial(w, partial);
    Early &e = w.early[sn];
    e.sample = incoming(w, context, data);
    if (data.payload != nullptr && octets != nullptr) {
        e.payload = std::move(*octets);
    } else if (data.payload != nullptr) {
        // Held in a buffer the sink may keep, so it is copied once.
        e.payload = SampleBuffer::make(sink_.buffers, data.payloadSize);
        if (e.payload.empty()) {
            w.early.erase(sn);  // no memory: the writer sends it again
            return;
        }
        std::memcpy(e.payload.data(), data.payload, data.payloadSize);
    }
    e.sample.payload = nullptr;
    w.earlyBytes += e.payload.size();
    ++held_;
}

// ---- Fragments ----------------------------------------------------------------------------------

void WireReader::forgetPartial(Writer &w, std::map<int64_t, PartialSample>::iterator it) {
    if (!it->second.complete()) fragments_.dropped += it->second.received();
    partialOctets_ -= it->second.octets();
    --partialCount_;
    w.partials.erase(it);
}

void WireReader::dropPartialsBefore(Writer &w, int64_t sn) {
    while (!w.partials.empty() && w.partials.begin()->first < sn) forgetPartial(w, w.partials.begin());
}

void WireReader::refuse(Writer &w, int64_t sn) {
    // A sample this reader can never hold: a reliable stream goes on
    // without it, as after a gap.
    if (!w.reliable) return;
    if (sn == w.next) {
        ++w.next;
        deliverInOrder(w);
    } else if (w.early.size() < kEarlyMax) {
        w.early[sn].irrelevant = true;
    }
}

PartialSample *WireReader::partialFor(Writer &w, const mig::DataFragIn &data) {
    const int64_t sn = data.sequenceNumber;
    auto it = w.partials.find(sn);
    if (it != w.partials.end()) return &it->second;
    if (!PartialSample::allowed(data, limits_)) {
        refuse(w, sn);
        return nullptr;
    }
    auto full = [&] {
        return (limits_.maxPerWriter >= 0 && w.partials.size() >= size_t(limits_.maxPerWriter)) ||
               (limits_.maxSamples >= 0 && partialCount_ >= size_t(limits_.maxSamples)) ||
               (partialCount_ > 0 && partialOctets_ + data.sampleSize > limits_.maxOctets);
    };
    // Best effort never completes an older one: the newest sample wins.
    while (full() && !w.reliable && !w.partials.empty()) forgetPartial(w, w.partials.begin());
    if (full()) return nullptr;
    // Put together where the reader's cache will keep it.
    PartialSample started(data, sink_.buffers);
    if (!started.hasRoom()) return nullptr;
    ++partialCount_;
    partialOctets_ += data.sampleSize;
    return &w.partials.emplace(sn, std::move(started)).first->second;
}

void WireReader::onDataFrag(const mig::ReceiveContext &context, const mig::DataFragIn &data) {
    std::lock_guard<std::mutex> lock(mutex_);
    Writer *w = writerOf(mig::guidOf(context.source, data.writerId));
    if (w == nullptr) return;
    if (sink_.renew != nullptr) sink_.renew(sink_.context, w->endpoint.guid, WriterSign::kData);
    fragments_.received += data.fragmentCount;
    const int64_t sn = data.sequenceNumber;
    PartialSample *p = sn < w->next || w->early.count(sn) != 0 ? nullptr : partialFor(*w, data);
    uint32_t repeated = 0;
    if (p == nullptr || !p->add(context, data, &repeated)) {
        fragments_.dropped += data.fragmentCount;
        return;
    }
    fragments_.dropped += repeated;
    if (!p->complete()) return;
    // Whole: it goes on as a DATA would, its octets moved along.
    const mig::ReceiveContext whenWhole = p->context(context);
    const mig::DataIn whole = p->whole(data);
    SampleBuffer octets = p->takeOctets();
    partialOctets_ -= octets.size();
    --partialCount_;
    w->partials.erase(sn);
    ++fragments_.reassembled;
    accept(*w, whenWhole, whole, &octets);
}

void WireReader::askForFragments(mig::MessageBuilder &m, Writer &w, int64_t sn, uint32_t last) {
    mig::FragmentNumberSet missing;
    auto it = w.partials.find(sn);
    if (it != w.partials.end()) {
        missing = it->second.missingUpTo(last);
    } else {
        for (uint32_t k = 0; k < std::min(last, mig::FragmentNumberSet::kMaxBits); ++k) missing.set(k);
    }
    if (missing.numBits == 0) return;
    if (m.nackFrag(entityId_, w.endpoint.guid.objectId, sn, missing, nackFragCounts_.next())) {
        ++fragments_.sentNackFrags;
        fragments_.sentNackFragBytes += 32 + 4 * missing.words();
    }
}

void WireReader::onHeartbeatFrag(const mig::ReceiveContext &context, const mig::HeartbeatFragIn &heartbeat) {
    std::lock_guard<std::mutex> lock(mutex_);
    Writer *w = writerOf(mig::guidOf(context.source, heartbeat.writerId));
    if (w == nullptr || !w->reliable || !w->reachable) return;
    if (!w->heartbeatFragCounts.take(heartbeat.count, steadyNanoseconds())) return;
    const int64_t sn = heartbeat.sequenceNumber;
    if (sn < w->next || w->early.count(sn) != 0) return;
    mig::MessageBuilder m = session_->newMessage();
    m.infoDst(mig::prefixOf(w->endpoint.guid));
    askForFragments(m, *w, sn, heartbeat.lastFragment);
    session_->send(w->locator, m);
}

void WireReader::onGap(const mig::ReceiveContext &context, const mig::GapIn &gap) {
    std::lock_guard<std::mutex> lock(mutex_);
    Writer *w = writerOf(mig::guidOf(context.source, gap.writerId));
    if (w == nullptr || !w->reliable) return;
    // gapStart up to the list's base, and each number the list names (the
    // parser saw to it that start <= base and that base + numBits stays in
    // range).
    const int64_t runEnd = gap.start + std::min(gap.list.base - gap.start, int64_t(kEarlyMax) * 16);
    for (int64_t sn = std::max(gap.start, w->next); sn < runEnd; ++sn) {
        if (sn == w->next) {
            ++w->next;
        } else if (w->early.size() < kEarlyMax) {
            w->early[sn].irrelevant = true;
        }
    }
    for (uint32_t i = 0; i < gap.list.numBits; ++i) {
        const int64_t sn = gap.list.base + int64_t(i);
        if (!gap.list.test(i) || sn < w->next) continue;
        if (sn == w->next) {
            ++w->next;
        } else if (w->early.size() < kEarlyMax) {
            w->early[sn].irrelevant = true;
        }
    }
    deliverInOrder(*w);
}

void WireReader::onHeartbeat(const mig::ReceiveContext &context, const mig::HeartbeatIn &heartbeat) {
    std::lock_guard<std::mutex> lock(mutex_);
    Writer *w = writerOf(mig::guidOf(context.source, heartbeat.writerId));
    if (w == nullptr) return;
    if (sink_.renew != nullptr) {
        sink_.renew(sink_.context, w->endpoint.guid,
                    heartbeat.liveliness ? WriterSign::kLivelinessHeartbeat : WriterSign::kHeartbeat);
    }
    if (!w->reliable) return;
    if (!w->heartbeatCounts.take(heartbeat.count, steadyNanoseconds())) return;
    // A writer resumed after what it sent before, whose numbers are now
    // behind them, started anew: everything it has is new here.
    if (w->resumed) {
        w->resumed = false;
        if (heartbeat.last + 1 < w->next) restart(*w);
    }
    // What the writer no longer has is never coming.
    if (w->historyLast < 0) w->historyLast = heartbeat.last;
    skipTo(*w, heartbeat.first);
    noteHistory(*w);
    const bool missing = w->next <= heartbeat.last;
    if (heartbeat.final && !missing) return;
    // Answered at the end of the burst: the heartbeats that queued up
    // while this thread was away get one acknowledgment between them.
    w->ackUpTo = w->ackDue ? std::max(w->ackUpTo, heartbeat.last) : heartbeat.last;
    w->ackDue = true;
    acksDue_.store(true, std::memory_order_release);
}

void WireReader::sendDueAcknowledgments() {
    if (!acksDue_.load(std::memory_order_relaxed) || !acksDue_.exchange(false, std::memory_order_acq_rel)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &w : writers_) {
        if (!w->ackDue) continue;
        w->ackDue = false;
        acknowledge(*w, w->ackUpTo, w->next > w->ackUpTo);
    }
}

void WireReader::acknowledge(Writer &w, int64_t last, bool final) {
    if (!w.reachable) return;
    mig::SequenceNumberSet state;
    state.base = w.next;
    // A sample partly here is asked for by its fragments.
    for (int64_t sn = w.next; sn <= last && sn - w.next < int64_t(mig::SequenceNumberSet::kMaxBits); ++sn) {
        if (w.early.count(sn) == 0 && w.partials.count(sn) == 0) state.set(uint32_t(sn - w.next));
    }
    mig::MessageBuilder m = session_->newMessage();
    m.infoDst(mig::prefixOf(w.endpoint.guid));
    m.ackNack(entityId_, w.endpoint.guid.objectId, state, ackCounts_.next(), final);
    // Only samples the heartbeat announced: fragments of a later one may
    // still be on their way behind it (a burst read on after the
    // heartbeat), and asking for them would have them sent twice.
    int asked = 0;
    for (auto &[sn, partial] : w.partials) {
        if (sn > last || ++asked > kNackFragsPerAcknowledgment) break;
        askForFragments(m, w, sn, UINT32_MAX);
    }
    session_->send(w.locator, m);
}

}  // namespace zuv::rtps
