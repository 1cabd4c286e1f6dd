// The cryptography of the handshake: ephemeral keys of either key
// agreement (ECDH on P-256, or Diffie-Hellman in the 2048-bit MODP group
// with a 256-bit prime-order subgroup), the agreed secret, and signatures
// by the identity keys (ECDSA or RSA-PSS, both over SHA-256).
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include "plugins.h"

namespace qolvsecurity {

namespace {

constexpr size_t kPointLength = 65;
// The MODP group's prime is 2048 bits: a public value has at most 256
// octets (big-endian, without leading zeros).
constexpr size_t kModpLength = 256;
// A writable array because OSSL_PARAM_construct_utf8_string takes a non-const char pointer.
char kModpGroup[] = "dh_2048_256";

// OpenSSL has two key types for Diffie-Hellman. The keys made here are "DHX", the type that
// carries the subgroup order.
bool isDiffieHellman(EVP_PKEY *key) { return EVP_PKEY_is_a(key, "DHX") || EVP_PKEY_is_a(key, "DH"); }

// Makes a fresh key pair in the named group; the caller owns it, and null means failure. The
// length 0 in the parameter tells OpenSSL to measure the string itself.
EVP_PKEY *newModpKey() {
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, kModpGroup, 0),
                           OSSL_PARAM_construct_end()};
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_from_name(nullptr, "DHX", nullptr);
    EVP_PKEY *key = nullptr;
    if (context == nullptr || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_CTX_set_params(context, params) != 1 ||
        EVP_PKEY_generate(context, &key) != 1) {
        key = nullptr;
    }
    EVP_PKEY_CTX_free(context);
    // Failures are reported by the return value; entries left in the thread's error queue could be
    // mistaken for errors of a later OpenSSL call.
    ERR_clear_error();
    return key;
}

// A peer's public value in the MODP group; null when it is none (the
// derivation checks it lies in the subgroup).
EVP_PKEY *peerModpKeyOf(const Bytes &publicValue) {
    // The upper limit also keeps the cast to int below in range.
    if (publicValue.empty() || publicValue.size() > kModpLength) return nullptr;
    BIGNUM *y = BN_bin2bn(publicValue.data(), static_cast<int>(publicValue.size()), nullptr);
    OSSL_PARAM_BLD *build = OSSL_PARAM_BLD_new();
    OSSL_PARAM *params = nullptr;
    // The builder refers to y and doesn't copy it until OSSL_PARAM_BLD_to_param runs, so y may be
    // freed only after that.
    if (y != nullptr && build != nullptr &&
        OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, kModpGroup, 0) == 1 &&
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_PUB_KEY, y) == 1) {
        params = OSSL_PARAM_BLD_to_param(build);
    }
    // A failure above leaves params null, which gives a null context and so a null key; the frees
    // below accept null.
    EVP_PKEY_CTX *context = params != nullptr ? EVP_PKEY_CTX_new_from_name(nullptr, "DHX", nullptr) : nullptr;
    EVP_PKEY *key = nullptr;
    if (context == nullptr || EVP_PKEY_fromdata_init(context) != 1 ||
        EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        key = nullptr;
    }
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(y);
    return key;
}

// Turns an encoded P-256 point into a public key. The parameters point straight into the caller's
// octets, which EVP_PKEY_fromdata only reads; that is why the const_cast does no harm.
EVP_PKEY *peerKeyOf(const Bytes &publicValue) {
    char group[] = "prime256v1";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<unsigned char *>(publicValue.data()),
                                          publicValue.size()),
        OSSL_PARAM_construct_end(),
    };
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    EVP_PKEY *key = nullptr;
    if (context == nullptr || EVP_PKEY_fromdata_init(context) != 1 ||
        EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        key = nullptr;
    }
    EVP_PKEY_CTX_free(context);
    return key;
}

// RSA keys sign with PSS and a salt as long as the digest.
bool usePss(EVP_PKEY_CTX *context, EVP_PKEY *key) {
    // Other keys have no padding to set. Signing and verifying both come through here, because a
    // signature made with one padding doesn't verify under another.
    if (!EVP_PKEY_is_a(key, "RSA")) return true;
    return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PSS_PADDING) == 1 &&
           EVP_PKEY_CTX_set_rsa_pss_saltlen(context, RSA_PSS_SALTLEN_DIGEST) == 1;
}

}  // namespace

