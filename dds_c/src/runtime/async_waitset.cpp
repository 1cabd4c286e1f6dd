// The asynchronous wait set's record: creation and deletion, its exclusive
// areas, the thread records, thread names, pool statistics and the queries
// of its condition list.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "infrastructure/factory_access.h"
#include "infrastructure/condition_impl.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_condition.h"
#include "runtime/async_waitset_impl.h"
#include "runtime/log_private.h"

// Builds, describes and takes apart the record behind an asynchronous wait set. The public
// constructors funnel into one creation function, which allocates the record and has it
// initialized with pools, two kinds of exclusive area, an internal wait set and the thread
// records; a pool of one thread gets a different wakeup routine and no barrier. Deletion runs the
// other way: it refuses while tokens are lent, stops the pool, detaches conditions, joins threads
// and then releases the parts. The condition list and the iteration cursor are read here under the
// critical section, except during finalization, when the pool is already stopped.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

// Must not be longer than kPrefixField, because create_thread_name copies it without a length
// check into a buffer of that size plus the terminator. It is exactly eight characters now.
const char *const kDefaultNamePrefix = "zVa#####";
// Limits the user's prefix both in exclusive area names and in thread names, so raising it calls
// for a look at the name buffers of the record as well.
const size_t kPrefixField = 8;
const char *const kCriticalSectionSuffix = "_AWS_CRITICAL_SECTION_EA";
const char *const kSynchronizerSuffix = "_AWS_SYNCHRONIZER_EA";
// Shared by the task and the condition pool. Neither has an upper limit on the number of records.
const REDAFastBufferPoolGrowthProperty kRecordPoolGrowth = {2, REDA_FAST_BUFFER_POOL_UNLIMITED, -1};

// Used when the caller gives no comparator. It returns the same answer for any pair, so the
// conditions themselves have no influence on their order.
int attachOrderComparator(void *, void *, void *) { return 1; }

// "<first 8 of prefix or UNKNOWN><suffix>" into a buffer of capacity.
bool composeAreaName(char *buffer, size_t capacity, const char *prefix, const char *suffix, const char *method) {
    // Just a null prefix is replaced. An empty one is kept and yields a name made of the suffix
    // alone.
    const char *head = prefix != nullptr ? prefix : "UNKNOWN";
    // The prefix "dispatcher" is cut to "dispatch", which gives "dispatch_AWS_SYNCHRONIZER_EA".
    // The longest name is 8 characters plus the 24 of the critical section suffix, so the buffer
    // needs 33 bytes with its terminator.
    const size_t headLength = std::min(std::strlen(head), kPrefixField);
    const int written = std::snprintf(buffer, capacity, "%.*s%s", static_cast<int>(headLength), head, suffix);
    // snprintf returns the length the full text would have had. A result equal to the capacity
    // already means truncation, because the terminator needs a byte too.
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        const std::string what = std::string("name of ") + suffix;
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INIT_FAILURE_s, what.c_str());
        return false;
    }
    return true;
}

// Returns null both when there is no worker factory and when the area cannot be created; the log
// entry is the same for the two.
REDAExclusiveArea *createArea(DDS_AsyncWaitSet *self, int level, const char *name, const char *method) {
    REDAWorkerFactory *factory = DDS_AsyncWaitSetGlobals_getWorkerFactory(self->globals);
    REDAExclusiveArea *area =
        factory != nullptr ? REDAWorkerFactory_createExclusiveAreaEx(factory, level, name) : nullptr;
    if (area == nullptr) DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, name);
    return area;
}

// Takes the address of the pointer so that it can clear it, which makes a second call for the same
// area do nothing.
void destroyArea(DDS_AsyncWaitSet *self, REDAExclusiveArea **area) {
    if (*area == nullptr) return;
    REDAWorkerFactory_destroyExclusiveArea(DDS_AsyncWaitSetGlobals_getWorkerFactory(self->globals), *area);
    *area = nullptr;
}

