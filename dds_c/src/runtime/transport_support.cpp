// Registration of transport plug-ins with a participant, their routes, the
// built-in transports' properties, their creation from name-value
// properties, UDP statistics and fake addresses.
#include <cstring>

#include "dds_c/dds_c_transport.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/netio.h"
#include "runtime/log_private.h"

// The log calls below pass this mask together with a method name. The shared helpers take that
// name as a parameter, so a failure found inside a helper is logged under the public function the
// application called.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_TRANSPORT

namespace {

// Entity-level calls, such as the enabled test and the worker lookup, take a DDS_Entity pointer.
// The cast changes the type and not the address, so it relies on a participant object being usable
// as an entity at the same address.
DDS_Entity *entityOf(DDS_DomainParticipant *participant) { return reinterpret_cast<DDS_Entity *>(participant); }

// Used as a gate by the operations that must happen before the participant is enabled: registering
// a transport, adding routes and setting built-in properties. Callers check the participant for
// null before coming here.
bool isEnabled(DDS_DomainParticipant *participant) {
    return DDS_Entity_is_enabled(entityOf(participant)) != DDS_BOOLEAN_FALSE;
}

// Returns true when the argument is null, after logging the text, so callers can chain several
// checks with || and return. The chain stops at the first null argument, so one call logs at most
// one message.
bool badParameter(const void *argument, const char *text, const char *method) {
    if (argument == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, text);
        return true;
    }
    return false;
}

// A built-in UDP plug-in from a default record of the kind and the
// properties under the prefix (null: the list is already stripped).
template <class Setup, class Create>
QOLV_Transport_Plugin *createUdp(const QOLV_Transport_UDP_Property_t &defaults, const DDS_PropertyQosPolicy *properties,
                                 const char *prefix, DDS_Long classId, const char *failure, Setup setup, Create create,
                                 const char *method) {
    if (badParameter(properties, "property_in", method)) {
        return nullptr;
    }
    // Setup writes into this record, so it works on a local copy and the shared defaults stay
    // unchanged for the next creation.
    QOLV_Transport_UDP_Property_t property = defaults;
    // Value-initialised so that the cleanup below gets a defined record even when setup stops
    // early.
    QOLV_Transport_PropertyOwnership ownership{};
    QOLV_Transport_Plugin *plugin = nullptr;
    // A negative result means failure; zero and positive values go on to creation.
    if (setup(&property, &ownership, properties, prefix, classId) < 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, failure);
    } else {
        plugin = create(&property);
    }
    // Reached on success and on failure alike, because setup may have filled part of the record
    // before it failed. It has to come after the create call, which still reads the property.
    QOLV_Transport_cleanupUDPProperty(&property, &ownership);
    return plugin;
}

// Returns null when no plug-in of the class is found; callers turn that into their own return code
// or try another class. The participant must already have been checked for null.
QOLV_Transport_Plugin *pluginOfClass(DDS_DomainParticipant *participant, int32_t classId) {
    return ZUVNetioConfigurator_getTransportPluginByClass(DDS_DomainParticipant_get_netio_configuratorI(participant),
                                                          classId);
}

