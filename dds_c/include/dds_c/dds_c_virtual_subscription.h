/* Durable subscriptions: a participant announces each of its durable
 * subscriptions (a role name and a quorum, for a topic) as one instance
 * of the "DDSVirtualSubscription" topic, keyed by the MD5 digest of the
 * role name.  Registering one writes its sample; deleting it disposes
 * the instance.  The topic, its publisher and its writer are made on
 * first use and belong to the participant.
 *
 * DDS_VirtualSubscriptionBuiltinTopicData is an ordinary generated type
 * (type code, sample operations, CDR, type plug-in, type support, typed
 * writer and reader), registered as
 * "DDS_VirtualSubscriptionBuiltinTopicData". */
#ifndef DDS_C_VIRTUAL_SUBSCRIPTION_H
#define DDS_C_VIRTUAL_SUBSCRIPTION_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typed_endpoint.h"

DDS_C_BEGIN_DECLS

/* "DDSVirtualSubscription" */
extern DDS_DLLEXPORT const char *DDS_VIRTUAL_SUBSCRIPTION_TOPIC_NAME;

/* "DDS::VirtualSubscriptionBuiltinTopicData": key is the only key
 * member; topic_name holds at most 256 characters, name (the role name)
 * at most 512, as many as registering a durable subscription accepts. */
typedef struct DDS_VirtualSubscriptionBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    char *topic_name;
    char *name;
    DDS_Long quorum;
} DDS_VirtualSubscriptionBuiltinTopicData;

DDS_SEQUENCE_DECLARE(DDS_VirtualSubscriptionBuiltinTopicDataSeq, DDS_VirtualSubscriptionBuiltinTopicData);

/* "DDS_VirtualSubscriptionBuiltinTopicData": the registered type name. */
extern DDS_DLLEXPORT const char *DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME;

DDS_GENERATED_TYPE_DECLARE_ALL(DDS_VirtualSubscriptionBuiltinTopicData);
DDS_GENERATED_TYPE_DECLARE_PLUGIN(DDS_VirtualSubscriptionBuiltinTopicData);
DDS_GENERATED_TYPE_DECLARE_KEY_HOLDERS(DDS_VirtualSubscriptionBuiltinTopicData);

DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_VirtualSubscriptionBuiltinTopicDataTypeSupport,
                                 DDS_VirtualSubscriptionBuiltinTopicData);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_VirtualSubscriptionBuiltinTopicDataTypeSupport_register_type(
    DDS_DomainParticipant *participant, const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_VirtualSubscriptionBuiltinTopicDataTypeSupport_unregister_type(
    DDS_DomainParticipant *participant, const char *type_name);

DDS_DATAWRITER_DECLARE(DDS_VirtualSubscriptionBuiltinTopicData);
DDS_DATAREADER_DECLARE(DDS_VirtualSubscriptionBuiltinTopicData);

/* ---- Durable subscriptions of a participant ------------------------------------- */

/* Announces group (role name and quorum) for topic_name. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_register_durable_subscription(DDS_DomainParticipant *self,
                                                                                   const DDS_EndpointGroup_t *group,
                                                                                   const char *topic_name);
/* Disposes the announcement of group's role name. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_durable_subscription(DDS_DomainParticipant *self,
                                                                                 const DDS_EndpointGroup_t *group);
/* Fills an initialized sample from group and topic_name (null: left as
 * it is).  BAD_PARAMETER for a null group or role name, or a role name
 * of more than 512 characters. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_initialize_durable_subscription_sample(
    DDS_VirtualSubscriptionBuiltinTopicData *sample, const DDS_EndpointGroup_t *group, const char *topic_name);

DDS_C_END_DECLS

#endif
