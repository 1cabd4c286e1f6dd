/* Local endpoints of a participant's groups, and the core writer.
 *
 * An endpoint record begins with PRESEntityHead (status condition, state
 * word, GUID).  It carries the API's record as its user object (the
 * service property's writer or reader user-object size and alignment),
 * zero-filled at creation; destroying the endpoint calls the service's
 * writer or reader finalize hook with it, then frees it.  Enabled, an
 * endpoint joins the endpoint directory of its participant's domain and
 * matches the endpoints of every participant of the domain.
 *
 * Operations that can fail take a failure-reason word (preset by the
 * caller to ZUV_RESULT_OK; may be null) and return non-zero on success,
 * unless stated otherwise.  Writes, reads and takes allocate nothing per
 * sample once the endpoint's pools are warm. */
#ifndef QOLVCORE_PRES_PS_WRITER_H
#define QOLVCORE_PRES_PS_WRITER_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_listener.h"
#include "qolvcore/pres_status.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/pres_type_plugin.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct PRESParticipant;
struct PRESGroup;
struct PRESTopic;
struct PRESPsWriter;
struct PRESPsReader;

/* ---- Endpoints ---------------------------------------------------------------
 * objectId: the key part in the upper 24 bits (0: the core chooses one) and
 * the entity kind in the low octet.  property: a PRESPsWriterProperty in a
 * writer group, a PRESPsReaderProperty in a reader group (copied).  The
 * topic must be the participant's and its type registered.  enableNow (may
 * be null) is set when the group enables what it creates.  listener (a
 * table of the library, kept by reference) may be null: a struct
 * PRESPsWriterListener for a writer, a struct PRESPsReaderListener for a
 * reader (pres_listener.h).  Returns a struct
 * PRESPsWriter * in a writer group, a struct PRESPsReader * in a reader
 * group.  Reasons: BAD_PARAMETER, PRECONDITION_NOT_MET (another
 * participant's group or topic), NAME_NOT_UNIQUE (object id in use),
 * OUT_OF_RESOURCES. */
ZUV_NODISCARD ZUV_CORE_EXPORT void *PRESParticipant_createLocalEndpoint(struct PRESParticipant *self, int *failReason,
                                                                        int *enableNow, struct PRESGroup *group,
                                                                        struct PRESTopic *topic, uint32_t objectId,
                                                                        const void *property, const void *listener,
                                                                        uint32_t listenerMask, uint32_t requestedMask,
                                                                        struct REDAWorker *worker);
