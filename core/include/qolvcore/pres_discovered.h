/* What a participant's discovery learnt, as its queries read it: the
 * remote participants and their parameters, the topics it knows, the
 * writers and readers of other participants with their announced
 * parameters, whether one of them is alive or active, and the text report
 * of the remote endpoints on an endpoint's topic.  Also the acknowledgment
 * waits of one sample and the writers' matched destinations.
 *
 * Every walk reads a snapshot taken by its begin call; its end call frees
 * it.  A property lent by a getter stays valid until it is returned.
 * Results are the core's codes (ZUV_RESULT_*), or non-zero for success
 * where a failure reason is given separately. */
#ifndef QOLVCORE_PRES_DISCOVERED_H
#define QOLVCORE_PRES_DISCOVERED_H

#include <stdint.h>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESParticipant;
struct PRESPsService;
struct PRESPsWriter;
struct PRESPsReader;
struct REDAWorker;

/* ---- Remote participants ------------------------------------------------------- */

/* The announced parameters of a remote participant, lent: its variable
 * parts point into storage the core keeps until the return call.  User
 * data and properties are cut at the given maxima (below 0: no limit).
 * NOT_FOUND for a participant the participant does not know. */
struct PRESRemoteParticipantLimits {
    int32_t userDataMax;
    int32_t propertyListMax;
    int32_t propertyStringMax;
    int32_t transportInfoMax;
};
ZUV_CORE_EXPORT int PRESParticipant_getRemoteParticipantProperty(struct PRESParticipant *self,
                                                                 struct DISCParticipantParameters *property,
                                                                 const struct PRESRemoteParticipantLimits *limits,
                                                                 const struct PRESGuid *guid,
                                                                 struct REDAWorker *worker);
ZUV_CORE_EXPORT void PRESParticipant_returnRemoteParticipantProperty(struct PRESParticipant *self,
                                                                     struct DISCParticipantParameters *property);

/* The subject name of an authenticated remote participant, through the
 * participant's security table: UNSUPPORTED without security, NOT_FOUND
 * for a participant it has not discovered, NOT_YET_AUTHENTICATED before
 * the handshake with it completed. */
ZUV_CORE_EXPORT int PRESParticipant_getRemoteParticipantSubjectName(struct PRESParticipant *self, char *buffer,
                                                                    uint32_t *size, const struct PRESGuid *guid,
                                                                    struct REDAWorker *worker);
/* What visit answers of the identity handle of an authenticated remote
 * participant, called while the handle cannot go; 0 without security, for
 * a participant not discovered or not authenticated. */
ZUV_CORE_EXPORT int PRESParticipant_visitRemoteParticipantIdentity(struct PRESParticipant *self,
                                                                   const struct PRESGuid *remote,
                                                                   int (*visit)(void *context, void *identity),
                                                                   void *context);
/* 1 for a participant created with security. */
ZUV_CORE_EXPORT int PRESParticipant_isAuthenticationEnabled(const struct PRESParticipant *self);
/* 1 while the participant's handshake with the remote one has completed
 * and it has not failed, been ignored or banished since. */
ZUV_CORE_EXPORT int PRESParticipant_isRemoteParticipantAuthenticated(struct PRESParticipant *self,
                                                                     const struct PRESGuid *remote);
/* Whether the participant renews its keys on demand (key revisions), and
 * the renewal itself: new key material for every authenticated peer that
 * is not ignored, so that the ignored ones lose access to what follows.
 * Renewal is enabled by a positive key-revision depth; the second gives 1
 * once the new revision is sent to those peers and activated, else 0. */
ZUV_CORE_EXPORT int PRESParticipant_isKeyRegenerationEnabled(const struct PRESParticipant *self);
ZUV_CORE_EXPORT int PRESParticipant_triggerKeyRegeneration(struct PRESParticipant *self, struct REDAWorker *worker);

/* ---- Topics ---------------------------------------------------------------------- */

/* The walk over the participant's own topics and the topics of the
 * endpoints it discovered (each name once).  Non-zero on success. */
ZUV_CORE_EXPORT int PRESParticipant_beginGetTopicTypes(struct PRESParticipant *self, void **cursor, int32_t *count,
                                                       struct REDAWorker *worker);
/* 0 at the end. */
ZUV_CORE_EXPORT int PRESParticipant_getNextTopicType(struct PRESParticipant *self, void *cursor,
                                                     struct PRESInstanceHandle *handle);
ZUV_CORE_EXPORT int PRESParticipant_endGetTopicTypes(struct PRESParticipant *self, void *cursor);

/* The property of one of the participant's own topics by handle, its
 * names copied into the buffers (nameMax characters at most each).
 * UNSUPPORTED for a topic only discovered; NOT_FOUND for an unknown one. */
ZUV_CORE_EXPORT int PRESParticipant_getTopicPropertyByHandle(struct PRESParticipant *self,
                                                             struct PRESTopicProperty *property, char *topicName,
                                                             char *typeName, uint32_t nameMax,
                                                             const struct PRESInstanceHandle *handle,
                                                             struct REDAWorker *worker);

/* Whether the participant itself, or one of its topics, groups, writers
 * or readers, has the GUID. */
ZUV_CORE_EXPORT int PRESParticipant_containsEntity(struct PRESParticipant *self, const struct PRESGuid *guid,
                                                   struct REDAWorker *worker);

/* ---- Remote writers and readers ---------------------------------------------------- */

/* The walks over the writers (readers) of the other participants the
 * service's participant discovered fully; ignored ones are left out. */
