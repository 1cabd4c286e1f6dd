// The kinds and bit masks of this system's extension policies, carrying
// the C enumerations' values.  A mask keeps the whole 32-bit word it is
// given; its policy reads back only the bits that mean something.
#ifndef ZUV_CORE_POLICY_EXTENSION_POLICY_KIND_HPP
#define ZUV_CORE_POLICY_EXTENSION_POLICY_KIND_HPP

#include <bitset>
#include <cstdint>

#include "dds/core/safe_enumeration.hpp"
#include "dds_c/dds_c.h"

namespace zuv {
namespace core {
namespace policy {

// Wraps the C library's policy constants in C++ types that the policy classes can take and return.
// A closed choice becomes a struct holding an int32_t enumeration named type, which
// dds::core::safe_enum turns into a value class; a set of flags becomes a class derived from
// std::bitset<32>. Each enumerator takes its value from a C constant, so going to or from a C
// record is a plain cast, with no table to keep in step. The nested name type has to stay, since
// safe_enum looks it up there.
struct DataWriterResourceLimitsInstanceReplacementKind_def {
    // The fixed int32_t base makes a cast from any int32_t well defined even when no enumerator
    // has that value, so an unknown kind can be carried unchanged. A C constant that does not fit
    // in int32_t would fail to compile here.
    enum type : int32_t {
        UNREGISTERED = DDS_UNREGISTERED_INSTANCE_REPLACEMENT,
        ALIVE = DDS_ALIVE_INSTANCE_REPLACEMENT,
        DISPOSED = DDS_DISPOSED_INSTANCE_REPLACEMENT,
        ALIVE_THEN_DISPOSED = DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT,
        DISPOSED_THEN_ALIVE = DDS_DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT,
        ALIVE_OR_DISPOSED = DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT
    };
};
using DataWriterResourceLimitsInstanceReplacementKind =
    dds::core::safe_enum<DataWriterResourceLimitsInstanceReplacementKind_def>;

struct DataReaderInstanceRemovalKind_def {
    enum type : int32_t {
        NO_INSTANCE = DDS_NO_INSTANCE_REMOVAL,
        EMPTY_INSTANCES = DDS_EMPTY_INSTANCE_REMOVAL,
        FULLY_PROCESSED_INSTANCES = DDS_FULLY_PROCESSED_INSTANCE_REMOVAL,
        ANY_INSTANCE = DDS_ANY_INSTANCE_REMOVAL
    };
};
using DataReaderInstanceRemovalKind = dds::core::safe_enum<DataReaderInstanceRemovalKind_def>;

struct PublishModeKind_def {
    enum type : int32_t {
        SYNCHRONOUS = DDS_SYNCHRONOUS_PUBLISH_MODE_QOS,
        ASYNCHRONOUS = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS
    };
};
using PublishModeKind = dds::core::safe_enum<PublishModeKind_def>;

struct TransportMulticastKind_def {
    enum type : int32_t {
        AUTOMATIC = DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS,
        UNICAST = DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS
    };
};
using TransportMulticastKind = dds::core::safe_enum<TransportMulticastKind_def>;

struct ServiceKind_def {
    enum type : int32_t {
        NO_SERVICE = DDS_NO_SERVICE_QOS,
        KELVARO = DDS_KELVARO_SERVICE_QOS,
        TORMENA = DDS_TORMENA_SERVICE_QOS,
        BRESCA = DDS_BRESCA_SERVICE_QOS,
        MIRUNDA = DDS_MIRUNDA_SERVICE_QOS,
        SOVETTE = DDS_SOVETTE_SERVICE_QOS,
        PALUDIN = DDS_PALUDIN_SERVICE_QOS,
        QUERANT = DDS_QUERANT_SERVICE_QOS,
        VOSTRIM = DDS_VOSTRIM_SERVICE_QOS
    };
};
using ServiceKind = dds::core::safe_enum<ServiceKind_def>;

struct CdrPaddingKind_def {
    enum type : int32_t {
        ZERO_CDR_PADDING = DDS_ZERO_CDR_PADDING,
        NOT_SET_CDR_PADDING = DDS_NOT_SET_CDR_PADDING,
        AUTO_CDR_PADDING = DDS_AUTO_CDR_PADDING
    };
};
using CdrPaddingKind = dds::core::safe_enum<CdrPaddingKind_def>;

struct RemoteParticipantPurgeKind_def {
    enum type : int32_t {
        LIVELINESS_BASED = DDS_LIVELINESS_BASED_REMOTE_PARTICIPANT_PURGE,
        NO_PURGE = DDS_NO_REMOTE_PARTICIPANT_PURGE
    };
};
using RemoteParticipantPurgeKind = dds::core::safe_enum<RemoteParticipantPurgeKind_def>;

struct IgnoredEntityReplacementKind_def {
    enum type : int32_t {
        NO_REPLACEMENT = DDS_NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT,
        NOT_ALIVE_FIRST = DDS_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT
    };
};
using IgnoredEntityReplacementKind = dds::core::safe_enum<IgnoredEntityReplacementKind_def>;

struct WireProtocolAutoKind_def {
    enum type : int32_t {
        RTPS_AUTO_ID_FROM_IP = DDS_RTPS_AUTO_ID_FROM_IP,
        RTPS_AUTO_ID_FROM_MAC = DDS_RTPS_AUTO_ID_FROM_MAC,
        RTPS_AUTO_ID_FROM_UUID = DDS_RTPS_AUTO_ID_FROM_UUID
    };
};
using WireProtocolAutoKind = dds::core::safe_enum<WireProtocolAutoKind_def>;

struct PersistentJournalKind_def {
    enum type : int32_t {
        DELETE_PERSISTENT_JOURNAL = DDS_DELETE_PERSISTENT_JOURNAL,
        TRUNCATE_PERSISTENT_JOURNAL = DDS_TRUNCATE_PERSISTENT_JOURNAL,
        PERSIST_PERSISTENT_JOURNAL = DDS_PERSIST_PERSISTENT_JOURNAL,
        MEMORY_PERSISTENT_JOURNAL = DDS_MEMORY_PERSISTENT_JOURNAL,
        WAL_PERSISTENT_JOURNAL = DDS_WAL_PERSISTENT_JOURNAL,
        OFF_PERSISTENT_JOURNAL = DDS_OFF_PERSISTENT_JOURNAL
    };
};
using PersistentJournalKind = dds::core::safe_enum<PersistentJournalKind_def>;

struct PersistentSynchronizationKind_def {
    enum type : int32_t {
        NORMAL_PERSISTENT_SYNCHRONIZATION = DDS_NORMAL_PERSISTENT_SYNCHRONIZATION,
        FULL_PERSISTENT_SYNCHRONIZATION = DDS_FULL_PERSISTENT_SYNCHRONIZATION,
        OFF_PERSISTENT_SYNCHRONIZATION = DDS_OFF_PERSISTENT_SYNCHRONIZATION
    };
};
using PersistentSynchronizationKind = dds::core::safe_enum<PersistentSynchronizationKind_def>;

// The built-in transports: 8 meaningful bits.
class TransportBuiltinMask : public std::bitset<32> {
public:
    // Not explicit, so a plain C mask word converts by itself wherever a mask is expected. An
    // integer argument picks this overload by a standard conversion, ahead of the bitset one,
    // which would need a user-defined conversion first. Without an argument no bit is set.
    TransportBuiltinMask(uint32_t bits = 0) : std::bitset<32>(bits) {}
    // The bitset operators such as | return std::bitset<32>, not this class; this conversion
    // brings the result back, so shmem() | udpv4() can be passed where a TransportBuiltinMask is
    // asked for. The class adds no data member to its base, so nothing is lost either way.
    TransportBuiltinMask(const std::bitset<32> &bits) : std::bitset<32>(bits) {}
    static TransportBuiltinMask none() { return TransportBuiltinMask(DDS_TRANSPORTBUILTIN_MASK_NONE); }
    static TransportBuiltinMask shmem() { return TransportBuiltinMask(DDS_TRANSPORTBUILTIN_SHMEM); }
    static TransportBuiltinMask udpv4() { return TransportBuiltinMask(DDS_TRANSPORTBUILTIN_UDPv4); }
    static TransportBuiltinMask udpv6() { return TransportBuiltinMask(DDS_TRANSPORTBUILTIN_UDPv6); }
    // Sets all 32 bits, not just the 8 that have a meaning, so count() gives 32 and the value is
    // not equal to 0xff. Test for one transport with & rather than by comparing a whole mask with
    // all().
    static TransportBuiltinMask all() { return TransportBuiltinMask(0xffffffffu); }
};

// The reserved ports: 4 meaningful bits.
class RtpsReservedPortKindMask : public std::bitset<32> {
public:
    RtpsReservedPortKindMask(uint32_t bits = 0) : std::bitset<32>(bits) {}
    RtpsReservedPortKindMask(const std::bitset<32> &bits) : std::bitset<32>(bits) {}
    // The C constant becomes a mask through the implicit uint32_t constructor; making that
    // constructor explicit would stop these functions from compiling.
    static RtpsReservedPortKindMask builtin_unicast() { return DDS_RTPS_RESERVED_PORT_BUILTIN_UNICAST; }
    static RtpsReservedPortKindMask builtin_multicast() { return DDS_RTPS_RESERVED_PORT_BUILTIN_MULTICAST; }
    static RtpsReservedPortKindMask user_unicast() { return DDS_RTPS_RESERVED_PORT_USER_UNICAST; }
    static RtpsReservedPortKindMask user_multicast() { return DDS_RTPS_RESERVED_PORT_USER_MULTICAST; }
    // The C library's own default set. A default-constructed mask is something else: it has no bit
    // set.
    static RtpsReservedPortKindMask default_mask() { return DDS_RTPS_RESERVED_PORT_MASK_DEFAULT; }
};

// The built-in discovery plug-ins: 5 meaningful bits.
class DiscoveryConfigBuiltinPluginKindMask : public std::bitset<32> {
public:
    DiscoveryConfigBuiltinPluginKindMask(uint32_t bits = 0) : std::bitset<32>(bits) {}
    DiscoveryConfigBuiltinPluginKindMask(const std::bitset<32> &bits) : std::bitset<32>(bits) {}
    // Only two selections have a name here; any other combination of the 5 bits is given as a
    // number or a bitset.
    static DiscoveryConfigBuiltinPluginKindMask sdp() { return DDS_DISCOVERYCONFIG_BUILTIN_SDP; }
    static DiscoveryConfigBuiltinPluginKindMask sdp2() { return DDS_DISCOVERYCONFIG_BUILTIN_SDP2; }
};

// The built-in discovery channels: 7 meaningful bits.
class DiscoveryConfigBuiltinChannelKindMask : public std::bitset<32> {
public:
    // No channel has a named function, so a caller passes C constants or sets bits by position.
    // Position n stands for the value 1 << n, so set(2) adds 4 to the word.
    DiscoveryConfigBuiltinChannelKindMask(uint32_t bits = 0) : std::bitset<32>(bits) {}
    DiscoveryConfigBuiltinChannelKindMask(const std::bitset<32> &bits) : std::bitset<32>(bits) {}
};

}  // namespace policy
}  // namespace core

namespace config {

// The levels of the syslog scale, as the C logger numbers them.
struct SyslogVerbosity_def {
    // Syslog counts from 0 for an emergency up to 7 for debugging, so the smaller number is the
    // more severe. MonitoringLoggingForwardingSettings casts its C fields to this enumeration and
    // writes underlying() back, which works only while the enumerators keep the C logger's
    // numbers.
    enum type : int32_t {
        EMERGENCY = QOLV_CONFIG_SYSLOG_LEVEL_EMERGENCY,
        ALERT = QOLV_CONFIG_SYSLOG_LEVEL_ALERT,
        CRITICAL = QOLV_CONFIG_SYSLOG_LEVEL_CRITICAL,
        ERROR = QOLV_CONFIG_SYSLOG_LEVEL_ERROR,
        WARNING = QOLV_CONFIG_SYSLOG_LEVEL_WARNING,
        NOTICE = QOLV_CONFIG_SYSLOG_LEVEL_NOTICE,
        INFORMATIONAL = QOLV_CONFIG_SYSLOG_LEVEL_INFORMATIONAL,
        DEBUG = QOLV_CONFIG_SYSLOG_LEVEL_DEBUG
    };
};
using SyslogVerbosity = dds::core::safe_enum<SyslogVerbosity_def>;

}  // namespace config
}  // namespace zuv

#endif
