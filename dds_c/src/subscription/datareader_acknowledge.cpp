// Application-level acknowledgment: a reader whose reliability asks the
// application to acknowledge tells the writers which samples it is done
// with, optionally with an answer of its own.
#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_guid.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"

namespace {

constexpr uint32_t SUBMODULE = DDS_SUBMODULE_MASK_SUBSCRIPTION;

bool badParameter(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// The road of both forms: identity null acknowledges everything read.
DDS_ReturnCode_t acknowledge(DDS_DataReader *self, const DDS_SampleInfo *info, const DDS_AckResponseData_t *response,
                             const char *method) {
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    qolv::ActivityScope scope;
    scope.entity(self, "DR", nullptr);
    scope.activity(DDS_ACTIVITY_ACK_SAMPLES);
    if (!DDS_Entity_is_enabled(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                   DDS_BOOLEAN_FALSE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    PRESSequenceOctet answer{};
    if (response != nullptr) DDS_AckResponseData_to_presentation_qos_policy(response, &answer);
    int reason = ZUV_RESULT_OK;
    int ok = 0;
    if (info != nullptr) {
        PRESSampleIdentity identity{};
        DDS_GUID_copy_to_pres_guid(&info->sample_identity_guid, &identity.writerGuid);
        identity.sequenceNumber.high = info->sample_identity_sequence_number.high;
        identity.sequenceNumber.low = info->sample_identity_sequence_number.low;
        ok = PRESPsReader_acknowledgeSample(self->presentation_reader, &reason, &identity,
                                            response != nullptr ? &answer : nullptr, worker);
    } else {
        ok = PRESPsReader_acknowledgeAll(self->presentation_reader, &reason, response != nullptr ? &answer : nullptr,
                                         worker);
    }
    if (!ok) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                         info != nullptr ? "acknowledge failed" : "acknowledge all failed");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DataReader_acknowledge_sample_w_response(DDS_DataReader *self, const DDS_SampleInfo *sample_info,
                                                              const DDS_AckResponseData_t *response_data) {
    static const char *const METHOD_NAME = "DDS_DataReader_acknowledge_sample_w_response";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(sample_info, "sample_info", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return acknowledge(self, sample_info, response_data, METHOD_NAME);
}

DDS_ReturnCode_t DDS_DataReader_acknowledge_sample(DDS_DataReader *self, const DDS_SampleInfo *sample_info) {
    static const char *const METHOD_NAME = "DDS_DataReader_acknowledge_sample";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(sample_info, "sample_info", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DataReader_acknowledge_sample_w_response(self, sample_info, nullptr);
}

DDS_ReturnCode_t DDS_DataReader_acknowledge_all_w_response(DDS_DataReader *self,
                                                           const DDS_AckResponseData_t *response_data) {
    static const char *const METHOD_NAME = "DDS_DataReader_acknowledge_all_w_response";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    return acknowledge(self, nullptr, response_data, METHOD_NAME);
}

DDS_ReturnCode_t DDS_DataReader_acknowledge_all(DDS_DataReader *self) {
    if (badParameter(self, "self", "DDS_DataReader_acknowledge_all")) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_DataReader_acknowledge_all_w_response(self, nullptr);
}

}  // extern "C"
