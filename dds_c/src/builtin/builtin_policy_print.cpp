// Text print of the QoS policies inside the topic, publication and
// subscription samples, member by member, through the core's print
// routines (enumerations print as their numbers), and the in-place copy of
// a subscription's content filter.
#include <cstring>

#include "builtin/builtin_member_conversions.h"
#include "dds_c/dds_c_builtin_topic_members.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/osapi.h"

namespace {

// Taking the kind by value turns an enumeration of any width into a DDS_Long, so the core reads a
// full Long from the address of this copy.
void printEnum(DDS_Long value, const char *name, DDS_UnsignedLong indent) {
    ZUVCdrType_printLong(&value, name, indent);
}

void printSigned(DDS_Long value, const char *name, DDS_UnsignedLong indent) {
    ZUVCdrType_printLong(&value, name, indent);
}

// Fits the short printer to the callback type that ZUVCdrType_printArray takes for its elements.
void printShortElement(const void *value, const char *name, uint32_t indent) {
    ZUVCdrType_printShort(value, name, indent);
}

// The element size of 1 makes the core step byte by byte through the contiguous buffer, for as
// many elements as the sequence's length.
void printOctets(const DDS_OctetSeq &octets, DDS_UnsignedLong indent) {
    ZUVCdrType_printArray(DDS_OctetSeq_get_contiguous_bufferI(&octets),
                          static_cast<uint32_t>(DDS_OctetSeq_get_length(&octets)), 1, ZUVCdrType_printOctet, "value",
                          indent);
}

}  // namespace

extern "C" {

// The members are read only after the header call returns true; a false return ends the print
// before value is dereferenced. The other member-by-member prints here follow the same pattern.
void DDS_DurabilityQosPolicyPlugin_print(const DDS_DurabilityQosPolicy *value, const char *name,
                                         DDS_UnsignedLong indent) {
    if (!qolv::builtin::printOwnHeader(value, name, indent)) return;
    printEnum(value->kind, "kind", indent + 1);
}

void DDS_DurabilityServiceQosPolicyPlugin_print(const DDS_DurabilityServiceQosPolicy *value, const char *name,
                                                DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    DDS_Duration_tPlugin_print(&value->service_cleanup_delay, "service_cleanup_delay", indent + 1);
    printEnum(value->history_kind, "history_kind", indent + 1);
    printSigned(value->history_depth, "history_depth", indent + 1);
    printSigned(value->max_samples, "max_samples", indent + 1);
    printSigned(value->max_instances, "max_instances", indent + 1);
    printSigned(value->max_samples_per_instance, "max_samples_per_instance", indent + 1);
}

// Sets each member to plain zero, the enumeration through a cast. These are blank values to be
// overwritten, not the policy's usable defaults. A null value gives false.
DDS_Boolean DDS_DurabilityServiceQosPolicyPlugin_initialize(DDS_DurabilityServiceQosPolicy *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    value->service_cleanup_delay = {0, 0};
    value->history_kind = static_cast<DDS_HistoryQosPolicyKind>(0);
    value->history_depth = 0;
    value->max_samples = 0;
    value->max_instances = 0;
    value->max_samples_per_instance = 0;
    return DDS_BOOLEAN_TRUE;
}

void DDS_DeadlineQosPolicyPlugin_print(const DDS_DeadlineQosPolicy *value, const char *name, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    DDS_Duration_tPlugin_print(&value->period, "period", indent + 1);
}

void DDS_LatencyBudgetQosPolicyPlugin_print(const DDS_LatencyBudgetQosPolicy *value, const char *name,
                                            DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    DDS_Duration_tPlugin_print(&value->duration, "duration", indent + 1);
}

void DDS_LivelinessQosPolicyPlugin_print(const DDS_LivelinessQosPolicy *value, const char *name,
                                         DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    printEnum(value->kind, "kind", indent + 1);
    DDS_Duration_tPlugin_print(&value->lease_duration, "lease_duration", indent + 1);
    printSigned(value->assertions_per_lease_duration, "assertions_per_lease_duration", indent + 1);
}

void DDS_ReliabilityQosPolicyPlugin_print(const DDS_ReliabilityQosPolicy *value, const char *name,
                                          DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    printEnum(value->kind, "kind", indent + 1);
    DDS_Duration_tPlugin_print(&value->max_blocking_time, "max_blocking_time", indent + 1);
}

void DDS_TransportPriorityQosPolicyPlugin_print(const DDS_TransportPriorityQosPolicy *value, const char *name,
                                                DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    printSigned(value->value, "value", indent + 1);
}

void DDS_LifespanQosPolicyPlugin_print(const DDS_LifespanQosPolicy *value, const char *name, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    DDS_Duration_tPlugin_print(&value->duration, "duration", indent + 1);
}

void DDS_DestinationOrderQosPolicyPlugin_print(const DDS_DestinationOrderQosPolicy *value, const char *name,
                                               DDS_UnsignedLong indent) {
    if (!qolv::builtin::printOwnHeader(value, name, indent)) return;
    printEnum(value->kind, "kind", indent + 1);
    printEnum(value->scope, "scope", indent + 1);
}

// The kind goes through printSigned here, which prints the same as printEnum: both hand a Long to
// the core.
void DDS_HistoryQosPolicyPlugin_print(const DDS_HistoryQosPolicy *value, const char *name, DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    printSigned(value->kind, "kind", indent + 1);
    printSigned(value->depth, "depth", indent + 1);
}

void DDS_ResourceLimitsQosPolicyPlugin_print(const DDS_ResourceLimitsQosPolicy *value, const char *name,
                                             DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    printSigned(value->max_samples, "max_samples", indent + 1);
    printSigned(value->max_instances, "max_instances", indent + 1);
    printSigned(value->max_samples_per_instance, "max_samples_per_instance", indent + 1);
    printSigned(value->initial_samples, "initial_samples", indent + 1);
    printSigned(value->initial_instances, " initial_instances", indent + 1);
}

// The core prints the whole policy, header included, so no indent is added here.
void DDS_OwnershipQosPolicyPlugin_print(const DDS_OwnershipQosPolicy *value, const char *name,
                                        DDS_UnsignedLong indent) {
    DISCBuiltin_printOwnershipQosPolicy(value, name, indent);
}

void DDS_TopicDataQosPolicyPlugin_print(const DDS_TopicDataQosPolicy *value, const char *name,
                                        DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    printOctets(value->value, indent + 1);
}

// Prints two levels: the representation ids sit at indent + 1, and the compression settings open a
// nested block there whose members sit at indent + 2. With indent 0 that gives 1 and 2.
void DDS_DataRepresentationQosPolicyPlugin_print(const DDS_DataRepresentationQosPolicy *value, const char *name,
                                                 DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(value, name, indent)) return;
    // The element size and the printer must agree: the core advances by sizeof the id, and
    // printShortElement reads a short at each step.
    ZUVCdrType_printArray(DDS_DataRepresentationIdSeq_get_contiguous_bufferI(&value->value),
                          static_cast<uint32_t>(DDS_DataRepresentationIdSeq_get_length(&value->value)),
                          sizeof(DDS_DataRepresentationId_t), printShortElement, "value", indent + 1);
    const DDS_CompressionSettings &c = value->compression_settings;
    // A false return here skips just the compression members, as the ids above are already
    // printed.
    if (!ZUVCdrType_printPreamble(&c, "compression_settings", indent + 1)) return;
    ZUVCdrType_printUnsignedLong(&c.compression_ids, "compression_ids", indent + 2);
    ZUVCdrType_printUnsignedLong(&c.writer_compression_level, "writer_compression_level", indent + 2);
    ZUVCdrType_printLong(&c.writer_compression_threshold, "writer_compression_threshold", indent + 2);
}

}  // extern "C"

