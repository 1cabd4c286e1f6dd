// Building RTPS messages as gather lists.
#include "mig/message_builder.h"

#include <algorithm>
#include <cstring>

#include "mig/content_filter_info.h"
#include "mig/parameter_list.h"

namespace zuv::mig {

namespace {

// Composes one RTPS message as a list of segments, each a range of buffer_ or a piece of a
// caller's payload. An append works out its full length first and returns false before writing if
// it does not fit. It then writes its octets to buffer_ and calls own(), which makes them a
// segment and counts them in size_. data and dataFrag also add segments that point into the
// payload. gather or flatten reads the list in order, and clear readies the builder for another
// message from the same source.
size_t setBytes(const SequenceNumberSet &set) { return 12 + 4 * size_t(set.words()); }

// Octets that bring a payload to a multiple of 4: for 10 it is (4 - 6 % 4) % 4 = 2. The outer
// remainder turns 4 into 0 when the payload is already aligned.
uint32_t paddingOf(uint32_t payloadSize) { return payloadSize < 4 ? 0 : (4 - (payloadSize - 4) % 4) % 4; }

// Stores into a submessage's fixed part, composed on the stack and
// appended whole: one append instead of one for each octet.
void store16(uint8_t *at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void store32(uint8_t *at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// Entity ids go on the wire as their four octets in order.
void storeEntity(uint8_t *at, uint32_t id) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(id >> (24 - 8 * i));
}

void storeSequenceNumber(uint8_t *at, int64_t sn) {
    // High half first, then low half, each little-endian: 0x100000002 goes as 01 00 00 00 02 00 00
    // 00.
    store32(at, uint32_t(int32_t(sn >> 32)));
    store32(at + 4, uint32_t(sn));
}

void storeSubmessageHeader(uint8_t *at, uint8_t id, uint8_t flags, size_t bodyLength) {
    at[0] = id;
    // The endianness flag is set on every submessage because the store and put helpers write the
    // low octet first.
    at[1] = uint8_t(flags | kFlagEndianness);
    // 0: the submessage runs to the end of the message.
    store16(at + 2, bodyLength > 0xffff ? 0 : uint16_t(bodyLength));
}

}  // namespace

MessageBuilder::MessageBuilder(const GuidPrefix &source, size_t maxSize) : limit_(maxSize), maxSize_(maxSize) {
    buffer_.reserve(256);
    const uint8_t header[8] = {'R', 'T', 'P', 'S', kProtocolMajor, kProtocolMinor, kVendorId[0], kVendorId[1]};
    buffer_.insert(buffer_.end(), header, header + 8);
    buffer_.insert(buffer_.end(), source.begin(), source.end());
    // The header octets are in place by now; clear() makes them the first segment and sets the
    // sizes.
    clear();
}

void MessageBuilder::clear() {
    // Keeps the header octets, which are written only once, in the constructor.
    buffer_.resize(kHeaderSize);
    segments_.clear();
    // The list must never be empty, as own() looks at its last element.
    segments_.push_back(Segment{nullptr, 0, kHeaderSize});
    size_ = kHeaderSize;
    submessages_ = 0;
    // Reopens a builder that a submessage running to the end had closed.
    maxSize_ = limit_;
}

void MessageBuilder::setMaxSize(size_t maxSize) {
    // Never below what is already written, or room() would wrap around.
    limit_ = std::max(maxSize, size_);
    maxSize_ = limit_;
}

// Must follow each run of writes to buffer_, since the put helpers do not touch size_. Segments
// hold offsets and not pointers, as buffer_ may move when it grows.
void MessageBuilder::own(size_t from) {
    const size_t length = buffer_.size() - from;
    if (length == 0) return;
    Segment &last = segments_.back();
    // Adjacent own octets extend the last segment, so a run of small submessages takes one gather
    // buffer. After the 20-octet header, a 12-octet INFO_TS makes that segment 32 long.
    if (last.external == nullptr && last.offset + last.length == from) {
        last.length += length;
    } else {
        segments_.push_back(Segment{nullptr, from, length});
    }
    size_ += length;
}

// The body length is written ahead of the body, so it must equal the octets the caller then
// appends, external ones included.
void MessageBuilder::begin(uint8_t id, uint8_t flags, size_t bodyLength) {
    buffer_.push_back(id);
    buffer_.push_back(uint8_t(flags | kFlagEndianness));
    // 0: the submessage runs to the end of the message.
    put16(bodyLength > 0xffff ? 0 : uint16_t(bodyLength));
    ++submessages_;
}

void MessageBuilder::put16(uint16_t v) {
    buffer_.push_back(uint8_t(v));
    buffer_.push_back(uint8_t(v >> 8));
}

void MessageBuilder::put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) buffer_.push_back(uint8_t(v >> (8 * i)));
}

