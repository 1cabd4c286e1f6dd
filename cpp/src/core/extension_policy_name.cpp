// The names of the extension policies: the class name, one string per
// policy built on first use.
#include "zuv/core/policy/core_policy.hpp"

namespace dds::core::policy {

// Gives each listed extension policy a name() that returns its class name as a string. The macro
// takes the bare class name and uses it twice, to select the policy_name specialisation and,
// through the # operator, as the text, so the two cannot drift apart. The string is a
// function-local static, so the returned reference stays valid between calls.
#define ZUV_POLICY_NAME_DEFINE(POLICY)                                  \
    const std::string &policy_name<zuv::core::policy::POLICY>::name() { \
        static const std::string policyName(#POLICY);                   \
        return policyName;                                              \
    }

// Defines policy_name<zuv::core::policy::WireProtocol>::name(), which returns "WireProtocol". The
// specialisation must already be declared, since the macro defines only its member, and renaming a
// policy class here also changes the text callers see.
ZUV_POLICY_NAME_DEFINE(WireProtocol)
ZUV_POLICY_NAME_DEFINE(Discovery)
ZUV_POLICY_NAME_DEFINE(DataReaderResourceLimits)
ZUV_POLICY_NAME_DEFINE(DataWriterResourceLimits)
ZUV_POLICY_NAME_DEFINE(DataReaderProtocol)
ZUV_POLICY_NAME_DEFINE(DataWriterProtocol)
ZUV_POLICY_NAME_DEFINE(DomainParticipantResourceLimits)
ZUV_POLICY_NAME_DEFINE(Event)
ZUV_POLICY_NAME_DEFINE(Database)
ZUV_POLICY_NAME_DEFINE(ReceiverPool)
ZUV_POLICY_NAME_DEFINE(DiscoveryConfig)
ZUV_POLICY_NAME_DEFINE(ExclusiveArea)
ZUV_POLICY_NAME_DEFINE(UserObject)
ZUV_POLICY_NAME_DEFINE(SystemResourceLimits)
ZUV_POLICY_NAME_DEFINE(TransportSelection)
ZUV_POLICY_NAME_DEFINE(TransportUnicast)
ZUV_POLICY_NAME_DEFINE(TransportMulticast)
ZUV_POLICY_NAME_DEFINE(TransportBuiltin)
ZUV_POLICY_NAME_DEFINE(TypeSupport)
ZUV_POLICY_NAME_DEFINE(Property)
ZUV_POLICY_NAME_DEFINE(PublishMode)
ZUV_POLICY_NAME_DEFINE(AsynchronousPublisher)
ZUV_POLICY_NAME_DEFINE(EntityName)
ZUV_POLICY_NAME_DEFINE(Service)
ZUV_POLICY_NAME_DEFINE(Batch)
ZUV_POLICY_NAME_DEFINE(LocatorFilter)
ZUV_POLICY_NAME_DEFINE(MultiChannel)
ZUV_POLICY_NAME_DEFINE(TransportEncapsulation)
ZUV_POLICY_NAME_DEFINE(PublisherProtocol)
ZUV_POLICY_NAME_DEFINE(SubscriberProtocol)
ZUV_POLICY_NAME_DEFINE(TopicProtocol)
ZUV_POLICY_NAME_DEFINE(DomainParticipantProtocol)
ZUV_POLICY_NAME_DEFINE(Availability)
ZUV_POLICY_NAME_DEFINE(TransportMulticastMapping)
ZUV_POLICY_NAME_DEFINE(TopicQueryDispatch)
ZUV_POLICY_NAME_DEFINE(DataWriterTransferMode)

#undef ZUV_POLICY_NAME_DEFINE

}  // namespace dds::core::policy
