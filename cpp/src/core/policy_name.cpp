// The names of the standard policies: the class name without its template
// prefix, one string per policy built on first use.
#include "dds/core/policy/core_policy.hpp"

namespace dds::core::policy {

// Defines, for each standard policy listed below, the function that returns its name. The macro
// turns its argument into text, so the spelling in the list is the exact name returned. Each
// function holds its own static string, which C++ initializes once even when several threads make
// the first call, and the returned reference stays valid until static objects are destroyed.
#define DDS_POLICY_NAME_DEFINE(POLICY)                \
    const std::string &policy_name<POLICY>::name() {  \
        static const std::string policyName(#POLICY); \
        return policyName;                            \
    }

// This use makes policy_name<UserData>::name() return "UserData".
DDS_POLICY_NAME_DEFINE(UserData)
DDS_POLICY_NAME_DEFINE(Durability)
DDS_POLICY_NAME_DEFINE(Presentation)
DDS_POLICY_NAME_DEFINE(Deadline)
DDS_POLICY_NAME_DEFINE(LatencyBudget)
DDS_POLICY_NAME_DEFINE(Ownership)
DDS_POLICY_NAME_DEFINE(OwnershipStrength)
DDS_POLICY_NAME_DEFINE(Liveliness)
DDS_POLICY_NAME_DEFINE(TimeBasedFilter)
DDS_POLICY_NAME_DEFINE(Partition)
DDS_POLICY_NAME_DEFINE(Reliability)
DDS_POLICY_NAME_DEFINE(DestinationOrder)
DDS_POLICY_NAME_DEFINE(History)
DDS_POLICY_NAME_DEFINE(ResourceLimits)
DDS_POLICY_NAME_DEFINE(EntityFactory)
DDS_POLICY_NAME_DEFINE(WriterDataLifecycle)
DDS_POLICY_NAME_DEFINE(ReaderDataLifecycle)
DDS_POLICY_NAME_DEFINE(TopicData)
DDS_POLICY_NAME_DEFINE(GroupData)
DDS_POLICY_NAME_DEFINE(TransportPriority)
DDS_POLICY_NAME_DEFINE(Lifespan)
DDS_POLICY_NAME_DEFINE(DurabilityService)
DDS_POLICY_NAME_DEFINE(TypeConsistencyEnforcement)
DDS_POLICY_NAME_DEFINE(DataRepresentation)
DDS_POLICY_NAME_DEFINE(DataTag)

#undef DDS_POLICY_NAME_DEFINE

}  // namespace dds::core::policy
