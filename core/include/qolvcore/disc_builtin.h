/* What discovery knows of a remote participant, in the plain bounded form
 * the built-in topic readers turn into their samples (and that the
 * network discovery fills from, and writes to, its parameter lists).
 *
 * The records hold no pointer into the participant they describe: the
 * locator lists and the partition are held in place, and the variable
 * parts (user data, properties, transport information, names, domain tag)
 * are counted arrays and strings owned by whoever filled the record, which
 * keeps them alive for as long as the record is read.  A count of 0 (or a
 * null string) means "not announced". */
#ifndef QOLVCORE_DISC_BUILTIN_H
#define QOLVCORE_DISC_BUILTIN_H

#include <stdint.h>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_qos.h"

ZUV_CORE_BEGIN_DECLS

/* Capacities of the three participant locator lists. */
#define DISC_METATRAFFIC_UNICAST_LOCATOR_MAX   16
#define DISC_METATRAFFIC_MULTICAST_LOCATOR_MAX 4
#define DISC_DEFAULT_UNICAST_LOCATOR_MAX       16

/* Longest entity name or role name, in characters. */
#define DISC_ENTITY_NAME_MAX_LENGTH 255
/* The partition names joined by ',', terminator included. */
#define DISC_PARTITION_BUFFER_SIZE 256

/* The property a participant's domain tag is shown as. */
#define DISC_DOMAIN_TAG_PROPERTY_NAME "dds.domain_participant.domain_tag"

/* One announced property (the layout of the core's property records). */
struct DISCProperty {
    char *name;
    char *value;
    int32_t propagate;
};

/* The protection words of the security plug-ins, carried unchanged. */
struct DISCParticipantTrustProtectionInfo {
    uint32_t bitmask;
    uint32_t pluginBitmask;
};

/* The security algorithms a participant supports and requires: ten
 * masks, in the order trust chain (supported, required), message
 * authentication (supported, required), key establishment (supported,
 * required), then the symmetric cipher's supported mask and its three
 * requirement masks (built-in endpoints, built-in key-exchange endpoints,
 * user endpoints by default). */
#define DISC_TRUST_ALGORITHM_MASK_COUNT 10
struct DISCParticipantTrustAlgorithmInfo {
    uint32_t mask[DISC_TRUST_ALGORITHM_MASK_COUNT];
};

/* The four octets of a product version. */
struct DISCProductVersion {
    uint8_t major;
    uint8_t minor;
    uint8_t release;
    uint8_t revision;
};

/* The announced parameters of a participant.
 * protocolVersion: major in the high octet.  vendorId: host order, the
 * first announced octet in the high octet.  The locator lists hold at most
 * DISC_METATRAFFIC_UNICAST_LOCATOR_MAX, DISC_METATRAFFIC_MULTICAST_LOCATOR_MAX
 * and DISC_DEFAULT_UNICAST_LOCATOR_MAX locators; readers refuse more.
 * partition: the names joined by ',' (partitionLength characters, then a
 * terminator).  name, roleName, domainTag: null when not announced. */
struct DISCParticipantParameters {
    uint16_t protocolVersion;
    uint16_t vendorId;
    struct ZUVNtpTime leaseDuration;
    struct DISCProductVersion productVersion;
    uint32_t builtinEndpoints;
    int32_t domainId;
    char *domainTag;
    struct PRESTransportInfo *transportInfo;
    int32_t transportInfoCount;
    struct ZUVNtpTime reachabilityLeaseDuration;
    uint32_t vendorBuiltinEndpoints;
    struct DISCParticipantTrustProtectionInfo trustProtectionInfo;
    int32_t serviceKind;
    struct DISCParticipantTrustAlgorithmInfo trustAlgorithmInfo;
    struct PRESLocatorQosPolicy metatrafficUnicastLocators;
    struct PRESLocatorQosPolicy metatrafficMulticastLocators;
    struct PRESLocatorQosPolicy defaultUnicastLocators;
    uint8_t *userData;
    int32_t userDataLength;
    struct DISCProperty *property;
    int32_t propertyCount;
    char *name;
    char *roleName;
    char partition[DISC_PARTITION_BUFFER_SIZE];
    uint32_t partitionLength;
};

