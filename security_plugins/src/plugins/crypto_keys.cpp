// Key material and the AES-256-GCM/GMAC sealing and opening under it, on
// OpenSSL's EVP interface.  A sealer's and an opener's EVP context is made
// once and keyed per session; each unit only names its IV's invocation
// field, so protecting a sample allocates nothing and sets up no cipher.  Session keys are HMAC-SHA256 of the master
// key over a label, the master salt and the session id.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

#include "participant_keys.h"

namespace qolvsecurity {

namespace {

// The most significant octet goes first: 32 is appended as 00 00 00 20.
void appendWord(Bytes *out, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(word >> shift));
}

// HMAC-SHA256 of key over label, then the parts given.
bool mac(const unsigned char key[32], const char *label, const unsigned char *a, size_t aLength, const unsigned char *b,
         size_t bLength, unsigned char out[32]) {
    // Longer input is refused rather than cut, since cutting could give two different inputs the
    // same MAC. The longest input in use here is "EndpointKeyId" with a 4-octet id, 17 octets; the
    // label goes in without its terminating zero.
    unsigned char data[64];
    const size_t labelLength = std::strlen(label);
    if (labelLength + aLength + bLength > sizeof data) return false;
    std::memcpy(data, label, labelLength);
    std::memcpy(data + labelLength, a, aLength);
    // Callers with a single part pass a null b, and memcpy must not be given a null pointer even
    // for 0 octets.
    if (bLength != 0) std::memcpy(data + labelLength + aLength, b, bLength);
    unsigned int length = 0;
    const bool ok =
        HMAC(EVP_sha256(), key, 32, data, labelLength + aLength + bLength, out, &length) != nullptr && length == 32;
    OPENSSL_cleanse(data, sizeof data);
    return ok;
}

bool sessionKeyOfMaterial(const KeyMaterial &k, const unsigned char sessionId[4], unsigned char key[32]) {
    return sessionKeyOf(k.masterKey, k.masterSalt, sessionId, key);
}

// Blocks of 16 octets that a unit of n octets takes (and one for its tag).
std::uint64_t blocksOf(size_t n) { return (std::uint64_t(n) + 15) / 16 + 1; }

// An IV is the session id (fixed for the session) then an 8-octet
// invocation field.  The context keeps the fixed part, so a unit only
// names its invocation field: the context makes the next one when
// sealing (counting up from a random start, as TLS does) and takes the
// one the header carries when opening, with no cipher set-up per unit.
constexpr size_t kInvocationSize = 8;

// One octet-string parameter of the cipher context, set or read.
bool setOctets(EVP_CIPHER_CTX *ctx, const char *name, const unsigned char *value, size_t n) {
    // The parameter type has no const form; setting a parameter only reads the value, so the cast
    // does not let the caller's octets change.
    OSSL_PARAM p[2] = {OSSL_PARAM_construct_octet_string(name, const_cast<unsigned char *>(value), n),
                       OSSL_PARAM_construct_end()};
    return EVP_CIPHER_CTX_set_params(ctx, p) == 1;
}

bool getOctets(EVP_CIPHER_CTX *ctx, const char *name, unsigned char *out, size_t n) {
    OSSL_PARAM p[2] = {OSSL_PARAM_construct_octet_string(name, out, n), OSSL_PARAM_construct_end()};
    return EVP_CIPHER_CTX_get_params(ctx, p) == 1;
}

// The context must already hold its cipher and key when this is called. For a context that seals,
// OpenSSL also draws the random start of the invocation field here, so each session begins its own
// count.
bool fixIvPart(EVP_CIPHER_CTX *ctx, const unsigned char sessionId[4]) {
    return setOctets(ctx, OSSL_CIPHER_PARAM_AEAD_TLS1_IV_FIXED, sessionId, 4);
}

// This read has an effect: it loads the IV for the coming unit and advances the invocation field.
// It is to be called once per unit, before any of the unit's data.
bool nextIv(EVP_CIPHER_CTX *ctx, unsigned char iv[kIvSize]) {
    return getOctets(ctx, OSSL_CIPHER_PARAM_AEAD_TLS1_GET_IV_GEN, iv, kIvSize);
}

bool setInvocation(EVP_CIPHER_CTX *ctx, const unsigned char invocation[kInvocationSize]) {
    return setOctets(ctx, OSSL_CIPHER_PARAM_AEAD_TLS1_SET_IV_INV, invocation, kInvocationSize);
}

bool getTag(EVP_CIPHER_CTX *ctx, unsigned char tag[kTagSize]) {
    return getOctets(ctx, OSSL_CIPHER_PARAM_AEAD_TAG, tag, kTagSize);
}

bool setTag(EVP_CIPHER_CTX *ctx, unsigned char tag[kTagSize]) {
    return setOctets(ctx, OSSL_CIPHER_PARAM_AEAD_TAG, tag, kTagSize);
}

}  // namespace

