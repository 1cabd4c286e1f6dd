// Parsing RTPS messages: the header, the receiver state (INFO_TS, INFO_DST,
// INFO_SRC), DATA and DATA_FRAG with their inline QoS, HEARTBEAT, ACKNACK,
// GAP, HEARTBEAT_FRAG and NACK_FRAG, and this system's locator pings; a
// protected submessage (prefix, body, postfix) goes to the handler whole,
// for it to open.  The sequence and fragment numbers of a submessage are
// checked against their ranges before any handler sees them: the
// reliability state machines add to them.
#include "mig/message_parser.h"

#include <algorithm>
#include <cstring>

#include "mig/content_filter_info.h"
#include "mig/parameter_list.h"

namespace zuv::mig {

namespace {

// A cursor over one submessage body in its byte order.
class Body {
public:
    Body(const uint8_t *data, size_t size, bool little) : data_(data), size_(size), little_(little) {}
    bool u16(uint16_t *v) {
        if (size_ - at_ < 2) return false;
        const uint8_t *p = data_ + at_;
        *v = little_ ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
        at_ += 2;
        return true;
    }
    bool u32(uint32_t *v) {
        if (size_ - at_ < 4) return false;
        const uint8_t *p = data_ + at_;
        *v = little_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                     : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        at_ += 4;
        return true;
    }
    // Entity ids are octets in order whatever the byte order.
    bool entity(uint32_t *v) {
        if (size_ - at_ < 4) return false;
        const uint8_t *p = data_ + at_;
        *v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        at_ += 4;
        return true;
    }
    bool sequenceNumber(int64_t *sn) {
        uint32_t high = 0;
        uint32_t low = 0;
        if (!u32(&high) || !u32(&low)) return false;
        *sn = int64_t(uint64_t(high) << 32 | low);
        return true;
    }
    bool set(SequenceNumberSet *s) {
        if (!sequenceNumber(&s->base) || !u32(&s->numBits)) return false;
        if (s->numBits > SequenceNumberSet::kMaxBits) return false;
        for (uint32_t w = 0; w < s->words(); ++w) {
            if (!u32(&s->bits[w])) return false;
        }
        return true;
    }
    bool fragmentSet(FragmentNumberSet *s) {
        if (!u32(&s->base) || !u32(&s->numBits)) return false;
        if (s->numBits > FragmentNumberSet::kMaxBits) return false;
        for (uint32_t w = 0; w < s->words(); ++w) {
            if (!u32(&s->bits[w])) return false;
        }
        return true;
    }
    bool skip(size_t n) {
        if (size_ - at_ < n) return false;
        at_ += n;
        return true;
    }
    const uint8_t *here() const { return data_ + at_; }
    bool octets(uint8_t *out, size_t n) {
        if (size_ - at_ < n) return false;
        std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }
    size_t remaining() const { return size_ - at_; }
    bool little() const { return little_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
    bool little_;
};

// What became of one submessage: handed on, or dropped (a malformed one
// with the rest of the datagram; one whose numbers leave their range
// alone, its length holding together).
enum class Read { kHandled, kMalformed, kOutOfRange };

Read handled(bool wellFormed) { return wellFormed ? Read::kHandled : Read::kMalformed; }

// The content-filter info only a whole DATA carries on to its reader.
void noteFilterInfo(const Parameter &p, bool little, DataIn *data) {
    data->filterInfo = p.value;
    data->filterInfoSize = p.length;
    data->filterInfoLittle = little;
}
void noteFilterInfo(const Parameter &, bool, DataFragIn *) {}

// A directed write's reader; a topic-query answer's query and original
// sample, a request's reader and the readers that must not deliver the
// sample, read only when this system's vendor wrote the message.
void noteDirected(const Parameter &p, bool little, const ReceiveContext &context, DirectedQos *directed) {
    if (p.id == kPidDirectedWrite) {
        PRESGuid reader{};
        if (!readGuid(p, &reader)) return;
        if (directed->readerCount < DirectedQos::kKeptReaders) directed->readers[directed->readerCount] = reader;
        ++directed->readerCount;
        return;
    }
    if (context.vendor[0] != kVendorId[0] || context.vendor[1] != kVendorId[1]) return;
    if (p.id == kPidExcludedReader) {
        PRESGuid reader{};
        if (!readGuid(p, &reader)) return;
        if (directed->excludedCount < DirectedQos::kKeptReaders) directed->excluded[directed->excludedCount] = reader;
        ++directed->excludedCount;
        return;
    }
    if (p.id == kPidRelatedReaderGuid) {
        if (p.length < 16) return;
        directed->hasRelatedReader = true;
        std::memcpy(directed->relatedReaderGuid, p.value, 16);
        return;
    }
    if (p.length < 24) return;
    ValueReader r(p.value + 16, 8, little);
    uint32_t high = 0;
    uint32_t low = 0;
    if (!r.u32(&high) || !r.u32(&low)) return;
    directed->answersQuery = true;
    std::memcpy(directed->queryGuid, p.value, 16);
    directed->originalSequenceNumber = int64_t(uint64_t(high) << 32 | low);
}

// The inline QoS of a DATA or DATA_FRAG: the status, the key hash, the
// content-filter info and whom the sample is for are read, the rest
// skipped; a parameter the reader must understand and does not makes it
// malformed.
template <typename In>
bool readInlineQos(Body &body, const ReceiveContext &context, In *data) {
    ParameterListReader list(body.here(), body.remaining(), body.little());
    Parameter p;
    while (list.next(&p)) {
        if (p.id == kPidDirectedWrite || p.id == kPidTopicQueryAnswer || p.id == kPidRelatedReaderGuid ||
            p.id == kPidExcludedReader) {
            noteDirected(p, body.little(), context, &data->directed);
        } else if (p.id == kPidStatusInfo && p.length >= 4) {
            data->statusInfo = p.value[3] & 0x3u;  // big-endian flags
        } else if (p.id == kPidKeyHash && p.length >= 16) {
            data->hasKeyHash = true;
            std::memcpy(data->keyHash, p.value, 16);
        } else if (p.id == kPidContentFilterInfo) {
            noteFilterInfo(p, body.little(), data);
        } else if ((p.id & kPidMustUnderstand) != 0 && (p.id & kPidVendorSpecific) == 0) {
            return false;
        }
    }
    return !list.malformed() && body.skip(list.consumed());
}

Read parseData(Body &body, uint8_t flags, const ReceiveContext &context, MessageHandler &handler) {
    DataIn d;
    uint16_t extraFlags = 0;
    uint16_t toInlineQos = 0;
    if (!body.u16(&extraFlags) || !body.u16(&toInlineQos)) return Read::kMalformed;
    if (!body.entity(&d.readerId) || !body.entity(&d.writerId) || !body.sequenceNumber(&d.sequenceNumber)) {
        return Read::kMalformed;
    }
    if (toInlineQos < 16 || toInlineQos % 4 != 0 || !body.skip(toInlineQos - 16u)) return Read::kMalformed;
    if ((flags & kFlagInlineQos) != 0 && !readInlineQos(body, context, &d)) return Read::kMalformed;
    const bool hasData = (flags & kFlagData) != 0;
    const bool hasKey = (flags & kFlagKey) != 0;
    if (hasData && hasKey) return Read::kMalformed;
    if (!isSampleNumber(d.sequenceNumber)) return Read::kOutOfRange;
    if (hasData || hasKey) {
        if (body.remaining() < 4) return Read::kMalformed;
        d.payload = body.here();
        d.payloadSize = uint32_t(body.remaining());
        d.keyOnly = hasKey;
        // The options' low bits tell the padding added at the end.
        const uint32_t pad = d.payload[3] & 0x3u;
        if (d.payloadSize - 4 >= pad) d.payloadSize -= pad;
    }
    handler.onData(context, d);
    return Read::kHandled;
}

// The octets of fragments [start, start + count) of a sample.
uint64_t fragmentOctets(uint64_t start, uint64_t count, uint64_t fragmentSize, uint64_t sampleSize) {
    const uint64_t from = (start - 1) * fragmentSize;
    return std::min((start - 1 + count) * fragmentSize, sampleSize) - from;
}

Read parseDataFrag(Body &body, uint8_t flags, const ReceiveContext &context, MessageHandler &handler) {
    DataFragIn d;
    uint16_t extraFlags = 0;
    uint16_t toInlineQos = 0;
    uint16_t count = 0;
    uint16_t size = 0;
    if (!body.u16(&extraFlags) || !body.u16(&toInlineQos) || !body.entity(&d.readerId) || !body.entity(&d.writerId) ||
        !body.sequenceNumber(&d.sequenceNumber) || !body.u32(&d.fragmentStart) || !body.u16(&count) ||
        !body.u16(&size) || !body.u32(&d.sampleSize)) {
        return Read::kMalformed;
    }
    d.fragmentCount = count;
    d.fragmentSize = size;
    if (toInlineQos < 28 || toInlineQos % 4 != 0 || !body.skip(toInlineQos - 28u)) return Read::kMalformed;
    // Every fragment named starts inside the sample; only its last may be short.
    const uint64_t start = d.fragmentStart;
    if (start == 0 || count == 0 || size == 0 || d.sampleSize < 4 ||
        (start - 1 + count - 1) * uint64_t(size) >= d.sampleSize) {
        return Read::kMalformed;
    }
    if ((flags & kFlagInlineQos) != 0 && !readInlineQos(body, context, &d)) return Read::kMalformed;
    const uint64_t octets = fragmentOctets(start, count, size, d.sampleSize);
    if (body.remaining() < octets) return Read::kMalformed;
    if (!isSampleNumber(d.sequenceNumber)) return Read::kOutOfRange;
    d.fragments = body.here();
    d.fragmentsSize = uint32_t(octets);
    d.keyOnly = (flags & kFlagFragmentKey) != 0;
    handler.onDataFrag(context, d);
    return Read::kHandled;
}

Read parseHeartbeatFrag(Body &body, const ReceiveContext &context, MessageHandler &handler) {
    HeartbeatFragIn h;
    uint32_t count = 0;
    if (!body.entity(&h.readerId) || !body.entity(&h.writerId) || !body.sequenceNumber(&h.sequenceNumber) ||
        !body.u32(&h.lastFragment) || !body.u32(&count)) {
        return Read::kMalformed;
    }
    if (!isSampleNumber(h.sequenceNumber) || h.lastFragment < 1) return Read::kOutOfRange;
    h.count = int32_t(count);
    handler.onHeartbeatFrag(context, h);
    return Read::kHandled;
}

Read parseNackFrag(Body &body, const ReceiveContext &context, MessageHandler &handler) {
    NackFragIn n;
    uint32_t count = 0;
    if (!body.entity(&n.readerId) || !body.entity(&n.writerId) || !body.sequenceNumber(&n.sequenceNumber) ||
        !body.fragmentSet(&n.missing) || !body.u32(&count)) {
        return Read::kMalformed;
    }
    if (!isSampleNumber(n.sequenceNumber) || !inRange(n.missing)) return Read::kOutOfRange;
    n.count = int32_t(count);
    handler.onNackFrag(context, n);
    return Read::kHandled;
}

// The samples [first, last] (none when last is first - 1).
Read parseHeartbeat(Body &body, uint8_t flags, const ReceiveContext &context, MessageHandler &handler) {
    HeartbeatIn h;
    uint32_t count = 0;
    if (!body.entity(&h.readerId) || !body.entity(&h.writerId) || !body.sequenceNumber(&h.first) ||
        !body.sequenceNumber(&h.last) || !body.u32(&count)) {
        return Read::kMalformed;
    }
    if (!isSequenceNumber(h.first) || h.last < h.first - 1 || h.last > kSampleNumberMax) return Read::kOutOfRange;
    h.count = int32_t(count);
    h.final = (flags & kFlagFinal) != 0;
    h.liveliness = (flags & kFlagLiveliness) != 0;
    handler.onHeartbeat(context, h);
    return Read::kHandled;
}

Read parseAckNack(Body &body, uint8_t flags, const ReceiveContext &context, MessageHandler &handler) {
    AckNackIn a;
    uint32_t count = 0;
    if (!body.entity(&a.readerId) || !body.entity(&a.writerId) || !body.set(&a.state) || !body.u32(&count)) {
        return Read::kMalformed;
    }
    if (!inRange(a.state)) return Read::kOutOfRange;
    a.count = int32_t(count);
    a.final = (flags & kFlagFinal) != 0;
    handler.onAckNack(context, a);
    return Read::kHandled;
}

// The samples from start up to the list's base, and those the list names.
Read parseGap(Body &body, const ReceiveContext &context, MessageHandler &handler) {
    GapIn g;
    if (!body.entity(&g.readerId) || !body.entity(&g.writerId) || !body.sequenceNumber(&g.start) ||
        !body.set(&g.list)) {
        return Read::kMalformed;
    }
    if (!isSequenceNumber(g.start) || g.start > g.list.base || !inRange(g.list)) return Read::kOutOfRange;
    handler.onGap(context, g);
    return Read::kHandled;
}

bool ofThisVendor(const ReceiveContext &context) {
    return context.vendor[0] == kVendorId[0] && context.vendor[1] == kVendorId[1];
}

// The ping's number, then the locator: kind, port, the 16 address octets.
bool parseLocatorPing(Body &body, bool answer, const ReceiveContext &context, MessageHandler &handler) {
    LocatorPingIn ping;
    ping.answer = answer;
    uint32_t kind = 0;
    if (!body.u32(&ping.nonce) || !body.u32(&kind) || !body.u32(&ping.locator.port) ||
        !body.octets(ping.locator.address, sizeof ping.locator.address)) {
        return false;
    }
    ping.locator.kind = int32_t(kind);
    handler.onLocatorPing(context, ping);
    return true;
}

bool parseInfoTs(Body &body, uint8_t flags, ReceiveContext *context) {
    if ((flags & kFlagInvalidate) != 0) {
        context->hasTimestamp = false;
        return true;
    }
    uint32_t seconds = 0;
    uint32_t fraction = 0;
    if (!body.u32(&seconds) || !body.u32(&fraction)) return false;
    context->hasTimestamp = true;
    context->timestamp = ZUVNtpTime{int64_t(int32_t(seconds)), fraction};
    return true;
}

bool parseInfoDst(Body &body, ReceiveContext *context) {
    if (body.remaining() < 12) return false;
    std::memcpy(context->destination.data(), body.here(), 12);
    static constexpr GuidPrefix kAnybody{};
    context->hasDestination = context->destination != kAnybody;
    return true;
}

bool parseInfoSrc(Body &body, ReceiveContext *context) {
    if (body.remaining() < 20) return false;
    const uint8_t *p = body.here();
    std::memcpy(context->version, p + 4, 2);
    std::memcpy(context->vendor, p + 6, 2);
    std::memcpy(context->source.data(), p + 8, 12);
    return true;
}

// The end of the protected submessage whose SEC_PREFIX starts at at: the
// prefix, the one submessage it protects (a SEC_BODY or the submessage in
// clear) and the SEC_POSTFIX, each within the datagram; 0 when they do
// not hold together.
size_t secureSubmessageEnd(const uint8_t *datagram, size_t length, size_t at) {
    size_t ids[3] = {};
    for (int part = 0; part < 3; ++part) {
        if (length - at < kSubmessageHeaderSize) return 0;
        const bool little = (datagram[at + 1] & kFlagEndianness) != 0;
        const size_t declared = little ? size_t(datagram[at + 2] | datagram[at + 3] << 8)
                                       : size_t(datagram[at + 2] << 8 | datagram[at + 3]);
        ids[part] = datagram[at];
        at += kSubmessageHeaderSize;
        if (declared == 0 || declared % 4 != 0 || declared > length - at) return 0;
        at += declared;
    }
    const bool framed = ids[0] == kSecPrefix && ids[2] == kSecPostfix && ids[1] != kSecPrefix && ids[1] != kSecPostfix;
    return framed ? at : 0;
}

}  // namespace

ParseOutcome parseMessage(const uint8_t *datagram, size_t length, MessageHandler &handler,
                          ParseStatistics *statistics) {
    auto count = [statistics](std::atomic<uint64_t> ParseStatistics::*counter) {
        if (statistics != nullptr) (statistics->*counter).fetch_add(1, std::memory_order_relaxed);
    };
    if (length < kHeaderSize || std::memcmp(datagram, "RTPS", 4) != 0 || datagram[4] != kProtocolMajor) {
        count(&ParseStatistics::notRtps);
        return ParseOutcome::kNotRtps;
    }
    count(&ParseStatistics::messages);
    ReceiveContext context;
    std::memcpy(context.version, datagram + 4, 2);
    std::memcpy(context.vendor, datagram + 6, 2);
    std::memcpy(context.source.data(), datagram + 8, 12);

    size_t at = kHeaderSize;
    while (at < length) {
        if (length - at < kSubmessageHeaderSize) {
            count(&ParseStatistics::malformed);
            return ParseOutcome::kMalformed;
        }
        const uint8_t id = datagram[at];
        const uint8_t flags = datagram[at + 1];
        if (id == kSecPrefix) {
            const size_t end = secureSubmessageEnd(datagram, length, at);
            if (end == 0) {
                count(&ParseStatistics::malformed);
                return ParseOutcome::kMalformed;
            }
            handler.onSecureSubmessage(context, datagram + at, end - at);
            at = end;
            continue;
        }
        const bool little = (flags & kFlagEndianness) != 0;
        const uint16_t declared = little ? uint16_t(datagram[at + 2] | datagram[at + 3] << 8)
                                         : uint16_t(datagram[at + 2] << 8 | datagram[at + 3]);
        at += kSubmessageHeaderSize;
        // 0: to the end of the message (for PAD and INFO_TS: no body).
        size_t bodyLength = declared;
        if (declared == 0 && id != kPad && id != kInfoTs) bodyLength = length - at;
        if (bodyLength > length - at || declared % 4 != 0) {
            count(&ParseStatistics::malformed);
            return ParseOutcome::kMalformed;
        }
        Body body(datagram + at, bodyLength, little);
        Read read = Read::kHandled;
        switch (id) {
            case kPad: break;
            case kData: read = parseData(body, flags, context, handler); break;
            case kHeartbeat: read = parseHeartbeat(body, flags, context, handler); break;
            case kAckNack: read = parseAckNack(body, flags, context, handler); break;
            case kGap: read = parseGap(body, context, handler); break;
            case kDataFrag: read = parseDataFrag(body, flags, context, handler); break;
            case kHeartbeatFrag: read = parseHeartbeatFrag(body, context, handler); break;
            case kNackFrag: read = parseNackFrag(body, context, handler); break;
            case kInfoTs: read = handled(parseInfoTs(body, flags, &context)); break;
            case kInfoDst: read = handled(parseInfoDst(body, &context)); break;
            case kInfoSrc: read = handled(parseInfoSrc(body, &context)); break;
            case kLocatorPing:
            case kLocatorPingAnswer:
                // Another vendor's submessage of this number means what
                // that vendor says.
                if (ofThisVendor(context)) {
                    read = handled(parseLocatorPing(body, id == kLocatorPingAnswer, context, handler));
                } else {
                    count(&ParseStatistics::unknown);
                }
                break;
            default: count(&ParseStatistics::unknown); break;
        }
        if (read == Read::kMalformed) {
            count(&ParseStatistics::malformed);
            return ParseOutcome::kMalformed;
        }
        if (read == Read::kOutOfRange) count(&ParseStatistics::outOfRange);
        at += bodyLength;
    }
    return ParseOutcome::kParsed;
}

}  // namespace zuv::mig