/* Unmatches and frees the endpoint (a writer unregisters its instances
 * first).  PRECONDITION_NOT_MET when it is not the group's, or when it is
 * a reader with samples on loan or read conditions (the reader stays as
 * it was). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_destroyLocalEndpoint(struct PRESParticipant *self, int *failReason,
                                                                       struct PRESGroup *group, void *endpoint,
                                                                       struct REDAWorker *worker);
/* Enables a writer or reader: it starts matching.  PRECONDITION_NOT_MET
 * while its group or topic is disabled. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocalEndpoint_enable(void *endpoint, int *failReason, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocalEndpoint_isEnabled(const void *endpoint);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocalEndpoint_isWriter(const void *endpoint);
ZUV_CORE_EXPORT void *PRESLocalEndpoint_getUserObject(const void *endpoint);

/* ---- The writer ---------------------------------------------------------------- */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_enable(struct PRESPsWriter *self, int *failReason,
                                                      struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_isEnabled(const struct PRESPsWriter *self);
ZUV_CORE_EXPORT void *PRESPsWriter_getUserObject(const struct PRESPsWriter *self);
ZUV_CORE_EXPORT struct PRESGroup *PRESPsWriter_getGroup(const struct PRESPsWriter *self);
ZUV_CORE_EXPORT struct PRESTopic *PRESPsWriter_getTopic(const struct PRESPsWriter *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getGuid(const struct PRESPsWriter *self, struct PRESGuid *guid);
ZUV_CORE_EXPORT void PRESPsWriter_getInstanceHandle(const struct PRESPsWriter *self, struct PRESInstanceHandle *handle);
ZUV_CORE_EXPORT uint32_t PRESPsWriter_getStatusChange(const struct PRESPsWriter *self, struct REDAWorker *worker);
/* The validity code of the writer's instance handles: 1 (XCDR) or 3
 * (XCDR2). */
ZUV_CORE_EXPORT uint32_t PRESPsWriter_getInstanceHandleKind(const struct PRESPsWriter *self);
/* The encapsulation its samples are written in (1 XCDR, 7 XCDR2). */
ZUV_CORE_EXPORT uint16_t PRESPsWriter_getEncapsulationId(const struct PRESPsWriter *self);
/* The property it was created with (the variable-length members refer to
 * the writer's copies, valid while it lives). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getProperty(const struct PRESPsWriter *self,
                                                           struct PRESPsWriterProperty *property,
                                                           struct REDAWorker *worker);
/* The type plug-in's endpoint data of the writer. */
/* Applies a new property: the policies that may change on an enabled
 * endpoint (deadline, latency budget, lifespan, ownership strength,
 * time-based filter, data life cycles, user data, transport priority,
 * locators and the like) take effect at once (a new deadline restarts
 * the instances' timers); a change of any other policy of an enabled
 * endpoint is IMMUTABLE_POLICY and changes nothing.  announce non-zero
 * tells the domain of the new property even when only the locators
 * changed. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setProperty(struct PRESPsWriter *self, int *failReason,
                                                           const struct PRESPsWriterProperty *property, int announce,
                                                           struct REDAWorker *worker);
ZUV_CORE_EXPORT PRESTypePluginEndpointData PRESPsWriter_getEndpointData(const struct PRESPsWriter *self,
                                                                        struct REDAWorker *worker);

/* One sample change: its kind (PRES_WRITE_KIND_*), the data (may be null
 * for a dispose or unregister when the parameters carry a valid handle),
 * the identity (null, or one with an unknown sequence number, gives the
 * writer's own) and the parameters (may be null; its handle, when valid,
 * names the instance; the identity used is written back into it). */
#define PRES_WRITE_KIND_DATA       0
#define PRES_WRITE_KIND_UNREGISTER 1
#define PRES_WRITE_KIND_DISPOSE    2

struct PRESWriteRequest {
    int32_t kind;
    const void *data;
    const struct PRESSampleIdentity *identity;
    struct PRESWriteParams *params;
};

/* Writes, disposes or unregisters.  Reasons: NOT_ENABLED, BAD_PARAMETER
 * (null data for a write, a handle of the other kind, an unknown kind),
 * PRECONDITION_NOT_MET (a dispose or unregister of an instance never
 * written nor registered), TIMEOUT (a reliable reader stayed full for
 * max_blocking_time), OUT_OF_RESOURCES (resource limits), ERROR (the
 * plug-in failed). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_writeInternal(struct PRESPsWriter *self, int *failReason,
                                                             const struct PRESWriteRequest *request);
/* The batching writer's road: samples are stored and delivered at once,
 * as writeInternal does. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_writeBatchInternal(struct PRESPsWriter *self, int *failReason,
                                                                  const struct PRESWriteRequest *request);
/* Nothing is left to flush: batched samples go out as they are written. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_flushBatchInternal(struct PRESPsWriter *self, int *failReason,
                                                                  int32_t flag, struct REDAWorker *worker);
/* The instance's handle goes into *handle (nil on failure). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_registerInstance(struct PRESPsWriter *self,
                                                                struct PRESInstanceHandle *handle, const void *data,
                                                                const struct ZUVNtpTime *sourceTimestamp,
                                                                struct REDAWorker *worker);
/* The handle of the key holder's instance, or nil when the writer has
 * none; returns non-zero unless the arguments are wrong. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_lookupInstance(struct PRESPsWriter *self, const void *keyHolder,
                                                              struct PRESInstanceHandle *handle,
                                                              struct REDAWorker *worker);
/* Fills the key members; an unknown instance is BAD_PARAMETER. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getKey(struct PRESPsWriter *self, int *failReason, void *keyHolder,
                                                      const struct PRESInstanceHandle *handle,
                                                      struct REDAWorker *worker);

/* Loans: samples of the writer's pool, bounded by its loaned-sample
 * allocation (OUT_OF_RESOURCES beyond).  Writing a loaned sample gives it
 * back; discarding one that is not the writer's is ZUV_RESULT_TOO_SMALL
 * (the "bad sample" reason). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getLoan(struct PRESPsWriter *self, int *failReason, void **sample,
                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_discardLoan(struct PRESPsWriter *self, int *failReason, void *sample,
                                                           struct REDAWorker *worker);

/* Core result codes: ZUV_RESULT_OK once every sample written so far is
 * acknowledged (or sent), ZUV_RESULT_TIMEOUT otherwise.  timeout null:
 * none. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_waitForAcknowledgments(struct PRESPsWriter *self,
                                                                      const struct ZUVNtpTime *timeout,
                                                                      struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_waitForAsynchPub(struct PRESPsWriter *self,
                                                                const struct ZUVNtpTime *timeout,
                                                                struct REDAWorker *worker);

/* ---- Statuses ----------------------------------------------------------------------
 * Getters return non-zero on success; reset clears the change counts and
 * the status bit after reading.  Setters plant a value (test support): it
 * replaces the record, raises the status bit when a change count is
 * non-zero, and is what later events count from.  The first six setters
 * take a failure-reason word (BAD_PARAMETER for a null record). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getPublicationMatchStatus(struct PRESPsWriter *self,
                                                                         struct PRESPublicationMatchStatus *status,
                                                                         int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setPublicationMatchStatus(
    struct PRESPsWriter *self, int *failReason, const struct PRESPublicationMatchStatus *status,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getOfferedIncompatibleQosStatus(
    struct PRESPsWriter *self, struct PRESOfferedIncompatibleQosStatus *status, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setOfferedIncompatibleQosStatus(
    struct PRESPsWriter *self, int *failReason, const struct PRESOfferedIncompatibleQosStatus *status,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getLivelinessLostStatus(struct PRESPsWriter *self,
                                                                       struct PRESLivelinessLostStatus *status,
                                                                       int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setLivelinessLostStatus(struct PRESPsWriter *self, int *failReason,
                                                                       const struct PRESLivelinessLostStatus *status,
                                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getOfferedDeadlineMissedStatus(
    struct PRESPsWriter *self, struct PRESOfferedDeadlineMissedStatus *status, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setOfferedDeadlineMissedStatus(
    struct PRESPsWriter *self, int *failReason, const struct PRESOfferedDeadlineMissedStatus *status,
    struct REDAWorker *worker);
/* Reliable writer cache changed. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getPublicationReliableQueueStatus(
    struct PRESPsWriter *self, struct PRESPublicationReliableQueueStatus *status, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setPublicationReliableQueueStatus(
    struct PRESPsWriter *self, int *failReason, const struct PRESPublicationReliableQueueStatus *status,
    struct REDAWorker *worker);
/* Reliable reader activity changed. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getLivelinessChangedStatus(struct PRESPsWriter *self,
                                                                          struct PRESLivelinessChangedStatus *status,
                                                                          int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setLivelinessChangedStatus(
    struct PRESPsWriter *self, int *failReason, const struct PRESLivelinessChangedStatus *status,
    struct REDAWorker *worker);
/* The cache status has no change counts. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getDataWriterCacheStatus(struct PRESPsWriter *self,
                                                                        struct PRESDataWriterCacheStatus *status,
                                                                        struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setDataWriterCacheStatus(struct PRESPsWriter *self,
                                                                        const struct PRESDataWriterCacheStatus *status,
                                                                        struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getDataWriterProtocolStatus(struct PRESPsWriter *self,
                                                                           struct PRESDataWriterProtocolStatus *status,
                                                                           int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setDataWriterProtocolStatus(
    struct PRESPsWriter *self, const struct PRESDataWriterProtocolStatus *status, struct REDAWorker *worker);
/* Towards one matched reader (its GUID); zero when it is not matched. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getMatchedSubscriptionDataWriterProtocolStatus(
    struct PRESPsWriter *self, struct PRESMatchedSubscriptionDataWriterProtocolStatus *status,
    const struct PRESGuid *readerGuid, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setMatchedSubscriptionDataWriterProtocolStatus(
    struct PRESPsWriter *self, const struct PRESMatchedSubscriptionDataWriterProtocolStatus *status,
    const struct PRESGuid *readerGuid, struct REDAWorker *worker);
/* Towards one destination locator (kind, address and port compared);
 * zero when no matched reader is reached there. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getMatchedSubscriptionDataWriterProtocolStatusByLocator(
    struct PRESPsWriter *self, struct PRESMatchedDestinationDataWriterProtocolStatus *status,
    const struct PRESLocator *locator, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setMatchedSubscriptionDataWriterProtocolStatusByLocator(
    struct PRESPsWriter *self, const struct PRESMatchedDestinationDataWriterProtocolStatus *status,
    const struct PRESLocator *locator, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getServiceRequestAcceptedStatus(
    struct PRESPsWriter *self, struct PRESServiceRequestAcceptedStatus *status, int reset, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setServiceRequestAcceptedStatus(
    struct PRESPsWriter *self, const struct PRESServiceRequestAcceptedStatus *status, struct REDAWorker *worker);

/* Asserts the writer's liveliness (a write does too).  A writer whose
 * liveliness is manual with a finite lease loses it (liveliness lost; its
 * readers' liveliness changed) when a lease passes without either; an
 * assertion makes it alive again.  NOT_ENABLED before enable. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_assertLiveliness(struct PRESPsWriter *self, int *failReason,
                                                                struct REDAWorker *worker);

/* ---- Listener ---------------------------------------------------------------------
 * listener: a struct PRESPsWriterListener (pres_listener.h), kept by
 * reference, or null.  listenerMask: the statuses the table takes;
 * requestedMask: the statuses the writer's listener asked for (kept).
 * PRESParticipant_createLocalEndpoint takes the same three for a writer. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_setListener(struct PRESPsWriter *self, int *failReason,
                                                           const void *listener, uint32_t listenerMask,
                                                           uint32_t requestedMask, struct REDAWorker *worker);
ZUV_CORE_EXPORT const void *PRESPsWriter_getListener(const struct PRESPsWriter *self, uint32_t *listenerMask);
/* Calls, now and on the calling thread, the table chosen for each status
 * of mask that is changed (test support); the change counts are reset as
 * a listener call resets them. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_callListener(struct PRESPsWriter *self, int *failReason, uint32_t mask,
                                                            struct REDAWorker *worker);

/* The matched readers: begin takes a snapshot (and gives the count), next
 * gives one handle at a time (0 at the end), end releases the snapshot. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_beginGetMatchingPsReaders(struct PRESPsWriter *self, void **iterator,
                                                                         int32_t *count, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_getNextMatchingPsReader(struct PRESPsWriter *self, int *failReason,
                                                                       void *iterator,
                                                                       struct PRESInstanceHandle *handle,
                                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriter_endGetMatchingPsReaders(struct PRESPsWriter *self, void *iterator,
                                                                       struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
