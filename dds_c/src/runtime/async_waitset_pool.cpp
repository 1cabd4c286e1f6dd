// The pool threads of an asynchronous wait set: start, the thread routine,
// leadership and the two dispatchers.  With one thread, that thread waits
// and dispatches every triggered condition.  With several, a leader waits,
// takes one triggered condition, masks it so the next leader is not woken
// by it, hands leadership on and dispatches it while the next leader
// waits.  The hand-over wakes a sleeping thread only when there is more
// to do: with nothing else active the lead is parked, a trigger that
// comes meanwhile frees it and wakes a sleeper (the wait set's idle-event
// hook), and otherwise the dispatching thread takes the lead back, so a
// pool that serves one event at a time costs what a single thread does.
// With a finite wait timeout the lead is handed on at once, so that a
// thread waits (and times out) while others dispatch.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "infrastructure/condition_impl.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/osapi_thread_info.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/result.h"
#include "runtime/async_waitset_impl.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

// Instrumentation bit of the per-dispatch trace.
const DDS_UnsignedLong kDispatchTraceLevel = 0x40;

using qolv::aws::infoOf;

const char *threadName(const DDS_AsyncWaitSetThread *thread) { return thread->name != nullptr ? thread->name : ""; }

void logUngracefulExit(const DDS_AsyncWaitSetThread *thread, const char *method) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILURE_TEMPLATE,
                             "%s: thread with ID %llu exited ungracefully\n", threadName(thread),
                             static_cast<unsigned long long>(thread->thread_id));
}

// Creates the thread's core and library workers and makes it known as a
// pool thread.
bool setUpPoolThread(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread, const char *method) {
    char workerName[36];
    if (std::snprintf(workerName, sizeof workerName, "%.*s_aws", 15, threadName(thread)) < 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, "worker name");
        return false;
    }
    thread->worker = DDS_AsyncWaitSetGlobals_createWorker(self->globals, workerName);
    if (thread->worker == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_ss, "worker", workerName);
        return false;
    }
    thread->dds_worker = DDS_AsyncWaitSetGlobals_createDdsWorker(self->globals, threadName(thread));
    if (thread->dds_worker == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_ss, "worker", threadName(thread));
        return false;
    }
    if (!DDS_AsyncWaitSetGlobals_setThreadSpecific(self->globals, thread)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "set TSS for this WSCT");
        return false;
    }
    // The pool statistics read the id under the critical section.
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, method)) return false;
    thread->thread_id = ZUVOsapiThread_getCurrentThreadID();
    return DDS_AsyncWaitSet_leaveCriticalSection(self, method);
}

// One wait and what follows it; false ends the thread's loop.
bool serveOnce(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread, DDS_ConditionSeq *active,
               DDS_AWSTaskInfo **stopTask, const char *method) {
    const DDS_ReturnCode_t waited = DDS_WaitSet_waitI(self->waitset, active, &self->property.wait_timeout);
    if (waited == DDS_RETCODE_TIMEOUT) {
        if (self->listener.on_wait_timeout != nullptr) {
            self->listener.on_wait_timeout(self->listener.listener_data, thread->thread_id);
        }
        DDS_AsyncWaitSet_trace(method, "on wait timeout");
        return true;
    }
    if (waited != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "wait for event. Thread will terminate.");
        logUngracefulExit(thread, method);
        return false;
    }
    if (self->dispatch_state.load() == DDS_AWS_DISPATCH_STATE_DISPATCHING) {
        self->wakeup(self->wakeup_handler_data);
    } else {
        DDS_WaitSet_end_waitI(self->waitset);
    }
    if (DDS_CountingCondition_get_count(self->request_condition) <= 0) return true;
    if (DDS_AsyncWaitSet_executeInternalTasks(self, stopTask, thread) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "execute internal tasks. Thread will terminate.");
        logUngracefulExit(thread, method);
        return false;
    }
    return *stopTask == nullptr;
}

