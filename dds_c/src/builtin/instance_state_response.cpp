// Instance-state responses as generated types: the instance record and the
// response with its three optional instance lists, their sample
// operations, the interpreter's CDR and the response's type plug-in.  A
// sample handed back to a writer's pool loses its lists, so that pooled
// samples never keep instances alive.
#include <cstddef>

#include "dds_c/dds_c_instance_state.h"
#include "infrastructure/infrastructure_type_infos.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_plugin_pattern.h"

using qolv::gen::Member;

extern "C" {
// The registered name says InstanceTransitionData while the C type is DDS_InstanceUpdateData. The
// struct info below carries the same literal, and making it follow the C name would change the
// type name that peers see.
const char *DDS_InstanceUpdateDataTYPENAME = "DDS::InstanceTransitionData";
const char *DDS_InstanceStateDataResponseTYPENAME = "DDS::InstanceStateDataResponse";
}

namespace {

// Only the key hash may be absent; the timestamp and sequence number are part of each record. The
// order of entries is the order on the wire.
const Member kUpdateData[] = {
    QOLV_GEN_OPTIONAL_NESTED(DDS_InstanceUpdateData, key_hash, qolv::gen::infra::keyHashValueInfo()),
    QOLV_GEN_NESTED(DDS_InstanceUpdateData, last_update_timestamp, qolv::gen::infra::rtpsTimeInfo()),
    QOLV_GEN_NESTED(DDS_InstanceUpdateData, update_sequence_number, qolv::gen::infra::sequenceNumberInfo())};
// Has to precede the response's table, whose three lists point to this info for their elements.
QOLV_GEN_STRUCT_INFO(DDS_InstanceUpdateData, "DDS::InstanceTransitionData", Appendable, kUpdateData);

}  // namespace

QOLV_GEN_DEFINE_TYPE(DDS_InstanceUpdateData, DDS_InstanceUpdateData_info)
QOLV_GEN_DEFINE_CDR(DDS_InstanceUpdateData, DDS_InstanceUpdateData_info)

namespace {
// Hands the sequence the record's own initialize, finalize and copy, so that elements with an
// optional key hash are not treated as plain bytes.
struct UpdateDataTraits : qolv::seq::StructExTraits<DDS_InstanceUpdateData, DDS_InstanceUpdateData_initialize_ex,
                                                    DDS_InstanceUpdateData_finalize_ex, DDS_InstanceUpdateData_copy> {
    static constexpr const char *typeName = "DDS_InstanceUpdateData";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_InstanceUpdateDataSeq, UpdateDataTraits)

namespace {

// One table of sequence operations serves all three lists, as they share the element type.
const qolv::gen::SeqOps kUpdateDataSeqOps = QOLV_GEN_SEQ_OPS(DDS_InstanceUpdateDataSeq, true);

// Being optional, a list can be absent altogether, which is distinct from present and empty; code
// reading a response has to test for absence first. The GUIDs, the group id and complete_snapshot
// are present in each response.
const Member kResponse[] = {QOLV_GEN_OPTIONAL_SEQUENCE(DDS_InstanceStateDataResponse, alive_instances,
                                                       &DDS_InstanceUpdateData_info, kUpdateDataSeqOps),
                            QOLV_GEN_OPTIONAL_SEQUENCE(DDS_InstanceStateDataResponse, disposed_instances,
                                                       &DDS_InstanceUpdateData_info, kUpdateDataSeqOps),
                            QOLV_GEN_OPTIONAL_SEQUENCE(DDS_InstanceStateDataResponse, unregistered_instances,
                                                       &DDS_InstanceUpdateData_info, kUpdateDataSeqOps),
                            QOLV_GEN_NESTED(DDS_InstanceStateDataResponse, writer_guid, qolv::gen::infra::guidInfo()),
                            QOLV_GEN_NESTED(DDS_InstanceStateDataResponse, reader_guid, qolv::gen::infra::guidInfo()),
                            QOLV_GEN_MEMBER(DDS_InstanceStateDataResponse, reader_group_oid, ULong),
                            QOLV_GEN_MEMBER(DDS_InstanceStateDataResponse, complete_snapshot, Boolean)};
QOLV_GEN_STRUCT_INFO(DDS_InstanceStateDataResponse, "DDS::InstanceStateDataResponse", Appendable, kResponse);

// Pooled samples hold no instance lists.
void returnResponseSample(PRESTypePluginEndpointData endpoint, void *sample, void *handle) {
    // Must run before the sample goes back: once returned, the pool may hand it to another user.
    // Only the optional members are released; the rest of the sample stays initialized for reuse.
    DDS_InstanceStateDataResponse_finalize_optional_members(static_cast<DDS_InstanceStateDataResponse *>(sample),
                                                            DDS_BOOLEAN_TRUE);
    // The default return still does the actual pooling, so this function adds to it and does not
    // replace it.
    PRESTypePluginDefaultEndpointData_returnSample(endpoint, sample, handle);
}

}  // namespace

QOLV_GEN_DEFINE_TYPE(DDS_InstanceStateDataResponse, DDS_InstanceStateDataResponse_info)
QOLV_GEN_DEFINE_CDR(DDS_InstanceStateDataResponse, DDS_InstanceStateDataResponse_info)

extern "C" {

// Only the participant info is used; the type description comes from the static struct info, so
// the type code argument is ignored.
PRESTypePluginParticipantData DDS_InstanceStateDataResponsePlugin_on_participant_attached(
    void *, const struct PRESTypePluginParticipantInfo *info, ZUVBoolean, void *, const struct ZUVCdrTypeCode *) {
    return qolv::gen::onParticipantAttached(DDS_InstanceStateDataResponse_info, info);
}

// Builds the plug-in from the struct info and the two callbacks, then swaps in the return function
// above. A null result from the pattern is passed on to the caller, who otherwise releases the
// plug-in with DDS_InstanceStateDataResponsePlugin_delete.
struct PRESTypePlugin *DDS_InstanceStateDataResponsePlugin_new(void) {
    PRESTypePlugin *plugin = qolv::gen::newPlugin(DDS_InstanceStateDataResponse_info,
                                                  DDS_InstanceStateDataResponsePlugin_on_participant_attached,
                                                  DDS_InstanceStateDataResponsePlugin_get_key_kind);
    // Without this override, returned samples would keep their instance lists while they wait in
    // the pool.
    if (plugin != nullptr) plugin->returnSample = returnResponseSample;
    return plugin;
}

// Counterpart of DDS_InstanceStateDataResponsePlugin_new: both go through the same pattern, so a
// plug-in made there has to be released here.
void DDS_InstanceStateDataResponsePlugin_delete(struct PRESTypePlugin *plugin) { qolv::gen::deletePlugin(plugin); }

}  // extern "C"
