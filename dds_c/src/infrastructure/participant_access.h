// What the common layers, the participant's own layers and the transport
// and discovery plug-in support ask of the participant record; the
// participant implements it.
#ifndef DDS_C_INFRASTRUCTURE_PARTICIPANT_ACCESS_H
#define DDS_C_INFRASTRUCTURE_PARTICIPANT_ACCESS_H

#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_transport.h"

// Declares the questions other layers may put to a participant without seeing how its record is
// laid out. The core and participant types are forward declared, so including this header does not
// pull in their definitions, and callers that need their members must include those themselves.
// The functions have C linkage, so the linker matches them by name alone; the implementing source
// should include this header to let the compiler check the parameter lists. The extern "C" block
// has no __cplusplus guard, which limits the header to C++ sources.
struct PRESParticipant;
struct PRESPsService;
struct ZUVNetioConfigurator;
struct DISCPluginManager;
struct DDS_DomainParticipantConfigurator;
struct DDS_DomainParticipantConcurrency;
struct DDS_DomainParticipantDatabase;

extern "C" {

// The five-character id that names the participant's threads.
const char *DDS_DomainParticipant_get_thread_participant_id(DDS_DomainParticipant *self);
// The action of "dds.participant.property_validation_action".
DDS_Long DDS_DomainParticipant_get_property_validation_actionI(DDS_DomainParticipant *self);
// Returns a pointer to an incomplete type, which can be passed on but not dereferenced with this
// header alone.
struct PRESParticipant *DDS_DomainParticipant_get_presentation_participantI(DDS_DomainParticipant *self);
// Whether the participant's reader of the object id holds the instance
// with a writer that registered it.
DDS_Boolean DDS_DomainParticipant_isInstanceRegisteredToReaderI(DDS_DomainParticipant *self,
                                                                const DDS_InstanceHandle_t *instance,
                                                                DDS_UnsignedLong reader);
// The core publish-subscribe service, or null before it exists.
struct PRESPsService *DDS_DomainParticipant_get_publish_subscribe_serviceI(DDS_DomainParticipant *self);
// This configurator and the one returned by the next function are different types, so the two
// pointers cannot stand in for each other.
struct ZUVNetioConfigurator *DDS_DomainParticipant_get_netio_configuratorI(DDS_DomainParticipant *self);
struct DDS_DomainParticipantConfigurator *DDS_DomainParticipant_get_configuratorI(DDS_DomainParticipant *self);
struct DISCPluginManager *DDS_DomainParticipant_get_discovery_plugin_managerI(DDS_DomainParticipant *self);
struct DDS_DomainParticipantConcurrency *DDS_DomainParticipant_get_concurrencyI(DDS_DomainParticipant *self);
struct DDS_DomainParticipantDatabase *DDS_DomainParticipant_get_databaseI(DDS_DomainParticipant *self);
// The participant's limits of its own announced data.
DDS_Long DDS_DomainParticipant_get_participant_user_data_max_lengthI(DDS_DomainParticipant *self);
// Properties are bounded by two separate limits, one for the list and one for its strings; code
// that sizes storage for them needs both.
DDS_Long DDS_DomainParticipant_get_participant_property_list_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_participant_property_string_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_transport_info_list_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_topic_data_max_lengthI(DDS_DomainParticipant *self);
// The locator list limit, the participant index and the QoS (with or
// without its variable-length members).
DDS_Long DDS_DomainParticipant_get_max_locator_list_size(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_participant_indexI(DDS_DomainParticipant *self);
// The port arithmetic the participant was created with.
const DDS_RtpsWellKnownPorts_t *DDS_DomainParticipant_get_well_known_portsI(DDS_DomainParticipant *self);
// The values come back through qos, which the caller supplies, so the return code has to be
// checked before qos is read.
DDS_ReturnCode_t DDS_DomainParticipant_get_qosI(DDS_DomainParticipant *self, DDS_DomainParticipantQos *qos,
                                                DDS_Boolean with_variable_length);
// Values construction copied from the QoS.
DDS_Long DDS_DomainParticipant_get_participant_max_rtps_overheadI(DDS_DomainParticipant *self);
// The scalar getters from here on return the value itself and no return code, so a caller gets no
// separate sign of failure.
DDS_Long DDS_DomainParticipant_get_enabled_builtin_channelsI(DDS_DomainParticipant *self);
DDS_Boolean DDS_DomainParticipant_is_service_request_channel_enabledI(DDS_DomainParticipant *self);
DDS_UnsignedLong DDS_DomainParticipant_get_network_interface_event_notification_delayI(DDS_DomainParticipant *self);
DDS_Boolean DDS_DomainParticipant_get_force_endpoint_announcement_on_ip_mobility_eventI(DDS_DomainParticipant *self);
// The policy is written through the pointer and nothing is returned, so the caller has to provide
// the storage.
void DDS_DomainParticipant_get_user_object_qosI(DDS_DomainParticipant *self, DDS_UserObjectQosPolicy *policy);
// Limits are kept apart for publisher and subscriber and, below, for writer and reader. Code
// shared by both sides must pick the getter of the side it works for, since the two values may
// differ.
DDS_Long DDS_DomainParticipant_get_publisher_group_data_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_subscriber_group_data_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_writer_user_data_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_reader_user_data_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_endpoint_group_seq_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_endpoint_group_seq_string_max_lengthI(DDS_DomainParticipant *self);
// Partitions have two limits as well, one on their number and one on their characters taken
// together, so a short list of long names can still be too large.
DDS_Long DDS_DomainParticipant_get_max_partitionsI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_max_partition_cumulative_charactersI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_channel_seq_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_channel_filter_expression_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_writer_property_string_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_writer_property_list_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_reader_property_string_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_reader_property_list_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_writer_data_tag_string_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_writer_data_tag_list_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_reader_data_tag_string_max_lengthI(DDS_DomainParticipant *self);
DDS_Long DDS_DomainParticipant_get_reader_data_tag_list_max_lengthI(DDS_DomainParticipant *self);
// This function and the next take the participant as a DDS_Entity, unlike the others, so code that
// holds just the entity pointer can call them without a cast.
DDS_DomainParticipantFactory *DDS_DomainParticipant_get_participant_factoryI(DDS_Entity *participant);
struct REDAWorker *DDS_DomainParticipant_get_workerI(DDS_Entity *participant);

// The built-in transport properties kept by the participant's
// configurator (kinds and checks as the configurator's operations).
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DomainParticipant_get_builtin_transport_property(DDS_DomainParticipant *self, DDS_Long builtin_transport_kind_in,
                                                     QOLV_Transport_Property_t *builtin_transport_property_inout);
// The property is const here, while the getter above takes it as an in-out argument and may write
// to it.
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DomainParticipant_set_builtin_transport_property(DDS_DomainParticipant *self, DDS_Long builtin_transport_kind_in,
                                                     const QOLV_Transport_Property_t *builtin_transport_property_in);
}

#endif
