// Requests of the asynchronous wait set: queuing with a completion token,
// execution by every pool thread (or by the caller while the pool is not
// started), completion, and the bodies of attach, detach, start, stop and
// the change of dispatch state.  A body does its real work in its last
// run, the one whose executed count reached the pool size.
#include <new>

#include "infrastructure/condition_impl.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/result.h"
#include "runtime/async_waitset_impl.h"
#include "runtime/log_private.h"

// Carries each request as a record that every pool thread runs once, so its last run comes when
// the other threads have been through it. Submission arms the token, builds the record and then
// either queues it and triggers the request condition, or runs it on the calling thread while the
// pool is not started. Pool threads take turns as leader to collect and run what is queued, then
// meet at a barrier. The last notification of a record frees it and signals its token. Submission
// and notification work on shared lists and counters, so their inner functions rely on the caller
// holding the critical section.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

using qolv::aws::infoOf;
using qolv::aws::kRefused;

// Valid only while the list node is the first member of the record, since the pointer is
// reinterpreted without an offset.
DDS_AWSTaskInfo *taskOf(REDAInlineListNode *node) { return reinterpret_cast<DDS_AWSTaskInfo *>(node); }

// Signed form of the pool size, to match the signed run and notification counters it is compared
// with.
DDS_Long poolSize(const DDS_AsyncWaitSet *self) { return static_cast<DDS_Long>(self->property.thread_pool_size); }

// A null thread means the caller is no pool thread at all. The owner is compared as well, because
// the thread-specific record may belong to another wait set's pool.
bool isOwnPoolThread(const DDS_AsyncWaitSet *self, const DDS_AsyncWaitSetThread *thread) {
    return thread != nullptr && thread->owner == self;
}

// ---- Tokens around a queued request ----------------------------------------------

// Checks the token and makes it pending; the caller holds the critical
// section.
DDS_ReturnCode_t armToken(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *token, const char *method) {
    // A token works only with the wait set that owns it; signalling and returning it later go
    // through that same wait set.
    if (token->owner != self) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "completion token does not belong to this AWS");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // The state table decides whether a submit is allowed. A token that is still pending is
    // refused, so one token never stands for two requests at once; that case logs a specific
    // message before the general one.
    if (DDS_AsyncWaitSetCompletionToken_nextState(token, DDS_ASYNC_WAITSET_CT_EVENT_SUBMIT) == kRefused) {
        if (token->state == DDS_ASYNC_WAITSET_CT_STATE_PENDING) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s, "completion token currently in use");
        }
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s, "invalid completion token state");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // The token stays idle until its handler has been reset, so a failing reset leaves it unarmed.
    // The result is preset to an error, which is what a reader finds if no body ever stores an
    // outcome.
    token->state = DDS_ASYNC_WAITSET_CT_STATE_IDLE;
    token->result = DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t reset = token->handler.reset(token->handler.handler_data, token);
    if (reset != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "reset event completion token handler");
        return reset;
    }
    token->state = DDS_ASYNC_WAITSET_CT_STATE_PENDING;
    return DDS_RETCODE_OK;
}

// Signals the token of a completed request; a borrowed token nobody
// waits for any more goes back to the pool.
DDS_ReturnCode_t signalToken(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *token, const char *method) {
    // Only a state from which a notify is allowed may be signalled; a refused event leaves the
    // token untouched.
    const DDS_Long next = DDS_AsyncWaitSetCompletionToken_nextState(token, DDS_ASYNC_WAITSET_CT_EVENT_NOTIFY);
    if (next == kRefused) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s, "invalid event completion token state");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    token->state = next;
    // With this flag set the token goes straight back to the loan pool in the idle state, and its
    // handler is not notified.
    if (token->return_on_completion) {
        token->state = DDS_ASYNC_WAITSET_CT_STATE_IDLE;
        return DDS_AsyncWaitSet_returnLoanedCompletionToken(self, token);
    }
    return token->handler.notify(token->handler.handler_data, token);
}

// ---- Request records ---------------------------------------------------------------

void releaseTask(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo *task) {
    if (task->node.inlineList != nullptr) (void)REDAInlineList_removeNode(&self->requests, &task->node);
    if (task->thread_nodes != nullptr) ZUVOsapiHeap_freeArray(task->thread_nodes);
    REDAFastBufferPool_returnBuffer(self->task_pool, task);
}

