// The shared-memory receive queue: segment creation and reclaiming, the
// owner's checked reads and the senders' appends (see shmem_queue.h).
#include "netio/shmem_queue.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <new>

namespace zuv::netio {

namespace {

constexpr uint64_t align8(uint64_t n) { return (n + 7) & ~uint64_t(7); }

// A sender waits for room at most this long in all, however steadily the
// receiver takes messages meanwhile.
constexpr int64_t kSpaceWaitWhileTakingNs = 1'000'000'000;

// The segment's pages are all made and mapped at once, by its owner and
// by each sender: otherwise the first pass of messages through the ring
// faults a page in on both sides every few messages, which costs a
// message of a kilobyte more than its copy.
constexpr int kSegmentMapping = MAP_SHARED | MAP_POPULATE;

size_t segmentSize(uint32_t slotCount, uint32_t dataSize) {
    return sizeof(ShmemSegmentLayout) + size_t(slotCount) * sizeof(ShmemSlot) + dataSize;
}

uint8_t *dataOf(ShmemSegmentLayout *layout, uint32_t slotCount) {
    return reinterpret_cast<uint8_t *>(layout + 1) + size_t(slotCount) * sizeof(ShmemSlot);
}

// The futex words are shared between processes: no private flag.
void futexWait(std::atomic<uint32_t> *word, uint32_t expected, int64_t timeoutNs) {
    timespec t{time_t(timeoutNs / 1'000'000'000), long(timeoutNs % 1'000'000'000)};
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), FUTEX_WAIT, expected, &t, nullptr, 0);
}

void futexWake(std::atomic<uint32_t> *word, int count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), FUTEX_WAKE, count, nullptr, nullptr, 0);
}

// Takes the reservation lock within the given time: 0, EOWNERDEAD (its
// holder died: it is ours to repair), ETIMEDOUT or another error.  The
// lock is held for a few instructions, so a waiter tries again at once,
// then every few microseconds (a timed lock is not used: thread checkers
// do not see it repair a dead holder's lock).
int lockWithin(pthread_mutex_t *mutex, int64_t timeoutNs) {
    const int64_t end = shmemMonotonicNs() + timeoutNs;
    for (int tries = 0;; ++tries) {
        const int result = pthread_mutex_trylock(mutex);
        if (result != EBUSY) return result;
        if (shmemMonotonicNs() >= end) return ETIMEDOUT;
        if (tries < 16) {
            sched_yield();
        } else {
            const timespec pause{0, 10'000};
            nanosleep(&pause, nullptr);
        }
    }
}

// Unmaps and closes what an attachment or a creation holds.
void unmapAndClose(void *mapping, size_t size, int fd) {
    if (mapping != nullptr) munmap(mapping, size);
    if (fd >= 0) close(fd);
}

bool initializeMutex(pthread_mutex_t *mutex) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return false;
    const bool ok = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return ok;
}

// A fresh segment under a temporary name: sized, initialized and locked
// before anyone can see it under its real name.
int makeSegment(const std::string &temporary, const ShmemQueueSettings &s, ShmemSegmentLayout **layout, size_t *size) {
    const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    *size = segmentSize(s.slotCount, s.dataSize);
    void *mapping = MAP_FAILED;
    if (fchmod(fd, 0600) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && ftruncate(fd, off_t(*size)) == 0) {
        mapping = mmap(nullptr, *size, PROT_READ | PROT_WRITE, kSegmentMapping, fd, 0);
    }
    if (mapping == MAP_FAILED) {
        unlink(temporary.c_str());
        close(fd);
        return -1;
    }
    auto *l = new (mapping) ShmemSegmentLayout;
    l->version = kShmemVersion;
    l->slotCount = s.slotCount;
    l->dataSize = s.dataSize;
    l->messageSizeMax = s.messageSizeMax;
    l->ownerPid = int32_t(getpid());
    l->writerDurationMaxNs = s.writerDurationMaxNs;
    for (uint32_t i = 0; i < s.slotCount; ++i) new (&shmemSlotsOf(l)[i]) ShmemSlot{};
    if (!initializeMutex(&l->mutex)) {
        unlink(temporary.c_str());
        unmapAndClose(mapping, *size, fd);
        return -1;
    }
    // Marked ours last; nobody sees it before it is linked under its name.
    l->magic = kShmemMagic;
    *layout = l;
    return fd;
}