/* A remote participant as the participant built-in reader receives it.
 * partialConfiguration: only part of its configuration is known. */
struct DISCParticipantDiscoveryData {
    struct PRESGuid guid;
    struct DISCParticipantParameters *parameters;
    int32_t partialConfiguration;
};

/* Capacity of an endpoint's own unicast locator list. */
#define DISC_ENDPOINT_UNICAST_LOCATOR_MAX 16

struct ZUVCdrTypeCode;
struct ZUVCdrTypeObject;

/* The security words of one endpoint, carried unchanged. */
struct DISCEndpointTrustInfo {
    uint32_t bitmask;
    uint32_t pluginBitmask;
    uint32_t supportedMask;
    uint32_t requiredMask;
};

/* What a data writer announces.
 * topicName, typeName, name, roleName: null when not announced, at most
 * DISC_ENTITY_NAME_MAX_LENGTH characters.  The octet arrays, the
 * representation identifiers, properties and data tags are counted arrays
 * owned by whoever filled the record; typeCode and typeObject likewise
 * (null when not announced).  partition: the names joined by ','.
 * noOwnLocators: the writer has no unicast locators of its own (those of
 * its participant apply); unicastLocators holds at most
 * DISC_ENDPOINT_UNICAST_LOCATOR_MAX.  publisherObjectId: the object id of
 * the writer's publisher. */
struct DISCPublicationParameters {
    char *topicName;
    char *typeName;
    int32_t maxSampleSerializedSize;
    struct PRESDurabilityQosPolicy durability;
    struct PRESDurabilityServiceQosPolicy durabilityService;
    struct ZUVNtpTime deadline;
    struct ZUVNtpTime latencyBudget;
    struct PRESLivelinessQosPolicy liveliness;
    struct PRESReliabilityQosPolicy reliability;
    struct ZUVNtpTime lifespan;
    uint8_t *userData;
    int32_t userDataLength;
    struct PRESOwnershipQosPolicy ownership;
    int32_t ownershipStrength;
    struct PRESDestinationOrderQosPolicy destinationOrder;
    struct PRESPresentationQosPolicy presentation;
    char partition[DISC_PARTITION_BUFFER_SIZE];
    uint32_t partitionLength;
    uint8_t *topicData;
    int32_t topicDataLength;
    uint8_t *groupData;
    int32_t groupDataLength;
    const struct ZUVCdrTypeCode *typeCode;
    const struct ZUVCdrTypeObject *typeObject;
    int16_t *dataRepresentation;
    int32_t dataRepresentationCount;
    struct DISCProperty *dataTag;
    int32_t dataTagCount;
    uint32_t publisherObjectId;
    struct DISCProperty *property;
    int32_t propertyCount;
    int32_t noOwnLocators;
    struct PRESLocatorQosPolicy unicastLocators;
    struct PRESGuid virtualGuid;
    int32_t serviceKind;
    uint16_t protocolVersion;
    uint16_t vendorId;
    struct DISCProductVersion productVersion;
    struct PRESLocatorFilterQosPolicy locatorFilter;
    int32_t disablePositiveAcks;
    int32_t sendQueueSize;
    int32_t isIncompatible;
    char *name;
    char *roleName;
    struct DISCEndpointTrustInfo trustInfo;
};

/* A data writer as the publication built-in reader receives it. */
struct DISCPublicationDiscoveryData {
    struct PRESGuid participantGuid;
    struct PRESGuid guid;
    struct DISCPublicationParameters *parameters;
};

/* A topic as the topic built-in reader receives it: the names and the
 * topic-level QoS its participant gave it (property.topicData holds the
 * topic data; the durability's storage settings are not described). */
