// The service request as a generated type: its member table (keyed by the
// service id and the request's instance id), and the generated-type
// pattern for the sample operations, the interpreter's CDR, the key
// holders and the type plug-in (which goes by the registered name
// "DDS_ServiceRequest").
#include <cstddef>

#include "dds_c/dds_c_service_request.h"
#include "infrastructure/infrastructure_type_infos.h"
#include "infrastructure/type_plugin_pattern.h"

using qolv::gen::Member;

extern "C" {
const char *DDS_ServiceRequestTYPENAME = "DDS_ServiceRequest";

const DDS_Long DDS_UNKNOWN_SERVICE_REQUEST_ID = 0;
const DDS_Long DDS_TOPIC_QUERY_SERVICE_REQUEST_ID = 1;
const DDS_Long DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID = 2;
const DDS_Long DDS_INSTANCE_STATE_SERVICE_REQUEST_ID = 3;
const DDS_Long DDS_MONITORING_LIBRARY_COMMAND_SERVICE_REQUEST_ID = 4;
const DDS_Long DDS_MONITORING_LIBRARY_REPLY_SERVICE_REQUEST_ID = 5;
}

namespace {

const qolv::gen::SeqOps kOctetSeqOps = QOLV_GEN_SEQ_OPS(DDS_OctetSeq, false);

const Member kRequest[] = {QOLV_GEN_KEY(DDS_ServiceRequest, service_id, Long),
                           QOLV_GEN_NESTED_KEY(DDS_ServiceRequest, instance_id, qolv::gen::infra::guidInfo()),
                           QOLV_GEN_SEQUENCE(DDS_ServiceRequest, request_body, Sequence, nullptr, kOctetSeqOps)};
// Final: plain CDR of the three members, as peers declare it.
QOLV_GEN_STRUCT_INFO(DDS_ServiceRequest, "DDS::ServiceRequest", Final, kRequest);

}  // namespace

QOLV_GEN_DEFINE_TYPE(DDS_ServiceRequest, DDS_ServiceRequest_info)
QOLV_GEN_DEFINE_CDR(DDS_ServiceRequest, DDS_ServiceRequest_info)
QOLV_GEN_DEFINE_KEY_HOLDERS(DDS_ServiceRequest)

extern "C" {

PRESTypePluginParticipantData DDS_ServiceRequestPlugin_on_participant_attached(
    void *, const struct PRESTypePluginParticipantInfo *info, ZUVBoolean, void *, const struct ZUVCdrTypeCode *) {
    return qolv::gen::onParticipantAttached(DDS_ServiceRequest_info, info);
}

// Endpoints find the type by the name it is registered under, not by its
// type code's name.
struct PRESTypePlugin *DDS_ServiceRequestPlugin_new(void) {
    PRESTypePlugin *plugin =
        qolv::gen::newPlugin(DDS_ServiceRequest_info, DDS_ServiceRequestPlugin_on_participant_attached,
                             DDS_ServiceRequestPlugin_get_key_kind);
    if (plugin != nullptr) plugin->endpointTypeName = DDS_ServiceRequestTYPENAME;
    return plugin;
}

void DDS_ServiceRequestPlugin_delete(struct PRESTypePlugin *plugin) { qolv::gen::deletePlugin(plugin); }

}  // extern "C"