// Common body of the send and receive route functions; the flag picks the configurator call and
// the failure message. The checks run in a fixed order, so an enabled participant gives
// PRECONDITION_NOT_MET even if the address is null or the bit count is out of range.
DDS_ReturnCode_t addRoute(const QOLV_Transport_Handle_t *handle, const uint8_t address[16], DDS_Long bits, bool send,
                          const char *method) {
    // This must come first: a valid handle guarantees a non-null participant, which the enabled
    // test and the configurator lookup below then use without checking again.
    if (handle == nullptr || !QOLV_Transport_Handle_is_valid(handle)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "transport_handle_in must be valid");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (isEnabled(handle->participant)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_PARTICIPANT_ENABLED_ERROR);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (badParameter(address, "address_range_in must be non-NULL", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The unsigned cast tests both ends of the range at once: -1 becomes 4294967295 and is
    // rejected just like 129, while 0 and 128 pass.
    if (static_cast<DDS_UnsignedLong>(bits) > 128u) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "0 <= address_range_bit_count_in <= 128");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ZUVNetioAddressFilter filter;
    // The caller gives the number of leading bits that define the range, while the filter is given
    // the rest of the 128. A count of 120 passes 8, a count of 128 passes 0 and a count of 0
    // passes 128. The range check above keeps this from going negative.
    ZUVNetioAddressFilter_from(&filter, address, 128 - bits);
    ZUVNetioConfigurator *configurator = DDS_DomainParticipant_get_netio_configuratorI(handle->participant);
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(entityOf(handle->participant));
    const int ok =
        send ? ZUVNetioConfigurator_addDestinationRoute(configurator, nullptr, &filter, &handle->core, nullptr, worker)
             : ZUVNetioConfigurator_addEntryportRoute(configurator, &filter, &handle->core, worker);
    if (!ok) {
        DDSLog_exception(SUBMODULE, method, send ? DDS_LOG_TRANSPORT_SEND_ROUTE : DDS_LOG_TRANSPORT_RECEIVE_ROUTE);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// Starting value of the handles that register and lookup return, so their early exits hand this
// value back.
const QOLV_Transport_Handle_t QOLV_TRANSPORT_HANDLE_NIL = QOLV_TRANSPORT_HANDLE_NIL_INITIALIZER;

// A handle counts as valid when it is non-null, has a participant and a core reference, and its
// core index is not -1. Register and lookup fill in the participant last, and the route functions
// use this test before they touch the handle.
DDS_Boolean QOLV_Transport_Handle_is_valid(const QOLV_Transport_Handle_t *self) {
    return self != nullptr && self->participant != nullptr && self->core.reference != nullptr && self->core.index != -1
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// Installs the caller's plug-in in the participant's configurator and returns a handle for adding
// routes. Errors are reported through the log and by a handle without a participant, not by a
// return code, so callers should test the result with QOLV_Transport_Handle_is_valid.
QOLV_Transport_Handle_t QOLV_Transport_Support_register_transport(DDS_DomainParticipant *participant,
                                                                  QOLV_Transport_Plugin *transport,
                                                                  const DDS_StringSeq *aliases,
                                                                  const uint8_t networkAddress[16]) {
    const char *m = __func__;
    QOLV_Transport_Handle_t handle = QOLV_TRANSPORT_HANDLE_NIL;
    if (badParameter(participant, "participant_in must be  non-NULL", m)) {
        return handle;
    }
    // Transports can be registered only while the participant is still disabled. The null check
    // has to come before this, since the test uses the participant.
    if (isEnabled(participant)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_PARTICIPANT_ENABLED_ERROR);
        return handle;
    }
    if (badParameter(transport, "transport_in must be non-NULL", m) ||
        badParameter(aliases, "aliases_in must be non-NULL", m) ||
        badParameter(networkAddress, "network_address_in must be non-NULL", m)) {
        return handle;
    }
    // The configurator takes aliases as one string in a fixed-size buffer, so the sequence is
    // converted first. A sequence that cannot be converted ends the call before anything is
    // installed.
    char aliasList[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
    if (DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(aliasList, aliases) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_BAD_PARAMETER_s, "aliases_in could not be converted to internal format");
        return handle;
    }
    ZUVNetioConfigurator *configurator = DDS_DomainParticipant_get_netio_configuratorI(participant);
    if (configurator == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "netio configurator not valid");
        return handle;
    }
    // A second shared memory plug-in is refused: the new plug-in is compared by class id, then the
    // configurator is asked whether it already holds one of that class. A plug-in without a
    // property record skips this test, as there is no class id to compare.
    const int32_t shmemClass = ZUVNetioConfigurator_getShmemTransportClassId(configurator);
    if (transport->property != nullptr && transport->property->classid == shmemClass &&
        ZUVNetioConfigurator_getTransportPluginByClass(configurator, shmemClass) != nullptr) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "Only one shared memory transport is accepted");
        return handle;
    }
    if (!ZUVNetioConfigurator_installTransportPlugin(configurator, &handle.core, transport, aliasList, networkAddress,
                                                     DDS_DomainParticipant_get_workerI(entityOf(participant)))) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s, aliasList);
        // The install call was given the address of this core, so its fields are put back to the
        // values that the validity test rejects.
        handle.core.reference = nullptr;
        handle.core.index = -1;
        return handle;
    }
    // Set only after installation succeeded; this is the last piece the handle needs to pass the
    // validity test.
    handle.participant = participant;
    return handle;
}

