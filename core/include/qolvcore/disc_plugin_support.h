/* Discovery plug-ins of the application, as the plug-in manager meets
 * them: the listener tables through which the manager tells each
 * registered plug-in of local and remote discovery events, the cookies
 * under which a plug-in asserts remote entities, and the operations by
 * which it asserts, removes and unregisters remote participants, writers
 * and readers.
 *
 * Every callback receives first the listener data the plug-in was
 * registered with (the address of the manager's copy of the plug-in
 * pointer) and second the plug-in's handle.  Records passed to a callback
 * live for the call only.  Callbacks run on the thread that made the
 * event, holding no lock of discovery, so they may call the operations
 * below.
 *
 * Asserted entities join what built-in discovery found: an asserted
 * participant is fully discovered (its endpoints may be asserted), an
 * asserted writer or reader is matched with the participant's own
 * endpoints by the usual rules, and both show in the built-in readers and
 * discovered-entity queries until removed.  Operations return non-zero on
 * success; failReason (may be null) then gets a ZUV_RESULT_ code. */
#ifndef QOLVCORE_DISC_PLUGIN_SUPPORT_H
#define QOLVCORE_DISC_PLUGIN_SUPPORT_H

#include <stdint.h>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct DISCPluginHandle;
struct DISCParticipantDiscoveryData;
struct DISCPublicationDiscoveryData;
struct DISCSubscriptionDiscoveryData;

/* A plug-in's own tag for what it asserts: 32 octets only it reads. */
#define DISC_COOKIE_SIZE 32
struct DISCCookie {
    uint8_t value[DISC_COOKIE_SIZE];
};

/* The manager's name for an asserted cookie (0: none). */
struct DISCCookieHandle {
    uint64_t value;
};

/* Who told the plug-in of an entity, and when. */
struct DISCDiscoveryInformation {
    struct PRESGuid discoveredBy;
    struct ZUVNtpTime timestamp;
};

/* What a plug-in tells of itself when the participant describes an
 * entity the plug-in asserted (in its discovery snapshots): a text,
 * zeroed before the plug-in is asked and cut to end with a NUL after. */
#define DISC_PLUGIN_INFORMATION_SIZE 128
struct DISCPluginInformation {
    char description[DISC_PLUGIN_INFORMATION_SIZE];
};

/* Compares two cookie values: 0 when they are the same. */
typedef int (*DISCPluginListener_CompareCookies)(void *listenerData, const struct DISCCookie *a,
                                                 const struct DISCCookie *b);
typedef void (*DISCPluginListener_GetPluginInformation)(void *listenerData, struct DISCPluginInformation *information);
typedef void (*DISCPluginListener_OnParticipant)(void *listenerData, struct DISCPluginHandle *handle,
                                                 const struct DISCParticipantDiscoveryData *participant,
                                                 struct REDAWorker *worker);
typedef int (*DISCPluginListener_OnParticipantChecked)(void *listenerData, struct DISCPluginHandle *handle,
                                                       const struct DISCParticipantDiscoveryData *participant,
                                                       struct REDAWorker *worker);
typedef void (*DISCPluginListener_OnGuid)(void *listenerData, struct DISCPluginHandle *handle,
                                          const struct PRESGuid *guid, struct REDAWorker *worker);
/* A remote participant goes: unregistered (flag1: its lease ran out,
 * flag2: it said it leaves) or deleted (flag: it is ignored). */
typedef void (*DISCPluginListener_OnRemoteUnregistered)(void *listenerData, struct DISCPluginHandle *handle,
                                                        const struct PRESGuid *guid, int flag1, int flag2,
                                                        struct REDAWorker *worker);
typedef void (*DISCPluginListener_OnRemoteDeleted)(void *listenerData, struct DISCPluginHandle *handle,
                                                   const struct PRESGuid *guid, int flag, struct REDAWorker *worker);
typedef void (*DISCPluginListener_OnWriter)(void *listenerData, struct DISCPluginHandle *handle,
                                            const struct DISCPublicationDiscoveryData *writer,
                                            struct REDAWorker *worker);
typedef void (*DISCPluginListener_OnReader)(void *listenerData, struct DISCPluginHandle *handle,
                                            const struct DISCSubscriptionDiscoveryData *reader,
                                            struct REDAWorker *worker);

/* What a participant-discovery plug-in hears.  Null slots are skipped;
 * the unnamed ones are kept for events this manager does not report. */
