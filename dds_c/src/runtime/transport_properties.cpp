// The built-in transports' property records filled from name-value
// properties, and their clean-up.
#include <cstring>
#include <string>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_transport.h"
#include "runtime/rtps_app_id_generator.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_shmem.h"
#include "qolvcore/reda_string.h"
#include "qos/property_origin.h"
#include "runtime/log_private.h"

// Fills the UDP and shared-memory transport property records from name-value strings and releases
// what that allocated. A set-up function first runs the parent set-up for the fields common to the
// transports, then applies its own keys, and returns how many keys it applied, or -1 once one
// fails. Absent keys mostly leave the field as the caller preset it. Heap memory is tracked in the
// ownership record, whose flags tell the cleanup functions what to free; the thread name prefix
// has no flag and goes by its pointer. A failed set-up can leave flagged allocations behind, so
// cleanup is needed then too.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_TRANSPORT

namespace {

// The setup's view of a property list: lookups under an optional prefix.
struct Keys {
    const DDS_PropertyQosPolicy *properties;
    const char *prefix;

    // Null stands for both a missing property and one without a value, so the readers treat the
    // two alike.
    const char *find(const char *key) const {
        const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property_with_prefix(properties, prefix, key);
        return p != nullptr && p->value != nullptr ? p->value : nullptr;
    }
};

// Logs the parser failure of a key's value and gives -1.
int parserFailure(const char *method, const char *key, const char *value) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_PARSER_FAILURE_ss, key, value != nullptr ? value : "");
    return -1;
}

// Gives a heap copy, or null when memory runs out. The length passed leaves out the terminator
// that the memcpy then writes, so allocateString has to reserve room for it.
char *duplicate(const char *text) {
    char *copy = nullptr;
    if (!ZUVOsapiHeap_allocateString(&copy, std::strlen(text))) {
        return nullptr;
    }
    std::memcpy(copy, text, std::strlen(text) + 1);
    return copy;
}

// Each reader applies one key when present: 0 absent, 1 applied, -1 failed
// (logged).
int readInt(const Keys &k, const char *key, int32_t *out, const char *method) {
    const char *v = k.find(key);
    if (v == nullptr) return 0;
    return REDAString_strToLong(v, out) ? 1 : parserFailure(method, key, v);
}

int readUnsigned(const Keys &k, const char *key, uint32_t *out, const char *method) {
    const char *v = k.find(key);
    if (v == nullptr) return 0;
    return REDAString_strToUnsignedLong(v, out) ? 1 : parserFailure(method, key, v);
}

int readBool(const Keys &k, const char *key, int32_t *out, const char *method) {
    const char *v = k.find(key);
    if (v == nullptr) return 0;
    // Parsed into a local first, so a value that is not a boolean leaves out unchanged.
    int b = 0;
    if (!REDAString_strToBoolean(v, &b)) return parserFailure(method, key, v);
    *out = b;
    return 1;
}

// A pointer-valued key: honoured only when its value was not loaded from a
// configuration document.
int readPointer(const Keys &k, const char *key, void **out, const char *method) {
    const char *v = k.find(key);
    if (v == nullptr) return 0;
    if (!DDS_PropertyQosPolicy_is_pointer_value_trustedI(v)) {
        // The ignored value leaves out as it was but still gives 1, so the set-up continues and
        // the key is counted as applied.
        DDSLog_warn(SUBMODULE, method, ZUV_LOG_IGNORE_TEMPLATE, "pointer property from a configuration document");
        return 1;
    }
    return ZUVOsapiUtility_strtoptr(v, out) ? 1 : parserFailure(method, key, v);
}

// Adds a step's result to the applied count; false when it failed.
bool count(int result, int *applied) {
    // Turns the readers' three results into a yes or no, which lets calls be chained with || and
    // stop at the first failure.
    if (result < 0) return false;
    *applied += result;
    return true;
}

bool isAny(const char *value, std::initializer_list<const char *> names, bool anyCase) {
    for (const char *n : names) {
        if ((anyCase ? REDAString_iCompare(value, n) : REDAString_compare(value, n)) == 0) return true;
    }
    return false;
}

// Reads a key that takes either a number or one of several symbolic names. Names are tried first
// and give namedValue; anything else must parse as an integer.
int readSpecial(const Keys &k, const char *key, int32_t *out, std::initializer_list<const char *> names,
                int32_t namedValue, bool anyCase, const char *method) {
    const char *v = k.find(key);
    if (v == nullptr) return 0;
    if (isAny(v, names, anyCase)) {
        *out = namedValue;
        return 1;
    }
    return REDAString_strToLong(v, out) ? 1 : parserFailure(method, key, v);
}

