// Completion tokens: how a caller learns that a request queued on an
// asynchronous wait set has been executed.  A token is idle, pending (its
// request is queued) or executed (not yet collected by a wait); the table
// of states says which events each state accepts.  The library's tokens
// signal through a counting semaphore; each wait set keeps the tokens it
// got back for reuse.
#include <new>

#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/async_waitset_impl.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

// Two distinct objects whose addresses are the constant tokens.
char g_ignoreToken;
// Each constant is one char, far smaller than a token, so code must test for them with isConstant
// before it reads a token field or follows the pointer.
char g_implicitToken;

using qolv::aws::kRefused;

// The handler data is the semaphore token itself, stored there by its initialize, so the cast
// gives back the type that went in.
DDS_SemaphoreAsyncWaitSetCompletionToken *asSemaphoreToken(void *handler_data) {
    return static_cast<DDS_SemaphoreAsyncWaitSetCompletionToken *>(handler_data);
}

// Takes with a zero timeout, which removes at most one count and doesn't block. Finding the
// semaphore empty is the normal case, so the status is dropped. A count can be left over when an
// executed token goes back to the free list uncollected: that return changes the state but not the
// semaphore, and the stale count would end the next wait at once.
DDS_ReturnCode_t semaphoreReset(void *handler_data, DDS_AsyncWaitSetCompletionToken *) {
    const ZUVNtpTime zero = {0, 0};
    (void)ZUVOsapiSemaphore_take(asSemaphoreToken(handler_data)->semaphore, &zero);
    return DDS_RETCODE_OK;
}

