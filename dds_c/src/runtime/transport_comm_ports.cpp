// Port mappings of the WAN transport ("comm_ports") written as JSON:
// {"default": {"rtps": R, "host": H, "public": P}, "mappings": [...]}.
#include <cstring>

#include "dds_c/dds_c_transport.h"
#include "qolvcore/json.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Turns the comm_ports JSON text into a heap array of port mappings, with the default mapping at
// index 0 and the entries of the mappings list after it in their order. The parser checks the
// overall shape, parseMapping reads one object, and memberValue reads one number and checks its
// range. The result is all or nothing: the caller gets an array to free and its length, or 0 with
// both outputs untouched.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_TRANSPORT

namespace {

// A member that is present must be an integer within [low, high].
bool memberValue(const ZUVJSONNode *node, const char *name, int64_t low, int64_t high, int64_t *value,
                 const char *what) {
    // An absent member counts as success and leaves value alone, so whatever the caller put there
    // beforehand acts as the default.
    const ZUVJSONNode *member = ZUVJSONNode_getMember(node, name);
    if (member == nullptr) {
        return true;
    }
    if (!ZUVJSONNode_getInteger(member, value) || *value < low || *value > high) {
        DDSLog_exception(SUBMODULE, "QOLV_Transport_CommPortsHelper_parseJson", ZUV_LOG_GET_FAILURE_s, what);
        return false;
    }
    return true;
}

// rtps and host default to 0, and public defaults to host. out is written after all three members
// have passed, so a rejected object leaves it unchanged.
bool parseMapping(const ZUVJSONNode *node, QOLV_Transport_UDP_WAN_CommPortsMappingInfo *out) {
    if (ZUVJSONNode_getKind(node) != ZUV_JSON_NODE_OBJECT) {
        return false;
    }
    int64_t rtps = 0;
    int64_t host = 0;
    if (!memberValue(node, "rtps", INT32_MIN, INT32_MAX, &rtps, "rtps node value") ||
        !memberValue(node, "host", 0, 65535, &host, "host node value")) {
        return false;
    }
    // Set after host is known, so {"host": 8400} without a public member gives public port 8400 as
    // well.
    int64_t publicPort = host;
    if (!memberValue(node, "public", 0, 65535, &publicPort, "public node value")) {
        return false;
    }
    // The casts lose nothing, because memberValue has already held the values to the int32_t range
    // and to 0 through 65535.
    out->rtps_port = static_cast<int32_t>(rtps);
    out->host_port = static_cast<uint16_t>(host);
    out->public_port = static_cast<uint16_t>(publicPort);
    return true;
}

}  // namespace

extern "C" {

// Returns 1 on success and 0 on failure. A null argument is refused without a log entry.
int QOLV_Transport_CommPortsHelper_parseJson(QOLV_Transport_UDP_WAN_CommPortsMappingInfo **mappings_out,
                                             DDS_Long *count_out, const char *text) {
    const char *m = __func__;
    if (mappings_out == nullptr || count_out == nullptr || text == nullptr) {
        return 0;
    }
    ZUVJSONNode *root = ZUVJSONParser_parse_ex(text, std::strlen(text));
    if (root == nullptr) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_ss, "parse JSON string: ", text);
        return 0;
    }
    QOLV_Transport_UDP_WAN_CommPortsMappingInfo *mappings = nullptr;
    bool ok = false;
    const ZUVJSONNode *defaultNode = ZUVJSONNode_getMember(root, "default");
    const ZUVJSONNode *list = ZUVJSONNode_getMember(root, "mappings");
    // An absent list means no further mappings. A member of another kind also gives 0 here, but it
    // is rejected below and not ignored.
    const int32_t n = ZUVJSONNode_getKind(list) == ZUV_JSON_NODE_ARRAY ? ZUVJSONNode_getChildCount(list) : 0;
    if (defaultNode == nullptr) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_GET_FAILURE_s, "default comm_ports");
    } else if (list != nullptr && ZUVJSONNode_getKind(list) != ZUV_JSON_NODE_ARRAY) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_GET_FAILURE_s, "get child");
    } else if (!ZUVOsapiHeap_allocateArray(&mappings, n + 1, QOLV_Transport_UDP_WAN_CommPortsMappingInfo)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "commPortsList");
    } else if (!parseMapping(defaultNode, &mappings[0])) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "parse default node");
    } else {
        // Entry i of the list goes to slot i + 1, because slot 0 holds the default. Two entries
        // give n = 2, an array of 3 and a reported count of 3. The first bad entry stops the loop
        // and fails the whole text.
        ok = true;
        for (int32_t i = 0; i < n && ok; ++i) {
            const ZUVJSONNode *child = ZUVJSONNode_getChild(list, i);
            if (child == nullptr) {
                DDSLog_exception(SUBMODULE, m, ZUV_LOG_GET_FAILURE_s, "get child");
                ok = false;
            } else if (!parseMapping(child, &mappings[i + 1])) {
                DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "parse default node");
                ok = false;
            }
        }
    }
    // Deleted on success and failure alike. The mappings hold plain numbers copied out of the
    // tree, so they stay valid without it.
    ZUVJSONNode_delete(root);
    if (!ok) {
        ZUVOsapiHeap_freeArray(mappings);
        return 0;
    }
    *mappings_out = mappings;
    *count_out = n + 1;
    return 1;
}

}  // extern "C"
