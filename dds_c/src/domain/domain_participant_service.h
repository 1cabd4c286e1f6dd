// The participant's service layer (its core publish-subscribe service) and
// the dispatchers of the samples its built-in channel readers receive.
#ifndef DDS_C_DOMAIN_DOMAIN_PARTICIPANT_SERVICE_H
#define DDS_C_DOMAIN_DOMAIN_PARTICIPANT_SERVICE_H

#include "dds_c/dds_c_builtin.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_sample_info.h"
#include "qolvcore/pres_participant.h"

struct ZUVEventActiveDatabase;
struct ZUVClock;

struct DDS_DomainParticipantService {
    struct PRESPsService *service;
    struct PRESPsServiceStatusListener *status_listener;  // owned; null when none
};

// Service request ids.
#define DDS_UNKNOWN_SERVICE_REQUEST_ID                    0
#define DDS_TOPIC_QUERY_SERVICE_REQUEST_ID                1
#define DDS_LOCATOR_REACHABILITY_SERVICE_REQUEST_ID       2
#define DDS_INSTANCE_STATE_SERVICE_REQUEST_ID             3
#define DDS_MONITORING_LIBRARY_COMMAND_SERVICE_REQUEST_ID 4
#define DDS_MONITORING_LIBRARY_REPLY_SERVICE_REQUEST_ID   5

// The channels the dispatchers hand samples to.
#define DDS_SERVICE_REQUEST_CHANNEL_NAME "DDSServiceRequest"

// How a dispatcher reads the samples it is given (the channels' sample
// types supply these): the sample count, each sample, its information and
// whether it carries data, and what the dispatch needs of it.
struct DDS_DomainParticipantChannelSamples {
    const void *samples;
    DDS_Long count;
    const void *(*sample)(const void *samples, DDS_Long i);
    const DDS_SampleInfo *(*info)(const void *samples, DDS_Long i);
    DDS_Boolean (*valid_data)(const void *samples, DDS_Long i);
    // Service requests: the request's service id, and the request rebuilt
    // from the instance's key (into a scratch record; false when it cannot
    // be).
    DDS_Long (*service_id)(const void *request);
    DDS_Boolean (*key_value)(void *reader, const void *samples, DDS_Long i, const void **request);
    // Generic messages: the message's class id.
    const char *(*message_class_id)(const void *message);
};

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipantService_initialize(
    struct DDS_DomainParticipantService *self, DDS_DomainParticipantFactory *factory,
    const DDS_DomainParticipantQos *qos, struct PRESParticipant *core, struct ZUVNetioConfigurator *netio,
    const void *listener, DDS_StatusMask mask, const struct PRESRemoteEndpointConfigListener *remote_listener,
    void *builtin_forwarder, struct ZUVEventActiveDatabase *active_database, struct REDAExclusiveArea *table_ea,
    struct REDAExclusiveArea *remote_ea, struct REDAExclusiveArea *blocking_ea, struct ZUVClock *clock,
    struct REDAWorkerFactory *worker_factory, struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantService_prefinalize(struct DDS_DomainParticipantService *self,
                                                          struct PRESParticipant *core, struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantService_finalize(struct DDS_DomainParticipantService *self,
                                                       struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantService_enable(struct DDS_DomainParticipantService *self,
                                                     struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantService_checkShutdownPrecondition(struct DDS_DomainParticipantService *self,
                                                                        struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantService_set_status_listener(struct DDS_DomainParticipantService *self,
                                                                  DDS_DomainParticipant *participant,
                                                                  struct REDAWorker *worker);
DDS_ReturnCode_t DDS_DomainParticipantService_unset_status_listener(struct DDS_DomainParticipantService *self,
                                                                    struct REDAWorker *worker);
void DDS_DomainParticipantService_get_qos(const struct DDS_DomainParticipantService *self,
                                          DDS_DomainParticipantQos *qos);
DDS_ReturnCode_t DDS_DomainParticipantService_set_qos(const struct DDS_DomainParticipantService *self,
                                                      const DDS_DomainParticipantQos *qos,
                                                      DDS_Long writer_property_string_max,
                                                      DDS_Long reader_property_string_max);

// The monitoring hooks of matching and locator events (the participant's
// monitoring library takes them).
void DDS_DomainParticipantMonitoring_onNewWriterLocatorPair(void *participant, const void *writer,
                                                            const struct PRESLocator *locator);
void DDS_DomainParticipantMonitoring_onDeletedWriterLocatorPair(void *participant, const void *writer,
                                                                const struct PRESLocator *locator);
void DDS_DomainParticipantMonitoring_onNewMatchingPair(void *participant, const void *local, const void *remote);
void DDS_DomainParticipantMonitoring_onDeletedMatchingPair(void *participant, const void *local, const void *remote);

// The number the secure channel expects for a generic message class id.
DDS_Long DDS_DomainParticipantGenericMessageDispatcher_classNumberI(const char *message_class_id);
// True when every request was handled; *out_of_resources is set to 1 when
// a dispatch ran out of resources.
DDS_Boolean DDS_DomainParticipantRequestDispatcher_dispatchServiceRequestsI(
    DDS_DomainParticipant *participant, DDS_Long *out_of_resources, void *reader,
    const struct DDS_DomainParticipantChannelSamples *requests);
DDS_Boolean DDS_DomainParticipantGenericMessageDispatcher_dispatchSampleI(
    DDS_DomainParticipant *participant, const struct DDS_DomainParticipantChannelSamples *messages);
}

#endif
