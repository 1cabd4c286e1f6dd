// Cryptography's transformations.  A serialized payload becomes the crypto
// header (kind, key id, session id, IV suffix), the content's length, the
// ciphertext (ENCRYPT) or the clear data (SIGN), the 16-octet tag and an
// empty list of receiver-specific tags: always 44 octets more than the
// input, the size the core reserves.  A submessage is framed by a
// SEC_PREFIX, a SEC_BODY (ENCRYPT) or the clear submessage (SIGN), and a
// SEC_POSTFIX; a whole message keeps its RTPS header (authenticated) and
// frames what follows it by SRTPS_PREFIX and SRTPS_POSTFIX.  The framing
// is the participant library's, reached through its call-backs.  The
// participant's volatile-secure writer and reader seal for one peer at a
// time under the pair's key-exchange key (AES-256-GCM, the header not
// authenticated, as peers of other makes expect).  Every length
// read is checked before use, and whatever fails to open is refused.
#include <openssl/crypto.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "dds_c/dds_c_trust_submessages.h"
#include "participant_keys.h"
#include "qolvcore/mig_trust_submessage.h"
#include "qolvcore/pres_type_plugin.h"

namespace qolvsecurity {

namespace {

static_assert(sizeof(CryptoHeader) == kCryptoHeaderSize, "the crypto header is its 20 octets");

constexpr size_t kPayloadOverhead = kCryptoHeaderSize + 4 + kTagSize + 4;
constexpr size_t kRtpsHeaderSize = MIG_RTPS_TRUST_RTPS_HEADER_SIZE;
// Framing of one protected submessage or message body: prefix and
// postfix, and the body's header and length when encrypted.
constexpr size_t kPrefixSize = 4 + kCryptoHeaderSize;
constexpr size_t kPostfixSize = 4 + kTagSize + 4;
constexpr size_t kBodyFraming = 4 + 4;
// The largest content a SEC_BODY holds.
constexpr size_t kBodyContentMax = 0xffff - 4 - 3;
constexpr int kLittleEndian = 1;

unsigned char *octetsOf(const REDABuffer *b) { return reinterpret_cast<unsigned char *>(b->pointer); }

// An input buffer that can be read, and its octets.
bool readable(const REDABuffer *b) {
    return b != nullptr && b->length >= 0 && (b->pointer != nullptr || b->length == 0);
}

bool writable(const REDABuffer *b, size_t need) {
    return b != nullptr && b->pointer != nullptr && b->length >= 0 && size_t(b->length) >= need;
}

size_t padded(size_t n) { return (n + 3) & ~size_t(3); }

// The room a framed body of n octets takes.
size_t framedSize(unsigned char kind, size_t n) {
    return kPrefixSize + (kind == kAes256Gcm ? kBodyFraming + padded(n) : n) + kPostfixSize;
}

CryptoHeader headerOf(const MIGRtpsTrustPrefix &p) {
    CryptoHeader h;
    std::memcpy(h.kind, p.transformationKind, 4);
    std::memcpy(h.keyId, p.keyId, 4);
    std::memcpy(h.sessionId, p.sessionId, 4);
    std::memcpy(h.ivSuffix, p.ivSuffix, 8);
    return h;
}

// Seals n octets of in into the stream as prefix, body (or the clear
// octets) and postfix; aad is authenticated with them.
bool sealFramed(Sealer *sealer, unsigned char kind, std::uint8_t prefixId, std::uint8_t postfixId,
                const unsigned char *aad, size_t aadLength, const unsigned char *in, size_t n, MIGRtpsTrustStream *s) {
    if (s->remaining < framedSize(kind, n) || (kind == kAes256Gcm && n > kBodyContentMax)) return false;
    CryptoHeader h;
    unsigned char tag[kTagSize];
    // Encrypted straight to where the body's content goes.
    unsigned char *cipher = s->position + kPrefixSize + kBodyFraming;
    if (!sealer->protect(kind, aad, aadLength, in, n, &h, cipher, tag)) return false;
    if (!DDS_DomainParticipantTrustPlugins_serialize_prefix_submsg(s, prefixId, h.kind, h.keyId, h.sessionId,
                                                                   h.ivSuffix, 0, kLittleEndian)) {
        return false;
    }
    if (kind == kAes256Gcm) {
        if (!DDS_DomainParticipantTrustPlugins_serialize_body_submsg(s, cipher, std::uint32_t(n), kLittleEndian))
            return false;
    } else {
        std::memcpy(s->position, in, n);
        s->position += n;
        s->remaining -= std::uint32_t(n);
    }
    return DDS_DomainParticipantTrustPlugins_serialize_postfix_submsg(s, postfixId, tag, kLittleEndian) != 0;
}

// What a framed unit holds once parsed: its header, its content (cipher
// or clear) and tag.
struct Framed {
    CryptoHeader header;
    const unsigned char *content = nullptr;
    size_t length = 0;
    unsigned char tag[kTagSize];
};

// Parses prefix, body (or clear submessages up to the postfix) and
// postfix, which must end the stream.
bool parseFramed(MIGRtpsTrustStream *s, std::uint8_t prefixId, std::uint8_t postfixId, Framed *f) {
    MIGRtpsTrustPrefix prefix{};
    if (!DDS_DomainParticipantTrustPlugins_deserialize_prefix_submsg(s, prefixId, &prefix)) return false;
    f->header = headerOf(prefix);
    if (f->header.kind[3] == kAes256Gcm) {
        std::uint32_t length = 0;
        if (!DDS_DomainParticipantTrustPlugins_deserialize_body(s, &f->content, &length)) return false;
        f->length = length;
    } else {
        MIGRtpsTrustStream rest = *s;
        if (!DDS_DomainParticipantTrustPlugins_skip_to_submsg(&rest, postfixId) || rest.position == s->position)
            return false;
        f->content = s->position;
        f->length = size_t(rest.position - s->position);
        *s = rest;
    }
    return DDS_DomainParticipantTrustPlugins_deserialize_postfix_submsg(s, postfixId, f->tag) && s->remaining == 0;
}

// Opens a parsed unit into out (clear octets copied when signed).
bool openFramed(Opener *opener, const Framed &f, const unsigned char *aad, size_t aadLength, unsigned char *out) {
    if (!opener->open(f.header, aad, aadLength, f.content, f.length, out, f.tag)) return false;
    if (f.header.kind[3] != kAes256Gcm && f.length != 0) std::memcpy(out, f.content, f.length);
    return true;
}

MIGRtpsTrustStream streamOf(const REDABuffer *b) { return {octetsOf(b), std::uint32_t(b->length)}; }

DDS_Long transformedSampleSize(DDS_TrustInterceptorPlugin *, DDS_Long size) {
    if (size < 0 || size_t(size) > size_t(INT_MAX) - kPayloadOverhead) return -1;
    return DDS_Long(size_t(size) + kPayloadOverhead);
}

DDS_Boolean encodePayload(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long keyRevision,
                          DDS_TrustHandle writerHandle, REDAWorker *, DDS_TrustPluginException *ex) {
    LocalEndpointKeys *writer = recordOf<LocalEndpointKeys>(writerHandle);
    if (writer == nullptr || !writer->writer) return refuse(ex, "not a local writer's crypto handle");
    if (writer->payloadKind == kNoTransformation) return refuse(ex, "the writer's payload is not protected");
    if (keyRevision < 0 || !readable(in) || size_t(in->length) > size_t(INT_MAX) - kPayloadOverhead ||
        !writable(out, size_t(in->length) + kPayloadOverhead)) {
        return refuse(ex, "payload buffers unusable or too small");
    }
    const size_t n = size_t(in->length);
    unsigned char *o = octetsOf(out);
    CryptoHeader h;
    unsigned char *content = o + kCryptoHeaderSize + 4;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(writer->sealer.lock);
        ok = writer->followRevision(std::uint32_t(keyRevision)) &&
             writer->sealer.protect(writer->payloadKind, nullptr, 0, octetsOf(in), n, &h, content, content + n);
    }
    if (!ok) return refuse(ex, "cannot protect the payload");
    if (writer->payloadKind != kAes256Gcm && n != 0) std::memcpy(content, octetsOf(in), n);
    std::memcpy(o, &h, kCryptoHeaderSize);
    putWord(o + kCryptoHeaderSize, std::uint32_t(n));
    putWord(content + n + kTagSize, 0);
    out->length = DDS_Long(n + kPayloadOverhead);
    return DDS_BOOLEAN_TRUE;
}

// Whether a protected payload of length octets holds n plain octets: its
// header, length, content and tag are whole, and what follows them (the
// zero count of receiver MACs, with the padding the wire added after it,
// or short of the octets the wire's reader took for padding) is zeros.
bool trailedByZeros(const unsigned char *payload, size_t length, size_t n) {
    constexpr size_t kMostAfterTag = 4 + 3;
    const size_t tagEnd = kCryptoHeaderSize + 4 + kTagSize;
    if (n > length || length - n < tagEnd) return false;
    const size_t after = length - n - tagEnd;
    if (after > kMostAfterTag) return false;
    return std::all_of(payload + n + tagEnd, payload + length, [](unsigned char c) { return c == 0; });
}

// A local endpoint and a remote one of the other kind matched with it.
RemoteEndpointKeys *matchedRemote(DDS_TrustHandle localHandle, DDS_TrustHandle remoteHandle, bool remoteWriter) {
    const LocalEndpointKeys *local = recordOf<LocalEndpointKeys>(localHandle);
    RemoteEndpointKeys *remote = recordOf<RemoteEndpointKeys>(remoteHandle);
    if (local == nullptr || remote == nullptr || remote->writer != remoteWriter || remote->local != local) {
        return nullptr;
    }
    return remote;
}

DDS_Boolean decodePayload(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in,
                          DDS_TrustHandle readerHandle, DDS_TrustHandle writerHandle, REDAWorker *,
                          DDS_TrustPluginException *ex) {
    RemoteEndpointKeys *writer = matchedRemote(readerHandle, writerHandle, true);
    if (writer == nullptr) return refuse(ex, "not a local reader and a remote writer matched with it");
    if (!readable(in) || size_t(in->length) < kPayloadOverhead - 3) return refuse(ex, "protected payload too short");
    const unsigned char *i = octetsOf(in);
    const size_t n = wordAt(i + kCryptoHeaderSize);
    if (!trailedByZeros(i, size_t(in->length), n)) return refuse(ex, "protected payload's lengths do not hold");
    if (!writable(out, n)) return refuse(ex, "no room for the payload");
    CryptoHeader h;
    std::memcpy(&h, i, kCryptoHeaderSize);
    if (h.kind[3] < recordOf<LocalEndpointKeys>(readerHandle)->payloadKind) {
        return refuse(ex, "payload less protected than its topic asks");
    }
    const unsigned char *content = i + kCryptoHeaderSize + 4;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(writer->opener.lock);
        if (!writer->selectKeys(h.keyId)) return refuse(ex, "unknown key id");
        ok = writer->opener.open(h, nullptr, 0, content, n, octetsOf(out), content + n);
    }
    if (!ok) return refuse(ex, "protected payload refused");
    if (h.kind[3] != kAes256Gcm && n != 0) std::memcpy(octetsOf(out), content, n);
    out->length = DDS_Long(n);
    return DDS_BOOLEAN_TRUE;
}

