// Entry ports reserved process-wide: a unicast receive port is held by one
// reservation at a time, a multicast group port may be shared.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "netio/datagram_io.h"
#include "netio/netio_private.h"
#include "netio/shmem_transport.h"

namespace zuv::netio {

// Reserves ports in one process-wide registry and routes a configurator's sends and receives to
// its UDP or shared-memory plug-in. Reserving checks the registry, opens the transport's receiver
// and records a Reservation, which the caller's handle points to; releasing undoes the record
// under the lock and deletes the reservation after it. Receivers run only between startReceiving
// and stopReceiving, and ports reserved meanwhile join at once. Where both locks are needed, the
// configurator's is taken before the registry's, and the registry's lock guards the reservation
// and linger lists.
struct Reservation {
    int32_t kind = 0;
    uint32_t port = 0;
    bool multicast = false;
    ZUVNetioConfiguratorImpl *owner = nullptr;
    // The socket, for a plug-in that opens them; a receiving configurator
    // holds it too, so that it outlives the reservation.
    std::shared_ptr<PortReceiver> resource;
};

}  // namespace zuv::netio

using zuv::netio::Reservation;

namespace {

using Key = std::pair<int32_t, uint32_t>;

// Unicast and multicast holders are counted apart, so a group port and a unicast port of the same
// number do not exclude each other. An entry is erased when its count reaches zero, which lets
// count() serve as the test for a held port.
struct Registry {
    std::mutex mutex;
    std::map<Key, int32_t> unicast;    // holders (0 or 1)
    std::map<Key, int32_t> multicast;  // holders
    int32_t nextIndex = 0;
    int32_t linger = 0;
};

// Never destroyed, so a configurator released late in the process's exit still finds the lock and
// the tables.
Registry &registry() {
    static Registry *r = new Registry();  // lives for the process
    return *r;
}

bool isMulticast(const uint8_t a[16]) {
    if (a[0] == 0xff) {
        return true;
    }
    for (int i = 0; i < 12; ++i) {
        if (a[i] != 0) {
            return false;
        }
    }
    return a[12] >= 224 && a[12] <= 239;
}

// Removes the reservation from the registry; the caller holds the lock.
void unregisterLocked(Registry &r, Reservation *reservation) {
    auto &table = reservation->multicast ? r.multicast : r.unicast;
    auto it = table.find(Key(reservation->kind, reservation->port));
    // With two holders of a group port, the first release leaves 1 and the second erases the
    // entry.
    if (it != table.end() && --it->second <= 0) {
        table.erase(it);
    }
    ZUVNetioConfiguratorImpl *owner = reservation->owner;
    owner->reservations.erase(std::remove(owner->reservations.begin(), owner->reservations.end(), reservation),
                              owner->reservations.end());
    // The linger is copied at release time, so a later change of the setting does not touch ports
    // already released.
    if (r.linger > 0) {
        owner->lingering.push_back(r.linger);
    }
}

}  // namespace

namespace zuv::netio {

// Empties the list under the lock and deletes afterwards. The loop ends because unregisterLocked
// takes each reservation out of the same list it reads.
void releaseAllEntryPorts(ZUVNetioConfiguratorImpl *impl) {
    std::vector<Reservation *> gone;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        while (!impl->reservations.empty()) {
            Reservation *reservation = impl->reservations.back();
            unregisterLocked(r, reservation);
            gone.push_back(reservation);
        }
    }
    // Their receive threads end outside the registry's lock.
    for (Reservation *reservation : gone) delete reservation;
}

// The first installed plug-in of the kind wins. Removed plug-ins leave null entries, since the
// list is addressed by index, hence the check.
UdpPluginSockets *socketsForKind(ZUVNetioConfiguratorImpl *impl, int32_t kind) {
    for (const auto &entry : impl->installed) {
        if (entry == nullptr) continue;
        UdpPluginSockets *sockets = udpSocketsOf(entry->plugin);
        if (sockets != nullptr && sockets->settings.kind == kind) return sockets;
    }
    return nullptr;
}

ShmemPluginParts *shmemForKind(ZUVNetioConfiguratorImpl *impl, int32_t kind) {
    for (const auto &entry : impl->installed) {
        if (entry == nullptr) continue;
        ShmemPluginParts *parts = shmemPartsOf(entry->plugin);
        if (parts != nullptr && parts->settings.kind == kind) return parts;
    }
    return nullptr;
}