// Composes the name of pool thread i and starts it.
bool createPoolThread(DDS_AsyncWaitSet *self, DDS_Long index, const char *method) {
    DDS_AsyncWaitSetThread *thread = &self->threads[index];
    DDS_AsyncWaitSetThread_finalize(thread);
    DDS_AsyncWaitSetThread_initialize(thread, self);
    thread->index = index;
    if (!ZUVOsapiHeap_allocateString(&thread->name, ZUV_OSAPI_THREAD_NAME_CAPACITY - 1)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "allocate space for thread name");
        return false;
    }
    if (!DDS_AsyncWaitSet_create_thread_name(thread->name, self->property.thread_name_prefix, index)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "AsyncWaitSet Thread Name");
        return false;
    }
    thread->handle = self->thread_factory.create_thread(self->thread_factory.factory_data, thread->name,
                                                        &self->property.thread_settings, DDS_AsyncWaitSet_run, thread);
    if (thread->handle == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "processing thread");
        return false;
    }
    return true;
}

// The longest and shortest watch of the claim before a thread sleeps: at
// most as long as a waiting thread watches its wait set.
constexpr DDS_Long kLongestWatchUs = 50;
constexpr DDS_Long kShortestWatchUs = 2;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

bool tryClaim(DDS_AWSLeadership &leadership) {
    int free = DDS_AWS_CLAIM_FREE;
    return leadership.claim.load(std::memory_order_relaxed) == DDS_AWS_CLAIM_FREE &&
           leadership.claim.compare_exchange_strong(free, DDS_AWS_CLAIM_HELD, std::memory_order_acq_rel);
}

// The dispatcher's own parked claim, taken back; false when an event
// freed it meanwhile.
bool retakeParkedClaim(DDS_AWSLeadership &leadership) {
    int parked = DDS_AWS_CLAIM_PARKED;
    return leadership.claim.compare_exchange_strong(parked, DDS_AWS_CLAIM_HELD, std::memory_order_acq_rel);
}

// Counts the calling thread among those watching the claim, ahead of its
// claim: a leader that leaves the claim meanwhile wakes no sleeper.
void announceLeadershipWatch(DDS_AWSLeadership &leadership) {
    leadership.watchers.fetch_add(1, std::memory_order_seq_cst);
}

// Returns once the calling thread holds the claim: watching it first,
// then asleep until a leader leaves it.  Announced: the thread already
// counts among the watchers.
void claimLeadership(DDS_AWSLeadership &leadership, bool announced) {
    if (!announced) {
        if (tryClaim(leadership)) return;
        announceLeadershipWatch(leadership);
    }
    const DDS_Long watchUs = leadership.watch_us.load(std::memory_order_relaxed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(watchUs);
    bool claimed = false;
    while (!claimed) {
        for (int i = 0; i < 64 && !(claimed = tryClaim(leadership)); ++i) relax();
        if (!claimed && std::chrono::steady_clock::now() >= until) break;
    }
    leadership.watch_us.store(
        claimed ? std::min(kLongestWatchUs, watchUs * 2) : std::max(kShortestWatchUs, watchUs / 2),
        std::memory_order_relaxed);
    // A leader that saw this watcher woke nobody: the claim is tried
    // again under the sleepers' lock before sleeping.
    leadership.watchers.fetch_sub(1, std::memory_order_seq_cst);
    if (claimed) return;
    std::unique_lock<std::mutex> lock(leadership.mutex);
    ++leadership.sleepers;
    leadership.vacant.wait(lock, [&] { return tryClaim(leadership); });
    --leadership.sleepers;
}

// Wakes a sleeper for a vacant claim that no thread watches.  A sleeper
// looks at the claim under the lock before it sleeps, so the wake may
// come after the lock is left (and the woken thread finds it free).
void wakeSleeperForVacancy(DDS_AWSLeadership &leadership) {
    if (leadership.claim.load(std::memory_order_seq_cst) != DDS_AWS_CLAIM_FREE ||
        leadership.watchers.load(std::memory_order_seq_cst) > 0) {
        return;
    }
    bool sleeping = false;
    {
        std::lock_guard<std::mutex> lock(leadership.mutex);
        sleeping = leadership.sleepers > 0;
    }
    if (sleeping) leadership.vacant.notify_one();
}

// Leaves the claim; a sleeper is woken only when no thread watches it.
void releaseLeadership(DDS_AWSLeadership &leadership) {
    leadership.claim.store(DDS_AWS_CLAIM_FREE, std::memory_order_seq_cst);
    wakeSleeperForVacancy(leadership);
}

// Frees a parked claim for whoever needs it (a watcher, or a sleeper
// woken for it); a free claim nobody watches gets a sleeper too.
void offerClaim(DDS_AWSLeadership &leadership) {
    int parked = DDS_AWS_CLAIM_PARKED;
    leadership.claim.compare_exchange_strong(parked, DDS_AWS_CLAIM_FREE, std::memory_order_seq_cst);
    wakeSleeperForVacancy(leadership);
}


// Whether the dispatcher may leave the lead lazily: a finite wait
// timeout wants a thread waiting (and timing out) while others
// dispatch.
bool mayHandOverLazily(const DDS_AsyncWaitSet *self) {
    const DDS_Duration_t &timeout = self->property.wait_timeout;
    return timeout.sec == DDS_DURATION_INFINITE_SEC && timeout.nanosec == DDS_DURATION_INFINITE_NSEC;
}

// Leaves the synchronizer, the first half of a hand-over (see
// DDS_AsyncWaitSet_promoteNewLeader).
bool leaveSynchronizer(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_promoteNewLeader";
    if (self->synchronizer == nullptr) return true;
    DDS_AsyncWaitSet_trace(METHOD_NAME, "promoting new leader");
    if (!REDAWorker_leaveExclusiveArea(thread->worker, nullptr, self->synchronizer)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, REDA_LOG_WORKER_LEAVE_EXCLUSIVE_AREA_FAILURE_s,
                         "pool synchronizer EA");
        return false;
    }
    return true;
}

