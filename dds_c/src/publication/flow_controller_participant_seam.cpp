// What the flow controllers ask of a participant, answered as for a
// participant without a record of its own: no RTPS overhead configured,
// the default user-object settings and the default flow-controller
// property.  The participant record's definitions replace these.
#include "publication/flow_controller_impl.h"
#include "runtime/log_private.h"

extern "C" {

__attribute__((weak)) DDS_Long DDS_DomainParticipant_get_participant_max_rtps_overheadI(DDS_DomainParticipant *) {
    return -1;
}

__attribute__((weak)) void DDS_DomainParticipant_get_user_object_qosI(DDS_DomainParticipant *,
                                                                      DDS_UserObjectQosPolicy *policy) {
    if (policy != nullptr) DDS_UserObjectQosPolicy_get_default(policy);
}

__attribute__((weak)) DDS_ReturnCode_t DDS_DomainParticipant_get_default_flowcontroller_property(
    DDS_DomainParticipant *self, DDS_FlowControllerProperty_t *property) {
    if (self == nullptr || property == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_DOMAIN, "DDS_DomainParticipant_get_default_flowcontroller_property",
                         DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "property");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_FlowControllerProperty_copy(property, &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT);
}

}  // extern "C"
