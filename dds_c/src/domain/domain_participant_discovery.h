// The participant's discovery layer: the discovery plug-in manager, the
// participant (SPDP, SPDP2) and endpoint (SEDP) discovery plug-ins, peers
// and the built-in discovery readers.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_DISCOVERY_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_DISCOVERY_H

#include "dds_c/dds_c_datareader_status.h"
#include "dds_c/dds_c_discovery_config.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "qolvcore/disc.h"
#include "qolvcore/disc_property.h"

// Declares the state a participant keeps for discovery and the C-callable operations on it. One
// struct holds the plug-in manager, the discovery plug-ins, the flags that go with them and the
// discovery configuration, and nearly all operations take it as self. The participant's status
// getters pass the address of their own discovery member, once they have checked their arguments
// and the legality of the call. The object ids select a built-in reader in the protocol status and
// listener calls.
struct REDADatabase;
struct REDAExclusiveArea;
struct REDAWorker;
struct PRESParticipant;
struct ZUVNetioConfigurator;

// A participant embeds this struct by value, so a pointer to it must not outlive the participant.
// Plug-ins and exclusive areas are held by pointer, while the SEDP property and the discovery
// configuration are stored in place.
struct DDS_DomainParticipantDiscovery {
    DDS_Long domain_id;
    DDS_Long shut_down;
    struct DISCPluginManager *manager;
    // The enabled flags and the plug-in pointers below are separate state: nothing in the type
    // ties a non-zero flag to a non-null pointer, so code that changes one has to keep the other
    // in step.
    DDS_Long spdp_enabled;
    DDS_Long spdp2_enabled;
    DDS_Long sedp_enabled;
    // Unlike the three flags before it, this one has no plug-in pointer of its own in the struct.
    DDS_Long pa_client_enabled;
    // The two participant plug-ins have unrelated pointer types here; code that works with either
    // one can use DDS_DomainParticipantDiscovery_get_base_spdp_plugin, which returns a common base
    // type.
    struct DISCSimpleParticipantDiscoveryPlugin *spdp;
    struct DISCSimpleParticipantDiscoveryPlugin2 *spdp2;
    struct DISCSimpleEndpointDiscoveryPlugin *sedp;
    struct DISCSimpleEndpointDiscoveryPluginProperty sedp_property;
    // Only indexes 0 and 1 are valid, although the initialize call takes three table areas and a
    // record area.
    struct REDAExclusiveArea *table_ea[2];
    DDS_DiscoveryConfigQosPolicy discovery_config;
    DDS_Long dns_tracking;
};

