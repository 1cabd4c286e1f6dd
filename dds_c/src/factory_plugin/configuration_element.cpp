// Finding the configuration element that a create-from-configuration
// operation names.  An element of another kind is refused here: the
// plug-in reads the element as the kind it creates.
#include "factory_plugin/configuration_element.h"

#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_factory_profiles.h"
#include "infrastructure/factory_access.h"
#include "runtime/log_private.h"

namespace qolv::factory_plugin {

namespace {

// Under the factory lock.
DDS_XMLObject *lookUp(DDS_DomainParticipantFactory *factory, const char *name, const ElementKind &kind,
                      unsigned int submodule, const char *method) {
    // Checked again under the lock, since the caller loads the profiles before taking it.
    if (!DDS_DomainParticipantFactory_are_profiles_loadedI(factory)) {
        DDSLog_exception(submodule, method, DDS_LOG_GET_FAILURE_s, "XML profiles");
        return nullptr;
    }
    DDS_XMLObject *root = DDS_DomainParticipantFactory_get_xml_rootI(factory);
    // A missing root is reported in the same way as an unknown name.
    DDS_XMLObject *object = root != nullptr ? DDS_XMLObject_lookup(root, name) : nullptr;
    if (object == nullptr) {
        DDSLog_exception(submodule, method, DDS_LOG_LIBRARY_NOT_FOUND_s, name);
        return nullptr;
    }
    // The name alone does not settle the kind, so the caller's predicate decides; kind.what only
    // supplies the wording of the message.
    if (!kind.is(object)) {
        DDSLog_exceptionTemplate(submodule, method, ZUV_LOG_ANY_s, "%s: the element '%s' is not a %s configuration",
                                 method, name, kind.what);
        return nullptr;
    }
    return object;
}

}  // namespace

// Loads the profiles, then looks up the element and fetches the plug-in under one hold of the
// factory lock. Each failure is logged under the caller's method name and returns null. plugin is
// left unwritten if loading or locking fails, but is written even when the lookup finds nothing,
// so test the returned element first.
DDS_XMLObject *findConfigurationElement(DDS_DomainParticipantFactory *factory, const char *name,
                                        const ElementKind &kind, unsigned int submodule, const char *method,
                                        DDS_FactoryXmlPlugin **plugin) {
    if (DDS_DomainParticipantFactory_load_profilesI(factory, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        DDSLog_exception(submodule, method, DDS_LOG_LOAD_PROFILE_FAILURE);
        return nullptr;
    }
    if (DDS_DomainParticipantFactory_lockI(factory) != 0) {
        DDSLog_exception(submodule, method, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return nullptr;
    }
    DDS_XMLObject *object = lookUp(factory, name, kind, submodule, method);
    *plugin = static_cast<DDS_FactoryXmlPlugin *>(DDS_DomainParticipantFactory_get_factory_xml_pluginI(factory));
    // Runs after a failed lookup too, so the lock is not kept. If unlocking fails, an element that
    // was found is dropped and null returned.
    if (DDS_DomainParticipantFactory_unlockI(factory) != 0) {
        DDSLog_exception(submodule, method, ZUV_LOG_ANY_FAILURE_s, "unblock factory");
        return nullptr;
    }
    return object;
}

}  // namespace qolv::factory_plugin
