/* The asynchronous wait set: a wait set served by a pool of threads of its
 * own, which call the handlers of the conditions attached to it.  Every
 * change (attach, detach, start, stop, suspend, resume) is a request that
 * each pool thread executes in turn; a completion token tells the caller
 * when a request has been executed and with what result.
 *
 * Built on it: the sample processor, which hands every sample its readers
 * receive, one at a time, to a per-reader sample handler on the pool
 * threads, and the reader status-condition handler, which turns a reader's
 * status condition into calls of a reader listener. */
#ifndef DDS_C_ASYNC_WAITSET_H
#define DDS_C_ASYNC_WAITSET_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_subscription.h"
#include "dds_c/dds_c_thread_settings.h"
#include "qolvcore/osapi_thread_info.h"

DDS_C_BEGIN_DECLS

/* ---- Property ---------------------------------------------------------------- */
typedef struct DDS_AsyncWaitSetProperty_t {
    /* The shared wait set's property while no request is pending. */
    DDS_WaitSetProperty_t waitset_property;
    /* Number of pool threads (at least 1). */
    DDS_UnsignedLong thread_pool_size;
    /* Handed to the thread factory for every pool thread. */
    DDS_ThreadSettings_t thread_settings;
    /* At most 8 characters are used; null gives "zVa#####". */
    char *thread_name_prefix;
    /* Each expiry of a pool thread's wait calls on_wait_timeout. */
    DDS_Duration_t wait_timeout;
    /* Exclusive-area level of the pool's synchronizer (its critical
     * section sits one above). */
    DDS_Long level;
} DDS_AsyncWaitSetProperty_t;

#define DDS_AsyncWaitSetProperty_t_INITIALIZER                                         \
    {                                                                                  \
        DDS_WaitSetProperty_t_INITIALIZER, 1u, DDS_ThreadSettings_t_INITIALIZER, NULL, \
            DDS_DURATION_INFINITE_INITIALIZER, 1                                       \
    }

/* Pool of 1, level 1, wait set batching 1 event with no delay limit,
 * infinite wait_timeout, no prefix, default thread settings. */
extern DDS_DLLEXPORT const DDS_AsyncWaitSetProperty_t DDS_ASYNC_WAITSET_PROPERTY_DEFAULT;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSetProperty_t_initialize(DDS_AsyncWaitSetProperty_t *self);
/* Deep copy; self, or null on failure. */
DDS_DLLEXPORT DDS_AsyncWaitSetProperty_t *DDS_AsyncWaitSetProperty_t_copy(DDS_AsyncWaitSetProperty_t *self,
                                                                          const DDS_AsyncWaitSetProperty_t *from);
/* Thread settings are not compared. */
DDS_DLLEXPORT DDS_Boolean DDS_AsyncWaitSetProperty_is_equal(const DDS_AsyncWaitSetProperty_t *self,
                                                            const DDS_AsyncWaitSetProperty_t *other);
DDS_DLLEXPORT void DDS_AsyncWaitSetProperty_t_finalize(DDS_AsyncWaitSetProperty_t *self);

/* ---- Completion tokens --------------------------------------------------------- */
typedef struct DDS_AsyncWaitSetCompletionTokenImpl DDS_AsyncWaitSetCompletionToken;

/* Nothing is signalled when the request has been executed. */
extern DDS_DLLEXPORT DDS_AsyncWaitSetCompletionToken *const DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE;
/* The operation borrows a token, waits for its request and gives the
 * token back. */
extern DDS_DLLEXPORT DDS_AsyncWaitSetCompletionToken *const DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT;

/* Token states, and the next state on a wait, a submission and a
 * notification (DDS_ASYNC_WAITSET_CT_EVENT_REFUSED: not allowed). */
