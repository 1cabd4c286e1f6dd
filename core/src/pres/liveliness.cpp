// The participant's inter-participant (liveliness) object and its
// locator-ping channel: their property and life cycle, and for the channel
// the pings of its participant's wire and the reports of what answered.
#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "disc/wire_discovery.h"
#include "pres/engine_common.h"
#include "pres/participant_private.h"
#include "qolvcore/pres_liveliness.h"
#include "qolvcore/pres_locator_reachability.h"

namespace {

// The state starts at Created and moves to Enabled, and ShutDown is final: enabling is refused
// from then on, while shutting down is accepted from every state.
enum class State { Created, Enabled, ShutDown };

// What both objects share: the participant they serve and their state.
struct Channel {
    // The four pointers are borrowed: the objects built on this struct store them and do not free
    // them, so the participant has to outlive its channel.
    PRESParticipant *participant = nullptr;
    COMMENDFacade *facade = nullptr;
    REDAExclusiveArea *tableArea = nullptr;
    REDAExclusiveArea *recordArea = nullptr;
    // Guards state and, in the objects below, shutdownWriters and pinging. It is mutable so that
    // the const queries can lock it.
    mutable std::mutex mutex;
    State state = State::Created;

    // Enabling twice succeeds both times; only a channel already shut down gives 0.
    int enable() {
        std::lock_guard<std::mutex> lock(mutex);
        if (state == State::ShutDown) return 0;
        state = State::Enabled;
        return 1;
    }
    int shutdown() {
        std::lock_guard<std::mutex> lock(mutex);
        state = State::ShutDown;
        return 1;
    }
    // The answer is a snapshot: another thread may change the state as soon as the lock is
    // released.
    bool is(State s) const {
        std::lock_guard<std::mutex> lock(mutex);
        return state == s;
    }
};

}  // namespace

struct PRESInterParticipant {
    Channel channel;
    PRESLivelinessProperty property{};
    // Bits are only added here, so a writer once marked as shut down stays marked for the life of
    // the object.
    uint32_t shutdownWriters = 0;
};

namespace {

// What the participant's wire asks of the channel and tells it: shared
// with the wire, so that it outlives a wire still holding it.
class PingSink final : public zuv::disc::ReachabilitySink {
public:
    explicit PingSink(const PRESGuid &participant) : participant_(participant) {}

    // Guids are compared with samePrefix, as in suspend and resume, so a stored guid also answers
    // for others that share its prefix.
    bool pingSuspended(const PRESGuid &remote) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(suspended_.begin(), suspended_.end(),
                           [&](const PRESGuid &g) { return zuv::pres::samePrefix(g, remote); });
    }
    bool suspend(const PRESGuid &remote) {
        std::lock_guard<std::mutex> lock(mutex_);
        // An entry already there counts as success and is not added twice. Suspensions therefore
        // do not nest: after two calls of suspend, one resume lifts the suspension and a second
        // resume returns false.
        if (std::any_of(suspended_.begin(), suspended_.end(),
                        [&](const PRESGuid &g) { return zuv::pres::samePrefix(g, remote); })) {
            return true;
        }
        try {
            // Growing the list can run out of memory. The exception is turned into false, and the
            // remote is then not suspended.
            suspended_.push_back(remote);
        } catch (...) {
            return false;
        }
        return true;
    }
    bool resume(const PRESGuid &remote) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = std::find_if(suspended_.begin(), suspended_.end(),
                                        [&](const PRESGuid &g) { return zuv::pres::samePrefix(g, remote); });
        if (found == suspended_.end()) return false;
        suspended_.erase(found);
        return true;
    }
    // Waits for a report being handed over.
    void setListener(const PRESLocatorPingReportListener &listener) {
        // report reads and calls listener_ under this same lock, so once this method returns the
        // former listener is not called again and its data may be released. A listener must not
        // replace itself from inside onReport, since its own thread already holds the lock.
        std::lock_guard<std::mutex> lock(reporting_);
        listener_ = listener;
    }
    void report(const std::vector<PRESLocator> &reachable) override {
        std::vector<PRESLocatorReachabilityNode> nodes;
        try {
            // The vector gets its full size before linking starts, because the list is given the
            // addresses of its elements and later growth would move them.
            nodes.resize(reachable.size());
        } catch (const std::bad_alloc &) {
            return;  // the next change is reported
        }
        PRESLocatorReachabilitySample sample;
        PRESLocatorReachabilitySample_initialize(&sample);
        sample.participantGuid = participant_;
        for (size_t i = 0; i < nodes.size(); ++i) {
            // Each node and its locator live in this call's own vector, so a listener that wants
            // to keep them must copy them before it returns. With no reachable locator the
            // listener is still called, with an empty list.
            nodes[i].node = REDA_INLINE_LIST_NODE_INITIALIZER;
            nodes[i].locator = reachable[i];
            (void)REDAInlineList_addNodeToBack(&sample.locatorList, &nodes[i].node);
        }
        // Taken only after the sample is built, and held across the callback. mutex_ is not held
        // here, so a listener may suspend or resume remotes from within its report.
        std::lock_guard<std::mutex> lock(reporting_);
        if (listener_.onReport != nullptr) listener_.onReport(listener_.listenerData, &sample);
    }

