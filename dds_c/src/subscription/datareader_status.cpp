// The data reader's status records: initial values, copies, equality and
// the conversions to and from the core's records.
#include <cstring>

#include "dds_c/dds_c_datareader_status.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/pres_status.h"
#include "runtime/log_private.h"

// Gives each public reader status the same set of operations: initialize, copy, finalize, equals
// and conversion in both directions between the public and the core record. Plain records go
// through shared templates that check for null and then assign or compare whole values; the
// incompatible QoS status is handled by hand because its policy list needs its own initialize,
// copy and finalize. Reasons and policy ids are translated, not just copied, and an unknown reason
// is logged and replaced. The long cache and protocol records are driven by field lists, so that
// conversion, comparison and printing follow the same names.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// Returns true when the caller has to stop. The method name is handed down from the public
// function, so the log names that function and not this helper.
bool badSelf(const void *self, const char *method) {
    if (self != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return true;
}

bool badPair(const void *self, const void *source, const char *method) {
    if (self != nullptr && source != nullptr) return false;
    // Only one argument is named in the log: with both pointers null it is self.
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "source");
    return true;
}

// The value operations of a record that owns nothing.
template <typename Record>
DDS_ReturnCode_t initializeValue(Record *self, const Record &initial, const char *method) {
    // The old contents of self are not read, so uninitialized memory is acceptable here. Plain
    // assignment is enough because these records own no memory.
    if (badSelf(self, method)) return DDS_RETCODE_BAD_PARAMETER;
    *self = initial;
    return DDS_RETCODE_OK;
}

// Overwrites the whole record by assignment. Use it only for types without owned members: a
// sequence copied this way would leave two records sharing one buffer.
template <typename Record>
DDS_ReturnCode_t copyValue(Record *self, const Record *source, const char *method) {
    if (badPair(self, source, method)) return DDS_RETCODE_BAD_PARAMETER;
    *self = *source;
    return DDS_RETCODE_OK;
}

// There is nothing to release, so this only checks the pointer and leaves the record's values as
// they were.
DDS_ReturnCode_t finalizeValue(const void *self, const char *method) {
    return badSelf(self, method) ? DDS_RETCODE_BAD_PARAMETER : DDS_RETCODE_OK;
}

// Two nulls are equal, a null and a record are not; else compare.
template <typename Record, typename Compare>
DDS_Boolean equalsWith(const Record *left, const Record *right, Compare compare) {
    // The pointer comparison decides the null cases: null and null are the same pointer and give
    // true, null and a record give false. After this line the comparison function can rely on two
    // valid references.
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return compare(*left, *right) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Handles are compared through their own equality function, so the status comparisons do not
// depend on how a handle is laid out.
bool sameHandle(const DDS_InstanceHandle_t &left, const DDS_InstanceHandle_t &right) {
    return DDS_InstanceHandle_equals(&left, &right) != DDS_BOOLEAN_FALSE;
}

// Records of 64-bit counts only compare as arrays of them.
template <typename Record>
bool sameCounts(const Record &left, const Record &right) {
    // This checks the size only, not the member types. A type used here must still consist of
    // nothing but 64-bit counts, because the bytes of any padding would take part in the
    // comparison.
    static_assert(sizeof(Record) % sizeof(DDS_LongLong) == 0);
    return std::memcmp(&left, &right, sizeof(Record)) == 0;
}

// Rejection reasons: public value at the core's index.
constexpr DDS_SampleRejectedStatusKind kRejectedReasons[] = {
    DDS_NOT_REJECTED,
    DDS_REJECTED_BY_INSTANCES_LIMIT,
    DDS_REJECTED_BY_SAMPLES_LIMIT,
    DDS_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT,
    DDS_REJECTED_BY_REMOTE_WRITERS_LIMIT,
    DDS_REJECTED_BY_REMOTE_WRITERS_PER_INSTANCE_LIMIT,
    DDS_REJECTED_BY_SAMPLES_PER_REMOTE_WRITER_LIMIT,
};
// Derived from the table, so a new reason extends the accepted range by itself. With the seven
// entries above, core values 0 to 6 are valid.
constexpr int32_t kRejectedReasonCount = int32_t(sizeof(kRejectedReasons) / sizeof(kRejectedReasons[0]));

// Both ends are included. Core and public lost reasons are treated as the same numbers, which is
// why a range test does the work that a table does for rejected samples.
bool isLostReason(int32_t reason) { return reason >= DDS_NOT_LOST && reason <= DDS_LOST_BY_LAST_REASON; }

}  // namespace

