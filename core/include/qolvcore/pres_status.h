/* Status kinds, QoS policy numbers and the status records of the core's
 * writers and readers. */
#ifndef QOLVCORE_PRES_STATUS_H
#define QOLVCORE_PRES_STATUS_H

#include "qolvcore/core_types.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

/* ---- Status kinds (bits of a core status mask) --------------------------- */
#define PRES_STATUS_INCONSISTENT_TOPIC 0x1u
#define PRES_STATUS_SAMPLE_LOST 0x2u
#define PRES_STATUS_DATA_ON_READERS 0x4u
#define PRES_STATUS_SAMPLE_REJECTED 0x8u
#define PRES_STATUS_LIVELINESS_CHANGED 0x10u
#define PRES_STATUS_REQUESTED_DEADLINE_MISSED 0x20u
#define PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS 0x40u
#define PRES_STATUS_DATA_AVAILABLE 0x80u
#define PRES_STATUS_LIVELINESS_LOST 0x100u
#define PRES_STATUS_OFFERED_DEADLINE_MISSED 0x200u
#define PRES_STATUS_OFFERED_INCOMPATIBLE_QOS 0x400u
#define PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED 0x800u
#define PRES_STATUS_PUBLICATION_MATCHED 0x2000u
#define PRES_STATUS_SUBSCRIPTION_MATCHED 0x4000u
#define PRES_STATUS_RELIABLE_WRITER_CACHE_CHANGED 0x8000u

/* ---- QoS policy numbers of the core ------------------------------------- */
#define PRES_QOS_POLICY_ID_INVALID 0
#define PRES_QOS_POLICY_ID_DURABILITY 2
#define PRES_QOS_POLICY_ID_PRESENTATION 3
#define PRES_QOS_POLICY_ID_DEADLINE 4
#define PRES_QOS_POLICY_ID_LATENCY_BUDGET 5
#define PRES_QOS_POLICY_ID_OWNERSHIP 6
#define PRES_QOS_POLICY_ID_LIVELINESS 8
#define PRES_QOS_POLICY_ID_PARTITION 10
#define PRES_QOS_POLICY_ID_RELIABILITY 11
#define PRES_QOS_POLICY_ID_DESTINATION_ORDER 12
#define PRES_QOS_POLICY_ID_TYPE_CONSISTENCY 30
#define PRES_QOS_POLICY_ID_DATA_REPRESENTATION 32

/* Slots of an incompatible-QoS record: one per policy that requested and
 * offered values can disagree on. */
#define PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY 0
#define PRES_INCOMPATIBLE_QOS_SLOT_OWNERSHIP 1
#define PRES_INCOMPATIBLE_QOS_SLOT_PRESENTATION 2
#define PRES_INCOMPATIBLE_QOS_SLOT_LIVELINESS 3
#define PRES_INCOMPATIBLE_QOS_SLOT_DURABILITY 4
#define PRES_INCOMPATIBLE_QOS_SLOT_DEADLINE 5
#define PRES_INCOMPATIBLE_QOS_SLOT_LATENCY_BUDGET 6
#define PRES_INCOMPATIBLE_QOS_SLOT_DESTINATION_ORDER 7
#define PRES_INCOMPATIBLE_QOS_SLOT_DATA_REPRESENTATION 8
#define PRES_INCOMPATIBLE_QOS_SLOT_COUNT 9

/* The slot of a policy number, -1 when it has none. */
ZUV_CORE_EXPORT int PRESQosPolicyId_getIncompatibleSlot(int32_t policyId);

struct PRESQosPolicyCount {
    uint32_t policyId;
    int32_t count;
};

/* Offered (writer) and requested (reader) incompatible QoS: a slot gets
 * its policy number and a growing count as the policy is found
 * incompatible. */
struct PRESOfferedIncompatibleQosStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t lastPolicyId;
    struct PRESQosPolicyCount policies[PRES_INCOMPATIBLE_QOS_SLOT_COUNT];
};

struct PRESRequestedIncompatibleQosStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t lastPolicyId;
    struct PRESQosPolicyCount policies[PRES_INCOMPATIBLE_QOS_SLOT_COUNT];
};

struct PRESPublicationMatchStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t currentCount;
    int32_t currentCountChange;
    int32_t currentCountPeak;
    struct PRESInstanceHandle lastSubscriptionHandle;
};

struct PRESSubscriptionMatchStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t currentCount;
    int32_t currentCountPeak;
    int32_t currentCountChange;
    struct PRESInstanceHandle lastPublicationHandle;
};

/* Reasons a reader rejects a sample. */
#define PRES_SAMPLE_NOT_REJECTED 0
#define PRES_SAMPLE_REJECTED_BY_INSTANCES_LIMIT 1
#define PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT 2
#define PRES_SAMPLE_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT 3

struct PRESSampleRejectedStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t lastReason;
    struct PRESInstanceHandle lastInstanceHandle;
};

/* Reasons a reader loses a sample (0 to 16; the others are unused). */
#define PRES_SAMPLE_NOT_LOST 0
#define PRES_SAMPLE_LOST_BY_INSTANCES_LIMIT 2
#define PRES_SAMPLE_LOST_BY_SAMPLES_PER_INSTANCE_LIMIT 3
#define PRES_SAMPLE_LOST_BY_SAMPLES_LIMIT 4
#define PRES_SAMPLE_LOST_BY_DESERIALIZATION_FAILURE 13

struct PRESSampleLostStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t lastReason;
};

/* The reader cache's counts, in the core's order. */
struct PRESDataReaderCacheStatus {
    int64_t sampleCount;
    int64_t sampleCountPeak;
    int64_t samplesOnLoanCount;
    int64_t contentFilterDroppedSampleCount;
    int64_t timeBasedFilterDroppedSampleCount;
    int64_t oldSourceTimestampDroppedSampleCount;
    int64_t toleranceSourceTimestampDroppedSampleCount;
    int64_t ownershipDroppedSampleCount;
    int64_t expiredDroppedSampleCount;
    int64_t virtualDuplicateDroppedSampleCount;
    int64_t replacedDroppedSampleCount;
    int64_t writerRemovedBatchSampleDroppedSampleCount;
    int64_t totalSamplesDroppedByInstanceReplacement;
    int64_t aliveInstanceCount;
    int64_t aliveInstanceCountPeak;
    int64_t noWritersInstanceCount;
    int64_t noWritersInstanceCountPeak;
    int64_t disposedInstanceCount;
    int64_t disposedInstanceCountPeak;
    int64_t detachedInstanceCount;
    int64_t detachedInstanceCountPeak;
    int64_t compressedSampleCount;
};

ZUV_CORE_END_DECLS

#endif
