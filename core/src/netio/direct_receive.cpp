// The queues waiting threads take their answers from (see direct_receive.h).
#include "netio/direct_receive.h"

#include <algorithm>
#include <mutex>

namespace zuv::netio {

namespace {

// The open queues.  Looks begin and end under its lock, as queues open and
// close: a queue closed meanwhile is not handed back (its count of
// lookers is forgotten with it).
OpenSet<DirectQueue> &openQueues() {
    static OpenSet<DirectQueue> *open = new OpenSet<DirectQueue>();  // lives for the process
    return *open;
}

}  // namespace

bool DirectLook::anyOpen() { return openQueues().any(); }

void DirectQueue::open(const std::shared_ptr<DirectQueue> &direct) { openQueues().add(direct); }

void DirectQueue::close(const std::shared_ptr<DirectQueue> &direct) {
    if (!openQueues().remove(direct)) return;
    // No look begins or ends on it now: its lookers are forgotten, and a
    // looking thread in the middle of a burst ends it; none starts one.
    direct->queue_.forgetLookers();
    direct->turn_.take();
}

int DirectQueue::takeBurst(int max) {
    // The queue is looked at only in the turn, which its closing keeps:
    // once closed, it may be gone.
    if (!turn_.tryTake()) return 0;
    int handed = 0;
    if (queue_.hasWork()) {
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
    turn_.give();
    if (handed > 0 && routine_.onBurstEnd != nullptr) routine_.onBurstEnd(routine_.data);
    return handed;
}

// The queues a thread looks at, kept with their room between its looks.
std::vector<std::shared_ptr<DirectQueue>> &DirectLook::lookedByThisThread() {
    thread_local std::vector<std::shared_ptr<DirectQueue>> looked;
    return looked;
}

DirectLook::DirectLook() : looked_(lookedByThisThread()) {
    OpenSet<DirectQueue> &open = openQueues();
    std::lock_guard<std::mutex> lock(open.mutex);
    looked_ = open.receivers;
    for (const auto &direct : looked_) direct->queue().beginLooking();
}

DirectLook::~DirectLook() {
    OpenSet<DirectQueue> &open = openQueues();
    std::lock_guard<std::mutex> lock(open.mutex);
    for (const auto &direct : looked_) {
        if (std::find(open.receivers.begin(), open.receivers.end(), direct) != open.receivers.end()) {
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
