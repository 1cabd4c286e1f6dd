// Stand-ins for the participant's flow controllers while the flow-controller
// unit is not linked in: weak definitions that succeed and create nothing.
// The flow-controller unit's own definitions replace every one of them.
#include "domain/domain_participant_impl.h"

extern "C" {

extern __attribute__((weak)) const DDS_FlowControllerProperty_t DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT = {
    DDS_EDF_FLOW_CONTROLLER_SCHED_POLICY, {-1, -1, 0, {1, 0}, -1}, DDS_BOOLEAN_FALSE};

__attribute__((weak)) int DDS_DomainParticipant_createBuiltinFlowControllersI(DDS_DomainParticipant *) { return 0; }

__attribute__((weak)) int DDS_DomainParticipant_deleteBuiltinFlowControllersI(DDS_DomainParticipant *) { return 0; }

__attribute__((weak)) int DDS_DomainParticipant_setup_flow_controllers(DDS_DomainParticipant *,
                                                                       const DDS_PropertyQosPolicy *) {
    return 0;
}

__attribute__((weak)) int PRESParticipant_destroyCustomFlowControllers(PRESParticipant *, int *, REDAWorker *) {
    return 1;
}

}  // extern "C"
