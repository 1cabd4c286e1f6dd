// The participant's liveliness layer (the core inter-participant object
// that carries participant liveliness) and its locator-ping layer (the core
// channel that checks which locators of remote participants are reachable).
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_LIVELINESS_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_LIVELINESS_H

#include "dds_c/dds_c_domain_participant_qos.h"
#include "qolvcore/pres_liveliness.h"

struct COMMENDFacade;
struct PRESParticipant;
struct REDAExclusiveArea;
struct REDAWorker;

struct DDS_DomainParticipantLiveliness {
    struct PRESInterParticipant *inter_participant;  // owned; null until created
    DDS_UnsignedLong inter_participant_data_max_length;
};

struct DDS_DomainParticipantLocatorPing {
    struct PRESLocatorPingChannel *channel;  // owned; null until created
};

extern "C" {

// Layer operations answer 0 on success and 1 on failure.
int DDS_DomainParticipantLiveliness_initialize(struct DDS_DomainParticipantLiveliness *self,
                                               const DDS_DomainParticipantQos *qos, struct PRESParticipant *core,
                                               struct COMMENDFacade *facade, struct REDAExclusiveArea *table_ea,
                                               struct REDAExclusiveArea *record_ea, struct REDAWorker *worker);
int DDS_DomainParticipantLiveliness_enableI(struct DDS_DomainParticipantLiveliness *self, struct REDAWorker *worker);
// A layer (or core object) that does not exist shuts down at once.
int DDS_DomainParticipantLiveliness_shutdownI(struct DDS_DomainParticipantLiveliness *self, struct REDAWorker *worker);
int DDS_DomainParticipantLiveliness_shutdownWriterI(struct DDS_DomainParticipantLiveliness *self,
                                                    DDS_UnsignedLong writer_selector, struct REDAWorker *worker);
void DDS_DomainParticipantLiveliness_finalizeI(struct DDS_DomainParticipantLiveliness *self);
// Writes the recorded inter_participant_data_max_length into the QoS.
void DDS_DomainParticipantLiveliness_get_qosI(const struct DDS_DomainParticipantLiveliness *self,
                                              DDS_DomainParticipantQos *qos);

int DDS_DomainParticipantLocatorPing_initialize(struct DDS_DomainParticipantLocatorPing *self,
                                                const DDS_DomainParticipantQos *qos, struct PRESParticipant *core,
                                                struct COMMENDFacade *facade, struct REDAExclusiveArea *table_ea,
                                                struct REDAExclusiveArea *record_ea, struct REDAWorker *worker);
int DDS_DomainParticipantLocatorPing_enableI(struct DDS_DomainParticipantLocatorPing *self, struct REDAWorker *worker);
int DDS_DomainParticipantLocatorPing_shutdownI(struct DDS_DomainParticipantLocatorPing *self,
                                               struct REDAWorker *worker);
void DDS_DomainParticipantLocatorPing_finalizeI(struct DDS_DomainParticipantLocatorPing *self,
                                                struct REDAWorker *worker);
// Suspends or resumes the pings of a remote participant (its GUID prefix).
int DDS_DomainParticipantLocatorPing_suspendI(struct DDS_DomainParticipantLocatorPing *self,
                                              const struct PRESGuid *remote_participant, struct REDAWorker *worker);
int DDS_DomainParticipantLocatorPing_resumeI(struct DDS_DomainParticipantLocatorPing *self,
                                             const struct PRESGuid *remote_participant, struct REDAWorker *worker);
}

#endif