bool createRecordPools(DDS_AsyncWaitSet *self, const char *method) {
    // The two pools are created in sequence, and the second is attempted just when the first
    // exists. If the first fails, condition_pool keeps the null of the fresh record, so the single
    // test below catches either failure. A task pool left over from a half success is released by
    // releaseParts.
    self->task_pool = REDAFastBufferPool_new(sizeof(DDS_AWSTaskInfo), 8, &kRecordPoolGrowth);
    if (self->task_pool != nullptr) {
        self->condition_pool = REDAFastBufferPool_new(sizeof(DDS_AWSConditionInfo), 8, &kRecordPoolGrowth);
    }
    if (self->condition_pool == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "handler info buffer pool");
        return false;
    }
    return true;
}

// A failure part of the way leaves the finished pieces in the record; the caller cleans them up
// with releaseParts.
bool createSharedWaitSet(DDS_AsyncWaitSet *self, DDS_DomainParticipantFactory *factory, const char *method) {
    self->waitset = DDS_WaitSet_newI(factory, self->property.waitset_property.max_event_count,
                                     &self->property.waitset_property.max_event_delay);
    if (self->waitset == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "shared WaitSet");
        return false;
    }
    self->request_condition = DDS_CountingCondition_newI(factory);
    if (self->request_condition == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "shared request condition");
        return false;
    }
    // The request condition is attached to the same wait set as the user's conditions, so a
    // waiting thread can be woken for internal requests too. This is why get_conditions has to
    // filter it out.
    if (DDS_WaitSet_attach_condition(self->waitset, DDS_CountingCondition_as_condition(self->request_condition)) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "attach internal request condition");
        return false;
    }
    return true;
}

// The barrier and the synchronizer of a pool of several threads.
bool createPoolSynchronization(DDS_AsyncWaitSet *self, const char *method) {
    // The barrier is sized for the whole pool, so its count has to agree with the number of thread
    // records, which comes from the same property.
    self->barrier = ZUVOsapiBarrier_new(static_cast<int>(self->property.thread_pool_size));
    if (self->barrier == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s,
                         "internal request synchronization ZUVOsapiBarrier");
        return false;
    }
    // The name is composed in a buffer of the record itself and so stays in place for as long as
    // the area exists.
    if (!composeAreaName(self->synchronizer_name, sizeof self->synchronizer_name, self->property.thread_name_prefix,
                         kSynchronizerSuffix, method)) {
        return false;
    }
    self->synchronizer = createArea(self, self->property.level, self->synchronizer_name, method);
    if (self->synchronizer == nullptr) return false;
    // Registered last, once the barrier and the synchronizer exist, so a failed setup never leaves
    // the hook behind. It receives the record as its argument, and a pool of one thread does not
    // get it.
    PRESWaitSet_setIdleEventHook(self->waitset->presentation_wait_set, DDS_AsyncWaitSet_onIdleEvent, self);
    return true;
}

// Creates records, not threads: after this loop no handle is set, and finalizing such a record
// finds no thread to delete.
bool createThreadRecords(DDS_AsyncWaitSet *self, const char *method) {
    if (!ZUVOsapiHeap_allocateArray(&self->threads, self->property.thread_pool_size, DDS_AsyncWaitSetThread)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "thread pool");
        return false;
    }
    for (DDS_UnsignedLong i = 0; i < self->property.thread_pool_size; ++i) {
        DDS_AsyncWaitSetThread_initialize(&self->threads[i], self);
    }
    return true;
}

