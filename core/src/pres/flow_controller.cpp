// Flow controllers: the participant's table of them, the token bucket of
// each, the queues of the writers they pace and the asynchronous publisher
// thread that sends what the buckets allow.
#include "pres/flow_controller.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/osapi.h"
#include "qolvcore/result.h"

using zuv::pres::FlowQueue;
using zuv::pres::FlowTarget;

namespace zuv::pres {

// A first-in first-out queue over one buffer that grows by doubling: once
// it has held its largest backlog it allocates no more.
template <typename T>
class Ring {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    T &front() { return items_[head_]; }
    const T &front() const { return items_[head_]; }
    // Index i counts from the head and wraps: with 16 slots and the head at 14, at(3) is slot 17 %
    // 16 = 1. The buffer must have been grown once, since the modulo needs a non-zero size.
    T &at(size_t i) { return items_[(head_ + i) % items_.size()]; }
    // Throws std::bad_alloc when it cannot grow (nothing changed then).
    void push_back(const T &item) {
        if (count_ == items_.size()) grow();
        items_[(head_ + count_) % items_.size()] = item;
        ++count_;
    }
    // Leaves the old item in its slot until it is overwritten, so a reference the item stands for
    // has to be released or handed on by the caller. Must not be called on an empty ring.
    void pop_front() {
        head_ = (head_ + 1) % items_.size();
        --count_;
    }
    // Removes every item equal to value, keeping the order of the others.
    void remove(const T &value) {
        // Compacts in place: kept stays at or below i, so a slot is written after it was read or
        // onto itself.
        size_t kept = 0;
        for (size_t i = 0; i < count_; ++i) {
            if (!(at(i) == value)) at(kept++) = at(i);
        }
        count_ = kept;
    }
    void clear() { head_ = count_ = 0; }

private:
    void grow() {
        // The items are copied in queue order to the start of the new buffer, which is why the
        // head goes back to 0. Capacity runs 0, 16, 32, 64 and so on; a throw comes before the
        // swap and leaves the ring as it was.
        std::vector<T> bigger(std::max<size_t>(16, items_.size() * 2));
        for (size_t i = 0; i < count_; ++i) bigger[i] = at(i);
        items_.swap(bigger);
        head_ = 0;
    }

    std::vector<T> items_;
    size_t head_ = 0;
    size_t count_ = 0;
};

// The samples and repairs waiting for one target. Its changing fields are guarded by the
// controller's mutex. The struct may be freed only once inFlight is 0, because the publisher uses
// the target with that mutex released.
struct FlowQueue {
    struct Entry {
        // The entry holds one reference, taken in enqueue() and either passed to the last delivery
        // or released by freeQueue().
        SerializedSample *sample;
        // Taken from the controller's nextOrder, so it breaks ties between heads of equal priority
        // or deadline in favour of the one enqueued first.
        uint64_t order;       // across the controller's queues
        ZUVNtpTime deadline;  // enqueue time plus the latency budget
        uint32_t pieces = 1;  // datagrams it goes in, each paid for alone
        uint32_t pieceOctets = 0;
        uint32_t nextPiece = 1;  // the first not sent yet
    };

    PRESFlowController *controller = nullptr;
    FlowTarget target;
    // -1 makes each sample count with its own priority (see priorityOf).
    int32_t priority = 0;
    ZUVNtpTime latencyBudget{};
    Ring<Entry> samples;
    std::deque<zuv::rtps::RepairDatagram> repairs;  // go before the samples
    // Sum of the octets of the repairs queued, kept in step on each push, pop and replacement;
    // submitRepair() checks it against kMaxRepairOctets.
    size_t repairOctets = 0;
    // Deliveries under way, plus one more while the target holds samples for a flush.
    // detachQueue() waits for it to reach 0.
    int32_t inFlight = 0;
    uint64_t enqueued = 0;  // ever
    // Grows once per sample, when its last piece is settled; repairs and flushes do not count.
    // waitUntilSent() compares it with enqueued.
    uint64_t done = 0;      // sent or dropped
    bool detached = false;
    bool freeWhenIdle = false;      // detached from within its own delivery
    LocalWriter *writer = nullptr;  // when it serves a local writer
};

// The thread that sends queued samples.  Controllers ask for a drain when
// tokens meet samples; each is drained by this one thread, so a queue's
// samples go out in order.
class AsynchronousPublisher {
public:
    static AsynchronousPublisher *start(ZUVOsapiThreadFactory *factory);
    void request(PRESFlowController *controller);
    // Drops a pending request and waits for a drain under way (unless
    // called from the publisher itself).
    void forget(PRESFlowController *controller);
    // The id is 0 until the thread has stored its own, and it is atomic because other threads ask
    // here without the publisher's mutex.
    bool onThisThread() const { return threadId_ == ZUVOsapiThread_getCurrentThreadID(); }
    void waitIdle();
    // Ends the thread and frees the publisher.
    void stop();

private:
    static void *routine(void *param);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    // Holds a controller at most once; the one being drained has left it and stands in current_.
    Ring<PRESFlowController *> pending_;
    PRESFlowController *current_ = nullptr;
    bool stopping_ = false;
    ZUVOsapiThreadFactory *factory_ = nullptr;
    // Set when no factory was given; it made the thread, so it is deleted after the thread.
    ZUVOsapiThreadFactory *ownedFactory_ = nullptr;
    ZUVOsapiThread *thread_ = nullptr;
    std::atomic<uint64_t> threadId_{0};
};

}  // namespace zuv::pres

// One token bucket and the queues it pays for. Locks nest in this order: the table's mutex,
// timerMutex, mutex, the table's publisherMutex. Deliveries run with mutex released, so a target
// may call back into the controller.
struct PRESFlowController {
    PRESParticipant *participant = nullptr;
    std::string name;
    bool vendorSpecific = false;
    void *userObject = nullptr;
    void *userObjectRaw = nullptr;

    std::mutex mutex;                  // guards what follows
    std::condition_variable progress;  // a delivery ended
    PRESFlowControllerProperty property{};
    // While set, the tokens count is not looked at and payments take nothing from it.
    bool unlimited = false;  // tokens held
    int64_t tokens = 0;
    // Set by runPeriod() when samples or repairs wait, and acted on by drain() when it finds
    // nothing more to take, so that the period's tokens are spent before the rest leaks.
    bool leakPending = false;  // leak once the period's sending is over
    // Set under mutex when the controller leaves its table; attachQueue() reads it under the same
    // mutex, so no queue joins a controller that is going.
    bool destroyed = false;
    std::vector<FlowQueue *> queues;
    // Where the round-robin search starts. It may equal or pass the number of queues, and is
    // reduced by modulo when used.
    size_t roundRobin = 0;
    uint64_t nextOrder = 0;