extern "C" {

// ---- Requested deadline missed --------------------------------------------------------

DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_initialize(DDS_RequestedDeadlineMissedStatus *self) {
    // The initializer macro expands to a braced list, so writing the type in front of it builds a
    // temporary that the helper can assign from.
    return initializeValue(self, DDS_RequestedDeadlineMissedStatus DDS_RequestedDeadlineMissedStatus_INITIALIZER,
                           __func__);
}

DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_copy(DDS_RequestedDeadlineMissedStatus *self,
                                                        const DDS_RequestedDeadlineMissedStatus *source) {
    return copyValue(self, source, __func__);
}

// Optional in effect, since no memory is held, but it still returns BAD_PARAMETER for null like
// the other finalize functions.
DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_finalize(DDS_RequestedDeadlineMissedStatus *self) {
    return finalizeValue(self, __func__);
}

DDS_Boolean DDS_RequestedDeadlineMissedStatus_equals(const DDS_RequestedDeadlineMissedStatus *left,
                                                     const DDS_RequestedDeadlineMissedStatus *right) {
    // The change counter is part of equality: a total of 5 with a change of 1 differs from a total
    // of 5 with a change of 0.
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               sameHandle(l.last_instance_handle, r.last_instance_handle);
    });
}

// Neither pointer is checked in the conversions, unlike in the functions above, so callers must
// pass valid records. The handle needs its own conversion, while the counts are copied as they
// are.
void DDS_RequestedDeadlineMissedStatus_from_presentation_status(DDS_RequestedDeadlineMissedStatus *self,
                                                                const PRESRequestedDeadlineMissedStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    DDS_InstanceHandle_tcopy_from_pres_instance_handle(&self->last_instance_handle, &src->lastInstanceHandle);
}

void DDS_RequestedDeadlineMissedStatus_to_presentation_status(const DDS_RequestedDeadlineMissedStatus *self,
                                                              PRESRequestedDeadlineMissedStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(&self->last_instance_handle, &dst->lastInstanceHandle);
}

// ---- Requested incompatible QoS -------------------------------------------------------