// A submessage of the participant's volatile-secure writer or reader,
// sealed for the one peer counterpart named under the pair's key-exchange
// key.
DDS_Boolean encodeExchangeSubmessage(const LocalEndpointKeys *local, REDABuffer *out, const REDABuffer *in,
                                     DDS_TrustHandle remoteHandle, DDS_TrustPluginException *ex) {
    RemoteEndpointKeys *peer = recordOf<RemoteEndpointKeys>(remoteHandle);
    if (peer == nullptr || !peer->keyExchange || peer->local != local || peer->exchangeSealer == nullptr) {
        return refuse(ex, "not the peer counterpart of the key-exchange endpoint");
    }
    if (!readable(in) || size_t(in->length) < MIG_RTPS_TRUST_SUBMESSAGE_HEADER_SIZE || !writable(out, 0)) {
        return refuse(ex, "submessage buffers unusable");
    }
    MIGRtpsTrustStream s = streamOf(out);
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(peer->exchangeSealer->lock);
        ok = sealFramed(peer->exchangeSealer.get(), kAes256Gcm, MIG_RTPS_SEC_PREFIX, MIG_RTPS_SEC_POSTFIX, nullptr, 0,
                        octetsOf(in), size_t(in->length), &s);
    }
    if (!ok) return refuse(ex, "cannot protect the key-exchange submessage, or no room for it");
    out->length = DDS_Long(s.position - octetsOf(out));
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean encodeSubmessage(bool writer, REDABuffer *out, const REDABuffer *in, DDS_Long receiverIndex,
                             DDS_TrustHandle localHandle, void *remotes, DDS_TrustPluginException *ex) {
    LocalEndpointKeys *local = recordOf<LocalEndpointKeys>(localHandle);
    if (local == nullptr || local->writer != writer) return refuse(ex, "not a local endpoint's crypto handle");
    if (local->keyExchange) return encodeExchangeSubmessage(local, out, in, remotes, ex);
    if (local->submessageKind == kNoTransformation) return refuse(ex, "the endpoint's submessages are not protected");
    if (receiverIndex < 0 || !readable(in) || size_t(in->length) < MIG_RTPS_TRUST_SUBMESSAGE_HEADER_SIZE ||
        !writable(out, 0)) {
        return refuse(ex, "submessage buffers unusable");
    }
    MIGRtpsTrustStream s = streamOf(out);
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(local->sealer.lock);
        ok = local->followRevision(0) &&
             sealFramed(&local->sealer, local->submessageKind, MIG_RTPS_SEC_PREFIX, MIG_RTPS_SEC_POSTFIX, nullptr, 0,
                        octetsOf(in), size_t(in->length), &s);
    }
    if (!ok) return refuse(ex, "cannot protect the submessage, or no room for it");
    out->length = DDS_Long(s.position - octetsOf(out));
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean encodeWriterSubmessage(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long index,
                                   DDS_TrustHandle writer, void *readers, REDAWorker *, DDS_TrustPluginException *ex) {
    return encodeSubmessage(true, out, in, index, writer, readers, ex);
}

