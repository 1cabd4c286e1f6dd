// Application-level acknowledgment: a reader whose reliability asks the
// application to acknowledge tells the writers which samples it is done
// with, optionally with an answer of its own.  Beside it, the other calls
// that hand the core what the application knows of a writer's stream:
// waiting for the writers' history, and the last sequence number it has.
#include "dds_c/dds_c_cookie.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_guid.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscription_helpers.h"

// Turns the application's word about a writer's stream into calls on the core reader. The six
// acknowledge entry points meet in acknowledge(), the forms without a response by way of their
// _w_response form with a null response. The waiting and last-number calls take the same course on
// their own: parameters first, then the worker, checkUsable, conversion to the core's types, the
// core call, and its reason turned into a DDS return code. No state is kept here; what changes or
// is waited for lies behind presentation_reader.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

using qolv::subscription::badParameter;

// Enabled, and legal on this thread.
DDS_ReturnCode_t checkUsable(DDS_DataReader *self, REDAWorker *worker, const char *method) {
    // This test comes first, so a disabled reader gets NOT_ENABLED even where the call would also
    // be illegal on this thread.
    if (!DDS_Entity_is_enabled(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    // The answer depends on the worker as well as on the reader's exclusive area, so the same
    // reader can be usable from one thread and refused on another.
    if (!DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                   DDS_BOOLEAN_FALSE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    return DDS_RETCODE_OK;
}

// Selects the core call and decides whether the sample information is read: kAll is the one value
// with which info may be null.
enum class Reach { kAll, kSample, kUpThrough };

// The road of every form: kAll acknowledges everything read; the others
// the sample the information names (and, up through, its writer's
// earlier ones).
DDS_ReturnCode_t acknowledge(DDS_DataReader *self, const DDS_SampleInfo *info, const DDS_AckResponseData_t *response,
                             Reach reach, const char *method) {
    // self is used without a test here; the public functions have checked it, and any new caller
    // must do so too.
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    // Opened before checkUsable, so a refusal logged there already falls within the reader's
    // acknowledge activity.
    qolv::ActivityScope scope;
    scope.entity(self, "DR", nullptr);
    scope.activity(DDS_ACTIVITY_ACK_SAMPLES);
    const DDS_ReturnCode_t usable = checkUsable(self, worker, method);
    if (usable != DDS_RETCODE_OK) return usable;
    // The converted response lives in this frame, so the pointer given to the core is good only
    // until this function returns.
    PRESSequenceOctet answer{};
    if (response != nullptr) DDS_AckResponseData_to_presentation_qos_policy(response, &answer);
    int reason = ZUV_RESULT_OK;
    int ok = 0;
    // Null is kept as null, so the core can tell "no response" from a response that is merely
    // empty: the latter still arrives as a non-null pointer.
    const PRESSequenceOctet *coreAnswer = response != nullptr ? &answer : nullptr;
    if (reach != Reach::kAll) {
        // A sample is named by its writer's GUID and its sequence number, both taken from info, so
        // the caller needs the sample's information but not its data.
        PRESSampleIdentity identity{};
        DDS_GUID_copy_to_pres_guid(&info->sample_identity_guid, &identity.writerGuid);
        // The number is 64 bits wide in two halves and both must be copied: high 1 with low 5 is 1
        // * 4294967296 + 5 = 4294967301, not 5.
        identity.sequenceNumber.high = info->sample_identity_sequence_number.high;
        identity.sequenceNumber.low = info->sample_identity_sequence_number.low;
        // Both calls take the same arguments and differ in range: for number 7 the first covers 7
        // alone, the second also that writer's earlier ones, such as 5 and 6.
        ok = reach == Reach::kSample
                 ? PRESPsReader_acknowledgeSample(self->presentation_reader, &reason, &identity, coreAnswer, worker)
                 : PRESPsReader_acknowledgeUpThroughSample(self->presentation_reader, &reason, &identity, coreAnswer,
                                                           worker);
    } else {
        // No identity is built on this road, since info is null here.
        ok = PRESPsReader_acknowledgeAll(self->presentation_reader, &reason, response != nullptr ? &answer : nullptr,
                                         worker);
    }
    // ok alone decides success; reason is read only after a failure, to choose the return code.
    if (!ok) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                         reach != Reach::kAll ? "acknowledge failed" : "acknowledge all failed");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// The response is deliberately not checked: null is a valid value and means that no response goes
// with the acknowledgment. The sample information must be there, because acknowledge() reads it
// for every reach but kAll.
DDS_ReturnCode_t DDS_DataReader_acknowledge_sample_w_response(DDS_DataReader *self, const DDS_SampleInfo *sample_info,
                                                              const DDS_AckResponseData_t *response_data) {
    static const char *const METHOD_NAME = "DDS_DataReader_acknowledge_sample_w_response";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(sample_info, "sample_info", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return acknowledge(self, sample_info, response_data, Reach::kSample, METHOD_NAME);
}

// The parameters are checked here as well as in the form called below, so a bad one is logged
// under the name the application used. Later failures are logged under the _w_response name.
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
    // The null information is allowed only together with kAll; any other reach would dereference
    // it.
    return acknowledge(self, nullptr, response_data, Reach::kAll, METHOD_NAME);
}

DDS_ReturnCode_t DDS_DataReader_acknowledge_all(DDS_DataReader *self) {
    if (badParameter(self, "self", "DDS_DataReader_acknowledge_all")) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_DataReader_acknowledge_all_w_response(self, nullptr);
}

DDS_ReturnCode_t DDS_DataReader_acknowledge_up_through_sample_w_response(DDS_DataReader *self,
                                                                         const DDS_SampleInfo *sample_info,
                                                                         const DDS_AckResponseData_t *response_data) {
    static const char *const METHOD_NAME = "DDS_DataReader_acknowledge_up_through_sample_w_response";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(sample_info, "sample_info", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The sample information marks the upper end of the range, so acknowledging the newest sample
    // handled so far covers that writer's earlier ones in one call.
    return acknowledge(self, sample_info, response_data, Reach::kUpThrough, METHOD_NAME);
}

DDS_ReturnCode_t DDS_DataReader_acknowledge_up_through_sample(DDS_DataReader *self, const DDS_SampleInfo *sample_info) {
    static const char *const METHOD_NAME = "DDS_DataReader_acknowledge_up_through_sample";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(sample_info, "sample_info", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DataReader_acknowledge_up_through_sample_w_response(self, sample_info, nullptr);
}

// Holds the calling thread until the core reports the history complete, fails, or max_wait runs
// out. The three outcomes are OK, a translated reason, and TIMEOUT.
DDS_ReturnCode_t DDS_DataReader_wait_for_historical_data(DDS_DataReader *self, const DDS_Duration_t *max_wait) {
    static const char *const METHOD_NAME = "DDS_DataReader_wait_for_historical_data";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(max_wait, "max_wait", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    qolv::ActivityScope scope;
    scope.entity(self, "DR", nullptr);
    scope.activity(DDS_ACTIVITY_WAIT_FOR_HISTORICAL_DATA);
    const DDS_ReturnCode_t usable = checkUsable(self, worker, METHOD_NAME);
    if (usable != DDS_RETCODE_OK) return usable;
    // The core measures the wait in its own time format, hence the conversion; max_wait itself is
    // left unchanged.
    ZUVNtpTime wait{};
    DDS_Duration_to_ntp_time(max_wait, &wait);
    int reason = ZUV_RESULT_OK;
    if (PRESPsReader_waitForHistoricalData(self->presentation_reader, &reason, &wait, worker)) return DDS_RETCODE_OK;
    // Running out of time is an ordinary outcome of a bounded wait, so it returns before the error
    // is logged.
    if (reason == ZUV_RESULT_TIMEOUT) return DDS_RETCODE_TIMEOUT;
    DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "wait_for_historical_data");
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

// Tells the core the last sequence number of one writer, named by its publication handle. value is
// handed on as given, without a check here.
DDS_ReturnCode_t DDS_DataReader_set_last_publication_sequence_number(DDS_DataReader *self,
                                                                     const DDS_InstanceHandle_t *publication_handle,
                                                                     DDS_Long value,
                                                                     const DDS_SequenceNumber_t *sequence_number) {
    static const char *const METHOD_NAME = "DDS_DataReader_set_last_publication_sequence_number";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    // Null and the nil handle are refused alike, since neither names a writer. This must come
    // before the conversion to a GUID, which reads the handle.
    if (publication_handle == nullptr || DDS_InstanceHandle_equals(publication_handle, &DDS_HANDLE_NIL)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "publication_handle");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (badParameter(sequence_number, "sequence_number", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    const DDS_ReturnCode_t usable = checkUsable(self, worker, METHOD_NAME);
    if (usable != DDS_RETCODE_OK) return usable;
    PRESGuid writer{};
    // The core knows writers by GUID, so the handle is converted before the call.
    DDS_InstanceHandle_to_pres_guid(publication_handle, &writer);
    // The initializer is positional: high first, then low. Exchanged halves would turn number 5
    // into 5 * 4294967296.
    const REDASequenceNumber last{sequence_number->high, sequence_number->low};
    int reason = ZUV_RESULT_OK;
    if (!PRESPsReader_setLastReceivedSn(self->presentation_reader, &reason, &writer, value, &last, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "set_last_publication_sequence_number");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
