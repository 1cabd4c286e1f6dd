/* The core's property records of participant discovery and liveliness:
 * the reliability settings of the built-in writers and readers, their
 * fragmentation limits, and the records the participant-discovery,
 * endpoint-discovery, liveliness, service and participant set-ups take.
 * Booleans are 32-bit integers, durations NTP times. */
#ifndef QOLVCORE_DISC_PROPERTY_H
#define QOLVCORE_DISC_PROPERTY_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_flow_controller.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/pres_qos_extension.h"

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

/* How a reader reassembles fragmented samples (-1 unlimited). */
struct PRESPsReaderFragmentationResourceLimits {
    int32_t disableFragmentationSupport;
    int32_t initialFragmentedSamples;
    int32_t maxFragmentedSamples;
    int32_t maxFragmentedSamplesPerRemoteWriter;
    int32_t maxFragmentsPerSample;
    int32_t dynamicallyAllocateFragmentedSamples;
};

/* A built-in discovery writer: reliability, latency budget, lifecycle and
 * publish mode. */
struct DISCBuiltinWriterProperty {
    struct PRESWriterReliabilityProtocol reliability;
    struct ZUVNtpTime latencyBudget;
    struct PRESWriterDataLifecycleQosPolicy dataLifecycle;
    struct PRESPublishModeQosPolicy publishMode;
};

/* A built-in discovery reader: reliability and fragmentation limits. */
struct DISCBuiltinReaderProperty {
    struct PRESReaderReliabilityProtocol reliability;
    struct PRESPsReaderFragmentationResourceLimits fragmentation;
};

/* The participant-message (liveliness) channel. */
struct PRESLivelinessProperty {
    struct PRESWriterReliabilityProtocol writer;
    struct PRESReaderReliabilityProtocol reader;
    int32_t reliableReader;
};

/* The participant-announcement channel shared by both participant
 * discovery plug-ins. */
struct DISCSimpleParticipantDiscoveryBasePluginProperty {
    int32_t initialParticipantAnnouncements;
    int32_t initialParticipantAnnouncementsOnEnable;
    int32_t newRemoteParticipantAnnouncements;
    struct ZUVNtpTime participantAnnouncementPeriod;
    struct ZUVNtpTime minInitialParticipantAnnouncementPeriod;
    struct ZUVNtpTime maxInitialParticipantAnnouncementPeriod;
    struct PRESPsReaderFragmentationResourceLimits announcementFragmentation;
    struct ZUVNtpTime defaultDomainAnnouncementPeriod;
    /* Seconds after which instances without writers are purged; set only
     * when the test property gives it (hasPurgeExpiration). */
    int32_t hasPurgeExpiration;
    int64_t purgeNoWritersInstancesExpirationSec;
    struct ZUVNtpTime participantLivelinessAssertPeriod;
    struct ZUVNtpTime participantLivelinessLeaseDuration;
    int32_t broadcastParticipantAnnouncementOnDiscovery;
    struct ZUVNtpTime dnsTrackerPollingPeriod;
};

/* Participant discovery: the participant-state writer and the proxy
 * reader. */
struct DISCSimpleParticipantDiscoveryPluginProperty {
    struct DISCBuiltinWriterProperty participantStateWriter;
    struct DISCBuiltinReaderProperty participantProxyReader;
};

/* Participant discovery 2: the participant-configuration channel. */
struct DISCSimpleParticipantDiscoveryPlugin2Property {
    struct DISCBuiltinWriterProperty configurationWriter;
    struct DISCBuiltinReaderProperty configurationReader;
};

/* Endpoint discovery: the publication and subscription channels. */
struct DISCSimpleEndpointDiscoveryPluginProperty {
    int32_t relyOnSpdpOnly;
    struct DISCBuiltinReaderProperty publicationReader;
    struct DISCBuiltinReaderProperty subscriptionReader;
    struct DISCBuiltinWriterProperty publicationWriter;
    struct DISCBuiltinWriterProperty subscriptionWriter;
    struct PRESAsynchronousPublisherQosPolicy asynchronousPublisher;
    int32_t typeObjectLbSerializationThreshold;
};

/* Service-wide liveliness supervision. */
struct PRESServiceProperty {
    struct ZUVNtpTime maxLivelinessLossDetectionPeriod;
};

/* The participant's discovery liveliness and built-in channels. */
struct PRESParticipantDiscoveryProperty {
    struct ZUVNtpTime participantLivelinessLeaseDuration;
    int32_t purgeRemoteParticipants;
    struct ZUVNtpTime maxLivelinessLossDetectionPeriod;
    uint32_t enabledBuiltinChannels;
};

ZUV_CORE_END_DECLS

#endif
