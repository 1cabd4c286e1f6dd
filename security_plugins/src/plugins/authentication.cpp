// Authentication of identities: the local participant's certificate must
// chain to the identity CA, be in date and fit its private key, and its
// GUID prefix is derived from the certificate's subject (as peers of
// other makes check it); its token names the certificate's and the CA's
// subjects and signature algorithms; a remote
// participant is taken on for a handshake when it shows an identity token
// of this plug-in's class.  When the identity CA's revocation lists are
// given, a revoked certificate, ours or a peer's, is refused.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "dds_c/dds_c_string.h"
#include "plugins.h"

namespace qolvsecurity {

namespace {

constexpr const char kTokenClass[] = "DDS:Auth:PKI-DH:1.0";

// What validation reads, released together whatever the outcome.
struct Documents {
    X509 *ca = nullptr;
    X509 *certificate = nullptr;
    EVP_PKEY *key = nullptr;
    std::vector<X509_CRL *> crls;
    ~Documents() {
        X509_free(ca);
        X509_free(certificate);
        EVP_PKEY_free(key);
        for (X509_CRL *crl : crls) X509_CRL_free(crl);
    }
};

constexpr const char kCrlProperty[] = "dds.sec.auth.identity_crl";

// The revocation lists of kCrlProperty, when it is set: one PEM CRL or
// more, each issued and signed by the identity CA.  A list that does not
// load or is not the CA's refuses the identity rather than checking
// nothing.
bool readCrls(const DDS_DomainParticipantQos *qos, Documents *d, std::string *why) {
    if (propertyOf(qos, kCrlProperty) == nullptr) return true;
    std::string error;
    const auto text = documentOf(qos, kCrlProperty, &error);
    if (!text) return *why = "identity CRL unreadable: " + error, false;
    BIO *bio = BIO_new_mem_buf(text->data(), static_cast<int>(text->size()));
    while (bio != nullptr) {
        X509_CRL *crl = PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr);
        if (crl == nullptr) break;
        d->crls.push_back(crl);
    }
    BIO_free(bio);
    // Reading stops without a further PEM block; anything else is a block
    // that does not decode.
    const unsigned long last = ERR_peek_last_error();
    const bool clean = ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE;
    ERR_clear_error();
    const std::string what = std::string("property \"") + kCrlProperty + "\"";
    if (d->crls.empty() || !clean) return *why = what + " holds no CRL in PEM or one that does not decode", false;
    EVP_PKEY *caKey = X509_get0_pubkey(d->ca);
    for (X509_CRL *crl : d->crls) {
        if (X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_get_subject_name(d->ca)) != 0) {
            return *why = what + " holds a CRL not issued by the identity CA", false;
        }
        if (caKey == nullptr || X509_CRL_verify(crl, caKey) != 1) {
            ERR_clear_error();
            return *why = what + " holds a CRL not signed by the identity CA", false;
        }
    }
    return true;
}

bool readDocuments(const DDS_DomainParticipantQos *qos, Documents *d, std::string *why) {
    std::string error;
    const auto ca = documentOf(qos, "dds.sec.auth.identity_ca", &error);
    const auto certificate = ca ? documentOf(qos, "dds.sec.auth.identity_certificate", &error) : std::nullopt;
    const auto key = certificate ? documentOf(qos, "dds.sec.auth.private_key", &error) : std::nullopt;
    if (!key) return *why = "identity document missing or unreadable: " + error, false;
    d->ca = certificateOf(*ca);
    d->certificate = certificateOf(*certificate);
    d->key = privateKeyOf(*key, propertyOf(qos, "dds.sec.auth.password"));
    ERR_clear_error();
    if (d->ca == nullptr || d->certificate == nullptr) return *why = "identity certificate not PEM", false;
    if (d->key == nullptr) return *why = "private key unreadable (wrong password or not PEM)", false;
    return readCrls(qos, d, why);
}

// ECDSA on P-256 or RSA of 2048 bits.
bool supportedKey(EVP_PKEY *key) {
    if (EVP_PKEY_is_a(key, "RSA")) return EVP_PKEY_get_bits(key) == 2048;
    if (!EVP_PKEY_is_a(key, "EC")) return false;
    char group[64] = {};
    size_t length = 0;
    return EVP_PKEY_get_utf8_string_param(key, "group", group, sizeof group, &length) == 1 &&
           std::strcmp(group, "prime256v1") == 0;
}

bool checkIdentity(const Documents &d, const char **why) {
    int verifyError = X509_V_OK;
    if (!chainsToCa(d.ca, d.certificate, d.crls, &verifyError)) {
        if (verifyError == X509_V_ERR_CERT_REVOKED) return *why = "certificate revoked by the identity CA", false;
        return *why = "certificate not signed by the identity CA or out of date", false;
    }
    if (X509_check_private_key(d.certificate, d.key) != 1) {
        ERR_clear_error();
        return *why = "private key does not match the certificate", false;
    }
    if (!supportedKey(d.key)) return *why = "key is neither ECDSA P-256 nor RSA-2048", false;
    return true;
}