DDS_Boolean encodeReaderSubmessage(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long index,
                                   DDS_TrustHandle reader, void *writers, REDAWorker *, DDS_TrustPluginException *ex) {
    return encodeSubmessage(false, out, in, index, reader, writers, ex);
}

DDS_Boolean decodeSubmessage(bool remoteWriter, REDABuffer *out, const REDABuffer *in, DDS_TrustHandle localHandle,
                             DDS_TrustHandle remoteHandle, DDS_TrustPluginException *ex) {
    RemoteEndpointKeys *remote = matchedRemote(localHandle, remoteHandle, remoteWriter);
    if (remote == nullptr) return refuse(ex, "not a local endpoint and a remote endpoint matched with it");
    if (!readable(in) || !writable(out, 0)) return refuse(ex, "submessage buffers unusable");
    MIGRtpsTrustStream s = streamOf(in);
    Framed f;
    if (!parseFramed(&s, MIG_RTPS_SEC_PREFIX, MIG_RTPS_SEC_POSTFIX, &f))
        return refuse(ex, "secure submessage malformed");
    if (size_t(out->length) < f.length) return refuse(ex, "no room for the submessage");
    if (f.header.kind[3] < recordOf<LocalEndpointKeys>(localHandle)->submessageKind) {
        return refuse(ex, "submessage less protected than its topic asks");
    }
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(remote->opener.lock);
        ok = remote->selectKeys(f.header.keyId) && openFramed(&remote->opener, f, nullptr, 0, octetsOf(out));
    }
    if (!ok) return refuse(ex, "secure submessage refused");
    out->length = DDS_Long(f.length);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean decodeWriterSubmessage(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in,
                                   DDS_TrustHandle reader, DDS_TrustHandle writer, REDAWorker *,
                                   DDS_TrustPluginException *ex) {
    return decodeSubmessage(true, out, in, reader, writer, ex);
}

