// The participant's reaction to network interface changes, and the update
// of its local endpoints' locators that enable shares.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_NETWORK_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_NETWORK_H

#include "dds_c/dds_c_participant_protocol_status.h"
#include "qolvcore/netio.h"

struct REDAWorker;

extern "C" {

// Rebuilds the transport part of every local reader's and writer's core
// property from its kept policies and writes it back; an endpoint with
// unicast locators of its own is announced again (the others only when
// the participant forces announcements).  at_enable also converts the
// transport encapsulations.  Stops at the first endpoint that fails.
DDS_ReturnCode_t DDS_DomainParticipant_update_local_endpoint_locatorsI(DDS_DomainParticipant *self,
                                                                       DDS_Boolean at_enable,
                                                                       struct REDAWorker *worker);

// What the transports call (from their own thread) when an interface
// appears or goes.  The participant's locators, then its local endpoints',
// then, with refresh_remote, the remote endpoints' are recomputed.  A
// participant not open for calls (deleted, or being deleted) is not
// touched.
DDS_DLLEXPORT void DDS_DomainParticipant_onNetworkInterfaceChanged(DDS_DomainParticipant *self, void *unused,
                                                                   const struct ZUVNetioInterfaceEvent *event,
                                                                   DDS_Boolean refresh_remote);
// The transport listener's form of it (data is the participant).
void DDS_DomainParticipant_onTransportInterfaceChangeI(void *participant, const struct ZUVNetioInterfaceEvent *event,
                                                       int refresh_remote);
// Creation opens the participant for those calls; deletion closes it,
// which waits for the calls in flight (a delayed one ends its delay).
void DDS_DomainParticipant_open_network_change_callbackI(DDS_DomainParticipant *self);
void DDS_DomainParticipant_close_network_change_callbackI(DDS_DomainParticipant *self);

}  // extern "C"

#endif
