/* The core reader (created with PRESParticipant_createLocalEndpoint in a
 * reader group, see pres_ps_writer.h).
 *
 * Reads and takes give two arrays of *count pointers, to samples and to
 * their information (the layout of pres_sample_info.h), valid until
 * PRESPsReader_finish with the sample array.  A read that lends (lend
 * non-zero) gives samples of the reader that stay unchanged until finish,
 * whatever arrives meanwhile; one that copies (lend zero) gives an array
 * only PRESPsReader_copyToSampleArray and finish may use, and deserializes
 * straight into the caller's samples.  finish with completed zero undoes
 * the access: taken samples go back into the reader, read marks are
 * cleared.  Nothing selected: success with a count of 0 and nothing to
 * finish.
 *
 * maxSamples -1 is unlimited; state masks are the bits of
 * pres_sample_info.h (PRES_ANY_STATE_MASK: any). */
#ifndef QOLVCORE_PRES_PS_READER_H
#define QOLVCORE_PRES_PS_READER_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/pres_sample_info.h"
#include "qolvcore/pres_status.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct PRESPsReader;

ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_enable(struct PRESPsReader *self, int *failReason,
                                                      struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_isEnabled(const struct PRESPsReader *self);
ZUV_CORE_EXPORT void *PRESPsReader_getUserObject(const struct PRESPsReader *self);
ZUV_CORE_EXPORT struct PRESGroup *PRESPsReader_getGroup(const struct PRESPsReader *self);
ZUV_CORE_EXPORT struct PRESTopic *PRESPsReader_getTopic(const struct PRESPsReader *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getGuid(const struct PRESPsReader *self, struct PRESGuid *guid);
ZUV_CORE_EXPORT void PRESPsReader_getInstanceHandle(const struct PRESPsReader *self, struct PRESInstanceHandle *handle);
ZUV_CORE_EXPORT uint32_t PRESPsReader_getStatusChange(const struct PRESPsReader *self, struct REDAWorker *worker);
/* The validity code of the reader's instance handles: 1 (XCDR) or 3
 * (XCDR2). */
ZUV_CORE_EXPORT uint32_t PRESPsReader_getInstanceHandleKind(const struct PRESPsReader *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getProperty(const struct PRESPsReader *self,
                                                           struct PRESPsReaderProperty *property,
                                                           struct REDAWorker *worker);
/* Applies a new property: the policies that may change on an enabled
 * endpoint (deadline, latency budget, lifespan, ownership strength,
 * time-based filter, data life cycles, user data, transport priority,
 * locators and the like) take effect at once (a new deadline restarts
 * the instances' timers); a change of any other policy of an enabled
 * endpoint is IMMUTABLE_POLICY and changes nothing.  announce non-zero
 * tells the domain of the new property even when only the locators
 * changed. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setProperty(struct PRESPsReader *self, int *failReason,
                                                           const struct PRESPsReaderProperty *property, int announce,
                                                           struct REDAWorker *worker);
ZUV_CORE_EXPORT PRESTypePluginEndpointData PRESPsReader_getEndpointData(const struct PRESPsReader *self,
                                                                        struct REDAWorker *worker);

/* ---- Reads and takes ------------------------------------------------------------
 * One read or take is one request: what it selects (every instance, one
 * instance, or the first instance after one in handle order; by the three
 * masks or by one of the reader's read conditions), how many samples at
 * most (negative: unlimited), and whether the samples are lent or copied
 * out by the caller (PRESPsReader_copyToSampleArray) before
 * PRESPsReader_finish.  On success the access's arrays and their length
 * are written back into the request; they stay valid until finish.  A
 * copy with copyBuffer set is done in the same call: the samples are
 * deserialized into copyBuffer (one every copySize octets; an
 * information-only sample leaves its slot untouched), their information
 * written to infoBuffer (room for maxSamples) and the access completed;
 * only count (and copyFailed: a sample could not be read, the access
 * completed all the same) is written back.
 * Reasons: NOT_ENABLED, BAD_PARAMETER (null request; an instance the
 * reader does not know), PRECONDITION_NOT_MET (a condition of another
 * reader), OUT_OF_RESOURCES. */
#define PRES_READ_SCOPE_ALL           0
#define PRES_READ_SCOPE_INSTANCE      1
#define PRES_READ_SCOPE_NEXT_INSTANCE 2

struct PRESCondition;

struct PRESReadRequest {
    int32_t take;
    int32_t lend;
    int32_t scope;      /* PRES_READ_SCOPE_* */
    int32_t maxSamples; /* negative: unlimited */
    uint32_t sampleStates;
    uint32_t viewStates;
    uint32_t instanceStates;
    /* The instance (scope INSTANCE), or the previous one (NEXT_INSTANCE;
     * null or nil: from the first). */
    const struct PRESInstanceHandle *instance;
    /* Non-null: the read condition's masks replace the three above. */
    struct PRESCondition *condition;
    /* Out: the access, and the engine's own handle of it (for
     * PRESPsReader_copyAndFinish). */
    void **samples;
    struct PRESSampleInfo **infos;
    int32_t count;
    void *access;
    /* The copy done in the same call (lend 0; null: by the caller). */
    void *copyBuffer;
    int32_t copySize;
    struct PRESSampleInfo *infoBuffer;
    int32_t copyFailed; /* out */
};

ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_readOrTake(struct PRESPsReader *self, int *failReason,
                                                          struct PRESReadRequest *request);
/* The next sample not yet read, copied into sample (an information-only
 * one leaves it untouched) with its information; *count is 0 when there
 * is none, else 1. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_readNextSample(struct PRESPsReader *self, int *failReason, void *sample,
                                                              struct PRESSampleInfo *info, int32_t *count,
                                                              struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_takeNextSample(struct PRESPsReader *self, int *failReason, void *sample,
                                                              struct PRESSampleInfo *info, int32_t *count,
                                                              struct REDAWorker *worker);
/* Deserializes the access's samples into buffer, one every sampleSize
 * octets (information-only samples leave their slot untouched).  Zero
 * when samples is not an open access of the reader or one failed. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_copyToSampleArray(struct PRESPsReader *self, void *buffer,
                                                                 void **samples, struct PRESSampleInfo **infos,
                                                                 int32_t sampleSize, int32_t count,
                                                                 struct REDAWorker *worker);
/* The access request's read or take just opened, copied as
 * PRESPsReader_copyToSampleArray copies it and then ended as
 * PRESPsReader_finish ends a completed one, without looking the access up
 * twice.  Zero when the copy failed (the access ends all the same) or the
 * request holds no access. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_copyAndFinish(struct PRESPsReader *self, struct PRESReadRequest *request,
                                                             void *buffer, int32_t sampleSize);
/* ---- Application acknowledgment ---------------------------------------------------
 * A reader whose acknowledgment is the application's keeps the samples the
 * application read (or took) until it acknowledges them; each writer still
 * matched is told of its samples (with the response, null: none).  A
 * reader of automatic acknowledgment acknowledges what an access gave when
 * the access ends.  Reasons: NOT_ENABLED, PRECONDITION_NOT_MET (the
 * reader's acknowledgment is the protocol's), BAD_PARAMETER (null
 * arguments; no such sample read and unacknowledged). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_acknowledgeSample(struct PRESPsReader *self, int *failReason,
                                                                 const struct PRESSampleIdentity *identity,
                                                                 const struct PRESSequenceOctet *response,
                                                                 struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_acknowledgeAll(struct PRESPsReader *self, int *failReason,
                                                              const struct PRESSequenceOctet *response,
                                                              struct REDAWorker *worker);
/* Acknowledges, of the samples read and unacknowledged, those of the
 * writer the identity names up to and including its sequence number. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_acknowledgeUpThroughSample(struct PRESPsReader *self, int *failReason,
                                                                          const struct PRESSampleIdentity *identity,
                                                                          const struct PRESSequenceOctet *response,
                                                                          struct REDAWorker *worker);

/* ---- Historical data and writers' sequence numbers ---------------------------------
 * Waits until the history every matched durable writer had when it matched
 * is stored in the reader (a writer of this process replays it as it
 * matches; one of another process when its samples up to its first
 * heartbeat arrived).  A reader that asks for no durability waits for
 * nothing.  Reasons: NOT_ENABLED, TIMEOUT at the deadline (maxWait null:
 * no deadline). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_waitForHistoricalData(struct PRESPsReader *self, int *failReason,
                                                                     const struct ZUVNtpTime *maxWait,
                                                                     struct REDAWorker *worker);
/* Takes the samples of a matched writer up to the sequence number as
 * received already: later deliveries of them are dropped.  value is
 * passed by the caller unchanged and not read.  Reasons: NOT_ENABLED,
 * NOT_FOUND for a writer not matched, BAD_PARAMETER for null arguments. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setLastReceivedSn(struct PRESPsReader *self, int *failReason,
                                                                 const struct PRESGuid *writer, int32_t value,
                                                                 const struct REDASequenceNumber *sequenceNumber,
                                                                 struct REDAWorker *worker);

/* Ends the access that gave samples (zero when it is not an open access
 * of the reader).  infos and count are those the access gave. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_finish(struct PRESPsReader *self, void **samples,
                                                      struct PRESSampleInfo **infos, int32_t count, int completed,
                                                      struct REDAWorker *worker);

/* ---- Remote writer queues --------------------------------------------------------
 * A queue puts samples into the reader on behalf of a writer it does not
 * match, named by its GUID: each addition enters the cache as that
 * writer's next sample.  Deleting a queue makes its writer leave the
 * instances it wrote. */
struct PRESRemoteWriterQueueSample {
    int32_t kind;       /* 0 data, 1 dispose, 2 unregister */
    const void *sample; /* data: the caller's sample (serialized at once); otherwise unused */
    /* sourceTimestamp (invalid: the time of the addition), flag and the
     * source, related-source and related-reader GUIDs are the sample's;
     * without a sample instanceHandle names the instance. */
    struct PRESSampleInfo info;
};
/* Zero when the queue exists already. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_addRemoteWriterQueue(struct PRESPsReader *self,
                                                                    const struct PRESGuid *writer,
                                                                    const struct PRESPsWriterProperty *qos,
                                                                    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_remoteWriterQueueExists(struct PRESPsReader *self,
                                                                       const struct PRESGuid *writer,
                                                                       struct REDAWorker *worker);
/* A core result: PRECONDITION_NOT_MET when there is no such queue. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_deleteRemoteWriterQueue(struct PRESPsReader *self,
                                                                       const struct PRESGuid *writer,
                                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_deleteAllRemoteWriterQueues(struct PRESPsReader *self,
                                                                           struct REDAWorker *worker);
/* Zero without the queue, for a data sample without sample or another
 * without an instance handle, for a sample that cannot be serialized and
 * when the cache has no room. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_addSampleToRemoteWriterQueue(
    struct PRESPsReader *self, const struct PRESRemoteWriterQueueSample *sample, const struct PRESGuid *writer,
    struct REDAWorker *worker);

/* ---- Read conditions -------------------------------------------------------------
 * A read condition of a reader is a condition (pres_condition.h, kind
 * PRES_CONDITION_KIND_READ) whose trigger is set exactly while the reader
 * holds a sample of its masks.  Its user object is the library's record
 * (the service property's read-condition user-object size and alignment),
 * zero-filled; deleting the condition (or its reader) calls the service's
 * read-condition finalize hook with it, then frees it.  Masks: -1 (or any
 * value with every defined bit set) selects any state; streamKinds is
 * kept, not used. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESCondition *PRESPsReader_createReadCondition(
    struct PRESPsReader *self, uint32_t sampleStates, uint32_t viewStates, uint32_t instanceStates,
    uint32_t streamKinds, struct REDAWorker *worker);
/* A core result code: BAD_PARAMETER when it is not one of the reader's. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_deleteReadCondition(struct PRESPsReader *self,
                                                                   struct PRESCondition *condition,
                                                                   struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t PRESPsReader_getReadConditionCount(struct PRESPsReader *self, struct REDAWorker *worker);
/* Deletes every condition of the reader (each finalize hook once); the
 * second deletes every topic query of it (pres_topic_query.h). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_destroyAllConditions(struct PRESPsReader *self, int *failReason,
                                                                    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_destroyAllTopicQueries(struct PRESPsReader *self, int *failReason,
                                                                      struct REDAWorker *worker);
/* The reader's read conditions in creation order; null after the last. */
ZUV_CORE_EXPORT struct PRESCondition *PRESPsReader_getFirstReadCondition(struct PRESPsReader *self,
                                                                         struct REDAWorker *worker);
ZUV_CORE_EXPORT struct PRESCondition *PRESPsReader_getNextReadCondition(struct PRESPsReader *self,
                                                                        struct PRESCondition *previous,
                                                                        struct REDAWorker *worker);
ZUV_CORE_EXPORT void *PRESReadCondition_getUserObject(const struct PRESCondition *condition);
/* The reader of a read condition (null for another condition). */
ZUV_CORE_EXPORT struct PRESPsReader *PRESReadCondition_getReader(const struct PRESCondition *condition);
/* The masks as created (-1: any). */
ZUV_CORE_EXPORT int32_t PRESPsReadCondition_getSampleStateMask(const struct PRESCondition *condition);
ZUV_CORE_EXPORT int32_t PRESPsReadCondition_getViewStateMask(const struct PRESCondition *condition);
ZUV_CORE_EXPORT int32_t PRESPsReadCondition_getInstanceStateMask(const struct PRESCondition *condition);
ZUV_CORE_EXPORT int32_t PRESPsReadCondition_getStreamKindMask(const struct PRESCondition *condition);
/* Sets the trigger from what the cache holds now, whatever it was set to
 * by hand meanwhile; serialized with deliveries, so a sample that arrives
 * meanwhile is never missed.  BAD_PARAMETER for another condition. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReadCondition_refreshTrigger(struct PRESCondition *condition);

/* ---- Query conditions --------------------------------------------------------------
 * A query condition (kind PRES_CONDITION_KIND_QUERY) is a read condition
 * whose samples must also pass an expression compiled, with the reader's
 * type, by the participant's content filter registered under filterName.
 * The core copies the parameters it is given (the caller keeps its own).
 * Its trigger is evaluated on each arrival and on each parameter change.
 * User object: the service property's query-condition size and alignment.
 * Null when the filter is not registered, the expression does not compile
 * or memory runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESCondition *PRESPsReader_createQueryCondition(
    struct PRESPsReader *self, uint32_t sampleStates, uint32_t viewStates, uint32_t instanceStates,
    uint32_t streamKinds, const char *expression, const char *const *parameters, int32_t parameterCount,
    const char *filterName, struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t PRESPsReader_getQueryConditionCount(struct PRESPsReader *self, struct REDAWorker *worker);
/* The reader's query conditions in creation order; null after the last. */
ZUV_CORE_EXPORT struct PRESCondition *PRESPsReader_getFirstQueryCondition(struct PRESPsReader *self,
                                                                          struct REDAWorker *worker);
ZUV_CORE_EXPORT struct PRESCondition *PRESPsReader_getNextQueryCondition(struct PRESPsReader *self,
                                                                         struct PRESCondition *previous,
                                                                         struct REDAWorker *worker);
/* The expression (the core's string); null for any other condition. */
ZUV_CORE_EXPORT const char *PRESPsQueryCondition_getQueryExpression(const struct PRESCondition *condition,
                                                                    struct REDAWorker *worker);
/* The current parameters (valid until they are next replaced), null with
 * *count 0 when there are none; *failReason BAD_PARAMETER for another
 * condition. */
ZUV_CORE_EXPORT const char *const *PRESPsQueryCondition_getQueryParameters(const struct PRESCondition *condition,
                                                                           int32_t *count, int *failReason,
                                                                           struct REDAWorker *worker);
/* Recompiles the expression with copies of the parameters; a compile
 * failure (ERROR, BAD_PARAMETER) keeps the previous ones.  Non-zero on
 * success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsQueryCondition_setQueryParameters(struct PRESCondition *condition,
                                                                          int *failReason,
                                                                          const char *const *parameters, int32_t count,
                                                                          struct REDAWorker *worker);

/* ---- Indexes and index conditions ----------------------------------------------------
 * A reader keeps named orderings of its samples' information.  compare
 * is the application's function, which call invokes on two records (its
 * result below, at or above 0 as left orders before, with or after
 * right). */
typedef void (*PRESIndexFunction)(void);
struct PRESIndexOrder {
    int (*call)(PRESIndexFunction compare, const struct PRESSampleInfo *left, const struct PRESSampleInfo *right);
    PRESIndexFunction compare;
};
/* Non-zero on success; zero for a name the reader already has. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_createIndex(struct PRESPsReader *self, const char *name,
                                                           const struct PRESIndexOrder *order,
                                                           struct REDAWorker *worker);
/* Zero when there is no such index or an index condition uses it. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_deleteIndex(struct PRESPsReader *self, const char *name,
                                                           struct REDAWorker *worker);
/* An index condition (kind PRES_CONDITION_KIND_INDEX) selects, within its
 * masks, the samples whose information the index orders with a copy of
 * key.  Index conditions are not among the read or query conditions
 * listed or counted above.  User object: the service property's
 * index-condition size and alignment.  Null when there is no such index. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESCondition *PRESPsReader_createIndexCondition(
    struct PRESPsReader *self, const char *name, const struct PRESSampleInfo *key, uint32_t sampleStates,
    uint32_t viewStates, uint32_t instanceStates, struct REDAWorker *worker);
/* A core result code: BAD_PARAMETER when it is not one of the reader's. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_deleteIndexCondition(struct PRESPsReader *self,
                                                                    struct PRESCondition *condition,
                                                                    struct REDAWorker *worker);
/* The masks as created (-1: any). */
ZUV_CORE_EXPORT int32_t PRESPsIndexCondition_getSampleStateMask(const struct PRESCondition *condition);
ZUV_CORE_EXPORT int32_t PRESPsIndexCondition_getViewStateMask(const struct PRESCondition *condition);
ZUV_CORE_EXPORT int32_t PRESPsIndexCondition_getInstanceStateMask(const struct PRESCondition *condition);

/* ---- Instances ------------------------------------------------------------------ */
/* The handle of the key holder's instance, or nil when the reader knows
 * none; returns non-zero unless the arguments are wrong. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_lookupInstance(struct PRESPsReader *self, const void *keyHolder,
                                                              struct PRESInstanceHandle *handle,
                                                              struct REDAWorker *worker);
/* An unknown instance is BAD_PARAMETER. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getKey(struct PRESPsReader *self, int *failReason, void *keyHolder,
                                                      const struct PRESInstanceHandle *handle,
                                                      struct REDAWorker *worker);

/* ---- Statuses ------------------------------------------------------------------- */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getSubscriptionMatchStatus(struct PRESPsReader *self,
                                                                          struct PRESSubscriptionMatchStatus *status,
                                                                          int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getRequestedIncompatibleQosStatus(
    struct PRESPsReader *self, struct PRESRequestedIncompatibleQosStatus *status, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getSampleLostStatus(struct PRESPsReader *self,
                                                                   struct PRESSampleLostStatus *status, int reset,
                                                                   struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getSampleRejectedStatus(struct PRESPsReader *self,
                                                                       struct PRESSampleRejectedStatus *status,
                                                                       int reset, struct REDAWorker *worker);
/* status: a struct PRESDataReaderCacheStatus. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getDataReaderCacheStatus(struct PRESPsReader *self, void *status,
                                                                        struct REDAWorker *worker);
/* As the writer's: getters with a reset flag, setters that plant a value
 * (test support; the first six take a failure-reason word). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setDataReaderCacheStatus(struct PRESPsReader *self,
                                                                        const struct PRESDataReaderCacheStatus *status,
                                                                        struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setSubscriptionMatchStatus(
    struct PRESPsReader *self, int *failReason, const struct PRESSubscriptionMatchStatus *status,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setRequestedIncompatibleQosStatus(
    struct PRESPsReader *self, int *failReason, const struct PRESRequestedIncompatibleQosStatus *status,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setSampleLostStatus(struct PRESPsReader *self, int *failReason,
                                                                   const struct PRESSampleLostStatus *status,
                                                                   struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setSampleRejectedStatus(struct PRESPsReader *self, int *failReason,
                                                                       const struct PRESSampleRejectedStatus *status,
                                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getRequestedDeadlineMissedStatus(
    struct PRESPsReader *self, struct PRESRequestedDeadlineMissedStatus *status, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setRequestedDeadlineMissedStatus(
    struct PRESPsReader *self, int *failReason, const struct PRESRequestedDeadlineMissedStatus *status,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getLivelinessChangedStatus(struct PRESPsReader *self,
                                                                          struct PRESLivelinessChangedStatus *status,
                                                                          int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setLivelinessChangedStatus(
    struct PRESPsReader *self, int *failReason, const struct PRESLivelinessChangedStatus *status,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getDataReaderProtocolStatus(struct PRESPsReader *self,
                                                                           struct PRESDataReaderProtocolStatus *status,
                                                                           int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setDataReaderProtocolStatus(
    struct PRESPsReader *self, const struct PRESDataReaderProtocolStatus *status, struct REDAWorker *worker);
/* Towards one matched writer (its GUID); zero when it is not matched. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getMatchedPublicationDataReaderProtocolStatus(
    struct PRESPsReader *self, struct PRESMatchedPublicationDataReaderProtocolStatus *status,
    const struct PRESGuid *writerGuid, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setMatchedPublicationDataReaderProtocolStatus(
    struct PRESPsReader *self, const struct PRESMatchedPublicationDataReaderProtocolStatus *status,
    const struct PRESGuid *writerGuid, struct REDAWorker *worker);

/* ---- Listener ---------------------------------------------------------------------
 * listener: a struct PRESPsReaderListener (pres_listener.h), kept by
 * reference, or null; the masks as the writer's. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_setListener(struct PRESPsReader *self, int *failReason,
                                                           const void *listener, uint32_t listenerMask,
                                                           uint32_t requestedMask, struct REDAWorker *worker);
ZUV_CORE_EXPORT const void *PRESPsReader_getListener(const struct PRESPsReader *self, uint32_t *listenerMask);
/* Calls, now and on the calling thread, the table chosen for each status
 * of mask that is changed (data available: when the reader holds unread
 * samples), as the writer's (test support). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_callListener(struct PRESPsReader *self, int *failReason, uint32_t mask,
                                                            struct REDAWorker *worker);

/* The matched writers: as the writer's matched readers. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_beginGetMatchingPsWriters(struct PRESPsReader *self, void **iterator,
                                                                         int32_t *count, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_getNextMatchingPsWriter(struct PRESPsReader *self, int *failReason,
                                                                       void *iterator,
                                                                       struct PRESInstanceHandle *handle,
                                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReader_endGetMatchingPsWriters(struct PRESPsReader *self, void *iterator,
                                                                       struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
