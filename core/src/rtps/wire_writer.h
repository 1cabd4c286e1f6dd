// A local writer's side of the wire: the remote readers it is matched
// with, each with the locator it is reached at and (when reliable) what it
// acknowledged; the samples kept for resending; heartbeats, resends and
// gaps.  New samples go out in the writing thread; acknowledgments arrive
// on a receive thread; heartbeats run on the session's timer thread.
#ifndef QOLVCORE_RTPS_WIRE_WRITER_H
#define QOLVCORE_RTPS_WIRE_WRITER_H

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "mig/message_builder.h"
#include "mig/message_parser.h"
#include "osapi/watched_mutex.h"
#include "rtps/count_window.h"
#include "rtps/kept_samples.h"
#include "rtps/sequence_ring.h"
#include "rtps/wire_types.h"

namespace zuv::rtps {

class Session;

struct WireWriterSettings {
    bool reliable = true;
    // Keeps its samples for readers that match later (by depth, whatever
    // the acknowledgments), not only until every reader acknowledged them.
    bool durable = false;
    // A durable writer forgets an instance once its unregistering sample is
    // acknowledged by every reliable reader matched now: a reader that
    // comes later never knew the instance and needs nothing of it.
    bool forgetsEndedInstances = false;
    bool keyed = true;
    // Its samples are protected ones (sealed by the security plug-ins), not
    // encapsulated: they go as they are.
    bool encodedPayloads = false;
    int32_t depth = 1;     // samples kept per instance (KEEP_LAST); 0: keep all
    int32_t capacity = 0;  // samples kept in all (KEEP_ALL); 0: unlimited
    int64_t heartbeatPeriodNs = 3'000'000'000;
    int64_t fastHeartbeatPeriodNs = 3'000'000'000;
    int32_t heartbeatsPerMaxSamples = 8;
    bool directed = true;  // data to each reader with its own INFO_DST (built-in endpoints: none)
    // Octets per fragment of a sample larger than a datagram (a multiple
    // of 4); 0: as much as one datagram carries.
    uint32_t fragmentSize = 0;
    // Held samples (publishHeld) go once they are this many or hold this
    // many payload octets (-1: no limit), or this long after the first.
    int32_t holdMaxSamples = -1;
    int64_t holdMaxBytes = -1;
    int64_t holdDelayNs = INT64_MAX;
};

// Told, outside the writer's lock, when every reliable reader has
// acknowledged more.
struct AckListener {
    void (*acknowledged)(void *context, int64_t upTo) = nullptr;
    void *context = nullptr;
};

// Where an asynchronous writer's answers to repair requests go instead of
// the socket: each datagram (resent samples, fragments, gaps and the
// heartbeat after them; an answer of heartbeats alone goes at once) is
// handed over whole, to be sent through
// WireWriter::sendRepair when its flow controller allows.  The datagrams
// of one answer share a topic (a reader, or a reader and a sample in
// fragments); the first datagram of a newer answer on the same topic
// replaces what is still queued of the older one, which the reader no
// longer needs.  submit is called under the writer's lock; false: the
// datagram is dropped (the reader asks again).
struct RepairDatagram {
    PRESLocator to{};
    uint64_t topic = 0;
    bool replaces = false;
    std::vector<uint8_t> octets;
};
struct RepairPacer {
    bool (*submit)(void *context, RepairDatagram &&datagram) = nullptr;
    void *context = nullptr;
};

// Sends a sample no writer keeps (a participant announcement) to one
// locator, after an INFO_TS when time is given: one DATA when it fits a
// datagram, otherwise every fragment, as many per datagram as fit.
void sendUnkept(Session &session, const PRESLocator &to, const mig::DataOut &data, const ZUVNtpTime *time);

// The writer's lock: the writing thread and the receive thread (with each
// acknowledgment) meet there for a few microseconds at a time.
using WriterMutex = osapi::WatchedMutex;

class WireWriter {
public:
    WireWriter(std::shared_ptr<Session> session, uint32_t entityId, const WireWriterSettings &settings,
               const AckListener &listener = AckListener{});
    ~WireWriter();
    WireWriter(const WireWriter &) = delete;
    WireWriter &operator=(const WireWriter &) = delete;

