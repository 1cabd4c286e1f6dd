/* The core's records of the endpoint extension policies: type consistency,
 * data representation with compression, batching and topic-query
 * dispatch.  Booleans are 32-bit integers (octets where noted), durations
 * NTP times. */
#ifndef QOLVCORE_PRES_QOS_EXTENSION_H
#define QOLVCORE_PRES_QOS_EXTENSION_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

#define PRES_DISALLOW_TYPE_COERCION 0
#define PRES_ALLOW_TYPE_COERCION 1

struct PRESTypeConsistencyEnforcementQosPolicy {
    int32_t kind;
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
    int32_t writerCompressionThreshold;
};

#define PRES_DATA_REPRESENTATION_MAX 4

struct PRESDataRepresentationQosPolicy {
    int32_t maximum;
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

ZUV_CORE_END_DECLS

#endif
