// Locator-reachability reports: the data type as a generated type, its
// octet form, and the conversions between a service request (its instance
// id and body) and the core's report.
#include <cstddef>
#include <cstring>

#include "dds_c/dds_c_locator_reachability.h"
#include "infrastructure/infrastructure_type_infos.h"
#include "infrastructure/sequence_impl.h"
#include "infrastructure/type_plugin_pattern.h"
#include "qolvcore/pres_locator_reachability.h"
#include "runtime/log_private.h"

using qolv::gen::Member;

// Turns the core's locator-reachability sample into the body of a service request and back, with
// the CDR form of DDS_LocatorReachabilityData in between. On the way out, the core's linked list
// is copied into a sequence on the stack and serialized into the request's octets. On the way in,
// the sender is checked first, then the octets are deserialized and each locator is copied into a
// node from the caller's pool and appended to the sample. Those nodes stay with the sample until
// return_pres_sample gives them back, so both calls need the same pool.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

extern "C" {
const char *DDS_LocatorReachabilityDataTYPENAME = "DDS::LocatorReachabilityData";
const DDS_LocatorReachabilityData DDS_LOCATOR_REACHABILITY_DATA_DEFAULT = {DDS_SEQUENCE_INITIALIZER};
}

namespace {

// Hands the element's initialize, finalize and copy functions to the sequence definition below, so
// that the sequence treats its elements as this C type requires.
struct LocatorTraits : qolv::seq::StructParamsTraits<
                           DDS_LocatorReachabilityLocator_t, DDS_LocatorReachabilityLocator_t_initialize_w_params,
                           DDS_LocatorReachabilityLocator_t_finalize_w_params, DDS_LocatorReachabilityLocator_t_copy> {
    static constexpr const char *typeName = "DDS_LocatorReachabilityLocator_t";
};

}  // namespace

DDS_SEQUENCE_DEFINE(DDS_LocatorReachabilityLocator_tSeq, LocatorTraits)

namespace {

const qolv::gen::SeqOps kLocatorSeqOps = QOLV_GEN_SEQ_OPS(DDS_LocatorReachabilityLocator_tSeq, true);

// The type information below is built from this table, and the type and CDR definitions take that
// information, so a member added to the struct needs an entry here as well.
const Member kReachability[] = {QOLV_GEN_SEQUENCE(DDS_LocatorReachabilityData, locator_list, Sequence,
                                                  &qolv::gen::infra::locatorReachabilityLocatorInfo(), kLocatorSeqOps)};
// Mutable: members travel with their ids, so either side may add some.
QOLV_GEN_STRUCT_INFO(DDS_LocatorReachabilityData, "DDS::LocatorReachabilityData", Mutable, kReachability);

struct DataTraits
    : qolv::seq::StructParamsTraits<DDS_LocatorReachabilityData, DDS_LocatorReachabilityData_initialize_w_params,
                                    DDS_LocatorReachabilityData_finalize_w_params, DDS_LocatorReachabilityData_copy> {
    static constexpr const char *typeName = "DDS_LocatorReachabilityData";
};

constexpr const char *kHelper = "DDS_LocatorReachabilityHelper";
constexpr const char *kPlugin = "DDS_LocatorReachabilityPlugin";
// An RTPS GUID has 16 octets: a 12-octet prefix common to all entities of one participant, then a
// 4-octet entity id. Comparing the first 12 therefore compares participants.
constexpr size_t kGuidPrefixLength = 12;

// Returns false so that a caller can log and leave in one statement; the value converts to the
// DDS_Boolean results used below.
bool failed(const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, what);
    return false;
}

// A report's data on the stack, finalized on every path.
struct LocalData {
    // Has to stay declared before ready: members are initialized in declaration order, and the
    // initializer of ready works on value after it has been zeroed.
    DDS_LocatorReachabilityData value{};
    bool ready = DDS_LocatorReachabilityData_initialize(&value) != DDS_BOOLEAN_FALSE;
    // A value whose initialization failed is not finalized, so users of this type test ready
    // before they touch value.
    ~LocalData() {
        if (ready) DDS_LocatorReachabilityData_finalize(&value);
    }
    LocalData() = default;
    // A memberwise copy would leave two destructors finalizing the same sequence.
    LocalData(const LocalData &) = delete;
    LocalData &operator=(const LocalData &) = delete;
};

// Both overloads take the number of octets from the DDS address array, so the core's array must be
// at least that long.
void copyLocator(DDS_LocatorReachabilityLocator_t *to, const PRESLocator &from) {
    to->kind = from.kind;
    to->port = from.port;
    std::memcpy(to->address, from.address, sizeof to->address);
}