// Finds the handle of a plug-in that is already installed, and also delivers its aliases and
// network address. There is no enabled test, so lookup works both before and after the participant
// is enabled.
QOLV_Transport_Handle_t QOLV_Transport_Support_lookup_transport(DDS_DomainParticipant *participant,
                                                                DDS_StringSeq *aliasesOut, uint8_t addressOut[16],
                                                                QOLV_Transport_Plugin *transport) {
    const char *m = __func__;
    QOLV_Transport_Handle_t handle = QOLV_TRANSPORT_HANDLE_NIL;
    if (badParameter(participant, "participant_in must be  non-NULL", m) ||
        badParameter(transport, "transport_in must be non-NULL", m)) {
        return handle;
    }
    char aliasList[DDS_TRANSPORT_ALIAS_LIST_SIZE] = "";
    if (!ZUVNetioConfigurator_queryTransportPlugin(DDS_DomainParticipant_get_netio_configuratorI(participant),
                                                   aliasList, addressOut, &handle.core, transport,
                                                   DDS_DomainParticipant_get_workerI(entityOf(participant)))) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_INSTALL_TRANSPORT_PLUGINS_s, aliasList);
        return handle;
    }
    // The alias output is optional; a null sequence skips the conversion. If the conversion fails,
    // the core is already filled in but the participant is not, so the returned handle does not
    // pass as complete.
    if (aliasesOut != nullptr &&
        DDS_TransportSelectionQosPolicy_StringSeq_from_AliasList(aliasesOut, aliasList) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_BAD_PARAMETER_s,
                         "aliases_in could not be converted from internal format");
        return handle;
    }
    handle.participant = participant;
    return handle;
}

DDS_ReturnCode_t QOLV_Transport_Support_add_send_route(const QOLV_Transport_Handle_t *handle, const uint8_t address[16],
                                                       DDS_Long bits) {
    return addRoute(handle, address, bits, true, __func__);
}

DDS_ReturnCode_t QOLV_Transport_Support_add_receive_route(const QOLV_Transport_Handle_t *handle,
                                                          const uint8_t address[16], DDS_Long bits) {
    return addRoute(handle, address, bits, false, __func__);
}

