// The process-wide state of the logger singleton.
#ifndef DISTLOG_LOGGER_LOGGER_GLOBALS_H
#define DISTLOG_LOGGER_LOGGER_GLOBALS_H

#include <atomic>

#include "distlog/distlog_logger.h"
#include "qolvcore/osapi_thread.h"

namespace zuv::dl {

struct Globals {
    // The logger's own lock: re-entrant, so that a middleware message raised
    // while it is held may reach the logger's device on the same thread.
    ZUVOsapiGlobalLock lock = ZUV_OSAPI_GLOBAL_LOCK_INITIALIZER;
    std::atomic<ZUV_DL_DistLogger *> instance{nullptr};
    ZUV_DL_Options *options = nullptr;  // the current options (a copy), under the lock
    std::atomic<bool> initialized{false};
    std::atomic<bool> beingDestroyed{false};
    // The device the logger installs on the middleware's logger.
    QOLV_Config_LoggerDevice device{nullptr, ZUV_DL_DistLogger_writeDevice, nullptr};
};

Globals &globals();

// Destroys a logger (being built, or taken out of the singleton).
void destroyLogger(ZUV_DL_DistLogger *logger);

// Whether the calling thread is one of the loggers' write threads.
bool onWriteThread();

}  // namespace zuv::dl

#endif