void MessageBuilder::putSequenceNumber(int64_t sn) {
    put32(uint32_t(int32_t(sn >> 32)));
    put32(uint32_t(sn));
}

void MessageBuilder::putSet(const SequenceNumberSet &set) {
    putSequenceNumber(set.base);
    put32(set.numBits);
    for (uint32_t w = 0; w < set.words(); ++w) put32(set.bits[w]);
}

// Must agree octet for octet with what putInlineQos writes, since the body length is built from
// it. Each parameter has a 4-octet header: a key hash and a status give 20 + 8 + 4 for the
// sentinel = 32. With nothing to say it is 0, and no sentinel goes out either.
size_t MessageBuilder::InlineQos::bytes() const {
    if (!hasKeyHash && statusInfo == 0 && filterInfoSize == 0 && extraSize == 0) return 0;
    return (hasKeyHash ? 20 : 0) + (statusInfo != 0 ? 8 : 0) + (filterInfoSize != 0 ? 4 + filterInfoSize : 0) +
           extraSize + 4;
}

void MessageBuilder::putInlineQos(const InlineQos &q) {
    if (q.hasKeyHash) {
        put16(kPidKeyHash);
        put16(16);
        buffer_.insert(buffer_.end(), q.keyHash, q.keyHash + 16);
    }
    if (q.statusInfo != 0) {
        put16(kPidStatusInfo);
        put16(4);
        // Only the low octet of statusInfo is sent.
        const uint8_t status[4] = {0, 0, 0, uint8_t(q.statusInfo)};  // always big-endian
        buffer_.insert(buffer_.end(), status, status + 4);
    }
    if (q.filterInfoSize != 0) {
        put16(kPidContentFilterInfo);
        put16(q.filterInfoSize);
        buffer_.insert(buffer_.end(), q.filterInfo, q.filterInfo + q.filterInfoSize);
    }
    if (q.extraSize != 0) buffer_.insert(buffer_.end(), q.extra, q.extra + q.extraSize);
    if (q.bytes() != 0) {
        put16(kPidSentinel);
        put16(0);
    }
}

uint32_t fragmentedSampleSize(uint32_t payloadSize) { return payloadSize + paddingOf(payloadSize); }

uint32_t fragmentCountOf(uint32_t payloadSize, uint32_t fragmentSize) {
    const uint32_t size = fragmentedSampleSize(payloadSize);
    // Rounds up over the padded size: a payload of 10 becomes 12, which makes (12 + 7) / 8 = 2
    // fragments of 8. A fragment size of 0 gives 0 and avoids the division.
    return fragmentSize == 0 ? 0 : (size + fragmentSize - 1) / fragmentSize;
}

// Entity ids go on the wire as their four octets in order.
static void putEntity(std::vector<uint8_t> &b, uint32_t id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id >> (24 - 8 * i)));
}

bool MessageBuilder::infoDst(const GuidPrefix &destination) {
    // 4 octets of submessage header and 12 of prefix.
    if (size_ + 16 > maxSize_) return false;
    const size_t from = buffer_.size();
    begin(kInfoDst, 0, 12);
    buffer_.insert(buffer_.end(), destination.begin(), destination.end());
    own(from);
    return true;
}

bool MessageBuilder::infoTs(const ZUVNtpTime &time) {
    if (size_ + 12 > maxSize_) return false;
    const size_t from = buffer_.size();
    const WireTime t = wireTimeOf(time);
    uint8_t submessage[12];
    storeSubmessageHeader(submessage, kInfoTs, 0, 8);
    store32(submessage + 4, uint32_t(t.seconds));
    store32(submessage + 8, t.fraction);
    buffer_.insert(buffer_.end(), submessage, submessage + sizeof submessage);
    ++submessages_;
    own(from);
    return true;
}

