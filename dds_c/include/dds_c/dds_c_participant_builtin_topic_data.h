/* The sample type of the participant built-in topic: what discovery knows
 * of one domain participant.  The type has no type code and no serialized
 * form (only its 16-octet key serializes); its samples are made from the
 * core's discovery records by the transforms below, whose variable parts
 * are lent from buffer pools of the built-in reader (sized once from the
 * reader's "DiscBuiltin*" properties), or from the heap for the samples of
 * the discovery plug-in listeners. */
#ifndef DDS_C_PARTICIPANT_BUILTIN_TOPIC_DATA_H
#define DDS_C_PARTICIPANT_BUILTIN_TOPIC_DATA_H

#include "dds_c/dds_c_builtin_topic_members.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_policy_property.h"

DDS_C_BEGIN_DECLS

struct DISCParticipantDiscoveryData;
struct DISCParticipantParameters;
struct PRESTypePlugin;
struct PRESTypePluginEndpointInfo;
struct REDAFastBufferPool;
struct REDAFastBufferPoolGrowthProperty;
struct REDAWorker;

typedef struct DDS_ParticipantBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    DDS_UserDataQosPolicy user_data;
    DDS_PropertyQosPolicy property;
    DDS_ProtocolVersion_t rtps_protocol_version;
    DDS_VendorId_t rtps_vendor_id;
    DDS_UnsignedLong dds_builtin_endpoints;
    DDS_LocatorSeq metatraffic_unicast_locators;
    DDS_LocatorSeq metatraffic_multicast_locators;
    DDS_LocatorSeq default_unicast_locators;
    DDS_Duration_t lease_duration;
    DDS_ProductVersion_t product_version;
    DDS_EntityNameQosPolicy participant_name;
    DDS_Long domain_id;
    DDS_TransportInfoSeq transport_info;
    DDS_Duration_t reachability_lease_duration;
    DDS_PartitionQosPolicy partition;
    DDS_ParticipantTrustProtectionInfo trust_protection_info;
    DDS_ParticipantTrustAlgorithmInfo trust_algorithm_info;
    DDS_Boolean partial_configuration;
    DDS_UnsignedLong vendor_builtin_endpoints;
    DDS_ServiceQosPolicy service;
} DDS_ParticipantBuiltinTopicData;

/* Both "DDS_ParticipantBuiltinTopicData". */
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_TYPE_NAME;
extern DDS_DLLEXPORT const char *DDS_ParticipantBuiltinTopicDataTYPENAME;

DDS_SEQUENCE_DECLARE(DDS_ParticipantBuiltinTopicDataSeq, DDS_ParticipantBuiltinTopicData);
DDS_DATAREADER_DECLARE(DDS_ParticipantBuiltinTopicData);

