// The wire protocol between two sessions of this process over loopback:
// reliable delivery (all samples, once, in order) and best effort (never
// twice, never out of order) while the receive paths drop datagrams,
// samples larger than a datagram in fragments, a KEEP_ALL writer held by
// a reader that does not acknowledge, the datagrams and fragments a
// session refuses, and datagrams forged with absurd counts and numbers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "pres/flow_controller.h"
#include "qolvcore/netio.h"
#include "qolvcore/pres_participant.h"
#include "eventually.h"
#include "qolvcore/transport.h"
#include "rtps/session.h"
#include "rtps/wire_reader.h"
#include "rtps/wire_writer.h"
#include "loopback_locator.h"

namespace {

using qolvtest::loopbackLocator;

using namespace zuv::rtps;
using Clock = std::chrono::steady_clock;

// Each test process has 30 ports of its own.
uint32_t basePort() { return 41000 + uint32_t(getpid() % 400) * 30; }

// A participant's wire on loopback: a configurator with a UDPv4 plug-in
// held to 127.0.0.1, one entry port and a session.
// How a wire's port moves on when it is taken: past the 30 ports a test
// program gives itself, so that it never lands on a sibling's.
constexpr uint32_t kPortAttempts = 16;
constexpr uint32_t kPortStride = 31;

struct Wire {
    // messageSizeMax: the largest datagram (0: the transport's default).
    Wire(uint32_t port, uint32_t instance, int32_t messageSizeMax = 0) : locator(loopbackLocator(port)) {
        netio = ZUVNetioConfigurator_newWithConcurrency(nullptr, nullptr, nullptr, nullptr, nullptr);
        QOLV_Transport_UDPv4_Property_t property = QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT;
        static char lo[] = "127.0.0.1";
        static char *allow[] = {lo};
        property.parent.allow_interfaces_list = allow;
        property.parent.allow_interfaces_list_length = 1;
        property.multicast_enabled = 0;
        if (messageSizeMax > 0) property.parent.message_size_max = messageSizeMax;
        udp = ZUVNetioConfiguratorUtil_setupUDPv4Plugin(netio, nullptr, "builtin.udpv4", &property, nullptr);
        // Another program may hold the port (test programs run at once, and
        // other sockets take loopback ports of this range too): the next
        // free one is taken, and the locator says which.
        for (uint32_t attempt = 0; attempt < kPortAttempts && !reserved; ++attempt) {
            locator = loopbackLocator(port + attempt * kPortStride);
            reserved = ZUVNetioConfigurator_reserveEntryPort(netio, &entry, "", &locator, nullptr) != 0;
        }
        SessionConfig config;
        config.participant = PRESGuid{0x0a0b0c0d, uint32_t(getpid()), instance, 0x1c1};
        config.netio = netio;
        session = Session::start(config);
    }
    ~Wire() {
        if (session != nullptr) session->stop();
        session.reset();
        (void)ZUVNetioConfigurator_releaseEntryPort(netio, &entry, nullptr);
        ZUVNetioConfigurator_delete(netio, nullptr);
        if (udp != nullptr) udp->delete_cEA(udp, nullptr);
    }
    PRESGuid endpoint(uint32_t entity) const {
        PRESGuid g = session->guid();
        g.objectId = entity;
        return g;
    }
    RemoteEndpoint remote(uint32_t entity, bool reliable) const {
        RemoteEndpoint e;
        e.guid = endpoint(entity);
        e.locators = {locator};
        e.reliable = reliable;
        return e;
    }
    // A reliable reader of this session that asks for what the writer kept.
    RemoteEndpoint durableReader(uint32_t entity) const {
        RemoteEndpoint e = remote(entity, true);
        e.durable = true;
        return e;
    }
    // A reliable writer of this session whose kept samples the reader
    // given it takes.
    RemoteEndpoint writerWithHistory(uint32_t entity) const { return durableReader(entity); }
    PRESLocator locator;
    ZUVNetioConfigurator *netio = nullptr;
    QOLV_Transport_Plugin *udp = nullptr;
    ZUVNetioEntryPort entry = ZUV_NETIO_ENTRY_PORT_NIL;
    bool reserved = false;
    std::shared_ptr<Session> session;
};

// What a reader received, in order.  A lending one lends the wire its
// buffers and, when it keeps them, adopts those its samples arrive in (as
// a reader's cache does), then frees them once looked at; it counts the
// buffers lent, given back and kept.
struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int64_t> sequenceNumbers;
    std::vector<uint32_t> values;
    std::vector<uint32_t> statuses;
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<bool> inLentBuffer;
    bool keepPayloads = false;
    bool keepBuffers = true;
    std::atomic<bool> outOfMemory{false};
    std::atomic<int> lent{0};
    std::atomic<int> returned{0};
    std::atomic<int> kept{0};

    static void deliver(void *self, const IncomingSample &s) {
        auto *r = static_cast<Received *>(self);
        void *adopted = r->keepBuffers && s.buffer != nullptr ? s.buffer->adopt(r) : nullptr;
        std::lock_guard<std::mutex> lock(r->mutex);
        r->sequenceNumbers.push_back(s.sequenceNumber);
        uint32_t v = 0;
        if (s.payload != nullptr && s.size >= 8) std::memcpy(&v, s.payload + 4, 4);
        r->values.push_back(v);
        r->statuses.push_back(s.statusInfo);
        if (r->keepPayloads && s.payload != nullptr) r->payloads.emplace_back(s.payload, s.payload + s.size);
        r->inLentBuffer.push_back(adopted != nullptr && adopted == s.payload);
        if (adopted != nullptr) {
            std::free(adopted);
            ++r->kept;
        }
        r->changed.notify_all();
    }
    static uint8_t *lend(void *self, uint32_t size, void **handle) {
        auto *r = static_cast<Received *>(self);
        *handle = r->outOfMemory ? nullptr : std::malloc(size);
        if (*handle != nullptr) ++r->lent;
        return static_cast<uint8_t *>(*handle);
    }
    static void giveBack(void *self, void *handle) {
        std::free(handle);
        ++static_cast<Received *>(self)->returned;
    }
    SampleSink lending() {
        SampleSink sink{&deliver, this};
        sink.buffers = BufferSource{&lend, &giveBack, this};
        return sink;
    }
    int outstanding() const { return lent - returned - kept; }
    bool waitFor(size_t n, std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return sequenceNumbers.size() >= n; });
    }
};

// Samples of 4 octets after a CDR_LE header, kept for the whole test: the
// writer holds no reference to them and may resend them until it is gone,
// so they are made before it.
struct Samples {
    explicit Samples(size_t n) : payloads(n, std::vector<uint8_t>(8, 0)) {
        for (size_t i = 0; i < n; ++i) {
            payloads[i][1] = 0x01;
            const uint32_t v = uint32_t(i + 1);
            std::memcpy(payloads[i].data() + 4, &v, 4);
        }
    }
    OutgoingSample at(size_t i) const {
        OutgoingSample s;
        s.sequenceNumber = int64_t(i + 1);
        s.payload = payloads[i].data();
        s.size = 8;
        s.sourceTimestamp = ZUVNtpTime{int64_t(1000 + i), 0};
        return s;
    }
    std::vector<std::vector<uint8_t>> payloads;
};

struct DropShare {
    DropShare(double share, uint64_t seed) { ZUVNetio_setReceiveDropShare(share, seed); }
    ~DropShare() { ZUVNetio_setReceiveDropShare(0, 0); }
};

WireWriterSettings reliableKeepAll(int32_t capacity) {
    WireWriterSettings s;
    s.reliable = true;
    s.depth = 0;
    s.capacity = capacity;
    s.heartbeatPeriodNs = 20'000'000;
    s.fastHeartbeatPeriodNs = 10'000'000;
    s.keyed = false;
    return s;
}

TEST(WireProtocol, ReliableSamplesArriveAllOnceAndInOrderDespiteLoss) {
    Wire a(basePort(), 1);
    Wire b(basePort() + 1, 2);
    ASSERT_TRUE(a.reserved && b.reserved && a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    const size_t n = 2000;
    Samples samples(n);
    WireWriter writer(a.session, 0x102, reliableKeepAll(32));
    reader.addWriter(a.remote(0x102, true));
    writer.addReader(b.remote(0x107, true));

    {
        DropShare loss(0.2, 7);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(writer.reserve(std::chrono::seconds(20))) << "sample " << i;
            writer.publish(samples.at(i));
        }
        ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(60)));
    }
    std::lock_guard<std::mutex> lock(got.mutex);
    ASSERT_EQ(got.sequenceNumbers.size(), n);
    for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(got.sequenceNumbers[i], int64_t(i + 1));
        ASSERT_EQ(got.values[i], uint32_t(i + 1));
    }
}

// A payload of the given size after a CDR_LE header whose octets tell
// where they are.
std::vector<uint8_t> largePayload(size_t size, uint8_t salt) {
    std::vector<uint8_t> p(size);
    p[0] = 0x00;
    p[1] = 0x01;
    for (size_t i = 4; i < size; ++i) p[i] = uint8_t(i * 131 + salt + (i >> 16));
    return p;
}

