// The records behind the asynchronous wait set, its completion tokens and
// its process-wide globals, and the operations its files share.
//
// Locking: the critical section (level + 1) guards the request list, the
// condition list's changes, the token pool and the flags; the synchronizer
// (level) is held by the pool's leader, the only thread that waits on the
// shared wait set and executes requests.  Both are entered with the
// calling thread's worker from the globals.
#ifndef DDS_C_RUNTIME_ASYNC_WAITSET_IMPL_H
#define DDS_C_RUNTIME_ASYNC_WAITSET_IMPL_H

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "dds_c/dds_c_async_waitset.h"
#include "qolvcore/osapi_barrier.h"
#include "qolvcore/reda_inline_list.h"
#include "qolvcore/reda_pool.h"
#include "qolvcore/reda_worker.h"
#include "qolvcore/reda_worker_per_thread.h"

struct ZUVNtpTime;
struct ZUVOsapiSemaphore;
struct ZUVOsapiThreadTssFactory;

// ---- Globals ------------------------------------------------------------------

typedef struct DDS_AsyncWaitSetGlobals {
    DDS_DomainParticipantFactory *participant_factory;
    // Null until first use.
    std::atomic<REDAWorkerPerThread *> worker_per_thread;
    struct ZUVOsapiThreadTssFactory *tss_factory;
    // Holds each pool thread's DDS_AsyncWaitSetThread.
    unsigned int thread_key;
    DDS_Long key_created;
} DDS_AsyncWaitSetGlobals;

// ---- Completion tokens -----------------------------------------------------------

typedef DDS_ReturnCode_t (*DDS_AsyncWaitSetCompletionTokenHandler_Function)(void *handler_data,
                                                                            DDS_AsyncWaitSetCompletionToken *token);
typedef DDS_ReturnCode_t (*DDS_AsyncWaitSetCompletionTokenHandler_WaitFunction)(void *handler_data,
                                                                                DDS_AsyncWaitSetCompletionToken *token,
                                                                                const struct ZUVNtpTime *timeout);

typedef struct DDS_AsyncWaitSetCompletionTokenHandler {
    void *handler_data;
    DDS_AsyncWaitSetCompletionTokenHandler_Function reset;
    DDS_AsyncWaitSetCompletionTokenHandler_Function notify;
    DDS_AsyncWaitSetCompletionTokenHandler_WaitFunction wait;
} DDS_AsyncWaitSetCompletionTokenHandler;

// The free-list node first, so a node is its record.
typedef struct DDS_AsyncWaitSetCompletionTokenNode {
    struct REDAInlineListNode node;
    DDS_AsyncWaitSetCompletionToken *token;
} DDS_AsyncWaitSetCompletionTokenNode;

struct DDS_AsyncWaitSetCompletionTokenImpl {
    DDS_Long state;
    DDS_AsyncWaitSet *owner;
    DDS_Long waiting;
    DDS_AsyncWaitSetCompletionTokenHandler handler;
    DDS_AsyncWaitSetCompletionTokenNode free_node;
    DDS_ReturnCode_t result;
    // A borrowed token whose wait failed while its request was pending:
    // it goes back to the pool when the request completes.
    DDS_Boolean return_on_completion;
};

typedef struct DDS_SemaphoreAsyncWaitSetCompletionToken {
    DDS_AsyncWaitSetCompletionToken base;
    struct ZUVOsapiSemaphore *semaphore;
} DDS_SemaphoreAsyncWaitSetCompletionToken;

// ---- The wait set ----------------------------------------------------------------

typedef struct DDS_AWSConditionInfo {
    struct REDAInlineListNode node;
    DDS_Condition *condition;
    std::atomic<DDS_Long> dispatching;
} DDS_AWSConditionInfo;

// Links a request into one pool thread's run list.
typedef struct REDAInlineListUserDataNode {
    struct REDAInlineListNode node;
    void *user_data;
} REDAInlineListUserDataNode;

struct DDS_AWSTaskInfo {
    struct REDAInlineListNode node;
    DDS_AsyncWaitSet *owner;
    REDAInlineListUserDataNode *thread_nodes;
    void *task_data;
    DDS_AsyncWaitSetTask_ExecuteFunction execute;
    void *argument;
    // Counted by each pool thread under the wait set's lock as it picks
    // the task up; read by the task itself outside it, while another
    // thread may be picking it up.
    std::atomic<DDS_Long> executed_count;
    DDS_Long notified_count;
    DDS_AsyncWaitSetCompletionToken *token;
};

