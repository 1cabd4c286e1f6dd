// The participant's listener thread and the choice of listener table.
#include "pres/listener_engine.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "pres/participant_private.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_listener.h"
#include "qolvcore/pres_monitoring.h"
#include "qolvcore/reda_worker.h"
#include "reda/worker_objects.h"

namespace zuv::pres {

namespace {
// Gives a participant one thread that turns status changes into listener calls. A change enters
// through endpointRaised, is merged into the endpoint's pending bits and queues the endpoint once;
// the thread takes it off, hands copies to monitoring, then finds the table for each status and
// calls its slot without the engine's lock. The same thread runs deadline timers and
// inconsistent-topic calls. It is started on first need. An endpoint or topic has to be forgotten
// before it is freed, which waits for a call in progress unless made from the listener thread
// itself.
constexpr const char *kThreadName = "zListener";
}  // namespace

// Reached through the participant's listenerEngine pointer from start until stop, which deletes
// it. mutex_ guards the queues, the watch list and current_, and also the queueing fields held in
// each PsEndpoint (pendingEvents, pendingMonitored, eventsQueued, eventsClosed, deadlineWatched).
// It is released around callbacks, so these may call queue and forget themselves.
class ListenerEngine {
public:
    static ListenerEngine *start(PRESParticipant *participant);
    // Ends by deleting the engine, so the pointer is dead once this returns.
    void stop();

    void queue(PsEndpoint *e, uint32_t bits);
    // When this returns on another thread, the engine no longer refers to the endpoint and its
    // owner may go on to free it.
    void forget(PsEndpoint *e);
    bool queue(PRESTopic *t);
    void forget(PRESTopic *t);
    bool onThisThread() const { return threadId_.load() == ZUVOsapiThread_getCurrentThreadID(); }
    // Whether the endpoint being dispatched was forgotten by its callback.
    bool currentGone() const { return currentGone_; }

private:
    static void *routine(void *param);
    void run();
    // The participant's thread listener, told on this thread (0 started,
    // 1 stopped).
    void tellThreadListener(int which) const;
    // Releases and retakes the caller's lock around each endpoint's timers, so nothing read from
    // the queues before the call holds after it.
    void checkDeadlines(std::unique_lock<std::mutex> &lock);
    // Under mutex_: the earliest deadline check due.
    int64_t earliestDeadline() const;

    PRESParticipant *participant_ = nullptr;
    ZUVOsapiThreadFactory *factory_ = nullptr;
    // Set only when the participant has no factory of its own; it has to outlive the thread made
    // from it.
    ZUVOsapiThreadFactory *ownedFactory_ = nullptr;
    ZUVOsapiThread *thread_ = nullptr;
    REDAWorkerFactory *workerFactory_ = nullptr;
    // Made with its per-worker objects by the starting thread: the
    // listener thread may first run long after, and its callbacks then
    // allocate nothing of their own.
    REDAWorker *worker_ = nullptr;
    // Stays 0 until run stores the id; nothing is being dispatched before that, so a forget that
    // early has no call to wait for.
    std::atomic<uint64_t> threadId_{0};

