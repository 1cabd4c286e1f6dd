// Captures the seed corpus of the reliability fuzz target from live
// exchanges.  The remote participant's writer and reader talk over loopback
// to the local participant's reader and writer, as the target sets them up,
// while the receive paths lose datagrams in varying shares; everything the
// remote participant sends to the local one passes a relay socket that
// records it.  Each run becomes one seed: the submessages of those
// datagrams in the order they came, each chunk after its 16-bit
// little-endian length.  A few seeds more are written with the wire's
// builders: what live exchanges seldom show (GAPs, fragment requests) and
// what only a hostile peer sends (counts far ahead, numbers at the top of
// their range).
//
// Usage: capture_reliability_seeds <directory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mig/message_builder.h"
#include "reliability_exchange.h"
#include "rtps/wire_reader.h"
#include "rtps/wire_writer.h"

namespace {

namespace rx = reliability_exchange;
using namespace zuv;
using Clock = std::chrono::steady_clock;

// A socket of 127.0.0.1 that passes every datagram on to a port and keeps
// the submessages of those of the remote participant.
class Relay {
public:
    explicit Relay(uint32_t to) : to_(to) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        const timeval patience{0, 50000};
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 &&
              getsockname(fd_, reinterpret_cast<sockaddr *>(&at), &length) == 0 &&
              setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience) == 0;
        port_ = ntohs(at.sin_port);
        if (ok_) thread_ = std::thread([this] { run(); });
    }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return ok_; }
    uint32_t port() const { return port_; }
    std::vector<uint8_t> seed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seed_;
    }

private:
    void run() {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(uint16_t(to_));
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const mig::GuidPrefix remote = mig::prefixOf(rx::kRemote);
        std::vector<uint8_t> buffer(65536);
        while (!stop_) {
            const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
            if (n <= 0) continue;
            const size_t size = size_t(n);
            if (size > mig::kHeaderSize && std::memcmp(buffer.data() + 8, remote.data(), 12) == 0) {
                const size_t body = size - mig::kHeaderSize;
                std::lock_guard<std::mutex> lock(mutex_);
                seed_.push_back(uint8_t(body));
                seed_.push_back(uint8_t(body >> 8));
                seed_.insert(seed_.end(), buffer.begin() + mig::kHeaderSize, buffer.begin() + n);
            }
            sendto(fd_, buffer.data(), size, 0, reinterpret_cast<sockaddr *>(&local), sizeof local);
        }
    }

    uint32_t to_;
    int fd_ = -1;
    bool ok_ = false;
    uint32_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<uint8_t> seed_;
};

// The last sample a reader delivered.
struct Last {
    std::atomic<int64_t> sn{0};
    static void deliver(void *self, const rtps::IncomingSample &s) { static_cast<Last *>(self)->sn = s.sequenceNumber; }
};

