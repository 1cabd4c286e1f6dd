// Read conditions of a core reader: conditions whose trigger follows
// whether the reader's cache holds a sample of their masks.
#include <algorithm>
#include <map>
#include <new>

#include "pres/ps_entities.h"

namespace zuv::pres {

struct ReadCondition {
    PRESPsReader *reader = nullptr;
    PRESCondition *condition = nullptr;
    uint32_t sampleStates = PRES_ANY_STATE_MASK;
    uint32_t viewStates = PRES_ANY_STATE_MASK;
    uint32_t instanceStates = PRES_ANY_STATE_MASK;
    uint32_t streamKinds = PRES_ANY_STATE_MASK;
    bool triggered = false;
    UserObject userObject;
};

namespace {

// Conditions by their core condition, for the getters that take only it.
struct Registry {
    std::mutex mutex;
    std::map<const PRESCondition *, ReadCondition *> byCondition;
};

Registry &registry() {
    static Registry *r = new Registry();  // lives as long as the process
    return *r;
}

ReadCondition *find(const PRESCondition *condition) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byCondition.find(condition);
    return it != r.byCondition.end() ? it->second : nullptr;
}

// A mask with every defined bit set selects any state.
uint32_t widened(uint32_t mask, uint32_t defined) { return (mask & defined) == defined ? PRES_ANY_STATE_MASK : mask; }

// Under the reader's lock: each condition's trigger from the cache.
void cacheChanged(void *context, const ReaderCache &cache) {
    auto *reader = static_cast<PRESPsReader *>(context);
    std::lock_guard<std::mutex> lock(reader->conditionsMutex);
    for (ReadCondition *c : reader->conditions) {
        ReadRequest request;
        request.sampleStates = c->sampleStates;
        request.viewStates = c->viewStates;
        request.instanceStates = c->instanceStates;
        const bool now = cache.anySelected(request);
        if (now != c->triggered) {
            c->triggered = now;
            PRESCondition_set_trigger_value(c->condition, now ? 1 : 0);
        }
    }
}

// Under the reader's lock: one condition's trigger from the cache, set
// even when the recorded value already agrees.
void refreshFromCache(void *context, const ReaderCache &cache) {
    auto *c = static_cast<ReadCondition *>(context);
    std::lock_guard<std::mutex> lock(c->reader->conditionsMutex);
    ReadRequest request;
    request.sampleStates = c->sampleStates;
    request.viewStates = c->viewStates;
    request.instanceStates = c->instanceStates;
    c->triggered = cache.anySelected(request);
    PRESCondition_set_trigger_value(c->condition, c->triggered ? 1 : 0);
}

void destroy(ReadCondition *c, REDAWorker *worker) {
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.byCondition.erase(c->condition);
    }
    callFinalizeHook(serviceFinalizeHook(c->reader->participant, 4), c->userObject.get(), worker);
    PRESCondition_delete(c->condition);
    delete c;
}

int32_t asCoreMask(uint32_t mask) { return mask == PRES_ANY_STATE_MASK ? -1 : int32_t(mask); }

}  // namespace

bool readConditionMasks(PRESPsReader *reader, const PRESCondition *condition, ReadRequest *request) {
    ReadCondition *c = find(condition);
    if (c == nullptr || c->reader != reader) return false;
    request->sampleStates = c->sampleStates;
    request->viewStates = c->viewStates;
    request->instanceStates = c->instanceStates;
    return true;
}

void deleteReadConditions(PRESPsReader *reader, REDAWorker *worker) {
    std::vector<ReadCondition *> gone;
    {
        std::lock_guard<std::mutex> lock(reader->conditionsMutex);
        gone.swap(reader->conditions);
    }
    for (ReadCondition *c : gone) destroy(c, worker);
}

}  // namespace zuv::pres

using namespace zuv::pres;

