// The serialized sample: what one write produces and every holder shares
// (the writer's history and each matched reader's cache).  It is
// reference-counted and comes from its writer's pool, which keeps every
// buffer it made for reuse, so a warm writer allocates nothing per write.
#ifndef QOLVCORE_PRES_SERIALIZED_SAMPLE_H
#define QOLVCORE_PRES_SERIALIZED_SAMPLE_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "pres/engine_common.h"
#include "qolvcore/pres_filter_sample_info.h"

namespace zuv::pres {

class SamplePool;

// What a write carries now and then only: the identity a reply answers,
// the GUIDs of the original source and of the related source and reader,
// the topic query a sample answers, and the application's two values.
struct SampleRelationValues {
    PRESOctetSampleIdentity relatedIdentity{{}, {-1, 0xffffffffu}};
    PRESOctetGuid sourceGuid{};
    PRESOctetGuid relatedSourceGuid{};
    PRESOctetGuid relatedReaderGuid{};
    PRESOctetGuid topicQueryGuid{};
    int32_t extraValue1 = 0;
    int32_t extraValue2 = 0;
    // The original publication, when it is not the sample's own writer
    // (a writer standing for another); zero: the writer's own.
    PRESOctetGuid virtualGuid{};
    // The identity a write named for its sample; an unknown sequence
    // number: the writer's GUID and the sample's sequence number.
    PRESSampleIdentity identity{{}, {-1, 0xffffffffu}};
};

// What a sample holding no block reads.
inline constexpr SampleRelationValues kNoRelations{};

// Most samples carry none of those values and hold no block; one that
// does holds it by reference, and its copies share it: a block is written
// by the write or arrival that made it, and only read after.
struct SampleRelations {
    explicit SampleRelations(const SampleRelationValues &v) : values(v) {}
    std::atomic<int32_t> refs{1};
    SampleRelationValues values;

    // A block starting from values (null when memory runs out).
    static SampleRelations *make(const SampleRelationValues &values) {
        return new (std::nothrow) SampleRelations(values);
    }
    void retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

// Whether a GUID in wire order names an entity (all zero: none).
inline bool namesEntity(const PRESOctetGuid &g) {
    for (uint8_t o : g.value) {
        if (o != 0) return true;
    }
    return false;
}

// One serialized sample and the parameters of the write that made it.  The
// payload (and then the cookie octets) follow the record in its buffer.
struct SerializedSample {
    SerializedSample() = default;
    // A copy goes through copyWriteFieldsFrom, which shares the relations
    // block as it should.
    SerializedSample(const SerializedSample &) = delete;
    SerializedSample &operator=(const SerializedSample &) = delete;

    // Members are in an order that leaves no holes (the record comes
    // before the payload of every sample held).
    // ---- the buffer ----
    std::atomic<int32_t> refs{1};
    uint32_t capacity = 0;  // octets after the record
    SamplePool *pool = nullptr;
    SerializedSample *nextFree = nullptr;  // while in a pool
    uint8_t sizeClass = 0;

    // ---- the sample ----
    SampleKind kind = kSampleData;
    bool keyOnly = false;         // the payload is the key form
    bool holdsKeySample = false;  // a reference to keySample is held (queued samples)
    // A deferred writer keeps its cookie only: the payload is asked of the
    // writer's data source each time the sample is sent.
    bool cookieOnly = false;
    uint16_t encapsulationId = 0xffff;
    uint32_t size = 0;          // payload octets
    uint32_t cookieLength = 0;  // cookie octets after the payload
    KeyHash keyHash{};
    // The writer's GUID and the identity's are kept in the engine's form
    // (a read converts them to wire order, see below); the others only in
    // wire order (each word big-endian), as the sample information holds
    // them.
    PRESGuid writerGuid{};
    int32_t priority = 0;
    uint32_t flag = 0;
    int64_t sequenceNumber = 0;            // the writer's
    SampleRelations *relations = nullptr;  // held; null: none (see related())
    ZUVNtpTime sourceTimestamp{};
    ZUVNtpTime expiry = kTimeInfinite;  // lifespan end
    // The coherent set the sample belongs to: the writer's sequence number
    // that opened it (0: none), and its group's set.
    int64_t coherentSet = 0;
    int64_t groupCoherentSet = 0;
    PRESOctetGuid coherentGroup{};
    // The key form of the instance (null for unkeyed types or when this is
    // already it).  Valid only while the writer delivers the sample: a
    // holder that wants to keep it takes its own reference.
    SerializedSample *keySample = nullptr;

