// The participant and factory extension policies' operations beyond plain
// members: the discovery default, the records the C library compares only
// inside larger ones, the transport aliases and the multicast mappings.
#include "zuv/core/policy/participant_policy.hpp"

#include <cstring>

#include "core/record_sequences.hpp"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::core {

namespace {

// Fills and compares C policy records, defines the constants taken from the C library, and
// converts multicast mappings between the C sequence and a standard vector. The text comparison
// here underlies both mapping comparisons, and the outer one calls the inner one for its nested
// function record. It takes two null pointers as equal and a null as different from an empty text,
// so strcmp never receives a null. The initializers and comparisons work on records the caller
// owns.
bool sameText(const char *left, const char *right) {
    if (left == nullptr || right == nullptr) return left == right;
    return std::strcmp(left, right) == 0;
}

}  // namespace

namespace detail {

void initialize_discovery(DDS_DiscoveryQosPolicy *self) {
    DDS_DiscoveryQosPolicy_initialize(self);
    const DDS_ReturnCode_t code = DDS_DiscoveryQosPolicy_get_default(self);
    // NO_DATA counts as success here, so the record then keeps what the initialization gave it
    // plus whatever the call wrote.
    if (code != DDS_RETCODE_OK && code != DDS_RETCODE_NO_DATA) {
        // The caller gets an exception instead of a record, so what the initialization set up has
        // to be released here, before the throw.
        DDS_DiscoveryQosPolicy_finalize(self);
        throw_return_code_ex(code, "failed to get default Discovery qos policy");
    }
}

DDS_Boolean builtin_topic_reader_limits_equal(const DDS_BuiltinTopicReaderResourceLimits_t *left,
                                              const DDS_BuiltinTopicReaderResourceLimits_t *right) {
    return DDS_BuiltinTopicReaderResourceLimits_is_equal(left, right, 0);
}

// Compares the seven port numbers one by one; both pointers are dereferenced at once and must not
// be null.
DDS_Boolean wire_protocol_ports_equal(const DDS_RtpsWellKnownPorts_t *left, const DDS_RtpsWellKnownPorts_t *right) {
    return left->port_base == right->port_base && left->domain_id_gain == right->domain_id_gain &&
           left->participant_id_gain == right->participant_id_gain &&
           left->builtin_multicast_port_offset == right->builtin_multicast_port_offset &&
           left->builtin_unicast_port_offset == right->builtin_unicast_port_offset &&
           left->user_multicast_port_offset == right->user_multicast_port_offset &&
           left->user_unicast_port_offset == right->user_unicast_port_offset;
}

DDS_Boolean mapping_function_equal(const DDS_TransportMulticastMappingFunction_t *left,
                                   const DDS_TransportMulticastMappingFunction_t *right) {
    return sameText(left->dll, right->dll) && sameText(left->function_name, right->function_name);
}

// The texts are compared by content, not by address, so two mappings with separately allocated but
// identical strings are equal.
DDS_Boolean multicast_mapping_equal(const DDS_TransportMulticastMapping_t *left,
                                    const DDS_TransportMulticastMapping_t *right) {
    return sameText(left->addresses, right->addresses) && sameText(left->topic_expression, right->topic_expression) &&
           mapping_function_equal(&left->mapping_function, &right->mapping_function);
}

void initialize_well_known_ports(DDS_RtpsWellKnownPorts_t *self) { *self = DDS_INTEROPERABLE_RTPS_WELL_KNOWN_PORTS; }

void initialize_user_object_settings(DDS_UserObjectSettings_t *self) {
    self->size = 0;
    self->alignment = 8;
}

void initialize_user_object(DDS_UserObjectQosPolicy *self) {
    // The loop runs over the addresses of the nested records, so each one is written in place. A
    // settings record whose address is not in this list would be left as it was.
    for (DDS_UserObjectSettings_t *settings :
         {&self->participant_user_object, &self->topic_user_object, &self->content_filtered_topic_user_object,
          &self->publisher_user_object, &self->data_writer_user_object, &self->subscriber_user_object,
          &self->data_reader_user_object, &self->read_condition_user_object, &self->query_condition_user_object,
          &self->index_condition_user_object, &self->flow_controller_user_object}) {
        initialize_user_object_settings(settings);
    }
}

}  // namespace detail

namespace policy {

const uint32_t WireProtocol::RTPS_AUTO_ID = DDS_RTPS_AUTO_ID;

// Read from the C library's constants when this library is loaded.
std::string TransportBuiltin::SHMEM_ALIAS = DDS_TRANSPORTBUILTIN_SHMEM_ALIAS;
// These are ordinary strings with dynamic initialization: a static initializer in another source
// file may run before them and must not rely on their text.
std::string TransportBuiltin::UDPv4_ALIAS = DDS_TRANSPORTBUILTIN_UDPv4_ALIAS;
std::string TransportBuiltin::UDPv4_WAN_ALIAS = DDS_TRANSPORTBUILTIN_UDPv4_WAN_ALIAS;
std::string TransportBuiltin::UDPv6_ALIAS = DDS_TRANSPORTBUILTIN_UDPv6_ALIAS;

std::vector<MulticastMapping> TransportMulticastMapping::mappings() const {
    // The result holds copies, so changing it leaves the policy alone until it is passed to the
    // setter below.
    return QOLV_RECORDS_OF(MulticastMapping, DDS_TransportMulticastMappingSeq, native_.value);
}

TransportMulticastMapping &TransportMulticastMapping::mappings(const std::vector<MulticastMapping> &mappings) {
    QOLV_ASSIGN_RECORDS(MulticastMapping, DDS_TransportMulticastMappingSeq, native_.value, mappings);
    return *this;
}

}  // namespace policy
}  // namespace zuv::core
