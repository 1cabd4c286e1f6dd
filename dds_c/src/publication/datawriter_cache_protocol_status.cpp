// The writer's cache status and its protocol status (for the writer as a
// whole, towards one matched subscription and towards one destination):
// the record operations, the conversions from and to the core's three
// protocol records, and their text print.
#include <cstring>

#include "dds_c/dds_c_publication_status.h"
#include "publication/publication_helpers.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/log.h"
#include "qolvcore/pres_status.h"
#include "runtime/log_private.h"

namespace {

using qolv::publication::badParameter;

// The protocol counters by group: (public field, core field).
#define QOLV_WRITER_SENT_COUNTERS(X)                           \
    X(pushed_sample_count, pushedSampleCount)                  \
    X(pushed_sample_count_change, pushedSampleCountChange)     \
    X(pushed_sample_bytes, pushedSampleBytes)                  \
    X(pushed_sample_bytes_change, pushedSampleBytesChange)     \
    X(filtered_sample_count, filteredSampleCount)              \
    X(filtered_sample_count_change, filteredSampleCountChange) \
    X(filtered_sample_bytes, filteredSampleBytes)              \
    X(filtered_sample_bytes_change, filteredSampleBytesChange) \
    X(sent_heartbeat_count, sentHeartbeatCount)                \
    X(sent_heartbeat_count_change, sentHeartbeatCountChange)   \
    X(sent_heartbeat_bytes, sentHeartbeatBytes)                \
    X(sent_heartbeat_bytes_change, sentHeartbeatBytesChange)   \
    X(pulled_sample_count, pulledSampleCount)                  \
    X(pulled_sample_count_change, pulledSampleCountChange)     \
    X(pulled_sample_bytes, pulledSampleBytes)                  \
    X(pulled_sample_bytes_change, pulledSampleBytesChange)
// Each list names its fields once, and the operations below pass a macro that says what to do with
// a row. A new row thus reaches the conversions, the comparison and the print together, but both
// structures must have the field. The core's per-destination record has no fields for this group,
// so that conversion sets them to zero.
#define QOLV_WRITER_ACKNACK_COUNTERS(X)                    \
    X(received_ack_count, receivedAckCount)                \
    X(received_ack_count_change, receivedAckCountChange)   \
    X(received_ack_bytes, receivedAckBytes)                \
    X(received_ack_bytes_change, receivedAckBytesChange)   \
    X(received_nack_count, receivedNackCount)              \
    X(received_nack_count_change, receivedNackCountChange) \
    X(received_nack_bytes, receivedNackBytes)              \
    X(received_nack_bytes_change, receivedNackBytesChange)
// This group is copied for all three core records, the per-destination one included, because gaps
// are something the writer sends.
#define QOLV_WRITER_GAP_COUNTERS(X)              \
    X(sent_gap_count, sentGapCount)              \
    X(sent_gap_count_change, sentGapCountChange) \
    X(sent_gap_bytes, sentGapBytes)              \
    X(sent_gap_bytes_change, sentGapBytesChange)
// Absent from the per-destination record, like the acknowledgement group, and set to zero there.
#define QOLV_WRITER_REJECTED_COUNTERS(X)          \
    X(rejected_sample_count, rejectedSampleCount) \
    X(rejected_sample_count_change, rejectedSampleCountChange)
// These fields are pairs of a high and a low half, so the list must be used with the
// QOLV_SEQUENCE_ macros or the sequence print; the plain counter macros do not fit them.
#define QOLV_WRITER_SEQUENCE_NUMBERS(X)                                                          \
    X(first_available_sample_sequence_number, firstAvailableSampleSequenceNumber)                \
    X(last_available_sample_sequence_number, lastAvailableSampleSequenceNumber)                  \
    X(first_unacknowledged_sample_sequence_number, firstUnacknowledgedSampleSequenceNumber)      \
    X(first_available_sample_virtual_sequence_number, firstAvailableSampleVirtualSequenceNumber) \
    X(last_available_sample_virtual_sequence_number, lastAvailableSampleVirtualSequenceNumber)   \
    X(first_unacknowledged_sample_virtual_sequence_number, firstUnacknowledgedSampleVirtualSequenceNumber)
// Unlike the groups above, these counters have no _change partner, so they carry totals only.
#define QOLV_WRITER_FRAGMENT_COUNTERS(X)                       \
    X(pushed_fragment_count, pushedFragmentCount)              \
    X(pushed_fragment_bytes, pushedFragmentBytes)              \
    X(pulled_fragment_count, pulledFragmentCount)              \
    X(pulled_fragment_bytes, pulledFragmentBytes)              \
    X(received_nack_fragment_count, receivedNackFragmentCount) \
    X(received_nack_fragment_bytes, receivedNackFragmentBytes)

// The operation macros rely on the names self, src, dst, indent, a and b in the function that uses
// them, so renaming a parameter there breaks the expansion. Each assignment brings its own
// semicolon, which is why the list calls have none.
#define QOLV_FROM_CORE(PUBLIC, CORE) self->PUBLIC = src->CORE;
#define QOLV_TO_CORE(PUBLIC, CORE)   dst->CORE = self->PUBLIC;
// Ignores the core column, so it works for records that lack the field.
#define QOLV_ZERO(PUBLIC, CORE)      self->PUBLIC = 0;
// Starts with the operator so that rows chain onto an expression already begun. For the gap list,
// true is followed by &&a.sent_gap_count == b.sent_gap_count and so on for each row.
#define QOLV_EQUAL(PUBLIC, CORE)     &&a.PUBLIC == b.PUBLIC
// Expands to two statements per row, so a list call must not stand as the body of an if without
// braces.
#define QOLV_SEQUENCE_FROM_CORE(PUBLIC, CORE) \
    self->PUBLIC.high = src->CORE.high;       \
    self->PUBLIC.low = src->CORE.low;
#define QOLV_SEQUENCE_TO_CORE(PUBLIC, CORE) \
    dst->CORE.high = self->PUBLIC.high;     \
    dst->CORE.low = self->PUBLIC.low;
// For the per-destination record, which has no sequence numbers. Unknown is used instead of zero,
// so the value cannot be taken for a real number.
#define QOLV_SEQUENCE_UNKNOWN(PUBLIC, CORE) self->PUBLIC = DDS_SEQUENCE_NUMBER_UNKNOWN;
#define QOLV_SEQUENCE_EQUAL(PUBLIC, CORE)   &&a.PUBLIC.high == b.PUBLIC.high &&a.PUBLIC.low == b.PUBLIC.low
// The field's own name becomes the printed label, so renaming a public field changes the output.
// The address is passed as a 64-bit integer, which is why send_window_size is left out of the
// lists and printed separately.
#define QOLV_PRINT_COUNTER(PUBLIC, CORE)    ZUVCdrType_printLongLong(&self->PUBLIC, #PUBLIC, indent + 1);
#define QOLV_PRINT_SEQUENCE(PUBLIC, CORE)   DDS_SequenceNumber_tPlugin_print(&self->PUBLIC, #PUBLIC, indent + 1);

// A GUID of four host-order words as a handle of four big-endian words;
// valid when any word is non-zero.
void handleFromGuid(DDS_InstanceHandle_t *handle, const PRESGuid &guid) {
    // The order of the words is part of the format: guidFromHandle rebuilds them in the same
    // order, and swapping two here would name a different reader.
    const uint32_t words[4] = {guid.hostId, guid.appId, guid.instanceId, guid.objectId};
    for (int i = 0; i < 4; ++i) {
        // Shifting instead of copying memory gives the same bytes on hosts of either byte order.
        // Example: a second word 0x0A0B0C0D puts 0x0A in value[4] and 0x0D in value[7].
        handle->value[4 * i] = DDS_Octet(words[i] >> 24);
        handle->value[4 * i + 1] = DDS_Octet(words[i] >> 16);
        handle->value[4 * i + 2] = DDS_Octet(words[i] >> 8);
        handle->value[4 * i + 3] = DDS_Octet(words[i]);
    }
    // Four words of four bytes. The length is 16 even when the handle is marked invalid on the
    // next line.
    handle->length = 16;
    handle->isValid = (words[0] | words[1] | words[2] | words[3]) != 0 ? 1u : 0u;
}

// The reverse; an invalid handle names no reader.
void guidFromHandle(PRESGuid *guid, const DDS_InstanceHandle_t &handle) {
    *guid = PRESGuid{};
    // Leaves the zeroed GUID from the line above, which handleFromGuid turns back into an invalid
    // handle, so "no reader" survives the trip both ways.
    if (!handle.isValid) return;
    uint32_t words[4];
    for (int i = 0; i < 4; ++i) {
        // Each byte is widened to an unsigned 32-bit value before it is shifted; otherwise it
        // would become a signed int, and a top byte of 0x80 or more would not fit. Example: bytes
        // 01 02 03 04 become 0x01020304.
        words[i] = uint32_t(handle.value[4 * i]) << 24 | uint32_t(handle.value[4 * i + 1]) << 16 |
                   uint32_t(handle.value[4 * i + 2]) << 8 | uint32_t(handle.value[4 * i + 3]);
    }
    *guid = PRESGuid{words[0], words[1], words[2], words[3]};
}

// Copies half by half because the public and the core number are different types. It serves the
// keep-duration number, which stands outside the sequence list.
void sequenceFromCore(DDS_SequenceNumber_t *number, const REDASequenceNumber &core) {
    number->high = core.high;
    number->low = core.low;
}

void sequenceToCore(REDASequenceNumber *core, const DDS_SequenceNumber_t &number) {
    core->high = number.high;
    core->low = number.low;
}

// One ready record per status type lets the initialize functions set all fields with a single
// assignment.
const DDS_DataWriterProtocolStatus kProtocolInitial = DDS_DataWriterProtocolStatus_INITIALIZER;
const DDS_DataWriterCacheStatus kCacheInitial = DDS_DataWriterCacheStatus_INITIALIZER;

// "name:" (or a bare line) at indent; false when the record is null (then
// "NULL" is printed too).
bool printHead(const void *self, const char *name, DDS_UnsignedLong indent) {
    ZUVCdrType_printIndent(indent);
    if (name != nullptr) {
        ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "DDS_DataWriterStatus_printI", "%s:\n", name);
    } else {
        ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "DDS_DataWriterStatus_printI", "\n");
    }
    // The heading is already out at this point, so a null record still shows under its name.
    // Callers must stop on false, because they read the record's fields next.
    if (self != nullptr) return true;
    ZUVLogParamString_printWithParams(0, 0, 0, __FILE__, __LINE__, "DDS_DataWriterStatus_printI", "NULL\n");
    return false;
}

}  // namespace

