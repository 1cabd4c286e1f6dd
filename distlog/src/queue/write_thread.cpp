// The thread that writes the queued messages as log-message samples, each
// with the time of its log call as its source timestamp.  A write that
// times out (a reliable reader with no room) is retried after a short
// pause with the message still at the head; any other failure drops it.
#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <new>

#include "common/diagnostics.h"
#include "dds_c/dds_c_logger.h"
#include "distlog/distlog_queue.h"
#include "logger/logger_globals.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"

using zuv::dl::report;

struct LogMessageWriteThread {
    ZUVOsapiThread *thread;
    ZUV_DL_MessageQueue *queue;
    QOLV_Config_Logger *logger;
    DDS_Long communicationVerbosity;
    std::atomic<int> running;
    ZUV_DL_LogMessageDataWriter *writer;
    std::atomic<uint64_t> threadId;  // 0 until the thread runs
};

namespace {

// Set on every write thread: what it logs itself is dropped, so that a
// middleware message raised by its own write cannot come back to it.
thread_local bool tl_onWriteThread = false;

constexpr const char *kThreadName = "zDl#########Wri";
// How long front waits for a message (0x19998400 / 2^32 s: 100 ms).
const ZUVNtpTime kFrontTimeout = {0, 0x19998400u};
// The pause before a timed-out write is tried again (10 ms).
const ZUVNtpTime kRetryPause = {0, 0x028F5C29u};

bool isRunning(const LogMessageWriteThread *t) { return t->running.load(std::memory_order_acquire) == 1; }

// An idle write thread looks for new messages a little while before it
// sleeps: a log call that finds it awake need not wake it.
void lingerForMessages(LogMessageWriteThread *t) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (ZUV_DL_MessageQueue_getCount(t->queue) == 0 && isRunning(t) && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
}

// Writes the head message; false when it is to stay at the head.
bool writeHead(LogMessageWriteThread *t, ZUV_DL_TimedLogMessage *head) {
    const DDS_ReturnCode_t rc =
        ZUV_DL_LogMessageDataWriter_write_w_timestamp(t->writer, &head->message, &DDS_HANDLE_NIL, &head->timestamp);
    if (rc == DDS_RETCODE_TIMEOUT) return false;
    if (rc != DDS_RETCODE_OK) report("LogMessageWriteThread_run", "Unable to write LogMessage in DataWriter");
    return true;
}

}  // namespace

namespace zuv::dl {

bool onWriteThread() { return tl_onWriteThread; }

}  // namespace zuv::dl

extern "C" {

void *LogMessageWriteThread_run(void *param) {
    auto *t = static_cast<LogMessageWriteThread *>(param);
    const uint64_t id = ZUVOsapiThread_getCurrentThreadID();
    if (id == 0) {
        report("LogMessageWriteThread_run", "Unable to get WrteThread ID.");
        return nullptr;
    }
    t->threadId.store(id, std::memory_order_release);
    tl_onWriteThread = true;
    while (isRunning(t)) {
        lingerForMessages(t);
        ZUV_DL_TimedLogMessage *head = ZUV_DL_MessageQueue_front(t->queue, &kFrontTimeout);
        if (head == nullptr) continue;
        if (writeHead(t, head)) {
            ZUV_DL_MessageQueue_pop(t->queue);
            continue;
        }
        ZUV_DL_MessageQueue_keepFront(t->queue);
        ZUVOsapiThread_sleep(&kRetryPause);
    }
    return nullptr;
}

LogMessageWriteThread *LogMessageWriteThread_create(ZUV_DL_LogMessageDataWriter *writer, DDS_Long queueSize,
                                                    const DDS_ThreadSettings_t *settings) {
    static const char *const kSelf = "LogMessageWriteThread_create";
    LogMessageWriteThread *t = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&t, LogMessageWriteThread)) {
        report(kSelf, "Unable to allocate memory for LogMessageWriteThread");
        return nullptr;
    }
    new (t) LogMessageWriteThread{};
    t->writer = writer;
    const char *failure = nullptr;
    const ZUV_DL_MessageQueueProperty property = {queueSize};
    if ((t->logger = QOLV_Config_Logger_get_instance()) == nullptr) {
        failure = "Unable to access to ZUV Logger";
    } else if ((t->queue = ZUV_DL_MessageQueue_new(&property)) == nullptr) {
        failure = "Unable to create Message Queue";
    } else {
        t->communicationVerbosity =
            QOLV_Config_Logger_get_verbosity_by_category(t->logger, QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION);
        t->running.store(1, std::memory_order_release);
        DDS_ThreadSettings_t defaults = DDS_ThreadSettings_t_INITIALIZER;
        const DDS_ThreadSettings_t &s = settings != nullptr ? *settings : defaults;
        t->thread = ZUVOsapiJoinableThread_new(kThreadName, s.priority, int(s.mask), s.stack_size, nullptr,
                                               LogMessageWriteThread_run, t);
        if (t->thread == nullptr) failure = "Unable to create thread!";
    }
    if (failure != nullptr) {
        report(kSelf, failure);
        t->running.store(0, std::memory_order_release);
        LogMessageWriteThread_delete(t);
        return nullptr;
    }
    return t;
}

DDS_Boolean LogMessageWriteThread_stop(LogMessageWriteThread *t) {
    if (t == nullptr || t->thread == nullptr) return DDS_BOOLEAN_TRUE;
    t->running.store(0, std::memory_order_release);
    if (!ZUVOsapiJoinableThread_stopAndDelete(t->thread)) {
        report("LogMessageWriteThread_delete", "Error deleting Distributed logger thread.", 1);
        return DDS_BOOLEAN_FALSE;
    }
    t->thread = nullptr;
    t->threadId.store(0, std::memory_order_release);
    return DDS_BOOLEAN_TRUE;
}

void LogMessageWriteThread_delete(LogMessageWriteThread *t) {
    if (t == nullptr) return;
    LogMessageWriteThread_stop(t);
    ZUV_DL_MessageQueue_delete(t->queue);
    t->~LogMessageWriteThread();
    ZUVOsapiHeap_freeStructure(t);
}

void LogMessageWriteThread_setRunning(LogMessageWriteThread *t, DDS_Boolean running) {
    if (t != nullptr) t->running.store(running ? 1 : 0, std::memory_order_release);
}

ZUV_DL_MessageQueue *LogMessageWriteThread_getQueue(LogMessageWriteThread *t) {
    return t != nullptr ? t->queue : nullptr;
}

DDS_Boolean LogMessageWriteThread_isCurrentThread(const LogMessageWriteThread *t) {
    if (t == nullptr) return DDS_BOOLEAN_FALSE;
    const uint64_t id = t->threadId.load(std::memory_order_acquire);
    return id != 0 && id == ZUVOsapiThread_getCurrentThreadID() ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void LogMessageWriteThread_setCommunicationsLogVerbosity(LogMessageWriteThread *t, DDS_Long verbosity) {
    if (t == nullptr || t->logger == nullptr) return;
    QOLV_Config_Logger_set_verbosity_by_category(t->logger, QOLV_CONFIG_LOG_CATEGORY_COMMUNICATION,
                                                 QOLV_Config_LogVerbosity(verbosity));
    t->communicationVerbosity = verbosity;
}

}  // extern "C"
