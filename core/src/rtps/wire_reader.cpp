// A local reader's side of the wire: ordering, gaps, acknowledgments.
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

bool sameGuid(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId && a.objectId == b.objectId;
}

}  // namespace

WireReader::WireReader(std::shared_ptr<Session> session, uint32_t entityId, bool reliable, const SampleSink &sink)
    : session_(std::move(session)), entityId_(entityId), reliable_(reliable), sink_(sink) {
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (writerOf(endpoint.guid) != nullptr) return;
        auto w = std::make_unique<Writer>();
        w->endpoint = endpoint;
        w->reliable = reliable_ && endpoint.reliable;
        w->reachable = session_->pickLocator(endpoint.locators, &w->locator);
        Writer &added = *w;
        writers_.push_back(std::move(w));
        // Tells the writer at once that this reader is there.
        if (added.reliable) acknowledge(added, 0, false);
    }
    session_->route(endpoint.guid, this);
}

void WireReader::removeWriter(const PRESGuid &guid) {
    session_->unroute(guid, this);
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(writers_, [&](const std::unique_ptr<Writer> &w) { return sameGuid(w->endpoint.guid, guid); });
}

size_t WireReader::writerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writers_.size();
}

uint64_t WireReader::heldCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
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
    return s;
}

void WireReader::deliverInOrder(Writer &w) {
    for (auto it = w.early.begin(); it != w.early.end() && it->first <= w.next;) {
        if (it->first == w.next) {
            if (!it->second.irrelevant) {
                IncomingSample s = it->second.sample;
                s.payload = it->second.payload.empty() ? nullptr : it->second.payload.data();
                sink_.deliver(sink_.context, s);
            }
            ++w.next;
        }
        w.earlyBytes -= it->second.payload.size();
        it = w.early.erase(it);
    }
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
    const int64_t sn = data.sequenceNumber;
    if (sn < w->next) return;  // had it: a duplicate or a resend no longer needed
    if (!w->reliable) {
        // Best effort: in order, never twice; what was skipped is lost.
        w->next = sn + 1;
        sink_.deliver(sink_.context, incoming(*w, context, data));
        return;
    }
    if (sn == w->next) {
        ++w->next;
        sink_.deliver(sink_.context, incoming(*w, context, data));
        deliverInOrder(*w);
        return;
    }
    if (w->early.count(sn) != 0 || w->early.size() >= kEarlyMax || w->earlyBytes + data.payloadSize > kEarlyBytesMax) {
        return;
    }
    Early &e = w->early[sn];
    e.sample = incoming(*w, context, data);
    if (data.payload != nullptr) e.payload.assign(data.payload, data.payload + data.payloadSize);
    e.sample.payload = nullptr;
    w->earlyBytes += e.payload.size();
    ++held_;
}

void WireReader::onGap(const mig::ReceiveContext &context, const mig::GapIn &gap) {
    std::lock_guard<std::mutex> lock(mutex_);
    Writer *w = writerOf(mig::guidOf(context.source, gap.writerId));
    if (w == nullptr || !w->reliable) return;
    // gapStart up to the list's base, and each number the list names.
    const int64_t runEnd = std::min(gap.list.base, gap.start + int64_t(kEarlyMax) * 16);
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
    if (w == nullptr || !w->reliable) return;
    // What the writer no longer has is never coming.
    skipTo(*w, heartbeat.first);
    const bool missing = w->next <= heartbeat.last;
    if (!heartbeat.final || missing) acknowledge(*w, heartbeat.last, !missing);
}

void WireReader::acknowledge(Writer &w, int64_t last, bool final) {
    if (!w.reachable) return;
    mig::SequenceNumberSet state;
    state.base = w.next;
    for (int64_t sn = w.next; sn <= last && sn - w.next < int64_t(mig::SequenceNumberSet::kMaxBits); ++sn) {
        auto it = w.early.find(sn);
        if (it == w.early.end()) state.set(uint32_t(sn - w.next));
    }
    mig::MessageBuilder m = session_->newMessage();
    m.infoDst(mig::prefixOf(w.endpoint.guid));
    m.ackNack(entityId_, w.endpoint.guid.objectId, state, w.ackCount++, final);
    session_->send(w.locator, m);
}

}  // namespace zuv::rtps