    std::mutex timerMutex;  // guards the tick
    ZUVEventSmartTimer *timer = nullptr;
    ZUVEventTimerHandle tick = 0;
};

namespace {

using namespace zuv::pres;

FlowControllerTable *tableOf(PRESParticipant *participant) {
    return participant != nullptr ? participant->flowControllers : nullptr;
}

// The policy test relies on the enumerators lying between EDF and RR without gaps.
bool validProperty(const PRESFlowControllerProperty &p) {
    if (p.schedulingPolicy < PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF ||
        p.schedulingPolicy > PRES_FLOW_CONTROLLER_SCHED_POLICY_RR) {
        return false;
    }
    const bool infinite = ZUVNtpTime_isInfinite(&p.period);
    // The flag and the period must agree: a flag without an infinite period is refused, and so is
    // an infinite period without the flag.
    if ((p.isPeriodInfinite != 0) != infinite) {
        return false;
    }
    // A finite period must be above zero, since it is the interval between ticks: {0, 0} is
    // refused, {0, 1} passes.
    return infinite || (p.period.sec >= 0 && (p.period.sec > 0 || p.period.frac > 0));
}

// Deadlines are built on this clock so that setting the system time does not reorder the queues.
ZUVNtpTime monotonicNow() {
    ZUVNtpTime t{};
    ZUVOsapi_getMonotonicTime(&t);
    return t;
}

// ---- The bucket (controller lock held) -------------------------------------------

void fill(PRESFlowController *c) {
    const PRESFlowControllerProperty &p = c->property;
    // A negative addition means as many as fit: a bucket with maxTokens 50 is filled to 50, and
    // one without a maximum becomes unlimited.
    if (p.tokensAddedPerPeriod < 0) {
        c->unlimited = p.maxTokens < 0;
        if (p.maxTokens >= 0) c->tokens = p.maxTokens;
        return;
    }
    // An unlimited bucket stays so until leak() or a new property with a maximum ends it.
    if (c->unlimited) return;
    c->tokens += p.tokensAddedPerPeriod;
    // With 45 held, 10 added and a maximum of 50, the bucket ends at 50 and not 55.
    if (p.maxTokens >= 0 && c->tokens > p.maxTokens) c->tokens = p.maxTokens;
}

void leak(PRESFlowController *c) {
    c->leakPending = false;
    const int32_t leaked = c->property.tokensLeakedPerPeriod;
    // A negative leak empties the bucket and also ends the unlimited state. A leak of zero or more
    // takes nothing from an unlimited bucket, and otherwise stops at 0: 5 held with 8 leaked
    // leaves 0.
    if (leaked < 0) {
        c->unlimited = false;
        c->tokens = 0;
    } else if (!c->unlimited) {
        c->tokens = std::max<int64_t>(0, c->tokens - leaked);
    }
}

bool anyQueued(const PRESFlowController *c) {
    return std::any_of(c->queues.begin(), c->queues.end(),
                       [](const FlowQueue *q) { return !q->samples.empty() || !q->repairs.empty(); });
}

// Repairs queued beyond this many octets per queue are dropped: the
// readers ask again.
constexpr size_t kMaxRepairOctets = 4u << 20;

// A cheap test for whether waking the publisher is worthwhile. It does not promise that the next
// sample can be paid for: its cost may exceed the tokens held, and the drain then sends nothing.
bool mayWant(const PRESFlowController *c) { return c->unlimited || c->tokens > 0; }

int64_t tokensFor(const PRESFlowController *c, int64_t octets) {
    const int32_t perToken = c->property.bytesPerToken;
    // Without a size per token, a datagram or sample costs one token whatever its length.
    if (perToken <= 0) return 1;
    // Rounds up, and counts an empty payload as one octet: at 300 octets per token, 1000 octets
    // cost (1000 + 299) / 300 = 4 tokens, and 0 octets cost 1.
    return (std::max<int64_t>(1, octets) + perToken - 1) / perToken;
}

int64_t costOf(const PRESFlowController *c, const SerializedSample *s) {
    if (s->kind == kSampleCoherentSetEnd) return 0;  // carries nothing
    return tokensFor(c, int64_t(s->size) + s->cookieLength);
}

// The octets of one piece of a sample sent in pieces (its last is short).
int64_t pieceCost(const PRESFlowController *c, const FlowQueue::Entry &e, uint32_t piece) {
    const int64_t total = int64_t(e.sample->size) + e.sample->cookieLength;
    // Pieces are numbered from 1. With 2500 octets in pieces of 1000, piece 3 starts at 2000 and
    // is charged for min(1000, 500) = 500 octets.
    const int64_t from = int64_t(piece - 1) * e.pieceOctets;
    return tokensFor(c, std::min<int64_t>(e.pieceOctets, total - from));
}

// Pays for one piece: from the tokens held, or a full bucket for a piece
// that costs more than the bucket can ever hold.
bool pay(PRESFlowController *c, int64_t cost) {
    if (c->unlimited) return true;
    const int32_t max = c->property.maxTokens;
    // Changes the tokens only when it returns true, so a refused payment can be tried again after
    // the next fill.
    if (c->tokens >= cost) {
        c->tokens -= cost;
    } else if (max >= 0 && cost > max && c->tokens >= max) {
        c->tokens = 0;
    } else {
        return false;
    }
    return true;
}

int32_t priorityOf(const FlowQueue *q, const SerializedSample *s) {
    return q->priority == -1 ? s->priority : q->priority;
}

// The queue whose head goes next under the scheduling policy, or null.
FlowQueue *chooseQueue(PRESFlowController *c) {
    const size_t n = c->queues.size();
    FlowQueue *best = nullptr;
    switch (c->property.schedulingPolicy) {
        case PRES_FLOW_CONTROLLER_SCHED_POLICY_RR:
            for (size_t i = 0; i < n; ++i) {
                // With three queues, roundRobin at 2 and samples in queue 0 alone, the search
                // looks at 2, then 0, and leaves roundRobin at 1. With no queues the loop body
                // does not run, so the modulo by zero is not reached.
                const size_t at = (c->roundRobin + i) % n;
                if (!c->queues[at]->samples.empty()) {
                    c->roundRobin = at + 1;
                    return c->queues[at];
                }
            }
            return nullptr;
        case PRES_FLOW_CONTROLLER_SCHED_POLICY_HPF:
            // The larger number goes first. Queues are compared by their heads alone, so a
            // high-priority sample behind a low one in the same queue waits for it.
            for (FlowQueue *q : c->queues) {
                if (q->samples.empty()) continue;
                if (best == nullptr) {
                    best = q;
                    continue;
                }
                const FlowQueue::Entry &a = q->samples.front();
                const FlowQueue::Entry &b = best->samples.front();
                const int32_t pa = priorityOf(q, a.sample);
                const int32_t pb = priorityOf(best, b.sample);
                if (pa > pb || (pa == pb && a.order < b.order)) best = q;
            }
            return best;
        default:  // earliest deadline first
            for (FlowQueue *q : c->queues) {
                if (q->samples.empty()) continue;
                if (best == nullptr) {
                    best = q;
                    continue;
                }
                const FlowQueue::Entry &a = q->samples.front();
                const FlowQueue::Entry &b = best->samples.front();
                // A deadline is the enqueue time plus the queue's latency budget: enqueued at 10 s
                // with a budget of 5 s, a sample goes after one enqueued at 12 s with a budget of
                // 1 s (15 against 13).
                const int order = ZUVNtpTime_compare(&a.deadline, &b.deadline);
                if (order < 0 || (order == 0 && a.order < b.order)) best = q;
            }
            return best;
    }
}

// What the publisher sends next: a whole sample, or a span of the pieces
// of one sent in pieces.
struct Delivery {
    FlowQueue *queue = nullptr;
    SerializedSample *sample = nullptr;
    uint32_t first = 1;
    uint32_t count = 1;
    uint32_t total = 1;   // 1: whole
    bool last = true;     // the sample leaves its queue
    bool repair = false;  // no sample: a repair datagram
    zuv::rtps::RepairDatagram repaired = {};
};

// The first repair the bucket pays for, from the first queue holding one.
bool takeRepair(PRESFlowController *c, Delivery *out) {
    for (FlowQueue *q : c->queues) {
        if (q->repairs.empty()) continue;
        // A repair that cannot be paid for ends the search, even if a smaller one waits in another
        // queue; takeNext() then sends no sample either, which keeps the tokens for the repair.
        if (!pay(c, tokensFor(c, int64_t(q->repairs.front().octets.size())))) return false;
        out->queue = q;
        out->repair = true;
        // A repair ends no sample, so settle() must not count it in done.
        out->last = false;
        out->repaired = std::move(q->repairs.front());
        q->repairs.pop_front();
        // The size is read from the moved-to datagram, because the queue's own was moved from and
        // popped.
        q->repairOctets -= out->repaired.octets.size();
        return true;
    }
    return false;
}

// The pieces of the sample at a queue's head that the tokens pay for now,
// one at least (false when not even one).
bool takePieces(PRESFlowController *c, FlowQueue *q, Delivery *out) {
    // A reference, not a copy: nextPiece has to advance in the queue itself, so that the next call
    // goes on where this one stopped.
    FlowQueue::Entry &e = q->samples.front();
    uint32_t count = 0;
    while (e.nextPiece + count <= e.pieces && pay(c, pieceCost(c, e, e.nextPiece + count))) ++count;
    // Payments are made piece by piece. For a sample of 5 pieces with nextPiece 2 and tokens for
    // two more, count becomes 2, pieces 2 and 3 go out, nextPiece becomes 4, and last stays false
    // because 4 is not above 5.
    if (count == 0) return false;
    *out = Delivery{q, e.sample, e.nextPiece, count, e.pieces, e.nextPiece + count > e.pieces};
    e.nextPiece += count;
    return true;
}

// Takes what the bucket pays for next.  A sample that costs more than the
// bucket can ever hold goes when the bucket is full, taking it all.
bool takeNext(PRESFlowController *c, Delivery *out) {
    // Repairs of any queue go before the samples of all of them, whatever the scheduling policy
    // says.
    if (std::any_of(c->queues.begin(), c->queues.end(), [](const FlowQueue *q) { return !q->repairs.empty(); })) {
        return takeRepair(c, out);
    }
    FlowQueue *q = chooseQueue(c);
    if (q == nullptr) return false;
    const FlowQueue::Entry &head = q->samples.front();
    if (head.pieces > 1) {
        if (!takePieces(c, q, out)) return false;
    } else {
        if (!pay(c, costOf(c, head.sample))) return false;
        *out = Delivery{q, head.sample};
    }
    // A sample still partly to send stays at the head, holding its
    // reference; the delivery holds one of its own.
    if (out->last) {
        // Popping passes the queue's reference to the delivery, so the count of references stays
        // as it was.
        q->samples.pop_front();
    } else {
        out->sample->retain();
    }
    return true;
}

int deliver(const Delivery &d, bool hold) {
    const FlowTarget &t = d.queue->target;
    // Nothing queues a repair for a target without sendRepair, since submitRepair() refuses it;
    // the pointer is therefore not tested here.
    if (d.repair) return t.sendRepair(t.context, d.repaired) ? 0 : -1;
    // A target that gives pieces but no deliverPieces gets the whole sample through deliver or
    // deliverHeld.
    if (d.total > 1 && t.deliverPieces != nullptr) {
        return t.deliverPieces(t.context, d.sample, d.first, d.count, d.total);
    }
    if (hold) return t.deliverHeld(t.context, d.sample);
    return t.deliver(t.context, d.sample);
}

// Whether the next sample of the queue is sure to go right after this
// one (so this one may wait for it in the same datagram).
bool followedAtOnce(const PRESFlowController *c, const FlowQueue *q) {
    // Called after the current sample was taken, so front() is the one that follows. A single
    // queue is required because with several the policy could pick another one, and the tokens
    // left must cover the follower in full.
    return q->target.deliverHeld != nullptr && q->target.flush != nullptr && !q->samples.empty() &&
           c->queues.size() == 1 && (c->unlimited || c->tokens >= costOf(c, q->samples.front().sample));
}

void freeQueue(FlowQueue *q) {
    // Each entry still queued gives back the reference enqueue() took.
    for (; !q->samples.empty(); q->samples.pop_front()) q->samples.front().sample->release();
    delete q;
}

// Ends a delivery: the queue's count, and the queue freed when it was
// detached meanwhile.
void settle(PRESFlowController *c, FlowQueue *q, bool last) {
    bool freeIt = false;
    {
        std::lock_guard<std::mutex> lock(c->mutex);
        --q->inFlight;
        if (last) ++q->done;
        // Decided under the lock and acted on after it: once inFlight is 0 and the lock is
        // released, a waiting detachQueue() may free the queue, so q is touched below only when
        // freeWhenIdle left the freeing to this call.
        freeIt = q->freeWhenIdle && q->inFlight == 0;
    }
    c->progress.notify_all();
    if (freeIt) freeQueue(q);
}

// Sends what the bucket allows, on the publisher thread.  While more of
// the same queue follow at once, its target holds them (a queue holding
// stays in flight until flushed).
void drain(PRESFlowController *c) {
    FlowQueue *holding = nullptr;
    // Flushes the target that is holding samples, then gives up the extra inFlight count that kept
    // its queue from being freed. Passing false leaves done alone, as the samples were counted by
    // their own settle().
    auto flushHeld = [&] {
        if (holding == nullptr) return;
        holding->target.flush(holding->target.context);
        settle(c, holding, false);
        holding = nullptr;
    };
    // One round takes a delivery under the lock, sends it with the lock released and settles it,
    // until nothing can be taken because the queues are empty or the tokens do not suffice.
    while (true) {
        Delivery d;
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(c->mutex);
            const bool taken = takeNext(c, &d);
            if (taken) {
                // Counted before the lock is released, so that a detachQueue() from another thread
                // waits for this delivery.
                ++d.queue->inFlight;
                hold = !d.repair && d.total == 1 && !d.queue->detached && followedAtOnce(c, d.queue);
                // For a run of two samples the count goes 1, 2 here, 1 after the first settles, 2
                // when the second is taken, 1 after the flush and 0 at the end. It does not touch
                // 0 between the samples, so the queue lives until the flush.
                if (hold && holding != d.queue) ++d.queue->inFlight;  // until flushed
            } else if (c->leakPending) {
                leak(c);
            }
            if (!taken) d.queue = nullptr;
        }
        // A run ends when another queue comes up or nothing was taken; the held samples must go
        // out before that delivery and before the drain returns.
        if (holding != nullptr && holding != d.queue) flushHeld();
        if (d.queue == nullptr) return;
        FlowQueue *q = d.queue;
        // The last sample of a run is delivered held as well, so that it joins the others before
        // the flush below.
        deliver(d, hold || holding == q);
        // Gives back the reference that takeNext() handed over or took; a repair has no sample.
        if (d.sample != nullptr) d.sample->release();
        if (hold) holding = q;
        if (!hold && holding == q) flushHeld();  // the run ends: sent before it counts as done
        settle(c, q, d.last);
    }
}

