// Size-classed pool of serialized-sample buffers.
#include "pres/serialized_sample.h"

#include <new>

namespace zuv::pres {

namespace {

void freeBuffer(SerializedSample *s) {
    s->~SerializedSample();
    ZUVOsapiHeap_freeMemoryInternal(s, 0, "SamplePool", ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
}

void prefetchRecord(const SerializedSample *s) {
    if (s == nullptr) return;
    const char *at = reinterpret_cast<const char *>(s);
    for (size_t line = 0; line < sizeof(SerializedSample); line += 64) __builtin_prefetch(at + line, 1);
}

}  // namespace

void SerializedSample::resetWriteFields() {
    kind = kSampleData;
    keyOnly = false;
    encapsulationId = 0xffff;
    size = 0;
    cookieLength = 0;
    keyHash = KeyHash{};
    writerGuid = PRESGuid{};
    sequenceNumber = 0;
    holdRelations(nullptr);
    sourceTimestamp = ZUVNtpTime{};
    expiry = kTimeInfinite;
    priority = 0;
    flag = 0;
    coherentSet = groupCoherentSet = 0;
    coherentGroup = PRESOctetGuid{};
    keySample = nullptr;
    holdsKeySample = false;
    cookieOnly = false;
}

void SerializedSample::copyWriteFieldsFrom(const SerializedSample &o) {
    if (o.relations != relations) {
        if (o.relations != nullptr) o.relations->retain();
        holdRelations(o.relations);
    }
    borrowWriteFieldsFrom(o);
}

void SerializedSample::borrowWriteFieldsFrom(const SerializedSample &o) {
    relations = o.relations;
    kind = o.kind;
    keyOnly = o.keyOnly;
    encapsulationId = o.encapsulationId;
    keyHash = o.keyHash;
    writerGuid = o.writerGuid;
    sequenceNumber = o.sequenceNumber;
    sourceTimestamp = o.sourceTimestamp;
    expiry = o.expiry;
    priority = o.priority;
    flag = o.flag;
    coherentSet = o.coherentSet;
    groupCoherentSet = o.groupCoherentSet;
    coherentGroup = o.coherentGroup;
    keySample = o.keySample;
}

uint64_t SamplePool::capacityOf(int c) {
    if (c < kPowerClasses) return uint64_t(kSmallest) << c;
    // The quarter steps above base = 2^(kFirstSteppedBits + doubling).
    const int stepped = c - kPowerClasses;
    const uint64_t base = uint64_t(1) << (kFirstSteppedBits + stepped / 4);
    return base + (base / 4) * uint64_t(stepped % 4 + 1);
}

int SamplePool::classOf(uint32_t payload) {
    if (payload <= kSmallest) return 0;
    const int bits = 64 - __builtin_clzll(uint64_t(payload) - 1);  // payload <= 2^bits
    if (bits <= kFirstSteppedBits) return bits - kSmallestBits;
    // base < payload <= 2 base: the first quarter step that holds it.
    const uint64_t base = uint64_t(1) << (bits - 1);
    const uint64_t step = base / 4;
    const int quarter = int((payload - base + step - 1) / step);
    return kPowerClasses + 4 * (bits - 1 - kFirstSteppedBits) + quarter - 1;
}

SerializedSample *SamplePool::get(uint32_t payload) {
    bool made = false;
    SerializedSample *s = takeBuffer(payload, &made);
    // A buffer just made holds what a reset would set.
    if (s != nullptr && !made) s->resetWriteFields();
    return s;
}

SerializedSample *SamplePool::take(uint32_t payload) {
    bool made = false;
    return takeBuffer(payload, &made);
}

SerializedSample *SamplePool::takeBuffer(uint32_t payload, bool *made) {
    const int c = classOf(payload);
    if (c >= kClasses) return nullptr;
    SizeClass &sc = classes_[c];
    SerializedSample *s = nullptr;
    {
        std::lock_guard<SpinLock> lock(sc.mutex);
        if (sc.free == nullptr) sc.free = returned_[c].takeAll();
        s = sc.free;
        if (s != nullptr) {
            sc.free = s->nextFree;
            ++sc.taken;
        }
    }
    if (s != nullptr && s->capacity > kLargestKept) largeKept_.fetch_sub(s->capacity, std::memory_order_relaxed);
    // The next buffer was most likely given back on another thread, its
    // record still in that thread's cache: fetched now, while this one is
    // filled, rather than when it is taken.
    if (s != nullptr) prefetchRecord(s->nextFree);
    if (s == nullptr) {
        s = makeBuffer(c);
        if (s == nullptr) return nullptr;
        *made = true;
        std::lock_guard<SpinLock> lock(sc.mutex);
        ++sc.taken;
    } else {
        s->refs.store(1, std::memory_order_relaxed);
    }
    if (s->capacity > kLargestKept) largeOut_.fetch_add(1, std::memory_order_relaxed);
    return s;
}

SerializedSample *SamplePool::makeBuffer(int c) {
    const uint64_t capacity = capacityOf(c);
    void *block = nullptr;
    if (capacity > 0xffffffffull ||
        !ZUVOsapiHeap_reallocateMemoryInternal(&block, sizeof(SerializedSample) + size_t(capacity), 8, 0, 0,
                                               "SamplePool", ZUV_OSAPI_HEAP_KIND_MEMORY, "SerializedSample")) {
        return nullptr;
    }
    auto *s = new (block) SerializedSample();
    s->pool = this;
    s->capacity = uint32_t(capacity);
    s->sizeClass = uint8_t(c);
    made_.fetch_add(1, std::memory_order_relaxed);
    return s;
}

int32_t SamplePool::reserve(uint32_t payload, int32_t count) {
    const int c = classOf(payload);
    if (c >= kClasses || capacityOf(c) > kLargestKept) return 0;
    int32_t made = 0;
    for (; made < count; ++made) {
        SerializedSample *s = makeBuffer(c);
        if (s == nullptr) break;
        std::lock_guard<SpinLock> lock(classes_[c].mutex);
        s->nextFree = classes_[c].free;
        classes_[c].free = s;
    }
    return made;
}

void SamplePool::giveBack(SerializedSample *s) {
    if (s->holdsKeySample) {
        s->keySample->release();
        s->keySample = nullptr;
        s->holdsKeySample = false;
    }
    // A buffer in the pool holds no relations block (one taken without a
    // reset finds none).
    s->holdRelations(nullptr);
    // Large buffers are kept within the budget alone: a burst of large
    // samples would otherwise hold their memory for good.
    const bool large = s->capacity > kLargestKept;
    if (closed_.load(std::memory_order_acquire) || (large && !keepLarge(s->capacity))) {
        freeBuffer(s);
    } else {
        returned_[s->sizeClass].push(s);
    }
    // The last large buffer out came back: the stream paused (or ended),
    // and what was kept for it goes.  Those given back meanwhile were kept
    // before their count went down, so the last one frees them all.
    if (large && largeOut_.fetch_sub(1, std::memory_order_acq_rel) == 1) freeKeptLarge();
    // The last step on the pool: once the count settles the pool may go.
    settle(1);
}

bool SamplePool::keepLarge(uint64_t capacity) {
    uint64_t kept = largeKept_.load(std::memory_order_relaxed);
    do {
        if (kept + capacity > largeKeptBudget_) return false;
    } while (!largeKept_.compare_exchange_weak(kept, kept + capacity, std::memory_order_relaxed));
    return true;
}

void SamplePool::freeKeptLarge() {
    if (largeKept_.load(std::memory_order_relaxed) == 0) return;
    for (int c = classOf(kLargestKept + 1); c < kClasses; ++c) {
        SerializedSample *chain = nullptr;
        {
            std::lock_guard<SpinLock> lock(classes_[c].mutex);
            chain = classes_[c].free;
            classes_[c].free = nullptr;
        }
        for (int round = 0; round < 2; ++round) {
            while (chain != nullptr) {
                SerializedSample *next = chain->nextFree;
                largeKept_.fetch_sub(chain->capacity, std::memory_order_relaxed);
                freeBuffer(chain);
                chain = next;
            }
            chain = returned_[c].takeAll();
        }
    }
}

int64_t SamplePool::takenCount() {
    int64_t taken = 0;
    for (SizeClass &sc : classes_) {
        std::lock_guard<SpinLock> lock(sc.mutex);
        taken += sc.taken;
    }
    return taken;
}

void SamplePool::close() {
    closed_.store(true, std::memory_order_release);
    // No buffer is taken from here on: the bias gives way to the buffers
    // still out (taken less given back).
    const int64_t taken = takenCount();
    settle(kOpenBias - taken);
}

void SamplePool::settle(int64_t count) {
    if (balance_.fetch_sub(count, std::memory_order_acq_rel) == count) delete this;
}

int64_t SamplePool::outstandingCount() {
    const int64_t b = balance_.load(std::memory_order_acquire);
    return closed_.load(std::memory_order_acquire) ? b : takenCount() - (kOpenBias - b);
}

SamplePool::~SamplePool() {
    auto freeChain = [](SerializedSample *s) {
        while (s != nullptr) {
            SerializedSample *next = s->nextFree;
            freeBuffer(s);
            s = next;
        }
    };
    for (int c = 0; c < kClasses; ++c) {
        freeChain(classes_[c].free);
        freeChain(returned_[c].takeAll());
    }
}

}  // namespace zuv::pres
