/* The sample type of the subscription built-in topic: one data reader a
 * participant knows of (local or discovered), its topic, its type, the QoS
 * it requests and its content filter.  Like the other built-in topic samples it has no type code
 * and no serialized form (only its 16-octet key serializes); samples are
 * filled from the core's reader records. */
#ifndef DDS_C_SUBSCRIPTION_BUILTIN_TOPIC_DATA_H
#define DDS_C_SUBSCRIPTION_BUILTIN_TOPIC_DATA_H

#include "dds_c/dds_c_builtin_topic_members.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_locator_filter.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_typeobject.h"

DDS_C_BEGIN_DECLS

struct DISCSubscriptionParameters;

typedef struct DDS_SubscriptionBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    DDS_BuiltinTopicKey_t participant_key;
    char *topic_name;
    char *type_name;
    DDS_DurabilityQosPolicy durability;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_OwnershipQosPolicy ownership;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_UserDataQosPolicy user_data;
    DDS_TimeBasedFilterQosPolicy time_based_filter;
    DDS_PresentationQosPolicy presentation;
    DDS_PartitionQosPolicy partition;
    DDS_TopicDataQosPolicy topic_data;
    DDS_GroupDataQosPolicy group_data;
    DDS_TypeConsistencyEnforcementQosPolicy type_consistency;
    DDS_TypeObject *type;
    DDS_DataRepresentationQosPolicy representation;
    DDS_DataTagQosPolicy data_tags;
    DDS_TypeCode *type_code;
    DDS_BuiltinTopicKey_t subscriber_key;
    DDS_PropertyQosPolicy property;
    DDS_LocatorSeq unicast_locators;
    DDS_LocatorSeq multicast_locators;
    DDS_ContentFilterProperty_t content_filter_property;
    DDS_GUID_t virtual_guid;
    DDS_ServiceQosPolicy service;
    DDS_ProtocolVersion_t rtps_protocol_version;
    DDS_VendorId_t rtps_vendor_id;
    DDS_ProductVersion_t product_version;
    DDS_Boolean disable_positive_acks;
    DDS_Boolean expects_inline_qos;
    DDS_Long receive_queue_size;
    DDS_Boolean is_incompatible;
    DDS_EntityNameQosPolicy subscription_name;
    DDS_EndpointTrustProtectionInfo trust_protection_info;
    DDS_EndpointTrustAlgorithmInfo trust_algorithm_info;
} DDS_SubscriptionBuiltinTopicData;

/* Both "DDS_SubscriptionBuiltinTopicData". */
extern DDS_DLLEXPORT const char *DDS_SUBSCRIPTION_TYPE_NAME;
extern DDS_DLLEXPORT const char *DDS_SubscriptionBuiltinTopicDataTYPENAME;

DDS_SEQUENCE_DECLARE(DDS_SubscriptionBuiltinTopicDataSeq, DDS_SubscriptionBuiltinTopicData);
DDS_DATAREADER_DECLARE(DDS_SubscriptionBuiltinTopicData);

