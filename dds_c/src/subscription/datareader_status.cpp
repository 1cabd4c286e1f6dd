// The data reader's status records: initial values, copies, equality and
// the conversions to and from the core's records.
#include <cstring>

#include "dds_c/dds_c_datareader_status.h"
#include "qolvcore/cdr_print.h"
#include "qolvcore/pres_status.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

bool badSelf(const void *self, const char *method) {
    if (self != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
    return true;
}

bool badPair(const void *self, const void *source, const char *method) {
    if (self != nullptr && source != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "source");
    return true;
}

// The value operations of a record that owns nothing.
template <typename Record>
DDS_ReturnCode_t initializeValue(Record *self, const Record &initial, const char *method) {
    if (badSelf(self, method)) return DDS_RETCODE_BAD_PARAMETER;
    *self = initial;
    return DDS_RETCODE_OK;
}

template <typename Record>
DDS_ReturnCode_t copyValue(Record *self, const Record *source, const char *method) {
    if (badPair(self, source, method)) return DDS_RETCODE_BAD_PARAMETER;
    *self = *source;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t finalizeValue(const void *self, const char *method) {
    return badSelf(self, method) ? DDS_RETCODE_BAD_PARAMETER : DDS_RETCODE_OK;
}

// Two nulls are equal, a null and a record are not; else compare.
template <typename Record, typename Compare>
DDS_Boolean equalsWith(const Record *left, const Record *right, Compare compare) {
    if (left == nullptr || right == nullptr) return left == right ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return compare(*left, *right) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

bool sameHandle(const DDS_InstanceHandle_t &left, const DDS_InstanceHandle_t &right) {
    return DDS_InstanceHandle_equals(&left, &right) != DDS_BOOLEAN_FALSE;
}

// Records of 64-bit counts only compare as arrays of them.
template <typename Record>
bool sameCounts(const Record &left, const Record &right) {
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
constexpr int32_t kRejectedReasonCount = int32_t(sizeof(kRejectedReasons) / sizeof(kRejectedReasons[0]));

bool isLostReason(int32_t reason) { return reason >= DDS_NOT_LOST && reason <= DDS_LOST_BY_LAST_REASON; }

}  // namespace

extern "C" {

// ---- Requested deadline missed --------------------------------------------------------

DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_initialize(DDS_RequestedDeadlineMissedStatus *self) {
    return initializeValue(self, DDS_RequestedDeadlineMissedStatus DDS_RequestedDeadlineMissedStatus_INITIALIZER,
                           __func__);
}

DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_copy(DDS_RequestedDeadlineMissedStatus *self,
                                                        const DDS_RequestedDeadlineMissedStatus *source) {
    return copyValue(self, source, __func__);
}

DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_finalize(DDS_RequestedDeadlineMissedStatus *self) {
    return finalizeValue(self, __func__);
}

DDS_Boolean DDS_RequestedDeadlineMissedStatus_equals(const DDS_RequestedDeadlineMissedStatus *left,
                                                     const DDS_RequestedDeadlineMissedStatus *right) {
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               sameHandle(l.last_instance_handle, r.last_instance_handle);
    });
}

// ---- Requested incompatible QoS -------------------------------------------------------

DDS_ReturnCode_t DDS_RequestedIncompatibleQosStatus_initialize(DDS_RequestedIncompatibleQosStatus *self) {
    if (badSelf(self, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    self->total_count = 0;
    self->total_count_change = 0;
    self->last_policy_id = DDS_INVALID_QOS_POLICY_ID;
    if (!DDS_QosPolicyCountSeq_initialize(&self->policies)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s, "&self->policies");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_RequestedIncompatibleQosStatus_copy(DDS_RequestedIncompatibleQosStatus *self,
                                                         const DDS_RequestedIncompatibleQosStatus *source) {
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
    DDS_QosPolicyCountSeq_finalize(&self->policies);
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_RequestedIncompatibleQosStatus_equals(const DDS_RequestedIncompatibleQosStatus *left,
                                                      const DDS_RequestedIncompatibleQosStatus *right) {
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               l.last_policy_id == r.last_policy_id &&
               DDS_QosPolicyCountSeq_equals(&l.policies, &r.policies) != DDS_BOOLEAN_FALSE;
    });
}

int DDS_RequestedIncompatibleQosStatus_from_presentation_status(DDS_RequestedIncompatibleQosStatus *self,
                                                                const PRESRequestedIncompatibleQosStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    self->last_policy_id = static_cast<DDS_QosPolicyId_t>(DDS_QosPolicyId_from_presentation_idI(src->lastPolicyId));
    static_assert(sizeof(src->policies[0]) == sizeof(DDS_QosPolicyCountPresentationEntry));
    const DDS_Long n = self->last_policy_id != DDS_INVALID_QOS_POLICY_ID ? PRES_INCOMPATIBLE_QOS_SLOT_COUNT : 0;
    return DDS_QosPolicyCountSeq_from_presentation_sequence(
        &self->policies, reinterpret_cast<const DDS_QosPolicyCountPresentationEntry *>(src->policies), n);
}

int DDS_RequestedIncompatibleQosStatus_to_presentation_status(const DDS_RequestedIncompatibleQosStatus *self,
                                                              PRESRequestedIncompatibleQosStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    dst->lastPolicyId = DDS_QosPolicyId_to_presentation_idI(self->last_policy_id);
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
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               l.last_reason == r.last_reason && sameHandle(l.last_instance_handle, r.last_instance_handle);
    });
}

int DDS_SampleRejectedStatus_from_presentation_status(DDS_SampleRejectedStatus *self,
                                                      const PRESSampleRejectedStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    DDS_InstanceHandle_tcopy_from_pres_instance_handle(&self->last_instance_handle, &src->lastInstanceHandle);
    if (src->lastReason < 0 || src->lastReason >= kRejectedReasonCount) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "SampleRejectedStatus (unknown kind)");
        self->last_reason = DDS_NOT_REJECTED;
        return 1;
    }
    self->last_reason = kRejectedReasons[src->lastReason];
    return 0;
}

