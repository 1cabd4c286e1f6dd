// The untyped read, take and loan road under every typed reader: checks,
// the core's access, and either a loan of the core's arrays to the
// caller's sequences or a copy into the caller's buffers.
#include <cstring>

#include "infrastructure/activity_scope.h"
#include "infrastructure/untyped_endpoint.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/read_condition_impl.h"
#include "topic/topic_impl.h"

namespace {

constexpr uint32_t SUBMODULE = DDS_SUBMODULE_MASK_SUBSCRIPTION;
constexpr DDS_Long kAnyState = 0xFFFF;

bool badParameter(const void *argument, const char *name, const char *method) {
    if (argument != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

bool isNil(const DDS_InstanceHandle_t *handle) { return handle->isValid == 0; }

// A nil handle or one of the kind this reader makes; otherwise logged.
bool compatible(DDS_DataReader *self, const DDS_InstanceHandle_t *handle, const char *name, const char *method) {
    if (DDS_DataReader_is_instance_handle_compatibleI(self, handle)) return true;
    const bool secure = handle->isValid == 2 || handle->isValid == 4;
    const bool xcdr2 = handle->isValid == 3 || handle->isValid == 4;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_s,
                             "Bad parameter: %s. Incompatible instance handle. Unexpected '%s'-'%s' instance handle",
                             name, secure ? "Secure" : "Non-Secure", xcdr2 ? "xcdr2" : "xcdr");
    return false;
}

uint32_t coreMask(DDS_Long mask, uint32_t defined) {
    return mask == kAnyState ? 0xFFFFFFFFu : static_cast<uint32_t>(mask) & defined;
}

bool legal(DDS_DataReader *self, REDAWorker *worker) {
    return DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                     DDS_BOOLEAN_FALSE, nullptr, worker) != DDS_BOOLEAN_FALSE;
}

// The arguments every sequence read shares.
struct ReadArgs {
    DDS_Boolean *isLoan;
    void ***receivedData;
    DDS_Long *dataCount;
    DDS_SampleInfoSeq *infoSeq;
    DDS_Long dataLength;
    DDS_Long dataMaximum;
    DDS_Boolean dataOwns;
    void *buffer;
    DDS_Long dataSize;
    DDS_Long maxSamples;
};

// What a variant selects: every instance, one instance or the instance
// after a handle, by the three masks or by a read condition.
enum class Scope { kAll, kInstance, kNextInstance };

struct Selection {
    Scope scope = Scope::kAll;
    bool byCondition = false;
    bool take = false;
    const DDS_InstanceHandle_t *handle = nullptr;  // the instance, or the previous one
    const DDS_GUID_t *guid = nullptr;              // instance reads only; optional
    DDS_ReadCondition *condition = nullptr;
    DDS_SampleStateMask sampleStates = 0;
    DDS_ViewStateMask viewStates = 0;
    DDS_InstanceStateMask instanceStates = 0;
};

// What the core call needs after the checks.
struct CoreRequest {
    int32_t maxSamples;
    int lend;
    REDAWorker *worker;
};

// After a successful core access: nothing, a loan or a copy.  Every path
// but the loan finishes the access.
DDS_ReturnCode_t deliver(DDS_DataReader *self, const ReadArgs &a, const CoreRequest &request, void **samples,
                         int32_t count, PRESSampleInfo **infos, const char *method) {
    *a.receivedData = samples;
    *a.dataCount = count;
    PRESPsReader *core = self->presentation_reader;
    if (count == 0) {
        DDS_SampleInfoSeq_set_length(a.infoSeq, 0);
        return DDS_RETCODE_NO_DATA;
    }
    if (request.lend) {
        if (!DDS_SampleInfoSeq_loan_discontiguous(a.infoSeq, reinterpret_cast<DDS_SampleInfo **>(infos), count,
                                                  count)) {
            PRESPsReader_finish(core, samples, infos, count, 0, request.worker);
            *a.receivedData = nullptr;
            *a.dataCount = 0;
            return DDS_RETCODE_ERROR;
        }
        DDS_SampleInfoSeq_set_read_tokenI(a.infoSeq, self, samples);
        return DDS_RETCODE_OK;
    }
    bool ok = DDS_SampleInfoSeq_set_length(a.infoSeq, count) != DDS_BOOLEAN_FALSE;
    for (int32_t i = 0; ok && i < count; ++i) {
        DDS_SampleInfo *element = DDS_SampleInfoSeq_get_reference(a.infoSeq, i);
        ok = element != nullptr &&
             DDS_SampleInfo_copy(element, reinterpret_cast<const DDS_SampleInfo *>(infos[i])) != DDS_BOOLEAN_FALSE;
    }
    // A failed sample copy is an error in every variant.
    if (!PRESPsReader_copyToSampleArray(core, a.buffer, samples, infos, a.dataSize, count, request.worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "samples");
        ok = false;
    }
    PRESPsReader_finish(core, samples, infos, count, 1, request.worker);
    return ok ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// The core's read or take of the selection.
int fetch(PRESPsReader *core, const Selection &sel, const CoreRequest &r, int *reason, void ***samples, int32_t *count,
          PRESSampleInfo ***infos, int32_t *infoCount) {
    const auto *handle = reinterpret_cast<const PRESInstanceHandle *>(sel.handle);
    if (sel.byCondition) {
        PRESCondition *c = DDS_ReadCondition_get_presentation_conditionI(sel.condition);
        switch (sel.scope) {
            case Scope::kAll:
                return (sel.take ? PRESPsReader_takeWCondition : PRESPsReader_readWCondition)(
                    core, reason, samples, count, infos, infoCount, r.maxSamples, c, r.lend, r.worker);
            case Scope::kInstance:
                return (sel.take ? PRESPsReader_takeInstanceWCondition : PRESPsReader_readInstanceWCondition)(
                    core, reason, samples, count, infos, infoCount, r.maxSamples, handle, c, r.lend, r.worker);
            case Scope::kNextInstance:
                return (sel.take ? PRESPsReader_takeNextInstanceWCondition : PRESPsReader_readNextInstanceWCondition)(
                    core, reason, samples, count, infos, infoCount, r.maxSamples, handle, c, r.lend, r.worker);
        }
        return 0;
    }
    const uint32_t s = coreMask(sel.sampleStates, 0x3), v = coreMask(sel.viewStates, 0x3),
                   i = coreMask(sel.instanceStates, 0x7);
    switch (sel.scope) {
        case Scope::kAll:
            return (sel.take ? PRESPsReader_take : PRESPsReader_read)(core, reason, samples, count, infos, infoCount,
                                                                      r.maxSamples, s, v, i, r.lend, r.worker);
        case Scope::kInstance: {
            PRESGuid writer{};
            if (sel.guid != nullptr) {
                std::memcpy(&writer, sel.guid, sizeof(writer) < sizeof(*sel.guid) ? sizeof(writer) : sizeof(*sel.guid));
            }
            return (sel.take ? PRESPsReader_takeInstance : PRESPsReader_readInstance)(
                core, reason, samples, count, infos, infoCount, r.maxSamples, handle,
                sel.guid != nullptr ? &writer : nullptr, s, v, i, r.lend, r.worker);
        }
        case Scope::kNextInstance:
            return (sel.take ? PRESPsReader_takeNextInstance : PRESPsReader_readNextInstance)(
                core, reason, samples, count, infos, infoCount, r.maxSamples, handle, s, v, i, r.lend, r.worker);
    }
    return 0;
}

// Every sequence read: the checks in their order, the core's access, then
// a loan or a copy.
DDS_ReturnCode_t readOrTake(DDS_DataReader *self, const ReadArgs &a, const Selection &sel, const char *method) {
    const char *handleName = sel.scope == Scope::kNextInstance ? "previous_handle" : "a_handle";
    if (badParameter(self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    if (sel.scope != Scope::kAll) {
        if (badParameter(sel.handle, handleName, method)) return DDS_RETCODE_BAD_PARAMETER;
        if (!compatible(self, sel.handle, handleName, method)) return DDS_RETCODE_BAD_PARAMETER;
    }
    if (badParameter(a.receivedData, "received_data", method) || badParameter(a.dataCount, "data_count", method) ||
        badParameter(a.isLoan, "is_loan", method) || badParameter(a.infoSeq, "info_seq", method) ||
        (sel.byCondition && badParameter(sel.condition, "condition", method))) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Only the plain read names its activity.
    qolv::ActivityScope scope;
    if (sel.scope == Scope::kAll && !sel.byCondition) {
        scope.entityActivity(self, "DR", nullptr, DDS_ACTIVITY_READ);
    }
    if (!DDS_Entity_is_enabled(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    if (sel.scope == Scope::kInstance && !sel.byCondition) {
        DDS_Long keyKind = 0;
        const DDS_ReturnCode_t keyResult = DDS_TopicDescription_get_key_kind(self->topic_description, &keyKind);
        if (keyResult != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "key kind");
            return keyResult;
        }
        if ((keyKind == 2) == isNil(sel.handle)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                             keyKind == 2 ? "a_handle (NIL)" : "a_handle (not NIL)");
            return DDS_RETCODE_BAD_PARAMETER;
        }
    }
    const bool agree = DDS_SampleInfoSeq_get_length(a.infoSeq) == a.dataLength &&
                       DDS_SampleInfoSeq_get_maximum(a.infoSeq) == a.dataMaximum &&
                       DDS_SampleInfoSeq_has_ownership(a.infoSeq) == a.dataOwns && (a.dataMaximum <= 0 || a.dataOwns) &&
                       (a.dataMaximum <= 0 || a.maxSamples == DDS_LENGTH_UNLIMITED || a.maxSamples <= a.dataMaximum);
    if (!agree || (sel.byCondition && sel.condition->datareader != self)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRECONDITION_NOT_MET);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    CoreRequest request{};
    request.worker = DDS_DataReader_get_workerI(self);
    if (!legal(self, request.worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    const bool lend = a.dataMaximum == 0;
    if (!lend && a.buffer == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "data_seq_contiguous_buffer_for_copy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *a.isLoan = lend ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    request.lend = lend ? 1 : 0;
    request.maxSamples = a.maxSamples != DDS_LENGTH_UNLIMITED ? a.maxSamples : lend ? -1 : a.dataMaximum;

    void **samples = nullptr;
    PRESSampleInfo **infos = nullptr;
    int32_t count = 0;
    int32_t infoCount = 0;
    int reason = ZUV_RESULT_OK;
    if (!fetch(self->presentation_reader, sel, request, &reason, &samples, &count, &infos, &infoCount)) {
        // The plain and next-instance reads by masks report ERROR; the
        // others the core's reason.
        const bool plainFailure = !sel.byCondition && sel.scope != Scope::kInstance;
        return plainFailure ? DDS_RETCODE_ERROR : DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return deliver(self, a, request, samples, count, infos, method);
}

}  // namespace

extern "C" {

DDS_Boolean DDS_DataReader_is_instance_handle_compatibleI(DDS_DataReader *self, const DDS_InstanceHandle_t *handle) {
    if (self == nullptr || handle == nullptr) return DDS_BOOLEAN_FALSE;
    if (isNil(handle)) return DDS_BOOLEAN_TRUE;
    const uint32_t expected = PRESPsReader_getInstanceHandleKind(self->presentation_reader);
    return static_cast<uint32_t>(handle->isValid) == expected ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

#define QOLV_READ_ARGS                                                                                        \
    ReadArgs {                                                                                                \
        is_loan, received_data, data_count, info_seq, data_seq_len, data_seq_max_len, data_seq_has_ownership, \
            data_seq_contiguous_buffer_for_copy, data_size, max_samples                                       \
    }

DDS_ReturnCode_t DDS_DataReader_read_or_take_untypedI(DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data,
                                                      DDS_Long *data_count, DDS_SampleInfoSeq *info_seq,
                                                      DDS_Long data_seq_len, DDS_Long data_seq_max_len,
                                                      DDS_Boolean data_seq_has_ownership,
                                                      void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size,
                                                      DDS_Long max_samples, DDS_SampleStateMask sample_states,
                                                      DDS_ViewStateMask view_states,
                                                      DDS_InstanceStateMask instance_states, DDS_Boolean take) {
    Selection sel;
    sel.take = take != DDS_BOOLEAN_FALSE;
    sel.sampleStates = sample_states;
    sel.viewStates = view_states;
    sel.instanceStates = instance_states;
    return readOrTake(self, QOLV_READ_ARGS, sel, "DDS_DataReader_read_or_take_untypedI");
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples, DDS_ReadCondition *condition,
    DDS_Boolean take) {
    Selection sel;
    sel.take = take != DDS_BOOLEAN_FALSE;
    sel.byCondition = true;
    sel.condition = condition;
    return readOrTake(self, QOLV_READ_ARGS, sel, "DDS_DataReader_read_or_take_w_condition_untypedI");
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_instance_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *a_handle, const DDS_GUID_t *guid, DDS_SampleStateMask sample_states,
    DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states, DDS_Boolean take) {
    Selection sel;
    sel.scope = Scope::kInstance;
    sel.take = take != DDS_BOOLEAN_FALSE;
    sel.handle = a_handle;
    sel.guid = guid;
    sel.sampleStates = sample_states;
    sel.viewStates = view_states;
    sel.instanceStates = instance_states;
    return readOrTake(self, QOLV_READ_ARGS, sel, "DDS_DataReader_read_or_take_instance_untypedI");
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_instance_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *a_handle, DDS_ReadCondition *condition, DDS_Boolean take) {
    Selection sel;
    sel.scope = Scope::kInstance;
    sel.byCondition = true;
    sel.take = take != DDS_BOOLEAN_FALSE;
    sel.handle = a_handle;
    sel.condition = condition;
    return readOrTake(self, QOLV_READ_ARGS, sel, "DDS_DataReader_read_or_take_instance_w_condition_untypedI");
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_next_instance_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *previous_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
    DDS_InstanceStateMask instance_states, DDS_Boolean take) {
    Selection sel;
    sel.scope = Scope::kNextInstance;
    sel.take = take != DDS_BOOLEAN_FALSE;
    sel.handle = previous_handle;
    sel.sampleStates = sample_states;
    sel.viewStates = view_states;
    sel.instanceStates = instance_states;
    return readOrTake(self, QOLV_READ_ARGS, sel, "DDS_DataReader_read_or_take_next_instance_untypedI");
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_next_instance_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition, DDS_Boolean take) {
    Selection sel;
    sel.scope = Scope::kNextInstance;
    sel.byCondition = true;
    sel.take = take != DDS_BOOLEAN_FALSE;
    sel.handle = previous_handle;
    sel.condition = condition;
    return readOrTake(self, QOLV_READ_ARGS, sel, "DDS_DataReader_read_or_take_next_instance_w_condition_untypedI");
}

#undef QOLV_READ_ARGS

DDS_ReturnCode_t DDS_DataReader_read_or_take_next_sample_untypedI(DDS_DataReader *self, void *received_data,
                                                                  DDS_SampleInfo *sample_info, DDS_Boolean take) {
    static const char *const METHOD_NAME = "DDS_DataReader_read_or_take_next_sample_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(received_data, "received_data", METHOD_NAME) ||
        badParameter(sample_info, "sample_info", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DDS_Entity_is_enabled(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legal(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    int32_t count = 0;
    if (!(take ? PRESPsReader_takeNextSample : PRESPsReader_readNextSample)(
            self->presentation_reader, &reason, received_data, reinterpret_cast<PRESSampleInfo *>(sample_info), &count,
            worker)) {
        return DDS_RETCODE_ERROR;
    }
    return count == 0 ? DDS_RETCODE_NO_DATA : DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataReader_return_loan_untypedI(DDS_DataReader *self, void **received_data,
                                                     DDS_SampleInfoSeq *info_seq) {
    static const char *const METHOD_NAME = "DDS_DataReader_return_loan_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(info_seq, "info_seq", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DDS_Entity_is_enabled(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legal(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    void *token1 = nullptr;
    void *token2 = nullptr;
    DDS_SampleInfoSeq_get_read_tokenI(info_seq, &token1, &token2);
    if (token1 != self || token2 != received_data || received_data == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PRECONDITION_NOT_MET);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    auto **infos = reinterpret_cast<PRESSampleInfo **>(DDS_SampleInfoSeq_get_discontiguous_bufferI(info_seq));
    const int32_t count = DDS_SampleInfoSeq_get_maximum(info_seq);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (!DDS_SampleInfoSeq_unloan(info_seq)) {
        // The samples still go back to the core: a failed unloan must not
        // keep the access open for ever.
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "unloan info_seq");
        result = DDS_RETCODE_ERROR;
    }
    DDS_SampleInfoSeq_set_read_tokenI(info_seq, nullptr, nullptr);
    PRESPsReader_finish(self->presentation_reader, received_data, infos, count, 1, worker);
    return result;
}

DDS_ReturnCode_t DDS_DataReader_get_key_value_untypedI(DDS_DataReader *self, void *key_holder,
                                                       const DDS_InstanceHandle_t *handle) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_key_value_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(key_holder, "key_holder", METHOD_NAME) ||
        badParameter(handle, "handle (NULL)", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!compatible(self, handle, "handle", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    if (!DDS_Entity_is_enabled(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    DDS_Long keyKind = 0;
    const DDS_ReturnCode_t keyResult = DDS_TopicDescription_get_key_kind(self->topic_description, &keyKind);
    if (keyResult != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "key kind");
        return keyResult;
    }
    if (keyKind == 0) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "get key for unkeyed type");
        return DDS_RETCODE_OK;
    }
    if (isNil(handle)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "handle (NIL)");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legal(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESPsReader_getKey(self->presentation_reader, &reason, key_holder,
                             reinterpret_cast<const PRESInstanceHandle *>(handle), worker)) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

DDS_InstanceHandle_t DDS_DataReader_lookup_instance_untypedI(DDS_DataReader *self, const void *key_holder) {
    static const char *const METHOD_NAME = "DDS_DataReader_lookup_instance_untypedI";
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    if (badParameter(self, "self", METHOD_NAME) || badParameter(key_holder, "key_holder", METHOD_NAME)) {
        return handle;
    }
    if (!DDS_Entity_is_enabled(&self->as_entity)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return handle;
    }
    DDS_Long keyKind = 0;
    if (DDS_TopicDescription_get_key_kind(self->topic_description, &keyKind) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "key kind");
        return handle;
    }
    if (keyKind == 0) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "lookup instance for unkeyed type");
        return handle;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legal(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return handle;
    }
    if (!PRESPsReader_lookupInstance(self->presentation_reader, key_holder,
                                     reinterpret_cast<PRESInstanceHandle *>(&handle), worker)) {
        handle = DDS_HANDLE_NIL;
    }
    return handle;
}

}  // extern "C"
