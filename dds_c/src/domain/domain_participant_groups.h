// The participant's side of its publishers and subscribers: the
// entity-listener hooks the participant and the groups call, and the
// internal group operations other parts of the library use.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_GROUPS_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_GROUPS_H

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"

struct REDAWorker;

// The typed forms of the factory entity listener's publisher hooks (the
// subscriber's have the same shapes with its QoS and listener).  A
// before-hook returns a cookie handed to its after-hook; a non-zero veto
// or result word it leaves stops the operation with that code.
typedef void *(*DDS_PublisherOnBeforeCreateHook)(DDS_DomainParticipant *participant, DDS_PublisherQos *qos,
                                                 struct DDS_PublisherListener *listener, DDS_StatusMask *mask,
                                                 DDS_Long *veto, void *listener_data);
typedef void (*DDS_PublisherOnAfterCreateHook)(DDS_Publisher *publisher, DDS_Long veto, void *cookie,
                                               void *listener_data);
typedef void *(*DDS_PublisherOnBeforeDeleteHook)(DDS_DomainParticipant *participant, DDS_Publisher *publisher,
                                                 DDS_ReturnCode_t *result, void *listener_data);
typedef void (*DDS_PublisherOnAfterDeleteHook)(DDS_DomainParticipant *participant, DDS_Publisher *publisher,
                                               DDS_ReturnCode_t result, void *cookie, void *listener_data);
typedef void *(*DDS_PublisherOnBeforeSetQosHook)(DDS_Publisher *publisher, DDS_PublisherQos *qos,
                                                 DDS_ReturnCode_t *result, void *listener_data);
typedef void (*DDS_PublisherOnAfterSetQosHook)(DDS_Publisher *publisher, DDS_ReturnCode_t result, void *cookie,
                                               void *listener_data);
typedef void *(*DDS_PublisherOnBeforeSetListenerHook)(DDS_Publisher *publisher, struct DDS_PublisherListener *listener,
                                                      DDS_StatusMask *mask, DDS_ReturnCode_t *result,
                                                      void *listener_data);
typedef void (*DDS_PublisherOnAfterSetListenerHook)(DDS_Publisher *publisher, DDS_ReturnCode_t result, void *cookie,
                                                    void *listener_data);
typedef void (*DDS_PublisherOnGetListenerHook)(struct DDS_PublisherListener *listener, DDS_Publisher *publisher,
                                               void *listener_data);
typedef void *(*DDS_PublisherOnBeforeDeleteContainedHook)(DDS_Publisher *publisher, DDS_ReturnCode_t *result,
                                                          void *listener_data);
typedef void (*DDS_PublisherOnAfterDeleteContainedHook)(DDS_Publisher *publisher, DDS_ReturnCode_t result, void *cookie,
                                                        void *listener_data);

typedef void *(*DDS_SubscriberOnBeforeCreateHook)(DDS_DomainParticipant *participant, DDS_SubscriberQos *qos,
                                                  struct DDS_SubscriberListener *listener, DDS_StatusMask *mask,
                                                  DDS_Long *veto, void *listener_data);
typedef void (*DDS_SubscriberOnAfterCreateHook)(DDS_Subscriber *subscriber, DDS_Long veto, void *cookie,
                                                void *listener_data);
typedef void *(*DDS_SubscriberOnBeforeDeleteHook)(DDS_DomainParticipant *participant, DDS_Subscriber *subscriber,
                                                  DDS_ReturnCode_t *result, void *listener_data);
typedef void (*DDS_SubscriberOnAfterDeleteHook)(DDS_DomainParticipant *participant, DDS_Subscriber *subscriber,
                                                DDS_ReturnCode_t result, void *cookie, void *listener_data);
typedef void *(*DDS_SubscriberOnBeforeSetQosHook)(DDS_Subscriber *subscriber, DDS_SubscriberQos *qos,
                                                  DDS_ReturnCode_t *result, void *listener_data);
typedef void (*DDS_SubscriberOnAfterSetQosHook)(DDS_Subscriber *subscriber, DDS_ReturnCode_t result, void *cookie,
                                                void *listener_data);

// The participant's delete-contained hooks.
typedef void *(*DDS_DomainParticipantOnBeforeDeleteContainedHook)(DDS_DomainParticipant *participant,
                                                                  DDS_ReturnCode_t *result, void *listener_data);
typedef void (*DDS_DomainParticipantOnAfterDeleteContainedHook)(DDS_DomainParticipant *participant,
                                                                DDS_ReturnCode_t result, void *cookie,
                                                                void *listener_data);

extern "C" {

// The disabled creations (the create operations enable what they return
// when *needs_enable is set).
DDS_Publisher *DDS_DomainParticipant_create_publisher_disabledI(DDS_DomainParticipant *self, DDS_Boolean *needs_enable,
                                                                const DDS_PublisherQos *qos,
                                                                const struct DDS_PublisherListener *listener,
                                                                DDS_StatusMask mask);
DDS_Subscriber *DDS_DomainParticipant_create_subscriber_disabledI(DDS_DomainParticipant *self,
                                                                  DDS_Boolean *needs_enable,
                                                                  const DDS_SubscriberQos *qos,
                                                                  const struct DDS_SubscriberListener *listener,
                                                                  DDS_StatusMask mask);

DDS_Boolean DDS_DomainParticipant_is_implicit_publisherI(DDS_DomainParticipant *self, DDS_Publisher *publisher);
DDS_Boolean DDS_DomainParticipant_is_implicit_subscriberI(DDS_DomainParticipant *self, DDS_Subscriber *subscriber);
void DDS_DomainParticipant_set_implicit_publisher_nullI(DDS_DomainParticipant *self);
// The implicit publisher (subscriber), made disabled when missing and
// create_if_missing is set (*created and *needs_enable tell; either may be
// null); null otherwise or on failure.
DDS_Publisher *DDS_DomainParticipant_get_implicit_publisherI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                             DDS_Boolean *needs_enable, DDS_Boolean create_if_missing);
DDS_Subscriber *DDS_DomainParticipant_get_implicit_subscriberI(DDS_DomainParticipant *self, DDS_Boolean *created,
                                                               DDS_Boolean *needs_enable,
                                                               DDS_Boolean create_if_missing);
void DDS_DomainParticipant_set_implicit_subscriber_nullI(DDS_DomainParticipant *self);

// Keep the participant's groups from coming or going (other threads) while
// held.
DDS_ReturnCode_t DDS_DomainParticipant_lock_all_groupsI(DDS_DomainParticipant *self);
DDS_ReturnCode_t DDS_DomainParticipant_unlock_all_groupsI(DDS_DomainParticipant *self);
// group_kind 0: publishers, 1: subscribers; 0 on error.
DDS_Long DDS_DomainParticipant_get_user_group_countI(DDS_DomainParticipant *self, DDS_Long group_kind);

}  // extern "C"

#endif
