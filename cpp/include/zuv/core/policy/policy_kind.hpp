// The kinds of this system's extensions to the standard policies, carrying
// the C enumerations' values.
#ifndef ZUV_CORE_POLICY_POLICY_KIND_HPP
#define ZUV_CORE_POLICY_POLICY_KIND_HPP

#include <cstdint>

#include "dds/core/safe_enumeration.hpp"
#include "dds_c/dds_c_qos_policy.h"

namespace zuv {
namespace core {
namespace policy {

// Each _def struct only scopes a plain enum initialized from the C constants, and the alias after
// it wraps that struct in safe_enum, so the policy kinds are distinct C++ types.
struct DestinationOrderScopeKind_def {
    // With the underlying type fixed, a C constant that does not fit int32_t fails to compile
    // instead of being truncated.
    enum type : int32_t {
        INSTANCE = DDS_INSTANCE_SCOPE_DESTINATIONORDER_QOS,
        TOPIC = DDS_TOPIC_SCOPE_DESTINATIONORDER_QOS
    };
};
using DestinationOrderScopeKind = dds::core::safe_enum<DestinationOrderScopeKind_def>;

struct AcknowledgmentKind_def {
    enum type : int32_t {
        // Taking the value from the C constant keeps both sides numerically equal, so converting
        // needs a cast and no table.
        PROTOCOL = DDS_PROTOCOL_ACKNOWLEDGMENT_MODE,
        APPLICATION_AUTO = DDS_APPLICATION_AUTO_ACKNOWLEDGMENT_MODE,
        APPLICATION_ORDERED = DDS_APPLICATION_ORDERED_ACKNOWLEDGMENT_MODE,
        APPLICATION_EXPLICIT = DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE
    };
};
using AcknowledgmentKind = dds::core::safe_enum<AcknowledgmentKind_def>;

struct InstanceStateConsistencyKind_def {
    // The enum is unscoped, so the enclosing struct is what keeps these names out of the policy
    // namespace.
    enum type : int32_t {
        NO_RECOVER_INSTANCE_STATE = DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY,
        RECOVER_INSTANCE_STATE = DDS_RECOVER_INSTANCE_STATE_CONSISTENCY
    };
};
using InstanceStateConsistencyKind = dds::core::safe_enum<InstanceStateConsistencyKind_def>;

}  // namespace policy
}  // namespace core
}  // namespace zuv

#endif
