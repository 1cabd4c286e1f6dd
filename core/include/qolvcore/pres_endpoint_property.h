/* The core's writer and reader properties: what a local endpoint is
 * created with.  These records hold the protocol part (virtual GUID,
 * acknowledgment and key-hash flags, the reliability settings); the
 * remaining policies join them as the endpoints grow.  Plain records: they
 * own no memory.  Booleans are 32-bit integers, durations NTP times; a
 * negative maximum means unlimited. */
#ifndef QOLVCORE_PRES_ENDPOINT_PROPERTY_H
#define QOLVCORE_PRES_ENDPOINT_PROPERTY_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

/* The reliability part of a writer's property. */
struct PRESWriterReliabilityProtocol {
    int32_t lowWatermark;
    int32_t highWatermark;
    struct ZUVNtpTime heartbeatPeriod;
    struct ZUVNtpTime fastHeartbeatPeriod;
    struct ZUVNtpTime lateJoinerHeartbeatPeriod;
    struct ZUVNtpTime virtualHeartbeatPeriod;
    int32_t samplesPerVirtualHeartbeat;
    int32_t maxHeartbeatRetries;
    int32_t inactivateNonprogressingReaders;
    int32_t heartbeatsPerMaxSamples;
    struct ZUVNtpTime minNackResponseDelay;
    struct ZUVNtpTime maxNackResponseDelay;
    struct ZUVNtpTime nackSuppressionDuration;
    int32_t maxBytesPerNackResponse;
    struct ZUVNtpTime disablePositiveAcksMinSampleKeepDuration;
    struct ZUVNtpTime disablePositiveAcksMaxSampleKeepDuration;
    struct ZUVNtpTime disablePositiveAcksSampleMinSeparation;
    int32_t disablePositiveAcksEnableAdaptiveSampleKeepDuration;
    int32_t disablePositiveAcksEnableSpinWait;
    int32_t disablePositiveAcksDecreaseSampleKeepDurationFactor;
    int32_t disablePositiveAcksIncreaseSampleKeepDurationFactor;
    int32_t minSendWindowSize;
    int32_t maxSendWindowSize;
    struct ZUVNtpTime sendWindowUpdatePeriod;
    int32_t sendWindowIncreaseFactor;
    int32_t sendWindowDecreaseFactor;
    int32_t enableMulticastPeriodicHeartbeat;
    int32_t multicastResendThreshold;
    int32_t disableRepairPiggybackHeartbeat;
};

/* The reliability part of a reader's property. */
struct PRESReaderReliabilityProtocol {
    struct ZUVNtpTime minHeartbeatResponseDelay;
    struct ZUVNtpTime maxHeartbeatResponseDelay;
    struct ZUVNtpTime heartbeatSuppressionDuration;
    struct ZUVNtpTime nackPeriod;
    int32_t receiveWindowSize;
    struct ZUVNtpTime roundTripTime;
    struct ZUVNtpTime appAckPeriod;
    struct ZUVNtpTime minAppAckResponseKeepDuration;
    int32_t samplesPerAppAck;
};

/* Bits of an endpoint property's flag word. */
/* The endpoint keeps no per-reader (or per-writer) state: its reliability
 * settings do not apply. */
#define PRES_ENDPOINT_FLAG_STATELESS 0x2u

/* A local writer's property. */
struct PRESPsWriterProperty {
    uint32_t endpointFlags;
    struct PRESGuid virtualGuid;
    int32_t pushOnWrite;
    int32_t disablePositiveAcks;
    int32_t disableInlineKeyhash;
    int32_t serializeKeyWithDispose;
    int32_t propagateAppAckWithNoResponse;
    struct PRESWriterReliabilityProtocol reliability;
    struct REDASequenceNumber initialVirtualSequenceNumber;
};

/* A local reader's property. */
struct PRESPsReaderProperty {
    uint32_t endpointFlags;
    struct PRESGuid virtualGuid;
    int32_t expectsInlineQos;
    int32_t disablePositiveAcks;
    int32_t propagateDisposeOfUnregisteredInstances;
    int32_t propagateUnregisterOfDisposedInstances;
    struct PRESReaderReliabilityProtocol reliability;
};

ZUV_CORE_END_DECLS

#endif
