// Local endpoints of a secure participant registered with and released
// from its cryptography plug-in through the participant's security table,
// and the protection of payload-protected topics.
//
// A writer of such a topic protects each serialized sample once; a reader
// opens it with the key material of the pair.  The pair's material is
// exchanged as the pair matches (the matching waits for it, without its
// locks): each side registers the other endpoint against its peer's
// participant crypto handle, makes its endpoint tokens (addressed as
// volatile-secure messages) and the other side installs them.  A pair
// whose exchange could not be done then tries again with its first
// sample.  So a protected pair keeps samples only once each side holds the
// other's tokens.  A reader keeps the protected form and opens it when it
// is read or taken; what it holds for a writer that went is given back
// once no sample of it is left.
#include "pres/endpoint_crypto.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "mig/rtps_wire.h"
#include "pres/endpoint_directory.h"
#include "pres/engine_common.h"
#include "pres/local_endpoint.h"
#include "pres/participant_trust.h"
#include "pres/payload_crypto.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_participant_trust.h"
#include "qolvcore/pres_trust_forwarder.h"
#include "qolvcore/pres_type_plugin.h"

namespace zuv::pres {

namespace {

constexpr int32_t kRemoteReader = 1;
constexpr int32_t kRemoteWriter = 2;
constexpr int32_t kWriterTokensKind = 4;
constexpr int32_t kReaderTokensKind = 5;

using GuidKey = std::array<uint32_t, 4>;
GuidKey keyOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId, g.objectId}; }

// A registered endpoint as the pairs find it.
struct Registered {
    PRESParticipant *participant = nullptr;
    const PRESTrustPluginsForwarder *table = nullptr;
    void *crypto = nullptr;
    PRESGuid guid{};
    bool writer = false;
    // Its submessages, payloads or keys are protected: its pairs need
    // each other's tokens.
    bool protectsData = false;
    // Its attribute words' protection bits.
    uint32_t attributes = 0;
};

// The handles each side of a writer-reader pair holds for the other.
// The reader keeps its own reference to the pairs it reads through, so
// that a sample costs no look-up in the book: the count of kept samples
// is therefore atomic, and a pair taken out of the book says so.
struct Pair {
    Registered writer;
    Registered reader;
    void *remoteReaderAtWriter = nullptr;
    void *remoteWriterAtReader = nullptr;
    // Protected samples of the writer the reader's cache keeps; once the
    // writer is gone, the reader's handle for it lives only for them.
    std::atomic<int64_t> kept{0};
    // Set under the book's lock; the reader reads it without, after it let
    // its last sample go, so that only then it takes the book's lock.
    std::atomic<bool> writerGone{false};
    // Out of the book, its handles given back.
    std::atomic<bool> released{false};
    // One side is an endpoint of a peer of another process (its record
    // names only its GUID and kind): its tokens come over the wire, and
    // the pair serves samples once they are in.
    bool remote = false;
    bool tokensSent = false;
    bool tokensIn = false;
};

using PairRef = std::shared_ptr<Pair>;

// The local and the remote side of a remote pair (the remote one's record
// names no participant).
Registered &localSideOf(Pair &p) { return p.writer.participant != nullptr ? p.writer : p.reader; }
const Registered &remoteSideOf(const Pair &p) { return p.writer.participant != nullptr ? p.reader : p.writer; }

struct Book {
    std::recursive_mutex mutex;
    std::map<GuidKey, Registered> endpoints;
    // By (reader, writer).
    std::map<std::pair<GuidKey, GuidKey>, PairRef> pairs;
    // The remote pairs by the local endpoint's handle for the remote one,
    // which names the pair of each protected submessage received.
    std::unordered_map<const void *, Pair *> byRemoteHandle;
    // The remote endpoints paired with a local one that protects its
    // submessages, with the number of such pairs each is in.
    std::map<GuidKey, int> pairedWithProtectedSubmessages;
};

bool protectsSubmessagesOf(const Registered &self) {
    return (self.attributes & PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED) != 0;
}

Book &book() {
    static Book *b = new Book();  // lives for the process
    return *b;
}

// The endpoint's attribute words (the protection bits and the plug-in's
// own word) and properties, as it was created with.
struct EndpointSecurity {
    uint32_t attributes = 0;
    uint32_t pluginAttributes = 0;
    const PRESSequenceProperty *properties = nullptr;
};

EndpointSecurity securityOf(PsEndpoint *e) {
    if (e->writer) {
        auto *w = static_cast<PRESPsWriter *>(e);
        return {w->property.securityAttributes, w->property.securityPluginAttributes, &w->property.property};
    }
    auto *r = static_cast<PRESPsReader *>(e);
    return {r->property.securityAttributes, r->property.securityPluginAttributes, &r->property.property};
}

