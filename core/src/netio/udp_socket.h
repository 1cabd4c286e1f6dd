// The sockets of the built-in UDP transports: a receive resource per
// reserved entry port, each with its own thread once a receive routine is
// set, and one send socket per plug-in that sends gather lists (with a
// connected socket of its own for each of the few destinations most
// datagrams go to).
#ifndef QOLVCORE_NETIO_UDP_SOCKET_H
#define QOLVCORE_NETIO_UDP_SOCKET_H

#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "netio/direct_socket.h"
#include "netio/receive_poll.h"
#include "qolvcore/base_types.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/transport.h"

struct ZUVOsapiThread;
struct ZUVOsapiThreadFactory;

namespace zuv::netio {

// How receive threads are made: through a factory (null: the core's
// default) with the receiver pool's settings.
struct ReceiveThreads {
    ZUVOsapiThreadFactory *factory = nullptr;
    std::string prefix = "zTr";
    int priority = -9999999;  // the platform's default
    int options = 0;
    int stackSize = -1;
    ZUVOsapiCpuBitmap cpus{};
};

// Where received datagrams go.  After each burst of datagrams read
// together (at most a few) onBurstEnd, when set, is called: what the burst
// delivered is announced once rather than per datagram.
struct ReceiveRoutine {
    void (*onDatagram)(void *data, const PRESLocator &source, const uint8_t *buffer, uint32_t length) = nullptr;
    void (*onBurstEnd)(void *data) = nullptr;
    void *data = nullptr;
    // The participant's count of messages sent, from which a receive
    // thread learns whether it receives answers (see receive_poll.h);
    // null: it never looks before sleeping.
    const std::atomic<uint64_t> *sends = nullptr;
};

// What a UDP plug-in's property says about its sockets.
struct UdpSettings {
    int family = 0;  // AF_INET or AF_INET6
    int32_t kind = 1;
    int32_t messageSizeMax = 65507;
    int32_t sendBufferSize = 0;
    int32_t receiveBufferSize = 0;
    bool multicast = true;
    int32_t multicastTtl = 1;
    bool multicastLoopback = true;
    // The interfaces it may use, by name or address (empty: any).
    std::vector<std::string> allow;
    std::vector<std::string> deny;
    int32_t ignoreLoopback = -1;  // 1 ignore, 0 use, -1 use only when nothing else is up
};

UdpSettings settingsOf(const QOLV_Transport_UDP_Property_t &property, bool ipv6);

// An address of one of the host's interfaces the settings allow.
struct InterfaceAddress {
    std::string name;
    uint8_t address[16] = {};  // IPv4 in the last four octets
    bool loopback = false;
    bool multicast = false;
};
std::vector<InterfaceAddress> usableInterfaces(const UdpSettings &settings);

// What receives on an entry port: a socket or a shared-memory queue, each
// with its own thread once started.
class PortReceiver {
public:
    virtual ~PortReceiver() = default;
    // Starts the receive thread (once); messages reach the routine.
    virtual bool start(const ReceiveRoutine &routine, const ReceiveThreads &threads) = 0;
    // Ends the thread; no message reaches the routine after it returns.
    virtual void stop() = 0;
};

// The thread a receiver reads on, made by the receive threads' factory (or
// by a default factory it owns for the thread's life).
class ReceiverThread {
public:
    // Starts routine(arg) under the given name; false when it cannot.
    bool start(const ReceiveThreads &threads, const std::string &name, void *(*routine)(void *), void *arg);
    // Waits for the thread, which has been told to end, and lets its
    // factory go.
    void join();

private:
    ZUVOsapiThreadFactory *factory_ = nullptr;
    bool ownsFactory_ = false;
    ZUVOsapiThread *thread_ = nullptr;
};

class ReceiveResource final : public PortReceiver {
public:
    // Binds a socket to the locator's port: a unicast port exclusively, a
    // multicast group port shared (joined on the allowed interfaces).
    // Null when the port is taken or the socket cannot be made.
    static std::unique_ptr<ReceiveResource> open(const UdpSettings &settings, const PRESLocator &locator,
                                                 bool multicast);
    ~ReceiveResource() override;
    ReceiveResource(const ReceiveResource &) = delete;
    ReceiveResource &operator=(const ReceiveResource &) = delete;

