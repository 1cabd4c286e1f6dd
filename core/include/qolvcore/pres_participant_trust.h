/* What a secure participant hands the core at creation so that the core
 * authenticates the participants it discovers: the security table it
 * reaches its plug-ins through, the sample record of its message channel,
 * its own handles and the tokens its announcement carries, and how long a
 * handshake may take.  A participant without security hands nothing and
 * the core authenticates no one for it. */
#ifndef QOLVCORE_PRES_PARTICIPANT_TRUST_H
#define QOLVCORE_PRES_PARTICIPANT_TRUST_H

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESMessageIdentity;
struct PRESParticipant;
struct PRESParticipantGenericMessage;
struct PRESTrustPluginsForwarder;
struct REDAWorker;

struct PRESParticipantTrust {
    const struct PRESTrustPluginsForwarder *forwarder;
    /* What the generic-message channel converts samples with. */
    void *channelData;
    void *identity;
    void *permissions;
    void *crypto;
    /* Read by the other participants of this process as if announced. */
    const void *identityToken;
    const void *permissionsToken;
    /* A handshake not completed within it fails; zero: 30 seconds. */
    struct ZUVNtpTime authenticationTimeout;
    /* Participants that did not authenticate may still match the
     * participant's endpoints on topics without access control or
     * protection. */
    int allowUnauthenticated;
    /* The cryptography plug-in pre-unregisters endpoints before it
     * unregisters them. */
    int supportsPreunregister;
    /* Key revisions the participant keeps; above zero, it can renew its
     * keys (as banishing a peer asks). */
    int32_t keyRevisionMaxHistoryDepth;
    /* What the participant's announcements to other processes carry of
     * its security: its identity and permissions tokens as data holders
     * in little-endian CDR without encapsulation (null or empty: not
     * announced), and its security info, the attribute word and the
     * plug-in's (both 0: not announced).  The core keeps copies. */
    const uint8_t *identityTokenCdr;
    uint32_t identityTokenCdrLength;
    const uint8_t *permissionsTokenCdr;
    uint32_t permissionsTokenCdrLength;
    uint32_t securityAttributes;
    uint32_t pluginSecurityAttributes;
    /* How messages and tokens cross to participants of other processes
     * (all null: the participant authenticates only participants of its
     * own process).  messageToCdr writes a generic message in CDR,
     * encapsulation first, its identity's sequence number and its
     * related message identity set as given, into buffer of *length
     * octets (a null buffer: *length becomes the size needed); 0 when it
     * cannot.  messageOfCdr reads a received one into a new message,
     * filling the header and the kind (0 for a class participants do not
     * exchange); null when it does not hold together.  tokenOfCdr reads a
     * token a peer announced (a data holder in CDR of the byte order
     * given, without encapsulation); null when it does not hold
     * together.  The drop functions free what the readers made. */
    int (*messageToCdr)(void *message, int64_t sequenceNumber, const struct PRESMessageIdentity *related,
                        uint8_t *buffer, uint32_t *length);
    void *(*messageOfCdr)(const uint8_t *cdr, uint32_t length, struct PRESParticipantGenericMessage *header,
                          int32_t *kind);
    void (*dropWireMessage)(void *message);
    void *(*tokenOfCdr)(const uint8_t *cdr, uint32_t length, int littleEndian);
    void (*dropWireToken)(void *token);
    /* The participant data its handshakes show, as the security table
     * takes it (the API layer's octet sequence): made by newOctets from
     * the octets, freed by dropOctets. */
    void *(*newOctets)(const uint8_t *data, uint32_t length);
    void (*dropOctets)(void *octets);
};

/* Once, before the participant is enabled; 0 for a null argument or a
 * second call. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_setTrust(struct PRESParticipant *self,
                                                           const struct PRESParticipantTrust *trust);
/* The table the participant was given, null without security. */
ZUV_CORE_EXPORT const struct PRESTrustPluginsForwarder *PRESParticipant_getTrustForwarder(
    const struct PRESParticipant *self);

