// Enabling a publisher or a subscriber: the participant must be enabled,
// the core group is enabled, the monitoring listener told, and the group
// registered as a monitoring resource with its enabled children.
//
// K describes the group kind: Group, Qos; kSubmodule, kMethod;
// kQosWord and kQosTypeLine (what the failures to read
// and to finalize the QoS log); kQosFailureIsError (a failure to read the
// QoS is the result, else it only skips the registration); isEnabled,
// groupOf, logEnabled(self, method), enableAfter (the monitoring
// listener's slot), monitoringOf, initialize, finalize, getQos, collect
// (the monitoring registration of the group and its children).
#ifndef DDS_C_DOMAIN_GROUP_ENABLE_H
#define DDS_C_DOMAIN_GROUP_ENABLE_H

#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

namespace qolv::group_ops {

template <typename K>
DDS_ReturnCode_t enable(DDS_Entity *entity) {
    auto *self = reinterpret_cast<typename K::Group *>(entity);
    if (K::isEnabled(entity)) return DDS_RETCODE_OK;
    DDS_Entity *participant = entity->participant;
    if (participant == nullptr || !DDS_Entity_is_enabled(participant)) {
        DDSLog_exception(K::kSubmodule, K::kMethod, DDS_LOG_NOT_ENABLED_ERROR_s, "parent participant");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(participant);
    if (!DDS_DomainParticipant_is_operation_legalI(participant, entity->exclusive_area, DDS_BOOLEAN_TRUE, nullptr,
                                                   worker)) {
        DDSLog_exception(K::kSubmodule, K::kMethod, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    CategoryScope category(kLogCategoryLifecycle);
    int reason = ZUV_RESULT_OK;
    if (!PRESGroup_enable(K::groupOf(self), &reason, worker)) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    K::logEnabled(self, K::kMethod);
    if (const DDS_MonitoringListener *monitoring = K::monitoringOf(self);
        monitoring != nullptr && monitoring->*K::enableAfter != nullptr) {
        (monitoring->*K::enableAfter)(self, monitoring->listener_data);
    }

    // Monitoring failures are logged and change nothing.
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    typename K::Qos qos;
    K::initialize(&qos);
    if (K::getQos(self, &qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(K::kSubmodule, K::kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", K::kQosWord);
        if (K::kQosFailureIsError) result = DDS_RETCODE_ERROR;
    } else {
        // The group and the children already enabled with it.
        K::collect(self, DDS_BOOLEAN_FALSE, participant->monitoring_resource_handle);
    }
    if (K::finalize(&qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(K::kSubmodule, K::kMethod, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", K::kQosTypeLine);
        return DDS_RETCODE_ERROR;
    }
    return result;
}

}  // namespace qolv::group_ops

#endif