#define DDS_ASYNC_WAITSET_CT_STATE_IDLE     0
#define DDS_ASYNC_WAITSET_CT_STATE_PENDING  1
#define DDS_ASYNC_WAITSET_CT_STATE_EXECUTED 2
#define DDS_ASYNC_WAITSET_CT_EVENT_WAIT     0
#define DDS_ASYNC_WAITSET_CT_EVENT_SUBMIT   1
#define DDS_ASYNC_WAITSET_CT_EVENT_NOTIFY   2
#define DDS_ASYNC_WAITSET_CT_EVENT_REFUSED  3
extern DDS_DLLEXPORT const DDS_Long DDS_AsyncWaitSet_g_CT_STATES[3][3];

/* Waits until the token's request has been executed and returns its
 * result; DDS_RETCODE_OK at once for an idle token or a constant one;
 * DDS_RETCODE_TIMEOUT leaves the token pending. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSetCompletionToken_wait(DDS_AsyncWaitSetCompletionToken *self,
                                                                    const DDS_Duration_t *max_wait);

/* ---- Listener ------------------------------------------------------------------ */
typedef void (*DDS_AsyncWaitSetListener_ThreadCallback)(void *listener_data, DDS_UnsignedLongLong thread_id);
typedef void (*DDS_AsyncWaitSetListener_ConditionCallback)(void *listener_data, DDS_Condition *condition);

typedef struct DDS_AsyncWaitSetListener {
    void *listener_data;
    DDS_AsyncWaitSetListener_ThreadCallback on_thread_spawned;
    DDS_AsyncWaitSetListener_ThreadCallback on_thread_deleted;
    DDS_AsyncWaitSetListener_ThreadCallback on_wait_timeout;
    DDS_AsyncWaitSetListener_ConditionCallback on_condition_attached;
    DDS_AsyncWaitSetListener_ConditionCallback on_condition_detached;
} DDS_AsyncWaitSetListener;

#define DDS_AsyncWaitSetListener_INITIALIZER \
    { NULL, NULL, NULL, NULL, NULL, NULL }

/* ---- Pool statistics ------------------------------------------------------------ */
typedef struct DDS_AsyncWaitSetThreadPoolStats {
    struct ZUVOsapiThreadCpuInfoSeq thread_cpu_info;
} DDS_AsyncWaitSetThreadPoolStats;

DDS_DLLEXPORT DDS_Long DDS_AsyncWaitSetThreadPoolStats_initialize(DDS_AsyncWaitSetThreadPoolStats *self);
DDS_DLLEXPORT void DDS_AsyncWaitSetThreadPoolStats_finalize(DDS_AsyncWaitSetThreadPoolStats *self);
DDS_DLLEXPORT DDS_AsyncWaitSetThreadPoolStats *DDS_AsyncWaitSetThreadPoolStats_copy(
    DDS_AsyncWaitSetThreadPoolStats *self, const DDS_AsyncWaitSetThreadPoolStats *from);

/* ---- The asynchronous wait set ---------------------------------------------------- */
typedef struct DDS_AsyncWaitSet DDS_AsyncWaitSet;
typedef struct DDS_AWSTaskInfo DDS_AWSTaskInfo;

/* A request: its execute function runs once on every pool thread (or as
 * many times on the caller while the pool is not started). */
typedef DDS_Long (*DDS_AsyncWaitSetTask_ExecuteFunction)(void *task_data, DDS_AWSTaskInfo *task_info);
typedef struct DDS_AsyncWaitSetTask {
    void *task_data;
    DDS_AsyncWaitSetTask_ExecuteFunction execute;
} DDS_AsyncWaitSetTask;

DDS_DLLEXPORT DDS_AsyncWaitSet *DDS_AsyncWaitSet_new(const DDS_AsyncWaitSetProperty_t *property);
DDS_DLLEXPORT DDS_AsyncWaitSet *DDS_AsyncWaitSet_new_with_listener(const DDS_AsyncWaitSetProperty_t *property,
                                                                   const DDS_AsyncWaitSetListener *listener);