bool protectsData(uint32_t attributes) {
    constexpr uint32_t kCryptographic = PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED |
                                        PRES_ENDPOINT_SECURITY_PAYLOAD_PROTECTED | PRES_ENDPOINT_SECURITY_KEY_PROTECTED;
    return (attributes & PRES_ENDPOINT_SECURITY_VALID) != 0 && (attributes & kCryptographic) != 0;
}

bool payloadProtected(uint32_t attributes) {
    return (attributes & PRES_ENDPOINT_SECURITY_VALID) != 0 &&
           (attributes & PRES_ENDPOINT_SECURITY_PAYLOAD_PROTECTED) != 0;
}

// Each side's handle for the other endpoint, registered against the
// participant crypto handle it holds for the other participant.
bool registerPairHandles(Pair &p) {
    void *crypto = nullptr;
    void *secret = nullptr;
    if (!peerCryptoOf(p.writer.participant, p.reader.guid, &crypto, &secret)) return false;
    p.remoteReaderAtWriter = p.writer.table->registerMatchedRemoteEndpoint(p.writer.participant, p.writer.crypto,
                                                                           crypto, secret, kRemoteReader, nullptr);
    if (p.remoteReaderAtWriter == nullptr) return false;
    if (!peerCryptoOf(p.reader.participant, p.writer.guid, &crypto, &secret)) return false;
    p.remoteWriterAtReader = p.reader.table->registerMatchedRemoteEndpoint(p.reader.participant, p.reader.crypto,
                                                                           crypto, secret, kRemoteWriter, nullptr);
    return p.remoteWriterAtReader != nullptr;
}

// One side's endpoint tokens, made for the other endpoint and installed
// there, as a volatile-secure message would carry them.
bool sendTokens(const Registered &from, void *remoteAtFrom, const Registered &to, void *remoteAtTo, bool writer) {
    const int32_t kind = writer ? kWriterTokensKind : kReaderTokensKind;
    void *message = newTrustMessage(from.participant, kind);
    if (message == nullptr) return false;
    bool ok = from.table->assertLocalEndpointInterceptorState(from.participant, message, from.crypto, remoteAtFrom,
                                                              &from.guid, &to.guid, nullptr) != 0;
    if (ok) {
        ok = writer ? to.table->setRemoteDataWriterInterceptorState(to.participant, remoteAtTo, to.crypto, message,
                                                                    nullptr) != 0
                    : to.table->setRemoteDataReaderInterceptorState(to.participant, remoteAtTo, to.crypto, message,
                                                                    nullptr) != 0;
    }
    dropTrustMessage(from.participant, kind, message);
    return ok;
}

void releasePairHandles(Pair &p) {
    book().byRemoteHandle.erase(p.remoteReaderAtWriter);
    book().byRemoteHandle.erase(p.remoteWriterAtReader);
    if (p.remoteReaderAtWriter != nullptr) {
        (void)p.writer.table->unregisterDataReader(p.writer.participant, p.remoteReaderAtWriter, nullptr);
        p.remoteReaderAtWriter = nullptr;
    }
    if (p.remoteWriterAtReader != nullptr) {
        (void)p.reader.table->unregisterDataWriter(p.reader.participant, p.remoteWriterAtReader, nullptr);
        p.remoteWriterAtReader = nullptr;
    }
}

// The pair of a registered reader and writer, its material exchanged if
// it was not yet; null when it cannot be.
Pair *pairOf(const PRESGuid &reader, const PRESGuid &writer) {
    Book &b = book();
    const auto key = std::make_pair(keyOf(reader), keyOf(writer));
    auto found = b.pairs.find(key);
    if (found != b.pairs.end()) {
        const Pair &p = *found->second;
        return p.remote && !p.tokensIn ? nullptr : found->second.get();
    }
    auto r = b.endpoints.find(keyOf(reader));
    auto w = b.endpoints.find(keyOf(writer));
    if (r == b.endpoints.end() || w == b.endpoints.end()) return nullptr;
    auto p = std::make_shared<Pair>();
    p->writer = w->second;
    p->reader = r->second;
    const bool ok = registerPairHandles(*p) &&
                    sendTokens(p->writer, p->remoteReaderAtWriter, p->reader, p->remoteWriterAtReader, true) &&
                    sendTokens(p->reader, p->remoteWriterAtReader, p->writer, p->remoteReaderAtWriter, false);
    if (!ok) {
        releasePairHandles(*p);
        return nullptr;
    }
    return b.pairs.emplace(key, std::move(p)).first->second.get();
}

