// The creation table of the XML plug-in: the C defaults, which forward to
// the public creation operations without a listener, and the replacement
// of the table with the checks of what a table must supply.
#include "dds_c/dds_c_content_filtered_topic.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "runtime/log_private.h"

// Where a slot carries an untyped listener argument, the default ignores it and passes null, while
// the status mask goes on unchanged. The defaults keep no state: participants are made and deleted
// through the singleton factory, and the other entities through the parent handed in. Replacing a
// table takes two passes over the caller's struct, first the required slots and then the two proxy
// creators. It is copied into the plug-in only after both succeed, so a refused table leaves the
// installed one in force.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

// Slots 1 to 10, which every table must fill.
bool hasRequiredSlots(const DDS_FactoryPluginSupport &t) {
    // The two proxy creators are left out on purpose: completeOptionalSlots decides whether they
    // may be empty. A new mandatory slot has to be added to this chain, or a table without it
    // would be accepted and the null pointer called later.
    return t.createParticipant != nullptr && t.deleteParticipant != nullptr && t.createPublisher != nullptr &&
           t.getImplicitPublisher != nullptr && t.createSubscriber != nullptr && t.getImplicitSubscriber != nullptr &&
           t.createTopic != nullptr && t.createContentFilteredTopic != nullptr && t.createDatawriter != nullptr &&
           t.createDatareader != nullptr;
}

// Returns false so that a caller can log and fail in one statement; in a function returning
// DDS_Boolean the value converts to 0, which is DDS_BOOLEAN_FALSE.
bool refuse(const char *method, const char *why) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, why);
    return false;
}

// Fills the two optional slots where the caller allows it (writing the
// default into the caller's table); false when a slot stays empty.
bool completeOptionalSlots(DDS_FactoryPluginSupport *t, bool allow_user, bool allow_dynamic, const char *method) {
    // The slots are handled in turn, and the first write is not undone if the second slot is
    // refused. With both empty, allow_user true and allow_dynamic false, the caller's table comes
    // back with its user creator filled in although the result is false.
    if (t->createUserProxyTypeSupport == nullptr) {
        if (!allow_user) return refuse(method, "FactoryPluginSupport: createUserProxyTypeSupport not specified");
        // This default is not the creator the plug-in starts with,
        // DDS_FactoryPluginSupportC_createUserProxyTypeSupport. That one would take the user data
        // for a C registration function, which a caller with its own table need not be passing.
        t->createUserProxyTypeSupport = DDS_ProxyTypeSupport_create_noop_proxy_typesupport;
    }
    if (t->createDynamicDataProxyTypeSupport == nullptr) {
        if (!allow_dynamic) {
            return refuse(method, "FactoryPluginSupport: createDynamicDataProxyTypeSupport not specified");
        }
        // Here the default is the plug-in's own initial creator, since it works from a type code
        // and a property and needs no user data.
        t->createDynamicDataProxyTypeSupport = DDS_FactoryPluginSupportC_createDynamicDataProxyTypeSupport;
    }
    return true;
}

}  // namespace

extern "C" {

DDS_DomainParticipant *DDS_FactoryPluginSupportC_createParticipant(DDS_DomainId_t domain_id,
                                                                   const DDS_DomainParticipantQos *qos, void *,
                                                                   DDS_StatusMask mask) {
    // The table's signature has no factory argument, so the singleton is looked up on each call;
    // deleteParticipant does the same, which keeps creation and deletion on one factory.
    return DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory_get_instance(), domain_id, qos,
                                                           nullptr, mask);
}

DDS_ReturnCode_t DDS_FactoryPluginSupportC_deleteParticipant(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant);
}

DDS_Publisher *DDS_FactoryPluginSupportC_createPublisher(DDS_DomainParticipant *participant,
                                                         const DDS_PublisherQos *qos, void *, DDS_StatusMask mask) {
    return DDS_DomainParticipant_create_publisher(participant, qos, nullptr, mask);
}

DDS_Publisher *DDS_FactoryPluginSupportC_getImplicitPublisher(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipant_get_implicit_publisher(participant);
}

