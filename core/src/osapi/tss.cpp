// Thread-specific storage with destructors that run at thread exit.
//
// A key is a slot index plus a generation, so a deleted key never reads
// a value stored under a later key of the same slot.  Each thread keeps
// its values in a vector indexed by slot; the vector's owner object runs
// the destructors when the thread ends.
#include "qolvcore/osapi_thread.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Gives each thread its own value under a shared key and passes leftover values to the key's
// destructor at thread exit. Creating a key takes a free slot in the global table and records the
// key in its factory; setting and getting then use the calling thread's vector and check the key
// against liveKey without a lock. The table's mutex guards the slots, a factory's mutex guards its
// key set, and the two are not held together. Deleting a key retires it for other threads at once,
// but leaves their stored pointers alone and runs no destructor.
constexpr unsigned int kSlotBits = 10;
constexpr unsigned int kMaxSlots = 1u << kSlotBits;
constexpr unsigned int kSlotMask = kMaxSlots - 1;
// Stops one short of the highest generation. With generations from 1 to 4194302, keys lie between
// 1024 and 0xfffffbff, so neither 0 nor 0xffffffff is made.
constexpr unsigned int kMaxGeneration = (0xffffffffu >> kSlotBits) - 1;

// The generation outlives the key: deletion leaves it in place so that the next key of the slot
// differs.
struct Slot {
    bool used = false;
    unsigned int generation = 0;
    ZUVOsapiThreadTssDestructor destructor = nullptr;
    void *param = nullptr;
    ZUVOsapiThreadTssFactory *factory = nullptr;
};

// The vector may move its slots when it grows, so references into it hold only under the mutex.
// liveKey has a fixed size, which lets readers index it without the lock.
struct KeyTable {
    std::mutex mutex;
    // Made as keys are first created (a process uses a few of the slots a
    // key can name), under the mutex.
    std::vector<Slot> slots;
    // The live key of each slot (ZUV_OSAPI_THREAD_TSS_KEY_INVALID when
    // free); read without the mutex on every lookup.
    std::array<std::atomic<unsigned int>, kMaxSlots> liveKey;
    KeyTable() {
        for (auto &k : liveKey) k.store(ZUV_OSAPI_THREAD_TSS_KEY_INVALID, std::memory_order_relaxed);
    }
};

KeyTable &table() {
    static KeyTable *t = new KeyTable();  // outlives every thread's storage
    return *t;
}

// One switch for the process, read when a thread ends.
std::atomic<int> g_automaticCleanup{1};

struct ThreadValues {
    std::vector<std::pair<unsigned int, void *>> values;
    ~ThreadValues() { runDestructors(); }

    void runDestructors() {
        if (!g_automaticCleanup.load(std::memory_order_acquire)) return;
        // A destructor may store new values: a few passes, as threads do.
        for (int pass = 0; pass < 4; ++pass) {
            bool ranAny = false;
            // The size is read anew on each step because a destructor may store a value under a
            // higher slot and enlarge the vector.
            for (size_t i = 0; i < values.size(); ++i) {
                // Copies the pair, since a destructor that stores a value can move the vector's
                // contents.
                auto [key, value] = values[i];
                if (value == nullptr) continue;
                // Cleared before the destructor runs, so a value it stores under the same key is
                // kept for the next pass and the old one is not destroyed twice.
                values[i].second = nullptr;
                ZUVOsapiThreadTssDestructor destructor = nullptr;
                void *param = nullptr;
                {
                    KeyTable &t = table();
                    std::lock_guard<std::mutex> lock(t.mutex);
                    // A value whose key was deleted meanwhile finds no match and is dropped
                    // without a destructor.
                    if (i < t.slots.size() && t.slots[i].used && t.liveKey[i].load(std::memory_order_relaxed) == key) {
                        const Slot &slot = t.slots[i];
                        destructor = slot.destructor;
                        param = slot.param;
                    }
                }
                if (destructor != nullptr) {
                    // Called after the mutex is released, because a destructor that creates or
                    // deletes keys would otherwise lock it twice.
                    destructor(value, param);
                    ranAny = true;
                }
            }
            if (!ranAny) break;
        }
    }
};

thread_local ThreadValues t_values;

}  // namespace

// Remembers which keys were made through it, so that deleting the factory deletes them too.
struct ZUVOsapiThreadTssFactory {
    std::mutex mutex;
    std::unordered_set<unsigned int> keys;
};

