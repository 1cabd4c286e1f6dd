/* Status kinds, QoS policy numbers and the status records of the core's
 * writers and readers. */
#ifndef QOLVCORE_PRES_STATUS_H
#define QOLVCORE_PRES_STATUS_H

#include "qolvcore/base_status.h"
#include "qolvcore/core_types.h"
#include "qolvcore/pres_types.h"

/* Numbers and plain records through which the core reports what happened to its topics, writers
   and readers. Each status kind is a single bit, so several can share one mask, while a policy
   number is a plain value that PRESQosPolicyId_getIncompatibleSlot turns into an array index. Many
   event records pair a running total with the change in it, and often name the last entity or
   reason involved. The cache and protocol records count mostly in 64 bits, the event records
   mostly in 32. Several records look alike but differ in member order, so copy between them member
   by member. */
ZUV_CORE_BEGIN_DECLS

/* ---- Status kinds (bits of a core status mask) --------------------------- */
#define PRES_STATUS_INCONSISTENT_TOPIC               0x1u
#define PRES_STATUS_SAMPLE_LOST                      0x2u
#define PRES_STATUS_DATA_ON_READERS                  0x4u
#define PRES_STATUS_SAMPLE_REJECTED                  0x8u
#define PRES_STATUS_LIVELINESS_CHANGED               0x10u
#define PRES_STATUS_REQUESTED_DEADLINE_MISSED        0x20u
#define PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS       0x40u
#define PRES_STATUS_DATA_AVAILABLE                   0x80u
#define PRES_STATUS_LIVELINESS_LOST                  0x100u
#define PRES_STATUS_OFFERED_DEADLINE_MISSED          0x200u
#define PRES_STATUS_OFFERED_INCOMPATIBLE_QOS         0x400u
#define PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED 0x800u
#define PRES_STATUS_PUBLICATION_MATCHED              0x2000u
#define PRES_STATUS_SUBSCRIPTION_MATCHED             0x4000u
#define PRES_STATUS_RELIABLE_WRITER_CACHE_CHANGED    0x8000u
/* Data request and data return. */
#define PRES_STATUS_DATA_WRITER_CACHE_CALLBACKS           0x10000u
#define PRES_STATUS_SAMPLE_REMOVED                        0x20000u
#define PRES_STATUS_INSTANCE_REPLACED                     0x40000u
#define PRES_STATUS_APPLICATION_ACKNOWLEDGMENT            0x80000u
#define PRES_STATUS_SERVICE_REQUEST_ACCEPTED              0x100000u
#define PRES_STATUS_INVALID_LOCAL_IDENTITY_ADVANCE_NOTICE 0x200000u
#define PRES_STATUS_EMPTY_VIRTUAL_WRITER                  0x400000u

/* ---- QoS policy numbers of the core ------------------------------------- */
#define PRES_QOS_POLICY_ID_INVALID             0
#define PRES_QOS_POLICY_ID_DURABILITY          2
#define PRES_QOS_POLICY_ID_PRESENTATION        3
#define PRES_QOS_POLICY_ID_DEADLINE            4
#define PRES_QOS_POLICY_ID_LATENCY_BUDGET      5
#define PRES_QOS_POLICY_ID_OWNERSHIP           6
#define PRES_QOS_POLICY_ID_LIVELINESS          8
#define PRES_QOS_POLICY_ID_PARTITION           10
#define PRES_QOS_POLICY_ID_RELIABILITY         11
#define PRES_QOS_POLICY_ID_DESTINATION_ORDER   12
#define PRES_QOS_POLICY_ID_TYPE_CONSISTENCY    30
#define PRES_QOS_POLICY_ID_DATA_REPRESENTATION 32

/* Slots of an incompatible-QoS record: one per policy that requested and
 * offered values can disagree on. */
#define PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY         0
#define PRES_INCOMPATIBLE_QOS_SLOT_OWNERSHIP           1
#define PRES_INCOMPATIBLE_QOS_SLOT_PRESENTATION        2
#define PRES_INCOMPATIBLE_QOS_SLOT_LIVELINESS          3
#define PRES_INCOMPATIBLE_QOS_SLOT_DURABILITY          4
#define PRES_INCOMPATIBLE_QOS_SLOT_DEADLINE            5
#define PRES_INCOMPATIBLE_QOS_SLOT_LATENCY_BUDGET      6
#define PRES_INCOMPATIBLE_QOS_SLOT_DESTINATION_ORDER   7
#define PRES_INCOMPATIBLE_QOS_SLOT_DATA_REPRESENTATION 8
#define PRES_INCOMPATIBLE_QOS_SLOT_COUNT               9