// Leaves the synchronizer and then the claim.
bool handOverLeadership(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread) {
    if (self->synchronizer == nullptr) return true;
    if (!leaveSynchronizer(self, thread)) return false;
    releaseLeadership(self->leadership);
    return true;
}

// The leader takes the condition it found from its wait: masks it so the
// next leader is not woken by it, ends its wait and hands the lead over,
// the wait set's part in one pass of its lock.  A lazy hand-over parks
// the claim first: it is freed (and a sleeper woken) at once when another
// condition is active (or a request queued), and later by the wait set's
// idle-event hook when one triggers with nobody waiting.  So a dispatch
// with nothing else to do wakes nobody, and its thread takes the claim
// back after it.  The look at the wait set comes after the claim is
// parked and the wait ended, and the hook's look at the claim after the
// event, both through the wait set's lock: one of the two sees the
// other.  False: the lead could not be handed over; the wait is ended
// and the condition left unmasked.
bool takeForDispatch(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread, DDS_Condition *condition, bool lazily,
                     const char *method) {
    PRESWaitSet *waitSet = self->waitset->presentation_wait_set;
    PRESCondition *taken = condition->presentation_condition;
    if (!leaveSynchronizer(self, thread)) {
        DDS_WaitSet_end_waitI(self->waitset);
        return false;
    }
    int othersActive = 0;
    if (self->synchronizer != nullptr && lazily) {
        self->leadership.claim.store(DDS_AWS_CLAIM_PARKED, std::memory_order_seq_cst);
    }
    if (PRESWaitSet_maskAndEndWait(waitSet, taken, &othersActive, thread->worker) == ZUV_RESULT_BAD_PARAMETER) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "lock condition");
        DDS_WaitSet_end_waitI(self->waitset);
    }
    if (self->synchronizer == nullptr) return true;
    if (!lazily) {
        releaseLeadership(self->leadership);
    } else if (othersActive) {
        offerClaim(self->leadership);
    }
    return true;
}

// Enters the synchronizer with the claim held: the former leader left
// it before its claim, so the claimant finds it free.
bool enterSynchronizer(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread, const char *method) {
    if (!REDAWorker_enterExclusiveArea(thread->worker, nullptr, self->synchronizer)) {
        DDSLog_exception(SUBMODULE, method, REDA_LOG_WORKER_ENTER_EXCLUSIVE_AREA_FAILURE_s, "pool synchronizer EA");
        releaseLeadership(self->leadership);
        return false;
    }
    DDS_AsyncWaitSet_trace(method, "became new leader");
    return true;
}

// Becomes leader (see DDS_AsyncWaitSet_becomeLeader).
bool takeLeadership(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread, bool announced, const char *method) {
    if (self->synchronizer == nullptr) return true;
    claimLeadership(self->leadership, announced);
    return enterSynchronizer(self, thread, method);
}

