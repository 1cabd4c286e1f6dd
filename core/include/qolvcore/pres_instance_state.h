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

/* One instance of an answer: its key hash and the writer's sequence
 * number of its last change. */
struct PRESInstanceStateEntry {
    uint8_t keyHash[16];
    struct REDASequenceNumber lastChangeSn;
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
 * A reader this
 * participant does not have: nothing is done, success.  0 on failure. */
ZUV_CORE_EXPORT int PRESPsService_dispatchInstanceStateResponse(struct PRESParticipant *participant,
                                                                const struct PRESInstanceStateResponse *response,
                                                                const struct PRESGuid *reader,
                                                                const struct PRESGuid *writer,
                                                                struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
