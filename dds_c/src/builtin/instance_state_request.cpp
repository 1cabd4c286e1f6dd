// Instance-state requests on the service-request channel: the request
// data as a generated type, and the conversions between the core's
// request record and the service request that carries it.
#include <cstddef>

#include "dds_c/dds_c_instance_state.h"
#include "infrastructure/infrastructure_type_infos.h"
#include "infrastructure/type_plugin_pattern.h"
#include "qolvcore/pres_instance_state.h"
#include "runtime/log_private.h"

using qolv::gen::Member;

// Log calls in both directions of the conversion pass this mask, which puts their messages under
// the builtin submodule.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

extern "C" {
// The struct info below repeats this literal, so a rename has to change both.
const char *DDS_InstanceStateRequestDataTYPENAME = "DDS::InstanceStateRequestData";
}

namespace {

// The table drives the CDR conversion of the request body, so the order of its entries is the
// order on the wire. Moving or removing one changes what a peer reads; as the type is appendable,
// a new member belongs at the end. The reader's GUID is not among them: it travels as the service
// request's instance_id.
const Member kRequestData[] = {
    QOLV_GEN_NESTED(DDS_InstanceStateRequestData, last_physical_sn, qolv::gen::infra::sequenceNumberInfo()),
    QOLV_GEN_NESTED(DDS_InstanceStateRequestData, writer_guid, qolv::gen::infra::guidInfo()),
    QOLV_GEN_MEMBER(DDS_InstanceStateRequestData, writer_group_oid, ULong),
    QOLV_GEN_MEMBER(DDS_InstanceStateRequestData, reader_group_oid, ULong),
    QOLV_GEN_MEMBER(DDS_InstanceStateRequestData, writer_session_id, ULong)};
QOLV_GEN_STRUCT_INFO(DDS_InstanceStateRequestData, "DDS::InstanceStateRequestData", Appendable, kRequestData);

constexpr const char *kCreate = "DDS_InstanceStateRequest_create_sample";
constexpr const char *kFromPres = "DDS_InstanceStateRequest_transform_sample_from_pres";
constexpr const char *kToPres = "DDS_InstanceStateRequest_transform_sample_to_pres";

// Request data on the stack, finalized on every path.
struct LocalRequestData {
    // Declared ahead of ready, because members are initialized in declaration order and the
    // initializer of ready works on value.
    DDS_InstanceStateRequestData value{};
    bool ready = DDS_InstanceStateRequestData_initialize(&value) != DDS_BOOLEAN_FALSE;
    // Finalizes only what was initialized successfully; after a failed initialize the destructor
    // leaves value alone.
    ~LocalRequestData() {
        if (ready) DDS_InstanceStateRequestData_finalize(&value);
    }
    LocalRequestData() = default;
    // A copy would share what value holds and finalize it a second time.
    LocalRequestData(const LocalRequestData &) = delete;
    LocalRequestData &operator=(const LocalRequestData &) = delete;
};

// Returns null so that a failure path can release the half-built sample and leave in one
// statement.
DDS_ServiceRequest *destroyed(DDS_ServiceRequest *sample) {
    DDS_ServiceRequestPluginSupport_destroy_data(sample);
    return nullptr;
}

}  // namespace

QOLV_GEN_DEFINE_TYPE(DDS_InstanceStateRequestData, DDS_InstanceStateRequestData_info)
QOLV_GEN_DEFINE_CDR(DDS_InstanceStateRequestData, DDS_InstanceStateRequestData_info)

extern "C" {

// Builds the sample in two steps: it allocates the service request, then sizes the body by
// measuring default request data. Measuring defaults is enough because each member has a fixed
// size: 8 bytes of sequence number, 16 of GUID and three 4-byte numbers make 36 bytes of fields,
// whatever their values, before any encoding headers. The caller owns the result and destroys it
// after writing, as send does.
DDS_ServiceRequest *DDS_InstanceStateRequest_create_sample(REDAWorker *) {
    DDS_ServiceRequest *sample = DDS_ServiceRequestPluginSupport_create_data_ex(DDS_BOOLEAN_TRUE);
    if (sample == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreate, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "Service Request (%lu bytes).",
                                 static_cast<unsigned long>(sizeof(DDS_ServiceRequest)));
        return nullptr;
    }
    sample->service_id = DDS_INSTANCE_STATE_SERVICE_REQUEST_ID;
    LocalRequestData data;
    if (!data.ready) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreate, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "Instance state request data");
        return destroyed(sample);
    }
    DDS_UnsignedLong length = 0;
    // With a null buffer the call writes no data and only stores the needed size in length.
    if (!DDS_InstanceStateRequestDataPlugin_serialize_to_cdr_buffer(nullptr, &length, &data.value)) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreate, ZUV_LOG_FAILED_TO_SERIALIZE_TEMPLATE, "%s",
                                 "Get serialized length of the Instance State Request Data.");
        return destroyed(sample);
    }
    // Sets the length as well as the maximum, since the later serialization takes the sequence's
    // length as its room.
    if (!DDS_OctetSeq_ensure_length(&sample->request_body, DDS_Long(length), DDS_Long(length))) {
        DDSLog_exceptionTemplate(SUBMODULE, kCreate, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "Instance state request request_body (%u bytes)", static_cast<unsigned>(length));
        return destroyed(sample);
    }
    // The body has its size but no request in it yet, and instance_id is still unset;
    // DDS_InstanceStateRequest_transform_sample_from_pres fills both.
    return sample;
}

