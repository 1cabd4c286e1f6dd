/* Flow controllers of a participant.
 *
 * A flow controller is a named token bucket that paces the asynchronous
 * writers attached to it: every period it adds tokens (up to its maximum),
 * each token lets bytesPerToken octets (or one sample, when unlimited) go
 * out, and the tokens left unused after sending leak away.  Its scheduling
 * policy orders the samples of its writers.  A controller with an infinite
 * period sends only when triggered.  Names are unique within a
 * participant.  Each controller reserves a user object of the size and
 * alignment of the participant property's flow-controller user object (the
 * library's record lives there); the participant's third entity-finalize
 * pair (callback(data, userObject)) is called before the controller is
 * freed.  Operations that can fail take a failure-reason word preset to
 * ZUV_RESULT_OK and return non-zero on success. */
#ifndef QOLVCORE_PRES_FLOW_CONTROLLER_H
#define QOLVCORE_PRES_FLOW_CONTROLLER_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct PRESParticipant;
struct PRESFlowController;
struct REDAWorker;

/* Scheduling policies, in the core's numbering. */
#define PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF 0 /* earliest deadline first */
#define PRES_FLOW_CONTROLLER_SCHED_POLICY_HPF 1 /* highest priority first */
#define PRES_FLOW_CONTROLLER_SCHED_POLICY_RR  2 /* round robin */

/* A controller's settings.  Counts of -1 are unlimited: tokens added per
 * period, the maximum held, bytes per token; tokens leaked -1 leaks every
 * unused token.  isPeriodInfinite is set exactly when period is infinite;
 * neither it nor the scheduling policy changes after creation. */
struct PRESFlowControllerProperty {
    int32_t schedulingPolicy;
    int32_t isPeriodInfinite;
    int32_t bytesPerToken;
    int32_t maxTokens;
    int32_t tokensAddedPerPeriod;
    int32_t tokensLeakedPerPeriod;
    struct ZUVNtpTime period;
};

/* A position in the participant's controllers, in creation order; used
 * between lockAll and unlockAll. */
struct PRESFlowControllerIterator {
    int32_t index;
};

/* ---- The participant's controllers ------------------------------------------- */

/* The participant's third finalize hook: called once per controller the
 * core frees, with the hook's data and the controller's user object. */
typedef void (*PRESFlowControllerFinalizeCallback)(void *data, void *userObject);

/* Null on failure: ZUV_RESULT_NAME_NOT_UNIQUE for a name in use,
 * ZUV_RESULT_BAD_PARAMETER for a null or empty name or an invalid property
 * (policy outside 0 to 2, infinite flag not matching the period, a zero
 * count or period), ZUV_RESULT_OUT_OF_RESOURCES. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct PRESFlowController *PRESParticipant_createFlowController(
    struct PRESParticipant *participant, int *failReason, const char *name, int isVendorSpecific,
    const struct PRESFlowControllerProperty *property, struct REDAWorker *worker);
/* Refused with ZUV_RESULT_PRECONDITION_NOT_MET while writers are attached
 * (the controller stays); ZUV_RESULT_NOT_FOUND for a controller of another
 * participant. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_destroyFlowController(struct PRESParticipant *participant,
                                                                        int *failReason,
                                                                        struct PRESFlowController *controller,
                                                                        struct REDAWorker *worker);
/* Destroys every controller that is not vendor-specific; stops at the
 * first refusal (its reason is set). */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_destroyCustomFlowControllers(struct PRESParticipant *participant,
                                                                               int *failReason,
                                                                               struct REDAWorker *worker);
/* The controller named name in the participant, or null (also for a null
 * or empty name). */
ZUV_CORE_EXPORT struct PRESFlowController *PRESParticipant_lookupFlowController(struct PRESParticipant *participant,
                                                                                const char *name,
                                                                                struct REDAWorker *worker);
/* Holds every controller of the participant in place (no creation or
 * destruction from other threads) until unlockAll; both nest. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_lockAllFlowControllers(struct PRESParticipant *participant,
                                                                         int *failReason, struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_unlockAllFlowControllers(struct PRESParticipant *participant,
                                                                           int *failReason, struct REDAWorker *worker);
ZUV_CORE_EXPORT int32_t PRESParticipant_getFlowControllerCount(struct PRESParticipant *participant);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESParticipant_getFlowControllerIterator(struct PRESParticipant *participant,
                                                                            int *failReason,
                                                                            struct PRESFlowControllerIterator *iterator,
                                                                            struct REDAWorker *worker);
/* The next controller, or null at the end. */
ZUV_CORE_EXPORT struct PRESFlowController *PRESParticipant_getNextFlowController(
    struct PRESParticipant *participant, struct PRESFlowControllerIterator *iterator);
ZUV_CORE_EXPORT void PRESParticipant_returnFlowControllerIterator(struct PRESParticipant *participant,
                                                                  struct PRESFlowControllerIterator *iterator);

/* ---- One controller ------------------------------------------------------------ */

/* The storage reserved for the library's record (null when the size is 0). */
ZUV_CORE_EXPORT void *PRESFlowController_getUserObject(const struct PRESFlowController *self);
/* The controller's name (owned by the controller), or null. */
ZUV_CORE_EXPORT const char *PRESFlowController_getName(const struct PRESFlowController *self,
                                                       struct REDAWorker *worker);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESFlowController_isVendorSpecific(const struct PRESFlowController *self);
ZUV_CORE_EXPORT struct PRESParticipant *PRESFlowController_getParticipant(const struct PRESFlowController *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESFlowController_getProperty(const struct PRESFlowController *self,
                                                                 struct PRESFlowControllerProperty *property,
                                                                 struct REDAWorker *worker);
/* Changes the token bucket; refused (0) for an invalid property or one
 * that changes the scheduling policy or whether the period is infinite.
 * Tokens held above a new maximum are dropped; a new period starts now. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESFlowController_setProperty(struct PRESFlowController *self,
                                                                 const struct PRESFlowControllerProperty *property,
                                                                 struct REDAWorker *worker);
/* Runs one period at once: adds the tokens and sends what they allow. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESFlowController_triggerFlow(struct PRESFlowController *self,
                                                                 struct REDAWorker *worker);

/* What a writer keeps of its publish mode: its flow controller (null:
 * synchronous publication) and the publication priority. */
struct PRESPublishModeQosPolicy {
    struct PRESFlowController *flowController;
    int32_t priority;
};

ZUV_CORE_END_DECLS

#endif
