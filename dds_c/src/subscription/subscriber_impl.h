// The subscriber record and the library's internal subscriber operations.
//
// The record is the user object of the core reader group: the core
// reserves it (with the application's user object after it), zero-filled,
// when the participant creates the group, and frees it after calling
// DDS_Subscriber_finalizeI when the group is destroyed.  Readers are
// created in the group (DDS_Subscriber_get_presentation_subscriberI) and
// run under the subscriber's exclusive area
// (DDS_Subscriber_get_exclusive_areaI); the group's endpoint iteration
// lists them.
#ifndef DDS_C_SUBSCRIPTION_SUBSCRIBER_IMPL_H
#define DDS_C_SUBSCRIPTION_SUBSCRIBER_IMPL_H

#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_sample_info.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "infrastructure/entity_impl.h"
#include "infrastructure/listener_latch.h"

struct PRESPsReaderGroup;
struct REDAWorker;

struct DDS_SubscriberImpl {
    // First: a subscriber is its entity.
    struct DDS_EntityImpl as_entity;
    struct PRESPsReaderGroup *presentation_subscriber;
    // What readers created with DDS_DATAREADER_QOS_DEFAULT get while
    // default_datareader_qos_from_profile is clear.
    DDS_DataReaderQos default_datareader_qos;
    // Copies of the creation QoS; never change afterwards.
    DDS_ExclusiveAreaQosPolicy exclusive_area;
    DDS_Boolean vendor_specific_entity;
    char *default_profile;                 // owned; null: the participant's
    char *default_profile_library;         // owned
    char *default_library;                 // owned; null: the participant's
    char *default_datareader_qos_library;  // owned
    char *default_datareader_qos_profile;  // owned
    DDS_Boolean default_datareader_qos_from_profile;
    DDS_Boolean is_initialized;  // set last by a successful creation
    // The participant's, when it had one at creation (not owned); its
    // callbacks are called while the participant still has it.
    const struct DDS_MonitoringListener *monitoring_listener;
    // The installed listener (all null when none); written under the
    // entity lock, read and written through listener_latch only.
    struct DDS_SubscriberListener listener;
    qolv::ListenerLatch listener_latch;
    DDS_DataReader *instance_state_reader;
    DDS_DataReader *secure_instance_state_reader;
    DDS_DataReader *instance_state_user_reader;
};