// First octet's top bit set, then 47 bits of the subject's digest, then
// 48 bits of the digest of the candidate participant GUID (its prefix and
// the participant's entity id); the entity id is kept.  Peers check the
// first 48 bits against the certificate the handshake shows them.
void adjustGuid(const Identity &identity, const DDS_GUID_t *candidate, DDS_GUID_t *adjusted) {
    unsigned char participantGuid[16] = {};
    std::memcpy(participantGuid, candidate->value, 12);
    participantGuid[14] = 0x01;
    participantGuid[15] = 0xc1;
    unsigned char prefixDigest[SHA256_DIGEST_LENGTH] = {};
    SHA256(participantGuid, sizeof participantGuid, prefixDigest);
    std::memcpy(adjusted->value, candidate->value, sizeof adjusted->value);
    guidPrefixOfSubject(identity.subject, adjusted->value);
    std::memcpy(adjusted->value + 6, prefixDigest, 6);
}

DDS_Long identityOfDocuments(DDS_TrustHandle *handle, DDS_GUID_t *adjusted, const DDS_DomainParticipantQos *qos,
                             const DDS_GUID_t *candidate, DDS_TrustPluginException *ex) {
    Documents d;
    std::string unread;
    if (!readDocuments(qos, &d, &unread)) return refuse(ex, unread), 1;
    const char *why = nullptr;
    if (!checkIdentity(d, &why)) return refuse(ex, why), 1;
    // The key agreement of the handshakes this participant begins (ECDH
    // unless it names the MODP group); a replier answers in the
    // initiator's.
    const char *agreement = propertyOf(qos, "dds.sec.auth.key_agreement");
    if (agreement != nullptr && std::strcmp(agreement, kEcdhAgreement) != 0 &&
        std::strcmp(agreement, kModpAgreement) != 0) {
        return refuse(ex, std::string("dds.sec.auth.key_agreement names no key agreement: ") + agreement), 1;
    }
    auto *identity = new Identity;
    identity->keyAgreement = agreement != nullptr ? agreement : kEcdhAgreement;
    identity->certificate = d.certificate;
    identity->key = d.key;
    identity->ca = d.ca;
    identity->crls = std::move(d.crls);
    d.crls.clear();
    identity->subject = X509_get_subject_name(d.certificate);
    identity->subjectName.name = identity->subject;
    d.certificate = nullptr;
    d.key = nullptr;
    d.ca = nullptr;
    adjustGuid(*identity, candidate, adjusted);
    identity->guid = *adjusted;
    *handle = handleOf(identity);
    return 0;
}

// Reading the documents allocates: memory running out there refuses the
// identity instead of throwing through the participant's C caller.
DDS_Long validateLocalIdentity(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handle, DDS_GUID_t *adjusted, DDS_Long,
                               const DDS_DomainParticipantQos *qos, const DDS_GUID_t *candidate,
                               DDS_TrustPluginException *ex) noexcept {
    *handle = nullptr;
    try {
        return identityOfDocuments(handle, adjusted, qos, candidate, ex);
    } catch (const std::bad_alloc &) {
        return refuse(ex, "out of memory reading the identity documents"), 1;
    }
}

// What peers read of the identity before any handshake: the subjects of
// the certificate and of its CA, and how each was signed.
DDS_Boolean getIdentityToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustHandle handle,
                             DDS_TrustPluginException *ex) {
    const Identity *identity = recordOf<Identity>(handle);
    if (token == nullptr || identity == nullptr) return refuse(ex, "no token or not a local identity handle");
    const bool written = writePropertyToken(token, kTokenClass,
                                            {{"dds.cert.sn", oneLineName(identity->subject)},
                                             {"dds.cert.algo", certificateAlgorithm(identity->certificate)},
                                             {"dds.ca.sn", oneLineName(X509_get_subject_name(identity->ca))},
                                             {"dds.ca.algo", certificateAlgorithm(identity->ca)}});
    return written ? DDS_BOOLEAN_TRUE : refuse(ex, "out of memory");
}

