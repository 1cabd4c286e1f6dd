// The untyped read, take and loan road under every typed reader: checks,
// the core's access, and either a loan of the core's arrays to the
// caller's sequences or a copy into the caller's buffers.
#include <cstring>

#include "infrastructure/activity_scope.h"
#include "infrastructure/domain_participant_globals.h"
#include "infrastructure/sequence_shape.h"
#include "infrastructure/untyped_endpoint.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/read_condition_impl.h"
#include "subscription/subscription_helpers.h"
#include "topic/topic_impl.h"

// Seven C entry points hand a caller's read to the presentation reader, and three more return a
// loan, fetch a key or look up an instance. Six of the seven only fill a DDS_ReadRequestI and meet
// in DDS_DataReader_read_or_take_requestI, which checks arguments, enablement, key kind, sequences
// and legality in that order before the core is called once. deliver then turns the core's result
// into a loan, a copy or NO_DATA. A loan stays open across calls: the info sequence carries a
// token pair that DDS_DataReader_return_loan_untypedI must match before it closes the access.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// coreMask compares a state mask with this whole value before it trims any bits, so the any-state
// mask isn't cut down to the defined states.
constexpr DDS_Long kAnyState = 0xFFFF;

using qolv::subscription::badParameter;

// Only isValid decides whether a handle is nil; the rest of the handle is not looked at.
bool isNil(const DDS_InstanceHandle_t *handle) { return handle->isValid == 0; }

// A nil handle or one of the kind this reader makes; otherwise logged.
bool compatible(DDS_DataReader *self, const DDS_InstanceHandle_t *handle, const char *name, const char *method) {
    // The handle must not be null here, because the log text below reads its isValid. Callers
    // therefore run badParameter on it first.
    if (DDS_DataReader_is_instance_handle_compatibleI(self, handle)) return true;
    // The kind packs two properties into one number: 2 and 4 are secure, 3 and 4 are xcdr2. A
    // handle of kind 4 is thus logged as 'Secure'-'xcdr2', and one of kind 1 as
    // 'Non-Secure'-'xcdr'.
    const bool secure = handle->isValid == 2 || handle->isValid == 4;
    const bool xcdr2 = handle->isValid == 3 || handle->isValid == 4;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_s,
                             "Bad parameter: %s. Incompatible instance handle. Unexpected '%s'-'%s' instance handle",
                             name, secure ? "Secure" : "Non-Secure", xcdr2 ? "xcdr2" : "xcdr");
    return false;
}

// The any-state mask becomes all ones; any other mask loses the bits outside the defined ones.
// With defined 0x3, 0xFFFF gives 0xFFFFFFFF, while 0x5 gives 0x1.
uint32_t coreMask(DDS_Long mask, uint32_t defined) {
    return mask == kAnyState ? 0xFFFFFFFFu : static_cast<uint32_t>(mask) & defined;
}

// Asks the participant whether this worker may operate under the reader's exclusive area. The
// worker must already be looked up; legal() is the shortcut that can avoid the lookup.
bool legalWith(DDS_DataReader *self, REDAWorker *worker) {
    return DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                     DDS_BOOLEAN_FALSE, nullptr, worker) != DDS_BOOLEAN_FALSE;
}

// The process's globals, whose address never changes: a read asks them
// on every call whether any thread runs a listener.
DDS_DomainParticipantGlobals *const g_globals = DDS_DomainParticipantGlobals_get_instanceI();

// Legal unless the calling thread runs a listener callback that forbids
// it: its worker is looked up (into *worker) only while some thread runs
// one (the count read in place, as the globals read it).
bool legal(DDS_DataReader *self, REDAWorker **worker) {
    // On this path *worker is left as the caller set it, which is null in the request function.
    // Code further down, such as lendOut, can therefore receive a null worker.
    if (g_globals->workers_in_callback.load(std::memory_order_relaxed) == 0) return true;
    *worker = DDS_DataReader_get_workerI(self);
    return legalWith(self, *worker);
}

