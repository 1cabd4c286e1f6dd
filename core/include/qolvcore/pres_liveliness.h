/* The participant's liveliness object (the inter-participant channel that
 * carries participant liveliness) and its locator-ping channel (which checks
 * which locators of remote participants are reachable).
 *
 * Both follow the same life: created disabled, enabled once, shut down
 * (no further enable), deleted.  Operations returning int give non-zero on
 * success. */
#ifndef QOLVCORE_PRES_LIVELINESS_H
#define QOLVCORE_PRES_LIVELINESS_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESParticipant;
struct COMMENDFacade;
struct REDAExclusiveArea;
struct REDAWorker;
struct PRESInterParticipant;
struct PRESLocatorPingChannel;

/* Writers of the inter-participant channel a shutdown can stop alone. */
#define PRES_INTER_PARTICIPANT_WRITER_LIVELINESS        0x1u
#define PRES_INTER_PARTICIPANT_WRITER_SECURE_LIVELINESS 0x2u

/* Null when an argument is missing or memory runs out.  The property is
 * copied. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESInterParticipant *PRESInterParticipant_new(
    struct PRESParticipant *participant, struct COMMENDFacade *facade, struct REDAExclusiveArea *tableArea,
    struct REDAExclusiveArea *recordArea, const struct PRESLivelinessProperty *property, struct REDAWorker *worker);
/* Refused after a shutdown; enabling twice is harmless. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESInterParticipant_enable(struct PRESInterParticipant *self,
                                                              struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESInterParticipant_isEnabled(const struct PRESInterParticipant *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESInterParticipant_shutdown(struct PRESInterParticipant *self,
                                                                struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESInterParticipant_isShutdown(const struct PRESInterParticipant *self);
/* Stops the writers the selector names (PRES_INTER_PARTICIPANT_WRITER_*);
 * refused for a selector naming none of them. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESInterParticipant_shutdownWriter(struct PRESInterParticipant *self,
                                                                      uint32_t writerSelector,
                                                                      struct REDAWorker *worker);
/* The writers stopped so far. */
ZUV_CORE_EXPORT uint32_t PRESInterParticipant_getShutdownWriters(const struct PRESInterParticipant *self);
ZUV_CORE_EXPORT void PRESInterParticipant_getProperty(const struct PRESInterParticipant *self,
                                                      struct PRESLivelinessProperty *property);
ZUV_CORE_EXPORT void PRESInterParticipant_delete(struct PRESInterParticipant *self, struct REDAWorker *worker);

ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESLocatorPingChannel *PRESLocatorPingChannel_new(
    struct PRESParticipant *participant, struct COMMENDFacade *facade, struct REDAExclusiveArea *tableArea,
    struct REDAExclusiveArea *recordArea, const struct PRESLocatorPingProperty *property, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocatorPingChannel_enable(struct PRESLocatorPingChannel *self,
                                                                struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocatorPingChannel_isEnabled(const struct PRESLocatorPingChannel *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocatorPingChannel_shutdown(struct PRESLocatorPingChannel *self,
                                                                  struct REDAWorker *worker);
ZUV_CORE_EXPORT void PRESLocatorPingChannel_getProperty(const struct PRESLocatorPingChannel *self,
                                                        struct PRESLocatorPingProperty *property);
/* Once enabled, the channel pings the locators of the remote participants
 * of this vendor (each assert period) and, each change-detection period in
 * which the locators that answered within the participant's reachability
 * lease changed, hands the listener a report: this participant's GUID and
 * the remote locators now reachable.  The listener is called on the
 * participant's wire thread; shutdown, deletion and a change of listener
 * wait for a report being handed over, and the former listener is not
 * called after they return.  A null listener (or onReport) reports
 * nothing. */
struct PRESLocatorReachabilitySample;
struct PRESLocatorPingReportListener {
    void *listenerData;
    void (*onReport)(void *listenerData, const struct PRESLocatorReachabilitySample *report);
};
ZUV_CORE_EXPORT void PRESLocatorPingChannel_setReportListener(struct PRESLocatorPingChannel *self,
                                                              const struct PRESLocatorPingReportListener *listener);

/* Pings to the locators of a remote participant (its GUID prefix) stop
 * until resumed; resuming one that is not suspended is refused. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocatorPingChannel_suspendPingI(struct PRESLocatorPingChannel *self,
                                                                      const struct PRESGuid *remoteParticipant,
                                                                      struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocatorPingChannel_resumePingI(struct PRESLocatorPingChannel *self,
                                                                     const struct PRESGuid *remoteParticipant,
                                                                     struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocatorPingChannel_isPingSuspended(const struct PRESLocatorPingChannel *self,
                                                                         const struct PRESGuid *remoteParticipant);
ZUV_CORE_EXPORT void PRESLocatorPingChannel_delete(struct PRESLocatorPingChannel *self, struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
