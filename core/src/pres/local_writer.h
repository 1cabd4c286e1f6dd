// A local writer: serializes each write once into its pool, keeps its
// history, and delivers the serialized sample to every matched reader in
// the calling thread.  The matched readers are an immutable list replaced
// when matching changes; a write reads it under the writer's own lock,
// which matching takes only to swap the list (and to replay history to a
// late-joining reader, so that it sees every sample once and in order).
//
// Reliable readers with finite resource limits get room held first
// (waiting up to the writer's max_blocking_time), so a write reaches every
// reader or, on a time-out, none.  A writer being deleted waits for no
// reader's room: what a full reader cannot take is lost for it.
#ifndef QOLVCORE_PRES_LOCAL_WRITER_H
#define QOLVCORE_PRES_LOCAL_WRITER_H

#include <functional>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <type_traits>
#include <mutex>
#include <vector>

#include "pres/local_endpoint.h"
#include "pres/local_reader.h"
#include "pres/remote_reader_filters.h"
#include "pres/serialized_sample.h"
#include "pres/type_support.h"
#include "pres/writer_filters.h"
#include "pres/writer_history.h"
#include "qolvcore/pres_ps_writer.h"

namespace zuv::rtps {
class Session;
class WireWriter;
struct RepairDatagram;
}  // namespace zuv::rtps

namespace zuv::pres {

struct RemoteEndpointProxy;

struct WriterConfig {
    WriterHistoryConfig history;
    // Where the history comes from (null: the memory plug-in).
    PRESWriterHistoryPlugin *historyPlugin = nullptr;
    ZUVNtpTime maxBlockingTime{0, 429496730u};  // 100 ms
    ZUVNtpTime lifespan = kTimeInfinite;
    bool autodisposeUnregisteredInstances = true;
    // An unregistered instance is purged (its kept samples too) once they
    // are acknowledged: the writer's purge delay is zero.  (Other delays
    // keep it while it has samples.)
    bool purgeUnregisteredInstances = false;
    int32_t ownershipStrength = 0;
    uint32_t handleKind = 1;
    PRESGuid virtualGuid{};  // zero: the writer's own GUID
    // Loaned samples: made at creation, and at most (-1 unlimited).
    int32_t initialLoans = 0;
    int32_t maxLoans = kUnlimited;
    // Which instance a new one may replace at the instance limit (the
    // core's replacement kinds, 0 to 5).
    int32_t instanceReplacement = 0;
    // The reliable queue's watermarks (samples held).
    int32_t lowWatermark = 0;
    int32_t highWatermark = 1;
    // The reliable protocol with readers of other processes.
    ZUVNtpTime heartbeatPeriod{3, 0};
    ZUVNtpTime fastHeartbeatPeriod{3, 0};
    int32_t heartbeatsPerMaxSamples = 8;
    // Deferred write: a sample written keeps its cookie only, and the data
    // is asked of the data source whenever the sample is sent.
    bool deferredWrite = false;
    // Batching: samples for other processes share datagrams; a batch goes
    // once it holds maxSamples or maxBytes (-1: no limit), or flushDelay
    // after it began, or when flushed.
    bool batching = false;
    int32_t batchMaxSamples = -1;
    int32_t batchMaxBytes = -1;
    ZUVNtpTime batchFlushDelay = kTimeInfinite;
    // Readers whose content filters the writer evaluates (-1 unlimited).
    int32_t maxReaderFilters = kUnlimited;
};

// What asserts a writer whose participant asserts its liveliness: every
// such writer of the participant at once, and the participant on the wire.
struct ParticipantAssertion {
    void (*assertAll)(void *context) = nullptr;
    void *context = nullptr;
};

// Where a deferred writer gets the data of a sample it sends: request
// lends the sample for the cookie (null: nothing is sent), giveBack ends
// the loan once the sample is serialized.  Both are called on the sending
// thread, the second only after a sample was lent, and must not call the
// writer back.
struct DataSource {
    void *(*request)(void *context, const PRESSequenceOctet *cookie) = nullptr;
    void (*giveBack)(void *context, void *sample, const PRESSequenceOctet *cookie) = nullptr;
    void *context = nullptr;
};

// An event of a writer that carries values of its own rather than a
// status: kept in order until the listener thread hands it on.
struct WriterEvent {
    // PRES_STATUS_SAMPLE_REMOVED, PRES_STATUS_INSTANCE_REPLACED or
    // PRES_STATUS_APPLICATION_ACKNOWLEDGMENT.
    uint32_t kind = 0;
    PRESInstanceHandle instance{};      // the instance replaced
    PRESInstanceHandle subscription{};  // the reader that acknowledged
    PRESSampleIdentity identity{};      // the sample acknowledged
    std::vector<uint8_t> cookie;        // of the sample removed or acknowledged
    bool validResponse = false;
    std::vector<uint8_t> response;  // the reader's answer
};

struct FlowQueue;

// Where asynchronous publication hands samples over (a flow controller's
// queue, or the group while publications are suspended); null: delivery
// in the writing thread.
struct AsynchronousSink {
    // Takes a reference to the sample; false when it cannot queue it.
    bool (*enqueue)(void *context, SerializedSample *sample) = nullptr;
    void *context = nullptr;
};

class LocalWriter : public LocalEndpoint {
public:
    // The descriptor's QoS gives reliability, durability and ownership;
    // the history's durability follows the descriptor.
    LocalWriter(const PRESGuid &guid, const EndpointDescriptor &descriptor, const WriterConfig &config,
                const TypeSupport &type, PRESStatusCondition *condition = nullptr);
    ~LocalWriter() override;

