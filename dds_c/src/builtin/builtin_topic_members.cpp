// The value records inside built-in topic samples: their conversions from
// and to the core's discovery records, and the print, copy, initialise and
// finalise routines the built-in topic data use member by member.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_builtin_topic_members.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/log.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

constexpr unsigned kIndentWidth = ZUV_CDR_PRINT_INDENT_WIDTH;

// Writes one line of text, indented.
void printLine(DDS_UnsignedLong indent, const char *text) {
    // The width argument pads an empty string, which yields indent times kIndentWidth spaces. No
    // newline is added, so text must bring its own.
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "DDS_BuiltinTopicData_print", "%*s%s",
                                      static_cast<int>(indent * kIndentWidth), "", text);
}

// The header of the routines that print their own: the name line, and a
// "NULL" line (answering false) for a null value.
bool ownHeader(const void *value, const char *name, DDS_UnsignedLong indent) {
    // The name goes out before the null test, so a null value still appears under its name, with
    // NULL one level deeper. A null name just omits the name line.
    if (name != nullptr) {
        ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "DDS_BuiltinTopicData_print", "%*s%s:\n",
                                          static_cast<int>(indent * kIndentWidth), "", name);
    }
    if (value == nullptr) {
        printLine(indent + 1, "NULL\n");
        return false;
    }
    return true;
}

// The ten masks in declaration order.
void masksOf(const DDS_ParticipantTrustAlgorithmInfo &info, uint32_t *mask) {
    // This order is a contract: DDS_ParticipantTrustAlgorithmInfo_fromPresentation reads the masks
    // back by index, so a change here must be matched there.
    const DDS_UnsignedLong words[DISC_TRUST_ALGORITHM_MASK_COUNT] = {
        info.signature.trust_chain.supported_mask,
        info.signature.trust_chain.required_mask,
        info.signature.message_auth.supported_mask,
        info.signature.message_auth.required_mask,
        info.key_establishment.shared_secret.supported_mask,
        info.key_establishment.shared_secret.required_mask,
        info.interceptor_algorithms.supported_mask,
        info.interceptor_algorithms.builtin_endpoints_required_mask,
        info.interceptor_algorithms.builtin_kx_endpoints_required_mask,
        info.interceptor_algorithms.user_endpoints_default_required_mask};
    for (int i = 0; i < DISC_TRUST_ALGORITHM_MASK_COUNT; ++i) mask[i] = words[i];
}

void printUnsignedOctet(const void *value, const char *name, uint32_t indent) {
    // The printer reads a whole DDS_UnsignedLong through its pointer, so the octet is first
    // widened into a local; passing the octet's own address would read beyond it.
    const DDS_UnsignedLong widened = *static_cast<const DDS_Octet *>(value);
    ZUVCdrType_printUnsignedLong(&widened, name, indent);
}

// Has the callback shape that the array printers expect, and restores the element type they pass
// as void.
void printLocator(const void *value, const char *name, uint32_t indent) {
    DDS_Locator_tPlugin_print(static_cast<const DDS_Locator_t *>(value), name, indent);
}

void printPartitionElement(const void *value, const char *name, uint32_t indent) {
    // The array printer hands over the address of a slot in the name array, not the string itself,
    // hence the extra level of pointer.
    DDS_PartitionQosPolicyPlugin_printPartitionName(static_cast<const char *const *>(value), name, indent);
}

}  // namespace

// Gives code outside this source access to the header routine, which is local to the unnamed
// namespace.
bool qolv::builtin::printOwnHeader(const void *value, const char *name, DDS_UnsignedLong indent) {
    return ownHeader(value, name, indent);
}

