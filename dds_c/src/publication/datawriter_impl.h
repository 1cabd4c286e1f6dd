// The data writer record and the library's internal writer operations.
//
// The record is the user object of its core writer: the core reserves it
// (with the application's user object after it), zero-filled, when the
// publisher creates the writer in its core group, and frees it after
// calling DDS_DataWriter_finalizeI when the writer is destroyed.  The
// writer shares its publisher's exclusive area.
#ifndef DDS_C_PUBLICATION_DATAWRITER_IMPL_H
#define DDS_C_PUBLICATION_DATAWRITER_IMPL_H

#include <atomic>

#include "infrastructure/endpoint_access.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "infrastructure/entity_impl.h"
#include "infrastructure/listener_latch.h"
#include "qolvcore/osapi_activity_entry.h"
#include "qolvcore/pres_content_filter.h"
#include "qolvcore/pres_type_plugin.h"

struct PRESPsWriter;
struct REDAWorker;
struct DDS_MonitoringListener;

// Bits of DDS_DataWriterImpl::flags.
#define DDS_DATAWRITER_FLAG_VENDOR_SPECIFIC     0x01
#define DDS_DATAWRITER_FLAG_META                0x02
#define DDS_DATAWRITER_FLAG_STATELESS           0x04
#define DDS_DATAWRITER_FLAG_AUTO_REPRESENTATION 0x10

struct DDS_DataWriterImpl {
    // First: a writer is its entity.
    struct DDS_EntityImpl as_entity;
    struct PRESPsWriter *presentation_writer;
    DDS_Boolean object_id_is_automatic;
    DDS_Publisher *publisher;
    DDS_Topic *topic;
    // The installed listener (all null when none); read and written
    // through listener_latch only.
    struct DDS_DataWriterListener listener;
    qolv::ListenerLatch listener_latch;
    // Copies of the creation QoS; never change afterwards.
    DDS_TransportSelectionQosPolicy transport_selection;
    DDS_TransportUnicastQosPolicy unicast;
    DDS_TransportEncapsulationQosPolicy encapsulation;
    DDS_MultiChannelQosPolicy multi_channel;
    // The channels' compiled filters (empty without channels).
    struct PRESLocatorFilterPolicy channel_filters;
    DDS_Boolean data_consistency_check;
    DDS_AllocationSettings_t loaned_sample_allocation;
    DDS_Boolean initialize_loaned_sample;
    // DDS_DATAWRITER_FLAG_*; set_qos changes the automatic-representation
    // bit while other threads read the others (get_qos), hence atomic.
    std::atomic<DDS_Octet> flags;
    // The key-hash kind of the writer's instance handles (1 XCDR, 3
    // XCDR2), read once from the core writer.
    DDS_UnsignedLong expected_handle_kind;
    DDS_Boolean initialized;  // set last by a successful creation
    // Not owned; null while the participant has no monitoring listener.
    const struct DDS_MonitoringListener *monitoring_listener;
    // What a write, dispose or unregister puts on the activity context,
    // made once at creation: the writer ("DW" and its topic's name) and
    // the change's activity, by PRES_WRITE_KIND_*.
    ZUVOsapiActivityEntry activity_entity;
    ZUVOsapiActivityEntry activity_changes[3];
};

extern "C" {

// ---- Life cycle (the publisher's create and delete roads) -------------------------

// qos is resolved and consistent; listener (may be null) was checked
// against the mask.  *needs_enable (may be null) tells whether the caller
// enables the writer now.  Null on failure, with nothing left behind.
DDS_DataWriter *DDS_DataWriter_createI(DDS_Boolean *needs_enable, DDS_Publisher *publisher, DDS_Topic *topic,
                                       const DDS_DataWriterQos *qos, const struct DDS_DataWriterListener *listener,
                                       DDS_StatusMask mask, const struct DDS_MonitoringListener *monitoring_listener,
                                       struct REDAWorker *worker);
// A null writer gives DDS_RETCODE_OK.
DDS_ReturnCode_t DDS_DataWriter_destroyI(DDS_DataWriter *self);
// The core's finalize hook of writer records (the factory installs it).
DDS_DLLEXPORT void DDS_DataWriter_finalizeI(void *finalize_listener, void *writer, struct REDAWorker *worker);
DDS_UnsignedLong DDS_DataWriter_generateObjectId(DDS_Publisher *publisher, DDS_TopicDescription *topic,
                                                 const DDS_DataWriterProtocolQosPolicy *protocol);

// The publisher's creation road without enabling (internal writers use
// it too); *needs_enable tells whether the caller enables the writer.
DDS_DataWriter *DDS_Publisher_create_datawriter_disabledI(DDS_Publisher *self, DDS_Boolean *needs_enable,
                                                          DDS_Topic *topic, const DDS_DataWriterQos *qos,
                                                          const struct DDS_DataWriterListener *listener,
                                                          DDS_StatusMask mask);

// ---- Entity operations ----------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_enableI(DDS_Entity *self);
DDS_StatusMask DDS_DataWriter_get_status_changesI(DDS_Entity *self);
int DDS_DataWriter_is_enabledI(DDS_Entity *self);
DDS_InstanceHandle_t DDS_DataWriter_get_instance_handleI(DDS_Entity *self);

// listener null removes it; warn makes an empty mask with a listener warn.
DDS_ReturnCode_t DDS_DataWriter_set_listenerI(DDS_DataWriter *self, const struct DDS_DataWriterListener *listener,
                                              DDS_StatusMask mask, DDS_Boolean warn);

// ---- Accessors ------------------------------------------------------------------------

DDS_DLLEXPORT DDS_Publisher *DDS_DataWriter_get_publisherI(DDS_DataWriter *self);
// The writer record of a core writer (null for null).
DDS_DLLEXPORT DDS_DataWriter *DDS_DataWriter_get_facadeI(struct PRESPsWriter *writer);
// The type plug-in's endpoint data of the writer.
DDS_DLLEXPORT PRESTypePluginEndpointData DDS_DataWriter_get_endpoint_dataI(DDS_DataWriter *self);

}  // extern "C"

#endif
