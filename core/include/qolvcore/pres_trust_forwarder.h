/* The table through which the core reaches a secure participant's
 * security plug-ins without knowing them: the API layer gives it to the
 * core participant when it creates a participant with security.  Every
 * entry takes the core participant first and (nearly always) the calling
 * thread's worker last; plug-in handles and tokens pass through as
 * opaque pointers.  Booleans are 1/0; the validation results are the
 * plug-ins' (0 OK, 1 failed, 2 pending retry, 3 pending handshake
 * request, 4 pending handshake message, 5 OK with a final message).
 * The entries past slot 34 are left for later and are null. */
#ifndef QOLVCORE_PRES_TRUST_FORWARDER_H
#define QOLVCORE_PRES_TRUST_FORWARDER_H

#include <stdint.h>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"
#include "qolvcore/pres_endpoint_property.h"

ZUV_CORE_BEGIN_DECLS

struct PRESParticipant;
struct PRESSequenceProperty;
struct ZUVNtpTime;
struct REDAWorker;
struct DISCParticipantTrustAlgorithmInfo;
struct DISCPublicationDiscoveryData;
struct DISCSubscriptionDiscoveryData;

/* An endpoint's security attributes as the core keeps them between
 * asking for them and handing them back: the protection bits (the
 * PRES_ENDPOINT_SECURITY_* word), the plug-in's own word, the plug-in's
 * property sequence (owned by the record, allocated by the API layer)
 * and the algorithm masks. */
struct PRESEndpointSecurityAttributes {
    uint32_t mask;
    uint32_t pluginAttributes;
    void *properties;
    uint32_t requiredMask;
    uint32_t supportedMask;
};

/* The two algorithm words an endpoint registration gives back. */
struct PRESEndpointTrustAlgorithmInfo {
    uint32_t supportedMask;
    uint32_t requiredMask;
};

/* What the core knows of a remote participant's make: the two octets of
 * its vendor and its product version (major, minor, release,
 * revision). */
struct PRESTrustedParticipantInfo {
    uint8_t vendorId[2];
    uint8_t productVersion[4];
};

typedef void (*PRESTrustForwarderFunction)(void);

#define PRES_TRUST_FORWARDER_SLOT_COUNT 57

