/* Entities created from XML configuration: the table of creation
 * functions the participant factory's XML plug-in creates them through
 * (a binding that wraps entities in objects of its own installs its own
 * table), the proxy type supports through which the types of configured
 * topics are registered, and the registration of an application's type
 * support under a type name.
 *
 * Listeners are passed untyped: the table serves every binding. */
#ifndef DDS_C_FACTORY_PLUGIN_H
#define DDS_C_FACTORY_PLUGIN_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "dds_c/dds_c_typecode.h"

DDS_C_BEGIN_DECLS

struct DDS_DynamicDataTypeProperty_t;

/* ---- Proxy type supports ----
 * The way to register one type in a participant with the data it needs.
 * The members and their order are shared with the bindings, which fill
 * an empty proxy with functions of their own. */
typedef DDS_ReturnCode_t (*DDS_ProxyTypeSupport_RegisterTypeFunction)(DDS_DomainParticipant *participant,
                                                                      const char *type_name, void *user_data);
typedef void (*DDS_ProxyTypeSupport_DeleteUserDataFunction)(void *user_data);

typedef struct DDS_ProxyTypeSupport {
    DDS_ProxyTypeSupport_RegisterTypeFunction registerType;
    /* Called with userData when the proxy is finalized; may be null. */
    DDS_ProxyTypeSupport_DeleteUserDataFunction deleteUserData;
    void *userData;
} DDS_ProxyTypeSupport;

/* An application's register-type function: a type support's
 * register_type. */
typedef DDS_ReturnCode_t (*DDS_DomainParticipantFactory_RegisterTypeFunction)(DDS_DomainParticipant *participant,
                                                                              const char *type_name);

/* A proxy with its three members null; null when out of memory. */
DDS_DLLEXPORT DDS_ProxyTypeSupport *DDS_ProxyTypeSupport_new(void);
DDS_DLLEXPORT DDS_Boolean DDS_ProxyTypeSupport_initialize(DDS_ProxyTypeSupport *self);
/* Runs deleteUserData on the user data when both are set. */
DDS_DLLEXPORT void DDS_ProxyTypeSupport_finalize(DDS_ProxyTypeSupport *self);
DDS_DLLEXPORT void DDS_ProxyTypeSupport_delete(DDS_ProxyTypeSupport *self);
/* The result of the proxy's registerType, which must be set. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ProxyTypeSupport_registerType(DDS_ProxyTypeSupport *self,
                                                                 DDS_DomainParticipant *participant,
                                                                 const char *type_name);

/* A proxy that registers nothing (DDS_RETCODE_OK), for types the
 * application registers itself. */
DDS_DLLEXPORT DDS_ProxyTypeSupport *DDS_ProxyTypeSupport_create_noop_proxy_typesupport(void *user_data);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_ProxyTypeSupport_noop_register_type(DDS_DomainParticipant *participant,
                                                                       const char *type_name, void *user_data);

/* A proxy over an application's register-type function. */
DDS_DLLEXPORT DDS_ProxyTypeSupport *DDS_UserProxyTypeSupport_new(DDS_DomainParticipantFactory_RegisterTypeFunction fn);
DDS_DLLEXPORT DDS_Boolean DDS_UserProxyTypeSupport_initialize(DDS_ProxyTypeSupport *self,
                                                              DDS_DomainParticipantFactory_RegisterTypeFunction fn);
/* Calls the function kept as user data; a failure is logged and
 * returned. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_UserProxyTypeSupport_registerType(DDS_DomainParticipant *participant,
                                                                     const char *type_name, void *user_data);
DDS_DLLEXPORT void DDS_UserProxyTypeSupport_deleteUserData(void *user_data);

/* A proxy over a DynamicData type support of the type, which keeps its
 * own copy of the type code. */
DDS_DLLEXPORT DDS_ProxyTypeSupport *DDS_DynamicDataProxyTypeSupport_new(
    const DDS_TypeCode *type, const struct DDS_DynamicDataTypeProperty_t *property);
/* Fills an empty proxy; FALSE (the proxy left empty) on failure. */
DDS_DLLEXPORT DDS_Boolean DDS_DynamicDataProxyTypeSupport_initialize(
    DDS_ProxyTypeSupport *self, const DDS_TypeCode *type, const struct DDS_DynamicDataTypeProperty_t *property);