// Null until the first queue is attached, since that is what starts the thread.
AsynchronousPublisher *publisherOf(PRESFlowController *c) {
    FlowControllerTable *table = tableOf(c->participant);
    if (table == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(table->publisherMutex);
    return table->publisher;
}

void requestDrain(PRESFlowController *c) {
    if (AsynchronousPublisher *publisher = publisherOf(c)) publisher->request(c);
}

// ---- Ticks ---------------------------------------------------------------------

int onTick(void *data, const ZUVNtpTime *, ZUVNtpTime *next, REDAWorker *) {
    auto *c = static_cast<PRESFlowController *>(data);
    // The period runs before its length is read back, and runPeriod() takes and releases the
    // controller's mutex itself, so the lock below must come after it.
    runPeriod(c);
    std::lock_guard<std::mutex> lock(c->mutex);
    *next = c->property.period;
    return c->property.isPeriodInfinite ? 0 : 1;
}

// (Re)starts the ticks at the current period; false when the timer could
// not take the event.
bool schedule(PRESFlowController *c) {
    std::lock_guard<std::mutex> lock(c->timerMutex);
    // Without a timer there are no ticks, and the periods come from
    // PRESFlowController_triggerFlow() alone. This counts as success.
    if (c->timer == nullptr) return true;
    // The old tick goes first, so that a change of period does not leave two running.
    if (c->tick != 0) {
        (void)ZUVEventSmartTimer_cancelEvent(c->timer, c->tick);
        c->tick = 0;
    }
    ZUVNtpTime period{};
    {
        std::lock_guard<std::mutex> inner(c->mutex);
        // An infinite period posts no event either; tick stays 0.
        if (c->property.isPeriodInfinite) return true;
        period = c->property.period;
    }
    c->tick = ZUVEventSmartTimer_postEvent(c->timer, &period, onTick, c);
    return c->tick != 0;
}

void unschedule(PRESFlowController *c) {
    std::lock_guard<std::mutex> lock(c->timerMutex);
    if (c->timer != nullptr && c->tick != 0) (void)ZUVEventSmartTimer_cancelEvent(c->timer, c->tick);
    c->tick = 0;
}

// ---- Life cycle ------------------------------------------------------------------

bool allocateUserObject(PRESFlowController *c, int32_t size, int32_t alignment) {
    // No user object was asked for: both pointers stay null and the creation goes on.
    if (size <= 0) return true;
    const size_t align = alignment > 0 ? size_t(alignment) : 8;
    // The rounding below masks low bits, which works for powers of two only: 16 & 15 is 0, while
    // 12 & 11 is 8 and is refused.
    if ((align & (align - 1)) != 0) return false;
    void *raw = nullptr;
    // Asks for align octets more than the object needs, as room to move its start up to the
    // boundary.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&raw, size_t(size) + align, -1, 0, 0,
                                               "PRESParticipant_createFlowController", ZUV_OSAPI_HEAP_KIND_MEMORY,
                                               "PRESFlowControllerUserObject")) {
        return false;
    }
    std::memset(raw, 0, size_t(size) + align);
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    c->userObjectRaw = raw;
    // Rounds up to the boundary: a block at 0x1004 with alignment 16 gives (0x1004 + 15) & ~15 =
    // 0x1010.
    c->userObject = reinterpret_cast<void *>((address + align - 1) & ~(uintptr_t{align} - 1));
    return true;
}