    uint32_t entityId() const { return entityId_; }
    Session &session() { return *session_; }

    void addReader(const RemoteEndpoint &reader);
    void removeReader(const PRESGuid &reader);
    void removeReadersOf(const PRESGuid &participant);
    size_t readerCount() const;
    bool hasReliableReaders() const;

    // KEEP_ALL: waits until a sample fits a capacity (false: timed out
    // after patience, nanoseconds::max() for ever), asking the readers for
    // acknowledgments at once; with or without a capacity, waits a moment
    // for readers that acknowledge while much is in flight.
    bool reserve(std::chrono::nanoseconds patience);
    // Sends a new sample to every reader and keeps it as the settings say
    // (a directed one to its reader alone, kept until that reader has it).
    // Of a sample larger than a datagram only the first count fragments
    // go now when count is smaller than their number (paced sending): the
    // others follow through publishMore, in order, and until they all went
    // a reader that misses some is told only of those sent.
    void publish(const OutgoingSample &sample, uint32_t count = UINT32_MAX);
    // The same for a sample numbered here with the next of *sequenceNumber
    // (a counter only this writer's publishNumbered touches): samples
    // numbered by several threads reach the writer in their numbers'
    // order, as it keeps none older than the newest it has.
    void publishNumbered(OutgoingSample sample, int64_t *sequenceNumber);
    // The same, but a sample that goes whole waits in a message per
    // destination, with the samples held after it, until flush (or until
    // its message is full, or anything else is sent): several samples then
    // share one datagram.  The sample's holder keeps it until it went.
    void publishHeld(const OutgoingSample &sample);
    void flush();
    void publishMore(const OutgoingSample &sample, uint32_t first, uint32_t count);
    // The kept sample of form's sequence number takes form's payload (and
    // holder) from now on, for readers that join later and for repairs;
    // false when none is kept or when a reader may be putting the old one
    // together from fragments (a sample in fragments that some reliable
    // reader has not acknowledged, or one still being sent).
    bool replaceKept(const OutgoingSample &form);
    // Whether a sample published while no reader is matched is kept (for
    // readers that join later and ask for the past).  Takes no lock.
    bool keepsWithoutReaders() const { return settings_.reliable && settings_.durable; }
    // A sample written while the caller knew of no reader: nothing is sent
    // or kept, only its sequence number counts (a reader added later
    // starts after it).  Takes no lock: the caller orders it before the
    // addition of any reader that should have had the sample.
    void skip(int64_t sequenceNumber);
    // The fragments a sample of this size goes in, each of at most
    // *octets (1 and 0: it goes whole).  Takes no lock.
    uint32_t piecesOf(uint32_t size, uint32_t *octets) const;
    // The largest sample that goes whole in one datagram.
    uint32_t largestWhole() const;
    // The samples kept now (tests).
    size_t keptCount() const;
    // Every sample up to this one is acknowledged by every reliable reader
    // (INT64_MAX while there is none).
    int64_t acknowledgedUpTo() const;
    // Someone waits for acknowledgments: every reliable reader that has not
    // acknowledged all is asked now (a heartbeat) rather than at the next
    // period.
    void askForAcknowledgments();
    // Tells every reader at once that the writer is alive: a heartbeat
    // with the liveliness flag, which asks for no acknowledgment.
    void assertLiveliness();

    // From now on repairs go to the pacer (none: at once).  Once it
    // returns, a pacer replaced is called no more.
    void setRepairPacer(const RepairPacer &pacer);
    // Sends a datagram the pacer was handed.
    bool sendRepair(const RepairDatagram &datagram);