// Adds one count, which the semaphore keeps. A notify that comes before the wait is therefore not
// lost: the wait then finds the count and returns without blocking.
DDS_ReturnCode_t semaphoreNotify(void *handler_data, DDS_AsyncWaitSetCompletionToken *) {
    if (ZUVOsapiSemaphore_give(asSemaphoreToken(handler_data)->semaphore) != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, "DDS_SemaphoreAsyncWaitSetCompletionToken_notify", ZUV_LOG_SEMAPHORE_GIVE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t semaphoreWait(void *handler_data, DDS_AsyncWaitSetCompletionToken *, const ZUVNtpTime *timeout) {
    const int status = ZUVOsapiSemaphore_take(asSemaphoreToken(handler_data)->semaphore, timeout);
    // A timeout is an ordinary outcome for the caller, so it is passed on without a log entry;
    // other failures are logged and become DDS_RETCODE_ERROR.
    if (status == ZUV_OSAPI_SEMAPHORE_STATUS_TIMEOUT) return DDS_RETCODE_TIMEOUT;
    if (status != ZUV_OSAPI_SEMAPHORE_STATUS_OK) {
        DDSLog_exception(SUBMODULE, "DDS_SemaphoreAsyncWaitSetCompletionToken_wait", ZUV_LOG_SEMAPHORE_TAKE_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// The node holds a pointer to the list it is linked into. Initialize zeroes it, so a new token
// reads as lent, and the test depends on removal from the list clearing it again.
bool isInFreeList(const DDS_AsyncWaitSetCompletionToken *token) { return token->free_node.node.inlineList != nullptr; }

// Returns go to the back of the list and this takes from the front, so the token that has rested
// longest is reused first. It does no locking; an empty list gives null.
DDS_AsyncWaitSetCompletionToken *takeFreeToken(DDS_AsyncWaitSet *self) {
    REDAInlineListNode *node = REDAInlineList_getFirst(&self->free_tokens);
    if (node == nullptr) return nullptr;
    (void)REDAInlineList_removeNode(&self->free_tokens, node);
    // The cast requires the list node to be the first member of the token node. The token pointer
    // beside it, set by initialize, then leads back to the token.
    return reinterpret_cast<DDS_AsyncWaitSetCompletionTokenNode *>(node)->token;
}

// The checks of a wait that run before it blocks; DDS_RETCODE_OK lets it go on.
DDS_ReturnCode_t checkWaiter(DDS_AsyncWaitSet *owner, DDS_AsyncWaitSetCompletionToken *token, const char *method) {
    if (const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_checkCallerMayWaitI(owner, method); rc != DDS_RETCODE_OK) {
        return rc;
    }
    // One notify gives one count, so of two waiting threads only one would be woken. A second
    // waiter is refused instead.
    if (token->waiting) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "there is already a thread waiting on this completion token");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // The wait column accepts all three rows, so this refuses only a token whose state lies
    // outside the table.
    if (DDS_AsyncWaitSetCompletionToken_nextState(token, DDS_ASYNC_WAITSET_CT_EVENT_WAIT) == kRefused) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s, "invalid event completion token state");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// Decides from the calling thread's own record, which is null for a thread that does not belong to
// a wait set; such a thread may wait on any set.
DDS_ReturnCode_t DDS_AsyncWaitSet_checkCallerMayWaitI(DDS_AsyncWaitSet *owner, const char *method) {
    DDS_AsyncWaitSetThread *caller = DDS_AsyncWaitSetGlobals_getThreadSpecific(owner->globals);
    // A thread of this wait set may be the very one that has to execute the request, and it can't
    // do so while it blocks here.
    if (caller != nullptr && caller->owner == owner) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "waiting for request processed is not allowed within the same thread");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // Waits between sets must go strictly upward in level. A thread of a level 1 set may wait on a
    // level 2 set, but one of level 2 may wait on neither level 1 nor another level 2 set. Two
    // sets can then not block on each other in a circle; equal levels are refused because either
    // side could wait for the other.
    if (caller != nullptr && caller->owner->property.level >= owner->property.level) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_PRECONDITION_TEMPLATE,
                                 "%s: tid %llu dead lock risk: cannot enter AWS of level %d from AWS of level %d\n",
                                 method, static_cast<unsigned long long>(caller->thread_id),
                                 static_cast<int>(owner->property.level),
                                 static_cast<int>(caller->owner->property.level));
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

// Only the addresses matter. Wait and delete answer both constants with DDS_RETCODE_OK before
// looking at an owner or a state, so neither belongs to a wait set.
DDS_AsyncWaitSetCompletionToken *const DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE =
    reinterpret_cast<DDS_AsyncWaitSetCompletionToken *>(&g_ignoreToken);
DDS_AsyncWaitSetCompletionToken *const DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT =
    reinterpret_cast<DDS_AsyncWaitSetCompletionToken *>(&g_implicitToken);

// Rows: idle, pending, executed; columns: wait, submit, notify.
const DDS_Long DDS_AsyncWaitSet_g_CT_STATES[3][3] = {
    {DDS_ASYNC_WAITSET_CT_STATE_IDLE, DDS_ASYNC_WAITSET_CT_STATE_PENDING, kRefused},
    {DDS_ASYNC_WAITSET_CT_STATE_IDLE, kRefused, DDS_ASYNC_WAITSET_CT_STATE_EXECUTED},
    {DDS_ASYNC_WAITSET_CT_STATE_IDLE, kRefused, kRefused},
};

// Compares addresses and reads nothing through the pointer, so null is accepted and gives false.
DDS_Boolean DDS_AsyncWaitSetCompletionToken_isConstant(const DDS_AsyncWaitSetCompletionToken *token) {
    return token == DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE ||
                   token == DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Only looks the new state up; storing it is left to the caller. A pending token (row 1) that gets
// a notify (column 2) becomes executed. An executed token refuses a submit, so it must be
// collected by a wait or returned before it is used for another request.
DDS_Long DDS_AsyncWaitSetCompletionToken_nextState(const DDS_AsyncWaitSetCompletionToken *token, DDS_Long event) {
    // State and event index the table directly, so both are checked first; a value outside 0 to 2
    // is refused rather than read past the table.
    if (token->state < 0 || token->state > 2 || event < 0 || event > 2) return kRefused;
    return DDS_AsyncWaitSet_g_CT_STATES[token->state][event];
}

// Clears the whole token, list links included, so it must not be run on a token that is linked in
// a free list. The cleared state is the idle row of the table. The handler is copied, so the
// caller's structure may be a local one.
DDS_Boolean DDS_AsyncWaitSetCompletionToken_initialize(DDS_AsyncWaitSetCompletionToken *self, DDS_AsyncWaitSet *owner,
                                                       const DDS_AsyncWaitSetCompletionTokenHandler *handler) {
    *self = DDS_AsyncWaitSetCompletionToken{};
    self->owner = owner;
    self->handler = *handler;
    // The back pointer by which takeFreeToken gets from a list node to its token.
    self->free_node.token = self;
    self->result = DDS_RETCODE_OK;
    return DDS_BOOLEAN_TRUE;
}

// The base part owns nothing; the semaphore belongs to the semaphore token and is released by its
// finalize.
void DDS_AsyncWaitSetCompletionToken_finalize(DDS_AsyncWaitSetCompletionToken *) {}

DDS_Boolean DDS_SemaphoreAsyncWaitSetCompletionToken_initialize(DDS_SemaphoreAsyncWaitSetCompletionToken *self,
                                                                DDS_AsyncWaitSet *owner) {
    // The handler data points at this structure, so the token must stay at the same address from
    // here on.
    const DDS_AsyncWaitSetCompletionTokenHandler handler = {self, semaphoreReset, semaphoreNotify, semaphoreWait};
    DDS_AsyncWaitSetCompletionToken_initialize(&self->base, owner, &handler);
    const ZUVOsapiSemaphoreProperty property = ZUV_OSAPI_SEMAPHORE_PROPERTY_DEFAULT;
    self->semaphore = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, &property);
    if (self->semaphore == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_SemaphoreAsyncWaitSetCompletionToken_initialize", ZUV_LOG_CREATION_FAILURE_s,
                         "counting semaphore");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Releases what the token owns but not its memory, which may belong to the caller; the delete
// function does both.
void DDS_SemaphoreAsyncWaitSetCompletionToken_finalize(DDS_SemaphoreAsyncWaitSetCompletionToken *self) {
    if (self == nullptr) return;
    DDS_AsyncWaitSetCompletionToken_finalize(&self->base);
    ZUVOsapiSemaphore_delete(self->semaphore);
    self->semaphore = nullptr;
}

DDS_SemaphoreAsyncWaitSetCompletionToken *DDS_SemaphoreAsyncWaitSetCompletionToken_new(DDS_AsyncWaitSet *owner) {
    static const char *const METHOD_NAME = "DDS_SemaphoreAsyncWaitSetCompletionToken_new";
    DDS_SemaphoreAsyncWaitSetCompletionToken *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, DDS_SemaphoreAsyncWaitSetCompletionToken)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_SemaphoreAsyncWaitSetCompletionToken)));
        return nullptr;
    }
    if (!DDS_SemaphoreAsyncWaitSetCompletionToken_initialize(self, owner)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "DDS_AsyncWaitSetCompletionToken");
        // Only the memory has to go: a failed initialize means that no semaphore was created.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

