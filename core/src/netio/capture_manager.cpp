// Network capture: the process switch, the default parameters and each
// participant's capture manager, which writes the participant's RTPS
// messages into a classic pcap file as raw IP frames whose IP and UDP
// headers are made from the locators of the two ends.
#include "netio/capture_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// The state of one capture. An open file means started, and paused has a meaning only while the
// file is open. The mutex guards everything except capturing, which is changed under the mutex but
// read without it, so that a message costs almost nothing while no capture runs.
struct ZUVNetioCapManager {
    std::atomic<bool> capturing{false};  // started and not paused: the fast check
    std::mutex mutex;
    FILE *file = nullptr;
    bool paused = false;
    ZUVNetioCapParams params{};
    std::vector<std::string> transports;  // empty: every transport
    std::vector<uint8_t> frame;           // reused frame buffer
};

namespace zuv::netio {

namespace {

constexpr int32_t kLocatorKindUdpV4 = 1;
constexpr int32_t kLocatorKindUdpV6 = 2;
constexpr size_t kIpv4Header = 20;
constexpr size_t kIpv6Header = 40;
constexpr size_t kUdpHeader = 8;
// Larger than any frame buildFrame makes (at most 65535 octets), so no record is ever cut short.
constexpr uint32_t kSnapLength = 262144;

// State shared by the whole process: the on/off switch and the default parameters. Its own mutex
// guards it, apart from the mutex of each manager.
struct ProcessCapture {
    std::mutex mutex;
    bool enabled = false;
    ZUVNetioCapParams defaults{};
    bool defaultsSet = false;
};

// A function-local static is built on first use, and C++ makes that safe when several threads
// arrive at once.
ProcessCapture &process() {
    static ProcessCapture instance;
    return instance;
}

// What getDefaultParams returns until setDefaultParams has stored a set.
ZUVNetioCapParams builtinDefaults() {
    ZUVNetioCapParams p{};
    p.traffic = ZUV_NETIO_CAP_TRAFFIC_ALL;
    p.checkpointThreadMask = 0x2;
    p.checkpointThreadPriority = -9999999;
    p.checkpointThreadStackSize = -1;
    p.frameQueueSize = 2097152;
    return p;
}

// The text must be terminated; the callers' memchr test sees to that before it gets here. Spaces
// are dropped wherever they stand and empty names are skipped, so "udpv4, ,builtin.UDPv6" gives
// two names. A text of only commas and spaces gives an empty list, which listed() takes as every
// transport.
std::vector<std::string> splitTransports(const char *text) {
    std::vector<std::string> names;
    std::string current;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c == ',') {
            if (!current.empty()) names.push_back(current);
            current.clear();
        } else if (*c != ' ') {
            current += *c;
        }
    }
    if (!current.empty()) names.push_back(current);
    return names;
}

const char *transportOf(int32_t kind) {
    return kind == kLocatorKindUdpV4 ? "udpv4" : (kind == kLocatorKindUdpV6 ? "udpv6" : "");
}

// A listed name matches the transport by its alias with or without the
// "builtin." prefix, in any case.
bool listed(const ZUVNetioCapManager &m, int32_t kind) {
    if (m.transports.empty()) return true;
    const std::string name = transportOf(kind);
    // Each entry is copied on purpose: lower-casing and cutting off the prefix must not change the
    // stored list. The case goes first, so "BUILTIN.UDPv4" loses its prefix too.
    for (std::string entry : m.transports) {
        for (char &c : entry) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (entry.rfind("builtin.", 0) == 0) entry.erase(0, 8);
        if (entry == name) return true;
    }
    return false;
}

