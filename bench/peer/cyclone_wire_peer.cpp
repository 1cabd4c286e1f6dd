// The wire benchmark's processes written against the other peer
// implementation's C API, of the same shape as ours (wire_bench_partner)
// and started the same way, so that each row of the benchmark sets the two
// side by side: the same type (a sequence of octets), the same QoS
// (reliable; KEEP_ALL within 256 samples for throughput, KEEP_LAST 1 for
// round trips), a reader woken by a wait set that takes on the
// application thread, samples written one by one (no batching), UDP on
// 127.0.0.1 alone, no multicast.
//
//   wire_bench_cyclone echo|sink DOMAIN TAG udp SIZE             answer / drop
//                                                                until stdin closes
//   wire_bench_cyclone ping|pub DOMAIN TAG udp SIZE SECONDS [READERS]
//                                                                measure, print
//                                                                one line, end
//
// TAG names the topics, so that two runs on one host never meet.  ping
// prints "round_trip_us R rounds N", pub "samples_per_second S samples N"
// once each of READERS sinks acknowledged every sample; either prints
// "failed WHAT" when it could not measure.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dds/dds.h>

#include "peer_loopback.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- The sample type: { sequence<octet> value; } ------------------------------------------------

struct PeerOctets {
    dds_sequence_t value;
};

constexpr uint32_t u(uint32_t v) { return v; }
const uint32_t kOps[] = {
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_SEQ) | u(DDS_OP_SUBTYPE_1BY),
    offsetof(PeerOctets, value),
    u(DDS_OP_RTS),
};
const dds_topic_descriptor_t kDescriptor = {
    sizeof(PeerOctets), alignof(PeerOctets), 0u, 0u, "bench::Octets", nullptr, 2u, kOps, "",
    {nullptr, 0},       {nullptr, 0},        0u};

struct Options {
    std::string role;
    dds_domainid_t domain = 0;
    std::string tag;
    uint32_t size = 16;
    double seconds = 3;
    int readers = 1;
};

// ---- Entities ------------------------------------------------------------------------------------

dds_qos_t *reliableQos(int window) {
    dds_qos_t *qos = dds_create_qos();
    dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(10));
    dds_qset_durability(qos, DDS_DURABILITY_VOLATILE);
    if (window > 0) {
        dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
        dds_qset_resource_limits(qos, window, DDS_LENGTH_UNLIMITED, window);
    } else {
        dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 1);
    }
    return qos;
}

// One process's participant with the topic it reads (if any), woken by a
// wait set, and the one it writes (if any).
class Side {
public:
    Side(const Options &o, const char *readTopic, bool keepAllReader, const char *writeTopic, int window) {
        qolvbench::keepPeerOnLoopback();
        participant_ = dds_create_participant(o.domain, nullptr, nullptr);
        if (participant_ < 0) return;
        if (readTopic != nullptr) {
            const dds_entity_t topic = dds_create_topic(
                participant_, &kDescriptor, (std::string(readTopic) + "_" + o.tag).c_str(), nullptr, nullptr);
            dds_qos_t *qos = reliableQos(keepAllReader ? 0 : -1);
            if (keepAllReader) dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
            reader_ = dds_create_reader(participant_, topic, qos, nullptr);
            dds_delete_qos(qos);
            waitset_ = dds_create_waitset(participant_);
            dds_set_status_mask(reader_, DDS_DATA_AVAILABLE_STATUS);
            dds_waitset_attach(waitset_, reader_, reader_);
        }
        if (writeTopic != nullptr) {
            const dds_entity_t topic = dds_create_topic(
                participant_, &kDescriptor, (std::string(writeTopic) + "_" + o.tag).c_str(), nullptr, nullptr);
            dds_qos_t *qos = reliableQos(window);
            writer_ = dds_create_writer(participant_, topic, qos, nullptr);
            dds_delete_qos(qos);
        }
    }
    ~Side() {
        if (participant_ > 0) dds_delete(participant_);
    }
    Side(const Side &) = delete;
    Side &operator=(const Side &) = delete;

    bool made(bool reads, bool writes) const {
        return participant_ > 0 && (!reads || reader_ > 0) && (!writes || writer_ > 0);
    }
    dds_entity_t writer() const { return writer_; }

