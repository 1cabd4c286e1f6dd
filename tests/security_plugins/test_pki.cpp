// Making test certificates and signatures with OpenSSL, in memory.
#include "test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace pkitest {

namespace {

// Builds X.509 credentials, revocation lists, S/MIME signatures and governance XML in memory with
// OpenSSL. Both authority and issue end in make, which signs a certificate and hands the key and
// certificate to shared holders, so copies of a Credentials share the same objects. Signing and
// revocation later borrow those objects by casting the holders back to their OpenSSL types. PEM
// and S/MIME output is written to a memory BIO that drain turns into a string and frees.
std::shared_ptr<void> keyHolder(EVP_PKEY *key) {
    return std::shared_ptr<void>(key, [](void *k) { EVP_PKEY_free(static_cast<EVP_PKEY *>(k)); });
}

// The deleter remembers the real type, which lets the header expose only void pointers. Code that
// reads the holder must cast back to X509, as nothing checks the cast.
std::shared_ptr<void> certificateHolder(X509 *x509) {
    return std::shared_ptr<void>(x509, [](void *c) { X509_free(static_cast<X509 *>(c)); });
}

EVP_PKEY *newKey(KeyKind kind) {
    EVP_PKEY *key = kind == KeyKind::ecP256 ? EVP_EC_gen("P-256") : EVP_RSA_gen(2048);
    if (key == nullptr) throw std::runtime_error("key generation failed");
    return key;
}

// Takes ownership of bio. The data pointer refers to the BIO's own buffer, so the text is copied
// before the BIO is freed.
std::string drain(BIO *bio) {
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

std::string certificatePem(X509 *x509) {
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x509);
    return drain(bio);
}

std::string keyPem(EVP_PKEY *key, const std::string &password) {
    BIO *bio = BIO_new(BIO_s_mem());
    const EVP_CIPHER *cipher = password.empty() ? nullptr : EVP_aes_256_cbc();
    // With no key string and no callback, OpenSSL takes the last argument as a zero-terminated
    // passphrase. A null cipher writes the key unencrypted.
    PEM_write_bio_PrivateKey(bio, key, cipher, nullptr, 0, nullptr,
                             password.empty() ? nullptr : const_cast<char *>(password.c_str()));
    return drain(bio);
}

Subject subjectOf(const std::string &commonName) { return {{"C", "US"}, {"O", "Qolv Test"}, {"CN", commonName}}; }

void nameEntries(X509_NAME *name, const Subject &subject) {
    for (const auto &[field, value] : subject) {
        // The length -1 means a zero-terminated value, position -1 appends, and set 0 starts a new
        // name component, so the subject keeps the order of its pairs.
        X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>(value.c_str()), -1, -1, 0);
    }
}

std::string textOf(const Subject &subject) {
    std::string text;
    for (const auto &[field, value] : subject) text += (text.empty() ? "" : ", ") + field + "=" + value;
    return text;
}

void addExtension(X509 *x509, X509 *issuer, int nid, const char *value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, x509, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_add_ext(x509, extension, -1);
    X509_EXTENSION_free(extension);
}

// Shared by all authorities made in the process, so no two certificates get the same serial;
// revocationList identifies certificates by that number.
long nextSerial = 1;

// Takes ownership of key. A null issuer and issuerKey make the certificate self-signed.
Credentials make(EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey, const Subject &subject, bool isCa,
                 const IssueOptions &options) {
    X509 *x509 = X509_new();
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), nextSerial++);
    // The default of -1 puts the start 86400 seconds in the past, so the certificate is valid
    // immediately. A negative toDays gives one that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(x509), options.fromDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(x509), options.toDays * 86400L);
    X509_set_pubkey(x509, key);
    nameEntries(X509_get_subject_name(x509), subject);
    // Must follow nameEntries, since a self-signed certificate copies its own subject as issuer.
    X509_set_issuer_name(x509, X509_get_subject_name(issuer != nullptr ? issuer : x509));
    addExtension(x509, issuer != nullptr ? issuer : x509, NID_basic_constraints,
                 isCa ? "critical,CA:TRUE" : "CA:FALSE");
    // Signing comes last because the signature covers every field set above.
    X509_sign(x509, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    Credentials made;
    made.certificate = certificatePem(x509);
    made.privateKey = keyPem(key, options.password);
    made.subject = textOf(subject);
    made.key = keyHolder(key);
    made.x509 = certificateHolder(x509);
    return made;
}

}  // namespace

Credentials authority(const std::string &commonName) {
    return make(newKey(KeyKind::ecP256), nullptr, nullptr, subjectOf(commonName), true, IssueOptions{});
}

