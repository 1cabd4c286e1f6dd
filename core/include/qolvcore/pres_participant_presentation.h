/* The part of the core participant's property that the presentation layer
 * fills itself: the participant's identity and the names of its threads,
 * its locators, the product version it announces and the switches of its
 * properties.  A plain record: trackedPorts is a reference the core copies. */
#ifndef QOLVCORE_PRES_PARTICIPANT_PRESENTATION_H
#define QOLVCORE_PRES_PARTICIPANT_PRESENTATION_H

#include "qolvcore/core_types.h"
#include "qolvcore/pres_types.h"

ZUV_CORE_BEGIN_DECLS

#define PRES_THREAD_PARTICIPANT_ID_SIZE 6
#define PRES_LOCAL_SECURITY_BLOCK_SIZE  240

struct PRESParticipantPresentationProperty {
    uint32_t hostId;
    uint32_t appId;
    uint32_t instanceId;
    /* Seconds (0 to 60) the asynchronous publisher's thread is given to
     * stop, and how many samples it sends at most in one go. */
    int32_t asynchronousPublisherThreadDestructionTimeoutSec;
    int32_t asynchronousPublisherSampleLimit;
    int32_t domainId;
    char eventThreadParticipantId[PRES_THREAD_PARTICIPANT_ID_SIZE];
    char receiverThreadParticipantId[PRES_THREAD_PARTICIPANT_ID_SIZE];
    char asynchronousPublisherThreadParticipantId[PRES_THREAD_PARTICIPANT_ID_SIZE];
    struct PRESProductVersion productVersion;
    struct ZUVNtpTime locatorReachabilityLeaseDuration;
    int32_t use45dCompatibleAlignment;
    int32_t logDiscoveryMismatch;
    int32_t spdp2;
    /* Time-based logging thresholds, and the ports whose received
     * messages are tracked. */
    struct ZUVNtpTime sendTimeout;
    struct ZUVNtpTime processReceivedMessageTimeout;
    struct ZUVNtpTime authenticationTimeout;
    const char *trackedPorts;
    uint32_t directedWriteSerializationKind; /* 0, 1 or 2 */
    /* A secure participant: its security attribute words, its local
     * security block and its security state (a reference). */
    int32_t secure;
    uint32_t securityAttributes[4];
    uint8_t localSecurityBlock[PRES_LOCAL_SECURITY_BLOCK_SIZE];
    const void *securityState;
    /* The locators the participant announces and receives on. */
    struct PRESLocatorQosPolicy defaultUnicastLocators;
    struct PRESLocatorQosPolicy metatrafficUnicastLocators;
    struct PRESLocatorQosPolicy defaultMulticastLocators;
    struct PRESLocatorQosPolicy metatrafficMulticastLocators;
};

/* An empty list of locators (the reduced lists start so). */
extern ZUV_CORE_EXPORT const struct PRESLocatorQosPolicy REDUCED_LOCATOR_QOS_POLICY_DEFAULT;
/* 0 when both lists hold the same locators in the same order. */
ZUV_NODISCARD ZUV_CORE_EXPORT int PRESLocatorQosPolicy_compare(const struct PRESLocatorQosPolicy *left,
                                                               const struct PRESLocatorQosPolicy *right);

ZUV_CORE_END_DECLS

#endif
