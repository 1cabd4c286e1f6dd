// The forwarders that keep the cryptography plug-in in step with the data
// path: endpoint crypto tokens made and installed, a writer's interceptor
// state moved in and out, key revisions, and the transformations of
// submessages, whole messages and serialized samples.  Also the transport
// table the UDPv4 WAN transport protects whole messages through with the
// pre-shared secret.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_CRYPTO_FORWARDERS_H
#define DDS_C_SECURITY_TRUST_PLUGINS_CRYPTO_FORWARDERS_H

#include "dds_c/dds_c_domain.h"
#include "qolvcore/pres_trust_forwarder.h"

// Declares the C-linkage calls by which the core and the UDPv4 WAN transport reach the security
// plug-ins. The core's functions take its participant first and, apart from the serialized-sample
// size query, a worker last; the transport's table takes a DDS_DomainParticipant instead. Plug-in
// handles and messages travel as void pointers, so the compiler cannot catch swapped arguments,
// and the order of local and remote differs between functions. Buffer transformations read from a
// const input and have a separate output buffer.
struct REDABuffer;

extern "C" {

// What the UDPv4 WAN transport calls, the participant first.
struct DDS_TransportTrustPluginsForwarder {
    // Returns a size where the other two entries return an int result, and takes the size of a
    // message instead of its buffer.
    int32_t (*getTransformedOutgoingMessageSize)(DDS_DomainParticipant *participant, int32_t size);
    // Carries an index that the incoming counterpart does not have.
    int (*transformOutgoingMessage)(DDS_DomainParticipant *participant, struct REDABuffer *out,
                                    const struct REDABuffer *in, int32_t index);
    int (*transformIncomingMessage)(DDS_DomainParticipant *participant, struct REDABuffer *out,
                                    const struct REDABuffer *in);
};

// The one shared, constant table. Its entries are plain function pointers told apart by position
// or name, so a change to the struct must be matched where this constant is defined.
extern const struct DDS_TransportTrustPluginsForwarder DDS_TRANSPORT_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER;

// Takes the remote writer's handle as a and the local endpoint's as b, the reverse of the order
// the plug-in is called with. Returns 1 when the tokens are installed, and 0 for a null message or
// a plug-in failure.
int DDS_DomainParticipantTrustPlugins_forwardSetRemoteDataWriterInterceptorState(struct PRESParticipant *core, void *a,
                                                                                 void *b, const void *message,
                                                                                 struct REDAWorker *worker);
// The same contract and handle order as for a remote writer, with a remote reader's tokens.
int DDS_DomainParticipantTrustPlugins_forwardSetRemoteDataReaderInterceptorState(struct PRESParticipant *core, void *a,
                                                                                 void *b, const void *message,
                                                                                 struct REDAWorker *worker);
// Here the local handle comes before the remote one. The message must be a
// DDS_ParticipantGenericMessage; its header is overwritten on each accepted call, but tokens are
// created only if it holds none. localGuid decides between writer and reader tokens, and a null
// GUID or one that is neither kind gives 0 with the message untouched.
int DDS_DomainParticipantTrustPlugins_forwardAssertLocalEndpointInterceptorState(
    struct PRESParticipant *core, void *message, void *localCrypto, void *remoteCrypto,
    const struct PRESGuid *localGuid, const struct PRESGuid *remoteGuid, struct REDAWorker *worker);
// The remoteCryptos here and the remoteCrypto of the incoming forwarders are both void pointers,
// so the compiler accepts one in place of the other.
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingDataWriterSubmessage(
    struct PRESParticipant *core, struct REDABuffer *out, const struct REDABuffer *in, int32_t index, void *localCrypto,
    void *remoteCryptos, struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingDataReaderSubmessage(
    struct PRESParticipant *core, struct REDABuffer *out, const struct REDABuffer *in, int32_t index, void *localCrypto,
    void *remoteCryptos, struct REDAWorker *worker);
// Beyond the arguments of the submessage forwarders this takes lastReceiver, an integer placed
// just before the worker.
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingRtpsMessage(
    struct PRESParticipant *core, struct REDABuffer *out, const struct REDABuffer *in, int32_t index, void *localCrypto,
    void *remoteCryptos, int32_t lastReceiver, struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingRtpsMessage(struct PRESParticipant *core,
                                                                          struct REDABuffer *out,
                                                                          const struct REDABuffer *in,
                                                                          void *localCrypto, void *remoteCrypto,
                                                                          struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardPreprocessInterceptorSubmsg(struct PRESParticipant *core,
                                                                         int32_t *category, void *b, void *c, void *d,
                                                                         void *e, void *f, struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingDataWriterSubmessage(
    struct PRESParticipant *core, struct REDABuffer *out, const struct REDABuffer *in, void *localCrypto,
    void *remoteCrypto, struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingDataReaderSubmessage(
    struct PRESParticipant *core, struct REDABuffer *out, const struct REDABuffer *in, void *localCrypto,
    void *remoteCrypto, struct REDAWorker *worker);
// The only core function here without a worker. It returns an int32_t size, so its result must not
// be tested like the 1 or 0 of the forwarders that install tokens.
int32_t DDS_DomainParticipantTrustPlugins_forwardGetTransformedOutgoingSerializedSampleSize(
    struct PRESParticipant *core, int32_t size);
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingSerializedData(struct PRESParticipant *core,
                                                                             struct REDABuffer *out,
                                                                             const struct REDABuffer *in,
                                                                             int32_t keyRevision, void *writerCrypto,
                                                                             struct REDAWorker *worker);
// The reader's handle comes before the writer's, so the local side is first, unlike in the calls
// that install remote endpoint tokens.
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingSerializedData(struct PRESParticipant *core,
                                                                             struct REDABuffer *out,
                                                                             const struct REDABuffer *in,
                                                                             void *readerCrypto, void *writerCrypto,
                                                                             struct REDAWorker *worker);
// Leaves the message unchanged and returns 0 if it is null.
int DDS_DomainParticipantTrustPlugins_forwardSetLocalDataWriterInterceptorState(struct PRESParticipant *core, void *a,
                                                                                const void *message,
                                                                                struct REDAWorker *worker);
// The message is both input and output: its tokens are handed to the plug-in for change in place,
// so pass a copy if the original is still needed.
int DDS_DomainParticipantTrustPlugins_forwardTransformOutgoingLocalDataWriterInterceptorState(
    struct PRESParticipant *core, void *a, void *message, void *c, struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardTransformIncomingLocalDataWriterInterceptorState(
    struct PRESParticipant *core, void *a, void *message, void *c, struct REDAWorker *worker);
// Each message argument may be null, may point at null to receive a new message, or may point at a
// message to fill. A new message is stored only on success and only if it has tokens, so check the
// pointer even after a result of 1. revision may be null and is written only on success.
int DDS_DomainParticipantTrustPlugins_forwardCreateLocalKeyRevision(struct PRESParticipant *core, int32_t *revision,
                                                                    void **latestMessage, void **allRevisionsMessage,
                                                                    int32_t count, void *localCrypto,
                                                                    struct REDAWorker *worker);
// Returns 1 without looking at the message when the plug-in does not offer the operation, so 1
// does not prove that tokens were installed.
int DDS_DomainParticipantTrustPlugins_forwardSetRemoteKeyRevisionTokens(struct PRESParticipant *core,
                                                                        void *remoteCrypto, const void *message,
                                                                        struct REDAWorker *worker);
// Also returns 1 when the plug-in lacks the operation. The revision is the number that
// forwardCreateLocalKeyRevision reports.
int DDS_DomainParticipantTrustPlugins_forwardActivateLocalKeyRevision(struct PRESParticipant *core, void *localCrypto,
                                                                      int32_t revision, struct REDAWorker *worker);
// Unlike forwardTransformOutgoingSerializedData, this takes no key revision from the caller.
int DDS_DomainParticipantTrustPlugins_forwardRetransformOutgoingSerializedData(struct PRESParticipant *core,
                                                                               struct REDABuffer *out,
                                                                               const struct REDABuffer *in,
                                                                               void *writerCrypto,
                                                                               struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardRetransformOutgoingSerializedDataFromDurableWriterHistory(
    struct PRESParticipant *core, struct REDABuffer *out, const struct REDABuffer *in, void *writerCrypto,
    const void *message, int32_t lastSample, struct REDAWorker *worker);
}

#endif
