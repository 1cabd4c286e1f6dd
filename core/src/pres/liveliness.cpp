// The participant's inter-participant (liveliness) object and its
// locator-ping channel: their property and life cycle.
#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "pres/engine_common.h"
#include "qolvcore/pres_liveliness.h"

namespace {

enum class State { Created, Enabled, ShutDown };

// What both objects share: the participant they serve and their state.
struct Channel {
    PRESParticipant *participant = nullptr;
    COMMENDFacade *facade = nullptr;
    REDAExclusiveArea *tableArea = nullptr;
    REDAExclusiveArea *recordArea = nullptr;
    mutable std::mutex mutex;
    State state = State::Created;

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
    bool is(State s) const {
        std::lock_guard<std::mutex> lock(mutex);
        return state == s;
    }
};

}  // namespace

struct PRESInterParticipant {
    Channel channel;
    PRESLivelinessProperty property{};
    uint32_t shutdownWriters = 0;
};

struct PRESLocatorPingChannel {
    Channel channel;
    PRESLocatorPingProperty property{};
    std::vector<PRESGuid> suspended;  // guarded by channel.mutex
};

extern "C" {

PRESInterParticipant *PRESInterParticipant_new(PRESParticipant *participant, COMMENDFacade *facade,
                                               REDAExclusiveArea *tableArea, REDAExclusiveArea *recordArea,
                                               const PRESLivelinessProperty *property, REDAWorker *) {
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
    if (self != nullptr && property != nullptr) *property = self->property;
}

void PRESInterParticipant_delete(PRESInterParticipant *self, REDAWorker *) { delete self; }

PRESLocatorPingChannel *PRESLocatorPingChannel_new(PRESParticipant *participant, COMMENDFacade *facade,
                                                   REDAExclusiveArea *tableArea, REDAExclusiveArea *recordArea,
                                                   const PRESLocatorPingProperty *property, REDAWorker *) {
    if (participant == nullptr || property == nullptr) return nullptr;
    auto *self = new (std::nothrow) PRESLocatorPingChannel();
    if (self == nullptr) return nullptr;
    self->channel.participant = participant;
    self->channel.facade = facade;
    self->channel.tableArea = tableArea;
    self->channel.recordArea = recordArea;
    self->property = *property;
    return self;
}

int PRESLocatorPingChannel_enable(PRESLocatorPingChannel *self, REDAWorker *) {
    return self != nullptr ? self->channel.enable() : 0;
}

int PRESLocatorPingChannel_isEnabled(const PRESLocatorPingChannel *self) {
    return self != nullptr && self->channel.is(State::Enabled) ? 1 : 0;
}

int PRESLocatorPingChannel_shutdown(PRESLocatorPingChannel *self, REDAWorker *) {
    return self != nullptr ? self->channel.shutdown() : 0;
}

void PRESLocatorPingChannel_getProperty(const PRESLocatorPingChannel *self, PRESLocatorPingProperty *property) {
    if (self != nullptr && property != nullptr) *property = self->property;
}

int PRESLocatorPingChannel_suspendPingI(PRESLocatorPingChannel *self, const PRESGuid *remote, REDAWorker *) {
    if (self == nullptr || remote == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->channel.mutex);
    const auto found = std::find_if(self->suspended.begin(), self->suspended.end(),
                                    [&](const PRESGuid &g) { return zuv::pres::samePrefix(g, *remote); });
    if (found != self->suspended.end()) return 1;
    try {
        self->suspended.push_back(*remote);
    } catch (...) {
        return 0;
    }
    return 1;
}

int PRESLocatorPingChannel_resumePingI(PRESLocatorPingChannel *self, const PRESGuid *remote, REDAWorker *) {
    if (self == nullptr || remote == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->channel.mutex);
    const auto found = std::find_if(self->suspended.begin(), self->suspended.end(),
                                    [&](const PRESGuid &g) { return zuv::pres::samePrefix(g, *remote); });
    if (found == self->suspended.end()) return 0;
    self->suspended.erase(found);
    return 1;
}

int PRESLocatorPingChannel_isPingSuspended(const PRESLocatorPingChannel *self, const PRESGuid *remote) {
    if (self == nullptr || remote == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->channel.mutex);
    return std::any_of(self->suspended.begin(), self->suspended.end(),
                       [&](const PRESGuid &g) { return zuv::pres::samePrefix(g, *remote); })
               ? 1
               : 0;
}

void PRESLocatorPingChannel_delete(PRESLocatorPingChannel *self, REDAWorker *) { delete self; }

}  // extern "C"