// Releases whatever initialize or an earlier run built (any part may be
// missing).
void releaseParts(DDS_AsyncWaitSet *self) {
    // The array pointer tells whether the records exist. They are finalized from the last to the
    // first before the array is freed; the unsigned counter runs from size down to 1 and indexes
    // with i - 1, since a test for i >= 0 would never end.
    if (self->threads != nullptr) {
        for (DDS_UnsignedLong i = self->property.thread_pool_size; i > 0; --i) {
            DDS_AsyncWaitSetThread_finalize(&self->threads[i - 1]);
        }
        ZUVOsapiHeap_freeArray(self->threads);
        self->threads = nullptr;
    }
    ZUVOsapiBarrier_delete(self->barrier);
    self->barrier = nullptr;
    destroyArea(self, &self->synchronizer);
    // The wait set goes before the request condition that is attached to it. A failed deletion is
    // logged and the pointer is cleared all the same, so the remaining parts are still released.
    if (self->waitset != nullptr && DDS_WaitSet_delete(self->waitset) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_finalize", ZUV_LOG_ANY_FAILURE_s, "delete shared WaitSet");
    }
    self->waitset = nullptr;
    if (self->request_condition != nullptr && DDS_CountingCondition_delete(self->request_condition) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_finalize", ZUV_LOG_ANY_FAILURE_s,
                         "delete shared request condition");
    }
    self->request_condition = nullptr;
    // Must come after the thread loop, which reads thread_pool_size from this property.
    DDS_AsyncWaitSetProperty_t_finalize(&self->property);
    REDAFastBufferPool_delete(self->condition_pool);
    REDAFastBufferPool_delete(self->task_pool);
    self->condition_pool = self->task_pool = nullptr;
    destroyArea(self, &self->critical_section);
}

// Treats a null pointer and the address of the shared constant alike. The comparison is by
// address, so a copy of that constant counts as a factory of the caller's own.
bool isDefaultThreadFactory(const struct DDS_ThreadFactory *factory) {
    return factory == nullptr || factory == &DDS_THREAD_FACTORY_USE_DEFAULT;
}

using qolv::aws::infoOf;

// Detaches the listed conditions one by one; the pool is stopped, so
// each detach runs at once.
DDS_ReturnCode_t detachEveryCondition(DDS_AsyncWaitSet *self) {
    // The first node is fetched afresh on every round instead of following next, because a
    // successful detach takes the node off the list. The loop relies on that removal to come to an
    // end.
    for (REDAInlineListNode *node; (node = REDAInlineList_getFirst(&self->conditions)) != nullptr;) {
        const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_detach_condition(self, infoOf(node)->condition);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_finalize", ZUV_LOG_ANY_FAILURE_s, "detach condition");
            // Stops at the first failure, with the remaining conditions still attached. The
            // finalization then returns this code before any thread record or pool is released.
            return rc;
        }
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

void DDS_AsyncWaitSet_trace(const char *method, const char *what) {
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, method, ZUV_LOG_EMPTY_TEMPLATE, "[AWS|%llu]: %s\n",
                              static_cast<unsigned long long>(ZUVOsapiThread_getCurrentThreadID()), what);
}

