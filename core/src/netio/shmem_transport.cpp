// The shared-memory transport: receive threads over the queues of the
// participant's entry ports, and sending into the queues of the host's
// other participants.
#include "netio/shmem_transport.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "osapi/word_sleep.h"
#include "qolvcore/osapi_thread.h"

namespace zuv::netio {

namespace {

// The first octets of every address: the layout of this library's
// queues, so that another implementation's locator of the same kind is
// never taken for one.
constexpr uint8_t kAddressMark[4] = {'q', 's', 'h', '1'};

// A sender whose receiver takes nothing in this time drops the message,
// as a full socket buffer would; a receiver that does not drain at all
// (a dead owner) costs each send no more than this.  One that takes
// messages is waited for: a receive thread kept from its processor a
// while under load is slow, not gone, and a message dropped on it costs
// a reliable writer far more in repairs than the wait.
constexpr int64_t kSpaceWaitNs = 100'000'000;
// How often an attachment checks that its queue is still the one the name
// gives (a participant that died and one that took its port since).
constexpr int64_t kRecheckNs = 1'000'000'000;

}  // namespace

ShmemSettings shmemSettingsOf(const QOLV_Transport_Shmem_Property_t &property) {
    ShmemSettings s;
    s.kind = property.parent.classid;
    s.queue.slotCount = property.received_message_count_max > 0 ? uint32_t(property.received_message_count_max) : 1;
    const int32_t messageSizeMax = property.parent.message_size_max;
    s.queue.messageSizeMax = messageSizeMax > 0 ? uint32_t(messageSizeMax) : 65536;
    s.queue.dataSize = property.receive_buffer_size > 0 ? uint32_t(property.receive_buffer_size) : 0;
    // A buffer smaller than one message could never take the largest.
    if (s.queue.dataSize < s.queue.messageSizeMax) s.queue.dataSize = s.queue.messageSizeMax;
    // Nothing limits a message in memory to a datagram's size: the queue
    // takes messages up to a quarter of its buffer (a large sample then
    // goes whole, or in a few large pieces, with four in flight), never
    // less than the transport's own largest.  Senders read the limit from
    // the segment's header.
    s.queue.messageSizeMax = std::max(s.queue.messageSizeMax, (s.queue.dataSize / 4) & ~63u);
    s.queue.writerDurationMaxNs = int64_t(property.max_allowed_writer_duration_millisec) * 1'000'000;
    if (s.queue.writerDurationMaxNs <= 0) s.queue.writerDurationMaxNs = 1'000'000;
    s.segmentKeyOffset = property.segment_key_offset;
    s.segmentKeyFactor = property.segment_key_factor;
    return s;
}

namespace {

struct HostAddress {
    uint8_t octets[16];
};

// Made once: every send asks whether its locator is this host's, and a
// system call per send to learn the user again costs more than the copy
// of a small message.  (Attaching to a queue still checks that its
// segment is the user's own.)
const HostAddress &ownHostAddress() {
    static const HostAddress address = [] {
        HostAddress a{};
        uint8_t host[16];
        ZUVOsapiHost_getUniqueId(host);
        std::memcpy(a.octets, kAddressMark, 4);
        std::memcpy(a.octets + 4, host, 8);
        const uint32_t uid = uint32_t(geteuid());
        for (int i = 0; i < 4; ++i) a.octets[12 + i] = uint8_t(uid >> (24 - 8 * i));
        return a;
    }();
    return address;
}

}  // namespace

void shmemHostAddress(uint8_t address[16]) { std::memcpy(address, ownHostAddress().octets, 16); }

bool isLocalShmemLocator(const PRESLocator &locator, int32_t kind) {
    if (locator.kind != kind || locator.port == 0) return false;
    return std::memcmp(locator.address, ownHostAddress().octets, 16) == 0;
}

// ---- Receiving ----------------------------------------------------------------------------------

std::unique_ptr<ShmemReceiver> ShmemReceiver::open(const ShmemSettings &settings, uint32_t port) {
    ShmemQueue::Outcome outcome;
    const std::string path =
        shmemSegmentPath(shmemSegmentKey(port, settings.segmentKeyOffset, settings.segmentKeyFactor));
    std::unique_ptr<ShmemQueue> queue = ShmemQueue::create(path, settings.queue, &outcome);
    if (queue == nullptr) return nullptr;
    std::unique_ptr<ShmemReceiver> r(new ShmemReceiver());
    r->settings_ = settings;
    r->port_ = port;
    r->queue_ = std::move(queue);
    return r;
}

ShmemReceiver::~ShmemReceiver() { stop(); }

bool ShmemReceiver::start(const ReceiveRoutine &routine, const ReceiveThreads &threads) {
    if (running_.exchange(true)) return true;
    routine_ = routine;
    PRESLocator source{};
    source.kind = settings_.kind;
    shmemHostAddress(source.address);
    direct_ = std::make_shared<DirectQueue>(*queue_, routine_, source);
    if (!thread_.start(threads, threads.prefix + "M" + std::to_string(port_), &ShmemReceiver::run, this)) {
        direct_.reset();
        running_.store(false);
        return false;
    }
    DirectQueue::open(direct_);
    return true;
}

void ShmemReceiver::stop() {
    if (!running_.exchange(false)) return;
    queue_->wake();
    thread_.join();
    // No waiting thread hands on a message after this.
    DirectQueue::close(direct_);
}

void *ShmemReceiver::run(void *self) {
    static_cast<ShmemReceiver *>(self)->loop();
    return nullptr;
}

void ShmemReceiver::loop() {
    // Each message is parsed where it lies in the segment.
    PRESLocator source{};
    source.kind = settings_.kind;
    shmemHostAddress(source.address);
    ReceivePoll poll(routine_.sends);
    // What a burst delivered is announced once, as the sockets do.
    constexpr int kBurst = 8;
    int inBurst = 0;
    while (running_.load(std::memory_order_acquire)) {
        if (queue_->lookers() != 0) {
            // A thread waiting for an answer takes the messages meanwhile.
            if (inBurst > 0 && routine_.onBurstEnd != nullptr) routine_.onBurstEnd(routine_.data);
            inBurst = 0;
            queue_->wait(500'000'000, &running_);
            continue;
        }
        uint32_t length = 0;
        const uint8_t *message = nullptr;
        direct_->beginTurn();
        const ShmemQueue::Take taken = queue_->peek(&message, &length);
        if (taken == ShmemQueue::Take::kMessage) poll.noteArrival(ReceivePoll::nowNs());
        if (taken == ShmemQueue::Take::kMessage && !dropReceived()) {
            routine_.onDatagram(routine_.data, source, message, length);
            ++inBurst;
        }
        queue_->done();
        direct_->endTurn();
        const bool idle = taken == ShmemQueue::Take::kEmpty || taken == ShmemQueue::Take::kPending;
        if ((idle || inBurst >= kBurst) && inBurst > 0) {
            if (routine_.onBurstEnd != nullptr) routine_.onBurstEnd(routine_.data);
            inBurst = 0;
        }
        if (!idle) continue;
        // An answer expected soon is looked for before sleeping.
        if (taken == ShmemQueue::Take::kEmpty && lookBeforeSleeping(poll)) continue;
        // A writer still copying is looked at again soon; an empty queue
        // sleeps until a sender wakes it (or stop does).
        queue_->wait(taken == ShmemQueue::Take::kPending ? 1'000'000 : 500'000'000, &running_);
    }
}

bool ShmemReceiver::lookBeforeSleeping(ReceivePoll &poll) {
    return poll.look(
        [this] {
            for (int i = 0; i < 16; ++i) {
                if (queue_->hasWork() || queue_->lookers() != 0) return true;
                osapi::word::relax();
            }
            return false;
        },
        running_);
}

// ---- Sending ------------------------------------------------------------------------------------

std::shared_ptr<ShmemPort> ShmemSender::attachmentFor(uint32_t port) {
    const int64_t now = shmemMonotonicNs();
    Attachment &a = ports_[port];
    if (a.port != nullptr && now - a.checkedNs > kRecheckNs) {
        a.checkedNs = now;
        if (!a.port->current() || !a.port->ownerAlive()) a.port.reset();
    }
    if (a.port == nullptr) {
        a.port = ShmemPort::attach(
            shmemSegmentPath(shmemSegmentKey(port, settings_.segmentKeyOffset, settings_.segmentKeyFactor)));
        a.checkedNs = now;
    }
    return a.port;
}

uint32_t ShmemSender::messageSizeMaxAt(const PRESLocator &destination) {
    if (!isLocalShmemLocator(destination, settings_.kind)) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::shared_ptr<ShmemPort> port = attachmentFor(destination.port);
    if (port == nullptr) {
        ports_.erase(destination.port);
        return 0;
    }
    return port->messageSizeMax();
}

bool ShmemSender::send(const PRESLocator &destination, const iovec *buffers, size_t count) {
    if (!isLocalShmemLocator(destination, settings_.kind)) return false;
    std::shared_ptr<ShmemPort> port;
    bool congested = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        port = attachmentFor(destination.port);
        if (port == nullptr) {
            ports_.erase(destination.port);
            return false;
        }
        Attachment &attachment = ports_[destination.port];
        if (attachment.congested && port->taken() != attachment.takenWhenCongested) attachment.congested = false;
        congested = attachment.congested;
    }
    // Put without the lock: a full queue holds up its own senders alone.
    const ShmemPort::Put put = port->put(buffers, count, congested ? 0 : kSpaceWaitNs);
    // A queue that closed, or that stays full because its owner died, is
    // looked up afresh next time (a dead owner's is not found again until
    // a new participant takes the port).
    const bool gone =
        put == ShmemPort::Put::kClosed || (put == ShmemPort::Put::kFull && (!port->ownerAlive() || !port->current()));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = ports_.find(destination.port);
        if (it != ports_.end() && it->second.port == port) {
            Attachment &attachment = it->second;
            attachment.congested = put == ShmemPort::Put::kFull;
            if (attachment.congested) attachment.takenWhenCongested = port->taken();
            if (gone) ports_.erase(it);
        }
    }
    if (put != ShmemPort::Put::kSent) return false;
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += buffers[i].iov_len;
    sent_.fetch_add(1, std::memory_order_relaxed);
    sentBytes_.fetch_add(total, std::memory_order_relaxed);
    return true;
}

}  // namespace zuv::netio