    void onAckNack(const mig::GuidPrefix &source, const mig::AckNackIn &ackNack);
    void onNackFrag(const mig::GuidPrefix &source, const mig::NackFragIn &nackFrag);
    uint32_t fragmentSize() const { return fragmentSize_; }
    int64_t onTick(int64_t nowNs);

private:
    // What the messages to a destination may hold: a datagram's worth, or
    // more where a shared-memory queue takes larger messages.  The
    // fragments are of one size on every road: a sample in fragments is
    // put together alike whichever way its pieces came.
    struct Road {
        size_t messageMax = 0;  // the largest message
        uint32_t wholeMax = 0;  // the largest sample that goes as one DATA
    };
    struct Reader {
        RemoteEndpoint endpoint;
        PRESLocator locator{};
        bool reachable = false;
        bool sharedMemory = false;  // reached through a queue that waits for room
        Road road;
        int64_t start = 1;         // the first sample meant for it
        int64_t acknowledged = 1;  // everything below is acknowledged
        CountWindow ackCounts;
        CountWindow nackFragCounts;
        int64_t nextHeartbeatNs = 0;
        int64_t askedNs = INT64_MIN / 2;         // when a blocked writer last asked it to acknowledge
        int64_t lastAckNs = INT64_MIN / 2;       // when it last acknowledged
        int64_t matchedNs = INT64_MIN / 2;       // when it was added (it answers at once)
        int64_t lastNackFragNs = INT64_MIN / 2;  // when it last asked for fragments
        int64_t lastRepairHeartbeatNs = INT64_MIN / 2;
        int64_t lastRepairBase = 0;
        int32_t repeatedRepairs = 0;  // requests of the same first missing sample in a row
    };
    using Key = std::array<uint8_t, 16>;

