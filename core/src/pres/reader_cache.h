// A reader's cache: instances by key hash with their sample, view and
// instance states, generation counts, writers and owner; samples in
// reception order; resource limits, destination order, exclusive
// ownership, time-based and content filters, lifespan and autopurge; and
// read/take with state masks, instances and loans.
//
// The cache keeps serialized samples (shared with the writers) and
// deserializes at read or take: into samples it lends, or straight into
// the caller's samples for a copy.  Protected samples are opened once,
// into the native form, whichever the road; copies come from that form.
// A large protected sample of a type whose kept form lends its octets is
// opened into a buffer of the cache's, which the form it lends points
// into: it is not copied again.
//
// Locking: the owner serializes every call with its lock, except copyOut,
// which works on records the loan keeps alive.  Records taken or evicted
// while a loan is open stay alive until no loan is open, so lent samples
// never change under their holder.
#ifndef QOLVCORE_PRES_READER_CACHE_H
#define QOLVCORE_PRES_READER_CACHE_H

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "pres/engine_common.h"
#include "pres/payload_crypto.h"
#include "pres/instance_table.h"
#include "pres/serialized_sample.h"
#include "pres/type_support.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_sample_info.h"
#include "qolvcore/pres_status.h"

namespace zuv::pres {

// Evaluated before a data sample is stored; false drops the sample.
struct ContentFilter {
    bool (*accept)(void *context, const SerializedSample &sample) = nullptr;
    void *context = nullptr;
};

struct ReaderCacheConfig {
    int32_t historyKind = kKeepLast;
    int32_t historyDepth = 1;
    int32_t maxSamples = kUnlimited;
    int32_t maxInstances = kUnlimited;
    int32_t maxSamplesPerInstance = kUnlimited;
    int32_t destinationOrder = kByReceptionTimestamp;
    // With source-timestamp order: samples stamped later than reception
    // plus this are dropped.
    ZUVNtpTime sourceTimestampTolerance = kTimeInfinite;
    int32_t ownership = kSharedOwnership;
    ZUVNtpTime minimumSeparation = kTimeZero;  // time-based filter
    ZUVNtpTime autopurgeNoWriterSamplesDelay = kTimeInfinite;
    ZUVNtpTime autopurgeDisposedSamplesDelay = kTimeInfinite;
    ZUVNtpTime autopurgeDisposedInstancesDelay = kTimeInfinite;
    // At the instance limit, a new instance replaces one whose state's
    // removal kind allows it (alive, disposed, no writers).
    int32_t aliveInstanceRemoval = kNoInstanceRemoval;
    int32_t disposedInstanceRemoval = kNoInstanceRemoval;
    int32_t noWritersInstanceRemoval = kNoInstanceRemoval;
    bool keyed = true;
    uint32_t handleKind = 1;  // instance-handle validity code (1-4)
    ContentFilter contentFilter;
};

// What a writer that filters for the reader decided about a data sample
// against the reader's content filter.
enum class WriterVerdict : uint8_t {
    kNone,    // the writer did not decide: the reader evaluates its filter
    kPassed,  // the sample passes the reader's filter
    kFilteredOut,
};

// The writer a sample comes from, as the reader sees it.
struct WriterInfo {
    PRESGuid guid{};
    int32_t strength = 0;  // ownership strength
    WriterVerdict verdict = WriterVerdict::kNone;
};

enum class StoreOutcome {
    kStored,    // in the cache (or merged into a pending notification)
    kDropped,   // accepted but not kept: filtered, not the owner, out of order
    kRejected,  // no room: resource limits
};

struct StoreResult {
    StoreOutcome outcome = StoreOutcome::kDropped;
    int32_t rejectedReason = PRES_SAMPLE_NOT_REJECTED;
};

// A read condition's part in a read or take: its masks replace the
// request's, and its further test (null: none) sees each sample that
// passes them, with the sample's information so far and its serialized
// form.  Also what a trigger asks of the cache.
struct ConditionSelection {
    uint32_t sampleStates = PRES_ANY_STATE_MASK;
    uint32_t viewStates = PRES_ANY_STATE_MASK;
    uint32_t instanceStates = PRES_ANY_STATE_MASK;
    bool (*accept)(void *context, const PRESSampleInfo &info, const SerializedSample &sample) = nullptr;
    void *acceptContext = nullptr;
};

// The caller's read or take record as the cache reads it, made with the
// defaults of a read of every sample, lent (the engine's own callers and
// tests start from it; the core's entry hands the caller's record down
// as it is).
struct ReadRequest : PRESReadRequest {
    ReadRequest() : PRESReadRequest{} {
        lend = 1;
        maxSamples = kUnlimited;
        sampleStates = PRES_ANY_STATE_MASK;
        viewStates = PRES_ANY_STATE_MASK;
        instanceStates = PRES_ANY_STATE_MASK;
    }
};

class ReaderCache;

// The result of one read or take: arrays of sample and information
// pointers valid until finish.
class Loan {
public:
    void **samples() { return sampleSlots_.data(); }
    PRESSampleInfo **infos() { return infoPointers_.data(); }
    int32_t count() const { return count_; }
    bool lent() const { return lend_; }