DDS_Boolean decodeReaderSubmessage(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in,
                                   DDS_TrustHandle writer, DDS_TrustHandle reader, REDAWorker *,
                                   DDS_TrustPluginException *ex) {
    return decodeSubmessage(false, out, in, writer, reader, ex);
}

bool isRtpsMessage(const REDABuffer *b) {
    return readable(b) && size_t(b->length) >= kRtpsHeaderSize && std::memcmp(b->pointer, "RTPS", 4) == 0;
}

DDS_Boolean encodeMessage(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long receiverIndex,
                          DDS_TrustHandle participantHandle, void *, DDS_Boolean, REDAWorker *,
                          DDS_TrustPluginException *ex) {
    LocalKeys *local = recordOf<LocalKeys>(participantHandle);
    if (local == nullptr) return refuse(ex, "not a local participant's crypto handle");
    const unsigned char kind = local->keys.transformationKind[3];
    if (kind == kNoTransformation) return refuse(ex, "the participant's messages are not protected");
    if (receiverIndex < 0 || !isRtpsMessage(in) || !writable(out, kRtpsHeaderSize)) {
        return refuse(ex, "message buffers unusable");
    }
    std::memcpy(octetsOf(out), octetsOf(in), kRtpsHeaderSize);
    MIGRtpsTrustStream s{octetsOf(out) + kRtpsHeaderSize, std::uint32_t(out->length) - std::uint32_t(kRtpsHeaderSize)};
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(local->messages.lock);
        ok = sealFramed(&local->messages, kind, MIG_RTPS_SRTPS_PREFIX, MIG_RTPS_SRTPS_POSTFIX, octetsOf(in),
                        kRtpsHeaderSize, octetsOf(in) + kRtpsHeaderSize, size_t(in->length) - kRtpsHeaderSize, &s);
    }
    if (!ok) return refuse(ex, "cannot protect the message, or no room for it");
    out->length = DDS_Long(s.position - octetsOf(out));
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean decodeMessage(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in,
                          DDS_TrustHandle localHandle, DDS_TrustHandle remoteHandle, REDAWorker *,
                          DDS_TrustPluginException *ex) {
    RemoteKeys *remote = recordOf<RemoteKeys>(remoteHandle);
    if (recordOf<LocalKeys>(localHandle) == nullptr || remote == nullptr) {
        return refuse(ex, "not participant crypto handles");
    }
    if (!isRtpsMessage(in) || !writable(out, kRtpsHeaderSize)) return refuse(ex, "message buffers unusable");
    MIGRtpsTrustStream s{octetsOf(in) + kRtpsHeaderSize, std::uint32_t(in->length) - std::uint32_t(kRtpsHeaderSize)};
    Framed f;
    if (!parseFramed(&s, MIG_RTPS_SRTPS_PREFIX, MIG_RTPS_SRTPS_POSTFIX, &f))
        return refuse(ex, "secure message malformed");
    if (size_t(out->length) - kRtpsHeaderSize < f.length) return refuse(ex, "no room for the message");
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(remote->messages.lock);
        ok = remote->hasKeys &&
             openFramed(&remote->messages, f, octetsOf(in), kRtpsHeaderSize, octetsOf(out) + kRtpsHeaderSize);
    }
    if (!ok) return refuse(ex, "secure message refused");
    std::memcpy(octetsOf(out), octetsOf(in), kRtpsHeaderSize);
    out->length = DDS_Long(kRtpsHeaderSize + f.length);
    return DDS_BOOLEAN_TRUE;
}

