// The participant's transport configurator layer: its network configurator,
// the built-in transports' properties and plug-ins, and the transport and
// discovery plug-ins named by properties.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_CONFIGURATOR_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_CONFIGURATOR_H

#include "dds_c/dds_c_discovery_plugin.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_transport.h"
#include "qolvcore/event.h"
#include "qolvcore/netio.h"

// Declares the record that ties a participant's QoS values to its core network configurator and to
// its transport and discovery plug-ins, with the functions that work on it. Initialize comes
// first: it clears the record, copies the QoS values and creates the core configurator that later
// calls rely on. Enable and disable then act on the initialized record, with the property-named
// plug-ins loaded within enable, and finalize ends its life. Plug-ins and their libraries sit in
// fixed-size arrays inside the record, so their number is bounded at build time.
struct DDS_DomainParticipantQos;
struct DDS_DomainParticipantResourceLimitsQosPolicy;
struct ZUVOsapiLibrary;
struct ZUVOsapiSemaphore;
struct ZUVClock;

#define DDS_CONFIGURATOR_BUILTIN_PLUGIN_MAX 4
// Sizes the custom transport, endpoint and participant plug-in arrays as well as their three
// library arrays, so the record has room for at most eight plug-ins of each of these kinds.
#define DDS_CONFIGURATOR_PLUGIN_MAX         8

struct DDS_DomainParticipantConfigurator {
    DDS_Long state;  // 0 not enabled, 1 enabled
    // Supplied by the caller of initialize, which takes from it the database that the core
    // configurator is created with.
    struct ZUVEventActiveDatabase *active_database;
    // Allocated on the heap by initialize and handed to the core configurator at creation, so it
    // has to outlive that configurator's use of it.
    struct ZUVEventActiveObjectListener *shutdown_listener;
    // Stays zero when initialize is given no timeout.
    DDS_Duration_t shutdown_timeout;
    struct ZUVNetioConfigurator *netio_configurator;
    // The mask, the buffer size and the increment below are copies of QoS values taken at
    // initialization. They are the reference against which set_qos detects an attempt to change an
    // immutable policy, so altering them later would make that comparison accept or refuse the
    // wrong values.
    DDS_Long builtin_mask;
    DDS_Long receiver_pool_buffer_size;
    // Negative values count as equal to one another when a new QoS is compared with this one.
    DDS_Long remote_participant_increment;
    // The whole wire-protocol policy: the built-in shared-memory set-up
    // reads its automatic-id kind too.
    DDS_WireProtocolQosPolicy wire_protocol;
    QOLV_Transport_Plugin *builtin_plugins[DDS_CONFIGURATOR_BUILTIN_PLUGIN_MAX];
    QOLV_Transport_Plugin *custom_plugins[DDS_CONFIGURATOR_PLUGIN_MAX];
    struct ZUVOsapiLibrary *custom_libraries[DDS_CONFIGURATOR_PLUGIN_MAX];
    // The five property structures hold the library defaults once initialize has succeeded. Before
    // that they are all zero, which is not the same as the defaults.
    QOLV_Transport_Intra_Property_t intra_property;
    QOLV_Transport_Shmem_Property_t shmem_property;
    QOLV_Transport_UDPv4_Property_t udpv4_property;
    QOLV_Transport_UDPv4_WAN_Property_t udpv4_wan_property;
    // What the WAN transport gets of a secure participant.
    DDS_DomainParticipant *udpv4_wan_participant;
    const void *udpv4_wan_security_forwarder;
    QOLV_Transport_UDPv6_Property_t udpv6_property;
    // Ownership records exist for the shared-memory, UDPv4, WAN and UDPv6 properties; the intra
    // property has none. They start zeroed, since initialize sets them no further than its
    // clearing of the whole record.
    QOLV_Transport_PropertyOwnership shmem_ownership;
    QOLV_Transport_PropertyOwnership udpv4_ownership;
    QOLV_Transport_PropertyOwnership udpv4_wan_ownership;
    QOLV_Transport_PropertyOwnership udpv6_ownership;
    QOLV_Discovery_EndpointPlugin *endpoint_plugins[DDS_CONFIGURATOR_PLUGIN_MAX];
    QOLV_Discovery_ParticipantPlugin *participant_plugins[DDS_CONFIGURATOR_PLUGIN_MAX];
    struct ZUVOsapiLibrary *endpoint_libraries[DDS_CONFIGURATOR_PLUGIN_MAX];
    struct ZUVOsapiLibrary *participant_libraries[DDS_CONFIGURATOR_PLUGIN_MAX];
    // First entry of the area slots given to initialize, or null when no slots were given. The
    // record borrows the area and does not create it.
    struct REDAExclusiveArea *table_ea;
    // The built-in kinds whose property set-up ran (and so allocated what
    // their clean-up releases).
    DDS_Long builtin_setup_mask;
};