    Loan *nextFree = nullptr;  // in the cache's free list

private:
    friend class ReaderCache;
    ReaderCache *owner_ = nullptr;
    bool take_ = false;
    bool lend_ = false;
    int32_t count_ = 0;
    // Lent samples, or (copy) the records to deserialize from.
    std::vector<void *> sampleSlots_;
    std::vector<void *> nodes_;
    std::vector<PRESSampleInfo> infoStorage_;
    std::vector<PRESSampleInfo *> infoPointers_;
    // Where the information is: infoStorage_, or the request's target.
    PRESSampleInfo *infoBase_ = nullptr;
    // Read marks to undo when the loan is not completed.
    std::vector<uint8_t> previouslyNotRead_;
    std::vector<std::pair<void *, uint8_t>> previousViews_;
};

class ReaderCache {
public:
    ReaderCache(const ReaderCacheConfig &config, const TypeSupport &type);
    ~ReaderCache();
    ReaderCache(const ReaderCache &) = delete;
    ReaderCache &operator=(const ReaderCache &) = delete;

    const ReaderCacheConfig &config() const { return config_; }
    // Takes what may change while the reader is enabled: the time-based
    // filter, the source-timestamp tolerance and the autopurge delays
    // (pending purges are looked at again by the next read or take).
    void updateMutable(const ReaderCacheConfig &config);
    // Takes the whole configuration but the content filter (limits
    // included): what a reader not enabled yet may still change.
    void reconfigure(const ReaderCacheConfig &config);
    // The filter data samples pass from now on (none: accept is null).
    void setContentFilter(const ContentFilter &filter) {
        config_.contentFilter = filter;
        resolveStoreDecisions();
    }
    // The writer's ownership strength changed: the instances it writes,
    // and those it owns, see the new one.
    void updateWriterStrength(const PRESGuid &writer, int32_t strength);