    uint8_t *data() { return reinterpret_cast<uint8_t *>(this + 1); }
    const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(this + 1); }
    uint8_t *cookie() { return data() + size; }
    const uint8_t *cookie() const { return data() + size; }

    // The forms a read reports: computed, not kept (a few instructions a
    // read, against the octets in every sample a reader holds).
    PRESOctetGuid writerWireGuid() const { return octetGuid(writerGuid); }
    PRESSampleInfoTime sourceInfoTime() const { return infoTime(sourceTimestamp); }
    // The values of the block held, or the defaults.
    const SampleRelationValues &related() const { return relations != nullptr ? relations->values : kNoRelations; }
    // The identity the write used: the one it named, or the writer's GUID
    // and the sample's sequence number.
    PRESSampleIdentity identity() const {
        const PRESSampleIdentity &named = related().identity;
        return sequenceKnown(named.sequenceNumber) ? named
                                                   : PRESSampleIdentity{writerGuid, toSequenceNumber(sequenceNumber)};
    }
    // The original publication (its sequence number is the sample's own).
    PRESOctetGuid virtualWireGuid() const {
        const PRESOctetGuid &v = related().virtualGuid;
        return namesEntity(v) ? v : writerWireGuid();
    }
    // Holds block (its reference passes to the sample) in place of the
    // one held.
    void holdRelations(SampleRelations *block) {
        if (relations != nullptr) relations->release();
        relations = block;
    }
    // Resets what a write sets, for a buffer used again.
    void resetWriteFields();
    // Takes what a write set on another sample, except the payload, the
    // cookie and the key form reference it holds; the relations block is
    // shared.
    void copyWriteFieldsFrom(const SerializedSample &other);
    // The same for a record in a thread's scratch, never given back: it
    // reads other's relations block while other is held, without a
    // reference of its own.
    void borrowWriteFieldsFrom(const SerializedSample &other);

    void retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last gives the buffer back to its pool.
    inline void release();
};
static_assert(sizeof(SerializedSample) % 8 == 0, "payload stays 8-aligned");

// A writer's pool of serialized-sample buffers in size classes (powers of
// two up to 256 octets, then four classes per doubling).  Any thread may return
// a buffer; taking is serialized by a small lock.  The owner closes the
// pool; it is freed when the owner has closed it and the last buffer came
// back.  Buffers are usually taken on one thread and given back on
// another: what the taker touches (a class's lock, its free list and count
// of buffers taken) and what the giver touches (the class's stack of
// returned buffers, the pool's count of buffers given back) lie on cache
// lines of their own, so neither side's step waits for the other's line.
class SamplePool {
public:
    SamplePool() = default;
    // Keeps buffers larger than the pool keeps by size, up to this many
    // octets in all, while others of them are out: a stream of large
    // samples reuses a few rather than mapping (and clearing) fresh pages
    // for each, and once the last of them came back the memory goes back
    // to the heap.
    explicit SamplePool(uint64_t largeKeptBudget) : largeKeptBudget_(largeKeptBudget) {}
    SamplePool(const SamplePool &) = delete;
    SamplePool &operator=(const SamplePool &) = delete;

    // A buffer with room for at least payload octets (refs 1, record
    // reset), or null when memory runs out.
    SerializedSample *get(uint32_t payload);
    // The same without the reset: a buffer used again keeps what its last
    // write set (never a reference to a key form), for a caller that sets
    // every write field itself.
    SerializedSample *take(uint32_t payload);
    // Makes count buffers with room for payload octets ahead of their
    // use, so that the first takes find them made (a size the pool would
    // not keep is not made); how many it made before memory ran out.
    int32_t reserve(uint32_t payload, int32_t count);
    // The owner lets go of the pool.
    void close();