    bool start(const ReceiveRoutine &routine, const ReceiveThreads &threads) override;
    void stop() override;
    uint32_t port() const { return port_; }
    // Datagrams received and octets in them.
    uint64_t receivedCount() const { return received_.load(std::memory_order_relaxed); }
    uint64_t receivedBytes() const { return receivedBytes_.load(std::memory_order_relaxed); }

private:
    ReceiveResource() = default;
    static void *run(void *self);
    void loop();
    struct Burst;
    // Reads and hands on the datagrams waiting (at most a burst's worth;
    // flags: waiting for the first or not); how many (0 also when
    // interrupted, -1 when the socket failed or the thread is ending).
    int receiveBurst(Burst &burst, int flags);
    void handOn(const Burst &burst, unsigned index);
    // A waiting thread's read of the socket lent to it (see direct_socket.h).
    static int readLent(void *self);
    // A thread blocked in its receive call is ended by a datagram of no
    // octets that the socket sends itself over loopback.
    void wakeReceiver();

    int fd_ = -1;
    int wake_ = -1;  // an eventfd that ends the thread's wait (shared ports)
    // The port is this socket's alone: the thread waits in the receive call
    // itself, and a datagram sent to the port reaches this socket.
    bool exclusive_ = false;
    int family_ = 0;
    int32_t kind_ = 1;
    uint32_t port_ = 0;
    size_t bufferSize_ = 65536;
    ReceiveRoutine routine_;
    ReceivePoll poll_;  // the receive thread's
    // The datagrams' room, used by whoever reads the socket (a unicast
    // port's: its receive thread, or the waiting thread it is lent to).
    std::unique_ptr<Burst> burst_;
    std::shared_ptr<DirectSocket> direct_;  // a unicast port's, while started
    ReceiverThread thread_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> receivedBytes_{0};
};

// One datagram of a batch: its gather buffers.
struct GatheredDatagram {
    const iovec *buffers = nullptr;
    size_t count = 0;
};

class UdpSender {
public:
    explicit UdpSender(const UdpSettings &settings) : settings_(settings) {}
    ~UdpSender();
    UdpSender(const UdpSender &) = delete;
    UdpSender &operator=(const UdpSender &) = delete;

    // Sends one datagram made of the buffers; false when it could not go.
    bool send(const PRESLocator &destination, const iovec *buffers, size_t count);
    // Sends the datagrams to one destination, in order, with as few system
    // calls as the platform allows; how many went (the first that could
    // not go stops the rest).
    size_t sendAll(const PRESLocator &destination, const GatheredDatagram *datagrams, size_t count);
    // Sends one datagram made of the buffers to each destination, with as
    // few system calls as the platform allows (a sample for many readers
    // goes in one call); how many destinations it went to.
    size_t sendToEach(const PRESLocator *destinations, size_t destinationCount, const iovec *buffers, size_t count);
    uint64_t sentCount() const { return sent_.load(std::memory_order_relaxed); }
    uint64_t sentBytes() const { return sentBytes_.load(std::memory_order_relaxed); }

private:
    // The socket, opened on first use, and the destination's address;
    // false when nothing can go there.
    bool prepare(const PRESLocator &destination, sockaddr_storage *address, socklen_t *length);
    bool openLocked();
    // The socket connected to a unicast destination that many datagrams
    // went to, -1 while it is none: the kernel keeps a connected socket's
    // route rather than looking it up for each datagram.
    int connectedTo(const PRESLocator &destination);
    int connectLocked(const PRESLocator &destination);
    bool sendConnected(int fd, const iovec *buffers, size_t count);

    // Datagrams to a destination before it gets a connected socket, and
    // how many destinations get one: announcements to peers that may not
    // be there seldom reach the count.
    static constexpr uint32_t kConnectAfter = 128;
    static constexpr size_t kConnectedMax = 16;
    struct Connected {
        PRESLocator destination{};
        int fd = -1;
    };

    UdpSettings settings_;
    std::mutex mutex_;  // opening, connecting
    std::atomic<int> fd_{-1};
    bool multicastOut_ = false;  // set before fd_
    // Entries below connectedCount_ are written once, before the count
    // that shows them.
    std::array<Connected, kConnectedMax> connected_{};
    std::atomic<size_t> connectedCount_{0};
    std::array<std::atomic<uint32_t>, 64> heat_{};  // datagrams by destination hash
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> sentBytes_{0};
};

// The test seam on every receive path: drops a share (0 to 1) of the
// datagrams, chosen by a generator seeded with seed.
void setReceiveDropShare(double share, uint64_t seed);
bool dropReceived();

}  // namespace zuv::netio

#endif
