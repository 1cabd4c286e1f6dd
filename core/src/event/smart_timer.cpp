// The smart timer: a schedule of events ordered by when they fall due.
#include "event/event_private.h"

#include <new>

namespace {

ZUVNtpTime nowOf(ZUVClock *clock) {
    ZUVNtpTime now{};
    // A missing clock and a clock that fails both fall back to monotonic time, so a due time can
    // still be worked out.
    if (clock == nullptr || !ZUVClock_getTime(clock, &now)) {
        ZUVOsapi_getMonotonicTime(&now);
    }
    return now;
}

ZUVNtpTime add(const ZUVNtpTime &a, const ZUVNtpTime &b) {
    if (ZUVNtpTime_isInfinite(&a) || ZUVNtpTime_isInfinite(&b)) {
        return ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
    }
    ZUVNtpTime sum{a.sec + b.sec, a.frac + b.frac};
    // An unsigned fraction that wrapped is smaller than either operand. For 1.5 + 1.5, two halves
    // of 0x80000000 wrap to 0, so the seconds go from 2 to 3.
    if (sum.frac < a.frac) {
        ++sum.sec;
    }
    if (sum.sec >= ZUV_NTP_TIME_INFINITE_SEC) {
        return ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER;
    }
    return sum;
}

}  // namespace

namespace zuv::event {

bool earlier(const ZUVNtpTime &a, const ZUVNtpTime &b) { return ZUVNtpTime_compare(&a, &b) < 0; }

ZUVNtpTime Timer::now() const { return nowOf(clock); }

bool Timer::nextDeadline(ZUVNtpTime *deadline) {
    std::lock_guard<std::mutex> lock(mutex);
    if (schedule.empty()) {
        return false;
    }
    *deadline = schedule.begin()->first;
    return true;
}

int Timer::runDue(const ZUVNtpTime &now, REDAWorker *worker) {
    int ran = 0;
    while (true) {
        Event event;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto first = schedule.begin();
            // An event due exactly at now counts as due.
            if (first == schedule.end() || earlier(now, first->first)) {
                break;
            }
            event = first->second;
            // Taking the event out before the call lets the mutex go while it runs, so the event
            // may itself post or cancel. From here only running tells cancelEvent that it exists.
            schedule.erase(first);
            running = event.handle;
            runningThread = ZUVOsapiThread_getCurrentThreadID();
            cancelRunning = false;
        }
        ZUVNtpTime next = ZUV_NTP_TIME_ZERO_INITIALIZER;
        const int again = event.fn(event.data, &now, &next, worker);
        ++ran;
        std::lock_guard<std::mutex> lock(mutex);
        // Clearing running and rescheduling share one lock, so a waiting canceller cannot see the
        // event done and then have it come back.
        running = 0;
        runningDone.notify_all();
        if (again && !cancelRunning && !ZUVNtpTime_isInfinite(&next)) {
            try {
                // The delay counts from the now passed in, not from when the event finished: with
                // now 10 and next 2 it is due at 12. The handle stays the same, so the poster can
                // still cancel it.
                schedule.emplace(add(now, next), event);
            } catch (...) {
                // An event that cannot be rescheduled ends.
            }
        }
    }
    return ran;
}

}  // namespace zuv::event

using zuv::event::Timer;

extern "C" {

ZUVEventSmartTimer *ZUVEventSmartTimer_new(ZUVClock *clock) {
    auto *self = new (std::nothrow) ZUVEventSmartTimer();
    if (self != nullptr) {
        self->timer.clock = clock;
    }
    return self;
}

void ZUVEventSmartTimer_delete(ZUVEventSmartTimer *self) { delete self; }

ZUVEventTimerHandle ZUVEventSmartTimer_postEvent(ZUVEventSmartTimer *self, const ZUVNtpTime *delay,
                                                 ZUVEventTimer_OnEvent fn, void *data) {
    if (self == nullptr || delay == nullptr || fn == nullptr) {
        return 0;
    }
    Timer &t = self->timer;
    const ZUVNtpTime due = add(t.now(), *delay);
    ZUVEventTimerHandle handle = 0;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        handle = t.nextHandle++;
        try {
            t.schedule.emplace(due, Timer::Event{handle, fn, data});
        } catch (...) {
            return 0;
        }
        // The mutex is held and is not recursive, so the callee must not call back into this
        // timer.
        if (t.notify != nullptr) {
            t.notify(t.notifyData);
        }
    }
    return handle;
}

int ZUVEventSmartTimer_cancelEvent(ZUVEventSmartTimer *self, ZUVEventTimerHandle handle) {
    if (self == nullptr || handle == 0) {
        return 0;
    }
    Timer &t = self->timer;
    std::unique_lock<std::mutex> lock(t.mutex);
    if (t.running == handle) {
        t.cancelRunning = true;
        // The caller may free what the event uses once this returns.
        if (t.runningThread != ZUVOsapiThread_getCurrentThreadID()) {
            // Waiting releases the mutex, which runDue needs to clear running. An event cancelling
            // itself must skip this, as it would wait for its own return.
            t.runningDone.wait(lock, [&] { return t.running != handle; });
        }
        return 1;
    }
    // The schedule is ordered by time, not by handle, so the search is linear.
    for (auto it = t.schedule.begin(); it != t.schedule.end(); ++it) {
        if (it->second.handle == handle) {
            t.schedule.erase(it);
            return 1;
        }
    }
    return 0;
}

int ZUVEventSmartTimer_getPendingEventCount(ZUVEventSmartTimer *self) {
    if (self == nullptr) {
        return 0;
    }
    // An event that is running right now is out of the schedule and is not counted.
    std::lock_guard<std::mutex> lock(self->timer.mutex);
    return static_cast<int>(self->timer.schedule.size());
}

}  // extern "C"
