// The participant's presentation layer: its core participant, the QoS the
// core cannot give back, its participant index, locators and entry ports.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_PRESENTATION_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_PRESENTATION_H

#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_transport.h"
#include "qolvcore/netio.h"
#include "qolvcore/pres_participant.h"

// Declares the state and functions that tie a DDS participant to its core PRESParticipant. One
// DDS_DomainParticipantPresentation is the shared state: nearly every function takes it as self,
// and most also take the calling thread's worker. QoS values go in through initialize, set_qos and
// enable and come back through get_qos, which draws on policies stored here as well as on the
// core. A second group of functions reserves, releases and waits for the entry ports that belong
// to a participant index. Return conventions differ between functions, so a result has to be
// tested against the declared type and not by habit.
struct DDS_DomainParticipantConcurrency;
struct ZUVEventActiveDatabase;
struct ZUVClock;
struct ZUVOsapiThreadFactory;

// Bounds each entry port set. Two sets of 16 plus the two single multicast handles give room for
// 34 handles in one presentation object.
#define DDS_PRESENTATION_LOCATOR_MAX 16

// A set of entry ports: a count and the handles.
struct DDS_DomainParticipantEntryPortSet {
    // Number of handles in use, counted from port[0]. It has to stay within 0 to 16, because the
    // array is fixed and a larger count would lead a loop past its end.
    DDS_Long count;
    struct ZUVNetioEntryPort port[DDS_PRESENTATION_LOCATOR_MAX];
};

// Plain data with fixed arrays inside, so the object is large and is passed by pointer. Locators
// and entry ports both come in two halves, metatraffic and default, and each half has a unicast
// and a multicast part.
struct DDS_DomainParticipantPresentation {
    struct PRESParticipant *core;
    DDS_Long domain_id;
    // Six bytes held in place: used as a C string, that leaves five characters and the terminating
    // null.
    char thread_participant_id[6];
    DDS_Long index_specified;
    // What get_qos returns for these policies: the core does not keep them.
    DDS_TransportUnicastQosPolicy default_unicast;
    // Part of the group of policies kept here for get_qos. A policy that the core does not keep
    // needs a field in this group, or its value cannot be reported back.
    DDS_TransportMulticastMappingQosPolicy multicast_mapping;
    DDS_DiscoveryQosPolicy discovery;
    DDS_RtpsWellKnownPorts_t well_known_ports;
    DDS_RtpsReservedPortKindMask reserved_port_mask;
    // The four lists describe addresses, while the entry port fields below hold the handles
    // obtained for them. Keep the two in step when either changes.
    struct PRESLocatorQosPolicy default_unicast_locators;
    struct PRESLocatorQosPolicy metatraffic_unicast_locators;
    struct PRESLocatorQosPolicy default_multicast_locators;
    struct PRESLocatorQosPolicy metatraffic_multicast_locators;
    // Multicast has a single handle for each kind of traffic, whereas unicast has a whole set, so
    // code that walks the sets does not reach these two fields.
    struct ZUVNetioEntryPort metatraffic_multicast_entry_port;
    struct ZUVNetioEntryPort default_multicast_entry_port;
    struct DDS_DomainParticipantEntryPortSet metatraffic_unicast_entry_ports;
    struct DDS_DomainParticipantEntryPortSet default_unicast_entry_ports;
    struct ZUVNetioConfigurator *netio_configurator;
    // Concerns the entry ports as a whole, not one set or one handle; a set's own count tells how
    // many handles it has.
    DDS_Long entry_ports_reserved;
    /* After an automatic index was looked for in vain: the highest index
     * tried (every one from 0 up to it is in use); -1 otherwise. */
    DDS_Long exhausted_index_range_end;
    DDS_Long max_announced_locator_list_size;
    DDS_Long locator_reachability_disabled;
};

// The security state a secure participant hands over (absent without
// security).
struct DDS_DomainParticipantPresentationSecurity {
    // The pointers carry no lengths. Whoever fills the structure must supply at least 240 octets
    // for the block and enough attribute words for the reader, with the flags at index 0. Through
    // these const pointers the data can be read but not changed.
    const void *state;
    const DDS_Octet *local_security_block;    // 240 octets
    const DDS_UnsignedLong *attribute_words;  // flags first
};

extern "C" {

// The 3 in thread_factories[3] is not enforced, since an array parameter is really a pointer: the
// caller has to pass three entries. Without security, the security argument is absent.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_initialize(
    struct DDS_DomainParticipantPresentation *self, DDS_DomainParticipantFactory *factory, DDS_Long domain_id,
    const DDS_DomainParticipantQos *qos, const struct PRESGuid *guid_prefix, const char *thread_participant_id,
    DDS_Boolean index_specified, const void *listener, DDS_StatusMask mask,
    struct ZUVEventActiveDatabase *active_database, const struct DDS_DomainParticipantConcurrency *concurrency,
    struct ZUVClock *internal_clock, struct ZUVClock *external_clock, struct ZUVNetioConfigurator *netio,
    struct REDAWorkerFactory *worker_factory, const struct DDS_DomainParticipantPresentationSecurity *security,
    struct ZUVOsapiThreadFactory *thread_factories[3], struct REDAWorker *worker);