// Looks for the parent key first, and for the plain one if that is absent. Without either, the
// built-in text is used and the count stays 0. On success the field holds a heap copy in all three
// cases, which is why the parent cleanup can free it without an ownership flag.
int readThreadNamePrefix(const Keys &k, QOLV_Transport_Property_t *p, const char *method) {
    const char *parent = k.find("parent.thread_name_prefix");
    const char *plain = parent == nullptr ? k.find("thread_name_prefix") : nullptr;
    std::string value = "zTr#####";
    int applied = 0;
    if (parent != nullptr) {
        value = parent;
        // Just the parent key's value is cut to 8 characters, with a warning: "ABCDEFGHIJ" becomes
        // "ABCDEFGH".
        if (value.size() > 8) {
            value.resize(8);
            DDSLog_warn(SUBMODULE, method, ZUV_LOG_TRUNCATED_STRING_sds, parent, 8, value.c_str());
        }
        applied = 1;
    } else if (plain != nullptr) {
        value = plain;
        applied = 1;
    }
    char *copy = duplicate(value.c_str());
    if (copy == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "thread_name_prefix");
        return -1;
    }
    p->thread_name_prefix = copy;
    return applied;
}

// Expects three unsigned numbers separated by commas, for host, application and instance id. The
// words are collected before the record is touched, so a bad part leaves the old prefix whole.
int readGuidPrefix(const Keys &k, QOLV_Transport_Property_t *p, const char *method) {
    const char *key = "participant_guid_prefix";
    const char *v = k.find(key);
    if (v == nullptr) return 0;
    const size_t length = std::strlen(v);
    // The limit is 32 characters; the logged sizes, 33 and length + 1, include the terminator.
    if (length > 32) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, 33, static_cast<int>(length + 1));
        return -1;
    }
    const std::string text(v);
    const size_t first = text.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : text.find(',', first + 1);
    if (second == std::string::npos) return parserFailure(method, key, v);
    uint32_t words[3];
    // For "10,20,30" the commas are at 2 and 5, so the middle part starts at 3 and is 5 - 2 - 1 =
    // 2 characters long, giving "20".
    const std::string parts[3] = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                                  text.substr(second + 1)};
    for (int i = 0; i < 3; ++i) {
        if (!REDAString_strToUnsignedLong(parts[i].c_str(), &words[i])) return parserFailure(method, key, v);
    }
    p->participant_guid_prefix.hostId = words[0];
    p->participant_guid_prefix.appId = words[1];
    p->participant_guid_prefix.instanceId = words[2];
    return 1;
}

// Validation of a stripped list (null prefix): "prefix", the validation
// action and every key against the transport's valid keys.
int validateStripped(const Keys &k, const char *const *publicKeys, const char *method, int *applied) {
    // The prefix value serves the validator and its log entry; the lookups here go on without a
    // prefix. Finding it counts as one applied key.
    const char *shownPrefix = "";
    if (const char *prefix = k.find("prefix")) {
        shownPrefix = prefix;
        ++*applied;
    }
    // Preset to the exception action, so that this one applies unless the property list names
    // another.
    DDS_Long action = DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION;
    if (!DDS_PropertyQosPolicy_parse_property_validation_action(&action, k.properties)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_PARSER_FAILURE_s, "property_validation_action");
        return -1;
    }
    // A null key table, which publicKeysOf gives for classes it does not list, turns the check of
    // the key names off, as does the skip action.
    if (publicKeys != nullptr && action != DDS_PROPERTY_VALIDATION_ACTION_SKIP &&
        !DDS_PropertyQosPolicy_validate_plugin_property_suffixes(
            k.properties, shownPrefix, publicKeys, QOLV_TRANSPORT_VALID_PRIVATE_PROPERTIES, nullptr, action)) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INCONSISTENT_PROPERTY_s, shownPrefix);
        return -1;
    }
    return 0;
}

// Accepts a plain integer or the JSON form. The integer is tried first: "7400" becomes a single
// mapping whose rtps, host and public ports are all 7400.
int readCommPorts(const Keys &k, QOLV_Transport_UDP_Property_t *p, QOLV_Transport_PropertyOwnership *ownership,
                  const char *method) {
    const char *key = "comm_ports";
    const char *v = k.find(key);
    if (v == nullptr) return 0;
    int32_t port = 0;
    QOLV_Transport_UDP_WAN_CommPortsMappingInfo *mappings = nullptr;
    DDS_Long mappingCount = 0;
    if (REDAString_strToLong(v, &port)) {
        if (!ZUVOsapiHeap_allocateArray(&mappings, 1, QOLV_Transport_UDP_WAN_CommPortsMappingInfo)) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_CREATION_FAILURE_s, "commPortsList");
            return -1;
        }
        mappings[0].rtps_port = port;
        mappings[0].host_port = static_cast<uint16_t>(port);
        mappings[0].public_port = static_cast<uint16_t>(port);
        mappingCount = 1;
    } else if (!QOLV_Transport_CommPortsHelper_parseJson(&mappings, &mappingCount, v)) {
        return parserFailure(method, key, v);
    }
    // The old array is replaced once the new one is complete, so a bad value keeps the old
    // mappings. It is freed just when the flag says it was allocated by a set-up, since otherwise
    // the caller owns it.
    if (ownership->comm_ports_list_allocated) {
        ZUVOsapiHeap_freeArray(p->comm_ports_list);
    }
    p->comm_ports_list = mappings;
    p->comm_ports_list_length = mappingCount;
    ownership->comm_ports_list_allocated = 1;
    return 1;
}

