// The active database: one thread per participant that runs its timers,
// its clean-up and the shutdown notifications posted to it.
#include <chrono>
#include <cstring>
#include <new>

#include "event/event_private.h"

namespace {

using Clock = std::chrono::steady_clock;

// The time left until deadline on the timer's clock, as a steady-clock
// duration (capped at a day so that far deadlines do not overflow).
Clock::duration remaining(const ZUVNtpTime &deadline, const ZUVNtpTime &now) {
    constexpr int64_t kCapSec = 86400;
    // An infinite deadline gives a bounded wait too: the thread wakes after at most a day, finds
    // nothing due and works out the wait again.
    if (ZUVNtpTime_isInfinite(&deadline)) {
        return std::chrono::seconds(kCapSec);
    }
    if (!zuv::event::earlier(now, deadline)) {
        return Clock::duration::zero();
    }
    int64_t sec = deadline.sec - now.sec;
    // The fraction counts 1/2^32 seconds, so a negative difference borrows one second. From 5.75 s
    // to 7.25 s: sec is 2 and frac is minus half of 2^32; after the borrow they are 1 and plus
    // half, which is 1.5 s.
    int64_t frac = static_cast<int64_t>(deadline.frac) - static_cast<int64_t>(now.frac);
    if (frac < 0) {
        --sec;
        frac += int64_t{1} << 32;
    }
    if (sec >= kCapSec) {
        return std::chrono::seconds(kCapSec);
    }
    // frac is below 2^32 here, so the product stays under 4.3e18 and fits 64 bits. The shift
    // rounds down; the extra nanosecond keeps the wait from ending just short of the deadline and
    // looping once for nothing.
    const int64_t nanos = (frac * 1000000000LL) >> 32;
    return std::chrono::seconds(sec) + std::chrono::nanoseconds(nanos + 1);
}

ZUVNtpTime monotonicNow() {
    ZUVNtpTime now{};
    ZUVOsapi_getMonotonicTime(&now);
    return now;
}

// Infinity absorbs, so an infinite clean-up period gives an infinite next clean-up. Otherwise the
// 32-bit fractions wrap when they pass one second, which shows as a sum smaller than an operand:
// 0.75 + 0.5 leaves 0.25, below 0.75, and carries 1 into the seconds.
ZUVNtpTime plus(const ZUVNtpTime &a, const ZUVNtpTime &b) {
    if (ZUVNtpTime_isInfinite(&a) || ZUVNtpTime_isInfinite(&b)) {
        return ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
    }
    ZUVNtpTime sum{a.sec + b.sec, a.frac + b.frac};
    if (sum.frac < a.frac) {
        ++sum.sec;
    }
    return sum;
}

// Runs on whichever thread changed the timer, with the timer's lock held, so the lock order is
// timer first, database second. The flag is set under the mutex so that the change cannot slip in
// between the thread's check of its flags and its sleep.
void notifyTimerChanged(void *data) {
    auto *self = static_cast<ZUVEventActiveDatabase *>(data);
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->timerChanged = true;
    }
    self->wakeCondition.notify_one();
}

// Called without the database's mutex, so a listener may call back into functions that take it.
// The clearing matters as well: the next round swaps this vector in as the new queue, and entries
// left in it would be notified twice.
void runShutdownNotifications(std::vector<const ZUVEventActiveObjectListener *> &pending, REDAWorker *worker) {
    for (const ZUVEventActiveObjectListener *listener : pending) {
        if (listener != nullptr && listener->onShutdown != nullptr) {
            listener->onShutdown(listener->listenerData, worker);
        }
    }
    pending.clear();
}

