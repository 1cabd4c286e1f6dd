// Registration of an application's writer-history plug-ins with a
// participant's publish-subscribe service, and their look-up by name.
#include "dds_c/dds_c_writer_history_plugin.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_writer_history_plugin.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Connects an application's named writer-history plug-ins to the publish-subscribe service of one
// participant. Both public calls first check their arguments, then fetch the service from the
// participant and pass the request to the core. No table is kept here: the name given at
// registration is the key the core is asked for at look-up, so both calls must use the same
// participant and name.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_WRITERHISTORY

namespace {

// Tests the participant, the plug-in and the name in that order and logs just the first one
// missing: with both participant and name null, only the participant is reported. Look-up has no
// plug-in to offer, so it passes false for pluginExpected and its null plug-in is accepted.
bool argumentsPresent(DDS_DomainParticipant *participant, const void *plugin, const char *name, bool pluginExpected,
                      const char *method) {
    const char *missing = participant == nullptr                ? "participant_in must be non-NULL"
                          : pluginExpected && plugin == nullptr ? "wh_plugin_in must be non-NULL"
                          : name == nullptr                     ? "name_in must be non-NULL"
                                                                : nullptr;
    if (missing != nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, missing);
    return missing == nullptr;
}

bool registerWithService(DDS_DomainParticipant *participant, PRESWriterHistoryPlugin *plugin, const char *name) {
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(reinterpret_cast<DDS_Entity *>(participant));
    PRESPsService *service = DDS_DomainParticipant_get_publish_subscribe_serviceI(participant);
    // Returns false without logging; the caller logs this and a refusal by the core with the same
    // message.
    if (worker == nullptr || service == nullptr) return false;
    // The core's call takes a place for a reason code, but success is judged by its return value
    // alone.
    int reason = ZUV_RESULT_OK;
    return PRESPsService_registerWriterHistoryPlugin(service, &reason, name, plugin, worker) != 0;
}

}  // namespace

extern "C" {

DDS_Boolean QOLV_WriterHistory_PluginSupport_register_plugin(DDS_DomainParticipant *participant_in,
                                                             PRESWriterHistoryPlugin *wh_plugin_in,
                                                             const char *name_in) {
    // Passing __func__ makes the log name the public function instead of the shared helper.
    if (!argumentsPresent(participant_in, wh_plugin_in, name_in, true, __func__)) return DDS_BOOLEAN_FALSE;
    if (!registerWithService(participant_in, wh_plugin_in, name_in)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_INSTALL_WRITERHISTORY_PLUGINS_s, name_in);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

PRESWriterHistoryPlugin *QOLV_WriterHistory_PluginSupport_lookup_plugin(DDS_DomainParticipant *participant_in,
                                                                        const char *name_in) {
    if (!argumentsPresent(participant_in, nullptr, name_in, false, __func__)) return nullptr;
    PRESPsService *service = DDS_DomainParticipant_get_publish_subscribe_serviceI(participant_in);
    if (service == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_INSTALL_WRITERHISTORY_PLUGINS_s, name_in);
        return nullptr;
    }
    // The core's answer is returned unchanged and nothing is logged here, so the caller must check
    // the result itself.
    return PRESPsService_getWriterHistoryPlugin(service, name_in, nullptr);
}

}  // extern "C"