// 0 or 1.
int DDS_DomainParticipantPresentation_translate_qos(struct DDS_DomainParticipantPresentation *self,
                                                    struct PRESParticipantProperty *property,
                                                    const DDS_DomainParticipantQos *qos,
                                                    const struct PRESGuid *guid_prefix, struct REDAWorker *worker);
// Stores the policies that cannot be recovered from the core. It takes no worker, unlike
// translate_qos, which fills the core's property from the same QoS.
int DDS_DomainParticipantPresentation_cache_irreversible_qos(struct DDS_DomainParticipantPresentation *self,
                                                             const DDS_DomainParticipantQos *qos);
int DDS_DomainParticipantPresentation_get_qos(struct DDS_DomainParticipantPresentation *self,
                                              DDS_DomainParticipant *participant, DDS_DomainParticipantQos *qos,
                                              DDS_Boolean size_buffers, struct REDAWorker *worker);
// Reports a DDS return code, while translate_qos, get_qos and enable return a plain int. Passing
// one kind on as the other would change its meaning.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_set_qos(struct DDS_DomainParticipantPresentation *self,
                                                           const DDS_DomainParticipantQos *qos,
                                                           struct REDAWorker *worker);
int DDS_DomainParticipantPresentation_enable(struct DDS_DomainParticipantPresentation *self,
                                             const DDS_DomainParticipantQos *qos, void *argument,
                                             struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantPresentation_wakeup(struct DDS_DomainParticipantPresentation *self,
                                                          struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantPresentation_prefinalize(struct DDS_DomainParticipantPresentation *self,
                                                               struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantPresentation_finalize(struct DDS_DomainParticipantPresentation *self,
                                                            struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantPresentation_checkShutdownPrecondition(
    struct DDS_DomainParticipantPresentation *self, struct REDAWorker *worker);
// This query and the three after it take a const self and no worker, so they can be called where
// no worker is at hand.
DDS_Boolean DDS_DomainParticipantPresentation_is_participant_index_specified(
    const struct DDS_DomainParticipantPresentation *self);
DDS_Boolean DDS_DomainParticipantPresentation_are_entryports_reserved(
    const struct DDS_DomainParticipantPresentation *self);
DDS_Boolean DDS_DomainParticipantPresentation_is_locator_reachability_disabled(
    const struct DDS_DomainParticipantPresentation *self);
DDS_Long DDS_DomainParticipantPresentation_get_max_locator_list_size(
    const struct DDS_DomainParticipantPresentation *self);

// ---- Participant index and entry ports ----
DDS_Long DDS_DomainParticipantPresentation_get_max_participant_indexI(const DDS_RtpsWellKnownPorts_t *ports);
// 0, 1 (failure) or 11 (no locator at all).
int DDS_DomainParticipantPresentation_reserve_participant_index_entryports(
    struct DDS_DomainParticipantPresentation *self, DDS_Long *participant_index, struct REDAWorker *worker);
// Works on one set at a time, with the locators as input and the set as output. The outcome is a
// DDS_Boolean, not the 0, 1 or 11 of the function above, where zero means success, so the two
// cannot be tested alike.
DDS_Boolean DDS_DomainParticipantPresentation_reserve_entryport_setI(struct DDS_DomainParticipantPresentation *self,
                                                                     const char *alias_list,
                                                                     const struct PRESLocatorQosPolicy *locators,
                                                                     struct DDS_DomainParticipantEntryPortSet *set,
                                                                     struct REDAWorker *worker);
// Handles the metatraffic half alone; the next function takes the user half, and the third has no
// such restriction in its name or arguments.
void DDS_DomainParticipantPresentation_release_participant_index_meta_entryports(
    struct DDS_DomainParticipantPresentation *self, struct REDAWorker *worker);
void DDS_DomainParticipantPresentation_release_participant_index_user_entryports(
    struct DDS_DomainParticipantPresentation *self, struct REDAWorker *worker);
void DDS_DomainParticipantPresentation_release_participant_index_entryports(
    struct DDS_DomainParticipantPresentation *self, struct REDAWorker *worker);
// Checks repeatedly with a pause of an eighth of a second, that is 125 ms, or at most about eight
// checks a second. It returns a code, so the caller must be ready for a wait that fails.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_wait_for_released_entryports(
    struct DDS_DomainParticipantPresentation *self, void *argument, struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantPresentation_update_participant_locatorsI(
    struct DDS_DomainParticipantPresentation *self, DDS_DomainParticipant *participant, DDS_Long participant_index,
    struct REDAWorker *worker);
void DDS_DomainParticipantPresentation_log_locator_change(const struct PRESLocatorQosPolicy *old_list,
                                                          const struct PRESLocatorQosPolicy *new_list,
                                                          const char *label, struct REDAWorker *worker);

// The pause between two checks of released entry ports (one eighth of a
// second).  Tests replace it; null restores it.
typedef void (*DDS_DomainParticipantPresentation_SleepFunction)(const struct ZUVNtpTime *duration);
// Takes no presentation object, so a replacement is not tied to one participant. A test that
// installs its own function should pass null afterwards, or later waits keep using it.
void DDS_DomainParticipantPresentation_set_sleep_functionI(DDS_DomainParticipantPresentation_SleepFunction sleep);
}

#endif