    // ---- Arrivals ----
    // Stores a sample (taking a reference when it keeps it).  incompleteSet:
    // it belongs to a coherent set that its writer never ended.
    StoreResult store(SerializedSample *sample, const WriterInfo &writer, const ZUVNtpTime &receptionTime,
                      bool incompleteSet = false) {
        if (!incompleteSet) return storeSample(sample, writer, receptionTime);
        storingIncomplete_ = true;
        const StoreResult r = storeSample(sample, writer, receptionTime);
        storingIncomplete_ = false;
        return r;
    }
    // The native road: a data sample whose native form is already made
    // (meta carries the key hash, the writer and the times; its payload is
    // not read).  The cache keeps native, lends it, copies out of it, and
    // gives it to the native release once the sample leaves.  False when
    // the cache did not keep it: native stays the caller's.
    struct NativeRelease {
        void (*release)(void *context, void *native) = nullptr;
        void *context = nullptr;
    };
    void setNativeRelease(const NativeRelease &release) { nativeRelease_ = release; }
    bool storeNative(SerializedSample *meta, void *native, const WriterInfo &writer, const ZUVNtpTime &receptionTime);
    // Whether store would find room (resource limits) for a sample of that
    // instance, counting reservations.
    bool hasRoom(const KeyHash &key, int32_t *reason);
    // Room held for a writer between its check and its store (so a write
    // to several readers is all or nothing).
    void reserve(const KeyHash &key);
    void unreserve(const KeyHash &key);
    // True when a store might be refused for room (a cheap hint).
    bool mayReject() const { return mayRejectHint_.load(std::memory_order_relaxed); }
    // Whether a store can ever be refused for room: some resource limit
    // is finite.
    bool limited() const { return limited_; }
    // A refusal for room: counted as rejected (reliable writers retry) or,
    // from a best-effort writer, also as lost (by the rejection's reason).
    void noteRejected(int32_t reason, const KeyHash &key) { countRejected(reason, key); }
    void noteLost(int32_t rejectedReason);
    // Samples of payload-protected writers are kept protected and opened
    // once, when they are read or taken, before they are deserialized; one
    // that does not open leaves the cache, counted lost (null: none).
    void setPayloadCrypto(PayloadCrypto *crypto) { payloadCrypto_ = crypto; }
    // The protected sample about to be stored was already counted kept
    // with its writer as it was admitted: the record made for it takes
    // that count over.  Settling gives the count back when no record took
    // it (the sample was dropped, rejected or held).
    void keptAhead(const SerializedSample *sample) { keptAhead_ = sample; }
    void settleKeptAhead() {
        if (keptAhead_ != nullptr) settleKeptAheadNow();
    }
    // A sample that cannot be opened: lost, as one that cannot be
    // deserialized.
    void noteUnreadable();
    // The writer is gone (unmatched or deleted): its instances lose it.
    void removeWriter(const PRESGuid &writer, const ZUVNtpTime &now);

    // ---- Access ----
    // 0 samples: ZUV_RESULT_OK and *loan null.  An unknown instance:
    // ZUV_RESULT_BAD_PARAMETER.
    // The request is read, never written: its masks (or the condition's,
    // when one is given), scope and instance, maximum, loan or copy (the
    // copy's information goes to its infoBuffer).
    int readOrTake(const PRESReadRequest &request, const ZUVNtpTime &now, Loan **loan,
                   const ConditionSelection *condition = nullptr);
    // Whether readOrTake looks at the time (lifespans or purges pending);
    // otherwise any time may be passed.
    bool needsClock() const { return !isInfinite(nextExpiry_) || !isInfinite(nextPurge_); }
    // Whether the cache holds no sample and awaits no purge, read without
    // the owner's lock: a read or take of all instances then finds nothing
    // and changes nothing.  Stored under the lock whenever either changes.
    bool idle() const { return idleHint_.load(std::memory_order_acquire); }
    // The loan that owns a sample array (null when it is not one of ours).
    Loan *loanOf(void **samples);
    // Deserializes the loan's samples into the caller's (contiguous, one
    // every stride octets; or an array of pointers).  Information-only
    // samples leave their slot untouched.  False when one fails.
    bool copyOut(Loan *loan, void *buffer, size_t stride);
    bool copyOut(Loan *loan, void *const *samples);
    // Whether a read with the request would select any sample (its
    // masks and test only: limits and instances are not looked at).
    bool anySelected(const ConditionSelection &selection) const;
    // Whether the instance holds the writer's sample of that sequence
    // number.
    bool holds(const KeyHash &key, const PRESGuid &writer, int64_t sequenceNumber) const {
        const Instance *i = findInstance(key);
        for (const Node *n = i != nullptr ? i->head : nullptr; n != nullptr; n = n->instanceNext) {
            if (n->sample != nullptr && n->sample->sequenceNumber == sequenceNumber &&
                n->sample->writerGuid == writer) {
                return true;
            }
        }
        return false;
    }
    // Ends a loan.  Not completed: taken samples go back and read marks
    // are undone.
    void finish(Loan *loan, bool completed);
    int32_t openLoans() const { return openLoans_; }
    // The serialized samples of an open loan, each with whether this access
    // is the first to give it (it was not read before).
    template <typename F>
    void forEachLoanSample(const Loan *loan, F &&f) const {
        for (size_t k = 0; k < loan->nodes_.size(); ++k) {
            const bool first = loan->take_ ? loan->infoBase_[k].sampleState == PRES_NOT_READ_SAMPLE_STATE
                                           : loan->previouslyNotRead_[k] != 0;
            f(static_cast<Node *>(loan->nodes_[k])->sample, first);
        }
    }