typedef struct DDS_AsyncWaitSetThread {
    DDS_AsyncWaitSet *owner;
    char *name;
    DDS_Thread *handle;
    DDS_UnsignedLongLong thread_id;
    REDAWorker *worker;
    REDAWorker *dds_worker;
    DDS_Long index;
    DDS_Long batch_count;
    DDS_AWSConditionInfo *dispatching;
    // While a handler runs on the thread (pools of several threads), and
    // once that handler has only its own bookkeeping left: the thread then
    // counts among those coming back for the lead.
    bool in_dispatch;
    bool return_announced;
} DDS_AsyncWaitSetThread;

// Orders the condition list: negative puts the new condition before the
// listed one.
typedef int (*DDS_AsyncWaitSet_ConditionComparator)(void *new_handler_data, void *listed_handler_data,
                                                    void *comparator_data);
typedef void (*DDS_AsyncWaitSet_WakeupFunction)(void *handler_data);

// The start's hand-shake with the threads it creates: each reports
// whether it could set itself up (its workers and its slot), and none
// serves before the start has heard from every one and let them go; when
// one could not, all are sent away and the start fails.
enum DDS_AWSLaunchVerdict { DDS_AWS_LAUNCH_PENDING, DDS_AWS_LAUNCH_GO, DDS_AWS_LAUNCH_ABORT };

typedef struct DDS_AWSLaunch {
    std::mutex mutex;
    std::condition_variable changed;
    DDS_Long reported = 0;
    DDS_Long failed = 0;
    DDS_AWSLaunchVerdict verdict = DDS_AWS_LAUNCH_PENDING;
} DDS_AWSLaunch;

// Who leads a pool of several threads.  The leader also holds the
// synchronizer; the claim here decides who enters it next, so that the
// hand-over costs no system call while a thread is watching for it: a
// thread that wants to lead watches the claim a short while (the one that
// just dispatched usually takes it back within a round), and only then
// sleeps until a leader that finds nobody watching wakes one sleeper.
// A dispatching leader with nothing else to do parks the claim instead of
// leaving it: no watcher or sleeper can take a parked claim, the
// dispatcher takes it back after its dispatch, and an event that finds
// nobody waiting meanwhile (the wait set's idle-event hook) frees it and
// wakes a sleeper.
enum DDS_AWSClaim { DDS_AWS_CLAIM_FREE, DDS_AWS_CLAIM_HELD, DDS_AWS_CLAIM_PARKED };

typedef struct DDS_AWSLeadership {
    std::atomic<int> claim{DDS_AWS_CLAIM_FREE};
    std::atomic<DDS_Long> watchers{0};
    // How long a watch lasts, in microseconds: halved by a watch that
    // ended without the lead, doubled back by one that took it, so that a
    // pool whose rounds are longer than a watch stops burning a core.
    std::atomic<DDS_Long> watch_us{50};
    std::mutex mutex;  // guards sleepers and the sleep on vacant
    std::condition_variable vacant;
    DDS_Long sleepers = 0;
} DDS_AWSLeadership;

struct DDS_AsyncWaitSet {
    DDS_AsyncWaitSetProperty_t property;
    DDS_AsyncWaitSetListener listener;
    DDS_AsyncWaitSetGlobals *globals;
    DDS_WaitSet *waitset;
    DDS_CountingCondition *request_condition;
    struct DDS_ThreadFactory thread_factory;
    DDS_AsyncWaitSetThread *threads;
    REDAExclusiveArea *critical_section;
    char critical_section_name[33];
    REDAExclusiveArea *synchronizer;
    char synchronizer_name[29];
    void *wakeup_handler_data;
    DDS_AsyncWaitSet_WakeupFunction wakeup;
    struct REDAInlineList conditions;
    DDS_AWSConditionInfo *dispatch_cursor;
    DDS_AWSConditionInfo *iteration_cursor;
    DDS_AsyncWaitSet_ConditionComparator comparator;
    void *comparator_data;
    struct REDAFastBufferPool *condition_pool;
    struct REDAFastBufferPool *task_pool;
    struct REDAInlineList requests;
    struct ZUVOsapiBarrier *barrier;
    std::atomic<DDS_Long> started;
    // One start at a time: a start joins the threads of the last run before
    // it makes new ones, so it must never meet the threads another start is
    // making.
    std::mutex start_serial;
    std::atomic<DDS_Long> stopping;
    std::atomic<DDS_Long> dispatch_state;
    struct REDAInlineList free_tokens;
    // Lent tokens, those nobody holds any more among them (each goes back
    // to the free list when its request completes).
    DDS_Long lent_tokens;
    DDS_DomainParticipantFactory *participant_factory;
    DDS_AWSLaunch launch;
    DDS_AWSLeadership leadership;
};