// Builds a record from a pool buffer and returns null if either the buffer or the node array
// cannot be had. The descriptor's two fields are copied, so the caller's descriptor may live on
// its stack and vanish while the request is still queued.
DDS_AWSTaskInfo *newTask(DDS_AsyncWaitSet *self, const DDS_AsyncWaitSetTask *descriptor, void *argument,
                         DDS_AsyncWaitSetCompletionToken *token, const char *method) {
    void *buffer = REDAFastBufferPool_getBuffer(self->task_pool);
    if (buffer == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "task info");
        return nullptr;
    }
    // The buffer may hold an earlier record; value-initializing it sets both run counters to zero
    // and the list links to null, which releaseTask and the completion count depend on.
    auto *task = new (buffer) DDS_AWSTaskInfo{};
    task->owner = self;
    task->task_data = descriptor->task_data;
    task->execute = descriptor->execute;
    task->argument = argument;
    task->token = token;
    // One node per pool thread lets the same record sit in several private run lists at once. With
    // a pool of 3, the thread with index 1 links thread_nodes[1] and leaves the nodes of the other
    // two alone.
    if (!ZUVOsapiHeap_allocateArray(&task->thread_nodes, self->property.thread_pool_size, REDAInlineListUserDataNode)) {
        DDSLog_exception(SUBMODULE, method, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_ARRAY_dd, poolSize(self),
                         static_cast<int>(sizeof(REDAInlineListUserDataNode)));
        REDAFastBufferPool_returnBuffer(self->task_pool, task);
        return nullptr;
    }
    // The back pointer leads from a thread's node to the record when the run list is worked
    // through.
    for (DDS_Long i = 0; i < poolSize(self); ++i) task->thread_nodes[i].user_data = task;
    return task;
}

DDS_ReturnCode_t setWaitSetProperty(DDS_AsyncWaitSet *self, const DDS_WaitSetProperty_t *property, const char *method) {
    const DDS_ReturnCode_t rc = DDS_WaitSet_set_property(self->waitset, property);
    if (rc != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "set WaitSet property");
    return rc;
}

// Appends a request for the running pool and wakes it.
DDS_ReturnCode_t enqueueTask(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo *task, const char *method) {
    (void)REDAInlineList_addNodeToBack(&self->requests, &task->node);
    // The first pending request switches the wait set to the immediate wakeup property before the
    // condition is triggered. Requests that follow find a count above zero and leave the property
    // alone; completion puts the configured one back when the count returns to zero.
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (DDS_CountingCondition_get_count(self->request_condition) == 0) {
        rc = setWaitSetProperty(self, &DDS_AWS_g_IMMEDIATE_WAKEUP_WAITSET_PROPERTY, method);
    }
    if (rc == DDS_RETCODE_OK && (rc = DDS_CountingCondition_increment(self->request_condition, 1)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "trigger internal request condition");
    }
    // On failure the record is taken off the list again but not freed; the caller still owns it
    // and releases it.
    if (rc != DDS_RETCODE_OK) {
        (void)REDAInlineList_removeNode(&self->requests, &task->node);
        return rc;
    }
    // Set only once the stop is really queued. From then on submitTaskI refuses everything, which
    // keeps a stop the last entry of the request list.
    self->stopping.store(task->execute == DDS_AsyncWaitSetTask_stop ? 1 : 0);
    return DDS_RETCODE_OK;
}

// Runs a request pool-size times on the calling thread.
DDS_ReturnCode_t runTaskHere(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo *task, const char *method) {
    for (DDS_Long i = 0; i < poolSize(self); ++i) {
        ++task->executed_count;
        task->execute(task->task_data, task);
        // The notification of the final pass frees the record, so nothing may touch it after the
        // loop. Earlier passes only count and return OK, which means that an error here also comes
        // after the release.
        const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_notifyTaskExecutedI(self, task);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "notify request processed");
            return rc;
        }
    }
    return DDS_RETCODE_OK;
}

// Gives a borrowed token back after its request could not be queued.
void returnUnusedToken(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *token, bool borrowed,
                       const char *method) {
    // Testing borrowed first matters, because the token is null for a request that signals nobody.
    // A token that is still pending is not handed back here.
    if (borrowed && token->state != DDS_ASYNC_WAITSET_CT_STATE_PENDING &&
        DDS_AsyncWaitSet_returnLoanedCompletionToken(self, token) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "return loaned token");
    }
}

// Enables or disables every listed condition (failures logged).
void maskEveryCondition(DDS_AsyncWaitSet *self, DDS_Boolean enable, const char *method) {
    // A condition that cannot be changed does not stop the walk; the rest are still handled.
    for (REDAInlineListNode *node = REDAInlineList_getFirst(&self->conditions); node != nullptr; node = node->next) {
        if (DDS_AsyncWaitSet_enableConditionI(self, infoOf(node)->condition, enable) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "mask condition");
        }
    }
}

// Only a real null token is rejected. The special values for ignoring completion and for an
// implicit token have to be non-null to get past this check.
DDS_ReturnCode_t checkSelfAndToken(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *token, const char *method) {
    if (self == nullptr || token == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "completion_token");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t submitBuiltinTask(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetTask_ExecuteFunction execute, void *argument,
                                   DDS_AsyncWaitSetCompletionToken *token, const char *method) {
    // The wait set itself is the task data; the built-in bodies cast it back to find the object
    // they work on.
    const DDS_AsyncWaitSetTask task = {self, execute};
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_submit_task(self, &task, argument, token);
    if (rc != DDS_RETCODE_OK) DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "submit internal task");
    return rc;
}

