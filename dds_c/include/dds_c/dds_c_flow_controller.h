/* Flow controllers: the settings of a token-bucket scheduler that paces
 * the asynchronous writers naming it. */
#ifndef DDS_C_FLOW_CONTROLLER_H
#define DDS_C_FLOW_CONTROLLER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

/* Which writer's samples a controller sends first. */
typedef enum {
    DDS_RR_FLOW_CONTROLLER_SCHED_POLICY = 0,  /* round robin */
    DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY = 1, /* earliest deadline first */
    DDS_HPF_FLOW_CONTROLLER_SCHED_POLICY = 2  /* highest priority first */
} DDS_FlowControllerSchedulingPolicy;

/* Every period the bucket gains tokens_added_per_period tokens (up to
 * max_tokens) and loses tokens_leaked_per_period; each token lets
 * bytes_per_token bytes leave.  -1 (DDS_LENGTH_UNLIMITED) is unlimited in
 * the four counts. */
struct DDS_FlowControllerTokenBucketProperty_t {
    DDS_Long max_tokens;
    DDS_Long tokens_added_per_period;
    DDS_Long tokens_leaked_per_period;
    struct DDS_Duration_t period;
    DDS_Long bytes_per_token;
};
typedef struct DDS_FlowControllerTokenBucketProperty_t DDS_FlowControllerTokenBucketProperty_t;

struct DDS_FlowControllerProperty_t {
    DDS_FlowControllerSchedulingPolicy scheduling_policy;
    struct DDS_FlowControllerTokenBucketProperty_t token_bucket;
    /* Set for the participant's own controllers; not an application
     * setting. */
    DDS_Boolean is_vendor_specific;
};
typedef struct DDS_FlowControllerProperty_t DDS_FlowControllerProperty_t;

/* Earliest deadline first, unlimited tokens and bytes, nothing leaked, a
 * 1 s period.  Passed by address in place of a property it stands for the
 * participant's current default flow-controller property. */
extern DDS_DLLEXPORT const struct DDS_FlowControllerProperty_t DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT;

/* Refuses a null out, then a null in, with DDS_RETCODE_BAD_PARAMETER. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_FlowControllerProperty_copy(struct DDS_FlowControllerProperty_t *out,
                                                               const struct DDS_FlowControllerProperty_t *in);

/* ---- Flow controllers ------------------------------------------------------ */

/* A named flow controller of a participant. */
typedef struct DDS_FlowControllerImpl DDS_FlowController;
typedef DDS_FlowController *DDS_FlowControllerPtr;
DDS_SEQUENCE_DECLARE(DDS_FlowControllerSeq, DDS_FlowControllerPtr);

/* The name (owned by the controller), or null for a null controller. */
DDS_DLLEXPORT const char *DDS_FlowController_get_name(DDS_FlowController *self);
DDS_DLLEXPORT DDS_DomainParticipant *DDS_FlowController_get_participant(DDS_FlowController *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_FlowController_get_property(DDS_FlowController *self,
                                                               struct DDS_FlowControllerProperty_t *property);
/* The scheduling policy, the vendor flag and whether the period is
 * infinite cannot change (DDS_RETCODE_IMMUTABLE_POLICY); the rest of the
 * token bucket can, at any time.  DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT
 * applies the participant's default flow-controller property. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_FlowController_set_property(DDS_FlowController *self,
                                                               const struct DDS_FlowControllerProperty_t *property);
/* Runs one period at once (the way an on-demand controller sends). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_FlowController_trigger_flow(DDS_FlowController *self);

/* ---- A participant's flow controllers -------------------------------------- */

/* Names are unique within the participant; property may be
 * DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT (the participant's default). */
DDS_DLLEXPORT DDS_FlowController *DDS_DomainParticipant_create_flowcontroller(
    DDS_DomainParticipant *self, const char *name, const struct DDS_FlowControllerProperty_t *property);
/* Refused while writers use the controller. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_flowcontroller(DDS_DomainParticipant *self,
                                                                           DDS_FlowController *fc);
DDS_DLLEXPORT DDS_FlowController *DDS_DomainParticipant_lookup_flowcontroller(DDS_DomainParticipant *self,
                                                                              const char *name);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DomainParticipant_get_flowcontrollers(DDS_DomainParticipant *self, struct DDS_FlowControllerSeq *flow_controllers);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_flowcontroller_property(
    DDS_DomainParticipant *self, struct DDS_FlowControllerProperty_t *property);

DDS_C_END_DECLS

#endif