private:
    // A copy, so that a report can still name its participant when a wire holds the sink longer
    // than the channel exists.
    const PRESGuid participant_;
    std::mutex mutex_;  // suspended_
    std::vector<PRESGuid> suspended_;
    std::mutex reporting_;  // held while a report is handed over
    PRESLocatorPingReportListener listener_{};
};

int64_t nanosecondsOf(const ZUVNtpTime &t) {
    // An infinite time becomes a very large finite one; a quarter of the range leaves room to add
    // it to a clock value without overflow.
    if (ZUVNtpTime_isInfinite(&t)) return INT64_MAX / 4;
    // frac counts units of 1/2^32 second. For sec 2 and frac 0x80000000 the product shifted down
    // gives 500,000,000, so the result is 2,500,000,000. The product of a 32-bit fraction and 10^9
    // fits in 64 unsigned bits.
    return t.sec * 1'000'000'000LL + int64_t((uint64_t(t.frac) * 1'000'000'000ull) >> 32);
}

}  // namespace

struct PRESLocatorPingChannel {
    Channel channel;
    PRESLocatorPingProperty property{};
    // Made when the channel is created and never replaced, so the functions below use it without a
    // null check.
    std::shared_ptr<PingSink> sink;
    // Tells whether a start has yet to be undone; it lets a repeated enable or stop return early.
    bool pinging = false;  // guarded by channel.mutex
};

namespace {

// The participant's wire pings for the channel (a participant without a
// wire has no remote participant to ping).
void startPings(PRESLocatorPingChannel *self) {
    PRESParticipant *participant = self->channel.participant;
    zuv::disc::LocatorPingSettings settings;
    settings.assertPeriodNs = nanosecondsOf(self->property.assertPeriod);
    settings.changeDetectionPeriodNs = nanosecondsOf(self->property.changeDetectionPeriod);
    // The lease comes from the participant's own property, unlike the two periods, which are the
    // channel's.
    settings.leaseNs = nanosecondsOf(participant->property.presentation.locatorReachabilityLeaseDuration);
    // The shared pointer keeps the wire alive during the call, even if its participant lets go of
    // it meanwhile. Without a wire nothing is started, and enabling still succeeds.
    std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(participant->guid);
    if (wire != nullptr) wire->startLocatorPings(settings, self->sink);
}

void stopPings(PRESLocatorPingChannel *self) {
    {
        // The flag is cleared under the lock so that one caller alone goes on to stop the pings.
        // The lock is dropped before the steps below, because setListener may wait for a running
        // report whose listener asks isEnabled, which needs this mutex.
        std::lock_guard<std::mutex> lock(self->channel.mutex);
        if (!self->pinging) return;
        self->pinging = false;
    }
    std::shared_ptr<zuv::disc::WireDiscovery> wire = zuv::disc::wireOf(self->channel.participant->guid);
    if (wire != nullptr) wire->stopLocatorPings();
    // A report under way ends before the listener goes.
    self->sink->setListener(PRESLocatorPingReportListener{});
}

}  // namespace

extern "C" {

PRESInterParticipant *PRESInterParticipant_new(PRESParticipant *participant, COMMENDFacade *facade,
                                               REDAExclusiveArea *tableArea, REDAExclusiveArea *recordArea,
                                               const PRESLivelinessProperty *property, REDAWorker *) {
    // Only the participant and the property are required; the facade and the areas are stored as
    // they come, null included.
    if (participant == nullptr || property == nullptr) return nullptr;
    auto *self = new (std::nothrow) PRESInterParticipant();
    if (self == nullptr) return nullptr;
    self->channel.participant = participant;
    self->channel.facade = facade;
    self->channel.tableArea = tableArea;
    self->channel.recordArea = recordArea;
    self->property = *property;
    return self;
}

int PRESInterParticipant_enable(PRESInterParticipant *self, REDAWorker *) {
    return self != nullptr ? self->channel.enable() : 0;
}

int PRESInterParticipant_isEnabled(const PRESInterParticipant *self) {
    return self != nullptr && self->channel.is(State::Enabled) ? 1 : 0;
}

int PRESInterParticipant_shutdown(PRESInterParticipant *self, REDAWorker *) {
    return self != nullptr ? self->channel.shutdown() : 0;
}

int PRESInterParticipant_isShutdown(const PRESInterParticipant *self) {
    return self != nullptr && self->channel.is(State::ShutDown) ? 1 : 0;
}

int PRESInterParticipant_shutdownWriter(PRESInterParticipant *self, uint32_t writerSelector, REDAWorker *) {
    constexpr uint32_t kWriters =
        PRES_INTER_PARTICIPANT_WRITER_LIVELINESS | PRES_INTER_PARTICIPANT_WRITER_SECURE_LIVELINESS;
    // A selector naming neither liveliness writer is refused, and bits other than these two are
    // masked out before they are recorded. The state of the object plays no part.
    if (self == nullptr || (writerSelector & kWriters) == 0) return 0;
    std::lock_guard<std::mutex> lock(self->channel.mutex);
    self->shutdownWriters |= writerSelector & kWriters;
    return 1;
}

uint32_t PRESInterParticipant_getShutdownWriters(const PRESInterParticipant *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->channel.mutex);
    return self->shutdownWriters;
}