DDS_ReturnCode_t DDS_RequestedIncompatibleQosStatus_initialize(DDS_RequestedIncompatibleQosStatus *self) {
    // The fields are set one by one because the policy list has to be initialized by its own
    // function. Run this before copy, finalize or a conversion from the core, since those work on
    // the list as they find it.
    if (badSelf(self, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    self->total_count = 0;
    self->total_count_change = 0;
    self->last_policy_id = DDS_INVALID_QOS_POLICY_ID;
    // A false result means that the list is not usable, so the record must not be used as an
    // initialized one even though its counts are already set.
    if (!DDS_QosPolicyCountSeq_initialize(&self->policies)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "&self->policies");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_RequestedIncompatibleQosStatus_copy(DDS_RequestedIncompatibleQosStatus *self,
                                                         const DDS_RequestedIncompatibleQosStatus *source) {
    // Self must already be initialized, since its own list receives the copied policies. The
    // counts and the last policy are written first, so after OUT_OF_RESOURCES self holds new
    // counts beside a list that was not fully copied.
    if (badPair(self, source, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    self->total_count = source->total_count;
    self->total_count_change = source->total_count_change;
    self->last_policy_id = source->last_policy_id;
    // A list that cannot be copied is reported: the copy would otherwise
    // claim counts whose policies it does not name.
    if (DDS_QosPolicyCountSeq_copy(&self->policies, &source->policies) == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_COPY_FAILURE_s, "policies");
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_RequestedIncompatibleQosStatus_finalize(DDS_RequestedIncompatibleQosStatus *self) {
    if (badSelf(self, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // The list is the only member that needs releasing. The counts and the last policy id keep
    // their values.
    DDS_QosPolicyCountSeq_finalize(&self->policies);
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_RequestedIncompatibleQosStatus_equals(const DDS_RequestedIncompatibleQosStatus *left,
                                                      const DDS_RequestedIncompatibleQosStatus *right) {
    // The cheap scalar members are compared first, and the policy lists are walked only when those
    // agree.
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               l.last_policy_id == r.last_policy_id &&
               DDS_QosPolicyCountSeq_equals(&l.policies, &r.policies) != DDS_BOOLEAN_FALSE;
    });
}

// Fills the public list from the core's fixed array of policy slots. The list in self is not
// initialized here, so self must have been through initialize. The return value is that of the
// list conversion.
int DDS_RequestedIncompatibleQosStatus_from_presentation_status(DDS_RequestedIncompatibleQosStatus *self,
                                                                const PRESRequestedIncompatibleQosStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    // Translated before the list, because the number of slots to read below depends on the public
    // id.
    self->last_policy_id = static_cast<DDS_QosPolicyId_t>(DDS_QosPolicyId_from_presentation_idI(src->lastPolicyId));
    // The cast below reinterprets the core's slots as the entry type that the sequence functions
    // take. Equal size is what the compiler can check here; the order and types of the members
    // have to be kept in step by hand.
    static_assert(sizeof(src->policies[0]) == sizeof(DDS_QosPolicyCountPresentationEntry));
    // With no valid last policy there is nothing to report, so zero slots are read and the array's
    // contents are ignored. Otherwise the whole fixed array is offered, not just the slots in use.
    const DDS_Long n = self->last_policy_id != DDS_INVALID_QOS_POLICY_ID ? PRES_INCOMPATIBLE_QOS_SLOT_COUNT : 0;
    return DDS_QosPolicyCountSeq_from_presentation_sequence(
        &self->policies, reinterpret_cast<const DDS_QosPolicyCountPresentationEntry *>(src->policies), n);
}

// Reverse of the conversion above: the variable-length public list goes into the core's fixed
// array, with the slot count passed as its capacity. The result of the list conversion is returned
// to the caller.
int DDS_RequestedIncompatibleQosStatus_to_presentation_status(const DDS_RequestedIncompatibleQosStatus *self,
                                                              PRESRequestedIncompatibleQosStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    dst->lastPolicyId = DDS_QosPolicyId_to_presentation_idI(self->last_policy_id);
    // The array is cleared first so that slots without a matching entry in the public list read as
    // zero and not as leftovers from an earlier use of dst.
    std::memset(dst->policies, 0, sizeof(dst->policies));
    return DDS_QosPolicyCountSeq_to_presentation_sequence(
        &self->policies, reinterpret_cast<DDS_QosPolicyCountPresentationEntry *>(dst->policies),
        PRES_INCOMPATIBLE_QOS_SLOT_COUNT);
}

// ---- Sample rejected ------------------------------------------------------------------

DDS_ReturnCode_t DDS_SampleRejectedStatus_initialize(DDS_SampleRejectedStatus *self) {
    return initializeValue(self, DDS_SampleRejectedStatus DDS_SampleRejectedStatus_INITIALIZER, __func__);
}

DDS_ReturnCode_t DDS_SampleRejectedStatus_copy(DDS_SampleRejectedStatus *self, const DDS_SampleRejectedStatus *source) {
    return copyValue(self, source, __func__);
}

DDS_ReturnCode_t DDS_SampleRejectedStatus_finalize(DDS_SampleRejectedStatus *self) {
    return finalizeValue(self, __func__);
}

DDS_Boolean DDS_SampleRejectedStatus_equals(const DDS_SampleRejectedStatus *left,
                                            const DDS_SampleRejectedStatus *right) {
    // The reason takes part, so two records with the same counts and handle still differ when the
    // last rejection had another cause.
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               l.last_reason == r.last_reason && sameHandle(l.last_instance_handle, r.last_instance_handle);
    });
}

// Returns 0 on success and 1 for an unknown reason. Counts and handle are converted before the
// reason is examined, so they are valid in both cases.
int DDS_SampleRejectedStatus_from_presentation_status(DDS_SampleRejectedStatus *self,
                                                      const PRESSampleRejectedStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    DDS_InstanceHandle_tcopy_from_pres_instance_handle(&self->last_instance_handle, &src->lastInstanceHandle);
    // The core's value is about to index the table, so both negative and too large values must be
    // stopped here. A value of 7 is already one past the last entry.
    if (src->lastReason < 0 || src->lastReason >= kRejectedReasonCount) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "SampleRejectedStatus (unknown kind)");
        self->last_reason = DDS_NOT_REJECTED;
        return 1;
    }
    // For example, core reason 3 yields DDS_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT. The entries'
    // order in the table is therefore part of the contract with the core and must not be
    // rearranged.
    self->last_reason = kRejectedReasons[src->lastReason];
    return 0;
}

int DDS_SampleRejectedStatus_to_presentation_status(const DDS_SampleRejectedStatus *self,
                                                    PRESSampleRejectedStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(&self->last_instance_handle, &dst->lastInstanceHandle);
    // Searches the same table backwards, so both directions stay consistent without a second
    // table. DDS_REJECTED_BY_SAMPLES_LIMIT is found at index 2, and 2 is what the core receives.
    for (int32_t core = 0; core < kRejectedReasonCount; ++core) {
        if (kRejectedReasons[core] == self->last_reason) {
            dst->lastReason = core;
            return 0;
        }
    }
    DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, "SampleRejectedStatus (unknown kind)");
    // An unknown public reason still leaves a definite core value in dst. Only the return value of
    // 1 tells it from a real samples-limit rejection, so callers have to check it.
    dst->lastReason = PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT;
    return 1;
}

// ---- Liveliness changed ---------------------------------------------------------------

DDS_ReturnCode_t DDS_LivelinessChangedStatus_initialize(DDS_LivelinessChangedStatus *self) {
    return initializeValue(self, DDS_LivelinessChangedStatus DDS_LivelinessChangedStatus_INITIALIZER, __func__);
}

DDS_ReturnCode_t DDS_LivelinessChangedStatus_copy(DDS_LivelinessChangedStatus *self,
                                                  const DDS_LivelinessChangedStatus *source) {
    return copyValue(self, source, __func__);
}

DDS_ReturnCode_t DDS_LivelinessChangedStatus_finalize(DDS_LivelinessChangedStatus *self) {
    return finalizeValue(self, __func__);
}

DDS_Boolean DDS_LivelinessChangedStatus_equals(const DDS_LivelinessChangedStatus *left,
                                               const DDS_LivelinessChangedStatus *right) {
    // The two current counts and their changes are compared separately: one writer alive and none
    // lost is not equal to none alive and one lost, although the sums match.
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.alive_count == r.alive_count && l.not_alive_count == r.not_alive_count &&
               l.alive_count_change == r.alive_count_change && l.not_alive_count_change == r.not_alive_count_change &&
               sameHandle(l.last_publication_handle, r.last_publication_handle);
    });
}

