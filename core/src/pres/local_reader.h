// A local reader: its cache behind a lock, deliveries from writers (with
// room held for reliable writers that must wait), reads and takes, the
// reader's statuses.
#ifndef QOLVCORE_PRES_LOCAL_READER_H
#define QOLVCORE_PRES_LOCAL_READER_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "pres/local_endpoint.h"
#include "pres/reader_cache.h"
#include "pres/reader_filter_text.h"
#include "pres/writer_leases.h"
#include "rtps/fragment_assembly.h"
#include "rtps/wire_types.h"

namespace zuv::rtps {
class Session;
class WireReader;
struct IncomingSample;
}  // namespace zuv::rtps

namespace zuv::pres {

struct RemoteEndpointProxy;

// The cache's ownership, destination order and keyed flag follow the
// descriptor and the type.
struct ReaderConfig {
    ReaderCacheConfig cache;
    // 0: samples are acknowledged as they are stored; 1 (automatic), 2
    // (ordered), 3 (explicit): by the application, after it read them (1:
    // at once when it returns them).
    int32_t acknowledgmentMode = 0;
    // Samples that arrive in fragments from other processes.
    rtps::FragmentLimits fragments;
};

class LocalReader : public LocalEndpoint {
public:
    using Clock = std::chrono::steady_clock;

    // Told, under the reader's lock, after anything that may change the
    // samples the cache holds or their states (read conditions follow
    // it).  It may only look at the cache.
    struct CacheWatcher {
        void (*changed)(void *context, const ReaderCache &cache) = nullptr;
        void *context = nullptr;
    };

    // The descriptor's QoS gives reliability and durability.
    LocalReader(const PRESGuid &guid, const EndpointDescriptor &descriptor, const ReaderConfig &config,
                const TypeSupport &type, PRESStatusCondition *condition = nullptr);
    ~LocalReader() override;

    bool reliable() const { return reliable_; }
    int32_t durability() const { return durability_; }

    // ---- Configuration ----
    // Takes what an enabled reader may change (the cache's time-based
    // filter, tolerance and autopurge delays).
    void updateConfig(const ReaderConfig &config);
    // Before the reader is enabled (nothing matched yet): the descriptor
    // and the whole configuration, cache limits included.
    void reconfigure(const EndpointDescriptor &descriptor, const ReaderConfig &config);
    // The cache opens protected samples with it too.
    void setPayloadCrypto(std::shared_ptr<PayloadCrypto> crypto) override;
    // A matched writer's ownership strength changed.
    void updateWriterStrength(const PRESGuid &writer, int32_t strength);
    // Installs the content filter (none: accept null); once it returns, no
    // delivery evaluates the previous one.
    void setContentFilter(const ContentFilter &filter) {
        std::lock_guard lock(mutex_);
        cache_.setContentFilter(filter);
    }
    // What writers may compile to filter for this reader (null: nothing);
    // each change moves the filter generation.
    void setFilterText(std::shared_ptr<const ReaderFilterText> text) {
        std::lock_guard<std::mutex> lock(filterTextMutex_);
        filterText_ = std::move(text);
        filterGeneration_.fetch_add(1, std::memory_order_release);
    }
    std::shared_ptr<const ReaderFilterText> filterText(uint64_t *generation) const {
        std::lock_guard<std::mutex> lock(filterTextMutex_);
        *generation = filterGeneration_.load(std::memory_order_relaxed);
        return filterText_;
    }
    uint64_t filterGeneration() const { return filterGeneration_.load(std::memory_order_acquire); }

    // ---- Deliveries (a writer calls these holding its own lock) ----
    enum class Delivered { kStored, kDropped, kRejected, kTimedOut };
    // Stores a sample.  reserved: room was held by reserve().  A reliable
    // delivery refused for room waits for it up to maxBlockingTime, or
    // until giveUp (the writer is going; then it is counted lost).
    Delivered deliver(SerializedSample *sample, const WriterInfo &writer, const ZUVNtpTime &now, bool reserved,
                      bool reliableDelivery, const ZUVNtpTime &maxBlockingTime,
                      const std::atomic<bool> *giveUp = nullptr);
    // Holds room for a sample of the instance if there is some now (false:
    // full, counted as a rejection).  A closed reader needs none (true, and
    // nothing held: the later delivery is dropped).
    bool tryReserve(const KeyHash &key);
    // After tryReserve failed: waits for room and holds it, until the
    // deadline or until giveUp (false then, nothing held).
    bool reserve(const KeyHash &key, Clock::time_point deadline, const std::atomic<bool> &giveUp);
    void unreserve(const KeyHash &key);
    // Wakes the writers waiting for room (so they look at their giveUp).
    void wakeWaiters();
    // Whether a delivery can ever be refused for room (some resource limit
    // is finite): reliable writers hold room in such readers first.
    bool limited() const { return limited_.load(std::memory_order_relaxed); }
    // The writer ended the coherent set: its samples held back for it go
    // into the cache together.  (With coherent access, samples of a set
    // wait for its end; without, they are stored as they come.)
    void endCoherentSet(const PRESGuid &writer, int64_t set);
    // Stores at once what the writer's sets other than open (0: none) hold
    // back: sets that ended before this reader matched.
    void releaseEndedCoherentSets(const PRESGuid &writer, int64_t open);
    // The reader is going: waiting writers give up on it, deliveries drop.
    void close();