TEST(WireProtocol, SamplesLargerThanADatagramArriveWholeOnceDespiteLoss) {
    // Sizes around the datagram, a megabyte, and odd sizes whose last
    // fragment is short; small fragments make many of them.
    struct Case {
        size_t size;
        uint32_t fragmentSize;
    } cases[] = {{65536, 0}, {65507, 0}, {1u << 20, 0}, {4 * 1024 * 1024 + 3, 0}, {50001, 1024}};
    uint32_t port = basePort() + 9;
    uint32_t instance = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        Wire a(port++, instance++);
        Wire b(port++, instance++);
        ASSERT_TRUE(a.session && b.session);
        Received got;
        got.keepPayloads = true;
        WireReader reader(b.session, 0x107, true, got.lending());
        const std::vector<std::vector<uint8_t>> payloads = {largePayload(c.size, 1), largePayload(c.size, 2),
                                                            largePayload(c.size, 3)};
        WireWriterSettings settings = reliableKeepAll(8);
        settings.fragmentSize = c.fragmentSize;
        WireWriter writer(a.session, 0x102, settings);
        reader.addWriter(a.remote(0x102, true));
        writer.addReader(b.remote(0x107, true));
        {
            DropShare loss(0.1, 17);
            for (size_t i = 0; i < payloads.size(); ++i) {
                OutgoingSample s;
                s.sequenceNumber = int64_t(i + 1);
                s.payload = payloads[i].data();
                s.size = uint32_t(payloads[i].size());
                s.sourceTimestamp = ZUVNtpTime{int64_t(i + 7), 0};
                writer.publish(s);
            }
            ASSERT_TRUE(got.waitFor(payloads.size(), std::chrono::seconds(60)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a late resend is not taken twice
        {
            // Not held while asking the reader: its receive thread takes the
            // reader's lock, then this one, to deliver.
            std::lock_guard<std::mutex> lock(got.mutex);
            ASSERT_EQ(got.sequenceNumbers, (std::vector<int64_t>{1, 2, 3}));
            for (size_t i = 0; i < payloads.size(); ++i) {
                // The encapsulation options carry the padding on the wire.
                std::vector<uint8_t> p = got.payloads[i];
                p[2] = p[3] = 0;
                EXPECT_TRUE(p == payloads[i]) << "sample " << i;
                EXPECT_TRUE(got.inLentBuffer[i]) << "put together where the reader keeps it, sample " << i;
            }
        }
        EXPECT_EQ(reader.partialOctets(), 0u) << "nothing held once whole";
        EXPECT_GE(reader.fragmentStatistics().reassembled, 3u);
        EXPECT_EQ(got.kept, 3);
        EXPECT_EQ(got.outstanding(), 0) << "every buffer of a sample dropped or repeated came back";
    }
}

// Fragments of a writer of another participant, handed to a session as if
// they came from the wire.
struct FragmentFeed {
    static constexpr zuv::mig::GuidPrefix kSource{0xfe, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    Session &session;
    uint32_t writerId = 0x102;
    zuv::mig::GuidPrefix source = kSource;
    void fragments(int64_t sn, const std::vector<uint8_t> &payload, uint32_t fragmentSize, uint32_t start,
                   uint32_t count) {
        zuv::mig::MessageBuilder m(source, 65507);
        zuv::mig::DataFragOut d;
        d.writerId = writerId;
        d.sequenceNumber = sn;
        d.payload = payload.data();
        d.payloadSize = uint32_t(payload.size());
        d.fragmentSize = fragmentSize;
        d.fragmentStart = start;
        d.fragmentCount = count;
        ASSERT_TRUE(m.dataFrag(d));
        deliver(m);
    }
    void whole(int64_t sn, const std::vector<uint8_t> &payload) {
        zuv::mig::MessageBuilder m(source, 65507);
        zuv::mig::DataOut d;
        d.writerId = writerId;
        d.sequenceNumber = sn;
        d.payload = payload.data();
        d.payloadSize = uint32_t(payload.size());
        ASSERT_TRUE(m.data(d));
        deliver(m);
    }
    // The writer has nothing for start up to the list's base.
    void gap(int64_t start, int64_t listBase) {
        zuv::mig::MessageBuilder m(source, 65507);
        zuv::mig::SequenceNumberSet list;
        list.base = listBase;
        ASSERT_TRUE(m.gap(zuv::mig::kEntityUnknown, writerId, start, list));
        deliver(m);
    }
    void deliver(const zuv::mig::MessageBuilder &m) {
        const std::vector<uint8_t> datagram = m.flatten();
        session.receive(datagram.data(), datagram.size());
    }
};

TEST(WireProtocol, FragmentsTheReaderCannotUseAreDroppedAndCounted) {
    Wire b(basePort() + 21, 40);
    ASSERT_TRUE(b.session);
    Received got;
    FragmentLimits limits;
    limits.maxSampleSize = 4096;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got}, limits);
    RemoteEndpoint writer;
    writer.guid = zuv::mig::guidOf(FragmentFeed::kSource, 0x102);
    writer.locators = {loopbackLocator(basePort() + 20)};  // nobody answers there
    writer.reliable = true;
    reader.addWriter(writer);
    FragmentFeed feed{*b.session};
    const std::vector<uint8_t> small = largePayload(40, 1);  // 3 fragments of 16

    // A fragment that came before is dropped; the sample still completes.
    feed.fragments(1, small, 16, 1, 1);
    feed.fragments(1, small, 16, 1, 1);
    feed.fragments(1, small, 16, 2, 2);
    EXPECT_EQ(reader.fragmentStatistics().dropped, 1u);
    // A fragment size that contradicts the one the sample started with.
    feed.fragments(2, small, 16, 1, 1);
    feed.fragments(2, small, 8, 3, 1);
    EXPECT_EQ(reader.fragmentStatistics().dropped, 2u);
    feed.fragments(2, small, 16, 2, 2);
    // A sample over the reader's limit is refused, and the stream goes on.
    feed.fragments(3, largePayload(8000, 3), 1024, 1, 1);
    EXPECT_EQ(reader.fragmentStatistics().dropped, 3u);
    feed.whole(4, small);
    // A sample whose writer goes away is dropped with it.
    feed.fragments(5, small, 16, 1, 1);
    EXPECT_GT(reader.partialOctets(), 0u);
    reader.removeWriter(writer.guid);
    EXPECT_EQ(reader.partialOctets(), 0u);

    const FragmentStatistics stats = reader.fragmentStatistics();
    EXPECT_EQ(stats.received, 10u);
    EXPECT_EQ(stats.dropped, 4u);
    EXPECT_EQ(stats.reassembled, 2u);
    std::lock_guard<std::mutex> lock(got.mutex);
    EXPECT_EQ(got.sequenceNumbers, (std::vector<int64_t>{1, 2, 4}));
}

// A reader of the feed's writer: the writer's locator has nobody there.
RemoteEndpoint fedWriter(uint32_t nobodyPort) {
    RemoteEndpoint writer;
    writer.guid = zuv::mig::guidOf(FragmentFeed::kSource, 0x102);
    writer.locators = {loopbackLocator(nobodyPort)};
    writer.reliable = true;
    return writer;
}

TEST(WireProtocol, SamplesTheWireHoldsReachTheReaderInTheBuffersItLent) {
    Wire b(basePort() + 25, 44);
    ASSERT_TRUE(b.session);
    Received got;
    got.keepPayloads = true;
    WireReader reader(b.session, 0x107, true, got.lending());
    reader.addWriter(fedWriter(basePort() + 20));
    FragmentFeed feed{*b.session};
    const std::vector<uint8_t> p1 = largePayload(40, 1), p2 = largePayload(40, 2);  // 3 fragments of 16
    const std::vector<uint8_t> p3 = largePayload(24, 3), p4 = largePayload(24, 4);

    feed.fragments(1, p1, 16, 2, 2);  // out of order within the sample
    feed.fragments(1, p1, 16, 1, 1);
    feed.whole(3, p3);  // early: held until 2 is whole
    feed.fragments(2, p2, 16, 1, 3);
    feed.whole(4, p4);  // in its turn: straight from the datagram

    {
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_EQ(got.sequenceNumbers, (std::vector<int64_t>{1, 2, 3, 4}));
        EXPECT_EQ(got.payloads, (std::vector<std::vector<uint8_t>>{p1, p2, p3, p4}));
        EXPECT_EQ(got.inLentBuffer, (std::vector<bool>{true, true, true, false}));
    }
    EXPECT_EQ(got.lent, 3);
    EXPECT_EQ(got.kept, 3);
    EXPECT_EQ(got.returned, 0);
}

TEST(WireProtocol, BuffersTheReaderDoesNotKeepAllComeBack) {
    Wire b(basePort() + 26, 45);
    ASSERT_TRUE(b.session);
    Received got;
    got.keepBuffers = false;
    FragmentLimits limits;
    limits.maxSampleSize = 4096;
    WireReader reader(b.session, 0x107, true, got.lending(), limits);
    const RemoteEndpoint writer = fedWriter(basePort() + 20);
    reader.addWriter(writer);
    FragmentFeed feed{*b.session};
    const std::vector<uint8_t> small = largePayload(40, 1);

    feed.fragments(1, small, 16, 1, 3);  // whole, handed, not kept
    feed.whole(3, small);                // early, handed once 2 is whole
    feed.fragments(2, small, 16, 1, 1);
    feed.fragments(2, small, 8, 3, 1);  // contradicts the fragment size: refused, the sample stays
    feed.fragments(2, small, 16, 2, 2);
    feed.fragments(4, largePayload(8000, 3), 1024, 1, 1);  // over the limit: nothing lent
    feed.fragments(5, small, 16, 1, 1);
    feed.fragments(6, small, 16, 1, 1);
    EXPECT_EQ(got.outstanding(), 2);
    feed.gap(5, 6);  // 5 never comes
    EXPECT_EQ(got.outstanding(), 1);
    reader.removeWriter(writer.guid);  // nor does the rest of 6

    EXPECT_EQ(reader.partialOctets(), 0u);
    EXPECT_EQ(got.lent, 5);
    EXPECT_EQ(got.kept, 0);
    EXPECT_EQ(got.outstanding(), 0);
    std::lock_guard<std::mutex> lock(got.mutex);
    EXPECT_EQ(got.sequenceNumbers, (std::vector<int64_t>{1, 2, 3}));
}

TEST(WireProtocol, FragmentsWithNoBufferToGoInAreDroppedUntilTheWriterSendsThemAgain) {
    Wire b(basePort() + 27, 46);
    ASSERT_TRUE(b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, got.lending());
    reader.addWriter(fedWriter(basePort() + 20));
    FragmentFeed feed{*b.session};
    const std::vector<uint8_t> small = largePayload(40, 1);

    got.outOfMemory = true;
    feed.fragments(1, small, 16, 1, 2);
    feed.whole(2, small);  // early, and no buffer to hold it in
    EXPECT_EQ(reader.fragmentStatistics().dropped, 2u);
    EXPECT_EQ(reader.partialOctets(), 0u);
    EXPECT_EQ(reader.heldCount(), 0u);

    got.outOfMemory = false;
    feed.fragments(1, small, 16, 1, 3);
    feed.whole(2, small);
    EXPECT_EQ(reader.fragmentStatistics().reassembled, 1u);
    std::lock_guard<std::mutex> lock(got.mutex);
    EXPECT_EQ(got.sequenceNumbers, (std::vector<int64_t>{1, 2}));
}

// What a session hands its discovery: the participant announcements.
struct Announcements final : DiscoveryHooks {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> payloads;
    void onParticipantData(const zuv::mig::ReceiveContext &, const zuv::mig::DataIn &data) override {
        std::lock_guard<std::mutex> lock(mutex);
        payloads.emplace_back(data.payload, data.payload + data.payloadSize);
        changed.notify_all();
    }
    void heardFrom(const zuv::mig::GuidPrefix &) override {}
    int64_t onTick(int64_t nowNs) override { return nowNs + 1'000'000'000; }
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return payloads.size() >= n; });
    }
};

