// The sample processor: readers attached to an asynchronous wait set, each
// through a reader state whose read condition hands every received sample
// to the reader's sample handler on the pool threads.  Attach and detach
// are requests of the wait set, so when they return no pool thread is in a
// handler of the reader concerned.  The reader states live on the wait
// set's conditions, so processors sharing a wait set see each other's.
#include <new>

#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "runtime/sample_processor_impl.h"

// Turns attach and detach calls into tasks of the wait set: the public function checks its
// arguments, submits a task and blocks for the result, and the task function looks up the reader's
// state, changes the wait set's conditions and calls the processor's listener. The processor keeps
// no list of readers, so lookups, listings and finalizing walk the conditions and pick out those
// with a reader state. A processor either borrows its caller's wait set or creates, starts, stops
// and deletes its own, and owns_aws records which.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

// The reader states among the wait set's conditions, in order; false when
// the conditions could not be listed.
template <class Visit>
bool forEachReaderState(DDS_AsyncWaitSet *aws, const char *method, Visit visit) {
    // The conditions are first listed into this local sequence and the walk runs over that, so a
    // visit may detach the state it is given, as DDS_SampleProcessor_finalize does.
    DDS_ConditionSeq conditions = DDS_SEQUENCE_INITIALIZER;
    if (DDS_AsyncWaitSet_get_conditions(aws, &conditions) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "attached conditions from AsyncWaitSet");
        DDS_ConditionSeq_finalize(&conditions);
        return false;
    }
    // A visit that returns false ends the walk early, yet the function still returns true; a
    // caller that needs the visit's own outcome has to capture it.
    bool keepGoing = true;
    for (DDS_Long i = 0; keepGoing && i < DDS_ConditionSeq_get_length(&conditions); ++i) {
        DDS_SampleProcessorReaderState *state =
            DDS_SampleProcessorReaderState_fromCondition(DDS_ConditionSeq_get(&conditions, i));
        // A wait set can also hold conditions that have no reader state, and these are passed
        // over.
        if (state != nullptr) keepGoing = visit(state);
    }
    DDS_ConditionSeq_finalize(&conditions);
    return true;
}

DDS_SampleProcessor *allocateProcessor(const char *method) {
    DDS_SampleProcessor *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, DDS_SampleProcessor)) {
        DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_SampleProcessor)));
    }
    return self;
}

