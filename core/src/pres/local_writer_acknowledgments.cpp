// A local writer's acknowledgments and resends: waiting until its readers
// acknowledged what it wrote, the publishing queue and its pacing of
// repairs, the delivery of a queued sample, and what the readers'
// applications acknowledged.
#include "pres/local_writer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "netio/direct_socket.h"
#include "pres/flow_controller.h"
#include "pres/local_writer_private.h"
#include "rtps/wire_writer.h"

namespace zuv::pres {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// The target is fixed at entry: samples written by other threads during the wait do not extend it.
// With nothing left to acknowledge the loop is never entered, so the call returns OK even for a
// zero timeout or a closing writer.
int LocalWriter::waitForAcknowledgments(const ZUVNtpTime &timeout) {
    std::unique_lock lock(mutex_);
    const int64_t target = sequenceNumber_;
    const Clock::time_point deadline = deadlineAfter(timeout);
    while (acknowledgedLocked() < target) {
        // close() sets this flag before it notifies, so a waiter woken by the deletion finds it
        // set here and leaves.
        if (closing_.load(std::memory_order_acquire)) return ZUV_RESULT_PRECONDITION_NOT_MET;
        // Remote readers are asked at once, not at the writer's next
        // heartbeat, and again at every look.
        lock.unlock();
        askWireForAcknowledgments();
        lock.lock();
        // Remote acknowledgments are told without the lock: looked at again
        // now and then.
        const Clock::time_point slice = Clock::now() + std::chrono::milliseconds(20);
        // The acknowledgments may come through a socket this thread reads.
        zuv::netio::SocketLook::giveBack();
        ++acknowledgmentWaiters_;
        // An acknowledgment that arrived while the lock was released above has already notified,
        // and this wait misses it. The 20 ms slice bounds that delay, and the loop condition
        // decides after every wake-up, a spurious one too. A deadline 5 ms away ends the slice
        // early.
        acknowledgedChanged_.wait_until(lock, std::min(deadline, slice));
        --acknowledgmentWaiters_;
        // The deadline is checked after the wait, so even a zero timeout asks the remote readers
        // once. An acknowledgment complete by the deadline still counts as success.
        if (Clock::now() >= deadline && acknowledgedLocked() < target) return ZUV_RESULT_TIMEOUT;
    }
    return ZUV_RESULT_OK;
}

// The mark is cumulative: with acknowledgedLocked() at 7, samples 5 and 7 are acknowledged and 8
// is not.
bool LocalWriter::isAcknowledged(int64_t sequenceNumber) {
    std::lock_guard lock(mutex_);
    return sequenceNumber <= acknowledgedLocked();
}

int64_t LocalWriter::lastSequenceNumber() {
    std::lock_guard lock(mutex_);
    return sequenceNumber_;
}

// paced_ remembers the sink in any case, while async_ takes it only when the writer is not
// suspended. A suspended writer thus goes on holding its samples, and resume() puts the new sink
// into effect.
void LocalWriter::setFlowQueue(FlowQueue *queue, const AsynchronousSink &sink) {
    std::lock_guard lock(mutex_);
    flowQueue_ = queue;
    paced_ = sink;
    if (!suspended_) async_ = sink;
    pairRepairsLocked();
}

// Expects mutex_ held. Without a flow queue the wire gets an empty pacer, which replaces one that
// still points to an earlier queue.
void LocalWriter::pairRepairsLocked() {
    if (wire_ == nullptr) return;
    rtps::RepairPacer pacer;
    if (flowQueue_ != nullptr) {
        pacer.submit = [](void *queue, rtps::RepairDatagram &&datagram) {
            return submitRepair(static_cast<FlowQueue *>(queue), std::move(datagram));
        };
        pacer.context = flowQueue_;
    }
    wire_->setRepairPacer(pacer);
}

// The wire is copied under the lock and used after it. The copy keeps the wire alive through the
// send even if wire_ is reset meanwhile. Without a wire the result is false.
bool LocalWriter::sendWireRepair(const rtps::RepairDatagram &datagram) {
    std::shared_ptr<rtps::WireWriter> wire;
    {
        std::lock_guard lock(mutex_);
        wire = wire_;
    }
    return wire != nullptr && wire->sendRepair(datagram);
}

// Hands the queue to the caller, who must dispose of it as the destructor does, and returns null
// when there is none. flowQueue_ has to be cleared before pairRepairsLocked(), which builds the
// pacer from it.
FlowQueue *LocalWriter::takeFlowQueue() {
    std::lock_guard lock(mutex_);
    FlowQueue *queue = flowQueue_;
    flowQueue_ = nullptr;
    // The queue is freed after this: the wire hands it nothing more.
    pairRepairsLocked();
    paced_ = AsynchronousSink{};
    if (!suspended_) async_ = paced_;
    return queue;
}

// Only async_ changes; paced_ keeps the sink to return to, which resume() copies back.
void LocalWriter::suspend(const AsynchronousSink &hold) {
    std::lock_guard lock(mutex_);
    suspended_ = true;
    async_ = hold;
}

void LocalWriter::resume() {
    std::lock_guard lock(mutex_);
    suspended_ = false;
    async_ = paced_;
}

// The sink is tested and used under one hold of the lock, so takeFlowQueue() cannot withdraw it in
// between. With no sink, or one that refuses the sample, the sample is delivered on this thread.
void LocalWriter::forward(SerializedSample *sample) {
    {
        std::lock_guard lock(mutex_);
        if (paced_.enqueue != nullptr && paced_.enqueue(paced_.context, sample)) return;
    }
    deliverQueued(sample);
}

// Holds mutex_ for the whole delivery, waits for room included, so the matched list cannot be
// swapped under the loop.
int LocalWriter::deliverQueued(SerializedSample *sample, uint32_t wireCount, bool hold) {
    std::lock_guard lock(mutex_);
    int rc = ZUV_RESULT_OK;
    Matched *matched = matched_;
    // The end of a coherent set is only a mark for the local readers: it returns before the wire,
    // the acknowledgment mark and the history are touched.
    if (sample->kind == kSampleCoherentSetEnd) {
        for (LocalReader *r : matched->readers) r->endCoherentSet(guid_, sample->coherentSet);
        return rc;
    }
    decideFilters(matched, sample);
    for (size_t i = 0; i < matched->readers.size(); ++i) {
        LocalReader *r = matched->readers[i];
        // Only a reliable match with a limited reader may block this thread.
        const bool waits = reliable_ && matched->reliable[i] && r->limited();
        if (!answers_.empty() && answerLaterWrite(r, *sample, matched->senders[i], sample->sourceTimestamp, false)) {
            continue;
        }
        // close() finds the blocked reader through waitingOn_ and wakes it before it asks for
        // mutex_, which this thread holds while it waits.
        if (waits) setWaitingOn(r);
        if (r->deliver(sample, matched->senders[i], sample->sourceTimestamp, false, waits, config_.maxBlockingTime,
                       &closing_) == LocalReader::Delivered::kTimedOut) {
            // A timeout does not end the loop: later readers and the wire still get the sample,
            // and the caller learns of it from the result.
            rc = ZUV_RESULT_TIMEOUT;
        }
        if (waits) setWaitingOn(nullptr);
    }
    publishToWire(sample, wireCount, hold);
    // The mark only moves forward. attachReader() reads it too: it replays samples up to this
    // number to a late joiner and leaves later ones to the queue.
    if (sample->sequenceNumber > acknowledged_) {
        acknowledged_ = sample->sequenceNumber;
        if (!locallyUnsent_.empty()) absorbLocallyUnsent();
        history_->acknowledgeUpTo(acknowledgedLocked());
        acknowledgedChanged_.notify_all();
    }
    if (!history_->keepsSamples()) sampleRemoved(this, sample);
    return rc;
}

// The acknowledgment is recorded first, whether or not a listener wants the event. If memory runs
// out while the event is built, only the event is lost.
void LocalWriter::noteApplicationAcknowledgment(const PRESInstanceHandle &reader, const SerializedSample &sample,
                                                const std::vector<uint8_t> *response) {
    noteApplicationAcknowledged(reader, fromSequenceNumber(sample.identity().sequenceNumber));
    if (!wants(PRES_STATUS_APPLICATION_ACKNOWLEDGMENT)) return;
    WriterEvent event;
    event.kind = PRES_STATUS_APPLICATION_ACKNOWLEDGMENT;
    event.subscription = reader;
    event.identity = sample.identity();
    try {
        event.cookie.assign(sample.cookie(), sample.cookie() + sample.cookieLength);
        if (response != nullptr) {
            event.validResponse = true;
            event.response = *response;
        }
    } catch (const std::bad_alloc &) {
        return;
    }
    post(std::move(event));
}

void LocalWriter::noteApplicationAcknowledged(const PRESInstanceHandle &reader, int64_t sequenceNumber) {
    constexpr size_t kRemembered = 4096;
    std::array<uint8_t, 16> key{};
    std::memcpy(key.data(), reader.keyHash, key.size());
    std::lock_guard<std::mutex> lock(eventsMutex_);
    try {
        std::vector<std::array<uint8_t, 16>> &readers = applicationAcknowledged_[sequenceNumber];
        // A reader that acknowledges the same sample twice is kept once.
        if (std::find(readers.begin(), readers.end(), key) == readers.end()) readers.push_back(key);
    } catch (const std::bad_alloc &) {
        return;
    }
    // At most 4096 sequence numbers stay: the 4097th pushes out the entry at the front. A number
    // dropped this way reads as not acknowledged again while readers are matched.
    if (applicationAcknowledged_.size() > kRemembered) applicationAcknowledged_.erase(applicationAcknowledged_.begin());
}

// True when every reader matched now, local or remote, has acknowledged the sample; readers that
// have left do not count. The list is fetched before eventsMutex_ is taken, so the two locks are
// not nested here.
bool LocalWriter::isApplicationAcknowledged(int64_t sequenceNumber) {
    if (sequenceNumber < 1 || sequenceNumber > lastSequenceNumber()) return false;
    const std::vector<PRESGuid> readers = matchedReaders();
    std::lock_guard<std::mutex> lock(eventsMutex_);
    auto it = applicationAcknowledged_.find(sequenceNumber);
    for (const PRESGuid &r : readers) {
        const PRESInstanceHandle h = endpointHandle(r);
        // Tested inside the loop, so that with no matched readers the answer is true even when
        // nothing was recorded.
        if (it == applicationAcknowledged_.end()) return false;
        const bool acknowledged = std::any_of(it->second.begin(), it->second.end(), [&](const auto &key) {
            return std::memcmp(key.data(), h.keyHash, key.size()) == 0;
        });
        if (!acknowledged) return false;
    }
    return true;
}

}  // namespace zuv::pres
