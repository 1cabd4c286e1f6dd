// The wire benchmark's cases between two processes of the peer
// implementation, measured the way ours are: reliable round trips of a
// ping answered by a pong (each side takes on an application thread woken
// when data arrives), and the throughput of a reliable KEEP_ALL writer to
// a reader of the other process, counted once every sample is
// acknowledged.  The peer keeps its default transports (shared memory
// between processes of one host beside UDPv4); UDP stays on loopback and
// discovery goes to 127.0.0.1 alone, no multicast.
//
//   wire_bench_fastdds echo|sink DOMAIN TAG SIZE        answers / drops
//                                                       until stdin closes
//   wire_bench_fastdds ping|pub DOMAIN TAG SIZE SECONDS measures, prints
//                                                       one line, ends
//
// TAG names the topics, so that two runs on one host never meet.  ping
// prints "round_trip_us R rounds N", pub "samples_per_second S samples N";
// either prints "failed WHAT" when it could not measure.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/domain/qos/DomainParticipantQos.hpp>
#include <fastdds/dds/publisher/DataWriter.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/publisher/qos/DataWriterQos.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>
#include <fastdds/dds/subscriber/qos/DataReaderQos.hpp>
#include <fastdds/dds/topic/Topic.hpp>
#include <fastdds/dds/topic/TopicDataType.hpp>
#include <fastdds/dds/topic/TypeSupport.hpp>
#include <fastdds/rtps/common/SerializedPayload.h>
#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>
#include <fastdds/rtps/transport/shared_mem/SharedMemTransportDescriptor.h>
#include <fastrtps/utils/IPLocator.h>

namespace {

namespace fdds = eprosima::fastdds::dds;
namespace frtps = eprosima::fastrtps;
using Clock = std::chrono::steady_clock;

// ---- The sample type: a sequence of octets, serialized as CDR by hand ----------------------------

struct Octets {
    std::vector<uint8_t> value;
};

constexpr uint32_t kHeader = 4;  // the encapsulation: CDR, little-endian

class OctetsType : public fdds::TopicDataType {
public:
    // largest: the largest value this run writes (the writer's buffers are
    // sized from it).
    explicit OctetsType(uint32_t largest) {
        setName("BenchOctets");
        m_typeSize = kHeader + 4 + ((largest + 3) & ~3u);
        m_isGetKeyDefined = false;
    }

    // The overloads that take a data representation call these.
    using fdds::TopicDataType::getSerializedSizeProvider;
    using fdds::TopicDataType::serialize;