bool MessageBuilder::data(const DataOut &d) {
    // A payload too short for its encapsulation header counts as none: the DATA still goes, with
    // neither the data nor the key flag.
    const bool payload = d.payload != nullptr && d.payloadSize >= 4;
    const size_t rest = payload ? d.payloadSize - 4 : 0;  // after the encapsulation header
    const size_t pad = (4 - rest % 4) % 4;
    // Inline QoS: the key hash and the status, then the sentinel.
    const uint16_t filterInfoSize = d.filterInfo != nullptr && d.filterInfoSize % 4 == 0 ? d.filterInfoSize : 0;
    // As with the filter info above, parameters of a size that is no multiple of 4 are left out
    // and the DATA goes without them, which keeps what follows aligned.
    const uint16_t extraSize = d.extraQos != nullptr && d.extraQosSize % 4 == 0 ? d.extraQosSize : 0;
    const InlineQos inlineQos{d.hasKeyHash,   d.keyHash,  d.statusInfo, d.filterInfo,
                              filterInfoSize, d.extraQos, extraSize};
    const size_t qosSize = inlineQos.bytes();
    const bool qos = qosSize != 0;
    // 20 is the fixed part after the submessage header. With a key hash and a payload of 10 the
    // body is 20 + 24 + 4 + 6 + 2 = 56.
    const size_t body = 20 + qosSize + (payload ? 4 + rest + pad : 0);
    if (size_ + 4 + body > maxSize_) return false;
    // Own octets, the payload, own padding: three more buffers at most.
    if (segments_.size() + 3 > kMaxBuffers) return false;

    uint8_t flags = qos ? kFlagInlineQos : 0;
    if (payload) flags |= d.keyOnly ? kFlagKey : kFlagData;
    const size_t from = buffer_.size();
    uint8_t fixed[24];
    storeSubmessageHeader(fixed, kData, flags, body);
    store16(fixed + 4, 0);   // extra flags
    // Counted from the end of this field: two entity ids and the sequence number.
    store16(fixed + 6, 16);  // octets to the inline QoS
    storeEntity(fixed + 8, d.readerId);
    storeEntity(fixed + 12, d.writerId);
    storeSequenceNumber(fixed + 16, d.sequenceNumber);
    buffer_.insert(buffer_.end(), fixed, fixed + sizeof fixed);
    ++submessages_;
    putInlineQos(inlineQos);
    if (payload) {
        // The encapsulation options tell the padding at the end.
        const uint8_t encapsulation[4] = {d.payload[0], d.payload[1], d.encodedPayload ? d.payload[2] : uint8_t(0),
                                          d.encodedPayload ? d.payload[3] : uint8_t(pad)};
        // Sent from a copy because the options may change, and the caller's payload must not be
        // written to.
        buffer_.insert(buffer_.end(), encapsulation, encapsulation + 4);
    }
    own(from);
    if (rest > 0) {
        // Skips the four octets already sent from the copy.
        segments_.push_back(Segment{d.payload + 4, 0, rest});
        size_ += rest;
    }
    if (pad > 0) {
        // Padding occurs only when rest is not 0, so it follows an external segment and own()
        // opens a new one. The next submessage then joins that segment.
        const size_t padFrom = buffer_.size();
        buffer_.insert(buffer_.end(), pad, 0);
        own(padFrom);
    }
    // With maxSize_ down at size_, each later append fails its size check. limit_ keeps the real
    // limit for clear().
    if (body > 0xffff) maxSize_ = size_;  // it runs to the end
    return true;
}

bool MessageBuilder::locatorPing(bool answer, uint32_t nonce, const PRESLocator &locator) {
    constexpr size_t kBody = 4 + 4 + 4 + sizeof locator.address;
    if (size_ + 4 + kBody > maxSize_) return false;
    const size_t from = buffer_.size();
    begin(answer ? kLocatorPingAnswer : kLocatorPing, 0, kBody);
    put32(nonce);
    put32(uint32_t(locator.kind));
    put32(locator.port);
    buffer_.insert(buffer_.end(), locator.address, locator.address + sizeof locator.address);
    own(from);
    return true;
}