    // ---- Instances ----
    // The handle of a known instance, or a nil handle.
    PRESInstanceHandle lookupInstance(const KeyHash &key);
    // Fills the key holder's key members; NOT_FOUND for an unknown instance.
    int getKey(void *keyHolder, const KeyHash &key);
    // Whether a known instance has a writer that registered it.
    bool hasRegisteredInstance(const KeyHash &key) const {
        const Instance *i = findInstance(key);
        return i != nullptr && !i->writers.empty();
    }

    // ---- Counts and statuses ----
    // Instances known (forgotten ones go once no loan is open).
    size_t instanceCount();
    int32_t sampleCount() const { return sampleCount_; }
    void getSampleLostStatus(PRESSampleLostStatus *status, bool reset);
    void getSampleRejectedStatus(PRESSampleRejectedStatus *status, bool reset);
    void getCacheStatus(PRESDataReaderCacheStatus *status);
    void setSampleLostStatus(const PRESSampleLostStatus &status) {
        lost_ = status;
        if (status.totalCountChange != 0) statusChanges_ |= PRES_STATUS_SAMPLE_LOST;
    }
    void setSampleRejectedStatus(const PRESSampleRejectedStatus &status) {
        rejected_ = status;
        if (status.totalCountChange != 0) statusChanges_ |= PRES_STATUS_SAMPLE_REJECTED;
    }
    // Status bits changed since the owner last took them.
    uint32_t takeStatusChanges() {
        uint32_t c = statusChanges_;
        statusChanges_ = 0;
        return c;
    }

private:
    struct Instance;
    struct Node {
        Node *prev = nullptr;  // reception order, whole cache
        Node *next = nullptr;
        Node *instancePrev = nullptr;
        Node *instanceNext = nullptr;
        Instance *instance = nullptr;
        SerializedSample *sample = nullptr;
        void *native = nullptr;  // deserialized when lent
        // The opened form of a protected sample that its kept native
        // points into; held until the native went back.
        SerializedSample *opened = nullptr;
        int64_t receptionSequence = 0;
        ZUVNtpTime receptionTime{};
        int32_t disposedGeneration = 0;
        int32_t noWritersGeneration = 0;
        uint8_t sampleState = PRES_NOT_READ_SAMPLE_STATE;
        bool valid = true;  // carries data
        bool inCache = false;
        bool incompleteSet = false;  // of a coherent set never ended
        bool ownsNative = false;     // native came by the native road
        bool keptNative = false;     // native is the type's own, holding the serialized form
        bool sealed = false;         // protected: the pair's key material is held for it
    };
    struct WriterSlot {
        PRESGuid guid;
        int32_t strength;
    };
    // The writers an instance has heard from: nearly always one, kept in
    // the instance's own record, so that a new instance allocates nothing
    // for it; more move to the heap.
    class InstanceWriters {
    public:
        InstanceWriters() = default;
        InstanceWriters(const InstanceWriters &) = delete;
        InstanceWriters &operator=(const InstanceWriters &) = delete;
        ~InstanceWriters() {
            if (slots_ != &first_) delete[] slots_;
        }
        WriterSlot *begin() { return slots_; }
        WriterSlot *end() { return slots_ + size_; }
        const WriterSlot *begin() const { return slots_; }
        const WriterSlot *end() const { return slots_ + size_; }
        bool empty() const { return size_ == 0; }
        uint32_t size() const { return size_; }
        void push_back(const WriterSlot &w) {
            if (size_ == capacity_) grow();
            slots_[size_++] = w;
        }
        void erase(WriterSlot *at) {
            std::copy(at + 1, end(), at);
            --size_;
        }

    private:
        void grow();  // throws std::bad_alloc, as a vector's growth does

