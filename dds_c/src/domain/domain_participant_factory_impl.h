// The participant factory record and its internal operations.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_FACTORY_IMPL_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_FACTORY_IMPL_H

#include <atomic>

#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "infrastructure/factory_access.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_worker.h"

struct DDS_Registry;
struct DDS_RegistryConfiguration;

// A (callback, data) pair handed to the core.
struct DDS_DomainParticipantFactoryListenerPair {
    void *callback;
    void *data;
};

// What the application is told as the core frees an entity record that
// carries its user object: per entity kind a callback and its data,
// called with the data, the entity's user object and the core's extra
// argument (the worker of the call that frees it).  The factory's
// finalize-listener data word points to one when set.
typedef void (*DDS_EntityFinalizeCallback)(void *data, void *user_object, void *argument);
struct DDS_EntityFinalizeCallbackPair {
    DDS_EntityFinalizeCallback callback;
    void *data;
};
struct DDS_EntityFinalizeListener {
    struct DDS_EntityFinalizeCallbackPair reader;
    struct DDS_EntityFinalizeCallbackPair writer;
    struct DDS_EntityFinalizeCallbackPair subscriber;
    struct DDS_EntityFinalizeCallbackPair publisher;
    struct DDS_EntityFinalizeCallbackPair read_condition;
    struct DDS_EntityFinalizeCallbackPair topic_query;
    struct DDS_EntityFinalizeCallbackPair topic;
    struct DDS_EntityFinalizeCallbackPair content_filtered_topic;
};

// The thread listener: hooks called with the name of each core thread
// that starts and stops.
struct DDS_DomainParticipantFactoryThreadListener {
    void (*on_started)(void *data, const char *thread_name);
    void *on_started_data;
    void (*on_stopped)(void *data, const char *thread_name);
    void *on_stopped_data;
};

// One participant of the factory's list (the node lives in the participant).
struct DDS_DomainParticipantFactoryParticipantNode {
    struct DDS_DomainParticipantFactoryParticipantList *list;
    struct DDS_DomainParticipantFactoryParticipantNode *next;
    struct DDS_DomainParticipantFactoryParticipantNode *prev;
    void *participant;
    DDS_Long domain_id;
};

struct DDS_DomainParticipantFactoryParticipantList {
    struct DDS_DomainParticipantFactoryParticipantNode *head;
    DDS_Long count;
};

struct DDS_DomainParticipantFactoryImpl {
    std::atomic<DDS_Long> participant_count;
    // The factory QoS; read and changed under the mutex.
    DDS_DomainParticipantFactoryQos qos;
    // What DDS_PARTICIPANT_QOS_DEFAULT stands for; read and changed under
    // the mutex.
    DDS_DomainParticipantQos default_participant_qos;
    struct DDS_DomainParticipantFactoryParticipantList participant_list;
    struct ZUVOsapiSemaphore *mutex;
    void *finalize_listener_data;
    void *thread_listener;
    void *sampleinfo_listener;
    struct DDS_Registry *registry;
    void *qos_provider;
    struct DDS_DomainParticipantFactoryListenerPair service_entity_enable_listener;
    struct DDS_DomainParticipantFactoryListenerPair service_entity_finalize_listener[6];
    struct DDS_DomainParticipantFactoryListenerPair presentation_entity_finalize_listener[3];
    struct DDS_DomainParticipantFactoryListenerPair presentation_thread_listener[2];
    struct DDS_DomainParticipantFactoryEntityListener entity_listener;
    void *remote_endpoint_config_listener[3];
    DDS_Long spdp_in_use;
    DDS_Long sedp_in_use;
    std::atomic<DDS_Long> worker_factory_requested;
    void *factory_xml_plugin;
    struct DDS_ThreadFactory thread_factory;
    struct DDS_ThreadFactory *default_thread_factory;
    DDS_UnsignedLongLong spin_per_usec;
    DDS_Long spin_per_usec_pending;
};

// Replacement clocks and the registry configuration, copied once per
// process when the first factory is built.
struct QOLV_InternalDefaults {
    struct ZUVClock *clock;
    struct ZUVClock *external_clock;
    struct ZUVClock *internal_clock;
    const struct DDS_RegistryConfiguration *registry_configuration;
};