// The shared path of the three public constructors; a processor that fails to initialize is freed
// here, so they return either a working processor or null.
DDS_SampleProcessor *newProcessor(const DDS_AsyncWaitSetProperty_t *aws_property, DDS_AsyncWaitSet *aws,
                                  const DDS_SampleProcessorListener *listener, const char *method) {
    DDS_SampleProcessor *self = allocateProcessor(method);
    if (self == nullptr) return nullptr;
    if (!DDS_SampleProcessor_initialize(self, aws_property, aws, listener)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, "DDS_SampleProcessor");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

// Queues a processor request and waits for its result.
DDS_ReturnCode_t submitAndWait(DDS_SampleProcessor *self, DDS_AsyncWaitSetTask_ExecuteFunction execute, void *argument,
                               const char *what, const char *method) {
    // The processor travels as the task data, which the task functions cast back; the argument
    // depends on the request, a parameter record for an attach and the reader itself for a detach.
    const DDS_AsyncWaitSetTask task = {self, execute};
    // The token makes the call block until the task has completed, which lets the task record live
    // on this stack frame.
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_submit_task(self->aws, &task, argument,
                                                             DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT);
    if (rc != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, what);
    return rc;
}

// Installs a new reader state; the result of the attach.
DDS_ReturnCode_t attachNewState(DDS_SampleProcessor *self, DDS_SPAttachReaderTaskParams *params,
                                DDS_AWSTaskInfo *task) {
    static const char *const METHOD_NAME = "DDS_SampleProcessorTask_attachReader";
    DDS_SampleProcessorReaderState *state = DDS_SampleProcessorReaderState_new(params->reader, &params->handler);
    if (state == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS_SampleProcessorReaderState");
        return DDS_RETCODE_ERROR;
    }
    DDS_Condition *condition = DDS_ReadCondition_as_condition(state->read_condition);
    // Replaces the parameter record as the task's argument. DDS_SampleProcessorTask_attachReader
    // has already read the record's pointer into a local, which is how it can still free it
    // afterwards.
    DDS_AWSTaskInfo_setArgument(task, condition);
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_attachConditionI(self->aws, condition);
    if (rc != DDS_RETCODE_OK) {
        // The wait set did not take the condition, so the new state has no owner and is deleted
        // here.
        DDS_SampleProcessorReaderState_delete(state);
        return rc;
    }
    // Called after the attach has succeeded, so the listener does not hear of a reader whose
    // attach failed.
    if (self->listener.on_reader_attached != nullptr) {
        self->listener.on_reader_attached(self->listener.listener_data, state->read_condition);
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_SampleProcessor_initialize(DDS_SampleProcessor *self, const DDS_AsyncWaitSetProperty_t *aws_property,
                                           DDS_AsyncWaitSet *aws, const DDS_SampleProcessorListener *listener) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_initialize";
    *self = DDS_SampleProcessor{};
    if (listener != nullptr) self->listener = *listener;
    // A wait set passed in takes precedence: aws_property is then not looked at, owns_aws stays 0,
    // and the wait set is not started here, which leaves starting it to its owner.
    if (aws != nullptr) {
        self->aws = aws;
        return DDS_BOOLEAN_TRUE;
    }
    // Set before the start is tried, so that the finalize after a failed start treats the wait set
    // as the processor's own to stop and delete.
    self->owns_aws = 1;
    self->aws = DDS_AsyncWaitSet_new(aws_property);
    if (self->aws == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS_AsyncWaitSet");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_AsyncWaitSet_start(self->aws) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "start DDS_AsyncWaitSet");
        DDS_SampleProcessor_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_ReturnCode_t DDS_SampleProcessor_finalize(DDS_SampleProcessor *self) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_finalize";
    // The wait set is null when its creation failed or when an earlier finalize deleted it; there
    // is nothing left to release in either case.
    if (self->aws == nullptr) return DDS_RETCODE_OK;
    if (self->owns_aws && DDS_AsyncWaitSet_stop(self->aws) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "stop DDS_AsyncWaitSet");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // Each detach is a request of its own that is waited for. The first failure ends the walk,
    // leaving the remaining readers attached.
    const bool listed = forEachReaderState(self->aws, METHOD_NAME, [&](DDS_SampleProcessorReaderState *state) {
        result = DDS_SampleProcessor_detach_reader(self, state->reader);
        if (result != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "detach reader");
        return result == DDS_RETCODE_OK;
    });
    if (!listed) return DDS_RETCODE_ERROR;
    // Checked apart from the listing, because a walk cut short by a failed detach still counts as
    // listed.
    if (result != DDS_RETCODE_OK) return result;
    if (self->owns_aws) {
        if ((result = DDS_AsyncWaitSet_delete(self->aws)) != DDS_RETCODE_OK) return result;
        // Clearing the pointer makes a second finalize return at its first check instead of using
        // the deleted wait set.
        self->aws = nullptr;
    }
    return DDS_RETCODE_OK;
}

DDS_SampleProcessor *DDS_SampleProcessor_new(const DDS_AsyncWaitSetProperty_t *aws_property) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_new";
    // Without a wait set to borrow, the property is what the processor's own wait set is created
    // from, so it is required here.
    if (aws_property == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "aws_property");
        return nullptr;
    }
    return newProcessor(aws_property, nullptr, nullptr, METHOD_NAME);
}

DDS_SampleProcessor *DDS_SampleProcessor_new_with_params(const DDS_AsyncWaitSetProperty_t *aws_property,
                                                         DDS_AsyncWaitSet *aws,
                                                         const DDS_SampleProcessorListener *listener) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_new_with_params";
    // Either one is enough: with only aws_property the processor makes its own wait set, and with
    // both, aws is used and the property is ignored.
    if (aws_property == nullptr && aws == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "aws_property and aws");
        return nullptr;
    }
    return newProcessor(aws_property, aws, listener, METHOD_NAME);
}

DDS_SampleProcessor *DDS_SampleProcessor_new_with_aws(DDS_AsyncWaitSet *aws) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_new_with_aws";
    if (aws == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "aws");
        return nullptr;
    }
    return newProcessor(nullptr, aws, nullptr, METHOD_NAME);
}

DDS_ReturnCode_t DDS_SampleProcessor_delete(DDS_SampleProcessor *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_SampleProcessor_delete", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_SampleProcessor_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
    return DDS_RETCODE_OK;
}

DDS_AsyncWaitSet *DDS_SampleProcessor_get_aws(DDS_SampleProcessor *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_SampleProcessor_get_aws", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // Ownership does not move: a wait set the processor made is still deleted by its finalize, so
    // the caller must neither delete it nor use it after that.
    return self->aws;
}

