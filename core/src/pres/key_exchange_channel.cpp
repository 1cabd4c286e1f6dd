// The volatile-secure exchange with one peer: a small reliable writer and
// reader pair.  Plain submessages are built by the message builder and
// read back by the message parser (behind a header naming the peer), so
// they are exactly what the rest of the wire carries; only their sealing
// differs.
#include "pres/key_exchange_channel.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "mig/message_builder.h"
#include "mig/message_parser.h"

namespace zuv::pres {

namespace {

constexpr size_t kDatagramMax = 65507;
// Sealed octets sent together before a datagram is closed: several
// token messages share one, and none comes near the largest.
constexpr size_t kBatchOctets = 16384;
// Messages the reader keeps ahead of the next one it delivers.
constexpr size_t kAheadMax = 256;

// The submessages of a builder's message, without its header.
std::vector<uint8_t> submessagesOf(const mig::MessageBuilder &m) {
    std::vector<uint8_t> octets = m.flatten();
    octets.erase(octets.begin(), octets.begin() + long(mig::kHeaderSize));
    return octets;
}

}  // namespace

// What one opened submessage said, as the parser hands it over.
struct KeyExchangeChannel::Incoming final : mig::MessageHandler {
    enum class Kind { kNone, kData, kHeartbeat, kAckNack } kind = Kind::kNone;
    int64_t sn = 0;
    std::vector<uint8_t> payload;
    int64_t first = 0;
    int64_t last = 0;
    mig::SequenceNumberSet state;

