// A participant's presence on the wire: it receives the datagrams of the
// participant's entry ports, parses them and hands each submessage to the
// local endpoint it is for, sends what the endpoints build, and runs their
// timers on its own thread.
//
// Locks: the routing table's (shared while a submessage is handed on), then
// an endpoint's own.  Endpoints are added and removed outside their locks.
#ifndef QOLVCORE_RTPS_SESSION_H
#define QOLVCORE_RTPS_SESSION_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "mig/message_builder.h"
#include "mig/message_parser.h"
#include "netio/udp_socket.h"
#include "qolvcore/base_types.h"
#include "rtps/fragment_assembly.h"
#include "rtps/message_guard.h"

struct ZUVNetioCapManager;
struct ZUVNetioConfigurator;
struct ZUVOsapiThread;
struct ZUVOsapiThreadFactory;

namespace zuv::rtps {

class WireWriter;
class WireReader;

struct SessionConfig {
    PRESGuid participant{};
    ZUVNetioConfigurator *netio = nullptr;
    netio::ReceiveThreads receiveThreads;
    ZUVOsapiThreadFactory *eventThreads = nullptr;  // null: the core's default
    std::string threadPrefix = "zTr";
    // The participant's network capture (null: none) and the locator its
    // captured frames give as this end.
    std::shared_ptr<ZUVNetioCapManager> capture;
    PRESLocator localLocator{};
    // A secure participant's whole-message protection (null: none); the
    // capture sees messages as they are on the wire.
    std::shared_ptr<MessageGuard> guard;
};

// What the participant's discovery takes from the session.
class DiscoveryHooks {
public:
    virtual ~DiscoveryHooks() = default;
    // A participant announcement (the SPDP writer's DATA).
    virtual void onParticipantData(const mig::ReceiveContext &context, const mig::DataIn &data) = 0;
    // A participant stateless message (the handshake's writer's DATA).
    virtual void onStatelessData(const mig::ReceiveContext &, const mig::DataIn &) {}
    // A protected submessage for this participant (prefix through postfix).
    virtual void onSecureSubmessage(const mig::ReceiveContext &, const uint8_t *, size_t) {}
    // A locator ping or its answer, addressed to this participant by
    // another of this vendor.
    virtual void onLocatorPing(const mig::ReceiveContext &, const mig::LocatorPingIn &) {}
    // A message from a participant arrived (its lease is renewed).
    virtual void heardFrom(const mig::GuidPrefix &source) = 0;
    // Periodic work; the time (steady nanoseconds) it wants to run next.
    virtual int64_t onTick(int64_t nowNs) = 0;
};

int64_t steadyNanoseconds();

// Directed samples dropped since the process started because they named
// no reader of the participant that received them.
uint64_t droppedDirectedSamples();

class Session : private mig::MessageHandler {
public:
    // Null when the configurator has no transport with sockets.
    static std::shared_ptr<Session> start(const SessionConfig &config);
    ~Session() override;
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Ends receiving, the timer thread and sending; idempotent.
    void stop();

    const PRESGuid &guid() const { return config_.participant; }
    const mig::GuidPrefix &prefix() const { return prefix_; }
    size_t messageSizeMax() const { return messageSizeMax_; }

    void setDiscovery(DiscoveryHooks *hooks);
    void addWriter(WireWriter *writer);
    void removeWriter(WireWriter *writer);
    void addReader(WireReader *reader);
    void removeReader(WireReader *reader);
    // The reader takes what the remote writer sends.
    void route(const PRESGuid &remoteWriter, WireReader *reader);
    void unroute(const PRESGuid &remoteWriter, WireReader *reader);

    // A new message of this participant (at most the largest datagram).
    mig::MessageBuilder newMessage() const { return mig::MessageBuilder(prefix_, messageSizeMax_); }
    bool send(const PRESLocator &destination, const mig::MessageBuilder &message);
    // Sends messages to one destination together (one system call where
    // the platform has it); how many went, in order.
    size_t sendAll(const PRESLocator &destination, const mig::MessageBuilder *messages, size_t count);
    // Sends one message to each destination (one system call for many
    // where the platform has it); how many destinations it went to.
    size_t sendToEach(const PRESLocator *destinations, size_t count, const mig::MessageBuilder &message);
    // Sends a message already in one piece.
    bool sendDatagram(const PRESLocator &destination, const uint8_t *datagram, size_t length);
    // Whether a transport of the session sends to the locator's kind.
    bool reaches(const PRESLocator &locator) const;
    // Whether a locator names a shared-memory queue of this host: a sender
    // waits there for room rather than losing what does not fit.
    bool throughSharedMemory(const PRESLocator &locator) const;
    // The largest message that goes to a destination: a shared-memory
    // queue of this host takes what its owner made it take (a sealed
    // message, or one the capture sees, keeps to a datagram's size),
    // anything else a datagram.
    size_t messageSizeMaxTo(const PRESLocator &destination) const;
    // The first of the locators the session reaches (false: none).
    bool pickLocator(const std::vector<PRESLocator> &locators, PRESLocator *out) const;
    // Makes the timer thread look at its work now.
    void wake();
    // Makes it look by the time given (steady nanoseconds; INT64_MAX: no
    // need), waking it only when it would sleep past it.
    void wakeBy(int64_t dueNs);