// Common path of attach and detach, which differ only in the body and the trace text. The
// condition travels as a bare pointer, and an attach takes its hold on it only when the body runs,
// so the condition has to outlive the queued request.
DDS_ReturnCode_t submitConditionRequest(DDS_AsyncWaitSet *self, DDS_Condition *condition,
                                        DDS_AsyncWaitSetCompletionToken *token,
                                        DDS_AsyncWaitSetTask_ExecuteFunction execute, const char *what,
                                        const char *method) {
    if (self == nullptr || condition == nullptr || token == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : (condition == nullptr ? "condition" : "completion_token"));
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_AsyncWaitSet_trace(method, what);
    return submitBuiltinTask(self, execute, condition, token, method);
}

DDS_ReturnCode_t submitStateRequest(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *token, DDS_Long state,
                                    const char *method) {
    if (const DDS_ReturnCode_t rc = checkSelfAndToken(self, token, method); rc != DDS_RETCODE_OK) return rc;
    // Suspending or resuming needs a started pool, so this is refused with a warning instead of
    // being run on the calling thread.
    if (!self->started.load()) {
        DDSLog_warn(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s, "AWS is not started");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_AsyncWaitSet_trace(method, "sending set_state request");
    // The state number is packed into the argument pointer through intptr_t, which avoids an
    // allocation; DDS_AsyncWaitSetTask_setState unpacks it the same way.
    return submitBuiltinTask(self, DDS_AsyncWaitSetTask_setState,
                             reinterpret_cast<void *>(static_cast<intptr_t>(state)), token, method);
}

}  // namespace

extern "C" {

// Installed on the wait set while at least one request is queued, in place of the configured
// property.
const DDS_WaitSetProperty_t DDS_AWS_g_IMMEDIATE_WAKEUP_WAITSET_PROPERTY = DDS_WaitSetProperty_t_INITIALIZER;

// ---- Task information -----------------------------------------------------------------

DDS_Boolean DDS_AWSTaskInfo_isLastRun(const DDS_AWSTaskInfo *task) {
    return task->executed_count == poolSize(task->owner) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// A request submitted without a token has nowhere to keep a result, so it is dropped. Each later
// call overwrites the earlier one, so the value stored last is what the token holds when it is
// signalled.
void DDS_AWSTaskInfo_setResult(DDS_AWSTaskInfo *task, DDS_ReturnCode_t result) {
    if (task->token != nullptr) task->token->result = result;
}

void *DDS_AWSTaskInfo_getArgument(const DDS_AWSTaskInfo *task) { return task->argument; }
void DDS_AWSTaskInfo_setArgument(DDS_AWSTaskInfo *task, void *argument) { task->argument = argument; }
DDS_AsyncWaitSetCompletionToken *DDS_AWSTaskInfo_getToken(const DDS_AWSTaskInfo *task) { return task->token; }

// ---- Queuing ----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_AsyncWaitSet_submitTaskI(DDS_AsyncWaitSet *self, const DDS_AsyncWaitSetTask *task, void *argument,
                                              DDS_AsyncWaitSetCompletionToken *token) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_submitTaskI";
    // Nothing may follow a stop in the list, as the threads that run it give up leadership and do
    // not take it again.
    if (self->stopping.load()) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "cannot accept more completion tokens while the thread is stopping");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_AsyncWaitSetThread *caller = DDS_AsyncWaitSetGlobals_getThreadSpecific(self->globals);
    // A pool thread of another wait set may submit only to a strictly higher level, which rules
    // out two pools waiting for each other in a circle. From level 1 a request to level 2 passes,
    // while level 1 or 0 is refused. Threads of this pool and threads of no pool are exempt.
    if (caller != nullptr && caller->owner != self && caller->owner->property.level >= self->property.level) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_TEMPLATE,
                                 "%s: tid %llu dead lock risk: cannot enter WSCT of level %d from WSCT of level %d\n",
                                 METHOD_NAME, static_cast<unsigned long long>(caller->thread_id),
                                 static_cast<int>(self->property.level),
                                 static_cast<int>(caller->owner->property.level));
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Arming comes before the record is run or queued: with a stopped pool the request completes
    // inside this very call, and signalling needs a token that is already pending.
    if (token != nullptr) {
        if (const DDS_ReturnCode_t rc = armToken(self, token, METHOD_NAME); rc != DDS_RETCODE_OK) return rc;
    }
    DDS_AWSTaskInfo *record = newTask(self, task, argument, token, METHOD_NAME);
    // This default is what the caller gets when no record could be made.
    DDS_ReturnCode_t rc = DDS_RETCODE_ERROR;
    if (record == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "internal task information");
    } else if (!self->started.load()) {
        // Returns directly because completion has already freed the record and dealt with the
        // token; passing through the clean-up below would handle both a second time.
        return runTaskHere(self, record, METHOD_NAME);
    } else if ((rc = enqueueTask(self, record, METHOD_NAME)) == DDS_RETCODE_OK) {
        return DDS_RETCODE_OK;
    } else {
        releaseTask(self, record);
    }
    // Nothing was queued: the token is free for another request.
    if (token != nullptr) token->state = DDS_ASYNC_WAITSET_CT_STATE_IDLE;
    return rc;
}