    // ---- Samples and instances ----
    // Results are core result codes.  params may be null; identity null
    // (or with an unknown sequence number) means the writer's own.  The
    // identity used is written back into params.
    int write(const void *data, const PRESSampleIdentity *identity, PRESWriteParams *params);
    // Any sample change (write, dispose, unregister) as the core's callers
    // ask for it.
    int write(const PRESWriteRequest &request);
    // data may be null when params carry a valid handle.
    int dispose(const void *data, const PRESSampleIdentity *identity, PRESWriteParams *params);
    int unregisterInstance(const void *data, const PRESSampleIdentity *identity, PRESWriteParams *params);
    int registerInstance(const void *data, PRESInstanceHandle *handle);
    // Batched writes are stored and delivered at once, so a flush has
    // nothing left to do.
    int flushBatch() {
        flushWire();
        return ZUV_RESULT_OK;
    }
    PRESInstanceHandle lookupInstance(const void *keyHolder);
    int getKey(void *keyHolder, const PRESInstanceHandle &handle);
    // Unregisters (disposing when configured) every registered instance:
    // what deleting a writer does first.
    void unregisterAll();
    // The writer is being deleted: a write or acknowledgment wait under way
    // gives up (PRECONDITION_NOT_MET, nothing delivered), and from now on
    // nothing waits for readers' room.
    void close();

    // ---- Loans ----
    int getLoan(void **sample);
    int discardLoan(void *sample);

    // ---- Acknowledgments ----
    // Samples stored in every matched reliable reader are acknowledged.
    int waitForAcknowledgments(const ZUVNtpTime &timeout);
    // A reader's application acknowledged one of this writer's samples
    // (response null: none).
    void noteApplicationAcknowledgment(const PRESInstanceHandle &reader, const SerializedSample &sample,
                                       const std::vector<uint8_t> *response);
    bool isAcknowledged(int64_t sequenceNumber);
    // Whether the application of every reader matched now acknowledged the
    // sample of this sequence number.
    bool isApplicationAcknowledged(int64_t sequenceNumber);
    int64_t lastSequenceNumber();

    // ---- Statuses and matches ----
    void getPublicationMatchStatus(PRESPublicationMatchStatus *status, bool reset);
    void setPublicationMatchStatus(const PRESPublicationMatchStatus &status);
    // A planted cache status stands until the next write.
    void getCacheStatus(PRESDataWriterCacheStatus *status);
    void setCacheStatus(const PRESDataWriterCacheStatus &status);
    void getProtocolStatus(PRESDataWriterProtocolStatus *status, bool reset);
    void setProtocolStatus(const PRESDataWriterProtocolStatus &status);
    bool isMatchedWith(const PRESGuid &reader) const;
    // Takes the policies that may change while it lives: lifespan, the
    // data life cycle, the blocking time and the ownership strength.
    void updateConfig(const WriterConfig &config);
    int32_t ownershipStrength() const;