// The name each variant reports under.
const char *methodOf(const DDS_ReadRequestI &r) {
    // Rows are indexed by the core's scope value and columns by byCondition, so the row order must
    // follow the numeric order of the PRES_READ_SCOPE values: all, instance, next instance. A new
    // scope needs a row of its own.
    static const char *const kNames[3][2] = {
        {"DDS_DataReader_read_or_take_untypedI", "DDS_DataReader_read_or_take_w_condition_untypedI"},
        {"DDS_DataReader_read_or_take_instance_untypedI", "DDS_DataReader_read_or_take_instance_w_condition_untypedI"},
        {"DDS_DataReader_read_or_take_next_instance_untypedI",
         "DDS_DataReader_read_or_take_next_instance_w_condition_untypedI"},
    };
    return kNames[r.core.scope][r.byCondition ? 1 : 0];
}

// The arguments, in their order.
bool badArguments(DDS_DataReader *self, const DDS_ReadRequestI &r, const char *method) {
    // The handle is reported under the name the public function gives its parameter, so the log
    // matches what the caller wrote.
    const char *handleName = r.core.scope == PRES_READ_SCOPE_NEXT_INSTANCE ? "previous_handle" : "a_handle";
    if (badParameter(self, "self", method)) return true;
    // The null test must stay ahead of compatible(), which dereferences the handle when it logs. A
    // read over all instances uses no handle, so neither test runs for it.
    if (r.core.scope != PRES_READ_SCOPE_ALL &&
        (badParameter(r.handle, handleName, method) || !compatible(self, r.handle, handleName, method))) {
        return true;
    }
    // The copy buffer is not tested here, because it is needed only when samples are copied;
    // checkSequences decides that later. The condition is tested now since checkSequences reads
    // its datareader.
    return badParameter(r.receivedData, "received_data", method) || badParameter(r.dataCount, "data_count", method) ||
           badParameter(r.isLoan, "is_loan", method) || badParameter(r.infoSeq, "info_seq", method) ||
           (r.byCondition && badParameter(r.condition, "condition", method));
}

// An instance read by the masks names a nil handle exactly when the topic
// has no key.
DDS_ReturnCode_t checkKeyKind(DDS_DataReader *self, const DDS_InstanceHandle_t *handle, const char *method) {
    // Called only for an instance read by masks. Reads by condition and next-instance reads skip
    // it, so a nil handle gets past the checks there.
    DDS_Long keyKind = 0;
    const DDS_ReturnCode_t keyResult = DDS_TopicDescription_get_key_kind(self->topic_description, &keyKind);
    if (keyResult != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "key kind");
        // The lookup's own code is passed on, not a general error, and the request function
        // returns it unchanged.
        return keyResult;
    }
    // The two sides must differ. Kind 2 with a nil handle is true == true and fails; kind 2 with a
    // real handle passes. Kind 0 with a nil handle passes, and kind 0 with a real handle is false
    // == false and fails.
    if ((keyKind == 2) == isNil(handle)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         keyKind == 2 ? "a_handle (NIL)" : "a_handle (not NIL)");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

