// What a receive routine under test was handed: the messages, by which
// thread, and whether two threads were ever inside it at once (a
// receiver's messages are handed on by one thread at a time, whichever).
#ifndef QOLVTEST_NETIO_HANDED_ON_H
#define QOLVTEST_NETIO_HANDED_ON_H

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netio/udp_socket.h"

namespace netio_test {

struct HandedOn {
    std::mutex mutex;
    std::vector<std::string> messages;
    std::vector<std::thread::id> takers;
    std::atomic<int> count{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};

    std::thread::id takerOf(size_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        return takers.at(i);
    }

    // A routine that records what it is handed here.
    zuv::netio::ReceiveRoutine routine() {
        zuv::netio::ReceiveRoutine r;
        r.data = this;
        r.onDatagram = [](void *data, const PRESLocator &, const uint8_t *buffer, uint32_t length) {
            auto *h = static_cast<HandedOn *>(data);
            if (h->inside.exchange(true)) h->overlapped = true;
            {
                std::lock_guard<std::mutex> lock(h->mutex);
                h->messages.emplace_back(reinterpret_cast<const char *>(buffer), length);
                h->takers.push_back(std::this_thread::get_id());
            }
            h->inside = false;
            h->count.fetch_add(1);
        };
        return r;
    }
};

inline bool eventually(const std::function<bool()> &done, std::chrono::seconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace netio_test

#endif
