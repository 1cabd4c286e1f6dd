// Read conditions of a core reader: conditions whose trigger follows
// whether the reader's cache holds a sample of their masks (and, for
// query and index conditions, passing their further test).  The three
// kinds share one list per reader, in creation order.
#include <algorithm>
#include <map>
#include <new>

#include "pres/read_condition.h"

namespace zuv::pres {

namespace {

// Conditions by their core condition, for the getters that take only it.
struct Registry {
    // Held just for a single lookup, insertion or erasure, with no other lock taken inside, so it
    // can be used whatever else the caller holds.
    std::mutex mutex;
    // The pointers are borrowed. An entry is made by joinReader and must be erased before its
    // condition is deleted.
    std::map<const PRESCondition *, ReadCondition *> byCondition;
};

Registry &registry() {
    static Registry *r = new Registry();  // lives as long as the process
    return *r;
}

// A mask with every defined bit set selects any state.
uint32_t widened(uint32_t mask, uint32_t defined) { return (mask & defined) == defined ? PRES_ANY_STATE_MASK : mask; }

// Under the reader's lock: the sample's information orders with the key.
bool indexAccepts(void *context, const PRESSampleInfo &info, const SerializedSample &) {
    const auto *c = static_cast<const ReadCondition *>(context);
    const PRESIndexOrder &order = c->index->order;
    // Accepts the samples that the index's comparison finds equal to the condition's key, that is,
    // a result of 0; smaller and greater ones are both refused.
    return order.call(order.compare, &info, &c->key) == 0;
}

// The condition's whole selection: its masks and its further test.
ConditionSelection selectionOf(ReadCondition *c) {
    // The selection carries a raw pointer to the condition as its context, so it must not be used
    // after the condition is deleted.
    ConditionSelection request;
    request.sampleStates = c->sampleStates;
    request.viewStates = c->viewStates;
    request.instanceStates = c->instanceStates;
    // A plain read condition gets neither function, so its masks alone decide.
    if (c->kind == PRES_CONDITION_KIND_QUERY) request.accept = &queryAccepts;
    if (c->kind == PRES_CONDITION_KIND_INDEX) request.accept = &indexAccepts;
    request.acceptContext = c;
    return request;
}

// Under the reader's lock: each condition's trigger from the cache.
void cacheChanged(void *context, const ReaderCache &cache) {
    auto *reader = static_cast<PRESPsReader *>(context);
    // Second in the lock order: the reader's lock is already held, and a query condition's filter
    // mutex is taken inside while samples are tested.
    std::lock_guard<std::mutex> lock(reader->conditionsMutex);
    for (ReadCondition *c : reader->conditions) {
        const bool now = cache.anySelected(selectionOf(c));
        // The core condition is told just when the value flips. If it goes false, true, true over
        // three cache changes, the trigger is set once for the last two.
        if (now != c->triggered) {
            c->triggered = now;
            (void)PRESCondition_set_trigger_value(c->condition, now ? 1 : 0);
        }
    }
}

// Under the reader's lock: one condition's trigger from the cache, set
// even when the recorded value already agrees.
void refreshFromCache(void *context, const ReaderCache &cache) {
    auto *c = static_cast<ReadCondition *>(context);
    std::lock_guard<std::mutex> lock(c->reader->conditionsMutex);
    // Computed under the conditions mutex, as in cacheChanged, so the recorded value and the core
    // trigger change together.
    c->triggered = cache.anySelected(selectionOf(c));
    (void)PRESCondition_set_trigger_value(c->condition, c->triggered ? 1 : 0);
}

void forget(const PRESCondition *condition) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.byCondition.erase(condition);
}

// The caller must have taken the condition off the reader's list and released the conditions
// mutex, which is locked here for an index condition.
void destroy(ReadCondition *c, REDAWorker *worker) {
    // Goes first, so that the getters stop finding the condition before anything of it is taken
    // apart.
    forget(c->condition);
    if (c->index != nullptr) {
        std::lock_guard<std::mutex> lock(c->reader->conditionsMutex);
        // The use count is guarded by the conditions mutex, so the decrement needs it although the
        // condition has already left the list.
        --c->index->users;
    }
    // The hook runs while the user object still exists. The core condition was built with a
    // pointer to that object, so it is deleted next, and the memory that owns the object goes
    // last.
    callFinalizeHook(serviceFinalizeHook(c->reader->participant, 4), c->userObject.get(), worker);
    (void)PRESCondition_delete(c->condition);
    delete c;
}

// The any-state mask becomes -1, the core's form with all bits set; any other mask keeps its
// value, so 0x2 gives 2.
int32_t asCoreMask(uint32_t mask) { return mask == PRES_ANY_STATE_MASK ? -1 : int32_t(mask); }

int32_t countOf(PRESPsReader *self, PRESConditionKind kind) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->conditionsMutex);
    return int32_t(std::count_if(self->conditions.begin(), self->conditions.end(),
                                 [kind](const ReadCondition *c) { return c->kind == kind; }));
}

