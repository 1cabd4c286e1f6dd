// Conditions and wait sets.
//
// Several threads may use one wait set: one waits at a time (a thread
// that takes over waits once the previous wait has ended), and each
// thread iterates the conditions on its own cursor.
//
// Locks, always taken in this order: the attachment lock (attach, detach
// and deletion), a condition's lock (its list of wait sets), a wait set's
// lock (its attachments, events and snapshots).  Trigger values are
// atomics, so a waiting thread reads them under its wait set's lock only.
#include "qolvcore/pres_condition.h"

#include "netio/direct_receive.h"
#include "netio/direct_socket.h"
#include "pres/answer_look.h"
#include "pres/condition_watch.h"
#include "pres/stream_look.h"

#include "qolvcore/reda_worker.h"
#include "qolvcore/result.h"

#include "osapi/watched_mutex.h"
#include "osapi/wake_word.h"
#include "osapi/word_sleep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

struct PRESCondition {
    PRESConditionKind kind = PRES_CONDITION_KIND_GUARD;
    std::atomic<int> trigger{0};
    std::atomic<void *> userObject{nullptr};
    REDAExclusiveArea *ea = nullptr;
    std::mutex mutex;  // guards waitSets
    std::vector<PRESWaitSet *> waitSets;
    // waitSets.size(), readable without the mutex: a trigger with no wait
    // set attached takes no lock.
    std::atomic<int> waitSetCount{0};
};

struct PRESGuardCondition : PRESCondition {};

// The trigger follows (enabled & changes); both are atomics so that
// entities record their status changes without a lock (see settle).
//
// An endpoint's condition is kept up to date only once something looks
// at it (observed): until then the endpoint's status changes skip it, and
// the first look (an attach, a read of the trigger) reads the changes
// from the source.  The source is set once, under the condition's lock.
struct PRESStatusCondition : PRESCondition {
    std::atomic<uint32_t> enabled{0xffffffffu};
    std::atomic<uint32_t> changes{0};
    std::atomic<bool> observed{false};
    zuv::pres::StatusChangesSource source = nullptr;
    const void *sourceContext = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;

void observe(const PRESCondition *base);

struct Attachment {
    PRESCondition *condition;
    bool masked;
};

struct Entry {
    PRESCondition *condition;
    void *userObject;
};

// One thread's iteration; records are kept (with their capacity) for the
// next iteration of any thread, so iterating allocates only at first.
struct Iteration {
    std::thread::id owner{};
    bool open = false;
    std::vector<Entry> entries;
    size_t position = 0;
};

}  // namespace

// A wait set's lock is held a moment at a time by the thread that waits,
// the threads that trigger its conditions and, with an asynchronous wait
// set's pool, the threads that mask and unmask the condition they
// dispatch, all at the same instants: a thread that finds it held watches
// it before it sleeps, so these meetings cost no system call.
using WaitSetMutex = zuv::osapi::WatchedMutex;

struct PRESWaitSet {
    WaitSetMutex mutex;
    zuv::osapi::WakeWord wake;  // changed whenever a sleeper should look again
    std::vector<Attachment> attached;
    int maxEventCount = 1;
    ZUVNtpTime maxEventDelay{ZUV_NTP_TIME_SEC_MAX, ZUV_NTP_TIME_FRAC_MAX};
    bool busy = false;  // from the start of a wait to its end
    std::thread::id waiter{};
    int queued = 0;  // threads waiting for their turn to wait
    uint64_t events = 0;
    bool hasFirstEvent = false;
    Clock::time_point firstEvent{};
    std::vector<Entry> active;  // snapshot of the last successful wait
    std::vector<Iteration> iterations;
    zuv::pres::AnswerLook answerLook;  // its waiting thread's, under mutex
    zuv::pres::StreamLook streamLook;  // the same
    // Told of an event that finds no thread waiting (see
    // PRESWaitSet_setIdleEventHook); set before the wait set is shared.
    PRESWaitSetIdleEventHook idleEventHook = nullptr;
    void *idleEventHookData = nullptr;
};

