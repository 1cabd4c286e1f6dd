// A local writer going away: its deletion wakes the writes that wait for
// room and the waits for acknowledgments, unregisters what it still
// registers, and lets go of its queue, wire, loans and pool.
#include "pres/local_writer.h"

#include <vector>

#include "pres/flow_controller.h"
#include "rtps/wire_writer.h"

namespace zuv::pres {

LocalWriter::~LocalWriter() {
    // The wire lets go of the samples it kept for resending.
    wire_.reset();
    // Queued samples are dropped (after a delivery under way ends).
    if (FlowQueue *queue = takeFlowQueue()) detachQueue(queue);
    delete matched_;
    for (void *s : loansFree_) type_.destroySample(type_.context, s);
    for (void *s : loanedOut_) type_.destroySample(type_.context, s);
    // Samples still in readers keep the pool until they come back.
    pool_->close();
}

void LocalWriter::close() {
    closing_.store(true, std::memory_order_release);
    {
        // The reader a write waits on is matched while it waits: alive.
        std::lock_guard<std::mutex> lock(waitMutex_);
        if (waitingOn_ != nullptr) waitingOn_->wakeWaiters();
    }
    std::lock_guard lock(mutex_);
    acknowledgedChanged_.notify_all();
}

void LocalWriter::unregisterAll() {
    std::vector<PRESInstanceHandle> handles;
    {
        std::lock_guard lock(mutex_);
        history_->forEachRegistered(
            [&](WriterHistory::Instance *i) { handles.push_back(handleOf(i->key, config_.handleKind)); });
    }
    for (const PRESInstanceHandle &h : handles) {
        PRESWriteParams params = PRES_WRITE_PARAMS_DEFAULT;
        params.handle = &h;
        unregisterInstance(nullptr, nullptr, &params);
    }
}

}  // namespace zuv::pres