// The calling thread needs a worker to take the area. Failure is logged here under the caller's
// method name, so callers just return, and they must not call the leave function after a false
// result.
DDS_Boolean DDS_AsyncWaitSet_enterCriticalSection(DDS_AsyncWaitSet *self, const char *method) {
    REDAWorker *worker = DDS_AsyncWaitSetGlobals_getWorker(self->globals);
    if (worker == nullptr || !REDAWorker_enterExclusiveArea(worker, nullptr, self->critical_section)) {
        DDSLog_exception(SUBMODULE, method, REDA_LOG_WORKER_ENTER_EXCLUSIVE_AREA_FAILURE_s, "enter");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_AsyncWaitSet_leaveCriticalSection(DDS_AsyncWaitSet *self, const char *method) {
    REDAWorker *worker = DDS_AsyncWaitSetGlobals_getWorker(self->globals);
    if (worker == nullptr || !REDAWorker_leaveExclusiveArea(worker, nullptr, self->critical_section)) {
        DDSLog_exception(SUBMODULE, method, REDA_LOG_WORKER_LEAVE_EXCLUSIVE_AREA_FAILURE_s, "leave");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Resets every member before setting the owner, so the record must not hold a thread, a worker or
// a name at this point; their pointers would be lost.
DDS_Boolean DDS_AsyncWaitSetThread_initialize(DDS_AsyncWaitSetThread *self, DDS_AsyncWaitSet *owner) {
    *self = DDS_AsyncWaitSetThread{};
    self->owner = owner;
    return DDS_BOOLEAN_TRUE;
}

// Needs the owner with its globals and its thread factory, so it has to run before the owner's
// memory goes.
void DDS_AsyncWaitSetThread_finalize(DDS_AsyncWaitSetThread *self) {
    DDS_AsyncWaitSet *owner = self->owner;
    // The thread is deleted through the factory that belongs to the wait set, and before its
    // workers are. After joinThreads the handle is null and this step is skipped.
    if (self->handle != nullptr) {
        owner->thread_factory.delete_thread(owner->thread_factory.factory_data, self->handle);
        self->handle = nullptr;
    }
    // With thread-exit clean-up on, each worker went with its thread.
    if (!ZUVOsapiThread_isAutomaticTssCleanupEnabled()) {
        DDS_AsyncWaitSetGlobals_deleteWorkerI(owner->globals, self->worker);
        DDS_AsyncWaitSetGlobals_deleteDdsWorkerI(owner->globals, self->dds_worker);
    }
    // The pointers are cleared in both cases, since with automatic clean-up they refer to workers
    // that are gone already.
    self->worker = nullptr;
    self->dds_worker = nullptr;
    if (self->name != nullptr) {
        ZUVOsapiHeap_freeString(self->name);
        self->name = nullptr;
    }
}

// Deletes the threads but keeps their records, with worker and name untouched. Clearing the handle
// keeps a later finalize from deleting the same thread again, and a record without a handle is
// passed over.
void DDS_AsyncWaitSet_joinThreads(DDS_AsyncWaitSet *self) {
    if (self->threads == nullptr) return;
    for (DDS_UnsignedLong i = self->property.thread_pool_size; i > 0; --i) {
        DDS_AsyncWaitSetThread *thread = &self->threads[i - 1];
        if (thread->handle == nullptr) continue;
        self->thread_factory.delete_thread(self->thread_factory.factory_data, thread->handle);
        thread->handle = nullptr;
    }
}

// Call joinThreads first. This function holds the critical section while it finalizes the records,
// and with the handles already cleared no thread is deleted under it. The array itself stays
// allocated, and releaseParts frees it.
DDS_Boolean DDS_AsyncWaitSet_finalizeThreadRecords(DDS_AsyncWaitSet *self, const char *method) {
    if (self->threads == nullptr) return DDS_BOOLEAN_TRUE;
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, method)) return DDS_BOOLEAN_FALSE;
    for (DDS_UnsignedLong i = self->property.thread_pool_size; i > 0; --i) {
        DDS_AsyncWaitSetThread_finalize(&self->threads[i - 1]);
    }
    return DDS_AsyncWaitSet_leaveCriticalSection(self, method);
}

// On false, everything built so far has been released again, and the caller has just the memory of
// the record left to free. It depends on a freshly constructed record, because releaseParts tells
// missing parts by their null pointers.
DDS_Boolean DDS_AsyncWaitSet_initialize(DDS_AsyncWaitSet *self, DDS_DomainParticipantFactory *factory,
                                        DDS_AsyncWaitSetGlobals *globals, const DDS_AsyncWaitSetProperty_t *property,
                                        const DDS_AsyncWaitSetListener *listener,
                                        const struct DDS_ThreadFactory *thread_factory,
                                        DDS_AsyncWaitSet_ConditionComparator comparator, void *comparator_data) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_initialize";
    self->globals = globals;
    self->participant_factory = factory;
    // The property is initialized before it is copied into, and the copy comes first of all
    // because the names, the levels and the pool size below are read from it.
    if (DDS_AsyncWaitSetProperty_t_initialize(&self->property) != DDS_RETCODE_OK ||
        DDS_AsyncWaitSetProperty_t_copy(&self->property, property) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "property");
        releaseParts(self);
        return DDS_BOOLEAN_FALSE;
    }
    self->comparator = comparator != nullptr ? comparator : attachOrderComparator;
    self->comparator_data = comparator_data;
    REDAInlineList_init(&self->conditions);
    REDAInlineList_init(&self->requests);
    REDAInlineList_init(&self->free_tokens);
    // The order matters: && stops at the first failure, and releaseParts clears up after any
    // stopping point. The critical section lies one level above the synchronizer, so a property
    // level of 10 gives 11 here and 10 for the synchronizer.
    bool ok = createRecordPools(self, METHOD_NAME) &&
              composeAreaName(self->critical_section_name, sizeof self->critical_section_name,
                              self->property.thread_name_prefix, kCriticalSectionSuffix, METHOD_NAME) &&
              (self->critical_section =
                   createArea(self, self->property.level + 1, self->critical_section_name, METHOD_NAME)) != nullptr &&
              createSharedWaitSet(self, factory, METHOD_NAME) && createThreadRecords(self, METHOD_NAME);
    // A single thread has no others to coordinate with, so it gets no barrier, no synchronizer and
    // no idle hook. The choice is made once, from the copied property, and stays fixed for the
    // life of the record.
    if (ok && self->property.thread_pool_size == 1) {
        self->wakeup = DDS_AsyncWaitSet_dispatchSingleThread;
    } else if (ok) {
        ok = createPoolSynchronization(self, METHOD_NAME);
        self->wakeup = DDS_AsyncWaitSet_dispatchThreadPool;
    }
    if (!ok) {
        releaseParts(self);
        return DDS_BOOLEAN_FALSE;
    }
    self->wakeup_handler_data = self;
    // The listener structure is copied, so the caller's own structure need not outlive this call.
    // Without a listener the member keeps its initial value.
    if (listener != nullptr) self->listener = *listener;
    // Also copied by value. The default is looked up now, so a default thread factory set later
    // does not affect this wait set.
    self->thread_factory = isDefaultThreadFactory(thread_factory)
                               ? DDS_DomainParticipantFactory_get_default_thread_factory(factory)
                               : *thread_factory;
    // Set at the very end, when nothing can fail any more.
    self->dispatch_state.store(DDS_AWS_DISPATCH_STATE_DISPATCHING);
    return DDS_BOOLEAN_TRUE;
}