// Reading is allowed whether or not the participant is enabled, unlike the setter below. The kind
// is passed on unchecked, and the participant's return code goes straight back to the caller.
DDS_ReturnCode_t QOLV_Transport_Support_get_builtin_transport_property(DDS_DomainParticipant *participant,
                                                                       DDS_Long kind,
                                                                       QOLV_Transport_Property_t *property) {
    const char *m = __func__;
    if (badParameter(participant, "participant_in must be  non-NULL", m) ||
        badParameter(property, "builtin_transport_property_inout must be  non-NULL", m)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DomainParticipant_get_builtin_transport_property(participant, kind, property);
}

DDS_ReturnCode_t QOLV_Transport_Support_set_builtin_transport_property(DDS_DomainParticipant *participant,
                                                                       DDS_Long kind,
                                                                       const QOLV_Transport_Property_t *property) {
    const char *m = __func__;
    if (badParameter(participant, "participant_in must be  non-NULL", m) ||
        badParameter(property, "builtin_transport_property_in must be  non-NULL", m)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Built-in transport properties can be changed only before the participant is enabled;
    // afterwards the call returns PRECONDITION_NOT_MET and passes nothing on.
    if (isEnabled(participant)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_PARTICIPANT_ENABLED_ERROR);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_DomainParticipant_set_builtin_transport_property(participant, kind, property);
}

// Looks up a plug-in by alias and returns the plug-in itself, not a handle. Null can mean a bad
// argument, a missing configurator or worker, or an alias that could not be put in the list, each
// of which is logged here, or simply that the lookup returned null.
QOLV_Transport_Plugin *QOLV_Transport_Support_get_transport_plugin(DDS_DomainParticipant *participant,
                                                                   const char *alias) {
    const char *m = __func__;
    if (badParameter(participant, "participant_in must be  non-NULL", m) ||
        badParameter(alias, "alias_in must be  non-NULL", m)) {
        return nullptr;
    }
    ZUVNetioConfigurator *configurator = DDS_DomainParticipant_get_netio_configuratorI(participant);
    if (configurator == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "netio configurator not valid");
        return nullptr;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(entityOf(participant));
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "worker not valid");
        return nullptr;
    }
    // The lookup takes an alias list rather than a plain string. The append call adds to what the
    // buffer holds, so the buffer has to start as an empty string.
    char aliasList[ZUV_NETIO_ALIAS_LIST_SIZE] = "";
    if (!ZUVNetioAliasList_appendFromString(aliasList, alias)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "pluginAliasIn");
        return nullptr;
    }
    return ZUVNetioConfigurator_getTransportPluginFromAlias(configurator, nullptr, aliasList, worker);
}

