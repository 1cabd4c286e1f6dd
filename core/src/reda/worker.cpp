// Worker factories, per-thread workers, per-worker objects and exclusive
// areas with levels.
#include "qolvcore/reda_worker.h"
#include "reda/worker_objects.h"

#include "qolvcore/osapi_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

// One kind of per-worker object. Its index is both its place in the factory's kinds and the slot
// of its object in the objects vector of each worker.
struct REDAObjectPerWorker {
    size_t index = 0;
    REDAObjectPerWorker_CreateFunction create = nullptr;
    void *createParam = nullptr;
    REDAObjectPerWorker_DestroyFunction destroy = nullptr;
    void *destroyParam = nullptr;
};

struct REDAWorker {
    std::string name;
    REDAWorkerFactory *factory = nullptr;
    // Written by the owning thread only (and at teardown).
    std::vector<void *> objects;
    // Number of non-null entries in objects, held against maxObjectsPerThread; it must change
    // together with them.
    int32_t objectCount = 0;
    // In order of entry, with strictly rising levels; a re-entered area appears once.
    std::vector<REDAExclusiveArea *> held;
    int eaLoggingLevel = -1;
    ZUVNtpTime eaLoggingThreshold{};
};

// A plain mutex made re-entrant by owner and depth: the owning worker only counts up and down, and
// the mutex is locked by the first entry and unlocked by the last leave.
struct REDAExclusiveArea {
    std::mutex mutex;
    std::atomic<REDAWorker *> owner{nullptr};
    uint64_t depth = 0;  // changed by the holder only
    int level = 0;
    std::string name;
};

struct REDAWorkerFactory {
    std::string name;
    REDAWorkerFactoryProperty property{};
    std::mutex mutex;
    std::unordered_set<REDAWorker *> workers;
    std::vector<REDAObjectPerWorker *> kinds;  // by index; null when destroyed
    std::atomic<uint64_t> nextWorkerId{1};
};

namespace {

// Not an owning pointer: setting another factory does not delete the previous one.
std::atomic<REDAWorkerFactory *> g_processWorkerFactory{nullptr};

// Empties the worker's slots under the lock but runs the destroy functions after releasing it,
// since the mutex is not recursive and a destroy function may call back into the factory.
void destroyWorkerObjects(REDAWorkerFactory *factory, REDAWorker *worker) {
    std::vector<std::pair<REDAObjectPerWorker *, void *>> toDestroy;
    {
        std::lock_guard<std::mutex> lock(factory->mutex);
        for (size_t i = 0; i < worker->objects.size(); ++i) {
            if (worker->objects[i] != nullptr && i < factory->kinds.size() && factory->kinds[i] != nullptr) {
                toDestroy.emplace_back(factory->kinds[i], worker->objects[i]);
            }
            worker->objects[i] = nullptr;
        }
        worker->objectCount = 0;
    }
    for (auto &[kind, object] : toDestroy) {
        if (kind->destroy != nullptr) kind->destroy(object, kind->destroyParam, worker);
    }
}

}  // namespace

