/* The sample type of the publication built-in topic: one data writer a
 * participant knows of (local or discovered), its topic, its type and the
 * QoS it offers.  Like the other built-in topic samples it has no type code
 * and no serialized form (only its 16-octet key serializes); samples are
 * filled from the core's writer records. */
#ifndef DDS_C_PUBLICATION_BUILTIN_TOPIC_DATA_H
#define DDS_C_PUBLICATION_BUILTIN_TOPIC_DATA_H

#include "dds_c/dds_c_builtin_topic_members.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_locator_filter.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_typeobject.h"

DDS_C_BEGIN_DECLS

struct DISCPublicationDiscoveryData;
struct DISCPublicationParameters;
struct PRESTypePlugin;
struct REDAFastBufferPool;
struct REDAFastBufferPoolGrowthProperty;
struct REDAWorker;

/* The protection words of one endpoint, carried unchanged. */
typedef struct DDS_EndpointTrustProtectionInfo {
    DDS_UnsignedLong bitmask;
    DDS_UnsignedLong plugin_bitmask;
} DDS_EndpointTrustProtectionInfo;

/* The security algorithm masks of one endpoint, carried unchanged. */
typedef struct DDS_EndpointTrustAlgorithmInfo {
    DDS_UnsignedLong supported_mask;
    DDS_UnsignedLong required_mask;
} DDS_EndpointTrustAlgorithmInfo;

typedef struct DDS_PublicationBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    DDS_BuiltinTopicKey_t participant_key;
    char *topic_name;
    char *type_name;
    DDS_Long max_sample_serialized_size;
    DDS_DurabilityQosPolicy durability;
    DDS_DurabilityServiceQosPolicy durability_service;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_LifespanQosPolicy lifespan;
    DDS_UserDataQosPolicy user_data;
    DDS_OwnershipQosPolicy ownership;
    DDS_OwnershipStrengthQosPolicy ownership_strength;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_PresentationQosPolicy presentation;
    DDS_PartitionQosPolicy partition;
    DDS_TopicDataQosPolicy topic_data;
    DDS_GroupDataQosPolicy group_data;
    DDS_TypeObject *type;
    DDS_DataRepresentationQosPolicy representation;
    DDS_DataTagQosPolicy data_tags;
    DDS_TypeCode *type_code;
    DDS_BuiltinTopicKey_t publisher_key;
    DDS_PropertyQosPolicy property;
    DDS_LocatorSeq unicast_locators;
    DDS_GUID_t virtual_guid;
    DDS_ServiceQosPolicy service;
    DDS_ProtocolVersion_t rtps_protocol_version;
    DDS_VendorId_t rtps_vendor_id;
    DDS_ProductVersion_t product_version;
    DDS_LocatorFilterQosPolicy locator_filter;
    DDS_Boolean disable_positive_acks;
    DDS_Long send_queue_size;
    DDS_Boolean is_incompatible;
    DDS_EntityNameQosPolicy publication_name;
    DDS_EndpointTrustProtectionInfo trust_protection_info;
    DDS_EndpointTrustAlgorithmInfo trust_algorithm_info;
} DDS_PublicationBuiltinTopicData;

/* Both "DDS_PublicationBuiltinTopicData". */
extern DDS_DLLEXPORT const char *DDS_PUBLICATION_TYPE_NAME;
extern DDS_DLLEXPORT const char *DDS_PublicationBuiltinTopicDataTYPENAME;

DDS_SEQUENCE_DECLARE(DDS_PublicationBuiltinTopicDataSeq, DDS_PublicationBuiltinTopicData);
DDS_DATAREADER_DECLARE(DDS_PublicationBuiltinTopicData);