namespace {

std::mutex g_attachmentMutex;

bool isInfinite(const ZUVNtpTime *t) { return t == nullptr || t->sec >= 0x7fffffffLL; }

Clock::duration toDuration(const ZUVNtpTime &t) {
    if (t.sec < 0) return Clock::duration::zero();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
        t.sec * 1000000000LL + static_cast<int64_t>((static_cast<uint64_t>(t.frac) * 1000000000ull) >> 32)));
}

Attachment *findAttachment(PRESWaitSet *ws, PRESCondition *c) {
    for (auto &a : ws->attached) {
        if (a.condition == c) return &a;
    }
    return nullptr;
}

// Whom a trigger event is told to, once the wait set's lock is left.
struct EventNotice {
    bool wakeWaiter = false;
    PRESWaitSetIdleEventHook idleHook = nullptr;  // set: call it
    void *idleHookData = nullptr;
};

// Called with ws->mutex held: one trigger event from c.  A waiting thread
// counts it; with none waiting, the idle-event hook (if any) hears of it.
EventNotice countEvent(PRESWaitSet *ws, PRESCondition *c) {
    EventNotice notice;
    const Attachment *a = findAttachment(ws, c);
    if (a == nullptr || a->masked) return notice;
    if (!ws->busy) {
        notice.idleHook = ws->idleEventHook;
        notice.idleHookData = ws->idleEventHookData;
        return notice;
    }
    if (!ws->hasFirstEvent) {
        ws->hasFirstEvent = true;
        ws->firstEvent = Clock::now();
    }
    ++ws->events;
    notice.wakeWaiter = true;
    return notice;
}

// Called without ws->mutex.
void deliver(PRESWaitSet *ws, const EventNotice &notice) {
    if (notice.wakeWaiter) ws->wake.wakeAll();
    if (notice.idleHook != nullptr) notice.idleHook(notice.idleHookData);
}

// Called with ws->mutex held through lock: sleeps without it until woken
// (or the deadline), then holds it again.  Sockets the thread read while
// it looked go back to their receive threads first: nobody would read
// them while it sleeps.
void sleepUntil(PRESWaitSet *ws, std::unique_lock<WaitSetMutex> &lock, Clock::time_point deadline) {
    const uint32_t seen = ws->wake.current();
    lock.unlock();
    zuv::netio::SocketLook::giveBack();
    ws->wake.sleep(seen, deadline);
    lock.lock();
}

// Whether the calling thread may read the process's queues and sockets
// itself: not while it holds an exclusive area, which what they deliver
// may want.
bool mayReadDirectly(REDAWorker *worker) { return worker == nullptr || REDAWorker_getExclusiveAreaCount(worker) == 0; }

// Called with ws->mutex held through lock, by a thread that wrote since
// its last wait that brought something: looks at the wake word without
// the lock for as long as an answer is expected (and not past the
// deadline).  True when it looked: what came meanwhile was counted while
// the lock was free, so the caller looks at its events again before it
// sleeps (a wake word read only now would already show the change).
//
// A thread that holds no exclusive area also takes what comes through the
// process's shared-memory queues and UDP sockets meanwhile, in place of
// their receive threads (see netio/direct_receive.h and
// netio/direct_socket.h): an answer it takes itself wakes it with no
// hand-off at all.  Its look at the queues (direct) lasts from its first
// look to its sleep or the end of the wait; the sockets it keeps until it
// sleeps.
bool lookForAnswer(PRESWaitSet *ws, std::unique_lock<WaitSetMutex> &lock, Clock::time_point deadline,
                   REDAWorker *worker, std::optional<zuv::netio::DirectLook> &direct) {
    if (!ws->answerLook.worthLooking()) return false;
    const uint32_t seen = ws->wake.current();
    lock.unlock();
    const bool mayRead = mayReadDirectly(worker);
    if (!direct && mayRead && zuv::netio::DirectLook::anyOpen()) direct.emplace();
    const bool sockets = mayRead && zuv::netio::SocketLook::anyOpen();
    // A look that handed messages on ends there (its events are looked at,
    // and it looks again when none is this wait's): the time they took is
    // not taken for other threads wanting the processor.
    ws->answerLook.look([ws, seen, deadline, &direct, sockets] {
        if (sockets && zuv::netio::SocketLook::take()) return true;
        for (int i = 0; i < 16; ++i) {
            if (ws->wake.current() != seen || (direct && direct->take())) return true;
            zuv::osapi::word::relax();
        }
        return Clock::now() >= deadline;
    });
    lock.lock();
    return true;
}

