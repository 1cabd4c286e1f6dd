/* The table through which the core reaches a secure participant's
 * security plug-ins without knowing them: the API layer gives it to the
 * core participant when it creates a participant with security.  Every
 * entry takes the core participant first and (nearly always) the calling
 * thread's worker last; plug-in handles and tokens pass through as
 * opaque pointers.  Booleans are 1/0; the validation results are the
 * plug-ins' (0 OK, 1 failed, 2 pending retry, 3 pending handshake
 * request, 4 pending handshake message, 5 OK with a final message).
 * Buffers of the data path are REDABuffer records: the output's length
 * is its room on the way in and what was written on the way out. */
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
struct REDABuffer;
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
    /* 35, 36: a remote writer's (reader's) crypto tokens installed; a is
     * the remote endpoint's crypto handle, b the local one's. */
    int (*setRemoteDataWriterInterceptorState)(struct PRESParticipant *p, void *a, void *b, const void *message,
                                               struct REDAWorker *worker);
    int (*setRemoteDataReaderInterceptorState)(struct PRESParticipant *p, void *a, void *b, const void *message,
                                               struct REDAWorker *worker);
    /* 37: the local endpoint's crypto tokens for one remote endpoint,
     * written into message (header and tokens); a message that already
     * carries tokens is only addressed again. */
    int (*assertLocalEndpointInterceptorState)(struct PRESParticipant *p, void *message, void *localCrypto,
                                               void *remoteCrypto, const struct PRESGuid *localGuid,
                                               const struct PRESGuid *remoteGuid, struct REDAWorker *worker);
    /* 38, 39: an outgoing submessage of a writer (reader) protected for
     * the receivers' list at index. */
    int (*transformOutgoingDataWriterSubmessage)(struct PRESParticipant *p, struct REDABuffer *out,
                                                 const struct REDABuffer *in, int32_t index, void *localCrypto,
                                                 void *remoteCryptos, struct REDAWorker *worker);
    int (*transformOutgoingDataReaderSubmessage)(struct PRESParticipant *p, struct REDABuffer *out,
                                                 const struct REDABuffer *in, int32_t index, void *localCrypto,
                                                 void *remoteCryptos, struct REDAWorker *worker);
    /* 40, 41: whole RTPS messages. */
    int (*transformOutgoingRtpsMessage)(struct PRESParticipant *p, struct REDABuffer *out, const struct REDABuffer *in,
                                        int32_t index, void *localCrypto, void *remoteCryptos, int32_t lastReceiver,
                                        struct REDAWorker *worker);
    int (*transformIncomingRtpsMessage)(struct PRESParticipant *p, struct REDABuffer *out, const struct REDABuffer *in,
                                        void *localCrypto, void *remoteCrypto, struct REDAWorker *worker);
    /* 42: a secure submessage classified: 2 a writer's, 1 a reader's,
     * 0 unknown (and FALSE). */
    int (*preprocessInterceptorSubmsg)(struct PRESParticipant *p, int32_t *category, void *b, void *c, void *d, void *e,
                                       void *f, struct REDAWorker *worker);
    /* 43, 44 */
    int (*transformIncomingDataWriterSubmessage)(struct PRESParticipant *p, struct REDABuffer *out,
                                                 const struct REDABuffer *in, void *localCrypto, void *remoteCrypto,
                                                 struct REDAWorker *worker);
    int (*transformIncomingDataReaderSubmessage)(struct PRESParticipant *p, struct REDABuffer *out,
                                                 const struct REDABuffer *in, void *localCrypto, void *remoteCrypto,
                                                 struct REDAWorker *worker);
    /* 45: the largest protected form of a serialized sample of size. */
    int32_t (*getTransformedOutgoingSerializedSampleSize)(struct PRESParticipant *p, int32_t size);
    /* 46, 47: a serialized sample protected by the writer (keyRevision 0:
     * the active key) and opened by a reader. */
    int (*transformOutgoingSerializedData)(struct PRESParticipant *p, struct REDABuffer *out,
                                           const struct REDABuffer *in, int32_t keyRevision, void *writerCrypto,
                                           struct REDAWorker *worker);
    int (*transformIncomingSerializedData)(struct PRESParticipant *p, struct REDABuffer *out,
                                           const struct REDABuffer *in, void *readerCrypto, void *writerCrypto,
                                           struct REDAWorker *worker);
    /* 48-50: a local writer's interceptor state moved in and out. */
    int (*setLocalDataWriterInterceptorState)(struct PRESParticipant *p, void *a, const void *message,
                                              struct REDAWorker *worker);
    int (*transformOutgoingLocalDataWriterInterceptorState)(struct PRESParticipant *p, void *a, void *message, void *c,
                                                            struct REDAWorker *worker);
    int (*transformIncomingLocalDataWriterInterceptorState)(struct PRESParticipant *p, void *a, void *message, void *c,
                                                            struct REDAWorker *worker);
    /* 51: a new local key revision and its token messages (messages
     * kept in their slots only when they carry tokens). */
    int (*createLocalKeyRevision)(struct PRESParticipant *p, int32_t *revision, void **latestMessage,
                                  void **allRevisionsMessage, int32_t count, void *localCrypto,
                                  struct REDAWorker *worker);
    int (*setRemoteKeyRevisionTokens)(struct PRESParticipant *p, void *remoteCrypto, const void *message,
                                      struct REDAWorker *worker);
    int (*activateLocalKeyRevision)(struct PRESParticipant *p, void *localCrypto, int32_t revision,
                                    struct REDAWorker *worker);
    /* 54, 55: a writer's sample protected again under the newest key. */
    int (*retransformOutgoingSerializedData)(struct PRESParticipant *p, struct REDABuffer *out,
                                             const struct REDABuffer *in, void *writerCrypto,
                                             struct REDAWorker *worker);
    int (*retransformOutgoingSerializedDataFromDurableWriterHistory)(struct PRESParticipant *p, struct REDABuffer *out,
                                                                     const struct REDABuffer *in, void *writerCrypto,
                                                                     const void *message, int32_t lastSample,
                                                                     struct REDAWorker *worker);
    /* 56: a remote participant's identity-credential token. */
    int (*setRemoteIdentityCredentialToken)(struct PRESParticipant *p, void *remoteIdentity, const void *message,
                                            struct REDAWorker *worker);
};

ZUV_CORE_END_DECLS

#endif