// Accepts general names, 1 and 0 for any class, and names with UDPV4 or UDPV6 in them just for the
// matching family. The UDPV4 name given to a UDPv6 transport thus ends as a parser failure. Letter
// case matters, and the family comes from the classId argument, not from the record.
int readSendBlocking(const Keys &k, QOLV_Transport_UDP_Property_t *p, DDS_Long classId, const char *method) {
    const char *key = "send_blocking";
    const char *v = k.find(key);
    if (v == nullptr) return 0;
    const bool v4 = classId == QOLV_TRANSPORT_CLASSID_UDPv4 || classId == QOLV_TRANSPORT_CLASSID_UDPv4_WAN;
    const bool v6 = classId == QOLV_TRANSPORT_CLASSID_UDPv6;
    if (isAny(v, {"TRANSPORT_BLOCKING_ALWAYS", "QOLV_TRANSPORT_UDP_BLOCKING_ALWAYS", "1"}, false) ||
        (v4 && REDAString_compare(v, "QOLV_TRANSPORT_UDPV4_BLOCKING_ALWAYS") == 0) ||
        (v6 && REDAString_compare(v, "QOLV_TRANSPORT_UDPV6_BLOCKING_ALWAYS") == 0)) {
        p->send_blocking = 1;
        return 1;
    }
    if (isAny(v, {"TRANSPORT_BLOCKING_NEVER", "QOLV_TRANSPORT_UDP_BLOCKING_NEVER", "0"}, false) ||
        (v4 && REDAString_compare(v, "QOLV_TRANSPORT_UDPV4_BLOCKING_NEVER") == 0) ||
        (v6 && REDAString_compare(v, "QOLV_TRANSPORT_UDPV6_BLOCKING_NEVER") == 0)) {
        p->send_blocking = 0;
        return 1;
    }
    return parserFailure(method, key, v);
}

// The UDP classes share one key table. Null tells validateStripped that there is no table to check
// against.
const char *const *publicKeysOf(DDS_Long classId) {
    switch (classId) {
        case QOLV_TRANSPORT_CLASSID_UDPv4:
        case QOLV_TRANSPORT_CLASSID_UDPv6:
        case QOLV_TRANSPORT_CLASSID_UDPv6_510:
        case QOLV_TRANSPORT_CLASSID_UDPv4_WAN: return QOLV_TRANSPORT_UDP_VALID_PUBLIC_PROPERTIES;
        default: return nullptr;
    }
}

DDS_ProductVersion_t version(int major, int minor, int release, int revision) {
    DDS_ProductVersion_t v;
    v.major = static_cast<DDS_Char>(major);
    v.minor = static_cast<DDS_Char>(minor);
    v.release = static_cast<DDS_Char>(release);
    v.revision = static_cast<DDS_Char>(revision);
    return v;
}

// A version of four zeros is how a caller passes a version struct without naming a minimum.
bool isZero(const DDS_ProductVersion_t &v) { return v.major == 0 && v.minor == 0 && v.release == 0 && v.revision == 0; }

bool atLeast(const DDS_ProductVersion_t &v, const DDS_ProductVersion_t &floor) {
    return DDS_ProductVersion_compare(&v, &floor) >= 0;
}

}  // namespace

extern "C" {

// Splits a comma-separated value into a heap array of heap strings. It returns 1 when neither name
// is present, leaving the outputs alone, and 0 on failure. second_name is consulted just when name
// has no value, so the two lists are not merged.
int QOLV_Transport_Support_parse_interface_list(DDS_Long *length_out, char ***list_out, int *applied_inout,
                                                DDS_Long *allocated_out, const DDS_PropertyQosPolicy *properties,
                                                const char *prefix, const char *name, const char *second_name) {
    const Keys k{properties, prefix};
    const char *value = k.find(name);
    if (value == nullptr) {
        value = k.find(second_name);
    }
    if (value == nullptr) {
        return 1;
    }
    DDS_StringSeq parts = DDS_SEQUENCE_INITIALIZER;
    bool ok = DDS_StringSeq_from_delimited_string(&parts, value, ',') == DDS_RETCODE_OK;
    if (!ok) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_PARSER_FAILURE_ss, second_name, value);
    } else {
        const DDS_Long n = DDS_StringSeq_get_length(&parts);
        *length_out = n;
        if (n > 0) {
            char **list = nullptr;
            if (!ZUVOsapiHeap_allocateArray(&list, n, char *)) {
                DDSLog_exception(SUBMODULE, __func__, DDS_LOG_OUT_OF_RESOURCES_s, "interfaces list");
                ok = false;
            } else {
                *allocated_out = 1;
                *list_out = list;
                // The list and its flag are already published to the caller's fields, so if a copy
                // fails midway the common failure path below can reach the elements made so far.
                for (DDS_Long i = 0; i < n && ok; ++i) {
                    const char *element = DDS_StringSeq_get(&parts, i);
                    list[i] = duplicate(element != nullptr ? element : "");
                    if (list[i] == nullptr) {
                        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_OUT_OF_RESOURCES_s, "interfaces_list element");
                        ok = false;
                    } else {
                        // Trims the list's own copy in place, so blanks around the commas do not
                        // become part of an interface name.
                        ZUVOsapiUtility_strTrim(list[i]);
                    }
                }
            }
        }
        if (ok) {
            // Counts the key and not its elements: "eth0,lo" adds 1.
            ++*applied_inout;
        }
    }
    // Runs on success and failure alike, because the list holds copies and does not need the
    // sequence any more.
    if (!DDS_StringSeq_finalize(&parts)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SEQUENCE_NOT_OWNER);
        ok = false;
    }
    if (!ok) {
        // The flag is cleared along with the list, so that a later cleanup does not release it a
        // second time.
        QOLV_Transport_Property_finalize_interface_list(list_out, length_out);
        *allocated_out = 0;
        return 0;
    }
    return 1;
}