// The two sequences agree, the call is legal, and the core's request says
// how many samples go out and how; *infos is the info sequence's own
// array (null when it has none).
DDS_ReturnCode_t checkSequences(DDS_DataReader *self, DDS_ReadRequestI &r, REDAWorker **worker, DDS_SampleInfo **infos,
                                const char *method) {
    // The data sequence arrives as loose numbers, while the info sequence is inspected here, so
    // the two can be compared although this layer doesn't know the sample type.
    const auto info = qolv::seq::shapeOf(r.infoSeq);
    *infos = info.contiguous;
    // Both sequences must have the same length, maximum and ownership, as they are filled index by
    // index. A positive maximum without ownership is refused, which stops a sequence still holding
    // a loan from being reused. A limit may not exceed the room: with maximum 10, a limit of 5
    // passes, a limit of 20 fails, and unlimited passes.
    const bool agree = info.length == r.dataLength && info.maximum == r.dataMaximum && info.owned == r.dataOwns &&
                       (r.dataMaximum <= 0 || r.dataOwns) &&
                       (r.dataMaximum <= 0 || r.maxSamples == DDS_LENGTH_UNLIMITED || r.maxSamples <= r.dataMaximum);
    // A condition made on another reader is refused with the same code as mismatched sequences,
    // since it selects among that other reader's samples.
    if (!agree || (r.byCondition && r.condition->datareader != self)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PRECONDITION_NOT_MET);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Comes after the sequence test, so a call that is wrong in both ways reports
    // PRECONDITION_NOT_MET.
    if (!legal(self, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    // A maximum of zero means that the caller has no storage, and this alone selects the loan. Any
    // other maximum selects the copy and makes the buffer mandatory.
    const bool lend = r.dataMaximum == 0;
    if (!lend && r.buffer == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "data_seq_contiguous_buffer_for_copy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *r.isLoan = lend ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    r.core.lend = lend ? 1 : 0;
    // An explicit limit is passed through. Unlimited becomes -1 for a loan, but for a copy it
    // becomes the sequence's maximum so that the core can't select more than the buffer holds.
    // With maximum 10 and no limit, a copy asks for at most 10.
    r.core.maxSamples = r.maxSamples != DDS_LENGTH_UNLIMITED ? r.maxSamples : lend ? -1 : r.dataMaximum;
    return DDS_RETCODE_OK;
}

// A copy is made by the core in the same call: the samples into the
// caller's buffer, their information into the (owned, as large) info
// sequence's own array.
void copyInCore(DDS_ReadRequestI &r, DDS_SampleInfo *infos) {
    // The three members are cleared first so that both early returns leave a null copyBuffer.
    // deliver reads that null as a sign that the core made no copy.
    r.core.copyBuffer = nullptr;
    r.core.copySize = 0;
    r.core.infoBuffer = nullptr;
    if (r.core.lend != 0) return;
    // Without one contiguous array the core has nowhere to write the information in a row, so
    // deliver goes through copyOut instead.
    if (infos == nullptr) return;  // copied afterwards, element by element
    r.core.copyBuffer = r.buffer;
    r.core.copySize = r.dataSize;
    // The cast relies on DDS_SampleInfo and PRESSampleInfo having the same layout; a change to one
    // must be made to the other.
    r.core.infoBuffer = reinterpret_cast<PRESSampleInfo *>(infos);
}

// The selection in the core's terms: with the maximum and the loan set by
// the checks, every member the core reads is written here.
void selectInCore(DDS_ReadRequestI &r, DDS_SampleInfo *infos) {
    // Must run after checkSequences, because copyInCore branches on the lend flag set there.
    copyInCore(r, infos);
    // The handle is passed by pointer and not copied here, so it has to stay valid until the core
    // call returns.
    r.core.instance = reinterpret_cast<const PRESInstanceHandle *>(r.handle);
    if (r.byCondition) {
        r.core.condition = DDS_ReadCondition_get_presentation_conditionI(r.condition);
        r.core.sampleStates = r.core.viewStates = r.core.instanceStates = 0;  // the condition's masks rule
        return;
    }
    r.core.condition = nullptr;
    // Two sample states and two view states are defined, hence 0x3, against three instance states,
    // hence 0x7. Undefined bits in the caller's masks are dropped silently instead of being
    // refused.
    r.core.sampleStates = coreMask(r.sampleStates, 0x3);
    r.core.viewStates = coreMask(r.viewStates, 0x3);
    r.core.instanceStates = coreMask(r.instanceStates, 0x7);
}

// The core's arrays lent to the caller's sequences; the access stays open
// until the loan comes back.
DDS_ReturnCode_t lendOut(DDS_DataReader *self, DDS_ReadRequestI &r, REDAWorker *worker) {
    // Entered only with a count above zero, while the core's access is still open.
    PRESReadRequest &core = r.core;
    // Length and maximum are both set to the count. DDS_DataReader_return_loan_untypedI depends on
    // that maximum to know how many samples go back. If the loan fails, the access is finished at
    // once and the outputs deliver has already written are cleared, so the caller holds no pointer
    // into the core's arrays.
    if (!DDS_SampleInfoSeq_loan_discontiguous(r.infoSeq, reinterpret_cast<DDS_SampleInfo **>(core.infos), core.count,
                                              core.count)) {
        (void)PRESPsReader_finish(self->presentation_reader, core.samples, core.infos, core.count, 0, worker);
        *r.receivedData = nullptr;
        *r.dataCount = 0;
        return DDS_RETCODE_ERROR;
    }
    // The pair records which reader lent and which sample array it lent. The caller got the same
    // array through *received_data and must hand that very pointer back.
    DDS_SampleInfoSeq_set_read_tokenI(r.infoSeq, self, core.samples);
    return DDS_RETCODE_OK;
}

// The samples and their information copied into the caller's sequences;
// the access ends.
DDS_ReturnCode_t copyOut(DDS_DataReader *self, DDS_ReadRequestI &r, const char *method) {
    // Used when the info sequence gave no contiguous array, so the core returned its own arrays
    // and the access is still open.
    PRESReadRequest &core = r.core;
    PRESPsReader *reader = self->presentation_reader;
    // The length is set first so that get_reference can reach each index below the count. A
    // failure here skips the loop but not the finishing call.
    bool ok = DDS_SampleInfoSeq_set_length(r.infoSeq, core.count) != DDS_BOOLEAN_FALSE;
    // Stops at the first element that can't be reached or copied; the elements before it stay
    // filled in.
    for (int32_t i = 0; ok && i < core.count; ++i) {
        DDS_SampleInfo *element = DDS_SampleInfoSeq_get_reference(r.infoSeq, i);
        ok = element != nullptr &&
             DDS_SampleInfo_copy(element, reinterpret_cast<const DDS_SampleInfo *>(core.infos[i])) != DDS_BOOLEAN_FALSE;
    }
    // A failed sample copy is an error in every variant; the access ends
    // either way.
    if (!PRESPsReader_copyAndFinish(reader, &core, r.buffer, r.dataSize)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "samples");
        ok = false;
    }
    return ok ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// The copy the core made: the information is in place, the sequence
// takes its length.
DDS_ReturnCode_t copiedInCore(DDS_ReadRequestI &r, const char *method) {
    // Tries the direct change of length first and falls back to the sequence's own function when
    // that is refused. The length is set even if a sample copy failed, so the error return below
    // doesn't mean the sequence is unchanged.
    const bool ok = qolv::seq::setLengthInPlace(r.infoSeq, r.core.count) ||
                    DDS_SampleInfoSeq_set_length(r.infoSeq, r.core.count) != DDS_BOOLEAN_FALSE;
    // A failed sample copy is logged and outranks the result of setting the length. No finishing
    // call is made here, unlike in copyOut.
    if (r.core.copyFailed != 0) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "samples");
        return DDS_RETCODE_ERROR;
    }
    return ok ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// After a successful core access: nothing, a loan or a copy.
DDS_ReturnCode_t deliver(DDS_DataReader *self, DDS_ReadRequestI &r, REDAWorker *worker, const char *method) {
    *r.receivedData = r.core.samples;
    *r.dataCount = r.core.count;
    // The info sequence is emptied so that lengths from an earlier read don't survive. No loan is
    // set up and no finishing call is made, so there is nothing for the caller to return after
    // NO_DATA.
    if (r.core.count == 0) {
        DDS_SampleInfoSeq_set_length(r.infoSeq, 0);
        return DDS_RETCODE_NO_DATA;
    }
    // From here on the count is positive. The lend flag decides first; after that, a non-null
    // copyBuffer tells a copy already made by the core from one still to be made.
    if (r.core.lend) return lendOut(self, r, worker);
    return r.core.copyBuffer != nullptr ? copiedInCore(r, method) : copyOut(self, r, method);
}

// Declares r in the calling function and reads that function's parameters by name, so each wrapper
// must keep exactly these parameter names. Members not assigned here keep the struct's own initial
// values: byCondition has to start false, because the wrappers that read by masks never set it.
#define QOLV_READ_REQUEST(TAKE, SCOPE)                 \
    DDS_ReadRequestI r;                                \
    r.isLoan = is_loan;                                \
    r.receivedData = received_data;                    \
    r.dataCount = data_count;                          \
    r.infoSeq = info_seq;                              \
    r.dataLength = data_seq_len;                       \
    r.dataMaximum = data_seq_max_len;                  \
    r.dataOwns = data_seq_has_ownership;               \
    r.buffer = data_seq_contiguous_buffer_for_copy;    \
    r.dataSize = data_size;                            \
    r.maxSamples = max_samples;                        \
    r.core.take = (TAKE) != DDS_BOOLEAN_FALSE ? 1 : 0; \
    r.core.scope = (SCOPE)

}  // namespace

extern "C" {

// A null reader or handle is incompatible, while a nil handle suits each reader. Otherwise the
// handle's kind must equal the one kind this reader's core reports, so a handle from a reader with
// other security or encoding settings is refused.
DDS_Boolean DDS_DataReader_is_instance_handle_compatibleI(DDS_DataReader *self, const DDS_InstanceHandle_t *handle) {
    if (self == nullptr || handle == nullptr) return DDS_BOOLEAN_FALSE;
    if (isNil(handle)) return DDS_BOOLEAN_TRUE;
    const uint32_t expected = PRESPsReader_getInstanceHandleKind(self->presentation_reader);
    return static_cast<uint32_t>(handle->isValid) == expected ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// The request must not be null, as it is dereferenced before any check. It is also changed: the
// checks and selectInCore write its core members, and the core leaves its results there.
DDS_ReturnCode_t DDS_DataReader_read_or_take_requestI(DDS_DataReader *self, DDS_ReadRequestI *request) {
    DDS_ReadRequestI &r = *request;
    const char *method = methodOf(r);
    if (badArguments(self, r, method)) return DDS_RETCODE_BAD_PARAMETER;
    // Only the plain read names its activity.
    qolv::ActivityScope scope;
    if (r.core.scope == PRES_READ_SCOPE_ALL && !r.byCondition) {
        scope.entries(&self->activity_entity, &self->activity_read);
    }
    // self is known to be non-null only after badArguments, so this test can't move above it.
    if (!PRESPsReader_isEnabled(self->presentation_reader)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    // The condition variant is let through without this check, so only the core judges its handle
    // against the key kind.
    if (r.core.scope == PRES_READ_SCOPE_INSTANCE && !r.byCondition) {
        const DDS_ReturnCode_t rc = checkKeyKind(self, r.handle, method);
        if (rc != DDS_RETCODE_OK) return rc;
    }
    // Stays null unless legal() needed a lookup.
    REDAWorker *worker = nullptr;
    DDS_SampleInfo *infos = nullptr;
    const DDS_ReturnCode_t rc = checkSequences(self, r, &worker, &infos, method);
    if (rc != DDS_RETCODE_OK) return rc;
    // Changes to the request end here; infos is the array checkSequences found, and it settles
    // whether the core can copy.
    selectInCore(r, infos);
    int reason = ZUV_RESULT_OK;
    // On failure *isLoan has already been written, but *receivedData and *dataCount have not,
    // because only deliver sets them.
    if (!PRESPsReader_readOrTake(self->presentation_reader, &reason, &r.core)) {
        // The plain and next-instance reads by masks report ERROR; the
        // others the core's reason.
        const bool plainFailure = !r.byCondition && r.core.scope != PRES_READ_SCOPE_INSTANCE;
        // A failed read over all instances by masks gives ERROR whatever the reason says, whereas
        // an instance read, or any read by condition, translates the reason into a return code.
        return plainFailure ? DDS_RETCODE_ERROR : DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return deliver(self, r, worker, method);
}

// The data sequence comes in as length, maximum, ownership, buffer and element size, because its
// type is known only to the typed caller. On a loan *received_data points at the core's sample
// pointers, and the caller must give them back.
DDS_ReturnCode_t DDS_DataReader_read_or_take_untypedI(DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data,
                                                      DDS_Long *data_count, DDS_SampleInfoSeq *info_seq,
                                                      DDS_Long data_seq_len, DDS_Long data_seq_max_len,
                                                      DDS_Boolean data_seq_has_ownership,
                                                      void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size,
                                                      DDS_Long max_samples, DDS_SampleStateMask sample_states,
                                                      DDS_ViewStateMask view_states,
                                                      DDS_InstanceStateMask instance_states, DDS_Boolean take) {
    QOLV_READ_REQUEST(take, PRES_READ_SCOPE_ALL);
    r.sampleStates = sample_states;
    r.viewStates = view_states;
    r.instanceStates = instance_states;
    return DDS_DataReader_read_or_take_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples, DDS_ReadCondition *condition,
    DDS_Boolean take) {
    // The state masks are left alone, since selectInCore writes zeros to the core for a read by
    // condition.
    QOLV_READ_REQUEST(take, PRES_READ_SCOPE_ALL);
    r.byCondition = true;
    r.condition = condition;
    return DDS_DataReader_read_or_take_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_instance_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *a_handle, const DDS_GUID_t *guid, DDS_SampleStateMask sample_states,
    DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states, DDS_Boolean take) {
    // This scope with masks is the one combination that runs checkKeyKind, so a_handle must be nil
    // or not according to the topic's key.
    QOLV_READ_REQUEST(take, PRES_READ_SCOPE_INSTANCE);
    r.handle = a_handle;
    r.guid = guid;
    r.sampleStates = sample_states;
    r.viewStates = view_states;
    r.instanceStates = instance_states;
    return DDS_DataReader_read_or_take_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_instance_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *a_handle, DDS_ReadCondition *condition, DDS_Boolean take) {
    // The handle's kind is still checked by badArguments, but its nilness is not.
    QOLV_READ_REQUEST(take, PRES_READ_SCOPE_INSTANCE);
    r.byCondition = true;
    r.handle = a_handle;
    r.condition = condition;
    return DDS_DataReader_read_or_take_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_next_instance_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *previous_handle, DDS_SampleStateMask sample_states, DDS_ViewStateMask view_states,
    DDS_InstanceStateMask instance_states, DDS_Boolean take) {
    // previous_handle may be nil, since a nil handle counts as compatible and the key kind isn't
    // consulted for this scope. A null pointer is still refused.
    QOLV_READ_REQUEST(take, PRES_READ_SCOPE_NEXT_INSTANCE);
    r.handle = previous_handle;
    r.sampleStates = sample_states;
    r.viewStates = view_states;
    r.instanceStates = instance_states;
    return DDS_DataReader_read_or_take_requestI(self, &r);
}

DDS_ReturnCode_t DDS_DataReader_read_or_take_next_instance_w_condition_untypedI(
    DDS_DataReader *self, DDS_Boolean *is_loan, void ***received_data, DDS_Long *data_count,
    DDS_SampleInfoSeq *info_seq, DDS_Long data_seq_len, DDS_Long data_seq_max_len, DDS_Boolean data_seq_has_ownership,
    void *data_seq_contiguous_buffer_for_copy, DDS_Long data_size, DDS_Long max_samples,
    const DDS_InstanceHandle_t *previous_handle, DDS_ReadCondition *condition, DDS_Boolean take) {
    // On failure this variant reports the core's translated reason, while the one by masks above
    // reports ERROR.
    QOLV_READ_REQUEST(take, PRES_READ_SCOPE_NEXT_INSTANCE);
    r.byCondition = true;
    r.handle = previous_handle;
    r.condition = condition;
    return DDS_DataReader_read_or_take_requestI(self, &r);
}

#undef QOLV_READ_REQUEST

// Copies one sample into the caller's own storage, so there is no loan to return and no sequence
// to check.
DDS_ReturnCode_t DDS_DataReader_read_or_take_next_sample_untypedI(DDS_DataReader *self, void *received_data,
                                                                  DDS_SampleInfo *sample_info, DDS_Boolean take) {
    static const char *const METHOD_NAME = "DDS_DataReader_read_or_take_next_sample_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(received_data, "received_data", METHOD_NAME) ||
        badParameter(sample_info, "sample_info", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!PRESPsReader_isEnabled(self->presentation_reader)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    // The worker is looked up on each call, without the shortcut in legal(), because the core call
    // below takes it as an argument.
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legalWith(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    int32_t count = 0;
    // Both core functions take the same arguments, so the choice is made on the function alone.
    // Any failure becomes ERROR and the reason is dropped.
    if (!(take ? PRESPsReader_takeNextSample : PRESPsReader_readNextSample)(
            self->presentation_reader, &reason, received_data, reinterpret_cast<PRESSampleInfo *>(sample_info), &count,
            worker)) {
        return DDS_RETCODE_ERROR;
    }
    // A successful core call can still find nothing; the count then is zero and the caller must
    // not use received_data or sample_info.
    return count == 0 ? DDS_RETCODE_NO_DATA : DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataReader_return_loan_untypedI(DDS_DataReader *self, void **received_data,
                                                     DDS_SampleInfoSeq *info_seq) {
    static const char *const METHOD_NAME = "DDS_DataReader_return_loan_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(info_seq, "info_seq", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!PRESPsReader_isEnabled(self->presentation_reader)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legalWith(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    void *token1 = nullptr;
    void *token2 = nullptr;
    DDS_SampleInfoSeq_get_read_tokenI(info_seq, &token1, &token2);
    // Both tokens must match what lendOut stored, so a loan from another reader, a different
    // sample array or a sequence without a loan is refused before anything is touched. The null
    // test adds that an empty pointer never counts as a loan.
    if (token1 != self || token2 != received_data || received_data == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PRECONDITION_NOT_MET);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // The info array and the count must be read before the unloan below, which detaches the buffer
    // from the sequence.
    auto **infos = reinterpret_cast<PRESSampleInfo **>(DDS_SampleInfoSeq_get_discontiguous_bufferI(info_seq));
    // The maximum is used, not the length, because a caller may have shortened the length. After a
    // loan of 5 cut to length 3, the maximum is still 5 and all five go back.
    const int32_t count = DDS_SampleInfoSeq_get_maximum(info_seq);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (!DDS_SampleInfoSeq_unloan(info_seq)) {
        // The samples still go back to the core: a failed unloan must not
        // keep the access open for ever.
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "unloan info_seq");
        result = DDS_RETCODE_ERROR;
    }
    // With the tokens cleared, a second return of the same loan fails the token test instead of
    // finishing the access twice.
    DDS_SampleInfoSeq_set_read_tokenI(info_seq, nullptr, nullptr);
    (void)PRESPsReader_finish(self->presentation_reader, received_data, infos, count, 1, worker);
    // The result reflects only the unloan; the outcome of the finishing call is discarded.
    return result;
}

DDS_ReturnCode_t DDS_DataReader_get_key_value_untypedI(DDS_DataReader *self, void *key_holder,
                                                       const DDS_InstanceHandle_t *handle) {
    static const char *const METHOD_NAME = "DDS_DataReader_get_key_value_untypedI";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(key_holder, "key_holder", METHOD_NAME) ||
        badParameter(handle, "handle (NULL)", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Lets a nil handle through, so the separate nil test further down is still needed for keyed
    // topics.
    if (!compatible(self, handle, "handle", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    if (!PRESPsReader_isEnabled(self->presentation_reader)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return DDS_RETCODE_NOT_ENABLED;
    }
    DDS_Long keyKind = 0;
    const DDS_ReturnCode_t keyResult = DDS_TopicDescription_get_key_kind(self->topic_description, &keyKind);
    if (keyResult != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "key kind");
        return keyResult;
    }
    // An unkeyed topic is a warning, not an error: the call returns OK and leaves key_holder
    // untouched. It comes before the nil test, so a nil handle is accepted here as well.
    if (keyKind == 0) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "get key for unkeyed type");
        return DDS_RETCODE_OK;
    }
    if (isNil(handle)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "handle (NIL)");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legalWith(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    // A failure is reported through the core's reason, unlike in the next-sample call.
    if (!PRESPsReader_getKey(self->presentation_reader, &reason, key_holder,
                             reinterpret_cast<const PRESInstanceHandle *>(handle), worker)) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

DDS_InstanceHandle_t DDS_DataReader_lookup_instance_untypedI(DDS_DataReader *self, const void *key_holder) {
    static const char *const METHOD_NAME = "DDS_DataReader_lookup_instance_untypedI";
    // Starts as nil so that each early return below hands back a nil handle. The caller can't tell
    // an error from an unknown key by the result; only the log shows the difference.
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    if (badParameter(self, "self", METHOD_NAME) || badParameter(key_holder, "key_holder", METHOD_NAME)) {
        return handle;
    }
    if (!PRESPsReader_isEnabled(self->presentation_reader)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED);
        return handle;
    }
    DDS_Long keyKind = 0;
    if (DDS_TopicDescription_get_key_kind(self->topic_description, &keyKind) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "key kind");
        return handle;
    }
    // Without a key there is no instance to find, so the nil handle is the answer and only a
    // warning is logged.
    if (keyKind == 0) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "lookup instance for unkeyed type");
        return handle;
    }
    REDAWorker *worker = DDS_DataReader_get_workerI(self);
    if (!legalWith(self, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return handle;
    }
    // The core writes straight into the local handle, which is returned by value.
    if (!PRESPsReader_lookupInstance(self->presentation_reader, key_holder,
                                     reinterpret_cast<PRESInstanceHandle *>(&handle), worker)) {
        // Reset on failure so that anything the core may have written into the handle can't reach
        // the caller as a valid one.
        handle = DDS_HANDLE_NIL;
    }
    return handle;
}

}  // extern "C"
