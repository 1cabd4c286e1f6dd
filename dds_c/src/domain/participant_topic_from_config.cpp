// A participant's topic from a topic element of a participant
// configuration: the factory's documents are loaded if need be, the
// element is found by its qualified name, and the factory's XML plug-in
// asserts the topic.
#include "dds_c/dds_c_factory_plugin.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_factory_profiles.h"
#include "infrastructure/participant_access.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"
#include "xml/xml_application.h"

// Turns a configuration name into a topic in two phases. First the profiles are loaded and, with
// the factory locked, the XML tree is searched and the plug-in pointer is fetched. Then the lock
// is released and the plug-in asserts the topic on the participant, using parameters set up for
// that one call. A failure in the first phase is logged and gives null without reaching the
// plug-in.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

constexpr const char *kMethod = "DDS_DomainParticipant_create_topic_from_config";

// The topic element and its participant element, found under the factory
// lock; false after a message when the name designates no topic of a
// participant configuration.
bool findTopicElement(DDS_DomainParticipantFactory *factory, const char *name, DDS_XMLParticipant **xml_participant,
                      DDS_XMLTopic **xml_topic) {
    // Checked before the root is fetched, so that documents which are not loaded get their own
    // message instead of looking like an unknown name.
    if (!DDS_DomainParticipantFactory_are_profiles_loadedI(factory)) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "XML profiles");
        return false;
    }
    DDS_XMLObject *root = DDS_DomainParticipantFactory_get_xml_rootI(factory);
    if (root == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "xmlRoot");
        return false;
    }
    DDS_XMLObject *object = DDS_XMLObject_lookup(root, name);
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_LIBRARY_NOT_FOUND_s, name);
        return false;
    }
    // The participant element is not looked up by name: it is taken as the direct parent of the
    // element found.
    DDS_XMLObject *parent = ZUVXMLObject_getParent(object);
    if (parent == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_GET_FAILURE_s, "xmlParticipant");
        return false;
    }
    // Both kinds must be confirmed before the casts below, because reinterpret_cast checks nothing
    // itself. An element that exists but is no topic, or a topic whose parent is not a
    // participant, is refused here, and the outputs stay untouched.
    if (!DDS_XMLTopic_isXmlTopicObject(object) || !DDS_XMLParticipant_isXmlParticipantObject(parent)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_ANY_s,
                                 "%s: the element '%s' is not a topic of a participant configuration", kMethod, name);
        return false;
    }
    *xml_participant = reinterpret_cast<DDS_XMLParticipant *>(parent);
    *xml_topic = reinterpret_cast<DDS_XMLTopic *>(object);
    return true;
}

// The parameters live only for this call and are finalized whether or not the plug-in produced a
// topic; a null topic is passed on as it is.
DDS_Topic *assertTopic(DDS_DomainParticipant *self, DDS_FactoryXmlPlugin *plugin, DDS_XMLParticipant *xml_participant,
                       DDS_XMLTopic *xml_topic) {
    DDS_DomainParticipantConfigParams_t params;
    DDS_DomainParticipantConfigParams_t_initialize(&params);
    DDS_Topic *topic = DDS_FactoryXmlPlugin_assertTopic(plugin, self, xml_participant, xml_topic, &params);
    DDS_DomainParticipantConfigParams_t_finalize(&params);
    return topic;
}

}  // namespace

extern "C" {

DDS_Topic *DDS_DomainParticipant_create_topic_from_config(DDS_DomainParticipant *self, const char *configuration_name) {
    if (self == nullptr || configuration_name == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "configuration_name");
        return nullptr;
    }
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_CREATE_e, "Topic");
    DDS_DomainParticipantFactory *factory =
        DDS_DomainParticipant_get_participant_factoryI(DDS_DomainParticipant_as_entity(self));
    // Loading comes before the lock is taken, and the search relies on it: findTopicElement
    // refuses to go on when the profiles are not loaded.
    if (DDS_DomainParticipantFactory_load_profilesI(factory, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_LOAD_PROFILE_FAILURE);
        return nullptr;
    }
    if (DDS_DomainParticipantFactory_lockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return nullptr;
    }
    DDS_XMLParticipant *xml_participant = nullptr;
    DDS_XMLTopic *xml_topic = nullptr;
    // The result is kept rather than acted on at once, so that a failed search still goes through
    // the unlock below.
    const bool found = findTopicElement(factory, configuration_name, &xml_participant, &xml_topic);
    // Fetched while the lock is held, even when the search failed; it is used only if found is
    // true.
    auto *plugin = static_cast<DDS_FactoryXmlPlugin *>(DDS_DomainParticipantFactory_get_factory_xml_pluginI(factory));
    // A failed unlock discards even a successful search, so no topic is asserted after it.
    if (DDS_DomainParticipantFactory_unlockI(factory) != 0) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "unlock factory");
        return nullptr;
    }
    // The assertion runs after the factory lock has been released.
    return found ? assertTopic(self, plugin, xml_participant, xml_topic) : nullptr;
}

}  // extern "C"
