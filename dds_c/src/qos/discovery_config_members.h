// The discovery configuration's members as one table, in the order they
// are saved: equality and saving walk it, so no member can be forgotten by
// one and not the other.
#ifndef DDS_C_QOS_DISCOVERY_CONFIG_MEMBERS_H
#define DDS_C_QOS_DISCOVERY_CONFIG_MEMBERS_H

#include <cstddef>
#include <span>

#include "dds_c/dds_c_discovery_config.h"

namespace qolv::qos::discovery_config {

enum class Kind {
    Duration,
    Long,
    Boolean,
    PurgeKind,
    ReliabilityKind,
    PluginMask,
    ChannelMask,
    ReaderProtocol,
    WriterProtocol,
    ReaderLimits,
    DataLifecycle,
    PublishMode,
    LatencyBudget,
    AsynchronousPublisher,
    ProxyFragmentation,
};

struct Member {
    const char *name;
    Kind kind;
    size_t offset;
    // Written only inside an XML comment, and only when asked for or when
    // it differs from the default.
    bool hidden;
};

// Every member, in saving order.
std::span<const Member> members();

template <class T>
const T &at(const DDS_DiscoveryConfigQosPolicy &p, const Member &m) {
    return *reinterpret_cast<const T *>(reinterpret_cast<const char *>(&p) + m.offset);
}

bool memberEquals(const Member &m, const DDS_DiscoveryConfigQosPolicy &a, const DDS_DiscoveryConfigQosPolicy &b);

}  // namespace qolv::qos::discovery_config

#endif