// A pool thread tells the start whether it could set itself up and waits
// for its verdict; true: serve.
bool reportForLaunch(DDS_AsyncWaitSet *self, bool ready) {
    DDS_AWSLaunch &launch = self->launch;
    std::unique_lock<std::mutex> lock(launch.mutex);
    ++launch.reported;
    if (!ready) ++launch.failed;
    launch.changed.notify_all();
    if (!ready) return false;
    launch.changed.wait(lock, [&] { return launch.verdict != DDS_AWS_LAUNCH_PENDING; });
    return launch.verdict == DDS_AWS_LAUNCH_GO;
}

void openLaunch(DDS_AsyncWaitSet *self) {
    std::lock_guard<std::mutex> lock(self->launch.mutex);
    self->launch.reported = 0;
    self->launch.failed = 0;
    self->launch.verdict = DDS_AWS_LAUNCH_PENDING;
}

// Waits until each of the created threads has reported, then lets them
// serve (rc OK and none failed) or sends them away; the start's result.
DDS_ReturnCode_t closeLaunch(DDS_AsyncWaitSet *self, DDS_Long created, DDS_ReturnCode_t rc, const char *method) {
    DDS_AWSLaunch &launch = self->launch;
    std::unique_lock<std::mutex> lock(launch.mutex);
    launch.changed.wait(lock, [&] { return launch.reported == created; });
    if (rc == DDS_RETCODE_OK && launch.failed > 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "workers of processing thread");
        rc = DDS_RETCODE_ERROR;
    }
    launch.verdict = rc == DDS_RETCODE_OK ? DDS_AWS_LAUNCH_GO : DDS_AWS_LAUNCH_ABORT;
    launch.changed.notify_all();
    return rc;
}

// A start whose threads could not all be created or set up: the threads
// that exist were sent away before they served and are joined, and the
// start request is completed with a failure, so the wait set is stopped
// and can start again.
void undoPartialStart(DDS_AsyncWaitSet *self, const char *method) {
    DDS_AsyncWaitSet_joinThreads(self);
    if (!DDS_AsyncWaitSet_finalizeThreadRecords(self, method)) return;
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, method)) return;
    DDS_AsyncWaitSet_abandonRequestsI(self);
    self->started.store(0);
    self->stopping.store(0);
    DDS_AsyncWaitSet_leaveCriticalSection(self, method);
}

// Queues the start request under the critical section; the token to wait
// for (borrowed) comes back in *borrowed.
DDS_ReturnCode_t queueStart(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *completion_token,
                            DDS_AsyncWaitSetCompletionToken **borrowed, const char *method) {
    DDS_AsyncWaitSet_trace(method, "sending start request");
    DDS_AsyncWaitSetCompletionToken *token = completion_token;
    if (completion_token == DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT) {
        token = DDS_AsyncWaitSet_loanCompletionToken(self);
        if (token == nullptr) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "loan completion token");
            return DDS_RETCODE_ERROR;
        }
        *borrowed = token;
    } else if (completion_token == DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE) {
        token = nullptr;
    }
    self->started.store(1);
    const DDS_AsyncWaitSetTask task = {self, DDS_AsyncWaitSetTask_start};
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_submitTaskI(self, &task, nullptr, token);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "DDS_AsyncWaitSet_submitTaskI");
        self->started.store(0);
        if (*borrowed != nullptr && DDS_AsyncWaitSet_returnLoanedCompletionToken(self, *borrowed) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "return loaned token");
        }
        *borrowed = nullptr;
    }
    return rc;
}

}  // namespace