    Reader *readerOf(const PRESGuid &guid);
    void keep(const OutgoingSample &sample);    // under mutex_
    SequenceRing &instanceOf(const Key &key);   // under mutex_
    void forget(const OutgoingSample &sample);  // under mutex_
    void trimAcknowledged();                    // under mutex_
    void forgetDeliveredDirected();             // under mutex_
    // A directed sample to its reader alone; the others get a GAP.
    void publishDirectedLocked(const OutgoingSample &sample);  // under mutex_
    void forgetEndedInstances(int64_t acknowledged);           // under mutex_
    // An ended instance's unregistering sample and what is kept before it.
    void forgetInstanceEndingWith(const OutgoingSample &ending);  // under mutex_
    // Whether the instance's newest kept sample disposes it (alone).
    bool endsInDispose(const SequenceRing &sns);    // under mutex_
    int64_t minimumAcknowledged() const;            // under mutex_
    int64_t firstAvailable(const Reader &r) const;  // under mutex_
    bool sendHeartbeat(Reader &r, bool final);      // under mutex_
    // Whether the first sample the reader lacks goes to it in fragments
    // (under mutex_): fragments lost to a full receive buffer are asked
    // for only after a heartbeat, which then comes at the fast period.
    bool lacksFragmentedSample(const Reader &r);
    int64_t heartbeatPeriodFor(const Reader &r);  // under mutex_
    // Heartbeats to the reliable readers behind, at most one per fast
    // period each (under mutex_).
    void askBehindReaders(int64_t now);
    // Under mutex_: more octets under way than the pace allows, and what
    // it allows.
    bool inFlightBeyondPace() const;
    int64_t inFlightLimit() const;
    // Under mutex_, as readers come and go: how much may be in flight on
    // the roads to them.
    void sizeWindowToRoads();
    // Waits a moment while too many octets are in flight (under mutex_,
    // through lock).
    void paceInFlight(std::unique_lock<WriterMutex> &lock, std::chrono::steady_clock::time_point deadline);
    // Fragments [first, first + count) of a sample (1-based), to one
    // reader (directed) or to every reader at the locator; a reliable
    // stream ends with a HEARTBEAT_FRAG announcing them all.
    struct FragmentRun {
        const OutgoingSample *sample = nullptr;
        const Reader *directed = nullptr;
        uint32_t first = 1;
        uint32_t count = 0;
        bool announce = false;
        uint32_t announceUpTo = 0;  // the last fragment announced (0: all)
        bool heartbeat = false;     // a HEARTBEAT rides along with the last fragment
        size_t messageMax = 0;      // the largest message (0: a datagram)
    };
    void sendFragments(const FragmentRun &run, const PRESLocator &to);  // under mutex_
    // Cleared, of at most maxSize octets (0: a datagram).
    mig::MessageBuilder &fragmentMessage(size_t index, size_t maxSize);  // under mutex_
    uint32_t fragmentsOf(const OutgoingSample &sample) const;
    uint32_t fragmentWindow() const;  // fragments sent at once to a reliable reader
    // The same for one reader: a whole sample to one reached through
    // shared memory, whose queue makes the writer wait rather than drop.
    uint32_t fragmentWindowFor(const Reader &r) const;
    // The road to a destination whose messages may hold messageMax octets.
    Road roadTo(size_t messageMax) const;
    bool fitsWhole(const OutgoingSample &sample, const Reader &r) const { return sample.size <= r.road.wholeMax; }
    // Whether the sample goes as one DATA in a datagram.
    bool fitsOneDatagram(const OutgoingSample &sample) const { return fitsOneDatagram(sample.size); }
    bool fitsOneDatagram(uint32_t size) const { return size <= largestWhole(); }
    // The fragments of the sample sent so far (all but for the one under way).
    uint32_t sentFragmentsOf(const OutgoingSample &sample) const;                           // under mutex_
    void sendFragmentsToAll(const OutgoingSample &sample, uint32_t first, uint32_t count);  // under mutex_
    void resendFragmented(Reader &r, const OutgoingSample &sample);                         // under mutex_
    void resend(Reader &r, const mig::SequenceNumberSet &requested);                        // under mutex_
    void tellAcknowledged(int64_t before);                                                  // outside mutex_
    // Sends a message, or hands it to the pacer while repairs are answered
    // (carriesData: samples, fragments or gaps rather than heartbeats).
    bool transmit(const PRESLocator &to, const mig::MessageBuilder &message, bool carriesData);  // under mutex_
    bool sendsAtOnce(bool carriesData) const;  // whether transmit sends rather than hands over (under mutex_)
    // Marks the answer to a repair request on a topic (under mutex_).
    struct RepairScope {
        RepairScope(WireWriter &w, uint64_t topic) : w_(w) {
            w_.answeringRepairs_ = true;
            w_.repairTopic_ = topic;
            w_.repairStarted_ = false;
        }
        ~RepairScope() { w_.answeringRepairs_ = false; }
        RepairScope(const RepairScope &) = delete;
        RepairScope &operator=(const RepairScope &) = delete;
        WireWriter &w_;
    };
    static uint64_t repairTopicOf(const PRESGuid &reader, int64_t fragmentedSample);
    // A message of held samples for one destination.
    struct Held {
        PRESLocator locator{};
        mig::MessageBuilder message;
    };
    // outbox: where a sample that goes whole is built, to be sent once the
    // lock is left (null: sent under the lock).
    struct Outbox;
    void publishInOrder(const OutgoingSample &sample, uint32_t count);  // under publishing_
    void publishLocked(const OutgoingSample &sample, uint32_t count, bool hold, int64_t *wakeBy,
                       Outbox *outbox = nullptr);  // under mutex_
    // Whether every reader reached at the locator is one the sample's
    // filter verdicts turn it away from; the reliable ones get a GAP.
    bool filteredAwayAt(const OutgoingSample &sample, const PRESLocator &locator) const;  // under mutex_
    void gapFilteredAt(const OutgoingSample &sample, const PRESLocator &locator);         // under mutex_
    // The message a held sample to the locator goes in (room for size octets).
    mig::MessageBuilder &heldMessageFor(const PRESLocator &locator);  // under mutex_
    void flushLocked();                                               // under mutex_
    void foldSkipped();                                               // under mutex_

    std::shared_ptr<Session> session_;
    const uint32_t entityId_;
    const WireWriterSettings settings_;
    const AckListener listener_;
    const uint32_t fragmentSize_;