// Whether the process that made the segment is gone.  Its lock may outlive
// it for a moment: the system releases a dead process's locks once the
// last reference to its open files goes, which its mappings delay.
bool ownerProcessGone(int fd) {
    int32_t pid = 0;
    if (pread(fd, &pid, sizeof pid, offsetof(ShmemSegmentLayout, ownerPid)) != ssize_t(sizeof pid) || pid <= 0) {
        return false;
    }
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Takes the lock of a segment whose owner is dead.  A live owner holds it
// exclusively for its whole life; a sender asking whether the owner lives
// holds it shared for an instant, and a dead owner's lock may stay a moment
// after it: neither must pass for a live owner, so the exclusive lock is
// tried again meanwhile (half a second at most).
bool lockIfOwnerDead(int fd) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
            flock(fd, LOCK_UN);  // only senders looking
        } else if (!ownerProcessGone(fd)) {
            return false;  // held exclusively by its live owner
        }
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Whether the segment at the path belongs to a dead owner; if so it is
// removed.  The old segment's lock is held meanwhile, so that two
// participants never both take it.
enum class Stale { kRemoved, kLive, kGone };
Stale removeIfStale(const std::string &path) {
    const int old = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (old < 0) return errno == ENOENT ? Stale::kGone : Stale::kLive;
    Stale result = Stale::kLive;
    struct stat opened {};
    struct stat named {};
    if (lockIfOwnerDead(old) && fstat(old, &opened) == 0) {
        // Still the file the name gives (not one a later owner put there)?
        if (stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            result = unlink(path.c_str()) == 0 ? Stale::kRemoved : Stale::kLive;
        } else {
            result = Stale::kGone;
        }
    }
    close(old);
    return result;
}

// The segments this process owns, so that a process that ends without
// deleting its participants leaves none behind (a killed one cannot help
// it: the next owner of the port reclaims them).
struct OwnedSegments {
    std::mutex mutex;
    std::vector<std::pair<std::string, ino_t>> paths;
    bool hooked = false;
};

OwnedSegments &ownedSegments() {
    static OwnedSegments *owned = new OwnedSegments();  // lives for the process
    return *owned;
}

// Removes a name when it still gives the segment.
void unlinkIfSame(const std::string &path, ino_t inode) {
    struct stat named {};
    if (stat(path.c_str(), &named) == 0 && named.st_ino == inode) unlink(path.c_str());
}

void removeOwnedSegments() {
    OwnedSegments &owned = ownedSegments();
    std::lock_guard<std::mutex> lock(owned.mutex);
    for (const auto &[path, inode] : owned.paths) unlinkIfSame(path, inode);
    owned.paths.clear();
}

void noteOwned(const std::string &path, ino_t inode) {
    OwnedSegments &owned = ownedSegments();
    std::lock_guard<std::mutex> lock(owned.mutex);
    if (!owned.hooked) owned.hooked = std::atexit(removeOwnedSegments) == 0;
    owned.paths.emplace_back(path, inode);
}

void forgetOwned(const std::string &path, ino_t inode) {
    OwnedSegments &owned = ownedSegments();
    std::lock_guard<std::mutex> lock(owned.mutex);
    std::erase(owned.paths, std::pair<std::string, ino_t>(path, inode));
}

}  // namespace

int64_t shmemMonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

uint32_t shmemSegmentKey(uint32_t port, int32_t keyOffset, int32_t keyFactor) {
    return uint32_t(keyOffset) + uint32_t(keyFactor) * port;
}

std::string shmemSegmentPath(uint32_t key) {
    char name[96];
    std::snprintf(name, sizeof name, "/dev/shm/qolv-u%u-%08x", unsigned(geteuid()), unsigned(key));
    return name;
}

// ---- The owner ----------------------------------------------------------------------------------

std::unique_ptr<ShmemQueue> ShmemQueue::create(const std::string &path, const ShmemQueueSettings &settings,
                                               Outcome *outcome) {
    *outcome = Outcome::kFailed;
    if (settings.slotCount == 0 || settings.dataSize < 64 || settings.messageSizeMax == 0 ||
        settings.messageSizeMax > settings.dataSize || settings.dataSize > (1u << 30) || settings.slotCount > 65536) {
        return nullptr;
    }
    static std::atomic<uint32_t> made{0};
    const std::string temporary =
        path + ".new" + std::to_string(getpid()) + "-" + std::to_string(made.fetch_add(1, std::memory_order_relaxed));
    std::unique_ptr<ShmemQueue> q(new ShmemQueue());
    q->fd_ = makeSegment(temporary, settings, &q->layout_, &q->mappedSize_);
    if (q->fd_ < 0) return nullptr;
    q->path_ = path;
    q->settings_ = settings;
    // Published under its name only when nobody live holds it; a dead
    // owner's segment is replaced (its senders see that it changed).
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (link(temporary.c_str(), path.c_str()) == 0) {
            unlink(temporary.c_str());
            struct stat own {};
            fstat(q->fd_, &own);
            q->inode_ = own.st_ino;
            noteOwned(path, q->inode_);
            *outcome = Outcome::kCreated;
            return q;
        }
        if (errno != EEXIST) break;
        const Stale stale = removeIfStale(path);
        if (stale == Stale::kLive) {
            *outcome = Outcome::kTaken;
            break;
        }
    }
    unlink(temporary.c_str());
    q->path_.clear();  // nothing of ours to remove
    return nullptr;
}

