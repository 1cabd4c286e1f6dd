/* Writer and reader groups of a participant (the publishers' and
 * subscribers' core side).
 *
 * A group record begins with PRESEntityHead (status condition, state word,
 * GUID).  It carries the API's record as its user object (the service
 * property's group user-object size and alignment), zero-filled at
 * creation; destroying the group destroys its endpoints first, then calls
 * the service's publisher or subscriber finalize hook with the user object
 * and frees it.
 *
 * Operations that can fail take a failure-reason word (preset by the
 * caller to ZUV_RESULT_OK; may be null) and return non-zero on success,
 * unless stated otherwise. */
#ifndef QOLVCORE_PRES_GROUP_H
#define QOLVCORE_PRES_GROUP_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct REDAExclusiveArea;
struct PRESParticipant;
struct PRESGroup;
struct PRESPsWriter;
struct PRESPsReader;

struct PRESPsWriterGroup;
struct PRESPsReaderGroup;

/* A writer group and a reader group are both a PRESGroup: the views of
 * one record (null when the group is of the other kind). */
ZUV_CORE_EXPORT struct PRESPsWriterGroup *PRESGroup_asWriterGroup(struct PRESGroup *self);
ZUV_CORE_EXPORT struct PRESPsReaderGroup *PRESGroup_asReaderGroup(struct PRESGroup *self);
ZUV_CORE_EXPORT struct PRESGroup *PRESPsWriterGroup_asGroup(struct PRESPsWriterGroup *self);
ZUV_CORE_EXPORT struct PRESGroup *PRESPsReaderGroup_asGroup(struct PRESPsReaderGroup *self);

/* The group's kind is the low six bits of entityKind: 0x08 writers, 0x09
 * readers (0x48 / 0x49 vendor-specific, 0x88 / 0x89 built-in).  property
 * is a PRESPsWriterGroupProperty or a PRESPsReaderGroupProperty by that
 * kind (copied).  enableNow (may be null) is set when the participant
 * enables what it creates.  listener (a table of the library, kept by
 * reference) may be null.  The exclusive area is the one the group's
 * endpoints run under (kept by reference). */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESGroup *PRESParticipant_createGroup(
    struct PRESParticipant *self, int *failReason, int *enableNow, uint32_t entityKind, const void *property,
    const void *listener, uint32_t mask, struct REDAExclusiveArea *area, struct REDAWorker *worker);
/* Destroys the group's endpoints, then the group.  PRECONDITION_NOT_MET
 * when it is another participant's. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_destroyGroup(struct PRESParticipant *self, int *failReason,
                                                               struct PRESGroup *group, struct REDAWorker *worker);

/* Keeps the participant's groups from being created or destroyed by
 * other threads until the matching unlock (the calling thread may still
 * create and destroy; the lock is recursive). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_lockAllGroups(struct PRESParticipant *self, int *failReason,
                                                                struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_unlockAllGroups(struct PRESParticipant *self, int *failReason,
                                                                  struct REDAWorker *worker);
/* The participant's groups of that kind (its low six bits: writer or
 * reader groups; built-in ones included), in creation order: at most
 * capacity of them (null groups: only the count).  Returns how many it
 * has. */
ZUV_CORE_EXPORT int32_t PRESParticipant_getGroups(struct PRESParticipant *self, uint8_t kind, struct PRESGroup **groups,
                                                  int32_t capacity, struct REDAWorker *worker);

/* ---- Any group ------------------------------------------------------------ */
/* Refused (PRECONDITION_NOT_MET) while the participant is disabled. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGroup_enable(struct PRESGroup *self, int *failReason, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGroup_isEnabled(const struct PRESGroup *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGroup_isWriterGroup(const struct PRESGroup *self);
ZUV_CORE_EXPORT void *PRESGroup_getUserObject(const struct PRESGroup *self);
ZUV_CORE_EXPORT struct PRESParticipant *PRESGroup_getParticipant(const struct PRESGroup *self);
ZUV_CORE_EXPORT struct REDAExclusiveArea *PRESGroup_getExclusiveArea(const struct PRESGroup *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGroup_getGuid(const struct PRESGroup *self, struct PRESGuid *guid);
ZUV_CORE_EXPORT int32_t PRESGroup_getEndpointCount(const struct PRESGroup *self);
/* The property of the group's kind.  The partition text goes into the
 * buffer property->partition lends (up to its maximumLength; too small:
 * OUT_OF_RESOURCES); the group data into the buffer groupData lends (up to
 * its maximum); the entity name points into the group (valid until the
 * next set). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGroup_getProperty(const struct PRESGroup *self, int *failReason, void *property,
                                                        struct REDAWorker *worker);
/* Once enabled, presentation and the asynchronous-publisher settings may
 * not change (IMMUTABLE_POLICY).  A new partition is matched again at
 * once. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGroup_setProperty(struct PRESGroup *self, int *failReason, const void *property,
                                                        struct REDAWorker *worker);
/* listener: a struct PRESPsWriterGroupListener for a writer group, a
 * struct PRESPsReaderGroupListener for a reader group (pres_listener.h),
 * kept by reference, or null. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGroup_setListener(struct PRESGroup *self, int *failReason, const void *listener,
                                                        uint32_t mask, struct REDAWorker *worker);
ZUV_CORE_EXPORT const void *PRESGroup_getListener(const struct PRESGroup *self, uint32_t *mask);
/* Destroys every endpoint of the group (each finalize hook once). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESGroup_deleteContainedEntities(struct PRESGroup *self, int *failReason,
                                                                    struct REDAWorker *worker);
/* The first endpoint of the group on that topic, or of that GUID; null
 * when none. */