    std::mutex mutex_;
    // Wakes the listener thread: new work, a newly watched deadline, or stop.
    std::condition_variable wake_;
    // Notified each time current_ or currentTopic_ goes back to null; the forget calls wait on it.
    std::condition_variable idle_;
    // An endpoint is here at most once, as its eventsQueued tells; later changes only add bits to
    // its pendingEvents.
    std::deque<PsEndpoint *> queue_;
    std::deque<PRESTopic *> topics_;  // inconsistent-topic calls due
    // Endpoints with deadlines to check. An entry stays after its timer has run, so later periods
    // are seen too; only forget and stop remove it.
    std::vector<PsEndpoint *> deadlineWatch_;
    // The endpoint whose callbacks or timers run while mutex_ is released, null otherwise.
    PsEndpoint *current_ = nullptr;
    PRESTopic *currentTopic_ = nullptr;
    bool currentGone_ = false;  // listener thread only (set under mutex_ by it)
    bool stopping_ = false;
};

namespace {

// The acquire pairs with the release store in ensureListenerEngine: whoever sees the pointer also
// sees the fields that start filled in.
ListenerEngine *engineOf(PRESParticipant *participant) {
    return participant != nullptr ? participant->listenerEngine.load(std::memory_order_acquire) : nullptr;
}

// The notifier attachEndpointNotifier installs; context is the endpoint. Without the monitor bit
// it never starts the thread: refreshEndpointInterest has done that before it sets a nonzero
// interest.
void endpointRaised(void *context, uint32_t bits) {
    auto *e = static_cast<PsEndpoint *>(context);
    // Monitoring takes every change, with or without a listener: its
    // reports need the thread even when no listener made it.
    if ((bits & LocalEndpoint::kMonitorEvent) != 0) {
        // Checked before the engine is ensured, so a late report from a destroyed endpoint does
        // not start a thread.
        if (__atomic_load_n(&e->head.state, __ATOMIC_ACQUIRE) == PRES_ENTITY_STATE_DESTROYED) return;
        if (!ensureListenerEngine(e->participant)) return;
    }
    ListenerEngine *engine = engineOf(e->participant);
    if (engine != nullptr) engine->queue(e, bits);
}

// ---- Table choice --------------------------------------------------------------

struct Tables {
    // The three listener levels as they stood at one moment. A null table, or a mask without the
    // status bit, passes that status on to the next level.
    const void *own = nullptr;
    uint32_t ownMask = 0;
    const void *group = nullptr;
    uint32_t groupMask = 0;
    const void *service = nullptr;
    uint32_t serviceMask = 0;
};

Tables tablesOf(PsEndpoint *e) {
    Tables t;
    {
        // The group's mutex covers the endpoint's own listener as well as the group's. It is let
        // go before any callback runs, so a callback can change listeners; callers must not hold
        // it already.
        std::lock_guard<std::mutex> lock(e->group->mutex);
        t.own = e->listener;
        t.ownMask = e->listenerMask;
        t.group = e->group->listener;
        t.groupMask = e->group->mask;
    }
    t.service = serviceListenerOf(e->participant, &t.serviceMask);
    return t;
}

// The nearest level whose mask has the bit wins, and only one table is called. With an own mask of
// PUBLICATION_MATCHED alone, LIVELINESS_LOST goes to the group if its mask has it, else to the
// service, else to nobody.
const PRESPsWriterListener *writerTable(const Tables &t, uint32_t bit) {
    if (t.own != nullptr && (t.ownMask & bit) != 0) return static_cast<const PRESPsWriterListener *>(t.own);
    if (t.group != nullptr && (t.groupMask & bit) != 0) {
        return &static_cast<const PRESPsWriterGroupListener *>(t.group)->writerListener;
    }
    if (t.service != nullptr && (t.serviceMask & bit) != 0) {
        return &static_cast<const PRESPsServiceListener *>(t.service)->writerListener;
    }
    return nullptr;
}

// The same order as writerTable; at the service level the reader table lies inside the subscriber
// listener.
const PRESPsReaderListener *readerTable(const Tables &t, uint32_t bit) {
    if (t.own != nullptr && (t.ownMask & bit) != 0) return static_cast<const PRESPsReaderListener *>(t.own);
    if (t.group != nullptr && (t.groupMask & bit) != 0) {
        return &static_cast<const PRESPsReaderGroupListener *>(t.group)->readerListener;
    }
    if (t.service != nullptr && (t.serviceMask & bit) != 0) {
        return &static_cast<const PRESPsServiceListener *>(t.service)->subscriberListener.readerListener;
    }
    return nullptr;
}

// The table taking data on readers: the group's, else the service's.
const PRESPsReaderGroupListener *dataOnReadersTable(const Tables &t) {
    if (t.group != nullptr && (t.groupMask & PRES_STATUS_DATA_ON_READERS) != 0) {
        return static_cast<const PRESPsReaderGroupListener *>(t.group);
    }
    if (t.service != nullptr && (t.serviceMask & PRES_STATUS_DATA_ON_READERS) != 0) {
        return &static_cast<const PRESPsServiceListener *>(t.service)->subscriberListener;
    }
    return nullptr;
}

// The union of all levels that have a table, since a status wanted by any of them must be raised.
// A reader whose only listener is a group's with DATA_ON_READERS yields DATA_ON_READERS and
// DATA_AVAILABLE.
uint32_t interestOf(const Tables &t, bool writer) {
    uint32_t m = 0;
    if (t.own != nullptr) m |= t.ownMask;
    if (t.group != nullptr) m |= t.groupMask;
    if (t.service != nullptr) m |= t.serviceMask;
    // New data reaches data-on-readers through the readers.
    if (!writer && (m & PRES_STATUS_DATA_ON_READERS) != 0) m |= PRES_STATUS_DATA_AVAILABLE;
    return m;
}

// The table's own address is the listener argument of every call.
void *argOf(const void *table) { return const_cast<void *>(table); }

// ---- Dispatch --------------------------------------------------------------------

constexpr uint32_t kWriterOrder[] = {
    PRES_STATUS_OFFERED_DEADLINE_MISSED,  PRES_STATUS_OFFERED_INCOMPATIBLE_QOS,
    PRES_STATUS_LIVELINESS_LOST,          PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED,
    PRES_STATUS_PUBLICATION_MATCHED,      PRES_STATUS_RELIABLE_WRITER_CACHE_CHANGED,
    PRES_STATUS_SERVICE_REQUEST_ACCEPTED,
};

// The order of the calls when several statuses are pending at once: data available comes last, so
// a reader's listener hears of matches and losses before it is told to read.
constexpr uint32_t kReaderOrder[] = {
    PRES_STATUS_REQUESTED_DEADLINE_MISSED,
    PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS,
    PRES_STATUS_SAMPLE_REJECTED,
    PRES_STATUS_LIVELINESS_CHANGED,
    PRES_STATUS_SAMPLE_LOST,
    PRES_STATUS_SUBSCRIPTION_MATCHED,
    PRES_STATUS_DATA_AVAILABLE,
};

// Calls the writer table's slot for one status, reading (and resetting)
// the status as the call takes it.
void callWriterSlot(PRESPsWriter *w, const PRESPsWriterListener *table, uint32_t bit, REDAWorker *worker) {
    LocalWriter *local = w->local.get();
    void *arg = argOf(table);
    switch (bit) {
        case PRES_STATUS_OFFERED_DEADLINE_MISSED: {
            PRESOfferedDeadlineMissedStatus s;
            // Read with reset even when the slot is null: a mask that takes the status uses up the
            // change either way. The other cases here do the same.
            local->getDeadlineMissed(&s, true);
            if (table->onOfferedDeadlineMissed != nullptr) table->onOfferedDeadlineMissed(arg, w, &s, worker);
            break;
        }
        case PRES_STATUS_OFFERED_INCOMPATIBLE_QOS: {
            PRESOfferedIncompatibleQosStatus s;
            local->getIncompatibleQosStatus(&s, true);
            if (table->onOfferedIncompatibleQos != nullptr) table->onOfferedIncompatibleQos(arg, w, &s, worker);
            break;
        }
        case PRES_STATUS_LIVELINESS_LOST: {
            PRESLivelinessLostStatus s;
            local->getLivelinessLost(&s, true);
            if (table->onLivelinessLost != nullptr) table->onLivelinessLost(arg, w, &s, worker);
            break;
        }
        case PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED: {
            PRESLivelinessChangedStatus s;
            local->getLiveliness(&s, true);
            if (table->onLivelinessChanged != nullptr) table->onLivelinessChanged(arg, w, &s, worker);
            break;
        }
        case PRES_STATUS_PUBLICATION_MATCHED: {
            PRESPublicationMatchStatus s;
            local->getPublicationMatchStatus(&s, true);
            if (table->onPublicationMatched != nullptr) table->onPublicationMatched(arg, w, &s, worker);
            break;
        }
        case PRES_STATUS_RELIABLE_WRITER_CACHE_CHANGED: {
            PRESPublicationReliableQueueStatus s;
            local->getReliableQueueStatus(&s, true);
            if (table->onPublicationReliableQueue != nullptr) table->onPublicationReliableQueue(arg, w, &s, worker);
            break;
        }
        case PRES_STATUS_SERVICE_REQUEST_ACCEPTED: {
            PRESServiceRequestAcceptedStatus s;
            local->getServiceRequest(&s, true);
            if (table->onServiceRequestAccepted != nullptr) table->onServiceRequestAccepted(arg, w, &s, worker);
            break;
        }
        default: break;
    }
}

// The writer events that carry values, in the order they came.
constexpr uint32_t kWriterEventKinds =
    PRES_STATUS_SAMPLE_REMOVED | PRES_STATUS_INSTANCE_REPLACED | PRES_STATUS_APPLICATION_ACKNOWLEDGMENT;

// Unlike a status, an event carries its own values, so it is passed on as it was recorded and
// there is nothing to reset on the writer.
void callWriterEvent(PRESPsWriter *w, const PRESPsWriterListener *table, const WriterEvent &event, REDAWorker *worker) {
    void *arg = argOf(table);
    // Wraps the event's octets without copying them: the callback may read them only during the
    // call, and must not write to them although the pointer is not const. An empty vector gives
    // length 0 and a null pointer.
    auto octets = [](const std::vector<uint8_t> &v) {
        return PRESSequenceOctet{uint32_t(v.size()), uint32_t(v.size()),
                                 v.empty() ? nullptr : const_cast<uint8_t *>(v.data())};
    };
    switch (event.kind) {
        case PRES_STATUS_SAMPLE_REMOVED:
            if (table->onSampleRemoved != nullptr) {
                const PRESSequenceOctet cookie = octets(event.cookie);
                table->onSampleRemoved(arg, w, &cookie, worker);
            }
            break;
        case PRES_STATUS_INSTANCE_REPLACED:
            if (table->onInstanceReplaced != nullptr) table->onInstanceReplaced(arg, w, &event.instance, worker);
            break;
        case PRES_STATUS_APPLICATION_ACKNOWLEDGMENT:
            if (table->onApplicationAcknowledgment != nullptr) {
                const PRESAcknowledgmentInfo info{event.subscription, event.identity, octets(event.cookie),
                                                  event.validResponse ? 1 : 0, octets(event.response)};
                table->onApplicationAcknowledgment(arg, w, &info, worker);
            }
            break;
        default: break;
    }
}

// The reader's side of callWriterSlot: each status is reset as it is read, whether or not the
// table has a function for it.
void callReaderSlot(PRESPsReader *r, const PRESPsReaderListener *table, uint32_t bit, REDAWorker *worker) {
    LocalReader *local = r->local.get();
    void *arg = argOf(table);
    switch (bit) {
        case PRES_STATUS_REQUESTED_DEADLINE_MISSED: {
            PRESOfferedDeadlineMissedStatus s;
            local->getDeadlineMissed(&s, true);
            // The local reader counts missed deadlines in the offered form, so the fields are
            // carried over one by one into the requested form the callback takes.
            PRESRequestedDeadlineMissedStatus out{s.totalCount, s.totalCountChange, s.lastInstanceHandle};
            if (table->onRequestedDeadlineMissed != nullptr) table->onRequestedDeadlineMissed(arg, r, &out, worker);
            break;
        }
        case PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS: {
            PRESRequestedIncompatibleQosStatus s;
            local->getIncompatibleQosStatus(&s, true);
            if (table->onRequestedIncompatibleQos != nullptr) table->onRequestedIncompatibleQos(arg, r, &s, worker);
            break;
        }
        case PRES_STATUS_SAMPLE_REJECTED: {
            PRESSampleRejectedStatus s;
            local->getSampleRejectedStatus(&s, true);
            if (table->onSampleRejected != nullptr) table->onSampleRejected(arg, r, &s, worker);
            break;
        }
        case PRES_STATUS_LIVELINESS_CHANGED: {
            PRESLivelinessChangedStatus s;
            local->getLiveliness(&s, true);
            if (table->onLivelinessChanged != nullptr) table->onLivelinessChanged(arg, r, &s, worker);
            break;
        }
        case PRES_STATUS_SAMPLE_LOST: {
            PRESSampleLostStatus s;
            local->getSampleLostStatus(&s, true);
            if (table->onSampleLost != nullptr) table->onSampleLost(arg, r, &s, worker);
            break;
        }
        case PRES_STATUS_SUBSCRIPTION_MATCHED: {
            PRESSubscriptionMatchStatus s;
            local->getSubscriptionMatchStatus(&s, true);
            if (table->onSubscriptionMatched != nullptr) table->onSubscriptionMatched(arg, r, &s, worker);
            break;
        }
        case PRES_STATUS_DATA_AVAILABLE:
            // Cleared before the call, not after: a sample that comes in while the callback runs
            // marks the status again, where a later clear would wipe that mark out.
            local->clearStatus(PRES_STATUS_DATA_AVAILABLE);
            if (table->onDataAvailable != nullptr) table->onDataAvailable(arg, r, worker);
            break;
        default: break;
    }
}

// ---- Process monitoring ----------------------------------------------------------

struct MonitoredStatus {
    // Pairs a status bit with the group number the monitoring hook is given for it.
    uint32_t bit;
    uint32_t group;
};

// A bit without a row here is not reported: a change of RELIABLE_WRITER_CACHE_CHANGED, for one,
// reaches listeners but not monitoring.
constexpr MonitoredStatus kMonitoredWriter[] = {
    {PRES_STATUS_LIVELINESS_LOST, 1},
    {PRES_STATUS_OFFERED_DEADLINE_MISSED, 2},
    {PRES_STATUS_OFFERED_INCOMPATIBLE_QOS, 3},
    {PRES_STATUS_PUBLICATION_MATCHED, 5},
    {PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED, 6},
};

// The numbers are the reader's own and differ from the writer's for like statuses:
// LIVELINESS_CHANGED is 2 here, while the writer's reader-activity status is 6.
constexpr MonitoredStatus kMonitoredReader[] = {
    {PRES_STATUS_SAMPLE_REJECTED, 1},
    {PRES_STATUS_LIVELINESS_CHANGED, 2},
    {PRES_STATUS_REQUESTED_DEADLINE_MISSED, 3},
    {PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS, 4},
    {PRES_STATUS_SAMPLE_LOST, 5},
    {PRES_STATUS_SUBSCRIPTION_MATCHED, 7},
};

// A copy of one writer status, read without resetting it.
void reportWriterStatus(PRESPsWriter *w, const MonitoredStatus &m, PRESMonitoringPushEventMetricFunction hook) {
    LocalWriter *local = w->local.get();
    const uint32_t cls = PRES_MONITORING_CLASS_DATAWRITER;
    switch (m.bit) {
        case PRES_STATUS_LIVELINESS_LOST: {
            PRESLivelinessLostStatus s;
            // Passing false leaves the change in place for the listener that dispatch calls next.
            // The hook gets the address of a local copy, so it has to take what it needs before it
            // returns.
            local->getLivelinessLost(&s, false);
            hook(&s, w, cls, m.group);
            break;
        }
        case PRES_STATUS_OFFERED_DEADLINE_MISSED: {
            PRESOfferedDeadlineMissedStatus s;
            local->getDeadlineMissed(&s, false);
            hook(&s, w, cls, m.group);
            break;
        }
        case PRES_STATUS_OFFERED_INCOMPATIBLE_QOS: {
            PRESOfferedIncompatibleQosStatus s;
            local->getIncompatibleQosStatus(&s, false);
            hook(&s, w, cls, m.group);
            break;
        }
        case PRES_STATUS_PUBLICATION_MATCHED: {
            PRESPublicationMatchStatus s;
            local->getPublicationMatchStatus(&s, false);
            hook(&s, w, cls, m.group);
            break;
        }
        case PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED: {
            PRESLivelinessChangedStatus s;
            local->getLiveliness(&s, false);
            hook(&s, w, cls, m.group);
            break;
        }
        default: break;
    }
}

void reportReaderStatus(PRESPsReader *r, const MonitoredStatus &m, PRESMonitoringPushEventMetricFunction hook) {
    LocalReader *local = r->local.get();
    const uint32_t cls = PRES_MONITORING_CLASS_DATAREADER;
    switch (m.bit) {
        case PRES_STATUS_SAMPLE_REJECTED: {
            PRESSampleRejectedStatus s;
            local->getSampleRejectedStatus(&s, false);
            hook(&s, r, cls, m.group);
            break;
        }
        case PRES_STATUS_LIVELINESS_CHANGED: {
            PRESLivelinessChangedStatus s;
            local->getLiveliness(&s, false);
            hook(&s, r, cls, m.group);
            break;
        }
        case PRES_STATUS_REQUESTED_DEADLINE_MISSED: {
            PRESOfferedDeadlineMissedStatus s;
            local->getDeadlineMissed(&s, false);
            // Converted as in callReaderSlot, so monitoring and listeners see the same requested
            // form.
            PRESRequestedDeadlineMissedStatus out{s.totalCount, s.totalCountChange, s.lastInstanceHandle};
            hook(&out, r, cls, m.group);
            break;
        }
        case PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS: {
            PRESRequestedIncompatibleQosStatus s;
            local->getIncompatibleQosStatus(&s, false);
            hook(&s, r, cls, m.group);
            break;
        }
        case PRES_STATUS_SAMPLE_LOST: {
            PRESSampleLostStatus s;
            local->getSampleLostStatus(&s, false);
            hook(&s, r, cls, m.group);
            break;
        }
        case PRES_STATUS_SUBSCRIPTION_MATCHED: {
            PRESSubscriptionMatchStatus s;
            local->getSubscriptionMatchStatus(&s, false);
            hook(&s, r, cls, m.group);
            break;
        }
        default: break;
    }
}

// Hands monitoring a copy of each status of bits, on the listener thread
// with no lock of the endpoint held.
void reportMonitored(PsEndpoint *e, uint32_t bits) {
    // Fetched once per report, so all statuses of this round go to the same hook even if another
    // is set meanwhile.
    const PRESMonitoringPushEventMetricFunction hook = PRESMonitoring_getPushEventMetricFunction();
    if (bits == 0 || hook == nullptr || e->engine() == nullptr) return;
    if (e->writer) {
        for (const MonitoredStatus &m : kMonitoredWriter) {
            if ((bits & m.bit) != 0) reportWriterStatus(static_cast<PRESPsWriter *>(e), m, hook);
        }
        return;
    }
    for (const MonitoredStatus &m : kMonitoredReader) {
        if ((bits & m.bit) != 0) reportReaderStatus(static_cast<PRESPsReader *>(e), m, hook);
    }
}

// Calls the tables for the statuses of bits that are changed (data
// available with kNotifyReaderOnly: when unread samples are held).  gone,
// when given, tells whether a callback deleted the endpoint.
template <typename Gone>
void dispatch(PsEndpoint *e, uint32_t bits, REDAWorker *worker, Gone gone) {
    LocalEndpoint *local = e->engine();
    if (local == nullptr) return;
    if (e->writer) {
        auto *w = static_cast<PRESPsWriter *>(e);
        for (uint32_t bit : kWriterOrder) {
            // The pending bit only says that a change was raised. The status is looked at again
            // because a getter, or an earlier callback in this loop, may have read and reset it
            // since; then there is nothing left to tell.
            if ((bits & bit) == 0 || (local->statusChanges() & bit) == 0) continue;
            // The tables are fetched anew for each status, so a listener replaced by the previous
            // callback takes effect at once.
            const PRESPsWriterListener *table = writerTable(tablesOf(e), bit);
            if (table == nullptr) continue;  // stays changed for conditions and getters
            callWriterSlot(w, table, bit, worker);
            // The callback may have deleted the endpoint; from here on neither e nor local may be
            // touched.
            if (gone()) return;
        }
        if ((bits & kWriterEventKinds) != 0) {
            std::deque<WriterEvent> events;
            // Takes the events out of the writer in one go, so no writer state is in use while
            // callbacks run. If the endpoint goes away midway, the events left in this deque are
            // dropped with it.
            w->local->takeEvents(bits & kWriterEventKinds, &events);
            for (const WriterEvent &event : events) {
                // The table that takes the kind now (none: the event goes).
                const PRESPsWriterListener *table = writerTable(tablesOf(e), event.kind);
                if (table == nullptr) continue;
                callWriterEvent(w, table, event, worker);
                if (gone()) return;
            }
        }
        return;
    }
    auto *r = static_cast<PRESPsReader *>(e);
    for (uint32_t bit : kReaderOrder) {
        if ((bits & bit) == 0) continue;
        // Set for work queued by notifyGroupReaders, which asks for the readers' own callbacks. It
        // skips the data-on-readers table below; otherwise a group listener calling
        // notifyGroupReaders would only be called again itself.
        const bool readersOnly = bit == PRES_STATUS_DATA_AVAILABLE && (bits & kNotifyReaderOnly) != 0;
        if (readersOnly) {
            // Here unread samples decide, not the changed flag, because the data-on-readers branch
            // has already cleared that flag.
            if (!r->local->hasUnreadSamples()) continue;
        } else if ((local->statusChanges() & bit) == 0) {
            continue;
        }
        const Tables tables = tablesOf(e);
        if (bit == PRES_STATUS_DATA_AVAILABLE && !readersOnly) {
            // Data on readers goes first and stands for data available.
            const PRESPsReaderGroupListener *group = dataOnReadersTable(tables);
            if (group != nullptr) {
                // Cleared even if the slot is null, and the reader's own onDataAvailable is not
                // called for this change. Clearing comes before the call for the same reason as in
                // callReaderSlot.
                local->clearStatus(PRES_STATUS_DATA_AVAILABLE);
                if (group->onDataOnReaders != nullptr) {
                    group->onDataOnReaders(argOf(group), static_cast<PRESPsReaderGroup *>(e->group), worker);
                }
                if (gone()) return;
                continue;
            }
        }
        const PRESPsReaderListener *table = readerTable(tables, bit);
        if (table == nullptr) continue;
        callReaderSlot(r, table, bit, worker);
        if (gone()) return;
    }
}

}  // namespace

// ---- The engine ------------------------------------------------------------------------

ListenerEngine *ListenerEngine::start(PRESParticipant *participant) {
    auto *self = new (std::nothrow) ListenerEngine();
    if (self == nullptr) return nullptr;
    self->participant_ = participant;
    // A participant without a worker factory uses the process-wide one. If there is none either,
    // worker_ stays null and the callbacks are given a null worker.
    self->workerFactory_ = participant->workerFactory != nullptr ? participant->workerFactory
                                                                 : REDAWorkerFactory_getProcessWorkerFactory();
    if (self->workerFactory_ != nullptr) {
        self->worker_ = REDAWorkerFactory_createWorker(self->workerFactory_, kThreadName);
        REDAWorker_assertAllObjects(self->worker_);
    }
    // The thread comes from the participant's receive-thread factory.
    self->factory_ = participant->threadFactories[1];
    if (self->factory_ == nullptr) {
        // Remembered apart from factory_, so that stop and the failure path delete only a factory
        // made here, never the participant's.
        self->ownedFactory_ = ZUVOsapiThreadFactory_newDefault();
        self->factory_ = self->ownedFactory_;
    }
    if (self->factory_ != nullptr) {
        // The thread may run before ensureListenerEngine has published the engine. By then the
        // fields it uses are set, and with nothing queued it simply waits.
        self->thread_ = ZUVOsapiThreadFactory_createThread(
            self->factory_, kThreadName, ZUV_OSAPI_THREAD_PRIORITY_DEFAULT, ZUV_OSAPI_THREAD_OPTION_STDIO,
            ZUV_OSAPI_THREAD_STACK_SIZE_DEFAULT, nullptr, routine, self);
    }
    // No thread means run will never clean up, so the worker is destroyed here along with any
    // factory made above.
    if (self->thread_ == nullptr) {
        if (self->ownedFactory_ != nullptr) ZUVOsapiThreadFactory_delete(self->ownedFactory_);
        if (self->worker_ != nullptr) REDAWorkerFactory_destroyWorker(self->workerFactory_, self->worker_);
        delete self;
        return nullptr;
    }
    return self;
}

void ListenerEngine::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Queued endpoints outlive the engine, so their queueing fields are put back as if nothing
        // had been raised. What was still queued is not delivered.
        for (PsEndpoint *e : queue_) {
            e->eventsQueued = false;
            e->pendingEvents = 0;
            e->pendingMonitored = 0;
        }
        queue_.clear();
        topics_.clear();
        deadlineWatch_.clear();
    }
    // A thread in the middle of a callback misses this, but it tests stopping_ under the mutex
    // before it would wait again.
    wake_.notify_all();
    // The thread goes first, then the factory it came from, then the engine whose members run was
    // using; any other order would pull something from under the one before.
    ZUVOsapiThreadFactory_deleteThread(factory_, thread_);
    if (ownedFactory_ != nullptr) ZUVOsapiThreadFactory_delete(ownedFactory_);
    delete this;
}