TEST(WireProtocol, AnAnnouncementLargerThanADatagramCrossesInFragments) {
    // Datagrams of at most 1 KiB: the 5000-octet announcement takes several.
    Wire a(basePort() + 22, 41, 1024);
    Wire b(basePort() + 23, 42);
    ASSERT_TRUE(a.session && b.session);
    Announcements heard;
    b.session->setDiscovery(&heard);
    const std::vector<uint8_t> small = largePayload(200, 4);
    const std::vector<uint8_t> large = largePayload(5004, 5);  // its last fragment is short
    int64_t sn = 0;
    for (const std::vector<uint8_t> *payload : {&small, &large}) {
        zuv::mig::DataOut d;
        d.writerId = zuv::mig::kEntitySpdpWriter;
        d.sequenceNumber = ++sn;
        d.payload = payload->data();
        d.payloadSize = uint32_t(payload->size());
        d.hasKeyHash = true;
        const ZUVNtpTime now{1000, 0};
        sendUnkept(*a.session, b.locator, d, &now);
    }
    ASSERT_TRUE(heard.waitFor(2));
    b.session->setDiscovery(nullptr);
    EXPECT_EQ(heard.payloads[0], small);
    EXPECT_EQ(heard.payloads[1], large);
    EXPECT_GE(b.session->announcementFragments().received, 5u);
    EXPECT_EQ(b.session->announcementFragments().reassembled, 1u);
    EXPECT_EQ(b.session->partialAnnouncements(), 0u);
}

TEST(WireProtocol, AnnouncementFragmentsThatCannotMakeAnAnnouncementAreDroppedAndCounted) {
    Wire b(basePort() + 24, 43);
    ASSERT_TRUE(b.session);
    Announcements heard;
    b.session->setDiscovery(&heard);
    FragmentFeed feed{*b.session, zuv::mig::kEntitySpdpWriter};
    const std::vector<uint8_t> payload = largePayload(40, 6);  // 3 fragments of 16
    struct Step {
        const char *what;
        int64_t sn;
        uint32_t fragmentSize;
        uint32_t start;
        uint32_t count;
        uint64_t droppedAfter;
    } steps[] = {
        {"a first fragment starts the announcement", 3, 16, 1, 1, 0},
        {"a repeated fragment", 3, 16, 1, 1, 1},
        {"a fragment size that contradicts the first", 3, 8, 3, 1, 2},
        {"an older announcement than the one under way", 2, 16, 2, 1, 3},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        feed.fragments(s.sn, payload, s.fragmentSize, s.start, s.count);
        EXPECT_EQ(b.session->announcementFragments().dropped, s.droppedAfter);
    }
    // Larger than any announcement may be: refused at its first fragment.
    feed.fragments(9, largePayload(200u << 10, 7), 1024, 1, 1);
    EXPECT_EQ(b.session->announcementFragments().dropped, 4u);
    EXPECT_EQ(b.session->partialAnnouncements(), 1u) << "the one under way stays";
    // A newer announcement of the same participant replaces it, and completes.
    feed.fragments(10, payload, 16, 3, 1);
    feed.fragments(10, payload, 16, 1, 2);
    ASSERT_EQ(heard.payloads.size(), 1u);
    EXPECT_EQ(heard.payloads[0], payload);
    EXPECT_EQ(b.session->partialAnnouncements(), 0u);
    // Partial announcements of many participants are bounded.
    for (uint8_t i = 0; i < 40; ++i) {
        feed.source[11] = i;
        feed.fragments(1, payload, 16, 1, 1);
    }
    EXPECT_EQ(b.session->partialAnnouncements(), 32u);
    EXPECT_EQ(b.session->announcementFragments().dropped, 4u + 8u);
    b.session->setDiscovery(nullptr);
}

TEST(WireProtocol, AReaderThatLearnsOfTheWriterLateGetsWhatWasKeptThroughResends) {
    Wire a(basePort() + 7, 8);
    Wire b(basePort() + 8, 9);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    const size_t n = 300;
    Samples samples(n);
    WireWriter writer(a.session, 0x102, reliableKeepAll(400));
    writer.addReader(b.remote(0x107, true));
    // Sent while the reader's side does not know the writer: none is taken.
    for (size_t i = 0; i < n; ++i) writer.publish(samples.at(i));
    reader.addWriter(a.remote(0x102, true));
    ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(30)));
    std::lock_guard<std::mutex> lock(got.mutex);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(got.sequenceNumbers[i], int64_t(i + 1));
}

// Tells when a writer's history arrived, with how many samples had come.
struct History : Received {
    int told = 0;
    size_t receivedWhenTold = 0;
    static void received(void *context, const PRESGuid &) {
        auto *h = static_cast<History *>(context);
        std::lock_guard<std::mutex> lock(h->mutex);
        ++h->told;
        h->receivedWhenTold = h->sequenceNumbers.size();
        h->changed.notify_all();
    }
    bool waitForTold(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return told > 0; });
    }
};

TEST(WireProtocol, AWritersHistoryIsToldOnceEverySampleItHeldHasArrived) {
    Wire a(basePort() + 7, 8);
    Wire b(basePort() + 8, 9);
    ASSERT_TRUE(a.session && b.session);
    History got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got, nullptr, &History::received});
    const size_t n = 50;
    Samples samples(n);
    WireWriter writer(a.session, 0x102, reliableKeepAll(100));
    writer.addReader(b.remote(0x107, true));
    for (size_t i = 0; i < n; ++i) writer.publish(samples.at(i));
    // What was sent before the reader knew the writer has been read and
    // dropped: the writer holds all of it when they meet.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    reader.addWriter(a.remote(0x102, true));
    ASSERT_TRUE(got.waitForTold(std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // later heartbeats tell nothing more
    std::lock_guard<std::mutex> lock(got.mutex);
    EXPECT_EQ(got.told, 1);
    EXPECT_EQ(got.receivedWhenTold, n);
}

TEST(WireProtocol, AReaderThatForgetsAndRelearnsTheWriterIsHeardAgain) {
    // The reader's side forgets the writer (as when its participant's lease
    // ran out there only) and learns it again; the writer's side kept the
    // reader and the counts of its acknowledgments.
    Wire a(basePort() + 11, 12);
    Wire b(basePort() + 12, 13);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    const size_t n = 3;
    Samples samples(n);
    WireWriterSettings durable = reliableKeepAll(0);
    durable.durable = true;
    WireWriter writer(a.session, 0x102, durable);
    writer.addReader(b.durableReader(0x107));
    reader.addWriter(a.remote(0x102, true));
    for (size_t i = 0; i < n; ++i) writer.publish(samples.at(i));
    ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(30)));

    reader.removeWriter(a.endpoint(0x102));
    reader.addWriter(a.writerWithHistory(0x102));
    ASSERT_TRUE(got.waitFor(2 * n, std::chrono::seconds(30))) << "the kept samples come again";
    std::lock_guard<std::mutex> lock(got.mutex);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(got.sequenceNumbers[n + i], int64_t(i + 1));
}

// Samples numbered and published by several threads at once through one
// writer (discovery's announcements, a timed and a manual liveliness
// assertion) are all kept for repair and arrive in their numbers' order.
TEST(WireProtocol, SamplesNumberedByManyThreadsAreAllKeptAndArriveInOrder) {
    Wire a(basePort() + 11, 12);
    Wire b(basePort() + 12, 13);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    WireWriterSettings durable = reliableKeepAll(0);
    durable.durable = true;
    WireWriter writer(a.session, 0x102, durable);
    writer.addReader(b.remote(0x107, true));
    reader.addWriter(a.remote(0x102, true));
    constexpr size_t kThreads = 4, kEach = 200;
    Samples samples(1);
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (size_t i = 0; i < kEach; ++i) writer.publishNumbered(samples.at(0), &counter);
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(writer.keptCount(), kThreads * kEach);
    ASSERT_TRUE(got.waitFor(kThreads * kEach, std::chrono::seconds(30)));
    std::lock_guard<std::mutex> lock(got.mutex);
    for (size_t i = 0; i < kThreads * kEach; ++i) ASSERT_EQ(got.sequenceNumbers[i], int64_t(i + 1));
}