    // ---- Access ----
    // The caller's record read as it is; condition: the read condition's
    // selection it names (null: the record's masks).
    int readOrTake(const PRESReadRequest &request, Loan **loan, const ConditionSelection *condition = nullptr);
    Loan *loanOf(void **samples);
    bool copyOut(Loan *loan, void *buffer, size_t stride) { return cache_.copyOut(loan, buffer, stride); }
    bool copyOut(Loan *loan, void *const *samples) { return cache_.copyOut(loan, samples); }
    void finish(Loan *loan, bool completed);
    // The copy road in one hold of the lock: the selected samples
    // deserialized into the request's copyBuffer (one every copySize
    // octets), their information into its infoBuffer, and the access
    // completed.  *count: how many; *copied false when one could not be
    // read.
    int readOrTakeCopy(const PRESReadRequest &request, const ConditionSelection *condition, int32_t *count,
                       bool *copied);
    bool holds(const KeyHash &key, const PRESGuid &writer, int64_t sequenceNumber) {
        std::lock_guard lock(mutex_);
        return cache_.holds(key, writer, sequenceNumber);
    }
    bool hasOpenLoans() {
        std::lock_guard lock(mutex_);
        return cache_.openLoans() > 0;
    }
    PRESInstanceHandle lookupInstance(const void *keyHolder);
    int getKey(void *keyHolder, const PRESInstanceHandle &handle);

    // Installs the watcher (null: none) and tells it at once.
    void setCacheWatcher(const CacheWatcher &watcher);
    // Calls visit with the cache under the reader's lock (deliveries wait).
    void visitCache(void (*visit)(void *context, const ReaderCache &cache), void *context);

    // ---- The native road (a built-in reader discovery fills) ----
    // Runs feed(cache) under the reader's lock; it returns the samples it
    // stored.  Then tells the conditions and raises what changed.
    template <typename Feed>
    void feedCache(Feed &&feed) {
        std::unique_lock lock(mutex_);
        if (closed_) return;
        const int32_t stored = feed(cache_);
        protocol_.receivedSampleCount += stored;
        protocol_.receivedSampleCountChange += stored;
        const uint32_t changes = collectCacheChanges();
        lock.unlock();
        if (changes != 0) raiseStatus(changes);
    }
    void setNativeRelease(const ReaderCache::NativeRelease &release) {
        std::lock_guard lock(mutex_);
        cache_.setNativeRelease(release);
    }

    // ---- Remote writer queues ----
    // Samples put in on behalf of a writer this reader does not match: the
    // queue of that writer (named by its GUID) numbers what is added and
    // stores it in the cache as that writer's samples.
    struct QueuedSample {
        SampleKind kind = kSampleData;
        const void *data = nullptr;                  // the sample (data); null for a dispose or unregister
        KeyHash key{};                               // the instance when there is no sample
        ZUVNtpTime sourceTimestamp = kTimeInfinite;  // infinite: now
        uint32_t flag = 0;
        PRESOctetGuid sourceGuid{};  // in wire order
        PRESOctetGuid relatedSourceGuid{};
        PRESOctetGuid relatedReaderGuid{};
    };
    bool addQueue(const PRESGuid &writer, int32_t strength);
    bool hasQueue(const PRESGuid &writer);
    // PRECONDITION_NOT_MET when there is no such queue.  The writer's
    // instances lose it as a writer.
    int removeQueue(const PRESGuid &writer);
    void removeAllQueues();
    // A core result: PRECONDITION_NOT_MET without the queue, ERROR when the
    // sample cannot be serialized, OUT_OF_RESOURCES when the cache has no
    // room for it.
    int addToQueue(const PRESGuid &writer, const QueuedSample &sample);

    // ---- A writer's answer about its instances ----
    // An instance the cache knows changes as if the writer's dispose
    // (kSampleDispose) or unregister (kSampleUnregister) of that sequence
    // number had arrived; unknown instances are left alone.  False when
    // memory ran out.
    bool applyWriterInstanceState(const PRESGuid &writer, const KeyHash &key, SampleKind kind, int64_t sequenceNumber);