// There is no enumerated reason in this status, so the conversion cannot fail and returns nothing.
// Only the handle goes through a conversion function.
void DDS_LivelinessChangedStatus_from_presentation_status(DDS_LivelinessChangedStatus *self,
                                                          const PRESLivelinessChangedStatus *src) {
    self->alive_count = src->aliveCount;
    self->not_alive_count = src->notAliveCount;
    self->alive_count_change = src->aliveCountChange;
    self->not_alive_count_change = src->notAliveCountChange;
    DDS_InstanceHandle_tcopy_from_pres_instance_handle(&self->last_publication_handle, &src->lastHandle);
}

void DDS_LivelinessChangedStatus_to_presentation_status(const DDS_LivelinessChangedStatus *self,
                                                        PRESLivelinessChangedStatus *dst) {
    dst->aliveCount = self->alive_count;
    dst->notAliveCount = self->not_alive_count;
    dst->aliveCountChange = self->alive_count_change;
    dst->notAliveCountChange = self->not_alive_count_change;
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(&self->last_publication_handle, &dst->lastHandle);
}

// ---- Subscription matched -------------------------------------------------------------

DDS_ReturnCode_t DDS_SubscriptionMatchedStatus_initialize(DDS_SubscriptionMatchedStatus *self) {
    return initializeValue(self, DDS_SubscriptionMatchedStatus DDS_SubscriptionMatchedStatus_INITIALIZER, __func__);
}

DDS_ReturnCode_t DDS_SubscriptionMatchedStatus_copy(DDS_SubscriptionMatchedStatus *self,
                                                    const DDS_SubscriptionMatchedStatus *source) {
    return copyValue(self, source, __func__);
}

DDS_ReturnCode_t DDS_SubscriptionMatchedStatus_finalize(DDS_SubscriptionMatchedStatus *self) {
    return finalizeValue(self, __func__);
}

DDS_Boolean DDS_SubscriptionMatchedStatus_equals(const DDS_SubscriptionMatchedStatus *left,
                                                 const DDS_SubscriptionMatchedStatus *right) {
    // The peak is compared too, so two readers with the same current matches differ when one of
    // them had more matches earlier.
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               l.current_count == r.current_count && l.current_count_peak == r.current_count_peak &&
               l.current_count_change == r.current_count_change &&
               sameHandle(l.last_publication_handle, r.last_publication_handle);
    });
}

// The core's type is named slightly differently from the public one, but the members correspond
// one to one. The peak is taken from the core and not recomputed from the current count.
void DDS_SubscriptionMatchedStatus_from_presentation_status(DDS_SubscriptionMatchedStatus *self,
                                                            const PRESSubscriptionMatchStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    self->current_count = src->currentCount;
    self->current_count_peak = src->currentCountPeak;
    self->current_count_change = src->currentCountChange;
    DDS_InstanceHandle_tcopy_from_pres_instance_handle(&self->last_publication_handle, &src->lastPublicationHandle);
}

void DDS_SubscriptionMatchedStatus_to_presentation_status(const DDS_SubscriptionMatchedStatus *self,
                                                          PRESSubscriptionMatchStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    dst->currentCount = self->current_count;
    dst->currentCountPeak = self->current_count_peak;
    dst->currentCountChange = self->current_count_change;
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(&self->last_publication_handle, &dst->lastPublicationHandle);
}

// ---- Sample lost ----------------------------------------------------------------------

DDS_ReturnCode_t DDS_SampleLostStatus_initialize(DDS_SampleLostStatus *self) {
    return initializeValue(self, DDS_SampleLostStatus DDS_SampleLostStatus_INITIALIZER, __func__);
}