extern "C" {

// ---- Leadership ---------------------------------------------------------------------

DDS_Boolean DDS_AsyncWaitSet_becomeLeader(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread) {
    return takeLeadership(self, thread, false, "DDS_AsyncWaitSet_becomeLeader") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_AsyncWaitSet_promoteNewLeader(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThread *thread) {
    return handOverLeadership(self, thread) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_AsyncWaitSet_onIdleEvent(void *handler_data) {
    offerClaim(static_cast<DDS_AsyncWaitSet *>(handler_data)->leadership);
}

// ---- Dispatchers -----------------------------------------------------------------------

void DDS_AsyncWaitSet_dispatchSingleThread(void *handler_data) {
    auto *self = static_cast<DDS_AsyncWaitSet *>(handler_data);
    DDS_WaitSet_end_waitI(self->waitset);
    for (REDAInlineListNode *node = REDAInlineList_getFirst(&self->conditions); node != nullptr; node = node->next) {
        DDS_Condition_dispatch(infoOf(node)->condition);
    }
}

void DDS_AsyncWaitSet_dispatchThreadPool(void *handler_data) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_dispatchThreadPool";
    auto *self = static_cast<DDS_AsyncWaitSet *>(handler_data);
    DDS_AsyncWaitSetThread *thread = DDS_AsyncWaitSetGlobals_getThreadSpecific(self->globals);
    if (thread == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "AsyncWaitSet thread");
        return;
    }
    // Scan from the cursor, circularly, for a triggered condition that no
    // thread dispatches.
    const int32_t size = REDAInlineList_getSize(&self->conditions);
    REDAInlineListNode *node =
        self->dispatch_cursor != nullptr ? &self->dispatch_cursor->node : REDAInlineList_getFirst(&self->conditions);
    DDS_AWSConditionInfo *found = nullptr;
    int32_t position = 0;
    for (; position < size && node != nullptr; ++position) {
        DDS_AWSConditionInfo *info = infoOf(node);
        if (!info->dispatching.load() && DDS_Condition_get_trigger_value(info->condition)) {
            found = info;
            break;
        }
        node = node->next != nullptr ? node->next : REDAInlineList_getFirst(&self->conditions);
    }
    if (found == nullptr) {
        DDS_WaitSet_end_waitI(self->waitset);
        return;
    }
    self->dispatch_cursor = infoOf(found->node.next);
    thread->dispatching = found;
    found->dispatching.store(1);
    const bool lazily = mayHandOverLazily(self);
    const bool promoted = takeForDispatch(self, thread, found->condition, lazily, METHOD_NAME);
    bool retaken = false;
    if (!promoted) {
        // Still the leader: it dispatches nothing and leads on.
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "promote new leader");
        thread->dispatching = nullptr;
    } else {
        DDSLog_messageParamString(kDispatchTraceLevel, SUBMODULE, METHOD_NAME, ZUV_LOG_EMPTY_TEMPLATE,
                                  "notifying condition handler at index %d\n", static_cast<int>(position));
        thread->in_dispatch = true;
        DDS_Condition_dispatch(found->condition);
        thread->in_dispatch = false;
        // A parked claim nobody needed is this thread's again before its
        // condition is enabled: nobody else waits meanwhile, so its next
        // trigger is seen by this thread's next wait.  Otherwise it is back
        // for the lead in a moment: the leader need not wake a sleeping
        // thread for it meanwhile (the handler may have said so already).
        const bool announced = thread->return_announced;
        thread->return_announced = false;
        retaken = lazily && retakeParkedClaim(self->leadership);
        if (retaken && announced) {
            self->leadership.watchers.fetch_sub(1, std::memory_order_seq_cst);
        } else if (!retaken && !announced) {
            announceLeadershipWatch(self->leadership);
        }
    }
    if (thread->dispatching != nullptr) {
        if (DDS_AsyncWaitSet_enableConditionI(self, found->condition, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "unlock condition");
        }
        thread->dispatching = nullptr;
    }
    found->dispatching.store(0);
    if (promoted && !(retaken ? enterSynchronizer(self, thread, "DDS_AsyncWaitSet_becomeLeader")
                              : takeLeadership(self, thread, true, "DDS_AsyncWaitSet_becomeLeader"))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "become leader");
    }
}

void DDS_AsyncWaitSet_announceReturnI(DDS_AsyncWaitSetThread *thread) {
    if (thread == nullptr || !thread->in_dispatch || thread->return_announced) return;
    DDS_AsyncWaitSet *self = thread->owner;
    if (self->synchronizer == nullptr || !mayHandOverLazily(self)) return;
    thread->return_announced = true;
    announceLeadershipWatch(self->leadership);
}

