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

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipantFactory_register_type_supportI(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantFactory_RegisterTypeFunction register_type_fcn,
    const char *type_name) {
    static const char *const METHOD = "DDS_DomainParticipantFactory_register_type_supportI";
    if (const char *bad = badArgument(self, reinterpret_cast<const void *>(register_type_fcn), type_name)) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, bad);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (DDS_DomainParticipantFactory_lockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "lock factory");
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t rc =
        DDS_FactoryXmlPlugin_addUserTypeInfo(static_cast<DDS_FactoryXmlPlugin *>(self->factory_xml_plugin),
                                             reinterpret_cast<void *>(register_type_fcn), type_name);
    if (DDS_DomainParticipantFactory_unlockI(self) != 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "unlock factory");
    }
    return rc;
}

DDS_ReturnCode_t DDS_DomainParticipantFactory_register_type_support(
    DDS_DomainParticipantFactory *self, DDS_DomainParticipantFactory_RegisterTypeFunction register_type_fcn,
    const char *type_name) {
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_REGISTER_TYPE_s, type_name != nullptr ? type_name : "");
    const DDS_ReturnCode_t rc = DDS_DomainParticipantFactory_register_type_supportI(self, register_type_fcn, type_name);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantFactory_register_type_support", ZUV_LOG_ANY_FAILURE_ss,
                         "Register type support with name: ", type_name != nullptr ? type_name : "");
    }
    return rc;
}

}  // extern "C"
