// The standard QoS policies as applications name them
// (dds::core::policy::Reliability...), each the template over its C-record
// implementation, and their names.
#ifndef DDS_CORE_POLICY_CORE_POLICY_HPP
#define DDS_CORE_POLICY_CORE_POLICY_HPP

#include <string>

#include "dds/core/policy/tcore_policy.hpp"
#include "zuv/core/policy/core_policy_impl.hpp"
#include "zuv/core/policy/endpoint_policy.hpp"

namespace dds {
namespace core {
namespace policy {

using UserData = TUserData<zuv::core::policy::UserDataImpl>;
using TopicData = TTopicData<zuv::core::policy::TopicDataImpl>;
using GroupData = TGroupData<zuv::core::policy::GroupDataImpl>;
using Durability = TDurability<zuv::core::policy::DurabilityImpl>;
using DurabilityService = TDurabilityService<zuv::core::policy::DurabilityServiceImpl>;
using Presentation = TPresentation<zuv::core::policy::PresentationImpl>;
using Deadline = TDeadline<zuv::core::policy::DeadlineImpl>;
using LatencyBudget = TLatencyBudget<zuv::core::policy::LatencyBudgetImpl>;
using Ownership = TOwnership<zuv::core::policy::OwnershipImpl>;
using OwnershipStrength = TOwnershipStrength<zuv::core::policy::OwnershipStrengthImpl>;
using Liveliness = TLiveliness<zuv::core::policy::LivelinessImpl>;
using TimeBasedFilter = TTimeBasedFilter<zuv::core::policy::TimeBasedFilterImpl>;
using Partition = TPartition<zuv::core::policy::PartitionImpl>;
using Reliability = TReliability<zuv::core::policy::ReliabilityImpl>;
using DestinationOrder = TDestinationOrder<zuv::core::policy::DestinationOrderImpl>;
using History = THistory<zuv::core::policy::HistoryImpl>;
using ResourceLimits = TResourceLimits<zuv::core::policy::ResourceLimitsImpl>;
using EntityFactory = TEntityFactory<zuv::core::policy::EntityFactoryImpl>;
using WriterDataLifecycle = TWriterDataLifecycle<zuv::core::policy::WriterDataLifecycleImpl>;
using ReaderDataLifecycle = TReaderDataLifecycle<zuv::core::policy::ReaderDataLifecycleImpl>;
using TransportPriority = TTransportPriority<zuv::core::policy::TransportPriorityImpl>;
using Lifespan = TLifespan<zuv::core::policy::LifespanImpl>;
using DataRepresentation = TDataRepresentation<zuv::core::policy::DataRepresentationImpl>;
using TypeConsistencyEnforcement = TTypeConsistencyEnforcement<zuv::core::policy::TypeConsistencyEnforcementImpl>;
using DataTag = TDataTag<zuv::core::policy::DataTagImpl>;

// The name of a policy class: one string per policy, built on first use.
template <typename Policy>
class policy_name;

// Declares the specialization of policy_name for one policy class. The primary template above has
// no definition, so policy_name of a type outside the list below is an incomplete type, and
// calling name() on it fails at compile time rather than giving an empty string. A specialization
// is chosen by type, so POLICY has to name a type no other entry names; a second entry for the
// same type would be a redefinition. The use supplies the closing semicolon.
#define DDS_POLICY_NAME(POLICY)           \
    template <>                           \
    class policy_name<POLICY> {           \
    public:                               \
        static const std::string &name(); \
    }

// The list holds one entry for each policy alias above, 25 in both places. A new policy needs its
// alias first, then an entry here, and one definition of its name() in a source file. That
// definition is written without "template <>", because a member of a full specialization is an
// ordinary function.
DDS_POLICY_NAME(UserData);
DDS_POLICY_NAME(Durability);
DDS_POLICY_NAME(Presentation);
DDS_POLICY_NAME(Deadline);
DDS_POLICY_NAME(LatencyBudget);
DDS_POLICY_NAME(Ownership);
DDS_POLICY_NAME(OwnershipStrength);
DDS_POLICY_NAME(Liveliness);
DDS_POLICY_NAME(TimeBasedFilter);
DDS_POLICY_NAME(Partition);
DDS_POLICY_NAME(Reliability);
DDS_POLICY_NAME(DestinationOrder);
DDS_POLICY_NAME(History);
DDS_POLICY_NAME(ResourceLimits);
DDS_POLICY_NAME(EntityFactory);
DDS_POLICY_NAME(WriterDataLifecycle);
DDS_POLICY_NAME(ReaderDataLifecycle);
DDS_POLICY_NAME(TopicData);
DDS_POLICY_NAME(GroupData);
DDS_POLICY_NAME(TransportPriority);
DDS_POLICY_NAME(Lifespan);
// DurabilityService and Durability are separate types built from separate templates, so they keep
// separate names although both concern durability.
DDS_POLICY_NAME(DurabilityService);
DDS_POLICY_NAME(TypeConsistencyEnforcement);
DDS_POLICY_NAME(DataRepresentation);
// The entries have to stay above the #undef, and ahead of code that uses policy_name for these
// types: a full specialization must be declared before its first use.
DDS_POLICY_NAME(DataTag);

#undef DDS_POLICY_NAME

}  // namespace policy
}  // namespace core
}  // namespace dds

#endif
