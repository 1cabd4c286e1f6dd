// The shared-memory transport's working parts: a receive queue per entry
// port with its thread, and the senders' attachments to the queues of
// other participants of this host.  Its locators carry a host identifier
// (this host, this user, this library's layout) so that nobody else ever
// tries them: other peers keep UDP.
#ifndef QOLVCORE_NETIO_SHMEM_TRANSPORT_H
#define QOLVCORE_NETIO_SHMEM_TRANSPORT_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "netio/direct_receive.h"
#include "netio/receive_poll.h"
#include "netio/shmem_queue.h"
#include "netio/udp_socket.h"
#include "qolvcore/base_types.h"
#include "qolvcore/transport.h"

namespace zuv::netio {

struct ShmemSettings {
    int32_t kind = QOLV_TRANSPORT_CLASSID_SHMEM;
    ShmemQueueSettings queue;
    int32_t segmentKeyOffset = 0x400000;
    int32_t segmentKeyFactor = 1;
};

ShmemSettings shmemSettingsOf(const QOLV_Transport_Shmem_Property_t &property);

// The address of this host's shared-memory locators.
void shmemHostAddress(uint8_t address[16]);
// Whether a locator names a shared-memory queue of this host and user.
bool isLocalShmemLocator(const PRESLocator &locator, int32_t kind);

class ShmemReceiver final : public PortReceiver {
public:
    // Null when the port's segment is held by a live participant or cannot
    // be made.
    static std::unique_ptr<ShmemReceiver> open(const ShmemSettings &settings, uint32_t port);
    ~ShmemReceiver() override;
    bool start(const ReceiveRoutine &routine, const ReceiveThreads &threads) override;
    void stop() override;
    ShmemQueueCounters counters() const { return queue_->counters(); }

private:
    ShmemReceiver() = default;
    static void *run(void *self);
    void loop();
    // Looks at the queue until the poll's time is up; true when a message came.
    bool lookBeforeSleeping(ReceivePoll &poll);

    ShmemSettings settings_;
    uint32_t port_ = 0;
    std::unique_ptr<ShmemQueue> queue_;
    ReceiveRoutine routine_;
    // Shared with the threads that wait for answers and take them.
    std::shared_ptr<DirectQueue> direct_;
    ReceiverThread thread_;
    std::atomic<bool> running_{false};
};

// Sends to the queues of the host's other participants; an attachment is
// made on first use and dropped when its owner goes.  A send that waits
// for room in one queue holds up no other send of the participant.
class ShmemSender {
public:
    explicit ShmemSender(const ShmemSettings &settings) : settings_(settings) {}
    bool send(const PRESLocator &destination, const iovec *buffers, size_t count);
    // The largest message the destination's queue takes (0: none there).
    uint32_t messageSizeMaxAt(const PRESLocator &destination);
    uint64_t sentCount() const { return sent_.load(std::memory_order_relaxed); }
    uint64_t sentBytes() const { return sentBytes_.load(std::memory_order_relaxed); }

private:
    struct Attachment {
        // Shared with the sends under way, which put without the lock.
        std::shared_ptr<ShmemPort> port;
        int64_t checkedNs = 0;
        // Its last message found no room in time: the next ones do not
        // wait while its owner takes nothing (it may be stuck or gone).
        bool congested = false;
        uint64_t takenWhenCongested = 0;
    };
    std::shared_ptr<ShmemPort> attachmentFor(uint32_t port);  // under mutex_

    ShmemSettings settings_;
    std::mutex mutex_;
    std::map<uint32_t, Attachment> ports_;
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> sentBytes_{0};
};

// Held by the plug-in and, for the length of a send, by the sender.
struct ShmemPluginParts {
    explicit ShmemPluginParts(const ShmemSettings &s) : settings(s), sender(s) {}
    ShmemSettings settings;
    ShmemSender sender;
};

}  // namespace zuv::netio

#endif