// Accepts three kinds of token. A caller's own token makes the call return after queuing, the
// ignore value queues without any signal, and the implicit value borrows a token and blocks until
// the request is done.
DDS_ReturnCode_t DDS_AsyncWaitSet_submit_task(DDS_AsyncWaitSet *self, const DDS_AsyncWaitSetTask *task, void *argument,
                                              DDS_AsyncWaitSetCompletionToken *completion_token) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_submit_task";
    if (self == nullptr || task == nullptr || task->execute == nullptr || completion_token == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : (completion_token == nullptr ? "completion_token" : "task"));
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const bool borrowed = completion_token == DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT;
    // A request the caller could not wait for is not queued at all, so a
    // refused call changes nothing.
    if (borrowed) {
        if (const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_checkCallerMayWaitI(self, METHOD_NAME); rc != DDS_RETCODE_OK) {
            return rc;
        }
    }
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    DDS_AsyncWaitSetCompletionToken *token = completion_token;
    // The loan is taken inside the critical section, and it is the address of the borrowed token,
    // not the special value, that goes into the record.
    if (borrowed && (token = DDS_AsyncWaitSet_loanCompletionToken(self)) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "loan completion token");
        DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
        return DDS_RETCODE_ERROR;
    }
    // From here on null stands for nobody to signal, which is what the functions working on the
    // record test for.
    if (token == DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE) token = nullptr;
    const DDS_ReturnCode_t queued = DDS_AsyncWaitSet_submitTaskI(self, task, argument, token);
    if (queued != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "DDS_AsyncWaitSet_submitTaskI");
        returnUnusedToken(self, token, borrowed, METHOD_NAME);
    }
    // The section must be left before waiting: pool threads enter it to collect the request and to
    // notify it, so holding it here would block the completion being waited for.
    if (!DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    if (queued != DDS_RETCODE_OK || !borrowed) return queued;
    // Reached only with a borrowed token. The wait has no time limit, and its outcome is what the
    // caller receives.
    const DDS_ReturnCode_t result = DDS_AsyncWaitSetCompletionToken_wait(token, &DDS_DURATION_INFINITE);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "wait for request completion");
    }
    // The loan ends whether or not the wait succeeded.
    DDS_AsyncWaitSet_releaseBorrowedTokenI(self, token, METHOD_NAME);
    return result;
}

// ---- Completion ----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_AsyncWaitSet_notifyTaskExecutedI(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo *task) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_notifyTaskExecutedI";
    if (++task->notified_count != poolSize(self)) return DDS_RETCODE_OK;
    // Token and queue membership are read now because the record no longer exists after the
    // release.
    DDS_AsyncWaitSetCompletionToken *token = task->token;
    // A record run on the calling thread never raised the request condition, so its completion
    // must not lower it.
    const bool wasQueued = task->node.inlineList != nullptr;
    releaseTask(self, task);
    if (wasQueued) {
        // With two requests pending, the first completion takes the count from 2 to 1 and keeps
        // the immediate wakeup; the second reaches 0 and restores the configured property. A
        // failure is only logged, so the token below is still signalled and its waiter is not left
        // hanging.
        if (DDS_CountingCondition_decrement(self->request_condition, 1) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "reset internal request condition");
        } else if (DDS_CountingCondition_get_count(self->request_condition) == 0) {
            setWaitSetProperty(self, &self->property.waitset_property, METHOD_NAME);
        }
    }
    return token != nullptr ? signalToken(self, token, METHOD_NAME) : DDS_RETCODE_OK;
}

// Entry for threads that do not hold the critical section. The record may be freed by this call,
// so the caller must not use it afterwards.
DDS_ReturnCode_t DDS_AsyncWaitSet_notify_task_executed(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo *task) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_notify_task_executed";
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_notifyTaskExecutedI(self, task);
    if (!DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    return rc;
}

// Empties the request list without running anything and completes the tokens with an error.
// Records are freed together with their thread nodes, so no thread may still have one of them in
// its run list.
void DDS_AsyncWaitSet_abandonRequestsI(DDS_AsyncWaitSet *self) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_abandonRequestsI";
    // Always takes the head, because releaseTask unlinks the record and a saved next link would
    // not be needed or reliable.
    for (REDAInlineListNode *node; (node = REDAInlineList_getFirst(&self->requests)) != nullptr;) {
        DDS_AWSTaskInfo *task = taskOf(node);
        DDS_AsyncWaitSetCompletionToken *token = task->token;
        releaseTask(self, task);
        DDS_CountingCondition_decrement(self->request_condition, 1);
        if (token == nullptr) continue;
        token->result = DDS_RETCODE_ERROR;
        // A token in any other state has no completion outstanding, so it receives the error
        // result but no signal.
        if (token->state == DDS_ASYNC_WAITSET_CT_STATE_PENDING) signalToken(self, token, METHOD_NAME);
    }
    // With no request left there is no need for immediate wakeup, so the configured property is
    // put back even if the list was empty from the start.
    setWaitSetProperty(self, &self->property.waitset_property, METHOD_NAME);
}

