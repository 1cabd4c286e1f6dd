// Cryptography's classification of an incoming secure submessage: its
// prefix is read through the participant library's framing call-backs and
// its key id names the sender, a remote writer or reader matched with one
// of the receiving participant's endpoints, or the remote participant
// itself.  Each remote participant record indexes its endpoints by the key
// ids their submessages carry (their own, and the one each takes under
// every revision of the peer received), so that a submessage is placed in
// one lookup, whatever the number of endpoints.
#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "dds_c/dds_c_trust_submessages.h"
#include "participant_keys.h"
#include "qolvcore/mig_trust_submessage.h"
#include "qolvcore/pres_type_plugin.h"

namespace qolvsecurity {

namespace {

// Categories a secure submessage is given.
constexpr DDS_Long kInfoSubmessage = 1;
constexpr DDS_Long kWriterSubmessage = 2;
constexpr DDS_Long kReaderSubmessage = 3;

// Key ids an endpoint keeps beside its own: one per revision kept.
constexpr size_t kRevisionKeyIdsKept = 32;

}  // namespace

void KeyIndex::add(const Found &endpoint) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_[endpoint.remote].found = endpoint;
}

void KeyIndex::index(Entry &entry, std::uint32_t keyId) {
    if (std::find(entry.keyIds.begin(), entry.keyIds.end(), keyId) != entry.keyIds.end()) return;
    // The oldest revision's id goes first; the endpoint's own stays.
    if (entry.keyIds.size() > kRevisionKeyIdsKept) {
        unindex(entry.found.remote, entry.keyIds[1]);
        entry.keyIds.erase(entry.keyIds.begin() + 1);
    }
    entry.keyIds.push_back(keyId);
    byKeyId_.emplace(keyId, entry.found.remote);
}

void KeyIndex::unindex(RemoteEndpointKeys *remote, std::uint32_t keyId) {
    auto [first, last] = byKeyId_.equal_range(keyId);
    for (auto it = first; it != last;) {
        it = it->second == remote ? byKeyId_.erase(it) : std::next(it);
    }
}

void KeyIndex::enterKeys(RemoteEndpointKeys *remote, const KeyMaterial &keys, RevisionBook *book) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(remote);
    if (it == entries_.end()) return;
    Entry &entry = it->second;
    for (std::uint32_t keyId : entry.keyIds) unindex(remote, keyId);
    entry.keyIds.clear();
    entry.keyed = true;
    entry.found.most = keys.transformationKind[3];
    std::memcpy(entry.baseKeyId, keys.senderKeyId, 4);
    index(entry, wordAt(keys.senderKeyId));
    if (book == nullptr) return;
    std::lock_guard<std::mutex> bookGuard(book->lock);
    for (const KeyRevision &r : book->revisions) {
        unsigned char id[4];
        if (revisedKeyId(r.keys, entry.baseKeyId, id)) index(entry, wordAt(id));
    }
}

void KeyIndex::enterRevision(const KeyRevision &revision) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto &[remote, entry] : entries_) {
        unsigned char id[4];
        if (entry.keyed && revisedKeyId(revision.keys, entry.baseKeyId, id)) index(entry, wordAt(id));
    }
}

void KeyIndex::remove(RemoteEndpointKeys *remote) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(remote);
    if (it == entries_.end()) return;
    for (std::uint32_t keyId : it->second.keyIds) unindex(remote, keyId);
    entries_.erase(it);
}

bool KeyIndex::find(const unsigned char keyId[4], unsigned char kind, Found *out) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto [first, last] = byKeyId_.equal_range(wordAt(keyId));
    for (auto it = first; it != last; ++it) {
        const Found &f = entries_.at(it->second).found;
        // Never weaker than the receiving endpoint's topic asks, never
        // stronger than the sender's material allows; the receiving
        // endpoint still there.
        if (kind >= f.least && kind <= f.most && !f.localLife.expired()) {
            *out = f;
            return true;
        }
    }
    return false;
}