void *ListenerEngine::routine(void *param) {
    static_cast<ListenerEngine *>(param)->run();
    return nullptr;
}

// INT64_MAX stands for no deadline at all, and run then waits without a timeout.
int64_t ListenerEngine::earliestDeadline() const {
    int64_t earliest = INT64_MAX;
    for (PsEndpoint *e : deadlineWatch_) {
        LocalEndpoint *local = e->engine();
        if (local != nullptr) earliest = std::min(earliest, local->nextTimer());
    }
    return earliest;
}

void ListenerEngine::checkDeadlines(std::unique_lock<std::mutex> &lock) {
    // One reading of the clock serves the whole pass, so an endpoint falling due during the pass
    // is left for the next turn of run.
    const int64_t at = DeadlineTracker::clockNs();
    // An index, not an iterator, as the list can grow or shrink while the lock is released. If an
    // erase shifts an entry past the index, it is still due and run comes straight back for it.
    for (size_t i = 0; i < deadlineWatch_.size(); ++i) {
        PsEndpoint *e = deadlineWatch_[i];
        LocalEndpoint *local = e->engine();
        if (local == nullptr || local->nextTimer() > at) continue;
        // Marks the endpoint as in use, so a forget from another thread waits until its timers are
        // done.
        current_ = e;
        // A missed deadline can be raised through endpointRaised into queue, which takes mutex_;
        // keeping it here would deadlock the thread with itself.
        lock.unlock();
        local->runTimers(at, e->handleKind);
        lock.lock();
        current_ = nullptr;
        idle_.notify_all();
    }
}