// Applies the "parent." keys and a few plain ones, and returns the number applied or -1. On
// failure the fields set so far keep their new values, and allocated lists keep their flags, so
// the caller still has to run the parent cleanup.
int QOLV_Transport_setupParentTransportProperty(QOLV_Transport_Property_t *p, QOLV_Transport_PropertyOwnership *own,
                                                const DDS_PropertyQosPolicy *properties, const char *prefix) {
    const char *m = __func__;
    const Keys k{properties, prefix};
    int applied = 0;

    if (const char *v = k.find("parent.classid")) {
        if (!QOLV_Transport_parse_transport_class_id(&p->classid, v)) return parserFailure(m, "parent.classid", v);
        ++applied;
    }
    if (const char *v = k.find("parent.address_bit_count")) {
        int32_t bits = 0;
        if (!REDAString_strToLong(v, &bits)) return parserFailure(m, "parent.address_bit_count", v);
        // Negative counts are accepted, down to -128; the shared-memory set-up uses the magnitude
        // when it derives octets from this field.
        if (bits < -128 || bits > 128) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_PARSER_VALUE_OUT_OF_RANGE_ss, "parent.address_bit_count",
                             "[-128, 128]");
            return -1;
        }
        p->address_bit_count = bits;
        ++applied;
    }
    // The value may be a name or a number. The loaned-buffer names give 2, the default names end
    // the condition early and leave bitmap at 0, and any other text must parse as an integer.
    if (const char *v = k.find("parent.properties_bitmap")) {
        int32_t bitmap = 0;
        if (isAny(v,
                  {"TRANSPORT_PROPERTY_BIT_BUFFER_ALWAYS_LOANED", "QOLV_TRANSPORT_PROPERTY_BIT_BUFFER_ALWAYS_LOANED"},
                  false)) {
            bitmap = 2;
        } else if (!isAny(v, {"TRANSPORT_PROPERTY_BITMAP_DEFAULT", "QOLV_TRANSPORT_PROPERTIES_BITMAP_DEFAULT"},
                          false) &&
                   !REDAString_strToLong(v, &bitmap)) {
            return parserFailure(m, "parent.properties_bitmap", v);
        }
        p->properties_bitmap = static_cast<uint32_t>(bitmap);
        ++applied;
    }
    // For message_size_max, any of the four names gives 65507, in any letter case; a number is
    // taken as written.
    if (!count(readInt(k, "parent.gather_send_buffer_count_max", &p->gather_send_buffer_count_max, m), &applied) ||
        !count(readSpecial(k, "parent.message_size_max", &p->message_size_max,
                           {"UDPV4_MESSAGE_SIZE_MAX_DEFAULT", "QOLV_TRANSPORT_UDPV4_MESSAGE_SIZE_MAX_DEFAULT",
                            "UDPV4_PAYLOAD_SIZE_MAX", "QOLV_TRANSPORT_UDPV4_PAYLOAD_SIZE_MAX"},
                           65507, true, m),
               &applied)) {
        return -1;
    }
    // Pairs the two accepted key names with the fields and the ownership flag they fill, so one
    // loop serves the four lists. A new list needs an entry here and one in the cleanup function's
    // table, or its memory is not released.
    struct {
        const char *name;
        const char *second;
        char ***list;
        int32_t *length;
        DDS_Long *allocated;
    } lists[] = {
        {"parent.allow_interfaces", "parent.allow_interfaces_list", &p->allow_interfaces_list,
         &p->allow_interfaces_list_length, &own->allow_interfaces_list_allocated},
        {"parent.deny_interfaces", "parent.deny_interfaces_list", &p->deny_interfaces_list,
         &p->deny_interfaces_list_length, &own->deny_interfaces_list_allocated},
        {"parent.allow_multicast_interfaces", "parent.allow_multicast_interfaces_list",
         &p->allow_multicast_interfaces_list, &p->allow_multicast_interfaces_list_length,
         &own->allow_multicast_interfaces_list_allocated},
        {"parent.deny_multicast_interfaces", "parent.deny_multicast_interfaces_list",
         &p->deny_multicast_interfaces_list, &p->deny_multicast_interfaces_list_length,
         &own->deny_multicast_interfaces_list_allocated},
    };
    for (auto &l : lists) {
        if (!QOLV_Transport_Support_parse_interface_list(l.length, l.list, &applied, l.allocated, properties, prefix,
                                                         l.name, l.second)) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_PARSER_FAILURE_s, l.second);
            return -1;
        }
    }
    // Runs in this order and stops at the first failure. Both names for an unlimited interface
    // count store -1.
    if (!count(readThreadNamePrefix(k, p, m), &applied) || !count(readGuidPrefix(k, p, m), &applied) ||
        !count(readSpecial(k, "parent.max_interface_count", &p->max_interface_count,
                           {"DDS_LENGTH_UNLIMITED", "LENGTH_UNLIMITED"}, -1, true, m),
               &applied)) {
        return -1;
    }
    return applied;
}

