// The other processes of the wire benchmark.
//
//   wire_bench_partner echo|sink DOMAIN [TAG [udp|shmem]]
//       echo writes every ping it takes back as a pong; sink takes and
//       drops what arrives.  Each ends when its standard input closes.
//   wire_bench_partner ping|pub DOMAIN TAG udp|shmem SIZE SECONDS [READERS]
//       measure for SECONDS against an echo (ping) or READERS sinks (pub,
//       1 when not given), print one line and end: ping prints
//       "round_trip_us R rounds N", pub "samples_per_second S samples N";
//       either prints "failed WHAT" when it could not measure.
//
// TAG is the domain tag of the run.  Where QOLV_BENCH_SECURITY_DOCUMENTS
// names a folder of security documents, the participant is a secure one
// configured from it.  The measuring roles run as processes
// of their own so that the benchmark reads the processor time and the
// peak memory of both sides from the operating system, as it does for
// the peer implementation's program of the same shape.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "wire_bench_common.h"

namespace {

using Clock = std::chrono::steady_clock;

// Set once standard input closes.  Watched by a thread of its own, so
// that the loop that answers samples makes no system call for it.
std::atomic<bool> gStdinClosed{false};

void watchStdin() {
    char c;
    while (read(0, &c, 1) > 0) {}
    gStdinClosed.store(true, std::memory_order_release);
}

// A reader woken by a wait set when data is available.
struct WaitingReader {
    DDS_DataReader *reader = nullptr;
    DDS_StatusCondition *condition = nullptr;
    DDS_WaitSet *waitset = nullptr;
    // The triggered condition lands in one slot the reader keeps, as the
    // peers' programs pass an array of one: a wait allocates nothing.
    DDS_Condition *fired[1] = {};
    DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;

    explicit WaitingReader(DDS_DataReader *r) : reader(r) {
        DDS_ConditionSeq_loan_contiguous(&active, fired, 0, 1);
        condition = DDS_Entity_get_statuscondition(DDS_DataReader_as_entity(r));
        DDS_StatusCondition_set_enabled_statuses(condition, DDS_DATA_AVAILABLE_STATUS);
        waitset = DDS_WaitSet_new();
        DDS_WaitSet_attach_condition(waitset, condition);
    }
    ~WaitingReader() {
        DDS_WaitSet_detach_condition(waitset, condition);
        DDS_WaitSet_delete(waitset);
        DDS_ConditionSeq_unloan(&active);
    }
    WaitingReader(const WaitingReader &) = delete;
    WaitingReader &operator=(const WaitingReader &) = delete;

    // Waits for data (at most patience), then takes it all, at most
    // kTakeAtMost samples a take as the peers' programs do; each sample
    // goes to echo when there is one.  The number of valid samples taken.
    int drain(const DDS_Duration_t &patience, DDS_OctetsDataWriter *echo) {
        DDS_WaitSet_wait(waitset, &active, &patience);
        int n = 0;
        for (DDS_Long got = kTakeAtMost; got == kTakeAtMost;) {
            got = takeSome(echo, &n);
        }
        return n;
    }

private:
    static constexpr DDS_Long kTakeAtMost = 64;

