// This system's extension policies, all together, and their names (the
// class names).  The monitoring policy has no name.
#ifndef ZUV_CORE_POLICY_CORE_POLICY_HPP
#define ZUV_CORE_POLICY_CORE_POLICY_HPP

#include <string>

#include "dds/core/policy/core_policy.hpp"
#include "zuv/core/policy/endpoint_policy.hpp"
#include "zuv/core/policy/monitoring_policy.hpp"
#include "zuv/core/policy/participant_policy.hpp"

namespace dds {
namespace core {
namespace policy {

// Declares an explicit specialization of policy_name for one policy class. Its name() is declared
// without a body, so a listed policy that has no matching definition still compiles, and the error
// appears at link time once name() is used. The macro leaves off the closing semicolon, which each
// use supplies.
#define ZUV_POLICY_NAME(POLICY)                    \
    template <>                                    \
    class policy_name<zuv::core::policy::POLICY> { \
    public:                                        \
        static const std::string &name();          \
    }

// The argument is the bare class name, which the macro qualifies with zuv::core::policy, so the
// class must be declared by the headers included above. A specialization must be visible before
// code uses policy_name for that class, so such code has to include this header first. Listing a
// class twice is a redefinition error.
ZUV_POLICY_NAME(WireProtocol);
ZUV_POLICY_NAME(Discovery);
ZUV_POLICY_NAME(DataReaderResourceLimits);
ZUV_POLICY_NAME(DataWriterResourceLimits);
ZUV_POLICY_NAME(DataReaderProtocol);
ZUV_POLICY_NAME(DataWriterProtocol);
ZUV_POLICY_NAME(DomainParticipantResourceLimits);
ZUV_POLICY_NAME(Event);
ZUV_POLICY_NAME(Database);
ZUV_POLICY_NAME(ReceiverPool);
ZUV_POLICY_NAME(DiscoveryConfig);
ZUV_POLICY_NAME(ExclusiveArea);
ZUV_POLICY_NAME(UserObject);
ZUV_POLICY_NAME(SystemResourceLimits);
ZUV_POLICY_NAME(TransportSelection);
ZUV_POLICY_NAME(TransportUnicast);
ZUV_POLICY_NAME(TransportMulticast);
ZUV_POLICY_NAME(TransportBuiltin);
ZUV_POLICY_NAME(TypeSupport);
ZUV_POLICY_NAME(Property);
ZUV_POLICY_NAME(PublishMode);
ZUV_POLICY_NAME(AsynchronousPublisher);
ZUV_POLICY_NAME(EntityName);
ZUV_POLICY_NAME(Service);
ZUV_POLICY_NAME(Batch);
ZUV_POLICY_NAME(LocatorFilter);
ZUV_POLICY_NAME(MultiChannel);
ZUV_POLICY_NAME(TransportEncapsulation);
ZUV_POLICY_NAME(PublisherProtocol);
ZUV_POLICY_NAME(SubscriberProtocol);
ZUV_POLICY_NAME(TopicProtocol);
ZUV_POLICY_NAME(DomainParticipantProtocol);
ZUV_POLICY_NAME(Availability);
ZUV_POLICY_NAME(TransportMulticastMapping);
ZUV_POLICY_NAME(TopicQueryDispatch);
ZUV_POLICY_NAME(DataWriterTransferMode);

#undef ZUV_POLICY_NAME

}  // namespace policy
}  // namespace core
}  // namespace dds

#endif
