// Cryptography's transformations, in the forms peers of other makes put on
// the wire (see protected_forms.h): an encoded payload is the crypto
// header, the plain length and ciphertext (ENCRYPT) or the payload in
// clear (SIGN, made a multiple of four octets first), the tag, padding and
// an empty list of receiver MACs, at most 47 octets more than the input,
// the size the core reserves; a submessage is framed by SEC_PREFIX, a
// SEC_BODY (ENCRYPT) or the clear submessage (SIGN), and SEC_POSTFIX; a
// whole message keeps its RTPS header and protects an INFO_SRC repeating
// it with its submessages between SRTPS_PREFIX and SRTPS_POSTFIX.  With
// origin authentication a submessage's or message's postfix also carries
// one MAC per matched receiver, each under the receiver-specific key made
// for it, and a receiver refuses a unit without a MAC for itself that
// holds.  The participant's volatile-secure writer and reader seal for one
// peer at a time under the pair's key-exchange key (AES-256-GCM).  Every length read
// is checked before use, and whatever fails to open is refused.
#include <openssl/crypto.h>

#include <climits>
#include <cstring>

#include "participant_keys.h"
#include "protected_forms.h"
#include "qolvcore/pres_type_plugin.h"

namespace qolvsecurity {

namespace {

constexpr size_t kSubmessageHeaderSize = 4;

unsigned char *octetsOf(const REDABuffer *b) { return reinterpret_cast<unsigned char *>(b->pointer); }

// An input buffer that can be read, and its octets.
bool readable(const REDABuffer *b) {
    return b != nullptr && b->length >= 0 && (b->pointer != nullptr || b->length == 0);
}

bool writable(const REDABuffer *b, size_t need) {
    return b != nullptr && b->pointer != nullptr && b->length >= 0 && size_t(b->length) >= need;
}

// The plug-in's sealers and openers as the forms call them.  The caller
// holds the sealer's or opener's lock.  Given receivers, each unit carries
// a MAC for every one of them, under the salt of the sealer's material.
class SealerSeal : public UnitSeal {
public:
    explicit SealerSeal(Sealer *sealer, ReceiverBook *receivers = nullptr)
        : sealer_(sealer), receivers_(receivers, sealer->keys().masterSalt) {}
    bool seal(unsigned char kind, const unsigned char *in, size_t n, CryptoHeader *header, unsigned char *out,
              unsigned char tag[kTagSize]) override {
        return sealer_->protect(kind, in, n, header, out, tag);
    }
    size_t receiverCount() const override { return receivers_.count(); }
    bool receiverMacs(const CryptoHeader &header, const unsigned char tag[kTagSize], ReceiverMac *macs) override {
        return receivers_.macs(header, tag, macs);
    }

private:
    Sealer *sealer_;
    ReceiverMacs receivers_;
};

class OpenerOpen : public UnitOpen {
public:
    explicit OpenerOpen(Opener *opener) : opener_(opener) {}
    bool open(const CryptoHeader &header, const unsigned char *content, size_t n, unsigned char *out,
              const FooterView &footer) override {
        return opener_->open(header, content, n, out, footer.commonMac);
    }

private:
    Opener *opener_;
};

// Whether a unit that opened carries the MAC its receiver asks for: where
// the receiver asks for one, or the sender gave it a key for it, the MAC
// under that key must be there and hold.  A unit refused has its
// decrypted octets wiped.
bool receiverMacAccepted(bool required, ReceiverCheck &check, const KeyMaterial &sender,
                         const unsigned char *masterSalt, const CryptoHeader &header, const FooterView &footer,
                         unsigned char *out, size_t n) {
    if (!required && !sender.hasReceiverKey()) return true;
    if (check.holds(sender, masterSalt, header, footer)) return true;
    if (header.kind[3] == kAes256Gcm && out != nullptr && n != 0) OPENSSL_cleanse(out, n);
    return false;
}

// A remote participant's whole messages: the common MAC, then the MAC for
// the local participant.
class RemoteMessageOpen : public UnitOpen {
public:
    explicit RemoteMessageOpen(RemoteKeys *remote) : remote_(remote) {}
    bool open(const CryptoHeader &header, const unsigned char *content, size_t n, unsigned char *out,
              const FooterView &footer) override {
        return remote_->messages.open(header, content, n, out, footer.commonMac) &&
               receiverMacAccepted(remote_->receiverMacRequired, remote_->receiverCheck, remote_->keys,
                                   remote_->messages.keys().masterSalt, header, footer, out, n);
    }

private:
    RemoteKeys *remote_;
};

// A remote endpoint's submessage opener, keyed first to the material the
// header's key id names; a submessage carries the MAC for the local
// endpoint where it asks for one.  Under opener.lock.
class RemoteSubmessageOpen : public UnitOpen {
public:
    explicit RemoteSubmessageOpen(RemoteEndpointKeys *remote) : remote_(remote) {}
    bool open(const CryptoHeader &header, const unsigned char *content, size_t n, unsigned char *out,
              const FooterView &footer) override {
        return remote_->selectKeys(remote_->opener, header.keyId) &&
               remote_->opener.open(header, content, n, out, footer.commonMac) &&
               receiverMacAccepted(remote_->receiverMacRequired, remote_->receiverCheck, remote_->keys,
                                   remote_->opener.keys().masterSalt, header, footer, out, n);
    }

private:
    RemoteEndpointKeys *remote_;
};

// The payload opener of a remote writer keyed to the material of the key
// id given: at once where it already is, else under the writer's key lock
// as well.  Holds the payload opener's lock while it lives.
class KeyedPayloadOpener {
public:
    KeyedPayloadOpener(RemoteEndpointKeys *writer, const unsigned char keyId[4]) : writer_(writer) {
        writer_->payloadOpener.lock.lock();
        keyed_ = writer_->payloadOpener.keyedTo(keyId);
        if (keyed_) return;
        writer_->payloadOpener.lock.unlock();
        std::lock_guard<UnitLock> keysGuard(writer_->opener.lock);
        writer_->payloadOpener.lock.lock();
        keyed_ = writer_->selectKeys(writer_->payloadOpener, keyId);
    }
    ~KeyedPayloadOpener() { writer_->payloadOpener.lock.unlock(); }
    KeyedPayloadOpener(const KeyedPayloadOpener &) = delete;
    KeyedPayloadOpener &operator=(const KeyedPayloadOpener &) = delete;
    bool keyed() const { return keyed_; }

private:
    RemoteEndpointKeys *writer_;
    bool keyed_ = false;
};

DDS_Long transformedSampleSize(DDS_TrustInterceptorPlugin *, DDS_Long size) {
    if (size < 0 || sealedPayloadSize(size_t(size)) > size_t(INT_MAX)) return -1;
    return DDS_Long(sealedPayloadSize(size_t(size)));
}

DDS_Boolean encodePayload(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long keyRevision,
                          DDS_TrustHandle writerHandle, REDAWorker *, DDS_TrustPluginException *ex) {
    LocalEndpointKeys *writer = recordOf<LocalEndpointKeys>(writerHandle);
    if (writer == nullptr || !writer->writer) return refuse(ex, "not a local writer's crypto handle");
    if (writer->payloadKind == kNoTransformation) return refuse(ex, "the writer's payload is not protected");
    if (keyRevision < 0 || !readable(in) || sealedPayloadSize(size_t(in->length)) > size_t(INT_MAX) ||
        !writable(out, sealedPayloadSize(size_t(in->length)))) {
        return refuse(ex, "payload buffers unusable or too small");
    }
    size_t written = 0;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(writer->sealer.lock);
        SealerSeal seal(&writer->payloadSealing());
        ok = writer->followRevision(std::uint32_t(keyRevision)) &&
             sealPayload(seal, writer->payloadKind, octetsOf(in), size_t(in->length), octetsOf(out),
                         size_t(out->length), &written);
    }
    if (!ok) return refuse(ex, "cannot protect the payload");
    out->length = DDS_Long(written);
    return DDS_BOOLEAN_TRUE;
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
    if (!readable(in) || size_t(in->length) < kCryptoHeaderSize) return refuse(ex, "protected payload too short");
    if (!writable(out, 0)) return refuse(ex, "no room for the payload");
    if (octetsOf(in)[3] < recordOf<LocalEndpointKeys>(readerHandle)->payloadKind) {
        return refuse(ex, "payload less protected than its topic asks");
    }
    size_t written = 0;
    bool ok = false;
    {
        CryptoHeader header;
        std::memcpy(&header, octetsOf(in), kCryptoHeaderSize);
        const KeyedPayloadOpener keyed(writer, header.keyId);
        OpenerOpen open(&writer->payloadOpener);
        ok = keyed.keyed() &&
             openPayload(open, octetsOf(in), size_t(in->length), octetsOf(out), size_t(out->length), &written);
    }
    if (!ok) return refuse(ex, "protected payload refused");
    out->length = DDS_Long(written);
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
    if (!readable(in) || size_t(in->length) < kSubmessageHeaderSize || !writable(out, 0)) {
        return refuse(ex, "submessage buffers unusable");
    }
    size_t written = 0;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(peer->exchangeSealer->lock);
        SealerSeal seal(peer->exchangeSealer.get());
        ok = sealSubmessage(seal, kAes256Gcm, octetsOf(in), size_t(in->length), octetsOf(out), size_t(out->length),
                            &written);
    }
    if (!ok) return refuse(ex, "cannot protect the key-exchange submessage, or no room for it");
    out->length = DDS_Long(written);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean encodeSubmessage(bool writer, REDABuffer *out, const REDABuffer *in, DDS_Long receiverIndex,
                             DDS_TrustHandle localHandle, void *remotes, DDS_TrustPluginException *ex) {
    LocalEndpointKeys *local = recordOf<LocalEndpointKeys>(localHandle);
    if (local == nullptr || local->writer != writer) return refuse(ex, "not a local endpoint's crypto handle");
    if (local->keyExchange) return encodeExchangeSubmessage(local, out, in, remotes, ex);
    if (local->submessageKind == kNoTransformation) return refuse(ex, "the endpoint's submessages are not protected");
    if (receiverIndex < 0 || !readable(in) || size_t(in->length) < kSubmessageHeaderSize || !writable(out, 0)) {
        return refuse(ex, "submessage buffers unusable");
    }
    size_t written = 0;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(local->sealer.lock);
        SealerSeal seal(&local->sealer, local->originAuthenticated ? local->receivers.get() : nullptr);
        ok = local->followRevision(0) && sealSubmessage(seal, local->submessageKind, octetsOf(in), size_t(in->length),
                                                        octetsOf(out), size_t(out->length), &written);
    }
    if (!ok) return refuse(ex, "cannot protect the submessage, or no room for it");
    out->length = DDS_Long(written);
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
    SecurePrefix prefix;
    if (!readSecurePrefix(octetsOf(in), size_t(in->length), kSecPrefix, &prefix)) {
        return refuse(ex, "secure submessage malformed");
    }
    if (prefix.header.kind[3] < recordOf<LocalEndpointKeys>(localHandle)->submessageKind) {
        return refuse(ex, "submessage less protected than its topic asks");
    }
    size_t written = 0;
    size_t consumed = 0;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(remote->opener.lock);
        RemoteSubmessageOpen open(remote);
        ok = openSubmessage(open, octetsOf(in), size_t(in->length), octetsOf(out), size_t(out->length), &written,
                            &consumed);
    }
    // The secure submessage is all the input holds.
    if (!ok || consumed != size_t(in->length)) return refuse(ex, "secure submessage refused");
    out->length = DDS_Long(written);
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

