/* Emptying a participant while sparing the entities the system keeps for
 * itself (its built-in subscriber with the discovery readers, and the
 * built-in topics). */
#ifndef QOLVCORE_PRES_PARTICIPANT_CLEANUP_H
#define QOLVCORE_PRES_PARTICIPANT_CLEANUP_H

#include <stdint.h>

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESParticipant;
struct REDAWorker;

/* Destroys every endpoint, group and topic of the participant as
 * PRESParticipant_destroyAllEntities does, sparing the groups (with their
 * endpoints) and topics listed in kept. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_destroyAllEntitiesExcept(struct PRESParticipant *self,
                                                                           int *failReason, void *const *kept,
                                                                           int32_t keptCount,
                                                                           struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