        WriterSlot first_{};
        WriterSlot *slots_ = &first_;
        uint32_t size_ = 0;
        uint32_t capacity_ = 1;
    };
    struct Instance {
        Instance *nextFree = nullptr;
        KeyHash key{};
        Node *head = nullptr;
        Node *tail = nullptr;
        int32_t samples = 0;
        int32_t reserved = 0;
        uint8_t instanceState = PRES_ALIVE_INSTANCE_STATE;
        uint8_t viewState = PRES_NEW_VIEW_STATE;
        bool hasOwner = false;
        bool reclaimPending = false;
        bool placeholder = false;  // made by a reservation, nothing stored yet
        bool full = false;         // at the per-instance limit
        int32_t disposedGeneration = 0;
        int32_t noWritersGeneration = 0;
        WriterSlot owner{};
        InstanceWriters writers;
        ZUVNtpTime lastSourceTimestamp{-1, 0};
        ZUVNtpTime lastAccepted{-1, 0};
        ZUVNtpTime notAliveSince{};
        int64_t lastReception = 0;  // reception sequence of its latest sample (or of its making)
        SerializedSample *keySample = nullptr;
        // Scratch of one read.
        int64_t scratchRead = -1;
        int32_t scratchCount = 0;
        int32_t scratchLastGeneration = 0;
    };

