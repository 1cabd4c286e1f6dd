// What the sample processor keeps per attached reader: a read condition of
// any state, installed on the asynchronous wait set, whose handler takes
// the reader's samples on loan and hands them out one per dispatch.  The
// reader's lock guards the loan being handed out; the sample handler runs
// with the reader unlocked, and after the condition is unlocked in the
// wait set, so other pool threads may hand out the next samples
// meanwhile.  A loan goes back once its last sample's handler finished.
#include <new>

#include "dds_c/dds_c_entity.h"
#include "infrastructure/factory_access.h"
#include "infrastructure/entity_impl.h"
#include "infrastructure/untyped_endpoint.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_ps_reader.h"
#include "runtime/log_private.h"
#include "runtime/sample_processor_impl.h"
#include "infrastructure/endpoint_access.h"

#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

const char *const kTriggerMethod = "DDS_SampleProcessorReaderState_onConditionTriggered";
const REDAFastBufferPoolGrowthProperty kLoanPoolGrowth = {2, REDA_FAST_BUFFER_POOL_UNLIMITED, -1};

DDS_Entity *entityOf(DDS_SampleProcessorReaderState *self) { return DDS_DataReader_as_entity(self->reader); }
DDS_Condition *conditionOf(DDS_SampleProcessorReaderState *self) {
    return DDS_ReadCondition_as_condition(self->read_condition);
}

void lockReader(DDS_SampleProcessorReaderState *self) {
    if (DDS_Entity_lock(entityOf(self)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kTriggerMethod, DDS_LOG_LOCK_ENTITY_FAILURE);
    }
}

void unlockReader(DDS_SampleProcessorReaderState *self) {
    if (DDS_Entity_unlock(entityOf(self)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kTriggerMethod, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
}

void giveLoanInfoBack(DDS_SampleProcessorReaderState *self, DDS_SampleProcessorLoanInfo *loan) {
    DDS_SampleInfoSeq_finalize(&loan->infos);
    REDAFastBufferPool_returnBuffer(self->loan_pool, loan);
}

DDS_ReturnCode_t returnLoan(DDS_SampleProcessorReaderState *self, DDS_SampleProcessorLoanInfo *loan,
                            const char *method) {
    const DDS_ReturnCode_t rc = DDS_DataReader_return_loan_untypedI(self->reader, loan->samples, &loan->infos);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "return loan");
        return rc;
    }
    giveLoanInfoBack(self, loan);
    return DDS_RETCODE_OK;
}

// The trigger follows the cache again: a sample that arrived since the
// take keeps it set, none leaves it reset.
void followCache(DDS_SampleProcessorReaderState *self) {
    (void)PRESPsReadCondition_refreshTrigger(DDS_ReadCondition_get_presentation_conditionI(self->read_condition));
}

// Takes every sample the read condition selects on loan into a new
// current LoanInfo; false when there is none to hand out.
bool takeNewLoan(DDS_SampleProcessorReaderState *self) {
    void *buffer = REDAFastBufferPool_getBuffer(self->loan_pool);
    if (buffer == nullptr) {
        DDSLog_exception(SUBMODULE, kTriggerMethod, ZUV_LOG_GET_FAILURE_s, "LoanInfo from pool");
        return false;
    }
    auto *loan = new (buffer) DDS_SampleProcessorLoanInfo{};
    if (!DDS_SampleInfoSeq_initialize(&loan->infos)) {
        DDSLog_exception(SUBMODULE, kTriggerMethod, ZUV_LOG_INIT_FAILURE_s, "LoanInfo SampleInfoSeq");
        REDAFastBufferPool_returnBuffer(self->loan_pool, loan);
        return false;
    }
    self->current = loan;
    DDS_Boolean isLoan = DDS_BOOLEAN_FALSE;
    const DDS_ReturnCode_t rc = DDS_DataReader_read_or_take_w_condition_untypedI(
        self->reader, &isLoan, &loan->samples, &loan->count, &loan->infos, 0, 0, DDS_BOOLEAN_TRUE, nullptr,
        static_cast<DDS_Long>(-1), DDS_LENGTH_UNLIMITED, self->read_condition, DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK && rc != DDS_RETCODE_NO_DATA) {
        DDSLog_exception(SUBMODULE, kTriggerMethod, ZUV_LOG_ANY_FAILURE_s, "take");
    }
    if (rc != DDS_RETCODE_OK || loan->count <= 0) {
        followCache(self);
        if (rc == DDS_RETCODE_OK) DDS_DataReader_return_loan_untypedI(self->reader, loan->samples, &loan->infos);
        giveLoanInfoBack(self, loan);
        self->current = nullptr;
        return false;
    }
    // Keep the condition triggered while this loan has samples to hand out
    // after the one this dispatch takes.
    if (loan->count > 1 && !DDS_Condition_get_trigger_value(conditionOf(self))) {
        (void)PRESCondition_set_trigger_value(DDS_ReadCondition_get_presentation_conditionI(self->read_condition), 1);
    }
    return true;
}

}  // namespace

