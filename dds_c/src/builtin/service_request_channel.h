// The service-request channel: the forwarder through which the core
// converts between its request records and service-request samples, and
// the listeners of the internal service-request endpoints (the readers
// copy what they receive into the built-in "DDSServiceRequest" reader and
// hand it to the participant's request dispatcher).
#ifndef DDS_C_BUILTIN_SERVICE_REQUEST_CHANNEL_H
#define DDS_C_BUILTIN_SERVICE_REQUEST_CHANNEL_H

#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_service_request.h"
#include "dds_c/dds_c_subscription.h"
#include "qolvcore/pres_builtin_channel.h"

extern "C" {

void *DDS_BuiltinChannelForwarder_create_sample(const char *channel, int32_t id, void *channel_data,
                                                struct REDAWorker *worker);
int DDS_BuiltinChannelForwarder_delete_sample(const char *channel, int32_t id, void *channel_data, void *sample,
                                              struct REDAWorker *worker);
int DDS_BuiltinChannelForwarder_transform_sample_from_pres(const char *channel, int32_t id, const struct PRESGuid *guid,
                                                           void *sample, const void *pres_record);
int DDS_BuiltinChannelForwarder_return_sample_loan(const char *channel, int32_t id, void *channel_data, void *sample);
int DDS_BuiltinChannelForwarder_transform_sample_to_pres(const char *channel, int32_t id, void *channel_data,
                                                         void **pres_record, const void *sample);
int DDS_BuiltinChannelForwarder_return_pres_sample_loan(const char *channel, int32_t id, void *channel_data,
                                                        void *pres_record);

extern const struct PRESBuiltinChannelForwarder DDS_BUILTIN_CHANNEL_FORWARDER;

void DDS_ServiceRequestChannel_onRequestedDeadlineMissed(void *listener_data, DDS_DataReader *reader,
                                                         const struct DDS_RequestedDeadlineMissedStatus *status);
void DDS_ServiceRequestChannel_onRequestedIncompatibleQos(void *listener_data, DDS_DataReader *reader,
                                                          const struct DDS_RequestedIncompatibleQosStatus *status);
void DDS_ServiceRequestChannel_onSampleRejected(void *listener_data, DDS_DataReader *reader,
                                                const struct DDS_SampleRejectedStatus *status);
void DDS_ServiceRequestChannel_onLivelinessChanged(void *listener_data, DDS_DataReader *reader,
                                                   const struct DDS_LivelinessChangedStatus *status);
// Copies each new request into the built-in reader, dispatches it, and
// takes it out once dispatched (a dispatch refused for lack of resources
// keeps it for the next pass or event).
void DDS_ServiceRequestChannel_onDataAvailable(void *listener_data, DDS_DataReader *reader);
// A lost writer's queue leaves the built-in reader.
void DDS_ServiceRequestChannel_onSubscriptionMatched(void *listener_data, DDS_DataReader *reader,
                                                     const struct DDS_SubscriptionMatchedStatus *status);
void DDS_ServiceRequestChannel_onSampleLost(void *listener_data, DDS_DataReader *reader,
                                            const struct DDS_SampleLostStatus *status);
// Takes the samples of the instance a pass has read (a sample that came
// after waits for the next pass); true when the reader changed so that
// another pass is due: they were taken, or newer ones replaced them.
// False when that fails.
DDS_Boolean DDS_ServiceRequestChannel_removeInstanceFromReader(DDS_ServiceRequestDataReader *reader,
                                                               const DDS_InstanceHandle_t *handle);

extern const DDS_DataReaderListener DDS_SERVICE_REQUEST_SUBSCRIPTION_LISTENER_GLOBAL;
extern const DDS_DataWriterListener DDS_SERVICE_REQUEST_PUBLICATION_LISTENER_GLOBAL;
}

#endif