    // ---- Liveliness ----
    // A writer whose liveliness is asserted manually (by its participant
    // or by itself) with a finite lease loses it when a lease passes
    // without a write or an assertion; its matched readers then count it
    // not alive until it asserts again.  Automatic liveliness holds while
    // the writer lives.
    void setLease(int32_t kind, const ZUVNtpTime &lease);
    int32_t livelinessKind() const { return livelinessKind_; }
    // True when the lease needs watching (the first assertion).
    bool assertLiveliness();
    // Tells the writer's readers of other processes that it asserted its
    // liveliness: by a heartbeat that says so (by topic), or by its
    // participant's assertion (by participant).
    void assertLivelinessOnWire();
    // Set before the writer is enabled: a writer asserted by its
    // participant asserts its siblings through it.
    void setParticipantAssertion(const ParticipantAssertion &assertion) { participantAssertion_ = assertion; }
    // What a write or an assertion of the writer itself does when its
    // participant asserts it: its participant asserts every such writer;
    // false when the writer asserts itself alone.
    bool assertThroughParticipant();
    bool isAlive() const { return alive_.load(std::memory_order_acquire); }
    int64_t nextTimer() const override;
    int64_t runTimers(int64_t nowNs, uint32_t handleKind) override;
    size_t matchedReaderCount() const;
    std::vector<PRESGuid> matchedReaders() const;
    // The writer's instances by state: alive, disposed (still registered)
    // and unregistered; each with its key hash, its latest sample's number
    // and source time.
    struct InstanceState {
        KeyHash key;
        int64_t sequenceNumber;
        ZUVNtpTime time;
    };
    void instanceStates(std::vector<InstanceState> *alive, std::vector<InstanceState> *disposed,
                        std::vector<InstanceState> *unregistered) const;
    // Asynchronous publication: writes hand their samples to the flow
    // controller's queue; the publishing thread later delivers each with
    // deliverQueued (which acknowledges it).  takeFlowQueue gives the
    // queue back (null when there is none) and writes are delivered in the
    // writing thread again.
    void setFlowQueue(FlowQueue *queue, const AsynchronousSink &sink);
    FlowQueue *takeFlowQueue();
    // Suspended publications: samples go to hold instead, until resume;
    // what was held comes back through forward, in write order.
    void suspend(const AsynchronousSink &hold);
    void resume();
    void forward(SerializedSample *sample);
    // wireCount: of a sample in fragments, the first ones alone go now.
    // hold: what goes to the wire waits for flushWire, with what follows.
    int deliverQueued(SerializedSample *sample, uint32_t wireCount = UINT32_MAX, bool hold = false);
    void flushWire();
    void askWireForAcknowledgments();
    // What the flow controller pays for piece by piece: the fragments a
    // sample goes in on the wire (1: whole), each of at most *pieceOctets.
    // Takes no lock.
    uint32_t wirePieces(const SerializedSample *sample, uint32_t *pieceOctets) const;
    // Fragments [first, first + count) of total; the first span delivers
    // the sample as deliverQueued does, the others only send fragments.
    int deliverQueuedPieces(SerializedSample *sample, uint32_t first, uint32_t count, uint32_t total);
    // Sends an answer to a repair request that the flow queue paid for.
    bool sendWireRepair(const rtps::RepairDatagram &datagram);

    // ---- Topic queries ----
    // A query to answer for one matched local reader: the kept data samples
    // accept admits, up to the last one written when the query came, go to
    // that reader alone in order, each as a copy naming the query.  A
    // continuous query also takes every later write accept admits: the
    // reader gets it as such a copy in place of the plain sample.
    struct TopicQueryAnswer {
        PRESGuid reader{};
        PRESOctetGuid query{};
        std::function<bool(const SerializedSample &)> accept;
        bool continuous = false;
        // A reader of another process the writer does not match yet (its
        // announcement may still be on its way): the answer waits for the
        // match, a while, and then goes whole.
        bool mayAwaitMatch = false;
    };
    enum class AnswerStart { kNotMatched, kAlreadyAnswering, kStarted };
    // Starts an answer: at most *budget samples go now (kUnlimited: all),
    // and *budget keeps what is left of it.  *pending tells whether some
    // answer still has kept samples to send.
    AnswerStart startTopicQueryAnswer(TopicQueryAnswer answer, int32_t *budget, bool *pending);
    // One period of the answers under way, in the order their queries came,
    // with *budget as above; false once none has kept samples left to send.
    bool continueTopicQueryAnswers(int32_t *budget);
    // The query's answers end: requester, a writer of the reader's
    // participant, withdrew it.
    void withdrawTopicQuery(const PRESOctetGuid &query, const PRESGuid &requester);
    // Every answer ends (the writer is going).
    void dropTopicQueryAnswers();

