/* The core participant and its publish-subscribe service.
 *
 * A core participant carries a participant's GUID, its property, its
 * locators and entry ports (through its facade) and the tables of the
 * entities created in it.  It reserves, next to itself, the user object of
 * the size and alignment its property gives (the library's participant
 * record lives there).  Enabled, it joins the process-wide registry of its
 * domain and domain tag, where the discovery plug-ins find the other
 * participants.  Operations that can fail take a failure-reason word,
 * preset by the caller to ZUV_RESULT_OK and set to ZUV_RESULT_BASE plus an
 * index on failure; they return non-zero on success. */
#ifndef QOLVCORE_PRES_PARTICIPANT_H
#define QOLVCORE_PRES_PARTICIPANT_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/netio.h"
#include "qolvcore/pres_participant_property.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/result.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct REDAWorkerFactory;
struct REDAExclusiveArea;
struct ZUVClock;
struct ZUVEventActiveDatabase;
struct ZUVOsapiThreadFactory;
struct PRESParticipant;
struct PRESPsService;
struct COMMENDFacade;
struct DISCPluginManager;

/* The kinds the entity tables hold (the low octet of an object id); the
 * participant's own object id is in qolvcore/base_types.h. */
#define PRES_ENTITY_KIND_TOPIC        0x0a
#define PRES_ENTITY_KIND_WRITER_GROUP 0x08
#define PRES_ENTITY_KIND_READER_GROUP 0x09

/* A (callback, data) pair handed to the core. */
struct PRESListenerPair {
    void *callback;
    void *data;
};

/* The listener of remote endpoint configuration (three members; installed
 * only when all are set). */
struct PRESRemoteEndpointConfigListener {
    void *onRemoteWriterConfig;
    void *onRemoteReaderConfig;
    void *listenerData;
};

/* Handles a sample of a built-in channel: 1 handled, 0 failed (the reason
 * word set).  Channels are named ("DDSServiceRequest", ...); each request
 * or message id has at most one handler. */
typedef int (*PRESParticipant_ChannelHandler)(void *handlerData, int *failReason, int32_t id, const void *sample,
                                              const void *info, struct REDAWorker *worker);

/* A remote participant as the walk gives it: its GUID prefix words and its
 * discovery state (0 partially, 1 fully discovered). */
struct PRESRemoteParticipantInfo {
    struct PRESGuid guid;
    int32_t state;
    int32_t domainId;
};

/* Entry ports of a participant's transports: reserved process-wide
 * (ZUVNetioConfigurator_reserveEntryPort) through the participant. */
struct PRESEntryPortDescriptor {
    const char *aliasList;
    struct PRESLocator locator;
};

/* The thread listener given at creation is two pairs, started then
 * stopped: each thread the core starts for the participant (its listener
 * thread) calls them on itself, with its thread factory, the pair's data
 * and its name. */
typedef void (*PRESThreadListenerCallback)(struct ZUVOsapiThreadFactory *factory, void *data, const char *threadName);

/* ---- Life cycle ---------------------------------------------------------------- */

/* guidPrefix: host, application and instance words (objectId ignored).
 * The property is copied.  Null (with the reason set) when memory runs out
 * or when a live participant of the process has the same GUID prefix
 * (ZUV_RESULT_PRECONDITION_NOT_MET). */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESParticipant *PRESParticipant_new(
    int *failReason, const struct PRESGuid *guidPrefix, int32_t domainId, struct ZUVNetioConfigurator *netio,
    struct REDAWorkerFactory *workerFactory, struct ZUVEventActiveDatabase *database, struct ZUVClock *internalClock,
    struct ZUVClock *externalClock, struct REDAExclusiveArea *tableArea, struct REDAExclusiveArea *recordArea,
    struct REDAExclusiveArea *remoteArea, const struct PRESListenerPair *threadListener,
    const struct PRESListenerPair *entityFinalizeListener, const struct PRESParticipantProperty *property,
    const void *listener, uint32_t mask, void *securityState, struct ZUVOsapiThreadFactory *eventThreadFactory,
    struct ZUVOsapiThreadFactory *receiveThreadFactory,
    struct ZUVOsapiThreadFactory *asynchronousPublisherThreadFactory, struct REDAWorker *worker);
