// A publisher's writers from a writer configuration element named by its
// qualified name.
#include "dds_c/dds_c_datawriter.h"
#include "dds_c/dds_c_publisher.h"
#include "factory_plugin/configuration_element.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/participant_access.h"
#include "runtime/log_private.h"
#include "xml/xml_application.h"

// Resolves a configuration name to an XML element through the participant's factory, then has the
// factory's XML plugin create the writers in the given publisher. The lookup yields both the
// element and the plugin, and creation needs both, so the lookup must come first.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

constexpr const char *kMethod = "DDS_Publisher_create_datawriters_from_config";

// Passed to the lookup as its type test; the later narrowing to a data writer relies on it.
DDS_Boolean isWriter(const DDS_XMLObject *o) { return DDS_XMLDataWriter_isXmlDataWriterObject(o); }

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_Publisher_create_datawriters_from_config(DDS_Publisher *self, DDS_DataWriterSeq *writers,
                                                              const char *configuration_name) {
    if (self == nullptr || configuration_name == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "configuration_name");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope activity;
    activity.activity(DDS_ACTIVITY_CREATE_e, "DW");
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipant_get_participant_factoryI(
        DDS_DomainParticipant_as_entity(DDS_Publisher_get_participant(self)));
    DDS_FactoryXmlPlugin *plugin = nullptr;
    DDS_XMLObject *element = qolv::factory_plugin::findConfigurationElement(
        factory, configuration_name, {isWriter, "data writer"}, SUBMODULE, kMethod, &plugin);
    // Leaves before params is initialized, so there is nothing to finalize here.
    if (element == nullptr) return DDS_RETCODE_ERROR;
    DDS_DomainParticipantConfigParams_t params;
    DDS_DomainParticipantConfigParams_t_initialize(&params);
    const DDS_ReturnCode_t rc =
        DDS_FactoryXmlPlugin_createDataWriters(plugin, writers, self, DDS_XMLDataWriter_narrow(element), &params);
    // Finalized before rc is examined, so the success and failure paths both release params.
    DDS_DomainParticipantConfigParams_t_finalize(&params);
    // Whatever code the plugin fails with, the caller gets DDS_RETCODE_ERROR;
    // DDS_RETCODE_BAD_PARAMETER comes only from the null checks above.
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_ANY_s, "%s:!create DataWriter from configuration \"%s\"",
                                 kMethod, configuration_name);
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
