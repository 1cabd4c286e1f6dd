/* The core's instance-state request: what a reader that recovers its
 * instances asks of a matched writer's participant (the writer, its group,
 * the reader's group, the writer's session and the last sequence number
 * the reader has), named by the GUID of the request instance.  The answer
 * lists the writer's instances by state; the reader's participant hands it
 * to PRESPsService_dispatchInstanceStateResponse. */
#ifndef QOLVCORE_PRES_INSTANCE_STATE_H
#define QOLVCORE_PRES_INSTANCE_STATE_H

#include "qolvcore/base_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESInstanceStateRequest {
    struct REDASequenceNumber lastPhysicalSn;
    struct PRESGuid writerGuid;
    uint32_t writerGroupOid;
    uint32_t readerGroupOid;
    uint32_t writerSessionId;
    struct PRESGuid requestInstanceGuid;
};

struct PRESParticipant;
struct REDAWorker;

/* One instance of an answer: its key hash, the writer's sequence number
 * of its last change and that change's source time (seconds and 2^-32
 * fractions). */
struct PRESInstanceStateEntry {
    uint8_t keyHash[16];
    struct REDASequenceNumber lastChangeSn;
    int32_t lastChangeSec;
    uint32_t lastChangeFrac;
};

/* The writer's disposed and unregistered instances, as its answer lists
 * them. */
struct PRESInstanceStateResponse {
    const struct PRESInstanceStateEntry *disposed;
    uint32_t disposedCount;
    const struct PRESInstanceStateEntry *unregistered;
    uint32_t unregisteredCount;
};

/* Brings the named local reader's instances up to the writer's answer: an
 * instance the reader knows that the writer lists disposed becomes
 * NOT_ALIVE_DISPOSED, one listed unregistered NOT_ALIVE_NO_WRITERS unless
 * another writer still holds it (information-only samples in either case).
 * A sample number the application said it already has changes nothing.
 * A reader of another participant: nothing is done, success.  One of
 * this participant's that it does not have: nothing is done, success,
 * and the answer is counted undeliverable.  For one it has, a
 * writer GUID that names no writer is refused (0, nothing done).  0 on
 * failure. */
ZUV_CORE_EXPORT int PRESPsService_dispatchInstanceStateResponse(struct PRESParticipant *participant,
                                                                const struct PRESInstanceStateResponse *response,
                                                                const struct PRESGuid *reader,
                                                                const struct PRESGuid *writer,
                                                                struct REDAWorker *worker);

/* 1 when the endpoint belongs to a participant of another process (its
 * answers may race the announcements of the match). */
ZUV_CORE_EXPORT int PRESPsService_isOfAnotherProcess(const struct PRESGuid *endpoint);

/* Answers since the process started that named a reader of the receiving
 * participant's own that it does not have (dropped). */
ZUV_CORE_EXPORT uint64_t PRESPsService_getUndeliverableInstanceStateResponseCount(void);

/* A local writer's instances by state (each list allocated by the core,
 * released with PRESInstanceStateSnapshot_finalize). */
struct PRESInstanceStateSnapshot {
    struct PRESInstanceStateEntry *alive;
    uint32_t aliveCount;
    struct PRESInstanceStateEntry *disposed;
    uint32_t disposedCount;
    struct PRESInstanceStateEntry *unregistered;
    uint32_t unregisteredCount;
};

/* The states of the instances of this participant's writer, for a reader
 * of the participant whose GUID prefix requester carries: 1 with the
 * snapshot filled when the writer is this participant's and matches a
 * reader of that participant; 0 otherwise (nothing allocated). */
ZUV_CORE_EXPORT int PRESPsService_getWriterInstanceStates(struct PRESParticipant *participant,
                                                          const struct PRESGuid *writer,
                                                          const struct PRESGuid *requester,
                                                          struct PRESInstanceStateSnapshot *snapshot,
                                                          struct REDAWorker *worker);
ZUV_CORE_EXPORT void PRESInstanceStateSnapshot_finalize(struct PRESInstanceStateSnapshot *snapshot);

ZUV_CORE_END_DECLS

#endif
