/* Participant-level records of the core: the transport facade's settings
 * (identity, event thread, receive threads, database clean-up). */
#ifndef QOLVCORE_PRES_QOS_PARTICIPANT_H
#define QOLVCORE_PRES_QOS_PARTICIPANT_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/pres_qos_extension.h"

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

/* The event (timer) thread and its event pool.  countIncrement is how the
 * pool grows once initialCount is used up (-1: it doubles). */
struct PRESFacadeEventProperty {
    struct PRESThreadProperty thread;
    int32_t initialCount;
    int32_t maxCount; /* -1 unlimited */
    int32_t countIncrement;
};

/* Receiver flag bits. */
#define PRES_RECEIVER_POOL_FLAG_NO_TIMESTAMP     0x1u /* receive timestamps off */
#define PRES_RECEIVER_POOL_FLAG_RESOURCE_BINDING 0x4u /* threads bound to resources */

/* The receive threads: their flags, thread settings and count (grown by
 * threadIncrement, -1 doubling, up to maxThreads, -1 unlimited). */
struct PRESFacadeReceiverPoolProperty {
    uint32_t flags;
    struct PRESThreadProperty thread;
    int32_t initialThreads;
    int32_t maxThreads;
    int32_t threadIncrement;
};

/* The transport facade of a participant. */
struct PRESFacadeProperty {
    struct PRESFacadeWireProtocolProperty wireProtocol;
    struct PRESFacadeEventProperty event;
    struct PRESFacadeReceiverPoolProperty receiverPool;
    /* How often the database is cleaned while the participant shuts down. */
    struct ZUVNtpTime shutdownCleanupPeriod;
};

ZUV_CORE_END_DECLS

#endif