/* The slot of a policy number, -1 when it has none. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESQosPolicyId_getIncompatibleSlot(int32_t policyId);

/* The policy number is unsigned here but signed in lastPolicyId and in the slot lookup; the
   numbers defined above are small enough to convert either way unchanged. */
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
    /* A policy number, not a slot. Pass it through PRESQosPolicyId_getIncompatibleSlot and check
       for -1 before indexing policies: reliability is number 11 but slot 0, and partition (10) and
       type consistency (30) have no slot. */
    int32_t lastPolicyId;
    /* Indexed by slot. Using a policy number directly would run past the nine entries for
       reliability (11) or data representation (32). */
    struct PRESQosPolicyCount policies[PRES_INCOMPATIBLE_QOS_SLOT_COUNT];
};

/* Has the same members in the same order as the offered record but is a distinct C type, so a
   change to one usually has to be made to both. */
struct PRESRequestedIncompatibleQosStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t lastPolicyId;
    struct PRESQosPolicyCount policies[PRES_INCOMPATIBLE_QOS_SLOT_COUNT];
};

/* The total grows with each match, while the current count also falls when a reader goes. If three
   readers match and one leaves, totalCount is 3, currentCount 2 and currentCountPeak 3. */
struct PRESPublicationMatchStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t currentCount;
    /* Signed because the current count can fall between two reads. */
    int32_t currentCountChange;
    int32_t currentCountPeak;
    struct PRESInstanceHandle lastSubscriptionHandle;
};

/* Here the peak comes before the change, the reverse of PRESPublicationMatchStatus. All these
   members are int32_t, so a cast or memcpy between the two records would compile and silently swap
   them. */
struct PRESSubscriptionMatchStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t currentCount;
    int32_t currentCountPeak;
    int32_t currentCountChange;
    struct PRESInstanceHandle lastPublicationHandle;
};

/* Reasons a reader rejects a sample. */
#define PRES_SAMPLE_NOT_REJECTED                           0
/* The list goes on further down with values 4 to 6, beside the reader statuses, so a new rejection
   reason starts at 7. */
#define PRES_SAMPLE_REJECTED_BY_INSTANCES_LIMIT            1
#define PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT              2
#define PRES_SAMPLE_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT 3

struct PRESSampleRejectedStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    /* One of the PRES_SAMPLE_REJECTED_BY numbers, not a PRES_SAMPLE_LOST_BY number. */
    int32_t lastReason;
    struct PRESInstanceHandle lastInstanceHandle;
};

/* Reasons a reader loses a sample (0 to 16; the others are unused). */
#define PRES_SAMPLE_NOT_LOST                           0
/* Loss reasons are numbered apart from rejection reasons, so translate them by name. The samples
   limit is 2 as a rejection but 4 as a loss; passing the 2 on unchanged would report the instances
   limit. */
#define PRES_SAMPLE_LOST_BY_INSTANCES_LIMIT            2
#define PRES_SAMPLE_LOST_BY_SAMPLES_PER_INSTANCE_LIMIT 3
#define PRES_SAMPLE_LOST_BY_SAMPLES_LIMIT              4
#define PRES_SAMPLE_LOST_BY_DESERIALIZATION_FAILURE    13

/* Unlike the rejected record it holds no instance handle, so a loss can be told by its reason but
   not by its instance. */
struct PRESSampleLostStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t lastReason;
};

/* ---- Writer statuses ----------------------------------------------------- */
struct PRESLivelinessLostStatus {
    int32_t totalCount;
    int32_t totalCountChange;
};

struct PRESOfferedDeadlineMissedStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    /* The instance of the latest miss only. When totalCountChange is above 1, the earlier misses
       may concern other instances. */
    struct PRESInstanceHandle lastInstanceHandle;
};

/* Kinds of reliable writer cache events (slots of the status below). */
#define PRES_RELIABLE_CACHE_EVENT_NONE           (-1)
/* The kinds from here to the low watermark double as indexes into the event array, so they must
   stay consecutive from 0, with PRES_RELIABLE_CACHE_EVENT_COUNT one past the last. */