extern "C" {

PRESCondition *PRESPsReader_createReadCondition(PRESPsReader *self, uint32_t sampleStates, uint32_t viewStates,
                                                uint32_t instanceStates, uint32_t streamKinds, REDAWorker *) {
    if (self == nullptr) return nullptr;
    auto *c = new (std::nothrow) ReadCondition();
    if (c == nullptr) return nullptr;
    c->reader = self;
    c->sampleStates = widened(sampleStates, PRES_READ_SAMPLE_STATE | PRES_NOT_READ_SAMPLE_STATE);
    c->viewStates = widened(viewStates, PRES_NEW_VIEW_STATE | PRES_NOT_NEW_VIEW_STATE);
    c->instanceStates = widened(instanceStates, PRES_ALIVE_INSTANCE_STATE | PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE |
                                                    PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
    c->streamKinds = streamKinds;
    PRESServiceProperty service{};
    PRESPsService_getProperty(PRESParticipant_getService(self->participant), &service);
    if (c->userObject.allocate(service.readConditionUserObjectSize, service.readConditionUserObjectAlignment,
                               "PRESReadConditionUserObject")) {
        c->condition = PRESCondition_new(PRES_CONDITION_KIND_READ, c->userObject.get(), self->group->area);
    }
    if (c->condition == nullptr) {
        delete c;
        return nullptr;
    }
    try {
        {
            Registry &r = registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            r.byCondition[c->condition] = c;
        }
        std::lock_guard<std::mutex> lock(self->conditionsMutex);
        self->conditions.push_back(c);
    } catch (const std::bad_alloc &) {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.byCondition.erase(c->condition);
        PRESCondition_delete(c->condition);
        delete c;
        return nullptr;
    }
    // The trigger starts from what the cache holds now.
    self->local->setCacheWatcher(LocalReader::CacheWatcher{&cacheChanged, self});
    return c->condition;
}

int PRESPsReader_deleteReadCondition(PRESPsReader *self, PRESCondition *condition, REDAWorker *worker) {
    if (self == nullptr || condition == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    ReadCondition *c = nullptr;
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(self->conditionsMutex);
        auto it = std::find_if(self->conditions.begin(), self->conditions.end(),
                               [condition](const ReadCondition *x) { return x->condition == condition; });
        if (it == self->conditions.end()) return ZUV_RESULT_BAD_PARAMETER;
        c = *it;
        self->conditions.erase(it);
        last = self->conditions.empty();
    }
    // Without conditions the reader needs no watcher.
    if (last) self->local->setCacheWatcher(LocalReader::CacheWatcher{});
    destroy(c, worker);
    return ZUV_RESULT_OK;
}

int32_t PRESPsReader_getReadConditionCount(PRESPsReader *self, REDAWorker *) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->conditionsMutex);
    return int32_t(self->conditions.size());
}

PRESCondition *PRESPsReader_getFirstReadCondition(PRESPsReader *self, REDAWorker *) {
    if (self == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(self->conditionsMutex);
    return self->conditions.empty() ? nullptr : self->conditions.front()->condition;
}

PRESCondition *PRESPsReader_getNextReadCondition(PRESPsReader *self, PRESCondition *previous, REDAWorker *) {
    if (self == nullptr || previous == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(self->conditionsMutex);
    auto it = std::find_if(self->conditions.begin(), self->conditions.end(),
                           [previous](const ReadCondition *x) { return x->condition == previous; });
    if (it == self->conditions.end() || ++it == self->conditions.end()) return nullptr;
    return (*it)->condition;
}

void *PRESReadCondition_getUserObject(const PRESCondition *condition) {
    ReadCondition *c = find(condition);
    return c != nullptr ? c->userObject.get() : nullptr;
}

PRESPsReader *PRESReadCondition_getReader(const PRESCondition *condition) {
    ReadCondition *c = find(condition);
    return c != nullptr ? c->reader : nullptr;
}

int32_t PRESPsReadCondition_getSampleStateMask(const PRESCondition *condition) {
    ReadCondition *c = find(condition);
    return c != nullptr ? asCoreMask(c->sampleStates) : 0;
}

int PRESPsReadCondition_refreshTrigger(PRESCondition *condition) {
    ReadCondition *c = find(condition);
    if (c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    c->reader->local->visitCache(&refreshFromCache, c);
    return ZUV_RESULT_OK;
}

int32_t PRESPsReadCondition_getViewStateMask(const PRESCondition *condition) {
    ReadCondition *c = find(condition);
    return c != nullptr ? asCoreMask(c->viewStates) : 0;
}

int32_t PRESPsReadCondition_getInstanceStateMask(const PRESCondition *condition) {
    ReadCondition *c = find(condition);
    return c != nullptr ? asCoreMask(c->instanceStates) : 0;
}

int32_t PRESPsReadCondition_getStreamKindMask(const PRESCondition *condition) {
    ReadCondition *c = find(condition);
    return c != nullptr ? asCoreMask(c->streamKinds) : 0;
}

}  // extern "C"
