// The three-message handshake that authenticates two participants and
// agrees on a shared secret.  The initiator sends its certificate,
// permissions, participant data, a public value of its key agreement
// (ECDH on P-256, or Diffie-Hellman in the 2048-bit MODP group) and a
// challenge; the replier checks the certificate against its identity CA
// and the GUID it was discovered under, and answers in the same agreement
// with its own values and a signature over the exchanged ones; the
// initiator checks that and signs the final message.  The secret is the
// SHA-256 of the agreed secret, kept with both challenges.
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>

#include "plugins.h"

namespace qolvsecurity {

namespace {

// The class strings tie a token to its step: writeToken puts one on each outgoing message and
// sameClass compares it first on arrival, so a reply can't be taken for a final message.
constexpr const char kRequestClass[] = "DDS:Auth:PKI-DH:1.0+Req";
constexpr const char kReplyClass[] = "DDS:Auth:PKI-DH:1.0+Reply";
constexpr const char kFinalClass[] = "DDS:Auth:PKI-DH:1.0+Final";
// Lengths a received value may have.
constexpr size_t kHashLength = 32;
// Length of the challenges made here and of those accepted from a peer. getSharedSecret copies
// whole fixed arrays out of these vectors, so a shorter length here must go with shorter arrays in
// SharedSecret.
constexpr size_t kChallengeLength = 32;
// An uncompressed P-256 point: one format octet and two 32-octet coordinates, 1 + 32 + 32 = 65.
constexpr size_t kEcdhPointLength = 65;
constexpr size_t kModpValueLength = 256;
// An upper bound only, as signatures vary in length: a 2048-bit RSA key gives 256 octets, while
// ECDSA on P-256 gives about 70.
constexpr size_t kMaxSignature = 1024;
constexpr size_t kMaxCertificate = 64 * 1024;
constexpr size_t kMaxDocument = 1024 * 1024;
constexpr size_t kMaxAlgorithm = 64;

// What the handshake waits for next. The initiator goes from awaitingReply to complete, the
// replier from awaitingFinal to complete; a refused message leaves the stage as it was.
enum class Stage { awaitingReply, awaitingFinal, complete };

// The values both sides hash and sign.
struct Exchange {
    // Names ending in 1 are the initiator's and those ending in 2 the replier's, on both sides.
    // The order of the fields matters, because beginHandshakeRequest and processReply fill the
    // struct by position.
    Bytes hashC1, hashC2, dh1, dh2, challenge1, challenge2;
};

// The state of one handshake between calls. It is handed out as an opaque handle once its first
// message is written, and lives until returnHandshake deletes it.
struct Handshake : Handle {
    static constexpr HandleKind kKind = HandleKind::handshake;
    Handshake() : Handle(kKind) {}
    // Runs also when a begin function gives up halfway, so members may still be null or empty; the
    // OpenSSL free functions accept null.
    ~Handshake() {
        EVP_PKEY_free(agreementKey);
        X509_free(peerCertificate);
        // Wiped here because the vector would release its memory with the secret still in it.
        OPENSSL_cleanse(secret.data(), secret.size());
    }
    // The default suits the initiator; beginHandshakeReply changes it for the replier.
    Stage stage = Stage::awaitingReply;
    // Borrowed, never freed here. The identity has to outlive the handshake, since processReply
    // still signs with its key.
    const Identity *local = nullptr;
    // Shared with the remote identity handle, so the peer record stays alive for as long as the
    // handshake does.
    std::shared_ptr<Peer> peer;
    // Owned. The private half has to survive between messages, as the secret is derived only when
    // the other side's signed message has been checked.
    EVP_PKEY *agreementKey = nullptr;
    Exchange values;
    // Owned. checkPeer may store a certificate here that it then refuses, so a non-null pointer
    // alone doesn't mean an accepted peer; the stage does.
    X509 *peerCertificate = nullptr;
    std::string peerPermissions;
    // Empty until the handshake completes, then the 32 octets of a SHA-256 digest.
    Bytes secret;
    // The key agreement both sides use: the initiator's choice.
    std::string agreement;
};

// The c.* values a participant shows of itself, in the order they are
// hashed.
struct Credentials {
    // receivedCredentials fills these by position, so a new or moved field must be changed there
    // too.
    Bytes certificate, permissions, participantData, signatureAlgorithm, keyAgreement;
    // The entries are built from the addresses of this object's fields, so the object must stay in
    // place while the list is in use.
    std::vector<Value> values() const {
        return {{"c.id", &certificate},
                {"c.perm", &permissions},
                {"c.pdata", &participantData},
                {"c.dsign_algo", &signatureAlgorithm},
                {"c.kagree_algo", &keyAgreement}};
    }
    // Both sides have to reach the same digest from the same octets. Changing the order or a name
    // in values() would make hash_c1 and hash_c2 fail against peers that keep the old form.
    Bytes hash() const { return sha256(serialized(values())); }
};

Bytes textBytes(const char *text) { return Bytes(text, text + std::strlen(text)); }

// A text value read from a peer, without a terminating zero if it has one.
std::string textOf(Bytes value) {
    // Drops one zero at most, so "ECDSA-SHA256" compares equal with or without its terminator, but
    // with two zeros it doesn't. It works on a copy: the hash still covers the octets as received.
    if (!value.empty() && value.back() == 0) value.pop_back();
    return std::string(value.begin(), value.end());
}

// The public value's length for the agreement: a P-256 point, or at most
// the MODP prime's octets.
std::optional<Bytes> publicValueOf(const DDS_DataHolder &token, const char *name, const std::string &agreement) {
    // A range and not a fixed length, because leading zeros are left out: a value whose top octet
    // is zero arrives as 255 octets.
    if (agreement == kModpAgreement) return binaryValue(token, name, 1, kModpValueLength);
    return binaryValue(token, name, kEcdhPointLength, kEcdhPointLength);
}

// Needed before publicValueOf on the replier's side, which treats every name other than the MODP
// one as P-256.
bool supportedAgreement(const std::string &agreement) {
    return agreement == kEcdhAgreement || agreement == kModpAgreement;
}

// Gathers what this participant shows of itself. The same Credentials object gives both the hash
// and the token's values, so the two can't drift apart.
std::optional<Credentials> ownCredentials(const Identity &local, const DDS_OctetSeq *participantData,
                                          const std::string &agreement) {
    const auto pem = pemOf(local.certificate);
    if (!pem) return std::nullopt;
    Credentials c;
    c.certificate = bytesOf(*pem);
    c.permissions = bytesOf(local.permissionsDocument);
    // A null sequence counts as empty participant data and is not an error.
    const DDS_Long length = participantData != nullptr ? DDS_OctetSeq_get_length(participantData) : 0;
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_Octet *octet = DDS_OctetSeq_get_reference(participantData, i);
        // Giving up is better than skipping the octet, which would hash and send altered
        // participant data.
        if (octet == nullptr) return std::nullopt;
        c.participantData.push_back(*octet);
    }
    // Taken from the key itself, because the peer's checkPeer compares this name with the key in
    // the certificate.
    c.signatureAlgorithm = textBytes(signatureAlgorithm(local.key));
    c.keyAgreement = textBytes(agreement.c_str());
    return c;
}

// Reads the five c.* values within their length limits. Permissions and participant data may be
// empty; the certificate and the two algorithm names need at least one octet.
std::optional<Credentials> receivedCredentials(const DDS_DataHolder &token) {
    auto certificate = binaryValue(token, "c.id", 1, kMaxCertificate);
    auto permissions = binaryValue(token, "c.perm", 0, kMaxDocument);
    auto participantData = binaryValue(token, "c.pdata", 0, kMaxDocument);
    auto signature = binaryValue(token, "c.dsign_algo", 1, kMaxAlgorithm);
    auto agreement = binaryValue(token, "c.kagree_algo", 1, kMaxAlgorithm);
    if (!certificate || !permissions || !participantData || !signature || !agreement) return std::nullopt;
    return Credentials{*certificate, *permissions, *participantData, *signature, *agreement};
}

// Why a received message is refused, or null when it is not.
using Refusal = const char *;

// The peer's certificate chains to the local identity CA, its key signs
// as it says, it agrees keys as the handshake does, and the peer's GUID
// is the one its subject gives.
Refusal checkPeer(const Identity &local, const Peer &peer, const Credentials &c, const std::string &agreement,
                  X509 **certificate) {
    // On success the parsed certificate passes to the caller through the out parameter, before the
    // checks below. The caller must therefore free it even when this function returns a refusal.
    X509 *x509 = certificateOf(std::string(c.certificate.begin(), c.certificate.end()));
    if (x509 == nullptr) return "peer certificate is not PEM";
    *certificate = x509;
    int verifyError = X509_V_OK;
    if (!chainsToCa(local.ca, x509, local.crls, &verifyError)) {
        // Revocation gets its own message; the other causes, such as an expired certificate or a
        // foreign issuer, share the one below.
        if (verifyError == X509_V_ERR_CERT_REVOKED) return "peer certificate revoked by the identity CA";
        return "peer certificate not signed by the identity CA or out of date";
    }
    // The key is borrowed from the certificate and must not be freed here.
    EVP_PKEY *key = X509_get0_pubkey(x509);
    if (key == nullptr || textOf(c.signatureAlgorithm) != signatureAlgorithm(key)) {
        return "peer signature algorithm does not fit its certificate";
    }
    // This binds the initiator's side: the reply must name the agreement the request chose. On the
    // replier's side the expected name was read from this same value, and takeRequest has already
    // checked that it is supported.
    if (textOf(c.keyAgreement) != agreement) return "peer key agreement algorithm not supported";
    unsigned char prefix[6];
    guidPrefixOfSubject(X509_get_subject_name(x509), prefix);
    // Only the first 6 octets of the GUID depend on the subject. The comparison stops a holder of
    // a valid certificate from posing as a participant with another subject's prefix.
    if (std::memcmp(prefix, peer.guid.value, sizeof prefix) != 0) {
        return "peer GUID is not derived from its certificate's subject";
    }
    return nullptr;
}

std::optional<Bytes> randomChallenge() {
    Bytes challenge(kChallengeLength);
    // Any result but 1 means the buffer can't be relied on as random. Going on would send a
    // predictable challenge, and an old signature could then be replayed against it.
    if (RAND_bytes(challenge.data(), static_cast<int>(challenge.size())) != 1) return std::nullopt;
    return challenge;
}

// The replier signs hash_c2, challenge2, dh2, challenge1, dh1, hash_c1.
Bytes replySigned(const Exchange &e) {
    // The replier signs these octets and the initiator rebuilds them to verify, so both must go
    // through this one function. The order is the reverse of finalSigned's, which gives the two
    // messages different octets to sign.
    return serialized({{"hash_c2", &e.hashC2},
                       {"challenge2", &e.challenge2},
                       {"dh2", &e.dh2},
                       {"challenge1", &e.challenge1},
                       {"dh1", &e.dh1},
                       {"hash_c1", &e.hashC1}});
}

// The initiator signs hash_c1, challenge1, dh1, challenge2, dh2, hash_c2.
Bytes finalSigned(const Exchange &e) {
    // Shared by the signing in processReply and the check in processFinal. The token carries the
    // same values in another order, which doesn't matter, as they are looked up by name.
    return serialized({{"hash_c1", &e.hashC1},
                       {"challenge1", &e.challenge1},
                       {"dh1", &e.dh1},
                       {"challenge2", &e.challenge2},
                       {"dh2", &e.dh2},
                       {"hash_c2", &e.hashC2}});
}

// The peer is known as authenticated to its identity handle once the
// handshake completes.
void recordPeer(Handshake *h) {
    // Callers must have stored the secret before this call: once the stage is complete,
    // getSharedSecret copies it without looking at its length.
    h->peer->authenticate(h->peerCertificate);
    h->stage = Stage::complete;
}

// For the functions that answer with a validation result; those returning DDS_Boolean return what
// refuse gives them.
DDS_Long failed(DDS_TrustPluginException *ex, const char *why) {
    refuse(ex, why);
    return DDS_TRUST_VALIDATION_FAILED;
}

// The initiator's first step: makes a fresh key and challenge, stores its half of the exchange and
// writes the request. The reply is later compared with these stored values.
DDS_Long beginHandshakeRequest(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handshake, DDS_DataHolder *out,
                               DDS_TrustHandle initiator, DDS_TrustHandle replier, const DDS_OctetSeq *participantData,
                               DDS_TrustPluginException *ex) {
    // Cleared first, so that the caller finds null in the slot after any later failure.
    if (handshake != nullptr) *handshake = nullptr;
    if (handshake == nullptr || out == nullptr) return failed(ex, "no handshake slot or message token");
    const Identity *local = recordOf<Identity>(initiator);
    const RemoteIdentity *remote = recordOf<RemoteIdentity>(replier);
    if (local == nullptr || remote == nullptr) return failed(ex, "not a local and a remote identity handle");
    // Held by a unique_ptr until the message is written, so each early return also frees the
    // agreement key.
    auto h = std::make_unique<Handshake>();
    h->local = local;
    h->peer = remote->peer;
    // An identity that names no agreement gets ECDH. An unknown name gives a null key from
    // newAgreementKey and is refused below.
    h->agreement = local->keyAgreement.empty() ? kEcdhAgreement : local->keyAgreement;
    auto own = ownCredentials(*local, participantData, h->agreement);
    h->agreementKey = newAgreementKey(h->agreement);
    auto dh1 = h->agreementKey != nullptr ? publicValue(h->agreementKey) : std::nullopt;
    auto challenge1 = randomChallenge();
    if (!own || !dh1 || !challenge1) return failed(ex, "cannot make the handshake request's values");
    Exchange &e = h->values;
    // The two empty members are hash_c2 and dh2, and the last is challenge2; processReply fills
    // them once the reply's signature holds.
    e = {own->hash(), {}, *dh1, {}, *challenge1, {}};
    std::vector<Value> values = own->values();
    values.insert(values.end(), {{"hash_c1", &e.hashC1}, {"dh1", &e.dh1}, {"challenge1", &e.challenge1}});
    if (!writeToken(out, kRequestClass, values)) return failed(ex, "cannot write the handshake request");
    *handshake = handleOf(h.release());
    return DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
}

// Reads and checks a request into a replier's handshake.
Refusal takeRequest(const DDS_DataHolder &in, Handshake *h) {
    // The order of the steps counts: the agreement must be known before dh1 is read, because it
    // decides which lengths dh1 may have. The handshake's exchange values are stored only after
    // every check has passed.
    if (!sameClass(in, kRequestClass)) return "not a handshake request";
    const auto theirs = receivedCredentials(in);
    if (!theirs) return "handshake request lacks a value or has one of a wrong length";
    // The replier answers in the agreement the initiator chose.
    h->agreement = textOf(theirs->keyAgreement);
    if (!supportedAgreement(h->agreement)) return "peer key agreement algorithm not supported";
    const auto hashC1 = binaryValue(in, "hash_c1", kHashLength, kHashLength);
    const auto dh1 = publicValueOf(in, "dh1", h->agreement);
    const auto challenge1 = binaryValue(in, "challenge1", kChallengeLength, kChallengeLength);
    if (!hashC1 || !dh1 || !challenge1) return "handshake request lacks a value or has one of a wrong length";
    if (Refusal why = checkPeer(*h->local, *h->peer, *theirs, h->agreement, &h->peerCertificate)) return why;
    // The hash is worked out again from the credentials as received. Both signatures cover hash_c1
    // and not the credentials themselves, so this comparison is what ties the credentials to the
    // signatures.
    if (theirs->hash() != *hashC1) return "hash_c1 does not match the request's credentials";
    h->peerPermissions.assign(theirs->permissions.begin(), theirs->permissions.end());
    h->values.hashC1 = *hashC1;
    h->values.dh1 = *dh1;
    h->values.challenge1 = *challenge1;
    return nullptr;
}

// The replier's first step: checks the request, then answers with its own values and a signature.
// No secret is derived yet, since the initiator has not yet proved that it holds its certificate's
// key.
DDS_Long beginHandshakeReply(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handshake, DDS_DataHolder *out,
                             const DDS_DataHolder *in, DDS_TrustHandle initiator, DDS_TrustHandle replier,
                             const DDS_OctetSeq *participantData, DDS_TrustPluginException *ex) {
    if (handshake == nullptr || out == nullptr || in == nullptr) return failed(ex, "no handshake slot or token");
    const RemoteIdentity *remote = recordOf<RemoteIdentity>(initiator);
    const Identity *local = recordOf<Identity>(replier);
    if (local == nullptr || remote == nullptr) return failed(ex, "not a remote and a local identity handle");
    auto h = std::make_unique<Handshake>();
    h->local = local;
    h->peer = remote->peer;
    // Must come before the key is made, because it sets the agreement that newAgreementKey
    // follows.
    if (Refusal why = takeRequest(*in, h.get())) return failed(ex, why);
    auto own = ownCredentials(*local, participantData, h->agreement);
    h->agreementKey = newAgreementKey(h->agreement);
    auto dh2 = h->agreementKey != nullptr ? publicValue(h->agreementKey) : std::nullopt;
    auto challenge2 = randomChallenge();
    if (!own || !dh2 || !challenge2) return failed(ex, "cannot make the handshake reply's values");
    Exchange &e = h->values;
    // takeRequest has stored the initiator's half; these three assignments complete the six values
    // that the signature covers.
    e.hashC2 = own->hash();
    e.dh2 = *dh2;
    e.challenge2 = *challenge2;
    const auto signature = signatureOf(local->key, replySigned(e));
    if (!signature) return failed(ex, "cannot sign the handshake reply");
    std::vector<Value> values = own->values();
    // Besides its own values the reply repeats the request's three, which the initiator compares
    // with what it sent.
    values.insert(values.end(), {{"hash_c2", &e.hashC2},
                                 {"challenge2", &e.challenge2},
                                 {"dh2", &e.dh2},
                                 {"hash_c1", &e.hashC1},
                                 {"dh1", &e.dh1},
                                 {"challenge1", &e.challenge1},
                                 {"signature", &*signature}});
    if (!writeToken(out, kReplyClass, values)) return failed(ex, "cannot write the handshake reply");
    // Without this the default stage would send the final message to processReply.
    h->stage = Stage::awaitingFinal;
    *handshake = handleOf(h.release());
    return DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
}

// The echoed values equal those sent.
bool echoes(const DDS_DataHolder &in, const char *name, const Bytes &sent) {
    // The sent length serves as both minimum and maximum: for a 32-octet challenge an echo of 31
    // or 33 octets already fails here.
    const auto echoed = binaryValue(in, name, sent.size(), sent.size());
    return echoed && *echoed == sent;
}

// The initiator checks the reply and answers with the final message.
DDS_Long processReply(Handshake *h, DDS_DataHolder *out, const DDS_DataHolder &in, DDS_TrustPluginException *ex) {
    // Checks run from cheap to costly: class, lengths, echoes, certificate, hash, signature, and
    // only then the key derivation. Nothing is marked complete until the final message has been
    // written.
    if (!sameClass(in, kReplyClass)) return failed(ex, "not a handshake reply");
    const auto theirs = receivedCredentials(in);
    const auto hashC2 = binaryValue(in, "hash_c2", kHashLength, kHashLength);
    const auto dh2 = publicValueOf(in, "dh2", h->agreement);
    const auto challenge2 = binaryValue(in, "challenge2", kChallengeLength, kChallengeLength);
    const auto signature = binaryValue(in, "signature", 1, kMaxSignature);
    if (!theirs || !hashC2 || !dh2 || !challenge2 || !signature) {
        return failed(ex, "handshake reply lacks a value or has one of a wrong length");
    }
    Exchange &e = h->values;
    if (!echoes(in, "hash_c1", e.hashC1) || !echoes(in, "dh1", e.dh1) || !echoes(in, "challenge1", e.challenge1)) {
        return failed(ex, "handshake reply does not echo the request's values");
    }
    X509 *certificate = nullptr;
    Refusal why = checkPeer(*h->local, *h->peer, *theirs, h->agreement, &certificate);
    // The new certificate is stored before the refusal is looked at, so the handshake owns it
    // either way. Freeing the old one first keeps a second reply, after a refused one, from
    // leaking it.
    X509_free(h->peerCertificate);
    h->peerCertificate = certificate;
    if (why != nullptr) return failed(ex, why);
    if (theirs->hash() != *hashC2) return failed(ex, "hash_c2 does not match the reply's credentials");
    // Built apart from the stored values, so a reply whose signature fails leaves them untouched.
    // The initiator's half comes from its own copies, not from the echoes.
    const Exchange received{e.hashC1, *hashC2, e.dh1, *dh2, e.challenge1, *challenge2};
    if (!signatureHolds(certificate, replySigned(received), *signature)) {
        return failed(ex, "handshake reply signature does not hold");
    }
    const auto secret = agreedSecret(h->agreementKey, *dh2);
    if (!secret) return failed(ex, "dh2 is not a public value of the key agreement");
    // finalSigned needs all six values, so the replier's half has to be stored before signing.
    e = received;
    h->peerPermissions.assign(theirs->permissions.begin(), theirs->permissions.end());
    const auto ownSignature = signatureOf(h->local->key, finalSigned(e));
    if (!ownSignature) return failed(ex, "cannot sign the final handshake message");
    if (!writeToken(out, kFinalClass,
                    {{"hash_c1", &e.hashC1},
                     {"hash_c2", &e.hashC2},
                     {"dh1", &e.dh1},
                     {"dh2", &e.dh2},
                     {"challenge1", &e.challenge1},
                     {"challenge2", &e.challenge2},
                     {"signature", &*ownSignature}})) {
        return failed(ex, "cannot write the final handshake message");
    }
    // Kept only now, so a failure to sign or write leaves the handshake incomplete and without a
    // secret.
    h->secret = *secret;
    recordPeer(h);
    // The initiator is done, but the caller still has to send the token in out: the replier can't
    // complete without it.
    return DDS_TRUST_VALIDATION_OK_FINAL_MESSAGE;
}

// The replier checks the final message: every value echoed, the
// initiator's signature over them.
DDS_Long processFinal(Handshake *h, const DDS_DataHolder &in, DDS_TrustPluginException *ex) {
    // Runs on the replier, whose six values have all been known since it wrote the reply. The
    // token has to repeat them, and the signature is checked over the stored copies.
    if (!sameClass(in, kFinalClass)) return failed(ex, "not a final handshake message");
    const Exchange &e = h->values;
    const auto signature = binaryValue(in, "signature", 1, kMaxSignature);
    if (!signature) return failed(ex, "final handshake message lacks its signature");
    if (!echoes(in, "hash_c1", e.hashC1) || !echoes(in, "hash_c2", e.hashC2) || !echoes(in, "dh1", e.dh1) ||
        !echoes(in, "dh2", e.dh2) || !echoes(in, "challenge1", e.challenge1) ||
        !echoes(in, "challenge2", e.challenge2)) {
        return failed(ex, "final handshake message does not echo the exchanged values");
    }
    // The certificate was accepted by checkPeer when the request came in; this signature proves
    // that the sender of that request also holds its private key.
    if (!signatureHolds(h->peerCertificate, finalSigned(e), *signature)) {
        return failed(ex, "final handshake message signature does not hold");
    }
    // Uses the replier's private key with the initiator's dh1, while the initiator used its own
    // with dh2; both arrive at the same secret.
    const auto secret = agreedSecret(h->agreementKey, e.dh1);
    if (!secret) return failed(ex, "dh1 is not a public value of the key agreement");
    h->secret = *secret;
    recordPeer(h);
    return DDS_TRUST_VALIDATION_OK;
}

// Picks the step by stage and not by the message's class, so a message that comes out of turn
// fails the class check of the step it lands in.
DDS_Long processHandshake(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *out, const DDS_DataHolder *in,
                          DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    Handshake *h = recordOf<Handshake>(handle);
    if (h == nullptr || in == nullptr) return failed(ex, "no handshake or no message");
    switch (h->stage) {
        case Stage::awaitingReply:
            // Only this step writes a message, so only here must out be non-null.
            return out != nullptr ? processReply(h, out, *in, ex) : failed(ex, "no message token to answer in");
        case Stage::awaitingFinal: return processFinal(h, *in, ex);
        case Stage::complete: break;
    }
    return failed(ex, "the handshake is already complete");
}

// Hands out a copy: each call allocates a new SharedSecret, which the caller gives back through
// returnSharedSecret and which doesn't depend on the handshake's lifetime.
DDS_Boolean getSharedSecret(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *sharedSecret, DDS_TrustHandle handle,
                            void *, DDS_TrustHandle, DDS_TrustPluginException *ex) {
    const Handshake *h = recordOf<Handshake>(handle);
    if (sharedSecret == nullptr) return refuse(ex, "no shared secret slot");
    *sharedSecret = nullptr;
    // A completed stage is what guarantees that the secret and both challenges are filled for the
    // copies below.
    if (h == nullptr || h->stage != Stage::complete) return refuse(ex, "no completed handshake");
    auto *s = new SharedSecret;
    std::memcpy(s->secret, h->secret.data(), sizeof s->secret);
    std::memcpy(s->challenge1, h->values.challenge1.data(), sizeof s->challenge1);
    std::memcpy(s->challenge2, h->values.challenge2.data(), sizeof s->challenge2);
    *sharedSecret = handleOf(s);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean returnSharedSecret(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    SharedSecret *s = recordOf<SharedSecret>(handle);
    if (s == nullptr) return refuse(ex, "not a shared secret handle");
    delete s;
    return DDS_BOOLEAN_TRUE;
}

// Deleting runs the destructor, which frees the key and certificate and wipes the secret. Shared
// secrets already handed out are separate copies and stay usable.
DDS_Boolean returnHandshake(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    Handshake *h = recordOf<Handshake>(handle);
    if (h == nullptr) return refuse(ex, "not a handshake handle");
    delete h;
    return DDS_BOOLEAN_TRUE;
}

// Serves handshake messages and peer credential tokens alike; fillHandshake installs it for both.
DDS_Boolean returnToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustPluginException *) {
    clearToken(token);
    return DDS_BOOLEAN_TRUE;
}

// What access control needs to check an authenticated peer's permissions:
// its certificate and its permissions document as it signed them.
DDS_Boolean getPeerCredential(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustHandle handle,
                              DDS_TrustPluginException *ex) {
    const Handshake *h = recordOf<Handshake>(handle);
    if (token == nullptr) return refuse(ex, "no token");
    if (h == nullptr || h->stage != Stage::complete) return refuse(ex, "no completed handshake");
    // The certificate is written as PEM again from its parsed form, so text around it in the
    // peer's c.id is not passed on. The permissions go out exactly as received.
    const auto pem = pemOf(h->peerCertificate);
    if (!pem) return refuse(ex, "peer certificate cannot be written");
    const Bytes certificate = bytesOf(*pem);
    const Bytes permissions = bytesOf(h->peerPermissions);
    if (!writeToken(token, kPeerCredentialClass, {{"c.id", &certificate}, {"c.perm", &permissions}})) {
        return refuse(ex, "out of memory");
    }
    return DDS_BOOLEAN_TRUE;
}

}  // namespace

// Connects the handshake's functions to the plugin's table; other entries of the table are left as
// they are.
void fillHandshake(DDS_TrustAuthenticationPlugin *t) {
    t->begin_handshake_request = beginHandshakeRequest;
    t->begin_handshake_reply = beginHandshakeReply;
    t->process_handshake = processHandshake;
    t->return_handshake_message_token = returnToken;
    t->get_shared_secret = getSharedSecret;
    t->return_sharedsecret_handle = returnSharedSecret;
    t->return_handshake_handle = returnHandshake;
    t->get_authenticated_peer_credential_token = getPeerCredential;
    t->return_authenticated_peer_credential_token = returnToken;
}

}  // namespace qolvsecurity
