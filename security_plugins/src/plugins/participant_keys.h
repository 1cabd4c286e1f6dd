// The key material cryptography keeps: a local participant's own and its
// key revisions, a matched remote participant's key-exchange keys and what
// the peer sent of its own, a local endpoint's keys and a matched remote
// endpoint's.  Sealing and opening run on one EVP context per key holder,
// reused for every sample: nothing is allocated per sample.
#ifndef QOLVSECURITY_PARTICIPANT_KEYS_H
#define QOLVSECURITY_PARTICIPANT_KEYS_H

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "plugins.h"
#include "protected_forms.h"
#include "qolvcore/osapi_spin_lock.h"

namespace qolvsecurity {

constexpr const char kCryptoTokenClass[] = "DDS:Crypto:AES_GCM_GMAC";
constexpr const char kKeyMaterialProperty[] = "dds.cryp.keymat";
constexpr const char kRevisionProperty[] = "dds.cryp.revision";

// Sessions are renewed before they protect this many 16-octet blocks,
// unless the participant's properties say fewer.
constexpr std::uint64_t kDefaultBlockLimit = std::uint64_t(1) << 32;

// One participant's or endpoint's key material as its tokens carry it.
// With origin authentication the tokens sent to one receiver also carry
// the receiver-specific key the sender made for that receiver alone (key
// id 0: none).
struct KeyMaterial {
    unsigned char transformationKind[4] = {};
    unsigned char masterSalt[32] = {};
    unsigned char senderKeyId[4] = {};
    unsigned char masterKey[32] = {};
    unsigned char receiverKeyId[4] = {};
    unsigned char masterReceiverKey[32] = {};
    bool hasReceiverKey() const { return wordAt(receiverKeyId) != 0; }
};

// transformation kind, salt (length-prefixed), sender key id, key
// (length-prefixed), then the receiver-specific key id and key
// (length-prefixed, empty without one).
constexpr size_t kKeyMaterialLength = 4 + (4 + 32) + 4 + (4 + 32) + 4 + 4;
constexpr size_t kReceiverKeyMaterialLength = kKeyMaterialLength + 32;

Bytes keyMaterialBytes(const KeyMaterial &k);
// Read back what keyMaterialBytes wrote; the length is checked first.
bool keyMaterialOf(const Bytes &b, KeyMaterial *k);
// A fresh random receiver-specific key (never key id 0).
bool freshReceiverKey(unsigned char keyId[4], unsigned char masterKey[32]);
// Fresh random key material of the kind given.
bool freshKeyMaterial(unsigned char kind, KeyMaterial *k);
// The key material of a key revision for an endpoint whose own material
// is base: key, salt and key id derived from the revision's by
// HMAC-SHA256 over the endpoint's key id, so that only holders of the
// revision can follow the endpoint into it.
bool revisedKeyMaterial(const KeyMaterial &revision, const KeyMaterial &base, KeyMaterial *out);
// The key id alone of that material: what a submessage under it carries.
bool revisedKeyId(const KeyMaterial &revision, const unsigned char baseKeyId[4], unsigned char out[4]);

// The lock of one sealer or opener: held while one unit is sealed or
// opened, a few hundred nanoseconds for a small sample.
using UnitLock = zuv::osapi::SpinLock;

// Protects units under one key material: each unit gets the next IV of the
// current session (the session id, then an invocation field the cipher
// context counts up, so no IV repeats), and the session, with its key
// derived from the master key and salt, is renewed before it protects
// more blocks than its limit.  ENCRYPT seals with AES-256-GCM, SIGN
// computes the GMAC over the clear data.  Nothing else is authenticated
// with a unit (not its crypto header), as peers of other makes seal.
class Sealer {
public:
    Sealer();
    ~Sealer();
    Sealer(const Sealer &) = delete;
    Sealer &operator=(const Sealer &) = delete;
    bool ready() const { return ctx_ != nullptr; }
    // Takes new key material; a new random session follows.
    void rekey(const KeyMaterial &keys, std::uint64_t blockLimit);
    const KeyMaterial &keys() const { return keys_; }
    // Fills the header, then encrypts in into out (kind ENCRYPT; out may
    // be in) or authenticates it (SIGN, out unused).
    bool protect(unsigned char kind, const unsigned char *in, size_t n, CryptoHeader *header, unsigned char *out,
                 unsigned char tag[kTagSize]);
    UnitLock lock;

private:
    bool renewSession();
    KeyMaterial keys_;
    std::uint64_t blockLimit_ = kDefaultBlockLimit;
    std::uint64_t blocks_ = 0;
    std::uint32_t sessionId_ = 0;
    bool inSession_ = false;
    EVP_CIPHER_CTX *ctx_ = nullptr;
};

// Checks and opens units protected under one key material: refuses a key
// id or kind other than the material's, then a tag that does not hold.
// The session key of the last session seen is kept.
class Opener {
public:
    Opener();
    ~Opener();
    Opener(const Opener &) = delete;
    Opener &operator=(const Opener &) = delete;
    void rekey(const KeyMaterial &keys);
    // Keyed to no material: opens nothing until rekeyed.
    void forget();
    // Keyed to the material of the key id given.
    bool keyedTo(const unsigned char keyId[4]) const;
    const KeyMaterial &keys() const { return keys_; }
    // Decrypts content into out (ENCRYPT) or checks the GMAC of the clear
    // content (SIGN, out unused).  On failure out is wiped.
    bool open(const CryptoHeader &header, const unsigned char *content, size_t n, unsigned char *out,
              const unsigned char tag[kTagSize]);
    UnitLock lock;

private:
    KeyMaterial keys_;
    bool keyed_ = false;
    unsigned char sessionId_[4] = {};
    bool inSession_ = false;
    EVP_CIPHER_CTX *ctx_ = nullptr;
};

// A key revision of a local participant, or one a peer sent.
struct KeyRevision {
    std::uint32_t number = 0;
    KeyMaterial keys;
};

// A participant's key revisions, shared with its endpoints' records so
// that they stay valid in whatever order handles are given back.
struct RevisionBook {
    ~RevisionBook();
    std::mutex lock;
    // Oldest first.
    std::vector<KeyRevision> revisions;
    std::uint32_t last = 0;
    // The revision local endpoints encode with (0: their own material).
    std::atomic<std::uint32_t> active{0};
    // The revision of the number given, under lock; null when unknown.
    const KeyRevision *find(std::uint32_t number) const;
};

// Receivers a unit carries MACs for at most: the rooms callers keep for
// the footer follow it.
constexpr size_t kReceiverMacsMax = 8;

// The receiver-specific keys a local participant or endpoint gave its
// matched remote participants or endpoints, one each (sent only to that
// receiver in its tokens).  Each unit the local one seals carries a MAC
// under every key here, so that a message that fans out to several
// receivers serves each.  Shared with the remote records, which enter
// and withdraw their own key, in whatever order handles are given back.
class ReceiverBook {
public:
    ~ReceiverBook();
    // A fresh key for the receiver (its record, compared only).
    bool enter(const void *receiver, unsigned char keyId[4], unsigned char masterKey[32]);
    void withdraw(const void *receiver);

private:
    friend class ReceiverMacs;
    struct Entry {
        ~Entry() { OPENSSL_cleanse(masterKey, sizeof masterKey); }
        const void *receiver = nullptr;
        unsigned char keyId[4] = {};
        unsigned char masterKey[32] = {};
        // Keyed with the session key of the last session sealed under,
        // derived with the salt kept.
        bool inSession = false;
        unsigned char sessionId[4] = {};
        unsigned char salt[32] = {};
        ReceiverMacCipher cipher;
    };
    std::mutex lock_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// The receiver MACs of one unit sealed under the salt given: holds the
// book's lock from construction on, so that the receivers counted are
// those the MACs are made for.
class ReceiverMacs {
public:
    ReceiverMacs(ReceiverBook *book, const unsigned char *masterSalt);
    size_t count() const { return count_; }
    bool macs(const CryptoHeader &header, const unsigned char commonMac[kTagSize], ReceiverMac *out);

private:
    ReceiverBook *book_;
    std::unique_lock<std::mutex> guard_;
    const unsigned char *masterSalt_;
    size_t count_ = 0;
};

// What a receiver checks of the MAC made for it: the key the sender gave
// it (in the key material of the sender's tokens) and the session key of
// the last session seen.  Under the opener's lock.
class ReceiverCheck {
public:
    // Whether the footer holds a MAC for the key that holds; the key is
    // the sender's material's receiver-specific key under its salt.
    bool holds(const KeyMaterial &sender, const unsigned char *masterSalt, const CryptoHeader &header,
               const FooterView &footer);

private:
    bool inSession_ = false;
    unsigned char keyId_[4] = {};
    unsigned char sessionId_[4] = {};
    unsigned char salt_[32] = {};
    ReceiverMacCipher cipher_;
};

struct RemoteEndpointKeys;

// The remote endpoints registered under one matched remote participant,
// found by the key id a secure submessage of theirs carries: each one's
// own key id once its tokens came, and the key id it takes under each
// revision of the peer received since.  Shared with the endpoints'
// records, so that either may be given back first.
class KeyIndex {
public:
    // What a found endpoint is, copied when it was registered: the local
    // endpoint it was matched with may be given back before it.
    struct Found {
        RemoteEndpointKeys *remote = nullptr;
        const void *local = nullptr;
        // Expires when the local endpoint is given back.
        std::weak_ptr<const int> localLife;
        bool writer = false;
        // The kind the local endpoint's topic asks of submessages, and
        // the strongest the remote endpoint's material allows.
        unsigned char least = kNoTransformation;
        unsigned char most = kNoTransformation;
    };
    // Registers the endpoint, not found until its keys are entered.
    void add(const Found &endpoint);
    // The endpoint's own material arrived (again): its key id and those
    // it takes under the peer's revisions in book replace what it had.
    void enterKeys(RemoteEndpointKeys *remote, const KeyMaterial &keys, RevisionBook *book);
    // A revision of the peer arrived: every endpoint with keys gains the
    // key id it takes under it.
    void enterRevision(const KeyRevision &revision);
    void remove(RemoteEndpointKeys *remote);
    // The endpoint whose material carries the key id and allows the kind;
    // false when none.
    bool find(const unsigned char keyId[4], unsigned char kind, Found *out) const;

private:
    struct Entry {
        Found found;
        bool keyed = false;
        unsigned char baseKeyId[4] = {};
        // Its own key id first, then one per revision, oldest first.
        std::vector<std::uint32_t> keyIds;
    };
    void index(Entry &entry, std::uint32_t keyId);
    void unindex(RemoteEndpointKeys *remote, std::uint32_t keyId);
    mutable std::mutex lock_;
    std::unordered_map<RemoteEndpointKeys *, Entry> entries_;
    std::unordered_multimap<std::uint32_t, RemoteEndpointKeys *> byKeyId_;
};

struct LocalKeys : Handle {
    static constexpr HandleKind kKind = HandleKind::localCrypto;
    LocalKeys() : Handle(kKind) {}
    ~LocalKeys() { OPENSSL_cleanse(&keys, sizeof keys); }
    KeyMaterial keys;
    std::uint64_t blockLimit = kDefaultBlockLimit;
    // Whole messages carry a MAC for each receiver: one receiver-specific
    // key per matched remote participant, in receivers.
    bool originAuthenticated = false;
    std::shared_ptr<ReceiverBook> receivers = std::make_shared<ReceiverBook>();
    // Whole messages this participant sends.
    Sealer messages;
    std::shared_ptr<RevisionBook> book = std::make_shared<RevisionBook>();
};

struct RemoteKeys : Handle {
    static constexpr HandleKind kKind = HandleKind::remoteCrypto;
    RemoteKeys() : Handle(kKind) {}
    ~RemoteKeys() {
        if (receivers != nullptr) receivers->withdraw(this);
        OPENSSL_cleanse(masterReceiverKey, sizeof masterReceiverKey);
        OPENSSL_cleanse(kxMasterSalt, sizeof kxMasterSalt);
        OPENSSL_cleanse(kxMasterKey, sizeof kxMasterKey);
        OPENSSL_cleanse(&keys, sizeof keys);
    }
    // For the key-exchange messages with the peer.
    unsigned char kxMasterSalt[32] = {};
    unsigned char kxMasterKey[32] = {};
    // What the peer sent of its own, once it has (with the
    // receiver-specific key it made for the local participant, if any).
    bool hasKeys = false;
    KeyMaterial keys;
    // The receiver-specific key the local participant made for the peer
    // (entered in its receivers), when its messages carry receiver MACs.
    bool ownReceiverKey = false;
    unsigned char receiverKeyId[4] = {};
    unsigned char masterReceiverKey[32] = {};
    std::shared_ptr<ReceiverBook> receivers;
    // The local participant asks the peer's messages for a MAC for it.
    bool receiverMacRequired = false;
    // Whole messages the peer sends, and their MAC for the local
    // participant; under messages.lock.
    Opener messages;
    ReceiverCheck receiverCheck;
    // The revisions the peer sent.
    std::shared_ptr<RevisionBook> book = std::make_shared<RevisionBook>();
    // The local participant it was registered with: compared, never
    // followed.
    const LocalKeys *local = nullptr;
    // Its endpoints by the key ids of their submessages.
    std::shared_ptr<KeyIndex> endpoints = std::make_shared<KeyIndex>();
};

// A local writer or reader: its own key material (what its tokens carry)
// and the sealer of what it sends, which follows the participant's active
// revision.
struct LocalEndpointKeys : Handle {
    static constexpr HandleKind kKind = HandleKind::localEndpointCrypto;
    LocalEndpointKeys() : Handle(kKind) {}
    ~LocalEndpointKeys() {
        OPENSSL_cleanse(&keys, sizeof keys);
        OPENSSL_cleanse(&payloadKeys, sizeof payloadKeys);
    }
    bool writer = false;
    // The participant's volatile-secure writer or reader: what it sends a
    // peer and what the peer's counterpart sends it is protected by the
    // key-exchange key of the pair's handshake, one per peer.
    bool keyExchange = false;
    // Lives as long as the record: what refers to it without owning it
    // sees it go.
    std::shared_ptr<const int> life = std::make_shared<const int>(0);
    // The participant's revisions and session block limit.
    std::shared_ptr<RevisionBook> book;
    std::uint64_t blockLimit = kDefaultBlockLimit;
    // How payloads and submessages are protected (a kind, or none).
    unsigned char payloadKind = kNoTransformation;
    unsigned char submessageKind = kNoTransformation;
    // Submessages carry a MAC for each matched remote endpoint, under the
    // receiver-specific key made for it.
    bool originAuthenticated = false;
    std::shared_ptr<ReceiverBook> receivers = std::make_shared<ReceiverBook>();
    KeyMaterial keys;
    Sealer sealer;
    // Where submessages and payloads are protected differently (one signed,
    // the other encrypted), payloads go under a material of their own, of
    // their kind and key id, sent as a second token (as peers of other
    // makes key them); its sealer follows the sealer's revision, under
    // sealer.lock.
    bool separatePayloadKeys = false;
    KeyMaterial payloadKeys;
    Sealer payloadSealer;
    // The revision the sealer's keys come from (none yet: kUnkeyed);
    // under sealer.lock.
    static constexpr std::uint32_t kUnkeyed = 0xffffffffu;
    std::uint32_t sealerRevision = kUnkeyed;
    // Opens what the endpoint itself sealed, to seal it again under newer
    // keys; under own.lock.
    Opener own;
    // The material the endpoint sealed under with the key id given: its
    // own, or that of one of the participant's revisions.
    bool ownKeys(const unsigned char keyId[4], KeyMaterial *out) const;
    // What seals its payloads.
    Sealer &payloadSealing() { return separatePayloadKeys ? payloadSealer : sealer; }
    // Keys the sealer to the revision given (0: the participant's active
    // one); false for a revision not known.  Under sealer.lock.
    bool followRevision(std::uint32_t revision);
};

// A matched remote endpoint, seen from a local one: the key material it
// sent in its tokens, and the revisions of it derived so far.
struct RemoteEndpointKeys : Handle {
    static constexpr HandleKind kKind = HandleKind::remoteEndpointCrypto;
    RemoteEndpointKeys() : Handle(kKind) {}
    ~RemoteEndpointKeys() {
        if (receivers != nullptr) receivers->withdraw(this);
        OPENSSL_cleanse(masterReceiverKey, sizeof masterReceiverKey);
        OPENSSL_cleanse(&payloadKeys, sizeof payloadKeys);
        OPENSSL_cleanse(&keys, sizeof keys);
    }
    bool writer = false;
    // A peer's volatile-secure counterpart: keys holds the pair's
    // key-exchange key (key id 0, AES-256-GCM), which also seals what the
    // local endpoint sends it.
    bool keyExchange = false;
    std::unique_ptr<Sealer> exchangeSealer;
    // Compared, never followed: the local endpoint may go first.
    const LocalEndpointKeys *local = nullptr;
    // The remote participant's revisions.
    std::shared_ptr<RevisionBook> book;
    // The remote participant's endpoints by key id, this one among them.
    std::shared_ptr<KeyIndex> index;
    bool hasKeys = false;
    KeyMaterial keys;
    // A second material for its payloads, where its tokens carry one (as
    // peers of other makes send when submessages and payloads are
    // protected differently); found by its key id like the first.
    bool hasPayloadKeys = false;
    KeyMaterial payloadKeys;
    // The receiver-specific key the local endpoint made for it (entered
    // in the local endpoint's receivers), sent in the local tokens.
    bool ownReceiverKey = false;
    unsigned char receiverKeyId[4] = {};
    unsigned char masterReceiverKey[32] = {};
    std::shared_ptr<ReceiverBook> receivers;
    // The local endpoint asks its submessages for a MAC for it.
    bool receiverMacRequired = false;
    // Opens the submessages it sends; keyed to its own material or to a
    // revision of it, whichever the last unit named.  Its lock also
    // guards the materials above and the revisions below, as it does the
    // check of the MAC for the local endpoint.
    Opener opener;
    ReceiverCheck receiverCheck;
    std::vector<KeyRevision> revised;
    // Opens the payloads it sends.  Payloads are opened as samples are
    // taken, on the taker's thread, while the receiving thread opens
    // submessages: each keeps a cipher context of its own, warm on its
    // thread.  Locked after opener.lock where both are held.
    Opener payloadOpener;
    // Keys the opener given (opener, or payloadOpener with opener.lock
    // held too) to the material of the key id given; false when neither
    // the endpoint's own nor a revision known of its participant has it.
    // Under opener.lock.
    bool selectKeys(Opener &which, const unsigned char keyId[4]);
};

// The remote endpoint's submessage key ids entered in its participant's
// index, and forgotten there when the endpoint is given back.
void indexEndpointKeys(RemoteEndpointKeys *remote);
void unindexEndpoint(RemoteEndpointKeys *remote);

// Wipes the key material tokens hold and empties the sequence.
void wipeTokens(DDS_DataHolderSeq *tokens);
// The endpoint, token and key-revision entries, and the transformations.
void fillEndpointCryptography(DDS_TrustInterceptorPlugin *table);
void fillTransformations(DDS_TrustInterceptorPlugin *table);
void fillPreprocessing(DDS_TrustInterceptorPlugin *table);
// The key material of the one crypto token given, checked whole.
bool keyMaterialOfToken(const DDS_DataHolder *token, KeyMaterial *keys);

// Where the local side asks for origin authentication, makes the remote
// record's own receiver-specific key in the local side's receivers (the
// record withdraws it when it goes); false when no random key was made.
template <class Remote, class Local>
bool enterOwnReceiverKey(Remote *remote, const Local *local) {
    if (!local->originAuthenticated) return true;
    remote->ownReceiverKey = local->receivers->enter(remote, remote->receiverKeyId, remote->masterReceiverKey);
    if (!remote->ownReceiverKey) return false;
    remote->receivers = local->receivers;
    return true;
}

}  // namespace qolvsecurity

#endif