// Expects a sample from DDS_InstanceStateRequest_create_sample, whose body already has its full
// length. The instance comes from request_instance, not from the record's own requestInstanceGuid.
// After a failure instance_id may already be overwritten, so the sample should not be written.
DDS_Boolean DDS_InstanceStateRequest_transform_sample_from_pres(DDS_ServiceRequest *sample,
                                                                const PRESGuid *request_instance,
                                                                const PRESInstanceStateRequest *record) {
    if (sample == nullptr || request_instance == nullptr || record == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_GUID_copy_from_pres_guid(&sample->instance_id, request_instance);
    LocalRequestData data;
    if (!data.ready) {
        DDSLog_exceptionTemplate(SUBMODULE, kFromPres, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "Instance State Request Data.");
        return DDS_BOOLEAN_FALSE;
    }
    data.value.last_physical_sn.high = record->lastPhysicalSn.high;
    data.value.last_physical_sn.low = record->lastPhysicalSn.low;
    DDS_GUID_copy_from_pres_guid(&data.value.writer_guid, &record->writerGuid);
    data.value.writer_group_oid = record->writerGroupOid;
    data.value.reader_group_oid = record->readerGroupOid;
    data.value.writer_session_id = record->writerSessionId;
    // Goes in as the room available in the body. The sequence's own length is not updated from it
    // afterwards, which holds only while the encoded size is the one measured at creation.
    DDS_UnsignedLong length = DDS_UnsignedLong(DDS_OctetSeq_get_length(&sample->request_body));
    char *buffer = reinterpret_cast<char *>(DDS_OctetSeq_get_contiguous_bufferI(&sample->request_body));
    // The null test has to come first: given a null buffer the serializer would merely measure and
    // report success, and an empty request would be sent.
    if (buffer == nullptr ||
        !DDS_InstanceStateRequestDataPlugin_serialize_to_cdr_buffer(buffer, &length, &data.value)) {
        DDSLog_exceptionTemplate(SUBMODULE, kFromPres, ZUV_LOG_FAILED_TO_SERIALIZE_TEMPLATE, "%s",
                                 "Instance State Request Data.");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The record is written only after the whole body has been decoded, so on failure the caller's
// record keeps its former contents.
DDS_Boolean DDS_InstanceStateRequest_transform_sample_to_pres(const DDS_ServiceRequest *sample,
                                                              PRESInstanceStateRequest *record) {
    if (sample == nullptr || record == nullptr) return DDS_BOOLEAN_FALSE;
    LocalRequestData data;
    const char *buffer = reinterpret_cast<const char *>(DDS_OctetSeq_get_contiguous_bufferI(&sample->request_body));
    const DDS_Long length = DDS_OctetSeq_get_length(&sample->request_body);
    // The order matters: value must be initialized before decoding into it, and the length must be
    // positive before the cast, which would turn -1 into 4294967295.
    if (!data.ready || buffer == nullptr || length <= 0 ||
        !DDS_InstanceStateRequestDataPlugin_deserialize_from_cdr_buffer(&data.value, buffer,
                                                                        DDS_UnsignedLong(length))) {
        DDSLog_exceptionTemplate(SUBMODULE, kToPres, ZUV_LOG_FAILED_TO_DESERIALIZE_TEMPLATE, "%s",
                                 "Instance State Request Data.");
        return DDS_BOOLEAN_FALSE;
    }
    // The reader's GUID is taken from the sample's instance, the counterpart of request_instance
    // in the other direction; the remaining fields come from the body.
    DDS_GUID_copy_to_pres_guid(&sample->instance_id, &record->requestInstanceGuid);
    DDS_GUID_copy_to_pres_guid(&data.value.writer_guid, &record->writerGuid);
    record->writerGroupOid = data.value.writer_group_oid;
    record->readerGroupOid = data.value.reader_group_oid;
    record->writerSessionId = data.value.writer_session_id;
    record->lastPhysicalSn.high = data.value.last_physical_sn.high;
    record->lastPhysicalSn.low = data.value.last_physical_sn.low;
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