extern "C" {

// ---- Life cycle (the participant's create and delete roads) -------------------

// qos is complete and consistent; the listener was checked against the
// mask.  object_kind 0 lets the QoS choose (0x09, or 0x49 when vendor
// specific).  *needs_enable tells whether the caller enables the
// subscriber now.  Null on failure (nothing left behind).
DDS_Subscriber *DDS_Subscriber_createI(DDS_Boolean *needs_enable, DDS_DomainParticipant *participant,
                                       const DDS_SubscriberQos *qos, DDS_Boolean vendor_specific_entity,
                                       const struct DDS_SubscriberListener *listener, DDS_StatusMask mask,
                                       DDS_UnsignedLong object_kind,
                                       const struct DDS_MonitoringListener *monitoring_listener,
                                       struct REDAWorker *worker);
// Deletes the internal readers, then the core group (which finalizes the
// record).  A null subscriber gives DDS_RETCODE_OK.
DDS_ReturnCode_t DDS_Subscriber_destroyI(DDS_Subscriber *self);
// The core's finalize hook of subscriber records (the factory installs
// it): finalize_listener is the factory's DDS_EntityFinalizeListener or
// null.
void DDS_Subscriber_finalizeI(void *finalize_listener, void *subscriber, struct REDAWorker *worker);

// The monitoring listener to call now, or null.
const struct DDS_MonitoringListener *DDS_Subscriber_get_monitoring_listenerI(DDS_Subscriber *self);

// ---- Entity operations ----------------------------------------------------------

DDS_ReturnCode_t DDS_Subscriber_enableI(DDS_Entity *self);
DDS_StatusMask DDS_Subscriber_get_status_changesI(DDS_Entity *self);
int DDS_Subscriber_is_enabledI(DDS_Entity *self);
DDS_InstanceHandle_t DDS_Subscriber_get_instance_handleI(DDS_Entity *self);

// ---- What readers need of their subscriber ------------------------------------------

DDS_Boolean DDS_Subscriber_isInitialized(DDS_Subscriber *self);
struct PRESPsReaderGroup *DDS_Subscriber_get_presentation_subscriberI(DDS_Subscriber *self);
// The subscriber record of a core reader group (null for null).
DDS_Subscriber *DDS_Subscriber_get_facadeI(struct PRESPsReaderGroup *group);
struct REDAExclusiveArea *DDS_Subscriber_get_exclusive_areaI(DDS_Subscriber *self);
// The participant's worker of the calling thread.
struct REDAWorker *DDS_Subscriber_get_workerI(DDS_Subscriber *self);

// ---- Instance-state readers (subscriber_instance_state.cpp) --------------------

// True when the reader of the (secure) response topic exists on return:
// made on the first call, shared by every recovering reader.
DDS_Boolean DDS_Subscriber_assertInstanceStateReader(DDS_Subscriber *self, DDS_Boolean secure,
                                                     struct REDAWorker *worker);
DDS_DataReader *DDS_Subscriber_getInstanceStateUserReader(DDS_Subscriber *self);
// The user reader of "DDSInstanceStateDataResponse", made on first call;
// null on failure.
DDS_DataReader *DDS_Subscriber_assertInstanceStateUserReader(DDS_Subscriber *self);
DDS_Boolean DDS_Subscriber_is_implicitI(DDS_Subscriber *self);
// Forgets the monitoring listener (the participant's was removed).
void DDS_Subscriber_unset_monitoring_listenerI(DDS_Subscriber *self);
// The subscriber's reader of a topic name; created and needs_enable (may
// be null) tell whether the lookup made it and the caller must enable it.
// Whether the subscriber is its participant's built-in subscriber.
DDS_Boolean DDS_Subscriber_is_builtinI(DDS_Subscriber *self);
DDS_DataReader *DDS_Subscriber_lookup_datareaderI(DDS_Subscriber *self, DDS_Boolean *created, DDS_Boolean *needs_enable,
                                                  DDS_TopicDescription *topic, const char *topic_name);
// A reader of a topic found or created (and enabled) by name and type;
// method and entity_label name the caller in the log.  Null on failure.
DDS_DLLEXPORT DDS_DataReader *DDS_Subscriber_assert_topic_and_create_datareaderI(
    DDS_Subscriber *self, const char *method, const char *entity_label, const char *topic_name, const char *type_name,
    const DDS_DataReaderQos *qos, const struct DDS_DataReaderListener *listener, DDS_StatusMask mask);
// Deletes the reader, then its topic (whose result is returned).
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_release_topic_and_delete_datareaderI(DDS_Subscriber *self,
                                                                                   const char *method,
                                                                                   const char *entity_label,
                                                                                   DDS_DataReader *reader);
// The core group's iteration over the subscriber's readers: begin gives
// the iterator and the reader count; next gives a reader or null (then
// *result is DDS_RETCODE_OK at the normal end); end releases the iterator.
DDS_ReturnCode_t DDS_Subscriber_begin_get_datareadersI(DDS_Subscriber *self, void **iterator, DDS_Long *count);
DDS_DataReader *DDS_Subscriber_get_next_readerI(DDS_Subscriber *self, DDS_ReturnCode_t *result, void *iterator,
                                                DDS_Boolean filter, DDS_SampleStateMask sample_states,
                                                DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states);
DDS_ReturnCode_t DDS_Subscriber_end_get_datareadersI(DDS_Subscriber *self, void *iterator);
// warn: a listener with an empty mask is warned about.
DDS_ReturnCode_t DDS_Subscriber_set_listenerI(DDS_Subscriber *self, const struct DDS_SubscriberListener *listener,
                                              DDS_StatusMask mask, DDS_Boolean warn);
// A copy of the installed listener (what the listener forwarders hand on).
DDS_ReturnCode_t DDS_Subscriber_get_listenerXI(DDS_Subscriber *self, struct DDS_SubscriberListener *listener);

// The core group's reader iteration: begin fills the iterator (and the
// reader count), next gives the readers one by one (with filter, those
// holding a sample of the masks) and null at the end with *rc OK, end
// releases the iterator.
DDS_ReturnCode_t DDS_Subscriber_begin_get_datareadersI(DDS_Subscriber *self, void **iterator, DDS_Long *count);
DDS_DataReader *DDS_Subscriber_get_next_readerI(DDS_Subscriber *self, DDS_ReturnCode_t *rc, void *iterator,
                                                DDS_Boolean filter, DDS_SampleStateMask sample_states,
                                                DDS_ViewStateMask view_states, DDS_InstanceStateMask instance_states);
DDS_ReturnCode_t DDS_Subscriber_end_get_datareadersI(DDS_Subscriber *self, void *iterator);

}  // extern "C"

#endif