ZUV_CORE_EXPORT int PRESPsService_beginGetRemoteWriters(struct PRESPsService *self, void **cursor, int32_t *count,
                                                        struct REDAWorker *worker);
ZUV_CORE_EXPORT int PRESPsService_getNextRemoteWriter(struct PRESPsService *self, int *failReason, int flag,
                                                      void *cursor, struct PRESInstanceHandle *handle,
                                                      struct REDAWorker *worker);
ZUV_CORE_EXPORT int PRESPsService_endGetRemoteWriters(struct PRESPsService *self, void *cursor,
                                                      struct REDAWorker *worker);
ZUV_CORE_EXPORT int PRESPsService_beginGetRemoteReaders(struct PRESPsService *self, void **cursor, int32_t *count,
                                                        struct REDAWorker *worker);
ZUV_CORE_EXPORT int PRESPsService_getNextRemoteReader(struct PRESPsService *self, int *failReason, int flag,
                                                      void *cursor, struct PRESInstanceHandle *handle,
                                                      struct REDAWorker *worker);
ZUV_CORE_EXPORT int PRESPsService_endGetRemoteReaders(struct PRESPsService *self, void *cursor,
                                                      struct REDAWorker *worker);

/* The announced parameters of a writer (reader), lent until returned.
 * With a local reader (writer) only an endpoint matched with it is found,
 * the participant's own included; without, only those the walk lists.
 * Zero on failure with the reason (NOT_FOUND for an unknown endpoint). */
ZUV_CORE_EXPORT int PRESPsService_getRemoteWriterProperty(struct PRESPsService *self, int *failReason,
                                                          struct DISCPublicationDiscoveryData *data,
                                                          struct PRESPsReader *localReader, const struct PRESGuid *guid,
                                                          struct REDAWorker *worker);
ZUV_CORE_EXPORT void PRESPsService_returnRemoteWriterProperty(struct PRESPsService *self,
                                                              struct DISCPublicationDiscoveryData *data,
                                                              struct REDAWorker *worker);
ZUV_CORE_EXPORT int PRESPsService_getRemoteReaderProperty(struct PRESPsService *self, int *failReason,
                                                          struct DISCSubscriptionDiscoveryData *data,
                                                          struct PRESPsWriter *localWriter, const struct PRESGuid *guid,
                                                          struct REDAWorker *worker);
ZUV_CORE_EXPORT void PRESPsService_returnRemoteReaderProperty(struct PRESPsService *self,
                                                              struct DISCSubscriptionDiscoveryData *data,
                                                              struct REDAWorker *worker);

/* Whether a writer matched with the local reader is alive (a reader
 * matched with the local writer is active); NOT_FOUND in failReason when
 * the pair is not matched. */
ZUV_CORE_EXPORT int PRESPsService_remoteWriterIsAlive(struct PRESPsService *self, int *alive, int *failReason,
                                                      const struct PRESGuid *localReader,
                                                      const struct PRESGuid *remoteWriter, struct REDAWorker *worker);
ZUV_CORE_EXPORT int PRESPsService_remoteReaderIsActive(struct PRESPsService *self, int *active, int *failReason,
                                                       const struct PRESGuid *localWriter,
                                                       const struct PRESGuid *remoteReader, int flag,
                                                       struct REDAWorker *worker);

/* A line per writer or reader on the endpoint's topic (matched: those
 * matched with it; else the others, each with the first policy that kept
 * it unmatched).  endpoint is a PRESPsWriter or a PRESPsReader.  With a
 * null buffer the text's length is added to *length; with one the text is
 * appended to it within *length octets (TOO_SMALL when it does not fit). */
ZUV_CORE_EXPORT int PRESPsReaderWriter_getRemoteEntityDiscoverySnapshotAsString(char *buffer, uint32_t *length,
                                                                                void *endpoint, int matched,
                                                                                struct REDAWorker *worker);

/* ---- Writers: destinations and acknowledgments ------------------------------------------ */

/* The distinct unicast locators of the matched readers (their own, or
 * their participant's default ones): their number, and with an array at
 * most capacity of them copied into it. */
ZUV_CORE_EXPORT int32_t PRESPsWriter_getMatchedDestinations(struct PRESPsWriter *self, struct PRESLocator *locators,
                                                            int32_t capacity, struct REDAWorker *worker);
/* OK once the sample the identity names is acknowledged by every matched
 * reliable reader, TIMEOUT when the time-out passes first (null: none),
 * and OK at once after the trigger is forced. */
ZUV_CORE_EXPORT int PRESPsWriter_waitForSampleAcknowledgment(struct PRESPsWriter *self,
                                                             const struct PRESSampleIdentity *identity,
                                                             const struct ZUVNtpTime *timeout,
                                                             struct REDAWorker *worker);
/* Ends the waits under way (identity null: every wait of the writer). */
ZUV_CORE_EXPORT int PRESPsWriter_forceWaitForAcknowledgementsTrigger(struct PRESPsWriter *self,
                                                                     const struct PRESSampleIdentity *identity,
                                                                     struct REDAWorker *worker);
/* Whether every matched reader's application acknowledged the sample. */
ZUV_CORE_EXPORT int PRESWriter_isSampleAppAck(struct PRESPsWriter *self, int *answer,
                                              const struct PRESSampleIdentity *identity, struct REDAWorker *worker);
/* The samples written in the session (0: the writer's only one). */
ZUV_CORE_EXPORT int PRESWriter_getSessionSampleCount(struct PRESPsWriter *self, uint64_t *count, int32_t session,
                                                     struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