// Common set-up for the UDP transports. classId selects the send_blocking names and the key table
// for validation; it is independent of a parent.classid property. The result is the number of keys
// applied, including those of the parent, or -1.
int QOLV_Transport_setupUDPProperty(QOLV_Transport_UDP_Property_t *p, QOLV_Transport_PropertyOwnership *own,
                                    const DDS_PropertyQosPolicy *properties, const char *prefix, DDS_Long classId) {
    const char *m = __func__;
    const Keys k{properties, prefix};
    int applied = QOLV_Transport_setupParentTransportProperty(&p->parent, own, properties, prefix);
    if (applied < 0) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_PARSER_FAILURE_s, "parent properties");
        return -1;
    }
    // Key names are validated just when the list has had its prefix stripped. With a prefix, the
    // list may hold properties of other components too.
    if (prefix == nullptr && validateStripped(k, publicKeysOf(classId), m, &applied) < 0) {
        return -1;
    }
    // Remembered before anything below can allocate, so that fail can tell an array made by this
    // call from one that was there before.
    const bool hadCommPorts = own->comm_ports_list_allocated != 0;
    auto fail = [&]() {
        // A port-mapping array this set-up allocated does not outlive it.
        if (!hadCommPorts && own->comm_ports_list_allocated) {
            // Pointer, length and flag are reset together, so a following cleanup finds nothing
            // left to free. If an array was flagged on entry, the one now in place stays for the
            // cleanup, as do the public address and the parent's allocations.
            ZUVOsapiHeap_freeArray(p->comm_ports_list);
            p->comm_ports_list = nullptr;
            p->comm_ports_list_length = 0;
            own->comm_ports_list_allocated = 0;
        }
        return -1;
    };
    // The readers run in the order written before any result is looked at. One bad value therefore
    // does not keep the others in this group from being applied or logged, and the loop below then
    // fails the set-up.
    const int results[] = {
        readInt(k, "send_socket_buffer_size", &p->send_socket_buffer_size, m),
        readInt(k, "recv_socket_buffer_size", &p->recv_socket_buffer_size, m),
        readBool(k, "unicast_enabled", &p->unicast_enabled, m),
        readBool(k, "multicast_enabled", &p->multicast_enabled, m),
        readInt(k, "multicast_ttl", &p->multicast_ttl, m),
        readBool(k, "multicast_loopback_disabled", &p->multicast_loopback_disabled, m),
        readInt(k, "ignore_loopback_interface", &p->ignore_loopback_interface, m),
        readBool(k, "ignore_nonup_interfaces", &p->ignore_nonup_interfaces, m),
        readBool(k, "ignore_nonrunning_interfaces", &p->ignore_nonrunning_interfaces, m),
        readBool(k, "no_zero_copy", &p->no_zero_copy, m),
    };
    for (int r : results) {
        if (!count(r, &applied)) return fail();
    }
    // Checked on its own between the groups, so with a bad send_blocking the keys after it are not
    // read.
    if (!count(readSendBlocking(k, p, classId, m), &applied)) return fail();
    const int more[] = {
        readBool(k, "enable_v4mapped", &p->enable_v4mapped, m),
        readBool(k, "use_checksum", &p->use_checksum, m),
        readUnsigned(k, "transport_priority_mask", &p->transport_priority_mask, m),
        readInt(k, "transport_priority_mapping_low", &p->transport_priority_mapping_low, m),
        readInt(k, "transport_priority_mapping_high", &p->transport_priority_mapping_high, m),
        readInt(k, "send_ping", &p->send_ping, m),
        readBool(k, "force_interface_poll_detection", &p->force_interface_poll_detection, m),
        readUnsigned(k, "interface_poll_period", &p->interface_poll_period, m),
        readBool(k, "reuse_multicast_receive_resource", &p->reuse_multicast_receive_resource, m),
        readInt(k, "protocol_overhead_max", &p->protocol_overhead_max, m),
        readBool(k, "disable_interface_tracking", &p->disable_interface_tracking, m),
    };
    for (int r : more) {
        if (!count(r, &applied)) return fail();
    }
    if (const char *v = k.find("public_address")) {
        char *copy = duplicate(v);
        if (copy == nullptr) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "ERROR: Out of resources for public_address. ");
            return fail();
        }
        // The copy exists by now, so running out of memory above keeps the old address. An address
        // without the flag belongs to the caller and is replaced without being freed.
        if (own->public_address_allocated) {
            ZUVOsapiHeap_freeString(p->public_address);
        }
        p->public_address = copy;
        own->public_address_allocated = 1;
        ++applied;
    }
    // From here on a failure may have to undo a new port-mapping array, which is why these paths
    // and the ones below leave through fail.
    if (!count(readCommPorts(k, p, own, m), &applied) ||
        !count(readPointer(k, "wan_listener_ptr", &p->wan_listener, m), &applied)) {
        return fail();
    }
    const int last[] = {
        readUnsigned(k, "join_multicast_group_timeout", &p->join_multicast_group_timeout, m),
        readInt(k, "port_offset", &p->port_offset, m),
        readUnsigned(k, "binding_ping_period", &p->binding_ping_period, m),
        readBool(k, "gather_detailed_statistics", &p->gather_detailed_statistics, m),
    };
    for (int r : last) {
        if (!count(r, &applied)) return fail();
    }
    return applied;
}

