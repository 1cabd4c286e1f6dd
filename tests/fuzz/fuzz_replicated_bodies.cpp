// What other participants send inside filter expressions and service
// requests: Base64 text, the replication filter's configuration in it,
// and locator-reachability request bodies.
//
// Input: one octet choosing the reader, then the text (cut at its first
// zero octet) or the body.
#include <cstring>
#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_locator_reachability.h"
#include "dds_c/dds_c_replication_filter.h"
#include "qolvcore/osapi_base64.h"
#include "qolvcore/pres_locator_reachability.h"
#include "sample_checks.h"

namespace {

// Strict decoding accepts only canonical text: encoding gives it back.
void base64(const std::string &text) {
    unsigned char *octets = nullptr;
    uint32_t length = 0;
    if (!ZUVOsapiUtility_base64DecodeChars(&octets, &length, text.c_str())) return;
    char *again = ZUVOsapiUtility_base64Encode(octets, length, 0);
    QOLV_FUZZ_CHECK(again != nullptr && text == again);
    ZUVOsapiHeap_freeString(again);
    ZUVOsapiHeap_freeString(octets);
}

// A configuration that decodes encodes to text that decodes the same.
void replicationFilter(const std::string &text) {
    DDS_Filter_ReplicationFilter *first = DDS_Filter_ReplicationFilterPluginSupport_create_data();
    DDS_Filter_ReplicationFilter *second = DDS_Filter_ReplicationFilterPluginSupport_create_data();
    if (DDS_SyncFilter_decodeReplicationFilter(first, text.c_str())) {
        char *expression = DDS_SyncFilter_encodeReplicationFilter(first);
        QOLV_FUZZ_CHECK(expression != nullptr);
        QOLV_FUZZ_CHECK(DDS_SyncFilter_decodeReplicationFilter(second, expression));
        char *again = DDS_SyncFilter_encodeReplicationFilter(second);
        QOLV_FUZZ_CHECK(again != nullptr && std::strcmp(expression, again) == 0);
        DDS_String_free(again);
        DDS_String_free(expression);
    }
    DDS_Filter_ReplicationFilterPluginSupport_destroy_data(second);
    DDS_Filter_ReplicationFilterPluginSupport_destroy_data(first);
}

// A body becomes at most as many nodes as the pool holds, and returning
// the report gives every node back.
void reachability(const uint8_t *data, size_t size) {
    const REDAFastBufferPoolGrowthProperty growth = {0, 8, 1};
    REDAFastBufferPool *pool = PRESLocatorReachabilityNodePool_new(&growth);
    QOLV_FUZZ_CHECK(pool != nullptr);
    PRESLocatorReachabilitySample sample;
    PRESLocatorReachabilitySample_initialize(&sample);
    DDS_OctetSeq body = DDS_SEQUENCE_INITIALIZER;
    QOLV_FUZZ_CHECK(DDS_OctetSeq_from_array(&body, data, DDS_Long(size)));
    DDS_GUID_t id = DDS_GUID_UNKNOWN;
    id.value[0] = 1;
    DDS_LocatorReachabilityPlugin_body_to_pres(&sample, pool, &id, &body, &id);
    QOLV_FUZZ_CHECK(sample.locatorList.size <= 8);
    DDS_LocatorReachabilityPlugin_return_pres_sample(&sample, pool);
    QOLV_FUZZ_CHECK(sample.locatorList.size == 0 && REDAFastBufferPool_getOutstandingBufferCount(pool) == 0);
    DDS_OctetSeq_finalize(&body);
    REDAFastBufferPool_delete(pool);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool quiet = (qolvfuzz::quietLogs(), true);
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t *rest = data + 1;
    const size_t restSize = size - 1;
    std::string text(reinterpret_cast<const char *>(rest), strnlen(reinterpret_cast<const char *>(rest), restSize));
    switch (data[0] % 3) {
        case 0: base64(text); break;
        case 1: replicationFilter(text); break;
        default: reachability(rest, restSize); break;
    }
    return 0;
}