extern "C" {

// A null argument gives false without a log entry, and dst is not touched.
DDS_Boolean DDS_ParticipantTrustAlgorithmInfo_toPresentation(DISCParticipantTrustAlgorithmInfo *dst,
                                                             const DDS_ParticipantTrustAlgorithmInfo *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    masksOf(*src, dst->mask);
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_ParticipantTrustAlgorithmInfo_fromPresentation(DDS_ParticipantTrustAlgorithmInfo *dst,
                                                               const DISCParticipantTrustAlgorithmInfo *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    // Undoes masksOf index by index: m[0] and m[1] are the supported and required masks of the
    // trust chain, and m[6] to m[9] fill the four interceptor masks in declaration order.
    const uint32_t *m = src->mask;
    dst->signature.trust_chain = {m[0], m[1]};
    dst->signature.message_auth = {m[2], m[3]};
    dst->key_establishment.shared_secret = {m[4], m[5]};
    dst->interceptor_algorithms = {m[6], m[7], m[8], m[9]};
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_ParticipantTrustAlgorithmInfo_equals(const DDS_ParticipantTrustAlgorithmInfo *left,
                                                     const DDS_ParticipantTrustAlgorithmInfo *right) {
    // Two null pointers count as equal, and one null against a value does not;
    // DDS_BuiltinTopicKey_equals answers false in both cases.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    uint32_t a[DISC_TRUST_ALGORITHM_MASK_COUNT];
    uint32_t b[DISC_TRUST_ALGORITHM_MASK_COUNT];
    // Both sides are flattened into plain arrays first, so memcmp sees the ten masks and no struct
    // padding.
    masksOf(*left, a);
    masksOf(*right, b);
    return std::memcmp(a, b, sizeof a) == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_VendorId_tPlugin_copy_from_presentation_qos_policy(DDS_VendorId_t *dst, const uint16_t *src) {
    if (dst == nullptr || src == nullptr) return;
    // The high octet comes first: 0x010f is stored as 01, 0f.
    dst->vendorId[0] = static_cast<DDS_Octet>(*src >> 8);
    dst->vendorId[1] = static_cast<DDS_Octet>(*src & 0xffu);
}

uint16_t DDS_VendorId_tPlugin_to_presentation_valueI(const DDS_VendorId_t *src) {
    // Both octets are promoted to int before the shift, so the high one is not lost: 01, 0f gives
    // 0x010f again.
    return static_cast<uint16_t>(src->vendorId[0] << 8 | src->vendorId[1]);
}

// The casts keep the bit pattern. Where DDS_Char is signed, 200 is held as -56, and the cast back
// to uint8_t in DDS_ProductVersion_tPlugin_to_discoveryI restores 200.
void DDS_ProductVersion_tPlugin_from_discoveryI(DDS_ProductVersion_t *dst, const DISCProductVersion *src) {
    dst->major = static_cast<DDS_Char>(src->major);
    dst->minor = static_cast<DDS_Char>(src->minor);
    dst->release = static_cast<DDS_Char>(src->release);
    dst->revision = static_cast<DDS_Char>(src->revision);
}

void DDS_ProductVersion_tPlugin_to_discoveryI(DISCProductVersion *dst, const DDS_ProductVersion_t *src) {
    dst->major = static_cast<uint8_t>(src->major);
    dst->minor = static_cast<uint8_t>(src->minor);
    dst->release = static_cast<uint8_t>(src->release);
    dst->revision = static_cast<uint8_t>(src->revision);
}

int DDS_LocatorsBuffer_initialize(void *count, void *buffer) {
    auto *locators = static_cast<DDS_Locator_t *>(buffer);
    // The number of locators travels in the pointer value itself, so count must never be
    // dereferenced. A pointer made from the integer 4 initialises four elements, and a null one
    // initialises none.
    const auto n = reinterpret_cast<uintptr_t>(count);
    for (uintptr_t i = 0; i < n; ++i) DDS_Locator_t_initialize(&locators[i]);
    return 1;
}

void DDS_LocatorsBuffer_finalize(void *count, void *buffer) {
    auto *locators = static_cast<DDS_Locator_t *>(buffer);
    // Decodes the count as DDS_LocatorsBuffer_initialize does; it must be no larger than the
    // number of locators that were initialised.
    const auto n = reinterpret_cast<uintptr_t>(count);
    for (uintptr_t i = 0; i < n; ++i) DDS_Locator_t_finalize(&locators[i]);
}

// ---- Print, copy, initialise, finalise -------------------------------------------------

void DDS_BuiltinTopicKey_tPlugin_print(const DDS_BuiltinTopicKey_t *value, const char *name, DDS_UnsignedLong indent) {
    // Null is dealt with here because the call below forms its argument from the key's own array,
    // which needs a real key.
    if (value == nullptr) {
        ownHeader(value, name, indent);
        return;
    }
    ZUVCdrType_printArray(value->value, 4, sizeof(DDS_UnsignedLong), ZUVCdrType_printUnsignedLong, name, indent);
}

void DDS_Duration_tPlugin_print(const DDS_Duration_t *value, const char *name, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    // The zero padding to nine digits keeps the fraction right: 1 second and 5000000 nanoseconds
    // print as 1.005000000 s, where an unpadded number would read as 1.5000000.
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "DDS_Duration_tPlugin_print", "%*s%d.%09d s\n",
                                      static_cast<int>((indent + 1) * kIndentWidth), "", value->sec,
                                      static_cast<int>(value->nanosec));
}

void DDS_ProtocolVersion_tPlugin_print(const DDS_ProtocolVersion_t *value, const char *name, DDS_UnsignedLong indent) {
    // For a null value the header has already printed the NULL line, so there is nothing left to
    // do.
    if (!ownHeader(value, name, indent)) return;
    ZUVCdrType_printOctet(&value->major, "major", indent + 1);
    ZUVCdrType_printOctet(&value->minor, "minor", indent + 1);
}

DDS_Boolean DDS_ProtocolVersion_tPlugin_copy(DDS_ProtocolVersion_t *dst, const DDS_ProtocolVersion_t *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    *dst = *src;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_ProtocolVersion_tPlugin_initialize(DDS_ProtocolVersion_t *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    *value = {0, 0};
    return DDS_BOOLEAN_TRUE;
}

void DDS_VendorId_tPlugin_print(const DDS_VendorId_t *value, const char *name, DDS_UnsignedLong indent) {
    if (!ownHeader(value, name, indent)) return;
    // Two elements of one octet each; the stride must match the octet type that the element
    // printer reads.
    ZUVCdrType_printArray(value->vendorId, 2, 1, ZUVCdrType_printOctet, "vendorId", indent + 1);
}

DDS_Boolean DDS_VendorId_tPlugin_copy(DDS_VendorId_t *dst, const DDS_VendorId_t *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    *dst = *src;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_VendorId_tPlugin_initialize(DDS_VendorId_t *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    *value = {{0, 0}};
    return DDS_BOOLEAN_TRUE;
}

void DDS_ProductVersion_tPlugin_print(const DDS_ProductVersion_t *value, const char *name, DDS_UnsignedLong indent) {
    if (!ownHeader(value, name, indent)) return;
    // Going through DDS_Octet makes the parts print as 0 to 255. A part held as -56 shows as 200
    // instead of a sign-extended large number.
    const DDS_Octet octets[4] = {static_cast<DDS_Octet>(value->major), static_cast<DDS_Octet>(value->minor),
                                 static_cast<DDS_Octet>(value->release), static_cast<DDS_Octet>(value->revision)};
    // Matched to the octets by index, so both lists must keep the same order.
    const char *const names[4] = {"major", "minor", "release", "revision"};
    for (int i = 0; i < 4; ++i) printUnsignedOctet(&octets[i], names[i], indent + 1);
}

DDS_Boolean DDS_ProductVersion_tPlugin_copy(DDS_ProductVersion_t *dst, const DDS_ProductVersion_t *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    *dst = *src;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_ProductVersion_tPlugin_initialize(DDS_ProductVersion_t *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    *value = {0, 0, 0, 0};
    return DDS_BOOLEAN_TRUE;
}

void DDS_UserDataQosPolicyPlugin_print(const DDS_UserDataQosPolicy *value, const char *name, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    const DDS_Long length = DDS_OctetSeq_get_length(&value->value);
    // The stride is 1 because the elements are octets, and the length is taken from the sequence,
    // so an empty one prints no elements.
    ZUVCdrType_printArray(DDS_OctetSeq_get_contiguous_bufferI(&value->value), static_cast<uint32_t>(length), 1,
                          ZUVCdrType_printOctet, "value", indent + 1);
}

DDS_Boolean DDS_UserDataQosPolicyPlugin_copy(DDS_UserDataQosPolicy *dst, const DDS_UserDataQosPolicy *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    // The user data is a sequence, so this copy can fail, unlike the plain assignments of the
    // version types. Failure shows as a null return, which is logged and turned into false.
    if (DDS_UserDataQosPolicy_copy(dst, src) == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_UserDataQosPolicyPlugin_copy", DDS_LOG_COPY_FAILURE_s, "user data");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_UserDataQosPolicyPlugin_initialize(DDS_UserDataQosPolicy *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    DDS_UserDataQosPolicy_initialize(value);
    return DDS_BOOLEAN_TRUE;
}

void DDS_UserDataQosPolicyPlugin_finalize(DDS_UserDataQosPolicy *value) {
    if (value != nullptr) DDS_UserDataQosPolicy_finalize(value);
}

void DDS_PartitionQosPolicyPlugin_printPartitionName(const char *const *element, const char *label,
                                                     DDS_UnsignedLong indent) {
    // A null slot and a null string in a slot are treated alike.
    const char *text = element != nullptr ? *element : nullptr;
    // A missing string prints as NULL without quotes, which keeps it apart from an empty one,
    // printed as "". Both formats take the same leading arguments, and the shorter leaves the last
    // one unused. Without a label, the colon is left out too.
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "DDS_PartitionQosPolicyPlugin_printPartitionName",
                                      text != nullptr ? "%*s%s%s\"%s\"\n" : "%*s%s%sNULL\n",
                                      static_cast<int>(indent * kIndentWidth), "", label != nullptr ? label : "",
                                      label != nullptr ? ": " : "", text != nullptr ? text : "");
}

void DDS_PartitionQosPolicyPlugin_print(const DDS_PartitionQosPolicy *value, const char *name,
                                        DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    const DDS_Long length = DDS_StringSeq_get_length(&value->name);
    char **names = DDS_StringSeq_get_contiguous_bufferI(&value->name);
    // A null buffer is printed below as an array of no elements, so the printer never gets a
    // length without a buffer to go with it.
    if (names != nullptr) {
        ZUVCdrType_printArray(names, static_cast<uint32_t>(length), sizeof(char *), printPartitionElement, "name",
                              indent + 1);
        return;
    }
    ZUVCdrType_printArray(nullptr, 0, sizeof(char *), printPartitionElement, "name", indent + 1);
}

void DDS_PropertyQosPolicyPlugin_print(const DDS_PropertyQosPolicy *value, const char *name, DDS_UnsignedLong indent) {
    // The null test comes first, so a null policy prints nothing at all, not even its name.
    if (value == nullptr || !ZUVCdrType_printPreamble(value, name, indent)) return;
    const DDS_Long maximum = DDS_PropertySeq_get_maximum(&value->value);
    const DDS_Long length = DDS_PropertySeq_get_length(&value->value);
    ZUVCdrType_printLong(&maximum, "maximum", indent + 1);
    ZUVCdrType_printLong(&length, "length", indent + 1);
    // Sized for the longest label: "propagate[-2147483648]" has 22 characters and needs one more
    // for the terminator. A longer label text needs a larger buffer.
    char label[23];
    for (DDS_Long i = 0; i < length; ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&value->value, i);
        // One pass of the inner loop prints the name and the next the value; formats and texts are
        // paired by index.
        const char *const formats[2] = {"name[%d]", "value[%d]"};
        const char *const texts[2] = {p->name, p->value};
        for (int f = 0; f < 2; ++f) {
            const int written = std::snprintf(label, sizeof label, formats[f], static_cast<int>(i));
            // snprintf returns the length it wanted to write, so a result of 23 or more means the
            // label was cut off, and a negative one means an error. Either ends the whole print,
            // leaving out the remaining properties.
            if (written < 0 || written >= static_cast<int>(sizeof label)) {
                DDSLog_exception(SUBMODULE, "DDS_PropertyQosPolicyPlugin_print",
                                 ZUV_OSAPI_UTILITY_LOG_SNPRINTF_INT_FAILURE_ddd, static_cast<int>(sizeof label),
                                 static_cast<int>(i), written);
                return;
            }
            // A null name or value is replaced by the text NULL before it reaches the string
            // printer.
            ZUVCdrType_printString(texts[f] != nullptr ? texts[f] : "NULL", label, indent + 1);
        }
        std::snprintf(label, sizeof label, "propagate[%d]", static_cast<int>(i));
        ZUVCdrType_printBoolean(&p->propagate, label, indent + 1);
    }
}

void DDS_EntityNameQosPolicyPlugin_print(const DDS_EntityNameQosPolicy *value, const char *name,
                                         DDS_UnsignedLong indent) {
    if (!ownHeader(value, name, indent)) return;
    ZUVCdrType_printString(value->name, "name", indent + 1);
    ZUVCdrType_printString(value->role_name, "role_name", indent + 1);
}

// Gives value two newly allocated strings and overwrites its pointers without freeing them, so it
// must not be called on a policy that still owns strings. Each has room for
// DISC_ENTITY_NAME_MAX_LENGTH.
DDS_Boolean DDS_EntityNameQosPolicyPlugin_initialize(DDS_EntityNameQosPolicy *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    value->name = DDS_String_alloc(DISC_ENTITY_NAME_MAX_LENGTH);
    if (value->name == nullptr) {
        DDSLog_warn(SUBMODULE, "DDS_EntityNameQosPolicyPlugin_initialize", DDS_LOG_OUT_OF_RESOURCES_s, "entity name");
        return DDS_BOOLEAN_FALSE;
    }
    value->role_name = DDS_String_alloc(DISC_ENTITY_NAME_MAX_LENGTH);
    // At this point name is already allocated and stays in value, so after a false result the
    // caller still has that string to release.
    if (value->role_name == nullptr) {
        DDSLog_warn(SUBMODULE, "DDS_EntityNameQosPolicyPlugin_initialize", DDS_LOG_OUT_OF_RESOURCES_s,
                    "entity role_name");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_EntityNameQosPolicyPlugin_finalize(DDS_EntityNameQosPolicy *value) {
    if (value == nullptr) return;
    DDS_String_free(value->name);
    DDS_String_free(value->role_name);
    // Clearing both pointers keeps value from referring to freed strings afterwards.
    value->name = nullptr;
    value->role_name = nullptr;
}

void DDS_ServiceQosPolicyPlugin_print(const DDS_ServiceQosPolicy *value, const char *name, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    // The printer reads a DDS_UnsignedLong through its pointer, and an enum need not have that
    // size, so kind is converted into a local first.
    const DDS_UnsignedLong kind = static_cast<DDS_UnsignedLong>(value->kind);
    ZUVCdrType_printUnsignedLong(&kind, "kind", indent + 1);
}

DDS_Boolean DDS_ServiceQosPolicyPlugin_copy(DDS_ServiceQosPolicy *dst, const DDS_ServiceQosPolicy *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    dst->kind = src->kind;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_ServiceQosPolicyPlugin_initialize(DDS_ServiceQosPolicy *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    value->kind = static_cast<DDS_ServiceQosPolicyKind>(0);
    return DDS_BOOLEAN_TRUE;
}

void DDS_Locator_tPlugin_print(const DDS_Locator_t *value, const char *name, DDS_UnsignedLong indent) {
    if (!ownHeader(value, name, indent)) return;
    ZUVCdrType_printLong(&value->kind, "kind", indent + 1);
    ZUVCdrType_printUnsignedLong(&value->port, "port", indent + 1);
    // For N address octets the line takes 10 characters of prefix, 3 for each octet, a newline and
    // a terminator, or 3N + 12, which leaves 4 to spare. With N at 16 that is 60 of 64.
    char line[3 * DDS_LOCATOR_ADDRESS_LENGTH_MAX + 16] = "address:  ";
    size_t used = std::strlen(line);
    for (int i = 0; i < DDS_LOCATOR_ADDRESS_LENGTH_MAX; ++i) {
        // Two digits are forced, so 10 becomes "0a " and each octet adds exactly three characters;
        // used is kept at the terminator, where the next piece must start.
        used += static_cast<size_t>(std::snprintf(line + used, sizeof line - used, "%.2x ", value->address[i]));
    }
    // Supplies the newline that printLine does not add.
    std::snprintf(line + used, sizeof line - used, "\n");
    printLine(indent + 1, line);
}

DDS_Boolean DDS_Locator_tPlugin_copy(DDS_Locator_t *dst, const DDS_Locator_t *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    dst->kind = src->kind;
    dst->port = src->port;
    std::memcpy(dst->address, src->address, sizeof dst->address);
    // The encapsulations go last and their result becomes the result of the whole copy. On false,
    // kind, port and address of dst have already been replaced.
    return DDS_EncapsulationIdSeq_copy_no_alloc(&dst->encapsulations, &src->encapsulations);
}

DDS_Boolean DDS_Locator_tPlugin_initialize(DDS_Locator_t *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    value->kind = 0;
    value->port = 0;
    std::memset(value->address, 0, sizeof value->address);
    // The other members are just zeroed and cannot fail, so the sequence alone decides the result.
    return DDS_EncapsulationIdSeq_initialize(&value->encapsulations);
}

void DDS_Locator_tPlugin_finalize(DDS_Locator_t *value) {
    // The encapsulation sequence is the only member that needs finalising; the rest are plain
    // values.
    if (value != nullptr) DDS_EncapsulationIdSeq_finalize(&value->encapsulations);
}

void DDS_LocatorSeqPlugin_print(const DDS_LocatorSeq *value, const char *name, DDS_UnsignedLong indent) {
    // A null sequence prints nothing, whereas a null locator gets a NULL line.
    if (value == nullptr) return;
    const auto length = static_cast<uint32_t>(DDS_LocatorSeq_get_length(value));
    DDS_Locator_t *contiguous = DDS_LocatorSeq_get_contiguous_bufferI(value);
    // An empty sequence takes this path even without a buffer, and so prints as an empty array.
    // Only one with elements but no contiguous buffer, say length 3 and a null pointer, goes on to
    // the pointer array.
    if (contiguous != nullptr || length == 0) {
        ZUVCdrType_printArray(contiguous, length, sizeof(DDS_Locator_t), printLocator, name, indent);
        return;
    }
    // Here the buffer holds pointers to locators instead of the locators themselves, so the
    // stride-based printer above cannot walk it.
    ZUVCdrType_printPointerArray(reinterpret_cast<const void *const *>(DDS_LocatorSeq_get_discontiguous_bufferI(value)),
                                 length, printLocator, name, indent);
}

}  // extern "C"