// This wrapper and the two after it differ just in the class id, which decides whether UDPV4 or
// UDPV6 names are accepted for send_blocking.
int QOLV_Transport_setupUDPv4Property(QOLV_Transport_UDPv4_Property_t *p, QOLV_Transport_PropertyOwnership *own,
                                      const DDS_PropertyQosPolicy *properties, const char *prefix) {
    return QOLV_Transport_setupUDPProperty(p, own, properties, prefix, QOLV_TRANSPORT_CLASSID_UDPv4);
}

int QOLV_Transport_setupUDPv4WanProperty(QOLV_Transport_UDPv4_WAN_Property_t *p, QOLV_Transport_PropertyOwnership *own,
                                         const DDS_PropertyQosPolicy *properties, const char *prefix) {
    return QOLV_Transport_setupUDPProperty(p, own, properties, prefix, QOLV_TRANSPORT_CLASSID_UDPv4_WAN);
}

int QOLV_Transport_setupUDPv6Property(QOLV_Transport_UDPv6_Property_t *p, QOLV_Transport_PropertyOwnership *own,
                                      const DDS_PropertyQosPolicy *properties, const char *prefix) {
    return QOLV_Transport_setupUDPProperty(p, own, properties, prefix, QOLV_TRANSPORT_CLASSID_UDPv6);
}