// The other constructors end up here. It accepts a null listener, thread factory and comparator,
// but not a null property.
DDS_AsyncWaitSet *DDS_AsyncWaitSet_newI(DDS_DomainParticipantFactory *factory,
                                        const DDS_AsyncWaitSetProperty_t *property,
                                        const DDS_AsyncWaitSetListener *listener,
                                        const struct DDS_ThreadFactory *thread_factory,
                                        DDS_AsyncWaitSet_ConditionComparator comparator, void *comparator_data) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_newI";
    if (property == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "AWS_property");
        return nullptr;
    }
    // A pool without threads would never execute a request.
    if (property->thread_pool_size == 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "thread_pool_size");
        return nullptr;
    }
    DDS_AsyncWaitSetGlobals *globals = DDS_AsyncWaitSetGlobals_get_instance();
    DDS_AsyncWaitSet *self = nullptr;
    if (globals == nullptr || !ZUVOsapiHeap_allocateStructure(&self, DDS_AsyncWaitSet)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "DDS_AsyncWaitSet");
        return nullptr;
    }
    // The heap call delivers plain memory, so the constructor is run in place. In return, the
    // destructor has to be called by hand before the memory is freed, both below and in the delete
    // function.
    new (self) DDS_AsyncWaitSet();
    if (!DDS_AsyncWaitSet_initialize(self, factory, globals, property, listener, thread_factory, comparator,
                                     comparator_data)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_INIT_FAILURE_s, "DDS_AsyncWaitSet");
        self->~DDS_AsyncWaitSet();
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return self;
}

// Requires an explicit thread factory, where null is an error and not a wish for the default.
// Callers who want the default pass the shared constant, as new_with_listener does.
DDS_AsyncWaitSet *DDS_AsyncWaitSet_new_with_thread_factory(const DDS_AsyncWaitSetProperty_t *property,
                                                           const DDS_AsyncWaitSetListener *listener,
                                                           const struct DDS_ThreadFactory *thread_factory) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_new_with_thread_factory";
    if (property == nullptr || thread_factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         property == nullptr ? "property" : "thread_factory");
        return nullptr;
    }
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    if (factory == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "DomainParticipantFactory");
        return nullptr;
    }
    return DDS_AsyncWaitSet_newI(factory, property, listener, thread_factory, nullptr, nullptr);
}