// The pair of a reader and writer as the book holds it (made when make
// says so and it was not yet); null when there is none.
PairRef pairRefOf(const PRESGuid &reader, const PRESGuid &writer, bool make) {
    Book &b = book();
    if (make && pairOf(reader, writer) == nullptr) return nullptr;
    auto found = b.pairs.find(std::make_pair(keyOf(reader), keyOf(writer)));
    return found != b.pairs.end() ? found->second : nullptr;
}

// Takes a pair out of the book: its handles are given back and the
// readers that still refer to it see that it went.
void dropPair(Pair &p) {
    if (p.remote && protectsSubmessagesOf(localSideOf(p))) {
        auto &counts = book().pairedWithProtectedSubmessages;
        auto paired = counts.find(keyOf(remoteSideOf(p).guid));
        if (paired != counts.end() && --paired->second == 0) counts.erase(paired);
    }
    releasePairHandles(p);
    p.released.store(true, std::memory_order_release);
}

// The registered writer and reader of a pair to be protected; false when
// either is missing, the roles do not fit or neither protects its data.
bool protectedPair(const PRESGuid &writer, const PRESGuid &reader) {
    // The participants' own message endpoints are keyed from the shared
    // secret of their handshake, not by tokens.
    if (isParticipantMessageEndpoint(writer) || isParticipantMessageEndpoint(reader)) return false;
    Book &b = book();
    auto w = b.endpoints.find(keyOf(writer));
    auto r = b.endpoints.find(keyOf(reader));
    if (w == b.endpoints.end() || r == b.endpoints.end()) return false;
    if (!w->second.writer || r->second.writer) return false;
    return w->second.protectsData || r->second.protectsData;
}

// The pairs an endpoint is part of go with it; a reader keeps what it
// holds for a writer that went only while it keeps samples of it, so that
// they stay readable.
void forgetPairs(const PRESGuid &guid, bool writer) {
    Book &b = book();
    const GuidKey k = keyOf(guid);
    for (auto it = b.pairs.begin(); it != b.pairs.end();) {
        Pair &p = *it->second;
        // The writer is marked gone before its count is read, and the
        // reader reads the mark after its count fell to nothing: one of
        // the two sees the other, so a pair is never left behind.
        const bool ofWriter = writer && it->first.second == k;
        if (ofWriter) p.writerGone.store(true);
        if (ofWriter && p.kept.load() > 0) {
            if (p.remoteReaderAtWriter != nullptr) {
                b.byRemoteHandle.erase(p.remoteReaderAtWriter);
                (void)p.writer.table->unregisterDataReader(p.writer.participant, p.remoteReaderAtWriter, nullptr);
                p.remoteReaderAtWriter = nullptr;
            }
            ++it;
        } else if (ofWriter || (!writer && it->first.first == k)) {
            dropPair(p);
            it = b.pairs.erase(it);
        } else {
            ++it;
        }
    }
}

class WriterPayload final : public PayloadCrypto {
public:
    explicit WriterPayload(const Registered &self) : self_(self) {}
    uint32_t protectedSize(uint32_t size) override {
        const int32_t n = self_.table->getTransformedOutgoingSerializedSampleSize(self_.participant, int32_t(size));
        return n > 0 ? uint32_t(n) : 0;
    }
    bool protect(const uint8_t *in, uint32_t size, uint8_t *out, uint32_t room, uint32_t *written) override {
        const REDABuffer plain{int32_t(size), reinterpret_cast<char *>(const_cast<uint8_t *>(in))};
        REDABuffer encoded{int32_t(room), reinterpret_cast<char *>(out)};
        if (self_.table->transformOutgoingSerializedData(self_.participant, &encoded, &plain, 0, self_.crypto,
                                                         nullptr) == 0 ||
            encoded.length < 0 || uint32_t(encoded.length) > room) {
            return false;
        }
        *written = uint32_t(encoded.length);
        return true;
    }
    // The writer's own history goes through the plain re-seal; a history
    // plug-in's through its own, told when it reached the last sample.
    bool reprotect(const uint8_t *in, uint32_t size, uint8_t *out, uint32_t room, uint32_t *written,
                   const Reseal &how) override {
        const REDABuffer sealed{int32_t(size), reinterpret_cast<char *>(const_cast<uint8_t *>(in))};
        REDABuffer resealed{int32_t(room), reinterpret_cast<char *>(out)};
        const PRESTrustPluginsForwarder &t = *self_.table;
        if (how.fromPlugin ? t.retransformOutgoingSerializedDataFromDurableWriterHistory == nullptr
                           : t.retransformOutgoingSerializedData == nullptr) {
            return false;
        }
        const int ok =
            how.fromPlugin
                ? t.retransformOutgoingSerializedDataFromDurableWriterHistory(
                      self_.participant, &resealed, &sealed, self_.crypto, nullptr, how.last ? 1 : 0, nullptr)
                : t.retransformOutgoingSerializedData(self_.participant, &resealed, &sealed, self_.crypto, nullptr);
        if (ok == 0 || resealed.length < 0 || uint32_t(resealed.length) > room) return false;
        *written = uint32_t(resealed.length);
        return true;
    }
    bool open(const PRESGuid &, const uint8_t *, uint32_t, std::vector<uint8_t> &) override { return false; }

private:
    Registered self_;
};