DDS_DLLEXPORT DDS_AsyncWaitSet *DDS_AsyncWaitSet_new_with_thread_factory(
    const DDS_AsyncWaitSetProperty_t *property, const DDS_AsyncWaitSetListener *listener,
    const struct DDS_ThreadFactory *thread_factory);
/* Stops a started pool and detaches every condition first; refused
 * (DDS_RETCODE_PRECONDITION_NOT_MET, nothing changed) while a token made
 * by DDS_AsyncWaitSet_create_completion_token is alive. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_delete(DDS_AsyncWaitSet *self);

DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_start(DDS_AsyncWaitSet *self);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_AsyncWaitSet_start_with_completion_token(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *completion_token);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_stop(DDS_AsyncWaitSet *self);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_AsyncWaitSet_stop_with_completion_token(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *completion_token);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_suspend_with_completion_token(
    DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *completion_token);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_resume_with_completion_token(
    DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *completion_token);
DDS_DLLEXPORT DDS_Boolean DDS_AsyncWaitSet_is_started(DDS_AsyncWaitSet *self);

DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_attach_condition(DDS_AsyncWaitSet *self, DDS_Condition *condition);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_attach_condition_with_completion_token(
    DDS_AsyncWaitSet *self, DDS_Condition *condition, DDS_AsyncWaitSetCompletionToken *completion_token);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_detach_condition(DDS_AsyncWaitSet *self, DDS_Condition *condition);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_detach_condition_with_completion_token(
    DDS_AsyncWaitSet *self, DDS_Condition *condition, DDS_AsyncWaitSetCompletionToken *completion_token);
/* From the handler running on a pool thread: lets other pool threads
 * dispatch the condition while the handler still runs. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_unlock_condition(DDS_AsyncWaitSet *self, DDS_Condition *condition);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_get_conditions(DDS_AsyncWaitSet *self,
                                                               struct DDS_ConditionSeq *attached_conditions);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_get_property(DDS_AsyncWaitSet *self,
                                                             DDS_AsyncWaitSetProperty_t *property);

/* A token of this wait set for the caller to keep, reuse and delete. */
DDS_DLLEXPORT DDS_AsyncWaitSetCompletionToken *DDS_AsyncWaitSet_create_completion_token(DDS_AsyncWaitSet *self);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_AsyncWaitSet_delete_completion_token(DDS_AsyncWaitSet *self, DDS_AsyncWaitSetCompletionToken *completion_token);

/* Queues a request with its argument. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AsyncWaitSet_submit_task(DDS_AsyncWaitSet *self, const DDS_AsyncWaitSetTask *task,
                                                            void *argument,
                                                            DDS_AsyncWaitSetCompletionToken *completion_token);

/* The name a pool thread gets (17 octets): the prefix (at most 8
 * characters, "zVa#####" when null or empty), the index and "AWs". */
DDS_DLLEXPORT DDS_Boolean DDS_AsyncWaitSet_create_thread_name(char *name, const char *prefix, DDS_Long index);

/* Processor time of each pool thread while the pool runs (none
 * otherwise). */
DDS_DLLEXPORT void DDS_AsyncWaitSet_get_thread_pool_statsI(DDS_AsyncWaitSet *self,
                                                           DDS_AsyncWaitSetThreadPoolStats *pool_stats);
DDS_DLLEXPORT DDS_WaitSet *DDS_AsyncWaitSet_get_waitsetI(DDS_AsyncWaitSet *self);

/* ---- Sample processor ------------------------------------------------------------ */
typedef void (*DDS_SampleHandler_OnNewSampleCallback)(void *handler_data, const void *sample,
                                                      const struct DDS_SampleInfo *sample_info);
typedef struct DDS_SampleHandler {
    void *handler_data;
    DDS_SampleHandler_OnNewSampleCallback on_new_sample;
} DDS_SampleHandler;

