// The instance-state channel of a participant: the topics that carry the
// answers to instance-state requests (made on first need, the response
// type registered with them), the requests its recovering readers send,
// and the listeners of the subscribers' internal response readers and the
// publishers' response writers.
#ifndef QOLV_DDS_C_BUILTIN_INSTANCE_STATE_CHANNEL_H
#define QOLV_DDS_C_BUILTIN_INSTANCE_STATE_CHANNEL_H

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_instance_state.h"
#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_subscription.h"

struct REDAWorker;
struct PRESGuid;
struct PRESInstanceStateRequest;
struct PRESPsServiceInstanceStateListener;

extern "C" {

// The participant's response topic ("PRESInstanceStateDataResponse", or
// its secure twin), created and enabled on first need; null on failure.
// A topic that cannot be enabled is deleted again.
DDS_Topic *DDS_DomainParticipant_assertInstanceStateTopic(DDS_DomainParticipant *participant, DDS_Boolean secure,
                                                          struct REDAWorker *worker);
// The topic through which applications read the responses
// ("DDSInstanceStateDataResponse"), as above.
DDS_Topic *DDS_DomainParticipant_assertInstanceStateUserTopic(DDS_DomainParticipant *participant);

// Copies each batch of responses into the subscriber's user instance-state
// reader (when it has one) and hands every response with data to the core.
void DDS_InstanceStateListener_onDataAvailable(void *listener_data, DDS_DataReader *reader);
// Writers no longer matched lose their queues in the user reader.
void DDS_InstanceStateListener_onSubscriptionMatched(void *listener_data, DDS_DataReader *reader,
                                                     const struct DDS_SubscriptionMatchedStatus *status);

// The service-request channel's handler of instance-state requests
// (service id 3); handler_data is the participant.
int DDS_InstanceStateService_onRequest(void *handler_data, int *fail_reason, int32_t id, const void *sample,
                                       const void *info, struct REDAWorker *worker);

// The participant's requests for the instance states of the writers its
// recovering readers match: the core tells of each recovering pair that
// matches or unmatches (listener_data is the participant), the response
// listener of each answer.
void DDS_InstanceStateRequests_onPairMatched(void *listener_data, const struct PRESInstanceStateRequest *request);
void DDS_InstanceStateRequests_onPairUnmatched(void *listener_data, const struct PRESGuid *reader,
                                               const struct PRESGuid *writer);
void DDS_InstanceStateRequests_onAnswered(DDS_DomainParticipant *participant, const struct PRESGuid *reader,
                                          const struct PRESGuid *writer);
// Installs the participant's record (which must live as long as the
// participant's service) as the core's hook of recovering pairs.
DDS_Boolean DDS_InstanceStateRequests_listen(DDS_DomainParticipant *participant,
                                             struct PRESPsServiceInstanceStateListener *listener);
void DDS_InstanceStateRequests_stopListening(DDS_DomainParticipant *participant);

extern const DDS_DataReaderListener DDS_INSTANCE_STATE_READER_LISTENER_GLOBAL;
extern const DDS_DataWriterListener DDS_INSTANCE_STATE_WRITER_LISTENER_GLOBAL;
}

#endif