// Runs on the listener thread without mutex_, before the loop starts and after it ends; a pair
// with no callback is skipped.
void ListenerEngine::tellThreadListener(int which) const {
    const PRESListenerPair &hook = participant_->threadListener[which];
    if (hook.callback == nullptr) return;
    reinterpret_cast<PRESThreadListenerCallback>(hook.callback)(factory_, hook.data, kThreadName);
}

void ListenerEngine::run() {
    threadId_.store(ZUVOsapiThread_getCurrentThreadID());
    tellThreadListener(0);
    REDAWorker *worker = worker_;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // Deadlines come before queued work on each turn, so a steady flow of events cannot hold
        // them off.
        if (!deadlineWatch_.empty() && earliestDeadline() <= DeadlineTracker::clockNs()) {
            checkDeadlines(lock);
            continue;
        }
        if (queue_.empty() && topics_.empty()) {
            const int64_t due = earliestDeadline();
            if (due == INT64_MAX) {
                wake_.wait(lock);
            } else {
                // The clock is read again, so the difference can be zero or negative by now; then
                // the wait is skipped and the next turn runs the check.
                const int64_t wait = due - DeadlineTracker::clockNs();
                if (wait > 0) wake_.wait_for(lock, std::chrono::nanoseconds(wait));
            }
            continue;
        }
        // Topic calls are made only when no endpoint is queued, one per turn, with deadlines and
        // endpoints looked at again in between.
        if (queue_.empty()) {
            currentTopic_ = topics_.front();
            // Off the queue before the lock is released, so another inconsistency found during the
            // call queues the topic anew instead of being taken for the same one.
            topics_.pop_front();
            lock.unlock();
            callInconsistentTopicListener(currentTopic_, worker);
            lock.lock();
            currentTopic_ = nullptr;
            idle_.notify_all();
            continue;
        }
        PsEndpoint *e = queue_.front();
        queue_.pop_front();
        const uint32_t bits = e->pendingEvents;
        const uint32_t monitored = e->pendingMonitored;
        // Cleared before the lock is released: a change raised during the callbacks then queues
        // the endpoint again with just the new bits. Clearing afterwards would lose that change.
        e->pendingEvents = 0;
        e->pendingMonitored = 0;
        e->eventsQueued = false;
        current_ = e;
        currentGone_ = false;
        lock.unlock();
        // Goes before dispatch, because the listener calls reset the changes that these copies
        // report.
        reportMonitored(e, monitored);
        dispatch(e, bits, worker, [this] { return currentGone_; });
        lock.lock();
        current_ = nullptr;
        currentGone_ = false;
        idle_.notify_all();
    }
    lock.unlock();
    // Once the thread has started, the worker is its to destroy; stop does not touch it. The
    // thread listener is told of the stop after that.
    if (worker != nullptr) REDAWorkerFactory_destroyWorker(workerFactory_, worker);
    tellThreadListener(1);
}

