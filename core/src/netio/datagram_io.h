// What the wire protocol uses of the configurator: the receive routine of
// its entry ports' sockets and sending through its UDP plug-ins.
#ifndef QOLVCORE_NETIO_DATAGRAM_IO_H
#define QOLVCORE_NETIO_DATAGRAM_IO_H

#include <sys/uio.h>

#include <cstdint>
#include <vector>

#include "netio/udp_socket.h"

struct ZUVNetioConfigurator;
struct ZUVOsapiThreadFactory;

namespace zuv::netio {

// Whether a plug-in that opens sockets is installed.
bool opensSockets(ZUVNetioConfigurator *configurator);
// Every entry port with a socket (now or reserved later) gets a receive
// thread, made as threads says, that hands its datagrams to the routine.
// False when a thread cannot be started.
bool startReceiving(ZUVNetioConfigurator *configurator, const ReceiveRoutine &routine, const ReceiveThreads &threads);
// Ends the receive threads; the routine is not called after it returns.
void stopReceiving(ZUVNetioConfigurator *configurator);
// Sends one datagram through the plug-in of the locator's kind.
bool sendTo(ZUVNetioConfigurator *configurator, const PRESLocator &destination, const iovec *buffers, size_t count);
// Sends datagrams to one destination through the plug-in of its kind, in
// as few system calls as the platform allows; how many went.
size_t sendAllTo(ZUVNetioConfigurator *configurator, const PRESLocator &destination, const GatheredDatagram *datagrams,
                 size_t count);
// Sends one datagram to each destination, those of one UDP plug-in in as
// few system calls as the platform allows; how many destinations it went to.
size_t sendToEach(ZUVNetioConfigurator *configurator, const PRESLocator *destinations, size_t destinationCount,
                  const iovec *buffers, size_t count);
// The largest datagram the plug-in of a kind sends (0: no such plug-in).
int32_t messageSizeMax(ZUVNetioConfigurator *configurator, int32_t kind);
// Whether the locator is a shared-memory queue of this host and user that
// an installed plug-in sends to.
bool reachesShmem(ZUVNetioConfigurator *configurator, const PRESLocator &destination);
// The largest message the shared-memory queue a locator names takes, as
// its owner made it (0: not such a queue, or none there now).
uint32_t shmemMessageSizeMaxTo(ZUVNetioConfigurator *configurator, const PRESLocator &destination);

}  // namespace zuv::netio

#endif