// The first condition of the kind after previous (null: from the start).
PRESCondition *nextOf(PRESPsReader *self, const PRESCondition *previous, PRESConditionKind kind) {
    if (self == nullptr) return nullptr;
    // The position is searched anew at each call rather than kept, so other conditions may come
    // and go between two calls. If previous itself has been removed, the walk ends with null.
    std::lock_guard<std::mutex> lock(self->conditionsMutex);
    auto it = self->conditions.begin();
    if (previous != nullptr) {
        it = std::find_if(it, self->conditions.end(),
                          [previous](const ReadCondition *x) { return x->condition == previous; });
        if (it == self->conditions.end()) return nullptr;
        ++it;
    }
    // The list mixes the kinds. With read A, query B, read C in the list, the next read condition
    // after A is C, and after C comes null.
    it = std::find_if(it, self->conditions.end(), [kind](const ReadCondition *x) { return x->kind == kind; });
    return it != self->conditions.end() ? (*it)->condition : nullptr;
}

}  // namespace

ReadCondition *findCondition(const PRESCondition *condition) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byCondition.find(condition);
    // The registry lock ends here, so the result is a borrowed pointer: the caller has to make
    // sure that the condition is not deleted while it is in use.
    return it != r.byCondition.end() ? it->second : nullptr;
}