// Neither unlinks the token from the free list nor adjusts the count of lent tokens, so callers
// must have done both before.
void DDS_SemaphoreAsyncWaitSetCompletionToken_delete(DDS_SemaphoreAsyncWaitSetCompletionToken *self) {
    if (self == nullptr) return;
    DDS_SemaphoreAsyncWaitSetCompletionToken_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

// Prefers a token from the free list and builds a new one only when the list is empty. The
// critical section covers both the list and the count of lent tokens. The caller owes one return
// or delete for the token it gets.
DDS_AsyncWaitSetCompletionToken *DDS_AsyncWaitSet_loanCompletionToken(DDS_AsyncWaitSet *self) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_loanCompletionToken";
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return nullptr;
    DDS_AsyncWaitSetCompletionToken *token = takeFreeToken(self);
    if (token == nullptr) {
        DDS_SemaphoreAsyncWaitSetCompletionToken *made = DDS_SemaphoreAsyncWaitSetCompletionToken_new(self);
        if (made == nullptr) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "DDS_AsyncWaitSetCompletionToken");
        } else {
            token = &made->base;
        }
    }
    if (token != nullptr) {
        token->return_on_completion = DDS_BOOLEAN_FALSE;
        // Counts reused and new tokens alike, so the number covers the tokens outside the free
        // list; the return takes one off again.
        ++self->lent_tokens;
    }
    if (!DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME)) return nullptr;
    return token;
}