// A unit the writer sealed before, opened with the material given or, for
// none, the material its key id names among the writer's own, and sealed
// again under the writer's active keys.  Only when keys are revised: the
// clear octets take a buffer of their own.
DDS_Boolean retransform(REDABuffer *out, const REDABuffer *in, DDS_TrustHandle writerHandle, const KeyMaterial *given,
                        DDS_TrustPluginException *ex) {
    LocalEndpointKeys *writer = recordOf<LocalEndpointKeys>(writerHandle);
    if (writer == nullptr || !writer->writer) return refuse(ex, "not a local writer's crypto handle");
    if (!readable(in) || size_t(in->length) < kPayloadOverhead - 3) return refuse(ex, "protected payload too short");
    const unsigned char *i = octetsOf(in);
    const size_t n = wordAt(i + kCryptoHeaderSize);
    if (!trailedByZeros(i, size_t(in->length), n)) return refuse(ex, "protected payload's lengths do not hold");
    CryptoHeader h;
    std::memcpy(&h, i, kCryptoHeaderSize);
    KeyMaterial keys;
    if (given != nullptr) {
        keys = *given;
    } else if (!writer->ownKeys(h.keyId, &keys)) {
        return refuse(ex, "unknown key id");
    }
    Bytes clear(n + 1);
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(writer->own.lock);
        writer->own.rekey(keys);
        const unsigned char *content = i + kCryptoHeaderSize + 4;
        ok = writer->own.open(h, nullptr, 0, content, n, clear.data(), content + n);
        if (ok && h.kind[3] != kAes256Gcm && n != 0) std::memcpy(clear.data(), content, n);
    }
    OPENSSL_cleanse(&keys, sizeof keys);
    const REDABuffer plain{std::int32_t(n), reinterpret_cast<char *>(clear.data())};
    ok = ok && encodePayload(nullptr, out, &plain, 0, writerHandle, nullptr, ex);
    OPENSSL_cleanse(clear.data(), clear.size());
    return ok ? DDS_BOOLEAN_TRUE : refuse(ex, "cannot transform the payload again");
}

