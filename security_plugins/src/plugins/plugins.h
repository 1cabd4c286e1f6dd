// What the three plug-ins of the bundled security set share: the handles
// they give out, the documents access control reads, and small helpers
// for reading configuration and reporting refusals.
#ifndef QOLVSECURITY_PLUGINS_H
#define QOLVSECURITY_PLUGINS_H

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_trust_plugins.h"

namespace qolvsecurity {

using Bytes = std::vector<unsigned char>;

// Every handle the set gives out starts with its kind, so that a handle of
// the wrong kind is refused instead of misread.
enum class HandleKind : std::uint32_t {
    localIdentity = 0x51c0a001u,
    remoteIdentity,
    handshake,
    sharedSecret,
    subjectName,
    localCrypto,
    remoteCrypto,
    localEndpointCrypto,
    remoteEndpointCrypto,
};

// Every record handed out as a handle counts itself while it lives, so
// that whoever holds handles can be shown to have given them all back.
// (Inline: programs that build records of their own, as the plug-ins'
// tests do, count them in their own copy of the counter. Hidden, so that
// the counter is no process-wide unique symbol: such a symbol would keep
// the library mapped after its last participant closed it.)
struct LiveRecord {
    [[gnu::visibility("hidden")]] static inline std::atomic<long> alive{0};
    LiveRecord() noexcept { alive.fetch_add(1, std::memory_order_relaxed); }
    LiveRecord(const LiveRecord &) noexcept { alive.fetch_add(1, std::memory_order_relaxed); }
    LiveRecord &operator=(const LiveRecord &) noexcept = default;
    ~LiveRecord() { alive.fetch_sub(1, std::memory_order_relaxed); }
};

struct Handle : LiveRecord {
    explicit Handle(HandleKind k) : kind(k) {}
    HandleKind kind;
};

// The handle of a handle record, and back: null for a null handle or one
// of another kind.
inline DDS_TrustHandle handleOf(Handle *h) { return h; }
template <class T>
T *recordOf(DDS_TrustHandle handle) {
    auto *h = static_cast<Handle *>(handle);
    return h != nullptr && h->kind == T::kKind ? static_cast<T *>(h) : nullptr;
}

// A distinguished name.  One made from text belongs to whoever asked for
// it; one an identity hands out stays the identity's.
struct SubjectName : Handle {
    static constexpr HandleKind kKind = HandleKind::subjectName;
    SubjectName(X509_NAME *n, bool o) : Handle(kKind), name(n), owned(o) {}
    X509_NAME *name;
    bool owned;
};

struct Permissions;

// A validated local identity: the certificate, its private key and its
// subject as a distinguished name, the identity CA that peers must chain
// to, the GUID derived from the subject and the signed permissions
// document peers are shown.
struct Identity : Handle {
    static constexpr HandleKind kKind = HandleKind::localIdentity;
    Identity() : Handle(kKind) {}
    ~Identity();
    X509 *certificate = nullptr;
    EVP_PKEY *key = nullptr;
    X509_NAME *subject = nullptr;
    X509 *ca = nullptr;
    // The identity CA's revocation lists ("dds.sec.auth.identity_crl"):
    // when any, certificates chaining to the CA must not be revoked.
    std::vector<X509_CRL *> crls;
    DDS_GUID_t guid{};
    std::string permissionsDocument;
    // The key agreement the identity's handshake requests use.
    std::string keyAgreement;
    SubjectName subjectName{nullptr, false};
    // The identity's validated permissions, while both are held: the
    // first given back unlinks the other.
    Permissions *permissions = nullptr;
};

// What is known of a remote participant: its GUID from discovery, then,
// once a handshake completes, its certificate, which stays as first
// authenticated (handles to its subject name may be
// held meanwhile).  Shared by its identity handle and its handshakes,
// which may be given back in any order and used from several threads.
struct Peer {
    ~Peer();
    // The certificate, or null while not authenticated.
    X509 *authenticated() const;
    // Takes a reference on the certificate the first time.
    void authenticate(X509 *certificate);
    DDS_GUID_t guid{};
    SubjectName subjectName{nullptr, false};

private:
    mutable std::mutex lock_;
    X509 *certificate_ = nullptr;
};

struct RemoteIdentity : Handle {
    static constexpr HandleKind kKind = HandleKind::remoteIdentity;
    RemoteIdentity() : Handle(kKind) {}
    const Identity *local = nullptr;
    std::shared_ptr<Peer> peer;
};

// The secret two participants agreed on, with the challenges of the
// handshake that agreed on it.
struct SharedSecret : Handle {
    static constexpr HandleKind kKind = HandleKind::sharedSecret;
    SharedSecret() : Handle(kKind) {}
    ~SharedSecret();
    unsigned char secret[32] = {};
    unsigned char challenge1[32] = {};
    unsigned char challenge2[32] = {};
};

// What authentication gives access control of an authenticated peer:
// "c.id" (its certificate) and "c.perm" (its signed permissions).
constexpr const char kPeerCredentialClass[] = "DDS:Auth:PKI-DH:1.0+AuthenticatedPeerCredential";

// Bits of the plug-ins' own endpoint attribute word, which access control
// sets and cryptography reads: what is encrypted rather than signed.
inline constexpr DDS_UnsignedLong kSubmessageEncrypted = 0x1u;
inline constexpr DDS_UnsignedLong kPayloadEncrypted = 0x2u;
// Submessages carry a MAC for each receiver too (origin authentication).
inline constexpr DDS_UnsignedLong kSubmessageOriginAuthenticated = 0x4u;
// Bits of the participant's word: whole messages are encrypted, and carry
// a MAC for each receiver; the secure discovery endpoints' submessages
// carry them.
inline constexpr DDS_UnsignedLong kRtpsEncrypted = 0x1u;
inline constexpr DDS_UnsignedLong kRtpsOriginAuthenticated = 0x8u;
inline constexpr DDS_UnsignedLong kDiscoveryOriginAuthenticated = 0x10u;

// The first six octets of the GUID prefix a subject gives its participant.
void guidPrefixOfSubject(const X509_NAME *subject, unsigned char prefix[6]);

enum class ProtectionKind { none, sign, encrypt };

// One topic_rule of the governance document.
struct TopicRule {
    std::string expression;
    bool discoveryProtected = false;
    bool livelinessProtected = false;
    bool readControlled = false;
    bool writeControlled = false;
    ProtectionKind metadata = ProtectionKind::none;
    ProtectionKind data = ProtectionKind::none;
    // The metadata kind asks for origin authentication too.
    bool metadataOriginAuthenticated = false;
};

// Domain ids as the documents list them: single ids and closed ranges.
struct DomainSet {
    std::vector<std::pair<long, long>> ranges;
    bool contains(long id) const;
};

// The domain_rule that covers the participant's domain.
struct DomainRule {
    DomainSet domains;
    bool allowUnauthenticated = false;
    bool joinControlled = false;
    ProtectionKind discovery = ProtectionKind::none;
    ProtectionKind liveliness = ProtectionKind::none;
    ProtectionKind rtps = ProtectionKind::none;
    // Which of the three kinds ask for origin authentication too.
    bool discoveryOriginAuthenticated = false;
    bool livelinessOriginAuthenticated = false;
    bool rtpsOriginAuthenticated = false;
    std::vector<TopicRule> topics;
};

// What one allow_rule or deny_rule covers for one direction.
struct Criteria {
    std::vector<std::string> topics;
    std::vector<std::string> partitions;
};

struct PermissionRule {
    bool allow = true;
    DomainSet domains;
    std::vector<Criteria> publish;
    std::vector<Criteria> subscribe;
};

struct Grant {
    std::string subjectName;
    std::time_t notBefore = 0;
    std::time_t notAfter = 0;
    std::vector<PermissionRule> rules;
    bool defaultAllow = false;
};

// A validated permissions handle: a local participant's, or a remote
// one's (without identity) under the local governance.
struct Permissions : LiveRecord {
    Identity *identity = nullptr;
    long domainId = 0;
    DomainRule domain;
    Grant grant;
    std::string permissionsDocument;
    // In PEM, to verify peers' permissions documents with.
    std::string permissionsCa;
};

// The text of a document property: "file:" + path or "data:," + text.
// A file must be a regular file of at most 1 MiB (1048576 octets).
// Empty with *error set (naming the property, and the file and what was
// wrong with it) when missing, refused or unreadable.
std::optional<std::string> documentOf(const DDS_DomainParticipantQos *qos, const char *name, std::string *error);
// A property's plain value, or null.
const char *propertyOf(const DDS_DomainParticipantQos *qos, const char *name);

// Fills ex (when given) with a security refusal and returns false.
bool refuse(DDS_TrustPluginException *ex, const char *message);
// The same with a message made for the refusal: it is kept (its first
// 1023 octets) for the calling thread until its next such refusal.
bool refuse(DDS_TrustPluginException *ex, const std::string &message);

// PEM helpers; null on failure.
X509 *certificateOf(const std::string &pem);
EVP_PKEY *privateKeyOf(const std::string &pem, const char *password);

// The content of an S/MIME document signed by ca, verified before anything
// reads it; empty when the signature does not hold.
std::optional<std::string> verifiedContent(const std::string &smime, X509 *ca);

// Parse a verified governance or permissions document; false on a
// malformed one.  The domain rule is the first covering domainId.
bool parseGovernance(const std::string &xml, long domainId, DomainRule *rule, std::string *error);
bool parseGrant(const std::string &xml, const X509_NAME *subject, Grant *grant, std::string *error);

// Whether a pattern matches a whole name: '*' any run of characters, '?'
// one character, "[...]" one of a class ("a-z" ranges, '!' or '^' first
// negates) and a backslash makes the next character literal.  A pattern
// that is not readable (an unclosed class, a trailing backslash) matches
// nothing; globReadable tells them apart.
bool globMatches(const std::string &pattern, const char *name);
bool globReadable(const std::string &pattern);
// Whether a distinguished name in text equals a certificate's subject,
// attribute by attribute in any order.
bool sameDistinguishedName(const std::string &text, const X509_NAME *subject);
bool sameDistinguishedNames(const X509_NAME *a, const X509_NAME *b);
// A distinguished name from its RFC 2253 text; null when malformed.
X509_NAME *nameOfText(const std::string &text);

// Bounds-checked reading and writing of tokens: a binary property's value
// when present with a length in [least, most], else nothing.
std::optional<Bytes> binaryValue(const DDS_DataHolder &token, const char *name, size_t least, size_t most);
bool sameClass(const DDS_DataHolder &token, const char *classId);
// One named value of a token being written.
struct Value {
    const char *name;
    const Bytes *bytes;
};
// Replaces the token's content by the class id and the values.
bool writeToken(DDS_DataHolder *token, const char *classId, const std::vector<Value> &values);
// Replaces the token's content by the class id and plain (propagated)
// properties, in order.
bool writePropertyToken(DDS_DataHolder *token, const char *classId,
                        const std::vector<std::pair<std::string, std::string>> &properties);
// The values as one octet string (each name and value length-prefixed,
// big-endian, four-octet aligned), the form that is hashed and signed.
Bytes serialized(const std::vector<Value> &values);
Bytes sha256(const Bytes &data);
Bytes bytesOf(const std::string &text);
// Frees what a token holds and leaves it empty.
void clearToken(DDS_DataHolder *token);

// Key agreement and signatures of the handshake.  The two agreements, by
// the names the handshake gives them.
extern const char *const kEcdhAgreement;
extern const char *const kModpAgreement;
// An ephemeral key of the named agreement; null for another name.
EVP_PKEY *newAgreementKey(const std::string &agreement);
// An uncompressed P-256 point, or the MODP value big-endian without
// leading zeros.
std::optional<Bytes> publicValue(EVP_PKEY *key);
// SHA-256 of the secret of the own key and the peer's public value (of
// the own key's agreement).
std::optional<Bytes> agreedSecret(EVP_PKEY *own, const Bytes &peerPublic);
const char *signatureAlgorithm(EVP_PKEY *key);
// How the certificate's issuer signed it, as identity and permissions
// tokens name it: "ECDSA-SHA256", or "RSASSA-PSS-SHA256" for any RSA
// signature.
const char *certificateAlgorithm(X509 *certificate);
// A name in the one-line form tokens carry ("/C=XX/O=Org/CN=Name").
std::string oneLineName(const X509_NAME *name);
std::optional<Bytes> signatureOf(EVP_PKEY *key, const Bytes &data);
bool signatureHolds(X509 *signer, const Bytes &data, const Bytes &signature);
// The certificate chains to the CA, is in date and, when crls are given,
// is not revoked by them; verifyError, when given, receives why not.
bool chainsToCa(X509 *ca, X509 *certificate, const std::vector<X509_CRL *> &crls = {}, int *verifyError = nullptr);
std::optional<std::string> pemOf(X509 *certificate);
// What a memory BIO holds; printedText also frees it and gives nothing when
// printing into it failed.
std::string drain(BIO *bio);
std::optional<std::string> printedText(BIO *bio, bool printed);

// Handshake and subject-name entries of the authentication table.
void fillHandshake(DDS_TrustAuthenticationPlugin *table);
void fillSubjectNames(DDS_TrustAuthenticationPlugin *table);
void fillAuthentication(DDS_TrustAuthenticationPlugin *table);
void fillAccessControl(DDS_TrustAccessControlPlugin *table);
void fillCryptography(DDS_TrustInterceptorPlugin *table);
void fillLogging(DDS_TrustLoggingPlugin *table);

}  // namespace qolvsecurity

#endif
