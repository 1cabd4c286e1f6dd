// The records behind the active database, its timer and its database of
// exclusive areas.
#ifndef QOLVCORE_EVENT_EVENT_PRIVATE_H
#define QOLVCORE_EVENT_EVENT_PRIVATE_H

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "qolvcore/event.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_worker.h"

namespace zuv::event {

bool earlier(const ZUVNtpTime &a, const ZUVNtpTime &b);

struct NtpLess {
    bool operator()(const ZUVNtpTime &a, const ZUVNtpTime &b) const { return earlier(a, b); }
};

struct Timer {
    struct Event {
        ZUVEventTimerHandle handle = 0;
        ZUVEventTimer_OnEvent fn = nullptr;
        void *data = nullptr;
    };

    ZUVClock *clock = nullptr;
    std::mutex mutex;
    std::multimap<ZUVNtpTime, Event, NtpLess> schedule;
    ZUVEventTimerHandle nextHandle = 1;
    ZUVEventTimerHandle running = 0;
    uint64_t runningThread = 0;  // the thread running it
    bool cancelRunning = false;
    std::condition_variable runningDone;
    // Called under the mutex when an event is posted (the database that
    // runs the timer re-reads its deadline).
    void (*notify)(void *) = nullptr;
    void *notifyData = nullptr;

    ZUVNtpTime now() const;
    // The earliest due time; false when nothing is scheduled.
    bool nextDeadline(ZUVNtpTime *deadline);
    // Runs every event due at now; returns how many ran.
    int runDue(const ZUVNtpTime &now, REDAWorker *worker);
};

}  // namespace zuv::event

struct ZUVEventSmartTimer {
    zuv::event::Timer timer;
};

struct REDADatabase {
    ZUVEventActiveDatabase *owner = nullptr;
    REDAWorkerFactory *factory = nullptr;
    std::mutex mutex;
    std::unordered_set<REDAExclusiveArea *> areas;
};

struct ZUVEventActiveDatabase {
    REDADatabase database;
    REDAWorkerFactory *workerFactory = nullptr;
    REDAExclusiveArea *area = nullptr;
    ZUVEventSmartTimer *timer = nullptr;
    const ZUVEventActiveDatabaseListener *listener = nullptr;
    ZUVEventActiveDatabaseProperty property{};
    ZUVOsapiThreadFactory *threadFactory = nullptr;
    ZUVOsapiThreadFactory *ownedThreadFactory = nullptr;
    ZUVOsapiThread *thread = nullptr;
    std::string threadName;

    std::mutex mutex;
    std::condition_variable wakeCondition;
    bool wakeRequested = false;
    bool timerChanged = false;
    bool shutdownRequested = false;
    std::vector<const ZUVEventActiveObjectListener *> notifications;
    std::atomic<bool> running{false};
    std::atomic<uint64_t> threadId{0};
};

#endif