// Returns NO_DATA when the participant has neither of the two UDPv4 plug-in classes. Bad arguments
// are reported by return code alone, without a log message.
DDS_ReturnCode_t QOLV_Transport_Support_get_udpv4_statistics(DDS_DomainParticipant *participant,
                                                             QOLV_Transport_UDP_Statistics *statistics) {
    if (participant == nullptr || statistics == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QOLV_Transport_Plugin *plugin = pluginOfClass(participant, QOLV_TRANSPORT_CLASSID_UDPv4);
    // The WAN class is tried only when there is no plain UDPv4 plug-in, so a participant with both
    // reports the plain one.
    if (plugin == nullptr) {
        plugin = pluginOfClass(participant, QOLV_TRANSPORT_CLASSID_UDPv4_WAN);
    }
    if (plugin == nullptr) {
        return DDS_RETCODE_NO_DATA;
    }
    (void)QOLV_Transport_UDP_get_statistics(plugin, statistics);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QOLV_Transport_Support_get_udpv6_statistics(DDS_DomainParticipant *participant,
                                                             QOLV_Transport_UDP_Statistics *statistics) {
    if (participant == nullptr || statistics == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // UDPv6 has a single class to try here, so a missing plug-in leads directly to NO_DATA.
    QOLV_Transport_Plugin *plugin = pluginOfClass(participant, QOLV_TRANSPORT_CLASSID_UDPv6);
    if (plugin == nullptr) {
        return DDS_RETCODE_NO_DATA;
    }
    (void)QOLV_Transport_UDP_get_statistics(plugin, statistics);
    return DDS_RETCODE_OK;
}

// Copies four counters of one UDP transport into separate outputs, each of which may be null. A
// missing plug-in gives BAD_PARAMETER here, where the two functions above give NO_DATA.
DDS_ReturnCode_t QOLV_Transport_Support_get_udp_liveliness_statistics(
    DDS_DomainParticipant *participant, DDS_UnsignedLongLong *out1, DDS_UnsignedLongLong *out2,
    DDS_UnsignedLongLong *out3, DDS_UnsignedLongLong *out4, DDS_Long classId, DDS_Long selector1, DDS_Long selector2) {
    const char *m = __func__;
    // Just these four UDP classes are accepted, because the plug-in found is handed to a UDP
    // statistics call.
    if (participant == nullptr ||
        (classId != QOLV_TRANSPORT_CLASSID_UDPv4 && classId != QOLV_TRANSPORT_CLASSID_UDPv6 &&
         classId != QOLV_TRANSPORT_CLASSID_UDPv6_510 && classId != QOLV_TRANSPORT_CLASSID_UDPv4_WAN)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ZUVNetioConfigurator *configurator = DDS_DomainParticipant_get_netio_configuratorI(participant);
    if (configurator == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "configurator");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (DDS_DomainParticipant_get_workerI(entityOf(participant)) == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "worker");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QOLV_Transport_Plugin *plugin = ZUVNetioConfigurator_getTransportPluginByClass(configurator, classId);
    if (plugin == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "transportPlugin");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Zeroed first, so that a counter the call does not write is reported as 0.
    QOLV_Transport_UDP_Statistics statistics{};
    (void)QOLV_Transport_UDP_get_statistics(plugin, &statistics);
    // Either selector being non-zero picks the liveliness counters: 0 and 1 do, 0 and 0 give the
    // general message counters. The reads below index onward from the chosen member, so they
    // depend on four 64-bit counters lying next to each other from there. Reordering or inserting
    // fields in that struct changes what is returned.
    const uint64_t *c =
        selector1 != 0 || selector2 != 0 ? &statistics.livelinessSentMessages : &statistics.sentMessages;
    // The outputs do not follow the order of the counters: out2 gets the first, out4 the second,
    // out1 the third and out3 the fourth.
    if (out1 != nullptr) *out1 = c[2];
    if (out2 != nullptr) *out2 = c[0];
    if (out3 != nullptr) *out3 = c[3];
    if (out4 != nullptr) *out4 = c[1];
    return DDS_RETCODE_OK;
}

// Accepts the two UDPv4 classes and no others. The plug-in must already exist in the participant;
// if it does not, the result is PRECONDITION_NOT_MET and nothing is asserted.
DDS_ReturnCode_t QOLV_Transport_Support_assert_fake_address(DDS_DomainParticipant *participant,
                                                            const uint8_t address[16], DDS_Long classId) {
    if (participant == nullptr || address == nullptr ||
        (classId != QOLV_TRANSPORT_CLASSID_UDPv4 && classId != QOLV_TRANSPORT_CLASSID_UDPv4_WAN)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QOLV_Transport_Plugin *plugin = pluginOfClass(participant, classId);
    if (plugin == nullptr) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    (void)QOLV_Transport_UDP_assert_fake_ip_address(plugin, address);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t QOLV_Transport_Support_assert_fake_ipv4_address(DDS_DomainParticipant *participant,
                                                                 const uint8_t address[16]) {
    return QOLV_Transport_Support_assert_fake_address(participant, address, QOLV_TRANSPORT_CLASSID_UDPv4);
}

// Works on the plain UDPv4 class, the same one the IPv4 assert function above uses. Having no such
// plug-in counts as success, since there is nothing to remove from.
DDS_ReturnCode_t QOLV_Transport_Support_remove_fake_ipv4_address(DDS_DomainParticipant *participant) {
    if (participant == nullptr) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (QOLV_Transport_Plugin *plugin = pluginOfClass(participant, QOLV_TRANSPORT_CLASSID_UDPv4)) {
        (void)QOLV_Transport_UDP_remove_fake_ip_address(plugin);
    }
    return DDS_RETCODE_OK;
}

// The first parameter is unnamed and unused; it is there for the signature alone. The lambda
// adapts the constructor to the one-argument form createUdp expects, passing null for the rest.
// __func__ is evaluated outside the lambda, so logs name this function.
QOLV_Transport_Plugin *QOLV_Transport_UDPv4_create_from_properties_with_prefix(uint8_t *,
                                                                               const DDS_PropertyQosPolicy *properties,
                                                                               const char *prefix) {
    return createUdp(
        QOLV_TRANSPORT_UDPV4_PROPERTY_DEFAULT, properties, prefix, QOLV_TRANSPORT_CLASSID_UDPv4,
        "UDPv4 Transport: Properties not properly set", QOLV_Transport_setupUDPProperty,
        [](const QOLV_Transport_UDP_Property_t *p) { return QOLV_Transport_UDPv4_newI(p, nullptr, nullptr, nullptr); },
        __func__);
}

// Same sequence as the UDPv4 factory, but the defaults, class id and constructor must all be the
// WAN ones; the class id is also what setup receives.
QOLV_Transport_Plugin *QOLV_Transport_UDPv4_WAN_create_from_properties_with_prefix(
    uint8_t *, const DDS_PropertyQosPolicy *properties, const char *prefix) {
    return createUdp(
        QOLV_TRANSPORT_UDPV4_WAN_PROPERTY_DEFAULT, properties, prefix, QOLV_TRANSPORT_CLASSID_UDPv4_WAN,
        "UDPv4_WAN Transport: Properties not properly set", QOLV_Transport_setupUDPProperty,
        [](const QOLV_Transport_UDP_Property_t *p) {
            return QOLV_Transport_UDPv4_WAN_newI(p, nullptr, nullptr, nullptr);
        },
        __func__);
}

// The UDPv6 counterpart; it shares the setup function with the UDPv4 factories and is told apart
// there by its class id and starting defaults.
QOLV_Transport_Plugin *QOLV_Transport_UDPv6_create_from_properties_with_prefix(uint8_t *,
                                                                               const DDS_PropertyQosPolicy *properties,
                                                                               const char *prefix) {
    return createUdp(
        QOLV_TRANSPORT_UDPV6_PROPERTY_DEFAULT, properties, prefix, QOLV_TRANSPORT_CLASSID_UDPv6,
        "UDPv6 Transport: Properties not properly set", QOLV_Transport_setupUDPProperty,
        [](const QOLV_Transport_UDP_Property_t *p) { return QOLV_Transport_UDPv6_newI(p, nullptr, nullptr, nullptr); },
        __func__);
}

// The three short create functions pass a null prefix, meaning that the property names in the list
// have already had their prefix stripped. The address is forwarded but has no effect, as the
// called function ignores it.
QOLV_Transport_Plugin *QOLV_Transport_UDPv4_create(uint8_t *address, const DDS_PropertyQosPolicy *properties) {
    return QOLV_Transport_UDPv4_create_from_properties_with_prefix(address, properties, nullptr);
}

QOLV_Transport_Plugin *QOLV_Transport_UDPv4_WAN_create(uint8_t *address, const DDS_PropertyQosPolicy *properties) {
    return QOLV_Transport_UDPv4_WAN_create_from_properties_with_prefix(address, properties, nullptr);
}

QOLV_Transport_Plugin *QOLV_Transport_UDPv6_create(uint8_t *address, const DDS_PropertyQosPolicy *properties) {
    return QOLV_Transport_UDPv6_create_from_properties_with_prefix(address, properties, nullptr);
}

// Follows the same steps as createUdp but cannot use it, because the property type, setup and
// cleanup are different and setup also takes the minimum version. The address parameter is unused
// here too.
QOLV_Transport_Plugin *QOLV_Transport_Shmem_create(uint8_t *, const DDS_PropertyQosPolicy *properties,
                                                   const DDS_ProductVersion_t *minimumVersion) {
    if (badParameter(properties, "property_in", __func__)) {
        return nullptr;
    }
    QOLV_Transport_Shmem_Property_t property = QOLV_TRANSPORT_SHMEM_PROPERTY_DEFAULT;
    QOLV_Transport_PropertyOwnership ownership{};
    QOLV_Transport_Plugin *plugin = nullptr;
    // As with UDP, a negative result means failure and leaves the plug-in null.
    if (QOLV_Transport_setupShmemProperty(&property, &ownership, properties, nullptr, nullptr, minimumVersion) < 0) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_CREATION_FAILURE_s,
                         "Shared Memory Transport: Properties not properly set");
    } else {
        plugin = QOLV_Transport_Shmem_newI(&property, nullptr);
    }
    // Runs after creation and also after a failed setup, so whatever setup recorded in the
    // ownership record is handled on both paths.
    QOLV_Transport_cleanupShmemProperty(&property, &ownership);
    return plugin;
}

}  // extern "C"
