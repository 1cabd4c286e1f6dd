/* In-process discovery: the plug-in manager of a participant and the
 * simple participant (SPDP, SPDP2) and endpoint (SEDP) discovery plug-ins.
 *
 * The participants of a process that are enabled join a registry by
 * domain id and domain tag.  Two participants of one domain and tag whose
 * participant discovery runs see each other as remote participants: fully
 * discovered (state 1) when both run endpoint discovery, partially (state
 * 0) otherwise.  Peer destinations are kept and counted; no message is
 * sent.  Operations return non-zero on success. */
#ifndef QOLVCORE_DISC_H
#define QOLVCORE_DISC_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/base_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct REDADatabase;
struct REDAExclusiveArea;
struct PRESParticipant;
struct PRESPsReader;
struct PRESDataReaderCacheStatus;
struct PRESDataReaderProtocolStatus;
struct DISCPluginManager;
struct DISCPluginHandle;
struct DISCSimpleParticipantDiscoveryBasePlugin;
struct DISCSimpleParticipantDiscoveryPlugin;
struct DISCSimpleParticipantDiscoveryPlugin2;
struct DISCSimpleEndpointDiscoveryPlugin;

/* Object ids of the built-in discovery readers. */
#define DISC_OBJECT_ID_PARTICIPANT_READER        0x000100c7u
#define DISC_OBJECT_ID_PARTICIPANT_READER_RTPS   0x000001c1u
#define DISC_OBJECT_ID_PARTICIPANT_READER_SECURE 0x00010087u
#define DISC_OBJECT_ID_PUBLICATION_READER        0x000003c7u
#define DISC_OBJECT_ID_SUBSCRIPTION_READER       0x000004c7u
#define DISC_OBJECT_ID_PARTICIPANT_CONFIG_READER 0x00010187u

/* ---- Plug-in manager ---------------------------------------------------------- */