// A reader opens, admits and counts the samples of each writer through
// its own small table of the pairs it reads from: a sample then costs a
// look-up among the reader's writers under the reader's spin lock, not one in
// the process-wide book under its lock.  The book is consulted only when
// a writer is new to the reader or its pair went.
class ReaderPayload final : public PayloadCrypto {
public:
    explicit ReaderPayload(const Registered &self) : self_(self) {}
    uint32_t protectedSize(uint32_t) override { return 0; }
    bool protect(const uint8_t *, uint32_t, uint8_t *, uint32_t, uint32_t *) override { return false; }
    bool reprotect(const uint8_t *, uint32_t, uint8_t *, uint32_t, uint32_t *, const Reseal &) override {
        return false;
    }
    bool open(const PRESGuid &writer, const uint8_t *in, uint32_t size, std::vector<uint8_t> &out) override {
        // The opened form is never larger than the protected one.
        out.resize(size);
        uint32_t written = 0;
        if (!openInto(writer, in, size, out.data(), &written)) return false;
        out.resize(written);
        return true;
    }
    bool openInto(const PRESGuid &writer, const uint8_t *in, uint32_t size, uint8_t *out, uint32_t *written) override {
        void *remote = nullptr;
        if (!withPair(writer, true, [&](Pair &p) { remote = p.remoteWriterAtReader; })) return false;
        const REDABuffer encoded{int32_t(size), reinterpret_cast<char *>(const_cast<uint8_t *>(in))};
        REDABuffer plain{int32_t(size), reinterpret_cast<char *>(out)};
        if (self_.table->transformIncomingSerializedData(self_.participant, &plain, &encoded, self_.crypto, remote,
                                                         nullptr) == 0 ||
            plain.length < 0 || uint32_t(plain.length) > size) {
            return false;
        }
        *written = uint32_t(plain.length);
        return true;
    }
    bool admits(const PRESGuid &writer) override {
        return withPair(writer, true, [](Pair &) {});
    }
    void keep(const PRESGuid &writer) override {
        (void)withPair(writer, false, [](Pair &p) { p.kept.fetch_add(1); });
    }
    bool admitAndKeep(const PRESGuid &writer) override {
        return withPair(writer, true, [](Pair &p) { p.kept.fetch_add(1); });
    }
    void letGo(const PRESGuid &writer) override {
        bool last = false;
        (void)withPair(writer, false, [&](Pair &p) {
            int64_t kept = p.kept.load();
            while (kept > 0 && !p.kept.compare_exchange_weak(kept, kept - 1)) {}
            last = kept == 1 && p.writerGone.load();
        });
        if (last) releaseIfWriterGone(writer);
    }

private:
    struct Known {
        GuidKey writer{};
        PairRef pair;
    };

    // Runs use on the pair of the reader and the writer under the
    // reader's lock; false when there is none (made first when make says
    // so, as the book would).
    template <typename Use>
    bool withPair(const PRESGuid &writer, bool make, Use use) {
        const GuidKey key = keyOf(writer);
        {
            std::lock_guard<SpinLock> lock(mutex_);
            if (Pair *p = knownLocked(key)) {
                use(*p);
                return true;
            }
        }
        PairRef found;
        {
            std::lock_guard<std::recursive_mutex> lock(book().mutex);
            found = pairRefOf(self_.guid, writer, make);
        }
        if (found == nullptr) return false;
        std::lock_guard<SpinLock> lock(mutex_);
        Pair *p = knownLocked(key);
        if (p == nullptr) {
            std::erase_if(known_, [](const Known &k) { return k.pair->released.load(std::memory_order_acquire); });
            known_.push_back(Known{key, found});
            p = found.get();
        }
        use(*p);
        return true;
    }

    // The pair of the writer in the reader's table, unless it went.
    Pair *knownLocked(const GuidKey &writer) {
        for (auto it = known_.begin(); it != known_.end(); ++it) {
            if (it->writer != writer) continue;
            if (!it->pair->released.load(std::memory_order_acquire)) return it->pair.get();
            known_.erase(it);
            return nullptr;
        }
        return nullptr;
    }