    // Whether the writer matched `readers` readers and the reader (if
    // any) a writer within 20 s.
    bool matched(int readers) const {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end) {
            dds_publication_matched_status_t pm{};
            dds_subscription_matched_status_t sm{};
            const bool w = writer_ <= 0 || (dds_get_publication_matched_status(writer_, &pm) == DDS_RETCODE_OK &&
                                            int(pm.current_count) >= readers);
            const bool r = reader_ <= 0 || (dds_get_subscription_matched_status(reader_, &sm) == DDS_RETCODE_OK &&
                                            sm.current_count > 0);
            if (w && r) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Waits for data at most the time, then takes what there is (on
    // loan): the number of valid samples; each goes to the writer when
    // echo is set.
    int drain(dds_duration_t patience, bool echo) {
        dds_attach_t fired;
        dds_waitset_wait(waitset_, &fired, 1, patience);
        int n = 0;
        for (;;) {
            void *samples[64] = {};
            dds_sample_info_t infos[64];
            const dds_return_t got = dds_take(reader_, samples, infos, 64, 64);
            if (got <= 0) break;
            for (dds_return_t i = 0; i < got; ++i) {
                if (!infos[i].valid_data) continue;
                ++n;
                if (echo) dds_write(writer_, samples[i]);
            }
            dds_return_loan(reader_, samples, got);
            if (got < 64) break;
        }
        return n;
    }

private:
    dds_entity_t participant_ = 0;
    dds_entity_t reader_ = 0;
    dds_entity_t writer_ = 0;
    dds_entity_t waitset_ = 0;
};

// ---- The roles -----------------------------------------------------------------------------------

std::atomic<bool> gStdinClosed{false};

void watchStdin() {
    char c;
    while (read(0, &c, 1) > 0) {}
    gStdinClosed.store(true, std::memory_order_release);
}

int serve(const Options &o) {
    const bool echo = o.role == "echo";
    Side side(o, echo ? "BenchPing" : "BenchData", !echo, echo ? "BenchPong" : nullptr, 0);
    if (!side.made(true, echo)) return 1;
    std::thread watcher(watchStdin);
    while (!gStdinClosed.load(std::memory_order_acquire)) side.drain(DDS_MSECS(100), echo);
    watcher.join();
    return 0;
}

int ping(const Options &o) {
    Side side(o, "BenchPong", false, "BenchPing", 0);
    if (!side.made(true, true) || !side.matched(1)) {
        std::printf("failed to match\n");
        return 1;
    }
    std::vector<uint8_t> bytes(o.size, 0x5a);
    PeerOctets payload{};
    payload.value._length = payload.value._maximum = o.size;
    payload.value._buffer = bytes.data();
    auto roundTrip = [&](dds_duration_t patience, int waits) {
        dds_write(side.writer(), &payload);
        for (int tries = 0; tries < waits; ++tries) {
            if (side.drain(patience, false) > 0) return true;
        }
        return false;
    };
    bool answered = false;
    for (int i = 0; !answered && i < 40; ++i) answered = roundTrip(DDS_MSECS(250), 1);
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
        if (!roundTrip(DDS_SECS(1), 10)) {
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
    if (!side.made(false, true) || !side.matched(o.readers)) {
        std::printf("failed to match\n");
        return 1;
    }
    std::vector<uint8_t> bytes(o.size, 0xa5);
    PeerOctets payload{};
    payload.value._length = payload.value._maximum = o.size;
    payload.value._buffer = bytes.data();
    long samples = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    while (Clock::now() < end) {
        for (int i = 0; i < 64; ++i, ++samples) {
            const dds_return_t written = dds_write(side.writer(), &payload);
            if (written != DDS_RETCODE_OK) {
                std::printf("failed: a write gave %d\n", int(written));
                return 1;
            }
        }
    }
    if (dds_wait_for_acks(side.writer(), DDS_SECS(30)) != DDS_RETCODE_OK) {
        std::printf("failed: samples were not acknowledged\n");
        return 1;
    }
    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("samples_per_second %.1f samples %ld\n", double(samples) / spent, samples);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s echo|sink|ping|pub DOMAIN TAG udp SIZE [SECONDS [READERS]]\n", argv[0]);
        return 2;
    }
    Options o;
    o.role = argv[1];
    o.domain = dds_domainid_t(std::atoi(argv[2]));
    o.tag = argv[3];
    // Topic names here take letters, digits and underscores.
    std::replace(o.tag.begin(), o.tag.end(), '-', '_');
    o.size = uint32_t(std::strtoul(argv[5], nullptr, 10));
    if (argc > 6) o.seconds = std::atof(argv[6]);
    if (argc > 7) o.readers = std::max(1, std::atoi(argv[7]));
    int result = 2;
    if (o.role == "echo" || o.role == "sink") result = serve(o);
    if (o.role == "ping") result = ping(o);
    if (o.role == "pub") result = pub(o);
    std::fflush(stdout);
    return result;
}
