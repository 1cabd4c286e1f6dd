// The participant generic message and its class id as generated types:
// their member tables, and the generated-type pattern for the sample
// operations, the interpreter's CDR and the message's type plug-in (which
// goes by the registered name "ParticipantGenericMessage").
#include <cstddef>

#include "dds_c/dds_c_participant_generic_message.h"
#include "infrastructure/infrastructure_type_infos.h"
#include "infrastructure/type_plugin_pattern.h"

using qolv::gen::Member;
using qolv::gen::MemberKind;

extern "C" {
const char *DDS_ParticipantGenericMessageTYPENAME = "ParticipantGenericMessage";
}

namespace {

// The alias's single member is the string the sample itself is.
const Member kClassId[] = {
    Member{"", MemberKind::String, 0, uint32_t(sizeof(DDS_GenericMessageClassId)), 0, nullptr, nullptr}};
QOLV_GEN_TYPE_INFO(DDS_GenericMessageClassId, "DDS::GenericMessageClassId", true, true, kClassId);

const qolv::gen::SeqOps kDataHolderSeqOps = QOLV_GEN_SEQ_OPS(DDS_DataHolderSeq, true);

const Member kMessage[] = {
    QOLV_GEN_NESTED(DDS_ParticipantGenericMessage, message_identity, qolv::gen::infra::messageIdentityInfo()),
    QOLV_GEN_NESTED(DDS_ParticipantGenericMessage, related_message_identity, qolv::gen::infra::messageIdentityInfo()),
    QOLV_GEN_NESTED(DDS_ParticipantGenericMessage, destination_participant_key, qolv::gen::infra::guidInfo()),
    QOLV_GEN_NESTED(DDS_ParticipantGenericMessage, destination_endpoint_key, qolv::gen::infra::guidInfo()),
    QOLV_GEN_NESTED(DDS_ParticipantGenericMessage, source_endpoint_key, qolv::gen::infra::guidInfo()),
    QOLV_GEN_NESTED(DDS_ParticipantGenericMessage, message_class_id, DDS_GenericMessageClassId_info),
    QOLV_GEN_SEQUENCE(DDS_ParticipantGenericMessage, message_data, Sequence, &qolv::gen::infra::dataHolderInfo(),
                      kDataHolderSeqOps)};
// Final: the same octets as peers that declare it without extensibility,
// under either CDR version.
QOLV_GEN_STRUCT_INFO(DDS_ParticipantGenericMessage, "DDS::ParticipantGenericMessage", Final, kMessage);

}  // namespace

QOLV_GEN_DEFINE_TYPE(DDS_GenericMessageClassId, DDS_GenericMessageClassId_info)
QOLV_GEN_DEFINE_TYPE(DDS_ParticipantGenericMessage, DDS_ParticipantGenericMessage_info)
QOLV_GEN_DEFINE_CDR(DDS_ParticipantGenericMessage, DDS_ParticipantGenericMessage_info)

extern "C" {

PRESTypePluginParticipantData DDS_ParticipantGenericMessagePlugin_on_participant_attached(
    void *, const struct PRESTypePluginParticipantInfo *info, ZUVBoolean, void *, const struct ZUVCdrTypeCode *) {
    return qolv::gen::onParticipantAttached(DDS_ParticipantGenericMessage_info, info);
}

// Endpoints find the type by the name it is registered under, not by its
// type code's name.
struct PRESTypePlugin *DDS_ParticipantGenericMessagePlugin_new(void) {
    PRESTypePlugin *plugin = qolv::gen::newPlugin(DDS_ParticipantGenericMessage_info,
                                                  DDS_ParticipantGenericMessagePlugin_on_participant_attached,
                                                  DDS_ParticipantGenericMessagePlugin_get_key_kind);
    if (plugin != nullptr) plugin->endpointTypeName = DDS_ParticipantGenericMessageTYPENAME;
    return plugin;
}

void DDS_ParticipantGenericMessagePlugin_delete(struct PRESTypePlugin *plugin) { qolv::gen::deletePlugin(plugin); }

}  // extern "C"