// Does nothing, successfully, when the configurator is not receiving, when the port has no
// receiver of its own, or when the receiver is already held; the last keeps a receiver from being
// started twice.
bool startIfReceiving(ZUVNetioConfiguratorImpl *impl, const std::shared_ptr<PortReceiver> &resource) {
    if (!impl->receiving || resource == nullptr) return true;
    if (std::find(impl->receivers.begin(), impl->receivers.end(), resource) != impl->receivers.end()) return true;
    // Held before it is started, so stopReceiving also reaches a receiver whose start failed.
    impl->receivers.push_back(resource);
    return resource->start(impl->routine, impl->receiveThreads);
}

bool opensSockets(ZUVNetioConfigurator *configurator) {
    if (configurator == nullptr || configurator->impl == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(configurator->impl->mutex);
    return socketsForKind(configurator->impl, 1) != nullptr || socketsForKind(configurator->impl, 2) != nullptr ||
           shmemForKind(configurator->impl, QOLV_TRANSPORT_CLASSID_SHMEM) != nullptr;
}

bool startReceiving(ZUVNetioConfigurator *configurator, const ReceiveRoutine &routine, const ReceiveThreads &threads) {
    if (configurator == nullptr || configurator->impl == nullptr) return false;
    ZUVNetioConfiguratorImpl *impl = configurator->impl;
    std::lock_guard<std::recursive_mutex> lock(impl->mutex);
    impl->routine = routine;
    // The receive threads read this counter through a pointer into impl, so they must be stopped
    // before impl goes away.
    impl->routine.sends = &impl->sends;
    impl->receiveThreads = threads;
    // Must be set before the loop below: startIfReceiving starts nothing while it is false.
    impl->receiving = true;
    Registry &r = registry();
    std::lock_guard<std::mutex> held(r.mutex);
    bool ok = true;
    // The call stands before "&& ok" so that one failure does not keep the remaining receivers
    // from being started.
    for (Reservation *reservation : impl->reservations) ok = startIfReceiving(impl, reservation->resource) && ok;
    return ok;
}

// Ends reception but keeps the reservations: their ports stay held, and a later startReceiving
// starts their receivers again. Swapping the list out under the lock lets the stops run without
// it.
void stopReceiving(ZUVNetioConfigurator *configurator) {
    if (configurator == nullptr || configurator->impl == nullptr) return;
    ZUVNetioConfiguratorImpl *impl = configurator->impl;
    std::vector<std::shared_ptr<PortReceiver>> receivers;
    {
        std::lock_guard<std::recursive_mutex> lock(impl->mutex);
        impl->receiving = false;
        receivers.swap(impl->receivers);
    }
    // Not under the configurator's lock: a receive thread may be sending.
    // A socket whose reservation was released closes here.
    for (const auto &r : receivers) r->stop();
}

// The shared-memory plug-in of a locator kind, held for a send made
// without the configurator's lock: a sender waiting for room in a queue
// holds up no other send (nor the receive threads' answers).
static std::shared_ptr<ShmemPluginParts> shmemToSendThrough(ZUVNetioConfiguratorImpl *impl, int32_t kind) {
    std::lock_guard<std::recursive_mutex> lock(impl->mutex);
    for (const auto &entry : impl->installed) {
        if (entry == nullptr) continue;
        std::shared_ptr<ShmemPluginParts> parts = shmemPartsHeldOf(entry->plugin);
        if (parts != nullptr && parts->settings.kind == kind) return parts;
    }
    return nullptr;
}

// Shared memory is tried first and sends without the configurator's lock; the UDP sender is used
// under it. The message is counted before the transport is looked up, so a send that finds none
// counts too.
bool sendTo(ZUVNetioConfigurator *configurator, const PRESLocator &destination, const iovec *buffers, size_t count) {
    if (configurator == nullptr || configurator->impl == nullptr) return false;
    configurator->impl->sends.fetch_add(1, std::memory_order_relaxed);
    if (const auto queues = shmemToSendThrough(configurator->impl, destination.kind)) {
        return queues->sender.send(destination, buffers, count);
    }
    std::lock_guard<std::recursive_mutex> lock(configurator->impl->mutex);
    UdpPluginSockets *sockets = socketsForKind(configurator->impl, destination.kind);
    return sockets != nullptr && sockets->sender.send(destination, buffers, count);
}

// Sends the datagrams in order to one destination and returns how many went. Over shared memory it
// stops at the first failure, so if the third of five fails the result is 2 and the last two are
// not tried. The whole batch adds one to the send count, however many datagrams it holds.
size_t sendAllTo(ZUVNetioConfigurator *configurator, const PRESLocator &destination, const GatheredDatagram *datagrams,
                 size_t count) {
    if (configurator == nullptr || configurator->impl == nullptr) return 0;
    configurator->impl->sends.fetch_add(1, std::memory_order_relaxed);
    if (const auto queues = shmemToSendThrough(configurator->impl, destination.kind)) {
        size_t sent = 0;
        while (sent < count && queues->sender.send(destination, datagrams[sent].buffers, datagrams[sent].count)) ++sent;
        return sent;
    }
    std::lock_guard<std::recursive_mutex> lock(configurator->impl->mutex);
    UdpPluginSockets *sockets = socketsForKind(configurator->impl, destination.kind);
    return sockets != nullptr ? sockets->sender.sendAll(destination, datagrams, count) : 0;
}

// Sends one message to several destinations and returns how many it went to. When all share one
// kind that shared memory does not serve, the UDP sender gets them in a single call, counted as
// one send. Otherwise each destination goes through sendTo, which picks its transport and counts
// it separately; a failure there does not stop the rest.
size_t sendToEach(ZUVNetioConfigurator *configurator, const PRESLocator *destinations, size_t destinationCount,
                  const iovec *buffers, size_t count) {
    if (configurator == nullptr || configurator->impl == nullptr || destinationCount == 0) return 0;
    const int32_t kind = destinations[0].kind;
    const bool oneKind = std::all_of(destinations, destinations + destinationCount,
                                     [kind](const PRESLocator &d) { return d.kind == kind; });
    if (oneKind && shmemToSendThrough(configurator->impl, kind) == nullptr) {
        configurator->impl->sends.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard<std::recursive_mutex> lock(configurator->impl->mutex);
        UdpPluginSockets *sockets = socketsForKind(configurator->impl, kind);
        return sockets != nullptr ? sockets->sender.sendToEach(destinations, destinationCount, buffers, count) : 0;
    }
    size_t went = 0;
    for (size_t i = 0; i < destinationCount; ++i) went += sendTo(configurator, destinations[i], buffers, count) ? 1 : 0;
    return went;
}

// Gives the limit of the transport sendTo would choose for the kind, shared memory before UDP, or
// 0 when neither is installed.
int32_t messageSizeMax(ZUVNetioConfigurator *configurator, int32_t kind) {
    if (configurator == nullptr || configurator->impl == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(configurator->impl->mutex);
    if (ShmemPluginParts *queues = shmemForKind(configurator->impl, kind)) {
        return int32_t(queues->settings.queue.messageSizeMax);
    }
    UdpPluginSockets *sockets = socketsForKind(configurator->impl, kind);
    return sockets != nullptr ? sockets->settings.messageSizeMax : 0;
}

bool reachesShmem(ZUVNetioConfigurator *configurator, const PRESLocator &destination) {
    if (configurator == nullptr || configurator->impl == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(configurator->impl->mutex);
    ShmemPluginParts *queues = shmemForKind(configurator->impl, destination.kind);
    return queues != nullptr && isLocalShmemLocator(destination, queues->settings.kind);
}

// Asks the sender about this very destination rather than the local settings, since the receiving
// queue has its own limit. The plug-in is held by pointer, so the configurator's lock is free
// during the question.
uint32_t shmemMessageSizeMaxTo(ZUVNetioConfigurator *configurator, const PRESLocator &destination) {
    if (configurator == nullptr || configurator->impl == nullptr) return 0;
    const auto queues = shmemToSendThrough(configurator->impl, destination.kind);
    return queues != nullptr ? queues->sender.messageSizeMaxAt(destination) : 0;
}

}  // namespace zuv::netio

extern "C" {

// Returns 1 with the handle filled, or 0 with the handle untouched. Both locks are held
// throughout, so two threads asking for the same unicast port cannot both pass the check.
int ZUVNetioConfigurator_reserveEntryPort(ZUVNetioConfigurator *self, ZUVNetioEntryPort *handle, const char *,
                                          const PRESLocator *locator, REDAWorker *) {
    if (self == nullptr || self->impl == nullptr || handle == nullptr || locator == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> own(self->impl->mutex);
    if (self->impl->shutDown) {
        return 0;
    }
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const bool multicast = isMulticast(locator->address);
    // The address is not part of the key: two unicast addresses with the same kind and port
    // compete for one reservation.
    const Key key(locator->kind, locator->port);
    if (!multicast && r.unicast.count(key) != 0) {
        return 0;
    }
    // A transport with sockets holds the port for real: another process
    // holding it refuses the reservation.
    std::shared_ptr<zuv::netio::PortReceiver> resource;
    if (zuv::netio::UdpPluginSockets *sockets = zuv::netio::socketsForKind(self->impl, locator->kind)) {
        if (multicast && !sockets->settings.multicast) return 0;
        resource = zuv::netio::ReceiveResource::open(sockets->settings, *locator, multicast);
        if (resource == nullptr) return 0;
    } else if (zuv::netio::ShmemPluginParts *queues = zuv::netio::shmemForKind(self->impl, locator->kind)) {
        // A queue per unicast port; another live participant of the host
        // holding it refuses the reservation, as a held socket does.
        if (!multicast) {
            resource = zuv::netio::ShmemReceiver::open(queues->settings, locator->port);
            if (resource == nullptr) return 0;
        }
    }
    auto *reservation = new (std::nothrow) Reservation();
    if (reservation == nullptr) {
        return 0;
    }
    reservation->resource = std::move(resource);
    zuv::netio::startIfReceiving(self->impl, reservation->resource);
    try {
        self->impl->reservations.push_back(reservation);
        // operator[] makes a missing count as 0, so the first holder brings it to 1. Either this
        // or the push_back may throw for want of memory; the handler then takes the reservation
        // out of the list again.
        ++(multicast ? r.multicast : r.unicast)[key];
    } catch (...) {
        self->impl->reservations.erase(
            std::remove(self->impl->reservations.begin(), self->impl->reservations.end(), reservation),
            self->impl->reservations.end());
        delete reservation;
        return 0;
    }
    // Filled in after the list already holds the reservation; the registry's lock keeps others
    // from seeing it half made. unregisterLocked later relies on these four fields.
    reservation->kind = locator->kind;
    reservation->port = locator->port;
    reservation->multicast = multicast;
    reservation->owner = self->impl;
    handle->reference = reservation;
    handle->index = r.nextIndex++ & 0x7fffffff;
    return 1;
}

int ZUVNetioConfigurator_releaseEntryPort(ZUVNetioConfigurator *self, ZUVNetioEntryPort *handle, REDAWorker *) {
    if (self == nullptr || self->impl == nullptr || handle == nullptr) {
        return 0;
    }
    auto *reservation = static_cast<Reservation *>(handle->reference);
    // The handle is cleared before anything is checked, so a second release through it returns 0.
    handle->reference = nullptr;
    handle->index = -1;
    if (reservation == nullptr) {
        return 0;
    }
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto &held = self->impl->reservations;
        // Compares pointers only, so a reservation that is already gone or belongs to another
        // configurator is refused without being read.
        if (std::find(held.begin(), held.end(), reservation) == held.end()) {
            return 0;
        }
        unregisterLocked(r, reservation);
    }
    delete reservation;  // its receive thread ends outside the registry's lock
    return 1;
}

// Reports whether released ports still linger, and each call uses up one check. After a release
// with a linger of 2, two calls report 1 and the third reports 0.
int ZUVNetioConfigurator_checkActiveEntryPorts(ZUVNetioConfigurator *self, int *active, REDAWorker *) {
    if (self == nullptr || self->impl == nullptr || active == nullptr) {
        return 0;
    }
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto &lingering = self->impl->lingering;
    *active = lingering.empty() ? 0 : 1;
    for (int32_t &checks : lingering) {
        --checks;
    }
    lingering.erase(std::remove_if(lingering.begin(), lingering.end(), [](int32_t c) { return c <= 0; }),
                    lingering.end());
    return 1;
}

// Answers for the whole process, whichever configurator holds the port, and for unicast only:
// shared group ports and lingering ones do not count.
int ZUVNetioEntryPort_isReserved(int32_t kind, uint32_t port) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.unicast.count(Key(kind, port)) != 0 ? 1 : 0;
}

void ZUVNetioEntryPort_setReleaseLinger(int32_t checks) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.linger = checks < 0 ? 0 : checks;
}

}  // extern "C"
