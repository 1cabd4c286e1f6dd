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

/* Prints an ownership policy (a record whose first member is its signed
 * 32-bit kind) through the core's text print routines: the name line,
 * then "kind" one level deeper; a null value prints "NULL". */
ZUV_CORE_EXPORT void DISCBuiltin_printOwnershipQosPolicy(const void *ownership, const char *name, uint32_t indent);

ZUV_CORE_END_DECLS

#endif