// Null means that no state was found or that the conditions could not be listed; the second case
// shows in the log. The state belongs to its attachment and is deleted on detach, so callers look
// it up inside a wait set task or within the critical section.
DDS_SampleProcessorReaderState *DDS_SampleProcessor_lookUpState(DDS_SampleProcessor *self, DDS_DataReader *reader) {
    DDS_SampleProcessorReaderState *found = nullptr;
    forEachReaderState(self->aws, "DDS_SampleProcessor_lookUpState", [&](DDS_SampleProcessorReaderState *state) {
        if (state->reader == reader) found = state;
        return found == nullptr;
    });
    return found;
}

// ---- Requests ------------------------------------------------------------------------------

DDS_Long DDS_SampleProcessorTask_attachReader(void *task_data, DDS_AWSTaskInfo *task) {
    auto *self = static_cast<DDS_SampleProcessor *>(task_data);
    // A task can be run more than once for a single request. Runs before the last report OK and
    // leave the parameter record alone, since the last run still needs it and frees it.
    if (!DDS_AWSTaskInfo_isLastRun(task)) {
        DDS_AWSTaskInfo_setResult(task, DDS_RETCODE_OK);
        return 0;
    }
    auto *params = static_cast<DDS_SPAttachReaderTaskParams *>(DDS_AWSTaskInfo_getArgument(task));
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (DDS_SampleProcessorReaderState *state = DDS_SampleProcessor_lookUpState(self, params->reader)) {
        // Attaching a reader twice is not an error: the result stays OK and the existing state
        // keeps its old handler. The listener receives the new handler and can decide what to do
        // with it. A reader attached through another processor on the same wait set counts as
        // attached too.
        if (self->listener.on_reader_already_attached != nullptr) {
            self->listener.on_reader_already_attached(self->listener.listener_data, state->read_condition,
                                                      &params->handler);
        }
    } else {
        rc = attachNewState(self, params, task);
    }
    // The submitter sees this result, not the function's return value, which is 0 on every path.
    DDS_AWSTaskInfo_setResult(task, rc);
    ZUVOsapiHeap_freeStructure(params);
    return 0;
}

DDS_Long DDS_SampleProcessorTask_detachReader(void *task_data, DDS_AWSTaskInfo *task) {
    static const char *const METHOD_NAME = "DDS_SampleProcessorTask_detachReader";
    auto *self = static_cast<DDS_SampleProcessor *>(task_data);
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // The state is left null on runs before the last and for a reader that is not attached. Both
    // report OK, so detaching a reader a second time does no harm.
    DDS_SampleProcessorReaderState *state =
        DDS_AWSTaskInfo_isLastRun(task)
            ? DDS_SampleProcessor_lookUpState(self, static_cast<DDS_DataReader *>(DDS_AWSTaskInfo_getArgument(task)))
            : nullptr;
    if (state != nullptr) {
        DDS_ReadCondition *condition = state->read_condition;
        // A condition the wait set keeps must keep its state.
        rc = DDS_AsyncWaitSet_detachConditionI(self->aws, DDS_ReadCondition_as_condition(condition));
        if (rc == DDS_RETCODE_OK) {
            // The listener is told between the detach and the deletion: the wait set has let go of
            // the condition by then, while the reader state that holds it still exists.
            if (self->listener.on_reader_detached != nullptr) {
                self->listener.on_reader_detached(self->listener.listener_data, condition);
            }
            // A failed deletion is logged but does not change the result, because the reader is
            // already detached.
            if (DDS_SampleProcessorReaderState_delete(state) != DDS_RETCODE_OK) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s,
                                 "DDS_SampleProcessorReaderState");
            }
        }
    }
    DDS_AWSTaskInfo_setResult(task, rc);
    return 0;
}

// ---- Public operations ----------------------------------------------------------------------

DDS_ReturnCode_t DDS_SampleProcessor_attach_reader(DDS_SampleProcessor *self, DDS_DataReader *reader,
                                                   const DDS_SampleHandler *handler) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_attach_reader";
    // The first bad argument is the one logged. The null test on the handler comes before the look
    // at on_new_sample, and a handler without that callback is refused, as there would be nothing
    // to hand samples to.
    const char *bad = self == nullptr                                           ? "self"
                      : reader == nullptr                                       ? "reader"
                      : handler == nullptr || handler->on_new_sample == nullptr ? "listener"
                                                                                : nullptr;
    if (bad != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The record is on the heap and passes to the task, which frees it in its last run; it must
    // not be touched here after the submit.
    DDS_SPAttachReaderTaskParams *params = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&params, DDS_SPAttachReaderTaskParams)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "task user data");
        return DDS_RETCODE_ERROR;
    }
    params->reader = reader;
    params->handler = *handler;
    return submitAndWait(self, DDS_SampleProcessorTask_attachReader, params, "submit attach reader task", METHOD_NAME);
}

