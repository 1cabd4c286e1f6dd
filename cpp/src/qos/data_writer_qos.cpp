// The QoS value of a data writer: its defaults, equality, swap and printing.
#include "zuv/pub/qos/data_writer_qos_impl.hpp"

#include <utility>

#include "qos/entity_qos_text.hpp"

namespace zuv::pub::qos {

namespace {

using DataWriterQosPolicies = zuv::core::detail::PolicyList<
    dds::core::policy::Durability, dds::core::policy::DurabilityService, dds::core::policy::Deadline,
    dds::core::policy::LatencyBudget, dds::core::policy::Liveliness, dds::core::policy::Reliability,
    dds::core::policy::DestinationOrder, dds::core::policy::History, dds::core::policy::ResourceLimits,
    dds::core::policy::TransportPriority, dds::core::policy::Lifespan, dds::core::policy::UserData,
    dds::core::policy::Ownership, dds::core::policy::OwnershipStrength, dds::core::policy::WriterDataLifecycle,
    dds::core::policy::DataRepresentation, dds::core::policy::DataTag, zuv::core::policy::DataWriterResourceLimits,
    zuv::core::policy::DataWriterProtocol, zuv::core::policy::TransportSelection, zuv::core::policy::TransportUnicast,
    zuv::core::policy::PublishMode, zuv::core::policy::Property, zuv::core::policy::Service, zuv::core::policy::Batch,
    zuv::core::policy::MultiChannel, zuv::core::policy::Availability, zuv::core::policy::EntityName,
    zuv::core::policy::TopicQueryDispatch, zuv::core::policy::DataWriterTransferMode, zuv::core::policy::TypeSupport>;

}  // namespace

// Builds a writer's defaults in two steps, a reset of each listed policy followed by the values in
// which a writer departs from the class defaults. The same DataWriterQosPolicies list serves
// operator==, so a policy missing from it is neither reset nor compared. Topic copy, swap and the
// to_string overloads go straight to the native struct, and the TEntityQos overloads only unwrap
// their delegates and forward.
DataWriterQosImpl::DataWriterQosImpl() {
    // The order matters: the reset assigns whole policies and would undo the Reliability and
    // DestinationOrder settings if it ran after them.
    DataWriterQosPolicies::reset(*this);
    // A writer's own defaults: reliable, and a 100 ms tolerance of source
    // timestamps.
    policy<dds::core::policy::Reliability>() = dds::core::policy::Reliability(
        dds::core::policy::ReliabilityKind::RELIABLE, dds::core::Duration::from_millisecs(100));
    // Only the tolerance is changed here; the kind of DestinationOrder stays as the reset left it.
    // The 100 ms given to Reliability above is a separate setting, its maximum blocking time.
    policy<dds::core::policy::DestinationOrder>().source_timestamp_tolerance(dds::core::Duration::from_millisecs(100));
}

// Compares policy by policy in list order and returns false at the first mismatch.
bool DataWriterQosImpl::operator==(const DataWriterQosImpl &other) const {
    return DataWriterQosPolicies::equal(*this, other);
}

// Writes into the existing value, so writer settings made earlier may be replaced by those of the
// topic; settings meant to win over the topic's must be applied afterwards.
void DataWriterQosImpl::copy_topic_qos(const dds::core::TEntityQos<zuv::topic::qos::TopicQosImpl> &topic_qos) {
    DDS_DataWriterQos_copy_from_topic_qosI(&native_, &topic_qos.delegate().native());
}

void swap(DataWriterQosImpl &left, DataWriterQosImpl &right) noexcept { std::swap(left.native(), right.native()); }

// The unqualified call picks the overload above for the two delegates.
void swap(dds::core::TEntityQos<DataWriterQosImpl> &left, dds::core::TEntityQos<DataWriterQosImpl> &right) noexcept {
    swap(left.delegate(), right.delegate());
}

// The base carries the writer's own defaults, so a reliable writer with the 100 ms blocking time
// shows no Reliability difference, whereas a best-effort one does.
std::string to_string(const DataWriterQosImpl &qos, const zuv::core::QosPrintFormat &format) {
    const DataWriterQosImpl base;
    return zuv::core::detail::qos_text<DDS_DataWriterQos_to_string_w_params>(qos.native(), &base.native(), format);
}

// The order of arguments matters: qos is the value printed, and base only decides what is left
// out.
std::string to_string(const DataWriterQosImpl &qos, const DataWriterQosImpl &base,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_DataWriterQos_to_string_w_params>(qos.native(), &base.native(), format);
}

std::string to_string(const DataWriterQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_DataWriterQos_to_string_w_params>(qos.native(), DDS_DATAWRITER_QOS_PRINT_ALL,
                                                                             format);
}

std::string to_string(const dds::core::TEntityQos<DataWriterQosImpl> &qos, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<DataWriterQosImpl> &qos,
                      const dds::core::TEntityQos<DataWriterQosImpl> &base, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), base.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<DataWriterQosImpl> &qos, zuv::core::qos_print_all_t all,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), all, format);
}

}  // namespace zuv::pub::qos