struct PRESTrustPluginsForwarder {
    /* 0-4: releases; TRUE also when the participant has no plug-ins. */
    int (*returnIdentityHandle)(struct PRESParticipant *p, void *identity, struct REDAWorker *worker);
    int (*returnIdentityToken)(struct PRESParticipant *p, void *token, struct REDAWorker *worker);
    int (*returnPermissionsHandle)(struct PRESParticipant *p, void *permissions, struct REDAWorker *worker);
    int (*returnPermissionsToken)(struct PRESParticipant *p, void *token, struct REDAWorker *worker);
    int (*unregisterParticipant)(struct PRESParticipant *p, void *crypto, struct REDAWorker *worker);
    /* 5 */
    int (*log)(struct PRESParticipant *p, int32_t level, const char *message, const char *category, const char *extra,
               struct REDAWorker *worker);
    /* 6: validates a discovered participant's identity and, when this
     * side begins, starts the handshake. */
    int32_t (*getPreAuthenticatedRemoteParticipantSecurityState)(
        struct PRESParticipant *p, void **remoteIdentity, void **handshake, void **authRequestMessage,
        void *handshakeMessage, const void *remoteAuthRequestMessage, void *localIdentity,
        const void *remoteIdentityToken, const struct PRESGuid *remoteGuid, const void *serializedLocalData,
        const struct PRESTrustedParticipantInfo *remoteInfo, struct REDAWorker *worker);
    int (*returnHandshakeHandle)(struct PRESParticipant *p, void *handshake, struct REDAWorker *worker);
    /* 8: permissions, shared secret, crypto registration and the
     * participant crypto-token message of an authenticated peer. */
    int (*getAuthenticatedRemoteParticipantSecurityState)(
        struct PRESParticipant *p, void **permissions, void **sharedSecret, void **remoteCrypto,
        void **cryptoTokenMessage, void *handshake, void *remoteIdentity, void *localIdentity,
        const void *remoteParticipantData, void *sharedSecretLookup, void *localCrypto, const void *localState,
        const void *remotePermissionsToken, const struct PRESGuid *remoteGuid, struct REDAWorker *worker);
    int (*checkUpdatedRemoteParticipantAccess)(struct PRESParticipant *p, void *permissions,
                                               const struct PRESGuid *remoteGuid, const void *localState,
                                               const void *remoteParticipantData, struct REDAWorker *worker);
    /* 10: the local identity-credential token into element 0 of the
     * message, its holder taken from holderPool; with fillHeader the
     * message is addressed to every participant. */
    int (*populateIdentityStateSample)(struct PRESParticipant *p, void *message, void *identity, void *holderPool,
                                       int fillHeader, struct REDAWorker *worker);
    int (*returnSharedSecretHandle)(struct PRESParticipant *p, void *sharedSecret, struct REDAWorker *worker);
    int (*setLocalParticipantTrustedState)(struct PRESParticipant *p, void *a, void *b, struct REDAWorker *worker);
    int (*verifyRemoteParticipantTrustedState)(struct PRESParticipant *p, void *a, void *b, void *c,
                                               struct REDAWorker *worker);
    int32_t (*validateIdentityStatus)(struct PRESParticipant *p, struct ZUVNtpTime *expiration, void *identity);
    /* 15 */
    int32_t (*getMaxPrivateSignatureSize)(struct PRESParticipant *p, struct REDAWorker *worker);
    int (*privateSign)(struct PRESParticipant *p, void *signature, const void *data, struct REDAWorker *worker);
    int (*verifyPrivateSignature)(struct PRESParticipant *p, const void *signature, const void *data,
                                  const void *remote, struct REDAWorker *worker);
    /* A core result code (ZUV_RESULT_*, counted from 0x20d1000). */
    int32_t (*getSubjectNameString)(struct PRESParticipant *p, char *name, uint32_t *size, void *identity,
                                    struct REDAWorker *worker);
    /* Four octets: read, write, discovery, liveliness protection. */
    int (*getTopicAttributes)(struct PRESParticipant *p, uint8_t *attributes, void *permissions, const char *topicName,
                              struct REDAWorker *worker);
    /* 20: a local endpoint's attributes by its object id (the low six
     * bits of its kind tell reader from writer); the core hands them back
     * through 21 with the type 1 (reader) or 2 (writer). */
    int (*getEndpointAttributes)(struct PRESParticipant *p, struct PRESEndpointSecurityAttributes *attributes,
                                 const struct DISCParticipantTrustAlgorithmInfo *algorithms, void *permissions,
                                 const char *topicName, uint32_t objectId, struct REDAWorker *worker);
    int (*returnEndpointAttributes)(struct PRESParticipant *p, struct PRESEndpointSecurityAttributes *attributes,
                                    int32_t type, struct REDAWorker *worker);
    /* 22-25 */
    int (*preunregisterDataReader)(struct PRESParticipant *p, void *crypto, struct REDAWorker *worker);
    int (*preunregisterDataWriter)(struct PRESParticipant *p, void *crypto, struct REDAWorker *worker);
    int (*unregisterDataReader)(struct PRESParticipant *p, void *crypto, struct REDAWorker *worker);
    int (*unregisterDataWriter)(struct PRESParticipant *p, void *crypto, struct REDAWorker *worker);
    /* 26, 27: whether a remote endpoint may access its topic. */
    int (*checkRemoteDataReader)(struct PRESParticipant *p, void *remotePermissions,
                                 const struct DISCSubscriptionDiscoveryData *reader, struct REDAWorker *worker);
    int (*checkRemoteDataWriter)(struct PRESParticipant *p, void *remotePermissions,
                                 const struct DISCPublicationDiscoveryData *writer, struct REDAWorker *worker);
    /* 28, 29 */
    int32_t (*beginHandshakeReply)(struct PRESParticipant *p, void **handshake, void *messageOut, const void *messageIn,
                                   void *initiatorIdentity, void *replierIdentity, const struct PRESGuid *remoteGuid,
                                   const void *serializedLocalData, struct REDAWorker *worker);
    int32_t (*processHandshake)(struct PRESParticipant *p, void *messageOut, const void *messageIn, void *handshake,
                                const struct PRESGuid *remoteGuid, struct REDAWorker *worker);
    /* 30, 31: the local endpoint's crypto handle, null on failure. */
    void *(*registerLocalDataReader)(struct PRESParticipant *p, struct PRESEndpointTrustAlgorithmInfo *algorithms,
                                     void *participantCrypto, const struct PRESSequenceProperty *properties,
                                     const struct PRESEndpointSecurityAttributes *attributes,
                                     const struct PRESGuid *guid, struct REDAWorker *worker);
    void *(*registerLocalDataWriter)(struct PRESParticipant *p, struct PRESEndpointTrustAlgorithmInfo *algorithms,
                                     void *participantCrypto, const struct PRESSequenceProperty *properties,
                                     const struct PRESEndpointSecurityAttributes *attributes,
                                     const struct PRESGuid *guid, struct REDAWorker *worker);
    /* 32: a matched remote endpoint (kind 2 a writer, else a reader)
     * registered against the local endpoint's crypto handle. */
    void *(*registerMatchedRemoteEndpoint)(struct PRESParticipant *p, void *localEndpointCrypto,
                                           void *remoteParticipantCrypto, void *sharedSecret, int32_t remoteKind,
                                           struct REDAWorker *worker);
    /* 33: the remote endpoint's kind 2 is a writer (so the local one
     * reads). */
    int (*checkMatchPermissions)(struct PRESParticipant *p, void *localPermissions, void *remotePermissions,
                                 int32_t remoteKind, struct REDAWorker *worker);
    /* 34 */
    int (*setRemoteParticipantInterceptorState)(struct PRESParticipant *p, void *a, void *b, const void *message,
                                                struct REDAWorker *worker);
    /* 35-56 */
    PRESTrustForwarderFunction later[22];
};

ZUV_CORE_END_DECLS

#endif