// The target is cleared first, which gives any core field without a DDS counterpart a defined
// value.
void copyLocator(PRESLocator *to, const DDS_LocatorReachabilityLocator_t &from) {
    *to = PRESLocator{};
    to->kind = from.kind;
    to->port = from.port;
    std::memcpy(to->address, from.address, sizeof from.address);
}

}  // namespace

QOLV_GEN_DEFINE_TYPE(DDS_LocatorReachabilityData, DDS_LocatorReachabilityData_info)
QOLV_GEN_DEFINE_CDR(DDS_LocatorReachabilityData, DDS_LocatorReachabilityData_info)

DDS_SEQUENCE_DEFINE(DDS_LocatorReachabilityDataSeq, DataTraits)

extern "C" {

// Serializes in two passes: the first, with a null buffer, only yields the encoded length; the
// second writes into the sequence once it has been sized to that length.
DDS_Boolean DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(const DDS_LocatorReachabilityData *data,
                                                                            DDS_OctetSeq *octets) {
    DDS_UnsignedLong length = 0;
    if (!DDS_LocatorReachabilityDataPlugin_serialize_to_cdr_buffer(nullptr, &length, data)) {
        return failed(kHelper, "get serialized length of the LocatorReachabilityData");
    }
    if (!DDS_OctetSeq_ensure_length(octets, DDS_Long(length), DDS_Long(length))) {
        return failed(kHelper, "ensure length for OctetSeq for LocatorReachabilityData");
    }
    char *buffer = reinterpret_cast<char *>(DDS_OctetSeq_get_contiguous_bufferI(octets));
    // Here length still holds the result of the first pass, which is also the room available in
    // buffer.
    if (!DDS_LocatorReachabilityDataPlugin_serialize_to_cdr_buffer(buffer, &length, data)) {
        return failed(kHelper, "serialize the LocatorReachabilityData");
    }
    return DDS_BOOLEAN_TRUE;
}

// An empty sequence is an error, not an empty report. The caller passes data already initialized.
DDS_Boolean DDS_LocatorReachabilityHelper_locator_reachability_from_octet_seq(DDS_LocatorReachabilityData *data,
                                                                              const DDS_OctetSeq *octets) {
    const char *buffer = reinterpret_cast<const char *>(DDS_OctetSeq_get_contiguous_bufferI(octets));
    const DDS_Long length = DDS_OctetSeq_get_length(octets);
    // The test for a positive length comes before the cast, since a negative value would turn into
    // a huge unsigned one.
    if (buffer == nullptr || length <= 0 ||
        !DDS_LocatorReachabilityDataPlugin_deserialize_from_cdr_buffer(data, buffer, DDS_UnsignedLong(length))) {
        return failed(kHelper, "deserialize LocatorReachabilityData from cdr buffer");
    }
    return DDS_BOOLEAN_TRUE;
}

// A GUID with zero in all four parts counts as invalid and is logged; the copy is made in either
// case, as there is no result to return.
void DDS_LocatorReachabilityPlugin_instance_id_from_pres(DDS_GUID_t *instance_id, const PRESGuid *participant) {
    if (participant->hostId == 0 && participant->appId == 0 && participant->instanceId == 0 &&
        participant->objectId == 0) {
        failed(kPlugin, "unexpected invalid participant guid");
    }
    DDS_GUID_copy_from_pres_guid(instance_id, participant);
}

DDS_Boolean DDS_LocatorReachabilityPlugin_body_from_pres(DDS_OctetSeq *request_body,
                                                         const PRESLocatorReachabilitySample *sample) {
    LocalData data;
    if (!data.ready) {
        DDSLog_exception(SUBMODULE, kPlugin, DDS_LOG_INITIALIZE_FAILURE_s, "LocatorReachabilityData");
        return DDS_BOOLEAN_FALSE;
    }
    const DDS_Long count = sample->locatorList.size;
    // The sequence gets its full length up front, so the loop can fill elements by index: a list
    // of 3 locators gives length 3 and indexes 0 to 2.
    if (!DDS_LocatorReachabilityLocator_tSeq_ensure_length(&data.value.locator_list, count, count)) {
        return failed(kPlugin, "ensure length for LocatorSeq for the provided locator list");
    }
    DDS_Long i = 0;
    // Bounded by the chain and by count, so the index stays inside the sequence even if the two
    // disagree.
    for (const REDAInlineListNode *n = REDAInlineList_getFirst(&sample->locatorList); n != nullptr && i < count;
         n = n->next, ++i) {
        // The cast from list node to locator node holds only while the list node is the first
        // member of PRESLocatorReachabilityNode.
        const auto *node = reinterpret_cast<const PRESLocatorReachabilityNode *>(n);
        copyLocator(DDS_LocatorReachabilityLocator_tSeq_get_reference(&data.value.locator_list, i), node->locator);
    }
    if (!DDS_LocatorReachabilityHelper_locator_reachability_to_octet_seq(&data.value, request_body)) {
        return failed(kPlugin, "serialize the LocatorReachabilityData");
    }
    return DDS_BOOLEAN_TRUE;
}

// Appends to the sample's list without resetting it, so the caller provides an initialized list.
// When a step fails midway, the nodes appended so far stay on the list, and return_pres_sample is
// the way to give them back.
DDS_Boolean DDS_LocatorReachabilityPlugin_body_to_pres(PRESLocatorReachabilitySample *sample, REDAFastBufferPool *pool,
                                                       const DDS_GUID_t *instance_id, const DDS_OctetSeq *request_body,
                                                       const DDS_GUID_t *sender) {
    // A participant reports only what it reaches itself.
    if (sender == nullptr || std::memcmp(sender->value, instance_id->value, kGuidPrefixLength) != 0) {
        return failed(kPlugin, "report about another participant than its sender");
    }
    DDS_GUID_copy_to_pres_guid(instance_id, &sample->participantGuid);
    LocalData data;
    if (!data.ready || !DDS_LocatorReachabilityHelper_locator_reachability_from_octet_seq(&data.value, request_body)) {
        return failed(kPlugin, "deserialize the LocatorReachabilityData");
    }
    const DDS_Long count = DDS_LocatorReachabilityLocator_tSeq_get_length(&data.value.locator_list);
    for (DDS_Long i = 0; i < count; ++i) {
        auto *node = static_cast<PRESLocatorReachabilityNode *>(REDAFastBufferPool_getBufferWithSize(pool, -1));
        if (node == nullptr) {
            DDSLog_exception(SUBMODULE, kPlugin, ZUV_LOG_GET_FAILURE_s, "locator node buffer");
            return DDS_BOOLEAN_FALSE;
        }
        // The links are reset because a buffer from the pool may hold anything at this point.
        node->node = REDA_INLINE_LIST_NODE_INITIALIZER;
        copyLocator(&node->locator, *DDS_LocatorReachabilityLocator_tSeq_get_reference(&data.value.locator_list, i));
        if (!REDAInlineList_addNodeToBack(&sample->locatorList, &node->node)) {
            // A node that did not get onto the list would be missed by return_pres_sample, so it
            // goes back to the pool here.
            REDAFastBufferPool_returnBuffer(pool, node);
            return failed(kPlugin, "append locator node");
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Sets the service id and the instance id only; the body is filled later by
// transform_sample_from_pres. The caller receives the new request, or null after a logged failure.
DDS_ServiceRequest *DDS_LocatorReachabilityPlugin_create_sample(const PRESGuid *participant) {
    DDS_ServiceRequest *request = DDS_ServiceRequestPluginSupport_create_data();
    if (request == nullptr) {
        DDSLog_exception(SUBMODULE, kPlugin, ZUV_LOG_CREATION_FAILURE_s, "DDS_ServiceRequest");
        return nullptr;
    }
    request->service_id = DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID;
    DDS_LocatorReachabilityPlugin_instance_id_from_pres(&request->instance_id, participant);
    return request;
}

DDS_Boolean DDS_LocatorReachabilityPlugin_transform_sample_from_pres(DDS_ServiceRequest *request,
                                                                     const PRESLocatorReachabilitySample *sample) {
    return DDS_LocatorReachabilityPlugin_body_from_pres(&request->request_body, sample);
}

// The request's service_id is not looked at, so the caller selects the requests that belong to
// this service.
DDS_Boolean DDS_LocatorReachabilityPlugin_transform_sample_to_pres(PRESLocatorReachabilitySample *sample,
                                                                   REDAFastBufferPool *pool,
                                                                   const DDS_ServiceRequest *request,
                                                                   const DDS_GUID_t *sender) {
    return DDS_LocatorReachabilityPlugin_body_to_pres(sample, pool, &request->instance_id, &request->request_body,
                                                      sender);
}

// Takes nodes off the front until the list is empty; a sample without locators passes straight
// through.
DDS_Boolean DDS_LocatorReachabilityPlugin_return_pres_sample(PRESLocatorReachabilitySample *sample,
                                                             REDAFastBufferPool *pool) {
    while (REDAInlineListNode *n = REDAInlineList_getFirst(&sample->locatorList)) {
        // The node leaves the list before its buffer goes back, or the list would point into
        // memory the pool can hand out again. Without the break, a node that cannot be removed
        // would stay first and the loop would not end.
        if (!REDAInlineList_removeNode(&sample->locatorList, n)) break;
        *n = REDA_INLINE_LIST_NODE_INITIALIZER;
        REDAFastBufferPool_returnBuffer(pool, n);
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
