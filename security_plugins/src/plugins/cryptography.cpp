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
#include <cstdlib>
#include <cstring>

#include "participant_keys.h"

namespace qolvsecurity {

namespace {

// The participant property that lowers the number of 16-octet blocks a
// session protects before it is renewed.
constexpr const char kBlockLimitProperty[] = "dds.sec.crypto.max_blocks_per_session";

// Yields a limit from 1 to kDefaultBlockLimit. A property that is absent, empty, zero, too large
// or not wholly a number gives kDefaultBlockLimit, so a bad setting does not stop registration.
std::uint64_t blockLimitOf(const DDS_PropertyQosPolicy *properties) {
    const DDS_Property_t *p =
        properties != nullptr ? DDS_PropertyQosPolicyHelper_lookup_property(properties, kBlockLimitProperty) : nullptr;
    if (p == nullptr || p->value == nullptr) return kDefaultBlockLimit;
    char *end = nullptr;
    // Base 0 takes the radix from the prefix: "0x100" is 256, "010" is 8 and "100" is 100.
    const unsigned long long limit = std::strtoull(p->value, &end, 0);
    // An end still at the start means no digits were read, and a character left at end means
    // trailing text, as in "10k".
    return end != p->value && *end == '\0' && limit != 0 && limit <= kDefaultBlockLimit ? limit : kDefaultBlockLimit;
}

// The encryption bit counts only when is_rtps_protected is set; protected messages without it are
// authenticated but stay in clear. The kind goes into the key material, where encodeMessage reads
// it back and refuses to seal under kNoTransformation.
unsigned char transformationOf(const DDS_ParticipantTrustAttributes *a) {
    if (a == nullptr || !a->is_rtps_protected) return kNoTransformation;
    return (a->plugin_participant_attributes & kRtpsEncrypted) != 0 ? kAes256Gcm : kAes256Gmac;
}

// Decides both directions: encodeMessage hands the sealer its receivers only when this held, and
// each remote participant registered later takes it as receiverMacRequired.
bool originAuthenticatedMessages(const DDS_ParticipantTrustAttributes *a) {
    return a != nullptr && a->is_rtps_protected && (a->plugin_participant_attributes & kRtpsOriginAuthenticated) != 0;
}

DDS_TrustHandle registerLocalParticipant(DDS_TrustInterceptorPlugin *, DDS_ParticipantTrustInterceptorAlgorithmInfo *,
                                         DDS_TrustHandle, DDS_TrustHandle, const DDS_PropertyQosPolicy *properties,
                                         const DDS_ParticipantTrustAttributes *attributes,
                                         DDS_TrustPluginException *ex) {
    // The record is owned through the handle returned, until unregisterParticipant deletes it; a
    // failure below deletes it here.
    auto *local = new LocalKeys;
    local->blockLimit = blockLimitOf(properties);
    local->originAuthenticated = originAuthenticatedMessages(attributes);
    if (freshKeyMaterial(transformationOf(attributes), &local->keys) && local->messages.ready()) {
        // Keyed before the handle is given out, so encodeMessage cannot meet an unkeyed sealer. No
        // lock is needed while no other thread can know the record.
        local->messages.rekey(local->keys, local->blockLimit);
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
    // The array has 32 octets for the cookie, and a longer one would push the second challenge
    // past its end. Both cookies in use have 16 octets, so the key is 32 + 16 + 32 = 80 octets
    // long.
    if (cookieLength > 32) return false;
    std::memcpy(key.data(), first, 32);
    std::memcpy(key.data() + 32, cookie, cookieLength);
    std::memcpy(key.data() + 32 + cookieLength, second, 32);
    const size_t keyLength = 64 + cookieLength;
    unsigned int length = 0;
    // Only keyLength octets are used, as the unused zero tail of the array is not part of the
    // agreed key.
    const bool ok = HMAC(EVP_sha256(), key.data(), static_cast<int>(keyLength), s.secret, sizeof s.secret, out,
                         &length) != nullptr &&
                    length == 32;
    OPENSSL_cleanse(key.data(), key.size());
    return ok;
}

// Prepares only what the handshake secret allows. The peer's message keys arrive later through
// setRemoteTokens, and decodeMessage refuses messages until hasKeys is set.
DDS_TrustHandle registerRemoteParticipant(DDS_TrustInterceptorPlugin *, DDS_TrustHandle localHandle, DDS_TrustHandle,
                                          DDS_TrustHandle, DDS_TrustHandle secretHandle, DDS_TrustPluginException *ex) {
    const SharedSecret *secret = recordOf<SharedSecret>(secretHandle);
    // The comma expression records the refusal and then returns a null handle, since refuse itself
    // gives a boolean.
    if (recordOf<LocalKeys>(localHandle) == nullptr)
        return refuse(ex, "not a local participant's crypto handle"), nullptr;
    if (secret == nullptr) return refuse(ex, "no shared secret"), nullptr;
    LocalKeys *local = recordOf<LocalKeys>(localHandle);
    auto *remote = new RemoteKeys;
    remote->local = local;
    remote->receiverMacRequired = local->originAuthenticated;
    // Salt and key come from the same secret but differ in cookie and in the order of the
    // challenges. Both peers must keep exactly these texts and orders, or they derive different
    // keys and cannot open each other's key-exchange submessages.
    if (!derived(*secret, secret->challenge1, "keyexchange salt", secret->challenge2, remote->kxMasterSalt) ||
        !derived(*secret, secret->challenge2, "key exchange key", secret->challenge1, remote->kxMasterKey)) {
        delete remote;
        return refuse(ex, "cannot derive the key-exchange keys"), nullptr;
    }
    if (!enterOwnReceiverKey(remote, local)) {
        delete remote;
        return refuse(ex, "no random receiver-specific key"), nullptr;
    }
    return handleOf(remote);
}

DDS_Boolean unregisterParticipant(DDS_TrustInterceptorPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *ex) {
    if (handle == nullptr) return DDS_BOOLEAN_TRUE;
    // The typed lookups tell the two kinds of record apart, so each is deleted as its own type; a
    // handle that is neither is refused.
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

// One token carrying the local participant's key material.
DDS_Boolean createLocalTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustHandle localHandle,
                              DDS_TrustHandle remoteHandle, DDS_TrustPluginException *ex) {
    const LocalKeys *local = recordOf<LocalKeys>(localHandle);
    const RemoteKeys *remote = recordOf<RemoteKeys>(remoteHandle);
    if (tokens == nullptr) return refuse(ex, "no token sequence");
    // The remote must have been registered against this very local participant, because the token
    // combines the keys of both records.
    if (local == nullptr || remote == nullptr || remote->local != local)
        return refuse(ex, "not participant crypto handles");
    // The peer alone is sent the receiver-specific key made for it.
    KeyMaterial keys = local->keys;
    // The receiver key goes into a copy, so local->keys stays the same for the other peers and
    // each token differs only in these fields.
    if (remote->ownReceiverKey) {
        std::memcpy(keys.receiverKeyId, remote->receiverKeyId, 4);
        std::memcpy(keys.masterReceiverKey, remote->masterReceiverKey, 32);
    }
    Bytes material = keyMaterialBytes(keys);
    OPENSSL_cleanse(&keys, sizeof keys);
    // The sequence is sized to one element before element 0 is referenced; a failure of either
    // step wipes the tokens below.
    const bool ok =
        DDS_DataHolderSeq_ensure_length(tokens, 1, 1) &&
        writeToken(DDS_DataHolderSeq_get_reference(tokens, 0), kCryptoTokenClass, {{kKeyMaterialProperty, &material}});
    OPENSSL_cleanse(material.data(), material.size());
    if (ok) return DDS_BOOLEAN_TRUE;
    wipeTokens(tokens);
    return refuse(ex, "cannot write the participant crypto token");
}

DDS_Boolean setRemoteTokens(DDS_TrustInterceptorPlugin *, DDS_TrustHandle, DDS_TrustHandle remoteHandle,
                            const DDS_DataHolderSeq *tokens, DDS_TrustPluginException *ex) {
    RemoteKeys *remote = recordOf<RemoteKeys>(remoteHandle);
    if (remote == nullptr || tokens == nullptr) return refuse(ex, "no remote participant crypto handle or tokens");
    const DDS_DataHolder *token =
        DDS_DataHolderSeq_get_length(tokens) == 1 ? DDS_DataHolderSeq_get_reference(tokens, 0) : nullptr;
    if (token == nullptr || !sameClass(*token, kCryptoTokenClass))
        return refuse(ex, "not one participant crypto token");
    auto material = binaryValue(*token, kKeyMaterialProperty, kKeyMaterialLength, kReceiverKeyMaterialLength);
    KeyMaterial keys;
    // Everything is parsed into a local copy first, so a malformed token leaves the keys already
    // in use untouched.
    const bool ok = material && keyMaterialOf(*material, &keys);
    if (material) OPENSSL_cleanse(material->data(), material->size());
    if (!ok) return refuse(ex, "participant crypto token's key material malformed");
    {
        // RemoteMessageOpen checks the common MAC with messages and the receiver's MAC with
        // remote->keys, under this same lock. Changing both and hasKeys together keeps a message
        // from being opened with a mix of old and new material.
        std::lock_guard<UnitLock> guard(remote->messages.lock);
        remote->keys = keys;
        remote->messages.rekey(keys);
        remote->hasKeys = true;
    }
    OPENSSL_cleanse(&keys, sizeof keys);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean returnTokens(DDS_TrustInterceptorPlugin *, DDS_DataHolderSeq *tokens, DDS_TrustPluginException *) {
    if (tokens != nullptr) wipeTokens(tokens);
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
    // The remaining entries of the same table are set by these three calls; fillTransformations,
    // for one, sets the functions that seal and open payloads, submessages and messages.
    fillEndpointCryptography(t);
    fillTransformations(t);
    fillPreprocessing(t);
}

}  // namespace qolvsecurity