void ListenerEngine::queue(PsEndpoint *e, uint32_t bits) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Closed endpoints are turned away for good, so a change raised during deletion cannot put
        // the pointer back in the queue.
        if (e->eventsClosed || stopping_) return;
        if ((bits & LocalEndpoint::kDeadlineArmed) != 0) {
            // Arming is a request to the engine, not a status, so the bit is taken out and must
            // not reach pendingEvents.
            bits &= ~LocalEndpoint::kDeadlineArmed;
            if (!e->deadlineWatched) {
                try {
                    deadlineWatch_.push_back(e);
                    e->deadlineWatched = true;
                } catch (...) {
                    // Unwatched: its deadlines are not reported.
                }
            }
        }
        uint32_t monitored = 0;
        // With the monitor bit set, the other bits are meant for monitoring alone; moving them
        // keeps dispatch from calling listeners for them. A raise of the monitor bit with
        // SAMPLE_LOST gives monitored = SAMPLE_LOST and bits = 0.
        if ((bits & LocalEndpoint::kMonitorEvent) != 0) {
            monitored = bits & ~LocalEndpoint::kMonitorEvent;
            bits = 0;
        }
        if ((bits != 0 || monitored != 0) && !e->eventsQueued) {
            try {
                queue_.push_back(e);
                e->eventsQueued = true;
            } catch (...) {
                return;  // the status stays changed for conditions and getters
            }
        }
        // Bits pile up until the thread takes them: SAMPLE_LOST and then LIVELINESS_CHANGED raised
        // before that make one queue entry with both bits, dispatched in kReaderOrder.
        e->pendingEvents |= bits;
        e->pendingMonitored |= monitored;
    }
    // Sent even if nothing was queued, as a newly watched deadline may fall before the time the
    // thread is sleeping until.
    wake_.notify_one();
}

