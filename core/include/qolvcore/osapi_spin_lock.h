// A lock held for a few hundred instructions at most, for C++ callers on
// a sample's road (the engine's small tables, the cryptography plug-in's
// sealers and openers): taking it is one atomic exchange and giving it
// back a plain store, where a mutex costs two atomic operations; a thread
// that finds it held spins a moment before it yields.
#ifndef QOLVCORE_OSAPI_SPIN_LOCK_H
#define QOLVCORE_OSAPI_SPIN_LOCK_H

#include <atomic>
#include <thread>

namespace zuv::osapi {

class SpinLock {
public:
    void lock() {
        while (flag_.exchange(true, std::memory_order_acquire)) {
            for (int spins = 0; flag_.load(std::memory_order_relaxed); ++spins) {
                if (spins > 64) std::this_thread::yield();
            }
        }
    }
    void unlock() { flag_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> flag_{false};
};

}  // namespace zuv::osapi

#endif
