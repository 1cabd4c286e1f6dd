/* The message generator of a participant's facade: the settings by which
 * it assembles outgoing messages and the listener told about messages that
 * were tampered with.  Operations returning int give non-zero on success. */
#ifndef QOLVCORE_MIG_H
#define QOLVCORE_MIG_H

#include <stdint.h>

#include "qolvcore/core_types.h"
#include "qolvcore/base_types.h"

ZUV_CORE_BEGIN_DECLS

struct COMMENDFacade;
struct MIGGenerator;
struct REDAWorker;

struct MIGGeneratorProperty {
    /* Largest gather list handed to a transport in one send. */
    int32_t gatherSendBufferCountMax;
    /* The smallest message size every installed transport accepts: no
     * message the generator assembles is larger (0: not known yet). */
    int32_t minimumTransportMessageSize;
    /* Room kept in each message for the RTPS header and its extensions. */
    int32_t rtpsOverhead;
};

#define MIG_GENERATOR_PROPERTY_DEFAULT \
    { 16, 0, 20 }

/* Told when a received message fails its integrity check: the GUID prefix
 * of the participant it claims to come from and the reason (a core result
 * code). */
struct MIGGeneratorListener {
    void *listenerData;
    void (*onTamperedMessage)(void *listenerData, const struct PRESGuid *sourcePrefix, int32_t reason);
};

ZUV_CORE_EXPORT struct MIGGenerator *COMMENDFacade_getMessageGenerator(struct COMMENDFacade *facade);
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGGenerator_getProperty(const struct MIGGenerator *self,
                                                           struct MIGGeneratorProperty *property);
/* Refused for a minimum message size or gather count below 0. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGGenerator_setProperty(struct MIGGenerator *self,
                                                           const struct MIGGeneratorProperty *property);
/* Copies the listener; null removes it. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGGenerator_setListener(struct MIGGenerator *self,
                                                           const struct MIGGeneratorListener *listener);
/* The listener installed (all null when none). */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGGenerator_getListener(const struct MIGGenerator *self,
                                                           struct MIGGeneratorListener *listener);
/* Reports a tampered message to the listener; 0 when there is none. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGGenerator_notifyTamperedMessage(struct MIGGenerator *self,
                                                                     const struct PRESGuid *sourcePrefix,
                                                                     int32_t reason);

/* ---- The message interpreter -------------------------------------------------
 * It hands what reaches the participant to its readers.  Its statistics:
 * the samples it delivered to the participant's readers, the change of
 * that count since it was last cleared, and the time of the last one
 * (left as the caller set it until one arrives). */
struct MIGInterpreter;
struct MIGInterpreterStat {
    int64_t deliveredSampleCount;
    int64_t deliveredSampleCountChange;
    struct ZUVNtpTime lastDeliveryTime;
};

ZUV_CORE_EXPORT struct MIGInterpreter *COMMENDFacade_getMessageInterpreter(struct COMMENDFacade *facade);
/* clearChange: the change count goes back to 0 after the read. */
ZUV_NODISCARD ZUV_CORE_EXPORT int MIGInterpreter_getStat(struct MIGInterpreter *self, struct MIGInterpreterStat *stat,
                                                         int clearChange, struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif
