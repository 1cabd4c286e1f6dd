// Datagrams as if from a remote participant's reliable writer and reader
// reach a live local reader and writer, so that GAP, HEARTBEAT, ACKNACK,
// DATA_FRAG, HEARTBEAT_FRAG and NACK_FRAG drive their reliability state
// machines (the datagram target only parses).  Whatever comes, the reader
// delivers each sample at most once and in order, within the octets it
// names, gives back every buffer it borrowed, and the writer never counts
// more acknowledged or kept than it published.
//
// Input: chunks (a 16-bit little-endian length, then the octets), each the
// submessages of one datagram of the remote participant; the RTPS header
// naming it goes before them here.  Each input meets a new reader and
// writer (the writer has published its samples) on one session made once.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mig/message_builder.h"
#include "reliability_exchange.h"
#include "rtps/wire_reader.h"
#include "rtps/wire_writer.h"
#include "sample_checks.h"

namespace {

using namespace zuv;
namespace rx = reliability_exchange;

// A socket of 127.0.0.1 that nobody reads: what the local endpoints send to
// their remote peers ends there (and is dropped once its buffer is full).
int silentPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&at), &length) != 0) {
        std::abort();
    }
    return ntohs(at.sin_port);
}

struct Local {
    Local() {
        qolvfuzz::quietLogs();
        if (wire.session == nullptr) std::abort();
    }
    rx::LoopbackWire wire{rx::kLocal, 47100 + uint32_t(getpid() % 400) * 2};
    const uint32_t peerPort = uint32_t(silentPort());
    const std::vector<std::vector<uint8_t>> payloads = rx::samplePayloads();
};

Local &local() {
    static Local *l = new Local();  // lives as long as the process
    return *l;
}

// What the reader delivered; the buffers it lent the wire, and those that
// came back or were kept.
struct Delivered {
    int64_t last = 0;
    uint64_t touched = 0;  // every octet delivered is read
    int lent = 0;
    int returned = 0;
    int kept = 0;

    static void deliver(void *self, const rtps::IncomingSample &s) {
        auto *d = static_cast<Delivered *>(self);
        QOLV_FUZZ_CHECK(s.sequenceNumber > d->last);
        QOLV_FUZZ_CHECK(s.sequenceNumber <= mig::kSampleNumberMax);
        d->last = s.sequenceNumber;
        for (uint32_t i = 0; s.payload != nullptr && i < s.size; ++i) d->touched += s.payload[i];
        if (void *adopted = s.buffer != nullptr ? s.buffer->adopt(d) : nullptr) {
            std::free(adopted);
            ++d->kept;
        }
    }
    static uint8_t *lend(void *self, uint32_t size, void **handle) {
        *handle = std::malloc(size);
        if (*handle != nullptr) ++static_cast<Delivered *>(self)->lent;
        return static_cast<uint8_t *>(*handle);
    }
    static void giveBack(void *self, void *handle) {
        std::free(handle);
        ++static_cast<Delivered *>(self)->returned;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Local &l = local();
    rtps::Session &session = *l.wire.session;
    Delivered delivered;
    {
        rtps::SampleSink sink{&Delivered::deliver, &delivered};
        sink.buffers = rtps::BufferSource{&Delivered::lend, &Delivered::giveBack, &delivered};
        rtps::FragmentLimits limits;
        limits.maxSampleSize = 1u << 20;
        limits.maxOctets = 4u << 20;
        limits.maxPerWriter = 16;
        rtps::WireReader reader(l.wire.session, rx::kLocalReader, true, sink, limits);
        rtps::WireWriter writer(l.wire.session, rx::kLocalWriter, rx::writerSettings());
        reader.addWriter(rx::endpoint(rx::kRemote, rx::kRemoteWriter, l.peerPort));
        writer.addReader(rx::endpoint(rx::kRemote, rx::kRemoteReader, l.peerPort));
        for (size_t i = 0; i < l.payloads.size(); ++i) writer.publish(rx::sampleOf(l.payloads[i], i));

        const mig::MessageBuilder header(mig::prefixOf(rx::kRemote), 65507);
        const std::vector<uint8_t> prefix = header.flatten();
        std::vector<uint8_t> datagram;
        for (const qolvfuzz::Bytes &chunk : qolvfuzz::chunks(data, size)) {
            datagram.assign(prefix.begin(), prefix.end());
            datagram.insert(datagram.end(), chunk.data, chunk.data + chunk.size);
            session.receive(datagram.data(), datagram.size());
        }

        const int64_t published = int64_t(l.payloads.size());
        const int64_t acknowledged = writer.acknowledgedUpTo();
        QOLV_FUZZ_CHECK(acknowledged >= 0 && acknowledged <= published);
        QOLV_FUZZ_CHECK(writer.keptCount() <= l.payloads.size());
        // The writer goes on from whatever state the datagrams left.
        writer.publish(rx::sampleOf(l.payloads[0], l.payloads.size()));
        QOLV_FUZZ_CHECK(writer.acknowledgedUpTo() <= published + 1);
        QOLV_FUZZ_CHECK(reader.partialOctets() <= limits.maxOctets + limits.maxSampleSize);
    }
    // The reader is gone: every buffer it lent came back or was kept.
    QOLV_FUZZ_CHECK(delivered.lent == delivered.returned + delivered.kept);
    return 0;
}