// ---- Execution on a pool thread -------------------------------------------------------------

DDS_ReturnCode_t DDS_AsyncWaitSet_executeInternalTasks(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo **stop_task,
                                                       DDS_AsyncWaitSetThread *thread) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_executeInternalTasks";
    // Private to this thread, so it can be worked through without the critical section.
    REDAInlineList runList = REDA_INLINE_LIST_INITIALIZER;
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    // Takes a snapshot. Records stay in the shared list for the other threads, and a request
    // queued after this loop waits for the thread's next turn.
    for (REDAInlineListNode *node = REDAInlineList_getFirst(&self->requests); node != nullptr; node = node->next) {
        DDS_AWSTaskInfo *task = taskOf(node);
        (void)REDAInlineList_addNodeToBack(&runList, &task->thread_nodes[thread->index].node);
        // Raised while collecting, under the critical section, so the body already sees its own
        // run included.
        ++task->executed_count;
    }
    if (!DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    DDS_Long barrierWaits = 0;
    for (REDAInlineListNode *node; (node = REDAInlineList_getFirst(&runList)) != nullptr;) {
        auto *task = static_cast<DDS_AWSTaskInfo *>(reinterpret_cast<REDAInlineListUserDataNode *>(node)->user_data);
        ++thread->batch_count;
        // Runs outside the critical section, so a body can call listeners or enter the section
        // itself without keeping submitters out all the time.
        task->execute(task->task_data, task);
        (void)REDAInlineList_removeNode(&runList, node);
        // Reading the record after its body is possible because this thread has not notified it
        // yet, so the count cannot be complete. A stop is handed to the caller through stop_task
        // and is deliberately left without a notification here.
        if (task->execute == DDS_AsyncWaitSetTask_stop) {
            *stop_task = task;
            continue;
        }
        ++barrierWaits;
        // The thread's node had to leave the run list before this call, because the last
        // notification frees the array the node lives in.
        if (DDS_AsyncWaitSet_notify_task_executed(self, task) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "notify request processed");
            return DDS_RETCODE_ERROR;
        }
    }
    // A thread that executed a stop gave leadership up in it; it still
    // meets the other threads at the barrier for the requests before it.
    if (*stop_task == nullptr && !DDS_AsyncWaitSet_promoteNewLeader(self, thread)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "promote new leader");
        return DDS_RETCODE_ERROR;
    }
    // Leadership has been given up before this point, either just above or in the stop body. A
    // thread that kept it while waiting would stop the others from running the requests and
    // reaching the barrier.
    if (self->barrier != nullptr && barrierWaits > 0) {
        DDS_AsyncWaitSet_trace(METHOD_NAME, "waiting for thread pool");
        // One wait for each request, not one for the whole batch, because threads may collect
        // different numbers. In a pool of 2, if the first thread collects one request and the
        // second collects two, both pass the first wait; the first thread then runs the second
        // request in its next turn and meets the other at the second wait.
        for (DDS_Long i = 0; i < barrierWaits; ++i) {
            if (ZUVOsapiBarrier_wait(self->barrier) != ZUV_RESULT_OK) {
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "barrier wait");
                DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "wait for threads");
                return DDS_RETCODE_ERROR;
            }
        }
    }
    // The batch ends once the barrier is passed, so the next turn counts from zero.
    thread->batch_count = 0;
    // A thread that ran a stop returns without leadership, with the record left in stop_task.
    if (*stop_task != nullptr) return DDS_RETCODE_OK;
    if (!DDS_AsyncWaitSet_becomeLeader(self, thread)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "become leader");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// ---- Bodies ------------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_AsyncWaitSet_enableConditionI(DDS_AsyncWaitSet *self, DDS_Condition *condition,
                                                   DDS_Boolean enable) {
    // The wait set's mask flag set to true keeps a condition from waking it.
    return DDS_WaitSet_mask_condition(self->waitset, condition, enable ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE);
}

