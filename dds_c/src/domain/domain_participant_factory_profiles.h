// The participant factory's profile steps that other sources of the
// factory and of the participant call.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_FACTORY_PROFILES_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_FACTORY_PROFILES_H

#include "dds_c/dds_c_domain_profiles.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/qos_provider.h"

extern "C" {

struct DDS_QosProvider *DDS_DomainParticipantFactory_get_providerI(DDS_DomainParticipantFactory *self);

// Takes the factory mutex; loads when reload is set or nothing is loaded,
// then applies the documents' default participant QoS and, with apply
// set, their factory settings.
DDS_ReturnCode_t DDS_DomainParticipantFactory_load_profilesI(DDS_DomainParticipantFactory *self, DDS_Boolean reload,
                                                             DDS_Boolean apply_factory_defaults);
// The caller holds the factory mutex (released while monitoring is
// configured).
DDS_ReturnCode_t DDS_DomainParticipantFactory_reset_default_qosI(DDS_DomainParticipantFactory *self);
DDS_ReturnCode_t DDS_DomainParticipantFactory_reset_default_participant_qosI(DDS_DomainParticipantFactory *self);
DDS_ReturnCode_t DDS_DomainParticipantFactory_set_default_participant_qosI(DDS_DomainParticipantFactory *self,
                                                                           const DDS_DomainParticipantQos *qos);

// Forwarded to the provider.
DDS_XMLObject *DDS_DomainParticipantFactory_get_xml_rootI(DDS_DomainParticipantFactory *self);
DDS_XMLObject *DDS_DomainParticipantFactory_get_default_qos_profileI(DDS_DomainParticipantFactory *self);
DDS_XMLObject *DDS_DomainParticipantFactory_lookup_libraryI(DDS_DomainParticipantFactory *self, const char *name);
DDS_XMLObject *DDS_DomainParticipantFactory_lookup_objectI(DDS_DomainParticipantFactory *self, const char *library_name,
                                                           const char *profile_name);
DDS_Boolean DDS_DomainParticipantFactory_are_profiles_loadedI(DDS_DomainParticipantFactory *self);

// The factory XML plug-in's service QoS.
DDS_ReturnCode_t DDS_DomainParticipantFactory_set_factory_plugin_service_qosI(DDS_DomainParticipantFactory *self,
                                                                              DDS_Long service_qos_kind);

}  // extern "C"

#endif