// Lengths are written before the salt and the keys, which puts the kind at 0, the salt at 8, the
// sender key id at 40, the master key at 48, the receiver key id at 80 and the last length at 84.
// That makes 88 octets without a receiver-specific key and 120 with one. keyMaterialOf reads by
// these fixed offsets, so the two must change together.
Bytes keyMaterialBytes(const KeyMaterial &k) {
    Bytes out(k.transformationKind, k.transformationKind + 4);
    appendWord(&out, sizeof k.masterSalt);
    out.insert(out.end(), k.masterSalt, k.masterSalt + sizeof k.masterSalt);
    out.insert(out.end(), k.senderKeyId, k.senderKeyId + 4);
    appendWord(&out, sizeof k.masterKey);
    out.insert(out.end(), k.masterKey, k.masterKey + sizeof k.masterKey);
    out.insert(out.end(), k.receiverKeyId, k.receiverKeyId + 4);
    if (!k.hasReceiverKey()) {
        appendWord(&out, 0);
        return out;
    }
    appendWord(&out, sizeof k.masterReceiverKey);
    out.insert(out.end(), k.masterReceiverKey, k.masterReceiverKey + sizeof k.masterReceiverKey);
    return out;
}

bool keyMaterialOf(const Bytes &b, KeyMaterial *k) {
    // The size is tested first because the words at 4, 44, 80 and 84 may be read only once the
    // buffer is known to reach them. *k is left as it was until every length has passed. The
    // transformation kind is copied without being judged here; protect and open do that.
    if ((b.size() != kKeyMaterialLength && b.size() != kReceiverKeyMaterialLength) || wordAt(&b[4]) != 32 ||
        wordAt(&b[44]) != 32) {
        return false;
    }
    // A receiver-specific key is there, of 32 octets, exactly when its id
    // is not 0.
    const bool receiverKey = wordAt(&b[80]) != 0;
    if (wordAt(&b[84]) != (receiverKey ? 32u : 0u) ||
        b.size() != (receiverKey ? kReceiverKeyMaterialLength : kKeyMaterialLength)) {
        return false;
    }
    *k = KeyMaterial{};
    std::memcpy(k->transformationKind, b.data(), 4);
    std::memcpy(k->masterSalt, b.data() + 8, 32);
    std::memcpy(k->senderKeyId, b.data() + 40, 4);
    std::memcpy(k->masterKey, b.data() + 48, 32);
    if (receiverKey) {
        std::memcpy(k->receiverKeyId, b.data() + 80, 4);
        std::memcpy(k->masterReceiverKey, b.data() + 88, 32);
    }
    return true;
}

// Id 0 means that no receiver-specific key is present, so a drawn 0 is thrown away and drawn
// again.
bool freshReceiverKey(unsigned char keyId[4], unsigned char masterKey[32]) {
    do {
        if (RAND_bytes(keyId, 4) != 1) return false;
    } while (wordAt(keyId) == 0);
    return RAND_bytes(masterKey, 32) == 1;
}

ReceiverBook::~ReceiverBook() = default;

// The key is drawn and handed to the caller before the lock is taken, so the random generator
// never runs under it. If drawing fails, the book and the caller's buffers stay unchanged.
bool ReceiverBook::enter(const void *receiver, unsigned char keyId[4], unsigned char masterKey[32]) {
    auto e = std::make_unique<Entry>();
    e->receiver = receiver;
    if (!freshReceiverKey(e->keyId, e->masterKey)) return false;
    std::memcpy(keyId, e->keyId, 4);
    std::memcpy(masterKey, e->masterKey, 32);
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(e));
    return true;
}

// One call removes one entry, the first for this receiver; an unknown receiver changes nothing.
void ReceiverBook::withdraw(const void *receiver) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->receiver != receiver) continue;
        entries_.erase(it);
        return;
    }
}