// These names travel in c.kagree_algo and are compared as text, so changing a letter breaks the
// handshake with peers that use the old name.
const char *const kEcdhAgreement = "ECDH+prime256v1-CEUM";
const char *const kModpAgreement = "DH+MODP-2048-256";

// The caller owns the key. An unknown name gives null, which the handshake reports as a failure to
// make its values.
EVP_PKEY *newAgreementKey(const std::string &agreement) {
    if (agreement == kModpAgreement) return newModpKey();
    return agreement == kEcdhAgreement ? EVP_EC_gen("P-256") : nullptr;
}

std::optional<Bytes> publicValue(EVP_PKEY *key) {
    if (isDiffieHellman(key)) {
        BIGNUM *y = nullptr;
        if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PUB_KEY, &y) != 1 || y == nullptr) return std::nullopt;
        // Sized to the number itself without leading zeros: a value below 2^2040 takes 255 octets
        // or fewer, not 256.
        Bytes value(static_cast<size_t>(BN_num_bytes(y)));
        BN_bn2bin(y, value.data());
        BN_free(y);
        return value;
    }
    Bytes value(kPointLength);
    size_t length = 0;
    // The length check insists on the uncompressed form; a compressed P-256 point would have 33
    // octets.
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, value.data(), value.size(), &length) !=
            1 ||
        length != kPointLength) {
        return std::nullopt;
    }
    return value;
}

// Diffie-Hellman's secret is used unpadded, at the length it has (peers
// hash it so).
std::optional<Bytes> agreedSecret(EVP_PKEY *own, const Bytes &peerPublic) {
    // The type of the own key decides how the peer's octets are read, so a P-256 point is never
    // tried against a MODP key as a point.
    const bool modp = isDiffieHellman(own);
    EVP_PKEY *peer =
        modp ? peerModpKeyOf(peerPublic) : (peerPublic.size() == kPointLength ? peerKeyOf(peerPublic) : nullptr);
    EVP_PKEY_CTX *context = peer != nullptr ? EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr) : nullptr;
    // Room for the largest secret: 256 octets for the MODP group, or the 32 of a P-256 x
    // coordinate.
    Bytes secret(modp ? kModpLength : 32);
    size_t length = secret.size();
    // The last argument of EVP_PKEY_derive_set_peer_ex asks OpenSSL to validate the peer's key,
    // which refuses values outside the group. A MODP secret may come out shorter than the buffer;
    // an ECDH one must fill it.
    const bool ok = context != nullptr && EVP_PKEY_derive_init(context) == 1 &&
                    EVP_PKEY_derive_set_peer_ex(context, peer, 1) == 1 &&
                    EVP_PKEY_derive(context, secret.data(), &length) == 1 && length > 0 && length <= secret.size() &&
                    (modp || length == secret.size());
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(peer);
    ERR_clear_error();
    if (!ok) {
        // A failed derivation may have written part of the secret already.
        OPENSSL_cleanse(secret.data(), secret.size());
        return std::nullopt;
    }
    Bytes digest(SHA256_DIGEST_LENGTH);
    // Hashes length octets and not the whole buffer: a MODP secret with one leading zero octet is
    // hashed as 255 octets. Hashing all 256 would give a digest that differs from the peer's.
    SHA256(secret.data(), length, digest.data());
    OPENSSL_cleanse(secret.data(), secret.size());
    return digest;
}

// The name sent in c.dsign_algo and expected by checkPeer. Every key that isn't RSA gets the ECDSA
// name.
const char *signatureAlgorithm(EVP_PKEY *key) {
    return EVP_PKEY_is_a(key, "RSA") ? "RSASSA-PSS-SHA256" : "ECDSA-SHA256";
}