// Accepts an idle or executed token of this wait set and makes it available to the next loan. A
// pending one is refused, since its request still refers to it and a new borrower would share its
// completion.
DDS_ReturnCode_t DDS_AsyncWaitSet_returnLoanedCompletionToken(DDS_AsyncWaitSet *self,
                                                              DDS_AsyncWaitSetCompletionToken *token) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_returnLoanedCompletionToken";
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    if (token->owner != self) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "the specified completion token was not loaned from this AsyncWaitSet");
        result = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else if (token->state == DDS_ASYNC_WAITSET_CT_STATE_PENDING) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "completion token cannot be returned for reuse or deletion.\nIt is associated with a task "
                         "pending processing.");
        result = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else if (!isInFreeList(token)) {
        // An executed token nobody collected starts over when reused.
        token->state = DDS_ASYNC_WAITSET_CT_STATE_IDLE;
        token->return_on_completion = DDS_BOOLEAN_FALSE;
        (void)REDAInlineList_addNodeToBack(&self->free_tokens, &token->free_node.node);
        // Lowered only when the token really enters the list. With two tokens lent, returning the
        // same one twice gives a count of 1, not 0; the second return changes nothing and still
        // reports DDS_RETCODE_OK.
        --self->lent_tokens;
    }
    if (!DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    return result;
}

// Lets go of a token on behalf of a borrower that won't wait any longer. If the request is still
// queued the token can't go back yet, so it is only marked for return on completion; otherwise it
// is returned here.
void DDS_AsyncWaitSet_releaseBorrowedTokenI(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *token,
                                            const char *method) {
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, method)) return;
    const bool pending = token->state == DDS_ASYNC_WAITSET_CT_STATE_PENDING;
    if (pending) token->return_on_completion = DDS_BOOLEAN_TRUE;
    // After this a marked token may be completed and lent again by another thread, so the test
    // below uses the saved flag and does not read the token.
    DDS_AsyncWaitSet_leaveCriticalSection(self, method);
    if (!pending && DDS_AsyncWaitSet_returnLoanedCompletionToken(self, token) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "return loaned token");
    }
}

// Empties the free list and destroys each token in it. Lent tokens are not in the list and are
// left alone. No critical section is entered here, so the caller must see to it that the list
// isn't used at the same time.
void DDS_AsyncWaitSet_deleteFreeTokensI(DDS_AsyncWaitSet *self) {
    for (DDS_AsyncWaitSetCompletionToken *token; (token = takeFreeToken(self)) != nullptr;) {
        // The cast relies on the base being the first member, and on the free tokens having been
        // built as semaphore tokens, as the loan does.
        DDS_SemaphoreAsyncWaitSetCompletionToken_delete(
            reinterpret_cast<DDS_SemaphoreAsyncWaitSetCompletionToken *>(token));
    }
}

// The public form of the loan: it adds the null check and a log entry. Despite its name the token
// may be one that served an earlier request.
DDS_AsyncWaitSetCompletionToken *DDS_AsyncWaitSet_create_completion_token(DDS_AsyncWaitSet *self) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_create_completion_token";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    DDS_AsyncWaitSetCompletionToken *token = DDS_AsyncWaitSet_loanCompletionToken(self);
    if (token == nullptr) DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "loan completion token");
    return token;
}