    // One take of at most kTakeAtMost samples (on loan), counted into *n:
    // how many it took (0 when none or it failed).
    DDS_Long takeSome(DDS_OctetsDataWriter *echo, int *n) {
        DDS_OctetsSeq samples = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        DDS_Long got = 0;
        if (DDS_OctetsDataReader_take(DDS_OctetsDataReader_narrow(reader), &samples, &infos, kTakeAtMost,
                                      DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                      DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            got = DDS_OctetsSeq_get_length(&samples);
            for (DDS_Long i = 0; i < got; ++i) {
                if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) continue;
                ++*n;
                const DDS_Octets *s = DDS_OctetsSeq_get_reference(&samples, i);
                if (echo != nullptr) DDS_OctetsDataWriter_write_octets(echo, s->value, s->length, &DDS_HANDLE_NIL);
            }
            DDS_OctetsDataReader_return_loan(DDS_OctetsDataReader_narrow(reader), &samples, &infos);
        }
        DDS_OctetsSeq_finalize(&samples);
        DDS_SampleInfoSeq_finalize(&infos);
        return got;
    }
};

struct Options {
    bool echo = false;
    int domain = 0;
    const char *tag = nullptr;
    bool sharedMemory = false;
    size_t size = 16;
    double seconds = 3;
    int readers = 1;
};

// Whether the writer (and the reader, if any) matched at least readers
// endpoints within 20 s.
bool matched(DDS_DataWriter *w, DDS_DataReader *r, int readers) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        DDS_PublicationMatchedStatus pm;
        DDS_SubscriptionMatchedStatus sm;
        DDS_DataWriter_get_publication_matched_status(w, &pm);
        bool done = pm.current_count >= readers;
        if (r != nullptr) {
            DDS_DataReader_get_subscription_matched_status(r, &sm);
            done = done && sm.current_count >= 1;
        }
        if (done) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

DDS_Duration_t durationOf(double seconds) {
    const auto whole = DDS_Long(seconds);
    return DDS_Duration_t{whole, DDS_UnsignedLong((seconds - whole) * 1e9)};
}

int serve(DDS_DomainParticipant *p, const Options &o) {
    DDS_Topic *in = qolvbench::octetsTopic(p, o.echo ? "BenchPing" : "BenchData");
    WaitingReader reader(qolvbench::reliableReader(p, in, o.echo ? 0 : 1));
    DDS_OctetsDataWriter *w = nullptr;
    if (o.echo) {
        w = DDS_OctetsDataWriter_narrow(qolvbench::reliableWriter(p, qolvbench::octetsTopic(p, "BenchPong"), 0));
    }
    std::thread watcher(watchStdin);
    while (!gStdinClosed.load(std::memory_order_acquire)) reader.drain(durationOf(0.1), w);
    watcher.join();
    return 0;
}

int ping(DDS_DomainParticipant *p, const Options &o) {
    DDS_DataWriter *w = qolvbench::reliableWriter(p, qolvbench::octetsTopic(p, "BenchPing"), 0);
    WaitingReader reader(qolvbench::reliableReader(p, qolvbench::octetsTopic(p, "BenchPong"), 0));
    if (!matched(w, reader.reader, 1)) {
        std::printf("failed to match\n");
        return 1;
    }
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(w);
    const std::vector<DDS_Octet> payload(o.size, 0x5a);
    auto roundTrip = [&](double patience, int waits) {
        DDS_OctetsDataWriter_write_octets(writer, payload.data(), DDS_Long(payload.size()), &DDS_HANDLE_NIL);
        for (int tries = 0; tries < waits; ++tries) {
            if (reader.drain(durationOf(patience), nullptr) > 0) return true;
        }
        return false;
    };
    // The echo answers once it has matched this side too.
    bool answered = false;
    for (int i = 0; !answered && i < 40; ++i) answered = roundTrip(0.25, 1);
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
        if (!roundTrip(1, 10)) {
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

int pub(DDS_DomainParticipant *p, const Options &o) {
    const int window = o.size >= (size_t(1) << 20) ? 32 : 256;
    DDS_DataWriter *w = qolvbench::reliableWriter(p, qolvbench::octetsTopic(p, "BenchData"), window);
    if (!matched(w, nullptr, o.readers)) {
        std::printf("failed to match\n");
        return 1;
    }
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(w);
    const std::vector<DDS_Octet> payload(o.size, 0xa5);
    long samples = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    while (Clock::now() < end) {
        // The clock is read once per 64 writes: its cost is not the writer's.
        for (int i = 0; i < 64; ++i, ++samples) {
            if (DDS_OctetsDataWriter_write_octets(writer, payload.data(), DDS_Long(payload.size()), &DDS_HANDLE_NIL) !=
                DDS_RETCODE_OK) {
                std::printf("failed: a write timed out\n");
                return 1;
            }
        }
    }
    const DDS_Duration_t patience{30, 0};
    if (DDS_DataWriter_wait_for_acknowledgments(w, &patience) != DDS_RETCODE_OK) {
        std::printf("failed: samples were not acknowledged\n");
        return 1;
    }
    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("samples_per_second %.1f samples %ld\n", double(samples) / spent, samples);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    const char *role = argv[1];
    Options o;
    o.echo = std::strcmp(role, "echo") == 0;
    o.domain = std::atoi(argv[2]);
    o.tag = argc > 3 ? argv[3] : nullptr;
    o.sharedMemory = argc > 4 && std::strcmp(argv[4], "shmem") == 0;
    if (argc > 5) o.size = size_t(std::strtoul(argv[5], nullptr, 10));
    if (argc > 6) o.seconds = std::atof(argv[6]);
    if (argc > 7) o.readers = std::max(1, std::atoi(argv[7]));
    const char *documents = std::getenv("QOLV_BENCH_SECURITY_DOCUMENTS");
    DDS_DomainParticipant *p = o.tag != nullptr
                                   ? qolvbench::loopbackParticipant(o.domain, o.tag, o.sharedMemory, documents)
                                   : qolvbench::loopbackParticipant(o.domain);
    if (p == nullptr) return 1;
    int result = 2;
    if (o.echo || std::strcmp(role, "sink") == 0) result = serve(p, o);
    if (std::strcmp(role, "ping") == 0) result = ping(p, o);
    if (std::strcmp(role, "pub") == 0) result = pub(p, o);
    std::fflush(stdout);
    qolvbench::leave(p);
    DDS_DomainParticipantFactory_finalize_instance();
    return result;
}