ShmemQueue::~ShmemQueue() {
    if (layout_ != nullptr) {
        layout_->closed.store(1);
        // A sender waiting for room hears of it at once.
        layout_->spaceWord.fetch_add(1);
        futexWake(&layout_->spaceWord, INT_MAX);
    }
    if (!path_.empty()) {
        // Only when the name is still ours: a later owner's stays.
        unlinkIfSame(path_, inode_);
        forgetOwned(path_, inode_);
    }
    unmapAndClose(layout_, mappedSize_, fd_);
}

ShmemQueueCounters ShmemQueue::counters() const {
    ShmemQueueCounters c;
    c.received = received_.load(std::memory_order_relaxed);
    c.receivedBytes = receivedBytes_.load(std::memory_order_relaxed);
    c.droppedMalformed = malformed_.load(std::memory_order_relaxed);
    c.droppedAbandoned = abandoned_.load(std::memory_order_relaxed);
    c.droppedBySenders = layout_->droppedBySenders.load(std::memory_order_relaxed);
    c.sleeps = sleeps_.load(std::memory_order_relaxed);
    return c;
}

void ShmemQueue::release(uint64_t end) {
    readOffset_ = end;
    ++readSeq_;
    takenSeq_.store(readSeq_);
    layout_->readOffset.store(readOffset_);
    layout_->readSeq.store(readSeq_);
    if (layout_->spaceWaiters.load() != 0 && roomForWaiters()) {
        layout_->spaceWord.fetch_add(1);
        futexWake(&layout_->spaceWord, INT_MAX);
    }
}

bool ShmemQueue::roomForWaiters() const {
    // A waiting sender also looks again by itself now and then: a wake-up
    // held back here delays it, never strands it.
    const uint64_t writeSeq = layout_->writeSeq.load();
    const uint64_t writeOffset = layout_->writeOffset.load();
    if (writeSeq < readSeq_ || writeOffset < readOffset_) return true;
    return writeSeq - readSeq_ <= settings_.slotCount / 2 && writeOffset - readOffset_ <= settings_.dataSize / 2;
}