// Looks keys up without a prefix, so the list must already be stripped. After the plain keys it
// settles three dependent values in turn: the compatibility level, the host id and the network
// address, which may be built from that host id. It returns the number of keys applied or -1; the
// derived values add nothing to the count.
int QOLV_Transport_setupShmemProperty(QOLV_Transport_Shmem_Property_t *p, QOLV_Transport_PropertyOwnership *own,
                                      const DDS_PropertyQosPolicy *properties, const DDS_WireProtocolQosPolicy *wire,
                                      DDS_RtpsAppIdGenerator *generator, const DDS_ProductVersion_t *minimumVersion) {
    const char *m = __func__;
    const Keys k{properties, nullptr};
    int applied = QOLV_Transport_setupParentTransportProperty(&p->parent, own, properties, nullptr);
    if (applied < 0) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_PARSER_FAILURE_s, "parent properties");
        return -1;
    }
    if (validateStripped(k, QOLV_TRANSPORT_SHMEM_VALID_PUBLIC_PROPERTIES, m, &applied) < 0) {
        return -1;
    }
    const int results[] = {
        readInt(k, "received_message_count_max", &p->received_message_count_max, m),
        readInt(k, "receive_buffer_size", &p->receive_buffer_size, m),
        readInt(k, "segmentKeyOffset", &p->segment_key_offset, m),
        readInt(k, "segmentKeyFactor", &p->segment_key_factor, m),
        readInt(k, "semaphoreKeyOffset", &p->semaphore_key_offset, m),
        readInt(k, "semaphoreKeyFactor", &p->semaphore_key_factor, m),
        readInt(k, "mutexKeyOffset", &p->mutex_key_offset, m),
        readInt(k, "mutexKeyFactor", &p->mutex_key_factor, m),
        readBool(k, "enable_udp_debugging", &p->enable_udp_debugging, m),
    };
    for (int r : results) {
        if (!count(r, &applied)) return -1;
    }
    // The debugging address and port are read just when debugging is on, whether through the
    // property or a preset field. With it off they are neither checked nor counted.
    if (p->enable_udp_debugging) {
        if (const char *v = k.find("udp_debugging_address")) {
            if (!QOLV_Transport_SocketUtil_StringAddress_to_transportAddress(p->udp_debugging_address, v, 1)) {
                DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "resolve UDP debugging IP address");
                return -1;
            }
            ++applied;
        }
        if (!count(readUnsigned(k, "udp_debugging_port", &p->udp_debugging_port, m), &applied)) return -1;
    }
    if (!count(readUnsigned(k, "maxAllowedWriterDurationMillisec", &p->max_allowed_writer_duration_millisec, m),
               &applied)) {
        return -1;
    }
    if (const char *v = k.find("CORE_6518_unit_test_disable_shmem")) {
        // Any value counts as applied, but just "true", in any letter case, changes the mode.
        if (REDAString_iCompare(v, "true") == 0) {
            p->mode = 1;
        }
        ++applied;
    }
    uint32_t hostId = 0;
    // The result is kept because a 1 here, an explicit host id, stops the wire protocol settings
    // from supplying one below. The value alone could not tell an absent key from a 0.
    const int hostIdRead = readUnsigned(k, "host_id", &hostId, m);
    if (!count(hostIdRead, &applied)) return -1;
    int32_t use530 = 0;
    const int use530Read = readBool(k, "use_530_from_uuid_locator", &use530, m);
    if (!count(use530Read, &applied)) return -1;

    // Compatibility level.
    const bool robust = ZUVOsapiSharedMemorySemMutex_useRobustMutex() != 0;
    // Raises a preset level of 4 or less to 5 where robust mutexes are in use. A given minimum
    // version replaces the level below; without one, this result stands.
    if (robust && p->compatibility_level <= 4) {
        p->compatibility_level = 5;
    }
    DDS_ProductVersion_t effective = version(0, 0, 0, 0);
    const bool versionGiven = minimumVersion != nullptr && !isZero(*minimumVersion);
    if (versionGiven) {
        effective = *minimumVersion;
        const DDS_ProductVersion_t v720 = version(7, 2, 0, 0);
        // With robust mutexes a lower minimum is treated as 7.2.0, so the first branch below
        // applies and the level is 5 for any given version. The change is made to a copy, as the
        // original is needed again for the address form.
        if (robust && !atLeast(effective, v720)) {
            effective = v720;
        }
        if (robust && atLeast(effective, v720)) {
            // Tested from the newest threshold down, so the first match wins. Without robust
            // mutexes, 7.2.0 and 6.1.0 both give 4, 5.3.0 gives 2 and 4.4.0 gives 1.
            p->compatibility_level = 5;
        } else if (atLeast(effective, version(6, 1, 0, 0))) {
            p->compatibility_level = 4;
        } else if (atLeast(effective, version(4, 5, 0x36, 0))) {
            p->compatibility_level = 2;
        } else {
            p->compatibility_level = 1;
        }
    }

    // Host id and network address.
    if (hostIdRead != 1 && wire != nullptr) {
        // The MAC kind asks the generator. Kinds other than UUID use the configured host id and
        // ask the generator when that is 0. The UUID kind leaves hostId alone here, because the
        // block below derives the address from the unique id instead.
        if (wire->rtps_auto_id_kind == DDS_RTPS_AUTO_ID_FROM_MAC) {
            hostId = generator != nullptr ? DDS_RtpsAppIdGenerator_get_rtps_host_id_from_mac(generator) : 0;
        } else if (wire->rtps_auto_id_kind != DDS_RTPS_AUTO_ID_FROM_UUID) {
            hostId = wire->rtps_host_id;
            if (hostId == 0 && generator != nullptr) {
                hostId = DDS_RtpsAppIdGenerator_get_rtps_host_id(generator);
            }
        }
    }
    if (wire != nullptr && wire->rtps_auto_id_kind == DDS_RTPS_AUTO_ID_FROM_UUID) {
        // An explicit property decides; otherwise a given minimum below 6.0.0 selects this form.
        // The caller's version is compared and not effective, which may have been raised: with
        // robust mutexes a minimum of 5.3.0 gives level 5 and still this address form.
        const bool form530 =
            use530Read == 1 ? use530 != 0 : versionGiven && !atLeast(*minimumVersion, version(6, 0, 0, 0));
        uint8_t unique[16];
        ZUVOsapiHost_getUniqueId(unique);
        // The sign is dropped to get a length: -96 and 96 both give 96 bits, so n is 12 octets.
        const int32_t bits =
            p->parent.address_bit_count < 0 ? -p->parent.address_bit_count : p->parent.address_bit_count;
        size_t n = static_cast<size_t>(bits / 8);
        if (form530) {
            // Copies the whole unique id whatever the address bit count says; the other branches
            // copy at most n octets.
            std::memcpy(p->network_address, unique, 16);
        } else if (p->mode == 2) {
            // The GUID prefix holds twelve octets: never copy past them.
            const QOLV_Transport_GuidPrefix &g = p->parent.participant_guid_prefix;
            const uint32_t words[3] = {g.hostId, g.appId, g.instanceId};
            uint8_t prefixOctets[12];
            for (int w = 0; w < 3; ++w) {
                // Writes each word with its highest octet first, independent of the machine's byte
                // order: a hostId of 0x0A000001 gives 10, 0, 0, 1.
                prefixOctets[4 * w] = static_cast<uint8_t>(words[w] >> 24);
                prefixOctets[4 * w + 1] = static_cast<uint8_t>(words[w] >> 16);
                prefixOctets[4 * w + 2] = static_cast<uint8_t>(words[w] >> 8);
                prefixOctets[4 * w + 3] = static_cast<uint8_t>(words[w]);
            }
            n = n > sizeof prefixOctets ? sizeof prefixOctets : n;
            std::memcpy(p->network_address, prefixOctets, n);
        } else if (unique[0] == 127 && unique[1] == 0 && unique[2] == 0 && unique[3] == 1) {
            hostId = generator != nullptr ? DDS_RtpsAppIdGenerator_get_rtps_host_id(generator) : 0;
        } else {
            // Capped at 16 because that is the size of unique; a preset bit count has not passed
            // the range check of the property.
            std::memcpy(p->network_address, unique, n > 16 ? 16 : n);
        }
    }
    // Runs just when no usable address was preset or copied above. A failure is logged and the
    // set-up still returns its count.
    if (QOLV_Transport_Address_is_invalid(p->network_address) &&
        !ZUVNetioConfiguratorUtil_generateDefaultNetworkAddress96(p->network_address, p->parent.classid, hostId, 0, 0,
                                                                  0)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_ANY_FAILURE_s, "generate default network address");
    }
    return applied;
}

