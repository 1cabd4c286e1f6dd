// A receive queue in a shared-memory segment: the participant that
// receives on a port owns the segment; the participants of other
// processes of the same host and user attach to it and append whole
// messages.  Nothing that another process wrote is trusted: the owner
// checks every slot like a datagram, and keeps its own positions.
//
// Layout: a header (sizes, positions, the wake words, a robust
// process-shared mutex that only orders reservations), a ring of slots
// (one per message) and a ring of octets.  A sender reserves a slot and
// room under the mutex, copies outside it, then commits the slot.  A
// sender killed anywhere leaves either a mutex its next user repairs or a
// slot that stays "being written": the receiver waits for it at most the
// longest allowed writer duration, then drops it and counts it.
//
// The owner holds an advisory lock on its segment for as long as it
// lives: a segment whose lock is free belongs to a dead process, and the
// next participant that takes the port replaces it.
#ifndef QOLVCORE_NETIO_SHMEM_QUEUE_H
#define QOLVCORE_NETIO_SHMEM_QUEUE_H

#include <pthread.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace zuv::netio {

struct ShmemQueueSettings {
    uint32_t slotCount = 64;                      // messages the queue holds at most
    uint32_t dataSize = 1024 * 1024;              // octets of messages it holds at most
    uint32_t messageSizeMax = 65536;              // the largest message
    int64_t writerDurationMaxNs = 1'000'000'000;  // a slot still being written after it is dropped
};

// Where segments live and what they are called: the user id keeps two
// users' participants apart, the key (from the port) tells the ports apart.
std::string shmemSegmentPath(uint32_t key);
uint32_t shmemSegmentKey(uint32_t port, int32_t keyOffset, int32_t keyFactor);

// What the owner counted (relaxed: for statistics and tests).
struct ShmemQueueCounters {
    uint64_t received = 0;
    uint64_t receivedBytes = 0;
    uint64_t droppedMalformed = 0;  // a slot or header that did not check out
    uint64_t droppedAbandoned = 0;  // a writer that never finished
    uint64_t droppedBySenders = 0;  // full, or the reservation lock never came
    uint64_t sleeps = 0;            // waits that went to the kernel
};

// ---- The segment's layout (shared with every sender) ---------------------------------------------

constexpr uint32_t kShmemMagic = 0x51534d51;
constexpr uint32_t kShmemVersion = 2;

// A slot's state word: the reservation's sequence number above two bits
// of state.
constexpr uint64_t kSlotWriting = 1;
constexpr uint64_t kSlotReady = 2;
constexpr uint64_t kSlotAbandoned = 3;
constexpr uint64_t shmemSlotState(uint64_t sequence, uint64_t tag) { return (sequence << 2) | tag; }

struct ShmemSlot {
    std::atomic<uint64_t> state;
    std::atomic<uint64_t> offset;  // where the message starts, counted over the queue's life
    std::atomic<uint32_t> length;
    std::atomic<uint32_t> unused;
    std::atomic<int64_t> reservedNs;  // when the sender reserved it (the host's monotonic clock)
};

// The header; the slots follow it, then the octets.
struct ShmemSegmentLayout {
    uint32_t magic;
    uint32_t version;
    uint32_t slotCount;
    uint32_t dataSize;
    uint32_t messageSizeMax;
    int32_t ownerPid;
    int64_t writerDurationMaxNs;
    std::atomic<uint32_t> closed;
    alignas(64) pthread_mutex_t mutex;  // orders reservations only
    alignas(64) std::atomic<uint64_t> writeSeq;
    std::atomic<uint64_t> writeOffset;
    alignas(64) std::atomic<uint64_t> readSeq;  // the owner's, for the senders to see
    std::atomic<uint64_t> readOffset;
    // Written by the owner's process alone (its receive thread sleeping,
    // its waiting threads looking at the queue themselves): a sender reads
    // them after each message and wakes the owner only when it sleeps and
    // nobody looks.
    alignas(64) std::atomic<uint32_t> wakeWord;
    std::atomic<uint32_t> sleeping;
    std::atomic<uint32_t> looking;
    alignas(64) std::atomic<uint32_t> spaceWord;
    std::atomic<uint32_t> spaceWaiters;
    std::atomic<uint64_t> droppedBySenders;
};

static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "words shared between processes must be lock-free");

inline ShmemSlot *shmemSlotsOf(ShmemSegmentLayout *layout) { return reinterpret_cast<ShmemSlot *>(layout + 1); }

// The receiving end; owns the segment.
class ShmemQueue {
public:
    enum class Outcome { kCreated, kTaken, kFailed };
    // Creates the segment at the path (replacing a dead owner's); null with
    // kTaken when a live participant owns it.
    static std::unique_ptr<ShmemQueue> create(const std::string &path, const ShmemQueueSettings &settings,
                                              Outcome *outcome);
    // Marks the segment closed for its senders and removes it.
    ~ShmemQueue();
    ShmemQueue(const ShmemQueue &) = delete;
    ShmemQueue &operator=(const ShmemQueue &) = delete;