// A reader that takes no history and whose side forgot the writer (its
// participant's lease ran out there only) resumes where it was once it
// learns the writer again: what it took is not taken twice, whatever the
// writer kept; a writer that started its numbers anew meanwhile is heard
// from its first sample.
TEST(WireProtocol, AReaderTakingNoHistoryResumesWhereItWasWhenItRelearnsTheWriter) {
    Wire a(basePort() + 11, 12);
    Wire b(basePort() + 12, 13);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    Samples samples(5);
    WireWriterSettings durable = reliableKeepAll(0);
    durable.durable = true;
    auto sequenceNumbers = [&] {
        std::lock_guard<std::mutex> lock(got.mutex);
        return got.sequenceNumbers;
    };
    {
        WireWriter writer(a.session, 0x102, durable);
        writer.addReader(b.remote(0x107, true));
        reader.addWriter(a.remote(0x102, true));
        for (size_t i = 0; i < 3; ++i) writer.publish(samples.at(i));
        ASSERT_TRUE(got.waitFor(3, std::chrono::seconds(30)));

        reader.removeWriter(a.endpoint(0x102));
        reader.addWriter(a.remote(0x102, true));
        writer.publish(samples.at(3));
        ASSERT_TRUE(got.waitFor(4, std::chrono::seconds(30)));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // nothing comes again
        EXPECT_EQ(sequenceNumbers(), (std::vector<int64_t>{1, 2, 3, 4}));
        reader.removeWriter(a.endpoint(0x102));
    }
    WireWriter renewed(a.session, 0x102, durable);
    renewed.addReader(b.remote(0x107, true));
    for (size_t i = 0; i < 2; ++i) renewed.publish(samples.at(i));
    reader.addWriter(a.remote(0x102, true));
    ASSERT_TRUE(got.waitFor(6, std::chrono::seconds(30))) << "the renewed writer's samples come";
    EXPECT_EQ(sequenceNumbers(), (std::vector<int64_t>{1, 2, 3, 4, 1, 2}));
}

// A durable writer that forgets ended instances (discovery's announcement
// writers) keeps an instance's unregistering sample only until every
// reliable reader matched now has acknowledged it: the reader gets the
// disposal, a reader that joins later only the live instances, and what
// is kept no longer grows with every instance that came and went.
TEST(WireProtocol, AnEndedInstanceIsForgottenOnceItsReadersHaveItsEnd) {
    Wire a(basePort() + 15, 16);
    Wire b(basePort() + 16, 17);
    ASSERT_TRUE(a.session && b.session);
    WireWriterSettings settings;
    settings.durable = true;
    settings.forgetsEndedInstances = true;
    settings.heartbeatPeriodNs = 20'000'000;
    settings.fastHeartbeatPeriodNs = 10'000'000;
    WireWriter writer(a.session, 0x102, settings);
    const size_t n = 64;
    Samples samples(2 * n + 2);
    auto keyed = [&](size_t i, uint8_t key, bool ended) {
        OutgoingSample s = samples.at(i);
        s.hasKeyHash = true;
        s.keyHash[0] = key;
        if (ended) s.statusInfo = kStatusDisposed | kStatusUnregistered;
        return s;
    };
    // Nobody matched: an instance that ends is forgotten at once.
    for (size_t i = 0; i < n; ++i) {
        writer.publish(keyed(2 * i, uint8_t(i + 1), false));
        writer.publish(keyed(2 * i + 1, uint8_t(i + 1), true));
    }
    EXPECT_EQ(writer.keptCount(), 0u);

    // A reliable reader gets the end of an instance; once it acknowledged
    // it, only the live instance is kept, and a later reader gets only that.
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    writer.addReader(b.durableReader(0x107));
    reader.addWriter(a.remote(0x102, true));
    writer.publish(keyed(2 * n, 0xf0, false));
    writer.publish(keyed(2 * n + 1, 0x01, true));
    ASSERT_TRUE(got.waitFor(2, std::chrono::seconds(30)));
    {
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_EQ(got.sequenceNumbers.back(), int64_t(2 * n + 2)) << "the disposal reached the reader";
    }
    EXPECT_TRUE(qolvtest::eventually([&] { return writer.keptCount() == 1; }));

    Received late;
    WireReader lateReader(b.session, 0x207, true, SampleSink{&Received::deliver, &late});
    writer.addReader(b.durableReader(0x207));
    lateReader.addWriter(a.remote(0x102, true));
    ASSERT_TRUE(late.waitFor(1, std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // nothing else follows
    std::lock_guard<std::mutex> lock(late.mutex);
    EXPECT_EQ(late.sequenceNumbers, std::vector<int64_t>{int64_t(2 * n + 1)});
}

// In a writer of depth one, an unregister keeps the dispose it follows: a
// reader that did not get the dispose when it went (lost, or the reader
// came later) gets it from what the writer kept, not only the unregister
// that would leave it thinking the writer merely went; and a writer that
// forgets ended instances lets go of both once they are acknowledged.
TEST(WireProtocol, AnUnregisterKeepsTheDisposeItFollowsForAReaderThatMissedIt) {
    Wire a(basePort() + 15, 16);
    Wire b(basePort() + 16, 17);
    ASSERT_TRUE(a.session && b.session);
    Samples samples(4);
    auto keyed = [&](size_t i, uint8_t key, uint32_t status) {
        OutgoingSample s = samples.at(i);
        s.hasKeyHash = true;
        s.keyHash[0] = key;
        s.statusInfo = status;
        return s;
    };
    // k1 written, disposed and unregistered, then k2 written.
    const std::vector<OutgoingSample> written = {keyed(0, 1, 0), keyed(1, 1, kStatusDisposed),
                                                 keyed(2, 1, kStatusUnregistered), keyed(3, 2, 0)};
    WireWriterSettings settings;
    settings.durable = true;
    settings.heartbeatPeriodNs = 20'000'000;
    settings.fastHeartbeatPeriodNs = 10'000'000;
    {
        WireWriter writer(a.session, 0x102, settings);
        for (const OutgoingSample &s : written) writer.publish(s);
        Received got;
        WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
        writer.addReader(b.durableReader(0x107));
        reader.addWriter(a.remote(0x102, true));
        ASSERT_TRUE(got.waitFor(3, std::chrono::seconds(10)));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // nothing else follows
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_EQ(got.sequenceNumbers, (std::vector<int64_t>{2, 3, 4}));
        EXPECT_EQ(got.statuses, (std::vector<uint32_t>{kStatusDisposed, kStatusUnregistered, 0}));
    }
    settings.forgetsEndedInstances = true;
    WireWriter writer(a.session, 0x102, settings);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    writer.addReader(b.durableReader(0x107));
    reader.addWriter(a.remote(0x102, true));
    for (const OutgoingSample &s : written) writer.publish(s);
    ASSERT_TRUE(got.waitFor(4, std::chrono::seconds(10)));
    EXPECT_TRUE(qolvtest::eventually([&] { return writer.keptCount() == 1; }))
        << "the ended instance's dispose went with its unregister";
}

// A kept sample given a new form (its payload sealed again) is what a
// reader that asks for the history again receives; the old form's holder
// is let go and the new one held until the writer goes.
TEST(WireProtocol, AKeptSampleGivenANewFormGoesInItFromThenOn) {
    Wire a(basePort() + 13, 14);
    Wire b(basePort() + 14, 15);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    const size_t n = 3;
    Samples samples(n);
    Samples renewed(n);
    const uint32_t newValue = 42;
    std::memcpy(renewed.payloads[1].data() + 4, &newValue, 4);
    std::atomic<int> holds{0};
    SampleHolder counted{&holds, [](void *h) { ++*static_cast<std::atomic<int> *>(h); },
                         [](void *h) { --*static_cast<std::atomic<int> *>(h); }};
    {
        WireWriterSettings durable = reliableKeepAll(0);
        durable.durable = true;
        WireWriter writer(a.session, 0x102, durable);
        writer.addReader(b.durableReader(0x107));
        reader.addWriter(a.remote(0x102, true));
        for (size_t i = 0; i < n; ++i) {
            OutgoingSample s = samples.at(i);
            if (i == 1) s.holder = counted;
            writer.publish(s);
        }
        ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(30)));
        EXPECT_EQ(holds.load(), 1) << "the writer holds the sample it keeps";

        OutgoingSample form = renewed.at(1);
        form.holder = counted;
        EXPECT_TRUE(writer.replaceKept(form));
        EXPECT_EQ(holds.load(), 1) << "the new form held, the old one let go";
        OutgoingSample unknown = renewed.at(0);
        unknown.sequenceNumber = 99;
        EXPECT_FALSE(writer.replaceKept(unknown)) << "nothing kept under that number";

        reader.removeWriter(a.endpoint(0x102));
        reader.addWriter(a.writerWithHistory(0x102));
        ASSERT_TRUE(got.waitFor(2 * n, std::chrono::seconds(30))) << "the kept samples come again";
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_EQ(got.values, (std::vector<uint32_t>{1, 2, 3, 1, newValue, 3}));
    }
    EXPECT_EQ(holds.load(), 0) << "the writer let go of the new form when it went";
}

TEST(WireProtocol, BestEffortNeverDeliversTwiceOrOutOfOrder) {
    Wire a(basePort() + 2, 3);
    Wire b(basePort() + 3, 4);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, false, SampleSink{&Received::deliver, &got});
    const size_t n = 500;
    Samples samples(n);
    WireWriterSettings s;
    s.reliable = false;
    WireWriter writer(a.session, 0x102, s);
    reader.addWriter(a.remote(0x102, false));
    writer.addReader(b.remote(0x107, false));
    {
        DropShare loss(0.3, 11);
        for (size_t i = 0; i < n; ++i) {
            writer.publish(samples.at(i));
            // A sample sent again (a duplicate on the wire) is never taken twice.
            if (i % 10 == 0) writer.publish(samples.at(i));
        }
        got.waitFor(n, std::chrono::seconds(1));
    }
    std::lock_guard<std::mutex> lock(got.mutex);
    EXPECT_GT(got.sequenceNumbers.size(), 0u);
    EXPECT_LT(got.sequenceNumbers.size(), n) << "with loss, some never arrive";
    for (size_t i = 1; i < got.sequenceNumbers.size(); ++i) {
        ASSERT_GT(got.sequenceNumbers[i], got.sequenceNumbers[i - 1]);
    }
}