Credentials issue(const Credentials &ca, const std::string &commonName, const IssueOptions &options) {
    return issue(ca, subjectOf(commonName), options);
}

Credentials issue(const Credentials &ca, const Subject &subject, const IssueOptions &options) {
    return make(newKey(options.kind), static_cast<X509 *>(ca.x509.get()), static_cast<EVP_PKEY *>(ca.key.get()),
                subject, false, options);
}

std::string revocationList(const Credentials &ca, const std::vector<const Credentials *> &revoked,
                           const Credentials *signer) {
    X509_CRL *crl = X509_CRL_new();
    X509_CRL_set_version(crl, 1);
    X509_CRL_set_issuer_name(crl, X509_get_subject_name(static_cast<X509 *>(ca.x509.get())));
    // A null first argument allocates a new time, freed below; the set1 calls and the revocation
    // dates take copies.
    ASN1_TIME *lastUpdate = X509_gmtime_adj(nullptr, -86400L);
    ASN1_TIME *nextUpdate = X509_gmtime_adj(nullptr, 30 * 86400L);
    X509_CRL_set1_lastUpdate(crl, lastUpdate);
    X509_CRL_set1_nextUpdate(crl, nextUpdate);
    for (const Credentials *who : revoked) {
        X509_REVOKED *entry = X509_REVOKED_new();
        X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(static_cast<X509 *>(who->x509.get())));
        X509_REVOKED_set_revocationDate(entry, lastUpdate);
        // The add0 call passes ownership of entry to the list, so it isn't freed here.
        X509_CRL_add0_revoked(crl, entry);
    }
    // Sorted by serial before signing, as the signature covers the entries in their order.
    X509_CRL_sort(crl);
    // The issuer name remains ca's even when another signer's key is used, which is how a list
    // with a mismatched signature is made.
    X509_CRL_sign(crl, static_cast<EVP_PKEY *>((signer != nullptr ? signer : &ca)->key.get()), EVP_sha256());
    ASN1_TIME_free(lastUpdate);
    ASN1_TIME_free(nextUpdate);
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509_CRL(bio, crl);
    X509_CRL_free(crl);
    return drain(bio);
}

std::string signDocument(const Credentials &signer, const std::string &document) {
    BIO *in = BIO_new_mem_buf(document.data(), static_cast<int>(document.size()));
    const int flags = PKCS7_TEXT | PKCS7_DETACHED | PKCS7_STREAM;
    PKCS7 *signature = PKCS7_sign(static_cast<X509 *>(signer.x509.get()), static_cast<EVP_PKEY *>(signer.key.get()),
                                  nullptr, in, flags);
    BIO *out = BIO_new(BIO_s_mem());
    // With PKCS7_STREAM, PKCS7_sign leaves the content unread and the signature is completed here
    // while in is read. So in, which only points at the document's bytes, must live until this
    // call returns, and the flags must match those given to PKCS7_sign.
    SMIME_write_PKCS7(out, signature, in, flags);
    PKCS7_free(signature);
    BIO_free(in);
    return drain(out);
}

// Both arguments are inserted as they are, so they must already be well-formed XML; several
// topicRule results can simply be concatenated.
std::string governanceDocument(const std::string &domains, const std::string &topicRules) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dds><domain_access_rules><domain_rule>" + domains +
           "<allow_unauthenticated_participants>false</allow_unauthenticated_participants>"
           "<enable_join_access_control>true</enable_join_access_control>"
           "<discovery_protection_kind>NONE</discovery_protection_kind>"
           "<liveliness_protection_kind>NONE</liveliness_protection_kind>"
           "<rtps_protection_kind>NONE</rtps_protection_kind><topic_access_rules>" +
           topicRules + "</topic_access_rules></domain_rule></domain_access_rules></dds>\n";
}

std::string topicRule(const std::string &expression, const char *metadataProtection, const char *dataProtection,
                      const char *accessControl) {
    // The one accessControl text fills both the read and the write element.
    return "<topic_rule><topic_expression>" + expression +
           "</topic_expression>"
           "<enable_discovery_protection>false</enable_discovery_protection>"
           "<enable_liveliness_protection>false</enable_liveliness_protection>"
           "<enable_read_access_control>" +
           accessControl + "</enable_read_access_control><enable_write_access_control>" + accessControl +
           "</enable_write_access_control><metadata_protection_kind>" + metadataProtection +
           "</metadata_protection_kind><data_protection_kind>" + dataProtection +
           "</data_protection_kind></topic_rule>";
}

}  // namespace pkitest
