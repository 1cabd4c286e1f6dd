/* Data readers: creation and deletion through their subscriber, lookups,
 * the entity accessors. */
#ifndef dds_c_datareader_h
#define dds_c_datareader_h

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscription.h"

DDS_C_BEGIN_DECLS

typedef DDS_DataReader *DDS_DataReaderPtr;
DDS_SEQUENCE_DECLARE(DDS_DataReaderSeq, DDS_DataReaderPtr);

/* ---- The subscriber's readers ---- */
/* qos: a record, DDS_DATAREADER_QOS_DEFAULT or
 * DDS_DATAREADER_QOS_USE_TOPIC_QOS.  The listener is copied and kept;
 * null on failure. */
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_create_datareader(DDS_Subscriber *self, DDS_TopicDescription *topic,
                                                               const DDS_DataReaderQos *qos,
                                                               const struct DDS_DataReaderListener *listener,
                                                               DDS_StatusMask mask);
/* With the reader QoS the profile gives for the topic's name. */
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_create_datareader_with_profile(
    DDS_Subscriber *self, DDS_TopicDescription *topic, const char *library_name, const char *profile_name,
    const struct DDS_DataReaderListener *listener, DDS_StatusMask mask);
/* A null reader is DDS_RETCODE_OK; a reader of another subscriber
 * DDS_RETCODE_PRECONDITION_NOT_MET. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_delete_datareader(DDS_Subscriber *self, DDS_DataReader *reader);
/* The first reader of the subscriber on the topic of that name; null when
 * none. */
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_lookup_datareader(DDS_Subscriber *self, const char *topic_name);
/* Deletes every reader of the subscriber with its conditions. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_delete_contained_entities(DDS_Subscriber *self);
/* The readers holding a sample of the three masks (the subscriber must be
 * enabled), or all fully created readers.  An owned sequence grows as
 * needed; a loaned one that is too short keeps what fits and gives
 * DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_datareaders(DDS_Subscriber *self, struct DDS_DataReaderSeq *readers,
                                                              DDS_SampleStateMask sample_states,
                                                              DDS_ViewStateMask view_states,
                                                              DDS_InstanceStateMask instance_states);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_all_datareaders(DDS_Subscriber *self,
                                                                  struct DDS_DataReaderSeq *readers);
/* Brackets a pass over the subscriber's readers; scopes nest, an end
 * without a begin is DDS_RETCODE_PRECONDITION_NOT_MET. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_begin_access(DDS_Subscriber *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_end_access(DDS_Subscriber *self);

/* ---- The reader ---- */
DDS_DLLEXPORT DDS_Entity *DDS_DataReader_as_entity(DDS_DataReader *self);
DDS_DLLEXPORT DDS_StatusCondition *DDS_DataReader_get_statuscondition(DDS_DataReader *self);
DDS_DLLEXPORT DDS_Subscriber *DDS_DataReader_get_subscriber(DDS_DataReader *self);
DDS_DLLEXPORT DDS_TopicDescription *DDS_DataReader_get_topicdescription(DDS_DataReader *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_listenerX(DDS_DataReader *self,
                                                            struct DDS_DataReaderListener *listener);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_enable(DDS_DataReader *self);
DDS_DLLEXPORT DDS_InstanceHandle_t DDS_DataReader_get_instance_handle(DDS_DataReader *self);

DDS_C_END_DECLS

#endif