    // The last sample of a writer that went was let go: what the reader
    // holds for it is given back.  Decided under the book's lock, which
    // also marks the writer gone, so that one of the two sees the other.
    void releaseIfWriterGone(const PRESGuid &writer) {
        std::lock_guard<std::recursive_mutex> lock(book().mutex);
        const auto key = std::make_pair(keyOf(self_.guid), keyOf(writer));
        auto found = book().pairs.find(key);
        if (found == book().pairs.end()) return;
        Pair &p = *found->second;
        if (!p.writerGone.load() || p.kept.load() > 0) return;
        dropPair(p);
        book().pairs.erase(found);
    }

    Registered self_;
    // Held for a few instructions: a look-up among the reader's writers.
    SpinLock mutex_;
    std::vector<Known> known_;
};

// A protected endpoint the plug-in did not register.
class NoKeyMaterial final : public PayloadCrypto {
public:
    uint32_t protectedSize(uint32_t) override { return 0; }
    bool protect(const uint8_t *, uint32_t, uint8_t *, uint32_t, uint32_t *) override { return false; }
    bool reprotect(const uint8_t *, uint32_t, uint8_t *, uint32_t, uint32_t *, const Reseal &) override {
        return false;
    }
    bool open(const PRESGuid &, const uint8_t *, uint32_t, std::vector<uint8_t> &) override { return false; }
};

// ---- Pairs with endpoints of peers of other processes ----

constexpr uint32_t kKeyedProtection = PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED |
                                      PRES_ENDPOINT_SECURITY_PAYLOAD_PROTECTED | PRES_ENDPOINT_SECURITY_KEY_PROTECTED;

// The protection bits of a pair's two attribute words, each counted where
// it says it is valid.
uint32_t pairProtection(uint32_t a, uint32_t b) {
    const uint32_t valid = PRES_ENDPOINT_SECURITY_VALID;
    return (((a & valid) != 0 ? a : 0) | ((b & valid) != 0 ? b : 0)) & kKeyedProtection;
}

// Whether an endpoint of a pair so protected sends its tokens: each side
// of a pair whose submessages, payloads or keys are protected does (peers
// of other makes wait for a reader's tokens too before they match it).
bool sendsTokens(uint32_t protection) { return protection != 0; }

// Whether the local endpoint waits for the remote one's tokens before the
// pair matches: a reader for a writer's (it cannot open its samples
// without them), a writer for a reader's only where the reader protects
// its acknowledgments.
bool waitsForTokens(bool remoteWriter, uint32_t protection) {
    return remoteWriter ? protection != 0 : (protection & PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED) != 0;
}

// The key of a pair of a local endpoint and a remote one.
std::pair<GuidKey, GuidKey> remotePairKey(const PRESGuid &local, const RemoteEndpointSide &remote) {
    return remote.writer ? std::make_pair(keyOf(local), keyOf(remote.guid))
                         : std::make_pair(keyOf(remote.guid), keyOf(local));
}

// The local endpoint's handle for the remote one.
void *&remoteHandleOf(Pair &p) {
    return p.writer.participant != nullptr ? p.remoteReaderAtWriter : p.remoteWriterAtReader;
}

// The pair of a registered local endpoint and a remote one of the other
// kind, made (with the remote endpoint registered against the peer's
// participant handle) when it was not yet; null when it cannot be.
Pair *remotePairOf(const PRESGuid &local, const RemoteEndpointSide &remote) {
    Book &b = book();
    auto l = b.endpoints.find(keyOf(local));
    if (l == b.endpoints.end() || l->second.writer == remote.writer) return nullptr;
    const auto key = remotePairKey(local, remote);
    auto found = b.pairs.find(key);
    if (found != b.pairs.end()) return found->second->remote ? found->second.get() : nullptr;
    const Registered &self = l->second;
    void *crypto = nullptr;
    void *secret = nullptr;
    if (!peerCryptoOf(self.participant, remote.guid, &crypto, &secret)) return nullptr;
    void *handle = self.table->registerMatchedRemoteEndpoint(self.participant, self.crypto, crypto, secret,
                                                             remote.writer ? kRemoteWriter : kRemoteReader, nullptr);
    if (handle == nullptr) return nullptr;
    auto p = std::make_shared<Pair>();
    p->remote = true;
    Registered other;
    other.guid = remote.guid;
    other.writer = remote.writer;
    other.protectsData = protectsData(remote.securityAttributes);
    p->writer = remote.writer ? other : self;
    p->reader = remote.writer ? self : other;
    remoteHandleOf(*p) = handle;
    b.byRemoteHandle[handle] = p.get();
    if (protectsSubmessagesOf(self)) ++b.pairedWithProtectedSubmessages[keyOf(remote.guid)];
    return b.pairs.emplace(key, std::move(p)).first->second.get();
}

}  // namespace

