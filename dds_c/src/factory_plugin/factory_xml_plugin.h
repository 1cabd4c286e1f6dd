// The participant factory's XML plug-in: its creation table, the list
// that says which proxy registers a type name in a participant, the
// service kind it writes into the QoS it creates with, and the topic
// assertion.  The factory builds and deletes it with itself; the list is
// read and changed under the factory lock.
#ifndef DDS_C_FACTORY_PLUGIN_FACTORY_XML_PLUGIN_H
#define DDS_C_FACTORY_PLUGIN_FACTORY_XML_PLUGIN_H

#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_factory_plugin.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_guid.h"
#include "qolvcore/reda_inline_list.h"

struct DDS_XMLParticipant;
struct DDS_XMLTopic;
struct DDS_XMLPublisher;
struct DDS_XMLSubscriber;
struct DDS_XMLDataWriter;
struct DDS_XMLDataReader;

// Which proxy registers a registered type name in a participant (any
// participant for DDS_HANDLE_NIL).  The proxy is not owned by the record.
struct DDS_ProxyTypeSupportInfo {
    struct REDAInlineListNode node;
    DDS_InstanceHandle_t participant_handle;
    char *registered_type_name;
    DDS_ProxyTypeSupport *proxy;
};

struct DDS_FactoryXmlPlugin {
    DDS_FactoryPluginSupport support;
    DDS_DomainParticipantFactory *factory;
    // DDS_ProxyTypeSupportInfo records in insertion order; the plug-in
    // owns them and their proxies.
    struct REDAInlineList proxyTypeSupportInfos;
    // Written into the service policy of the participant, writer and
    // reader QoS the plug-in creates with, when not 0.
    DDS_Long serviceKind;
};

