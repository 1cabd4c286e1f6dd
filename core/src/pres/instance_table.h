// Containers of the engine's caches: instances found by their 16-octet key
// hash in an open-addressing table, and a slab of records reused through
// a free list (records never move; the slab grows by blocks and gives
// memory back only when destroyed).  Neither is thread-safe: the owner's
// lock guards them.
#ifndef QOLVCORE_PRES_INSTANCE_TABLE_H
#define QOLVCORE_PRES_INSTANCE_TABLE_H

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "pres/engine_common.h"

namespace zuv::pres {

// T has a `KeyHash key` member.  Linear probing with backward-shift
// deletion (no tombstones); the load stays at or below one half.
template <typename T>
class KeyHashTable {
public:
    KeyHashTable() { slots_.assign(16, nullptr); }

    T *find(const KeyHash &key) const {
        size_t i = key.mix() & mask();
        for (;;) {
            T *t = slots_[i];
            if (t == nullptr) return nullptr;
            if (t->key == key) return t;
            i = (i + 1) & mask();
        }
    }

    // t's key must not be in the table.  False when memory runs out.
    bool insert(T *t) {
        if ((count_ + 1) * 2 > slots_.size() && !grow()) return false;
        place(t);
        ++count_;
        return true;
    }

    void erase(T *t) {
        size_t i = t->key.mix() & mask();
        while (slots_[i] != t) {
            if (slots_[i] == nullptr) return;
            i = (i + 1) & mask();
        }
        // Shift back every later entry of the run that may sit at i.
        size_t hole = i;
        size_t j = i;
        for (;;) {
            j = (j + 1) & mask();
            T *u = slots_[j];
            if (u == nullptr) break;
            const size_t home = u->key.mix() & mask();
            // u may move to the hole when its home is not in (hole, j].
            const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!between) {
                slots_[hole] = u;
                hole = j;
            }
        }
        slots_[hole] = nullptr;
        --count_;
    }

    size_t size() const { return count_; }

    template <typename F>
    void forEach(F &&f) const {
        for (T *t : slots_) {
            if (t != nullptr) f(t);
        }
    }

private:
    size_t mask() const { return slots_.size() - 1; }
    void place(T *t) {
        size_t i = t->key.mix() & mask();
        while (slots_[i] != nullptr) i = (i + 1) & mask();
        slots_[i] = t;
    }
    bool grow() {
        std::vector<T *> old;
        try {
            old.assign(slots_.size() * 2, nullptr);
        } catch (const std::bad_alloc &) {
            return false;
        }
        old.swap(slots_);
        for (T *t : old) {
            if (t != nullptr) place(t);
        }
        return true;
    }

    std::vector<T *> slots_;
    size_t count_ = 0;
};

// Records of type T from blocks; get() hands out a freshly value-initialized
// record, put() keeps it for reuse.  While a record is free the slab links
// it through its member Link (`nextFree` unless a record names another
// member it no longer needs then).
template <typename T, T *T::*Link = &T::nextFree>
class Slab {
public:
    Slab() = default;
    Slab(const Slab &) = delete;
    Slab &operator=(const Slab &) = delete;
    ~Slab() {
        for (const Block &b : blocks_) {
            for (size_t i = 0; i < b.count; ++i) b.records[i].~T();
            ::operator delete(static_cast<void *>(b.records), std::align_val_t(alignof(T)));
        }
    }

    T *get() {
        void *storage = getStorage();
        return storage == nullptr ? nullptr : new (storage) T();
    }
    // A free record's storage, its old record destroyed: the caller builds
    // a T in it at once (placement new with an initializer that writes
    // each member once), since the slab destroys every record at the end.
    void *getStorage() {
        if (free_ == nullptr && !grow()) return nullptr;
        T *t = free_;
        free_ = t->*Link;
        ++inUse_;
        t->~T();
        return t;
    }
    void put(T *t) {
        t->*Link = free_;
        free_ = t;
        --inUse_;
    }
    // A chain of records linked through Link (returned by other threads).
    void putChain(T *first) {
        while (first != nullptr) {
            T *next = first->*Link;
            put(first);
            first = next;
        }
    }
    size_t inUse() const { return inUse_; }

private:
    struct Block {
        T *records;
        size_t count;
    };
    bool grow() {
        const size_t n = nextCount_;
        void *memory = ::operator new(n * sizeof(T), std::align_val_t(alignof(T)), std::nothrow);
        if (memory == nullptr) return false;
        try {
            blocks_.reserve(blocks_.size() + 1);
        } catch (const std::bad_alloc &) {
            ::operator delete(memory, std::align_val_t(alignof(T)));
            return false;
        }
        T *records = static_cast<T *>(memory);
        for (size_t i = 0; i < n; ++i) {
            T *t = new (records + i) T();
            t->*Link = free_;
            free_ = t;
        }
        blocks_.push_back({records, n});
        nextCount_ = std::min<size_t>(4096, n * 2);
        return true;
    }

    std::vector<Block> blocks_;
    T *free_ = nullptr;
    size_t nextCount_ = 16;
    size_t inUse_ = 0;
};

}  // namespace zuv::pres

#endif
