// The QoS of a data writer as a C++ value: exactly the C record DDS_DataWriterQos, its policies
// reached in place by type.  Default construction gives the C++ defaults of the entity kind;
// copies are deep, == compares the policies that have accessors.
#ifndef ZUV_PUB_QOS_DATA_WRITER_QOS_IMPL_HPP
#define ZUV_PUB_QOS_DATA_WRITER_QOS_IMPL_HPP

#include <string>

#include "dds/core/policy/core_policy.hpp"
#include "dds/core/tentity_qos.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/detail/entity_qos_record.hpp"
#include "zuv/core/policy/core_policy.hpp"
#include "zuv/core/qos_print_format.hpp"
#include "zuv/topic/qos/topic_qos_impl.hpp"

namespace zuv {
namespace pub {
namespace qos {

namespace detail {
// Binds the C lifecycle functions of the writer's QoS record to the fixed names initialize,
// finalize and copy, so that the base template can be handed them as one type. Each call passes
// the C return code straight back; nothing here turns a failure into an exception, so that is left
// to the caller.
struct DataWriterQosOps {
    using native_type = DDS_DataWriterQos;
    // Has to run on a record before copy or finalize touches it, since those two read the pointers
    // and lengths it sets up.
    static DDS_ReturnCode_t initialize(DDS_DataWriterQos *self) { return DDS_DataWriterQos_initialize(self); }
    // Releases what the record's members own, not the storage of the record itself, which belongs
    // to the object around it.
    static DDS_ReturnCode_t finalize(DDS_DataWriterQos *self) { return DDS_DataWriterQos_finalize(self); }
    // The target comes first and must already be initialized, because its old contents are
    // replaced rather than ignored.
    static DDS_ReturnCode_t copy(DDS_DataWriterQos *self, const DDS_DataWriterQos *from) {
        return DDS_DataWriterQos_copy(self, from);
    }
};
}  // namespace detail

// Adds no data member and no virtual function to its base. That keeps the value the same as the C
// record, and the byte-for-byte swap below relies on it; new state would have to go elsewhere.
class DataWriterQosImpl : public zuv::core::detail::EntityQosRecord<detail::DataWriterQosOps> {
public:
    DataWriterQosImpl();
    // No move constructor is declared, so building from a temporary also lands here and makes a
    // full copy. Only assignment has a moving form.
    DataWriterQosImpl(const DataWriterQosImpl &other) = default;
    DataWriterQosImpl &operator=(const DataWriterQosImpl &other) = default;
    DataWriterQosImpl &operator=(DataWriterQosImpl &&other) noexcept = default;
    ~DataWriterQosImpl() = default;

    // Copies the topic-level policies of a topic QoS in.
    void copy_topic_qos(const dds::core::TEntityQos<zuv::topic::qos::TopicQosImpl> &topic_qos);
    // Not a whole-value replacement like the assignments above: it changes only what
    // copy_topic_qos copies. Returns the writer QoS, so calls can be chained.
    DataWriterQosImpl &operator=(const dds::core::TEntityQos<zuv::topic::qos::TopicQosImpl> &topic_qos) {
        copy_topic_qos(topic_qos);
        return *this;
    }

    // Has no generic body. A policy type works only if it is in the list after the class:
    // policy<Reliability>() reaches the member reliability.
    template <typename Policy>
    const Policy &policy() const;
    // The reference points into this object, so it must not be used after the QoS is gone.
    template <typename Policy>
    Policy &policy();

    // Two values that differ only in a part of the record without an accessor still compare equal.
    bool operator==(const DataWriterQosImpl &other) const;
    bool operator!=(const DataWriterQosImpl &other) const { return !(*this == other); }
};

// Each entry ties a policy type to a member of the C record. The lookup is by type, so a type can
// appear only once here. Names don't always match: DataRepresentation goes with representation,
// EntityName with publication_name.
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::Durability, durability)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::DurabilityService, durability_service)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::Deadline, deadline)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::LatencyBudget, latency_budget)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::Liveliness, liveliness)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::Reliability, reliability)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::DestinationOrder, destination_order)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::History, history)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::ResourceLimits, resource_limits)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::TransportPriority, transport_priority)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::Lifespan, lifespan)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::UserData, user_data)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::Ownership, ownership)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::OwnershipStrength, ownership_strength)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::WriterDataLifecycle, writer_data_lifecycle)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::DataRepresentation, representation)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, dds::core::policy::DataTag, data_tags)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::DataWriterResourceLimits, writer_resource_limits)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::DataWriterProtocol, protocol)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::TransportSelection, transport_selection)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::TransportUnicast, unicast)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::PublishMode, publish_mode)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::Property, property)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::Service, service)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::Batch, batch)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::MultiChannel, multi_channel)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::Availability, availability)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::EntityName, publication_name)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::TopicQueryDispatch, topic_query_dispatch)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::DataWriterTransferMode, transfer_mode)
ZUV_ENTITY_QOS_POLICY(DataWriterQosImpl, zuv::core::policy::TypeSupport, type_support)

// Exchanges the two values byte for byte; allocates nothing.
void swap(DataWriterQosImpl &left, DataWriterQosImpl &right) noexcept;
// Unqualified calls find this overload through the template argument's namespace.
void swap(dds::core::TEntityQos<DataWriterQosImpl> &left, dds::core::TEntityQos<DataWriterQosImpl> &right) noexcept;

// XML text of the policies that differ from a default-constructed value,
// from a base, or of every policy.
std::string to_string(const DataWriterQosImpl &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
// The type of the second argument picks the form: a QoS is the base to compare with, a format
// keeps the default-constructed value as the base.
std::string to_string(const DataWriterQosImpl &qos, const DataWriterQosImpl &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
// The unnamed tag only selects this overload; it carries no data into the body.
std::string to_string(const DataWriterQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DataWriterQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DataWriterQosImpl> &qos,
                      const dds::core::TEntityQos<DataWriterQosImpl> &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
// The wrapper type has the same three forms as the implementation type, so callers needn't unwrap
// it first.
std::string to_string(const dds::core::TEntityQos<DataWriterQosImpl> &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());

}  // namespace qos
}  // namespace pub
}  // namespace zuv

#endif