DDS_Subscriber *DDS_FactoryPluginSupportC_createSubscriber(DDS_DomainParticipant *participant,
                                                           const DDS_SubscriberQos *qos, void *, DDS_StatusMask mask) {
    return DDS_DomainParticipant_create_subscriber(participant, qos, nullptr, mask);
}

DDS_Subscriber *DDS_FactoryPluginSupportC_getImplicitSubscriber(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipant_get_implicit_subscriber(participant);
}

DDS_Topic *DDS_FactoryPluginSupportC_createTopic(DDS_DomainParticipant *participant, const char *topic_name,
                                                 const char *type_name, const DDS_TopicQos *qos, void *,
                                                 DDS_StatusMask mask) {
    return DDS_DomainParticipant_create_topic(participant, topic_name, type_name, qos, nullptr, mask);
}

DDS_TopicDescription *DDS_FactoryPluginSupportC_createContentFilteredTopic(DDS_DomainParticipant *participant,
                                                                           const char *name, DDS_Topic *related_topic,
                                                                           const char *filter_expression,
                                                                           const DDS_StringSeq *expression_parameters,
                                                                           const char *filter_name) {
    DDS_ContentFilteredTopic *topic = DDS_DomainParticipant_create_contentfilteredtopic_with_filter(
        participant, name, related_topic, filter_expression, expression_parameters, filter_name);
    // The slot returns the general topic description, which is what createDatareader accepts, so a
    // filtered topic can feed a reader. createDatawriter takes a DDS_Topic instead. A failed
    // creation skips the conversion and returns null.
    return topic != nullptr ? DDS_ContentFilteredTopic_as_topicdescription(topic) : nullptr;
}

DDS_DataWriter *DDS_FactoryPluginSupportC_createDatawriter(DDS_Publisher *publisher, DDS_Topic *topic,
                                                           const DDS_DataWriterQos *qos, void *, DDS_StatusMask mask) {
    return DDS_Publisher_create_datawriter(publisher, topic, qos, nullptr, mask);
}

DDS_DataReader *DDS_FactoryPluginSupportC_createDatareader(DDS_Subscriber *subscriber, DDS_TopicDescription *topic,
                                                           const DDS_DataReaderQos *qos, void *, DDS_StatusMask mask) {
    return DDS_Subscriber_create_datareader(subscriber, topic, qos, nullptr, mask);
}

DDS_ProxyTypeSupport *DDS_FactoryPluginSupportC_createDynamicDataProxyTypeSupport(
    const DDS_TypeCode *type, const struct DDS_DynamicDataTypeProperty_t *property) {
    return DDS_DynamicDataProxyTypeSupport_new(type, property);
}

DDS_ProxyTypeSupport *DDS_FactoryPluginSupportC_createUserProxyTypeSupport(void *user_data) {
    // The untyped pointer must hold a function of exactly this registration type; the cast cannot
    // check it, and a pointer to anything else would be called as code when the type is
    // registered.
    return DDS_UserProxyTypeSupport_new(reinterpret_cast<DDS_DomainParticipantFactory_RegisterTypeFunction>(user_data));
}

DDS_Boolean DDS_FactoryXmlPlugin_setFactoryPluginSupportI(DDS_FactoryXmlPlugin *self, DDS_FactoryPluginSupport *support,
                                                          DDS_Boolean allow_default_user_proxy,
                                                          DDS_Boolean allow_default_dynamic_data_proxy) {
    static const char *const METHOD = "DDS_FactoryXmlPlugin_setFactoryPluginSupportI";
    // Tested before the optional slots are filled, so a table lacking a required slot goes back to
    // the caller unwritten. The support pointer itself must not be null, as it is dereferenced
    // here at once.
    if (!hasRequiredSlots(*support)) return refuse(METHOD, "FactoryPluginSupport. Incomplete implementation");
    if (!completeOptionalSlots(support, allow_default_user_proxy != 0, allow_default_dynamic_data_proxy != 0, METHOD)) {
        return DDS_BOOLEAN_FALSE;
    }
    // Copied by value: the caller may drop or change its struct afterwards without affecting the
    // plug-in, and must call again for a change to take effect.
    self->support = *support;
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