#define DDS_SampleHandler_INITIALIZER \
    { NULL, NULL }

typedef struct DDS_SampleProcessorListener {
    void *listener_data;
    void (*on_reader_attached)(void *listener_data, DDS_ReadCondition *condition);
    void (*on_reader_already_attached)(void *listener_data, DDS_ReadCondition *condition,
                                       const DDS_SampleHandler *handler);
    void (*on_reader_detached)(void *listener_data, DDS_ReadCondition *condition);
} DDS_SampleProcessorListener;

#define DDS_SampleProcessorListener_INITIALIZER \
    { NULL, NULL, NULL, NULL }

typedef struct DDS_SampleProcessor DDS_SampleProcessor;

/* A processor on an asynchronous wait set of its own, started at once. */
DDS_DLLEXPORT DDS_SampleProcessor *DDS_SampleProcessor_new(const DDS_AsyncWaitSetProperty_t *aws_property);
/* On the given wait set (left as it is) or, without one, on a wait set of
 * its own made from aws_property. */
DDS_DLLEXPORT DDS_SampleProcessor *DDS_SampleProcessor_new_with_params(const DDS_AsyncWaitSetProperty_t *aws_property,
                                                                       DDS_AsyncWaitSet *aws,
                                                                       const DDS_SampleProcessorListener *listener);
DDS_DLLEXPORT DDS_SampleProcessor *DDS_SampleProcessor_new_with_aws(DDS_AsyncWaitSet *aws);
/* Detaches every reader of its wait set; a wait set of its own is
 * stopped and deleted. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleProcessor_delete(DDS_SampleProcessor *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleProcessor_attach_reader(DDS_SampleProcessor *self, DDS_DataReader *reader,
                                                                 const DDS_SampleHandler *handler);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleProcessor_detach_reader(DDS_SampleProcessor *self, DDS_DataReader *reader);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleProcessor_get_datareaders(DDS_SampleProcessor *self,
                                                                   struct DDS_DataReaderSeq *attached_readers);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleProcessor_lookup_sample_handler(DDS_SampleProcessor *self,
                                                                         DDS_SampleHandler *handler_out,
                                                                         DDS_DataReader *reader);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleProcessor_get_sample_handler_from_conditionI(DDS_SampleHandler *handler_out,
                                                                                      DDS_Condition *condition);
DDS_DLLEXPORT DDS_AsyncWaitSet *DDS_SampleProcessor_get_aws(DDS_SampleProcessor *self);

/* ---- Reader status-condition handler ------------------------------------------------ */
/* Installed on a condition (its first member is the condition handler),
 * it reads the reader's changed statuses within the mask and calls the
 * listener's callbacks for them. */
typedef struct DDS_DataReaderStatusConditionHandlerImpl {
    struct DDS_ConditionHandler condition_handler;
    DDS_DataReader *reader;
    struct DDS_DataReaderListener listener;
    DDS_StatusMask mask;
} DDS_DataReaderStatusConditionHandlerImpl;
typedef DDS_DataReaderStatusConditionHandlerImpl DDS_DataReaderStatusConditionHandler;

/* Null for a null reader or listener, a zero mask, or a mask with a
 * status whose callback the listener lacks. */
DDS_DLLEXPORT DDS_DataReaderStatusConditionHandler *DDS_DataReaderStatusConditionHandler_new(
    DDS_DataReader *reader, const struct DDS_DataReaderListener *listener, DDS_StatusMask listener_mask);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderStatusConditionHandler_delete(DDS_DataReaderStatusConditionHandler *self);
DDS_DLLEXPORT void DDS_DataReaderStatusConditionHandler_onConditionTriggered(void *handler_data,
                                                                             DDS_Condition *condition);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderStatusConditionHandler_dispatch(
    DDS_StatusMask mask, DDS_DataReader *reader, const struct DDS_DataReaderListener *listener);

DDS_C_END_DECLS

#endif
