/* The core's property records of participant discovery and liveliness:
 * the reliability settings of the built-in writers and readers, their
 * fragmentation limits and transports, and the records the
 * participant-discovery, endpoint-discovery, liveliness, locator-ping,
 * service, participant and plug-in manager set-ups take, with the pools and lengths
 * that size them.  Plain records: they own no memory.  Booleans are 32-bit
 * integers, durations NTP times; a negative maximum means unlimited. */
#ifndef QOLVCORE_DISC_PROPERTY_H
#define QOLVCORE_DISC_PROPERTY_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_flow_controller.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/pres_participant_property.h"
#include "qolvcore/pres_qos_extension.h"

ZUV_CORE_BEGIN_DECLS

/* Transport aliases joined by ',' (128 characters and the terminator). */
#define DISC_ALIAS_LIST_SIZE 129

/* Lengths of the variable-length data that discovery carries. */
struct DISCBuiltinDataProperty {
    int32_t participantUserDataMaxLength;
    int32_t readerUserDataMaxLength;
    int32_t topicDataMaxLength;
    int32_t publisherGroupDataMaxLength;
    int32_t subscriberGroupDataMaxLength;
    int32_t writerUserDataMaxLength;
    int32_t maxPartitions;
    int32_t maxPartitionCumulativeCharacters;
    int32_t typeCodeMaxSerializedLength;
    struct PRESTypeRepresentationLimits typeRepresentation;
    int32_t contentFilterPropertyMaxLength;
    int32_t channelSeqMaxLength;
    int32_t channelFilterExpressionMaxLength;
};

/* The remote endpoints of one kind (publications or subscriptions) that
 * endpoint discovery keeps. */