void *threadRoutine(void *param) {
    auto *self = static_cast<ZUVEventActiveDatabase *>(param);
    // Lets ZUVEventActiveDatabase_delete recognise a call made from this very thread.
    self->threadId.store(ZUVOsapiThread_getCurrentThreadID());
    REDAWorker *worker = REDAWorkerFactory_createWorker(self->workerFactory, self->threadName.c_str());
    const ZUVEventActiveDatabaseListener *listener = self->listener;
    zuv::event::Timer *timer = self->timer != nullptr ? &self->timer->timer : nullptr;

    // Without an exclusive area, entering succeeds and leaving does nothing, so the callbacks then
    // run unserialised by any area.
    auto enter = [&] { return self->area == nullptr || REDAWorker_enterExclusiveArea(worker, nullptr, self->area); };
    auto leave = [&] {
        if (self->area != nullptr) {
            (void)REDAWorker_leaveExclusiveArea(worker, nullptr, self->area);
        }
    };

    if (listener != nullptr && listener->onStarted != nullptr && enter()) {
        listener->onStarted(listener->onStartedData, worker);
        leave();
    }

    // The first clean-up comes one full period after the start. Clean-up is scheduled on the
    // monotonic clock, while timer events are measured on the timer's own clock; the two are
    // compared only as durations left.
    ZUVNtpTime nextCleanup = plus(monotonicNow(), self->property.cleanupPeriod);
    std::vector<const ZUVEventActiveObjectListener *> pending;
    bool stop = false;
    while (!stop) {
        // The deadline is read before the database's mutex is taken: a
        // timer posts under its own lock and then takes this one.
        Clock::duration wait = remaining(nextCleanup, monotonicNow());
        ZUVNtpTime due{};
        // The nearer of clean-up and next event sets the wait: 30 s to clean-up and 2 s to an
        // event give 2 s. If the timer changes after this read, timerChanged ends the wait below
        // at once and the next round reads the new deadline.
        if (timer != nullptr && timer->nextDeadline(&due)) {
            const Clock::duration toEvent = remaining(due, timer->now());
            if (toEvent < wait) {
                wait = toEvent;
            }
        }
        bool woken = false;
        {
            std::unique_lock<std::mutex> lock(self->mutex);
            // The condition is checked before sleeping, so a request made while the thread was
            // busy is not missed. Whether the wait timed out is not needed, since the steps below
            // check for themselves what is due.
            self->wakeCondition.wait_for(lock, wait, [&] {
                return self->wakeRequested || self->timerChanged || self->shutdownRequested ||
                       !self->notifications.empty();
            });
            // Flags and queue are taken in one locked step, and requests arriving later count for
            // the next round. The swap lets the callbacks run without the mutex. shutdownRequested
            // is not reset, which is what keeps wakeup and new notifications refused from then on.
            woken = self->wakeRequested;
            self->wakeRequested = false;
            self->timerChanged = false;
            stop = self->shutdownRequested;
            pending.swap(self->notifications);
        }
        if (!enter()) {
            continue;
        }
        if (timer != nullptr) {
            timer->runDue(timer->now(), worker);
        }
        // Read after the timer events have run, so a slow event can make the clean-up due in this
        // same round.
        const ZUVNtpTime now = monotonicNow();
        const bool cleanupDue = !zuv::event::earlier(now, nextCleanup);
        // A timer change or a posted notification alone does not call onWakeup; an explicit
        // wakeup, the clean-up time or the final round does. The listener gets wall-clock time,
        // although the schedule is monotonic.
        if ((woken || cleanupDue || stop) && listener != nullptr && listener->onWakeup != nullptr) {
            ZUVNtpTime wallNow{};
            ZUVOsapi_getSystemTime(&wallNow);
            listener->onWakeup(listener->onWakeupData, &wallNow, worker);
        }
        if (cleanupDue) {
            // Counted from now, not from the missed deadline, so a late round causes no burst:
            // with a 10 s period, a clean-up due at 20 and run at 34 is next due at 44.
            nextCleanup = plus(now, self->property.cleanupPeriod);
        }
        runShutdownNotifications(pending, worker);
        if (stop) {
            // Notifications posted while the last round ran.
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                pending.swap(self->notifications);
            }
            runShutdownNotifications(pending, worker);
            // Comes after the notifications of this round, with the area still held.
            if (listener != nullptr && listener->onShutdown != nullptr) {
                listener->onShutdown(listener->onShutdownData, worker);
            }
        }
        leave();
    }
    // isRunning can return 0 from here on while the thread still uses the worker factory, so the
    // factory has to outlive ZUVEventActiveDatabase_delete, not merely the running flag.
    self->running.store(false);
    REDAWorkerFactory_destroyWorker(self->workerFactory, worker);
    return nullptr;
}