DDS_ReturnCode_t DDS_SampleLostStatus_copy(DDS_SampleLostStatus *self, const DDS_SampleLostStatus *source) {
    return copyValue(self, source, __func__);
}

DDS_ReturnCode_t DDS_SampleLostStatus_finalize(DDS_SampleLostStatus *self) { return finalizeValue(self, __func__); }

DDS_Boolean DDS_SampleLostStatus_equals(const DDS_SampleLostStatus *left, const DDS_SampleLostStatus *right) {
    // This status has no instance handle, so the two counts and the reason decide equality alone.
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               l.last_reason == r.last_reason;
    });
}

// Same contract as the rejected-sample conversion: 0 on success, 1 for an unknown reason, with the
// counts filled in either way.
int DDS_SampleLostStatus_from_presentation_status(DDS_SampleLostStatus *self, const PRESSampleLostStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    if (!isLostReason(src->lastReason)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "SampleLostStatus (unknown kind)");
        // A defined value replaces the unknown one, so no number outside the enumeration reaches
        // the public field.
        self->last_reason = DDS_NOT_LOST;
        return 1;
    }
    self->last_reason = static_cast<DDS_SampleLostStatusKind>(src->lastReason);
    return 0;
}

int DDS_SampleLostStatus_to_presentation_status(const DDS_SampleLostStatus *self, PRESSampleLostStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    // Converted to a plain integer first, so that the range test also works on a field holding a
    // number outside the enumeration.
    const auto reason = static_cast<int32_t>(self->last_reason);
    if (!isLostReason(reason)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "SampleLostStatus (unknown kind)");
        // The caller gets a valid core reason along with the return value of 1, and the counts
        // written above stay in place.
        dst->lastReason = PRES_SAMPLE_NOT_LOST;
        return 1;
    }
    dst->lastReason = reason;
    return 0;
}

// ---- Cache ----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataReaderCacheStatus_initialize(DDS_DataReaderCacheStatus *self) {
    return initializeValue(self, DDS_DataReaderCacheStatus DDS_DataReaderCacheStatus_INITIALIZER, __func__);
}

DDS_ReturnCode_t DDS_DataReaderCacheStatus_copy(DDS_DataReaderCacheStatus *self,
                                                const DDS_DataReaderCacheStatus *source) {
    return copyValue(self, source, __func__);
}

DDS_ReturnCode_t DDS_DataReaderCacheStatus_finalize(DDS_DataReaderCacheStatus *self) {
    return finalizeValue(self, __func__);
}

DDS_Boolean DDS_DataReaderCacheStatus_equals(const DDS_DataReaderCacheStatus *left,
                                             const DDS_DataReaderCacheStatus *right) {
    // The whole record is compared at once, without the field list below. A new 64-bit count in
    // the record is included without a change here, whereas conversion and printing need a new row
    // in the list.
    return equalsWith(left, right, [](const auto &l, const auto &r) { return sameCounts(l, r); });
}

// The cache counts by name, in print order (sample_count first, then the
// record's order); the core's loaned-sample count has no public counterpart.
#define DDS_READER_CACHE_FIELDS(X)                                                                  \
    X(sample_count, sampleCount)                                                                    \
    X(sample_count_peak, sampleCountPeak)                                                           \
    X(old_source_timestamp_dropped_sample_count, oldSourceTimestampDroppedSampleCount)              \
    X(tolerance_source_timestamp_dropped_sample_count, toleranceSourceTimestampDroppedSampleCount)  \
    X(ownership_dropped_sample_count, ownershipDroppedSampleCount)                                  \
    X(content_filter_dropped_sample_count, contentFilterDroppedSampleCount)                         \
    X(time_based_filter_dropped_sample_count, timeBasedFilterDroppedSampleCount)                    \
    X(expired_dropped_sample_count, expiredDroppedSampleCount)                                      \
    X(virtual_duplicate_dropped_sample_count, virtualDuplicateDroppedSampleCount)                   \
    X(replaced_dropped_sample_count, replacedDroppedSampleCount)                                    \
    X(writer_removed_batch_sample_dropped_sample_count, writerRemovedBatchSampleDroppedSampleCount) \
    X(total_samples_dropped_by_instance_replacement, totalSamplesDroppedByInstanceReplacement)      \
    X(alive_instance_count, aliveInstanceCount)                                                     \
    X(alive_instance_count_peak, aliveInstanceCountPeak)                                            \
    X(no_writers_instance_count, noWritersInstanceCount)                                            \
    X(no_writers_instance_count_peak, noWritersInstanceCountPeak)                                   \
    X(disposed_instance_count, disposedInstanceCount)                                               \
    X(disposed_instance_count_peak, disposedInstanceCountPeak)                                      \
    X(detached_instance_count, detachedInstanceCount)                                               \
    X(detached_instance_count_peak, detachedInstanceCountPeak)                                      \
    X(compressed_sample_count, compressedSampleCount)