struct DISCRemoteEndpointPools {
    struct REDAFastBufferPoolGrowthProperty remoteParticipants;
    struct REDAFastBufferPoolGrowthProperty remoteEndpoints;
    /* Endpoints expected per remote participant (-1 unlimited). */
    int32_t endpointsPerRemoteParticipant;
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

/* A built-in discovery writer: reliability, latency budget, lifecycle,
 * publish mode and its transports. */
struct DISCBuiltinWriterProperty {
    struct PRESWriterReliabilityProtocol reliability;
    struct ZUVNtpTime latencyBudget;
    struct PRESWriterDataLifecycleQosPolicy dataLifecycle;
    struct PRESPublishModeQosPolicy publishMode;
    char aliasList[DISC_ALIAS_LIST_SIZE];
    int32_t transportPriority;
};

/* A built-in discovery reader: reliability, fragmentation limits and its
 * transports. */
struct DISCBuiltinReaderProperty {
    struct PRESReaderReliabilityProtocol reliability;
    struct PRESPsReaderFragmentationResourceLimits fragmentation;
    char aliasList[DISC_ALIAS_LIST_SIZE];
    int32_t transportPriority;
};

/* The participant-message (liveliness) channel. */
struct PRESLivelinessProperty {
    struct PRESWriterReliabilityProtocol writer;
    struct PRESReaderReliabilityProtocol reader;
    int32_t reliableReader;
    struct PRESRemoteParticipantPools remoteParticipants;
    /* Liveliness samples kept per remote participant (-1 unlimited). */
    int32_t samplesPerRemoteParticipant;
    int32_t interParticipantDataMaxLength;
    /* The channel's transports and their priority. */
    int32_t transportPriority;
    char aliasList[DISC_ALIAS_LIST_SIZE];
    /* CDR padding of the channel's samples (as PRESTypeSupportQosPolicy). */
    int32_t cdrPaddingKind;
    /* Automatic liveliness assertion is optimized. */
    int32_t optimizeAutomaticLiveliness;
};

/* The locator-ping channel: how often each remote locator is pinged and
 * how soon a change of reachability is noticed, and the pools of remote
 * participants and their locators. */
struct PRESLocatorPingProperty {
    struct ZUVNtpTime assertPeriod;
    struct ZUVNtpTime changeDetectionPeriod;
    int32_t transportPriority;
    struct REDAFastBufferPoolGrowthProperty remoteParticipants;
    struct REDAFastBufferPoolGrowthProperty remoteLocators;
    /* Ping samples kept per remote participant (-1 unlimited). */
    int32_t samplesPerRemoteParticipant;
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
    struct PRESRemoteParticipantPools remoteParticipants;
    int32_t participantPropertyListMaxLength;
    int32_t participantPropertyStringMaxLength;
    int32_t transportInfoListMaxLength;
    struct DISCBuiltinDataProperty builtinData;
    int32_t transportPriority;
    char aliasList[DISC_ALIAS_LIST_SIZE];
    int32_t acceptUnknownPeers;
    /* RTPS discovery optimization is on. */
    int32_t rtpsDiscoveryOptimization;
    /* CDR padding of the announcements (as PRESTypeSupportQosPolicy). */
    int32_t cdrPaddingKind;
};

/* Participant discovery: the announcement channel, the participant's
 * GUID prefix words, the participant-state writer and the proxy reader. */
struct DISCSimpleParticipantDiscoveryPluginProperty {
    struct DISCSimpleParticipantDiscoveryBasePluginProperty base;
    uint32_t hostId;
    uint32_t appId;
    uint32_t instanceId;
    /* Set when the record was filled for the first participant discovery
     * plug-in from a participant QoS (the second plug-in shares the base
     * but keeps its own record). */
    int32_t simpleParticipantDiscovery;
    /* The participant is a client of a peer-announcement service, and
     * only that (no participant discovery of its own). */
    int32_t paClient;
    int32_t paClientOnly;
    struct DISCBuiltinWriterProperty participantStateWriter;
    struct DISCBuiltinReaderProperty participantProxyReader;
    struct PRESRemoteParticipantPools remoteParticipants;
};

/* Participant discovery 2: the announcement channel, the participant's
 * GUID prefix words and the participant-configuration channel. */
struct DISCSimpleParticipantDiscoveryPlugin2Property {
    struct DISCSimpleParticipantDiscoveryBasePluginProperty base;
    uint32_t hostId;
    uint32_t appId;
    uint32_t instanceId;
    struct DISCBuiltinWriterProperty configurationWriter;
    struct DISCBuiltinReaderProperty configurationReader;
};

/* Endpoint discovery: the publication and subscription channels. */
struct DISCSimpleEndpointDiscoveryPluginProperty {
    /* The participant's host and application id words. */
    uint32_t hostId;
    uint32_t appId;
    int32_t relyOnSpdpOnly;
    struct DISCBuiltinReaderProperty publicationReader;
    struct DISCBuiltinReaderProperty subscriptionReader;
    struct DISCBuiltinWriterProperty publicationWriter;
    struct DISCBuiltinWriterProperty subscriptionWriter;
    struct PRESAsynchronousPublisherQosPolicy asynchronousPublisher;
    int32_t typeObjectLbSerializationThreshold;
    /* How large type objects are compressed (-1: the core's choice). */
    int32_t typeObjectLbSerializationAlgorithm;
    /* RTPS discovery optimization is on. */
    int32_t rtpsDiscoveryOptimization;
    /* CDR padding of the announcements (as PRESTypeSupportQosPolicy). */
    int32_t cdrPaddingKind;
    struct DISCRemoteEndpointPools publications;
    struct DISCRemoteEndpointPools subscriptions;
    struct REDAFastBufferPoolGrowthProperty localWriters;
    struct REDAFastBufferPoolGrowthProperty localReaders;
    struct DISCBuiltinDataProperty builtinData;
    struct PRESPropertyLimits writerPropertyLimits;
    struct PRESPropertyLimits readerPropertyLimits;
    int32_t writerDataTagListMaxLength;
    int32_t writerDataTagStringMaxLength;
    int32_t readerDataTagListMaxLength;
    int32_t readerDataTagStringMaxLength;
};

/* The service: liveliness supervision, and the local and remote endpoints
 * with their matches. */
struct PRESServiceProperty {
    struct ZUVNtpTime maxLivelinessLossDetectionPeriod;
    struct PRESLocalEndpointProperty localWriters;
    struct PRESLocalEndpointProperty localReaders;
    struct PRESTableProperty remoteWriters;
    struct PRESTableProperty remoteReaders;
    struct PRESTableProperty writerReaderMatches;
    struct PRESTableProperty readerWriterMatches;
    struct PRESLocalGroupProperty localPublishers;
    struct PRESLocalGroupProperty localSubscribers;
    int32_t maxGatherDestinations;
    int32_t topicDataMaxLength;
    int32_t contentFilterPropertyMaxLength;
    int32_t channelSeqMaxLength;
    int32_t channelFilterExpressionMaxLength;
    struct REDAFastBufferPoolGrowthProperty readConditions;
    struct REDAFastBufferPoolGrowthProperty queryConditions;
    int32_t maxEndpointGroupCumulativeCharacters;
    int32_t maxEndpointGroups;
    struct PRESTableProperty remoteTopicQueries;
    /* The block kept per entity: the total size of the entity record with
     * the application's user object appended, and its alignment. */
    int32_t writerGroupUserObjectSize;
    int32_t writerGroupUserObjectAlignment;
    int32_t writerUserObjectSize;
    int32_t writerUserObjectAlignment;
    int32_t readerGroupUserObjectSize;
    int32_t readerGroupUserObjectAlignment;
    int32_t readerUserObjectSize;
    int32_t readerUserObjectAlignment;
    int32_t readConditionUserObjectSize;
    int32_t readConditionUserObjectAlignment;
    int32_t queryConditionUserObjectSize;
    int32_t queryConditionUserObjectAlignment;
    int32_t indexConditionUserObjectSize;
    int32_t indexConditionUserObjectAlignment;
};

/* The plug-in manager's view of the remote entities. */
struct DISCPluginManagerProperty {
    /* Redundancy level of the endpoint-discovery plug-ins (-1 automatic). */
    int32_t endpointPluginRedundancyLevel;
    /* Remote endpoints are discovered (else only participants). */
    int32_t enableEndpointDiscovery;
    int32_t pluginInfoParameterMaxLength;
    struct PRESTableProperty remoteParticipants;
    struct PRESTableProperty remoteWriters;
    struct PRESTableProperty remoteReaders;
    /* The participant whose plug-ins the manager runs: its GUID prefix
     * words, domain and domain tag (a reference: null for the default,
     * empty, tag), and whether announcements to the default domain are
     * ignored. */
    uint32_t hostId;
    uint32_t appId;
    uint32_t instanceId;
    int32_t domainId;
    const char *domainTag;
    int32_t ignoreDefaultDomainAnnouncements;
};

/* The core's defaults of the discovery records. */
ZUV_CORE_EXPORT void DISCPluginManagerProperty_getDefault(struct DISCPluginManagerProperty *self);
ZUV_CORE_EXPORT void DISCSimpleParticipantDiscoveryPluginProperty_getDefault(
    struct DISCSimpleParticipantDiscoveryPluginProperty *self);
ZUV_CORE_EXPORT void DISCSimpleParticipantDiscoveryPlugin2Property_getDefault(
    struct DISCSimpleParticipantDiscoveryPlugin2Property *self);
ZUV_CORE_EXPORT void DISCSimpleEndpointDiscoveryPluginProperty_getDefault(
    struct DISCSimpleEndpointDiscoveryPluginProperty *self);
ZUV_CORE_EXPORT void PRESServiceProperty_getDefault(struct PRESServiceProperty *self);

ZUV_CORE_END_DECLS

#endif