// Network byte order, as the IP and UDP headers need. The pcap headers are written in host order
// instead and do not use this.
void put16(uint8_t *at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

// The Internet checksum: a sum of 16-bit words with the carries added back in, then inverted. One
// fold may not be enough: 0x2fffe folds to 0x10000, which must be folded again to give 1. The
// checksum field itself must be zero when this runs.
uint16_t ipv4Checksum(const uint8_t *header) {
    uint32_t sum = 0;
    for (size_t i = 0; i < kIpv4Header; i += 2) sum += (uint32_t(header[i]) << 8) | header[i + 1];
    while ((sum >> 16) != 0) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

void writeIpv4(uint8_t *h, const CaptureEnds &ends, size_t payload) {
    // Version 4 and a header of five 32-bit words, which is 20 octets. Fields not set here rely on
    // buildFrame having zeroed the frame.
    h[0] = 0x45;
    put16(h + 2, static_cast<uint16_t>(kIpv4Header + kUdpHeader + payload));
    h[8] = 64;  // time to live
    h[9] = 17;  // UDP
    // An IPv4 address sits in the last 4 of the locator's 16 address octets.
    std::memcpy(h + 12, ends.source->address + 12, 4);
    std::memcpy(h + 16, ends.destination->address + 12, 4);
    // Must stay last, since the checksum covers all the other header fields.
    put16(h + 10, ipv4Checksum(h));
}

void writeIpv6(uint8_t *h, const CaptureEnds &ends, size_t payload) {
    h[0] = 0x60;
    // Unlike the IPv4 total length, the IPv6 length leaves out the IP header itself.
    put16(h + 4, static_cast<uint16_t>(kUdpHeader + payload));
    h[6] = 17;  // next header: UDP
    h[7] = 64;  // hop limit
    std::memcpy(h + 8, ends.source->address, 16);
    std::memcpy(h + 24, ends.destination->address, 16);
}

// Raw IP frame: IP header, UDP header (no checksum), the message.
size_t buildFrame(std::vector<uint8_t> &frame, const CaptureEnds &ends, const iovec *buffers, size_t count) {
    size_t payload = 0;
    for (size_t i = 0; i < count; ++i) payload += buffers[i].iov_len;
    // The destination's kind alone decides the IP version of the frame.
    const bool v6 = ends.destination->kind == kLocatorKindUdpV6;
    const size_t ip = v6 ? kIpv6Header : kIpv4Header;
    // Keeps the 16-bit length fields from overflowing: at most 65507 octets of message over IPv4
    // and 65487 over IPv6. A return of 0 means no frame was made, and captureMessage then drops
    // that message and goes on capturing.
    if (payload > 0xffff - ip - kUdpHeader) return 0;
    // Zeroes every octet, which matters because the vector is reused and the header writers leave
    // some fields, such as the UDP checksum, untouched.
    frame.assign(ip + kUdpHeader + payload, 0);
    v6 ? writeIpv6(frame.data(), ends, payload) : writeIpv4(frame.data(), ends, payload);
    uint8_t *udp = frame.data() + ip;
    put16(udp, static_cast<uint16_t>(ends.source->port));
    put16(udp + 2, static_cast<uint16_t>(ends.destination->port));
    put16(udp + 4, static_cast<uint16_t>(kUdpHeader + payload));
    size_t at = ip + kUdpHeader;
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(frame.data() + at, buffers[i].iov_base, buffers[i].iov_len);
        at += buffers[i].iov_len;
    }
    return frame.size();
}

bool writeRecord(FILE *file, const std::vector<uint8_t> &frame) {
    timeval now{};
    gettimeofday(&now, nullptr);
    const uint32_t length = static_cast<uint32_t>(frame.size());
    // Seconds, microseconds, then the captured and the original length. The two lengths are equal
    // because frames are stored whole.
    const uint32_t record[4] = {static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_usec), length, length};
    // Flushing after each record makes a write error show up at the message that caused it, and
    // lets the file be read while the capture runs.
    return std::fwrite(record, sizeof(record), 1, file) == 1 && std::fwrite(frame.data(), frame.size(), 1, file) == 1 &&
           std::fflush(file) == 0;
}

// Writes the 24-octet header in host byte order. Readers of pcap files tell the order from the
// magic number, and the record headers must use the same order.
bool writeFileHeader(FILE *file) {
    const uint32_t magic = ZUV_NETIO_CAP_PCAP_MAGIC;
    const uint16_t version[2] = {2, 4};
    const int32_t zone = 0;
    const uint32_t rest[3] = {0, kSnapLength, ZUV_NETIO_CAP_PCAP_LINK_TYPE};
    return std::fwrite(&magic, 4, 1, file) == 1 && std::fwrite(version, 4, 1, file) == 1 &&
           std::fwrite(&zone, 4, 1, file) == 1 && std::fwrite(rest, 12, 1, file) == 1 && std::fflush(file) == 0;
}

// The file holds message payloads: only its owner may read it.
FILE *createCaptureFile(const char *fileName) {
    const int fd = ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return nullptr;
    // The mode given to open() applies only to a file it creates. This call also restricts a file
    // that already existed with wider permissions.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE *file = ::fdopen(fd, "wb");
    // A failed fdopen does not take over the descriptor, so it has to be closed here.
    if (file == nullptr) ::close(fd);
    return file;
}

// Setting file to null marks the capture as not started, which the other calls test, and makes a
// second close harmless. Callers hold the mutex, except the deleter, which runs when no owner is
// left.
void closeFile(ZUVNetioCapManager *m) {
    if (m->file != nullptr) std::fclose(m->file);
    m->file = nullptr;
}

}  // namespace

// The deleter closes a capture that was never stopped, so dropping the last reference does not
// leak the file.
std::shared_ptr<ZUVNetioCapManager> newCaptureManager() {
    return std::shared_ptr<ZUVNetioCapManager>(new ZUVNetioCapManager(), [](ZUVNetioCapManager *m) {
        closeFile(m);
        delete m;
    });
}

