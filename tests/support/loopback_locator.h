// The UDPv4 locator of a port on 127.0.0.1: where the wire tests, and the
// fuzz targets that replay exchanges, address their own sockets.
#ifndef QOLV_TEST_LOOPBACK_LOCATOR_H
#define QOLV_TEST_LOOPBACK_LOCATOR_H

#include <cstdint>

#include "qolvcore/base_types.h"

namespace qolvtest {

inline PRESLocator loopbackLocator(uint32_t port) {
    PRESLocator l{};
    l.kind = 1;  // UDPv4
    l.port = port;
    l.address[12] = 127;
    l.address[15] = 1;
    return l;
}

}  // namespace qolvtest

#endif
