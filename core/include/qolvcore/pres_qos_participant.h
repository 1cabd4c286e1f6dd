/* Participant-level records of the core: the facade's identity settings,
 * the service's and participant's record sizing. */
#ifndef qolvcore_pres_qos_participant_h
#define qolvcore_pres_qos_participant_h

#include <stdint.h>

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* How the participant's GUID prefix is made and whether CRCs are used. */
struct PRESFacadeWireProtocolProperty {
    uint32_t hostId;
    uint32_t appId;
    uint32_t instanceId;
    int32_t autoIdKind;
    int32_t computeCrc;
    int32_t checkCrc;
};

/* The publish-subscribe service's sizing of the records it keeps for the
 * entities of a participant.  Each user-object pair is the total size of
 * the entity record with the application's object appended, and the
 * alignment of that block. */
struct PRESPsServiceProperty {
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

/* The participant's own sizing of the records it keeps (same pairs). */
struct PRESParticipantProperty {
    int32_t participantUserObjectSize;
    int32_t participantUserObjectAlignment;
    int32_t topicUserObjectSize;
    int32_t topicUserObjectAlignment;
    int32_t contentFilteredTopicUserObjectSize;
    int32_t contentFilteredTopicUserObjectAlignment;
    int32_t flowControllerUserObjectSize;
    int32_t flowControllerUserObjectAlignment;
};

ZUV_CORE_END_DECLS

#endif