DDS_ReturnCode_t DDS_AsyncWaitSet_unlock_condition(DDS_AsyncWaitSet *self, DDS_Condition *condition) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_unlock_condition";
    if (self == nullptr || condition == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "condition");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_AsyncWaitSetThread *thread = DDS_AsyncWaitSetGlobals_getThreadSpecific(self->globals);
    if (thread == nullptr || thread->owner != self) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "a condition can be unlocked only from a dispatching thread");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_AWSConditionInfo *info = thread->dispatching;
    if (info == nullptr) return DDS_RETCODE_OK;
    if (info->condition != condition) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_PRECONDITION_FAILURE_s,
                         "specified condition is not being dispatched");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_enableConditionI(self, condition, DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "mask condition");
        return rc;
    }
    info->dispatching.store(0);
    thread->dispatching = nullptr;
    return DDS_RETCODE_OK;
}

// ---- The thread routine ------------------------------------------------------------------

void *DDS_AsyncWaitSet_run(void *thread_record) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_run";
    auto *thread = static_cast<DDS_AsyncWaitSetThread *>(thread_record);
    DDS_AsyncWaitSet *self = thread->owner;
    if (!reportForLaunch(self, setUpPoolThread(self, thread, METHOD_NAME))) return nullptr;
    DDS_AWSTaskInfo *stopTask = nullptr;
    if (DDS_AsyncWaitSet_executeInternalTasks(self, &stopTask, thread) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "execute start task. Thread will terminate.");
        return nullptr;
    }
    DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
    if (stopTask == nullptr) {
        while (serveOnce(self, thread, &active, &stopTask, METHOD_NAME)) {}
    }
    DDS_ConditionSeq_finalize(&active);
    if (stopTask != nullptr && DDS_AsyncWaitSet_notify_task_executed(self, stopTask) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "notify request processed");
    }
    return nullptr;
}

// ---- Start ------------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_AsyncWaitSet_start_with_completion_token(DDS_AsyncWaitSet *self,
                                                              DDS_AsyncWaitSetCompletionToken *completion_token) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_start_with_completion_token";
    if (self == nullptr || completion_token == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "completion_token");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (self->started.load()) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "already started");
        return DDS_RETCODE_OK;
    }
    if (completion_token == DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT) {
        if (const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_checkCallerMayWaitI(self, METHOD_NAME); rc != DDS_RETCODE_OK) {
            return rc;
        }
    }
    // Only a start sets the wait set started: among serialized starts a
    // wait set found stopped stays so until this one starts it.
    std::lock_guard<std::mutex> serial(self->start_serial);
    if (self->started.load()) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "already started");
        return DDS_RETCODE_OK;
    }
    // The threads of an earlier run end once their stop completes, which
    // needs the critical section: they are joined before it is taken, and
    // their records finalized under it as each is made anew.
    DDS_AsyncWaitSet_joinThreads(self);
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    if (self->started.load()) {
        DDSLog_warn(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "already started");
        DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
        return DDS_RETCODE_OK;
    }
    DDS_AsyncWaitSetCompletionToken *borrowed = nullptr;
    DDS_ReturnCode_t rc = queueStart(self, completion_token, &borrowed, METHOD_NAME);
    const bool queued = rc == DDS_RETCODE_OK;
    DDS_Long created = 0;
    openLaunch(self);
    for (; queued && created < static_cast<DDS_Long>(self->property.thread_pool_size); ++created) {
        if (!createPoolThread(self, created, METHOD_NAME)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "DDS_AsyncWaitSet_createThread");
            rc = DDS_RETCODE_ERROR;
            break;
        }
    }
    const bool left = DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
    if (queued) rc = closeLaunch(self, created, left ? rc : DDS_RETCODE_ERROR, METHOD_NAME);
    if (!left) return DDS_RETCODE_ERROR;
    if (queued && rc != DDS_RETCODE_OK) undoPartialStart(self, METHOD_NAME);
    if (borrowed == nullptr) return rc;
    if (rc == DDS_RETCODE_OK) rc = DDS_AsyncWaitSetCompletionToken_wait(borrowed, &DDS_DURATION_INFINITE);
    DDS_AsyncWaitSet_releaseBorrowedTokenI(self, borrowed, METHOD_NAME);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "wait for request completion");
        self->started.store(0);
    }
    return rc;
}

DDS_ReturnCode_t DDS_AsyncWaitSet_start(DDS_AsyncWaitSet *self) {
    const DDS_ReturnCode_t rc =
        DDS_AsyncWaitSet_start_with_completion_token(self, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_start", ZUV_LOG_ANY_FAILURE_s,
                         "DDS_AsyncWaitSet_start_with_completion_token");
    }
    return rc;
}

}  // extern "C"