DDS_Boolean encodeMessage(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in, DDS_Long receiverIndex,
                          DDS_TrustHandle participantHandle, void *, DDS_Boolean, REDAWorker *,
                          DDS_TrustPluginException *ex) {
    LocalKeys *local = recordOf<LocalKeys>(participantHandle);
    if (local == nullptr) return refuse(ex, "not a local participant's crypto handle");
    const unsigned char kind = local->keys.transformationKind[3];
    if (kind == kNoTransformation) return refuse(ex, "the participant's messages are not protected");
    if (receiverIndex < 0 || !readable(in) || !writable(out, 0)) return refuse(ex, "message buffers unusable");
    size_t written = 0;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(local->messages.lock);
        SealerSeal seal(&local->messages, local->originAuthenticated ? local->receivers.get() : nullptr);
        ok = sealMessage(seal, kind, octetsOf(in), size_t(in->length), octetsOf(out), size_t(out->length), &written);
    }
    if (!ok) return refuse(ex, "cannot protect the message, or no room for it");
    out->length = DDS_Long(written);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean decodeMessage(DDS_TrustInterceptorPlugin *, REDABuffer *out, const REDABuffer *in,
                          DDS_TrustHandle localHandle, DDS_TrustHandle remoteHandle, REDAWorker *,
                          DDS_TrustPluginException *ex) {
    RemoteKeys *remote = recordOf<RemoteKeys>(remoteHandle);
    if (recordOf<LocalKeys>(localHandle) == nullptr || remote == nullptr) {
        return refuse(ex, "not participant crypto handles");
    }
    if (!readable(in) || !writable(out, 0)) return refuse(ex, "message buffers unusable");
    size_t written = 0;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(remote->messages.lock);
        RemoteMessageOpen open(remote);
        ok = remote->hasKeys &&
             openMessage(open, octetsOf(in), size_t(in->length), octetsOf(out), size_t(out->length), &written);
    }
    if (!ok) return refuse(ex, "secure message refused");
    out->length = DDS_Long(written);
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
    if (!readable(in) || size_t(in->length) < kCryptoHeaderSize) return refuse(ex, "protected payload too short");
    CryptoHeader h;
    std::memcpy(&h, octetsOf(in), kCryptoHeaderSize);
    KeyMaterial keys;
    if (given != nullptr) {
        keys = *given;
    } else if (!writer->ownKeys(h.keyId, &keys)) {
        return refuse(ex, "unknown key id");
    }
    Bytes clear(size_t(in->length) + 1);
    size_t n = 0;
    bool ok = false;
    {
        std::lock_guard<UnitLock> guard(writer->own.lock);
        writer->own.rekey(keys);
        OpenerOpen open(&writer->own);
        ok = openPayload(open, octetsOf(in), size_t(in->length), clear.data(), clear.size(), &n);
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
