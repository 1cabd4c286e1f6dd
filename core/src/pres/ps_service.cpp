// The publish-subscribe service of a participant: its property, listener,
// monitoring status listener and the count of its writer and reader groups.
#include <atomic>
#include <mutex>
#include <new>

#include "pres/listener_engine.h"
#include "pres/participant_private.h"

struct PRESPsService {
    PRESParticipant *participant = nullptr;
    PRESServiceProperty property{};
    PRESPsServiceConfiguration configuration{};
    PRESListenerPair entityFinalizeListener[6]{};
    std::mutex mutex;
    bool enabled = false;
    bool shutDown = false;
    const void *listener = nullptr;
    uint32_t mask = 0;
    const PRESPsServiceStatusListener *statusListener = nullptr;
    int32_t groups[2] = {0, 0};      // writer, reader groups
    int32_t userGroups[2] = {0, 0};  // of which the application's
    std::atomic<uint64_t> spinPerUsec{0};
};

namespace {

void setReason(int *failReason, int reason) {
    if (failReason != nullptr) {
        *failReason = reason;
    }
}

int slotOf(uint8_t kind) {
    switch (kind & 0x3f) {
        case PRES_ENTITY_KIND_WRITER_GROUP: return 0;
        case PRES_ENTITY_KIND_READER_GROUP: return 1;
        default: return -1;
    }
}

}  // namespace

extern "C" {

PRESPsService *PRESPsService_new(int *failReason, PRESParticipant *participant, const PRESServiceProperty *property,
                                 const PRESPsServiceConfiguration *configuration, REDAWorker *) {
    if (participant == nullptr || property == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return nullptr;
    }
    auto *self = new (std::nothrow) PRESPsService();
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return nullptr;
    }
    self->participant = participant;
    self->property = *property;
    if (configuration != nullptr) {
        self->configuration = *configuration;
        self->listener = configuration->listener;
        self->mask = configuration->mask;
        if (configuration->entityFinalizeListener != nullptr) {
            std::copy(configuration->entityFinalizeListener, configuration->entityFinalizeListener + 6,
                      self->entityFinalizeListener);
        }
        self->configuration.entityFinalizeListener = self->entityFinalizeListener;
    }
    if (!zuv::pres::attachService(participant, self)) {
        delete self;
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return nullptr;
    }
    return self;
}

int PRESPsService_enable(PRESPsService *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    if (self->shutDown) {
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return 0;
    }
    self->enabled = true;
    return 1;
}

int PRESPsService_isEnabled(const PRESPsService *self) {
    if (self == nullptr) {
        return 0;
    }
    auto *s = const_cast<PRESPsService *>(self);
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->enabled ? 1 : 0;
}

int PRESPsService_shutdown(PRESPsService *self, int *failReason, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    self->shutDown = true;
    self->statusListener = nullptr;
    return 1;
}

int PRESPsService_delete(PRESPsService *self, int *, REDAWorker *) {
    if (self == nullptr) {
        return 1;
    }
    zuv::pres::detachService(self->participant, self);
    delete self;
    return 1;
}

int PRESPsService_getProperty(const PRESPsService *self, PRESServiceProperty *property) {
    if (self == nullptr || property == nullptr) {
        return 0;
    }
    *property = self->property;
    return 1;
}

int PRESPsService_setListener(PRESPsService *self, int *failReason, const void *listener, uint32_t mask, REDAWorker *) {
    if (self == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->listener = listener;
        self->mask = mask;
    }
    zuv::pres::refreshParticipantInterest(self->participant);
    return 1;
}

int PRESPsService_setStatusListener(PRESPsService *self, const PRESPsServiceStatusListener *listener, REDAWorker *) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    self->statusListener = listener;
    return 1;
}

const PRESPsServiceStatusListener *PRESPsService_getStatusListener(const PRESPsService *self) {
    if (self == nullptr) {
        return nullptr;
    }
    auto *s = const_cast<PRESPsService *>(self);
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->statusListener;
}

int PRESPsService_addGroup(PRESPsService *self, uint8_t kind, int userGroup) {
    const int slot = slotOf(kind);
    if (self == nullptr || slot < 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    ++self->groups[slot];
    if (userGroup) {
        ++self->userGroups[slot];
    }
    return 1;
}

int PRESPsService_removeGroup(PRESPsService *self, uint8_t kind, int userGroup) {
    const int slot = slotOf(kind);
    if (self == nullptr || slot < 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    if (self->groups[slot] == 0 || (userGroup && self->userGroups[slot] == 0)) {
        return 0;
    }
    --self->groups[slot];
    if (userGroup) {
        --self->userGroups[slot];
    }
    return 1;
}

int32_t PRESPsService_getUserGroupCount(const PRESPsService *self, uint8_t kind) {
    const int slot = slotOf(kind);
    if (self == nullptr || slot < 0) {
        return 0;
    }
    auto *s = const_cast<PRESPsService *>(self);
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->userGroups[slot];
}

int PRESPsService_hasGroups(const PRESPsService *self) {
    if (self == nullptr) {
        return 0;
    }
    auto *s = const_cast<PRESPsService *>(self);
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->groups[0] + s->groups[1] > 0 ? 1 : 0;
}

PRESPsService *PRESParticipant_getService(PRESParticipant *self) {
    if (self == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->service;
}

}  // extern "C"

namespace zuv::pres {

PRESListenerPair serviceFinalizeHook(PRESParticipant *participant, int index) {
    PRESPsService *service = PRESParticipant_getService(participant);
    if (service == nullptr || index < 0 || index >= 6) return PRESListenerPair{};
    return service->entityFinalizeListener[index];
}

}  // namespace zuv::pres

extern "C" {

void PRESPsService_setSpinPerMicrosecond(PRESPsService *self, uint64_t spinPerUsec) {
    if (self != nullptr) {
        self->spinPerUsec.store(spinPerUsec);
    }
}

uint64_t PRESPsService_getSpinPerMicrosecond(const PRESPsService *self) {
    return self != nullptr ? self->spinPerUsec.load() : 0;
}

}  // extern "C"

namespace zuv::pres {

PRESParticipant *serviceParticipant(PRESPsService *service) {
    return service != nullptr ? service->participant : nullptr;
}

const void *serviceListenerOf(PRESParticipant *participant, uint32_t *mask) {
    *mask = 0;
    PRESPsService *service = participant != nullptr ? PRESParticipant_getService(participant) : nullptr;
    if (service == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(service->mutex);
    *mask = service->mask;
    return service->listener;
}

}  // namespace zuv::pres