void DDS_DataReaderCacheStatus_from_presentation_status(DDS_DataReaderCacheStatus *self,
                                                        const PRESDataReaderCacheStatus *src) {
#define FROM_CORE(PUBLIC, CORE) self->PUBLIC = src->CORE;
    // Each row of the list becomes one assignment, such as self->sample_count = src->sampleCount.
    // The macro supplies its own semicolon, so none follows the list.
    DDS_READER_CACHE_FIELDS(FROM_CORE)
#undef FROM_CORE
}

// Writes only the members named in the list and does not clear dst first. The core's loaned-sample
// count thus keeps whatever the caller had stored there.
void DDS_DataReaderCacheStatus_to_presentation_status(const DDS_DataReaderCacheStatus *self,
                                                      PRESDataReaderCacheStatus *dst) {
#define TO_CORE(PUBLIC, CORE) dst->CORE = self->PUBLIC;
    DDS_READER_CACHE_FIELDS(TO_CORE)
#undef TO_CORE
}

void DDS_DataReaderCacheStatus_printI(const DDS_DataReaderCacheStatus *self, const char *name,
                                      DDS_UnsignedLong indent) {
    // When the preamble reports that there is nothing more to print, the fields are skipped and
    // self is not read.
    if (!ZUVCdrType_printPreamble(self, name, indent)) return;
// The field's label is the public name turned into a string, so renaming a member also changes the
// printed output. Fields are printed one level deeper than the record: with indent 2 they appear
// at 3.
#define PRINT(PUBLIC, CORE) ZUVCdrType_printLongLong(&self->PUBLIC, #PUBLIC, indent + 1);
    DDS_READER_CACHE_FIELDS(PRINT)
#undef PRINT
}

#undef DDS_READER_CACHE_FIELDS

// ---- Protocol -------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataReaderProtocolStatus_initialize(DDS_DataReaderProtocolStatus *self) {
    // Sequence numbers and reserved counts get their start values from the initializer macro too,
    // so a new protocol member needs a value there as well as a row in the lists below.
    return initializeValue(self, DDS_DataReaderProtocolStatus DDS_DataReaderProtocolStatus_INITIALIZER, __func__);
}

DDS_ReturnCode_t DDS_DataReaderProtocolStatus_copy(DDS_DataReaderProtocolStatus *self,
                                                   const DDS_DataReaderProtocolStatus *source) {
    return copyValue(self, source, __func__);
}

DDS_ReturnCode_t DDS_DataReaderProtocolStatus_finalize(DDS_DataReaderProtocolStatus *self) {
    return finalizeValue(self, __func__);
}

// The counts both core records carry under the same names, in record
// order: up to the rejected samples, then (after the sequence numbers of
// the per-writer record) the fragment counts.
#define DDS_READER_PROTOCOL_LEADING_COUNTS(X)                    \
    X(received_sample_count, receivedSampleCount)                \
    X(received_sample_count_change, receivedSampleCountChange)   \
    X(received_sample_bytes, receivedSampleBytes)                \
    X(received_sample_bytes_change, receivedSampleBytesChange)   \
    X(duplicate_sample_count, duplicateSampleCount)              \
    X(duplicate_sample_count_change, duplicateSampleCountChange) \
    X(duplicate_sample_bytes, duplicateSampleBytes)              \
    X(duplicate_sample_bytes_change, duplicateSampleBytesChange)
// A row added here reaches both core conversions in each direction, equality and printing, so the
// member has to exist under these names in the public record and in both core records.
#define DDS_READER_PROTOCOL_MESSAGE_COUNTS(X)                        \
    X(received_heartbeat_count, receivedHeartbeatCount)              \
    X(received_heartbeat_count_change, receivedHeartbeatCountChange) \
    X(received_heartbeat_bytes, receivedHeartbeatBytes)              \
    X(received_heartbeat_bytes_change, receivedHeartbeatBytesChange) \
    X(sent_ack_count, sentAckCount)                                  \
    X(sent_ack_count_change, sentAckCountChange)                     \
    X(sent_ack_bytes, sentAckBytes)                                  \
    X(sent_ack_bytes_change, sentAckBytesChange)                     \
    X(sent_nack_count, sentNackCount)                                \
    X(sent_nack_count_change, sentNackCountChange)                   \
    X(sent_nack_bytes, sentNackBytes)                                \
    X(sent_nack_bytes_change, sentNackBytesChange)                   \
    X(received_gap_count, receivedGapCount)                          \
    X(received_gap_count_change, receivedGapCountChange)             \
    X(received_gap_bytes, receivedGapBytes)                          \
    X(received_gap_bytes_change, receivedGapBytesChange)             \
    X(rejected_sample_count, rejectedSampleCount)                    \
    X(rejected_sample_count_change, rejectedSampleCountChange)
