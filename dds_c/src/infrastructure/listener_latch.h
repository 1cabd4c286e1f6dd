// The listener record of an entity is rewritten by set_listener while the
// core's listener thread copies it for a callback.  The latch makes each
// copy and each rewrite whole, so that a callback never gets the data of
// one listener with the callbacks of another.  It lives in zero-filled
// records (zero is open) and is held only for the copy.
#ifndef DDS_C_INFRASTRUCTURE_LISTENER_LATCH_H
#define DDS_C_INFRASTRUCTURE_LISTENER_LATCH_H

#include <atomic>
#include <thread>

namespace qolv {

class ListenerLatch {
public:
    template <typename Listener>
    Listener read(const Listener &record) {
        lock();
        Listener copy = record;
        unlock();
        return copy;
    }

    template <typename Listener>
    void write(Listener *record, const Listener &value) {
        lock();
        *record = value;
        unlock();
    }

private:
    void lock() {
        while (busy_.exchange(true, std::memory_order_acquire)) {
            while (busy_.load(std::memory_order_relaxed)) std::this_thread::yield();
        }
    }
    void unlock() { busy_.store(false, std::memory_order_release); }

    std::atomic<bool> busy_{false};
};

}  // namespace qolv

#endif