int DDS_SampleRejectedStatus_to_presentation_status(const DDS_SampleRejectedStatus *self,
                                                    PRESSampleRejectedStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    DDS_InstanceHandle_tcopy_to_pres_instance_handle(&self->last_instance_handle, &dst->lastInstanceHandle);
    for (int32_t core = 0; core < kRejectedReasonCount; ++core) {
        if (kRejectedReasons[core] == self->last_reason) {
            dst->lastReason = core;
            return 0;
        }
    }
    DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, "SampleRejectedStatus (unknown kind)");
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
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.alive_count == r.alive_count && l.not_alive_count == r.not_alive_count &&
               l.alive_count_change == r.alive_count_change && l.not_alive_count_change == r.not_alive_count_change &&
               sameHandle(l.last_publication_handle, r.last_publication_handle);
    });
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
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               l.current_count == r.current_count && l.current_count_peak == r.current_count_peak &&
               l.current_count_change == r.current_count_change &&
               sameHandle(l.last_publication_handle, r.last_publication_handle);
    });
}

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
    return equalsWith(left, right, [](const auto &l, const auto &r) {
        return l.total_count == r.total_count && l.total_count_change == r.total_count_change &&
               l.last_reason == r.last_reason;
    });
}

int DDS_SampleLostStatus_from_presentation_status(DDS_SampleLostStatus *self, const PRESSampleLostStatus *src) {
    self->total_count = src->totalCount;
    self->total_count_change = src->totalCountChange;
    if (!isLostReason(src->lastReason)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "SampleLostStatus (unknown kind)");
        self->last_reason = DDS_NOT_LOST;
        return 1;
    }
    self->last_reason = static_cast<DDS_SampleLostStatusKind>(src->lastReason);
    return 0;
}

int DDS_SampleLostStatus_to_presentation_status(const DDS_SampleLostStatus *self, PRESSampleLostStatus *dst) {
    dst->totalCount = self->total_count;
    dst->totalCountChange = self->total_count_change;
    const auto reason = static_cast<int32_t>(self->last_reason);
    if (!isLostReason(reason)) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "SampleLostStatus (unknown kind)");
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
    return equalsWith(left, right, [](const auto &l, const auto &r) { return sameCounts(l, r); });
}

// The cache counts by name, in print order (sample_count first, then the
// record's order); the core's loaned-sample count has no public counterpart.
#define DDS_READER_CACHE_FIELDS(X)                                                          \
    X(sample_count, sampleCount)                                                            \
    X(sample_count_peak, sampleCountPeak)                                                   \
    X(old_source_timestamp_dropped_sample_count, oldSourceTimestampDroppedSampleCount)      \
    X(tolerance_source_timestamp_dropped_sample_count, toleranceSourceTimestampDroppedSampleCount) \
    X(ownership_dropped_sample_count, ownershipDroppedSampleCount)                          \
    X(content_filter_dropped_sample_count, contentFilterDroppedSampleCount)                 \
    X(time_based_filter_dropped_sample_count, timeBasedFilterDroppedSampleCount)            \
    X(expired_dropped_sample_count, expiredDroppedSampleCount)                              \
    X(virtual_duplicate_dropped_sample_count, virtualDuplicateDroppedSampleCount)           \
    X(replaced_dropped_sample_count, replacedDroppedSampleCount)                            \
    X(writer_removed_batch_sample_dropped_sample_count, writerRemovedBatchSampleDroppedSampleCount) \
    X(total_samples_dropped_by_instance_replacement, totalSamplesDroppedByInstanceReplacement) \
    X(alive_instance_count, aliveInstanceCount)                                             \
    X(alive_instance_count_peak, aliveInstanceCountPeak)                                    \
    X(no_writers_instance_count, noWritersInstanceCount)                                    \
    X(no_writers_instance_count_peak, noWritersInstanceCountPeak)                           \
    X(disposed_instance_count, disposedInstanceCount)                                       \
    X(disposed_instance_count_peak, disposedInstanceCountPeak)                              \
    X(detached_instance_count, detachedInstanceCount)                                       \
    X(detached_instance_count_peak, detachedInstanceCountPeak)                              \
    X(compressed_sample_count, compressedSampleCount)

void DDS_DataReaderCacheStatus_from_presentation_status(DDS_DataReaderCacheStatus *self,
                                                        const PRESDataReaderCacheStatus *src) {
#define FROM_CORE(PUBLIC, CORE) self->PUBLIC = src->CORE;
    DDS_READER_CACHE_FIELDS(FROM_CORE)
#undef FROM_CORE
}

void DDS_DataReaderCacheStatus_to_presentation_status(const DDS_DataReaderCacheStatus *self,
                                                      PRESDataReaderCacheStatus *dst) {
#define TO_CORE(PUBLIC, CORE) dst->CORE = self->PUBLIC;
    DDS_READER_CACHE_FIELDS(TO_CORE)
#undef TO_CORE
}

void DDS_DataReaderCacheStatus_printI(const DDS_DataReaderCacheStatus *self, const char *name,
                                      DDS_UnsignedLong indent) {
    if (!ZUVCdrType_printPreamble(self, name, indent)) return;
#define PRINT(PUBLIC, CORE) ZUVCdrType_printLongLong(&self->PUBLIC, #PUBLIC, indent + 1);
    DDS_READER_CACHE_FIELDS(PRINT)
#undef PRINT
}

#undef DDS_READER_CACHE_FIELDS

}  // extern "C"