void indexEndpointKeys(RemoteEndpointKeys *remote) {
    if (remote->index != nullptr) remote->index->enterKeys(remote, remote->keys, remote->book.get());
}

void unindexEndpoint(RemoteEndpointKeys *remote) {
    if (remote->index != nullptr) remote->index->remove(remote);
}

namespace {

// The key id and kind of a secure submessage's prefix, read through the
// framing call-backs (its lengths checked there).
bool prefixOf(const REDABuffer *in, MIGRtpsTrustPrefix *prefix) {
    if (in == nullptr || in->pointer == nullptr || in->length <= 0) return false;
    MIGRtpsTrustStream s{reinterpret_cast<unsigned char *>(in->pointer), std::uint32_t(in->length)};
    return DDS_DomainParticipantTrustPlugins_deserialize_prefix_submsg(&s, MIG_RTPS_SEC_PREFIX, prefix) != 0;
}

// The participant's own key: a submessage of neither endpoint kind.
bool participantKeyOf(RemoteKeys *remote, const unsigned char keyId[4], unsigned char kind) {
    std::lock_guard<UnitLock> guard(remote->messages.lock);
    return remote->hasKeys && std::memcmp(remote->keys.senderKeyId, keyId, 4) == 0 &&
           kind == remote->keys.transformationKind[3];
}

// b and c receive the writer's and the reader's crypto handles (the remote
// one and the local one it was matched with); d is the submessage from its
// SEC_PREFIX on; e and f the receiving and the sending participant's
// crypto handles.
DDS_Boolean preprocessSubmessage(DDS_TrustInterceptorPlugin *, DDS_Long *category, void *b, void *c, void *d, void *e,
                                 void *f, DDS_TrustPluginException *ex) {
    auto *writerOut = static_cast<DDS_TrustHandle *>(b);
    auto *readerOut = static_cast<DDS_TrustHandle *>(c);
    const LocalKeys *local = recordOf<LocalKeys>(e);
    RemoteKeys *remote = recordOf<RemoteKeys>(f);
    if (category == nullptr || writerOut == nullptr || readerOut == nullptr)
        return refuse(ex, "no room for the result");
    if (local == nullptr || remote == nullptr || remote->local != local) {
        return refuse(ex, "not a local participant and a remote participant matched with it");
    }
    MIGRtpsTrustPrefix prefix{};
    if (!prefixOf(static_cast<const REDABuffer *>(d), &prefix)) return refuse(ex, "secure prefix malformed or cut");
    const unsigned char kind = prefix.transformationKind[3];
    if (prefix.transformationKind[0] != 0 || prefix.transformationKind[1] != 0 || prefix.transformationKind[2] != 0 ||
        !isProtecting(kind)) {
        return refuse(ex, "unknown transformation kind");
    }
    KeyIndex::Found found;
    if (remote->endpoints->find(prefix.keyId, kind, &found)) {
        const DDS_TrustHandle localEndpoint = const_cast<void *>(found.local);
        *category = found.writer ? kWriterSubmessage : kReaderSubmessage;
        *writerOut = found.writer ? handleOf(found.remote) : localEndpoint;
        *readerOut = found.writer ? localEndpoint : handleOf(found.remote);
        return DDS_BOOLEAN_TRUE;
    }
    if (participantKeyOf(remote, prefix.keyId, kind)) {
        *category = kInfoSubmessage;
        *writerOut = nullptr;
        *readerOut = nullptr;
        return DDS_BOOLEAN_TRUE;
    }
    return refuse(ex, "no endpoint of the sender holds the key id for this transformation kind");
}

}  // namespace

void fillPreprocessing(DDS_TrustInterceptorPlugin *t) { t->preprocess_interceptor_submsg = preprocessSubmessage; }

}  // namespace qolvsecurity