DDS_Boolean retransformPayload(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in,
                               DDS_TrustHandle writer, REDAWorker *, DDS_TrustPluginException *ex) {
    return retransform(out, in, writer, nullptr, ex);
}

// From a durable history: the tokens, when given, carry the material the
// history was sealed under (one crypto token).
DDS_Boolean retransformDurablePayload(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in,
                                      DDS_TrustHandle writer, const DDS_DataHolderSeq *tokens, DDS_Boolean,
                                      REDAWorker *, DDS_TrustPluginException *ex) {
    if (tokens == nullptr) return retransform(out, in, writer, nullptr, ex);
    KeyMaterial keys;
    if (DDS_DataHolderSeq_get_length(tokens) != 1 ||
        !keyMaterialOfToken(DDS_DataHolderSeq_get_reference(tokens, 0), &keys)) {
        return refuse(ex, "the history's crypto token is malformed");
    }
    const DDS_Boolean ok = retransform(out, in, writer, &keys, ex);
    OPENSSL_cleanse(&keys, sizeof keys);
    return ok;
}

}  // namespace

void fillTransformations(DDS_TrustInterceptorPlugin *t) {
    t->retransform_outgoing_serialized_data = retransformPayload;
    t->retransform_outgoing_serialized_data_from_durable_writer_history = retransformDurablePayload;
    t->get_transformed_outgoing_serialized_sample_size = transformedSampleSize;
    t->transform_outgoing_serialized_data = encodePayload;
    t->transform_incoming_serialized_data = decodePayload;
    t->transform_outgoing_datawriter_submessage = encodeWriterSubmessage;
    t->transform_outgoing_datareader_submessage = encodeReaderSubmessage;
    t->transform_incoming_datawriter_submessage = decodeWriterSubmessage;
    t->transform_incoming_datareader_submessage = decodeReaderSubmessage;
    t->transform_outgoing_rtps_message = encodeMessage;
    t->transform_incoming_rtps_message = decodeMessage;
}

}  // namespace qolvsecurity
