/* Flow controllers: the settings of a token-bucket scheduler that paces
 * the asynchronous writers naming it. */
#ifndef dds_c_flow_controller_h
#define dds_c_flow_controller_h

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_infrastructure.h"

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

DDS_C_END_DECLS

#endif