    // ---- Coherent sets ----
    // Samples written between begin and end carry the set: the sequence
    // number of the first one, the group and its set number.  Ending the
    // set tells the matched readers, behind the set's samples (through the
    // queue of an asynchronous writer).  abandon closes it untold (the
    // writer is going: its readers find the set incomplete).
    void beginCoherentSet(const PRESGuid &group, int64_t groupSet);
    void endCoherentSet();
    void abandonCoherentSet();

    // ---- Events with values ----
    // Raised only while some listener takes their kind; the listener
    // thread takes them (the kinds of mask) in the order they came.
    void takeEvents(uint32_t mask, std::deque<WriterEvent> *out);
    // The reliable queue's counts come from the history.
    void getReliableQueueStatus(PRESPublicationReliableQueueStatus *status, bool reset);
    // A planted status stands until the next write.
    void setReliableQueueStatus(const PRESPublicationReliableQueueStatus &status);

    // ---- Deferred write ----
    // Set before the writer is enabled.
    void setDataSource(const DataSource &source) { source_ = source; }
    bool defers(SampleKind kind) const { return config_.deferredWrite && kind == kSampleData; }

    // Buffers of the writer's pool (made, out): for checks and the bench.
    int64_t poolBuffersMade() const { return pool_->madeCount(); }

    // ---- Key renewal (local_writer_reseal.cpp) ----
    // Its participant renewed its keys: a payload-protected writer that
    // keeps samples for late joiners seals each kept data sample again
    // under its newest key.  The new form replaces the kept one for later
    // deliveries (late joiners, topic-query answers, repairs); a holder of
    // the old form keeps reading it.  false when some sample could not be
    // sealed again (it stays as it was).
    bool resealKept();

    // ---- Readers of other processes ----
    // The wire session of the writer's participant: samples reach remote
    // readers through it.  Attached before matching, detached after.
    void attachSession(const std::shared_ptr<rtps::Session> &session);
    void detachSession();
    // Where the content filters of remote readers find their classes and
    // the type they compile against; set before the writer is enabled.
    void setRemoteFilterContext(PRESParticipant *participant, const ZUVCdrTypeCode *typeCode);

private:
    friend class EndpointDirectory;
    void attachRemoteReader(const RemoteEndpointProxy &reader);
    void detachRemoteReader(const PRESGuid &reader, bool reliable);
    // A matched remote reader announced itself again: its filter as now.
    void filterForRemoteReader(const RemoteEndpointProxy &reader);
    // Under mutex_: the sample goes to the remote readers too.
    // Of a sample in fragments, only the first count go now.
    void publishToWire(SerializedSample *sample, uint32_t count = UINT32_MAX, bool hold = false);
    // Under mutex_: a kept sample's new form stands for it on the wire too.
    void replaceOnWire(SerializedSample *form);
    static void wireAcknowledged(void *self, int64_t upTo);
    // Under mutex_: acknowledged by the local and the remote readers.
    int64_t acknowledgedLocked() const;
    // Under mutex_: the configured initial loans, once, at the first loan.
    void makeInitialLoans();
    struct Matched {
        std::vector<LocalReader *> readers;
        std::vector<uint8_t> reliable;  // per reader: deliveries may wait
        std::vector<uint8_t> reserved;  // scratch of one write (writer lock)
        // Per reader: the writer as the delivery names it, with the
        // verdict on the reader's content filter when the writer decides
        // it (scratch of one write).
        std::vector<WriterInfo> senders;
        bool anyLimited = false;  // some reliable reader may refuse for room
        bool filtering = false;   // the writer filters for some reader
    };

