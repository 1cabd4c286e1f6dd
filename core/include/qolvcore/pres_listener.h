/* The listener tables the library hands the core.
 *
 * A table is a constant record of function pointers owned by the library;
 * the core keeps it by reference with a status mask and calls it on the
 * participant's listener thread, never on the thread that caused the event
 * and never while it holds a lock of its own.  Each call passes first the
 * listener argument (the table's own address; the library does not use
 * it), then the core entity the event is about, the event's arguments and
 * last the listener thread's worker.  The status records live for the call
 * only.
 *
 * Which table the core calls for an endpoint's status: the endpoint's own
 * when its mask has the status, else its group's, else the publish-
 * subscribe service's (the participant's listener), else none (the status
 * then stays changed for status conditions and getters).  A topic's status
 * goes to the topic's table, else to the participant's two-slot table.
 * Data on readers (reader group, else service) is offered before data
 * available; when a table takes it, the readers' data-available slots are
 * not called for that event.  A null slot is skipped.
 *
 * A writer's sample-removed, instance-replaced and application-
 * acknowledgment events carry values of their own and are not statuses
 * (no status condition or getter shows them): the core keeps each event
 * only while some table's mask takes its kind, and hands them on in the
 * order they came, each to the table that takes its kind then. */
#ifndef QOLVCORE_PRES_LISTENER_H
#define QOLVCORE_PRES_LISTENER_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_status.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct ZUVNtpTime;
struct PRESParticipant;
struct PRESPsWriter;
struct PRESPsReader;
struct PRESPsReaderGroup;

/* ---- Records that writer events carry -------------------------------------- */

/* An application acknowledgment of one sample by one reader. */
struct PRESAcknowledgmentInfo {
    struct PRESInstanceHandle subscriptionHandle;
    struct PRESSampleIdentity sampleIdentity;
    struct PRESSequenceOctet cookie;
    int32_t validResponseData; /* 1: responseData holds the reader's answer */
    struct PRESSequenceOctet responseData;
};

/* The writer history's record of a virtual writer whose samples are all
 * gone. */
struct PRESVirtualWriterInfo {
    struct PRESOriginalWriterInfo originalWriter;
};

/* ---- The writer table: 14 slots ---------------------------------------------------
 * Installed on a core writer (PRESParticipant_createLocalEndpoint,
 * PRESPsWriter_setListener); the writer group's table (below) and the
 * service's writer part share its layout. */
struct PRESPsWriterListener {
    void (*onOfferedDeadlineMissed)(void *listenerArg, struct PRESPsWriter *writer,
                                    const struct PRESOfferedDeadlineMissedStatus *status, struct REDAWorker *worker);
    void (*onOfferedIncompatibleQos)(void *listenerArg, struct PRESPsWriter *writer,
                                     const struct PRESOfferedIncompatibleQosStatus *status, struct REDAWorker *worker);
    void (*onLivelinessLost)(void *listenerArg, struct PRESPsWriter *writer,
                             const struct PRESLivelinessLostStatus *status, struct REDAWorker *worker);
    /* The activity of the matched reliable readers. */
    void (*onLivelinessChanged)(void *listenerArg, struct PRESPsWriter *writer,
                                const struct PRESLivelinessChangedStatus *status, struct REDAWorker *worker);
    void (*onPublicationMatched)(void *listenerArg, struct PRESPsWriter *writer,
                                 const struct PRESPublicationMatchStatus *status, struct REDAWorker *worker);
    /* The reliable writer cache changed. */
    void (*onPublicationReliableQueue)(void *listenerArg, struct PRESPsWriter *writer,
                                       const struct PRESPublicationReliableQueueStatus *status,
                                       struct REDAWorker *worker);
    /* The sample the application lends for the cookie (null: none). */
    void *(*onDataRequest)(void *listenerArg, struct PRESPsWriter *writer, const struct PRESSequenceOctet *cookie,
                           struct REDAWorker *worker);
    void (*onDataReturn)(void *listenerArg, struct PRESPsWriter *writer, void *sample,
                         const struct PRESSequenceOctet *cookie, struct REDAWorker *worker);
    void (*onSampleRemoved)(void *listenerArg, struct PRESPsWriter *writer, const struct PRESSequenceOctet *cookie,
                            struct REDAWorker *worker);
    void (*onDestinationUnreachable)(void *listenerArg, struct PRESPsWriter *writer,
                                     const struct PRESInstanceHandle *instance, const struct PRESLocator *locator,
                                     struct REDAWorker *worker);
    void (*onInstanceReplaced)(void *listenerArg, struct PRESPsWriter *writer,
                               const struct PRESInstanceHandle *instance, struct REDAWorker *worker);
    void (*onApplicationAcknowledgment)(void *listenerArg, struct PRESPsWriter *writer,
                                        const struct PRESAcknowledgmentInfo *info, struct REDAWorker *worker);
    void (*onServiceRequestAccepted)(void *listenerArg, struct PRESPsWriter *writer,
                                     const struct PRESServiceRequestAcceptedStatus *status, struct REDAWorker *worker);
    void (*onEmptyVirtualWriter)(void *listenerArg, struct PRESPsWriter *writer,
                                 const struct PRESVirtualWriterInfo *info, struct REDAWorker *worker);
};