    bool serialize(void *data, frtps::rtps::SerializedPayload_t *payload) override {
        const auto *o = static_cast<const Octets *>(data);
        const uint32_t length = uint32_t(o->value.size());
        const uint32_t total = kHeader + 4 + length;
        if (payload->max_size < total) return false;
        const uint8_t header[kHeader] = {0x00, 0x01, 0x00, 0x00};
        std::memcpy(payload->data, header, kHeader);
        const uint8_t count[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
        std::memcpy(payload->data + kHeader, count, 4);
        if (length > 0) std::memcpy(payload->data + kHeader + 4, o->value.data(), length);
        payload->length = total;
        payload->encapsulation = CDR_LE;
        return true;
    }

    bool deserialize(frtps::rtps::SerializedPayload_t *payload, void *data) override {
        auto *o = static_cast<Octets *>(data);
        if (payload->length < kHeader + 4) return false;
        const uint8_t *count = payload->data + kHeader;
        const bool little = payload->data[1] == 0x01;
        const uint32_t length =
            little ? uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 | uint32_t(count[3]) << 24
                   : uint32_t(count[3]) | uint32_t(count[2]) << 8 | uint32_t(count[1]) << 16 | uint32_t(count[0]) << 24;
        if (length > payload->length - kHeader - 4) return false;
        o->value.assign(payload->data + kHeader + 4, payload->data + kHeader + 4 + length);
        return true;
    }

    std::function<uint32_t()> getSerializedSizeProvider(void *data) override {
        const uint32_t length = uint32_t(static_cast<const Octets *>(data)->value.size());
        return [length]() { return kHeader + 4 + length; };
    }

    void *createData() override { return new Octets(); }
    void deleteData(void *data) override { delete static_cast<Octets *>(data); }
    bool getKey(void *, frtps::rtps::InstanceHandle_t *, bool) override { return false; }
};

// ---- Its participant, topics and endpoints ------------------------------------------------------

struct Options {
    std::string role;
    int domain = 0;
    std::string tag;
    uint32_t size = 16;
    double seconds = 2;
};

// The peer's default transports (shared memory and UDPv4), UDP on the
// loopback interface only, discovery through 127.0.0.1 without
// multicast; as much room for bursts as our participants get.
fdds::DomainParticipant *loopbackParticipant(int domain) {
    fdds::DomainParticipantQos qos = fdds::PARTICIPANT_QOS_DEFAULT;
    qos.name("qolv wire bench peer");
    qos.transport().use_builtin_transports = false;
    auto shm = std::make_shared<eprosima::fastdds::rtps::SharedMemTransportDescriptor>();
    shm->segment_size(4u << 20);
    qos.transport().user_transports.push_back(shm);
    auto udp = std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>();
    udp->interfaceWhiteList.emplace_back("127.0.0.1");
    udp->sendBufferSize = 4u << 20;
    udp->receiveBufferSize = 4u << 20;
    qos.transport().user_transports.push_back(udp);
    frtps::rtps::Locator_t loopback;
    frtps::rtps::IPLocator::setIPv4(loopback, 127, 0, 0, 1);
    // Port 0: the ports of the first participant indices of the domain.
    qos.wire_protocol().builtin.initialPeersList.push_back(loopback);
    // Announcements and their answers through loopback alone.
    qos.wire_protocol().builtin.metatrafficUnicastLocatorList.push_back(loopback);
    qos.wire_protocol().builtin.metatrafficMulticastLocatorList.clear();
    return fdds::DomainParticipantFactory::get_instance()->create_participant(domain, qos);
}

// Reliable, with the heartbeat periods ours use; KEEP_ALL within window
// samples when window is not 0, KEEP_LAST 1 otherwise.
fdds::DataWriter *reliableWriter(fdds::Publisher *publisher, fdds::Topic *topic, int window) {
    fdds::DataWriterQos qos = fdds::DATAWRITER_QOS_DEFAULT;
    qos.reliability().kind = fdds::RELIABLE_RELIABILITY_QOS;
    qos.reliability().max_blocking_time = frtps::Duration_t(10, 0);
    qos.durability().kind = fdds::VOLATILE_DURABILITY_QOS;
    if (window > 0) {
        qos.history().kind = fdds::KEEP_ALL_HISTORY_QOS;
        qos.resource_limits().max_samples = window;
        qos.resource_limits().max_samples_per_instance = window;
    } else {
        qos.history().kind = fdds::KEEP_LAST_HISTORY_QOS;
        qos.history().depth = 1;
    }
    qos.reliable_writer_qos().times.heartbeatPeriod = frtps::Duration_t(0, 100000000);
    return publisher->create_datawriter(topic, qos);
}

fdds::DataReader *reliableReader(fdds::Subscriber *subscriber, fdds::Topic *topic, bool keepAll) {
    fdds::DataReaderQos qos = fdds::DATAREADER_QOS_DEFAULT;
    qos.reliability().kind = fdds::RELIABLE_RELIABILITY_QOS;
    qos.durability().kind = fdds::VOLATILE_DURABILITY_QOS;
    if (keepAll) {
        qos.history().kind = fdds::KEEP_ALL_HISTORY_QOS;
    } else {
        qos.history().kind = fdds::KEEP_LAST_HISTORY_QOS;
        qos.history().depth = 1;
    }
    return subscriber->create_datareader(topic, qos);
}

// One process's participant with what its role needs: the topic it reads
// (if any) and the one it writes (if any).
class Side {
public:
    Side(const Options &o, const char *readTopic, bool keepAllReader, const char *writeTopic, int window)
        : type_(new OctetsType(o.size)) {
        participant_ = loopbackParticipant(o.domain);
        if (participant_ == nullptr || type_.register_type(participant_) != frtps::types::ReturnCode_t::RETCODE_OK) {
            return;
        }
        if (readTopic != nullptr) {
            fdds::Topic *topic = participant_->create_topic(std::string(readTopic) + "-" + o.tag, "BenchOctets",
                                                            fdds::TOPIC_QOS_DEFAULT);
            fdds::Subscriber *subscriber = participant_->create_subscriber(fdds::SUBSCRIBER_QOS_DEFAULT);
            if (topic != nullptr && subscriber != nullptr) reader_ = reliableReader(subscriber, topic, keepAllReader);
        }
        if (writeTopic != nullptr) {
            fdds::Topic *topic = participant_->create_topic(std::string(writeTopic) + "-" + o.tag, "BenchOctets",
                                                            fdds::TOPIC_QOS_DEFAULT);
            fdds::Publisher *publisher = participant_->create_publisher(fdds::PUBLISHER_QOS_DEFAULT);
            if (topic != nullptr && publisher != nullptr) writer_ = reliableWriter(publisher, topic, window);
        }
    }
    ~Side() {
        if (participant_ == nullptr) return;
        participant_->delete_contained_entities();
        fdds::DomainParticipantFactory::get_instance()->delete_participant(participant_);
    }
    Side(const Side &) = delete;
    Side &operator=(const Side &) = delete;