TEST(WireProtocol, HeldSamplesShareDatagramsUntilFlushed) {
    // Datagrams of at most 1 KiB: 40 samples of 8 octets (with their
    // source times) need a few; sent one by one they need 40.
    Wire a(basePort() + 25, 44, 1024);
    Wire b(basePort() + 26, 45);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, false, SampleSink{&Received::deliver, &got});
    const size_t n = 40;
    Samples samples(n);
    WireWriterSettings s;
    s.reliable = false;
    WireWriter writer(a.session, 0x102, s);
    reader.addWriter(a.remote(0x102, false));
    writer.addReader(b.remote(0x107, false));
    const uint64_t before = b.session->statistics().messages.load();
    for (size_t i = 0; i < n; ++i) writer.publishHeld(samples.at(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t beforeFlush = [&] {
        std::lock_guard<std::mutex> lock(got.mutex);
        return got.sequenceNumbers.size();
    }();
    EXPECT_LT(beforeFlush, n) << "the last ones wait for the flush";
    writer.flush();
    ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(5)));
    const uint64_t datagrams = b.session->statistics().messages.load() - before;
    EXPECT_GE(datagrams, 2u);
    EXPECT_LE(datagrams, 4u);
    std::lock_guard<std::mutex> lock(got.mutex);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(got.sequenceNumbers[i], int64_t(i + 1));
    EXPECT_EQ(got.values.back(), uint32_t(n)) << "each sample's own payload";
}

TEST(WireProtocol, HeldSamplesGoAtTheirBatchLimitsWithoutAFlush) {
    struct Case {
        const char *what;
        int32_t maxSamples;
        int64_t delayNs;
        size_t count;
        uint64_t fewest;
        uint64_t most;  // a datagram gathers at most 64 buffers: 40 samples may take two
    } cases[] = {
        {"ten samples a batch", 10, INT64_MAX, 40, 4, 4},
        {"the delay after the first", -1, 20'000'000, 40, 1, 2},
        // Full batches go at once; the one the writes leave open still
        // goes after the delay.
        {"ten a batch, the rest after the delay", 10, 20'000'000, 45, 5, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The ports of the case before are closed by now: each case reuses them.
        Wire a(basePort() + 27, 46);
        Wire b(basePort() + 28, 47);
        ASSERT_TRUE(a.session && b.session);
        Received got;
        WireReader reader(b.session, 0x107, false, SampleSink{&Received::deliver, &got});
        Samples samples(c.count);
        WireWriterSettings s;
        s.reliable = false;
        s.holdMaxSamples = c.maxSamples;
        s.holdDelayNs = c.delayNs;
        WireWriter writer(a.session, 0x102, s);
        reader.addWriter(a.remote(0x102, false));
        writer.addReader(b.remote(0x107, false));
        const uint64_t before = b.session->statistics().messages.load();
        for (size_t i = 0; i < c.count; ++i) writer.publishHeld(samples.at(i));
        ASSERT_TRUE(got.waitFor(c.count, std::chrono::seconds(5)));
        const uint64_t datagrams = b.session->statistics().messages.load() - before;
        EXPECT_GE(datagrams, c.fewest);
        EXPECT_LE(datagrams, c.most);
    }
}

TEST(WireProtocol, AFullKeepAllWriterSendsWhatItHoldsBeforeWaitingForRoom) {
    // Batches larger than the window, never flushed by time, and no
    // heartbeat period within the test: a writer out of room that kept its
    // held samples back would wait for acknowledgments of samples the
    // reader never saw.
    Wire a(basePort() + 27, 48);
    Wire b(basePort() + 28, 49);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    const size_t n = 12;
    Samples samples(n);
    WireWriterSettings s = reliableKeepAll(4);
    s.heartbeatPeriodNs = s.fastHeartbeatPeriodNs = 60'000'000'000;
    s.holdMaxSamples = 100;
    WireWriter writer(a.session, 0x102, s);
    reader.addWriter(a.remote(0x102, true));
    writer.addReader(b.remote(0x107, true));
    for (size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(writer.reserve(std::chrono::seconds(5))) << "sample " << i + 1;
        writer.publishHeld(samples.at(i));
    }
    writer.flush();
    ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(5)));
    std::lock_guard<std::mutex> lock(got.mutex);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(got.sequenceNumbers[i], int64_t(i + 1));
}

TEST(WireProtocol, KeepAllWriterWaitsForAReaderThatDoesNotAcknowledge) {
    Wire a(basePort() + 4, 5);
    Wire b(basePort() + 5, 6);
    ASSERT_TRUE(a.session && b.session);
    Samples samples(5);
    WireWriter writer(a.session, 0x102, reliableKeepAll(4));
    // A reader that never answers: its session's port drops everything.
    writer.addReader(b.remote(0x107, true));
    DropShare deaf(1.0, 1);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(writer.reserve(std::chrono::seconds(5)));
        writer.publish(samples.at(i));
    }
    const auto start = Clock::now();
    EXPECT_FALSE(writer.reserve(std::chrono::milliseconds(200)));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190));
    EXPECT_EQ(writer.acknowledgedUpTo(), 0);

    // Without the reader the writer is free again.
    writer.removeReader(b.endpoint(0x107));
    EXPECT_TRUE(writer.reserve(std::chrono::milliseconds(200)));
}

