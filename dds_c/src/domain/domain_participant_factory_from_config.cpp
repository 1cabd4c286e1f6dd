// Whole participants created from a participant configuration
// ("Library::Participant") of the loaded documents, with the creation
// parameters that may override its domain id, name and QoS.  A binding
// passes the QoS provider of its own; the C operations use the factory's.
#include "dds_c/dds_c_domain_profiles.h"
#include "domain/domain_participant_factory_profiles.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "runtime/log_private.h"
#include "xml/xml_application.h"

// Turns a configuration name into a participant in three steps: obtain a provider whose documents
// are loaded, look the name up in its XML tree, and hand the element found to the factory's XML
// plugin. The three entry points are layers: the default-parameter call goes through the checked
// call, which goes through the internal one. Any step that fails logs a message and returns null,
// and the steps after it do not run.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

constexpr const char *kMethodI = "DDS_DomainParticipantFactory_create_participant_from_config_w_paramsI";

// The provider to read from with its documents loaded, or null after a
// message.
DDS_QosProvider *loadedProvider(DDS_DomainParticipantFactory *self, DDS_QosProvider *provider) {
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // A null provider selects the factory's own, which is fetched even if the load failed, so rc
    // has to be checked before the pointer is used.
    if (provider == nullptr) {
        rc = DDS_DomainParticipantFactory_load_profilesI(self, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE);
        provider = DDS_DomainParticipantFactory_get_providerI(self);
    } else if (!DDS_QosProvider_are_profiles_loaded(provider)) {
        // A provider passed in is loaded only if its documents are not loaded yet; otherwise rc
        // keeps its initial OK.
        rc = DDS_QosProvider_load_profilesI(provider, DDS_BOOLEAN_FALSE);
    }
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethodI, DDS_LOG_LOAD_PROFILE_FAILURE);
        return nullptr;
    }
    // An OK return code alone is not enough: the lookup needs loaded documents, so the provider
    // itself is asked again.
    if (!DDS_QosProvider_are_profiles_loaded(provider)) {
        DDSLog_exception(SUBMODULE, kMethodI, DDS_LOG_GET_FAILURE_s, "XML profiles");
        return nullptr;
    }
    return provider;
}

// A missing root and an unknown name end in the same not-found message, while a name that leads to
// another kind of element gets its own.
DDS_XMLParticipant *participantConfiguration(DDS_QosProvider *provider, const char *name) {
    DDS_XMLObject *root = DDS_QosProvider_get_xml_root(provider);
    DDS_XMLObject *object = root != nullptr ? DDS_XMLObject_lookup(root, name) : nullptr;
    if (object == nullptr) {
        DDSLog_exception(SUBMODULE, kMethodI, DDS_LOG_LIBRARY_NOT_FOUND_s, name);
        return nullptr;
    }
    // This test must stay ahead of the narrow below, which is reached only by participant
    // elements.
    if (!DDS_XMLParticipant_isXmlParticipantObject(object)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethodI, ZUV_LOG_ANY_s,
                                 "%s: the element '%s' is not a participant configuration", kMethodI, name);
        return nullptr;
    }
    return DDS_XMLParticipant_narrow(object);
}

}  // namespace

extern "C" {

// Only provider may be null here; the other arguments go on unchecked. The plugin comes from self
// even when the caller brings its own provider.
DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_from_config_w_paramsI(
    DDS_DomainParticipantFactory *self, DDS_QosProvider *provider, const char *configuration_name,
    const DDS_DomainParticipantConfigParams_t *params) {
    DDS_QosProvider *source = loadedProvider(self, provider);
    if (source == nullptr) return nullptr;
    DDS_XMLParticipant *element = participantConfiguration(source, configuration_name);
    if (element == nullptr) return nullptr;
    auto *plugin = static_cast<DDS_FactoryXmlPlugin *>(DDS_DomainParticipantFactory_get_factory_xml_pluginI(self));
    DDS_DomainParticipant *participant =
        DDS_FactoryXmlPlugin_createParticipant(plugin, element, params, DDS_BOOLEAN_TRUE);
    if (participant == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethodI, ZUV_LOG_ANY_s,
                                 "%s:!create DomainParticipant from configuration \"%s\"", kMethodI,
                                 configuration_name);
    }
    return participant;
}

DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_from_config_w_params(
    DDS_DomainParticipantFactory *self, const char *configuration_name,
    const DDS_DomainParticipantConfigParams_t *params) {
    // The first null argument in this order is the one reported: with self and params both null,
    // the message names "self".
    const char *missing = self == nullptr                 ? "self"
                          : configuration_name == nullptr ? "configuration_name"
                          : params == nullptr             ? "params"
                                                          : nullptr;
    if (missing != nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_create_participant_from_config_w_params",
                         DDS_LOG_BAD_PARAMETER_s, missing);
        return nullptr;
    }
    return DDS_DomainParticipantFactory_create_participant_from_config_w_paramsI(self, nullptr, configuration_name,
                                                                                 params);
}

DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_from_config(DDS_DomainParticipantFactory *self,
                                                                                   const char *configuration_name) {
    DDS_DomainParticipant *participant = DDS_DomainParticipantFactory_create_participant_from_config_w_params(
        self, configuration_name, &DDS_PARTICIPANT_CONFIG_PARAMS_DEFAULT);
    // Adds a message to those of the inner layers: an unknown name logs the not-found message
    // first, then this one.
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_create_participant_from_config",
                         ZUV_LOG_CREATION_FAILURE_s, "participant with default parameters");
    }
    return participant;
}

}  // extern "C"
