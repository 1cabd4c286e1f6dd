// The QoS of a data reader as a C++ value: exactly the C record DDS_DataReaderQos, its policies
// reached in place by type.  Default construction gives the C++ defaults of the entity kind;
// copies are deep, == compares the policies that have accessors.
#ifndef ZUV_SUB_QOS_DATA_READER_QOS_IMPL_HPP
#define ZUV_SUB_QOS_DATA_READER_QOS_IMPL_HPP

#include <string>

#include "dds/core/policy/core_policy.hpp"
#include "dds/core/tentity_qos.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/detail/entity_qos_record.hpp"
#include "zuv/core/policy/core_policy.hpp"
#include "zuv/core/qos_print_format.hpp"
#include "zuv/topic/qos/topic_qos_impl.hpp"

namespace zuv {
namespace sub {
namespace qos {

namespace detail {
// Gathers the three C lifecycle calls of DDS_DataReaderQos, and the record type itself, under
// fixed names, so that the generic EntityQosRecord can manage this record when given the struct as
// its template argument. It has no state, and the C return codes are passed on unchanged, so
// judging them is left to the code that calls these functions.
struct DataReaderQosOps {
    using native_type = DDS_DataReaderQos;
    static DDS_ReturnCode_t initialize(DDS_DataReaderQos *self) { return DDS_DataReaderQos_initialize(self); }
    static DDS_ReturnCode_t finalize(DDS_DataReaderQos *self) { return DDS_DataReaderQos_finalize(self); }
    // The destination comes first and the source second, as in the C function.
    static DDS_ReturnCode_t copy(DDS_DataReaderQos *self, const DDS_DataReaderQos *from) {
        return DDS_DataReaderQos_copy(self, from);
    }
};
}  // namespace detail

// Adds typed policy access, comparison and the merging of a topic QoS to the record kept by the
// base class. It declares no data members, so the defaulted copy and assignment operations below
// come down to those of the base.
class DataReaderQosImpl : public zuv::core::detail::EntityQosRecord<detail::DataReaderQosOps> {
public:
    DataReaderQosImpl();
    DataReaderQosImpl(const DataReaderQosImpl &other) = default;
    DataReaderQosImpl &operator=(const DataReaderQosImpl &other) = default;
    // Only assignment has a move form. Declaring the copy operations suppresses the implicit move
    // constructor, so constructing from a temporary binds to the copy constructor and makes a deep
    // copy.
    DataReaderQosImpl &operator=(DataReaderQosImpl &&other) noexcept = default;
    ~DataReaderQosImpl() = default;

    // Copies the topic-level policies of a topic QoS in.
    void copy_topic_qos(const dds::core::TEntityQos<zuv::topic::qos::TopicQosImpl> &topic_qos);
    // Unlike the assignments above, this does not replace the whole value: a policy that topics do
    // not have, such as the time-based filter, keeps its setting. Assign the topic QoS before
    // adjusting a shared policy such as reliability, or the topic's value overwrites the
    // adjustment.
    DataReaderQosImpl &operator=(const dds::core::TEntityQos<zuv::topic::qos::TopicQosImpl> &topic_qos) {
        copy_topic_qos(topic_qos);
        return *this;
    }

    // The policy type alone selects the field, so one type can stand for only one field of this
    // QoS. The types served are those named in the ZUV_ENTITY_QOS_POLICY lines after the class.
    template <typename Policy>
    const Policy &policy() const;
    // Changes made through the returned reference take effect in the QoS at once; no separate call
    // puts the policy back.
    template <typename Policy>
    Policy &policy();

    bool operator==(const DataReaderQosImpl &other) const;
    // Defined through ==, so the two operators cannot disagree.
    bool operator!=(const DataReaderQosImpl &other) const { return !(*this == other); }
};

// Each of these lines ties a policy type to the C record field it reaches; policy<Durability>()
// gives the field durability. Some fields are named differently from their type: EntityName
// reaches subscription_name and DataRepresentation reaches representation. Equality covers the
// policies with accessors, so a line added or removed here also bears on what operator== has to
// compare.
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::Durability, durability)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::Deadline, deadline)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::LatencyBudget, latency_budget)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::Liveliness, liveliness)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::Reliability, reliability)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::DestinationOrder, destination_order)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::History, history)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::ResourceLimits, resource_limits)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::UserData, user_data)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::Ownership, ownership)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::TimeBasedFilter, time_based_filter)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::ReaderDataLifecycle, reader_data_lifecycle)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::DataRepresentation, representation)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::TypeConsistencyEnforcement, type_consistency)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::DataTag, data_tags)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::DataReaderResourceLimits, reader_resource_limits)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::DataReaderProtocol, protocol)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::TransportSelection, transport_selection)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::TransportUnicast, unicast)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::TransportMulticast, multicast)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::TransportEncapsulation, encapsulation)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::Property, property)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::Service, service)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::Availability, availability)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::EntityName, subscription_name)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, dds::core::policy::TransportPriority, transport_priority)
ZUV_ENTITY_QOS_POLICY(DataReaderQosImpl, zuv::core::policy::TypeSupport, type_support)

// Exchanges the two values byte for byte; allocates nothing.
void swap(DataReaderQosImpl &left, DataReaderQosImpl &right) noexcept;
// Unqualified calls on the wrapper find this overload by argument-dependent lookup, because the
// template argument belongs to this namespace. Being a non-template, it is preferred to the
// generic std::swap, which would go through a temporary.
void swap(dds::core::TEntityQos<DataReaderQosImpl> &left, dds::core::TEntityQos<DataReaderQosImpl> &right) noexcept;

// XML text of the policies that differ from a default-constructed value,
// from a base, or of every policy.
std::string to_string(const DataReaderQosImpl &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
// The base is only compared against: a policy equal to it is left out even when it differs from
// the default. With a history depth of 10 in both, the history policy does not appear.
std::string to_string(const DataReaderQosImpl &qos, const DataReaderQosImpl &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
// The unnamed tag carries no data; its type picks this overload at compile time.
std::string to_string(const DataReaderQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DataReaderQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
// Here both the value and its base are wrappers, with the value first; swapping them would print
// the base's settings instead.
std::string to_string(const dds::core::TEntityQos<DataReaderQosImpl> &qos,
                      const dds::core::TEntityQos<DataReaderQosImpl> &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DataReaderQosImpl> &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());

}  // namespace qos
}  // namespace sub
}  // namespace zuv

#endif
