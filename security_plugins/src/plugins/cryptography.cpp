// Cryptography's participant keys: a registered local participant holds
// fresh random key material; a matched remote participant holds the
// key-exchange keys derived from the secret the handshake agreed on, and
// the key material the peer sends in its participant crypto tokens.  Key
// material is wiped when its handle is given back.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>

#include "participant_keys.h"

namespace qolvsecurity {

namespace {

constexpr const char kTokenClass[] = "DDS:Crypto:AES_GCM_GMAC";
constexpr const char kKeyMaterial[] = "dds.cryp.keymat";

// Transformation kinds: none, AES-256 GMAC (signing) and AES-256 GCM
// (encrypting).
constexpr unsigned char kNoTransformation = 0;
constexpr unsigned char kAes256Gmac = 3;
constexpr unsigned char kAes256Gcm = 4;

// transformation kind, salt (length-prefixed), sender key id, key
// (length-prefixed), then an empty receiver-specific key id and key.
constexpr size_t kKeyMaterialLength = 4 + (4 + 32) + 4 + (4 + 32) + 4 + 4;

void appendWord(Bytes *out, std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<unsigned char>(word >> shift));
}

Bytes keyMaterialBytes(const KeyMaterial &k) {
    Bytes out(k.transformationKind, k.transformationKind + 4);
    appendWord(&out, sizeof k.masterSalt);
    out.insert(out.end(), k.masterSalt, k.masterSalt + sizeof k.masterSalt);
    out.insert(out.end(), k.senderKeyId, k.senderKeyId + 4);
    appendWord(&out, sizeof k.masterKey);
    out.insert(out.end(), k.masterKey, k.masterKey + sizeof k.masterKey);
    appendWord(&out, 0);
    appendWord(&out, 0);
    return out;
}

std::uint32_t wordAt(const Bytes &b, size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Read back what keyMaterialBytes wrote: the length is fixed and checked
// before any field is read.
bool keyMaterialOf(const Bytes &b, KeyMaterial *k) {
    if (b.size() != kKeyMaterialLength || wordAt(b, 4) != 32 || wordAt(b, 44) != 32 || wordAt(b, 84) != 0) return false;
    std::memcpy(k->transformationKind, b.data(), 4);
    std::memcpy(k->masterSalt, b.data() + 8, 32);
    std::memcpy(k->senderKeyId, b.data() + 40, 4);
    std::memcpy(k->masterKey, b.data() + 48, 32);
    return true;
}

unsigned char transformationOf(const DDS_ParticipantTrustAttributes *a) {
    if (a == nullptr || !a->is_rtps_protected) return kNoTransformation;
    return (a->plugin_participant_attributes & 0x1u) != 0 ? kAes256Gcm : kAes256Gmac;
}

DDS_TrustHandle registerLocalParticipant(DDS_TrustInterceptorPlugin *, DDS_ParticipantTrustInterceptorAlgorithmInfo *,
                                         DDS_TrustHandle, DDS_TrustHandle, const DDS_PropertyQosPolicy *,
                                         const DDS_ParticipantTrustAttributes *attributes,
                                         DDS_TrustPluginException *ex) {
    auto *local = new LocalKeys;
    KeyMaterial &k = local->keys;
    k.transformationKind[3] = transformationOf(attributes);
    if (RAND_bytes(k.masterKey, sizeof k.masterKey) == 1 && RAND_bytes(k.masterSalt, sizeof k.masterSalt) == 1 &&
        RAND_bytes(k.senderKeyId, sizeof k.senderKeyId) == 1) {
        return handleOf(local);
    }
    delete local;
    refuse(ex, "no random key material");
    return nullptr;
}

// HMAC-SHA256 keyed by challenge-cookie-challenge over the shared secret.
bool derived(const SharedSecret &s, const unsigned char *first, const char *cookie, const unsigned char *second,
             unsigned char out[32]) {
    // The key is challenge, cookie, challenge; the cookies are short texts.
    std::array<unsigned char, 32 + 32 + 32> key{};
    const size_t cookieLength = std::strlen(cookie);
    if (cookieLength > 32) return false;
    std::memcpy(key.data(), first, 32);
    std::memcpy(key.data() + 32, cookie, cookieLength);
    std::memcpy(key.data() + 32 + cookieLength, second, 32);
    const size_t keyLength = 64 + cookieLength;
    unsigned int length = 0;
    const bool ok = HMAC(EVP_sha256(), key.data(), static_cast<int>(keyLength), s.secret, sizeof s.secret, out,
                         &length) != nullptr &&
                    length == 32;
    OPENSSL_cleanse(key.data(), key.size());
    return ok;
}

DDS_TrustHandle registerRemoteParticipant(DDS_TrustInterceptorPlugin *, DDS_TrustHandle localHandle, DDS_TrustHandle,
                                          DDS_TrustHandle, DDS_TrustHandle secretHandle, DDS_TrustPluginException *ex) {
    const SharedSecret *secret = recordOf<SharedSecret>(secretHandle);
    if (recordOf<LocalKeys>(localHandle) == nullptr)
        return refuse(ex, "not a local participant's crypto handle"), nullptr;
    if (secret == nullptr) return refuse(ex, "no shared secret"), nullptr;
    auto *remote = new RemoteKeys;
    if (!derived(*secret, secret->challenge1, "keyexchange salt", secret->challenge2, remote->kxMasterSalt) ||
        !derived(*secret, secret->challenge2, "key exchange key", secret->challenge1, remote->kxMasterKey)) {
        delete remote;
        return refuse(ex, "cannot derive the key-exchange keys"), nullptr;
    }
    return handleOf(remote);
}

DDS_Boolean unregisterParticipant(DDS_TrustInterceptorPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    if (handle == nullptr) return DDS_BOOLEAN_TRUE;
    if (LocalKeys *local = recordOf<LocalKeys>(handle)) {
        delete local;
        return DDS_BOOLEAN_TRUE;
    }
    if (RemoteKeys *remote = recordOf<RemoteKeys>(handle)) {
        delete remote;
        return DDS_BOOLEAN_TRUE;
    }
    return refuse(ex, "not a participant crypto handle");
}

void clearTokens(DDS_DataHolderSeq *tokens) {
    const DDS_Long count = DDS_DataHolderSeq_get_length(tokens);
    for (DDS_Long i = 0; i < count; ++i) {
        DDS_DataHolder *token = DDS_DataHolderSeq_get_reference(tokens, i);
        const DDS_Long properties = token != nullptr ? DDS_BinaryPropertySeq_get_length(&token->binary_properties) : 0;
        for (DDS_Long j = 0; j < properties; ++j) {
            DDS_OctetSeq *value = &DDS_BinaryPropertySeq_get_reference(&token->binary_properties, j)->value;
            DDS_Octet *octets = DDS_OctetSeq_get_contiguous_buffer(value);
            if (octets != nullptr) OPENSSL_cleanse(octets, static_cast<size_t>(DDS_OctetSeq_get_length(value)));
        }
    }
    DDS_DataHolderSeq_set_length(tokens, 0);
}

// One token carrying the local participant's key material.
DDS_Boolean createLocalTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle localHandle,
                              DDS_TrustHandle remoteHandle, DDS_TrustPluginException *ex) {
    const LocalKeys *local = recordOf<LocalKeys>(localHandle);
    if (tokens == nullptr) return refuse(ex, "no token sequence");
    if (local == nullptr || recordOf<RemoteKeys>(remoteHandle) == nullptr)
        return refuse(ex, "not participant crypto handles");
    Bytes material = keyMaterialBytes(local->keys);
    const bool ok = DDS_DataHolderSeq_ensure_length(tokens, 1, 1) &&
                    writeToken(DDS_DataHolderSeq_get_reference(tokens, 0), kTokenClass, {{kKeyMaterial, &material}});
    OPENSSL_cleanse(material.data(), material.size());
    if (ok) return DDS_BOOLEAN_TRUE;
    clearTokens(tokens);
    return refuse(ex, "cannot write the participant crypto token");
}

DDS_Boolean setRemoteTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle remoteHandle,
                            const DDS_DataHolderSeq *tokens, DDS_TrustPluginException *ex) {
    RemoteKeys *remote = recordOf<RemoteKeys>(remoteHandle);
    if (remote == nullptr || tokens == nullptr) return refuse(ex, "no remote participant crypto handle or tokens");
    const DDS_DataHolder *token =
        DDS_DataHolderSeq_get_length(tokens) == 1 ? DDS_DataHolderSeq_get_reference(tokens, 0) : nullptr;
    if (token == nullptr || !sameClass(*token, kTokenClass)) return refuse(ex, "not one participant crypto token");
    auto material = binaryValue(*token, kKeyMaterial, kKeyMaterialLength, kKeyMaterialLength);
    KeyMaterial keys;
    const bool ok = material && keyMaterialOf(*material, &keys);
    if (material) OPENSSL_cleanse(material->data(), material->size());
    if (!ok) return refuse(ex, "participant crypto token's key material malformed");
    remote->keys = keys;
    remote->hasKeys = true;
    OPENSSL_cleanse(&keys, sizeof keys);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean returnTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustPluginException *) {
    if (tokens != nullptr) clearTokens(tokens);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean setProperties(DDS_TrustInterceptorPlugin *, const DDS_PropertyQosPolicy *, DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

}  // namespace

void fillCryptography(DDS_TrustInterceptorPlugin *t) {
    t->register_local_participant = registerLocalParticipant;
    t->register_matched_remote_participant = registerRemoteParticipant;
    t->unregister_participant = unregisterParticipant;
    t->create_local_participant_interceptor_state = createLocalTokens;
    t->set_remote_participant_interceptor_state = setRemoteTokens;
    t->return_interceptor_state = returnTokens;
    t->set_properties = setProperties;
}

}  // namespace qolvsecurity
