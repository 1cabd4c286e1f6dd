// The core's record of a secure participant's message channel: which
// participant it serves, whether it runs, and the API layer's sample
// record the channel forwarder works on.
#include "qolvcore/pres_security_channel.h"

#include <atomic>
#include <new>

struct PRESSecurityChannel {
    PRESParticipant *participant;
    void *channelData;
    std::atomic<int> enabled;
};

PRESSecurityChannel *PRESSecurityChannel_new(PRESParticipant *participant, void *channelData, REDAWorker *) {
    if (participant == nullptr) return nullptr;
    return new (std::nothrow) PRESSecurityChannel{participant, channelData, {0}};
}

int PRESSecurityChannel_enable(PRESSecurityChannel *self, REDAWorker *) {
    if (self == nullptr) return 0;
    self->enabled.store(1);
    return 1;
}

int PRESSecurityChannel_isEnabled(const PRESSecurityChannel *self) {
    return self != nullptr ? self->enabled.load() : 0;
}

PRESParticipant *PRESSecurityChannel_getParticipant(const PRESSecurityChannel *self) {
    return self != nullptr ? self->participant : nullptr;
}

void *PRESSecurityChannel_getChannelData(const PRESSecurityChannel *self) {
    return self != nullptr ? self->channelData : nullptr;
}

void PRESSecurityChannel_delete(PRESSecurityChannel *self, REDAWorker *) { delete self; }