// The book stays locked from here until guard_ lets go, so the entries counted now are the ones
// macs later walks. The thread holding this object must not call enter or withdraw on the same
// book meanwhile, as the mutex is not recursive.
ReceiverMacs::ReceiverMacs(ReceiverBook *book, const unsigned char *masterSalt) : book_(book), masterSalt_(masterSalt) {
    if (book_ == nullptr) return;
    guard_ = std::unique_lock<std::mutex>(book_->lock_);
    count_ = std::min(book_->entries_.size(), kReceiverMacsMax);
}

// out needs room for count_ elements, filled in the book's order. After a false return some of
// them may already be written and none should be used.
bool ReceiverMacs::macs(const CryptoHeader &header, const unsigned char commonMac[kTagSize], ReceiverMac *out) {
    for (size_t i = 0; i < count_; ++i) {
        ReceiverBook::Entry &e = *book_->entries_[i];
        // An entry's cipher stays keyed between units, and its key depends on both session id and
        // salt. The salt is compared as well because material with another salt can happen to use
        // the same session id.
        if (!e.inSession || std::memcmp(e.sessionId, header.sessionId, 4) != 0 ||
            std::memcmp(e.salt, masterSalt_, 32) != 0) {
            unsigned char key[kSessionKeySize];
            e.inSession = sessionReceiverKeyOf(e.masterKey, masterSalt_, header.sessionId, key) && e.cipher.rekey(key);
            OPENSSL_cleanse(key, sizeof key);
            // The session id and salt are recorded only after the cipher took the key; a failure
            // leaves inSession false, so the next unit derives again.
            if (!e.inSession) return false;
            std::memcpy(e.sessionId, header.sessionId, 4);
            std::memcpy(e.salt, masterSalt_, 32);
        }
        std::memcpy(out[i].keyId, e.keyId, 4);
        if (!e.cipher.mac(header, commonMac, out[i].mac)) return false;
    }
    return true;
}

// The receiving counterpart of ReceiverMacs::macs: the key is derived again when the receiver key
// id, the session id or the salt differs from the last unit's. A sender whose material has no
// receiver-specific key fails the check instead of passing it unexamined.
bool ReceiverCheck::holds(const KeyMaterial &sender, const unsigned char *masterSalt, const CryptoHeader &header,
                          const FooterView &footer) {
    if (!sender.hasReceiverKey()) return false;
    if (!inSession_ || std::memcmp(keyId_, sender.receiverKeyId, 4) != 0 ||
        std::memcmp(sessionId_, header.sessionId, 4) != 0 || std::memcmp(salt_, masterSalt, 32) != 0) {
        unsigned char key[kSessionKeySize];
        inSession_ =
            sessionReceiverKeyOf(sender.masterReceiverKey, masterSalt, header.sessionId, key) && cipher_.rekey(key);
        OPENSSL_cleanse(key, sizeof key);
        if (!inSession_) return false;
        std::memcpy(keyId_, sender.receiverKeyId, 4);
        std::memcpy(sessionId_, header.sessionId, 4);
        std::memcpy(salt_, masterSalt, 32);
    }
    return cipher_.holds(header, footer, sender.receiverKeyId);
}

// The kind sits in the last of four octets, the others 0. The receiver-specific fields are not
// touched, and after a false return the material may be partly filled.
bool freshKeyMaterial(unsigned char kind, KeyMaterial *k) {
    std::memset(k->transformationKind, 0, 4);
    k->transformationKind[3] = kind;
    return RAND_bytes(k->masterKey, sizeof k->masterKey) == 1 && RAND_bytes(k->masterSalt, sizeof k->masterSalt) == 1 &&
           RAND_bytes(k->senderKeyId, sizeof k->senderKeyId) == 1;
}

// The id is the first 4 octets of the MAC, so whoever holds the revision and the base id computes
// the same one with nothing exchanged. Should the MAC repeat a base id of 12 34 56 78, the result
// becomes 92 34 56 78.
bool revisedKeyId(const KeyMaterial &revision, const unsigned char baseKeyId[4], unsigned char out[4]) {
    unsigned char id[32];
    const bool ok = mac(revision.masterKey, "EndpointKeyId", baseKeyId, 4, nullptr, 0, id);
    if (ok) {
        std::memcpy(out, id, 4);
        // A revision always names itself by another key id than the base.
        if (std::memcmp(out, baseKeyId, 4) == 0) out[0] ^= 0x80;
    }
    OPENSSL_cleanse(id, sizeof id);
    return ok;
}

