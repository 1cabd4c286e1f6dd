// The participant accessors' forms for a participant without layers; the
// participant record's own definitions replace them.
#include "domain/participant_access.h"

#include "domain/domain_participant_configurator.h"
#include "runtime/log_private.h"

extern "C" {

__attribute__((weak)) const char *DDS_DomainParticipant_get_thread_participant_id(DDS_DomainParticipant *) {
    return nullptr;
}

__attribute__((weak)) DDS_Long DDS_DomainParticipant_get_property_validation_actionI(DDS_DomainParticipant *) {
    return DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION;
}

__attribute__((weak)) PRESParticipant *DDS_DomainParticipant_get_presentation_participantI(DDS_DomainParticipant *) {
    return nullptr;
}

__attribute__((weak)) ZUVNetioConfigurator *DDS_DomainParticipant_get_netio_configuratorI(DDS_DomainParticipant *) {
    return nullptr;
}

__attribute__((weak)) DDS_DomainParticipantConfigurator *DDS_DomainParticipant_get_configuratorI(
    DDS_DomainParticipant *) {
    return nullptr;
}

__attribute__((weak)) DISCPluginManager *DDS_DomainParticipant_get_discovery_plugin_managerI(DDS_DomainParticipant *) {
    return nullptr;
}

__attribute__((weak)) DDS_DomainParticipantConcurrency *DDS_DomainParticipant_get_concurrencyI(
    DDS_DomainParticipant *) {
    return nullptr;
}

__attribute__((weak)) DDS_DomainParticipantDatabase *DDS_DomainParticipant_get_databaseI(DDS_DomainParticipant *) {
    return nullptr;
}

namespace {

DDS_DomainParticipantResourceLimitsQosPolicy defaultLimits() {
    DDS_DomainParticipantResourceLimitsQosPolicy limits;
    DDS_DomainParticipantResourceLimitsQosPolicy_get_default(&limits);
    return limits;
}

}  // namespace

__attribute__((weak)) DDS_Long DDS_DomainParticipant_get_participant_user_data_max_lengthI(DDS_DomainParticipant *) {
    return defaultLimits().participant_user_data_max_length;
}

__attribute__((weak)) DDS_Long DDS_DomainParticipant_get_participant_property_list_max_lengthI(
    DDS_DomainParticipant *) {
    return defaultLimits().participant_property_list_max_length;
}

__attribute__((weak)) DDS_Long DDS_DomainParticipant_get_participant_property_string_max_lengthI(
    DDS_DomainParticipant *) {
    return defaultLimits().participant_property_string_max_length;
}

__attribute__((weak)) DDS_Long DDS_DomainParticipant_get_transport_info_list_max_lengthI(DDS_DomainParticipant *) {
    return defaultLimits().transport_info_list_max_length;
}

DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_transport_property(DDS_DomainParticipant *self,
                                                                      DDS_Long builtin_transport_kind_in,
                                                                      QOLV_Transport_Property_t *property) {
    DDS_DomainParticipantConfigurator *configurator = DDS_DomainParticipant_get_configuratorI(self);
    if (configurator == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_DOMAIN, __func__, DDS_LOG_GET_FAILURE_s, "configurator");
        return DDS_RETCODE_ERROR;
    }
    return DDS_DomainParticipantConfigurator_get_builtin_transport_property(configurator, builtin_transport_kind_in,
                                                                           property);
}

DDS_ReturnCode_t DDS_DomainParticipant_set_builtin_transport_property(DDS_DomainParticipant *self,
                                                                      DDS_Long builtin_transport_kind_in,
                                                                      const QOLV_Transport_Property_t *property) {
    DDS_DomainParticipantConfigurator *configurator = DDS_DomainParticipant_get_configuratorI(self);
    if (configurator == nullptr) {
        DDSLog_exception(DDS_SUBMODULE_MASK_DOMAIN, __func__, DDS_LOG_GET_FAILURE_s, "configurator");
        return DDS_RETCODE_ERROR;
    }
    return DDS_DomainParticipantConfigurator_set_builtin_transport_property(configurator, builtin_transport_kind_in,
                                                                           property);
}

}  // extern "C"