extern "C" {

// Being const, this is a value to copy from; a live layer needs its own writable struct.
extern const struct DDS_DomainParticipantDiscovery DOMAIN_PARTICIPANT_DISCOVERY_DEFAULT;

// Object ids of the built-in discovery readers the layer answers for.
#define DDS_DISCOVERY_PARTICIPANT_READER_OID         0x000001c1u
// An id is one 32-bit value with the RTPS entity key in the upper three bytes and the entity kind
// in the lowest. This one splits into key 0x000100 and kind 0x87. The next id has the same key
// with kind 0xc7, so comparisons must use the full value.
#define DDS_DISCOVERY_PARTICIPANT_SECURE_READER_OID  0x00010087u
#define DDS_DISCOVERY_PARTICIPANT_BUILTIN_READER_OID 0x000100c7u
// Key 3 with kind 0xc7 is the RTPS id of the built-in publications reader, and key 4 with the same
// kind is the subscriptions reader. Peers use the same ids on the wire, so they cannot be
// renumbered locally.
#define DDS_DISCOVERY_PUBLICATION_READER_OID         0x000003c7u
#define DDS_DISCOVERY_SUBSCRIPTION_READER_OID        0x000004c7u
#define DDS_DISCOVERY_CONFIG_READER_OID              0x00010187u

int DDS_DomainParticipantDiscovery_initialize(struct DDS_DomainParticipantDiscovery *self, DDS_Long domain_id,
                                              DDS_DomainParticipant *participant, const DDS_DomainParticipantQos *qos,
                                              struct PRESParticipant *core, struct REDAExclusiveArea *table_ea1,
                                              struct REDAExclusiveArea *table_ea2, struct REDAExclusiveArea *table_ea3,
                                              struct REDAExclusiveArea *record_ea, struct REDADatabase *database,
                                              struct REDAWorker *worker);
// The network configurator first enters here, as the initialize call has no such argument.
int DDS_DomainParticipantDiscovery_enableI(struct DDS_DomainParticipantDiscovery *self,
                                           DDS_Boolean announce_to_default_domain, const DDS_StringSeq *initial_peers,
                                           const DDS_RtpsWellKnownPorts_t *ports, struct PRESParticipant *core,
                                           struct ZUVNetioConfigurator *netio, struct REDAWorker *worker);
// Returns a result, whereas finalizeI returns nothing, so a caller can learn of a failure at this
// step but not at the later one.
int DDS_DomainParticipantDiscovery_shutdownI(struct DDS_DomainParticipantDiscovery *self, struct REDAWorker *worker);
void DDS_DomainParticipantDiscovery_finalizeI(struct DDS_DomainParticipantDiscovery *self, struct REDAWorker *worker);
// Takes no self, so the two flags are all the caller tells it about plug-in use. A caller that
// works them out from the struct must do so while the struct is still valid.
void DDS_DomainParticipantDiscovery_finalizePluginsI(DDS_Boolean spdp_used, DDS_Boolean sedp_used);
int DDS_DomainParticipantDiscovery_add_peer(struct DDS_DomainParticipantDiscovery *self, DDS_Long *destination_count,
                                            const char *peer, const DDS_RtpsWellKnownPorts_t *ports,
                                            struct PRESParticipant *core, struct ZUVNetioConfigurator *netio,
                                            DDS_Boolean initial_peer, struct REDAWorker *worker);
int DDS_DomainParticipantDiscovery_remove_peer(struct DDS_DomainParticipantDiscovery *self, const char *peer,
                                               const DDS_RtpsWellKnownPorts_t *ports, struct PRESParticipant *core,
                                               struct ZUVNetioConfigurator *netio, struct REDAWorker *worker);
void DDS_DomainParticipantDiscovery_get_qosI(const struct DDS_DomainParticipantDiscovery *self,
                                             DDS_DomainParticipantQos *qos);
// Since self is const, the call cannot assign the struct's own fields, though it can still act on
// the objects they point to.
DDS_ReturnCode_t DDS_DomainParticipantDiscovery_set_qosI(const struct DDS_DomainParticipantDiscovery *self,
                                                         const DDS_DomainParticipantQos *qos,
                                                         const DDS_DiscoveryQosPolicy *current);
struct DISCSimpleParticipantDiscoveryBasePlugin *DDS_DomainParticipantDiscovery_get_base_spdp_plugin(
    const struct DDS_DomainParticipantDiscovery *self);
struct DISCPluginManager *DDS_DomainParticipantDiscovery_get_discovery_plugin_managerI(
    const struct DDS_DomainParticipantDiscovery *self);
DDS_Long DDS_DomainParticipantDiscovery_geParticipantAnnouncementChannelDestinationsCountI(
    struct DDS_DomainParticipantDiscovery *self, void *argument, struct REDAWorker *worker);
int DDS_DomainParticipantDiscovery_register_builtin_readerI(struct DDS_DomainParticipantDiscovery *self, void *reader,
                                                            struct REDAWorker *worker);
// The statuses of the endpoint-discovery publication (or subscription)
// reader, and of the built-in reader the object id names; while the
// built-in readers do not exist, as the discovery plug-ins count them.
// clear_change clears the change counts after reading.
DDS_Boolean DDS_DomainParticipantDiscovery_get_builtin_reader_cache_statusI(struct DDS_DomainParticipantDiscovery *self,
                                                                            DDS_DataReaderCacheStatus *status,
                                                                            DDS_Boolean publication,
                                                                            struct REDAWorker *worker);
// The participant's getter forwards oid unchanged and turns DDS_BOOLEAN_FALSE from here into
// DDS_RETCODE_ERROR.
DDS_Boolean DDS_DomainParticipantDiscovery_get_builtin_reader_protocol_statusI(
    struct DDS_DomainParticipantDiscovery *self, DDS_DataReaderProtocolStatus *status, DDS_Boolean clear_change,
    DDS_UnsignedLong oid, struct REDAWorker *worker);
int DDS_DomainParticipantDiscovery_resume_endpoint_discovery(struct DDS_DomainParticipantDiscovery *self,
                                                             const void *remote_participant, struct REDAWorker *worker);
int DDS_DomainParticipantDiscovery_setDnsTrackerPeriod(struct DDS_DomainParticipantDiscovery *self,
                                                       const DDS_Duration_t *period, struct REDAWorker *worker);
int DDS_DomainParticipantDiscovery_getDnsTrackerPeriod(struct DDS_DomainParticipantDiscovery *self,
                                                       DDS_Duration_t *period, struct REDAWorker *worker);
// Non-zero when the listener was installed on the reader the id names.
int DDS_DomainParticipantDiscovery_setBuiltinDiscReaderListener(struct DDS_DomainParticipantDiscovery *self,
                                                                const void *listener, DDS_UnsignedLong oid,
                                                                struct REDAWorker *worker);
// The listener of the reader the id names, or null.
const void *DDS_DomainParticipantDiscovery_getBuiltinDiscReaderListener(
    const struct DDS_DomainParticipantDiscovery *self, DDS_UnsignedLong oid);
}

#endif