// Of the base only the kind and the sender key id enter; its master key plays no part. The label
// differs for key and id, which are both derived under the revision's master key, so the public id
// is not the start of the secret key. *out is written only when all three derivations succeed.
bool revisedKeyMaterial(const KeyMaterial &revision, const KeyMaterial &base, KeyMaterial *out) {
    KeyMaterial k;
    std::memcpy(k.transformationKind, base.transformationKind, 4);
    const bool ok = mac(revision.masterKey, "EndpointKey", base.senderKeyId, 4, nullptr, 0, k.masterKey) &&
                    mac(revision.masterSalt, "EndpointSalt", base.senderKeyId, 4, nullptr, 0, k.masterSalt) &&
                    revisedKeyId(revision, base.senderKeyId, k.senderKeyId);
    if (ok) *out = k;
    OPENSSL_cleanse(&k, sizeof k);
    return ok;
}

Sealer::Sealer() : ctx_(EVP_CIPHER_CTX_new()) {}

Sealer::~Sealer() {
    EVP_CIPHER_CTX_free(ctx_);
    OPENSSL_cleanse(&keys_, sizeof keys_);
}

// Only the material is stored; the cipher is keyed by renewSession at the next protect. A limit of
// 0 selects the default.
void Sealer::rekey(const KeyMaterial &keys, std::uint64_t blockLimit) {
    keys_ = keys;
    blockLimit_ = blockLimit != 0 ? blockLimit : kDefaultBlockLimit;
    inSession_ = false;
}

// The first session id under given material is random and later ones count up from it, wrapping
// from FFFFFFFF to 0, so an id comes back only after 2^32 renewals. After a failure the next
// attempt starts from a random id again.
bool Sealer::renewSession() {
    if (!inSession_) {
        unsigned char random[4];
        if (RAND_bytes(random, sizeof random) != 1) return false;
        sessionId_ = wordAt(random);
    } else {
        ++sessionId_;
    }
    unsigned char id[4];
    unsigned char key[32];
    putWord(id, sessionId_);
    // The order matters: the fixed IV part can be set only on a context that has its cipher and
    // key. No IV is given to the init because nextIv supplies one for each unit.
    const bool ok = sessionKeyOfMaterial(keys_, id, key) &&
                    EVP_EncryptInit_ex(ctx_, EVP_aes_256_gcm(), nullptr, key, nullptr) == 1 && fixIvPart(ctx_, id);
    OPENSSL_cleanse(key, sizeof key);
    inSession_ = ok;
    blocks_ = 0;
    return ok;
}

// With the GCM kind, out receives n octets of ciphertext; with the other protecting kind, out is
// not written and the data is only authenticated. The header may already be filled when the call
// fails, so it counts only together with a true return.
bool Sealer::protect(unsigned char kind, const unsigned char *in, size_t n, CryptoHeader *header, unsigned char *out,
                     unsigned char tag[kTagSize]) {
    if (ctx_ == nullptr || !isProtecting(kind) || n > size_t(INT32_MAX)) return false;
    // For 100 octets this is 7 blocks and one for the tag, 8 in all; an empty unit takes 1. The
    // test comes before sealing, so a unit that would cross the limit opens a new session instead.
    // One that exceeds the limit alone is still sealed, in a session of its own.
    const std::uint64_t need = blocksOf(n);
    if (!inSession_ || blocks_ + need > blockLimit_) {
        if (!renewSession()) return false;
    }
    unsigned char iv[kIvSize];
    // The IV is spent from here on: if a later step fails, the next unit still gets another one.
    // Reusing an IV under the same key would break GCM.
    if (!nextIv(ctx_, iv)) return false;
    blocks_ += need;
    std::memset(header->kind, 0, 4);
    header->kind[3] = kind;
    std::memcpy(header->keyId, keys_.senderKeyId, 4);
    std::memcpy(header->sessionId, iv, 4);
    std::memcpy(header->ivSuffix, iv + 4, kInvocationSize);
    int length = 0;
    bool ok = true;
    // An empty unit skips the update, and the tag then covers no data. A null output pointer makes
    // the update take the input as additional authenticated data.
    if (n != 0) {
        ok = kind == kAes256Gcm ? EVP_EncryptUpdate(ctx_, out, &length, in, int(n)) == 1 && size_t(length) == n
                                : EVP_EncryptUpdate(ctx_, nullptr, &length, in, int(n)) == 1;
    }
    // GCM leaves no partial block, so the final step writes nothing here; it completes the tag,
    // which can be read only afterwards.
    unsigned char rest[16];
    return ok && EVP_EncryptFinal_ex(ctx_, rest, &length) == 1 && getTag(ctx_, tag);
}

