// The topic assertion of the XML plug-in: the participant's topic of a
// configured topic's name is used as it is; otherwise its registered type
// is registered in the participant (a built-in type is there already) and
// the topic is created through the creation table.
#include <cstring>

#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_topic.h"
#include "domain/domain_participant_factory_impl.h"
#include "factory_plugin/dynamic_data_type_support.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "runtime/log_private.h"
#include "xml/xml_application.h"

// Finds or creates the participant's topic for a configured topic element. The entry point looks
// the name up first, and only when it is free resolves the type name, has the type registered and
// creates the topic with its QoS. Type registration goes through a proxy recorded for each
// participant and type name, which is searched for and made under the factory lock and then used
// after the lock is released. Failures are logged where they occur and come back as null or false.
#define SUBMODULE DDS_SUBMODULE_MASK_FACTORY_PLUGIN

namespace {

constexpr const char *kAssertTopic = "DDS_FactoryXmlPlugin_assertTopic";
constexpr const char *kAssertType = "DDS_FactoryXmlPlugin_assertRegisteredType";

void fail(const char *method, const char *format, const char *a, const char *b = "") {
    // Only a is replaced by an empty text when null; b is passed on as it is and must be a string.
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_s, format, method, a != nullptr ? a : "", b);
}

// Compares with the registered names of the four built-in types; the name must not be null.
bool isBuiltinTypeName(const char *name) {
    const char *const builtin[] = {DDS_StringTypeSupport_get_type_name(), DDS_KeyedStringTypeSupport_get_type_name(),
                                   DDS_OctetsTypeSupport_get_type_name(), DDS_KeyedOctetsTypeSupport_get_type_name()};
    for (const char *b : builtin) {
        if (std::strcmp(b, name) == 0) return true;
    }
    return false;
}

// What a topic assertion works with.
struct TopicRoad {
    DDS_FactoryXmlPlugin *plugin;
    DDS_DomainParticipant *participant;
    DDS_XMLParticipant *xml_participant;
    DDS_XMLTopic *xml_topic;
    DDS_XMLRegisterType *xml_register_type;  // may be null
    const char *topic_name;
    // Starts as the name the topic element refers to, and is replaced by the registered type name
    // once the register type element has been found.
    const char *type_name;
};

// How the type of the road is registered.
enum class Registration { Proxy, LeftToApplication, Failed };

// Under the factory lock: the proxy that registers the type in the
// participant, made and recorded for it when the document defines the
// type.
Registration findOrMakeProxy(const TopicRoad &r, const DDS_InstanceHandle_t &handle, DDS_ProxyTypeSupport **proxy) {
    DDS_FactoryXmlPlugin *p = r.plugin;
    // The search is by participant and type name, so a second topic of the same type in this
    // participant reuses the recorded proxy instead of making another.
    if (DDS_ProxyTypeSupportInfo *info = DDS_FactoryXmlPlugin_findProxyTypeSupportInfoI(p, &handle, r.type_name)) {
        *proxy = info->proxy;
        return Registration::Proxy;
    }
    // With no recorded proxy and no register type element, there is nothing to build the type
    // from.
    if (r.xml_register_type == nullptr) {
        fail(kAssertType, "%s:type support or XML RegisterType \"%s\" not found in XML Participant \"%s\"", r.type_name,
             DDS_XMLObject_get_name(&r.xml_participant->base));
        return Registration::Failed;
    }
    DDS_TypeCode *type = DDS_XMLRegisterType_get_type_code(r.xml_register_type);
    if (type == nullptr) {
        // A missing type definition is accepted only when the table's user proxy creator is the
        // no-op one. No proxy is made then, and registering the type is left to the application.
        if (p->support.createUserProxyTypeSupport == DDS_ProxyTypeSupport_create_noop_proxy_typesupport) {
            return Registration::LeftToApplication;
        }
        fail(kAssertType, "%s:failed to get type definition for XML <register_type name=\"%s\">",
             DDS_XMLObject_get_name(&r.xml_register_type->base));
        return Registration::Failed;
    }
    // The sample buffer settings come from the participant element, so dynamic types made for it
    // share the same minimum size and trim flag.
    const DDS_DynamicDataTypeProperty_t property = qolv::factory_plugin::xmlTypeProperty(
        r.xml_participant->sample_buffer_min_size, r.xml_participant->sample_buffer_trim_to_size);
    *proxy = p->support.createDynamicDataProxyTypeSupport(type, &property);
    if (*proxy == nullptr) {
        fail(kAssertType, "%s:!create ProxyTypeSupport for registered type name \"%s\"", r.type_name);
        return Registration::Failed;
    }
    // Recording the proxy is what lets the next search find it. If that fails nothing else refers
    // to the proxy, so it is deleted here, and the caller must not use *proxy after Failed.
    if (DDS_FactoryXmlPlugin_addProxyTypeSupportInfo(p, &handle, r.type_name, *proxy) == nullptr) {
        fail(kAssertType, "%s:Error adding ProxyTypeSupportInfo for registered type name \"%s\"", r.type_name);
        DDS_ProxyTypeSupport_delete(*proxy);
        return Registration::Failed;
    }
    return Registration::Proxy;
}