// Checks the property itself so that the log names this method and not the one it forwards to.
DDS_AsyncWaitSet *DDS_AsyncWaitSet_new_with_listener(const DDS_AsyncWaitSetProperty_t *property,
                                                     const DDS_AsyncWaitSetListener *listener) {
    if (property == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_new_with_listener", DDS_LOG_BAD_PARAMETER_s, "property");
        return nullptr;
    }
    return DDS_AsyncWaitSet_new_with_thread_factory(property, listener, &DDS_THREAD_FACTORY_USE_DEFAULT);
}

DDS_AsyncWaitSet *DDS_AsyncWaitSet_new(const DDS_AsyncWaitSetProperty_t *property) {
    DDS_AsyncWaitSet *self = DDS_AsyncWaitSet_new_with_listener(property, nullptr);
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_new", ZUV_LOG_CREATION_FAILURE_s,
                         "AsyncWaitSet with NIL listener");
    }
    return self;
}

// Runs in an order that can be refused early: the token check comes before anything is changed, so
// with tokens still lent the wait set stays as it was. Each later step needs the earlier ones, and
// any failure returns with the record still allocated. The argument must not be null; the delete
// function tests that.
DDS_ReturnCode_t DDS_AsyncWaitSet_finalize(DDS_AsyncWaitSet *self) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_finalize";
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    // A borrowed token whose waiter gave up is lent until its request
    // completes and brings it back: it counts like any other.
    const DDS_Long lent = self->lent_tokens;
    if (!DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    if (lent > 0) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s,
                         "AsyncWaitSet. There are alive completion tokens created from this object.");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // A pool that was never started, or was stopped by the user, skips the stop request.
    if (self->started.load()) {
        const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_stop(self);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "request stop");
            return rc;
        }
    }
    if (const DDS_ReturnCode_t rc = detachEveryCondition(self); rc != DDS_RETCODE_OK) return rc;
    // With no token lent, the tokens that remain are those on the free list.
    DDS_AsyncWaitSet_deleteFreeTokensI(self);
    // Joining happens before the next call enters the critical section, so the pool's threads are
    // not waited for while it is held.
    DDS_AsyncWaitSet_joinThreads(self);
    if (!DDS_AsyncWaitSet_finalizeThreadRecords(self, METHOD_NAME)) return DDS_RETCODE_ERROR;
    // Goes over the thread records once more, but finds no handles or names left. What it adds is
    // the array, the pools, the wait set and, as the last part, the critical section, which the
    // steps above still needed.
    releaseParts(self);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_AsyncWaitSet_delete(DDS_AsyncWaitSet *self) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_delete";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_ReturnCode_t rc = DDS_AsyncWaitSet_finalize(self);
    // The memory is kept when finalization fails, so the pointer remains valid and the caller can
    // try again, for example after returning the lent tokens.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "DDS_AsyncWaitSet_finalize");
        return rc;
    }
    self->~DDS_AsyncWaitSet();
    ZUVOsapiHeap_freeStructure(self);
    return DDS_RETCODE_OK;
}