#define PRES_RELIABLE_CACHE_EVENT_EMPTY          0
#define PRES_RELIABLE_CACHE_EVENT_FULL           1
#define PRES_RELIABLE_CACHE_EVENT_HIGH_WATERMARK 2
#define PRES_RELIABLE_CACHE_EVENT_LOW_WATERMARK  3
#define PRES_RELIABLE_CACHE_EVENT_COUNT          4

struct PRESReliableCacheEventCount {
    int32_t kind;
    int32_t totalCount;
    int32_t totalCountChange;
};

/* Reliable writer cache changed: the kind of the last event, a count per
 * event kind, and the samples waiting for acknowledgment. */
struct PRESPublicationReliableQueueStatus {
    /* May be PRES_RELIABLE_CACHE_EVENT_NONE (-1), so test it before using it as an index into
       event. */
    int32_t lastEventKind;
    struct PRESReliableCacheEventCount event[PRES_RELIABLE_CACHE_EVENT_COUNT];
    /* A level that rises and falls as samples are queued and acknowledged; the peak beside it
       keeps the highest level. */
    int32_t queueSampleCount;
    int32_t queueSampleCountPeak;
    int64_t queueCumulativeCount;
};

/* Keeps both the total and the current number of acceptances, so currentCountChange can be
   negative while totalCount keeps growing. */
struct PRESServiceRequestAcceptedStatus {
    int32_t totalCount;
    int32_t totalCountChange;
    int32_t currentCount;
    int32_t currentCountChange;
    struct PRESInstanceHandle lastRequestHandle;
    int32_t serviceId;
};

/* The writer cache's counts, in the core's order. */
struct PRESDataWriterCacheStatus {
    /* Each count is a present level followed by its peak: five samples stored and three then
       removed leave sampleCount 2 and sampleCountPeak 5. There are no change members, so a caller
       who wants a difference must keep the earlier reading. */
    int64_t sampleCount;
    int64_t sampleCountPeak;
    int64_t aliveInstanceCount;
    int64_t aliveInstanceCountPeak;
    int64_t disposedInstanceCount;
    int64_t disposedInstanceCountPeak;
    int64_t unregisteredInstanceCount;
    int64_t unregisteredInstanceCountPeak;
};

/* The writer's protocol counters, each followed by its change since the
 * last read with reset.  Counters of messages that never travel between
 * endpoints of one process (heartbeats, acknowledgments, gaps, fragments)
 * stay zero. */
struct PRESDataWriterProtocolStatus {
    /* If ten samples are pushed before the first read with reset, it gives count 10 and change 10;
       after four more the next read gives 14 and 4. A read without reset leaves the change
       growing. */
    int64_t pushedSampleCount;
    int64_t pushedSampleCountChange;
    int64_t pushedSampleBytes;
    int64_t pushedSampleBytesChange;
    int64_t filteredSampleCount;
    int64_t filteredSampleCountChange;
    int64_t filteredSampleBytes;
    int64_t filteredSampleBytesChange;
    int64_t sentHeartbeatCount;
    int64_t sentHeartbeatCountChange;
    int64_t sentHeartbeatBytes;
    int64_t sentHeartbeatBytesChange;
    int64_t pulledSampleCount;
    int64_t pulledSampleCountChange;
    int64_t pulledSampleBytes;
    int64_t pulledSampleBytesChange;
    int64_t receivedAckCount;
    int64_t receivedAckCountChange;
    int64_t receivedAckBytes;
    int64_t receivedAckBytesChange;
    int64_t receivedNackCount;
    int64_t receivedNackCountChange;
    int64_t receivedNackBytes;
    int64_t receivedNackBytesChange;
    int64_t sentGapCount;
    int64_t sentGapCountChange;
    int64_t sentGapBytes;
    int64_t sentGapBytesChange;
    int64_t rejectedSampleCount;
    int64_t rejectedSampleCountChange;
    /* A present setting rather than a counter, so it has no change member. */
    int32_t sendWindowSize;
    /* Sequence numbers have a signed high and an unsigned low word. Compare the high words first
       and the low words only when those are equal: (0, 0xffffffff) comes before (1, 0). */
    struct REDASequenceNumber firstAvailableSampleSequenceNumber;
    struct REDASequenceNumber lastAvailableSampleSequenceNumber;
    struct REDASequenceNumber firstUnacknowledgedSampleSequenceNumber;
    /* These three repeat the three above in virtual sequence numbers. The two numberings need not
       agree for a sample, so do not compare a member of one group with a member of the other. */
    struct REDASequenceNumber firstAvailableSampleVirtualSequenceNumber;
    struct REDASequenceNumber lastAvailableSampleVirtualSequenceNumber;
    struct REDASequenceNumber firstUnacknowledgedSampleVirtualSequenceNumber;
    /* A PRESGuid, not the PRESInstanceHandle that other statuses use to name an endpoint, so the
       two cannot be assigned to each other. */
    struct PRESGuid firstUnacknowledgedSampleSubscription;
    struct REDASequenceNumber firstUnelapsedKeepDurationSampleSequenceNumber;
    /* The fragment counters have no change members. Subtract two readings instead: 100 and then
       140 means 40 fragments in between. */
    int64_t pushedFragmentCount;
    int64_t pushedFragmentBytes;
    int64_t pulledFragmentCount;
    int64_t pulledFragmentBytes;
    int64_t receivedNackFragmentCount;
    int64_t receivedNackFragmentBytes;
};