void registerEndpointCrypto(PsEndpoint *e, REDAWorker *worker) {
    PRESParticipantTrust trust{};
    if (e->crypto != nullptr || !trustRecordOf(e->participant, &trust) || trust.crypto == nullptr) return;
    const EndpointSecurity security = securityOf(e);
    // Only endpoints access control described (user endpoints) have key
    // material of their own.
    if ((security.attributes & PRES_ENDPOINT_SECURITY_VALID) == 0) return;
    PRESEndpointSecurityAttributes attributes{};
    attributes.mask = security.attributes;
    // The plug-in's own word tells it how to protect (ENCRYPT or SIGN).
    attributes.pluginAttributes = security.pluginAttributes;
    PRESEndpointTrustAlgorithmInfo algorithms{};
    const PRESTrustPluginsForwarder &table = *trust.forwarder;
    e->crypto = e->writer ? table.registerLocalDataWriter(e->participant, &algorithms, trust.crypto,
                                                          security.properties, &attributes, &e->head.guid, worker)
                          : table.registerLocalDataReader(e->participant, &algorithms, trust.crypto,
                                                          security.properties, &attributes, &e->head.guid, worker);
    // Without key material an endpoint whose data are protected can
    // neither protect nor open a sample: it is enabled, but its writes fail
    // and its reader keeps nothing, so no sample ever travels in clear.
    if (e->crypto == nullptr) {
        if (payloadProtected(security.attributes)) e->engine()->setPayloadCrypto(std::make_shared<NoKeyMaterial>());
        return;
    }
    Registered self;
    self.participant = e->participant;
    self.table = trust.forwarder;
    self.crypto = e->crypto;
    self.guid = e->head.guid;
    self.writer = e->writer;
    self.protectsData = protectsData(security.attributes);
    self.attributes = security.attributes;
    {
        std::lock_guard<std::recursive_mutex> lock(book().mutex);
        book().endpoints[keyOf(e->head.guid)] = self;
    }
    if (payloadProtected(security.attributes)) {
        std::shared_ptr<PayloadCrypto> payload;
        if (e->writer) {
            payload = std::make_shared<WriterPayload>(self);
        } else {
            payload = std::make_shared<ReaderPayload>(self);
        }
        e->engine()->setPayloadCrypto(std::move(payload));
    }
}

bool registerBuiltinEndpointCrypto(PRESParticipant *participant, const PRESGuid &endpoint, bool writer,
                                   bool encrypted) {
    PRESParticipantTrust trust{};
    if (!trustRecordOf(participant, &trust) || trust.crypto == nullptr || trust.forwarder == nullptr) return false;
    constexpr uint32_t kPluginValid = 0x80000000u;
    constexpr uint32_t kPluginSubmessageEncrypted = 0x1u;
    constexpr uint32_t kPluginSubmessageOriginAuthenticated = 0x4u;
    // The participant's word: discovery's submessages carry a MAC for each
    // receiver.
    constexpr uint32_t kPluginDiscoveryOriginAuthenticated = 0x10u;
    const bool originAuthenticated = (trust.pluginSecurityAttributes & kPluginDiscoveryOriginAuthenticated) != 0;
    PRESEndpointSecurityAttributes attributes{};
    attributes.mask = PRES_ENDPOINT_SECURITY_VALID | PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED;
    attributes.pluginAttributes = kPluginValid | (encrypted ? kPluginSubmessageEncrypted : 0u) |
                                  (originAuthenticated ? kPluginSubmessageOriginAuthenticated : 0u);
    PRESEndpointTrustAlgorithmInfo algorithms{};
    const PRESSequenceProperty none{0, 0, nullptr, nullptr, 0};
    const PRESTrustPluginsForwarder &table = *trust.forwarder;
    void *crypto = writer ? table.registerLocalDataWriter(participant, &algorithms, trust.crypto, &none, &attributes,
                                                          &endpoint, nullptr)
                          : table.registerLocalDataReader(participant, &algorithms, trust.crypto, &none, &attributes,
                                                          &endpoint, nullptr);
    if (crypto == nullptr) return false;
    Registered self;
    self.participant = participant;
    self.table = trust.forwarder;
    self.crypto = crypto;
    self.guid = endpoint;
    self.writer = writer;
    self.protectsData = true;
    self.attributes = attributes.mask;
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    book().endpoints[keyOf(endpoint)] = self;
    return true;
}