ZUV_CORE_EXPORT void *PRESGroup_lookupEndpointByTopicName(struct PRESGroup *self, const char *topicName,
                                                          struct REDAWorker *worker);
ZUV_CORE_EXPORT void *PRESGroup_lookupEndpointByGuid(struct PRESGroup *self, const struct PRESGuid *guid,
                                                     struct REDAWorker *worker);

/* ---- Writer groups -------------------------------------------------------- */
ZUV_CORE_EXPORT void PRESPsWriterGroup_getInstanceHandle(const struct PRESPsWriterGroup *self,
                                                         struct PRESInstanceHandle *handle);
ZUV_CORE_EXPORT uint32_t PRESPsWriterGroup_getStatusChange(const struct PRESPsWriterGroup *self,
                                                           struct REDAWorker *worker);
/* The iteration over the group's writers: begin takes a snapshot (and
 * gives the count), next gives one at a time (null at the end, the reason
 * left at OK), end releases the snapshot. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriterGroup_beginGetPsWriters(struct PRESPsWriterGroup *self, void **iterator,
                                                                      int32_t *count, struct REDAWorker *worker);
ZUV_CORE_EXPORT struct PRESPsWriter *PRESPsWriterGroup_getNextPsWriter(struct PRESPsWriterGroup *self, int *failReason,
                                                                       void *iterator, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriterGroup_endGetPsWriters(struct PRESPsWriterGroup *self, void *iterator,
                                                                    struct REDAWorker *worker);
/* Suspended, the group's writers keep what they write and deliver it, in
 * order, when publications resume.  Suspensions nest; a resume without a
 * suspend is PRECONDITION_NOT_MET. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriterGroup_suspendPublications(struct PRESPsWriterGroup *self, int *failReason,
                                                                        struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriterGroup_resumePublications(struct PRESPsWriterGroup *self, int *failReason,
                                                                       struct REDAWorker *worker);
/* Coherent sets nest; an end without a begin is PRECONDITION_NOT_MET. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriterGroup_beginCoherentChanges(struct PRESPsWriterGroup *self,
                                                                         int *failReason, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriterGroup_endCoherentChanges(struct PRESPsWriterGroup *self, int *failReason,
                                                                       struct REDAWorker *worker);
/* The nesting depths (0: none open). */
ZUV_CORE_EXPORT int32_t PRESPsWriterGroup_getCoherentDepth(const struct PRESPsWriterGroup *self);
ZUV_CORE_EXPORT int32_t PRESPsWriterGroup_getSuspensionDepth(const struct PRESPsWriterGroup *self);
/* Core result codes: ZUV_RESULT_OK, or ZUV_RESULT_TIMEOUT when the
 * group's writers are not all acknowledged (or their queues not sent) in
 * time. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriterGroup_waitForAcknowledgments(struct PRESPsWriterGroup *self,
                                                                           const struct ZUVNtpTime *timeout,
                                                                           struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsWriterGroup_waitForAsynchPub(struct PRESPsWriterGroup *self,
                                                                     const struct ZUVNtpTime *timeout,
                                                                     struct REDAWorker *worker);

/* ---- Reader groups -------------------------------------------------------- */
ZUV_CORE_EXPORT void PRESPsReaderGroup_getInstanceHandle(const struct PRESPsReaderGroup *self,
                                                         struct PRESInstanceHandle *handle);
ZUV_CORE_EXPORT uint32_t PRESPsReaderGroup_getStatusChange(const struct PRESPsReaderGroup *self,
                                                           struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReaderGroup_beginGetPsReaders(struct PRESPsReaderGroup *self, void **iterator,
                                                                      int32_t *count, struct REDAWorker *worker);
/* With filter set, only readers holding a sample of the masks count. */
ZUV_CORE_EXPORT struct PRESPsReader *PRESPsReaderGroup_getNextPsReader(struct PRESPsReaderGroup *self, int *failReason,
                                                                       void *iterator, int filter,
                                                                       uint32_t sampleStates, uint32_t viewStates,
                                                                       uint32_t instanceStates,
                                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReaderGroup_endGetPsReaders(struct PRESPsReaderGroup *self, void *iterator,
                                                                    struct REDAWorker *worker);
/* Access scopes nest; an end without a begin is PRECONDITION_NOT_MET. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReaderGroup_beginAccess(struct PRESPsReaderGroup *self, int *failReason,
                                                                struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReaderGroup_endAccess(struct PRESPsReaderGroup *self, int *failReason,
                                                              struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t PRESPsReaderGroup_getAccessDepth(const struct PRESPsReaderGroup *self);
/* Queues, for every reader of the group holding unread samples, its
 * data-available callback (the table chosen as for a new sample, data on
 * readers not offered); zero when the group is disabled. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReaderGroup_notifyPsReaders(struct PRESPsReaderGroup *self,
                                                                    struct REDAWorker *worker);
/* Calls, now and on the calling thread, the group's statuses of mask that
 * are changed (data on readers: when one of its readers holds unread
 * samples) through the group's table, else the service's (test
 * support). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsReaderGroup_callListener(struct PRESPsReaderGroup *self, int *failReason,
                                                                 uint32_t mask, struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