    void onData(const mig::ReceiveContext &, const mig::DataIn &d) override {
        if (d.writerId != mig::kEntityVolatileSecureWriter ||
            (d.readerId != mig::kEntityVolatileSecureReader && d.readerId != mig::kEntityUnknown) ||
            d.payload == nullptr || d.keyOnly) {
            return;
        }
        kind = Kind::kData;
        sn = d.sequenceNumber;
        payload.assign(d.payload, d.payload + d.payloadSize);
    }
    void onHeartbeat(const mig::ReceiveContext &, const mig::HeartbeatIn &h) override {
        if (h.writerId != mig::kEntityVolatileSecureWriter) return;
        kind = Kind::kHeartbeat;
        first = h.first;
        last = h.last;
    }
    void onAckNack(const mig::ReceiveContext &, const mig::AckNackIn &a) override {
        if (a.writerId != mig::kEntityVolatileSecureWriter || a.readerId != mig::kEntityVolatileSecureReader) return;
        kind = Kind::kAckNack;
        state = a.state;
    }
    void onGap(const mig::ReceiveContext &, const mig::GapIn &) override {}
};

KeyExchangeChannel::KeyExchangeChannel(const mig::GuidPrefix &self, const mig::GuidPrefix &peer, KeyExchangeIo io)
    : self_(self), peer_(peer), io_(std::move(io)) {}

bool KeyExchangeChannel::sealInto(bool writer, const std::vector<uint8_t> &plain, std::vector<uint8_t> *out) {
    std::vector<uint8_t> sealed;
    if (plain.empty() || !io_.seal(writer, plain, &sealed)) return false;
    out->insert(out->end(), sealed.begin(), sealed.end());
    return true;
}

void KeyExchangeChannel::post(std::vector<uint8_t> message) {
    const int64_t sn = ++lastSn_;
    kept_.emplace(sn, std::move(message));
    sendData({sn});
}

void KeyExchangeChannel::resend() {
    if (kept_.empty()) return;
    std::vector<int64_t> all;
    for (const auto &[sn, message] : kept_) all.push_back(sn);
    sendData(all);
}

// The samples named that are still kept, each a DATA, then a HEARTBEAT of
// what is kept; in datagrams of a few samples each.
void KeyExchangeChannel::sendData(const std::vector<int64_t> &sequenceNumbers) {
    std::vector<uint8_t> batch;
    for (int64_t sn : sequenceNumbers) {
        auto it = kept_.find(sn);
        if (it == kept_.end()) continue;
        mig::DataOut d;
        d.readerId = mig::kEntityVolatileSecureReader;
        d.writerId = mig::kEntityVolatileSecureWriter;
        d.sequenceNumber = sn;
        d.payload = it->second.data();
        d.payloadSize = uint32_t(it->second.size());
        mig::MessageBuilder m(self_, kDatagramMax);
        if (!m.data(d)) continue;  // larger than a datagram: never sent
        if (!sealInto(true, submessagesOf(m), &batch)) continue;
        if (batch.size() >= kBatchOctets) {
            io_.send(batch);
            batch.clear();
        }
    }
    mig::MessageBuilder h(self_, kDatagramMax);
    const int64_t first = kept_.empty() ? lastSn_ + 1 : kept_.begin()->first;
    if (h.heartbeat(mig::kEntityVolatileSecureReader, mig::kEntityVolatileSecureWriter, first, lastSn_,
                    ++heartbeatCount_, false, false)) {
        (void)sealInto(true, submessagesOf(h), &batch);
    }
    if (!batch.empty()) io_.send(batch);
}

bool KeyExchangeChannel::receive(const uint8_t *plain, size_t length, std::vector<std::vector<uint8_t>> *delivered) {
    // Read behind a header naming the peer, as it would have come in clear.
    std::vector<uint8_t> message = {'R', 'T', 'P', 'S', mig::kProtocolMajor, mig::kProtocolMinor, 0, 0};
    message.insert(message.end(), peer_.begin(), peer_.end());
    message.insert(message.end(), plain, plain + length);
    Incoming in;
    if (mig::parseMessage(message.data(), message.size(), in, nullptr) != mig::ParseOutcome::kParsed) return false;
    switch (in.kind) {
        case Incoming::Kind::kData: takeData(in.sn, std::move(in.payload), delivered); return true;
        case Incoming::Kind::kHeartbeat: takeHeartbeat(in.first, in.last, delivered); return true;
        case Incoming::Kind::kAckNack: takeAckNack(in.state); return true;
        case Incoming::Kind::kNone: break;  // receiver state (INFO_TS) or another endpoint's
    }
    return true;
}

void KeyExchangeChannel::takeData(int64_t sn, std::vector<uint8_t> &&payload,
                                  std::vector<std::vector<uint8_t>> *delivered) {
    if (sn < expected_) return;  // had already
    if (sn > expected_) {
        if (ahead_.size() < kAheadMax) ahead_.emplace(sn, std::move(payload));
        return;
    }
    delivered->push_back(std::move(payload));
    ++expected_;
    deliverAhead(delivered);
}

void KeyExchangeChannel::deliverAhead(std::vector<std::vector<uint8_t>> *delivered) {
    for (auto it = ahead_.begin(); it != ahead_.end() && it->first <= expected_;) {
        if (it->first == expected_) {
            delivered->push_back(std::move(it->second));
            ++expected_;
        }
        it = ahead_.erase(it);
    }
}

// What the writer no longer has is not waited for (it is volatile): what
// came ahead of it and now follows on is delivered.  The answer names
// what is missing of what the writer has.
void KeyExchangeChannel::takeHeartbeat(int64_t first, int64_t last, std::vector<std::vector<uint8_t>> *delivered) {
    if (first > expected_) {
        expected_ = first;
        ahead_.erase(ahead_.begin(), ahead_.lower_bound(first));
        deliverAhead(delivered);
    }
    acknowledge(last);
}

void KeyExchangeChannel::acknowledge(int64_t last) {
    mig::SequenceNumberSet state;
    state.base = expected_;
    for (int64_t sn = expected_; sn <= last && sn - expected_ < int64_t(mig::SequenceNumberSet::kMaxBits); ++sn) {
        if (ahead_.count(sn) == 0) state.set(uint32_t(sn - expected_));
    }
    mig::MessageBuilder m(self_, kDatagramMax);
    if (!m.ackNack(mig::kEntityVolatileSecureReader, mig::kEntityVolatileSecureWriter, state, ++ackNackCount_,
                   state.numBits == 0)) {
        return;
    }
    std::vector<uint8_t> sealed;
    if (sealInto(false, submessagesOf(m), &sealed)) io_.send(sealed);
}

void KeyExchangeChannel::takeAckNack(const mig::SequenceNumberSet &state) {
    for (auto it = kept_.begin(); it != kept_.end() && it->first < state.base;) {
        it = kept_.erase(it);
        ++acknowledged_;
    }
    std::vector<int64_t> asked;
    for (uint32_t i = 0; i < state.numBits; ++i) {
        if (state.test(i)) asked.push_back(state.base + int64_t(i));
    }
    if (!asked.empty()) sendData(asked);
}

}  // namespace zuv::pres
