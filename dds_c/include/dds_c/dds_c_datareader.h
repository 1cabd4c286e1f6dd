/* Data readers: creation and deletion through their subscriber, lookups,
 * the entity accessors. */
#ifndef dds_c_datareader_h
#define dds_c_datareader_h

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datareader_status.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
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
/* A null reader is DDS_RETCODE_OK; a reader of another subscriber
 * DDS_RETCODE_PRECONDITION_NOT_MET. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_delete_datareader(DDS_Subscriber *self, DDS_DataReader *reader);
/* The first reader of the subscriber on the topic of that name; null when
 * none. */
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_lookup_datareader(DDS_Subscriber *self, const char *topic_name);
/* Deletes every reader of the subscriber with its conditions. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_delete_contained_entities(DDS_Subscriber *self);

/* ---- The reader ---- */
DDS_DLLEXPORT DDS_Entity *DDS_DataReader_as_entity(DDS_DataReader *self);
DDS_DLLEXPORT DDS_StatusCondition *DDS_DataReader_get_statuscondition(DDS_DataReader *self);
DDS_DLLEXPORT DDS_Subscriber *DDS_DataReader_get_subscriber(DDS_DataReader *self);
DDS_DLLEXPORT DDS_TopicDescription *DDS_DataReader_get_topicdescription(DDS_DataReader *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_listenerX(DDS_DataReader *self,
                                                            struct DDS_DataReaderListener *listener);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_enable(DDS_DataReader *self);
DDS_DLLEXPORT DDS_InstanceHandle_t DDS_DataReader_get_instance_handle(DDS_DataReader *self);

/* ---- The reader's QoS ---- */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_qos(DDS_DataReader *self, DDS_DataReaderQos *qos);
/* qos: a record or DDS_DATAREADER_QOS_DEFAULT (the subscriber's default
 * for the reader's topic).  The transports, locators, type consistency
 * kind and the protocol's entity kind and object id cannot change
 * (DDS_RETCODE_IMMUTABLE_POLICY), nor, once enabled, what matching and
 * the cache were set up with. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_qos(DDS_DataReader *self, const DDS_DataReaderQos *qos);
/* Null names: the subscriber's default profile and library. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_qos_with_profile(DDS_DataReader *self, const char *library_name,
                                                                   const char *profile_name);
/* Adds or replaces one property of the reader's QoS. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_property(DDS_DataReader *self, const char *property_name,
                                                           const char *value, DDS_Boolean propagate);
/* Advances each time the reader's property list changes. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_property_change_epoch(DDS_DataReader *self,
                                                                        DDS_UnsignedLongLong *property_change_epoch);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_delete_contained_entities(DDS_DataReader *self);

DDS_C_END_DECLS

#endif