void unregisterBuiltinEndpointCrypto(PRESParticipant *participant, const PRESGuid &endpoint) {
    Registered self;
    {
        std::lock_guard<std::recursive_mutex> lock(book().mutex);
        auto l = book().endpoints.find(keyOf(endpoint));
        if (l == book().endpoints.end() || l->second.participant != participant) return;
        self = l->second;
        forgetPairs(endpoint, self.writer);
        book().endpoints.erase(l);
    }
    (void)(self.writer ? self.table->unregisterDataWriter(participant, self.crypto, nullptr)
                       : self.table->unregisterDataReader(participant, self.crypto, nullptr));
}

bool pairAwaitsTokens(const PRESGuid &writer, const PRESGuid &reader) {
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    return protectedPair(writer, reader) && book().pairs.count(std::make_pair(keyOf(reader), keyOf(writer))) == 0;
}

bool exchangePairTokens(const PRESGuid &writer, const PRESGuid &reader) {
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    return protectedPair(writer, reader) && pairOf(reader, writer) != nullptr;
}

void unregisterEndpointCrypto(PsEndpoint *e, REDAWorker *worker) {
    PRESParticipantTrust trust{};
    if (e->crypto == nullptr || !trustRecordOf(e->participant, &trust)) return;
    {
        std::lock_guard<std::recursive_mutex> lock(book().mutex);
        forgetPairs(e->head.guid, e->writer);
        book().endpoints.erase(keyOf(e->head.guid));
    }
    const PRESTrustPluginsForwarder &table = *trust.forwarder;
    if (trust.supportsPreunregister != 0) {
        (void)(e->writer ? table.preunregisterDataWriter(e->participant, e->crypto, worker)
                         : table.preunregisterDataReader(e->participant, e->crypto, worker));
    }
    (void)(e->writer ? table.unregisterDataWriter(e->participant, e->crypto, worker)
                     : table.unregisterDataReader(e->participant, e->crypto, worker));
    e->crypto = nullptr;
}

bool remotePairAwaitsTokens(const PRESGuid &local, const RemoteEndpointSide &remote) {
    if (isParticipantMessageEndpoint(local) || isParticipantMessageEndpoint(remote.guid)) return false;
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    auto l = book().endpoints.find(keyOf(local));
    if (l == book().endpoints.end() || l->second.writer == remote.writer) return false;
    if (!waitsForTokens(remote.writer, pairProtection(l->second.attributes, remote.securityAttributes))) return false;
    auto found = book().pairs.find(remotePairKey(local, remote));
    return found == book().pairs.end() || !found->second->tokensIn;
}

bool remotePairOffersTokens(const PRESGuid &local, const RemoteEndpointSide &remote) {
    if (isParticipantMessageEndpoint(local) || isParticipantMessageEndpoint(remote.guid)) return false;
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    auto l = book().endpoints.find(keyOf(local));
    if (l == book().endpoints.end() || l->second.writer == remote.writer) return false;
    if (!sendsTokens(pairProtection(l->second.attributes, remote.securityAttributes))) return false;
    auto found = book().pairs.find(remotePairKey(local, remote));
    return found == book().pairs.end() || !found->second->tokensSent;
}

void offerRemotePairTokens(const PRESGuid &local, const RemoteEndpointSide &remote) {
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    Pair *p = remotePairOf(local, remote);
    if (p == nullptr || p->tokensSent) return;
    const Registered &self = localSideOf(*p);
    // Only key material the peer needs is sent.
    if (!sendsTokens(pairProtection(self.attributes, remote.securityAttributes))) return;
    const int32_t kind = self.writer ? kWriterTokensKind : kReaderTokensKind;
    void *message = newTrustMessage(self.participant, kind);
    if (message == nullptr) return;
    // Addressed from the local endpoint to the remote one.
    p->tokensSent =
        self.table->assertLocalEndpointInterceptorState(self.participant, message, self.crypto, remoteHandleOf(*p),
                                                        &self.guid, &remote.guid, nullptr) != 0 &&
        trustPostToPeer(self.participant, remote.guid, message);
    dropTrustMessage(self.participant, kind, message);
}