void freeController(PRESFlowController *c) {
    // The block as allocated is what must be freed; userObject may point past its start.
    if (c->userObjectRaw != nullptr) {
        ZUVOsapiHeap_freeMemoryInternal(c->userObjectRaw, 0, "PRESParticipant_destroyFlowController",
                                        ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
    }
    delete c;
}

// Stops the controller and frees it; it has left the table.  Queues still
// attached are dropped (only when the participant itself goes).
void finish(PRESFlowController *c) {
    // The ticks stop first, so that the timer starts no further period on a controller about to be
    // freed.
    unschedule(c);
    std::vector<FlowQueue *> orphans;
    {
        std::lock_guard<std::mutex> lock(c->mutex);
        // Once swapped out, the queues can no longer be chosen by a drain; one already under way
        // finds the list empty on its next round.
        orphans.swap(c->queues);
        for (FlowQueue *q : orphans) q->detached = true;  // takes nothing more
    }
    // Their writers deliver as they write from now on; then a drain under
    // way ends before the queues go.
    for (FlowQueue *q : orphans) {
        if (q->writer != nullptr) q->writer->takeFlowQueue();
    }
    // Must come before the queues and the controller are freed, since a drain uses both without
    // holding a lock throughout.
    if (AsynchronousPublisher *publisher = publisherOf(c)) publisher->forget(c);
    for (FlowQueue *q : orphans) freeQueue(q);
    // The finalizer gets the user object while its memory still exists, so it has to run before
    // freeController().
    const PRESListenerPair &finalizer = c->participant->entityFinalizeListener[2];
    if (finalizer.callback != nullptr) {
        reinterpret_cast<PRESFlowControllerFinalizeCallback>(finalizer.callback)(finalizer.data, c->userObject);
    }
    freeController(c);
}

// Removes the controller from its table unless writers use it.
int unlink(PRESParticipant *participant, PRESFlowController *c, bool force) {
    FlowControllerTable *table = tableOf(participant);
    std::lock_guard<std::recursive_mutex> lock(table->mutex);
    // The pointer is compared, not followed, until it is found in the table, so a controller that
    // is already gone gives NOT_FOUND.
    auto it = std::find(table->controllers.begin(), table->controllers.end(), c);
    if (it == table->controllers.end()) return ZUV_RESULT_NOT_FOUND;
    {
        std::lock_guard<std::mutex> inner(c->mutex);
        // Tested in the same locked step that sets destroyed: a queue is either attached before
        // and refuses the removal, or comes too late and is refused itself.
        if (!c->queues.empty() && !force) return ZUV_RESULT_PRECONDITION_NOT_MET;
        c->destroyed = true;
    }
    table->controllers.erase(it);
    return ZUV_RESULT_OK;
}

}  // namespace

