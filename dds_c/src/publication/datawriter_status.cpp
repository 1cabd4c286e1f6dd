// The writer status records: initialize, copy, finalize, equality and
// the conversions from and to the core writer's statuses.
#include <cstring>

#include "dds_c/dds_c_publication_status.h"
#include "publication/publication_helpers.h"
#include "qolvcore/pres_status.h"
#include "runtime/log_private.h"

// Implements the public C operations on the writer's status records. Most records are handled by
// small templates that check the pointers and then assign the whole struct; the incompatible-QoS
// record carries a policy sequence, so it has its own initialize, copy and finalize. Equality goes
// through one null-safe helper that is given a field comparison for the record. The conversions
// move counts field by field and hand instance handles and policies to dedicated converters.
// Unlike initialize, copy and finalize, the conversions do not check their pointers, so callers
// must pass valid ones.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

using qolv::publication::badParameter;

// The operations of a record that owns nothing.
template <typename T>
DDS_ReturnCode_t initializePlain(T *self, const T &initial, const char *method) {
    // The check has to come before the assignment, which dereferences self. The method name is
    // passed in so that one template can serve several public functions and still identify the one
    // that was called.
    if (badParameter(self, "self", method)) return DDS_RETCODE_BAD_PARAMETER;
    *self = initial;
    // Whatever the record held before has been overwritten, so this also serves to reset a used
    // record.
    return DDS_RETCODE_OK;
}

// Copies by struct assignment, which is a full copy only while the record owns nothing. A record
// with a sequence member must not use this template, because both copies would then refer to the
// same elements.
template <typename T>
DDS_ReturnCode_t copyPlain(T *self, const T *source, const char *method) {
    // The checks stop at the first bad pointer, so with two null arguments only self is examined.
    // On failure nothing has been written to the destination.
    if (badParameter(self, "self", method) || badParameter(source, "source", method)) return DDS_RETCODE_BAD_PARAMETER;
    *self = *source;
    return DDS_RETCODE_OK;
}

// There is nothing to release, so only the pointer is checked and the field values stay as they
// were. Taking an untyped pointer lets one function serve each plain record type without a
// template.
DDS_ReturnCode_t finalizePlain(const void *self, const char *method) {
    return badParameter(self, "self", method) ? DDS_RETCODE_BAD_PARAMETER : DDS_RETCODE_OK;
}

// Null-safe equality around the comparison of two records.
template <typename T, typename Compare>
DDS_Boolean equalRecords(const T *left, const T *right, Compare compare) {
    // Two null pointers count as equal and a single null as unequal: (null, null) gives true,
    // (null, record) gives false. After this line both pointers can be dereferenced, which is why
    // the comparisons take references.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // The comparison yields a C++ bool, which is turned into the DDS constants that the C
    // interface returns.
    return compare(*left, *right) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Handles are compared through the DDS function rather than byte by byte, so the rule for equal
// handles stays in one place.
bool sameHandle(const DDS_InstanceHandle_t &a, const DDS_InstanceHandle_t &b) {
    return DDS_InstanceHandle_equals(&a, &b) != 0;
}

// The change since the last reading is part of equality: a total of 5 with a change of 1 differs
// from a total of 5 with a change of 0.
bool sameEvent(const DDS_ReliableWriterCacheEventCount &a, const DDS_ReliableWriterCacheEventCount &b) {
    return a.total_count == b.total_count && a.total_count_change == b.total_count_change;
}

// The core's instance handles have the public layout.
void handleFromCore(DDS_InstanceHandle_t *handle, const PRESInstanceHandle &core) {
    // The destination comes first here and second in the opposite helper, matching the argument
    // order of the function each one wraps.
    DDS_InstanceHandle_tcopy_from_pres_instance_handle(handle, &core);
}

// The source is taken by reference and the destination by pointer, so swapped arguments do not
// compile.
void handleToCore(const DDS_InstanceHandle_t &handle, PRESInstanceHandle *core) {
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(&handle, core);
}

using qolv::publication::kActivityInitial;
using qolv::publication::kCacheChangedInitial;
using qolv::publication::kDeadlineInitial;
using qolv::publication::kLivelinessLostInitial;
using qolv::publication::kMatchedInitial;
using qolv::publication::kServiceRequestInitial;

}  // namespace

