// Submessages sealed and opened in whole messages, through the
// participant's security table; the endpoint book says which local
// endpoints protect their submessages and which pair a peer's key
// belongs to.  Every length is checked against the message before use.
#include "pres/submessage_protection.h"

#include <algorithm>
#include <cstring>

#include "mig/rtps_wire.h"
#include "pres/endpoint_crypto.h"
#include "pres/participant_trust.h"
#include "qolvcore/pres_participant_trust.h"
#include "qolvcore/pres_trust_forwarder.h"
#include "qolvcore/pres_type_plugin.h"

namespace zuv::pres {

namespace {

constexpr size_t kHeaderSize = 20;
constexpr size_t kSubmessageHeaderSize = 4;
constexpr uint8_t kAckNack = 0x06;
constexpr uint8_t kHeartbeat = 0x07;
constexpr uint8_t kGap = 0x08;
constexpr uint8_t kInfoTs = 0x09;
constexpr uint8_t kNackFrag = 0x12;
constexpr uint8_t kHeartbeatFrag = 0x13;
constexpr uint8_t kData = 0x15;
constexpr uint8_t kDataFrag = 0x16;
constexpr uint8_t kSecPrefix = 0x31;
constexpr uint8_t kSecPostfix = 0x32;
// What sealing adds to a submessage at most: prefix, body framing and
// padding, postfix with a MAC for each of up to eight receivers (origin
// authentication).
constexpr size_t kSealingRoom = 24 + 8 + 3 + 24 + 8 * 20;
// The core's categories of a protected submessage.
constexpr int32_t kWriterCategory = 2;
constexpr int32_t kReaderCategory = 1;

// One submessage of a message: where it starts, its id, its body.
struct Unit {
    size_t at = 0;
    size_t whole = 0;
    uint8_t id = 0;
    const uint8_t *body = nullptr;
    size_t length = 0;
};

bool unitAt(const uint8_t *message, size_t length, size_t at, Unit *u) {
    if (length - at < kSubmessageHeaderSize) return false;
    const uint8_t *h = message + at;
    const bool little = (h[1] & 0x01) != 0;
    size_t body = little ? size_t(h[2] | h[3] << 8) : size_t(h[3] | h[2] << 8);
    if (body == 0) body = length - at - kSubmessageHeaderSize;
    if (body > length - at - kSubmessageHeaderSize) return false;
    *u = Unit{at, kSubmessageHeaderSize + body, h[0], h + kSubmessageHeaderSize, body};
    return true;
}

uint32_t entityAt(const uint8_t *at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

bool isWriterSide(uint8_t id) {
    return id == kData || id == kDataFrag || id == kHeartbeat || id == kHeartbeatFrag || id == kGap;
}
bool isReaderSide(uint8_t id) { return id == kAckNack || id == kNackFrag; }

// The reader and writer ids of an entity submessage.
bool entitiesOf(const Unit &u, uint32_t *reader, uint32_t *writer) {
    const size_t at = u.id == kData || u.id == kDataFrag ? 4 : 0;
    if (!(isWriterSide(u.id) || isReaderSide(u.id)) || u.length < at + 8) return false;
    *reader = entityAt(u.body + at);
    *writer = entityAt(u.body + at + 4);
    return true;
}

mig::GuidPrefix prefixAt(const uint8_t *message) {
    mig::GuidPrefix p;
    std::copy(message + 8, message + 20, p.begin());
    return p;
}

void append(std::vector<uint8_t> *out, const uint8_t *from, size_t n) { out->insert(out->end(), from, from + n); }

// The submessage sealed by the local endpoint into out (appended).
bool seal(const RemoteEndpointCrypto &c, bool writer, const uint8_t *submessage, size_t n, std::vector<uint8_t> *out) {
    const size_t start = out->size();
    out->resize(start + n + kSealingRoom);
    const REDABuffer in{int32_t(n), const_cast<char *>(reinterpret_cast<const char *>(submessage))};
    REDABuffer sealed{int32_t(n + kSealingRoom), reinterpret_cast<char *>(out->data() + start)};
    const int ok = writer ? c.table->transformOutgoingDataWriterSubmessage(c.participant, &sealed, &in, 0,
                                                                           c.localCrypto, nullptr, nullptr)
                          : c.table->transformOutgoingDataReaderSubmessage(c.participant, &sealed, &in, 0,
                                                                           c.localCrypto, nullptr, nullptr);
    if (ok == 0 || sealed.length < 0 || size_t(sealed.length) > n + kSealingRoom) {
        out->resize(start);
        return false;
    }
    out->resize(start + size_t(sealed.length));
    return true;
}

enum class Opening { kOpened, kUnknownKey, kRefused };

// What a protected submessage from the peer opened to (clear, of n
// octets) is admitted as: the submessage inside is of the kind and the
// pair the key belongs to.
Opening admitOpened(bool fromWriter, void *remote, const mig::GuidPrefix &source, const uint8_t *clear, size_t n) {
    // A writer's key may seal the time stamp before its DATA (as peers of
    // other makes do): taken as it is, as receiver state.
    Unit inner;
    if (fromWriter && unitAt(clear, n, 0, &inner) && inner.whole == n && inner.id == kInfoTs) return Opening::kOpened;
    // A peer's key never speaks for another of its endpoints.
    uint32_t readerId = 0;
    uint32_t writerId = 0;
    PRESGuid localGuid{};
    PRESGuid remoteGuid{};
    if (!unitAt(clear, n, 0, &inner) || inner.whole != n ||
        !(fromWriter ? isWriterSide(inner.id) : isReaderSide(inner.id)) || !entitiesOf(inner, &readerId, &writerId) ||
        !pairOfRemoteHandle(remote, &localGuid, &remoteGuid)) {
        return Opening::kRefused;
    }
    // The key is the remote endpoint's own, whichever local endpoint's
    // record of it was found: the submessage must come from that endpoint,
    // and go to a local endpoint paired with it (several may be; one whose
    // pair has not taken the tokens yet drops it, as for a key not known).
    const uint32_t remoteId = fromWriter ? writerId : readerId;
    const uint32_t localId = fromWriter ? readerId : writerId;
    if (mig::prefixOf(remoteGuid) != source || remoteGuid.objectId != remoteId) return Opening::kRefused;
    RemoteEndpointCrypto paired;
    if (localId != mig::kEntityUnknown && localGuid.objectId != localId &&
        !remoteEndpointCryptoOf(mig::guidOf(mig::prefixOf(localGuid), localId), remoteGuid, fromWriter, &paired)) {
        return Opening::kUnknownKey;
    }
    return Opening::kOpened;
}

// A protected submessage (prefix through postfix) from the peer, opened
// into out (appended) when its key belongs to one of the peer's endpoints
// paired here and the submessage inside names that pair.  A key not known
// (yet: the pair's tokens may still be on their way) opens nothing.
Opening open(const SubmessageKeys &keys, const mig::GuidPrefix &source, const uint8_t *unit, size_t n,
             std::vector<uint8_t> *out) {
    PRESParticipant *participant = keys.participant;
    const PRESTrustPluginsForwarder &t = *keys.table;
    int32_t category = 0;
    void *writerHandle = nullptr;
    void *readerHandle = nullptr;
    REDABuffer in{int32_t(n), const_cast<char *>(reinterpret_cast<const char *>(unit))};
    if (t.preprocessInterceptorSubmsg == nullptr ||
        t.preprocessInterceptorSubmsg(participant, &category, &writerHandle, &readerHandle, &in, keys.localCrypto,
                                      keys.peerCrypto, nullptr) == 0) {
        return Opening::kUnknownKey;
    }
    const bool fromWriter = category == kWriterCategory;
    if (!fromWriter && category != kReaderCategory) return Opening::kUnknownKey;
    void *local = fromWriter ? readerHandle : writerHandle;
    void *remote = fromWriter ? writerHandle : readerHandle;
    // Opened straight into out, taken back off it where refused.
    const size_t start = out->size();
    out->resize(start + n);
    REDABuffer opened{int32_t(n), reinterpret_cast<char *>(out->data() + start)};
    const int ok = fromWriter
                       ? t.transformIncomingDataWriterSubmessage(participant, &opened, &in, local, remote, nullptr)
                       : t.transformIncomingDataReaderSubmessage(participant, &opened, &in, local, remote, nullptr);
    const Opening o = ok == 0 || opened.length < 0 || size_t(opened.length) > n
                          ? Opening::kRefused
                          : admitOpened(fromWriter, remote, source, out->data() + start, size_t(opened.length));
    out->resize(o == Opening::kOpened ? start + size_t(opened.length) : start);
    return o;
}

}  // namespace

bool sealEndpointSubmessages(const uint8_t *message, size_t length, std::vector<uint8_t> *out, bool *changed) {
    *changed = false;
    if (length < kHeaderSize) return true;
    const mig::GuidPrefix own = prefixAt(message);
    Unit u;
    for (size_t at = kHeaderSize; at < length; at += u.whole) {
        // One that does not hold goes as it is: the receiver's parser
        // refuses it.
        if (!unitAt(message, length, at, &u)) {
            if (*changed) append(out, message + at, length - at);
            break;
        }
        uint32_t readerId = 0;
        uint32_t writerId = 0;
        RemoteEndpointCrypto c;
        const bool writer = isWriterSide(u.id);
        const bool sealed = entitiesOf(u, &readerId, &writerId) &&
                            localSubmessageCryptoOf(mig::guidOf(own, writer ? writerId : readerId), &c);
        if (sealed && !*changed) {
            // What came before goes as it was.
            out->assign(message, message + at);
            *changed = true;
        }
        if (sealed) {
            if (!seal(c, writer, message + at, u.whole, out)) return false;
        } else if (*changed) {
            append(out, message + at, u.whole);
        }
    }
    return true;
}

namespace {

// A message in pieces, read at offsets of the whole: what a header or an
// entity id straddling two pieces reads as if it were one buffer.
class Pieces {
public:
    Pieces(const iovec *pieces, size_t count) : pieces_(pieces), count_(count) {
        for (size_t i = 0; i < count; ++i) length_ += pieces[i].iov_len;
    }
    size_t length() const { return length_; }
    // n octets from at into out; false past the end.
    bool read(size_t at, uint8_t *out, size_t n) const {
        if (at > length_ || n > length_ - at) return false;
        for (size_t i = 0; i < count_ && n > 0; ++i) {
            const size_t len = pieces_[i].iov_len;
            if (at >= len) {
                at -= len;
                continue;
            }
            const size_t take = std::min(n, len - at);
            std::memcpy(out, static_cast<const uint8_t *>(pieces_[i].iov_base) + at, take);
            out += take;
            n -= take;
            at = 0;
        }
        return n == 0;
    }

private:
    const iovec *pieces_;
    size_t count_;
    size_t length_ = 0;
};

}  // namespace

bool sealsAnySubmessage(const iovec *pieces, size_t count) {
    const Pieces m(pieces, count);
    uint8_t header[kHeaderSize];
    if (!m.read(0, header, kHeaderSize)) return false;
    const mig::GuidPrefix own = prefixAt(header);
    // Each submessage's header and the first twelve octets of its body
    // (a DATA's flags and ids come first), as unitAt and entitiesOf read
    // them in a whole message.
    uint8_t unit[kSubmessageHeaderSize + 12];
    for (size_t at = kHeaderSize; at < m.length();) {
        const size_t rest = m.length() - at;
        const size_t seen = std::min(rest, sizeof unit);
        if (seen < kSubmessageHeaderSize || !m.read(at, unit, seen)) return false;  // goes as it is
        const bool little = (unit[1] & 0x01) != 0;
        size_t body = little ? size_t(unit[2] | unit[3] << 8) : size_t(unit[3] | unit[2] << 8);
        if (body == 0) body = rest - kSubmessageHeaderSize;
        if (body > rest - kSubmessageHeaderSize) return false;  // does not hold: goes as it is
        const Unit u{at, kSubmessageHeaderSize + body, unit[0], unit + kSubmessageHeaderSize,
                     std::min(body, seen - kSubmessageHeaderSize)};
        uint32_t readerId = 0;
        uint32_t writerId = 0;
        RemoteEndpointCrypto c;
        if (entitiesOf(u, &readerId, &writerId) &&
            localSubmessageCryptoOf(mig::guidOf(own, isWriterSide(u.id) ? writerId : readerId), &c)) {
            return true;
        }
        at += u.whole;
    }
    return false;
}

void openEndpointSubmessages(const SubmessageKeys &keys, const uint8_t *message, size_t length,
                             std::vector<uint8_t> *out, bool *changed, SubmessageTally *tally) {
    *changed = false;
    if (length < kHeaderSize) return;
    const mig::GuidPrefix source = prefixAt(message);
    // Nothing is copied until a submessage is opened or dropped: what came
    // before it goes to out then, and everything kept after it.
    const auto change = [&](size_t at) {
        if (!*changed) out->assign(message, message + at);
        *changed = true;
    };
    Unit u;
    for (size_t at = kHeaderSize; at < length; at += u.whole) {
        if (!unitAt(message, length, at, &u)) {
            if (*changed) append(out, message + at, length - at);  // the parser counts what does not hold
            break;
        }
        if (u.id == kSecPrefix && u.length >= 8 && entityAt(u.body + 4) != 0) {
            // A protected submessage under an endpoint key: prefix through
            // postfix, opened in place, or dropped.
            Unit last = u;
            size_t end = at + u.whole;
            while (last.id != kSecPostfix && end < length && unitAt(message, length, end, &last)) end += last.whole;
            change(at);
            const Opening o = last.id != kSecPostfix ? Opening::kRefused
                              : keys.peerCrypto == nullptr || keys.table == nullptr
                                  ? Opening::kUnknownKey
                                  : open(keys, source, message + at, end - at, out);
            if (o == Opening::kOpened) ++tally->opened;
            if (o == Opening::kRefused) ++tally->refused;
            u.whole = end - at;
            continue;
        }
        uint32_t readerId = 0;
        uint32_t writerId = 0;
        if (entitiesOf(u, &readerId, &writerId) &&
            pairedWithProtectedSubmessages(mig::guidOf(source, isWriterSide(u.id) ? writerId : readerId))) {
            // Clear, where the pair protects its submessages.
            change(at);
            ++tally->refused;
            continue;
        }
        if (*changed) append(out, message + at, u.whole);
    }
}

}  // namespace zuv::pres