// Destroys the areas made through REDADatabase_createExclusiveAreaEx that nobody destroyed before.
// The area passed in at creation is not in this set and stays with the caller.
void destroyAreas(ZUVEventActiveDatabase *self) {
    std::lock_guard<std::mutex> lock(self->database.mutex);
    for (REDAExclusiveArea *area : self->database.areas) {
        REDAWorkerFactory_destroyExclusiveArea(self->workerFactory, area);
    }
    self->database.areas.clear();
}

void detachTimer(ZUVEventActiveDatabase *self) {
    if (self->timer == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(self->timer->timer.mutex);
    // A database created later on the same timer replaces the hook; the check leaves that newer
    // hook in place.
    if (self->timer->timer.notifyData == self) {
        self->timer->timer.notify = nullptr;
        self->timer->timer.notifyData = nullptr;
    }
}

}  // namespace

extern "C" {

ZUVEventActiveDatabase *ZUVEventActiveDatabase_new(REDAWorkerFactory *workerFactory, REDAExclusiveArea *databaseArea,
                                                   ZUVEventSmartTimer *timer,
                                                   const ZUVEventActiveDatabaseListener *listener,
                                                   const ZUVEventActiveDatabaseProperty *property,
                                                   ZUVOsapiThreadFactory *threadFactory, REDAWorker *) {
    if (workerFactory == nullptr) {
        return nullptr;
    }
    auto *self = new (std::nothrow) ZUVEventActiveDatabase();
    if (self == nullptr) {
        return nullptr;
    }
    self->database.owner = self;
    self->database.factory = workerFactory;
    self->workerFactory = workerFactory;
    self->area = databaseArea;
    self->timer = timer;
    self->listener = listener;
    if (property != nullptr) {
        self->property = *property;
    } else {
        self->property = ZUVEventActiveDatabaseProperty ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT;
    }
    // Terminates a name that fills the whole array, before it is read as a string below.
    self->property.name[ZUV_EVENT_ACTIVE_DATABASE_NAME_MAX_LENGTH] = '\0';
    try {
        self->threadName = std::string("zDb") + self->property.name;
    } catch (...) {
        delete self;
        return nullptr;
    }
    self->threadFactory = threadFactory;
    if (self->threadFactory == nullptr) {
        self->ownedThreadFactory = ZUVOsapiThreadFactory_newDefault();
        self->threadFactory = self->ownedThreadFactory;
        if (self->threadFactory == nullptr) {
            delete self;
            return nullptr;
        }
    }
    // Hooked up before the thread starts, so no timer change goes unnoticed once it has read its
    // first deadline.
    if (timer != nullptr) {
        std::lock_guard<std::mutex> lock(timer->timer.mutex);
        timer->timer.notify = notifyTimerChanged;
        timer->timer.notifyData = self;
    }
    // Set before the thread exists: set afterwards, it could overwrite the false stored by a
    // thread that had already finished.
    self->running.store(true);
    self->thread =
        ZUVOsapiThreadFactory_createThread(self->threadFactory, self->threadName.c_str(), self->property.threadPriority,
                                           static_cast<int>(self->property.threadMask), self->property.threadStackSize,
                                           &self->property.threadCpuBitmap, threadRoutine, self);
    if (self->thread == nullptr) {
        // The timer must drop its pointer to this object before the object is freed.
        detachTimer(self);
        if (self->ownedThreadFactory != nullptr) {
            ZUVOsapiThreadFactory_delete(self->ownedThreadFactory);
        }
        delete self;
        return nullptr;
    }
    return self;
}

// Only asks for the shutdown and returns without waiting; the thread does one last round. Repeated
// calls are harmless and also return 1.
int ZUVEventActiveDatabase_shutdown(ZUVEventActiveDatabase *self, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->shutdownRequested = true;
    }
    self->wakeCondition.notify_one();
    return 1;
}

int ZUVEventActiveDatabase_wakeup(ZUVEventActiveDatabase *self, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->shutdownRequested) {
            return 0;
        }
        // Several wakeups before the thread takes the flag merge into one round.
        self->wakeRequested = true;
    }
    self->wakeCondition.notify_one();
    return 1;
}