extern "C" {

ZUVOsapiThreadTssFactory *ZUVOsapiThreadTssFactory_new(void) { return new (std::nothrow) ZUVOsapiThreadTssFactory(); }

void ZUVOsapiThreadTssFactory_delete(ZUVOsapiThreadTssFactory *factory) {
    if (factory == nullptr) return;
    std::vector<unsigned int> keys;
    {
        // The keys are copied and the lock released first, because ZUVOsapiThread_deleteKey takes
        // the same mutex to erase each one.
        std::lock_guard<std::mutex> lock(factory->mutex);
        keys.assign(factory->keys.begin(), factory->keys.end());
    }
    for (unsigned int key : keys) (void)ZUVOsapiThread_deleteKey(key, factory);
    delete factory;
}

int ZUVOsapiThread_createKeyWithDestructor(unsigned int *key, ZUVOsapiThreadTssFactory *factory,
                                           ZUVOsapiThreadTssDestructor destructor, void *destructorParam) {
    if (key == nullptr || factory == nullptr) return 0;
    KeyTable &t = table();
    unsigned int newKey = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        // The lowest free slot wins, which keeps the threads' vectors short. With 1024 live keys
        // the loop ends without a key and the call returns 0.
        for (unsigned int i = 0; i < kMaxSlots; ++i) {
            // Getting here means that the existing slots are in use, so one more is added.
            if (i == t.slots.size()) {
                try {
                    t.slots.emplace_back();
                } catch (...) {
                    break;
                }
            }
            Slot &slot = t.slots[i];
            if (slot.used) continue;
            slot.used = true;
            // Wraps to 1, not 0, to stay in the range the key layout expects.
            slot.generation = slot.generation >= kMaxGeneration ? 1 : slot.generation + 1;
            slot.destructor = destructor;
            slot.param = destructorParam;
            slot.factory = factory;
            // Generation 2 in slot 5 gives (2 << 10) | 5 = 2053.
            newKey = (slot.generation << kSlotBits) | i;
            // Release order pairs with the acquire loads in the lookups, which do not take the
            // mutex.
            t.liveKey[i].store(newKey, std::memory_order_release);
            break;
        }
    }
    if (newKey == ZUV_OSAPI_THREAD_TSS_KEY_INVALID) return 0;
    try {
        std::lock_guard<std::mutex> lock(factory->mutex);
        // If this insertion throws, the lock is gone before the handler runs, so
        // ZUVOsapiThread_deleteKey can lock the factory again while it gives the slot back.
        factory->keys.insert(newKey);
    } catch (...) {
        (void)ZUVOsapiThread_deleteKey(newKey, nullptr);
        return 0;
    }
    *key = newKey;
    return 1;
}

int ZUVOsapiThread_createKey(unsigned int *key, ZUVOsapiThreadTssFactory *factory) {
    return ZUVOsapiThread_createKeyWithDestructor(key, factory, nullptr, nullptr);
}

// With a factory given, the key must be its own; null accepts a key of whichever factory made it.
// A second deletion returns 0, since the live key no longer matches.
int ZUVOsapiThread_deleteKey(unsigned int key, ZUVOsapiThreadTssFactory *factory) {
    if (key == ZUV_OSAPI_THREAD_TSS_KEY_INVALID) return 0;
    KeyTable &t = table();
    const unsigned int index = key & kSlotMask;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        if (index >= t.slots.size()) return 0;
        Slot &slot = t.slots[index];
        if (!slot.used || t.liveKey[index].load(std::memory_order_relaxed) != key) return 0;
        if (factory != nullptr && slot.factory != factory) return 0;
        // Taken from the slot so that the owner's set is updated even when the caller passed null.
        factory = slot.factory;
        slot.used = false;
        slot.destructor = nullptr;
        slot.param = nullptr;
        slot.factory = nullptr;
        t.liveKey[index].store(ZUV_OSAPI_THREAD_TSS_KEY_INVALID, std::memory_order_release);
    }
    if (factory != nullptr) {
        std::lock_guard<std::mutex> lock(factory->mutex);
        factory->keys.erase(key);
    }
    return 1;
}

int ZUVOsapiThread_isTssKeyValid(unsigned int key) {
    // Free slots hold this same value in liveKey, so without the test the invalid key would match
    // one of them.
    if (key == ZUV_OSAPI_THREAD_TSS_KEY_INVALID) return 0;
    return table().liveKey[key & kSlotMask].load(std::memory_order_acquire) == key;
}

void *ZUVOsapiThread_getTss(unsigned int key) {
    const unsigned int index = key & kSlotMask;
    auto &values = t_values.values;
    // The vector belongs to the calling thread and needs no lock. A different key in the entry
    // means that this thread has not stored a value under the present key, which reads as null.
    if (index >= values.size() || values[index].first != key) return nullptr;
    if (table().liveKey[index].load(std::memory_order_acquire) != key) return nullptr;
    return values[index].second;
}

int ZUVOsapiThread_setTss(unsigned int key, void *value) {
    if (!ZUVOsapiThread_isTssKeyValid(key)) return 0;
    const unsigned int index = key & kSlotMask;
    auto &values = t_values.values;
    try {
        // Grows to the slot's index, so slot 5 takes six entries; those skipped get the invalid
        // key and null.
        if (index >= values.size()) values.resize(index + 1, {ZUV_OSAPI_THREAD_TSS_KEY_INVALID, nullptr});
    } catch (...) {
        return 0;
    }
    // Replaces an earlier value without calling its destructor; releasing it is the caller's task.
    values[index] = {key, value};
    return 1;
}

void ZUVOsapiThread_setAutomaticTssCleanup(int enabled) {
    g_automaticCleanup.store(enabled ? 1 : 0, std::memory_order_release);
}

int ZUVOsapiThread_isAutomaticTssCleanupEnabled(void) { return g_automaticCleanup.load(std::memory_order_acquire); }

}  // extern "C"
