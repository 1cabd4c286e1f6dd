// The built-in transport properties of a participant, kept by its
// configurator, and the port arithmetic it was created with.
#include "infrastructure/participant_access.h"

#include "domain/domain_participant_configurator.h"
#include "domain/domain_participant_impl.h"
#include "runtime/log_private.h"

extern "C" {

// Gives access to a participant's well-known ports and to its built-in transport properties. The
// ports are returned as a pointer into the participant itself, so it is valid only as long as the
// participant is. The two property functions hold no state: each fetches the configurator, fails
// with DDS_RETCODE_ERROR if there is none, and otherwise passes on the configurator's own return
// code.
const DDS_RtpsWellKnownPorts_t *DDS_DomainParticipant_get_well_known_portsI(DDS_DomainParticipant *self) {
    return &self->presentation.well_known_ports;
}

DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_transport_property(DDS_DomainParticipant *self,
                                                                      DDS_Long builtin_transport_kind_in,
                                                                      QOLV_Transport_Property_t *property) {
    DDS_DomainParticipantConfigurator *configurator = DDS_DomainParticipant_get_configuratorI(self);
    if (configurator == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_DOMAIN, __func__, DDS_LOG_GET_FAILURE_s, "configurator");
        return DDS_RETCODE_ERROR;
    }
    // The transport kind is forwarded unexamined; whether it is acceptable is for the configurator
    // to decide.
    return DDS_DomainParticipantConfigurator_get_builtin_transport_property(configurator, builtin_transport_kind_in,
                                                                            property);
}

DDS_ReturnCode_t DDS_DomainParticipant_set_builtin_transport_property(DDS_DomainParticipant *self,
                                                                      DDS_Long builtin_transport_kind_in,
                                                                      const QOLV_Transport_Property_t *property) {
    // Checked before the configurator lookup, which takes self. One message serves both
    // parameters, and when both are null it names the participant.
    if (self == nullptr || property == nullptr) {
        DDSLog_exception(
            DDS_SUBMODULE_MASK_DOMAIN, __func__, DDS_LOG_BAD_PARAMETER_s,
            self == nullptr ? "participant must be non-NULL" : "builtin_transport_property_in must be non-NULL");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_DomainParticipantConfigurator *configurator = DDS_DomainParticipant_get_configuratorI(self);
    if (configurator == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_DOMAIN, __func__, DDS_LOG_GET_FAILURE_s, "configurator");
        return DDS_RETCODE_ERROR;
    }
    return DDS_DomainParticipantConfigurator_set_builtin_transport_property(configurator, builtin_transport_kind_in,
                                                                            property);
}

}  // extern "C"
