// The QoS value of the participant factory: its defaults, equality, swap and printing.
#include "zuv/domain/qos/domain_participant_factory_qos_impl.hpp"

#include <utility>

#include "qos/entity_qos_text.hpp"
#include "zuv/core/default_qos_provider.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::domain::qos {

namespace {

using DomainParticipantFactoryQosPolicies =
    zuv::core::detail::PolicyList<dds::core::policy::EntityFactory, zuv::core::policy::SystemResourceLimits>;

}  // namespace

// Starts from the live state of the factory instead of class defaults: each construction reads the
// factory's QoS at that moment, so two values built at different times can differ. The policy list
// therefore serves only operator==, with no reset. Printing without an explicit base builds such a
// value too, which ties its output to the factory's present settings.
DomainParticipantFactoryQosImpl::DomainParticipantFactoryQosImpl() {
    // The factory's current QoS replaces the whole value.
    const DDS_ReturnCode_t code =
        DDS_DomainParticipantFactory_get_qos(DDS_DomainParticipantFactory_get_instance(), &native_);
    // NO_DATA is accepted like OK; any other code throws, so no object comes into being from a
    // failed read.
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "Failed to get default DomainParticipantFactoryQos");
    }
}

// Only EntityFactory and SystemResourceLimits are compared; a difference elsewhere in the native
// struct goes unnoticed.
bool DomainParticipantFactoryQosImpl::operator==(const DomainParticipantFactoryQosImpl &other) const {
    return DomainParticipantFactoryQosPolicies::equal(*this, other);
}

// Swaps the C structs member by member, which moves ownership of what they point to and needs no
// allocation.
void swap(DomainParticipantFactoryQosImpl &left, DomainParticipantFactoryQosImpl &right) noexcept {
    std::swap(left.native(), right.native());
}

void swap(dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &left,
          dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &right) noexcept {
    swap(left.delegate(), right.delegate());
}

// The base is the factory's current QoS, not a fixed set of defaults. Printing the QoS just read
// from the factory thus shows no differences, even if the factory was customized. Building the
// base can throw.
std::string to_string(const DomainParticipantFactoryQosImpl &qos, const zuv::core::QosPrintFormat &format) {
    const DomainParticipantFactoryQosImpl base;
    return zuv::core::detail::qos_text<DDS_DomainParticipantFactoryQos_to_string_w_params>(qos.native(), &base.native(),
                                                                                           format);
}

// Use this overload for output that does not depend on the factory's state at the time of
// printing.
std::string to_string(const DomainParticipantFactoryQosImpl &qos, const DomainParticipantFactoryQosImpl &base,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_DomainParticipantFactoryQos_to_string_w_params>(qos.native(), &base.native(),
                                                                                           format);
}

// Builds no base value, so the factory is not queried here.
std::string to_string(const DomainParticipantFactoryQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_DomainParticipantFactoryQos_to_string_w_params>(
        qos.native(), DDS_DOMAINPARTICIPANTFACTORY_QOS_PRINT_ALL, format);
}

std::string to_string(const dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &qos,
                      const dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &base,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), base.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &qos, zuv::core::qos_print_all_t all,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), all, format);
}

}  // namespace zuv::domain::qos
