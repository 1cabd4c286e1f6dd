// Authentication of the local participant: its certificate must chain to
// the identity CA, be in date and fit its private key; the participant's
// GUID prefix is then derived from the certificate's subject.
#include <openssl/err.h>
#include <openssl/sha.h>

#include <cstring>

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
    ~Documents() {
        X509_free(ca);
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

bool readDocuments(const DDS_DomainParticipantQos *qos, Documents *d, const char **why) {
    std::string error;
    const auto ca = documentOf(qos, "dds.sec.auth.identity_ca", &error);
    const auto certificate = documentOf(qos, "dds.sec.auth.identity_certificate", &error);
    const auto key = documentOf(qos, "dds.sec.auth.private_key", &error);
    if (!ca || !certificate || !key) return *why = "identity document missing or unreadable", false;
    d->ca = certificateOf(*ca);
    d->certificate = certificateOf(*certificate);
    d->key = privateKeyOf(*key, propertyOf(qos, "dds.sec.auth.password"));
    ERR_clear_error();
    if (d->ca == nullptr || d->certificate == nullptr) return *why = "identity certificate not PEM", false;
    if (d->key == nullptr) return *why = "private key unreadable (wrong password or not PEM)", false;
    return true;
}

bool chainsToCa(X509 *ca, X509 *certificate) {
    X509_STORE *store = X509_STORE_new();
    X509_STORE_CTX *context = X509_STORE_CTX_new();
    bool ok = store != nullptr && context != nullptr && X509_STORE_add_cert(store, ca) == 1 &&
              X509_STORE_CTX_init(context, store, certificate, nullptr) == 1 && X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    ERR_clear_error();
    return ok;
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
    if (!chainsToCa(d.ca, d.certificate))
        return *why = "certificate not signed by the identity CA or out of date", false;
    if (X509_check_private_key(d.certificate, d.key) != 1) {
        ERR_clear_error();
        return *why = "private key does not match the certificate", false;
    }
    if (!supportedKey(d.key)) return *why = "key is neither ECDSA P-256 nor RSA-2048", false;
    return true;
}

// First octet's top bit set, then 47 bits of the subject's digest, then
// 48 bits of the candidate prefix's; the entity id is kept.
void adjustGuid(const Identity &identity, const DDS_GUID_t *candidate, DDS_GUID_t *adjusted) {
    unsigned char *der = nullptr;
    const int length = i2d_X509_NAME(identity.subject, &der);
    unsigned char subjectDigest[SHA256_DIGEST_LENGTH] = {};
    unsigned char prefixDigest[SHA256_DIGEST_LENGTH] = {};
    if (length > 0) SHA256(der, static_cast<size_t>(length), subjectDigest);
    OPENSSL_free(der);
    SHA256(reinterpret_cast<const unsigned char *>(candidate->value), 12, prefixDigest);
    std::memcpy(adjusted->value, candidate->value, sizeof adjusted->value);
    std::memcpy(adjusted->value, subjectDigest, 6);
    adjusted->value[0] |= 0x80;
    std::memcpy(adjusted->value + 6, prefixDigest, 6);
}

DDS_Long validateLocalIdentity(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handle, DDS_GUID_t *adjusted, DDS_Long,
                               const DDS_DomainParticipantQos *qos, const DDS_GUID_t *candidate,
                               DDS_TrustPluginException *ex) {
    *handle = nullptr;
    Documents d;
    const char *why = nullptr;
    if (!readDocuments(qos, &d, &why) || !checkIdentity(d, &why)) return refuse(ex, why), 1;
    auto *identity = new Identity{d.certificate, d.key, X509_get_subject_name(d.certificate)};
    d.certificate = nullptr;
    d.key = nullptr;
    adjustGuid(*identity, candidate, adjusted);
    *handle = identity;
    return 0;
}

DDS_Boolean getIdentityToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustHandle,
                             DDS_TrustPluginException *ex) {
    DDS_String_free(token->class_id);
    token->class_id = DDS_String_dup(kTokenClass);
    return token->class_id != nullptr ? DDS_BOOLEAN_TRUE : refuse(ex, "out of memory");
}

DDS_Boolean returnIdentityToken(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *token, DDS_TrustPluginException *) {
    DDS_DataHolder_finalize(token);
    std::memset(static_cast<void *>(token), 0, sizeof *token);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean returnIdentityHandle(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *) {
    auto *identity = static_cast<Identity *>(handle);
    if (identity == nullptr) return DDS_BOOLEAN_TRUE;
    X509_free(identity->certificate);
    EVP_PKEY_free(identity->key);
    delete identity;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean setCredentialAndToken(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, const DDS_DataHolder *,
                                  const DDS_DataHolder *, DDS_TrustPluginException *) {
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

// Remote participants are not authenticated yet: every validation of a
// remote identity and every handshake fails, saying so.
constexpr const char kNoRemoteAuthentication[] = "remote authentication is not available";

DDS_Long validateRemoteIdentity(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *remote, DDS_DataHolder *,
                                const DDS_DataHolder *, DDS_TrustHandle, const DDS_DataHolder *, const DDS_GUID_t *,
                                DDS_TrustPluginException *ex) {
    if (remote != nullptr) *remote = nullptr;
    return refuse(ex, kNoRemoteAuthentication), DDS_TRUST_VALIDATION_FAILED;
}

DDS_Long beginHandshakeRequest(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handshake, DDS_DataHolder *,
                               DDS_TrustHandle, DDS_TrustHandle, const DDS_OctetSeq *, DDS_TrustPluginException *ex) {
    if (handshake != nullptr) *handshake = nullptr;
    return refuse(ex, kNoRemoteAuthentication), DDS_TRUST_VALIDATION_FAILED;
}

DDS_Long beginHandshakeReply(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle *handshake, DDS_DataHolder *,
                             const DDS_DataHolder *, DDS_TrustHandle, DDS_TrustHandle, const DDS_OctetSeq *,
                             DDS_TrustPluginException *ex) {
    if (handshake != nullptr) *handshake = nullptr;
    return refuse(ex, kNoRemoteAuthentication), DDS_TRUST_VALIDATION_FAILED;
}

DDS_Long processHandshake(DDS_TrustAuthenticationPlugin *, DDS_DataHolder *, const DDS_DataHolder *, DDS_TrustHandle,
                          DDS_TrustPluginException *ex) {
    return refuse(ex, kNoRemoteAuthentication), DDS_TRUST_VALIDATION_FAILED;
}

// No handshake or shared secret is ever handed out, so none comes back.
DDS_Boolean returnUnknownHandle(DDS_TrustAuthenticationPlugin *, DDS_TrustHandle, DDS_TrustPluginException *ex) {
    return refuse(ex, "no such handle was handed out");
}

}  // namespace

void fillAuthentication(DDS_TrustAuthenticationPlugin *t) {
    t->validate_remote_identity = validateRemoteIdentity;
    t->begin_handshake_request = beginHandshakeRequest;
    t->begin_handshake_reply = beginHandshakeReply;
    t->process_handshake = processHandshake;
    t->return_handshake_handle = returnUnknownHandle;
    t->return_sharedsecret_handle = returnUnknownHandle;
    t->validate_local_identity = validateLocalIdentity;
    t->get_identity_token = getIdentityToken;
    t->set_permissions_credential_and_token = setCredentialAndToken;
    t->return_identity_token = returnIdentityToken;
    t->return_identity_handle = returnIdentityHandle;
    t->set_properties = setProperties;
    t->set_participant_sec_attributes = keepAttributes;
    t->set_domain_participant = setParticipant;
}

}  // namespace qolvsecurity
