// The key material cryptography keeps per participant: a local
// participant's own, and for a matched remote one the key-exchange keys
// derived from the shared secret and the peer's own key material.
#ifndef QOLVSECURITY_PARTICIPANT_KEYS_H
#define QOLVSECURITY_PARTICIPANT_KEYS_H

#include <openssl/crypto.h>

#include "plugins.h"

namespace qolvsecurity {

// One participant's key material as its tokens carry it.
struct KeyMaterial {
    unsigned char transformationKind[4] = {};
    unsigned char masterSalt[32] = {};
    unsigned char senderKeyId[4] = {};
    unsigned char masterKey[32] = {};
};

struct LocalKeys : Handle {
    static constexpr HandleKind kKind = HandleKind::localCrypto;
    LocalKeys() : Handle(kKind) {}
    ~LocalKeys() { OPENSSL_cleanse(&keys, sizeof keys); }
    KeyMaterial keys;
};

struct RemoteKeys : Handle {
    static constexpr HandleKind kKind = HandleKind::remoteCrypto;
    RemoteKeys() : Handle(kKind) {}
    ~RemoteKeys() {
        OPENSSL_cleanse(kxMasterSalt, sizeof kxMasterSalt);
        OPENSSL_cleanse(kxMasterKey, sizeof kxMasterKey);
        OPENSSL_cleanse(&keys, sizeof keys);
    }
    // For the key-exchange messages with the peer.
    unsigned char kxMasterSalt[32] = {};
    unsigned char kxMasterKey[32] = {};
    // What the peer sent of its own, once it has.
    bool hasKeys = false;
    KeyMaterial keys;
};

}  // namespace qolvsecurity

#endif
