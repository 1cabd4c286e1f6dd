// The statuses of the participant's built-in discovery readers: the cache
// of the publication and subscription readers, and the protocol status of
// any of them by object id, read through the discovery layer.
#include "dds_c/dds_c_participant_protocol_status.h"
#include "domain/domain_participant_impl.h"
#include "runtime/log_private.h"

// Gives callers the statuses of the built-in discovery readers as DDS return codes. The getters
// share one path: reject null arguments, fetch the worker, ask whether the operation is legal on
// the participant, then let the discovery layer fill the status. Failures are logged under the
// public function's name. The two cache getters differ only in a flag and that name, while the
// protocol getter follows the same steps with its own log templates.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// A null argument, logged with the plain or the core's template.
bool missing(const void *argument, const char *name, const char *method, bool coreTemplate) {
    // True means the argument is null and has been logged, so callers can join several checks with
    // || and stop at the first. With both self and status null, only self is reported.
    if (argument != nullptr) return false;
    if (coreTemplate) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", name);
    } else {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    }
    return true;
}

bool legal(DDS_DomainParticipant *self, REDAWorker *worker) {
    // The result is compared with DDS_BOOLEAN_FALSE, so any other value counts as legal. The
    // participant's own exclusive area is passed along with the worker, which must therefore be
    // fetched first.
    return DDS_DomainParticipant_is_operation_legalI(&self->entity, self->entity.exclusive_area, DDS_BOOLEAN_FALSE,
                                                     nullptr, worker) != DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t cacheStatus(DDS_DomainParticipant *self, DDS_DataReaderCacheStatus *status, bool publication,
                             const char *method) {
    // This has to come before the worker is fetched, because the next step already goes through
    // self.
    if (missing(self, "self", method, false) || missing(status, "status", method, false)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    if (!legal(self, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // The status is first handed on here, so the earlier returns leave the caller's struct
    // untouched.
    if (!DDS_DomainParticipantDiscovery_get_builtin_reader_cache_statusI(
            &self->discovery, status, publication ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "cache status");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_publication_reader_cache_statusI(DDS_DomainParticipant *self,
                                                                                    DDS_DataReaderCacheStatus *status) {
    // The name is spelled out because the shared helper does the logging and would otherwise hide
    // which getter was called.
    return cacheStatus(self, status, true, "DDS_DomainParticipant_get_builtin_publication_reader_cache_statusI");
}

DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_subscription_reader_cache_statusI(
    DDS_DomainParticipant *self, DDS_DataReaderCacheStatus *status) {
    return cacheStatus(self, status, false, "DDS_DomainParticipant_get_builtin_subscription_reader_cache_statusI");
}

DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_discovery_reader_protocol_statusI(
    DDS_DomainParticipant *self, DDS_DataReaderProtocolStatus *status, DDS_Boolean clear_change,
    DDS_UnsignedLong object_id) {
    static const char *const METHOD_NAME = "DDS_DomainParticipant_get_builtin_discovery_reader_protocol_statusI";
    if (missing(self, "self", METHOD_NAME, true) || missing(status, "status", METHOD_NAME, true)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(&self->entity);
    if (!legal(self, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILURE_TEMPLATE, "%s", "illegal operation");
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // The object id is not checked here; a false result from the layer comes back as
    // DDS_RETCODE_ERROR, while a null argument gives DDS_RETCODE_BAD_PARAMETER. The clear_change
    // flag reaches the layer only after both earlier checks pass, so a rejected call clears no
    // counts.
    if (!DDS_DomainParticipantDiscovery_get_builtin_reader_protocol_statusI(&self->discovery, status, clear_change,
                                                                            object_id, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "protocol status");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
