// How writer events reach the application's callbacks.
//
// The core calls a listener table of 14 slots (struct PRESPsWriterListener)
// on its listener thread: the writer's own, its publisher's, or the
// participant's, whichever takes the status.  Each slot of each table
// copies the listener record of its entity and hands it to the shared step
// of the event below, which converts the core's record, marks the writer as
// being in a callback, calls the application and clears the mark.
#ifndef DDS_C_PUBLICATION_DATAWRITER_FORWARDING_H
#define DDS_C_PUBLICATION_DATAWRITER_FORWARDING_H

#include "dds_c/dds_c_publication.h"
#include "qolvcore/pres_listener.h"

extern "C" {

// The writer's table (what creation and set_listener install when the
// application gives a listener).
extern DDS_DLLEXPORT const struct PRESPsWriterListener DDS_DataWriter_PRESENTATION_LISTENER;
DDS_DLLEXPORT const struct PRESPsWriterListener *DDS_DataWriter_get_presentation_listener(void);
// The publisher's table (a writer group's).
extern DDS_DLLEXPORT const struct PRESPsWriterGroupListener DDS_Publisher_PRESENTATION_LISTENER;
DDS_DLLEXPORT const struct PRESPsWriterGroupListener *DDS_Publisher_get_presentation_listener(void);

// A copy of the writer's listener, taken whole (all null when the writer
// is null).
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriter_get_listenerXI(DDS_DataWriter *self,
                                                             struct DDS_DataWriterListener *listener);

// ---- The shared steps: listener is the copy the table took ----
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onOfferedDeadlineMissedI(
    const struct DDS_DataWriterListener *listener, struct PRESPsWriter *writer,
    const struct PRESOfferedDeadlineMissedStatus *status, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onOfferedIncompatibleQosI(
    const struct DDS_DataWriterListener *listener, struct PRESPsWriter *writer,
    const struct PRESOfferedIncompatibleQosStatus *status, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onLivelinessLostI(const struct DDS_DataWriterListener *listener,
                                                                    struct PRESPsWriter *writer,
                                                                    const struct PRESLivelinessLostStatus *status,
                                                                    struct REDAWorker *worker);
// Reliable reader activity changed.
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onLivelinessChangedI(const struct DDS_DataWriterListener *listener,
                                                                       struct PRESPsWriter *writer,
                                                                       const struct PRESLivelinessChangedStatus *status,
                                                                       struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onPublicationMatchedI(const struct DDS_DataWriterListener *listener,
                                                                        struct PRESPsWriter *writer,
                                                                        const struct PRESPublicationMatchStatus *status,
                                                                        struct REDAWorker *worker);
// Reliable writer cache changed.
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onPublicationReliableQueueI(
    const struct DDS_DataWriterListener *listener, struct PRESPsWriter *writer,
    const struct PRESPublicationReliableQueueStatus *status, struct REDAWorker *worker);
DDS_DLLEXPORT void *DDS_DataWriterListener_forward_onDataRequestI(const struct DDS_DataWriterListener *listener,
                                                                  struct PRESPsWriter *writer,
                                                                  const struct PRESSequenceOctet *cookie,
                                                                  struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onDataReturnI(const struct DDS_DataWriterListener *listener,
                                                                struct PRESPsWriter *writer, void *sample,
                                                                const struct PRESSequenceOctet *cookie,
                                                                struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onSampleRemovedI(const struct DDS_DataWriterListener *listener,
                                                                   struct PRESPsWriter *writer,
                                                                   const struct PRESSequenceOctet *cookie,
                                                                   struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onDestinationUnreachableI(
    const struct DDS_DataWriterListener *listener, struct PRESPsWriter *writer,
    const struct PRESInstanceHandle *instance, const struct PRESLocator *locator, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onInstanceReplacedI(const struct DDS_DataWriterListener *listener,
                                                                      struct PRESPsWriter *writer,
                                                                      const struct PRESInstanceHandle *instance,
                                                                      struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onApplicationAcknowledgmentI(
    const struct DDS_DataWriterListener *listener, struct PRESPsWriter *writer,
    const struct PRESAcknowledgmentInfo *info, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onServiceRequestAcceptedI(
    const struct DDS_DataWriterListener *listener, struct PRESPsWriter *writer,
    const struct PRESServiceRequestAcceptedStatus *status, struct REDAWorker *worker);
DDS_DLLEXPORT void DDS_DataWriterListener_forward_onOnEmptyVirtualWriterI(const struct DDS_DataWriterListener *listener,
                                                                          struct PRESPsWriter *writer,
                                                                          const struct PRESVirtualWriterInfo *info,
                                                                          struct REDAWorker *worker);

}  // extern "C"

#endif
