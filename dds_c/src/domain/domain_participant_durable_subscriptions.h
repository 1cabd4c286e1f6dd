// The participant's durable-subscription topic, publisher and writer:
// made on the first announcement, deleted by teardown before the
// implicit entities.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_DURABLE_SUBSCRIPTIONS_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_DURABLE_SUBSCRIPTIONS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_entity_handles.h"

extern "C" {

// Makes the three once; OK when they exist.
DDS_ReturnCode_t DDS_DomainParticipant_assert_virtual_subscription_datawriterI(DDS_DomainParticipant *self);
// Deletes them (writer, publisher, topic), each when present; stops at
// the first failure and returns its code.
DDS_ReturnCode_t DDS_DomainParticipant_delete_virtual_subscription_entitiesI(DDS_DomainParticipant *self);
// Forgets them once the core has destroyed every entity.
void DDS_DomainParticipant_forget_virtual_subscription_entitiesI(DDS_DomainParticipant *self);

}  // extern "C"

#endif