extern "C" {

// ---- Liveliness lost ------------------------------------------------------------------

DDS_ReturnCode_t DDS_LivelinessLostStatus_initialize(DDS_LivelinessLostStatus *self) {
    // The starting values come from a shared constant, so a field added to the record also needs
    // its value there.
    return initializePlain(self, kLivelinessLostInitial, "DDS_LivelinessLostStatus_initialize");
}

DDS_ReturnCode_t DDS_LivelinessLostStatus_copy(DDS_LivelinessLostStatus *self, const DDS_LivelinessLostStatus *source) {
    return copyPlain(self, source, "DDS_LivelinessLostStatus_copy");
}

// The record can be initialized or copied into again afterwards, since finalize leaves it
// untouched.
DDS_ReturnCode_t DDS_LivelinessLostStatus_finalize(DDS_LivelinessLostStatus *self) {
    return finalizePlain(self, "DDS_LivelinessLostStatus_finalize");
}

DDS_Boolean DDS_LivelinessLostStatus_equals(const DDS_LivelinessLostStatus *left,
                                            const DDS_LivelinessLostStatus *right) {
    // The comparison is called only after both pointers have passed the null test, so the lambda
    // needs no checks of its own.
    return equalRecords(left, right, [](const DDS_LivelinessLostStatus &a, const DDS_LivelinessLostStatus &b) {
        return a.total_count == b.total_count && a.total_count_change == b.total_count_change;
    });
}

void DDS_LivelinessLostStatus_from_presentation_status(DDS_LivelinessLostStatus *self,
                                                       const PRESLivelinessLostStatus *src) {
    // Each field of the record is assigned here, so the destination does not need to be
    // initialized first.
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
}

void DDS_LivelinessLostStatus_to_presentation_status(const DDS_LivelinessLostStatus *self,
                                                     PRESLivelinessLostStatus *dst) {
    // The exact reverse of the conversion from the core; a field added to one direction must be
    // added to the other, or a round trip loses it.
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
}

// ---- Offered deadline missed ------------------------------------------------------------

DDS_ReturnCode_t DDS_OfferedDeadlineMissedStatus_initialize(DDS_OfferedDeadlineMissedStatus *self) {
    return initializePlain(self, kDeadlineInitial, "DDS_OfferedDeadlineMissedStatus_initialize");
}

DDS_ReturnCode_t DDS_OfferedDeadlineMissedStatus_copy(DDS_OfferedDeadlineMissedStatus *self,
                                                      const DDS_OfferedDeadlineMissedStatus *source) {
    // The instance handle is a value inside the record, so struct assignment carries it along with
    // the counts.
    return copyPlain(self, source, "DDS_OfferedDeadlineMissedStatus_copy");
}

DDS_ReturnCode_t DDS_OfferedDeadlineMissedStatus_finalize(DDS_OfferedDeadlineMissedStatus *self) {
    return finalizePlain(self, "DDS_OfferedDeadlineMissedStatus_finalize");
}

DDS_Boolean DDS_OfferedDeadlineMissedStatus_equals(const DDS_OfferedDeadlineMissedStatus *left,
                                                   const DDS_OfferedDeadlineMissedStatus *right) {
    return equalRecords(left, right,
                        [](const DDS_OfferedDeadlineMissedStatus &a, const DDS_OfferedDeadlineMissedStatus &b) {
                            // The counts are tested first and the handle last, so the handle
                            // comparison is skipped as soon as a count differs.
                            return a.total_count == b.total_count && a.total_count_change == b.total_count_change &&
                                   sameHandle(a.last_instance_handle, b.last_instance_handle);
                        });
}

void DDS_OfferedDeadlineMissedStatus_from_presentation_status(DDS_OfferedDeadlineMissedStatus *self,
                                                              const PRESOfferedDeadlineMissedStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    // The core record holds the handle in its own type, so it goes through the converter instead
    // of a direct assignment.
    handleFromCore(&self->last_instance_handle, src->lastInstanceHandle);
}

void DDS_OfferedDeadlineMissedStatus_to_presentation_status(const DDS_OfferedDeadlineMissedStatus *self,
                                                            PRESOfferedDeadlineMissedStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    handleToCore(self->last_instance_handle, &dst->lastInstanceHandle);
}

// ---- Offered incompatible QoS -------------------------------------------------------------

DDS_ReturnCode_t DDS_OfferedIncompatibleQosStatus_initialize(DDS_OfferedIncompatibleQosStatus *self) {
    // The name is kept in a constant because both the pointer check and the log message below need
    // it.
    static const char *const METHOD_NAME = "DDS_OfferedIncompatibleQosStatus_initialize";
    // Only a null self is rejected here. The assignment that follows replaces the policies member
    // without releasing it, so a record that already holds policies must be finalized before it is
    // initialized again.
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    *self = DDS_OfferedIncompatibleQosStatus_INITIALIZER;
    // The sequence is initialized after the struct assignment, because the assignment would
    // otherwise overwrite the prepared sequence. A failure is logged and returned as a bad
    // parameter, with the plain fields already at their initial values.
    if (!DDS_QosPolicyCountSeq_initialize(&self->policies)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "&self->policies");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

// Struct assignment would make both records refer to the same policy elements, so the plain fields
// are assigned one by one and the list is copied by the sequence's own function. That function
// works on the sequence already in self, so self must have been initialized.
DDS_ReturnCode_t DDS_OfferedIncompatibleQosStatus_copy(DDS_OfferedIncompatibleQosStatus *self,
                                                       const DDS_OfferedIncompatibleQosStatus *source) {
    static const char *const METHOD_NAME = "DDS_OfferedIncompatibleQosStatus_copy";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(source, "source", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // These fields are written before the policy copy is attempted. If that copy fails, self
    // already holds the new counts and last policy, so after an error the caller must not treat it
    // as unchanged.
    self->total_count = source->total_count;
    self->total_count_change = source->total_count_change;
    self->last_policy_id = source->last_policy_id;
    // A policy list that cannot be copied is reported, not passed over.
    if (DDS_QosPolicyCountSeq_copy(&self->policies, &source->policies) == nullptr) {
        // A null result from the sequence copy is the failure signal. It is logged and returned as
        // a lack of resources, which lets callers tell it apart from a null argument.
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "policies");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_OfferedIncompatibleQosStatus_finalize(DDS_OfferedIncompatibleQosStatus *self) {
    if (badParameter(self, "self", "DDS_OfferedIncompatibleQosStatus_finalize")) return DDS_RETCODE_BAD_PARAMETER;
    // The policy sequence is the one member that needs releasing; the counts and the last policy
    // id keep their values.
    DDS_QosPolicyCountSeq_finalize(&self->policies);
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_OfferedIncompatibleQosStatus_equals(const DDS_OfferedIncompatibleQosStatus *left,
                                                    const DDS_OfferedIncompatibleQosStatus *right) {
    return equalRecords(
        left, right, [](const DDS_OfferedIncompatibleQosStatus &a, const DDS_OfferedIncompatibleQosStatus &b) {
            // The policy lists are compared last, so the element comparison is reached only when
            // the three plain fields already agree.
            return a.total_count == b.total_count && a.total_count_change == b.total_count_change &&
                   a.last_policy_id == b.last_policy_id && DDS_QosPolicyCountSeq_equals(&a.policies, &b.policies);
        });
}

// Unlike the conversions of the plain records, this one returns a code, because filling the policy
// sequence can fail. The counts and the last policy id have been written by then, even when an
// error is returned.
DDS_ReturnCode_t DDS_OfferedIncompatibleQosStatus_from_presentation_status(
    DDS_OfferedIncompatibleQosStatus *self, const PRESOfferedIncompatibleQosStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    // The core numbers its policies in its own way, so the id is mapped rather than copied. The
    // mapped value is also what decides below how many slots are used.
    self->last_policy_id = static_cast<DDS_QosPolicyId_t>(DDS_QosPolicyId_from_presentation_idI(src->lastPolicyId));
    // Before the first incompatibility the slots say nothing.
    DDS_QosPolicyCountPresentationEntry entries[PRES_INCOMPATIBLE_QOS_SLOT_COUNT];
    // The fixed core slots are copied into the neutral entry type that the sequence conversion
    // accepts. The array has no initializer, so the loop must fill each slot; the decision on how
    // many count is made afterwards.
    for (int i = 0; i < PRES_INCOMPATIBLE_QOS_SLOT_COUNT; ++i) {
        entries[i].policyId = static_cast<int32_t>(src->policies[i].policyId);
        entries[i].count = src->policies[i].count;
    }
    // This must follow the mapping of the last policy id. With the invalid id, n is 0 and the
    // sequence is converted from no entries; with any other id, each slot is handed over,
    // including those whose count is 0.
    const DDS_Long n = self->last_policy_id == DDS_INVALID_QOS_POLICY_ID ? 0 : PRES_INCOMPATIBLE_QOS_SLOT_COUNT;
    return DDS_QosPolicyCountSeq_from_presentation_sequence(&self->policies, entries, n);
}

// The policy list has any length the caller gave it, while the core has a fixed number of slots,
// so the conversion gets that number as its limit and its result is returned to the caller.
DDS_ReturnCode_t DDS_OfferedIncompatibleQosStatus_to_presentation_status(const DDS_OfferedIncompatibleQosStatus *self,
                                                                         PRESOfferedIncompatibleQosStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    dst->lastPolicyId = DDS_QosPolicyId_to_presentation_idI(self->last_policy_id);
    // The entries start at zero because the loop below copies each of them. A slot the sequence
    // conversion does not write therefore reaches the core as id 0 and count 0 instead of an
    // indeterminate value.
    DDS_QosPolicyCountPresentationEntry entries[PRES_INCOMPATIBLE_QOS_SLOT_COUNT] = {};
    // The result is held back rather than tested here, so that the slots in dst are assigned even
    // when the conversion fails.
    const DDS_ReturnCode_t result =
        DDS_QosPolicyCountSeq_to_presentation_sequence(&self->policies, entries, PRES_INCOMPATIBLE_QOS_SLOT_COUNT);
    for (int i = 0; i < PRES_INCOMPATIBLE_QOS_SLOT_COUNT; ++i) {
        // The entries carry signed ids and the core slots take unsigned ones; the opposite
        // conversion casts the other way, so an id survives the round trip.
        dst->policies[i].policyId = static_cast<uint32_t>(entries[i].policyId);
        dst->policies[i].count = entries[i].count;
    }
    return result;
}

// ---- Publication matched ---------------------------------------------------------------------

DDS_ReturnCode_t DDS_PublicationMatchedStatus_initialize(DDS_PublicationMatchedStatus *self) {
    // Besides the totals, this resets the current count, its change, its peak and the last handle
    // in one assignment.
    return initializePlain(self, kMatchedInitial, "DDS_PublicationMatchedStatus_initialize");
}

DDS_ReturnCode_t DDS_PublicationMatchedStatus_copy(DDS_PublicationMatchedStatus *self,
                                                   const DDS_PublicationMatchedStatus *source) {
    return copyPlain(self, source, "DDS_PublicationMatchedStatus_copy");
}

DDS_ReturnCode_t DDS_PublicationMatchedStatus_finalize(DDS_PublicationMatchedStatus *self) {
    return finalizePlain(self, "DDS_PublicationMatchedStatus_finalize");
}

DDS_Boolean DDS_PublicationMatchedStatus_equals(const DDS_PublicationMatchedStatus *left,
                                                const DDS_PublicationMatchedStatus *right) {
    return equalRecords(left, right, [](const DDS_PublicationMatchedStatus &a, const DDS_PublicationMatchedStatus &b) {
        // The peak takes part as well, so two records with the same current count of 2 are unequal
        // when one has peaked at 2 and the other at 3.
        return a.total_count == b.total_count && a.total_count_change == b.total_count_change &&
               a.current_count == b.current_count && a.current_count_change == b.current_count_change &&
               a.current_count_peak == b.current_count_peak &&
               sameHandle(a.last_subscription_handle, b.last_subscription_handle);
    });
}

void DDS_PublicationMatchedStatus_from_presentation_status(DDS_PublicationMatchedStatus *self,
                                                           const PRESPublicationMatchStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    self->current_count = src->currentCount;
    self->current_count_change = src->currentCountChange;
    // The peak is taken from the core as it stands and not worked out from the current count,
    // since a single reading cannot show an earlier maximum.
    self->current_count_peak = src->currentCountPeak;
    handleFromCore(&self->last_subscription_handle, src->lastSubscriptionHandle);
}

void DDS_PublicationMatchedStatus_to_presentation_status(const DDS_PublicationMatchedStatus *self,
                                                         PRESPublicationMatchStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    dst->currentCount = self->current_count;
    dst->currentCountChange = self->current_count_change;
    dst->currentCountPeak = self->current_count_peak;
    // The handle is written straight into the member of dst, so dst must point to a complete core
    // record.
    handleToCore(self->last_subscription_handle, &dst->lastSubscriptionHandle);
}

// ---- Reliable writer cache changed -------------------------------------------------------------

DDS_Boolean DDS_ReliableWriterCacheEventCount_equals(const DDS_ReliableWriterCacheEventCount *left,
                                                     const DDS_ReliableWriterCacheEventCount *right) {
    // The helper that compares two events already has the needed signature, so it is passed
    // directly. The same helper is used for the whole cache status, which keeps the two notions of
    // equality alike.
    return equalRecords(left, right, sameEvent);
}

// The kind stored in the core count is not read, because the public count has no field for it. The
// caller keeps the kind by choosing which public member receives the count.
void DDS_ReliableWriterCacheEventCount_from_presentation_count(DDS_ReliableWriterCacheEventCount *self,
                                                               const PRESReliableCacheEventCount *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
}

// Since the public count does not know its kind, the caller must supply it. A wrong kind would
// mislabel the event without any error.
void DDS_ReliableWriterCacheEventCount_to_presentation_count(const DDS_ReliableWriterCacheEventCount *self,
                                                             PRESReliableCacheEventCount *dst, DDS_Long kind) {
    dst->kind = kind;
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
}

DDS_ReturnCode_t DDS_ReliableWriterCacheChangedStatus_initialize(DDS_ReliableWriterCacheChangedStatus *self) {
    // The four event counts are nested in the record by value, so the single assignment sets them
    // together with the queue counts.
    return initializePlain(self, kCacheChangedInitial, "DDS_ReliableWriterCacheChangedStatus_initialize");
}

DDS_ReturnCode_t DDS_ReliableWriterCacheChangedStatus_copy(DDS_ReliableWriterCacheChangedStatus *self,
                                                           const DDS_ReliableWriterCacheChangedStatus *source) {
    return copyPlain(self, source, "DDS_ReliableWriterCacheChangedStatus_copy");
}

DDS_ReturnCode_t DDS_ReliableWriterCacheChangedStatus_finalize(DDS_ReliableWriterCacheChangedStatus *self) {
    return finalizePlain(self, "DDS_ReliableWriterCacheChangedStatus_finalize");
}

DDS_Boolean DDS_ReliableWriterCacheChangedStatus_equals(const DDS_ReliableWriterCacheChangedStatus *left,
                                                        const DDS_ReliableWriterCacheChangedStatus *right) {
    return equalRecords(
        left, right, [](const DDS_ReliableWriterCacheChangedStatus &a, const DDS_ReliableWriterCacheChangedStatus &b) {
            // Each event is compared with its counterpart of the same number, so equal counts
            // stored under different events do not make two records equal.
            return sameEvent(a.cache_event_0, b.cache_event_0) && sameEvent(a.cache_event_1, b.cache_event_1) &&
                   sameEvent(a.cache_event_2, b.cache_event_2) && sameEvent(a.cache_event_3, b.cache_event_3) &&
                   a.queue_sample_count == b.queue_sample_count &&
                   a.queue_sample_count_peak == b.queue_sample_count_peak &&
                   a.queue_cumulative_count == b.queue_cumulative_count;
        });
}

// The core's last event kind is not carried over, as the public record has no place for it; the
// opposite conversion has to derive one.
void DDS_ReliableWriterCacheChangedStatus_from_presentation_status(DDS_ReliableWriterCacheChangedStatus *self,
                                                                   const PRESPublicationReliableQueueStatus *src) {
    // The order of this array is the mapping: position i receives the core's event i. Reordering
    // the members here would swap counters silently, and the opposite conversion must use the same
    // order.
    DDS_ReliableWriterCacheEventCount *events[] = {&self->cache_event_0, &self->cache_event_1, &self->cache_event_2,
                                                   &self->cache_event_3};
    // The bound of 4 matches the number of pointers in the array above; an added event must change
    // both.
    for (int i = 0; i < 4; ++i) DDS_ReliableWriterCacheEventCount_from_presentation_count(events[i], &src->event[i]);
    self->queue_sample_count = src->queueSampleCount;
    self->queue_sample_count_peak = src->queueSampleCountPeak;
    self->queue_cumulative_count = src->queueCumulativeCount;
}

// The last event kind is derived from the changes, so a round trip need not restore it. A core
// record with kind 2 and changes 1, 0, 3, 0 comes back with kind 0, because event 0 is tested
// first.
void DDS_ReliableWriterCacheChangedStatus_to_presentation_status(const DDS_ReliableWriterCacheChangedStatus *self,
                                                                 PRESPublicationReliableQueueStatus *dst) {
    const DDS_ReliableWriterCacheEventCount *events[] = {&self->cache_event_0, &self->cache_event_1,
                                                         &self->cache_event_2, &self->cache_event_3};
    // The last event is the first kind that changed (empty and full only
    // when they grew).
    if (self->cache_event_0.total_count_change > 0) {
        // Lower numbers win when several events changed: changes of 1, 0, 5, 0 give 0, although
        // event 2 changed by more.
        dst->lastEventKind = 0;
    } else if (self->cache_event_1.total_count_change > 0) {
        dst->lastEventKind = 1;
    } else if (self->cache_event_2.total_count_change != 0) {
        // Events 2 and 3 also count when they fell. With changes of -1, 0, -3, 0 the first two
        // tests fail, because neither value is above 0, and the kind is 2.
        dst->lastEventKind = 2;
    } else if (self->cache_event_3.total_count_change != 0) {
        dst->lastEventKind = 3;
    } else {
        // Reached when nothing changed, and also when only event 0 or 1 fell: changes of -1, 0, 0,
        // 0 give -1.
        dst->lastEventKind = -1;
    }
    // The index doubles as the kind, so each core slot is labelled with its own position, in the
    // same numbering as the last event kind above.
    for (int i = 0; i < 4; ++i) DDS_ReliableWriterCacheEventCount_to_presentation_count(events[i], &dst->event[i], i);
    dst->queueSampleCount = self->queue_sample_count;
    dst->queueSampleCountPeak = self->queue_sample_count_peak;
    dst->queueCumulativeCount = self->queue_cumulative_count;
}

// ---- Reliable reader activity changed ------------------------------------------------------------

DDS_ReturnCode_t DDS_ReliableReaderActivityChangedStatus_initialize(DDS_ReliableReaderActivityChangedStatus *self) {
    // Both the active and the inactive side start from the shared constant, so neither can be left
    // with an old count.
    return initializePlain(self, kActivityInitial, "DDS_ReliableReaderActivityChangedStatus_initialize");
}

DDS_ReturnCode_t DDS_ReliableReaderActivityChangedStatus_copy(DDS_ReliableReaderActivityChangedStatus *self,
                                                              const DDS_ReliableReaderActivityChangedStatus *source) {
    return copyPlain(self, source, "DDS_ReliableReaderActivityChangedStatus_copy");
}

DDS_ReturnCode_t DDS_ReliableReaderActivityChangedStatus_finalize(DDS_ReliableReaderActivityChangedStatus *self) {
    return finalizePlain(self, "DDS_ReliableReaderActivityChangedStatus_finalize");
}

DDS_Boolean DDS_ReliableReaderActivityChangedStatus_equals(const DDS_ReliableReaderActivityChangedStatus *left,
                                                           const DDS_ReliableReaderActivityChangedStatus *right) {
    return equalRecords(
        left, right,
        [](const DDS_ReliableReaderActivityChangedStatus &a, const DDS_ReliableReaderActivityChangedStatus &b) {
            // Both counts and both changes must agree, so a reader moving from active to inactive
            // makes the records differ even though the sum of the two counts is the same.
            return a.active_count == b.active_count && a.inactive_count == b.inactive_count &&
                   a.active_count_change == b.active_count_change &&
                   a.inactive_count_change == b.inactive_count_change &&
                   sameHandle(a.last_instance_handle, b.last_instance_handle);
        });
}

void DDS_ReliableReaderActivityChangedStatus_from_presentation_status(DDS_ReliableReaderActivityChangedStatus *self,
                                                                      const PRESLivelinessChangedStatus *src) {
    // The core keeps this status as a liveliness record: its alive counts become the active counts
    // and its not-alive counts the inactive ones. The fields have the same kind of value, so a
    // crossed pair would go unnoticed.
    self->active_count = src->aliveCount;
    self->inactive_count = src->notAliveCount;
    self->active_count_change = src->aliveCountChange;
    self->inactive_count_change = src->notAliveCountChange;
    handleFromCore(&self->last_instance_handle, src->lastHandle);
}

void DDS_ReliableReaderActivityChangedStatus_to_presentation_status(const DDS_ReliableReaderActivityChangedStatus *self,
                                                                    PRESLivelinessChangedStatus *dst) {
    dst->aliveCount = self->active_count;
    dst->notAliveCount = self->inactive_count;
    dst->aliveCountChange = self->active_count_change;
    dst->notAliveCountChange = self->inactive_count_change;
    // No public field corresponds to this one, so it is set to a fixed 0; otherwise dst would keep
    // whatever was there before the call.
    dst->reserved = 0;
    handleToCore(self->last_instance_handle, &dst->lastHandle);
}

// ---- Service request accepted ----------------------------------------------------------------------

DDS_ReturnCode_t DDS_ServiceRequestAcceptedStatus_initialize(DDS_ServiceRequestAcceptedStatus *self) {
    return initializePlain(self, kServiceRequestInitial, "DDS_ServiceRequestAcceptedStatus_initialize");
}

DDS_ReturnCode_t DDS_ServiceRequestAcceptedStatus_copy(DDS_ServiceRequestAcceptedStatus *self,
                                                       const DDS_ServiceRequestAcceptedStatus *source) {
    // The service id and the request handle are plain values as well, so the shared copy needs no
    // extra step for them.
    return copyPlain(self, source, "DDS_ServiceRequestAcceptedStatus_copy");
}

DDS_ReturnCode_t DDS_ServiceRequestAcceptedStatus_finalize(DDS_ServiceRequestAcceptedStatus *self) {
    return finalizePlain(self, "DDS_ServiceRequestAcceptedStatus_finalize");
}

DDS_Boolean DDS_ServiceRequestAcceptedStatus_equals(const DDS_ServiceRequestAcceptedStatus *left,
                                                    const DDS_ServiceRequestAcceptedStatus *right) {
    return equalRecords(
        left, right, [](const DDS_ServiceRequestAcceptedStatus &a, const DDS_ServiceRequestAcceptedStatus &b) {
            // The service id is part of equality, so two records with identical counts and handles
            // still differ when they concern different services.
            return a.total_count == b.total_count && a.total_count_change == b.total_count_change &&
                   a.current_count == b.current_count && a.current_count_change == b.current_count_change &&
                   sameHandle(a.last_request_handle, b.last_request_handle) && a.service_id == b.service_id;
        });
}

void DDS_ServiceRequestAcceptedStatus_from_presentation_status(DDS_ServiceRequestAcceptedStatus *self,
                                                               const PRESServiceRequestAcceptedStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    self->current_count = src->currentCount;
    self->current_count_change = src->currentCountChange;
    handleFromCore(&self->last_request_handle, src->lastRequestHandle);
    // The id is passed through unmapped, in contrast to the QoS policy id, which needs a
    // translation between the two numberings.
    self->service_id = src->serviceId;
}

// Each field the opposite conversion reads is written here, so the public values survive a round
// trip through the core record.
void DDS_ServiceRequestAcceptedStatus_to_presentation_status(const DDS_ServiceRequestAcceptedStatus *self,
                                                             PRESServiceRequestAcceptedStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    dst->currentCount = self->current_count;
    dst->currentCountChange = self->current_count_change;
    handleToCore(self->last_request_handle, &dst->lastRequestHandle);
    dst->serviceId = self->service_id;
}

}  // extern "C"
