// The exchange the stateful reliability fuzz target replays and its seed
// capture records: a local participant's reliable reader and writer matched
// with a remote participant's writer and reader, the settings of both
// writers and the samples each publishes.  Both programs take them from
// here, so that the captured datagrams speak of what the target's own
// endpoints hold.
#ifndef QOLV_FUZZ_RELIABILITY_EXCHANGE_H
#define QOLV_FUZZ_RELIABILITY_EXCHANGE_H

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "mig/rtps_wire.h"
#include "qolvcore/netio.h"
#include "qolvcore/transport.h"
#include "rtps/session.h"
#include "rtps/wire_types.h"
#include "rtps/wire_writer.h"
#include "loopback_locator.h"

namespace reliability_exchange {

constexpr PRESGuid kLocal{0x0a0b0c0d, 0x00f0f001, 1, 0x1c1};
constexpr PRESGuid kRemote{0x0a0b0c0d, 0x00f0f002, 2, 0x1c1};
constexpr uint32_t kLocalWriter = 0x102;
constexpr uint32_t kLocalReader = 0x107;
constexpr uint32_t kRemoteWriter = 0x202;
constexpr uint32_t kRemoteReader = 0x207;

// Both writers keep the last two samples (older ones asked for are gapped)
// and cut samples larger than a datagram in fragments of 256 octets.
inline zuv::rtps::WireWriterSettings writerSettings() {
    zuv::rtps::WireWriterSettings s;
    s.reliable = true;
    s.keyed = false;
    s.depth = 2;
    s.fragmentSize = 256;
    s.heartbeatPeriodNs = 20'000'000;
    s.fastHeartbeatPeriodNs = 10'000'000;
    return s;
}

// Twelve samples: every fourth one in fragments (1500 octets), the others
// of 8 octets, each after a CDR_LE header and telling its number.
constexpr size_t kSamples = 12;
inline std::vector<std::vector<uint8_t>> samplePayloads() {
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < kSamples; ++i) {
        std::vector<uint8_t> p(i % 4 == 3 ? 1500 : 8, uint8_t(i));
        p[0] = 0x00;
        p[1] = 0x01;
        p[2] = p[3] = 0;
        const uint32_t n = uint32_t(i + 1);
        std::memcpy(p.data() + 4, &n, 4);
        out.push_back(std::move(p));
    }
    return out;
}

inline zuv::rtps::OutgoingSample sampleOf(const std::vector<uint8_t> &payload, size_t i) {
    zuv::rtps::OutgoingSample s;
    s.sequenceNumber = int64_t(i + 1);
    s.payload = payload.data();
    s.size = uint32_t(payload.size());
    s.sourceTimestamp = ZUVNtpTime{int64_t(100 + i), 0};
    return s;
}

inline zuv::rtps::RemoteEndpoint endpoint(const PRESGuid &participant, uint32_t entity, uint32_t port) {
    zuv::rtps::RemoteEndpoint e;
    e.guid = participant;
    e.guid.objectId = entity;
    e.locators = {qolvtest::loopbackLocator(port)};
    e.reliable = true;
    return e;
}

// A participant's wire on 127.0.0.1: one entry port (the first free one
// from the port given) and a session.  Datagrams of at most 1024 octets
// carry a sample in fragments in more than one of them.
struct LoopbackWire {
    LoopbackWire(const PRESGuid &participant, uint32_t port) {
        netio = ZUVNetioConfigurator_newWithConcurrency(nullptr, nullptr, nullptr, nullptr, nullptr);
        QOLV_Transport_UDPv4_Property_t property = QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT;
        static char lo[] = "127.0.0.1";
        static char *allow[] = {lo};
        property.parent.allow_interfaces_list = allow;
        property.parent.allow_interfaces_list_length = 1;
        property.multicast_enabled = 0;
        property.parent.message_size_max = 1024;
        udp = ZUVNetioConfiguratorUtil_setupUDPv4Plugin(netio, nullptr, "builtin.udpv4", &property, nullptr);
        for (uint32_t attempt = 0; attempt < 64 && !reserved; ++attempt) {
            locator = qolvtest::loopbackLocator(port + attempt * 7);
            reserved = ZUVNetioConfigurator_reserveEntryPort(netio, &entry, "", &locator, nullptr) != 0;
        }
        zuv::rtps::SessionConfig config;
        config.participant = participant;
        config.netio = netio;
        if (reserved) session = zuv::rtps::Session::start(config);
    }
    ~LoopbackWire() {
        if (session != nullptr) session->stop();
        session.reset();
        if (reserved) (void)ZUVNetioConfigurator_releaseEntryPort(netio, &entry, nullptr);
        ZUVNetioConfigurator_delete(netio, nullptr);
        if (udp != nullptr) udp->delete_cEA(udp, nullptr);
    }
    LoopbackWire(const LoopbackWire &) = delete;
    LoopbackWire &operator=(const LoopbackWire &) = delete;

    PRESLocator locator{};
    ZUVNetioConfigurator *netio = nullptr;
    QOLV_Transport_Plugin *udp = nullptr;
    ZUVNetioEntryPort entry = ZUV_NETIO_ENTRY_PORT_NIL;
    bool reserved = false;
    std::shared_ptr<zuv::rtps::Session> session;
};

}  // namespace reliability_exchange

#endif