// Lists the condition in comparator order, attaches it to the wait set and then sets its mask.
// Each failure undoes the steps before it: list entry, pool buffer and the hold on the condition.
DDS_ReturnCode_t DDS_AsyncWaitSet_attachConditionI(DDS_AsyncWaitSet *self, DDS_Condition *condition) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSetTask_attachCondition";
    DDS_AsyncWaitSet_trace(METHOD_NAME, "processing attach condition request");
    // Attaching a listed condition again succeeds without a second entry, a second hold or another
    // listener call.
    if (DDS_AsyncWaitSet_findConditionInfoI(self, condition) != nullptr) return DDS_RETCODE_OK;
    // Held until the detach: the condition cannot be deleted while listed.
    if (!DDS_Condition_add_async_attachmentI(condition)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s, "condition is being deleted");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    void *buffer = REDAFastBufferPool_getBuffer(self->condition_pool);
    if (buffer == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "event handler info object from pool");
        // Without this the hold would remain with no entry to release it later, and the condition
        // could not be deleted.
        DDS_Condition_remove_async_attachmentI(condition);
        return DDS_RETCODE_ERROR;
    }
    auto *info = new (buffer) DDS_AWSConditionInfo{};
    info->condition = condition;
    void *newData = DDS_Condition_get_handler(condition).handler_context;
    REDAInlineListNode *position = REDAInlineList_getFirst(&self->conditions);
    // Moves past entries that sort before or equal to the new one, so equal conditions keep their
    // order of attachment. With an ordinary numeric comparison, a new 3 in the list 1, 3, 5 lands
    // just before the 5. A null position means that the new one sorts after all the others.
    while (position != nullptr &&
           self->comparator(newData, DDS_Condition_get_handler(infoOf(position)->condition).handler_context,
                            self->comparator_data) >= 0) {
        position = position->next;
    }
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) {
        REDAFastBufferPool_returnBuffer(self->condition_pool, info);
        DDS_Condition_remove_async_attachmentI(condition);
        return DDS_RETCODE_ERROR;
    }
    (void)REDAInlineList_insertNodeBefore(&self->conditions, position, &info->node);
    // Listing and attaching happen in one stay in the critical section, so code that enters it
    // finds both done or neither.
    DDS_ReturnCode_t rc = DDS_WaitSet_attach_condition(self->waitset, condition);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "attach condition");
        // The cursors are moved on before the entry is unlinked, since its next link is needed and
        // neither cursor may be left on a returned buffer.
        if (self->dispatch_cursor == info) self->dispatch_cursor = infoOf(info->node.next);
        if (self->iteration_cursor == info) self->iteration_cursor = infoOf(info->node.next);
        (void)REDAInlineList_removeNode(&self->conditions, &info->node);
        REDAFastBufferPool_returnBuffer(self->condition_pool, info);
    }
    DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
    if (rc != DDS_RETCODE_OK) {
        DDS_Condition_remove_async_attachmentI(condition);
        return rc;
    }
    // A condition attached during a suspension starts out masked, and the resume request enables
    // it together with the others.
    const DDS_Boolean enable = self->dispatch_state.load() == DDS_AWS_DISPATCH_STATE_DISPATCHING;
    if (DDS_AsyncWaitSet_enableConditionI(self, condition, enable) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "mask condition");
    } else if (self->listener.on_condition_attached != nullptr) {
        self->listener.on_condition_attached(self->listener.listener_data, condition);
    }
    return DDS_RETCODE_OK;
}

// Takes the steps of an attach back: wait set first, then the list entry, then the hold. A
// condition that is not listed counts as detached already and gives OK.
DDS_ReturnCode_t DDS_AsyncWaitSet_detachConditionI(DDS_AsyncWaitSet *self, DDS_Condition *condition) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSetTask_detachCondition";
    DDS_AsyncWaitSet_trace(METHOD_NAME, "processing detach condition request");
    DDS_AWSConditionInfo *info = DDS_AsyncWaitSet_findConditionInfoI(self, condition);
    if (info == nullptr) return DDS_RETCODE_OK;
    // A suspended wait set keeps its conditions masked, so the mask is lifted while the condition
    // is still attached.
    if (DDS_AsyncWaitSet_enableConditionI(self, condition, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "mask condition");
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t rc = DDS_WaitSet_detach_condition(self->waitset, condition);
    // On failure the entry and the hold both stay, so the list still matches the wait set and the
    // detach can be requested again.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "detach condition");
        return rc;
    }
    // Called while the hold is still in place, so the condition cannot be deleted during the
    // callback.
    if (self->listener.on_condition_detached != nullptr) {
        self->listener.on_condition_detached(self->listener.listener_data, condition);
    }
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    // A dispatch or iteration standing on this entry continues with the following one; the link
    // has to be read before the node is removed.
    if (self->dispatch_cursor == info) self->dispatch_cursor = infoOf(info->node.next);
    if (self->iteration_cursor == info) self->iteration_cursor = infoOf(info->node.next);
    (void)REDAInlineList_removeNode(&self->conditions, &info->node);
    DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
    REDAFastBufferPool_returnBuffer(self->condition_pool, info);
    // The last use of the condition here: from now on it may be deleted.
    DDS_Condition_remove_async_attachmentI(condition);
    return DDS_RETCODE_OK;
}