// Call it from another thread only without the group's mutex: dispatch takes that mutex in
// tablesOf, and the wait at the end would then never finish.
void ListenerEngine::forget(PsEndpoint *e) {
    std::unique_lock<std::mutex> lock(mutex_);
    e->eventsClosed = true;
    if (e->eventsQueued) {
        queue_.erase(std::remove(queue_.begin(), queue_.end(), e), queue_.end());
        e->eventsQueued = false;
        e->pendingEvents = 0;
        e->pendingMonitored = 0;
    }
    if (e->deadlineWatched) {
        deadlineWatch_.erase(std::remove(deadlineWatch_.begin(), deadlineWatch_.end(), e), deadlineWatch_.end());
        e->deadlineWatched = false;
    }
    if (onThisThread()) {
        // The thread cannot wait for its own callback, so it leaves a mark; dispatch reads it when
        // the callback returns and stops using the endpoint.
        if (current_ == e) currentGone_ = true;
        return;
    }
    // The endpoint is out of both lists by now, so once current_ moves on the thread cannot come
    // back to it.
    idle_.wait(lock, [&] { return current_ != e; });
}

// True means a call is due, including one already queued; false when the engine is stopping or
// memory ran out.
bool ListenerEngine::queue(PRESTopic *t) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return false;
        if (std::find(topics_.begin(), topics_.end(), t) != topics_.end()) return true;  // one call tells all
        try {
            topics_.push_back(t);
        } catch (...) {
            return false;  // the status stays changed for conditions and getters
        }
    }
    wake_.notify_one();
    return true;
}