Opener::Opener() : ctx_(EVP_CIPHER_CTX_new()) {}

Opener::~Opener() {
    EVP_CIPHER_CTX_free(ctx_);
    OPENSSL_cleanse(&keys_, sizeof keys_);
}

void Opener::rekey(const KeyMaterial &keys) {
    keys_ = keys;
    keyed_ = true;
    inSession_ = false;
}

// Until the next rekey, keyedTo answers false and open refuses every unit.
void Opener::forget() {
    OPENSSL_cleanse(&keys_, sizeof keys_);
    keyed_ = false;
    inSession_ = false;
}

bool Opener::keyedTo(const unsigned char keyId[4]) const {
    return keyed_ && std::memcmp(keys_.senderKeyId, keyId, 4) == 0;
}

// The opener must already be keyed to the header's key id, which RemoteEndpointKeys::selectKeys
// arranges for a remote endpoint; open does not look for keys itself.
bool Opener::open(const CryptoHeader &header, const unsigned char *content, size_t n, unsigned char *out,
                  const unsigned char tag[kTagSize]) {
    const unsigned char kind = header.kind[3];
    if (ctx_ == nullptr || !isProtecting(kind) || header.kind[0] != 0 || header.kind[1] != 0 || header.kind[2] != 0 ||
        !keyedTo(header.keyId) || n > size_t(INT32_MAX)) {
        return false;
    }
    // Units of one session share the derived key. When units of two sessions alternate, each
    // change costs a derivation and a cipher set-up, but the result is the same.
    if (!inSession_ || std::memcmp(sessionId_, header.sessionId, 4) != 0) {
        unsigned char key[32];
        inSession_ = sessionKeyOfMaterial(keys_, header.sessionId, key) &&
                     EVP_DecryptInit_ex(ctx_, EVP_aes_256_gcm(), nullptr, key, nullptr) == 1 &&
                     fixIvPart(ctx_, header.sessionId);
        OPENSSL_cleanse(key, sizeof key);
        if (!inSession_) return false;
        std::memcpy(sessionId_, header.sessionId, 4);
    }
    int length = 0;
    // This starts a new unit in the context and must come before its data. The whole field is
    // taken from the header, so units of a session can be opened in any order.
    bool ok = setInvocation(ctx_, header.ivSuffix);
    if (ok && n != 0) {
        ok = kind == kAes256Gcm ? EVP_DecryptUpdate(ctx_, out, &length, content, int(n)) == 1 && size_t(length) == n
                                : EVP_DecryptUpdate(ctx_, nullptr, &length, content, int(n)) == 1;
    }
    unsigned char expected[kTagSize];
    // The parameter helper takes a pointer that is not const, hence the copy. The tag has to be
    // set before the final step, which is where it is compared.
    std::memcpy(expected, tag, kTagSize);
    unsigned char rest[16];
    ok = ok && setTag(ctx_, expected) && EVP_DecryptFinal_ex(ctx_, rest, &length) == 1;
    // GCM decryption has written plaintext to out before the tag is checked, so a failed unit is
    // wiped and no unauthenticated text remains.
    if (!ok && kind == kAes256Gcm && out != nullptr && n != 0) OPENSSL_cleanse(out, n);
    return ok;
}

RevisionBook::~RevisionBook() {
    for (KeyRevision &r : revisions) OPENSSL_cleanse(&r, sizeof r);
}

// No lock is taken here. The caller holds the book's lock during the call and for as long as it
// uses the pointer, as followRevision does.
const KeyRevision *RevisionBook::find(std::uint32_t number) const {
    for (const KeyRevision &r : revisions) {
        if (r.number == number) return &r;
    }
    return nullptr;
}

