// The publish-subscribe service of a participant: its property, listener,
// monitoring status listener and instance-state recovery hook, the count
// of its writer and reader groups and its writer-history plug-ins by name.
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "pres/listener_engine.h"
#include "pres/pair_events.h"
#include "pres/participant_private.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_instance_state.h"
#include "qolvcore/pres_writer_history_plugin.h"

using zuv::pres::setReason;

namespace {

// The status listener, shared with the registry of services so that a
// report in flight finishes before the listener is replaced or the service
// goes (its mutex is held across the report).
struct StatusHook {
    std::recursive_mutex mutex;
    const PRESPsServiceStatusListener *listener = nullptr;
    const PRESPsServiceInstanceStateListener *instanceStates = nullptr;
};

}  // namespace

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
    std::shared_ptr<StatusHook> hook = std::make_shared<StatusHook>();
    int32_t groups[2] = {0, 0};      // writer, reader groups
    int32_t userGroups[2] = {0, 0};  // of which the application's
    std::atomic<uint64_t> spinPerUsec{0};
    std::mutex historyPluginsMutex;
    std::map<std::string, PRESWriterHistoryPlugin *, std::less<>> historyPlugins{
        {PRES_WRITER_HISTORY_MEMORY_PLUGIN_NAME, PRESWriterHistoryMemoryPlugin_get()}};
};