namespace zuv::pres {

// ---- Publisher --------------------------------------------------------------------

AsynchronousPublisher *AsynchronousPublisher::start(ZUVOsapiThreadFactory *factory) {
    auto *self = new (std::nothrow) AsynchronousPublisher();
    if (self == nullptr) return nullptr;
    self->factory_ = factory;
    if (self->factory_ == nullptr) {
        // The caller passed no factory, so a default one is made and remembered for deletion in
        // stop() or in the failure path below.
        self->ownedFactory_ = ZUVOsapiThreadFactory_newDefault();
        self->factory_ = self->ownedFactory_;
    }
    if (self->factory_ != nullptr) {
        self->thread_ = ZUVOsapiThreadFactory_createThread(
            self->factory_, "zAsyncPub", ZUV_OSAPI_THREAD_PRIORITY_DEFAULT, ZUV_OSAPI_THREAD_OPTION_STDIO,
            ZUV_OSAPI_THREAD_STACK_SIZE_DEFAULT, nullptr, routine, self);
    }
    if (self->thread_ == nullptr) {
        if (self->ownedFactory_ != nullptr) ZUVOsapiThreadFactory_delete(self->ownedFactory_);
        delete self;
        return nullptr;
    }
    return self;
}

void *AsynchronousPublisher::routine(void *param) {
    auto *self = static_cast<AsynchronousPublisher *>(param);
    self->threadId_.store(ZUVOsapiThread_getCurrentThreadID());
    std::unique_lock<std::mutex> lock(self->mutex_);
    while (true) {
        // A stop wakes the thread as well. It leaves the loop only when pending_ is empty, which
        // stop() brings about by clearing it.
        self->wake_.wait(lock, [&] { return self->stopping_ || !self->pending_.empty(); });
        if (self->pending_.empty()) break;  // stopping, nothing left
        PRESFlowController *c = self->pending_.front();
        self->pending_.pop_front();
        // Set in the same locked step as the pop, so that forget() and waitIdle() find the
        // controller either pending or current.
        self->current_ = c;
        lock.unlock();
        drain(c);
        lock.lock();
        self->current_ = nullptr;
        // Told after each drain, since forget() waits for one controller to end and waitIdle() for
        // the whole list.
        self->idle_.notify_all();
    }
    return nullptr;
}

void AsynchronousPublisher::request(PRESFlowController *controller) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < pending_.size(); ++i) {
            // One pending request is enough, as a drain sends whatever it can. A controller now
            // being drained is not in the list and is added again, so a sample enqueued just as
            // its drain ends still gets a pass.
            if (pending_.at(i) == controller) return;
        }
        try {
            pending_.push_back(controller);
        } catch (...) {
            return;  // the next request or period tries again
        }
    }
    wake_.notify_one();
}

void AsynchronousPublisher::forget(PRESFlowController *controller) {
    std::unique_lock<std::mutex> lock(mutex_);
    pending_.remove(controller);
    // On the publisher's own thread the wait would be for the very drain that called, and would
    // not end.
    if (!onThisThread()) {
        idle_.wait(lock, [&] { return current_ != controller; });
    }
}

void AsynchronousPublisher::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Not to be called from a delivery: current_ stays set for the length of a drain, so the
    // publisher would wait for itself.
    idle_.wait(lock, [&] { return pending_.empty() && current_ == nullptr; });
}

void AsynchronousPublisher::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    wake_.notify_one();
    // The lock is released by now, because the thread needs it to see stopping_ and leave its
    // loop. The factory may go only after the thread it made.
    ZUVOsapiThreadFactory_deleteThread(factory_, thread_);
    if (ownedFactory_ != nullptr) ZUVOsapiThreadFactory_delete(ownedFactory_);
    delete this;
}

// ---- Queues -------------------------------------------------------------------------

