// A local reader's side of the wire: per matched remote writer, the next
// sample it is owed, the samples that came early (reliable writers), the
// samples still in fragments, and acknowledgments with the sequence
// numbers (and fragments) it misses.  Samples reach the sink in order,
// once, under the reader's lock; the sink is told once per burst of
// datagrams that samples came (outside the lock).
#ifndef QOLVCORE_RTPS_WIRE_READER_H
#define QOLVCORE_RTPS_WIRE_READER_H

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "mig/message_builder.h"
#include "mig/message_parser.h"
#include "rtps/count_window.h"
#include "rtps/fragment_assembly.h"
#include "rtps/wire_types.h"

namespace zuv::rtps {

class Session;

struct SampleSink {
    void (*deliver)(void *context, const IncomingSample &sample) = nullptr;
    void *context = nullptr;
    // After samples were delivered: the place to wake their takers.
    void (*announce)(void *context) = nullptr;
    // Once per reliable writer: every sample it held when its first
    // heartbeat came was delivered (or is never coming).
    void (*historyReceived)(void *context, const PRESGuid &writer) = nullptr;
    // Buffers for the samples the wire holds (in fragments, or early),
    // which deliver may adopt.
    BufferSource buffers{};
    // What a DATA's content-filter info says of the reader's own filter
    // (null: the reader filters every sample itself).
    WriterFilterVerdict (*writerVerdict)(void *context, const uint8_t *info, uint16_t size,
                                         bool littleEndian) = nullptr;
    // Each submessage of a matched writer, under the reader's lock (null:
    // the reader does not watch its writers' liveliness).
    void (*renew)(void *context, const PRESGuid &writer, WriterSign sign) = nullptr;
};

class WireReader {
public:
    WireReader(std::shared_ptr<Session> session, uint32_t entityId, bool reliable, const SampleSink &sink,
               const FragmentLimits &limits = FragmentLimits{});
    ~WireReader();
    WireReader(const WireReader &) = delete;
    WireReader &operator=(const WireReader &) = delete;

    uint32_t entityId() const { return entityId_; }

    // writer.durable: this reader takes what the writer kept from before
    // they matched.
    void addWriter(const RemoteEndpoint &writer);
    void removeWriter(const PRESGuid &writer);
    size_t writerCount() const;

    // From the session, for a writer this reader was routed to.
    void onData(const mig::ReceiveContext &context, const mig::DataIn &data);
    void onHeartbeat(const mig::ReceiveContext &context, const mig::HeartbeatIn &heartbeat);
    void onGap(const mig::ReceiveContext &context, const mig::GapIn &gap);
    void onDataFrag(const mig::ReceiveContext &context, const mig::DataFragIn &data);
    void onHeartbeatFrag(const mig::ReceiveContext &context, const mig::HeartbeatFragIn &heartbeat);
    // From the session after a burst of datagrams: the writers whose
    // heartbeats asked are acknowledged (once each), then the sink hears
    // of the samples delivered since the last call.
    void announceDeliveries();

    // Samples ever received early and held; samples dropped as duplicates.
    uint64_t heldCount() const;
    // Directed samples that named other readers (never delivered here).
    uint64_t notForThisReaderCount() const { return notForThisReader_.load(std::memory_order_relaxed); }
    FragmentStatistics fragmentStatistics() const;
    // Octets held in samples still in fragments.
    size_t partialOctets() const;

private:
    // A sample that came before its turn (or a gap: nothing to deliver).
    struct Early {
        bool irrelevant = false;
        IncomingSample sample;
        SampleBuffer payload;
    };
    struct Writer {
        RemoteEndpoint endpoint;
        PRESLocator locator{};
        bool reachable = false;
        bool reliable = false;
        int64_t next = 1;  // the next sample owed
        std::map<int64_t, Early> early;
        size_t earlyBytes = 0;
        std::map<int64_t, PartialSample> partials;
        // A heartbeat of this burst of datagrams asked for an
        // acknowledgment (of everything up to ackUpTo): it goes once, at
        // the end of the burst, saying what the whole burst brought.
        bool ackDue = false;
        int64_t ackUpTo = 0;
        // The last sample of the first heartbeat: what the writer held
        // when this reader met it (-1 until that heartbeat).
        int64_t historyLast = -1;
        bool historyTold = false;
        // The counts of its heartbeats, which tell the new from the old.
        CountWindow heartbeatCounts;
        CountWindow heartbeatFragCounts;
        // Learned again after it was forgotten, next taken from then: its
        // first heartbeat tells whether it is the same writer still.
        bool resumed = false;
    };

    Writer *writerOf(const PRESGuid &guid);  // under mutex_
    void deliverInOrder(Writer &w);          // under mutex_
    void noteHistory(Writer &w);             // under mutex_
    void accept(Writer &w, const mig::ReceiveContext &context, const mig::DataIn &data,
                SampleBuffer *octets);                                                   // under mutex_
    PartialSample *partialFor(Writer &w, const mig::DataFragIn &data);                   // under mutex_
    void dropPartialsBefore(Writer &w, int64_t sn);                                      // under mutex_
    void forgetPartial(Writer &w, std::map<int64_t, PartialSample>::iterator it);        // under mutex_
    void refuse(Writer &w, int64_t sn);                                                  // under mutex_
    void askForFragments(mig::MessageBuilder &m, Writer &w, int64_t sn, uint32_t last);  // under mutex_
    void skipTo(Writer &w, int64_t first);                                               // under mutex_
    void restart(Writer &w);                                                             // under mutex_
    void acknowledge(Writer &w, int64_t last, bool final);                               // under mutex_
    void sendDueAcknowledgments();
    IncomingSample incoming(const Writer &w, const mig::ReceiveContext &context, const mig::DataIn &data) const;
    void hand(const IncomingSample &sample);  // under mutex_

    std::shared_ptr<Session> session_;
    const uint32_t entityId_;
    const bool reliable_;
    const SampleSink sink_;
    const FragmentLimits limits_;

    mutable std::mutex mutex_;
    std::atomic<bool> unannounced_{false};
    std::atomic<bool> acksDue_{false};
    std::vector<std::unique_ptr<Writer>> writers_;
    // The writers forgotten lately, oldest first, with the next sample
    // each owed then.
    std::vector<std::pair<PRESGuid, int64_t>> forgotten_;
    uint64_t held_ = 0;
    std::atomic<uint64_t> notForThisReader_{0};
    size_t partialCount_ = 0;
    size_t partialOctets_ = 0;
    // Counts of acknowledgments and fragment requests, one sequence for all
    // the writers: a writer forgotten and learned again (its participant's
    // lease ran out here only) still sees them grow, as it must to heed them.
    CountSequence ackCounts_;
    CountSequence nackFragCounts_;
    FragmentStatistics fragments_;
};

}  // namespace zuv::rtps

#endif
