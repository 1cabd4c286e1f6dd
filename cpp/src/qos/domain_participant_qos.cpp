// The QoS value of a domain participant: its defaults, equality, swap and printing.
#include "zuv/domain/qos/domain_participant_qos_impl.hpp"

#include <mutex>
#include <utility>

#include "qos/entity_qos_text.hpp"
#include "zuv/core/default_qos_provider.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::domain::qos {

namespace {

using DomainParticipantQosPolicies = zuv::core::detail::PolicyList<
    dds::core::policy::UserData, dds::core::policy::EntityFactory, zuv::core::policy::WireProtocol,
    zuv::core::policy::TransportBuiltin, zuv::core::policy::TransportUnicast, zuv::core::policy::Discovery,
    zuv::core::policy::DomainParticipantResourceLimits, zuv::core::policy::Event, zuv::core::policy::ReceiverPool,
    zuv::core::policy::Database, zuv::core::policy::DiscoveryConfig, zuv::core::policy::Property,
    zuv::core::policy::EntityName, zuv::core::policy::TransportMulticastMapping, zuv::core::policy::Service,
    dds::core::policy::Partition, zuv::core::policy::DomainParticipantProtocol, zuv::core::policy::TypeSupport>;

}  // namespace

// Takes its defaults from the participant factory under the default provider's process-wide mutex,
// so a value reflects the default participant QoS at the moment of construction. Nothing that
// already holds DefaultQosProvider::mutex() may build one, because a std::mutex cannot be locked
// again by its owner. The policy list is used for equality alone, and the printing overload
// without a base goes through this constructor as well.
DomainParticipantQosImpl::DomainParticipantQosImpl() {
    // The factory's default participant QoS replaces the whole value; the
    // default provider may not change it meanwhile.
    std::unique_lock<std::mutex> lock(zuv::core::DefaultQosProvider::mutex());
    // Both a changed default profile and a reload can alter what this call returns, hence the lock
    // around it.
    const DDS_ReturnCode_t code =
        DDS_DomainParticipantFactory_get_default_participant_qos(DDS_DomainParticipantFactory_get_instance(), &native_);
    // Released early, which is why this is a unique_lock: the error path below then runs without
    // the process-wide mutex.
    lock.unlock();
    // NO_DATA passes as success; other codes throw out of the constructor.
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        zuv::core::detail::throw_return_code_ex(code, "Failed to get default participant qos");
    }
}

// Stops at the first listed policy that differs; members of the native struct outside the list
// have no influence.
bool DomainParticipantQosImpl::operator==(const DomainParticipantQosImpl &other) const {
    return DomainParticipantQosPolicies::equal(*this, other);
}

// Exchanges the native structs without copying what they point to. It takes no lock, as neither
// the factory nor the provider is involved.
void swap(DomainParticipantQosImpl &left, DomainParticipantQosImpl &right) noexcept {
    std::swap(left.native(), right.native());
}

void swap(dds::core::TEntityQos<DomainParticipantQosImpl> &left,
          dds::core::TEntityQos<DomainParticipantQosImpl> &right) noexcept {
    swap(left.delegate(), right.delegate());
}

// Compares with the factory's default at this moment, so the same value can print differently
// after that default changes. The base takes the provider mutex, so this must not be called with
// it held.
std::string to_string(const DomainParticipantQosImpl &qos, const zuv::core::QosPrintFormat &format) {
    const DomainParticipantQosImpl base;
    return zuv::core::detail::qos_text<DDS_DomainParticipantQos_to_string_w_params>(qos.native(), &base.native(),
                                                                                    format);
}

std::string to_string(const DomainParticipantQosImpl &qos, const DomainParticipantQosImpl &base,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_DomainParticipantQos_to_string_w_params>(qos.native(), &base.native(),
                                                                                    format);
}

// Needs neither a base value nor the provider mutex.
std::string to_string(const DomainParticipantQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_DomainParticipantQos_to_string_w_params>(
        qos.native(), DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL, format);
}

std::string to_string(const dds::core::TEntityQos<DomainParticipantQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<DomainParticipantQosImpl> &qos,
                      const dds::core::TEntityQos<DomainParticipantQosImpl> &base,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), base.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<DomainParticipantQosImpl> &qos, zuv::core::qos_print_all_t all,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), all, format);
}

}  // namespace zuv::domain::qos