TEST(WireProtocol, AWriterAskedForAcknowledgmentsHearsThemBeforeItsNextHeartbeat) {
    Wire a(basePort() + 24, 43);
    Wire b(basePort() + 25, 44);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    Samples samples(3);
    // Heartbeats far apart, none riding along with three samples.
    WireWriterSettings settings = reliableKeepAll(1000);
    settings.heartbeatPeriodNs = 30'000'000'000;
    settings.fastHeartbeatPeriodNs = 30'000'000'000;
    WireWriter writer(a.session, 0x102, settings);
    reader.addWriter(a.remote(0x102, true));
    writer.addReader(b.remote(0x107, true));
    // The first heartbeat (at once on matching) and its answer go by.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (size_t i = 0; i < 3; ++i) writer.publish(samples.at(i));
    ASSERT_TRUE(got.waitFor(3, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LT(writer.acknowledgedUpTo(), 3) << "nothing asked the reader yet";

    writer.askForAcknowledgments();
    const auto asked = Clock::now();
    while (writer.acknowledgedUpTo() < 3 && Clock::now() - asked < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(writer.acknowledgedUpTo(), 3);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
}

// A discovery that, once armed, asks at its next look for another soon,
// as a write that restarts its writer's heartbeats does while the timer
// thread is looking at that writer's schedule.
struct LookAskedForWhileLooking : DiscoveryHooks {
    Session *session = nullptr;
    std::atomic<bool> armed{false};
    std::mutex mutex;
    std::condition_variable looked;
    std::vector<Clock::time_point> looks;
    size_t asking = SIZE_MAX;  // the look that asked

    void onParticipantData(const zuv::mig::ReceiveContext &, const zuv::mig::DataIn &) override {}
    void heardFrom(const zuv::mig::GuidPrefix &) override {}
    int64_t onTick(int64_t nowNs) override {
        const bool asks = armed.exchange(false);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (asks) asking = looks.size();
            looks.push_back(Clock::now());
        }
        looked.notify_all();
        if (asks) session->wakeBy(nowNs + 20'000'000);
        return INT64_MAX;  // nothing of its own: the timer's own period (a second) holds
    }
    bool waitFor(const std::function<bool()> &done) {
        std::unique_lock<std::mutex> lock(mutex);
        return looked.wait_for(lock, std::chrono::seconds(3), done);
    }
};

// A look asked for while the timer thread is looking (a heartbeat a write
// restarted, a repair due) comes by the time asked, not at the timer's
// next period.
TEST(WireProtocol, ALookAskedForWhileTheTimerLooksComesByTheTimeAsked) {
    Wire a(basePort() + 10, 45);
    ASSERT_TRUE(a.session);
    LookAskedForWhileLooking hooks;
    hooks.session = a.session.get();
    a.session->setDiscovery(&hooks);
    a.session->wake();
    const bool first = hooks.waitFor([&] { return !hooks.looks.empty(); });
    hooks.armed = true;
    a.session->wake();
    const bool next = hooks.waitFor([&] { return hooks.asking != SIZE_MAX && hooks.looks.size() > hooks.asking + 1; });
    a.session->setDiscovery(nullptr);
    ASSERT_TRUE(first && next);
    std::lock_guard<std::mutex> lock(hooks.mutex);
    EXPECT_LT(hooks.looks[hooks.asking + 1] - hooks.looks[hooks.asking], std::chrono::milliseconds(500))
        << "the look asked for 20 ms later waited for the timer's period of a second";
}

// Large samples are acknowledged as they stream, long before a heartbeat
// period (here far away) or a full window would ask.
TEST(WireProtocol, AStreamOfLargeSamplesIsAcknowledgedAsItGoes) {
    Wire a(basePort() + 28, 46);
    Wire b(basePort() + 29, 47);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    // The writer keeps pointers into the payloads: they outlive it.
    std::vector<std::vector<uint8_t>> payloads;
    for (uint8_t i = 1; i <= 4; ++i) payloads.push_back(largePayload(100'000, i));
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    WireWriterSettings settings = reliableKeepAll(1000);
    settings.heartbeatPeriodNs = 30'000'000'000;
    settings.fastHeartbeatPeriodNs = 30'000'000'000;
    WireWriter writer(a.session, 0x102, settings);
    reader.addWriter(a.remote(0x102, true));
    writer.addReader(b.remote(0x107, true));
    // The first heartbeat (at once on matching) and its answer go by.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (size_t i = 0; i < payloads.size(); ++i) {
        OutgoingSample s;
        s.sequenceNumber = int64_t(i + 1);
        s.payload = payloads[i].data();
        s.size = uint32_t(payloads[i].size());
        writer.publish(s);
        // Apart, so that no burst overflows the reader's socket: what is
        // lost here would wait for the far heartbeat.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(got.waitFor(3, std::chrono::seconds(10)));
    const auto start = Clock::now();
    while (writer.acknowledgedUpTo() < 3 && Clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(writer.acknowledgedUpTo(), 3) << "300 000 octets went without a heartbeat";
}

// Fragments lost from a burst of large samples (a socket that overflows,
// here datagrams dropped on receive) are asked for and sent again at the
// fast period, not at the next of the far regular heartbeats.
TEST(WireProtocol, LargeSamplesWhoseFragmentsAreLostCrossWellWithinAHeartbeatPeriod) {
    Wire a(basePort() + 28, 50);
    Wire b(basePort() + 29, 51);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    // The writer keeps pointers into the payloads and answers requests for
    // their fragments until it goes: they outlive it.
    std::vector<std::vector<uint8_t>> payloads;
    for (uint8_t i = 1; i <= 6; ++i) payloads.push_back(largePayload(1u << 20, i));
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    WireWriterSettings settings = reliableKeepAll(32);
    settings.heartbeatPeriodNs = 5'000'000'000;
    settings.fastHeartbeatPeriodNs = 10'000'000;
    WireWriter writer(a.session, 0x102, settings);
    reader.addWriter(a.remote(0x102, true));
    writer.addReader(b.remote(0x107, true));
    DropShare loss(0.2, 23);
    const auto start = Clock::now();
    for (size_t i = 0; i < payloads.size(); ++i) {
        OutgoingSample s;
        s.sequenceNumber = int64_t(i + 1);
        s.payload = payloads[i].data();
        s.size = uint32_t(payloads[i].size());
        writer.publish(s);
    }
    ASSERT_TRUE(got.waitFor(payloads.size(), std::chrono::seconds(30)));
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::nanoseconds(settings.heartbeatPeriodNs))
        << "a lost fragment waited for a regular heartbeat";
}

// A writer with many octets in flight waits a moment for readers that
// acknowledge; one whose reader stopped answering is not held by that, and
// fills its history to the limit as before.
TEST(WireProtocol, AWriterWhoseReaderStopsAnsweringWritesOnUpToItsHistorysLimit) {
    Wire a(basePort() + 28, 48);
    Wire b(basePort() + 29, 49);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    // The writer keeps pointers into the payloads: they outlive it.
    std::vector<std::vector<uint8_t>> payloads;
    for (uint8_t i = 1; i <= 41; ++i) payloads.push_back(largePayload(100'000, i));
    auto reader = std::make_unique<WireReader>(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    WireWriter writer(a.session, 0x102, reliableKeepAll(100));
    reader->addWriter(a.remote(0x102, true));
    writer.addReader(b.remote(0x107, true));
    auto publish = [&](size_t i) {
        OutgoingSample s;
        s.sequenceNumber = int64_t(i + 1);
        s.payload = payloads[i].data();
        s.size = uint32_t(payloads[i].size());
        writer.publish(s);
    };
    publish(0);
    ASSERT_TRUE(qolvtest::eventually([&] { return writer.acknowledgedUpTo() >= 1; }));
    reader.reset();  // acknowledges nothing more
    // 4 MB more than in flight: every write finds room in the history.
    for (size_t i = 1; i < payloads.size(); ++i) {
        ASSERT_TRUE(writer.reserve(std::chrono::seconds(5))) << "sample " << i + 1;
        publish(i);
    }
    EXPECT_EQ(writer.keptCount(), payloads.size() - 1);
    EXPECT_EQ(writer.acknowledgedUpTo(), 1);
}

// A reader that takes a millisecond per sample: a writer of large samples
// waits for its acknowledgments and keeps a few samples in flight, whether
// its history has a capacity or none, and every sample still arrives.
TEST(WireProtocol, AWriterOfLargeSamplesKeepsAFewInFlightToASlowReader) {
    struct Case {
        const char *name;
        int32_t capacity;
    };
    const Case cases[] = {{"KEEP_ALL within 100 samples", 100}, {"KEEP_ALL without a limit", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Wire a(basePort() + 28, 52);
        Wire b(basePort() + 29, 53);
        ASSERT_TRUE(a.session && b.session);
        struct Slow : Received {
            static void deliver(void *self, const IncomingSample &s) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Received::deliver(self, s);
            }
        } got;
        std::vector<std::vector<uint8_t>> payloads;
        for (uint8_t i = 1; i <= 40; ++i) payloads.push_back(largePayload(100'000, i));
        WireReader reader(b.session, 0x107, true, SampleSink{&Slow::deliver, &got});
        WireWriter writer(a.session, 0x102, reliableKeepAll(c.capacity));
        reader.addWriter(a.remote(0x102, true));
        writer.addReader(b.remote(0x107, true));
        size_t mostKept = 0;
        for (size_t i = 0; i < payloads.size(); ++i) {
            ASSERT_TRUE(writer.reserve(std::chrono::seconds(5))) << "sample " << i + 1;
            OutgoingSample s;
            s.sequenceNumber = int64_t(i + 1);
            s.payload = payloads[i].data();
            s.size = uint32_t(payloads[i].size());
            writer.publish(s);
            mostKept = std::max(mostKept, writer.keptCount());
        }
        EXPECT_LE(mostKept, 8u) << "of " << payloads.size() << " written";
        ASSERT_TRUE(got.waitFor(payloads.size(), std::chrono::seconds(30)));
    }
}

// A sink that counts what it is told: samples, and the announcements that
// follow them (with the samples delivered by then).
struct Announced {
    std::mutex mutex;
    std::condition_variable changed;
    size_t delivered = 0;
    size_t announcements = 0;
    size_t deliveredWhenAnnounced = 0;
    static void deliver(void *self, const IncomingSample &) {
        auto *a = static_cast<Announced *>(self);
        std::lock_guard<std::mutex> lock(a->mutex);
        ++a->delivered;
    }
    static void announce(void *self) {
        auto *a = static_cast<Announced *>(self);
        std::lock_guard<std::mutex> lock(a->mutex);
        ++a->announcements;
        a->deliveredWhenAnnounced = a->delivered;
        a->changed.notify_all();
    }
    SampleSink sink() { return SampleSink{&Announced::deliver, this, &Announced::announce}; }
};

// One DATA per sequence number, all in one datagram.
std::vector<uint8_t> datagramOf(const zuv::mig::GuidPrefix &source, uint32_t writerId,
                                const std::vector<int64_t> &sequenceNumbers) {
    static const uint8_t payload[8] = {0, 1, 0, 0, 7, 0, 0, 0};
    zuv::mig::MessageBuilder m(source, 65507);
    for (int64_t sn : sequenceNumbers) {
        zuv::mig::DataOut d;
        d.writerId = writerId;
        d.sequenceNumber = sn;
        d.payload = payload;
        d.payloadSize = sizeof payload;
        EXPECT_TRUE(m.data(d));
    }
    return m.flatten();
}

TEST(WireProtocol, TheSamplesOfADatagramAreAnnouncedOnceAfterAllOfThem) {
    Wire b(basePort() + 22, 41);
    ASSERT_TRUE(b.session);
    Announced got;
    WireReader reader(b.session, 0x107, true, got.sink());
    RemoteEndpoint writer;
    writer.guid = zuv::mig::guidOf(FragmentFeed::kSource, 0x102);
    writer.locators = {loopbackLocator(basePort() + 20)};  // nobody answers there
    writer.reliable = true;
    reader.addWriter(writer);
    struct Step {
        std::vector<int64_t> sequenceNumbers;
        size_t delivered;
        size_t announcements;
    } steps[] = {
        {{1, 2, 3, 4, 5}, 5, 1},  // five samples, one announcement after the fifth
        {{2, 3}, 5, 1},           // duplicates: nothing new, nothing announced
        {{7, 8}, 5, 1},           // early: held, nothing announced
        {{6}, 8, 2},              // fills the hole: three go, one announcement
    };
    for (const Step &step : steps) {
        const std::vector<uint8_t> datagram = datagramOf(FragmentFeed::kSource, 0x102, step.sequenceNumbers);
        b.session->receive(datagram.data(), datagram.size());
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_EQ(got.delivered, step.delivered) << step.sequenceNumbers.front();
        EXPECT_EQ(got.announcements, step.announcements) << step.sequenceNumbers.front();
        EXPECT_EQ(got.deliveredWhenAnnounced, step.delivered) << step.sequenceNumbers.front();
    }
}

TEST(WireProtocol, EverySampleReadFromTheSocketIsAnnouncedAtMostOncePerDatagram) {
    Wire b(basePort() + 23, 42);
    ASSERT_TRUE(b.reserved && b.session);
    Announced got;
    WireReader reader(b.session, 0x107, false, got.sink());
    RemoteEndpoint writer;
    writer.guid = zuv::mig::guidOf(FragmentFeed::kSource, 0x102);
    writer.locators = {loopbackLocator(basePort() + 20)};
    reader.addWriter(writer);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(b.locator.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Many back to back: the receive thread reads them in bursts.
    const size_t n = 50;
    for (size_t i = 0; i < n; ++i) {
        const std::vector<uint8_t> datagram = datagramOf(FragmentFeed::kSource, 0x102, {int64_t(i + 1)});
        sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    close(fd);
    std::unique_lock<std::mutex> lock(got.mutex);
    ASSERT_TRUE(got.changed.wait_for(lock, std::chrono::seconds(20), [&] { return got.deliveredWhenAnnounced == n; }));
    EXPECT_EQ(got.delivered, n);
    EXPECT_GE(got.announcements, 1u);
    EXPECT_LE(got.announcements, n);
}

// The acknowledgments a reader sends to a writer that is a plain socket.
struct AckCatcher : zuv::mig::MessageHandler {
    explicit AckCatcher(uint32_t port) {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(uint16_t(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0;
        const timeval patience{0, 200000};
        if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    }
    ~AckCatcher() override {
        if (fd >= 0) close(fd);
    }
    // Reads until nothing came for a fifth of a second.
    void collect() {
        uint8_t buffer[65536];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            zuv::mig::parseMessage(buffer, size_t(n), *this, &statistics);
        }
    }
    void onAckNack(const zuv::mig::ReceiveContext &, const zuv::mig::AckNackIn &a) override { acks.push_back(a); }
    void onNackFrag(const zuv::mig::ReceiveContext &, const zuv::mig::NackFragIn &n) override {
        nackFrags.push_back(n);
    }
    void onData(const zuv::mig::ReceiveContext &, const zuv::mig::DataIn &) override {}
    void onHeartbeat(const zuv::mig::ReceiveContext &, const zuv::mig::HeartbeatIn &) override {}
    void onGap(const zuv::mig::ReceiveContext &, const zuv::mig::GapIn &) override {}
    int fd = -1;
    bool bound = false;
    zuv::mig::ParseStatistics statistics;
    std::vector<zuv::mig::AckNackIn> acks;
    std::vector<zuv::mig::NackFragIn> nackFrags;
};

// Several heartbeats read together (a receive thread that was away while
// they queued up) are answered by one acknowledgment, sent once the
// datagrams are read and saying what all of them brought.
TEST(WireProtocol, HeartbeatsOfOneBurstAreAnsweredOnce) {
    Wire b(basePort() + 26, 45);
    ASSERT_TRUE(b.session);
    AckCatcher writerSide(basePort() + 27);
    ASSERT_TRUE(writerSide.bound);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    RemoteEndpoint writer;
    writer.guid = zuv::mig::guidOf(FragmentFeed::kSource, 0x102);
    writer.locators = {loopbackLocator(basePort() + 27)};
    writer.reliable = true;
    reader.addWriter(writer);
    writerSide.collect();
    ASSERT_EQ(writerSide.acks.size(), 1u) << "the reader says it is there";
    writerSide.acks.clear();
    struct Case {
        const char *what;
        std::vector<int64_t> samples;  // sent before the heartbeats, in the same datagram
        int64_t announced;             // the last sample each heartbeat names
        bool final;
        size_t acks;
        int64_t base;  // of the acknowledgment's state
        uint32_t missing;
    } cases[] = {
        {"three heartbeats after what they announce", {1, 2, 3}, 3, false, 1, 4, 0},
        {"three heartbeats ahead of the samples", {4, 5}, 8, false, 1, 6, 3},
        {"final heartbeats of nothing missing", {6, 7, 8}, 8, true, 0, 0, 0},
    };
    int32_t count = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zuv::mig::MessageBuilder m(FragmentFeed::kSource, 65507);
        static const uint8_t payload[8] = {0, 1, 0, 0, 7, 0, 0, 0};
        for (int64_t sn : c.samples) {
            zuv::mig::DataOut d;
            d.writerId = 0x102;
            d.sequenceNumber = sn;
            d.payload = payload;
            d.payloadSize = sizeof payload;
            ASSERT_TRUE(m.data(d));
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(m.heartbeat(zuv::mig::kEntityUnknown, 0x102, 1, c.announced, ++count, c.final, false));
        }
        const std::vector<uint8_t> datagram = m.flatten();
        b.session->receive(datagram.data(), datagram.size());
        writerSide.collect();
        ASSERT_EQ(writerSide.acks.size(), c.acks);
        if (c.acks == 0) continue;
        const zuv::mig::AckNackIn &ack = writerSide.acks.front();
        EXPECT_EQ(ack.state.base, c.base);
        uint32_t missing = 0;
        for (uint32_t i = 0; i < ack.state.numBits; ++i) missing += ack.state.test(i) ? 1 : 0;
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(ack.final, c.missing == 0);
        writerSide.acks.clear();
    }
}

// The acknowledgment a heartbeat asks for goes once its burst of
// datagrams is read, and the fragments of a later sample may have come
// in that burst: they are asked for only when the heartbeat announced
// their sample.  Asking for a sample whose fragments are still on their
// way behind the heartbeat would have the writer send them twice.
TEST(WireProtocol, AReaderAsksForTheFragmentsOfAnnouncedSamplesAlone) {
    struct Case {
        const char *what;
        int64_t announced;  // the last sample the heartbeat names
        size_t nackFrags;   // asked for sample 2's fragments
    } cases[] = {
        {"a later sample's first fragment read after the heartbeat", 1, 0},
        {"a sample the heartbeat announced, partly here", 2, 1},
    };
    int32_t count = 0;
    int domain = 47;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Wire b(basePort() + 26, domain++);
        ASSERT_TRUE(b.session);
        AckCatcher writerSide(basePort() + 27);
        ASSERT_TRUE(writerSide.bound);
        Received got;
        WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
        RemoteEndpoint writer;
        writer.guid = zuv::mig::guidOf(FragmentFeed::kSource, 0x102);
        writer.locators = {loopbackLocator(basePort() + 27)};
        writer.reliable = true;
        reader.addWriter(writer);
        writerSide.collect();
        writerSide.acks.clear();
        // Sample 1 whole in three fragments, the heartbeat, then the first
        // of sample 2's three fragments.
        const std::vector<uint8_t> payload = largePayload(100, 3);
        zuv::mig::MessageBuilder m(FragmentFeed::kSource, 65507);
        auto fragments = [&](int64_t sn, uint32_t first, uint32_t n) {
            zuv::mig::DataFragOut d;
            d.writerId = 0x102;
            d.sequenceNumber = sn;
            d.payload = payload.data();
            d.payloadSize = uint32_t(payload.size());
            d.fragmentSize = 40;
            d.fragmentStart = first;
            d.fragmentCount = n;
            return m.dataFrag(d);
        };
        ASSERT_TRUE(fragments(1, 1, 3));
        ASSERT_TRUE(m.heartbeat(zuv::mig::kEntityUnknown, 0x102, 1, c.announced, ++count, false, false));
        ASSERT_TRUE(fragments(2, 1, 1));
        const std::vector<uint8_t> datagram = m.flatten();
        b.session->receive(datagram.data(), datagram.size());
        writerSide.collect();
        ASSERT_EQ(writerSide.acks.size(), 1u);
        EXPECT_EQ(writerSide.acks.front().state.base, 2);
        EXPECT_EQ(got.sequenceNumbers, std::vector<int64_t>{1}) << "sample 1 put together";
        ASSERT_EQ(writerSide.nackFrags.size(), c.nackFrags);
        if (c.nackFrags == 0) continue;
        const zuv::mig::NackFragIn &asked = writerSide.nackFrags.front();
        EXPECT_EQ(asked.sequenceNumber, 2);
        EXPECT_EQ(asked.missing.base, 2u) << "the fragments after the one that came";
    }
}

// The fragments of one sample, as a socket of its own receives them.
struct FragmentCatcher : AckCatcher {
    using AckCatcher::AckCatcher;
    void onDataFrag(const zuv::mig::ReceiveContext &, const zuv::mig::DataFragIn &d) override {
        pieces.push_back(d);
        // The octets outlive the receive buffer they were parsed from.
        octets.emplace_back(d.fragments, d.fragments + d.fragmentsSize);
    }
    std::vector<zuv::mig::DataFragIn> pieces;
    std::vector<std::vector<uint8_t>> octets;
};

// A sample in many datagrams goes to the socket in batches: every
// fragment arrives once, in order, and the octets make the sample again,
// across the batches' edges and with a short last fragment.
TEST(WireProtocol, TheDatagramsOfASampleInFragmentsArriveInOrderAndWhole) {
    Wire a(basePort() + 26, 46, 1400);
    ASSERT_TRUE(a.session);
    FragmentCatcher readerSide(basePort() + 27);
    ASSERT_TRUE(readerSide.bound);
    WireWriterSettings settings;
    settings.reliable = false;
    settings.keyed = false;
    WireWriter writer(a.session, 0x102, settings);
    RemoteEndpoint reader;
    reader.guid = zuv::mig::guidOf(FragmentFeed::kSource, 0x107);
    reader.locators = {loopbackLocator(basePort() + 27)};
    reader.reliable = false;
    writer.addReader(reader);
    const std::vector<uint8_t> payload = largePayload(40003, 9);
    OutgoingSample s;
    s.sequenceNumber = 1;
    s.payload = payload.data();
    s.size = uint32_t(payload.size());
    writer.publish(s);
    readerSide.collect();
    ASSERT_GT(readerSide.pieces.size(), 16u) << "more datagrams than one call sends";
    std::vector<uint8_t> whole;
    uint32_t next = 1;
    for (size_t i = 0; i < readerSide.pieces.size(); ++i) {
        const zuv::mig::DataFragIn &d = readerSide.pieces[i];
        ASSERT_EQ(d.fragmentStart, next) << "datagram " << i;
        next += d.fragmentCount;
        whole.insert(whole.end(), readerSide.octets[i].begin(), readerSide.octets[i].end());
    }
    ASSERT_EQ(whole.size(), readerSide.pieces.front().sampleSize);
    // The encapsulation options carry the padding on the wire.
    whole[2] = whole[3] = 0;
    whole.resize(payload.size());
    EXPECT_TRUE(whole == payload);
}

// An asynchronous writer's flow queue: a token bucket of two tokens a
// period, one token a datagram, whose periods the test runs.  The queue's
// target sends the repairs the wire writer hands over and counts them.
struct PacedRepairs {
    PacedRepairs() {
        PRESParticipantProperty property{};
        const PRESGuid prefix{0x0a0b0c0e, uint32_t(getpid()), 0x77, 0};
        int reason = 0;
        participant = PRESParticipant_new(&reason, &prefix, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, &property, nullptr, 0, nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
        const ZUVNtpTime hour{3600, 0};
        const PRESFlowControllerProperty bucket{PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF, 0, -1, 2, 2, 0, hour};
        controller = PRESParticipant_createFlowController(participant, &reason, "repairs", 0, &bucket, nullptr);
        zuv::pres::FlowTarget target;
        target.deliver = [](void *, zuv::pres::SerializedSample *) { return 0; };
        target.sendRepair = [](void *self, const RepairDatagram &d) {
            auto *p = static_cast<PacedRepairs *>(self);
            p->sent.fetch_add(1);
            return p->writer != nullptr && p->writer->sendRepair(d);
        };
        target.context = this;
        queue = zuv::pres::attachQueue(controller, target, 0, ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER);
    }
    ~PacedRepairs() {
        if (writer != nullptr) writer->setRepairPacer(RepairPacer{});
        zuv::pres::detachQueue(queue);
        int reason = 0;
        (void)PRESParticipant_delete(participant, &reason, nullptr);
    }
    void pace(WireWriter &w) {
        writer = &w;
        RepairPacer pacer;
        pacer.submit = [](void *q, RepairDatagram &&d) {
            return zuv::pres::submitRepair(static_cast<zuv::pres::FlowQueue *>(q), std::move(d));
        };
        pacer.context = queue;
        w.setRepairPacer(pacer);
    }
    // One period: the datagrams it sent.
    int period() {
        const int before = sent.load();
        zuv::pres::runPeriod(controller);
        zuv::pres::waitUntilPublisherIdle(participant);
        return sent.load() - before;
    }
    PRESParticipant *participant = nullptr;
    PRESFlowController *controller = nullptr;
    zuv::pres::FlowQueue *queue = nullptr;
    WireWriter *writer = nullptr;
    std::atomic<int> sent{0};
};

TEST(WireProtocol, RepairsOfAPacedWriterGoAtItsFlowControllersPace) {
    // Datagrams of 300 octets hold a few samples each: the repair of 150
    // lost samples takes some 25 datagrams, two a period.
    Wire a(basePort() + 20, 21, 300);
    Wire b(basePort() + 21, 22, 300);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x207, true, SampleSink{&Received::deliver, &got});
    const size_t n = 150;
    Samples samples(n);
    WireWriter writer(a.session, 0x202, reliableKeepAll(200));
    // The pacing goes before the writer it unhooks from.
    PacedRepairs paced;
    ASSERT_NE(paced.queue, nullptr);
    paced.pace(writer);
    writer.addReader(b.remote(0x207, true));
    // Sent while the reader's side does not know the writer: all lost
    // once its receive thread read them.
    for (size_t i = 0; i < n; ++i) writer.publish(samples.at(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    reader.addWriter(a.remote(0x202, true));
    // The writer's heartbeats make the reader ask; past the two datagrams
    // the full bucket paid for at once, its answers wait for the bucket.
    const Clock::time_point asked = Clock::now() + std::chrono::seconds(10);
    while (zuv::pres::queuedRepairCount(paced.queue) == 0 && Clock::now() < asked) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(zuv::pres::queuedRepairCount(paced.queue), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(paced.sent.load(), 2);
    {
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_LT(got.sequenceNumbers.size(), n);
    }
    int periods = 0;
    for (; periods < 400 && !got.waitFor(n, std::chrono::seconds(0)); ++periods) {
        EXPECT_LE(paced.period(), 2) << "period " << periods;
        got.waitFor(n, std::chrono::seconds(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(5)));
    EXPECT_GE(periods, 5) << "several periods, not one burst";
    std::lock_guard<std::mutex> lock(got.mutex);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(got.sequenceNumbers[i], int64_t(i + 1));
}

// Sends a message built as if by another participant from a socket of the
// test to a session's locator, as an attacker on the network would.
void sendForged(const zuv::mig::MessageBuilder &m, const PRESLocator &to) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(to.port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::vector<uint8_t> datagram = m.flatten();
    EXPECT_EQ(sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&at), sizeof at),
              ssize_t(datagram.size()));
    close(fd);
}

// One acknowledgment forged as if from the reader, and one heartbeat as if
// from the writer, each with a count far ahead of the real ones: the real
// counts look old for a while, then are heeded again, and a KEEP_ALL writer
// that needs every acknowledgment to go on never waits long.
TEST(WireProtocol, ForgedCountsFarAheadSilenceNeitherSideForGood) {
    Wire a(basePort() + 17, 18);
    Wire b(basePort() + 18, 19);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    const size_t n = 40;
    Samples samples(n);
    WireWriter writer(a.session, 0x102, reliableKeepAll(4));
    reader.addWriter(a.remote(0x102, true));
    writer.addReader(b.remote(0x107, true));
    auto publish = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            ASSERT_TRUE(writer.reserve(std::chrono::seconds(5))) << "sample " << i + 1;
            writer.publish(samples.at(i));
        }
    };
    publish(0, 8);
    ASSERT_TRUE(got.waitFor(8, std::chrono::seconds(10)));

    zuv::mig::SequenceNumberSet nothingMissing;
    nothingMissing.base = 1;
    zuv::mig::MessageBuilder ack(b.session->prefix(), 1500);
    ASSERT_TRUE(ack.infoDst(a.session->prefix()));
    ASSERT_TRUE(ack.ackNack(0x107, 0x102, nothingMissing, INT32_MAX, true));
    sendForged(ack, a.locator);
    zuv::mig::MessageBuilder heartbeat(a.session->prefix(), 1500);
    ASSERT_TRUE(heartbeat.heartbeat(0x107, 0x102, 1, 0, INT32_MAX, true, false));
    sendForged(heartbeat, b.locator);

    publish(8, n);
    ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(10)));
    std::lock_guard<std::mutex> lock(got.mutex);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(got.sequenceNumbers[i], int64_t(i + 1));
}

// GAPs forged as if from the writer with numbers at the top of the range:
// one that reaches up to 2^63-1 (sound, but far ahead of the stream), one
// whose list passes it (dropped and counted).  Neither may overflow the
// reader's arithmetic, and the real stream goes on.
TEST(WireProtocol, GapsAtTheTopOfTheSequenceNumbersLeaveTheStreamGoing) {
    Wire a(basePort() + 17, 18);
    Wire b(basePort() + 18, 19);
    ASSERT_TRUE(a.session && b.session);
    Received got;
    WireReader reader(b.session, 0x107, true, SampleSink{&Received::deliver, &got});
    const size_t n = 20;
    Samples samples(n);
    WireWriter writer(a.session, 0x102, reliableKeepAll(8));
    reader.addWriter(a.remote(0x102, true));
    writer.addReader(b.remote(0x107, true));
    for (size_t i = 0; i < n / 2; ++i) writer.publish(samples.at(i));
    ASSERT_TRUE(got.waitFor(n / 2, std::chrono::seconds(10)));

    constexpr int64_t kTop = INT64_MAX;
    zuv::mig::SequenceNumberSet upToTop;
    upToTop.base = kTop;
    zuv::mig::SequenceNumberSet pastTop;
    pastTop.base = kTop - 1;
    for (uint32_t i = 0; i < zuv::mig::SequenceNumberSet::kMaxBits; ++i) pastTop.set(i);
    zuv::mig::MessageBuilder gaps(a.session->prefix(), 1500);
    ASSERT_TRUE(gaps.infoDst(b.session->prefix()));
    ASSERT_TRUE(gaps.gap(0x107, 0x102, kTop - 5, upToTop));
    ASSERT_TRUE(gaps.gap(0x107, 0x102, kTop - 1, pastTop));
    sendForged(gaps, b.locator);
    const zuv::mig::ParseStatistics &stats = b.session->statistics();
    for (int i = 0; i < 500 && stats.outOfRange.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(stats.outOfRange.load(), 1u);

    for (size_t i = n / 2; i < n; ++i) {
        ASSERT_TRUE(writer.reserve(std::chrono::seconds(5))) << "sample " << i + 1;
        writer.publish(samples.at(i));
    }
    ASSERT_TRUE(got.waitFor(n, std::chrono::seconds(10)));
    std::lock_guard<std::mutex> lock(got.mutex);
    ASSERT_EQ(got.sequenceNumbers.size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(got.sequenceNumbers[i], int64_t(i + 1));
}

TEST(WireProtocol, DatagramsThatDoNotHoldTogetherAreCounted) {
    Wire a(basePort() + 6, 7);
    ASSERT_TRUE(a.reserved && a.session);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(a.locator.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const uint8_t truncated[] = {'R', 'T', 'P', 'S', 2, 3};
    uint8_t beyond[28] = {'R', 'T', 'P', 'S', 2, 3, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0x07, 0x01, 0x40, 0x00};
    uint8_t unknown[28] = {'R', 'T', 'P', 'S', 2, 3, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0x80, 0x01, 0x04, 0x00};
    sendto(fd, truncated, sizeof truncated, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    sendto(fd, beyond, sizeof beyond, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    sendto(fd, unknown, sizeof unknown, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    close(fd);
    zuv::mig::ParseStatistics &stats = a.session->statistics();
    for (int i = 0; i < 500 && (stats.notRtps + stats.malformed + stats.unknown) < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(stats.notRtps.load(), 1u);
    EXPECT_EQ(stats.malformed.load(), 1u);
    EXPECT_EQ(stats.unknown.load(), 1u);
}

}  // namespace