struct DISCParticipantDiscoveryPluginListener {
    DISCPluginListener_CompareCookies compareCookies;
    DISCPluginListener_GetPluginInformation getPluginInformation;
    DISCPluginListener_OnParticipant onAfterLocalParticipantEnabled;
    DISCPluginListener_OnParticipant onAfterRemoteParticipantEnabled;
    void *reserved5;
    DISCPluginListener_OnParticipant onAfterLocalParticipantChanged;
    void *reserved7;
    DISCPluginListener_OnGuid onBeforeRemoteParticipantIgnored;
    void *reserved9;
    DISCPluginListener_OnGuid onBeforeLocalParticipantDeleted;
    void *reserved11;
    void *reserved12;
};

/* What an endpoint-discovery plug-in hears. */
struct DISCEndpointDiscoveryPluginListener {
    DISCPluginListener_CompareCookies compareCookies;
    DISCPluginListener_GetPluginInformation getPluginInformation;
    DISCPluginListener_OnParticipant onAfterLocalParticipantEnabled;
    DISCPluginListener_OnGuid onBeforeLocalParticipantDeleted;
    DISCPluginListener_OnParticipantChecked onAfterRemoteParticipantEnabled;
    DISCPluginListener_OnRemoteUnregistered onBeforeRemoteParticipantUnregistered;
    DISCPluginListener_OnRemoteDeleted onBeforeRemoteParticipantDeleted;
    DISCPluginListener_OnWriter onAfterLocalWriterEnabled;
    DISCPluginListener_OnWriter onAfterLocalWriterChanged;
    DISCPluginListener_OnGuid onAfterLocalWriterDeleted;
    DISCPluginListener_OnReader onAfterLocalReaderEnabled;
    DISCPluginListener_OnReader onAfterLocalReaderChanged;
    DISCPluginListener_OnGuid onAfterLocalReaderDeleted;
};

/* ---- Cookies (both kinds of plug-in) ------------------------------------------------
 * A value asserted again gets the handle it got the first time (values
 * compare through the listener's compareCookies, else octet by octet).
 * Removing a cookie forgets it; what was asserted under it stays. */