// ---- Content filter copy ---------------------------------------------------------------

namespace {

// Both limits count characters without the terminator, so the lent buffers they describe hold 257
// and 256 bytes.
constexpr size_t kFilterNameMax = 256;
constexpr size_t kFilterExpressionMax = 255;

// Copies src into the existing dst when both exist, src has at most max
// characters and dst has room for it (its heap block, or else the pool
// buffer of max characters the built-in readers lend).
bool copyInPlace(char *dst, const char *src, size_t max) {
    // A missing source string counts as a failure, not as an empty string, so the caller's whole
    // copy then returns false.
    if (dst == nullptr || src == nullptr) return false;
    const size_t length = std::strlen(src);
    // With the expression limit of 255, a text of 255 characters passes and one of 256 is refused.
    // Nothing is ever cut short.
    if (length > max) return false;
    const size_t block = ZUVOsapiHeap_probeBlockSize(dst);
    // A probe result of 0 means that dst is not taken as a heap block, and the room is then
    // assumed from max. dst must really have that many bytes in this case.
    const size_t room = block != 0 ? block : max + 1;
    // The extra 1 is the terminator: in a block of 8 bytes, 7 characters fit and 8 do not.
    if (length + 1 > room) return false;
    std::memcpy(dst, src, length + 1);
    return true;
}

}  // namespace

extern "C" {

// Needs a dst whose four strings already point to buffers, because nothing is allocated on this
// path. The steps run in order and stop at the first failure, so a false result can leave dst with
// some strings new and others old.
DDS_Boolean DDS_ContentFilterProperty_tPlugin_copy(DDS_ContentFilterProperty_t *dst,
                                                   const DDS_ContentFilterProperty_t *src) {
    if (dst == nullptr || src == nullptr) return DDS_BOOLEAN_FALSE;
    if (!copyInPlace(dst->content_filter_topic_name, src->content_filter_topic_name, kFilterNameMax) ||
        !copyInPlace(dst->related_topic_name, src->related_topic_name, kFilterNameMax) ||
        !copyInPlace(dst->filter_class_name, src->filter_class_name, kFilterNameMax) ||
        !copyInPlace(dst->filter_expression, src->filter_expression, kFilterExpressionMax)) {
        return DDS_BOOLEAN_FALSE;
    }
    // The parameters also go into storage that dst already has; the result of this last step is
    // the result of the whole copy.
    return DDS_StringSeq_copy_no_alloc(&dst->expression_parameters, &src->expression_parameters);
}

// Sets up the parameter sequence alone. The four string pointers stay as they were, and the copy
// above refuses them while they are null.
DDS_Boolean DDS_ContentFilterProperty_tPlugin_initialize(DDS_ContentFilterProperty_t *value) {
    if (value == nullptr) return DDS_BOOLEAN_FALSE;
    return DDS_StringSeq_initialize(&value->expression_parameters);
}

// Releases the parameter sequence but not the four strings, which stay with whoever supplied their
// buffers. A null value is ignored.
void DDS_ContentFilterProperty_tPlugin_finalize(DDS_ContentFilterProperty_t *value) {
    if (value != nullptr) DDS_StringSeq_finalize(&value->expression_parameters);
}

}  // extern "C"
