// Entity names and role names kept in QoS records: in the entity-name
// policy of each entity kind's QoS, or as the "entity_name" property of a
// property policy.  Entities created from configuration are named through
// these, and found again by the names they hold.
#ifndef DDS_C_XML_ENTITY_NAME_HELPER_H
#define DDS_C_XML_ENTITY_NAME_HELPER_H

#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_subscriber_qos.h"

DDS_C_BEGIN_DECLS

/* The setters store a copy (replacing what was there): DDS_RETCODE_OK, or
 * DDS_RETCODE_ERROR with the policy unchanged.  The getters return the
 * stored string, borrowed, or null. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_EntityNameHelper_setEntityNameInEntityNameQosPolicyI(DDS_EntityNameQosPolicy *policy,
                                                                                        const char *name);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_EntityNameHelper_setEntityRoleNameInEntityNameQosPolicyI(DDS_EntityNameQosPolicy *policy, const char *role_name);
DDS_DLLEXPORT const char *DDS_EntityNameHelper_getEntityNameInEntityNameQosPolicyI(
    const DDS_EntityNameQosPolicy *policy);
DDS_DLLEXPORT const char *DDS_EntityNameHelper_getEntityRoleNameInEntityNameQosPolicyI(
    const DDS_EntityNameQosPolicy *policy);

/* "entity_name" is added (propagated) when absent, else its value is
 * replaced. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_EntityNameHelper_setEntityNameInPropertyI(DDS_PropertyQosPolicy *policy,
                                                                             const char *name);
/* Null, with a message, when the property is absent. */
DDS_DLLEXPORT const char *DDS_EntityNameHelper_getEntityNameInPropertyI(const DDS_PropertyQosPolicy *policy);

#define DDS_ENTITY_NAME_HELPER_DECLARE(KIND, QOS)                                                                   \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_EntityNameHelper_set##KIND##EntityName(QOS *qos, const char *name);          \
    DDS_DLLEXPORT DDS_ReturnCode_t DDS_EntityNameHelper_set##KIND##EntityRoleName(QOS *qos, const char *role_name); \
    DDS_DLLEXPORT const char *DDS_EntityNameHelper_get##KIND##EntityName(const QOS *qos);                           \
    DDS_DLLEXPORT const char *DDS_EntityNameHelper_get##KIND##EntityRoleName(const QOS *qos);

DDS_ENTITY_NAME_HELPER_DECLARE(DataWriter, DDS_DataWriterQos)
DDS_ENTITY_NAME_HELPER_DECLARE(DataReader, DDS_DataReaderQos)
DDS_ENTITY_NAME_HELPER_DECLARE(Publisher, DDS_PublisherQos)
DDS_ENTITY_NAME_HELPER_DECLARE(Subscriber, DDS_SubscriberQos)
DDS_ENTITY_NAME_HELPER_DECLARE(Participant, DDS_DomainParticipantQos)

#undef DDS_ENTITY_NAME_HELPER_DECLARE

DDS_C_END_DECLS

#endif
