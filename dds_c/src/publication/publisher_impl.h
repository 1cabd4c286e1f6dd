// The publisher record and the library's internal publisher operations.
//
// The record is the user object of the core writer group: the core
// reserves it (with the application's user object after it), zero-filled,
// when the participant creates the group, and frees it after calling
// DDS_Publisher_finalizeI when the group is destroyed.  Writers are
// created in the group (PRESParticipant_createLocalEndpoint with
// DDS_Publisher_get_presentation_publisherI) and run under the
// publisher's exclusive area (DDS_Publisher_get_exclusive_areaI); the
// group's endpoint iteration lists them.
#ifndef DDS_C_PUBLICATION_PUBLISHER_IMPL_H
#define DDS_C_PUBLICATION_PUBLISHER_IMPL_H

#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "infrastructure/entity_impl.h"
#include "infrastructure/listener_latch.h"

struct PRESPsWriterGroup;
struct REDAWorker;

struct DDS_PublisherImpl {
    // First: a publisher is its entity.
    struct DDS_EntityImpl as_entity;
    // What writers created with DDS_DATAWRITER_QOS_DEFAULT get while
    // default_datawriter_qos_from_profile is clear.
    DDS_DataWriterQos default_datawriter_qos;
    // Copies of the creation QoS; never change afterwards.
    DDS_ExclusiveAreaQosPolicy exclusive_area;
    DDS_Boolean vendor_specific_entity;
    char *default_library;                 // owned; null: the participant's
    char *default_profile;                 // owned; null: the participant's
    char *default_profile_library;         // owned
    char *default_datawriter_qos_profile;  // owned
    char *default_datawriter_qos_library;  // owned
    DDS_Boolean default_datawriter_qos_from_profile;
    DDS_Boolean disable_asynchronous_write;
    DDS_Boolean initialized;  // set last by a successful creation
    struct PRESPsWriterGroup *presPublisher;
    // The installed listener (all null when none); written under the
    // entity lock, and read and written through listener_latch only.
    struct DDS_PublisherListener listener;
    qolv::ListenerLatch listener_latch;
    // The participant's, when it had one at creation (not owned); its
    // callbacks are called while the participant still has it.
    const struct DDS_MonitoringListener *monitoring_listener;
    DDS_DataWriter *instance_state_writer;
    DDS_DataWriter *secure_instance_state_writer;
};

extern "C" {

// ---- Life cycle (the participant's create and delete roads) -------------------

// qos is complete and consistent; the listener was checked against the
// mask.  group_entity_kind 0 lets the QoS choose (0x08, or 0x48 when
// vendor specific).  *needs_enable tells whether the caller enables the
// publisher now.  Null on failure (nothing left behind).
DDS_Publisher *DDS_Publisher_createI(DDS_Boolean *needs_enable, DDS_DomainParticipant *participant,
                                     const DDS_PublisherQos *qos, DDS_Boolean vendor_specific_entity,
                                     const struct DDS_PublisherListener *listener, DDS_StatusMask mask,
                                     DDS_UnsignedLong group_entity_kind,
                                     const struct DDS_MonitoringListener *monitoring_listener,
                                     struct REDAWorker *worker);
// Deletes the internal writers, then the core group (which finalizes the
// record).  A null publisher gives DDS_RETCODE_OK.
DDS_ReturnCode_t DDS_Publisher_destroyI(DDS_Publisher *self);
// The core's finalize hook of publisher records (the factory installs it):
// finalize_listener is the factory's DDS_EntityFinalizeListener or null.
void DDS_Publisher_finalizeI(void *finalize_listener, void *publisher, struct REDAWorker *worker);
DDS_ReturnCode_t DDS_Publisher_delete_presentation_publisher(DDS_DomainParticipant *participant,
                                                             struct PRESPsWriterGroup *group);

// The monitoring listener to call now, or null.
const struct DDS_MonitoringListener *DDS_Publisher_get_monitoring_listenerI(DDS_Publisher *self);
// A writer of a topic found or created (and enabled) by name and type;
// method and entity_label name the caller in the log.  Null on failure.
DDS_DLLEXPORT DDS_DataWriter *DDS_Publisher_assert_topic_and_create_datawriterI(
    DDS_Publisher *self, const char *method, const char *entity_label, const char *topic_name, const char *type_name,
    const DDS_DataWriterQos *qos, const struct DDS_DataWriterListener *listener, DDS_StatusMask mask);
// Deletes the writer, then its topic (whose result is returned).
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_release_topic_and_delete_datawriterI(DDS_Publisher *self,
                                                                                  const char *method,
                                                                                  const char *entity_label,
                                                                                  DDS_DataWriter *writer);

// ---- Entity operations ----------------------------------------------------------

DDS_ReturnCode_t DDS_Publisher_enableI(DDS_Entity *self);
DDS_StatusMask DDS_Publisher_get_status_changesI(DDS_Entity *self);
int DDS_Publisher_is_enabledI(DDS_Entity *self);
DDS_InstanceHandle_t DDS_Publisher_get_instance_handleI(DDS_Entity *self);

// ---- What writers need of their publisher ------------------------------------------

DDS_Boolean DDS_Publisher_isInitialized(DDS_Publisher *self);
struct PRESPsWriterGroup *DDS_Publisher_get_presentation_publisherI(DDS_Publisher *self);
// The publisher record of a core writer group (null for null).
DDS_Publisher *DDS_Publisher_get_facadeI(struct PRESPsWriterGroup *group);
struct REDAExclusiveArea *DDS_Publisher_get_exclusive_areaI(DDS_Publisher *self);
// The participant's worker of the calling thread.
struct REDAWorker *DDS_Publisher_get_workerI(DDS_Publisher *self);
// True when the publisher's (secure) instance-state writer exists on
// return: made on the first call, shared by every recovering writer.
DDS_Boolean DDS_Publisher_assertInstanceStateWriter(DDS_Publisher *self, DDS_Boolean secure, struct REDAWorker *worker);
// The record's default writer QoS (not a copy; valid while the publisher
// lives), and whether it is taken from a profile instead.
DDS_DataWriterQos *DDS_Publisher_get_default_datawriter_qos_recordI(DDS_Publisher *self);
DDS_Boolean DDS_Publisher_is_default_datawriter_qos_from_profileI(DDS_Publisher *self);
DDS_Boolean DDS_Publisher_is_asynchronous_write_disabledI(DDS_Publisher *self);
DDS_Boolean DDS_Publisher_is_implicitI(DDS_Publisher *self);
// A copy of the installed listener (what the listener forwarders hand on).
DDS_ReturnCode_t DDS_Publisher_get_listenerXI(DDS_Publisher *self, struct DDS_PublisherListener *listener);
// listener null removes it; warn makes an empty mask with a listener warn.
DDS_ReturnCode_t DDS_Publisher_set_listenerI(DDS_Publisher *self, const struct DDS_PublisherListener *listener,
                                             DDS_StatusMask mask, DDS_Boolean warn);

}  // extern "C"

#endif
