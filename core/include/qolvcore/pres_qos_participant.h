/* Participant-level records of the core: the facade's identity settings. */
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

ZUV_CORE_END_DECLS

#endif