// Kept apart because these counts are handled unevenly: they are set to zero when coming from the
// core, written only to the reader-wide core record, included in equality and left out of the
// printout.
#define DDS_READER_PROTOCOL_RESERVED_COUNTS(X)                 \
    X(reserved_sample_count, reservedSampleCount)              \
    X(reserved_sample_count_change, reservedSampleCountChange) \
    X(reserved_sample_bytes, reservedSampleBytes)              \
    X(reserved_sample_bytes_change, reservedSampleBytesChange)
// These counts have no matching change members. They form a separate list so that the printout can
// place them after the sequence numbers and the uncommitted count.
#define DDS_READER_PROTOCOL_FRAGMENT_COUNTS(X)                           \
    X(out_of_range_rejected_sample_count, outOfRangeRejectedSampleCount) \
    X(received_fragment_count, receivedFragmentCount)                    \
    X(dropped_fragment_count, droppedFragmentCount)                      \
    X(reassembled_sample_count, reassembledSampleCount)                  \
    X(sent_nack_fragment_count, sentNackFragmentCount)                   \
    X(sent_nack_fragment_bytes, sentNackFragmentBytes)
// These members are pairs of high and low parts and not plain integers, so they need the SN
// variants of the macros. Only the core's per-writer record supplies them.
#define DDS_READER_PROTOCOL_SEQUENCE_NUMBERS(X)                                   \
    X(first_available_sample_sequence_number, firstAvailableSampleSequenceNumber) \
    X(last_available_sample_sequence_number, lastAvailableSampleSequenceNumber)   \
    X(last_committed_sample_sequence_number, lastCommittedSampleSequenceNumber)

// These macros rely on the names self, src and dst, so a function that uses them must name its
// parameters that way. They are shared by the four protocol conversions and undefined at the end
// of the file.
#define FROM_CORE(PUBLIC, CORE)    self->PUBLIC = src->CORE;
#define TO_CORE(PUBLIC, CORE)      dst->CORE = self->PUBLIC;
// Takes the core name only to fit the lists' two-argument form and ignores it.
#define ZERO(PUBLIC, CORE)         self->PUBLIC = 0;
// The comma joins both halves into one statement. The halves are copied separately, so the public
// and the core sequence number need not be the same type.
#define SN_FROM_CORE(PUBLIC, CORE) self->PUBLIC.high = src->CORE.high, self->PUBLIC.low = src->CORE.low;
#define SN_TO_CORE(PUBLIC, CORE)   dst->CORE.high = self->PUBLIC.high, dst->CORE.low = self->PUBLIC.low;

// Converts the totals of the whole reader. The core's reader-wide record has no sequence numbers
// or uncommitted count, so those public members get fixed values here instead of keeping old ones
// from an earlier use of self.
void DDS_DataReaderProtocolStatus_from_presentation_status(DDS_DataReaderProtocolStatus *self,
                                                           const PRESDataReaderProtocolStatus *src) {
    DDS_READER_PROTOCOL_LEADING_COUNTS(FROM_CORE)
    DDS_READER_PROTOCOL_RESERVED_COUNTS(ZERO)
    DDS_READER_PROTOCOL_MESSAGE_COUNTS(FROM_CORE)
    self->first_available_sample_sequence_number = DDS_SEQUENCE_NUMBER_UNKNOWN;
    // Unknown, not zero, marks these positions as unavailable, so that they cannot be taken for a
    // real sequence number.
    self->last_available_sample_sequence_number = DDS_SEQUENCE_NUMBER_UNKNOWN;
    self->last_committed_sample_sequence_number = DDS_SEQUENCE_NUMBER_UNKNOWN;
    self->uncommitted_sample_count = 0;
    DDS_READER_PROTOCOL_FRAGMENT_COUNTS(FROM_CORE)
}

// The sequence numbers and the uncommitted count are dropped, because this core record has no
// place for them. Converting there and back therefore does not restore a status that came from a
// single writer.
void DDS_DataReaderProtocolStatus_to_presentation_status(const DDS_DataReaderProtocolStatus *self,
                                                         PRESDataReaderProtocolStatus *dst) {
    *dst = PRESDataReaderProtocolStatus{};
    // Dst was reset just above, so core members outside these lists are zero. The reserved counts
    // are passed on as the public record holds them, although the opposite direction sets them to
    // zero.
    DDS_READER_PROTOCOL_LEADING_COUNTS(TO_CORE)
    DDS_READER_PROTOCOL_RESERVED_COUNTS(TO_CORE)
    DDS_READER_PROTOCOL_MESSAGE_COUNTS(TO_CORE)
    DDS_READER_PROTOCOL_FRAGMENT_COUNTS(TO_CORE)
}