    // The holders forget() lets go of while an acknowledgment is applied,
    // released once the lock is left: giving a sample back touches what
    // the writing thread wrote, and the writing thread waits on the lock
    // for none of it.  Those past its room are released at once.
    struct ForgottenHolders {
        static constexpr int kRoom = 64;
        SampleHolder holders[kRoom];
        int count = 0;
        void releaseAll();
    };

    mutable WriterMutex mutex_;
    ForgottenHolders *forgotten_ = nullptr;  // under mutex_, while an acknowledgment is applied
    std::condition_variable_any room_;
    std::vector<std::unique_ptr<Reader>> readers_;
    KeptSamples kept_;
    int64_t keptOctets_ = 0;                 // the payload octets of kept_
    uint32_t latestKeptSize_ = 0;            // the payload octets of the sample kept last
    int64_t windowOctets_ = 0;               // what may be in flight (sizeWindowToRoads)
    std::map<Key, SequenceRing> instances_;  // kept sequence numbers per instance
    // An instance's entry whose samples all went, kept for the next
    // instance that starts: a writer whose samples are acknowledged one by
    // one allocates no entry per sample.
    std::map<Key, SequenceRing>::node_type spareInstance_;
    // The kept unregistering samples, oldest first, when ended instances
    // are forgotten.
    SequenceRing ended_;
    // The directed samples kept, oldest first.
    std::vector<int64_t> directed_;
    int64_t lastSequenceNumber_ = 0;
    std::atomic<int64_t> skippedUpTo_{0};  // the last sample skipped; folded in under mutex_
    CountSequence heartbeatCounts_;
    CountSequence heartbeatFragCounts_;
    int64_t sinceHeartbeat_ = 0;        // samples sent since the last piggybacked heartbeat
    int64_t octetsSinceHeartbeat_ = 0;  // and their octets
    // The sample whose fragments go out in spans, and how many went.
    int64_t pacedSequenceNumber_ = 0;
    uint32_t pacedSent_ = 0;
    RepairPacer pacer_;
    bool answeringRepairs_ = false;
    uint64_t repairTopic_ = 0;
    bool repairStarted_ = false;  // the answer under way handed a datagram over
    // Reused by publish (under mutex_): no allocation per sample.
    mig::MessageBuilder scratch_;
    // The datagrams of a new sample, built under mutex_ and sent after it
    // is left: a receive thread answering an acknowledgment never waits
    // for the writer's system calls.  One publish at a time uses it.
    // A message goes to every locator whose readers take the same bytes:
    // built once, sent to all in one call.
    struct Outgoing {
        std::vector<PRESLocator> to;
        bool byKeyHash = false;  // its data says the key by its hash alone
        mig::MessageBuilder message;
        bool heartbeatAfter = false;  // trailer goes after message
        mig::MessageBuilder trailer;
    };
    struct Outbox {
        std::vector<Outgoing> datagrams;  // kept with their buffers
        size_t count = 0;
    };
    std::mutex publishing_;  // taken before mutex_, never under it
    Outbox outbox_;          // under publishing_
    // The message for a locator (null: one built already carries the same
    // bytes, and takes the locator too).
    mig::MessageBuilder *outgoingTo(Outbox &outbox, const PRESLocator &to, bool byKeyHash, size_t maxSize);
    // A DATA that runs to the end of its message leaves no room for the
    // heartbeat that rides along: it follows in a message of its own.
    void heartbeatAfter(mig::MessageBuilder &m, Outgoing *outgoing, const PRESLocator &to);  // under mutex_
    mig::MessageBuilder wholeMessage_;                   // a sample sent whole under mutex_ (its road's size)
    std::vector<mig::MessageBuilder> fragmentMessages_;  // the datagrams of fragments sent together
    std::vector<PRESLocator> sentTo_;
    std::vector<Held> held_;
    std::vector<SampleHolder> heldSamples_;  // retained until their messages went
    size_t heldCount_ = 0;
    int64_t heldBytes_ = 0;
    int64_t heldSinceNs_ = 0;  // when the first held sample came (0: none held)
};

}  // namespace zuv::rtps

#endif