FlowQueue *attachQueue(PRESFlowController *controller, const FlowTarget &target, int32_t priority,
                       const ZUVNtpTime &latencyBudget) {
    if (controller == nullptr || target.deliver == nullptr) return nullptr;
    FlowControllerTable *table = tableOf(controller->participant);
    {
        std::lock_guard<std::mutex> lock(table->publisherMutex);
        // The thread starts with the first queue, so a participant without paced writers has none.
        // The mutex keeps two first attachments from starting one each.
        if (table->publisher == nullptr) {
            table->publisher = AsynchronousPublisher::start(controller->participant->threadFactories[2]);
            if (table->publisher == nullptr) return nullptr;
        }
    }
    auto *q = new (std::nothrow) FlowQueue();
    if (q == nullptr) return nullptr;
    q->controller = controller;
    q->target = target;
    q->priority = priority;
    q->latencyBudget = latencyBudget;
    std::lock_guard<std::mutex> lock(controller->mutex);
    // The caller may have found the controller before it was unlinked; unlink() sets the flag
    // under this same mutex.
    if (controller->destroyed) {
        delete q;
        return nullptr;
    }
    try {
        controller->queues.push_back(q);
    } catch (...) {
        delete q;
        return nullptr;
    }
    return q;
}

bool enqueue(FlowQueue *queue, SerializedSample *sample) {
    PRESFlowController *c = queue->controller;
    bool wanted = false;
    {
        std::lock_guard<std::mutex> lock(c->mutex);
        // A refused sample is not retained and remains the caller's to handle.
        if (queue->detached) return false;
        const ZUVNtpTime deadline = addTime(monotonicNow(), queue->latencyBudget);
        FlowQueue::Entry entry{sample, c->nextOrder++, deadline};
        // The end of a coherent set carries no data and costs no tokens, so it is not asked for
        // pieces.
        if (queue->target.pieces != nullptr && sample->kind != kSampleCoherentSetEnd) {
            entry.pieces =
                std::max<uint32_t>(1, queue->target.pieces(queue->target.context, sample, &entry.pieceOctets));
            // Without a piece size the cost of a piece cannot be worked out, so the sample goes
            // whole.
            if (entry.pieceOctets == 0) entry.pieces = 1;
        }
        try {
            queue->samples.push_back(entry);
        } catch (...) {
            return false;
        }
        // Retained after the push, so a failed push leaves no reference behind, and under the
        // lock, so the publisher cannot take and release the sample first.
        sample->retain();
        ++queue->enqueued;
        wanted = mayWant(c);
    }
    // Without tokens no drain is asked for: the sample stays queued until runPeriod() fills the
    // bucket. The request comes after the controller's lock is released, which keeps the
    // publisher's own mutex out of it.
    if (wanted) requestDrain(c);
    return true;
}

void detachQueue(FlowQueue *queue) {
    if (queue == nullptr) return;
    PRESFlowController *c = queue->controller;
    std::unique_lock<std::mutex> lock(c->mutex);
    queue->detached = true;
    // Out of the list, the queue is not picked again, and inFlight can only fall as deliveries and
    // flushes settle.
    c->queues.erase(std::remove(c->queues.begin(), c->queues.end(), queue), c->queues.end());
    if (queue->inFlight > 0) {
        // The publisher is looked up by hand under publisherMutex, nested in the controller's
        // mutex; other code must not take these two the other way round.
        AsynchronousPublisher *publisher = nullptr;
        {
            FlowControllerTable *table = tableOf(c->participant);
            std::lock_guard<std::mutex> inner(table->publisherMutex);
            publisher = table->publisher;
        }
        if (publisher != nullptr && publisher->onThisThread()) {
            // Detached by its own delivery: freed when that returns.
            queue->freeWhenIdle = true;
            return;
        }
        // Waiting releases the mutex, which settle() needs to lower the count.
        c->progress.wait(lock, [&] { return queue->inFlight == 0; });
    }
    lock.unlock();
    // Samples and repairs not sent by now are dropped with the queue.
    freeQueue(queue);
}

int waitUntilSent(FlowQueue *queue, const ZUVNtpTime &timeout) {
    PRESFlowController *c = queue->controller;
    std::unique_lock<std::mutex> lock(c->mutex);
    // Fixed at the call, so later samples do not prolong the wait: with 7 enqueued and 4 done it
    // ends at 7 done, even if 9 have been enqueued by then. Counting works because a queue's
    // samples leave in order.
    const uint64_t target = queue->enqueued;
    auto sent = [&] { return queue->done >= target; };
    if (isInfinite(timeout)) {
        c->progress.wait(lock, sent);
        return ZUV_RESULT_OK;
    }
    const auto wait = std::chrono::nanoseconds(toNanoseconds(timeout));
    return c->progress.wait_for(lock, wait, sent) ? ZUV_RESULT_OK : ZUV_RESULT_TIMEOUT;
}

bool submitRepair(FlowQueue *queue, zuv::rtps::RepairDatagram &&datagram) {
    PRESFlowController *c = queue->controller;
    bool wanted = false;
    {
        std::lock_guard<std::mutex> lock(c->mutex);
        if (queue->detached || queue->target.sendRepair == nullptr) return false;
        // A datagram marked so makes the queued ones of its topic obsolete. They go before the
        // size check, so their octets do not count against the newcomer.
        if (datagram.replaces) {
            std::erase_if(queue->repairs, [&](const zuv::rtps::RepairDatagram &r) {
                if (r.topic != datagram.topic) return false;
                queue->repairOctets -= r.octets.size();
                return true;
            });
        }
        // The limit is 4 << 20 = 4194304 octets per queue; a datagram that reaches it exactly
        // still fits.
        if (queue->repairOctets + datagram.octets.size() > kMaxRepairOctets) return false;
        try {
            queue->repairs.push_back(std::move(datagram));
        } catch (...) {
            return false;
        }
        // Read from the queued copy, as datagram itself was moved from.
        queue->repairOctets += queue->repairs.back().octets.size();
        wanted = mayWant(c);
    }
    if (wanted) requestDrain(c);
    return true;
}

size_t queuedRepairCount(FlowQueue *queue) {
    std::lock_guard<std::mutex> lock(queue->controller->mutex);
    return queue->repairs.size();
}

size_t queuedCount(FlowQueue *queue) {
    std::lock_guard<std::mutex> lock(queue->controller->mutex);
    return queue->samples.size();
}

// Lets a writer enqueue without knowing about flow controllers: the sink carries the queue as its
// context, so it is usable only as long as the queue lives.
AsynchronousSink sinkOf(FlowQueue *queue) {
    AsynchronousSink sink;
    sink.enqueue = [](void *context, SerializedSample *sample) {
        return enqueue(static_cast<FlowQueue *>(context), sample);
    };
    sink.context = queue;
    return sink;
}