    // A protected write's serialized form before sealing, in the writing
    // thread's scratch until the write returns.
    struct ClearForm {
        const uint8_t *data = nullptr;
        uint32_t size = 0;
    };
    // One write on its way: the request, and what its steps found.
    struct WriteRoad {
        explicit WriteRoad(const PRESWriteRequest &r) : request(r) {}
        WriteRoad(const WriteRoad &) = delete;
        WriteRoad &operator=(const WriteRoad &) = delete;
        ~WriteRoad() {
            if (relations != nullptr) relations->release();
        }
        const PRESWriteRequest &request;
        SampleRelations *relations = nullptr;  // held until the sample takes it
        SampleKind kind = kSampleData;
        ZUVNtpTime at{};
        KeyHash key{};
        bool byHandle = false;
        const PRESSequenceOctet *cookie = nullptr;
        uint32_t cookieLength = 0;
        SampleRef sample;   // what the history keeps
        ClearForm clear;    // a protected write's form before sealing (filters read it)
        SampleRef sent;     // a deferred writer's lent sample
        SampleRef keyForm;  // a new instance's key form
        WriterHistory::Instance *instance = nullptr;
        Matched *matched = nullptr;
        size_t readerCount = 0;
        bool anyReserved = false;
        int64_t sn = 0;
        SerializedSample *out = nullptr;  // what the readers receive
        bool queued = false;
    };
    int prepare(WriteRoad &road);
    int findInstance(WriteRoad &road);
    int reserve(WriteRoad &road);
    void stamp(WriteRoad &road);
    static void stampParameters(SerializedSample *sample, const WriteRoad &road, PRESWriteParams *params);
    static void stampNoParameters(SerializedSample *sample);
    int commit(WriteRoad &road);
    void acknowledgeDelivered(WriteRoad &road);
    void afterWrite(const WriteRoad &road);
    SerializedSample *serialize(const void *data, bool keyForm, uint32_t extra, bool *unserializable = nullptr);
    SerializedSample *serializeUnstamped(const void *data, bool keyForm);
    // (noinline: the rare roads of a write stay out of its flattened body.)
    [[gnu::noinline]] SerializedSample *keyFormOf(const void *data, const KeyHash &key);
    [[gnu::noinline]] SerializedSample *serializeProtected(const void *data, uint32_t extra, ClearForm *clear);
    static const SerializedSample *clearRecordOf(const SerializedSample &sealed, const ClearForm &clear);
    bool serializeIntoScratch(const void *data, std::vector<uint8_t> &scratch, uint32_t *size);
    SerializedSample *protect(const uint8_t *plain, uint32_t size, uint32_t extra);
    [[gnu::noinline]] SerializedSample *copyOf(const SerializedSample *keySample, uint32_t extra);
    // A kept sample sealed again into a buffer of its own (null: refused).
    SerializedSample *resealed(PayloadCrypto *crypto, const SerializedSample &kept, const PayloadCrypto::Reseal &how);
    // Deferred write (local_writer_deferred.cpp): the kept record of a
    // write (its cookie alone), and the sample sent for a cookie (null when
    // the data source lends nothing).
    SerializedSample *cookieRecord(const PRESSequenceOctet *cookie, uint32_t cookieLength);
    SerializedSample *requestSample(const uint8_t *cookie, uint32_t cookieLength);
    // Topic-query answers under way (local_writer_topic_query.cpp), under
    // mutex_.
    struct AnswerInProgress {
        LocalReader *reader = nullptr;  // matched (its answers go when it unmatches); null: remoteReader
        PRESGuid remoteReader{};        // a matched reader of another process
        int64_t awaitingSinceNs = 0;    // not matched yet since then (0: matched)
        const PRESGuid &target() const;
        PRESOctetGuid query{};
        std::function<bool(const SerializedSample &)> accept;
        bool continuous = false;
        int64_t next = 1;         // the kept samples go on from this sequence number
        int64_t snapshotEnd = 0;  // the last one written when the query came
        bool snapshotDone() const { return next > snapshotEnd; }
        bool awaiting() const { return awaitingSinceNs != 0; }
    };
    // Under mutex_: the answers awaiting the remote reader's match start
    // (sent whole); those that waited too long are dropped.
    void startAwaitedAnswers(const PRESGuid &reader, std::vector<AnswerInProgress> *finished);
    void dropStaleAwaited(std::vector<AnswerInProgress> *dropped);  // under mutex_
    // Sends the answer's next kept samples within *budget; true once it
    // sent the last one.
    bool sendSnapshot(AnswerInProgress &answer, int32_t *budget, const ZUVNtpTime &at);
    // The sample as the answer's copy, unless the reader holds it or the
    // answer does not admit it; true when it went.
    bool deliverAnswer(const AnswerInProgress &answer, const SerializedSample &sample, const WriterInfo &sender,
                       const ZUVNtpTime &at, bool reserved);
    // A write the reader takes as a continuous answer; false when none
    // takes it (the plain sample goes then).
    bool answerLaterWrite(LocalReader *reader, const SerializedSample &sample, const WriterInfo &sender,
                          const ZUVNtpTime &at, bool reserved);
    // Takes the answers of the reader out (destroyed by the caller outside
    // the lock: their filters call out).
    void takeAnswersOf(const LocalReader *reader, std::vector<AnswerInProgress> *out);
    void takeAnswersOf(const PRESGuid &remoteReader, std::vector<AnswerInProgress> *out);
    // A kept sample as the answer's copy to a reader of another process:
    // a sequence number of its own on the wire, for that reader alone,
    // naming the query and the sample it copies (under mutex_).
    void publishAnswerCopy(const PRESGuid &reader, const PRESOctetGuid &query, SerializedSample &sample);
    // The remote readers whose continuous answers take the write (under
    // mutex_); they get its copy in place of the plain sample.
    void remoteContinuousTakers(const SerializedSample &sample, std::vector<const AnswerInProgress *> *out) const;
    // A sequence number of the writer that no local reader is sent (an
    // answer's copy): acknowledged locally once everything before it is.
    void noteLocallyUnsent(int64_t sequenceNumber);
    void absorbLocallyUnsent();
    // Delivers a kept sample to a late joiner (under mutex_).
    void replayTo(LocalReader *reader, SerializedSample *kept, const ZUVNtpTime &at);
    // Under mutex_: the verdicts on the sample (null: nothing is sent) for
    // readers the writer filters for (nothing to do when it filters for
    // none).  A protected writer's filters read clear, the form the write
    // held before sealing it; without it (a sample queued, lent or sent
    // again) its readers evaluate their filters on the form they open.
    void decideFilters(Matched *matched, const SerializedSample *sample, const ClearForm &clear);
    void decideFilters(Matched *matched, const SerializedSample *sample) {
        decideFilters(matched, sample, ClearForm{});
    }
    // Under mutex_: the readers the writer's filters turned the sample
    // away from, in its protocol status.
    void countFilteredOut(const Matched &matched, const SerializedSample &sample);
    // Whether a topic query's selection admits a kept sample, read in the
    // clear.
    bool answerAdmits(const AnswerInProgress &answer, const SerializedSample &sample) const;
    void attachReader(LocalReader *reader);
    void detachReader(LocalReader *reader);
    void swapMatched(Matched *next);
    // Under mutex_: room for a sample of the instance held in every reliable
    // reader with limits (marked in matched->reserved); TIMEOUT, or
    // PRECONDITION_NOT_MET once closed, with nothing held.
    [[gnu::noinline]] int holdRoom(Matched *matched, const KeyHash &key);
    void releaseRoom(Matched *matched, const KeyHash &key);
    bool waitForRoom(LocalReader *reader, const KeyHash &key, std::chrono::steady_clock::time_point deadline);
    // Under mutex_: the reader a wait for room is on (null: none), for
    // close() to wake.
    void setWaitingOn(LocalReader *reader);
    // Under mutex_: the instance of a key, replacing one the replacement
    // kind allows when the instance limit is reached.
    [[gnu::noinline]] int assertInstanceLocked(const KeyHash &key, SerializedSample *keySample,
                                               WriterHistory::Instance **instance);
    // Under mutex_: a sample left the writer (replaced, purged, expired,
    // or delivered and acknowledged by all when none is kept).
    static void sampleRemoved(void *self, const SerializedSample *sample);
    bool wants(uint32_t kind) const { return (interest() & kind) != 0; }
    void post(WriterEvent &&event);
    void noteApplicationAcknowledged(const PRESInstanceHandle &reader, int64_t sequenceNumber);
    // Under mutex_: the history's sample count moved; raises the reliable
    // queue's events it crossed.
    [[gnu::noinline]] void queueCountChanged(int32_t before);
    // Under mutex_: the history's unexpired kept samples in sequence order,
    // as its plug-in gives them.
    template <typename F>
    void forEachKept(const ZUVNtpTime &at, F &&visit) {
        using Visit = std::remove_reference_t<F>;
        historyPlugin_->forEachSample(
            historyPlugin_, history_.get(), &at,
            [](void *context, PRESWriterHistorySample *s) { (*static_cast<Visit *>(context))(historyView(s)); },
            &visit);
    }

