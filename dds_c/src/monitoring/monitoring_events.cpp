// What reaches the monitoring library as it happens: event metrics under
// the event mutex of their resource, log messages under the logging mutex
// of the posting thread, the notice that log verbosities changed, and
// monitoring commands.
#include "monitoring/monitoring_globals.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"

// Carries events, log messages and commands into the installed monitoring class. Push, post and
// dispatch share one pattern: take the mutex with the enabled check, read the class again, call
// its function if it has one, and give the mutex back. The held mutex keeps finalizeClass out,
// which is why the class is used without a null test after a successful lock. Monitoring being off
// is an ordinary state and not reported as a failure.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

// For conditions that are expected in normal use, such as monitoring being off; they go out at the
// local level and not as exceptions.
void localNote(const char *method, const char *text) {
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, method, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s", text);
}

}  // namespace

extern "C" {

// Returns false for a null record, a failed lock or unlock, or a refusal by the library. A nil or
// unusable handle and disabled monitoring count as success, so callers need not check for them
// first.
DDS_Boolean ZUV_Monitoring_push_event_metric(void *metric_group, DDS_UnsignedLong metric_group_index,
                                             ZUV_MonitoringResourceHandle handle) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_push_event_metric";
    if (metric_group == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 "application_metric_group cannot be NULL.");
        return DDS_BOOLEAN_FALSE;
    }
    if (ZUV_MonitoringResourceHandle_is_nil(&handle)) {
        localNote(METHOD_NAME, "NIL Monitoring Resource Handle");
        return DDS_BOOLEAN_TRUE;
    }
    // Events of one resource share one mutex and so enter the library one at a time, while
    // resources with different indexes can push in parallel. An index beyond the configured count
    // is refused by ZUV_Monitoring_lockI.
    const int index = static_cast<int>(handle.concurrencyIndex);
    const int lock =
        ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_EVENT, index, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, nullptr);
    if (lock == ZUV_MONITORING_LOCK_DISABLED) {
        localNote(METHOD_NAME, "Monitoring library is not enabled");
        return DDS_BOOLEAN_TRUE;
    }
    if (lock != ZUV_MONITORING_LOCK_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE,
                                 "Taking Monitoring event metric lock with concurrency index %u",
                                 handle.concurrencyIndex);
        return DDS_BOOLEAN_FALSE;
    }
    DDS_Boolean result = DDS_BOOLEAN_TRUE;
    ZUV_MonitoringClass *installed = ZUV_Monitoring_get_classI();
    // Tested with the mutex held: a disable needs every event mutex, so none can complete between
    // this test and the push.
    if (!ZUV_MonitoringResourceHandle_is_usable(&handle)) {
        localNote(METHOD_NAME, "Invalid Monitoring Resource Handle");
    } else if (installed->push_event_metric != nullptr &&
               !installed->push_event_metric(installed, metric_group, handle.resource, metric_group_index)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE,
                                 "Event metric with index %u for resource", metric_group_index);
        result = DDS_BOOLEAN_FALSE;
    }
    // Given without the enabled check, because the mutex is held and has to be given back in any
    // case. A failed give makes the call fail even when the push itself worked.
    if (ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_EVENT, index, DDS_BOOLEAN_FALSE) != ZUV_MONITORING_LOCK_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE,
                                 "Giving Monitoring event metric lock with concurrency index %u",
                                 handle.concurrencyIndex);
        return DDS_BOOLEAN_FALSE;
    }
    return result;
}

void ZUV_Monitoring_post_log_message(const char *text, int level, unsigned int messageId,
                                     const DDS_Duration_t *timestamp, int flag, void *pointer, int value) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_post_log_message";
    // A quick way out without a lock or a note, since this runs for each posted message. The class
    // may still go after it, so the lock below checks again.
    if (ZUV_Monitoring_get_classI() == nullptr) return;
    const DDS_UnsignedLong queues = ZUV_MonitoringGlobals_get_instance()->loggingConcurrency.count;
    // The thread ID modulo the queue count: ID 10 with 4 queues gives queue 2. A thread thus keeps
    // to one queue, and its messages stay in order. The test for 0 avoids a division by zero;
    // index 0 is then refused as out of range by ZUV_Monitoring_lockI.
    const DDS_UnsignedLong queue =
        queues == 0 ? 0 : static_cast<DDS_UnsignedLong>(ZUVOsapiThread_getCurrentThreadID() % queues);
    const int index = static_cast<int>(queue);
    const int lock =
        ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_LOGGING, index, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, nullptr);
    if (lock == ZUV_MONITORING_LOCK_DISABLED) return;
    if (lock != ZUV_MONITORING_LOCK_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "Logging mutex with index %u",
                                 queue);
        return;
    }
    ZUV_MonitoringClass *installed = ZUV_Monitoring_get_classI();
    // The queue number handed over is also the index of the held mutex, so posts to the same queue
    // do not overlap. A class without this function drops the message silently.
    if (installed->post_log_message != nullptr &&
        !installed->post_log_message(installed, text, level, messageId, timestamp, flag, pointer, value, queue)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE,
                                 "Security event into concurrent queue with index %u", queue);
    }
    if (ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_LOGGING, index, DDS_BOOLEAN_FALSE) != ZUV_MONITORING_LOCK_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE,
                                 "Logging mutex with index %u", queue);
    }
}

void ZUV_Monitoring_notify_logging_collection_change(void) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_notify_logging_collection_change";
    ZUV_MonitoringClass *installed = ZUV_Monitoring_get_classI();
    if (installed == nullptr) {
        localNote(METHOD_NAME, "Monitoring library is not enabled");
        return;
    }
    // The function is optional; a class that lacks it is simply not told.
    if (installed->notify_logging_collection_change != nullptr &&
        !installed->notify_logging_collection_change(installed)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_UPDATE_TEMPLATE, "%s",
                                 "Monitoring library logging configuration");
    }
}

// Held under the main mutex so the class cannot be finalized meanwhile.
DDS_Boolean ZUV_Monitoring_dispatch_command(const void *request, const DDS_SampleInfo *info) {
    static const char *const METHOD_NAME = "ZUV_Monitoring_dispatch_command";
    // The disabled case is not logged here, unlike for events, and returns true below as if the
    // command had been handled.
    const int lock =
        ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, nullptr);
    if (lock == ZUV_MONITORING_LOCK_DISABLED) return DDS_BOOLEAN_TRUE;
    if (lock != ZUV_MONITORING_LOCK_OK) return DDS_BOOLEAN_FALSE;
    ZUV_MonitoringClass *installed = ZUV_Monitoring_get_classI();
    DDS_Boolean result = DDS_BOOLEAN_TRUE;
    if (installed->dispatch_command != nullptr && !installed->dispatch_command(installed, request, info)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s",
                                 "Monitoring Command\n");
        result = DDS_BOOLEAN_FALSE;
    }
    // The result reports how the command went; the outcome of this unlock does not change it.
    ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE);
    return result;
}

}  // extern "C"
