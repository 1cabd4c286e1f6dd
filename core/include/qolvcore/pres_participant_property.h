/* The pools and tables with which the presentation layer sizes a
 * participant, and the participant property (everything the participant
 * keeps besides its endpoints, which the service property in
 * disc_property.h sizes).  The records own no memory: the
 * variable-length members of the participant property refer to storage
 * its filler provides (see there).  A negative maximum means unlimited;
 * booleans are 32-bit integers. */
#ifndef QOLVCORE_PRES_PARTICIPANT_PROPERTY_H
#define QOLVCORE_PRES_PARTICIPANT_PROPERTY_H

#include "qolvcore/core_types.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/pres_qos_participant.h"
#include "qolvcore/pres_types.h"
#include "qolvcore/pres_participant_presentation.h"

ZUV_CORE_BEGIN_DECLS

/* A pool of table entries and the hash buckets of the table over it. */
struct PRESTableProperty {
    struct REDAFastBufferPoolGrowthProperty pool;
    int32_t hashBuckets;
};

/* The remote-participant pools of a built-in discovery or liveliness
 * endpoint: the participants themselves, and the samples they announce
 * (room for two per participant). */
struct PRESRemoteParticipantPools {
    struct REDAFastBufferPoolGrowthProperty participants;
    struct REDAFastBufferPoolGrowthProperty samples;
};

/* The largest property list and property string an endpoint announces. */
struct PRESPropertyLimits {
    int32_t listMaxLength;
    int32_t stringMaxLength;
};

/* The local endpoints of one kind (writers or readers). */
struct PRESLocalEndpointProperty {
    struct PRESTableProperty table;
    int32_t userDataMaxLength;
    int32_t dataTagListMaxLength;
    int32_t dataTagStringMaxLength;
    struct PRESPropertyLimits propertyLimits;
};

/* The local groups of one kind (publishers or subscribers). */
struct PRESLocalGroupProperty {
    struct PRESTableProperty table;
    int32_t groupDataMaxLength;
};

/* Kinds of replacement of an ignored entity once the table is full. */
#define PRES_NO_REPLACEMENT_IGNORED_ENTITY_REPLACEMENT  0
#define PRES_NOT_ALIVE_FIRST_IGNORED_ENTITY_REPLACEMENT 1

/* Sizes of serialized and deserialized type representations; a
 * threshold never exceeds its limited maximum. */
struct PRESTypeRepresentationLimits {
    int32_t typeObjectMaxSerializedLength;
    int32_t serializedTypeObjectDynamicAllocationThreshold;
    int32_t typeObjectMaxDeserializedLength; /* -1 unlimited */
    int32_t deserializedTypeObjectDynamicAllocationThreshold;
};

/* The participant's discovery liveliness and built-in channels. */
struct PRESParticipantDiscoveryProperty {
    struct ZUVNtpTime participantLivelinessLeaseDuration;
    int32_t purgeRemoteParticipants;
    struct ZUVNtpTime maxLivelinessLossDetectionPeriod;
    uint32_t enabledBuiltinChannels;
};