// Converts the counts for one matched writer. In contrast to the reader-wide version, the sequence
// numbers and the uncommitted count come from the core and are real values.
void DDS_DataReaderProtocolStatus_from_matched_publication_presentation_status(
    DDS_DataReaderProtocolStatus *self, const PRESMatchedPublicationDataReaderProtocolStatus *src) {
    DDS_READER_PROTOCOL_LEADING_COUNTS(FROM_CORE)
    DDS_READER_PROTOCOL_RESERVED_COUNTS(ZERO)
    DDS_READER_PROTOCOL_MESSAGE_COUNTS(FROM_CORE)
    DDS_READER_PROTOCOL_SEQUENCE_NUMBERS(SN_FROM_CORE)
    self->uncommitted_sample_count = src->uncommittedSampleCount;
    DDS_READER_PROTOCOL_FRAGMENT_COUNTS(FROM_CORE)
}

// Dst is not reset here and the reserved counts are not written. Core members outside the lists
// used below keep the caller's values, so a caller who needs them defined has to initialize dst
// beforehand.
void DDS_DataReaderProtocolStatus_to_matched_publication_presentation_status(
    const DDS_DataReaderProtocolStatus *self, PRESMatchedPublicationDataReaderProtocolStatus *dst) {
    DDS_READER_PROTOCOL_LEADING_COUNTS(TO_CORE)
    DDS_READER_PROTOCOL_MESSAGE_COUNTS(TO_CORE)
    DDS_READER_PROTOCOL_SEQUENCE_NUMBERS(SN_TO_CORE)
    dst->uncommittedSampleCount = self->uncommitted_sample_count;
    DDS_READER_PROTOCOL_FRAGMENT_COUNTS(TO_CORE)
}

DDS_Boolean DDS_DataReaderProtocolStatus_equals(const DDS_DataReaderProtocolStatus *left,
                                                const DDS_DataReaderProtocolStatus *right) {
    return equalsWith(left, right, [](const auto &l, const auto &r) {
// Each row adds its own leading && to the expression, which lets the lists follow one another
// without separators. The core name is unused.
#define SAME(PUBLIC, CORE)    &&l.PUBLIC == r.PUBLIC
// Both halves have to match: high 0, low 7 is not equal to high 1, low 7.
#define SAME_SN(PUBLIC, CORE) &&l.PUBLIC.high == r.PUBLIC.high &&l.PUBLIC.low == r.PUBLIC.low
        // The leading true gives the first row's && a left operand. The uncommitted count is in no
        // list, so its comparison is written out and needs an explicit && in front. The reserved
        // counts are compared even though they are not printed.
        return true DDS_READER_PROTOCOL_LEADING_COUNTS(SAME) DDS_READER_PROTOCOL_RESERVED_COUNTS(SAME)
                   DDS_READER_PROTOCOL_MESSAGE_COUNTS(SAME) DDS_READER_PROTOCOL_SEQUENCE_NUMBERS(SAME_SN) &&
               l.uncommitted_sample_count == r.uncommitted_sample_count DDS_READER_PROTOCOL_FRAGMENT_COUNTS(SAME);
#undef SAME_SN
#undef SAME
    });
}

// Prints in the order of the lists, with sequence numbers and the uncommitted count before the
// fragment counts. The reserved counts are left out, so two records that print alike can still
// compare as unequal.
void DDS_DataReaderProtocolStatus_printI(const DDS_DataReaderProtocolStatus *self, const char *name,
                                         DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(self, name, indent)) return;
#define PRINT(PUBLIC, CORE)    ZUVCdrType_printLongLong(&self->PUBLIC, #PUBLIC, indent + 1);
// Sequence numbers go through their own type's print function, since the 64-bit print used for the
// counts expects a single integer.
#define PRINT_SN(PUBLIC, CORE) DDS_SequenceNumber_tPlugin_print(&self->PUBLIC, #PUBLIC, indent + 1);
    DDS_READER_PROTOCOL_LEADING_COUNTS(PRINT)
    DDS_READER_PROTOCOL_MESSAGE_COUNTS(PRINT)
    DDS_READER_PROTOCOL_SEQUENCE_NUMBERS(PRINT_SN)
    ZUVCdrType_printLong(&self->uncommitted_sample_count, "uncommitted_sample_count", indent + 1);
    // Comes after the uncommitted count, which is printed by a separate call because it belongs to
    // no list and uses the print function for the shorter integer type.
    DDS_READER_PROTOCOL_FRAGMENT_COUNTS(PRINT)
#undef PRINT_SN
#undef PRINT
}

#undef SN_TO_CORE
#undef SN_FROM_CORE
#undef ZERO
#undef TO_CORE
#undef FROM_CORE

}  // extern "C"
