// What the two ways a waiting thread reads for a receive thread share
// (shared-memory queues, direct_receive.h; UDP sockets, direct_socket.h):
// the turn that lets one reader at a time hand a receiver's messages on,
// and the process's set of receivers open to waiting threads.
#ifndef QOLVCORE_NETIO_DIRECT_COMMON_H
#define QOLVCORE_NETIO_DIRECT_COMMON_H

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "osapi/word_sleep.h"

namespace zuv::netio {

// Held by whoever hands a receiver's messages on; the other reader waits
// for a burst at most.
class ReadTurn {
public:
    bool tryTake() {
        return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire);
    }
    void take() {
        while (!tryTake()) osapi::word::relax();
    }
    void give() { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

// The receivers of one kind open to waiting threads.  Threads that copy
// the list take its mutex; its count of changes tells them cheaply
// whether their copy is still the list.
template <typename Receiver>
struct OpenSet {
    std::mutex mutex;
    std::vector<std::shared_ptr<Receiver>> receivers;
    std::atomic<int> count{0};
    std::atomic<uint64_t> changes{0};

    void add(const std::shared_ptr<Receiver> &receiver) {
        std::lock_guard<std::mutex> lock(mutex);
        receivers.push_back(receiver);
        count.fetch_add(1, std::memory_order_relaxed);
        changes.fetch_add(1, std::memory_order_release);
    }
    // False when it was not open.
    bool remove(const std::shared_ptr<Receiver> &receiver) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = std::find(receivers.begin(), receivers.end(), receiver);
        if (it == receivers.end()) return false;
        receivers.erase(it);
        count.fetch_sub(1, std::memory_order_relaxed);
        changes.fetch_add(1, std::memory_order_release);
        return true;
    }
    bool any() const { return count.load(std::memory_order_relaxed) != 0; }
};

}  // namespace zuv::netio

#endif
