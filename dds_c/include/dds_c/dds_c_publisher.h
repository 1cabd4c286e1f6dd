/* Publishers: the participant's operations on them, and their own
 * operations (QoS, listener, suspension, coherent sets, waits). */
#ifndef DDS_C_PUBLISHER_H
#define DDS_C_PUBLISHER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

typedef DDS_Publisher *DDS_PublisherPtr;
DDS_SEQUENCE_DECLARE(DDS_PublisherSeq, DDS_PublisherPtr);

/* ---- The participant's publishers ----
 * DDS_PUBLISHER_QOS_DEFAULT stands for the participant's default publisher
 * QoS at the time of the call.  The new publisher is enabled when the
 * participant is enabled and its entity-factory QoS asks for it.  Null on
 * failure. */
DDS_DLLEXPORT DDS_Publisher *DDS_DomainParticipant_create_publisher(DDS_DomainParticipant *self,
                                                                    const DDS_PublisherQos *qos,
                                                                    const struct DDS_PublisherListener *listener,
                                                                    DDS_StatusMask mask);
/* With the publisher QoS a profile gives (null names stand for the
 * participant's defaults, then the factory's). */
DDS_DLLEXPORT DDS_Publisher *DDS_DomainParticipant_create_publisher_with_profile(
    DDS_DomainParticipant *self, const char *library_name, const char *profile_name,
    const struct DDS_PublisherListener *listener, DDS_StatusMask mask);
/* The publishers of a publisher configuration, each with its composed
 * name and its configured writers; added to publishers when it is not
 * null.  A failure leaves what was made before it. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_create_publishers_from_config(DDS_DomainParticipant *self,
                                                                                   DDS_PublisherSeq *publishers,
                                                                                   const char *configuration_name);
/* DDS_RETCODE_PRECONDITION_NOT_MET for a publisher of another participant
 * or one that still has writers. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_publisher(DDS_DomainParticipant *self,
                                                                      DDS_Publisher *publisher);
/* The application's publishers.  An owned sequence grows as needed; a
 * loaned one that is too short keeps what fits and gives
 * DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_publishers(DDS_DomainParticipant *self,
                                                                    struct DDS_PublisherSeq *publishers);

/* ---- The publisher ---- */
DDS_DLLEXPORT DDS_Entity *DDS_Publisher_as_entity(DDS_Publisher *self);
DDS_DLLEXPORT DDS_DomainParticipant *DDS_Publisher_get_participant(DDS_Publisher *self);
/* DDS_PUBLISHER_QOS_DEFAULT stands for the participant's default publisher
 * QoS.  exclusive_area, asynchronous_publisher.disable_asynchronous_write
 * and protocol.vendor_specific_entity cannot change
 * (DDS_RETCODE_IMMUTABLE_POLICY); neither can presentation once enabled. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_set_qos(DDS_Publisher *self, const DDS_PublisherQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_get_qos(DDS_Publisher *self, DDS_PublisherQos *qos);
/* The publisher QoS of a profile; null names stand for the publisher's
 * defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_set_qos_with_profile(DDS_Publisher *self, const char *library_name,
                                                                  const char *profile_name);
/* The publisher's default QoS library and profile, else the participant's
 * (not copies; null when none has one).  Null clears the publisher's. */
DDS_DLLEXPORT const char *DDS_Publisher_get_default_profile(DDS_Publisher *self);
DDS_DLLEXPORT const char *DDS_Publisher_get_default_profile_library(DDS_Publisher *self);
DDS_DLLEXPORT const char *DDS_Publisher_get_default_library(DDS_Publisher *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_set_default_profile(DDS_Publisher *self, const char *library_name,
                                                                 const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_set_default_library(DDS_Publisher *self, const char *library_name);
/* Null removes the listener; every status of the mask needs its callback. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_set_listener(DDS_Publisher *self,
                                                          const struct DDS_PublisherListener *listener,
                                                          DDS_StatusMask mask);
/* The listener by value (all null on a null publisher). */
DDS_DLLEXPORT struct DDS_PublisherListener DDS_Publisher_get_listener(DDS_Publisher *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_get_listenerX(DDS_Publisher *self, struct DDS_PublisherListener *listener);
/* While suspended, what the publisher's writers write waits and is sent,
 * in order, on resumption.  Suspensions nest. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_suspend_publications(DDS_Publisher *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_resume_publications(DDS_Publisher *self);
/* Samples written between begin and end form one coherent set.  Sets
 * nest; an end without a begin is DDS_RETCODE_PRECONDITION_NOT_MET. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_begin_coherent_changes(DDS_Publisher *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_end_coherent_changes(DDS_Publisher *self);
/* Deletes every writer of the publisher. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_delete_contained_entities(DDS_Publisher *self);
/* DDS_RETCODE_TIMEOUT when the writers' samples are not all acknowledged
 * (or their asynchronous queues not sent) within max_wait. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_wait_for_acknowledgments(DDS_Publisher *self,
                                                                      const DDS_Duration_t *max_wait);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Publisher_wait_for_asynchronous_publishing(DDS_Publisher *self,
                                                                              const DDS_Duration_t *max_wait);

DDS_C_END_DECLS

#endif