    WriterConfig config_;
    TypeSupport type_;
    DataSource source_;
    WriterInfo self_;
    const bool reliable_;
    SamplePool *pool_;
    std::atomic<uint32_t> sizeGuess_{64};
    std::atomic<uint32_t> keySizeGuess_{64};

    mutable EndpointMutex mutex_;
    std::atomic<bool> closing_{false};
    std::mutex waitMutex_;  // after mutex_; guards waitingOn_
    LocalReader *waitingOn_ = nullptr;
    struct HistoryRelease {
        PRESWriterHistoryPlugin *plugin;
        void operator()(PRESWriterHistory *history) const { plugin->destroyHistory(plugin, history); }
    };
    PRESWriterHistoryPlugin *const historyPlugin_;
    std::unique_ptr<PRESWriterHistory, HistoryRelease> history_;
    WriterFilters filters_;
    Matched *matched_;
    int64_t sequenceNumber_ = 0;
    int64_t acknowledged_ = 0;
    // Sequence numbers above acknowledged_ no local reader is sent, oldest
    // first (under mutex_).
    std::deque<int64_t> locallyUnsent_;
    std::condition_variable_any acknowledgedChanged_;
    // Under mutex_: the threads waiting on acknowledgedChanged_.
    int32_t acknowledgmentWaiters_ = 0;
    AsynchronousSink async_;  // where writes go now
    AsynchronousSink paced_;  // the flow controller's queue, if any
    FlowQueue *flowQueue_ = nullptr;
    bool suspended_ = false;
    bool coherentOpen_ = false;
    int64_t coherentSet_ = 0;
    int64_t groupCoherentSet_ = 0;
    PRESOctetGuid coherentGroup_{};  // wire order, as samples carry it
    // The original publication's GUID in wire order when the writer stands
    // for another (zero: its own), held by every sample in its relations.
    PRESOctetGuid virtualWireGuid_{};

