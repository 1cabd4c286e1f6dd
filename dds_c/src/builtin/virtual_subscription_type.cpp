// The durable-subscription announcement as a generated type: its member
// table, the generated-type pattern for the sample operations, the
// interpreter's CDR and its type plug-in, and its sequence, type support
// and typed writer and reader.
#include <cstddef>

#include "builtin/virtual_subscription_bounds.h"
#include "dds_c/dds_c_virtual_subscription.h"
#include "infrastructure/infrastructure_type_infos.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_plugin_pattern.h"
#include "infrastructure/type_support_pattern.h"
#include "infrastructure/typed_endpoint_pattern.h"

using qolv::gen::Member;

namespace {

// One member table feeds everything below it: the info macro wraps the table with a type name and
// an extensibility, and the sample operations, the CDR functions and the plug-in are all built
// from that info. The sequence reaches the sample's own functions through a traits struct, and the
// reader takes that sequence together with its access type. Type support, reader and writer share
// the registered type name, which the plug-in constructor also writes into its record.
const Member kVirtualSubscription[] = {
    QOLV_GEN_NESTED_KEY(DDS_VirtualSubscriptionBuiltinTopicData, key, qolv::gen::infra::builtinTopicKeyInfo()),
    QOLV_GEN_BOUNDED_STRING(DDS_VirtualSubscriptionBuiltinTopicData, topic_name,
                            qolv::builtin::kDurableSubscriptionTopicNameBound),
    QOLV_GEN_BOUNDED_STRING(DDS_VirtualSubscriptionBuiltinTopicData, name,
                            qolv::builtin::kDurableSubscriptionNameBound),
    QOLV_GEN_MEMBER(DDS_VirtualSubscriptionBuiltinTopicData, quorum, Long)};
// A Final type goes out in XCDR2 without a delimiter in front, so a reader cannot skip members it
// does not know: adding, removing or reordering table entries changes the layout that peers
// expect.
QOLV_GEN_STRUCT_INFO(DDS_VirtualSubscriptionBuiltinTopicData, "DDS::VirtualSubscriptionBuiltinTopicData", Final,
                     kVirtualSubscription);

// The sequence macro takes the element functions from here, in the order initialize, finalize,
// copy.
struct VirtualSubscriptionTraits
    : qolv::seq::StructParamsTraits<
          DDS_VirtualSubscriptionBuiltinTopicData, DDS_VirtualSubscriptionBuiltinTopicData_initialize_w_params,
          DDS_VirtualSubscriptionBuiltinTopicData_finalize_w_params, DDS_VirtualSubscriptionBuiltinTopicData_copy> {
    // This is the C name with an underscore, neither the scoped name in the type info nor a use of
    // the registered-name constant.
    static constexpr const char *typeName = "DDS_VirtualSubscriptionBuiltinTopicData";
};

}  // namespace

QOLV_GEN_DEFINE_TYPE(DDS_VirtualSubscriptionBuiltinTopicData, DDS_VirtualSubscriptionBuiltinTopicData_info)
QOLV_GEN_DEFINE_CDR(DDS_VirtualSubscriptionBuiltinTopicData, DDS_VirtualSubscriptionBuiltinTopicData_info)
QOLV_GEN_DEFINE_KEY_HOLDERS(DDS_VirtualSubscriptionBuiltinTopicData)

extern "C" {

// The unnamed arguments are ignored, so a type code passed in here has no effect: participant data
// comes from the static type info and the participant's info alone.
PRESTypePluginParticipantData DDS_VirtualSubscriptionBuiltinTopicDataPlugin_on_participant_attached(
    void *, const struct PRESTypePluginParticipantInfo *info, ZUVBoolean, void *, const struct ZUVCdrTypeCode *) {
    return qolv::gen::onParticipantAttached(DDS_VirtualSubscriptionBuiltinTopicData_info, info);
}

// Endpoints find the type by its registered name, not its type code's.
struct PRESTypePlugin *DDS_VirtualSubscriptionBuiltinTopicDataPlugin_new(void) {
    PRESTypePlugin *plugin = qolv::gen::newPlugin(DDS_VirtualSubscriptionBuiltinTopicData_info,
                                                  DDS_VirtualSubscriptionBuiltinTopicDataPlugin_on_participant_attached,
                                                  DDS_VirtualSubscriptionBuiltinTopicDataPlugin_get_key_kind);
    // Set after construction so that it replaces whatever name the record got from the type info;
    // the null check lets a failed construction pass through to the caller as null.
    if (plugin != nullptr) plugin->endpointTypeName = DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME;
    return plugin;
}

// The constructor stored the type name by pointer, so nothing has to be released before the record
// itself.
void DDS_VirtualSubscriptionBuiltinTopicDataPlugin_delete(struct PRESTypePlugin *plugin) {
    qolv::gen::deletePlugin(plugin);
}

}  // extern "C"

// The traits struct must be complete before this point.
DDS_SEQUENCE_DEFINE(DDS_VirtualSubscriptionBuiltinTopicDataSeq, VirtualSubscriptionTraits)

QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(DDS_VirtualSubscriptionBuiltinTopicDataTypeSupport,
                                    DDS_VirtualSubscriptionBuiltinTopicData,
                                    DDS_VirtualSubscriptionBuiltinTopicDataPlugin,
                                    DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(DDS_VirtualSubscriptionBuiltinTopicDataTypeSupport,
                                      DDS_VirtualSubscriptionBuiltinTopicDataPlugin)

QOLV_TYPED_SEQUENCE_ACCESS(VirtualSubscriptionSeqAccess, DDS_VirtualSubscriptionBuiltinTopicDataSeq,
                           DDS_VirtualSubscriptionBuiltinTopicData);
// The access type is declared just above because this macro names it.
QOLV_TYPED_DATAREADER_DEFINE(DDS_VirtualSubscriptionBuiltinTopicDataDataReader, DDS_VirtualSubscriptionBuiltinTopicData,
                             DDS_VirtualSubscriptionBuiltinTopicDataSeq, VirtualSubscriptionSeqAccess,
                             DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(DDS_VirtualSubscriptionBuiltinTopicDataDataWriter, DDS_VirtualSubscriptionBuiltinTopicData,
                             DDS_VirtualSubscriptionBuiltinTopicDataPluginSupport,
                             DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME)