// Called with ws->mutex held through lock, by a thread whose wait set
// brings a fast stream (see stream_look.h): reads the process's sockets
// itself, without the lock, until something comes for the wait set or
// the stream's gap is over (and not past the deadline).  True when it
// looked; the caller looks at its events again.
bool lookForStream(PRESWaitSet *ws, std::unique_lock<WaitSetMutex> &lock, Clock::time_point deadline,
                   REDAWorker *worker) {
    if (!zuv::netio::SocketLook::anyOpen() || !mayReadDirectly(worker)) return false;
    const int64_t untilNs = ws->streamLook.lookUntil(zuv::netio::ReceivePoll::nowNs());
    if (untilNs == 0) return false;
    const Clock::time_point until = std::min(
        deadline, Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(untilNs))));
    const uint32_t seen = ws->wake.current();
    lock.unlock();
    // Datagrams for other readers do not lengthen the look, nor keep the
    // wait past its deadline.
    bool found = false;
    for (;;) {
        if (ws->wake.current() != seen) {
            found = true;
            break;
        }
        const bool handed = zuv::netio::SocketLook::take();
        const Clock::time_point now = Clock::now();
        if (now >= deadline || (!handed && now >= until)) break;
        if (!handed) {
            for (int i = 0; i < 16; ++i) zuv::osapi::word::relax();
        }
    }
    lock.lock();
    if (!found) ws->streamLook.noteMissed();
    return true;
}

// A wait ends with conditions to report.  The sockets the thread read
// stay its own for its next wait only where that wait will look at them
// at once (a fast stream or an exchange): otherwise the thread may be
// long away, and others wait for what comes through them meanwhile.
int endWaitWithActive(PRESWaitSet *ws) {
    ws->answerLook.noteArrival();
    ws->streamLook.noteArrival(zuv::netio::ReceivePoll::nowNs());
    if (!ws->streamLook.looksNext() && ws->answerLook.budgetNs() == 0) zuv::netio::SocketLook::giveBack();
    return ZUV_RESULT_OK;
}

// A trigger that changes value: waiting wait sets are told when it rises.
void changeTrigger(PRESCondition *c, int newValue) {
    const int old = c->trigger.exchange(newValue);
    if (newValue == 0 || old != 0) return;
    // An attach that raced with this sees the trigger set (it stores the
    // count before reading the trigger).
    if (c->waitSetCount.load() == 0) return;
    // The waiting thread is woken once the wait set's mutex is free, so
    // that it does not wake only to wait for it.  The wait set stays while
    // the condition's mutex is held (detaching takes it).
    std::lock_guard<std::mutex> lock(c->mutex);
    for (PRESWaitSet *ws : c->waitSets) {
        EventNotice notice;
        {
            std::lock_guard<WaitSetMutex> wsLock(ws->mutex);
            notice = countEvent(ws, c);
        }
        deliver(ws, notice);
    }
}

// Most updates leave the trigger as it was: that check stays inline.
inline void setTrigger(PRESCondition *c, int value) {
    const int newValue = value != 0 ? 1 : 0;
    if (c->trigger.load(std::memory_order_relaxed) != newValue) changeTrigger(c, newValue);
}

void eraseEntries(std::vector<Entry> &entries, PRESCondition *c, size_t *position) {
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].condition == c) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            if (position != nullptr && i < *position) --*position;
        } else {
            ++i;
        }
    }
}

// Removes c from every wait set and every wait set from c.
void detachEverywhere(PRESCondition *c) {
    std::lock_guard<std::mutex> graph(g_attachmentMutex);
    std::lock_guard<std::mutex> lock(c->mutex);
    for (PRESWaitSet *ws : c->waitSets) {
        std::lock_guard<WaitSetMutex> wsLock(ws->mutex);
        ws->attached.erase(std::remove_if(ws->attached.begin(), ws->attached.end(),
                                          [c](const Attachment &a) { return a.condition == c; }),
                           ws->attached.end());
        eraseEntries(ws->active, c, nullptr);
        for (Iteration &it : ws->iterations) eraseEntries(it.entries, c, &it.position);
    }
    c->waitSets.clear();
    c->waitSetCount.store(0);
}