extern "C" {

DDS_ReadCondition *DDS_SampleProcessorReaderState_getCondition(DDS_SampleProcessorReaderState *self) {
    return self->read_condition;
}

DDS_SampleProcessorReaderState *DDS_SampleProcessorReaderState_fromCondition(DDS_Condition *condition) {
    const DDS_ConditionHandler handler = DDS_Condition_get_handler(condition);
    if (handler.on_condition_triggered != DDS_SampleProcessorReaderState_onConditionTriggered ||
        handler.handler_context == nullptr) {
        return nullptr;
    }
    return static_cast<DDS_SampleProcessorReaderState *>(handler.handler_context);
}

DDS_ReturnCode_t DDS_SampleProcessorReaderState_finalize(DDS_SampleProcessorReaderState *self) {
    static const char *const METHOD_NAME = "DDS_SampleProcessorReaderState_finalize";
    if (self->read_condition != nullptr && DDS_Condition_set_handler(conditionOf(self), nullptr) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "remove handler from Condition");
        return DDS_RETCODE_ERROR;
    }
    if (self->current != nullptr) {
        if (const DDS_ReturnCode_t rc = returnLoan(self, self->current, METHOD_NAME); rc != DDS_RETCODE_OK) return rc;
        self->current = nullptr;
    }
    if (self->read_condition != nullptr) {
        const DDS_ReturnCode_t rc = DDS_DataReader_delete_readcondition(self->reader, self->read_condition);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "delete ReadCondition");
            return rc;
        }
        self->read_condition = nullptr;
    }
    REDAFastBufferPool_delete(self->loan_pool);
    self->loan_pool = nullptr;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_SampleProcessorReaderState_delete(DDS_SampleProcessorReaderState *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_SampleProcessorReaderState_delete", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_ReturnCode_t rc = DDS_SampleProcessorReaderState_finalize(self);
    if (rc == DDS_RETCODE_OK) ZUVOsapiHeap_freeStructure(self);
    return rc;
}

DDS_SampleProcessorReaderState *DDS_SampleProcessorReaderState_new(DDS_DataReader *reader,
                                                                   const DDS_SampleHandler *handler) {
    static const char *const METHOD_NAME = "DDS_SampleProcessorReaderState_new";
    DDS_SampleProcessorReaderState *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, DDS_SampleProcessorReaderState)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_SampleProcessorReaderState)));
        return nullptr;
    }
    self->reader = reader;
    self->read_condition =
        DDS_DataReader_create_readcondition(reader, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    bool ok = self->read_condition != nullptr;
    if (!ok) DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "sample-available ReadCondition");
    self->handler = *handler;
    self->globals = DDS_AsyncWaitSetGlobals_get_instance();
    self->participant_factory = DDS_Entity_get_participant_factoryI(DDS_DataReader_as_entity(reader));
    self->condition_handler.handler_context = self;
    self->condition_handler.on_condition_triggered = DDS_SampleProcessorReaderState_onConditionTriggered;
    if (ok &&
        (ok = DDS_Condition_set_handler(conditionOf(self), &self->condition_handler) == DDS_RETCODE_OK) == false) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "set handle in StatusCondition");
    }
    if (ok && (self->loan_pool = REDAFastBufferPool_new(sizeof(DDS_SampleProcessorLoanInfo), 16, &kLoanPoolGrowth)) ==
                  nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "LoanInfo pool");
        ok = false;
    }
    if (!ok) {
        DDS_SampleProcessorReaderState_finalize(self);
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "DDS_SampleProcessorReaderState");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

void DDS_SampleProcessorReaderState_onConditionTriggered(void *handler_data, DDS_Condition *condition) {
    auto *self = static_cast<DDS_SampleProcessorReaderState *>(handler_data);
    lockReader(self);
    if (self->current == nullptr && !takeNewLoan(self)) {
        unlockReader(self);
        return;
    }
    DDS_SampleProcessorLoanInfo *loan = self->current;
    const DDS_Long index = loan->next++;
    ++loan->in_progress;
    if (loan->next == loan->count) {
        // The next trigger takes a new loan, when the cache has samples.
        self->current = nullptr;
        if (loan->count > 1) followCache(self);
    }
    DDS_AsyncWaitSetThread *thread = DDS_AsyncWaitSetGlobals_getThreadSpecific(self->globals);
    // A failed unlock only keeps other threads from this reader meanwhile:
    // the sample is handed out all the same, so its loan can return.
    if (thread != nullptr && DDS_AsyncWaitSet_unlock_condition(thread->owner, condition) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kTriggerMethod, ZUV_LOG_ANY_FAILURE_s, "unlock condition in AWS");
    }
    unlockReader(self);
    self->handler.on_new_sample(self->handler.handler_data, loan->samples[index],
                                DDS_SampleInfoSeq_get_reference(&loan->infos, index));
    // Only the loan's bookkeeping is left: the next sample's trigger need
    // not wake another pool thread.
    DDS_AsyncWaitSet_announceReturnI(thread);
    lockReader(self);
    if (--loan->in_progress == 0 && loan->next == loan->count) returnLoan(self, loan, kTriggerMethod);
    unlockReader(self);
}

}  // extern "C"
