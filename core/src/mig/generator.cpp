// The message generator: its property and its tampering listener.
#include "mig/generator.h"

extern "C" {

// Gives access to a generator's property and tampering listener, and passes reports of tampered
// messages to that listener. Both records are copied whole under the generator's mutex, so a
// caller never sees half of a concurrent change. The functions return 1 when done and 0 when
// refused; a notification with no callback set also returns 0.
int MIGGenerator_getProperty(const MIGGenerator *self, MIGGeneratorProperty *property) {
    if (self == nullptr || property == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    *property = self->property;
    return 1;
}

int MIGGenerator_setProperty(MIGGenerator *self, const MIGGeneratorProperty *property) {
    if (self == nullptr || property == nullptr || property->minimumTransportMessageSize < 0 ||
        property->gatherSendBufferCountMax < 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    self->property = *property;
    return 1;
}

int MIGGenerator_setListener(MIGGenerator *self, const MIGGeneratorListener *listener) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    // A null listener clears the callback, and later notifications return 0.
    self->listener = listener != nullptr ? *listener : MIGGeneratorListener{nullptr, nullptr};
    return 1;
}

int MIGGenerator_getListener(const MIGGenerator *self, MIGGeneratorListener *listener) {
    if (self == nullptr || listener == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    *listener = self->listener;
    return 1;
}

int MIGGenerator_notifyTamperedMessage(MIGGenerator *self, const PRESGuid *sourcePrefix, int32_t reason) {
    if (self == nullptr) return 0;
    MIGGeneratorListener listener;
    {
        // The lock covers only the copy, so the callback may itself set or get the listener
        // without deadlock. A call already under way can still use the earlier listener after it
        // is replaced.
        std::lock_guard<std::mutex> lock(self->mutex);
        listener = self->listener;
    }
    if (listener.onTamperedMessage == nullptr) return 0;
    listener.onTamperedMessage(listener.listenerData, sourcePrefix, reason);
    return 1;
}

}  // extern "C"