    std::vector<void *> loanedOut_;
    std::vector<void *> loansFree_;
    int32_t loansMade_ = 0;
    std::atomic<int32_t> loansOutstanding_{0};

    PRESPublicationMatchStatus matchedStatus_{};
    int32_t livelinessKind_ = 0;
    ParticipantAssertion participantAssertion_;
    DeadlineTracker lease_;  // one entry: the writer itself
    std::atomic<bool> alive_{true};
    // Under mutex_.
    PRESDataWriterProtocolStatus protocol_{};
    PRESDataWriterCacheStatus plantedCache_{};
    int64_t plantedCacheAt_ = -1;  // the sequence number when it was planted
    int64_t cacheSamplePeak_ = 0;
    int64_t cacheAlivePeak_ = 0;
    int64_t cacheDisposedPeak_ = 0;
    int64_t cacheUnregisteredPeak_ = 0;
    // The reliable queue (under mutex_): peak, samples ever added, and
    // whether the high watermark was reached since the low one.
    int32_t queuePeak_ = 0;
    int64_t queueCumulative_ = 0;
    bool aboveHighWatermark_ = false;
    int64_t plantedQueueAt_ = -1;  // the sequence number when a queue status was planted

    // Remote readers (under mutex_); what they acknowledged is kept apart
    // so that the wire never waits for the writer's lock.
    std::shared_ptr<rtps::WireWriter> wire_;
    // While the writer has a flow queue and a wire writer, the wire's
    // repairs go through the queue (under mutex_).
    void pairRepairsLocked();
    std::vector<PRESGuid> remoteReaders_;
    RemoteReaderFilters remoteFilters_;  // under mutex_
    std::atomic<int64_t> wireAcknowledged_{INT64_MAX};
    // The wire's fragment rule, for wirePieces (0: no wire).
    std::atomic<uint32_t> wireLargestWhole_{0};
    std::atomic<uint32_t> wireFragmentSize_{0};

    std::mutex eventsMutex_;  // after mutex_
    std::deque<WriterEvent> events_;
    uint32_t eventKindsPending_ = 0;
    std::vector<AnswerInProgress> answers_;  // under mutex_, in the order the queries came
    // The readers whose application acknowledged each sequence number (the
    // most recent ones only).
    std::map<int64_t, std::vector<std::array<uint8_t, 16>>>
        applicationAcknowledged_;  // kinds told to the notifier, not yet taken
};

}  // namespace zuv::pres

#endif