// Goes by the signature on the certificate, which its issuer made, not by the key inside it. The
// RSA signature kinds listed share one name, whatever their padding.
const char *certificateAlgorithm(X509 *certificate) {
    const int nid = X509_get_signature_nid(certificate);
    if (nid == NID_ecdsa_with_SHA256) return "ECDSA-SHA256";
    if (nid == NID_sha256WithRSAEncryption || nid == NID_sha1WithRSAEncryption || nid == NID_rsassaPss) {
        return "RSASSA-PSS-SHA256";
    }
    // Another digest: named by the key that signed.
    EVP_PKEY *key = X509_get0_pubkey(certificate);
    return key != nullptr ? signatureAlgorithm(key) : "ECDSA-SHA256";
}

// With a null buffer X509_NAME_oneline allocates the text, so it is copied and then released with
// OPENSSL_free. A failure gives an empty string.
std::string oneLineName(const X509_NAME *name) {
    char *text = X509_NAME_oneline(name, nullptr, 0);
    std::string line = text != nullptr ? text : "";
    OPENSSL_free(text);
    return line;
}

// Signs in two passes: the first, without a buffer, asks for the largest possible length, and the
// second signs.
std::optional<Bytes> signatureOf(EVP_PKEY *key, const Bytes &data) {
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    EVP_PKEY_CTX *context = nullptr;
    size_t length = 0;
    Bytes signature;
    // The context belongs to md and is released with it, so it has no free of its own.
    bool ok = md != nullptr && EVP_DigestSignInit(md, &context, EVP_sha256(), nullptr, key) == 1 &&
              usePss(context, key) && EVP_DigestSign(md, nullptr, &length, data.data(), data.size()) == 1;
    if (ok) {
        signature.resize(length);
        ok = EVP_DigestSign(md, signature.data(), &length, data.data(), data.size()) == 1;
        // An ECDSA signature varies in length: the first pass may say 72 and the second write 70,
        // and the two spare octets must not be sent.
        signature.resize(length);
    }
    EVP_MD_CTX_free(md);
    ERR_clear_error();
    if (!ok) return std::nullopt;
    return signature;
}

// True only if the signature verifies under the certificate's key. EVP_DigestVerify can also
// return a negative number for malformed input, so the result is compared with 1 and not taken as
// a truth value.
bool signatureHolds(X509 *signer, const Bytes &data, const Bytes &signature) {
    EVP_PKEY *key = X509_get0_pubkey(signer);
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    EVP_PKEY_CTX *context = nullptr;
    const bool ok = key != nullptr && md != nullptr &&
                    EVP_DigestVerifyInit(md, &context, EVP_sha256(), nullptr, key) == 1 && usePss(context, key) &&
                    EVP_DigestVerify(md, signature.data(), signature.size(), data.data(), data.size()) == 1;
    EVP_MD_CTX_free(md);
    ERR_clear_error();
    return ok;
}

// Builds a store for this one check with the CA as its anchor. No intermediate certificates are
// supplied, so the chain has to be made of the certificate and the CA alone.
bool chainsToCa(X509 *ca, X509 *certificate, const std::vector<X509_CRL *> &crls, int *verifyError) {
    X509_STORE *store = X509_STORE_new();
    X509_STORE_CTX *context = X509_STORE_CTX_new();
    bool ok = store != nullptr && context != nullptr && X509_STORE_add_cert(store, ca) == 1;
    // After a failure the remaining lists are skipped, so a revocation list that can't be loaded
    // makes the whole check fail.
    for (X509_CRL *crl : crls) ok = ok && X509_STORE_add_crl(store, crl) == 1;
    // The leaf only: the identity CA itself is the trust anchor.
    if (ok && !crls.empty()) ok = X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK) == 1;
    ok = ok && X509_STORE_CTX_init(context, store, certificate, nullptr) == 1 && X509_verify_cert(context) == 1;
    // Read before the context is freed. Without a context X509_V_OK is stored although the result
    // is false, so callers must decide by the result and use this only to explain it.
    if (verifyError != nullptr) *verifyError = context != nullptr ? X509_STORE_CTX_get_error(context) : X509_V_OK;
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    ERR_clear_error();
    return ok;
}

// The text is collected in a memory BIO. A failed allocation or write reaches printedText as
// false.
std::optional<std::string> pemOf(X509 *certificate) {
    BIO *bio = BIO_new(BIO_s_mem());
    return printedText(bio, bio != nullptr && PEM_write_bio_X509(bio, certificate) == 1);
}

}  // namespace qolvsecurity