extern "C" {

DDS_Boolean DDS_ProxyTypeSupportInfo_initialize(struct DDS_ProxyTypeSupportInfo *self,
                                                const DDS_InstanceHandle_t *participant_handle,
                                                const char *registered_type_name, DDS_ProxyTypeSupport *proxy);
void DDS_ProxyTypeSupportInfo_finalize(struct DDS_ProxyTypeSupportInfo *self);
struct DDS_ProxyTypeSupportInfo *DDS_ProxyTypeSupportInfo_newWithParticipantHandle(
    const DDS_InstanceHandle_t *participant_handle, const char *registered_type_name, DDS_ProxyTypeSupport *proxy);
struct DDS_ProxyTypeSupportInfo *DDS_ProxyTypeSupportInfo_new(const char *registered_type_name,
                                                              DDS_ProxyTypeSupport *proxy);
// Frees the name and the record; the proxy stays.
void DDS_ProxyTypeSupportInfo_delete(struct DDS_ProxyTypeSupportInfo *self);
// Same name, and either handle invalid or both equal.
DDS_Boolean DDS_ProxyTypeSupportInfo_matches(const struct DDS_ProxyTypeSupportInfo *self,
                                             const DDS_InstanceHandle_t *participant_handle,
                                             const char *registered_type_name);

// Null when out of memory.
struct DDS_FactoryXmlPlugin *DDS_FactoryXmlPlugin_new(DDS_DomainParticipantFactory *factory);
// Deletes every record with its proxy, then the plug-in; null is ignored.
void DDS_FactoryXmlPlugin_delete(struct DDS_FactoryXmlPlugin *self);
DDS_Boolean DDS_FactoryXmlPlugin_setFactoryPluginSupportI(struct DDS_FactoryXmlPlugin *self,
                                                          DDS_FactoryPluginSupport *support,
                                                          DDS_Boolean allow_default_user_proxy,
                                                          DDS_Boolean allow_default_dynamic_data_proxy);
DDS_ReturnCode_t DDS_FactoryXmlPlugin_setServiceQos(struct DDS_FactoryXmlPlugin *self, DDS_Long service_kind);

// The caller holds the factory lock.  Null (the proxy still the
// caller's) when a matching record exists or none can be made.
struct DDS_ProxyTypeSupportInfo *DDS_FactoryXmlPlugin_addProxyTypeSupportInfo(
    struct DDS_FactoryXmlPlugin *self, const DDS_InstanceHandle_t *participant_handle, const char *registered_type_name,
    DDS_ProxyTypeSupport *proxy);
// The first record that matches, or null; the caller holds the factory
// lock.
struct DDS_ProxyTypeSupportInfo *DDS_FactoryXmlPlugin_findProxyTypeSupportInfoI(
    struct DDS_FactoryXmlPlugin *self, const DDS_InstanceHandle_t *participant_handle,
    const char *registered_type_name);
// The caller holds the factory lock.
DDS_ReturnCode_t DDS_FactoryXmlPlugin_addUserTypeInfo(struct DDS_FactoryXmlPlugin *self, void *user_data,
                                                      const char *registered_type_name);
// The same for a C registration function, whatever proxy hooks are
// installed (those of another language binding read their user data as
// that binding's own callable); the caller holds the factory lock.
DDS_ReturnCode_t DDS_FactoryXmlPlugin_addCUserTypeInfo(struct DDS_FactoryXmlPlugin *self,
                                                       DDS_DomainParticipantFactory_RegisterTypeFunction register_type,
                                                       const char *registered_type_name);
// Deletes the records (and proxies) made for that participant only; the
// caller holds the factory lock.
void DDS_FactoryXmlPlugin_removeParticipantTypeInfosI(struct DDS_FactoryXmlPlugin *self,
                                                      const DDS_InstanceHandle_t *participant_handle);

// Whether the QoS of the entities, or of the participant, come from the
// configuration rather than from the named profile (with a note when only
// one of the two names says so).
DDS_Boolean DDS_FactoryXmlPlugin_isDomainEntityQosFromConfigurationRequired(
    const DDS_DomainParticipantConfigParams_t *params);
DDS_Boolean DDS_FactoryXmlPlugin_isParticipantQosFromConfigurationRequired(
    const DDS_DomainParticipantConfigParams_t *params);

// The participant's topic of the XML topic's name, else a new one whose
// type is registered first; null on failure.
DDS_Topic *DDS_FactoryXmlPlugin_assertTopic(struct DDS_FactoryXmlPlugin *self, DDS_DomainParticipant *participant,
                                            struct DDS_XMLParticipant *xml_participant, struct DDS_XMLTopic *xml_topic,
                                            const DDS_DomainParticipantConfigParams_t *params);

// The creations from configuration elements.  Every entity is made
// through the creation table.  The participant's comes with its topics,
// groups, writers and readers when create_children is set, and is deleted
// with all it holds when one of them fails (null).  The others stop at
// the first failure and keep what they made before it, handed back in
// the output sequence when one is given.
DDS_DomainParticipant *DDS_FactoryXmlPlugin_createParticipant(struct DDS_FactoryXmlPlugin *self,
                                                              struct DDS_XMLParticipant *xml_participant,
                                                              const DDS_DomainParticipantConfigParams_t *params,
                                                              DDS_Boolean create_children);
DDS_ReturnCode_t DDS_FactoryXmlPlugin_createPublishers(struct DDS_FactoryXmlPlugin *self, DDS_PublisherSeq *publishers,
                                                       DDS_DomainParticipant *participant,
                                                       struct DDS_XMLPublisher *xml_publisher,
                                                       const DDS_DomainParticipantConfigParams_t *params,
                                                       DDS_Boolean create_children);
DDS_ReturnCode_t DDS_FactoryXmlPlugin_createSubscribers(struct DDS_FactoryXmlPlugin *self,
                                                        DDS_SubscriberSeq *subscribers,
                                                        DDS_DomainParticipant *participant,
                                                        struct DDS_XMLSubscriber *xml_subscriber,
                                                        const DDS_DomainParticipantConfigParams_t *params,
                                                        DDS_Boolean create_children);
DDS_ReturnCode_t DDS_FactoryXmlPlugin_createDataWriters(struct DDS_FactoryXmlPlugin *self, DDS_DataWriterSeq *writers,
                                                        DDS_Publisher *publisher, struct DDS_XMLDataWriter *xml_writer,
                                                        const DDS_DomainParticipantConfigParams_t *params);
DDS_ReturnCode_t DDS_FactoryXmlPlugin_createDataReaders(struct DDS_FactoryXmlPlugin *self, DDS_DataReaderSeq *readers,
                                                        DDS_Subscriber *subscriber,
                                                        struct DDS_XMLDataReader *xml_reader,
                                                        const DDS_DomainParticipantConfigParams_t *params);

}  // extern "C"

#endif