    // Buffers made and buffers currently out (for checks and the bench).
    int64_t madeCount() const { return made_.load(std::memory_order_relaxed); }
    int64_t outstandingCount();

private:
    friend struct SerializedSample;
    // Powers of two from 32 to 256 octets, then four classes a doubling
    // up to 4 GiB: a payload above 256 octets leaves at most a quarter of
    // its size unused.
    static constexpr int kSmallestBits = 5;
    static constexpr int kFirstSteppedBits = 8;
    static constexpr uint32_t kSmallest = 1u << kSmallestBits;
    static constexpr int kPowerClasses = kFirstSteppedBits - kSmallestBits + 1;
    static constexpr int kClasses = kPowerClasses + 4 * (32 - kFirstSteppedBits);
    static constexpr uint32_t kLargestKept = 256u << 10;
    // Counts a large buffer as kept; false when the budget has no room.
    bool keepLarge(uint64_t capacity);
    // Frees the large buffers kept (none of them is out).
    void freeKeptLarge();
    static int classOf(uint32_t payload);
    static uint64_t capacityOf(int sizeClass);
    // A new buffer of the class, counted as made (null when memory runs
    // out).
    SerializedSample *makeBuffer(int sizeClass);
    // A buffer of the payload's class, from the free ones or made (made
    // tells which).
    SerializedSample *takeBuffer(uint32_t payload, bool *made);

    void giveBack(SerializedSample *s);
    // One buffer (or the owner) less; the last one out frees the pool.
    void settle(int64_t count);
    int64_t takenCount();  // buffers taken in all, each class under its lock
    ~SamplePool();

    struct SizeClass {
        SpinLock mutex;
        SerializedSample *free = nullptr;  // under the mutex
        int64_t taken = 0;                 // buffers taken, under the mutex
    };
    alignas(64) SizeClass classes_[kClasses];
    alignas(64) ReturnStack<SerializedSample> returned_[kClasses];  // by class
    // Buffers given back (and the owner's close, which also adds every
    // buffer taken), counted down from a bias no count reaches: it is 0
    // once the pool is closed and every buffer taken came back.
    static constexpr int64_t kOpenBias = int64_t(1) << 62;
    alignas(64) std::atomic<int64_t> balance_{kOpenBias};
    std::atomic<bool> closed_{false};
    const uint64_t largeKeptBudget_ = 0;
    std::atomic<uint64_t> largeKept_{0};  // octets of large buffers kept
    std::atomic<int64_t> largeOut_{0};    // large buffers taken and not given back
    alignas(64) std::atomic<int64_t> made_{0};
};

inline void SerializedSample::release() {
    // The only holder needs no atomic read-modify-write.
    if (refs.load(std::memory_order_acquire) == 1 || refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        pool->giveBack(this);
    }
}

// Holds one reference for a scope.
class SampleRef {
public:
    SampleRef() = default;
    explicit SampleRef(SerializedSample *s) : s_(s) {}
    SampleRef(const SampleRef &) = delete;
    SampleRef &operator=(const SampleRef &) = delete;
    SampleRef(SampleRef &&o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    SampleRef &operator=(SampleRef &&o) noexcept {
        if (this != &o) {
            if (s_ != nullptr) s_->release();
            s_ = o.s_;
            o.s_ = nullptr;
        }
        return *this;
    }
    ~SampleRef() {
        if (s_ != nullptr) s_->release();
    }
    SerializedSample *get() const { return s_; }
    SerializedSample *operator->() const { return s_; }
    SerializedSample *detach() {
        SerializedSample *s = s_;
        s_ = nullptr;
        return s;
    }

private:
    SerializedSample *s_ = nullptr;
};

}  // namespace zuv::pres

#endif