extern "C" {

REDAWorkerFactory *REDAWorkerFactory_new(const char *name, const REDAWorkerFactoryProperty *property) {
    REDAWorkerFactoryProperty p = REDA_WORKER_FACTORY_PROPERTY_DEFAULT;
    if (property != nullptr) p = *property;
    // A factory whose workers could hold no object at all is refused.
    if (p.maxObjectsPerThread < 1) return nullptr;
    auto *factory = new (std::nothrow) REDAWorkerFactory();
    if (factory == nullptr) return nullptr;
    try {
        factory->name = name != nullptr ? name : "";
    } catch (...) {
        delete factory;
        return nullptr;
    }
    factory->property = p;
    return factory;
}

void REDAWorkerFactory_delete(REDAWorkerFactory *factory) {
    if (factory == nullptr) return;
    REDAWorkerFactory *expected = factory;
    // Clears the process-wide pointer only if it still names this factory, so another one set
    // since then stays.
    g_processWorkerFactory.compare_exchange_strong(expected, nullptr);
    std::vector<REDAWorker *> workers;
    {
        std::lock_guard<std::mutex> lock(factory->mutex);
        // Work from a copy: destroyWorker takes the same lock and erases from this set, which
        // would deadlock or upset the iteration.
        workers.assign(factory->workers.begin(), factory->workers.end());
    }
    for (REDAWorker *w : workers) REDAWorkerFactory_destroyWorker(factory, w);
    // The kinds go after the workers, because destroying a worker's objects reads the destroy
    // functions from them.
    for (REDAObjectPerWorker *kind : factory->kinds) delete kind;
    delete factory;
}

const char *REDAWorkerFactory_getName(const REDAWorkerFactory *factory) {
    return factory != nullptr ? factory->name.c_str() : nullptr;
}

void REDAWorkerFactory_getProperty(const REDAWorkerFactory *factory, REDAWorkerFactoryProperty *property) {
    if (factory != nullptr && property != nullptr) *property = factory->property;
}

void REDAWorkerFactory_setProcessWorkerFactory(REDAWorkerFactory *factory) {
    // Pairs with the acquire load in the getter, so a thread that sees the pointer also sees the
    // factory's initialized fields.
    g_processWorkerFactory.store(factory, std::memory_order_release);
}

REDAWorkerFactory *REDAWorkerFactory_getProcessWorkerFactory(void) {
    return g_processWorkerFactory.load(std::memory_order_acquire);
}

// ---- Workers --------------------------------------------------------------

REDAWorker *REDAWorkerFactory_createWorker(REDAWorkerFactory *factory, const char *name) {
    if (factory == nullptr) return nullptr;
    auto *worker = new (std::nothrow) REDAWorker();
    if (worker == nullptr) return nullptr;
    try {
        if (name != nullptr) {
            worker->name = name;
        } else {
            char generated[32];
            // Numbers start at 1, giving "zW1", "zW2" and so on. Even a 20-digit number needs only
            // 23 bytes with the prefix and terminator.
            std::snprintf(generated, sizeof(generated), "zW%llu",
                          static_cast<unsigned long long>(factory->nextWorkerId.fetch_add(1)));
            worker->name = generated;
        }
        worker->factory = factory;
        std::lock_guard<std::mutex> lock(factory->mutex);
        // The last step that can throw: on failure the worker is not in the set and can simply be
        // deleted.
        factory->workers.insert(worker);
    } catch (...) {
        delete worker;
        return nullptr;
    }
    return worker;
}

void REDAWorkerFactory_destroyWorker(REDAWorkerFactory *factory, REDAWorker *worker) {
    if (factory == nullptr || worker == nullptr || worker->factory != factory) return;
    {
        std::lock_guard<std::mutex> lock(factory->mutex);
        // Once out of the set, the worker can no longer be reached by destroyObjectPerWorker,
        // which walks the set under this lock.
        if (factory->workers.erase(worker) == 0) return;  // not (or no longer) ours
    }
    destroyWorkerObjects(factory, worker);
    delete worker;
}

const char *REDAWorker_getName(const REDAWorker *worker) { return worker != nullptr ? worker->name.c_str() : nullptr; }

REDAWorkerFactory *REDAWorker_getWorkerFactory(const REDAWorker *worker) {
    return worker != nullptr ? worker->factory : nullptr;
}

// Returns the worker stored for the calling thread, making it on the first call; later calls
// return the same one and ignore name. The second key is optional: if it is not valid, it is
// skipped.
REDAWorker *REDAWorkerFactory_assertWorkerPerThread(REDAWorkerFactory *factory, unsigned int workerKey,
                                                    unsigned int userWorkerKey, const char *name) {
    if (factory == nullptr) return nullptr;
    auto *worker = static_cast<REDAWorker *>(ZUVOsapiThread_getTss(workerKey));
    if (worker != nullptr) return worker;
    if (!ZUVOsapiThread_isTssKeyValid(workerKey)) return nullptr;
    worker = REDAWorkerFactory_createWorker(factory, name);
    if (worker == nullptr) return nullptr;
    if (!ZUVOsapiThread_setTss(workerKey, worker)) {
        // Without the thread-specific entry, later calls could not find this worker, so it is not
        // kept.
        REDAWorkerFactory_destroyWorker(factory, worker);
        return nullptr;
    }
    // If the second key cannot be set, the first is cleared before the worker is destroyed, so the
    // thread keeps no pointer to a deleted worker.
    if (ZUVOsapiThread_isTssKeyValid(userWorkerKey) && !ZUVOsapiThread_setTss(userWorkerKey, worker)) {
        (void)ZUVOsapiThread_setTss(workerKey, nullptr);
        REDAWorkerFactory_destroyWorker(factory, worker);
        return nullptr;
    }
    return worker;
}

// ---- Per-worker objects -----------------------------------------------------

REDAObjectPerWorker *REDAWorkerFactory_createObjectPerWorker(REDAWorkerFactory *factory,
                                                             REDAObjectPerWorker_CreateFunction createFunction,
                                                             void *createParam,
                                                             REDAObjectPerWorker_DestroyFunction destroyFunction,
                                                             void *destroyParam) {
    if (factory == nullptr || createFunction == nullptr) return nullptr;
    auto *kind = new (std::nothrow) REDAObjectPerWorker();
    if (kind == nullptr) return nullptr;
    kind->create = createFunction;
    kind->createParam = createParam;
    kind->destroy = destroyFunction;
    kind->destroyParam = destroyParam;
    try {
        std::lock_guard<std::mutex> lock(factory->mutex);
        // Index and position are taken under one lock, so two threads adding kinds cannot get the
        // same slot.
        kind->index = factory->kinds.size();
        factory->kinds.push_back(kind);
    } catch (...) {
        delete kind;
        return nullptr;
    }
    return kind;
}

// Removes a kind together with its object in each worker. Workers read their objects without the
// lock, so none may be using this kind meanwhile.
void REDAWorkerFactory_destroyObjectPerWorker(REDAWorkerFactory *factory, REDAObjectPerWorker *kind) {
    if (factory == nullptr || kind == nullptr) return;
    std::vector<std::pair<REDAWorker *, void *>> toDestroy;
    {
        std::lock_guard<std::mutex> lock(factory->mutex);
        // Refuses a kind that belongs to another factory, whose index may well exist here too.
        if (kind->index >= factory->kinds.size() || factory->kinds[kind->index] != kind) return;
        // The slot stays null and is not reused, so the indexes of the other kinds remain valid.
        factory->kinds[kind->index] = nullptr;
        for (REDAWorker *w : factory->workers) {
            if (kind->index < w->objects.size() && w->objects[kind->index] != nullptr) {
                toDestroy.emplace_back(w, w->objects[kind->index]);
                w->objects[kind->index] = nullptr;
                --w->objectCount;
            }
        }
    }
    // Run outside the lock, as the destroy function may call back into the factory; the kind is
    // deleted only after its last use here.
    for (auto &[worker, object] : toDestroy) {
        if (kind->destroy != nullptr) kind->destroy(object, kind->destroyParam, worker);
    }
    delete kind;
}

void REDAWorker_assertAllObjects(REDAWorker *worker) {
    if (worker == nullptr) return;
    std::vector<REDAObjectPerWorker *> kinds;
    try {
        std::lock_guard<std::mutex> lock(worker->factory->mutex);
        // Copied so that the create functions run without the lock, which they may need
        // themselves.
        kinds = worker->factory->kinds;
    } catch (...) {
        return;  // each object is then made at its first use
    }
    for (REDAObjectPerWorker *kind : kinds) {
        if (kind != nullptr) (void)REDAWorker_assertObject(worker, kind);
    }
}

void *REDAWorker_getObject(REDAWorker *worker, REDAObjectPerWorker *kind) {
    // The vector grows only as objects are made, so an index past its end means this worker has no
    // such object yet.
    if (worker == nullptr || kind == nullptr || kind->index >= worker->objects.size()) return nullptr;
    return worker->objects[kind->index];
}

// Returns the worker's object of this kind, creating it on first use. No lock is taken, so only
// the thread that owns the worker may call it.
void *REDAWorker_assertObject(REDAWorker *worker, REDAObjectPerWorker *kind) {
    if (worker == nullptr || kind == nullptr) return nullptr;
    void *object = REDAWorker_getObject(worker, kind);
    if (object != nullptr) return object;
    // Only new objects are limited: with a maximum of 2, a third kind gets null while the first
    // two are still returned.
    if (worker->objectCount >= worker->factory->property.maxObjectsPerThread) return nullptr;
    try {
        // The slot is made before the object, so running out of memory here cannot leave a created
        // object with no place to go.
        if (kind->index >= worker->objects.size()) worker->objects.resize(kind->index + 1, nullptr);
    } catch (...) {
        return nullptr;
    }
    object = kind->create(kind->createParam, worker);
    // The slot stays empty and the count unchanged, so a later call tries again.
    if (object == nullptr) return nullptr;
    // Indexed afresh, because create may have asserted other kinds for this worker and made the
    // vector move.
    worker->objects[kind->index] = object;
    ++worker->objectCount;
    return object;
}

// ---- Exclusive areas ----------------------------------------------------------

REDAExclusiveArea *REDAWorkerFactory_createExclusiveAreaEx(REDAWorkerFactory *factory, int level, const char *name) {
    if (factory == nullptr) return nullptr;
    auto *area = new (std::nothrow) REDAExclusiveArea();
    if (area == nullptr) return nullptr;
    try {
        area->name = name != nullptr ? name : "";
    } catch (...) {
        delete area;
        return nullptr;
    }
    area->level = level;
    return area;
}

// The factory keeps no record of its areas, so deleting the factory does not free them; each must
// be destroyed here, and not while held.
void REDAWorkerFactory_destroyExclusiveArea(REDAWorkerFactory *, REDAExclusiveArea *area) { delete area; }

int REDAExclusiveArea_getLevel(const REDAExclusiveArea *area) { return area != nullptr ? area->level : 0; }

const char *REDAExclusiveArea_getName(const REDAExclusiveArea *area) {
    return area != nullptr ? area->name.c_str() : nullptr;
}

int REDAWorker_enterExclusiveArea(REDAWorker *worker, void *, REDAExclusiveArea *area) {
    if (worker == nullptr || area == nullptr) return 0;
    // Re-entry comes before the level check, which would refuse the area's own level, and before
    // the lock, which would block on itself. Relaxed order is enough, as a worker's own pointer is
    // stored only by its own thread.
    if (area->owner.load(std::memory_order_relaxed) == worker) {
        ++area->depth;
        return 1;
    }
    for (const REDAExclusiveArea *held : worker->held) {
        // Levels must strictly rise: holding level 10, a worker may enter 20 but not 10 or 5. With
        // one order for all workers, no two can wait for each other's areas.
        if (held->level >= area->level) return 0;
    }
    try {
        // Room is made before locking, so the push_back below cannot throw with the mutex held.
        worker->held.reserve(worker->held.size() + 1);
    } catch (...) {
        return 0;
    }
    area->mutex.lock();
    area->owner.store(worker, std::memory_order_relaxed);
    area->depth = 1;
    worker->held.push_back(area);
    return 1;
}

int REDAWorker_leaveExclusiveArea(REDAWorker *worker, void *, REDAExclusiveArea *area) {
    if (worker == nullptr || area == nullptr) return 0;
    if (area->owner.load(std::memory_order_relaxed) != worker) return 0;
    if (--area->depth > 0) return 1;
    // Cleared before the unlock; afterwards it could overwrite the pointer stored by the next
    // holder.
    area->owner.store(nullptr, std::memory_order_relaxed);
    // Areas may be left in any order, so this one need not be the last entered.
    auto it = std::find(worker->held.begin(), worker->held.end(), area);
    if (it != worker->held.end()) worker->held.erase(it);
    area->mutex.unlock();
    return 1;
}

int REDAWorker_holdsExclusiveArea(const REDAWorker *worker, const REDAExclusiveArea *area) {
    if (worker == nullptr || area == nullptr) return 0;
    // Exact when a thread asks about its own worker; for another worker the answer may be outdated
    // on return.
    return area->owner.load(std::memory_order_relaxed) == worker;
}

void REDAWorker_setEaTimeBasedLoggingLevelAndThreshold(REDAWorker *worker, int level, const ZUVNtpTime *threshold) {
    if (worker == nullptr || threshold == nullptr) return;
    worker->eaLoggingLevel = level;
    worker->eaLoggingThreshold = *threshold;
}

int REDAWorker_getEaTimeBasedLoggingLevel(const REDAWorker *worker) {
    return worker != nullptr ? worker->eaLoggingLevel : -1;
}

int REDAWorker_getExclusiveAreaCount(const REDAWorker *worker) {
    // Counts distinct areas: one entered three times counts once.
    return worker != nullptr ? static_cast<int>(worker->held.size()) : 0;
}

}  // extern "C"