// A null wait set counts as not started. The answer is a momentary reading of an atomic flag, so
// it can be out of date as soon as it is returned.
DDS_Boolean DDS_AsyncWaitSet_is_started(DDS_AsyncWaitSet *self) {
    return self != nullptr && self->started.load() ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_AsyncWaitSet_get_property(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetProperty_t *property) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_get_property";
    if (self == nullptr || property == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "property");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Hands out a copy, so changing the result does not alter the wait set.
    if (DDS_AsyncWaitSetProperty_t_copy(property, &self->property) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "copy property");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_WaitSet *DDS_AsyncWaitSet_get_waitsetI(DDS_AsyncWaitSet *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSet_get_waitsetI", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->waitset;
}

// Reads the conditions from the underlying wait set and not from the condition list kept here. On
// an error the sequence may hold the part gathered so far.
DDS_ReturnCode_t DDS_AsyncWaitSet_get_conditions(DDS_AsyncWaitSet *self, struct DDS_ConditionSeq *attached_conditions) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_get_conditions";
    if (self == nullptr || attached_conditions == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "attached_conditions");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Old content is dropped first, so the result does not add to what the caller had in the
    // sequence, and a wait set without user conditions gives length 0.
    DDS_ConditionSeq_set_length(attached_conditions, 0);
    DDS_Condition *requestCondition = DDS_CountingCondition_as_condition(self->request_condition);
    const DDS_Long count = DDS_WaitSet_start_conditions_iteratorI(self->waitset, DDS_BOOLEAN_FALSE);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    // Space is reserved once, for the full count. That count takes in the internal request
    // condition, so it is one more than needed: with two user conditions it is 3 and the final
    // length is 2.
    if (count > 0 && !DDS_ConditionSeq_set_maximum(attached_conditions, count)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "set maximum in attach_conditions sequence");
        result = DDS_RETCODE_ERROR;
    }
    // The result is tested before the next condition is fetched, so a failed reservation skips the
    // loop entirely and still reaches the call that ends the iteration.
    for (DDS_Condition *c; result == DDS_RETCODE_OK &&
                           (c = DDS_WaitSet_get_next_conditionI(self->waitset, DDS_BOOLEAN_FALSE)) != nullptr;) {
        if (c == requestCondition) continue;
        const DDS_Long length = DDS_ConditionSeq_get_length(attached_conditions);
        if (!DDS_ConditionSeq_ensure_length(attached_conditions, length + 1, count)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s,
                             "ensure length in attach_conditions sequence");
            result = DDS_RETCODE_ERROR;
            break;
        }
        *DDS_ConditionSeq_get_reference(attached_conditions, length) = c;
    }
    // Reached on success and on failure alike, because the iteration was started above and has to
    // be ended; this is why errors are collected in result instead of returned at once.
    DDS_WaitSet_end_conditions_iteratorI(self->waitset);
    return result;
}

// ---- The condition list -------------------------------------------------------------

DDS_AWSConditionInfo *DDS_AsyncWaitSet_findConditionInfoI(DDS_AsyncWaitSet *self, DDS_Condition *condition) {
    // A linear search that compares condition pointers. It takes no lock, so a caller that runs
    // alongside the pool must hold the critical section, as lookUpConditionInfo does.
    for (REDAInlineListNode *node = REDAInlineList_getFirst(&self->conditions); node != nullptr; node = node->next) {
        if (infoOf(node)->condition == condition) return infoOf(node);
    }
    return nullptr;
}

// Null has two meanings: the condition is not attached, or the critical section could not be
// entered. The second leaves a log entry.
DDS_AWSConditionInfo *DDS_AsyncWaitSet_lookUpConditionInfo(DDS_AsyncWaitSet *self, DDS_Condition *condition) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_lookUpConditionInfo";
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return nullptr;
    DDS_AWSConditionInfo *info = DDS_AsyncWaitSet_findConditionInfoI(self, condition);
    DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
    return info;
}

// Reports false as well when the lookup could not enter the critical section.
DDS_Boolean DDS_AsyncWaitSet_isHandlerAttached(DDS_AsyncWaitSet *self, DDS_Condition *condition) {
    return DDS_AsyncWaitSet_lookUpConditionInfo(self, condition) != nullptr ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Puts the cursor on the first record. There is one cursor per wait set, so two overlapping walks
// would advance the same one and each would miss conditions.
void DDS_AsyncWaitSet_start_condition_iteratorI(DDS_AsyncWaitSet *self) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_start_condition_iteratorI";
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return;
    self->iteration_cursor = infoOf(REDAInlineList_getFirst(&self->conditions));
    DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
}

DDS_Condition *DDS_AsyncWaitSet_get_next_conditionI(DDS_AsyncWaitSet *self) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_get_next_conditionI";
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return nullptr;
    DDS_AWSConditionInfo *info = self->iteration_cursor;
    // The cursor moves on before the condition is handed back, so it already points at the
    // following record when the caller gets this one. Once it is null, further calls return null
    // until the iteration is started again.
    if (info != nullptr) self->iteration_cursor = infoOf(info->node.next);
    DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
    return info != nullptr ? info->condition : nullptr;
}