int ZUVEventActiveDatabase_delete(ZUVEventActiveDatabase *self, REDAWorker *worker) {
    if (self == nullptr) {
        return 1;
    }
    // A callback on the database's own thread cannot delete it, since the loop still uses the
    // object after the callback returns; the call gives 0 and changes nothing.
    if (self->running.load() && self->threadId.load() == ZUVOsapiThread_getCurrentThreadID()) {
        return 0;
    }
    (void)ZUVEventActiveDatabase_shutdown(self, worker);
    // The thread goes first, because its loop uses the timer, the areas and the mutex released
    // below. An owned thread factory goes only after the thread it created.
    ZUVOsapiThreadFactory_deleteThread(self->threadFactory, self->thread);
    self->thread = nullptr;
    detachTimer(self);
    destroyAreas(self);
    if (self->ownedThreadFactory != nullptr) {
        ZUVOsapiThreadFactory_delete(self->ownedThreadFactory);
    }
    delete self;
    return 1;
}

void ZUVEventActiveDatabase_getProperty(const ZUVEventActiveDatabase *self, ZUVEventActiveDatabaseProperty *property) {
    if (self != nullptr && property != nullptr) {
        *property = self->property;
    }
}

REDADatabase *ZUVEventActiveDatabase_getDatabase(ZUVEventActiveDatabase *self) {
    return self != nullptr ? &self->database : nullptr;
}

ZUVEventSmartTimer *ZUVEventActiveDatabase_getTimer(ZUVEventActiveDatabase *self) {
    return self != nullptr ? self->timer : nullptr;
}

int ZUVEventActiveDatabase_isRunning(const ZUVEventActiveDatabase *self) {
    return self != nullptr && self->running.load() ? 1 : 0;
}

// The string belongs to the database and is valid until it is deleted.
const char *ZUVEventActiveDatabase_getThreadName(const ZUVEventActiveDatabase *self) {
    return self != nullptr ? self->threadName.c_str() : nullptr;
}

// ---- Database of exclusive areas ---------------------------------------------

REDAExclusiveArea *REDADatabase_createExclusiveAreaEx(REDADatabase *self, int level, const char *name) {
    if (self == nullptr) {
        return nullptr;
    }
    REDAExclusiveArea *area = REDAWorkerFactory_createExclusiveAreaEx(self->factory, level, name);
    if (area == nullptr) {
        return nullptr;
    }
    try {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->areas.insert(area);
    } catch (...) {
        // Recording the area may fail for lack of memory; the area is then destroyed again, as
        // nothing else would know of it.
        REDAWorkerFactory_destroyExclusiveArea(self->factory, area);
        return nullptr;
    }
    return area;
}

int REDADatabase_destroyExclusiveArea(REDADatabase *self, REDAExclusiveArea *area) {
    if (self == nullptr || area == nullptr) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        // Erasing by pointer decides who destroys the area: a second call, or an area of another
        // database, finds no entry and returns 0 without touching the area.
        if (self->areas.erase(area) == 0) {
            return 0;
        }
    }
    REDAWorkerFactory_destroyExclusiveArea(self->factory, area);
    return 1;
}

int REDADatabase_getExclusiveAreaCount(REDADatabase *self) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    return static_cast<int>(self->areas.size());
}

// Only the pointer is queued, so the listener must stay alive until its onShutdown has run.
// Posting it twice calls it twice.
int REDADatabase_postShutdownNotification(REDADatabase *self, const ZUVEventActiveObjectListener *listener) {
    if (self == nullptr || listener == nullptr || self->owner == nullptr) {
        return 0;
    }
    ZUVEventActiveDatabase *db = self->owner;
    {
        std::lock_guard<std::mutex> lock(db->mutex);
        // The thread reads this flag and takes the queue under the same mutex, so a notification
        // accepted here is already queued when the final round collects it.
        if (db->shutdownRequested) {
            return 0;
        }
        try {
            db->notifications.push_back(listener);
        } catch (...) {
            return 0;
        }
    }
    db->wakeCondition.notify_one();
    return 1;
}

ZUVEventActiveDatabase *REDADatabase_getActiveDatabase(REDADatabase *self) {
    return self != nullptr ? self->owner : nullptr;
}

}  // extern "C"