// Frees the flagged interface lists and the thread name prefix. Flags and pointers are reset on
// the way, so calling it again does no harm, and it also suits a record whose set-up stopped
// halfway.
void QOLV_Transport_cleanupParentTransportProperty(QOLV_Transport_Property_t *p,
                                                   QOLV_Transport_PropertyOwnership *own) {
    if (p == nullptr || own == nullptr) {
        return;
    }
    struct {
        char ***list;
        int32_t *length;
        DDS_Long *allocated;
    } lists[] = {
        {&p->allow_interfaces_list, &p->allow_interfaces_list_length, &own->allow_interfaces_list_allocated},
        {&p->deny_interfaces_list, &p->deny_interfaces_list_length, &own->deny_interfaces_list_allocated},
        {&p->allow_multicast_interfaces_list, &p->allow_multicast_interfaces_list_length,
         &own->allow_multicast_interfaces_list_allocated},
        {&p->deny_multicast_interfaces_list, &p->deny_multicast_interfaces_list_length,
         &own->deny_multicast_interfaces_list_allocated},
    };
    for (auto &l : lists) {
        // An unflagged list was supplied by the caller and is left in place with its length.
        if (*l.allocated) {
            QOLV_Transport_Property_finalize_interface_list(l.list, l.length);
            *l.allocated = 0;
        }
    }
    // Freed whenever it is set, because there is no ownership flag for it. Code that presets this
    // field must therefore use a string from the same heap.
    if (p->thread_name_prefix != nullptr) {
        ZUVOsapiHeap_freeString(p->thread_name_prefix);
        p->thread_name_prefix = nullptr;
    }
}

// Releases the UDP fields and then the parent's. Like the parent cleanup it follows the flags and
// clears them, so a public address or port list put there by the caller stays untouched.
void QOLV_Transport_cleanupUDPProperty(QOLV_Transport_UDP_Property_t *p, QOLV_Transport_PropertyOwnership *own) {
    if (p == nullptr || own == nullptr) {
        return;
    }
    if (own->public_address_allocated) {
        ZUVOsapiHeap_freeString(p->public_address);
        p->public_address = nullptr;
        own->public_address_allocated = 0;
    }
    if (own->comm_ports_list_allocated) {
        ZUVOsapiHeap_freeArray(p->comm_ports_list);
        p->comm_ports_list = nullptr;
        p->comm_ports_list_length = 0;
        own->comm_ports_list_allocated = 0;
    }
    QOLV_Transport_cleanupParentTransportProperty(&p->parent, own);
}

void QOLV_Transport_cleanupUDPv4Property(QOLV_Transport_UDPv4_Property_t *p, QOLV_Transport_PropertyOwnership *own) {
    QOLV_Transport_cleanupUDPProperty(p, own);
}

void QOLV_Transport_cleanupUDPv4WanProperty(QOLV_Transport_UDPv4_WAN_Property_t *p,
                                            QOLV_Transport_PropertyOwnership *own) {
    QOLV_Transport_cleanupUDPProperty(p, own);
}

void QOLV_Transport_cleanupUDPv6Property(QOLV_Transport_UDPv6_Property_t *p, QOLV_Transport_PropertyOwnership *own) {
    QOLV_Transport_cleanupUDPProperty(p, own);
}

// Shared-memory set-up allocates nothing beyond the parent's fields, so the parent cleanup
// suffices. It also handles a null own, which is why just p is tested before its member's address
// is taken.
void QOLV_Transport_cleanupShmemProperty(QOLV_Transport_Shmem_Property_t *p, QOLV_Transport_PropertyOwnership *own) {
    if (p != nullptr) {
        QOLV_Transport_cleanupParentTransportProperty(&p->parent, own);
    }
}

}  // extern "C"