    Instance *findInstance(const KeyHash &key) const {
        Instance *i = instances_.find(key);
        return i != nullptr && !i->placeholder ? i : nullptr;
    }
    Instance *newInstance(const KeyHash &key);
    StoreResult storeSample(SerializedSample *sample, const WriterInfo &writer, const ZUVNtpTime &receptionTime);
    // One arriving sample on its way into the cache, and its instance.
    struct Arrival {
        SerializedSample *sample;
        const WriterInfo &writer;
        ZUVNtpTime receptionTime;
        KeyHash key;
        Instance *instance = nullptr;
        bool known = false;  // an instance that is not a placeholder
    };
    StoreResult storeData(Arrival &arrival);
    StoreResult storeInstanceChange(Arrival &arrival);
    bool filteredOut(const Arrival &arrival);
    // What a store decides from the configuration alone, resolved whenever
    // it changes: whether any of the QoS checks filteredOut makes can turn
    // a sample away, and whether any resource limit is finite (most
    // readers have neither, and their arrivals skip the checks).
    void resolveStoreDecisions();
    void settleKeptAheadNow();
    enum class FilterVerdict { kPasses, kFilteredOut, kUnreadable };
    FilterVerdict contentFilterVerdict(const Arrival &arrival) const;
    // Whether a data sample is kept protected (opened when it is read).
    bool isProtected(const SerializedSample &s) const {
        return payloadCrypto_ != nullptr && s.kind == kSampleData && !s.keyOnly;
    }
    // The form a filter or a condition reads a sample's fields from: a
    // protected sample opened into the calling thread's scratch (valid
    // until that thread's next call), else the sample itself.  Null when
    // it does not open.
    const SerializedSample *clearFormOf(const SerializedSample &s) const;
    bool admit(Arrival &arrival, StoreResult *result);
    void revive(Instance *instance);
    void noteAccepted(const Arrival &arrival);
    bool applyDispose(const Arrival &arrival);
    bool applyUnregister(const Arrival &arrival);
    void append(Instance *instance, Node *node);
    // Unlinking and freeing run for every sample taken or replaced; they
    // are here, in line, for the access side's callers too.
    void unlink(Node *node) {
        Instance *instance = node->instance;
        (node->prev != nullptr ? node->prev->next : head_) = node->next;
        (node->next != nullptr ? node->next->prev : tail_) = node->prev;
        (node->instancePrev != nullptr ? node->instancePrev->instanceNext : instance->head) = node->instanceNext;
        (node->instanceNext != nullptr ? node->instanceNext->instancePrev : instance->tail) = node->instancePrev;
        node->prev = node->next = node->instancePrev = node->instanceNext = nullptr;
        node->inCache = false;
        --instance->samples;
        --sampleCount_;
        if (sampleCount_ == 0) updateIdleHint();
        touch(instance);
    }
    // Out of the cache: freed now, or when the loans end.
    void dispose(Node *node) {
        if (openLoans_ > 0) {
            zombies_.push_back(node);
        } else {
            freeNode(node);
        }
    }
    void freeNode(Node *node) {
        // Most records never had a native form nor hold a protected sample:
        // their sample goes back alone.
        if (!node->ownsNative && node->native == nullptr && !node->sealed) {
            if (node->sample != nullptr) node->sample->release();
            nodeSlab_.put(node);
            return;
        }
        freeNodeWithNative(node);
    }
    void freeNodeWithNative(Node *node);
    void releaseOwnedNative(Node *node);
    bool isReclaimable(const Instance *instance) const;
    // An instance that holds samples or room is kept (the usual case, seen
    // in line); otherwise it may go.
    void maybeReclaim(Instance *instance) {
        if (instance->samples == 0 && instance->reserved == 0) maybeReclaimEmpty(instance);
    }
    void maybeReclaimEmpty(Instance *instance);
    void reclaim(Instance *instance);
    // Frees what waited for the loans to end; a look at two fields on
    // every store and access, the work only when there is some.
    void collectGarbage() {
        if (openLoans_ == 0 && (!zombies_.empty() || reclaimPendingCount_ > 0)) collectGarbageNow();
    }
    void collectGarbageNow();
    void purge(const ZUVNtpTime &now);
    void purgeInstanceSamples(Instance *instance);
    bool roomFor(Instance *instance, bool newInstance, int32_t *reason);
    // At the instance limit: drops the instance the removal kinds let go
    // first (the one whose latest sample came first); false when none
    // may go.  Never while a loan is open (lent samples keep theirs).
    bool replaceInstance();
    bool removable(const Instance *instance) const;
    void countRejected(int32_t reason, const KeyHash &key);
    void addWriter(Instance *instance, const WriterInfo &writer);
    bool removeWriterFrom(Instance *instance, const PRESGuid &writer);
    void notAlive(Instance *instance, uint8_t state, SerializedSample *sample, const WriterInfo &writer,
                  const ZUVNtpTime &receptionTime);
    Node *addNode(Instance *instance, SerializedSample *sample, bool valid, const ZUVNtpTime &receptionTime);
    void enforceDepth(Instance *instance);
    void setInstanceState(Instance *instance, uint8_t state);
    // Keeps the instance's at-the-limit mark (only a per-instance limit
    // has one).
    void touch(Instance *instance) {
        if (config_.maxSamplesPerInstance >= 0) touchLimited(instance);
    }
    void touchLimited(Instance *instance);
    // Without a finite limit nothing is ever refused: the hint stays false.
    void updateHint() { mayRejectHint_.store(limited_ && mayRejectNow(), std::memory_order_relaxed); }
    bool mayRejectNow() const;
    void updateIdleHint() { idleHint_.store(sampleCount_ == 0 && isInfinite(nextPurge_), std::memory_order_release); }
    void schedulePurge(const Instance *instance);
    ZUVNtpTime nextPurgeOf(const Instance *instance, const ZUVNtpTime &after, bool anySamples) const;
    void *getNative();
    // The sample deserialized into target, opened first when protected
    // (only that opening is out of line: a plain sample is one call).
    bool deserializeSample(void *target, const SerializedSample *sample) {
        if (payloadCrypto_ == nullptr || sample->kind != kSampleData || sample->keyOnly) {
            return type_.deserialize(type_.context, target, sample->data(), sample->size);
        }
        return deserializeSealed(target, sample);
    }
    bool deserializeSealed(void *target, const SerializedSample *sample);
    // Whether the type's kept form is made of the sample (else a native).
    bool keepsFormOf(const SerializedSample *sample) const;
    void fillInfo(PRESSampleInfo *info, const Node *node, uint8_t viewState) const;
    bool selects(const ConditionSelection &selection, const Node *node) const;
    bool inStates(uint32_t sampleStates, uint32_t viewStates, uint32_t instanceStates, const Node *node) const;
    bool selects(const PRESReadRequest &request, const ConditionSelection *condition, const Node *node) const {
        return condition != nullptr ? selects(*condition, node)
                                    : inStates(request.sampleStates, request.viewStates, request.instanceStates, node);
    }
    // The copy's information array (null: the loan's own).
    static PRESSampleInfo *infoTargetOf(const PRESReadRequest &request) {
        return request.lend == 0 && request.copyBuffer != nullptr ? request.infoBuffer : nullptr;
    }
    // The steps of readOrTake.
    Loan *reuseLoan();
    void giveBack(Loan *loan);
    int pick(const PRESReadRequest &request, const ConditionSelection *condition, Loan *loan);
    int openLoan(const PRESReadRequest &request, Loan *loan);
    void tallyInstances(const std::vector<void *> &picked);
    void fillInfos(Loan *loan);
    void markAccessed(const PRESReadRequest &request, Loan *loan);
    // What became of a sample's native form.
    enum class NativeOutcome { kReady, kUnreadable, kNoMemory };
    // The type's kept form of the record's sample as its native.
    NativeOutcome keepForm(Node *node);
    NativeOutcome keepOpenedForm(Node *node);
    NativeOutcome prepareNative(Node *node);
    bool needsNatives(const PRESReadRequest &request) const { return request.lend != 0 || payloadCrypto_ != nullptr; }
    int pickReadable(const PRESReadRequest &request, const ConditionSelection *condition, Loan *loan);
    size_t prepareNatives(const PRESReadRequest &request, Loan *loan);
    void dropUnreadable(Node *node);
    bool copyNode(const Node *node, void *target);
    void lendNatives(Loan *loan);
    void undoTake(Loan *loan);
    void undoRead(Loan *loan);
    void sortInstances();

