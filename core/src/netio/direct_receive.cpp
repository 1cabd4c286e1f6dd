// The queues waiting threads take their answers from (see direct_receive.h).
#include "netio/direct_receive.h"

#include "osapi/word_sleep.h"

#include <algorithm>
#include <mutex>

namespace zuv::netio {

namespace {

// The open queues.  Looks begin and end under its lock, as queues open and
// close: a queue closed meanwhile is not handed back (its count of
// lookers is forgotten with it).
struct OpenQueues {
    std::mutex mutex;
    std::vector<std::shared_ptr<DirectQueue>> queues;
};

OpenQueues &openQueues() {
    static OpenQueues *open = new OpenQueues();  // lives for the process
    return *open;
}

// How many are open, read without the lock before a look.
std::atomic<int> &openCount() {
    static std::atomic<int> count{0};
    return count;
}

}  // namespace

bool DirectLook::anyOpen() { return openCount().load(std::memory_order_relaxed) != 0; }

void DirectQueue::open(const std::shared_ptr<DirectQueue> &direct) {
    OpenQueues &open = openQueues();
    std::lock_guard<std::mutex> lock(open.mutex);
    open.queues.push_back(direct);
    openCount().fetch_add(1, std::memory_order_relaxed);
}

void DirectQueue::close(const std::shared_ptr<DirectQueue> &direct) {
    {
        OpenQueues &open = openQueues();
        std::lock_guard<std::mutex> lock(open.mutex);
        const auto it = std::find(open.queues.begin(), open.queues.end(), direct);
        if (it == open.queues.end()) return;
        open.queues.erase(it);
        openCount().fetch_sub(1, std::memory_order_relaxed);
        direct->closed_.store(true);
        direct->queue_.forgetLookers();
    }
    // A looking thread in the middle of a burst ends it; none starts one.
    while (!direct->tryTurn()) osapi::word::relax();
}

void DirectQueue::beginTurn() {
    while (!tryTurn()) osapi::word::relax();
}

int DirectQueue::takeBurst(int max) {
    // The queue is looked at only in the turn: once closed, it may be gone.
    if (!tryTurn()) return 0;
    int handed = 0;
    if (!closed_.load(std::memory_order_relaxed) && queue_.hasWork()) {
        for (int i = 0; i < max; ++i) {
            uint32_t length = 0;
            const uint8_t *message = nullptr;
            const ShmemQueue::Take taken = queue_.peek(&message, &length);
            if (taken == ShmemQueue::Take::kEmpty || taken == ShmemQueue::Take::kPending) break;
            if (taken == ShmemQueue::Take::kMessage && !dropReceived()) {
                routine_.onDatagram(routine_.data, source_, message, length);
                ++handed;
            }
            queue_.done();
        }
    }
    endTurn();
    if (handed > 0 && routine_.onBurstEnd != nullptr) routine_.onBurstEnd(routine_.data);
    return handed;
}

// The queues a thread looks at, kept with their room between its looks.
std::vector<std::shared_ptr<DirectQueue>> &DirectLook::lookedByThisThread() {
    thread_local std::vector<std::shared_ptr<DirectQueue>> looked;
    return looked;
}

DirectLook::DirectLook() : looked_(lookedByThisThread()) {
    OpenQueues &open = openQueues();
    std::lock_guard<std::mutex> lock(open.mutex);
    looked_ = open.queues;
    for (const auto &direct : looked_) direct->queue().beginLooking();
}

DirectLook::~DirectLook() {
    OpenQueues &open = openQueues();
    std::lock_guard<std::mutex> lock(open.mutex);
    for (const auto &direct : looked_) {
        if (std::find(open.queues.begin(), open.queues.end(), direct) != open.queues.end()) {
            direct->queue().endLooking();
        }
    }
    looked_.clear();
}

bool DirectLook::take() {
    // A burst at a time, as the receive threads take them.
    constexpr int kBurst = 8;
    bool handed = false;
    for (const auto &direct : looked_) {
        if (direct->takeBurst(kBurst) > 0) handed = true;
    }
    return handed;
}

}  // namespace zuv::netio