bool MessageBuilder::heartbeat(uint32_t readerId, uint32_t writerId, int64_t first, int64_t last, int32_t count,
                               bool final, bool liveliness) {
    // 4 octets of header, then 28 of body: two entity ids, two sequence numbers and the count.
    if (size_ + 32 > maxSize_) return false;
    const size_t from = buffer_.size();
    begin(kHeartbeat, uint8_t((final ? kFlagFinal : 0) | (liveliness ? kFlagLiveliness : 0)), 28);
    putEntity(buffer_, readerId);
    putEntity(buffer_, writerId);
    putSequenceNumber(first);
    putSequenceNumber(last);
    put32(uint32_t(count));
    own(from);
    return true;
}

bool MessageBuilder::ackNack(uint32_t readerId, uint32_t writerId, const SequenceNumberSet &state, int32_t count,
                             bool final) {
    // Entity ids, set and count: a set of two bitmap words gives 8 + 20 + 4 = 32.
    const size_t body = 8 + setBytes(state) + 4;
    if (size_ + 4 + body > maxSize_) return false;
    const size_t from = buffer_.size();
    begin(kAckNack, final ? kFlagFinal : 0, body);
    putEntity(buffer_, readerId);
    putEntity(buffer_, writerId);
    putSet(state);
    put32(uint32_t(count));
    own(from);
    return true;
}

bool MessageBuilder::gap(uint32_t readerId, uint32_t writerId, int64_t start, const SequenceNumberSet &list) {
    const size_t body = 8 + 8 + setBytes(list);
    if (size_ + 4 + body > maxSize_) return false;
    const size_t from = buffer_.size();
    begin(kGap, 0, body);
    putEntity(buffer_, readerId);
    putEntity(buffer_, writerId);
    putSequenceNumber(start);
    putSet(list);
    own(from);
    return true;
}

bool MessageBuilder::dataFrag(const DataFragOut &d) {
    // Fragments are numbered from 1; a start of 0 would wrap in the subtraction below.
    if (d.payload == nullptr || d.payloadSize < 4 || d.fragmentSize == 0 || d.fragmentStart == 0) return false;
    const uint32_t pad = paddingOf(d.payloadSize);
    const uint64_t sampleSize = uint64_t(d.payloadSize) + pad;
    // Offsets are into the padded sample, in 64 bits so that the products cannot overflow. For a
    // payload of 10 in fragments of 8, the sample is 12 and fragment 2 covers 8 to 12.
    const uint64_t from = uint64_t(d.fragmentStart - 1) * d.fragmentSize;
    const uint64_t to = std::min(from + uint64_t(d.fragmentCount) * d.fragmentSize, sampleSize);
    // The wire has 16 bits each for the fragment size and count. A false from here is about the
    // request and not about room, so the same call fails on an emptied builder too.
    if (d.fragmentCount == 0 || from >= sampleSize || d.fragmentSize > 0xffff || d.fragmentCount > 0xffff) return false;
    // The inline QoS rides with the first fragment only.
    const bool first = d.fragmentStart == 1;
    const uint16_t extraSize = d.extraQos != nullptr && d.extraQosSize % 4 == 0 ? d.extraQosSize : 0;
    const InlineQos inlineQos{d.hasKeyHash, d.keyHash, d.statusInfo, nullptr, 0, d.extraQos, extraSize};
    const size_t qosSize = first ? inlineQos.bytes() : 0;
    const size_t octets = size_t(to - from);
    // Aligns the submessage, not the sample: these octets are counted in the body but not in
    // sampleSize.
    const size_t tail = (4 - octets % 4) % 4;
    const size_t body = 32 + qosSize + octets + tail;
    if (size_ + 4 + body > maxSize_ || segments_.size() + 4 > kMaxBuffers) return false;

    uint8_t flags = qosSize > 0 ? kFlagInlineQos : 0;
    if (d.keyOnly) flags |= kFlagFragmentKey;
    const size_t start = buffer_.size();
    begin(kDataFrag, flags, body);
    put16(0);   // extra flags
    // Two entity ids 8, sequence number 8, first fragment 4, count 2, fragment size 2, sample size
    // 4.
    put16(28);  // octets to the inline QoS
    putEntity(buffer_, d.readerId);
    putEntity(buffer_, d.writerId);
    putSequenceNumber(d.sequenceNumber);
    put32(d.fragmentStart);
    put16(uint16_t(d.fragmentCount));
    put16(uint16_t(d.fragmentSize));
    put32(uint32_t(sampleSize));
    if (first) putInlineQos(inlineQos);
    // The encapsulation header with the padding in its options.
    const uint8_t header[4] = {d.payload[0], d.payload[1], d.encodedPayload ? d.payload[2] : uint8_t(0),
                               d.encodedPayload ? d.payload[3] : uint8_t(pad)};
    // Copies only the header octets this range covers; a range starting at 4 or later copies none.
    for (uint64_t at = from; at < std::min<uint64_t>(to, 4); ++at) buffer_.push_back(header[at]);
    own(start);
    // The external piece is the part of the range past the header and before the padding. For
    // fragment 2 of the payload of 10 it is octets 8 and 9.
    const uint64_t externalFrom = std::max<uint64_t>(from, 4);
    const uint64_t externalTo = std::min<uint64_t>(to, d.payloadSize);
    if (externalTo > externalFrom) {
        segments_.push_back(Segment{d.payload + externalFrom, 0, size_t(externalTo - externalFrom)});
        size_ += size_t(externalTo - externalFrom);
    }
    // The sample's padding within this range, then the tail. In the same example it is 12 - 10 = 2
    // with no tail. The max keeps a range that starts inside the padding from counting octets
    // before it.
    const size_t zeros = size_t(to > d.payloadSize ? to - std::max<uint64_t>(from, d.payloadSize) : 0) + tail;
    if (zeros > 0) {
        const size_t padFrom = buffer_.size();
        buffer_.insert(buffer_.end(), zeros, 0);
        own(padFrom);
    }
    if (body > 0xffff) maxSize_ = size_;  // it runs to the end
    return true;
}