void captureMessage(ZUVNetioCapManager *manager, uint32_t direction, const CaptureEnds &ends, const iovec *buffers,
                    size_t count) {
    // A relaxed read is enough because it is only a hint: file and paused are checked again under
    // the mutex, where a stop or pause may have come first.
    if (manager == nullptr || !manager->capturing.load(std::memory_order_relaxed)) return;
    // Held until the record is written, as threads share the frame buffer and their records must
    // not mix in the file.
    std::lock_guard<std::mutex> lock(manager->mutex);
    if (manager->file == nullptr || manager->paused || (manager->params.traffic & direction) == 0) return;
    if (!listed(*manager, ends.destination->kind)) return;
    if (buildFrame(manager->frame, ends, buffers, count) == 0) return;
    if (!writeRecord(manager->file, manager->frame)) {
        // A full disk or a removed file: stop rather than write half records.
        closeFile(manager);
        manager->capturing.store(false, std::memory_order_relaxed);
    }
}

}  // namespace zuv::netio

using zuv::netio::process;

extern "C" {

// Returns 1 only when the switch changes, so a second enable gives 0. Disabling works the same
// way.
int ZUVNetioCap_enableNetworkCapture(void) {
    std::lock_guard<std::mutex> lock(process().mutex);
    if (process().enabled) return 0;
    process().enabled = true;
    return 1;
}

int ZUVNetioCap_disableNetworkCapture(void) {
    std::lock_guard<std::mutex> lock(process().mutex);
    if (!process().enabled) return 0;
    process().enabled = false;
    return 1;
}

int ZUVNetioCap_isNetworkCaptureEnabled(void) {
    std::lock_guard<std::mutex> lock(process().mutex);
    return process().enabled ? 1 : 0;
}

int ZUVNetioCapManager_setDefaultParams(const ZUVNetioCapParams *params) {
    // The transports text is later read as a C string, so a terminator must lie inside the array.
    // memchr looks for it without reading past the end.
    if (params == nullptr || std::memchr(params->transports, '\0', sizeof(params->transports)) == nullptr) return 0;
    std::lock_guard<std::mutex> lock(process().mutex);
    process().defaults = *params;
    process().defaultsSet = true;
    return 1;
}

int ZUVNetioCapManager_getDefaultParams(ZUVNetioCapParams *params) {
    if (params == nullptr) return 0;
    std::lock_guard<std::mutex> lock(process().mutex);
    *params = process().defaultsSet ? process().defaults : zuv::netio::builtinDefaults();
    return 1;
}

// Uses only the parameters passed in. A caller that wants the process defaults fetches them first
// with getDefaultParams.
int ZUVNetioCapManager_start(ZUVNetioCapManager *self, const char *fileName, const ZUVNetioCapParams *params) {
    if (self == nullptr || fileName == nullptr || params == nullptr ||
        std::memchr(params->transports, '\0', sizeof(params->transports)) == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(self->mutex);
    // Must come before the file is created: opening truncates, so a second start with the same
    // name would otherwise wipe the running capture.
    if (self->file != nullptr) return 0;
    FILE *file = zuv::netio::createCaptureFile(fileName);
    if (file == nullptr) return 0;
    if (!zuv::netio::writeFileHeader(file)) {
        std::fclose(file);
        return 0;
    }
    self->file = file;
    self->params = *params;
    self->transports = zuv::netio::splitTransports(params->transports);
    self->paused = false;
    // Set after the rest of the state is in place, and still under the mutex, so a thread that
    // sees it early waits at the lock and then finds a complete setup.
    self->capturing.store(true, std::memory_order_relaxed);
    return 1;
}

// Stopping a capture that never started is not an error and also returns 1. The file is closed, so
// a later start is accepted again.
int ZUVNetioCapManager_stop(ZUVNetioCapManager *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    self->capturing.store(false, std::memory_order_relaxed);
    zuv::netio::closeFile(self);
    self->paused = false;
    return 1;
}

int ZUVNetioCapManager_pause(ZUVNetioCapManager *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    // Only a started capture can be paused. The file stays open, so records written after resume
    // follow the earlier ones.
    if (self->file == nullptr) return 0;
    self->paused = true;
    self->capturing.store(false, std::memory_order_relaxed);
    return 1;
}

int ZUVNetioCapManager_resume(ZUVNetioCapManager *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    // After a stop or a failed write the file is gone and resume returns 0. Only a new start can
    // capture again.
    if (self->file == nullptr) return 0;
    self->paused = false;
    self->capturing.store(true, std::memory_order_relaxed);
    return 1;
}

int ZUVNetioCapManager_isCapturing(ZUVNetioCapManager *self) {
    if (self == nullptr) return 0;
    std::lock_guard<std::mutex> lock(self->mutex);
    // Answers from the guarded state rather than from the capturing flag, so the result is exact
    // at the moment the lock is held.
    return self->file != nullptr && !self->paused;
}

}  // extern "C"