TokensTaken takeRemotePairTokens(const PRESGuid &local, const RemoteEndpointSide &remote, const void *message) {
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    auto l = book().endpoints.find(keyOf(local));
    if (l == book().endpoints.end() || l->second.writer == remote.writer) return TokensTaken::kNoSuchEndpoint;
    Pair *p = remotePairOf(local, remote);
    if (p == nullptr) return TokensTaken::kRefused;
    if (p->tokensIn) return TokensTaken::kTaken;  // sent again: the first ones hold
    const Registered &self = localSideOf(*p);
    void *handle = remoteHandleOf(*p);
    p->tokensIn = remote.writer ? self.table->setRemoteDataWriterInterceptorState(self.participant, handle, self.crypto,
                                                                                  message, nullptr) != 0
                                : self.table->setRemoteDataReaderInterceptorState(self.participant, handle, self.crypto,
                                                                                  message, nullptr) != 0;
    return p->tokensIn ? TokensTaken::kTaken : TokensTaken::kRefused;
}

void forgetRemotePair(const PRESGuid &local, const RemoteEndpointSide &remote) {
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    auto found = book().pairs.find(remotePairKey(local, remote));
    if (found == book().pairs.end() || !found->second->remote) return;
    Pair &p = *found->second;
    // A reader keeps what it holds for a writer that went while samples
    // of it are left to read.
    if (remote.writer) {
        p.writerGone.store(true);
        if (p.kept.load() > 0) return;
    }
    dropPair(p);
    book().pairs.erase(found);
}

void forgetRemotePairsOfPeer(const PRESGuid &localParticipant, const PRESGuid &remoteParticipant) {
    std::vector<std::pair<PRESGuid, RemoteEndpointSide>> pairs;
    {
        std::lock_guard<std::recursive_mutex> lock(book().mutex);
        const auto samePrefix = [](const PRESGuid &a, const PRESGuid &b) {
            return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId;
        };
        for (const auto &[key, p] : book().pairs) {
            if (!p->remote) continue;
            const Registered &self = localSideOf(*p);
            const Registered &other = remoteSideOf(*p);
            if (samePrefix(self.guid, localParticipant) && samePrefix(other.guid, remoteParticipant)) {
                pairs.emplace_back(self.guid, RemoteEndpointSide{other.guid, other.writer, 0});
            }
        }
    }
    for (const auto &[local, remote] : pairs) forgetRemotePair(local, remote);
}

bool remoteEndpointCryptoOf(const PRESGuid &local, const PRESGuid &remote, bool remoteWriter,
                            RemoteEndpointCrypto *out) {
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    auto found = book().pairs.find(remotePairKey(local, RemoteEndpointSide{remote, remoteWriter, 0}));
    if (found == book().pairs.end() || !found->second->remote || !found->second->tokensIn) return false;
    Pair &p = *found->second;
    const Registered &self = localSideOf(p);
    *out = RemoteEndpointCrypto{self.participant, self.table, self.crypto, remoteHandleOf(p)};
    return true;
}

bool submessagesProtectedBetweenProcesses() { return true; }

// Of the built-in endpoints only the secure endpoint-discovery twins and
// the secure participant-message pair seal their submessages with keys of
// the book; the others (announcements,
// handshake, key exchange) are told apart without its lock, since the
// security roads send them while holding the trust registry's lock.
namespace {
bool sealsThroughTheBook(uint32_t objectId) {
    if ((objectId & 0xc0u) != 0xc0u) return true;
    return objectId == mig::kEntityPublicationsSecureWriter || objectId == mig::kEntityPublicationsSecureReader ||
           objectId == mig::kEntitySubscriptionsSecureWriter || objectId == mig::kEntitySubscriptionsSecureReader ||
           objectId == mig::kEntityParticipantMessageSecureWriter ||
           objectId == mig::kEntityParticipantMessageSecureReader;
}
}  // namespace

bool localSubmessageCryptoOf(const PRESGuid &local, RemoteEndpointCrypto *out) {
    if (!sealsThroughTheBook(local.objectId)) return false;
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    auto l = book().endpoints.find(keyOf(local));
    if (l == book().endpoints.end() || (l->second.attributes & PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED) == 0) {
        return false;
    }
    const Registered &self = l->second;
    *out = RemoteEndpointCrypto{self.participant, self.table, self.crypto, nullptr};
    return true;
}

bool pairOfRemoteHandle(const void *remoteCrypto, PRESGuid *local, PRESGuid *remote) {
    if (remoteCrypto == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    // It holds the handles of the remote pairs still in the book alone.
    auto found = book().byRemoteHandle.find(remoteCrypto);
    if (found == book().byRemoteHandle.end()) return false;
    Pair &p = *found->second;
    *local = localSideOf(p).guid;
    *remote = remoteSideOf(p).guid;
    return true;
}

bool pairedWithProtectedSubmessages(const PRESGuid &remote) {
    std::lock_guard<std::recursive_mutex> lock(book().mutex);
    return book().pairedWithProtectedSubmessages.count(keyOf(remote)) != 0;
}

}  // namespace zuv::pres
