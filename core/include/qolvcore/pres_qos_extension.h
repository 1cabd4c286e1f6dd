/* The core's records of the endpoint extension policies: type consistency,
 * data representation with compression, batching and topic-query
 * dispatch.  Booleans are 32-bit integers (octets where noted), durations
 * NTP times. */
#ifndef QOLVCORE_PRES_QOS_EXTENSION_H
#define QOLVCORE_PRES_QOS_EXTENSION_H

#include "qolvcore/core_types.h"
#include "qolvcore/base_types.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_qos.h"

/* Plain C records that carry endpoint policy values, and the constants that some of their integer
   kind members take. Arrays come with a maximum (the capacity) and a length (the entries in use),
   and many limits come as an initial and a max member. PRESAvailabilityQosPolicy points at storage
   outside itself, so a struct assignment shares its buffer instead of duplicating it. */
ZUV_CORE_BEGIN_DECLS

#define PRES_DISALLOW_TYPE_COERCION 0
#define PRES_ALLOW_TYPE_COERCION    1

struct PRESTypeConsistencyEnforcementQosPolicy {
    int32_t kind;
    /* These six flags are single octets, so a pointer to one must not be passed where an int32_t
       boolean is expected. */
    uint8_t ignoreSequenceBounds;
    uint8_t ignoreStringBounds;
    uint8_t ignoreMemberNames;
    uint8_t preventTypeWidening;
    uint8_t forceTypeValidation;
    uint8_t ignoreEnumLiteralNames;
};

struct PRESCompressionSettings {
    uint32_t compressionIds;
    uint32_t writerCompressionLevel;
    /* Signed, unlike the level: comparing it with an unsigned size turns a negative threshold into
       a huge positive one. */
    int32_t writerCompressionThreshold;
};

#define PRES_DATA_REPRESENTATION_MAX 4

struct PRESDataRepresentationQosPolicy {
    int32_t maximum;
    /* How many entries of value are in use, from 0 to PRES_DATA_REPRESENTATION_MAX; with 2, only
       value[0] and value[1] count. */
    int32_t length;
    int16_t value[PRES_DATA_REPRESENTATION_MAX];
    struct PRESCompressionSettings compression;
};

struct PRESBatchQosPolicy {
    int32_t enable;
    int32_t maxDataBytes;
    int32_t maxMetaDataBytes;
    int32_t maxSamples;
    struct ZUVNtpTime maxFlushDelay;
    struct ZUVNtpTime sourceTimestampResolution;
    int32_t threadSafeWrite;
};

struct PRESTopicQueryDispatchQosPolicy {
    int32_t enable;
    struct ZUVNtpTime publicationPeriod;
    int32_t samplesPerPeriod;
};

/* The writer's preallocated pools and limits (-1 unlimited). */
#define PRES_UNREGISTERED_INSTANCE_REPLACEMENT      0
#define PRES_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT 5

struct PRESWriterResourceLimitsQosPolicy {
    int32_t initialConcurrentBlockingThreads;
    int32_t maxConcurrentBlockingThreads;
    int32_t maxRemoteReaderFilters;
    int32_t initialBatches;
    int32_t maxBatches;
    int32_t cookieMaxLength;
    /* Takes one of the two replacement constants above, whose values 0 and 5 are not adjacent and
       so do not suit a two-entry table. */
    int32_t instanceReplacement;
    int32_t replaceEmptyInstances;
    int32_t autoregisterInstances;
    int32_t initialVirtualWriters;
    int32_t maxVirtualWriters;
    int32_t maxRemoteReaders;
    int32_t maxAppAckRemoteReaders;
    int32_t initialActiveTopicQueries;
    int32_t maxActiveTopicQueries;
    struct REDAFastBufferPoolGrowthProperty writerLoanedSampleAllocation;
};

/* The reader's preallocated pools and limits (-1 unlimited). */
struct PRESReaderResourceLimitsQosPolicy {
    /* Test a limit for -1 before comparing: with maxRemoteWriters at -1, a plain count < limit is
       already false for a count of 0. */
    int32_t maxRemoteWriters;
    int32_t maxRemoteWritersPerInstance;
    int32_t maxSamplesPerRemoteWriter;
    int32_t maxInfos;
    int32_t initialRemoteWriters;
    int32_t initialRemoteWritersPerInstance;
    int32_t initialInfos;
    int32_t initialOutstandingReads;
    int32_t maxOutstandingReads;
    int32_t maxSamplesPerRead;
    int32_t disableFragmentationSupport;
    int32_t maxFragmentedSamples;
    int32_t initialFragmentedSamples;
    int32_t maxFragmentedSamplesPerRemoteWriter;
    int32_t maxFragmentsPerSample;
    int32_t dynamicallyAllocateFragmentedSamples;
    int32_t maxTotalInstances;
    int32_t maxRemoteVirtualWriters;
    int32_t initialRemoteVirtualWriters;
    int32_t maxRemoteVirtualWritersPerInstance;
    int32_t initialRemoteVirtualWritersPerInstance;
    int32_t maxRemoteWritersPerSample;
    int32_t maxQueryConditionFilters;
    int32_t maxAppAckResponseLength;
    int32_t keepMinimumStateForInstances;
    int32_t initialTopicQueries;
    int32_t maxTopicQueries;
    struct REDAFastBufferPoolGrowthProperty shmemRefTransferModeAttachedSegmentAllocation;
    int32_t aliveInstanceRemoval;
    int32_t disposedInstanceRemoval;
    int32_t noWritersInstanceRemoval;
    struct ZUVNtpTime autopurgeRemoteNotAliveWriterDelay;
    struct ZUVNtpTime autopurgeRemoteVirtualWriterDelay;
};

#define PRES_SEMAPHORE_BLOCKING_KIND 0
#define PRES_SPIN_BLOCKING_KIND      1

/* Each of the three duties has its own switch and thread settings. The switches are negative, so a
   zero-filled record disables none of them. */
struct PRESAsynchronousPublisherQosPolicy {
    int32_t disableAsynchronousWrite;
    struct PRESThreadProperty thread;
    int32_t disableAsynchronousBatch;
    struct PRESThreadProperty asynchronousBatchThread;
    /* PRES_SEMAPHORE_BLOCKING_KIND or PRES_SPIN_BLOCKING_KIND. */
    int32_t asynchronousBatchBlockingKind;
    int32_t disableTopicQueryPublication;
    struct PRESThreadProperty topicQueryPublicationThread;
};

/* One required group of matched endpoints; the role name is borrowed. */
struct PRESEndpointGroup {
    const char *roleName;
    int32_t quorumCount;
};

struct PRESAvailabilityQosPolicy {
    int32_t enableRequiredSubscriptions;
    struct ZUVNtpTime maxDataAvailabilityWaitingTime;
    struct ZUVNtpTime maxEndpointAvailabilityWaitingTime;
    /* If the buffer is copied or moved, each roleName still points into the old string area and
       has to be set again. */
    struct PRESEndpointGroup *endpointGroups;
    int32_t maximum;
    int32_t length;
    /* Discovery data: the role names live in a string area after the
     * group array, in the same buffer. */
    char *stringArea;
    int32_t stringAreaSize;
    /* The room left is stringAreaSize - stringAreaUsed. With 64 and 60, four bytes remain: a name
       of three characters and its terminator. */
    int32_t stringAreaUsed;
};

ZUV_CORE_END_DECLS

#endif
