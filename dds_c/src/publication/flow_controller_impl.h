// The flow-controller record and the library's internal flow-controller
// operations: the record lives at the start of the core controller's
// user-object area and is freed with it.
#ifndef DDS_C_PUBLICATION_FLOW_CONTROLLER_IMPL_H
#define DDS_C_PUBLICATION_FLOW_CONTROLLER_IMPL_H

#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_flow_controller.h"
#include "dds_c/dds_c_policy_property.h"

struct PRESParticipant;
struct PRESFlowController;
struct PRESFlowControllerProperty;

struct DDS_FlowControllerImpl {
    DDS_Long user_object_asserted;
    void *user_object;  // the application's area after the record, or null
    DDS_DomainParticipant *participant;
    struct PRESFlowController *presentation_flow_controller;
    DDS_Boolean is_vendor_specific;
};

// A (callback, data) pair the core hands to the finalizer: the callback
// is called with its data and the controller's asserted user object.
struct DDS_FlowControllerFinalizer {
    void (*callback)(void *data, void *user_object);
    void *data;
};

extern "C" {

// ---- Records ---------------------------------------------------------------------

// property must be consistent; the vendor flag is set for the
// participant's built-in controllers (or by the property's own flag).
DDS_FlowController *DDS_FlowController_createI(DDS_DomainParticipant *participant, const char *name,
                                               DDS_Boolean is_vendor_specific,
                                               const DDS_FlowControllerProperty_t *property);
// A null controller gives DDS_RETCODE_OK.
DDS_ReturnCode_t DDS_FlowController_destroyI(DDS_FlowController *self);
DDS_FlowController *DDS_FlowController_lookupI(DDS_DomainParticipant *participant, const char *name);
DDS_ReturnCode_t DDS_FlowController_getAllFlowControllersI(DDS_DomainParticipant *participant,
                                                           DDS_FlowControllerSeq *sequence);
// The core's finalize hook of a controller (finalizer: a
// DDS_FlowControllerFinalizer, or null).
void DDS_FlowController_finalizeI(void *finalizer, void *controller);

// ---- Properties ------------------------------------------------------------------

void DDS_FlowControllerProperty_get_defaultI(DDS_FlowControllerProperty_t *out);
DDS_Boolean DDS_FlowControllerProperty_is_consistentI(const DDS_FlowControllerProperty_t *self,
                                                      DDS_DomainParticipant *participant);
DDS_ReturnCode_t DDS_FlowControllerProperty_to_presentation_qos(const DDS_FlowControllerProperty_t *self,
                                                                struct PRESFlowControllerProperty *dst);
// is_vendor_specific is left as it was.
DDS_ReturnCode_t DDS_FlowControllerProperty_from_presentation_qos(DDS_FlowControllerProperty_t *self,
                                                                  const struct PRESFlowControllerProperty *src);
// The period is infinite by its seconds, or by either infinite form of its
// nanoseconds.
DDS_Boolean DDS_FlowControllerProperty_is_period_infiniteI(const DDS_FlowControllerProperty_t *self);

// ---- The participant's controllers -------------------------------------------------

DDS_FlowController *DDS_DomainParticipant_create_flowcontrollerI(DDS_DomainParticipant *self, const char *name,
                                                                 DDS_Boolean is_vendor_specific,
                                                                 const DDS_FlowControllerProperty_t *property);
// Creates or reconfigures the controllers named by the
// "dds.flow_controller.token_bucket." properties given: 0 on success, 1
// after a failure of its own (bad values and failed creations are logged
// and skipped).
int DDS_DomainParticipant_setup_flow_controllers(DDS_DomainParticipant *self, const DDS_PropertyQosPolicy *properties);
// The three built-in controllers: 0 on success, 1 after a failure.
int DDS_DomainParticipant_createBuiltinFlowControllersI(DDS_DomainParticipant *self);
int DDS_DomainParticipant_deleteBuiltinFlowControllersI(DDS_DomainParticipant *self);

// ---- What the controllers ask of the participant record ----------------------
// (The record defines these; flow_controller_participant_seam.cpp answers
// for a participant without one.)

// The maximum RTPS message overhead, -1 when none was configured.
DDS_Long DDS_DomainParticipant_get_participant_max_rtps_overheadI(DDS_DomainParticipant *self);
void DDS_DomainParticipant_get_user_object_qosI(DDS_DomainParticipant *self, DDS_UserObjectQosPolicy *policy);

}  // extern "C"

#endif
