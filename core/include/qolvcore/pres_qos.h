/* The core's policy records: what the presentation layer keeps of each QoS
 * policy.  Booleans are 32-bit integers, durations NTP times.  Records that
 * hold strings own them: they are freed by the record's finalize. */
#ifndef QOLVCORE_PRES_QOS_H
#define QOLVCORE_PRES_QOS_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Growth of a resource pool: initial, maximum and increment (-1 unlimited). */
#ifndef REDA_FAST_BUFFER_POOL_GROWTH_PROPERTY_DEFINED
#define REDA_FAST_BUFFER_POOL_GROWTH_PROPERTY_DEFINED
struct REDAFastBufferPoolGrowthProperty {
    int32_t initial;
    int32_t maximal;
    int32_t increment;
};
#endif

/* Reliability kinds of the core. */
#define PRES_BEST_EFFORT_RELIABILITY_QOS 1
#define PRES_RELIABLE_RELIABILITY_QOS    2

struct PRESReliabilityQosPolicy {
    int32_t kind;
    struct ZUVNtpTime maxBlockingTime;
    int32_t acknowledgmentMode;
    int32_t instanceStateConsistencyKind;
};

struct PRESLivelinessQosPolicy {
    int32_t kind;
    struct ZUVNtpTime leaseDuration;
    int32_t assertionsPerLeaseDuration;
};

struct PRESHistoryQosPolicy {
    int32_t kind;
    int32_t depth;
};

struct PRESResourceLimitsQosPolicy {
    int32_t initialSamples;
    int32_t maxSamples;
    int32_t initialInstances;
    int32_t maxInstances;
    int32_t maxSamplesPerInstance;
    int32_t instanceHashBuckets;
};

struct PRESWriterDataLifecycleQosPolicy {
    int32_t autodisposeUnregisteredInstances;
    struct ZUVNtpTime autopurgeUnregisteredInstancesDelay;
    struct ZUVNtpTime autopurgeDisposedInstancesDelay;
};

struct PRESReaderDataLifecycleQosPolicy {
    struct ZUVNtpTime autopurgeNowriterSamplesDelay;
    struct ZUVNtpTime autopurgeDisposedSamplesDelay;
    struct ZUVNtpTime autopurgeDisposedInstancesDelay;
    struct ZUVNtpTime autopurgeNowriterInstancesDelay;
};

/* Journal kinds 0..5 (DELETE, TRUNCATE, PERSIST, MEMORY, WAL, OFF) and
 * synchronization kinds 0..2 (NORMAL, FULL, OFF). */
#define PRES_PERSISTENT_JOURNAL_OFF         5
#define PRES_PERSISTENT_SYNCHRONIZATION_OFF 2

struct PRESPersistentStorageSettings {
    int32_t enable;
    char *fileName;      /* owned by the record */
    char *traceFileName; /* owned by the record */
    int32_t journalKind;
    int32_t synchronizationKind;
    int32_t vacuum;
    int32_t restore;
    struct REDAFastBufferPoolGrowthProperty writerInstanceCacheAllocation;
    struct REDAFastBufferPoolGrowthProperty writerSampleCacheAllocation;
    int32_t writerMemoryState;
    uint32_t readerCheckpointFrequency;
};

struct PRESDurabilityQosPolicy {
    int32_t kind;
    int32_t directCommunication;
    int32_t writerDepth;
    struct PRESPersistentStorageSettings storageSettings;
};

/* Frees the strings the record owns and sets them to null. */
ZUV_CORE_EXPORT void PRESDurabilityQosPolicy_finalize(struct PRESDurabilityQosPolicy *self);
/* Names of the kinds ("WAL_PERSISTENT_JOURNAL", ...); values beyond the
 * last kind are named as the last (OFF). */
ZUV_CORE_EXPORT const char *PRESPersistentJournalKind_toStr(int32_t kind);
ZUV_CORE_EXPORT const char *PRESPersistentSynchronizationKind_toStr(int32_t kind);

struct PRESDurabilityServiceQosPolicy {
    struct ZUVNtpTime serviceCleanupDelay;
    struct PRESHistoryQosPolicy history;
    struct PRESResourceLimitsQosPolicy resourceLimits;
};

struct PRESOwnershipQosPolicy {
    int32_t kind;
};

/* Access scopes of the presentation policy; a reader may ask for the
 * highest scope its writers offer, the last one. */
#define PRES_INSTANCE_PRESENTATION_QOS        0
#define PRES_TOPIC_PRESENTATION_QOS           1
#define PRES_GROUP_PRESENTATION_QOS           2
#define PRES_HIGHEST_OFFERED_PRESENTATION_QOS 3

struct PRESPresentationQosPolicy {
    int32_t accessScope;
    int32_t coherentAccess;
    int32_t orderedAccess;
    int32_t dropIncompleteCoherentSet;
};

struct PRESDestinationOrderQosPolicy {
    int32_t kind;
    int32_t scope;
    struct ZUVNtpTime sourceTimestampTolerance;
};

/* The partition names joined by ',' into one buffer of maximumLength
 * bytes (terminator included); length is the text's length. */
struct PRESPartitionQosPolicy {
    char *name;
    uint32_t maximumLength;
    uint32_t length;
};

struct PRESServiceQosPolicy {
    int32_t kind;
};

/* An entity's name and role name, in buffers of
 * PRES_ENTITY_NAME_BUFFER_SIZE bytes owned by the record. */
#define PRES_ENTITY_NAME_BUFFER_SIZE 256
struct PRESEntityNameQosPolicy {
    char *name;
    char *roleName;
};
/* Frees both strings and sets them to null. */
ZUV_CORE_EXPORT void PRESEntityNameQosPolicy_finalize(struct PRESEntityNameQosPolicy *self);

/* Reads a duration written in a property: whole seconds with an optional
 * fraction of up to nine digits ("2", "0.25", "1.000000001"), or
 * "DURATION_INFINITE" (any case).  Non-zero when the whole text reads. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESSequenceProperty_parseDurationString(const char *text, int32_t *sec,
                                                                           uint32_t *nanosec);

ZUV_CORE_END_DECLS

#endif
