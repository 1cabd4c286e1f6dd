/* The core's properties of local topics, writers, readers and their groups:
 * what each is created with and what the core hands back when asked.
 *
 * The data engine reads these records and nothing else of the API's QoS:
 * - matching: reliability, durability, deadline, latency budget,
 *   liveliness, ownership, destination order and data representation of
 *   the endpoints, type consistency of readers, presentation and partition
 *   of their groups;
 * - history and caches: history, resource limits, durability (writer
 *   depth), lifespan, the data lifecycles, the writer and reader resource
 *   limits, batch and ownership strength;
 * - delivery: time-based filter, publish mode, transport priority,
 *   locators and the protocol settings.
 *
 * Conventions: booleans are 32-bit integers (0 or 1); durations are NTP
 * times (infinite: every bit of both fields set); a negative count or
 * maximum means unlimited.  Each member that points elsewhere says who owns
 * what it points at:
 * - owned: the record's own memory, released by the API's finalize and
 *   free operations of the QoS it was converted from;
 * - borrowed: points into the QoS the record was converted from, which
 *   must outlive the record's use (the core copies what it keeps);
 * - lent: memory the caller provides before converting. */
#ifndef QOLVCORE_PRES_ENDPOINT_PROPERTY_H
#define QOLVCORE_PRES_ENDPOINT_PROPERTY_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/netio.h"
#include "qolvcore/pres_flow_controller.h"
#include "qolvcore/pres_qos.h"
#include "qolvcore/pres_qos_extension.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

/* ---- Reliable protocol settings ------------------------------------------ */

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

/* ---- Small policy records of endpoints ------------------------------------ */

/* What the type plug-in is told: its data (borrowed) and the padding kind
 * (0 zero, 1 not set, 2 automatic). */
struct PRESTypeSupportQosPolicy {
    void *pluginData;
    int32_t cdrPaddingKind;
};

/* One multicast channel of a writer (or one locator filter announced by a
 * remote writer): where the samples that pass the expression go. */
struct PRESLocatorFilter {
    struct PRESLocatorQosPolicy locators; /* at most PRES_LOCATOR_LIST_MAX */
    const char *filterExpression;         /* borrowed; "" passes every sample */
    uint32_t filterExpressionLength;      /* strlen + 1 */
    uint32_t filterExpressionMaximum;     /* capacity of the text */
    int32_t priority;                     /* channels only */
};

/* A writer's channels: length of maximum entries are in use. */
struct PRESLocatorFilterQosPolicy {
    int32_t maximum;
    int32_t length;
    struct PRESLocatorFilter *element; /* owned array (heap array kind) */
    const char *filterName;            /* borrowed: the content filter that evaluates the expressions */
};

/* ---- Endpoint kind word ------------------------------------------------- */

/* The low two bits of an endpoint's kind word: 0 for an ordinary endpoint,
 * 2 for one that keeps no per-peer state (its reliable protocol settings
 * do not apply). */
#define PRES_ENDPOINT_KIND_MASK      0x3u
#define PRES_ENDPOINT_KIND_STATELESS 0x2u
/* The same bit, as the protocol conversions test it. */
#define PRES_ENDPOINT_FLAG_STATELESS PRES_ENDPOINT_KIND_STATELESS
/* A writer of the participant's stateless messages (paired with the reader
 * named by peerObjectId). */
#define PRES_ENDPOINT_FLAG_PARTICIPANT_STATELESS_MESSAGE 0x20u
/* A reader of the participant's built-in subscriber that discovery feeds:
 * the participant's own view, never announced nor listed to others.
 * Fixed at creation. */
#define PRES_ENDPOINT_FLAG_DISCOVERY_VIEW 0x40u

/* ---- Topic ------------------------------------------------------------- */

/* A local topic: the policies its writers and readers default to. */
struct PRESTopicProperty {
    struct PRESDurabilityQosPolicy durability; /* storage strings owned */
    struct PRESDurabilityServiceQosPolicy durabilityService;
    struct ZUVNtpTime deadline;
    struct ZUVNtpTime latencyBudget;
    struct PRESLivelinessQosPolicy liveliness;
    struct PRESReliabilityQosPolicy reliability;
    struct PRESDestinationOrderQosPolicy destinationOrder;
    struct PRESHistoryQosPolicy history;
    struct PRESResourceLimitsQosPolicy resourceLimits;
    int32_t transportPriority;
    struct ZUVNtpTime lifespan;
    struct PRESOwnershipQosPolicy ownership;
    int32_t vendorSpecificEntity;
    struct PRESSequenceOctet topicData; /* borrowed, or lent to receive */
    struct PRESDataRepresentationQosPolicy representation;
};

