// The participant's listener thread: status events of its endpoints are
// queued to it and it calls the listener table the masks choose (the
// endpoint's, its group's or the service's), never holding an engine lock
// and never on the thread that caused the event.  It also watches the
// endpoints' deadlines.
#ifndef QOLVCORE_PRES_LISTENER_ENGINE_H
#define QOLVCORE_PRES_LISTENER_ENGINE_H

#include <cstdint>

#include "pres/ps_entities.h"

namespace zuv::pres {

// Event bit (never a status): data available offered to the readers'
// tables only (the group asked its readers to be notified).
constexpr uint32_t kNotifyReaderOnly = 0x80000000u;

// Starts the participant's listener thread when it has none; false when it
// cannot.
bool ensureListenerEngine(PRESParticipant *participant);
// Stops it (pending events are dropped); the participant is going.
void stopListenerEngine(PRESParticipant *participant);

// What a new endpoint is told once: where its status events go.
void attachEndpointNotifier(PsEndpoint *endpoint);
// The endpoint is going: no more events for it, and a callback about it
// in progress (on another thread) is waited for.
void forgetEndpoint(PsEndpoint *endpoint);
// The statuses some table may take changed (the endpoint's, its group's
// or the participant's listener was set).
void refreshEndpointInterest(PsEndpoint *endpoint);
void refreshGroupInterest(PRESGroup *group);
void refreshParticipantInterest(PRESParticipant *participant);
// Queues a data-available call for every reader of the group holding
// unread samples.
bool notifyGroupReaders(PRESGroup *group);
// Calls the chosen tables now on the calling thread for the statuses of
// mask that are changed.
void callEndpointListener(PsEndpoint *endpoint, uint32_t mask, REDAWorker *worker);
void callGroupListener(PRESGroup *group, uint32_t mask, REDAWorker *worker);

// Queues a call of the inconsistent-topic listener the topic's masks
// choose (its own table, else its participant's) to the participant's
// listener thread, for a change another thread found (discovery's, which
// may not call user code); false when that thread cannot start.
bool queueTopicListener(PRESTopic *topic);
// The topic is going: its queued call is dropped and one in progress on
// another thread waited for.
void forgetTopic(PRESTopic *topic);

// The service's table and mask (null when none).
const void *serviceListenerOf(PRESParticipant *participant, uint32_t *mask);

}  // namespace zuv::pres

#endif
