// The log path: a log call is checked, echoed on standard output when
// asked, filtered by the logger's level and queued for the write thread,
// all under the logger's lock and without waiting for a DDS write.  The
// level operations read the clock once the lock shows the logger live;
// what the write thread logs itself is dropped before the lock (finalize
// joins that thread holding it).
#include <cstdio>
#include <cstring>

#include "common/diagnostics.h"
#include "logger/dist_logger_impl.h"
#include "logger/logger_globals.h"

using zuv::dl::globals;
using zuv::dl::report;

namespace {

constexpr const char *kParams = "ZUV_DL_DistLogger_logMessageWithParams";
constexpr const char *kLevel = "ZUV_DL_DistLogger_logMessageWithLevelCategory";
constexpr uint32_t kNoExtraNanosecond = 0x89705F41u;

// The logger is the singleton and not going (compared before it is read).
bool live(const ZUV_DL_DistLogger *self) {
    return self != nullptr && self == globals().instance.load(std::memory_order_acquire) &&
           !globals().beingDestroyed.load(std::memory_order_acquire);
}

// NTP time as a DDS time: the fraction to nanoseconds, rounded up except
// for the two fractions that convert exactly.
DDS_Time_t toTime(const ZUVNtpTime &t) {
    int64_t sec = t.sec;
    uint64_t nanosec = (uint64_t(t.frac) << 29) / 2305843009u;
    if (t.frac != 0 && t.frac != kNoExtraNanosecond) ++nanosec;
    if (nanosec >= 1000000000u && sec <= 0xFFFFFFFELL) {
        nanosec -= 1000000000u;
        ++sec;
    }
    return DDS_Time_t{DDS_Long(sec), DDS_UnsignedLong(nanosec)};
}

const char *refusal(const ZUV_DL_DistLogger *self, const ZUV_DL_MessageParams *params) {
    if (self == nullptr) return "self is NULL";
    if (params == nullptr) return "Message params is NULL";
    if (params->message == nullptr) return "Message to be logged is NULL";
    if (params->category == nullptr) return "Message category is NULL";
    if (params->timestamp.sec < 0) return "Invalid message timestamp";
    return nullptr;
}

void echoAndQueue(ZUV_DL_DistLogger *self, const ZUV_DL_MessageParams *params) {
    if (params->message[0] != '\0' && self->options->echo_to_stdout == DDS_BOOLEAN_TRUE) {
        ZUV_DL_DistLogger_printMessage(params->message, "", params->level);
    }
    if (!self->operational.load(std::memory_order_acquire) ||
        params->level > self->filterLevel.load(std::memory_order_acquire)) {
        return;
    }
    ZUV_DL_TimedLogMessage record{};
    record.message.hostAndAppId.rtps_host_id = ZUV_DL_DDSEntities_getRtpsHostId(self->entities);
    record.message.hostAndAppId.rtps_app_id = ZUV_DL_DDSEntities_getRtpsAppId(self->entities);
    record.message.level = params->level;
    record.message.category = const_cast<char *>(params->category);
    record.message.message = const_cast<char *>(params->message);
    record.timestamp = params->timestamp;
    ZUV_DL_MessageQueue_push(self->queue, &record);  // a full queue drops it
}

// Logs the message now, with the clock's time.
void logNow(ZUV_DL_DistLogger *self, DDS_Long level, const char *message, const char *category) {
    if (zuv::dl::onWriteThread()) return;
    zuv::dl::Globals &g = globals();
    if (ZUVOsapiGlobalLock_lock(&g.lock) != 0) {
        report(kParams, "Unable to lock: It is not safe to log message");
        return;
    }
    if (self == nullptr) {
        report(kParams, "self is NULL");
    } else if (live(self)) {
        ZUVNtpTime now{};
        if (!ZUVClock_getTime(self->clock, &now)) {
            report(kLevel, "Unable to get current Time from internal clock");
        } else {
            const ZUV_DL_MessageParams params = {level, message, category, toTime(now)};
            ZUV_DL_DistLogger_logMessageWithParams(self, &params);
        }
    }
    (void)ZUVOsapiGlobalLock_unlock(&g.lock);
}

DDS_Long dlLevelOf(int systemLevel) { return ZUV_DL_translateFromZUVLoggerLogLevelToDLLevel(systemLevel); }

}  // namespace

extern "C" {

void ZUV_DL_DistLogger_logMessageWithParams(ZUV_DL_DistLogger *self, const ZUV_DL_MessageParams *params) {
    if (zuv::dl::onWriteThread()) return;
    zuv::dl::Globals &g = globals();
    if (ZUVOsapiGlobalLock_lock(&g.lock) != 0) {
        report(kParams, "Unable to lock: It is not safe to log message");
        return;
    }
    if (const char *why = refusal(self, params)) {
        report(kParams, why);
    } else if (live(self)) {
        echoAndQueue(self, params);
    }
    if (ZUVOsapiGlobalLock_unlock(&g.lock) != 0) report(kParams, "Unable to unlock when logging message.");
}

void ZUV_DL_DistLogger_log(ZUV_DL_DistLogger *self, DDS_Long level, const char *message) {
    logNow(self, level, message, "");
}
void ZUV_DL_DistLogger_logMessageWithLevelCategory(ZUV_DL_DistLogger *self, DDS_Long level, const char *message,
                                                   const char *category) {
    logNow(self, level, message, category);
}
void ZUV_DL_DistLogger_fatal(ZUV_DL_DistLogger *self, const char *m) { logNow(self, ZUV_DL_FATAL_LEVEL, m, ""); }
void ZUV_DL_DistLogger_severe(ZUV_DL_DistLogger *self, const char *m) { logNow(self, ZUV_DL_SEVERE_LEVEL, m, ""); }
void ZUV_DL_DistLogger_error(ZUV_DL_DistLogger *self, const char *m) { logNow(self, ZUV_DL_ERROR_LEVEL, m, ""); }
void ZUV_DL_DistLogger_warning(ZUV_DL_DistLogger *self, const char *m) { logNow(self, ZUV_DL_WARNING_LEVEL, m, ""); }
void ZUV_DL_DistLogger_notice(ZUV_DL_DistLogger *self, const char *m) { logNow(self, ZUV_DL_NOTICE_LEVEL, m, ""); }
void ZUV_DL_DistLogger_info(ZUV_DL_DistLogger *self, const char *m) { logNow(self, ZUV_DL_INFO_LEVEL, m, ""); }
void ZUV_DL_DistLogger_debug(ZUV_DL_DistLogger *self, const char *m) { logNow(self, ZUV_DL_DEBUG_LEVEL, m, ""); }
void ZUV_DL_DistLogger_trace(ZUV_DL_DistLogger *self, const char *m) { logNow(self, ZUV_DL_TRACE_LEVEL, m, ""); }

void ZUV_DL_DistLogger_writeDevice(QOLV_Config_LoggerDevice *, const QOLV_Config_LogMessage *message) {
    if (message == nullptr || message->text == nullptr) return;
    if (!ZUV_DL_DistLogger_isDistLoggerRunning()) {
        const size_t length = std::strlen(message->text);
        if (length == 0) return;
        std::printf(message->text[length - 1] == '\n' ? "%s" : "%s\n", message->text);
        return;
    }
    logNow(globals().instance.load(std::memory_order_acquire), dlLevelOf(message->level), message->text,
           ZUV_DL_INFRASTRUCTURE_CATEGORY);
}

}  // extern "C"
