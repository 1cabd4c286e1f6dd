// UDP sockets of the built-in transports: receive resources with their
// threads, the send socket, the host's interfaces and the drop seam.
#include "netio/udp_socket.h"

#include <arpa/inet.h>
#include <fnmatch.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "qolvcore/netio.h"
#include "qolvcore/osapi_thread.h"

namespace zuv::netio {

namespace {

bool isMulticastAddress(const uint8_t a[16]) {
    if (a[0] == 0xff) return true;
    for (int i = 0; i < 12; ++i) {
        if (a[i] != 0) return false;
    }
    return a[12] >= 224 && a[12] <= 239;
}

// An address inet_ntop cannot format comes back as an empty string.
std::string textOf(const uint8_t address[16], int family) {
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(family, family == AF_INET ? address + 12 : address, text, sizeof text);
    return text;
}

// An entry is a shell pattern tried against both the interface name and the address text, so
// "eth*" picks eth0 and "192.168.1.*" picks whichever interface holds 192.168.1.7.
bool listMatches(const std::vector<std::string> &list, const InterfaceAddress &i, int family) {
    const std::string address = textOf(i.address, family);
    for (const std::string &entry : list) {
        if (fnmatch(entry.c_str(), i.name.c_str(), 0) == 0 || fnmatch(entry.c_str(), address.c_str(), 0) == 0) {
            return true;
        }
    }
    return false;
}

// A socket address for a locator of the settings' family.
socklen_t socketAddressOf(const UdpSettings &settings, const PRESLocator &locator, sockaddr_storage *out) {
    // Clearing first leaves the fields not set below, such as the IPv6 scope and flow label, at
    // zero.
    std::memset(out, 0, sizeof *out);
    if (settings.family == AF_INET) {
        auto *a = reinterpret_cast<sockaddr_in *>(out);
        a->sin_family = AF_INET;
        // The cast keeps the low 16 bits, so port 65537 would become 1; prepare and connectedTo
        // turn such ports away before they get here.
        a->sin_port = htons(uint16_t(locator.port));
        std::memcpy(&a->sin_addr, locator.address + 12, 4);
        return sizeof *a;
    }
    auto *a = reinterpret_cast<sockaddr_in6 *>(out);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(uint16_t(locator.port));
    std::memcpy(&a->sin6_addr, locator.address, 16);
    return sizeof *a;
}

void setBufferSize(int fd, int option, int32_t size) {
    // Zero or a negative size keeps the system's default. A refused size is ignored, since the
    // socket works with the old one.
    if (size > 0) setsockopt(fd, SOL_SOCKET, option, &size, sizeof size);
}

// Joins the group once per usable interface address that takes multicast, and succeeds if at least
// one join did.
bool joinGroup(int fd, const UdpSettings &settings, const uint8_t group[16]) {
    bool joined = false;
    for (const InterfaceAddress &i : usableInterfaces(settings)) {
        if (!i.multicast) continue;
        if (settings.family == AF_INET) {
            ip_mreq request{};
            std::memcpy(&request.imr_multiaddr, group + 12, 4);
            std::memcpy(&request.imr_interface, i.address + 12, 4);
            joined = setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0 || joined;
        } else {
            ipv6_mreq request{};
            std::memcpy(&request.ipv6mr_multiaddr, group, 16);
            request.ipv6mr_interface = if_nametoindex(i.name.c_str());
            // The call stands left of the or, so it runs even after an earlier success. An
            // interface with two IPv6 addresses is asked twice for the same index; the second join
            // is refused and the first success is kept.
            joined = setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof request) == 0 || joined;
        }
    }
    return joined;
}

std::atomic<uint64_t> gDropThreshold{0};  // of 2^32: the share dropped
std::atomic<uint64_t> gDropSeed{0};

uint64_t nextRandom() {
    thread_local uint64_t state = 0;
    // Differs from the initial seed of zero, so a thread's first draw under that seed still sets
    // up its state.
    thread_local uint64_t seededWith = ~uint64_t{0};
    const uint64_t seed = gDropSeed.load(std::memory_order_relaxed);
    // Threads notice a new seed here, on their next draw. Setting the same seed again does not
    // restart a sequence already under way.
    if (seededWith != seed) {
        // Each thread its own sequence, reproducible from the seed.
        state = seed ^ (ZUVOsapiThread_getCurrentThreadID() * 0x9E3779B97F4A7C15ull) ^ 0x2545F4914F6CDD1Dull;
        // The shifts and xors below turn zero into zero, so a zero state would never leave it.
        if (state == 0) state = 1;
        seededWith = seed;
    }
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

}  // namespace

// Copies the property into plain settings, so that the string lists no longer depend on the
// caller's arrays. Null list entries are skipped.
UdpSettings settingsOf(const QOLV_Transport_UDP_Property_t &p, bool ipv6) {
    UdpSettings s;
    s.family = ipv6 ? AF_INET6 : AF_INET;
    s.kind = ipv6 ? 2 : 1;
    s.messageSizeMax = p.parent.message_size_max;
    s.sendBufferSize = p.send_socket_buffer_size;
    s.receiveBufferSize = p.recv_socket_buffer_size;
    s.multicast = p.multicast_enabled != 0;
    s.multicastTtl = p.multicast_ttl;
    // The property says disabled, the setting says enabled, hence the inversion.
    s.multicastLoopback = p.multicast_loopback_disabled == 0;
    // Kept as a number rather than a bool: usableInterfaces tells zero, one and other values
    // apart.
    s.ignoreLoopback = p.ignore_loopback_interface;
    for (int32_t i = 0; i < p.parent.allow_interfaces_list_length; ++i) {
        if (p.parent.allow_interfaces_list[i] != nullptr) s.allow.emplace_back(p.parent.allow_interfaces_list[i]);
    }
    for (int32_t i = 0; i < p.parent.deny_interfaces_list_length; ++i) {
        if (p.parent.deny_interfaces_list[i] != nullptr) s.deny.emplace_back(p.parent.deny_interfaces_list[i]);
    }
    return s;
}

// Yields one entry per address, so an interface with two addresses of the family appears twice. A
// failed query gives an empty list, which callers treat like a host with no usable interface.
std::vector<InterfaceAddress> usableInterfaces(const UdpSettings &settings) {
    std::vector<InterfaceAddress> all;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return all;
    for (ifaddrs *i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != settings.family || (i->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        InterfaceAddress a;
        a.name = i->ifa_name;
        a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        a.multicast = (i->ifa_flags & IFF_MULTICAST) != 0;
        if (settings.family == AF_INET) {
            std::memcpy(a.address + 12, &reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr, 4);
        } else {
            const auto *six = reinterpret_cast<sockaddr_in6 *>(i->ifa_addr);
            if (IN6_IS_ADDR_LINKLOCAL(&six->sin6_addr)) continue;  // needs a scope the locator cannot carry
            std::memcpy(a.address, &six->sin6_addr, 16);
        }
        // An empty allow list admits everything. Deny is tested afterwards and wins when both
        // lists match.
        if (!settings.allow.empty() && !listMatches(settings.allow, a, settings.family)) continue;
        if (listMatches(settings.deny, a, settings.family)) continue;
        all.push_back(a);
    }
    freeifaddrs(list);
    // Loopback goes unless asked for, or (automatic) unless nothing else is up.
    const bool anyOther = std::any_of(all.begin(), all.end(), [](const InterfaceAddress &a) { return !a.loopback; });
    // One drops loopback, zero keeps it, and other values drop it only if another interface
    // survived the lists. With -1, lo beside eth0 goes, while lo alone stays. A non-empty allow
    // list overrides all of this, as loopback is then present only because it was named.
    const bool dropLoopback =
        settings.allow.empty() && (settings.ignoreLoopback == 1 || (settings.ignoreLoopback != 0 && anyOther));
    if (dropLoopback) std::erase_if(all, [](const InterfaceAddress &a) { return a.loopback; });
    return all;
}

// ---- Receive resources --------------------------------------------------------------------

// Datagrams read by one system call: a burst of small samples costs one
// call and one announcement to the readers instead of one each.
constexpr unsigned kBurstDatagrams = 8;

// Buffers, headers and sender addresses for one recvmmsg call. The storage is a single block cut
// into equal slots: with 1500 bytes each, it is 12000 bytes long and datagram 2 starts at offset
// 3000.
struct ReceiveResource::Burst {
    explicit Burst(size_t bufferSize) : size(bufferSize), storage(new uint8_t[bufferSize * kBurstDatagrams]) {}
    // Each call fills the headers afresh (the kernel writes the lengths).
    void prepare() {
        for (unsigned i = 0; i < kBurstDatagrams; ++i) {
            buffers[i] = iovec{storage.get() + i * size, size};
            headers[i] = mmsghdr{};
            headers[i].msg_hdr.msg_name = &from[i];
            // The kernel overwrites this with the length of the sender's address, so it must hold
            // the full capacity again before each call.
            headers[i].msg_hdr.msg_namelen = sizeof from[i];
            headers[i].msg_hdr.msg_iov = &buffers[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
    }
    size_t size;
    // Left uninitialized: pages are touched only as datagrams fill them.
    std::unique_ptr<uint8_t[]> storage;
    iovec buffers[kBurstDatagrams];
    mmsghdr headers[kBurstDatagrams];
    sockaddr_storage from[kBurstDatagrams];
};

// Binds the port on the wildcard address and returns null if a descriptor or the bind fails; the
// destructor then closes whatever was created. A unicast resource is exclusive: without the reuse
// options its bind fails when another socket holds the port.
std::unique_ptr<ReceiveResource> ReceiveResource::open(const UdpSettings &settings, const PRESLocator &locator,
                                                       bool multicast) {
    std::unique_ptr<ReceiveResource> r(new ReceiveResource());
    r->kind_ = settings.kind;
    r->family_ = settings.family;
    r->exclusive_ = !multicast;
    r->port_ = locator.port;
    // Slots never get smaller than 1500 bytes, even when the configured message size is lower. The
    // kernel cuts off what exceeds a slot.
    r->bufferSize_ = size_t(std::max<int32_t>(settings.messageSizeMax, 1500));
    r->fd_ = socket(settings.family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Non-blocking, so that the drain in stop returns at once when the counter is already zero.
    r->wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (r->fd_ < 0 || r->wake_ < 0) return nullptr;
    if (settings.family == AF_INET6) {
        const int only = 1;
        // Has to precede the bind. It keeps the IPv6 socket off the IPv4 side of the port, which a
        // separate IPv4 socket can then bind.
        setsockopt(r->fd_, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    }
    if (multicast) {
        // Every participant of the host listens on the group's port.
        const int on = 1;
        setsockopt(r->fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(r->fd_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    }
    setBufferSize(r->fd_, SO_RCVBUF, settings.receiveBufferSize);
    PRESLocator any = locator;
    // Only the port is taken from the locator for the bind; its address, which may be the group,
    // is used for the join below.
    std::memset(any.address, 0, sizeof any.address);
    sockaddr_storage address;
    const socklen_t length = socketAddressOf(settings, any, &address);
    if (bind(r->fd_, reinterpret_cast<sockaddr *>(&address), length) != 0) return nullptr;
    // Without an interface that takes multicast the port is still held,
    // and only unicast reaches it.
    if (multicast) joinGroup(r->fd_, settings, locator.address);
    // A wake datagram that is lost (a full receive buffer) only delays the
    // end of the thread by this much.
    const timeval backstop{0, 500000};
    setsockopt(r->fd_, SOL_SOCKET, SO_RCVTIMEO, &backstop, sizeof backstop);
    return r;
}

ReceiveResource::~ReceiveResource() {
    // The thread must have ended before the descriptors are closed, or it could go on reading a
    // number the system has given to something else.
    stop();
    if (fd_ >= 0) close(fd_);
    if (wake_ >= 0) close(wake_);
}

// A second start while running returns true and leaves the first routine in place. After a failed
// start the resource is stopped again and can be started anew.
bool ReceiveResource::start(const ReceiveRoutine &routine, const ReceiveThreads &threads) {
    if (running_.exchange(true)) return true;
    routine_ = routine;
    poll_ = ReceivePoll(routine.sends);
    // The routine, the poll state, the burst and the direct socket must all exist before the
    // thread is created, because loop uses them from its first round.
    burst_ = std::make_unique<Burst>(bufferSize_);
    if (exclusive_) direct_ = std::make_shared<DirectSocket>(&ReceiveResource::readLent, this);
    if (!thread_.start(threads, threads.prefix + "R" + std::to_string(port_), &ReceiveResource::run, this)) {
        direct_.reset();
        burst_.reset();
        running_.store(false);
        return false;
    }
    // Opened only once the thread runs, since it is loop that answers requests to borrow the
    // socket.
    if (direct_) DirectSocket::open(direct_);
    return true;
}

// Without a factory from the caller a default one is made and owned here. On failure an owned
// factory is deleted again and factory_ is null, so join must follow only a successful start.
bool ReceiverThread::start(const ReceiveThreads &threads, const std::string &name, void *(*routine)(void *),
                           void *arg) {
    ownsFactory_ = threads.factory == nullptr;
    factory_ = ownsFactory_ ? ZUVOsapiThreadFactory_newDefault() : threads.factory;
    thread_ = factory_ == nullptr
                  ? nullptr
                  : ZUVOsapiThreadFactory_createThread(
                        factory_, name.c_str(), threads.priority, threads.options | ZUV_OSAPI_THREAD_OPTION_STDIO,
                        threads.stackSize, threads.cpus.count > 0 ? &threads.cpus : nullptr, routine, arg);
    if (thread_ != nullptr) return true;
    if (ownsFactory_ && factory_ != nullptr) ZUVOsapiThreadFactory_delete(factory_);
    factory_ = nullptr;
    return false;
}

void ReceiverThread::join() {
    // The thread goes before the factory that made it, and a factory supplied by the caller is
    // left alone.
    ZUVOsapiThreadFactory_deleteThread(factory_, thread_);
    if (ownsFactory_) ZUVOsapiThreadFactory_delete(factory_);
    factory_ = nullptr;
    thread_ = nullptr;
}

// The exchange lets one caller through, so repeated stops, including the one from the destructor,
// do nothing. Clearing running_ comes before the wake-ups: a woken thread that still saw it set
// would go back to waiting.
void ReceiveResource::stop() {
    if (!running_.exchange(false)) return;
    const uint64_t one = 1;
    // Ends the poll of the shared mode. The exclusive mode blocks in recvmmsg and does not watch
    // this descriptor, so it needs the datagram sent next.
    [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
    if (exclusive_) wakeReceiver();
    // The receive thread may instead be asleep while its socket is lent out, where a datagram
    // would not reach it.
    if (direct_) direct_->wakeLender();
    thread_.join();
    // No waiting thread reads the socket after this.
    if (direct_) DirectSocket::close(direct_);
    direct_.reset();
    // A later start waits afresh.
    uint64_t drained = 0;
    // Resets the counter to zero. Left set, it would make the poll of the next run report a wake
    // at once and end the new thread.
    [[maybe_unused]] const ssize_t m = read(wake_, &drained, sizeof drained);
}

void *ReceiveResource::run(void *self) {
    static_cast<ReceiveResource *>(self)->loop();
    return nullptr;
}

// Sends an empty datagram from the socket to its own port over loopback, which works because the
// bind was to the wildcard address. It is kept to exclusive ports: on a shared one the kernel
// could hand it to another socket.
void ReceiveResource::wakeReceiver() {
    PRESLocator self{};
    self.kind = kind_;
    self.port = port_;
    if (family_ == AF_INET) {
        const uint8_t loopback[4] = {127, 0, 0, 1};
        std::memcpy(self.address + 12, loopback, 4);
    } else {
        self.address[15] = 1;
    }
    UdpSettings settings;
    settings.family = family_;
    sockaddr_storage address;
    const socklen_t length = socketAddressOf(settings, self, &address);
    [[maybe_unused]] const ssize_t n = sendto(fd_, nullptr, 0, 0, reinterpret_cast<sockaddr *>(&address), length);
}

void ReceiveResource::loop() {
    Burst &burst = *burst_;
    if (exclusive_) {
        // One call per burst: it waits for the first datagram and takes
        // those that came with it, with no poll before it.  An answer
        // expected soon is looked for first without waiting.  A waiting
        // thread that asked for the socket has it at the end of a burst.
        while (running_.load(std::memory_order_acquire)) {
            if (direct_->lendIfAsked()) {
                // Nothing may be read here meanwhile, as the borrower fills the same burst through
                // readLent. The jump back to the top tests running_ before reading again.
                direct_->sleepWhileLent(running_);
                continue;
            }
            // Any non-zero result ends the look, an error as well as data, and so does a request
            // for the socket. Going back to the top then serves that request or sees the end of
            // the run.
            if (poll_.look([&] { return receiveBurst(burst, MSG_DONTWAIT) != 0 || direct_->asked(); }, running_)) {
                continue;
            }
            // Blocks for the first datagram only, then takes what is queued up to the size of the
            // burst. The receive timeout set in open makes it return 0 after half a second of
            // silence, so running_ is tested again.
            receiveBurst(burst, MSG_WAITFORONE);
        }
        return;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (running_.load(std::memory_order_acquire)) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Checked before the data, so a stop is not held up by traffic that keeps arriving.
        if ((fds[1].revents & POLLIN) != 0) break;
        // What arrived meanwhile is read before waiting again.
        while (running_.load(std::memory_order_acquire) && receiveBurst(burst, MSG_DONTWAIT) == int(kBurstDatagrams)) {}
    }
}

// Returns the number of datagrams read, counting empty and dropped ones, 0 if nothing came or a
// signal interrupted, and -1 on an error or when the run is ending.
int ReceiveResource::receiveBurst(Burst &burst, int flags) {
    burst.prepare();
    const int n = recvmmsg(fd_, burst.headers, kBurstDatagrams, flags, nullptr);
    if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    // The thread is ending: what came with the wake datagram is not handed on.
    if (!running_.load(std::memory_order_acquire)) return -1;
    if (n > 0) poll_.noteArrival(ReceivePoll::nowNs());
    for (unsigned i = 0; i < unsigned(n); ++i) handOn(burst, i);
    // Called once after the whole burst has been handed on, so readers can be announced to once
    // for up to 8 datagrams.
    if (n > 0 && routine_.onBurstEnd != nullptr) routine_.onBurstEnd(routine_.data);
    return n;
}

// Lets a borrowing thread read a burst without waiting. It shares burst_ and poll_ with loop, so
// it may run only while the receive thread has lent the socket.
int ReceiveResource::readLent(void *self) {
    auto *resource = static_cast<ReceiveResource *>(self);
    return resource->receiveBurst(*resource->burst_, MSG_DONTWAIT);
}

void ReceiveResource::handOn(const Burst &burst, unsigned index) {
    const uint32_t n = burst.headers[index].msg_len;
    // Empty datagrams carry no message; a wake datagram is one of them. Neither they nor dropped
    // ones enter the counters.
    if (n == 0 || dropReceived()) return;
    received_.fetch_add(1, std::memory_order_relaxed);
    receivedBytes_.fetch_add(n, std::memory_order_relaxed);
    const sockaddr_storage &from = burst.from[index];
    PRESLocator source{};
    source.kind = kind_;
    if (from.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&from);
        std::memcpy(source.address + 12, &a->sin_addr, 4);
        source.port = ntohs(a->sin_port);
    } else if (from.ss_family == AF_INET6) {
        const auto *a = reinterpret_cast<const sockaddr_in6 *>(&from);
        std::memcpy(source.address, &a->sin6_addr, 16);
        source.port = ntohs(a->sin6_port);
    }
    // The pointer leads into the burst's storage, which later bursts overwrite, so the routine
    // must use or copy the bytes before it returns.
    routine_.onDatagram(routine_.data, source, burst.storage.get() + index * burst.size, n);
}

// ---- Sending ---------------------------------------------------------------------------------

UdpSender::~UdpSender() {
    const int fd = fd_.load();
    if (fd >= 0) close(fd);
    for (size_t i = 0; i < connectedCount_.load(); ++i) close(connected_[i].fd);
}

namespace {

bool sameDestination(const PRESLocator &a, const PRESLocator &b) {
    return a.port == b.port && a.kind == b.kind && std::memcmp(a.address, b.address, sizeof a.address) == 0;
}

// Equal destinations give equal hashes. Different ones may collide, which only makes them share a
// heat counter; sameDestination decides what really matches.
size_t hashOf(const PRESLocator &destination) {
    size_t h = destination.port * 2654435761u;
    for (uint8_t octet : destination.address) h = h * 31 + octet;
    return h;
}

}  // namespace

// Finds the destination's own connected socket, or returns -1 to send through the shared one. The
// lookup takes no lock: the acquire load pairs with the release in connectLocked, and entries
// below the count do not change once published.
int UdpSender::connectedTo(const PRESLocator &destination) {
    const size_t count = connectedCount_.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i) {
        if (sameDestination(connected_[i].destination, destination)) return connected_[i].fd;
    }
    // When the table is full, new destinations stay on the shared socket, as entries are kept
    // until the sender is destroyed. Multicast stays there too, because only openLocked sets the
    // hop limit, loop and interface options.
    if (count >= kConnectedMax || destination.kind != settings_.kind || destination.port == 0 ||
        destination.port > 0xffff || isMulticastAddress(destination.address)) {
        return -1;
    }
    std::atomic<uint32_t> &heat = heat_[hashOf(destination) % heat_.size()];
    // The first kConnectAfter - 1 sends counted in a slot return here, so rarely used destinations
    // do not take up a descriptor and a table entry.
    if (heat.fetch_add(1, std::memory_order_relaxed) + 1 < kConnectAfter) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    const int fd = connectLocked(destination);
    if (fd < 0) heat.store(0, std::memory_order_relaxed);  // tried again after as many datagrams
    return fd;
}

// The caller holds mutex_. The table is searched again because another thread may have connected
// the same destination between the unlocked lookup and the lock.
int UdpSender::connectLocked(const PRESLocator &destination) {
    const size_t count = connectedCount_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count; ++i) {
        if (sameDestination(connected_[i].destination, destination)) return connected_[i].fd;
    }
    if (count >= kConnectedMax) return -1;
    sockaddr_storage address;
    const socklen_t length = socketAddressOf(settings_, destination, &address);
    const int fd = socket(settings_.family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    setBufferSize(fd, SO_SNDBUF, settings_.sendBufferSize);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    connected_[count] = Connected{destination, fd};
    // Published after the entry is written, so a reader that sees the new count also sees the
    // complete entry.
    connectedCount_.store(count + 1, std::memory_order_release);
    return fd;
}

// The peer was fixed by connect, so the message names no address.
bool UdpSender::sendConnected(int fd, const iovec *buffers, size_t count) {
    msghdr message{};
    message.msg_iov = const_cast<iovec *>(buffers);
    message.msg_iovlen = count;
    ssize_t n = sendmsg(fd, &message, 0);
    // A refusal the port sent back for an earlier datagram is told once,
    // on the next send: this datagram still goes.
    if (n < 0 && errno == ECONNREFUSED) n = sendmsg(fd, &message, 0);
    if (n < 0) return false;
    sent_.fetch_add(1, std::memory_order_relaxed);
    sentBytes_.fetch_add(uint64_t(n), std::memory_order_relaxed);
    return true;
}

// The caller holds mutex_. The first test covers a thread that waited for the lock while another
// opened the socket. A failure leaves fd_ negative, so the next send tries again.
bool UdpSender::openLocked() {
    if (fd_.load() >= 0) return true;
    const int fd = socket(settings_.family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    setBufferSize(fd, SO_SNDBUF, settings_.sendBufferSize);
    const std::vector<InterfaceAddress> interfaces = usableInterfaces(settings_);
    const auto out =
        std::find_if(interfaces.begin(), interfaces.end(), [](const InterfaceAddress &i) { return i.multicast; });
    // Multicast leaves only through an interface the settings allow.
    multicastOut_ = settings_.multicast && out != interfaces.end();
    if (multicastOut_) {
        const int ttl = settings_.multicastTtl;
        const int loop = settings_.multicastLoopback ? 1 : 0;
        if (settings_.family == AF_INET) {
            setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
            setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
            in_addr address;
            std::memcpy(&address, out->address + 12, 4);
            setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof address);
        } else {
            setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &ttl, sizeof ttl);
            setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, &loop, sizeof loop);
            const unsigned index = if_nametoindex(out->name.c_str());
            setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &index, sizeof index);
        }
    }
    // Stored last: prepare reads fd_ without the lock, and once it sees a descriptor it relies on
    // multicastOut_ and the options being set.
    fd_.store(fd);
    return true;
}

// Checks the destination, opens the shared socket on first use and fills the address. False means
// nothing can go there: another kind, a port outside 1 to 65535, no socket, or multicast with no
// way out.
bool UdpSender::prepare(const PRESLocator &destination, sockaddr_storage *address, socklen_t *length) {
    if (destination.kind != settings_.kind || destination.port == 0 || destination.port > 0xffff) return false;
    if (fd_.load(std::memory_order_acquire) < 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!openLocked()) return false;
    }
    if (isMulticastAddress(destination.address) && !multicastOut_) return false;
    *length = socketAddressOf(settings_, destination, address);
    return true;
}

// Uses the destination's connected socket if it has one. Only this method looks there and adds
// heat; sendAll and sendToEach go through the shared socket.
bool UdpSender::send(const PRESLocator &destination, const iovec *buffers, size_t count) {
    const int connected = connectedTo(destination);
    if (connected >= 0) return sendConnected(connected, buffers, count);
    sockaddr_storage address;
    msghdr message{};
    if (!prepare(destination, &address, &message.msg_namelen)) return false;
    message.msg_name = &address;
    message.msg_iov = const_cast<iovec *>(buffers);
    message.msg_iovlen = count;
    const ssize_t n = sendmsg(fd_.load(std::memory_order_relaxed), &message, 0);
    if (n < 0) return false;
    sent_.fetch_add(1, std::memory_order_relaxed);
    sentBytes_.fetch_add(uint64_t(n), std::memory_order_relaxed);
    return true;
}

// Returns how many datagrams went, always a run from the front, so a caller can tell where sending
// stopped.
size_t UdpSender::sendAll(const PRESLocator &destination, const GatheredDatagram *datagrams, size_t count) {
    sockaddr_storage address;
    socklen_t length = 0;
    if (count == 0 || !prepare(destination, &address, &length)) return 0;
    // The datagrams of a sample in fragments go together: the receiver,
    // woken by the first, finds the others already queued.
    constexpr size_t kPerCall = 16;
    mmsghdr headers[kPerCall];
    size_t done = 0;
    while (done < count) {
        const size_t batch = std::min(kPerCall, count - done);
        for (size_t i = 0; i < batch; ++i) {
            headers[i] = mmsghdr{};
            headers[i].msg_hdr.msg_name = &address;
            headers[i].msg_hdr.msg_namelen = length;
            headers[i].msg_hdr.msg_iov = const_cast<iovec *>(datagrams[done + i].buffers);
            headers[i].msg_hdr.msg_iovlen = datagrams[done + i].count;
        }
        const int n = sendmmsg(fd_.load(std::memory_order_relaxed), headers, unsigned(batch), 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) sentBytes_.fetch_add(headers[i].msg_len, std::memory_order_relaxed);
        sent_.fetch_add(uint64_t(n), std::memory_order_relaxed);
        // The kernel may accept part of a batch. Of 40 datagrams, if the first call takes 16 and
        // the second only 5, done is 21 and the next batch starts with datagram 21.
        done += size_t(n);
    }
    return done;
}

// Sends the same buffers to many destinations and returns how many sends were accepted. Unlike
// sendAll it carries on past a failure, so the count does not tell which destinations were
// reached.
size_t UdpSender::sendToEach(const PRESLocator *destinations, size_t destinationCount, const iovec *buffers,
                             size_t count) {
    constexpr size_t kPerCall = 16;
    sockaddr_storage addresses[kPerCall];
    mmsghdr headers[kPerCall];
    size_t went = 0;
    size_t next = 0;
    while (next < destinationCount) {
        // Destinations nothing can go to are left out of the call.
        size_t batch = 0;
        for (; next < destinationCount && batch < kPerCall; ++next) {
            headers[batch] = mmsghdr{};
            // A refused destination does not advance batch, so the next one reuses its slot. If 2
            // of the first 18 are refused, one call still carries 16.
            if (!prepare(destinations[next], &addresses[batch], &headers[batch].msg_hdr.msg_namelen)) continue;
            headers[batch].msg_hdr.msg_name = &addresses[batch];
            headers[batch].msg_hdr.msg_iov = const_cast<iovec *>(buffers);
            headers[batch].msg_hdr.msg_iovlen = count;
            ++batch;
        }
        size_t done = 0;
        while (done < batch) {
            const int n = sendmmsg(fd_.load(std::memory_order_relaxed), headers + done, unsigned(batch - done), 0);
            if (n < 0 && errno == EINTR) continue;
            // The one that failed is skipped: the others still go.
            if (n <= 0) {
                // The kernel stops at the first datagram it cannot send and reports the error only
                // when that one leads the call. With the third of five failing, one call returns
                // 2, the next fails, done moves to 3 and the last two follow: went is 4.
                ++done;
                continue;
            }
            for (int i = 0; i < n; ++i)
                sentBytes_.fetch_add(headers[done + size_t(i)].msg_len, std::memory_order_relaxed);
            sent_.fetch_add(uint64_t(n), std::memory_order_relaxed);
            done += size_t(n);
            went += size_t(n);
        }
    }
    return went;
}

// ---- The drop seam ------------------------------------------------------------------------------

void setReceiveDropShare(double share, uint64_t seed) {
    if (share < 0) share = 0;
    if (share > 1) share = 1;
    gDropSeed.store(seed, std::memory_order_relaxed);
    // Scaled to 32-bit draws: 0.25 becomes 1073741824, and 1 becomes 4294967296, which is above
    // every draw, so everything is dropped.
    gDropThreshold.store(uint64_t(share * 4294967296.0), std::memory_order_relaxed);
}

bool dropReceived() {
    const uint64_t threshold = gDropThreshold.load(std::memory_order_relaxed);
    // The upper 32 bits of a draw are compared with the threshold. With a share of zero no number
    // is drawn, so normal receiving costs one atomic load.
    return threshold != 0 && (nextRandom() >> 32) < threshold;
}

}  // namespace zuv::netio

// Gives the drop share C linkage and exports it, so it can be set from outside the library without
// the C++ header.
extern "C" ZUV_CORE_EXPORT void ZUVNetio_setReceiveDropShare(double share, uint64_t seed) {
    zuv::netio::setReceiveDropShare(share, seed);
}