struct PRESParticipantProperty {
    /* Set from the discovery configuration. */
    struct PRESParticipantDiscoveryProperty discovery;
    /* Both directions of endpoint matches in one table. */
    struct PRESTableProperty matchedEndpoints;
    /* Initial room per remote participant's announced data. */
    int32_t initialRemoteParticipantLocators;   /* 2 per participant */
    int32_t initialRemoteParticipantEndpoints;  /* 4 per participant */
    int32_t initialRemoteParticipantProperties; /* 16 per participant */
    /* Pools grown together with the entities they serve. */
    struct REDAFastBufferPoolGrowthProperty asynchronousSamples;
    struct REDAFastBufferPoolGrowthProperty localWriterState;
    struct REDAFastBufferPoolGrowthProperty localPublisherState;
    struct REDAFastBufferPoolGrowthProperty flowControllerState;
    struct REDAFastBufferPoolGrowthProperty matchState;
    struct REDAFastBufferPoolGrowthProperty asynchronousSampleMatches;
    /* Remote writers and readers in one table (no maximum). */
    struct PRESTableProperty remoteEndpoints;
    struct PRESTableProperty flowControllers;
    struct PRESTableProperty localTopics;
    int32_t topicDataMaxLength;
    struct PRESTableProperty remoteParticipants;
    struct PRESTableProperty ignoredEntities;
    struct PRESTableProperty ignoredEntityReplacements;
    struct PRESTableProperty contentFilteredTopics;
    struct PRESTableProperty contentFilters;
    int32_t participantUserDataMaxLength;
    int32_t typeCodeMaxSerializedLength;
    int32_t contentFilterPropertyMaxLength;
    int32_t channelSeqMaxLength;
    int32_t channelFilterExpressionMaxLength;
    int32_t transportInfoListMaxLength;
    uint32_t shmemRefTransferModeMaxSegments;
    int32_t maxPartitionCumulativeCharacters;
    int32_t defaultPartitionMatchesAll;
    int32_t allowNoPartitions;
    int32_t ignoredEntityReplacementKind;
    /* Per-remote-participant state: three entries each (-1 unlimited),
     * grown two at a time. */
    struct REDAFastBufferPoolGrowthProperty remoteParticipantState;
    struct PRESTypeRepresentationLimits typeRepresentation;
    /* The block kept per entity (record and user object) and its alignment. */
    int32_t participantUserObjectSize;
    int32_t participantUserObjectAlignment;
    int32_t topicUserObjectSize;
    int32_t topicUserObjectAlignment;
    int32_t contentFilteredTopicUserObjectSize;
    int32_t contentFilteredTopicUserObjectAlignment;
    int32_t flowControllerUserObjectSize;
    int32_t flowControllerUserObjectAlignment;

    /* What the participant announces and how it runs, as the participant
     * QoS gives it.  Filled from a participant QoS, the variable-length
     * members refer to storage that outlives only the call that hands the
     * record to the core: userData, the element strings of property,
     * entityName and domainTag point into the QoS (domainTag at the value
     * of "dds.domain_participant.domain_tag" in property), property's
     * element array belongs to the filler, and partition is a buffer the
     * filler gives the record beforehand (its maximumLength is its
     * capacity).  The core copies whatever it keeps.  Read back from the
     * core, the filler sizes userData, property and entityName first and
     * releases them afterwards. */
    struct PRESSequenceOctet userData;
    int32_t autoenable; /* created entities are enabled at once */
    struct PRESFacadeProperty facade;
    struct PRESPartitionQosPolicy partition;
    struct PRESSequenceProperty property;
    const char *domainTag; /* null: the default (empty) domain tag */
    struct PRESEntityNameQosPolicy entityName;
    struct PRESServiceQosPolicy service;
    struct PRESTypeSupportQosPolicy typeSupport;
    int32_t securityEnabled; /* a security plug-in set is configured */
    /* The user unicast port is not reserved for the participant (the
     * reserved-port mask lacks the user-unicast bit). */
    int32_t userUnicastPortUnreserved;
    /* What the presentation layer adds: identity, thread names, locators
     * and switches (see pres_participant_presentation.h). */
    struct PRESParticipantPresentationProperty presentation;
};

/* The core's defaults: every pool and table at its usual size, no user
 * object, no variable-length member. */
ZUV_CORE_EXPORT void PRESParticipantProperty_getDefault(struct PRESParticipantProperty *self);
/* Gives the record a partition buffer of size octets (terminator
 * included), empty. */
ZUV_CORE_EXPORT void PRESParticipantProperty_setPartitionBuffer(struct PRESParticipantProperty *self, char *buffer,
                                                                uint32_t size);

ZUV_CORE_END_DECLS

#endif