    // ---- Application acknowledgment ----
    int32_t acknowledgmentMode() const { return acknowledgmentMode_; }
    // Moves into out (references held) the samples the application read
    // and has not acknowledged: the one the identity names, or all when
    // identity is null.  False when the reader's acknowledgment is not the
    // application's.
    // upThrough: also those of the same writer before the one named.
    bool takeUnacknowledged(const PRESSampleIdentity *identity, bool upThrough, std::vector<SerializedSample *> *out);

    // ---- Historical data ----
    // Whether what every matched durable writer held when it matched is
    // stored (a reader that asks for no durability is owed nothing).
    bool historyReceived();
    // Samples of a matched writer up to the number count as received:
    // later deliveries of them drop.  False for a writer not matched.
    bool setLastReceived(const PRESGuid &writer, int64_t sequenceNumber);
    // Whether the cache knows the instance with a writer registered.
    bool isInstanceRegistered(const KeyHash &key) {
        std::lock_guard lock(mutex_);
        return cache_.hasRegisteredInstance(key);
    }

    // ---- Statuses ----
    void getSubscriptionMatchStatus(PRESSubscriptionMatchStatus *status, bool reset);
    void getSampleLostStatus(PRESSampleLostStatus *status, bool reset);
    void getSampleRejectedStatus(PRESSampleRejectedStatus *status, bool reset);
    void getCacheStatus(PRESDataReaderCacheStatus *status);
    std::vector<PRESGuid> matchedWriters();
    bool isMatchedWith(const PRESGuid &writer);
    void setSampleLostStatus(const PRESSampleLostStatus &status);
    void setSampleRejectedStatus(const PRESSampleRejectedStatus &status);
    void setSubscriptionMatchStatus(const PRESSubscriptionMatchStatus &status);
    // A planted cache status stands until the next sample arrives.
    void setCacheStatus(const PRESDataReaderCacheStatus &status);
    void getProtocolStatus(PRESDataReaderProtocolStatus *status, bool reset);
    void setProtocolStatus(const PRESDataReaderProtocolStatus &status);
    // Whether the cache holds a sample not read yet.
    bool hasUnreadSamples();

    // ---- Writers of other processes ----
    // The wire session of the reader's participant: samples of remote
    // writers arrive through it.  Attached before matching, detached after.
    void attachSession(const std::shared_ptr<rtps::Session> &session);
    void detachSession();
    // A participant of another process asserted its liveliness: its
    // matched writers the assertion concerns are alive (again).
    void renewParticipantWriters(const PRESGuid &participant, bool manual);
    // The listener thread's timers: deadlines, and the leases of the
    // remote writers.
    int64_t nextTimer() const override;
    int64_t runTimers(int64_t nowNs, uint32_t handleKind) override;

private:
    friend class EndpointDirectory;
    void attachRemoteWriter(const RemoteEndpointProxy &writer);
    void detachRemoteWriter(const PRESGuid &writer, bool alive);
    static void receiveFromWire(void *self, const rtps::IncomingSample &sample);
    // After a burst of received samples: their takers are woken once.
    static void announceFromWire(void *self);
    static void historyFromWire(void *self, const PRESGuid &writer);
    static void renewFromWire(void *self, const PRESGuid &writer, rtps::WriterSign sign);
    // The writers revived by a renewal count alive again.
    void renewLease(const PRESGuid &writer, LeaseRenewal how);
    // What a received DATA's content-filter info says of this reader's
    // filter (by its signature).
    static rtps::WriterFilterVerdict verdictFromWire(void *self, const uint8_t *info, uint16_t size, bool little);
    // The wire puts the samples it holds in buffers of the reader's pool
    // (the context), which the cache then keeps as they are.
    static uint8_t *wireBufferGet(void *pool, uint32_t size, void **handle);
    static void wireBufferRelease(void *pool, void *handle);
    void announceReceived();
    // A sample of a remote writer becomes the record a local write makes
    // and is stored by the same road.
    void deliverReceived(const rtps::IncomingSample &sample);
    bool keyHashOfReceived(const uint8_t *data, uint32_t size, bool keyOnly, KeyHash *key);
    SerializedSample *keyFormOfReceived(const KeyHash &key, const uint8_t *payload);
    void attachWriter(const WriterInfo &writer, bool alive);
    // A recovering writer matched (again): the session begins, and what
    // the reader stored of the writer before is told (its last sequence
    // number, 0: nothing; the number of this session, 1 for the first).
    void beginRecoverySession(const PRESGuid &writer, int64_t *lastSequenceNumber, uint32_t *session);
    // alive: whether the writer's liveliness held when it went.
    void detachWriter(const PRESGuid &writer, bool alive);
    void publishCacheChanges();  // under mutex_
    // Whether the request surely selects nothing, seen without mutex_.
    bool findsNothingUnlocked(const PRESReadRequest &request) const;
    // deliver() up to telling the conditions.
    Delivered storeLocked(std::unique_lock<EndpointMutex> &lock, SerializedSample *sample, const WriterInfo &writer,
                          const ZUVNtpTime &now, bool reserved, bool reliableDelivery,
                          const ZUVNtpTime &maxBlockingTime, const std::atomic<bool> *giveUp);
    Delivered storeArrival(std::unique_lock<EndpointMutex> &lock, SerializedSample *sample, const WriterInfo &writer,
                           const ZUVNtpTime &now, bool reserved, bool reliableDelivery,
                           const ZUVNtpTime &maxBlockingTime, const std::atomic<bool> *giveUp);
    bool holdBack(SerializedSample *sample, const WriterInfo &writer, const ZUVNtpTime &now);
    bool storeWhenRoom(std::unique_lock<EndpointMutex> &lock, SerializedSample *sample, const WriterInfo &writer,
                       const ZUVNtpTime &now, const ZUVNtpTime &maxBlockingTime, const std::atomic<bool> *giveUp,
                       StoreResult *result, bool *gaveUp);
    Delivered settle(const StoreResult &result, SerializedSample *sample, bool reliableDelivery);
    void finishLocked(Loan *loan, bool completed);  // under mutex_
    // Tells the read conditions; the status changes for raiseStatus.
    uint32_t collectCacheChanges();  // under mutex_
    // Samples of coherent sets not yet ended, in arrival order.
    struct HeldSample {
        SerializedSample *sample;  // a reference held
        WriterInfo writer;
        ZUVNtpTime receptionTime;
    };
    // Stores (complete) or drops the held samples that pick selects.
    template <typename Pick>
    void releaseHeld(Pick pick, bool store, bool incomplete);  // under mutex_

