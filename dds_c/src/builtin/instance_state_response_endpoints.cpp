// The instance-state response's sequence, type support and typed writer
// and reader, made by the sequence, type-support and typed-endpoint
// patterns.
#include "dds_c/dds_c_instance_state.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_support_pattern.h"
#include "infrastructure/typed_endpoint_pattern.h"

namespace {
// The parameterized initialize and finalize are used here, where the instance records use the _ex
// pair, so the sequence can pass allocation and deallocation parameters down to each response and
// its optional lists.
struct ResponseTraits
    : qolv::seq::StructParamsTraits<DDS_InstanceStateDataResponse, DDS_InstanceStateDataResponse_initialize_w_params,
                                    DDS_InstanceStateDataResponse_finalize_w_params,
                                    DDS_InstanceStateDataResponse_copy> {
    static constexpr const char *typeName = "DDS_InstanceStateDataResponse";
};
}  // namespace

// Needs the traits above it, and supplies the sequence type that the access adapter and the reader
// below are built on.
DDS_SEQUENCE_DEFINE(DDS_InstanceStateDataResponseSeq, ResponseTraits)

QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(DDS_InstanceStateDataResponseTypeSupport, DDS_InstanceStateDataResponse,
                                    DDS_InstanceStateDataResponsePlugin, DDS_InstanceStateDataResponseTYPENAME)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(DDS_InstanceStateDataResponseTypeSupport, DDS_InstanceStateDataResponsePlugin)

QOLV_TYPED_SEQUENCE_ACCESS(ResponseSeqAccess, DDS_InstanceStateDataResponseSeq, DDS_InstanceStateDataResponse);
// The reader hands out samples in sequences and so takes the sequence and its access adapter; the
// writer takes the plug-in support instead. Both name the same type name variable as the type
// support.
QOLV_TYPED_DATAREADER_DEFINE(DDS_InstanceStateDataResponseDataReader, DDS_InstanceStateDataResponse,
                             DDS_InstanceStateDataResponseSeq, ResponseSeqAccess, DDS_InstanceStateDataResponseTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(DDS_InstanceStateDataResponseDataWriter, DDS_InstanceStateDataResponse,
                             DDS_InstanceStateDataResponsePluginSupport, DDS_InstanceStateDataResponseTYPENAME)
