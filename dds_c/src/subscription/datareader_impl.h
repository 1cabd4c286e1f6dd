// The data reader record and the library's internal reader operations.
//
// The record is the user object of its core reader endpoint: the core
// reserves it (with the application's user object after it), zero-filled,
// when the subscriber creates the endpoint in its group, and frees it after
// calling DDS_DataReader_finalizeI when the endpoint is destroyed.
#ifndef DDS_C_SUBSCRIPTION_DATAREADER_IMPL_H
#define DDS_C_SUBSCRIPTION_DATAREADER_IMPL_H

#include <atomic>

#include "infrastructure/endpoint_access.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_write_params.h"
#include "infrastructure/entity_impl.h"
#include "infrastructure/listener_latch.h"
#include "qolvcore/osapi_activity_entry.h"

struct PRESPsReader;
struct PRESPsReaderProperty;
struct REDAWorker;
struct DDS_MonitoringListener;

struct DDS_DataReaderImpl {
    // First: a reader is its entity.
    struct DDS_EntityImpl as_entity;
    struct PRESPsReader *presentation_reader;
    DDS_Subscriber *subscriber;
    DDS_TopicDescription *topic_description;
    const struct DDS_MonitoringListener *monitoring_listener;  // not owned; may be null
    // The installed listener (all null when none); read and written
    // through listener_latch only.  The core reader has the reader's
    // table while a listener is installed.
    struct DDS_DataReaderListener listener;
    qolv::ListenerLatch listener_latch;
    // Copies of the creation QoS the core does not keep; owned.
    DDS_TransportSelectionQosPolicy transport_selection;
    DDS_TransportUnicastQosPolicy unicast;
    DDS_TransportMulticastQosPolicy multicast;  // as the conversion resolved it
    DDS_TransportEncapsulationQosPolicy encapsulation;
    DDS_DataRepresentationQosPolicy representation;
    DDS_Long type_consistency_kind;
    DDS_Boolean vendor_specific_entity;
    DDS_Boolean meta_entity;
    DDS_Boolean is_stateless;
    DDS_Boolean discovery_protected;
    DDS_Boolean is_initialized;  // set last by a successful creation
    std::atomic<DDS_UnsignedLongLong> topic_query_counter;
    // What a plain read or take puts on the activity context, made once
    // at creation: the reader ("DR") and its activity.
    ZUVOsapiActivityEntry activity_entity;
    ZUVOsapiActivityEntry activity_read;
};

extern "C" {

// qos is complete and consistent.  requested_kind: 0, 0x3C or 0x3D.  The
// new reader is disabled; *needs_enable (may be null) tells whether the
// caller enables it now.  Null on failure, nothing left behind.
DDS_DataReader *DDS_DataReader_createI(DDS_Boolean *needs_enable, DDS_Subscriber *subscriber,
                                       DDS_TopicDescription *topic, const DDS_DataReaderQos *qos,
                                       const struct DDS_DataReaderListener *listener, DDS_StatusMask mask,
                                       DDS_StatusMask requested_mask, DDS_UnsignedLong requested_kind,
                                       const struct DDS_MonitoringListener *monitoring_listener,
                                       struct REDAWorker *worker);
// The subscriber's creation road without the enable: *needs_enable (may
// be null) tells whether the caller enables the reader now.
DDS_DataReader *DDS_Subscriber_create_datareader_disabledI(DDS_Subscriber *self, DDS_Boolean *needs_enable,
                                                           DDS_TopicDescription *topic, const DDS_DataReaderQos *qos,
                                                           const struct DDS_DataReaderListener *listener,
                                                           DDS_StatusMask mask);
// Destroys the core endpoint (which finalizes the record); null is OK.
DDS_ReturnCode_t DDS_DataReader_deleteI(DDS_DataReader *self);
// The core's finalize hook of reader records (service slot 0).
void DDS_DataReader_finalizeI(void *finalize_listener, void *reader, struct REDAWorker *worker);
DDS_UnsignedLong DDS_DataReader_generateObjectId(DDS_Subscriber *subscriber, DDS_TopicDescription *topic,
                                                 DDS_UnsignedLong requested_kind,
                                                 const DDS_DataReaderProtocolQosPolicy *protocol);

// The core reader accepts XCDR where the QoS lists the automatic
// representation.
void DDS_DataReader_resolve_auto_representationI(struct PRESPsReaderProperty *property);

DDS_ReturnCode_t DDS_DataReader_enableI(DDS_Entity *self);
DDS_StatusMask DDS_DataReader_get_status_changesI(DDS_Entity *self);
int DDS_DataReader_is_enabledI(DDS_Entity *self);
DDS_InstanceHandle_t DDS_DataReader_get_instance_handleI(DDS_Entity *self);

DDS_Subscriber *DDS_DataReader_get_subscriberI(DDS_DataReader *self);
DDS_TopicDescription *DDS_DataReader_get_topic_descriptionI(DDS_DataReader *self);
DDS_Boolean DDS_DataReader_is_initialized(DDS_DataReader *self);
DDS_Boolean DDS_DataReader_is_meta(DDS_DataReader *self);
// The reader record of a core reader (null for null).
DDS_DataReader *DDS_DataReader_get_facadeI(struct PRESPsReader *reader);
struct REDAWorker *DDS_DataReader_get_workerI(DDS_DataReader *self);

// Adds a dispose (kind 1) or an unregister (kind 2) to the reader's queue
// of the writer.
DDS_ReturnCode_t DDS_DataReader_add_dispose_or_unregister_to_remote_writer_queue(DDS_DataReader *self,
                                                                                 const DDS_GUID_t *queue_writer_guid,
                                                                                 const DDS_WriteParams_t *params,
                                                                                 DDS_Long kind);

}  // extern "C"

#endif