/* ---- Security ----------------------------------------------------------- */

/* The bits of an endpoint's security attribute word. */
#define PRES_ENDPOINT_SECURITY_READ_PROTECTED       0x00000001u
#define PRES_ENDPOINT_SECURITY_WRITE_PROTECTED      0x00000002u
#define PRES_ENDPOINT_SECURITY_DISCOVERY_PROTECTED  0x00000004u
#define PRES_ENDPOINT_SECURITY_SUBMESSAGE_PROTECTED 0x00000008u
#define PRES_ENDPOINT_SECURITY_PAYLOAD_PROTECTED    0x00000010u
#define PRES_ENDPOINT_SECURITY_KEY_PROTECTED        0x00000020u
#define PRES_ENDPOINT_SECURITY_LIVELINESS_PROTECTED 0x00000040u
#define PRES_ENDPOINT_SECURITY_VALID                0x80000000u
/* The bits by which an endpoint asks for protection. */
#define PRES_ENDPOINT_SECURITY_PROTECTION_MASK 0x0000007Fu

/* ---- Writer ------------------------------------------------------------- */

/* A local writer's property. */
struct PRESPsWriterProperty {
    /* Kind and identity. */
    uint32_t endpointFlags;        /* kind word: PRES_ENDPOINT_KIND_*, PRES_ENDPOINT_FLAG_* */
    int32_t statelessDelivery;     /* sends without per-reader state (stateless or volatile-secure writer) */
    uint32_t peerObjectId;         /* entity id of the paired reader, 0 for none */
    int32_t instanceStateRecovery; /* answers instance-state requests (cleared for the response topics) */

    /* Protocol. */
    struct PRESGuid virtualGuid;
    int32_t pushOnWrite;
    int32_t disablePositiveAcks;
    int32_t disableInlineKeyhash;
    int32_t serializeKeyWithDispose;
    int32_t propagateAppAckWithNoResponse;
    struct PRESWriterReliabilityProtocol reliableProtocol;
    struct REDASequenceNumber initialVirtualSequenceNumber;

    /* Matching. */
    struct PRESReliabilityQosPolicy reliability;
    struct PRESDurabilityQosPolicy durability; /* storage strings owned */
    struct ZUVNtpTime deadline;
    struct ZUVNtpTime latencyBudget;
    struct PRESLivelinessQosPolicy liveliness;
    struct PRESOwnershipQosPolicy ownership;
    struct PRESDestinationOrderQosPolicy destinationOrder;
    struct PRESDataRepresentationQosPolicy representation;

    /* History. */
    struct PRESDurabilityServiceQosPolicy durabilityService;
    struct PRESHistoryQosPolicy history;
    struct PRESResourceLimitsQosPolicy resourceLimits;
    struct ZUVNtpTime lifespan;
    int32_t ownershipStrength;
    struct PRESWriterDataLifecycleQosPolicy writerDataLifecycle;
    struct PRESWriterResourceLimitsQosPolicy writerResourceLimits;
    /* Per-matched-reader records kept (-1: as many as match); a stateless
     * writer keeps one. */
    int32_t initialRemoteReaderStates;
    int32_t maxRemoteReaderStates;
    struct PRESBatchQosPolicy batch;

    /* Delivery. */
    struct PRESPublishModeQosPolicy publishMode; /* the controller is the participant's */
    int32_t transportPriority;
    char enabledTransportAliases[ZUV_NETIO_ALIAS_LIST_SIZE]; /* "" allows every transport */
    int32_t useParticipantLocators;                          /* 1 while unicastLocators is empty */
    struct PRESLocatorQosPolicy unicastLocators;
    struct PRESTransportEncapsulationQosPolicy encapsulation; /* owned array */
    struct PRESLocatorFilterQosPolicy channels;               /* owned array */
    struct PRESTopicQueryDispatchQosPolicy topicQueryDispatch;

    /* Announced and plugged in. */
    struct PRESSequenceOctet userData;    /* borrowed, or lent to receive */
    struct PRESSequenceProperty property; /* array owned, strings borrowed */
    struct PRESSequenceProperty dataTags; /* array owned, strings borrowed */
    int32_t service;
    struct PRESAvailabilityQosPolicy availability; /* group array owned, role names borrowed */
    struct PRESEntityNameQosPolicy entityName;     /* owned */
    struct PRESTypeSupportQosPolicy typeSupport;