/* ---- Record operations ---------------------------------------------------------
 * initialize: the policies' defaults, receive_queue_size 1, type_consistency
 * automatic coercion ignoring sequence and string bounds, null type code,
 * type object and entity names, and two empty names with room for 255
 * characters each (the _no_string_allocI form leaves them null). */
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicData_initialize_no_string_allocI(DDS_SubscriptionBuiltinTopicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicData_initialize(DDS_SubscriptionBuiltinTopicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicData_initialize_ex(DDS_SubscriptionBuiltinTopicData *self,
                                                                         DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicData_initialize_w_params(
    DDS_SubscriptionBuiltinTopicData *self, const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicData_finalize(DDS_SubscriptionBuiltinTopicData *self);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicData_finalize_ex(DDS_SubscriptionBuiltinTopicData *self,
                                                                DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicData_finalize_w_params(DDS_SubscriptionBuiltinTopicData *self,
                                                                      const DDS_TypeDeallocationParams_t *params);
/* Deep copy into an initialized record.  The names must fit 255
 * characters; the type object is rebuilt from the source's type code (a
 * source with a type object but no type code fails).  A failed member is
 * logged by name and stops the copy. */
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicData_copy(DDS_SubscriptionBuiltinTopicData *self,
                                                                const DDS_SubscriptionBuiltinTopicData *src);
/* Member-wise; the first difference is logged by the member's name. */
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicData_equals(const DDS_SubscriptionBuiltinTopicData *left,
                                                                  const DDS_SubscriptionBuiltinTopicData *right);
/* Prepares the core's record of a local endpoint to be filled for this
 * sample: its names and octet arrays point into the sample's buffers
 * (sized from the participant's limits), the lists it owns are reserved
 * and the caller's 256-character partition buffer is emptied.  On failure
 * what was prepared is released.  The caller always ends with
 * finalize_presentation_qos, after copy_from_presentation_propertyI. */
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicData_setup_presentation_qos(
    DDS_SubscriptionBuiltinTopicData *sample, struct DISCSubscriptionParameters *property, char *partition_buffer,
    DDS_DomainParticipant *participant);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicData_finalize_presentation_qos(
    struct DISCSubscriptionParameters *property);
/* Fills every member but key, participant_key and the names from the
 * core's record of a reader (allocating as needed): type_code stays null,
 * the type object is copied, subscriber_key takes the subscriber's object
 * id, unicast_locators are left alone for a reader without its own and
 * the content filter is copied only when the reader has one. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriptionBuiltinTopicData_copy_from_presentation_propertyI(
    DDS_SubscriptionBuiltinTopicData *self, const struct DISCSubscriptionParameters *property);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataPluginSupport_print_data(
    const DDS_SubscriptionBuiltinTopicData *sample, const char *name, DDS_UnsignedLong indent);

/* ---- Type support ----------------------------------------------------------------
 * get_typecode is null; the CDR conversions and data_to_string answer
 * DDS_RETCODE_UNSUPPORTED. */
DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_SubscriptionBuiltinTopicDataTypeSupport, DDS_SubscriptionBuiltinTopicData);

/* Registers the type's plug-in with the participant (DDS_RETCODE_ERROR
 * without one). */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_SubscriptionBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant, const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_SubscriptionBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant, const char *type_name);

DDS_DLLEXPORT DDS_SubscriptionBuiltinTopicData *DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data(void);
DDS_DLLEXPORT DDS_SubscriptionBuiltinTopicData *DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data_ex(
    DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_SubscriptionBuiltinTopicData *DDS_SubscriptionBuiltinTopicDataPluginSupport_create_data_w_params(
    const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data(DDS_SubscriptionBuiltinTopicData *sample);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data_ex(
    DDS_SubscriptionBuiltinTopicData *sample, DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_data_w_params(
    DDS_SubscriptionBuiltinTopicData *sample, const DDS_TypeDeallocationParams_t *params);
DDS_DLLEXPORT void *DDS_SubscriptionBuiltinTopicDataPluginSupport_create_key(void);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataPluginSupport_destroy_key(void *key);

/* ---- Buffer pools, transform and type plug-in ----------------------------------------
 * The endpoint data of the subscription built-in reader: the core's default
 * endpoint data first, then the pools the pooled transform lends from and
 * their limits (from the reader's "DiscBuiltin*" properties; 0 when
 * absent).  A pool whose limit is below 1 is not made; the locator, name
 * and representation pools always are. */
typedef struct DDS_SubscriptionBuiltinTopicDataPool {
    void *endpointData;
    struct REDAFastBufferPool *userDataPool;
    struct REDAFastBufferPool *groupDataPool;
    struct REDAFastBufferPool *topicDataPool;
    struct REDAFastBufferPool *partitionPointerPool;
    struct REDAFastBufferPool *partitionPool;
    struct REDAFastBufferPool *typeCodePool;
    DDS_TypeObjectFactory *typeObjectFactory;
    struct REDAFastBufferPool *propertyPool;
    struct REDAFastBufferPool *dataTagPool;
    struct REDAFastBufferPool *unicastLocatorsPool;
    struct REDAFastBufferPool *multicastLocatorsPool;
    struct REDAFastBufferPool *contentFilterTopicNamePool;
    struct REDAFastBufferPool *expressionParametersPtrPool;
    struct REDAFastBufferPool *subscriptionNamePool;
    struct REDAFastBufferPool *dataRepresentationPool;
    DDS_Long propertyListMaximumLength;
    DDS_Long propertyStringMaximumLength;
    DDS_Long dataTagListMaximumLength;
    DDS_Long dataTagStringMaximumLength;
    DDS_Long typeCodeMaximumSerializedLength;
    DDS_Long typeObjectMaximumSerializedLength;
    DDS_Long serializedTypeObjectDynamicAllocationThreshold;
    DDS_Long typeObjectMaximumDeserializedLength;
    DDS_Long deserializedTypeObjectDynamicAllocationThreshold;
    DDS_Long userDataMaximumLength;
    DDS_Long groupDataMaximumLength;
    DDS_Long topicDataMaximumLength;
    DDS_Long maximumPartitions;
    DDS_Long partitionMaximumLength;
    DDS_Long contentFilterPropertyMaximumSerializedLength;
    DDS_Boolean usePools;
} DDS_SubscriptionBuiltinTopicDataPool;

/* The expression parameters one pool buffer points to. */
#define DDS_SUBSCRIPTION_BUILTIN_EXPRESSION_PARAMETERS_MAX 100
/* The representation ids a sample keeps; more are cut after a warning. */
#define DDS_SUBSCRIPTION_BUILTIN_REPRESENTATION_MAX 4

/* Creates the pools the limits ask for (none when growth->maximal is 0);
 * on failure the pools made are deleted. */
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicDataPlugin_initializePool(
    DDS_SubscriptionBuiltinTopicDataPool *pool, const struct REDAFastBufferPoolGrowthProperty *growth,
    struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataPlugin_finalizePool(DDS_SubscriptionBuiltinTopicDataPool *pool);

/* The pooled transform: an initialized sample from a
 * struct DISCSubscriptionDiscoveryData, its variable parts lent from pool.
 * With copy_names the core's topic and type names are copied into the
 * sample's name buffers; without, the sample borrows them (and must then
 * only be given back with returnBuffers, never finalized).  After a
 * failure as after use the caller gives the loans back with
 * returnBuffers. */
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicDataTransformI(void *sample, const void *record, void *pool,
                                                                     DDS_Boolean copy_names);
/* The transform the discovery plug-in manager calls (names copied). */
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionBuiltinTopicDataTransform(void *sample, const void *record, void *pool,
                                                                    struct REDAWorker *worker);
/* Gives every loan back; with copy_names clear the two borrowed name
 * pointers are nulled as well. */
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataTransform_returnBuffers(DDS_SubscriptionBuiltinTopicData *sample,
                                                                           DDS_SubscriptionBuiltinTopicDataPool *pool,
                                                                           DDS_Boolean copy_names);

DDS_DLLEXPORT struct PRESTypePlugin *DDS_SubscriptionBuiltinTopicDataPlugin_new(void);
DDS_DLLEXPORT void DDS_SubscriptionBuiltinTopicDataPlugin_delete(struct PRESTypePlugin *plugin);

DDS_C_END_DECLS

#endif
