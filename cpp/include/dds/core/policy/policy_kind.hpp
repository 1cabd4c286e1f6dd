// The kinds of the standard QoS policies: the standard enumerator names,
// carrying the C enumerations' values.
#ifndef DDS_CORE_POLICY_POLICY_KIND_HPP
#define DDS_CORE_POLICY_POLICY_KIND_HPP

#include <cstdint>

#include "dds/core/safe_enumeration.hpp"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_qos_policy.h"

namespace dds {
namespace core {
namespace policy {

// Wrapping the enumeration in a struct keeps short names such as TRANSIENT out of the namespace,
// so they are written DurabilityKind::TRANSIENT. The values come from the C constants, so
// reordering the enumerators here changes no value. The fixed int32_t type lets the enumeration
// hold whatever 32-bit value a C record carries.
struct DurabilityKind_def {
    enum type : int32_t {
        VOLATILE = DDS_VOLATILE_DURABILITY_QOS,
        TRANSIENT_LOCAL = DDS_TRANSIENT_LOCAL_DURABILITY_QOS,
        TRANSIENT = DDS_TRANSIENT_DURABILITY_QOS,
        PERSISTENT = DDS_PERSISTENT_DURABILITY_QOS
    };
};
using DurabilityKind = dds::core::safe_enum<DurabilityKind_def>;

// INSTANCE, TOPIC and GROUP are the scopes of the DDS standard, from narrowest to widest.
// HIGHEST_OFFERED is an addition to them, so a switch written for the standard three has no case
// for it.
struct PresentationAccessScopeKind_def {
    enum type : int32_t {
        INSTANCE = DDS_INSTANCE_PRESENTATION_QOS,
        TOPIC = DDS_TOPIC_PRESENTATION_QOS,
        GROUP = DDS_GROUP_PRESENTATION_QOS,
        HIGHEST_OFFERED = DDS_HIGHEST_OFFERED_PRESENTATION_QOS
    };
};
using PresentationAccessScopeKind = dds::core::safe_enum<PresentationAccessScopeKind_def>;

// EXCLUSIVE is the kind under which the OwnershipStrength policy takes effect.
struct OwnershipKind_def {
    enum type : int32_t { SHARED = DDS_SHARED_OWNERSHIP_QOS, EXCLUSIVE = DDS_EXCLUSIVE_OWNERSHIP_QOS };
};
using OwnershipKind = dds::core::safe_enum<OwnershipKind_def>;

struct LivelinessKind_def {
    enum type : int32_t {
        AUTOMATIC = DDS_AUTOMATIC_LIVELINESS_QOS,
        MANUAL_BY_PARTICIPANT = DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS,
        MANUAL_BY_TOPIC = DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS
    };
};
using LivelinessKind = dds::core::safe_enum<LivelinessKind_def>;

struct ReliabilityKind_def {
    enum type : int32_t { BEST_EFFORT = DDS_BEST_EFFORT_RELIABILITY_QOS, RELIABLE = DDS_RELIABLE_RELIABILITY_QOS };
};
using ReliabilityKind = dds::core::safe_enum<ReliabilityKind_def>;

struct DestinationOrderKind_def {
    enum type : int32_t {
        BY_RECEPTION_TIMESTAMP = DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS,
        BY_SOURCE_TIMESTAMP = DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS
    };
};
using DestinationOrderKind = dds::core::safe_enum<DestinationOrderKind_def>;

// KEEP_LAST is the kind that gives the history depth its meaning; see THistory::KeepLast.
struct HistoryKind_def {
    enum type : int32_t { KEEP_LAST = DDS_KEEP_LAST_HISTORY_QOS, KEEP_ALL = DDS_KEEP_ALL_HISTORY_QOS };
};
using HistoryKind = dds::core::safe_enum<HistoryKind_def>;

// The C constants of this enumeration carry no _QOS suffix, unlike those of the kinds above.
struct TypeConsistencyEnforcementKind_def {
    enum type : int32_t {
        DISALLOW_TYPE_COERCION = DDS_DISALLOW_TYPE_COERCION,
        ALLOW_TYPE_COERCION = DDS_ALLOW_TYPE_COERCION,
        AUTO_TYPE_COERCION = DDS_AUTO_TYPE_COERCION
    };
};
using TypeConsistencyEnforcementKind = dds::core::safe_enum<TypeConsistencyEnforcementKind_def>;

}  // namespace policy
}  // namespace core
}  // namespace dds

#endif
