// How reader events reach the application's callbacks.
//
// The core calls a listener table of 8 slots (struct PRESPsReaderListener)
// on its listener thread: the reader's own, its subscriber's (with a ninth
// slot, data on readers) or the participant's, whichever takes the status.
// Each slot copies the listener record of its entity whole and hands its
// reader part to the shared step of the event below, which converts the
// core's record, marks the reader as being in a callback, calls the
// application and clears the mark.
#ifndef DDS_C_SUBSCRIPTION_DATAREADER_FORWARDING_H
#define DDS_C_SUBSCRIPTION_DATAREADER_FORWARDING_H

#include "dds_c/dds_c_datareader.h"
#include "qolvcore/pres_listener.h"

extern "C" {

// The reader's table (what creation and set_listener install when the
// application gives a listener).
extern DDS_DLLEXPORT const struct PRESPsReaderListener DDS_DataReader_PRESENTATION_LISTENER;
DDS_DLLEXPORT const struct PRESPsReaderListener *DDS_DataReader_get_global_presentation_listener(void);
// The subscriber's table (a reader group's).
extern DDS_DLLEXPORT const struct PRESPsReaderGroupListener DDS_Subscriber_PRESENTATION_LISTENER;
DDS_DLLEXPORT const struct PRESPsReaderGroupListener *DDS_Subscriber_get_presentation_listener(void);

// warn: a listener with an empty mask is warned about.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_set_listenerI(DDS_DataReader *self,
                                                            const struct DDS_DataReaderListener *listener,
                                                            DDS_StatusMask mask, DDS_Boolean warn);
// A whole copy of the reader's listener, without hook or activity.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReader_get_listenerXI(DDS_DataReader *self,
                                                             struct DDS_DataReaderListener *listener);

// ---- The shared steps: listener is the copy the table took ----
DDS_DLLEXPORT void DDS_DataReaderListener_forward_onRequestedDeadlineMissed(
    const struct DDS_DataReaderListener *listener, struct PRESPsReader *reader,
    const struct PRESRequestedDeadlineMissedStatus *status, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataReaderListener_forward_onRequestedIncompatibleQos(
    const struct DDS_DataReaderListener *listener, struct PRESPsReader *reader,
    const struct PRESRequestedIncompatibleQosStatus *status, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataReaderListener_forward_onSampleRejected(const struct DDS_DataReaderListener *listener,
                                                                   struct PRESPsReader *reader,
                                                                   const struct PRESSampleRejectedStatus *status,
                                                                   struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataReaderListener_forward_onLivelinessChanged(const struct DDS_DataReaderListener *listener,
                                                                      struct PRESPsReader *reader,
                                                                      const struct PRESLivelinessChangedStatus *status,
                                                                      struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataReaderListener_forward_onDataAvailable(const struct DDS_DataReaderListener *listener,
                                                                  struct PRESPsReader *reader,
                                                                  struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataReaderListener_forward_onSubscriptionMatched(
    const struct DDS_DataReaderListener *listener, struct PRESPsReader *reader,
    const struct PRESSubscriptionMatchStatus *status, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataReaderListener_forward_onSampleLost(const struct DDS_DataReaderListener *listener,
                                                               struct PRESPsReader *reader,
                                                               const struct PRESSampleLostStatus *status,
                                                               struct REDAWorker *worker);

// The subscriber's data-on-readers step: the listener is read through
// DDS_Subscriber_get_listenerX (the factory's hook applies).
DDS_DLLEXPORT void DDS_Subscriber_forward_onDataOnReadersI(const struct DDS_SubscriberListener *listener,
                                                           DDS_Subscriber *subscriber, struct REDAWorker *worker);

}  // extern "C"

#endif
