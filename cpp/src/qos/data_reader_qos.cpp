// The QoS value of a data reader: its defaults, equality, swap and printing.
#include "zuv/sub/qos/data_reader_qos_impl.hpp"

#include <utility>

#include "qos/entity_qos_text.hpp"

namespace zuv::sub::qos {

namespace {

using DataReaderQosPolicies = zuv::core::detail::PolicyList<
    dds::core::policy::Durability, dds::core::policy::Deadline, dds::core::policy::LatencyBudget,
    dds::core::policy::Liveliness, dds::core::policy::Reliability, dds::core::policy::DestinationOrder,
    dds::core::policy::History, dds::core::policy::ResourceLimits, dds::core::policy::UserData,
    dds::core::policy::Ownership, dds::core::policy::TimeBasedFilter, dds::core::policy::ReaderDataLifecycle,
    dds::core::policy::DataRepresentation, dds::core::policy::TypeConsistencyEnforcement, dds::core::policy::DataTag,
    zuv::core::policy::DataReaderResourceLimits, zuv::core::policy::DataReaderProtocol,
    zuv::core::policy::TransportSelection, zuv::core::policy::TransportUnicast, zuv::core::policy::TransportMulticast,
    zuv::core::policy::TransportEncapsulation, zuv::core::policy::Property, zuv::core::policy::Service,
    zuv::core::policy::Availability, zuv::core::policy::EntityName, dds::core::policy::TransportPriority,
    zuv::core::policy::TypeSupport>;

}  // namespace

// Drives defaults and equality from one list of policies: the constructor assigns each listed
// policy its class default, and operator== compares exactly the same ones. Adding a policy to
// DataReaderQosPolicies therefore changes both at once, while one left out is neither reset here
// nor compared. Copying from a topic, swapping and printing bypass the list and work on the native
// C struct.
DataReaderQosImpl::DataReaderQosImpl() {
    // Has to come first: it assigns DataRepresentation as a whole, so run later it would wipe out
    // the compression mask set below.
    DataReaderQosPolicies::reset(*this);
    // A reader accepts every compression.
    policy<dds::core::policy::DataRepresentation>().compression_settings().compression_ids(DDS_COMPRESSION_ID_MASK_ALL);
}

// The comparison stops at the first listed policy that differs.
bool DataReaderQosImpl::operator==(const DataReaderQosImpl &other) const {
    return DataReaderQosPolicies::equal(*this, other);
}

// Changes this value in place; which reader policies take the topic's settings is decided by the C
// operation, not by the list above.
void DataReaderQosImpl::copy_topic_qos(const dds::core::TEntityQos<zuv::topic::qos::TopicQosImpl> &topic_qos) {
    DDS_DataReaderQos_copy_from_topic_qosI(&native_, &topic_qos.delegate().native());
}

// Exchanges the C structs themselves, so memory their members point to changes owner without being
// duplicated.
void swap(DataReaderQosImpl &left, DataReaderQosImpl &right) noexcept { std::swap(left.native(), right.native()); }

void swap(dds::core::TEntityQos<DataReaderQosImpl> &left, dds::core::TEntityQos<DataReaderQosImpl> &right) noexcept {
    swap(left.delegate(), right.delegate());
}

// A freshly built value is the base, so a reader that changed only its Deadline prints only that
// policy, and the compression mask set by the constructor does not count as a difference.
std::string to_string(const DataReaderQosImpl &qos, const zuv::core::QosPrintFormat &format) {
    const DataReaderQosImpl base;
    return zuv::core::detail::qos_text<DDS_DataReaderQos_to_string_w_params>(qos.native(), &base.native(), format);
}

std::string to_string(const DataReaderQosImpl &qos, const DataReaderQosImpl &base,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_DataReaderQos_to_string_w_params>(qos.native(), &base.native(), format);
}

// The unnamed tag only selects this overload; the C constant takes the place of a base.
std::string to_string(const DataReaderQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_DataReaderQos_to_string_w_params>(qos.native(), DDS_DATAREADER_QOS_PRINT_ALL,
                                                                             format);
}

std::string to_string(const dds::core::TEntityQos<DataReaderQosImpl> &qos, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<DataReaderQosImpl> &qos,
                      const dds::core::TEntityQos<DataReaderQosImpl> &base, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), base.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<DataReaderQosImpl> &qos, zuv::core::qos_print_all_t all,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), all, format);
}

}  // namespace zuv::sub::qos