void ListenerEngine::forget(PRESTopic *t) {
    std::unique_lock<std::mutex> lock(mutex_);
    topics_.erase(std::remove(topics_.begin(), topics_.end(), t), topics_.end());
    if (onThisThread()) return;  // its own listener deletes it: nothing follows the call
    // Waits for this topic only; calls for other topics or endpoints do not hold the deletion up.
    idle_.wait(lock, [&] { return currentTopic_ != t; });
}

// ---- Entry points --------------------------------------------------------------------

bool ensureListenerEngine(PRESParticipant *participant) {
    if (participant == nullptr) return false;
    // The usual case takes no lock. The second test, under the mutex, keeps two threads that both
    // found no engine from starting one each.
    if (engineOf(participant) != nullptr) return true;
    std::lock_guard<std::mutex> lock(participant->listenerEngineMutex);
    if (engineOf(participant) != nullptr) return true;
    ListenerEngine *engine = ListenerEngine::start(participant);
    if (engine == nullptr) return false;
    participant->listenerEngine.store(engine, std::memory_order_release);
    return true;
}

void stopListenerEngine(PRESParticipant *participant) {
    ListenerEngine *engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(participant->listenerEngineMutex);
        // The pointer is taken out under the mutex but stop runs outside it, so a callback still
        // finishing can take this mutex while its thread is being ended.
        engine = participant->listenerEngine.exchange(nullptr);
    }
    if (engine != nullptr) engine->stop();
}