FlowQueue *attachWriter(PRESFlowController *controller, LocalWriter *writer, int32_t priority,
                        const ZUVNtpTime &latencyBudget) {
    if (writer == nullptr) return nullptr;
    FlowTarget target;
    // The lambdas capture nothing and get the writer back from context, which lets them serve as
    // plain callbacks of the target.
    target.deliver = [](void *context, SerializedSample *sample) {
        return static_cast<LocalWriter *>(context)->deliverQueued(sample);
    };
    target.deliverHeld = [](void *context, SerializedSample *sample) {
        return static_cast<LocalWriter *>(context)->deliverQueued(sample, UINT32_MAX, true);
    };
    target.flush = [](void *context) { static_cast<LocalWriter *>(context)->flushWire(); };
    target.pieces = [](void *context, const SerializedSample *sample, uint32_t *pieceOctets) {
        return static_cast<const LocalWriter *>(context)->wirePieces(sample, pieceOctets);
    };
    target.deliverPieces = [](void *context, SerializedSample *sample, uint32_t first, uint32_t count, uint32_t total) {
        return static_cast<LocalWriter *>(context)->deliverQueuedPieces(sample, first, count, total);
    };
    target.sendRepair = [](void *context, const zuv::rtps::RepairDatagram &datagram) {
        return static_cast<LocalWriter *>(context)->sendWireRepair(datagram);
    };
    target.context = writer;
    FlowQueue *queue = attachQueue(controller, target, priority, latencyBudget);
    if (queue != nullptr) {
        // finish() uses this to take the queue away from its writer when the participant goes; a
        // queue attached without a writer keeps null.
        queue->writer = writer;
        writer->setFlowQueue(queue, sinkOf(queue));
    }
    return queue;
}

int attachWriter(PRESParticipant *participant, PRESFlowController *controller, LocalWriter *writer, int32_t priority,
                 const ZUVNtpTime &latencyBudget) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr || controller == nullptr || writer == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    // Held across the attachment: the controller cannot go meanwhile.
    std::lock_guard<std::recursive_mutex> lock(table->mutex);
    // Compared by address under the table's lock, before the controller is followed.
    if (std::find(table->controllers.begin(), table->controllers.end(), controller) == table->controllers.end()) {
        return ZUV_RESULT_PRECONDITION_NOT_MET;  // not one of the participant's (any more)
    }
    return attachWriter(controller, writer, priority, latencyBudget) != nullptr ? ZUV_RESULT_OK
                                                                                : ZUV_RESULT_OUT_OF_RESOURCES;
}

void detachWriter(LocalWriter *writer) {
    if (writer == nullptr) return;
    if (FlowQueue *queue = writer->takeFlowQueue()) detachQueue(queue);
}

// ---- Periods -----------------------------------------------------------------------

void runPeriod(PRESFlowController *controller) {
    bool wanted = false;
    {
        std::lock_guard<std::mutex> lock(controller->mutex);
        // The fill comes before the leak, so an idle period nets the two: with 10 added and all
        // leaked the bucket is back at 0, while with 10 added and 4 leaked it gains 6 until the
        // maximum.
        fill(controller);
        if (anyQueued(controller)) {
            controller->leakPending = true;
            wanted = mayWant(controller);
        }
        // With nothing queued, or no tokens to send with, no drain will come to do the leak, so it
        // is done here; this also clears leakPending.
        if (!wanted) leak(controller);
    }
    if (wanted) requestDrain(controller);
}

int64_t tokensOf(PRESFlowController *controller) {
    std::lock_guard<std::mutex> lock(controller->mutex);
    // -1 stands for unlimited; a counted bucket does not go below 0, so the two cannot be
    // confused.
    return controller->unlimited ? -1 : controller->tokens;
}

void waitUntilPublisherIdle(PRESParticipant *participant) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr) return;
    AsynchronousPublisher *publisher = nullptr;
    {
        std::lock_guard<std::mutex> lock(table->publisherMutex);
        publisher = table->publisher;
    }
    if (publisher != nullptr) publisher->waitIdle();
}

// ---- Table ---------------------------------------------------------------------------

FlowControllerTable *newFlowControllerTable() { return new (std::nothrow) FlowControllerTable(); }

void deleteFlowControllerTable(PRESParticipant *participant) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr) return;
    // Takes one controller at a time and releases the table's lock before finish(), which calls
    // into writers and the finalizer and waits for the publisher.
    while (true) {
        PRESFlowController *c = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(table->mutex);
            if (table->controllers.empty()) break;
            c = table->controllers.back();
        }
        unlink(participant, c, true);
        finish(c);
    }
    // The publisher outlasts the controllers, because finish() asks it to forget each one; the
    // participant's pointer is cleared later still, since tableOf() reads it.
    if (table->publisher != nullptr) table->publisher->stop();
    participant->flowControllers = nullptr;
    delete table;
}

}  // namespace zuv::pres

extern "C" {

PRESFlowController *PRESParticipant_createFlowController(PRESParticipant *participant, int *failReason,
                                                         const char *name, int isVendorSpecific,
                                                         const PRESFlowControllerProperty *property, REDAWorker *) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr || name == nullptr || name[0] == '\0' || property == nullptr || !validProperty(*property)) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    int32_t size = 0;
    int32_t alignment = 0;
    {
        // Copied out and released before the table's lock is taken, so the two are not nested
        // here.
        std::lock_guard<std::mutex> lock(participant->mutex);
        size = participant->property.flowControllerUserObjectSize;
        alignment = participant->property.flowControllerUserObjectAlignment;
    }
    // Held from the name check to the return, so that two calls with one name cannot both succeed.
    // The lookup locks again, which the recursive mutex allows.
    std::unique_lock<std::recursive_mutex> lock(table->mutex);
    if (PRESParticipant_lookupFlowController(participant, name, nullptr) != nullptr) {
        setReason(failReason, ZUV_RESULT_NAME_NOT_UNIQUE);
        return nullptr;
    }
    auto *c = new (std::nothrow) PRESFlowController();
    bool ok = c != nullptr;
    if (ok) {
        c->participant = participant;
        c->vendorSpecific = isVendorSpecific != 0;
        c->property = *property;
        c->timer = participant->database != nullptr ? ZUVEventActiveDatabase_getTimer(participant->database) : nullptr;
        // The bucket starts as a period just ended with nothing to send.
        fill(c);
        // With 10 added and all leaked it starts at 0 and sends from the first tick on; with no
        // leak it starts with 10.
        leak(c);
        try {
            c->name = name;
            table->controllers.push_back(c);
        } catch (...) {
            ok = false;
        }
    }
    ok = ok && allocateUserObject(c, size, alignment) && schedule(c);
    // Undoes whatever was reached: the erase finds nothing if the controller was not added,
    // unschedule() accepts a tick of 0, and freeController() a missing user object.
    if (!ok) {
        if (c != nullptr) {
            table->controllers.erase(std::remove(table->controllers.begin(), table->controllers.end(), c),
                                     table->controllers.end());
            unschedule(c);
            freeController(c);
        }
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    return c;
}