/* Towards one matched reader: the writer's record without the window. */
struct PRESMatchedSubscriptionDataWriterProtocolStatus {
    /* The members match the writer's record up to rejectedSampleCountChange. From there on the
       absent sendWindowSize may shift the offsets, so a block copy of the whole record is wrong. */
    int64_t pushedSampleCount;
    int64_t pushedSampleCountChange;
    int64_t pushedSampleBytes;
    int64_t pushedSampleBytesChange;
    int64_t filteredSampleCount;
    int64_t filteredSampleCountChange;
    int64_t filteredSampleBytes;
    int64_t filteredSampleBytesChange;
    int64_t sentHeartbeatCount;
    int64_t sentHeartbeatCountChange;
    int64_t sentHeartbeatBytes;
    int64_t sentHeartbeatBytesChange;
    int64_t pulledSampleCount;
    int64_t pulledSampleCountChange;
    int64_t pulledSampleBytes;
    int64_t pulledSampleBytesChange;
    int64_t receivedAckCount;
    int64_t receivedAckCountChange;
    int64_t receivedAckBytes;
    int64_t receivedAckBytesChange;
    int64_t receivedNackCount;
    int64_t receivedNackCountChange;
    int64_t receivedNackBytes;
    int64_t receivedNackBytesChange;
    int64_t sentGapCount;
    int64_t sentGapCountChange;
    int64_t sentGapBytes;
    int64_t sentGapBytesChange;
    int64_t rejectedSampleCount;
    int64_t rejectedSampleCountChange;
    struct REDASequenceNumber firstAvailableSampleSequenceNumber;
    struct REDASequenceNumber lastAvailableSampleSequenceNumber;
    struct REDASequenceNumber firstUnacknowledgedSampleSequenceNumber;
    struct REDASequenceNumber firstAvailableSampleVirtualSequenceNumber;
    struct REDASequenceNumber lastAvailableSampleVirtualSequenceNumber;
    struct REDASequenceNumber firstUnacknowledgedSampleVirtualSequenceNumber;
    struct PRESGuid firstUnacknowledgedSampleSubscription;
    struct REDASequenceNumber firstUnelapsedKeepDurationSampleSequenceNumber;
    int64_t pushedFragmentCount;
    int64_t pushedFragmentBytes;
    int64_t pulledFragmentCount;
    int64_t pulledFragmentBytes;
    int64_t receivedNackFragmentCount;
    int64_t receivedNackFragmentBytes;
};

/* Towards one destination locator. */
struct PRESMatchedDestinationDataWriterProtocolStatus {
    /* Order matches the two records above only up to pulledSampleBytesChange; the gap counters
       follow at once, where the others have acknowledgments. */
    int64_t pushedSampleCount;
    int64_t pushedSampleCountChange;
    int64_t pushedSampleBytes;
    int64_t pushedSampleBytesChange;
    int64_t filteredSampleCount;
    int64_t filteredSampleCountChange;
    int64_t filteredSampleBytes;
    int64_t filteredSampleBytesChange;
    int64_t sentHeartbeatCount;
    int64_t sentHeartbeatCountChange;
    int64_t sentHeartbeatBytes;
    int64_t sentHeartbeatBytesChange;
    int64_t pulledSampleCount;
    int64_t pulledSampleCountChange;
    int64_t pulledSampleBytes;
    int64_t pulledSampleBytesChange;
    /* There are no acknowledgment, negative acknowledgment, rejection or sequence number members
       for a destination; of the replies, only those about fragments are counted, at the end. */
    int64_t sentGapCount;
    int64_t sentGapCountChange;
    int64_t sentGapBytes;
    int64_t sentGapBytesChange;
    int64_t pushedFragmentCount;
    int64_t pushedFragmentBytes;
    int64_t pulledFragmentCount;
    int64_t pulledFragmentBytes;
    int64_t receivedNackFragmentCount;
    int64_t receivedNackFragmentBytes;
};

