// Type supports an application registers with the participant factory
// under a type name, so that participants created from XML configuration
// register their topics' types through them.
#include "dds_c/dds_c_factory_plugin.h"
#include "domain/domain_participant_factory_impl.h"
#include "factory_plugin/factory_xml_plugin.h"
#include "infrastructure/activity_scope.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

const char *badArgument(const void *self, const void *fn, const char *type_name) {
    if (self == nullptr) return "self";
    if (fn == nullptr) return "register_type_fcn";
    return type_name == nullptr ? "type_name" : nullptr;
}

// Records the registration under the factory lock: through the installed
// user-proxy hook when the caller is a language binding (its user data is
// the binding's own callable), as a C proxy when it is C code.
DDS_ReturnCode_t registerTypeSupport(DDS_DomainParticipantFactory *self,
                                     DDS_DomainParticipantFactory_RegisterTypeFunction register_type_fcn,
                                     const char *type_name, bool throughHook, const char *method) {
    if (const char *bad = badArgument(self, reinterpret_cast<const void *>(register_type_fcn), type_name)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return DDS_RETCODE_ERROR;
    }
    auto *plugin = static_cast<DDS_FactoryXmlPlugin *>(self->factory_xml_plugin);
    const DDS_ReturnCode_t rc =
        throughHook
            ? DDS_FactoryXmlPlugin_addUserTypeInfo(plugin, reinterpret_cast<void *>(register_type_fcn), type_name)
            : DDS_FactoryXmlPlugin_addCUserTypeInfo(plugin, register_type_fcn, type_name);
    if (DDS_DomainParticipantFactory_unlockI(self) != 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "unlock factory");
    }
    return rc;
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipantFactory_register_type_supportI(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantFactory_RegisterTypeFunction register_type_fcn,
    const char *type_name) {
    return registerTypeSupport(self, register_type_fcn, type_name, true,
                               "DDS_DomainParticipantFactory_register_type_supportI");
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_register_type_support(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantFactory_RegisterTypeFunction register_type_fcn,
    const char *type_name) {
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_REGISTER_TYPE_s, type_name != nullptr ? type_name : "");
    const DDS_ReturnCode_t rc = registerTypeSupport(self, register_type_fcn, type_name, false,
                                                    "DDS_DomainParticipantFactory_register_type_support");
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_register_type_support", ZUV_LOG_ANY_FAILURE_ss,
                         "Register type support with name: ", type_name != nullptr ? type_name : "");
    }
    return rc;
}

}  // extern "C"