    bool made(bool reads, bool writes) const {
        return participant_ != nullptr && (!reads || reader_ != nullptr) && (!writes || writer_ != nullptr);
    }
    fdds::DataReader *reader() const { return reader_; }
    fdds::DataWriter *writer() const { return writer_; }

    // Whether the writer and the reader (those there are) are matched
    // within the time.
    bool matchedWithin(std::chrono::seconds limit) const {
        const Clock::time_point end = Clock::now() + limit;
        while (Clock::now() < end) {
            fdds::PublicationMatchedStatus pm;
            fdds::SubscriptionMatchedStatus sm;
            const bool w = writer_ == nullptr ||
                           (writer_->get_publication_matched_status(pm) == frtps::types::ReturnCode_t::RETCODE_OK &&
                            pm.current_count > 0);
            const bool r = reader_ == nullptr ||
                           (reader_->get_subscription_matched_status(sm) == frtps::types::ReturnCode_t::RETCODE_OK &&
                            sm.current_count > 0);
            if (w && r) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Waits for data at most the time, then takes what there is: the
    // number of valid samples; each goes to the writer when echo is set.
    int drain(const frtps::Duration_t &patience, bool echo) {
        reader_->wait_for_unread_message(patience);
        int n = 0;
        fdds::SampleInfo info;
        while (reader_->take_next_sample(&sample_, &info) == frtps::types::ReturnCode_t::RETCODE_OK) {
            if (!info.valid_data) continue;
            ++n;
            if (echo) writer_->write(&sample_);
        }
        return n;
    }

private:
    fdds::TypeSupport type_;
    fdds::DomainParticipant *participant_ = nullptr;
    fdds::DataReader *reader_ = nullptr;
    fdds::DataWriter *writer_ = nullptr;
    Octets sample_;
};

// ---- The roles -----------------------------------------------------------------------------------

std::atomic<bool> gStdinClosed{false};

void watchStdin() {
    char c;
    while (read(0, &c, 1) > 0) {}
    gStdinClosed.store(true, std::memory_order_release);
}

// echo and sink: take (and answer) until standard input closes.
int serve(const Options &o) {
    const bool echo = o.role == "echo";
    Side side(o, echo ? "BenchPing" : "BenchData", !echo, echo ? "BenchPong" : nullptr, 0);
    if (!side.made(true, echo)) return 1;
    std::thread watcher(watchStdin);
    const frtps::Duration_t tenth(0, 100000000);
    while (!gStdinClosed.load(std::memory_order_acquire)) side.drain(tenth, echo);
    watcher.join();
    return 0;
}

int ping(const Options &o) {
    Side side(o, "BenchPong", false, "BenchPing", 0);
    if (!side.made(true, true) || !side.matchedWithin(std::chrono::seconds(20))) {
        std::printf("failed to match\n");
        return 1;
    }
    Octets payload;
    payload.value.assign(o.size, 0x5a);
    auto roundTrip = [&](const frtps::Duration_t &patience, int waits) {
        side.writer()->write(&payload);
        for (int tries = 0; tries < waits; ++tries) {
            if (side.drain(patience, false) > 0) return true;
        }
        return false;
    };
    // The echo answers once it has matched this side too.
    bool answered = false;
    for (int i = 0; !answered && i < 40; ++i) answered = roundTrip(frtps::Duration_t(0, 250000000), 1);
    if (!answered) {
        std::printf("failed: no answer\n");
        return 1;
    }
    Clock::duration inFlight{};
    long rounds = 0;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    while (Clock::now() < end) {
        const Clock::time_point sent = Clock::now();
        if (!roundTrip(frtps::Duration_t(1, 0), 10)) {
            std::printf("failed: a pong never came\n");
            return 1;
        }
        inFlight += Clock::now() - sent;
        ++rounds;
    }
    const double us = std::chrono::duration<double, std::micro>(inFlight).count() / double(std::max(rounds, 1L));
    std::printf("round_trip_us %.3f rounds %ld\n", us, rounds);
    return 0;
}

int pub(const Options &o) {
    const int window = o.size >= (1u << 20) ? 32 : 256;
    Side side(o, nullptr, false, "BenchData", window);
    if (!side.made(false, true) || !side.matchedWithin(std::chrono::seconds(20))) {
        std::printf("failed to match\n");
        return 1;
    }
    Octets payload;
    payload.value.assign(o.size, 0xa5);
    long samples = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    while (Clock::now() < end) {
        // A full history answers at once rather than within the writer's
        // blocking time: the write is tried again until that time passes.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        frtps::types::ReturnCode_t written = side.writer()->write(&payload, fdds::HANDLE_NIL);
        while (written == frtps::types::ReturnCode_t::RETCODE_TIMEOUT && Clock::now() < deadline) {
            written = side.writer()->write(&payload, fdds::HANDLE_NIL);
        }
        if (written != frtps::types::ReturnCode_t::RETCODE_OK) {
            std::printf("failed: a write gave %d\n", int(written()));
            return 1;
        }
        ++samples;
    }
    if (side.writer()->wait_for_acknowledgments(frtps::Duration_t(30, 0)) != frtps::types::ReturnCode_t::RETCODE_OK) {
        std::printf("failed: samples were not acknowledged\n");
        return 1;
    }
    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("samples_per_second %.1f samples %ld\n", double(samples) / spent, samples);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s echo|sink|ping|pub DOMAIN TAG SIZE [SECONDS]\n", argv[0]);
        return 2;
    }
    Options o;
    o.role = argv[1];
    o.domain = std::atoi(argv[2]);
    o.tag = argv[3];
    o.size = uint32_t(std::strtoul(argv[4], nullptr, 10));
    if (argc > 5) o.seconds = std::atof(argv[5]);
    int result = 2;
    if (o.role == "echo" || o.role == "sink") result = serve(o);
    if (o.role == "ping") result = ping(o);
    if (o.role == "pub") result = pub(o);
    std::fflush(stdout);
    return result;
}