extern "C" {

// ---- Cache status ------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriterCacheStatus_initialize(DDS_DataWriterCacheStatus *self) {
    if (badParameter(self, "self", "DDS_DataWriterCacheStatus_initialize")) return DDS_RETCODE_BAD_PARAMETER;
    *self = kCacheInitial;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataWriterCacheStatus_copy(DDS_DataWriterCacheStatus *self,
                                                const DDS_DataWriterCacheStatus *source) {
    static const char *const METHOD_NAME = "DDS_DataWriterCacheStatus_copy";
    // The parameters are tested in turn, so with both null only self is reported, and the
    // destination is left untouched on failure.
    if (badParameter(self, "self", METHOD_NAME) || badParameter(source, "source", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *self = *source;
    return DDS_RETCODE_OK;
}

// The record holds plain numbers and owns nothing, as the copy by assignment shows, so checking
// the parameter is all there is to do.
DDS_ReturnCode_t DDS_DataWriterCacheStatus_finalize(DDS_DataWriterCacheStatus *self) {
    return badParameter(self, "self", "DDS_DataWriterCacheStatus_finalize") ? DDS_RETCODE_BAD_PARAMETER
                                                                            : DDS_RETCODE_OK;
}

DDS_Boolean DDS_DataWriterCacheStatus_equals(const DDS_DataWriterCacheStatus *left,
                                             const DDS_DataWriterCacheStatus *right) {
    // Two null pointers are equal and a single null differs from any record; past this line both
    // can be dereferenced.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    const DDS_DataWriterCacheStatus &a = *left;
    const DDS_DataWriterCacheStatus &b = *right;
    // Peaks count as much as current values: two records with sample_count 3 but peaks of 5 and 7
    // are not equal.
    return a.sample_count_peak == b.sample_count_peak && a.sample_count == b.sample_count &&
                   a.alive_instance_count == b.alive_instance_count &&
                   a.alive_instance_count_peak == b.alive_instance_count_peak &&
                   a.disposed_instance_count == b.disposed_instance_count &&
                   a.disposed_instance_count_peak == b.disposed_instance_count_peak &&
                   a.unregistered_instance_count == b.unregistered_instance_count &&
                   a.unregistered_instance_count_peak == b.unregistered_instance_count_peak
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// The core keeps the sample count before its peak.
void DDS_DataWriterCacheStatus_from_presentation_status(DDS_DataWriterCacheStatus *self,
                                                        const PRESDataWriterCacheStatus *src) {
    // Neither pointer is checked here or in the other conversions, so callers must pass valid
    // records.
    self->sample_count = src->sampleCount;
    self->sample_count_peak = src->sampleCountPeak;
    self->alive_instance_count = src->aliveInstanceCount;
    self->alive_instance_count_peak = src->aliveInstanceCountPeak;
    self->disposed_instance_count = src->disposedInstanceCount;
    self->disposed_instance_count_peak = src->disposedInstanceCountPeak;
    self->unregistered_instance_count = src->unregisteredInstanceCount;
    self->unregistered_instance_count_peak = src->unregisteredInstanceCountPeak;
}

// Writes back the same eight fields the function above reads, so a round trip keeps every value. A
// field added to one must be added to the other.
void DDS_DataWriterCacheStatus_to_presentation_status(const DDS_DataWriterCacheStatus *self,
                                                      PRESDataWriterCacheStatus *dst) {
    dst->sampleCount = self->sample_count;
    dst->sampleCountPeak = self->sample_count_peak;
    dst->aliveInstanceCount = self->alive_instance_count;
    dst->aliveInstanceCountPeak = self->alive_instance_count_peak;
    dst->disposedInstanceCount = self->disposed_instance_count;
    dst->disposedInstanceCountPeak = self->disposed_instance_count_peak;
    dst->unregisteredInstanceCount = self->unregistered_instance_count;
    dst->unregisteredInstanceCountPeak = self->unregistered_instance_count_peak;
}

void DDS_DataWriterCacheStatus_printI(const DDS_DataWriterCacheStatus *self, const char *name,
                                      DDS_UnsignedLong indent) {
    // A null record ends here with its heading and NULL printed.
    if (!printHead(self, name, indent)) return;
    // The fields are printed one level deeper than the heading, so a status nested in a larger
    // print keeps its shape.
    ZUVCdrType_printLongLong(&self->sample_count, "sample_count", indent + 1);
    ZUVCdrType_printLongLong(&self->sample_count_peak, "sample_count_peak", indent + 1);
    ZUVCdrType_printLongLong(&self->alive_instance_count, "alive_instance_count", indent + 1);
    ZUVCdrType_printLongLong(&self->alive_instance_count_peak, "alive_instance_count_peak", indent + 1);
    ZUVCdrType_printLongLong(&self->disposed_instance_count, "disposed_instance_count", indent + 1);
    ZUVCdrType_printLongLong(&self->disposed_instance_count_peak, "disposed_instance_count_peak", indent + 1);
    ZUVCdrType_printLongLong(&self->unregistered_instance_count, "unregistered_instance_count", indent + 1);
    ZUVCdrType_printLongLong(&self->unregistered_instance_count_peak, "unregistered_instance_count_peak", indent + 1);
}

// ---- Protocol status ----------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriterProtocolStatus_initialize(DDS_DataWriterProtocolStatus *self) {
    if (badParameter(self, "self", "DDS_DataWriterProtocolStatus_initialize")) return DDS_RETCODE_BAD_PARAMETER;
    *self = kProtocolInitial;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataWriterProtocolStatus_copy(DDS_DataWriterProtocolStatus *self,
                                                   const DDS_DataWriterProtocolStatus *source) {
    static const char *const METHOD_NAME = "DDS_DataWriterProtocolStatus_copy";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(source, "source", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *self = *source;
    return DDS_RETCODE_OK;
}

// As with the cache status, nothing is owned: counters, numbers and the handle all lie inside the
// record.
DDS_ReturnCode_t DDS_DataWriterProtocolStatus_finalize(DDS_DataWriterProtocolStatus *self) {
    return badParameter(self, "self", "DDS_DataWriterProtocolStatus_finalize") ? DDS_RETCODE_BAD_PARAMETER
                                                                               : DDS_RETCODE_OK;
}

DDS_Boolean DDS_DataWriterProtocolStatus_equals(const DDS_DataWriterProtocolStatus *left,
                                                const DDS_DataWriterProtocolStatus *right) {
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    const DDS_DataWriterProtocolStatus &a = *left;
    const DDS_DataWriterProtocolStatus &b = *right;
    // The leading true gives the lists something to attach to, since each row begins with its own
    // operator. The window size, the subscription handle and the keep-duration number belong to no
    // list and are compared by hand; a further field outside the lists needs its own line here.
    const bool equal = true QOLV_WRITER_SENT_COUNTERS(QOLV_EQUAL) QOLV_WRITER_ACKNACK_COUNTERS(QOLV_EQUAL)
                           QOLV_WRITER_GAP_COUNTERS(QOLV_EQUAL) QOLV_WRITER_REJECTED_COUNTERS(QOLV_EQUAL)
                               QOLV_WRITER_SEQUENCE_NUMBERS(QOLV_SEQUENCE_EQUAL)
                                   QOLV_WRITER_FRAGMENT_COUNTERS(QOLV_EQUAL) &&
                       a.send_window_size == b.send_window_size &&
                       DDS_InstanceHandle_equals(&a.first_unacknowledged_sample_subscription_handle,
                                                 &b.first_unacknowledged_sample_subscription_handle) &&
                       a.first_unelapsed_keep_duration_sample_sequence_number.high ==
                           b.first_unelapsed_keep_duration_sample_sequence_number.high &&
                       a.first_unelapsed_keep_duration_sample_sequence_number.low ==
                           b.first_unelapsed_keep_duration_sample_sequence_number.low;
    return equal ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_DataWriterProtocolStatus_from_presentation_status(DDS_DataWriterProtocolStatus *self,
                                                           const PRESDataWriterProtocolStatus *src) {
    // Takes over the whole writer's record. Of the three conversions from the core this is the
    // only one that receives a real window size; the others set it to 0.
    QOLV_WRITER_SENT_COUNTERS(QOLV_FROM_CORE)
    QOLV_WRITER_ACKNACK_COUNTERS(QOLV_FROM_CORE)
    QOLV_WRITER_GAP_COUNTERS(QOLV_FROM_CORE)
    QOLV_WRITER_REJECTED_COUNTERS(QOLV_FROM_CORE)
    self->send_window_size = src->sendWindowSize;
    QOLV_WRITER_SEQUENCE_NUMBERS(QOLV_SEQUENCE_FROM_CORE)
    handleFromGuid(&self->first_unacknowledged_sample_subscription_handle, src->firstUnacknowledgedSampleSubscription);
    // Handled on its own because it is not in the sequence list, so each conversion and the print
    // must name it separately.
    sequenceFromCore(&self->first_unelapsed_keep_duration_sample_sequence_number,
                     src->firstUnelapsedKeepDurationSampleSequenceNumber);
    QOLV_WRITER_FRAGMENT_COUNTERS(QOLV_FROM_CORE)
}

void DDS_DataWriterProtocolStatus_to_presentation_status(const DDS_DataWriterProtocolStatus *self,
                                                         PRESDataWriterProtocolStatus *dst) {
    // The mirror of the conversion above, group by group. An invalid subscription handle goes back
    // to the core as a zeroed GUID.
    QOLV_WRITER_SENT_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_ACKNACK_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_GAP_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_REJECTED_COUNTERS(QOLV_TO_CORE)
    dst->sendWindowSize = self->send_window_size;
    QOLV_WRITER_SEQUENCE_NUMBERS(QOLV_SEQUENCE_TO_CORE)
    guidFromHandle(&dst->firstUnacknowledgedSampleSubscription, self->first_unacknowledged_sample_subscription_handle);
    sequenceToCore(&dst->firstUnelapsedKeepDurationSampleSequenceNumber,
                   self->first_unelapsed_keep_duration_sample_sequence_number);
    QOLV_WRITER_FRAGMENT_COUNTERS(QOLV_TO_CORE)
}

void DDS_DataWriterProtocolStatus_from_matched_subscription_presentation_status(
    DDS_DataWriterProtocolStatus *self, const PRESMatchedSubscriptionDataWriterProtocolStatus *src) {
    // Same groups as for the whole writer, but from a different core type, which the macros allow
    // because they go by field name. The window size is not copied from this record and is set to
    // 0, so no earlier value stays behind.
    QOLV_WRITER_SENT_COUNTERS(QOLV_FROM_CORE)
    QOLV_WRITER_ACKNACK_COUNTERS(QOLV_FROM_CORE)
    QOLV_WRITER_GAP_COUNTERS(QOLV_FROM_CORE)
    QOLV_WRITER_REJECTED_COUNTERS(QOLV_FROM_CORE)
    self->send_window_size = 0;
    QOLV_WRITER_SEQUENCE_NUMBERS(QOLV_SEQUENCE_FROM_CORE)
    handleFromGuid(&self->first_unacknowledged_sample_subscription_handle, src->firstUnacknowledgedSampleSubscription);
    sequenceFromCore(&self->first_unelapsed_keep_duration_sample_sequence_number,
                     src->firstUnelapsedKeepDurationSampleSequenceNumber);
    QOLV_WRITER_FRAGMENT_COUNTERS(QOLV_FROM_CORE)
}

void DDS_DataWriterProtocolStatus_to_matched_subscription_presentation_status(
    const DDS_DataWriterProtocolStatus *self, PRESMatchedSubscriptionDataWriterProtocolStatus *dst) {
    // The window size has no place in this conversion and is dropped: a public record with
    // send_window_size 32 comes back through the matched subscription form with 0.
    QOLV_WRITER_SENT_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_ACKNACK_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_GAP_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_REJECTED_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_SEQUENCE_NUMBERS(QOLV_SEQUENCE_TO_CORE)
    guidFromHandle(&dst->firstUnacknowledgedSampleSubscription, self->first_unacknowledged_sample_subscription_handle);
    sequenceToCore(&dst->firstUnelapsedKeepDurationSampleSequenceNumber,
                   self->first_unelapsed_keep_duration_sample_sequence_number);
    QOLV_WRITER_FRAGMENT_COUNTERS(QOLV_TO_CORE)
}

// Towards one destination the core counts only what it sends there.
void DDS_DataWriterProtocolStatus_from_matched_destination_presentation_status(
    DDS_DataWriterProtocolStatus *self, const PRESMatchedDestinationDataWriterProtocolStatus *src) {
    // The sent, gap and fragment groups come from the core and everything else gets a neutral
    // value. Since each field is written, a record reused from an earlier query keeps nothing old.
    QOLV_WRITER_SENT_COUNTERS(QOLV_FROM_CORE)
    QOLV_WRITER_ACKNACK_COUNTERS(QOLV_ZERO)
    QOLV_WRITER_GAP_COUNTERS(QOLV_FROM_CORE)
    QOLV_WRITER_REJECTED_COUNTERS(QOLV_ZERO)
    self->send_window_size = 0;
    QOLV_WRITER_SEQUENCE_NUMBERS(QOLV_SEQUENCE_UNKNOWN)
    self->first_unacknowledged_sample_subscription_handle = DDS_HANDLE_NIL;
    // The nil handle and the unknown number say that there is no answer for a destination, in
    // keeping with the unknown sequence numbers above.
    self->first_unelapsed_keep_duration_sample_sequence_number = DDS_SEQUENCE_NUMBER_UNKNOWN;
    QOLV_WRITER_FRAGMENT_COUNTERS(QOLV_FROM_CORE)
}

void DDS_DataWriterProtocolStatus_to_matched_destination_presentation_status(
    const DDS_DataWriterProtocolStatus *self, PRESMatchedDestinationDataWriterProtocolStatus *dst) {
    // Only the three groups the destination record shares are written. The acknowledgement and
    // rejected counters, the window size and the sequence numbers are lost on this way, so a round
    // trip returns them as zero or unknown.
    QOLV_WRITER_SENT_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_GAP_COUNTERS(QOLV_TO_CORE)
    QOLV_WRITER_FRAGMENT_COUNTERS(QOLV_TO_CORE)
}

void DDS_DataWriterProtocolStatus_printI(const DDS_DataWriterProtocolStatus *self, const char *name,
                                         DDS_UnsignedLong indent) {
    if (!printHead(self, name, indent)) return;
    // The order of the list calls, and of the rows within each list, is the order of the printed
    // lines, so rearranging a list also changes the output.
    QOLV_WRITER_SENT_COUNTERS(QOLV_PRINT_COUNTER)
    QOLV_WRITER_ACKNACK_COUNTERS(QOLV_PRINT_COUNTER)
    QOLV_WRITER_GAP_COUNTERS(QOLV_PRINT_COUNTER)
    QOLV_WRITER_REJECTED_COUNTERS(QOLV_PRINT_COUNTER)
    ZUVCdrType_printLong(&self->send_window_size, "send_window_size", indent + 1);
    // Sequence numbers and the handle are printed by their own type's print function, since
    // neither is a single integer.
    QOLV_WRITER_SEQUENCE_NUMBERS(QOLV_PRINT_SEQUENCE)
    DDS_InstanceHandle_tPlugin_print(&self->first_unacknowledged_sample_subscription_handle,
                                     "first_unacknowledged_sample_subscription_handle", indent + 1);
    DDS_SequenceNumber_tPlugin_print(&self->first_unelapsed_keep_duration_sample_sequence_number,
                                     "first_unelapsed_keep_duration_sample_sequence_number", indent + 1);
    QOLV_WRITER_FRAGMENT_COUNTERS(QOLV_PRINT_COUNTER)
}

}  // extern "C"