// Earlier runs only store OK. By the last run the other pool threads have been through the
// request, and with a barrier they cannot get past it until this thread arrives, so the list
// changes while none of them dispatches. The real outcome is written last and is the one the token
// keeps.
DDS_Long DDS_AsyncWaitSetTask_attachCondition(void *task_data, DDS_AWSTaskInfo *task) {
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (DDS_AWSTaskInfo_isLastRun(task)) {
        rc = DDS_AsyncWaitSet_attachConditionI(static_cast<DDS_AsyncWaitSet *>(task_data),
                                               static_cast<DDS_Condition *>(task->argument));
    }
    DDS_AWSTaskInfo_setResult(task, rc);
    return 0;
}

// Same scheme as the attach body. The return value is ignored by the callers here; the outcome
// travels through the token.
DDS_Long DDS_AsyncWaitSetTask_detachCondition(void *task_data, DDS_AWSTaskInfo *task) {
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if (DDS_AWSTaskInfo_isLastRun(task)) {
        rc = DDS_AsyncWaitSet_detachConditionI(static_cast<DDS_AsyncWaitSet *>(task_data),
                                               static_cast<DDS_Condition *>(task->argument));
    }
    DDS_AWSTaskInfo_setResult(task, rc);
    return 0;
}

// Run by each pool thread when it comes up. It takes leadership and still has it when the body
// returns.
DDS_Long DDS_AsyncWaitSetTask_start(void *task_data, DDS_AWSTaskInfo *task) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSetTask_start";
    auto *self = static_cast<DDS_AsyncWaitSet *>(task_data);
    DDS_AsyncWaitSetThread *thread = DDS_AsyncWaitSetGlobals_getThreadSpecific(self->globals);
    // Only a thread of this pool can lead it; any other caller is logged and takes no part.
    if (!isOwnPoolThread(self, thread)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "AsyncWaitSet thread");
    } else if (!DDS_AsyncWaitSet_becomeLeader(self, thread)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "become leader");
    } else {
        DDS_AsyncWaitSet_trace(METHOD_NAME, "on thread spawned");
        // The callback runs while this thread leads, so spawn notices of one pool come one after
        // another.
        if (self->listener.on_thread_spawned != nullptr) {
            self->listener.on_thread_spawned(self->listener.listener_data, thread->thread_id);
        }
    }
    // Until this store the token still carries the error that arming put there.
    if (DDS_AWSTaskInfo_isLastRun(task)) DDS_AWSTaskInfo_setResult(task, DDS_RETCODE_OK);
    return 0;
}

// Each pool thread reports its end and gives up leadership; the last run then resets the wait set
// so that it can be started again.
DDS_Long DDS_AsyncWaitSetTask_stop(void *task_data, DDS_AWSTaskInfo *task) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSetTask_stop";
    auto *self = static_cast<DDS_AsyncWaitSet *>(task_data);
    DDS_AsyncWaitSetThread *thread = DDS_AsyncWaitSetGlobals_getThreadSpecific(self->globals);
    // False when a stop is run on the calling thread of a wait set that is not started: no thread
    // ends, so there is nothing to report and no leadership to pass.
    if (isOwnPoolThread(self, thread)) {
        if (self->listener.on_thread_deleted != nullptr) {
            self->listener.on_thread_deleted(self->listener.listener_data, thread->thread_id);
        }
        DDS_AsyncWaitSet_trace(METHOD_NAME, "on thread deleted");
        // Leadership is passed on inside the body, after the listener call, so that the next
        // thread can come and run the same stop. This is why executeInternalTasks does not promote
        // again.
        if (!DDS_AsyncWaitSet_promoteNewLeader(self, thread)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "promote new leader");
        }
    }
    if (!DDS_AWSTaskInfo_isLastRun(task)) return 0;
    // The state goes back to dispatching below, so masks left by a suspension are lifted here;
    // otherwise the conditions would stay silent after the next start.
    if (self->dispatch_state.load() == DDS_AWS_DISPATCH_STATE_SUSPENDED) {
        maskEveryCondition(self, DDS_BOOLEAN_TRUE, METHOD_NAME);
    }
    // With both flags cleared, later requests are accepted again and run on the calling thread
    // until the pool is started.
    self->started.store(0);
    self->stopping.store(0);
    DDS_AWSTaskInfo_setResult(task, DDS_RETCODE_OK);
    self->dispatch_state.store(DDS_AWS_DISPATCH_STATE_DISPATCHING);
    return 0;
}

// The change is made once, in the last run; the earlier runs only store OK.
DDS_Long DDS_AsyncWaitSetTask_setState(void *task_data, DDS_AWSTaskInfo *task) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSetTask_setState";
    auto *self = static_cast<DDS_AsyncWaitSet *>(task_data);
    if (DDS_AWSTaskInfo_isLastRun(task)) {
        DDS_AsyncWaitSet_trace(METHOD_NAME, "processing set state request");
        const auto state = static_cast<DDS_Long>(reinterpret_cast<intptr_t>(task->argument));
        // Stored before the masks are changed. An attach reads this value to choose the mask of a
        // new condition, so conditions that come later follow the same state.
        self->dispatch_state.store(state);
        // Resuming enables all listed conditions and any other state masks them. They stay
        // attached either way, so a resume has nothing to attach again.
        maskEveryCondition(self, state == DDS_AWS_DISPATCH_STATE_DISPATCHING ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE,
                           METHOD_NAME);
    }
    DDS_AWSTaskInfo_setResult(task, DDS_RETCODE_OK);
    return 0;
}