DDS_Boolean returnIdentityToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustPluginException *) {
    DDS_DataHolder_finalize(token);
    std::memset(static_cast<void *>(token), 0, sizeof *token);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean returnIdentityHandle(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle handle,
                                 DDS_TrustPluginException *ex) {
    if (handle == nullptr) return DDS_BOOLEAN_TRUE;
    if (auto *local = recordOf<Identity>(handle)) {
        delete local;
        return DDS_BOOLEAN_TRUE;
    }
    if (auto *remote = recordOf<RemoteIdentity>(handle)) {
        delete remote;
        return DDS_BOOLEAN_TRUE;
    }
    return refuse(ex, "not an identity handle");
}

// The permissions credential carries the signed permissions document,
// which the handshake shows the peer.
DDS_Boolean setCredentialAndToken(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle handle,
                                  const DDS_DataHolder *credential, const DDS_DataHolder *,
                                  DDS_TrustPluginException *ex) {
    Identity *identity = recordOf<Identity>(handle);
    if (identity == nullptr) return refuse(ex, "not a local identity handle");
    identity->permissionsDocument.clear();
    const DDS_Long count = credential != nullptr ? DDS_PropertySeq_get_length(&credential->properties) : 0;
    for (DDS_Long i = 0; i < count; ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&credential->properties, i);
        if (p != nullptr && p->name != nullptr && p->value != nullptr && std::strcmp(p->name, "dds.perm.cert") == 0) {
            identity->permissionsDocument = p->value;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean setProperties(DDS_TrustAuthenticationPlugin *, const DDS_PropertyQosPolicy *, DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean keepAttributes(DDS_TrustAuthenticationPlugin *, DDS_ParticipantTrustAttributes *,
                           DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean setParticipant(DDS_TrustAuthenticationPlugin *, DDS_DomainParticipantImpl *, DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

// The handshake is the same whatever the peer's vendor and version.
DDS_Boolean acceptRemoteInfo(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, const void *,
                             DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

// A remote participant must show an identity token of this plug-in's
// class; the participant of the lower GUID begins the handshake.
DDS_Long validateRemoteIdentity(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *remote, DDS_DataHolder *,
                                const DDS_DataHolder *, DDS_TrustHandle localHandle, const DDS_DataHolder *token,
                                const DDS_GUID_t *remoteGuid, DDS_TrustPluginException *ex) {
    if (remote == nullptr) return refuse(ex, "no remote identity handle slot"), DDS_TRUST_VALIDATION_FAILED;
    *remote = nullptr;
    const Identity *local = recordOf<Identity>(localHandle);
    if (local == nullptr) return refuse(ex, "not a local identity handle"), DDS_TRUST_VALIDATION_FAILED;
    if (token == nullptr || token->class_id == nullptr ||
        std::strncmp(token->class_id, kTokenClass, sizeof kTokenClass - 1) != 0) {
        return refuse(ex, "remote identity token is not of class DDS:Auth:PKI-DH:1.0"), DDS_TRUST_VALIDATION_FAILED;
    }
    if (remoteGuid == nullptr) return refuse(ex, "no remote GUID"), DDS_TRUST_VALIDATION_FAILED;
    const int order = std::memcmp(local->guid.value, remoteGuid->value, 12);
    if (order == 0) return refuse(ex, "remote GUID prefix is the local one"), DDS_TRUST_VALIDATION_FAILED;
    auto *identity = new RemoteIdentity;
    identity->local = local;
    identity->peer = std::make_shared<Peer>();
    identity->peer->guid = *remoteGuid;
    *remote = handleOf(identity);
    return order < 0 ? DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_REQUEST : DDS_TRUST_VALIDATION_PENDING_HANDSHAKE_MESSAGE;
}

}  // namespace

Identity::~Identity() {
    if (permissions != nullptr) permissions->identity = nullptr;
    X509_free(certificate);
    EVP_PKEY_free(key);
    X509_free(ca);
    for (X509_CRL *crl : crls) X509_CRL_free(crl);
}

Peer::~Peer() { X509_free(certificate_); }

X509 *Peer::authenticated() const {
    std::lock_guard<std::mutex> hold(lock_);
    return certificate_;
}

void Peer::authenticate(X509 *certificate) {
    std::lock_guard<std::mutex> hold(lock_);
    if (certificate_ != nullptr) return;
    X509_up_ref(certificate);
    certificate_ = certificate;
    subjectName.name = X509_get_subject_name(certificate);
}

SharedSecret::~SharedSecret() { OPENSSL_cleanse(secret, sizeof secret); }

// The top bit set, then the digest's first 47 bits shifted in behind it.
void guidPrefixOfSubject(const X509_NAME *subject, unsigned char prefix[6]) {
    unsigned char *der = nullptr;
    const int length = i2d_X509_NAME(subject, &der);
    unsigned char digest[SHA256_DIGEST_LENGTH] = {};
    if (length > 0) SHA256(der, static_cast<size_t>(length), digest);
    OPENSSL_free(der);
    prefix[0] = static_cast<unsigned char>(0x80 | (digest[0] >> 1));
    for (int i = 1; i < 6; ++i) prefix[i] = static_cast<unsigned char>((digest[i - 1] << 7) | (digest[i] >> 1));
}

void fillAuthentication(DDS_TrustAuthenticationPlugin *t) {
    t->validate_remote_identity = validateRemoteIdentity;
    t->validate_local_identity = validateLocalIdentity;
    t->get_identity_token = getIdentityToken;
    t->set_permissions_credential_and_token = setCredentialAndToken;
    t->return_identity_token = returnIdentityToken;
    t->return_identity_handle = returnIdentityHandle;
    t->set_properties = setProperties;
    t->set_participant_sec_attributes = keepAttributes;
    t->set_domain_participant = setParticipant;
    t->set_remote_participant_info = acceptRemoteInfo;
    fillHandshake(t);
    fillSubjectNames(t);
}

}  // namespace qolvsecurity