// A revision of 0 asks for the book's active one, and an active number of 0 means the endpoint's
// base keys. With revision 0, active 3 and sealerRevision 2, the material for 3 is derived and the
// sealers are keyed to it. When the number already matches, no lock is taken.
bool LocalEndpointKeys::followRevision(std::uint32_t revision) {
    const std::uint32_t active = revision != 0 ? revision : book != nullptr ? book->active.load() : 0;
    if (active == sealerRevision) return true;
    KeyMaterial k = keys;
    KeyMaterial p = payloadKeys;
    bool ok = true;
    if (active != 0) {
        if (book == nullptr) return false;
        std::lock_guard<std::mutex> guard(book->lock);
        const KeyRevision *r = book->find(active);
        ok = r != nullptr && revisedKeyMaterial(r->keys, keys, &k) &&
             (!separatePayloadKeys || revisedKeyMaterial(r->keys, payloadKeys, &p));
    }
    // Both sealers change together, and only after every derivation succeeded; otherwise they keep
    // their keys and sealerRevision still describes them.
    if (ok) {
        sealer.rekey(k, blockLimit);
        if (separatePayloadKeys) payloadSealer.rekey(p, blockLimit);
        sealerRevision = active;
    }
    OPENSSL_cleanse(&k, sizeof k);
    OPENSSL_cleanse(&p, sizeof p);
    return ok;
}

// The base keys are compared first, as they need neither lock nor derivation. Revised material is
// derived anew on each call and not kept.
bool LocalEndpointKeys::ownKeys(const unsigned char keyId[4], KeyMaterial *out) const {
    const KeyMaterial *bases[] = {&keys, separatePayloadKeys ? &payloadKeys : nullptr};
    for (const KeyMaterial *base : bases) {
        if (base != nullptr && std::memcmp(base->senderKeyId, keyId, 4) == 0) {
            *out = *base;
            return true;
        }
    }
    if (book == nullptr) return false;
    std::lock_guard<std::mutex> guard(book->lock);
    for (const KeyRevision &r : book->revisions) {
        for (const KeyMaterial *base : bases) {
            // Each candidate is derived straight into *out, so it may hold material for another
            // key id until one matches; the wipe at the end clears the last one when none does.
            if (base != nullptr && revisedKeyMaterial(r.keys, *base, out) &&
                std::memcmp(out->senderKeyId, keyId, 4) == 0) {
                return true;
            }
        }
    }
    OPENSSL_cleanse(out, sizeof *out);
    return false;
}

// The lookups run from cheapest to dearest: the opener's present keys, the base keys, revisions
// already derived, then the book. The opener is rekeyed only on a match, so an unknown id leaves
// it as it was. The list of derived revisions has no lock of its own here, so calls for one
// endpoint must not overlap.
bool RemoteEndpointKeys::selectKeys(Opener &which, const unsigned char keyId[4]) {
    if (!hasKeys) return false;
    if (which.keyedTo(keyId)) return true;
    if (std::memcmp(keys.senderKeyId, keyId, 4) == 0) {
        which.rekey(keys);
        return true;
    }
    if (hasPayloadKeys && std::memcmp(payloadKeys.senderKeyId, keyId, 4) == 0) {
        which.rekey(payloadKeys);
        return true;
    }
    for (const KeyRevision &r : revised) {
        if (std::memcmp(r.keys.senderKeyId, keyId, 4) == 0) {
            which.rekey(r.keys);
            return true;
        }
    }
    // A revision of the peer not derived yet: derive the endpoint's
    // material under each, once.
    if (book == nullptr) return false;
    std::lock_guard<std::mutex> guard(book->lock);
    for (const KeyRevision &r : book->revisions) {
        bool known = false;
        // The number identifies a revision, not an entry: an endpoint with separate payload keys
        // gets two entries under the same number.
        for (const KeyRevision &d : revised) known = known || d.number == r.number;
        if (known) continue;
        // The payloads' material, where it has one of its own, is revised
        // beside the first.
        const KeyMaterial *bases[] = {&keys, hasPayloadKeys ? &payloadKeys : nullptr};
        for (const KeyMaterial *base : bases) {
            if (base == nullptr) continue;
            KeyRevision d;
            d.number = r.number;
            const bool ok = revisedKeyMaterial(r.keys, *base, &d.keys);
            if (ok) revised.push_back(d);
            // The list keeps its own copy, so the one on the stack is wiped whether or not the
            // derivation succeeded.
            OPENSSL_cleanse(&d, sizeof d);
            if (!ok) return false;
        }
    }
    // The new entries are searched only after all revisions are derived, so later units under any
    // of them are found without the book's lock.
    for (const KeyRevision &r : revised) {
        if (std::memcmp(r.keys.senderKeyId, keyId, 4) == 0) {
            which.rekey(r.keys);
            return true;
        }
    }
    return false;
}

}  // namespace qolvsecurity