    /* Security: the attribute word access control gave the endpoint
     * (PRES_ENDPOINT_SECURITY_*; 0 without security).  Fixed at creation. */
    uint32_t securityAttributes;
    /* The access-control plug-in's own word that came with it (how the
     * protection is done, for the cryptography plug-in); fixed likewise. */
    uint32_t securityPluginAttributes;
};

/* ---- Reader ------------------------------------------------------------- */

/* A local reader's property. */
struct PRESPsReaderProperty {
    /* Kind and identity. */
    uint32_t endpointFlags;        /* kind word: PRES_ENDPOINT_KIND_* */
    int32_t builtinEndpoint;       /* its object id's kind has bit 0x80 (built-in and meta kinds) */
    uint32_t peerObjectId;         /* entity id of the paired writer, 0 for none */
    int32_t instanceStateRecovery; /* requests instance states (cleared when isolated and for the response topics) */

    /* Protocol. */
    struct PRESGuid virtualGuid;
    int32_t expectsInlineQos;
    int32_t disablePositiveAcks;
    int32_t propagateDisposeOfUnregisteredInstances;
    int32_t propagateUnregisterOfDisposedInstances;
    struct PRESReaderReliabilityProtocol reliableProtocol;

    /* Matching. */
    struct PRESReliabilityQosPolicy reliability;
    struct PRESDurabilityQosPolicy durability; /* storage strings owned */
    struct ZUVNtpTime deadline;
    struct ZUVNtpTime latencyBudget;
    struct PRESLivelinessQosPolicy liveliness;
    struct PRESOwnershipQosPolicy ownership;
    struct PRESDestinationOrderQosPolicy destinationOrder;
    struct PRESDataRepresentationQosPolicy representation;
    struct PRESTypeConsistencyEnforcementQosPolicy typeConsistency;

    /* Cache. */
    struct PRESHistoryQosPolicy history;
    struct PRESResourceLimitsQosPolicy resourceLimits;
    struct ZUVNtpTime timeBasedFilter; /* minimum separation */
    struct PRESReaderDataLifecycleQosPolicy readerDataLifecycle;
    struct PRESReaderResourceLimitsQosPolicy readerResourceLimits;

    /* Delivery. */
    int32_t transportPriority;
    char enabledTransportAliases[ZUV_NETIO_ALIAS_LIST_SIZE]; /* "" allows every transport */
    int32_t useParticipantLocators;                          /* 1 while unicastLocators is empty */
    struct PRESLocatorQosPolicy unicastLocators;
    struct PRESLocatorQosPolicy multicastLocators; /* count -1: unicast only */

    /* Announced and plugged in. */
    struct PRESSequenceOctet userData;    /* borrowed, or lent to receive */
    struct PRESSequenceProperty property; /* array owned, strings borrowed */
    struct PRESSequenceProperty dataTags; /* array owned, strings borrowed */
    int32_t service;
    struct PRESAvailabilityQosPolicy availability; /* group array owned, role names borrowed */
    struct PRESEntityNameQosPolicy entityName;     /* owned */
    struct PRESTypeSupportQosPolicy typeSupport;

    /* Security: the attribute word access control gave the endpoint
     * (PRES_ENDPOINT_SECURITY_*; 0 without security).  Fixed at creation. */
    uint32_t securityAttributes;
    /* The access-control plug-in's own word that came with it (how the
     * protection is done, for the cryptography plug-in); fixed likewise. */
    uint32_t securityPluginAttributes;
};

/* ---- Groups ------------------------------------------------------------- */

/* A publisher's group of writers. */
struct PRESPsWriterGroupProperty {
    struct PRESPresentationQosPolicy presentation;
    struct PRESPartitionQosPolicy partition; /* text buffer lent */
    struct PRESSequenceOctet groupData;      /* borrowed, or lent to receive */
    struct PRESAsynchronousPublisherQosPolicy asynchronousPublisher;
    int32_t autoenableCreatedEntities;
    int32_t vendorSpecificEntity;
    struct PRESEntityNameQosPolicy entityName; /* owned */
};

/* A subscriber's group of readers. */
struct PRESPsReaderGroupProperty {
    struct PRESPresentationQosPolicy presentation;
    struct PRESPartitionQosPolicy partition; /* text buffer lent */
    struct PRESSequenceOctet groupData;      /* borrowed, or lent to receive */
    int32_t autoenableCreatedEntities;
    int32_t vendorSpecificEntity;
    struct PRESEntityNameQosPolicy entityName; /* owned */
};

ZUV_CORE_END_DECLS

#endif