#define DDS_AWS_DISPATCH_STATE_SUSPENDED   0
#define DDS_AWS_DISPATCH_STATE_DISPATCHING 1

extern "C" {

extern const DDS_WaitSetProperty_t DDS_AWS_g_IMMEDIATE_WAKEUP_WAITSET_PROPERTY;

// Globals (the factory reaches the first four).
DDS_AsyncWaitSetGlobals *DDS_AsyncWaitSetGlobals_create_instance(DDS_DomainParticipantFactory *factory);
DDS_AsyncWaitSetGlobals *DDS_AsyncWaitSetGlobals_get_instance(void);
DDS_ReturnCode_t DDS_AsyncWaitSetGlobals_finalize_instance(void);
DDS_ReturnCode_t DDS_AsyncWaitSetGlobals_unregisterThread(DDS_AsyncWaitSetGlobals *self);
DDS_Boolean DDS_AsyncWaitSetGlobals_is_initialized(void);
DDS_Boolean DDS_AsyncWaitSetGlobals_initialize(DDS_AsyncWaitSetGlobals *self, DDS_DomainParticipantFactory *factory);
void DDS_AsyncWaitSetGlobals_finalize(DDS_AsyncWaitSetGlobals *self);
DDS_AsyncWaitSetThread *DDS_AsyncWaitSetGlobals_getThreadSpecific(DDS_AsyncWaitSetGlobals *self);
DDS_Boolean DDS_AsyncWaitSetGlobals_setThreadSpecific(DDS_AsyncWaitSetGlobals *self, DDS_AsyncWaitSetThread *thread);
REDAWorker *DDS_AsyncWaitSetGlobals_getWorker(DDS_AsyncWaitSetGlobals *self);
REDAWorker *DDS_AsyncWaitSetGlobals_createWorker(DDS_AsyncWaitSetGlobals *self, const char *name);
REDAWorker *DDS_AsyncWaitSetGlobals_createDdsWorker(DDS_AsyncWaitSetGlobals *self, const char *name);
void DDS_AsyncWaitSetGlobals_deleteWorker(DDS_AsyncWaitSetGlobals *self);
void DDS_AsyncWaitSetGlobals_deleteWorkerI(DDS_AsyncWaitSetGlobals *self, REDAWorker *worker);
void DDS_AsyncWaitSetGlobals_deleteDdsWorkerI(DDS_AsyncWaitSetGlobals *self, REDAWorker *worker);
void DDS_AsyncWaitSetGlobals_workerTssDestructor(REDAWorker *worker);
REDAWorkerFactory *DDS_AsyncWaitSetGlobals_getWorkerFactory(DDS_AsyncWaitSetGlobals *self);

// Tokens.
DDS_Boolean DDS_AsyncWaitSetCompletionToken_initialize(DDS_AsyncWaitSetCompletionToken *self, DDS_AsyncWaitSet *owner,
                                                       const DDS_AsyncWaitSetCompletionTokenHandler *handler);
void DDS_AsyncWaitSetCompletionToken_finalize(DDS_AsyncWaitSetCompletionToken *self);
DDS_SemaphoreAsyncWaitSetCompletionToken *DDS_SemaphoreAsyncWaitSetCompletionToken_new(DDS_AsyncWaitSet *owner);
DDS_Boolean DDS_SemaphoreAsyncWaitSetCompletionToken_initialize(DDS_SemaphoreAsyncWaitSetCompletionToken *self,
                                                                DDS_AsyncWaitSet *owner);
void DDS_SemaphoreAsyncWaitSetCompletionToken_finalize(DDS_SemaphoreAsyncWaitSetCompletionToken *self);
void DDS_SemaphoreAsyncWaitSetCompletionToken_delete(DDS_SemaphoreAsyncWaitSetCompletionToken *self);
// Under the critical section.
DDS_AsyncWaitSetCompletionToken *DDS_AsyncWaitSet_loanCompletionToken(DDS_AsyncWaitSet *self);
DDS_ReturnCode_t DDS_AsyncWaitSet_returnLoanedCompletionToken(DDS_AsyncWaitSet *self,
                                                              DDS_AsyncWaitSetCompletionToken *token);
DDS_ReturnCode_t DDS_AsyncWaitSet_waitForTaskExecutedI(DDS_AsyncWaitSet *owner, DDS_AsyncWaitSetCompletionToken *token,
                                                       const DDS_Duration_t *max_wait);
// A borrowed token after its wait: back to the pool, or (still tied to a
// pending request) marked to go back when the request completes.
void DDS_AsyncWaitSet_releaseBorrowedTokenI(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *token,
                                            const char *method);
// Whether the calling thread may block for a request of owner: not a
// pool thread of owner itself, nor of a wait set at its level or above.
DDS_ReturnCode_t DDS_AsyncWaitSet_checkCallerMayWaitI(DDS_AsyncWaitSet *owner, const char *method);
// Deletes the tokens of the free list.
void DDS_AsyncWaitSet_deleteFreeTokensI(DDS_AsyncWaitSet *self);
DDS_Boolean DDS_AsyncWaitSetCompletionToken_isConstant(const DDS_AsyncWaitSetCompletionToken *token);
// The state a token event leads to (DDS_ASYNC_WAITSET_CT_EVENT_REFUSED
// when not allowed).
DDS_Long DDS_AsyncWaitSetCompletionToken_nextState(const DDS_AsyncWaitSetCompletionToken *token, DDS_Long event);

// Critical section and leadership.
DDS_Boolean DDS_AsyncWaitSet_enterCriticalSection(DDS_AsyncWaitSet *self, const char *method);
DDS_Boolean DDS_AsyncWaitSet_leaveCriticalSection(DDS_AsyncWaitSet *self, const char *method);
DDS_Boolean DDS_AsyncWaitSet_becomeLeader(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread);
DDS_Boolean DDS_AsyncWaitSet_promoteNewLeader(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread);
// The shared wait set's idle-event hook in a pool of several threads: an
// event that finds no thread waiting wakes a sleeping one when the lead
// is vacant and nobody is coming back for it.
void DDS_AsyncWaitSet_onIdleEvent(void *handler_data);
// Called by a handler running on a pool thread once only its own short
// bookkeeping is left (no application code): the thread is back for the
// lead in a moment, so an event that comes meanwhile wakes no sleeping
// thread for it.  Nothing for a thread that is not dispatching, or a pool
// that hands the lead over at once.
void DDS_AsyncWaitSet_announceReturnI(DDS_AsyncWaitSetThread *thread);

// Requests.
DDS_ReturnCode_t DDS_AsyncWaitSet_submitTaskI(DDS_AsyncWaitSet *self, const DDS_AsyncWaitSetTask *task, void *argument,
                                              DDS_AsyncWaitSetCompletionToken *token);
DDS_ReturnCode_t DDS_AsyncWaitSet_notify_task_executed(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo *task);
DDS_ReturnCode_t DDS_AsyncWaitSet_notifyTaskExecutedI(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo *task);
DDS_ReturnCode_t DDS_AsyncWaitSet_executeInternalTasks(DDS_AsyncWaitSet *self, DDS_AWSTaskInfo **stop_task,
                                                       DDS_AsyncWaitSetThread *thread);
// Completes every queued request with DDS_RETCODE_ERROR (no pool thread
// may run); under the critical section.
void DDS_AsyncWaitSet_abandonRequestsI(DDS_AsyncWaitSet *self);
DDS_Long DDS_AsyncWaitSetTask_attachCondition(void *task_data, DDS_AWSTaskInfo *task);
DDS_Long DDS_AsyncWaitSetTask_detachCondition(void *task_data, DDS_AWSTaskInfo *task);
DDS_Long DDS_AsyncWaitSetTask_start(void *task_data, DDS_AWSTaskInfo *task);
DDS_Long DDS_AsyncWaitSetTask_stop(void *task_data, DDS_AWSTaskInfo *task);
DDS_Long DDS_AsyncWaitSetTask_setState(void *task_data, DDS_AWSTaskInfo *task);
// The bodies' real work, returning their result: attach and detach of a
// condition in the list and the shared wait set.
DDS_ReturnCode_t DDS_AsyncWaitSet_attachConditionI(DDS_AsyncWaitSet *self, DDS_Condition *condition);
DDS_ReturnCode_t DDS_AsyncWaitSet_detachConditionI(DDS_AsyncWaitSet *self, DDS_Condition *condition);
// Masks (enable false) or unmasks a condition in the shared wait set.
DDS_ReturnCode_t DDS_AsyncWaitSet_enableConditionI(DDS_AsyncWaitSet *self, DDS_Condition *condition,
                                                   DDS_Boolean enable);
// The request's last run, and storing a result in its token.
DDS_Boolean DDS_AWSTaskInfo_isLastRun(const DDS_AWSTaskInfo *task);
void DDS_AWSTaskInfo_setResult(DDS_AWSTaskInfo *task, DDS_ReturnCode_t result);
void *DDS_AWSTaskInfo_getArgument(const DDS_AWSTaskInfo *task);
void DDS_AWSTaskInfo_setArgument(DDS_AWSTaskInfo *task, void *argument);
DDS_AsyncWaitSetCompletionToken *DDS_AWSTaskInfo_getToken(const DDS_AWSTaskInfo *task);

// Creation and the pool.
DDS_AsyncWaitSet *DDS_AsyncWaitSet_newI(DDS_DomainParticipantFactory *factory,
                                        const DDS_AsyncWaitSetProperty_t *property,
                                        const DDS_AsyncWaitSetListener *listener,
                                        const struct DDS_ThreadFactory *thread_factory,
                                        DDS_AsyncWaitSet_ConditionComparator comparator, void *comparator_data);
DDS_Boolean DDS_AsyncWaitSet_initialize(DDS_AsyncWaitSet *self, DDS_DomainParticipantFactory *factory,
                                        DDS_AsyncWaitSetGlobals *globals, const DDS_AsyncWaitSetProperty_t *property,
                                        const DDS_AsyncWaitSetListener *listener,
                                        const struct DDS_ThreadFactory *thread_factory,
                                        DDS_AsyncWaitSet_ConditionComparator comparator, void *comparator_data);
DDS_ReturnCode_t DDS_AsyncWaitSet_finalize(DDS_AsyncWaitSet *self);
DDS_Boolean DDS_AsyncWaitSetThread_initialize(DDS_AsyncWaitSetThread *self, DDS_AsyncWaitSet *owner);
void DDS_AsyncWaitSetThread_finalize(DDS_AsyncWaitSetThread *self);
// Joins the pool threads that are still to be joined.  A thread of a
// stopped run ends only after it reported the stop, which takes the
// critical section: the join comes before the caller enters it.
void DDS_AsyncWaitSet_joinThreads(DDS_AsyncWaitSet *self);
// Finalizes every thread record (last to first) under the critical
// section, where the pool statistics read them.
DDS_Boolean DDS_AsyncWaitSet_finalizeThreadRecords(DDS_AsyncWaitSet *self, const char *method);
void *DDS_AsyncWaitSet_run(void *thread_record);
void DDS_AsyncWaitSet_dispatchSingleThread(void *handler_data);
void DDS_AsyncWaitSet_dispatchThreadPool(void *handler_data);

// The condition list, read under the critical section.
void DDS_AsyncWaitSet_start_condition_iteratorI(DDS_AsyncWaitSet *self);
DDS_Condition *DDS_AsyncWaitSet_get_next_conditionI(DDS_AsyncWaitSet *self);
DDS_Boolean DDS_AsyncWaitSet_isHandlerAttached(DDS_AsyncWaitSet *self, DDS_Condition *condition);
DDS_AWSConditionInfo *DDS_AsyncWaitSet_lookUpConditionInfo(DDS_AsyncWaitSet *self, DDS_Condition *condition);
// The same search for callers that hold the critical section or lead the
// pool.
DDS_AWSConditionInfo *DDS_AsyncWaitSet_findConditionInfoI(DDS_AsyncWaitSet *self, DDS_Condition *condition);

// Trace of the requests and the pool ("[AWS|thread id]: what").
void DDS_AsyncWaitSet_trace(const char *method, const char *what);

}  // extern "C"

// ---- Shared by the wait set's files ------------------------------------------------

namespace qolv::aws {

// The condition record of a node of the condition list (its first member).
inline DDS_AWSConditionInfo *infoOf(REDAInlineListNode *node) { return reinterpret_cast<DDS_AWSConditionInfo *>(node); }

// The state nextState gives for an event the token's state does not allow.
inline constexpr DDS_Long kRefused = DDS_ASYNC_WAITSET_CT_EVENT_REFUSED;

}  // namespace qolv::aws

#endif
