/* The secure participant's message channel as the core keeps it: the
 * participant it serves and the API layer's sample record (pools of
 * generic messages and data holders) the core hands back to the channel
 * forwarder whenever it needs a sample.  The core makes one per secure
 * participant, enables it with the participant and deletes it before the
 * participant goes. */
#ifndef QOLVCORE_PRES_SECURITY_CHANNEL_H
#define QOLVCORE_PRES_SECURITY_CHANNEL_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESParticipant;
struct PRESSecurityChannel;
struct REDAWorker;

/* A new, disabled channel; null when participant is null or memory is
 * short. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESSecurityChannel *PRESSecurityChannel_new(struct PRESParticipant *participant,
                                                                                  void *channelData,
                                                                                  struct REDAWorker *worker);
/* 1 once enabled (enabling twice is harmless); 0 for a null channel. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESSecurityChannel_enable(struct PRESSecurityChannel *self,
                                                             struct REDAWorker *worker);
ZUV_CORE_EXPORT int PRESSecurityChannel_isEnabled(const struct PRESSecurityChannel *self);
ZUV_CORE_EXPORT struct PRESParticipant *PRESSecurityChannel_getParticipant(const struct PRESSecurityChannel *self);
/* What the channel was made with: the record handed to the channel
 * forwarder as its channel data. */
ZUV_CORE_EXPORT void *PRESSecurityChannel_getChannelData(const struct PRESSecurityChannel *self);
/* Null is ignored. */
ZUV_CORE_EXPORT void PRESSecurityChannel_delete(struct PRESSecurityChannel *self, struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