/* Frees the participant and its user object.  Refused (0) while it is
 * enabled and not shut down. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_delete(struct PRESParticipant *self, int *failReason,
                                                         struct REDAWorker *worker);
/* Locators of the participant (each list may be null: empty).  argument,
 * when not null, is an int that receives whether the participant's entities
 * are enabled with it (its property's autoenable). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_enable(struct PRESParticipant *self, int *failReason, void *argument,
                                                         const struct PRESLocatorQosPolicy *defaultUnicast,
                                                         const struct PRESLocatorQosPolicy *metatrafficUnicast,
                                                         const struct PRESLocatorQosPolicy *metatrafficMulticast,
                                                         const struct PRESTransportInfoSeq *transportInfo,
                                                         struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_isEnabled(const struct PRESParticipant *self);
/* Ends the enable of the participant once its layers above the core are
 * up; refused (ZUV_RESULT_PRECONDITION_NOT_MET) before enable or after a
 * shutdown. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_postEnable(struct PRESParticipant *self, int *failReason,
                                                             struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_isPostEnabled(const struct PRESParticipant *self);
/* Enables every entity of the participant that was created while it was
 * disabled; from then on entities the participant creates are enabled with
 * it.  Refused before enable. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_enableAllEntities(struct PRESParticipant *self, int *failReason,
                                                                    void *argument, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_areAllEntitiesEnabled(const struct PRESParticipant *self);
/* Leaves the domain: the other participants forget it and it forgets
 * them. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_preShutdown(struct PRESParticipant *self, int *failReason,
                                                              struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_preShutdownWakeup(struct PRESParticipant *self, int *failReason,
                                                                    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_shutdown(struct PRESParticipant *self, int *failReason,
                                                           struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_isShutdown(const struct PRESParticipant *self);
/* Periodic clean-up, run by the participant's active database. */
ZUV_CORE_EXPORT void PRESParticipant_cleanup(struct PRESParticipant *self, const struct ZUVNtpTime *now,
                                             struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t PRESParticipant_getCleanupCount(const struct PRESParticipant *self);

/* ---- Identity and property ----------------------------------------------------------- */
ZUV_CORE_EXPORT void PRESParticipant_getGuid(const struct PRESParticipant *self, struct PRESGuid *guid);
ZUV_CORE_EXPORT uint32_t PRESParticipant_getHostId(const struct PRESParticipant *self);
ZUV_CORE_EXPORT uint32_t PRESParticipant_getAppId(const struct PRESParticipant *self);
ZUV_CORE_EXPORT uint32_t PRESParticipant_getInstanceId(const struct PRESParticipant *self);
ZUV_CORE_EXPORT int32_t PRESParticipant_getDomainId(const struct PRESParticipant *self);
ZUV_CORE_EXPORT void PRESParticipant_getInstanceHandle(const struct PRESParticipant *self,
                                                       struct PRESInstanceHandle *handle);
ZUV_CORE_EXPORT uint32_t PRESParticipant_getStatusChanges(const struct PRESParticipant *self);
/* The storage reserved for the library's record (null when the size is 0). */
ZUV_CORE_EXPORT void *PRESParticipant_getUserObject(const struct PRESParticipant *self);
/* The participant a user object belongs to, or null. */
ZUV_CORE_EXPORT struct PRESParticipant *PRESParticipant_fromUserObject(const void *userObject);
/* Copies the property out: the plain members, and the variable-length ones
 * into the storage the caller's record provides (userData, property,
 * entityName, partition) as far as it reaches. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_getProperty(const struct PRESParticipant *self, int *failReason,
                                                              struct PRESParticipantProperty *property,
                                                              struct REDAWorker *worker);
/* Replaces the mutable members (user data, property, partition, entity
 * name, locators); the identity and sizes stay. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_setProperty(struct PRESParticipant *self, int *failReason,
                                                              const struct PRESParticipantProperty *property,
                                                              struct REDAWorker *worker);
ZUV_CORE_EXPORT struct COMMENDFacade *PRESParticipant_getFacade(struct PRESParticipant *self);
ZUV_CORE_EXPORT struct ZUVNetioConfigurator *PRESParticipant_getNetioConfigurator(struct PRESParticipant *self);
ZUV_CORE_EXPORT struct ZUVEventActiveDatabase *PRESParticipant_getActiveDatabase(struct PRESParticipant *self);
/* listener: a struct PRESParticipantListener (pres_listener.h), kept by
 * reference, or null. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_setListener(struct PRESParticipant *self, int *failReason,
                                                              const void *listener, uint32_t mask,
                                                              struct REDAWorker *worker);
/* The locators enable was given (or those set since through the property). */
ZUV_CORE_EXPORT void PRESParticipant_getLocators(const struct PRESParticipant *self,
                                                 struct PRESLocatorQosPolicy *defaultUnicast,
                                                 struct PRESLocatorQosPolicy *metatrafficUnicast,
                                                 struct PRESLocatorQosPolicy *metatrafficMulticast);

/* ---- Entity tables --------------------------------------------------------------------- */
/* The tables keep entities by object id; the topic, group, writer and
 * reader code adds and removes its own.  hasTopic answers for the topic
 * kind. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_addEntity(struct PRESParticipant *self, uint32_t objectId,
                                                            void *entity);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_removeEntity(struct PRESParticipant *self, uint32_t objectId);
ZUV_CORE_EXPORT void *PRESParticipant_lookupEntity(struct PRESParticipant *self, uint32_t objectId);
ZUV_CORE_EXPORT int32_t PRESParticipant_getEntityCount(struct PRESParticipant *self, uint8_t kind);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_hasTopic(struct PRESParticipant *self, struct REDAWorker *worker);
/* The entities of the kind that are the application's: built-in and
 * vendor-specific ones (the two high bits of the kind) do not count. */
ZUV_CORE_EXPORT int32_t PRESParticipant_getUserEntityCount(struct PRESParticipant *self, uint8_t kind);
/* A new object id of the kind (the key part counts up per participant). */
ZUV_CORE_EXPORT uint32_t PRESParticipant_nextObjectId(struct PRESParticipant *self, uint8_t kind);

/* ---- Discovery side ---------------------------------------------------------------------- */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_setRemoteEndpointConfigListener(
    struct PRESParticipant *self, int *failReason, const struct PRESRemoteEndpointConfigListener *listener,
    struct REDAWorker *worker);
ZUV_CORE_EXPORT void PRESParticipant_setHasRtpsInitialPeer(struct PRESParticipant *self, int hasRtpsPeer);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_hasRtpsInitialPeer(const struct PRESParticipant *self);
/* Locators the participant stops ignoring / remote participants reached
 * through a locator that it forgets. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_unignoreLocator(struct PRESParticipant *self, int *failReason,
                                                                  const struct PRESLocator *locator,
                                                                  struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_removeRemoteParticipantFromLocator(struct PRESParticipant *self,
                                                                                     int *failReason,
                                                                                     const struct PRESLocator *locator,
                                                                                     struct REDAWorker *worker);
/* Ignoring another participant of the domain (by its GUID prefix), one of
 * its writers or readers (by GUID), or one of its enabled topics (by
 * instance handle: its endpoints of the topic's name).  Local endpoints
 * then neither match nor stay matched with what is ignored, in both
 * directions.  Refused (PRECONDITION_NOT_MET) for the participant's own
 * entities; an unknown topic gives NOT_FOUND. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_ignoreRemoteParticipant(struct PRESParticipant *self, int *failReason,
                                                                          const struct PRESGuid *guid,
                                                                          struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_ignoreRemoteEndpoint(struct PRESParticipant *self, int *failReason,
                                                                       const struct PRESGuid *guid,
                                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_ignoreTopicByHandle(struct PRESParticipant *self, int *failReason,
                                                                      const struct PRESInstanceHandle *handle,
                                                                      struct REDAWorker *worker);
/* Asserts the liveliness of the participant's manually asserted writers
 * at the participant's external clock's time (NOT_ENABLED before
 * enable); the time and count of the assertions so far. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_assertLiveliness(struct PRESParticipant *self, int *failReason,
                                                                   struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_getLivelinessAssertion(struct PRESParticipant *self,
                                                                         struct ZUVNtpTime *last, int64_t *count);
/* The walk over the remote participants: begin takes a snapshot, next
 * gives one entry at a time (0 at the end), end releases it. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_beginGetRemoteParticipants(struct PRESParticipant *self,
                                                                             void **cursor, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_getNextRemoteParticipant(struct PRESParticipant *self, void *cursor,
                                                                           struct PRESRemoteParticipantInfo *info);
ZUV_CORE_EXPORT void PRESParticipant_endGetRemoteParticipants(struct PRESParticipant *self, void *cursor);
ZUV_CORE_EXPORT int32_t PRESParticipant_getRemoteParticipantCount(struct PRESParticipant *self);
/* The participant's role name (null: none). */
ZUV_CORE_EXPORT const char *PRESParticipant_getRoleName(const struct PRESParticipant *self);
/* A line per remote participant known: its GUID and, when it announced
 * one, its name.  With a null buffer the text's length is added to
 * *length; with one the text is appended to it within *length octets
 * (TOO_SMALL when it does not fit). */
ZUV_CORE_EXPORT int PRESParticipant_getStringRegisteredParticipantDiscoverySnapshot(struct PRESParticipant *self,
                                                                                    char *buffer, uint32_t *length,
                                                                                    struct REDAWorker *worker);
/* Prints tables of the participant through the log: selector bit 0x1 its
 * own entities (topics, groups, writers, readers), bit 0x2 the remote
 * participants.  Zero for a selector with neither bit, or a failed print. */
#define PRES_PARTICIPANT_TABLE_LOCAL_ENTITIES      0x1u
#define PRES_PARTICIPANT_TABLE_REMOTE_PARTICIPANTS 0x2u
ZUV_CORE_EXPORT int PRESParticipant_printTable(struct PRESParticipant *self, uint32_t selector,
                                               struct REDAWorker *worker);
/* Whether the service's participant has a reader, the one of the object
 * id the selector gives, whose cache knows the instance with a writer
 * that registered it. */
ZUV_CORE_EXPORT int PRESPsService_isInstanceRegisteredToReader(struct PRESPsService *self,
                                                               const struct PRESInstanceHandle *instance,
                                                               uint32_t selector, struct REDAWorker *worker);
/* Recomputes the unicast locators of the endpoints of the remote
 * participant the walk is at (those that announced none take the
 * participant's current default unicast locators). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_updateRemoteEndpointUnicastLocatorsWithCursor(
    struct PRESParticipant *self, int *failReason, void *cursor, struct REDAWorker *worker);
/* The type objects the participant's registered types carry. */
ZUV_CORE_EXPORT int32_t PRESParticipant_getTypeObjectCount(struct PRESParticipant *self, struct REDAWorker *worker);

/* Built-in channels. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_setChannelHandler(struct PRESParticipant *self, const char *channel,
                                                                    int32_t id, PRESParticipant_ChannelHandler handler,
                                                                    void *handlerData);
/* Hands the sample to the channel's handler of the id; without one, the
 * reason is ZUV_RESULT_NOT_FOUND. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_dispatchBuiltinChannelSample(struct PRESParticipant *self,
                                                                               int *failReason, const char *channel,
                                                                               int32_t id, const void *sample,
                                                                               const void *info,
                                                                               struct REDAWorker *worker);
ZUV_CORE_EXPORT uint32_t PRESParticipant_getBuiltinEndpointMask(const struct PRESParticipant *self);
ZUV_CORE_EXPORT void PRESParticipant_setBuiltinEndpointMask(struct PRESParticipant *self, uint32_t mask);
/* The vendor built-in endpoint bits: one per endpoint of the monitoring
 * topics that a participant may hold once.  Sets (set != 0) or clears the
 * bit of an object id; 0 when the bit already was in that state, 1
 * otherwise (also for an object id that has no bit).  Destroying a local
 * endpoint clears its bit. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_setBitInVendorBuiltinEndpointMaskFromObjectId(
    struct PRESParticipant *self, uint32_t object_id, int set);
ZUV_CORE_EXPORT uint32_t PRESParticipant_getVendorBuiltinEndpointMask(const struct PRESParticipant *self);
/* The security state the participant was created with: for a secure
 * participant its own copy of the local security block of its
 * presentation property (the security layer's local state, whose
 * protection mask says which built-in channels run protected: 0x1
 * service requests, 0x8 instance-state consistency); null without
 * security. */
ZUV_CORE_EXPORT void *PRESParticipant_getSecurity(const struct PRESParticipant *self);

/* ---- Facade (entry ports) ----------------------------------------------------------------- */
ZUV_NODISCARD ZUV_CORE_EXPORT int COMMENDFacade_reserveEntryPort(struct COMMENDFacade *self,
                                                                 struct ZUVNetioEntryPort *handle,
                                                                 const struct PRESEntryPortDescriptor *port,
                                                                 struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int COMMENDFacade_releaseEntryPort(struct COMMENDFacade *self,
                                                                 struct ZUVNetioEntryPort *handle,
                                                                 struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int COMMENDFacade_checkActiveEntryPorts(struct COMMENDFacade *self, int *active,
                                                                      void *argument, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int COMMENDFacade_isNetworkCaptureEnabled(struct COMMENDFacade *self);

/* ---- Publish-subscribe service ------------------------------------------------------------ */

/* The monitoring hooks of matching and locator events (each may be null). */
struct PRESPsServiceStatusListener {
    void *listenerData;
    void (*onNewWriterLocatorPair)(void *listenerData, const void *writer, const struct PRESLocator *locator);
    void (*onDeletedWriterLocatorPair)(void *listenerData, const void *writer, const struct PRESLocator *locator);
    void (*onNewMatchingPair)(void *listenerData, const void *local, const void *remote);
    void (*onDeletedMatchingPair)(void *listenerData, const void *local, const void *remote);
};

/* Pairs of one of the participant's readers with a writer (of any
 * participant) when both are reliable, keyed and recover instance states.
 * Matched (again, after a partition change for instance): the request the
 * reader's participant sends the writer's, named by the reader's GUID.
 * Called once no core lock is held, on the thread that changed the match;
 * listener null removes it. */
struct PRESInstanceStateRequest;
struct PRESPsServiceInstanceStateListener {
    void *listenerData;
    void (*onRecoveringPairMatched)(void *listenerData, const struct PRESInstanceStateRequest *request);
    void (*onRecoveringPairUnmatched)(void *listenerData, const struct PRESGuid *reader, const struct PRESGuid *writer);
};

/* What the service is created with besides its participant. */
struct PRESPsServiceConfiguration {
    struct REDADatabase *database;
    struct PRESListenerPair entityEnableListener;
    const struct PRESListenerPair *entityFinalizeListener; /* six pairs */
    void *sampleInfoListener;
    struct ZUVNetioConfigurator *netio;
    const void *listener; /* a struct PRESPsServiceListener (pres_listener.h) or null */
    uint32_t mask;
    void *builtinForwarder;
    struct REDAExclusiveArea *tableArea;
    struct REDAExclusiveArea *remoteArea;
    struct REDAExclusiveArea *blockingArea;
    struct ZUVClock *clock;
    struct REDAWorkerFactory *workerFactory;
};

/* One service per participant (a second is refused). */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESPsService *PRESPsService_new(
    int *failReason, struct PRESParticipant *participant, const struct PRESServiceProperty *property,
    const struct PRESPsServiceConfiguration *configuration, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_enable(struct PRESPsService *self, int *failReason,
                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_isEnabled(const struct PRESPsService *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_shutdown(struct PRESPsService *self, int *failReason,
                                                         struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_delete(struct PRESPsService *self, int *failReason,
                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_getProperty(const struct PRESPsService *self,
                                                            struct PRESServiceProperty *property);
/* listener: a struct PRESPsServiceListener (pres_listener.h), kept by
 * reference, or null. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_setListener(struct PRESPsService *self, int *failReason,
                                                            const void *listener, uint32_t mask,
                                                            struct REDAWorker *worker);
/* listener null removes it; kept by reference. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_setStatusListener(struct PRESPsService *self,
                                                                  const struct PRESPsServiceStatusListener *listener,
                                                                  struct REDAWorker *worker);
/* Kept by reference; a call in progress ends before the listener is
 * replaced.  Shutting the service down removes it. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_setInstanceStateListener(
    struct PRESPsService *self, const struct PRESPsServiceInstanceStateListener *listener);
ZUV_CORE_EXPORT const struct PRESPsServiceStatusListener *PRESPsService_getStatusListener(
    const struct PRESPsService *self);
/* Groups are counted by kind (PRES_ENTITY_KIND_WRITER_GROUP,
 * PRES_ENTITY_KIND_READER_GROUP); user groups exclude the implicit and
 * built-in ones. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_addGroup(struct PRESPsService *self, uint8_t kind, int userGroup);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_removeGroup(struct PRESPsService *self, uint8_t kind, int userGroup);
ZUV_CORE_EXPORT int32_t PRESPsService_getUserGroupCount(const struct PRESPsService *self, uint8_t kind);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_hasGroups(const struct PRESPsService *self);
/* The busy-wait calibration the service's throttled writers use (0: not
 * calibrated, no throttling). */
ZUV_CORE_EXPORT void PRESPsService_setSpinPerMicrosecond(struct PRESPsService *self, uint64_t spinPerUsec);
ZUV_CORE_EXPORT uint64_t PRESPsService_getSpinPerMicrosecond(const struct PRESPsService *self);
/* Whether a property value reads as true: "1", "true" or "yes" (case
 * ignored). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESProperty_isPropertyValueTrue(const char *value);
ZUV_CORE_EXPORT struct PRESPsService *PRESParticipant_getService(struct PRESParticipant *self);
/* Walks over the service's local writers or readers (the application's
 * and the built-in ones), in creation order over a snapshot taken by the
 * get call: next gives a struct PRESPsWriter * or struct PRESPsReader *
 * at a time (null at the end); return releases the snapshot.  Null when
 * memory runs out. */
struct PRESLocalEndpointIterator;
ZUV_CORE_EXPORT struct PRESLocalEndpointIterator *PRESPsService_getLocalWriterIterator(struct PRESPsService *self,
                                                                                       struct REDAWorker *worker);
ZUV_CORE_EXPORT struct PRESLocalEndpointIterator *PRESPsService_getLocalReaderIterator(struct PRESPsService *self,
                                                                                       struct REDAWorker *worker);
ZUV_CORE_EXPORT void *PRESLocalEndpointIterator_next(struct PRESLocalEndpointIterator *self);
ZUV_CORE_EXPORT void PRESPsService_returnLocalEndpointIterator(struct PRESPsService *self,
                                                               struct PRESLocalEndpointIterator *iterator);
/* How many times a local writer's or reader's property changed in a way
 * the domain was told of (its locators or user data, or a set-property
 * asked to announce). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESPsService_getLocalEndpointPropertyChangeEpoch(
    struct PRESPsService *self, int *failReason, const void *endpoint, uint64_t *epoch, struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