    enum class Take { kMessage, kEmpty, kPending, kDropped };
    // Copies the oldest message into buffer (at least messageSizeMax
    // octets): kMessage with its length; kPending while its writer is
    // still copying; kDropped when a slot was dropped (counted).
    Take take(uint8_t *buffer, uint32_t *length);
    // The same, but the message stays where it is: *message points into
    // the segment, and its octets stay the owner's (no sender is given
    // their room) until done().  Until then peek gives the same message.
    Take peek(const uint8_t **message, uint32_t *length);
    void done();
    // Sleeps until a sender wakes it, wake() is called or the time passes
    // (nanoseconds).  When running is given and is
    // false it does not sleep (wake() after clearing it ends the wait).
    // While another thread of the owner looks at the queue (beginLooking)
    // it sleeps even with messages there: the looker takes them.
    void wait(int64_t timeoutNs, const std::atomic<bool> *running = nullptr);
    void wake();
    // Whether a message is there to take (or a slot to drop): what a
    // receiver looking before it sleeps reads, without a system call.
    // Any thread of the owner may ask, whoever takes the messages.
    bool hasWork() const;

    // A thread of the owner other than its receiver looks at the queue
    // for a while (and takes what comes, in turn with the receiver):
    // senders do not wake the receiver meanwhile.  endLooking wakes it
    // when a message is left there.
    void beginLooking();
    void endLooking();
    // The lookers that will never end their look at this queue (it is no
    // longer shown to them) are forgotten.
    void forgetLookers() { layout_->looking.store(0); }
    uint32_t lookers() const { return layout_->looking.load(); }

    const std::string &path() const { return path_; }
    const ShmemQueueSettings &settings() const { return settings_; }
    ShmemQueueCounters counters() const;
    // The segment itself (tests write into it as a faulty sender would).
    ShmemSegmentLayout *layout() const { return layout_; }

private:
    ShmemQueue() = default;
    // Empties the queue after what the senders wrote did not check out.
    void resynchronize();
    void release(uint64_t end);
    // Whether senders waiting for room are woken now: once half the queue
    // is free, so that each wake-up lets them put a run of messages.
    bool roomForWaiters() const;

    std::string path_;
    ShmemQueueSettings settings_;
    int fd_ = -1;
    ino_t inode_ = 0;
    size_t mappedSize_ = 0;
    ShmemSegmentLayout *layout_ = nullptr;
    // The owner's own positions: what senders may have scribbled over in
    // the header is never read back.
    uint64_t readSeq_ = 0;
    uint64_t readOffset_ = 0;
    // readSeq_ for the threads that only ask whether work is there.
    std::atomic<uint64_t> takenSeq_{0};
    // The message peek handed out, until done().
    bool peeked_ = false;
    const uint8_t *peekedMessage_ = nullptr;
    uint32_t peekedLength_ = 0;
    uint64_t peekedEnd_ = 0;
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> receivedBytes_{0};
    std::atomic<uint64_t> malformed_{0};
    std::atomic<uint64_t> abandoned_{0};
    std::atomic<uint64_t> sleeps_{0};
};

// The sending end: another process's queue, attached by its path.
class ShmemPort {
public:
    // Null when no live queue is there or it is not this user's own.
    static std::unique_ptr<ShmemPort> attach(const std::string &path);
    ~ShmemPort();
    ShmemPort(const ShmemPort &) = delete;
    ShmemPort &operator=(const ShmemPort &) = delete;

    enum class Put { kSent, kFull, kTooLarge, kClosed, kFailed };
    // Appends one message made of the buffers and wakes the receiver.
    // Waits for room while the receiver takes messages, until spaceWaitNs
    // passed without one taken (0: not at all) or a second in all.
    Put put(const iovec *buffers, size_t count, int64_t spaceWaitNs);
    // Whether the segment at the path is still this one.
    bool current() const;
    // Whether its owner still lives (it holds the segment's lock).
    bool ownerAlive() const;
    // How many messages its owner has taken so far (it makes progress).
    uint64_t taken() const { return layout_->readSeq.load(std::memory_order_relaxed); }
    uint32_t messageSizeMax() const { return messageSizeMax_; }

private:
    ShmemPort() = default;
    Put reserve(size_t total, int64_t spaceWaitNs, uint64_t *sequence, uint64_t *offset);

    std::string path_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    size_t mappedSize_ = 0;
    ShmemSegmentLayout *layout_ = nullptr;
    // Read once at attachment and checked against the segment's size.
    uint32_t slotCount_ = 0;
    uint32_t dataSize_ = 0;
    uint32_t messageSizeMax_ = 0;
    int64_t writerDurationMaxNs_ = 0;
};

int64_t shmemMonotonicNs();

}  // namespace zuv::netio

#endif