// The calling thread's open iteration, or null.
Iteration *findIteration(PRESWaitSet *ws) {
    const std::thread::id self = std::this_thread::get_id();
    for (Iteration &it : ws->iterations) {
        if (it.open && it.owner == self) return &it;
    }
    return nullptr;
}

// Opens an iteration for the calling thread (reusing its own or a closed
// record); null when memory runs out.
Iteration *openIteration(PRESWaitSet *ws) {
    Iteration *it = findIteration(ws);
    for (size_t i = 0; it == nullptr && i < ws->iterations.size(); ++i) {
        if (!ws->iterations[i].open) it = &ws->iterations[i];
    }
    if (it == nullptr) {
        try {
            it = &ws->iterations.emplace_back();
        } catch (...) {
            return nullptr;
        }
    }
    it->owner = std::this_thread::get_id();
    it->open = true;
    it->entries.clear();
    it->position = 0;
    return it;
}

void collectActive(PRESWaitSet *ws) {
    ws->active.clear();
    for (const auto &a : ws->attached) {
        if (!a.masked && a.condition->trigger.load(std::memory_order_acquire) != 0) {
            ws->active.push_back({a.condition, a.condition->userObject.load(std::memory_order_acquire)});
        }
    }
}

}  // namespace

extern "C" {

// ---- Conditions ----------------------------------------------------------------

PRESCondition *PRESCondition_new(PRESConditionKind kind, void *userObject, REDAExclusiveArea *ea) {
    PRESCondition *c = kind == PRES_CONDITION_KIND_STATUS
                           ? static_cast<PRESCondition *>(new (std::nothrow) PRESStatusCondition())
                           : new (std::nothrow) PRESCondition();
    if (c == nullptr) return nullptr;
    c->kind = kind;
    c->userObject.store(userObject, std::memory_order_release);
    c->ea = ea;
    return c;
}

int PRESCondition_delete(PRESCondition *c) {
    if (c == nullptr) return 0;
    detachEverywhere(c);
    if (c->kind == PRES_CONDITION_KIND_STATUS) {
        delete static_cast<PRESStatusCondition *>(c);
    } else {
        delete c;
    }
    return 1;
}

int PRESCondition_get_trigger_value(const PRESCondition *c) {
    if (c == nullptr) return 0;
    observe(c);
    return c->trigger.load(std::memory_order_acquire);
}

int PRESCondition_set_trigger_value(PRESCondition *c, int value) {
    if (c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    setTrigger(c, value);
    return ZUV_RESULT_OK;
}

int PRESCondition_is_index_condition(const PRESCondition *c) {
    return c != nullptr && c->kind == PRES_CONDITION_KIND_INDEX;
}

PRESConditionKind PRESCondition_getKind(const PRESCondition *c) { return c->kind; }

void *PRESCondition_getUserObject(const PRESCondition *c) {
    return c != nullptr ? c->userObject.load(std::memory_order_acquire) : nullptr;
}

void PRESCondition_setUserObject(PRESCondition *c, void *userObject) {
    if (c != nullptr) c->userObject.store(userObject, std::memory_order_release);
}

REDAExclusiveArea *PRESCondition_getExclusiveArea(const PRESCondition *c) { return c != nullptr ? c->ea : nullptr; }

int PRESCondition_getWaitSetCount(const PRESCondition *c) {
    if (c == nullptr) return 0;
    std::lock_guard<std::mutex> lock(const_cast<PRESCondition *>(c)->mutex);
    return static_cast<int>(c->waitSets.size());
}

PRESGuardCondition *PRESGuardCondition_new(void *userObject, REDAExclusiveArea *ea, REDAWorker *) {
    auto *c = new (std::nothrow) PRESGuardCondition();
    if (c == nullptr) return nullptr;
    c->kind = PRES_CONDITION_KIND_GUARD;
    c->userObject.store(userObject, std::memory_order_release);
    c->ea = ea;
    return c;
}

int PRESGuardCondition_delete(PRESGuardCondition *c, REDAWorker *) {
    if (c == nullptr) return 0;
    detachEverywhere(c);
    delete c;
    return 1;
}

int PRESGuardCondition_set_trigger_value(PRESGuardCondition *c, int value, REDAWorker *) {
    return PRESCondition_set_trigger_value(c, value);
}

// ---- Status conditions ---------------------------------------------------------

PRESStatusCondition *PRESStatusCondition_new(void *userObject, REDAExclusiveArea *ea) {
    return static_cast<PRESStatusCondition *>(PRESCondition_new(PRES_CONDITION_KIND_STATUS, userObject, ea));
}

int PRESStatusCondition_delete(PRESStatusCondition *c) { return PRESCondition_delete(c); }

int PRESLocalEntity_initialize(PRESLocalEntity *entity, REDAExclusiveArea *ea) {
    if (entity == nullptr) return 0;
    entity->statusCondition = PRESStatusCondition_new(nullptr, ea);
    return entity->statusCondition != nullptr;
}

void PRESLocalEntity_finalize(PRESLocalEntity *entity) {
    if (entity == nullptr) return;
    (void)PRESStatusCondition_delete(entity->statusCondition);
    entity->statusCondition = nullptr;
}

void PRESStatusCondition_setUserObject(PRESStatusCondition *c, void *userObject) {
    PRESCondition_setUserObject(c, userObject);
}

uint32_t PRESStatusCondition_get_enabled_statuses(const PRESStatusCondition *c) {
    return c != nullptr ? c->enabled.load() : 0;
}

namespace {

// Sets the trigger from the current mask and changes; again when either
// moved meanwhile, so that concurrent updates end with the trigger of
// the last values.
__attribute__((noinline)) void settleLoop(PRESStatusCondition *c) {
    for (;;) {
        const uint32_t enabled = c->enabled.load();
        const uint32_t changes = c->changes.load();
        setTrigger(c, (enabled & changes) != 0);
        if (c->enabled.load() == enabled && c->changes.load() == changes) return;
    }
}

// The loop's first round inline when it ends there: the trigger already
// right and neither value moved (most status updates of a busy endpoint).
inline void settle(PRESStatusCondition *c) {
    const uint32_t enabled = c->enabled.load();
    const uint32_t changes = c->changes.load();
    const int wanted = (enabled & changes) != 0 ? 1 : 0;
    if (c->trigger.load(std::memory_order_relaxed) == wanted && c->enabled.load() == enabled &&
        c->changes.load() == changes) {
        return;
    }
    settleLoop(c);
}

// C++ linkage, as declared at the top (these lines sit in the C block).
extern "C++" {
// The source's changes, read under the condition's lock (the source is
// set under it); false when there is none.
bool sourceChanges(PRESStatusCondition *c, uint32_t *changes) {
    std::lock_guard<std::mutex> lock(c->mutex);
    if (c->source == nullptr) return false;
    *changes = c->source(c->sourceContext);
    return true;
}

// The first look at an endpoint's condition: from now on the endpoint
// tells it each change.  Marked before the changes are read, so that a
// change made meanwhile is either seen here or told by the endpoint (both
// sides use sequentially consistent order).  Not under the condition's
// lock: settling may take it.
void observe(const PRESCondition *base) {
    if (base->kind != PRES_CONDITION_KIND_STATUS) return;
    auto *c = static_cast<PRESStatusCondition *>(const_cast<PRESCondition *>(base));
    if (c->observed.load()) return;
    c->observed.store(true);
    uint32_t told = 0;
    if (!sourceChanges(c, &told)) return;
    for (;;) {
        c->changes.store(told);
        settle(c);
        uint32_t current = 0;
        if (!sourceChanges(c, &current) || current == told) return;
        told = current;
    }
}
}  // extern "C++"

}  // namespace

int PRESStatusCondition_set_enabled_statuses(PRESStatusCondition *c, uint32_t enabledStatuses, uint32_t currentChanges,
                                             REDAWorker *) {
    if (c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    c->enabled.store(enabledStatuses);
    c->changes.store(currentChanges);
    settle(c);
    return ZUV_RESULT_OK;
}

int PRESStatusCondition_setStatusChanges(PRESStatusCondition *c, uint32_t statusChanges, REDAWorker *) {
    if (c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    c->changes.store(statusChanges);
    settle(c);
    return ZUV_RESULT_OK;
}

uint32_t PRESStatusCondition_getStatusChanges(const PRESStatusCondition *c) {
    if (c == nullptr) return 0;
    observe(c);
    return c->changes.load();
}

PRESCondition *PRESStatusCondition_asCondition(PRESStatusCondition *c) { return c; }

// ---- Wait sets --------------------------------------------------------------------

PRESWaitSet *PRESWaitSet_new_ex(int maxEventCount, const ZUVNtpTime *maxEventDelay, REDAExclusiveArea *, REDAWorker *) {
    if (maxEventCount < 1) return nullptr;
    auto *ws = new (std::nothrow) PRESWaitSet();
    if (ws == nullptr) return nullptr;
    ws->maxEventCount = maxEventCount;
    if (maxEventDelay != nullptr) ws->maxEventDelay = *maxEventDelay;
    return ws;
}

int PRESWaitSet_delete(PRESWaitSet *ws, REDAWorker *) {
    if (ws == nullptr) return 0;
    std::lock_guard<std::mutex> graph(g_attachmentMutex);
    std::vector<Attachment> attached;
    {
        std::lock_guard<WaitSetMutex> lock(ws->mutex);
        if (ws->busy || ws->queued > 0) return 0;
        attached.swap(ws->attached);
    }
    for (const Attachment &a : attached) {
        std::lock_guard<std::mutex> lock(a.condition->mutex);
        auto &list = a.condition->waitSets;
        list.erase(std::remove(list.begin(), list.end(), ws), list.end());
        a.condition->waitSetCount.store(static_cast<int>(list.size()));
    }
    delete ws;
    return 1;
}

int PRESWaitSet_attach_condition(PRESWaitSet *ws, PRESCondition *c, REDAWorker *) {
    if (ws == nullptr || c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    observe(c);
    std::lock_guard<std::mutex> graph(g_attachmentMutex);
    std::lock_guard<std::mutex> lock(c->mutex);
    EventNotice notice;
    try {
        std::lock_guard<WaitSetMutex> wsLock(ws->mutex);
        if (findAttachment(ws, c) != nullptr) return ZUV_RESULT_OK;
        c->waitSets.reserve(c->waitSets.size() + 1);
        ws->attached.push_back({c, false});
        c->waitSets.push_back(ws);
        c->waitSetCount.store(static_cast<int>(c->waitSets.size()));
        if (c->trigger.load() != 0) notice = countEvent(ws, c);
    } catch (...) {
        return ZUV_RESULT_OUT_OF_RESOURCES;
    }
    deliver(ws, notice);
    return ZUV_RESULT_OK;
}

int PRESWaitSet_detach_condition(PRESWaitSet *ws, PRESCondition *c, REDAWorker *) {
    if (ws == nullptr || c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard<std::mutex> graph(g_attachmentMutex);
    std::lock_guard<std::mutex> lock(c->mutex);
    std::lock_guard<WaitSetMutex> wsLock(ws->mutex);
    auto it =
        std::find_if(ws->attached.begin(), ws->attached.end(), [c](const Attachment &a) { return a.condition == c; });
    if (it == ws->attached.end()) return ZUV_RESULT_BAD_PARAMETER;
    ws->attached.erase(it);
    auto &list = c->waitSets;
    list.erase(std::remove(list.begin(), list.end(), ws), list.end());
    c->waitSetCount.store(static_cast<int>(list.size()));
    return ZUV_RESULT_OK;
}

int PRESWaitSet_mask_condition(PRESWaitSet *ws, PRESCondition *c, int masked, REDAWorker *) {
    if (ws == nullptr || c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    EventNotice notice;
    {
        std::lock_guard<WaitSetMutex> lock(ws->mutex);
        Attachment *a = findAttachment(ws, c);
        if (a == nullptr) return ZUV_RESULT_BAD_PARAMETER;
        a->masked = masked != 0;
        if (!a->masked && c->trigger.load(std::memory_order_acquire) != 0) notice = countEvent(ws, c);
    }
    deliver(ws, notice);
    return ZUV_RESULT_OK;
}

int PRESWaitSet_wait(PRESWaitSet *ws, const ZUVNtpTime *timeout, REDAWorker *worker) {
    if (ws == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    const auto start = Clock::now();
    const bool forever = isInfinite(timeout);
    const auto deadline = forever ? Clock::time_point::max() : start + toDuration(*timeout);

    // Ended after the wait set's lock is let go (declared before it).
    std::optional<zuv::netio::DirectLook> direct;
    std::unique_lock<WaitSetMutex> lock(ws->mutex);
    if (ws->busy && ws->waiter == std::this_thread::get_id()) return ZUV_RESULT_PRECONDITION_NOT_MET;
    if (ws->busy) {
        // Another thread waits: this one takes its turn when that wait ends.
        ++ws->queued;
        while (ws->busy && Clock::now() < deadline) sleepUntil(ws, lock, deadline);
        --ws->queued;
        if (ws->busy) return ZUV_RESULT_TIMEOUT;
    }
    ws->busy = true;
    ws->waiter = std::this_thread::get_id();
    ws->events = 0;
    ws->hasFirstEvent = false;

    collectActive(ws);
    if (!ws->active.empty()) return endWaitWithActive(ws);  // already triggered

    for (;;) {
        const bool delayInfinite = isInfinite(&ws->maxEventDelay);
        const auto batchDeadline = (ws->hasFirstEvent && !delayInfinite)
                                       ? ws->firstEvent + toDuration(ws->maxEventDelay)
                                       : Clock::time_point::max();
        const auto now = Clock::now();
        const bool batchDone =
            ws->events >= static_cast<uint64_t>(ws->maxEventCount) || (ws->hasFirstEvent && now >= batchDeadline);
        if (batchDone || now >= deadline) {
            collectActive(ws);
            if (!ws->active.empty()) return endWaitWithActive(ws);
            if (now >= deadline) {
                ws->busy = false;
                ws->wake.wakeAll();
                zuv::netio::SocketLook::giveBack();
                return ZUV_RESULT_TIMEOUT;
            }
            // The conditions that fired are no longer triggered: start over.
            ws->events = 0;
            ws->hasFirstEvent = false;
            continue;
        }
        if (lookForAnswer(ws, lock, std::min(deadline, batchDeadline), worker, direct)) continue;
        if (lookForStream(ws, lock, std::min(deadline, batchDeadline), worker)) continue;
        // Nobody takes from the queues while this thread sleeps: their
        // receive threads do again.
        direct.reset();
        sleepUntil(ws, lock, std::min(deadline, batchDeadline));
    }
}

int PRESWaitSet_end_wait(PRESWaitSet *ws, REDAWorker *) {
    if (ws == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    if (!ws->busy) return ZUV_RESULT_PRECONDITION_NOT_MET;
    ws->busy = false;
    ws->active.clear();
    if (ws->queued > 0) ws->wake.wakeAll();
    return ZUV_RESULT_OK;
}

int PRESWaitSet_takeActiveAndEndWait(PRESWaitSet *ws, void **userObjects, int capacity, int *count, REDAWorker *) {
    if (ws == nullptr || userObjects == nullptr || capacity < 0 || count == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    if (!ws->busy) return ZUV_RESULT_PRECONDITION_NOT_MET;
    *count = static_cast<int>(ws->active.size());
    if (ws->active.size() > static_cast<size_t>(capacity)) return ZUV_RESULT_OUT_OF_RESOURCES;
    for (size_t i = 0; i < ws->active.size(); ++i) userObjects[i] = ws->active[i].userObject;
    ws->busy = false;
    ws->active.clear();
    if (ws->queued > 0) ws->wake.wakeAll();
    return ZUV_RESULT_OK;
}

int PRESWaitSet_setWakeupOptions(PRESWaitSet *ws, int maxEventCount, const ZUVNtpTime *maxEventDelay, REDAWorker *) {
    if (ws == nullptr || maxEventCount < 1 || maxEventDelay == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    ws->maxEventCount = maxEventCount;
    ws->maxEventDelay = *maxEventDelay;
    ws->wake.wakeAll();
    return ZUV_RESULT_OK;
}

int PRESWaitSet_getWakeupOptions(PRESWaitSet *ws, int *maxEventCount, ZUVNtpTime *maxEventDelay, REDAWorker *) {
    if (ws == nullptr || maxEventCount == nullptr || maxEventDelay == nullptr) {
        return ZUV_RESULT_BAD_PARAMETER;
    }
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    *maxEventCount = ws->maxEventCount;
    *maxEventDelay = ws->maxEventDelay;
    return ZUV_RESULT_OK;
}

int PRESWaitSet_start_conditions_iterator(PRESWaitSet *ws, int activeOnly, REDAWorker *) {
    if (ws == nullptr) return 0;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    Iteration *it = openIteration(ws);
    if (it == nullptr) return 0;
    try {
        if (activeOnly) {
            it->entries = ws->active;
        } else {
            for (const auto &a : ws->attached) {
                it->entries.push_back({a.condition, a.condition->userObject.load(std::memory_order_acquire)});
            }
        }
    } catch (...) {
        it->entries.clear();
    }
    return static_cast<int>(it->entries.size());
}

void *PRESWaitSet_get_next_condition(PRESWaitSet *ws, int) {
    if (ws == nullptr) return nullptr;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    Iteration *it = findIteration(ws);
    if (it == nullptr || it->position >= it->entries.size()) return nullptr;
    return it->entries[it->position++].userObject;
}

void PRESWaitSet_end_conditions_iterator(PRESWaitSet *ws, REDAWorker *) {
    if (ws == nullptr) return;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    Iteration *it = findIteration(ws);
    if (it == nullptr) return;
    it->open = false;
    it->entries.clear();
    it->position = 0;
}

void PRESWaitSet_setIdleEventHook(PRESWaitSet *ws, PRESWaitSetIdleEventHook hook, void *hookData) {
    if (ws == nullptr) return;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    ws->idleEventHook = hook;
    ws->idleEventHookData = hookData;
}

namespace {

// Under the wait set's lock.
bool anyActive(const PRESWaitSet *ws) {
    for (const auto &a : ws->attached) {
        if (!a.masked && a.condition->trigger.load(std::memory_order_acquire) != 0) return true;
    }
    return false;
}

}  // namespace

int PRESWaitSet_hasActiveCondition(PRESWaitSet *ws) {
    if (ws == nullptr) return 0;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    return anyActive(ws) ? 1 : 0;
}

int PRESWaitSet_maskAndEndWait(PRESWaitSet *ws, PRESCondition *c, int *othersActive, REDAWorker *) {
    if (ws == nullptr || c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    Attachment *a = findAttachment(ws, c);
    if (a == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    a->masked = true;
    int result = ZUV_RESULT_OK;
    if (ws->busy) {
        ws->busy = false;
        ws->active.clear();
        if (ws->queued > 0) ws->wake.wakeAll();
    } else {
        result = ZUV_RESULT_PRECONDITION_NOT_MET;
    }
    if (othersActive != nullptr) *othersActive = anyActive(ws) ? 1 : 0;
    return result;
}

int PRESWaitSet_getConditionCount(PRESWaitSet *ws) {
    if (ws == nullptr) return 0;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    return static_cast<int>(ws->attached.size());
}

int PRESWaitSet_isWaiting(PRESWaitSet *ws) {
    if (ws == nullptr) return 0;
    std::lock_guard<WaitSetMutex> lock(ws->mutex);
    return ws->busy ? 1 : 0;
}

}  // extern "C"

namespace zuv::pres {

const std::atomic<bool> *watchStatusCondition(PRESStatusCondition *c, StatusChangesSource source, const void *context) {
    if (c == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(c->mutex);
    c->source = source;
    c->sourceContext = context;
    return &c->observed;
}

}  // namespace zuv::pres