bool assertRegisteredType(const TopicRoad &r) {
    DDS_DomainParticipantFactory *factory = r.plugin->factory;
    // The lock spans both the search and the recording, so two threads cannot each find no proxy
    // and record one for the same participant and type.
    if (DDS_DomainParticipantFactory_lockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, kAssertType, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return false;
    }
    const DDS_InstanceHandle_t handle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(r.participant));
    DDS_ProxyTypeSupport *proxy = nullptr;
    const Registration how = findOrMakeProxy(r, handle, &proxy);
    // Unlocked before the result is examined, so a failed search releases the factory too.
    if (DDS_DomainParticipantFactory_unlockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, kAssertType, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return false;
    }
    // LeftToApplication counts as success although nothing was registered; Failed has already been
    // logged.
    if (how != Registration::Proxy) return how == Registration::LeftToApplication;
    // Runs outside the factory lock, and for a reused proxy as well as for a new one.
    if (DDS_ProxyTypeSupport_registerType(proxy, r.participant, r.type_name) != DDS_RETCODE_OK) {
        fail(kAssertType, "%s:Error registering type with registered name \"%s\"", r.type_name);
        return false;
    }
    return true;
}

// The topic QoS from the configuration or from the named profile.
bool topicQos(const TopicRoad &r, const DDS_DomainParticipantConfigParams_t *params, DDS_TopicQos *qos) {
    // One source is chosen and its failure is final: the profile from the parameters, else the QoS
    // inside the topic element, else the participant's default.
    if (!DDS_FactoryXmlPlugin_isDomainEntityQosFromConfigurationRequired(params)) {
        if (DDS_DomainParticipantFactory_get_topic_qos_from_profile(
                r.plugin->factory, qos, params->domain_entity_qos_library_name,
                params->domain_entity_qos_profile_name) == DDS_RETCODE_OK) {
            return true;
        }
        DDSLog_exception(SUBMODULE, kAssertTopic, DDS_LOG_GET_FAILURE_s, "TopicQos");
        return false;
    }
    if (DDS_XMLTopic_isQosPresent(r.xml_topic)) {
        if (DDS_XMLTopic_get_topic_qos(r.xml_topic, qos)) return true;
        DDSLog_exception(SUBMODULE, kAssertTopic, ZUV_LOG_GET_FAILURE_s, "TopicQos");
        return false;
    }
    // The default is asked for by topic name, so that settings which depend on the name can apply.
    if (DDS_DomainParticipant_get_default_topic_qos_w_topic_name(r.participant, qos, r.topic_name) == DDS_RETCODE_OK) {
        return true;
    }
    DDSLog_exception(SUBMODULE, kAssertTopic, DDS_LOG_GET_FAILURE_s, "default topic QoS");
    return false;
}

DDS_Topic *createTopic(const TopicRoad &r, const DDS_DomainParticipantConfigParams_t *params) {
    DDS_TopicQos qos;
    // Initialized before topicQos fills it and finalized on every path, whether or not a topic was
    // created.
    DDS_TopicQos_initialize(&qos);
    DDS_Topic *topic = nullptr;
    if (topicQos(r, params, &qos)) {
        topic = r.plugin->support.createTopic(r.participant, r.topic_name, r.type_name, &qos, nullptr, 0);
        if (topic == nullptr) {
            fail(kAssertTopic, "%s:!create Topic \"%s\" described by XML Topic \"%s\"", r.topic_name,
                 DDS_XMLObject_get_name(&r.xml_topic->base));
        }
    }
    DDS_TopicQos_finalize(&qos);
    return topic;
}

// The participant's description of the name: its topic, or a failure
// for another kind of description; *found tells whether there was one.
DDS_Topic *existingTopic(DDS_DomainParticipant *participant, const char *topic_name, bool *found) {
    // A name can also belong to another kind of description, such as a content-filtered topic,
    // which cannot be returned as a topic.
    DDS_TopicDescription *description = DDS_DomainParticipant_lookup_topicdescription(participant, topic_name);
    *found = description != nullptr;
    if (description == nullptr) return nullptr;
    if (DDS_TopicDescription_is_topic(description)) return DDS_Topic_narrow(description);
    fail(kAssertTopic, "%s:Topic description \"%s\" is not a Topic", topic_name);
    return nullptr;
}

}  // namespace

extern "C" {

DDS_Topic *DDS_FactoryXmlPlugin_assertTopic(DDS_FactoryXmlPlugin *self, DDS_DomainParticipant *participant,
                                            DDS_XMLParticipant *xml_participant, DDS_XMLTopic *xml_topic,
                                            const DDS_DomainParticipantConfigParams_t *params) {
    TopicRoad road{self,
                   participant,
                   xml_participant,
                   xml_topic,
                   nullptr,
                   DDS_XMLTopic_get_topic_name(xml_topic),
                   DDS_XMLTopic_get_xml_register_type_name(xml_topic)};
    bool found = false;
    DDS_Topic *topic = existingTopic(participant, road.topic_name, &found);
    // A null topic with found set means the name is taken by something that is not a topic.
    // Testing the topic alone would go on and try to create one under that same name.
    if (found) return topic;
    if (road.type_name != nullptr) {
        road.xml_register_type = DDS_XMLParticipant_get_xml_register_type(xml_participant, road.type_name);
    }
    // Writers of the configuration refer to the element, but the participant knows the registered
    // name: a reference to "T" may become "Pkg::T". Without such an element the name stays as
    // written, which is how a built-in type or one with a recorded proxy is reached.
    if (road.xml_register_type != nullptr) {
        road.type_name = DDS_XMLRegisterType_get_registered_type_name(road.xml_register_type);
    }
    // Checked before the built-in comparison, which needs a real string.
    if (road.type_name == nullptr) {
        fail(kAssertTopic, "%s:Topic \"%s\" names no register type", road.topic_name);
        return nullptr;
    }
    // Built-in types skip registration because the participant already has them; any other type
    // must be settled before the topic that uses it is created.
    if (!isBuiltinTypeName(road.type_name) && !assertRegisteredType(road)) {
        DDSLog_exception(SUBMODULE, kAssertTopic, ZUV_LOG_ANY_FAILURE_s, "Assert registered type");
        return nullptr;
    }
    return createTopic(road, params);
}

}  // extern "C"