namespace {

using Prefix = std::array<uint32_t, 3>;

// The services of the process by their participant's GUID prefix.
struct ServiceRegistry {
    std::mutex mutex;
    std::map<Prefix, std::shared_ptr<StatusHook>> hooks;
};

ServiceRegistry &services() {
    static ServiceRegistry *r = new ServiceRegistry();  // lives as long as the process
    return *r;
}

Prefix prefixOf(const PRESGuid &g) { return {g.hostId, g.appId, g.instanceId}; }

void registerService(PRESPsService *self) {
    ServiceRegistry &r = services();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.hooks[prefixOf(self->participant->guid)] = self->hook;
}

void setHookListener(PRESPsService *self, const PRESPsServiceStatusListener *listener) {
    std::lock_guard<std::recursive_mutex> lock(self->hook->mutex);
    self->hook->listener = listener;
}

void clearHookListeners(PRESPsService *self) {
    std::lock_guard<std::recursive_mutex> lock(self->hook->mutex);
    self->hook->listener = nullptr;
    self->hook->instanceStates = nullptr;
}

void unregisterService(PRESPsService *self) {
    {
        ServiceRegistry &r = services();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.hooks.find(prefixOf(self->participant->guid));
        if (it != r.hooks.end() && it->second == self->hook) r.hooks.erase(it);
    }
    clearHookListeners(self);
}

std::shared_ptr<StatusHook> hookOf(const PRESGuid &participant) {
    ServiceRegistry &r = services();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.hooks.find(prefixOf(participant));
    return it != r.hooks.end() ? it->second : nullptr;
}

// The GUID as the sixteen octets of the wire (each word big-endian).
std::array<uint8_t, 16> octetsOf(const PRESGuid &g) {
    const uint32_t words[4] = {g.hostId, g.appId, g.instanceId, g.objectId};
    std::array<uint8_t, 16> out{};
    for (size_t i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(words[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

void report(const PRESPsServiceStatusListener &l, const zuv::pres::PairEvent &e) {
    using Kind = zuv::pres::PairEvent::Kind;
    const std::array<uint8_t, 16> local = octetsOf(e.local);
    const std::array<uint8_t, 16> other = octetsOf(e.other);
    switch (e.kind) {
        case Kind::kNewMatch:
            if (l.onNewMatchingPair != nullptr) l.onNewMatchingPair(l.listenerData, local.data(), other.data());
            break;
        case Kind::kDeletedMatch:
            if (l.onDeletedMatchingPair != nullptr) l.onDeletedMatchingPair(l.listenerData, local.data(), other.data());
            break;
        case Kind::kNewLocator:
            if (l.onNewWriterLocatorPair != nullptr) l.onNewWriterLocatorPair(l.listenerData, local.data(), &e.locator);
            break;
        case Kind::kDeletedLocator:
            if (l.onDeletedWriterLocatorPair != nullptr) {
                l.onDeletedWriterLocatorPair(l.listenerData, local.data(), &e.locator);
            }
            break;
    }
}

// A local reader's pair with a writer, both recovering instance states:
// matched, the reader's participant is asked to request the writer's
// instance states; unmatched, to forget the request.
void reportRecovering(const PRESPsServiceInstanceStateListener &l, const zuv::pres::PairEvent &e) {
    using Kind = zuv::pres::PairEvent::Kind;
    if (e.kind == Kind::kNewMatch && l.onRecoveringPairMatched != nullptr) {
        PRESInstanceStateRequest request{};
        request.writerGuid = e.other;
        request.writerGroupOid = e.writerGroupOid;
        request.readerGroupOid = e.readerGroupOid;
        request.requestInstanceGuid = e.local;
        request.lastPhysicalSn.high = int32_t(e.lastPhysicalSn >> 32);
        request.lastPhysicalSn.low = uint32_t(e.lastPhysicalSn);
        request.writerSessionId = e.writerSessionId;
        l.onRecoveringPairMatched(l.listenerData, &request);
    } else if (e.kind == Kind::kDeletedMatch && l.onRecoveringPairUnmatched != nullptr) {
        l.onRecoveringPairUnmatched(l.listenerData, &e.local, &e.other);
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
    const auto *forwarder = configuration != nullptr
                                ? static_cast<const PRESBuiltinChannelForwarder *>(configuration->builtinForwarder)
                                : nullptr;
    if (!zuv::pres::attachService(participant, self, forwarder)) {
        delete self;
        setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
        return nullptr;
    }
    registerService(self);
    return self;
}

int PRESPsService_registerWriterHistoryPlugin(PRESPsService *self, int *failReason, const char *name,
                                              PRESWriterHistoryPlugin *plugin, REDAWorker *) {
    if (self == nullptr || name == nullptr || plugin == nullptr) {
        setReason(failReason, ZUV_RESULT_BAD_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->historyPluginsMutex);
    try {
        if (!self->historyPlugins.emplace(name, plugin).second) {
            setReason(failReason, ZUV_RESULT_PRECONDITION_NOT_MET);
            return 0;
        }
    } catch (const std::bad_alloc &) {
        setReason(failReason, ZUV_RESULT_OUT_OF_RESOURCES);
        return 0;
    }
    return 1;
}

PRESWriterHistoryPlugin *PRESPsService_getWriterHistoryPlugin(PRESPsService *self, const char *name, REDAWorker *) {
    if (self == nullptr || name == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(self->historyPluginsMutex);
    auto it = self->historyPlugins.find(std::string_view(name));
    return it != self->historyPlugins.end() ? it->second : nullptr;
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
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->shutDown = true;
    }
    clearHookListeners(self);
    return 1;
}

int PRESPsService_delete(PRESPsService *self, int *, REDAWorker *) {
    if (self == nullptr) {
        return 1;
    }
    unregisterService(self);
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
    setHookListener(self, listener);
    return 1;
}

int PRESPsService_setInstanceStateListener(PRESPsService *self, const PRESPsServiceInstanceStateListener *listener) {
    if (self == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(self->hook->mutex);
    self->hook->instanceStates = listener;
    return 1;
}

const PRESPsServiceStatusListener *PRESPsService_getStatusListener(const PRESPsService *self) {
    if (self == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(self->hook->mutex);
    return self->hook->listener;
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

PRESListenerPair serviceEnableHook(PRESParticipant *participant) {
    PRESPsService *service = PRESParticipant_getService(participant);
    return service != nullptr ? service->configuration.entityEnableListener : PRESListenerPair{};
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

namespace zuv::pres {

void reportPairEvents(const std::vector<PairEvent> &events) {
    for (const PairEvent &e : events) {
        const std::shared_ptr<StatusHook> hook = hookOf(e.local);
        if (hook == nullptr) continue;
        std::lock_guard<std::recursive_mutex> lock(hook->mutex);
        if (hook->listener != nullptr) report(*hook->listener, e);
        if (e.recovering && hook->instanceStates != nullptr) reportRecovering(*hook->instanceStates, e);
    }
}

}  // namespace zuv::pres
