// The logger's record and what the parts of the library share of it.
//
// Locks, in the order they may be taken: the logger's own lock (a
// re-entrant process-wide lock record: creation, options, each log call,
// the configuration operations), the initial-State lock, the writers'
// locks in the core, the State lock, the lent copies' mutex, the queue's
// mutex.  The configuration operations change the State sample under the
// State lock; each send of the deferred State writer gets a copy made
// under it, so a change on another thread never meets a send reading the
// sample, and a send that never gives its copy back holds nothing up.
// No State write runs under the logger's own lock.
#ifndef DISTLOG_LOGGER_DIST_LOGGER_IMPL_H
#define DISTLOG_LOGGER_DIST_LOGGER_IMPL_H

#include <atomic>
#include <mutex>
#include <vector>

#include "distlog/distlog_logger.h"
#include "qolvcore/osapi_thread.h"

struct ZUV_DL_DistLogger {
    ZUV_DL_Options *options;  // the current options, or a default record of its own
    bool ownsOptions;
    std::atomic<DDS_Long> filterLevel;
    ZUV_DL_DDSEntities *entities;
    ZUV_DL_ADMIN_State *state;
    DDS_Cookie_t cookie;
    DDS_InstanceHandle_t stateHandle;
    LogMessageWriteThread *writeThread;
    ZUV_DL_MessageQueue *queue;
    QOLV_Config_LoggerDevice *device;  // while installed
    ZUVClock *clock;
    ZUVOsapiSemaphore *stateMutex;
    ZUVOsapiSemaphore *initialStateMutex;
    std::atomic<bool> operational;  // the State says operational
    // Set once the logger is made and the middleware logger's settings are
    // restored: remote requests are applied from then on.
    std::atomic<bool> takesCommands;
    // Copies of the State lent to sends and not given back yet; the logger
    // deletes any left when it goes.
    std::mutex lentStatesMutex;
    std::vector<ZUV_DL_ADMIN_State *> lentStates;
};

namespace zuv::dl {

// The State lock (re-entrant) for a scope.
class StateLock {
public:
    explicit StateLock(ZUV_DL_DistLogger *logger) : mutex_(logger->stateMutex) {
        (void)ZUVOsapiSemaphore_take(mutex_, nullptr);
    }
    ~StateLock() { (void)ZUVOsapiSemaphore_give(mutex_); }
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

private:
    ZUVOsapiSemaphore *mutex_;
};

// The logger's current options (never null for a logger being made).
inline const ZUV_DL_Options *optionsOf(const ZUV_DL_DistLogger *logger) { return logger->options; }

// Who sends the first State: a reader's match, or the logger's own State
// write.
enum class InitialStateSender { match, stateWrite };

// Sends the first State: registers the State instance, keeps a pointer to
// the State in the cookie and writes with both; once only.  A match sends
// nothing once the instance is registered.  False when the write failed.
bool sendInitialState(ZUV_DL_DistLogger *logger, InitialStateSender sender = InitialStateSender::stateWrite);

// A copy of the State made under the State lock, lent to a send until it
// gives it back (null when it cannot be made).
ZUV_DL_ADMIN_State *lendStateCopy(ZUV_DL_DistLogger *logger);
// Deletes a copy lent by lendStateCopy; false for a sample that is none.
bool returnStateCopy(ZUV_DL_DistLogger *logger, void *sample);
// Deletes the copies never given back.
void deleteLentStateCopies(ZUV_DL_DistLogger *logger);

// The process-wide flag of the initial State (entities).
void resetInitialStateSent();
void markInitialStateSent();

}  // namespace zuv::dl

#endif