/* ---- The reader table: 8 slots ------------------------------------------------------ */
struct PRESPsReaderListener {
    void (*onRequestedDeadlineMissed)(void *listenerArg, struct PRESPsReader *reader,
                                      const struct PRESRequestedDeadlineMissedStatus *status,
                                      struct REDAWorker *worker);
    void (*onRequestedIncompatibleQos)(void *listenerArg, struct PRESPsReader *reader,
                                       const struct PRESRequestedIncompatibleQosStatus *status,
                                       struct REDAWorker *worker);
    void (*onSampleRejected)(void *listenerArg, struct PRESPsReader *reader,
                             const struct PRESSampleRejectedStatus *status, struct REDAWorker *worker);
    void (*onLivelinessChanged)(void *listenerArg, struct PRESPsReader *reader,
                                const struct PRESLivelinessChangedStatus *status, struct REDAWorker *worker);
    void (*onSampleLost)(void *listenerArg, struct PRESPsReader *reader, const struct PRESSampleLostStatus *status,
                         struct REDAWorker *worker);
    void (*onSubscriptionMatched)(void *listenerArg, struct PRESPsReader *reader,
                                  const struct PRESSubscriptionMatchStatus *status, struct REDAWorker *worker);
    void (*onDataAvailable)(void *listenerArg, struct PRESPsReader *reader, struct REDAWorker *worker);
    /* A matched writer asserted its liveliness (no status change). */
    void (*onLivelinessUpdated)(void *listenerArg, struct PRESPsReader *reader,
                                const struct PRESLivelinessChangedStatus *status, struct REDAWorker *worker);
};

/* ---- Group tables ---------------------------------------------------------------------
 * A reader group's table (PRESGroup_setListener on a reader group): the
 * reader slots for its readers' statuses, then data on readers. */
struct PRESPsReaderGroupListener {
    struct PRESPsReaderListener readerListener;
    void (*onDataOnReaders)(void *listenerArg, struct PRESPsReaderGroup *group, struct REDAWorker *worker);
};

/* A writer group's table (PRESGroup_setListener on a writer group): the
 * writer slots for its writers' statuses. */
struct PRESPsWriterGroupListener {
    struct PRESPsWriterListener writerListener;
};

/* ---- The participant's tables ---------------------------------------------------------
 * The core participant's (PRESParticipant_setListener): 2 slots. */
struct PRESParticipantListener {
    /* expiry: when the participant's identity credential expires. */
    void (*onInvalidLocalIdentityAdvanceNotice)(void *listenerArg, struct PRESParticipant *participant,
                                                const struct ZUVNtpTime *expiry, struct REDAWorker *worker);
    /* A topic's inconsistent-topic status when the topic's own table does
     * not take it; the first argument is the table's address. */
    PRESTopicListener_OnInconsistentTopicCallback onInconsistentTopic;
};

/* The publish-subscribe service's (PRESPsService_setListener): 23 slots,
 * the reader group's 9 then the writer's 14. */
struct PRESPsServiceListener {
    struct PRESPsReaderGroupListener subscriberListener;
    struct PRESPsWriterListener writerListener;
};

ZUV_CORE_END_DECLS

#endif