// ---- Public requests ------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_AsyncWaitSet_attach_condition_with_completion_token(
    DDS_AsyncWaitSet *self, DDS_Condition *condition, DDS_AsyncWaitSetCompletionToken *completion_token) {
    // With a caller's token, OK means only that the request was accepted; the outcome of the
    // attach is stored in the token. If the pool is not started, the attach has already been
    // carried out on return.
    return submitConditionRequest(self, condition, completion_token, DDS_AsyncWaitSetTask_attachCondition,
                                  "sending attach condition request",
                                  "DDS_AsyncWaitSet_attach_condition_with_completion_token");
}

// Blocking form: borrows a token and returns after the request has completed. It fails without
// queuing anything if the calling thread is not allowed to wait.
DDS_ReturnCode_t DDS_AsyncWaitSet_attach_condition(DDS_AsyncWaitSet *self, DDS_Condition *condition) {
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_attach_condition_with_completion_token(
        self, condition, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_attach_condition", ZUV_LOG_ANY_FAILURE_s,
                         "DDS_AsyncWaitSet_attach_condition_with_completion_token");
    }
    return rc;
}

DDS_ReturnCode_t DDS_AsyncWaitSet_detach_condition_with_completion_token(
    DDS_AsyncWaitSet *self, DDS_Condition *condition, DDS_AsyncWaitSetCompletionToken *completion_token) {
    // Once this request has completed successfully the wait set no longer holds the condition;
    // before that the condition must be kept alive.
    return submitConditionRequest(self, condition, completion_token, DDS_AsyncWaitSetTask_detachCondition,
                                  "sending detach condition request",
                                  "DDS_AsyncWaitSet_detach_condition_with_completion_token");
}

// Blocking form of the detach, so after OK the caller may go on to delete the condition as far as
// this wait set is concerned.
DDS_ReturnCode_t DDS_AsyncWaitSet_detach_condition(DDS_AsyncWaitSet *self, DDS_Condition *condition) {
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_detach_condition_with_completion_token(
        self, condition, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_detach_condition", ZUV_LOG_ANY_FAILURE_s,
                         "DDS_AsyncWaitSet_detach_condition_with_completion_token");
    }
    return rc;
}

// Masks the conditions but leaves the pool running, so further requests, including the resume, are
// still served.
DDS_ReturnCode_t DDS_AsyncWaitSet_suspend_with_completion_token(DDS_AsyncWaitSet *self,
                                                                DDS_AsyncWaitSetCompletionToken *completion_token) {
    return submitStateRequest(self, completion_token, DDS_AWS_DISPATCH_STATE_SUSPENDED,
                              "DDS_AsyncWaitSet_suspend_with_completion_token");
}

// Uses the same body as suspend with the opposite state, and likewise needs a started pool.
DDS_ReturnCode_t DDS_AsyncWaitSet_resume_with_completion_token(DDS_AsyncWaitSet *self,
                                                               DDS_AsyncWaitSetCompletionToken *completion_token) {
    return submitStateRequest(self, completion_token, DDS_AWS_DISPATCH_STATE_DISPATCHING,
                              "DDS_AsyncWaitSet_resume_with_completion_token");
}

// Has no check for a started pool, unlike suspend and resume: on a wait set that is not running,
// the stop body runs on the calling thread and just resets the state.
DDS_ReturnCode_t DDS_AsyncWaitSet_stop_with_completion_token(DDS_AsyncWaitSet *self,
                                                             DDS_AsyncWaitSetCompletionToken *completion_token) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_stop_with_completion_token";
    if (const DDS_ReturnCode_t rc = checkSelfAndToken(self, completion_token, METHOD_NAME); rc != DDS_RETCODE_OK) {
        return rc;
    }
    // Other requests may ignore their completion, but a stop must have a token through which its
    // end can be seen.
    if (completion_token == DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         "completion_token. NIL is not allowed for stop");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_AsyncWaitSet_trace(METHOD_NAME, "sending stop request");
    return submitBuiltinTask(self, DDS_AsyncWaitSetTask_stop, nullptr, completion_token, METHOD_NAME);
}

// Blocks until the stop request has completed, and is refused like the other blocking forms when
// the caller may not wait.
DDS_ReturnCode_t DDS_AsyncWaitSet_stop(DDS_AsyncWaitSet *self) {
    const DDS_ReturnCode_t rc =
        DDS_AsyncWaitSet_stop_with_completion_token(self, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_stop", ZUV_LOG_ANY_FAILURE_s,
                         "DDS_AsyncWaitSet_stop_with_completion_token");
    }
    return rc;
}

}  // extern "C"