struct DISCTopicDiscoveryData {
    struct PRESGuid participantGuid;
    struct PRESGuid guid;
    const char *topicName;
    const char *typeName;
    struct PRESTopicProperty property;
};

/* The filter of a content-filtered reader: the four strings and the
 * parameters (joined, each terminated) as the reader announced them, each
 * null when absent.  totalLength counts every octet of the four strings
 * and the parameters with their terminators, so a reader of the record
 * knows the room one buffer needs for all of them. */
struct DISCContentFilterProperty {
    char *contentFilterTopicName;
    char *relatedTopicName;
    char *filterClassName;
    char *filterExpression;
    char *expressionParameters;
    int32_t expressionParameterCount;
    uint32_t totalLength;
};

/* What a data reader announces; the members shared with a writer follow
 * the rules of struct DISCPublicationParameters.  multicastLocators holds
 * at most DISC_ENDPOINT_MULTICAST_LOCATOR_MAX; subscriberObjectId is the
 * object id of the reader's subscriber. */
#define DISC_ENDPOINT_MULTICAST_LOCATOR_MAX 16

struct DISCSubscriptionParameters {
    char *topicName;
    char *typeName;
    struct PRESDurabilityQosPolicy durability;
    struct ZUVNtpTime deadline;
    struct ZUVNtpTime latencyBudget;
    struct PRESLivelinessQosPolicy liveliness;
    struct PRESReliabilityQosPolicy reliability;
    struct PRESOwnershipQosPolicy ownership;
    struct PRESDestinationOrderQosPolicy destinationOrder;
    uint8_t *userData;
    int32_t userDataLength;
    struct ZUVNtpTime timeBasedFilter;
    struct PRESPresentationQosPolicy presentation;
    char partition[DISC_PARTITION_BUFFER_SIZE];
    uint32_t partitionLength;
    uint8_t *topicData;
    int32_t topicDataLength;
    uint8_t *groupData;
    int32_t groupDataLength;
    struct PRESTypeConsistencyEnforcementQosPolicy typeConsistency;
    const struct ZUVCdrTypeCode *typeCode;
    const struct ZUVCdrTypeObject *typeObject;
    int16_t *dataRepresentation;
    int32_t dataRepresentationCount;
    struct DISCProperty *dataTag;
    int32_t dataTagCount;
    uint32_t subscriberObjectId;
    struct DISCProperty *property;
    int32_t propertyCount;
    int32_t noOwnLocators;
    struct PRESLocatorQosPolicy unicastLocators;
    struct PRESLocatorQosPolicy multicastLocators;
    struct DISCContentFilterProperty contentFilter;
    struct PRESGuid virtualGuid;
    int32_t serviceKind;
    uint16_t protocolVersion;
    uint16_t vendorId;
    struct DISCProductVersion productVersion;
    int32_t disablePositiveAcks;
    int32_t expectsInlineQos;
    int32_t receiveQueueSize;
    int32_t isIncompatible;
    char *name;
    char *roleName;
    struct DISCEndpointTrustInfo trustInfo;
};

/* A data reader as the subscription built-in reader receives it. */
struct DISCSubscriptionDiscoveryData {
    struct PRESGuid participantGuid;
    struct PRESGuid guid;
    struct DISCSubscriptionParameters *parameters;
};

/* Prints an ownership policy (a record whose first member is its signed
 * 32-bit kind) through the core's text print routines: the name line,
 * then "kind" one level deeper; a null value prints "NULL". */
ZUV_CORE_EXPORT void DISCBuiltin_printOwnershipQosPolicy(const void *ownership, const char *name, uint32_t indent);

/* Whether the name is one of the topics the discovery plug-ins keep for
 * themselves (never an application's, nor a built-in subscriber's). */
ZUV_CORE_EXPORT int DISCBuiltin_isBuiltinTopicName(const char *name);

ZUV_CORE_END_DECLS

#endif
