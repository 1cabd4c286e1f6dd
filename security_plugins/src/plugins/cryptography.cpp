// The local part of cryptography: a registered participant holds fresh
// random key material, wiped when it is unregistered.
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "plugins.h"

namespace qolvsecurity {

namespace {

struct ParticipantKeys {
    unsigned char masterKey[32];
    unsigned char masterSalt[32];
    unsigned char senderKeyId[4];
};

DDS_TrustHandle registerLocalParticipant(DDS_TrustInterceptorPlugin *, DDS_ParticipantTrustInterceptorAlgorithmInfo *,
                                         DDS_TrustHandle, DDS_TrustHandle, const DDS_PropertyQosPolicy *,
                                         const DDS_ParticipantTrustAttributes *, DDS_TrustPluginException *ex) {
    auto *keys = new ParticipantKeys;
    if (RAND_bytes(keys->masterKey, sizeof keys->masterKey) == 1 &&
        RAND_bytes(keys->masterSalt, sizeof keys->masterSalt) == 1 &&
        RAND_bytes(keys->senderKeyId, sizeof keys->senderKeyId) == 1) {
        return keys;
    }
    OPENSSL_cleanse(keys, sizeof *keys);
    delete keys;
    refuse(ex, "no random key material");
    return nullptr;
}

DDS_Boolean unregisterParticipant(DDS_TrustInterceptorPlugin *, DDS_TrustHandle handle, DDS_TrustPluginException *) {
    auto *keys = static_cast<ParticipantKeys *>(handle);
    if (keys == nullptr) return DDS_BOOLEAN_TRUE;
    OPENSSL_cleanse(keys, sizeof *keys);
    delete keys;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean setProperties(DDS_TrustInterceptorPlugin *, const DDS_PropertyQosPolicy *, DDS_TrustPluginException *) {
    return DDS_BOOLEAN_TRUE;
}

}  // namespace

void fillCryptography(DDS_TrustInterceptorPlugin *t) {
    t->register_local_participant = registerLocalParticipant;
    t->unregister_participant = unregisterParticipant;
    t->set_properties = setProperties;
}

}  // namespace qolvsecurity