/* One manager per participant (a second is refused).  The property is
 * copied. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct DISCPluginManager *DISCPluginManager_new(
    struct PRESParticipant *participant, struct REDADatabase *database, struct REDAExclusiveArea *tableArea,
    struct REDAExclusiveArea *recordArea, const struct DISCPluginManagerProperty *property, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCPluginManager_shutdown(struct DISCPluginManager *self, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCPluginManager_isShutdown(const struct DISCPluginManager *self);
/* Frees the manager and the registrations it holds (the registered
 * plug-ins belong to whoever registered them). */
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCPluginManager_delete(struct DISCPluginManager *self, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCPluginManager_getProperty(const struct DISCPluginManager *self,
                                                                struct DISCPluginManagerProperty *property);
ZUV_CORE_EXPORT struct PRESParticipant *DISCPluginManager_getParticipant(const struct DISCPluginManager *self);

/* A built-in topic's reader and the function that turns discovery data
 * into its samples.  kind identifies the topic.  The transform fills
 * sample from record (a discovery record of disc_builtin.h), lending its
 * variable parts from the pools of poolRecord (the reader's endpoint
 * data); non-zero on success.  One type serves every kind. */
typedef unsigned char (*DISCBuiltinTopicTransform)(void *sample, const void *record, void *poolRecord,
                                                   struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCPluginManager_registerBuiltinTopic(struct DISCPluginManager *self, int32_t kind,
                                                                         DISCBuiltinTopicTransform transform,
                                                                         void *reader, struct REDAWorker *worker);
ZUV_CORE_EXPORT void *DISCPluginManager_getBuiltinTopicReader(const struct DISCPluginManager *self, int32_t kind);

/* Discovery plug-ins of the application: the manager keeps a copy of the
 * plug-in pointer (*pluginData) as the listener's data, and the listener
 * table by address (it must outlive the participant). */
ZUV_CORE_EXPORT struct DISCPluginHandle *DISCPluginManager_registerParticipantDiscoveryPlugin(
    struct DISCPluginManager *self, const void *listener, void *const *pluginData, struct REDAWorker *worker);
ZUV_CORE_EXPORT struct DISCPluginHandle *DISCPluginManager_registerEndpointDiscoveryPlugin(
    struct DISCPluginManager *self, const void *listener, void *const *pluginData, struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t DISCPluginManager_getNumberOfEndpointPlugins(const struct DISCPluginManager *self);
ZUV_CORE_EXPORT int32_t DISCPluginManager_getNumberOfParticipantPlugins(const struct DISCPluginManager *self);
ZUV_CORE_EXPORT void DISCParticipantDiscoveryPlugin_setUserData(struct DISCPluginHandle *self, void *data);
ZUV_CORE_EXPORT void DISCEndpointDiscoveryPlugin_setUserData(struct DISCPluginHandle *self, void *data);
ZUV_CORE_EXPORT void *DISCPluginHandle_getUserData(const struct DISCPluginHandle *self);
ZUV_CORE_EXPORT void *DISCPluginHandle_getPluginData(const struct DISCPluginHandle *self);

/* ---- Participant discovery ------------------------------------------------------ */

/* base: the announcement channel to share (SPDP2 beside SPDP), or null for
 * a new one.  The property is copied. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct DISCSimpleParticipantDiscoveryPlugin *DISCSimpleParticipantDiscoveryPlugin_new(
    struct DISCSimpleParticipantDiscoveryBasePlugin *base, struct PRESParticipant *participant,
    struct DISCPluginManager *manager, struct REDAExclusiveArea *tableArea, struct REDAExclusiveArea *recordArea,
    const struct DISCSimpleParticipantDiscoveryPluginProperty *property, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryPlugin_delete(
    struct DISCSimpleParticipantDiscoveryPlugin *self, struct REDAWorker *worker);
ZUV_CORE_EXPORT struct DISCSimpleParticipantDiscoveryBasePlugin *DISCSimpleParticipantDiscoveryPlugin_getBasePlugin(
    struct DISCSimpleParticipantDiscoveryPlugin *self);
/* Releases the process-wide state of participant discovery (none is kept:
 * always succeeds). */
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryPlugin_finalizePlugins(void);

ZUV_NODISCARD ZUV_CORE_EXPORT struct DISCSimpleParticipantDiscoveryPlugin2 *DISCSimpleParticipantDiscoveryPlugin2_new(
    struct DISCSimpleParticipantDiscoveryBasePlugin *base, struct PRESParticipant *participant,
    struct DISCPluginManager *manager, struct REDAExclusiveArea *tableArea, struct REDAExclusiveArea *recordArea,
    const struct DISCSimpleParticipantDiscoveryPlugin2Property *property, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryPlugin2_delete(
    struct DISCSimpleParticipantDiscoveryPlugin2 *self, struct REDAWorker *worker);
ZUV_CORE_EXPORT struct DISCSimpleParticipantDiscoveryBasePlugin *DISCSimpleParticipantDiscoveryPlugin2_getBasePlugin(
    struct DISCSimpleParticipantDiscoveryPlugin2 *self);
/* Peers announced to with RTPS locators (each with its own port). */
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryPlugin2_assertRTPSPeer(
    struct DISCSimpleParticipantDiscoveryPlugin2 *self, const struct PRESLocator *locators, int32_t count,
    struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t
DISCSimpleParticipantDiscoveryPlugin2_getRTPSPeerCount(const struct DISCSimpleParticipantDiscoveryPlugin2 *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryPlugin2_setConfigReaderListener(
    struct DISCSimpleParticipantDiscoveryPlugin2 *self, const void *listener, struct REDAWorker *worker);
ZUV_CORE_EXPORT const void *DISCSimpleParticipantDiscoveryPlugin2_getConfigReaderListener(
    const struct DISCSimpleParticipantDiscoveryPlugin2 *self);
ZUV_CORE_EXPORT struct PRESPsReader *DISCSimpleParticipantDiscoveryPlugin2_getConfigReader(
    struct DISCSimpleParticipantDiscoveryPlugin2 *self);

/* The announcement channel.  Destinations are kept once each (a locator
 * asserted again is not added twice). */
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryBasePlugin_shutdown(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryBasePlugin_assertInitialDestinations(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, const struct PRESLocator *locators, int32_t count,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryBasePlugin_removeDestinations(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, const struct PRESLocator *locators, int32_t count,
    struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t DISCSimpleParticipantDiscoveryBasePlugin_getParticipantAnnouncementChannelDestinationsCount(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, void *argument, struct REDAWorker *worker);
/* Copies up to max destinations; the number copied. */
ZUV_CORE_EXPORT int32_t DISCSimpleParticipantDiscoveryBasePlugin_getDestinations(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, struct PRESLocator *locators, int32_t max);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryBasePlugin_setDnsTrackerPeriod(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, const struct ZUVNtpTime *period, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryBasePlugin_getDnsTrackerPeriod(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, struct ZUVNtpTime *period, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryBasePlugin_setAnnouncementReaderListener(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, const void *listener, struct REDAWorker *worker);
ZUV_CORE_EXPORT const void *DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReaderListener(
    const struct DISCSimpleParticipantDiscoveryBasePlugin *self);
/* The transports announcements go through (aliases joined by ','; empty:
 * all). */
ZUV_CORE_EXPORT const char *DISCSimpleParticipantDiscoveryBasePlugin_getEnabledTransports(
    const struct DISCSimpleParticipantDiscoveryBasePlugin *self);
/* The announcement reader: none until the built-in readers exist. */
ZUV_CORE_EXPORT struct PRESPsReader *DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReader(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self);
/* What the built-in readers would show, from what the discovery knows
 * (while the readers themselves do not exist): each discovered entity is
 * an alive instance holding one sample, and each entity that appears, each
 * announced change of it and each entity that goes is one sample received.
 * clearChange clears the received count's change after reading. */
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleParticipantDiscoveryBasePlugin_getAnnouncementReaderProtocolStatus(
    struct DISCSimpleParticipantDiscoveryBasePlugin *self, struct PRESDataReaderProtocolStatus *status, int clearChange,
    struct REDAWorker *worker);

/* ---- Endpoint discovery ------------------------------------------------------------- */
ZUV_NODISCARD ZUV_CORE_EXPORT struct DISCSimpleEndpointDiscoveryPlugin *DISCSimpleEndpointDiscoveryPlugin_new(
    struct PRESParticipant *participant, struct REDAExclusiveArea *tableArea, struct REDAExclusiveArea *recordArea,
    const struct DISCSimpleEndpointDiscoveryPluginProperty *property, struct DISCPluginManager *manager,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleEndpointDiscoveryPlugin_enable(
    struct DISCSimpleEndpointDiscoveryPlugin *self, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleEndpointDiscoveryPlugin_isEnabled(
    const struct DISCSimpleEndpointDiscoveryPlugin *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleEndpointDiscoveryPlugin_shutdown(
    struct DISCSimpleEndpointDiscoveryPlugin *self, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleEndpointDiscoveryPlugin_delete(
    struct DISCSimpleEndpointDiscoveryPlugin *self, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleEndpointDiscoveryPlugin_finalizePlugins(void);
/* The publication and subscription readers: none until the built-in
 * readers exist. */
ZUV_CORE_EXPORT struct PRESPsReader *DISCSimpleEndpointDiscoveryPlugin_getPublicationReader(
    struct DISCSimpleEndpointDiscoveryPlugin *self);
ZUV_CORE_EXPORT struct PRESPsReader *DISCSimpleEndpointDiscoveryPlugin_getSubscriptionReader(
    struct DISCSimpleEndpointDiscoveryPlugin *self);
/* The publication (publication non-zero) or subscription reader's
 * statuses, as the announcement reader's above: the writers or readers of
 * the remote participants discovered fully. */
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleEndpointDiscoveryPlugin_getBuiltinReaderCacheStatus(
    struct DISCSimpleEndpointDiscoveryPlugin *self, int publication, struct PRESDataReaderCacheStatus *status,
    struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int DISCSimpleEndpointDiscoveryPlugin_getBuiltinReaderProtocolStatus(
    struct DISCSimpleEndpointDiscoveryPlugin *self, int publication, struct PRESDataReaderProtocolStatus *status,
    int clearChange, struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