void ShmemQueue::resynchronize() {
    // Whatever is between is lost; the positions start over after it.  The
    // reservation lock keeps a sender from reserving meanwhile (when it
    // comes: a sender that never lets go is not waited for).
    const int locked = lockWithin(&layout_->mutex, 1'000'000'000);
    if (locked == EOWNERDEAD) pthread_mutex_consistent(&layout_->mutex);
    const uint64_t seq = layout_->writeSeq.load();
    const uint64_t offset = layout_->writeOffset.load();
    const uint64_t lost = seq > readSeq_ ? seq - readSeq_ : 1;
    malformed_.fetch_add(lost < settings_.slotCount ? lost : 1, std::memory_order_relaxed);
    // Positions that went backwards or past what fits start again from
    // ours; the senders' next reservations continue from them.
    const bool sane = seq >= readSeq_ && seq - readSeq_ <= settings_.slotCount && offset >= readOffset_ &&
                      offset - readOffset_ <= settings_.dataSize;
    if (!sane) {
        layout_->writeSeq.store(readSeq_);
        layout_->writeOffset.store(readOffset_);
    } else {
        readSeq_ = seq;
        readOffset_ = offset;
    }
    takenSeq_.store(readSeq_);
    layout_->readOffset.store(readOffset_);
    layout_->readSeq.store(readSeq_);
    if (locked == 0 || locked == EOWNERDEAD) pthread_mutex_unlock(&layout_->mutex);
}

ShmemQueue::Take ShmemQueue::take(uint8_t *buffer, uint32_t *length) {
    const uint8_t *message = nullptr;
    const Take taken = peek(&message, length);
    if (taken == Take::kMessage) {
        std::memcpy(buffer, message, *length);
        done();
    }
    return taken;
}

void ShmemQueue::done() {
    if (!peeked_) return;
    peeked_ = false;
    release(peekedEnd_);
}

ShmemQueue::Take ShmemQueue::peek(const uint8_t **message, uint32_t *length) {
    if (peeked_) {
        *message = peekedMessage_;
        *length = peekedLength_;
        return Take::kMessage;
    }
    const uint64_t writeSeq = layout_->writeSeq.load(std::memory_order_acquire);
    if (writeSeq == readSeq_) return Take::kEmpty;
    if (writeSeq < readSeq_ || writeSeq - readSeq_ > settings_.slotCount) {
        resynchronize();
        return Take::kDropped;
    }
    ShmemSlot &slot = shmemSlotsOf(layout_)[readSeq_ % settings_.slotCount];
    uint64_t state = slot.state.load(std::memory_order_acquire);
    if ((state >> 2) != readSeq_) {
        resynchronize();
        return Take::kDropped;
    }
    if ((state & 3) == kSlotWriting) {
        const int64_t since = shmemMonotonicNs() - slot.reservedNs.load(std::memory_order_relaxed);
        // A reservation time from the future is as suspect as an old one.
        if (since >= 0 && since < settings_.writerDurationMaxNs) return Take::kPending;
        if (!slot.state.compare_exchange_strong(state, shmemSlotState(readSeq_, kSlotAbandoned))) {
            return Take::kPending;  // committed meanwhile: taken next time
        }
        state = shmemSlotState(readSeq_, kSlotAbandoned);
    }
    const uint64_t offset = slot.offset.load(std::memory_order_relaxed);
    const uint32_t size = slot.length.load(std::memory_order_relaxed);
    const uint64_t at = offset % settings_.dataSize;
    const bool fits = offset >= readOffset_ && size > 0 && size <= settings_.messageSizeMax &&
                      at + size <= settings_.dataSize && offset - readOffset_ + align8(size) <= settings_.dataSize;
    if (!fits) {
        resynchronize();
        return Take::kDropped;
    }
    if ((state & 3) == kSlotAbandoned) {
        abandoned_.fetch_add(1, std::memory_order_relaxed);
        release(offset + align8(size));
        return Take::kDropped;
    }
    if ((state & 3) != kSlotReady) {
        resynchronize();
        return Take::kDropped;
    }
    // Handed on in place: its room is given to the senders only when the
    // owner is done with it.  The parser checks the octets as it would a
    // datagram's; only a process of the same user (the segment is its
    // alone) could change them meanwhile.
    peeked_ = true;
    peekedMessage_ = dataOf(layout_, settings_.slotCount) + at;
    peekedLength_ = size;
    peekedEnd_ = offset + align8(size);
    *message = peekedMessage_;
    *length = size;
    received_.fetch_add(1, std::memory_order_relaxed);
    receivedBytes_.fetch_add(size, std::memory_order_relaxed);
    return Take::kMessage;
}

bool ShmemQueue::hasWork() const {
    // Sequentially consistent: read after the owner's sleeping or looking
    // word changed, against a sender's commit before it reads them.
    const uint64_t taken = takenSeq_.load();
    const uint64_t writeSeq = layout_->writeSeq.load();
    if (writeSeq == taken) return false;
    const uint64_t state = shmemSlotsOf(layout_)[taken % settings_.slotCount].state.load();
    return (state & 3) != kSlotWriting || (state >> 2) != taken;
}

void ShmemQueue::wait(int64_t timeoutNs, const std::atomic<bool> *running) {
    const uint32_t seen = layout_->wakeWord.load();
    layout_->sleeping.store(1);
    const bool stopping = running != nullptr && !running->load();
    if (!stopping && (layout_->looking.load() != 0 || !hasWork())) {
        sleeps_.fetch_add(1, std::memory_order_relaxed);
        futexWait(&layout_->wakeWord, seen, timeoutNs);
    }
    layout_->sleeping.store(0);
}

void ShmemQueue::wake() {
    layout_->wakeWord.fetch_add(1);
    futexWake(&layout_->wakeWord, INT_MAX);
}

void ShmemQueue::beginLooking() { layout_->looking.fetch_add(1); }

void ShmemQueue::endLooking() {
    // A sender that saw this look did not wake the receiver: it is woken
    // here for what is left, unless another look goes on.
    if (layout_->looking.fetch_sub(1) == 1 && hasWork()) wake();
}

// ---- The senders --------------------------------------------------------------------------------

std::unique_ptr<ShmemPort> ShmemPort::attach(const std::string &path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only a segment of this user that nobody else may read or write.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0 ||
        size_t(st.st_size) < sizeof(ShmemSegmentLayout)) {
        close(fd);
        return nullptr;
    }
    void *head = mmap(nullptr, sizeof(ShmemSegmentLayout), PROT_READ, MAP_SHARED, fd, 0);
    if (head == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    const auto *h = static_cast<const ShmemSegmentLayout *>(head);
    const uint32_t magic = h->magic;
    const uint32_t version = h->version;
    const uint32_t slotCount = h->slotCount;
    const uint32_t dataSize = h->dataSize;
    const uint32_t messageSizeMax = h->messageSizeMax;
    const int64_t writerDurationMaxNs = h->writerDurationMaxNs;
    munmap(head, sizeof(ShmemSegmentLayout));
    const bool sane = magic == kShmemMagic && version == kShmemVersion && slotCount > 0 && slotCount <= 65536 &&
                      dataSize >= 64 && dataSize <= (1u << 30) && messageSizeMax > 0 && messageSizeMax <= dataSize &&
                      size_t(st.st_size) == segmentSize(slotCount, dataSize);
    if (!sane) {
        close(fd);
        return nullptr;
    }
    const size_t size = segmentSize(slotCount, dataSize);
    void *mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, kSegmentMapping, fd, 0);
    if (mapping == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<ShmemPort> p(new ShmemPort());
    p->path_ = path;
    p->fd_ = fd;
    p->device_ = st.st_dev;
    p->inode_ = st.st_ino;
    p->mappedSize_ = size;
    p->layout_ = static_cast<ShmemSegmentLayout *>(mapping);
    p->slotCount_ = slotCount;
    p->dataSize_ = dataSize;
    p->messageSizeMax_ = messageSizeMax;
    p->writerDurationMaxNs_ = writerDurationMaxNs > 0 ? writerDurationMaxNs : 1'000'000'000;
    // A closed queue, or a dead owner's (its lock is free): nobody reads it.
    if (p->layout_->closed.load() != 0 || !p->ownerAlive()) return nullptr;
    return p;
}

ShmemPort::~ShmemPort() { unmapAndClose(layout_, mappedSize_, fd_); }

bool ShmemPort::current() const {
    struct stat named {};
    return layout_->closed.load() == 0 && stat(path_.c_str(), &named) == 0 && named.st_ino == inode_ &&
           named.st_dev == device_;
}

bool ShmemPort::ownerAlive() const {
    if (flock(fd_, LOCK_SH | LOCK_NB) != 0) return true;
    flock(fd_, LOCK_UN);
    return false;
}

ShmemPort::Put ShmemPort::reserve(size_t total, int64_t spaceWaitNs, uint64_t *sequence, uint64_t *offset) {
    ShmemSegmentLayout *l = layout_;
    const int64_t start = shmemMonotonicNs();
    uint64_t takenSeen = l->readSeq.load();
    int64_t takenAt = start;
    for (bool first = true;; first = false) {
        const int64_t lockLeft = start + writerDurationMaxNs_ - (first ? start : shmemMonotonicNs());
        const int locked = lockWithin(&l->mutex, lockLeft > 0 ? lockLeft : 0);
        if (locked == EOWNERDEAD) {
            // A sender died while reserving: the reservation it may have
            // half made is undone from what the slots say.
            const uint64_t seq = l->writeSeq.load();
            const uint64_t readSeq = l->readSeq.load();
            if (seq > readSeq && seq - readSeq <= slotCount_) {
                const ShmemSlot &last = shmemSlotsOf(l)[(seq - 1) % slotCount_];
                l->writeOffset.store(last.offset.load() + align8(last.length.load()));
            } else {
                l->writeOffset.store(l->readOffset.load());
            }
            pthread_mutex_consistent(&l->mutex);
        } else if (locked != 0) {
            l->droppedBySenders.fetch_add(1, std::memory_order_relaxed);
            return Put::kFailed;
        }
        const uint64_t seq = l->writeSeq.load();
        const uint64_t writeOffset = l->writeOffset.load();
        const uint64_t readSeq = l->readSeq.load();
        const uint64_t readOffset = l->readOffset.load();
        if (seq < readSeq || seq - readSeq > slotCount_ || writeOffset < readOffset ||
            writeOffset - readOffset > dataSize_) {
            // Reservations that do not check out against what the owner
            // read are forgotten: appending starts again where it reads.
            l->droppedBySenders.fetch_add(1, std::memory_order_relaxed);
            l->writeSeq.store(readSeq);
            l->writeOffset.store(readOffset);
            pthread_mutex_unlock(&l->mutex);
            continue;
        }
        const uint64_t padded = align8(total);
        const uint64_t at = writeOffset % dataSize_;
        const uint64_t begin = at + padded > dataSize_ ? writeOffset + (dataSize_ - at) : writeOffset;
        if (seq - readSeq < slotCount_ && begin + padded - readOffset <= dataSize_) {
            ShmemSlot &slot = shmemSlotsOf(l)[seq % slotCount_];
            slot.offset.store(begin, std::memory_order_relaxed);
            slot.length.store(uint32_t(total), std::memory_order_relaxed);
            slot.reservedNs.store(shmemMonotonicNs(), std::memory_order_relaxed);
            slot.state.store(shmemSlotState(seq, kSlotWriting), std::memory_order_release);
            l->writeOffset.store(begin + padded);
            l->writeSeq.store(seq + 1, std::memory_order_release);
            pthread_mutex_unlock(&l->mutex);
            *sequence = seq;
            *offset = begin;
            return Put::kSent;
        }
        pthread_mutex_unlock(&l->mutex);
        // Counted as waiting only when there is no room (the owner's
        // releases read the count, and a sender writing it at each message
        // would take its cache line from the owner at each one), then the
        // positions read again: the owner writes its position before it
        // reads the count, so it wakes this sender or this sender sees
        // what it took.  What would have woken it (half the queue free)
        // sends it on at once.
        l->spaceWaiters.fetch_add(1);
        const uint32_t spaceSeen = l->spaceWord.load();
        const uint64_t readSeqNow = l->readSeq.load();
        const uint64_t readOffsetNow = l->readOffset.load();
        if (readSeqNow >= readSeq && readOffsetNow >= readOffset && seq - readSeqNow <= slotCount_ / 2 &&
            writeOffset - readOffsetNow <= dataSize_ / 2) {
            l->spaceWaiters.fetch_sub(1);
            continue;
        }
        // A receiver that is taking messages is waited for (it is slow, not
        // gone); the wait ends spaceWaitNs after the last it took.
        const int64_t now = shmemMonotonicNs();
        if (readSeq != takenSeen && now - start < kSpaceWaitWhileTakingNs) {
            takenSeen = readSeq;
            takenAt = now;
        }
        const int64_t left = takenAt + spaceWaitNs - now;
        if (left <= 0 || l->closed.load() != 0) {
            l->spaceWaiters.fetch_sub(1);
            l->droppedBySenders.fetch_add(1, std::memory_order_relaxed);
            return l->closed.load() != 0 ? Put::kClosed : Put::kFull;
        }
        futexWait(&l->spaceWord, spaceSeen, left < 1'000'000 ? left : 1'000'000);
        l->spaceWaiters.fetch_sub(1);
    }
}

ShmemPort::Put ShmemPort::put(const iovec *buffers, size_t count, int64_t spaceWaitNs) {
    if (layout_->closed.load() != 0) return Put::kClosed;
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += buffers[i].iov_len;
    if (total == 0 || total > messageSizeMax_) return Put::kTooLarge;
    uint64_t seq = 0;
    uint64_t begin = 0;
    const Put reserved = reserve(total, spaceWaitNs, &seq, &begin);
    if (reserved != Put::kSent) return reserved;
    uint8_t *to = dataOf(layout_, slotCount_) + begin % dataSize_;
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(to, buffers[i].iov_base, buffers[i].iov_len);
        to += buffers[i].iov_len;
    }
    ShmemSlot &slot = shmemSlotsOf(layout_)[seq % slotCount_];
    uint64_t expected = shmemSlotState(seq, kSlotWriting);
    // The receiver gave up on a writer this slow: the message is lost (and
    // counted there).
    if (!slot.state.compare_exchange_strong(expected, shmemSlotState(seq, kSlotReady))) return Put::kFailed;
    // The receiver is told only when it sleeps with nobody looking: its
    // wait reads the queue after saying it sleeps, as this reads that
    // after committing, so one of the two sees the other.
    if (layout_->sleeping.load() != 0 && layout_->looking.load() == 0) {
        layout_->wakeWord.fetch_add(1);
        futexWake(&layout_->wakeWord, 1);
    }
    return Put::kSent;
}

}  // namespace zuv::netio