// Builds a condition that nobody can find yet. joinReader must follow to put it into the registry
// and the reader's list; a condition that does not get that far goes to discardCondition.
ReadCondition *newCondition(PRESPsReader *reader, const ConditionShape &shape) {
    auto *c = new (std::nothrow) ReadCondition();
    if (c == nullptr) return nullptr;
    c->reader = reader;
    c->kind = shape.kind;
    // A mask with all the defined bits becomes the any-state mask. If the defined bits were 0x3,
    // then 0x3 and 0x7 would both be widened, while 0x1 would stay 0x1 and select that one state.
    c->sampleStates = widened(shape.sampleStates, PRES_READ_SAMPLE_STATE | PRES_NOT_READ_SAMPLE_STATE);
    c->viewStates = widened(shape.viewStates, PRES_NEW_VIEW_STATE | PRES_NOT_NEW_VIEW_STATE);
    c->instanceStates =
        widened(shape.instanceStates, PRES_ALIVE_INSTANCE_STATE | PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE |
                                          PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
    c->streamKinds = shape.streamKinds;
    // If the user object cannot be allocated, no core condition is made, so the one null check
    // below covers both failures.
    if (c->userObject.allocate(shape.userObjectSize, shape.userObjectAlignment, shape.userObjectName)) {
        c->condition = PRESCondition_new(shape.kind, c->userObject.get(), reader->group->area);
    }
    if (c->condition == nullptr) {
        delete c;
        return nullptr;
    }
    return c;
}

// For a condition that is not on the reader's list. Unlike destroy it calls no finalize hook and
// leaves an index's use count alone. Erasing a condition that was not registered does nothing.
void discardCondition(ReadCondition *c) {
    forget(c->condition);
    (void)PRESCondition_delete(c->condition);
    delete c;
}

bool joinReader(ReadCondition *c) {
    PRESPsReader *reader = c->reader;
    try {
        {
            Registry &r = registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            // Registered before it is listed, in a block of its own, so the registry lock and the
            // conditions mutex are not held together.
            r.byCondition[c->condition] = c;
        }
        std::lock_guard<std::mutex> lock(reader->conditionsMutex);
        reader->conditions.push_back(c);
    } catch (const std::bad_alloc &) {
        // Either container may fail to grow. Leaving the try block has released the locks, and
        // discardCondition takes back the registry entry if it was made. The condition is gone
        // when false is returned.
        discardCondition(c);
        return false;
    }
    // The trigger starts from what the cache holds now.
    catchUpFeed(reader);
    reader->local->setCacheWatcher(LocalReader::CacheWatcher{&cacheChanged, reader});
    return true;
}

int leaveReader(PRESPsReader *self, PRESCondition *condition, REDAWorker *worker) {
    if (self == nullptr || condition == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    ReadCondition *c = nullptr;
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(self->conditionsMutex);
        auto it = std::find_if(self->conditions.begin(), self->conditions.end(),
                               [condition](const ReadCondition *x) { return x->condition == condition; });
        // The search covers this reader's list alone, so a condition of another reader is refused
        // as a bad parameter and left intact.
        if (it == self->conditions.end()) return ZUV_RESULT_BAD_PARAMETER;
        c = *it;
        // Off the list first, under the mutex: a cache change that comes later no longer sees the
        // condition, and destroy can run without the lock.
        self->conditions.erase(it);
        last = self->conditions.empty();
    }
    // Without conditions the reader needs no watcher.
    if (last) self->local->setCacheWatcher(LocalReader::CacheWatcher{});
    destroy(c, worker);
    return ZUV_RESULT_OK;
}

void refreshTrigger(ReadCondition *c) {
    catchUpFeed(c->reader);
    // The cache is visited rather than read directly, because refreshFromCache has to run under
    // the reader's lock.
    c->reader->local->visitCache(&refreshFromCache, c);
}

bool readConditionSelection(PRESPsReader *reader, const PRESCondition *condition, ConditionSelection *selection) {
    ReadCondition *c = findCondition(condition);
    // A condition of another reader is refused, since its masks and test would otherwise be
    // applied to the wrong cache.
    if (c == nullptr || c->reader != reader) return false;
    *selection = selectionOf(c);
    return true;
}

void deleteReadConditions(PRESPsReader *reader, REDAWorker *worker) {
    std::vector<ReadCondition *> gone;
    {
        std::lock_guard<std::mutex> lock(reader->conditionsMutex);
        // The whole list is taken in one step, so cacheChanged finds it empty at once and destroy,
        // which may lock the same mutex, runs after it is released.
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
    PRESServiceProperty service{};
    (void)PRESPsService_getProperty(PRESParticipant_getService(self->participant), &service);
    // The kind is not set here, unlike for a query condition; the shape's default is used.
    ConditionShape shape;
    shape.sampleStates = sampleStates;
    shape.viewStates = viewStates;
    shape.instanceStates = instanceStates;
    shape.streamKinds = streamKinds;
    shape.userObjectSize = service.readConditionUserObjectSize;
    shape.userObjectAlignment = service.readConditionUserObjectAlignment;
    shape.userObjectName = "PRESReadConditionUserObject";
    ReadCondition *c = newCondition(self, shape);
    // joinReader frees the condition when it fails, so returning null leaves nothing to clean up.
    return c != nullptr && joinReader(c) ? c->condition : nullptr;
}

int PRESPsReader_deleteReadCondition(PRESPsReader *self, PRESCondition *condition, REDAWorker *worker) {
    return leaveReader(self, condition, worker);
}

int32_t PRESPsReader_getReadConditionCount(PRESPsReader *self, REDAWorker *) {
    return countOf(self, PRES_CONDITION_KIND_READ);
}

PRESCondition *PRESPsReader_getFirstReadCondition(PRESPsReader *self, REDAWorker *) {
    return nextOf(self, nullptr, PRES_CONDITION_KIND_READ);
}

PRESCondition *PRESPsReader_getNextReadCondition(PRESPsReader *self, PRESCondition *previous, REDAWorker *) {
    // nextOf takes null as a request for the first condition. Without this check, a caller that
    // passed on the null from the end of a walk would start over again.
    return previous != nullptr ? nextOf(self, previous, PRES_CONDITION_KIND_READ) : nullptr;
}

int32_t PRESPsReader_getQueryConditionCount(PRESPsReader *self, REDAWorker *) {
    return countOf(self, PRES_CONDITION_KIND_QUERY);
}

PRESCondition *PRESPsReader_getFirstQueryCondition(PRESPsReader *self, REDAWorker *) {
    return nextOf(self, nullptr, PRES_CONDITION_KIND_QUERY);
}

PRESCondition *PRESPsReader_getNextQueryCondition(PRESPsReader *self, PRESCondition *previous, REDAWorker *) {
    // The same guard as for read conditions: null stays the end of the walk.
    return previous != nullptr ? nextOf(self, previous, PRES_CONDITION_KIND_QUERY) : nullptr;
}

void *PRESReadCondition_getUserObject(const PRESCondition *condition) {
    ReadCondition *c = findCondition(condition);
    return c != nullptr ? c->userObject.get() : nullptr;
}

PRESPsReader *PRESReadCondition_getReader(const PRESCondition *condition) {
    ReadCondition *c = findCondition(condition);
    return c != nullptr ? c->reader : nullptr;
}

int32_t PRESPsReadCondition_getSampleStateMask(const PRESCondition *condition) {
    ReadCondition *c = findCondition(condition);
    // Returns the widened mask, not the one given at creation: a caller that named all sample
    // states reads back -1. An unknown condition gives 0.
    return c != nullptr ? asCoreMask(c->sampleStates) : 0;
}

int PRESPsReadCondition_refreshTrigger(PRESCondition *condition) {
    ReadCondition *c = findCondition(condition);
    if (c == nullptr) return ZUV_RESULT_BAD_PARAMETER;
    // Sets the core trigger even if the recorded value has not changed, so it also restores a
    // trigger that was altered from outside.
    refreshTrigger(c);
    return ZUV_RESULT_OK;
}

int32_t PRESPsReadCondition_getViewStateMask(const PRESCondition *condition) {
    ReadCondition *c = findCondition(condition);
    return c != nullptr ? asCoreMask(c->viewStates) : 0;
}

int32_t PRESPsReadCondition_getInstanceStateMask(const PRESCondition *condition) {
    ReadCondition *c = findCondition(condition);
    return c != nullptr ? asCoreMask(c->instanceStates) : 0;
}

int32_t PRESPsReadCondition_getStreamKindMask(const PRESCondition *condition) {
    ReadCondition *c = findCondition(condition);
    // Stream kinds are stored as given, without widening, so -1 appears here just when the caller
    // passed the any-state value itself.
    return c != nullptr ? asCoreMask(c->streamKinds) : 0;
}

int32_t PRESPsIndexCondition_getSampleStateMask(const PRESCondition *condition) {
    // The index getters share the read ones, because the registry holds all three kinds and the
    // masks are kept in the same fields; the kind is not checked.
    return PRESPsReadCondition_getSampleStateMask(condition);
}

int32_t PRESPsIndexCondition_getViewStateMask(const PRESCondition *condition) {
    return PRESPsReadCondition_getViewStateMask(condition);
}

int32_t PRESPsIndexCondition_getInstanceStateMask(const PRESCondition *condition) {
    return PRESPsReadCondition_getInstanceStateMask(condition);
}

}  // extern "C"