bool MessageBuilder::heartbeatFrag(uint32_t readerId, uint32_t writerId, int64_t sn, uint32_t lastFragment,
                                   int32_t count) {
    if (size_ + 28 > maxSize_) return false;
    const size_t from = buffer_.size();
    begin(kHeartbeatFrag, 0, 24);
    putEntity(buffer_, readerId);
    putEntity(buffer_, writerId);
    putSequenceNumber(sn);
    put32(lastFragment);
    put32(uint32_t(count));
    own(from);
    return true;
}

bool MessageBuilder::nackFrag(uint32_t readerId, uint32_t writerId, int64_t sn, const FragmentNumberSet &missing,
                              int32_t count) {
    // Entity ids, sequence number, the set's base and bit count, its bitmap words, then the count.
    const size_t body = 8 + 8 + 8 + 4 * size_t(missing.words()) + 4;
    if (size_ + 4 + body > maxSize_) return false;
    const size_t from = buffer_.size();
    begin(kNackFrag, 0, body);
    putEntity(buffer_, readerId);
    putEntity(buffer_, writerId);
    putSequenceNumber(sn);
    put32(missing.base);
    put32(missing.numBits);
    for (uint32_t w = 0; w < missing.words(); ++w) put32(missing.bits[w]);
    put32(uint32_t(count));
    own(from);
    return true;
}

// Pointers into buffer_ are worked out only here, so the result holds until the next append or
// clear(), or the builder's end. Too small an array is left untouched.
size_t MessageBuilder::gather(iovec *out, size_t max) const {
    if (segments_.size() > max) return 0;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const Segment &s = segments_[i];
        const uint8_t *base = s.external != nullptr ? s.external : buffer_.data() + s.offset;
        // iov_base is not const, as iovec serves reading as well; the octets are not changed here.
        out[i].iov_base = const_cast<uint8_t *>(base);
        out[i].iov_len = s.length;
    }
    return segments_.size();
}

// Copies the payloads too, so the result does not depend on the callers' buffers afterwards.
std::vector<uint8_t> MessageBuilder::flatten() const {
    std::vector<uint8_t> out;
    out.reserve(size_);
    for (const Segment &s : segments_) {
        const uint8_t *base = s.external != nullptr ? s.external : buffer_.data() + s.offset;
        out.insert(out.end(), base, base + s.length);
    }
    return out;
}

}  // namespace zuv::mig