DDS_DLLEXPORT void DDS_DynamicDataProxyTypeSupport_finalize(DDS_ProxyTypeSupport *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataProxyTypeSupport_registerType(DDS_DomainParticipant *participant,
                                                                            const char *type_name, void *user_data);
DDS_DLLEXPORT void DDS_DynamicDataProxyTypeSupport_deleteUserData(void *user_data);

/* ---- The creation table ----
 * Slot by slot, what the XML plug-in creates entities through.  The C
 * defaults below forward to the public operations, without listener. */
typedef struct DDS_FactoryPluginSupport {
    DDS_DomainParticipant *(*createParticipant)(DDS_DomainId_t domain_id, const DDS_DomainParticipantQos *qos,
                                                void *listener, DDS_StatusMask mask);
    DDS_ReturnCode_t (*deleteParticipant)(DDS_DomainParticipant *participant);
    DDS_Publisher *(*createPublisher)(DDS_DomainParticipant *participant, const DDS_PublisherQos *qos, void *listener,
                                      DDS_StatusMask mask);
    DDS_Publisher *(*getImplicitPublisher)(DDS_DomainParticipant *participant);
    DDS_Subscriber *(*createSubscriber)(DDS_DomainParticipant *participant, const DDS_SubscriberQos *qos,
                                        void *listener, DDS_StatusMask mask);
    DDS_Subscriber *(*getImplicitSubscriber)(DDS_DomainParticipant *participant);
    DDS_Topic *(*createTopic)(DDS_DomainParticipant *participant, const char *topic_name, const char *type_name,
                              const DDS_TopicQos *qos, void *listener, DDS_StatusMask mask);
    DDS_TopicDescription *(*createContentFilteredTopic)(DDS_DomainParticipant *participant, const char *name,
                                                        DDS_Topic *related_topic, const char *filter_expression,
                                                        const struct DDS_StringSeq *expression_parameters,
                                                        const char *filter_name);
    DDS_DataWriter *(*createDatawriter)(DDS_Publisher *publisher, DDS_Topic *topic, const DDS_DataWriterQos *qos,
                                        void *listener, DDS_StatusMask mask);
    DDS_DataReader *(*createDatareader)(DDS_Subscriber *subscriber, DDS_TopicDescription *topic,
                                        const DDS_DataReaderQos *qos, void *listener, DDS_StatusMask mask);
    DDS_ProxyTypeSupport *(*createDynamicDataProxyTypeSupport)(const DDS_TypeCode *type,
                                                               const struct DDS_DynamicDataTypeProperty_t *property);
    DDS_ProxyTypeSupport *(*createUserProxyTypeSupport)(void *user_data);
} DDS_FactoryPluginSupport;

DDS_DLLEXPORT DDS_DomainParticipant *DDS_FactoryPluginSupportC_createParticipant(DDS_DomainId_t domain_id,
                                                                                 const DDS_DomainParticipantQos *qos,
                                                                                 void *listener, DDS_StatusMask mask);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_FactoryPluginSupportC_deleteParticipant(DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_Publisher *DDS_FactoryPluginSupportC_createPublisher(DDS_DomainParticipant *participant,
                                                                       const DDS_PublisherQos *qos, void *listener,
                                                                       DDS_StatusMask mask);
DDS_DLLEXPORT DDS_Publisher *DDS_FactoryPluginSupportC_getImplicitPublisher(DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_Subscriber *DDS_FactoryPluginSupportC_createSubscriber(DDS_DomainParticipant *participant,
                                                                         const DDS_SubscriberQos *qos, void *listener,
                                                                         DDS_StatusMask mask);
DDS_DLLEXPORT DDS_Subscriber *DDS_FactoryPluginSupportC_getImplicitSubscriber(DDS_DomainParticipant *participant);
DDS_DLLEXPORT DDS_Topic *DDS_FactoryPluginSupportC_createTopic(DDS_DomainParticipant *participant,
                                                               const char *topic_name, const char *type_name,
                                                               const DDS_TopicQos *qos, void *listener,
                                                               DDS_StatusMask mask);
/* Null while the library has no content-filtered topics. */
DDS_DLLEXPORT DDS_TopicDescription *DDS_FactoryPluginSupportC_createContentFilteredTopic(
    DDS_DomainParticipant *participant, const char *name, DDS_Topic *related_topic, const char *filter_expression,
    const struct DDS_StringSeq *expression_parameters, const char *filter_name);
DDS_DLLEXPORT DDS_DataWriter *DDS_FactoryPluginSupportC_createDatawriter(DDS_Publisher *publisher, DDS_Topic *topic,
                                                                         const DDS_DataWriterQos *qos, void *listener,
                                                                         DDS_StatusMask mask);
DDS_DLLEXPORT DDS_DataReader *DDS_FactoryPluginSupportC_createDatareader(DDS_Subscriber *subscriber,
                                                                         DDS_TopicDescription *topic,
                                                                         const DDS_DataReaderQos *qos, void *listener,
                                                                         DDS_StatusMask mask);
DDS_DLLEXPORT DDS_ProxyTypeSupport *DDS_FactoryPluginSupportC_createDynamicDataProxyTypeSupport(
    const DDS_TypeCode *type, const struct DDS_DynamicDataTypeProperty_t *property);
DDS_DLLEXPORT DDS_ProxyTypeSupport *DDS_FactoryPluginSupportC_createUserProxyTypeSupport(void *user_data);

/* Installs a copy of the table for the creations that start afterwards.
 * Slots 1 to 10 are required (else DDS_RETCODE_ERROR).  A missing
 * createUserProxyTypeSupport is refused unless allow_default_user_proxy:
 * then the no-op proxy creator is written into the caller's table and
 * used, and register types without a type definition are left to the
 * application.  A missing createDynamicDataProxyTypeSupport likewise
 * takes the C default with allow_default_dynamic_data_proxy.  Type
 * registrations made so far stay. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_factory_plugin_support_w_paramsI(
    DDS_DomainParticipantFactory *self, DDS_FactoryPluginSupport *factory_plugin_support,
    DDS_Boolean allow_default_user_proxy, DDS_Boolean allow_default_dynamic_data_proxy);
/* Both permissions FALSE. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_set_factory_plugin_supportI(
    DDS_DomainParticipantFactory *self, DDS_FactoryPluginSupport *factory_plugin_support);

/* Registers the application's register-type function under type_name:
 * every participant created from configuration registers its topics of
 * that registered type name through it (before any type the documents
 * define).  DDS_RETCODE_ERROR when the name is registered already. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_register_type_support(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantFactory_RegisterTypeFunction register_type_fcn,
    const char *type_name);

/* The topic of the configuration's topic element of a participant
 * configuration ("Library::Participant::Topic") in the participant: the
 * participant's topic of that name when there is one, else a new one,
 * its type registered first. */
DDS_DLLEXPORT DDS_Topic *DDS_DomainParticipant_create_topic_from_config(DDS_DomainParticipant *self,
                                                                        const char *configuration_name);

DDS_C_END_DECLS

#endif