void PRESInterParticipant_getProperty(const PRESInterParticipant *self, PRESLivelinessProperty *property) {
    // The property is set at creation and not changed afterwards, so it is copied without the
    // lock. With a null argument the caller's structure is left untouched.
    if (self != nullptr && property != nullptr) *property = self->property;
}

void PRESInterParticipant_delete(PRESInterParticipant *self, REDAWorker *) { delete self; }

PRESLocatorPingChannel *PRESLocatorPingChannel_new(PRESParticipant *participant, COMMENDFacade *facade,
                                                   REDAExclusiveArea *tableArea, REDAExclusiveArea *recordArea,
                                                   const PRESLocatorPingProperty *property, REDAWorker *) {
    if (participant == nullptr || property == nullptr) return nullptr;
    auto *self = new (std::nothrow) PRESLocatorPingChannel();
    if (self == nullptr) return nullptr;
    try {
        // Allocation may throw, and no exception may leave a function with C linkage, so the
        // half-built channel is freed and null returned.
        self->sink = std::make_shared<PingSink>(participant->guid);
    } catch (...) {
        delete self;
        return nullptr;
    }
    self->channel.participant = participant;
    self->channel.facade = facade;
    self->channel.tableArea = tableArea;
    self->channel.recordArea = recordArea;
    self->property = *property;
    return self;
}

int PRESLocatorPingChannel_enable(PRESLocatorPingChannel *self, REDAWorker *) {
    // The state is changed first, so a channel that was shut down never reaches the start of the
    // pings.
    if (self == nullptr || !self->channel.enable()) return 0;
    {
        std::lock_guard<std::mutex> lock(self->channel.mutex);
        // A second enable reports success without starting the pings again.
        if (self->pinging) return 1;
        self->pinging = true;
    }
    startPings(self);
    return 1;
}

void PRESLocatorPingChannel_setReportListener(PRESLocatorPingChannel *self,
                                              const PRESLocatorPingReportListener *listener) {
    if (self == nullptr) return;
    // A null listener installs an empty one, whose null onReport makes report skip the call.
    // Either way this waits for a report in progress.
    self->sink->setListener(listener != nullptr ? *listener : PRESLocatorPingReportListener{});
}

int PRESLocatorPingChannel_isEnabled(const PRESLocatorPingChannel *self) {
    return self != nullptr && self->channel.is(State::Enabled) ? 1 : 0;
}

int PRESLocatorPingChannel_shutdown(PRESLocatorPingChannel *self, REDAWorker *) {
    if (self == nullptr) return 0;
    // Pings end and the listener is removed before the state changes. A repeated shutdown finds
    // pinging false, skips that work and still returns 1.
    stopPings(self);
    return self->channel.shutdown();
}

void PRESLocatorPingChannel_getProperty(const PRESLocatorPingChannel *self, PRESLocatorPingProperty *property) {
    if (self != nullptr && property != nullptr) *property = self->property;
}

int PRESLocatorPingChannel_suspendPingI(PRESLocatorPingChannel *self, const PRESGuid *remote, REDAWorker *) {
    if (self == nullptr || remote == nullptr) return 0;
    // Works in every state of the channel, so remotes can be suspended before it is enabled. 0
    // means a null argument or no memory.
    return self->sink->suspend(*remote) ? 1 : 0;
}

int PRESLocatorPingChannel_resumePingI(PRESLocatorPingChannel *self, const PRESGuid *remote, REDAWorker *) {
    if (self == nullptr || remote == nullptr) return 0;
    // Gives 0 also when the remote was not suspended.
    return self->sink->resume(*remote) ? 1 : 0;
}

int PRESLocatorPingChannel_isPingSuspended(const PRESLocatorPingChannel *self, const PRESGuid *remote) {
    if (self == nullptr || remote == nullptr) return 0;
    return self->sink->pingSuspended(*remote) ? 1 : 0;
}

void PRESLocatorPingChannel_delete(PRESLocatorPingChannel *self, REDAWorker *) {
    if (self == nullptr) return;
    // Must come before the delete: it waits for a running report and empties the listener. The
    // sink itself may live on while a wire shares it.
    stopPings(self);
    delete self;
}

}  // extern "C"