// ---- Names and statistics -------------------------------------------------------------

DDS_Boolean DDS_AsyncWaitSet_create_thread_name(char *name, const char *prefix, DDS_Long index) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_create_thread_name";
    // One byte more than the prefix limit, for the terminator.
    char field[kPrefixField + 1];
    std::strcpy(field, kDefaultNamePrefix);
    // Both a null and an empty prefix keep the default copied above.
    if (prefix != nullptr && prefix[0] != '\0') {
        if (std::strlen(prefix) > kPrefixField) {
            DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s,
                                      "Size of threadNamePrefix (%s) bigger than %d", prefix,
                                      static_cast<int>(kPrefixField + 1));
        }
        // A prefix that is too long is cut rather than refused: "dispatcher" becomes "dispatch",
        // and the name is still created.
        std::snprintf(field, sizeof field, "%.*s", static_cast<int>(kPrefixField), prefix);
    }
    return ZUVOsapiThread_createThreadName(name, field, index, "AWs") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Long DDS_AsyncWaitSetThreadPoolStats_initialize(DDS_AsyncWaitSetThreadPoolStats *self) {
    if (self != nullptr) ZUVOsapiThreadCpuInfoSeq_initialize(&self->thread_cpu_info);
    return 0;
}

void DDS_AsyncWaitSetThreadPoolStats_finalize(DDS_AsyncWaitSetThreadPoolStats *self) {
    // Setting the maximum to 0 is how the sequence gives up its elements. The structure itself
    // belongs to the caller.
    if (self != nullptr) (void)ZUVOsapiThreadCpuInfoSeq_setMaximum(&self->thread_cpu_info, 0);
}

DDS_AsyncWaitSetThreadPoolStats *DDS_AsyncWaitSetThreadPoolStats_copy(DDS_AsyncWaitSetThreadPoolStats *self,
                                                                      const DDS_AsyncWaitSetThreadPoolStats *from) {
    // Returns self on success and null on a missing argument or a failed copy, so the result
    // doubles as the success test.
    if (self == nullptr || from == nullptr) return nullptr;
    return ZUVOsapiThreadCpuInfoSeq_copy(&self->thread_cpu_info, &from->thread_cpu_info) != nullptr ? self : nullptr;
}

// Reports nothing to the caller: on a null argument or a failed entry the statistics are left as
// they were, and sequence errors go just to the log. The critical section is held throughout, also
// while the thread identifiers are read.
void DDS_AsyncWaitSet_get_thread_pool_statsI(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetThreadPoolStats *pool_stats) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSet_get_thread_pool_statsI";
    if (self == nullptr || pool_stats == nullptr) return;
    if (!DDS_AsyncWaitSet_enterCriticalSection(self, METHOD_NAME)) return;
    ZUVOsapiThreadCpuInfoSeq *seq = &pool_stats->thread_cpu_info;
    const uint32_t size = self->property.thread_pool_size;
    // A running pool gives one element per thread, in the order of the thread records. A stopped
    // one gives length 0 but a maximum of the pool size, so a pool of 4 threads yields 4 entries
    // or an empty sequence with room for 4.
    if (self->started.load()) {
        if (!ZUVOsapiThreadCpuInfoSeq_ensureLength(seq, size)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s,
                             "ensure length of thread pool info sequence");
        } else {
            for (uint32_t i = 0; i < size; ++i) {
                // Cleared first, because the result of the query is ignored and the element might
                // otherwise still show figures from an earlier call.
                seq->element[i] = ZUVOsapiThreadCpuInfo{};
                (void)ZUVOsapiThread_getCpuInfo(&seq->element[i], self->threads[i].thread_id);
            }
        }
    } else if (!ZUVOsapiThreadCpuInfoSeq_ensureLength(seq, 0) || !ZUVOsapiThreadCpuInfoSeq_setMaximum(seq, size)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "ensure length of thread pool info sequence");
    }
    DDS_AsyncWaitSet_leaveCriticalSection(self, METHOD_NAME);
}

}  // extern "C"