    ReaderCacheConfig config_;
    TypeSupport type_;
    KeyHashTable<Instance> instances_;
    Slab<Instance> instanceSlab_;
    // A free node is in no list: its reception-order link chains it.
    Slab<Node, &Node::next> nodeSlab_;
    Node *head_ = nullptr;  // reception order
    Node *tail_ = nullptr;
    int32_t sampleCount_ = 0;
    int32_t reservedSamples_ = 0;
    int32_t reservedInstances_ = 0;
    int64_t receptionSequence_ = 0;
    int64_t readSequence_ = 0;
    int32_t reclaimPendingCount_ = 0;
    ZUVNtpTime nextExpiry_ = kTimeInfinite;  // earliest lifespan end in the cache
    ZUVNtpTime nextPurge_ = kTimeInfinite;   // earliest autopurge due
    int32_t fullInstances_ = 0;              // at their per-instance limit
    int64_t aliveInstances_ = 0;
    int64_t disposedInstances_ = 0;
    int64_t noWritersInstances_ = 0;
    uint32_t statusChanges_ = 0;
    std::atomic<bool> mayRejectHint_{false};
    std::atomic<bool> idleHint_{true};
    void *blankNative_ = nullptr;  // lent for information-only samples
    // The native road: the native the store under way hands its node, and
    // where natives of that road go back.
    void *pendingNative_ = nullptr;
    NativeRelease nativeRelease_;

    int32_t openLoans_ = 0;
    std::vector<Node *> zombies_;  // out of the cache while loans are open
    Loan *freeLoans_ = nullptr;
    std::vector<Loan *> allLoans_;
    std::vector<void *> freeNatives_;
    PayloadCrypto *payloadCrypto_ = nullptr;
    SamplePool *openedPool_ = nullptr;  // opened forms that lent natives point into (made on first need)
    const SerializedSample *keptAhead_ = nullptr;
    std::vector<void *> allNatives_;
    static constexpr uint32_t kLargestKeptNative = 256u << 10;  // serialized octets
    // The smallest sample a form lending its octets is made of: below it
    // a copy costs less than the form.
    static constexpr uint32_t kLentFormFrom = 8u << 10;

    std::vector<Instance *> sorted_;            // by key hash, for next-instance reads
    std::vector<Instance *> scratchInstances_;  // purges
    std::vector<Instance *> scratchReclaim_;    // deferred reclaims
    bool sortedValid_ = false;
    bool storingIncomplete_ = false;  // what the store under way marks its nodes with
    bool checksArrivals_ = false;     // see resolveStoreDecisions
    bool limited_ = false;

    PRESSampleLostStatus lost_{0, 0, PRES_SAMPLE_NOT_LOST};
    PRESSampleRejectedStatus rejected_{};
    PRESDataReaderCacheStatus cacheStatus_{};
};

}  // namespace zuv::pres

#endif