DDS_ReturnCode_t DDS_SampleProcessor_detach_reader(DDS_SampleProcessor *self, DDS_DataReader *reader) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_detach_reader";
    if (self == nullptr || reader == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "reader");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The reader pointer itself is the argument, so unlike an attach there is no record to
    // allocate or free.
    return submitAndWait(self, DDS_SampleProcessorTask_detachReader, reader, "submit detach reader task", METHOD_NAME);
}

DDS_ReturnCode_t DDS_SampleProcessor_get_datareaders(DDS_SampleProcessor *self,
                                                     struct DDS_DataReaderSeq *attached_readers) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_get_datareaders";
    if (self == nullptr || attached_readers == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "attached_readers");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Whatever the caller's sequence held is dropped first, so a wait set without attached readers
    // gives an empty result.
    DDS_DataReaderSeq_set_length(attached_readers, 0);
    DDS_WaitSet *waitset = DDS_AsyncWaitSet_get_waitsetI(self->aws);
    const DDS_Long count = DDS_WaitSet_start_conditions_iteratorI(waitset, DDS_BOOLEAN_FALSE);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // The count takes in all conditions, with or without a reader state, so it is an upper bound
    // used as the capacity. With 5 conditions of which 3 have reader states, room is made for 5
    // and the final length is 3.
    if (count > 0 && !DDS_DataReaderSeq_ensure_length(attached_readers, 0, count)) result = DDS_RETCODE_ERROR;
    for (DDS_Condition *c;
         result == DDS_RETCODE_OK && (c = DDS_WaitSet_get_next_conditionI(waitset, DDS_BOOLEAN_FALSE)) != nullptr;) {
        DDS_SampleProcessorReaderState *state = DDS_SampleProcessorReaderState_fromCondition(c);
        if (state == nullptr) continue;
        const DDS_Long length = DDS_DataReaderSeq_get_length(attached_readers);
        // Grows the length by one within the capacity reserved above, so that the new last element
        // can be written at the old length.
        if (!DDS_DataReaderSeq_ensure_length(attached_readers, length + 1, count)) {
            result = DDS_RETCODE_ERROR;
            break;
        }
        *DDS_DataReaderSeq_get_reference(attached_readers, length) = state->reader;
    }
    // Must follow the start of the iteration on every path, which is why errors inside the loop
    // break out rather than return.
    DDS_WaitSet_end_conditions_iteratorI(waitset);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "ensure length in attached_readers sequence");
    }
    return result;
}

DDS_ReturnCode_t DDS_SampleProcessor_lookup_sample_handler(DDS_SampleProcessor *self, DDS_SampleHandler *handler_out,
                                                           DDS_DataReader *reader) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_lookup_sample_handler";
    const char *bad = self == nullptr          ? "self"
                      : handler_out == nullptr ? "handler_out"
                      : reader == nullptr      ? "reader"
                                               : nullptr;
    if (bad != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Keeps a detach from deleting the state between the lookup and the copy of its handler.
    if (!DDS_AsyncWaitSet_enterCriticalSection(self->aws, METHOD_NAME)) return DDS_RETCODE_ERROR;
    DDS_SampleProcessorReaderState *state = DDS_SampleProcessor_lookUpState(self, reader);
    // The handler is copied out, so the caller holds no pointer into the state once the section is
    // left. For a reader that is not attached handler_out stays untouched and the result is
    // DDS_RETCODE_PRECONDITION_NOT_MET.
    if (state != nullptr) *handler_out = state->handler;
    if (!DDS_AsyncWaitSet_leaveCriticalSection(self->aws, METHOD_NAME)) return DDS_RETCODE_ERROR;
    return state != nullptr ? DDS_RETCODE_OK : DDS_RETCODE_PRECONDITION_NOT_MET;
}

DDS_ReturnCode_t DDS_SampleProcessor_get_sample_handler_from_conditionI(DDS_SampleHandler *handler_out,
                                                                        DDS_Condition *condition) {
    static const char *const METHOD_NAME = "DDS_SampleProcessor_get_sample_handler_from_conditionI";
    if (handler_out == nullptr || condition == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         handler_out == nullptr ? "handler_out" : "condition");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Goes straight from the condition to its state, with no walk and no critical section, so the
    // caller must make sure the condition is not detached during the call.
    DDS_SampleProcessorReaderState *state = DDS_SampleProcessorReaderState_fromCondition(condition);
    // The condition does not belong to a reader state; handler_out is left as it was.
    if (state == nullptr) return DDS_RETCODE_PRECONDITION_NOT_MET;
    *handler_out = state->handler;
    return DDS_RETCODE_OK;
}

}  // extern "C"
