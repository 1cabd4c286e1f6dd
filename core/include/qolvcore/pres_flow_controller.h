/* Flow controllers of a participant, looked up by name.  Until the
 * publication engine creates user flow controllers, every participant holds
 * the three built-in ones: "DDS_DEFAULT_FLOW_CONTROLLER_NAME",
 * "DDS_FIXED_RATE_FLOW_CONTROLLER_NAME" and
 * "DDS_ON_DEMAND_FLOW_CONTROLLER_NAME". */
#ifndef QOLVCORE_PRES_FLOW_CONTROLLER_H
#define QOLVCORE_PRES_FLOW_CONTROLLER_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESParticipant;
struct PRESFlowController;
struct REDAWorker;

#define PRES_FLOW_CONTROLLER_BUILTIN_COUNT 3

/* The controller named name in the participant, or null (also for a null
 * or empty name). */
ZUV_CORE_EXPORT struct PRESFlowController *PRESParticipant_lookupFlowController(
    struct PRESParticipant *participant, const char *name, struct REDAWorker *worker);
/* The controller's name (owned by the controller), or null. */
ZUV_CORE_EXPORT const char *PRESFlowController_getName(const struct PRESFlowController *self,
                                                       struct REDAWorker *worker);

/* What a writer keeps of its publish mode: its flow controller (null:
 * synchronous publication) and the publication priority. */
struct PRESPublishModeQosPolicy {
    struct PRESFlowController *flowController;
    int32_t priority;
};

ZUV_CORE_END_DECLS

#endif