ZUV_CORE_EXPORT int DISCParticipantDiscoveryPlugin_assertCookie(struct DISCPluginHandle *self, int *failReason,
                                                                struct DISCCookieHandle *cookieHandle,
                                                                const struct DISCCookie *value,
                                                                struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCParticipantDiscoveryPlugin_removeCookie(struct DISCPluginHandle *self, int *failReason,
                                                                const struct DISCCookieHandle *cookieHandle,
                                                                struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCParticipantDiscoveryPlugin_removeCookieByValue(struct DISCPluginHandle *self, int *failReason,
                                                                       const struct DISCCookie *value,
                                                                       struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_assertCookie(struct DISCPluginHandle *self, int *failReason,
                                                             struct DISCCookieHandle *cookieHandle,
                                                             const struct DISCCookie *value, struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_removeCookie(struct DISCPluginHandle *self, int *failReason,
                                                             const struct DISCCookieHandle *cookieHandle,
                                                             struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_removeCookieByValue(struct DISCPluginHandle *self, int *failReason,
                                                                    const struct DISCCookie *value,
                                                                    struct REDAWorker *worker);

/* ---- Remote participants --------------------------------------------------------------
 * information and cookieHandle may be null; reserved1 and reserved2 are
 * not read.  The information of the latest assertion is kept with the
 * entity (for participants, writers and readers alike) and shows, with
 * what the plug-in tells of itself, in the discovery snapshots that list
 * the entity.  A participant asserted again is described anew.  Removing
 * and unregistering both make the participant leave with its endpoints;
 * failReason ZUV_RESULT_NOT_FOUND when it is not known. */
ZUV_CORE_EXPORT int DISCParticipantDiscoveryPlugin_assertRemoteParticipantFull(
    struct DISCPluginHandle *self, void *reserved1, int *failReason, const struct DISCParticipantDiscoveryData *data,
    const struct DISCDiscoveryInformation *information, const struct DISCCookieHandle *cookieHandle, void *reserved2,
    struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCParticipantDiscoveryPlugin_removeRemoteParticipant(
    struct DISCPluginHandle *self, int *failReason, const struct PRESGuid *guid,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCParticipantDiscoveryPlugin_unregisterRemoteParticipant(
    struct DISCPluginHandle *self, int *failReason, const struct PRESGuid *guid,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);
/* Every participant the plug-in asserted under the cookie. */
ZUV_CORE_EXPORT int DISCParticipantDiscoveryPlugin_removeRemoteParticipantsByCookie(
    struct DISCPluginHandle *self, int *failReason, const struct DISCCookieHandle *cookieHandle,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCParticipantDiscoveryPlugin_unregisterRemoteParticipantsByCookie(
    struct DISCPluginHandle *self, int *failReason, const struct DISCCookieHandle *cookieHandle,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);

/* ---- Remote writers and readers -------------------------------------------------------
 * The endpoint's participant must be known (found or asserted):
 * ZUV_RESULT_PRECONDITION_NOT_MET otherwise. */
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_assertRemoteWriter(struct DISCPluginHandle *self, int *failReason,
                                                                   const struct DISCPublicationDiscoveryData *data,
                                                                   const struct DISCDiscoveryInformation *information,
                                                                   const struct DISCCookieHandle *cookieHandle,
                                                                   struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_removeRemoteWriter(struct DISCPluginHandle *self, int *failReason,
                                                                   const struct PRESGuid *guid,
                                                                   const struct DISCDiscoveryInformation *information,
                                                                   struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_unregisterRemoteWriter(
    struct DISCPluginHandle *self, int *failReason, const struct PRESGuid *guid,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_assertRemoteReader(struct DISCPluginHandle *self, int *failReason,
                                                                   const struct DISCSubscriptionDiscoveryData *data,
                                                                   const struct DISCDiscoveryInformation *information,
                                                                   const struct DISCCookieHandle *cookieHandle,
                                                                   struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_removeRemoteReader(struct DISCPluginHandle *self, int *failReason,
                                                                   const struct PRESGuid *guid,
                                                                   const struct DISCDiscoveryInformation *information,
                                                                   struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_unregisterRemoteReader(
    struct DISCPluginHandle *self, int *failReason, const struct PRESGuid *guid,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_removeRemoteWritersByCookie(
    struct DISCPluginHandle *self, int *failReason, const struct DISCCookieHandle *cookieHandle,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_unregisterRemoteWritersByCookie(
    struct DISCPluginHandle *self, int *failReason, const struct DISCCookieHandle *cookieHandle,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_removeRemoteReadersByCookie(
    struct DISCPluginHandle *self, int *failReason, const struct DISCCookieHandle *cookieHandle,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);
ZUV_CORE_EXPORT int DISCEndpointDiscoveryPlugin_unregisterRemoteReadersByCookie(
    struct DISCPluginHandle *self, int *failReason, const struct DISCCookieHandle *cookieHandle,
    const struct DISCDiscoveryInformation *information, struct REDAWorker *worker);

/* ---- Records a plug-in fills ----------------------------------------------------------
 * The discovery records with their parameters (and, for writers and
 * readers, their topic-name and type-name buffers of
 * DISC_ENTITY_NAME_MAX_LENGTH + 1 octets) allocated and zeroed; the
 * finalize frees what the initialize allocated.  withParameters 0 leaves
 * the parameters null. */
ZUV_CORE_EXPORT int DISCBuiltinTopicParticipantDataPluginSupport_initializeDataEx(
    struct DISCParticipantDiscoveryData *record, int withParameters);
ZUV_CORE_EXPORT void DISCBuiltinTopicParticipantDataPluginSupport_finalizeDataEx(
    struct DISCParticipantDiscoveryData *record, int withParameters);
ZUV_CORE_EXPORT int DISCBuiltinTopicPublicationDataPluginSupport_initializeData_ex(
    struct DISCPublicationDiscoveryData *record, int withParameters);
ZUV_CORE_EXPORT void DISCBuiltinTopicPublicationDataPluginSupport_finalizeData_ex(
    struct DISCPublicationDiscoveryData *record, int withParameters);
ZUV_CORE_EXPORT int DISCBuiltinTopicSubscriptionDataPluginSupport_initializeData_ex(
    struct DISCSubscriptionDiscoveryData *record, int withParameters);
ZUV_CORE_EXPORT void DISCBuiltinTopicSubscriptionDataPluginSupport_finalizeData_ex(
    struct DISCSubscriptionDiscoveryData *record, int withParameters);

ZUV_CORE_END_DECLS

#endif
