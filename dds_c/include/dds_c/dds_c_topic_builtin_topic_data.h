/* The sample type of the topic built-in topic: one topic, its type name
 * and its topic-level QoS.  Like the participant sample it has no type
 * code and no serialized form (only its 16-octet key serializes); no
 * discovery record is ever turned into it, the transform refuses them all,
 * and samples are filled from the core's topic property record. */
#ifndef DDS_C_TOPIC_BUILTIN_TOPIC_DATA_H
#define DDS_C_TOPIC_BUILTIN_TOPIC_DATA_H

#include "dds_c/dds_c_builtin_topic_members.h"
#include "dds_c/dds_c_builtin_types.h"

DDS_C_BEGIN_DECLS

struct PRESTopicProperty;
struct PRESTypePlugin;
struct REDAFastBufferPool;
struct REDAWorker;

typedef struct DDS_TopicBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    char *name;
    char *type_name;
    DDS_DurabilityQosPolicy durability;
    DDS_DurabilityServiceQosPolicy durability_service;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_TransportPriorityQosPolicy transport_priority;
    DDS_LifespanQosPolicy lifespan;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_HistoryQosPolicy history;
    DDS_ResourceLimitsQosPolicy resource_limits;
    DDS_OwnershipQosPolicy ownership;
    DDS_TopicDataQosPolicy topic_data;
    DDS_DataRepresentationQosPolicy representation;
} DDS_TopicBuiltinTopicData;

/* Both "DDS_TopicBuiltinTopicData". */
extern DDS_DLLEXPORT const char *DDS_TOPIC_TYPE_NAME;
extern DDS_DLLEXPORT const char *DDS_TopicBuiltinTopicDataTYPENAME;

DDS_SEQUENCE_DECLARE(DDS_TopicBuiltinTopicDataSeq, DDS_TopicBuiltinTopicData);
DDS_DATAREADER_DECLARE(DDS_TopicBuiltinTopicData);

/* ---- Record operations --------------------------------------------------------
 * initialize: the policies' defaults and two empty names with room for
 * 255 characters each (the _no_string_allocI form leaves them null). */
DDS_DLLEXPORT void DDS_TopicBuiltinTopicData_initialize_no_string_allocI(DDS_TopicBuiltinTopicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_TopicBuiltinTopicData_initialize(DDS_TopicBuiltinTopicData *self);
DDS_DLLEXPORT DDS_Boolean DDS_TopicBuiltinTopicData_initialize_ex(DDS_TopicBuiltinTopicData *self,
                                                                  DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_Boolean DDS_TopicBuiltinTopicData_initialize_w_params(DDS_TopicBuiltinTopicData *self,
                                                                        const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicData_finalize(DDS_TopicBuiltinTopicData *self);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicData_finalize_ex(DDS_TopicBuiltinTopicData *self, DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicData_finalize_w_params(DDS_TopicBuiltinTopicData *self,
                                                               const DDS_TypeDeallocationParams_t *params);
DDS_DLLEXPORT DDS_Boolean DDS_TopicBuiltinTopicData_copy(DDS_TopicBuiltinTopicData *self,
                                                         const DDS_TopicBuiltinTopicData *src);
DDS_DLLEXPORT DDS_Boolean DDS_TopicBuiltinTopicData_equals(const DDS_TopicBuiltinTopicData *left,
                                                           const DDS_TopicBuiltinTopicData *right);
/* Every policy from the core's topic property; key and names are left to
 * the caller. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicBuiltinTopicData_copy_from_presentation_propertyI(
    DDS_TopicBuiltinTopicData *self, const struct PRESTopicProperty *property);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicDataPluginSupport_print_data(const DDS_TopicBuiltinTopicData *sample,
                                                                     const char *name, DDS_UnsignedLong indent);

/* ---- Type support ---------------------------------------------------------------- */
DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_TopicBuiltinTopicDataTypeSupport, DDS_TopicBuiltinTopicData);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_register_type(DDS_DomainParticipant *participant,
                                                                                  const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicBuiltinTopicDataTypeSupport_unregister_type(DDS_DomainParticipant *participant,
                                                                                    const char *type_name);

DDS_DLLEXPORT DDS_TopicBuiltinTopicData *DDS_TopicBuiltinTopicDataPluginSupport_create_data(void);
DDS_DLLEXPORT DDS_TopicBuiltinTopicData *DDS_TopicBuiltinTopicDataPluginSupport_create_data_ex(
    DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_TopicBuiltinTopicData *DDS_TopicBuiltinTopicDataPluginSupport_create_data_w_params(
    const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicDataPluginSupport_destroy_data(DDS_TopicBuiltinTopicData *sample);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicDataPluginSupport_destroy_data_ex(DDS_TopicBuiltinTopicData *sample,
                                                                          DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicDataPluginSupport_destroy_data_w_params(
    DDS_TopicBuiltinTopicData *sample, const DDS_TypeDeallocationParams_t *params);
DDS_DLLEXPORT void *DDS_TopicBuiltinTopicDataPluginSupport_create_key(void);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicDataPluginSupport_destroy_key(void *key);

/* ---- Transform and type plug-in -----------------------------------------------------
 * The endpoint data of the topic built-in reader; a returned sample gives
 * a loaned topic-data buffer back to topicDataPool. */
typedef struct DDS_TopicBuiltinTopicDataPool {
    void *defaultEndpointData;
    struct REDAFastBufferPool *topicDataPool;
    DDS_Long topicDataMaximumLength;
} DDS_TopicBuiltinTopicDataPool;

/* Fills the sample (one of the reader's plug-in, pool its endpoint data)
 * from the core's topic record (struct DISCTopicDiscoveryData): FALSE,
 * the sample left to be returned, when a name is longer than 255
 * characters, the topic data does not fit the pool's buffers or a policy
 * cannot be converted. */
DDS_DLLEXPORT DDS_Boolean DDS_TopicBuiltinTopicDataTransform(void *sample, const void *record, void *pool,
                                                             struct REDAWorker *worker);
DDS_DLLEXPORT struct PRESTypePlugin *DDS_TopicBuiltinTopicDataPlugin_new(void);
DDS_DLLEXPORT void DDS_TopicBuiltinTopicDataPlugin_delete(struct PRESTypePlugin *plugin);

DDS_C_END_DECLS

#endif