DDS_ReturnCode_t DDS_AsyncWaitSet_delete_completion_token(DDS_AsyncWaitSet *self,
                                                          DDS_AsyncWaitSetCompletionToken *completion_token) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_delete_completion_token";
    // Tested before the null checks, so deleting a constant token succeeds even when the wait set
    // is null.
    if (DDS_AsyncWaitSetCompletionToken_isConstant(completion_token)) return DDS_RETCODE_OK;
    if (self == nullptr || completion_token == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "completion_token");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    // The return enters the critical section a second time, so the section must allow nested entry
    // by one thread. Holding it across both steps keeps another thread from borrowing the token
    // between its return to the list and its removal below. A token already in the list passes as
    // well, because the return then does nothing.
    DDS_ReturnCode_t result = DDS_AsyncWaitSet_returnLoanedCompletionToken(self, completion_token);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "return loaned completion");
        // Whatever the return reported, the caller sees this one code, even where a failure to
        // enter the section gave DDS_RETCODE_ERROR.
        result = DDS_RETCODE_PRECONDITION_NOT_MET;
    } else {
        (void)REDAInlineList_removeNode(&self->free_tokens, &completion_token->free_node.node);
        DDS_SemaphoreAsyncWaitSetCompletionToken_delete(
            reinterpret_cast<DDS_SemaphoreAsyncWaitSetCompletionToken *>(completion_token));
    }
    if (!DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    return result;
}

// Must be called inside the owner's critical section. It leaves the section while it blocks, so
// other threads can get in, and enters it again before it goes on. The caller still has to leave
// it afterwards.
DDS_ReturnCode_t DDS_AsyncWaitSet_waitForTaskExecutedI(DDS_AsyncWaitSet *owner, DDS_AsyncWaitSetCompletionToken *token,
                                                       const DDS_Duration_t *max_wait) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_waitForTaskExecutedI";
    if (const DDS_ReturnCode_t refused = checkWaiter(owner, token, METHOD_NAME); refused != DDS_RETCODE_OK) {
        return refused;
    }
    if (token->state == DDS_ASYNC_WAITSET_CT_STATE_IDLE) {
        // With no request outstanding there is nothing to wait for. The result is cleared so that
        // the public wait doesn't report the outcome of an earlier request again.
        token->result = DDS_RETCODE_OK;
        return DDS_RETCODE_OK;
    }
    // Set before the section is left, so that a second thread arriving during the wait is turned
    // away by checkWaiter.
    token->waiting = 1;
    if (!DDS_AsyncWaitSet_leaveCriticalSection(owner, METHOD_NAME)) return DDS_RETCODE_ERROR;
    ZUVNtpTime timeout{};
    DDS_Duration_to_ntp_time(max_wait, &timeout);
    const DDS_ReturnCode_t waited = token->handler.wait(token->handler.handler_data, token, &timeout);
    if (!DDS_AsyncWaitSet_enterCriticalSection(owner, METHOD_NAME)) return DDS_RETCODE_ERROR;
    token->waiting = 0;
    // A timeout leaves the state as it is, so the token can be waited on again. If the first wait
    // times out while pending and the request is executed later, the second wait takes that count
    // and makes the token idle.
    if (waited != DDS_RETCODE_OK) return waited;
    // Looked up only now because a notify may have moved the state from pending to executed during
    // the wait; the wait event leads to idle from both.
    token->state = DDS_AsyncWaitSetCompletionToken_nextState(token, DDS_ASYNC_WAITSET_CT_EVENT_WAIT);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_AsyncWaitSetCompletionToken_wait(DDS_AsyncWaitSetCompletionToken *self,
                                                      const DDS_Duration_t *max_wait) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSetCompletionToken_wait";
    // Comes before any field is read, since the constants have no owner to lock.
    if (DDS_AsyncWaitSetCompletionToken_isConstant(self)) return DDS_RETCODE_OK;
    if (self == nullptr || max_wait == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "max_wait");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_AsyncWaitSet *owner = self->owner;
    if (!DDS_AsyncWaitSet_enterCriticalSection(owner, METHOD_NAME)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "owner AWS EA");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_ReturnCode_t result = DDS_AsyncWaitSet_waitForTaskExecutedI(owner, self, max_wait);
    // Success here means only that the wait ended well. What the caller gets is the outcome of the
    // request itself, read while the section is still held, so an error code can come from either.
    if (result == DDS_RETCODE_OK) {
        result = self->result;
    } else if (result != DDS_RETCODE_TIMEOUT) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "wait for AsyncWaitSet to execute task");
    }
    if (!DDS_AsyncWaitSet_leaveCriticalSection(owner, METHOD_NAME)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "owner WSCT EA");
        return DDS_RETCODE_ERROR;
    }
    return result;
}

}  // extern "C"
