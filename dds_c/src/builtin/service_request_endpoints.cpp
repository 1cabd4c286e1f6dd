// The service request's sequence, type support and typed writer and
// reader, made by the sequence, type-support and typed-endpoint patterns.
#include "dds_c/dds_c_service_request.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_support_pattern.h"
#include "infrastructure/typed_endpoint_pattern.h"

namespace {
// Gives DDS_ServiceRequest its sequence, type support, typed reader and typed writer by
// instantiating shared macros. The traits struct hands the sequence pattern the functions that
// initialize, finalize and copy an element. The sequence is defined first, because the access
// helper and the reader macro both name it.
struct RequestTraits : qolv::seq::StructParamsTraits<DDS_ServiceRequest, DDS_ServiceRequest_initialize_w_params,
                                                     DDS_ServiceRequest_finalize_w_params, DDS_ServiceRequest_copy> {
    static constexpr const char *typeName = "DDS_ServiceRequest";
};
}  // namespace

DDS_SEQUENCE_DEFINE(DDS_ServiceRequestSeq, RequestTraits)

QOLV_TYPE_SUPPORT_DEFINE_OPERATIONS(DDS_ServiceRequestTypeSupport, DDS_ServiceRequest, DDS_ServiceRequestPlugin,
                                    DDS_ServiceRequestTYPENAME)
QOLV_TYPE_SUPPORT_DEFINE_REGISTRATION(DDS_ServiceRequestTypeSupport, DDS_ServiceRequestPlugin)

QOLV_TYPED_SEQUENCE_ACCESS(RequestSeqAccess, DDS_ServiceRequestSeq, DDS_ServiceRequest);
// The reader hands out samples in batches, so its macro takes the sequence and the access helper;
// the writer below takes neither.
QOLV_TYPED_DATAREADER_DEFINE(DDS_ServiceRequestDataReader, DDS_ServiceRequest, DDS_ServiceRequestSeq, RequestSeqAccess,
                             DDS_ServiceRequestTYPENAME)
QOLV_TYPED_DATAWRITER_DEFINE(DDS_ServiceRequestDataWriter, DDS_ServiceRequest, DDS_ServiceRequestPluginSupport,
                             DDS_ServiceRequestTYPENAME)