extern "C" {

extern DDS_DLLEXPORT const struct QOLV_InternalDefaults QOLV_INTERNAL_DEFAULTS_PROFILE_DEFAULT;
extern DDS_DLLEXPORT struct QOLV_InternalDefaults QOLV_g_internalDefaults;

DDS_DomainParticipantFactory *DDS_DomainParticipantFactory_newI(const char *version);
DDS_ReturnCode_t DDS_DomainParticipantFactory_deleteI(DDS_DomainParticipantFactory *self);

DDS_DLLEXPORT struct DDS_Registry *DDS_DomainParticipantFactory_get_registry(DDS_DomainParticipantFactory *self);
void *DDS_DomainParticipantFactory_get_factory_xml_pluginI(DDS_DomainParticipantFactory *self);
void *DDS_DomainParticipantFactory_get_finalize_listenerI(DDS_DomainParticipantFactory *self);
void DDS_DomainParticipantFactory_set_finalize_listenerI(DDS_DomainParticipantFactory *self, void *data);
void *DDS_DomainParticipantFactory_get_thread_listenerI(DDS_DomainParticipantFactory *self);
void DDS_DomainParticipantFactory_set_thread_listenerI(DDS_DomainParticipantFactory *self, void *listener);
void *DDS_DomainParticipantFactory_get_sampleinfo_listenerI(DDS_DomainParticipantFactory *self);
void DDS_DomainParticipantFactory_set_sampleinfo_listenerI(DDS_DomainParticipantFactory *self, void *listener);
void **DDS_DomainParticipantFactory_get_remote_endpoint_config_listenerI(DDS_DomainParticipantFactory *self);
void DDS_DomainParticipantFactory_set_remote_endpoint_config_listenerI(DDS_DomainParticipantFactory *self,
                                                                       void *const listener[3]);
struct DDS_DomainParticipantFactoryListenerPair *DDS_DomainParticipantFactory_get_service_entity_enable_listenerI(
    DDS_DomainParticipantFactory *self);
struct DDS_DomainParticipantFactoryListenerPair *DDS_DomainParticipantFactory_get_service_entity_finalize_listenerI(
    DDS_DomainParticipantFactory *self);
struct DDS_DomainParticipantFactoryListenerPair *
DDS_DomainParticipantFactory_get_presentation_entity_finalize_listenerI(DDS_DomainParticipantFactory *self);
struct DDS_DomainParticipantFactoryListenerPair *DDS_DomainParticipantFactory_get_presentation_thread_listenerI(
    DDS_DomainParticipantFactory *self);
void DDS_DomainParticipantFactory_simpleParticipantDiscoveryEnabledI(DDS_DomainParticipantFactory *self);
void DDS_DomainParticipantFactory_simpleEndpointDiscoveryEnabledI(DDS_DomainParticipantFactory *self);
DDS_Boolean DDS_DomainParticipantFactory_is_globals_initializedI(void);

// The participants of the factory: the common creation path (the four
// thread factories may be null: the factory's own serves), and the unlink
// of a participant's node by its teardown.
DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_disabledI(
    DDS_DomainParticipantFactory *self, DDS_Boolean *autoenable_out, DDS_Long domain_id,
    const DDS_DomainParticipantQos *qos, const struct DDS_DomainParticipantListener *listener, DDS_StatusMask mask,
    struct ZUVOsapiThreadFactory *thread_factory_1, struct ZUVOsapiThreadFactory *thread_factory_2,
    struct ZUVOsapiThreadFactory *thread_factory_3, struct ZUVOsapiThreadFactory *thread_factory_4,
    DDS_Boolean register_builtin_types, DDS_Boolean register_builtin_filters);
void DDS_DomainParticipantFactory_remove_participant_node(DDS_DomainParticipantFactory *self,
                                                          DDS_DomainParticipant *participant);

// The core's thread callbacks: forward to the thread listener (a record
// of on-started, its data, on-stopped, its data) when one is set.
void DDS_DomainParticipantFactory_thread_listener_on_startedI(struct ZUVOsapiThreadFactory *factory, void *listener,
                                                              const char *thread_name);
void DDS_DomainParticipantFactory_thread_listener_on_stoppedI(struct ZUVOsapiThreadFactory *factory, void *listener,
                                                              const char *thread_name);

}  // extern "C"

#endif