    // Fixed once the reader is enabled.
    bool reliable_;
    int32_t durability_;
    bool coherentAccess_;
    bool dropIncompleteSets_;
    std::atomic<bool> limited_{false};
    TypeSupport type_;
    EndpointMutex mutex_;
    std::condition_variable_any room_;
    int waiting_ = 0;
    bool closed_ = false;
    ReaderCache cache_;
    PRESSubscriptionMatchStatus matched_{};
    std::vector<WriterInfo> writers_;
    // Per matched writer: the last sample taken as received (none: 0), and
    // whether its history is still on its way (a durable writer of another
    // process until its wire reader says it arrived).
    struct WriterProgress {
        PRESGuid guid;
        int64_t lastReceived = 0;
        bool historyPending = false;
    };
    std::vector<WriterProgress> progress_;
    // A reader that recovers instance states remembers each recovering
    // writer it met: the last sequence number it stored of it and how many
    // times they matched (under mutex_; empty for any other reader).
    struct MetWriter {
        PRESGuid guid;
        int64_t lastSequenceNumber = 0;
        uint32_t sessions = 0;
    };
    std::vector<MetWriter> met_;
    void noteStoredFrom(const PRESGuid &writer, int64_t sequenceNumber);  // under mutex_
    WriterProgress *progressOf(const PRESGuid &writer);                   // under mutex_
    std::vector<HeldSample> held_;
    CacheWatcher watcher_;
    // The queues (each a writer and its next sequence number) and the pool
    // their samples come from, made on first need; queuesMutex_ goes
    // before mutex_.
    struct Queue {
        WriterInfo writer;
        int64_t sequenceNumber = 0;
    };
    std::mutex queuesMutex_;
    std::vector<Queue> queues_;
    SamplePool *queuePool_ = nullptr;
    const int32_t acknowledgmentMode_;
    const rtps::FragmentLimits fragmentLimits_;
    // Read by the application, not acknowledged yet (references held;
    // under mutex_).
    std::vector<SerializedSample *> unacknowledged_;
    PRESDataReaderProtocolStatus protocol_{};
    PRESDataReaderCacheStatus plantedCache_{};
    int64_t plantedAt_ = -1;  // received count when a cache status was planted
    // The wire (set before matching); received samples come from its pool.
    std::unique_ptr<rtps::WireReader> wire_;
    SamplePool *wirePool_ = nullptr;
    WriterLeases leases_;         // of the matched remote writers
    void *keyScratch_ = nullptr;  // a sample the keys of received data are read into
    // The filter as writers compile it (a leaf lock, taken under a
    // writer's own).
    mutable std::mutex filterTextMutex_;
    std::shared_ptr<const ReaderFilterText> filterText_;
    std::atomic<uint64_t> filterGeneration_{0};
};

}  // namespace zuv::pres

#endif