/* ---- Record operations ---------------------------------------------------------
 * initialize: domain_id -1, infinite leases, empty sequences, null names;
 * allocates nothing.  A null self is logged and answers FALSE. */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicData_initialize(DDS_ParticipantBuiltinTopicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicData_initialize_ex(DDS_ParticipantBuiltinTopicData *self,
                                                                        DDS_Boolean allocate_pointers);
/* FALSE for null parameters (their values are not looked at). */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicData_initialize_w_params(DDS_ParticipantBuiltinTopicData *self,
                                                                              const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicData_finalize(DDS_ParticipantBuiltinTopicData *self);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicData_finalize_ex(DDS_ParticipantBuiltinTopicData *self,
                                                               DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicData_finalize_w_params(DDS_ParticipantBuiltinTopicData *self,
                                                                     const DDS_TypeDeallocationParams_t *params);
/* Deep copy; a failed member is logged by name and stops the copy. */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicData_copy(DDS_ParticipantBuiltinTopicData *self,
                                                               const DDS_ParticipantBuiltinTopicData *src);
/* Member-wise; the first difference is logged by the member's name. */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicData_equals(const DDS_ParticipantBuiltinTopicData *left,
                                                                 const DDS_ParticipantBuiltinTopicData *right);
/* Fills every member but key and partial_configuration from the core's
 * participant parameters (allocating as needed). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ParticipantBuiltinTopicData_copy_from_presentation_propertyI(
    DDS_ParticipantBuiltinTopicData *self, const struct DISCParticipantParameters *participant_property);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataPluginSupport_print_data(
    const DDS_ParticipantBuiltinTopicData *sample, const char *name, DDS_UnsignedLong indent);

/* ---- Type support ----------------------------------------------------------------
 * get_typecode is null; the CDR conversions and data_to_string answer
 * DDS_RETCODE_UNSUPPORTED. */
DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_ParticipantBuiltinTopicDataTypeSupport, DDS_ParticipantBuiltinTopicData);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_ParticipantBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant, const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_ParticipantBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant, const char *type_name);

DDS_DLLEXPORT DDS_ParticipantBuiltinTopicData *DDS_ParticipantBuiltinTopicDataPluginSupport_create_data(void);
DDS_DLLEXPORT DDS_ParticipantBuiltinTopicData *DDS_ParticipantBuiltinTopicDataPluginSupport_create_data_ex(
    DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_ParticipantBuiltinTopicData *DDS_ParticipantBuiltinTopicDataPluginSupport_create_data_w_params(
    const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data(DDS_ParticipantBuiltinTopicData *sample);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data_ex(DDS_ParticipantBuiltinTopicData *sample,
                                                                                DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataPluginSupport_destroy_data_w_params(
    DDS_ParticipantBuiltinTopicData *sample, const DDS_TypeDeallocationParams_t *params);

/* ---- Buffer pools and transforms ---------------------------------------------------
 * The endpoint data of the participant built-in reader: the core's
 * default endpoint data first, then the pools the pooled transform lends
 * from and their sizes (from the reader's properties). */
typedef struct DDS_ParticipantBuiltinTopicDataPool {
    void *defaultEndpointData;
    struct REDAFastBufferPool *userDataPool;
    struct REDAFastBufferPool *propertyPool;
    struct REDAFastBufferPool *metatrafficUnicastLocatorsPool;
    struct REDAFastBufferPool *metatrafficMulticastLocatorsPool;
    struct REDAFastBufferPool *defaultUnicastLocatorsPool;
    struct REDAFastBufferPool *participantNamePool;
    struct REDAFastBufferPool *transportInfoPool;
    struct REDAFastBufferPool *partitionStringPtrPool;
    struct REDAFastBufferPool *partitionPool;
    DDS_Long propertyListMaximumLength;
    DDS_Long propertyStringMaximumLength;
    DDS_Long userDataMaximumLength;
    DDS_Long transportInfoListMaximumLength;
    DDS_Long maximumPartitions;
    DDS_Long partitionMaximumLength;
    DDS_Boolean usePools;
} DDS_ParticipantBuiltinTopicDataPool;

/* Creates the pools the limits ask for (none when growth->maximal is 0);
 * on failure the pools made are deleted. */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicDataPlugin_initializePool(
    DDS_ParticipantBuiltinTopicDataPool *pool, const struct REDAFastBufferPoolGrowthProperty *growth,
    struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataPlugin_finalizePool(DDS_ParticipantBuiltinTopicDataPool *pool);

/* The pooled transform: sample (initialized) from a
 * struct DISCParticipantDiscoveryData, its variable parts lent from pool.
 * After a failure as after use the caller gives the buffers back with
 * returnBuffers. */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicDataTransform(void *sample, const void *record, void *pool,
                                                                   struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataTransform_returnBuffers(DDS_ParticipantBuiltinTopicData *sample,
                                                                          DDS_ParticipantBuiltinTopicDataPool *pool);
/* Fills every member but partition into buffers the sample holds. */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicDataPluginHelper_transformWithPreallocatedBuffers(
    DDS_ParticipantBuiltinTopicData *sample, const struct DISCParticipantDiscoveryData *record);
/* The heap transform, and the release of what it allocated (then the
 * caller finalizes the sample). */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicDataTransform_NoPool(
    DDS_ParticipantBuiltinTopicData *sample, const struct DISCParticipantDiscoveryData *record,
    struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataTransform_NoPool_free_allocated_buffers(
    DDS_ParticipantBuiltinTopicData *sample);
/* Sample to core record (record->parameters must be set); the record's
 * property array is allocated and freed by free_allocated_buffers. */
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool(
    const DDS_ParticipantBuiltinTopicData *sample, struct DISCParticipantDiscoveryData *record);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataReverseTransform_NoPool_free_allocated_buffers(
    struct DISCParticipantDiscoveryData *record);
DDS_DLLEXPORT DDS_Boolean DDS_ParticipantBuiltinTopicDataReverseTransform(const DDS_ParticipantBuiltinTopicData *sample,
                                                                          struct DISCParticipantDiscoveryData *record);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataReverseTransform_free_allocated_buffers(
    struct DISCParticipantDiscoveryData *record);

/* ---- Type plug-in ----------------------------------------------------------------- */
DDS_DLLEXPORT struct PRESTypePlugin *DDS_ParticipantBuiltinTopicDataPlugin_new(void);
DDS_DLLEXPORT void DDS_ParticipantBuiltinTopicDataPlugin_delete(struct PRESTypePlugin *plugin);

DDS_C_END_DECLS

#endif