/* ---- Reader statuses ------------------------------------------------------ */
struct PRESRequestedDeadlineMissedStatus {
    /* Same members as PRESOfferedDeadlineMissedStatus, seen from the reader's side. */
    int32_t totalCount;
    int32_t totalCountChange;
    struct PRESInstanceHandle lastInstanceHandle;
};

/* A reader's liveliness changed (the matched writers that are alive and
 * not), or a writer's reliable reader activity changed (the matched
 * reliable readers active and not).  reserved is always 0. */
struct PRESLivelinessChangedStatus {
    /* Both counts are present levels, not totals, and their changes are signed. If one of three
       live writers stops, aliveCount goes from 3 to 2 and notAliveCount from 0 to 1, with changes
       of -1 and 1. */
    int32_t aliveCount;
    int32_t notAliveCount;
    int32_t aliveCountChange;
    int32_t notAliveCountChange;
    int64_t reserved;
    /* Names a writer under PRES_STATUS_LIVELINESS_CHANGED and a reader under
       PRES_STATUS_RELIABLE_READER_ACTIVITY_CHANGED; the record itself does not tell which, so the
       caller must know the status kind. */
    struct PRESInstanceHandle lastHandle; /* the last writer (reader) that changed */
};

/* More reasons a reader rejects a sample. */
#define PRES_SAMPLE_REJECTED_BY_REMOTE_WRITERS_LIMIT              4
#define PRES_SAMPLE_REJECTED_BY_REMOTE_WRITERS_PER_INSTANCE_LIMIT 5
/* The only rejection reason that is not a limit, so raising resource limits does not help against
   it. */
#define PRES_SAMPLE_REJECTED_BY_DECODE_FAILURE                    6

/* Towards one matched writer. */
struct PRESMatchedPublicationDataReaderProtocolStatus {
    /* Directions are the reverse of the writer's records: samples, heartbeats and gaps are
       received, acknowledgments are sent. Duplicates have counters of their own next to the
       received ones. */
    int64_t receivedSampleCount;
    int64_t receivedSampleCountChange;
    int64_t receivedSampleBytes;
    int64_t receivedSampleBytesChange;
    int64_t duplicateSampleCount;
    int64_t duplicateSampleCountChange;
    int64_t duplicateSampleBytes;
    int64_t duplicateSampleBytesChange;
    int64_t receivedHeartbeatCount;
    int64_t receivedHeartbeatCountChange;
    int64_t receivedHeartbeatBytes;
    int64_t receivedHeartbeatBytesChange;
    int64_t sentAckCount;
    int64_t sentAckCountChange;
    int64_t sentAckBytes;
    int64_t sentAckBytesChange;
    int64_t sentNackCount;
    int64_t sentNackCountChange;
    int64_t sentNackBytes;
    int64_t sentNackBytesChange;
    int64_t receivedGapCount;
    int64_t receivedGapCountChange;
    int64_t receivedGapBytes;
    int64_t receivedGapBytesChange;
    int64_t rejectedSampleCount;
    int64_t rejectedSampleCountChange;
    /* The first two numbers bound what the writer has available, while the third concerns what the
       reader has committed, so the third can lag behind the second. */
    struct REDASequenceNumber firstAvailableSampleSequenceNumber;
    struct REDASequenceNumber lastAvailableSampleSequenceNumber;
    struct REDASequenceNumber lastCommittedSampleSequenceNumber;
    /* A 32-bit count among 64-bit ones; keep the width in mind when copying or printing the
       members in a row. */
    int32_t uncommittedSampleCount;
    /* From here on the counters have no change members, unlike rejectedSampleCount above. */
    int64_t outOfRangeRejectedSampleCount;
    int64_t receivedFragmentCount;
    int64_t droppedFragmentCount;
    int64_t reassembledSampleCount;
    int64_t sentNackFragmentCount;
    int64_t sentNackFragmentBytes;
};

ZUV_CORE_END_DECLS

#endif