    mig::ParseStatistics &statistics() { return statistics_; }
    // Participant announcements that came in fragments.
    FragmentStatistics announcementFragments() const { return announcements_.statistics(); }
    size_t partialAnnouncements() const { return announcements_.partialCount(); }
    // Feeds a datagram as if it was received (tests); the readers it
    // delivered to are told at once.
    void receive(const uint8_t *datagram, size_t length);

private:
    explicit Session(const SessionConfig &config);
    static void onDatagram(void *self, const PRESLocator &source, const uint8_t *buffer, uint32_t length);
    static void onBurstEnd(void *self);
    bool sendGathered(const PRESLocator &destination, const iovec *buffers, size_t count);
    // Whether a message goes through the guard: there is one, and it may
    // seal something of the message.
    bool guarded(const iovec *buffers, size_t count) const;
    // One message captured and sent as it is.
    bool sendOne(const PRESLocator &destination, const iovec *buffers, size_t count);
    // A message in the guard's form (one or more messages); false when
    // it, or a part of it, did not go.
    bool sendGuarded(const PRESLocator &destination, const iovec *buffers, size_t count);
    // Room kept in each message for what protection adds, where a guard
    // may protect messages: a sealed submessage's framing and the whole
    // message's, each with a MAC for each of several receivers.
    static constexpr size_t kProtectionRoom = 512;
    size_t sendGatheredAll(const PRESLocator &destination, const netio::GatheredDatagram *datagrams, size_t count);
    void parse(const uint8_t *datagram, size_t length);
    // The readers that took samples since the last call are told of them.
    void announceDeliveries();
    void noteDelivering(WireReader &reader);
    static void *runTimers(void *self);
    void timerLoop();
    void toDiscovery(const mig::ReceiveContext &context, const mig::DataIn &data);
    bool forUs(const mig::ReceiveContext &context) const;
    WireReader *readerOf(uint32_t entityId) const;                // under the routing lock
    bool namesOwnReader(const mig::DirectedQos &directed) const;  // under the routing lock

    void onData(const mig::ReceiveContext &context, const mig::DataIn &data) override;
    void onHeartbeat(const mig::ReceiveContext &context, const mig::HeartbeatIn &heartbeat) override;
    void onAckNack(const mig::ReceiveContext &context, const mig::AckNackIn &ackNack) override;
    void onGap(const mig::ReceiveContext &context, const mig::GapIn &gap) override;
    void onDataFrag(const mig::ReceiveContext &context, const mig::DataFragIn &data) override;
    void onHeartbeatFrag(const mig::ReceiveContext &context, const mig::HeartbeatFragIn &heartbeat) override;
    void onNackFrag(const mig::ReceiveContext &context, const mig::NackFragIn &nack) override;
    void onSecureSubmessage(const mig::ReceiveContext &context, const uint8_t *octets, size_t length) override;
    void onLocatorPing(const mig::ReceiveContext &context, const mig::LocatorPingIn &ping) override;
    // Each reader routed to the remote writer that the submessage is for.
    template <typename Visit>
    void toReaders(const mig::ReceiveContext &context, uint32_t writerId, uint32_t readerId, Visit visit);

    SessionConfig config_;
    mig::GuidPrefix prefix_{};
    size_t messageSizeMax_ = 65507;
    mig::ParseStatistics statistics_;
    SourceAssembly announcements_{SourceAssembly::Limits{}};
    // Under test: every so many protected messages are damaged (0: none).
    uint32_t tamperPeriod_ = 0;
    std::atomic<uint32_t> tampered_{0};
    std::atomic<uint32_t> tamperedIn_{0};
    // Under test: every so many messages with receiver MACs have their
    // last receiver MAC damaged (0: none).
    uint32_t macTamperPeriod_ = 0;
    std::atomic<uint32_t> macTampered_{0};
    std::atomic<uint32_t> macTamperedIn_{0};

    // Discovery is called without the routing lock: what it learns may
    // change the routes.
    std::shared_mutex discoveryLock_;
    DiscoveryHooks *discovery_ = nullptr;
    mutable std::shared_mutex routing_;
    std::map<uint32_t, WireWriter *> writers_;
    std::map<uint32_t, WireReader *> readers_;
    struct GuidLess {
        bool operator()(const PRESGuid &a, const PRESGuid &b) const;
    };
    std::map<PRESGuid, std::vector<WireReader *>, GuidLess> routes_;

    std::shared_mutex sending_;  // held shared by senders, uniquely by stop
    bool stopped_ = false;
    bool receiving_ = false;

    std::mutex timerMutex_;
    std::condition_variable timerWake_;
    bool timerStop_ = false;
    bool woken_ = false;
    // When the timer thread looks next; INT64_MIN while it is looking (it
    // may have missed a change: any request wakes it).
    std::atomic<int64_t> timerDue_{INT64_MIN};
    ZUVOsapiThread *timerThread_ = nullptr;
    ZUVOsapiThreadFactory *timerFactory_ = nullptr;
};

}  // namespace zuv::rtps

#endif