// One exchange with the given share of datagrams lost; its seed.
std::vector<uint8_t> capture(double loss, uint64_t lossSeed, uint32_t port) {
    rx::LoopbackWire local(rx::kLocal, port);
    rx::LoopbackWire remote(rx::kRemote, port + 1);
    if (local.session == nullptr || remote.session == nullptr) return {};
    Relay relay(local.locator.port);
    if (!relay.ok()) return {};
    const std::vector<std::vector<uint8_t>> payloads = rx::samplePayloads();
    Last localGot;
    Last remoteGot;
    rtps::WireReader localReader(local.session, rx::kLocalReader, true, rtps::SampleSink{&Last::deliver, &localGot});
    rtps::WireReader remoteReader(remote.session, rx::kRemoteReader, true,
                                  rtps::SampleSink{&Last::deliver, &remoteGot});
    rtps::WireWriter localWriter(local.session, rx::kLocalWriter, rx::writerSettings());
    rtps::WireWriter remoteWriter(remote.session, rx::kRemoteWriter, rx::writerSettings());
    const uint32_t remotePort = remote.locator.port;
    localReader.addWriter(rx::endpoint(rx::kRemote, rx::kRemoteWriter, remotePort));
    localWriter.addReader(rx::endpoint(rx::kRemote, rx::kRemoteReader, remotePort));
    remoteReader.addWriter(rx::endpoint(rx::kLocal, rx::kLocalWriter, relay.port()));
    remoteWriter.addReader(rx::endpoint(rx::kLocal, rx::kLocalReader, relay.port()));

    ZUVNetio_setReceiveDropShare(loss, lossSeed);
    for (size_t i = 0; i < payloads.size(); ++i) {
        localWriter.publish(rx::sampleOf(payloads[i], i));
        remoteWriter.publish(rx::sampleOf(payloads[i], i));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const int64_t last = int64_t(payloads.size());
    const auto until = Clock::now() + std::chrono::seconds(10);
    while ((localGot.sn < last || remoteGot.sn < last) && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The acknowledgments of the last samples and the heartbeats after them.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ZUVNetio_setReceiveDropShare(0, 0);
    if (localGot.sn < last || remoteGot.sn < last) return {};
    return relay.seed();
}

// Seeds written with the builders: each a list of messages of the remote
// participant.
class HandBuilt {
public:
    HandBuilt() : m_(mig::prefixOf(rx::kRemote), 1024) {}
    // The local participant as destination (acknowledgments need it).
    mig::MessageBuilder &toLocal() {
        next();
        m_.infoDst(mig::prefixOf(rx::kLocal));
        return m_;
    }
    mig::MessageBuilder &toAnybody() {
        next();
        return m_;
    }
    std::vector<uint8_t> seed() {
        next();
        return seed_;
    }

private:
    void next() {
        if (!m_.empty()) {
            const std::vector<uint8_t> datagram = m_.flatten();
            const size_t body = datagram.size() - mig::kHeaderSize;
            seed_.push_back(uint8_t(body));
            seed_.push_back(uint8_t(body >> 8));
            seed_.insert(seed_.end(), datagram.begin() + mig::kHeaderSize, datagram.end());
        }
        m_.clear();
    }
    mig::MessageBuilder m_;
    std::vector<uint8_t> seed_;
};

mig::SequenceNumberSet setOf(int64_t base, std::initializer_list<uint32_t> bits) {
    mig::SequenceNumberSet s;
    s.base = base;
    for (uint32_t b : bits) s.set(b);
    return s;
}

// The remote writer's samples 1, 2 and 6 with 3 to 5 gapped (a run and a
// list), then a heartbeat; the remote reader asks for samples and
// fragments of the local writer, some no longer kept.
std::vector<uint8_t> gapsAndRequests() {
    const std::vector<std::vector<uint8_t>> payloads = rx::samplePayloads();
    HandBuilt b;
    for (int64_t sn : {1, 2, 6}) {
        mig::DataOut d;
        d.writerId = rx::kRemoteWriter;
        d.sequenceNumber = sn;
        d.payload = payloads[size_t(sn - 1)].data();
        d.payloadSize = uint32_t(payloads[size_t(sn - 1)].size());
        b.toAnybody().data(d);
        if (sn == 2) b.toAnybody().gap(mig::kEntityUnknown, rx::kRemoteWriter, 3, setOf(4, {0, 1}));
    }
    b.toAnybody().heartbeat(mig::kEntityUnknown, rx::kRemoteWriter, 1, 8, 1, false, false);
    b.toLocal().ackNack(rx::kRemoteReader, rx::kLocalWriter, setOf(3, {0, 5, 9}), 1, false);
    mig::FragmentNumberSet fragments;
    fragments.base = 2;
    fragments.set(0);
    fragments.set(3);
    b.toLocal().nackFrag(rx::kRemoteReader, rx::kLocalWriter, 12, fragments, 1);
    b.toLocal().nackFrag(rx::kRemoteReader, rx::kLocalWriter, 8, fragments, 2);
    b.toAnybody().heartbeatFrag(mig::kEntityUnknown, rx::kRemoteWriter, 8, 2, 1);
    b.toLocal().ackNack(rx::kRemoteReader, rx::kLocalWriter, setOf(13, {}), 2, true);
    return b.seed();
}

// What a hostile peer sends: counts far ahead, sequence numbers at the top
// of their range, then the remote reader's real acknowledgment.
std::vector<uint8_t> hostile() {
    constexpr int64_t kTop = INT64_MAX;
    HandBuilt b;
    b.toLocal().ackNack(rx::kRemoteReader, rx::kLocalWriter, setOf(1, {}), INT32_MAX, true);
    b.toAnybody().heartbeat(mig::kEntityUnknown, rx::kRemoteWriter, 1, 0, INT32_MAX, true, false);
    b.toAnybody().gap(mig::kEntityUnknown, rx::kRemoteWriter, kTop - 5, setOf(kTop, {}));
    b.toAnybody().gap(mig::kEntityUnknown, rx::kRemoteWriter, kTop - 1, setOf(kTop - 1, {0, 255}));
    b.toAnybody().heartbeat(mig::kEntityUnknown, rx::kRemoteWriter, kTop, kTop - 1, 5, false, false);
    b.toLocal().ackNack(rx::kRemoteReader, rx::kLocalWriter, setOf(kTop - 256, {255}), 3, false);
    b.toLocal().nackFrag(rx::kRemoteReader, rx::kLocalWriter, kTop - 1, mig::FragmentNumberSet{}, 4);
    b.toLocal().ackNack(rx::kRemoteReader, rx::kLocalWriter, setOf(13, {}), 1, true);
    return b.seed();
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory(argv[1]);
    std::filesystem::create_directories(directory);
    const uint32_t port = 47900 + uint32_t(getpid() % 50) * 2;
    struct Run {
        double loss;
        uint64_t seed;
    } runs[] = {{0.0, 1}, {0.1, 2}, {0.1, 3}, {0.25, 4}, {0.25, 5}, {0.4, 6}};
    int failed = 0;
    for (const Run &r : runs) {
        const std::vector<uint8_t> seed = capture(r.loss, r.seed, port);
        const std::string name = "exchange_loss" + std::to_string(int(r.loss * 100)) + "_" + std::to_string(r.seed);
        if (seed.empty()) {
            std::fprintf(stderr, "%s: the exchange did not complete\n", name.c_str());
            ++failed;
            continue;
        }
        std::ofstream out(directory / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(seed.data()), std::streamsize(seed.size()));
        std::printf("%s: %zu octets\n", name.c_str(), seed.size());
    }
    for (const auto &[name, seed] :
         {std::pair{"built_gaps_and_requests", gapsAndRequests()}, std::pair{"built_hostile", hostile()}}) {
        std::ofstream out(directory / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(seed.data()), std::streamsize(seed.size()));
        std::printf("%s: %zu octets\n", name, seed.size());
    }
    return failed == 0 ? 0 : 1;
}