extern "C" {

// Overwrites the whole record without looking at its old contents, so it must not be called on one
// that is still in use: its pointers would be lost. Both the area slots and the shutdown timeout
// may be null. A failed allocation and a failed creation of the core configurator both return
// DDS_RETCODE_OUT_OF_RESOURCES.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_initialize(
    struct DDS_DomainParticipantConfigurator *self, const struct DDS_DomainParticipantQos *qos,
    struct ZUVEventActiveDatabase *active_database, struct REDAExclusiveArea **area_slots,
    struct ZUVOsapiSemaphore *database_semaphore, const DDS_Duration_t *shutdown_timeout, struct REDAWorker *worker);
// Deletes every transport plug-in still installed (built-in, loaded, and
// registered by the application), then shuts the core configurator down.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_finalize(struct DDS_DomainParticipantConfigurator *self,
                                                            struct REDAWorker *worker);
// Writes just the built-in mask, the receiver pool buffer size and the remote participant
// increment; other members of the caller's QoS keep their values, so the caller has to fill those
// from elsewhere.
void DDS_DomainParticipantConfigurator_get_qos(const struct DDS_DomainParticipantConfigurator *self,
                                               struct DDS_DomainParticipantQos *qos);
void DDS_DomainParticipantConfigurator_get_qos_policy_resource_limits(
    const struct DDS_DomainParticipantConfigurator *self, struct DDS_DomainParticipantResourceLimitsQosPolicy *policy);
// Takes a const record because nothing is applied: it compares the QoS with the stored values and
// answers whether the change is permitted.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_set_qos(const struct DDS_DomainParticipantConfigurator *self,
                                                           const struct DDS_DomainParticipantQos *qos);
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_enable(struct DDS_DomainParticipantConfigurator *self,
                                                          struct ZUVClock *clock, DDS_DomainParticipant *participant,
                                                          const DDS_PropertyQosPolicy *transport_properties,
                                                          const DDS_PropertyQosPolicy *discovery_properties,
                                                          DDS_Boolean secure, struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_disable(struct DDS_DomainParticipantConfigurator *self,
                                                           struct REDAWorker *worker);
void DDS_DomainParticipantConfigurator_cleanup_builtin_transports(struct DDS_DomainParticipantConfigurator *self,
                                                                  QOLV_Transport_Plugin *plugin,
                                                                  struct REDAWorker *worker);
void DDS_DomainParticipantConfigurator_cleanup_custom_transports(struct DDS_DomainParticipantConfigurator *self,
                                                                 QOLV_Transport_Plugin *plugin,
                                                                 struct REDAWorker *worker);
void DDS_DomainParticipantConfigurator_cleanup_discovery_plugins(struct DDS_DomainParticipantConfigurator *self);
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_get_builtin_transport_property(
    const struct DDS_DomainParticipantConfigurator *self, DDS_Long kind, QOLV_Transport_Property_t *property);
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_set_builtin_transport_property(
    struct DDS_DomainParticipantConfigurator *self, DDS_Long kind, const QOLV_Transport_Property_t *property);
void DDS_DomainParticipantConfigurator_validate_compatible_locator_property(const DDS_PropertyQosPolicy *properties);
// 0 or 1.
int DDS_DomainParticipantConfigurator_setup_transports_listener(struct DDS_DomainParticipantConfigurator *self,
                                                                struct ZUVNetioListener *listener);
void DDS_DomainParticipantConfigurator_uninstall_transport_plugin(struct DDS_DomainParticipantConfigurator *self,
                                                                  QOLV_Transport_Plugin *plugin,
                                                                  struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantConfigurator_isLocatorStringWithPortSuffix(struct ZUVNetioConfigurator *configurator,
                                                                            const char *locator,
                                                                            struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantConfigurator_ignoreParticipantIndexForInitialPeers(
    struct ZUVNetioConfigurator *configurator, const char *locator, struct REDAWorker *worker);
// Installed by initialize as the shutdown listener's callback, with the database semaphore as the
// listener's data; hence the untyped first parameter.
void DDS_DomainParticipantConfigurator_onShutdown(void *semaphore, struct REDAWorker *worker);

// Loading of the plug-ins named by properties (within enable).
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_load_custom_transportsI(
    struct DDS_DomainParticipantConfigurator *self, DDS_DomainParticipant *participant,
    const DDS_PropertyQosPolicy *transport_properties, struct REDAWorker *worker);
// One loader serves both discovery plug-in kinds, with the endpoint flag telling which of them a
// call is for.
DDS_ReturnCode_t DDS_DomainParticipantConfigurator_load_discovery_pluginsI(
    struct DDS_DomainParticipantConfigurator *self, DDS_DomainParticipant *participant,
    const DDS_PropertyQosPolicy *discovery_properties, DDS_Boolean endpoint, struct REDAWorker *worker);
}

#endif