// Has to be done before any change of the endpoint can reach the engine; the raw pointer passed
// here is why forgetEndpoint must precede freeing it.
void attachEndpointNotifier(PsEndpoint *e) {
    LocalEndpoint *local = e->engine();
    if (local != nullptr) local->setNotifier(StatusNotifier{&endpointRaised, e});
}

void forgetEndpoint(PsEndpoint *e) {
    LocalEndpoint *local = e->engine();
    // Interest goes first to cut off new raises at the source; those already on their way are
    // refused by forget, which sets eventsClosed.
    if (local != nullptr) local->setInterest(0);
    ListenerEngine *engine = engineOf(e->participant);
    if (engine != nullptr) engine->forget(e);
}

bool queueTopicListener(PRESTopic *topic) {
    if (!ensureListenerEngine(topic->participant)) return false;
    return engineOf(topic->participant)->queue(topic);
}

void forgetTopic(PRESTopic *topic) {
    ListenerEngine *engine = engineOf(topic->participant);
    if (engine != nullptr) engine->forget(topic);
}

// To be called after a listener or mask changes at any level, since the interest is the union of
// all three.
void refreshEndpointInterest(PsEndpoint *e) {
    LocalEndpoint *local = e->engine();
    if (local == nullptr) return;
    const uint32_t interest = interestOf(tablesOf(e), e->writer);
    // The thread has to exist before changes are raised for it. If it cannot be started, the
    // interest is left as it was; an interest of 0 never starts one.
    if (interest != 0 && !ensureListenerEngine(e->participant)) return;
    local->setInterest(interest);
}

void refreshGroupInterest(PRESGroup *group) {
    std::vector<PsEndpoint *> endpoints;
    {
        std::lock_guard<std::mutex> lock(group->mutex);
        // Copied because refreshEndpointInterest locks this same mutex through tablesOf, and a
        // std::mutex cannot be locked twice by one thread.
        endpoints = group->endpoints;
    }
    for (PsEndpoint *e : endpoints) refreshEndpointInterest(e);
}

void refreshParticipantInterest(PRESParticipant *participant) {
    PsEntities *entities = entitiesOf(participant);
    if (entities == nullptr) return;
    // Held through the whole walk, unlike entities->mutex, which covers only the copy of the group
    // list.
    std::lock_guard<std::recursive_mutex> table(entities->groupTable);
    std::vector<PRESGroup *> groups;
    {
        std::lock_guard<std::mutex> lock(entities->mutex);
        groups = entities->groups;
    }
    for (PRESGroup *g : groups) refreshGroupInterest(g);
}

// Makes the listener thread call the data-available slot of each reader in the group that holds
// unread samples. True means the request was taken, even if no reader had any; false for null, for
// a writer group, or without an engine.
bool notifyGroupReaders(PRESGroup *group) {
    if (group == nullptr || group->writers) return false;
    if (!ensureListenerEngine(group->participant)) return false;
    ListenerEngine *engine = engineOf(group->participant);
    std::vector<PsEndpoint *> endpoints;
    {
        std::lock_guard<std::mutex> lock(group->mutex);
        endpoints = group->endpoints;
    }
    for (PsEndpoint *e : endpoints) {
        auto *r = static_cast<PRESPsReader *>(e);
        if (r->local != nullptr && r->local->hasUnreadSamples()) {
            // The extra bit tells dispatch to go by unread samples and to pass over the
            // data-on-readers table.
            engine->queue(e, PRES_STATUS_DATA_AVAILABLE | kNotifyReaderOnly);
        }
    }
    return true;
}

// Calls the listeners directly on the caller's thread, past the queue. Deletion is not tracked
// here, so the endpoint must stay alive until this returns. The reader-only bit is masked out,
// leaving the changed statuses to decide.
void callEndpointListener(PsEndpoint *e, uint32_t mask, REDAWorker *worker) {
    dispatch(e, mask & ~kNotifyReaderOnly, worker, [] { return false; });
}

// Calls data on readers at most once for the whole group, on the caller's thread, and only if some
// reader holds unread samples. It clears no reader's status.
void callGroupListener(PRESGroup *group, uint32_t mask, REDAWorker *worker) {
    if (group == nullptr || group->writers || (mask & PRES_STATUS_DATA_ON_READERS) == 0) return;
    std::vector<PsEndpoint *> endpoints;
    Tables tables;
    {
        std::lock_guard<std::mutex> lock(group->mutex);
        endpoints = group->endpoints;
        // The own level stays null, as data on readers is taken only by a group's table or the
        // service's.
        tables.group = group->listener;
        tables.groupMask = group->mask;
    }
    tables.service = serviceListenerOf(group->participant, &tables.serviceMask);
    const PRESPsReaderGroupListener *table = dataOnReadersTable(tables);
    if (table == nullptr || table->onDataOnReaders == nullptr) return;
    const bool any = std::any_of(endpoints.begin(), endpoints.end(), [](PsEndpoint *e) {
        auto *r = static_cast<PRESPsReader *>(e);
        return r->local != nullptr && r->local->hasUnreadSamples();
    });
    if (any) table->onDataOnReaders(argOf(table), static_cast<PRESPsReaderGroup *>(group), worker);
}

}  // namespace zuv::pres