/* How far the participant is with a remote participant. */
#define PRES_TRUST_PEER_UNKNOWN       0
#define PRES_TRUST_PEER_PENDING       1
#define PRES_TRUST_PEER_AUTHENTICATED 2
#define PRES_TRUST_PEER_FAILED        3
ZUV_CORE_EXPORT int PRESParticipant_getRemoteParticipantTrustState(struct PRESParticipant *self,
                                                                   const struct PRESGuid *remote);
/* The remote participant's identity handle while authenticated, else
 * null (for the subject-name queries of the API layer). */
ZUV_CORE_EXPORT void *PRESParticipant_getRemoteParticipantIdentity(struct PRESParticipant *self,
                                                                   const struct PRESGuid *remote);

/* What the security plug-ins report of a secure participant's security
 * state, and what the argument given with each names.  The participant's
 * own identity or permissions expired (argument unused): it stops
 * trusting every peer, and authenticates none from then on.  A peer's
 * identity or permissions were revoked (argument: the identity or
 * permissions handle the participant holds for it): the peer is treated
 * as having failed authentication.  A peer's credentials changed
 * (argument: its identity handle): its access is checked again, and a
 * refusal is treated as a failed authentication. */
#define PRES_SECURE_STATUS_LOCAL_IDENTITY_EXPIRED     1
#define PRES_SECURE_STATUS_LOCAL_PERMISSIONS_EXPIRED  2
#define PRES_SECURE_STATUS_REMOTE_IDENTITY_REVOKED    3
#define PRES_SECURE_STATUS_REMOTE_PERMISSIONS_REVOKED 4
#define PRES_SECURE_STATUS_REMOTE_CREDENTIALS_CHANGED 5

/* The security state as the plug-ins last reported it. */
struct PRESSecureStatus {
    /* The last kind reported; 0 before any. */
    int32_t lastKind;
    /* Reports accepted so far. */
    uint32_t changeCount;
    int localIdentityExpired;
    int localPermissionsExpired;
    /* Handshake messages from participants of other processes that were
     * refused: ones that did not hold together or were not addressed as
     * a handshake message must be, and ones the plug-ins refused. */
    uint32_t refusedHandshakeMessages;
    /* The key exchange with authenticated peers of other processes:
     * participant crypto-token messages peers sent that the plug-ins
     * took, messages of this participant that peers acknowledged, and
     * what was refused (a protected submessage under the pair's key that
     * did not open or hold together, a message in it not addressed as it
     * must be, tokens the plug-ins refused). */
    uint32_t receivedCryptoTokenMessages;
    uint32_t acknowledgedKeyExchangeMessages;
    uint32_t refusedKeyExchangeMessages;
    /* Endpoint crypto-token messages of peers' endpoints that the plug-ins
     * took for this participant's endpoints. */
    uint32_t receivedEndpointTokenMessages;
    /* Whole messages from authenticated peers of other processes:
     * protected ones opened, protected ones that did not open (dropped),
     * and clear ones dropped where the governance protects whole messages
     * and they were not of the exempt kinds (announcements, handshake,
     * key exchange). */
    uint32_t openedProtectedMessages;
    uint32_t refusedProtectedMessages;
    uint32_t refusedClearMessages;
    /* Submessages of peers' endpoints: protected ones opened, and those
     * refused (protected ones that did not open or spoke for an endpoint
     * other than their key's, clear ones where the pair protects its
     * submessages).  Protected ones under a key not known (yet) are
     * dropped uncounted: their writers send them again. */
    uint32_t openedProtectedSubmessages;
    uint32_t refusedSubmessages;
    /* Key-revision token messages of peers of other processes taken. */
    uint32_t receivedKeyRevisionMessages;
};

/* Acts on a reported change of the participant's security state: the
 * core's result code; ZUV_RESULT_BAD_PARAMETER for an unknown kind or a
 * null participant, ZUV_RESULT_UNSUPPORTED for a participant without
 * security. */
ZUV_CORE_EXPORT int PRESParticipant_onSecureStatusChanged(struct PRESParticipant *self, void *status,
                                                          int32_t statusKind, struct REDAWorker *worker);
/* The participant's security state; 0 for one without security. */
ZUV_CORE_EXPORT int PRESParticipant_getSecureStatus(struct PRESParticipant *self, struct PRESSecureStatus *out);

ZUV_CORE_END_DECLS

#endif