/* ---- Record operations ---------------------------------------------------------
 * initialize: the policies' defaults, send_queue_size 1, null type code,
 * type object and entity names, and two empty names with room for 255
 * characters each (the _no_string_allocI form leaves them null). */
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicData_initialize_no_string_allocI(DDS_PublicationBuiltinTopicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicData_initialize(DDS_PublicationBuiltinTopicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicData_initialize_ex(DDS_PublicationBuiltinTopicData *self,
                                                                        DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicData_initialize_w_params(DDS_PublicationBuiltinTopicData *self,
                                                                              const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicData_finalize(DDS_PublicationBuiltinTopicData *self);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicData_finalize_ex(DDS_PublicationBuiltinTopicData *self,
                                                               DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicData_finalize_w_params(DDS_PublicationBuiltinTopicData *self,
                                                                     const DDS_TypeDeallocationParams_t *params);
/* Deep copy into an initialized record.  The names must fit 255
 * characters; the type object is rebuilt from the source's type code (a
 * source with a type object but no type code fails).  A failed member is
 * logged by name and stops the copy. */
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicData_copy(DDS_PublicationBuiltinTopicData *self,
                                                               const DDS_PublicationBuiltinTopicData *src);
/* Member-wise; the first difference is logged by the member's name. */
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicData_equals(const DDS_PublicationBuiltinTopicData *left,
                                                                 const DDS_PublicationBuiltinTopicData *right);
/* Prepares the core's record of a local endpoint to be filled for this
 * sample: its names and octet arrays point into the sample's buffers
 * (sized from the participant's limits), the lists it owns are reserved
 * and the caller's 256-character partition buffer is emptied.  On failure
 * what was prepared is released.  The caller always ends with
 * finalize_presentation_qos, after copy_from_presentation_propertyI. */
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicData_setup_presentation_qos(
    DDS_PublicationBuiltinTopicData *sample, struct DISCPublicationParameters *property, char *partition_buffer,
    DDS_DomainParticipant *participant);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicData_finalize_presentation_qos(
    struct DISCPublicationParameters *property);
/* Fills every member but key, participant_key and the names from the
 * core's record of a writer (allocating as needed): type_code stays null,
 * the type object is copied, publisher_key takes the publisher's object id
 * and unicast_locators are left alone for a writer without its own. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublicationBuiltinTopicData_copy_from_presentation_propertyI(
    DDS_PublicationBuiltinTopicData *self, const struct DISCPublicationParameters *property);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataPluginSupport_print_data(
    const DDS_PublicationBuiltinTopicData *sample, const char *name, DDS_UnsignedLong indent);

/* ---- Type support ----------------------------------------------------------------
 * get_typecode is null; the CDR conversions and data_to_string answer
 * DDS_RETCODE_UNSUPPORTED. */
DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_PublicationBuiltinTopicDataTypeSupport, DDS_PublicationBuiltinTopicData);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_PublicationBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant, const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_PublicationBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant, const char *type_name);

DDS_DLLEXPORT DDS_PublicationBuiltinTopicData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data(void);
DDS_DLLEXPORT DDS_PublicationBuiltinTopicData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data_ex(
    DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_PublicationBuiltinTopicData *DDS_PublicationBuiltinTopicDataPluginSupport_create_data_w_params(
    const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data(DDS_PublicationBuiltinTopicData *sample);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data_ex(DDS_PublicationBuiltinTopicData *sample,
                                                                                DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_data_w_params(
    DDS_PublicationBuiltinTopicData *sample, const DDS_TypeDeallocationParams_t *params);
DDS_DLLEXPORT void *DDS_PublicationBuiltinTopicDataPluginSupport_create_key(void);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataPluginSupport_destroy_key(void *key);

/* ---- Buffer pools, transform and type plug-in ----------------------------------------
 * The endpoint data of the publication built-in reader: the core's default
 * endpoint data first, then the pools the pooled transform lends from and
 * their limits (from the reader's "DiscBuiltin*" properties; 0 when
 * absent).  A pool whose limit is below 1 is not made. */
typedef struct DDS_PublicationBuiltinTopicDataPool {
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
    struct REDAFastBufferPool *publicationNamePool;
    struct REDAFastBufferPool *dataRepresentationPool;
    DDS_Long userDataMaximumLength;
    DDS_Long groupDataMaximumLength;
    DDS_Long topicDataMaximumLength;
    DDS_Long maximumPartitions;
    DDS_Long partitionMaximumLength;
    DDS_Long typeCodeMaximumSerializedLength;
    DDS_Long typeObjectMaximumSerializedLength;
    DDS_Long serializedTypeObjectDynamicAllocationThreshold;
    DDS_Long typeObjectMaximumDeserializedLength;
    DDS_Long deserializedTypeObjectDynamicAllocationThreshold;
    DDS_Long propertyListMaximumLength;
    DDS_Long propertyStringMaximumLength;
    DDS_Long dataTagListMaximumLength;
    DDS_Long dataTagStringMaximumLength;
    DDS_Long locatorFilterSeqMaximumLength;
    DDS_Long locatorFilterExpMaximumLength;
    DDS_Boolean usePools;
} DDS_PublicationBuiltinTopicDataPool;

/* Creates the pools the limits ask for (none when growth->maximal is 0);
 * on failure the pools made are deleted. */
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicDataPlugin_initializePool(
    DDS_PublicationBuiltinTopicDataPool *pool, const struct REDAFastBufferPoolGrowthProperty *growth,
    struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataPlugin_finalizePool(DDS_PublicationBuiltinTopicDataPool *pool);

/* The pooled transform: an initialized sample from a
 * struct DISCPublicationDiscoveryData, its variable parts lent from pool.
 * With copy_names the core's topic and type names are copied into the
 * sample's name buffers; without, the sample borrows them (and must then
 * only be given back with returnBuffers, never finalized).  After a
 * failure as after use the caller gives the loans back with
 * returnBuffers. */
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicDataTransformI(void *sample, const void *record, void *pool,
                                                                    DDS_Boolean copy_names);
/* The transform the discovery plug-in manager calls (names copied). */
DDS_DLLEXPORT DDS_Boolean DDS_PublicationBuiltinTopicDataTransform(void *sample, const void *record, void *pool,
                                                                   struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataTransform_returnBuffers(DDS_PublicationBuiltinTopicData *sample,
                                                                          DDS_PublicationBuiltinTopicDataPool *pool,
                                                                          DDS_Boolean copy_names);

DDS_DLLEXPORT struct PRESTypePlugin *DDS_PublicationBuiltinTopicDataPlugin_new(void);
DDS_DLLEXPORT void DDS_PublicationBuiltinTopicDataPlugin_delete(struct PRESTypePlugin *plugin);

DDS_C_END_DECLS

#endif