int PRESParticipant_destroyFlowController(PRESParticipant *participant, int *failReason, PRESFlowController *controller,
                                          REDAWorker *) {
    if (tableOf(participant) == nullptr || controller == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // A controller that writers still use is refused here and stays as it was.
    const int rc = unlink(participant, controller, false);
    if (rc != ZUV_RESULT_OK) {
        setReason(failReason, rc);
        return 0;
    }
    finish(controller);
    return 1;
}

int PRESParticipant_destroyCustomFlowControllers(PRESParticipant *participant, int *failReason, REDAWorker *worker) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Collected first, because destroying a controller erases it from the vector this loop walks.
    std::vector<PRESFlowController *> custom;
    {
        std::lock_guard<std::recursive_mutex> lock(table->mutex);
        for (PRESFlowController *c : table->controllers) {
            if (c->vendorSpecific) continue;
            try {
                custom.push_back(c);
            } catch (...) {
                setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
                return 0;
            }
        }
    }
    for (PRESFlowController *c : custom) {
        // Stops at the first refusal, for instance a controller still in use; those before it are
        // gone, and the reason is the one set for it.
        if (!PRESParticipant_destroyFlowController(participant, failReason, c, worker)) return 0;
    }
    return 1;
}

PRESFlowController *PRESParticipant_lookupFlowController(PRESParticipant *participant, const char *name, REDAWorker *) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr || name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(table->mutex);
    for (PRESFlowController *c : table->controllers) {
        if (c->name == name) return c;
    }
    return nullptr;
}

int PRESParticipant_lockAllFlowControllers(PRESParticipant *participant, int *failReason, REDAWorker *) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // Stays locked on return and must be unlocked by the same thread. That thread can still look
    // up, create and iterate meanwhile, since the mutex is recursive.
    table->mutex.lock();
    return 1;
}

int PRESParticipant_unlockAllFlowControllers(PRESParticipant *participant, int *failReason, REDAWorker *) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    table->mutex.unlock();
    return 1;
}

int32_t PRESParticipant_getFlowControllerCount(PRESParticipant *participant) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(table->mutex);
    return int32_t(table->controllers.size());
}

int PRESParticipant_getFlowControllerIterator(PRESParticipant *participant, int *failReason,
                                              PRESFlowControllerIterator *iterator, REDAWorker *) {
    if (tableOf(participant) == nullptr || iterator == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    // The iterator is just a position and holds no lock. A controller erased between two steps
    // moves the later ones down, and one could be passed over; holding the lock of
    // PRESParticipant_lockAllFlowControllers() across the iteration prevents that.
    iterator->index = 0;
    return 1;
}

PRESFlowController *PRESParticipant_getNextFlowController(PRESParticipant *participant,
                                                          PRESFlowControllerIterator *iterator) {
    FlowControllerTable *table = tableOf(participant);
    if (table == nullptr || iterator == nullptr || iterator->index < 0) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(table->mutex);
    if (size_t(iterator->index) >= table->controllers.size()) return nullptr;
    return table->controllers[size_t(iterator->index++)];
}

void PRESParticipant_returnFlowControllerIterator(PRESParticipant *, PRESFlowControllerIterator *iterator) {
    // A negative index makes PRESParticipant_getNextFlowController() return null from now on.
    if (iterator != nullptr) iterator->index = -1;
}

void *PRESFlowController_getUserObject(const PRESFlowController *self) {
    return self != nullptr ? self->userObject : nullptr;
}

const char *PRESFlowController_getName(const PRESFlowController *self, REDAWorker *) {
    return self != nullptr ? self->name.c_str() : nullptr;
}

int PRESFlowController_isVendorSpecific(const PRESFlowController *self) {
    return self != nullptr && self->vendorSpecific ? 1 : 0;
}

PRESParticipant *PRESFlowController_getParticipant(const PRESFlowController *self) {
    return self != nullptr ? self->participant : nullptr;
}

int PRESFlowController_getProperty(const PRESFlowController *self, PRESFlowControllerProperty *property, REDAWorker *) {
    if (self == nullptr || property == nullptr) return 0;
    // The const is cast away to lock the mutex; the controller's values are not changed.
    auto *c = const_cast<PRESFlowController *>(self);
    std::lock_guard<std::mutex> lock(c->mutex);
    *property = c->property;
    return 1;
}

int PRESFlowController_setProperty(PRESFlowController *self, const PRESFlowControllerProperty *property, REDAWorker *) {
    if (self == nullptr || property == nullptr || !validProperty(*property)) return 0;
    bool periodChanged = false;
    bool wanted = false;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        const PRESFlowControllerProperty &old = self->property;
        // The scheduling policy and whether the period is infinite are fixed at creation; a change
        // of either is refused before anything is written.
        if (property->schedulingPolicy != old.schedulingPolicy || property->isPeriodInfinite != old.isPeriodInfinite) {
            return 0;
        }
        // Compared before the assignment below, because old refers to the very property that is
        // overwritten.
        periodChanged = ZUVNtpTime_compare(&property->period, &old.period) != 0;
        self->property = *property;
        const int32_t max = property->maxTokens;
        // A lowered maximum takes effect at once: 80 tokens held under a new maximum of 50 become
        // 50, and an unlimited bucket becomes a full one of 50.
        if (max >= 0 && (self->unlimited || self->tokens > max)) {
            self->unlimited = false;
            self->tokens = max;
        }
        wanted = anyQueued(self) && mayWant(self);
    }
    // Called with the controller's mutex released, since schedule() takes timerMutex first and
    // then that mutex.
    if (periodChanged && !schedule(self)) return 0;
    if (wanted) requestDrain(self);
    return 1;
}

int PRESFlowController_triggerFlow(PRESFlowController *self, REDAWorker *) {
    if (self == nullptr) return 0;
    // Runs a whole period, fill and leak included, on the caller's thread, in addition to the
    // ticks of a finite period; the sending itself is left to the publisher.
    runPeriod(self);
    return 1;
}

}  // extern "C"
